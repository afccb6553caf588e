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

// A command of the list's own on the highlighted record (as a posting
// flag is flipped; here the sum's sign) on a row another window changed
// after the list showed it, chosen after the change: refused and told as
// the other's change, never made over a change the user has not seen.
TEST_F(ListRefresh, ARowChangedElsewhereSinceItShowedIsNotWrittenOverUnseen) {
  addItems({"Груша", "Слива"});  // 10.00 and 20.00
  auto negate = [](ItemRecord& r) { r.SUM = Dec<13, 2>(-Decimal(r.SUM)); };
  int t = startList([negate](ItemList& l) {
    auto& button = l.w.row().button("Минус", {.name = "?NEGATE"});
    l.w.onAccepted(button, [&l, negate] {
      negate(l.items.rec);
      (void)l.items.access.update();  // a refusal is told by the access object
      l.list.reload();
    });
  });
  int win = waitList();
  ASSERT_TRUE(driver.waitUntil([&] { return names(win).size() == 2; }));
  onThread([negate] {
    Items other;
    ASSERT_EQ(other.access.file().getById(2), Status::Ok);
    negate(other.rec);
    ASSERT_EQ(other.access.update(), Status::Ok);
  });
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?NEGATE");
  const int box = driver.waitMessage("Запись изменена");
  driver.dismiss(box);
  Decimal stored;
  onThread([&] {
    Items items;
    ASSERT_EQ(items.access.file().getById(2), Status::Ok);
    stored = Decimal(items.rec.SUM);
  });
  EXPECT_EQ(stored, Decimal(-20));
  driver.closeBox(win);
  ASSERT_TRUE(ended(t));
}

}  // namespace
