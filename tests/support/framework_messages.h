#pragma once
// The framework's messages (the error reporter's boxes) in a test, for as
// long as the object lives: shown as the program shows them, as message
// boxes with the program's Russian buttons that the driver reads and
// answers; or captured, each answered at once.

#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/error_reporter.h"

class MessagesAsBoxes {
 public:
  MessagesAsBoxes();
  ~MessagesAsBoxes();
  MessagesAsBoxes(const MessagesAsBoxes&) = delete;
  MessagesAsBoxes& operator=(const MessagesAsBoxes&) = delete;
};

class CapturedMessages {
 public:
  CapturedMessages();
  ~CapturedMessages();
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  // Titles and texts of the messages shown so far, in order.
  std::vector<std::string> titles() const;
  std::vector<std::string> texts() const;
  // How questions are answered (No unless told); other boxes take their
  // default button.
  void answerQuestions(int button);

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> titles_, texts_;
  int answer_ = ErrorReporter::No;
};
