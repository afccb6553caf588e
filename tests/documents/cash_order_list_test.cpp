// "Кассовые ордера" through the driver: what each tab holds, every total of
// every tab, the direction and number of a new order by tab, copies, and
// the paid sum of the stock document an order pays (what the payment lists
// share, their marks, icons and posting: payment_lists_test.cpp).
#include <map>
#include <string>
#include <vector>

#include "core/later_procedures.h"
#include "core/toggle_flag.h"
#include "documents/cash_order_form.h"
#include "documents/document_payments.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/stock_posting.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/cash_orders_fixture.h"

namespace {

class CashOrderList : public CashOrdersTest {
 protected:
  // Posted and unposted receipts and expenses, a posted return of the
  // no-name person, a receipt before the period; every amount differs.
  void addOrders() {
    addSettings();
    const Order all[] = {
        {march(1), 2, 1, "100.00", ivanov, goods, buyer},  // Friday
        {march(2), 1, 1, "40.00", petrov, goods, buyer},   // Saturday
        {march(3), 1, 1, "5.00", ivanov, services},        // Sunday
        {march(4), 2, 0, "7.50", ivanov, services},
        {march(5), 1, 0, "2.25", 0, goods, buyer},
        {march(6), 2, 1, "10.00", nobody, services, 0, 0, 1},
        {Date::fromYmd(2024, 2, 28), 2, 1, "1000.00", ivanov, goods},
    };
    for (const Order& o : all) addOrder(o);
  }
};

TEST_F(CashOrderList, TabsKeepTheirRangesAndTheAmountTabIgnoresThePeriod) {
  addOrders();
  int w = openList();
  EXPECT_TRUE(sumsAre(w, {"100.00", "40.00", "5.00", "7.50", "2.25", "10.00"}));
  EXPECT_EQ(driver.text(w, "?LOC:DATE_S"), "1.03.2024");
  EXPECT_EQ(driver.text(w, "?LOC:DATE_E"), "16.03.2024");
  EXPECT_EQ(rows(w)[0], (std::vector<std::string>{"1", "1.03.2024", "Пт", "", "", "ЗАО Лютик", "Иванов И.И.",
                                                  "100.00", "ООО Своя фирма", ""}));
  struct TabCase {
    int tab;
    std::vector<std::string> sums;
  };
  const TabCase tabs[] = {
      {2, {"100.00", "7.50", "10.00"}},  // receipts
      {3, {"40.00", "5.00", "2.25"}},    // expenses
      {4, {"2.25"}},                     // no person chosen: those without one
      {5, {"7.50", "2.25"}},             // unposted
      {6, {"100.00", "40.00", "2.25"}},  // the settings' kind
      {7, {"2.25", "5.00", "7.50", "10.00", "40.00", "100.00", "1 000.00"}},  // every amount
      {1, {"100.00", "40.00", "5.00", "7.50", "2.25", "10.00"}},
  };
  for (const TabCase& t : tabs) {
    SCOPED_TRACE(t.tab);
    driver.chooseTab(w, "?CURRENTTAB", t.tab);
    EXPECT_TRUE(sumsAre(w, t.sums));
    for (const char* c : {"?LOC:DATE_S", "?LOC:DATE_E", "?BCALEND1", "?BCALEND2", "?PROMPT1", "?PROMPT2"})
      EXPECT_EQ(driver.control(w, c).hidden, t.tab == 7) << c;
  }
  // A person and another kind chosen.
  driver.chooseTab(w, "?CURRENTTAB", 4);
  ASSERT_EQ(driver.control(w, "?LOC:NLIZO").items.size(), 4u);
  driver.chooseItem(w, "?LOC:NLIZO", 2);  // by name: Без имени, Иванов …
  EXPECT_TRUE(sumsAre(w, {"100.00", "5.00", "7.50"}));
  driver.chooseTab(w, "?CURRENTTAB", 6);
  driver.chooseItem(w, "?LOC:NVID", 2);
  EXPECT_TRUE(sumsAre(w, {"5.00", "7.50", "10.00"}));
  // The amount's locator stands on the first order of at least that sum.
  driver.chooseTab(w, "?CURRENTTAB", 7);
  driver.set(w, "?KAS:SUMMA", "9");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.selected == 4; }));

  // Back on the first tab, the period shows again.
  driver.chooseTab(w, "?CURRENTTAB", 1);
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:DATE_S").hidden; }));
  closeList(w);
}

