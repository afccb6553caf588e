// A list with a joined column over 1,000,000 stock documents, each showing
// its counterparty's name from a table of 1,000: what a page down of the
// list costs against the view's own page read with its partners, the floor
// of every window answer (two thread crossings) measured beside them.
//
// Goal: the list's page read (its page down less the round trip) no dearer
// than the view's page with its partners: the partners come with the page,
// not one lookup per row.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "core/tables.h"
#include "platform/store/view_reader.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/events.h"
#include "platform/ui/window_controller.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kDocuments = 1'000'000;
constexpr int kCounterparties = 1'000;

struct World : BenchWorld {
  World() : BenchWorld("bench-list-join", fill) {}

  static void fill() {
    auto& clients = Clients();
    char name[40];
    must(fillTable(clients.file(), kCounterparties, [&](int i) {
      std::snprintf(name, sizeof name, "Контрагент %04d", i + 1);
      clients.rec.NOMER = i + 1;
      clients.rec.PAY = name;
    }));
    auto& shet = Shet();
    must(fillTable(shet.file(), kDocuments, [&](int i) {
      shet.rec.NUMBER = i + 1;
      shet.rec.NOMER = i + 1;
      shet.rec.YEAR = 2026;
      shet.rec.ACTIONX = 2;
      shet.rec.POTREB = Long((int64_t(i) * 7919) % kCounterparties) + 1;
    }));
  }
};

World& world() { return TheWorld<World>(); }

void startList() {
  startThread([] {
    auto& shet = Shet();
    TableOpen open(shet);
    ui::WindowController w("Документы");
    ui::BrowseListManager list(
        w, shet, nullptr,
        {{.title = "Номер", .field = SHE::NOMER, .picture = "n_10"},
         {.title = "Контрагент",
          .field = CLI::PAY,
          .picture = "s60",
          .join = {.table = &Clients(), .key = CLI::BY_NUMBER, .links = {SHE::POTREB}}}},
        {{.tab = "По &номеру", .key = SHE::BY_NUMBER}});
    w.run();
  });
}

std::string firstRow(ui::Driver& d, int win) {
  auto page = d.control(win, "?BROWSE:1").page;
  return page.rows.empty() ? std::string() : page.rows[0].cells[0].text;
}

void BM_ListPageDownJoined(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  startList();
  int win = driver.waitWindow("Документы");
  driver.waitUntil([&] { return !firstRow(driver, win).empty(); });
  for (auto _ : state) {
    std::string before = firstRow(driver, win);
    auto start = std::chrono::steady_clock::now();
    driver.scroll(win, "?BROWSE:1", ui::scroll::PageDown);
    driver.waitUntil([&] { return firstRow(driver, win) != before; });
    state.SetIterationTime(secondsSince(start));
  }
  CloseAndWait(driver, win);
}
BENCHMARK(BM_ListPageDownJoined)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The floor under every answer of a window: a button pressed on the test's
// thread, one text changed on the procedure's, the change on screen.
void BM_WindowRoundTrip(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  startThread([] {
    ui::WindowController w("Отклик");
    Long count = 0;
    w.entry(&count, {}, {.name = "?COUNT"});
    auto& more = w.button("Ещё");
    w.onAccepted(more, [&] { ++count; });
    w.run();
  });
  int win = driver.waitWindow("Отклик");
  int count = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    driver.press(win, "Ещё");
    driver.waitText(win, "?COUNT", std::to_string(++count));
    state.SetIterationTime(secondsSince(start));
  }
  CloseAndWait(driver, win);
}
BENCHMARK(BM_WindowRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The view's own page down with the partners, each row's two cells read.
void BM_ViewPageDownWithPartner(benchmark::State& state) {
  world();
  AdoptThread self;
  auto& shet = Shet();
  auto& clients = Clients();
  ViewReader view(shet.file());
  view.order(SHE::BY_NUMBER).join(clients.file(), CLI::BY_NUMBER, {SHE::POTREB});
  must(view.open());
  TablePosition last;
  view.page(nullptr, 16, true, [&] { last = view.position(); });
  for (auto _ : state) {
    TablePosition from = last;
    int rows = view.page(&from, 16, true, [&] {
      benchmark::DoNotOptimize(shet.rec.NOMER);
      benchmark::DoNotOptimize(clients.rec.PAY.str());
      last = view.position();
    });
    if (rows != 16) {  // the end: round again from the top
      last = {};
      view.page(nullptr, 16, true, [&] { last = view.position(); });
    }
  }
}
BENCHMARK(BM_ViewPageDownWithPartner)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "View"); }
