#pragma once
// The Qt back end for one test, on the offscreen platform CTest sets: the
// test's thread is the GUI thread and the driver runs its events while it
// waits.

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>

#include "platform/runtime/thread.h"
#include "platform/ui/driver.h"
#include "platform/ui/qt/backend.h"

class QtUi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!qApp) {
      static int argc = 1;
      static char name[] = "ui_tests";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);  // lives for the test program
    }
  }
  QtUi() : backend(std::make_unique<ui::QtBackend>()), driver(*backend) {
    ui::setBackend(backend.get());
  }
  ~QtUi() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    ui::setBackend(nullptr);
  }

  bool ended(int thread) {
    return driver.waitUntil([&] { return !threadAlive(thread); });
  }

  std::unique_ptr<ui::QtBackend> backend;
  ui::Driver driver;
};
