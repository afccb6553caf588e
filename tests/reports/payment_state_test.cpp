// The payment state of the stock documents: what the cash orders and bank
// statements paid of each document, the share and the debt, the degree of
// payment chosen, the counterparty groups with their totals and paid shares,
// a work file that cannot be written, and a run from the window.
#include "reports/payment_state.h"

#include <gtest/gtest.h>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "tests/platform/store/statements_run.h"
#include "tests/reports/stock_registers_fixture.h"
#include "tests/reports/report_months.h"
#include "tests/support/file_size_limit.h"

namespace {

const Date kWithin = Date::fromYmd(2007, 5, 10);

class PaymentStateTest : public StockRegisterTest {
 protected:
  Long document(Long number, const char* sum, Byte direction = 1, Long client = 0, Date date = kWithin,
                Byte posted = 1, Long kind = 0) {
    return addDocument([&](ShetRecord& s) {
      s.NOMER = number;
      s.ACTIONX = direction;
      s.DATEX = date;
      s.S1 = *Decimal::parse(sum);
      s.SPISANO = posted;
      s.VID = kind;
      if (client) s.POTREB = client;
    });
  }
  void cash(Long document, Byte direction, const char* sum, Byte posted = 1, Date date = kWithin) {
    add<KassRecord>(Kass, [&](KassRecord& k) {
      k.SHET = document;
      k.ACTIONX = direction;
      k.SUMMA = *Decimal::parse(sum);
      k.SPISANO = posted;
      k.DATEX = date;
    });
  }
  void statement(Long document, Byte direction, const char* sum, Byte posted = 1, Date date = kWithin) {
    add<BankRecord>(Bank, [&](BankRecord& b) {
      b.SHET = document;
      b.ACTIONX = direction;
      b.S1 = *Decimal::parse(sum);
      b.PROVODKA = posted;
      b.DATEX = date;
    });
  }

