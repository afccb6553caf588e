// What the file layer tells the developer's log when it fails: the line that
// names the data file and what SQLite said reaches the log file, which a
// user's report carries, and not only stderr.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/runtime/dev_log.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "platform/store/transaction.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class StoreLog : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_TRUE(openDevLog(logs_.path()));
  }
  void TearDown() override {
    closeDevLog();
    StoreTest::TearDown();
  }
  std::string logged() { return readText(logs_.path() / "work.log"); }

  ScratchFolder logs_{"store-log"};
};

struct Failure {
  const char* name;
  std::function<void(const fs::path& folder)> make;  // brings the failure about
  const char* what;                                  // the operation the line names
  const char* said;                                  // what SQLite said of it
};

TEST_F(StoreLog, AFailureOfTheFileIsWrittenToTheLogFile) {
  SKIP_ON_SERVER_FILE_ONLY("a garbage file and the file's write lock");
  const Failure cases[] = {
      {"a file that is not a database",
       [](const fs::path& folder) {
         std::ofstream(folder / kDatabaseFileName, std::ios::binary) << std::string(5000, '\x5a');
         DocRecord doc;
         TableFile docs(DocTable, &doc);
         EXPECT_EQ(docs.open(), Status::NotOpen);
       },
       ": open", "file is not a database"},
      {"another program holds the write lock",
       [](const fs::path& folder) {
         Helper helper = startStoreHelper("hold-write-lock", folder);
         ASSERT_TRUE(helper.waitFor(folder / "locked"));
         DocRecord doc;
         TableFile docs(DocTable, &doc);
         ASSERT_EQ(docs.open(), Status::Ok);
         Transaction tx({&docs}, 100ms);
         EXPECT_EQ(tx.status(), Status::Busy);
         helper.kill();
       },
       ": begin", "database is locked"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder data("store-log-data", ScratchFolder::Enter);
    c.make(data.path());
    closeThreadDatabases();
    const std::string file = (data.path() / kDatabaseFileName).string();
    const std::string log = logged();
    const size_t at = log.find(" work.store warning: work: " + file + c.what);
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
  }
}

}  // namespace
