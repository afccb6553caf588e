// Lists on Qt widgets (offscreen): column groups over their columns, cells
// with colours of their own and when selected, icons, the scroll bar of a
// large paged view and its thumb dragged, and the user's arrangement of the
// columns going back to the program. Pictures go to screenshots/ in the
// build folder for review.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include "platform/runtime/settings_store.h"
#include "platform/ui/qt/list.h"
#include "tests/platform/ui/list_fixture.h"
#include "tests/platform/ui/qt/qt_fixture.h"

using namespace ui;

namespace {

constexpr const char* kList = "?BROWSE:1";
constexpr uint32_t kRed = 0x0000FF, kYellow = 0x00FFFF;

// Documents with the number and date grouped under one title; every third
// sum in red, yellow when selected; every fifth number with a mark.
void runGroupedList() {
  Items items;
  ASSERT_EQ(items.access.open(), Status::Ok);
  WindowController w("Документы", {.procedure = "QtListTest"});
  BrowseListManager list(
      w, items.access, nullptr,
      {{.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = 80},
       {.title = "Номер",
        .field = ITM::NUMBER,
        .picture = "n_10",
        .width = 40,
        .align = Align::Right,
        .group = "Документ"},
       {.title = "Дата", .field = ITM::DATEX, .picture = "d6.b", .width = 45, .group = "Документ"},
       {.title = "Сумма", .field = ITM::SUM, .picture = "n-14.2", .width = 60, .align = Align::Right}},
      {{.tab = "По &имени", .key = ITM::BY_NAME}});
  list.onRow([&](Row& r) {
    if (items.rec.NUMBER % 3 == 0) {
      r.cells[3].color = kRed;
      r.cells[3].selectedColor = kYellow;
    }
    if (items.rec.NUMBER % 5 == 0) r.cells[1].icon = "mark";
  });
  w.run();
}

class QtList : public ListTests<QtUi> {
 protected:
  void SetUp() override {
    shots_ = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(shots_);
    ListTests<QtUi>::SetUp();
  }
  ListWidget* widgetOf(int win) {
    ListWidget* found = nullptr;
    driver.waitUntil([&] {
      QWidget* top = backend->widget(win);
      found = top ? top->findChild<ListWidget*>() : nullptr;
      return found != nullptr;
    });
    return found;
  }
  // The page is what the list's room shows: its rows, all of them in view.
  bool pageFits(int win, ListWidget* list) {
    int rows = int(page(win, kList).rows.size());
    return rows > 0 && list->topLevelItemCount() == rows &&
           list->visualItemRect(list->topLevelItem(rows - 1)).bottom() <= list->viewport()->height() &&
           list->visualItemRect(list->topLevelItem(rows - 1)).bottom() +
                   2 * list->visualItemRect(list->topLevelItem(0)).height() >
               list->viewport()->height();
  }
  // Items of these names and sums, numbered as the program numbers them.
  void addSums(const std::vector<std::pair<std::string, const char*>>& rows) {
    onThread([&] {
      Items items;
      for (const auto& [name, sum] : rows) {
        items.access.clear();
        items.rec.NAME = name;
        items.rec.SUM = Dec<13, 2>(*Decimal::parse(sum));
        ASSERT_EQ(items.access.addNumbered(), Status::Ok);
      }
    });
  }
  // The window "Коды": the items by name in these columns.
  int startCodes(const char* procedure, std::vector<BrowseColumn> columns) {
    return startThread([procedure, columns] {
      Items items;
      ASSERT_EQ(items.access.open(), Status::Ok);
      WindowController w("Коды", {.procedure = procedure});
      BrowseListManager list(w, items.access, nullptr, columns, {{.tab = "По &имени", .key = ITM::BY_NAME}});
      w.run();
    });
  }
  void shoot(int win, const std::string& name) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::string path = (shots_ / (name + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
  }
  std::filesystem::path shots_;
};

TEST_F(QtList, GroupsColoursIconsAndTheScrollBarOfAGroupedList) {
  addManyItems(3000);
  int thread = startThread([] { runGroupedList(); });
  int win = driver.waitWindow("Документы");
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return pageFits(win, list); }));

  // The group's title needs a second row of the header.
  QTreeWidget plain;
  plain.setHeaderLabels({"Наименование"});
  EXPECT_GT(list->header()->sizeHint().height(), plain.header()->sizeHint().height() * 3 / 2);

  // "Item 0000002" is number 3: its sum red, yellow when selected.
  QTreeWidgetItem* third = list->topLevelItem(2);
  EXPECT_EQ(third->text(0), "Item 0000002");
  EXPECT_EQ(third->foreground(3).color(), QColor(255, 0, 0));
  EXPECT_EQ(third->data(3, kSelectedColorRole).value<QColor>(), QColor(255, 255, 0));
  EXPECT_FALSE(list->topLevelItem(0)->data(3, kSelectedColorRole).isValid());
  EXPECT_FALSE(list->topLevelItem(4)->icon(1).isNull());  // number 5
  EXPECT_TRUE(list->topLevelItem(3)->icon(1).isNull());

  ASSERT_NE(list->pageBar(), nullptr);
  EXPECT_TRUE(list->pageBar()->isVisible());
  EXPECT_EQ(list->pageBar()->value(), 0);
  EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  driver.chooseRow(win, kList, 3);
  ASSERT_TRUE(driver.waitUntil([&] { return list->currentItem() == list->topLevelItem(2); }));
  shoot(win, "list_groups_colours_scrollbar");
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A page on, or a row on, goes into the rows the list shows: nothing is
// taken out or put in, the view hears of it once, and each row shows its
// own colours and marks, not those of the row that stood there before.
TEST_F(QtList, PagingOnRefillsTheRowsShownWithEachRowsOwnLooks) {
  addManyItems(3000);
  int thread = startThread([] { runGroupedList(); });
  int win = driver.waitWindow("Документы");
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return pageFits(win, list); }));
  QScrollBar* bar = list->pageBar();
  ASSERT_NE(bar, nullptr);
  const QAbstractItemModel* model = list->model();
  int rebuilt = 0, notices = 0;
  // The counting ends with the counts: the list outlives the test's body,
  // and its model's rows go when it does.
  QObject counting;
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    QObject::connect(model, signal, &counting, [&] { ++rebuilt; });
  QObject::connect(model, &QAbstractItemModel::modelReset, &counting, [&] { ++rebuilt; });
  QObject::connect(model, &QAbstractItemModel::dataChanged, &counting, [&] { ++notices; });
  auto first = [&] { return list->topLevelItem(0)->text(1).trimmed().toInt(); };

  const int rows = list->topLevelItemCount();
  for (auto action : {QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderSingleStepAdd,
                      QAbstractSlider::SliderPageStepAdd}) {
    const int before = first();
    notices = 0;
    bar->triggerAction(action);
    ASSERT_TRUE(driver.waitUntil([&] { return first() != before; }));
    EXPECT_EQ(first(), before + (action == QAbstractSlider::SliderPageStepAdd ? rows : 1));
    EXPECT_EQ(notices, 1);
    ASSERT_EQ(list->topLevelItemCount(), rows);
    for (int i = 0; i < rows; ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      const int number = item->text(1).trimmed().toInt();
      SCOPED_TRACE(number);
      EXPECT_EQ(item->data(0, Qt::UserRole).toInt(), i + 1);
      EXPECT_EQ(item->data(3, Qt::ForegroundRole).isValid(), number % 3 == 0);
      EXPECT_EQ(item->data(3, kSelectedColorRole).isValid(), number % 3 == 0);
      EXPECT_EQ(!item->icon(1).isNull(), number % 5 == 0);
      EXPECT_EQ(item->textAlignment(1), int(Qt::AlignRight | Qt::AlignVCenter));
    }
  }
  EXPECT_EQ(rebuilt, 0);
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

