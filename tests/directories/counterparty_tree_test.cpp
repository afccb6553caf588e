// The tree of counterparties by kind through the driver: opening and
// closing kinds by keys, boxes and buttons, the look of each row, actions
// that open the counterparty's card, the moves the card leaves, and what
// other windows changed shown when the tree has the focus again.
#include <string>
#include <vector>

#include "directories/counterparty_tree.h"
#include "platform/ui/events.h"
#include "platform/ui/keys.h"
#include "platform/ui/toolbar_dispatcher.h"
#include "tests/directories/directory_fixture.h"

namespace {

constexpr const char* kTree = "?RELTREE";

class CounterpartyTree : public DirectoryTest {
 protected:
  int openTree() {
    thread_ = startThread([] { Tree_Client(); });
    int win = driver.waitWindow("Контрагенты по видам");
    driver.waitUntil([&] { return !page(win).rows.empty(); });
    return win;
  }
  void closeTree(int win) {
    driver.closeBox(win);
    driver.waitClosed(win);
    ASSERT_TRUE(ended(thread_));
  }
  ui::ListPage page(int win) { return driver.control(win, kTree).page; }
  // The frame's toolbar button pressed for the tree's thread.
  void toolbar(int command) {
    Event e;
    e.code = event::Accepted;
    e.control = command;
    post(thread_, e);
  }
  // Two kinds in priority order with their counterparties and one without.
  void addKinds() {
    buyers = addKind("Покупатели");
    addKind("Банки");
    suppliers = addKind("Поставщики");
    addClient("ООО Бета", [&](ClientsRecord& c) { c.CVID = buyers; });
    addClient("ООО Альфа", [&](ClientsRecord& c) {
      c.CVID = buyers;
      c.INN = "7707083893";
    });
    addClient("ЗАО Черный", [&](ClientsRecord& c) {
      c.CVID = suppliers;
      c.BLACKLIS = 1;
    });
  }
  const std::vector<std::string> closed = {"1 Виды контрагентов", "-2 Покупатели", "2 Банки",
                                           "-2 Поставщики"};
  Long buyers = 0, suppliers = 0;
  int thread_ = 0;
};

TEST_F(CounterpartyTree, AnEmptyDirectoryShowsTheRootAloneAndInsertsNothing) {
  int win = openTree();
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов"}));
  driver.press(win, "?INSERT");
  driver.press(win, "?EXPAND");
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов"}));
  EXPECT_EQ(backend.screen().windows().size(), 1u) << "no card opened";
  closeTree(win);
}

TEST_F(CounterpartyTree, OpensClosedWithTheKindsClosedInTheirLook) {
  addKinds();
  int win = openTree();
  ASSERT_TRUE(treeShows(win, closed));
  auto rows = page(win).rows;
  EXPECT_EQ(rows[0].cells[0].icon, "user-bookmarks");
  EXPECT_EQ(rows[1].cells[0].color, 0x800080u);  // closed with something under it: purple
  EXPECT_EQ(rows[1].cells[0].icon, "folder");
  EXPECT_TRUE(rows[1].hasChildren);
  EXPECT_EQ(rows[2].cells[0].color, 0x000080u);  // nothing under it: open, dark red
  EXPECT_EQ(rows[2].cells[0].icon, "folder-open");
  EXPECT_FALSE(rows[2].hasChildren);
  closeTree(win);
}

TEST_F(CounterpartyTree, KindsOpenAndCloseByKeysBoxesAndButtons) {
  addKinds();
  int win = openTree();
  ASSERT_TRUE(treeShows(win, closed));
  chooseRow(win, kTree, 2);
  driver.key(win, key::Ctrl | key::Right, kTree);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Альфа ИНН 7707083893",
                              "3 ООО Бета", "2 Банки", "-2 Поставщики"}));
  EXPECT_EQ(page(win).rows[1].cells[0].icon, "folder-open");
  // The black-listed counterparty: grey, with its mark.
  driver.expandRow(win, kTree, 6, true);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Альфа ИНН 7707083893",
                              "3 ООО Бета", "2 Банки", "2 Поставщики", "3 ЗАО Черный"}));
  EXPECT_EQ(page(win).rows[6].cells[0].color, 0x808080u);
  EXPECT_EQ(page(win).rows[6].cells[0].icon, "emblem-unreadable");
  EXPECT_EQ(page(win).rows[2].cells[0].color, ui::kNoColor);
  EXPECT_EQ(page(win).rows[2].cells[0].icon, "x-office-address-book");
  chooseRow(win, kTree, 2);
  driver.key(win, key::Ctrl | key::Left, kTree);
  ASSERT_TRUE(
      treeShows(win, {"1 Виды контрагентов", "-2 Покупатели", "2 Банки", "2 Поставщики", "3 ЗАО Черный"}));
  driver.expandRow(win, kTree, 4, false);
  ASSERT_TRUE(treeShows(win, closed));
  // A kind with nothing under it: closing does nothing until it was opened;
  // opened and closed again it shows closed.
  chooseRow(win, kTree, 3);
  driver.key(win, key::Ctrl | key::Left, kTree);
  driver.key(win, key::Ctrl | key::Right, kTree);
  driver.key(win, key::Ctrl | key::Left, kTree);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "-2 Покупатели", "-2 Банки", "-2 Поставщики"}));
  EXPECT_EQ(page(win).rows[2].cells[0].color, 0x800080u);
  driver.press(win, "?EXPAND");
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Альфа ИНН 7707083893",
                              "3 ООО Бета", "2 Банки", "2 Поставщики", "3 ЗАО Черный"}));
  driver.press(win, "?CONTRACT");
  ASSERT_TRUE(treeShows(win, closed));
  closeTree(win);
}

