#include "core/work_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>

#include "core/tables.h"
#include "platform/store/database.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kLockPrefix = "copy-";
constexpr const char* kLockSuffix = ".lock";

std::string trimmed(std::string s) {
  size_t start = s.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  size_t end = s.find_last_not_of(' ');
  return s.substr(start, end - start + 1);
}

// "?" one character, "*" any run of them.
bool matches(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0, starName = std::string_view::npos, starMask = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || mask[m] == name[n])) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      starMask = ++m;
      starName = n;
    } else if (starName != std::string_view::npos) {
      m = starMask;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

bool isLockFile(const std::string& name) {
  return name.rfind(kLockPrefix, 0) == 0 && name.size() > std::string(kLockSuffix).size() &&
         name.compare(name.size() - 5, 5, kLockSuffix) == 0;
}

// This copy's lock file in each temporary folder it used: held for the
// whole run, listing the files the copy made there.
struct CopyLocks {
  std::mutex mutex;
  std::map<std::string, int> byFolder;

  int lockFor(const std::string& folder) {
    auto it = byFolder.find(folder);
    if (it != byFolder.end()) return it->second;
    // Made under a name no clean-up reads, locked, then given its name, so
    // that no other copy ever sees it unlocked.
    std::string name = std::string(kLockPrefix) + std::to_string(getpid()) + "-" + UniqueName();
    std::string making = folder + name + ".new";
    int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0 && (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                    std::rename(making.c_str(), (folder + name + kLockSuffix).c_str()) != 0)) {
      ::close(fd);
      ::unlink(making.c_str());
      fd = -1;
    }
    byFolder[folder] = fd;
    return fd;
  }
};

CopyLocks& copyLocks() {
  static CopyLocks* locks = new CopyLocks;  // held until the process ends
  return *locks;
}

// The files listed by the copies still running that hold a lock in `folder`;
// the lock files of copies that ended are removed.
std::set<std::string> claimedByRunningCopies(const fs::path& folder) {
  std::set<std::string> claimed;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    if (!isLockFile(name)) continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {  // its copy has ended
      ::unlink(entry.path().c_str());
      ::close(fd);
      continue;
    }
    ::close(fd);
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) claimed.insert(line);
  }
  return claimed;
}

bool isClaimed(const std::set<std::string>& claimed, const std::string& name) {
  // A claimed file's companions (a database's journal) go with it.
  for (const std::string& c : claimed)
    if (name == c || (name.size() > c.size() && name.compare(0, c.size(), c) == 0 && name[c.size()] == '-'))
      return true;
  return false;
}

}  // namespace

std::string UniqueNameOf(int r1, int r2, int r3, int r4, int r5, const char* tail) {
  char name[40];
  std::snprintf(name, sizeof name, "AB%04dCD-%04d-%04d-%04d-EE%06d%.4s", r1, r2, r3, r4, r5, tail);
  return name;
}

std::string UniqueName() {
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int> draw(0, 9999);
  int r1 = draw(random), r2 = draw(random), r3 = draw(random), r4 = draw(random);
  return UniqueNameOf(r1, r2, r3, r4, draw(random));
}

std::string TempFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  fs::path base = cache && *cache ? fs::path(cache)
                  : home && *home ? fs::path(home) / ".cache"
                                  : fs::temp_directory_path() / ("cache-" + std::to_string(getuid()));
  fs::path folder = base / "Tallix" / "Work" / "tmp";
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  return folder.string() + "/";
}

void ClaimTempFile(const std::string& path) {
  fs::path p(path);
  std::string folder = p.parent_path().string() + "/";
  std::string line = p.filename().string() + "\n";
  CopyLocks& locks = copyLocks();
  std::lock_guard lock(locks.mutex);
  int fd = locks.lockFor(folder);
  if (fd >= 0) (void)!::write(fd, line.data(), line.size());
}

void NewWorkFileName() {
  std::string folder = TempFolder();
  std::string name = folder + UniqueName() + ".tmp";
  std::error_code ec;
  fs::remove(name, ec);
  ClaimTempFile(name);
  markThrowawayFile(name);
  WorkFile().setFileName(name);
}

FreshWorkFile::FreshWorkFile() : before_(WorkFile().fileName()) {
  NewWorkFileName();
  name_ = WorkFile().fileName();
}

FreshWorkFile::~FreshWorkFile() {
  WorkFile().kill();
  RemoveTempFile(name_);
  WorkFile().setFileName(before_);
}

void RemoveTempFile(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(path + suffix, ec);
  unmarkThrowawayFile(path);
}

void DeleteFilesByMask(std::string folder, std::string mask) {
  // Joined as given: the folder must end with its separator.
  fs::path pattern = trimmed(std::move(folder)) + trimmed(std::move(mask));
  fs::path directory = pattern.parent_path();
  std::string fileMask = pattern.filename().string();
  if (directory.empty()) directory = ".";
  std::set<std::string> claimed = claimedByRunningCopies(directory);
  std::vector<fs::path> doomed;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(directory, ec)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
    if (!matches(name, fileMask) || isLockFile(name) || isClaimed(claimed, name)) continue;
    doomed.push_back(entry.path());
  }
  for (const fs::path& p : doomed) fs::remove(p, ec);
}