TEST_F(QtList, DraggingTheThumbJumpsThroughALargeList) {
  addManyItems(200'000);
  int thread = startList();
  int win = waitList();
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return pageFits(win, list); }));
  QScrollBar* bar = list->pageBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return bar->isVisible(); }));
  auto first = [&] { return list->topLevelItem(0) ? list->topLevelItem(0)->text(0) : QString(); };
  ASSERT_TRUE(driver.waitUntil([&] { return first() == "Item 0000000"; }));

  // The thumb let go halfway down.
  bar->setSliderDown(true);
  bar->setSliderPosition(500);
  bar->setSliderDown(false);
  ASSERT_TRUE(driver.waitUntil([&] { return first() != "Item 0000000"; }));
  int landed = first().mid(5).toInt();
  EXPECT_GT(landed, 20'000);
  EXPECT_LT(landed, 180'000);
  EXPECT_GT(bar->value(), 0);
  EXPECT_LT(bar->value(), 1000);
  shoot(win, "list_thumb_dragged");

  // A click below the thumb pages on; the end of the bar goes to the end.
  // A page is as long as the list's room shows rows.
  int rows = int(names(win).size());
  EXPECT_EQ(list->topLevelItemCount(), rows);
  EXPECT_GE(list->viewport()->height(), list->visualItemRect(list->topLevelItem(rows - 1)).bottom());
  QString before = first();
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  ASSERT_TRUE(driver.waitUntil([&] { return first() != before; }));
  EXPECT_EQ(first().mid(5).toInt(), before.mid(5).toInt() + rows);
  bar->triggerAction(QAbstractSlider::SliderToMaximum);
  ASSERT_TRUE(driver.waitUntil([&] { return first().mid(5).toInt() == 200'000 - rows; }));
  EXPECT_EQ(bar->value(), 1000);
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

TEST_F(QtList, ColumnsArrangedWithTheMouseGoBackAndTheProgramsComeIn) {
  addItems({"Альфа", "Бета"});
  int thread = startList();
  int win = waitList();
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 2; }));
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  double unit = list->header()->sectionSize(1) / 60.0;  // declared 60 units wide
  list->header()->moveSection(1, 0);
  list->header()->resizeSection(0, int(200 * unit));
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, kList).layout.empty(); }));
  auto layout = driver.control(win, kList).layout;
  ASSERT_EQ(layout.size(), 2u);
  EXPECT_EQ(layout[0].column, 2);
  EXPECT_EQ(layout[1].column, 1);
  EXPECT_NEAR(layout[1].width, 200, 1);
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A column of codes or numbers shows each of its values whole in the
// list's own font, however narrow it was declared; the room the columns
// leave goes to the names, not to whichever column stands last.
TEST_F(QtList, CodesShowWholeAndTheNamesTakeTheRoomLeft) {
  addSums({{"ООО «Альфа»", "12345678.90"}, {"ООО «Бета»", "12345678.90"}});
  int thread = startCodes(
      "QtListCodes",
      {{.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = 60},
       {.title = "Сумма", .field = ITM::SUM, .picture = "n-14.2", .width = 14, .align = Align::Right},
       {.title = "Н", .field = ITM::NUMBER, .picture = "n_3", .width = 12}});
  int win = driver.waitWindow("Коды");
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return list->topLevelItemCount() == 2; }));
  QCoreApplication::processEvents();
  QHeaderView* h = list->header();
  EXPECT_GT(h->sectionSize(1), list->fontMetrics().horizontalAdvance("12345678.90"));
  const int name = h->sectionSize(0), last = h->sectionSize(2);
  QWidget* top = backend->widget(win);
  top->resize(top->width() + 200, top->height());
  ASSERT_TRUE(driver.waitUntil([&] { return h->sectionSize(0) > name + 150; }));
  EXPECT_EQ(h->sectionSize(2), last);
  EXPECT_GE(h->length(), list->viewport()->width() - 2) << "the columns fill the list";
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A code longer than any the list has shown so far (a page further down,
// or an account typed into a card) widens its column as it comes into view,
// and the row that brought it stays in view and selected.
TEST_F(QtList, ACodeFurtherDownWidensItsColumnAsItComesIntoView) {
  std::vector<std::pair<std::string, const char*>> rows;
  for (int i = 0; i < 60; ++i)
    rows.emplace_back("Item " + std::to_string(100 + i), i == 59 ? "12345678.90" : "1.00");
  addSums(rows);
  int thread = startCodes(
      "QtListLaterCodes",
      {{.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = 60},
       {.title = "Сумма", .field = ITM::SUM, .picture = "n-14.2", .width = 4, .align = Align::Right}});
  int win = driver.waitWindow("Коды");
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return list->topLevelItemCount() > 0; }));
  ASSERT_TRUE(driver.waitUntil([&] { return pageFits(win, list); }));
  QScrollBar* bar = list->pageBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return bar->isVisible(); }));
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(list, &end);
  auto shown = [&] {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == "Item 159") return true;
    return false;
  };
  ASSERT_TRUE(driver.waitUntil(shown));
  QCoreApplication::processEvents();
  EXPECT_GT(list->header()->sectionSize(1), list->fontMetrics().horizontalAdvance("12345678.90"));
  // The scroll bar across that the wider column brought took a row's room:
  // the page lost its first row, not the row the user went to.
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(0), "Item 159");
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

