// What the user typed and has not yet left is the program's as soon as the
// user acts on the window, whatever the act: a key the program takes (Enter
// on the default button, a function key, a "[+]" command, the keypad's "*"
// in the entry), a button, a menu item, a popup's item, the frame's toolbar
// button, Esc or the close box. Each is done as Qt delivers it: keys and
// clicks through QTest, to the widgets and the application's filters.
#include <atomic>
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <QToolButton>

#include "platform/runtime/settings_store.h"
#include "platform/runtime/text.h"
#include "platform/ui/events.h"
#include "platform/ui/frame_driver.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/keys.h"
#include "platform/ui/popup.h"
#include "platform/ui/qt/frame.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/shared_value.h"

namespace {

using namespace ui;

constexpr int kMultiply = key::Keypad | key::Asterisk;

class QtTypedText : public QtUi {
 protected:
  QLineEdit* entry(int win) { return backend->widget(win)->findChild<QLineEdit*>(); }
};

// An act of the user on the window "Ввод", whose entry has the focus.
struct Act {
  const char* name;
  void (*act)(Driver& d, QWidget* window, QLineEdit* entry);
  friend std::ostream& operator<<(std::ostream& os, const Act& a) { return os << a.name; }
};

// The widget of that class under `in` showing `text` or having it as its
// tip (a button, the frame's toolbar button).
template <class T>
T* named(QWidget* in, const QString& text) {
  for (T* w : in->findChildren<T*>())
    if (w->text() == text || w->toolTip() == text) return w;
  return nullptr;
}

class QtTypedTextActs : public QtTypedText, public ::testing::WithParamInterface<Act> {
 protected:
  QtTypedTextActs() : frame(std::make_unique<QtFrameBackend>(*backend)), frameDriver(*frame, *backend) {
    AppSettingsStore().deleteKey("");
    setFrameBackend(frame.get());
  }
  ~QtTypedTextActs() override {
    if (frameThread && frameDriver.isOpen()) {
      post(frameThread, event::CloseDown);
      frameDriver.waitClosed();
    }
    ended(frameThread);
    setFrameBackend(nullptr);
    frame.reset();
    deleteLeftWidgets();
  }

  // The frame with the Insert button it hands to the active child.
  void startFrame() {
    frameThread = startThread([] {
      FrameWindow f("Рамка", {.procedure = "QtTypedTextFrame"});
      f.tool({.id = toolbar::Insert, .tip = "Добавить", .icon = "insert", .forwarded = true});
      f.onCommand(toolbar::Insert, [](const Event& e) {
        Event pressed;
        pressed.code = event::Accepted;
        pressed.control = e.control;
        if (e.param) post(int(e.param), pressed);
      });
      f.run();
    });
    frameDriver.waitFrame();
    ASSERT_TRUE(driver.waitUntil([&] { return frame->window() != nullptr; }));
  }

