/*
 * Checks the sums of bank statements, debts and cash orders over a period, in which receipts are
 * added, expenses subtracted and the records taken are counted. The first fixture writes the same
 * eight rows into all three tables, so one list of cases serves three tests. Each case is run both
 * with the store adding up and with the records walked, and the two ways must agree. The second
 * fixture fills only the statements, with amounts whose sum passes 64 bits and with rows just
 * inside and just outside the period.
 */
#include "core/bank_totals.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/tables.h"
#include "tests/core/tables_fixture.h"
#include "tests/support/fill_table.h"

// Amounts read as amounts in failures.
void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString(); }

namespace {

const Date kFeb28 = Date::fromYmd(2024, 2, 28), kMar1 = Date::fromYmd(2024, 3, 1),
           kMar5 = Date::fromYmd(2024, 3, 5), kMar10 = Date::fromYmd(2024, 3, 10),
           kApr1 = Date::fromYmd(2024, 4, 1);

// These values serve both as a record's direction and as the direction to skip. Skipping
// kNoDirection therefore leaves out only records with direction 0, and receipts and expenses are
// both summed.
constexpr Byte kExpense = 1, kReceipt = 2, kNoDirection = 0;
// The rows here are marked 0 or 1, so skipping 137 skips none of them.
constexpr Byte kAllPostings = 137;

// One row for all three tables; nomer is used both as the record's number and as its document
// number, so it must stay unique.
struct Statement {
  Date date;
  Long nomer, vid;
  Byte action, posted;
  const char* amount;
};

// Statements around the period 1–10 March 2024: two of activity kind 1, the
// rest of kind 3; one before and one after the period; one without a
// direction.
const Statement kStatements[] = {
    {kMar1, 1, 3, kReceipt, 1, "1000.00"}, {kMar1, 2, 3, kExpense, 1, "250.50"},
    {kMar5, 3, 1, kReceipt, 0, "300.00"},  {kMar5, 4, 3, kExpense, 0, "40.25"},
    {kMar10, 5, 3, kReceipt, 1, "99.99"},  {kApr1, 6, 3, kReceipt, 1, "5000.00"},
    {kFeb28, 7, 3, kReceipt, 1, "7.00"},   {kMar5, 8, 1, kNoDirection, 1, "12.00"},
};

// skipDirection and skipPosting name the value to leave out, not the one to select: skipPosting 0
// sums the posted rows and 1 the unposted ones. The kind in vid matters only when summing by
// activity kind.
struct SumCase {
  const char* name;
  BankSumMode mode;
  Date from, to;
  Byte skipDirection, skipPosting;
  Long vid;
  const char* total;
  int counted;
};
std::ostream& operator<<(std::ostream& os, const SumCase& c) { return os << c.name; }

class BankTotals : public TablesTest, public testing::WithParamInterface<SumCase> {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    auto& bank = Bank();
    BankRecord& b = bank.rec;
    for (const Statement& s : kStatements) {
      // Clearing the buffer first keeps values of the previous row out of this one. b refers to
      // the same buffer, so the copies into the other two tables read the row just inserted.
      bank.clear();
      b.NUMBER = s.nomer;
      b.DATEX = s.date;
      b.NOMER = s.nomer;
      b.VID = s.vid;
      b.ACTIONX = s.action;
      b.PROVODKA = s.posted;
      b.S1 = *Decimal::parse(s.amount);
      // A fatal failure in SetUp keeps the test body from running, so no sum is checked against a
      // half-filled table.
      ASSERT_EQ(bank.insert(), Status::Ok);
      // The same as debts, which are walked alike.
      auto& fall = Fall();
      fall.clear();
      fall.rec.NUMBER = b.NUMBER;
      fall.rec.DATEX = b.DATEX;
      fall.rec.NOMER = b.NOMER;
      fall.rec.VID = b.VID;
      fall.rec.ACTIONX = b.ACTIONX;
      fall.rec.PROVODKA = b.PROVODKA;
      fall.rec.S1 = b.S1;
      ASSERT_EQ(fall.insert(), Status::Ok);
      // And as cash orders, each with a person of its own for each kind,
      // so that both of their groupings walk alike.
      auto& kass = Kass();
      kass.clear();
      kass.rec.NUMBER = b.NUMBER;
      kass.rec.DATEX = b.DATEX;
      kass.rec.NOMER = b.NOMER;
      kass.rec.VID = b.VID;
      // Kinds 1 and 3 become persons 11 and 13. The two sets of numbers do not overlap, so a sum
      // grouped by the wrong field would find no records.
      kass.rec.LIZ = b.VID + 10;
      kass.rec.ACTIONX = b.ACTIONX;
      // The cash orders keep the posting mark in SPISANO, so this field has to follow skipPosting
      // just as PROVODKA does in the other two tables.
      kass.rec.SPISANO = b.PROVODKA;
      kass.rec.SUMMA = b.S1.value();
      ASSERT_EQ(kass.insert(), Status::Ok);
    }
  }
};

// Every case alike whether the store adds the amounts up or the records
// are walked one by one.
constexpr SumWay kWays[] = {SumWay::Store, SumWay::Walk};

TEST_P(BankTotals, Sum) {
  const SumCase& c = GetParam();
  for (SumWay way : kWays) {
    BankSum sum =
        SumBankStatements(Bank().file(), c.from, c.to, c.skipDirection, c.skipPosting, c.vid, c.mode, way);
    EXPECT_EQ(sum.total, *Decimal::parse(c.total)) << int(way);
    EXPECT_EQ(sum.counted, c.counted) << int(way);
  }
}

TEST_P(BankTotals, DebtsSumAlike) {
  const SumCase& c = GetParam();
  for (SumWay way : kWays) {
    BankSum sum = SumDebts(Fall().file(), c.from, c.to, c.skipDirection, c.skipPosting, c.vid, c.mode, way);
    EXPECT_EQ(sum.total, *Decimal::parse(c.total)) << int(way);
    EXPECT_EQ(sum.counted, c.counted) << int(way);
  }
}

// A case by kind is run twice, for example as person 13 and as kind 3, and must give the same sum.
// A case by date replaces both modes with ByDate, but the group passed still differs, which shows
// that it is ignored.
TEST_P(BankTotals, CashOrdersSumAlikeByKindAndByPerson) {
  const SumCase& c = GetParam();
  const bool byDate = c.mode == BankSumMode::ByDate;
  for (SumWay way : kWays) {
    for (KassSumMode mode : {KassSumMode::ByPerson, KassSumMode::ByActivityKind}) {
      const Long group = mode == KassSumMode::ByPerson ? c.vid + 10 : c.vid;
      BankSum sum = SumCashOrders(Kass().file(), c.from, c.to, c.skipDirection, c.skipPosting, group,
                                  byDate ? KassSumMode::ByDate : mode, way);
      EXPECT_EQ(sum.total, *Decimal::parse(c.total)) << int(mode) << "/" << int(way);
      EXPECT_EQ(sum.counted, c.counted) << int(mode) << "/" << int(way);
    }
  }
}

constexpr auto kByDate = BankSumMode::ByDate;
constexpr auto kByKind = BankSumMode::ByActivityKind;

