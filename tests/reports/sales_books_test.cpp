// The sales and purchase books: which documents each lists and in which
// order, the VAT buckets under their columns and their totals to the
// kopeck, the enterprise's and counterparties' lines as the options make
// them, and a book run from its window to a PDF.
#include "reports/sales_books.h"

#include <gtest/gtest.h>

#include "core/load_setup.h"
#include "core/tables.h"
#include "tests/reports/stock_registers_fixture.h"
#include "tests/reports/report_months.h"

namespace {

class SalesBookTest : public StockRegisterTest {
 protected:
  struct Run {
    std::vector<Row> rows;
    std::vector<std::string> lines;
    Row totals;
  };
  // The book of `direction` laid out with the options `set` gives it.
  Run book(Byte direction, const std::function<void(SalesBook&)>& set = {}) {
    Run out;
    onThread([&] {
      RelationsOpen partiesOpen(Clients2().relations());
      TableOpen shetOpen(Shet()), clientsOpen(Clients()), setUpOpen(::SetUp()), vidOpen(Vid());
      LoadSetUp();
      SalesBook b(direction, kFeb1, kFeb28);
      if (set) set(b);
      b.prepare();
      const auto pages = layOut(b);
      out.rows = rowsOf(pages, b.layout, "SHE:DATE_F");
      out.lines = textLines(pages);
      for (const report::Page& p : pages)
        for (const report::Item* it : textsOf(p))
          if (b.layout.control(it->control).name.rfind("TOTAL:", 0) == 0)
            out.totals[b.layout.control(it->control).name] = it->text;
    });
    return out;
  }
  static std::vector<std::string> numbers(const Run& r) {
    std::vector<std::string> out;
    for (const Row& row : r.rows) out.push_back(row.count("SHE:NOMER_F") ? row.at("SHE:NOMER_F") : "");
    return out;
  }
};

TEST_F(SalesBookTest, ListsThePostedMarkedDocumentsOfItsDirectionByInvoiceDateAndNumber) {
  const Long trade = addActivity("Торговля"), service = addActivity("Услуги");
  auto doc = [&](Long number, Byte direction, Date invoice, Long kind = 0, Byte posted = 1, Byte mark = 1) {
    addDocument([&](ShetRecord& s) {
      s.NOMER_F = number;
      s.ACTIONX = direction;
      s.DATE_F = invoice;
      s.VID = kind;
      s.SPISANO = posted;
      s.F_SALE = mark;
      s.S1 = Decimal(100);
    });
  };
  doc(12, 1, kFeb28, trade);
  doc(11, 1, kFeb28, service);                   // the same date: before 12
  doc(13, 1, Date::fromYmd(2007, 3, 1), trade);  // the day after the period
  doc(9, 1, kFeb1, trade);
  doc(8, 1, Date::fromYmd(2007, 1, 31), trade);         // the day before
  doc(14, 1, Date::fromYmd(2007, 2, 10), trade, 0);     // not posted
  doc(15, 1, Date::fromYmd(2007, 2, 10), trade, 1, 0);  // not for the books
  doc(21, 2, Date::fromYmd(2007, 2, 10), service);
  doc(22, 2, Date::fromYmd(2007, 2, 10), trade, 0);

  struct Case {
    Byte direction;
    Byte filter;
    Long kind;
    std::vector<std::string> listed;
  } cases[] = {
      {1, 0, 0, {"№ 9", "№ 11", "№ 12"}},
      {1, 0, trade, {"№ 9", "№ 11", "№ 12"}},  // the list's kind without "В/Д": every kind
      {1, 1, trade, {"№ 9", "№ 12"}},
      {1, 1, service, {"№ 11"}},
      {2, 0, 0, {"№ 21"}},
      {2, 1, trade, {}},
  };
  for (const Case& c : cases) {
    const Run r = book(c.direction, [&](SalesBook& b) {
      b.kinds.on = c.filter;
      b.kinds.kind = c.kind;
    });
    EXPECT_EQ(numbers(r), c.listed) << int(c.direction) << " " << int(c.filter) << " " << c.kind;
  }
}

// The lines at 22 %, 20 % and 18 % in the basic columns, 10 % in its own,
// 0 % exempt, 5 % in the total alone.
TEST_F(SalesBookTest, TheStoredBucketsStandUnderTheirRatesAndAddUpToTheKopeck) {
  addDocument(
      [](ShetRecord& s) {
        s.NOMER_F = 1;
        s.ACTIONX = 1;
        s.DATE_F = Date::fromYmd(2007, 2, 5);
        s.SFOPLATA = Date::fromYmd(2007, 2, 7);
      },
      {{"18", "100.00", "18.00", "118.00"},
       {"20", "100.10", "20.02", "120.12"},
       {"10", "33.33", "3.33", "36.66"},
       {"0", "12.34", "0.00", "12.34"},
       {"5", "10.00", "0.50", "10.50"},
       {"22", "100.00", "22.00", "122.00"}});
  addDocument(
      [](ShetRecord& s) {
        s.NOMER_F = 2;
        s.ACTIONX = 1;
        s.DATE_F = Date::fromYmd(2007, 2, 6);
      },
      {{"18", "1000000.01", "180000.00", "1180000.01"}, {"10", "0.01", "0.00", "0.01"}});
  const Run r = book(1);
  ASSERT_EQ(r.rows.size(), 2u);
  const Row& first = r.rows[0];
  for (auto [name, text] : {std::pair{"SHE:DATE_F", "05.02.2007"},
                            {"SHE:NOMER_F", "№ 1"},
                            {"LOC:TCLIENT", "ООО Покупатель, Тула, ул. Мира, 5"},
                            {"CLI:INN", "7702000002"},
                            {"CLI:KPP", "770201001"},
                            {"SHE:SFOPLATA", "07.02.2007"},
                            {"SHE:S1", "419.62"},
                            {"SHE:S2", "300.10"},
                            {"SHE:S3", "60.02"},
                            {"SHE:S4", "33.33"},
                            {"SHE:S5", "3.33"},
                            {"SHE:S6", "12.34"}})
    EXPECT_EQ(first.count(name) ? first.at(name) : "", text) << name;
  EXPECT_EQ(r.rows[1].count("SHE:S5"), 0u) << "a VAT of nothing prints nothing";
  EXPECT_EQ(r.rows[1].at("SHE:S2"), "1000000.01");
  EXPECT_EQ(r.totals, (Row{{"TOTAL:S1", "1180419.64"},
                           {"TOTAL:S2", "1000300.11"},
                           {"TOTAL:S3", "180060.02"},
                           {"TOTAL:S4", "33.34"},
                           {"TOTAL:S5", "3.33"},
                           {"TOTAL:S6", "12.34"}}));
  // The heading over the basic bucket names every rate it holds.
  EXPECT_TRUE(holds(r.lines, "22, 20 или 18 процентов"));
  EXPECT_FALSE(holds(r.lines, "18 процентов"));
}

// The 0 % lines go under the exempt column, never under the 0 % one.
TEST_F(SalesBookTest, TheExemptSumStandsUnderItsColumnNumber) {
  addDocument(
      [](ShetRecord& s) {
        s.NOMER_F = 1;
        s.ACTIONX = 2;
        s.DATE_F = Date::fromYmd(2007, 2, 5);
      },
      {{"0", "55.55", "0.00", "55.55"}});
  for (auto [direction, zero, exempt] :
       {std::tuple{Byte(1), "( 7 )", "( 9 )"}, {Byte(2), "( 10 )", "( 12 )"}}) {
    report::Rect zeroBox{}, exemptBox{}, value{};
    int underZero = 0;
    onThread([&] {
      RelationsOpen partiesOpen(Clients2().relations());
      TableOpen setUpOpen(::SetUp()), vidOpen(Vid());
      LoadSetUp();
      SalesBook b(direction, kFeb1, kFeb28);
      b.prepare();
      const auto pages = layOut(b);
      for (const report::Item* it : textsOf(pages.at(0))) {
        if (it->text == zero) zeroBox = it->box;
        if (it->text == exempt) exemptBox = it->box;
        if (b.layout.control(it->control).name == "SHE:S6") value = it->box;
      }
      for (const report::Item* it : textsOf(pages.at(0)))
        if (it->box.y > zeroBox.y && it->box.x >= zeroBox.x && it->box.x < zeroBox.x + zeroBox.width)
          ++underZero;
    });
    if (direction == 1) {
      EXPECT_EQ(value.width, 0) << "a receipt is not in the sales book";
      continue;
    }
    EXPECT_GE(value.x, exemptBox.x);
    EXPECT_LE(value.x + value.width, exemptBox.x + exemptBox.width);
    EXPECT_EQ(underZero, 0);
  }
}

TEST_F(SalesBookTest, TheOptionsShapeTheEnterpriseAndCounterpartyLines) {
  const Long bare = addClient("ИП Иванов");
  addDocument([&](ShetRecord& s) {
    s.NOMER_F = 1;
    s.ACTIONX = 2;
    s.DATE_F = kFeb1;
    s.POTREB = bare;  // no address
  });
  addDocument([&](ShetRecord& s) {
    s.NOMER_F = 2;
    s.ACTIONX = 2;
    s.DATE_F = kFeb1;
    s.POTREB = 999;  // gone
  });
  Run r = book(2, [](SalesBook& b) { b.row = 15; });
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0].at("LOC:NOMER"), "15");
  EXPECT_EQ(r.rows[0].at("LOC:TCLIENT"), "ИП Иванов") << "no comma without an address";
  EXPECT_EQ(r.rows[1].at("LOC:NOMER"), "16");
  EXPECT_EQ(r.rows[1].count("LOC:TCLIENT"), 0u) << "a counterparty that is gone";
  for (const char* text : {"КНИГА ПОКУПОК", "Покупатель: ООО Свое, Москва, ул. Тверская, 1",
                           "Идентификационный номер и код причины постановки на учет налогоплательщика - "
                           "покупателя: 7701000001  /  770101001",
                           "Покупки за период c 01.02.2007 г. по 28.02.2007 г."})
    EXPECT_TRUE(holds(r.lines, text)) << text;
  EXPECT_FALSE(holds(r.lines, "Свидетельство 77 № 000123")) << "not asked for";

  addDocument([&](ShetRecord& s) {
    s.NOMER_F = 3;
    s.ACTIONX = 1;
    s.DATE_F = kFeb1;
  });
  r = book(1, [](SalesBook& b) {
    b.addresses = 0;
    b.certificate = 1;
  });
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].at("LOC:TCLIENT"), "ООО Покупатель");
  for (const char* text : {"КНИГА ПРОДАЖ", "Продавец: ООО Свое",
                           "Продажи за период c 01.02.2007 г. по 28.02.2007 г.", "Свидетельство 77 № 000123"})
    EXPECT_TRUE(holds(r.lines, text)) << text;
}

