// Keys a keyboard user gives a child window of the frame, through Qt's own
// shortcut dispatch as a real key goes (QTest): Alt and a letter is the
// active child's own hot key before the frame's menu of that letter.
#include <atomic>
#include <memory>
#include <ostream>
#include <string>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/runtime/decimal.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/frame_driver.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"

using namespace ui;

namespace {

// A frame whose menus share their letters with the child windows' hot keys.
class QtFrameKeys : public QtUi {
 protected:
  QtFrameKeys() : frame(std::make_unique<QtFrameBackend>(*backend)), frameDriver(*frame, *backend) {
    AppSettingsStore().deleteKey("");
    setFrameBackend(frame.get());
  }
  ~QtFrameKeys() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    if (frameThread && frameDriver.isOpen()) {
      post(frameThread, event::CloseDown);
      frameDriver.waitClosed();
    }
    ended(frameThread);
    setFrameBackend(nullptr);
    frame.reset();
    deleteLeftWidgets();
  }

  void startFrame() {
    frameThread = startThread([](const ThreadParams&) {
      FrameWindow f("Рамка", {.procedure = "QtFrameKeysTest"});
      int id = 100;
      for (const char* menu : {"&Файл", "&Правка", "&Ведомости", "&Сервис", "&Окно"})
        f.menu(menu).items = {{.id = ++id, .text = "Пункт"}};
      f.run();
    });
    frameDriver.waitFrame();
    ASSERT_TRUE(driver.waitUntil([&] { return frame->window() != nullptr; }));
  }

  // Alt and a letter, as the keyboard gives it to the focused widget.
  static void altKey(char16_t letter) {
    const auto key = Qt::Key(QChar(letter).toUpper().unicode());
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(QChar(letter)), Qt::AltModifier);
  }

  // The menu that opened, by its title; empty when none did.
  static std::string openMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->title().toStdString() : std::string();
  }

  std::unique_ptr<QtFrameBackend> frame;
  FrameDriver frameDriver;
  int frameThread = 0;
};

// Which takes Alt and a letter.
enum class Takes { Tab, Menu, Button, Prompt, FramesMenu };

struct LetterCase {
  const char* name;
  char16_t letter;
  Takes takes;
  friend std::ostream& operator<<(std::ostream& os, const LetterCase& c) { return os << c.name; }
};

class QtChildLetters : public QtFrameKeys, public ::testing::WithParamInterface<LetterCase> {};

TEST_P(QtChildLetters, AreTheChildsBeforeTheFramesMenus) {
  const LetterCase& c = GetParam();
  startFrame();
  std::atomic<int> printed{0};
  Dec<10, 2> sum = Decimal(0);
  const int t = startThread([&](const ThreadParams&) {
    // The payments window's tabs, a preview's menu, a button and a prompt.
    WindowController w("Оплата", {.procedure = "QtFrameKeysChild"});
    w.menu("&Операции").item("Печать &отчета", {.name = "?REPORT"});
    auto& sheet = w.sheet({}, {.name = "?SHEET"});
    sheet.tab("&Кассовые ордера", {.name = "?TAB1"});
    sheet.tab("&Выписки из банка", {.name = "?TAB2"});
    w.prompt("&Сумма");
    w.entry(&sum, "n10.2", {.name = "?SUM"});
    auto& print = w.button("&Печать", {.name = "?PRINT"});
    auto& done = w.button("Выход", {.name = "?DONE", .isCancel = true});
    w.onAccepted(print, [&] { ++printed; });
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  const int win = driver.waitWindow("Оплата");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  driver.focus(win, "?DONE");
  QWidget* done = widgetOf(win, "?DONE");
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == done; }));

  altKey(c.letter);
  switch (c.takes) {
    case Takes::Tab:
      EXPECT_TRUE(driver.waitUntil([&] { return driver.control(win, "?SHEET").value == "2"; }));
      break;
    case Takes::Menu: EXPECT_EQ(openMenu(), "&Операции"); break;
    case Takes::Button: EXPECT_TRUE(driver.waitUntil([&] { return printed == 1; })); break;
    case Takes::Prompt: EXPECT_EQ(QApplication::focusWidget(), widgetOf(win, "?SUM")); break;
    case Takes::FramesMenu: EXPECT_EQ(openMenu(), "&Файл"); break;
  }
  if (c.takes != Takes::Menu && c.takes != Takes::FramesMenu) {
    EXPECT_EQ(openMenu(), "") << "no menu opens";
  }
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  EXPECT_TRUE(frame->window()->menuBar()->isEnabled()) << "the frame's menus are there for the next key";
  driver.press(win, "?DONE");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(printed, c.takes == Takes::Button ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Letters, QtChildLetters,
                         ::testing::Values(LetterCase{"TabBeforeRegisters", u'в', Takes::Tab},
                                           LetterCase{"MenuBeforeWindow", u'о', Takes::Menu},
                                           LetterCase{"ButtonBeforeEdit", u'п', Takes::Button},
                                           LetterCase{"PromptBeforeService", u'с', Takes::Prompt},
                                           LetterCase{"FramesMenuTheChildLacks", u'ф', Takes::FramesMenu}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