// PostedNet is 1000.00 - 250.50 + 99.99 = 849.49 from three rows. AllPostings adds the unposted
// 300.00 and -40.25, giving 1109.24 from five. Starting from Date(1) brings in the 7.00 of 28
// February, hence 856.49. PostedExpenses is -250.50 plus the 12.00 that has no direction. A change
// to kStatements means working these totals out again.
INSTANTIATE_TEST_SUITE_P(
    ByDate, BankTotals,
    testing::Values(
        SumCase{"PostedNet", kByDate, kMar1, kMar10, kNoDirection, 0, 0, "849.49", 3},
        // A statement without a direction counts as a receipt unless it is the
        // direction passed over.
        SumCase{"PostedReceipts", kByDate, kMar1, kMar10, kExpense, 0, 0, "1111.99", 3},
        SumCase{"PostedExpenses", kByDate, kMar1, kMar10, kReceipt, 0, 0, "-238.50", 2},
        SumCase{"AllPostings", kByDate, kMar1, kMar10, kNoDirection, kAllPostings, 0, "1109.24", 5},
        SumCase{"Unposted", kByDate, kMar1, kMar10, kNoDirection, 1, 0, "259.75", 2},
        SumCase{"BalanceFromTheEarliestDate", kByDate, Date(1), kMar10, kNoDirection, 0, 0, "856.49", 4},
        SumCase{"OneDay", kByDate, kMar5, kMar5, kNoDirection, kAllPostings, 0, "259.75", 2},
        SumCase{"EmptyPeriod", kByDate, Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 12, 31), kNoDirection,
                kAllPostings, 0, "0", 0},
        // Mode 1 walks every kind whatever the kind asked for.
        SumCase{"KindIgnored", kByDate, kMar1, kMar10, kNoDirection, 0, 1, "849.49", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Kind 1 has two rows in the period, the receipt of 300.00 and the 12.00 without a direction.
// Skipping direction 0 leaves the first, and skipping receipts leaves the second, which is added
// as a positive amount.
INSTANTIATE_TEST_SUITE_P(
    ByActivityKind, BankTotals,
    testing::Values(
        SumCase{"KindThreePosted", kByKind, kMar1, kMar10, kNoDirection, 0, 3, "849.49", 3},
        SumCase{"KindOneAll", kByKind, kMar1, kMar10, kNoDirection, kAllPostings, 1, "300.00", 1},
        SumCase{"KindOneWithoutDirection", kByKind, kMar1, kMar10, kReceipt, kAllPostings, 1, "12.00", 1},
        SumCase{"KindThreeFromTheEarliestDate", kByKind, Date(1), kMar10, kNoDirection, 0, 3, "856.49", 4},
        SumCase{"KindWithoutStatements", kByKind, kMar1, kMar10, kNoDirection, kAllPostings, 2, "0", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- amounts at the edge of their field, the period's bounds, no records ----------

const Date kFeb29 = Date::fromYmd(2024, 2, 29), kMar11 = Date::fromYmd(2024, 3, 11);
// The largest amount of a statement: 9 999 999 999 999.99.
const Decimal kLargest = Decimal::fromUnits(Decimal::Units(999'999'999'999'999LL), 2);
// More of them than 64-bit kopecks hold added up.
constexpr int kLargeStatements = 9'300;

class BankTotalsAtTheEdges : public TablesTest {
 protected:
  // 9 300 amounts of 999 999 999 999 999 kopecks come to about 9.3e18, just above the signed
  // 64-bit limit of about 9.22e18, so a sum kept in 64-bit kopecks would overflow.
  void addStatements() {
    auto& bank = Bank();
    BankRecord& b = bank.rec;
    // Posted receipts of the largest amount over 1–10 March.
    ASSERT_EQ(fillTable(bank.file(), kLargeStatements,
                        [&](int i) {
                          b.NUMBER = i + 1;
                          b.NOMER = i + 1;
                          // The remainder spreads the receipts evenly, 930 on each of the ten
                          // days; the expected totals below rely on that.
                          b.DATEX = kMar1 + i % 10;
                          b.ACTIONX = kReceipt;
                          b.PROVODKA = 1;
                          b.S1 = kLargest;
                        }),
              Status::Ok);
    struct Edge {
      Date date;
      Long nomer;
      Byte action, posted;
      Decimal amount;
    };
    // Each row sits where a wrong bound would show. The number -5 would be missed by a walk that
    // enters the first day at number 0 or 1, and the rows of 29 February and 11 March would be
    // added by one that runs a day too far.
    const Edge edges[] = {
        {kMar1, -5, kExpense, 1, Decimal::fromUnits(1, 2)},  // the first day, below every number
        {kMar10, 0, kExpense, 0, kLargest},                  // the last day, unposted
        {kFeb29, 1, kReceipt, 1, kLargest},                  // the day before
        {kMar11, 1, kReceipt, 1, kLargest},                  // the day after
    };
    Long number = kLargeStatements;
    for (const Edge& e : edges) {
      bank.clear();
      // Goes on from the last receipt, so the four rows take numbers 9301 to 9304 and repeat none.
      b.NUMBER = ++number;
      b.DATEX = e.date;
      b.NOMER = e.nomer;
      b.ACTIONX = e.action;
      b.PROVODKA = e.posted;
      b.S1 = e.amount;
      ASSERT_EQ(bank.insert(), Status::Ok);
    }
  }
};

TEST_F(BankTotalsAtTheEdges, AmountsBeyondSixtyFourBitsAddUpToTheKopeck) {
  addStatements();
  const Decimal kopeck = Decimal::fromUnits(1, 2);
  // The total of one day, 930 receipts; the cases multiply it by the number of days they cover.
  const Decimal days = kLargest * Decimal(kLargeStatements / 10);  // on each day of the ten
  struct Case {
    const char* name;
    Date from, to;
    Byte skipDirection, skipPosting;
    Decimal total;
    int counted;
  };
  // The single kopeck makes any loss of precision visible beside so large a total.
  // PostedInThePeriod counts 9300 receipts and the one-kopeck expense, 9301 rows; ADayWider adds
  // the two neighbouring days, 9303. FromTheSecondDay loses the first day with its expense,
  // leaving 9 x 930 = 8370. A period that ends before it starts gives zero rather than an error.
  const Case cases[] = {
      {"PostedInThePeriod", kMar1, kMar10, kNoDirection, 0, days * 10 - kopeck, kLargeStatements + 1},
      {"AllPostings", kMar1, kMar10, kNoDirection, kAllPostings, days * 10 - kopeck - kLargest,
       kLargeStatements + 2},
      {"Expenses", kMar1, kMar10, kReceipt, kAllPostings, -kopeck - kLargest, 2},
      {"ADayWider", kFeb29, kMar11, kNoDirection, 0, days * 10 - kopeck + kLargest * 2, kLargeStatements + 3},
      {"FromTheSecondDay", kMar1 + 1, kMar10, kNoDirection, 0, days * 9, kLargeStatements / 10 * 9},
      {"TheLastDayOnly", kMar10, kMar10, kExpense, kAllPostings, days, kLargeStatements / 10},
      {"EndBeforeStart", kMar10, kMar1, kNoDirection, kAllPostings, Decimal(0), 0},
  };
  for (const Case& c : cases) {
    for (SumWay way : kWays) {
      SCOPED_TRACE(std::string(c.name) + (way == SumWay::Store ? " store" : " walk"));
      const BankSum sum =
          SumBankStatements(Bank().file(), c.from, c.to, c.skipDirection, c.skipPosting, 0, kByDate, way);
      EXPECT_EQ(sum.total, c.total);
      EXPECT_EQ(sum.counted, c.counted);
    }
  }
}

// addStatements is not called here, so the tables are empty. In each mode and each way the result
// must be a plain zero with a count of zero.
TEST_F(BankTotalsAtTheEdges, NoRecordsSumToNothing) {
  for (SumWay way : kWays) {
    SCOPED_TRACE(int(way));
    for (BankSumMode mode : {kByDate, kByKind}) {
      for (const BankSum& sum :
           {SumBankStatements(Bank().file(), Date(1), kApr1, kNoDirection, kAllPostings, 3, mode, way),
            SumDebts(Fall().file(), Date(1), kApr1, kNoDirection, kAllPostings, 3, mode, way)}) {
        EXPECT_EQ(sum.total, Decimal(0));
        EXPECT_EQ(sum.counted, 0);
      }
    }
    for (KassSumMode mode : {KassSumMode::ByDate, KassSumMode::ByPerson, KassSumMode::ByActivityKind}) {
      const BankSum sum =
          SumCashOrders(Kass().file(), Date(1), kApr1, kNoDirection, kAllPostings, 3, mode, way);
      EXPECT_EQ(sum.total, Decimal(0));
      EXPECT_EQ(sum.counted, 0);
    }
  }
}

}  // namespace
