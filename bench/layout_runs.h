#pragma once
// A report laid out whole into pages, timed as a benchmark's iterations:
//
//   TimeLayouts(state, [&] { Register g(...); return LayOut(g.r); });
//
// gives each run's time (manual time), the process's peak memory (peak_MB),
// the pages and the pages laid out a second (pages_per_s); with `grew`, also
// what the peak rose above the memory before the run (grew_MB).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "bench/elapsed.h"
#include "bench/process_memory.h"
#include "platform/report/engine.h"

struct LaidOut {
  int pages = 0;
  long rows = 0;  // the records the report's source delivered
};

// The report's records through its engine, as a run prints them.
template <class Report>
LaidOut LayOut(Report& r) {
  report::ReportEngine engine(r.layout);
  if (!r.source().open()) std::abort();
  LaidOut out;
  while (r.source().next()) {
    r.record(engine);
    ++out.rows;
  }
  r.source().close();
  engine.finish();
  out.pages = engine.pageCount();
  return out;
}

template <class Run>
void TimeLayouts(benchmark::State& state, Run&& run, bool grew = false) {
  double laidOut = 0, peak = 0, rose = 0;
  int pages = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const double before = memoryMb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    pages = run().pages;
    const double took = secondsSince(start);
    state.SetIterationTime(took);
    laidOut += took;
    peak = std::max(peak, memoryMb("VmHWM:"));
    rose = std::max(rose, memoryMb("VmHWM:") - before);
  }
  state.counters["peak_MB"] = peak;
  if (grew) state.counters["grew_MB"] = rose;
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = pages * double(state.iterations()) / laidOut;
}
