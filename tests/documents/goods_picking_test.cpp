// The goods picking list: picks gathered in the order of first picking,
// replaced and removed, the title's count and total, the price kinds,
// "Выписать все", and writing the picks into the document as lines in one
// transaction that leaves the lines as they were when it cannot finish.
#include <future>
#include <thread>

#include "platform/store/transaction.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/store/table_sql.h"
#include "tests/documents/goods_picking_fixture.h"
#include "tests/support/next_start.h"
#include "tests/support/no_access.h"
#include "tests/support/refusal.h"

namespace {

using ui::button::No;
using ui::button::Ok;
using ui::button::Yes;

enum { kName, kUnit, kStock, kStockPrice, kQuantity, kPickedPrice, kSum, kArticle, kUnitPrice };

class Picking : public GoodsPicking {};

TEST_F(Picking, PicksAreReplacedAndRemovedAndTheTitleAndRowsFollow) {
  addGoods({.name = "Болты", .stock = "10", .reserve = "4"});
  addGoods({.name = "Гвозди", .stock = "0"});
  addGoods({.name = "Доставка", .stock = "0", .service = 1});
  kind = addKind("Розница", "P");
  const Long number = issueWith({{"Шайбы", "1", "5", "20"}});
  int w = openPicking(number, 3);
  ASSERT_EQ(column(w, kName), (std::vector<std::string>{"Болты", "Гвозди", "Доставка"}));
  EXPECT_EQ(column(w, kUnit)[0], "шт");
  EXPECT_EQ(column(w, kStock), (std::vector<std::string>{"6.000", "Нет", "Нет"})) << "stock less reserve";
  EXPECT_EQ(column(w, kStockPrice)[0], "10.00");
  // Colours: stock 0 green, a service's name purple.
  const auto& page = driver.control(w, "?BROWSE:1").page;
  EXPECT_EQ(page.rows[1].cells[kStock].color, 0x008000u);
  EXPECT_EQ(page.rows[2].cells[kName].color, 0x800080u);
  EXPECT_EQ(page.rows[0].cells[kStock].color, ui::kNoColor);

  // Nothing picked: the keys tell so, the buttons wait.
  EXPECT_EQ(driver.window(w).title, kTitle);
  EXPECT_TRUE(driver.control(w, "?GO").disabled);
  EXPECT_TRUE(driver.control(w, "?CLEAR").disabled);
  for (int k : {key::KeypadPlus, key::KeypadMinus}) {
    driver.key(w, k, "?BROWSE:1");
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m), " Нет выписанных позиций !");
    EXPECT_EQ(driver.window(m).messageIcon, "information");
    driver.answer(m, Ok);
  }
  EXPECT_TRUE(driver.isOpen(w));

  pick(w, 1, "2");
  waitTitle(w, titleWith("1", "20.00"));
  pick(w, 2, "3");
  waitTitle(w, titleWith("2", "50.00"));
  EXPECT_FALSE(driver.control(w, "?GO").disabled);
  EXPECT_EQ(column(w, kQuantity), (std::vector<std::string>{"2.000", "3.000", ""}));
  EXPECT_EQ(column(w, kSum), (std::vector<std::string>{"20.00", "30.00", ""}));

  // Picked again: the form starts from the pick; the new values replace it.
  driver.activateRow(w, "?BROWSE:1", 1);
  int f = driver.waitWindow(kItemTitle);
  EXPECT_EQ(driver.value(f, "?LOC:SKOLVO"), "2.000");
  driver.set(f, "?LOC:SKOLVO", "4");
  driver.set(f, "?LOC:SPRICE", "12.5");
  driver.press(f, "?OK");
  waitTitle(w, titleWith("2", "80.00"));
  EXPECT_EQ(column(w, kPickedPrice)[0], "12.50");
  // Cancelled: nothing changes.
  driver.activateRow(w, "?BROWSE:1", 2);
  f = driver.waitWindow(kItemTitle);
  driver.set(f, "?LOC:SKOLVO", "9");
  driver.press(f, "?CANCEL");
  driver.waitClosed(f);
  // Picked with 0: gone from the list, the count and the total.
  pick(w, 2, "0");
  waitTitle(w, titleWith("1", "50.00"));
  EXPECT_EQ(column(w, kQuantity)[1], "");

  driver.press(w, "?GO");
  finish(w);
  EXPECT_EQ(numbered(number), (std::vector<std::string>{"1 Шайбы", "2 Болты"}));
  EXPECT_EQ(reload, 1);
}