  // A child window of the frame with an entry holding "было", whose every
  // action tells what the program saw in the entry then.
  int startWindow() {
    thread_ = startThread([this] {
      std::string text = "было";
      WindowController w("Ввод", {.procedure = "QtTypedText"});
      w.setToolbar({toolbar::Insert});
      w.entry(&text, "s20", {.name = "?TEXT"});
      auto& take = w.button("Взять", {.name = "?TAKE"});
      auto& ok = w.button("Да", {.name = "?OK", .isDefault = true});
      auto& no = w.button("Нет", {.name = "?CANCEL", .isCancel = true});
      auto& item = w.menu("Действия").item("Взять из меню", {.name = "?ITEM"});
      auto see = [&] { seen_ = text; };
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

  std::unique_ptr<QtFrameBackend> frame;
  FrameDriver frameDriver;
  int frameThread = 0, thread_ = 0;
  SharedValue<std::string> seen_;
};

TEST_P(QtTypedTextActs, TheHandlerSeesWhatWasTypedAndNotLeft) {
  startFrame();
  const int win = startWindow();
  QLineEdit* e = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (e = entry(win)) != nullptr && e->isVisible(); }));
  auto* sub = qobject_cast<QMdiSubWindow*>(backend->widget(win));
  ASSERT_NE(sub, nullptr);
  sub->mdiArea()->setActiveSubWindow(sub);
  ASSERT_TRUE(driver.waitUntil([&] { return !frameDriver.button("Добавить").disabled; }));
  e->setFocus();
  pressKey(Qt::Key_A, Qt::ControlModifier);
  typeKeys("стало");  // the entry not left
  ASSERT_EQ(e->text(), "стало");
  GetParam().act(driver, backend->widget(win), e);
  EXPECT_TRUE(driver.waitUntil([&] { return !seen_.get().empty(); })) << "the handler did not run";
  EXPECT_EQ(seen_.get(), "стало");
  if (driver.isOpen(win)) driver.closeBox(win);
  ASSERT_TRUE(ended(thread_));
}

INSTANTIATE_TEST_SUITE_P(
    Acts, QtTypedTextActs,
    ::testing::Values(
        Act{"Button", [](Driver&, QWidget* w, QLineEdit*) { QTest::mouseClick(named<QPushButton>(w, "Взять"), Qt::LeftButton); }},
        Act{"EnterOnTheDefaultButton", [](Driver&, QWidget*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }},
        Act{"MenuItem",
            [](Driver&, QWidget* w, QLineEdit*) {
              QAction* item = nullptr;
              for (QAction* menu : w->findChild<QMenuBar*>()->actions())
                for (QAction* a : menu->menu()->actions())
                  if (a->text() == "Взять из меню") item = a;
              ASSERT_NE(item, nullptr);
              item->trigger();  // as a click on it does
            }},
        Act{"FunctionKey", [](Driver&, QWidget*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_F11); }},
        Act{"PlusCommand", [](Driver&, QWidget*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Plus, Qt::KeypadModifier); }},
        Act{"KeypadMultiplyInTheEntry",
            [](Driver&, QWidget*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Asterisk, Qt::KeypadModifier); }},
        Act{"PopupMenuItem",
            [](Driver& d, QWidget*, QLineEdit* e) {
              QTest::keyClick(e, Qt::Key_F12);
              d.waitMenu();
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              ASSERT_NE(menu, nullptr);
              QTest::keyClick(menu, Qt::Key_Down);
              QTest::keyClick(menu, Qt::Key_Return);
            }},
        Act{"ToolbarButton",
            [](Driver&, QWidget*, QLineEdit*) {
              QToolButton* insert = nullptr;
              for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = named<QToolButton>(top, "Добавить")) insert = b;
              ASSERT_NE(insert, nullptr);
              QTest::mouseClick(insert, Qt::LeftButton);
            }},
        Act{"Esc", [](Driver&, QWidget*, QLineEdit* e) { QTest::keyClick(e, Qt::Key_Escape); }},
        Act{"CloseBox", [](Driver&, QWidget* w, QLineEdit*) { w->close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A click on a child window's title, its border or a part of it that holds
// no control gives the focus to the child's frame, which hands it straight
// back: the entry typed into is not left, and what it holds is not judged
// yet ("31.12" stands, not completed to a date of this year).
TEST_F(QtTypedTextActs, AClickOnTheChildsFrameLeavesTheTypingAsItIs) {
  startFrame();
  std::string text = "было";
  std::atomic<int> judged = 0;
  const int t = startThread([&] {
    WindowController w("Период", {.procedure = "QtTypedTextFrameClick"});
    auto& entry = w.entry(&text, "s20", {.name = "?TEXT"});
    w.button("Да", {.name = "?OK"});
    w.onAccepted(entry, [&] { ++judged; });
    w.run();
  });
  const int win = driver.waitWindow("Период");
  QLineEdit* e = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (e = entry(win)) != nullptr && e->isVisible(); }));
  auto* sub = qobject_cast<QMdiSubWindow*>(backend->widget(win));
  ASSERT_NE(sub, nullptr);
  sub->mdiArea()->setActiveSubWindow(sub);
  e->setFocus();
  ASSERT_TRUE(driver.waitUntil([&] { return e->hasFocus(); }));
  pressKey(Qt::Key_A, Qt::ControlModifier);
  typeKeys("31.12");
  // A point of the window's body with no control under it.
  QPoint bare;
  for (int y = sub->widget()->height() - 3; y > 0 && bare.isNull(); y -= 4)
    for (int x = sub->widget()->width() - 3; x > 0 && bare.isNull(); x -= 4)
      if (QWidget* under = sub->widget()->childAt(x, y); !under || under->focusPolicy() == Qt::NoFocus)
        bare = sub->widget()->mapTo(sub, QPoint(x, y));
  ASSERT_FALSE(bare.isNull());
  const struct {
    const char* name;
    QPoint at;
  } clicks[] = {
      {"the title", QPoint(sub->width() / 2, sub->widget()->geometry().top() / 2)},
      {"a part without a control", bare},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.name);
    // Through the window system, as a user's click comes: Qt then gives the
    // focus by the widgets' policies.
    QTest::mouseClick(sub->window()->windowHandle(), Qt::LeftButton, {}, sub->mapTo(sub->window(), c.at));
    ASSERT_TRUE(driver.waitUntil([&] { return e->hasFocus(); })) << "the focus came back";
    EXPECT_EQ(e->text(), "31.12");
    EXPECT_EQ(judged, 0);
  }
  typeKeys(".2030");
  pressKey(Qt::Key_Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return judged == 1; }));
  // A click on the title of a child another one has put behind still
  // brings it forward with the keyboard.
  const int other = startThread([] {
    WindowController w("Другое", {.procedure = "QtTypedTextFrameOther"});
    w.button("Да", {.name = "?OK"});
    w.run();
  });
  const int otherWin = driver.waitWindow("Другое");
  ASSERT_TRUE(driver.waitUntil([&] { return sub->mdiArea()->activeSubWindow() != sub; }));
  QTest::mouseClick(sub->window()->windowHandle(), Qt::LeftButton, {},
                    sub->mapTo(sub->window(), QPoint(sub->width() / 2, sub->widget()->geometry().top() / 2)));
  EXPECT_TRUE(driver.waitUntil([&] { return sub->mdiArea()->activeSubWindow() == sub && sub->isAncestorOf(QApplication::focusWidget()); }));
  driver.closeBox(otherWin);
  ASSERT_TRUE(ended(other));
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(text, "31.12.2030");
}

