// The window's event loop on procedure threads: parameters, values, forms
// called on the same thread, per-thread modality, the close-down.
#include <atomic>
#include <string>

#include "tests/support/headless_ui.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_controller.h"

using namespace ui;

namespace {

using WindowLoop = HeadlessUi;

TEST_F(WindowLoop, ProcedureGetsItsParametersAndItsWindowTakesValues) {
  std::string name, seenP1, seenP3;
  Long count = 0;
  struct Request {
    std::string p1, p2, p3;
  };
  int thread = startThread(
      [&, asked = Request{"1", "два", "3"}] {
        seenP1 = asked.p1;
        seenP3 = asked.p3;
        std::string title = "Окно " + asked.p2;
        WindowController w(title, {.procedure = "Test"});
        w.entry(&name, {}, {.name = "?NAME"});
        w.entry(&count, {}, {.name = "?COUNT"});
        auto& ok = w.button("&Да", {.isDefault = true});
        w.onAccepted(ok, [&] { w.close(); });
        w.run();
      },
      0);

  int win = driver.waitWindow("Окно два");
  driver.set(win, "?NAME", "Иванов");
  driver.set(win, "?COUNT", "42");
  driver.press(win, "Да");
  driver.waitClosed(win);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(seenP1, "1");
  EXPECT_EQ(seenP3, "3");
  EXPECT_EQ(name, "Иванов");
  EXPECT_EQ(count, 42);
}

TEST_F(WindowLoop, HandlerChangesAreShownWhenItReturns) {
  std::string shown = "было";
  int thread = startThread([&] {
    WindowController w("Показ");
    w.text(&shown, {}, {.name = "?SHOWN"});
    auto& change = w.button("Сменить");
    auto& done = w.button("Закрыть");
    w.onAccepted(change, [&] { shown = "стало"; });
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Показ");
  EXPECT_EQ(driver.text(win, "?SHOWN"), "было");
  driver.press(win, "Сменить");
  driver.waitText(win, "?SHOWN", "стало");
  driver.press(win, "Закрыть");
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

// A list calls its form directly, on its own thread: the list is blocked
// while the form is open and gets the form's response when it closes.
TEST_F(WindowLoop, FormCalledFromListOnSameThreadReturnsItsResponse) {
  std::string edited;
  int thread = startThread([&] {
    WindowController list("Список");
    std::string response = "нет";
    list.text(&response, {}, {.name = "?RESPONSE"});
    auto& change = list.button("Изменить");
    auto& close = list.button("Закрыть");
    list.onAccepted(change, [&] {
      std::string field = "старое";
      int answer = 2;
      WindowController form("Изменить запись ?", {.dialog = true});
      form.entry(&field, {}, {.name = "?FIELD"});
      auto& yes = form.button("Да");
      auto& no = form.button("Нет", {.isCancel = true});
      form.onAccepted(yes, [&] {
        answer = 1;
        form.close();
      });
      form.onAccepted(no, [&] { form.close(); });
      form.run();
      response = answer == 1 ? "1" : "2";
      edited = field;
    });
    list.onAccepted(close, [&] { list.close(); });
    list.run();
  });

  int listWin = driver.waitWindow("Список");
  driver.press(listWin, "Изменить");
  int formWin = driver.waitWindow("Изменить запись ?");
  EXPECT_TRUE(driver.isBlocked(listWin));
  EXPECT_THROW(driver.press(listWin, "Закрыть"), DriverError);
  driver.set(formWin, "?FIELD", "новое");
  driver.press(formWin, "Да");
  driver.waitClosed(formWin);
  driver.waitText(listWin, "?RESPONSE", "1");
  EXPECT_FALSE(driver.isBlocked(listWin));
  EXPECT_EQ(edited, "новое");

  driver.press(listWin, "Изменить");
  formWin = driver.waitWindow("Изменить запись ?");
  driver.key(formWin, key::Esc);  // the cancel button
  driver.waitClosed(formWin);
  driver.waitText(listWin, "?RESPONSE", "2");
  driver.press(listWin, "Закрыть");
  EXPECT_TRUE(ended(thread));
}

// Starts a thread with window `title` and, on "Форма", a second window.
int startTwoLevels(const std::string& title) {
  return startThread([title] {
    WindowController w(title);
    auto& form = w.button("Форма");
    auto& close = w.button("Закрыть");
    w.onAccepted(form, [&] {
      WindowController f(title + " форма");
      auto& done = f.button("Готово");
      f.onAccepted(done, [&] { f.close(); });
      f.run();
    });
    w.onAccepted(close, [&] { w.close(); });
    w.run();
  });
}

TEST_F(WindowLoop, ModalityBlocksOnlyTheOwningThreadsWindows) {
  int t1 = startTwoLevels("Первый");
  int t2 = startTwoLevels("Второй");
  int first = driver.waitWindow("Первый");
  int second = driver.waitWindow("Второй");
  driver.press(first, "Форма");
  int form = driver.waitWindow("Первый форма");
  EXPECT_TRUE(driver.isBlocked(first));
  EXPECT_FALSE(driver.isBlocked(second));
  EXPECT_FALSE(driver.isBlocked(form));
  // The other thread's window works while the first thread's form is open.
  driver.press(second, "Форма");
  int secondForm = driver.waitWindow("Второй форма");
  driver.press(secondForm, "Готово");
  driver.waitClosed(secondForm);
  driver.press(form, "Готово");
  driver.waitClosed(form);
  EXPECT_FALSE(driver.isBlocked(first));
  driver.press(first, "Закрыть");
  driver.press(second, "Закрыть");
  EXPECT_TRUE(ended(t1));
  EXPECT_TRUE(ended(t2));
}

// A window whose close asks a question, as forms with changes do.
int startAskingWindow(const std::string& title, std::atomic<int>& questions) {
  return startThread([title, &questions] {
    WindowController w(title);
    w.onCloseRequest([&] {
      if (w.closingDown()) return true;
      ++questions;
      return message("Вы уверены?", "Вопрос", MessageIcon::Question, button::Yes | button::No, button::No) ==
             button::Yes;
    });
    auto& nested = w.button("Форма");
    w.onAccepted(nested, [&] {
      WindowController f(title + " форма");
      f.run();
    });
    w.run();
  });
}

TEST_F(WindowLoop, CloseDownWithClosingFlagClosesEveryWindowWithoutQuestions) {
  std::atomic<bool> closing{false};
  setClosingFlagQuery([&] { return closing.load(); });
  std::atomic<int> questions{0};
  int t1 = startAskingWindow("Первое", questions);
  int t2 = startAskingWindow("Второе", questions);
  int first = driver.waitWindow("Первое");
  driver.waitWindow("Второе");
  driver.press(first, "Форма");
  driver.waitWindow("Первое форма");

  closing = true;
  closeDownAllWindows();
  EXPECT_TRUE(ended(t1));
  EXPECT_TRUE(ended(t2));
  EXPECT_EQ(questions.load(), 0);
  EXPECT_TRUE(backend.screen().windows().empty());
}

TEST_F(WindowLoop, CloseDownWithoutClosingFlagAsksAndMayBeRefused) {
  std::atomic<int> questions{0};
  int thread = startAskingWindow("Спрашивает", questions);
  int win = driver.waitWindow("Спрашивает");
  closeDownAllWindows();
  int box = driver.waitMessage("Вопрос");
  driver.answer(box, button::No);
  driver.waitClosed(box);
  EXPECT_TRUE(driver.isOpen(win));

  driver.closeBox(win);
  box = driver.waitMessage("Вопрос");
  driver.answer(box, button::Yes);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
  EXPECT_EQ(questions.load(), 2);
}

TEST_F(WindowLoop, CloseDownClosesAnOpenMessageBoxAndItsWindow) {
  std::atomic<bool> closing{true};
  setClosingFlagQuery([&] { return closing.load(); });
  std::atomic<int> answer{-1};
  int thread = startThread([&] {
    WindowController w("С вопросом");
    auto& ask = w.button("Спросить");
    w.onAccepted(ask, [&] {
      answer = message("Продолжить?", "Вопрос", MessageIcon::Question, button::Yes | button::No);
    });
    w.run();
  });
  int win = driver.waitWindow("С вопросом");
  driver.press(win, "Спросить");
  driver.waitMessage("Вопрос");
  closeDownAllWindows();
  EXPECT_TRUE(ended(thread));
  EXPECT_EQ(answer.load(), button::No);
  EXPECT_TRUE(backend.screen().windows().empty());
}

TEST_F(WindowLoop, PostToAnEndedThreadIsDropped) {
  int thread = startThread([] {
    WindowController w("Короткое");
    w.onOpen([&] { w.close(); });
    w.run();
  });
  ASSERT_TRUE(ended(thread));
  EXPECT_FALSE(post(thread, event::Accepted, 1));
  EXPECT_FALSE(notify(514, thread));
}

// A window left behind by a thread that ended without closing it (it may
// have thrown) goes at the first user action: nobody could answer it.
TEST_F(WindowLoop, WindowOfAnEndedThreadGoesAtTheFirstAction) {
  WindowSpec spec;
  spec.id = newWindowId();
  spec.title = "Сирота";
  ControlSpec b;
  b.id = 1;
  b.kind = ControlKind::Button;
  b.text = "Нажать";
  spec.controls.push_back(b);
  int thread = startThread([&spec] {
    spec.owner = currentThread();
    ui::backend().open(spec);
  });
  ASSERT_TRUE(ended(thread));
  // By its number: the driver's look-ups by title pass over such a window.
  int win = spec.id;
  ASSERT_TRUE(driver.isOpen(win));
  driver.press(win, "Нажать");
  EXPECT_FALSE(driver.isOpen(win));
}

TEST_F(WindowLoop, AlertKeysReachTheirHandlersAndOtherKeysDoNot) {
  std::atomic<int> f11{0};
  int thread = startThread([&] {
    WindowController w("Клавиши");
    auto& done = w.button("Выход", {.isCancel = true});
    w.onAlertKey(key::F11, [&] { ++f11; });
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Клавиши");
  EXPECT_FALSE(backend.key(win, key::F12, 0));
  driver.key(win, key::F11);
  EXPECT_TRUE(driver.waitUntil([&] { return f11 == 1; }));
  driver.key(win, key::Esc);
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
  EXPECT_EQ(f11.load(), 1);
}

TEST_F(WindowLoop, TimerTicksUntilStopped) {
  std::atomic<int> ticks{0};
  int thread = startThread([&] {
    WindowController w("Часы");
    w.setTimer(1);
    w.onTimer([&] {
      if (++ticks == 3) w.setTimer(0);
    });
    auto& done = w.button("Выход");
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  int win = driver.waitWindow("Часы");
  EXPECT_TRUE(driver.waitUntil([&] { return ticks >= 3; }));
  driver.press(win, "Выход");
  EXPECT_TRUE(ended(thread));
  EXPECT_EQ(ticks.load(), 3);
}

TEST_F(WindowLoop, NotificationsAndPostsReachTheRunningWindow) {
  std::atomic<int> notified{0}, posted{0};
  int thread = startThread([&] {
    WindowController w("Почта");
    w.onEvent(event::Notify, [&](const Event& e) { notified = e.notifyCode; });
    w.onEvent(event::User + 1, [&](const Event&) {
      ++posted;
      w.close();
    });
    w.run();
  });
  driver.waitWindow("Почта");
  notify(77, thread);
  EXPECT_TRUE(driver.waitUntil([&] { return notified == 77; }));
  post(thread, event::User + 1);
  EXPECT_TRUE(ended(thread));
  EXPECT_EQ(posted.load(), 1);
}

TEST_F(WindowLoop, HiddenAndDisabledControlsRefuseTheUser) {
  int thread = startThread([&] {
    WindowController w("Запреты");
    auto& hidden = w.button("Скрытая", {.hidden = true});
    auto& off = w.button("Выключенная");
    auto& on = w.button("Включить");
    auto& done = w.button("Выход");
    w.onAccepted(hidden, [&] { w.close(); });
    w.onAccepted(off, [&] { w.close(); });
    w.onAccepted(on, [&] { off.enable(); });
    w.onAccepted(done, [&] { w.close(); });
    w.onOpen([&] { off.disable(); });
    w.run();
  });
  int win = driver.waitWindow("Запреты");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "Выключенная").disabled; }));
  EXPECT_THROW(driver.press(win, "Скрытая"), DriverError);
  EXPECT_THROW(driver.press(win, "Выключенная"), DriverError);
  driver.press(win, "Включить");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, "Выключенная").disabled; }));
  driver.press(win, "Выключенная");
  driver.waitClosed(win);
  EXPECT_TRUE(ended(thread));
}

}  // namespace
