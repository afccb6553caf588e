// The bank statement list over 1,000,000 statements of 1,000 counterparties,
// a third of them paying stock documents: the window opened to its first
// page (the period covers every statement), and the total "Остаток" of
// every posted statement up to the period's end. Each against raw SQLite
// in the same run: a connection of its own to the same file reading the
// same page in date order with the stock document, counterparty and
// activity kind of each row, every column decoded; and the signed sum of
// the same statements' amounts.
//
// The statements are entered day by day, as they come from the bank, so
// that the table's own order follows their dates.
//
// Goal: the list's open and its total at most twice the raw work.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/bank_list.h"
#include "platform/runtime/thread.h"
#include "platform/store/table_sql.h"
#include "platform/ui/backend.h"
#include "platform/ui/driver.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kStatements = 1'000'000;
constexpr int kCounterparties = 1'000;
constexpr int kKinds = 20;
constexpr int kDocuments = 50'000;
constexpr int kPage = 16;  // the list's page
const Date kFirstDay = Date::fromYmd(2006, 1, 1);
constexpr int kDays = 730;
const Date kWorkDate = kFirstDay + kDays;  // the period: from 800 days before it to that day

void fill() {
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
    clients.rec.BANK = "ПАО СБЕРБАНК, г. Москва";
    clients.rec.BIK1 = "044525225";
    clients.rec.COUNT1 = "40702810200000000001";
    clients.rec.COUNT2 = "30101810400000000225";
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
    shet.rec.NUMBER = i + 1;
    shet.rec.NOMER = i + 1;
    shet.rec.ACTIONX = Byte(i % 2 + 1);
    shet.rec.DATEX = kFirstDay + (i % kDays);
    shet.rec.S1 = Decimal::fromUnits(int64_t(i) * 7 % 10'000'000 + 100, 2);
  }));
  auto& bank = Bank();
  must(fillTable(bank.file(), kStatements, [&](int i) {
    BankRecord& b = bank.rec;
    b.NUMBER = i + 1;
    // Entered day by day, as statements come from the bank.
    b.DATEX = kFirstDay + int(int64_t(i) * kDays / kStatements);
    b.YEAR = b.DATEX.year();
    b.NOMER = i % (kStatements / kDays) + 1;
    b.POTREB = Long((int64_t(i) * 7919) % kCounterparties) + 1;
    b.VID = i % kKinds + 1;
    b.S1 = Decimal::fromUnits((int64_t(i) * 104729) % 100'000'000 + 1, 2);
    b.ACTIONX = Byte(i % 5 ? 2 : 1);
    b.PROVODKA = Byte(i % 4 ? 1 : 0);
    b.SHET = i % 3 ? 0 : Long(i / 3 % kDocuments) + 1;
    b.NP = "Оплата по счету";
  }));
}

struct World : BenchWorld {
  World() : BenchWorld("bench-bank-statements", fill) { SetWorkDate(kWorkDate); }
};

World& world() { return TheWorld<World>(); }

size_t rowsOf(ui::Driver& d, int win) { return d.control(win, "?BROWSE:1").page.rows.size(); }

int openList(ui::Driver& driver) {
  startThread([] { Browse_Bank(); });
  int win = driver.waitWindow("Выписки из банка");
  driver.waitUntil([&] { return rowsOf(driver, win) == kPage; });
  return win;
}

// ---- the list ----------------------------------------------------------------------

void Open_List(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int win = openList(driver);
    state.SetIterationTime(secondsSince(start));
    CloseAndWait(driver, win);
  }
}

// From the choice of "Остаток" to the total shown.
void Balance_List(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  int win = openList(driver);
  for (auto _ : state) {
    driver.press(win, "?LOC:CALCB");
    int menu = driver.waitMenu();
    auto start = std::chrono::steady_clock::now();
    driver.press(menu, "Отменить");
    driver.waitText(win, "?LOC:ISUMMA", "");
    driver.waitValue(win, "?LOC:CALCB", "0");
    driver.press(win, "?LOC:CALCB");
    menu = driver.waitMenu();
    start = std::chrono::steady_clock::now();
    driver.press(menu, "Остаток");
    driver.waitUntil([&] { return !driver.text(win, "?LOC:ISUMMA").empty(); });
    state.SetIterationTime(secondsSince(start));
    driver.waitValue(win, "?LOC:CALCB", "0");
  }
  CloseAndWait(driver, win);
}

