// The stock balance register: each item's stock and value at the stock
// prices or at the list's price kind, in roubles and conventional units, to
// the kopeck; stock of 0 and overdrawn stock; the totals by group and over
// the report, with and without the quantities.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "reports/stock_balance.h"
#include "tests/reports/goods_report_fixture.h"

namespace {

class StockBalanceTest : public GoodsReportTest {
 protected:
  void SetUp() override {
    GoodsReportTest::SetUp();
    addEnterprise();
    addCurrentRate("25.00");
    add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Инструмент"; });
    kind = addPriceKind("Розница", "P*1.5");
    // 3 × 10.00 with VAT 18 % from the price (11.80): 35.40; 3 × 0.4720 = 1.42 in units.
    addGoods("Пила", [](TovarRecord& t) {
      t.PRICE = Decimal(10);
      t.NDS = Decimal(18);
      t.CALC = 2;
      t.KOLVO = Decimal(3);
      t.REZERV = Decimal(1);
      t.TVID = 1;
    });
    addGoods("Болт", [](TovarRecord& t) {
      t.PRICE = *Decimal::parse("0.55");
      t.KOLVO = Decimal(-4);
      t.TVID = 1;
    });
    addGoods("Гайка", [](TovarRecord& t) {
      t.VALUTA = 1;
      t.PRICE_UE = *Decimal::parse("2");
    });
  }
  GoodsSelection selection() const { return {.tab = 1, .formula = "P*1.5", .priceKind = kind}; }
  Long kind = 0;
};

TEST_F(StockBalanceTest, AtTheStockPricesWithoutGroups) {
  const std::string text = printed(Report_TAll, selection(), "Остаток склада");
  EXPECT_NE(text.find("Остаток товаров на складе на "), std::string::npos) << text;
  EXPECT_NE(text.find("25.00 руб."), std::string::npos);
  const std::string saw = lineWith(text, "Пила");
  for (const char* cell : {"3.000", "1.000", "0.47", "1.42", "11.80", "35.40"})
    EXPECT_NE(saw.find(cell), std::string::npos) << cell << " in " << saw;
  // Overdrawn: its quantity with the sign and no value.
  const std::string bolt = lineWith(text, "Болт");
  EXPECT_NE(bolt.find("-4.000"), std::string::npos) << bolt;
  EXPECT_EQ(bolt.find("-2.20"), std::string::npos) << bolt;
  // Nothing in stock: "Нет" and empty value cells; its price in units 2.00 × 25.
  const std::string nut = lineWith(text, "Гайка");
  EXPECT_NE(nut.find("Нет"), std::string::npos) << nut;
  EXPECT_NE(nut.find("50.00"), std::string::npos) << nut;
  EXPECT_EQ(text.find("Итого"), std::string::npos);
  const std::string total = lineWith(text, "ВСЕГО");
  EXPECT_NE(total.find("35.40"), std::string::npos) << total;
  EXPECT_NE(total.find("1.42"), std::string::npos) << total;
  EXPECT_EQ(total.find("-1.000"), std::string::npos) << "no quantities asked for: " << total;
}

TEST_F(StockBalanceTest, AtThePriceKindByGroupWithQuantities) {
  const std::string text = printed(Report_TAll, selection(), "Остаток склада", [&](int w) {
    driver.press(w, "По виду");
    driver.press(w, "По цене реализации (виду цен)");
    driver.press(w, "?LOC:FK");
  });
  EXPECT_NE(text.find("Вид цены: Розница"), std::string::npos) << text;
  // 11.80 × 1.5 = 17.70; × 3 = 53.10; in units 17.70 / 25 = 0.708.
  const std::string saw = lineWith(text, "Пила");
  for (const char* cell : {"17.70", "53.10", "0.71", "2.12"})
    EXPECT_NE(saw.find(cell), std::string::npos) << cell << " in " << saw;
  // Groups: the goods without a kind first, then "Инструмент" with its
  // total: 3 − 4 pieces, 53.10 roubles.
  const size_t none = text.find("???"), tools = text.find("Инструмент");
  ASSERT_NE(none, std::string::npos);
  ASSERT_NE(tools, std::string::npos);
  EXPECT_LT(none, text.find("Гайка"));
  EXPECT_LT(text.find("Гайка"), tools);
  const size_t toolsTotal = text.find("Итого", tools);
  ASSERT_NE(toolsTotal, std::string::npos);
  const std::string groupLine = lineWith(text.substr(toolsTotal), "Итого");
  EXPECT_NE(groupLine.find("-1.000"), std::string::npos) << groupLine;
  EXPECT_NE(groupLine.find("53.10"), std::string::npos) << groupLine;
  const std::string total = lineWith(text, "ВСЕГО");
  EXPECT_NE(total.find("-1.000"), std::string::npos) << total;
  EXPECT_NE(total.find("53.10"), std::string::npos) << total;
}

// The register reads only the goods fields it needs: whatever the list's
// selection tests, the groups break on and the price kind's formula takes
// still reaches it.
TEST_F(StockBalanceTest, TheListsSelectionGroupsAndFormulaSeeTheirFields) {
  const Long screw = addGoods("Шуруп", [](TovarRecord& t) {
    t.PRICE = Decimal(2);
    t.KOLVO = Decimal(5);
    t.MARK = 1;
    t.COUNTRY = "Китай";
  });
  addGoods("Доставка", [](TovarRecord& t) {
    t.PRICE = Decimal(100);
    t.USLUGA = 1;
    t.COUNTRY = "Австрия";
  });
  const Long set = addSet("Крепеж");
  addMember(screw, set);
  struct Case {
    const char* what;
    GoodsSelection selection;
    const char* grouping;  // the option pressed; none without groups
    std::vector<std::string> names;
  } cases[] = {
      {"overdrawn", {.tab = 2}, nullptr, {"Болт"}},
      {"a goods set", {.tab = 3, .set = set}, nullptr, {"Шуруп"}},
      {"marked", {.tab = 4}, nullptr, {"Шуруп"}},
      {"reserved", {.tab = 5}, nullptr, {"Пила"}},
      {"services", {.tab = 6}, nullptr, {"Доставка"}},
      {"of a kind", {.tab = 1, .byKind = 1, .kind = 1}, nullptr, {"Болт", "Пила"}},
      {"in stock", {.tab = 1, .inStock = 1}, nullptr, {"Пила", "Шуруп"}},
      {"by country", {.tab = 1}, "По стране происхождения", {"Болт", "Гайка", "Пила", "Доставка", "Шуруп"}},
  };
  const std::vector<std::string> all{"Болт", "Гайка", "Доставка", "Пила", "Шуруп"};
  for (const Case& c : cases) {
    GoodsSelection selection = c.selection;
    selection.formula = "P*1.5";
    selection.priceKind = kind;
    const std::string text = printed(Report_TAll, selection, "Остаток склада", [&](int w) {
      if (c.grouping) driver.press(w, c.grouping);
    });
    // The names printed, in the order they stand.
    std::vector<std::pair<size_t, std::string>> at;
    for (const std::string& name : all)
      if (const size_t where = text.find(name); where != std::string::npos) at.push_back({where, name});
    std::sort(at.begin(), at.end());
    std::vector<std::string> listed;
    for (const auto& [where, name] : at) listed.push_back(name);
    EXPECT_EQ(listed, c.names) << c.what;
    if (c.grouping) {
      EXPECT_LT(text.find("Австрия"), text.find("Китай")) << c.what;
    }
  }
  // A formula of every name: 2.00 + 10 % markup 0.20 − 0.50 discount + stock 5
  // + reserve 1 + VAT 20 + service 0 + category 7 = 34.70, × 5 = 173.50.
  addGoods("Саморез", [](TovarRecord& t) {
    t.PRICE = Decimal(2);
    t.FN = 1;
    t.NAZENKA = Decimal(10);
    t.FS = 2;
    t.SSCIDKA = *Decimal::parse("0.5");
    t.KOLVO = Decimal(5);
    t.REZERV = Decimal(1);
    t.NDS = Decimal(20);
    t.NGPRICE = 7;
  });
  const std::string text =
      printed(Report_TAll, {.tab = 1, .formula = "P+N-S+K+R+A+U+Z", .priceKind = kind}, "Остаток склада",
              [&](int w) { driver.press(w, "По цене реализации (виду цен)"); });
  const std::string row = lineWith(text, "Саморез");
  for (const char* cell : {"34.70", "173.50"})
    EXPECT_NE(row.find(cell), std::string::npos) << cell << " in " << row;
}

}  // namespace
