// The register of stock documents: the posted documents of the chosen
// direction within the period, numbered, with their parties and kind and
// the grand total; the heading's kind line; a run from the menu's start.
#include "reports/stock_register.h"

#include <gtest/gtest.h>

#include "core/load_setup.h"
#include "core/tables.h"
#include "tests/reports/stock_registers_fixture.h"
#include "tests/reports/report_months.h"

namespace {

class StockRegisterReportTest : public StockRegisterTest {
 protected:
  struct Run {
    std::vector<Row> rows;
    std::vector<std::string> lines;
    std::string total;
  };
  Run registerOf(const std::function<void(StockRegister&)>& set = {}) {
    Run out;
    onThread([&] {
      RelationsOpen setUpOpen(::SetUp().relations());
      TableOpen shetOpen(Shet()), clientsOpen(Clients()), partiesOpen(Clients2()), vidOpen(Vid());
      LoadSetUp();
      StockRegister r(kMar1, kMar31);
      if (set) set(r);
      r.prepare();
      const auto pages = layOut(r);
      out.rows = rowsOf(pages, r.layout, "NPP");
      out.lines = textLines(pages);
      for (const report::Page& p : pages)
        for (const report::Item* it : textsOf(p))
          if (r.layout.control(it->control).name == "TOTAL:S1") out.total = it->text;
    });
    return out;
  }
  static std::vector<std::string> column(const Run& r, const char* name) {
    std::vector<std::string> out;
    for (const Row& row : r.rows) out.push_back(row.count(name) ? row.at(name) : "");
    return out;
  }
};

TEST_F(StockRegisterReportTest, ThePostedDocumentsOfTheDirectionWithinThePeriodByDateAndNumber) {
  const Long trade = addActivity("Торговля"), service = addActivity("Услуги");
  auto doc = [&](Long number, Byte direction, Date date, const char* sum, Long kind = 0, Byte posted = 1) {
    addDocument([&](ShetRecord& s) {
      s.NOMER = number;
      s.ACTIONX = direction;
      s.DATEX = date;
      s.S1 = *Decimal::parse(sum);
      s.VID = kind;
      s.SPISANO = posted;
      s.F_SALE = s.F_SF = 0;  // the register does not look at the marks
    });
  };
  doc(3, 1, kMar31, "0.01", trade);
  doc(2, 1, kMar31, "1000000.00", service);
  doc(1, 1, kMar1, "250.55", trade);
  doc(4, 1, Date::fromYmd(2007, 4, 1), "7.00", trade);
  doc(5, 1, Date::fromYmd(2007, 2, 28), "7.00", trade);
  doc(6, 1, Date::fromYmd(2007, 3, 10), "7.00", trade, 0);
  doc(7, 2, Date::fromYmd(2007, 3, 10), "30.00", service);

  struct Case {
    Byte direction;
    Byte filter;
    Long kind;
    std::vector<std::string> numbers;
    const char* total;
    const char* kindLine;
    const char* title;
  } cases[] = {
      {1,
       0,
       0,
       {"1", "2", "3"},
       "1 000 250.56",
       "ВСЕ",
       "Реестр расходных документов склада за период c 01.03.2007 г. по 31.03.2007 г."},
      {1,
       1,
       trade,
       {"1", "3"},
       "250.56",
       "Торговля",
       "Реестр расходных документов склада за период c 01.03.2007 г. по 31.03.2007 г."},
      {2,
       0,
       trade,
       {"7"},
       "30.00",
       "ВСЕ",
       "Реестр приходных документов склада за период c 01.03.2007 г. по 31.03.2007 г."},
      {1,
       1,
       99,
       {},
       "",
       "???",
       "Реестр расходных документов склада за период c 01.03.2007 г. по 31.03.2007 г."},
      // Not a direction: nothing, and the title says "приходных".
      {3,
       0,
       0,
       {},
       "",
       "ВСЕ",
       "Реестр приходных документов склада за период c 01.03.2007 г. по 31.03.2007 г."},
  };
  for (const Case& c : cases) {
    const Run r = registerOf([&](StockRegister& s) {
      s.direction = c.direction;
      s.kinds.on = c.filter;
      s.kinds.kind = c.kind;
    });
    const std::string what = std::to_string(c.direction) + " " + std::to_string(c.kind);
    EXPECT_EQ(column(r, "SHE:NOMER"), c.numbers) << what;
    std::vector<std::string> npp;
    for (size_t i = 1; i <= c.numbers.size(); ++i) npp.push_back(std::to_string(i));
    EXPECT_EQ(column(r, "NPP"), npp) << what;
    EXPECT_EQ(r.total, c.total) << what;
    EXPECT_TRUE(holds(r.lines, c.kindLine)) << what;
    EXPECT_TRUE(holds(r.lines, c.title)) << what;
  }
}

TEST_F(StockRegisterReportTest, ARowShowsItsNumbersDatesAndPartiesAndMissingOnesEmpty) {
  const Long trade = addActivity("Торговля");
  addDocument([&](ShetRecord& s) {
    s.NOMER = 41;
    s.ACTIONX = 1;
    s.DATEX = Date::fromYmd(2007, 3, 5);
    s.NOMER_N = 42;
    s.DATE_N = Date::fromYmd(2007, 3, 6);
    s.NOMER_F = 43;
    s.DATE_F = Date::fromYmd(2007, 3, 7);
    s.S1 = Decimal::fromUnits(123456, 2);
    s.VID = trade;
  });
  addDocument([&](ShetRecord& s) {
    s.NOMER = 44;
    s.ACTIONX = 1;
    s.DATEX = Date::fromYmd(2007, 3, 8);
    s.POTREB = 900;
    s.PAY = 901;
    s.VID = 902;
  });
  const Run r = registerOf();
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0], (Row{{"NPP", "1"},
                            {"SHE:NOMER", "41"},
                            {"SHE:DATEX", "05.03.2007"},
                            {"SHE:NOMER_N", "42"},
                            {"SHE:DATE_N", "06.03.2007"},
                            {"SHE:NOMER_F", "43"},
                            {"SHE:DATE_F", "07.03.2007"},
                            {"SHE:S1", "1 234.56"},
                            {"CLI:PAY", "ООО Покупатель"},
                            {"CL2:PAY", "ООО Свое"},
                            {"VID:NAME", "Торговля"}}));
  EXPECT_EQ(r.rows[1],
            (Row{{"NPP", "2"}, {"SHE:NOMER", "44"}, {"SHE:DATEX", "08.03.2007"}, {"TOTAL:S1", "1 234.56"}}));
}

