#pragma once
// "Остаток склада": the stock balance of the goods the goods list shows,
// each item's stock and reserve with its value in conventional units and in
// roubles, at the goods card's stock prices or at the sale price of the
// list's price kind; totals by group and over the report.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "printing/stock_form.h"
#include "reports/goods_list_reports.h"

class StockBalance {
 public:
  // The tables the goods view reads must be open and the settings loaded.
  StockBalance(std::string par1, std::string par2);

  report::ReportLayout layout;
  GoodsReportSource& source() { return source_; }

  // The progress window's options.
  Byte grouping = kNoGrouping;
  Byte valuation = 1;  // 1 the stock prices, 2 the price kind's sale price
  Byte quantityTotals = 0;

  bool prepare();
  // What the row of the goods item the source has just read shows: its
  // group, quantities, prices and values.
  void compute();
  // compute(), then the row grown to its name and printed.
  bool record(report::ReportEngine& engine);
  // What compute() made of the row: the quantities as shown, the prices and
  // values of the valuation chosen.
  const std::string& stock() const { return kolvo_; }
  const std::string& reserve() const { return rezerv_; }
  const Decimal& price() const { return priceValue_; }
  const Decimal& priceUe() const { return priceUeValue_; }
  const Decimal& value() const { return sum_; }
  const Decimal& valueUe() const { return sumUe_; }

 private:
  GoodsReportSource source_;
  std::string formula_;
  Long priceKind_ = 0;
  GoodsGroupBand group_;
  int footer_ = 0, detail_ = 0, priceUe_ = 0, price_ = 0;
  std::vector<int> footerControls_, quantityTotals_;
  std::unique_ptr<LineGrid> grid_;
  std::string title_, nameUeText_, priceKindName_, kolvo_, rezerv_, breakName_;
  Decimal priceUeValue_, priceValue_, sumUe_, sum_;
};

void Report_TAll(const GoodsSelection& selection);