// A number or a sum whose rows carry an icon before it (a document's marks)
// shows whole beside its icon, declared to carry one or not; and figures
// standing past the list's right edge, in a window kept narrower than its
// columns, widen the window as far as the screen has room: none is cut
// while there is room to show it.
TEST_F(QtList, FiguresShowWholeBesideTheirIconsAndWidenTheirWindow) {
  addSums({{"ООО «Альфа»", "2199631.45"}, {"ООО «Бета»", "4512.00"}});
  AppSettingsStore().updatePosition("QtListIcons", {.x = 20, .y = 20, .width = 260, .height = 220});
  int thread = startThread([] {
    Items items;
    ASSERT_EQ(items.access.open(), Status::Ok);
    WindowController w("Документы с отметками", {.procedure = "QtListIcons"});
    BrowseListManager list(
        w, items.access, nullptr,
        {{.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = 120},
         {.title = "№", .field = ITM::NUMBER, .picture = "n_10", .width = 8, .align = Align::Right},
         {.title = "Сумма", .field = ITM::SUM, .picture = "n-14.2", .width = 20, .align = Align::Right}},
        {{.tab = "По &имени", .key = ITM::BY_NAME}});
    list.onRow([](Row& r) {
      r.cells[1].icon = "mark";
      r.cells[2].icon = "mark";
    });
    w.run();
  });
  int win = driver.waitWindow("Документы с отметками");
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(driver.waitUntil([&] { return list->topLevelItemCount() == 2 && list->isVisible(); }));
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  QHeaderView* h = list->header();
  const int icon = list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
  for (int column : {1, 2}) {
    SCOPED_TRACE(column);
    QString text;
    for (int row = 0; row < 2; ++row)
      if (list->topLevelItem(row)->text(column).size() > text.size())
        text = list->topLevelItem(row)->text(column);
    EXPECT_GE(h->sectionSize(column), list->fontMetrics().horizontalAdvance(text) + icon + 8);
    EXPECT_LE(h->sectionViewportPosition(column) + h->sectionSize(column), list->viewport()->width())
        << "the column stands within the list";
  }
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(backend->widget(win)->frameGeometry()));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
  AppSettingsStore().deleteKey("QtListIcons");
}

