#pragma once
// A fresh current folder and cache folder for each test of the thread's
// tables, this thread's table objects built for the test and freed after
// it, and the framework's messages captured (questions answered as told).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/runtime/error_reporter.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "tests/platform/store/helper_process.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

class TablesTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("tables-test", ScratchFolder::Enter);
    folder_ = scratch_->path();
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
      std::lock_guard lock(mutex_);
      messages_.push_back(b.title);
      texts_.push_back(b.text);
      return (b.buttons & ErrorReporter::Yes) ? answer_ : b.defaultButton;
    });
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
  }
  void TearDown() override {
    KillDictionary();
    closeThreadDatabases();
    AppErrorReporter().setShowHook({});
    unsetenv("XDG_CACHE_HOME");
    scratch_.reset();
  }

  // Titles (and texts) of the messages shown so far.
  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  std::vector<std::string> texts() {
    std::lock_guard lock(mutex_);
    return texts_;
  }
  void answerQuestions(int button) { answer_ = button; }

  std::filesystem::path folder_;

 private:
  std::optional<ScratchFolder> scratch_;
  std::mutex mutex_;
  std::vector<std::string> messages_, texts_;
  int answer_ = ErrorReporter::No;
};

// A helper process of these tests: TablesHelper.DISABLED_Run in
// tables_test.cpp, or for "claim-work-file" WorkFilesHelper.DISABLED_Run in
// work_files_test.cpp.
inline Helper startTablesHelper(const std::string& mode, const std::filesystem::path& folder,
                                const std::string& argument = {}) {
  return Helper::start(
      mode == "claim-work-file" ? "WorkFilesHelper.DISABLED_Run" : "TablesHelper.DISABLED_Run",
      mode, folder, argument);
}
