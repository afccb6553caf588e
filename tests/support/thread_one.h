#pragma once
// Thread 1 is the program's main routine, which builds its tables itself
// (ProgramMain): the threads a test starts must come after it, as in the
// program. The first call starts thread 1 and waits for its end; later calls
// do nothing.

#include <future>

#include "platform/runtime/thread.h"

inline void PassThreadOne() {
  static const bool passed = [] {
    std::promise<void> ended;
    startThread([&] { ended.set_value(); });
    ended.get_future().wait();
    return true;
  }();
  (void)passed;
}
