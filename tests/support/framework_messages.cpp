/*
 * Routes the error reporter's boxes through a show hook, whose return value is the button taken as
 * pressed. The destructors install an empty hook instead of restoring an earlier one, so lifetimes
 * should not overlap.
 */
#include "tests/support/framework_messages.h"

#include "platform/ui/messages.h"
#include "platform/ui/write_lock_watch.h"

MessagesAsBoxes::MessagesAsBoxes() {
  ui::setButtonTexts(
      {"&OK", "&Да", "&Нет", "Пре&рвать", "&Повторить", "&Игнорировать", "&Отменить", "&Справка"});
  AppErrorReporter().setShowHook([](const ErrorReporter::Box& b) {
    return ui::message(b.text, b.title, ui::MessageIcon(int(b.icon)), b.buttons, b.defaultButton);
  });
}

MessagesAsBoxes::~MessagesAsBoxes() {
  AppErrorReporter().setShowHook({});
  ui::setButtonTexts({"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"});
}

CapturedMessages::CapturedMessages() {
  AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
    ui::checkWriteLockFree("the message box", b.title, b.text);
    std::lock_guard lock(mutex_);
    titles_.push_back(b.title);
    texts_.push_back(b.text);
    // Any box offering Yes counts as a question, so Yes/No/Cancel also gets answer_ and not its
    // default.
    return (b.buttons & ErrorReporter::Yes) ? answer_ : b.defaultButton;
  });
}

// The hook captured this, so it has to go before the members do.
CapturedMessages::~CapturedMessages() { AppErrorReporter().setShowHook({}); }

std::vector<std::string> CapturedMessages::titles() const {
  std::lock_guard lock(mutex_);
  return titles_;
}

std::vector<std::string> CapturedMessages::texts() const {
  std::lock_guard lock(mutex_);
  return texts_;
}

void CapturedMessages::answerQuestions(int button) {
  std::lock_guard lock(mutex_);
  answer_ = button;
}
