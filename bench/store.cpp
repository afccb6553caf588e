// The file layer against SQLite used directly, on the same data in the same
// run, at 10,000, 100,000 and 1,000,000 records so that growth shows:
//   AddStream       document lines (Spisok) added in stream mode;
//   NextByKey       the lines walked in the order of a key;
//   GetByUniqueKey  payment kinds (Chem) fetched one by one, at random, by
//                   their number (the primary key: unique).
//
// The raw side does exactly the program's work with the program's settings:
// the layer's own schema (its CREATE statements: the same indexes, partial
// conditions and collation), a connection set up as the layer sets up its
// own (WAL, every commit synced, the same page cache in the same process,
// each side measured with SQLite's memory left to it),
// one transaction for the adds as stream mode has, one statement stepped
// through the whole walk, the same decoding into the record. What the
// comparison shows is what the layer adds on top: binding from the record,
// the read-ahead with its key-set re-queries and change checks, the row
// versions and the bookkeeping of positions.
//
// Goal: the layer within 1.2 times raw SQLite at a million records, and both
// growing linearly.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "bench/must.h"
#include "bench/ratios.h"
#include "core/dict/references.h"
#include "core/dict/stock.h"
#include "platform/runtime/codepage.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/table_sql.h"
#include "platform/store/view_reader.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLinesPerDocument = 8;

