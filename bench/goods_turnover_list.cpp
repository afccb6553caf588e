// The goods and services turnover list over 100,000 posted stock-document
// lines (one a document, issues and receipts in turn, one document in a
// hundred a return) of 2,000 counterparties: the first page of the first tab
// after the returns option is switched to "Все" and to "Возвраты", with the
// period holding the first 10,000 lines or all of them, so that growth
// shows. Against raw SQLite in the same run: a connection of its own to the
// same file reading the same page (the period's lines of return documents in
// move-date order) with each row's document and its two parties.
//
// Goal: the tab's page within twice the raw figure, and no dearer for the
// longer period: returns are read as the lines of the return documents,
// not by walking every line of the period past the filter.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/store/table_sql.h"
#include "reports/goods_turnover.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kLines = 100'000, kParties = 2'000, kDays = 1'000;
const Date kFirstDay = Date::fromYmd(2006, 1, 1);

Date dayOf(int i) { return kFirstDay + int(int64_t(i) * kDays / kLines); }
bool isReturn(int i) { return i % 100 == 99; }
std::string nameOf(int i) { return "Товар " + std::to_string(i); }

struct World : BenchWorld {
  World() : BenchWorld("bench-goods-turnover-list", fill) {}

  static void fill() {
    SetWorkDate(dayOf(kLines - 1));
    auto& setup = SetUp();
    setup.clear();
    setup.rec.NUMBER = 1;
    setup.rec.CURRENTX = 1;
    setup.rec.PAY = 1;  // counterparty 1 stands for the own enterprise
    setup.rec.PERIOD = 2 * kDays;  // from before the first day
    setup.rec.SETPRICE = 1;
    must(setup.insert());
    auto& clients = Clients();
    must(fillTable(clients.file(), kParties, [&](int i) {
      clients.rec.NOMER = i + 1;
      clients.rec.PAY = "ООО \"Контрагент " + std::to_string(i + 1) + "\"";
    }));
    auto& shet = Shet();
    must(fillTable(shet.file(), kLines, [&](int i) {
      ShetRecord& d = shet.rec;
      d.NUMBER = d.NOMER = d.NOMER_N = i + 1;
      d.ACTIONX = Byte(1 + i % 2);
      d.FLAGBACK = Byte(isReturn(i));
      d.DATEX = d.DATE_N = dayOf(i);
      d.YEAR = d.DATEX.year();
      d.PAY = 1;
      d.POTREB = i % kParties + 1;
      d.SPISANO = 1;
    }));
    auto& spisok = Spisok();
    must(fillTable(spisok.file(), kLines, [&](int i) {
      SpisokRecord& l = spisok.rec;
      l.NUMBER = i + 1;
      l.NPP = 1;
      l.NAME = nameOf(i);
      l.TOVAR = i % 5000 + 1;
      l.KOLVO = Decimal(i % 7 + 1);
      l.VSEGONDS = Decimal::fromUnits(int64_t(i) * 1000 + 1, 2);
      l.EDINIZA = "шт.";
      l.D_MOVE = dayOf(i);
    }));
  }
};

World& world() { return TheWorld<World>(); }

std::string typed(Date d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", d.day(), d.month(), d.year());
  return text;
}

// Which lines the page shows (by their names' numbers): the returns (one
// line in a hundred) or all of them. The list keeps its current row over a
// reload, so the page need not start at the period's first line.
bool shows(ui::Driver& d, int win, int option) {
  auto page = d.control(win, "?BROWSE:1").page;
  if (page.rows.size() < 2) return false;
  auto number = [&](size_t row) { return std::atoi(page.rows[row].cells[0].text.c_str() + std::strlen("Товар ")); };
  const int first = number(0), second = number(1);
  return option == 1 ? second == first + 1 : first % 100 == 99 && second == first + 100;
}

