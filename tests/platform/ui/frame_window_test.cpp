// The application frame's loop on its thread: commands from menus, hot keys
// and toolbar buttons, buttons forwarded to the active child's thread, and
// closing with the child windows (with and without the closing flag).
#include <atomic>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/headless_ui.h"
#include "tests/support/shown_frame.h"
#include "platform/ui/events.h"
#include "platform/ui/frame_driver.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

using namespace ui;

namespace {

enum Command { kOpen = 10, kFlat = 11, kLocked = 12, kSecret = 13, kInsert = 20, kPrint = 21 };

class FrameLoop : public HeadlessUi {
 protected:
  FrameLoop() : frameDriver(frame, backend) { setFrameBackend(&frame); }
  ~FrameLoop() override {
    if (frameThread && frameDriver.isOpen()) {
      ui::setClosingFlagQuery([] { return true; });
      post(frameThread, event::CloseDown);
      frameDriver.waitClosed();
    }
    ended(frameThread);
    setFrameBackend(nullptr);
  }

  // A frame with a menu and a toolbar; every command it receives is kept.
  void startFrame() {
    frameThread = startThread([this] {
      FrameWindow f("Рамка", {.procedure = "Main"});
      auto& menu = f.menu("&Файл");
      menu.items = {
          {.id = kOpen, .text = "&Открыть", .key = key::F6},
          {.kind = MenuEntry::Kind::Check, .id = kFlat, .text = "Плоские кнопки"},
          {.kind = MenuEntry::Kind::Separator},
          {.id = kLocked, .text = "Закрыто", .key = key::F7, .disabled = true},
          {.id = kSecret, .text = "Скрыто", .key = key::F8, .hidden = true},
      };
      f.tool({.id = kInsert, .tip = "Добавить", .forwarded = true});
      f.tool({.id = kPrint, .tip = "Печать"});
      for (int c : {kOpen, kFlat, kLocked, kSecret, kInsert, kPrint})
        f.onCommand(c, [this](const Event& e) {
          std::lock_guard lock(mutex);
          received.push_back({e.control, int(e.param)});
        });
      f.onCommand(kFlat, [&](const Event&) { f.check(kFlat, !f.checked(kFlat)); });
      f.run();
    });
    frameDriver.waitFrame();
  }

  struct Received {
    int command, param;
    bool operator==(const Received&) const = default;
  };
  std::vector<Received> commands() {
    std::lock_guard lock(mutex);
    return received;
  }
  bool receivedCount(size_t n) {
    return driver.waitUntil([&] { return commands().size() >= n; });
  }

  // A child window on a thread of its own that asks before it closes and
  // offers the frame's standard buttons `offered`.
  int startChild(const std::string& title, std::atomic<int>* asked = nullptr, std::vector<int> offered = {}) {
    return startThread([title, asked, offered] {
      WindowController w(title);
      w.setToolbar(offered);
      w.onCloseRequest([&] {
        if (asked) ++*asked;
        return message(" Закрыть окно ?", "Вопрос", MessageIcon::Question, button::Yes | button::No,
                       button::No) == button::Yes;
      });
      w.run();
    });
  }

