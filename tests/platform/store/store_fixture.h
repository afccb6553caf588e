#pragma once
// What the file layer's tests share: a fresh current folder per test and the
// framework's messages captured instead of shown.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/error_reporter.h"
#include "tests/platform/store/helper_process.h"
#include "tests/support/framework_messages.h"
#include "tests/support/scratch_folder.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Titles of the messages shown so far, in order.
  std::vector<std::string> messages() { return captured_->titles(); }
  // How questions are answered (No unless told).
  void answerQuestions(int button) { captured_->answerQuestions(button); }

  std::filesystem::path folder_;

 private:
  std::optional<ScratchFolder> scratch_;
  std::optional<CapturedMessages> captured_;
};

// A helper process of the store tests (StoreHelper.DISABLED_Run in
// transaction_test.cpp) in `mode`.
inline Helper startStoreHelper(const std::string& mode, const std::filesystem::path& folder,
                               const std::string& argument = {}) {
  return Helper::start("StoreHelper.DISABLED_Run", mode, folder, argument);
}
