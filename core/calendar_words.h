#pragma once
// Russian names of weekdays and months, and a date written out as printed
// forms want it.

#include <cstdint>
#include <string>

#include "platform/runtime/date.h"

// The weekday of a date: form 1 "Пн" … "Вс", form 2 "Понедельник" …
// "Воскресенье", any other form its number "1" (Monday) … "7" (Sunday).
// Empty for date 0.
std::string WeekDayName(Date date, int form);

// A month's name. Forms 1 to 3 take a date (a day number) and name its month:
// 1 genitive "января", 2 "Январь", 3 prepositional "январе". Forms 4 and 5
// take a month number: 4 "январь", 5 "Январь"; a number outside 1..12 names
// December. Value 0 gives an empty string in every form, and so does a form
// outside 1..5, which no caller uses.
std::string MonthName(int32_t value, int form);
inline std::string MonthName(Date date, int form) { return MonthName(date.number(), form); }

// The date as on Russian forms, « " 09 "  мая  2004 г. », or for date 0 the
// blank form of the same width to be filled in by hand.
std::string DateInWords(Date date);
