// A view over 1,000,000 payment kinds (Chem) in name order, paged 30 rows at
// a time as a list pages it: opened to its first page, a page down, a page
// up, the last page, a page down with each row's partner. Each against raw
// SQLite running the same query on a connection of its own to the same file
// in the same run, kept open with the program's page cache: one statement a
// page (a key-set page, the partner joined), prepared once and kept, every
// column decoded into a record, as the view must (its filters and lists read
// any field of the buffer). Both sides' pages are checked to be the same
// rows before anything is timed.
//
// And the same view sorted by a field no key holds, where raw SQLite sorts
// the table for every page: the view opens as fast as that, pays a whole
// ordering once on reading on, and then pages as cheaply as in a key.
//
// Goal: a page of the view costs at most twice the raw query's.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/must.h"
#include "core/dict/references.h"
#include "platform/runtime/codepage.h"
#include "platform/store/table_file.h"
#include "platform/store/sqlite_connection.h"
#include "platform/store/table_sql.h"
#include "platform/store/view_reader.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 1'000'000;
constexpr int kPage = 30;

int collate(void*, int na, const void* a, int nb, const void* b) {
  return collateRu1251({static_cast<const char*>(a), size_t(na)}, {static_cast<const char*>(b), size_t(nb)});
}

// The database, made once in a folder of its own that main removes.
struct World {
  fs::path folder;
  ChemRecord rec;
  TableFile chem{ChemTable, &rec};

  World() {
    folder = fs::temp_directory_path() / ("bench_view_paging." + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::current_path(folder);
    // The layer creates the table and its keys; the rows go in through one
    // raw transaction in name order, which is all the filling needs to be.
    if (chem.open() != Status::Ok) std::abort();
    sqlite3* db = chem.database()->handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Chem(_v,NUMBER,NAME,ZL1,ZL2,ZB1,ZB2,ZS1,ZS2) "
                       "VALUES(1,?,?,?,?,0,0,'','')",
                       -1, &st, nullptr);
    char name[32];
    for (int i = 0; i < kRows; ++i) {
      std::snprintf(name, sizeof name, "Вид %07d", i);
      std::string bytes = toCp1251(name);
      sqlite3_bind_int(st, 1, i + 1);
      sqlite3_bind_text(st, 2, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(st, 3, int((int64_t(i) * 7919) % kRows));  // an order no key holds
      sqlite3_bind_int(st, 4, i % 100 + 1);                       // a partner among a few
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    noteWrite();
  }
};

World* built = nullptr;
World& world() {
  if (!built) built = new World;
  return *built;
}

// ---- raw SQLite ----------------------------------------------------------------

struct Raw {
  sqlite3* db = nullptr;
  std::shared_ptr<const TableSql> sql = tableSql(ChemTable);
  ChemRecord rec;
  int64_t id = 0;

  Raw() {
    world();
    sqlite3_open_v2(kDatabaseFileName, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_create_collation(db, kRussianCollation, SQLITE_UTF8, nullptr, collate);
    // The program's page cache, not SQLite's 2 MB.
    const std::string cache = "PRAGMA cache_size=-" + std::to_string(kPageCacheBytes / 1024);
    if (sqlite3_exec(db, cache.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  sqlite3_stmt* prepare(const std::string& where, const std::string& order) {
    std::string text = "SELECT " + sql->selectList + " FROM " + sql->table + " WHERE " + where +
                       " ORDER BY " + order + " LIMIT " + std::to_string(kPage);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr)) std::abort();
    return st;
  }
  // Steps a bound statement through its page into the record; the rows read.
  int page(sqlite3_stmt* st) {
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &rec, *sql);
      id = sqlite3_column_int64(st, 0);
      ++rows;
    }
    sqlite3_reset(st);
    return rows;
  }
  void bindName(sqlite3_stmt* st) {
    bindField(st, 1, &rec, sql->columns[CHE::NAME]);
    sqlite3_bind_int64(st, 2, id);
  }
};

Raw& raw() {
  static Raw* r = new Raw;
  return *r;
}

const char* kByName = "NAME<>''";
const char* kAfter = "NAME<>'' AND (NAME,_id)>(?1,?2)";
const char* kBefore = "NAME<>'' AND (NAME,_id)<(?1,?2)";

void Raw_OpenFirstPage(benchmark::State& state) {
  Raw& r = raw();
  sqlite3_stmt* st = r.prepare(kByName, "NAME,_id");
  for (auto _ : state)
    if (r.page(st) != kPage) std::abort();
}

void Raw_PageDown(benchmark::State& state) {
  Raw& r = raw();
  sqlite3_stmt* first = r.prepare(kByName, "NAME,_id");
  sqlite3_stmt* after = r.prepare(kAfter, "NAME,_id");
  r.page(first);
  for (auto _ : state) {
    r.bindName(after);
    if (r.page(after) != kPage) r.page(first);  // at the end: from the top again
  }
}

void Raw_PageUp(benchmark::State& state) {
  Raw& r = raw();
  sqlite3_stmt* last = r.prepare(kByName, "NAME DESC,_id DESC");
  sqlite3_stmt* before = r.prepare(kBefore, "NAME DESC,_id DESC");
  r.page(last);
  for (auto _ : state) {
    r.bindName(before);
    if (r.page(before) != kPage) r.page(last);
  }
}

void Raw_LastPage(benchmark::State& state) {
  Raw& r = raw();
  sqlite3_stmt* st = r.prepare(kByName, "NAME DESC,_id DESC");
  for (auto _ : state)
    if (r.page(st) != kPage) std::abort();
}

// No key holds ZL1: SQLite sorts the table for every page.
void Raw_UnkeyedFirstPage(benchmark::State& state) {
  Raw& r = raw();
  sqlite3_stmt* st = r.prepare("1", "ZL1,_id");
  for (auto _ : state)
    if (r.page(st) != kPage) std::abort();
}

// Each row with its partner: the payment kind its ZL2 names.
void Raw_JoinPageDown(benchmark::State& state) {
  Raw& r = raw();
  const auto& cols = r.sql->columnNames;
  std::string list = "a._id,a._v";
  for (const auto& c : cols) list += ",a." + c;
  list += ",b._id,b._v";
  for (const auto& c : cols) list += ",b." + c;
  auto prepare = [&](const char* after) {
    std::string text = "SELECT " + list + " FROM Chem a LEFT JOIN Chem b ON b.NUMBER<>0 AND " +
                       "b.NUMBER=a.ZL2 WHERE a.NAME<>''" + after + " ORDER BY a.NAME,a._id LIMIT " +
                       std::to_string(kPage);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(r.db, text.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr)) std::abort();
    return st;
  };
  sqlite3_stmt* first = prepare("");
  sqlite3_stmt* after = prepare(" AND (a.NAME,a._id)>(?1,?2)");
  ChemRecord partner;
  auto page = [&](sqlite3_stmt* st) {
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &r.rec, *r.sql);
      readRecord(st, 2 + int(cols.size()) + 2, &partner, *r.sql);
      r.id = sqlite3_column_int64(st, 0);
      ++rows;
    }
    sqlite3_reset(st);
    return rows;
  };
  page(first);
  for (auto _ : state) {
    r.bindName(after);
    if (page(after) != kPage) page(first);
  }
}

