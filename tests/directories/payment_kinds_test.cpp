// Payment kinds edited in their list, through the driver.
#include <string>
#include <vector>

#include "core/program_state.h"
#include "directories/payment_kinds.h"
#include "tests/support/procedure_fixture.h"
#include "platform/store/view_reader.h"
#include "platform/ui/keys.h"

namespace {

class PaymentKinds : public ProcedureTest {
 protected:
  int open(int request = 0) {
    thread = startThread([request] {
      PendingRequest = Byte(request);
      Browse_Chem();
    });
    return driver.waitWindow("Виды платежей");
  }
  // The kinds as stored, by name: "number name".
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    onThread([&] {
      auto& chem = Chem();
      ASSERT_EQ(chem.open(), Status::Ok);
      ViewReader v(chem.file());
      v.order(CHE::BY_NAME);
      while (v.next()) out.push_back(std::to_string(chem.rec.NUMBER) + " " + chem.rec.NAME.str());
    });
    return out;
  }
  void add(const char* name) {
    onThread([name] {
      auto& chem = Chem();
      ASSERT_EQ(chem.open(), Status::Ok);
      chem.clear();
      chem.rec.NAME = name;
      ASSERT_EQ(chem.primeRecord(true), Status::Ok);
      ASSERT_EQ(chem.insert(), Status::Ok);
    });
  }
  std::vector<std::string> shown(int win) {
    std::vector<std::string> out;
    for (auto& r : driver.control(win, "?BROWSE:1").page.rows) out.push_back(r.cells[0].text);
    return out;
  }
  void close(int win) {
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
  int thread = 0;
};

TEST_F(PaymentKinds, EmptyListDisablesCopyAndInsertEditsANewRowNumberedOne) {
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?COPY").disabled; }));
  EXPECT_TRUE(driver.control(win, "?CHANGE").disabled);
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row == 1; }));
  driver.editCell(win, "?BROWSE:1", "Почтой", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?COPY").disabled; }));
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.editor.row, 0);
  EXPECT_EQ(shown(win), std::vector<std::string>{"Почтой"});
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Почтой"});
}

TEST_F(PaymentKinds, CopyGivesTheSameTextWithTheNextNumber) {
  add("Телеграфом");
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return shown(win).size() == 1; }));
  driver.press(win, "?COPY");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row != 0; }));
  EXPECT_EQ(driver.control(win, "?BROWSE:1").page.editor.value, "Телеграфом");
  driver.editCell(win, "?BROWSE:1", "Телеграфом", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return shown(win).size() == 2; }));
  EXPECT_EQ(shown(win), (std::vector<std::string>{"Телеграфом", "Телеграфом"}));
  close(win);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1 Телеграфом", "2 Телеграфом"}));
}

TEST_F(PaymentKinds, BlankTextKeepsTheEditorAndEscRemovesTheNewRow) {
  int win = open();
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row == 1; }));
  driver.editCell(win, "?BROWSE:1", "", key::Enter);
  driver.editCell(win, "?BROWSE:1", "", key::Down);
  // Still editing: the required text is missing, nothing was written.
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.editor.row == 1; }));
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.empty(); }));
  close(win);
  EXPECT_TRUE(stored().empty());
}

TEST_F(PaymentKinds, KindNamedByTheSettingsCannotBeDeleted) {
  add("Электронно");
  onThread([] {
    auto& setup = ::SetUp();
    ASSERT_EQ(setup.open(), Status::Ok);
    setup.clear();
    setup.rec.CHEM_VID = 1;
    ASSERT_EQ(setup.primeRecord(true), Status::Ok);
    ASSERT_EQ(setup.insert(), Status::Ok);
  });
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return shown(win).size() == 1; }));
  driver.press(win, "?DELETE");
  int confirm = driver.waitMessage("Подтвердите Удаление");
  driver.answer(confirm, ui::button::Yes);
  int refusal = driver.waitMessage("Ошибка удаления связанной записи");
  driver.dismiss(refusal);
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Электронно"});
}

TEST_F(PaymentKinds, ViewOnlyHasNoUpdateButtons) {
  add("Почтой");
  int win = open(6);
  ASSERT_TRUE(driver.waitUntil([&] { return shown(win).size() == 1; }));
  for (const char* b : {"?INSERT", "?CHANGE", "?DELETE", "?COPY"})
    EXPECT_TRUE(driver.control(win, b).hidden) << b;
  // The popup offers no update, only the columns' fitting.
  driver.key(win, key::MouseRight, "?BROWSE:1");
  int menu = driver.waitMenu();
  std::vector<std::string> items;
  for (auto& c : driver.window(menu).controls)
    if (c.text != "-") items.push_back(c.text);
  EXPECT_EQ(items, std::vector<std::string>{"Подогнать ширину колонок"});
  driver.closeBox(menu);
  close(win);
}

}  // namespace

namespace {

TEST_F(PaymentKinds, TypedCharactersLocateTheName) {
  for (const char* name : {"Почтой", "Срочно", "Телеграфом", "Электронно"}) add(name);
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return shown(win).size() == 4; }));
  auto selectedName = [&] {
    auto page = driver.control(win, "?BROWSE:1").page;
    return page.selected ? page.rows[size_t(page.selected - 1)].cells[0].text : std::string();
  };
  driver.typeInto(win, "?BROWSE:1", "Т");
  EXPECT_TRUE(driver.waitUntil([&] { return selectedName() == "Телеграфом"; }));
  driver.typeInto(win, "?BROWSE:1", "ы");  // nothing begins so: the selection stays
  driver.typeInto(win, "?BROWSE:1", "", /*backspace=*/true);
  driver.typeInto(win, "?BROWSE:1", "", true);
  EXPECT_TRUE(driver.waitUntil([&] { return selectedName() == "Почтой"; }));
  driver.typeInto(win, "?BROWSE:1", "с");  // case does not matter to the order
  EXPECT_TRUE(driver.waitUntil([&] { return selectedName() == "Срочно"; }));
  close(win);
}

}  // namespace