// Where the screen has no room left for the window to grow, the names give
// way to the figures: every figure column stands within the list, the names
// still a few words wide.
TEST_F(QtList, WhereTheWindowCannotGrowTheNamesGiveWayToTheFigures) {
  const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
  int thread = startThread([screen] {
    Items items;
    ASSERT_EQ(items.access.open(), Status::Ok);
    WindowController w("Расчеты", {.procedure = "QtListFigures"});
    std::vector<BrowseColumn> columns{
        {.title = "Наименование", .field = ITM::NAME, .picture = "s30", .width = screen / 3}};
    for (const char* title : {"Входящий", "Приход", "Расход", "Исходящий"})
      columns.push_back({.title = title,
                         .field = ITM::SUM,
                         .picture = "n-14.2",
                         .width = screen / 8,
                         .align = Align::Right});
    BrowseListManager list(w, items.access, nullptr, columns, {{.tab = "По &имени", .key = ITM::BY_NAME}});
    w.run();
  });
  int win = driver.waitWindow("Расчеты");
  ListWidget* list = widgetOf(win);
  ASSERT_NE(list, nullptr);
  QHeaderView* h = list->header();
  EXPECT_TRUE(driver.waitUntil([&] {
    return list->isVisible() &&
           h->sectionViewportPosition(4) + h->sectionSize(4) <= list->viewport()->width();
  })) << "the last figure stands within the list";
  EXPECT_GE(h->sectionSize(0), list->fontMetrics().averageCharWidth() * 16);
  EXPECT_TRUE(
      QGuiApplication::primaryScreen()->availableGeometry().contains(backend->widget(win)->frameGeometry()));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
  AppSettingsStore().deleteKey("QtListFigures");
}

}  // namespace
