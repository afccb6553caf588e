// Saving all data into a backup file and restoring it, against SQLite alone
// doing the least that each must do, on the same kind of connection, in the
// same run. A busy shop's year (bench/busy_shop.h) of N stock documents of
// 10 lines each, with N goods and N counterparties: at 100 000 documents
// 1.41 million rows carried, a file of 322 MB.
//
//   save     the program's SaveBase, against SQLite's own backup of the
//            database (sqlite3_backup, what `sqlite3 .backup` does) from a
//            connection kept open, into a new file, synced
//   restore  the program's LoadBase of that backup, against DELETE and
//            INSERT … SELECT of the same 28 tables from that copy, in one
//            write transaction
//
// Goal: the save within three times its reference, the restore within 1.3
// times; the process's peak memory during either (grew_MB, over what it
// held as the run began) at most 50 MB, at 10 000 and at 100 000
// documents alike.
//
// scripts/bench backup: 10 000 and 100 000 documents, five runs each, their
// medians compared (BENCH_SIZE=n: n documents alone).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_world.h"
#include "bench/busy_shop.h"
#include "bench/elapsed.h"
#include "bench/process_memory.h"
#include "bench/ratios.h"
#include "core/tables.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "platform/ui/backend.h"
#include "service/backup_records.h"
#include "service/load_base.h"
#include "service/save_base.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

