#pragma once
// The bank passage mark of a payment order: the date on which the bank
// passed it, with the expense statement it makes when asked, or the mark
// taken away again.

#include "platform/runtime/text.h"

// The dialog on the order in the thread's Plat buffer. Flips `refresh`
// once the mark is written, so that the list re-reads its rows.
void Ask_Plat(Byte& refresh);
