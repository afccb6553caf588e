// A list of payment kinds over 10,000, 100,000 and 1,000,000 rows: how long
// until its first page is on screen and how long a page down takes, against
// raw SQLite doing what a list must do for the same pages on the same
// database in the same run.
//
// As in the running program, another connection to the file stays open all
// along (the frame holds a table open for its whole life): a new list's
// connection, like the raw one, finds the file's shared state set up and
// pays only for its own.
//
// Goal: the list within twice the raw figures, opening and paging. A page
// down crosses threads twice (the key to the procedure, the page back), as
// every answer of a window does; WindowRoundTrip measures that floor, which
// raw SQLite has no counterpart for.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "bench/elapsed.h"
#include "bench/must.h"
#include "bench/ratios.h"
#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/store/view_reader.h"
#include "platform/ui/backend.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/driver.h"
#include "platform/ui/events.h"
#include "platform/ui/window_controller.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

void waitEnded(int thread) {
  while (threadAlive(thread)) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

struct Backend {
  Backend() {
    InstallThreadDictionary();
    ui::setBackend(&backend);
    // Thread 1 is the program's main routine, which makes its tables itself.
    waitEnded(startThread([] {}));
  }
  ui::HeadlessBackend backend;
};

Backend& windows() {
  static Backend* b = new Backend;  // runtime threads may use it at exit
  return *b;
}

const fs::path& root() {
  static ScratchFolder* r = new ScratchFolder("bench-list");  // removed by main, not at exit
  return r->path();
}

// A folder whose database holds `rows` payment kinds, with the frame's
// connection to it open, as the running program has it.
struct World {
  int rows;
  fs::path folder;
  int frame = 0;
  std::promise<void> end;

  explicit World(int n) : rows(n) {
    windows();
    folder = root() / std::to_string(n);
    fs::create_directories(folder);
    fs::current_path(folder);
    waitEnded(startThread([this] {
      // The program creates the table; the rows go in through one raw
      // transaction, which is all the filling needs to be.
      auto& chem = Chem();
      must(chem.open());
      sqlite3* db = chem.file().database()->handle();
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db,
                         "INSERT INTO Chem(_v,NUMBER,NAME,ZL1,ZL2,ZB1,ZB2,ZS1,ZS2) "
                         "VALUES(1,?,?,0,0,0,0,'','')",
                         -1, &st, nullptr);
      char name[32];
      for (int i = 0; i < rows; ++i) {
        // Names in key order (random order makes the filling, not the list,
        // the slow part); the numbers in an order of their own.
        std::snprintf(name, sizeof name, "Вид %07d", i);
        std::string bytes = toCp1251(name);
        sqlite3_bind_int(st, 1, int((int64_t(i) * 7919) % rows) + 1);
        sqlite3_bind_text(st, 2, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      noteWrite();
    }));
    // The frame: a table of the file open on a thread of its own until the end.
    std::promise<void> opened;
    frame = startThread([&, ended = end.get_future().share()] {
      must(RTest().relations().open());
      opened.set_value();
      ended.wait();
    });
    opened.get_future().wait();
  }
};

World& world(int rows) {
  static auto* worlds = new std::map<int, std::unique_ptr<World>>;
  auto& w = (*worlds)[rows];
  if (!w) w = std::make_unique<World>(rows);
  fs::current_path(w->folder);
  return *w;
}

// The list window of the program, over the whole table.
int startList() {
  return startThread([] {
    auto& chem = Chem();
    must(chem.open());
    ui::WindowController w("Виды платежей");
    ui::BrowseListManager list(w, chem, nullptr,
                               {{.title = "Наименование", .field = CHE::NAME, .picture = "s40"}},
                               {{.tab = "По &наименованию", .key = CHE::BY_NAME}});
    w.run();
  });
}

std::string firstRow(ui::Driver& d, int win) {
  auto page = d.control(win, "?BROWSE:1").page;
  return page.rows.empty() ? std::string() : page.rows[0].cells[0].text;
}

void ListOpen_Program(benchmark::State& state) {
  world(int(state.range(0)));
  ui::Driver driver(windows().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int thread = startList();
    int win = driver.waitWindow("Виды платежей");
    driver.waitUntil([&] { return !firstRow(driver, win).empty(); });
    auto took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(seconds(took));
    driver.closeBox(win);
    waitEnded(thread);
  }
}

void PageDown_Program(benchmark::State& state) {
  world(int(state.range(0)));
  ui::Driver driver(windows().backend);
  int thread = startList();
  int win = driver.waitWindow("Виды платежей");
  driver.waitUntil([&] { return !firstRow(driver, win).empty(); });
  for (auto _ : state) {
    std::string before = firstRow(driver, win);
    auto start = std::chrono::steady_clock::now();
    driver.scroll(win, "?BROWSE:1", ui::scroll::PageDown);
    driver.waitUntil([&] { return firstRow(driver, win) != before; });
    state.SetIterationTime(secondsSince(start));
  }
  driver.closeBox(win);
  waitEnded(thread);
}

// The floor under every answer of a window: a button pressed on the test's
// thread, the procedure's thread changing one text, the change on screen. A
// page down makes the same two crossings; raw SQLite has no equivalent.
void WindowRoundTrip(benchmark::State& state) {
  windows();
  ui::Driver driver(windows().backend);
  int thread = startThread([] {
    ui::WindowController w("Отклик");
    Long count = 0;
    w.entry(&count, {}, {.name = "?COUNT"});
    auto& more = w.button("Ещё");
    w.onAccepted(more, [&] { ++count; });
    w.run();
  });
  int win = driver.waitWindow("Отклик");
  int count = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    driver.press(win, "Ещё");
    driver.waitText(win, "?COUNT", std::to_string(++count));
    state.SetIterationTime(secondsSince(start));
  }
  driver.closeBox(win);
  waitEnded(thread);
}

// The same pages straight from SQLite, as like for like as raw SQLite gets:
// a connection set up as the program's (the collation of the name key, the
// same page cache and log settings) kept open, as the program keeps the
// connection an ended thread let go of for the next, and each statement
// prepared once. Opening: the first page's query run and its rows read,
// every column into a record as the list's buffer takes them. Page down:
// the next page's query.
constexpr const char* kFirstPage =
    "SELECT _id,_v,NUMBER,NAME,ZL1,ZL2,ZB1,ZB2,ZS1,ZS2 FROM Chem WHERE NAME <> '' "
    "ORDER BY NAME, _id LIMIT 16";
constexpr const char* kNextPage =
    "SELECT _id,_v,NUMBER,NAME,ZL1,ZL2,ZB1,ZB2,ZS1,ZS2 FROM Chem WHERE NAME <> '' "
    "AND (NAME > ?1 OR (NAME = ?1 AND _id > ?2)) ORDER BY NAME, _id LIMIT 16";

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

sqlite3* openRaw() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK)
    std::abort();
  sqlite3_create_collation_v2(db, kRussianCollation, SQLITE_UTF8, nullptr, collate, nullptr);
  sqlite3_busy_timeout(db, 5000);
  std::string setup =
      "PRAGMA cache_size=-" + std::to_string(kPageCacheBytes / 1024) + ";PRAGMA synchronous=FULL;";
  sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
  return db;
}

