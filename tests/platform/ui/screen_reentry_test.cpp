// A listener's callback that reaches the screen again: a window whose thread
// has ended goes only once the call that was showing it is over, so that
// neither the screen nor the view works on a window already gone.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/screen.h"

using namespace ui;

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

TEST(ScreenReentry, AWindowOfAnEndedThreadGoesAfterTheChangesBeingShown) {
  Screen screen;
  RefocusingView view(screen);
  screen.setListener(&view);

  WindowSpec spec;
  spec.id = 7;
  spec.owner = 4242;  // no such thread: nothing posted to it arrives
  for (int id : {1, 2}) {
    ControlSpec c;
    c.id = id;
    c.kind = ControlKind::Entry;
    spec.controls.push_back(c);
  }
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

}  // namespace
