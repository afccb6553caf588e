#include "core/bank_totals.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/tables.h"
#include "tests/core/tables_fixture.h"

// Amounts read as amounts in failures.
void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString(); }

namespace {

const Date kFeb28 = Date::fromYmd(2024, 2, 28), kMar1 = Date::fromYmd(2024, 3, 1),
           kMar5 = Date::fromYmd(2024, 3, 5), kMar10 = Date::fromYmd(2024, 3, 10),
           kApr1 = Date::fromYmd(2024, 4, 1);

constexpr Byte kExpense = 1, kReceipt = 2, kNoDirection = 0;
constexpr Byte kAllPostings = 137;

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
    {kMar1, 1, 3, kReceipt, 1, "1000.00"},  {kMar1, 2, 3, kExpense, 1, "250.50"},
    {kMar5, 3, 1, kReceipt, 0, "300.00"},   {kMar5, 4, 3, kExpense, 0, "40.25"},
    {kMar10, 5, 3, kReceipt, 1, "99.99"},   {kApr1, 6, 3, kReceipt, 1, "5000.00"},
    {kFeb28, 7, 3, kReceipt, 1, "7.00"},    {kMar5, 8, 1, kNoDirection, 1, "12.00"},
};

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
      bank.clear();
      b.NUMBER = s.nomer;
      b.DATEX = s.date;
      b.NOMER = s.nomer;
      b.VID = s.vid;
      b.ACTIONX = s.action;
      b.PROVODKA = s.posted;
      b.S1 = *Decimal::parse(s.amount);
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
      kass.rec.LIZ = b.VID + 10;
      kass.rec.ACTIONX = b.ACTIONX;
      kass.rec.SPISANO = b.PROVODKA;
      kass.rec.SUMMA = b.S1.value();
      ASSERT_EQ(kass.insert(), Status::Ok);
    }
  }
};

TEST_P(BankTotals, Sum) {
  const SumCase& c = GetParam();
  BankSum sum = SumBankStatements(Bank().file(), c.from, c.to, c.skipDirection, c.skipPosting, c.vid, c.mode);
  EXPECT_EQ(sum.total, *Decimal::parse(c.total));
  EXPECT_EQ(sum.counted, c.counted);
}

TEST_P(BankTotals, DebtsSumAlike) {
  const SumCase& c = GetParam();
  BankSum sum = SumDebts(Fall().file(), c.from, c.to, c.skipDirection, c.skipPosting, c.vid, c.mode);
  EXPECT_EQ(sum.total, *Decimal::parse(c.total));
  EXPECT_EQ(sum.counted, c.counted);
}

TEST_P(BankTotals, CashOrdersSumAlikeByKindAndByPerson) {
  const SumCase& c = GetParam();
  const bool byDate = c.mode == BankSumMode::ByDate;
  for (KassSumMode mode : {KassSumMode::ByPerson, KassSumMode::ByActivityKind}) {
    const Long group = mode == KassSumMode::ByPerson ? c.vid + 10 : c.vid;
    BankSum sum = SumCashOrders(Kass().file(), c.from, c.to, c.skipDirection, c.skipPosting, group,
                                byDate ? KassSumMode::ByDate : mode);
    EXPECT_EQ(sum.total, *Decimal::parse(c.total)) << int(mode);
    EXPECT_EQ(sum.counted, c.counted) << int(mode);
  }
}

constexpr auto kByDate = BankSumMode::ByDate;
constexpr auto kByKind = BankSumMode::ByActivityKind;

INSTANTIATE_TEST_SUITE_P(ByDate, BankTotals, testing::Values(
    SumCase{"PostedNet", kByDate, kMar1, kMar10, kNoDirection, 0, 0, "849.49", 3},
    // A statement without a direction counts as a receipt unless it is the
    // direction passed over.
    SumCase{"PostedReceipts", kByDate, kMar1, kMar10, kExpense, 0, 0, "1111.99", 3},
    SumCase{"PostedExpenses", kByDate, kMar1, kMar10, kReceipt, 0, 0, "-238.50", 2},
    SumCase{"AllPostings", kByDate, kMar1, kMar10, kNoDirection, kAllPostings, 0, "1109.24", 5},
    SumCase{"Unposted", kByDate, kMar1, kMar10, kNoDirection, 1, 0, "259.75", 2},
    SumCase{"BalanceFromTheEarliestDate", kByDate, Date(1), kMar10, kNoDirection, 0, 0, "856.49",
            4},
    SumCase{"OneDay", kByDate, kMar5, kMar5, kNoDirection, kAllPostings, 0, "259.75", 2},
    SumCase{"EmptyPeriod", kByDate, Date::fromYmd(2025, 1, 1), Date::fromYmd(2025, 12, 31),
            kNoDirection, kAllPostings, 0, "0", 0},
    // Mode 1 walks every kind whatever the kind asked for.
    SumCase{"KindIgnored", kByDate, kMar1, kMar10, kNoDirection, 0, 1, "849.49", 3}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(ByActivityKind, BankTotals, testing::Values(
    SumCase{"KindThreePosted", kByKind, kMar1, kMar10, kNoDirection, 0, 3, "849.49", 3},
    SumCase{"KindOneAll", kByKind, kMar1, kMar10, kNoDirection, kAllPostings, 1, "300.00", 1},
    SumCase{"KindOneWithoutDirection", kByKind, kMar1, kMar10, kReceipt, kAllPostings, 1,
            "12.00", 1},
    SumCase{"KindThreeFromTheEarliestDate", kByKind, Date(1), kMar10, kNoDirection, 0, 3,
            "856.49", 4},
    SumCase{"KindWithoutStatements", kByKind, kMar1, kMar10, kNoDirection, kAllPostings, 2, "0",
            0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
