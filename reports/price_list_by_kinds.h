#pragma once
// The price list by price kinds: the goods the goods list shows with the
// prices of up to eight price kinds side by side, a column each, chosen in
// the progress window; each row's price of a kind by the kind's own
// formula. The chosen kinds fill the rightmost columns in priority order
// and the name column widens over the unused ones.

#include <memory>
#include <set>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/layout.h"
#include "printing/stock_form.h"
#include "reports/goods_list_reports.h"

class PriceListByKinds {
 public:
  static constexpr int kColumns = 8;

  // The tables the goods view reads must be open and the settings loaded.
  PriceListByKinds(std::string par1, std::string par2);

  report::ReportLayout layout;
  GoodsReportSource& source() { return source_; }

  // The progress window's options.
  Date date;
  Long basis = kInRoubles;
  Byte grouping = kNoGrouping;  // up to "По стране"
  // The chosen kinds' VPR:PRIORITET, ascending.
  std::set<Long> chosen;

  // The first working kinds (up to eight) in the order of VPR:BY_WORK.
  void chooseFirst();
  // Chooses or releases the kind in the VidPrice buffer; false when a
  // ninth was refused.
  bool toggle(Long kind);

  bool prepare();
  bool record(report::ReportEngine& engine);

 private:
  struct Column {
    int number;  // 1 to 8
    std::string formula;
  };
  GoodsReportSource source_;
  GoodsGroupBand group_;
  std::unique_ptr<LineGrid> grid_;
  std::vector<Column> columns_;
  int detail_ = 0, name_ = 0, nameHead_ = 0, unit_ = 0, unitHead_ = 0, nameRule_ = 0, nameHeadRule_ = 0,
      nameUe_ = 0;
  int headRules_[kColumns] = {}, rowRules_[kColumns] = {}, prices_[kColumns] = {};
  std::string client_, dates_, nameUeText_, breakName_;
  std::string titles_[kColumns];
  Decimal p_[kColumns];
};

void Report_PriceV(const GoodsSelection& selection);
