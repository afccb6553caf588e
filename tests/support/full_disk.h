#pragma once
// A disk that fills up, as SQLite meets it: while this lives, a write of
// SQLite's that would reach past `bytes` in any file fails as on a full disk
// (SQLITE_FULL, as SQLite reports ENOSPC), whatever the real disk holds.
// Connections opened while it lives are held to it (it is SQLite's default
// file system meanwhile); those opened before are not.
//
//   FullDisk full(4 << 20);
//   EXPECT_EQ(OpenDataFile(), DataFileState::ReadOnly);

#include <sqlite3.h>

#include <atomic>
#include <cstddef>
#include <new>

class FullDisk {
 public:
  explicit FullDisk(sqlite3_int64 bytes) {
    limit() = bytes;
    real() = sqlite3_vfs_find(nullptr);
    vfs_ = *real();
    vfs_.zName = "work-test-full-disk";
    vfs_.szOsFile = int(sizeof(File)) + real()->szOsFile;
    vfs_.xOpen = open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~FullDisk() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real(), 1);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  // SQLite's file, with the real one behind it.
  struct File {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static std::atomic<sqlite3_int64>& limit() {
    static std::atomic<sqlite3_int64> bytes{0};
    return bytes;
  }
  static sqlite3_vfs*& real() {
    static sqlite3_vfs* vfs = nullptr;
    return vfs;
  }

  static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = of(f);
    file->base.pMethods = nullptr;
    const int rc = real()->xOpen(real(), name, file->real(), flags, outFlags);
    if (file->real()->pMethods) file->base.pMethods = &methods;
    return rc;
  }
  static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (offset + amount > limit()) return SQLITE_FULL;
    return of(f)->real()->pMethods->xWrite(of(f)->real(), data, amount, offset);
  }

  // Every other call goes to the real file as it is.
  template <auto Method, typename... A>
  static int pass(sqlite3_file* f, A... a) {
    return (of(f)->real()->pMethods->*Method)(of(f)->real(), a...);
  }
  static int close(sqlite3_file* f) { return pass<&sqlite3_io_methods::xClose>(f); }
  static void barrier(sqlite3_file* f) { of(f)->real()->pMethods->xShmBarrier(of(f)->real()); }

  static inline const sqlite3_io_methods methods = {
      3,
      close,
      pass<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>,
      write,
      pass<&sqlite3_io_methods::xTruncate, sqlite3_int64>,
      pass<&sqlite3_io_methods::xSync, int>,
      pass<&sqlite3_io_methods::xFileSize, sqlite3_int64*>,
      pass<&sqlite3_io_methods::xLock, int>,
      pass<&sqlite3_io_methods::xUnlock, int>,
      pass<&sqlite3_io_methods::xCheckReservedLock, int*>,
      pass<&sqlite3_io_methods::xFileControl, int, void*>,
      pass<&sqlite3_io_methods::xSectorSize>,
      pass<&sqlite3_io_methods::xDeviceCharacteristics>,
      pass<&sqlite3_io_methods::xShmMap, int, int, int, void volatile**>,
      pass<&sqlite3_io_methods::xShmLock, int, int, int>,
      barrier,
      pass<&sqlite3_io_methods::xShmUnmap, int>,
      pass<&sqlite3_io_methods::xFetch, sqlite3_int64, int, void**>,
      pass<&sqlite3_io_methods::xUnfetch, sqlite3_int64, void*>,
  };

  sqlite3_vfs vfs_{};
};