  struct Run {
    bool ok = false;
    std::vector<Row> rows;
    std::vector<std::string> lines;
    Row totals;  // the group footers' and the closing's, by name (the last group's)
  };
  // `use` on a thread of its own with the register's tables open.
  void onRegister(const std::function<void(PaymentState&)>& use) {
    onThread([&] {
      NewWorkFileName();
      RelationsOpen bankOpen(Bank().relations());
      TableOpen workOpen(WorkFile()), kassOpen(Kass()), setUpOpen(::SetUp()), shetOpen(Shet()),
          clientsOpen(Clients()), vidOpen(Vid());
      LoadSetUp();
      PaymentState p(kMay1, kMay31);
      use(p);
    });
  }
  Run state(Byte degree, const std::function<void(PaymentState&)>& set = {}) {
    Run out;
    onRegister([&](PaymentState& p) {
      p.degree = degree;
      if (set) set(p);
      out.ok = p.prepare();
      if (!out.ok) return;
      const auto pages = layOut(p);
      out.rows = rowsOf(pages, p.layout, "NPP");
      out.lines = textLines(pages);
      for (const report::Page& pg : pages)
        for (const report::Item* it : textsOf(pg)) {
          const std::string& name = p.layout.control(it->control).name;
          if (name.rfind("GROUP:", 0) == 0 || name.rfind("TOTAL:", 0) == 0) out.totals[name] = it->text;
        }
    });
    return out;
  }
  static std::string cell(const Row& row, const char* name) { return row.count(name) ? row.at(name) : ""; }
  static std::vector<std::string> numbers(const Run& r) {
    std::vector<std::string> out;
    for (const Row& row : r.rows) out.push_back(cell(row, "SHE:NOMER"));
    return out;
  }
};

TEST_F(PaymentStateTest, WhatTheCashAndBankPaidAndWhereItIsListed) {
  struct Case {
    const char* what;
    std::function<void(Long)> pay;
    std::vector<std::string> cells;  // cash, bank, paid, %, debt
    bool paid;
  } cases[] = {
      {"fully paid",
       [&](Long d) { cash(d, 2, "600.00"), statement(d, 2, "400.00"); },
       {"600.00", "400.00", "1 000.00", "100.00", ""},
       true},
      {"the bank's unposted",
       [&](Long d) { cash(d, 2, "600.00"), statement(d, 2, "400.00", 0); },
       {"600.00", "", "600.00", "60.00", "400.00"},
       false},
      {"a refund paid out",
       [&](Long d) { cash(d, 2, "600.00"), cash(d, 1, "50.00"); },
       {"550.00", "", "550.00", "55.00", "450.00"},
       false},
      {"overpaid, after the period",
       [&](Long d) { statement(d, 2, "1200.00", 1, Date::fromYmd(2008, 1, 9)); },
       {"", "1 200.00", "1 200.00", "120.00", "-200.00"},
       true},
      {"nothing", [](Long) {}, {"", "", "", "", "1 000.00"}, false},
  };
  for (const Case& c : cases) {
    onThread([] {
      for (TableFile* t : {&Shet().file(), &Kass().file(), &Bank().file()}) {
        ASSERT_EQ(t->open(), Status::Ok);
        ASSERT_EQ(t->empty(), Status::Ok);
      }
    });
    c.pay(document(1, "1000.00"));
    for (Byte degree : {1, 2, 3}) {
      const Run r = state(degree);
      ASSERT_TRUE(r.ok);
      const bool listed = degree == 1 || (degree == 2) == c.paid;
      ASSERT_EQ(r.rows.size(), listed ? 1u : 0u) << c.what << " " << int(degree);
      if (!listed) continue;
      const Row& row = r.rows[0];
      EXPECT_EQ(
          (std::vector<std::string>{cell(row, "WOR:MINUS"), cell(row, "WOR:PLUS"), cell(row, "LOC:OSUMMA"),
                                    cell(row, "LOC:PROCENT"), cell(row, "LOC:DSUMMA")}),
          c.cells)
          << c.what;
    }
  }
}

// The register prints the document's waybill and invoice and its total as
// the document holds them, while the work file's row holds only the
// document, its date, number, party and kind and the two paid sums.
TEST_F(PaymentStateTest, TheDocumentIsPrintedWholeAndTheWorkRowHoldsOnlyItsOwnFields) {
  const Long number = addDocument([&](ShetRecord& s) {
    s.NOMER = 7;
    s.ACTIONX = 1;
    s.DATEX = kWithin;
    s.S1 = *Decimal::parse("1000.00");
    s.SPISANO = 1;
    s.NOMER_N = 71;
    s.DATE_N = Date::fromYmd(2007, 5, 11);
    s.NOMER_F = 72;
    s.DATE_F = Date::fromYmd(2007, 5, 12);
  });
  cash(number, 2, "250.00");
  // The rows as the walk wrote them, read before the register prints them.
  std::vector<PaymentStateLineRecord> rows;
  onRegister([&](PaymentState& p) {
    ASSERT_TRUE(p.prepare());
    PaymentStateLineRecord line{};
    TableFile file(PaymentStateLineTable, &line);
    file.setNameHook([] { return WorkFileName; });
    ASSERT_EQ(file.open(), Status::Ok);
    file.setOrder(-1);
    while (file.next() == Status::Ok) rows.push_back(line);
  });
  const Run r = state(1);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.rows.size(), 1u);
  const Row& row = r.rows[0];
  EXPECT_EQ(
      (std::vector<std::string>{cell(row, "SHE:NOMER"), cell(row, "SHE:NOMER_N"), cell(row, "SHE:DATE_N"),
                                cell(row, "SHE:NOMER_F"), cell(row, "SHE:DATE_F"), cell(row, "SHE:S1")}),
      (std::vector<std::string>{"7", "71", "11.05.2007", "72", "12.05.2007", "1 000.00"}));
  ASSERT_EQ(rows.size(), 1u);
  const PaymentStateLineRecord& w = rows[0];
  EXPECT_EQ(w.NUMBER, number);
  EXPECT_EQ(w.NOMER, 7);
  EXPECT_EQ(w.DATEX, kWithin);
  EXPECT_EQ(Decimal(w.MINUS), *Decimal::parse("250.00"));
  EXPECT_TRUE(Decimal(w.PLUS).isZero());
}

