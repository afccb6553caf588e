// A list over 1,000,000 payment kinds: how long until its first page is on
// screen and how long a page down takes, against raw SQLite doing what a
// list must do for the same pages on the same database in the same run.
//
// Goal: the list within twice the raw figures, opening and paging. A page
// down crosses threads twice (the key to the procedure, the page back), as
// every answer of a window does; BM_WindowRoundTrip measures that floor, and
// the page down is held against it plus the raw page.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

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

namespace {

constexpr int kRows = 1'000'000;

struct World {
  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-list-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::filesystem::current_path(folder);
    InstallThreadDictionary();
    ui::setBackend(&backend);
    // Thread 1 is the program's main routine, which makes its tables itself.
    int one = startThread([](const ThreadParams&) {});
    while (threadAlive(one)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int t = startThread([](const ThreadParams&) {
      // The program creates the table; the rows go in through one raw
      // transaction, which is all the filling needs to be.
      auto& chem = Chem();
      chem.open();
      sqlite3* db = chem.file().database()->handle();
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db,
                         "INSERT INTO Chem(_v,NUMBER,NAME,ZL1,ZL2,ZB1,ZB2,ZS1,ZS2) "
                         "VALUES(1,?,?,0,0,0,0,'','')",
                         -1, &st, nullptr);
      char name[32];
      for (int i = 0; i < kRows; ++i) {
        // Names in key order (random order makes the filling, not the list,
        // the slow part); the numbers in an order of their own.
        std::snprintf(name, sizeof name, "Вид %07d", i);
        std::string bytes = toCp1251(name);
        sqlite3_bind_int(st, 1, int((int64_t(i) * 7919) % kRows) + 1);
        sqlite3_bind_text(st, 2, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
      }
      sqlite3_finalize(st);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    });
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  std::filesystem::path folder;
  ui::HeadlessBackend backend;
};

// Built on first use and never destroyed: runtime threads may still hold
// their connections at exit; main removes the folder.
World* built = nullptr;
World& world() {
  if (!built) built = new World;
  return *built;
}

// The list window of the program, over the whole table.
int startList() {
  return startThread([](const ThreadParams&) {
    auto& chem = Chem();
    chem.open();
    ui::WindowController w("Виды платежей");
    ui::BrowseListManager list(
        w, chem, nullptr, {{.title = "Наименование", .field = CHE::NAME, .picture = "s40"}},
        {{.tab = "По &наименованию", .key = CHE::BY_NAME}});
    w.run();
  });
}

std::string firstRow(ui::Driver& d, int win) {
  auto page = d.control(win, "?BROWSE:1").page;
  return page.rows.empty() ? std::string() : page.rows[0].cells[0].text;
}

void BM_ListOpenToFirstPage(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int thread = startList();
    int win = driver.waitWindow("Виды платежей");
    driver.waitUntil([&] { return !firstRow(driver, win).empty(); });
    auto took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    driver.closeBox(win);
    while (threadAlive(thread)) std::this_thread::yield();
  }
}
BENCHMARK(BM_ListOpenToFirstPage)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ListPageDown(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  int thread = startList();
  int win = driver.waitWindow("Виды платежей");
  driver.waitUntil([&] { return !firstRow(driver, win).empty(); });
  for (auto _ : state) {
    std::string before = firstRow(driver, win);
    auto start = std::chrono::steady_clock::now();
    driver.scroll(win, "?BROWSE:1", ui::scroll::PageDown);
    driver.waitUntil([&] { return firstRow(driver, win) != before; });
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  driver.closeBox(win);
  while (threadAlive(thread)) std::this_thread::yield();
}
BENCHMARK(BM_ListPageDown)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor under every answer of a window: a button pressed on the test's
// thread, the procedure's thread changing one text, the change on screen. A
// page down makes the same two crossings; raw SQLite has no equivalent.
void BM_WindowRoundTrip(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  int thread = startThread([](const ThreadParams&) {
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
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  driver.closeBox(win);
  while (threadAlive(thread)) std::this_thread::yield();
}
BENCHMARK(BM_WindowRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same pages straight from SQLite, as like for like as raw SQLite gets.
// Opening: what a list opening on a new procedure thread must do at least,
// on a new thread, its own connection to the database (with the collation
// of the name key), the first page's query prepared and its rows read, every
// column into a record as the list's buffer takes them. Page down: the next
// page's query on that open connection, its statement prepared once.
constexpr const char* kFirstPage =
    "SELECT _id,_v,NUMBER,NAME,ZL1,ZL2,ZB1,ZB2,ZS1,ZS2 FROM Chem WHERE NAME <> '' "
    "ORDER BY NAME, _id LIMIT 16";
constexpr const char* kNextPage =
    "SELECT _id,_v,NUMBER,NAME,ZL1,ZL2,ZB1,ZB2,ZS1,ZS2 FROM Chem WHERE NAME <> '' "
    "AND (NAME > ?1 OR (NAME = ?1 AND _id > ?2)) ORDER BY NAME, _id LIMIT 16";

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)},
                       {static_cast<const char*>(b), size_t(nb)});
}

sqlite3* openRaw() {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    std::abort();
  sqlite3_create_collation_v2(db, kRussianCollation, SQLITE_UTF8, nullptr, collate, nullptr);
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

void BM_RawOpenToFirstPage(benchmark::State& state) {
  world();
  for (auto _ : state) {
    int rows = 0;
    std::thread t([&] {
      sqlite3* db = openRaw();
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, kFirstPage, -1, &st, nullptr);
      RawRow row;
      rows = readRows(st, row);
      sqlite3_finalize(st);
      sqlite3_close_v2(db);
    });
    t.join();
    if (rows != 16) std::abort();
  }
}
BENCHMARK(BM_RawOpenToFirstPage)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_RawPageDown(benchmark::State& state) {
  world();
  sqlite3* db = openRaw();
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, kNextPage, -1, &st, nullptr);
  RawRow row;
  for (auto _ : state) {
    std::string last = row.name;
    sqlite3_bind_text(st, 1, last.data(), int(last.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, row.id);
    if (readRows(st, row) != 16) std::abort();
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close_v2(db);
}
BENCHMARK(BM_RawPageDown)->Unit(benchmark::kMicrosecond);

// What the list does on its own thread for a page: the view's reading and the
// rows' formatting, without the hops between threads.
void BM_ViewFirstPage(benchmark::State& state) {
  world();
  AdoptThread self;
  auto& chem = Chem();
  chem.open();
  for (auto _ : state) {
    ViewReader view(chem.file());
    view.order(CHE::BY_NAME);
    view.open();
    int rows = view.page(nullptr, 16, true, [&] { benchmark::DoNotOptimize(chem.rec.NAME.str()); });
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_ViewFirstPage)->Unit(benchmark::kMicrosecond);

void BM_ViewPageDown(benchmark::State& state) {
  world();
  AdoptThread self;
  auto& chem = Chem();
  chem.open();
  ViewReader view(chem.file());
  view.order(CHE::BY_NAME);
  view.open();
  TablePosition last;
  view.page(nullptr, 16, true, [&] { last = view.position(); });
  for (auto _ : state) {
    TablePosition from = last;
    view.page(&from, 16, true, [&] {
      benchmark::DoNotOptimize(chem.rec.NAME.str());
      last = view.position();
    });
  }
}
BENCHMARK(BM_ViewPageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (built) {
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(built->folder);
  }
  std::fflush(nullptr);
  std::_Exit(0);  // runtime threads' connections are not torn down at exit
}
