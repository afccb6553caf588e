// The analysis windows as Qt lays them out (offscreen) inside a frame of a
// small screen: every control whole, inside its window, over no other.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "platform/runtime/settings_store.h"
#include "platform/runtime/value_text.h"
#include "platform/store/database.h"
#include "platform/ui/keys.h"
#include "reports/document_search.h"
#include "reports/goods_turnover.h"
#include "reports/money_window.h"
#include "reports/settlements.h"
#include "reports/turnover_by_day.h"
#include "reports/turnover_diagrams.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/settings_folder.h"
#include "tests/support/thread_one.h"

namespace {

class AnalysisWindowsQt : public QtUi {
 protected:
  void SetUp() override {
    scratch_.emplace("analysis-windows-qt", ScratchFolder::Enter);
    UseTestProgramSettings();
    AppSettingsStore().deleteKey("");
    InstallThreadDictionary();
    PassThreadOne();
    SetWorkDate(Date::fromYmd(2007, 3, 5));
    // The frame's room on a 1024 × 768 screen, where it opens at four
    // fifths of it, less its menu, toolbar and status line and a little
    // across.
    frame_.resize(760, 540);
    frame_.show();
    backend->setMdiArea(&frame_);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    backend->setMdiArea(nullptr);
    SetWorkDate(Date());
    closeThreadDatabases();
    AppSettingsStore().deleteKey("");
    scratch_.reset();
  }

  // The controls of the window that hold no others, as they are shown: each
  // whole (its text within its width), inside the window and the frame,
  // over none of the others.
  void expectLaidOutClear(int win) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    QWidget* top = backend->widget(win);
    ASSERT_NE(top, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(top);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(frame_.viewport()->rect().contains(sub->geometry()))
        << "window " << sub->geometry().width() << "×" << sub->geometry().height() << " in a frame of "
        << frame_.viewport()->width() << "×" << frame_.viewport()->height();
    QWidget* content = sub->widget();
    struct Placed {
      QWidget* widget;
      QRect rect;
      std::string name;
    };
    std::vector<Placed> placed;
    for (QWidget* w : content->findChildren<QWidget*>()) {
      if (!w->property("uiControl").isValid() || !w->isVisibleTo(content)) continue;
      bool holdsOthers = false;
      for (QWidget* inner : w->findChildren<QWidget*>())
        holdsOthers = holdsOthers || (inner->property("uiControl").isValid() && inner->isVisibleTo(content));
      if (holdsOthers) continue;
      const std::string name =
          backend->screen().window(win)->controls[size_t(w->property("uiControl").toInt() - 1)].name;
      placed.push_back({w, QRect(w->mapTo(content, QPoint(0, 0)), w->size()), name});
    }
    ASSERT_FALSE(placed.empty());
    for (size_t i = 0; i < placed.size(); ++i) {
      const Placed& a = placed[i];
      EXPECT_TRUE(content->rect().contains(a.rect)) << a.name << " runs out of its window";
      if (qobject_cast<QAbstractButton*>(a.widget) || qobject_cast<QLabel*>(a.widget)) {
        EXPECT_GE(a.widget->width(), a.widget->minimumSizeHint().width()) << a.name << " is cut";
      }
      for (size_t j = i + 1; j < placed.size(); ++j)
        EXPECT_FALSE(a.rect.intersects(placed[j].rect)) << a.name << " lies over " << placed[j].name;
    }
  }

