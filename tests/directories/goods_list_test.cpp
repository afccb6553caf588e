// The goods list: its tabs and filters, what a row shows and in which
// colours, a copy with its item's sets and packagings (and the same copy
// given up), and marking.
#include <map>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings_store.h"
#include "directories/goods_list.h"
#include "tests/directories/goods_fixture.h"
#include "tests/support/next_start.h"

namespace {

constexpr uint32_t kPurple = 0x800080, kRed = 0x0000FF, kGreen = 0x008000, kGrey = 0x808080;

class GoodsList : public GoodsTest {
 protected:
  int openList(int request = 0) {
    int win = open(Browse_Tovar, request, "Товары и услуги");
    driver.waitUntil([&] { return !driver.control(win, "?BROWSE").page.rows.empty(); });
    return win;
  }
  std::vector<std::string> names(int win) {
    std::vector<std::string> out;
    for (auto& r : rows(win, "?BROWSE")) out.push_back(r[0]);
    return out;
  }
  // Waits for the list to show `expected` (names in its order).
  void expectNames(int win, const std::vector<std::string>& expected) {
    if (!driver.waitUntil([&] { return names(win) == expected; })) {
      EXPECT_EQ(names(win), expected);
    }
  }
};

TEST_F(GoodsList, EachTabAndFilter) {
  const Long set = addSet("Дача");
  add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Инструмент"; });
  add<ScladRecord>(Sclad, [](ScladRecord& k) { k.NAME = "Новинка"; });
  add<MadeRecord>(Made, [](MadeRecord& k) { k.NAME = "Завод"; });
  addGoods("Болт", [](TovarRecord& t) {
    t.KOLVO = Decimal(-2);
    t.TVID = 1;
  });
  const Long saw = addGoods("Пила", [](TovarRecord& t) {
    t.KOLVO = Decimal(3);
    t.MARK = 1;
    t.SCLAD = 1;
  });
  addGoods("Доставка", [](TovarRecord& t) {
    t.USLUGA = 1;
    t.MADE = 1;
    t.ARTICUL = "DOST-1";
  });
  addGoods("Гайка", [](TovarRecord& t) {
    t.REZERV = Decimal(4);
    t.TVID = 1;
    t.LABEL = "метиз";
  });
  addMember(saw, set);
  int win = openList();
  expectNames(win, {"Болт", "Гайка", "Доставка", "Пила"});
  struct Tab {
    int tab;
    std::vector<std::string> names;
  };
  for (const Tab& tab : {Tab{2, {"Болт"}}, Tab{4, {"Пила"}}, Tab{5, {"Гайка"}}, Tab{6, {"Доставка"}}}) {
    driver.chooseTab(win, "?CURRENTTAB", tab.tab);
    expectNames(win, tab.names);
  }
  driver.chooseTab(win, "?CURRENTTAB", 3);
  expectNames(win, {});
  driver.chooseItem(win, "?LOC:NAMENABOR", 1);
  expectNames(win, {"Пила"});
  driver.chooseTab(win, "?CURRENTTAB", 1);
  // The search: in the name, the marking or the article, any case.
  driver.set(win, "?LOC:F", "ГАЙ");
  expectNames(win, {"Гайка"});
  driver.set(win, "?LOC:F", "метиз");
  expectNames(win, {"Гайка"});
  driver.set(win, "?LOC:F", "dost");
  expectNames(win, {"Доставка"});
  driver.set(win, "?LOC:F", "");
  // Each switch lists by its own key within the chosen number.
  driver.press(win, "?LOC:F1");
  expectNames(win, {"Доставка", "Пила"});  // on with no kind chosen: kind 0 only
  driver.chooseItem(win, "?N_TVID", 1);
  expectNames(win, {"Болт", "Гайка"});
  driver.press(win, "?LOC:F2");
  driver.waitUntil([&] { return !driver.control(win, "?N_SCLAD").disabled; });
  driver.chooseItem(win, "?N_SCLAD", 1);
  expectNames(win, {});  // kind and attribute both
  driver.press(win, "?LOC:F1");
  expectNames(win, {"Пила"});
  driver.press(win, "?LOC:F2");
  driver.press(win, "?LOC:F3");
  driver.waitUntil([&] { return !driver.control(win, "?N_MADE").disabled; });
  driver.chooseItem(win, "?N_MADE", 1);
  expectNames(win, {"Доставка"});
  driver.press(win, "?LOC:F3");
  // In stock: only a positive stock, on every tab.
  driver.press(win, "?LOC:NAL");
  expectNames(win, {"Пила"});
  driver.chooseTab(win, "?CURRENTTAB", 2);
  expectNames(win, {});
  close(win);
  // The chosen numbers are there for the next time.
  EXPECT_EQ(AppSettingsStore().getNumber("", "TVidBrowse"), 1);
  EXPECT_EQ(AppSettingsStore().getNumber("", "MadeBrowse"), 1);
}

TEST_F(GoodsList, RowsShowTheirValuesColoursAndMarks) {
  addSetUp([](SetUpRecord& s) {
    s.SETPRICE = 1;
    s.SETKOLVO = 2;
  });
  addCurrentRate("20.00");
  const Long kind = addPriceKind("Розница", "P * 1.5");
  const Long unit = addUnit("Штука", "шт");
  addGoods("Гвоздь", [&](TovarRecord& t) {
    t.KOLVO = *Decimal::parse("2.5");
    t.PRICE = Decimal(10);
    t.ED = unit;
    t.MARK = 1;
  });
  addGoods("Доставка", [](TovarRecord& t) {
    t.USLUGA = 1;
    t.VALUTA = 1;
    t.PRICE_UE = Decimal(1);
  });
  addGoods("Молоток", [](TovarRecord& t) {
    t.KOLVO = Decimal(-1);
    t.PRICE = Decimal(50);
  });
  int win = openList();
  // Opened without a price kind: no selling price, so no markup either.
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win, "?BROWSE").size() == 3; }));
  for (const auto& row : rows(win, "?BROWSE")) EXPECT_EQ(stripBlanks(row[10]), "") << row[0];
  driver.chooseItem(win, "?LOC:VPNAME", 1);
  ASSERT_TRUE(
      driver.waitUntil([&] { return rows(win, "?BROWSE").size() == 3 && rows(win, "?BROWSE")[0][8] != ""; }));
  (void)kind;
  const auto r = rows(win, "?BROWSE");
  // Name, unit, mark, stock, reserve, stock price УЕ and roubles, sale
  // price УЕ and roubles, article, markup, VAT, the two costs.
  EXPECT_EQ(r[0][1], "шт");
  EXPECT_EQ(r[0][3], "2.5");
  EXPECT_EQ(r[0][4], "Нет");
  EXPECT_EQ(stripBlanks(r[0][5]), "0.5000");
  EXPECT_EQ(r[0][6], "10.00");
  EXPECT_EQ(r[0][8], "15.00");
  EXPECT_EQ(stripBlanks(r[0][10]), "50.00 %");
  EXPECT_EQ(stripBlanks(r[0][12]), "25.00");
  EXPECT_EQ(stripBlanks(r[0][13]), "37.50");
  // A negative stock costs nothing.
  EXPECT_EQ(stripBlanks(r[2][12]), "");
  const auto page = driver.control(win, "?BROWSE").page;
  EXPECT_EQ(page.rows[0].cells[2].icon, "emblem-default");
  EXPECT_EQ(page.rows[0].cells[5].color, kGrey);  // priced in roubles
  EXPECT_EQ(page.rows[1].cells[0].color, kPurple);
  EXPECT_EQ(page.rows[1].cells[0].selectedColor, 0x00FFFFu);
  EXPECT_EQ(page.rows[1].cells[5].color, ui::kNoColor);  // priced in УЕ
  EXPECT_EQ(page.rows[1].cells[3].color, kGreen);
  EXPECT_EQ(page.rows[2].cells[3].color, kRed);
  EXPECT_EQ(page.rows[2].cells[2].icon, "");
  close(win);
}