// Many documents, their payments summed a batch of documents at a time:
// numbered one after another, with receipts and payments of no document
// numbered between them, or far apart. What each was paid is its own
// payments' whatever else lies among its numbers.
TEST_F(PaymentStateTest, WhatManyDocumentsWerePaidWhereverTheirNumbersLie) {
  const int kDocuments = 70;  // more than are summed at once
  for (const Long step : {1, 3, 100}) {
    SCOPED_TRACE(step);
    onThread([&] {
      auto& shet = Shet();
      auto& kass = Kass();
      auto& bank = Bank();
      for (TableFile* t : {&shet.file(), &kass.file(), &bank.file()}) {
        ASSERT_EQ(t->open(), Status::Ok);
        ASSERT_EQ(t->empty(), Status::Ok);
      }
      // Each listed issue i: its number, and for step > 1 a receipt after it
      // and then a number of no document.
      const int per = step == 1 ? 1 : 2;
      auto number = [&](int n) { return Long(1000 + (n / per + 1) * step); };
      ASSERT_EQ(fillTable(shet.file(), kDocuments * per,
                          [&](int n) {
                            const bool listed = n % per == 0;
                            ShetRecord& s = shet.rec;
                            s.NUMBER = number(n) + (listed ? 0 : 1);
                            s.NOMER = (listed ? 0 : 500) + n / per + 1;
                            s.ACTIONX = listed ? 1 : 2;
                            s.DATEX = kWithin;
                            s.S1 = *Decimal::parse(listed ? "1000.00" : "10.00");
                            s.SPISANO = 1;
                            s.POTREB = buyer;
                          }),
                Status::Ok);
      // The issue's own: its number in roubles by cash, a rouble paid back
      // through the bank, 500 unposted; the receipt's and the stray ones.
      struct Payment {
        int shift;
        Byte direction;
        int roubles;  // -1: the place
        Byte posted;
      };
      const std::vector<Payment> cash =
          step == 1 ? std::vector<Payment>{{0, 2, -1, 1}, {0, 2, 500, 0}}
                    : std::vector<Payment>{{0, 2, -1, 1}, {0, 2, 500, 0}, {1, 1, 7, 1}, {2, 2, 11, 1}};
      ASSERT_EQ(fillTable(kass.file(), kDocuments * int(cash.size()),
                          [&](int n) {
                            const Payment& p = cash[size_t(n) % cash.size()];
                            const int i = n / int(cash.size()) + 1;
                            KassRecord& k = kass.rec;
                            k.SHET = Long(1000 + i * step + p.shift);
                            k.ACTIONX = p.direction;
                            k.SUMMA = Decimal(p.roubles < 0 ? i : p.roubles);
                            k.SPISANO = p.posted;
                            k.DATEX = kWithin;
                          }),
                Status::Ok);
      ASSERT_EQ(fillTable(bank.file(), kDocuments * per,
                          [&](int n) {
                            const bool listed = n % per == 0;
                            BankRecord& b = bank.rec;
                            b.SHET = number(n) + (listed ? 0 : 1);
                            b.ACTIONX = listed ? 1 : 2;
                            b.S1 = Decimal(listed ? 1 : 3);
                            b.PROVODKA = 1;
                            b.DATEX = kWithin;
                          }),
                Status::Ok);
    });
    const Run r = state(1);
    ASSERT_EQ(r.rows.size(), size_t(kDocuments));
    for (int i = 1; i <= kDocuments; ++i) {
      const Row& row = r.rows[size_t(i - 1)];
      EXPECT_EQ(cell(row, "SHE:NOMER"), std::to_string(i));
      EXPECT_EQ(cell(row, "WOR:MINUS"), std::to_string(i) + ".00") << i;
      EXPECT_EQ(cell(row, "WOR:PLUS"), "-1.00") << i;
    }
  }
}

