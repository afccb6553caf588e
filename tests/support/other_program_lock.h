#pragma once
// Another copy of the program, in a process of its own, in the middle of a
// write: it holds the write lock of the data file in the current folder
// until release() or its end. Unlike WriteLockHolder, no thread of this
// process knows of it.
//
//   OtherProgramLock other(folder() / "locked");
//   ASSERT_TRUE(other.holds(driver));
//   … the window under test is refused …
//   other.release();

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/store/database.h"
#include "platform/ui/driver.h"

class OtherProgramLock {
 public:
  // `flag`: a file the other process makes once it holds the lock.
  explicit OtherProgramLock(std::filesystem::path flag) : flag_(std::move(flag)) {
    const std::string command = "/usr/bin/python3 -c \"import sqlite3,sys; c=sqlite3.connect('" +
                                std::string(kDatabaseFileName) +
                                "', isolation_level=None); c.execute('BEGIN IMMEDIATE'); open('" +
                                flag_.string() + "','w').close(); sys.stdin.read()\"";
    process_ = popen(command.c_str(), "w");
  }
  ~OtherProgramLock() { release(); }
  OtherProgramLock(const OtherProgramLock&) = delete;
  OtherProgramLock& operator=(const OtherProgramLock&) = delete;

  // True once the other process holds the lock.
  bool holds(ui::Driver& driver) {
    return process_ != nullptr && driver.waitUntil([&] { return std::filesystem::exists(flag_); });
  }
  // Ends the other process, and its lock with it.
  void release() {
    if (process_) pclose(process_);
    process_ = nullptr;
  }

 private:
  std::filesystem::path flag_;
  FILE* process_ = nullptr;
};
