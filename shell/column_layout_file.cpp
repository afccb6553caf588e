#include "shell/column_layout_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "core/program_state.h"

namespace {

constexpr const char* kApplication = "work";
constexpr int kUser = 0;

// Opens the file (creating it) and takes a shared lock on it; -1 when it
// cannot. A reset that removed the file between the two is noticed by the
// name no longer leading to the file locked, and the file is opened anew.
int lockShared(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat held {
    }, named{};
    if (::flock(fd, LOCK_SH) == 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
        held.st_ino == named.st_ino && held.st_dev == named.st_dev)
      return fd;
    ::close(fd);
  }
  return -1;
}

// "Tallixor_" + eight characters of a build date + ".tlx".
bool isLayoutFileName(const std::string& name) {
  const std::string head = "Tallixor_", tail = ".tlx";
  return name.size() == head.size() + 8 + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

}  // namespace

ColumnLayoutFile::ColumnLayoutFile() : access_(CFGTable, &rec_) {}

ColumnLayoutFile::~ColumnLayoutFile() {
  access_.kill();
  if (lock_ >= 0) ::close(lock_);
}

// Opened on first use, under the name the frame gave; until the frame has
// named it there is no file and nothing is kept.
bool ColumnLayoutFile::ready() {
  if (access_.isOpen()) return true;
  std::string name = FormatsFileName();
  if (name.empty()) return false;
  if (lock_ < 0) lock_ = lockShared(name);
  if (lock_ < 0) return false;
  access_.setFileName(name);
  return access_.open() == Status::Ok;
}

void ColumnLayoutFile::key(const std::string& procedure, int list, int number) {
  access_.clear();
  rec_.APPNAME = kApplication;
  rec_.PROCID = procedure;
  rec_.USERID = Short(kUser);
  rec_.CTRLID = Short(list);
  rec_.FORMATID = Short(number);
}

std::vector<ui::ColumnLayoutRecord> ColumnLayoutFile::read(const std::string& procedure, int list) {
  std::vector<ui::ColumnLayoutRecord> out;
  if (!ready()) return out;
  key(procedure, list, 0);
  TableFile& f = access_.file();
  f.setOrder(CFG::KEY_MAIN);
  f.setRange(4);  // this list's layouts, in number order
  Status read;
  while ((read = f.next()) == Status::Ok)
    out.push_back({.number = rec_.FORMATID,
                   .name = rec_.FORMATNAME.str(),
                   .chosen = rec_.FLAG != 0,
                   .format = rec_.FORMAT.str(),
                   .columns = rec_.VARLINE.str()});
  f.clearRange();
  if (read != Status::EndOfFile) {
    // The layouts read would pass for all of them, and a layout saved after
    // would be numbered over one never read: nothing is read or written.
    unread_ = true;
    out.clear();
  }
  return out;
}

bool ColumnLayoutFile::write(const std::string& procedure, int list, const ui::ColumnLayoutRecord& r) {
  if (unread_ || !ready()) return false;
  key(procedure, list, r.number);
  const Status found = access_.tryFetch(CFG::KEY_MAIN);
  if (found != Status::Ok && found != Status::NotFound) return false;
  const bool present = found == Status::Ok;
  rec_.FORMATNAME = r.name;
  rec_.FLAG = r.chosen ? 1 : 0;
  rec_.FORMAT = r.format;
  rec_.VARLINE = r.columns;
  return (present ? access_.tryUpdate() : access_.tryInsert()) == Status::Ok;
}

bool ColumnLayoutFile::remove(const std::string& procedure, int list, int number) {
  if (unread_ || !ready()) return false;
  key(procedure, list, number);
  if (access_.tryFetch(CFG::KEY_MAIN) != Status::Ok) return false;
  return access_.file().erase() == Status::Ok;
}

void InstallColumnLayoutFile() {
  ui::setColumnLayoutStores([] { return std::make_unique<ColumnLayoutFile>(); });
}

void RemoveUnusedColumnLayoutFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (isLayoutFileName(entry.path().filename().string()) && entry.is_regular_file(ec) &&
        !entry.is_symlink(ec))
      found.push_back(entry.path());
  for (const fs::path& path : found) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    // Taken only when no list holds the file; held while it goes, so that a
    // list opening it meanwhile waits and then makes a new one.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fs::remove(path, ec);
      for (const char* companion : {"-journal", "-wal", "-shm"}) fs::remove(path.string() + companion, ec);
    }
    ::close(fd);
  }
}
