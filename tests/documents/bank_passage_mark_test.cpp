// The bank passage mark from the payment order list: the date alone or with
// its expense statement, the mark taken away, a second statement asked for,
// another program holding the file and a write that fails.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/store/table_sql.h"
#include "platform/ui/keys.h"
#include "tests/documents/payment_orders_fixture.h"
#include "tests/support/next_start.h"
#include "tests/support/no_access.h"
#include "tests/support/raw_store.h"
#include "tests/support/refusal.h"

namespace fs = std::filesystem;

namespace {

class BankPassageMark : public PaymentOrdersTest {
 protected:
  // Order 1 of 4 March (Sunday) to Альфа for 1000.00, not passed; order 2
  // passed on 2 March. The list opens on them (the period from 1 March).
  int openTwo() {
    addSetUp([](SetUpRecord& s) { s.PERIOD = 93; });
    alpha = addClient("Альфа");
    addOrder(4, "1000.00", [&](PlatRecord& p) {
      p.POTREB = alpha;
      p.PAY = 7;
      p.VID = 3;
    });
    addOrder(1, "20.00", [](PlatRecord& p) { p.D_BANK = Date::fromYmd(2007, 3, 2); });
    int win = openList();
    EXPECT_TRUE(numbersAre(win, {"0002", "0001"}));
    return win;
  }
  // F12 on an order: the dialog.
  int markDialog(int win, const std::string& nomer) {
    chooseOrder(win, nomer);
    driver.key(win, key::F12, "?BROWSE:1");
    return driver.waitWindow("Вопрос");
  }
  // Marks order 1 on `date`, with the statement or without.
  void mark(int win, const char* date, bool statement) {
    int dialog = markDialog(win, "0001");
    driver.set(dialog, "?PLA:D_BANK", date);
    if (statement) driver.press(dialog, "?LOC:FB");
    driver.press(dialog, "?OK");
    driver.waitClosed(dialog);
  }
  // Takes the mark of order 1 away.
  void unmark(int win) {
    int dialog = markDialog(win, "0001");
    driver.press(dialog, "?OK");
    driver.waitClosed(dialog);
    ASSERT_TRUE(driver.waitUntil([&] { return rows(win)[1][3].empty(); }));
  }
  // Every message box answered, No to a question, until `win` closes: the
  // caption and text of each. With `dataFree`, whether another copy of the
  // program took the write lock while each stood.
  std::vector<std::string> answerUntilClosed(int win, std::vector<bool>* dataFree = nullptr) {
    std::vector<std::string> said;
    for (;;) {
      int box = 0;
      driver.waitUntil([&] {
        for (auto& w : backend.screen().windows())
          if (w.kind == ui::WindowKind::Message) box = w.id;
        return box != 0 || !driver.isOpen(win);
      });
      if (box == 0) return said;
      ui::WindowSpec spec = driver.window(box);
      said.push_back(spec.title + "|" + driver.messageText(box));
      if (dataFree) {
        RawStore other(kDatabaseFileName);
        dataFree->push_back(other.holdWriteLock());
        other.release();
      }
      bool no = false;
      for (auto& c : spec.controls) no = no || c.id == ui::button::No;
      driver.answer(box, no ? ui::button::No : spec.controls.back().id);
      driver.waitClosed(box);
    }
  }
  const std::string kStatement = "15.03.2007 1 1 0 1000.00 1|На основании № 1 от 4.03.2007 г.";
  Long alpha = 0;
};

TEST_F(BankPassageMark, TheDateWithItsStatement) {
  int win = openTwo();
  int dialog = markDialog(win, "0001");
  EXPECT_EQ(driver.text(dialog, "?PLA:D_BANK"), "15.03.2007");  // the working date
  EXPECT_FALSE(driver.control(dialog, "?PLA:D_BANK").disabled);
  EXPECT_FALSE(driver.control(dialog, "?LOC:FB").hidden);
  EXPECT_EQ(driver.value(dialog, "?LOC:FB"), "0");
  driver.press(dialog, "?LOC:FB");
  driver.press(dialog, "?OK");
  driver.waitClosed(dialog);
  EXPECT_TRUE(driver.waitUntil([&] { return rows(win)[1][3] == "15.03.2007"; }));
  closeList(win);
  EXPECT_EQ(orders(), (std::vector<std::string>{"1 04.03.2007 15.03.2007 1000.00 0",
                                                "2 01.03.2007 02.03.2007 20.00 0"}));
  EXPECT_EQ(statements(), std::vector<std::string>{kStatement});
  // The statement's parties and kind are the order's.
  std::vector<std::string> parties = stored<BankRecord>(Bank, BAN::BY_NUMBER, [](const BankRecord& b) {
    return std::to_string(b.PAY) + " " + std::to_string(b.VID) + " " + std::to_string(b.YEAR);
  });
  EXPECT_EQ(parties, std::vector<std::string>{"7 3 2007"});
  // Everything the path added is still there when the program starts again.
  EXPECT_EQ(LostAtNextStart(folder()), "");
}

TEST_F(BankPassageMark, TheDateAloneAndTakenAwayAgain) {
  int win = openTwo();
  mark(win, "16.03.2007", /*statement=*/false);
  EXPECT_TRUE(driver.waitUntil([&] { return rows(win)[1][3] == "16.03.2007"; }));
  EXPECT_EQ(statements(), std::vector<std::string>{});
  // Taking the mark away: no date to choose, no statement to make.
  int dialog = markDialog(win, "0001");
  EXPECT_TRUE(driver.control(dialog, "?PLA:D_BANK").disabled);
  EXPECT_TRUE(driver.control(dialog, "?LOC:FB").hidden);
  EXPECT_TRUE(driver.control(dialog, "?BCALEND1").hidden);
  driver.press(dialog, "?OK");
  driver.waitClosed(dialog);
  EXPECT_TRUE(driver.waitUntil([&] { return rows(win)[1][3].empty(); }));
  closeList(win);
  EXPECT_EQ(orders()[0], "1 04.03.2007 - 1000.00 0");
}

TEST_F(BankPassageMark, CancelLeavesEverything) {
  int win = openTwo();
  int dialog = markDialog(win, "0001");
  driver.press(dialog, "?LOC:FB");
  driver.press(dialog, "?CANCEL");
  driver.waitClosed(dialog);
  // The order on screen is as stored: its F12 asks to mark it again.
  dialog = markDialog(win, "0001");
  EXPECT_FALSE(driver.control(dialog, "?PLA:D_BANK").disabled);
  driver.press(dialog, "?CANCEL");
  driver.waitClosed(dialog);
  closeList(win);
  EXPECT_EQ(orders()[0], "1 04.03.2007 - 1000.00 0");
  EXPECT_EQ(statements(), std::vector<std::string>{});
}

TEST_F(BankPassageMark, RemovalKeepsTheStatementAndASecondOneIsAskedFor) {
  int win = openTwo();
  mark(win, "15.03.2007", true);
  unmark(win);  // the statement stays
  EXPECT_EQ(statements(), std::vector<std::string>{kStatement});
  // Marked again with a statement: asked, No by default; No writes the date only.
  int dialog = markDialog(win, "0001");
  driver.press(dialog, "?LOC:FB");
  driver.press(dialog, "?OK");
  int ask = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(ask),
            " По этому документу уже сформирована выписка из банка (На основании № 1 от 4.03.2007 г.) !\n"
            " Сформировать еще одну выписку ?");
  driver.answer(ask, ui::button::No);
  driver.waitClosed(dialog);
  EXPECT_TRUE(driver.waitUntil([&] { return rows(win)[1][3] == "15.03.2007"; }));
  EXPECT_EQ(statements(), std::vector<std::string>{kStatement});
  // Yes makes the second one.
  unmark(win);
  dialog = markDialog(win, "0001");
  driver.press(dialog, "?LOC:FB");
  driver.press(dialog, "?OK");
  driver.answer(driver.waitMessage("Вопрос"), ui::button::Yes);
  driver.waitClosed(dialog);
  closeList(win);
  EXPECT_EQ(statements(), (std::vector<std::string>{kStatement, kStatement}));
}

TEST_F(BankPassageMark, AnotherProgramHoldingTheFileChangesNothing) {
  int win = openTwo();
  onThread([] { ASSERT_EQ(Bank().open(), Status::Ok); });  // the table is there before the lock is
  RawStore other(kDatabaseFileName);
  ASSERT_TRUE(other.holdWriteLock());
  int dialog = markDialog(win, "0001");
  driver.press(dialog, "?LOC:FB");
  driver.press(dialog, "?OK");
  EXPECT_EQ(answerUntilClosed(dialog), std::vector<std::string>{"Сообщение|" + noAccessTold()});
  other.release();
  // Nothing was written, and the list shows the order as it is.
  EXPECT_TRUE(driver.waitUntil([&] { return rows(win)[1][3].empty(); }));
  closeList(win);
  EXPECT_EQ(orders()[0], "1 04.03.2007 - 1000.00 0");
  EXPECT_EQ(statements(), std::vector<std::string>{});
}

// A write refused inside the transaction: neither the date nor the statement
// stays, and the failure is told once the transaction is over, the data free
// for other copies of the program meanwhile. Trying the numbering again
// inside it could not help, and is not offered.
class BankPassageFailure : public BankPassageMark, public ::testing::WithParamInterface<const char*> {};

TEST_P(BankPassageFailure, WritesNeitherRecord) {
  int win = openTwo();
  const std::string refused = GetParam();
  onThread([&] {
    auto& t = refused == "INSERT" ? static_cast<TableObject&>(Bank()) : static_cast<TableObject&>(Plat());
    ASSERT_EQ(t.open(), Status::Ok);
    const TableDesc& desc = refused == "INSERT" ? BankTable : PlatTable;
    ASSERT_EQ(refuseWrites(*t.file().database(), "refuse", refused, tableSql(desc)->table), SQLITE_OK);
  });
  int dialog = markDialog(win, "0001");
  driver.press(dialog, "?LOC:FB");
  driver.press(dialog, "?OK");
  // The store tells the failure once, in its own words.
  std::vector<bool> dataFree;
  const std::vector<std::string> said = answerUntilClosed(dialog, &dataFree);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0].substr(0, said[0].find('|')),
            refused == "INSERT" ? "Ошибка добавления записи" : "Ошибка записи");
  EXPECT_EQ(dataFree, std::vector<bool>{true});
  closeList(win);
  EXPECT_EQ(orders()[0], "1 04.03.2007 - 1000.00 0");
  EXPECT_EQ(statements(), std::vector<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(Writes, BankPassageFailure, ::testing::Values("INSERT", "UPDATE"));

}  // namespace
