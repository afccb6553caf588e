#include "platform/ui/frame_backend.h"

#include <atomic>

namespace ui {
namespace {

std::atomic<FrameBackend*> current{nullptr};

FrameBackend& headless() {
  static FrameBackend* b = new HeadlessFrameBackend;  // outlives detached threads
  return *b;
}

}  // namespace

FrameBackend& frameBackend() {
  FrameBackend* b = current.load();
  return b ? *b : headless();
}

void setFrameBackend(FrameBackend* b) { current.store(b); }

}  // namespace ui
