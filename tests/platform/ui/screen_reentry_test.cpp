// A listener's callback that reaches the screen again: a window whose thread
// has ended goes only once the call that was showing it is over, so that
// neither the screen nor the view works on a window already gone. A thread
// waiting for the screen to change (the test driver) is woken by every kind
// of change made from another thread, also one made while a callback
// reaches the screen again: the waiters are told once the outermost call
// lets the screen go, and none may be left asleep until its time is up.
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

// Moves the focus on the first change, as a view does when refilling a list
// takes the focus from its cell editor; notes what it is told after that.
class RefocusingView : public ScreenListener {
 public:
  explicit RefocusingView(Screen& screen) : screen_(screen) {}
  void opened(const WindowSpec&) override {}
  void changed(const WindowSpec& w, const Change& c) override {
    if (c.prop != Prop::Value) return;  // the focus it moves itself
    if (seen_.empty()) {
      screen_.focus(w.id, 1);
      screen_.focus(w.id, 2);  // the first hears it lost the focus
    }
    seen_.push_back(c.text);
    openWhenTold_.push_back(screen_.window(w.id).has_value());
  }
  void closed(int window) override { closed_.push_back(window); }
  void blocked(int, bool) override {}

  std::vector<std::string> seen_;
  std::vector<bool> openWhenTold_;
  std::vector<int> closed_;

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

TEST(ScreenReentry, AWindowOfAnEndedThreadGoesAfterTheChangesBeingShown) {
  Screen screen;
  RefocusingView view(screen);
  screen.setListener(&view);

  const WindowSpec spec = twoEntries(7);
  screen.open(spec);
  // Told to nobody: the window goes.
  ASSERT_TRUE(screen.focus(7, 1));
  screen.focus(7, 2);
  ASSERT_FALSE(screen.window(7));
  ASSERT_EQ(view.closed_, std::vector<int>{7});

  screen.open(spec);
  screen.apply(7, {{.control = 1, .text = "один"}, {.control = 2, .text = "два"}});

  EXPECT_EQ(view.seen_, (std::vector<std::string>{"один", "два"}));
  EXPECT_EQ(view.openWhenTold_, (std::vector<bool>{true, true}));
  EXPECT_EQ(view.closed_, (std::vector<int>{7, 7}));
  EXPECT_FALSE(screen.window(7));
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
