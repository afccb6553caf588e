#pragma once
// The movement of money day by day over a period: for each day with
// movement its opening balance, receipts, expenses, their difference and
// its closing balance, over the cash orders, the bank statements or both.
// The days are summed into this thread's work table and printed from there.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "printing/preview/report_run_window.h"
#include "platform/runtime/decimal.h"

class MoneyByDay {
 public:
  // Over this thread's Kass, Bank, Clients2 and WorkFile, with the settings
  // loaded.
  MoneyByDay(Date start, Date end);

  Byte money = 3;  // 1 statements and cash, 2 cash only, 3 statements only
  Byte oneKind = 0;
  Long kind = 0;

  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  // Sums the days into the work table a document a step; failed, said to
  // the user, when it could not be written whole.
  report::Computation computation();
  // The title and balance lines (computed first when the run did not).
  bool prepare();
  bool record(report::ReportEngine& engine);

  const Decimal& opening() const { return opening_; }
  const Decimal& closing() const { return closing_; }

 private:
  struct Day {
    Decimal receipts, expenses;
  };
  report::Computed step();
  bool openWalk();
  bool writeDays();
  report::Computed failed();

  // The walk: the cash orders (phase 0), the statements (1), the days
  // written (2).
  int phase_ = -1;
  std::unique_ptr<ViewReader> walk_;
  std::map<Long, Day> days_;
  long read_ = 0;
  bool computed_ = false;

  Date start_, end_;
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  Decimal opening_, closing_;
  std::string title_, enterprise_, openingLabel_, closingLabel_, weekday_;
  Date date_;
  int detail_ = 0;
};

void Report_ObrDS();
