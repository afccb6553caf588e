// ThreadSanitizer's run can fail: a race one side of which runs in a handler
// of the GUI's event loop is reported, under the suppressions every test
// runs with (tests/tsan.supp), whether the handler reads what a thread of
// ours wrote itself or hands it to Qt, which copies it. A suppression that
// names a library, or a function of Qt's event loop, would hide it and
// every race like it. Each race is planted in a helper process, judged as
// any test program is; the test reads its report. A build without
// ThreadSanitizer has none to read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/platform/store/helper_process.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

// A thread writes what a timer's handler on the GUI thread reads, with
// nothing between them: a race. The handler reads a number itself, or has
// Qt copy its digits (QByteArray's constructor, whose memcpy ThreadSanitizer
// sees only through its interceptor, Qt not being instrumented).
TEST(RaceCheckHelper, DISABLED_Run) {
  const std::string mode = Helper::mode();
  if (mode != "number" && mode != "copy") GTEST_SKIP();
  int argc = 1;
  char name[] = "race_check";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  long shared = 0, seen = 0;
  char digits[2] = {};
  std::thread writer([&] {
    if (mode == "number") {
      shared = 42;
    } else {
      // Stored one by one: GCC turns a memcpy this short into a store that
      // ThreadSanitizer does not see.
      digits[0] = '4';
      digits[1] = '2';
    }
  });
  QTimer::singleShot(200ms, &app, [&] {
    seen = mode == "number" ? shared : QByteArray(digits, sizeof digits).toLong();
    app.quit();
  });
  app.exec();
  writer.join();
  std::exit(seen == 42 ? 0 : 1);
}

class RaceCheck : public ::testing::TestWithParam<const char*> {};

TEST_P(RaceCheck, ARaceIntoAGuiHandlerIsReported) {
#if !defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "races are judged by the ThreadSanitizer build (scripts/sanitize tsan)";
#endif
  ScratchFolder folder("race-check");
  const std::string report = (folder.path() / "report").string();
  // The helper's stderr, where ThreadSanitizer reports, into a file.
  int saved = dup(STDERR_FILENO);
  int out = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  dup2(out, STDERR_FILENO);
  close(out);
  Helper helper = Helper::start("RaceCheckHelper.DISABLED_Run", GetParam(), folder.path());
  dup2(saved, STDERR_FILENO);
  close(saved);
  ASSERT_GT(helper.pid, 0);
  const int code = helper.wait();
  std::ifstream in(report);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("WARNING: ThreadSanitizer: data race"), std::string::npos) << text;
  EXPECT_NE(text.find("race_check_test.cpp"), std::string::npos) << "the race is the planted one:\n" << text;
  EXPECT_NE(code, 0) << "a report fails the run";
}

INSTANTIATE_TEST_SUITE_P(Planted, RaceCheck, ::testing::Values("number", "copy"));

}  // namespace
