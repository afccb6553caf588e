// The turnover of goods and services: which posted lines the list shows on
// each tab and returns option within its period, each line's unit price and
// icon, the cards it opens, and the register it starts with its totals; the
// same for one goods item from the goods list.
#include "reports/goods_turnover.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/work_date.h"
#include "directories/goods_list.h"
#include "reports/goods_turnover_register.h"
#include "tests/printing/printed_form_fixture.h"
#include "tests/reports/report_months.h"

namespace {

Decimal dec(const char* text) { return *Decimal::parse(text); }

class GoodsTurnoverTest : public PrintedFormTest {
 protected:
  void SetUp() override {
    PrintedFormTest::SetUp();
    SetWorkDate(kFeb28);
    own = addClient("ООО Свое", [](ClientsRecord& c) { c.HOME = 1; });
    supplier = addClient("ООО Поставщик");
    buyer = addClient("ООО Покупатель");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.PERIOD = 93;  // from the start of the working date's month
      s.SETPRICE = 1;
      s.SETKOLVO = 0;
    });
    nailsKind = add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Крепеж"; }).NUMBER;
    nails = addGoods("Гвозди строительные", nailsKind);
    screws = addGoods("Шурупы", 0);
    GoodsListReports()[GoodsReport::TMove] = [](const GoodsSelection& s) { Browse_TMove({.goods = s.item}); };
  }
  void TearDown() override {
    GoodsListReports().clear();
    PrintedFormTest::TearDown();
    SetWorkDate(Date());
  }

  Long addGoods(const char* name, Long kind) {
    return add<TovarRecord>(Tovar,
                            [&](TovarRecord& t) {
                              t.NAME = name;
                              t.TVID = kind;
                            })
        .NUMBER;
  }
  // A document of `direction` (1 issue, 2 receipt) and its lines, posted on
  // `moved` (blank: not posted).
  struct Line {
    const char* name;
    Long goods;
    const char* quantity;
    const char* sum;
  };
  Long document(Byte direction, bool back, Date moved, Long client, std::vector<Line> lines, Long vid = 0) {
    const Long number = add<ShetRecord>(Shet, [&](ShetRecord& s) {
                          s.ACTIONX = direction;
                          s.FLAGBACK = back;
                          s.SPISANO = !moved.isNull();
                          s.POTREB = client;
                          s.PAY = own;
                          s.VID = vid;
                          s.NOMER = ++numbers;
                          s.DATEX = moved.isNull() ? kFeb1 : moved;
                        }).NUMBER;
    for (const Line& line : lines)
      add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
        l.NUMBER = number;
        l.NAME = line.name;
        l.TOVAR = line.goods;
        l.KOLVO = dec(line.quantity);
        l.VSEGONDS = dec(line.sum);
        l.PRICE = Decimal::divide(l.VSEGONDS, l.KOLVO, 2);
        l.EDINIZA = "шт.";
        l.NDS = Decimal(18);
        l.D_MOVE = moved;
      });
    return number;
  }
  // The turnover of February: a return in on its first day, a receipt, an
  // issue with a service line, a return out on its last day; a receipt on
  // each side of the month and an unposted one.
  void february() {
    document(2, true, kFeb1, buyer, {{"Шурупы", screws, "0", "7.00"}});
    document(2, false, Date::fromYmd(2007, 2, 5), supplier, {{"Гвозди строительные", nails, "3", "100.00"}});
    issue = document(1, false, Date::fromYmd(2007, 2, 10), buyer,
                     {{"Гвозди строительные", nails, "2", "90.00"}, {"Доставка", 0, "1", "500.00"}});
    document(1, true, kFeb28, supplier, {{"Шурупы", screws, "1.5", "10.00"}});
    document(2, false, Date::fromYmd(2007, 1, 31), supplier, {{"Гвозди строительные", nails, "1", "1.00"}});
    document(2, false, Date::fromYmd(2007, 3, 1), supplier, {{"Гвозди строительные", nails, "1", "2.00"}});
    document(2, false, Date(), supplier, {{"Гвозди строительные", nails, "1", "3.00"}});
  }

  void closeList(int w) { ProcedureTest::close(w); }
  int openMove() {
    return open([] { Browse_Move(); }, 0, "Оборот товаров и услуг за период");
  }
  // The sums of the listed lines, as the list shows them.
  std::vector<std::string> sums(int w, size_t column) {
    std::vector<std::string> out;
    for (const auto& row : rows(w)) out.push_back(row.at(column));
    return out;
  }
  std::vector<std::string> waitSums(int w, size_t column, const std::vector<std::string>& expected) {
    driver.waitUntil([&] { return sums(w, column) == expected; });
    return sums(w, column);
  }
  ui::Cell cell(int w, int row, int column) {
    return driver.control(w, "?BROWSE:1").page.rows.at(size_t(row)).cells.at(size_t(column));
  }

  // Runs a register started by `press` (or a thread already started) up to
  // its preview, after `choose` set its progress window's choices.
  std::string registerText(const std::function<void(int run)>& choose, const char* job) {
    int ask = driver.waitWindow("Создать отчет ?");
    driver.press(ask, "?OK");
    int run = driver.waitWindow("Создание отчета ...");
    if (choose) choose(run);
    driver.press(run, "?PAUSE");
    return savedText(driver.waitWindow(std::string("Предварительный просмотр -> (") + job + ")"));
  }
  // Starts the register of every line as the list does.
  static int startRegister(long act, int returns) {
    const GoodsTurnoverChoice choice{.act = act, .start = kFeb1, .end = kFeb28, .returns = returns};
    return startThread([choice] { Report_Move(choice); });
  }

  Long own = 0, supplier = 0, buyer = 0, nails = 0, screws = 0, nailsKind = 0, issue = 0;
  Long numbers = 0;
};

constexpr size_t kSum = 5;  // the list's "Сумма" column

TEST_F(GoodsTurnoverTest, EachTabAndReturnsOptionListsItsLinesOfThePeriod) {
  february();
  int w = openMove();
  EXPECT_EQ(driver.value(w, "?LOC:DATE_S"), std::to_string(kFeb1.number()));
  EXPECT_EQ(driver.value(w, "?LOC:DATE_E"), std::to_string(kFeb28.number()));
  struct Case {
    int tab, option;  // the option's radio: 1 all, 2 without returns, 3 returns
    std::vector<std::string> sums;
  };
  const Case cases[] = {
      {1, 1, {"7.00", "100.00", "90.00", "500.00", "10.00"}},
      {1, 2, {"100.00", "90.00", "500.00"}},
      {1, 3, {"7.00", "10.00"}},
      {2, 1, {"7.00", "100.00"}},
      {2, 2, {"100.00"}},
      {2, 3, {"7.00"}},
      {3, 1, {"90.00", "500.00", "10.00"}},
      {3, 2, {"90.00", "500.00"}},
      {3, 3, {"10.00"}},
  };
  for (const Case& c : cases) {
    driver.chooseTab(w, "?CURRENTTAB", c.tab);
    driver.chooseItem(w, "?LOC:S", c.option);
    EXPECT_EQ(waitSums(w, kSum, c.sums), c.sums) << "tab " << c.tab << ", option " << c.option;
  }
  closeList(w);
}

// The returns are read as the lines of the return documents rather than past
// a filter: still only those of the period, its first and last day
// included, of the tab's direction (any on the first), a day's lines in the
// order they were written whatever their document.
TEST_F(GoodsTurnoverTest, TheReturnsOfEachTabAreThePeriodsLinesOfReturnDocumentsInOrder) {
  const Date tenth = Date::fromYmd(2007, 2, 10);
  document(2, true, kFeb1 - 1, buyer, {{"Шурупы", screws, "1", "1.00"}});
  document(2, true, kFeb1, buyer, {{"Шурупы", screws, "1", "2.00"}});
  document(1, false, kFeb1, buyer, {{"Шурупы", screws, "1", "3.00"}});
  const Long issueBack =
      document(1, true, tenth, supplier,
               {{"Шурупы", screws, "1", "4.00"}, {"Гвозди строительные", nails, "1", "5.00"}});
  document(2, false, tenth, supplier, {{"Шурупы", screws, "1", "6.00"}});
  document(2, true, tenth, buyer, {{"Шурупы", screws, "1", "7.00"}});
  add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {  // written after the others of its day
    l.NUMBER = issueBack;
    l.NAME = "Доставка";
    l.KOLVO = dec("1");
    l.VSEGONDS = dec("4.50");
    l.D_MOVE = tenth;
  });
  document(0, true, Date::fromYmd(2007, 2, 12), buyer, {{"Шурупы", screws, "1", "8.00"}});  // of no direction
  add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {                                          // of no document
    l.NUMBER = 9999;
    l.NAME = "Шурупы";
    l.KOLVO = dec("1");
    l.VSEGONDS = dec("12.00");
    l.D_MOVE = Date::fromYmd(2007, 2, 15);
  });
  document(1, true, kFeb28, supplier, {{"Шурупы", screws, "1", "9.00"}});
  document(2, true, kFeb28 + 1, buyer, {{"Шурупы", screws, "1", "10.00"}});
  document(1, true, Date(), buyer, {{"Шурупы", screws, "1", "11.00"}});  // not posted
  int w = openMove();
  waitSums(w, kSum, {"2.00", "3.00", "4.00", "5.00", "6.00", "7.00", "4.50", "8.00", "12.00", "9.00"});
  driver.chooseItem(w, "?LOC:S", 3);
  struct Case {
    int tab;
    std::vector<std::string> sums;
  };
  const Case cases[] = {
      {1, {"2.00", "4.00", "5.00", "7.00", "4.50", "8.00", "9.00"}},
      {2, {"2.00", "7.00"}},
      {3, {"4.00", "5.00", "4.50", "9.00"}},
  };
  for (const Case& c : cases) {
    driver.chooseTab(w, "?CURRENTTAB", c.tab);
    EXPECT_EQ(waitSums(w, kSum, c.sums), c.sums) << "tab " << c.tab;
  }
  // Without returns again, the other lines come back.
  driver.chooseItem(w, "?LOC:S", 2);
  const std::vector<std::string> issues = {"3.00"};
  EXPECT_EQ(waitSums(w, kSum, issues), issues);
  closeList(w);
}

TEST_F(GoodsTurnoverTest, ThePeriodKeepsItsOrderAndADayZeroStartTakesUnpostedLines) {
  february();
  int w = openMove();
  waitSums(w, kSum, {"7.00", "100.00", "90.00", "500.00", "10.00"});
  // A start after the end is pulled back to it: the last day alone.
  driver.set(w, "?LOC:DATE_S", "05.03.2007");
  EXPECT_EQ(waitSums(w, kSum, {"10.00"}), std::vector<std::string>{"10.00"});
  driver.waitValue(w, "?LOC:DATE_S", std::to_string(kFeb28.number()));
  // An end before the start is pushed up to it.
  driver.set(w, "?LOC:DATE_E", "01.01.2007");
  driver.waitValue(w, "?LOC:DATE_E", std::to_string(kFeb28.number()));
  // From day 0: the lines around the month, but never one without a move
  // date (the move date's key leaves them out).
  driver.set(w, "?LOC:DATE_S", "");
  driver.set(w, "?LOC:DATE_E", "31.03.2007");
  const std::vector<std::string> all = {"1.00", "7.00", "100.00", "90.00", "500.00", "10.00", "2.00"};
  EXPECT_EQ(waitSums(w, kSum, all), all);
  closeList(w);
}

TEST_F(GoodsTurnoverTest, EachLineShowsItsUnitPriceAndItsKindOfMove) {
  february();
  int w = openMove();
  waitSums(w, kSum, {"7.00", "100.00", "90.00", "500.00", "10.00"});
  struct Expected {
    const char* name;
    const char* quantity;
    const char* price;
    const char* icon;
  };
  // Prices rounded to kopecks; a line without quantity has none and still
  // lists.
  const Expected expected[] = {{"Шурупы", "", "", "edit-redo"},
                               {"Гвозди строительные", "3.000", "33.33", "go-down"},
                               {"Гвозди строительные", "2.000", "45.00", "go-up"},
                               {"Доставка", "1.000", "500.00", "go-up"},
                               {"Шурупы", "1.500", "6.67", "edit-undo"}};
  for (int i = 0; i < 5; ++i) {
    const auto row = rows(w).at(size_t(i));
    EXPECT_EQ(row.at(0), expected[i].name);
    EXPECT_EQ(row.at(2), expected[i].quantity) << i;
    EXPECT_EQ(row.at(4), expected[i].price) << i;
    EXPECT_EQ(cell(w, i, 2).icon, expected[i].icon) << i;
    // Only the service line, without a goods item, is red.
    EXPECT_EQ(cell(w, i, 0).color, i == 3 ? 0x0000ffu : ui::kNoColor) << i;
  }
  const auto third = rows(w).at(2);
  EXPECT_EQ(third.at(13), "ООО Покупатель");
  EXPECT_EQ(third.at(14), "ООО Свое");
  closeList(w);
}

