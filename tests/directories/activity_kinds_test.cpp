// Activity kinds: the list's tabs of open and closed kinds, the form with
// its dates and calendar, copies and refused deletes.
#include <string>
#include <vector>

#include "core/work_date.h"
#include "directories/activity_kinds.h"
#include "platform/ui/hooks.h"
#include "platform/ui/keys.h"
#include "tests/directories/directory_fixture.h"

namespace {

class ActivityKinds : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    SetWorkDate(Date::fromYmd(2007, 11, 22));
  }
  void TearDown() override {
    SetWorkDate(Date());
    DirectoryTest::TearDown();
  }
  int openList(int request = 0) { return open(Browse_Project, request, "Виды деятельности"); }
  std::vector<std::string> names(int win) {
    std::vector<std::string> out;
    for (auto& r : rows(win)) out.push_back(r[0]);
    return out;
  }
  bool namesAre(int win, std::vector<std::string> expected) {
    return driver.waitUntil([&] { return names(win) == expected; });
  }
  std::vector<std::string> kinds() {
    return stored<VidRecord>(Vid, VID::BY_NUMBER, [](const VidRecord& v) {
      return std::to_string(v.NUMBER) + " " + v.NAME.str() + " p" + std::to_string(v.PRIORITET) + " " +
             std::to_string(v.DATE_S.number()) + "-" + std::to_string(v.DATE_E.number());
    });
  }
  const Date workDate = Date::fromYmd(2007, 11, 22);
};

TEST_F(ActivityKinds, ANewKindOpensOnTheWorkingDateAndShowsOnTheTabsOfOpenKinds) {
  int win = openList();
  EXPECT_TRUE(driver.waitUntil([&] { return driver.control(win, "?COPY").disabled; }))
      << "nothing to copy yet";
  driver.press(win, "?INSERT");
  int form = driver.waitWindow("Добавить новый вид деятельности ?");
  EXPECT_EQ(driver.text(form, "?VID:DATE_S"), "22.11.2007");
  EXPECT_EQ(driver.text(form, "?VID:DATE_E"), "");
  driver.set(form, "?VID:NAME", "Торговля");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ASSERT_TRUE(namesAre(win, {"Торговля"}));
  EXPECT_FALSE(driver.control(win, "?COPY").disabled);
  for (int tab : {2, 3}) {
    driver.chooseTab(win, "?CURRENTTAB", tab);
    EXPECT_TRUE(namesAre(win, {"Торговля"})) << tab;
  }
  driver.chooseTab(win, "?CURRENTTAB", 4);
  EXPECT_TRUE(namesAre(win, {}));
  close(win);
  EXPECT_EQ(kinds(), std::vector<std::string>{"1 Торговля p1 " + std::to_string(workDate.number()) + "-0"});
}

TEST_F(ActivityKinds, ACloseDateMovesTheKindToTheClosedTabWithItsMark) {
  addActivity("Торговля", workDate);
  addActivity("Доставка", workDate);
  // The calendar hands back the last day of the year.
  ui::setDatePicker([](Date& d) {
    d = Date::fromYmd(2007, 12, 31);
    return true;
  });
  int win = openList();
  driver.chooseTab(win, "?CURRENTTAB", 3);
  ASSERT_TRUE(namesAre(win, {"Доставка", "Торговля"}));
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?CHANGE");
  int form = driver.waitWindow("Изменить вид деятельности ?");
  driver.press(form, "?BCALEND2");
  driver.waitText(form, "?VID:DATE_E", "31.12.2007");
  // The keypad's plus in the opening date opens the calendar too.
  driver.key(form, key::KeypadPlus, "?VID:DATE_S");
  driver.waitText(form, "?VID:DATE_S", "31.12.2007");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ASSERT_TRUE(namesAre(win, {"Доставка"}));
  driver.chooseTab(win, "?CURRENTTAB", 4);
  ASSERT_TRUE(namesAre(win, {"Торговля"}));
  EXPECT_EQ(rows(win)[0][3], "31.12.2007");
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.rows[0].cells[1].icon, "emblem-unreadable");
  close(win);
}

TEST_F(ActivityKinds, PriorityOrderAndACopyLandingLast) {
  addActivity("Я-последний по алфавиту", workDate);
  addActivity("Аренда", workDate);
  int win = openList();
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(namesAre(win, {"Я-последний по алфавиту", "Аренда"}));
  driver.chooseRow(win, "?BROWSE:1", 1);
  driver.press(win, "?COPY");
  int form = driver.waitWindow("Добавить новый вид деятельности ?");
  EXPECT_EQ(driver.value(form, "?VID:NAME"), "Я-последний по алфавиту");
  driver.set(form, "?VID:NAME", "Копия");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ASSERT_TRUE(namesAre(win, {"Я-последний по алфавиту", "Аренда", "Копия"}));
  // Given up: no kind stays behind.
  driver.press(win, "?INSERT");
  form = driver.waitWindow("Добавить новый вид деятельности ?");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  close(win);
  EXPECT_EQ(kinds().size(), 3u);
  EXPECT_EQ(kinds()[2], "3 Копия p3 " + std::to_string(workDate.number()) + "-0");
}

TEST_F(ActivityKinds, AKindNamedByTheSettingsIsNotDeletedAndAViewSavesNothing) {
  const Long trade = addActivity("Торговля", workDate);
  addSetUp([&](SetUpRecord& s) { s.VID = trade; });
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Торговля"}));
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  answerRefusal();
  close(win);

  win = openList(ui::request::View);
  for (const char* b : {"?INSERT", "?CHANGE", "?DELETE", "?COPY"})
    EXPECT_TRUE(driver.control(win, b).hidden) << b;
  close(win);
  EXPECT_EQ(kinds().size(), 1u);
}

TEST_F(ActivityKinds, AKindNoOneNamesIsDeletedAndItsViewLocksEverything) {
  addActivity("Торговля", workDate);
  const Long old = addActivity("Архив", workDate);
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Архив", "Торговля"}));
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(namesAre(win, {"Торговля"}));
  close(win);

  int form = open(
      [] {
        auto& vid = Vid();
        ASSERT_EQ(vid.open(), Status::Ok);
        vid.clear();
        vid.rec.NUMBER = 1;
        ASSERT_EQ(vid.fetch(VID::BY_NUMBER), Status::Ok);
        Form_Project();
      },
      ui::request::View, "Просмотр вида деятельности");
  EXPECT_EQ(driver.value(form, "?VID:NAME"), "Торговля");
  for (const char* field : {"?VID:NAME", "?VID:DATE_S", "?VID:DATE_E", "?VID:REMARK"})
    EXPECT_TRUE(driver.control(form, field).readOnly) << field;
  for (const char* button : {"?BCALEND1", "?BCALEND2", "?VID:PRIORITET"})
    EXPECT_TRUE(driver.control(form, button).disabled) << button;
  driver.press(form, "?OK");
  driver.waitClosed(form);
  EXPECT_EQ(kinds().size(), 1u);
  (void)old;
}

}  // namespace
