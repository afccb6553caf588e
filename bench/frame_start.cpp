// From starting the program to its frame painted on screen, against a bare Qt
// main window with an MDI area, the frame's menus and its toolbar built beside
// it (work_bare_window, its menus and buttons read from a file this benchmark
// writes from the frame's command table), which opens at the frame's
// first-start place and size, so that both paint the same area (an 800x600
// one paints little more than half as much): both are
// started as processes under the same platform plugin (xcb) on a virtual
// display of the benchmark's own, and timed from the start of the process
// to the first paint of their main window as the display server sees it
// (the DAMAGE extension reports the first drawing into the window).
//
//   FirstStart   an empty folder: the program creates and fills its database
//                before its frame opens;
//   NextStart    the folder of a new database;
//   BigStart     a folder whose database holds 100,000 stock documents, which
//                the frame reads none of, so its start should not grow with them.
//
// Each program is then ended as the desktop ends it (SIGTERM). The two are
// started in turns, several times each; the medians and their ratio are given,
// with the processor time each had used by then (all its threads, ended ones
// too), which a busy machine disturbs far less than the time on the clock.
//
// Goal: the frame no later than the bare window at a next start (a ratio
// under 1.0), and within 1.5 times it at the first, which writes the new
// database meanwhile.
//
// Both start as on a desktop, with a session bus of the benchmark's own
// (where dbus-daemon is installed). Without one, Qt's accessibility bridge
// has libdbus fork a helper to look for a bus, 7-11 ms in either program,
// the more the bigger the process: the ratio was then about 1.00, against
// 0.92-0.97 with the bus.
//
// Where the time goes, traced on a virtual machine whose page faults cost
// 10-12 us each (a bare-metal one pays well under 1), with printed marks,
// perf's page-fault and scheduler events and uprobes on libxcb's waits:
// - the program reaches the QApplication some 1.5 ms later (four more
//   libraries and their relocations, its static tables: 37 faults);
// - its QApplication takes 5-7 ms longer while fontconfig, the data file,
//   the settings and the icons are read beside it: its 300 round trips to
//   the display server wait longer for their answers, and its loading of
//   plugins maps and unmaps beside those threads. The work beside saves
//   more than that later (reading the fonts after it instead: 4 % slower);
// - from there to the first paint it is quicker than the bare window: the
//   fonts are read, the program's thread sends the frame to build within
//   a millisecond, and the frame asks for the keyboard only once drawn
//   (asked at once, Qt's answer from the display server came after the
//   server's 5-7 ms of mapping the window, and the drawing waited);
// - the first drawing writes 3 MB of pixels, some 400 faults (4 ms) where
//   the bare window writes them; the frame maps them in one call before.
// Counting faults says more than timing a change: sets of 15 runs differed
// by 3 ms. Fewer threads beside Qt's start save processor time (a thread
// fewer: 3 %) but not time on the clock; the font database's fallbacks
// found beside the GUI, or that thread started before the bridge's fork,
// cost processor time (4-10 %) and gain nothing on the clock.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/frame/commands.h"
#include "bench/must.h"
#include "core/dict/stock.h"
#include "core/new_base.h"
#include "core/tables.h"
#include "platform/runtime/thread.h"
#include "platform/store/database.h"
#include "platform/store/table_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDocuments = 100000;

// The benchmark's folders, removed at exit.
struct Sandbox {
  fs::path root;
  Sandbox() {
    root = fs::temp_directory_path() / ("bench_frame_start." + std::to_string(getpid()));
    fs::create_directories(root / "config");
    fs::create_directories(root / "cache");
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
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

// Starts the program argv[0], found on the PATH, its output thrown away:
// its process, or 0 when it could not be started.
pid_t spawnQuietly(const char* const argv[]) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &quiet, nullptr, const_cast<char* const*>(argv), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&quiet);
  return pid;
}