TEST_F(SalesBookTest, WithoutTheEnterpriseItsLinesAreBlankAndTheBookRuns) {
  onThread([&] {
    TableOpen clients(Clients());
    Clients().clear();
    Clients().rec.NOMER = own;
    ASSERT_EQ(Clients().tryFetch(CLI::BY_NUMBER), Status::Ok);
    ASSERT_EQ(Clients().file().erase(), Status::Ok);
  });
  addDocument([](ShetRecord& s) {
    s.NOMER_F = 1;
    s.ACTIONX = 1;
    s.DATE_F = kFeb1;
  });
  const Run r = book(1, [](SalesBook& b) { b.certificate = 1; });
  EXPECT_EQ(r.rows.size(), 1u);
  for (const std::string& l : r.lines) {
    EXPECT_EQ(l.find("Продавец:"), std::string::npos);
    EXPECT_EQ(l.find("Идентификационный"), std::string::npos);
  }
  EXPECT_TRUE(holds(r.lines, "ВСЕГО"));
}

// A book of many pages: every page numbered at its top, the heading once,
// the total over every page's rows.
TEST_F(SalesBookTest, ALongBookNumbersItsPagesAndTotalsThemAll) {
  for (int i = 1; i <= 90; ++i)
    addDocument(
        [&](ShetRecord& s) {
          s.NOMER_F = i;
          s.ACTIONX = 1;
          s.DATE_F = Date::fromYmd(2007, 2, 1 + i % 28);
        },
        {{"18", "100.01", "18.00", "118.01"}});
  std::vector<report::Page> pages;
  Row totals;
  int rows = 0;
  onThread([&] {
    RelationsOpen partiesOpen(Clients2().relations());
    TableOpen setUpOpen(::SetUp()), vidOpen(Vid());
    LoadSetUp();
    SalesBook b(1, kFeb1, kFeb28);
    b.prepare();
    pages = layOut(b);
    rows = int(rowsOf(pages, b.layout, "SHE:DATE_F").size());
    for (const report::Page& p : pages)
      for (const report::Item* it : textsOf(p))
        if (b.layout.control(it->control).name.rfind("TOTAL:", 0) == 0)
          totals[b.layout.control(it->control).name] = it->text;
  });
  ASSERT_GE(pages.size(), 3u);
  EXPECT_EQ(rows, 90);
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto lines = textLines({pages[i]});
    EXPECT_TRUE(holds(lines, "Лист " + std::to_string(i + 1))) << i;
    EXPECT_EQ(holds(lines, "КНИГА ПРОДАЖ"), i == 0) << i;
  }
  EXPECT_EQ(totals.at("TOTAL:S1"), "10620.90");
  EXPECT_EQ(totals.at("TOTAL:S2"), "9000.90");
  EXPECT_EQ(totals.at("TOTAL:S3"), "1620.00");
}

