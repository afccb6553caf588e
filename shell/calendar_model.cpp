#include "shell/calendar_model.h"

#include <algorithm>

CalendarGrid CalendarGrid::of(int year, int month) {
  CalendarGrid g;
  g.year = year;
  g.month = month;
  Date firstDay = Date::fromYmd(year, month, 1);
  g.days = Date::daysInMonth(year, month);
  g.prevDays = (firstDay - 1).day();
  int w = firstDay.weekday();  // 0 Sunday … 6 Saturday
  // Thursday to Saturday stay in the first row; earlier days go to the
  // second, so that the previous month always shows its last days.
  g.first = w >= 4 ? w : w + 7;
  return g;
}

int CalendarGrid::dayAt(int cell) const {
  if (inPreviousMonth(cell)) return prevDays - first + 1 + cell;
  if (inNextMonth(cell)) return cell - first - days + 1;
  return cell - first + 1;
}

Date CalendarGrid::dateAt(int cell) const {
  if (inPreviousMonth(cell)) return Date::fromYmd(year, month - 1, dayAt(cell));
  if (inNextMonth(cell)) return Date::fromYmd(year, month + 1, dayAt(cell));
  return Date::fromYmd(year, month, dayAt(cell));
}

namespace {

// The same day in another month, cut to that month's length.
Date sameDayIn(int year, int month, int day) {
  while (month < 1) month += 12, --year;
  while (month > 12) month -= 12, ++year;
  return Date::fromYmd(year, month, std::min(day, Date::daysInMonth(year, month)));
}

Date clampToRange(Date d) {
  Date lo = Date::fromYmd(kCalendarFirstYear, 1, 1), hi = Date::fromYmd(kCalendarLastYear, 12, 31);
  return std::clamp(d, lo, hi);
}

}  // namespace

Date calendarMove(CalendarMove move, Date d, Date today) {
  int y = d.year(), m = d.month(), day = d.day();
  int mondayBased = (d.weekday() + 6) % 7;  // 0 Monday … 6 Sunday
  int quarterFirst = (m - 1) / 3 * 3 + 1;
  Date to = d;
  switch (move) {
    case CalendarMove::PreviousDay: to = d - 1; break;
    case CalendarMove::NextDay: to = d + 1; break;
    case CalendarMove::PreviousWeek: to = d - 7; break;
    case CalendarMove::NextWeek: to = d + 7; break;
    case CalendarMove::WeekStart: to = d - mondayBased; break;
    case CalendarMove::WeekEnd: to = d + (6 - mondayBased); break;
    case CalendarMove::MonthStart: to = Date::fromYmd(y, m, 1); break;
    case CalendarMove::MonthEnd: to = Date::fromYmd(y, m, Date::daysInMonth(y, m)); break;
    case CalendarMove::QuarterStart: to = Date::fromYmd(y, quarterFirst, 1); break;
    case CalendarMove::QuarterEnd:
      to = Date::fromYmd(y, quarterFirst + 2, Date::daysInMonth(y, quarterFirst + 2));
      break;
    case CalendarMove::YearStart: to = Date::fromYmd(y, 1, 1); break;
    case CalendarMove::YearEnd: to = Date::fromYmd(y, 12, 31); break;
    case CalendarMove::PreviousMonth: to = sameDayIn(y, m - 1, day); break;
    case CalendarMove::NextMonth: to = sameDayIn(y, m + 1, day); break;
    case CalendarMove::PreviousYear:
      if (y > kCalendarFirstYear) to = sameDayIn(y - 1, m, day);
      break;
    case CalendarMove::NextYear:
      if (y < kCalendarLastYear) to = sameDayIn(y + 1, m, day);
      break;
    case CalendarMove::Today: to = today; break;
  }
  return clampToRange(to);
}
