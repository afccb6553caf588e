// The registers of bank statements and of payment orders: which documents
// each lists under its filters, their columns and totals, and the period a
// start with parameters offers.
#include <string>
#include <vector>

#include "directories/counterparty_filters.h"
#include "reports/payment_registers.h"
#include "tests/reports/register_fixture.h"
#include "tests/reports/report_months.h"

namespace {

class PaymentRegistersTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    own = addClient("ООО Свое", [](ClientsRecord& c) { c.HOME = 1; });
    second = addClient("ООО Второе", [](ClientsRecord& c) { c.HOME = 1; });
    romashka = addClient("ООО Ромашка");
    petrov = addClient("ИП Петров");
    addSetUp([&](SetUpRecord& s) { s.PAY = own; });
    trade = addActivity("Торговля");
    service = addActivity("Услуги");
  }
  void statement(Long number, Date date, Byte action, const char* sum, Long kind, bool posted = true) {
    document<BankRecord>(Bank, [&](BankRecord& b) {
      b.NOMER = number;
      b.DATEX = date;
      b.ACTIONX = action;
      b.S1 = *Decimal::parse(sum);
      b.PAY = own;
      b.POTREB = romashka;
      b.VID = kind;
      b.PROVODKA = posted;
    });
  }
  void paymentOrder(Long number, Date date, const char* sum, Long enterprise, Long recipient, Long kind,
                    Date passed, const std::function<void(PlatRecord&)>& more = {}) {
    document<PlatRecord>(Plat, [&](PlatRecord& p) {
      p.NOMER = number;
      p.DATEX = date;
      p.S1 = *Decimal::parse(sum);
      p.PAY = enterprise;
      p.POTREB = recipient;
      p.VID = kind;
      p.D_BANK = passed;
      if (more) more(p);
    });
  }
  static void expectInOrder(const std::string& text, const std::vector<std::string>& lines) {
    size_t last = 0;
    for (const std::string& line : lines) {
      const size_t found = text.find(line);
      ASSERT_NE(found, std::string::npos) << line << "\n" << text;
      EXPECT_GT(found, last) << line;
      last = found;
    }
  }
  Long own = 0, second = 0, romashka = 0, petrov = 0, trade = 0, service = 0;
};

TEST_F(PaymentRegistersTest, StatementsByDirectionAndKind) {
  statement(5, kFeb1, 2, "300.00", trade);
  statement(6, Date::fromYmd(2007, 2, 10), 1, "150.55", service);
  statement(7, Date::fromYmd(2007, 2, 11), 2, "77.00", trade, /*posted=*/false);
  statement(8, Date::fromYmd(2007, 1, 31), 2, "88.00", trade);
  struct Case {
    const char* what;
    int direction;  // the radio: 1 "Все", 2 "Расход", 3 "Приход"
    int kind;       // the row of the kind list ticked; 0 none
    bool kindGone;  // the chosen kind deleted before the run
    const char* kindLine;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
    const char* total;
  };
  const Case cases[] = {
      {"all",
       1,
       0,
       false,
       "Вид деятельности: ВСЕ",
       {"1 5 01.02.2007 300.00 ООО Ромашка ООО Свое Торговля",
        "2 6 10.02.2007 150.55 ООО Ромашка ООО Свое Услуги"},
       {},
       "ВСЕГО 300.00 150.55"},
      {"expenses",
       2,
       0,
       false,
       "Вид деятельности: ВСЕ",
       {"1 6 10.02.2007 150.55"},
       {"300.00"},
       "ВСЕГО 150.55"},
      {"receipts",
       3,
       0,
       false,
       "Вид деятельности: ВСЕ",
       {"1 5 01.02.2007 300.00"},
       {"150.55"},
       "ВСЕГО 300.00"},
      {"one kind",
       1,
       2,
       false,
       "Вид деятельности: Услуги",
       {"1 6 10.02.2007 150.55"},
       {"300.00"},
       "ВСЕГО 150.55"},
      // The statements still name the kind's number.
      {"a kind gone",
       1,
       1,
       true,
       "Вид деятельности: ???",
       {"1 5 01.02.2007 300.00 ООО Ромашка ООО Свое\n"},
       {"150.55"},
       "ВСЕГО 300.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Squeezed(print([] { Report_BankAll(); }, "Реестр выписок из банка",
                                            {.start = kFeb1, .end = kFeb28, .choose = [&](int run) {
                                               driver.chooseItem(run, "?LOC:A", c.direction);
                                               if (c.kind != 0)
                                                 chooseFilter(run, "?LOC:FVD", "?LOC:NVD", c.kind);
                                               if (c.kindGone)
                                                 onThread([&] {
                                                   TableOpen open(Vid());
                                                   Vid().clear();
                                                   Vid().rec.NUMBER = trade;
                                                   ASSERT_EQ(Vid().tryFetch(VID::BY_NUMBER), Status::Ok);
                                                   ASSERT_EQ(Vid().file().erase(), Status::Ok);
                                                 });
                                             }}));
    EXPECT_NE(at(text, "Реестр выписок из банка за период с 01.02.2007 г. по 28.02.2007 г."),
              std::string::npos)
        << text;
    EXPECT_NE(at(text, c.kindLine), std::string::npos) << text;
    expectInOrder(text, c.lines);
    for (const std::string& s : c.absent) EXPECT_EQ(at(text, s), std::string::npos) << s;
    EXPECT_EQ(at(text, "77.00"), std::string::npos) << "unposted";
    EXPECT_EQ(at(text, "88.00"), std::string::npos) << "before the period";
    EXPECT_NE(at(text, c.total), std::string::npos) << text;
  }
}

