#pragma once

// Whether a folder lies on a network file system. The data file's
// write-ahead log keeps the copies of the program apart through a
// shared-memory index beside the file, which works only among processes of
// one computer: copies on two computers writing one file over NFS or SMB
// corrupt it, and nothing in SQLite notices.

#include <functional>
#include <optional>
#include <string>

// True when `folder` (or the nearest of its parents that exists) is on NFS,
// SMB/CIFS, AFS, Ceph, 9P and the like, or on a FUSE file system that
// reaches another computer (sshfs, rclone, a desktop's share through gvfs
// …); false on a local disk and when the file system cannot be asked.
bool onNetworkDrive(const std::string& folder);

// The file system type of a folder as statfs reports it (f_type), or none
// when it cannot be asked. Tests stand a type in for the folder's own;
// an empty probe goes back to statfs.
using FileSystemTypeProbe = std::function<std::optional<long>(const std::string& folder)>;
void setFileSystemTypeProbe(FileSystemTypeProbe probe);

// The mount table as /proc/self/mountinfo gives it, where a FUSE file
// system's mount names the file system behind it ("fuse.sshfs"). Tests
// stand a table in; an empty probe goes back to /proc.
using MountTableProbe = std::function<std::string()>;
void setMountTableProbe(MountTableProbe probe);
