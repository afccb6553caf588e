#pragma once
// What the file layer's tests share: a fresh current folder per test, the
// framework's messages captured instead of shown, and helper processes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/error_reporter.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Titles of the messages shown so far, in order.
  std::vector<std::string> messages();
  // How questions are answered (No unless told).
  void answerQuestions(int button) { answer_ = button; }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
  std::mutex mutex_;
  std::vector<std::string> messages_;
  int answer_ = ErrorReporter::No;
};

// Another process running this test program's helper in `mode`, in the
// given folder. A helper is a disabled test that runs only when asked.
struct Helper {
  int pid = 0;
  static Helper start(const std::string& mode, const std::filesystem::path& folder,
                      const std::string& argument = {});
  // Waits until the helper has created `marker` in the folder.
  bool waitFor(const std::filesystem::path& marker,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  void kill() const;  // SIGKILL, then reaped
  int wait() const;   // exit status
};

// What a helper was asked to do, for the helper tests themselves.
std::string helperMode();
std::string helperArgument();
