// The same pictures, menu bars, hidden windows, mouse, focus, prompts and
// widths on Qt widgets, where the driver acts through the widgets; message
// boxes over their thread's window or the frame; the program's look hooks.
// Pictures for review go to screenshots/.
#include <filesystem>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>

#include "tests/platform/ui/heard.h"
#include "platform/store/schema.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/popup.h"
#include "platform/ui/qt/look.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"

using namespace ui;

namespace {

// A picture whose left half is red and right half blue, 200 × 100.
Bitmap halves() {
  Bitmap b{.width = 200, .height = 100, .pixels = std::vector<uint32_t>(20000)};
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) b.pixels[size_t(y * 200 + x)] = x < 100 ? 0xffff0000 : 0xff0000ff;
  return b;
}

class QtParts : public QtUi {
 protected:
  ~QtParts() override { setWindowLook({}); }

  // The same kind of window as the headless tests drive.
  int start(bool dialog = true, bool highlighter = false) {
    return startThread([this, dialog, highlighter] {
      WindowController w("Окно Qt", {.dialog = dialog, .focusHighlighter = highlighter});
      auto& file = w.menu("&Файл", {.name = "?FILE"});
      auto& print = file.item("&Печать\tF2", {.name = "?PRINTITEM"});
      file.separator();
      auto& wide = file.check("&Широко", &wide_, {.name = "?WIDE"});
      w.menu("&Ещё", {.name = "?MORE", .disabled = true}).item("Скрыто", {.name = "?INNER"});
      auto& picture = w.image({}, {.name = "?PICTURE", .width = 120, .height = 60});
      picture.setBitmap(halves());
      picture.setFit(ImageFit::Whole);
      auto& link = w.button("Ссылка", {.name = "?LINK", .flat = true, .trackMouse = true});
      auto& row = w.row();
      row.prompt("&Дата:");
      row.entry(&date_, "d06.b", {.name = "?DATE"});
      row.spin(&count_, {.min = "1", .max = "10"}, "n2", {.name = "?COUNT", .width = 28});
      row.dropList(&unit_, {{.text = "шт"}, {.text = "кг"}}, {.name = "?UNIT", .width = 40});
      auto& hide = w.button("Спрятать", {.name = "?HIDE"});
      auto& ask = w.button("Спросить", {.name = "?ASK"});
      w.onAccepted(ask, [] { message(" Проба ?", "Вопрос", MessageIcon::Question); });
      auto& choose = w.button("Выбрать", {.name = "?CHOOSE"});
      w.onAccepted(choose, [this] { heard.add("chose " + std::to_string(popup("Первый|Второй"))); });
      auto& close = w.button("Закрыть", {.name = "?CLOSE"});
      w.prompt("&Без пары");  // nothing after it takes the focus
      w.onAccepted(print, [this] { heard.add("print"); });
      w.onAccepted(wide, [this] { heard.add("wide " + std::to_string(wide_)); });
      w.onFieldEvent(picture, event::Clicked, [this](const Event& e) {
        Point p = clickPoint(e);
        heard.add("click " + std::to_string(p.x) + " " + std::to_string(p.y) +
                  (e.param == key::MouseRight ? " R" : " L"));
      });
      w.onFieldEvent(picture, event::Sized, [this, &picture](const Event&) {
        heard.add("room " + std::to_string(picture.room().width) + "x" +
                  std::to_string(picture.room().height));
      });
      w.onFieldEvent(link, event::MouseIn, [this](const Event&) { heard.add("in"); });
      w.onFieldEvent(link, event::MouseOut, [this](const Event&) { heard.add("out"); });
      w.onEvent(event::LoseFocus, [this](const Event& e) {
        if (e.control == 0) heard.add("lost window");
      });
      w.onAccepted(hide, [&w] { w.hide(); });
      w.onEvent(event::User, [&w](const Event&) { w.show(); });
      w.onAccepted(close, [&w] { w.close(); });
      w.run();
    });
  }

  int open(bool dialog = true, bool highlighter = false) {
    thread_ = start(dialog, highlighter);
    int win = driver.waitWindow("Окно Qt");
    EXPECT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    settle();
    return win;
  }
  void finish(int win) {
    driver.press(win, "?CLOSE");
    EXPECT_TRUE(ended(thread_));
  }
  void settle() {
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
  }
  bool heardLine(const std::string& line) {
    return driver.waitUntil([&] { return heard.has(line); });
  }
  std::string screenshot(int win, const std::string& name) {
    std::filesystem::create_directories("screenshots");
    std::string path = "screenshots/" + name + ".png";
    EXPECT_TRUE(backend->screenshot(win, path));
    return path;
  }
  Heard heard;
  Byte wide_ = 0;
  Date date_;
  Long count_ = 1;
  std::string unit_;
  int thread_ = 0;
};

