#pragma once
// An amount of money in Russian words with roubles and kopecks, as payment
// and cash documents print it under the figures.

#include <cstddef>
#include <string>

#include "platform/runtime/decimal.h"

// The two switches of the settings variant that shape the words.
struct AmountWordsOptions {
  bool omitZeroKopecks = false;  // no "00 копеек" for a whole amount
  bool noFinalPoint = false;     // no "." at the end
};

// Writes into `out`, cut to `length` characters, e.g. "Одна тысяча рублей
// 05 копеек." An amount of 0 or less, or of 999 999 999 999 or more, gives an
// empty text. Otherwise the caller's amount is rounded to kopecks in place
// (so that the words and the figures printed beside them agree), and an
// amount below one rouble reads "Ноль рублей …".
void AmountInWords(Decimal& amount, std::string& out, size_t length, AmountWordsOptions options);

// The same with the switches of the settings variant in this thread's SetUp
// buffer, which the caller has loaded (LoadSetUp): SET:NOTZERROPRINT not 0
// leaves out zero kopecks, SET:ENDPOINT 1 the final point.
void AmountInWords(Decimal& amount, std::string& out, size_t length);