TEST_F(Picking, LinesFollowTheFirstPicksAfterTheExistingLinesWithoutTheVatOnTop) {
  const Long c = addGoods({.name = "Анкеры", .calc = 2});
  const Long a = addGoods({.name = "Болты", .calc = 3});
  const Long b = addGoods({.name = "Винты", .calc = 2, .rate = "10"});
  const Long number = issueWith({{"Шайбы", "1", "5", "20"}, {"Гайки", "1", "5", "20"}});
  int w = openPicking(number, 3);
  pick(w, 1, "1", "118");  // Анкеры first
  pick(w, 2, "2", "118");
  pick(w, 3, "1", "110");
  pick(w, 1, "3", "118");  // picked again: keeps its place
  waitTitle(w, titleWith("3", "700.00"));
  driver.key(w, key::KeypadPlus, "?BROWSE:1");
  finish(w);
  const auto lines = linesOf(number);
  ASSERT_EQ(numbered(number),
            (std::vector<std::string>{"1 Шайбы", "2 Гайки", "3 Анкеры", "4 Болты", "5 Винты"}));
  struct Want {
    Long goods;
    const char *quantity, *price, *total;
  } want[] = {{c, "3", "100.00", "354.00"}, {a, "2", "118.00", "236.00"}, {b, "1", "100.00", "110.00"}};
  for (size_t i = 0; i < 3; ++i) {
    const SpisokRecord& l = lines[i + 2];
    SCOPED_TRACE(l.NAME.str());
    EXPECT_EQ(l.TOVAR, want[i].goods);
    EXPECT_EQ(Decimal(l.KOLVO), *Decimal::parse(want[i].quantity));
    EXPECT_EQ(Decimal(l.PRICE), *Decimal::parse(want[i].price));
    EXPECT_EQ(Decimal(l.VSEGONDS), *Decimal::parse(want[i].total));
    EXPECT_EQ(l.EDINIZA.str(), "шт");
  }
  // The document's own record is the form's to write.
  EXPECT_EQ(Decimal(stored(number).S1), 12);
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder()), "");
}

TEST_F(Picking, AnotherPriceKindRepricesTheRowsButNotThePicks) {
  addGoods({.name = "Болты", .price = "10"});
  const Long retail = addKind("Розница", "P * 1.1");
  const Long bulk = addKind("Опт", "P");
  addKind("Сломанный", "P * (");
  kind = retail;
  const Long number = issueWith({});
  int w = openPicking(number, 1);
  EXPECT_EQ(column(w, kStockPrice)[0], "11.00");
  driver.activateRow(w, "?BROWSE:1", 1);
  int f = driver.waitWindow(kItemTitle);
  EXPECT_EQ(driver.value(f, "?LOC:SPRICE"), "11.00") << "a new pick starts at the row's price";
  driver.set(f, "?LOC:SKOLVO", "2");
  driver.press(f, "?OK");
  waitTitle(w, titleWith("1", "22.00"));

  driver.chooseItem(w, "?LOC:VPNAME", 2);
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, kStockPrice)[0] == "10.00"; }));
  EXPECT_EQ(column(w, kPickedPrice)[0], "11.00");
  EXPECT_EQ(driver.window(w).title, titleWith("1", "22.00"));
  // A formula that cannot be worked out prices its rows at 0; the list goes on.
  driver.chooseItem(w, "?LOC:VPNAME", 3);
  EXPECT_TRUE(driver.waitUntil([&] { return column(w, kStockPrice)[0].empty(); }));
  EXPECT_EQ(column(w, kName), (std::vector<std::string>{"Болты"}));
  driver.chooseItem(w, "?LOC:VPNAME", 2);
  close(w);
  EXPECT_EQ(kind, bulk) << "the kind chosen goes back to the document";
  EXPECT_EQ(reload, 0) << "nothing written";
  EXPECT_TRUE(linesOf(number).empty());
}

