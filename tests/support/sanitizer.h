#pragma once
// Whether the test program is built under a sanitizer (scripts/sanitize).
// Its code then runs several times slower and its memory is the
// sanitizer's as much as the program's: what a test allows an event before
// it gives up is longer, and what it measures of memory is measured on the
// sanitizer's heap (memory_growth.h).

#include <chrono>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WORK_UNDER_SANITIZER 1
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif

// How long the test driver waits for a window, a value or a thread's end.
inline constexpr std::chrono::seconds kEventWait{kUnderSanitizer ? 300 : 30};
