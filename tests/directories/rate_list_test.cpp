// The rate list through the driver: rates added and copied in place, the
// current mark moved in one step, the period kept in order.
#include "directories/rate_list.h"

#include <sqlite3.h>

#include "core/program_state.h"
#include "core/work_date.h"
#include "platform/store/read_fault.h"
#include "platform/store/table_sql.h"
#include "platform/ui/keys.h"
#include "rates_fixture.h"
#include "tests/support/refusal.h"

namespace {

constexpr const char* kList = "Курсы валюты расчетов";

class RateList : public RatesTest {
 protected:
  void SetUp() override {
    RatesTest::SetUp();
    SetWorkDate(Date::fromYmd(2007, 12, 5));
  }
  void TearDown() override {
    SetWorkDate(Date());
    RatesTest::TearDown();
  }
  int openList() {
    thread = startThread([] { Browse_Curs(); });
    return driver.waitWindow(kList);
  }
  void closeList(int win) {
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
  ui::ListPage page(int win) { return driver.control(win, "?BROWSE:1").page; }
  bool editing(int win, int column) {
    return driver.waitUntil([&] { return page(win).editor.column == column; });
  }
  // Opens the calendar by its button and chooses a day of the month shown.
  void chooseInCalendar(int win, const char* button, const std::string& day) {
    driver.press(win, button);
    int calendar = driver.waitWindow("Календарь");
    for (auto& c : driver.window(calendar).controls)
      if (c.name.starts_with("?DAY") && c.text == day && c.color == ui::kNoColor) {
        driver.press(calendar, c.name);
        break;
      }
    driver.key(calendar, key::Enter);
    driver.waitClosed(calendar);
  }
  int thread = 0;
};

TEST_F(RateList, ANewRateIsEditedInPlace) {
  addRate("05.12.2007", "00:00:00", "29.70", "3", /*current=*/true);
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 1; }));
  driver.press(win, "?INSERT");
  ASSERT_TRUE(editing(win, 1));
  // A row of its own at the top, with the new record's values.
  EXPECT_EQ(page(win).editor.row, 1);
  ASSERT_EQ(page(win).rows.size(), 2u);
  EXPECT_EQ(page(win).editor.value, std::to_string(Date::fromYmd(2007, 12, 5).number()));
  driver.editCell(win, "?BROWSE:1", "05.12.2007", key::Tab);
  ASSERT_TRUE(editing(win, 3));
  EXPECT_EQ(page(win).editor.value, "30.00");
  driver.editCell(win, "?BROWSE:1", "31.25", key::Tab);
  ASSERT_TRUE(editing(win, 4));
  driver.editCell(win, "?BROWSE:1", "-1.5", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 0 && page(win).rows.size() == 2; }));
  // 31.25 less 1.5 % (0.46875, shown to the kopeck): 30.78.
  EXPECT_EQ(rows(win)[0], (std::vector<std::string>{"5.12.2007", "Ср", "31.25", "-1.50 %", "30.78 руб."}));
  closeList(win);
  // Made now, it is the newest; not current.
  EXPECT_EQ(rates(), (std::vector<std::string>{"05.12.2007 31.25 -1.50", "05.12.2007 29.70 3.00 *"}));
}

TEST_F(RateList, ACopyIsStoredOnceItsDateIsChanged) {
  addRate("05.12.2007", "10:00:00", "30.50", "2", /*current=*/true);
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 1; }));
  driver.press(win, "?COPY");
  ASSERT_TRUE(editing(win, 1));
  driver.editCell(win, "?BROWSE:1", "05.12.2007", key::Enter);
  // Its date and time are the other rate's: the key refuses it.
  int refusal = driver.waitMessage("Ошибка дублирования в ключе");
  driver.dismiss(refusal);
  ASSERT_TRUE(editing(win, 1));
  EXPECT_EQ(rates(), std::vector<std::string>{"05.12.2007 30.50 2.00 *"});
  driver.editCell(win, "?BROWSE:1", "04.12.2007", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).editor.row == 0; }));
  closeList(win);
  // The copy keeps the rate and its percentage but is not current.
  EXPECT_EQ(rates(), (std::vector<std::string>{"05.12.2007 30.50 2.00 *", "04.12.2007 30.50 2.00"}));
}

TEST_F(RateList, CurrentMovesTheMarkInOneStep) {
  addRate("05.12.2007", "10:00:00", "30.50", "0", /*current=*/true);
  addRate("05.12.2007", "09:00:00", "30.40");
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 2; }));
  EXPECT_EQ(page(win).rows[0].cells[0].icon, "mark");
  EXPECT_EQ(page(win).rows[1].cells[0].icon, "");
  // The current one again: nothing happens.
  driver.chooseRow(win, "?BROWSE:1", 1);
  driver.press(win, "?CURRENT");
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?CURRENT");
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows[1].cells[0].icon == "mark"; }));
  EXPECT_EQ(page(win).rows[0].cells[0].icon, "");
  EXPECT_EQ(rates(), (std::vector<std::string>{"05.12.2007 30.50 0.00", "05.12.2007 30.40 0.00 *"}));

  // The second write fails: the first is undone with it.
  onThread([] {
    auto& cuue = Cuue();
    ASSERT_EQ(cuue.open(), Status::Ok);
    ASSERT_EQ(refuseWrites(*cuue.file().database(), "refuse", "UPDATE", tableSql(CuueTable)->table, "NEW",
                           "CURRENTX", "1"),
              SQLITE_OK);
  });
  driver.chooseRow(win, "?BROWSE:1", 1);
  driver.press(win, "?CURRENT");
  int box = driver.waitMessage("Ошибка");
  EXPECT_EQ(driver.messageText(box), " Не удалось выполнить операцию !");
  driver.dismiss(box);
  EXPECT_EQ(rates(), (std::vector<std::string>{"05.12.2007 30.50 0.00", "05.12.2007 30.40 0.00 *"}));
  closeList(win);
}

