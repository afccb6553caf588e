#pragma once
// What the benchmarks of windows over a filled database share: a scratch
// folder to work in with a settings store of its own (a list's saved sort or
// layout never comes from the user's or from an earlier run), thread one
// passed, the headless windows, and the tables filled once on a thread of
// their own; a window closed with its thread ended; the folder removed when
// the run is over.
//
//   struct World : BenchWorld {
//     World() : BenchWorld("bench-goods", [] { fillTable(Tovar().file(), …); }) {}
//   };
//   … TheWorld<World>().backend …
//   int main(int argc, char** argv) { return RunAndClean<World>(argc, argv, "List", "Raw"); }

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include "bench/ratios.h"
#include "core/tables.h"
#include "platform/runtime/thread.h"
#include "platform/ui/backend.h"
#include "platform/ui/driver.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/thread_one.h"

struct BenchWorld {
  BenchWorld(const char* name, const std::function<void()>& fill) : folder(name, ScratchFolder::Enter) {
    setenv("XDG_CONFIG_HOME", (folder.path() / "config").c_str(), 1);
    InstallThreadDictionary();
    ui::setBackend(&backend);
    PassThreadOne();
    int t = startThread([&fill](const ThreadParams&) { fill(); });
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  ScratchFolder folder;
  ui::HeadlessBackend backend;
};

// The world is built by the first benchmark that the filter lets run.
template <class W>
W*& BuiltWorld() {
  static W* built = nullptr;
  return built;
}
template <class W>
W& TheWorld() {
  W*& built = BuiltWorld<W>();
  if (!built) built = new W;
  return *built;
}

// Closes a window and waits until its thread, and any it started, ended.
inline void CloseAndWait(ui::Driver& driver, int win) {
  driver.closeBox(win);
  driver.waitClosed(win);
  while (liveThreadCount() > 0) std::this_thread::yield();
}

template <class W>
int RunAndClean(int argc, char** argv, const char* program, const char* reference) {
  const int result = RunWithRatios(argc, argv, program, reference);
  if (W* built = BuiltWorld<W>()) {
    std::filesystem::current_path(built->folder.previous());
    std::filesystem::remove_all(built->folder.path());
  }
  std::fflush(nullptr);
  std::_Exit(result);  // runtime threads' connections are not torn down at exit
}
