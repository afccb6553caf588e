#include "core/work_date.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

std::ostream& printDate(std::ostream& os, Date d) {
  return os << d.year() << '-' << d.month() << '-' << d.day();
}

// Every test starts and ends with no working date fixed.
class WorkDateTest : public testing::Test {
 protected:
  void SetUp() override { WorkDate = 0; }
  void TearDown() override { WorkDate = 0; }
};

struct SetCase {
  Date date;
  bool kept;
};
std::ostream& operator<<(std::ostream& os, const SetCase& c) { return printDate(os, c.date); }

class SetWorkDateRange : public WorkDateTest, public testing::WithParamInterface<SetCase> {};

TEST_P(SetWorkDateRange, KeepsDatesInRangeAndClearsOthers) {
  const SetCase& c = GetParam();
  SetWorkDate(ymd(2010, 6, 15));
  SetWorkDate(c.date);
  EXPECT_EQ(WorkDate.load(), c.kept ? c.date.number() : 0);
  if (c.kept) {
    EXPECT_EQ(GetWorkDate(), c.date);
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, SetWorkDateRange,
                         testing::Values(SetCase{ymd(1900, 1, 1), true}, SetCase{ymd(2090, 1, 1), true},
                                         SetCase{ymd(2025, 3, 2), true}, SetCase{ymd(1899, 12, 31), false},
                                         SetCase{ymd(2090, 1, 2), false}, SetCase{Date(), false},
                                         SetCase{Date(-5), false}));

// Today from the clock, read around `f` so that a run across midnight is
// retried rather than failed.
template <class F>
void expectFollowsClock(F f) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const Date before = Date::today();
    const bool ok = f(before);
    if (Date::today() == before) {
      EXPECT_TRUE(ok) << "today is " << before.number();
      return;
    }
  }
  FAIL() << "the clock kept changing days";
}

TEST_F(WorkDateTest, WithoutAWorkingDateTodayApplies) {
  expectFollowsClock([](Date today) { return GetWorkDate() == today; });
  SetWorkDate(ymd(2090, 1, 2));  // out of range: back to the clock
  expectFollowsClock([](Date today) { return GetWorkDate() == today; });
}

struct PeriodCase {
  Date workDate;
  int32_t code;
  Date start;
};
std::ostream& operator<<(std::ostream& os, const PeriodCase& c) {
  printDate(os, c.workDate) << " code " << c.code << " -> ";
  return printDate(os, c.start);
}

class PeriodStart : public WorkDateTest, public testing::WithParamInterface<PeriodCase> {};

TEST_P(PeriodStart, CountsFromTheWorkingDate) {
  const PeriodCase& c = GetParam();
  SetWorkDate(c.workDate);
  EXPECT_EQ(PeriodStartDate(c.code), c.start);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PeriodStart,
    testing::Values(
        PeriodCase{ymd(2025, 5, 14), 0, ymd(2025, 5, 14)},
        // year
        PeriodCase{ymd(2025, 5, 14), 91, ymd(2025, 1, 1)}, PeriodCase{ymd(2024, 12, 31), 91, ymd(2024, 1, 1)},
        // quarter
        PeriodCase{ymd(2025, 3, 31), 92, ymd(2025, 1, 1)}, PeriodCase{ymd(2025, 4, 1), 92, ymd(2025, 4, 1)},
        PeriodCase{ymd(2025, 8, 31), 92, ymd(2025, 7, 1)},
        PeriodCase{ymd(2025, 12, 31), 92, ymd(2025, 10, 1)},
        // month
        PeriodCase{ymd(2025, 5, 14), 93, ymd(2025, 5, 1)}, PeriodCase{ymd(2024, 2, 29), 93, ymd(2024, 2, 1)},
        // decade of the month: days 1, 10 and 20
        PeriodCase{ymd(2025, 5, 1), 94, ymd(2025, 5, 1)}, PeriodCase{ymd(2025, 5, 9), 94, ymd(2025, 5, 1)},
        PeriodCase{ymd(2025, 5, 10), 94, ymd(2025, 5, 10)},
        PeriodCase{ymd(2025, 5, 19), 94, ymd(2025, 5, 10)},
        PeriodCase{ymd(2025, 5, 20), 94, ymd(2025, 5, 20)},
        PeriodCase{ymd(2025, 5, 31), 94, ymd(2025, 5, 20)},
        // week: back to its Monday, across months and years
        PeriodCase{ymd(2025, 3, 2), 95, ymd(2025, 2, 24)}, PeriodCase{ymd(2025, 2, 24), 95, ymd(2025, 2, 24)},
        PeriodCase{ymd(2025, 5, 14), 95, ymd(2025, 5, 12)},
        PeriodCase{ymd(2025, 1, 1), 95, ymd(2024, 12, 30)},
        // any other code counts days back, a negative one forward
        PeriodCase{ymd(2025, 5, 14), 7, ymd(2025, 5, 7)}, PeriodCase{ymd(2025, 5, 14), 1, ymd(2025, 5, 13)},
        PeriodCase{ymd(2025, 3, 1), 90, ymd(2024, 12, 1)}, PeriodCase{ymd(2025, 5, 14), 96, ymd(2025, 2, 7)},
        PeriodCase{ymd(2025, 5, 14), 999, ymd(2022, 8, 19)},
        PeriodCase{ymd(2025, 5, 14), -4, ymd(2025, 5, 18)},
        PeriodCase{ymd(2025, 12, 30), -4, ymd(2026, 1, 3)}));

TEST_F(WorkDateTest, WithoutAWorkingDatePeriodsFollowTheClock) {
  for (int32_t code : {0, 91, 92, 93, 94, 95, 7, -4}) {
    expectFollowsClock([code](Date today) {
      WorkDate = today.number();
      const Date expected = PeriodStartDate(code);
      WorkDate = 0;
      return PeriodStartDate(code) == expected;
    });
  }
}

}  // namespace