TEST_F(QtParts, APictureShowsItsPixelsFittedAndClicksComeBackAsPicturePoints) {
  int win = open();
  auto* view = widgetOf<QScrollArea>(win, "?PICTURE");
  ASSERT_NE(view, nullptr);
  driver.resize(win, "?PICTURE", 400, 300);
  ASSERT_TRUE(heardLine("room 400x300"));
  settle();
  // Fitted whole, keeping its shape: 400 × 200, red on the left, blue on the right.
  QWidget* canvas = view->widget();
  EXPECT_EQ(canvas->size(), QSize(400, 200));
  QImage drawn = canvas->grab().toImage();
  EXPECT_EQ(QColor(drawn.pixel(50, 100)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(drawn.pixel(350, 100)), QColor(0, 0, 255));
  driver.click(win, "?PICTURE", 150, 50, key::MouseLeft);
  driver.click(win, "?PICTURE", 0, 99, key::MouseRight);
  EXPECT_TRUE(heardLine("click 150 50 L"));
  EXPECT_TRUE(heardLine("click 0 99 R"));
  EXPECT_THROW(driver.click(win, "?PICTURE", 200, 0, key::MouseLeft), DriverError);
  screenshot(win, "window_parts");
  finish(win);
}

TEST_F(QtParts, TheMenuBarChoosesItemsAndItsCheckMarksFollowTheirFlags) {
  int win = open();
  auto* bar = backend->widget(win)->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions()[0]->text(), "&Файл");
  EXPECT_FALSE(bar->actions()[1]->isEnabled());
  QMenu* file = bar->actions()[0]->menu();
  ASSERT_NE(file, nullptr);
  QAction* wide = file->actions()[2];
  EXPECT_TRUE(wide->isCheckable());
  EXPECT_FALSE(wide->isChecked());
  driver.press(win, "?PRINTITEM");
  driver.press(win, "?WIDE");
  EXPECT_TRUE(heardLine("print"));
  EXPECT_TRUE(heardLine("wide 1"));
  settle();
  EXPECT_TRUE(wide->isChecked());
  EXPECT_THROW(driver.press(win, "?INNER"), DriverError);
  finish(win);
}

TEST_F(QtParts, APromptsHotKeyFocusesTheControlAfterItAndWidthsAreKept) {
  int win = open();
  QWidget* top = backend->widget(win);
  QLabel* withBuddy = nullptr;
  QLabel* alone = nullptr;
  for (auto* label : top->findChildren<QLabel*>()) {
    if (label->text() == "&Дата:") withBuddy = label;
    if (label->text() == "Без пары") alone = label;
  }
  ASSERT_NE(withBuddy, nullptr) << "the mark stays where Qt underlines it";
  ASSERT_NE(alone, nullptr) << "no control after it: no mark shown";
  EXPECT_EQ(withBuddy->buddy(), widgetOf<QLineEdit>(win, "?DATE"));
  driver.focus(win, "?LINK");
  driver.key(win, key::Alt | 0x0414);  // Alt+Д
  EXPECT_EQ(driver.focused(win), driver.control(win, "?DATE").id);
  EXPECT_TRUE(
      driver.waitUntil([&] { return QApplication::focusWidget() == widgetOf<QLineEdit>(win, "?DATE"); }));
  // Widths in dialog units: a quarter of the average character each.
  double unit = top->fontMetrics().averageCharWidth() / 4.0;
  EXPECT_EQ(widgetOf<QDoubleSpinBox>(win, "?COUNT")->width(), int(28 * unit));
  EXPECT_EQ(widgetOf<QComboBox>(win, "?UNIT")->width(), int(40 * unit));
  screenshot(win, "prompt_hot_key");
  finish(win);
}

// A window under its popup menu takes nothing from the user but keeps its
// look; under a message box it greys.
TEST_F(QtParts, APopupMenuBlocksItsWindowWithoutGreyingIt) {
  int win = open();
  auto* close = widgetOf<QWidget>(win, "?CLOSE");
  driver.press(win, "?CHOOSE");
  int menu = driver.waitMenu();
  settle();
  EXPECT_TRUE(driver.isBlocked(win));
  EXPECT_TRUE(close->isEnabled());
  driver.answer(menu, 2);
  EXPECT_TRUE(heardLine("chose 2"));

  driver.press(win, "?ASK");
  int box = driver.waitMessage("Вопрос");
  settle();
  EXPECT_FALSE(close->isEnabled());
  driver.answer(box, 1);
  driver.waitClosed(box);
  settle();
  EXPECT_TRUE(close->isEnabled());
  finish(win);
}

