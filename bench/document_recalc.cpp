// Recalculating the prices of a stock document of 10,000 lines by a
// percent, against raw SQLite on the same connection doing the same row
// reads and updates in one transaction: the document read, every line read
// in order, recomputed by the same arithmetic and written, the totals added
// up and the document written.
//
// Goal: the recalculation within twice the raw figure.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "core/load_setup.h"
#include "core/tables.h"
#include "documents/document_recalc.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 10'000;

struct World {
  World() {
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    InstallThreadDictionary();
    std::promise<void> one;
    startThread([&](const ThreadParams&) { one.set_value(); });
    one.get_future().wait();
    fs::current_path(folder);
    InitDictionary();
    LoadSetUp();
    Transaction tx({&Shet().file(), &Spisok().file()}, std::chrono::seconds(5));
    Shet().clear();
    Shet().rec.ACTIONX = 1;
    Shet().rec.DATEX = Date::fromYmd(2007, 11, 5);
    Shet().rec.YEAR = 2007;
    Shet().primeAutoInc();
    document = Shet().rec.NUMBER;
    ShetRecord totals;
    for (int i = 0; i < kLines; ++i) {
      SpisokRecord& l = Spisok().rec;
      Spisok().clear();
      l.NUMBER = document;
      l.NPP = i + 1;
      l.TOVAR = 1 + i % 100;
      l.NAME = "Гвозди строительные " + std::to_string(i);
      l.KOLVO = 1 + i % 7;
      l.PRICE = Decimal::fromUnits(1000 + i, 2);
      l.NDS = 20;
      l.CALC = Byte(1 + i % 4);
      CalcSpisok(l, SetUp().rec, 1, 1);
      Spisok().file().add();
      SumNDS(totals, l, 2);
    }
    Shet().rec.S1 = totals.S1;
    Shet().rec.CALCREC = totals.CALCREC;
    Shet().tryUpdate();
    tx.commit();
  }
  ScratchFolder scratch{"bench-recalc"};
  fs::path folder = scratch.path();
  Long document = 0;
};

World* built = nullptr;
World& world() {
  if (!built) built = new World;
  return *built;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

sqlite3* connection() { return Shet().file().database()->handle(); }

sqlite3_stmt* prepare(const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(connection(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) std::abort();
  return st;
}

// Each iteration raises every price by 1 %, as the window's tab 2 does.
void BM_Recalc_Program(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    Shet().clear();
    Shet().rec.NUMBER = w.document;
    Shet().tryFetch(SHE::BY_NUMBER);
    auto start = std::chrono::steady_clock::now();
    if (RecalcDocument({.way = 2, .percent = 1}).outcome != RecalcOutcome::Done) std::abort();
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
  }
}
BENCHMARK(BM_Recalc_Program)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Recalc_Raw(benchmark::State& state) {
  World& w = world();
  auto spisok = tableSql(SpisokTable), shet = tableSql(ShetTable);
  sqlite3_stmt* lines = prepare("SELECT " + spisok->selectList + " FROM " + spisok->table +
                                " WHERE NUMBER=? AND " + spisok->keyCondition[SPI::BY_NUMBER] +
                                " ORDER BY NUMBER,NPP,_id");
  sqlite3_stmt* document = prepare("SELECT " + shet->selectList + " FROM " + shet->table + " WHERE NUMBER=?");
  sqlite3_stmt* updateLine = prepare(spisok->update);
  sqlite3_stmt* updateDoc = prepare(shet->update);
  auto update = [](sqlite3_stmt* st, const void* rec, const TableSql& t, int64_t id, int64_t version) {
    bindRecord(st, 1, rec, t);
    sqlite3_bind_int64(st, int(t.columns.size()) + 1, id);
    sqlite3_bind_int64(st, int(t.columns.size()) + 2, version);
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  };
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    sqlite3_exec(connection(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    ShetRecord doc;
    sqlite3_bind_int(document, 1, w.document);
    if (sqlite3_step(document) != SQLITE_ROW) std::abort();
    readRecord(document, 2, &doc, *shet);
    const int64_t docId = sqlite3_column_int64(document, 0), docVersion = sqlite3_column_int64(document, 1);
    sqlite3_reset(document);
    SumNDS(doc, {}, 1);
    sqlite3_bind_int(lines, 1, w.document);
    while (sqlite3_step(lines) == SQLITE_ROW) {
      SpisokRecord line;
      readRecord(lines, 2, &line, *spisok);
      const int64_t id = sqlite3_column_int64(lines, 0), version = sqlite3_column_int64(lines, 1);
      CalcSpisokByRatio(line, SetUp().rec, 101, 100);
      SumNDS(doc, line, 2);
      update(updateLine, &line, *spisok, id, version);
    }
    sqlite3_reset(lines);
    update(updateDoc, &doc, *shet, docId, docVersion);
    sqlite3_exec(connection(), "COMMIT", nullptr, nullptr, nullptr);
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
  }
  for (sqlite3_stmt* st : {lines, document, updateLine, updateDoc}) sqlite3_finalize(st);
}
BENCHMARK(BM_Recalc_Raw)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

#include "bench/ratios.h"

int main(int argc, char** argv) {
  const int result = RunWithRatios(argc, argv, "Program", "Raw");
  if (built) {
    KillDictionary();
    closeThreadDatabases();
    fs::current_path(fs::temp_directory_path());
    delete built;
    built = nullptr;
  }
  return result;
}
