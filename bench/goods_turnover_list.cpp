// The goods and services turnover list over 100,000 posted stock-document
// lines (one a document, issues and receipts in turn, one document in a
// hundred a return) of 2,000 counterparties: the first page of the first tab
// after the returns option is switched to "Все" and to "Возвраты", with the
// period holding the first 10,000 lines or all of them, so that growth
// shows; and, over the whole period as the window opens, a page down, a page
// up from the last page and End. Against one statement a page in the same
// run (bench/list_pages.h): the same page (the period's lines, or those of
// return documents, in move-date order) with each row's document and its two
// parties joined, the columns the list shows.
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
#include "bench/list_pages.h"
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
    setup.rec.PAY = 1;             // counterparty 1 stands for the own enterprise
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
  auto number = [&](size_t row) {
    return std::atoi(page.rows[row].cells[0].text.c_str() + std::strlen("Товар "));
  };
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
  startThread([] { Browse_Move(); });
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

// The page as one statement reads it: the period's lines of return
// documents (or all of them) in move-date order, each with its document,
// counterparty and own enterprise.
RawListQuery rawQuery(bool returns, Date last) {
  const auto spisok = tableSql(SpisokTable), shet = tableSql(ShetTable), clients = tableSql(ClientsTable);
  std::string columns;
  auto add = [&](const char* alias, const TableSql& t, std::initializer_list<int> fields) {
    for (int f : fields)
      columns += (columns.empty() ? "" : ",") + std::string(alias) + "." + t.columnNames[size_t(f)];
  };
  add("l", *spisok, {SPI::NAME, SPI::D_MOVE, SPI::KOLVO, SPI::EDINIZA, SPI::VSEGONDS, SPI::NDS});
  add("s", *shet, {SHE::NOMER, SHE::DATEX, SHE::NOMER_N, SHE::DATE_N, SHE::NOMER_F, SHE::DATE_F});
  add("c", *clients, {CLI::PAY});
  add("e", *clients, {CLI::PAY});
  add("s", *shet, {SHE::ACTIONX, SHE::FLAGBACK});
  const std::string byNumber = Qualified(clients->keyCondition[CLI::BY_NUMBER], "c");
  const std::string from =
      spisok->table + " l LEFT JOIN " + shet->table + " s ON s.\"NUMBER\"=l.\"NUMBER\" AND " +
      Qualified(shet->keyCondition[SHE::BY_NUMBER], "s") + " LEFT JOIN " + clients->table +
      " c ON c.\"NOMER\"=s.\"POTREB\" AND " + byNumber + " LEFT JOIN " + clients->table +
      " e ON e.\"NOMER\"=s.\"PAY\" AND " + Qualified(clients->keyCondition[CLI::BY_NUMBER], "e");
  auto also = [](const std::string& condition) { return condition.empty() ? "" : " AND " + condition; };
  std::string where =
      "l.\"D_MOVE\">=?1 AND l.\"D_MOVE\"<=?2" + also(Qualified(spisok->keyCondition[SPI::BY_MOVE], "l"));
  if (returns)
    where += " AND l.\"NUMBER\" IN (SELECT \"NUMBER\" FROM " + shet->table +
             " WHERE \"ACTIONX\" IN (1,2) AND \"FLAGBACK\"=1" + also(shet->keyCondition[SHE::BY_FB]) + ")";
  return {.columns = columns,
          .from = from,
          .where = where,
          .keys = {"l.\"D_MOVE\"", "l._id"},
          .shown = {0, 6, 12},
          .bound = {kFirstDay.number(), last.number()}};
}

void page(benchmark::State& state, bool returns) {
  world();
  RawList raw(rawQuery(returns, dayOf(int(state.range(0)) - 1)));
  for (auto _ : state)
    if (raw.page(ListPage::First) != kListPage) std::abort();
}

void BM_ReturnsTab_Raw(benchmark::State& state) { page(state, true); }
void BM_AllTab_Raw(benchmark::State& state) { page(state, false); }

// Paging over the whole period, as the window opens.
const ListWindow kList{
    .start = [] { Browse_Move(); }, .title = "Оборот товаров и услуг за период", .shown = {0, 7, 13}};

RawList& rawList() {
  static RawList* raw = [] {
    world();
    return new RawList(rawQuery(false, dayOf(kLines - 1)));
  }();
  return *raw;
}

void BM_Open_List(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  TimeListOpen(state, driver, kList);
}
void BM_PageDown_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageDown, rawList());
}
void BM_PageUp_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageUp, rawList());
}
void BM_End_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::Bottom, rawList());
}
void BM_Open_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::First); }
void BM_PageDown_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Second); }
void BM_PageUp_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::BeforeLast); }
void BM_End_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Last); }

#define SIZES ->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReturnsTab_List) SIZES->UseManualTime()->Iterations(100);
BENCHMARK(BM_ReturnsTab_Raw) SIZES;
BENCHMARK(BM_AllTab_List) SIZES->UseManualTime()->Iterations(100);
BENCHMARK(BM_AllTab_Raw) SIZES;
BENCHMARK(BM_Open_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDown_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageUp_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageUp_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_End_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_End_List)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }
