// The goods list's prints over 100,000 goods: the full price list laid out
// from the list's selection into pages, for a quarter of the goods (one kind
// of four) and for all of them, so that growth shows. Beside the time, the
// process's peak memory during the run (peak_MB), what it grew by over the
// memory before the run (grew_MB: the world's own tables are in both) and
// the pages laid out a second (pages_per_s).
//
// Goal: the peak memory flat in the number of goods (within 20 % from the
// quarter to all), since the goods are read group by group as the report
// asks and every finished page goes to the spool.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/bench_world.h"
#include "bench/layout_application.h"
#include "bench/process_memory.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/goods_filter.h"
#include "platform/report/engine.h"
#include "platform/report/font.h"
#include "reports/goods_list_reports.h"
#include "reports/price_lists.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kGoods = 100'000;

struct World : TablesWorld {
  World() : TablesWorld("bench-goods-prints") {
    auto& units = Ediniza();
    fillTable(units.file(), 1, [&](int) {
      units.rec.NUMBER = 1;
      units.rec.NAME = "шт";
    });
    auto& goods = Tovar();
    fillTable(goods.file(), kGoods, [&](int i) {
      TovarRecord& t = goods.rec;
      t.NUMBER = i + 1;
      t.NAME = "Товар хозяйственный номер " + std::to_string(kGoods - i) + " в упаковке производителя";
      t.ED = 1;
      t.TVID = i % 4 == 0 ? 1 : 2;
      t.PRICE = Decimal::fromUnits((int64_t(i) * 7919) % 10'000'000 + 1, 2);
      t.KOLVO = Decimal(i % 50);
    });
  }
};

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_PriceList_Program(benchmark::State& state) {
  TheWorld<World>();
  const bool all = state.range(0) == kGoods;
  const GoodsSelection selection{.tab = 1, .byKind = Byte(all ? 0 : 1), .kind = 1};
  double peak = 0, grew = 0;
  int pages = 0;
  double laidOut = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const double before = memoryMb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    long rows = 0;
    {
      GoodsReportTables tables;
      LoadSetUp();
      PriceList list(PriceList::kFull, BuildPar1(selection, kPar1Long), BuildPar2(selection));
      if (!list.prepare()) std::abort();
      report::ReportEngine engine(list.layout);
      if (!list.source().open()) std::abort();
      while (list.source().next()) {
        list.record(engine);
        ++rows;
      }
      list.source().close();
      engine.finish();
      pages = engine.pageCount();
    }
    const double took = seconds(std::chrono::steady_clock::now() - start);
    state.SetIterationTime(took);
    laidOut += took;
    peak = std::max(peak, memoryMb("VmHWM:"));
    grew = std::max(grew, memoryMb("VmHWM:") - before);
    if (rows != state.range(0)) std::abort();
  }
  state.counters["peak_MB"] = peak;
  state.counters["grew_MB"] = grew;
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = pages * double(state.iterations()) / laidOut;
}

BENCHMARK(BM_PriceList_Program)
    ->Arg(kGoods / 4)
    ->Arg(kGoods)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  const auto app = LayoutApplication(argc, argv);
  return RunAndClean<World>(argc, argv, "Program", "Raw");
}
