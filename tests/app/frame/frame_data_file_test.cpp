// The frame on a bad folder or data file, as a user meets it: one message
// naming the file or folder and the reason, then the program ends, or reads
// the file with every change refused; two copies started at the same instant
// on an empty folder; and the end of the session (SIGTERM) at any moment of
// the start, a start-up message included, on the program itself.
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/data_server.h"
#include "core/dict/dictionary.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/error_reporter.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/ui/messages.h"
#include "app/frame/main_frame.h"
#include "app/frame/program_main.h"
#include "tests/platform/store/helper_process.h"
#include "tests/app/frame/frame_fixture.h"
#include "tests/service/kept_rows.h"
#include "tests/support/pg_server.h"
#include "tests/support/thread_one.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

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

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

// A text read straight from the file, with the program's collation (which
// the check of the keys needs).
std::string sqlText(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, collate);
  sqlite3_stmt* st = nullptr;
  std::string v;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW &&
      sqlite3_column_text(st, 0))
    v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return v;
}

// A new database as the program fills it, every connection closed after.
void fillNewBase(const fs::path& folder) {
  PassThreadOne();
  int t = startThread([&] {
    fs::current_path(folder);
    ASSERT_EQ(FillNewBase(), NewBaseOutcome::Filled);
  });
  while (threadAlive(t)) std::this_thread::sleep_for(5ms);
}

// What a new database holds, as the program fills it.
void expectOneNewBase(const fs::path& file) {
  EXPECT_EQ(sqlText(file, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(sqlValue(file, "PRAGMA user_version"), kSchemaVersion);
  EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM SetUp"), 1);
  EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM Chem"), 3);
  EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM Clients"), 4);
  EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM PrintNabor"), 9);
  EXPECT_EQ(sqlValue(file, "SELECT count(*) FROM Packaging"), 4);
}

// The frame's tests with every message of the program counted as it is shown.
class FrameOnDataFile : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    AppErrorReporter().setShowHook([this](const ErrorReporter::Box& b) {
      {
        std::lock_guard lock(mutex_);
        boxes_.push_back({b.title, b.text});
      }
      return ui::message(b.text, b.title, ui::MessageIcon::Exclamation, b.buttons, b.defaultButton);
    });
  }

  struct Box {
    std::string title, text;
  };
  std::vector<Box> boxes() {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

  // Starts the program's main routine as the program does, without waiting
  // for its frame.
  void startProgram(std::vector<std::string> arguments = {}) {
    SetCommandStarter(nullptr);
    mainThread = startThread([arguments] { ProgramMain(arguments); });
  }

  // Answers the one message the start shows and checks that the program
  // then ends without a frame and without another message.
  void expectOneMessageThenEnd(const std::string& title, const std::string& says) {
    int box = driver.waitMessage(title);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].text.find(says), std::string::npos) << boxes()[0].text;
    driver.closeBox(box);
    EXPECT_TRUE(ended(mainThread));
    EXPECT_FALSE(frame.model().spec()) << "the frame never opened";
    EXPECT_EQ(boxes().size(), 1u);
  }

  // The payment kinds' list opened from the frame only shows: no button
  // changes anything, and opening its table tells nothing more.
  void expectPaymentKindsOnlyShown() {
    frameDriver.choose("Виды платежей");
    int list = driver.waitWindow("Виды платежей");
    driver.waitUntil([&] { return driver.control(list, "?BROWSE:1").page.rows.size() == 3; });
    EXPECT_EQ(driver.control(list, "?BROWSE:1").page.rows.size(), 3u);
    for (const char* button : {"Добавить", "Изменить", "Удалить", "Копия"})
      EXPECT_THROW(driver.press(list, button), ui::DriverError) << button;
    driver.closeBox(list);
    driver.waitClosed(list);
  }

  std::mutex mutex_;
  std::vector<Box> boxes_;
};

