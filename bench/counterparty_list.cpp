// The counterparty list over 100,000 counterparties: the window opened to
// its first page, every row's wrong requisites marked; and a search whose
// text one counterparty alone holds, so that all 19 texts of every record
// are looked at. Each against raw SQLite in the same run: a connection of
// its own kept open to the same file with the program's page cache, as the
// program keeps its connections, the same page read in name order with
// every column decoded; and the same records read in name order, the same
// search run over the texts it looks at (only a kept row decoded whole),
// until the page is full or the table ends.
//
// Beside them the floor under every window procedure's open: a thread of
// the runtime started with its table objects and an empty window shown.
//
// Goal: the list's open (less that floor) and its search at most twice the
// raw work.
//
// And a page down, a page up from the last page and End, against one
// statement a page (bench/list_pages.h): the same rows in name order, the
// columns the list shows and marks a row by.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/list_fills.h"
#include "bench/list_pages.h"
#include "bench/server_list.h"
#include "core/requisites_check.h"
#include "core/tables.h"
#include "directories/counterparty_filters.h"
#include "directories/counterparty_list.h"
#include "platform/store/table_sql.h"
#include "platform/ui/procedure.h"
#include "platform/ui/window_controller.h"

namespace {

constexpr int kCounterparties = 100'000;
constexpr int kPage = 16;  // the list's page
constexpr int kUnique = 73'456;
const char* const kUniqueText = "123-45-67";

struct World : BenchWorld {
  World() : BenchWorld("bench-counterparty-list", fill) {}

  // Besides, the addresses, phones and mail the search looks through.
  static void fill() {
    fillListCounterparties(kCounterparties, [](int i, ClientsRecord& c) {
      char text[80];
      std::snprintf(text, sizeof text, "г. Москва, ул. Лесная, д. %d", i % 300);
      c.ADRESS = text;
      c.FADRESS = text;
      std::snprintf(text, sizeof text, "+7 495 %03d-%02d-%02d", i % 1000, i % 100, i % 97);
      c.PHONE_1 = i == kUnique ? std::string("+7 999 ") + kUniqueText : std::string(text);
      c.EMAIL_1 = "office@example.ru";
    });
  }
};

World& world() { return TheWorld<World>(); }

// Read in place, as the lists' shared helpers read a page (list_pages.h): a
// copy of the list's control at every change of the screen held the screen
// from the list's thread while the page was being shown.
size_t rowsOf(ui::Driver& d, int win) {
  size_t rows = 0;
  d.look(win, "?BROWSE:1", [&](const ui::ControlSpec& c) {
    rows = c.page.rows.size();
    return true;
  });
  return rows;
}

int openList(ui::Driver& driver) {
  startThread([] { Browse_Client({}); });
  int win = driver.waitWindow("Контрагенты");
  driver.waitUntil([&] { return rowsOf(driver, win) == kPage; });
  return win;
}

// ---- the list ----------------------------------------------------------------------

void OpenToFirstPage_List(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int win = openList(driver);
    state.SetIterationTime(secondsSince(start));
    CloseAndWait(driver, win);
  }
}

void SearchOneRecord_List(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  int win = openList(driver);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    driver.set(win, "?LOC:FILT", kUniqueText);
    driver.waitUntil([&] { return rowsOf(driver, win) == 1; });
    state.SetIterationTime(secondsSince(start));
    driver.set(win, "?LOC:FILT", "");
    driver.waitUntil([&] { return rowsOf(driver, win) == kPage; });
  }
  CloseAndWait(driver, win);
}

void Floor_ThreadAndWindow(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    startThread([] {
      ui::WindowController w("Пусто");
      w.run();
    });
    int win = driver.waitWindow("Пусто");
    state.SetIterationTime(secondsSince(start));
    CloseAndWait(driver, win);
  }
}

// ---- raw SQLite ----------------------------------------------------------------

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

