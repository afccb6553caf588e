// The turnover diagrams: which documents each day's (month's) column adds
// up, the zero columns that complete a month or a year, the second period,
// and what the window hands its chart control.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "core/work_date.h"
#include "platform/store/read_fault.h"
#include "platform/ui/messages.h"
#include "reports/turnover_diagrams.h"
#include "tests/directories/directory_fixture.h"

namespace {

class TurnoverDiagramsTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    addSetUp([](SetUpRecord&) {});
  }
  template <class R>
  void addDocument(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
    onThread([&] {
      auto& t = table();
      ASSERT_EQ(t.open(), Status::Ok);
      t.clear();
      t.rec.NUMBER = ++numbers;
      t.rec.NOMER = numbers;
      fill(t.rec);
      ASSERT_EQ(t.file().add(), Status::Ok);
    });
  }
  struct Doc {
    Date date;
    const char* sum;
    Byte action = 2;
    bool posted = true;
    bool back = false;
  };
  void statement(Doc d) {
    addDocument<BankRecord>(Bank, [&](BankRecord& r) {
      r.DATEX = d.date, r.S1 = *Decimal::parse(d.sum), r.ACTIONX = d.action, r.PROVODKA = d.posted,
      r.FLAGBACK = d.back;
    });
  }
  void cash(Doc d) {
    addDocument<KassRecord>(Kass, [&](KassRecord& r) {
      r.DATEX = d.date, r.SUMMA = *Decimal::parse(d.sum), r.ACTIONX = d.action, r.SPISANO = d.posted,
      r.FLAGBACK = d.back;
    });
  }
  void debt(Doc d) {
    addDocument<FallRecord>(Fall, [&](FallRecord& r) {
      r.DATEX = d.date, r.S1 = *Decimal::parse(d.sum), r.ACTIONX = d.action, r.PROVODKA = d.posted,
      r.FLAGBACK = d.back;
    });
  }
  // The waybill date differs: the document's own date counts.
  void stock(Doc d) {
    addDocument<ShetRecord>(Shet, [&](ShetRecord& r) {
      r.DATEX = d.date, r.DATE_N = d.date + 40, r.S1 = *Decimal::parse(d.sum), r.ACTIONX = d.action,
      r.SPISANO = d.posted, r.FLAGBACK = d.back, r.YEAR = d.date.year();
    });
  }
  // "position first second" of every row, the sums to the kopeck.
  std::vector<std::string> calc(const TurnoverQuery& q) {
    std::vector<std::string> out;
    onThread([&] {
      TableOpen bank(Bank()), kass(Kass()), shet(Shet()), fall(Fall());
      for (const TurnoverRow& r : CalcTurnover(q))
        out.push_back(std::to_string(r.position) + " " + r.first.withScale(2).toString() + " " +
                      r.second.withScale(2).toString());
    });
    return out;
  }
  static std::string at(const std::vector<std::string>& rows, int position) {
    for (const std::string& r : rows)
      if (r.rfind(std::to_string(position) + " ", 0) == 0) return r;
    return {};
  }
  Long numbers = 0;
};

const Date kMar = Date::fromYmd(2007, 3, 1);

