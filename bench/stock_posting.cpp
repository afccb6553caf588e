// Posting a stock document of 10,000 lines over 100 goods items, against
// raw SQLite on the same connection doing the same row reads and updates
// in one transaction: each line read in order, its goods item read and its
// stock written, the line written with its move date, the document
// written. Each iteration flips the document (posts, then undoes), as the
// program does.
//
// Goal: the posting within twice the raw figure.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "core/load_setup.h"
#include "core/tables.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/stock_posting.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 10'000;
constexpr int kGoods = 100;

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
    Transaction tx({&Shet().file(), &Spisok().file(), &Tovar().file(), &Kass().file(), &Bank().file()},
                   std::chrono::seconds(5));
    for (int i = 0; i < kGoods; ++i) {
      Tovar().clear();
      Tovar().rec.NAME = "Товар " + std::to_string(i);
      Tovar().rec.KOLVO = 1'000'000;
      Tovar().primeAutoInc();
    }
    Shet().clear();
    Shet().rec.ACTIONX = 1;
    Shet().rec.DATEX = Shet().rec.DATE_N = Date::fromYmd(2007, 11, 5);
    Shet().rec.YEAR = 2007;
    Shet().primeAutoInc();
    document = Shet().rec.NUMBER;
    ShetRecord totals;
    for (int i = 0; i < kLines; ++i) {
      SpisokRecord& l = Spisok().rec;
      Spisok().clear();
      l.NUMBER = document;
      l.NPP = i + 1;
      l.TOVAR = 1 + i % kGoods;
      l.NAME = "Гвозди строительные " + std::to_string(i);
      l.KOLVO = 1 + i % 7;
      l.PRICE = Decimal::fromUnits(1000 + i, 2);
      l.NDS = 20;
      l.CALC = 2;
      CalcSpisok(l, SetUp().rec, 1, 1);
      Spisok().file().add();
      SumNDS(totals, l, 2);
    }
    Shet().rec.S1 = totals.S1;
    Shet().rec.CALCREC = totals.CALCREC;
    Shet().tryUpdate();
    tx.commit();
  }
  ScratchFolder scratch{"bench-posting"};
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

void BM_Posting_Program(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    Shet().clear();
    Shet().rec.NUMBER = w.document;
    Shet().tryFetch(SHE::BY_NUMBER);
    auto start = std::chrono::steady_clock::now();
    if (MoveDocument({}, nullptr) != PostingOutcome::Done) std::abort();
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
  }
}
BENCHMARK(BM_Posting_Program)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_Posting_Raw(benchmark::State& state) {
  World& w = world();
  auto spisok = tableSql(SpisokTable), tovar = tableSql(TovarTable), shet = tableSql(ShetTable);
  sqlite3_stmt* lines = prepare("SELECT " + spisok->selectList + " FROM " + spisok->table +
                                " WHERE NUMBER=? AND " + spisok->keyCondition[SPI::BY_NUMBER] +
                                " ORDER BY NUMBER,NPP,_id");
  sqlite3_stmt* goods = prepare("SELECT " + tovar->selectList + " FROM " + tovar->table + " WHERE NUMBER=?");
  sqlite3_stmt* document = prepare("SELECT " + shet->selectList + " FROM " + shet->table + " WHERE NUMBER=?");
  sqlite3_stmt* updateLine = prepare(spisok->update);
  sqlite3_stmt* updateGoods = prepare(tovar->update);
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
    const bool posting = doc.SPISANO == 0;
    SumNDS(doc, {}, 1);
    sqlite3_bind_int(lines, 1, w.document);
    while (sqlite3_step(lines) == SQLITE_ROW) {
      SpisokRecord line;
      readRecord(lines, 2, &line, *spisok);
      const int64_t id = sqlite3_column_int64(lines, 0), version = sqlite3_column_int64(lines, 1);
      CalcSpisok(line, SetUp().rec, 1, 1);
      TovarRecord item;
      sqlite3_bind_int(goods, 1, line.TOVAR);
      if (sqlite3_step(goods) == SQLITE_ROW) {
        readRecord(goods, 2, &item, *tovar);
        const int64_t goodsId = sqlite3_column_int64(goods, 0), goodsVersion = sqlite3_column_int64(goods, 1);
        sqlite3_reset(goods);
        item.KOLVO = Decimal(item.KOLVO) + (posting ? -Decimal(line.KOLVO) : Decimal(line.KOLVO));
        update(updateGoods, &item, *tovar, goodsId, goodsVersion);
      } else {
        sqlite3_reset(goods);
      }
      line.D_MOVE = posting ? doc.DATE_N : Date();
      SumNDS(doc, line, 2);
      update(updateLine, &line, *spisok, id, version);
    }
    sqlite3_reset(lines);
    doc.SPISANO = posting ? 1 : 0;
    update(updateDoc, &doc, *shet, docId, docVersion);
    sqlite3_exec(connection(), "COMMIT", nullptr, nullptr, nullptr);
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
  }
  for (sqlite3_stmt* st : {lines, goods, document, updateLine, updateGoods, updateDoc}) sqlite3_finalize(st);
}
BENCHMARK(BM_Posting_Raw)->Arg(kLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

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