struct Raw {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  std::shared_ptr<const TableSql> sql = tableSql(ClientsTable);
  ClientsRecord rec;

  void open() {
    sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, collate);
    const std::string cache = "PRAGMA cache_size=-" + std::to_string(kPageCacheBytes / 1024);
    sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr);
    std::string text =
        "SELECT " + sql->selectList + " FROM " + sql->table + " WHERE PAY<>'' ORDER BY PAY,_id";
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr)) std::abort();
  }
  void close() {
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  // The first `want` rows in name order that the search keeps: of each row
  // only the texts the search looks at, and a kept row decoded whole and
  // its requisites marked as the list marks them.
  int read(int want, const CounterpartySearch& search) {
    static constexpr CLI::Field kSearched[] = {
        CLI::INN,     CLI::KPP,   CLI::PAY,    CLI::NAME,    CLI::BANK,  CLI::COUNT1,   CLI::COUNT2,
        CLI::BIK1,    CLI::BIK2,  CLI::ADRESS, CLI::FADRESS, CLI::GRUZ,  CLI::MESSAGEX, CLI::PHONE_1,
        CLI::PHONE_2, CLI::OKONH, CLI::OKPO,   CLI::EMAIL_1, CLI::REMARK};
    int rows = 0;
    while (rows < want && sqlite3_step(st) == SQLITE_ROW) {
      if (!search.empty()) {
        for (CLI::Field f : kSearched) readField(st, 2 + f, &rec, sql->columns[size_t(f)]);
        if (!search.matches(rec)) continue;
      }
      readRecord(st, 2, &rec, *sql);
      benchmark::DoNotOptimize(MarkRequisites(rec));
      ++rows;
    }
    sqlite3_reset(st);
    return rows;
  }
};

void OpenToFirstPage_Raw(benchmark::State& state) {
  world();
  if (BenchServer()) return state.SkipWithError("a reference of the file");
  Raw raw;
  raw.open();
  for (auto _ : state)
    if (raw.read(kPage, CounterpartySearch()) != kPage) std::abort();
  raw.close();
}

void SearchOneRecord_Raw(benchmark::State& state) {
  world();
  if (BenchServer()) return state.SkipWithError("a reference of the file");
  Raw raw;
  raw.open();
  for (auto _ : state)
    if (raw.read(kPage, CounterpartySearch(kUniqueText)) != 1) std::abort();
  raw.close();
}

// ---- paging ----------------------------------------------------------------------

const ListWindow kList{.start = [] { Browse_Client({}); }, .title = "Контрагенты", .shown = {0, 1}};

ListReference& rawList() {
  static ListReference* raw = [] {
    world();
    const auto sql = tableSql(ClientsTable);
    std::string columns;
    for (int f : {CLI::PAY, CLI::NAME, CLI::INN, CLI::FIZIK, CLI::KPP, CLI::COUNT1, CLI::COUNT2, CLI::BIK1,
                  CLI::L2, CLI::PROCENT, CLI::BANK, CLI::BLACKLIS})
      columns += (columns.empty() ? "" : ",") + sql->columnNames[size_t(f)];
    const std::string& named = sql->keyCondition[CLI::BY_NAME];
    return MakeListReference({.columns = columns,
                              .from = sql->table,
                              .where = named.empty() ? "true" : named,
                              .keys = {sql->columnNames[CLI::PAY], "_id"},
                              .shown = {0, 1}});
  }();
  return *raw;
}

void PageDown_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageDown, rawList());
}
void PageUp_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageUp, rawList());
}
void End_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::Bottom, rawList());
}
void PageDown_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Second); }
void PageUp_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::BeforeLast); }
void End_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Last); }

BENCHMARK(Floor_ThreadAndWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenToFirstPage_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenToFirstPage_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SearchOneRecord_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchOneRecord_List)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PageDown_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDown_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PageUp_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageUp_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(End_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(End_List)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }
