// The file layer against SQLite used directly, on the same data in the same
// run: a million document lines (Spisok) added in stream mode, walked in the
// order of a key, and fetched one by one by the values of a key.
//
// The raw side uses the same schema (the layer's own CREATE statements, so
// the same indexes and collation) in a file of its own, prepared statements
// kept for the whole run, one transaction for the adds, one statement stepped
// through the whole walk, and the same column decoding into the record.
// What the comparison shows is what the layer adds on top: binding from the
// record, the read-ahead with its key-set re-queries and change checks, the
// row versions and the bookkeeping of positions.
//
// Goal: the layer costs at most 1.5 times raw SQLite on each.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/dict/stock.h"
#include "platform/runtime/codepage.h"
#include "platform/store/table_file.h"
#include "platform/store/table_sql.h"
#include "platform/store/view_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 1000000;
constexpr int kLinesPerDocument = 8;

// Runs in a folder of its own, removed at exit.
struct Folder {
  fs::path path;
  Folder() {
    path = fs::temp_directory_path() / ("bench_store." + std::to_string(getpid()));
    fs::create_directories(path);
    fs::current_path(path);
  }
  // Runs after this thread's connections are gone (thread-locals end first).
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

Folder& folder() {
  static Folder f;
  return f;
}

void fillLine(SpisokRecord& r, int i) {
  r = SpisokRecord{};
  r.NUMBER = i / kLinesPerDocument + 1;
  r.NPP = i % kLinesPerDocument + 1;
  r.NAME = "Товар номер " + std::to_string(i % 5000);
  r.TOVAR = i % 5000 + 1;
  r.KOLVO = Decimal::fromUnits(i % 1000 * 1000 + 500, 3);
  r.PRICE = Decimal::fromUnits(123456 + i % 777, 4);
  r.SUMMA = Decimal::fromUnits(int64_t(i) * 37 % 10000000, 2);
  r.NDS = Decimal(20);
  r.VSEGONDS = r.SUMMA;
  r.D_MOVE = Date(75569 + i % 365);
  r.EDINIZA = "шт";
}

// ---- the raw side -------------------------------------------------------------

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)},
                       {static_cast<const char*>(b), size_t(nb)});
}

struct Raw {
  sqlite3* db = nullptr;
  std::shared_ptr<const TableSql> sql = tableSql(SpisokTable);
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* walk = nullptr;
  sqlite3_stmt* get = nullptr;

  Raw() {
    folder();
    sqlite3_open("raw.db", &db);
    sqlite3_create_collation(db, "RU", SQLITE_UTF8, nullptr, collate);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, sql->createTable.c_str(), nullptr, nullptr, nullptr);
    for (auto& index : sql->createIndex) sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, sql->insert.c_str(), -1, &insert, nullptr);
    const std::string& cond = sql->keyCondition[SPI::BY_NUMBER];
    std::string from = "SELECT " + sql->selectList + " FROM " + sql->table + " WHERE " + cond;
    sqlite3_prepare_v2(db, (from + " ORDER BY \"NUMBER\",\"NPP\",_id").c_str(), -1, &walk, nullptr);
    sqlite3_prepare_v2(db, (from + " AND \"NUMBER\"=? AND \"NPP\"=? ORDER BY _id LIMIT 1").c_str(),
                       -1, &get, nullptr);
  }
};

Raw& raw() {
  static Raw r;
  return r;
}