  HeadlessFrameBackend frame;
  FrameDriver frameDriver;
  int frameThread = 0;
  std::mutex mutex;
  std::vector<Received> received;
};

struct Action {
  const char* name;
  void (*act)(FrameDriver&);
  int command;
  friend std::ostream& operator<<(std::ostream& os, const Action& a) { return os << a.name; }
};

class FrameCommands : public FrameLoop, public ::testing::WithParamInterface<Action> {};

TEST_P(FrameCommands, ReachTheFramesThread) {
  startFrame();
  GetParam().act(frameDriver);
  ASSERT_TRUE(receivedCount(1));
  EXPECT_EQ(commands().front().command, GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FrameCommands,
    ::testing::Values(Action{"MenuItem", [](FrameDriver& d) { d.choose("Открыть"); }, kOpen},
                      Action{"HotKey", [](FrameDriver& d) { d.key(key::F6); }, kOpen},
                      Action{"ToolbarButton", [](FrameDriver& d) { d.press("Печать"); }, kPrint},
                      Action{"CheckItem", [](FrameDriver& d) { d.choose("Плоские кнопки"); }, kFlat}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameLoop, DisabledAndHiddenCommandsCannotBeReached) {
  startFrame();
  EXPECT_THROW(frameDriver.choose("Закрыто"), DriverError);
  EXPECT_THROW(frameDriver.key(key::F7), DriverError);
  EXPECT_THROW(frameDriver.choose("Скрыто"), DriverError);
  EXPECT_THROW(frameDriver.key(key::F8), DriverError);
  EXPECT_THROW(frameDriver.choose("Нет такого"), DriverError);
  frameDriver.choose("Открыть");
  ASSERT_TRUE(receivedCount(1));
  EXPECT_EQ(commands().size(), 1u);
}

// Without a screen the frame is on it as it opens: what waits for that (the
// greeting) runs once, however often the GUI side says so.
TEST_F(FrameLoop, ShownOnceAsTheFrameOpensWithoutAScreen) {
  std::atomic<int> shown{0};
  frameThread = startShownFrame(
      "Рамка", "Main", kOpen, [&] { ++shown; },
      [this](const Event& e) {
        std::lock_guard lock(mutex);
        received.push_back({e.control, 0});
      });
  frameDriver.waitFrame();
  ASSERT_TRUE(driver.waitUntil([&] { return shown > 0; }));
  frame.model().shown();
  // A command after the second report is handled after it too.
  frameDriver.choose("Открыть");
  ASSERT_TRUE(receivedCount(1));
  EXPECT_EQ(shown, 1);
}

TEST_F(FrameLoop, CheckMarkIsWhatTheProcedureSets) {
  startFrame();
  EXPECT_FALSE(frameDriver.item("Плоские кнопки").checked);
  frameDriver.choose("Плоские кнопки");
  ASSERT_TRUE(frameDriver.waitUntil([&] { return frameDriver.item("Плоские кнопки").checked; }));
  frameDriver.choose("Плоские кнопки");
  ASSERT_TRUE(frameDriver.waitUntil([&] { return !frameDriver.item("Плоские кнопки").checked; }));
}

// A forwarded button is there for the active child (here the newest) while
// that child offers it, and carries the child's thread.
TEST_F(FrameLoop, ForwardedButtonFollowsWhatTheActiveChildOffers) {
  startFrame();
  EXPECT_TRUE(frameDriver.button("Добавить").disabled);  // no child window yet
  EXPECT_THROW(frameDriver.press("Добавить"), DriverError);

  int first = startChild("Первое", nullptr, {kInsert});
  int firstWin = driver.waitWindow("Первое");
  EXPECT_FALSE(frameDriver.button("Добавить").disabled);
  int second = startChild("Второе");
  int secondWin = driver.waitWindow("Второе");
  EXPECT_TRUE(frameDriver.button("Добавить").disabled);  // the newest offers nothing
  EXPECT_THROW(frameDriver.press("Добавить"), DriverError);
  frameDriver.press("Печать");

  driver.closeBox(secondWin);
  driver.answer(driver.waitMessage("Вопрос"), button::Yes);
  ASSERT_TRUE(ended(second));
  EXPECT_FALSE(frameDriver.button("Добавить").disabled);
  frameDriver.press("Добавить");
  ASSERT_TRUE(receivedCount(2));
  EXPECT_EQ(commands()[0], (Received{kPrint, 0}));  // not forwarded: no thread
  EXPECT_EQ(commands()[1], (Received{kInsert, first}));
  (void)firstWin;
}

TEST_F(FrameLoop, ClosingFlagClosesChildrenWithoutQuestionsThenTheFrame) {
  startFrame();
  std::atomic<int> asked{0};
  int a = startChild("Документ 1", &asked);
  int b = startChild("Документ 2", &asked);
  driver.waitWindow("Документ 1");
  driver.waitWindow("Документ 2");
  ui::setClosingFlagQuery([] { return true; });
  post(frameThread, event::CloseDown);
  frameDriver.waitClosed();
  EXPECT_TRUE(ended(a));
  EXPECT_TRUE(ended(b));
  EXPECT_TRUE(ended(frameThread));
  EXPECT_EQ(asked, 0);
}

TEST_F(FrameLoop, SecondCloseDownIsHarmless) {
  startFrame();
  int child = startChild("Документ");
  driver.waitWindow("Документ");
  ui::setClosingFlagQuery([] { return true; });
  post(frameThread, event::CloseDown);
  post(frameThread, event::CloseDown);
  frameDriver.waitClosed();
  EXPECT_TRUE(ended(child));
  EXPECT_TRUE(ended(frameThread));
}

// A command's thread whose window is not open yet when the frame closes
// still gets the close-down, and the frame waits for it.
TEST_F(FrameLoop, ThreadStartedByACommandClosesWithTheFrameBeforeItsWindowOpens) {
  std::atomic<int> late{0};
  frameThread = startThread([&] {
    FrameWindow f("Рамка");
    f.menu("&Файл").items = {{.id = kOpen, .text = "Открыть"}};
    f.onCommand(kOpen, [&](const Event&) {
      late = startThread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        WindowController w("Позднее окно");
        w.run();
      });
      f.adopt(late);
      f.post(event::CloseDown);  // at once: the window is not open yet
    });
    f.run();
  });
  frameDriver.waitFrame();
  ui::setClosingFlagQuery([] { return true; });
  frameDriver.choose("Открыть");
  frameDriver.waitClosed();
  EXPECT_FALSE(threadAlive(late));
  EXPECT_TRUE(ended(frameThread));
}

TEST_F(FrameLoop, ChildThatStaysKeepsTheFrameOpen) {
  startFrame();
  int child = startChild("Документ");
  int win = driver.waitWindow("Документ");
  frameDriver.closeBox();
  int box = driver.waitMessage("Вопрос");
  driver.answer(box, button::No);
  // The frame gives up once nothing moves on the screen; it stays usable.
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  EXPECT_TRUE(frameDriver.isOpen());
  EXPECT_TRUE(driver.isOpen(win));
  frameDriver.choose("Открыть");
  ASSERT_TRUE(receivedCount(1));

  // Asked again, the child agrees this time: both close.
  frameDriver.closeBox();
  driver.answer(driver.waitMessage("Вопрос"), button::Yes);
  frameDriver.waitClosed();
  EXPECT_TRUE(ended(child));
  EXPECT_TRUE(ended(frameThread));
}

// A message box of the frame's own thread blocks the frame, as any window
// of a thread blocks that thread's earlier windows.
TEST_F(FrameLoop, FrameIsBlockedWhileItsThreadAsks) {
  std::atomic<int> answer{0};
  frameThread = startThread([&] {
    FrameWindow f("Рамка");
    f.menu("&Окно").items = {{.id = kOpen, .text = "Спросить"}, {.id = kPrint, .text = "Ещё"}};
    f.onCommand(kOpen, [&](const Event&) {
      answer =
          message(" Восстановить ?", "Вопрос", MessageIcon::Question, button::Yes | button::No, button::No);
    });
    f.onCommand(kPrint, [&](const Event&) {
      std::lock_guard lock(mutex);
      received.push_back({kPrint, answer});
    });
    f.run();
  });
  frameDriver.waitFrame();
  frameDriver.choose("Спросить");
  int box = driver.waitMessage("Вопрос");
  EXPECT_THROW(frameDriver.choose("Ещё"), DriverError);
  driver.answer(box, button::Yes);
  ASSERT_TRUE(frameDriver.waitUntil([&] { return answer == button::Yes; }));
  frameDriver.choose("Ещё");
  ASSERT_TRUE(receivedCount(1));
  EXPECT_EQ(commands()[0], (Received{kPrint, button::Yes}));
}

}  // namespace
