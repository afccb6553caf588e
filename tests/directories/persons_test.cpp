// Responsible persons: the printed name by number, and the list and its
// card used through the driver.
#include <atomic>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "core/person_name.h"
#include "directories/persons.h"
#include "platform/ui/keys.h"
#include "tests/directories/directory_fixture.h"

namespace {

class Persons : public DirectoryTest {
 protected:
  int openList(int request = 0) { return open(Browse_Liza, request, "Ответственные лица"); }
  std::vector<std::string> names(int win) {
    std::vector<std::string> out;
    for (auto& r : rows(win)) out.push_back(r[0]);
    return out;
  }
  bool namesAre(int win, std::vector<std::string> expected) {
    return driver.waitUntil([&] { return names(win) == expected; });
  }
  // "number name position kind" of every person, by number.
  std::vector<std::string> people() {
    return stored<LizaRecord>(Liza, LIZ::BY_NUMBER, [](const LizaRecord& l) {
      return std::to_string(l.NUMBER) + " " + l.NAME.str() + " " + l.DOLG.str() + " " + std::to_string(l.VID);
    });
  }
};

// ---- the printed name -------------------------------------------------------------

struct NameCase {
  Long number;
  Byte what;
  Byte fetch;
  const char* expected;
};

TEST_F(Persons, PrintedNameByNumberAndKind) {
  addPerson("Иванов И.И.");                  // 1: the do-not-print person
  add<LizaRecord>(Liza, [](LizaRecord& l) {  // 2: both printed forms
    l.NAME = "Петров П.П.";
    l.OUT = "Петрову П.П.";
    l.INX = "Петрова П.П.";
  });
  addPerson("Сидоров С.С.");  // 3: no printed forms
  addSetUp([](SetUpRecord& s) { s.LNOPRINT = 1; });
  const NameCase cases[] = {
      {2, 1, 1, "Петров П.П."},
      {2, 2, 1, "Петрову П.П."},
      {2, 3, 1, "Петрова П.П."},
      {2, 4, 1, "Петров П.П."},
      {2, 5, 1, "Петров П.П."},
      {3, 2, 1, "Сидоров С.С."},
      {3, 3, 1, "Сидоров С.С."},
      {1, 1, 1, ""},
      {1, 2, 1, ""},
      {1, 3, 1, ""},
      {0, 1, 1, ""},
      {77, 1, 1, ""},
  };
  onThread([&] {
    LoadSetUp();
    for (const NameCase& c : cases) {
      Text<40> name = PersonNameByNumber(c.number, c.what, c.fetch);
      EXPECT_EQ(name.str(), c.expected) << c.number << " what " << int(c.what);
      EXPECT_EQ(name.bytes().size(), 40u);
    }
    // Without fetching: whoever the buffer holds, even under another number,
    // unless the number is the do-not-print person's, which clears it.
    PersonNameByNumber(3, 1, 1);
    EXPECT_EQ(PersonNameByNumber(2, 1, 0).str(), "Сидоров С.С.");
    EXPECT_EQ(PersonNameByNumber(1, 1, 0).str(), "");
    EXPECT_TRUE(Liza().rec.NAME.isBlank());
  });
}

// ---- the list and the card ---------------------------------------------------------

TEST_F(Persons, InsertCopyChangeViewAndDelete) {
  addPerson("Бухгалтерова А.А.", 0, "Главный бухгалтер");
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Бухгалтерова А.А."}));
  EXPECT_TRUE(driver.control(win, "?SELECT").hidden) << "started from the menu, no picker";

  driver.press(win, "?INSERT");
  int form = driver.waitWindow("Добавить лицо ?  (New)");
  driver.set(form, "?LIZ:NAME", "Кассирова Б.Б.");
  driver.set(form, "?LIZ:DOLG", "Кассир");
  driver.press(form, "?LIZ:VID:RADIO2");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ASSERT_TRUE(namesAre(win, {"Бухгалтерова А.А.", "Кассирова Б.Б."}));

  // A copy of an outsider: a new number, the same name, position and kind.
  driver.chooseRow(win, "?BROWSE:1", 2);
  driver.press(win, "?COPY");
  form = driver.waitWindow("Добавить лицо ?  (New)");
  EXPECT_EQ(driver.value(form, "?LIZ:NAME"), "Кассирова Б.Б.");
  EXPECT_EQ(driver.value(form, "?LIZ:VID"), "1");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ASSERT_TRUE(namesAre(win, {"Бухгалтерова А.А.", "Кассирова Б.Б.", "Кассирова Б.Б."}));

  driver.chooseRow(win, "?BROWSE:1", 1);
  driver.press(win, "?CHANGE");
  form = driver.waitWindow("Изменить лицо ?  (Бухгалтерова А.А.)");
  driver.set(form, "?LIZ:NAME", "Бухгалтерова А.Б.");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ASSERT_TRUE(namesAre(win, {"Бухгалтерова А.Б.", "Кассирова Б.Б.", "Кассирова Б.Б."}));

  driver.press(win, "?VIEW");
  form = driver.waitWindow("Просмотр лица");
  EXPECT_TRUE(driver.control(form, "?LIZ:NAME").readOnly);
  EXPECT_TRUE(driver.control(form, "?LIZ:VID").disabled);
  driver.press(form, "?OK");
  driver.waitClosed(form);

  driver.chooseRow(win, "?BROWSE:1", 3);
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(namesAre(win, {"Бухгалтерова А.Б.", "Кассирова Б.Б."}));
  close(win);
  EXPECT_EQ(people(), (std::vector<std::string>{"1 Бухгалтерова А.Б. Главный бухгалтер 0",
                                                "2 Кассирова Б.Б. Кассир 1"}));
}

TEST_F(Persons, ACancelledInsertOrCopyLeavesNoPersonBehind) {
  addPerson("Иванов И.И.");
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Иванов И.И."}));
  driver.press(win, "?INSERT");
  int form = driver.waitWindow("Добавить лицо ?  (New)");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  driver.press(win, "?COPY");
  form = driver.waitWindow("Добавить лицо ?  (New)");
  driver.key(form, key::Esc);
  driver.waitClosed(form);
  close(win);
  EXPECT_EQ(people(), std::vector<std::string>{"1 Иванов И.И.  0"});
}

TEST_F(Persons, APersonNamedByTheSettingsOrACounterpartyIsNotDeleted) {
  const Long noPrint = addPerson("Не печатать");
  const Long director = addPerson("Директоров Д.Д.");
  addSetUp([&](SetUpRecord& s) { s.LNOPRINT = noPrint; });
  addClient("ООО Ромашка", [&](ClientsRecord& c) { c.L0 = director; });
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Директоров Д.Д.", "Не печатать"}));
  for (int row : {1, 2}) {
    driver.chooseRow(win, "?BROWSE:1", row);
    driver.press(win, "?DELETE");
    driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
    answerRefusal();
  }
  close(win);
  EXPECT_EQ(people().size(), 2u);
}

TEST_F(Persons, TheSearchFiltersTheFirstTabOnlyAndTheTabsHoldTheirKind) {
  addPerson("Иванов И.И.", 0);
  addPerson("Петров П.П.", 1);
  addPerson("Иванова А.А.", 1);
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Иванов И.И.", "Иванова А.А.", "Петров П.П."}));
  driver.set(win, "?LOC:FILT", "иван");
  ASSERT_TRUE(namesAre(win, {"Иванов И.И.", "Иванова А.А."}));
  driver.chooseTab(win, "?CURRENTTAB", 2);
  ASSERT_TRUE(namesAre(win, {"Иванов И.И."}));
  EXPECT_TRUE(driver.control(win, "?VIEW").hidden) << "the card button belongs to the first tab";
  driver.chooseTab(win, "?CURRENTTAB", 3);
  ASSERT_TRUE(namesAre(win, {"Иванова А.А.", "Петров П.П."}));
  // A new person on "Чужие" is an outsider.
  driver.press(win, "?INSERT");
  int form = driver.waitWindow("Добавить лицо ?  (New)");
  EXPECT_EQ(driver.value(form, "?LIZ:VID"), "1");
  driver.set(form, "?LIZ:NAME", "Сидоров С.С.");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  ASSERT_TRUE(namesAre(win, {"Иванова А.А.", "Петров П.П.", "Сидоров С.С."}));
  close(win);
}

TEST_F(Persons, TheDoNotPrintPersonIsMarked) {
  addPerson("Иванов И.И.", 0, "Директор");
  const Long noPrint = addPerson("Не печатать", 0, "-");
  addSetUp([&](SetUpRecord& s) { s.LNOPRINT = noPrint; });
  int win = openList();
  ASSERT_TRUE(namesAre(win, {"Иванов И.И.", "Не печатать"}));
  auto page = driver.control(win, "?BROWSE:1").page;
  EXPECT_EQ(page.rows[0].cells[1].icon, "");
  EXPECT_EQ(page.rows[1].cells[1].icon, "emblem-unreadable");
  close(win);
}

TEST_F(Persons, APickerOpensAtTheNameAndLeavesTheChosenPerson) {
  for (const char* name : {"Антонов", "Борисов", "Васильев", "Григорьев"}) addPerson(name);
  std::atomic<int> response = 0;
  std::string chosen;
  int t = startThread([&] {
    Liza().rec.NAME = "Васильев";
    response = ui::callProcedure(Browse_Liza, ui::request::Select);
    chosen = Liza().rec.NAME.str();
  });
  int win = driver.waitWindow("Ответственные лица");
  EXPECT_FALSE(driver.control(win, "?SELECT").hidden);
  ASSERT_TRUE(driver.waitUntil([&] {
    auto page = driver.control(win, "?BROWSE:1").page;
    return page.selected > 0 && page.rows[size_t(page.selected - 1)].cells[0].text == "Васильев";
  }));
  driver.press(win, "?SELECT");
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(response, ui::response::Completed);
  EXPECT_EQ(chosen, "Васильев");
}

TEST_F(Persons, AViewedListOpensNoCard) {
  addPerson("Иванов И.И.");
  int win = openList(ui::request::View);
  for (const char* b : {"?INSERT", "?CHANGE", "?DELETE", "?COPY", "?VIEW"})
    EXPECT_TRUE(driver.control(win, b).hidden) << b;
  close(win);
}

}  // namespace
