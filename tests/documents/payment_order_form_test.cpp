// The payment order form through the driver: an order the bank passed, the
// VAT sentence, the tax indicators and their pickers, the recipient's black
// list, the amount's limit, another year, and the re-dating of a copy.
#include <cctype>
#include <string>
#include <vector>

#include "documents/payment_order_form.h"
#include "documents/rules/payment_order_rules.h"
#include "platform/runtime/codepage.h"
#include "platform/ui/keys.h"
#include "tests/documents/payment_orders_fixture.h"

namespace {

class PaymentOrderForm : public PaymentOrdersTest {
 protected:
  // The form on order `number` with `request`, run as the list runs it.
  int openForm(Long number, int request, std::string_view title) {
    formThread = startThread([number, request] {
      auto& p = Plat();
      TableOpen open(p);
      p.clear();
      p.rec.NUMBER = number;
      ASSERT_EQ(p.fetch(PLA::KEY_1), Status::Ok);
      ui::callProcedure([] { Form_Plat(1); }, request);
    });
    return driver.waitWindow(title);
  }
  int openChange(Long number = 1) { return openForm(number, ui::request::Change, changeTitle); }
  void ok(int form) {
    driver.press(form, "?OK");
    driver.waitClosed(form);
    ASSERT_TRUE(ended(formThread));
  }
  std::string changeTitle = "Изменить платежку ?  (№ 1 от 4.03.2007 г.)";
  int formThread = 0;
};

TEST_F(PaymentOrderForm, APassedOrderIsOnlyShown) {
  addOrder(4, "1000.00", [](PlatRecord& p) { p.D_BANK = Date::fromYmd(2007, 3, 5); });
  int form = openForm(1, ui::request::Change, "Просмотр платежки");
  EXPECT_EQ(driver.text(form, "?BANK_V"), "Выписка от 5.03.2007 г.");
  EXPECT_TRUE(driver.control(form, "?PLA:S1").readOnly);
  EXPECT_TRUE(driver.control(form, "?PLA:NP").readOnly);
  EXPECT_TRUE(driver.control(form, "?LOC:P104").readOnly);
  for (const char* b : {"?KBK", "?BNK", "?PLUSNDS", "?CALLLOOKUP", "?CALLLOOKUP:3", "?BUTTON7",
                        "?CLEARREMARK", "?BCALEND1", "?LOC:PNAME", "?LOC:CHEMNAME"})
    EXPECT_TRUE(driver.control(form, b).disabled) << b;
  ok(form);
  // A delete is refused and shows the order instead.
  form = 0;
  formThread = startThread([] {
    auto& p = Plat();
    TableOpen open(p);
    p.clear();
    p.rec.NUMBER = 1;
    ASSERT_EQ(p.fetch(PLA::KEY_1), Status::Ok);
    ui::callProcedure([] { Form_Plat(1); }, ui::request::Delete);
  });
  EXPECT_EQ(notice(), " Нельзя удалять документ с проводкой по банку !");
  form = driver.waitWindow("Просмотр платежки");
  ok(form);
  EXPECT_EQ(orders(), std::vector<std::string>{"1 04.03.2007 05.03.2007 1000.00 0"});
}

struct VatCase {
  const char* what;
  const char* amount;
  const char* rate;
  const char* purpose;
  const char* said;  // the question's text after its first line; empty: a notice
  int answer;
  const char* result;  // the purpose afterwards
};

const std::string kLong(250 - 2 - 42, 'x');

const VatCase kVat[] = {
    {"at a rate", "1180.00", "18", "Оплата по счету 5", "В том числе НДС: 18 % на сумму 180-00 руб.",
     ui::button::Yes, "Оплата по счету 5\r\nВ том числе НДС: 18 % на сумму 180-00 руб."},
    {"at 0 %", "1180.00", "0", "Оплата по счету 5", "Без НДС", ui::button::Yes,
     "Оплата по счету 5\r\nБез НДС"},
    {"after a line feed", "118.00", "18", "Оплата\r\n", "В том числе НДС: 18 % на сумму 18-00 руб.",
     ui::button::Yes, "Оплата\r\nВ том числе НДС: 18 % на сумму 18-00 руб."},
    {"to an empty purpose", "110.00", "10", "", "В том числе НДС: 10 % на сумму 10-00 руб.", ui::button::Yes,
     "В том числе НДС: 10 % на сумму 10-00 руб."},
    {"declined", "1180.00", "18", "Оплата", "В том числе НДС: 18 % на сумму 180-00 руб.", ui::button::No,
     "Оплата"},
};

class PaymentOrderVat : public PaymentOrderForm, public ::testing::WithParamInterface<VatCase> {};

TEST_P(PaymentOrderVat, TheSentenceIsAppendedAsAsked) {
  const VatCase& c = GetParam();
  addOrder(4, c.amount, [&](PlatRecord& p) { p.NP = c.purpose; });
  int form = openChange();
  driver.set(form, "?LOC:NDS", c.rate);
  driver.press(form, "?PLUSNDS");
  int ask = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(ask), std::string(" Добавить в назначение платежа строку:\n ") + c.said);
  driver.answer(ask, c.answer);
  driver.waitClosed(ask);
  driver.waitValue(form, "?PLA:NP", c.result);
  driver.waitValue(form, "?LOC:CR", std::to_string(utf8Length(c.result)));
  ok(form);
  EXPECT_EQ(order(1).NP.str(), c.result);
}
INSTANTIATE_TEST_SUITE_P(Purposes, PaymentOrderVat, ::testing::ValuesIn(kVat), [](const auto& info) {
  std::string n = info.param.what;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(PaymentOrderForm, TheVatSentenceNeedsAnAmountAndRoom) {
  addOrder(4, "0.00", [&](PlatRecord& p) { p.NP = kLong + "y"; });
  int form = openChange();
  driver.press(form, "?PLUSNDS");
  EXPECT_EQ(notice(), " Для расчета НДС необходимо указать сумму документа !");
  driver.set(form, "?PLA:S1", "1180");
  driver.set(form, "?LOC:NDS", "18");
  driver.press(form, "?PLUSNDS");
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  // One character too many: never sent to the bank cut short.
  EXPECT_EQ(notice(),
            " Строка не помещается в назначение платежа (не более 250 знаков) !\n Назначение платежа "
            "оставлено как было.");
  EXPECT_EQ(driver.value(form, "?PLA:NP"), kLong + "y");
  driver.set(form, "?PLA:NP", kLong);
  driver.press(form, "?PLUSNDS");
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  driver.waitValue(form, "?LOC:CR", "250");
  ok(form);
  EXPECT_EQ(order(1).NP.str(), kLong + "\r\nВ том числе НДС: 18 % на сумму 180-00 руб.");
}

TEST_F(PaymentOrderForm, TheIndicatorsRoundTripKeepingWhatFollowsThem) {
  std::string codnu(250, ' ');
  codnu.replace(0, 20, "18210102010011000110");
  codnu.replace(80, 2, toCp1251("ТП"));
  codnu.replace(90, 10, toCp1251("МС.02.2007"));
  codnu.replace(160, 2, toCp1251("НС"));
  codnu.replace(170, 16, toCp1251("чужие данные 171"));
  codnu.replace(240, 10, "0123456789");
  addOrder(4, "100.00", [&](PlatRecord& p) { p.CODNU.setBytes(codnu); });
  add<CodKBKRecord>(CodKBK, [](CodKBKRecord& k) { k.NUMBER = "18210101011011000110"; });
  int form = openChange();
  EXPECT_EQ(driver.value(form, "?LOC:P104"), "18210102010011000110");
  EXPECT_EQ(driver.value(form, "?LOC:P106"), "ТП");
  EXPECT_EQ(driver.value(form, "?LOC:P107"), "МС.02.2007");
  EXPECT_EQ(driver.value(form, "?LOC:P110"), "НС");
  driver.set(form, "?LOC:P105", "45286560");
  driver.set(form, "?LOC:P108", "0");
  // The budget code from its list.
  driver.press(form, "?KBK");
  int codes = driver.waitWindow("Коды бюджетной классификации (КБК)");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(codes).size() == 1; }));
  driver.chooseRow(codes, "?BROWSE:1", 1);
  driver.press(codes, "?SELECT");
  driver.waitClosed(codes);
  driver.waitValue(form, "?LOC:P104", "18210101011011000110");
  // The tax period from its dialog, by the key as by the button.
  driver.key(form, key::MouseRight, "?LOC:P107");
  int period = driver.waitWindow("Показатель налогового периода");
  driver.press(period, "?LOC:PERIOD:5");
  driver.press(period, "?OK");
  driver.waitClosed(period);
  driver.waitValue(form, "?LOC:P107", "КВ.01.2007");
  ok(form);
  std::string expected = codnu;
  expected.replace(0, 40, std::string("18210101011011000110") + std::string(20, ' '));
  expected.replace(40, 8, "45286560");
  expected.replace(90, 10, toCp1251("КВ.01.2007"));
  expected.replace(110, 1, "0");
  EXPECT_EQ(std::string(order(1).CODNU.bytes()), expected);
}

