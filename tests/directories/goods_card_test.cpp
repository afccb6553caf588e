// The goods card as the goods list opens it: a new item's values, a copy,
// both prices kept in step at the rate, markup and discount both ways, the
// prices by kind, and viewing that writes nothing.
#include <cstring>
#include <string>
#include <vector>

#include "core/tables.h"
#include "directories/goods_list.h"
#include "tests/directories/goods_fixture.h"

namespace {

// Each test opens the goods list on a thread of its own, reaches the card through the list's
// buttons and types into it as a user would. Values the card works out are waited for, since they
// appear on the window's thread some time after the key that caused them. What was stored is read
// from the table once the card, and mostly the list too, has closed. The helpers hold the waits
// that every such path needs: the list ready for input, the card shown, the card gone.
class GoodsCard : public GoodsTest {
 protected:
  int openList() {
    int win = open(Browse_Tovar, 0, "Товары и услуги");
    driver.waitUntil([&] { return !driver.control(win, "?INSERT").disabled; });
    return win;
  }
  // The list's first row opened for a change.
  int change(int win, const char* name) {
    // Pressing change on a list still empty would open nothing. The name serves only to recognise
    // the card by its title; it does not choose the row, so a test that wants another row calls
    // chooseRow first.
    EXPECT_TRUE(driver.waitUntil([&] { return !rows(win, "?BROWSE").empty(); }));
    driver.press(win, "?CHANGE");
    return driver.waitWindow(std::string("Изменить товар ?  (") + name + ")");
  }
  // Returns only after the card has closed, so the caller can go on to the list or read the table
  // without racing the save.
  void save(int card) {
    driver.press(card, "?OK");
    driver.waitClosed(card);
  }
};

TEST_F(GoodsCard, ANewItemTakesTheSettingsAndStartsWithNothingInStock) {
  // The settings are stored before the card opens, as a new item takes its VAT rate and method
  // from them.
  addSetUp([](SetUpRecord& s) {
    s.NDS = *Decimal::parse("18");
    s.CALC = 1;
  });
  int win = openList();
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить товар ?  (New)");
  EXPECT_EQ(driver.value(card, "?TOV:COUNTRY"), "Россия");
  driver.set(card, "?TOV:NAME", "Молоток");
  save(card);
  close(win);
  const std::vector<TovarRecord> all = allGoods();
  ASSERT_EQ(all.size(), 1u);
  const TovarRecord& t = all[0];
  EXPECT_EQ(t.NAME.str(), "Молоток");
  EXPECT_EQ(t.NDS.value(), Decimal(18));
  EXPECT_EQ(t.CALC, 2);  // method 1 of the settings becomes 2
  EXPECT_EQ(t.VALUTA, 2);
  EXPECT_EQ(t.FN, 1);
  EXPECT_EQ(t.FS, 1);
  EXPECT_EQ(t.NGPRICE, 0);
  EXPECT_TRUE(t.KOLVO.isZero());
  EXPECT_TRUE(t.REZERV.isZero());
}

TEST_F(GoodsCard, ACopyKeepsAllButNumberStockAndReserve) {
  // Most fields get values unlike those a new item starts with, so one that the copy missed would
  // differ.
  const Long first = addGoods("Пила", [](TovarRecord& t) {
    t.ARTICUL = "P-1";
    t.VALUTA = 1;
    t.PRICE_UE = *Decimal::parse("3.5");
    t.NAZENKA = *Decimal::parse("12.5");
    t.KOLVO = Decimal(5);
    t.REZERV = Decimal(2);
    t.COUNTRY = "Китай";
    t.NDS = Decimal(10);
    t.CALC = 4;
    t.NGPRICE = 3;
    t.MARK = 1;
  });
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win, "?BROWSE").size() == 1; }));
  driver.press(win, "?COPY");
  int card = driver.waitWindow("Добавить товар ?  (New)");
  save(card);
  close(win);
  const std::vector<TovarRecord> all = allGoods();
  ASSERT_EQ(all.size(), 2u);
  TovarRecord copy = all[1], original = all[0];
  EXPECT_EQ(original.NUMBER, first);
  EXPECT_NE(copy.NUMBER, first);
  EXPECT_TRUE(copy.KOLVO.isZero());
  EXPECT_TRUE(copy.REZERV.isZero());
  // The three fields meant to differ are checked above and then made equal, so one comparison
  // covers all the rest, including fields added to the record later.
  copy.NUMBER = original.NUMBER;
  copy.KOLVO = original.KOLVO;
  copy.REZERV = original.REZERV;
  EXPECT_EQ(fields(copy), fields(original));
}