TEST_F(FrameOnDataFile, GarbageIsToldOnceAndTheProgramEnds) {
  std::string garbage = "Это не база данных: " + std::string(4000, '#');
  std::ofstream(folder / kDatabaseFileName, std::ios::binary) << garbage;
  startProgram();
  expectOneMessageThenEnd("Ошибка", (folder / kDatabaseFileName).string());
  EXPECT_NE(boxes()[0].text.find("не является файлом данных программы"), std::string::npos);
  EXPECT_TRUE(readBytes(folder / kDatabaseFileName) == garbage) << "never written over";
}

TEST_F(FrameOnDataFile, NewerFileIsShownReadOnlyAfterOneWarning) {
  fillNewBase(folder);
  closeThreadDatabases();
  {
    sqlite3* db = nullptr;
    sqlite3_open((folder / kDatabaseFileName).c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version=9", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  startProgram();
  int box = driver.waitMessage("Предупреждение");
  EXPECT_NE(boxes()[0].text.find("более новой версией программы"), std::string::npos);
  driver.closeBox(box);
  frameDriver.waitTitle("Tallixor Standart -> (Свои реквизиты (Предприятие))");
  expectPaymentKindsOnlyShown();
  EXPECT_EQ(boxes().size(), 1u);
  closeMain();
  EXPECT_EQ(sqlValue(folder / kDatabaseFileName, "PRAGMA user_version"), 9);
}

// ---- in a folder the user may not write: a helper process, since root
// writes anywhere and the helper gives root up --------------------------------------

void makeReadOnly(const fs::path& folder) {
  for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), fs::perms(0444));
  fs::permissions(folder, fs::perms(0555));
}

// A folder of its own in the temporary folder, so that another user can reach it.
class FrameInReadOnlyFolder : public FrameOnDataFile {
 protected:
  void TearDown() override {
    fs::permissions(readOnly_, fs::perms(0700));
    FrameOnDataFile::TearDown();
  }
  int runHelper(const std::string& mode) {
    return Helper::start("FrameHelper.DISABLED_Run", mode, readOnly_).wait();
  }
  ScratchFolder shared_{"frame-read-only"};
  const fs::path& readOnly_ = shared_.path();
};

TEST_F(FrameInReadOnlyFolder, DataFileIsShownReadOnlyAfterOneNotice) {
  fillNewBase(readOnly_);
  closeThreadDatabases();
  fs::current_path(folder);
  std::string before = readBytes(readOnly_ / kDatabaseFileName);
  makeReadOnly(readOnly_);
  EXPECT_EQ(runHelper("read-only-folder"), 0);
  EXPECT_TRUE(readBytes(readOnly_ / kDatabaseFileName) == before) << "the file is left as it was";
}

TEST_F(FrameInReadOnlyFolder, EmptyFolderIsToldOnceAndTheProgramEnds) {
  makeReadOnly(readOnly_);
  EXPECT_EQ(runHelper("read-only-empty"), 0);
  EXPECT_TRUE(fs::is_empty(readOnly_));
}

// ---- two copies of the program at the same instant ------------------------------------

TEST_F(FrameOnDataFile, TwoCopiesStartedAtOnceOnAnEmptyFolderShareOneFullDatabase) {
  for (int round = 0; round < 3; ++round) {
    fs::path empty = folder / ("empty" + std::to_string(round));
    fs::create_directories(empty);
    Helper first = Helper::start("FrameHelper.DISABLED_Run", "first-start", empty);
    Helper second = Helper::start("FrameHelper.DISABLED_Run", "first-start", empty);
    // Both wait for this file, then start their main routine at once.
    std::this_thread::sleep_for(300ms);
    std::ofstream(empty / "go") << "go";
    EXPECT_EQ(first.wait(), 0) << "round " << round;
    EXPECT_EQ(second.wait(), 0) << "round " << round;
    expectOneNewBase(empty / kDatabaseFileName);
  }
}

// ---- the program itself, ended by the desktop ---------------------------------------

// The program in `folder` under the offscreen platform, its settings and
// temporary files in folders of their own.
pid_t startWork(const fs::path& folder, const fs::path& home) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(100);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    // Qt's warnings of the offscreen platform are not this test's business.
    if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 2);
    execl(WORK_PROGRAM, WORK_PROGRAM, nullptr);
    _exit(101);
  }
  return pid;
}