TEST_F(StockRegisterReportTest, FromTheMenuIssuesAreChosenAndReceiptsMayBe) {
  addDocument([](ShetRecord& s) {
    s.NOMER = 10;
    s.ACTIONX = 2;
    s.DATEX = Date::fromYmd(2007, 3, 12);
    s.S1 = Decimal::fromUnits(99999, 2);
    s.POTREB = 0;
  });
  addDocument([&](ShetRecord& s) {
    s.NOMER = 11;
    s.ACTIONX = 1;
    s.DATEX = Date::fromYmd(2007, 3, 12);
    s.S1 = Decimal(5);
    s.POTREB = seller;
  });
  startThread([] { Report_RSclad({.direction = 1}); });
  int ask = driver.waitWindow("Создать отчет ?");
  EXPECT_EQ(driver.text(ask, "?TITLE"), "Реестр документов склада");
  driver.set(ask, "?START", "01.03.2007");
  driver.set(ask, "?END", "31.03.2007");
  driver.press(ask, "?OK");
  int run = driver.waitWindow("Создание отчета ...");
  EXPECT_EQ(driver.value(run, "?LOC:A"), "1");
  driver.press(run, "?LOC:A:RADIO2");
  driver.press(run, "?PAUSE");
  int preview = driver.waitWindow("Предварительный просмотр -> (Реестр документов склада)");
  const std::string text = savedText(preview);
  for (const char* what : {"Реестр приходных документов склада за период c 01.03.2007 г. по 31.03.2007 г.",
                           "Накладная", "Счет - фактура", "Контрагент", "Предприятие"})
    EXPECT_NE(text.find(what), std::string::npos) << what << "\n" << text;
  EXPECT_NE(lineWith(text, "Вид деятельности:").find("ВСЕ"), std::string::npos);
  const std::string row = lineWith(text, "12.03.2007");
  EXPECT_NE(row.find("999.99"), std::string::npos) << row;
  EXPECT_NE(row.find("ООО Свое"), std::string::npos) << row;
  EXPECT_EQ(text.find("ЗАО Поставщик"), std::string::npos) << "an issue";
  EXPECT_NE(lineWith(text, "ВСЕГО").find("999.99"), std::string::npos);
}

}  // namespace
