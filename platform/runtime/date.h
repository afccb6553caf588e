#pragma once
// Calendar dates and times of day as the runtime counts them.
//
// A date is a day number: day 0 is 1800-12-28, so 1899-12-30 is 36161 and
// 2007-11-22 is 75569; 0 also means "no date". The weekday is the day number
// modulo 7, 0 being Sunday. Dates travel as these numbers in tables,
// procedure parameters, work files and settings values.
//
// A time of day is counted in hundredths of a second after midnight, plus one:
// 1 is 00:00:00.00, 8640000 is 23:59:59.99, and 0 means "no time".

#include <compare>
#include <cstdint>

class Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(int32_t dayNumber) : day_(dayNumber) {}

  // Builds a date the way the runtime does: a month outside 1..12 moves into
  // the neighbouring years and a day outside the month rolls into the
  // neighbouring months (day 0 is the last day of the previous month).
  static Date fromYmd(int year, int month, int day);
  static Date today();  // the system clock's local date

  constexpr int32_t number() const { return day_; }
  constexpr bool isNull() const { return day_ == 0; }
  constexpr explicit operator bool() const { return day_ != 0; }

  int year() const;
  int month() const;
  int day() const;
  // 0 Sunday, 1 Monday … 6 Saturday.
  constexpr int weekday() const { return ((day_ % 7) + 7) % 7; }

  static bool isLeapYear(int year);
  static int daysInMonth(int year, int month);

  constexpr Date operator+(int days) const { return Date(day_ + days); }
  constexpr Date operator-(int days) const { return Date(day_ - days); }
  constexpr int operator-(Date other) const { return day_ - other.day_; }
  constexpr Date& operator+=(int days) {
    day_ += days;
    return *this;
  }
  constexpr Date& operator-=(int days) {
    day_ -= days;
    return *this;
  }
  constexpr auto operator<=>(const Date&) const = default;

 private:
  struct Ymd {
    int year, month, day;
  };
  Ymd ymd() const;

  int32_t day_ = 0;
};

class Time {
 public:
  static constexpr int32_t kPerSecond = 100;
  static constexpr int32_t kPerDay = 24 * 3600 * kPerSecond;

  constexpr Time() = default;
  constexpr explicit Time(int32_t clockValue) : value_(clockValue) {}

  static Time fromHms(int hour, int minute, int second = 0, int hundredths = 0);
  static Time now();  // the system clock's local time of day

  constexpr int32_t value() const { return value_; }
  constexpr bool isNull() const { return value_ == 0; }
  constexpr explicit operator bool() const { return value_ != 0; }

  // Parts of the time of day; all 0 for "no time".
  int hour() const { return value_ ? (value_ - 1) / (3600 * kPerSecond) : 0; }
  int minute() const { return value_ ? (value_ - 1) / (60 * kPerSecond) % 60 : 0; }
  int second() const { return value_ ? (value_ - 1) / kPerSecond % 60 : 0; }
  int hundredths() const { return value_ ? (value_ - 1) % kPerSecond : 0; }

  constexpr auto operator<=>(const Time&) const = default;

 private:
  int32_t value_ = 0;
};
