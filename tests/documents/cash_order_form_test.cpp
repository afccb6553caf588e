// "Кассовый ордер" as its user meets it: a new order's defaults, the VAT in
// the amount, posted orders only shown, the caption of an order that pays
// a stock document, the blacklist, another enterprise with its persons, the
// year from the date, and amounts beyond their fields.
#include <string>
#include <vector>

#include "documents/cash_order_form.h"
#include "platform/ui/driver.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/cash_orders_fixture.h"

namespace {

class CashOrderForm : public CashOrdersTest {
 protected:
  void SetUp() override {
    CashOrdersTest::SetUp();
    addSettings();
  }
  void TearDown() override {
    ui::setNumberPicker({});
    CashOrdersTest::TearDown();
  }
  // The form on order `number` (0: a plain insert the list primed) with
  // `request`, on a thread of its own as the list calls it.
  int openForm(Long number, int request, std::string_view title) {
    thread_ = startThread([number, request] {
      auto& kass = Kass();
      TableOpen open(kass);
      kass.clear();
      if (number != 0) {
        kass.rec.NUMBER = number;
        ASSERT_EQ(kass.tryFetch(KAS::BY_NUMBER), Status::Ok);
      } else {
        kass.rec.ACTIONX = 2;
        kass.rec.YEAR = 2024;
        ASSERT_EQ(kass.primeRecord(/*keepBuffer=*/true), Status::Ok);
        kass.rec.YEAR = 0;
      }
      response_ = ui::callProcedure(Form_Kass, request);
    });
    return driver.waitWindow(title);
  }
  void finish(int form, const char* button) {
    driver.press(form, button);
    driver.waitClosed(form);
    ASSERT_TRUE(ended(thread_));
  }
  std::string tabCaption(int form) { return driver.control(form, "?TAB1").text; }

  int thread_ = 0;
  static inline int response_ = 0;
};

TEST_F(CashOrderForm, ANewOrderTakesTheSettings) {
  int f = openForm(0, ui::request::Insert, "Добавить кассовый ордер ?  (New)");
  EXPECT_EQ(driver.text(f, "?KAS:DATEX"), "16.03.2024");
  EXPECT_EQ(driver.value(f, "?KAS:ACTIONX"), "2");
  EXPECT_EQ(driver.value(f, "?KAS:PAY"), std::to_string(own));
  EXPECT_EQ(driver.value(f, "?KAS:POTREB"), "0");
  EXPECT_EQ(driver.value(f, "?LOC:CHIF"), std::to_string(petrov));
  EXPECT_EQ(driver.value(f, "?LOC:GLBUH"), std::to_string(ivanov));
  EXPECT_EQ(driver.value(f, "?LOC:KASSIR"), std::to_string(cashier));
  EXPECT_EQ(driver.value(f, "?LOC:LIZ"), std::to_string(nobody));
  EXPECT_EQ(driver.value(f, "?LOC:NPROJECT"), std::to_string(goods));
  EXPECT_EQ(driver.value(f, "?KAS:CALCNDS"), "1");
  EXPECT_TRUE(driver.control(f, "?KAS:SUMMANDS").disabled);
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(f, "?CL2:PAY") == "ООО Своя фирма"; }));
  EXPECT_EQ(tabCaption(f), "Содержание документа");
  driver.set(f, "?KAS:SUMMA", "118");
  finish(f, "?OK");
  const KassRecord k = order(1);
  EXPECT_EQ(k.YEAR, 2024);
  EXPECT_EQ(k.NOMER, 1);
  EXPECT_EQ(Decimal(k.SUMMANDS), dec("18.00"));
  EXPECT_EQ(k.SHET, 0);
}

// A new order's form open while the server cuts its connection (and every
// other of this copy): the save goes through on a new session, with no
// box, and the order is there once.
TEST_F(CashOrderForm, TheSaveGoesThroughAfterTheServerCutItsSession) {
  if (!serverEngine()) GTEST_SKIP() << "a server's connection";
  int f = openForm(0, ui::request::Insert, "Добавить кассовый ордер ?  (New)");
  driver.set(f, "?KAS:SUMMA", "118");
  ASSERT_GE(cutSessions(testStoreAddress()), 1);
  finish(f, "?OK");
  EXPECT_EQ(orders(), std::vector<std::string>{"2024/2/1 118.00 0"});
}

