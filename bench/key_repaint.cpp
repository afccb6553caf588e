// From a key press to the repainted list, as the user sees it: the goods
// list over 100,000 goods and the counterparty list over 100,000
// counterparties, each against the list a Qt programmer would write instead
// (work_bare_table: a QTableView over a QSqlQueryModel on the same work.db,
// the same columns in the same order). Both run as processes under the xcb
// platform on a virtual display of the benchmark's own, side by side, each
// showing 10 rows; the presses go to them in turns, so that a busy moment
// of the machine falls on both alike.
//
//   PageDown  with the current row at the bottom: the next page
//   Down      with the current row at the bottom: the list moves one row
//
// A press is sent as the display server sends a key (a KeyPress and its
// KeyRelease to the window), and timed until the last drawing into the
// window (the DAMAGE extension) that follows it, once the window has drawn
// nothing more for a while. The window's picture is compared before and
// after: a press that changed nothing counts against its side.
//
// Figures: the median and the 90th percentile of each side, the share of
// presses repainted within one frame (16 ms) and the ratio of the medians.
// Goal: the program's median at most 1.3 times the bare table's, and at
// least 80 % of its presses within one frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_world.h"
#include "bench/list_fills.h"
#include "core/tables.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/table_sql.h"
#include "tests/support/private_display.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRecords = 100'000;
constexpr int kRows = 10;       // rows shown by both lists
constexpr int kWidth = 1100;    // both windows
constexpr int kPresses = 40;    // of each key on each side, for each list
constexpr auto kQuiet = 150ms;  // no drawing for so long: the repaint is over
constexpr double kFrameMs = 16;

struct World : BenchWorld {
  World() : BenchWorld("bench-key-repaint", fill) { AppSettingsStore().setNumber("", "VidPrice", 1); }

  static void fill() {
    fillRetailPriceKind();
    fillListGoods(kRecords);
    fillListCounterparties(kRecords, [](int, ClientsRecord& c) { c.L2 = "Иванов И. И."; });
  }
};

World& world() { return TheWorld<World>(); }

// The bare table's query: `fields` of `table` in the order of its key `key`,
// texts as their bytes (the model decodes them).
std::string bareQuery(const TableDesc& table, int key, std::vector<const char*> fields) {
  auto sql = tableSql(table);
  std::string q = "SELECT ";
  for (size_t i = 0; i < fields.size(); ++i) {
    const int f = table.fieldIndex(fields[i]);
    if (f < 0) std::abort();
    const std::string& column = sql->columnNames[size_t(f)];
    q += (i ? "," : "") +
         (table.fields[size_t(f)].type == FieldType::Text ? "CAST(" + column + " AS BLOB)" : column);
  }
  q += " FROM " + sql->table;
  if (!sql->keyCondition[size_t(key)].empty()) q += " WHERE " + sql->keyCondition[size_t(key)];
  q += " ORDER BY ";
  for (const KeyPart& p : table.keys[size_t(key)].parts)
    q += sql->columnNames[size_t(p.field)] + (p.descending ? " DESC," : ",");
  return q + "_id";
}