TEST_F(TurnoverDiagramsTest, EachDayAddsThePostedDocumentsOfTheDirection) {
  statement({kMar + 4, "100.10"});
  statement({kMar + 4, "0.05"});
  statement({kMar + 4, "999.00", 1});         // an expense
  statement({kMar + 4, "500.00", 2, false});  // not posted
  cash({kMar + 4, "20.01"});
  cash({kMar + 30, "3.33"});  // the 31st
  cash({kMar + 31, "7.00"});  // 1 April
  stock({kMar + 9, "1000.00"});
  stock({kMar + 9, "1.00", 2, false});  // not posted
  stock({kMar + 9, "2.00", 1});         // an issue
  debt({kMar + 19, "55.55"});
  TurnoverQuery q{.month1 = 3, .year1 = 2007};
  struct Case {
    const char* name;
    Byte bank, cash, stock, debts;
    std::vector<std::string> rows;  // the days that are not zero
  };
  const std::vector<Case> cases{
      {"банк", 1, 0, 0, 0, {"5 100.15 0.00"}},
      {"банк и касса", 1, 1, 0, 0, {"5 120.16 0.00", "31 3.33 0.00"}},
      {"склад", 0, 0, 1, 0, {"10 1000.00 0.00"}},
      {"долги", 0, 0, 0, 1, {"20 55.55 0.00"}},
      {"все", 1, 1, 1, 1, {"5 120.16 0.00", "10 1000.00 0.00", "20 55.55 0.00", "31 3.33 0.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    q.bank = c.bank, q.cash = c.cash, q.stock = c.stock, q.debts = c.debts;
    const std::vector<std::string> rows = calc(q);
    ASSERT_EQ(rows.size(), 31u);  // every day of March
    std::vector<std::string> nonZero;
    for (const std::string& r : rows)
      if (r.find(" 0.00 0.00") == std::string::npos) nonZero.push_back(r);
    EXPECT_EQ(nonZero, c.rows);
    EXPECT_EQ(rows[0], "1 0.00 0.00");
  }
  q = {.bank = 1, .cash = 1, .action = 1, .month1 = 3, .year1 = 2007};
  EXPECT_EQ(at(calc(q), 5), "5 999.00 0.00");
  q.month1 = 5;  // a month without documents has no columns at all
  EXPECT_TRUE(calc(q).empty());
}

// A document that cannot be read leaves no chart: the sums of part of the
// documents would pass for the turnover. The failed read is told, naming
// the table.
TEST_F(TurnoverDiagramsTest, AReadThatFailsLeavesNoChart) {
  for (int day = 1; day <= 3; ++day) {
    statement({kMar + day, "10.00"});
    cash({kMar + day, "20.00"});
    stock({kMar + day, "30.00"});
    debt({kMar + day, "40.00"});
  }
  const TurnoverQuery q{.bank = 1, .cash = 1, .stock = 1, .debts = 1, .month1 = 3, .year1 = 2007};
  ASSERT_EQ(calc(q).size(), 31u);
  struct Case {
    const TableDesc* failing;
    int after;  // reads that succeed first
  };
  const Case cases[] = {{&BankTable, 0}, {&KassTable, 2}, {&ShetTable, 1}, {&FallTable, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing->title);
    std::vector<std::string> rows{"not computed"};
    failWalkReadForTests(c.failing, c.after, SQLITE_IOERR);
    const int thread = startThread([&] {
      TableOpen bank(Bank()), kass(Kass()), shet(Shet()), fall(Fall());
      rows.clear();
      for (const TurnoverRow& r : CalcTurnover(q)) rows.push_back(std::to_string(r.position));
    });
    const std::string told = answerMessage("Ошибка чтения записи", ui::button::Ok);
    ASSERT_TRUE(ended(thread));
    failWalkReadForTests(nullptr, 0, 0);
    EXPECT_TRUE(rows.empty()) << rows.size();
    EXPECT_NE(told.find(c.failing->title), std::string::npos) << told;
  }
}

TEST_F(TurnoverDiagramsTest, SecondMonthSitsBesideTheFirstOverTheLongerMonth) {
  cash({Date::fromYmd(2007, 2, 28), "10.00"});
  cash({Date::fromYmd(2007, 3, 31), "12.34"});
  cash({Date::fromYmd(2007, 3, 28), "0.66"});
  const TurnoverQuery q{.month1 = 2, .year1 = 2007, .second = 1, .month2 = 3, .year2 = 2007};
  const std::vector<std::string> rows = calc(q);
  ASSERT_EQ(rows.size(), 31u);
  EXPECT_EQ(at(rows, 28), "28 10.00 0.66");
  EXPECT_EQ(at(rows, 29), "29 0.00 0.00");
  EXPECT_EQ(at(rows, 31), "31 0.00 12.34");
}

TEST_F(TurnoverDiagramsTest, YearByMonthLeavesReturnsOutWhenAsked) {
  statement({Date::fromYmd(2006, 12, 31), "1.00"});  // the year before
  statement({Date::fromYmd(2007, 1, 1), "10.00"});
  statement({Date::fromYmd(2007, 1, 15), "5.00", 2, false, true});
  statement({Date::fromYmd(2007, 1, 20), "0.50", 2, true, true});  // a return
  debt({Date::fromYmd(2007, 12, 31), "7.77"});
  stock({Date::fromYmd(2007, 6, 1), "300.00", 2, true, true});  // a returned receipt
  stock({Date::fromYmd(2007, 6, 2), "0.01"});
  statement({Date::fromYmd(2006, 6, 2), "40.00"});
  TurnoverQuery q{.byMonth = true,
                  .bank = 1,
                  .cash = 0,
                  .stock = 1,
                  .debts = 1,
                  .year1 = 2007,
                  .second = 1,
                  .year2 = 2006};
  std::vector<std::string> rows = calc(q);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(at(rows, 1), "1 10.50 0.00");
  EXPECT_EQ(at(rows, 6), "6 300.01 40.00");
  EXPECT_EQ(at(rows, 12), "12 7.77 1.00");
  q.noReturns = 1;
  rows = calc(q);
  EXPECT_EQ(at(rows, 1), "1 10.00 0.00");
  EXPECT_EQ(at(rows, 6), "6 0.01 40.00");
}

TEST_F(TurnoverDiagramsTest, ChartNamesAndColoursItsTwoSeries) {
  const std::vector<TurnoverRow> rows{{1, *Decimal::parse("1.50"), 0}, {2, 0, *Decimal::parse("2.25")}};
  ui::Chart month =
      TurnoverChart({.month1 = 2, .year1 = 2007, .second = 1, .month2 = 3, .year2 = 2006}, rows);
  ASSERT_EQ(month.series.size(), 2u);
  EXPECT_EQ(month.series[0].name, "Февраль 2007 г.");
  EXPECT_EQ(month.series[1].name, "Март 2006 г.");
  EXPECT_EQ(month.series[0].color, 255u);
  EXPECT_EQ(month.series[1].color, 16711680u);
  EXPECT_EQ(month.positions, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(month.xTitle, "Дни месяца");
  ui::Chart year = TurnoverChart({.byMonth = true, .year1 = 2007}, rows);
  EXPECT_EQ(year.series[0].name, " - 2007 г.");
  EXPECT_EQ(year.series[1].name, "");  // no second period: unnamed
  EXPECT_EQ(year.series[0].color, 65280u);
  EXPECT_EQ(year.series[1].color, 65535u);
  EXPECT_EQ(year.xTitle, "Месяц");
}

// The window: what its chart control holds after "Расчет".
TEST_F(TurnoverDiagramsTest, WindowDrawsTheSumsAndDropsASecondPeriodEqualToTheFirst) {
  cash({Date::fromYmd(2007, 3, 5), "120.16"});
  cash({Date::fromYmd(2007, 3, 5), "0.01"});
  onThread([] { SetWorkDate(Date::fromYmd(2007, 3, 20)); });
  int w = open(Diagramm1, 0, "Обороты по документам за месяц");
  EXPECT_TRUE(driver.control(w, "?GRAPH").hidden);
  EXPECT_TRUE(driver.control(w, "?PRINTGRAPH").disabled);
  driver.press(w, "?LOC:P2");  // the same month twice
  driver.press(w, "?CALC");
  w = driver.waitWindow("Приход за март 2007 г.");
  driver.waitUntil([&] { return !driver.control(w, "?GRAPH").hidden; });
  const ui::ControlSpec graph = driver.control(w, "?GRAPH");
  ASSERT_TRUE(graph.chart);
  ASSERT_EQ(graph.chart->positions.size(), 31u);
  EXPECT_EQ(graph.chart->series[0].values[4].withScale(2).toString(), "120.17");
  EXPECT_EQ(graph.chart->series[0].name, "Март 2007 г.");
  EXPECT_EQ(graph.chart->series[1].name, "");
  EXPECT_EQ(driver.value(w, "?LOC:P2"), "0");
  EXPECT_FALSE(driver.control(w, "?PRINTGRAPH").disabled);
  // With none of the tables, nothing to compute.
  driver.press(w, "?LOC:F1");
  driver.press(w, "?LOC:F2");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.control(w, "?CALC").disabled; }));
  close(w);
  onThread([] { SetWorkDate(Date()); });
}

}  // namespace
