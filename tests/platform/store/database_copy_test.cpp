// A whole copy of the user's data file, as the move to a server takes it:
// the file and its folder are left as they were, whether or not another
// connection has the file open meanwhile.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/store/database_copy.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

sqlite3* openFile(const fs::path& file) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  return db;
}

int64_t rowsIn(const fs::path& file) {
  sqlite3* db = openFile(file);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr);
  const int64_t rows = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return rows;
}

struct CopyCase {
  const char* name;
  bool heldOpen;  // another connection writes the file while it is copied
};

class DatabaseCopy : public testing::TestWithParam<CopyCase> {};

TEST_P(DatabaseCopy, TakesEveryRowAndLeavesTheFileAndItsFolderAsTheyWere) {
  ScratchFolder data("copy-data"), away("copy-away");
  const fs::path file = data.path() / "work.db";
  // A data file as the program leaves it: in WAL mode, closed cleanly.
  sqlite3* maker = openFile(file);
  ASSERT_EQ(sqlite3_exec(maker,
                         "PRAGMA journal_mode=WAL; CREATE TABLE t(x); "
                         "INSERT INTO t VALUES (1), (2), (3)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(maker);

  sqlite3* other = nullptr;
  if (GetParam().heldOpen) {
    other = openFile(file);
    ASSERT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (4)", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  const std::set<std::string> before = namesIn(data.path());
  const std::string bytes = readBytes(file);

  ASSERT_EQ(copyDatabaseFile(file.string(), (away.path() / "work.db").string()), 0);

  EXPECT_EQ(namesIn(data.path()), before);
  EXPECT_EQ(readBytes(file), bytes);
  if (other) {
    // The other connection's log stays under it, and it goes on writing.
    EXPECT_EQ(sqlite3_exec(other, "INSERT INTO t VALUES (5)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
  }
  EXPECT_EQ(rowsIn(away.path() / "work.db"), GetParam().heldOpen ? 4 : 3);
  EXPECT_EQ(namesIn(away.path()), std::set<std::string>{"work.db"});
}

INSTANTIATE_TEST_SUITE_P(Files, DatabaseCopy,
                         testing::Values(CopyCase{"ClosedCleanly", false}, CopyCase{"WrittenMeanwhile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
