// The payment order list through the driver: what each tab holds, the
// calendars of the period, the icons, the three totals, the mark, the copy
// and the plain insert (what the four payment lists share:
// payment_lists_test.cpp).
#include <mutex>
#include <string>
#include <vector>

#include "core/later_procedures.h"

#include "platform/ui/keys.h"
#include "tests/documents/payment_orders_fixture.h"

namespace {

class PaymentOrderList : public PaymentOrdersTest {
 protected:
  void TearDown() override {
    Later() = {};  // no stand-in outlives its test
    PaymentOrdersTest::TearDown();
  }
  // Six orders of 2007 (numbered 1 … 6) and the parties and kinds they
  // name; the period opens from 1 March (the month's start) to 16 March.
  void addSix() {
    addSetUp([](SetUpRecord& s) { s.PERIOD = 93; });
    alpha = addClient("Альфа", [](ClientsRecord& c) { c.INN = "7701000001"; });
    beta = addClient("Бета");
    addClient("Наше предприятие", [](ClientsRecord& c) { c.HOME = 1; });
    kind = addActivity("Торговля");
    addOrder(1, "100.00", [&](PlatRecord& p) {  // Thursday, passed
      p.D_BANK = Date::fromYmd(2007, 3, 2);
      p.POTREB = alpha;
      p.VID = kind;
    });
    addOrder(3, "250.50", [&](PlatRecord& p) {  // Saturday, marked
      p.MARK = 1;
      p.POTREB = beta;
    });
    addOrder(4, "1000.00", [&](PlatRecord& p) { p.VID = kind; });  // Sunday
    addOrder(14, "75.25", [&](PlatRecord& p) {
      p.D_BANK = Date::fromYmd(2007, 3, 15);
      p.POTREB = alpha;
      p.MARK = 1;
    });
    addOrder(20, "5000.00");                   // after the period
    addOrder(1, "30.00", [&](PlatRecord& p) {  // before it, passed within it
      p.DATEX = Date::fromYmd(2007, 2, 20);
      p.D_BANK = Date::fromYmd(2007, 3, 1);
    });
  }
  Long alpha = 0, beta = 0, kind = 0;
};

TEST_F(PaymentOrderList, EachTabHoldsItsOrders) {
  addSix();
  int win = openList();
  EXPECT_EQ(driver.text(win, "?LOC:DATE_1"), "1.03.2007");
  EXPECT_EQ(driver.text(win, "?LOC:DATE_2"), "16.03.2007");
  EXPECT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  EXPECT_EQ(rows(win)[0], (std::vector<std::string>{"0001", "1.03.2007", "Чт", "2.03.2007", "Альфа", "100.00",
                                                    "2", "Торговля", "7701000001", "", "", "", ""}));
  struct TabCase {
    int tab;
    std::vector<std::string> shown;
  };
  const TabCase tabs[] = {
      {2, {"0006", "0001", "0004"}},                          // passed in the period, by the bank's date
      {3, {"0002", "0003"}},                                  // not passed
      {4, {"0002", "0004"}},                                  // marked
      {5, {"0003"}},                                          // no counterparty chosen: those without one
      {6, {"0002", "0004"}},                                  // no kind chosen: those without one
      {7, {"0006", "0004", "0001", "0002", "0003", "0005"}},  // every amount, the period aside
  };
  for (const TabCase& t : tabs) {
    driver.chooseTab(win, "?CURRENTTAB", t.tab);
    EXPECT_TRUE(numbersAre(win, t.shown)) << "tab " << t.tab;
    EXPECT_EQ(driver.control(win, "?LOC:DATE_1").hidden, t.tab == 7);
    EXPECT_EQ(driver.control(win, "?BCALEND2").hidden, t.tab == 7);
  }
  // The amount's locator stands on the first order of at least that sum.
  driver.set(win, "?PLA:S1", "200");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.selected == 4; }));
  // A counterparty and a kind chosen.
  // The counterparties are read as their tab is first chosen.
  driver.chooseTab(win, "?CURRENTTAB", 5);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?LOC:NCLIENT").items.size() == 2; }))
      << "not the own enterprise";
  driver.chooseItem(win, "?LOC:NCLIENT", 1);
  EXPECT_TRUE(numbersAre(win, {"0001", "0004"}));
  driver.chooseTab(win, "?CURRENTTAB", 6);
  driver.chooseItem(win, "?LOC:NVID", 1);
  EXPECT_TRUE(numbersAre(win, {"0001", "0003"}));
  closeList(win);
}

