#pragma once
// The pocket calculator that amount fields open with their value.

#include "platform/runtime/decimal.h"

// The shown number when the user leaves with "OK" (Ctrl+Enter), else
// `start` unchanged.
Decimal Calculator(const Decimal& start);

// The calculator of the frame's File menu, on a thread of its own: its
// result goes nowhere.
void Run_Calculator();
