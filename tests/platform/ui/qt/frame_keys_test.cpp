// Keys a keyboard user gives a child window of the frame, through Qt's own
// shortcut dispatch as a real key goes (QTest): Alt and a letter is the
// active child's own hot key before the frame's menu of that letter; Esc
// and Ctrl+F4 close a child whatever was done in it before; Ctrl+Tab never
// leaves the keyboard with a child its own thread's later window blocks.
#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "platform/runtime/decimal.h"
#include "platform/runtime/settings_store.h"
#include "platform/ui/frame_driver.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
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
    frameThread = startThread([] {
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
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(QChar(letter)),
                        Qt::AltModifier);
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
  const int t = startThread([&] {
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

namespace {

// A child window laid out as the preview: a menu, a close button that Esc
// presses, F6 saving through a format choice, the file dialog and a
// progress window that closes itself once the file is written.
struct Preview {
  std::atomic<int> saved{0};
  void run() {
    WindowController w("Просмотр", {.procedure = "QtFrameKeysPreview"});
    w.menu("&Операции").item("&Закрыть", {.name = "?EXIT"});
    auto& bar = w.row();
    auto& exit = bar.button("", {.name = "?TBAREXIT", .icon = "window-close", .isCancel = true});
    Long page = 1;
    bar.spin(&page, {.min = "1", .max = "3"}, "n_4b", {.name = "?CURRENTPAGE"});
    w.onAccepted(exit, [&] { w.close(); });
    w.onAlertKey(key::F6, [&] {
      Long format = 1;
      bool chosen = false;
      {
        WindowController d("Сохранение отчета", {.dialog = true});
        d.dropList(&format, {{.text = "PDF", .value = "1"}}, {.name = "?TARGET"});
        auto& ok = d.button("OK", {.name = "?OK", .isDefault = true});
        auto& cancel = d.button("Отменить", {.name = "?CANCEL", .isCancel = true});
        d.onAccepted(ok, [&] {
          chosen = true;
          d.close();
        });
        d.onAccepted(cancel, [&] { d.close(); });
        d.run();
      }
      if (!chosen || !askFileSave("Сохранение отчета", "PDF|*.pdf", "Отчет.pdf")) return;
      WindowController progress("Сохранение отчета ...", {.dialog = true, .resizable = false});
      progress.onOpen([&] {
        ++saved;
        progress.close();
      });
      progress.run();
    });
    w.run();
  }
};

// What was done in the preview before the key that closes it.
enum class Before { Nothing, Saved, FileCancelled, FormatCancelled };

struct CloseCase {
  const char* name;
  Before before;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  friend std::ostream& operator<<(std::ostream& os, const CloseCase& c) { return os << c.name; }
};

class QtPreviewClose : public QtFrameKeys, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(QtPreviewClose, EscAndCtrlF4CloseItWhateverWasDoneBefore) {
  const CloseCase& c = GetParam();
  startFrame();
  Preview preview;
  const int t = startThread([&] { preview.run(); });
  const int win = driver.waitWindow("Просмотр");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  ASSERT_TRUE(
      driver.waitUntil([&] { return backend->widget(win)->isAncestorOf(QApplication::focusWidget()); }));
  // The keys as X11's key scheme has them, where Qt's child window closes
  // on no Ctrl+F4 (offscreen Qt takes the Windows scheme's).
  auto* sub = qobject_cast<QMdiSubWindow*>(backend->widget(win));
  ASSERT_NE(sub, nullptr);
  for (QAction* a : sub->systemMenu()->actions()) a->setShortcuts(QList<QKeySequence>{});

  if (c.before != Before::Nothing) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    const int format = driver.waitWindow("Сохранение отчета");
    driver.press(format, c.before == Before::FormatCancelled ? "?CANCEL" : "?OK");
    if (c.before != Before::FormatCancelled)
      driver.answerFile(driver.waitFileDialog(), c.before == Before::Saved ? "/tmp/Отчет.pdf" : "");
    driver.waitClosed(format);
    if (c.before == Before::Saved) {
      ASSERT_TRUE(driver.waitUntil([&] { return preview.saved == 1; }));
    }
    ASSERT_TRUE(driver.waitUntil([&] {
      return backend->screen().firstWindow([](const WindowSpec& s) { return s.title != "Просмотр"; }) == 0 &&
             !driver.isBlocked(win);
    }));
  }
  // The frame has the keyboard back, as the window manager gives it when a
  // dialog over it goes (offscreen there is none), and in it the preview.
  QWidget* shown = backend->widget(win);
  ASSERT_TRUE(driver.waitUntil([&] {
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->isVisible()) frame->window()->activateWindow();
    return shown->isAncestorOf(QApplication::focusWidget());
  })) << "the preview has the keyboard back";
  QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
  EXPECT_TRUE(driver.waitUntil([&] { return !threadAlive(t); })) << "the preview stays open";
  ASSERT_TRUE(ended(t));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QtPreviewClose,
    ::testing::Values(CloseCase{"EscAtOnce", Before::Nothing, Qt::Key_Escape, Qt::NoModifier},
                      CloseCase{"CtrlF4AtOnce", Before::Nothing, Qt::Key_F4, Qt::ControlModifier},
                      CloseCase{"EscAfterSaving", Before::Saved, Qt::Key_Escape, Qt::NoModifier},
                      CloseCase{"CtrlF4AfterSaving", Before::Saved, Qt::Key_F4, Qt::ControlModifier},
                      CloseCase{"EscAfterTheFileWasCancelled", Before::FileCancelled, Qt::Key_Escape,
                                Qt::NoModifier},
                      CloseCase{"CtrlF4AfterTheFormatWasCancelled", Before::FormatCancelled, Qt::Key_F4,
                                Qt::ControlModifier}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// What blocks the list whose thread asks something.
enum class Blocker { ChildWindow, MessageBox };

struct CycleCase {
  const char* name;
  Blocker blocker;
  friend std::ostream& operator<<(std::ostream& os, const CycleCase& c) { return os << c.name; }
};

class QtChildCycling : public QtFrameKeys, public ::testing::WithParamInterface<CycleCase> {
 protected:
  // The window holding the keyboard's focus; 0 for none of the program's.
  static int windowWithKeyboard() {
    for (QObject* o = QApplication::focusWidget(); o; o = o->parent())
      if (QVariant v = o->property("uiWindow"); v.isValid()) return v.toInt();
    return 0;
  }
  // Ctrl+Tab (or Ctrl+Shift+Tab, `back`), Tab pressed `times` before the
  // Ctrl key is let go, as the frame's MDI area takes it: once is the child
  // before, more go further.
  static void ctrlTab(int times, bool back) {
    const Qt::KeyboardModifiers mods = back ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    QTest::keyPress(QApplication::focusWidget(), Qt::Key_Control, Qt::ControlModifier);
    for (int i = 0; i < times; ++i)
      QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control, Qt::NoModifier);
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  }
};

// Ctrl+Tab cycles the frame's children and never leaves the keyboard with
// one that its own thread's later window blocks: it leads on to that window.
TEST_P(QtChildCycling, LeadsToTheBlockingWindowNeverToTheBlockedOne) {
  const CycleCase& c = GetParam();
  startFrame();
  const int lists = startThread([&] {
    WindowController w("Список", {.procedure = "QtFrameKeysList"});
    auto& pay = w.button("Оплата", {.name = "?PAY"});
    w.onAccepted(pay, [&] {
      if (c.blocker == Blocker::MessageBox) {
        message(" Удалить запись ?", "Вопрос", MessageIcon::Question, button::Yes | button::No);
        return;
      }
      WindowController p("Оплата", {.procedure = "QtFrameKeysPayments"});
      auto& done = p.button("Выход", {.name = "?DONE", .isCancel = true});
      p.onAccepted(done, [&] { p.close(); });
      p.run();
    });
    auto& done = w.button("Выход", {.name = "?DONE", .isCancel = true});
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  const int list = driver.waitWindow("Список");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(list) != nullptr; }));
  const int helps = startThread([&] {
    WindowController w("Справка", {.procedure = "QtFrameKeysHelp"});
    auto& done = w.button("Выход", {.name = "?DONE", .isCancel = true});
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  const int help = driver.waitWindow("Справка");
  driver.press(list, "?PAY");
  const int blocker =
      c.blocker == Blocker::MessageBox ? driver.waitMessage("Вопрос") : driver.waitWindow("Оплата");
  ASSERT_TRUE(
      driver.waitUntil([&] { return backend->widget(blocker) != nullptr && driver.isBlocked(list); }));
  // The user goes back to the frame, to the other thread's child, and
  // brings the others forward from there: Ctrl+Tab and Ctrl+Shift+Tab with
  // one to three tabs, the area's own cycling (which Ctrl+Tab ends in) and
  // the list itself (a click on its title).
  auto* helpSub = qobject_cast<QMdiSubWindow*>(backend->widget(help));
  auto* listSub = qobject_cast<QMdiSubWindow*>(backend->widget(list));
  ASSERT_TRUE(helpSub && listSub);
  QMdiArea* area = helpSub->mdiArea();
  std::vector<std::pair<std::string, std::function<void()>>> moves;
  for (int times = 1; times <= 3; ++times) {
    moves.emplace_back("Ctrl+Tab x" + std::to_string(times), [=] { ctrlTab(times, false); });
    moves.emplace_back("Ctrl+Shift+Tab x" + std::to_string(times), [=] { ctrlTab(times, true); });
  }
  moves.emplace_back("next", [=] { area->activateNextSubWindow(); });
  moves.emplace_back("next twice", [=] {
    area->activateNextSubWindow();
    area->activateNextSubWindow();
  });
  moves.emplace_back("previous", [=] { area->activatePreviousSubWindow(); });
  moves.emplace_back("the list's title", [=] { area->setActiveSubWindow(listSub); });
  bool ledThere = false;
  for (const auto& [name, move] : moves) {
    frame->window()->activateWindow();
    area->setActiveSubWindow(helpSub);
    driver.focus(help, "?DONE");
    ASSERT_TRUE(driver.waitUntil([&] { return windowWithKeyboard() == help; })) << name;
    move();
    ASSERT_TRUE(driver.waitUntil([&] { return windowWithKeyboard() != 0; })) << name;
    EXPECT_NE(windowWithKeyboard(), list) << name << ": the blocked list has the keyboard";
    ledThere = ledThere || windowWithKeyboard() == blocker;
  }
  EXPECT_TRUE(ledThere) << "Ctrl+Tab never led to the window that blocks the list";

  if (c.blocker == Blocker::MessageBox) driver.answer(blocker, button::No);
  else driver.press(blocker, "?DONE");
  driver.waitClosed(blocker);
  driver.press(list, "?DONE");
  driver.press(help, "?DONE");
  ASSERT_TRUE(ended(lists));
  ASSERT_TRUE(ended(helps));
}

INSTANTIATE_TEST_SUITE_P(Blockers, QtChildCycling,
                         ::testing::Values(CycleCase{"ByAChildWindow", Blocker::ChildWindow},
                                           CycleCase{"ByAMessageBox", Blocker::MessageBox}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