// Whether the process catches SIGTERM (its status's SigCgt mask) within
// `limit`.
bool catchesSigterm(pid_t pid, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1)
        return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// Waits for the process to end: its exit status; kEndedBySignal when the
// signal ended it before the program could take it (its very start, before
// any of the program's code runs); -1 when it did not end in time (then it
// is killed).
constexpr int kEndedBySignal = 1000;
int endsWithin(pid_t pid, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM ? kEndedBySignal : -2;
    }
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

class ProgramEnded : public FrameOnDataFile {
 protected:
  fs::path home() {
    fs::path h = folder / "home";
    fs::create_directories(h);
    fs::permissions(h, fs::perms(0700));
    return h;
  }
};

// A start on a garbage file shows its message and waits for the user; the
// end of the session ends it there.
TEST_F(ProgramEnded, BySigtermAtAStartUpMessage) {
  fs::path data = folder / "data";
  fs::create_directories(data);
  std::string garbage = "Это не база данных: " + std::string(4000, '#');
  std::ofstream(data / kDatabaseFileName, std::ios::binary) << garbage;
  pid_t pid = startWork(data, home());
  // The program takes the signal over before it opens its data; on a busy
  // machine that can take a while.
  ASSERT_TRUE(catchesSigterm(pid, 60s));
  std::this_thread::sleep_for(2s);  // the message is up
  ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program waits at its message";
  kill(pid, SIGTERM);
  EXPECT_EQ(endsWithin(pid, 30s), 0);
  EXPECT_TRUE(readBytes(data / kDatabaseFileName) == garbage);
}

// The end of the session at any moment of a first start ends the program, and
// leaves either no database, one with every table and no record yet (written
// whole at once, filled by the next start) or a whole one.
TEST_F(ProgramEnded, BySigtermAtAnyMomentOfAFirstStart) {
  fs::path h = home();
  for (int delay : {0, 30, 100, 130, 160, 190, 220, 250, 500, 1000, 2500}) {
    fs::path empty = folder / ("empty" + std::to_string(delay));
    fs::create_directories(empty);
    pid_t pid = startWork(empty, h);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(pid, SIGTERM);
    int ended = endsWithin(pid, 20s);
    EXPECT_TRUE(ended == 0 || ended == kEndedBySignal) << ended << ", SIGTERM after " << delay << " ms";
    fs::path file = empty / kDatabaseFileName;
    if (!fs::exists(file)) continue;
    if (sqlValue(file, "SELECT count(*) FROM SetUp") == 1) {
      expectOneNewBase(file);
      continue;
    }
    EXPECT_EQ(sqlText(file, "PRAGMA integrity_check"), "ok") << delay << " ms";
    EXPECT_LE(sqlValue(file, "SELECT count(*) FROM Chem"), 0)
        << "no half-filled database after " << delay << " ms";
    fillNewBase(empty);
    expectOneNewBase(file);
  }
}

