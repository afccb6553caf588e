#include "platform/store/network_drive.h"

#include <sys/vfs.h>

#include <filesystem>
#include <mutex>

namespace {

// The magic numbers of network file systems in statfs's f_type.
constexpr long kNetworkTypes[] = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x5346414F,  // AFS
    0x6B414653,  // kAFS
    0x00C36400,  // Ceph
    0x01021997,  // 9P
    0x564C,      // NCP
    0x73757245,  // Coda
    0x0BD00BD0,  // Lustre
    0x47504653,  // GPFS
};

std::mutex probeMutex;
FileSystemTypeProbe probe;

std::optional<long> statfsType(const std::string& folder) {
  // A folder not made yet lies where its nearest parent lies.
  std::filesystem::path p = folder.empty() ? "." : folder;
  std::error_code ec;
  while (!std::filesystem::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
  struct statfs s {};
  if (::statfs(p.c_str(), &s) != 0) return std::nullopt;
  return long(s.f_type);
}

}  // namespace

bool onNetworkDrive(const std::string& folder) {
  FileSystemTypeProbe ask;
  {
    std::lock_guard lock(probeMutex);
    ask = probe;
  }
  std::optional<long> type = ask ? ask(folder) : statfsType(folder);
  if (!type) return false;
  // f_type is a signed word on some architectures: compare its low 32 bits.
  for (long t : kNetworkTypes)
    if ((*type & 0xFFFFFFFFL) == t) return true;
  return false;
}

void setFileSystemTypeProbe(FileSystemTypeProbe p) {
  std::lock_guard lock(probeMutex);
  probe = std::move(p);
}
