#pragma once
// The amount of a payment document in figures, in the picture that the
// enterprise chose in its settings (payment orders, cash orders).

#include <string>

#include "platform/runtime/decimal.h"

// The amount in the picture of `code`, for 7654321.09:
//   1 7,654,321        2 7654321          3 7,654,321=
//   4 7654321-09 (a whole amount: 7654321=)
//   5 7,654,321.09     6 7654321.09       7 7,654,321.09=    8 7654321.09=
//   9 7,654,321=09    10 7654321=09      11 7,654,321 09    12 7654321 09
//  13 7,654,321-09    14 7654321-09      15 7654321-09=
//  16 7654321,09      17 7654321,09=     18 7654321,09 =
//   any other code as 14.
// The amount is taken to the kopeck first (half away from zero), so the
// kopecks shown are exact; codes 1 to 3 then leave them out. Every digit is
// kept however long the amount: a payment amount is never shortened.
std::string FormatPayAmount(const Decimal& amount, int code);