// The entry that has the focus when the window opens, or that the program
// gives it later, comes with its text selected, as Tab brings it: what the
// user types replaces the text instead of joining it.
TEST_F(QtTypedText, TypingIntoTheFocusedEntryReplacesItsText) {
  std::string number = "1";
  int t = startThread([&] {
    WindowController w("Номер", {.dialog = true});
    auto& entry = w.entry(&number, "s10", {.name = "?NUMBER"});
    auto& again = w.button("Снова", {.name = "?AGAIN"});
    w.onAccepted(again, [&] { entry.focus(); });
    w.run();
  });
  int win = driver.waitWindow("Номер");
  QLineEdit* e = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (e = entry(win)) != nullptr && e->hasFocus(); }));
  auto typeKey = [&](const QString& ch) {
    QKeyEvent k(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
    QApplication::sendEvent(e, &k);
  };
  typeKey("7");
  EXPECT_EQ(e->text(), "7") << "at opening";
  driver.press(win, "?AGAIN");
  ASSERT_TRUE(driver.waitUntil([&] { return e->hasFocus() && e->hasSelectedText(); }));
  typeKey("9");
  EXPECT_EQ(e->text(), "9") << "given by the program";
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

// An entry that tells the program every keystroke keeps what the user
// typed: a blank at the end of the text is part of what comes next, so
// "Round(P * 1.3 , 1)" typed key by key is stored with its blanks.
TEST_F(QtTypedText, AnEntryReportingEveryKeyKeepsTheBlanksTyped) {
  Text<120> formula;
  std::atomic<int> seen = 0;
  std::string stored;
  int t = startThread([&] {
    WindowController w("Формула", {.dialog = true});
    auto& entry = w.entry(&formula, "s120", {.name = "?FORMULA", .immediate = true});
    w.onAccepted(entry, [&] {
      stored = formula.str();
      ++seen;
    });
    w.run();
  });
  int win = driver.waitWindow("Формула");
  QLineEdit* e = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (e = entry(win)) != nullptr && e->hasFocus(); }));
  const QString typed = "Round(P * 1.3 , 1)";
  for (QChar ch : typed) {
    const int before = seen;
    QKeyEvent k(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(e, &k);
    // The program has the key, and what it shows back has reached the entry.
    ASSERT_TRUE(driver.waitUntil([&] { return seen > before; }));
    const auto echoed = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
    driver.waitUntil([&] { return std::chrono::steady_clock::now() >= echoed; });
  }
  EXPECT_EQ(e->text(), typed);
  EXPECT_EQ(stored, "Round(P * 1.3 , 1)");
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

}  // namespace

