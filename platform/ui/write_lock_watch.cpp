#include "platform/ui/write_lock_watch.h"

#include <mutex>
#include <utility>

#include "platform/runtime/dev_log.h"
#include "platform/store/transaction.h"

namespace ui {
namespace {

std::mutex watcherMutex;
WriteLockWatcher& watcher() {
  static auto* w = new WriteLockWatcher;  // used by threads that may outlive main
  return *w;
}

}  // namespace

void checkWriteLockFree(std::string_view what, std::string_view title, std::string_view text) {
  if (!holdsWriteLock()) return;
  std::string said = std::string(what) + " \"" + std::string(title) + "\"";
  if (!text.empty()) said += ": " + std::string(text);
  said += ", shown while its thread holds the data's write lock";
  WriteLockWatcher told;
  {
    std::lock_guard lock(watcherMutex);
    told = watcher();
  }
  if (told) told(said);
  else qCWarning(logProgram, "%s", said.c_str());
}

WriteLockWatcher setWriteLockWatcher(WriteLockWatcher w) {
  std::lock_guard lock(watcherMutex);
  return std::exchange(watcher(), std::move(w));
}

}  // namespace ui