TEST_F(CashOrderForm, NoVatRateLeavesTheBoxUnticked) {
  onThread([] {
    auto& s = ::SetUp();
    ASSERT_EQ(s.open(), Status::Ok);
    s.clear();
    s.rec.NUMBER = 1;
    ASSERT_EQ(s.tryFetch(SET::BY_AUTO), Status::Ok);
    s.rec.NDS = 0;
    ASSERT_EQ(s.update(), Status::Ok);
  });
  int f = openForm(0, ui::request::Insert, "Добавить кассовый ордер ?  (New)");
  EXPECT_EQ(driver.value(f, "?KAS:CALCNDS"), "0");
  EXPECT_FALSE(driver.control(f, "?KAS:SUMMANDS").disabled);
  finish(f, "?CANCEL");
}

// The VAT contained in the amount at 18 %, to the kopeck; unticked, it is
// cleared and typed.
TEST_F(CashOrderForm, TheVatBoxWorksTheVatOutOrLetsItBeTyped) {
  int f = openForm(0, ui::request::Insert, "Добавить кассовый ордер ?  (New)");
  struct Case {
    const char* amount;
    const char* vat;
  };
  for (const Case& c : {Case{"118", "18.00 руб."}, Case{"100", "15.25 руб."}, Case{"0.06", "0.01 руб."},
                        Case{"999999999.99", "152 542 372.88 руб."}}) {
    SCOPED_TRACE(c.amount);
    driver.set(f, "?KAS:SUMMA", c.amount);
    driver.waitText(f, "?KAS:SUMMANDS", c.vat);
  }
  driver.set(f, "?KAS:SUMMA", "100");
  driver.press(f, "?KAS:CALCNDS");
  driver.waitText(f, "?KAS:SUMMANDS", "");
  EXPECT_FALSE(driver.control(f, "?KAS:SUMMANDS").disabled);
  driver.set(f, "?KAS:SUMMANDS", "3.33");
  driver.set(f, "?KAS:SUMMA", "200");
  EXPECT_EQ(driver.text(f, "?KAS:SUMMANDS"), "3.33 руб.");
  finish(f, "?OK");
  EXPECT_EQ(order(1).CALCNDS, 0);
  EXPECT_EQ(Decimal(order(1).SUMMANDS), dec("3.33"));
  // Ticked again, the VAT is the amount's again.
  f = openForm(1, ui::request::Change, "Изменить кассовый ордер ?  (№ 1 от 16.03.2024 г.)");
  driver.press(f, "?KAS:CALCNDS");
  driver.waitText(f, "?KAS:SUMMANDS", "30.51 руб.");
  EXPECT_TRUE(driver.control(f, "?KAS:SUMMANDS").disabled);
  finish(f, "?OK");
  EXPECT_EQ(Decimal(order(1).SUMMANDS), dec("30.51"));
}

// The entry takes no more than its picture shows; the calculator may hand
// back more than the field holds, which is refused rather than cut.
TEST_F(CashOrderForm, AnAmountBeyondItsFieldIsRefused) {
  addOrder({march(4), 2, 0, "10.00"});
  int f = openForm(1, ui::request::Change, "Изменить кассовый ордер ?  (№ 1 от 4.03.2024 г.)");
  EXPECT_THROW(driver.set(f, "?KAS:SUMMA", "1000000000"), ui::DriverError);
  EXPECT_EQ(driver.text(f, "?KAS:SUMMA"), "1000000000") << "the amount refused stays to be mended";
  driver.set(f, "?KAS:SUMMA", "10");
  ui::setNumberPicker([](const Decimal&) { return Decimal::fromUnits(100000000000000, 2); });
  driver.key(f, key::MouseRight, "?KAS:SUMMA");
  const char* refused = " Сумма документа не может превышать 99 999 999 999.99 руб. !";
  EXPECT_EQ(answer(), refused);
  driver.press(f, "?OK");
  EXPECT_EQ(answer(), refused);
  EXPECT_TRUE(driver.isOpen(f));
  ui::setNumberPicker([](const Decimal&) { return Decimal::fromUnits(9999999999999, 2); });
  driver.key(f, key::MouseRight, "?KAS:SUMMA");
  driver.waitValue(f, "?KAS:SUMMA", "99999999999.99");
  ui::setNumberPicker({});
  finish(f, "?OK");
  EXPECT_EQ(Decimal(order(1).SUMMA), dec("99999999999.99"));
  EXPECT_EQ(Decimal(order(1).SUMMANDS), dec("0"));
}