void rawFill() {
  Raw& r = raw();
  SpisokRecord line;
  sqlite3_exec(r.db, "DELETE FROM \"Spisok\"; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (int i = 0; i < kRecords; ++i) {
    fillLine(line, i);
    sqlite3_bind_int64(r.insert, 1, i + 1);
    bindRecord(r.insert, 2, &line, *r.sql);
    if (sqlite3_step(r.insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(r.insert);
  }
  sqlite3_exec(r.db, "COMMIT", nullptr, nullptr, nullptr);
}

// ---- the layer's side -------------------------------------------------------------

struct Layer {
  SpisokRecord line;
  TableFile file{SpisokTable, &line};
  Layer() {
    folder();
    if (file.open() != Status::Ok) std::abort();
  }
};

Layer& layer() {
  static Layer l;
  return l;
}

void layerFill() {
  Layer& l = layer();
  l.file.empty();
  if (l.file.stream() != Status::Ok) std::abort();
  for (int i = 0; i < kRecords; ++i) {
    fillLine(l.line, i);
    if (l.file.add() != Status::Ok) std::abort();
  }
  if (l.file.flush() != Status::Ok) std::abort();
}

void ensureFilled() {
  static bool filled = [] {
    if (layer().file.records() != kRecords) layerFill();
    sqlite3_stmt* count;
    sqlite3_prepare_v2(raw().db, "SELECT count(*) FROM \"Spisok\"", -1, &count, nullptr);
    sqlite3_step(count);
    if (sqlite3_column_int(count, 0) != kRecords) rawFill();
    sqlite3_finalize(count);
    return true;
  }();
  (void)filled;
}

// ---- benchmarks ----------------------------------------------------------------

void AddStream_Raw(benchmark::State& state) {
  for (auto _ : state) rawFill();
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void AddStream_Layer(benchmark::State& state) {
  for (auto _ : state) layerFill();
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void NextByKey_Raw(benchmark::State& state) {
  ensureFilled();
  Raw& r = raw();
  SpisokRecord line;
  for (auto _ : state) {
    int64_t n = 0;
    while (sqlite3_step(r.walk) == SQLITE_ROW) {
      readRecord(r.walk, 2, &line, *r.sql);
      ++n;
    }
    sqlite3_reset(r.walk);
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void NextByKey_Layer(benchmark::State& state) {
  ensureFilled();
  Layer& l = layer();
  for (auto _ : state) {
    l.file.setOrder(SPI::BY_NUMBER);
    int64_t n = 0;
    while (l.file.next() == Status::Ok) ++n;
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(l.line);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void GetByKey_Raw(benchmark::State& state) {
  ensureFilled();
  Raw& r = raw();
  SpisokRecord line;
  std::mt19937 random(7);
  for (auto _ : state) {
    int i = int(random() % kRecords);
    sqlite3_bind_int(r.get, 1, i / kLinesPerDocument + 1);
    sqlite3_bind_int(r.get, 2, i % kLinesPerDocument + 1);
    if (sqlite3_step(r.get) != SQLITE_ROW) std::abort();
    readRecord(r.get, 2, &line, *r.sql);
    sqlite3_reset(r.get);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}

void GetByKey_Layer(benchmark::State& state) {
  ensureFilled();
  Layer& l = layer();
  std::mt19937 random(7);
  for (auto _ : state) {
    int i = int(random() % kRecords);
    l.line.NUMBER = i / kLinesPerDocument + 1;
    l.line.NPP = i % kLinesPerDocument + 1;
    if (l.file.get(SPI::BY_NUMBER) != Status::Ok) std::abort();
    benchmark::DoNotOptimize(l.line);
  }
  state.SetItemsProcessed(state.iterations());
}

// Opening a list over the million lines: its first and last pages of 30 rows
// in the order of a key other than the file order. No raw counterpart; the
// figure only has to be far below what a user notices.
void ViewFirstAndLastPage_Layer(benchmark::State& state) {
  ensureFilled();
  Layer& l = layer();
  ViewReader view(l.file);
  view.order(SPI::BY_TOVAR);
  for (auto _ : state) {
    if (view.page(nullptr, 30, true, nullptr) != 30) std::abort();
    if (view.page(nullptr, 30, false, nullptr) != 30) std::abort();
  }
}

BENCHMARK(AddStream_Raw)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(AddStream_Layer)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(NextByKey_Raw)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(NextByKey_Layer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(GetByKey_Raw)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(GetByKey_Layer)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ViewFirstAndLastPage_Layer)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