TEST_F(PaymentOrderList, AHeaderSortKeepsTheTabsRange) {
  addSix();
  int win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  driver.clickHeader(win, "?BROWSE:1", 6);  // "Сумма"
  EXPECT_TRUE(numbersAre(win, {"0004", "0001", "0002", "0003"}));
  driver.chooseTab(win, "?CURRENTTAB", 4);  // marked ones of the period only
  EXPECT_TRUE(numbersAre(win, {"0002", "0004"}));
  driver.clickHeader(win, "?BROWSE:1", 6);
  EXPECT_TRUE(numbersAre(win, {"0004", "0002"}));
  driver.clickHeader(win, "?BROWSE:1", 6);
  EXPECT_TRUE(numbersAre(win, {"0002", "0004"}));
  driver.clickHeader(win, "?BROWSE:1", 6);  // the tab's own order again
  EXPECT_TRUE(numbersAre(win, {"0002", "0004"}));
  closeList(win);
}

// The calendar's date is held to the period's rule (the rule as typed:
// payment_lists_test.cpp).
TEST_F(PaymentOrderList, TheCalendarsDateIsHeldToThePeriodsRule) {
  addSix();
  int win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  driver.set(win, "?LOC:DATE_1", "4.03.2007");
  EXPECT_TRUE(numbersAre(win, {"0003", "0004"}));
  driver.set(win, "?LOC:DATE_2", "4.03.2007");
  EXPECT_TRUE(numbersAre(win, {"0003"}));
  ui::setDatePicker([](Date& d) {
    d = Date::fromYmd(2007, 3, 25);
    return true;
  });
  driver.press(win, "?BCALEND2");
  driver.waitText(win, "?LOC:DATE_2", "25.03.2007");
  EXPECT_TRUE(numbersAre(win, {"0003", "0004", "0005"}));
  driver.press(win, "?BCALEND1");
  driver.waitText(win, "?LOC:DATE_1", "25.03.2007");
  EXPECT_TRUE(numbersAre(win, {}));
  closeList(win);
}

TEST_F(PaymentOrderList, TheMarksAndTheBanksPassageShowAsIcons) {
  addSix();
  int win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  auto page = driver.control(win, "?BROWSE:1").page;
  std::vector<std::string> days;
  for (const ui::Row& r : page.rows) days.push_back(r.cells[2].text);
  EXPECT_EQ(days, (std::vector<std::string>{"Чт", "Сб", "Вс", "Ср"}));
  // The marks and the bank's passage show as icons.
  EXPECT_EQ(page.rows[1].cells[0].icon, "mark");
  EXPECT_EQ(page.rows[0].cells[0].icon, "");
  EXPECT_EQ(page.rows[0].cells[5].icon, "emblem-default");
  EXPECT_EQ(page.rows[1].cells[5].icon, "list-remove");
  closeList(win);
}

TEST_F(PaymentOrderList, TheThreeTotals) {
  addSix();
  addStatement(Date::fromYmd(2007, 2, 1), "10000.00", /*expense=*/false, /*posted=*/true);
  addStatement(Date::fromYmd(2007, 3, 5), "1500.00", true, true);
  addStatement(Date::fromYmd(2007, 3, 6), "99999.00", false, false);  // not posted
  addStatement(Date::fromYmd(2007, 3, 10), "50.00", true, false);     // not posted
  addStatement(Date::fromYmd(2007, 3, 20), "777.00", false, true);    // after the period
  int win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  struct TotalCase {
    const char* item;
    const char* total;
  };
  for (const TotalCase& t : {TotalCase{"Все", "1425.75"},
                             {"Остаток (по выпискам)", "8500.00"},
                             {"Остаток (с платежками)", "7249.50"},
                             {"Отменить", "0.00"}}) {
    driver.press(win, "?LOC:CALCB");
    int menu = driver.waitMenu();
    driver.press(menu, t.item);
    driver.waitValue(win, "?LOC:ISUMMA", t.total);
    driver.waitValue(win, "?LOC:CALCB", "0");
  }
  // With every order passed, the balance with the orders is the balance.
  driver.set(win, "?LOC:DATE_1", "14.03.2007");
  driver.press(win, "?LOC:CALCB");
  driver.press(driver.waitMenu(), "Остаток (с платежками)");
  driver.waitValue(win, "?LOC:ISUMMA", "8500.00");
  closeList(win);
}

