#pragma once
// "Реестр документов склада": the posted stock documents of one direction
// dated in the period, by date and number, numbered, with their own,
// waybill and invoice numbers and dates, their total, counterparty, own
// enterprise and activity kind, and the grand total.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "platform/report/view_source.h"
#include "platform/runtime/thread.h"
#include "platform/store/view_reader.h"
#include "reports/activity_filter.h"
#include "reports/register_grid.h"

class StockRegister {
 public:
  StockRegister(Date start, Date end);
  report::ReportLayout layout;
  report::RecordSource& source() { return source_; }

  // The parameters of the progress window.
  ActivityFilter kinds;
  Byte direction = 1;  // 1 issues, 2 receipts

  // When the run starts: the title, the documents' range, the kind line.
  void prepare();
  bool record(report::ReportEngine& engine);

 private:
  Date start_, end_;
  std::unique_ptr<ViewReader> view_;
  report::ViewSource source_;
  RegisterGrid grid_;
  std::string title_, kind_;
  int row_ = 0;
};

// The heading both registers of stock documents open with, on a band
// `kHeadTop + kHeadHeight` high: the title, the activity kind's line, and
// the row number and the three documents' numbers and dates as the grid's
// first seven columns. The next column is 7.
void HeadStockDocuments(report::Band& head, RegisterGrid& grid, std::string* title, std::string* kind);
constexpr report::Mil kHeadTop = 750, kHeadHeight = 400;

// The procedure, on a thread of its own: the direction (1 issues, 2
// receipts) the window's choice starts at.
struct StockRegisterRequest {
  Byte direction = 1;
};
void Report_RSclad(const StockRegisterRequest& asked = {});
