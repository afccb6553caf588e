// The same windows on Qt widgets: values through the widgets, modality,
// message boxes, the keypad's decimal key, and a GUI thread that never
// waits for a procedure thread.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

#include "platform/runtime/decimal.h"
#include "platform/runtime/settings_store.h"
#include "platform/store/schema.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"

using namespace ui;

namespace {

// The widgets shown as windows while it watches, and their titles then.
struct WindowsShown : QObject {
  std::vector<QPointer<QWidget>> widgets;
  std::vector<std::string> titles;
  WindowsShown() { qApp->installEventFilter(this); }
  ~WindowsShown() override { stop(); }
  void stop() { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
      widgets.emplace_back(static_cast<QWidget*>(o));
      titles.push_back(widgets.back()->windowTitle().toStdString());
    }
    return false;
  }
};

TEST_F(QtUi, WindowTakesValuesThroughItsWidgetsAndCloses) {
  std::string name;
  Dec<15, 2> amount;
  Byte flag = 0;
  int thread = startThread([&] {
    WindowController w("Форма Qt", {.dialog = true});
    w.entry(&name, {}, {.name = "?NAME"});
    w.entry(&amount, "n15.2", {.name = "?AMOUNT"});
    w.check("Флаг", &flag, {.name = "?FLAG"});
    auto& ok = w.button("&Да", {.isDefault = true});
    w.onAccepted(ok, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Форма Qt");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  EXPECT_TRUE(backend->widget(win)->isVisible());
  driver.set(win, "?NAME", "Петров");
  driver.set(win, "?AMOUNT", "12,5");
  EXPECT_THROW(driver.set(win, "?AMOUNT", "абв"), DriverError);
  // The text refused stays to be mended, the amount taken before kept.
  EXPECT_EQ(driver.text(win, "?AMOUNT"), "абв");
  EXPECT_EQ(driver.value(win, "?AMOUNT"), "12.50");
  driver.set(win, "?AMOUNT", "12,5");
  driver.press(win, "Флаг");
  driver.press(win, "Да");
  driver.waitClosed(win);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(name, "Петров");
  EXPECT_EQ(Decimal(amount), Decimal::fromUnits(1250, 2));
  EXPECT_EQ(flag, 1);
}

TEST_F(QtUi, KeypadDecimalKeyTypesAPoint) {
  Dec<15, 2> amount;
  int thread = startThread([&] {
    WindowController w("Точка", {.dialog = true});
    w.entry(&amount, "n15.2", {.name = "?AMOUNT"});
    auto& ok = w.button("Да");
    w.onAccepted(ok, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Точка");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  auto* edit = backend->widget(win)->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->clear();
  for (auto [k, text, mods] : {std::tuple{Qt::Key_1, "1", Qt::KeyboardModifiers()},
                               std::tuple{Qt::Key_Comma, ",", Qt::KeyboardModifiers(Qt::KeypadModifier)},
                               std::tuple{Qt::Key_5, "5", Qt::KeyboardModifiers()}}) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(edit->text(), "1.5");
  driver.press(win, "Да");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(Decimal(amount), Decimal::fromUnits(150, 2));
}

TEST_F(QtUi, ModalityDisablesOnlyTheOwningThreadsWindow) {
  auto start = [](std::string title) {
    return startThread([title] {
      WindowController w(title);
      auto& form = w.button("Форма");
      auto& close = w.button("Закрыть");
      w.onAccepted(form, [&] {
        WindowController f(title + " форма", {.dialog = true});
        auto& done = f.button("Готово");
        f.onAccepted(done, [&] { f.close(); });
        f.run();
      });
      w.onAccepted(close, [&] { w.close(); });
      w.run();
    });
  };
  int t1 = start("Первый"), t2 = start("Второй");
  int first = driver.waitWindow("Первый"), second = driver.waitWindow("Второй");
  driver.press(first, "Форма");
  int form = driver.waitWindow("Первый форма");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(form) != nullptr; }));
  EXPECT_FALSE(backend->widget(first)->findChild<QWidget*>("body")->isEnabled());
  EXPECT_TRUE(backend->widget(second)->findChild<QWidget*>("body")->isEnabled());
  EXPECT_THROW(driver.press(first, "Закрыть"), DriverError);
  driver.press(second, "Закрыть");
  driver.press(form, "Готово");
  driver.waitClosed(form);
  driver.press(first, "Закрыть");
  EXPECT_TRUE(ended(t1));
  EXPECT_TRUE(ended(t2));
}

TEST_F(QtUi, MessageBoxIsAQtMessageBoxAnsweredWithoutANestedLoop) {
  std::atomic<int> answer{-1};
  int thread = startThread([&] {
    answer = message("Первая строка|Вторая", "Вопрос", MessageIcon::Question, button::Yes | button::No,
                     button::No);
  });
  int box = driver.waitMessage("Вопрос");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(box) != nullptr; }));
  auto* qbox = qobject_cast<QMessageBox*>(backend->widget(box));
  ASSERT_NE(qbox, nullptr);
  EXPECT_EQ(qbox->text(), "Первая строка\nВторая");
  EXPECT_EQ(qbox->icon(), QMessageBox::Question);
  driver.answer(box, button::Yes);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(answer.load(), button::Yes);
}

