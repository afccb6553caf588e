// The data file at start-up, from files the program may meet: one of an
// older version of the program (brought up to date, a copy kept), one of a
// newer version (read only, said once and why), garbage and another
// program's database (refused, left as they are).
#include "core/data_file.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/store/database.h"
#include "platform/store/free_space.h"
#include "platform/store/network_drive.h"
#include "platform/store/table_sql.h"
#include "tests/core/tables_fixture.h"
#include "tests/support/full_disk.h"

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
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

class DataFile : public TablesTest {
 protected:
  fs::path file() const { return folder_ / kDatabaseFileName; }
  void copyFixture(const char* name) { fs::copy_file(kFixtures / name, file()); }

  // The file is read, and neither a change nor a new record is written.
  void expectOnlyRead() {
    auto& chem = Chem();
    EXPECT_TRUE(chem.file().readOnly());
    chem.rec.NUMBER = 1;
    ASSERT_EQ(chem.fetch(CHE::BY_NUMBER), Status::Ok);
    chem.rec.NAME = "Изменен";
    EXPECT_EQ(chem.tryUpdate(), Status::ReadOnly);
    EXPECT_EQ(chem.tryInsert(), Status::ReadOnly);
  }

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

// Every record of every table of the program, column by column, and every
// key's definition, read straight from a file.
std::string everything(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string out;
  auto each = [&](const std::string& sql, auto&& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) out += "failed: " + sql;
    while (st && sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
  };
  std::vector<std::string> tables;
  each(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
      "AND substr(name, 1, 1) != '_' ORDER BY name",
      [&](sqlite3_stmt* st) {
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      });
  for (const std::string& t : tables) {
    out += "table " + t + "\n";
    each("SELECT * FROM \"" + t + "\" ORDER BY _id", [&](sqlite3_stmt* st) {
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, c));
        out += std::to_string(sqlite3_column_type(st, c)) + ":" +
               std::string(bytes ? bytes : "", size_t(sqlite3_column_bytes(st, c))) + "|";
      }
      out += "\n";
    });
  }
  each("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name",
       [&](sqlite3_stmt* st) {
         out += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ": " +
                reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + "\n";
       });
  sqlite3_close(db);
  return out;
}

// A file of version 2 (ids given again once the highest record was removed)
// is made anew table by table: every record and every key as it was, the
// half-made record of an ended program removed, and from then on no id nor
// record number handed out twice.
TEST_F(DataFile, Version2IsMadeAnewWithEveryRecordAndKey) {
  ASSERT_EQ(OpenDataFile(), DataFileState::Ready);
  auto& chem = Chem();
  for (const char* name : {"Почтой", "Телеграфом", "Электронно", "Курьером"}) {
    chem.clear();
    chem.rec.NAME = name;
    ASSERT_EQ(chem.addNumbered(), Status::Ok);
  }
  auto& shet = Shet();
  auto& spisok = Spisok();
  for (int d = 1; d <= 3; ++d) {
    shet.clear();
    shet.rec.YEAR = 2026;
    shet.rec.ACTIONX = 1;
    shet.rec.REMARK = "Документ " + std::to_string(d);
    ASSERT_EQ(shet.addNumbered(), Status::Ok);
    for (int l = 1; l <= 2; ++l) {
      spisok.clear();
      spisok.rec.NUMBER = shet.rec.NUMBER;
      spisok.rec.NAME = "Строка " + std::to_string(l);
      spisok.rec.KOLVO = Decimal(l);
      ASSERT_EQ(spisok.addNumbered(), Status::Ok);
    }
  }
  chem.rec.NUMBER = 4;  // the highest removed: version 2 gave its id again
  ASSERT_EQ(chem.fetch(CHE::BY_NUMBER), Status::Ok);
  ASSERT_EQ(chem.file().erase(), Status::Ok);
  const std::string kept = everything(file());
  ASSERT_EQ(chem.primeRecord(), Status::Ok);  // a form of a program that then ended
  KillDictionary();
  closeThreadDatabases();

  // Version 2's tables, made by a version 2 program.
  {
    OpenResult r;
    auto db = Database::forThread(file().string(), DatabaseKind::Main, r);
    ASSERT_TRUE(db);
    ASSERT_EQ(db->exec("BEGIN"), SQLITE_OK);
    std::vector<std::pair<std::string, std::string>> tables;
    std::vector<std::string> keys;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db->handle(),
                       "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                       "AND name NOT LIKE 'sqlite%' AND substr(tbl_name, 1, 1) != '_'",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      if (type == "table")
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sql);
      else keys.push_back(sql);
    }
    sqlite3_finalize(st);
    for (auto& [name, sql] : tables) {
      std::string columns = sql.substr(sql.find('('));
      columns.replace(columns.find(" AUTOINCREMENT"), 14, "");
      for (const std::string& step :
           {"CREATE TABLE _old" + columns, "INSERT INTO _old SELECT * FROM \"" + name + "\"",
            "DROP TABLE \"" + name + "\"", "ALTER TABLE _old RENAME TO \"" + name + "\""})
        ASSERT_EQ(db->exec(step), SQLITE_OK) << step;
    }
    for (const std::string& key : keys) ASSERT_EQ(db->exec(key), SQLITE_OK) << key;
    for (const char* step :
         {"DELETE FROM sqlite_sequence", "DROP TABLE _numbers",
          "UPDATE _primed SET owner = 'ended:' || owner", "PRAGMA user_version=2", "COMMIT"})
      ASSERT_EQ(db->exec(step), SQLITE_OK) << step;
  }
  closeThreadDatabases();
  // Another file as far as this process knows, as at a new start.
  fs::copy_file(file(), folder_ / "moved.db");
  fs::remove(file());
  fs::rename(folder_ / "moved.db", file());

  InitDictionary();
  EXPECT_EQ(OpenDataFile(), DataFileState::Ready);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(sqlValue(file(), "PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(sqlValue(folder_ / "work.v2.db", "PRAGMA user_version"), 2);
  EXPECT_EQ(everything(file()), kept);
  EXPECT_EQ(sqlValue(file(),
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                     "'sqlite%' AND substr(name, 1, 1) != '_' AND sql NOT LIKE '%AUTOINCREMENT%'"),
            0);
  // The half-made record had id 5 (4 was removed before it): from now on
  // no id is given twice. A number given up is given again.
  auto& again = Chem();
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(again.primeRecord(), Status::Ok);
    EXPECT_EQ(again.rec.NUMBER, 4);
    EXPECT_EQ(again.file().heldId(), 6 + round);
    ASSERT_EQ(again.cancelAutoInc(), Status::Ok);
  }
}

