// The working-date dialog and the clock window through the driver.
#include "core/work_date.h"
#include "platform/runtime/picture.h"
#include "platform/ui/keys.h"
#include "shell/pickers.h"
#include "shell/work_date_dialogs.h"
#include "tests/support/headless_ui.h"

namespace {

class WorkDateDialogs : public HeadlessUi {
 protected:
  WorkDateDialogs() { InstallPickers(); }
  ~WorkDateDialogs() override { SetWorkDate(Date()); }

  int openAsk() {
    thread = startThread([] { AskCurDate(); });
    return driver.waitWindow("Изменение текущей даты работы");
  }
  bool fixedShown(int win) {
    return !driver.control(win, "?LOC:DATE").hidden && !driver.control(win, "?CALENDAR").hidden &&
           !driver.window(win).controls[size_t(driver.control(win, "?LOC:DATE").parent - 1)].hidden;
  }
  int thread = 0;
  const Date today = Date::today();
  const Date past = Date::fromYmd(2007, 11, 22);
};

TEST_F(WorkDateDialogs, FollowingTheComputerShowsOptionOneWithoutTheDate) {
  SetWorkDate(Date());
  int win = openAsk();
  EXPECT_EQ(driver.value(win, "?LOC:FLAG"), "1");
  EXPECT_FALSE(fixedShown(win));
  driver.press(win, "?OPTION2");
  EXPECT_TRUE(driver.waitUntil([&] { return fixedShown(win); }));
  EXPECT_EQ(driver.text(win, "?LOC:DATE"),
            format(today, "d6.b").substr(format(today, "d6.b").find_first_not_of(' ')));
  driver.press(win, "?OPTION1");
  EXPECT_TRUE(driver.waitUntil([&] { return !fixedShown(win); }));
  driver.press(win, "Нет");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(WorkDate.load(), 0);
}

TEST_F(WorkDateDialogs, FixingTodayKeepsFollowingTheComputer) {
  SetWorkDate(Date());
  int win = openAsk();
  driver.press(win, "?OPTION2");
  driver.press(win, "Да");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(WorkDate.load(), 0);
}

TEST_F(WorkDateDialogs, APastWorkingDateShowsOptionTwoAndCanBeFreed) {
  SetWorkDate(past);
  int win = openAsk();
  EXPECT_EQ(driver.value(win, "?LOC:FLAG"), "2");
  EXPECT_TRUE(fixedShown(win));
  EXPECT_EQ(driver.text(win, "?LOC:DATE"), "22.11.2007");
  driver.press(win, "?OPTION1");
  driver.press(win, "Да");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(WorkDate.load(), 0);
}

TEST_F(WorkDateDialogs, ATypedDateIsFixedAndNoChangesNothing) {
  SetWorkDate(Date());
  int win = openAsk();
  driver.press(win, "?OPTION2");
  ASSERT_TRUE(driver.waitUntil([&] { return fixedShown(win); }));
  driver.set(win, "?LOC:DATE", "22.11.2007");
  driver.press(win, "Нет");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(WorkDate.load(), 0);

  win = openAsk();
  driver.press(win, "?OPTION2");
  ASSERT_TRUE(driver.waitUntil([&] { return fixedShown(win); }));
  driver.set(win, "?LOC:DATE", "22.11.2007");
  driver.key(win, key::Enter);
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(GetWorkDate(), past);
}

TEST_F(WorkDateDialogs, CalendarButtonAndKeypadPlusPickTheDate) {
  SetWorkDate(past);
  int win = openAsk();
  driver.press(win, "?CALENDAR");
  int calendar = driver.waitWindow("Календарь");
  EXPECT_TRUE(driver.isBlocked(win));
  driver.key(calendar, key::Right);
  driver.key(calendar, key::Enter);
  driver.waitText(win, "?LOC:DATE", "23.11.2007");
  driver.key(win, key::KeypadPlus, "?LOC:DATE");
  calendar = driver.waitWindow("Календарь");
  driver.key(calendar, key::Esc);  // nothing chosen: the date stays
  driver.waitClosed(calendar);
  driver.press(win, "Да");
  ASSERT_TRUE(ended(thread));
  EXPECT_EQ(GetWorkDate(), Date::fromYmd(2007, 11, 23));
}

TEST_F(WorkDateDialogs, ClockShowsTheWorkingDateAndFollowsIt) {
  SetWorkDate(past);
  thread = startThread([] { InfoDate(); });
  int win = driver.waitWindow("Дата и время");
  EXPECT_EQ(driver.text(win, "?LOC:DATE"), "22.11.2007");
  EXPECT_EQ(driver.text(win, "?LOC:TIME").size(), 8u);  // hh:mm:ss
  SetWorkDate(Date::fromYmd(2008, 1, 1));
  driver.waitText(win, "?LOC:DATE", "01.01.2008");  // at the next tick
  driver.closeBox(win);
  ASSERT_TRUE(ended(thread));
}

}  // namespace
