#pragma once
// The settings windows' tests: headless windows over a fresh database, with
// this thread's table objects for preparing and checking records, and every
// procedure thread given its own.

#include "core/tables.h"
#include "tests/shell/shell_fixture.h"

class SettingsWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    InstallThreadDictionary();
    InitDictionary();
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    KillDictionary();
    ShellTest::TearDown();
  }
};