TEST_F(CounterpartyTree, InsertIntoAClosedKindKeepsItClosedAndTheSelection) {
  addKinds();
  int win = openTree();
  ASSERT_TRUE(treeShows(win, closed));
  chooseRow(win, kTree, 4);  // "Поставщики", closed
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  EXPECT_EQ(driver.value(card, "?LOC:NCVID"), std::to_string(suppliers));
  driver.set(card, "?CLI:PAY", "ООО Новый");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, closed));
  EXPECT_EQ(selectedText(win, kTree), " Поставщики");
  // Into the open one: the new counterparty is selected. Inserting on a
  // counterparty's row inserts into its kind.
  driver.expandRow(win, kTree, 2, true);
  chooseRow(win, kTree, 3);
  driver.press(win, "?INSERT");
  card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  EXPECT_EQ(driver.value(card, "?LOC:NCVID"), std::to_string(buyers));
  driver.set(card, "?CLI:PAY", "ООО Бэ");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Альфа ИНН 7707083893",
                              "3 ООО Бета", "3 ООО Бэ", "2 Банки", "-2 Поставщики"}));
  EXPECT_EQ(selectedText(win, kTree), " ООО Бэ");
  // Given up: nothing stays behind.
  driver.press(win, "?INSERT");
  card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  closeTree(win);
  EXPECT_EQ(stored<ClientsRecord>(Clients, CLI::BY_NUMBER, [](auto& c) { return c.PAY.str(); }),
            (std::vector<std::string>{"ООО Бета", "ООО Альфа", "ЗАО Черный", "ООО Новый", "ООО Бэ"}));
}

