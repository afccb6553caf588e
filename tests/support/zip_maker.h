#pragma once
// Zip archives for tests, good and hostile, made with minizip's writing side.
//
//   MakeZip(path, {{"bankkvx.xml", xml}, {"../evil.xml", "x"}});
//   MakeZip(path, {{.name = "big.xml", .data = "x", .claimedSize = 3'000'000'000}});
//   FlipByteAfter(path, "MARKER");   // a CRC error in a stored entry

#include <minizip/zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/runtime/codepage.h"

struct ZipItem {
  std::string name;  // UTF-8; stored in cp866 unless utf8Flag
  std::string data = {};
  bool utf8Flag = false;
  bool stored = false;  // no compression (so the data stand in the file as they are)
  int year = 2023, month = 4, day = 17, hour = 9, minute = 41, second = 30;
  // Written raw with this uncompressed size announced instead of the data's.
  std::optional<uint64_t> claimedSize = {};
};

inline void MakeZip(const std::filesystem::path& path, const std::vector<ZipItem>& items) {
  zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!z) throw std::runtime_error("cannot make " + path.string());
  for (const ZipItem& item : items) {
    zip_fileinfo info{};
    info.tmz_date.tm_year = unsigned(item.year);
    info.tmz_date.tm_mon = unsigned(item.month - 1);
    info.tmz_date.tm_mday = unsigned(item.day);
    info.tmz_date.tm_hour = unsigned(item.hour);
    info.tmz_date.tm_min = unsigned(item.minute);
    info.tmz_date.tm_sec = unsigned(item.second);
    std::string name = item.utf8Flag ? item.name : toCodePage(item.name, CodePage::Cp866);
    bool raw = item.claimedSize.has_value();
    int method = item.stored || raw ? 0 : Z_DEFLATED;
    int rc = zipOpenNewFileInZip4(z, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                  Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                  Z_DEFAULT_STRATEGY, nullptr, 0, 0, item.utf8Flag ? 0x800 : 0);
    if (rc != ZIP_OK) throw std::runtime_error("cannot add " + item.name);
    if (!item.data.empty()) zipWriteInFileInZip(z, item.data.data(), unsigned(item.data.size()));
    if (raw) {
      uLong crc = crc32(0, reinterpret_cast<const Bytef*>(item.data.data()), uInt(item.data.size()));
      zipCloseFileInZipRaw64(z, *item.claimedSize, crc);
    } else {
      zipCloseFileInZip(z);
    }
  }
  zipClose(z, nullptr);
}

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteWhole(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Changes the byte right after the first occurrence of `marker` in the file
// (inside a stored entry's data: its CRC no longer holds).
inline void FlipByteAfter(const std::filesystem::path& path, std::string_view marker) {
  std::string bytes = ReadWhole(path);
  size_t at = bytes.find(marker);
  if (at == std::string::npos) throw std::runtime_error("no marker in " + path.string());
  bytes[at + marker.size()] ^= 0x20;
  WriteWhole(path, bytes);
}