TEST_F(CashOrderList, RowsShowTheirDaysAndPersonsButNotTheNoNamePerson) {
  addOrders();
  int w = openList();
  EXPECT_TRUE(sumsAre(w, {"100.00", "40.00", "5.00", "7.50", "2.25", "10.00"}));
  EXPECT_EQ(column(w, 2), (std::vector<std::string>{"Пт", "Сб", "Вс", "Пн", "Вт", "Ср"}));
  // The person whose name is never printed shows none.
  EXPECT_EQ(column(w, 6),
            (std::vector<std::string>{"Иванов И.И.", "Петров П.П.", "Иванов И.И.", "Иванов И.И.", "", ""}));
  closeList(w);
}

// Every item of every tab's totals over 1–16 March: the tab's total field,
// or for the person's and the kind's tabs the notice.
TEST_F(CashOrderList, TotalsOfEveryTabAndItem) {
  addOrders();
  const std::vector<TotalCase> cases = {
      {1, "?LOC:CALCB", "Все", "?LOC:ISUMMA", "65.00 руб."},
      {1, "?LOC:CALCB", "Приход", "?LOC:ISUMMA", "110.00 руб."},
      {1, "?LOC:CALCB", "Расход", "?LOC:ISUMMA", "-45.00 руб."},
      {1, "?LOC:CALCB", "Остаток", "?LOC:ISUMMA", "1 065.00 руб."},  // the receipt of February too
      {1, "?LOC:CALCB", "Отменить", "?LOC:ISUMMA", ""},
      {2, "?LOC:CALCB2", "Все", "?LOC:ISUMMA2", "117.50 руб."},
      {2, "?LOC:CALCB2", "Проведенные", "?LOC:ISUMMA2", "110.00 руб."},
      {2, "?LOC:CALCB2", "Без проводки", "?LOC:ISUMMA2", "7.50 руб."},
      {2, "?LOC:CALCB2", "Отменить", "?LOC:ISUMMA2", ""},
      {3, "?LOC:CALCB1", "Все", "?LOC:ISUMMA1", "-47.25 руб."},
      {3, "?LOC:CALCB1", "Проведенные", "?LOC:ISUMMA1", "-45.00 руб."},
      {3, "?LOC:CALCB1", "Без проводки", "?LOC:ISUMMA1", "-2.25 руб."},
      {3, "?LOC:CALCB1", "Отменить", "?LOC:ISUMMA1", ""},
      {4, "?LOC:CALCB4", "Все", nullptr, " Обработано документов: 2\n\n Сумма документов: 95.00 руб."},
      {4, "?LOC:CALCB4", "Приход", nullptr, " Обработано документов: 1\n\n Сумма документов: 100.00 руб."},
      {4, "?LOC:CALCB4", "Расход", nullptr, " Обработано документов: 1\n\n Сумма документов: -5.00 руб."},
      {4, "?LOC:CALCB4", "Отменить", nullptr, nullptr},
      {5, "?LOC:CALCB3", "Все", "?LOC:ISUMMA3", "5.25 руб."},
      {5, "?LOC:CALCB3", "Приход", "?LOC:ISUMMA3", "7.50 руб."},
      {5, "?LOC:CALCB3", "Расход", "?LOC:ISUMMA3", "-2.25 руб."},
      {5, "?LOC:CALCB3", "Отменить", "?LOC:ISUMMA3", ""},
      {6, "?LOC:CALCB5", "Все", nullptr, " Обработано документов: 2\n\n Сумма документов: 60.00 руб."},
      {6, "?LOC:CALCB5", "Приход", nullptr, " Обработано документов: 1\n\n Сумма документов: 100.00 руб."},
      {6, "?LOC:CALCB5", "Расход", nullptr, " Обработано документов: 1\n\n Сумма документов: -40.00 руб."},
      {6, "?LOC:CALCB5", "Отменить", nullptr, nullptr},
  };
  int w = openList();
  EXPECT_TRUE(sumsAre(w, {"100.00", "40.00", "5.00", "7.50", "2.25", "10.00"}));
  driver.chooseTab(w, "?CURRENTTAB", 4);
  driver.chooseItem(w, "?LOC:NLIZO", 2);  // Иванов
  checkTotals(w, cases);
  // The totals shown on the first tabs stayed as the last item left them.
  EXPECT_EQ(driver.text(w, "?LOC:ISUMMA"), "");
  closeList(w);
}

