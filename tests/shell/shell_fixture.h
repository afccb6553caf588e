#pragma once
// What the shell's tests share: a fresh current folder (the database lives
// there), headless windows and frame, and drivers for both.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/frame_backend.h"
#include "platform/ui/frame_driver.h"
#include "tests/platform/ui/headless_fixture.h"

class ShellTest : public HeadlessUi {
 protected:
  ShellTest() : frameDriver(frame, backend) { ui::setFrameBackend(&frame); }
  ~ShellTest() override;

  void SetUp() override;

  ui::HeadlessFrameBackend frame;
  ui::FrameDriver frameDriver;
  std::filesystem::path folder;

 private:
  std::filesystem::path previous_;
};
