/*
 * Checks the Russian names of weekdays and months and the written date used in documents. Weekday
 * and month tables drive two parameterized suites, in which a form number chooses the case and
 * capitals of the name. Separate tests hold the edges: no date, month numbers and forms out of
 * range, and the blank left for a date to be written in.
 */
#include "core/calendar_words.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

Date ymd(int y, int m, int d) { return Date::fromYmd(y, m, d); }

// Counts every byte except UTF-8 continuation bytes, whose top two bits are 10. "Я" is the bytes
// D0 AF: the first is counted and the second is not, which makes one character.
size_t characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

struct WeekdayCase {
  Date date;
  const char* shortName;
  const char* fullName;
  const char* digit;
};
std::ostream& operator<<(std::ostream& os, const WeekdayCase& c) { return os << c.fullName; }

class WeekDayNames : public testing::TestWithParam<WeekdayCase> {};

TEST_P(WeekDayNames, EveryForm) {
  const WeekdayCase& c = GetParam();
  EXPECT_EQ(WeekDayName(c.date, 1), c.shortName);
  EXPECT_EQ(WeekDayName(c.date, 2), c.fullName);
  // A form other than 1 or 2 gives the day's number as text, with Monday as 1 and Sunday as 7.
  for (int other : {0, 3, 9}) EXPECT_EQ(WeekDayName(c.date, other), c.digit) << other;
}

// The week of Monday 24 February 2025.
INSTANTIATE_TEST_SUITE_P(OneWeek, WeekDayNames,
                         testing::Values(WeekdayCase{ymd(2025, 2, 24), "Пн", "Понедельник", "1"},
                                         WeekdayCase{ymd(2025, 2, 25), "Вт", "Вторник", "2"},
                                         WeekdayCase{ymd(2025, 2, 26), "Ср", "Среда", "3"},
                                         WeekdayCase{ymd(2025, 2, 27), "Чт", "Четверг", "4"},
                                         WeekdayCase{ymd(2025, 2, 28), "Пт", "Пятница", "5"},
                                         WeekdayCase{ymd(2025, 3, 1), "Сб", "Суббота", "6"},
                                         WeekdayCase{ymd(2025, 3, 2), "Вс", "Воскресенье", "7"}));

// forms[0] holds form 1, and so on. Forms 1 to 3 are asked for with a date and are genitive,
// capitalized nominative and prepositional; forms 4 and 5 are asked for with a month number and
// are the nominative in small letters and capitalized.
struct MonthCase {
  int month;
  const char* forms[5];
};
std::ostream& operator<<(std::ostream& os, const MonthCase& c) { return os << c.forms[3]; }

class MonthNames : public testing::TestWithParam<MonthCase> {};

TEST_P(MonthNames, DateFormsAndNumberForms) {
  const MonthCase& c = GetParam();
  const Date midMonth = ymd(2024, c.month, 15);
  // Passes a Date; the loop after it passes the bare month number, so both overloads are covered.
  for (int form = 1; form <= 3; ++form)
    EXPECT_EQ(MonthName(midMonth, form), c.forms[form - 1]) << "form " << form;
  for (int form = 4; form <= 5; ++form)
    EXPECT_EQ(MonthName(c.month, form), c.forms[form - 1]) << "form " << form;
}

INSTANTIATE_TEST_SUITE_P(
    Year, MonthNames,
    testing::Values(MonthCase{1, {"января", "Январь", "январе", "январь", "Январь"}},
                    MonthCase{2, {"февраля", "Февраль", "феврале", "февраль", "Февраль"}},
                    MonthCase{3, {"марта", "Март", "марте", "март", "Март"}},
                    MonthCase{4, {"апреля", "Апрель", "апреле", "апрель", "Апрель"}},
                    MonthCase{5, {"мая", "Май", "мае", "май", "Май"}},
                    MonthCase{6, {"июня", "Июнь", "июне", "июнь", "Июнь"}},
                    MonthCase{7, {"июля", "Июль", "июле", "июль", "Июль"}},
                    MonthCase{8, {"августа", "Август", "августе", "август", "Август"}},
                    MonthCase{9, {"сентября", "Сентябрь", "сентябре", "сентябрь", "Сентябрь"}},
                    MonthCase{10, {"октября", "Октябрь", "октябре", "октябрь", "Октябрь"}},
                    MonthCase{11, {"ноября", "Ноябрь", "ноябре", "ноябрь", "Ноябрь"}},
                    MonthCase{12, {"декабря", "Декабрь", "декабре", "декабрь", "Декабрь"}}));

// An empty date has no weekday in any form, not even as a digit, and month number 0 counts as no
// date too.
TEST(CalendarWords, NoDateGivesNoName) {
  for (int form = 0; form <= 5; ++form) {
    EXPECT_EQ(WeekDayName(Date(), form), "") << form;
    EXPECT_EQ(MonthName(0, form), "") << form;
  }
}

// Only 0 means no month. Other numbers outside 1 to 12, negative ones included, come out as
// December, so a caller cannot tell them from a real 12.
TEST(CalendarWords, MonthNumbersOutOfRangeNameDecember) {
  EXPECT_EQ(MonthName(12, 4), "декабрь");
  EXPECT_EQ(MonthName(13, 4), "декабрь");
  EXPECT_EQ(MonthName(-1, 5), "Декабрь");
  EXPECT_EQ(MonthName(1000, 5), "Декабрь");
}

// Here the month is valid and the form is not, so the result is empty instead of falling back to
// another form.
TEST(CalendarWords, UnknownMonthFormGivesNothing) {
  EXPECT_EQ(MonthName(ymd(2024, 5, 1), 0), "");
  EXPECT_EQ(MonthName(5, 6), "");
}

// The day is padded to two digits, 9 becoming "09", and the month is in the genitive. The doubled
// blanks around the month are part of the expected text.
TEST(DateInWords, WritesDayMonthAndYear) {
  EXPECT_EQ(DateInWords(ymd(2004, 5, 9)), "\" 09 \"  мая  2004 г.");
  EXPECT_EQ(DateInWords(ymd(2025, 12, 31)), "\" 31 \"  декабря  2025 г.");
  EXPECT_EQ(DateInWords(ymd(1900, 1, 1)), "\" 01 \"  января  1900 г.");
  EXPECT_EQ(DateInWords(ymd(2090, 1, 1)), "\" 01 \"  января  2090 г.");
}

// The blank form is filled in by hand: the year has only its century, so a
// form printed today does not read "200_".
TEST(DateInWords, BlankFormForNoDate) {
  const std::string blank = DateInWords(Date());
  EXPECT_EQ(blank, "\" ___ \" ________________  20__ г.");
  // Counted in characters, because "г" takes two bytes and the size of the string would be 34.
  EXPECT_EQ(characters(blank), 33u);
  EXPECT_EQ(blank.find("200"), std::string::npos);
}

}  // namespace
