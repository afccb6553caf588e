#include "platform/runtime/failure_box.h"

#include <utility>

#include "platform/runtime/error_reporter.h"

void tellFailure(std::string title, std::string text) {
  ErrorReporter::Box b;
  b.title = std::move(title);
  b.text = std::move(text);
  b.icon = ErrorReporter::Icon::Exclamation;
  b.buttons = b.defaultButton = ErrorReporter::Ok;
  AppErrorReporter().ask(std::move(b));
}
