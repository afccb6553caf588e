// The calculation of turnover by day and of settlements: which documents
// count and where each amount lands in the work file, by table, direction,
// posting and date, the filters, the opening and closing balances to the
// kopeck, and a second run over the rows of the first.
#include "reports/money_walk.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/work_files.h"
#include "platform/store/read_fault.h"
#include "tests/support/framework_messages.h"
#include "tests/reports/money_fixture.h"
#include "tests/reports/report_months.h"

namespace {

const Date kBefore = Date::fromYmd(2007, 10, 15);
const Date kDay = Date::fromYmd(2007, 11, 10);
const Date kAfter = Date::fromYmd(2007, 12, 1);

std::string day(Date d) { return std::to_string(d.number()); }

class MoneyWalkTest : public MoneyTest {
 protected:
  // "date type action | bank in out | cash in out | stock in out | debt in out" of each row.
  std::vector<std::string> byDay(const MoneyFilters& filters = {}, Date start = kNov1, Date end = kNov30) {
    std::vector<std::string> rows;
    run(MoneyTotals::ByDay, filters, start, end, [&] {
      rows = workRows([](const WorkFileRecord& w) {
        return std::to_string(w.DATE) + " " + std::to_string(w.TYPE) + " " + std::to_string(w.ACTION) +
               " | " + sum(w.PBNAL) + " " + sum(w.RBNAL) + " | " + sum(w.PNAL) + " " + sum(w.RNAL) + " | " +
               sum(w.PSCLAD) + " " + sum(w.RSCLAD) + " | " + sum(w.PLUS) + " " + sum(w.MINUS);
      });
    });
    return rows;
  }
  // "kind number name cvid foborot | opening | bank in out | cash in out |
  // stock in out | debt in out | closing | first last earliest".
  std::vector<std::string> byParty(const MoneyFilters& filters = {}) {
    std::vector<std::string> rows;
    run(MoneyTotals::ByParty, filters, kNov1, kNov30, [&] {
      rows = workRows([](const WorkFileRecord& w) {
        return std::to_string(w.TYPE) + " " + std::to_string(w.NUMBER) + " " + w.NAME.str() + " " +
               std::to_string(w.COUNT) + " " + std::to_string(w.FOBOROT) + " | " + sum(w.OSNAL) + " | " +
               sum(w.PBNAL) + " " + sum(w.RBNAL) + " | " + sum(w.PNAL) + " " + sum(w.RNAL) + " | " +
               sum(w.PSCLAD) + " " + sum(w.RSCLAD) + " | " + sum(w.PLUS) + " " + sum(w.MINUS) + " | " +
               sum(w.OSBNAL) + " | " + std::to_string(w.DATES) + " " + std::to_string(w.DATEE) + " " +
               std::to_string(w.DATEI);
      });
    });
    return rows;
  }
  void run(MoneyTotals totals, const MoneyFilters& filters, Date start, Date end,
           const std::function<void()>& read, int times = 1) {
    onThread([&] {
      NewWorkFileName();
      TableOpen work(WorkFile());
      for (TableObject* t :
           std::initializer_list<TableObject*>{&Bank(), &Fall(), &Kass(), &Shet(), &Clients()})
        ASSERT_EQ(t->open(), Status::Ok);
      for (int i = 0; i < times; ++i) ASSERT_TRUE(WalkMoneyDocuments(totals, start, end, filters));
      read();
    });
  }
};

TEST_F(MoneyWalkTest, EachTableAndDirectionLandsInItsOwnColumnOfItsDay) {
  addDocs({{'B', kDay, 2, "100.01"},
           {'B', kDay, 1, "0.99"},
           {'K', kDay, 2, "10.10"},
           {'K', kDay, 1, "2.20"},
           {'S', kDay, 2, "333.33"},
           {'S', kDay, 1, "44.44"},
           {'F', kDay, 2, "5.05"},
           {'F', kDay, 1, "6.06"},
           {'K', kDay, 2, "0.01"}});
  EXPECT_EQ(byDay(), std::vector<std::string>{day(kDay) +
                                              " 1 1 | 100.01 0.99 | 10.11 2.20 | 333.33 44.44 | 5.05 6.06"});
}

TEST_F(MoneyWalkTest, DaysComeInDateOrderWithTheirReceiptAndExpenseFlags) {
  // Stock first in the table, then the keyed tables out of date order.
  addDocs({{'S', kNov30, 1, "1.00"},
           {'K', kDay, 2, "2.00"},
           {'B', kNov1, 1, "3.00"},
           {'F', kDay + 1, 0, "4.00"},  // any direction but 1 is a receipt
           {'K', kDay + 2, 7, "5.00"},
           {'B', kAfter, 2, "99.00"},     // after the period: not read
           {'K', kBefore, 2, "50.00"}});  // before: the opening balance only
  EXPECT_EQ(byDay(),
            (std::vector<std::string>{day(kNov1) + " 1 0 | 0.00 3.00 | 0.00 0.00 | 0.00 0.00 | 0.00 0.00",
                                      day(kDay) + " 0 1 | 0.00 0.00 | 2.00 0.00 | 0.00 0.00 | 0.00 0.00",
                                      day(kDay + 1) + " 0 1 | 0.00 0.00 | 0.00 0.00 | 0.00 0.00 | 4.00 0.00",
                                      day(kDay + 2) + " 0 1 | 0.00 0.00 | 5.00 0.00 | 0.00 0.00 | 0.00 0.00",
                                      day(kNov30) + " 1 0 | 0.00 0.00 | 0.00 0.00 | 0.00 1.00 | 0.00 0.00"}));
}

TEST_F(MoneyWalkTest, UnpostedDocumentsAndDaysOfNothingGiveNoRow) {
  addDocs({{'B', kDay, 2, "1.00", false},
           {'F', kDay, 2, "1.00", false},
           {'K', kDay, 2, "1.00", false},
           {'S', kDay, 2, "1.00", false},
           {'K', kDay + 1, 2, "0.00"}});
  EXPECT_TRUE(byDay().empty());
}

TEST_F(MoneyWalkTest, APeriodWithoutDocumentsShowsItsOpeningBalanceAsTwoEmptyRows) {
  const std::string empty = " 0 0 | 0.00 0.00 | 0.00 0.00 | 0.00 0.00 | 0.00 0.00";
  // A posted stock document without a waybill date lies before any period.
  addDocs({{'S', Date{}, 2, "12.34"}});
  EXPECT_EQ(byDay(), (std::vector<std::string>{day(kNov1) + empty, day(kNov30) + empty}));
  // Balanced to zero before the period: nothing to show.
  addDocs({{'K', kBefore, 1, "12.34"}});
  EXPECT_TRUE(byDay().empty());
}

TEST_F(MoneyWalkTest, FiltersLetOnlyTheNamedKindEnterpriseAndCounterpartyCount) {
  const Long other = addClient("ООО Другое");
  addDocs({{'K', kDay, 2, "1.00", true, 5},
           {'K', kDay, 2, "2.00", true, 6},
           {'B', kDay, 2, "4.00", true, 5, other},
           {'B', kDay, 2, "8.00", true, 5, -1, other}});
  const auto cash = [&](const MoneyFilters& f) {
    const auto rows = byDay(f);
    return rows.empty() ? std::string() : rows[0].substr(rows[0].find('|'));
  };
  EXPECT_EQ(cash({}), "| 12.00 0.00 | 3.00 0.00 | 0.00 0.00 | 0.00 0.00");
  EXPECT_EQ(cash({.byKind = true, .kind = 5}), "| 12.00 0.00 | 1.00 0.00 | 0.00 0.00 | 0.00 0.00");
  EXPECT_EQ(cash({.byOwn = true, .own = own}), "| 8.00 0.00 | 3.00 0.00 | 0.00 0.00 | 0.00 0.00");
  EXPECT_EQ(cash({.byCounterparty = true, .counterparty = counterparty}),
            "| 4.00 0.00 | 3.00 0.00 | 0.00 0.00 | 0.00 0.00");
  EXPECT_EQ(cash({.byKind = true, .kind = 6, .byOwn = true, .own = other}), "");
  // A value set while its filter is off changes nothing.
  EXPECT_EQ(cash({.kind = 99, .own = 99, .counterparty = 99}), cash({}));
}

TEST_F(MoneyWalkTest, EveryDocumentCountsForItsEnterpriseAndItsCounterparty) {
  // Ten kopecks at a time before the period: the opening balance is exact.
  std::vector<MoneyDoc> docs;
  for (int i = 0; i < 10; ++i) docs.push_back({'K', kBefore + i, 2, "0.10"});
  docs.push_back({'S', kBefore, 1, "100.00"});
  docs.push_back({'B', kNov1, 2, "30.00"});
  docs.push_back({'S', kDay, 1, "20.05"});
  docs.push_back({'F', kNov30, 2, "0.05"});
  docs.push_back({'K', kAfter, 2, "1000.00"});
  addDocs(docs);
  const std::string sums = " | -99.00 | 30.00 0.00 | 0.00 0.00 | 0.00 20.05 | 0.05 0.00 | -89.00 | " +
                           day(kNov1) + " " + day(kNov30) + " " + day(kBefore);
  EXPECT_EQ(byParty(),
            (std::vector<std::string>{"1 " + std::to_string(own) + " ООО Свое 0 2" + sums,
                                      "2 " + std::to_string(counterparty) + " ООО Ромашка 0 2" + sums}));
}

TEST_F(MoneyWalkTest, PartiesWithoutTurnoverOrWithoutAnythingOrWithoutARecord) {
  const Long kind = addKind("Покупатели");
  const Long old = addClient("ООО Старое", [&](ClientsRecord& c) { c.CVID = kind; });
  const Long square = addClient("ООО Ровно");
  addDocs({{'K', kBefore, 2, "7.50", true, 0, -1, old},
           {'K', kBefore, 2, "3.00", true, 0, -1, square},
           {'B', kBefore, 1, "3.00", true, 0, -1, square},
           {'K', kDay, 2, "1.00", true, 0, -1, 0},       // no counterparty
           {'K', kDay, 2, "2.00", true, 0, -1, 9999}});  // a counterparty since deleted
  EXPECT_EQ(byParty(), (std::vector<std::string>{
                           "1 " + std::to_string(own) +
                               " ООО Свое 0 2 | 7.50 | 0.00 0.00 | 3.00 0.00 | 0.00 0.00 | "
                               "0.00 0.00 | 10.50 | " +
                               day(kDay) + " " + day(kDay) + " " + day(kBefore),
                           "2 " + std::to_string(old) + " ООО Старое " + std::to_string(kind) +
                               " 3 | 7.50 | 0.00 0.00 | 0.00 0.00 | 0.00 0.00 | 0.00 0.00 | 7.50 | 0 0 " +
                               day(kBefore)}));
  EXPECT_EQ(byParty({.byKind = true, .kind = 3}), std::vector<std::string>{});
}

// A party that could not be read is no party deleted: the run fails,
// where the settlements were written without that party's row.
TEST_F(MoneyWalkTest, APartyThatCannotBeReadFailsTheRun) {
  addDocs({{'B', kDay, 2, "30.00"}});
  for (int after : {0, 1}) {
    SCOPED_TRACE(after);
    CapturedMessages captured;
    onThread([&] {
      NewWorkFileName();
      TableOpen work(WorkFile());
      failLookupForTests(&ClientsTable, after, SQLITE_IOERR);
      const MoneyWalkResult r = WalkMoneyDocuments(MoneyTotals::ByParty, kNov1, kNov30, {});
      failLookupForTests(nullptr, 0, 0);
      EXPECT_FALSE(r);
    });
    EXPECT_EQ(captured.titles(), std::vector<std::string>{"Ошибка чтения записи"});
  }
}

TEST_F(MoneyWalkTest, ASecondRunReplacesTheRowsOfTheFirst) {
  addDocs({{'K', kDay, 2, "1.00"}, {'B', kDay + 1, 1, "2.00"}});
  std::vector<std::string> once, twice;
  run(MoneyTotals::ByParty, {}, kNov1, kNov30,
      [&] { once = workRows([](auto& w) { return w.NAME.str(); }); });
  run(
      MoneyTotals::ByParty, {}, kNov1, kNov30,
      [&] { twice = workRows([](auto& w) { return w.NAME.str(); }); }, 2);
  EXPECT_EQ(once.size(), 2u);
  EXPECT_EQ(twice, once);
  std::vector<std::string> days;
  run(
      MoneyTotals::ByDay, {}, kNov1, kNov30,
      [&] { days = workRows([](auto& w) { return std::to_string(w.DATE); }); }, 3);
  EXPECT_EQ(days, (std::vector<std::string>{day(kDay), day(kDay + 1)}));
}

}  // namespace
