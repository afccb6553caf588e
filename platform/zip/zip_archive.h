#pragma once
// Reading zip archives (minizip's reading side): the list of entries and the
// unpacking of one entry into a file.
//
//   zip::ZipArchive a;
//   if (a.open(path) != 0) …                          // minizip's code
//   for (const zip::ZipEntry& e : a.entries()) {
//     auto target = zip::entryTarget(folder, e.name);  // nothing: refused
//     … zip::UnpackResult r = a.unpack(e, *target, limit);
//   }
//
// Entry names are UTF-8: stored in code page 866 as archivers on DOS and
// Windows write them, unless the entry's UTF-8 flag says otherwise. Both "\"
// and "/" separate folders, as both do on Windows.
//
// An unpacked file is checked as minizip closes the entry: a read error, a
// CRC mismatch or fewer bytes than the entry announces fail the entry and
// remove the file, so a damaged archive never leaves a plausible but wrong
// file behind.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zip {

// minizip's result codes, which callers see.
constexpr int kOk = 0;
constexpr int kEndOfList = -100;
constexpr int kParamError = -102;
constexpr int kBadZipFile = -103;
constexpr int kInternalError = -104;
constexpr int kCrcError = -105;

struct ZipEntry {
  std::string name;  // UTF-8, as stored (separators as stored)
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // stored local time
  uint64_t size = 0;                                                   // uncompressed, as announced
  bool folder = false;                                                 // a folder's own entry ("sub/")
  // Where minizip finds it again, whatever its name.
  uint64_t directoryOffset = 0, number = 0;
};

struct UnpackResult {
  enum Kind {
    Ok,
    CannotOpenEntry,  // minizip cannot open its data (code)
    CannotCreate,     // the target file cannot be made (systemText)
    WriteFailed,      // writing the target failed (systemText)
    ReadFailed,       // the data are damaged: read error, CRC mismatch, cut short (code)
    TooLarge,         // the entry announces or gives more than the limit
  };
  Kind kind = Ok;
  int code = kOk;          // minizip's code, where one applies
  std::string systemText;  // the system's error text, where one applies
  bool ok() const { return kind == Ok; }
};

class ZipArchive {
 public:
  ZipArchive() = default;
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  // Opens the archive and lists its entries: 0, or minizip's code
  // (kParamError for a file that cannot be opened as an archive at all,
  // kEndOfList for an archive without entries). A failed open leaves the
  // archive closed.
  int open(const std::filesystem::path& path);
  bool isOpen() const { return handle_ != nullptr; }
  // The entries in the archive's order.
  const std::vector<ZipEntry>& entries() const { return entries_; }
  // 0, or minizip's code; an archive that is not open is left alone (0).
  int close();

  // Unpacks one entry of the list into `target`, whose folder must exist;
  // a file there is replaced. The file gets the entry's stored time as its
  // modification time. An entry announcing or giving more than `limit`
  // bytes is refused. On any failure the target is removed.
  UnpackResult unpack(const ZipEntry& entry, const std::filesystem::path& target, uint64_t limit);

 private:
  void* handle_ = nullptr;
  std::vector<ZipEntry> entries_;
};

// Where an entry of that name goes under `folder`; nothing when the name
// would leave the folder (absolute, "..", a drive letter) or names nothing.
std::optional<std::filesystem::path> entryTarget(const std::filesystem::path& folder, std::string_view name);

// Whether a name matches a mask of "*" (any run) and "?" (one character),
// letters compared without regard to case.
bool matchesMask(std::string_view name, std::string_view mask);

}  // namespace zip