// A virtual display of the benchmark's own, watched for top-level windows
// and their first drawing.
class Display {
 public:
  Display() {
    for (int n = 90; n < 190 && !server_; ++n) {
      if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      name_ = ":" + std::to_string(n);
      std::string display = name_;
      const char* argv[] = {"Xvfb",         display.c_str(), "-screen", "0",
                            "1280x1024x24", "-nolisten",     "tcp",     nullptr};
      server_ = spawnQuietly(argv);
      for (int i = 0; server_ && i < 200 && !c_; ++i) {
        std::this_thread::sleep_for(25ms);
        xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c)) {
          xcb_disconnect(c);
          continue;
        }
        c_ = c;
      }
      if (!c_ && server_) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
        server_ = 0;
      }
    }
    if (!c_) {
      std::fprintf(stderr, "no virtual display (Xvfb) could be started\n");
      std::exit(1);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    auto version = xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr);
    std::free(version);
    damageEvent_ = xcb_get_extension_data(c_, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    netWmName_ = atom("_NET_WM_NAME");
    utf8_ = atom("UTF8_STRING");
    xcb_flush(c_);
  }
  ~Display() {
    if (c_) xcb_disconnect(c_);
    if (server_) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

  const std::string& name() const { return name_; }

  // Waits until a top-level window whose title begins with `title` is first
  // drawn into; false when none is within the time.
  bool waitPainted(const std::string& title, std::chrono::seconds limit) {
    auto until = Clock::now() + limit;
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        bool found = handle(e, title);
        std::free(e);
        if (found) return true;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
      if (left <= 0ms) return false;
      poll(&fd, 1, int(left.count()));
    }
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto reply =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
  }

  std::string titleOf(xcb_window_t w) {
    auto reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, netWmName_, utf8_, 0, 256), nullptr);
    std::string t;
    if (reply)
      t.assign(static_cast<const char*>(xcb_get_property_value(reply)),
               size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    return t;
  }

  // Every top-level window is watched from its creation, so that no drawing
  // is missed; a drawing counts when its window has the title asked for.
  bool handle(xcb_generic_event_t* e, const std::string& title) {
    int type = e->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
      xcb_damage_create(c_, xcb_generate_id(c_), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(c_);
    } else if (type == damageEvent_) {
      auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(e);
      if (titleOf(drawn->drawable).rfind(title, 0) == 0) return true;
    }
    return false;
  }

  pid_t server_ = 0;
  std::string name_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  int damageEvent_ = 0;
  xcb_atom_t netWmName_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE;
};

Display& display() {
  static Display d;
  return d;
}

