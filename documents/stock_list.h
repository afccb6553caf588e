#pragma once
// "Расход склада" and "Приход склада": the stock documents of one
// direction, from which they are added, copied, changed, posted, paid,
// written, loaded and printed.

#include <set>
#include <string>

#include "platform/runtime/text.h"
#include "platform/runtime/thread.h"

// Parameter 1 the direction: "1" issues, "2" receipts. Request 6 in the
// thread's request code only shows.
void Browse_Sclad(const ThreadParams& params);

// The most documents a print set takes at once.
inline constexpr size_t kMostMarks = 99;

// The marked documents as the print sets take them: empty, or "ZX" and the
// count in a field of 10, then each number in a field of 10, ascending.
std::string MarksString(const std::set<Long>& marks);
