// Saving all data into a backup file and restoring it, against raw SQLite on
// the same kind of connection reading (and, restoring, deleting and
// inserting) the same rows, each into or out of one container record of its
// own image, in the same run. N goods, N/10 counterparties and N/10 stock
// documents of 10 lines each.
//
// Goal: each within three times the raw figure (the backup maps every field
// to its slot, and a restore reads its file through once before it writes).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratios.h"
#include "core/tables.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/record_image.h"
#include "platform/store/save_file.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "platform/ui/backend.h"
#include "platform/ui/hooks.h"
#include "service/load_base.h"
#include "service/save_base.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kOwnerPassword = "Kelvorun73";

void waitEnded(int thread) {
  while (threadAlive(thread)) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void onThread(std::function<void()> work) {
  waitEnded(startThread([work](const ThreadParams&) { work(); }));
}

struct Backend {
  Backend() {
    InstallThreadDictionary();
    ui::setBackend(&backend);
    // Thread 1 is the program's main routine, which makes its tables itself.
    waitEnded(startThread([](const ThreadParams&) {}));
  }
  ui::HeadlessBackend backend;
};

const fs::path& root() {
  static ScratchFolder* r = new ScratchFolder("bench-backup");  // removed by main, not at exit
  return r->path();
}

// The tables the world fills.
const std::vector<const TableDesc*>& filled() {
  static const std::vector<const TableDesc*> t{&TovarTable, &ClientsTable, &ShetTable, &SpisokTable};
  return t;
}

struct World {
  fs::path folder;
  std::string file, rawFile;

  explicit World(int n) {
    static Backend* backend = new Backend;  // runtime threads may use it at exit
    (void)backend;
    folder = root() / std::to_string(n);
    fs::create_directories(folder);
    fs::current_path(folder);
    file = (folder / "backup.tlv").string();
    rawFile = (folder / "raw.tlv").string();
    onThread([n] {
      auto& tovar = Tovar();
      auto& clients = Clients();
      auto& shet = Shet();
      auto& spisok = Spisok();
      Transaction tx({&tovar.file(), &clients.file(), &shet.file(), &spisok.file()}, std::chrono::seconds(5));
      for (int i = 1; i <= n; ++i) {
        tovar.clear();
        tovar.rec.NUMBER = i;
        tovar.rec.NAME = "Гвозди строительные " + std::to_string(i) + " мм, оцинкованные";
        tovar.rec.ARTICUL = "А-" + std::to_string(100000 + i);
        tovar.rec.PRICE = Decimal::fromUnits(1000 + i, 2);
        tovar.rec.KOLVO = Decimal(i % 50);
        tovar.rec.REMARK = "Поставка по договору";
        tovar.file().add();
      }
      for (int d = 1; d <= n / 10; ++d) {
        clients.clear();
        clients.rec.NOMER = d;
        clients.rec.PAY = "Общество с ограниченной ответственностью «Лютик " + std::to_string(d) + "»";
        clients.rec.INN = "7702" + std::to_string(100000 + d);
        clients.rec.ADRESS = "Москва, ул. Строителей, д. " + std::to_string(d);
        clients.file().add();
        shet.clear();
        shet.rec.NUMBER = d;
        shet.rec.NOMER = d;
        shet.rec.DATEX = Date::fromYmd(2007, 11, 1 + d % 28);
        shet.rec.POTREB = d;
        shet.rec.ACTIONX = 1;
        shet.rec.S1 = Decimal::fromUnits(123456 + d, 2);
        shet.rec.OSNOVA = "Договор поставки № " + std::to_string(d);
        shet.file().add();
        for (int l = 1; l <= 10; ++l) {
          spisok.clear();
          spisok.rec.NUMBER = d;
          spisok.rec.NPP = l;
          spisok.rec.TOVAR = (d * 10 + l) % n + 1;
          spisok.rec.NAME = "Гвозди строительные " + std::to_string(l) + " мм";
          spisok.rec.KOLVO = Decimal(l);
          spisok.rec.PRICE = Decimal::fromUnits(1000 + l, 2);
          spisok.rec.SUMMA = Decimal::fromUnits((1000 + l) * l, 2);
          spisok.rec.EDINIZA = "шт";
          spisok.file().add();
        }
      }
      tx.commit();
    });
  }
};

World& world(int n) {
  static auto* worlds = new std::map<int, std::unique_ptr<World>>;
  auto& w = (*worlds)[n];
  if (!w) w = std::make_unique<World>(n);
  fs::current_path(w->folder);
  return *w;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void runProcedure(void (*procedure)(const ThreadParams&), std::string p1, std::string p2, std::string p3) {
  waitEnded(startThread(procedure, kProcedureStack, std::move(p1), std::move(p2), std::move(p3)));
}

void BM_Save_Program(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    runProcedure(SaveBase, w.file, "0", "00     456781");
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
  }
}

// Every row of the filled tables, each into a container record of its image.
void BM_Save_Raw(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  for (auto _ : state) {
    double took = 0;
    onThread([&] {
      Tovar().open();
      sqlite3* db = Tovar().file().database()->handle();
      auto start = std::chrono::steady_clock::now();
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      SaveFileWriter writer = SaveFileWriter::create(w.rawFile, kOwnerPassword);
      SaveRecordData data;
      for (size_t i = 0; i < filled().size(); ++i) {
        const TableDesc* t = filled()[i];
        data.parts[0] = std::string(1, char(i));
        auto sql = tableSql(*t);
        std::vector<char> rec(t->structSize);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("SELECT " + sql->selectList + " FROM " + sql->table).c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
          readRecord(st, 2, rec.data(), *sql);
          data.fixed = *packRecord(*t, rec.data());
          writer.write(data);
        }
        sqlite3_finalize(st);
      }
      writer.commit();
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      took = seconds(std::chrono::steady_clock::now() - start);
    });
    state.SetIterationTime(took);
  }
}

