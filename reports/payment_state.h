#pragma once
// "Расчеты по оплате": how much of each posted stock document of one
// direction dated in the period its posted cash orders and bank statements
// have paid, whatever their own dates; the paid share, the debt left,
// grouped by counterparty with the group's and the period's totals. The
// documents are first written to a fresh work file, then printed from it.

#include <string>
#include <vector>

#include "core/dict/scratch.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_record_processor.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/thread.h"
#include "reports/activity_filter.h"
#include "reports/register_grid.h"

// Which documents a run lists.
enum class PaidDegree : Byte { All = 1, Paid = 2, Unpaid = 3 };

// Writes a row into this thread's WorkFile (its file named and open) for
// every posted document of `direction` dated in [start, end] that passes
// `kinds` and `degree`: the document, its cash payments (WOR:MINUS) and its
// bank payments (WOR:PLUS), each payment of the document's own direction
// counted against it. False when the documents could not be read or a row
// not written: the work file then holds no rows.
bool ComputePaymentState(Byte direction, Byte degree, const ActivityFilter& kinds, Date start, Date end);

class PaymentState {
 public:
  PaymentState(Date start, Date end);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }

  // The parameters of the progress window.
  ActivityFilter kinds;
  Byte direction = 1;  // 1 issues, 2 receipts
  Byte degree = 1;     // PaidDegree

  // When the run starts: the rows computed and put in the report's order,
  // the title and the kind line; false when the rows could not be written.
  bool prepare();
  bool record(report::ReportEngine& engine);

 private:
  bool nextRow();

  Date start_, end_;
  struct Row {
    WorkFileRecord work;
    std::string name;  // the counterparty's, as the store compares it
  };
  std::vector<Row> rows_;
  size_t next_ = 0;
  report::FunctionSource source_;
  RegisterGrid grid_;
  std::string title_, kind_;
  Decimal paid_, debt_, percent_;
  int row_ = 0;
};

// The procedure, on a thread of its own, without parameters.
void Report_SOplat(const ThreadParams& params);