struct CodeCase {
  const char* entry;
  const char* item;
  const char* stored;
};

class PaymentOrderCodes : public PaymentOrderForm, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(PaymentOrderCodes, EachPopupStoresItsCode) {
  const CodeCase& c = GetParam();
  addOrder(4, "100.00");
  int form = openChange();
  driver.set(form, c.entry, "??");
  driver.key(form, key::MouseRight, c.entry);
  driver.press(driver.waitMenu(), c.item);
  driver.waitValue(form, c.entry, c.stored);
  ok(form);
  const TaxIndicators t = UnpackTaxIndicators(order(1).CODNU);
  EXPECT_EQ(std::string(c.entry) == "?LOC:P106" ? t.basis.str() : t.paymentType.str(), c.stored);
}
INSTANTIATE_TEST_SUITE_P(
    Items, PaymentOrderCodes,
    ::testing::Values(
        CodeCase{"?LOC:P106", "ТП - платежи текущего года", "ТП"},
        CodeCase{"?LOC:P106", "ЗД - добровольное погашение задолженности по истекшим периодам", "ЗД"},
        CodeCase{"?LOC:P106", "АР - погашение задолженности по исполнительному документу", "АР"},
        CodeCase{"?LOC:P106", "0   - на усмотрение налоговых органов", "0"},
        CodeCase{"?LOC:P106", "Отменить", "??"}, CodeCase{"?LOC:P110", "НС - уплата налога или сбора", "НС"},
        CodeCase{"?LOC:P110", "ПЦ - уплата процентов", "ПЦ"},
        CodeCase{"?LOC:P110", "ИШ - иные штрафы, установленные законодательством", "ИШ"},
        CodeCase{"?LOC:P110", "0   - на усмотрение налоговых органов", "0"},
        CodeCase{"?LOC:P110", "Отменить", "??"}));

