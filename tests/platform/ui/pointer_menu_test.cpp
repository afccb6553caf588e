// Pictures, menu bars, windows hidden for a while, the mouse over controls
// and the focus on the headless back end: what the procedure hears of each,
// and what a user cannot do.
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/headless_ui.h"
#include "heard.h"
#include "platform/store/schema.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_controller.h"

using namespace ui;

namespace {

std::string buttonName(int64_t button) {
  return button == key::MouseLeft ? "L" : button == key::MouseRight ? "R" : "D";
}

class PointerAndMenus : public HeadlessUi {
 protected:
  // A window with a picture of 40 × 20 pixels, a link that tracks the
  // mouse, an entry after a prompt with a hot key, a menu bar, and a button
  // that hides the window; everything it hears goes into `heard`.
  int start() {
    return startThread([this] {
      WindowController w("Окно");
      auto& file = w.menu("&Файл", {.name = "?FILE"});
      auto& print = file.item("&Печать\tF2", {.name = "?PRINTITEM"});
      file.separator();
      auto& wide = file.check("&Широко", &wide_, {.name = "?WIDE"});
      auto& off = file.item("Нельзя", {.name = "?OFF", .disabled = true});
      auto& more = w.menu("&Ещё", {.name = "?MORE", .disabled = true});
      more.item("Скрыто", {.name = "?INNER"});
      auto& picture = w.image({}, {.name = "?PICTURE"});
      picture.setBitmap({.width = 40, .height = 20, .pixels = std::vector<uint32_t>(800, 0xff808080)});
      auto& link = w.button("Ссылка", {.name = "?LINK", .flat = true, .trackMouse = true});
      w.button("Просто", {.name = "?PLAIN"});
      w.prompt("&Дата:");
      w.entry(&date_, "d06.b", {.name = "?DATE"});
      auto& hide = w.button("Спрятать", {.name = "?HIDE"});
      auto& close = w.button("Закрыть", {.name = "?CLOSE"});
      auto named = [&w](int control) {
        Control* c = w.control(control);
        return c ? c->spec().name : std::string("window");
      };
      w.onAccepted(print, [this] { heard.add("print"); });
      w.onAccepted(wide, [this] { heard.add("wide " + std::to_string(wide_)); });
      w.onAccepted(off, [this] { heard.add("off"); });
      w.onFieldEvent(picture, event::Clicked, [this](const Event& e) {
        Point p = clickPoint(e);
        heard.add("click " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + buttonName(e.param));
      });
      w.onFieldEvent(link, event::MouseIn, [this](const Event&) { heard.add("in ?LINK"); });
      w.onFieldEvent(link, event::MouseOut, [this](const Event&) { heard.add("out ?LINK"); });
      w.onEvent(event::MouseIn, [this](const Event&) { heard.add("in, untracked"); });
      w.onEvent(event::LoseFocus, [this, named](const Event& e) { heard.add("lost " + named(e.control)); });
      w.onEvent(event::GainFocus, [this](const Event&) { heard.add("back"); });
      w.onEvent(event::Sized, [this, &w, &picture, named](const Event& e) {
        Size s = e.control ? picture.room() : w.clientSize();
        heard.add("size " + named(e.control) + " " + std::to_string(s.width) + "x" +
                  std::to_string(s.height));
      });
      w.onAccepted(hide, [&w] { w.hide(); });
      w.onEvent(event::User, [&w](const Event&) { w.show(); });
      w.onAccepted(close, [&w] { w.close(); });
      w.run();
    });
  }

  bool heardLine(const std::string& line) {
    return driver.waitUntil([&] { return heard.has(line); });
  }

