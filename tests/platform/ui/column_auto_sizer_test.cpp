// Columns fitted on request to their titles and the page's rows, never past
// their picture, the order and the hidden columns kept; and the least size
// a window may be made.
#include <string>
#include <vector>

#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_state.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/keys.h"
#include "tests/platform/ui/list_fixture.h"

using namespace ui;

namespace {

class AutoSize : public ListTest {
 protected:
  int open() {
    thread_ = startList([](ItemList& l) {
      static thread_local std::unique_ptr<ColumnAutoSizer> sizer;
      sizer = std::make_unique<ColumnAutoSizer>(l.list);
      l.w.onClosed([] { sizer.reset(); });
    });
    int win = waitList();
    EXPECT_TRUE(driver.waitUntil([&] { return !names(win).empty(); }));
    return win;
  }
  void fitFromThePopup(int win) {
    driver.key(win, key::MouseRight, kList);
    driver.press(driver.waitMenu(), "Подогнать ширину колонок");
  }
  std::vector<ColumnState> shown(int win) { return driver.control(win, kList).layout; }
  int thread_ = 0;
};

TEST_F(AutoSize, ColumnsFitTheirTitlesAndThePage) {
  addItems({"Альфа", "Наименование в тридцать знаков"});  // sums 10.00, 20.00
  int win = open();
  fitFromThePopup(win);
  // The longer name (the whole field), and "Сумма" as wide as "20.00".
  EXPECT_TRUE(driver.waitUntil([&] {
    return shown(win) == std::vector<ColumnState>{{1, 30 * 4 + 6, false}, {2, 5 * 4 + 6, false}};
  })) << layoutText(shown(win));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread_));
}

// A list whose name column shows 10 characters of the 30 the field holds.
TEST_F(AutoSize, AColumnIsNeverFittedPastItsPicture) {
  addItems({"Наименование длиннее двадцати пяти"});
  int thread = startThread([] {
    Items items;
    WindowController w("Коротко");
    BrowseListManager list(w, items.access, nullptr,
                           {{.title = "Имя", .field = ITM::NAME, .picture = "s10", .width = 20}},
                           {{.tab = "По &имени", .key = ITM::BY_NAME}});
    ColumnAutoSizer sizer(list);
    w.onOpen([&] { sizer.fit(1); });
    w.run();
  });
  int win = driver.waitWindow("Коротко");
  EXPECT_TRUE(driver.waitUntil([&] {
    return shown(win) == std::vector<ColumnState>{{1, 10 * 4 + 6, false}};
  })) << layoutText(shown(win));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

TEST_F(AutoSize, TheOrderAndTheHiddenColumnsStay) {
  addItems({"Альфа", "Бета"});
  int win = open();
  driver.arrangeColumns(win, kList, {{2, 80, false}, {1, 150, true}});
  fitFromThePopup(win);
  // "Наименование" is wider than any name on the page.
  EXPECT_TRUE(driver.waitUntil([&] {
    return shown(win) == std::vector<ColumnState>{{2, 26, false}, {1, 12 * 4 + 6, true}};
  })) << layoutText(shown(win));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread_));
}

TEST_F(AutoSize, AResizerGivesTheWindowItsLeastSize) {
  int thread = startThread([] {
    WindowController w("Окно");
    ControlResizer resizer(w, {.least = {240, 74}});
    w.run();
  });
  int win = driver.waitWindow("Окно");
  EXPECT_EQ(driver.window(win).minSize, (Size{240, 74}));
  driver.closeBox(win);
  EXPECT_TRUE(ended(thread));
}

}  // namespace
