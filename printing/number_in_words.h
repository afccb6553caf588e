#pragma once
// A whole number in Russian words, for the counts and quantities that
// printed forms spell out ("Двадцать одна тысяча").

#include <cstddef>
#include <cstdint>
#include <string>

// Replaces `text` with the words of `number`, first letter capital, no unit
// word, cut to `length` characters. A number of 0 or less, or of
// 999 999 999 999 or more, gives an empty text.
void NumberInWords(int64_t number, std::string& text, size_t length);
