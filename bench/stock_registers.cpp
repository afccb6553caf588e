// The registers that print straight from a view, over 100,000 posted issues
// (each marked for the sales book, invoiced the day it is dated) and 100,000
// posted cash orders (two receipts to an expense), 2,000 counterparties; the
// period holding the first 10,000 documents or all of them, so that growth
// shows:
// - the sales book: the issues by invoice date, each with its counterparty
//   and the counterparty's name and address made into its line;
// - the register of stock documents: the issues by date, each with its
//   activity kind, own enterprise and counterparty;
// - the cash-order journal: the orders by date, the receipts kept, each
//   with its counterparty's requisites made into its line.
// Their computation (everything before the layout: the view's rows read
// with their partners and what each row works out) against raw SQLite on a
// connection of its own doing the same reads; beside it the process's peak
// memory (peak_MB). The layout of the same rows into pages (the engine's
// pages a second, pages_per_s) is timed apart (…_Layout).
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
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/report/engine.h"
#include "platform/report/font.h"
#include "reports/cash_journal.h"
#include "reports/sales_books.h"
#include "reports/stock_register.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kDocuments = 100'000, kParties = 2'000;
const Date kFirstDay = Date::fromYmd(2006, 1, 1);
constexpr int kDays = 1000;

Date dayOf(int i) { return kFirstDay + int(int64_t(i) * kDays / kDocuments); }
Decimal amount(int i) { return Decimal::fromUnits((int64_t(i) * 104729) % 10'000'000 + 1, 2); }
// The period holding the first `documents` documents.
Date periodEnd(int documents) { return dayOf(documents - 1); }

struct World : TablesWorld {
  World() : TablesWorld("bench-stock-registers") {
    auto& clients = Clients();
    must(fillTable(clients.file(), kParties, [&](int i) {
      ClientsRecord& c = clients.rec;
      c.NOMER = i + 1;
      c.PAY = "ООО \"Контрагент " + std::to_string(kParties - i) + "\"";
      c.INN = "7707083893";
      c.KPP = "770701001";
      c.ADRESS = "г. Москва, ул. Тверская, д. " + std::to_string(i % 90 + 1);
    }));
    auto& shet = Shet();
    must(fillTable(shet.file(), kDocuments, [&](int i) {
      ShetRecord& s = shet.rec;
      s.NUMBER = s.NOMER = s.NOMER_N = s.NOMER_F = i + 1;
      s.ACTIONX = 1;
      s.DATEX = s.DATE_N = s.DATE_F = dayOf(i);
      s.YEAR = s.DATEX.year();
      s.PAY = 1;
      s.POTREB = i % kParties + 1;
      s.S1 = amount(i);
      s.SPISANO = 1;
      s.F_SALE = 1;
    }));
    auto& kass = Kass();
    must(fillTable(kass.file(), kDocuments, [&](int i) {
      KassRecord& k = kass.rec;
      k.NUMBER = i + 1;
      k.NOMER = i % 500 + 1;
      k.DATEX = dayOf(i);
      k.ACTIONX = Byte(i % 3 ? 2 : 1);
      k.SUMMA = amount(i + 7);
      k.SPISANO = 1;
      k.POTREB = i % kParties + 1;
      k.OSNOVA_1 = "Оплата по счету " + std::to_string(i + 1);
    }));
    for (TableObject* t : std::initializer_list<TableObject*>{&Kass(), &Shet(), &Clients(), &Clients2(), &Vid(),
                                                              &SetUp()})
      if (t->open() != Status::Ok) std::abort();
  }
};

World& world() { return TheWorld<World>(); }

// The receipt orders among the first `documents` orders.
long receiptsOf(int documents) {
  long n = 0;
  for (int i = 0; i < documents; ++i) n += i % 3 ? 1 : 0;
  return n;
}

// Each register as its run makes it, and what it works out for a row
// before laying it out.
struct Sales {
  SalesBook r;
  explicit Sales(Date end) : r(1, kFirstDay, end) {}
  void row() {
    const ClientsRecord& c = Clients().rec;
    std::string line = c.PAY.str();
    if (!c.ADRESS.isBlank()) line += ", " + c.ADRESS.str();
    benchmark::DoNotOptimize(line);
  }
  static long rows(int documents) { return documents; }
};
struct Stock {
  StockRegister r;
  explicit Stock(Date end) : r(kFirstDay, end) {}
  void row() {}
  static long rows(int documents) { return documents; }
};
struct Journal {
  CashJournal r;
  explicit Journal(Date end) : r(kFirstDay, end) {}
  void row() {
    const ClientsRecord& c = Clients().rec;
    std::string line = ClientRequisitesLine(c, 2);
    if (!c.ADRESS.isBlank()) line += ", " + c.ADRESS.str();
    benchmark::DoNotOptimize(line);
  }
  static long rows(int documents) { return receiptsOf(documents); }
};

template <class Register>
void computation(benchmark::State& state) {
  world();
  const int documents = int(state.range(0));
  double peak = 0;
  for (auto _ : state) {
    resetPeakMemory();
    const auto start = std::chrono::steady_clock::now();
    long rows = 0;
    {
      Register g(periodEnd(documents));
      g.r.prepare();
      if (!g.r.source().open()) std::abort();
      while (g.r.source().next()) {
        g.row();
        ++rows;
      }
      g.r.source().close();
    }
    state.SetIterationTime(secondsSince(start));
    peak = std::max(peak, memoryMb("VmHWM:"));
    if (rows != Register::rows(documents)) std::abort();
  }
  state.counters["peak_MB"] = peak;
}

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