TEST_F(PaymentOrderForm, ABlackListedRecipientIsRefusedEitherWay) {
  const Long good = addClient("Хороший");
  const Long bad = addClient("Плохой", [](ClientsRecord& c) { c.BLACKLIS = 1; });
  addOrder(4, "100.00", [&](PlatRecord& p) { p.POTREB = good; });
  int form = openChange();
  EXPECT_EQ(driver.text(form, "?CLI:PAY"), "Хороший");
  // Through the list.
  driver.press(form, "?CALLLOOKUP");
  int list = driver.waitWindow("Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(list).size() == 2; }));
  driver.chooseRow(list, "?BROWSE:1", 1);  // "Плохой" comes first
  driver.press(list, "?SELECT");
  driver.waitClosed(list);
  EXPECT_EQ(notice(), " Операции по клиенту запрещены - он в черном списке !");
  driver.waitValue(form, "?PLA:POTREB", "0");
  EXPECT_EQ(driver.text(form, "?CLI:PAY"), "");
  // Typed in.
  driver.chooseTab(form, "?SHEET", 2);
  driver.set(form, "?PLA:POTREB", std::to_string(good));
  driver.waitText(form, "?CLI:PAY", "Хороший");
  driver.set(form, "?PLA:POTREB", std::to_string(bad));
  EXPECT_EQ(notice(), " Операции по клиенту запрещены - он в черном списке !");
  driver.waitValue(form, "?PLA:POTREB", "0");
  ok(form);
  EXPECT_EQ(order(1).POTREB, 0);
}

TEST_F(PaymentOrderForm, AnAmountTooLargeIsRefused) {
  addOrder(4, "100.00");
  int form = openChange();
  driver.set(form, "?PLA:S1", "100000000000");
  const char* refused = " Сумма документа не может превышать 99 999 999 999.99 руб. !";
  EXPECT_EQ(notice(), refused);
  driver.press(form, "?OK");
  EXPECT_EQ(notice(), refused);
  EXPECT_TRUE(driver.isOpen(form));
  driver.set(form, "?PLA:S1", "99999999999.99");
  ok(form);
  EXPECT_EQ(order(1).S1.value(), dec("99999999999.99"));
}

TEST_F(PaymentOrderForm, AnotherYearKeepsTheNumber) {
  addOrder(4, "100.00");
  int form = openChange();
  driver.set(form, "?PLA:DATEX", "10.01.2008");
  ok(form);
  const PlatRecord p = order(1);
  EXPECT_EQ(p.YEAR, 2008);
  EXPECT_EQ(p.NOMER, 1);
}

TEST_F(PaymentOrderForm, ACopyIsReDatedKeepingItsDeadlinesDistance) {
  addSetUp([](SetUpRecord& s) {
    s.PERIOD = 93;
    s.INCRIMENT_DATE = 1;
  });
  addOrder(1, "100.00", [](PlatRecord& p) { p.SR1 = Date::fromYmd(2007, 3, 11); });
  addOrder(2, "200.00");
  int win = openList();
  ASSERT_TRUE(numbersAre(win, {"0001", "0002"}));
  struct CopyCase {
    const char* nomer;
    const char* deadline;
  };
  for (const CopyCase& c : {CopyCase{"0001", "26.03.2007"}, CopyCase{"0002", ""}}) {
    chooseOrder(win, c.nomer);
    driver.press(win, "?COPY");
    int form = driver.waitWindow("Добавить платежку ?  (New)");
    EXPECT_EQ(driver.text(form, "?PLA:DATEX"), "16.03.2007");
    EXPECT_EQ(driver.text(form, "?PLA:SR1"), c.deadline);
    driver.press(form, "?OK");
    driver.waitClosed(form);
  }
  closeList(win);
  EXPECT_EQ(orders(), (std::vector<std::string>{"1 01.03.2007 - 100.00 0", "2 02.03.2007 - 200.00 0",
                                                "3 16.03.2007 - 100.00 0", "4 16.03.2007 - 200.00 0"}));
  EXPECT_EQ(order(3).SR1, Date::fromYmd(2007, 3, 26));
}

}  // namespace