// The display, watched for the drawing into every top-level window.
class Screen {
 public:
  Screen() {
    if (!display_.started()) {
      std::fprintf(stderr, "no virtual display (Xvfb) could be started\n");
      std::exit(1);
    }
    c_ = xcb_connect(display_.name().c_str(), nullptr);
    if (xcb_connection_has_error(c_)) std::exit(1);
    const xcb_setup_t* setup = xcb_get_setup(c_);
    root_ = xcb_setup_roots_iterator(setup).data->root;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_damage_query_version_reply(c_, xcb_damage_query_version(c_, 1, 1), nullptr));
    damageEvent_ = xcb_get_extension_data(c_, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
    netWmName_ = atom("_NET_WM_NAME");
    utf8_ = atom("UTF8_STRING");
    pageDown_ = keycode(setup, 0xff56);
    down_ = keycode(setup, 0xff54);
    // No window has the keyboard: each is sent its keys, so both are drawn
    // as inactive alike.
    xcb_set_input_focus(c_, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
    xcb_flush(c_);
  }
  ~Screen() { xcb_disconnect(c_); }

  const std::string& name() const { return display_.name(); }
  xcb_keycode_t pageDown() const { return pageDown_; }
  xcb_keycode_t down() const { return down_; }

  // The window titled `title`…, once it has drawn and then drawn nothing
  // for `settle`.
  xcb_window_t waitSettled(const std::string& title, std::chrono::milliseconds settle) {
    const auto until = Clock::now() + 60s;
    xcb_window_t found = 0;
    while (Clock::now() < until) {
      for (auto& [w, t] : titles_)
        if (!found && t.rfind(title, 0) == 0) {
          found = w;
          xcb_set_input_focus(c_, XCB_INPUT_FOCUS_NONE, XCB_NONE, XCB_CURRENT_TIME);
          xcb_flush(c_);
        }
      if (found && Clock::now() - drawnAt_[found] > settle) return found;
      wait(20ms, [](xcb_window_t) {});
    }
    std::fprintf(stderr, "no window \"%s\" settled; windows drawn:", title.c_str());
    for (auto& [w, t] : titles_)
      if (!t.empty()) std::fprintf(stderr, " \"%s\"", t.c_str());
    std::fprintf(stderr, "\n");
    std::exit(1);
  }

  struct Press {
    double ms;     // to the last drawing that followed
    bool changed;  // the window's picture
  };

  // Sends the key to the window once it has drawn nothing for a while;
  // the time to its last drawing after.
  Press press(xcb_window_t window, xcb_keycode_t key) {
    quiet(window);
    const uint64_t before = picture(window);
    xcb_key_press_event_t e{};
    e.response_type = XCB_KEY_PRESS;
    e.detail = key;
    e.time = XCB_CURRENT_TIME;
    e.root = root_;
    e.event = window;
    e.child = XCB_NONE;
    e.event_x = e.root_x = 20;
    e.event_y = e.root_y = 20;
    e.same_screen = 1;
    const auto start = Clock::now();
    xcb_send_event(c_, 0, window, 0, reinterpret_cast<const char*>(&e));
    e.response_type = XCB_KEY_RELEASE;
    xcb_send_event(c_, 0, window, 0, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
    Clock::time_point last{};
    const auto until = start + 3s;
    while (Clock::now() < until) {
      if (last != Clock::time_point{} && Clock::now() - last > kQuiet) break;
      wait(10ms, [&](xcb_window_t w) {
        if (w == window) last = Clock::now();
      });
    }
    if (last == Clock::time_point{}) return {3000, false};
    return {std::chrono::duration<double, std::milli>(last - start).count(), picture(window) != before};
  }

 private:
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
  }

  xcb_keycode_t keycode(const xcb_setup_t* setup, xcb_keysym_t sym) {
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    auto* r = xcb_get_keyboard_mapping_reply(
        c_, xcb_get_keyboard_mapping(c_, xcb_keycode_t(first), uint8_t(count)), nullptr);
    xcb_keycode_t found = 0;
    if (r) {
      const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
      for (int k = 0; k < count && !found; ++k)
        for (int j = 0; j < r->keysyms_per_keycode; ++j)
          if (syms[k * r->keysyms_per_keycode + j] == sym) found = xcb_keycode_t(first + k);
      std::free(r);
    }
    if (!found) std::exit(1);
    return found;
  }

  std::string titleOf(xcb_window_t w) {
    auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, netWmName_, utf8_, 0, 256), nullptr);
    std::string t;
    if (r)
      t.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    std::free(r);
    return t;
  }

  // Handles the events that come within `limit`; `drawn` is told of each
  // drawing into a window.
  template <class F>
  void wait(std::chrono::milliseconds limit, F&& drawn) {
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    xcb_generic_event_t* e = xcb_poll_for_event(c_);
    if (!e) {
      poll(&fd, 1, int(limit.count()));
      e = xcb_poll_for_event(c_);
    }
    for (; e; e = xcb_poll_for_event(c_)) {
      const int type = e->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        auto* created = reinterpret_cast<xcb_create_notify_event_t*>(e);
        xcb_damage_create(c_, xcb_generate_id(c_), created->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(c_);
        // An ended program's window number comes back for a new window.
        titles_[created->window].clear();
        drawnAt_.erase(created->window);
      } else if (type == damageEvent_) {
        auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
        std::string& t = titles_[d->drawable];
        if (t.empty()) t = titleOf(d->drawable);
        drawnAt_[d->drawable] = Clock::now();
        drawn(d->drawable);
      }
      std::free(e);
    }
  }

  void quiet(xcb_window_t window) {
    auto last = Clock::now();
    while (Clock::now() - last < kQuiet)
      wait(10ms, [&](xcb_window_t w) {
        if (w == window) last = Clock::now();
      });
  }

  // A digest of the window's picture.
  uint64_t picture(xcb_window_t window) {
    auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr);
    if (!g) return 0;
    auto* image = xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u), nullptr);
    std::free(g);
    if (!image) return 0;
    const uint8_t* bytes = xcb_get_image_data(image);
    uint64_t h = 14695981039346656037ull;
    for (int i = 0, n = xcb_get_image_data_length(image); i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    std::free(image);
    return h;
  }

  PrivateDisplay display_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = 0;
  int damageEvent_ = 0;
  xcb_atom_t netWmName_ = XCB_ATOM_NONE, utf8_ = XCB_ATOM_NONE;
  xcb_keycode_t pageDown_ = 0, down_ = 0;
  std::map<xcb_window_t, std::string> titles_;
  std::map<xcb_window_t, Clock::time_point> drawnAt_;
};

// Made by the first benchmark, ended before the process ends (its end
// does not run static destructors, and the display server would outlive it).
std::optional<Screen>& theScreen() {
  static std::optional<Screen> s;
  return s;
}
Screen& screen() {
  if (!theScreen()) theScreen().emplace();
  return *theScreen();
}