TEST_F(CashOrderList, ThePartiesOfAnOrderOrTheirAbsenceAreTold) {
  addOrders();
  int w = openList();
  EXPECT_TRUE(sumsAre(w, {"100.00", "40.00", "5.00", "7.50", "2.25", "10.00"}));
  chooseSum(w, "7.50");  // no counterparty
  driver.press(w, "?VIEWCLIENT");
  EXPECT_EQ(answer(), " Для документа не указан контрагент !");
  // The card of a person, only shown.
  driver.press(w, "?VIEWLIZO");
  int card = driver.waitWindow("Просмотр лица");
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  // The popup greys what the row does not name.
  chooseSum(w, "2.25");
  driver.key(w, key::MouseRight, "?BROWSE:1");
  int menu = driver.waitMenu();
  std::map<std::string, bool> enabled;
  for (const ui::ControlSpec& c : driver.window(menu).controls) enabled[c.text] = !c.disabled;
  for (const char* item : {"Печать ордера", "Лицо", "Накладная"}) EXPECT_FALSE(enabled.at(item)) << item;
  for (const char* item : {"Контрагент", "Ордер", "Проводка  [F12]", "Копия", "Отметить"})
    EXPECT_TRUE(enabled.at(item)) << item;
  driver.closeBox(menu);
  closeList(w);
}

// A new order pays out on the expense tab and takes in on every other,
// each direction numbered on its own within the year.
TEST_F(CashOrderList, ANewOrdersDirectionAndNumberFollowTheTab) {
  addOrders();
  int w = openList();
  EXPECT_TRUE(sumsAre(w, {"100.00", "40.00", "5.00", "7.50", "2.25", "10.00"}));
  struct Case {
    int tab;
    const char* direction;
    Long number;
  };
  const Case cases[] = {{3, "1", 4}, {1, "2", 5}, {5, "2", 6}, {3, "1", 5}, {4, "2", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    driver.chooseTab(w, "?CURRENTTAB", c.tab);
    driver.press(w, "?INSERT");
    int form = driver.waitWindow("Добавить кассовый ордер ?  (New)");
    EXPECT_EQ(driver.value(form, "?KAS:ACTIONX"), c.direction);
    EXPECT_EQ(driver.value(form, "?KAS:NOMER"), std::to_string(c.number));
    EXPECT_EQ(driver.text(form, "?KAS:DATEX"), "16.03.2024");
    driver.set(form, "?KAS:SUMMA", "1.00");
    driver.press(form, "?OK");
    driver.waitClosed(form);
  }
  const std::vector<std::string> stored = orders();
  ASSERT_EQ(stored.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(stored.begin() + 7, stored.end()),
            (std::vector<std::string>{"2024/1/4 1.00 0", "2024/2/5 1.00 0", "2024/2/6 1.00 0",
                                      "2024/1/5 1.00 0", "2024/2/7 1.00 0"}));
  closeList(w);
}

TEST_F(CashOrderList, ACopyIsNeitherLinkedNorPosted) {
  addSettings();
  const Long doc = addDocument(1, "1000.00", "250.00");
  addOrder({march(4), 1, 1, "250.00", ivanov, goods, buyer, doc, 1});
  int w = openList();
  EXPECT_TRUE(sumsAre(w, {"250.00"}));
  driver.press(w, "?COPY");
  int form = driver.waitWindow("Добавить кассовый ордер ?  (New)");
  EXPECT_EQ(driver.text(form, "?KAS:DATEX"), "4.03.2024");
  EXPECT_EQ(driver.control(form, "?TAB1").text, "Содержание документа");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  EXPECT_TRUE(sumsAre(w, {"250.00", "250.00"}));
  const KassRecord copy = order(2);
  EXPECT_EQ(copy.SHET, 0);
  EXPECT_EQ(copy.SPISANO, 0);
  EXPECT_EQ(copy.MARK, 0);
  EXPECT_EQ(copy.ACTIONX, 1);
  EXPECT_EQ(copy.NOMER, 2);  // the copied direction's next number
  EXPECT_EQ(copy.FLAGBACK, 1);
  EXPECT_EQ(copy.POTREB, buyer);
  EXPECT_EQ(order(1).SHET, doc);
  EXPECT_EQ(paid(doc), dec("250.00"));
  closeList(w);
}

// The list left open while another window (the payments of a stock
// document, on the document list's thread) adds an order: the order shows
// when the user comes back to the list, the row chosen before still chosen.
TEST_F(CashOrderList, AnOrderAddedFromADocumentsPaymentsShowsOnComingBack) {
  addSettings();
  struct Forms {
    Forms() { Later().Form_Kass = Form_Kass; }
    ~Forms() { Later() = {}; }
  } forms;
  const Long doc = addDocument(1, "1000.00");
  addOrder({march(1), 2, 1, "100.00", ivanov, goods, buyer});
  addOrder({march(2), 1, 1, "40.00", petrov, goods, buyer});
  int w = openList();
  ASSERT_TRUE(sumsAre(w, {"100.00", "40.00"}));
  chooseSum(w, "40.00");
  driver.deactivate(w);

  Byte reload = 0;
  const int t = startThread([&] { Browse_Oplata(doc, reload); });
  int payments = driver.waitWindow("Оплата расходного документа № 12 от 5.03.2024 г. на сумму 1000.00 руб.");
  driver.press(payments, "?INSERT");
  int form = driver.waitWindow("Добавить кассовый ордер ?  (New)");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.closeBox(payments);
  ASSERT_TRUE(ended(t));
  ASSERT_EQ(orders().size(), 3u);

  driver.focus(w, "?BROWSE:1");
  EXPECT_TRUE(sumsAre(w, {"100.00", "40.00", "1 000.00"}));
  const ui::ListPage page = driver.control(w, "?BROWSE:1").page;
  ASSERT_EQ(page.selected, 2);
  closeList(w);
}

// ---- posting ------------------------------------------------------------------

class CashOrderPosting : public CashOrdersTest {
 protected:
  void SetUp() override {
    CashOrdersTest::SetUp();
    addSettings();
  }
  // The list with the orders of `count` rows shown.
  int openWith(size_t count) {
    int w = openList();
    EXPECT_TRUE(driver.waitUntil([&] { return rows(w).size() == count; }));
    return w;
  }
};

// A paid sum that would not fit its field is refused before anything is
// written.
TEST_F(CashOrderPosting, APaidSumBeyondItsFieldIsRefused) {
  const Long doc = addDocument(1, "99999999999.99", "99999999950.00");
  addOrder({march(4), 2, 0, "50.00", 0, goods, 0, doc});
  addOrder({march(5), 2, 0, "49.99", 0, goods, 0, doc});
  int w = openWith(2);
  driver.key(w, key::F12);
  EXPECT_EQ(answer(),
            " Оплаченная сумма накладной не может превышать 99 999 999 999.99 руб. !\n Ордер не проведен.");
  EXPECT_EQ(order(1).SPISANO, 0);
  EXPECT_EQ(paid(doc), dec("99999999950.00"));
  driver.chooseRow(w, "?BROWSE:1", 2);
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return paid(doc) == dec("99999999999.99"); }));
  closeList(w);
}

