#pragma once
// The sides of a benchmark over a busy shop's year (bench/busy_shop.h), each
// run in processes of its own on the file a third process made, so that its
// peak memory is its own and no side reads the other's cache; the sides
// take turns, a process each a round (gRounds), the side that goes first
// moving on each round, so that a spell of load on the machine falls on
// every side alike. A process makes one warm-up run, untimed, then gRuns
// timed runs, each with its wall clock and processor time (user and
// system, every thread's: load only ever adds to it). callgrind counts the
// instructions of a timed run of a side (`instructions`), a figure the
// machine's load does not move.
//
//   struct Extra { Digest digest; };
//   Figures<Extra> f = inChild<Figures<Extra>>([&] { … runsOf(f, before, run, after); return f; });

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "bench/busy_shop.h"
#include "bench/elapsed.h"
#include "bench/must.h"
#include "bench/process_memory.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/pg_connection.h"
#include "tests/support/pg_server.h"
#include "tests/support/thread_one.h"

namespace sides {

namespace fs = std::filesystem;

inline bool gHere = false;  // --here: each side in this process, for a debugger or callgrind
inline int gRuns = 3;       // the timed runs of a side's process, after its warm-up
inline int gRounds = 3;     // the processes of each side, in turns
inline fs::path gBase;      // the run's folder, removed however the run ends
inline fs::path gWorlds;    // --worlds: the worlds kept from one run to the next

inline constexpr int kMostRuns = 64;

// What one process of a side gives back through its pipe: each timed run's
// wall clock and processor time, its peak memory, and what the bench's own
// `Extra` holds (trivially copyable).
template <class Extra>
struct Figures : Extra {
  static constexpr int kMostRuns = sides::kMostRuns;
  int runs = 0;
  double seconds[kMostRuns] = {}, cpu[kMostRuns] = {};
  double peakMb = 0;
};

// Runs `work` in a child process of its own and answers what it wrote back.
template <class T>
T inChild(const std::function<T()>& work) {
  if (gHere) return work();
  std::string failure;
  if (std::optional<T> f = runInChild(work, failure)) return *f;
  std::fprintf(stderr, "a benchmark process failed: %s\n", failure.c_str());
  std::error_code ignored;
  fs::remove_all(gBase, ignored);
  std::exit(1);
}

// A side's process in the world of `folder`: the folder current, the
// settings of the run's own, thread one passed, the dictionary made.
inline void enterWorld(const fs::path& folder) {
  fs::current_path(folder);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
  InstallThreadDictionary();
  PassThreadOne();
  InitDictionary();
}

// The program's side as a program's thread has it: the world entered, the
// settings variant loaded and the tables the registers read opened.
inline void enterAsProgram(const fs::path& folder) {
  enterWorld(folder);
  LoadSetUp();
  for (TableObject* t :
       std::initializer_list<TableObject*>{&Bank(), &Kass(), &Shet(), &Clients(), &Clients2(), &Liza(),
                                           &Vid(), &SetUp(), &Plat(), &Fall(), &Spisok()})
    must(t->open());
}

// The processor time the process has taken, every thread's: on a machine
// shared with other work, steadier than the wall clock.
inline double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double least(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The runs of a side's process: the first a warm-up, untimed, which fills
// what a kept connection and the program's settings hold for the next run
// (the reference's connection is kept across runs too); then gRuns timed.
// `before` and `after` each run are not timed. Under callgrind (--count)
// only the timed runs are counted.
template <class F, class Before, class Run, class After>
void runsOf(F& f, Before&& before, Run&& run, After&& after) {
  resetPeakMemory();
  for (int i = -1; i < gRuns; ++i) {
    const bool timed = i >= 0 && f.runs < F::kMostRuns;
    before();
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (timed) CALLGRIND_TOGGLE_COLLECT;
    run();
    if (timed) CALLGRIND_TOGGLE_COLLECT;
    const double wall = secondsSince(start), used = cpuSeconds() - cpu;
    after();
    if (timed) {
      f.seconds[f.runs] = wall;
      f.cpu[f.runs] = used;
      ++f.runs;
    }
    f.peakMb = std::max(f.peakMb, memoryMb("VmHWM:"));
  }
}

// The sides measured in turns: gRounds rounds of a process each, the side
// that goes first moving on each round, so that a spell of load on the
// machine falls on every side alike.
template <class F, class Side>
void inTurns(const std::vector<std::function<F()>>& sides, const std::vector<Side*>& into) {
  for (int round = 0; round < gRounds; ++round)
    for (size_t k = 0; k < sides.size(); ++k) {
      const size_t s = (k + size_t(round)) % sides.size();
      into[s]->add(sides[s]());
    }
}

// `server`: the world written on that server by the program's own
// libraries, as into the file; then analysed, as the server's own daemon
// would soon do, so that neither side meets a planner that knows nothing.
inline void makeWorld(const fs::path& folder, int documents, const ServerAddress* server = nullptr) {
  inChild<int>([&] {
    if (server) useServerStore(*server);
    fs::create_directories(folder);
    fs::current_path(folder);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    InstallThreadDictionary();
    PassThreadOne();
    int t = startThread([&] { FillBusyShop(BusyShop{.documents = documents}); });
    while (threadAlive(t)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    closeThreadDatabases();
    if (server) {
      int rc;
      std::string message;
      auto connection = PgConnection::open(*server, rc, message);
      if (!connection || connection->exec("ANALYZE") != SQLITE_OK) std::abort();
    }
    return 0;
  });
}

// The world of `documents` for this run in `folder`: made there, or with
// --worlds copied from the world an earlier run left in that folder (made
// there first when none is), so that no run reads what another wrote.
inline void prepareWorld(const fs::path& folder, int documents) {
  const auto made = std::chrono::steady_clock::now();
  if (gWorlds.empty()) {
    makeWorld(folder, documents);
    std::fprintf(stderr, "%d documents made in %.1f s\n", documents, secondsSince(made));
    return;
  }
  const fs::path kept = gWorlds / std::to_string(documents), mark = kept / "made";
  if (!fs::exists(mark)) {
    fs::remove_all(kept);
    makeWorld(kept, documents);
    std::ofstream{mark};
    std::fprintf(stderr, "%d documents made in %s in %.1f s\n", documents, kept.c_str(), secondsSince(made));
  }
  fs::create_directories(folder.parent_path());
  fs::copy(kept, folder, fs::copy_options::recursive);
  fs::remove(folder / "made");
}

inline std::string time(double s) {
  char b[32];
  if (s >= 1) std::snprintf(b, sizeof b, "%.2f s", s);
  else std::snprintf(b, sizeof b, "%.1f ms", s * 1e3);
  return b;
}

// The instructions of one timed run of a side, counted by callgrind over
// a process of that side alone, after its warm-up: a figure the machine's
// load does not move. This very program is run again under valgrind with
// "--here --runs=1 --world=WORLD --side=SIDE --only=NAME", which it must
// answer by running that side alone. 0 when valgrind could not count them.
inline double instructions(const fs::path& world, const std::string& name, const std::string& side) {
  const fs::path out = gBase / "callgrind.out";
  std::error_code ignored;
  fs::remove(out, ignored);
  // This very program, even when a build has replaced its file meanwhile.
  const std::string self = "/proc/" + std::to_string(getpid()) + "/exe",
                    outArg = "--callgrind-out-file=" + out.string(), worldArg = "--world=" + world.string(),
                    sideArg = "--side=" + side, onlyArg = "--only=" + name;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    if (FILE* quiet = std::freopen("/dev/null", "w", stdout); !quiet) std::_Exit(127);
    execlp("valgrind", "valgrind", "-q", "--tool=callgrind", "--collect-atstart=no", outArg.c_str(),
           self.c_str(), "--here", "--runs=1", worldArg.c_str(), sideArg.c_str(), onlyArg.c_str(), nullptr);
    std::_Exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
      return std::strtod(line.c_str() + line.find(':') + 1, nullptr);
  return 0;
}

// The options every such benchmark takes: --sizes=A,B, --runs=N,
// --rounds=N, --worlds=DIR, --here, --count, --world=DIR, --side=S,
// --only=NAME; anything else not starting with "--" is the filter.
struct Options {
  std::vector<int> sizes = {};
  bool count = false;
  std::string filter = {}, side = {}, only = {};
  fs::path world = {};
  std::vector<std::string> rest = {};  // the options not named here
};

inline Options readOptions(int argc, char** argv, std::vector<int> sizes) {
  Options o{.sizes = std::move(sizes)};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--sizes=", 0) == 0) {
      o.sizes.clear();
      for (size_t at = 8; at < a.size();) {
        const size_t comma = a.find(',', at);
        o.sizes.push_back(std::stoi(a.substr(at, comma - at)));
        at = comma == std::string::npos ? a.size() : comma + 1;
      }
    } else if (a == "--here") {
      gHere = true;
    } else if (a == "--count") {
      o.count = true;
    } else if (a.rfind("--runs=", 0) == 0) {
      gRuns = std::clamp(std::stoi(a.substr(7)), 1, kMostRuns);
    } else if (a.rfind("--rounds=", 0) == 0) {
      gRounds = std::max(1, std::stoi(a.substr(9)));
    } else if (a.rfind("--worlds=", 0) == 0) {
      gWorlds = fs::absolute(a.substr(9));
    } else if (a.rfind("--world=", 0) == 0) {
      o.world = a.substr(8);
    } else if (a.rfind("--side=", 0) == 0) {
      o.side = a.substr(7);
    } else if (a.rfind("--only=", 0) == 0) {
      o.only = a.substr(7);
    } else if (a.rfind("--", 0) != 0) {
      o.filter = a;
    } else {
      o.rest.push_back(a);
    }
  }
  return o;
}

}  // namespace sides
