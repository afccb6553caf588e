// The goods picking list of a stock document over 100,000 goods priced by a
// price kind's formula: the window opened to its first page, every row
// priced, its unit joined and its free stock shown. Against raw SQLite in
// the same run: a connection of its own to the same file reading the same
// page in name order with every column decoded, each row's unit read by
// its key, and the same formula evaluated on each row's values.
//
// Beside them the floor under every window procedure's open (a thread with
// its tables and an empty window). Goal: at most twice the raw work, the
// list's open taken less that floor.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/list_fills.h"
#include "core/tables.h"
#include "directories/price_calc.h"
#include "documents/goods_picking.h"
#include "platform/runtime/codepage.h"
#include "platform/store/table_sql.h"
#include "platform/ui/window_controller.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kGoods = 100'000;
constexpr int kPage = 16;
constexpr int kUnits = 20;
constexpr const char* kTitle = "Выписка товаров по текущему виду цены";

struct World : BenchWorld {
  World() : BenchWorld("bench-goods-picking", fill) {}

  static void fill() {
    fillRetailPriceKind();
    // The tables the window opens besides, as a working database has them.
    for (TableAccessBase* table :
         {static_cast<TableAccessBase*>(&Spisok()), static_cast<TableAccessBase*>(&Shet()),
          static_cast<TableAccessBase*>(&TovarPrice()), static_cast<TableAccessBase*>(&Packaging()),
          static_cast<TableAccessBase*>(&Cuue()), static_cast<TableAccessBase*>(&Made()),
          static_cast<TableAccessBase*>(&TVid()), static_cast<TableAccessBase*>(&Sclad()),
          static_cast<TableAccessBase*>(&NamePrice())})
      must(table->open());
    auto& units = Ediniza();
    char text[80];
    must(fillTable(units.file(), kUnits, [&](int i) {
      units.rec.NUMBER = i + 1;
      std::snprintf(text, sizeof text, "е%02d", i);
      units.rec.NAME = text;
    }));
    auto& tovar = Tovar();
    must(fillTable(tovar.file(), kGoods, [&](int i) {
      TovarRecord& g = tovar.rec;
      g.NUMBER = i + 1;
      std::snprintf(text, sizeof text, "Товар %06d", int((long long)i * 7919 % kGoods));
      g.NAME = text;
      g.ED = i % kUnits + 1;
      g.VALUTA = 2;
      g.PRICE = Decimal::fromUnits(100 + i % 5000 * 37, 2);
      g.CALC = 2 + i % 3;
      g.NDS = 20;
      g.FN = 1;
      g.NAZENKA = 10;
      g.KOLVO = Decimal(i % 7 - 2);
      g.REZERV = Decimal(i % 3);
      g.USLUGA = i % 20 == 0;
    }));
  }
};

World& world() { return TheWorld<World>(); }

double since(std::chrono::steady_clock::time_point start) { return secondsSince(start); }

// ---- the program ------------------------------------------------------------------

void OpenToFirstPage_Work(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    startThread([] {
      Byte reload = 0, remember = 0;
      Long kind = 1;
      Decimal remembered;
      Browse_TLoad(reload, kind, remember, remembered);
    });
    int win = driver.waitWindow(kTitle);
    driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == kPage; });
    state.SetIterationTime(since(start));
    CloseAndWait(driver, win);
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

// The formula's values of a row as the price evaluation takes them.
Decimal priced(const TovarRecord& g) {
  const Decimal vat = g.CALC == 2 ? Decimal::divide(Decimal(g.NDS) + 100, 100, 4) : Decimal(1);
  PriceFormulaValues v;
  v.P = (Decimal(g.PRICE) * vat).withScale(2);
  v.N = Decimal::divide(v.P * Decimal(g.NAZENKA), 100, 12);
  v.S = Decimal(g.SSCIDKA);
  v.K = g.KOLVO;
  v.R = g.REZERV;
  v.A = g.NDS;
  v.U = g.USLUGA;
  v.Z = g.NGPRICE;
  const formula::Result r = EvaluatePriceFormula(kRetailFormula, v);
  return r.value.withScale(2);
}

void OpenToFirstPage_Raw(benchmark::State& state) {
  world();
  std::shared_ptr<const TableSql> goods = tableSql(TovarTable), units = tableSql(EdinizaTable);
  TovarRecord rec{};
  EdinizaRecord unit{};
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, collate);
    const std::string& named = goods->keyCondition[TOV::BY_NAME];
    sqlite3_stmt* page = nullptr;
    sqlite3_stmt* byNumber = nullptr;
    sqlite3_prepare_v2(
        db,
        ("SELECT " + goods->selectList + " FROM " + goods->table + (named.empty() ? "" : " WHERE " + named) +
         " ORDER BY NAME,_id LIMIT " + std::to_string(kPage))
            .c_str(),
        -1, &page, nullptr);
    sqlite3_prepare_v2(
        db, ("SELECT " + units->selectList + " FROM " + units->table + " WHERE NUMBER = ?1").c_str(), -1,
        &byNumber, nullptr);
    if (!page || !byNumber) std::abort();
    int rows = 0;
    while (sqlite3_step(page) == SQLITE_ROW) {
      readRecord(page, 2, &rec, *goods);
      sqlite3_bind_int64(byNumber, 1, rec.ED);
      if (sqlite3_step(byNumber) == SQLITE_ROW) readRecord(byNumber, 2, &unit, *units);
      sqlite3_reset(byNumber);
      benchmark::DoNotOptimize(priced(rec));
      benchmark::DoNotOptimize(Decimal(rec.KOLVO) - Decimal(rec.REZERV));
      benchmark::DoNotOptimize(unit);
      ++rows;
    }
    sqlite3_finalize(page);
    sqlite3_finalize(byNumber);
    sqlite3_close(db);
    if (rows != kPage) std::abort();
  }
}

BENCHMARK(Floor_ThreadAndWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenToFirstPage_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenToFirstPage_Work)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Work", "Raw"); }