TEST_F(PaymentOrderList, TheMarkIsStoredAndTheCopyGetsANewNumber) {
  addSix();
  int win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  chooseOrder(win, "0003");
  driver.press(win, "?LABEL");
  driver.chooseTab(win, "?CURRENTTAB", 4);
  EXPECT_TRUE(numbersAre(win, {"0002", "0003", "0004"}));
  chooseOrder(win, "0002");
  driver.press(win, "?LABEL");  // taken off again
  EXPECT_TRUE(numbersAre(win, {"0003", "0004"}));

  // A copy of the order of 14 March: the next number, today's date, marked as it was.
  chooseOrder(win, "0004");
  driver.press(win, "?COPY");
  int form = driver.waitWindow("Добавить платежку ?  (New)");
  EXPECT_EQ(driver.value(form, "?PLA:NOMER"), "7");
  EXPECT_EQ(driver.text(form, "?PLA:DATEX"), "15.03.2007");
  EXPECT_EQ(driver.value(form, "?PLA:S1"), "75.25");
  EXPECT_EQ(driver.text(form, "?CLI:PAY"), "Альфа");
  EXPECT_EQ(driver.text(form, "?BANK_V"), "Нет выписки из банка");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  EXPECT_TRUE(numbersAre(win, {"0003", "0004", "0007"}));
  closeList(win);
  EXPECT_EQ(orders().back(), "7 15.03.2007 - 75.25 1");
  EXPECT_EQ(order(7).POTREB, alpha);
}

TEST_F(PaymentOrderList, APlainInsertReachesTheFormUnmarkedWithTheSettings) {
  addSix();
  onThread([] {
    auto& s = ::SetUp();
    ASSERT_EQ(s.open(), Status::Ok);
    s.clear();
    s.rec.NUMBER = 1;
    ASSERT_EQ(s.fetch(SET::BY_AUTO), Status::Ok);
    s.rec.PAY = 3;  // the own enterprise
    s.rec.INCRIMENT_DATE = 1;
    s.rec.QU = 6;
    s.rec.KE = 3;
    s.rec.STATUS = 8;
    ASSERT_EQ(s.update(), Status::Ok);
  });
  int win = openList();
  driver.chooseTab(win, "?CURRENTTAB", 4);
  ASSERT_TRUE(numbersAre(win, {"0002", "0004"}));
  driver.press(win, "?INSERT");
  int form = driver.waitWindow("Добавить платежку ?  (New)");
  EXPECT_EQ(driver.text(form, "?PLA:DATEX"), "16.03.2007");
  EXPECT_EQ(driver.value(form, "?PLA:POTREB"), "3");
  EXPECT_EQ(driver.value(form, "?PLA:PAY"), "3");
  EXPECT_EQ(driver.text(form, "?CL2:PAY"), "Наше предприятие");
  EXPECT_EQ(driver.value(form, "?PLA:QU1"), "6");
  EXPECT_EQ(driver.value(form, "?PLA:KE"), "3");
  EXPECT_EQ(driver.value(form, "?PLA:STATUS"), "8");
  EXPECT_EQ(driver.value(form, "?PLA:S1"), "0.00");
  driver.set(form, "?PLA:S1", "10");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  closeList(win);
  EXPECT_EQ(orders().back(), "7 16.03.2007 - 10.00 0");
  EXPECT_EQ(order(7).YEAR, 2007);
}

// "Платежка" prints the highlighted order, handed over by its record
// number; it waits for the printed form to be there.
TEST_F(PaymentOrderList, ThePrintButtonStartsTheOrdersForm) {
  // The first record is another year's: numbers within 2007 no longer
  // match the record numbers.
  addOrder(1, "1.00", [](PlatRecord& p) {
    p.YEAR = 2006;
    p.DATEX = Date::fromYmd(2006, 3, 1);
  });
  addSix();
  Later() = {};
  int win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  EXPECT_TRUE(driver.control(win, "?DPRINT").disabled);
  closeList(win);

  std::mutex mutex;
  std::vector<std::string> started;
  Later().reports[PrintedForm::Plat] = [&](const PrintedFormRequest& r) {
    std::lock_guard<std::mutex> lock(mutex);
    started.push_back(std::to_string(r.number) + "|" + std::to_string(r.copies));
  };
  win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002", "0003", "0004"}));
  chooseOrder(win, "0003");
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?DPRINT").disabled; }));
  driver.press(win, "?DPRINT");
  EXPECT_TRUE(driver.waitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return !started.empty();
  }));
  closeList(win);
  EXPECT_EQ(started, std::vector<std::string>{"4|0"});
}

}  // namespace
