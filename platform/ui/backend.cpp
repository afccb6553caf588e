#include "platform/ui/backend.h"

#include <atomic>
#include <optional>
#include <string>

#include "platform/runtime/thread.h"
#include "platform/runtime/value_text.h"

namespace ui {
namespace {

std::atomic<Backend*> current{nullptr};

Backend& headless() {
  static HeadlessBackend* b = new HeadlessBackend;  // outlives detached threads
  return *b;
}

// What an entry holds after `typed` key by key: a key its picture refuses is
// lost. Nothing when the control is no entry.
std::optional<std::string> typedKeys(Screen& screen, int window, int control, std::string_view typed) {
  std::optional<std::string> picture;
  screen.read(window, [&](const WindowSpec& w) {
    for (const auto& c : w.controls)
      if (c.id == control && c.kind == ControlKind::Entry) picture = c.picture;
  });
  if (!picture) return std::nullopt;
  std::string text;
  for (size_t i = 0; i < typed.size();) {
    size_t n = 1;  // one character, with its UTF-8 continuation bytes
    while (i + n < typed.size() && (static_cast<unsigned char>(typed[i + n]) & 0xC0) == 0x80) ++n;
    std::string next = text + std::string(typed.substr(i, n));
    if (typingFits(*picture, next)) text = std::move(next);
    i += n;
  }
  return text;
}

}  // namespace

Backend& backend() {
  Backend* b = current.load();
  return b ? *b : headless();
}

void setBackend(Backend* b) { current.store(b); }

int newWindowId() {
  static std::atomic<int> last{0};
  return ++last;
}

bool Backend::type(int window, int control, std::string_view typed) {
  const auto text = typedKeys(screen(), window, control, typed);
  return text && edit(window, control, *text);
}

bool Backend::typeWithoutLeaving(int window, int control, std::string_view typed) {
  const auto text = typedKeys(screen(), window, control, typed);
  return text && screen().typeIn(window, control, *text);
}

void closeDownAllWindows() {
  for (int owner : backend().screen().owners()) post(owner, event::CloseDown);
}

void HeadlessBackend::waitCursor(bool on) {
  std::lock_guard lock(mutex_);
  waitDepth_ += on ? 1 : -1;
}

bool HeadlessBackend::showHelp(std::string topic) {
  std::lock_guard lock(mutex_);
  help_ = std::move(topic);
  return helpInstalled_;
}

void HeadlessBackend::setHelpInstalled(bool installed) {
  std::lock_guard lock(mutex_);
  helpInstalled_ = installed;
}

void HeadlessBackend::copyToClipboard(std::string text) {
  std::lock_guard lock(mutex_);
  clipboard_ = std::move(text);
}

void HeadlessBackend::beep() {
  std::lock_guard lock(mutex_);
  ++beeps_;
}

int HeadlessBackend::beeps() const {
  std::lock_guard lock(mutex_);
  return beeps_;
}

std::string HeadlessBackend::lastHelpTopic() const {
  std::lock_guard lock(mutex_);
  return help_;
}

std::string HeadlessBackend::clipboard() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

int HeadlessBackend::waitCursorDepth() const {
  std::lock_guard lock(mutex_);
  return waitDepth_;
}

}  // namespace ui