// The row into a record, as the file layer fills the buffer; the last key.
struct RawRow {
  ChemRecord rec;
  int64_t id = 0;
  std::string name;
};

int readRows(sqlite3_stmt* st, RawRow& row) {
  int rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    ++rows;
    row.id = sqlite3_column_int64(st, 0);
    row.rec.NUMBER = sqlite3_column_int(st, 2);
    auto text = [&](int column) {
      return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                              size_t(sqlite3_column_bytes(st, column)));
    };
    row.name.assign(text(3));
    row.rec.NAME.setBytes(row.name);
    row.rec.ZL1 = sqlite3_column_int(st, 4);
    row.rec.ZL2 = sqlite3_column_int(st, 5);
    row.rec.ZB1 = Byte(sqlite3_column_int(st, 6));
    row.rec.ZB2 = Byte(sqlite3_column_int(st, 7));
    row.rec.ZS1.setBytes(text(8));
    row.rec.ZS2.setBytes(text(9));
  }
  return rows;
}

void ListOpen_Raw(benchmark::State& state) {
  world(int(state.range(0)));
  sqlite3* db = openRaw();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kFirstPage, -1, &st, nullptr);
  for (auto _ : state) {
    RawRow row;
    const int rows = readRows(st, row);
    sqlite3_reset(st);
    if (rows != 16) std::abort();
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
}

void PageDown_Raw(benchmark::State& state) {
  world(int(state.range(0)));
  sqlite3* db = openRaw();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kNextPage, -1, &st, nullptr);
  RawRow row;
  int read = 0;
  for (auto _ : state) {
    // From the top again before the end of the table.
    if (read + 16 > state.range(0)) {
      row = RawRow{};
      read = 0;
    }
    std::string last = row.name;
    sqlite3_bind_text(st, 1, last.data(), int(last.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, row.id);
    if (readRows(st, row) != 16) std::abort();
    read += 16;
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
}

void registerAll() {
  for (int rows : {10'000, 100'000, 1'000'000}) {
    benchmark::RegisterBenchmark("ListOpen_Raw", ListOpen_Raw)
        ->Arg(rows)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ListOpen_Program", ListOpen_Program)
        ->Arg(rows)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    // Fewer pages than the smallest table holds.
    benchmark::RegisterBenchmark("PageDown_Raw", PageDown_Raw)
        ->Arg(rows)
        ->Iterations(500)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PageDown_Program", PageDown_Program)
        ->Arg(rows)
        ->Iterations(500)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("WindowRoundTrip", WindowRoundTrip)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  registerAll();
  RunWithRatios(argc, argv, "Program", "Raw");
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(root());
  std::fflush(nullptr);
  std::_Exit(0);  // runtime threads' connections are not torn down at exit
}
