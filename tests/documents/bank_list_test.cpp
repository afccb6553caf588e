// "Выписки из банка" as a user works it: the tabs, the rows' icons, the
// totals of every tab, copies, and posting with the paid sum of the stock
// document it pays (what the four payment lists share:
// payment_lists_test.cpp).
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/bank_form.h"
#include "documents/document_payments.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/stock_posting.h"
#include "platform/store/database.h"
#include "platform/store/table_sql.h"
#include "platform/store/transaction.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/bank_statements_fixture.h"
#include "tests/support/shared_value.h"
#include "tests/support/raw_store.h"
#include "tests/support/refusal.h"

namespace fs = std::filesystem;

namespace {

const Date kFeb28 = Date::fromYmd(2024, 2, 28), kMar1 = Date::fromYmd(2024, 3, 1),
           kMar2 = Date::fromYmd(2024, 3, 2), kMar4 = Date::fromYmd(2024, 3, 4),
           kMar5 = Date::fromYmd(2024, 3, 5), kMar6 = Date::fromYmd(2024, 3, 6);
constexpr const char* kNoAccess = " Нет доступа к данным для выполнения операции !";

class BankList : public BankStatementsTest {
 protected:
  // Posted and unposted receipts and expenses, a posted return, and a
  // receipt before the period: "№" 1 to 6 in this order.
  void addStatements() {
    const Statement all[] = {
        {kMar1, 2, 1, "100.00", goods, buyer},
        {kMar2, 1, 1, "40.00", goods, buyer},
        {kMar4, 2, 0, "7.50", goods},
        {kMar5, 1, 0, "2.25", services, buyer},
        {kMar6, 2, 1, "10.00", services, buyer, 1},
        {kFeb28, 2, 1, "1000.00", goods, buyer},
    };
    for (const Statement& s : all) numbers.push_back(addStatement(s).NUMBER);
  }
  std::vector<Long> numbers;
};

TEST_F(BankList, TabsKeepTheirRangesAndTheAmountTabIgnoresThePeriod) {
  addStatements();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  EXPECT_EQ(driver.text(w, "?LOC:DATE_1"), "1.03.2024");
  EXPECT_EQ(driver.text(w, "?LOC:DATE_2"), "16.03.2024");
  const std::vector<std::vector<std::string>> tabs = {
      {"1", "2", "3", "4", "5"},     {"1", "3", "5"}, {"2", "4"}, {"3", "4"}, {"1", "2", "3"},
      {"4", "3", "5", "2", "1", "6"}};
  for (int tab = 1; tab <= 6; ++tab) {
    SCOPED_TRACE(tab);
    driver.chooseTab(w, "?CURRENTTAB", tab);
    waitNumbers(w, tabs[size_t(tab - 1)]);
    for (const char* c : {"?LOC:DATE_1", "?LOC:DATE_2", "?BCALEND1", "?BCALEND2", "?PROMPT5", "?STRING5"})
      EXPECT_EQ(driver.control(w, c).hidden, tab == 6) << c;
  }
  // The amount locator finds the first statement of at least that amount.
  driver.set(w, "?BAN:S1", "9");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.selected == 3; }));
  // F12 posts the statement found, and what was typed is never written.
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return statement(numbers[4]).PROVODKA == 0; }));
  EXPECT_EQ(statement(numbers[4]).S1.value(), dec("10.00"));
  // The kind chosen on tab 5; a closed kind greys its name.
  driver.chooseTab(w, "?CURRENTTAB", 5);
  driver.chooseItem(w, "?LOC:NVID", 2);
  waitNumbers(w, {"4", "5"});
  EXPECT_EQ(cell(w, 1, 9).text, "Услуги");
  EXPECT_EQ(cell(w, 1, 9).color, 8421504u);

  closeList(w);
}

