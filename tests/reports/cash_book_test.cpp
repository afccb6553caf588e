// The cash book: its balances before and after the period, the orders of
// the period in their order with their parties and accounts, the counts in
// words, and the own enterprise's filter over all of it.

#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "reports/cash_book.h"
#include "platform/runtime/codepage.h"
#include "tests/reports/register_fixture.h"
#include "tests/reports/report_months.h"
#include "tests/support/file_size_limit.h"

namespace {

class CashBookTest : public RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    own = addClient("ООО Свое", [](ClientsRecord& c) {
      c.INN = "7701000001";
      c.HOME = 1;
    });
    second = addClient("ООО Второе", [](ClientsRecord& c) { c.HOME = 1; });
    const Long romashka = addClient("ООО Ромашка");
    const Long payer = addPerson("Петров П.П.");
    const Long cashier = addPerson("Кассирова К.К.");
    const Long accountant = addPerson("Бухова Б.Б.");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.L_KA = cashier;
      s.L1 = accountant;
    });
    order(2, 1, Date::fromYmd(2007, 1, 31), "500.00", own);
    order(1, 2, Date::fromYmd(2007, 1, 15), "120.50", own);
    order(2, 7, kFeb1, "100.00", own, [&](KassRecord& k) {
      k.POTREB = romashka;
      k.LIZ = payer;
      k.KS = "50.01";
    });
    order(1, 3, kFeb1, "30.25", own, [](KassRecord& k) { k.KS = "50.01"; });
    order(2, 2, kFeb1, "10.00", own, [](KassRecord& k) { k.KS = "62.01"; });
    order(2, 9, kFeb28, "1.01", second);
    order(2, 10, kFeb28, "50.00", own, [](KassRecord& k) { k.SPISANO = 0; });
    order(2, 11, Date::fromYmd(2007, 3, 1), "70.00", own);
  }
  void order(Byte action, Long number, Date date, const char* sum, Long enterprise,
             const std::function<void(KassRecord&)>& more = {}) {
    document<KassRecord>(Kass, [&](KassRecord& k) {
      k.ACTIONX = action;
      k.NOMER = number;
      k.DATEX = date;
      k.SUMMA = *Decimal::parse(sum);
      k.PAY = enterprise;
      k.SPISANO = 1;
      if (more) more(k);
    });
  }
  Long own = 0, second = 0;
};

TEST_F(CashBookTest, BalancesLinesAndCountsOfThePeriod) {
  struct Case {
    const char* what;
    Date start, end;
    int enterprise;  // the row of the enterprise list; 0 none chosen
    const char* enterpriseLine;
    const char* opening;
    const char* closing;
    std::vector<std::string> lines;  // in this order
    const char* totals;
    const char* receipts;
    const char* expenses;
  };
  const Case cases[] = {
      {"every enterprise",
       kFeb1,
       kFeb28,
       0,
       "ИНН 7701000001 ООО Свое",
       "379.50 руб.",
       "460.26 руб.",
       {"Прих.орд. 2 62.01 10.00", "Прих.орд. 7 Петров П.П. 50.01 100.00", "ООО Ромашка",
        "Расх.орд. 3 50.01 30.25", "Прих.орд. 9 1.01\n28.02.2007"},
       "Итого за период 111.01 30.25",
       "Приходных: Три",
       "Расходных: Один"},
      {"the other own enterprise",
       kFeb1,
       kFeb28,
       1,
       "ООО Второе",
       "0.00 руб.",
       "1.01 руб.",
       {"Прих.орд. 9 1.01"},
       "Итого за период 1.01",
       "Приходных: Один",
       "Расходных:\n"},
      {"the settings' enterprise",
       kFeb1,
       kFeb28,
       2,
       "ИНН 7701000001 ООО Свое",
       "379.50 руб.",
       "459.25 руб.",
       {"Прих.орд. 2", "Прих.орд. 7", "Расх.орд. 3"},
       "Итого за период 110.00 30.25",
       "Приходных: Два",
       "Расходных: Один"},
      {"a period without orders",
       Date::fromYmd(2007, 4, 1),
       Date::fromYmd(2007, 4, 30),
       0,
       "ИНН 7701000001 ООО Свое",
       "530.26 руб.",
       "530.26 руб.",
       {},
       "Итого за период\n",
       "Приходных:\n",
       "Расходных:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Squeezed(
        print(Report_KBook, "Кассовая книга", {.start = c.start, .end = c.end, .choose = [&](int run) {
                                                 if (c.enterprise != 0)
                                                   chooseFilter(run, "?LOC:F1", "?LOC:N1", c.enterprise);
                                               }}));
    EXPECT_NE(at(text, "Кассовая книга за период с " +
                           std::string(c.start == kFeb1 ? "1 февраля 2007 г. по 28 февраля 2007 г."
                                                        : "1 апреля 2007 г. по 30 апреля 2007 г.")),
              std::string::npos)
        << text;
    EXPECT_NE(at(text, std::string("Предприятие: ") + c.enterpriseLine), std::string::npos) << text;
    EXPECT_NE(at(text, "Входящий остаток на " + DateText(c.start) + " г. : " + c.opening), std::string::npos)
        << text;
    EXPECT_NE(at(text, "Исходящий остаток на " + DateText(c.end) + " г. : " + c.closing), std::string::npos)
        << text;
    size_t last = 0;
    for (const std::string& line : c.lines) {
      const size_t found = at(text, line);
      ASSERT_NE(found, std::string::npos) << line << "\n" << text;
      EXPECT_GT(found, last) << line;
      last = found;
    }
    EXPECT_EQ(at(text, "70.00"), std::string::npos) << "an order after the period";
    EXPECT_EQ(at(text, "50.00"), std::string::npos) << "an unposted order";
    EXPECT_NE(at(text, c.totals), std::string::npos) << text;
    EXPECT_NE(at(text, c.receipts), std::string::npos) << text;
    EXPECT_NE(at(text, c.expenses), std::string::npos) << text;
    EXPECT_NE(at(text, "Кассир ________________ Кассирова К.К."), std::string::npos) << text;
    EXPECT_NE(at(text, "Главный бухгалтер __________________ Бухова Б.Б."), std::string::npos) << text;
    EXPECT_NE(at(text, "Лист ________"), std::string::npos);
  }
}

