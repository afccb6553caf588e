// The invoice journal and the register of bills: which documents each
// lists, the rows' numbers from the first one asked for, the count and sum
// under them, the counterparty's requisites and the row growing with them,
// and both run from their windows.
#include "reports/invoice_journal.h"

#include <gtest/gtest.h>

#include "core/load_setup.h"
#include "core/tables.h"
#include "tests/reports/stock_registers_fixture.h"
#include "tests/reports/report_months.h"

namespace {

class InvoiceJournalTest : public StockRegisterTest {
 protected:
  struct Run {
    std::vector<Row> rows;
    std::vector<std::string> lines;
    std::vector<report::Mil> heights;  // each row's, as printed
    report::Mil lineHeight = 0;
    std::vector<int> lineCounts;
  };
  Run journal(InvoiceJournal::Kind kind, const std::function<void(InvoiceJournal&)>& set = {}) {
    Run out;
    onThread([&] {
      RelationsOpen partiesOpen(Clients2().relations());
      TableOpen shetOpen(Shet()), clientsOpen(Clients()), setUpOpen(::SetUp()), vidOpen(Vid());
      LoadSetUp();
      InvoiceJournal j(kind, kApr1, kApr30);
      if (set) set(j);
      j.prepare();
      report::ReportEngine engine(j.layout);
      const int text = j.layout.find("LOC:CLIENTS");
      if (j.source().open())
        while (j.source().next()) {
          j.record(engine);
          out.heights.push_back(j.layout.band(j.rowBand()).height());
          out.lineCounts.push_back(j.layout.lineCount(text));
          out.lineHeight = j.layout.lineHeight(text);
        }
      engine.finish();
      std::vector<report::Page> pages;
      for (const report::PageRef& p : engine.pages()) pages.push_back(p.load());
      out.rows = rowsOf(pages, j.layout, "LOC:NPP2");
      out.lines = textLines(pages);
    });
    return out;
  }
  static std::vector<std::string> column(const Run& r, const char* name) {
    std::vector<std::string> out;
    for (const Row& row : r.rows) out.push_back(row.count(name) ? row.at(name) : "");
    return out;
  }
};

TEST_F(InvoiceJournalTest, TheJournalTakesMarkedPostedInvoicesTheRegisterEveryNumberedDocument) {
  const Long trade = addActivity("Торговля");
  auto doc = [&](Long number, Long invoice, Byte direction, Date date, Byte posted = 1, Byte mark = 1,
                 Long kind = 0) {
    addDocument([&](ShetRecord& s) {
      s.NOMER = number;
      s.NOMER_F = invoice;
      s.ACTIONX = direction;
      s.DATEX = date;
      s.DATE_F = date;
      s.SPISANO = posted;
      s.F_SF = mark;
      s.F_SALE = 0;
      s.VID = kind;
      s.S1 = Decimal(10);
    });
  };
  doc(1, 101, 1, kApr1);
  doc(2, 102, 1, kApr30, 0);     // not posted
  doc(3, 103, 1, kApr30, 1, 0);  // not for the journal
  doc(4, 104, 2, Date::fromYmd(2007, 4, 15));
  doc(5, 105, 1, Date::fromYmd(2007, 5, 1));
  doc(0, 106, 1, Date::fromYmd(2007, 4, 15));  // no number of its own
  doc(7, 107, 1, Date::fromYmd(2007, 4, 10), 1, 1, trade);
  // Invoice date apart from the document's: the journal goes by the
  // invoice's, the register by the document's.
  addDocument([](ShetRecord& s) {
    s.NOMER = 8;
    s.NOMER_F = 108;
    s.ACTIONX = 1;
    s.DATEX = Date::fromYmd(2007, 3, 31);
    s.DATE_F = kApr1;
  });

  struct Case {
    InvoiceJournal::Kind kind;
    Byte direction;
    Byte filter;
    Long vid;
    std::vector<std::string> numbers;
  } cases[] = {
      {InvoiceJournal::Invoices, 1, 0, 0, {"101", "108", "107", "106"}},
      {InvoiceJournal::Invoices, 2, 0, 0, {"104"}},
      {InvoiceJournal::Invoices, 1, 1, trade, {"107"}},
      {InvoiceJournal::Bills, 1, 0, 0, {"1", "7", "2", "3"}},
      {InvoiceJournal::Bills, 2, 0, 0, {"4"}},
      {InvoiceJournal::Bills, 1, 1, 0, {"1", "2", "3"}},
  };
  for (const Case& c : cases) {
    const Run r = journal(c.kind, [&](InvoiceJournal& j) {
      j.direction = c.direction;
      j.kinds.on = c.filter;
      j.kinds.kind = c.vid;
    });
    EXPECT_EQ(column(r, "NUMBER"), c.numbers) << c.kind << " " << int(c.direction) << " " << c.vid;
  }
}

TEST_F(InvoiceJournalTest, RowsAreNumberedFromTheFirstOneAndCountedFromOne) {
  for (auto [invoice, sum] : {std::pair{Long(1), "100.10"}, {Long(2), "200.20"}, {Long(3), "0.03"}})
    addDocument([&](ShetRecord& s) {
      s.NOMER_F = invoice;
      s.ACTIONX = 2;
      s.DATE_F = Date::fromYmd(2007, 4, 2);
      s.S1 = *Decimal::parse(sum);
    });
  const Run r = journal(InvoiceJournal::Invoices, [](InvoiceJournal& j) {
    j.direction = 2;
    j.firstRow = 7;
  });
  EXPECT_EQ(column(r, "LOC:NPP2"), (std::vector<std::string>{"7", "8", "9"}));
  EXPECT_EQ(column(r, "SHE:S1"), (std::vector<std::string>{"100.10", "200.20", "0.03"}));
  EXPECT_EQ(r.rows.back().at("LOC:ITOG"), "Итого c 01.04.2007 г. по 30.04.2007 г. документов: 3 на сумму:");
  EXPECT_EQ(r.rows.back().at("TOTAL:S1"), "300.33");
  for (const char* text : {"Журнал учета входящих счетов - фактур за период c 01.04.2007 г. по 30.04.2007 г.",
                           "Предприятие:", "ИНН 7701000001 КПП 770101001 ООО Свое", "Счет - фактура"})
    EXPECT_TRUE(holds(r.lines, text)) << text;
  EXPECT_TRUE(journal(InvoiceJournal::Bills, [](InvoiceJournal& j) { j.direction = 2; }).rows.empty())
      << "none of them has a number of its own";
}

TEST_F(InvoiceJournalTest, TheRowGrowsWithTheCounterpartysRequisites) {
  const Long plain = addClient("Иванов");
  const Long full = addClient(
      "Общество с ограниченной ответственностью Торговый дом Северо-Западная оптовая компания "
      "продовольственных и промышленных товаров и услуг",
      [](ClientsRecord& c) {
        c.INN = "7704000004";
        c.KPP = "770401001";
      });
  Long invoice = 0;
  for (Long who : {plain, full, Long(999)})
    addDocument([&](ShetRecord& s) {
      s.NOMER_F = ++invoice;
      s.ACTIONX = 1;
      s.DATE_F = kApr1;
      s.POTREB = who;
    });
  const Run r = journal(InvoiceJournal::Invoices);
  ASSERT_EQ(r.heights.size(), 3u);
  EXPECT_EQ(r.rows[0].at("LOC:CLIENTS"), "Иванов");
  EXPECT_EQ(r.lineCounts[0], 1);
  EXPECT_EQ(r.heights[0], 165);
  const int n = r.lineCounts[1];
  EXPECT_GE(n, 3) << r.rows[1].at("LOC:CLIENTS");
  EXPECT_EQ(r.rows[1].at("LOC:CLIENTS").rfind("ИНН 7704000004 КПП 770401001 Общество", 0), 0u);
  EXPECT_EQ(r.heights[1], n * r.lineHeight + 6 + 6 * n);
  EXPECT_EQ(r.rows[2].count("LOC:CLIENTS"), 0u) << "a counterparty that is gone";
  EXPECT_EQ(r.heights[2], 165);
}

TEST_F(InvoiceJournalTest, FromTheirWindowsTheOtherDirectionIsTitledSo) {
  addDocument([](ShetRecord& s) {
    s.NOMER = 31;
    s.NOMER_F = 131;
    s.ACTIONX = 2;
    s.DATEX = s.DATE_F = Date::fromYmd(2007, 4, 20);
    s.S1 = Decimal::fromUnits(4567890, 2);
    s.POTREB = 0;
  });
  struct Case {
    Procedure procedure;
    const char* title;
    const char* heading;
    const char* number;
  } cases[] = {
      {Report_SaleSF, "Журнал учета счетов - фактур",
       "Журнал учета входящих счетов - фактур за период c 01.04.2007 г. по 30.04.2007 г.", "131"},
      {Report_SaleShet, "Реестр счетов",
       "Реестр полученных счетов за период c 01.04.2007 г. по 30.04.2007 г.", "31"},
  };
  for (const Case& c : cases) {
    startThread(c.procedure);
    int ask = driver.waitWindow("Создать отчет ?");
    EXPECT_EQ(driver.text(ask, "?TITLE"), c.title);
    driver.set(ask, "?START", "01.04.2007");
    driver.set(ask, "?END", "30.04.2007");
    driver.press(ask, "?OK");
    int run = driver.waitWindow("Создание отчета ...");
    driver.press(run, "?LOC:ACTION:RADIO2");
    driver.press(run, "?PAUSE");
    int preview = driver.waitWindow(std::string("Предварительный просмотр -> (") + c.title + ")");
    const std::string text = savedText(preview);
    EXPECT_NE(text.find(c.heading), std::string::npos) << text;
    const std::string row = lineWith(text, "20.04.2007");
    EXPECT_NE(row.find(c.number), std::string::npos) << row;
    EXPECT_NE(row.find("45678.90"), std::string::npos) << row;
    EXPECT_NE(lineWith(text, "документов: 1 на сумму:").find("45678.90"), std::string::npos) << text;
    EXPECT_NE(text.find("Главный бухгалтер"), std::string::npos);
  }
}

}  // namespace
