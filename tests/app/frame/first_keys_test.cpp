// The frame's keys work from the moment it is shown, the greeting over it
// notwithstanding: the program itself (its Qt windows) on a display of the
// test's own with no window manager, where a window that takes the focus
// gets every key, and F7 sent as the display server sends a key typed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/frame/commands.h"
#include "app/frame/main_frame.h"
#include "app/frame/program_main.h"
#include "core/program_state.h"
#include "platform/store/database.h"
#include "platform/ui/qt/application.h"
#include "tests/platform/store/helper_process.h"
#include "tests/support/private_display.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program as it starts for its user, in the helper's folder; the first
// command started is written to the file "started" instead of run, and ends
// the program.
TEST(FirstKeysHelper, DISABLED_Run) {
  if (Helper::mode() != "program") GTEST_SKIP();
  fs::current_path(Helper::folder());
  InstallProgramHooks();
  SetCommandStarter([](const Command& c, const CommandCall& call) {
    std::ofstream(fs::path(Helper::folder()) / "started") << c.procedure << ' ' << call.mode;
    CloseProgram();
  });
  int argc = 1;
  char name[] = "first_keys";
  char* argv[] = {name, nullptr};
  const int code = ui::runApplication(argc, argv, [] { ProgramMain(); });
  closeThreadDatabases();
  std::exit(code);
}

// What a command line prints.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

TEST(FirstKeys, F7AsTheGreetingAppearsOpensTheIssues) {
  PrivateDisplay display;
  if (!display.started()) GTEST_SKIP() << "no Xvfb";
  if (output("command -v xdotool").empty()) GTEST_SKIP() << "no xdotool";
  ScratchFolder folder("first-keys");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  Helper program = Helper::start("FirstKeysHelper.DISABLED_Run", "program", folder.path());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // The greeting is on screen: the frame is there, under it.
  bool greeted = false;
  for (auto until = std::chrono::steady_clock::now() + kEventWait;
       !greeted && std::chrono::steady_clock::now() < until;) {
    greeted = !output("xdotool search --onlyvisible --name '^Добр' 2>/dev/null").empty();
    if (!greeted) std::this_thread::sleep_for(50ms);
  }
  if (!greeted) program.kill();
  ASSERT_TRUE(greeted) << "no greeting";
  std::this_thread::sleep_for(500ms);  // as long as a user takes to press a key
  output("xdotool key F7");
  const bool started = program.waitFor(folder.path() / "started", 20s);
  if (!started) program.kill();
  ASSERT_TRUE(started) << "F7 started nothing";
  EXPECT_EQ(program.wait(), 0);
  std::ifstream in(folder.path() / "started");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Browse_Sclad 1");
}

}  // namespace
