// The lines tab of a stock document of 10,000 lines: the form opened on it
// to the first page of lines with the document's totals counted, and a
// refresh of the list (a header click re-sorting it), which counts them
// again. Each against raw SQLite in the same run: a connection of its own
// to the same file reading the same first page (sorted as the click sorts
// it) and every line of the document, each decoded and summed into the
// totals in exact decimals.
//
// Goal: at most twice the raw work.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "core/tables.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/stock_form.h"
#include "platform/runtime/thread.h"
#include "platform/store/table_sql.h"
#include "platform/ui/driver.h"
#include "platform/ui/procedure.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kLines = 10'000;
constexpr int kPage = 16;
const char* const kTotal = "60006000.00";  // 1.2 × (1 + 2 + … + 10,000)

struct World : BenchWorld {
  World() : BenchWorld("bench-document-lines", fill) {}

  static void fill() {
    auto& set = SetUp();
    set.clear();
    set.rec.CURRENTX = 1;
    must(set.tryInsert());
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.YEAR = 2007;
    shet.rec.DATEX = Date::fromYmd(2007, 3, 5);
    must(shet.addNumbered());
    document = shet.rec.NUMBER;
    auto& spisok = Spisok();
    char name[40];
    must(fillTable(spisok.file(), kLines, [&](int i) {
      SpisokRecord& l = spisok.rec;
      l.NUMBER = document;
      l.NPP = i + 1;
      std::snprintf(name, sizeof name, "Товар %05d", i);
      l.NAME = name;
      l.CALC = 2;
      l.KOLVO = 1;
      l.PRICE = kLines - i;  // the sums fall as the line numbers rise
      l.NDS = 20;
      l.TOVAR = i % 3;
      CalcSpisok(l, SetUpRecord{}, 1, 1);
    }));
  }

  // Written while the base fills the tables, before this part is built.
  static inline Long document = 0;
};

World& world() { return TheWorld<World>(); }

int openForm(ui::Driver& driver) {
  const Long number = world().document;
  startThread([number] {
    Shet().clear();
    Shet().rec.NUMBER = number;
    must(Shet().tryFetch(SHE::BY_NUMBER));
    Long kind = 0;
    PendingRequest = ui::request::View;
    Form_Sclad(kind);
  });
  int win = driver.waitWindow("Просмотр расходного документа");
  driver.waitUntil([&] {
    return driver.control(win, "?LIST").page.rows.size() == kPage && driver.value(win, "?SHE:S1") == kTotal;
  });
  return win;
}

void Open_Form(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    int win = openForm(driver);
    state.SetIterationTime(secondsSince(start));
    CloseAndWait(driver, win);
  }
}

// A click on the "Сумма" header sorts the list by the lines' sums, a click
// on "№" by their numbers: each a reload of the page with its recount,
// done once the page shows the new order (the recount runs before the page
// goes out).
void Refresh_Form(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  int win = openForm(driver);
  int column = 1;
  for (auto _ : state) {
    column = column == 1 ? 6 : 1;
    auto start = std::chrono::steady_clock::now();
    driver.clickHeader(win, "?LIST", column);
    driver.waitUntil([&] {
      const ui::ListPage& page = driver.control(win, "?LIST").page;
      return page.sortColumn == column && page.rows.size() == kPage;
    });
    state.SetIterationTime(secondsSince(start));
  }
  CloseAndWait(driver, win);
}

struct Raw {
  sqlite3* db = nullptr;
  sqlite3_stmt *page = nullptr, *bySum = nullptr, *all = nullptr;
  std::shared_ptr<const TableSql> sql = tableSql(SpisokTable);
  SpisokRecord rec;

  void open() {
    sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The key's partial index serves only a query that names its condition.
    std::string from = "SELECT " + sql->selectList + " FROM " + sql->table + " WHERE ";
    if (!sql->keyCondition[SPI::BY_NUMBER].empty()) from += sql->keyCondition[SPI::BY_NUMBER] + " AND ";
    from += "NUMBER=?1 ";
    if (sqlite3_prepare_v2(db, (from + "ORDER BY NPP,_id LIMIT 16").c_str(), -1, &page, nullptr) ||
        sqlite3_prepare_v2(db, (from + "ORDER BY VSEGONDS,_id LIMIT 16").c_str(), -1, &bySum, nullptr) ||
        sqlite3_prepare_v2(db, (from + "ORDER BY NPP,_id").c_str(), -1, &all, nullptr))
      std::abort();
  }
  void close() {
    sqlite3_finalize(page);
    sqlite3_finalize(bySum);
    sqlite3_finalize(all);
    sqlite3_close(db);
  }
  // The first page decoded, in the lines' order or by their sums as the
  // header's click sorts them, then every line decoded and counted.
  void read(bool sortedBySum = false) {
    sqlite3_stmt* first = sortedBySum ? bySum : page;
    sqlite3_bind_int64(first, 1, world().document);
    int rows = 0;
    while (sqlite3_step(first) == SQLITE_ROW) {
      readRecord(first, 2, &rec, *sql);
      ++rows;
    }
    sqlite3_reset(first);
    ShetRecord totals;
    sqlite3_bind_int64(all, 1, world().document);
    while (sqlite3_step(all) == SQLITE_ROW) {
      readRecord(all, 2, &rec, *sql);
      SumNDS(totals, rec, 2);
    }
    sqlite3_reset(all);
    if (rows != kPage || Decimal(totals.S1).toString() != kTotal) std::abort();
  }
};

void Open_Raw(benchmark::State& state) {
  world();
  Raw raw;
  for (auto _ : state) {
    raw.open();
    raw.read();
    raw.close();
  }
}

void Refresh_Raw(benchmark::State& state) {
  world();
  Raw raw;
  raw.open();
  bool bySum = false;
  for (auto _ : state) raw.read(bySum = !bySum);  // the clicks' turns, as the form's
  raw.close();
}

BENCHMARK(Open_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Open_Form)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Refresh_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(Refresh_Form)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "Form", "Raw"); }