// Runs in a folder of its own, removed at exit.
ScratchFolder& folder() {
  static ScratchFolder f("bench-store");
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

void fillKind(ChemRecord& r, int i) {
  r = ChemRecord{};
  r.NUMBER = i + 1;
  r.NAME = "Вид платежа " + std::to_string((int64_t(i) * 7919) % 1000003);
}

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

// ---- the raw side -------------------------------------------------------------

struct Raw {
  sqlite3* db = nullptr;
  std::shared_ptr<const TableSql> lines = tableSql(SpisokTable);
  std::shared_ptr<const TableSql> kinds = tableSql(ChemTable);
  sqlite3_stmt* insertLine = nullptr;
  sqlite3_stmt* insertKind = nullptr;
  sqlite3_stmt* walk = nullptr;
  sqlite3_stmt* get = nullptr;

  explicit Raw(const fs::path& file) {
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                    nullptr);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_create_collation_v2(db, kRussianCollation, SQLITE_UTF8, nullptr, collate, nullptr);
    sqlite3_busy_timeout(db, 5000);
    std::string setup = "PRAGMA cache_size=-" + std::to_string(kPageCacheBytes / 1024) +
                        ";PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL;";
    sqlite3_exec(db, setup.c_str(), nullptr, nullptr, nullptr);
    for (auto* t : {lines.get(), kinds.get()}) {
      sqlite3_exec(db, t->createTable(sqlDialect(SqlEngine::File)).c_str(), nullptr, nullptr, nullptr);
      for (auto& index : t->createIndex) sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_prepare_v2(db, lines->insert.c_str(), -1, &insertLine, nullptr);
    sqlite3_prepare_v2(db, kinds->insert.c_str(), -1, &insertKind, nullptr);
    std::string from = "SELECT " + lines->selectList + " FROM " + lines->table + " WHERE " +
                       lines->keyCondition[SPI::BY_NUMBER];
    sqlite3_prepare_v2(db, (from + " ORDER BY \"NUMBER\",\"NPP\",_id").c_str(), -1, &walk, nullptr);
    std::string byNumber = "SELECT " + kinds->selectList + " FROM " + kinds->table + " WHERE " +
                           kinds->keyCondition[CHE::BY_NUMBER] + " AND \"NUMBER\"=?";
    sqlite3_prepare_v2(db, byNumber.c_str(), -1, &get, nullptr);
  }

  void emptyLines() { sqlite3_exec(db, "DELETE FROM \"Spisok\"", nullptr, nullptr, nullptr); }

  void fillLines(int n) {
    SpisokRecord line;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < n; ++i) {
      fillLine(line, i);
      sqlite3_bind_int64(insertLine, 1, i + 1);
      bindRecord(insertLine, 2, &line, *lines);
      if (sqlite3_step(insertLine) != SQLITE_DONE) std::abort();
      sqlite3_reset(insertLine);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }

  void fillKinds(int n) {
    ChemRecord kind;
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < n; ++i) {
      fillKind(kind, i);
      sqlite3_bind_int64(insertKind, 1, i + 1);
      bindRecord(insertKind, 2, &kind, *kinds);
      if (sqlite3_step(insertKind) != SQLITE_DONE) std::abort();
      sqlite3_reset(insertKind);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
};

// ---- the layer's side -------------------------------------------------------------

struct Layer {
  SpisokRecord line;
  TableFile lines{SpisokTable, &line};
  ChemRecord kind;
  TableFile kinds{ChemTable, &kind};

  explicit Layer(const fs::path& in) {
    fs::current_path(in);
    if (lines.open() != Status::Ok || kinds.open() != Status::Ok) std::abort();
  }

  void emptyLines() { must(lines.empty()); }

  void fillLines(int n) {
    if (lines.stream() != Status::Ok) std::abort();
    for (int i = 0; i < n; ++i) {
      fillLine(line, i);
      if (lines.add() != Status::Ok) std::abort();
    }
    if (lines.flush() != Status::Ok) std::abort();
  }

  void fillKinds(int n) {
    if (kinds.stream() != Status::Ok) std::abort();
    for (int i = 0; i < n; ++i) {
      fillKind(kind, i);
      if (kinds.add() != Status::Ok) std::abort();
    }
    if (kinds.flush() != Status::Ok) std::abort();
  }
};

// One folder per size: the layer's work.db and the raw side's raw.db.
struct World {
  int size;
  fs::path path;
  std::unique_ptr<Layer> layer;
  std::unique_ptr<Raw> raw;
  bool kindsFilled = false;

  explicit World(int n) : size(n) {
    path = folder().path() / std::to_string(n);
    fs::create_directories(path);
    layer = std::make_unique<Layer>(path);
    raw = std::make_unique<Raw>(path / "raw.db");
  }
  void ensureLines() {
    if (layer->lines.records() != size) {
      layer->emptyLines();
      layer->fillLines(size);
    }
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(raw->db, "SELECT count(*) FROM \"Spisok\"", -1, &count, nullptr);
    sqlite3_step(count);
    if (sqlite3_column_int(count, 0) != size) {
      raw->emptyLines();
      raw->fillLines(size);
    }
    sqlite3_finalize(count);
  }
  void ensureKinds() {
    if (kindsFilled) return;
    layer->fillKinds(size);
    raw->fillKinds(size);
    kindsFilled = true;
  }
  // Both sides share the process's limit on SQLite's memory (the program's
  // own, for all its connections together): the page cache the side that
  // ran before still holds would leave the other too little at a million
  // records, and every side is measured with the room to itself.
  void roomFor(bool layerSide) {
    sqlite3_db_release_memory(layerSide ? raw->db : layer->kinds.database()->handle());
  }
};

World& world(int n) {
  static std::map<int, std::unique_ptr<World>> worlds;
  auto& w = worlds[n];
  if (!w) w = std::make_unique<World>(n);
  return *w;
}

// ---- benchmarks ----------------------------------------------------------------

// Each round adds to an empty table; emptying it is not timed.
void AddStream_Raw(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    w.raw->emptyLines();
    state.ResumeTiming();
    w.raw->fillLines(w.size);
  }
  state.SetItemsProcessed(state.iterations() * w.size);
}

void AddStream_Layer(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    w.layer->emptyLines();
    state.ResumeTiming();
    w.layer->fillLines(w.size);
  }
  state.SetItemsProcessed(state.iterations() * w.size);
}

void NextByKey_Raw(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  w.ensureLines();
  w.roomFor(false);
  Raw& r = *w.raw;
  SpisokRecord line;
  for (auto _ : state) {
    int64_t n = 0;
    while (sqlite3_step(r.walk) == SQLITE_ROW) {
      readRecord(r.walk, 2, &line, *r.lines);
      ++n;
    }
    sqlite3_reset(r.walk);
    if (n != w.size) std::abort();
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations() * w.size);
}

void NextByKey_Layer(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  w.ensureLines();
  w.roomFor(true);
  Layer& l = *w.layer;
  for (auto _ : state) {
    l.lines.setOrder(SPI::BY_NUMBER);
    int64_t n = 0;
    while (l.lines.next() == Status::Ok) ++n;
    if (n != w.size) std::abort();
    benchmark::DoNotOptimize(l.line);
  }
  state.SetItemsProcessed(state.iterations() * w.size);
}

void GetByUniqueKey_Raw(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  w.ensureKinds();
  w.roomFor(false);
  Raw& r = *w.raw;
  ChemRecord kind;
  std::mt19937 random(7);
  for (auto _ : state) {
    sqlite3_bind_int(r.get, 1, int(random() % w.size) + 1);
    if (sqlite3_step(r.get) != SQLITE_ROW) std::abort();
    readRecord(r.get, 2, &kind, *r.kinds);
    sqlite3_reset(r.get);
    benchmark::DoNotOptimize(kind);
  }
  state.SetItemsProcessed(state.iterations());
}

void GetByUniqueKey_Layer(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  w.ensureKinds();
  w.roomFor(true);
  Layer& l = *w.layer;
  std::mt19937 random(7);
  for (auto _ : state) {
    l.kind.NUMBER = Long(random() % w.size) + 1;
    if (l.kinds.get(CHE::BY_NUMBER) != Status::Ok) std::abort();
    benchmark::DoNotOptimize(l.kind);
  }
  state.SetItemsProcessed(state.iterations());
}

// Opening a list over all the lines: its first and last pages of 30 rows in
// the order of a key other than the file order. No raw counterpart; the
// figure only has to be far below what a user notices.
void ViewFirstAndLastPage(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  w.ensureLines();
  ViewReader view(w.layer->lines);
  view.order(SPI::BY_TOVAR);
  for (auto _ : state) {
    if (view.page(nullptr, 30, true, nullptr) != 30) std::abort();
    if (view.page(nullptr, 30, false, nullptr) != 30) std::abort();
  }
}

// Each size with as many rounds as it takes to be read with confidence; the
// raw side and the layer's one after the other.
struct Size {
  int rows, addRounds, walkRounds;
};
constexpr Size kSizes[] = {{10'000, 20, 30}, {100'000, 5, 10}, {1'000'000, 2, 3}};

void registerAll() {
  for (const Size& s : kSizes) {
    benchmark::RegisterBenchmark("AddStream_Raw", AddStream_Raw)
        ->Arg(s.rows)
        ->Iterations(s.addRounds)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("AddStream_Layer", AddStream_Layer)
        ->Arg(s.rows)
        ->Iterations(s.addRounds)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("NextByKey_Raw", NextByKey_Raw)
        ->Arg(s.rows)
        ->Iterations(s.walkRounds)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("NextByKey_Layer", NextByKey_Layer)
        ->Arg(s.rows)
        ->Iterations(s.walkRounds)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("GetByUniqueKey_Raw", GetByUniqueKey_Raw)
        ->Arg(s.rows)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("GetByUniqueKey_Layer", GetByUniqueKey_Layer)
        ->Arg(s.rows)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("ViewFirstAndLastPage", ViewFirstAndLastPage)
      ->Arg(1'000'000)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  folder();
  registerAll();
  int rc = RunWithRatios(argc, argv, "Layer", "Raw");
  fs::current_path(fs::temp_directory_path());
  std::fflush(nullptr);
  // The layer's connections end with this thread; the folder goes with the
  // static object after them.
  closeThreadDatabases();
  return rc;
}
