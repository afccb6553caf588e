// The program as its start-up sets it up: a date entry of a window started
// from the frame opens the calendar on the keypad's plus.
#include "core/work_date.h"
#include "platform/ui/keys.h"
#include "tests/app/frame/frame_fixture.h"

namespace {

TEST_F(FrameTest, ADateEntryOpensTheCalendarOnTheKeypadPlus) {
  startMain(/*recordStarts=*/false);
  SetWorkDate(Date::fromYmd(2007, 11, 22));  // a fixed date: its entry is shown
  frameDriver.choose("Изменить дату");
  int win = driver.waitWindow("Изменение текущей даты работы");
  driver.key(win, key::KeypadPlus, "?LOC:DATE");
  int calendar = driver.waitWindow("Календарь");
  EXPECT_TRUE(driver.isBlocked(win)) << "the calendar is the thread's window now";
  driver.key(calendar, key::Esc);
  driver.waitClosed(calendar);
  EXPECT_EQ(driver.value(win, "?LOC:DATE"), std::to_string(Date::fromYmd(2007, 11, 22).number()));
  driver.press(win, "Нет");
  driver.waitClosed(win);
  SetWorkDate(Date());
}

}  // namespace