void BM_SalesBook_Program(benchmark::State& state) { computation<Sales>(state); }
void BM_StockRegister_Program(benchmark::State& state) { computation<Stock>(state); }
void BM_CashJournal_Program(benchmark::State& state) { computation<Journal>(state); }
void BM_SalesBook_Layout(benchmark::State& state) { layout<Sales>(state); }
void BM_StockRegister_Layout(benchmark::State& state) { layout<Stock>(state); }
void BM_CashJournal_Layout(benchmark::State& state) { layout<Journal>(state); }

// ---- raw SQLite ----------------------------------------------------------------

// A key's condition (the keys are partial indexes, which a query must name
// the condition of to use) added to a query's.
std::string also(const std::string& condition) { return condition.empty() ? "" : " AND " + condition; }

// The rows of `sql` (the period's start and end bound as 1 and 2) read into
// `rec`, `each` called for every one; the rows it kept.
template <class R, class Each>
long walk(RawConnection& db, const std::string& sql, R& rec, const TableSql& t, int documents, Each&& each) {
  sqlite3_stmt* st = db.prepare(sql);
  sqlite3_bind_int64(st, 1, kFirstDay.number());
  sqlite3_bind_int64(st, 2, periodEnd(documents).number());
  long rows = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    readRecord(st, 2, &rec, t);
    if (each()) ++rows;
  }
  sqlite3_finalize(st);
  return rows;
}

template <class Body>
void raw(benchmark::State& state, Body&& body) {
  world();
  const int documents = int(state.range(0));
  RawConnection db;
  db.open();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    db.exec("BEGIN");
    body(db, documents);
    db.exec("COMMIT");
    state.SetIterationTime(secondsSince(start));
  }
  db.close();
}

void BM_SalesBook_Raw(benchmark::State& state) {
  const auto shet = tableSql(ShetTable), clients = tableSql(ClientsTable);
  raw(state, [&](RawConnection& db, int documents) {
    sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    ShetRecord s;
    ClientsRecord c;
    const long rows = walk(db,
                           "SELECT " + shet->selectList + " FROM " + shet->table +
                               " WHERE F_SALE=1 AND ACTIONX=1 AND DATE_F>=?1 AND DATE_F<=?2" +
                               also(shet->keyCondition[SHE::BY_SALE]) + " ORDER BY F_SALE,ACTIONX,DATE_F,NOMER_F,_id",
                           s, *shet, documents, [&] {
                             if (s.SPISANO == 0) return false;
                             partner(party, s.POTREB, c, *clients);
                             std::string line = c.PAY.str();
                             if (!c.ADRESS.isBlank()) line += ", " + c.ADRESS.str();
                             benchmark::DoNotOptimize(line);
                             return true;
                           });
    sqlite3_finalize(party);
    if (rows != documents) std::abort();
  });
}

void BM_StockRegister_Raw(benchmark::State& state) {
  const auto shet = tableSql(ShetTable), clients = tableSql(ClientsTable), vid = tableSql(VidTable);
  raw(state, [&](RawConnection& db, int documents) {
    sqlite3_stmt* kind = db.prepare(RawConnection::selectBy(*vid, "NUMBER", VID::BY_NUMBER));
    sqlite3_stmt* own = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    ShetRecord s;
    ClientsRecord c;
    VidRecord v;
    const long rows = walk(db,
                           "SELECT " + shet->selectList + " FROM " + shet->table +
                               " WHERE ACTIONX=1 AND DATEX>=?1 AND DATEX<=?2" + also(shet->keyCondition[SHE::BY_DATE]) +
                               " ORDER BY ACTIONX,DATEX,NOMER,_id",
                           s, *shet, documents, [&] {
                             if (s.SPISANO == 0) return false;
                             partner(kind, s.VID, v, *vid);
                             partner(own, s.PAY, c, *clients);
                             partner(party, s.POTREB, c, *clients);
                             return true;
                           });
    for (sqlite3_stmt* st : {kind, own, party}) sqlite3_finalize(st);
    if (rows != documents) std::abort();
  });
}

void BM_CashJournal_Raw(benchmark::State& state) {
  const auto kass = tableSql(KassTable), clients = tableSql(ClientsTable);
  raw(state, [&](RawConnection& db, int documents) {
    sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
    KassRecord k;
    ClientsRecord c;
    const long rows = walk(db,
                           "SELECT " + kass->selectList + " FROM " + kass->table + " WHERE DATEX>=?1 AND DATEX<=?2" +
                               also(kass->keyCondition[KAS::BY_DATE]) + " ORDER BY DATEX,NOMER,_id",
                           k, *kass, documents, [&] {
                             partner(party, k.POTREB, c, *clients);
                             if (k.ACTIONX != 2 || k.SPISANO == 0) return false;
                             std::string line = ClientRequisitesLine(c, 2);
                             if (!c.ADRESS.isBlank()) line += ", " + c.ADRESS.str();
                             benchmark::DoNotOptimize(line);
                             return true;
                           });
    sqlite3_finalize(party);
    if (rows != receiptsOf(documents)) std::abort();
  });
}

#define SIZES ->Arg(10'000)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)
BENCHMARK(BM_SalesBook_Program) SIZES;
BENCHMARK(BM_SalesBook_Raw) SIZES;
BENCHMARK(BM_SalesBook_Layout) SIZES;
BENCHMARK(BM_StockRegister_Program) SIZES;
BENCHMARK(BM_StockRegister_Raw) SIZES;
BENCHMARK(BM_StockRegister_Layout) SIZES;
BENCHMARK(BM_CashJournal_Program) SIZES;
BENCHMARK(BM_CashJournal_Raw) SIZES;
BENCHMARK(BM_CashJournal_Layout) SIZES;

}  // namespace

int main(int argc, char** argv) {
  const auto app = LayoutApplication(argc, argv);
  return RunAndClean<World>(argc, argv, "Program", "Raw");
}