TEST_F(QtParts, AHiddenWindowIsOffTheScreenUntilShown) {
  int win = open();
  driver.press(win, "?HIDE");
  ASSERT_TRUE(driver.waitUntil([&] { return !backend->widget(win)->isVisible(); }));
  EXPECT_THROW(driver.press(win, "?PRINTITEM"), DriverError);
  post(thread_, event::User);
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win)->isVisible(); }));
  finish(win);
}

TEST_F(QtParts, TheMouseOverATrackingControlAndTheFocusLeavingTheWindowAreHeard) {
  int win = open();
  driver.hover(win, "?LINK");
  EXPECT_TRUE(heardLine("in"));
  driver.hover(win, "");
  EXPECT_TRUE(heardLine("out"));
  backend->widget(win)->activateWindow();
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win)->isActiveWindow(); }));
  driver.deactivate(win);
  EXPECT_TRUE(heardLine("lost window"));
  finish(win);
}

TEST_F(QtParts, TheLookHooksSeeEveryWindowAndWhetherItHighlightsTheFocus) {
  std::vector<std::pair<QWidget*, bool>> seen;
  setWindowLook({.window = [&](QWidget& w, bool highlighter) { seen.push_back({&w, highlighter}); }});
  int win = open(true, true);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, backend->widget(win));
  EXPECT_TRUE(seen[0].second);
  // The properties the look reads.
  EXPECT_EQ(widgetOf<QLineEdit>(win, "?DATE")->property("controlType").toInt(), 8);
  EXPECT_EQ(widgetOf<QComboBox>(win, "?UNIT")->property("controlType").toInt(), 33);
  EXPECT_FALSE(widgetOf<QLineEdit>(win, "?DATE")->property("required").toBool());
  finish(win);
}

// Message boxes: over the thread's newest window, centred on it; a thread
// without a window (the frame's) shows its box over the frame.
class QtMessageParent : public QtParts {
 protected:
  QtMessageParent() {
    frame.resize(900, 700);
    frame.move(40, 30);
    frame.setCentralWidget(mdi);
    frame.show();
    backend->setMdiArea(mdi);
    backend->setFrameWindow(&frame);
  }
  ~QtMessageParent() override {
    backend->setMdiArea(nullptr);
    backend->setFrameWindow(nullptr);
  }
  static QPoint centreOf(QWidget* w) {
    return w->mapToGlobal(QPoint(0, 0)) + QPoint(w->width() / 2, w->height() / 2);
  }
  static bool near(QPoint a, QPoint b) { return (a - b).manhattanLength() <= 4; }

  QMainWindow frame;
  QMdiArea* mdi = new QMdiArea;
};

TEST_F(QtMessageParent, ABoxOfAThreadWithoutWindowsCentresOnTheFrame) {
  int thread = startThread([] { message(" Проба !", "Сообщение"); });
  int box = driver.waitMessage("Сообщение");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(box) != nullptr; }));
  settle();
  QWidget* w = backend->widget(box);
  EXPECT_EQ(w->parentWidget(), &frame);
  EXPECT_TRUE(near(w->frameGeometry().center(), centreOf(&frame)))
      << w->frameGeometry().center().x() << "," << w->frameGeometry().center().y();
  driver.answer(box, button::Ok);
  EXPECT_TRUE(ended(thread));
}

TEST_F(QtMessageParent, ABoxOverAChildWindowCentresOnThatChild) {
  int win = open(false);
  auto* sub = qobject_cast<QMdiSubWindow*>(backend->widget(win));
  ASSERT_NE(sub, nullptr);
  sub->resize(520, 420);
  sub->move(10, 10);
  settle();
  driver.press(win, "?ASK");
  int box = driver.waitMessage("Вопрос");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(box) != nullptr; }));
  settle();
  QWidget* w = backend->widget(box);
  EXPECT_EQ(w->parentWidget(), sub->widget());
  EXPECT_TRUE(near(w->frameGeometry().center(), centreOf(sub->widget())));
  EXPECT_FALSE(near(w->frameGeometry().center(), centreOf(&frame))) << "not on the frame";
  driver.answer(box, button::Ok);
  driver.waitClosed(box);
  finish(win);
}

}  // namespace