TEST_F(GoodsTurnoverTest, AnEmptyPeriodLeavesNothingToViewOrPrint) {
  int w = openMove();
  for (const char* b : {"?VIEWTOVAR", "?VIEWSHET", "?VIEWCLIENT", "?PRINT"})
    EXPECT_TRUE(driver.control(w, b).disabled) << b;
  closeList(w);
}

TEST_F(GoodsTurnoverTest, TheRowOpensItsLineItsGoodsItsDocumentAndItsCounterparty) {
  february();
  int w = openMove();
  waitSums(w, kSum, {"7.00", "100.00", "90.00", "500.00", "10.00"});
  driver.chooseRow(w, "?BROWSE:1", 3);
  struct Case {
    const char* button;
    const char* window;
    const char* field;  // what the window shows of the row
    const char* value;
  };
  const Case cases[] = {
      {"?CHANGE", "Просмотр позиции", "?SPI:NAME", "Гвозди строительные"},
      {"?VIEWTOVAR", "Просмотр товара", "?TOV:NAME", "Гвозди строительные"},
      {"?VIEWSHET", "Просмотр расходного документа", "?SHE:NOMER", "1"},
      {"?VIEWCLIENT", "Просмотр контрагента", "?CLI:PAY", "ООО Покупатель"},
  };
  for (const Case& c : cases) {
    driver.press(w, c.button);
    int form = driver.waitWindow(c.window);
    EXPECT_EQ(driver.text(form, c.field), c.value) << c.button;
    driver.closeBox(form);
    driver.waitClosed(form);
  }
  // A service line has no goods card.
  driver.chooseRow(w, "?BROWSE:1", 4);
  driver.press(w, "?VIEWTOVAR");
  EXPECT_EQ(answerMessage("Сообщение", ui::button::Ok), " Просмотр карточки доступен только для товаров !");
  for (const ui::WindowSpec& s : backend.screen().windows()) EXPECT_NE(s.title, "Просмотр товара");
  closeList(w);
}

// A line of an unposted document (listed for its goods item from day 0)
// changed from the list: the document's total follows its lines.
TEST_F(GoodsTurnoverTest, ALineOfAnUnpostedDocumentChangedKeepsItsDocumentsTotal) {
  const Long doc = document(2, false, Date(), supplier, {{"Гвозди строительные", nails, "1", "3.00"}});
  startThread([nails = nails] { Browse_TMove({.goods = nails}); });
  int w = driver.waitWindow("Оборот товара -> Гвозди строительные");
  driver.set(w, "?LOC:DATE_S", "");
  waitSums(w, 4, {"3.00"});
  driver.press(w, "?CHANGE");
  int form = 0;
  ASSERT_TRUE(driver.waitUntil([&] {
    for (const ui::WindowSpec& s : backend.screen().windows())
      if (s.title.rfind("Изменить позицию", 0) == 0) form = s.id;
    return form != 0;
  }));
  driver.set(form, "?SPI:KOLVO", "2");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ShetRecord stored{};
  SpisokRecord line{};
  driver.waitUntil([&] {
    onThread([&] {
      Shet().clear();
      Shet().rec.NUMBER = doc;
      if (Shet().tryFetch(SHE::BY_NUMBER) == Status::Ok) stored = Shet().rec;
      TableOpen lines(Spisok());
      ViewReader v(Spisok().file());
      v.order(SPI::BY_NUMBER);
      if (v.next()) line = Spisok().rec;
    });
    return Decimal(stored.S1) != Decimal(0);
  });
  EXPECT_EQ(Decimal(line.KOLVO), dec("2"));
  EXPECT_NE(Decimal(line.VSEGONDS), dec("3.00"));
  EXPECT_EQ(Decimal(stored.S1), Decimal(line.VSEGONDS));
  driver.closeBox(w);
  driver.waitClosed(w);
}

