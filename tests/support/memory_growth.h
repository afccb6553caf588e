#pragma once
// How much more memory a stretch of a test made the program hold at its
// most, in KB: the growth of the process's peak resident size; or, in a
// program built under a sanitizer (scripts/sanitize), whose freed blocks
// wait in quarantine and whose shadow memory grows with them, the most the
// heap held at once above its start, as the sanitizer's allocator counts it
// at each sample() of the stretch.
//
//   MemoryGrowth growth;
//   for (…) { …; growth.sample(); }
//   EXPECT_LT(growth.kb(), 16 * 1024);

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/sanitizer.h"

#ifdef WORK_UNDER_SANITIZER
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

class MemoryGrowth {
 public:
  MemoryGrowth() : start_(now()), most_(start_) {}

  void sample() { most_ = std::max(most_, now()); }
  long kb() {
    sample();
    return most_ - start_;
  }

 private:
#ifdef WORK_UNDER_SANITIZER
  static long now() { return long(__sanitizer_get_current_allocated_bytes() / 1024); }
#else
  // The peak resident size, which only grows.
  static long now() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
  }
#endif

  long start_, most_;
};
