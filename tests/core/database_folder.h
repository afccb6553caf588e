#pragma once
// A fresh current folder for each test of code that works on the database,
// with the framework's messages captured instead of shown.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"

class DatabaseFolder : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "core-test-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    std::filesystem::current_path(folder_);
    AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
      std::lock_guard lock(mutex_);
      messages_.push_back(b.title + ": " + b.text);
      return b.defaultButton;
    });
  }
  void TearDown() override {
    closeThreadDatabases();
    AppErrorReporter().setShowHook({});
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Title and text of each message shown so far.
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
  std::mutex mutex_;
  std::vector<std::string> messages_;
};
