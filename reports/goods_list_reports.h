#pragma once
// What the reports of the goods list's print menu share: the goods the list
// shows (its tab, switches and chosen price kind, handed over as its
// GoodsSelection and read as Par1 and Par2) in the order of a grouping, with their unit, kind, attribute, maker
// and warranty; the price of a row in roubles or conventional units; the
// own enterprise's heading lines; the progress window's shared options.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/tables.h"
#include "directories/goods_filter.h"
#include "directories/price_calc.h"
#include "platform/report/layout.h"
#include "platform/report/view_record_processor.h"
#include "platform/store/view_reader.h"
#include "printing/preview/report_run_window.h"

// Every table the goods reports read, open for a report's run: the goods
// with their partners and set memberships, the enterprises and persons,
// the rate, the settings and the price kinds. One that does not open has
// told the user; the report reads nothing from it, and it is not closed.
class GoodsReportTables {
 public:
  GoodsReportTables();
  ~GoodsReportTables();
  GoodsReportTables(const GoodsReportTables&) = delete;
  GoodsReportTables& operator=(const GoodsReportTables&) = delete;

 private:
  std::vector<TableAccessBase*> opened_;
};

// Groupings of the option " Группировка товаров ".
enum GoodsGrouping : Byte {
  kNoGrouping = 1,
  kByKind,
  kByAttribute,
  kByMaker,
  kByCountry,
  kByWarranty,
};

// The goods of the list's selection, read one by one as the report asks
// (memory stays the same whatever the number of goods): in name order, by
// country, or group by group in the order of the groups' names (a group's
// goods read by the key of its field); each put into the thread's buffers:
// Tovar with Ediniza, TVid, Sclad, Made and Garant (a partner missing
// leaves its buffer cleared). Those tables and TovarPrice must be open.
class GoodsReportSource : public report::RecordSource {
 public:
  GoodsReportSource(std::string par1, std::string par2);
  ~GoodsReportSource() override;

  Byte grouping = kNoGrouping;
  Long only = 0;                    // when not 0: that goods item alone
  std::function<bool()> also = {};  // the report's own condition besides the list's
  // When not empty: only these goods fields are read (what the report
  // prints and works out, and what `also` tests), besides those the
  // selection, the grouping and the order need, and only the names of the
  // partners; the rest of each buffer stays cleared. A goods record read
  // whole cost three times the fields a report takes of it.
  std::vector<int> reads = {};

  bool open() override;
  bool next() override;
  void close() override;
  long long total() const override { return total_; }
  long long passed() const override { return passed_ + (view_ ? view_->passed() : 0); }
  bool failed() const override { return failed_; }

  const GoodsSelection& selection() const { return selection_; }

 private:
  bool openView();

  std::string par1_, par2_;
  GoodsSelection selection_;
  std::unique_ptr<ViewReader> view_;
  // The groups' numbers in the order of their names, and the one read now.
  std::vector<Long> groups_;
  size_t group_ = 0;
  long long total_ = -1, passed_ = 0;
  bool failed_ = false;
};

// The name of the current row's group ("???" when it has none), and the
// goods field its groups break on.
std::string GoodsGroupName(Byte grouping);
Use GoodsGroupBreak(Byte grouping);

// A report's group of goods: its header showing the group's name. With no
// grouping the header is not printed; otherwise its break is the
// grouping's field.
struct GoodsGroupBand {
  int group = 0;
  int header = 0;
  int name = 0;
  report::Mil height = 0;
  void apply(report::ReportLayout& layout, Byte grouping) const;
};

// The price bases of the list "Показывать цены".
enum PriceBasis : Long { kInRoubles = 1, kInUnits = 2, kAllInUnits = 3 };
// The printed price of a row for a basis: roubles, or conventional units.
Decimal BasisPrice(const KindPrice& price, Long basis);
// The goods with a price in conventional units alone, for basis 2.
bool PricedInUnits();

// A price through the settings' precision: "@n-14.2b", "@n-14.3b", "@n-14.4b".
std::string GoodsPricePicture();

// The own enterprise's lines of a price list's heading. When the party is
// not found everything stays empty and the director's label shown.
struct EnterpriseHeading {
  std::string requisites, email, address, phone;
  Text<40> director{};
  bool directorShown = true;
};
// Reads party `number` into the Clients2 buffer and the director into Liza
// (both cleared first); `layout` is Client2RequisitesLine's. Needs SetUp
// loaded (the person not printed), Clients2 and Liza open.
EnterpriseHeading FetchEnterpriseHeading(Long number, Byte layout);

// The progress window's shared options, each on a line of its own.
ui::DropList& PriceBasisChoice(report::ReportRunWindow& w, const char* prompt, Long& basis);
ui::Options& GroupingChoice(report::ReportRunWindow& w, Byte& grouping, Byte count = 6,
                            const char* country = "По стране происхождения");
// A date with its calendar button; a date chosen there is shown and the
// field takes the focus.
void DateChoice(report::ReportRunWindow& w, const char* prompt, Date& date);
