#pragma once
// The turnover of the enterprise's bank account over a period: the opening
// balance, the posted statements of the period with their counterparties in
// the receipt or the expense column, the totals and the closing balance.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "printing/preview/report_run_window.h"
#include "platform/runtime/decimal.h"

class AccountTurnover {
 public:
  // Over this thread's Bank with Clients, Clients2 and Liza open and the
  // settings loaded.
  AccountTurnover(Date start, Date end);

  Byte oneEnterprise = 0;
  Long enterprise = 0;  // the settings' own enterprise until one is chosen
  Byte oneKind = 0;
  Long kind = 0;
  Byte codes = 0;  // the counterparties' INN and KPP above their names

  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  // The two balances, by a pass over every statement up to the period's
  // end, a statement a step.
  report::Computation computation();
  void prepare();
  bool record(report::ReportEngine& engine);

  const Decimal& opening() const { return opening_; }
  const Decimal& closing() const { return closing_; }

 private:
  bool counts() const;

  Date start_, end_;
  std::unique_ptr<ViewReader> view_;
  std::unique_ptr<ViewReader> all_;  // while computing
  long long read_ = 0, total_ = 0;
  report::ViewSource source_;
  Decimal opening_, closing_, plus_, minus_;
  std::string title_, enterprise_, client_, accountant_;
  int detail_ = 0;
};

void Report_BBook();