void waitEnded(int thread) {
  while (threadAlive(thread)) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void onThread(std::function<void()> work) {
  waitEnded(startThread([work] { work(); }));
}

struct Backend {
  Backend() {
    InstallThreadDictionary();
    ui::setBackend(&backend);
    // Thread 1 is the program's main routine, which makes its tables itself.
    waitEnded(startThread([] {}));
  }
  ui::HeadlessBackend backend;
};

const fs::path& root() {
  static ScratchFolder* r = new ScratchFolder("bench-backup");  // removed by main, not at exit
  return r->path();
}

// The CPU time of every thread of the process: beside the wall time, what a
// machine busy with other work distorts least.
double cpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string n(long i) { return std::to_string(i); }

struct World {
  fs::path folder;
  std::string backup, copy;
  RawConnection* kept = nullptr;  // the save's reference connection

  explicit World(int documents) {
    static Backend* backend = new Backend;  // runtime threads may use it at exit
    (void)backend;
    folder = root() / n(documents);
    fs::create_directories(folder);
    fs::current_path(folder);
    backup = (folder / "backup.tlv").string();
    copy = (folder / "copy.db").string();
    onThread([documents] { FillBusyShop({.documents = documents, .counterparties = documents}); });
    std::printf("world of %d documents: %.0f MB\n", documents,
                double(fs::file_size(folder / kDatabaseFileName)) / (1 << 20));
  }
};

World& world(int documents) {
  static auto* worlds = new std::map<int, std::unique_ptr<World>>;
  auto& w = (*worlds)[documents];
  if (!w) w = std::make_unique<World>(documents);
  fs::current_path(w->folder);
  return *w;
}

void runProcedure(std::function<void()> procedure) {
  waitEnded(startThread([procedure = std::move(procedure)] { procedure(); }, kProcedureStack));
}

// A save as the Service menu makes it: no bank directory, the error check.
const SaveBaseRequest kSave{.built = Date(Long(45678)), .storageKind = 1};

// The tables a backup carries, as SQLite names them.
std::vector<std::shared_ptr<const TableSql>> carried() {
  std::vector<std::shared_ptr<const TableSql>> tables;
  for (const backup::CarriedTable& t : backup::CarriedTables()) tables.push_back(tableSql(*t.table));
  return tables;
}

// Every table made in the world's file, so that the references find each.
void openCarried() {
  onThread([] {
    for (const backup::CarriedTable& t : backup::CarriedTables())
      if (TableOf(*t.table).file().open() != Status::Ok) std::abort();
  });
}

// Each run's wall time; its CPU time, the process's peak memory during it
// and how much that is above what the process held when the run began (the
// page caches of connections earlier runs left are held already).
template <class Work>
void measure(benchmark::State& state, Work work) {
  double peak = 0, grew = 0, cpu = 0;
  for (auto _ : state) {
    const double before = memoryMb("VmRSS:"), cpuBefore = cpuSeconds();
    resetPeakMemory();
    auto start = std::chrono::steady_clock::now();
    work();
    state.SetIterationTime(secondsSince(start));
    cpu += cpuSeconds() - cpuBefore;
    peak = std::max(peak, memoryMb("VmHWM:"));
    grew = std::max(grew, memoryMb("VmHWM:") - before);
  }
  state.counters["cpu_s"] = cpu / double(state.iterations());
  state.counters["peak_MB"] = peak;
  state.counters["grew_MB"] = grew;
}

void BM_Save_Program(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  measure(state, [&] {
    runProcedure([&] {
      SaveBaseRequest save = kSave;
      save.fileName = w.backup;
      SaveBase(save);
    });
  });
  state.counters["file_MB"] = double(fs::file_size(w.backup)) / (1 << 20);
}

// The database copied page by page by SQLite's backup from a connection
// kept open (as `sqlite3 .backup` does) into a new file, synced as the
// backup file is before it counts as written.
void BM_Save_Copy(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  openCarried();
  if (!w.kept) {
    w.kept = new RawConnection;  // kept open for the run, as a program would keep it
    w.kept->open();
  }
  RawConnection* kept = w.kept;
  measure(state, [&] {
    fs::remove(w.copy);
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(w.copy.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(copy, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_backup* b = sqlite3_backup_init(copy, "main", kept->db, "main");
    if (!b || sqlite3_backup_step(b, -1) != SQLITE_DONE || sqlite3_backup_finish(b) != SQLITE_OK)
      std::abort();
    if (sqlite3_close(copy) != SQLITE_OK) std::abort();
  });
  state.counters["file_MB"] = double(fs::file_size(w.copy)) / (1 << 20);
}

void BM_Restore_Program(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  if (!fs::exists(w.backup))
    runProcedure([&] {
      SaveBaseRequest save = kSave;
      save.fileName = w.backup;
      SaveBase(save);
    });
  measure(state, [&] { runProcedure([&] { LoadBase({.fileName = w.backup}); }); });
}

// The 28 tables emptied and filled again from the copy, each row added with
// its keys, in one transaction.
void BM_Restore_Copy(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  openCarried();
  if (!fs::exists(w.copy)) std::abort();  // made by BM_Save_Copy
  measure(state, [&] {
    RawConnection raw;
    raw.open();
    raw.exec(("ATTACH '" + w.copy + "' AS copy").c_str());
    raw.exec("BEGIN IMMEDIATE");
    for (const auto& t : carried()) {
      std::string columns = "_v";
      for (const std::string& c : t->columnNames) columns += "," + c;
      raw.exec(("DELETE FROM main." + t->table).c_str());
      raw.exec(
          ("INSERT INTO main." + t->table + "(" + columns + ") SELECT " + columns + " FROM copy." + t->table)
              .c_str());
    }
    raw.exec("COMMIT");
    raw.exec("DETACH copy");
    raw.close();
  });
}

void sizes(benchmark::internal::Benchmark* b) {
  if (const char* only = std::getenv("BENCH_SIZE")) b->Arg(std::atoi(only));
  else b->Arg(10'000)->Arg(100'000);
  b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
}
BENCHMARK(BM_Save_Program)->Apply(sizes);
BENCHMARK(BM_Save_Copy)->Apply(sizes);
BENCHMARK(BM_Restore_Program)->Apply(sizes);
BENCHMARK(BM_Restore_Copy)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  RunWithRatios(argc, argv, "Program", "Copy");
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(root());
  std::fflush(nullptr);
  std::_Exit(0);  // runtime threads' connections are not torn down at exit
}
