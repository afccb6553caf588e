// The program `work`. Until the frame exists it starts its runtime and stops.
#include <chrono>

#include "platform/runtime/thread.h"

int main() {
  startThread([](const ThreadParams&) {});
  return waitForThreads(std::chrono::seconds(5)) ? 0 : 1;
}
