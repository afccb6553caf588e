// A thread waiting for the screen to change (the test driver) is woken by
// every kind of change, made from another thread, also one made while a
// listener's callback reaches the screen again: the waiters are told once
// the outermost call lets the screen go, and none may be left asleep until
// its time is up.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/screen.h"

using namespace ui;
using namespace std::chrono_literals;

namespace {

// Moves the focus on every value shown, as a view refilling a list does:
// the change reaches the screen again from inside the call making it.
class RefocusingView : public ScreenListener {
 public:
  explicit RefocusingView(Screen& screen) : screen_(screen) {}
  void opened(const WindowSpec&) override {}
  void changed(const WindowSpec& w, const Change& c) override {
    if (c.prop == Prop::Value) screen_.focus(w.id, 2);
  }
  void closed(int) override {}
  void blocked(int, bool) override {}

 private:
  Screen& screen_;
};

WindowSpec twoEntries(int id) {
  WindowSpec spec;
  spec.id = id;
  spec.owner = 4242;  // no such thread: what the user does is posted nowhere
  for (int c : {1, 2}) {
    ControlSpec entry;
    entry.id = c;
    entry.kind = ControlKind::Entry;
    spec.controls.push_back(entry);
  }
  return spec;
}

TEST(ScreenWait, EveryChangeWakesTheThreadWaitingForIt) {
  struct Case {
    const char* what;
    bool refocusing;  // a listener reaches the screen again
    std::function<void(Screen&)> change;
  };
  const std::vector<Case> cases = {
      {"a window opened", false, [](Screen& s) { s.open(twoEntries(8)); }},
      {"a value shown", false, [](Screen& s) { s.apply(7, {{.control = 1, .text = "один"}}); }},
      {"a window closed", false, [](Screen& s) { s.close(7); }},
      {"a value shown, the listener moving the focus", true,
       [](Screen& s) { s.apply(7, {{.control = 1, .text = "два"}}); }},
  };
  for (const Case& c : cases) {
    Screen screen;
    RefocusingView view(screen);
    if (c.refocusing) screen.setListener(&view);
    screen.open(twoEntries(7));
    const uint64_t since = screen.version();
    // Far longer than any wake-up takes: a waiter the change did not wake
    // sleeps it out.
    auto woken = std::async(std::launch::async, [&] { return screen.waitChange(since, 90s); });
    std::this_thread::sleep_for(20ms);  // most often asleep by now; awake, it sees the change all the same
    c.change(screen);
    ASSERT_EQ(woken.wait_for(60s), std::future_status::ready) << c.what << ": the waiter slept on";
    EXPECT_TRUE(woken.get()) << c.what;
    screen.setListener(nullptr);
  }
}

}  // namespace
