// What the user typed into an entry and has not left (no Tab, no Enter yet)
// is what the handler of any action on its window sees: a key, a button, a
// menu item, a popup's item, the frame's toolbar button, Esc and the close
// box. Nothing typed is lost because the action came before the entry was
// left.
#include <ostream>
#include <string>

#include "platform/ui/events.h"
#include "platform/ui/frame_driver.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "platform/ui/window_controller.h"
#include "tests/support/headless_ui.h"
#include "tests/support/shared_value.h"

using namespace ui;

namespace {

constexpr int kMultiply = key::Keypad | key::Asterisk;

struct Action {
  const char* name;
  void (*act)(Driver& d, FrameDriver& frame, int win);
  friend std::ostream& operator<<(std::ostream& os, const Action& a) { return os << a.name; }
};

class TypedText : public HeadlessUi, public ::testing::WithParamInterface<Action> {
 protected:
  TypedText() : frameDriver(frame, backend) { setFrameBackend(&frame); }
  ~TypedText() override {
    if (frameThread && frameDriver.isOpen()) {
      post(frameThread, event::CloseDown);
      frameDriver.waitClosed();
    }
    ended(frameThread);
    setFrameBackend(nullptr);
  }

  // A frame whose Insert button goes to the active child, as the program's
  // frame hands it on.
  void startFrame() {
    frameThread = startThread([] {
      FrameWindow f("Рамка");
      f.tool({.id = toolbar::Insert, .tip = "Добавить", .forwarded = true});
      f.onCommand(toolbar::Insert, [](const Event& e) {
        Event pressed;
        pressed.code = event::Accepted;
        pressed.control = e.control;
        if (e.param) post(int(e.param), pressed);
      });
      f.run();
    });
    frameDriver.waitFrame();
  }

  // A window with an entry holding "было", whose every action tells what
  // the program saw in the entry then.
  int startWindow() {
    thread = startThread([this] {
      std::string text = "было";
      WindowController w("Ввод");
      w.setToolbar({toolbar::Insert});
      w.entry(&text, "s20", {.name = "?TEXT"});
      auto& take = w.button("Взять", {.name = "?TAKE"});
      auto& ok = w.button("Да", {.name = "?OK", .isDefault = true});
      auto& no = w.button("Нет", {.name = "?CANCEL", .isCancel = true});
      auto& item = w.menu("Действия").item("Взять из меню", {.name = "?ITEM"});
      auto see = [&] { seen = text; };
      for (Control* c : {&take, &ok, &item}) w.onAccepted(*c, see);
      w.onAccepted(no, [&] {
        see();
        w.close();
      });
      w.onCloseRequest([&] {
        see();
        return true;
      });
      for (int code : {key::F11, key::KeypadPlus, kMultiply}) w.onAlertKey(code, see);
      w.onAlertKey(key::F12, [&] {
        if (popup("Взять|Отменить") == 1) see();
      });
      w.onEvent(event::Accepted, [&](const Event& e) {
        if (e.control == toolbar::Insert) see();
      });
      w.run();
    });
    return driver.waitWindow("Ввод");
  }

  HeadlessFrameBackend frame;
  FrameDriver frameDriver;
  int frameThread = 0, thread = 0;
  SharedValue<std::string> seen;
};

TEST_P(TypedText, TheActionsHandlerSeesWhatWasTypedAndNotLeft) {
  startFrame();
  const int win = startWindow();
  driver.typeWithoutLeaving(win, "?TEXT", "стало");
  GetParam().act(driver, frameDriver, win);
  EXPECT_TRUE(driver.waitUntil([&] { return !seen.get().empty(); })) << "the handler did not run";
  EXPECT_EQ(seen.get(), "стало");
  if (driver.isOpen(win)) driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

INSTANTIATE_TEST_SUITE_P(
    Actions, TypedText,
    ::testing::Values(
        Action{"Button", [](Driver& d, FrameDriver&, int win) { d.press(win, "?TAKE"); }},
        Action{"EnterOnTheDefaultButton", [](Driver& d, FrameDriver&, int win) { d.key(win, key::Enter); }},
        Action{"MenuItem", [](Driver& d, FrameDriver&, int win) { d.press(win, "?ITEM"); }},
        Action{"FunctionKey", [](Driver& d, FrameDriver&, int win) { d.key(win, key::F11); }},
        Action{"PlusCommand", [](Driver& d, FrameDriver&, int win) { d.key(win, key::KeypadPlus); }},
        Action{"KeypadMultiplyInTheEntry", [](Driver& d, FrameDriver&, int win) { d.key(win, kMultiply, "?TEXT"); }},
        Action{"PopupMenuItem",
               [](Driver& d, FrameDriver&, int win) {
                 d.key(win, key::F12);
                 d.press(d.waitMenu(), "Взять");
               }},
        Action{"ToolbarButton", [](Driver&, FrameDriver& frame, int) { frame.press("Добавить"); }},
        Action{"Esc", [](Driver& d, FrameDriver&, int win) { d.key(win, key::Esc); }},
        Action{"CloseBox", [](Driver& d, FrameDriver&, int win) { d.closeBox(win); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
