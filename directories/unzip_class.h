#pragma once
// UnzipClass: the program's zip reader. It lists an archive's entries and
// unpacks those that match a file mask into a folder its caller names,
// keeping each entry's time, and reports every step and every failure
// through TakeMessage, which a user of the class overrides to show, log or
// drop them.
//
//   UnzipClass z;
//   if (z.Open(archive) == 0) {
//     z.Extract("*.xml", folder);   // 0: every matching entry unpacked
//     z.Close();
//   }
//
// Entry names are the archive's (code page 866 unless an entry says UTF-8),
// "\" and "/" both separating folders. An entry whose name would leave the
// folder (absolute, "..", a drive letter) is refused, and so is one larger
// than maxEntrySize; an entry whose data turn out damaged (a read error, a
// CRC mismatch) fails and its file is removed. Each of these is reported,
// the entry passed by, and Extract answers 1. A folder or file that cannot
// be made, or a failed write, stops the unpacking at once.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/schema.h"
#include "platform/zip/zip_archive.h"

// A row of the entry list.
struct UnzipFileEntry {
  std::string NAME;   // as stored, in UTF-8
  Long DATE = 0;      // the stored date as a day number
  Long TIME = 0;      // the stored time of day: ((hour × 60 + minute) × 60 + second) × 100
  uint64_t SIZE = 0;  // uncompressed
};

class UnzipClass {
 public:
  UnzipClass() = default;
  virtual ~UnzipClass();
  UnzipClass(const UnzipClass&) = delete;
  UnzipClass& operator=(const UnzipClass&) = delete;

  // Opens and lists the archive (".zip" added to a name without any "."):
  // 0, or the failing code, which is also reported.
  int Open(std::string_view name);
  // Unpacks the entries matching the mask ("*.*" when blank) into `folder`:
  // 0 when every one was unpacked, 1 when one failed or the unpacking stopped.
  Byte Extract(std::string_view mask, const std::filesystem::path& folder);
  // Closes the archive; an archive that was never opened is not touched.
  void Close();
  // The text of ERRORCODE: "Плохой архив", "Внутренняя ошибка распаковки",
  // "Неверная контрольная сумма", else blank.
  std::string ErrorText() const;

  // Every message of the class: isError 1 for failures, 0 for progress.
  virtual void TakeMessage(std::string_view text, Byte isError);
  // Non-zero passes the entry by in Extract.
  virtual long SkipFile(std::string_view name);

  std::vector<UnzipFileEntry> ZIPDIRECTORY;  // kept in name order
  int ERRORCODE = 0;                         // of the last zip call
  std::string ERROR;                         // text of the last zip failure
  std::string MODE;                          // "R" from Open to Close

  // A generous bound on one entry's unpacked size.
  uint64_t maxEntrySize = uint64_t(512) << 20;

 private:
  void fail(int code);

  zip::ZipArchive archive_;
  std::vector<size_t> order_;  // ZIPDIRECTORY's rows as entries of archive_
};