TEST_F(BankList, RowsShowPostingReturnsLinksAndMarks) {
  addStatements();
  const Long doc = addDocument(1, 17, "500.00", "0.00", Date::fromYmd(2024, 2, 20));
  const BankRecord linked = addStatement({kMar6, 1, 0, "3.00", goods, buyer, 0, doc});
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5", "7"});
  EXPECT_EQ(column(w, 2), (std::vector<std::string>{"Пт", "Сб", "Пн", "Вт", "Ср", "Ср"}));
  EXPECT_EQ(column(w, 5),
            (std::vector<std::string>{"ЗАО Лютик", "ЗАО Лютик", "", "ЗАО Лютик", "ЗАО Лютик", "ЗАО Лютик"}));
  const std::vector<std::string> icons = {"go-down",     "go-up",     "list-add",
                                          "list-remove", "edit-redo", "list-remove"};
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(cell(w, row, 6).icon, icons[size_t(row - 1)]) << row;
  // The stock document paid: its number and date under "Счет".
  EXPECT_EQ(rows(w)[5][3], "17");
  EXPECT_EQ(rows(w)[5][4], "20.02.2024");
  EXPECT_EQ(rows(w)[0][3], "");
  // Marking flips the mark of the highlighted statement.
  driver.chooseRow(w, "?BROWSE:1", 3);
  driver.press(w, "?LABEL");
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 3, 0).icon == "mark"; }));
  EXPECT_EQ(statement(numbers[2]).MARK, 1);
  driver.press(w, "?LABEL");
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 3, 0).icon.empty(); }));
  EXPECT_EQ(statement(linked.NUMBER).MARK, 0);
  closeList(w);
}

// Every item of every tab's totals over the period 1–16 March: the tab's
// total field, or for tab 5 the notice, which leaves the others' totals.
TEST_F(BankList, TotalsOfEveryTabAndItem) {
  addStatements();
  const std::vector<TotalCase> cases = {
      {1, "?LOC:CALCB", "Все", "?LOC:ISUMMA", "70.00 руб."},
      {1, "?LOC:CALCB", "Отменить", "?LOC:ISUMMA", ""},
      {1, "?LOC:CALCB", "Приход", "?LOC:ISUMMA", "110.00 руб."},
      {1, "?LOC:CALCB", "Расход", "?LOC:ISUMMA", "-40.00 руб."},
      // Everything posted up to the end of the period, the start whatever.
      {1, "?LOC:CALCB", "Остаток", "?LOC:ISUMMA", "1 070.00 руб."},
      {2, "?LOC:CALCB2", "Все", "?LOC:ISUMMA2", "117.50 руб."},
      {2, "?LOC:CALCB2", "Проведенные", "?LOC:ISUMMA2", "110.00 руб."},
      {2, "?LOC:CALCB2", "Без проводки", "?LOC:ISUMMA2", "7.50 руб."},
      {2, "?LOC:CALCB2", "Отменить", "?LOC:ISUMMA2", ""},
      {3, "?LOC:CALCB1", "Все", "?LOC:ISUMMA1", "-42.25 руб."},
      {3, "?LOC:CALCB1", "Проведенные", "?LOC:ISUMMA1", "-40.00 руб."},
      {3, "?LOC:CALCB1", "Без проводки", "?LOC:ISUMMA1", "-2.25 руб."},
      {4, "?LOC:CALCB3", "Все", "?LOC:ISUMMA3", "5.25 руб."},
      {4, "?LOC:CALCB3", "Приход", "?LOC:ISUMMA3", "7.50 руб."},
      {4, "?LOC:CALCB3", "Расход", "?LOC:ISUMMA3", "-2.25 руб."},
      {4, "?LOC:CALCB3", "Отменить", "?LOC:ISUMMA3", ""},
      // Tab 5: the posted statements of the chosen kind, told.
      {5, "?LOC:CALCB5", "Все", nullptr, " Обработано документов: 2\n\n Сумма документов: 60.00 руб."},
      {5, "?LOC:CALCB5", "Приход", nullptr, " Обработано документов: 1\n\n Сумма документов: 100.00 руб."},
      {5, "?LOC:CALCB5", "Расход", nullptr, " Обработано документов: 1\n\n Сумма документов: -40.00 руб."},
      {5, "?LOC:CALCB5", "Отменить", nullptr, nullptr},
  };
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  checkTotals(w, cases);
  EXPECT_EQ(driver.text(w, "?LOC:ISUMMA"), "1 070.00 руб.");
  EXPECT_EQ(driver.text(w, "?LOC:ISUMMA3"), "");
  EXPECT_EQ(driver.text(w, "?LOC:ISUMMA1"), "-2.25 руб.");
  closeList(w);
}

