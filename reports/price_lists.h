#pragma once
// The goods list's price lists and order form: the goods the list shows
// with one price each, by the price kind chosen there. "Прайс-лист" with a
// row number, unit, warranty and a remark (or the article); the compact
// one with two goods on each printed line; the order form with empty
// quantity and cost columns for the buyer, maybe only the goods whose stock
// is below a threshold.

#include <memory>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "printing/stock_form.h"
#include "reports/goods_list_reports.h"

class PriceList {
 public:
  enum Kind { kFull, kCompact, kOrderForm };
  // Builds the layout; the tables the goods view reads must be open and the
  // settings loaded.
  PriceList(Kind kind, std::string par1, std::string par2);

  report::ReportLayout layout;
  GoodsReportSource& source() { return source_; }

  // The progress window's options.
  Date date;  // the list's date (working date at first)
  Long basis = kInRoubles;
  Byte grouping = kNoGrouping;
  Byte article = 0;     // the article instead of the remark
  Byte showPrices = 1;  // the order form's price column filled
  Byte belowOn = 0;     // the order form: only stock below `below`
  Decimal below;

  // When the run starts: the order, the pictures and the heading's lines.
  bool prepare();
  bool record(report::ReportEngine& engine);

 private:
  void heading(report::Band& head);

  Kind kind_;
  GoodsReportSource source_;
  std::string formula_;
  GoodsGroupBand group_;
  std::unique_ptr<LineGrid> grid_;
  int detail_ = 0, price_ = 0, remarkHead_ = 0, nameUe_ = 0, director_ = 0;

  std::string nameUeText_, title_, enterprise_, email_, address_, phone_, remark_, breakName_, orderLine_;
  Text<40> directorName_{};
  Decimal print_;
};

void Report_Price(const GoodsSelection& selection);
void Report_PriceS(const GoodsSelection& selection);
void Report_BlankZ(const GoodsSelection& selection);
