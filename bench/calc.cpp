// The Calc class's cost over the office itself, in one office and one run:
// 10,000 cells by WRITECELL against typed getCellByPosition and setValue;
// the same values as 1,000 rows of 10 by WRITEROW against typed
// setDataArray per row; 10,000 GETCELLs against typed getValue. The typed
// calls go over a second connection to the same office, each into a
// document of its own. Goals (ratios of the median runs): each at most 1.5,
// and the row path at most a fifth of WRITECELL's time.

#include <benchmark/benchmark.h>

#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/elapsed.h"
#include "bench/median_runs.h"
#include "officedoc/dispatcher.h"
#include "officedoc/vantodoc.h"

using namespace com::sun::star;
using com::sun::star::uno::Reference;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;
namespace fs = std::filesystem;

namespace {

constexpr int kCells = 10000;
constexpr int kRowCells = 10;
MedianRuns runs;

double value(int i) { return 150000 + i + 0.07; }

Reference<uno::XComponentContext> localContext() {
  static Reference<uno::XComponentContext> context = [] {
    rtl::Bootstrap::set(
        "URE_BOOTSTRAP",
        "vnd.sun.star.pathname:" + rtl::OUString::createFromAscii(OfficeOptions().programFolder.c_str()) +
            "/fundamentalrc");
    return cppu::defaultBootstrap_InitialComponentContext();
  }();
  return context;
}

struct Shared {
  VantoCalcClassType calc;
  Reference<bridge::XBridge> bridge;
  Reference<sheet::XSpreadsheet> typedSheet;
  bool ready = false;

  Shared() {
    OfficeOptions o;
    o.cacheFolder = fs::temp_directory_path().string() + "/vantodoc-bench-cache";
    VantoOOClassType::SetOptions(o);
    if (calc.INIT(0) != 0 || calc.NEWDOCUMENT(1) != 0) return;
    try {
      std::string pipe = calc.CC->dispatcher->officePipe();
      auto c = connection::Connector::create(localContext())
                   ->connect("pipe,name=" + rtl::OUString::createFromAscii(pipe.c_str()));
      bridge = bridge::BridgeFactory::create(localContext())->createBridge("", "urp", c, nullptr);
      Reference<uno::XComponentContext> remote(bridge->getInstance("StarOffice.ComponentContext"),
                                               UNO_QUERY_THROW);
      Reference<lang::XMultiServiceFactory> manager(remote->getServiceManager(), UNO_QUERY_THROW);
      Reference<frame::XComponentLoader> desktop(manager->createInstance("com.sun.star.frame.Desktop"),
                                                 UNO_QUERY_THROW);
      uno::Sequence<beans::PropertyValue> props(1);
      props.getArray()[0].Name = "Hidden";
      props.getArray()[0].Value <<= true;
      Reference<sheet::XSpreadsheetDocument> doc(
          desktop->loadComponentFromURL("private:factory/scalc", "_blank", 0, props), UNO_QUERY_THROW);
      Reference<container::XIndexAccess> all(doc->getSheets(), UNO_QUERY_THROW);
      typedSheet.set(all->getByIndex(0), UNO_QUERY_THROW);
      ready = true;
    } catch (const uno::Exception&) {
    }
  }
  ~Shared() {
    typedSheet.clear();
    if (bridge.is()) Reference<lang::XComponent>(bridge, UNO_QUERY_THROW)->dispose();
    calc.KILL(2);
  }
};

Shared& shared() {
  static Shared s;
  return s;
}

template <class F>
void timed(benchmark::State& state, const char* name, F body) {
  Shared& s = shared();
  if (!s.ready) return state.SkipWithError("no office");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    body(s);
    double t = secondsSince(start);
    state.SetIterationTime(t);
    runs.note(name, t);
  }
}

void CellsByWriteCell(benchmark::State& state) {
  timed(state, "cells, WRITECELL", [](Shared& s) {
    for (int i = 0; i < kCells; ++i) s.calc.WRITECELL(i / kRowCells + 1, i % kRowCells + 1, ANY(value(i)), 1);
  });
}

void CellsTyped(benchmark::State& state) {
  timed(state, "cells, typed", [](Shared& s) {
    for (int i = 0; i < kCells; ++i)
      s.typedSheet->getCellByPosition(i % kRowCells, i / kRowCells)->setValue(value(i));
  });
}

void RowsByWriteRow(benchmark::State& state) {
  timed(state, "rows, WRITEROW", [](Shared& s) {
    for (int r = 0; r < kCells / kRowCells; ++r) {
      std::string text;
      for (int c = 0; c < kRowCells; ++c) text += (c ? "\t" : "") + std::to_string(value(r * kRowCells + c));
      s.calc.WRITEROW(r + 1, 1, text, "\t", 0, 0);
    }
  });
}

void RowsTyped(benchmark::State& state) {
  timed(state, "rows, typed", [](Shared& s) {
    for (int r = 0; r < kCells / kRowCells; ++r) {
      uno::Sequence<uno::Any> row(kRowCells);
      for (int c = 0; c < kRowCells; ++c) row.getArray()[c] <<= value(r * kRowCells + c);
      uno::Sequence<uno::Sequence<uno::Any>> data(&row, 1);
      Reference<sheet::XCellRangeData>(s.typedSheet->getCellRangeByPosition(0, r, kRowCells - 1, r),
                                       UNO_QUERY_THROW)
          ->setDataArray(data);
    }
  });
}

void ReadsByGetCell(benchmark::State& state) {
  timed(state, "reads, GETCELL", [](Shared& s) {
    ANY v;
    for (int i = 0; i < kCells; ++i) s.calc.GETCELL(i / kRowCells + 1, i % kRowCells + 1, v, 1);
  });
}

void ReadsTyped(benchmark::State& state) {
  timed(state, "reads, typed", [](Shared& s) {
    double v = 0;
    for (int i = 0; i < kCells; ++i)
      v += s.typedSheet->getCellByPosition(i % kRowCells, i / kRowCells)->getValue();
    benchmark::DoNotOptimize(v);
  });
}

}  // namespace

BENCHMARK(CellsTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CellsByWriteCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RowsTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RowsByWriteRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadsTyped)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadsByGetCell)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  auto ratio = [](const char* a, const char* b, double goal) {
    if (runs.has(a) && runs.has(b))
      std::printf("%-18s %8.1f ms  %-18s %8.1f ms  ratio %.2f (goal at most %.2f)\n", a,
                  runs.median(a) * 1000, b, runs.median(b) * 1000, runs.median(a) / runs.median(b), goal);
  };
  ratio("cells, WRITECELL", "cells, typed", 1.5);
  ratio("rows, WRITEROW", "rows, typed", 1.5);
  ratio("rows, WRITEROW", "cells, WRITECELL", 0.2);
  ratio("reads, GETCELL", "reads, typed", 1.5);
  benchmark::Shutdown();
  return 0;
}