TEST_F(CashOrderForm, APostedOrderIsOnlyShownAndNeverDeleted) {
  addOrder({march(4), 2, 1, "10.00", ivanov, goods, buyer});
  for (int request : {ui::request::Change, ui::request::Delete, ui::request::View}) {
    SCOPED_TRACE(request);
    thread_ = startThread([request] {
      auto& kass = Kass();
      TableOpen open(kass);
      kass.clear();
      kass.rec.NUMBER = 1;
      ASSERT_EQ(kass.tryFetch(KAS::BY_NUMBER), Status::Ok);
      response_ = ui::callProcedure(Form_Kass, request);
    });
    if (request == ui::request::Delete) {
      EXPECT_EQ(answer(), " Нельзя удалять документ с проводкой !");
    }
    int f = driver.waitWindow("Просмотр кассового ордера");
    for (const char* c : {"?KAS:NOMER", "?KAS:DATEX", "?KAS:SUMMA", "?KAS:SUMMANDS", "?KAS:REMARK", "?KAS:KS",
                          "?KAS:POTREB", "?KAS:PAY"})
      EXPECT_TRUE(driver.control(f, c).readOnly || driver.control(f, c).disabled) << c;
    for (const char* c : {"?KAS:CALCNDS", "?LOC:NPROJECT", "?LOC:CHIF", "?LOC:GLBUH", "?LOC:KASSIR",
                          "?LOC:LIZ", "?CALLLOOKUP", "?CALLLOOKUP:2", "?CLEAR1", "?CLEAR2", "?DEFAULT1"})
      EXPECT_TRUE(driver.control(f, c).disabled) << c;
    EXPECT_TRUE(driver.control(f, "?BCALEND1").hidden);
    finish(f, "?OK");
  }
  EXPECT_EQ(order(1).NUMBER, 1);
}

// The tab names the stock document the order pays, or nothing once it is
// gone.
TEST_F(CashOrderForm, TheTabNamesThePaidDocument) {
  const Long issue = addDocument(1, "1234.50");
  const Long receipt = addDocument(2, "10.00");
  addOrder({march(4), 2, 0, "10.00", 0, goods, 0, issue});
  addOrder({march(4), 1, 0, "10.00", 0, goods, 0, receipt});
  addOrder({march(4), 2, 0, "10.00", 0, goods, 0, receipt + 5});
  struct Case {
    Long number;
    const char* title;
    const char* caption;
  };
  const Case cases[] = {
      {1, "Изменить кассовый ордер ?  (№ 1 от 4.03.2024 г.)",
       "По расходной накладной (акту) № 12 от 5.03.2024 г. на сумму 1234.50 руб."},
      {2, "Изменить кассовый ордер ?  (№ 1 от 4.03.2024 г.)",
       "По приходной накладной (акту) № 12 от 5.03.2024 г. на сумму 10.00 руб."},
      {3, "Изменить кассовый ордер ?  (№ 2 от 4.03.2024 г.)", "Содержание документа"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    int f = openForm(c.number, ui::request::Change, c.title);
    EXPECT_EQ(tabCaption(f), c.caption);
    finish(f, "?CANCEL");
  }
}

// A counterparty in the blacklist is refused however its number comes in.
TEST_F(CashOrderForm, ABlacklistedCounterpartyIsRefusedTypedOrChosen) {
  const Long banned = addClient("Дельта", [](ClientsRecord& c) { c.BLACKLIS = 1; });
  int f = openForm(0, ui::request::Insert, "Добавить кассовый ордер ?  (New)");
  const char* refused = " Операции по контрагенту запрещены - он в черном списке !";
  driver.set(f, "?KAS:POTREB", std::to_string(banned));
  EXPECT_EQ(answer(), refused);
  driver.waitValue(f, "?KAS:POTREB", "0");
  driver.set(f, "?KAS:POTREB", std::to_string(buyer));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(f, "?CLI:PAY") == "ЗАО Лютик"; }));
  EXPECT_EQ(driver.text(f, "?CLI:INN"), "7702000002");

  driver.press(f, "?CALLLOOKUP");
  int clients = driver.waitWindow("Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(clients, "?BROWSE:1").page.rows.size() == 3; }));
  driver.chooseRow(clients, "?BROWSE:1", 1);  // "Дельта", first by name
  driver.press(clients, "?SELECT");
  driver.waitClosed(clients);
  EXPECT_EQ(answer(), refused);
  driver.waitValue(f, "?KAS:POTREB", "0");
  // Clearing asks first.
  driver.set(f, "?KAS:POTREB", std::to_string(buyer));
  driver.press(f, "?CLEAR2");
  int q = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(q), "Удалить реквизиты контрагента ?");
  driver.answer(q, ui::button::Yes);
  driver.waitValue(f, "?KAS:POTREB", "0");
  finish(f, "?OK");
  EXPECT_EQ(order(1).POTREB, 0);
}

