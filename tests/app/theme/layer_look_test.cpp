// The program's look on windows the window layer builds, hooked in as the
// program hooks it: combo boxes themed and entries left alone, and a form's
// focus highlighter reading which fields the program declared required.
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include "look_fixture.h"
#include "platform/runtime/thread.h"
#include "platform/store/schema.h"
#include "platform/ui/driver.h"
#include "platform/ui/events.h"
#include "platform/ui/qt/backend.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/window_controller.h"
#include "app/theme/background.h"
#include "app/theme/focus_highlighter.h"
#include "app/theme/window_theming.h"

namespace {

const QColor kYellow(255, 255, 192);
const QColor kRed(255, 192, 192);

class LayerLook : public LookTest {
 protected:
  LayerLook() : backend(std::make_unique<ui::QtBackend>()), driver(*backend) {
    ui::setBackend(backend.get());
    // As the program's start-up hooks it.
    ui::setWindowLook({.window =
                           [](QWidget& window, bool focusHighlighter) {
                             theme::applyWindowTheming(&window);
                             if (focusHighlighter) theme::attachFocusHighlighter(&window);
                           },
                       .cellEditor = [](QWidget& editor) { theme::themeEditor(&editor); }});
  }
  ~LayerLook() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    ui::setWindowLook({});
    ui::setBackend(nullptr);
  }

  // A form with a required entry, a plain one and a drop list; a button
  // makes the plain entry required too.
  int open(bool highlighter) {
    thread_ = startThread([this, highlighter] {
      ui::WindowController w("Форма", {.dialog = true, .focusHighlighter = highlighter});
      w.entry(&name_, {}, {.name = "?NAME", .required = true});
      auto& note = w.entry(&note_, {}, {.name = "?NOTE"});
      w.dropList(&unit_, {{.text = "шт"}, {.text = "кг"}}, {.name = "?UNIT"});
      auto& must = w.button("Обязательно", {.name = "?MUST"});
      auto& close = w.button("Закрыть", {.name = "?CLOSE"});
      w.onAccepted(must, [&note] { note.setRequired(); });
      w.onAccepted(close, [&w] { w.close(); });
      w.run();
    });
    int win = driver.waitWindow("Форма");
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    window = backend->widget(win);
    window->activateWindow();
    EXPECT_TRUE(driver.waitUntil([&] { return window->isActiveWindow(); }));
    return win;
  }
  void close(int win) {
    driver.press(win, "?CLOSE");
    EXPECT_TRUE(driver.waitUntil([&] { return !threadAlive(thread_); }));
  }
  template <class T>
  T* widgetOf(int win, const char* name) {
    int id = driver.control(win, name).id;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (w->property("uiControl").toInt() == id)
        if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
  }
  void focusOn(int win, const char* name) {
    driver.focus(win, name);
    QWidget* w = widgetOf<QWidget>(win, name);
    driver.waitUntil([&] { return QApplication::focusWidget() == w; });
  }

  std::unique_ptr<ui::QtBackend> backend;
  ui::Driver driver;
  QWidget* window = nullptr;
  Text<20> name_, note_;
  std::string unit_;
  int thread_ = 0;
};

TEST_F(LayerLook, ComboBoxesAreThemedAndEntriesLeftAlone) {
  int win = open(false);
  theme::XPWindowTheming* theming = theme::XPWindowTheming::find(window);
  ASSERT_NE(theming, nullptr);
  EXPECT_NE(theming->FindControl(widgetOf<QComboBox>(win, "?UNIT")), nullptr);
  EXPECT_EQ(theming->FindControl(widgetOf<QLineEdit>(win, "?NAME")), nullptr);
  // The window's colour is the theme's: its entries take white. No
  // highlighter changes that on a window that does not ask for one.
  focusOn(win, "?NAME");
  EXPECT_EQ(theme::ownBackground(widgetOf<QLineEdit>(win, "?NAME")), QColor(Qt::white));
  close(win);
}

TEST_F(LayerLook, AFormHighlightsTheFocusedFieldInTheColourOfItsKind) {
  int win = open(true);
  auto* name = widgetOf<QLineEdit>(win, "?NAME");
  auto* note = widgetOf<QLineEdit>(win, "?NOTE");
  focusOn(win, "?NAME");  // the window opens with the focus there
  EXPECT_EQ(theme::ownBackground(name), kRed) << "a required field";
  focusOn(win, "?NOTE");
  EXPECT_EQ(theme::ownBackground(note), kYellow);
  EXPECT_EQ(theme::ownBackground(name), QColor(Qt::white)) << "the window's white back";
  // A field the program makes required later takes the other colour.
  driver.press(win, "?MUST");
  ASSERT_TRUE(driver.waitUntil([&] { return note->property("required").toBool(); }));
  focusOn(win, "?NAME");
  focusOn(win, "?NOTE");
  EXPECT_EQ(theme::ownBackground(note), kRed);
  close(win);
}

}  // namespace
