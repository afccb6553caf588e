#pragma once
// A fresh current folder and cache folder for each test of the thread's
// tables, this thread's table objects built for the test and freed after
// it, the data where the test program's engine says (tests/support/pg_server.h),
// and the framework's messages captured (questions answered as told).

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
#include "tests/support/framework_messages.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

class TablesTest : public testing::Test {
 protected:
  void SetUp() override {
    scratch_.emplace("tables-test", ScratchFolder::Enter);
    folder_ = scratch_->path();
    setenv("XDG_CACHE_HOME", (folder_ / "cache").c_str(), 1);
    captured_.emplace();
    useTestStore();
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
  }
  void TearDown() override {
    KillDictionary();
    closeThreadDatabases();
    useFileStore();
    captured_.reset();
    unsetenv("XDG_CACHE_HOME");
    scratch_.reset();
  }

  // Titles (and texts) of the messages shown so far.
  std::vector<std::string> messages() { return captured_->titles(); }
  std::vector<std::string> texts() { return captured_->texts(); }
  void answerQuestions(int button) { captured_->answerQuestions(button); }

  std::filesystem::path folder_;

 private:
  std::optional<ScratchFolder> scratch_;
  std::optional<CapturedMessages> captured_;
};

// A helper process of these tests: TablesHelper.DISABLED_Run in
// tables_test.cpp, or for "claim-work-file" WorkFilesHelper.DISABLED_Run in
// work_files_test.cpp.
inline Helper startTablesHelper(const std::string& mode, const std::filesystem::path& folder,
                                const std::string& argument = {}) {
  return Helper::start(
      mode == "claim-work-file" ? "WorkFilesHelper.DISABLED_Run" : "TablesHelper.DISABLED_Run", mode, folder,
      argument);
}