// Waits until `file` holds the new database's settings variant, as another
// copy of the program reads it.
bool filledWithin(const fs::path& file, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (fs::exists(file) && sqlValue(file, "SELECT count(*) FROM sqlite_master WHERE name = 'SetUp'") == 1 &&
        sqlValue(file, "SELECT count(*) FROM SetUp") == 1)
      return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

struct FileState {
  std::string bytes;
  fs::file_time_type written;
  bool operator==(const FileState&) const = default;
};

FileState stateOf(const fs::path& file) {
  std::error_code ec;
  return {readBytes(file), fs::last_write_time(file, ec)};
}

// A program that has ended leaves its commits in the data file itself: a
// copy of work.db alone (as a user copies it away) is the whole database.
TEST_F(ProgramEnded, LeavesEveryCommitInTheDataFileItself) {
  fs::path data = folder / "data";
  fs::create_directories(data);
  pid_t pid = startWork(data, home());
  ASSERT_TRUE(filledWithin(data / kDatabaseFileName, 60s));
  ASSERT_TRUE(catchesSigterm(pid, 60s));
  kill(pid, SIGTERM);
  ASSERT_EQ(endsWithin(pid, 30s), 0);
  fs::path copy = folder / "copy";
  fs::create_directories(copy);
  fs::copy_file(data / kDatabaseFileName, copy / kDatabaseFileName);
  expectOneNewBase(copy / kDatabaseFileName);
}

// A start on a folder that was used before changes nothing, neither in the
// data file nor in the settings, when the user changed nothing.
TEST_F(ProgramEnded, ANextStartWritesNothingUnchanged) {
  fs::path data = folder / "data";
  fs::create_directories(data);
  fs::path h = home();
  fs::path settings = h / "config" / "Tallix" / "Work.ini";
  auto run = [&] {
    pid_t pid = startWork(data, h);
    EXPECT_TRUE(filledWithin(data / kDatabaseFileName, 60s));
    EXPECT_TRUE(catchesSigterm(pid, 60s));
    // The frame is up and has written what it writes at start.
    auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until &&
           readBytes(settings).find("DateEnd") == std::string::npos)
      std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    kill(pid, SIGTERM);
    EXPECT_EQ(endsWithin(pid, 30s), 0);
  };
  run();
  FileState dataBefore = stateOf(data / kDatabaseFileName), settingsBefore = stateOf(settings);
  ASSERT_FALSE(settingsBefore.bytes.empty());
  std::this_thread::sleep_for(20ms);  // a write now would show in the file's time
  run();
  EXPECT_TRUE(stateOf(data / kDatabaseFileName) == dataBefore) << "the data file was written";
  EXPECT_TRUE(stateOf(settings) == settingsBefore) << "the settings were written";
  EXPECT_FALSE(fs::exists(data / (std::string(kDatabaseFileName) + "-wal")));
}

// ---- the data on a database server ------------------------------------------------------

constexpr const char* kNewBaseTitle = "Tallixor Standart -> (Свои реквизиты (Предприятие))";

// A work.server in `folder` naming a fresh database of the test server.
ServerAddress nameServer(const fs::path& folder) {
  const ServerAddress a = testServer().freshDatabase();
  std::ofstream(folder / kServerFileName) << "# the shop's server\nhost=" << a.host << "\nport=" << a.port
                                          << "\ndbname=" << a.database << "\nuser=" << a.user << "\n";
  return a;
}

// Runs `work` on a runtime thread of its own, with its own tables.
void onThread(std::function<void()> work) {
  PassThreadOne();
  int t = startThread([&] { work(); });
  while (threadAlive(t)) std::this_thread::sleep_for(5ms);
}

// A payment kind beside a new database's records.
void addShopData() {
  onThread([] {
    auto& chem = Chem();
    TableOpen chemOpen(chem);
    chem.clear();
    chem.rec.NAME = "Курьером";
    EXPECT_EQ(chem.addNumbered(), Status::Ok);
  });
}

// What the tests compare of the data wherever it lies, read through the
// store: the payment kinds and the counterparties, each in the order of its
// number.
std::string shopData() {
  std::string out;
  onThread([&] {
    auto walk = [&](auto& table, int order, auto&& line) {
      TableOpen open(table);
      table.file().setOrder(order);
      while (table.file().next() == Status::Ok) out += line() + "\n";
      out += "--\n";
    };
    walk(Chem(), CHE::BY_NUMBER,
         [] { return std::to_string(Chem().rec.NUMBER) + " " + Chem().rec.NAME.str(); });
    walk(Clients(), CLI::BY_NUMBER,
         [] { return std::to_string(Clients().rec.NOMER) + " " + Clients().rec.NAME.str(); });
  });
  return out;
}

// The frame on a folder naming a server: the store goes back to the file
// after each test, as the program put it on the server.
class FrameOnServer : public FrameOnDataFile {
 protected:
  void TearDown() override {
    FrameOnDataFile::TearDown();
    closeThreadDatabases();
    useFileStore();
  }
  // The shop's data as the server's database holds it.
  std::string onServer(const ServerAddress& a) {
    closeThreadDatabases();
    useServerStore(a);
    std::string data = shopData();
    closeThreadDatabases();
    useFileStore();
    return data;
  }
};

// What cannot be read or reached is told naming it, and the program ends
// without a data file: the file would keep data where the other
// workstations never look.
TEST_F(FrameOnServer, APlaceThatCannotBeUsedIsToldAndNoDataFileIsMade) {
  struct Case {
    const char* what;
    const char* serverFile;  // null: none
    std::vector<std::string> arguments;
    const char* says;
  };
  const std::string file = (folder / kServerFileName).string();
  const Case cases[] = {
      {"a bad port", "dbname=shop\nport=54x\n", {}, "в строке 2 файла "},
      {"no database", "host=office\n", {}, "не указана база данных"},
      {"a bad argument beside a good file", "dbname=shop\n", {"--server", "host=office"}, "--server"},
      {"no server there", "host=/nonexistent/socket\ndbname=shop\n", {}, "не отвечает"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard lock(mutex_);
      boxes_.clear();
    }
    fs::remove(file);
    if (c.serverFile) std::ofstream(file) << c.serverFile;
    startProgram(c.arguments);
    expectOneMessageThenEnd("Ошибка", c.says);
    if (c.arguments.empty()) {
      EXPECT_NE(boxes()[0].text.find(file), std::string::npos) << boxes()[0].text;
    }
    EXPECT_FALSE(fs::exists(folder / kDatabaseFileName));
  }
}

// The folder's data file beside a work.server: its data move to the
// server's empty database when the user agrees, read from a copy: the file
// itself is never written.
TEST_F(FrameOnServer, AFileBesideMovesToTheEmptyServerWhenTheUserAgrees) {
  fillNewBase(folder);
  addShopData();
  const std::string inFile = shopData();
  closeThreadDatabases();
  const FileState before = stateOf(folder / kDatabaseFileName);
  const ServerAddress server = nameServer(folder);

  startProgram();
  int box = driver.waitMessage("Вопрос");
  const std::string asked = driver.messageText(box);
  EXPECT_NE(asked.find((folder / kDatabaseFileName).string()), std::string::npos) << asked;
  EXPECT_NE(asked.find(server.database), std::string::npos) << asked;
  driver.answer(box, ui::button::Yes);
  frameDriver.waitTitle(kNewBaseTitle);
  EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
  closeMain();

  EXPECT_TRUE(stateOf(folder / kDatabaseFileName) == before) << "the data file was written";
  EXPECT_NE(inFile.find("Курьером"), std::string::npos);
  EXPECT_EQ(onServer(server), inFile);
}

// The records of every table of the data, wherever they lie.
std::map<std::string, int64_t> recordCounts() {
  std::map<std::string, int64_t> counts;
  onThread([&] {
    for (const TableDesc* t : AllTables()) {
      if (t->file.empty() || t->aliasOf) continue;
      TableObject& table = TableOf(*t);
      TableOpen open(table);
      counts[std::string(t->label)] = table.file().records();
    }
  });
  return counts;
}

// Every row that holds data moves, and every row that another names: each
// table holds as many rows on the server as in the file, less those that
// hold nothing but their number and priority.
TEST_F(FrameOnServer, EveryRowHoldingDataOrNamedByAnotherMoves) {
  fillNewBase(folder);
  const std::vector<KeptRowsCase> cases = KeptRowsCases();
  onThread([&] { AddKeptRows(cases); });
  std::map<std::string, int64_t> expected = recordCounts();
  for (const KeptRowsCase& c : cases)
    if (!c.kept) --expected[std::string(c.rows[0].first->label)];
  closeThreadDatabases();
  const ServerAddress server = nameServer(folder);

  startProgram();
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  frameDriver.waitTitle(kNewBaseTitle);
  EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
  closeMain();

  closeThreadDatabases();
  useServerStore(server);
  EXPECT_EQ(recordCounts(), expected);
  closeThreadDatabases();
  useFileStore();
}

