#include "core/program_state.h"

#include <memory>

#include "platform/runtime/thread.h"

thread_local std::string WorkFileName;
thread_local std::string SaveFileName;

std::atomic<Byte> ClosingFlag{0};
std::atomic<Long> FrameThread{0};
std::atomic<Byte> SessionEnding{0};

namespace {

std::atomic<std::shared_ptr<const std::string>>& formats() {
  static std::atomic<std::shared_ptr<const std::string>> name{std::make_shared<const std::string>()};
  return name;
}

}  // namespace

void ResetThreadState() {
  WorkFileName.clear();
  SaveFileName.clear();
  PendingRequest = 0;
  LastResponse = 0;
  PendingVcrRequest = 0;
}

std::string ResolveWorkFileName() { return WorkFileName; }
std::string ResolveSaveFileName() { return SaveFileName; }

std::string FormatsFileName() { return *formats().load(); }

void SetFormatsFileName(std::string name) {
  formats().store(std::make_shared<const std::string>(std::move(name)));
}

void CloseProgram() {
  // The flag first: the frame and its windows see it when the event comes.
  ClosingFlag = 1;
  post(FrameThread.load(), event::CloseDown);
}

void RetitleFrame() {
  if (const Long frame = FrameThread.load()) post(frame, kRetitleFrame);
}

void EndSession() {
  // The flag before the event, as the frame stores its thread before it
  // looks at the flag: one of the two always sees the other.
  SessionEnding = 1;
  post(FrameThread.load(), event::CloseDown);
}