// A current rate that cannot be read is not none: the mark is not set
// beside it, and the failed read is told before the operation's failure.
TEST_F(RateList, ACurrentRateThatCannotBeReadKeepsTheMarkWhereItIs) {
  addRate("05.12.2007", "10:00:00", "30.50", "0", /*current=*/true);
  addRate("05.12.2007", "09:00:00", "30.40");
  int win = openList();
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 2; }));
  driver.chooseRow(win, "?BROWSE:1", 2);
  failLookupForTests(&CuueTable, 0, SQLITE_IOERR);
  driver.press(win, "?CURRENT");
  int box = driver.waitMessage("Ошибка чтения записи");
  EXPECT_NE(driver.messageText(box).find(CuueTable.title), std::string::npos) << driver.messageText(box);
  driver.dismiss(box);
  box = driver.waitMessage("Ошибка");
  EXPECT_EQ(driver.messageText(box), " Не удалось выполнить операцию !");
  driver.dismiss(box);
  failLookupForTests(nullptr, 0, 0);
  EXPECT_EQ(rates(), (std::vector<std::string>{"05.12.2007 30.50 0.00 *", "05.12.2007 30.40 0.00"}));
  closeList(win);
}

TEST_F(RateList, TabsAndThePeriod) {
  addRate("03.12.2007", "10:00:00", "30.10");
  addRate("08.12.2007", "10:00:00", "30.80", "0", /*current=*/true);
  addRate("05.12.2007", "10:00:00", "30.50");
  addRate("01.11.2007", "10:00:00", "29.90");
  int win = openList();
  // The period starts as the settings' period code says (0: the working date).
  EXPECT_EQ(driver.text(win, "?LOC:DATE_1"), "5.12.2007");
  EXPECT_EQ(driver.text(win, "?LOC:DATE_2"), "5.12.2007");
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 1; }));
  driver.set(win, "?LOC:DATE_2", "31.12.2007");
  driver.set(win, "?LOC:DATE_1", "01.12.2007");
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 3; }));
  auto shown = [&] {
    std::vector<std::string> out;
    for (auto& r : rows(win)) out.push_back(r[0] + " " + r[1]);
    return out;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"8.12.2007 Сб", "5.12.2007 Ср", "3.12.2007 Пн"}));
  // The weekend in red, yellow when selected.
  EXPECT_EQ(page(win).rows[0].cells[1].color, 0x0000FFu);
  EXPECT_EQ(page(win).rows[0].cells[1].selectedColor, 0x00FFFFu);
  EXPECT_EQ(page(win).rows[1].cells[1].color, ui::kNoColor);

  // A start after the end comes back to the end, an end before the start
  // to the start: one day.
  driver.set(win, "?LOC:DATE_1", "15.01.2008");
  driver.waitText(win, "?LOC:DATE_1", "31.12.2007");
  driver.set(win, "?LOC:DATE_2", "01.12.2007");
  driver.waitText(win, "?LOC:DATE_2", "31.12.2007");
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.empty(); }));
  driver.set(win, "?LOC:DATE_1", "03.12.2007");
  driver.set(win, "?LOC:DATE_2", "01.12.2007");
  driver.waitText(win, "?LOC:DATE_2", "3.12.2007");
  ASSERT_TRUE(driver.waitUntil([&] { return shown() == std::vector<std::string>{"3.12.2007 Пн"}; }));

  // The calendar's choice is kept in order too, and the list has the keys.
  chooseInCalendar(win, "?CALENDAR_1", "10");
  driver.waitText(win, "?LOC:DATE_1", "3.12.2007");
  chooseInCalendar(win, "?CALENDAR_2", "10");
  driver.waitText(win, "?LOC:DATE_2", "10.12.2007");
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 3; }));
  EXPECT_EQ(driver.focused(win), driver.control(win, "?BROWSE:1").id);

  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return shown() == std::vector<std::string>{"8.12.2007 Сб"}; }));
  driver.chooseTab(win, "?CURRENTTAB", 3);
  ASSERT_TRUE(driver.waitUntil([&] { return page(win).rows.size() == 4; }));
  EXPECT_EQ(shown(),
            (std::vector<std::string>{"8.12.2007 Сб", "5.12.2007 Ср", "3.12.2007 Пн", "1.11.2007 Чт"}));
  closeList(win);
}

}  // namespace