// ---- the view ---------------------------------------------------------------------

// A list's reading of a page: every row's position kept, its name read.
int readPage(ViewReader& view, const TablePosition* from, bool forward, TablePosition& last) {
  return view.page(from, kPage, forward, [&] {
    benchmark::DoNotOptimize(world().rec.NAME);
    last = view.position();
  });
}

void View_OpenFirstPage(benchmark::State& state) {
  World& w = world();
  TablePosition last;
  for (auto _ : state) {
    ViewReader view(w.chem);
    view.order(CHE::BY_NAME);
    if (view.open() != Status::Ok) std::abort();
    if (readPage(view, nullptr, true, last) != kPage) std::abort();
  }
}

void pageOn(benchmark::State& state, ViewReader& view, bool forward) {
  TablePosition last;
  readPage(view, nullptr, forward, last);
  for (auto _ : state) {
    TablePosition from = last;
    if (readPage(view, &from, forward, last) != kPage) readPage(view, nullptr, forward, last);
  }
}

void View_PageDown(benchmark::State& state) {
  ViewReader view(world().chem);
  must(view.order(CHE::BY_NAME).open());
  pageOn(state, view, true);
}

void View_PageUp(benchmark::State& state) {
  ViewReader view(world().chem);
  must(view.order(CHE::BY_NAME).open());
  pageOn(state, view, false);
}

void View_JoinPageDown(benchmark::State& state) {
  static ChemRecord partner;
  static TableFile partners(ChemTable, &partner);
  ViewReader view(world().chem);
  must(view.order(CHE::BY_NAME).join(partners, CHE::BY_NUMBER, {CHE::ZL2}).open());
  pageOn(state, view, true);
}

