#include "platform/store/free_space.h"

#include <sys/statvfs.h>

#include <mutex>

namespace {

std::mutex spaceProbeMutex;
FreeSpaceProbe spaceProbe;

}  // namespace

std::optional<int64_t> freeSpace(const std::string& folder) {
  FreeSpaceProbe ask;
  {
    std::lock_guard lock(spaceProbeMutex);
    ask = spaceProbe;
  }
  if (ask) return ask(folder);
  struct statvfs s {};
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &s) != 0) return std::nullopt;
  return int64_t(s.f_bavail) * int64_t(s.f_frsize);
}

void setFreeSpaceProbe(FreeSpaceProbe p) {
  std::lock_guard lock(spaceProbeMutex);
  spaceProbe = std::move(p);
}
