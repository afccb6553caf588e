#include "platform/zip/zip_archive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/runtime/codepage.h"

namespace zip {
namespace {

constexpr unsigned long kUtf8NameFlag = 0x800;  // general purpose bit 11
constexpr size_t kBufferSize = 64 * 1024;

unzFile handleOf(void* h) { return static_cast<unzFile>(h); }

bool isSeparator(char c) { return c == '/' || c == '\\'; }

std::string systemError(int error) { return std::strerror(error); }

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string_view> characters(std::string_view s) {
  std::vector<std::string_view> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = utf8Left(s.substr(i), 1).size();
    if (n == 0) n = 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

ZipArchive::~ZipArchive() { close(); }

int ZipArchive::open(const std::filesystem::path& path) {
  close();
  unzFile h = unzOpen64(path.c_str());
  // minizip answers a missing handle with its parameter error, the code the
  // listing would have given.
  if (!h) return kParamError;
  int rc = unzGoToFirstFile(h);
  std::vector<ZipEntry> list;
  while (rc == UNZ_OK) {
    unz_file_info64 info{};
    char name[1024];
    rc = unzGetCurrentFileInfo64(h, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    if (rc != UNZ_OK) break;
    unz64_file_pos pos{};
    if ((rc = unzGetFilePos64(h, &pos)) != UNZ_OK) break;
    ZipEntry e;
    std::string_view stored(name, std::min<size_t>(info.size_filename, sizeof name - 1));
    e.name = info.flag & kUtf8NameFlag ? std::string(stored) : fromCodePage(stored, CodePage::Cp866);
    e.year = int(info.tmu_date.tm_year);
    e.month = int(info.tmu_date.tm_mon) + 1;
    e.day = int(info.tmu_date.tm_mday);
    e.hour = int(info.tmu_date.tm_hour);
    e.minute = int(info.tmu_date.tm_min);
    e.second = int(info.tmu_date.tm_sec);
    e.size = info.uncompressed_size;
    e.folder = !e.name.empty() && isSeparator(e.name.back());
    e.directoryOffset = pos.pos_in_zip_directory;
    e.number = pos.num_of_file;
    list.push_back(std::move(e));
    rc = unzGoToNextFile(h);
  }
  if (rc != UNZ_END_OF_LIST_OF_FILE || list.empty()) {
    unzClose(h);
    return rc == UNZ_OK || rc == UNZ_END_OF_LIST_OF_FILE ? kEndOfList : rc;
  }
  handle_ = h;
  entries_ = std::move(list);
  return kOk;
}

int ZipArchive::close() {
  entries_.clear();
  if (!handle_) return kOk;
  int rc = unzClose(handleOf(handle_));
  handle_ = nullptr;
  return rc;
}

UnpackResult ZipArchive::unpack(const ZipEntry& entry, const std::filesystem::path& target, uint64_t limit) {
  UnpackResult r;
  if (!handle_) {
    r.kind = UnpackResult::CannotOpenEntry;
    r.code = kParamError;
    return r;
  }
  if (entry.size > limit) {
    r.kind = UnpackResult::TooLarge;
    return r;
  }
  unzFile h = handleOf(handle_);
  unz64_file_pos pos{entry.directoryOffset, entry.number};
  if ((r.code = unzGoToFilePos64(h, &pos)) != UNZ_OK || (r.code = unzOpenCurrentFile(h)) != UNZ_OK) {
    r.kind = UnpackResult::CannotOpenEntry;
    return r;
  }

  // Made anew, never through whatever stands at the name (a link included).
  ::unlink(target.c_str());
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    r.kind = UnpackResult::CannotCreate;
    r.systemText = systemError(errno);
    unzCloseCurrentFile(h);
    return r;
  }

  std::vector<char> buffer(kBufferSize);
  uint64_t total = 0;
  for (;;) {
    int n = unzReadCurrentFile(h, buffer.data(), unsigned(buffer.size()));
    if (n == 0) break;
    if (n < 0) {
      r.kind = UnpackResult::ReadFailed;
      r.code = n;
      break;
    }
    total += uint64_t(n);
    if (total > limit) {
      r.kind = UnpackResult::TooLarge;
      break;
    }
    for (int done = 0; done < n;) {
      ssize_t w = ::write(fd, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        r.kind = UnpackResult::WriteFailed;
        r.systemText = systemError(w < 0 ? errno : ENOSPC);
        break;
      }
      done += int(w);
    }
    if (!r.ok()) break;
  }
  // minizip checks the CRC here, once the whole entry has been read.
  int closed = unzCloseCurrentFile(h);
  if (r.ok() && closed != UNZ_OK) {
    r.kind = UnpackResult::ReadFailed;
    r.code = closed;
  }
  // A stream that ends early is not checked by minizip at all.
  if (r.ok() && total != entry.size) {
    r.kind = UnpackResult::ReadFailed;
    r.code = kBadZipFile;
  }
  if (r.ok()) {
    std::tm t{};
    t.tm_year = entry.year - 1900;
    t.tm_mon = entry.month - 1;
    t.tm_mday = entry.day;
    t.tm_hour = entry.hour;
    t.tm_min = entry.minute;
    t.tm_sec = entry.second;
    t.tm_isdst = -1;  // the stored time is local time
    std::time_t when = std::mktime(&t);
    if (when != std::time_t(-1)) {
      timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
      ::futimens(fd, times);
    }
  }
  if (::close(fd) != 0 && r.ok()) {
    r.kind = UnpackResult::WriteFailed;
    r.systemText = systemError(errno);
  }
  if (!r.ok()) ::unlink(target.c_str());
  return r;
}

std::optional<std::filesystem::path> entryTarget(const std::filesystem::path& folder, std::string_view name) {
  if (name.empty() || isSeparator(name.front())) return std::nullopt;
  std::filesystem::path target = folder;
  bool any = false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    // ":" names a drive ("C:") or, on Windows, a stream of a file.
    if (part == ".." || part.find(':') != std::string_view::npos || part.find('\0') != std::string_view::npos)
      return std::nullopt;
    if (!part.empty() && part != ".") {
      target /= std::string(part);
      any = true;
    }
    start = end + 1;
  }
  if (!any) return std::nullopt;
  return target;
}

bool matchesMask(std::string_view name, std::string_view mask) {
  std::string upperName = upperRu(name), upperMask = upperRu(mask);
  std::vector<std::string_view> n = characters(upperName), m = characters(upperMask);
  size_t i = 0, j = 0, starName = std::string_view::npos, starMask = 0;
  while (i < n.size()) {
    if (j < m.size() && (m[j] == "?" || m[j] == n[i])) {
      ++i;
      ++j;
    } else if (j < m.size() && m[j] == "*") {
      starMask = ++j;
      starName = i;
    } else if (starName != std::string_view::npos) {
      j = starMask;
      i = ++starName;
    } else {
      return false;
    }
  }
  while (j < m.size() && m[j] == "*") ++j;
  return j == m.size();
}

}  // namespace zip