TEST_F(PaymentStateTest, OnlyPostedDocumentsOfTheDirectionWithinThePeriod) {
  const Long trade = addActivity("Торговля");
  document(1, "1.00", 1, 0, kMay1);
  document(2, "2.00", 1, 0, kMay31, 1, trade);
  document(3, "3.00", 1, 0, Date::fromYmd(2007, 6, 1));
  document(4, "4.00", 1, 0, Date::fromYmd(2007, 4, 30));
  document(5, "5.00", 1, 0, kWithin, 0);
  document(6, "6.00", 2);
  EXPECT_EQ(numbers(state(1)), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(numbers(state(1,
                          [&](PaymentState& p) {
                            p.kinds.on = 1;
                            p.kinds.kind = trade;
                          })),
            std::vector<std::string>{"2"});
  const Run receipts = state(1, [](PaymentState& p) { p.direction = 2; });
  EXPECT_EQ(numbers(receipts), std::vector<std::string>{"6"});
  EXPECT_TRUE(holds(receipts.lines,
                    "Расчеты по оплате приходных документов склада за период c 01.05.2007 г. по "
                    "31.05.2007 г."));
  EXPECT_TRUE(holds(receipts.lines, "ВСЕ"));
}

TEST_F(PaymentStateTest, GroupsByCounterpartyWithTotalsAndThePaidShareOfThem) {
  const Long twin = addClient("ООО Покупатель");  // the same name, another number
  const Long first = addClient("АО Альфа");
  const Long paidDoc = document(1, "100.00", 1, first);
  cash(paidDoc, 2, "100.00");
  document(2, "900.00", 1, first, Date::fromYmd(2007, 5, 3));
  cash(document(3, "10.00", 1, twin), 2, "2.50");
  const Long another = document(4, "20.00", 1, buyer);
  statement(another, 2, "5.00");
  const Run r = state(1);
  ASSERT_EQ(r.rows.size(), 4u);
  EXPECT_EQ(numbers(r), (std::vector<std::string>{"2", "1", "4", "3"}));
  std::vector<std::string> npp;
  for (const Row& row : r.rows) npp.push_back(cell(row, "NPP"));
  EXPECT_EQ(npp, (std::vector<std::string>{"1", "2", "3", "4"})) << "numbered across the groups";
  EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "ООО Покупатель"), 2) << "two groups of one name";
  EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "Итого по контрагенту"), 3);
  // The first group: 100 paid of 100, nothing of 900: 100 of 1 000 paid,
  // where the rows' shares would average 50.
  auto at = std::find(r.lines.begin(), r.lines.end(), "Итого по контрагенту");
  ASSERT_NE(at, r.lines.end());
  EXPECT_EQ(std::vector<std::string>(at + 1, at + 6),
            (std::vector<std::string>{"1 000.00", "100.00", "100.00", "10.00", "900.00"}));
  // The last group's and the period's: 107.50 of 1 030.00 paid, where the
  // shares 0, 100, 25 and 25 would average 37.50.
  for (auto [name, text] : {std::pair{"GROUP:S1", "10.00"},
                            {"GROUP:MINUS", "2.50"},
                            {"GROUP:OSUMMA", "2.50"},
                            {"GROUP:PROCENT", "25.00"},
                            {"GROUP:DSUMMA", "7.50"},
                            {"TOTAL:S1", "1 030.00"},
                            {"TOTAL:MINUS", "102.50"},
                            {"TOTAL:PLUS", "5.00"},
                            {"TOTAL:OSUMMA", "107.50"},
                            {"TOTAL:PROCENT", "10.44"},
                            {"TOTAL:DSUMMA", "922.50"}})
    EXPECT_EQ(cell(r.totals, name), text) << name;
}

// The register prepared again, as a second run of its window does: the
// same pages, each counterparty read no more often than the first time;
// and its rows read once more without preparing: the same pages again,
// each row with its own document.
TEST_F(PaymentStateTest, PreparedAgainOrReadAgainItPrintsTheSame) {
  Long number = 0;
  for (const char* name : {"АО Альфа", "ООО Бета", "ИП Гамма"}) {
    const Long party = addClient(name);
    for (const char* sum : {"10.00", "25.50", "7.25"}) document(++number, sum, 1, party);
  }
  std::vector<std::string> lines[3];
  int reads[2] = {};
  onRegister([&](PaymentState& p) {
    for (int run = 0; run < 2; ++run) {
      ASSERT_TRUE(p.prepare());
      const StatementsRun partyReads(Clients().file().database(), "Clients");
      lines[run] = textLines(layOut(p));
      reads[run] = partyReads.count();
    }
    lines[2] = textLines(layOut(p));
  });
  EXPECT_TRUE(holds(lines[0], "ИП Гамма"));
  EXPECT_TRUE(holds(lines[0], "25.50"));
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_EQ(lines[2], lines[0]);
  EXPECT_GT(reads[0], 0);
  EXPECT_LE(reads[1], reads[0]);
}