TEST_F(GoodsCard, BothPricesFollowTheRateEitherWay) {
  addSetUp([](SetUpRecord& s) { s.SETPRICE = 1; });
  // The rate in use is 30.00 plus 2 per cent, 30.60, so the 10 units typed below show as 10 *
  // 30.60 = 306.0000 roubles.
  addCurrentRate("30.00", "2.00");
  const Long item = addGoods("Дрель", [](TovarRecord& t) { t.VALUTA = 1; });
  int win = openList();
  int card = change(win, "Дрель");
  driver.chooseTab(card, "?SHEET", 2);
  EXPECT_TRUE(driver.control(card, "?TOV:PRICE").disabled);
  driver.set(card, "?TOV:PRICE_UE", "10");
  driver.waitValue(card, "?TOV:PRICE", "306.0000");
  driver.press(card, "?TOV:VALUTA:RADIO2");
  // The currency decides which price is typed and which is worked out. The wait is needed because
  // typing into the rouble price fails while it is still disabled.
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(card, "?TOV:PRICE").disabled; }));
  EXPECT_TRUE(driver.control(card, "?TOV:PRICE_UE").disabled);
  driver.set(card, "?TOV:PRICE", "612");
  // The other way round the card divides: 612 / 30.60 = 20.
  driver.waitValue(card, "?TOV:PRICE_UE", "20.0000");
  save(card);
  close(win);
  const TovarRecord t = goods(item);
  EXPECT_EQ(t.VALUTA, 2);
  EXPECT_EQ(t.PRICE.value(), Decimal(612));
  EXPECT_EQ(t.PRICE_UE.value(), Decimal(20));
}

TEST_F(GoodsCard, MarkupAndDiscountBothWaysAndOverAStockPriceOfZero) {
  addSetUp([](SetUpRecord& s) { s.SETPRICE = 1; });
  const Long item = addGoods("Клей", [](TovarRecord& t) {
    t.PRICE = Decimal(40);
    t.CALC = 3;
    // With FN at 2 the markup is typed in roubles and its percentage is worked out: 10 of 40 is 25
    // %.
    t.FN = 2;
  });
  int win = openList();
  int card = change(win, "Клей");
  driver.chooseTab(card, "?SHEET", 2);
  EXPECT_TRUE(driver.control(card, "?TOV:NAZENKA").disabled);
  driver.set(card, "?TOV:SNAZENK", "10");
  driver.waitValue(card, "?TOV:NAZENKA", "25.000000");
  // The percentage of the discount gives its roubles.
  driver.set(card, "?TOV:SCIDKA", "5");
  // The discount is typed as a percentage here: 5 % of 40 is 2 roubles.
  driver.waitValue(card, "?TOV:SSCIDKA", "2.0000");
  // No stock price: no percentage of it.
  driver.set(card, "?TOV:PRICE", "0");
  driver.waitValue(card, "?TOV:NAZENKA", "0.000000");
  driver.waitValue(card, "?TOV:SSCIDKA", "0.0000");
  // The stock price with VAT on top drives them.
  driver.press(card, "?TOV:CALC:RADIO1");
  driver.set(card, "?TOV:NDS", "18");
  driver.set(card, "?TOV:PRICE", "100");
  driver.press(card, "?TOV:FN:RADIO1");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(card, "?TOV:NAZENKA").disabled; }));
  driver.set(card, "?TOV:NAZENKA", "10");
  // With this method VAT is put on the stock price first: 100 + 18 % = 118, and 10 % of that is
  // 11.80.
  driver.waitValue(card, "?TOV:SNAZENK", "11.8000");
  save(card);
  close(win);
  EXPECT_EQ(goods(item).SNAZENK.value(), *Decimal::parse("11.80"));
}

