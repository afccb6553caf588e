#include "platform/ui/backend.h"

#include <atomic>

#include "platform/runtime/thread.h"

namespace ui {
namespace {

std::atomic<Backend*> current{nullptr};

Backend& headless() {
  static HeadlessBackend* b = new HeadlessBackend;  // outlives detached threads
  return *b;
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

void closeDownAllWindows() {
  for (int owner : backend().screen().owners()) post(owner, event::CloseDown);
}

void HeadlessBackend::waitCursor(bool on) {
  std::lock_guard lock(mutex_);
  waitDepth_ += on ? 1 : -1;
}

void HeadlessBackend::showHelp(std::string topic) {
  std::lock_guard lock(mutex_);
  help_ = std::move(topic);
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
