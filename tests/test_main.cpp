// Every test program's start. A test program run by hand gets what CTest
// gives it, so that nothing it does reaches the user's own settings or
// needs a display; what the caller set stays as it is.
//
// The program's temporary folder lies under the cache folder: each test
// program gets one of its own, so that tests running side by side never
// see, claim or clear each other's temporary files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/runtime/thread.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 0);
  setenv("XDG_CONFIG_HOME", WORK_TEST_CONFIG, 0);
  std::filesystem::path cache;
  if (!getenv("XDG_CACHE_HOME")) {
    cache = std::filesystem::path(WORK_TEST_CONFIG).parent_path() / "test-cache" /
            std::to_string(getpid());
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // The threads the tests started free their data after they count as
  // ended; exit tears down what that data uses (Qt's fonts and per-thread
  // data), so it waits for them first, as the program does.
  waitForThreads(std::chrono::seconds(5));
  std::error_code ec;
  if (!cache.empty()) std::filesystem::remove_all(cache, ec);
  return result;
}
