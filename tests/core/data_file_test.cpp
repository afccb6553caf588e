// The data file at start-up, from files the program may meet: one of an
// older version of the program (brought up to date, a copy kept), one of a
// newer version (read only, said once and why), garbage and another
// program's database (refused, left as they are).
#include "core/data_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/store/table_sql.h"
#include "tests/core/tables_fixture.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(WORK_FIXTURES) / "store";

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A value read straight from a file, bypassing the program.
int64_t sqlValue(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* st = nullptr;
  int64_t v = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

class DataFile : public TablesTest {
 protected:
  fs::path file() const { return folder_ / kDatabaseFileName; }
  void copyFixture(const char* name) { fs::copy_file(kFixtures / name, file()); }

  // The payment kinds' names in the order of their numbers.
  std::vector<std::string> paymentKinds() {
    std::vector<std::string> names;
    auto& chem = Chem();
    chem.file().setOrder(CHE::BY_NUMBER);
    while (chem.file().next() == Status::Ok) names.push_back(chem.rec.NAME.str());
    return names;
  }
};

// The file of version 1 holds three payment kinds and the blank fourth that
// its program primed for a form and never saved.
TEST_F(DataFile, OlderVersionIsBroughtUpToDateAfterACopyIsKept) {
  copyFixture("older-v1.db");
  EXPECT_EQ(OpenDataFile(), DataFileState::Ready);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(sqlValue(file(), "PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(sqlValue(file(), "SELECT count(*) FROM _primed"), 0);

  fs::path copy = folder_ / "work.v1.db";
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_EQ(sqlValue(copy, "PRAGMA user_version"), 1);
  EXPECT_EQ(sqlValue(copy, "SELECT count(*) FROM Chem"), 4);
  EXPECT_EQ(sqlValue(copy, "SELECT count(*) FROM sqlite_master WHERE name = '_primed'"), 0);

  EXPECT_EQ(paymentKinds(), (std::vector<std::string>{"Почтой", "Телеграфом", "Электронно", ""}));
  // Numbering and its marks work on the file brought up to date.
  auto& chem = Chem();
  ASSERT_EQ(chem.primeRecord(), Status::Ok);
  EXPECT_EQ(chem.rec.NUMBER, 5);
  chem.rec.NAME = "Курьером";
  ASSERT_EQ(chem.insert(), Status::Ok);
  EXPECT_EQ(sqlValue(file(), "SELECT count(*) FROM _primed"), 0);
  // Opening it again changes nothing more.
  EXPECT_EQ(OpenDataFile(), DataFileState::Ready);
  EXPECT_EQ(sqlValue(copy, "SELECT count(*) FROM Chem"), 4);
  EXPECT_TRUE(messages().empty());
}

TEST_F(DataFile, NewerVersionIsReadOnlyAndSaysWhyOnce) {
  copyFixture("newer-v9.db");
  std::string before = readBytes(file());
  EXPECT_EQ(OpenDataFile(), DataFileState::ReadOnly);
  ASSERT_EQ(messages(), std::vector<std::string>{"Предупреждение"});
  EXPECT_NE(texts()[0].find(file().string()), std::string::npos) << texts()[0];
  EXPECT_NE(texts()[0].find("более новой версией программы"), std::string::npos) << texts()[0];

  EXPECT_EQ(paymentKinds(), (std::vector<std::string>{"Почтой", "Телеграфом", "Электронно", ""}));
  auto& chem = Chem();
  EXPECT_TRUE(chem.file().readOnly());
  chem.rec.NUMBER = 1;
  ASSERT_EQ(chem.fetch(CHE::BY_NUMBER), Status::Ok);
  chem.rec.NAME = "Изменен";
  EXPECT_EQ(chem.tryUpdate(), Status::ReadOnly);
  EXPECT_EQ(chem.tryInsert(), Status::ReadOnly);
  // The tables say nothing more, not even of their read-only opening; one
  // the file does not hold is shown empty.
  EXPECT_EQ(::SetUp().useFile(), Status::Ok);
  EXPECT_EQ(::SetUp().file().records(), 0);
  EXPECT_EQ(messages().size(), 1u) << testing::PrintToString(texts());
  EXPECT_TRUE(readBytes(file()) == before) << "the file is left as it was";
  EXPECT_FALSE(fs::exists(folder_ / "work.v9.db"));
}

struct RefusedCase {
  const char* name;
  void (*make)(const fs::path& file);
  const char* says;
};

class RefusedFiles : public DataFile, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFiles, AreToldOnceAndLeftAsTheyAre) {
  GetParam().make(file());
  std::string before = readBytes(file());
  EXPECT_EQ(OpenDataFile(), DataFileState::Refused);
  ASSERT_EQ(messages(), std::vector<std::string>{"Ошибка"});
  EXPECT_NE(texts()[0].find(file().string()), std::string::npos) << texts()[0];
  EXPECT_NE(texts()[0].find(GetParam().says), std::string::npos) << texts()[0];
  EXPECT_EQ(texts()[0].front(), ' ');
  EXPECT_EQ(texts()[0].substr(texts()[0].size() - 2), " !");
  EXPECT_TRUE(readBytes(file()) == before) << "the file is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFiles,
    testing::Values(
        RefusedCase{"Garbage",
                    [](const fs::path& f) {
                      std::ofstream(f, std::ios::binary)
                          << std::string(3000, 'x') << "не база данных";
                    },
                    "не является файлом данных программы"},
        RefusedCase{"AnotherProgramsDatabase",
                    [](const fs::path& f) {
                      sqlite3* db = nullptr;
                      sqlite3_open(f.c_str(), &db);
                      sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('x')",
                                   nullptr, nullptr, nullptr);
                      sqlite3_close(db);
                    },
                    "не является файлом данных программы"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