// Another enterprise brings the head and chief accountant of its card;
// cancelling the choice, or a card that is gone, changes nothing.
TEST_F(CashOrderForm, AnotherEnterpriseBringsItsPersons) {
  const Long other = addClient("АО Другая фирма", [&](ClientsRecord& c) {
    c.HOME = 1;
    c.L0 = cashier;
    c.L1 = nobody;
  });
  int f = openForm(0, ui::request::Insert, "Добавить кассовый ордер ?  (New)");
  auto persons = [&] { return driver.value(f, "?LOC:CHIF") + " " + driver.value(f, "?LOC:GLBUH"); };
  const std::string settings = std::to_string(petrov) + " " + std::to_string(ivanov);
  EXPECT_EQ(persons(), settings);
  // Cancelled: nothing changes.
  driver.press(f, "?CALLLOOKUP:2");
  int clients = driver.waitWindow("Контрагенты");
  driver.closeBox(clients);
  driver.waitClosed(clients);
  EXPECT_EQ(driver.value(f, "?KAS:PAY"), std::to_string(own));
  EXPECT_EQ(persons(), settings);
  // Chosen: the enterprise and its persons.
  driver.press(f, "?CALLLOOKUP:2");
  clients = driver.waitWindow("Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(clients, "?BROWSE:1").page.rows.empty(); }));
  const auto names = rows(clients);
  int row = 0;
  for (size_t i = 0; i < names.size(); ++i)
    for (const std::string& cellText : names[i])
      if (cellText == "АО Другая фирма") row = int(i) + 1;
  ASSERT_GT(row, 0);
  driver.chooseRow(clients, "?BROWSE:1", row);
  driver.press(clients, "?SELECT");
  driver.waitClosed(clients);
  driver.waitValue(f, "?KAS:PAY", std::to_string(other));
  EXPECT_EQ(persons(), std::to_string(cashier) + " " + std::to_string(nobody));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(f, "?CL2:PAY") == "АО Другая фирма"; }));
  // The default of the settings brings its own card's persons back.
  driver.press(f, "?DEFAULT1");
  int q = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(q), " Установить предприятие по умолчанию из настройки программы ?");
  driver.answer(q, ui::button::Yes);
  driver.waitValue(f, "?KAS:PAY", std::to_string(own));
  EXPECT_EQ(persons(), std::to_string(ivanov) + " " + std::to_string(petrov));
  // Clearing the enterprise keeps the persons.
  driver.press(f, "?CLEAR1");
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  driver.waitValue(f, "?KAS:PAY", "0");
  EXPECT_EQ(persons(), std::to_string(ivanov) + " " + std::to_string(petrov));
  finish(f, "?OK");
  const KassRecord k = order(1);
  EXPECT_EQ(k.PAY, 0);
  EXPECT_EQ(k.CHIF, ivanov);
  EXPECT_EQ(k.L_GB, petrov);
}

TEST_F(CashOrderForm, TheYearFollowsTheDateOnOkAndTheNumberStays) {
  addOrder({march(4), 1, 0, "10.00"});
  addOrder({march(5), 1, 0, "20.00"});
  int f = openForm(2, ui::request::Change, "Изменить кассовый ордер ?  (№ 2 от 5.03.2024 г.)");
  driver.set(f, "?KAS:DATEX", "10.01.2025");
  finish(f, "?OK");
  const KassRecord k = order(2);
  EXPECT_EQ(k.YEAR, 2025);
  EXPECT_EQ(k.NOMER, 2);
  EXPECT_EQ(k.DATEX, Date::fromYmd(2025, 1, 10));
}

}  // namespace