TEST_F(CounterpartyTree, ChangeAndDeleteOpenTheCardOfACounterpartyOnly) {
  addKinds();
  int win = openTree();
  ASSERT_TRUE(treeShows(win, closed));
  for (const char* action : {"?CHANGE", "?DELETE"}) {
    chooseRow(win, kTree, 2);
    driver.press(win, action);
  }
  driver.activateRow(win, kTree, 2);
  driver.press(win, "?EXPAND");  // a last action, so that the ones before have been handled
  ASSERT_TRUE(driver.waitUntil([&] { return treeRows(win).size() == 7; }));
  EXPECT_EQ(backend.screen().windows().size(), 1u) << "no card opened on a kind";

  driver.activateRow(win, kTree, 4);  // "ООО Бета"
  int card = driver.waitWindow("Изменить данные о контрагенте ?  (ООО Бета)");
  driver.set(card, "?CLI:PAY", "ООО Гамма");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Альфа ИНН 7707083893",
                              "3 ООО Гамма", "2 Банки", "2 Поставщики", "3 ЗАО Черный"}));
  EXPECT_EQ(selectedText(win, kTree), " ООО Гамма");

  chooseRow(win, kTree, 3);
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Гамма", "2 Банки", "2 Поставщики",
                              "3 ЗАО Черный"}));
  closeTree(win);
}

TEST_F(CounterpartyTree, MovesOfTheCardGoOnOnTheRowReached) {
  addKinds();
  int win = openTree();
  ASSERT_TRUE(treeShows(win, closed));
  driver.expandRow(win, kTree, 2, true);
  chooseRow(win, kTree, 3);  // "ООО Альфа"
  driver.press(win, "?CHANGE");
  int card = driver.waitWindow("Изменить данные о контрагенте ?  (ООО Альфа)");
  // The next row of the level, opening the closed kind on the way down.
  toolbar(toolbar::PageDown);
  card = driver.waitWindow("Изменить данные о контрагенте ?  (ООО Бета)");
  toolbar(toolbar::PageDown);
  card = driver.waitWindow("Изменить данные о контрагенте ?  (ЗАО Черный)");
  // Back to the counterparty's kind: a kind opens no card, the moves end.
  toolbar(toolbar::Top);
  driver.waitClosed(card);
  ASSERT_TRUE(driver.waitUntil([&] { return selectedText(win, kTree) == " Поставщики"; }));
  EXPECT_EQ(treeRows(win).back(), "3 ЗАО Черный");
  // The card's Insert: saved, then a new counterparty of the same kind.
  driver.activateRow(win, kTree, 7);  // "ЗАО Черный"
  card = driver.waitWindow("Изменить данные о контрагенте ?  (ЗАО Черный)");
  driver.set(card, "?CLI:NAME", "Черный");
  toolbar(toolbar::Insert);
  card = driver.waitWindow("Добавить нового контрагента ?  (New)");
  EXPECT_EQ(driver.value(card, "?LOC:NCVID"), std::to_string(suppliers));
  driver.set(card, "?CLI:PAY", "ЗАО Белый");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(driver.waitUntil([&] { return selectedText(win, kTree) == " ЗАО Белый"; }));
  closeTree(win);
  EXPECT_EQ(client(3).NAME.str(), "Черный");
}

TEST_F(CounterpartyTree, WhatOtherWindowsChangedShowsWhenTheTreeHasTheFocusAgain) {
  addKinds();
  int win = openTree();
  driver.expandRow(win, kTree, 2, true);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Альфа ИНН 7707083893",
                              "3 ООО Бета", "2 Банки", "-2 Поставщики"}));
  chooseRow(win, kTree, 4);
  driver.focus(win, kTree);
  driver.deactivate(win);
  addClient("ООО Аврора", [&](ClientsRecord& c) { c.CVID = buyers; });
  driver.focus(win, kTree);
  ASSERT_TRUE(treeShows(win, {"1 Виды контрагентов", "2 Покупатели", "3 ООО Аврора",
                              "3 ООО Альфа ИНН 7707083893", "3 ООО Бета", "2 Банки", "-2 Поставщики"}));
  EXPECT_EQ(selectedText(win, kTree), " ООО Бета");
  closeTree(win);
}

TEST_F(CounterpartyTree, TheFontSizeSteps) {
  addKinds();
  int win = openTree();
  driver.set(win, "?LOC:FONTLISTSIZE", "24");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, kTree).font.size == 24; }));
  closeTree(win);
}

}  // namespace