  QMdiArea frame_;
  std::optional<ScratchFolder> scratch_;
};

// Each window opened in the frame, its criteria's boxes checked so that
// all its fields show.
struct Case {
  const char* title;
  Procedure procedure;
  std::vector<const char*> boxes;
};

TEST_F(AnalysisWindowsQt, EachWindowLaysItsControlsOutWholeAndApart) {
  const Case cases[] = {
      {"Обороты по дням", [] { Browse_ODay(); }, {"?LOC:FPROJECT", "?LOC:FPAY", "?LOC:FPOTREB"}},
      {"Запрос на поиск документов",
       [] { Browse_Request(1); },
       {"?LOC:FNOMER", "?LOC:FENTERPRISE", "?LOC:FCLIENT", "?LOC:FPROJECT", "?LOC:FSUMMA", "?LOC:FTOVAR"}},
      {"Обороты по документам за месяц", [] { Diagramm1(); }, {}},
      {"Обороты по документам за год", [] { Diagramm2(); }, {}},
      {"Оборот товаров и услуг за период", [] { Browse_Move(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const int t = startThread(c.procedure);
    const int win = driver.waitWindow(c.title);
    ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
    for (const char* box : c.boxes) driver.press(win, box);
    expectLaidOutClear(win);
    driver.closeBox(win);
    ASSERT_TRUE(ended(t));
    deleteLeftWidgets();
  }
}

// The period of the goods turnover is stepped a day at a time within its
// days, shown as dates; what is typed reaches the list only once finished,
// so that typing a date costs no reading of the list per key.
TEST_F(AnalysisWindowsQt, TheTurnoverPeriodIsSpunByDaysAndTypedDatesCountWhenFinished) {
  const int t = startThread([] { Browse_Move(); });
  const int win = driver.waitWindow("Оборот товаров и услуг за период");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  for (const char* name : {"?LOC:DATE_S", "?LOC:DATE_E"}) {
    const ui::ControlSpec field = driver.control(win, name);
    EXPECT_EQ(field.kind, ui::ControlKind::Spin) << name;
    EXPECT_EQ(field.min, "70000") << name;
    EXPECT_EQ(field.max, "150000") << name;
  }
  auto* start = qobject_cast<QAbstractSpinBox*>(widgetOf(win, "?LOC:DATE_S"));
  ASSERT_NE(start, nullptr);
  const std::string before = driver.value(win, "?LOC:DATE_S");
  EXPECT_EQ(start->text().toStdString(), displayText("d6.b", ValueKind::Date, before));
  auto* line = start->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  // The focus arrives as an event, and a spin box places the cursor then:
  // the selection is made after it, or the keys land inside the old date.
  start->setFocus();
  driver.waitUntil([&] { return start->hasFocus(); });
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  line->selectAll();
  for (const char* key : {"0", "1", ".", "0", "3", ".", "2", "0", "0", "5"}) {
    QKeyEvent press(QEvent::KeyPress, key[0], Qt::NoModifier, key);
    QApplication::sendEvent(line, &press);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(line->text().toStdString(), "01.03.2005");
  EXPECT_EQ(driver.value(win, "?LOC:DATE_S"), before);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(line, &enter);
  EXPECT_TRUE(driver.waitUntil([&] {
    return driver.value(win, "?LOC:DATE_S") == std::to_string(Date::fromYmd(2005, 3, 1).number());
  }));
  // A step down from the first day offered stays on it.
  driver.set(win, "?LOC:DATE_S", "23.08.1992");
  EXPECT_TRUE(driver.waitUntil([&] { return start->text() == "23.08.1992"; }));
  start->stepBy(-1);
  EXPECT_EQ(start->text().toStdString(), "23.08.1992");
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

// A double click on the diagram's room zooms the window to the whole frame
// and a second one gives it its size back. Zoomed before there is a graph,
// its frames of fields keep their height and the buttons stay under them.
TEST_F(AnalysisWindowsQt, ADoubleClickZoomsTheDiagramInAndOut) {
  const int t = startThread([] { Diagramm1(); });
  const int win = driver.waitWindow("Обороты по документам за месяц");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  QWidget* top = backend->widget(win);
  const QSize normal = top->size();
  QWidget* period = widgetOf(win, "?GROUP11");
  QWidget* tables = widgetOf(win, "?GROUP2");
  QWidget* calc = widgetOf(win, "?CALC");
  ASSERT_TRUE(period && tables && calc);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  const int periodHeight = period->height(), tablesHeight = tables->height();
  const int calcBelowTables = calc->mapTo(top, QPoint()).y() - tables->mapTo(top, QPoint()).y();
  QWidget* room = qobject_cast<QMdiSubWindow*>(top)->widget();
  const auto doubleClick = [&] {
    const QPoint at(room->width() - 3, room->height() - 3);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, room->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
    QApplication::sendEvent(room, &e);
  };
  doubleClick();
  EXPECT_TRUE(driver.waitUntil([&] { return top->isMaximized(); }));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(period->height(), periodHeight);
  EXPECT_EQ(tables->height(), tablesHeight);
  EXPECT_EQ(calc->mapTo(top, QPoint()).y() - tables->mapTo(top, QPoint()).y(), calcBelowTables);
  doubleClick();
  EXPECT_TRUE(driver.waitUntil([&] { return !top->isMaximized() && top->size() == normal; }));
  // On a check box the double click is the box's.
  driver.press(win, "?LOC:F3");
  QWidget* box = widgetOf(win, "?LOC:F3");
  ASSERT_NE(box, nullptr);
  QMouseEvent e(QEvent::MouseButtonDblClick, QPoint(3, 3), box->mapToGlobal(QPoint(3, 3)), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &e);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(top->isMaximized());
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

// A period typed as a keyboard user types it: the start date, Tab, the end
// date, Tab. Tab goes from the start to the end (the calendars come after
// both), the end date typed is the end date taken, with the program still
// busy with the start's when the user goes on typing, and "Расчет" works
// over the period on screen.
struct TypedPeriod {
  const char* name;
  const char* title;
  Procedure procedure;
  const char* from;
  const char* to;
  bool calculates;
  friend std::ostream& operator<<(std::ostream& os, const TypedPeriod& p) { return os << p.name; }
};

class TypedPeriods : public AnalysisWindowsQt, public ::testing::WithParamInterface<TypedPeriod> {
 protected:
  // What the focused field holds is typed over.
  static void selectAll() {
    QWidget* f = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(f)) line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(f)) spin->selectAll();
  }
  // Whether the focus is in the control (a spin box's own entry counts).
  static bool holds(QWidget* control) {
    QWidget* f = QApplication::focusWidget();
    return f && (f == control || control->isAncestorOf(f));
  }
};

TEST_P(TypedPeriods, StartTabEndIsThePeriodTaken) {
  const TypedPeriod& c = GetParam();
  const int t = startThread(c.procedure);
  const int win = driver.waitWindow(c.title);
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  QWidget* from = widgetOf(win, c.from);
  QWidget* to = widgetOf(win, c.to);
  QWidget* list = widgetOf(win, "?BROWSE:1");
  ASSERT_TRUE(from && to && list);
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  from->setFocus();
  ASSERT_TRUE(driver.waitUntil([&] { return holds(from); }));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  selectAll();
  typeKeys("01.02.2007");
  pressKey(Qt::Key_Tab);
  EXPECT_TRUE(holds(to)) << "Tab from the start date goes to the end date";
  // The user reads the screen a moment, while the program takes the start.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until && !holds(list)) QCoreApplication::processEvents();
  EXPECT_TRUE(holds(to)) << "the focus stays in the end date";
  selectAll();
  typeKeys("31.03.2007");
  pressKey(Qt::Key_Tab);
  const std::string end = std::to_string(Date::fromYmd(2007, 3, 31).number());
  EXPECT_TRUE(driver.waitUntil([&] { return driver.value(win, c.to) == end; }))
      << "the end date shows " << driver.text(win, c.to);
  EXPECT_EQ(driver.value(win, c.from), std::to_string(Date::fromYmd(2007, 2, 1).number()));
  if (c.calculates) {
    driver.press(win, "?CALC");
    const std::string caption =
        PeriodCaption(c.title, {Date::fromYmd(2007, 2, 1), Date::fromYmd(2007, 3, 31)});
    EXPECT_TRUE(driver.waitUntil([&] { return driver.window(win).title == caption; }))
        << driver.window(win).title;
  }
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

INSTANTIATE_TEST_SUITE_P(
    AnalysisWindows, TypedPeriods,
    ::testing::Values(TypedPeriod{"TurnoverByDay", "Обороты по дням", [] { Browse_ODay(); }, "?LOC:DATE_1",
                                  "?LOC:DATE_2", true},
                      TypedPeriod{"Settlements", "Расчеты с контрагентами", [] { Browse_Svod(); },
                                  "?LOC:DATE_1", "?LOC:DATE_2", true},
                      TypedPeriod{"GoodsTurnover", "Оборот товаров и услуг за период", [] { Browse_Move(); },
                                  "?LOC:DATE_S", "?LOC:DATE_E", false},
                      TypedPeriod{"DocumentSearch", "Запрос на поиск документов", [] { Browse_Request(1); },
                                  "?LOC:DATE_S", "?LOC:DATE_E", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