void BM_Restore_Program(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  runProcedure(SaveBase, w.file, "0", "00     456781");
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    runProcedure(LoadBase, w.file, "0", "0");
    state.SetIterationTime(seconds(std::chrono::steady_clock::now() - start));
  }
}

// The raw file read back: the tables emptied and every record inserted, in
// one transaction.
void BM_Restore_Raw(benchmark::State& state) {
  World& w = world(int(state.range(0)));
  for (auto _ : state) {
    double took = 0;
    onThread([&] {
      Tovar().open();
      sqlite3* db = Tovar().file().database()->handle();
      auto start = std::chrono::steady_clock::now();
      sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      for (const TableDesc* t : filled())
        sqlite3_exec(db, ("DELETE FROM " + tableSql(*t)->table).c_str(), nullptr, nullptr, nullptr);
      SaveFileReader reader = SaveFileReader::open(w.rawFile, kOwnerPassword);
      SaveRecordData data;
      // Each record names its table in its first part.
      std::vector<sqlite3_stmt*> inserts;
      std::vector<std::shared_ptr<const TableSql>> sqls;
      for (const TableDesc* t : filled()) {
        sqls.push_back(tableSql(*t));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sqls.back()->insert.c_str(), -1, &st, nullptr);
        inserts.push_back(st);
      }
      std::vector<char> rec;
      while (reader.next(data)) {
        const size_t table = size_t(data.parts[0][0]);
        const TableDesc& t = *filled()[table];
        rec.assign(t.structSize, 0);
        unpackRecord(t, data.fixed, rec.data());
        sqlite3_bind_int(inserts[table], 1, 1);
        bindRecord(inserts[table], 2, rec.data(), *sqls[table]);
        sqlite3_step(inserts[table]);
        sqlite3_reset(inserts[table]);
      }
      for (sqlite3_stmt* st : inserts) sqlite3_finalize(st);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      took = seconds(std::chrono::steady_clock::now() - start);
    });
    state.SetIterationTime(took);
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(2'000)->Arg(20'000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_Save_Program)->Apply(sizes);
BENCHMARK(BM_Save_Raw)->Apply(sizes);
BENCHMARK(BM_Restore_Program)->Apply(sizes);
BENCHMARK(BM_Restore_Raw)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  RunWithRatios(argc, argv, "Program", "Raw");
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(root());
  std::fflush(nullptr);
  std::_Exit(0);  // runtime threads' connections are not torn down at exit
}
