#pragma once
// The registers of the bank's documents: the posted bank statements of a
// period with their receipts and expenses, and the payment orders the bank
// has executed; a numbered line each in date order, and their totals.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"

class StatementRegister {
 public:
  // Over this thread's Bank with its partners open.
  StatementRegister(Date start, Date end);

  Byte oneKind = 0;
  Long kind = 0;
  Byte direction = 0;  // 0 all, 1 expense statements, 2 receipt statements

  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  // The heading's activity kind, as chosen.
  void prepare();
  bool record(report::ReportEngine& engine);

 private:
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  std::string title_, kindName_;
  Decimal plus_, minus_;
  int detail_ = 0;
};

class PaymentOrderRegister {
 public:
  // Over this thread's Plat with its partners open and the settings loaded.
  PaymentOrderRegister(Date start, Date end);

  Byte oneEnterprise = 0;
  Long enterprise = 0;  // the settings' own enterprise until one is chosen
  Byte oneKind = 0;
  Long kind = 0;
  Byte oneRecipient = 0;
  Long recipient = 0;

  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  bool record(report::ReportEngine& engine);

 private:
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  std::string title_;
  int detail_ = 0;
};

// Started with the period to offer; blank days for the period last used.
struct StatementRegisterRequest {
  Date start = {}, end = {};
};
void Report_BankAll(const StatementRegisterRequest& asked = {});
void Report_PlatAll();
