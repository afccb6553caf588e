// A list whose table another window changed: what was written on another
// thread (another window's connection) shows when the user comes back to the
// list, at the row chosen before.
#include "tests/platform/ui/list_fixture.h"

namespace {

using ListRefresh = ListTest;

// Adds "Абрикос" and takes "Яблоко" away, as another window would.
void changeElsewhere() {
  Items items;
  items.access.clear();
  items.rec.NAME = "Абрикос";
  ASSERT_EQ(items.access.primeRecord(/*keepBuffer=*/true), Status::Ok);
  ASSERT_EQ(items.access.insert(), Status::Ok);
  TableFile& f = items.access.file();
  f.setOrder(ITM::BY_NAME);
  while (f.next() == Status::Ok)
    if (items.rec.NAME.str() == "Яблоко") {
      ASSERT_EQ(f.erase(), Status::Ok);
      break;
    }
}

TEST_F(ListRefresh, WhatAnotherWindowWroteShowsOnComingBackAtTheRowChosen) {
  addItems({"Груша", "Слива", "Яблоко"});
  int t = startList();
  int win = waitList();
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 3; }))
      << ::testing::PrintToString(names(win));
  driver.chooseRow(win, "?BROWSE:1", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return selectedName(win) == "Слива"; }));
  driver.deactivate(win);
  onThread(changeElsewhere);
  driver.focus(win, "?BROWSE:1");
  EXPECT_TRUE(driver.waitUntil([&] {
    return names(win) == std::vector<std::string>{"Абрикос", "Груша", "Слива"};
  })) << ::testing::PrintToString(names(win));
  EXPECT_EQ(selectedName(win), "Слива");
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

}  // namespace
