// Posting a stock document of 10,000 lines over 100 goods items, against
// raw SQLite on a connection of its own, set as the program's, doing the
// same row reads and updates in one transaction: each line read in order,
// its goods item read and its stock written, the line written with its move
// date, the document written: of each record the fields that changed, as
// the program writes them. Each iteration flips the document (posts,
// then undoes), as the program does.
//
// Goal: the posting within twice the raw figure.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/posting_document.h"
#include "core/tables.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/stock_posting.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"

namespace {

constexpr int kLines = 10'000;
constexpr int kGoods = 100;

struct World : TablesWorld {
  World() : TablesWorld("bench-posting") { document = MakePostingDocument(kLines, kGoods); }
  Long document = 0;
};

World& world() { return TheWorld<World>(); }

void BM_Posting_Program(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    Shet().clear();
    Shet().rec.NUMBER = w.document;
    must(Shet().tryFetch(SHE::BY_NUMBER));
    auto start = std::chrono::steady_clock::now();
    if (MoveDocument({}, nullptr) != PostingOutcome::Done) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_Posting_Program)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Posting_Raw(benchmark::State& state) {
  World& w = world();
  RawConnection raw;
  raw.open();
  auto spisok = tableSql(SpisokTable), tovar = tableSql(TovarTable), shet = tableSql(ShetTable);
  sqlite3_stmt* lines =
      raw.prepare("SELECT " + spisok->selectList + " FROM " + spisok->table + " WHERE NUMBER=? AND " +
                  spisok->keyCondition[SPI::BY_NUMBER] + " ORDER BY NUMBER,NPP,_id");
  sqlite3_stmt* goods =
      raw.prepare("SELECT " + tovar->selectList + " FROM " + tovar->table + " WHERE NUMBER=?");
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
    const bool posting = doc.SPISANO == 0;
    SumNDS(doc, {}, 1);
    sqlite3_bind_int(lines, 1, w.document);
    while (sqlite3_step(lines) == SQLITE_ROW) {
      SpisokRecord line;
      readRecord(lines, 2, &line, *spisok);
      const SpisokRecord lineRead = line;
      const int64_t id = sqlite3_column_int64(lines, 0), version = sqlite3_column_int64(lines, 1);
      CalcSpisok(line, SetUp().rec, 1, 1);
      TovarRecord item;
      sqlite3_bind_int(goods, 1, line.TOVAR);
      if (sqlite3_step(goods) == SQLITE_ROW) {
        readRecord(goods, 2, &item, *tovar);
        const TovarRecord itemRead = item;
        const int64_t goodsId = sqlite3_column_int64(goods, 0), goodsVersion = sqlite3_column_int64(goods, 1);
        sqlite3_reset(goods);
        item.KOLVO = Decimal(item.KOLVO) + (posting ? -Decimal(line.KOLVO) : Decimal(line.KOLVO));
        raw.updateChanged(&item, &itemRead, *tovar, goodsId, goodsVersion);
      } else {
        sqlite3_reset(goods);
      }
      line.D_MOVE = posting ? doc.DATE_N : Date();
      SumNDS(doc, line, 2);
      raw.updateChanged(&line, &lineRead, *spisok, id, version);
    }
    sqlite3_reset(lines);
    doc.SPISANO = posting ? 1 : 0;
    raw.updateChanged(&doc, &docRead, *shet, docId, docVersion);
    raw.exec("COMMIT");
    state.SetIterationTime(secondsSince(start));
  }
  for (sqlite3_stmt* st : {lines, goods, document}) sqlite3_finalize(st);
  raw.close();
}
BENCHMARK(BM_Posting_Raw)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Program", "Raw"); }
