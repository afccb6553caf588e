// The tray icon on a headless frame: hiding into the tray on minimising,
// restoring, the desktop without a tray, and the end of the session.
#include <atomic>
#include <thread>

#include "platform/runtime/codepage.h"

#include "platform/ui/events.h"
#include "shell/tray_icon.h"
#include "tests/shell/shell_fixture.h"

namespace {

enum { kItem = 1, kOpen = 9001, kExit = 9002 };

class RestoringTray : public TrayIconClass {
 public:
  explicit RestoringTray(ui::FrameWindow& f) : frame_(f) {}

 protected:
  void OnLeftDoubleClick() override { frame_.post(event::Restore); }

 private:
  ui::FrameWindow& frame_;
};

class Tray : public ShellTest {
 protected:
  ~Tray() override {
    if (frameThread && frameDriver.isOpen()) {
      ui::setClosingFlagQuery([] { return true; });
      post(frameThread, event::CloseDown);
      frameDriver.waitClosed();
    }
  }

  void startFrame(bool systemTray, bool allowShutdown = true) {
    frameThread = startThread([=, this] {
      ui::FrameWindow f("Рамка");
      f.menu("&Файл").items = {{.id = kItem, .text = "Пункт"}};
      RestoringTray tray(f);
      tray.menu = {{.id = kOpen, .text = "Открыть"},
                   {.kind = ui::MenuEntry::Kind::Separator},
                   {.id = kExit, .text = "Выход"}};
      f.onOpen([&] {
        tray.TrayInit(f, allowShutdown, true, false, "tlxor.ico", "Tallixor");
        tray.SetAllowTrayIcon(systemTray);
      });
      f.onEveryEvent([&](const Event& e) { return tray.TakeTrayEvent(e); });
      f.onCommand(kOpen, [&](const Event&) { tray.RestoreFromTray(); });
      f.run();
      tray.TrayKill();
    });
    frameDriver.waitFrame();
  }

  bool restoreRequested() {
    for (auto r : frame.model().requests())
      if (r == ui::FrameRequest::Restore) return true;
    return false;
  }

  int frameThread = 0;
};

TEST_F(Tray, WithoutTheOptionMinimisingIsOrdinary) {
  startFrame(false);
  frameDriver.minimize();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(frame.model().state(), ui::FrameState::Minimized);
  EXPECT_FALSE(frame.model().tray().has_value());
  EXPECT_THROW(frameDriver.trayClick(tray::LeftDoubleClick), ui::DriverError);
}

TEST_F(Tray, MinimisingHidesIntoTheTrayAndDoubleClickRestores) {
  startFrame(true);
  frameDriver.minimize();
  ASSERT_TRUE(frameDriver.waitUntil([&] { return frame.model().tray().has_value(); }));
  EXPECT_EQ(frame.model().state(), ui::FrameState::Hidden);
  EXPECT_EQ(frame.model().tray()->icon, "tlxor");
  EXPECT_EQ(frame.model().tray()->tip, "Tallixor");

  frameDriver.trayClick(tray::LeftClick);  // a single click does nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(frame.model().tray().has_value());

  frameDriver.trayClick(tray::LeftDoubleClick);
  ASSERT_TRUE(frameDriver.waitUntil([&] { return !frame.model().tray().has_value(); }));
  EXPECT_EQ(frame.model().state(), ui::FrameState::Normal);
  EXPECT_TRUE(restoreRequested());
}

TEST_F(Tray, OpenInTheTrayMenuRestores) {
  startFrame(true);
  frameDriver.minimize();
  ASSERT_TRUE(frameDriver.waitUntil([&] { return frame.model().tray().has_value(); }));
  frameDriver.trayChoose("Открыть");
  ASSERT_TRUE(frameDriver.waitUntil([&] { return !frame.model().tray().has_value(); }));
  EXPECT_EQ(frame.model().state(), ui::FrameState::Normal);
}

// Where the desktop has no tray, a minimised frame stays minimised: nothing
// restores it behind the user's back.
TEST_F(Tray, DesktopWithoutTrayKeepsAnOrdinaryMinimise) {
  frame.model().setTrayAvailable(false);
  startFrame(true);
  frameDriver.minimize();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(frame.model().state(), ui::FrameState::Minimized);
  EXPECT_FALSE(frame.model().tray().has_value());
  EXPECT_FALSE(restoreRequested());
}

TEST_F(Tray, ClosingFromTheTrayLeavesNoIcon) {
  startFrame(true);
  frameDriver.minimize();
  ASSERT_TRUE(frameDriver.waitUntil([&] { return frame.model().tray().has_value(); }));
  frameDriver.closeBox();
  frameDriver.waitClosed();
  EXPECT_TRUE(restoreRequested());
  EXPECT_TRUE(ended(frameThread));
}

TEST_F(Tray, SessionEndClosesTheProgramWhenAllowed) {
  startFrame(false, true);
  notify(event::CloseDown, frameThread);  // from outside the runtime: the desktop
  frameDriver.waitClosed();
  EXPECT_TRUE(ended(frameThread));
}

TEST_F(Tray, SessionEndIsNotACloseDownWhenRefused) {
  startFrame(false, false);
  notify(event::CloseDown, frameThread);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(frameDriver.isOpen());
}

TEST(TrayIconName, ExtensionNamesTheIconItself) {
  TrayIconClass tray;
  tray.SetTrayIcon("tlxor.ico");
  EXPECT_EQ(tray.IconName(), "tlxor");
  tray.SetTrayIcon("tlxor");
  EXPECT_EQ(tray.IconName(), "tlxor");
}

TEST(TrayIconTip, KeepsSixtyThreeCharacters) {
  TrayIconClass tray;
  std::string tip;
  for (int i = 0; i < 70; ++i) tip += "ж";
  tray.SetTrayToolTip(tip);
  EXPECT_EQ(utf8Length(tray.ToolTip()), 63u);
}

}  // namespace