TEST_F(Picking, SelectAllPicksTheFreeStockOfTheVisibleRowsAtTheirPrices) {
  addGoods({.name = "Болт М6", .stock = "5", .reserve = "2", .price = "10"});
  addGoods({.name = "Болт М8", .stock = "5", .reserve = "5"});
  addGoods({.name = "Болт М10", .stock = "-1"});
  addGoods({.name = "Гайка М6", .stock = "7", .price = "3"});
  addGoods({.name = "Болт М12", .stock = "4", .price = "20", .article = "Б-12"});
  kind = addKind("Розница", "P");
  const Long number = issueWith({});
  int w = openPicking(number, 5);
  pick(w, 5, "1", "1");  // Гайка М6 first, at its own price
  driver.set(w, "?LOC:FILT", "болт");
  EXPECT_TRUE(driver.waitUntil([&] { return rows(w).size() == 4; }));
  // No: nothing picked.
  driver.press(w, "?SELECTALL");
  int q = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(q), " Выписать все остатки товаров видимых в текущем списке ?");
  driver.answer(q, No);
  waitTitle(w, titleWith("1", "1.00"));
  driver.press(w, "?SELECTALL");
  driver.answer(driver.waitMessage("Вопрос"), Yes);
  waitTitle(w, titleWith("3", "111.00"));  // 1.00 + 3 × 10 + 4 × 20
  EXPECT_EQ(column(w, kQuantity), (std::vector<std::string>{"", "4.000", "3.000", ""}));

  // The second tab lists the free stock only; it opens the next time.
  driver.chooseTab(w, "?CURRENTTAB", 2);
  EXPECT_TRUE(driver.waitUntil([&] {
    return column(w, kName) == std::vector<std::string>{"Болт М12", "Болт М6"};
  }));
  driver.press(w, "?GO");
  finish(w);
  EXPECT_EQ(numbered(number), (std::vector<std::string>{"1 Гайка М6", "2 Болт М12", "3 Болт М6"}));
  w = openPicking(number, 3);
  EXPECT_EQ(driver.control(w, "?CURRENTTAB").value, "2");
  close(w);
}

TEST_F(Picking, AViewOnlyListPicksNothing) {
  addGoods({.name = "Болты"});
  int w = openPicking(issueWith({}), 1, ui::request::View);
  EXPECT_TRUE(driver.control(w, "?CHANGE").hidden);
  EXPECT_TRUE(driver.control(w, "?SELECTALL").disabled);
  driver.activateRow(w, "?BROWSE:1", 1);
  driver.key(w, key::KeypadPlus, "?BROWSE:1");
  driver.answer(driver.waitMessage("Сообщение"), Ok);
  EXPECT_EQ(driver.window(w).title, kTitle);
  close(w);
}

TEST_F(Picking, APickThatWouldNotFitIsRefused) {
  addGoods({.name = "Болты", .calc = 3});
  struct Case {
    const char* name;
    std::vector<Line> lines;
    const char *quantity, *price, *text;
  } cases[] = {
      {"LineSum",
       {},
       "99999999",
       "99999999999",
       " Значение 9999999899900000001.00 не помещается в поле \"Стоимость\" !"},
      {"DocumentTotal",
       {{"Шайбы", "1", "99999999998", "0"}},
       "1",
       "2",
       " Значение 100000000000.00 не помещается в поле \"Сумма документа\" !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Long number = issueWith(c.lines);
    int w = openPicking(number, 1);
    pick(w, 1, "1", "1");
    waitTitle(w, titleWith("1", "1.00"));
    driver.activateRow(w, "?BROWSE:1", 1);
    int f = driver.waitWindow(kItemTitle);
    driver.set(f, "?LOC:SKOLVO", c.quantity);
    driver.set(f, "?LOC:SPRICE", c.price);
    driver.press(f, "?OK");
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m), c.text);
    driver.answer(m, Ok);
    waitTitle(w, titleWith("1", "1.00"));
    EXPECT_EQ(column(w, kQuantity)[0], "1.000") << "the earlier pick stays";
    close(w);
  }
}

