// Opening the data file when it cannot be written, and records primed for
// forms that were never saved: a folder the user may not write (whose WAL
// file cannot be opened the usual way), two programs creating one new file
// at once, and the half-made records that killed programs leave.
#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/file_image.h"
#include "platform/store/table_access.h"
#include "platform/store/table_file.h"
#include "platform/store/table_sql.h"
#include "tests/platform/store/statements_run.h"
#include "tests/platform/store/store_fixture.h"
#include "tests/platform/store/test_tables.h"
#include "tests/support/next_start.h"
#include "tests/support/pg_server.h"
#include "tests/support/raw_store.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A value read straight from the data, bypassing the layer.
int64_t sqlValue(const fs::path& file, const std::string& sql) { return RawStore(file).value(sql); }

// Every delete from `table` fails, as a damaged disk or another program's
// trigger would make it, until allowDeletes; result codes.
int refuseDeletes(Database& db, const std::string& table) {
  if (!serverEngine())
    return db.exec("CREATE TRIGGER keep BEFORE DELETE ON " + table + " BEGIN SELECT RAISE(ABORT, 'kept'); END",
                   {SqlVerb::Schema});
  int rc = db.exec(
      "CREATE OR REPLACE FUNCTION keep() RETURNS trigger LANGUAGE plpgsql AS "
      "'BEGIN RAISE EXCEPTION ''kept''; END'",
      {SqlVerb::Schema});
  return rc ? rc
            : db.exec("CREATE TRIGGER keep BEFORE DELETE ON " + table +
                      " FOR EACH ROW EXECUTE FUNCTION keep()",
                      {SqlVerb::Schema});
}
int allowDeletes(Database& db, const std::string& table) {
  return db.exec(serverEngine() ? "DROP TRIGGER keep ON " + table : std::string("DROP TRIGGER keep"),
                 {SqlVerb::Schema});
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Documents added as a program does, then every connection closed, so that
// the file is left as a cleanly ended program leaves it.
void addDocuments(std::initializer_list<const char*> names) {
  {
    DocRecord doc;
    TableFile docs(DocTable, &doc);
    LineRecord line;
    TableFile lines(LineTable, &line);
    ASSERT_EQ(docs.open(), Status::Ok);
    ASSERT_EQ(lines.open(), Status::Ok);
    Long n = 0;
    for (const char* name : names) {
      doc = DocRecord{};
      doc.NUMBER = ++n;
      doc.NAME = name;
      ASSERT_EQ(docs.add(), Status::Ok);
    }
  }
  closeThreadDatabases();
}

// A folder nobody but its owner's superuser may write: as root the test's
// helper gives its rights up first, since root writes anywhere.
void makeReadOnly(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), fs::perms(0444));
  fs::permissions(folder, fs::perms(0555));
}

void giveUpRoot() {
  if (geteuid() != 0) return;
  ASSERT_EQ(setgroups(0, nullptr), 0);
  ASSERT_EQ(setgid(65534), 0);
  ASSERT_EQ(setuid(65534), 0);
}

class DatabaseOpen : public StoreTest {
 protected:
  void TearDown() override {
    // Writable again, so that the folder can be removed.
    fs::permissions(folder_, fs::perms(0700));
    StoreTest::TearDown();
  }

  Helper helper(const std::string& mode, const std::string& argument = {}) {
    return Helper::start("DatabaseOpenHelper.DISABLED_Run", mode, folder_, argument);
  }
};

// A cleanly closed file in a folder the user may not write opens for reading:
// its records are read, every change is refused, and the user hears of it
// once however many tables and threads open it.
TEST_F(DatabaseOpen, FileInAReadOnlyFolderOpensForReadingOnly) {
  SKIP_ON_SERVER_FILE_ONLY("the rights of its folder");
  addDocuments({"Первый", "Второй", "Третий"});
  std::string before = readBytes(folder_ / kDatabaseFileName);
  makeReadOnly(folder_);
  EXPECT_EQ(helper("read-only-folder").wait(), 0);
  EXPECT_TRUE(readBytes(folder_ / kDatabaseFileName) == before) << "the file is left as it was";
  EXPECT_FALSE(fs::exists(folder_ / (std::string(kDatabaseFileName) + "-wal")));
}

// In a folder nobody may write, the file cannot be made: told once.
TEST_F(DatabaseOpen, EmptyReadOnlyFolderIsToldOnce) {
  SKIP_ON_SERVER_FILE_ONLY("the rights of its folder");
  makeReadOnly(folder_);
  EXPECT_EQ(helper("read-only-empty").wait(), 0);
  EXPECT_TRUE(fs::is_empty(folder_));
}

// A file that is not a database is never written over, whatever opens it.
TEST_F(DatabaseOpen, GarbageIsRefusedAndLeftAsItIs) {
  SKIP_ON_SERVER_FILE_ONLY("a foreign file in its place");
  std::string garbage(5000, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char(i * 7919 % 251);
  std::ofstream(folder_ / kDatabaseFileName, std::ios::binary) << garbage;
  DocRecord doc;
  TableFile docs(DocTable, &doc);
  LineRecord line;
  TableFile lines(LineTable, &line);
  EXPECT_EQ(docs.open(), Status::NotOpen);
  EXPECT_EQ(lines.open(), Status::NotOpen);
  EXPECT_EQ(docs.errorCode(), error_code::BadFileStructure);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ошибка доступа к файлу"}) << "told once";
  EXPECT_TRUE(readBytes(folder_ / kDatabaseFileName) == garbage) << "the file is left as it was";

  OpenResult result;
  EXPECT_FALSE(Database::forThread((folder_ / kDatabaseFileName).string(), DatabaseKind::Main, result));
  EXPECT_EQ(result.outcome, OpenOutcome::NotDatabase);
}

// What another program's database holds, as its own catalog lists it: the
// file's bytes; on a server its schemas, and the relations and functions of
// every schema but the server's own.
std::string foreignState(const fs::path& file, const ServerAddress& server) {
  if (!serverEngine()) return readBytes(file);
  int rc = 0;
  std::string message;
  auto conn = PgConnection::open(server, rc, message);
  if (!conn) return "no connection: " + message;
  // No cast to text: the dialect makes it one to the texts' column type.
  auto st = conn->prepare(
      "SELECT string_agg(x, ' | ' ORDER BY x) FROM ("
      "SELECT concat_ws(' ', 'schema', nspname) FROM pg_namespace "
      "UNION ALL SELECT concat_ws(' ', 'relation', n.nspname, c.relname, c.relkind) "
      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema', 'pg_toast') "
      "UNION ALL SELECT concat_ws(' ', 'function', n.nspname, p.oid::regprocedure, p.prokind) "
      "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')) s(x)",
      rc);
  if (!st || st->step() != SQLITE_ROW) {
    ADD_FAILURE() << "no catalog: " << conn->message();
    return {};
  }
  return std::string(st->columnText(0));
}

// A database that is neither empty nor the program's own is refused when
// the program opens it, and nothing is written in it first.
TEST_F(DatabaseOpen, AnotherProgramsDatabaseIsRefusedWithNothingWrittenInIt) {
  struct Case {
    const char* what;
    const char* sql;  // as the other program made it; null: none on this engine
  };
  const Case onFile[] = {
      {"a table", "CREATE TABLE orders(id INTEGER PRIMARY KEY, total REAL)"},
      {"a view alone", "CREATE VIEW answer AS SELECT 42"},
  };
  const Case onServer[] = {
      {"a table", "CREATE TABLE orders(id serial PRIMARY KEY, total numeric)"},
      {"a view alone", "CREATE VIEW answer AS SELECT 42"},
      {"a function alone", "CREATE FUNCTION answer() RETURNS int LANGUAGE sql AS 'SELECT 42'"},
      {"a table in a schema of its own", "CREATE SCHEMA crm; CREATE TABLE crm.orders(id int)"},
  };
  int round = 0;
  for (const Case& c : serverEngine() ? std::vector<Case>(std::begin(onServer), std::end(onServer))
                                      : std::vector<Case>(std::begin(onFile), std::end(onFile))) {
    SCOPED_TRACE(c.what);
    const fs::path place = folder_ / ("round" + std::to_string(++round));
    fs::create_directories(place);
    fs::current_path(place);
    const fs::path file = place / kDatabaseFileName;
    ServerAddress server;
    if (serverEngine()) {
      server = testServer().emptyDatabase();
      int rc = 0;
      std::string message;
      auto other = PgConnection::open(server, rc, message);
      ASSERT_TRUE(other) << message;
      ASSERT_EQ(other->exec(c.sql, {SqlVerb::Schema}), 0) << other->message();
      useServerStore(server);
    } else {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(db);
    }
    const std::string before = foreignState(file, server);
    ASSERT_FALSE(before.empty());

    OpenResult result;
    EXPECT_FALSE(Database::forThread(mainDatabasePath(), DatabaseKind::Main, result));
    EXPECT_EQ(result.outcome, OpenOutcome::NotDatabase);
    closeThreadDatabases();
    EXPECT_EQ(foreignState(file, server), before);
  }
}

// Two programs starting at the same moment in an empty folder: one creates
// the file, the other waits for it; both end up writing the same file.
TEST_F(DatabaseOpen, TwoProcessesCreatingOneFileBothOpenIt) {
  for (int round = 0; round < 5; ++round) {
    fs::path empty = folder_ / ("round" + std::to_string(round));
    fs::create_directories(empty);
    useTestStore();  // on a server, an empty database each round
    std::vector<Helper> helpers;
    for (int i = 0; i < 3; ++i)
      helpers.push_back(
          Helper::start("DatabaseOpenHelper.DISABLED_Run", "open-new", empty, std::to_string(i)));
    std::this_thread::sleep_for(100ms);
    std::ofstream(empty / "go") << "go";
    for (Helper& h : helpers) EXPECT_EQ(h.wait(), 0) << "round " << round;
    fs::path file = empty / kDatabaseFileName;
    EXPECT_EQ(RawStore(file).schemaVersion(), kSchemaVersion);
    EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM \"Doc\""), 3);
    EXPECT_TRUE(RawStore(file).hasTable("_primed"));
  }
}

// A new main file written from an image: the image's bytes put in place
// whole, its tables known as declared to the process that put it there; a
// file another copy of the program put there first is looked at as any
// other, and an image that does not hold together makes the empty file of
// before.
struct ImageCase {
  const char* name;
  bool fileThereFirst;  // another copy of the program put its file there first
  bool brokenImage;     // the runs do not fit in the image's size
  bool written;         // the file holds the image's tables
  bool known;           // and this process knows them as declared
};
std::ostream& operator<<(std::ostream& os, const ImageCase& c) { return os << c.name; }

class NewFileImage : public StoreTest, public testing::WithParamInterface<ImageCase> {};

TEST_P(NewFileImage, IsWrittenWholeAndTrustedOnlyByTheProcessThatPutItThere) {
  SKIP_ON_SERVER_FILE_ONLY("the new file written from an image");
  const ImageCase& c = GetParam();
  // An empty file of two tables with their keys, as the store makes them.
  fs::path maker = folder_ / "maker", target = folder_ / "target";
  fs::create_directories(maker);
  fs::create_directories(target);
  fs::current_path(maker);
  addDocuments({});
  const std::string bytes = readBytes(maker / kDatabaseFileName);
  const std::string doc = tableSql(DocTable)->label, line = tableSql(LineTable)->label;
  const FileImage::Run whole[] = {{0, uint32_t(bytes.size())}};
  const char* const tables[] = {doc.c_str(), line.c_str()};
  FileImage image{c.brokenImage ? bytes.size() - 1 : bytes.size(),
                  whole,
                  {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()},
                  tables};

  fs::current_path(target);
  if (c.fileThereFirst) std::ofstream(target / kDatabaseFileName, std::ios::binary) << bytes;
  OpenResult result;
  std::shared_ptr<Database> db = Database::forThread(mainDatabasePath(), DatabaseKind::Main, result, &image);
  ASSERT_TRUE(db);
  EXPECT_EQ(result.outcome, OpenOutcome::ReadWrite);
  EXPECT_EQ(readBytes(target / kDatabaseFileName) == bytes, c.written);
  EXPECT_EQ(db->schemaKnownGood(doc), c.known);
  EXPECT_EQ(db->schemaKnownGood(line), c.known);
  EXPECT_EQ(db->schemaVersion(), kSchemaVersion);
  db.reset();
  closeThreadDatabases();
  EXPECT_EQ(sqlValue(target / kDatabaseFileName, "SELECT count(*) FROM sqlite_master WHERE name = 'Doc'"),
            c.written ? 1 : 0);
  for (const auto& e : fs::directory_iterator(target))
    EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
  fs::current_path(folder_);
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileImage,
                         testing::Values(ImageCase{"Written", false, false, true, true},
                                         ImageCase{"AnotherCopysFileThereFirst", true, false, true, false},
                                         ImageCase{"BrokenImage", false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A connection that a thread let go of as it ended serves the next thread
// while the path names the same file; a file put in its place meanwhile is
// opened anew. Letting go of a thread's connections otherwise closes the idle
// ones too, leaving the file as an ended program leaves it.
TEST_F(DatabaseOpen, AnEndedThreadsConnectionServesTheNextOneOfTheSameFileOnly) {
  SKIP_ON_SERVER_FILE_ONLY("a file removed under its connections");
  const std::string path = (folder_ / kDatabaseFileName).string();
  auto inThread = [](const std::function<void()>& f) {
    int t = startThread([f] { f(); });
    while (threadAlive(t)) std::this_thread::sleep_for(1ms);
  };
  auto add = [](Long number, const char* name) {
    DocRecord doc;
    TableFile docs(DocTable, &doc);
    ASSERT_EQ(docs.open(), Status::Ok);
    doc.NUMBER = number;
    doc.NAME = name;
    ASSERT_EQ(docs.add(), Status::Ok);
  };
  auto count = [] {
    DocRecord doc;
    TableFile docs(DocTable, &doc);
    EXPECT_EQ(docs.open(), Status::Ok);
    return docs.records();
  };
  const Database* first = nullptr;
  const Database* next = nullptr;
  int64_t seen = -1;
  inThread([&] {
    OpenResult r;
    first = Database::forThread(path, DatabaseKind::Main, r).get();
    add(1, "Первый");
  });
  inThread([&] {
    OpenResult r;
    next = Database::forThread(path, DatabaseKind::Main, r).get();
    seen = count();
  });
  EXPECT_EQ(next, first);
  EXPECT_EQ(seen, 1);

  for (const char* end : {"", "-wal", "-shm"}) fs::remove(path + end);
  inThread([&] { seen = count(); });
  EXPECT_EQ(seen, 0) << "the new file, not the removed one";
  inThread([&] { add(2, "Второй"); });

  closeThreadDatabases();
  EXPECT_FALSE(fs::exists(path + "-wal")) << "closed, every commit in the file";
  EXPECT_EQ(sqlValue(path, "SELECT count(*) FROM \"Doc\""), 1);
}

// The tables a thread opens are checked against what another program may
// have changed meanwhile: a key dropped between two threads is rebuilt by the
// next one, which takes the connection over, and one dropped while a thread
// runs is found by its next open once the schema version it asked is old.
TEST_F(DatabaseOpen, AKeyAnotherProgramDroppedIsRebuiltByTheNextOpen) {
  const std::string path = (folder_ / kDatabaseFileName).string();
  auto inThread = [](const std::function<void()>& f) {
    int t = startThread([f] { f(); });
    while (threadAlive(t)) std::this_thread::sleep_for(1ms);
  };
  auto dropKey = [&] { ASSERT_EQ(RawStore(path).exec("DROP INDEX \"Doc.BY_SUM\""), SQLITE_OK); };
  auto keyThere = [&] { return int64_t(RawStore(path).hasIndex("Doc.BY_SUM")); };
  auto openDocs = [] {
    DocRecord doc;
    TableFile docs(DocTable, &doc);
    EXPECT_EQ(docs.open(), Status::Ok);
  };
  auto openLines = [] {
    LineRecord line;
    TableFile lines(LineTable, &line);
    EXPECT_EQ(lines.open(), Status::Ok);
  };
  const Database* first = nullptr;
  const Database* next = nullptr;
  inThread([&] {
    OpenResult r;
    first = Database::forThread(path, DatabaseKind::Main, r).get();
    openDocs();
    openLines();
  });
  dropKey();
  inThread([&] {
    OpenResult r;
    next = Database::forThread(path, DatabaseKind::Main, r).get();
    openDocs();
    openLines();
  });
  EXPECT_EQ(next, first) << "the connection was taken over";
  EXPECT_EQ(keyThere(), 1);

  inThread([&] {
    openLines();
    dropKey();
    std::this_thread::sleep_for(kSchemaCookieLag + 10ms);
    openDocs();
  });
  EXPECT_EQ(keyThere(), 1);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Неверный ключ", "Неверный ключ"}));
}

DocRecord& docOf(TableFile& docs) { return *static_cast<DocRecord*>(docs.record()); }

// What a thread may leave on its connection as it ends, and whether the
// connection is then handed to the next thread (a transaction left open
// never is: the connection is closed, which takes it back).
struct LeftOnConnection {
  const char* name;
  void (*leave)(Database& db, TableFile& docs);
  bool handedOver;
};

std::ostream& operator<<(std::ostream& os, const LeftOnConnection& c) { return os << c.name; }

class ConnectionHandedOver : public DatabaseOpen, public ::testing::WithParamInterface<LeftOnConnection> {};

// Whatever the last thread did on it, the next thread's connection is in no
// transaction and holds no lock: another copy of the program writes at once,
// the next thread's write commits on its own, and nothing the last thread
// left uncommitted is there. A key another copy dropped meanwhile is found
// missing and rebuilt by the next thread's open, as on a connection opened
// anew.
TEST_P(ConnectionHandedOver, CarriesNoTransactionLockOrStaleSchemaOfTheLastThread) {
  const std::string path = (folder_ / kDatabaseFileName).string();
  auto inThread = [](const std::function<void()>& f) {
    int t = startThread([f] { f(); });
    while (threadAlive(t)) std::this_thread::sleep_for(1ms);
  };
  auto add = [](TableFile& docs, Long number, const char* name) {
    docOf(docs) = DocRecord{};
    docOf(docs).NUMBER = number;
    docOf(docs).NAME = name;
    return docs.add();
  };
  // The table is made and checked by a thread of its own first.
  inThread([&] {
    DocRecord doc;
    TableFile docs(DocTable, &doc);
    ASSERT_EQ(docs.open(), Status::Ok);
    ASSERT_EQ(add(docs, 1, "Первый"), Status::Ok);
  });

  const Database* last = nullptr;
  inThread([&] {
    OpenResult r;
    std::shared_ptr<Database> db = Database::forThread(path, DatabaseKind::Main, r);
    ASSERT_TRUE(db);
    last = db.get();
    DocRecord doc;
    TableFile docs(DocTable, &doc);
    ASSERT_EQ(docs.open(), Status::Ok);
    GetParam().leave(*db, docs);
  });
  {
    RawStore other(path);
    ASSERT_TRUE(other.holdWriteLock(200)) << "the last thread left the write lock held";
    ASSERT_EQ(other.exec("DROP INDEX \"Doc.BY_SUM\""), SQLITE_OK);
    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
  }

  const Database* next = nullptr;
  bool inTransaction = true;
  int depth = -1;
  int64_t records = -1;
  Status added = Status::Failed;
  inThread([&] {
    OpenResult r;
    std::shared_ptr<Database> db = Database::forThread(path, DatabaseKind::Main, r);
    ASSERT_TRUE(db);
    next = db.get();
    depth = db->depth();
    inTransaction = !db->connection().autocommit();
    DocRecord doc;
    TableFile docs(DocTable, &doc);
    ASSERT_EQ(docs.open(), Status::Ok);
    records = docs.records();
    added = add(docs, 3, "Третий");
  });
  if (GetParam().handedOver) {
    EXPECT_EQ(next, last) << "the connection was handed over";
  }
  EXPECT_FALSE(inTransaction);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(records, 1) << "only what was committed";
  EXPECT_EQ(added, Status::Ok);
  RawStore other(path);
  EXPECT_TRUE(other.hasIndex("Doc.BY_SUM")) << "the dropped key was rebuilt";
  EXPECT_EQ(other.value("SELECT count(*) FROM \"Doc\""), 2) << "the next thread's write was committed";
  EXPECT_TRUE(other.holdWriteLock(200)) << "the next thread left the write lock held";
  EXPECT_EQ(messages(), std::vector<std::string>{"Неверный ключ"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionHandedOver,
                         ::testing::Values(LeftOnConnection{"NothingButAnOpen", [](Database&, TableFile&) {},
                                                            true},
                                           // On a server the snapshot's COMMIT is sent and left unread.
                                           LeftOnConnection{"AReadSnapshot",
                                                            [](Database& db, TableFile& docs) {
                                                              ReadSnapshot snapshot(db);
                                                              docs.setOrder(DOC::BY_NUMBER);
                                                              EXPECT_EQ(docs.next(), Status::Ok);
                                                            },
                                                            true},
                                           LeftOnConnection{"AWriteOutsideATransaction",
                                                            [](Database&, TableFile& docs) {
                                                              docOf(docs) = DocRecord{};
                                                              docOf(docs).NUMBER = 2;
                                                              docOf(docs).NAME = "Снова";
                                                              EXPECT_EQ(docs.add(), Status::Ok);
                                                              EXPECT_EQ(docs.erase(), Status::Ok);
                                                            },
                                                            true},
                                           LeftOnConnection{"ATransactionLeftOpen",
                                                            [](Database& db, TableFile& docs) {
                                                              ASSERT_EQ(db.begin(kWriteWait), Status::Ok);
                                                              docOf(docs) = DocRecord{};
                                                              docOf(docs).NUMBER = 2;
                                                              docOf(docs).NAME = "Брошенный";
                                                              EXPECT_EQ(docs.add(), Status::Ok);
                                                            },
                                                            false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A table checked once is opened by the next thread, which takes the
// connection over, with one look at the schema's version at most: reading
// each table's shape again would cost a window on a server round trips a
// table it opens.
TEST_F(DatabaseOpen, ATableCheckedOnceOpensAgainWithOneLookAtTheSchema) {
  const std::string path = (folder_ / kDatabaseFileName).string();
  int statements = -1;
  // Made by the first, checked by the second, known to the third.
  for (const int round : {1, 2, 3}) {
    int t = startThread([&] {
      OpenResult r;
      std::shared_ptr<Database> db = Database::forThread(path, DatabaseKind::Main, r);
      ASSERT_TRUE(db);
      StatementsRun run(db.get());
      DocRecord doc;
      TableFile docs(DocTable, &doc);
      LineRecord line;
      TableFile lines(LineTable, &line);
      EXPECT_EQ(docs.open(), Status::Ok);
      EXPECT_EQ(lines.open(), Status::Ok);
      if (round == 3) statements = run.count();
    });
    while (threadAlive(t)) std::this_thread::sleep_for(1ms);
  }
  EXPECT_LE(statements, 1);
  EXPECT_GE(statements, 0);
}

// ---- records primed and never saved -----------------------------------------------

// What a record given up takes with it, as deleting it would: a document's
// lines go, its payment is let go, and a counterparty that a document names
// stays.
const std::vector<RelationDesc> kHalfMadeRelations = {
    {&DocTable, &LineTable, LIN::BY_DOC, DOC::NUMBER, LIN::DOC, DeleteRule::Cascade},
    {&DocTable, &PayTable, PAY::BY_DOC, DOC::NUMBER, PAY::DOC, DeleteRule::Clear},
    {&PartyTable, &DocTable, DOC::BY_PARTY, PAR::NOMER, DOC::PARTY, DeleteRule::Restrict},
};

class PrimedRecords : public DatabaseOpen {
 protected:
  void SetUp() override {
    DatabaseOpen::SetUp();
    setHalfMadeRelations(kHalfMadeRelations);
  }
  void TearDown() override {
    setHalfMadeRelations({});
    DatabaseOpen::TearDown();
  }
  int64_t marks() { return sqlValue(folder_ / kDatabaseFileName, "SELECT count(*) FROM _primed"); }
  int64_t count(const std::string& sql) { return sqlValue(folder_ / kDatabaseFileName, sql); }
  // The NAME of every record of a table, in file order, as a thread of its
  // own reads them.
  std::vector<std::string> names(const TableDesc& table) {
    std::vector<std::string> out;
    std::thread([&] {
      std::vector<char> record(table.structSize);
      TableFile file(table, record.data());
      if (file.open() != Status::Ok) return;
      const FieldDesc& name = *table.field("NAME");
      file.setOrder(-1);
      while (file.next() == Status::Ok) out.push_back(fieldText(record.data(), name));
      file.close();
      closeThreadDatabases();
    }).join();
    return out;
  }
};

TEST_F(PrimedRecords, SavingOrGivingUpARecordTakesItsMarkAway) {
  DocRecord doc;
  TableAccessBase docs(DocTable, &doc);
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  EXPECT_EQ(marks(), 1);
  doc.NAME = "Сохранен";
  ASSERT_EQ(docs.insert(), Status::Ok);
  EXPECT_EQ(marks(), 0);

  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  ASSERT_EQ(docs.cancelAutoInc(), Status::Ok);
  EXPECT_EQ(marks(), 0);

  // A form that saves through update() saves the primed record as well.
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  doc.NAME = "Изменен";
  ASSERT_EQ(docs.update(), Status::Ok);
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(docs.file().records(), 2);
  EXPECT_TRUE(messages().empty());
}

// The save and the mark's removal are one transaction: a save whose mark
// cannot be taken away is not made, and the record stays the primed one.
TEST_F(PrimedRecords, ASaveWhoseMarkStaysIsNotMade) {
  DocRecord doc;
  TableAccessBase docs(DocTable, &doc);
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  Long number = doc.NUMBER;
  ASSERT_EQ(refuseDeletes(*docs.file().database(), "_primed"), SQLITE_OK);
  doc.NAME = "Не сохранен";
  EXPECT_NE(docs.insert(), Status::Ok);
  EXPECT_EQ(messages(), std::vector<std::string>{"Ошибка записи"});
  EXPECT_TRUE(docs.primed());
  DocRecord check;
  TableFile again(DocTable, &check);
  ASSERT_EQ(again.open(), Status::Ok);
  check.NUMBER = number;
  ASSERT_EQ(again.get(DOC::BY_NUMBER), Status::Ok);
  EXPECT_TRUE(check.NAME.isBlank());
  EXPECT_EQ(marks(), 1);

  // Once it can, the same save goes through.
  ASSERT_EQ(allowDeletes(*docs.file().database(), "_primed"), SQLITE_OK);
  EXPECT_EQ(docs.insert(), Status::Ok);
  EXPECT_EQ(marks(), 0);
}

// A record given up that cannot be removed stays the primed one: when the
// user saves it after all (editing the row it left), its mark goes with the
// save, so that the next start does not remove what the user saved.
TEST_F(PrimedRecords, AGivenUpRecordThatCannotGoStaysPrimedUntilSaved) {
  DocRecord doc;
  TableAccessBase docs(DocTable, &doc);
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  const Long number = doc.NUMBER;
  ASSERT_EQ(refuseDeletes(*docs.file().database(), "\"Doc\""), SQLITE_OK);
  EXPECT_NE(docs.cancelAutoInc(), Status::Ok);
  EXPECT_TRUE(docs.primed());
  EXPECT_EQ(marks(), 1);
  ASSERT_EQ(allowDeletes(*docs.file().database(), "\"Doc\""), SQLITE_OK);

  doc.NAME = "Сохранен после всего";
  ASSERT_EQ(docs.update(), Status::Ok);
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(doc.NUMBER, number);
  EXPECT_EQ(names(DocTable), std::vector<std::string>{"Сохранен после всего"});
}

// A program killed with a form open leaves its primed record behind, with
// what it wrote for it (a copy's lines, a payment); the next program to open
// the file removes them as deleting the record would, and no record of a
// program still running.
TEST_F(PrimedRecords, AKilledProgramsHalfMadeRecordGoesAtTheNextStartWithWhatWasWrittenForIt) {
  Helper form = helper("prime-and-wait");
  ASSERT_TRUE(form.waitFor(folder_ / "primed"));
  EXPECT_EQ(count("SELECT count(*) FROM \"Doc\""), 2) << "the saved one and the open form's";

  // Another program starting meanwhile leaves the open form's record alone.
  EXPECT_EQ(helper("open-and-count").wait(), 0);
  EXPECT_EQ(count("SELECT count(*) FROM \"Doc\""), 2);
  EXPECT_EQ(marks(), 2);

  form.kill();
  EXPECT_EQ(count("SELECT count(*) FROM \"Line\""), 3) << "nothing happens by itself";

  // The next start: this process opens the file for the first time.
  DocRecord doc;
  TableAccessBase docs(DocTable, &doc);
  ASSERT_EQ(docs.useFile(), Status::Ok);
  EXPECT_EQ(docs.file().records(), 1);
  EXPECT_EQ(marks(), 0);
  doc.NUMBER = 2;
  EXPECT_EQ(docs.tryFetch(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NAME, "Сохранен");
  EXPECT_EQ(count("SELECT count(*) FROM \"Line\""), 1);
  EXPECT_EQ(count("SELECT count(*) FROM \"Line\" WHERE \"DOC\" = 2"), 1) << "the saved document's";
  EXPECT_EQ(count("SELECT count(*) FROM \"Pay\" WHERE \"DOC\" = 0"), 1) << "the payment let go";
  EXPECT_EQ(count("SELECT count(*) FROM \"Party\""), 1) << "named by the saved document";
  // A record's id is never given again.
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 3);
  EXPECT_EQ(docs.file().heldId(), 4);
  EXPECT_TRUE(messages().empty());
}

// A copy whose connection to the server was cut runs on, its form open: a
// copy starting meanwhile on the same computer, whose start sweeps what
// ended copies left, leaves the form's record alone, and the form's save
// goes through on a new session, once.
TEST_F(PrimedRecords, AnOpenFormOutlivesItsCopysLostSession) {
  if (!serverEngine()) GTEST_SKIP() << "a server's sessions";
  Helper form = helper("prime-and-save-when-told");
  ASSERT_TRUE(form.waitFor(folder_ / "primed"));
  EXPECT_GE(cutSessions(testStoreAddress()), 2) << "the form's connection and its copy's own";
  EXPECT_EQ(helper("open-and-count", "1").wait(), 0) << "another copy starts and sweeps";
  std::ofstream(folder_ / "save") << "yes";
  EXPECT_EQ(form.wait(), 0) << "the form's save goes through";
  EXPECT_EQ(names(DocTable), std::vector<std::string>{"После обрыва"});
  EXPECT_EQ(marks(), 0);
}

// A program killed moments ago may still stand in the process table until
// its parent waits for it; it will never save its record all the same.
TEST_F(PrimedRecords, AKilledProgramItsParentHasNotWaitedForYetIsNotRunning) {
  Helper form = helper("prime-and-wait");
  ASSERT_TRUE(form.waitFor(folder_ / "primed"));
  ASSERT_TRUE(form.killLeavingItUnreaped());

  DocRecord doc;
  TableAccessBase docs(DocTable, &doc);
  ASSERT_EQ(docs.useFile(), Status::Ok);
  EXPECT_EQ(docs.file().records(), 1) << "the saved one only";
  EXPECT_EQ(marks(), 0);
  form.wait();
}

// Another copy of the program removes the record a form of this one has
// primed (erasing its date, or restoring a backup over every table) and then
// adds its own records; this copy giving the form up, or the next start
// after this copy was killed, removes nothing of the other's.
struct RemovedElsewhereCase {
  const char* name;
  bool restore;  // else erased
  bool killed;   // else given up
};

class PrimedRecordRemovedElsewhere : public PrimedRecords,
                                     public testing::WithParamInterface<RemovedElsewhereCase> {};

TEST_P(PrimedRecordRemovedElsewhere, TakesNothingOfTheOtherCopysRecords) {
  const RemovedElsewhereCase& c = GetParam();
  addDocuments({"Первый"});
  Helper form = helper("prime-and-give-up");
  ASSERT_TRUE(form.waitFor(folder_ / "primed"));

  DocRecord doc;
  TableAccessBase docs(DocTable, &doc);
  LineRecord line;
  TableAccessBase lines(LineTable, &line);
  ASSERT_EQ(docs.useFile(), Status::Ok);
  ASSERT_EQ(lines.useFile(), Status::Ok);
  if (c.restore) {
    ASSERT_EQ(docs.file().empty(), Status::Ok);
    ASSERT_EQ(lines.file().empty(), Status::Ok);
    doc = DocRecord{};
    doc.NUMBER = 1;
    doc.NAME = "Из копии";
    ASSERT_EQ(docs.file().add(), Status::Ok);
  } else {
    // The form's document, dated within the period erased, with its line.
    doc.NUMBER = 2;
    ASSERT_EQ(docs.tryFetch(DOC::BY_NUMBER), Status::Ok);
    ASSERT_EQ(docs.file().erase(), Status::Ok);
    line.DOC = 2;
    lines.file().setOrder(LIN::BY_DOC);
    lines.file().setRange(1);
    ASSERT_EQ(lines.file().next(), Status::Ok);
    ASSERT_EQ(lines.file().erase(), Status::Ok);
  }
  // The other copy's own new document, with a line.
  doc = DocRecord{};
  doc.NAME = "Чужой";
  ASSERT_EQ(docs.addNumbered(), Status::Ok);
  EXPECT_NE(doc.NUMBER, 2) << "the form's number is its own";
  line = LineRecord{};
  line.DOC = doc.NUMBER;
  line.NAME = "Чужая строка";
  ASSERT_EQ(lines.addNumbered(), Status::Ok);

  if (c.killed) {
    form.kill();
    EXPECT_EQ(RecordsAtNextStart(folder_, {"Doc", "Line"}),
              (std::map<std::string, int64_t>{{"Doc", 2}, {"Line", 1}}));
  } else {
    std::ofstream(folder_ / "give-up") << "yes";
    EXPECT_EQ(form.wait(), 0);
  }
  EXPECT_EQ(names(DocTable), (std::vector<std::string>{c.restore ? "Из копии" : "Первый", "Чужой"}));
  EXPECT_EQ(names(LineTable), std::vector<std::string>{"Чужая строка"});
  EXPECT_EQ(marks(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimedRecordRemovedElsewhere,
                         testing::Values(RemovedElsewhereCase{"GivenUpAfterErase", false, false},
                                         RemovedElsewhereCase{"KilledAfterErase", false, true},
                                         RemovedElsewhereCase{"GivenUpAfterRestore", true, false},
                                         RemovedElsewhereCase{"KilledAfterRestore", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A record the program fills itself is added with its number and no mark:
// it stays when the program ends, where a form's primed record that was
// never saved goes.
TEST_F(PrimedRecords, ARecordAddedNumberedStaysAtTheNextStart) {
  DocRecord doc;
  TableAccessBase docs(DocTable, &doc);
  doc.NAME = "Загружен";
  ASSERT_EQ(docs.addNumbered(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 1);
  EXPECT_EQ(marks(), 0);
  EXPECT_FALSE(docs.primed());
  // The buffer holds the added record: an update writes over it.
  doc.NAME = "Изменен";
  ASSERT_EQ(docs.update(), Status::Ok);
  ASSERT_EQ(docs.primeRecord(), Status::Ok);
  EXPECT_EQ(doc.NUMBER, 2);

  EXPECT_EQ(RecordsAtNextStart(folder_, {"Doc"})["Doc"], 1);
  doc.NUMBER = 1;
  ASSERT_EQ(docs.tryFetch(DOC::BY_NUMBER), Status::Ok);
  EXPECT_EQ(doc.NAME, "Изменен");
  EXPECT_TRUE(messages().empty());
}

// ---- the helper processes -------------------------------------------------------------

TEST(DatabaseOpenHelper, DISABLED_Run) {
  std::string mode = Helper::mode();
  if (mode == "read-only-folder" || mode == "read-only-empty") giveUpRoot();
  fs::current_path(Helper::folder());
  useTestStore();
  std::mutex mutex;
  std::vector<std::string> titles;
  AppErrorReporter().setShowHook([&](const ErrorReporter::Box& b) {
    std::lock_guard lock(mutex);
    titles.push_back(b.title);
    return b.defaultButton;
  });

  DocRecord doc;
  LineRecord line;
  if (mode == "read-only-folder") {
    TableAccessBase docs(DocTable, &doc);
    ASSERT_EQ(docs.useFile(), Status::Ok);
    EXPECT_TRUE(docs.file().readOnly());
    EXPECT_EQ(docs.file().database()->outcome(), OpenOutcome::ReadOnly);
    TableFile& f = docs.file();
    f.setOrder(DOC::BY_NUMBER);
    std::vector<std::string> names;
    while (f.next() == Status::Ok) names.push_back(doc.NAME.str());
    EXPECT_EQ(names, (std::vector<std::string>{"Первый", "Второй", "Третий"}));
    doc.NUMBER = 9;
    EXPECT_EQ(f.add(), Status::ReadOnly);
    doc.NUMBER = 1;
    ASSERT_EQ(f.get(DOC::BY_NUMBER), Status::Ok);
    doc.NAME = "Изменен";
    EXPECT_EQ(f.put(), Status::ReadOnly);
    EXPECT_EQ(f.erase(), Status::ReadOnly);
    EXPECT_EQ(docs.primeRecord(), Status::ReadOnly);
    // More tables, and another thread with a connection of its own.
    TableFile lines(LineTable, &line);
    EXPECT_EQ(lines.open(), Status::Ok);
    std::thread([&] {
      DocRecord other;
      TableFile again(DocTable, &other);
      EXPECT_EQ(again.open(), Status::Ok);
      EXPECT_EQ(again.records(), 3);
      again.close();
      closeThreadDatabases();
    }).join();
    std::lock_guard lock(mutex);
    EXPECT_EQ(titles, (std::vector<std::string>{"Доступ запрещен", "Ошибка добавления записи"}))
        << "the read-only notice once; the refused numbering told as a failed add";
  } else if (mode == "read-only-empty") {
    TableFile docs(DocTable, &doc), lines(LineTable, &line);
    EXPECT_EQ(docs.open(), Status::NotOpen);
    EXPECT_EQ(lines.open(), Status::NotOpen);
    EXPECT_EQ(docs.errorCode(), error_code::AccessDenied);
    std::lock_guard lock(mutex);
    EXPECT_EQ(titles, std::vector<std::string>{"Ошибка создания файла"});
  } else if (mode == "open-new") {
    while (!fs::exists("go")) std::this_thread::sleep_for(1ms);
    TableFile docs(DocTable, &doc);
    ASSERT_EQ(docs.open(), Status::Ok);
    EXPECT_FALSE(docs.readOnly());
    doc.NUMBER = std::stoi(Helper::argument()) + 1;
    EXPECT_EQ(docs.add(), Status::Ok);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(titles.empty());
  } else if (mode == "prime-and-wait") {
    setHalfMadeRelations(kHalfMadeRelations);
    PartyRecord party;
    TableAccessBase parties(PartyTable, &party);
    ASSERT_EQ(parties.primeRecord(), Status::Ok);  // a counterparty's form, killed too
    TableAccessBase docs(DocTable, &doc);
    ASSERT_EQ(docs.primeRecord(), Status::Ok);  // 1: the form that is killed
    TableAccessBase lines(LineTable, &line);    // with a copy's lines and a payment
    for (const char* name : {"Первая", "Вторая"}) {
      line = LineRecord{};
      line.DOC = doc.NUMBER;
      line.NAME = name;
      ASSERT_EQ(lines.addNumbered(), Status::Ok);
    }
    PayRecord pay;
    TableAccessBase pays(PayTable, &pay);
    pay.DOC = doc.NUMBER;
    ASSERT_EQ(pays.addNumbered(), Status::Ok);
    DocRecord other;
    TableAccessBase second(DocTable, &other);
    ASSERT_EQ(second.primeRecord(), Status::Ok);  // 2: saved, naming the counterparty
    other.NAME = "Сохранен";
    other.PARTY = party.NOMER;
    ASSERT_EQ(second.insert(), Status::Ok);
    line = LineRecord{};
    line.DOC = other.NUMBER;
    ASSERT_EQ(lines.addNumbered(), Status::Ok);
    ASSERT_EQ(second.primeRecord(), Status::Ok);  // 3: given up
    ASSERT_EQ(second.cancelAutoInc(), Status::Ok);
    std::ofstream("primed") << "yes";
    std::this_thread::sleep_for(60s);  // until killed
  } else if (mode == "prime-and-give-up") {
    setHalfMadeRelations(kHalfMadeRelations);
    TableAccessBase docs(DocTable, &doc);
    ASSERT_EQ(docs.primeRecord(), Status::Ok);
    ASSERT_EQ(doc.NUMBER, 2);
    TableAccessBase lines(LineTable, &line);
    line.DOC = doc.NUMBER;
    line.NAME = "Своя строка";
    ASSERT_EQ(lines.addNumbered(), Status::Ok);
    std::ofstream("primed") << "yes";
    while (!fs::exists("give-up")) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(docs.cancelAutoInc(), Status::Ok);
  } else if (mode == "prime-and-save-when-told") {
    setHalfMadeRelations(kHalfMadeRelations);
    TableAccessBase docs(DocTable, &doc);
    ASSERT_EQ(docs.primeRecord(), Status::Ok);
    std::ofstream("primed") << "yes";
    while (!fs::exists("save")) std::this_thread::sleep_for(1ms);
    doc.NAME = "После обрыва";
    EXPECT_EQ(docs.insert(), Status::Ok);
    std::lock_guard lock(mutex);
    EXPECT_TRUE(titles.empty()) << titles.front();
  } else if (mode == "open-and-count") {
    TableFile docs(DocTable, &doc);
    ASSERT_EQ(docs.open(), Status::Ok);
    EXPECT_EQ(docs.records(), Helper::argument().empty() ? 2 : std::stoll(Helper::argument()));
  }
  closeThreadDatabases();
}

}  // namespace