// A form asks a question and the user answers it: the form is the active
// window again, its focus on the field the user left, so that the keys go
// on where they were typed (the cancel question of a changed form).
TEST_F(QtUi, AnAnsweredQuestionGivesTheFormItsFocusBack) {
  std::string first, second;
  int thread = startThread([&] {
    WindowController f("Форма", {.dialog = true});
    f.entry(&first, "s10", {.name = "?FIRST"});
    auto& field = f.entry(&second, "s10", {.name = "?SECOND"});
    auto& ask = f.button("Спросить", {.name = "?ASK"});
    f.onAccepted(ask, [&] {
      message("Вы уверены что желаете отменить?", "Изменения будут потеряны!", MessageIcon::Question,
              button::Yes | button::No, button::No);
      field.focus();
    });
    f.run();
  });
  int form = driver.waitWindow("Форма");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(form) != nullptr; }));
  QWidget* top = backend->widget(form);
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == top; }));
  driver.press(form, "?ASK");
  int box = driver.waitMessage("Изменения будут потеряны!");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(box) != nullptr; }));
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == backend->widget(box); }));
  driver.answer(box, button::No);
  driver.waitClosed(box);
  EXPECT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == top; }))
      << "the form is active again";
  EXPECT_TRUE(driver.waitUntil([&] {
    QWidget* f = QApplication::focusWidget();
    return f && f->property("uiControl").toInt() == driver.control(form, "?SECOND").id;
  }));
  driver.closeBox(form);
  ASSERT_TRUE(ended(thread));
}

// A question the user did not start from the form (the frame's close box
// asking a changed form whether to drop its changes) gives the form the
// keyboard once answered: Esc and its keys work on it again at once.
TEST_F(QtUi, AQuestionAskedFromElsewhereGivesTheFormTheFocusOnceAnswered) {
  std::string text;
  int thread = startThread([&] {
    WindowController f("Форма", {.dialog = true});
    f.entry(&text, "s10", {.name = "?TEXT"});
    auto& ask = f.button("Спросить", {.name = "?ASK"});
    f.onAccepted(ask, [&] {
      message("Вы уверены что желаете отменить?", "Изменения будут потеряны!", MessageIcon::Question,
              button::Yes | button::No, button::No);
    });
    f.run();
  });
  int form = driver.waitWindow("Форма");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(form) != nullptr; }));
  QWidget* top = backend->widget(form);
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == top; }));
  QWidget frame;  // the frame, where the user pressed the close box
  frame.setWindowTitle("Рамка");
  frame.show();
  frame.activateWindow();
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == &frame; }));
  driver.press(form, "?ASK");
  int box = driver.waitMessage("Изменения будут потеряны!");
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == backend->widget(box); }));
  driver.answer(box, button::No);
  driver.waitClosed(box);
  EXPECT_TRUE(driver.waitUntil([&] { return QApplication::activeWindow() == top; }))
      << "the form is active again";
  driver.closeBox(form);
  ASSERT_TRUE(ended(thread));
}

