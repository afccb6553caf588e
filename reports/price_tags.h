#pragma once
// Price tags of the goods the goods list shows: the enterprise's
// requisites, the goods name in large type, the rouble price of the list's
// price kind in roubles and kopecks, the article and country if wanted,
// the tag's date and the director. Four tags on a landscape A4 sheet (two
// by two) or eight on a portrait one (two by four).

#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "reports/goods_list_reports.h"

class PriceTags {
 public:
  // `perSheet` 4 or 8. The tables the goods view reads must be open and the
  // settings loaded.
  PriceTags(int perSheet, std::string par1, std::string par2);

  report::ReportLayout layout;
  GoodsReportSource& source() { return source_; }
  // The goods item under the list's cursor; 0 when the list was empty.
  Long currentItem() const { return source_.selection().item; }

  // The progress window's options.
  Byte fromList = 0;     // the enterprise chosen below, not the settings'
  Long enterprise = 0;   // Clients2's CL2:NOMER
  Byte onlyCurrent = 0;  // the item under the cursor alone
  Byte fullSheet = 0;    // a whole sheet of tags for each item
  Byte article = 0;
  Byte country = 1;
  Byte inn = 1;       // the taxpayer number above the name
  Byte fontSize = 3;  // 1 to 4: the name's type size
  Date date;

  bool prepare();
  bool record(report::ReportEngine& engine);

  // The name's type sizes of the four choices.
  const int* sizes() const { return sizes_; }
  int perSheet() const { return perSheet_; }

 private:
  int perSheet_;
  int sizes_[4];
  GoodsReportSource source_;
  std::string formula_;
  int tag_ = 0, frame_ = 0, name_ = 0, country_ = 0, articleLabel_ = 0, article_ = 0, kopecks_ = 0,
      director_ = 0;
  report::Font kopecksFont_;
  report::Mil kopecksWidth_ = 0;
  std::string enterprise_, date_, unit_;
  Text<40> directorName_{};
  Decimal roubles_ = 0;  // the price field's 11 figures and more from a formula
  Long fraction_ = 0;
};

void Report_Zennik4(const GoodsSelection& selection);
void Report_Zennik8(const GoodsSelection& selection);