TEST_F(BankList, TheCounterpartyAndTheStockDocumentOfAStatement) {
  addStatements();
  const Long doc = addDocument(2, 17, "500.00", "0.00");
  addStatement({kMar6, 1, 0, "3.00", goods, buyer, 0, doc});
  SharedValue<Long> shown;
  SharedValue<int> request;
  Later().Form_Sclad = [&](Long& priceKind, bool copy) {
    request = ui::takeRequest();
    shown = Shet().rec.NUMBER;
    EXPECT_EQ(priceKind, 0);
    EXPECT_FALSE(copy);
    LastResponse = ui::response::Cancelled;
  };
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5", "7"});
  driver.chooseRow(w, "?BROWSE:1", 3);  // no counterparty
  driver.press(w, "?VIEWCLIENT");
  EXPECT_EQ(answer("Сообщение"), " Для документа не указан контрагент !");
  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?VIEWCLIENT");
  int card = driver.waitWindow("Изменить данные о контрагенте ?  (ЗАО Лютик)");
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  // The stock document it pays, only shown; its command waits for a
  // statement that pays one.
  EXPECT_TRUE(driver.control(w, "?VIEWSHET").disabled);
  driver.chooseRow(w, "?BROWSE:1", 6);
  EXPECT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?VIEWSHET").disabled; }));
  driver.press(w, "?VIEWSHET");
  EXPECT_TRUE(driver.waitUntil([&] { return shown.get() == doc; }));
  EXPECT_EQ(request.get(), ui::request::View);
  // No print sets in this program yet: greyed.
  EXPECT_TRUE(driver.control(w, "?PRINTNABOR").disabled);
  EXPECT_TRUE(driver.control(w, "?PRINT").disabled);
  closeList(w);
}

TEST_F(BankList, ACopyKeepsItsValuesButIsNeitherLinkedNorPosted) {
  const Long doc = addDocument(1, 17, "500.00", "55.10");
  const BankRecord first = addStatement({kMar4, 1, 1, "55.10", services, buyer, 1, doc});
  int w = openList();
  waitNumbers(w, {"1"});
  driver.press(w, "?COPY");
  int form = driver.waitWindow("Добавить выписку ?  (New)");
  EXPECT_EQ(driver.text(form, "?BAN:DATEX"), "4.03.2024");
  EXPECT_EQ(driver.control(form, "?TAB1").text, "Содержание документа");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  waitNumbers(w, {"1", "1"});
  const BankRecord copy = statement(first.NUMBER + 1);
  EXPECT_EQ(copy.SHET, 0);
  EXPECT_EQ(copy.PROVODKA, 0);
  EXPECT_EQ(copy.MARK, 0);
  EXPECT_EQ(copy.ACTIONX, 1);
  EXPECT_EQ(copy.FLAGBACK, 1);
  EXPECT_EQ(copy.POTREB, buyer);
  EXPECT_EQ(copy.DATEX, kMar4);
  EXPECT_EQ(copy.YEAR, 2024);
  EXPECT_EQ(copy.S1.value(), dec("55.10"));
  EXPECT_EQ(statement(first.NUMBER).SHET, doc);
  EXPECT_EQ(paid(doc), dec("55.10"));
  closeList(w);
}

// ---- posting ----------------------------------------------------------------

// Each direction of a statement against each direction of the document it
// pays: posting moves the paid sum by the rule, posting again returns it to
// the kopeck.
TEST_F(BankList, PostingMovesThePaidSumAndUnpostingReturnsItExactly) {
  struct Case {
    Byte payment, document;
    const char* after;  // the paid sum 0.10 after posting 33.33
  };
  const Case cases[] = {{2, 1, "33.43"}, {1, 2, "33.43"}, {1, 1, "-33.23"}, {2, 2, "-33.23"}};
  std::vector<Long> docs;
  for (const Case& c : cases) {
    docs.push_back(addDocument(c.document, Long(docs.size() + 1), "100.00", "0.10"));
    addStatement(
        {Date::fromYmd(2024, 3, 11 + int(docs.size())), c.payment, 0, "33.33", goods, buyer, 0, docs.back()});
  }
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4"});
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    driver.chooseRow(w, "?BROWSE:1", int(i) + 1);
    // A total walks the statements; the highlighted one is still the one
    // posted.
    driver.press(w, "?LOC:CALCB");
    driver.press(driver.waitMenu(), "Остаток");
    driver.waitValue(w, "?LOC:CALCB", "0");
    driver.key(w, key::F12);
    EXPECT_TRUE(driver.waitUntil([&] { return statement(Long(i) + 1).PROVODKA == 1; }));
    EXPECT_EQ(paid(docs[i]), dec(cases[i].after));
    driver.press(w, "?MARK");
    EXPECT_TRUE(driver.waitUntil([&] { return statement(Long(i) + 1).PROVODKA == 0; }));
    EXPECT_EQ(paid(docs[i]), dec("0.10"));
    EXPECT_EQ(paid(docs[i]).toString(), "0.10");
  }
  closeList(w);
}