TEST_F(PaymentRegistersTest, StatementsStartedWithAPeriod) {
  statement(5, Date::fromYmd(2007, 3, 5), 2, "12.34", trade);
  const int thread = startThread(
      [] { Report_BankAll({.start = Date::fromYmd(2007, 3, 1), .end = Date::fromYmd(2007, 3, 31)}); });
  const int ask = driver.waitWindow("Создать отчет ?");
  EXPECT_EQ(driver.text(ask, "?START"), "1.03.2007");
  EXPECT_EQ(driver.text(ask, "?END"), "31.03.2007");
  driver.closeBox(ask);
  EXPECT_TRUE(ended(thread));
}

TEST_F(PaymentRegistersTest, PaymentOrdersTheBankExecutedUnderTheFilters) {
  const Long electronic = add<ChemRecord>(Chem, [](ChemRecord& c) { c.NAME = "электронно"; }).NUMBER;
  const Long post = add<ChemRecord>(Chem, [](ChemRecord& c) { c.NAME = "почтой"; }).NUMBER;
  paymentOrder(1, kFeb1, "100.00", own, romashka, trade, Date::fromYmd(2007, 2, 2), [&](PlatRecord& p) {
    p.SR1 = Date::fromYmd(2007, 2, 5);
    p.QU1 = 5;
    p.CHEM_VID = electronic;
  });
  paymentOrder(2, Date::fromYmd(2007, 2, 3), "200.00", own, petrov, trade, {});
  paymentOrder(3, Date::fromYmd(2007, 2, 4), "300.00", second, romashka, trade, Date::fromYmd(2007, 2, 5),
               [&](PlatRecord& p) {
                 p.CHEM_VID = post;
                 p.NOCHEM = 1;
               });
  paymentOrder(4, Date::fromYmd(2007, 2, 5), "400.01", own, petrov, service, Date::fromYmd(2007, 2, 6));
  struct Case {
    const char* what;
    int enterprise;         // the row of the list ticked; 0 none
    const char* recipient;  // picked from the counterparties; none when null
    int kind;
    std::vector<std::string> lines;
    std::vector<std::string> absent;
    const char* total;
  };
  // The lists by name: "ООО Второе", "ООО Свое"; "Торговля", "Услуги".
  const Case cases[] = {
      {"no filter",
       0,
       nullptr,
       0,
       {"1 1 01.02.2007 100.00 5 ООО Ромашка 05.02.2007 электронно 02.02.2007",
        "2 3 04.02.2007 300.00 ООО Ромашка 05.02.2007\n", "3 4 05.02.2007 400.01 ИП Петров 06.02.2007"},
       {"200.00", "почтой"},
       "ВСЕГО 800.01"},
      {"one enterprise", 2, nullptr, 0, {"1 1 01.02.2007", "2 4 05.02.2007"}, {"300.00"}, "ВСЕГО 500.01"},
      {"one recipient",
       0,
       "ИП Петров",
       0,
       {"1 4 05.02.2007 400.01 ИП Петров"},
       {"100.00", "300.00"},
       "ВСЕГО 400.01"},
      {"all three", 2, "ООО Ромашка", 1, {"1 1 01.02.2007 100.00"}, {"300.00", "400.01"}, "ВСЕГО 100.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Squeezed(
        print(Report_PlatAll, "Реестр платежных документов",
              {.start = kFeb1, .end = kFeb28, .choose = [&](int run) {
                 for (const char* list : {"?LOC:N1", "?LOC:N2", "?LOC:N3"})
                   EXPECT_TRUE(driver.control(run, list).hidden) << list;
                 if (c.enterprise) chooseFilter(run, "?LOC:F1", "?LOC:N1", c.enterprise);
                 if (c.recipient) {
                   driver.press(run, "?LOC:F3");
                   PickFromList(driver, run, "?CALLLOOKUP:LOC:N3", "Контрагенты", c.recipient);
                   EXPECT_TRUE(driver.waitUntil([&] { return driver.text(run, "?LOC:N3") == c.recipient; }));
                 }
                 if (c.kind) chooseFilter(run, "?LOC:F2", "?LOC:N2", c.kind);
               }}));
    EXPECT_NE(at(text, "Реестр платежных документов за период с 01.02.2007 г. по 28.02.2007 г."),
              std::string::npos)
        << text;
    expectInOrder(text, c.lines);
    for (const std::string& s : c.absent) EXPECT_EQ(at(text, s), std::string::npos) << s;
    EXPECT_EQ(at(text, "200.00"), std::string::npos) << "not executed";
    EXPECT_NE(at(text, c.total), std::string::npos) << text;
  }
}

