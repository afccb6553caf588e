// What the user typed and has not yet left is the program's as soon as the
// user acts on the window: Esc, the close box or a button, so that a form
// asked to close knows what changed.
#include <atomic>
#include <chrono>
#include <string>

#include <QKeyEvent>
#include <QLineEdit>

#include "platform/runtime/text.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

using namespace ui;

class QtTypedText : public QtUi {
 protected:
  // A dialog with one entry whose "Нет" (Esc) and close box tell what the
  // program saw in the entry.
  int open() {
    thread_ = startThread([this](const ThreadParams&) {
      WindowController w("Ввод", {.dialog = true});
      w.entry(&text_, "s20", {.name = "?TEXT"});
      auto& no = w.button("Нет", {.name = "?CANCEL", .isCancel = true});
      w.onAccepted(no, [&] {
        seen_ = text_;
        w.close();
      });
      w.onCloseRequest([&] {
        seen_ = text_;
        return true;
      });
      w.run();
    });
    return driver.waitWindow("Ввод");
  }
  QLineEdit* entry(int win) { return backend->widget(win)->findChild<QLineEdit*>(); }

  int thread_ = 0;
  std::string text_ = "было";
  std::string seen_;
};

TEST_F(QtTypedText, EscAndTheCloseBoxTakeWhatWasTypedFirst) {
  for (bool esc : {true, false}) {
    text_ = "было";
    seen_.clear();
    int win = open();
    QLineEdit* e = nullptr;
    ASSERT_TRUE(driver.waitUntil([&] { return (e = entry(win)) != nullptr; }));
    e->setFocus();
    e->setText("стало");  // typed, the entry not yet left
    if (esc) {
      QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(e, &k);
    } else {
      backend->widget(win)->window()->close();
    }
    ASSERT_TRUE(ended(thread_));
    // Gone from the screen too, before the next round looks for "Ввод": the
    // GUI removes it a moment after its thread has ended.
    driver.waitClosed(win);
    EXPECT_EQ(seen_, "стало") << (esc ? "Esc" : "close box");
  }
}

// The entry that has the focus when the window opens, or that the program
// gives it later, comes with its text selected, as Tab brings it: what the
// user types replaces the text instead of joining it.
TEST_F(QtTypedText, TypingIntoTheFocusedEntryReplacesItsText) {
  std::string number = "1";
  int t = startThread([&](const ThreadParams&) {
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
  int t = startThread([&](const ThreadParams&) {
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