// Writing that cannot finish leaves the document's lines as they were,
// says why and still has the lines tab read its lines again.
TEST_F(Picking, NoWriteLockAndAFailedInsertLeaveTheLinesAsTheyWere) {
  addGoods({.name = "Болты"});
  addGoods({.name = "Гвозди"});
  const Long number = issueWith({{"Шайбы", "1", "5", "20"}});
  const auto before = numbered(number);
  {
    SCOPED_TRACE("another writer holds the file");
    reload = 0;
    int w = openPicking(number, 2);
    pick(w, 1, "1");
    waitTitle(w, titleWith("1", "0.00"));  // "В документ [+]" is enabled with the title
    std::promise<void> locked, done;
    std::thread other([&] {
      InitDictionary();
      {
        Transaction tx(std::chrono::seconds(1));
        locked.set_value();
        done.get_future().wait();
      }
      KillDictionary();
    });
    locked.get_future().wait();
    {
      // The other writer lets go however the window ends.
      struct Release {
        std::promise<void>& done;
        std::thread& other;
        ~Release() {
          done.set_value();
          other.join();
        }
      } release{done, other};
      driver.press(w, "?GO");
      int m = driver.waitMessage("Сообщение");
      EXPECT_EQ(driver.messageText(m), noAccessTold());
      driver.answer(m, Ok);
      finish(w);
    }
    EXPECT_EQ(numbered(number), before);
    EXPECT_EQ(reload, 1);
  }
  {
    SCOPED_TRACE("the second line cannot be written");
    onThread([] {
      ASSERT_EQ(refuseWrites(*Spisok().file().database(), "refuse", "INSERT", tableSql(SpisokTable)->table,
                             "NEW", "KOLVO", "7000"),
                0);
    });
    reload = 0;
    int w = openPicking(number, 2);
    pick(w, 1, "1");
    pick(w, 2, "7");
    waitTitle(w, titleWith("2", "0.00"));
    driver.press(w, "?GO");
    int m = driver.waitMessage("Сообщение");
    EXPECT_EQ(driver.messageText(m), " Не удалось выполнить операцию !");
    driver.answer(m, Ok);
    finish(w);
    EXPECT_EQ(numbered(number), before);
    EXPECT_EQ(reload, 1);
  }
}

// "Выписать [+]" of the lines tab opens the picking list; the lines and the
// totals of the form follow what it wrote.
TEST_F(Picking, TheLinesTabPicksIntoTheDocumentBeingEdited) {
  addGoods({.name = "Болты", .price = "10", .calc = 3});
  priceKind = addKind("Розница", "P");
  const Long number = issueWith({{"Шайбы", "1", "5", "0"}});
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  driver.chooseTab(w, "?SHEET1", 3);
  driver.waitText(w, "?SHE:S1", "5.00 руб.");
  driver.key(w, key::KeypadPlus, "?LIST");
  int p = driver.waitWindow(kTitle);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(p).size() == 1; }));
  pick(p, 1, "3");
  waitTitle(p, titleWith("1", "30.00"));
  driver.press(p, "?GO");
  driver.waitClosed(p);
  driver.waitText(w, "?SHE:S1", "35.00 руб.");
  EXPECT_EQ(rows(w, "?LIST").size(), 2u);
  // A second picking starts again from nothing.
  driver.press(w, "?OUT");
  p = driver.waitWindow(kTitle);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(p).size() == 1; }));
  EXPECT_EQ(column(p, kQuantity)[0], "");
  driver.closeBox(p);
  driver.waitClosed(p);
  driver.press(w, "?OK");
  finish(w);
  EXPECT_EQ(numbered(number), (std::vector<std::string>{"1 Шайбы", "2 Болты"}));
  EXPECT_EQ(Decimal(stored(number).S1), 35);
}

// A laptop's plus (Shift+= on a US or Russian layout, a key of its own on
// others) gives "Выписать [+]" on the lines and "В документ [+]" in the
// picking list, as the keypad's plus does.
class LaptopPlus : public GoodsPicking, public ::testing::WithParamInterface<int> {};

TEST_P(LaptopPlus, PicksIntoTheDocumentAsTheKeypadPlusDoes) {
  addGoods({.name = "Болты", .price = "10", .calc = 3});
  priceKind = addKind("Розница", "P");
  const Long number = issueWith({{"Шайбы", "1", "5", "0"}});
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  driver.chooseTab(w, "?SHEET1", 3);
  driver.key(w, GetParam(), "?LIST");
  int p = driver.waitWindow(kTitle);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(p).size() == 1; }));
  pick(p, 1, "3");
  waitTitle(p, titleWith("1", "30.00"));
  driver.key(p, GetParam(), "?BROWSE:1");
  driver.waitClosed(p);
  driver.waitText(w, "?SHE:S1", "35.00 руб.");
  driver.press(w, "?OK");
  finish(w);
  EXPECT_EQ(numbered(number), (std::vector<std::string>{"1 Шайбы", "2 Болты"}));
}

INSTANTIATE_TEST_SUITE_P(Keys, LaptopPlus, ::testing::Values(key::Shift | key::Plus, key::Plus),
                         [](const auto& info) {
                           return std::string(info.param & key::Shift ? "Shifted" : "OwnKey");
                         });

}  // namespace