TEST_F(GoodsList, ACopyTakesItsSetsAndPackagingsAndGivenUpLeavesNothing) {
  const Long spring = addSet("Весна"), summer = addSet("Лето");
  const Long box = addUnit("Коробка", "кор"), pack = addUnit("Пачка", "пач"),
             pallet = addUnit("Поддон", "под");
  const Long item = addGoods("Саморез");
  addMember(item, spring, "10");
  addMember(item, summer, "20");
  addPackaging(item, box, "100");
  addPackaging(item, pack, "10");
  addPackaging(item, pallet, "1000");
  const auto sets = memberships();
  const auto packs = packagings();

  int win = openList();
  // Given up: the copied rows go with the reserved item.
  driver.press(win, "?COPY");
  int card = driver.waitWindow("Добавить товар ?  (New)");
  ASSERT_TRUE(
      driver.waitUntil([&] { return rows(card, "?LIST").size() == 3 && rows(card, "?LIST:4").size() == 2; }));
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  driver.waitUntil([&] { return memberships() == sets; });
  EXPECT_EQ(memberships(), sets);
  EXPECT_EQ(packagings(), packs);
  EXPECT_EQ(allGoods().size(), 1u);

  // The program killed with the copy's card open: the next start finds
  // neither the new item nor the rows copied for it.
  driver.press(win, "?COPY");
  card = driver.waitWindow("Добавить товар ?  (New)");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(card, "?LIST").size() == 3; }));
  EXPECT_EQ(RecordsAtNextStart(folder(), {"Tovar", "TovarPrice", "Packaging"}),
            (std::map<std::string, int64_t>{{"Tovar", 1}, {"TovarPrice", 2}, {"Packaging", 3}}));
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  EXPECT_EQ(memberships(), sets);
  EXPECT_EQ(packagings(), packs);

  // Kept: its own two memberships and three packagings.
  driver.press(win, "?COPY");
  card = driver.waitWindow("Добавить товар ?  (New)");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  close(win);
  const auto all = allGoods();
  ASSERT_EQ(all.size(), 2u);
  const std::string copy = std::to_string(all[1].NUMBER);
  EXPECT_EQ(memberships(),
            (std::vector<std::string>{sets[0], sets[1], copy + " " + std::to_string(spring) + " 10.000",
                                      copy + " " + std::to_string(summer) + " 20.000"}));
  const auto copiedPacks = packagings();
  ASSERT_EQ(copiedPacks.size(), 6u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(copiedPacks[i + 3], copy + packs[i].substr(packs[i].find(' ')));
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder()), "");
}