// Two workstations on one empty database: while A's question to move its
// file there stands, B (a process of its own, in a folder holding only the
// work.server) starts and makes its new database. A's "Да" then replaces
// nothing: A is told that another workstation has made the database, and
// opens it as B left it; A's file stays as it was.
TEST_F(FrameOnServer, AMoveNeverReplacesTheDatabaseAnotherWorkstationMadeMeanwhile) {
  fillNewBase(folder);
  const std::string newBase = shopData();
  addShopData();
  closeThreadDatabases();
  const FileState before = stateOf(folder / kDatabaseFileName);
  const ServerAddress server = nameServer(folder);
  const fs::path other = folder / "other";
  fs::create_directories(other);
  fs::copy_file(folder / kServerFileName, other / kServerFileName);
  std::ofstream(other / "go") << "go";

  startProgram();
  const int asked = driver.waitMessage("Вопрос");
  EXPECT_EQ(Helper::start("FrameHelper.DISABLED_Run", "first-start", other).wait(), 0);
  driver.answer(asked, ui::button::Yes);
  const int told = driver.waitMessage("Предупреждение");
  const std::string text = driver.messageText(told);
  for (const std::string& part : std::vector<std::string>{
           " База данных " + server.database + " на сервере ", " уже создана на другом рабочем месте !",
           (folder / kDatabaseFileName).string() + " не перенесены"})
    EXPECT_NE(text.find(part), std::string::npos) << text;
  driver.closeBox(told);
  frameDriver.waitTitle(kNewBaseTitle);
  EXPECT_EQ(boxes().size(), 1u);
  closeMain();

  EXPECT_EQ(onServer(server), newBase) << "B's new database, whole";
  EXPECT_TRUE(stateOf(folder / kDatabaseFileName) == before) << "the data file was written";
}

// "Нет": a new database on the server, the file as it was; the next start
// finds data on the server and offers nothing more.
TEST_F(FrameOnServer, AFileBesideStaysAsItIsWhenTheUserDeclines) {
  fillNewBase(folder);
  addShopData();
  closeThreadDatabases();
  const FileState before = stateOf(folder / kDatabaseFileName);
  const ServerAddress server = nameServer(folder);

  startProgram();
  int box = driver.waitMessage("Вопрос");
  driver.answer(box, ui::button::No);
  frameDriver.waitTitle(kNewBaseTitle);
  closeMain();
  const std::string newBase = onServer(server);
  EXPECT_EQ(newBase.find("Курьером"), std::string::npos) << newBase;
  EXPECT_NE(newBase.find("Почтой"), std::string::npos) << newBase;

  startProgram();
  frameDriver.waitTitle(kNewBaseTitle);
  EXPECT_TRUE(boxes().empty());
  closeMain();
  EXPECT_EQ(onServer(server), newBase);
  EXPECT_TRUE(stateOf(folder / kDatabaseFileName) == before) << "the data file was written";
}

// Two programs, one after the other, each a process of its own on a folder
// naming the server: what the first writes the second reads, and neither
// makes a data file.
TEST_F(FrameOnServer, WhatOneProgramWritesOnTheServerTheNextReads) {
  fs::path data = folder / "data";
  fs::create_directories(data);
  nameServer(data);
  EXPECT_EQ(Helper::start("FrameHelper.DISABLED_Run", "server-write", data).wait(), 0);
  EXPECT_EQ(Helper::start("FrameHelper.DISABLED_Run", "server-read", data).wait(), 0);
  EXPECT_FALSE(fs::exists(data / kDatabaseFileName));
}

