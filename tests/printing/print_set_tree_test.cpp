// The print sets' tree through the driver: a set's look before and after its
// first form, a form moved to another set, a set deleted with its forms, and
// a new set given up leaving nothing.
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "printing/print_set_tree.h"
#include "tests/directories/directory_fixture.h"

namespace {

constexpr const char* kTree = "?RELTREE";

class PrintSetTree : public DirectoryTest {
 protected:
  int openTree() { return open(TreePrintNabor, 0, "Наборы для печати оперативных документов"); }
  ui::ListPage page(int win) { return driver.control(win, kTree).page; }
  // Every form as "set:kind", in the sets' and the forms' order.
  std::vector<std::string> forms() {
    return stored<PrintNaborRecord>(PrintNabor, PNB::BYNUMBER, [](const PrintNaborRecord& r) {
      return std::to_string(r.NUMBER) + ":" + std::to_string(r.REPORTNAME);
    });
  }
};

TEST_F(PrintSetTree, ASetWithoutFormsShowsOpenUntilItsFirstFormIsAdded) {
  addPrintSet("Отгрузка", {{1, 1}, {6, 2}}, 1);
  const Long empty = addPrintSet("Пустой", {}, 2);
  int win = openTree();
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "-2 Отгрузка", "2 Пустой"}));
  const auto rows = page(win).rows;
  EXPECT_EQ(rows[1].cells[0].color, 0x800080u);  // closed with forms: purple
  EXPECT_EQ(rows[1].cells[0].icon, "folder");
  EXPECT_EQ(rows[2].cells[0].color, 0x000080u);  // nothing under it: open, dark red
  EXPECT_EQ(rows[2].cells[0].icon, "folder-open");

  chooseRow(win, kTree, 3);
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить отчет в набор ?");
  driver.chooseItem(card, "?PNB:REPORTNAME", 3);  // "Счет"
  driver.set(card, "?PNB:KOLVO", "3");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "-2 Отгрузка", "-2 Пустой"}));
  EXPECT_EQ(selectedText(win, kTree), " Пустой");
  driver.press(win, "?EXPAND");
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Отгрузка", "3 [001] Счет-фактура",
                              "3 [002] Товарная накладная", "2 Пустой", "3 [003] Счет"}));
  EXPECT_EQ(page(win).rows[2].cells[0].icon, "x-office-document");
  close(win);
  EXPECT_EQ(forms(), (std::vector<std::string>{"1:1", "1:6", std::to_string(empty) + ":3"}));
}

TEST_F(PrintSetTree, AFormMovesToAnotherSetAndASetGoesWithItsForms) {
  addPrintSet("Отгрузка", {{1, 1}, {6, 2}}, 1);
  const Long other = addPrintSet("Прочее", {{9, 1}}, 2);
  int win = openTree();
  driver.press(win, "?EXPAND");
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Отгрузка", "3 [001] Счет-фактура",
                              "3 [002] Товарная накладная", "2 Прочее", "3 [001] Товарный чек"}));
  driver.activateRow(win, kTree, 4);
  int card = driver.waitWindow("Изменить отчет в наборе ?");
  driver.chooseItem(card, "?LOC:NAME", 2);  // "Прочее"
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Отгрузка", "3 [001] Счет-фактура", "2 Прочее",
                              "3 [001] Товарный чек", "3 [002] Товарная накладная"}));
  EXPECT_EQ(selectedText(win, kTree), " [002] Товарная накладная");

  chooseRow(win, kTree, 2);
  driver.press(win, "?DELETE");
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(treeShows(
      win, {"1 Наборы для печати", "2 Прочее", "3 [001] Товарный чек", "3 [002] Товарная накладная"}));
  close(win);
  EXPECT_EQ(forms(), (std::vector<std::string>{std::to_string(other) + ":9", std::to_string(other) + ":6"}));
}

TEST_F(PrintSetTree, ANewSetOnTheRootOrGivenUpLeavingNothing) {
  int win = openTree();
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати"}));
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить набор ?");
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  driver.press(win, "?INSERT");
  card = driver.waitWindow("Добавить набор ?");
  driver.set(card, "?NAB:NAME", "Возврат");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Возврат"}));
  EXPECT_EQ(selectedText(win, kTree), " Возврат");
  close(win);
  EXPECT_EQ(
      stored<NaborRecord>(Nabor, NAB::BY_NUMBER,
                          [](const NaborRecord& n) { return n.NAME.str() + " " + std::to_string(n.NUMBER); }),
      std::vector<std::string>{"Возврат 1"});
}

// Insert and Delete on the tree do what the buttons beside it do, as in
// every other list of the program.
TEST_F(PrintSetTree, InsertAndDeleteKeysActAsTheButtons) {
  addPrintSet("Отгрузка", {}, 1);
  int win = openTree();
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Отгрузка"}));
  chooseRow(win, kTree, 1);
  driver.key(win, key::Insert, kTree);
  int card = driver.waitWindow("Добавить набор ?");
  driver.set(card, "?NAB:NAME", "Возврат");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Отгрузка", "2 Возврат"}));
  chooseRow(win, kTree, 2);
  driver.key(win, key::Delete, kTree);
  driver.answer(driver.waitMessage("Подтвердите Удаление"), ui::button::Yes);
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Возврат"}));
  close(win);
}

// Forms added to a new set are written at once under its number; giving the
// set up takes them along, so the next new set starts empty.
TEST_F(PrintSetTree, ANewSetGivenUpTakesItsFormsAlong) {
  int win = openTree();
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати"}));
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить набор ?");
  driver.set(card, "?NAB:NAME", "Черновик");
  driver.press(card, "?INSERT");
  int form = driver.waitWindow("Добавить отчет в набор ?");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.press(card, "?CANCEL");
  driver.answer(driver.waitMessage("Изменения будут потеряны!"), ui::button::Yes);
  driver.waitClosed(card);
  // The card's procedure takes them along as its window closes.
  EXPECT_TRUE(driver.waitUntil([&] { return forms().empty(); }));

  driver.press(win, "?INSERT");
  card = driver.waitWindow("Добавить набор ?");
  driver.set(card, "?NAB:NAME", "Отгрузка");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "2 Отгрузка"}));
  close(win);
  EXPECT_TRUE(forms().empty());
}

// A form's position is a number from 1 to 250: past the last one a new form
// takes the first free position, and a set with every position taken says so.
TEST_F(PrintSetTree, ANewFormStaysWithinItsPositions) {
  const Long set = addPrintSet("Отгрузка", {{1, 1}}, 1);
  // Forms of `kind` at the positions from `first` to `last`, one copy each.
  auto addForms = [&](int first, int last, Byte kind) {
    onThread([&] {
      auto& forms = PrintNabor();
      ASSERT_EQ(forms.open(), Status::Ok);
      for (int p = first; p <= last; ++p) {
        forms.clear();
        forms.rec.NUMBER = set;
        forms.rec.PRIORITET = Byte(p);
        forms.rec.REPORTNAME = kind;
        forms.rec.KOLVO = 1;
        ASSERT_EQ(forms.insert(), Status::Ok);
      }
    });
  };
  // The last position, as an older copy of the program may have left it.
  addForms(250, 250, 6);
  int win = openTree();
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "-2 Отгрузка"}));
  chooseRow(win, kTree, 2);
  driver.press(win, "?INSERT");
  int card = driver.waitWindow("Добавить отчет в набор ?");
  EXPECT_EQ(driver.value(card, "?PNB:PRIORITET"), "2");
  driver.press(card, "?OK");
  driver.waitClosed(card);
  close(win);
  EXPECT_EQ(stored<PrintNaborRecord>(PrintNabor, PNB::BYNUMBER,
                                     [](const PrintNaborRecord& r) { return std::to_string(r.PRIORITET); }),
            (std::vector<std::string>{"1", "2", "250"}));

  addForms(3, 249, 3);
  win = openTree();
  ASSERT_TRUE(treeShows(win, {"1 Наборы для печати", "-2 Отгрузка"}));
  chooseRow(win, kTree, 2);
  driver.press(win, "?INSERT");
  int box = driver.waitMessage("Сообщение");
  EXPECT_EQ(driver.messageText(box), " В наборе «Отгрузка» уже 250 отчетов:\nновому отчету нет номера !");
  driver.dismiss(box);
  close(win);
  EXPECT_EQ(
      stored<PrintNaborRecord>(PrintNabor, PNB::BYNUMBER, [](const PrintNaborRecord&) { return ""; }).size(),
      250u);
}

}  // namespace