// The answer to a field just left (a period's end following a start typed
// past it) may come before or after the user types in the next field:
// either way what is typed is the field's text, and leaving it judges it.
struct AnswerTiming {
  const char* name;
  bool typedFirst;  // the keys typed before the answer comes
  friend std::ostream& operator<<(std::ostream& os, const AnswerTiming& t) { return os << t.name; }
};

class QtTypedTextAnswer : public QtTypedText, public ::testing::WithParamInterface<AnswerTiming> {};

TEST_P(QtTypedTextAnswer, WhatIsTypedInTheNextFieldStands) {
  std::string start = "1", end = "2", taken;
  std::atomic<bool> go = false, answered = false;
  int t = startThread([&] {
    WindowController w("Период", {.dialog = true});
    auto& from = w.entry(&start, "s10", {.name = "?START"});
    w.entry(&end, "s10", {.name = "?END"});
    auto& ok = w.button("Да", {.name = "?OK", .isDefault = true});
    w.onAccepted(from, [&] {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!go && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      end = start;
      answered = true;
    });
    w.onAccepted(ok, [&] {
      taken = start + "-" + end;
      w.close();
    });
    w.run();
  });
  int win = driver.waitWindow("Период");
  // Keys reach an active window: its first field has the focus.
  ASSERT_TRUE(driver.waitUntil([&] {
    for (QLineEdit* e : backend->widget(win)->findChildren<QLineEdit*>())
      if (e->hasFocus()) return true;
    return false;
  }));
  driver.typeWithoutLeaving(win, "?START", "5");
  driver.typeWithoutLeaving(win, "?END", "");  // as Tab brings it: the text selected
  QLineEdit* next = nullptr;
  for (QLineEdit* e : backend->widget(win)->findChildren<QLineEdit*>())
    if (e->hasFocus()) next = e;
  ASSERT_NE(next, nullptr);
  auto answer = [&] {
    go = true;
    ASSERT_TRUE(driver.waitUntil([&] { return answered.load(); }));
    driver.waitText(win, "?END", "5");  // the program's answer has reached the screen
    const auto shown = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    driver.waitUntil([&] { return std::chrono::steady_clock::now() >= shown; });
  };
  if (!GetParam().typedFirst) answer();
  QKeyEvent nine(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9");
  QApplication::sendEvent(next, &nine);
  if (GetParam().typedFirst) answer();
  EXPECT_EQ(next->text(), "9");
  QTest::keyClick(next, Qt::Key_Return);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(taken, "5-9");
}

INSTANTIATE_TEST_SUITE_P(Timings, QtTypedTextAnswer,
                         ::testing::Values(AnswerTiming{"AnswerAfterTheKeys", true},
                                           AnswerTiming{"AnswerBeforeTheKeys", false}),
                         [](const auto& info) { return std::string(info.param.name); });
