#pragma once
// "Книга продаж по отгрузке" and "Книга покупок по отгрузке": the posted
// stock documents marked for the books, of one direction, whose invoice
// date lies in the period, by invoice date and number, each with its
// counterparty and the VAT buckets its posting stored (the books add them
// up and compute none).

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/store/view_reader.h"
#include "reports/activity_filter.h"
#include "reports/register_grid.h"

class SalesBook {
 public:
  // Direction 1 the sales book (issues), 2 the purchase book (receipts).
  SalesBook(Byte direction, Date start, Date end);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }

  // The parameters of the progress window.
  ActivityFilter kinds;
  Byte addresses = 1;    // the counterparties' addresses after their names
  Byte certificate = 0;  // the enterprise's certificate under the signatures
  Long row = 1;          // the purchase book's number of its next row

  // When the run starts: the enterprise's lines, the documents' range.
  void prepare();
  bool record(report::ReportEngine& engine);

 private:
  Byte direction_;
  Date start_, end_;
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  RegisterGrid grid_;
  std::string period_, enterprise_, codes_, certificateText_, client_;
  int row_ = 0;
};

// The signature block under a book's or a journal's total, from `y`: the
// chief accountant, the entrepreneur and the certificate; its foot.
report::Mil SignatureBlock(report::Band& band, report::Mil y, Use certificate);

// The procedures, on threads of their own, without parameters.
void Report_SaleMinus();
void Report_SalePlus();