TEST_F(GoodsTurnoverTest, TheRegisterTotalsOneDirectionToTheKopeck) {
  february();
  int w = openMove();
  waitSums(w, kSum, {"7.00", "100.00", "90.00", "500.00", "10.00"});
  driver.chooseTab(w, "?CURRENTTAB", 3);
  waitSums(w, kSum, {"90.00", "500.00", "10.00"});
  driver.press(w, "?PRINT");
  const std::string text = registerText(
      [&](int run) {
        EXPECT_EQ(driver.value(run, "?LOC:ACT"), "3");
        EXPECT_EQ(driver.value(run, "?LOC:S"), "2");
        EXPECT_TRUE(driver.control(run, "?LOC:FTVIDLIST").hidden);
      },
      "Оборот товаров и услуг за период");
  EXPECT_NE(text.find("Расход товаров и услуг за период с 1.02.2007 г. по 28.02.2007 г."), std::string::npos)
      << text;
  EXPECT_NE(lineWith(text, "Вид деятельности:").find("ВСЕ"), std::string::npos);
  const std::string service = lineWith(text, "Доставка");
  for (const char* part : {"10.02.2007", "Расход", "1.000", "шт.", "500.00", "ООО Покупатель"})
    EXPECT_NE(service.find(part), std::string::npos) << part << " in " << service;
  EXPECT_NE(lineWith(text, "Шурупы").find("6.67"), std::string::npos);
  // 90 + 500 + 10, of 2 + 1 + 1.5.
  const std::string total = lineWith(text, "ВСЕГО");
  EXPECT_NE(total.find("600.00"), std::string::npos) << total;
  EXPECT_NE(total.find("4.500"), std::string::npos) << total;
  EXPECT_EQ(text.find("Приход "), std::string::npos);
  closeList(w);
}

TEST_F(GoodsTurnoverTest, TheRegisterOfBothDirectionsHasNoTotals) {
  february();
  startRegister(1, 1);
  const std::string text = registerText({}, "Оборот товаров и услуг за период");
  EXPECT_NE(text.find("Движение товаров и услуг (возвраты) за период с 1.02.2007 г. по 28.02.2007 г."),
            std::string::npos)
      << text;
  EXPECT_NE(lineWith(text, "Шурупы").find("Приход"), std::string::npos);
  EXPECT_EQ(lineWith(text, "ВСЕГО"), "");
  EXPECT_EQ(lineWith(text, "Гвозди"), "");
}

TEST_F(GoodsTurnoverTest, TheRegistersGoodsActivityAndNameFilters) {
  february();
  const Long trade = addActivity("Торговля");
  document(2, false, Date::fromYmd(2007, 2, 6), supplier, {{"Гвозди мебельные", 0, "4", "12.00"}}, trade);
  struct Case {
    const char* what;
    std::function<void(int run)> choose;
    std::vector<const char*> printed, left;
  };
  const Case cases[] = {
      {"the goods kind",
       [&](int run) {
         driver.press(run, "?LOC:FTVID");
         driver.waitUntil([&] { return !driver.control(run, "?LOC:FTVIDLIST").hidden; });
         driver.chooseItem(run, "?LOC:FTVIDLIST", 1);
       },
       {"Гвозди строительные"},
       {"Шурупы", "Доставка", "мебельные"}},
      // Switched on with nothing chosen: the goods without a kind, and no
      // line without a goods item.
      {"no goods kind chosen",
       [&](int run) { driver.press(run, "?LOC:FTVID"); },
       {"Шурупы"},
       {"строительные", "Доставка", "мебельные"}},
      {"a name typed with blanks before it, in another case",
       [&](int run) { driver.set(run, "?LOC:F", "  ГВОЗДИ С"); },
       {"Гвозди строительные"},
       {"Шурупы", "мебельные"}},
      {"the activity kind",
       [&](int run) {
         driver.press(run, "?LOC:FVD");
         driver.waitUntil([&] { return !driver.control(run, "?LOC:CVD").hidden; });
         driver.chooseItem(run, "?LOC:CVD", 1);
       },
       {"Гвозди мебельные", "Торговля"},
       {"строительные", "Шурупы"}},
  };
  for (const Case& c : cases) {
    startRegister(2, 2);
    const std::string text = registerText(c.choose, "Оборот товаров и услуг за период");
    for (const char* p : c.printed) EXPECT_NE(text.find(p), std::string::npos) << c.what << ": " << p;
    for (const char* l : c.left) EXPECT_EQ(text.find(l), std::string::npos) << c.what << ": " << l;
  }
}

TEST_F(GoodsTurnoverTest, CancellingTheParametersPrintsNothing) {
  int t = startRegister(1, 2);
  int ask = driver.waitWindow("Создать отчет ?");
  driver.closeBox(ask);
  EXPECT_TRUE(ended(t));
}