// An older file on a disk without the room to bring it up to date: read
// as it was, the user told how much to free in the folder, nothing of the
// copy left. The upgrade needs twice the file (the copy kept beside it, the
// tables made anew), twice its largest table (the old one's pages blanked in
// the log, the file grown by the new one while the old one stood) and a
// tenth of the file more. The disk's free space is stood in for; or no file
// of SQLite's may grow past a size, so that the copy or the tables made anew
// fail as on a full disk.
struct RoomCase {
  const char* name;
  double free;       // the disk's free space, in data files' sizes
  double fileLimit;  // no file of SQLite's may grow past this, in data files' sizes; 0: none
  bool upgraded;
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class NoRoomToUpgrade : public DataFile, public testing::WithParamInterface<RoomCase> {
 protected:
  void TearDown() override {
    setFreeSpaceProbe({});
    DataFile::TearDown();
  }
  // The older file with some megabytes of payment kinds more.
  int64_t makeOlderFile() {
    copyFixture("older-v1.db");
    sqlite3* db = nullptr;
    sqlite3_open(file().c_str(), &db);
    sqlite3_create_collation(db, "RU", SQLITE_UTF8, nullptr,
                             [](void*, int a, const void* x, int b, const void* y) {
                               const int c = std::memcmp(x, y, size_t(std::min(a, b)));
                               return c ? c : a - b;
                             });
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                 "INSERT INTO Chem(_v, ZS1) SELECT 1, hex(randomblob(1000)) FROM n",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return sqlValue(file(), "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
  }
  // The bytes of its largest table, with the table's keys.
  int64_t largestTable() {
    return sqlValue(
        file(),
        "SELECT max(bytes) FROM (SELECT sum(d.pgsize) AS bytes FROM dbstat AS d JOIN sqlite_master "
        "AS m ON m.name = d.name WHERE d.aggregate = 1 GROUP BY m.tbl_name)");
  }
};

TEST_P(NoRoomToUpgrade, FileIsReadAsItWasAndTheRoomToFreeTold) {
  const RoomCase& c = GetParam();
  const int64_t bytes = makeOlderFile(), largest = largestTable();
  ASSERT_GT(bytes, 4 << 20);
  ASSERT_GT(largest, bytes / 2);
  const int64_t free = int64_t(c.free * double(bytes));
  const int64_t kinds = sqlValue(file(), "SELECT count(*) FROM Chem");
  const std::string folder = folder_.string();
  setFreeSpaceProbe([&](const std::string& f) -> std::optional<int64_t> {
    EXPECT_EQ(f, folder);
    return free;
  });
  std::optional<FullDisk> full;
  if (c.fileLimit > 0) full.emplace(sqlite3_int64(c.fileLimit * double(bytes)));
  const DataFileState state = OpenDataFile();
  full.reset();

  const fs::path copy = folder_ / "work.v1.db";
  if (c.upgraded) {
    EXPECT_EQ(state, DataFileState::Ready);
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(texts());
    EXPECT_EQ(sqlValue(file(), "PRAGMA user_version"), kSchemaVersion);
    EXPECT_EQ(sqlValue(copy, "SELECT count(*) FROM Chem"), kinds);
    return;
  }
  EXPECT_EQ(state, DataFileState::ReadOnly);
  ASSERT_EQ(messages(), std::vector<std::string>{"Предупреждение"}) << testing::PrintToString(texts());
  // A copy that filled a disk which seemed to have room: as much again as
  // the file is asked for.
  const int64_t toFree = c.fileLimit > 0 ? bytes : 2 * bytes + 2 * largest + bytes / 10 - free;
  const int64_t megabytes = (toFree + (1 << 20) - 1) >> 20;
  EXPECT_EQ(texts()[0], " Файл данных " + file().string() +
                            " записан прежней версией программы, и для его обновления на диске не хватает "
                            "места !|| Освободите не менее " +
                            std::to_string(megabytes) + " МБ на диске папки " + folder +
                            " и запустите программу снова. До тех пор программа только показывает данные "
                            "этого файла: изменения не будут сохранены !");
  EXPECT_EQ(paymentKinds(), (std::vector<std::string>{"Почтой", "Телеграфом", "Электронно", ""}));
  expectOnlyRead();
  EXPECT_EQ(messages().size(), 1u) << "said once: " << testing::PrintToString(texts());
  for (const char* leftover : {"", "-journal", "-wal", "-shm"})
    EXPECT_FALSE(fs::exists(copy.string() + leftover)) << leftover;
  KillDictionary();
  closeThreadDatabases();
  InitDictionary();
  EXPECT_EQ(sqlValue(file(), "PRAGMA user_version"), 1);
  EXPECT_EQ(sqlValue(file(), "SELECT count(*) FROM Chem"), kinds);
  // Not tried again before the next start, whatever the disk says now.
  setFreeSpaceProbe({});
  OpenResult again;
  ASSERT_TRUE(Database::forThread(file().string(), DatabaseKind::Main, again));
  EXPECT_EQ(again.outcome, OpenOutcome::NoRoomToUpgrade);
  EXPECT_FALSE(fs::exists(copy));
}

INSTANTIATE_TEST_SUITE_P(
    Disks, NoRoomToUpgrade,
    testing::Values(RoomCase{"TooLittleIsToldBeforeAnythingIsWritten", 1.5, 0, false},
                    RoomCase{"NoneAtAll", 0, 0, false}, RoomCase{"EnoughIsUsed", 4.5, 0, true},
                    RoomCase{"ACopyThatFillsTheDiskLeavesNothing", 100, 0.5, false},
                    RoomCase{"TablesMadeAnewThatFillTheDiskLeaveNoCopy", 100, 1.2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFile, NewerVersionIsReadOnlyAndSaysWhyOnce) {
  copyFixture("newer-v9.db");
  std::string before = readBytes(file());
  EXPECT_EQ(OpenDataFile(), DataFileState::ReadOnly);
  ASSERT_EQ(messages(), std::vector<std::string>{"Предупреждение"});
  EXPECT_NE(texts()[0].find(file().string()), std::string::npos) << texts()[0];
  EXPECT_NE(texts()[0].find("более новой версией программы"), std::string::npos) << texts()[0];

  EXPECT_EQ(paymentKinds(), (std::vector<std::string>{"Почтой", "Телеграфом", "Электронно", ""}));
  expectOnlyRead();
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
    testing::Values(RefusedCase{"Garbage",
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

// A data folder on a network drive: the file is never written there, and
// read only when it was closed cleanly. statfs and the mount table are
// stood in for, so the folder's file system is reported as the case says.
struct NetworkCase {
  const char* name;
  long fileSystem;
  enum { Closed, Written, None } file;
  DataFileState state;
  const char* says;   // in the one message; none for a local disk
  const char* mount;  // the type of the folder's mount in the table; none for no table
};

constexpr long kFuse = 0x65735546;

class NetworkDrive : public DataFile, public testing::WithParamInterface<NetworkCase> {
 protected:
  void TearDown() override {
    if (writer_) sqlite3_close(writer_);
    setFileSystemTypeProbe({});
    setMountTableProbe({});
    DataFile::TearDown();
  }
  sqlite3* writer_ = nullptr;  // a copy elsewhere, writing through the log
};

TEST_P(NetworkDrive, FileIsNeverWrittenThere) {
  const NetworkCase& c = GetParam();
  if (c.file != NetworkCase::None) {
    ASSERT_EQ(OpenDataFile(), DataFileState::Ready);
    auto& chem = Chem();
    ASSERT_EQ(chem.primeRecord(), Status::Ok);
    chem.rec.NAME = "Почтой";
    ASSERT_EQ(chem.tryUpdate(), Status::Ok);
    KillDictionary();
    closeThreadDatabases();
    InitDictionary();
    ASSERT_FALSE(fs::exists(file().string() + "-wal"));
  }
  if (c.file == NetworkCase::Written) {
    ASSERT_EQ(sqlite3_open(file().c_str(), &writer_), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(writer_,
                     "PRAGMA journal_mode=WAL; CREATE TABLE elsewhere(a); INSERT INTO elsewhere VALUES(1)",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
  }
  std::string before = c.file == NetworkCase::None ? "" : readBytes(file());
  const std::string folder = folder_.string();
  setFileSystemTypeProbe([&](const std::string& f) -> std::optional<long> {
    EXPECT_EQ(f, folder);
    return c.fileSystem;
  });
  if (c.mount) {
    const std::string table = "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n40 22 0:50 / " +
                              fs::canonical(folder_).string() + " rw,nosuid,nodev - " + c.mount +
                              " office:/shop rw,user_id=0,group_id=0\n";
    setMountTableProbe([table] { return table; });
  }

  EXPECT_EQ(OpenDataFile(), c.state);
  if (!*c.says) {
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(texts());
    return;
  }
  ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(texts());
  EXPECT_NE(texts()[0].find(c.says), std::string::npos) << texts()[0];
  EXPECT_NE(texts()[0].find(c.file == NetworkCase::Written ? file().string() : folder), std::string::npos)
      << texts()[0];
  EXPECT_EQ(texts()[0].substr(texts()[0].size() - 2), " !");
  // How to work from several computers instead: the folder names a server.
  EXPECT_NE(texts()[0].find("файл work.server с адресом сервера базы данных"), std::string::npos)
      << texts()[0];
  if (c.state == DataFileState::ReadOnly) {
    EXPECT_EQ(paymentKinds(), std::vector<std::string>{"Почтой"});
    expectOnlyRead();
    EXPECT_EQ(messages().size(), 1u) << "said once: " << testing::PrintToString(texts());
  }
  KillDictionary();
  closeThreadDatabases();
  InitDictionary();
  if (c.file == NetworkCase::None) {
    EXPECT_FALSE(fs::exists(file())) << "nothing is created there";
  } else {
    EXPECT_TRUE(readBytes(file()) == before) << "the file is left as it was";
    if (c.file == NetworkCase::Closed) {
      EXPECT_FALSE(fs::exists(file().string() + "-wal"));
      EXPECT_FALSE(fs::exists(file().string() + "-shm"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, NetworkDrive,
    testing::Values(NetworkCase{"ClosedFileOnNfsIsReadOnly", 0x6969, NetworkCase::Closed,
                                DataFileState::ReadOnly, "находится на сетевом диске", nullptr},
                    NetworkCase{"ClosedFileOnCifsIsReadOnly", 0xFF534D42L, NetworkCase::Closed,
                                DataFileState::ReadOnly, "находится на сетевом диске", nullptr},
                    NetworkCase{"FileWrittenElsewhereIsRefused", 0xFE534D42L, NetworkCase::Written,
                                DataFileState::Refused, "не может быть открыт", nullptr},
                    NetworkCase{"NoFileIsNotCreated", 0x6969, NetworkCase::None, DataFileState::Refused,
                                "не создан", nullptr},
                    NetworkCase{"LocalDiskIsWritten", 0xEF53, NetworkCase::Closed, DataFileState::Ready, "",
                                nullptr},
                    NetworkCase{"ClosedFileOnSshfsIsReadOnly", kFuse, NetworkCase::Closed,
                                DataFileState::ReadOnly, "находится на сетевом диске", "fuse.sshfs"},
                    NetworkCase{"NoFileIsNotCreatedOnAShareThroughGvfs", kFuse, NetworkCase::None,
                                DataFileState::Refused, "не создан", "fuse.gvfsd-fuse"},
                    NetworkCase{"NtfsThroughFuseblkIsWritten", kFuse, NetworkCase::Closed,
                                DataFileState::Ready, "", "fuseblk"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
