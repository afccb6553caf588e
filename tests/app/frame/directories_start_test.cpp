// The program as its start-up sets it up: the directory commands open their
// windows, and the settings list shows the own enterprise's card.
#include "tests/app/frame/frame_fixture.h"

namespace {

TEST_F(FrameTest, TheCounterpartyDirectoriesOpenFromTheMenu) {
  startMain(/*recordStarts=*/false);
  for (const char* item :
       {"Контрагенты", "Контрагенты по видам", "Ответственные лица", "Виды деятельности"}) {
    SCOPED_TRACE(item);
    frameDriver.choose(item);
    int win = driver.waitWindow(item);
    driver.closeBox(win);
    driver.waitClosed(win);
  }
}

TEST_F(FrameTest, TheSettingsListShowsTheEnterprisesCard) {
  startMain(/*recordStarts=*/false);
  frameDriver.choose("Настройки программы");
  int list = driver.waitWindow("Настройки программы");
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(list, "?BROWSE:1").page.rows.empty(); }));
  driver.press(list, "?ENTERPRISE");
  int card = driver.waitWindow("Просмотр контрагента");
  EXPECT_EQ(driver.value(card, "?CLI:PAY"), "Свои реквизиты (Предприятие)");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  driver.closeBox(list);
  driver.waitClosed(list);
}

}  // namespace
