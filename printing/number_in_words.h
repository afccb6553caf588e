#pragma once
// A whole number in Russian words, for the counts and quantities that
// printed forms spell out ("Двадцать одна тысяча").

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/decimal.h"

// Replaces `text` with the words of `number`, first letter capital, no unit
// word, cut to `length` characters. A number of 0 or less, or of
// 999 999 999 999 or more, gives an empty text.
void NumberInWords(int64_t number, std::string& text, size_t length);

// A quantity in the words of the very number its figures show (`shown`, as
// rounded to the places printed): "Пять" for 5, "Две целых пять десятых"
// for 2.5, "Ноль целых сто двадцать пять тысячных" for 0.125; never cut,
// so that the words never state another number. Empty for 0 or less, or
// for 999 999 999 999 or more.
std::string QuantityInWords(const Decimal& shown);
