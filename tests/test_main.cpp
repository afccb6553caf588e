// Every test program's start. A test program run by hand gets what CTest
// gives it, so that nothing it does reaches the user's own settings or
// needs a display; what the caller set stays as it is.
//
// The program's settings and its temporary folder (under the cache folder)
// are each test program's own, so that tests running side by side never
// see, claim or clear each other's settings or temporary files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/runtime/thread.h"
#include "platform/ui/write_lock_watch.h"
#include "tests/support/next_start.h"

#if defined(__SANITIZE_THREAD__)
// Read by ThreadSanitizer before main, so that a test program run by hand,
// or as the helper copy of another, judges as its CTest run does: the
// suppressed reports are those its file names, each with its reason. The
// helper copies are started by fork as well as by exec.
extern "C" __attribute__((used)) const char* __tsan_default_options() {
  return "suppressions=" WORK_TSAN_SUPPRESSIONS " die_after_fork=0 second_deadlock_stack=1";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// GCC 12's runtime takes a block of dynamic thread-local storage that
// happens to begin 16 bytes into a page for one laid out by a glibc older
// than 2.25, and reads the two words before it as the block's bounds:
// LeakSanitizer's tracer then crashes at exit, now and then, after tests
// that passed (the office's libraries keep such blocks). Those blocks are
// left unscanned instead.
extern "C" __attribute__((used)) const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// LeakSanitizer judges at exit; what the office's runtime and fontconfig
// keep for the life of the process is theirs to free, and tests/lsan.supp
// names it, each with why.
extern "C" __attribute__((used)) const char* __lsan_default_options() {
  return "suppressions=" WORK_LSAN_SUPPRESSIONS;
}
#endif

int main(int argc, char** argv) {
  AnswerNextStartIfAsked();
#if defined(__SANITIZE_THREAD__)
  // The program itself, started by a test, is another executable: it judges
  // by the same suppressions through the environment.
  setenv("TSAN_OPTIONS", __tsan_default_options(), 0);
#endif
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("LC_ALL", "C.UTF-8", 0);
  // Each test program its own folder, named by its process.
  const auto own = [](const char* variable, const char* under) {
    if (getenv(variable)) return std::filesystem::path();
    auto folder = std::filesystem::path(WORK_TEST_CONFIG).parent_path() / under / std::to_string(getpid());
    setenv(variable, folder.c_str(), 1);
    return folder;
  };
  const std::filesystem::path config = own("XDG_CONFIG_HOME", "test-config"),
                              cache = own("XDG_CACHE_HOME", "test-cache");
  testing::InitGoogleTest(&argc, argv);
  // A box or window waiting for the user while its thread holds the data's
  // write lock is a fault the program only logs: here it fails the test.
  ui::setWriteLockWatcher([](const std::string& said) { ADD_FAILURE() << said; });
  const int result = RUN_ALL_TESTS();
  // The threads the tests started free their data after they count as
  // ended; exit tears down what that data uses (Qt's fonts and per-thread
  // data), so it waits for them first, as the program does.
  waitForThreads(std::chrono::seconds(5));
  std::error_code ec;
  for (const auto& folder : {config, cache})
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  return result;
}
