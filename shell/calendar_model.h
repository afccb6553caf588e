#pragma once
// The arithmetic of the calendar window: where a month's days fall in the
// grid of six weeks, and where each move of the calendar lands.

#include "platform/runtime/date.h"

// Years the calendar offers: the working date's range.
constexpr int kCalendarFirstYear = 1900;
constexpr int kCalendarLastYear = 2090;

// One month laid out in 42 cells, numbered 1 to 42 row by row, Monday first.
// The first row always holds at least three days of the previous month.
struct CalendarGrid {
  int year = 0, month = 0;
  int first = 0;     // cell of the 1st of the month
  int days = 0;      // days of the month
  int prevDays = 0;  // days of the previous month

  static CalendarGrid of(int year, int month);

  // The day number a cell shows (of whichever month it belongs to).
  int dayAt(int cell) const;
  bool inMonth(int cell) const { return cell >= first && cell < first + days; }
  bool inPreviousMonth(int cell) const { return cell < first; }
  bool inNextMonth(int cell) const { return cell >= first + days; }
  int cellOf(int day) const { return first + day - 1; }
  // The date a cell stands for.
  Date dateAt(int cell) const;
};

enum class CalendarMove {
  PreviousDay,
  NextDay,
  PreviousWeek,
  NextWeek,
  WeekStart,
  WeekEnd,
  MonthStart,
  MonthEnd,
  QuarterStart,
  QuarterEnd,
  YearStart,
  YearEnd,
  PreviousMonth,
  NextMonth,
  PreviousYear,
  NextYear,
  Today,
};

// Where a move from the selected date lands; `today` is the working date the
// window took when it opened. Dates stay within the years the calendar offers.
Date calendarMove(CalendarMove move, Date selected, Date today);