TEST_F(PaymentStateTest, GroupsComeInTheRussianOrderOfTheNames) {
  const char* names[] = {"ООО Бета", "Ёлкин", "ооо Альфа", "Абрамов", "Евсеев"};
  Long number = 0;
  for (const char* name : names) document(++number, "10.00", 1, addClient(name));
  const Run r = state(1);
  std::vector<std::string> groups;
  for (const std::string& line : r.lines)
    for (const char* name : names)
      if (line == name) groups.push_back(line);
  EXPECT_EQ(groups, (std::vector<std::string>{"Абрамов", "Евсеев", "Ёлкин", "ооо Альфа", "ООО Бета"}));
}

TEST_F(PaymentStateTest, AZeroTotalIsNoShareAndADocumentOfAGoneCounterpartyStillCounts) {
  const Long empty = document(1, "0.00", 1, 777);
  cash(empty, 2, "15.00");
  const Run r = state(2);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(cell(r.rows[0], "LOC:PROCENT"), "");
  EXPECT_EQ(cell(r.rows[0], "LOC:DSUMMA"), "-15.00");
}

// A disk that fills up while the rows are written: told, and nothing
// printed as if it were the whole register.
TEST_F(PaymentStateTest, RowsThatCannotBeWrittenAreNotPrinted) {
  onThread([&] {
    auto& shet = Shet();
    ASSERT_EQ(shet.open(), Status::Ok);
    ASSERT_EQ(fillTable(shet.file(), 3000,
                        [&](int i) {
                          shet.rec.NUMBER = 100 + i;
                          shet.rec.NOMER = i + 1;
                          shet.rec.POTREB = buyer;
                          shet.rec.DATEX = kWithin;
                          shet.rec.ACTIONX = 1;
                          shet.rec.S1 = Decimal(1);
                          shet.rec.SPISANO = 1;
                          shet.rec.OSNOVA = "Оплата по счету";
                        }),
              Status::Ok);
  });
  int t = startThread(Report_SOplat);
  int ask = driver.waitWindow("Создать отчет ?");
  driver.set(ask, "?START", "01.05.2007");
  driver.set(ask, "?END", "31.05.2007");
  driver.press(ask, "?OK");
  int run = driver.waitWindow("Создание отчета ...");
  FileSizeLimit limit(64 * 1024);
  driver.press(run, "?PAUSE");
  std::string text = answerMessage("Ошибка", ui::button::Ok);
  limit.lift();
  EXPECT_EQ(text, " Не удалось выполнить операцию !");
  ASSERT_TRUE(ended(t));
  for (const ui::WindowSpec& w : backend.screen().windows())
    EXPECT_EQ(w.title.find("Предварительный просмотр"), std::string::npos);
}

TEST_F(PaymentStateTest, FromItsWindowTheUnpaidOnes) {
  const Long paid = document(1, "300.00", 1, buyer);
  cash(paid, 2, "300.00");
  const Long unpaid = document(2, "700.00", 1, seller);
  statement(unpaid, 2, "100.00");
  startThread(Report_SOplat);
  int ask = driver.waitWindow("Создать отчет ?");
  EXPECT_EQ(driver.text(ask, "?TITLE"), "Расчеты по оплате");
  driver.set(ask, "?START", "01.05.2007");
  driver.set(ask, "?END", "31.05.2007");
  driver.press(ask, "?OK");
  int run = driver.waitWindow("Создание отчета ...");
  driver.press(run, "?LOC:F:RADIO3");
  driver.press(run, "?PAUSE");
  int preview = driver.waitWindow("Предварительный просмотр -> (Расчеты по оплате)");
  const std::string text = savedText(preview);
  for (const char* what :
       {"Расчеты по оплате расходных документов склада за период c 01.05.2007 г. по 31.05.2007 г.",
        "ЗАО Поставщик", "Итого по контрагенту", "ВСЕГО ЗА ПЕРИОД", "Оплата", "Долг"})
    EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
  EXPECT_NE(lineWith(text, "Вид деятельности:").find("ВСЕ"), std::string::npos);
  EXPECT_EQ(text.find("ООО Покупатель"), std::string::npos) << "paid in full";
  const std::string row = lineWith(text, "10.05.2007");
  for (const char* what : {"700.00", "100.00", "14.29", "600.00"})
    EXPECT_NE(row.find(what), std::string::npos) << what << "\n" << row;
}

}  // namespace
