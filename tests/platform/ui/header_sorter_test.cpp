// Sorting a list by its column headers: the clicks' cycle, the tab dropping
// it, and the sort kept in the settings store under "SortHeader_1" and
// restored when the list opens again.
#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/settings_store.h"
#include "platform/ui/header_sorter.h"
#include "tests/platform/ui/list_fixture.h"
#include "tests/support/settings_folder.h"

using namespace ui;

namespace {

constexpr const char* kKey = "HeaderSorterTest";

class HeaderSort : public ListTest {
 protected:
  void SetUp() override {
    // The build tree's store is shared by every test process CTest runs at
    // once: another process's sort written there would show up here.
    UseTestProgramSettings();
    ListTest::SetUp();
    AppSettingsStore().deleteKey(kKey);
    addItems({"Бета", "Альфа", "Гамма"});  // sums 10, 20, 30
  }
  void TearDown() override {
    AppSettingsStore().deleteKey(kKey);
    ListTest::TearDown();
  }
  int open(std::string key) {
    thread_ = startList([key](ItemList& l) {
      static thread_local std::unique_ptr<HeaderSorter> sorter;
      sorter = std::make_unique<HeaderSorter>(l.list, HeaderSortOptions{.key = key});
      l.w.onClosed([] { sorter.reset(); });
    });
    int win = waitList();
    EXPECT_TRUE(driver.waitUntil([&] { return names(win).size() == 3; }));
    return win;
  }
  void close(int win) {
    driver.closeBox(win);
    EXPECT_TRUE(ended(thread_));
  }
  bool shows(int win, std::vector<std::string> expected, int column, bool descending) {
    return driver.waitUntil([&] {
      ListPage p = page(win);
      return names(win) == expected && p.sortColumn == column && p.sortDescending == descending;
    });
  }
  int thread_ = 0;
};

TEST_F(HeaderSort, ClicksGoAscendingDescendingThenBackToTheTabsOrder) {
  int win = open(kKey);
  driver.clickHeader(win, kList, 2);
  EXPECT_TRUE(shows(win, {"Бета", "Альфа", "Гамма"}, 2, false));
  driver.clickHeader(win, kList, 2);
  EXPECT_TRUE(shows(win, {"Гамма", "Альфа", "Бета"}, 2, true));
  driver.clickHeader(win, kList, 2);
  EXPECT_TRUE(shows(win, {"Альфа", "Бета", "Гамма"}, 0, false));
  driver.clickHeader(win, kList, 2);
  driver.chooseTab(win, "?CURRENTTAB", 2);  // another order drops the header's
  EXPECT_TRUE(shows(win, {"Гамма", "Альфа", "Бета"}, 0, false));
  close(win);
}

TEST_F(HeaderSort, TheSortIsKeptUnderItsValueAndComesBackWithTheList) {
  int win = open(kKey);
  driver.clickHeader(win, kList, 2);
  driver.clickHeader(win, kList, 2);
  ASSERT_TRUE(shows(win, {"Гамма", "Альфа", "Бета"}, 2, true));
  close(win);
  EXPECT_EQ(AppSettingsStore().get(kKey, "SortHeader_1"), "-2");

  win = open(kKey);
  EXPECT_TRUE(shows(win, {"Гамма", "Альфа", "Бета"}, 2, true));
  driver.clickHeader(win, kList, 2);  // back to the tab's order
  ASSERT_TRUE(shows(win, {"Альфа", "Бета", "Гамма"}, 0, false));
  close(win);
  EXPECT_EQ(AppSettingsStore().get(kKey, "SortHeader_1"), "0");
}

TEST_F(HeaderSort, WithoutAKeyNothingIsKept) {
  int win = open("");
  driver.clickHeader(win, kList, 1);
  ASSERT_TRUE(shows(win, {"Альфа", "Бета", "Гамма"}, 1, false));
  close(win);
  EXPECT_EQ(AppSettingsStore().get(kKey, "SortHeader_1", "none"), "none");
}

struct Kept {
  const char* name;
  const char* value;
  friend std::ostream& operator<<(std::ostream& os, const Kept& k) { return os << k.name; }
};

class KeptValue : public HeaderSort, public ::testing::WithParamInterface<Kept> {};

// A value that names no column of the list leaves the tab's order.
TEST_P(KeptValue, NamingNoColumnLeavesTheTabsOrder) {
  AppSettingsStore().set(kKey, "SortHeader_1", GetParam().value);
  int win = open(kKey);
  EXPECT_TRUE(shows(win, {"Альфа", "Бета", "Гамма"}, 0, false));
  close(win);
}

INSTANTIATE_TEST_SUITE_P(Values, KeptValue,
                         ::testing::Values(Kept{"PastTheLastColumn", "3"},
                                           Kept{"PastTheLastDescending", "-7"}, Kept{"NotANumber", "2x"},
                                           Kept{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