// ---- raw SQLite ----------------------------------------------------------------

struct Raw : RawConnection {
  std::shared_ptr<const TableSql> bank = tableSql(BankTable), shet = tableSql(ShetTable),
                                  clients = tableSql(ClientsTable), vid = tableSql(VidTable);
  BankRecord p;
  ShetRecord s;
  ClientsRecord c;
  VidRecord v;

  int64_t day(Date d) { return d.number(); }
};

// The first page of the period in date order, each order with its partners.
void Open_Raw(benchmark::State& state) {
  world();
  Raw raw;
  for (auto _ : state) {
    raw.open();
    // The keys are partial indexes (a record whose key fields are all zero
    // stays out): a query that does not name the key's condition scans the
    // table, and the page's query then sorts all of it.
    std::string sql = "SELECT " + raw.bank->selectList + " FROM " + raw.bank->table +
                      " WHERE DATEX>=?1 AND DATEX<=?2 AND " + raw.bank->keyCondition[BAN::BY_DATE] +
                      " ORDER BY DATEX,NOMER,_id LIMIT ?3";
    sqlite3_stmt* st = raw.prepare(sql);
    // the partners by their keys, one statement each as a join would read them
    sqlite3_stmt *sc = raw.prepare(raw.selectBy(*raw.clients, "NOMER", CLI::BY_NUMBER)),
                 *sv = raw.prepare(raw.selectBy(*raw.vid, "NUMBER", VID::BY_NUMBER)),
                 *ss = raw.prepare(raw.selectBy(*raw.shet, "NUMBER", SHE::BY_NUMBER));
    sqlite3_bind_int64(st, 1, raw.day(kWorkDate - 800));
    sqlite3_bind_int64(st, 2, raw.day(kWorkDate));
    sqlite3_bind_int(st, 3, kPage);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &raw.p, *raw.bank);
      sqlite3_bind_int64(ss, 1, raw.p.SHET);
      if (sqlite3_step(ss) == SQLITE_ROW) readRecord(ss, 2, &raw.s, *raw.shet);
      sqlite3_reset(ss);
      sqlite3_bind_int64(sc, 1, raw.p.POTREB);
      if (sqlite3_step(sc) != SQLITE_ROW) std::abort();  // every row names one
      readRecord(sc, 2, &raw.c, *raw.clients);
      sqlite3_reset(sc);
      sqlite3_bind_int64(sv, 1, raw.p.VID);
      if (sqlite3_step(sv) != SQLITE_ROW) std::abort();  // every row names one
      readRecord(sv, 2, &raw.v, *raw.vid);
      sqlite3_reset(sv);
      benchmark::DoNotOptimize(raw.c.PAY.str());
      ++rows;
    }
    if (rows != kPage) std::abort();
    sqlite3_finalize(st);
    sqlite3_finalize(sc);
    sqlite3_finalize(sv);
    sqlite3_finalize(ss);
    raw.close();
  }
}

// The same signed sum of the posted statements up to the end of the period,
// as SQLite does it fastest: a scan of the table rather than a walk of the
// date index, which nearly every row passes.
void Balance_Raw(benchmark::State& state) {
  world();
  Raw raw;
  raw.open();
  std::string sql = "SELECT sum(CASE WHEN ACTIONX=1 THEN -S1 ELSE S1 END) FROM " + raw.bank->table +
                    " NOT INDEXED WHERE DATEX>=?1 AND DATEX<=?2 AND PROVODKA<>0 AND ACTIONX<>0";
  sqlite3_stmt* st = raw.prepare(sql);
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, 1);
    sqlite3_bind_int64(st, 2, raw.day(kWorkDate));
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  raw.close();
}

BENCHMARK(Open_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Open_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Balance_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Balance_List)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }
