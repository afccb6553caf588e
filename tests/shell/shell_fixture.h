#pragma once
// What the shell's tests share: a fresh current folder (the database lives
// there), headless windows and frame, and drivers for both.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/store/database.h"
#include "platform/ui/frame_backend.h"
#include "platform/ui/frame_driver.h"
#include "tests/support/headless_ui.h"
#include "tests/support/scratch_folder.h"

class ShellTest : public HeadlessUi {
 protected:
  ShellTest() : frameDriver(frame, backend) { ui::setFrameBackend(&frame); }

  ~ShellTest() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    closeThreadDatabases();
    ui::setFrameBackend(nullptr);
    scratch_.reset();
  }

  void SetUp() override {
    scratch_.emplace("shell-test", ScratchFolder::Enter);
    folder = scratch_->path();
  }

  ui::HeadlessFrameBackend frame;
  ui::FrameDriver frameDriver;
  std::filesystem::path folder;

 private:
  std::optional<ScratchFolder> scratch_;
};
