#include "platform/store/network_drive.h"

#include <sys/vfs.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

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

// Every FUSE file system, local or not, has this one.
constexpr long kFuse = 0x65735546;

// FUSE file systems that keep the files on another computer, by the name
// their mount gives after "fuse." (or alone): shells, clouds and network
// file systems that desktops and administrators mount in user space. The
// shared-memory index of the log cannot reach the other computer's copies
// through any of them. Every other FUSE file system is taken as local, as
// an unknown statfs type is: the block device ones (ntfs-3g's and exFAT's
// fuseblk) and those over a local folder (encrypted, bound or merged
// folders) hold a shop's data on this computer, and refusing them would
// stop it working, while the ones a shop meets on a network are named here.
constexpr std::string_view kNetworkFuse[] = {
    "sshfs",       // SSH/SFTP
    "rclone",      // clouds and everything rclone reaches
    "gvfsd-fuse",  // a desktop's shares (SMB, SFTP, WebDAV, FTP) through gvfs
    "smbnetfs",    // SMB
    "curlftpfs",   // FTP
    "davfs",       // WebDAV
    "afpfs",       // Apple's file shares
    "nfs",         // NFS in user space
    "s3fs",        // object stores
    "gcsfuse",
    "goofys",
    "blobfuse",
    "blobfuse2",
    "glusterfs",  // cluster file systems
    "ceph-fuse",
    "mfs",  // MooseFS
    "lizardfs",
    "juicefs",
    "seaweedfs",
    "onedriver",  // cloud drives
    "google-drive-ocamlfuse",
    "vmhgfs-fuse",  // a virtual machine's host folders: another system's locks
};

std::mutex probeMutex;
FileSystemTypeProbe probe;
MountTableProbe mountProbe;

std::optional<long> statfsType(const std::string& folder) {
  // A folder not made yet lies where its nearest parent lies.
  fs::path p = folder.empty() ? "." : folder;
  std::error_code ec;
  while (!fs::exists(p, ec) && p.has_parent_path() && p.parent_path() != p) p = p.parent_path();
  struct statfs s {};
  if (::statfs(p.c_str(), &s) != 0) return std::nullopt;
  return long(s.f_type);
}

// A mount point as mountinfo writes it, its space, tab, newline and
// backslash as octal escapes ("\040").
std::string unescaped(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// The file system type of the mount that holds `path` (absolute, without
// symbolic links) in a mountinfo table: the mount whose point is the
// longest of `path`'s parents, the later of two at one point (mounted on
// top). Each line: id, parent, device, root, mount point, options,
// optional fields up to "-", then the type.
std::string mountType(std::string_view table, const std::string& path) {
  std::string found;
  size_t longest = 0;
  while (!table.empty()) {
    const size_t end = table.find('\n');
    std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    std::vector<std::string_view> fields;
    while (!line.empty()) {
      const size_t space = line.find(' ');
      if (space != 0) fields.push_back(line.substr(0, space));
      line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    }
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 6 || dash == fields.end() || dash + 1 == fields.end() || dash - fields.begin() < 6)
      continue;
    const std::string point = unescaped(fields[4]);
    const bool holds = point == "/" || path == point ||
                       (path.size() > point.size() && path.compare(0, point.size(), point) == 0 &&
                        path[point.size()] == '/');
    if (holds && point.size() >= longest) {
      longest = point.size();
      found = std::string(dash[1]);
    }
  }
  return found;
}

// Whether the FUSE file system that holds `folder` reaches another computer.
bool networkFuse(const std::string& folder) {
  MountTableProbe ask;
  {
    std::lock_guard lock(probeMutex);
    ask = mountProbe;
  }
  std::string table;
  if (ask) {
    table = ask();
  } else {
    std::ifstream in("/proc/self/mountinfo");
    table.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::error_code ec;
  fs::path path = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder, ec), ec);
  std::string type = mountType(table, path.lexically_normal().string());
  if (type.rfind("fuse.", 0) == 0) type.erase(0, 5);
  return std::find(std::begin(kNetworkFuse), std::end(kNetworkFuse), type) != std::end(kNetworkFuse);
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
  const long low = *type & 0xFFFFFFFFL;
  if (low == kFuse) return networkFuse(folder);
  for (long t : kNetworkTypes)
    if (low == t) return true;
  return false;
}

void setFileSystemTypeProbe(FileSystemTypeProbe p) {
  std::lock_guard lock(probeMutex);
  probe = std::move(p);
}

void setMountTableProbe(MountTableProbe p) {
  std::lock_guard lock(probeMutex);
  mountProbe = std::move(p);
}