// The progress goes by the orders the walk reads, those of the period (the
// balance before it is summed at once): counted against orders dated after
// it too, it crept to a few percent and then jumped to the end.
TEST_F(CashBookTest, ProgressCountsTheOrdersOfThePeriod) {
  onThread([&] {
    auto& kass = Kass();
    ASSERT_EQ(kass.open(), Status::Ok);
    ASSERT_EQ(fillTable(kass.file(), 93,
                        [&](int i) {
                          kass.rec.NUMBER = 100 + i;
                          kass.rec.NOMER = 100 + i;
                          kass.rec.DATEX = Date::fromYmd(2007, 4, 1 + i % 30);
                          kass.rec.ACTIONX = 2;
                          kass.rec.SUMMA = Decimal(1);
                          kass.rec.PAY = own;
                          kass.rec.SPISANO = 1;
                        }),
              Status::Ok);
    const FreshWorkFile workFile;
    TableOpen work(WorkFile()), setUp(::SetUp()), clients(Clients()), own2(Clients2());
    LoadSetUp();
    CashBook book(kFeb1, kFeb28);
    report::Computation computation = book.computation();
    std::vector<int> percents;
    report::Computed step;
    while ((step = computation.step()) == report::Computed::More) percents.push_back(computation.percent());
    EXPECT_EQ(step, report::Computed::Done);
    // Five orders in February; the two of January and those after it are not walked.
    EXPECT_EQ(percents, (std::vector<int>{20, 40, 60, 80, 99}));
    kass.close();
  });
}