// The window with the period of the first `lines` lines: the returns
// option's radio `option` (1 "Все", 3 "Возвраты") chosen from the other one,
// timed until its page shows.
void tab(benchmark::State& state, int option) {
  world();
  const int lines = int(state.range(0));
  ui::Driver driver(world().backend);
  startThread([](const ThreadParams&) { Browse_Move(); });
  const int win = driver.waitWindow("Оборот товаров и услуг за период");
  driver.set(win, "?LOC:DATE_E", typed(dayOf(lines - 1)));
  driver.waitValue(win, "?LOC:DATE_E", std::to_string(dayOf(lines - 1).number()));
  const int other = option == 1 ? 3 : 1;
  for (auto _ : state) {
    driver.chooseItem(win, "?LOC:S", other);
    driver.waitUntil([&] { return shows(driver, win, other); });
    const auto start = std::chrono::steady_clock::now();
    driver.chooseItem(win, "?LOC:S", option);
    driver.waitUntil([&] { return shows(driver, win, option); });
    state.SetIterationTime(secondsSince(start));
    if (!shows(driver, win, option)) std::abort();
  }
  state.counters["rows"] = double(driver.control(win, "?BROWSE:1").page.rows.size());
  CloseAndWait(driver, win);
}

void BM_ReturnsTab_List(benchmark::State& state) { tab(state, 3); }
void BM_AllTab_List(benchmark::State& state) { tab(state, 1); }

// The page as SQLite alone reads it: the period's lines of return documents
// (or all of them) in move-date order, each with its document, counterparty
// and own enterprise.
void page(benchmark::State& state, bool returns) {
  world();
  const int lines = int(state.range(0));
  const auto spisok = tableSql(SpisokTable), shet = tableSql(ShetTable), clients = tableSql(ClientsTable);
  RawConnection db;
  db.open();
  // The keys are partial indexes, which a query must name the condition of
  // to use.
  auto also = [](const std::string& condition) { return condition.empty() ? "" : " AND " + condition; };
  std::string select = "SELECT " + spisok->selectList + " FROM " + spisok->table + " WHERE D_MOVE>=?1 AND D_MOVE<=?2" +
                       also(spisok->keyCondition[SPI::BY_MOVE]);
  if (returns)
    select += " AND NUMBER IN (SELECT NUMBER FROM " + shet->table + " WHERE ACTIONX IN (1,2) AND FLAGBACK=1" +
              also(shet->keyCondition[SHE::BY_FB]) + ")";
  select += " ORDER BY D_MOVE,_id LIMIT ?3";
  sqlite3_stmt* st = db.prepare(select);
  sqlite3_stmt* document = db.prepare(RawConnection::selectBy(*shet, "NUMBER", SHE::BY_NUMBER));
  sqlite3_stmt* party = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
  sqlite3_stmt* enterprise = db.prepare(RawConnection::selectBy(*clients, "NOMER", CLI::BY_NUMBER));
  SpisokRecord l;
  ShetRecord d;
  ClientsRecord c;
  auto one = [](sqlite3_stmt* s, int64_t key, void* rec, const TableSql& t) {
    sqlite3_bind_int64(s, 1, key);
    if (sqlite3_step(s) != SQLITE_ROW) std::abort();  // every row names one
    readRecord(s, 2, rec, t);
    sqlite3_reset(s);
  };
  constexpr int kPage = 16;  // the list's page
  for (auto _ : state) {
    sqlite3_bind_int64(st, 1, kFirstDay.number());
    sqlite3_bind_int64(st, 2, dayOf(lines - 1).number());
    sqlite3_bind_int(st, 3, kPage);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &l, *spisok);
      one(document, l.NUMBER, &d, *shet);
      one(party, d.POTREB, &c, *clients);
      one(enterprise, d.PAY, &c, *clients);
      benchmark::DoNotOptimize(TurnoverPrice(l.VSEGONDS, l.KOLVO, 1));
      ++rows;
    }
    sqlite3_reset(st);
    if (rows != kPage) std::abort();
  }
  for (sqlite3_stmt* s : {st, document, party, enterprise}) sqlite3_finalize(s);
  db.close();
}

void BM_ReturnsTab_Raw(benchmark::State& state) { page(state, true); }
void BM_AllTab_Raw(benchmark::State& state) { page(state, false); }

#define SIZES ->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReturnsTab_List) SIZES->UseManualTime()->Iterations(100);
BENCHMARK(BM_ReturnsTab_Raw) SIZES;
BENCHMARK(BM_AllTab_List) SIZES->UseManualTime()->Iterations(100);
BENCHMARK(BM_AllTab_Raw) SIZES;

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }
