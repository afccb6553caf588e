// The Save container: what opening costs (the key derivation), and how fast
// a backup of many database-like records is written and read back, with the
// peak memory of the process beside it to show it does not grow with the
// file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "bench/process_memory.h"
#include "platform/store/save_file.h"

namespace {

namespace fs = std::filesystem;

const std::string kPassword = "Kelvorun73";

fs::path benchFile() {
  static const fs::path p =
      fs::temp_directory_path() / ("bench_save_file." + std::to_string(getpid()) + ".tlv");
  return p;
}

// Like a table record carried by a backup: numbers, short texts, long runs
// of blanks; every tenth record has a note.
void fillRecord(SaveRecordData& rec, int64_t i) {
  rec.fixed.assign(4871, ' ');
  for (int f = 0; f < 44; ++f) {
    int32_t v = int32_t(i * 7919 + f * 31);
    rec.fixed.replace(1 + f * 4, 4, reinterpret_cast<const char*>(&v), 4);
  }
  std::string name = "Товар № " + std::to_string(i);
  rec.fixed.replace(700, name.size(), name);
  rec.parts[0].clear();
  if (i % 10 == 0) rec.parts[0] = "Примечание к записи " + std::to_string(i * 13);
}

void writeFile(int64_t records) {
  SaveFileWriter w = SaveFileWriter::create(benchFile().string(), kPassword);
  SaveRecordData rec;
  for (int64_t i = 0; i < records; ++i) {
    fillRecord(rec, i);
    w.write(rec);
  }
  if (!w.commit()) std::abort();
}

void OpenFile(benchmark::State& state) {
  writeFile(1);
  for (auto _ : state) {
    SaveFileReader r = SaveFileReader::open(benchFile().string(), kPassword);
    benchmark::DoNotOptimize(r.ok());
  }
  fs::remove(benchFile());
}
BENCHMARK(OpenFile)->Unit(benchmark::kMillisecond);

void WriteRecords(benchmark::State& state) {
  for (auto _ : state) writeFile(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 4871);
  state.counters["file_MB"] = double(fs::file_size(benchFile())) / (1 << 20);
  state.counters["peak_rss_MB"] = memoryMb("VmHWM:");
  fs::remove(benchFile());
}
BENCHMARK(WriteRecords)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void ReadRecords(benchmark::State& state) {
  writeFile(state.range(0));
  for (auto _ : state) {
    SaveFileReader r = SaveFileReader::open(benchFile().string(), kPassword);
    SaveRecordData rec;
    int64_t n = 0;
    while (r.next(rec)) ++n;
    if (!r.ok() || n != state.range(0)) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 4871);
  state.counters["peak_rss_MB"] = memoryMb("VmHWM:");
  fs::remove(benchFile());
}
BENCHMARK(ReadRecords)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
