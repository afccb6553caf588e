#include "platform/runtime/date.h"

#include <gtest/gtest.h>

#include <ostream>

struct DayCase {
  int y, m, d;
  int32_t number;
  int weekday;
};
std::ostream& operator<<(std::ostream& os, const DayCase& c) { return os << c.y << '-' << c.m << '-' << c.d; }

class DayNumbers : public testing::TestWithParam<DayCase> {};

TEST_P(DayNumbers, ConvertBothWays) {
  const DayCase& c = GetParam();
  Date date = Date::fromYmd(c.y, c.m, c.d);
  EXPECT_EQ(date.number(), c.number);
  EXPECT_EQ(date.year(), c.y);
  EXPECT_EQ(date.month(), c.m);
  EXPECT_EQ(date.day(), c.d);
  EXPECT_EQ(date.weekday(), c.weekday);
}

INSTANTIATE_TEST_SUITE_P(Calendar, DayNumbers,
                         testing::Values(DayCase{1800, 12, 28, 0, 0}, DayCase{1801, 1, 1, 4, 4},
                                         DayCase{1899, 12, 30, 36161, 6}, DayCase{1900, 1, 1, 36163, 1},
                                         DayCase{1900, 2, 28, 36221, 3},
                                         DayCase{1900, 3, 1, 36222, 4},   // 1900 is not a leap year
                                         DayCase{2000, 2, 29, 72746, 2},  // 2000 is
                                         DayCase{2007, 11, 22, 75569, 4}, DayCase{2025, 3, 2, 81879, 0},
                                         DayCase{2090, 1, 1, 105560, 0}, DayCase{9999, 12, 31, 2994626, 5}));

TEST(Date, RollsOverLikeTheRuntime) {
  EXPECT_EQ(Date::fromYmd(2025, 3, 0), Date::fromYmd(2025, 2, 28));
  EXPECT_EQ(Date::fromYmd(2024, 3, 0), Date::fromYmd(2024, 2, 29));
  EXPECT_EQ(Date::fromYmd(2025, 1, -1), Date::fromYmd(2024, 12, 30));
  EXPECT_EQ(Date::fromYmd(2024, 13, 1), Date::fromYmd(2025, 1, 1));
  EXPECT_EQ(Date::fromYmd(2024, 0, 1), Date::fromYmd(2023, 12, 1));
  EXPECT_EQ(Date::fromYmd(2024, -11, 15), Date::fromYmd(2023, 1, 15));
  EXPECT_EQ(Date::fromYmd(2024, 2, 30), Date::fromYmd(2024, 3, 1));
}

TEST(Date, ArithmeticAndToday) {
  Date d = Date::fromYmd(2024, 12, 31);
  EXPECT_EQ(d + 1, Date::fromYmd(2025, 1, 1));
  EXPECT_EQ(Date::fromYmd(2025, 1, 1) - d, 1);
  EXPECT_TRUE(Date().isNull());
  EXPECT_GT(Date::today().year(), 2000);
}

TEST(Time, HundredthsAfterMidnightPlusOne) {
  EXPECT_EQ(Time::fromHms(0, 0).value(), 1);
  EXPECT_EQ(Time::fromHms(23, 59, 59, 99).value(), Time::kPerDay);
  Time t = Time::fromHms(13, 5, 9, 42);
  EXPECT_EQ(t.hour(), 13);
  EXPECT_EQ(t.minute(), 5);
  EXPECT_EQ(t.second(), 9);
  EXPECT_EQ(t.hundredths(), 42);
  EXPECT_TRUE(Time().isNull());
  EXPECT_EQ(Time().hour(), 0);
}