TEST_F(GoodsTurnoverTest, OneGoodsItemFromTheGoodsList) {
  february();
  onThread([&] {  // a long name
    auto& t = Tovar();
    t.clear();
    t.rec.NUMBER = nails;
    ASSERT_EQ(t.tryFetch(TOV::BY_NUMBER), Status::Ok);
    t.rec.NAME = "Гвозди строительные оцинкованные 100 мм";
    ASSERT_EQ(t.update(), Status::Ok);
  });
  int goods = open([] { Browse_Tovar(); }, 0, "Товары и услуги");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(goods, "?BROWSE").size() == 2; }));
  driver.chooseRow(goods, "?BROWSE", 1);
  ASSERT_FALSE(driver.control(goods, "?BUTTON10").disabled);
  driver.press(goods, "?BUTTON10");
  int w = driver.waitWindow("Оборот товара -> Гвозди строительные оцинкованные 100 мм");
  // The settings' period up to the working date; the item's lines only.
  EXPECT_EQ(driver.value(w, "?LOC:DATE_S"), std::to_string(kFeb1.number()));
  const std::vector<std::string> all = {"100.00", "90.00"};
  EXPECT_EQ(waitSums(w, 4, all), all);
  driver.chooseTab(w, "?CURRENTTAB", 2);
  EXPECT_EQ(waitSums(w, 4, {"100.00"}), std::vector<std::string>{"100.00"});
  driver.press(w, "?PRINT");
  const std::string text = registerText({}, "Движение товара за период");
  EXPECT_NE(text.find("Приход 'Гвозди строительные оцинкованные 1' c 01.02.2007 г. по 28.02.2007 г."),
            std::string::npos)
      << text;
  const std::string total = lineWith(text, "ВСЕГО");
  EXPECT_NE(total.find("100.00"), std::string::npos) << total;
  EXPECT_NE(total.find("3.000"), std::string::npos) << total;
  EXPECT_NE(lineWith(text, "05.02.2007").find("ООО Свое"), std::string::npos);
  driver.closeBox(w);
  driver.waitClosed(w);
  closeList(goods);
}

// A register's thermometer runs over the lines of its period (of its goods
// item), the lines of other days and unposted ones left out, so that it
// ends full.
TEST_F(GoodsTurnoverTest, TheRegistersProgressRunsOverTheLinesOfItsPeriod) {
  february();  // 8 lines: 5 of February, 2 of nails
  onThread([&] {
    for (TableObject* t : std::initializer_list<TableObject*>{&Spisok(), &Shet(), &Clients(), &Clients2(),
                                                              &Tovar(), &Vid(), &TVid(), &Sclad(), &Made(),
                                                              &NamePrice(), &TovarPrice(), &::SetUp()})
      ASSERT_EQ(t->open(), Status::Ok);
    LoadSetUp();
    for (const auto& [oneItem, lines] : {std::pair{false, 5}, std::pair{true, 2}}) {
      SCOPED_TRACE(oneItem ? "one goods item" : "every line");
      if (oneItem) {
        Tovar().rec.NUMBER = nails;
        ASSERT_EQ(Tovar().tryFetch(TOV::BY_NUMBER), Status::Ok);
      }
      TurnoverRegister r(oneItem, 1, 2, kFeb1, kFeb28, oneItem ? nails : 0);
      r.prepare();
      ASSERT_TRUE(r.source().open());
      int printed = 0;
      while (r.source().next())
        if (r.compute()) ++printed;
      EXPECT_EQ(printed, lines);
      EXPECT_EQ(r.source().total(), lines);
      EXPECT_EQ(r.source().passed(), r.source().total());
      r.source().close();
    }
  });
}

TEST_F(GoodsTurnoverTest, AGoodsNumberWithoutItsItemStillListsItsLines) {
  document(1, false, Date::fromYmd(2007, 2, 3), buyer, {{"Снятый товар", 999, "1", "5.00"}});
  startThread([] { Browse_TMove({.goods = 999, .start = Date::fromYmd(2007, 2, 2)}); });
  int w = driver.waitWindow("Оборот товара -> ");
  EXPECT_EQ(driver.value(w, "?LOC:DATE_S"), std::to_string(Date::fromYmd(2007, 2, 2).number()));
  EXPECT_EQ(driver.value(w, "?LOC:DATE_E"), std::to_string(kFeb28.number()));
  EXPECT_EQ(waitSums(w, 4, {"5.00"}), std::vector<std::string>{"5.00"});
  driver.closeBox(w);
  driver.waitClosed(w);
}

}  // namespace
