#pragma once
// The working date: the day every procedure treats as "today". It follows
// the computer's clock until the user fixes another day, and the report
// periods start relative to it.

#include <atomic>
#include <cstdint>

#include "platform/runtime/date.h"

// The fixed working date as a day number, 0 when none is fixed. One word
// shared by all threads: the working-date dialog writes it on its own thread
// while every other thread reads it, so it is atomic rather than locked.
extern std::atomic<int32_t> WorkDate;

// The fixed working date, or today's date when none is fixed.
Date GetWorkDate();

// Fixes the working date; a date outside 1900-01-01 … 2090-01-01 (0 among
// them) clears it, so that the computer's date applies again.
void SetWorkDate(Date date);

// The first day of the default report period for a period code, relative to
// the working date W: 0 W itself; 91 the start of W's year; 92 of its
// quarter; 93 of its month; 94 of its decade (day 1, 10 or 20); 95 the
// Monday of its week; any other n (negative too) W less n days.
Date PeriodStartDate(int32_t code);