std::string beside(const char* name) {
  return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// A program of the benchmark's run in the world's folder on its display,
// ended (as the desktop ends it) with the scope.
class Process {
 public:
  explicit Process(std::vector<std::string> args) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
        env.emplace_back(*e);
    env.push_back("DISPLAY=" + screen().name());
    env.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp, argv;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_ = 0;
};

struct Figures {
  std::vector<double> ms;
  int unchanged = 0;

  double quantile(double q) const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
  }
  double withinFrame() const {
    return ms.empty()
               ? 0
               : 100.0 * double(std::count_if(ms.begin(), ms.end(), [](double t) { return t <= kFrameMs; })) /
                     double(ms.size());
  }
};

std::string loadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

void report(benchmark::State& state, const char* list, const char* key, const Figures& program,
            const Figures& bare) {
  const double p = program.quantile(0.5), b = bare.quantile(0.5);
  std::printf(
      "%-15s %-8s program %6.1f ms (p90 %6.1f, %3.0f %% in a frame)   bare table %6.1f ms (p90 %6.1f, "
      "%3.0f %% in a frame)   ratio %.2f%s\n",
      list, key, p, program.quantile(0.9), program.withinFrame(), b, bare.quantile(0.9), bare.withinFrame(),
      b > 0 ? p / b : 0,
      program.unchanged + bare.unchanged
          ? ("   unchanged pictures: program " + std::to_string(program.unchanged) + ", bare " +
             std::to_string(bare.unchanged))
                .c_str()
          : "");
  const std::string k = key;
  state.counters[k + "_program_ms"] = p;
  state.counters[k + "_bare_ms"] = b;
  state.counters[k + "_ratio"] = b > 0 ? p / b : 0;
  state.counters[k + "_in_frame_pct"] = program.withinFrame();
}

void compare(benchmark::State& state, const char* list, const char* programTitle, const std::string& query) {
  world();
  closeThreadDatabases();  // the filling's log folded in: the programs open the file alone
  Screen& s = screen();
  std::printf("load average before: %s\n", loadAverage().c_str());
  Figures program[2], bare[2];
  for (auto _ : state) {
    Process work({beside("work_list_window"), list, std::to_string(kRows), "0", "0", std::to_string(kWidth)});
    Process table({beside("work_bare_table"), std::string("Bare ") + list, std::to_string(kRows), "0", "560",
                   std::to_string(kWidth), query});
    xcb_window_t w = s.waitSettled(programTitle, 1500ms);
    xcb_window_t t = s.waitSettled(std::string("Bare ") + list, 1500ms);
    // The current row to the bottom, and the first fetches out of the way.
    for (xcb_window_t win : {w, t})
      for (xcb_keycode_t key : {s.pageDown(), s.pageDown(), s.down()}) s.press(win, key);
    const xcb_keycode_t keys[2] = {s.pageDown(), s.down()};
    for (int i = 0; i < kPresses; ++i) {
      for (int k = 0; k < 2; ++k) {
        // In turns, each side first every other time.
        for (int side = 0; side < 2; ++side) {
          const bool ours = (side + i) % 2 == 0;
          Screen::Press p = s.press(ours ? w : t, keys[k]);
          Figures& f = ours ? program[k] : bare[k];
          f.ms.push_back(p.ms);
          if (!p.changed) ++f.unchanged;
        }
      }
    }
    state.SetIterationTime(program[0].quantile(0.5) / 1e3);
  }
  report(state, list, "PageDown", program[0], bare[0]);
  report(state, list, "Down", program[1], bare[1]);
  std::printf("load average after:  %s\n", loadAverage().c_str());
}

void GoodsList(benchmark::State& state) {
  compare(state, "goods", "Товары и услуги",
          bareQuery(TovarTable, TOV::BY_NAME,
                    {"NAME",     "NDS",   "MARK",    "KOLVO",   "REZERV", "PRICE_UE", "PRICE",
                     "PRICE_UE", "PRICE", "ARTICUL", "NAZENKA", "NDS",    "SNAZENK",  "SSCIDKA",
                     "TD",       "LABEL", "COUNTRY", "NGPRICE", "BRUTTO", "NETTO"}));
}

void CounterpartyList(benchmark::State& state) {
  compare(
      state, "counterparties", "Контрагенты",
      bareQuery(ClientsTable, CLI::BY_NAME,
                {"PAY", "NAME", "INN", "FIZIK", "KPP", "COUNT1", "COUNT2", "BIK1", "L2", "PROCENT", "BANK"}));
}

BENCHMARK(GoodsList)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CounterpartyList)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  theScreen().reset();
  if (World* built = BuiltWorld<World>()) {
    fs::current_path(built->folder.previous());
    fs::remove_all(built->folder.path());
  }
  std::fflush(nullptr);
  std::_Exit(0);  // runtime threads' connections are not torn down at exit
}
