#pragma once
// The runtime's Russian texts: the captions of message-box buttons and the
// texts of the runtime's error codes that the framework's messages quote.

#include <span>

struct RuntimeErrorText {
  int code;
  const char* text;
};

// The runtime's error codes and their texts.
std::span<const RuntimeErrorText> RuntimeErrorTexts();

// Hands the texts to the window layer and the error reporter.
void SetRuntimeTexts();
