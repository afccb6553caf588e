// One key, one action, with Qt's own keys (QTest): Enter in a form's typed
// number takes the number and, propagated to the dialog, presses its
// default button; Enter on a list's row chooses the row and presses it too.
// The number's or the row's handler shows a note over the window. Whether
// the note is answered with Enter or Esc, and whether that key is held so
// that it repeats once the note has gone, the window beneath does nothing
// more: it stays open, and the next Enter presses its button.
#include <ostream>
#include <string>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include "tests/platform/ui/noted_windows.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

struct Case {
  const char* name;
  bool list;
  Qt::Key answer;
  bool held;  // the answer's key repeats after the note has gone
  friend std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }
};

class QtNotedWindow : public QtUi, public ::testing::WithParamInterface<Case> {
 protected:
  static QMessageBox* shownNote() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
  }
};

TEST_P(QtNotedWindow, TheKeyThatShowedOrAnsweredTheNoteDoesNothingMore) {
  const Case& c = GetParam();
  const NotedWindow& kind = c.list ? kNotedList : kNotedForm;
  NotedCounts counts;
  const int t = startThread([&] { runNotedWindow(c.list, counts); });
  const int w = driver.waitWindow(kind.title);
  QWidget* acted = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (acted = widgetOf(w, kind.acted)) && acted->isVisible(); }));
  acted->setFocus();
  ASSERT_TRUE(driver.waitUntil([&] { return acted->hasFocus(); }));
  if (!c.list) QTest::keyClick(acted, Qt::Key_9);
  QTest::keyClick(acted, Qt::Key_Return);

  QMessageBox* note = nullptr;
  ASSERT_TRUE(driver.waitUntil([&] { return (note = shownNote()) != nullptr; }));
  const QString text = c.answer == Qt::Key_Return ? "\r" : "\x1b";
  QTest::simulateEvent(note->focusWidget() ? note->focusWidget() : note, true, c.answer, Qt::NoModifier, text,
                       false);
  ASSERT_TRUE(driver.waitUntil([&] { return shownNote() == nullptr && !driver.isBlocked(w); }));
  if (c.held) {
    QWidget* now = nullptr;
    ASSERT_TRUE(driver.waitUntil([&] {
      return (now = QApplication::focusWidget()) && backend->widget(w)->isAncestorOf(now);
    })) << "the key's repeats would not reach the window";
    // As X repeats a held key: a release and a press at the same moment,
    // neither marked as a repeat.
    for (quint64 at : {1000, 1040, 1080})
      for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
        QKeyEvent k(type, c.answer, Qt::NoModifier, text);
        k.setTimestamp(at);
        QApplication::sendEvent(now, &k);
      }
    QTest::simulateEvent(now, false, c.answer, Qt::NoModifier, text, false);
  }
  // The window has taken every event sent before once it has taken the
  // probe's.
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isOpen(w) || !driver.isBlocked(w); }));
  if (driver.isOpen(w)) driver.press(w, "Проверить");
  ASSERT_TRUE(driver.waitUntil([&] { return counts.probes.get() + counts.defaults.get() > 0; }));
  EXPECT_EQ(counts.defaults.get(), 0) << "the window's default button was pressed under its note";
  EXPECT_TRUE(driver.isOpen(w));
  EXPECT_EQ(shownNote(), nullptr) << "a second note";

  driver.press(w, kind.defaultButton);
  EXPECT_TRUE(ended(t));
  EXPECT_EQ(counts.defaults.get(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Notes, QtNotedWindow,
    ::testing::Values(Case{"FormEnter", false, Qt::Key_Return, false},
                      Case{"FormEsc", false, Qt::Key_Escape, false},
                      Case{"FormEnterHeld", false, Qt::Key_Return, true},
                      Case{"FormEscHeld", false, Qt::Key_Escape, true},
                      Case{"ListEnter", true, Qt::Key_Return, false},
                      Case{"ListEsc", true, Qt::Key_Escape, false},
                      Case{"ListEnterHeld", true, Qt::Key_Return, true},
                      Case{"ListEscHeld", true, Qt::Key_Escape, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
