#pragma once
// Another program's connection to the test's data, around the file layer:
// the data file through SQLite itself (with the Russian collation), or, when
// the store runs on a server (tests/support/pg_server.h), the test's
// database through a connection of its own. SQL is SQLite's, as the layer
// writes it; a text is bound as a parameter, never written as a literal (a
// server holds it as its order key).
//
//   RawStore other(folder_ / kDatabaseFileName);
//   other.exec("DELETE FROM Doc WHERE NUMBER=30");

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/sql_connection.h"

class RawStore {
 public:
  // The data whose file is `file` (on a server, the test's database).
  explicit RawStore(const std::filesystem::path& file);
  ~RawStore();
  RawStore(const RawStore&) = delete;
  RawStore& operator=(const RawStore&) = delete;

  bool open() const { return conn_ != nullptr; }
  bool onServer() const;
  SqlConnection& connection() { return *conn_; }
  // The result code of SQL run without results.
  int exec(const std::string& sql);
  // One statement whose parameters are the texts given, in 1251; its
  // result code (SQLITE_DONE when it ran).
  int run(const std::string& sql, const std::vector<std::string>& texts);
  // Takes the data's one write lock in a transaction of its own, as another
  // copy of the program in the middle of a write holds it (BEGIN IMMEDIATE
  // on the file, the store's advisory lock on a server), waiting at most
  // `wait`; true when held. Held until release() or the end of this object.
  bool holdWriteLock(int waitMs = 1000);
  void release();
  // Changes whenever another connection commits.
  std::string dataVersion();
  // Whether the data holds an index, a table of that name.
  bool hasIndex(const std::string& name);
  bool hasTable(const std::string& name);
  // The schema version the data says; -1 when it says none.
  int64_t schemaVersion();
  // The first column of the first row; -1 when there is none.
  int64_t value(const std::string& sql);
  std::string message() const;

 private:
  std::unique_ptr<SqlConnection> conn_;
};
