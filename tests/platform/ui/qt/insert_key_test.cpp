// Insert adds to the list the window shows wherever the focus is, as the
// list's "Добавить" does: on a tab just chosen, the focus is on the tabs or
// a button rather than in the list, empty as it may be. With two lists on
// screen it is not the key's to guess which.
#include <atomic>
#include <ostream>
#include <string>

#include "platform/runtime/text.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/window_controller.h"
#include "tests/platform/ui/qt/qt_fixture.h"

namespace {

using namespace ui;

struct InsertCase {
  const char* name;
  int tab;            // the sheet's tab chosen
  const char* focus;  // what holds the focus when Insert is pressed
  bool twoLists;      // a list beside the sheet is shown too
  int added;          // the list that hears Insert: 1 or 2 (the tabs'), 0 none
  friend std::ostream& operator<<(std::ostream& os, const InsertCase& c) { return os << c.name; }
};

class QtInsertKey : public QtUi, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(QtInsertKey, AddsToTheListOnScreen) {
  const InsertCase& c = GetParam();
  Text<20> sought;
  std::atomic<int> inserts[3] = {0, 0, 0};
  const int t = startThread([&] {
    WindowController w("Списки");
    w.entry(&sought, "s20", {.name = "?FIND"});
    auto& sheet = w.sheet({}, {.name = "?SHEET"});
    ListControl* lists[3];
    for (int i = 0; i < 2; ++i) {
      const std::string n = std::to_string(i + 1);
      auto& tab = sheet.tab("Вкладка " + n);
      lists[i] = &tab.list({{.title = "Строка"}}, {.name = "?LIST" + n});
      tab.button("Добавить", {.name = "?ADD" + n});
    }
    lists[2] = &w.list({{.title = "Строка"}}, {.name = "?LIST3", .hidden = !c.twoLists});
    for (int i = 0; i < 3; ++i)
      w.onFieldEvent(*lists[i], event::AlertKey, [&, i](const Event& e) {
        if (e.param == key::Insert) ++inserts[i];
      });
    auto& done = w.button("Выход", {.name = "?DONE"});
    w.onAccepted(done, [&] { w.close(); });
    w.run();
  });
  const int win = driver.waitWindow("Списки");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(win) != nullptr; }));
  driver.chooseTab(win, "?SHEET", c.tab);
  driver.focus(win, c.focus);
  QWidget* focus = widgetOf(win, c.focus);
  ASSERT_TRUE(driver.waitUntil([&] { return QApplication::focusWidget() == focus; }));
  pressKey(Qt::Key_Insert);
  driver.press(win, "?DONE");
  ASSERT_TRUE(ended(t));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(inserts[i - 1], i == c.added ? 1 : 0) << "list " << i;
}

INSTANTIATE_TEST_SUITE_P(Lists, QtInsertKey,
                         ::testing::Values(InsertCase{"SecondTabsButton", 2, "?ADD2", false, 2},
                                           InsertCase{"SecondTabFromAnEntry", 2, "?FIND", false, 2},
                                           InsertCase{"FirstTabsButton", 1, "?ADD1", false, 1},
                                           InsertCase{"InTheList", 1, "?LIST1", false, 1},
                                           InsertCase{"TwoListsShown", 2, "?ADD2", true, 0},
                                           InsertCase{"TheOtherListOfTwo", 2, "?LIST3", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
