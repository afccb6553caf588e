#include "tests/app/frame/frame_fixture.h"

#include <stdlib.h>

#include "core/program_state.h"
#include "platform/runtime/settings_store.h"
#include "app/frame/main_frame.h"
#include "app/frame/program_main.h"
#include "tests/support/scratch_folder.h"

namespace {}  // namespace

FrameTest::FrameTest() {
  // The settings store of this test process: CTest runs test programs side
  // by side, and frames write their options when they close.
  static ScratchFolder config("frame-config");
  static const bool set = setenv("XDG_CONFIG_HOME", config.path().c_str(), 1) == 0;
  (void)set;
}

void FrameTest::SetUp() {
  ShellTest::SetUp();
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  AppSettingsStore().open("SOFTWARE\\Tallix\\Work");
  AppSettingsStore().deleteKey("SOFTWARE\\Tallix\\Work");
  ClosingFlag = 0;
  // The windows' fixture clears the window layer's hooks after each test.
  InstallProgramHooks();
}

FrameTest::~FrameTest() {
  closeMain();
  SetCommandStarter(nullptr);
  ClosingFlag = 0;
  AppSettingsStore().deleteKey("SOFTWARE\\Tallix\\Work");
}

void FrameTest::startMain(bool recordStarts) {
  if (recordStarts)
    SetCommandStarter([this](const Command& c, const CommandCall& call) {
      std::lock_guard lock(mutex_);
      started_.push_back({c.procedure, call});
    });
  mainThread = startThread([] { ProgramMain(); });
  frameDriver.waitFrame();
}

void FrameTest::closeMain() {
  if (!mainThread || !threadAlive(mainThread)) return;
  ClosingFlag = 1;
  post(FrameThread.load(), event::CloseDown);
  ended(mainThread);
}

std::vector<FrameTest::Started> FrameTest::started() {
  std::lock_guard lock(mutex_);
  return started_;
}

bool FrameTest::startedCount(size_t n) {
  return driver.waitUntil([&] { return started().size() >= n; });
}