// The balance before the period takes the orders its lines would: posted
// ones alone, of the chosen enterprise and activity kind, receipts less
// expenses; the closing balance goes on from it by the period's lines.
TEST_F(CashBookTest, TheOpeningBalanceTakesTheOrdersTheLinesWould) {
  const Date before = Date::fromYmd(2007, 1, 20);
  order(2, 30, before, "1000.00", own, [](KassRecord& k) { k.SPISANO = 0; });
  order(2, 31, before, "7.00", own, [](KassRecord& k) { k.VID = 3; });
  order(1, 32, before, "2.50", own, [](KassRecord& k) { k.VID = 3; });
  order(2, 33, before, "40.00", second, [](KassRecord& k) { k.VID = 3; });
  struct Case {
    const char* what;
    bool ownOnly;
    Long kind;  // 0 every kind
    const char *opening, *closing;
  };
  const Case cases[] = {
      {"every order", false, 0, "424.00", "504.76"},
      {"the own enterprise's", true, 0, "384.00", "463.75"},
      {"of one kind", false, 3, "44.50", "44.50"},
      {"the own enterprise's of one kind", true, 3, "4.50", "4.50"},
  };
  onThread([&] {
    TableOpen kass(Kass()), setUp(::SetUp()), clients(Clients()), own2(Clients2()), liza(Liza());
    LoadSetUp();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const FreshWorkFile workFile;
      CashBook book(kFeb1, kFeb28);
      book.oneEnterprise = c.ownOnly ? 1 : 0;
      book.enterprise = own;
      book.oneKind = c.kind != 0 ? 1 : 0;
      book.kind = c.kind;
      const report::Computation computation = book.computation();
      report::Computed step;
      while ((step = computation.step()) == report::Computed::More) {
      }
      ASSERT_EQ(step, report::Computed::Done);
      EXPECT_EQ(book.opening(), *Decimal::parse(c.opening));
      EXPECT_EQ(book.closing(), *Decimal::parse(c.closing));
    }
  });
}

// A disk that fills up while the book is computed: told, and no book with
// its balances counting orders its lines lack.
TEST_F(CashBookTest, ABookThatCannotBeWrittenIsNotPrinted) {
  onThread([&] {
    auto& kass = Kass();
    ASSERT_EQ(kass.open(), Status::Ok);
    ASSERT_EQ(fillTable(kass.file(), 3000,
                        [&](int i) {
                          kass.rec.NUMBER = 100 + i;
                          kass.rec.NOMER = 100 + i;
                          kass.rec.DATEX = Date::fromYmd(2007, 2, 1 + i % 28);
                          kass.rec.ACTIONX = 2;
                          kass.rec.SUMMA = Decimal(1);
                          kass.rec.PAY = own;
                          kass.rec.SPISANO = 1;
                          kass.rec.KS = "50.01";
                        }),
              Status::Ok);
  });
  const int thread = startThread(Report_KBook);
  const int ask = driver.waitWindow("Создать отчет ?");
  driver.set(ask, "?START", "01.02.2007");
  driver.set(ask, "?END", "28.02.2007");
  driver.press(ask, "?OK");
  const int run = driver.waitWindow("Создание отчета ...");
  // Files may grow no further than 64 KB from now on.
  FileSizeLimit limit(64 * 1024);
  driver.press(run, "?PAUSE");
  const std::string text = answerMessage("Ошибка", ui::button::Ok);
  limit.lift();
  EXPECT_EQ(text, " Не удалось выполнить операцию !");
  ASSERT_TRUE(ended(thread));
  for (const ui::WindowSpec& w : backend.screen().windows())
    EXPECT_EQ(w.title.find("Предварительный просмотр"), std::string::npos);
}

// An account that fills its field prints whole in its column, on more
// lines of smaller type, and two accounts alike in their first 30
// characters stay two.
TEST_F(CashBookTest, AnAccountThatFillsItsFieldPrintsWhole) {
  const std::string account = "62.01 Расчеты с покупателями/заказчиками";
  ASSERT_EQ(utf8Length(account), 40u);
  order(2, 20, kFeb1, "5.00", own, [&](KassRecord& k) { k.KS = account; });
  order(2, 21, kFeb1, "6.00", own, [&](KassRecord& k) { k.KS = "62.01 Расчеты с покупателями/заказчиком"; });
  print(Report_KBook, "Кассовая книга", {.start = kFeb1, .end = kFeb28, .choose = [](int) {}});
  ASSERT_FALSE(runs().empty());
  const std::vector<report::Page> pages = runs().back().pages;
  EXPECT_TRUE(PassPageCheck(pages));
  auto blankless = [](const std::string& text) {
    std::string out;
    for (char c : text)
      if (c != ' ') out += c;
    return out;
  };
  std::string printed;
  for (const report::Page& p : pages)
    for (const report::Item* t : textsOf(p)) printed += blankless(t->text);
  EXPECT_NE(printed.find(blankless(account) + "5.00"), std::string::npos) << printed;
  EXPECT_NE(printed.find(blankless("62.01 Расчеты с покупателями/заказчиком") + "6.00"), std::string::npos)
      << printed;
}

}  // namespace
