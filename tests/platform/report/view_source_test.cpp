// A report over a view of the store: the rows in the view's order fill the
// buffers the bands print, group totals break on a field, and the progress
// follows the dates of the period.
#include <filesystem>
#include <stdlib.h>

#include "platform/report/engine.h"
#include "platform/report/view_source.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "report_fixture.h"
#include "tests/support/scratch_folder.h"

using namespace report;

namespace {

// Stores five sales in a scratch table and prints them through a view ordered by kind. One record
// buffer links the parts: adding writes from it, the view reads into it, and the bands and the
// group are bound to its members. The walker calls a handler for each record, which prints a row
// and notes the progress. The printed texts are then collected by control id and compared as one
// sequence.
struct SaleRecord {
  Long NUMBER{};
  Date DATEX{};
  Text<20> KIND{};
  Dec<13, 2> SUM{};
};

namespace SAL {
// The values serve as positions in the table's field and key lists, so both enums must keep the
// order of SaleTable.
enum Field : int { NUMBER, DATEX, KIND, SUM };
enum Key : int { BY_NUMBER, BY_KIND };
}  // namespace SAL

const TableDesc SaleTable{
    .label = "Sale",
    .prefix = "SAL",
    .file = "rs01.dat",
    .recordLength = 0,
    .structSize = sizeof(SaleRecord),
    .fields = {field("NUMBER", &SaleRecord::NUMBER), field("DATEX", &SaleRecord::DATEX),
               field("KIND", &SaleRecord::KIND), field("SUM", &SaleRecord::SUM)},
    .keys = {KeyDesc{"BY_NUMBER", KeyKind::Primary, false, {{SAL::NUMBER}}, 0, "по номеру"},
             KeyDesc{"BY_KIND", KeyKind::Duplicates, false, {{SAL::KIND}, {SAL::DATEX}}, 0, "по виду"}}};

class ViewReport : public ReportTest {
 protected:
  void SetUp() override { folder_.emplace("view-report", ScratchFolder::Enter); }
  // The databases are closed before the scratch folder is dropped, so that no file in it is still
  // open at that point.
  void TearDown() override {
    closeThreadDatabases();
    folder_.reset();
  }
  // Optional, so the folder is entered in SetUp and left in TearDown rather than with the
  // fixture's own construction.
  std::optional<ScratchFolder> folder_;
};

TEST_F(ViewReport, PrintsTheViewInItsOrderWithGroupTotals) {
  SaleRecord sale;
  TableFile sales(SaleTable, &sale);
  ASSERT_EQ(sales.open(), Status::Ok);
  const Date first = Date::fromYmd(2007, 1, 1);
  struct Row {
    int number;
    int day;
    const char* kind;
    const char* sum;
  };
  // Added by number with the kinds mixed, so the grouped output can only come from the view's key.
  // That key sorts by kind and then by date.
  for (Row r : {Row{1, 0, "Услуги", "100.10"}, Row{2, 3, "Товары", "0.01"}, Row{3, 5, "Услуги", "200.00"},
                Row{4, 8, "Товары", "99.99"}, Row{5, 9, "Аренда", "1.00"}}) {
    // Cleared first, so nothing of the previous record carries over.
    sale = {};
    sale.NUMBER = r.number;
    sale.DATEX = first + r.day;
    sale.KIND = r.kind;
    sale.SUM = *Decimal::parse(r.sum);
    ASSERT_EQ(sales.add(), Status::Ok);
  }

  ViewReader view(sales);
  view.order(SAL::BY_KIND);
  ViewSource source(view);
  ViewRecordProcessor walker(source);
  // The period is ten days long, so a record nine days in stands for 90 percent.
  walker.stepByDate([&] { return Date(sale.DATEX); }, first, first + 10);

  ReportLayout layout;
  int g = layout.group(&sale.KIND);
  auto& gh = layout.groupHeader(g, 200);
  int kindName = gh.field(&sale.KIND, "s20", {0, 0, 2000, 180});
  auto& row = layout.detail(180);
  int number = row.field(&sale.NUMBER, "n_4", {0, 0, 500, 180});
  auto& gf = layout.groupFooter(g, 200);
  int groupSum = gf.total(sum(&sale.SUM, g), "n12.2", {3000, 0, 1500, 180});
  auto& end = layout.closing(200);
  int allSum = end.total(sum(&sale.SUM), "n12.2", {3000, 0, 1500, 180});

  ReportEngine engine(layout);
  std::vector<int> percents;
  walker.onRecord([&] {
    engine.print(row);
    percents.push_back(walker.percent());
    return true;
  });
  ASSERT_TRUE(walker.open());
  // The body is empty because the handler set above does the printing.
  while (walker.takeRecord()) {
  }
  // Called after the last record, as it brings out the last group's footer and the closing total.
  engine.finish();
  EXPECT_FALSE(walker.failed());
  EXPECT_EQ(walker.read(), 5);
  // The end of the view counts as 100, although the furthest record reached only 90.
  EXPECT_EQ(walker.percent(), 100);

  std::vector<std::string> order;
  for (const Item& it : engine.pages()[0].load().items) {
    if (it.control == kindName) order.push_back(it.text);
    if (it.control == number) order.push_back("#" + it.text);
    if (it.control == groupSum) order.push_back("=" + it.text);
    if (it.control == allSum) order.push_back("ВСЕГО " + it.text);
  }
  // The groups add up to 1.00, 0.01 + 99.99 = 100.00 and 100.10 + 200.00 = 300.10, together
  // 401.10.
  EXPECT_EQ(order, (std::vector<std::string>{"Аренда", "#5", "=1.00", "Товары", "#2", "#4", "=100.00",
                                             "Услуги", "#1", "#3", "=300.10", "ВСЕГО 401.10"}));
  // A record's handler sees the progress up to the record before it; the
  // rows come 9, 3, 8, 0, 5 days into the ten, and the progress never goes
  // back.
  EXPECT_EQ(percents, (std::vector<int>{0, 90, 90, 90, 90}));
}

}  // namespace
