// A list over 1,000,000 payment kinds: how long until its first page is on
// screen and how long a page down takes, against the raw SQLite queries of
// the same pages on the same database in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/tables.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/view_reader.h"
#include "platform/ui/backend.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/driver.h"
#include "platform/ui/events.h"

namespace {

constexpr int kRows = 1'000'000;

struct World {
  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-list-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    std::filesystem::current_path(folder);
    InstallThreadDictionary();
    ui::setBackend(&backend);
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

// The same pages straight from SQLite on this thread's connection.
struct Raw {
  Raw() {
    OpenOutcome outcome;
    std::string error;
    db = Database::forThread(kDatabaseFileName, DatabaseKind::Main, outcome, error);
  }
  std::shared_ptr<Database> db;
};

void BM_RawFirstPage(benchmark::State& state) {
  world();
  AdoptThread self;
  Raw raw;
  sqlite3_stmt* st = raw.db->statement(
      "SELECT _id, NAME FROM Chem WHERE NAME <> '' ORDER BY NAME, _id LIMIT 16");
  for (auto _ : state) {
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++rows;
    sqlite3_reset(st);
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_RawFirstPage)->Unit(benchmark::kMicrosecond);

void BM_RawPageDown(benchmark::State& state) {
  world();
  AdoptThread self;
  Raw raw;
  sqlite3_stmt* st = raw.db->statement(
      "SELECT _id, NAME FROM Chem WHERE NAME <> '' AND (NAME > ?1 OR (NAME = ?1 AND _id > ?2)) "
      "ORDER BY NAME, _id LIMIT 16");
  std::string last = "";
  int64_t lastId = 0;
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, last.c_str(), int(last.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, lastId);
    while (sqlite3_step(st) == SQLITE_ROW) {
      lastId = sqlite3_column_int64(st, 0);
      last.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_reset(st);
  }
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
