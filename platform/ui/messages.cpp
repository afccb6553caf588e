/*
 * Shows message boxes and file dialogs by describing each as a window spec, handing it to the back
 * end and waiting on the calling runtime thread for the answer event. A button's bit serves as its
 * control id, so the event's control number is the message's result. The button captions are
 * shared by the threads and guarded by a mutex. Help, clipboard, wait cursor and beep go straight
 * to the back end.
 */
#include "platform/ui/messages.h"

#include <mutex>
#include <stdexcept>

#include "platform/runtime/thread.h"
#include "platform/ui/backend.h"
#include "platform/ui/events.h"
#include "platform/ui/thread_events.h"
#include "platform/ui/write_lock_watch.h"

namespace ui {
namespace {

std::mutex textsMutex;
std::vector<std::string> texts = {"&OK", "&Yes", "&No", "&Abort", "&Retry", "&Ignore", "&Cancel", "&Help"};

// Turns a single button bit into its place in the texts: 4 is 1 << 2 and gives 2, the "&No" entry.
// Zero or several bits at once give -1.
int bitIndex(int button) {
  for (int i = 0; i < 8; ++i)
    if (button == 1 << i) return i;
  return -1;
}

std::string iconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return "information";
    case MessageIcon::Exclamation: return "warning";
    case MessageIcon::Question: return "question";
    case MessageIcon::Error: return "error";
    case MessageIcon::None: break;
  }
  return {};
}

// The caller blocks until the user answers, and the GUI thread could not wait for an answer it has
// to deliver itself.
void requireRuntimeThread() {
  if (currentThread() == 0)
    throw std::logic_error("dialogs are shown from runtime threads, never from the GUI thread");
}

std::optional<std::string> fileDialog(WindowKind kind, std::string_view title, std::string_view filter,
                                      std::string_view path) {
  requireRuntimeThread();
  checkWriteLockFree("the file dialog", title);
  WindowSpec spec;
  spec.id = newWindowId();
  spec.owner = currentThread();
  spec.kind = kind;
  spec.title = std::string(title);
  spec.filter = std::string(filter);
  spec.path = std::string(path);
  // Part of the spec, so it has to be filled in before the back end receives it.
  spec.opening = detail::windowOpened(spec.id);
  backend().open(spec);
  Event e = detail::awaitAnswer(spec.id, 0);
  // Control 0 or an empty path counts as no file chosen.
  if (e.control == 0 || e.value.empty()) return std::nullopt;
  return e.value;
}

}  // namespace

void setButtonTexts(std::vector<std::string> t) {
  std::lock_guard lock(textsMutex);
  // Any other number of texts is ignored whole, which keeps each index from bitIndex() within the
  // vector.
  if (t.size() == 8) texts = std::move(t);
}

std::string buttonText(int button) {
  std::lock_guard lock(textsMutex);
  int i = bitIndex(button);
  return i < 0 ? std::string() : texts[size_t(i)];
}

int message(std::string_view text, std::string_view caption, MessageIcon icon, int buttons,
            int defaultButton) {
  requireRuntimeThread();
  checkWriteLockFree("the message box", caption, text);
  if ((buttons & 0xff) == 0) buttons = button::Ok;
  // The close box answers Cancel if offered, else No, else the only button there is. With several
  // buttons and neither of those two, cancel stays 0 and no button is marked for it.
  int cancel = (buttons & button::Cancel) ? button::Cancel : (buttons & button::No) ? button::No : 0;
  if (cancel == 0)
    for (int b = 1; b <= button::Help; b <<= 1)
      if (buttons == b) cancel = b;  // a single button answers the close box

  WindowSpec spec;
  spec.id = newWindowId();
  spec.owner = currentThread();
  spec.kind = WindowKind::Message;
  spec.title = std::string(caption);
  spec.messageIcon = iconName(icon);
  ControlSpec prompt;
  prompt.id = 1000;  // clear of the buttons' ids
  prompt.kind = ControlKind::Prompt;
  prompt.text = std::string(text);
  for (char& ch : prompt.text)
    if (ch == '|') ch = '\n';
  spec.controls.push_back(prompt);
  bool defaultSet = false;
  for (int b = 1; b <= button::Help; b <<= 1) {
    if (!(buttons & b)) continue;
    ControlSpec c;
    c.id = b;  // a button's id is its answer
    c.kind = ControlKind::Button;
    c.text = buttonText(b);
    // Without a named default the first button offered gets it. A named one that is not among the
    // buttons leaves the box with no default.
    c.isDefault = defaultButton ? b == defaultButton : !defaultSet;
    c.isCancel = b == cancel;
    defaultSet = defaultSet || c.isDefault;
    spec.controls.push_back(c);
  }
  spec.opening = detail::windowOpened(spec.id);
  backend().open(spec);
  return detail::awaitAnswer(spec.id, cancel).control;
}

std::optional<std::string> askFileOpen(std::string_view title, std::string_view filter,
                                       std::string_view path) {
  return fileDialog(WindowKind::FileOpen, title, filter, path);
}

std::optional<std::string> askFileSave(std::string_view title, std::string_view filter,
                                       std::string_view path) {
  return fileDialog(WindowKind::FileSave, title, filter, path);
}

WaitCursor::WaitCursor() { backend().waitCursor(true); }
WaitCursor::~WaitCursor() { backend().waitCursor(false); }

// When the back end cannot show the help, a message box says so, and that path needs a runtime
// thread.
void showHelp(std::string_view topic) {
  if (!backend().showHelp(std::string(topic)))
    message(" Справка программы не установлена !", "Сообщение", MessageIcon::Exclamation);
}

void copyToClipboard(std::string_view text) { backend().copyToClipboard(std::string(text)); }

void beep() { backend().beep(); }

}  // namespace ui
