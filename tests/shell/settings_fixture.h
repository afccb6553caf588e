#pragma once
// The settings windows' tests: headless windows over a fresh database and
// an emptied settings store, this thread's table objects for preparing and
// checking records, and every procedure thread given its own.

#include <cstdlib>
#include <filesystem>
#include <future>

#include <QApplication>

#include "core/tables.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/messages.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/framework_messages.h"
#include "tests/support/thread_one.h"

// What every settings test does around its procedures, on either back end.
struct SettingsTestSetUp {
  // Before: the store in `folder` and emptied, the framework's messages as
  // message boxes (as the program shows them, for the driver to read and
  // answer), and table objects for this thread and every procedure thread.
  static void before(const std::filesystem::path& folder) {
    // The process's store is built on first use, in this folder; tests run
    // together in one process find it emptied.
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    AppSettingsStore().deleteKey("");
    messages().emplace();
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
  }
  static void after() {
    KillDictionary();
    messages().reset();
    AppSettingsStore().deleteKey("");
  }

  static std::optional<MessagesAsBoxes>& messages() {
    static std::optional<MessagesAsBoxes> boxes;
    return boxes;
  }

  // Qt's application object, for what asks the system's fonts or draws
  // windows; one for the test program, on the offscreen platform CTest sets.
  static void ensureApplication() {
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
};

class SettingsWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SettingsTestSetUp::before(folder);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    SettingsTestSetUp::after();
    ShellTest::TearDown();
  }
  static void ensureApplication() { SettingsTestSetUp::ensureApplication(); }
};