TEST_F(GoodsList, ANewItemGivenUpTakesThePackagingsAddedOnItsCard) {
  addUnit("Коробка", "кор");
  int win = open(Browse_Tovar, 0, "Товары и услуги");
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить товар ?  (New)");
  driver.press(card, "?INSERT");
  int pack = driver.waitWindow("Добавить новую фасовку ?");
  driver.press(pack, "?OK");
  driver.waitClosed(pack);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(card, "?LIST").size() == 1; }));
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  driver.waitUntil([&] { return packagings().empty(); });
  close(win);
  EXPECT_TRUE(allGoods().empty());
  EXPECT_TRUE(packagings().empty());
}

TEST_F(GoodsList, MarkFlipsTheCurrentItem) {
  const Long item = addGoods("Клещи");
  int win = openList();
  driver.press(win, "?MARK");
  ASSERT_TRUE(driver.waitUntil([&] {
    auto page = driver.control(win, "?BROWSE").page;
    return !page.rows.empty() && page.rows[0].cells[2].icon == "emblem-default";
  }));
  EXPECT_EQ(goods(item).MARK, 1);
  driver.chooseTab(win, "?CURRENTTAB", 4);
  expectNames(win, {"Клещи"});
  driver.press(win, "?MARK");
  expectNames(win, {});
  close(win);
  EXPECT_EQ(goods(item).MARK, 0);
}

TEST_F(GoodsList, ACallerChoosesAnItem) {
  addGoods("Клещи");
  const Long wanted = addGoods("Пассатижи");
  Long chosen = 0;
  int response = 0;
  int t = startThread([&] {
    auto& tovar = Tovar();
    tovar.clear();
    tovar.rec.NAME = "Пассатижи";
    response = ui::callProcedure(Browse_Tovar, ui::request::Select);
    chosen = tovar.rec.NUMBER;
  });
  int win = driver.waitWindow("Товары и услуги");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?SELECT").disabled; }));
  EXPECT_FALSE(driver.control(win, "?SELECT").hidden);
  // The window opens in its list, not in the first filter's switch.
  const int list = driver.control(win, "?BROWSE").id;
  EXPECT_TRUE(driver.waitUntil([&] { return driver.focused(win) == list; }));
  driver.press(win, "?SELECT");
  driver.waitClosed(win);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(response, ui::response::Completed);
  EXPECT_EQ(chosen, wanted);
}

}  // namespace
