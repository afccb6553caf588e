#pragma once
// "Акт сверки по операциям": the reconciliation act with one counterparty
// for a period. The debt at the period's start, every posted operation of
// the period (stock documents by their waybill date, cash orders, bank
// statements, debts), the receipts and expenses with their totals, and the
// debt at the end, each debt told as the enterprise's or the counterparty's.
// The rows are computed into a fresh work file first and then printed.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/thread.h"
#include "platform/store/view_reader.h"

// The balances of an act: above 0 a debt of the enterprise's, below 0 the
// counterparty's.
struct ReconciliationBalances {
  Decimal opening, closing;
};

// Writes the rows of the act with counterparty `client` for [start, end]
// into this thread's WorkFile (its file named already), in one stream: 1
// stock documents, 2 cash orders, 3 bank statements, 4 debts, posted ones
// only, of activity kind `kind` alone when `oneKind`; one placeholder row
// (type 5, dated `end`) when there is no operation. False when a row could
// not be written: then the work file holds no rows, and the user is told.
bool ComputeReconciliation(Long client, Date start, Date end, bool oneKind, Long kind,
                           ReconciliationBalances& balances);

// The act as its run prints it, over the rows in this thread's WorkFile.
class ReconciliationAct {
 public:
  // Reads the two parties' requisites lines from this thread's tables.
  ReconciliationAct(Long client, Date start, Date end, Date reportDate);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }
  // The parameters of the progress window: one activity kind only.
  Byte oneKind = 0;
  Long kind = 0;
  // Computes the rows and puts the balances into the labels; false when
  // the rows could not be written.
  bool prepare();
  bool record(report::ReportEngine& engine);
  const ReconciliationBalances& balances() const { return balances_; }

 private:
  Long client_;
  Date start_, end_, reportDate_;
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  ReconciliationBalances balances_;
  Decimal opening_, closing_;  // without their sign
  std::string title_, clientLine_, address_, enterpriseLine_, kindOfRow_;
  std::string openingLabel_, closingLabel_, dateStamp_, timeStamp_;
  Date rowDate_;
  int detail_ = 0, clientCaption_ = 0;
};

// What a window hands the act: the counterparty, the period to offer (none:
// the settings' default) and the activity kind (0: all operations).
struct ReconciliationActRequest {
  Long counterparty = 0;
  Date start = {}, end = {};
  Long kind = 0;
};

// The procedure, on a thread of its own.
void ReportAktClient2(const ReconciliationActRequest& asked);
