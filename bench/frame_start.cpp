// From the start of the program's first thread to its frame being open:
// ProgramMain on a thread of its own with the headless windows, timed until
// the frame's window is declared to the GUI side, then closed down.
//
//   EmptyFolder: a first start; the database is created and filled with the
//     records of a new database before the frame opens.
//   HundredThousandDocuments: a folder whose database holds 100,000 stock
//     documents; the frame reads none of them, so its start should not grow
//     with them.
//
// Goal: the frame stands within half a second in either folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/dict/stock.h"
#include "core/new_base.h"
#include "core/program_state.h"
#include "platform/runtime/settings_store.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"
#include "platform/ui/frame_backend.h"
#include "app/frame/program_main.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kDocuments = 100000;

// The benchmark's own folders, settings and temporary files, removed at exit.
struct Sandbox {
  fs::path root;
  Sandbox() {
    root = fs::temp_directory_path() / ("bench_frame_start." + std::to_string(getpid()));
    fs::create_directories(root);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    InstallProgramHooks();
  }
  ~Sandbox() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Sandbox& sandbox() {
  static Sandbox s;
  return s;
}

void waitEnded(int thread) {
  while (threadAlive(thread)) std::this_thread::sleep_for(1ms);
}

// Starts the program, waits for its frame and returns how long that took;
// then closes the program down and waits for every thread.
double startToFrame() {
  auto& model = ui::frameBackend().model();
  auto start = std::chrono::steady_clock::now();
  int main = startThread([](const ThreadParams&) { ProgramMain(); });
  while (!model.spec()) std::this_thread::sleep_for(100us);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ClosingFlag = 1;
  post(FrameThread.load(), event::CloseDown);
  waitEnded(main);
  waitForThreads(10s);
  ClosingFlag = 0;
  return seconds;
}

void EmptyFolder(benchmark::State& state) {
  sandbox();
  int n = 0;
  for (auto _ : state) {
    fs::path folder = sandbox().root / ("empty" + std::to_string(++n));
    fs::create_directories(folder);
    fs::current_path(folder);
    state.SetIterationTime(startToFrame());
  }
}
BENCHMARK(EmptyFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A database with the records of a new one and 100,000 stock documents.
void fillDocuments(const fs::path& folder) {
  fs::create_directories(folder);
  fs::current_path(folder);
  int t = startThread([](const ThreadParams&) {
    FillNewBase();
    ShetRecord r;
    TableFile shet(ShetTable, &r);
    shet.open();
    shet.stream();
    for (int i = 1; i <= kDocuments; ++i) {
      r = ShetRecord{};
      r.NUMBER = i;
      r.NOMER = i;
      r.YEAR = 2007;
      r.ACTIONX = Byte(i % 2 + 1);
      r.DATEX = Date::fromYmd(2007, 1 + i % 12, 1 + i % 28);
      r.PAY = 1;
      r.POTREB = 2 + i % 3;
      shet.add();
    }
    shet.flush();
    shet.close();
    closeThreadDatabases();
  });
  waitEnded(t);
}

void HundredThousandDocuments(benchmark::State& state) {
  fs::path folder = sandbox().root / "documents";
  fillDocuments(folder);
  fs::current_path(folder);
  for (auto _ : state) state.SetIterationTime(startToFrame());
}
BENCHMARK(HundredThousandDocuments)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
