#include "platform/runtime/date.h"

#include <ctime>

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr int64_t kDayZero = daysFromCivil(1800, 12, 28);
static_assert(daysFromCivil(1899, 12, 30) - kDayZero == 36161);
static_assert(daysFromCivil(2007, 11, 22) - kDayZero == 75569);

std::tm localNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

Date Date::fromYmd(int year, int month, int day) {
  // Months first, so that the day then rolls within a real month.
  int64_t m0 = int64_t(month) - 1;
  int64_t y = year + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
  m0 -= (y - year) * 12;
  return Date(int32_t(daysFromCivil(y, m0 + 1, 1) - kDayZero + day - 1));
}

Date Date::today() {
  std::tm tm = localNow();
  return fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Date::Ymd Date::ymd() const {
  int64_t z = int64_t(day_) + kDayZero + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {int(yoe + era * 400 + (m <= 2)), m, d};
}

int Date::year() const { return ymd().year; }
int Date::month() const { return ymd().month; }
int Date::day() const { return ymd().day; }

bool Date::isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Date::daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[(month - 1) % 12];
}

Time Time::fromHms(int hour, int minute, int second, int hundredths) {
  return Time(((hour * 60 + minute) * 60 + second) * kPerSecond + hundredths + 1);
}

Time Time::now() {
  std::tm tm = localNow();
  return fromHms(tm.tm_hour, tm.tm_min, tm.tm_sec);
}
