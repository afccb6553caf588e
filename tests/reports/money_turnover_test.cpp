// The account's turnover and the money by day: their balances before and
// after the period, the statements and days of the period, and the filters
// that choose what they count.
#include <string>
#include <vector>

#include "reports/account_turnover.h"
#include "reports/money_by_day.h"
#include "tests/reports/register_fixture.h"
#include "tests/reports/report_months.h"

namespace {

class MoneyTurnoverTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    own = addClient("ООО Свое", [](ClientsRecord& c) {
      c.HOME = 1;
      c.INN = "7701000001";
    });
    second = addClient("ООО Второе", [](ClientsRecord& c) { c.HOME = 1; });
    romashka = addClient("ООО Ромашка", [](ClientsRecord& c) {
      c.INN = "7707083893";
      c.KPP = "770701001";
    });
    const Long accountant = addPerson("Бухова Б.Б.");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.L1 = accountant;
    });
    trade = addActivity("Торговля");
  }
  void statement(Long number, Date date, Byte action, const char* sum, Long enterprise = 0,
                 bool posted = true, Long kind = 0) {
    document<BankRecord>(Bank, [&](BankRecord& b) {
      b.NOMER = number;
      b.DATEX = date;
      b.ACTIONX = action;
      b.S1 = *Decimal::parse(sum);
      b.PAY = enterprise ? enterprise : own;
      b.POTREB = romashka;
      b.PROVODKA = posted;
      b.VID = kind;
    });
  }
  void order(Long number, Date date, Byte action, const char* sum, Long kind = 0) {
    document<KassRecord>(Kass, [&](KassRecord& k) {
      k.NOMER = number;
      k.DATEX = date;
      k.ACTIONX = action;
      k.SUMMA = *Decimal::parse(sum);
      k.PAY = own;
      k.SPISANO = 1;
      k.VID = kind;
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
  Long own = 0, second = 0, romashka = 0, trade = 0;
};

TEST_F(MoneyTurnoverTest, TheAccountsTurnoverAndItsBalances) {
  statement(1, Date::fromYmd(2007, 1, 31), 2, "1000.00");
  statement(2, Date::fromYmd(2007, 1, 31), 1, "200.00", 0, /*posted=*/false);
  statement(5, kFeb1, 2, "300.00");
  statement(6, Date::fromYmd(2007, 2, 10), 1, "150.55");
  statement(7, Date::fromYmd(2007, 2, 10), 2, "20.00", second);
  statement(8, Date::fromYmd(2007, 3, 1), 2, "5.00");
  struct Case {
    const char* what;
    int enterprise;  // the row of the enterprise list; 0 none chosen
    bool codes;
    const char* enterpriseLine;
    const char* closing;
    std::vector<std::string> lines;
    const char* totals;
  };
  const Case cases[] = {
      {"every enterprise",
       0,
       false,
       "ИНН 7701000001 ООО Свое",
       "1 169.45 руб.",
       {"5 01.02.2007 ООО Ромашка 300.00", "6 10.02.2007 ООО Ромашка 150.55",
        "7 10.02.2007 ООО Ромашка 20.00"},
       "Итого за период 320.00 150.55"},
      {"one enterprise, with the codes",
       2,
       true,
       "ИНН 7701000001 ООО Свое",
       "1 149.45 руб.",
       {"5 01.02.2007 ИНН 7707083893 КПП 770701001 300.00", "ООО Ромашка", "6 10.02.2007"},
       "Итого за период 300.00 150.55"},
      {"the other enterprise",
       1,
       false,
       "ООО Второе",
       "20.00 руб.",
       {"7 10.02.2007 ООО Ромашка 20.00"},
       "Итого за период 20.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Squeezed(
        print(Report_BBook, "Оборот по счету", {.start = kFeb1, .end = kFeb28, .choose = [&](int run) {
                                                  if (c.enterprise)
                                                    chooseFilter(run, "?LOC:F1", "?LOC:N1", c.enterprise);
                                                  if (c.codes) driver.press(run, "?LOC:FCOD");
                                                }}));
    EXPECT_NE(at(text, "Оборот по счету за период с 01.02.2007 г. по 28.02.2007 г."), std::string::npos)
        << text;
    EXPECT_NE(at(text, std::string("Предприятие: ") + c.enterpriseLine), std::string::npos) << text;
    EXPECT_NE(
        at(text, std::string("Входящий остаток: ") + (c.enterprise == 1 ? "0.00 руб." : "1 000.00 руб.")),
        std::string::npos)
        << text;
    EXPECT_NE(at(text, std::string("Исходящий остаток: ") + c.closing), std::string::npos) << text;
    expectInOrder(text, c.lines);
    if (!c.codes) {
      EXPECT_EQ(at(text, "ИНН 7707083893"), std::string::npos);
    }
    EXPECT_EQ(at(text, "5.00\n"), std::string::npos) << "after the period";
    EXPECT_NE(at(text, c.totals), std::string::npos) << text;
    EXPECT_NE(at(text, "Главный бухгалтер __________________ Бухова Б.Б."), std::string::npos) << text;
  }
}

// A statement of a direction neither receipt nor expense moves the balance
// as a receipt: so it prints, and the page adds up.
TEST_F(MoneyTurnoverTest, AStatementOfAnotherDirectionIsAReceipt) {
  statement(1, Date::fromYmd(2007, 1, 31), 2, "1000.00");
  statement(5, kFeb1, 2, "300.00");
  statement(6, Date::fromYmd(2007, 2, 10), 3, "40.00");
  statement(7, Date::fromYmd(2007, 2, 11), 1, "100.00");
  const std::string text =
      Squeezed(print(Report_BBook, "Оборот по счету", {.start = kFeb1, .end = kFeb28, .choose = [](int) {}}));
  EXPECT_NE(at(text, "Исходящий остаток: 1 240.00 руб."), std::string::npos) << text;
  EXPECT_NE(at(text, "6 10.02.2007 ООО Ромашка 40.00"), std::string::npos) << text;
  EXPECT_NE(at(text, "Итого за период 340.00 100.00"), std::string::npos) << text;
}

TEST_F(MoneyTurnoverTest, MoneyByDayOverCashStatementsOrBoth) {
  order(1, Date::fromYmd(2007, 1, 31), 2, "100.00");
  order(2, kFeb1, 1, "30.00");
  order(3, kFeb1, 2, "50.00");
  order(4, Date::fromYmd(2007, 2, 5), 2, "0.00");
  order(5, Date::fromYmd(2007, 2, 6), 2, "9.99", trade);
  statement(1, Date::fromYmd(2007, 1, 31), 1, "40.00");
  statement(2, kFeb1, 2, "200.00");
  statement(3, Date::fromYmd(2007, 2, 10), 1, "70.00");
  statement(4, Date::fromYmd(2007, 2, 11), 2, "66.00", 0, /*posted=*/false);
  statement(5, Date::fromYmd(2007, 3, 1), 2, "55.00");
  struct Case {
    const char* what;
    int money;  // the radio: 1 all, 2 cash, 3 statements
    bool oneKind;
    Date start, end;
    const char* title;
    const char* opening;
    const char* closing;
    std::vector<std::string> rows;
    const char* totals;
  };
  const Case cases[] = {
      {"statements",
       3,
       false,
       kFeb1,
       kFeb28,
       "Оборот безналичных денежных средств за период с 01.02.2007 г. по 28.02.2007 г.",
       "-40.00 руб.",
       "90.00 руб.",
       {"01.02.2007 Чт -40.00 200.00 200.00 160.00", "10.02.2007 Сб 160.00 70.00 -70.00 90.00"},
       "Итого за период 200.00 70.00 130.00"},
      {"cash",
       2,
       false,
       kFeb1,
       kFeb28,
       "Оборот наличных денежных средств за период с 01.02.2007 г. по 28.02.2007 г.",
       "100.00 руб.",
       "129.99 руб.",
       {"01.02.2007 Чт 100.00 50.00 30.00 20.00 120.00", "06.02.2007 Вт 120.00 9.99 9.99 129.99"},
       "Итого за период 59.99 30.00 29.99"},
      {"both, one kind",
       1,
       true,
       kFeb1,
       kFeb28,
       "Оборот денежных средств за период с 01.02.2007 г. по 28.02.2007 г.",
       "0.00 руб.",
       "9.99 руб.",
       {"06.02.2007 Вт 9.99 9.99 9.99"},
       "Итого за период 9.99 9.99"},
      {"both",
       1,
       false,
       kFeb1,
       kFeb28,
       "Оборот денежных средств за период с 01.02.2007 г. по 28.02.2007 г.",
       "60.00 руб.",
       "219.99 руб.",
       {"01.02.2007 Чт 60.00 250.00 30.00 220.00 280.00", "06.02.2007 Вт 280.00 9.99 9.99 289.99",
        "10.02.2007 Сб 289.99 70.00 -70.00 219.99"},
       "Итого за период 259.99 100.00 159.99"},
      {"a period without documents",
       1,
       false,
       Date::fromYmd(2007, 4, 1),
       Date::fromYmd(2007, 4, 30),
       "Оборот денежных средств за период с 01.04.2007 г. по 30.04.2007 г.",
       "274.99 руб.",
       "274.99 руб.",
       {"01.04.2007 Вс 274.99 274.99", "30.04.2007 Пн 274.99 274.99"},
       "Итого за период\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Squeezed(
        print(Report_ObrDS, "Оборот денег по дням", {.start = c.start, .end = c.end, .choose = [&](int run) {
                                                       driver.chooseItem(run, "?LOC:VID", c.money);
                                                       if (c.oneKind)
                                                         chooseFilter(run, "?LOC:FVD", "?LOC:NVD", 1);
                                                     }}));
    EXPECT_NE(at(text, c.title), std::string::npos) << text;
    EXPECT_NE(at(text, "Предприятие: ИНН 7701000001 ООО Свое"), std::string::npos) << text;
    EXPECT_NE(at(text, "Входящий остаток на " + DateText(c.start) + " г. : " + c.opening), std::string::npos)
        << text;
    EXPECT_NE(at(text, "Исходящий остаток на " + DateText(c.end) + " г. : " + c.closing), std::string::npos)
        << text;
    expectInOrder(text, c.rows);
    EXPECT_EQ(at(text, "05.02.2007"), std::string::npos) << "a day of nothing";
    EXPECT_NE(at(text, c.totals), std::string::npos) << text;
  }
}

}  // namespace
