// The stock document list over 1,000,000 documents (issues and receipts) of
// 1,000 counterparties: the issues' window opened to its first page (the
// period covers every document), a page down, a page up from the last page
// and End. Against one statement a page in the same run (bench/list_pages.h):
// the same page of issues in date order with the counterparty and activity
// kind of each row joined, the columns the list shows and marks a row by.
//
// Goal: the list's open and paging at most twice the statement's work.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "bench/list_pages.h"
#include "bench/server_list.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "documents/stock_list.h"
#include "platform/store/table_sql.h"
#include "tests/support/fill_table.h"

namespace {

constexpr int kDocuments = 1'000'000;
constexpr int kCounterparties = 1'000;
constexpr int kKinds = 20;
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

const ListWindow kList{.start = [] { Browse_Sclad(1); }, .title = "Расход склада", .shown = {0, 3, 12}};

// The page as one statement reads it: the period's issues in date order
// (the key's partial index named, as a query must to use it), each with its
// counterparty and activity kind.
ListReference& rawList() {
  static ListReference* raw = [] {
    world();
    const auto shet = tableSql(ShetTable), clients = tableSql(ClientsTable), vid = tableSql(VidTable);
    std::string columns;
    auto add = [&](const char* alias, const TableSql& t, std::initializer_list<int> fields) {
      for (int f : fields)
        columns += (columns.empty() ? "" : ",") + std::string(alias) + "." + t.columnNames[size_t(f)];
    };
    add("s", *shet, {SHE::NOMER, SHE::DATEX});
    add("c", *clients, {CLI::PAY});
    add("s", *shet,
        {SHE::S1, SHE::SOPLATA, SHE::CALCREC, SHE::CASSATION, SHE::NOMER_N, SHE::DATE_N, SHE::NOMER_F,
         SHE::DATE_F});
    add("v", *vid, {VID::NAME});
    add("s", *shet, {SHE::F_SALE, SHE::NUMBER, SHE::SPISANO, SHE::FLAGBACK, SHE::ACTIONX, SHE::F_SF});
    const std::string from =
        shet->table + " s LEFT JOIN " + clients->table + " c ON c.\"NOMER\"=s.\"POTREB\" AND " +
        Qualified(clients->keyCondition[CLI::BY_NUMBER], "c") + " LEFT JOIN " + vid->table +
        " v ON v.\"NUMBER\"=s.\"VID\" AND " + Qualified(vid->keyCondition[VID::BY_NUMBER], "v");
    const std::string where = Qualified(shet->keyCondition[SHE::BY_DATE], "s") +
                              " AND s.\"ACTIONX\"=1 AND s.\"DATEX\">=?1 AND s.\"DATEX\"<=?2";
    return MakeListReference({.columns = columns,
                              .from = from,
                              .where = where,
                              .keys = {"s.\"DATEX\"", "s.\"NOMER\"", "s._id"},
                              .shown = {0, 2, 11},
                              .bound = {(kWorkDate - 800).number(), kWorkDate.number()}});
  }();
  return *raw;
}

void Open_List(benchmark::State& state) {
  world();
  ui::Driver driver(world().backend);
  TimeListOpen(state, driver, kList);
}
void PageDown_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageDown, rawList());
}
void PageUp_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::PageUp, rawList());
}
void End_List(benchmark::State& state) {
  ui::Driver driver(world().backend);
  TimeListScroll(state, driver, kList, ui::scroll::Bottom, rawList());
}
void Open_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::First); }
void PageDown_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Second); }
void PageUp_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::BeforeLast); }
void End_Raw(benchmark::State& state) { TimeRawPage(state, rawList(), ListPage::Last); }

BENCHMARK(Open_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(Open_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDown_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageDown_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PageUp_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(PageUp_List)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(End_Raw)->Unit(benchmark::kMicrosecond);
BENCHMARK(End_List)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }
