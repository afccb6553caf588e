// The layout into pages of the registers that print straight from a view
// (the engine's pages a second, pages_per_s, and the process's peak memory,
// peak_MB), over a busy shop's year of 100,000 stock documents
// (bench/busy_shop.h); the period its first 10,000 documents or the whole
// year, so that growth shows:
// - the sales book: the posted issues marked for it by invoice date, each
//   with its counterparty's name and address made into its line;
// - the register of stock documents: the posted issues by date, each with
//   its activity kind, own enterprise and counterparty;
// - the cash-order journal: the posted receipts by date, each with its
//   counterparty's requisites made into its line.
// Their computations against one SQL statement each are bench_registers'.
//
// Goal: the peak memory flat (within 20 %) from the shorter period to the
// longer, as every finished page goes to the spool.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/bench_world.h"
#include "bench/busy_shop.h"
#include "bench/elapsed.h"
#include "bench/layout_application.h"
#include "bench/layout_runs.h"
#include "bench/process_memory.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "platform/report/engine.h"
#include "platform/report/font.h"
#include "reports/cash_journal.h"
#include "reports/sales_books.h"
#include "reports/stock_register.h"

namespace {

constexpr int kDocuments = 100'000;
const BusyShop kShop{.documents = kDocuments};
const Date kFirstDay = BusyShop::firstDay();
// The period holding the first `documents` documents.
Date periodEnd(int documents) { return kShop.dayOf(documents - 1); }

struct World : TablesWorld {
  World() : TablesWorld("bench-stock-registers") {
    FillBusyShop(kShop);
    for (TableObject* t :
         std::initializer_list<TableObject*>{&Kass(), &Shet(), &Clients(), &Clients2(), &Vid(), &SetUp()})
      must(t->open());
    LoadSetUp();
  }
};

World& world() { return TheWorld<World>(); }

// Each register as its run makes it.
struct Sales {
  SalesBook r;
  explicit Sales(Date end) : r(1, kFirstDay, end) {}
};
struct Stock {
  StockRegister r;
  explicit Stock(Date end) : r(kFirstDay, end) {}
};
struct Journal {
  CashJournal r;
  explicit Journal(Date end) : r(kFirstDay, end) {}
};

template <class Register>
void layout(benchmark::State& state) {
  world();
  const int documents = int(state.range(0));
  TimeLayouts(state, [&] {
    Register g(periodEnd(documents));
    g.r.prepare();
    return LayOut(g.r);
  });
}

void BM_SalesBook_Layout(benchmark::State& state) { layout<Sales>(state); }
void BM_StockRegister_Layout(benchmark::State& state) { layout<Stock>(state); }
void BM_CashJournal_Layout(benchmark::State& state) { layout<Journal>(state); }

#define SIZES ->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_SalesBook_Layout) SIZES;
BENCHMARK(BM_StockRegister_Layout) SIZES;
BENCHMARK(BM_CashJournal_Layout) SIZES;

}  // namespace

int main(int argc, char** argv) {
  const auto app = LayoutApplication(argc, argv);
  return RunAndClean<World>(argc, argv, "Program", "Raw");
}