TEST_F(GoodsCard, ThePriceKindListShowsTheWorkingKindsGreyForRoublePrices) {
  addSetUp([](SetUpRecord& s) { s.SETPRICE = 1; });
  addCurrentRate("25.00");
  addPriceKind("Розница", "P * 1.5");
  // The last argument closes this kind, so the card lists three of the four.
  addPriceKind("Закрытый", "P * 3", 1);
  addPriceKind("Опт", "P * 1.1");
  addPriceKind("Даром", "0");
  addGoods("Ведро", [](TovarRecord& t) {
    t.PRICE = Decimal(100);
    t.CALC = 3;
  });
  addGoods("Бесплатное", [](TovarRecord& t) { t.VALUTA = 1; });
  int win = openList();
  // The list goes by name, so this item, though added second, is in the first row and "Ведро" in
  // the second.
  int card = change(win, "Бесплатное");
  driver.chooseTab(card, "?SHEET", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(card, "?LIST:7").size() == 3; }));
  // A stock price of 0 has no markup; conventional units are not grey.
  EXPECT_EQ(rows(card, "?LIST:7")[0][3], "");
  EXPECT_EQ(driver.control(card, "?LIST:7").page.rows[0].cells[1].color, ui::kNoColor);
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  driver.chooseRow(win, "?BROWSE", 2);
  card = change(win, "Ведро");
  driver.chooseTab(card, "?SHEET", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(card, "?LIST:7").size() == 3; }));
  const auto kinds = rows(card, "?LIST:7");
  // 100 * 1.5 = 150.00 roubles, 150.00 / 25.00 = 6.0000 units, and 50 % over the stock price of
  // 100.
  EXPECT_EQ(kinds[0], (std::vector<std::string>{"Розница", "6.0000", "150.00", "50.00 %", "P * 1.5"}));
  EXPECT_EQ(kinds[1][0], "Опт");
  EXPECT_EQ(kinds[1][2], "110.00");
  EXPECT_EQ(kinds[2][0], "Даром");
  // A kind that prices the item at 0 has no price to compare: no markup.
  EXPECT_EQ(kinds[2][3], "");
  // Column 1 holds the price in units. It is grey for an item priced in roubles and has no colour
  // of its own for the one above, priced in units.
  EXPECT_EQ(driver.control(card, "?LIST:7").page.rows[0].cells[1].color, 0x808080u);
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  close(win);
}

TEST_F(GoodsCard, ViewingWritesNothing) {
  const Long item = addGoods("Лопата", [](TovarRecord& t) { t.REZERV = Decimal(1); });
  const TovarRecord before = goods(item);
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win, "?BROWSE").size() == 1; }));
  driver.press(win, "?VIEW");
  int card = driver.waitWindow("Просмотр товара");
  EXPECT_TRUE(driver.control(card, "?TOV:NAME").disabled);
  EXPECT_TRUE(driver.control(card, "?LOC:ENAME").disabled);
  EXPECT_TRUE(driver.control(card, "?INSERT").hidden);
  // The remark is read-only where the name is disabled, and the driver refuses to type into it by
  // throwing.
  EXPECT_TRUE(driver.control(card, "?TOV:REMARK").readOnly);
  EXPECT_THROW(driver.set(card, "?TOV:REMARK", "другое"), ui::DriverError);
  // The viewed card is closed with the same button that stores a changed one, so the comparison of
  // all fields below covers that path too.
  save(card);
  close(win);
  const TovarRecord after = goods(item);
  EXPECT_EQ(fields(before), fields(after));
}

}  // namespace
