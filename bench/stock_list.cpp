// The stock document list over 1,000,000 documents (issues and receipts) of
// 1,000 counterparties: the issues' window opened to its first page (the
// period covers every document). Against raw SQLite in the same run: a
// connection of its own to the same file reading the same page of issues in
// date order with the counterparty and activity kind of each row, every
// column decoded.
//
// Goal: the list's open at most twice the raw work.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/stock_list.h"
#include "platform/store/table_sql.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kDocuments = 1'000'000;
constexpr int kCounterparties = 1'000;
constexpr int kKinds = 20;
constexpr int kPage = 16;  // the list's page
const Date kFirstDay = Date::fromYmd(2006, 1, 1);
constexpr int kDays = 730;
const Date kWorkDate = kFirstDay + kDays;  // the period: from 800 days before it to the working date

struct World : BenchWorld {
  World() : BenchWorld("bench-stock-list", fill) {}

  static void fill() {
    SetWorkDate(kWorkDate);
    auto& setup = SetUp();
    setup.clear();
    setup.rec.NUMBER = 1;
    setup.rec.CURRENTX = 1;
    setup.rec.PERIOD = 800;
    must(setup.insert());
    auto& clients = Clients();
    char text[80];
    must(fillTable(clients.file(), kCounterparties, [&](int i) {
      clients.rec.NOMER = i + 1;
      std::snprintf(text, sizeof text, "ООО \"Контрагент %04d\"", i + 1);
      clients.rec.PAY = text;
      clients.rec.INN = "7707083893";
      clients.rec.ADRESS = "г. Москва, ул. Тверская, д. 1";
    }));
    auto& vid = Vid();
    must(fillTable(vid.file(), kKinds, [&](int i) {
      vid.rec.NUMBER = i + 1;
      vid.rec.PRIORITET = i + 1;
      std::snprintf(text, sizeof text, "Вид деятельности %02d", i + 1);
      vid.rec.NAME = text;
    }));
    auto& shet = Shet();
    must(fillTable(shet.file(), kDocuments, [&](int i) {
      ShetRecord& d = shet.rec;
      d.NUMBER = i + 1;
      d.ACTIONX = Byte(1 + i % 2);
      d.DATEX = d.DATE_N = d.DATE_F = kFirstDay + (i / 2 % kDays);
      d.YEAR = d.DATEX.year();
      d.NOMER = d.NOMER_N = d.NOMER_F = i / (2 * kDays) + 1;
      d.PAY = 1;
      d.POTREB = Long((int64_t(i) * 7919) % kCounterparties) + 1;
      d.VID = i % kKinds + 1;
      d.S1 = Decimal::fromUnits((int64_t(i) * 104729) % 100'000'000 + 1, 2);
      d.SOPLATA = i % 3 ? Decimal(d.S1) : Decimal(0);
      d.SPISANO = Byte(i % 4 != 0);
      d.F_SALE = Byte(i % 5 == 0);
      d.F_SF = Byte(i % 7 == 0);
      d.CALCREC = i % 30 + 1;
      d.OSNOVA = "Договор поставки";
    }));
  }
};

World& world() { return TheWorld<World>(); }

size_t rowsOf(ui::Driver& d, int win) { return d.control(win, "?BROWSE:1").page.rows.size(); }

void Open_List(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    startThread(Browse_Sclad, 0, "1");
    int win = driver.waitWindow("Расход склада");
    driver.waitUntil([&] { return rowsOf(driver, win) == kPage; });
    state.SetIterationTime(secondsSince(start));
    if (rowsOf(driver, win) != kPage) std::abort();
    CloseAndWait(driver, win);
  }
}

// The first page of issues in the period in date order, each with its
// partners, one statement each as a join reads them.
void Open_Raw(benchmark::State& state) {
  world();
  const auto shet = tableSql(ShetTable), clients = tableSql(ClientsTable), vid = tableSql(VidTable);
  ShetRecord d;
  ClientsRecord c;
  VidRecord v;
  // The keys are partial indexes (a record with all its key fields zero
  // stays out of them): a query that does not say so scans the table and
  // sorts. The select list begins with _id and _v.
  const std::string sql = "SELECT " + shet->selectList + " FROM " + shet->table +
                          " WHERE ACTIONX=1 AND DATEX>=?1 AND DATEX<=?2 AND (ACTIONX<>0 OR DATEX<>0 OR NOMER<>0)"
                          " ORDER BY ACTIONX,DATEX,NOMER,_id LIMIT ?3";
  const std::string cl = RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER);
  const std::string vi = RawConnection::selectBy(*vid, "NUMBER", VID::BY_NUMBER);
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_stmt *st = nullptr, *sc = nullptr, *sv = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) || sqlite3_prepare_v2(db, cl.c_str(), -1, &sc, nullptr) ||
        sqlite3_prepare_v2(db, vi.c_str(), -1, &sv, nullptr))
      std::abort();
    sqlite3_bind_int64(st, 1, (kWorkDate - 800).number());
    sqlite3_bind_int64(st, 2, kWorkDate.number());
    sqlite3_bind_int(st, 3, kPage);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &d, *shet);
      sqlite3_bind_int64(sc, 1, d.POTREB);
      if (sqlite3_step(sc) != SQLITE_ROW) std::abort();  // every document names one
      readRecord(sc, 2, &c, *clients);
      sqlite3_reset(sc);
      sqlite3_bind_int64(sv, 1, d.VID);
      if (sqlite3_step(sv) != SQLITE_ROW) std::abort();  // every document names one
      readRecord(sv, 2, &v, *vid);
      sqlite3_reset(sv);
      benchmark::DoNotOptimize(c.PAY.str());
      benchmark::DoNotOptimize(v.NAME.str());
      ++rows;
    }
    if (rows != kPage) std::abort();
    sqlite3_finalize(st);
    sqlite3_finalize(sc);
    sqlite3_finalize(sv);
    sqlite3_close(db);
  }
}

BENCHMARK(Open_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Open_List)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }
