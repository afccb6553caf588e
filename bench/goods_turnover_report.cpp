// The goods and services turnover register over 100,000 posted stock-document
// lines (one a document, issues and receipts in turn, one document in a
// hundred a return) of 5,000 goods and 2,000 counterparties, both directions
// and every operation printed; the period holding the first 10,000 lines or
// all of them, so that growth shows. Its computation (everything before the
// layout: the period's lines read in move-date order with their goods card,
// document and counterparty, the filters applied, each line's price and
// operation worked out) against raw SQLite on a connection of its own doing
// the same reads; beside it the process's peak memory (peak_MB). The layout
// of the same lines into pages (the engine's pages a second, pages_per_s) is
// timed apart (…_Layout).
//
// Goal: the computation within twice the raw figure, growing as it does;
// the peak memory flat (within 20 %) from the shorter period to the longer.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/layout_application.h"
#include "bench/layout_runs.h"
#include "bench/process_memory.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/report/engine.h"
#include "platform/store/table_sql.h"
#include "reports/goods_turnover.h"
#include "reports/goods_turnover_register.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kLines = 100'000, kGoods = 5'000, kParties = 2'000, kDays = 1'000;
const Date kFirstDay = Date::fromYmd(2006, 1, 1);

Date dayOf(int i) { return kFirstDay + int(int64_t(i) * kDays / kLines); }
// The period holding the first `lines` lines.
Date periodEnd(int lines) { return dayOf(lines - 1); }

struct World : TablesWorld {
  World() : TablesWorld("bench-goods-turnover-report") {
    auto& setup = SetUp();
    must(fillTable(setup.file(), 1, [&](int) {
      setup.rec.NUMBER = 1;
      setup.rec.CURRENTX = 1;
      setup.rec.SETPRICE = 1;
      setup.rec.SETKOLVO = 1;
    }));
    auto& clients = Clients();
    must(fillTable(clients.file(), kParties, [&](int i) {
      clients.rec.NOMER = i + 1;
      clients.rec.PAY = "ООО \"Контрагент " + std::to_string(kParties - i) + "\"";
    }));
    auto& goods = Tovar();
    must(fillTable(goods.file(), kGoods, [&](int i) {
      goods.rec.NUMBER = i + 1;
      goods.rec.NAME = "Товар хозяйственный номер " + std::to_string(i + 1);
      goods.rec.TVID = i % 4 + 1;
    }));
    auto& shet = Shet();
    must(fillTable(shet.file(), kLines, [&](int i) {
      ShetRecord& d = shet.rec;
      d.NUMBER = d.NOMER = i + 1;
      d.ACTIONX = Byte(1 + i % 2);
      d.FLAGBACK = Byte(i % 100 == 99);
      d.DATEX = dayOf(i);
      d.YEAR = d.DATEX.year();
      d.PAY = 1;
      d.POTREB = i % kParties + 1;
      d.SPISANO = 1;
    }));
    auto& spisok = Spisok();
    must(fillTable(spisok.file(), kLines, [&](int i) {
      SpisokRecord& l = spisok.rec;
      l.NUMBER = i + 1;
      l.NPP = 1;
      l.TOVAR = i % kGoods + 1;
      l.NAME = "Товар хозяйственный номер " + std::to_string(l.TOVAR) + " в упаковке производителя";
      l.KOLVO = Decimal(i % 7 + 1);
      l.VSEGONDS = Decimal::fromUnits(int64_t(i) * 1000 + 1, 2);
      l.EDINIZA = "шт.";
      l.D_MOVE = dayOf(i);
    }));
    for (TableObject* t :
         std::initializer_list<TableObject*>{&Spisok(), &Shet(), &Clients(), &Tovar(), &Vid(), &TVid(),
                                             &Sclad(), &Made(), &NamePrice(), &TovarPrice(), &SetUp()})
      if (t->open() != Status::Ok) std::abort();
    LoadSetUp();
  }
};

World& world() { return TheWorld<World>(); }

// The register of every line of the period, as Report_Move makes it.
struct Register {
  TurnoverRegister r;
  explicit Register(int lines) : r(false, 1, 2, kFirstDay, periodEnd(lines), 0) { r.prepare(); }
};

void BM_TurnoverReport_Program(benchmark::State& state) {
  world();
  const int lines = int(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    long rows = 0;
    {
      Register g(lines);
      if (!g.r.source().open()) std::abort();
      while (g.r.source().next())
        if (g.r.compute()) ++rows;
      g.r.source().close();
    }
    state.SetIterationTime(secondsSince(start));
    peak = std::max(peak, memoryMb("VmHWM:"));
    if (rows != lines) std::abort();
  }
  state.counters["peak_MB"] = peak;
}

void BM_TurnoverReport_Layout(benchmark::State& state) {
  world();
  const int lines = int(state.range(0));
  TimeLayouts(state, [&] {
    Register g(lines);
    return LayOut(g.r);
  });
}

// ---- raw SQLite ----------------------------------------------------------------

void BM_TurnoverReport_Raw(benchmark::State& state) {
  world();
  const int lines = int(state.range(0));
  const auto spisok = tableSql(SpisokTable), shet = tableSql(ShetTable), clients = tableSql(ClientsTable),
             tovar = tableSql(TovarTable);
  const std::string& condition = spisok->keyCondition[SPI::BY_MOVE];
  RawConnection db;
  db.open();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN");
    sqlite3_stmt* st = db.prepare("SELECT " + spisok->selectList + " FROM " + spisok->table +
                                  " WHERE D_MOVE>=?1 AND D_MOVE<=?2" +
                                  (condition.empty() ? "" : " AND " + condition) + " ORDER BY D_MOVE,_id");
    sqlite3_stmt* goods = db.prepare(RawConnection::selectBy(*tovar, "NUMBER", TOV::BY_NUMBER));
    sqlite3_stmt* document = db.prepare(RawConnection::selectBy(*shet, "NUMBER", SHE::BY_NUMBER));
    sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    sqlite3_bind_int64(st, 1, kFirstDay.number());
    sqlite3_bind_int64(st, 2, periodEnd(lines).number());
    SpisokRecord l;
    TovarRecord t;
    ShetRecord d;
    ClientsRecord c;
    long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &l, *spisok);
      partner(goods, l.TOVAR, t, *tovar);
      partner(document, l.NUMBER, d, *shet);
      partner(party, d.POTREB, c, *clients);
      if (!TurnoverPasses(d.ACTIONX, d.FLAGBACK, 1, 2)) continue;
      benchmark::DoNotOptimize(TurnoverPrice(l.VSEGONDS, l.KOLVO, 1));
      std::string operation = d.ACTIONX == 1 ? "Расход" : "Приход";
      benchmark::DoNotOptimize(operation);
      ++rows;
    }
    for (sqlite3_stmt* s : {st, goods, document, party}) sqlite3_finalize(s);
    db.exec("COMMIT");
    if (rows != lines) std::abort();
    state.SetIterationTime(secondsSince(start));
  }
  db.close();
}

#define SIZES ->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_TurnoverReport_Program) SIZES;
BENCHMARK(BM_TurnoverReport_Raw) SIZES;
BENCHMARK(BM_TurnoverReport_Layout) SIZES;

}  // namespace

int main(int argc, char** argv) {
  const auto app = LayoutApplication(argc, argv);
  return RunAndClean<World>(argc, argv, "Program", "Raw");
}