// The paid sum stays the signed sum of the document's posted payments
// whichever window posts its cash orders: the stock posting with its
// order, this list, and the document's payments window.
TEST_F(CashOrderPosting, ThePaidSumFollowsTheOrdersWhereverTheyArePosted) {
  const Long doc = addDocument(1, "300.00");
  // The document's one line makes its total when it is posted.
  add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
    l.NUMBER = doc;
    l.NAME = "Монтаж";
    l.CALC = 2;
    l.KOLVO = 1;
    l.PRICE = 300;
    CalcSpisok(l, SetUpRecord{}, 1, 1);
  });
  auto stockPosting = [&](PostingOptions options) {
    onThread([&] {
      auto& shet = Shet();
      shet.clear();
      shet.rec.NUMBER = doc;
      ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
      ASSERT_EQ(MoveDocument(options, nullptr), PostingOutcome::Done);
    });
  };
  stockPosting({.payment = 2});
  EXPECT_EQ(paid(doc), dec("300.00"));
  const KassRecord back = addOrder({march(5), 1, 0, "20.05", 0, goods, buyer, doc, 1});
  const KassRecord more = addOrder({march(6), 2, 0, "0.15", 0, goods, buyer, doc});

  int w = openWith(3);
  chooseSum(w, "20.05");
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return order(back.NUMBER).SPISANO == 1; }));
  EXPECT_EQ(paid(doc), dec("279.95"));
  closeList(w);

  Byte reload = 0;
  const int t = startThread([&] { Browse_Oplata(doc, reload); });
  int payments = driver.waitWindow("Оплата расходного документа № 12 от 5.03.2024 г. на сумму 300.00 руб.");
  EXPECT_TRUE(driver.waitUntil([&] { return rows(payments).size() == 3; }));
  const auto listed = rows(payments);
  for (size_t i = 0; i < listed.size(); ++i)
    if (listed[i][3] == "0.15") driver.chooseRow(payments, "?BROWSE:1", int(i) + 1);
  driver.press(payments, "?MARK");
  EXPECT_TRUE(driver.waitUntil([&] { return order(more.NUMBER).SPISANO == 1; }));
  driver.closeBox(payments);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(paid(doc), dec("280.10"));
  EXPECT_EQ(paid(doc), paidByPayments(doc));

  // Undoing the stock posting takes its payments away with it.
  stockPosting({.tidy = true});
  EXPECT_EQ(paid(doc), paidByPayments(doc));
}

}  // namespace