TEST_F(SalesBookTest, ThePurchaseBookFromItsWindowToAPdf) {
  addDocument(
      [](ShetRecord& s) {
        s.NOMER_F = 77;
        s.ACTIONX = 2;
        s.DATE_F = Date::fromYmd(2007, 2, 14);
        s.DATE_N = Date::fromYmd(2007, 2, 15);
      },
      {{"18", "1000.00", "180.00", "1180.00"}, {"10", "200.00", "20.00", "220.00"}});
  addDocument([](ShetRecord& s) {
    s.NOMER_F = 5;
    s.ACTIONX = 2;
    s.DATE_F = Date::fromYmd(2007, 1, 14);  // before the period
    s.S1 = Decimal(999);
  });
  startThread(Report_SalePlus);
  int ask = driver.waitWindow("Создать отчет ?");
  EXPECT_EQ(driver.text(ask, "?TITLE"), "Книга покупок по отгрузке");
  driver.set(ask, "?START", "01.02.2007");
  driver.set(ask, "?END", "28.02.2007");
  driver.press(ask, "?OK");
  int run = driver.waitWindow("Создание отчета ...");
  EXPECT_EQ(driver.text(run, "?PAUSE"), "Создать");
  EXPECT_EQ(driver.text(run, "?PROGRESS:USERSTRING"), "Книга покупок");
  EXPECT_TRUE(driver.control(run, "?LOC:NVD").hidden);
  driver.press(run, "?LOC:FVD");
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(run, "?LOC:NVD").hidden; }));
  driver.press(run, "?LOC:FVD");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.control(run, "?LOC:NVD").hidden; }));
  driver.set(run, "?LOC:NOMER", "15");
  driver.press(run, "?LOC:FA");
  driver.press(run, "?PAUSE");
  int preview = driver.waitWindow("Предварительный просмотр -> (Книга покупок по отгрузке)");
  const std::string text = savedText(preview);
  for (const char* what : {"КНИГА ПОКУПОК", "Лист 1", "Покупатель: ООО Свое",
                           "Покупки за период c 01.02.2007 г. по 28.02.2007 г.", "В том числе",
                           "покупки, облагаемые налогом по ставке", "22, 20 или 18 процентов", "10 процентов",
                           "( 12 )", "Главный бухгалтер", "Индивидуальный предприниматель"})
    EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
  const std::string row = lineWith(text, "14.02.2007");
  for (const char* what : {"15", "15.02.2007", "ООО Покупатель", "7702000002", "1400.00", "1000.00", "180.00",
                           "200.00", "20.00"})
    EXPECT_NE(row.find(what), std::string::npos) << what << "\n" << row;
  EXPECT_EQ(row.find("Тула"), std::string::npos) << "addresses switched off";
  EXPECT_NE(lineWith(text, "№ 77"), "");
  EXPECT_EQ(text.find("999"), std::string::npos) << "a document before the period";
  const std::string total = lineWith(text, "ВСЕГО");
  EXPECT_NE(total.find("1400.00"), std::string::npos) << total;
}

}  // namespace
