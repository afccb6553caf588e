#pragma once
// "Журнал учета счетов - фактур" and "Реестр счетов": one numbered row per
// stock document of the chosen direction in the period, with the invoice's
// (the journal) or the document's own (the register of bills) date and
// number, the counterparty's requisites and the total; the count and the
// sum of the rows under them.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/store/view_reader.h"
#include "reports/activity_filter.h"

class InvoiceJournal {
 public:
  enum Kind { Invoices, Bills };
  InvoiceJournal(Kind kind, Date start, Date end);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }

  // The parameters of the progress window.
  ActivityFilter kinds;
  Byte direction = 1;    // 1 issued (written out), 2 received
  Long firstRow = 1;     // the first row's number
  Byte certificate = 0;  // the enterprise's certificate under the signatures

  // When the run starts: the title, the enterprise's line, the range.
  void prepare();
  bool record(report::ReportEngine& engine);
  int rowBand() const { return row_; }

 private:
  Kind kind_;
  Date start_, end_;
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  std::string title_, enterprise_, client_, total_, certificateText_;
  Long number_ = 0;
  long count_ = 0;
  int row_ = 0, clientText_ = 0, under_ = 0;
  std::vector<int> rules_;
};

// The procedures, on threads of their own, without parameters.
void Report_SaleSF();
void Report_SaleShet();