// A tab chosen from the keyboard (Ctrl+Tab, or a tab's hot key) is chosen
// for the program too: the controls on it answer, and the procedure hears
// of the choice as it does of a click.
TEST_F(QtUi, ATabChosenFromTheKeyboardIsTheProgramsChoice) {
  std::atomic<int> pressed{0}, chosen{0};
  int thread = startThread([&] {
    WindowController w("Вкладки", {.dialog = true});
    auto& sheet = w.sheet({}, {.name = "?SHEET"});
    sheet.tab("&1. Документ").button("Первая", {.name = "?FIRST"});
    auto& second = sheet.tab("&2. Содержание").button("Вторая", {.name = "?SECOND"});
    w.onAccepted(second, [&] { ++pressed; });
    w.onEvent(event::NewSelection, [&](const Event& e) {
      if (e.control == sheet.id()) chosen = std::atoi(e.value.c_str());
    });
    w.run();
  });
  int win = driver.waitWindow("Вкладки");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  auto* tabs = backend->widget(win)->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
  QApplication::sendEvent(tabs, &next);
  ASSERT_EQ(tabs->currentIndex(), 1);
  EXPECT_TRUE(driver.waitUntil([&] { return chosen == 2; }));
  EXPECT_EQ(driver.value(win, "?SHEET"), "2");
  driver.press(win, "?SECOND");
  EXPECT_TRUE(driver.waitUntil([&] { return pressed == 1; }));
  driver.chooseTab(win, "?SHEET", 1);  // the driver's choice still goes through the widget
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_EQ(driver.value(win, "?SHEET"), "1");
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

// The GUI thread keeps ticking while a procedure thread is busy and does
// not read its queue: nothing the GUI side does waits for it.
TEST_F(QtUi, GuiThreadNeverWaitsForABusyProcedureThread) {
  std::atomic<bool> busy{false}, release{false};
  std::atomic<int> pressed{0};
  // A test that failed half-way still lets the thread out of its handler.
  struct ReleaseAtEnd {
    std::atomic<bool>& release;
    ~ReleaseAtEnd() { release = true; }
  } releaseAtEnd{release};
  int thread = startThread([&] {
    WindowController w("Занят");
    auto& work = w.button("Работа");
    auto& close = w.button("Закрыть");
    w.onAccepted(work, [&] {
      ++pressed;
      busy = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    w.onAccepted(close, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Занят");

  // The GUI's own timer goes on ticking between the clicks while the
  // procedure thread is stuck: the GUI never waits for it.
  int ticks = 0;
  QTimer heartbeat;
  QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
  heartbeat.start(10);

  driver.press(win, "Работа");
  ASSERT_TRUE(driver.waitUntil([&] { return busy.load(); }));
  // The thread is stuck in its handler; the GUI goes on taking clicks.
  for (int i = 0; i < 50; ++i) {
    driver.press(win, "Работа");
    const int seen = ticks;
    ASSERT_TRUE(driver.waitUntil([&] { return ticks > seen; })) << "click " << i;
  }
  release = true;
  driver.press(win, "Закрыть");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(pressed.load(), 51);  // every click arrived, in order
}

// The driver on the GUI thread sleeps in the GUI's loop while it waits for
// the screen: a procedure's answer ends the wait, and with none the wait
// ends when its time is up, whatever else the loop has to do meanwhile.
TEST_F(QtUi, AWaitForTheScreenEndsWithTheAnswerOrItsTime) {
  int thread = startThread([] {
    WindowController w("Ответ");
    Long count = 0;
    w.entry(&count, {}, {.name = "?COUNT"});
    auto& more = w.button("Ещё");
    w.onAccepted(more, [&] { ++count; });
    w.run();
  });
  const int win = driver.waitWindow("Ответ");

  QTimer busy;  // the loop's own work goes on, none of it a change
  busy.start(1);
  uint64_t since = backend->screen().version();
  EXPECT_FALSE(backend->waitChange(since, std::chrono::milliseconds(30)));
  EXPECT_EQ(backend->screen().version(), since);
  busy.stop();
  EXPECT_FALSE(backend->waitChange(since, std::chrono::milliseconds(30)));  // nothing at all to do

  for (int i = 1; i <= 3; ++i) {
    since = backend->screen().version();
    driver.press(win, "Ещё");
    ASSERT_TRUE(backend->waitChange(since, std::chrono::seconds(60))) << "press " << i;
    driver.waitText(win, "?COUNT", std::to_string(i));
  }
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

// A window opened again once its first thread has ended is found as the new
// one, also while the GUI side has not yet taken the first one's closing.
TEST_F(QtUi, AWindowOpenedAgainIsFoundAsTheNewOne) {
  auto open = [] {
    return startThread([] {
      WindowController w("Снова");
      w.run();
    });
  };
  int first = open();
  int old = driver.waitWindow("Снова");
  driver.closeBox(old);
  // No GUI events are taken meanwhile: the first window's closing stays queued.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (threadAlive(first) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(threadAlive(first));
  int second = open();
  int win = driver.waitWindow("Снова");
  EXPECT_NE(win, old);
  EXPECT_EQ(driver.window(win).owner, second);
  driver.closeBox(win);
  ASSERT_TRUE(ended(second));
}

}  // namespace

namespace {

// Long work shows the wait cursor; a message box it asks meanwhile shows
// the arrow, since it waits for the user, and the wait cursor comes back
// when the box is answered.
TEST_F(QtUi, AMessageBoxShowsTheArrowOverTheWaitCursor) {
  std::atomic<bool> answered{false};
  int thread = startThread([&] {
    WaitCursor busy;
    message(" Нет доступа к серверу !", "Сообщение", MessageIcon::Exclamation);
    answered = true;
    // Stays busy until the test has looked.
    while (answered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  int box = driver.waitMessage("Сообщение");
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::overrideCursor() != nullptr; }));
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
  driver.answer(box, button::Ok);
  ASSERT_TRUE(driver.waitUntil([&] { return answered.load(); }));
  ASSERT_TRUE(driver.waitUntil([&] {
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }));
  answered = false;
  ASSERT_TRUE(ended(thread));
  EXPECT_TRUE(driver.waitUntil([&] { return QApplication::overrideCursor() == nullptr; }));
}

// A wait over before the GUI got to it (work done while its window was
// still being built) sets no cursor: the user would never see it, and the
// first wait cursor is read from the cursor theme. A wait that lasts is
// shown, a nested one inside it changes nothing, and its end takes it away.
TEST_F(QtUi, AWaitOverBeforeTheGuiGotToItSetsNoCursor) {
  struct Seen : QObject {
    bool cursor = false;
    bool eventFilter(QObject*, QEvent*) override {
      cursor = cursor || QApplication::overrideCursor() != nullptr;
      return false;
    }
  } seen;
  qApp->installEventFilter(&seen);
  std::atomic<bool> briefOver{false}, go{false}, looked{false};
  int thread = startThread([&] {
    { WaitCursor brief; }
    briefOver = true;
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    WaitCursor lasting;
    { WaitCursor nested; }
    while (!looked) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // No event runs here until the brief wait is over; then all of them.
  while (!briefOver) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(seen.cursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  go = true;
  EXPECT_TRUE(driver.waitUntil([&] {
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  }));
  looked = true;
  ASSERT_TRUE(ended(thread));
  EXPECT_TRUE(driver.waitUntil([&] { return QApplication::overrideCursor() == nullptr; }));
  qApp->removeEventFilter(&seen);
  EXPECT_TRUE(seen.cursor);
}

// A control is shown as a part of its window, never before it has one: a
// widget shown with no parent is a window of its own for a moment, which
// the display creates, maps and destroys again (under a window manager, with
// a frame of its own). Hidden controls stay hidden, the others show.
TEST_F(QtUi, ControlsNeverShowAsWindowsOfTheirOwn) {
  WindowsShown shown;
  std::string name;
  Byte flag = 0;
  int thread = startThread([&] {
    WindowController w("Части окна", {.dialog = true});
    auto& group = w.group(" Выполнение операции ");
    group.progress({.name = "?PROGRESS", .width = 200});
    group.prompt("Наименование:");
    group.entry(&name, {}, {.name = "?NAME"});
    w.check("Флаг", &flag, {.name = "?FLAG", .hidden = true});
    auto& ok = w.button("Да", {.isDefault = true});
    w.onAccepted(ok, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Части окна");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) && backend->widget(win)->isVisible(); }));
  shown.stop();
  for (const auto& w : shown.widgets) {
    if (!w) continue;
    EXPECT_TRUE(w->isWindow()) << w->metaObject()->className() << " was shown as a window";
  }
  QWidget* top = backend->widget(win);
  auto* edit = top->findChild<QLineEdit*>();
  auto* check = top->findChild<QCheckBox*>();
  ASSERT_TRUE(edit && check);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_FALSE(check->isVisible());
  driver.press(win, "Да");
  ASSERT_TRUE(ended(thread));
}

// A window of brief work shows only once it has stayed open a while: one
// closed before never shows and keeps no place; one that lasts shows; a
// question its thread asks meanwhile shows it at once, under the question.
TEST_F(QtUi, AWindowOfBriefWorkShowsOnlyOnceItLasts) {
  WindowsShown shown;
  std::atomic<bool> seen{false};
  int thread = startThread([&] {
    {
      WindowController brief("Краткая работа",
                             {.procedure = "BriefWork", .dialog = true, .showAfterMs = 60000});
      brief.onOpen([&] { brief.close(); });
      brief.run();
    }
    {
      WindowController lasting("Долгая работа", {.dialog = true, .showAfterMs = 50});
      lasting.onOpen([&] {
        while (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lasting.close();
      });
      lasting.run();
    }
    WindowController asking("Работа с вопросом", {.dialog = true, .showAfterMs = 60000});
    asking.onOpen([&] {
      message("Продолжить?", "Вопрос", MessageIcon::Question, button::Yes | button::No, button::Yes);
      asking.close();
    });
    asking.run();
  });
  int lasting = driver.waitWindow("Долгая работа");
  EXPECT_FALSE(AppSettingsStore().fetchPosition("BriefWork"));
  EXPECT_TRUE(
      driver.waitUntil([&] { return backend->widget(lasting) && backend->widget(lasting)->isVisible(); }));
  seen = true;
  int box = driver.waitMessage("Вопрос");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(box) && backend->widget(box)->isVisible(); }));
  driver.answer(box, button::Yes);
  ASSERT_TRUE(ended(thread));
  shown.stop();
  EXPECT_EQ(shown.titles, (std::vector<std::string>{"Долгая работа", "Работа с вопросом", "Вопрос"}));
}

// What the user types in a text box reaches the program as an entry's does:
// as the focus leaves the box, and before Esc acts on the window; Tab moves
// on to the next field rather than typing a tab into the box.
TEST_F(QtUi, WhatIsTypedInATextBoxReachesTheProgram) {
  std::string note, name, noteAtCancel;
  int thread = startThread([&] {
    WindowController w("Назначение платежа", {.dialog = true});
    w.textBox(&note, {.name = "?NOTE"});
    w.entry(&name, {}, {.name = "?NAME"});
    auto& cancel = w.button("Отмена", {.isCancel = true});
    w.onAccepted(cancel, [&] {
      noteAtCancel = note;
      w.close();
    });
    w.run();
  });
  int win = driver.waitWindow("Назначение платежа");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) && backend->widget(win)->isVisible(); }));
  QWidget* top = backend->widget(win);
  top->activateWindow();
  ASSERT_TRUE(driver.waitUntil([&] { return top->isActiveWindow(); }));
  auto* box = top->findChild<QPlainTextEdit*>();
  auto* entry = top->findChild<QLineEdit*>();
  ASSERT_TRUE(box && entry);
  auto typeInto = [](QWidget* w, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
    }
  };
  auto key = [](QWidget* w, int code, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
  };

  box->setFocus();
  typeInto(box, "Оплата");
  key(box, Qt::Key_Tab, "\t");
  EXPECT_EQ(QApplication::focusWidget(), entry);
  EXPECT_EQ(box->toPlainText().toStdString(), "Оплата");
  driver.waitValue(win, "?NOTE", "Оплата");

  box->setFocus();
  box->moveCursor(QTextCursor::End);
  typeInto(box, " по счету 15");
  key(box, Qt::Key_Escape, "\x1b");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(noteAtCancel, "Оплата по счету 15");
}

// A read-only entry too narrow for its value shows the value's start, as a
// picked counterparty's name is read; an entry the user types into keeps
// the cursor where Qt puts it.
TEST_F(QtUi, AReadOnlyEntryShowsItsValueFromTheStart) {
  std::string shown = "ООО \"Контрагент с очень длинным наименованием 000002\"";
  std::string typed = shown;
  Byte change = 0;
  int thread = startThread([&] {
    WindowController w("Выбор", {.dialog = true});
    w.entry(&shown, "s100", {.name = "?SHOWN", .readOnly = true, .width = 60});
    w.entry(&typed, "s100", {.name = "?TYPED", .width = 60});
    auto& again = w.button("Еще", {.name = "?AGAIN"});
    w.onAccepted(again, [&] {
      shown = typed = "ООО \"Другой контрагент с длинным наименованием 000003\"";
      ++change;
    });
    w.run();
  });
  int win = driver.waitWindow("Выбор");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) && backend->widget(win)->isVisible(); }));
  const auto entries = backend->widget(win)->findChildren<QLineEdit*>();
  ASSERT_EQ(entries.size(), 2);
  QLineEdit* readOnly = entries[0]->isReadOnly() ? entries[0] : entries[1];
  QLineEdit* typing = readOnly == entries[0] ? entries[1] : entries[0];
  EXPECT_EQ(readOnly->cursorPosition(), 0);
  driver.press(win, "?AGAIN");
  ASSERT_TRUE(driver.waitUntil([&] { return readOnly->text().startsWith(QStringLiteral("ООО \"Другой")); }));
  EXPECT_EQ(readOnly->cursorPosition(), 0);
  EXPECT_EQ(typing->cursorPosition(), typing->text().size());
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

// A drop list of two columns (a unit's name and its short name, an
// activity kind's name and the day it opened) shows them apart in its
// popup, the second whole at the right, the popup as wide as they need:
// not the two run together, the second cut at the box's width.
TEST_F(QtUi, ADropListOfTwoColumnsShowsThemApartAndWhole) {
  Long chosen = 1;
  const std::vector<std::pair<QString, QString>> rows = {
      {"Штука", "шт"}, {"Килограмм", "кг"}, {"Торговля", "14.12.2026"}};
  int thread = startThread([&] {
    WindowController w("Два столбца", {.dialog = true});
    std::vector<Item> items;
    for (size_t i = 0; i < rows.size(); ++i)
      items.push_back({.text = rows[i].first.toStdString(),
                       .text2 = rows[i].second.toStdString(),
                       .value = std::to_string(i + 1)});
    w.dropList(&chosen, items, {.name = "?UNIT", .width = 30});
    w.run();
  });
  int win = driver.waitWindow("Два столбца");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) && backend->widget(win)->isVisible(); }));
  auto* combo = widgetOf<QComboBox>(win, "?UNIT");
  ASSERT_NE(combo, nullptr);
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  ASSERT_TRUE(driver.waitUntil([&] { return view->isVisible(); }));
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  const QFontMetrics fm(view->font());
  const QImage picture = view->viewport()->grab().toImage();
  const int dpr = int(picture.devicePixelRatio());
  for (int row = 1; row < int(rows.size()); ++row) {  // row 0 stands selected
    const auto& [name, second] = rows[size_t(row)];
    SCOPED_TRACE(name.toStdString());
    const QModelIndex index = view->model()->index(row, combo->modelColumn());
    EXPECT_EQ(index.data(Qt::DisplayRole).toString().toStdString(), name.toStdString());
    const QRect r = view->visualRect(index);
    EXPECT_GE(r.width(),
              fm.horizontalAdvance(name) + fm.horizontalAdvance(second) + fm.averageCharWidth() * 2);
    const QRgb background = picture.pixel(r.left() * dpr + 1, r.center().y() * dpr);
    auto inked = [&](int x) {
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (std::abs(qGray(picture.pixel(x * dpr, y * dpr)) - qGray(background)) > 80) return true;
      return false;
    };
    // The second column ends near the row's right edge, and a blank of a
    // few letters stands between it and the name.
    int last = -1;
    for (int x = r.left(); x <= std::min(r.right(), view->viewport()->width() - 1); ++x)
      if (inked(x)) last = x;
    EXPECT_GE(last, r.right() - fm.averageCharWidth() * 2);
    const int secondStarts = last - fm.horizontalAdvance(second);
    int blank = 0, widestBlank = 0;
    for (int x = r.left() + fm.horizontalAdvance(name); x < secondStarts; ++x) {
      blank = inked(x) ? 0 : blank + 1;
      widestBlank = std::max(widestBlank, blank);
    }
    EXPECT_GE(widestBlank, fm.averageCharWidth());
  }
  combo->hidePopup();
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

}  // namespace
