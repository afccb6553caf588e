#pragma once
// "Платежный документ": the form of one payment order with its parties,
// amount, purpose, the requisites of the printed order and its tax
// indicators.

#include "platform/runtime/text.h"

// Works on the order in the thread's Plat buffer for the request in the
// thread's request code (1 insert, 2 change, 3 delete, 6 view) and leaves 1
// completed or 2 cancelled in its response code. An order the bank has
// passed is only shown. For an insert a year of 0 in the buffer asks for
// the settings' defaults, any other year re-dates the copy it holds. `kind`
// is the storage-kind digit the budget-code list is opened with.
void Form_Plat(Byte kind);