// The own enterprises are few and offered whole; the recipients are picked
// from the counterparty list, which reads only what it shows, and a pick
// given up leaves the filter as it was.
TEST_F(PaymentRegistersTest, TheRecipientIsPickedFromTheCounterpartyList) {
  const int thread = startThread(Report_PlatAll);
  driver.press(driver.waitWindow("Создать отчет ?"), "?OK");
  const int run = driver.waitWindow("Создание отчета ...");
  std::vector<std::string> enterprises;
  for (const ui::Item& i : driver.control(run, "?LOC:N1").items) enterprises.push_back(i.text);
  EXPECT_EQ(enterprises, (std::vector<std::string>{"ООО Второе", "ООО Свое"}));
  EXPECT_EQ(driver.control(run, "?LOC:N3").kind, ui::ControlKind::Entry);
  driver.press(run, "?LOC:F3");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(run, "?CALLLOOKUP:LOC:N3").hidden; }));
  PickFromList(driver, run, "?CALLLOOKUP:LOC:N3", "Контрагенты", "ООО Ромашка");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(run, "?LOC:N3") == "ООО Ромашка"; }));
  driver.press(run, "?CALLLOOKUP:LOC:N3");
  const int list = driver.waitWindow("Контрагенты");
  driver.closeBox(list);
  driver.waitClosed(list);
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(run, "?LOC:N3") == "ООО Ромашка"; }));
  driver.press(run, "?LOC:F3");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.control(run, "?CALLLOOKUP:LOC:N3").hidden; }));
  driver.press(run, "?PROGRESS:CANCEL");
  EXPECT_TRUE(ended(thread));
}

}  // namespace
