#pragma once
// What the benchmarks of windows over a filled database share: a scratch
// folder to work in with a settings store of its own (a list's saved sort or
// layout never comes from the user's or from an earlier run), thread one
// passed, the headless windows, and the tables filled once on a thread of
// their own; a window closed with its thread ended; the folder removed when
// the run is over.
//
//   struct World : BenchWorld {
//     World() : BenchWorld("bench-goods", [] { fillTable(Tovar().file(), …); }) {}
//   };
//   … TheWorld<World>().backend …
//   int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }
//
// TablesWorld is the same for a benchmark that calls the program's rules on
// its own thread's tables, without windows; RawConnection is the reference
// side of either: SQLite alone on the same file.
//
// Run with BENCH_SERVER=1, a world of windows keeps the program's tables on
// a PostgreSQL server of the bench's own (tests/support/pg_server.h), filled
// there by the same code and ANALYZEd; its reference then sends its
// statements to that server (BenchServer()).

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "bench/must.h"
#include "bench/ratios.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/pg_connection.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/table_sql.h"
#include "platform/ui/backend.h"
#include "platform/ui/driver.h"
#include "tests/support/pg_server.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

// The server the world's tables lie on under BENCH_SERVER=1; empty on the
// file.
inline std::optional<ServerAddress>& BenchServer() {
  static std::optional<ServerAddress> server;
  return server;
}
// What stops that server when the run ends (a world of windows sets it).
inline void (*gStopBenchServer)() = nullptr;

struct BenchWorld {
  BenchWorld(const char* name, const std::function<void()>& fill) : folder(name, ScratchFolder::Enter) {
    setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    if (const char* server = std::getenv("BENCH_SERVER"); server && std::string(server) == "1") {
      BenchServer() = testServer().freshDatabase();
      gStopBenchServer = stopTestServer;
      useServerStore(*BenchServer());
    }
    InstallThreadDictionary();
    ui::setBackend(&backend);
    PassThreadOne();
    int t = startThread([&fill] { fill(); });
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (BenchServer()) analyzeServer(*BenchServer());
  }

  // What a server plans its reads by, gathered once the world is filled, as
  // a restore gathers it: a load leaves none (the tests' servers run no
  // daemon to gather it), and either side's first page would then scan.
  static void analyzeServer(const ServerAddress& address) {
    int rc;
    std::string message;
    const auto connection = PgConnection::open(address, rc, message);
    if (!connection || connection->exec("ANALYZE") != SQLITE_OK) {
      std::fprintf(stderr, "the world's ANALYZE: %s\n", message.c_str());
      std::abort();
    }
  }

  ScratchFolder folder;
  ui::HeadlessBackend backend;
};

// The scratch folder with a settings store and a temporary folder of its
// own, thread one passed, and this thread's tables with the current
// settings loaded; the derived world fills the tables in its constructor.
struct TablesWorld {
  explicit TablesWorld(const char* name) : folder(name, ScratchFolder::Enter) {
    setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder.path() / "cache").c_str(), 1);
    InstallThreadDictionary();
    PassThreadOne();
    InitDictionary();
    LoadSetUp();
  }

  ScratchFolder folder;
};

// A connection of its own to the program's file in the current folder, set
// as the program sets its own (the Russian order of text, which an update of
// an indexed text column needs; the same page cache; every commit synced; the
// same wait for another writer), so that a reference figure differs from the
// program's by the program's own work alone. Anything that fails aborts: a
// reference that did less would flatter the program.
struct RawConnection {
  sqlite3* db = nullptr;

  void open() {
    const std::string setup =
        "PRAGMA cache_size=-" + std::to_string(kPageCacheBytes / 1024) + ";PRAGMA synchronous=FULL;";
    if (sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, collate);
    sqlite3_busy_timeout(db, int(kWriteWait.count()));
  }
  void close() {
    for (auto& [changed, st] : partialUpdates) sqlite3_finalize(st);
    partialUpdates.clear();
    sqlite3_close(db);
    db = nullptr;
  }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(db), sql.c_str());
      std::abort();
    }
    return st;
  }
  // The query of one record of `t` by its key `key` on `field`: the keys are
  // partial indexes, which a query must name the condition of to use.
  static std::string selectBy(const TableSql& t, const char* field, int key) {
    const std::string& condition = t.keyCondition[size_t(key)];
    return "SELECT " + t.selectList + " FROM " + t.table + " WHERE \"" + field + "\"=?" +
           (condition.empty() ? "" : " AND " + condition);
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n%s\n", sqlite3_errmsg(db), sql);
      std::abort();
    }
  }

  // Writes back the fields of a record that differ from `before`, the
  // record as read, as the program's file layer writes them: an update of
  // those fields alone (so that only their indexes change), made once for
  // each set of fields.
  void updateChanged(const void* rec, const void* before, const TableSql& t, int64_t id, int64_t version) {
    std::string changed = t.label + ':';
    for (const ColumnPlan& c : t.columns)
      changed += std::memcmp(static_cast<const char*>(rec) + c.offset,
                             static_cast<const char*>(before) + c.offset, c.size) != 0
                     ? '1'
                     : '0';
    const size_t first = t.label.size() + 1;
    sqlite3_stmt*& st = partialUpdates[changed];
    if (!st) {
      std::string sql = "UPDATE " + t.table + " SET _v=_v+1";
      for (size_t i = 0; i < t.columns.size(); ++i)
        if (changed[first + i] == '1') sql += "," + t.columnNames[i] + "=?";
      st = prepare(sql + " WHERE _id=? AND _v=?");
    }
    int n = 0;
    for (size_t i = 0; i < t.columns.size(); ++i)
      if (changed[first + i] == '1') bindField(st, ++n, rec, t.columns[i]);
    sqlite3_bind_int64(st, n + 1, id);
    sqlite3_bind_int64(st, n + 2, version);
    if (sqlite3_step(st) != SQLITE_DONE || sqlite3_changes(db) != 1) std::abort();
    sqlite3_reset(st);
  }
  std::map<std::string, sqlite3_stmt*> partialUpdates;  // by table and changed fields

  // The program's Russian order, for the other files a reference opens.
  static int collate(void*, int na, const void* a, int nb, const void* b) {
    return collateRu1251({static_cast<const char*>(a), size_t(na)},
                         {static_cast<const char*>(b), size_t(nb)});
  }
};

// One record by its key into `rec`, or `rec` cleared, as a view's partner.
template <class R>
void partner(sqlite3_stmt* st, int64_t key, R& rec, const TableSql& t) {
  sqlite3_bind_int64(st, 1, key);
  if (sqlite3_step(st) == SQLITE_ROW) readRecord(st, 2, &rec, t);
  else rec = R{};
  sqlite3_reset(st);
}

// The world is built by the first benchmark that the filter lets run.
template <class W>
W*& BuiltWorld() {
  static W* built = nullptr;
  return built;
}
template <class W>
W& TheWorld() {
  W*& built = BuiltWorld<W>();
  if (!built) built = new W;
  return *built;
}

// Closes a window and waits until its thread, and any it started, ended.
inline void CloseAndWait(ui::Driver& driver, int win) {
  driver.closeBox(win);
  driver.waitClosed(win);
  while (liveThreadCount() > 0) std::this_thread::yield();
}

template <class W>
int RunAndClean(int argc, char** argv, const char* program, const char* reference) {
  const int result = RunWithRatios(argc, argv, program, reference);
  if (W* built = BuiltWorld<W>()) {
    std::filesystem::current_path(built->folder.previous());
    std::filesystem::remove_all(built->folder.path());
  }
  if (gStopBenchServer) gStopBenchServer();
  std::fflush(nullptr);
  std::_Exit(result);  // runtime threads' connections are not torn down at exit
}
