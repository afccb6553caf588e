// The goods directory exchanged with spreadsheets through the office, 10,000
// goods each way: the ODS and XLS export (the whole directory written, the
// file stored) and import (the file read and every row added in one
// transaction), each against the same goods through a dBase IV file, which
// the program writes and reads itself, in the same run. Every import adds its
// 10,000 goods; they are taken away again before the next one.
//
// Goal: each spreadsheet figure under 10 s.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_world.h"
#include "bench/elapsed.h"
#include "core/tables.h"
#include "officedoc/vantodoc.h"
#include "platform/store/table_sql.h"
#include "platform/ui/driver.h"
#include "service/dbase_exchange.h"
#include "service/spreadsheet_exchange.h"
#include "tests/support/fill_table.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGoods = 10'000;

struct World : BenchWorld {
  World() : BenchWorld("bench-spreadsheet-exchange", fill) {
    OfficeOptions o;
    o.cacheFolder = (fs::temp_directory_path() / "vantodoc-bench-cache").string();
    VantoOOClassType::SetOptions(o);
    SetSpreadsheetViewer([](ExchangeFormat, const std::string&) {});  // nothing shown
  }

  static void fill() {
    auto& setUp = SetUp();
    must(setUp.open());
    setUp.clear();
    setUp.rec.NAME = "Основная";
    setUp.rec.CURRENTX = 1;
    must(setUp.insert());
    auto& units = Ediniza();
    must(units.open());
    for (const char* unit : {"штука", "килограмм", "упаковка"}) {
      units.clear();
      units.rec.FULLNAME = unit;
      units.rec.NAME = std::string(unit).substr(0, 6);
      must(units.addNumbered());
    }
    auto& tovar = Tovar();
    char text[120];
    must(fillTable(tovar.file(), kGoods, [&](int i) {
      TovarRecord& g = tovar.rec;
      g.NUMBER = i + 1;
      std::snprintf(text, sizeof text, "Гвозди строительные %05d мм, оцинкованные", i);
      g.NAME = text;
      g.ED = 1 + i % 3;
      std::snprintf(text, sizeof text, "А-%06d", 100000 + i);
      g.ARTICUL = text;
      g.REMARK = "Поставка по договору";
      g.VALUTA = 2;
      g.PRICE = Decimal::fromUnits(100 + i % 5000 * 37, 2);
      g.NDS = 20;
      g.FN = 1;
      g.NAZENKA = 10;
      g.FS = 2;
      g.SSCIDKA = Decimal::fromUnits(i % 100, 2);
      g.KOLVO = Decimal(i % 50);
    }));
  }

  std::string file(const char* name) const { return (folder.path() / name).string(); }
};

World& world() { return TheWorld<World>(); }

// `operation` on a thread of its own, as the dialog runs it, every box it
// shows answered; its seconds.
double timed(const std::function<void()>& operation) {
  ui::Driver driver(world().backend);
  const auto start = std::chrono::steady_clock::now();
  const int t = startThread([operation] { operation(); });
  auto box = [&] {
    for (auto& w : world().backend.screen().windows())
      if (w.kind == ui::WindowKind::Message) return w.id;
    return 0;
  };
  while (driver.waitUntil([&] { return !threadAlive(t) || box() != 0; }) && threadAlive(t)) {
    if (const int b = box()) {
      driver.answer(b, driver.window(b).controls.back().id);
      driver.waitClosed(b);
    }
  }
  const double seconds = secondsSince(start);
  while (threadAlive(t)) std::this_thread::yield();
  return seconds;
}

// The goods an import added taken away again, and the count checked: an
// import that added nothing measured nothing.
void removeImported() {
  int64_t added = 0;
  int t = startThread([&] {
    must(Tovar().open());
    sqlite3* db = Tovar().file().database()->handle();
    const std::string table = tableSql(TovarTable)->table;
    sqlite3_exec(db, ("DELETE FROM " + table + " WHERE \"NUMBER\" > " + std::to_string(kGoods)).c_str(),
                 nullptr, nullptr, nullptr);
    added = sqlite3_changes64(db);
  });
  while (threadAlive(t)) std::this_thread::yield();
  if (added != kGoods)
    std::fprintf(stderr, "the import added %lld goods, not %d\n", (long long)added, kGoods);
}

void spreadsheetExport(benchmark::State& state, ExchangeFormat format, const char* name) {
  for (auto _ : state)
    state.SetIterationTime(
        timed([&] { ExportSpreadsheet(format, ExchangeKind::Goods, world().file(name), true); }));
}

void spreadsheetImport(benchmark::State& state, ExchangeFormat format, const char* name) {
  const std::string path = world().file(name);
  if (!fs::exists(path)) timed([&] { ExportSpreadsheet(format, ExchangeKind::Goods, path, true); });
  for (auto _ : state) {
    state.SetIterationTime(timed([&] { ImportSpreadsheet(format, ExchangeKind::Goods, path, false); }));
    removeImported();
  }
}

void dbaseExport(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(timed([] { ExportDbf(ExchangeKind::Goods, world().file("Tovar.dbf"), false); }));
}

void dbaseImport(benchmark::State& state) {
  const std::string path = world().file("Tovar.dbf");
  if (!fs::exists(path)) timed([&] { ExportDbf(ExchangeKind::Goods, path, false); });
  for (auto _ : state) {
    state.SetIterationTime(timed([&] { ImportDbf(ExchangeKind::Goods, path, false); }));
    removeImported();
  }
}

void BM_OdsExport_Program(benchmark::State& s) { spreadsheetExport(s, ExchangeFormat::Ods, "Tovar.ods"); }
void BM_OdsExport_Dbase(benchmark::State& s) { dbaseExport(s); }
void BM_OdsImport_Program(benchmark::State& s) { spreadsheetImport(s, ExchangeFormat::Ods, "Tovar.ods"); }
void BM_OdsImport_Dbase(benchmark::State& s) { dbaseImport(s); }
void BM_XlsExport_Program(benchmark::State& s) { spreadsheetExport(s, ExchangeFormat::Xls, "Tovar.xls"); }
void BM_XlsExport_Dbase(benchmark::State& s) { dbaseExport(s); }
void BM_XlsImport_Program(benchmark::State& s) { spreadsheetImport(s, ExchangeFormat::Xls, "Tovar.xls"); }
void BM_XlsImport_Dbase(benchmark::State& s) { dbaseImport(s); }

void goods(benchmark::internal::Benchmark* b) {
  b->Arg(kGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
}
BENCHMARK(BM_OdsExport_Program)->Apply(goods);
BENCHMARK(BM_OdsExport_Dbase)->Apply(goods);
BENCHMARK(BM_OdsImport_Program)->Apply(goods);
BENCHMARK(BM_OdsImport_Dbase)->Apply(goods);
BENCHMARK(BM_XlsExport_Program)->Apply(goods);
BENCHMARK(BM_XlsExport_Dbase)->Apply(goods);
BENCHMARK(BM_XlsImport_Program)->Apply(goods);
BENCHMARK(BM_XlsImport_Dbase)->Apply(goods);

}  // namespace

int main(int argc, char** argv) {
  std::printf("goal: ODS and XLS export and import of %d goods under 10 s each\n", kGoods);
  return RunAndClean<World>(argc, argv, "Program", "Dbase");
}