// The program itself: a work.server naming the server, and no data file is
// written beside Qt's start; one that cannot be read neither.
TEST_F(ProgramEnded, OnAServerWritesNoDataFileInTheFolder) {
  fs::path h = home();
  fs::path data = folder / "data";
  fs::create_directories(data);
  const ServerAddress server = nameServer(data);
  pid_t pid = startWork(data, h);
  int rc = 0;
  std::string message;
  auto until = std::chrono::steady_clock::now() + 60s;
  int64_t variants = -1;
  while (variants != 1 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(100ms);
    auto conn = PgConnection::open(server, rc, message);
    ASSERT_TRUE(conn) << message;
    auto st = conn->prepare("SELECT count(*) FROM \"SetUp\"", rc);
    if (st && st->step() == SQLITE_ROW) variants = st->columnInt64(0);
  }
  EXPECT_EQ(variants, 1) << "the new database is made on the server";
  ASSERT_TRUE(catchesSigterm(pid, 60s));
  kill(pid, SIGTERM);
  EXPECT_EQ(endsWithin(pid, 30s), 0);
  EXPECT_FALSE(fs::exists(data / kDatabaseFileName));

  std::ofstream(data / kServerFileName) << "host=office\n";
  pid = startWork(data, h);
  ASSERT_TRUE(catchesSigterm(pid, 60s));
  std::this_thread::sleep_for(2s);  // the message is up
  ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program waits at its message";
  kill(pid, SIGTERM);
  EXPECT_EQ(endsWithin(pid, 30s), 0);
  EXPECT_FALSE(fs::exists(data / kDatabaseFileName));
}

// ---- the helper processes ---------------------------------------------------------------

// Gives root up for a user who cannot write where root can. The folders of
// this process's own (the test's folder, the settings, the temporary files)
// are handed to that user first, so that the frame can use them and they
// are removed at the end as usual.
void giveUpRoot(const fs::path& testFolder) {
  if (geteuid() != 0) return;
  auto handOver = [](const fs::path& root) {
    std::error_code ec;
    if (root.empty() || !fs::exists(root, ec)) return;
    ASSERT_EQ(chown(root.c_str(), 65534, 65534), 0) << root;
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
      ASSERT_EQ(lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
  };
  handOver(testFolder);
  if (const char* config = std::getenv("XDG_CONFIG_HOME")) handOver(config);
  ASSERT_EQ(setgroups(0, nullptr), 0);
  ASSERT_EQ(setgid(65534), 0);
  ASSERT_EQ(setuid(65534), 0);
}

using FrameHelper = FrameOnDataFile;

TEST_F(FrameHelper, DISABLED_Run) {
  std::string mode = Helper::mode();
  fs::path data = Helper::folder();
  if (mode == "read-only-folder" || mode == "read-only-empty") giveUpRoot(folder);
  fs::current_path(data);

  if (mode == "read-only-folder") {
    startProgram();
    int box = driver.waitMessage("Доступ запрещен");
    EXPECT_NE(boxes()[0].text.find((data / kDatabaseFileName).string()), std::string::npos)
        << boxes()[0].text;
    driver.closeBox(box);
    frameDriver.waitTitle("Tallixor Standart -> (Свои реквизиты (Предприятие))");
    expectPaymentKindsOnlyShown();
    EXPECT_EQ(boxes().size(), 1u);
    closeMain();
  } else if (mode == "read-only-empty") {
    startProgram();
    expectOneMessageThenEnd("Ошибка", data.string());
    EXPECT_NE(boxes()[0].text.find("Нет доступа"), std::string::npos) << boxes()[0].text;
  } else if (mode == "server-write") {
    startProgram();
    frameDriver.waitTitle(kNewBaseTitle);
    addShopData();
    closeMain();
  } else if (mode == "server-read") {
    startProgram();
    frameDriver.waitTitle(kNewBaseTitle);
    frameDriver.choose("Виды платежей");
    int list = driver.waitWindow("Виды платежей");
    driver.waitUntil([&] { return driver.control(list, "?BROWSE:1").page.rows.size() == 4; });
    std::string shown;
    for (const ui::Row& r : driver.control(list, "?BROWSE:1").page.rows) shown += r.cells.at(0).text + "|";
    EXPECT_NE(shown.find("Курьером"), std::string::npos) << shown;
    driver.closeBox(list);
    driver.waitClosed(list);
    EXPECT_TRUE(boxes().empty());
    closeMain();
  } else if (mode == "first-start") {
    while (!fs::exists("go")) std::this_thread::sleep_for(1ms);
    startProgram();
    frameDriver.waitTitle("Tallixor Standart -> (Свои реквизиты (Предприятие))");
    EXPECT_TRUE(boxes().empty());
    closeMain();
  }
}

}  // namespace