  Heard heard;
  Byte wide_ = 0;
  Date date_;
};

TEST_F(PointerAndMenus, ClicksOnAPictureComeWithTheirPointAndButton) {
  int thread = start();
  int win = driver.waitWindow("Окно");
  driver.click(win, "?PICTURE", 3, 4, key::MouseLeft);
  driver.click(win, "?PICTURE", 39, 19, key::MouseRight);
  driver.click(win, "?PICTURE", 0, 0, key::MouseDouble);
  // Outside the picture, or not a mouse button: nothing to click.
  EXPECT_THROW(driver.click(win, "?PICTURE", 40, 0, key::MouseLeft), DriverError);
  EXPECT_THROW(driver.click(win, "?PICTURE", 1, -1, key::MouseLeft), DriverError);
  EXPECT_THROW(driver.click(win, "?PICTURE", 1, 1, key::Enter), DriverError);
  EXPECT_THROW(driver.click(win, "?PLAIN", 1, 1, key::MouseLeft), DriverError);
  ASSERT_TRUE(heardLine("click 0 0 D"));
  EXPECT_EQ(heard.lines(), (std::vector<std::string>{"click 3 4 L", "click 39 19 R", "click 0 0 D"}));
  EXPECT_EQ(driver.control(win, "?PICTURE").bitmap->width, 40);
  driver.press(win, "?CLOSE");
  EXPECT_TRUE(ended(thread));
}

TEST_F(PointerAndMenus, SizesReachTheWindowAndThePicture) {
  int thread = start();
  int win = driver.waitWindow("Окно");
  driver.resize(win, 640, 480);
  driver.resize(win, "?PICTURE", 600, 400);
  EXPECT_TRUE(heardLine("size window 640x480"));
  EXPECT_TRUE(heardLine("size ?PICTURE 600x400"));
  driver.press(win, "?CLOSE");
  EXPECT_TRUE(ended(thread));
}

TEST_F(PointerAndMenus, MenuItemsAreChosenLikeButtonsAndCheckItemsFlipTheirFlag) {
  int thread = start();
  int win = driver.waitWindow("Окно");
  driver.press(win, "?PRINTITEM");
  driver.press(win, "?WIDE");
  ASSERT_TRUE(heardLine("wide 1"));
  EXPECT_EQ(driver.value(win, "?WIDE"), "1");
  // A menu chooses its items by their place, separators not counted.
  driver.chooseItem(win, "?FILE", 2);
  ASSERT_TRUE(heardLine("wide 0"));
  EXPECT_THROW(driver.press(win, "?OFF"), DriverError);
  EXPECT_THROW(driver.press(win, "?INNER"), DriverError) << "its menu is disabled";
  EXPECT_THROW(driver.chooseItem(win, "?FILE", 4), DriverError);
  EXPECT_EQ(heard.lines(), (std::vector<std::string>{"print", "wide 1", "wide 0"}));
  driver.press(win, "?CLOSE");
  EXPECT_TRUE(ended(thread));
  EXPECT_EQ(wide_, 0);
}

TEST_F(PointerAndMenus, AHiddenWindowTakesNothingUntilShownAgain) {
  int thread = start();
  int win = driver.waitWindow("Окно");
  EXPECT_TRUE(driver.isShown(win));
  driver.press(win, "?HIDE");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isShown(win); }));
  EXPECT_THROW(driver.press(win, "?PRINTITEM"), DriverError);
  EXPECT_THROW(driver.set(win, "?DATE", "01.02.2007"), DriverError);
  EXPECT_THROW(driver.click(win, "?PICTURE", 1, 1, key::MouseLeft), DriverError);
  post(thread, event::User);  // the procedure shows it again
  ASSERT_TRUE(driver.waitUntil([&] { return driver.isShown(win); }));
  driver.press(win, "?PRINTITEM");
  EXPECT_TRUE(heardLine("print"));
  driver.press(win, "?CLOSE");
  EXPECT_TRUE(ended(thread));
}

TEST_F(PointerAndMenus, OnlyControlsThatTrackTheMouseHearItComeAndGo) {
  int thread = start();
  int win = driver.waitWindow("Окно");
  driver.hover(win, "?LINK");
  driver.hover(win, "?PLAIN");
  driver.hover(win, "?LINK");
  driver.hover(win, "");
  ASSERT_TRUE(heardLine("out ?LINK"));
  driver.press(win, "?PRINTITEM");  // a marker: everything before it has arrived
  ASSERT_TRUE(heardLine("print"));
  EXPECT_EQ(heard.lines(),
            (std::vector<std::string>{"in ?LINK", "out ?LINK", "in ?LINK", "out ?LINK", "print"}));
  driver.press(win, "?CLOSE");
  EXPECT_TRUE(ended(thread));
}

TEST_F(PointerAndMenus, TheFocusLeavingAControlOrTheWindowIsHeard) {
  int thread = start();
  int win = driver.waitWindow("Окно");
  driver.focus(win, "?LINK");
  driver.focus(win, "?DATE");
  ASSERT_TRUE(heardLine("lost ?LINK"));
  driver.deactivate(win);
  ASSERT_TRUE(heardLine("lost window"));
  EXPECT_EQ(heard.lines(), (std::vector<std::string>{"lost ?LINK", "lost ?DATE", "lost window"}));
  // Coming back to the control it had tells the window it is back, and
  // nothing more; moving on within it tells no more than that.
  driver.focus(win, "?DATE");
  driver.focus(win, "?DATE");
  driver.press(win, "?PRINTITEM");
  ASSERT_TRUE(heardLine("print"));
  EXPECT_EQ(heard.lines(),
            (std::vector<std::string>{"lost ?LINK", "lost ?DATE", "lost window", "back", "print"}));
  driver.press(win, "?CLOSE");
  EXPECT_TRUE(ended(thread));
}

TEST_F(PointerAndMenus, APromptsHotKeyMovesTheFocusToTheControlAfterIt) {
  int thread = start();
  int win = driver.waitWindow("Окно");
  driver.focus(win, "?PLAIN");
  driver.key(win, key::Alt | 0x0414);  // Alt+Д
  EXPECT_EQ(driver.focused(win), driver.control(win, "?DATE").id);
  ASSERT_TRUE(heardLine("lost ?PLAIN"));
  driver.press(win, "?CLOSE");
  EXPECT_TRUE(ended(thread));
}

}  // namespace
