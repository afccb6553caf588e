// Windows stand where the user can reach them: a child window inside the
// frame's client area, a dialog inside the screen, whatever position was
// saved before; a list may be made narrower than it opens.
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime/settings_store.h"
#include "platform/ui/qt/chart.h"
#include "platform/ui/qt/placement.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/settings_folder.h"

namespace {

using namespace ui;

TEST(Placement, ARectangleIsMovedAndIfNeedBeShrunkIntoItsArea) {
  const QRect area(0, 0, 800, 600);
  struct Case {
    QRect r, expected;
  };
  for (const Case& c : {Case{{100, 100, 200, 100}, {100, 100, 200, 100}},  // inside already
                        Case{{700, 550, 200, 100}, {600, 500, 200, 100}},  // past the corner
                        Case{{-50, -20, 200, 100}, {0, 0, 200, 100}},      // before it
                        Case{{3000, 40, 200, 100}, {600, 40, 200, 100}},   // on a screen gone
                        Case{{10, 10, 1000, 900}, {0, 0, 800, 600}}})      // larger than it
    EXPECT_EQ(fittedInto(c.r, area), c.expected) << c.r.x() << "," << c.r.y();
}

class QtPlacement : public QtUi {
 protected:
  // A position saved by this test in another process would move the window.
  QtPlacement() { UseTestProgramSettings(); }
  ~QtPlacement() override { AppSettingsStore().deleteKey("PlacementTest"); }

  int open(bool dialog) {
    thread_ = startThread([dialog] {
      WindowController w("Размещение",
                         {.procedure = "PlacementTest", .minSize = {200, 100}, .dialog = dialog});
      w.list({{.title = "Наименование", .width = 400}}, {.name = "?LIST"});
      w.run();
    });
    return driver.waitWindow("Размещение");
  }
  void close(int win) {
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread_));
  }
  int thread_ = 0;
};

TEST_F(QtPlacement, ASavedPositionOffTheScreenComesBackOnIt) {
  AppSettingsStore().updatePosition("PlacementTest", {.x = 30000, .y = -5000, .width = 400, .height = 300});
  int win = open(/*dialog=*/true);
  QWidget* top = backend->widget(win);
  QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(top->frameGeometry()))
      << top->frameGeometry().x() << "," << top->frameGeometry().y();
  // The list opened wide, and may be made narrow.
  auto* list = top->findChild<QTreeWidget*>();
  EXPECT_LT(list->minimumSizeHint().width(), 200);
  EXPECT_LT(top->minimumSizeHint().width(), 680);
  close(win);
}

// Where a window stands when it is first shown.
class FirstShow : public QObject {
 public:
  explicit FirstShow(QString title) : title_(std::move(title)) { qApp->installEventFilter(this); }
  ~FirstShow() override { qApp->removeEventFilter(this); }
  std::optional<QPoint> at;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::Show && w && w->isWindow() && w->windowTitle() == title_ && !at) at = w->pos();
    return false;
  }

 private:
  QString title_;
};

// A saved position is taken before the window shows: a window moved once
// shown may not be framed by the window manager yet, and Qt then puts the
// window itself where its frame belongs, so that a dialog crept up by its
// title bar every time it opened, until the title was off the screen.
TEST_F(QtPlacement, ASavedPositionIsTakenBeforeTheWindowShows) {
  AppSettingsStore().updatePosition("PlacementTest", {.x = 120, .y = 90, .width = 400, .height = 300});
  FirstShow shown("Размещение");
  int win = open(/*dialog=*/true);
  ASSERT_TRUE(shown.at.has_value());
  EXPECT_EQ(*shown.at, QPoint(120, 90));
  close(win);
}

// A control shown once the window is open (a chart drawn on "Расчет")
// gets its room: the window grows to what its controls need rather than
// squeezing the control over its neighbours, inside the frame as well, and
// stays where the user can reach it.
TEST_F(QtPlacement, AControlShownLaterMakesTheWindowGrowToHoldIt) {
  QMdiArea frame;
  frame.resize(1000, 700);
  frame.show();
  for (bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "dialog" : "child window");
    backend->setMdiArea(dialog ? nullptr : &frame);
    thread_ = startThread([dialog] {
      WindowController w("Размещение", {.procedure = "PlacementTest", .dialog = dialog});
      auto& show = w.button("Показать", {.name = "?SHOW"});
      auto& chart = w.chart({.name = "?GRAPH", .hidden = true, .width = 400, .height = 200});
      w.onAccepted(show, [&] { chart.show(); });
      w.run();
    });
    int win = driver.waitWindow("Размещение");
    QWidget* top = backend->widget(win);
    EXPECT_EQ(qobject_cast<QMdiSubWindow*>(top) != nullptr, !dialog);
    // Low in the frame, where growing downwards would take it out of sight.
    if (!dialog) top->move(0, frame.viewport()->height() - top->height() - 5);
    driver.press(win, "?SHOW");
    EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?GRAPH").hidden; }));
    ChartView* chart = nullptr;  // not a QObject of its own: found by its C++ type
    for (QWidget* w : top->findChildren<QWidget*>())
      if (auto* view = dynamic_cast<ChartView*>(w)) chart = view;
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(driver.waitUntil([&] { return chart->isVisibleTo(top); }));
    QCoreApplication::processEvents();
    EXPECT_GE(top->height(), top->minimumSizeHint().height());
    EXPECT_GE(chart->height(), chart->minimumHeight());
    if (!dialog) {
      EXPECT_TRUE(frame.viewport()->rect().contains(top->geometry()));
    }
    close(win);
  }
  backend->setMdiArea(nullptr);
}

