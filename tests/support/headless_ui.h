#pragma once
// A headless window system for one test: its own back end and a driver.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/runtime/thread.h"
#include "platform/ui/backend.h"
#include "platform/ui/driver.h"
#include "platform/ui/hooks.h"
#include "tests/support/sanitizer.h"

class HeadlessUi : public ::testing::Test {
 protected:
  HeadlessUi() : driver(backend, kEventWait) { ui::setBackend(&backend); }
  ~HeadlessUi() override {
    ui::setClosingFlagQuery(nullptr);
    ui::setDatePicker(nullptr);
    ui::setNumberPicker(nullptr);
    ui::setBackend(nullptr);
  }

  // Waits until the procedure thread has ended.
  bool ended(int thread) {
    return driver.waitUntil([&] { return !threadAlive(thread); });
  }

  ui::HeadlessBackend backend;
  ui::Driver driver;
};