void View_LastPage(benchmark::State& state) {
  ViewReader view(world().chem);
  must(view.order(CHE::BY_NAME).open());
  TablePosition last;
  for (auto _ : state)
    if (readPage(view, nullptr, false, last) != kPage) std::abort();
}

void View_UnkeyedOpenFirstPage(benchmark::State& state) {
  World& w = world();
  TablePosition last;
  for (auto _ : state) {
    ViewReader view(w.chem);
    view.orderBy({{CHE::ZL1}});
    if (view.open() != Status::Ok) std::abort();
    if (readPage(view, nullptr, true, last) != kPage) std::abort();
  }
}

// Reading on from the first page: the view orders every record once.
void View_UnkeyedOpenFirstTwoPages(benchmark::State& state) {
  World& w = world();
  TablePosition last;
  for (auto _ : state) {
    ViewReader view(w.chem);
    view.orderBy({{CHE::ZL1}});
    if (view.open() != Status::Ok) std::abort();
    if (readPage(view, nullptr, true, last) != kPage) std::abort();
    TablePosition from = last;
    if (readPage(view, &from, true, last) != kPage) std::abort();
  }
}

// Then each page down reads by file position from that order.
void View_UnkeyedPageDown(benchmark::State& state) {
  ViewReader view(world().chem);
  must(view.orderBy({{CHE::ZL1}}).open());
  TablePosition last;
  readPage(view, nullptr, true, last);
  TablePosition from = last;
  readPage(view, &from, true, last);
  pageOn(state, view, true);
}

void View_UnkeyedPageUp(benchmark::State& state) {
  ViewReader view(world().chem);
  must(view.orderBy({{CHE::ZL1}}).open());
  TablePosition last;
  readPage(view, nullptr, false, last);
  TablePosition from = last;
  readPage(view, &from, false, last);
  pageOn(state, view, false);
}

// The view's pages are the raw queries' rows: the first, the next, the last
// and the one before it, by the records' ids.
void checkSamePages() {
  Raw& r = raw();
  std::vector<int64_t> rawIds, viewIds;
  auto rawPage = [&](sqlite3_stmt* st, bool bind) {
    if (bind) r.bindName(st);
    rawIds.clear();
    while (sqlite3_step(st) == SQLITE_ROW) {
      readRecord(st, 2, &r.rec, *r.sql);
      r.id = sqlite3_column_int64(st, 0);
      rawIds.push_back(r.id);
    }
    sqlite3_reset(st);
  };
  ViewReader view(world().chem);
  must(view.order(CHE::BY_NAME).open());
  TablePosition last;
  auto viewPage = [&](const TablePosition* from, bool forward) {
    viewIds.clear();
    view.page(from, kPage, forward, [&] {
      last = view.position();
      viewIds.push_back(last.id);
    });
  };
  auto same = [&](const char* what) {
    if (rawIds != viewIds || rawIds.size() != size_t(kPage)) {
      std::fprintf(stderr, "the view's %s is not the raw query's\n", what);
      std::abort();
    }
  };
  sqlite3_stmt* first = r.prepare(kByName, "NAME,_id");
  sqlite3_stmt* after = r.prepare(kAfter, "NAME,_id");
  sqlite3_stmt* lastPage = r.prepare(kByName, "NAME DESC,_id DESC");
  sqlite3_stmt* before = r.prepare(kBefore, "NAME DESC,_id DESC");
  rawPage(first, false);
  viewPage(nullptr, true);
  same("first page");
  TablePosition from = last;
  rawPage(after, true);
  viewPage(&from, true);
  same("next page");
  rawPage(lastPage, false);
  viewPage(nullptr, false);
  same("last page");
  from = last;
  rawPage(before, true);
  viewPage(&from, false);
  same("page before the last");
  for (sqlite3_stmt* st : {first, after, lastPage, before}) sqlite3_finalize(st);
}

BENCHMARK(Raw_OpenFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(View_OpenFirstPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_PageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(View_PageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_PageUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(View_PageUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_JoinPageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(View_JoinPageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_LastPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(View_LastPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(Raw_UnkeyedFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(View_UnkeyedOpenFirstPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(View_UnkeyedOpenFirstTwoPages)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(View_UnkeyedPageDown)->Unit(benchmark::kMicrosecond);
BENCHMARK(View_UnkeyedPageUp)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  checkSamePages();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (built) {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(built->folder);
  }
  std::fflush(nullptr);
  std::_Exit(0);  // the thread's connections are not torn down at exit
}
