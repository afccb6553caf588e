// The goods list's prints over 100,000 goods: the full price list laid out
// from the list's selection into pages, for a quarter of the goods (one kind
// of four) and for all of them, so that growth shows. Beside the time, the
// process's peak memory during the run (peak_MB), what it grew by over the
// memory before the run (grew_MB: the world's own tables are in both) and
// the pages laid out a second (pages_per_s).
//
// The stock balance's layout over the same goods (…_Layout), with the pages
// laid out a second; its computation against one SQL statement is
// bench_registers'.
//
// Goal: the peak memory flat in the number of goods (within 20 % from the
// quarter to all), since the goods are read group by group as the report
// asks and every finished page goes to the spool.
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
#include "bench/list_fills.h"
#include "bench/process_memory.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/goods_filter.h"
#include "directories/rates.h"
#include "documents/rules/quantity_text.h"
#include "platform/report/engine.h"
#include "platform/report/font.h"
#include "platform/store/table_sql.h"
#include "reports/goods_list_reports.h"
#include "reports/price_lists.h"
#include "reports/stock_balance.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kGoods = 100'000;

struct World : TablesWorld {
  World() : TablesWorld("bench-goods-prints") {
    auto& units = Ediniza();
    must(fillTable(units.file(), 1, [&](int) {
      units.rec.NUMBER = 1;
      units.rec.NAME = "шт";
    }));
    auto& rates = Cuue();
    must(fillTable(rates.file(), 1, [&](int) {
      rates.rec.DATEX = Date::fromYmd(2026, 1, 1);
      rates.rec.CURRENTX = 1;
      rates.rec.KURS_UE = Decimal::fromUnits(9250, 2);
      rates.rec.PROC_UE = Decimal::fromUnits(150, 2);
    }));
    auto& goods = Tovar();
    must(fillTable(goods.file(), kGoods, [&](int i) {
      TovarRecord& t = goods.rec;
      t.NUMBER = i + 1;
      t.NAME = "Товар хозяйственный номер " + std::to_string(kGoods - i) + " в упаковке производителя";
      t.ED = 1;
      t.TVID = i % 4 == 0 ? 1 : 2;
      t.PRICE = Decimal::fromUnits((int64_t(i) * 7919) % 10'000'000 + 1, 2);
      t.KOLVO = Decimal(i % 50);
      t.REZERV = Decimal(i % 3);
      t.VALUTA = 2;
      t.CALC = 2 + i % 2;
      t.NDS = 20;
    }));
  }
};

void BM_PriceList_Program(benchmark::State& state) {
  TheWorld<World>();
  const bool all = state.range(0) == kGoods;
  const GoodsSelection selection{.tab = 1, .byKind = Byte(all ? 0 : 1), .kind = 1};
  TimeLayouts(
      state,
      [&] {
        GoodsReportTables tables;
        LoadSetUp();
        PriceList list(PriceList::kFull, BuildPar1(selection, kPar1Long), BuildPar2(selection));
        if (!list.prepare()) std::abort();
        const LaidOut laid = LayOut(list);
        if (laid.rows != state.range(0)) std::abort();
        return laid;
      },
      /*grew=*/true);
}

// The goods of the list's selection: all of them, or the kind of a quarter.
GoodsSelection selectionOf(long goods) {
  return {.tab = 1, .formula = kRetailFormula, .byKind = Byte(goods == kGoods ? 0 : 1), .kind = 1};
}

void BM_StockBalance_Layout(benchmark::State& state) {
  TheWorld<World>();
  const GoodsSelection selection = selectionOf(state.range(0));
  TimeLayouts(
      state,
      [&] {
        GoodsReportTables tables;
        LoadSetUp();
        StockBalance balance(BuildPar1(selection, kPar1Long), BuildPar2(selection));
        if (!balance.prepare()) std::abort();
        return LayOut(balance);
      },
      /*grew=*/true);
}

BENCHMARK(BM_PriceList_Program)
    ->Arg(kGoods / 4)
    ->Arg(kGoods)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
#define SIZES ->Arg(kGoods / 4)->Arg(kGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_StockBalance_Layout) SIZES;

}  // namespace

int main(int argc, char** argv) {
  const auto app = LayoutApplication(argc, argv);
  return RunAndClean<World>(argc, argv, "Program", "Raw");
}
