#include "tests/platform/store/store_fixture.h"

#include <cstdlib>

#include "platform/store/database.h"

void StoreTest::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  std::filesystem::current_path(folder_);
  AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
    std::lock_guard lock(mutex_);
    messages_.push_back(b.title);
    return (b.buttons & ErrorReporter::Yes) ? answer_ : b.defaultButton;
  });
}

void StoreTest::TearDown() {
  closeThreadDatabases();
  AppErrorReporter().setShowHook({});
  std::filesystem::current_path(previous_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> StoreTest::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}
