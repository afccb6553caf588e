#pragma once
// The date picker that date fields open: one month as six weeks, moves by
// day, week, month, quarter and year from the mouse, the keys or a popup
// menu. It runs on the caller's thread, blocking the caller's windows.

#include "platform/runtime/date.h"

// True when the user chose a date, which is then stored in `date`; false
// when the window was closed otherwise, and `date` is left alone. A date of
// 0 opens at the working date.
bool Calendar(Date& date);