TEST_F(BankList, AStatementWhoseDocumentIsGoneIsPostedAlone) {
  const Long doc = addDocument(1, 17, "100.00", "0.00");
  addStatement({kMar4, 2, 0, "25.00", goods, buyer, 0, /*shet=*/doc + 1});
  int w = openList();
  waitNumbers(w, {"1"});
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return statement(1).PROVODKA == 1; }));
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 1, 6).icon == "go-down"; }));
  EXPECT_EQ(paid(doc), Decimal(0));
  closeList(w);
}

// The store refuses the stock document's write: neither record changes.
TEST_F(BankList, AFailedWriteOfTheDocumentRollsBothBack) {
  const Long doc = addDocument(1, 17, "100.00", "10.00");
  addStatement({kMar4, 2, 0, "25.00", goods, buyer, 0, doc});
  onThread([] {
    ASSERT_EQ(Shet().open(), Status::Ok);
    ASSERT_EQ(refuseWrites(*Shet().file().database(), "refuse", "UPDATE", tableSql(ShetTable)->table),
              SQLITE_OK);
  });
  int w = openList();
  waitNumbers(w, {"1"});
  driver.key(w, key::F12);
  const std::string said = answer("Ошибка записи");
  EXPECT_FALSE(said.empty());
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 1, 6).icon == "list-add"; }));
  EXPECT_EQ(statement(1).PROVODKA, 0);
  EXPECT_EQ(paid(doc), dec("10.00"));
  // The store takes writes again: the same statement posts once.
  onThread([] {
    ASSERT_EQ(allowWrites(*Shet().file().database(), "refuse", tableSql(ShetTable)->table), SQLITE_OK);
  });
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return statement(1).PROVODKA == 1; }));
  EXPECT_EQ(paid(doc), dec("35.00"));
  closeList(w);
}

TEST_F(BankList, AnotherProgramHoldingTheFileChangesNothing) {
  const Long doc = addDocument(1, 17, "100.00", "10.00");
  addStatement({kMar4, 2, 0, "25.00", goods, buyer, 0, doc});
  int w = openList();
  waitNumbers(w, {"1"});
  RawStore other(kDatabaseFileName);
  ASSERT_TRUE(other.holdWriteLock());
  driver.key(w, key::F12);
  EXPECT_EQ(answer("Сообщение"), kNoAccess);
  other.release();
  EXPECT_EQ(statement(1).PROVODKA, 0);
  EXPECT_EQ(paid(doc), dec("10.00"));
  closeList(w);
}

// Another copy of the program posted the statement after this list read
// it: the list's posting is refused, and the sum moved once.
TEST_F(BankList, AStatementPostedElsewhereMeanwhileIsNotPostedTwice) {
  const Long doc = addDocument(1, 17, "100.00", "0.00");
  addStatement({kMar4, 2, 0, "25.00", goods, buyer, 0, doc});
  int w = openList();
  waitNumbers(w, {"1"});
  onThread([] {
    auto& bank = Bank();
    bank.clear();
    bank.rec.NUMBER = 1;
    ASSERT_EQ(bank.tryFetch(BAN::BY_NUMBER), Status::Ok);
    Transaction tx({&bank.file(), &Shet().file()}, std::chrono::seconds(1));
    ASSERT_TRUE(tx.started());
    Byte toggle = 0, error = 0;
    OplataBank(toggle, error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(tx.commit(), Status::Ok);
  });
  ASSERT_EQ(paid(doc), dec("25.00"));
  driver.key(w, key::F12);
  EXPECT_EQ(answer("Запись изменена"), "Запись была изменена другим пользователем. Изменения не сохранены.");
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 1, 6).icon == "go-down"; }));
  EXPECT_EQ(statement(1).PROVODKA, 1);
  EXPECT_EQ(paid(doc), dec("25.00"));
  closeList(w);
}

