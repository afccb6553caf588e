#pragma once
// Russian words of whole numbers: the grammar that amounts in words and
// counts in words share (feminine "одна"/"две" before "тысяча", teens, and
// the endings of тысяча, миллион and миллиард).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct NumberWords {
  // The words of the number, each after one blank, with the names of its
  // thousands, millions and billions; the units group is named by the caller.
  std::string text;
  // How the caller's word after the units group ends: 1 to 9 when the group's
  // last word is a units word (that digit), 10 after a teen, tens or hundreds
  // word, 0 when the units group is all zeros.
  int unitsEnding = 0;
};

// n from 1 to 999 999 999 999; anything else gives no words.
NumberWords spellNumber(int64_t n);

// The ending for an ending index: 1 `one`, 2 to 4 `few`, any other `many`.
const char* endingFor(int index, const char* one, const char* few, const char* many);

// The finished text: leading and trailing blanks removed, a lower-case first
// letter а…я made capital, and cut to at most `length` characters (never
// inside a character).
std::string finishWords(std::string_view text, size_t length);
