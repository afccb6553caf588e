#pragma once
// "Расчеты по оплате": how much of each posted stock document of one
// direction dated in the period its posted cash orders and bank statements
// have paid, whatever their own dates; the paid share, the debt left,
// grouped by counterparty with the group's and the period's totals. The
// documents are first written to a fresh work file, then printed from it.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/dict/references.h"
#include "platform/store/schema.h"
#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/store/view_reader.h"
#include "printing/preview/report_run_window.h"
#include "platform/runtime/decimal.h"
#include "reports/activity_filter.h"
#include "reports/register_grid.h"

// Which documents a run lists.
enum class PaidDegree : Byte { All = 1, Paid = 2, Unpaid = 3 };

// A row of the register in the work file: a document listed and what its
// payments came to. Nothing else: a row of the shared work table bound each
// of its fifty fields, two fifths of what the register cost.
struct PaymentStateLineRecord {
  Long NUMBER{};       // the document: SHE:NUMBER
  Date DATEX{};        // its date
  Long NOMER{};        // its own number
  Long POTREB{};       // its counterparty: CLI:NOMER
  Long VID{};          // its activity kind: VID:NUMBER
  Dec<15, 2> MINUS{};  // paid through cash orders
  Dec<15, 2> PLUS{};   // paid through bank statements
};

namespace PSL {
enum Field : int { NUMBER, DATEX, NOMER, POTREB, VID, MINUS, PLUS };
}  // namespace PSL

// Declared without a file: it lives in the thread's work file (WorkFileName).
extern const TableDesc PaymentStateLineTable;

// Writes a row into `lines` (an open file of PaymentStateLineTable over
// `line`) for every posted document of `direction` dated in [start, end]
// that passes `kinds` and `degree`: the document, its cash payments (MINUS)
// and its bank payments (PLUS), each payment of the document's own
// direction counted against it; a batch of documents a step (the report's
// window takes its events between steps), the rows written in the
// register's order (see PaymentState::prepare) once all are read. What the
// register prints of a document besides (its waybill's and invoice's
// numbers and dates, its total) stays with the walk's rows, taken by the
// register once they are written, so that printing reads no document
// again. A failure is told to the user, and leaves no rows.
class PaymentStateWalk {
 public:
  PaymentStateWalk(TableFile& lines, PaymentStateLineRecord& line, Byte direction, Byte degree,
                   const ActivityFilter& kinds, Date start, Date end);
  bool begin();
  report::Computed step();
  int percent() const;

  // A document of the batch, with what its payments came to.
  struct Document {
    Long number = 0, nomer = 0, waybill = 0, invoice = 0;
    Date date, waybillDate, invoiceDate;
    Long party = 0, kind = 0;
    Decimal total, byCash, byBank;
    size_t rank = 0;  // of its counterparty in the register's order
  };
  // The documents of the rows written, in their order, once the walk is done.
  std::vector<Document> takeRows() { return std::move(rows_); }

 private:
  static constexpr size_t kBatch = 64;
  bool documents();
  bool collect();
  void order();
  bool write(size_t count);
  bool end();
  std::vector<Document> batch_;
  // The documents listed, written once all are read: in the register's
  // order, so that it reads them back as written, where sorting the work
  // file took a statement a row.
  std::vector<Document> rows_;
  size_t written_ = 0;
  bool reading_ = true;
  // The counterparties' names, read once a run.
  std::unordered_map<Long, std::string> names_;

  TableFile& lines_;
  PaymentStateLineRecord& line_;
  Byte direction_, degree_;
  const ActivityFilter& kinds_;
  Date start_, end_;
  ViewReader documents_, cash_, statements_;
  bool ok_ = false;
  long long read_ = 0, total_ = 0;
};

class PaymentState {
 public:
  PaymentState(Date start, Date end);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }

  // The parameters of the progress window.
  ActivityFilter kinds;
  Byte direction = 1;  // 1 issues, 2 receipts
  Byte degree = 1;     // PaidDegree

  // The rows written to the work file when the run starts, a document a
  // step.
  report::Computation computation();
  // Then the rows put in the report's order, the title and the kind line
  // (computed first when the run did not); false when the rows could not
  // be written.
  bool prepare();
  bool record(report::ReportEngine& engine);
  // The work table's row in the buffer as the register prints it: its
  // document and activity kind in their buffers, the paid sum, the share
  // and the debt.
  void row();
  // The work table's row read last.
  const PaymentStateLineRecord& line() const { return line_; }

 private:
  Date start_, end_;
  // The activity kinds the rows name, read once a run.
  std::unordered_map<Long, VidRecord> kinds_;
  // The rows' documents as the walk read them, in the order of the rows
  // written: the rows are read as written, each taking the next one, where
  // a map by number held each document a second time while it was made.
  // A row read out of turn finds its document by number (byNumber_, made
  // then: number and place).
  std::vector<PaymentStateWalk::Document> documents_;
  size_t nextDocument_ = 0;
  std::vector<std::pair<Long, size_t>> byNumber_;
  const PaymentStateWalk::Document* documentOf(Long number);
  std::unique_ptr<PaymentStateWalk> walk_;
  bool computed_ = false;
  PaymentStateLineRecord line_{};
  std::unique_ptr<TableFile> lines_;  // the work table of the rows
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  RegisterGrid grid_;
  std::string title_, kind_;
  Decimal paid_, debt_, percent_;
  // The "%" of a group's and of the period's totals: the paid share of
  // their summed totals (an average of the rows' shares weighs a document
  // of a kopeck as one of a million). Each figure is what the footers
  // show, updated once the row has printed: the footer of a group that a
  // row ends prints before that row.
  struct Share {
    Decimal total, paid;
    Decimal percent() const;
  };
  Share group_, period_;
  Decimal groupPercent_, periodPercent_;
  std::string groupOf_;
  bool started_ = false;
  int row_ = 0;
};

// The procedure, on a thread of its own, without parameters.
void Report_SOplat();
