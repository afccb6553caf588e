#pragma once
// What the shell's tests share: a fresh current folder (the database lives
// there), headless windows and frame, and drivers for both.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/store/database.h"
#include "platform/ui/frame_backend.h"
#include "platform/ui/frame_driver.h"
#include "tests/platform/ui/headless_fixture.h"

class ShellTest : public HeadlessUi {
 protected:
  ShellTest() : frameDriver(frame, backend) { ui::setFrameBackend(&frame); }

  ~ShellTest() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    closeThreadDatabases();
    ui::setFrameBackend(nullptr);
    if (!previous_.empty()) std::filesystem::current_path(previous_);
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }

  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "shell-test-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::filesystem::current_path(folder);
  }

  ui::HeadlessFrameBackend frame;
  ui::FrameDriver frameDriver;
  std::filesystem::path folder;

 private:
  std::filesystem::path previous_;
};
