// Counterparty kinds edited in their list, through the driver.
#include <string>
#include <vector>

#include "core/program_state.h"
#include "directories/counterparty_kinds.h"
#include "tests/support/procedure_fixture.h"
#include "platform/store/view_reader.h"
#include "platform/ui/keys.h"

namespace {

// Runs the list of counterparty kinds on its own thread and edits its rows in place through the
// driver. Tests seed kinds with add(), open the window, move the cell editor about and wait on
// fresh snapshots of the page until it arrives. An editor row of 0 means that nothing is being
// edited; rows and columns count from 1, while the cells in a snapshot count from 0. The window is
// closed and its thread ended before stored() reads what was really written.
class CounterpartyKinds : public ProcedureTest {
 protected:
  int open() {
    // The thread is kept in the fixture because close() and the closing test wait for it to end.
    thread = startThread([] { Browse_CVid(); });
    int win = driver.waitWindow("Виды контрагентов");
    return win;
  }
  // "number name priority remark" of every kind, by name.
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    // ASSERT macros return from the enclosing function and so need a void one; the lambda provides
    // it, while stored() returns a vector. A failed open leaves the list empty.
    onThread([&] {
      auto& cvid = CVid();
      ASSERT_EQ(cvid.open(), Status::Ok);
      ViewReader v(cvid.file());
      // Name order makes the expected lists independent of the order of insertion. An empty remark
      // leaves a trailing blank, as in "2 Банки 2 ".
      v.order(CVI::BY_NAME);
      while (v.next())
        out.push_back(std::to_string(cvid.rec.NUMBER) + " " + cvid.rec.NAME.str() + " " +
                      std::to_string(cvid.rec.PRIORITET) + " " + cvid.rec.REMARK.str());
    });
    return out;
  }
  void add(const char* name, const std::string& remark) {
    onThread([name, remark] {
      auto& cvid = CVid();
      ASSERT_EQ(cvid.open(), Status::Ok);
      cvid.clear();
      cvid.rec.NAME = name;
      cvid.rec.REMARK = remark;
      // Name and remark are set before priming and are kept by it, while number and priority are
      // filled in. In an empty file the first kind gets 1 and 1, the second 2 and 2.
      ASSERT_EQ(cvid.primeRecord(true), Status::Ok);
      ASSERT_EQ(cvid.insert(), Status::Ok);
    });
  }
  // Each call takes a new snapshot, so waits must call it again inside their condition; a saved
  // copy would never change.
  ui::ControlSpec list(int win) { return driver.control(win, "?BROWSE:1"); }
  size_t rows(int win) { return list(win).page.rows.size(); }
  void close(int win) {
    // Suits only a window with no row being edited, because otherwise closing raises a question
    // that nobody here answers.
    driver.closeBox(win);
    ASSERT_TRUE(ended(thread));
  }
  int thread = 0;
};

TEST_F(CounterpartyKinds, FirstKindGetsPriorityOne) {
  int win = open();
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  EXPECT_EQ(list(win).page.editor.column, 1);
  // Cell 1 is column 2, the priority: it is proposed as soon as the row appears, before anything
  // is saved.
  EXPECT_EQ(list(win).page.rows[0].cells[1].text, "1");
  driver.editCell(win, "?BROWSE:1", "Покупатели", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 2; }));
  EXPECT_TRUE(list(win).page.editor.spin);
  // The driver itself refuses a value outside the spin's range, and the editor stays in the cell,
  // so the next line can type there again.
  EXPECT_THROW(driver.editCell(win, "?BROWSE:1", "0", key::Tab), ui::DriverError);  // 1 … 999999
  driver.editCell(win, "?BROWSE:1", "1", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 3; }));
  driver.editCell(win, "?BROWSE:1", "оптовые", key::Enter);
  // Enter in the last cell saves the row and ends the editing.
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Покупатели 1 оптовые"});
}

TEST_F(CounterpartyKinds, CopyKeepsNameAndRemarkWithNewNumberAndPriority) {
  // The order of adding fixes the numbers: "Поставщики" is 1 and "Банки" 2. Sorted by name they
  // swap places, which is why the row copied below is the second.
  add("Поставщики", "основные");
  add("Банки", "");
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 2; }));
  driver.chooseRow(win, "?BROWSE:1", 2);  // "Поставщики"
  driver.press(win, "?COPY");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row != 0; }));
  // Enter saves the whole row from its first cell; the copied remark need not be visited.
  driver.editCell(win, "?BROWSE:1", "Поставщики", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 3; }));
  close(win);
  // Two kinds may share a name. The copy takes the next free number and priority, 3 and 3, and
  // nothing else differs.
  EXPECT_EQ(stored(),
            (std::vector<std::string>{"2 Банки 2 ", "1 Поставщики 1 основные", "3 Поставщики 3 основные"}));
}

TEST_F(CounterpartyKinds, BlankNameSendsTheEditorBackAndWritesNothing) {
  add("Банки", "");
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 1; }));
  driver.press(win, "?CHANGE");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  // Tab lets the editor leave a blank name without complaint; the name is checked only when the
  // row is to be saved.
  driver.editCell(win, "?BROWSE:1", "", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 2; }));
  // The priority is changed from 1 to 2 so that a save made by mistake would show up in the stored
  // record.
  driver.editCell(win, "?BROWSE:1", "2", key::Enter);
  // Back in the name's cell, nothing saved.
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 1; }));
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Банки 1 "});
}

TEST_F(CounterpartyKinds, LongRemarkStaysWholeWhenItsCellIsNotChanged) {
  // The cell's editor holds 40 characters, so a remark of 100 cannot pass through it whole.
  std::string remark(100, 'x');
  add("Банки", remark);
  add("Прочие", "");
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 2; }));
  driver.press(win, "?CHANGE");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  // The name is really changed, so the row has to be written. The new name still sorts before
  // "Прочие", which keeps that kind in row 2.
  driver.editCell(win, "?BROWSE:1", "Банки и кредиты", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 2; }));
  driver.editCell(win, "?BROWSE:1", "1", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 3; }));
  EXPECT_EQ(list(win).page.editor.value, std::string(40, 'x'));
  // The 40 characters go back just as they were shown. Treating them as a new value would cut the
  // stored remark from 100 characters to 40.
  driver.editCell(win, "?BROWSE:1", std::string(40, 'x'), key::Down);
  // Saved, and the editor moved down to the same column of the next row.
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 2; }));
  EXPECT_EQ(list(win).page.editor.column, 3);
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  close(win);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1 Банки и кредиты 1 " + remark, "2 Прочие 2 "}));
}

TEST_F(CounterpartyKinds, KindNamedByACounterpartyCannotBeDeleted) {
  add("Банки", "");
  onThread([] {
    auto& clients = Clients();
    ASSERT_EQ(clients.open(), Status::Ok);
    clients.clear();
    clients.rec.PAY = "ООО Ромашка";
    // 1 is the number the kind added above has received; this reference is what blocks the
    // deletion.
    clients.rec.CVID = 1;
    ASSERT_EQ(clients.primeRecord(true), Status::Ok);
    ASSERT_EQ(clients.insert(), Status::Ok);
  });
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 1; }));
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  // The refusal comes only after the user has confirmed, so both boxes appear and both must be
  // dealt with.
  int refusal = driver.waitMessage("Ошибка удаления связанной записи");
  driver.dismiss(refusal);
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Банки 1 "});
}

}  // namespace

namespace {

TEST_F(CounterpartyKinds, SortedByNameAndAHeaderClickShowsThePriorityOrder) {
  // Priorities follow the order of adding: "Поставщики" 1, "Банки" 2, "Покупатели" 3. Neither
  // direction of that order matches the alphabetical one, so a click that changed nothing would be
  // noticed.
  add("Поставщики", "");
  add("Банки", "");
  add("Покупатели", "");
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 3; }));
  auto names = [&] {
    std::vector<std::string> out;
    for (auto& r : list(win).page.rows) out.push_back(r.cells[0].text);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Банки", "Покупатели", "Поставщики"}));
  driver.clickHeader(win, "?BROWSE:1", 2);
  // The names are compared only after the page reports its new sorting; before that the old rows
  // may still be shown.
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.sortColumn == 2; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Поставщики", "Банки", "Покупатели"}));
  driver.clickHeader(win, "?BROWSE:1", 2);  // the other way round
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.sortDescending; }));
  EXPECT_EQ(names(), (std::vector<std::string>{"Покупатели", "Банки", "Поставщики"}));
  close(win);
}

}  // namespace

// Editing in place as a user edits: the keys and the mouse move the editor
// within the row, leaving the row saves it, nothing typed is lost and no
// blank record is left behind.
namespace {

TEST_F(CounterpartyKinds, TabAndShiftTabWalkTheCellsAndClicksMoveTheEditorWithinTheRow) {
  int win = open();
  driver.key(win, key::Insert, "?BROWSE:1");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  driver.editCell(win, "?BROWSE:1", "Покупатели", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 2; }));
  // This 7 is replaced by 8 when the editor comes back to the cell, so the stored record tells
  // which value lasted.
  driver.editCell(win, "?BROWSE:1", "7", key::Tab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 3; }));
  driver.editCell(win, "?BROWSE:1", "розница", key::Backtab);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 2; }));
  // The remark is already in the row's cell though the record is not saved yet: moving within the
  // row keeps what was typed.
  EXPECT_EQ(list(win).page.rows[0].cells[2].text, "розница");
  // A click on the name's cell takes the editor there, the priority kept.
  driver.clickCell(win, "?BROWSE:1", 1, 1, "8");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.column == 1; }));
  EXPECT_EQ(list(win).page.editor.value, "Покупатели");
  driver.editCell(win, "?BROWSE:1", "Покупатели", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Покупатели 8 розница"});
}

TEST_F(CounterpartyKinds, AClickOnAnotherRowSavesTheEditedRowAndGoesThere) {
  add("Банки", "");
  add("Поставщики", "");
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 2; }));
  driver.press(win, "?CHANGE");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  // The last argument is the text in the editor at the moment of the click. It belongs to row 1,
  // which is being edited, not to the clicked row 2.
  driver.clickCell(win, "?BROWSE:1", 2, 1, "Банки и кредиты");
  // The click saves and selects but does not open an editor in the row it lands on.
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  EXPECT_EQ(list(win).page.selected, 2);
  close(win);
  EXPECT_EQ(stored(), (std::vector<std::string>{"1 Банки и кредиты 1 ", "2 Поставщики 2 "}));
}

TEST_F(CounterpartyKinds, WhatWasTypedBeforeTheFocusLeftIsSavedByTheNextButton) {
  int win = open();
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  // The user types, then clicks "Добавить": the editor lost the focus first.
  driver.editCell(win, "?BROWSE:1", "Покупатели", key::MouseLeft);
  // Pressing the button again first saves the row in progress and then opens another, so two rows
  // are shown.
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 2 && list(win).page.editor.row != 0; }));
  // Giving up the second, still blank row must remove it; just one record is expected below.
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Покупатели 1 "});
}

TEST_F(CounterpartyKinds, ClosingWhileARowIsEditedAsksAndNoLeavesNothingBehind) {
  struct Case {
    int answer;
    std::vector<std::string> stored;
  };
  for (const Case& c : {Case{ui::button::No, {}}, Case{ui::button::Yes, {"1 Покупатели 1 "}}}) {
    // Emptying the file before each case keeps them independent, so the kind saved after "Да" gets
    // number and priority 1.
    onThread([] {
      auto& cvid = CVid();
      ASSERT_EQ(cvid.open(), Status::Ok);
      cvid.file().setOrder(CVI::BY_NAME);
      while (cvid.file().next() == Status::Ok) ASSERT_EQ(cvid.deleteRecord(), Status::Ok);
    });
    int win = open();
    driver.press(win, "?INSERT");
    ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
    // Leaving by the mouse puts the text into the row without saving it, so the row is still being
    // edited when the window is closed.
    driver.editCell(win, "?BROWSE:1", "Покупатели", key::MouseLeft);
    driver.closeBox(win);
    // The window waits for this answer before it ends, so the fixture's close() is not used here.
    driver.answer(driver.waitMessage("Сохранение записи"), c.answer);
    ASSERT_TRUE(ended(thread));
    EXPECT_EQ(stored(), c.stored);
  }
}

TEST_F(CounterpartyKinds, ACellRefusesACharacterItsFieldCannotHold) {
  int win = open();
  driver.press(win, "?INSERT");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  driver.editCell(win, "?BROWSE:1", "Müller", key::Enter);
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " Символ «ü» не может быть записан в это поле !");
  driver.answer(box, ui::button::Ok);
  // After the notice the editor is still in the same row, and the name can be corrected without
  // starting again.
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  // The same name in Cyrillic letters fits the field, and Enter now saves it.
  driver.editCell(win, "?BROWSE:1", "Мюллер", key::Enter);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  close(win);
  EXPECT_EQ(stored(), std::vector<std::string>{"1 Мюллер 1 "});
}

TEST_F(CounterpartyKinds, InsertDeleteAndCtrlEnterAreTheListsOwnKeys) {
  add("Банки", "");
  int win = open();
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 1; }));
  // Ctrl+Enter edits the selected row, which is the only one here.
  driver.key(win, key::Ctrl | key::Enter, "?BROWSE:1");
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 1; }));
  // The editing is given up first, so that Delete goes to the list and not to a cell's editor.
  driver.editCell(win, "?BROWSE:1", "", key::Esc);
  ASSERT_TRUE(driver.waitUntil([&] { return list(win).page.editor.row == 0; }));
  driver.key(win, key::Delete, "?BROWSE:1");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  // No counterparty names this kind, so after the confirmation the row goes without a refusal.
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win) == 0; }));
  close(win);
  EXPECT_TRUE(stored().empty());
}

}  // namespace
