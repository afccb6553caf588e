#pragma once
// The stock documents a user marks in a list (Space) for the print sets to
// print at once, and the text the print sets take them as.

#include <set>
#include <string>

#include "core/dict/stock.h"

// The most documents a print set takes at once.
inline constexpr size_t kMostMarks = 99;

// Marks `document`, or unmarks it when marked. A document without lines is
// never marked, and none beyond kMostMarks: the refusal to tell, `marks`
// left as they were; null when done.
const char* ToggleMark(std::set<Long>& marks, const ShetRecord& document);

// The marked documents as the print sets take them: empty, or "ZX" and the
// count in a field of 10, then each number in a field of 10, ascending.
std::string MarksString(const std::set<Long>& marks);
