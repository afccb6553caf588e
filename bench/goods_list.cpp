// The goods list over 100,000 goods priced by a price kind: the window
// opened to its first page, a page down, a page up from the last page and
// End, every row priced by the kind's formula; and the bulk change over all
// of them. The pages against one statement a page (bench/list_pages.h): the
// same rows in name order, the columns the list shows and prices a row by;
// the bulk change against raw SQLite on a connection of its own to the same
// file, set up as the program sets up its own (page cache, synced commits,
// WAL), the same fields of every record read in number order as the bulk
// change walks them, rewritten by prepared updates in one transaction.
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
#include "bench/list_pages.h"
#include "bench/server_list.h"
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

double since(std::chrono::steady_clock::time_point start) { return secondsSince(start); }

// ---- the program ------------------------------------------------------------------

const ListWindow kList{
    .start = [] { Browse_Tovar(); }, .title = "Товары и услуги", .control = "?BROWSE", .shown = {0}};

// The page as one statement reads it: the goods in name order (the name's
// key holds the named ones), the columns the list shows and prices by.
ListReference& rawList() {
  static ListReference* raw = [] {
    world();
    const auto sql = tableSql(TovarTable);
    std::string columns;
    for (int f :
         {TOV::NAME,   TOV::ED,      TOV::KOLVO,  TOV::REZERV,  TOV::PRICE,  TOV::PRICE_UE, TOV::VALUTA,
          TOV::CALC,   TOV::FN,      TOV::FS,     TOV::NAZENKA, TOV::SCIDKA, TOV::SNAZENK,  TOV::SSCIDKA,
          TOV::NDS,    TOV::NGPRICE, TOV::USLUGA, TOV::ARTICUL, TOV::TD,     TOV::LABEL,    TOV::COUNTRY,
          TOV::BRUTTO, TOV::NETTO,   TOV::TVID,   TOV::MADE,    TOV::SCLAD})
      columns += (columns.empty() ? "" : ",") + sql->columnNames[size_t(f)];
    const std::string& named = sql->keyCondition[TOV::BY_NAME];
    return MakeListReference({.columns = columns,
                              .from = sql->table,
                              .where = named.empty() ? "true" : named,
                              .keys = {sql->columnNames[TOV::NAME], "_id"},
                              .shown = {0}});
  }();
  return *raw;
}

void OpenToFirstPage_Work(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  TimeListOpen(state, driver, kList);
}
void PageDown_Work(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageDown, rawList());
}
void PageUp_Work(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageUp, rawList());
}
void End_Work(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::Bottom, rawList());
}
void OpenToFirstPage_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::First); }
void PageDown_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Second); }
void PageUp_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::BeforeLast); }
void End_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Last); }

// The markup each bulk change sets, in turns on both sides: never the one
// the goods hold already, as SQLite does not write a row that stays the same.
int NextMarkup() {
  static int turn = 0;
  return 15 + turn++ % 2;
}

void BulkChange_Work(benchmark::State& state) {
  world();
  if (BenchServer()) return state.SkipWithError("its reference reads the file");
  ui::Driver driver(world().backend);
  const std::string par1 = BuildPar1({.tab = 1}), par2 = BuildPar2({});
  for (auto _ : state) {
    int t = startThread([=] {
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
    startThread([] {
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
};

// The field the bulk change here changes (the markup), by prepared updates
// in one transaction begun as the program begins it, the records read in the
// order it walks. Not every field it may write: the program, too, writes
// only what changed, so that the keys over the others stay untouched. A
// chunk of records is read before any of them is written, as a statement
// reading on past a write to its table would seek its place anew each row.
void BulkChange_Raw(benchmark::State& state) {
  constexpr int kChunk = 512;
  world();
  if (BenchServer()) return state.SkipWithError("a reference of the file");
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
    sqlite3_stmt* read =
        raw.prepare("SELECT " + raw.sql->selectList + " FROM " + raw.sql->table + " WHERE " +
                    (numbered.empty() ? "" : numbered + " AND ") +
                    "(NUMBER,_id) > (?1,?2) ORDER BY NUMBER,_id LIMIT " + std::to_string(kChunk));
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
BENCHMARK(PageUp_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageUp_Work)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(End_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(End_Work)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BulkChange_Raw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BulkChange_Work)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Work", "Raw"); }