// A paid sum that would outgrow its field is refused before anything is
// written.
TEST_F(BankList, APaidSumBeyondItsFieldIsRefused) {
  const Long doc = addDocument(1, 17, "100.00", "99999999990.00");
  addStatement({kMar4, 2, 0, "25.00", goods, buyer, 0, doc});
  int w = openList();
  waitNumbers(w, {"1"});
  driver.key(w, key::F12);
  EXPECT_EQ(answer("Сообщение"),
            " Оплаченная сумма документа № 17 от 1.03.2024 г.\n не может превышать 99 999 999 999.99 руб. !");
  EXPECT_EQ(statement(1).PROVODKA, 0);
  EXPECT_EQ(paid(doc), dec("99999999990.00"));
  closeList(w);
}

// The paid sum stays the signed sum of the document's posted payments
// whichever window posts them: the stock posting with its statement, this
// list, and the document's payments window.
TEST_F(BankList, ThePaidSumFollowsThePaymentsWhereverTheyArePosted) {
  const Long doc = addDocument(1, 17, "300.00", "0.00");
  // The document's one line makes its total when it is posted.
  add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
    l.NUMBER = doc;
    l.NAME = "Монтаж";
    l.CALC = 2;
    l.KOLVO = 1;
    l.PRICE = 300;
    CalcSpisok(l, SetUpRecord{}, 1, 1);
  });
  onThread([&] {
    auto& shet = Shet();
    shet.clear();
    shet.rec.NUMBER = doc;
    ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
    ASSERT_EQ(MoveDocument({.payment = 3}, nullptr), PostingOutcome::Done);
  });
  EXPECT_EQ(paid(doc), dec("300.00"));
  const BankRecord back = addStatement({kMar5, 1, 0, "20.05", goods, buyer, 1, doc});
  const BankRecord more = addStatement({kMar6, 2, 0, "0.15", goods, buyer, 0, doc});

  int w = openList();
  EXPECT_TRUE(driver.waitUntil([&] { return rows(w).size() == 3; }));
  chooseStatement(w, back.NOMER);
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return statement(back.NUMBER).PROVODKA == 1; }));
  EXPECT_EQ(paid(doc), dec("279.95"));
  closeList(w);

  Later().Form_Bank = Form_Bank;
  Byte reload = 0;
  const int t = startThread([&](const ThreadParams&) {
    Shet().clear();
    Shet().rec.NUMBER = doc;
    ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
    Browse_Oplata(doc, reload);
  });
  int payments = driver.waitWindow("Оплата расходного документа № 17 от 1.03.2024 г. на сумму 300.00 руб.");
  driver.chooseTab(payments, "?CURRENTTAB", 2);
  EXPECT_TRUE(driver.waitUntil([&] { return rows(payments, "?LIST").size() == 3; }));
  const auto listed = rows(payments, "?LIST");
  for (size_t i = 0; i < listed.size(); ++i)
    if (listed[i][0] == std::to_string(more.NOMER)) driver.chooseRow(payments, "?LIST", int(i) + 1);
  driver.press(payments, "?MARK2");
  EXPECT_TRUE(driver.waitUntil([&] { return statement(more.NUMBER).PROVODKA == 1; }));
  driver.closeBox(payments);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(paid(doc), dec("280.10"));
  EXPECT_EQ(paid(doc), paidByPayments(doc));

  // Undoing the stock posting takes its payments away with it.
  onThread([&] {
    auto& shet = Shet();
    shet.clear();
    shet.rec.NUMBER = doc;
    ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
    ASSERT_EQ(MoveDocument({.tidy = true}, nullptr), PostingOutcome::Done);
  });
  EXPECT_EQ(paid(doc), paidByPayments(doc));
}

}  // namespace