// A session bus of the benchmark's own, as a desktop has one; none where
// dbus-daemon cannot be started (the programs then look for one themselves).
class SessionBus {
 public:
  SessionBus() {
    const fs::path socket = sandbox().root / "runtime" / "bus";
    const std::string listen = "--address=unix:path=" + socket.string();
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", listen.c_str(), nullptr};
    daemon_ = spawnQuietly(argv);
    for (int i = 0; daemon_ && i < 200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(25ms);
    if (daemon_ && fs::exists(socket)) address_ = "unix:path=" + socket.string();
    else std::fprintf(stderr, "no session bus (dbus-daemon): the programs start without one\n");
  }
  ~SessionBus() {
    if (!daemon_) return;
    kill(daemon_, SIGTERM);
    waitpid(daemon_, nullptr, 0);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t daemon_ = 0;
  std::string address_;
};

SessionBus& sessionBus() {
  static SessionBus b;
  return b;
}

std::string beside(const char* name) {
  return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// The processor time the process has used so far, in seconds: every thread
// it has or had, those that ended included (a thread that did its part of
// the start and ended still counts).
double processorTime(pid_t pid) {
  clockid_t clock;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return 0;
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct Start {
  double seconds;    // on the clock, from the start of the process
  double processor;  // used by the process meanwhile
};

// Starts `program` in `folder` on the virtual display, with `argument` when
// one is given; the time until its main window (titled `title`…) was first
// painted. Then ends it as the desktop does and waits for it.
Start startToPainted(const std::string& program, const fs::path& folder, const std::string& title,
                     const std::string& argument = {}) {
  Display& d = display();
  const fs::path& root = sandbox().root;
  std::vector<std::string> env = {
      "DISPLAY=" + d.name(),
      "QT_QPA_PLATFORM=xcb",
      "XDG_CONFIG_HOME=" + (root / "config").string(),
      "XDG_CACHE_HOME=" + (root / "cache").string(),
      "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
  };
  if (!sessionBus().address().empty()) env.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus().address());
  // The benchmark's own stand alone: getenv takes the first of a name, so
  // one inherited from a desktop (its display, its bus) would otherwise win.
  const size_t own = env.size();
  const auto nameOf = [](std::string_view e) { return e.substr(0, e.find('=')); };
  for (char** e = environ; *e; ++e) {
    const std::string_view name = nameOf(*e);
    if (name != "DBUS_SESSION_BUS_ADDRESS" &&
        std::none_of(env.begin(), env.begin() + own, [&](const std::string& o) { return nameOf(o) == name; }))
      env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program, given = argument;
  char* argv[] = {path.data(), given.empty() ? nullptr : given.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  pid_t pid = 0;
  auto start = Clock::now();
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  bool painted = d.waitPainted(title, 60s);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  double processor = processorTime(pid);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!painted) {
    std::fprintf(stderr, "%s: no window \"%s\" painted\n", program.c_str(), title.c_str());
    std::abort();
  }
  return {seconds, processor};
}

const std::string& work() {
  static std::string p = beside("../app/work");
  return p;
}
const std::string& bare() {
  static std::string p = beside("work_bare_window");
  return p;
}

// The frame's menus and toolbar as the bare window reads them (see its
// header): each menu's items with their icons, the toolbar's buttons.
const std::string& menusFile() {
  static const std::string path = [] {
    const fs::path file = sandbox().root / "menus.txt";
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) std::abort();
    for (const MenuTitle& m : MenuTitles()) {
      std::fprintf(out, "menu\t%s\n", m.text);
      bool any = false;
      for (const Command& c : Commands()) {
        if (c.place != m.place) continue;
        if (c.separatorBefore && any) std::fprintf(out, "separator\n");
        std::fprintf(out, "item\t%s\t%s\n", c.text, c.icon);
        any = true;
      }
    }
    for (const Command& c : Commands()) {
      if (c.place != Place::Toolbar) continue;
      if (c.separatorBefore) std::fprintf(out, "toolseparator\n");
      std::fprintf(out, "tool\t%s\t%s\n", c.text, c.icon);
    }
    std::fclose(out);
    return file.string();
  }();
  return path;
}

fs::path newFolder(const std::string& name) {
  static int n = 0;
  fs::path f = sandbox().root / (name + std::to_string(++n));
  fs::create_directories(f);
  return f;
}

// A database as the program fills it, plus `documents` stock documents.
fs::path filledFolder(const std::string& name, int documents) {
  fs::path folder = newFolder(name);
  int t = startThread([&] {
    fs::current_path(folder);
    if (FillNewBase() != NewBaseOutcome::Filled) std::abort();
    ShetRecord r;
    TableFile shet(ShetTable, &r);
    must(shet.open());
    must(shet.stream());
    for (int i = 1; i <= documents; ++i) {
      r = ShetRecord{};
      r.NUMBER = i;
      r.NOMER = i;
      r.YEAR = 2007;
      r.ACTIONX = Byte(i % 2 + 1);
      r.DATEX = Date::fromYmd(2007, 1 + i % 12, 1 + i % 28);
      r.PAY = 1;
      r.POTREB = 2 + i % 3;
      must(shet.add());
    }
    must(shet.flush());
    shet.close();
    closeThreadDatabases();
  });
  while (threadAlive(t)) std::this_thread::sleep_for(1ms);
  return folder;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The program and the bare window in turns, so that a busy moment of the
// machine falls on both alike; the medians of `rounds` starts of each, and
// their ratio, as the benchmark's counters.
void compare(benchmark::State& state, const char* what, const std::function<fs::path()>& programFolder,
             int rounds) {
  std::vector<double> program, bareWindow, programCpu, bareCpu;
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r) {
      Start b = startToPainted(bare(), newFolder("bare"), "Bare", menusFile());
      Start p = startToPainted(work(), programFolder(), "Tallixor");
      bareWindow.push_back(b.seconds);
      bareCpu.push_back(b.processor);
      program.push_back(p.seconds);
      programCpu.push_back(p.processor);
    }
    state.SetIterationTime(median(program));
  }
  double p = median(program), b = median(bareWindow);
  double pc = median(programCpu), bc = median(bareCpu);
  state.counters["program_ms"] = p * 1e3;
  state.counters["bare_ms"] = b * 1e3;
  state.counters["ratio"] = b > 0 ? p / b : 0;
  state.counters["program_cpu_ms"] = pc * 1e3;
  state.counters["bare_cpu_ms"] = bc * 1e3;
  std::printf(
      "%-12s program %7.1f ms   bare window %7.1f ms   ratio %.2f"
      "   (processor %5.1f ms against %5.1f ms: %.2f)\n",
      what, p * 1e3, b * 1e3, b > 0 ? p / b : 0, pc * 1e3, bc * 1e3, bc > 0 ? pc / bc : 0);
}

// Sets of 15 starts differed by 4 % in their ratio, where the goal's
// margin is a few per cent: 31 halve that.
constexpr int kRounds = 31;

void FirstStart(benchmark::State& state) {
  compare(
      state, "FirstStart", [] { return newFolder("empty"); }, kRounds);
}

void NextStart(benchmark::State& state) {
  fs::path folder = filledFolder("new", 0);
  compare(
      state, "NextStart", [&] { return folder; }, kRounds);
}

void BigStart(benchmark::State& state) {
  fs::path folder = filledFolder("documents", kDocuments);
  compare(
      state, "BigStart", [&] { return folder; }, kRounds);
}

BENCHMARK(FirstStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(NextStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BigStart)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  InstallThreadDictionary();
  // Thread 1 is the program's main routine; the filling runs on later ones.
  int one = startThread([] {});
  while (threadAlive(one)) std::this_thread::sleep_for(1ms);
  sandbox();
  display();
  sessionBus();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::fflush(nullptr);
  return 0;
}
