#pragma once
// The Qt back end for one test, on the offscreen platform CTest sets: the
// test's thread is the GUI thread and the driver runs its events while it
// waits.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "platform/runtime/thread.h"
#include "platform/ui/driver.h"
#include "platform/ui/qt/backend.h"
#include "tests/support/sanitizer.h"
#include "tests/support/settings_folder.h"

class QtUi : public ::testing::Test {
 protected:
  // Windows save their places: in a settings store of this test program's
  // own, never the one another program running beside it writes. Set before
  // any test, as the store is made at its first use for the whole process.
  static void SetUpTestSuite() {
    UseTestProgramSettings();
    if (!qApp) {
      static int argc = 1;
      static char name[] = "ui_tests";
      static char* argv[] = {name, nullptr};
      new QApplication(argc, argv);  // lives for the test program
    }
  }
  QtUi() : backend(std::make_unique<ui::QtBackend>()), driver(*backend, kEventWait) {
    ui::setBackend(backend.get());
  }
  ~QtUi() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    ui::setBackend(nullptr);
  }

  // Widgets let go with deleteLater() go only in an event loop's turn, which
  // a test taking events by hand never gives: without this a later test
  // still finds them among the top-level widgets.
  static void deleteLeftWidgets() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // The Qt widget of the window's control `name`, as a T; null when it has
  // none or it is no T.
  template <class T = QWidget>
  T* widgetOf(int win, std::string_view name) {
    const int id = driver.control(win, name).id;
    for (QWidget* w : backend->widget(win)->findChildren<QWidget*>())
      if (w->property("uiControl").toInt() == id)
        if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
  }

  // Keys as the keyboard sends them, to whatever holds the focus (through
  // the application's filters, the focus chain and the default button, as
  // Qt delivers a real key): a key with its modifiers, or the characters of
  // a text, each with its key and its text.
  static void pressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    if (QWidget* focus = QApplication::focusWidget()) QApplication::sendEvent(focus, &press);
    QCoreApplication::processEvents();
  }
  static void typeKeys(const QString& text) {
    for (QChar c : text) pressKey(c.isDigit() ? Qt::Key_0 + c.digitValue() : c.toUpper().unicode(), {}, c);
  }

  bool ended(int thread) {
    return driver.waitUntil([&] { return !threadAlive(thread); });
  }

  std::unique_ptr<ui::QtBackend> backend;
  ui::Driver driver;
};
