// The goods list over 100,000 goods priced by a price kind: the window
// opened to its first page and one page down, every row priced by the kind's
// formula; and the bulk change over all of them. Each against raw SQLite in
// the same run: a connection of its own to the same file, set up as the
// program sets up its own (page cache, synced commits, WAL), reading the same
// page in name order with every column decoded (paging on by a statement
// prepared once, as the program keeps its own); and the same fields of every
// record, read in number order as the bulk change walks them, rewritten by
// prepared updates in one transaction.
//
// Beside them the floor under every window procedure's open (a thread with
// its tables and an empty window). Goal: at most twice the raw work each,
// the list's open taken less that floor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/list_fills.h"
#include "core/tables.h"
#include "directories/goods_bulk_change.h"
#include "directories/goods_filter.h"
#include "directories/goods_list.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/ui/events.h"
#include "platform/ui/window_controller.h"

namespace {

constexpr int kGoods = 100'000;
constexpr int kPage = 16;

struct World : BenchWorld {
  World() : BenchWorld("bench-goods-list", fill) {
    // The list keeps its price kind in the settings store: the world's own.
    AppSettingsStore().setNumber("", "VidPrice", 1);
  }

  static void fill() {
    fillRetailPriceKind();
    fillListGoods(kGoods);
  }
};

World& world() { return TheWorld<World>(); }

// The list's page looked at where the screen holds it: a copy of its rows
// at every look would be the driver's work, not the program's.
size_t rowsOf(ui::Driver& d, int win) {
  size_t rows = 0;
  d.look(win, "?BROWSE", [&](const ui::ControlSpec& c) {
    rows = c.page.rows.size();
    return true;
  });
  return rows;
}
bool firstNameIs(ui::Driver& d, int win, const std::string& name) {
  return d.look(win, "?BROWSE", [&](const ui::ControlSpec& c) {
    return !c.page.rows.empty() && c.page.rows[0].cells[0].text == name;
  });
}

int openList(ui::Driver& driver) {
  startThread([](const ThreadParams&) { Browse_Tovar(); });
  int win = driver.waitWindow("Товары и услуги");
  driver.waitUntil([&] { return rowsOf(driver, win) == kPage; });
  return win;
}

double since(std::chrono::steady_clock::time_point start) {
  return secondsSince(start);
}

// ---- the program ------------------------------------------------------------------

void OpenToFirstPage_Work(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int win = openList(driver);
    state.SetIterationTime(since(start));
    CloseAndWait(driver, win);
  }
}

void PageDown_Work(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  int win = openList(driver);
  const std::string first = driver.control(win, "?BROWSE").page.rows[0].cells[0].text;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    driver.scroll(win, "?BROWSE", ui::scroll::PageDown);
    driver.waitUntil([&] { return !firstNameIs(driver, win, first); });
    state.SetIterationTime(since(start));
    state.PauseTiming();
    driver.scroll(win, "?BROWSE", ui::scroll::Top);
    driver.waitUntil([&] { return firstNameIs(driver, win, first); });
    state.ResumeTiming();
  }
  CloseAndWait(driver, win);
}

// The markup each bulk change sets, in turns on both sides: never the one
// the goods hold already, as SQLite does not write a row that stays the same.
int NextMarkup() {
  static int turn = 0;
  return 15 + turn++ % 2;
}

void BulkChange_Work(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  const std::string par1 = BuildPar1({.tab = 1}), par2 = BuildPar2({});
  for (auto _ : state) {
    int t = startThread([=](const ThreadParams&) {
      Byte refresh = 0;
      Ask_Tovar(refresh, par1, par2);
    });
    int win = driver.waitWindow("Изменить параметры всех видимых в списке товаров ?");
    driver.press(win, "?LOC:FN:RADIO2");
    const std::string markup = std::to_string(NextMarkup());
    driver.set(win, "?LOC:P1", markup);
    driver.waitValue(win, "?LOC:P1", markup + ".000000");
    auto start = std::chrono::steady_clock::now();
    driver.press(win, "?OKBUTTON");
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.SetIterationTime(since(start));
  }
}

// The floor under every window procedure's open: a thread of the runtime
// started with its table objects and an empty window shown.
void Floor_ThreadAndWindow(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    startThread([](const ThreadParams&) {
      ui::WindowController w("Пусто");
      w.run();
    });
    int win = driver.waitWindow("Пусто");
    state.SetIterationTime(since(start));
    CloseAndWait(driver, win);
  }
}

// ---- raw SQLite -----------------------------------------------------------------

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

struct Raw {
  sqlite3* db = nullptr;
  std::shared_ptr<const TableSql> sql = tableSql(TovarTable);
  TovarRecord rec{};

  void open() {
    sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, collate);
  }
  // Set up for writing as the program's own connection to the file: its page
  // cache (not SQLite's 2 MB, which a walk over every goods item outgrows),
  // every commit synced, the same wait for a writer; the file is in WAL mode.
  void writeAsProgram() {
    sqlite3_busy_timeout(db, int(kWriteWait.count()));
    const std::string setup =
        "PRAGMA cache_size=-" + std::to_string(kPageCacheBytes / 1024) + ";PRAGMA synchronous=FULL;";
    if (sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_stmt* mode = prepare("PRAGMA journal_mode");
    if (sqlite3_step(mode) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))) != "wal")
      std::abort();
    sqlite3_finalize(mode);
  }
  void close() { sqlite3_close(db); }
  sqlite3_stmt* prepare(const std::string& text) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, text.c_str(), -1, &st, nullptr)) std::abort();
    return st;
  }
  // The query of a page in name order from the start, or after a name and
  // position (?1, ?2).
  std::string pageQuery(bool after) const {
    // The name's index holds the named records only, as the list reads them.
    const std::string& named = sql->keyCondition[TOV::BY_NAME];
    std::string from = named.empty() ? "" : " WHERE " + named;
    if (after) from += std::string(named.empty() ? " WHERE " : " AND ") + "(NAME,_id) > (?1, ?2)";
    return "SELECT " + sql->selectList + " FROM " + sql->table + from + " ORDER BY NAME,_id LIMIT " +
           std::to_string(kPage);
  }
  // Reads a page by `st`, after the name and position given: every row
  // decoded, the position of the last one kept.
  int read(sqlite3_stmt* st, std::string* lastName, int64_t* lastId) {
    std::string name = lastName ? toCp1251(*lastName) : "";
    if (lastName) {
      sqlite3_bind_text(st, 1, name.data(), int(name.size()), SQLITE_STATIC);
      sqlite3_bind_int64(st, 2, *lastId);
    }
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &rec, *sql);
      benchmark::DoNotOptimize(rec);
      if (lastName) *lastId = sqlite3_column_int64(st, 0);
      ++rows;
    }
    sqlite3_reset(st);
    return rows;
  }
  // A page by a statement of its own: what a window opening does.
  int page(std::string* lastName, int64_t* lastId) {
    sqlite3_stmt* st = prepare(pageQuery(lastName != nullptr));
    int rows = read(st, lastName, lastId);
    sqlite3_finalize(st);
    return rows;
  }
};

void OpenToFirstPage_Raw(benchmark::State& state) {
  world();
  Raw raw;
  for (auto _ : state) {
    raw.open();
    if (raw.page(nullptr, nullptr) != kPage) std::abort();
    raw.close();
  }
}

// The next page by a statement prepared once, as the program keeps its own
// prepared for its connection: preparing it again for every page would
// measure SQLite's planning of the query, which the program does not do.
void PageDown_Raw(benchmark::State& state) {
  world();
  Raw raw;
  raw.open();
  std::string name = "";
  int64_t id = 0;
  raw.page(&name, &id);  // the first page, from before every name
  name = raw.rec.NAME.str();
  sqlite3_stmt* next = raw.prepare(raw.pageQuery(true));
  for (auto _ : state) {
    std::string at = name;
    int64_t atId = id;
    if (raw.read(next, &at, &atId) != kPage) std::abort();
  }
  sqlite3_finalize(next);
  raw.close();
}

// The field the bulk change here changes (the markup), by prepared updates
// in one transaction begun as the program begins it, the records read in the
// order it walks. Not every field it may write: the program, too, writes
// only what changed, so that the keys over the others stay untouched. A
// chunk of records is read before any of them is written, as a statement
// reading on past a write to its table would seek its place anew each row.
void BulkChange_Raw(benchmark::State& state) {
  constexpr int kChunk = 512;
  world();
  Raw raw;
  raw.open();
  raw.writeAsProgram();
  const ColumnPlan& markup = raw.sql->columns[TOV::NAZENKA];
  const std::string& numbered = raw.sql->keyCondition[TOV::BY_NUMBER];
  std::vector<TovarRecord> chunk(kChunk);
  std::vector<int64_t> ids(kChunk);
  for (auto _ : state) {
    const Decimal value(NextMarkup());
    sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* read = raw.prepare("SELECT " + raw.sql->selectList + " FROM " + raw.sql->table +
                                     " WHERE " + (numbered.empty() ? "" : numbered + " AND ") +
                                     "(NUMBER,_id) > (?1,?2) ORDER BY NUMBER,_id LIMIT " +
                                     std::to_string(kChunk));
    sqlite3_stmt* write = raw.prepare("UPDATE " + raw.sql->table + " SET " +
                                      raw.sql->columnNames[TOV::NAZENKA] + "=? WHERE _id=?");
    int64_t lastNumber = std::numeric_limits<int64_t>::min(), lastId = 0;
    int written = 0;
    for (int got = kChunk; got == kChunk;) {
      sqlite3_bind_int64(read, 1, lastNumber);
      sqlite3_bind_int64(read, 2, lastId);
      for (got = 0; sqlite3_step(read) == SQLITE_ROW; ++got) {
        readRecord(read, 2, &chunk[size_t(got)], *raw.sql);
        ids[size_t(got)] = sqlite3_column_int64(read, 0);
      }
      sqlite3_reset(read);
      for (int i = 0; i < got; ++i) {
        TovarRecord& rec = chunk[size_t(i)];
        rec.NAZENKA = value;
        bindField(write, 1, &rec, markup);
        sqlite3_bind_int64(write, 2, ids[size_t(i)]);
        if (sqlite3_step(write) != SQLITE_DONE) std::abort();
        sqlite3_reset(write);
        ++written;
      }
      if (got > 0) {
        lastNumber = chunk[size_t(got - 1)].NUMBER;
        lastId = ids[size_t(got - 1)];
      }
    }
    if (written != kGoods) std::abort();
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
  }
  raw.close();
}

BENCHMARK(Floor_ThreadAndWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenToFirstPage_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenToFirstPage_Work)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDown_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDown_Work)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BulkChange_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BulkChange_Work)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Work", "Raw"); }
