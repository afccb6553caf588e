#pragma once
// A goods quantity as the goods lists, the shortage list, the picking forms
// and the printed forms show it: with as many decimals as the settings give
// quantities (SET::SETKOLVO: 1 none, 2 one, 3 two, any other three).

#include <string>

#include "core/dict/setup.h"
#include "platform/runtime/decimal.h"

// Kind 1: "Нет" for exactly 0, else the number with a point and its
// thousands grouped, blank when it rounds to 0 at the places shown; kind 2: the number (0 too) with a decimal comma
// and no digit groups; any other kind an empty text. Never leading or
// trailing blanks.
std::string FormatKolvo(Byte kind, const Decimal& value, const SetUpRecord& settings);

// The same with this thread's SetUp buffer (LoadSetUp).
std::string FormatKolvo(Byte kind, const Decimal& value);

// Decimals of a quantity for SET:SETKOLVO.
int QuantityPlaces(Byte setKolvo);
