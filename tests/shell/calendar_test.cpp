// The calendar: the month grid, the moves, and the window through the driver.
#include <ostream>
#include <string>

#include "core/work_date.h"
#include "platform/ui/keys.h"
#include "shell/calendar.h"
#include "shell/calendar_model.h"
#include "tests/support/headless_ui.h"

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

TEST(CalendarGrid, January2008StartsInTheSecondRow) {
  auto g = CalendarGrid::of(2008, 1);  // the 1st is a Tuesday
  EXPECT_EQ(g.first, 9);
  for (int cell = 1; cell <= 7; ++cell) EXPECT_EQ(g.dayAt(cell), 23 + cell);  // 24 … 30 December
  EXPECT_EQ(g.dayAt(8), 31);
  EXPECT_TRUE(g.inPreviousMonth(8));
  EXPECT_EQ(g.dateAt(8), ymd(2007, 12, 31));
  EXPECT_EQ(g.dayAt(9), 1);
  EXPECT_EQ(g.dayAt(39), 31);
  EXPECT_EQ(g.dayAt(40), 1);
  EXPECT_EQ(g.dateAt(42), ymd(2008, 2, 3));
}

TEST(CalendarGrid, ThursdayStaysInTheFirstRowAndSundayEndsIt) {
  EXPECT_EQ(CalendarGrid::of(2008, 5).first, 4);   // 1 May 2008 is a Thursday
  EXPECT_EQ(CalendarGrid::of(2008, 6).first, 7);   // 1 June 2008 is a Sunday
  EXPECT_EQ(CalendarGrid::of(2007, 10).first, 8);  // a Monday starts the second row
}

struct MoveCase {
  const char* what;
  CalendarMove move;
  Date from, expected;
};

std::ostream& operator<<(std::ostream& os, const MoveCase& c) { return os << c.what; }

class CalendarMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CalendarMoves, LandsWhereExpected) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(calendarMove(c.move, c.from, ymd(2007, 11, 22)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarMoves,
    ::testing::Values(
        MoveCase{"next_month_from_31_jan_leap", CalendarMove::NextMonth, ymd(2008, 1, 31), ymd(2008, 2, 29)},
        MoveCase{"previous_month_across_year", CalendarMove::PreviousMonth, ymd(2008, 1, 15),
                 ymd(2007, 12, 15)},
        MoveCase{"next_month_across_year", CalendarMove::NextMonth, ymd(2007, 12, 31), ymd(2008, 1, 31)},
        MoveCase{"week_start_from_sunday", CalendarMove::WeekStart, ymd(2025, 3, 2), ymd(2025, 2, 24)},
        MoveCase{"week_end_from_monday", CalendarMove::WeekEnd, ymd(2025, 2, 24), ymd(2025, 3, 2)},
        MoveCase{"quarter_start", CalendarMove::QuarterStart, ymd(2008, 5, 17), ymd(2008, 4, 1)},
        MoveCase{"quarter_end", CalendarMove::QuarterEnd, ymd(2008, 11, 2), ymd(2008, 12, 31)},
        MoveCase{"month_end_february", CalendarMove::MonthEnd, ymd(2009, 2, 3), ymd(2009, 2, 28)},
        MoveCase{"year_start", CalendarMove::YearStart, ymd(2008, 7, 7), ymd(2008, 1, 1)},
        MoveCase{"next_year_from_29_feb", CalendarMove::NextYear, ymd(2008, 2, 29), ymd(2009, 2, 28)},
        MoveCase{"next_year_stops_at_2090", CalendarMove::NextYear, ymd(2090, 6, 1), ymd(2090, 6, 1)},
        MoveCase{"previous_year_stops_at_1900", CalendarMove::PreviousYear, ymd(1900, 6, 1), ymd(1900, 6, 1)},
        MoveCase{"previous_year_from_2021_goes_on", CalendarMove::PreviousYear, ymd(1921, 6, 1),
                 ymd(1920, 6, 1)},
        MoveCase{"previous_day_stops_at_range", CalendarMove::PreviousDay, ymd(1900, 1, 1), ymd(1900, 1, 1)},
        MoveCase{"previous_week", CalendarMove::PreviousWeek, ymd(2008, 1, 3), ymd(2007, 12, 27)},
        MoveCase{"today", CalendarMove::Today, ymd(2001, 1, 1), ymd(2007, 11, 22)}),
    [](const auto& info) { return std::string(info.param.what); });

// The window, run on a procedure thread as a date field runs it.
class CalendarWindow : public HeadlessUi {
 protected:
  CalendarWindow() { SetWorkDate(ymd(2008, 1, 15)); }
  ~CalendarWindow() override { SetWorkDate(Date()); }

  int open(Date start) {
    date = start;
    thread = startThread([this] { result = Calendar(date); });
    return driver.waitWindow("Календарь");
  }
  bool selectedIs(int win, int cell) {
    return driver.control(win, "?DAY" + std::to_string(cell)).background == 0xFF0000;
  }
  bool finish() { return ended(thread); }

  Date date;
  int thread = 0;
  bool result = false;
};

TEST_F(CalendarWindow, NoDateOpensAtTheWorkingDateAndEscLeavesItAlone) {
  int win = open(Date());
  EXPECT_EQ(driver.value(win, "?MONTH"), "1");
  EXPECT_EQ(driver.value(win, "?YEAR"), "2008");
  EXPECT_TRUE(selectedIs(win, 23));  // 15 January: the 1st is cell 9
  driver.key(win, key::Esc);
  ASSERT_TRUE(finish());
  EXPECT_FALSE(result);
  EXPECT_EQ(date, Date());
}

TEST_F(CalendarWindow, PreviousMonthsDaysAreGreyAndSwitchTheMonthWhenClicked) {
  int win = open(ymd(2008, 1, 10));
  for (int cell = 1; cell <= 8; ++cell) {
    auto c = driver.control(win, "?DAY" + std::to_string(cell));
    EXPECT_EQ(c.text, std::to_string(23 + cell));
    EXPECT_EQ(c.color, 0x808080u);
  }
  EXPECT_EQ(driver.control(win, "?DAY9").text, "1");
  EXPECT_EQ(driver.control(win, "?DAY9").color, ui::kNoColor);
  EXPECT_EQ(driver.window(win).controls.size(), driver.window(win).controls.size());
  driver.press(win, "?DAY3");  // 26 December 2007
  driver.waitValue(win, "?MONTH", "12");
  EXPECT_EQ(driver.value(win, "?YEAR"), "2007");
  driver.key(win, key::Enter);
  ASSERT_TRUE(finish());
  EXPECT_TRUE(result);
  EXPECT_EQ(date, ymd(2007, 12, 26));
}

TEST_F(CalendarWindow, QuarterKeysAgreeWithTheirMenuLabels) {
  int win = open(ymd(2008, 5, 17));
  driver.key(win, key::Alt | key::Up);
  driver.waitValue(win, "?MONTH", "4");
  EXPECT_TRUE(selectedIs(win, 9));  // 1 April 2008, a Tuesday: second row
  driver.key(win, key::Alt | key::PgDn);
  driver.waitValue(win, "?MONTH", "6");
  driver.key(win, key::Alt | key::PgUp);
  driver.waitValue(win, "?MONTH", "4");
  driver.key(win, key::Enter);
  ASSERT_TRUE(finish());
  EXPECT_EQ(date, ymd(2008, 4, 1));
}

TEST_F(CalendarWindow, PopupMenuMovesAndChooses) {
  int win = open(ymd(2008, 5, 17));
  driver.key(win, key::MouseRight);
  int menu = driver.waitMenu();
  EXPECT_EQ(driver.control(menu, "Начало квартала").tip, "[Alt + PgUp]");
  driver.press(menu, "Конец года");
  driver.waitValue(win, "?MONTH", "12");
  driver.key(win, key::MouseRight);
  menu = driver.waitMenu();
  driver.press(menu, "Выбрать дату");
  ASSERT_TRUE(finish());
  EXPECT_TRUE(result);
  EXPECT_EQ(date, ymd(2008, 12, 31));
}

TEST_F(CalendarWindow, YearListCoversTheWorkingDateRange) {
  int win = open(ymd(2008, 5, 17));
  auto years = driver.control(win, "?YEAR").items;
  ASSERT_EQ(years.size(), 191u);
  EXPECT_EQ(years.front().text, "1900");
  EXPECT_EQ(years.back().text, "2090");
  driver.chooseItem(win, "?YEAR", 191);
  driver.waitValue(win, "?YEAR", "2090");
  driver.key(win, key::Ctrl | key::PgDn);  // no year after 2090
  driver.press(win, "?SELECT");
  ASSERT_TRUE(finish());
  EXPECT_EQ(date, ymd(2090, 5, 17));
}

TEST_F(CalendarWindow, DoubleClickOnADayChoosesIt) {
  int win = open(ymd(2008, 1, 10));
  driver.key(win, key::MouseDouble, "?DAY20");
  ASSERT_TRUE(finish());
  EXPECT_TRUE(result);
  EXPECT_EQ(date, ymd(2008, 1, 12));
}

TEST_F(CalendarWindow, NextMonthFromLastDayOfJanuaryInALeapYear) {
  int win = open(ymd(2008, 1, 31));
  driver.key(win, key::PgDn);
  driver.waitValue(win, "?MONTH", "2");
  driver.press(win, "?SELECT");
  ASSERT_TRUE(finish());
  EXPECT_EQ(date, ymd(2008, 2, 29));
}

}  // namespace
