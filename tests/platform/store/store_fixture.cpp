#include "tests/platform/store/store_fixture.h"

#include <cstdlib>

#include "platform/store/database.h"

void StoreTest::SetUp() {
  scratch_.emplace("store-test", ScratchFolder::Enter);
  folder_ = scratch_->path();
  AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
    std::lock_guard lock(mutex_);
    messages_.push_back(b.title);
    return (b.buttons & ErrorReporter::Yes) ? answer_ : b.defaultButton;
  });
}

void StoreTest::TearDown() {
  closeThreadDatabases();
  AppErrorReporter().setShowHook({});
  scratch_.reset();
}

std::vector<std::string> StoreTest::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}
