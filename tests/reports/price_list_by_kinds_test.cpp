// The price list by price kinds: the kinds chosen at first and by "Выбрать
// все" (working ones, at most eight), the rightmost columns they fill with
// the name widened over the rest, each column's price by its own kind's
// formula, and the choice in the progress window with its refusal of a
// ninth kind and the start button that wants one.
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "directories/rates.h"
#include "reports/price_list_by_kinds.h"
#include "tests/directories/report_pages.h"
#include "tests/reports/goods_report_fixture.h"

namespace {

class PriceListByKindsTest : public GoodsReportTest {};

TEST_F(PriceListByKindsTest, TheFirstWorkingKindsAreChosenAtMostEight) {
  std::vector<Long> working;
  for (int i = 1; i <= 10; ++i) {
    const Long kind = addPriceKind(("Вид " + std::to_string(i)).c_str(), "P", /*closed=*/i == 2);
    if (i != 2) working.push_back(kind);
  }
  onThread([&] {
    GoodsReportTables tables;
    LoadSetUp();
    PriceListByKinds list("1", "000");
    list.chooseFirst();
    EXPECT_EQ(std::vector<Long>(list.chosen.begin(), list.chosen.end()),
              std::vector<Long>(working.begin(), working.begin() + 8));
    // A ninth is refused; one released makes room.
    EXPECT_FALSE(list.toggle(working[8]));
    EXPECT_TRUE(list.toggle(working[0]));
    EXPECT_TRUE(list.toggle(working[8]));
    EXPECT_EQ(list.chosen.count(working[8]), 1u);
  });
}

// Three kinds in the three rightmost columns in priority order, the name
// five columns wider; a kind closed since it was chosen leaves the last
// column empty. Prices to the kopeck by each formula.
TEST_F(PriceListByKindsTest, ChosenKindsFillTheRightmostColumns) {
  addEnterprise();
  const Long retail = addPriceKind("Розница", "P*1.3");
  const Long bulk = addPriceKind("Опт", "P*1.1");
  const Long closed = addPriceKind("Старый", "P*5", /*closed=*/1);
  addGoods("Пила", [](TovarRecord& t) { t.PRICE = *Decimal::parse("10.01"); });
  onThread([&] {
    GoodsReportTables tables;
    LoadSetUp();
    PriceListByKinds list(BuildPar1({.tab = 1}, kPar1Long), BuildPar2({}));
    const report::Mil wide = list.layout.control(list.layout.find("TOV:NAME")).rect.width;
    list.chosen = {retail, bulk, closed};
    ASSERT_TRUE(list.prepare());
    EXPECT_EQ(list.layout.control(list.layout.find("TOV:NAME")).rect.width, wide + 5 * 990);
    const auto lines = textLines(layOut(list));
    EXPECT_TRUE(holds(lines, "Розница"));
    EXPECT_TRUE(holds(lines, "Опт"));
    EXPECT_FALSE(holds(lines, "Старый"));
    EXPECT_TRUE(holds(lines, "13.01"));  // 10.01 × 1.3 = 13.013
    EXPECT_TRUE(holds(lines, "11.01"));  // 10.01 × 1.1 = 11.011
    EXPECT_FALSE(holds(lines, "50.05"));
    // Columns 6 and 7 by priority; column 8 stays empty.
    const auto x = [&](const char* name) {
      return list.layout.body().x + list.layout.control(list.layout.find(name)).rect.x;
    };
    for (const report::Page& p : layOut(list))
      for (const report::Item* it : textsOf(p)) {
        if (it->text == "Розница") {
          EXPECT_EQ(it->box.x, x("LOC:TITLE_6"));
        }
        if (it->text == "Опт") {
          EXPECT_EQ(it->box.x, x("LOC:TITLE_7"));
        }
      }
  });
}

// A selection without goods still prints the list's heading.
TEST_F(PriceListByKindsTest, NoGoodsPrintsTheHeading) {
  addEnterprise();
  addPriceKind("Розница", "P*1.3");
  onThread([&] {
    GoodsReportTables tables;
    LoadSetUp();
    PriceListByKinds list(BuildPar1({.tab = 1}, kPar1Long), BuildPar2({}));
    list.chooseFirst();
    ASSERT_TRUE(list.prepare());
    const auto pages = layOut(list);
    ASSERT_EQ(pages.size(), 1u);
    const auto lines = textLines(pages);
    EXPECT_TRUE(holds(lines, "Наименование товара"));
    EXPECT_TRUE(holds(lines, "Розница"));
  });
}

TEST_F(PriceListByKindsTest, TheProgressWindowsChoice) {
  addEnterprise();
  std::vector<Long> kinds;
  for (int i = 1; i <= 9; ++i) kinds.push_back(addPriceKind(("Вид " + std::to_string(i)).c_str(), "P"));
  addGoods("Пила", [](TovarRecord& t) { t.PRICE = Decimal(10); });
  startThread([] { Report_PriceV({.tab = 1}); });
  driver.press(driver.waitWindow("Создать отчет ?"), "?OK");
  const int w = driver.waitWindow("Создание отчета ...");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(w, "?LIST").size() == 9; }));
  auto chosenIcons = [&] {
    int n = 0;
    for (const ui::Row& r : driver.control(w, "?LIST").page.rows) n += !r.cells[0].icon.empty();
    return n;
  };
  ASSERT_TRUE(driver.waitUntil([&] { return chosenIcons() == 8; }));
  // The ninth is refused with a notice.
  driver.chooseRow(w, "?LIST", 9);
  driver.press(w, "?CHOOSE");
  EXPECT_EQ(answerMessage("Сообщение", ui::button::Ok),
            " В отчете могут быть напечатаны не более 8 видов цен !");
  EXPECT_EQ(chosenIcons(), 8);
  // None chosen: nothing to start.
  driver.press(w, "?NONE");
  ASSERT_TRUE(driver.waitUntil([&] { return chosenIcons() == 0 && driver.control(w, "?PAUSE").disabled; }));
  driver.chooseRow(w, "?LIST", 2);
  driver.press(w, "?CHOOSE");
  ASSERT_TRUE(driver.waitUntil([&] { return chosenIcons() == 1 && !driver.control(w, "?PAUSE").disabled; }));
  driver.press(w, "?PAUSE");
  const std::string text =
      savedText(driver.waitWindow("Предварительный просмотр -> (Прайс-лист по видам цен)"));
  EXPECT_NE(text.find("Вид 2"), std::string::npos) << text;
  EXPECT_EQ(text.find("Вид 1"), std::string::npos);
  EXPECT_NE(lineWith(text, "Пила").find("10.00"), std::string::npos);
  EXPECT_NE(text.find("Прайс лист по видам цен на"), std::string::npos);
  EXPECT_NE(text.find("(в рублях)"), std::string::npos);
}

}  // namespace