TEST_F(QtPlacement, AListOpensShowingItsColumnsAsFarAsTheScreenGoes) {
  int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
  // The width a list asks for, and what its columns take.
  auto opened = [&](std::vector<Column> columns, int listWidth) {
    static int n = 0;
    std::string title = "Ширина " + std::to_string(++n);
    int thread = startThread([&] {
      WindowController w(title, {.procedure = "PlacementTest"});
      w.list(columns, {.name = "?LIST", .width = listWidth});
      w.run();
    });
    int win = driver.waitWindow(title);
    auto* list = backend->widget(win)->findChild<QTreeWidget*>();
    std::pair<int, int> sizes{list->sizeHint().width(), 0};
    for (int i = 0; i < list->columnCount(); ++i) sizes.second += list->columnWidth(i);
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread));
    return sizes;
  };
  // Wider than a dialog's few hundred units: every column shown if the
  // screen has room for them.
  auto [wide, columns] = opened({{.title = "А", .width = 130},
                                 {.title = "Б", .width = 130},
                                 {.title = "В", .width = 130},
                                 {.title = "Г", .width = 50}},
                                0);
  EXPECT_GE(wide, std::min(columns, screen * 4 / 5));
  // Wider than the screen: as wide as it shows.
  EXPECT_LE(opened({{.title = "А", .width = 3000}}, 0).first, screen);
  // The window's own width for its list holds over its columns'.
  int narrow = opened({{.title = "А", .width = 40}}, 0).first;
  EXPECT_GT(opened({{.title = "А", .width = 40}}, 300).first, narrow * 3);
}

// A window a form calls (a picker) opens over the form that called it,
// inside the screen, in the size it last had: not in the screen's corner
// where the place it kept as a child of the frame would put it.
TEST_F(QtPlacement, APickerOpensOverItsCaller) {
  AppSettingsStore().updatePosition("PlacementTest", {.x = 500, .y = 300, .width = 300, .height = 200});
  AppSettingsStore().updatePosition("PlacementPicker", {.x = 0, .y = 0, .width = 420, .height = 260});
  thread_ = startThread([] {
    WindowController form("Форма", {.procedure = "PlacementTest", .dialog = true});
    auto& pick = form.button("Выбрать", {.name = "?PICK"});
    form.onAccepted(pick, [] {
      WindowController picker("Выбор", {.procedure = "PlacementPicker", .minSize = {200, 100}});
      picker.list({{.title = "Наименование", .width = 150}}, {.name = "?LIST"});
      picker.run();
    });
    form.run();
  });
  int form = driver.waitWindow("Форма");
  driver.press(form, "?PICK");
  int picker = driver.waitWindow("Выбор");
  QWidget* caller = backend->widget(form);
  QWidget* top = backend->widget(picker);
  ASSERT_TRUE(driver.waitUntil([&] { return top->isVisible(); }));
  QCoreApplication::processEvents();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(top->frameGeometry()));
  EXPECT_TRUE(top->frameGeometry().intersects(caller->frameGeometry()))
      << top->frameGeometry().x() << "," << top->frameGeometry().y();
  EXPECT_LT((top->frameGeometry().center() - caller->frameGeometry().center()).manhattanLength(), 150);
  EXPECT_EQ(top->width(), 420);
  driver.closeBox(picker);
  driver.waitClosed(picker);
  AppSettingsStore().deleteKey("PlacementPicker");
  close(form);
}

// A window made taller gives the height to its list, not to the tabs over
// it that hold a field or two.
TEST_F(QtPlacement, ATallerWindowGivesItsHeightToTheList) {
  thread_ = startThread([] {
    std::string filter;
    WindowController w("Размещение", {.procedure = "PlacementTest"});
    auto& sheet = w.sheet({}, {.name = "?SHEET"});
    sheet.tab("&1. Все");
    sheet.tab("&2. Отобранные").row().entry(&filter, "s20", {.name = "?FILTER"});
    w.list({{.title = "Наименование", .width = 150}}, {.name = "?LIST"});
    w.run();
  });
  int win = driver.waitWindow("Размещение");
  QWidget* top = backend->widget(win);
  auto* list = top->findChild<QTreeWidget*>();
  auto* tabs = top->findChild<QTabWidget*>();
  ASSERT_TRUE(list && tabs);
  QCoreApplication::processEvents();
  const int listHeight = list->height(), tabsHeight = tabs->height();
  top->resize(top->width(), top->height() + 300);
  ASSERT_TRUE(driver.waitUntil([&] { return list->height() > listHeight + 250; }));
  EXPECT_EQ(tabs->height(), tabsHeight);
  close(win);
}

}  // namespace
