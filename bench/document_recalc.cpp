// Recalculating the prices of a stock document of 10,000 lines by a
// percent, against raw SQLite on a connection of its own, set as the
// program's, doing the same row reads and updates in one transaction: the
// document read, every line read in order, recomputed by the same
// arithmetic and its changed fields written, the totals added up and the
// document's changed fields written.
//
// Goal: the recalculation within twice the raw figure.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/posting_document.h"
#include "core/tables.h"
#include "documents/document_recalc.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/store/table_sql.h"

namespace {

constexpr int kLines = 10'000;

struct World : TablesWorld {
  World() : TablesWorld("bench-recalc") { document = MakePostingDocument(kLines, 100, kCalcInTurn); }
  Long document = 0;
};

World& world() { return TheWorld<World>(); }

// Each iteration raises every price by 1 %, as the window's tab 2 does.
void BM_Recalc_Program(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    Shet().clear();
    Shet().rec.NUMBER = w.document;
    must(Shet().tryFetch(SHE::BY_NUMBER));
    auto start = std::chrono::steady_clock::now();
    if (RecalcDocument({.way = 2, .percent = 1}).outcome != RecalcOutcome::Done) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_Recalc_Program)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Recalc_Raw(benchmark::State& state) {
  World& w = world();
  RawConnection raw;
  raw.open();
  auto spisok = tableSql(SpisokTable), shet = tableSql(ShetTable);
  sqlite3_stmt* lines =
      raw.prepare("SELECT " + spisok->selectList + " FROM " + spisok->table + " WHERE NUMBER=? AND " +
                  spisok->keyCondition[SPI::BY_NUMBER] + " ORDER BY NUMBER,NPP,_id");
  sqlite3_stmt* document =
      raw.prepare("SELECT " + shet->selectList + " FROM " + shet->table + " WHERE NUMBER=?");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    raw.exec("BEGIN IMMEDIATE");
    ShetRecord doc;
    sqlite3_bind_int(document, 1, w.document);
    if (sqlite3_step(document) != SQLITE_ROW) std::abort();
    readRecord(document, 2, &doc, *shet);
    const ShetRecord docRead = doc;
    const int64_t docId = sqlite3_column_int64(document, 0), docVersion = sqlite3_column_int64(document, 1);
    sqlite3_reset(document);
    SumNDS(doc, {}, 1);
    sqlite3_bind_int(lines, 1, w.document);
    while (sqlite3_step(lines) == SQLITE_ROW) {
      SpisokRecord line;
      readRecord(lines, 2, &line, *spisok);
      const SpisokRecord read = line;
      const int64_t id = sqlite3_column_int64(lines, 0), version = sqlite3_column_int64(lines, 1);
      CalcSpisokByRatio(line, SetUp().rec, 101, 100);
      SumNDS(doc, line, 2);
      raw.updateChanged(&line, &read, *spisok, id, version);
    }
    sqlite3_reset(lines);
    raw.updateChanged(&doc, &docRead, *shet, docId, docVersion);
    raw.exec("COMMIT");
    state.SetIterationTime(secondsSince(start));
  }
  for (sqlite3_stmt* st : {lines, document}) sqlite3_finalize(st);
  raw.close();
}
BENCHMARK(BM_Recalc_Raw)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Program", "Raw"); }
