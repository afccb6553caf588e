// Laying out a long report: pages per second, and the peak memory of the
// run, which must not grow with the number of pages (pages are spooled to
// disk as they are finished).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/layout_application.h"
#include "bench/process_memory.h"
#include "platform/report/engine.h"
#include "platform/report/font.h"

using namespace report;

namespace {

void LayOutRegister(benchmark::State& state) {
  const int lines = int(state.range(0));
  Long number = 0;
  std::string name, unit = "шт.";
  Decimal quantity, price, amount;
  long peakGrowth = 0;
  int pages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetPeakMemory();
    const long before = memoryKb("VmRSS:");
    ReportLayout layout({.font = {.name = "Arial", .size = 9}});
    auto& ph = layout.pageHeader(250);
    ph.text("Реестр отгруженных товаров", {0, 0, 5000, 200});
    ph.total(pageNumber(), "n~Лист ~_6", {6000, 0, 1768, 200}, {.align = Align::Right});
    auto& head = layout.heading(500);
    head.text("Реестр отгруженных товаров за период с 01.01.2007 по 31.12.2007", {0, 0, 7768, 300},
              {.font = Font{.name = "Times New Roman", .size = 14, .bold = true}, .align = Align::Center});
    auto& row = layout.detail(180);
    row.field(&number, "n_6", {0, 0, 500, 170});
    int nameBox = row.wrap(&name, {550, 0, 3500, 170});
    row.field(&unit, "s5", {4100, 0, 400, 170});
    row.field(&quantity, "n12.3", {4500, 0, 1000, 170});
    row.field(&price, "n12.2", {5500, 0, 1000, 170});
    row.field(&amount, "n15.2", {6500, 0, 1268, 170});
    int rules[] = {row.line({0, 0, 0, 180}), row.line({530, 0, 0, 180}), row.line({4080, 0, 0, 180}),
                   row.line({7768, 0, 0, 180})};
    int under = row.line({0, 180, 7768, 0});
    auto& end = layout.closing(300);
    end.text("ИТОГО", {550, 50, 2000, 200}, {.font = Font{.name = "Arial", .size = 9, .bold = true}});
    end.total(sum(&amount), "n18.2", {5500, 50, 2268, 200});
    ReportEngine engine(layout);
    state.ResumeTiming();

    for (int i = 1; i <= lines; ++i) {
      number = i;
      name = i % 10 == 0 ? "Бумага для офисной техники белая формата А4 плотностью 80 г/м2, "
                           "в пачках по 500 листов"
                         : "Бумага офисная А4, пачка " + std::to_string(i % 97);
      quantity = Decimal::fromUnits(i % 1000 * 1000 + 500, 3);
      price = Decimal::fromUnits(12345 + i % 50, 2);
      amount = (quantity * price).rounded(2);
      Mil h = std::max<Mil>(180, layout.lineCount(nameBox) * layout.lineHeight(nameBox) + 16);
      for (int r : rules) layout.resize(r, 0, h);
      layout.move(under, 0, h);
      engine.print(row);
    }
    engine.finish();

    state.PauseTiming();
    pages = engine.pageCount();
    peakGrowth = std::max(peakGrowth, memoryKb("VmHWM:") - before);
    state.ResumeTiming();
  }
  state.counters["pages"] = pages;
  state.counters["pages/s"] =
      benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["peak_growth_kB"] = double(peakGrowth);
}

BENCHMARK(LayOutRegister)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const auto app = LayoutApplication(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
