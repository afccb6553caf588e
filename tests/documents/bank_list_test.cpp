// "Выписки из банка" as a user works it: the stock document a statement
// pays, copies, and the paid sum of that document as posting moves it
// (what the payment lists share, their tabs, totals, marks and posting:
// payment_lists_test.cpp).
#include <string>
#include <vector>

#include "documents/bank_form.h"
#include "documents/document_payments.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/rules/stock_posting.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/bank_statements_fixture.h"
#include "tests/support/shared_value.h"

namespace {

const Date kFeb28 = Date::fromYmd(2024, 2, 28), kMar1 = Date::fromYmd(2024, 3, 1),
           kMar2 = Date::fromYmd(2024, 3, 2), kMar4 = Date::fromYmd(2024, 3, 4),
           kMar5 = Date::fromYmd(2024, 3, 5), kMar6 = Date::fromYmd(2024, 3, 6);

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
    for (const Statement& s : all) addStatement(s);
  }
};

// The stock document a statement pays: its number and date under "Счет".
TEST_F(BankList, RowsShowTheStockDocumentPaid) {
  addStatements();
  const Long doc = addDocument(1, 17, "500.00", "0.00", Date::fromYmd(2024, 2, 20));
  addStatement({kMar6, 1, 0, "3.00", goods, buyer, 0, doc});
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5", "7"});
  EXPECT_EQ(column(w, 2), (std::vector<std::string>{"Пт", "Сб", "Пн", "Вт", "Ср", "Ср"}));
  EXPECT_EQ(column(w, 5),
            (std::vector<std::string>{"ЗАО Лютик", "ЗАО Лютик", "", "ЗАО Лютик", "ЗАО Лютик", "ЗАО Лютик"}));
  EXPECT_EQ(rows(w)[5][3], "17");
  EXPECT_EQ(rows(w)[5][4], "20.02.2024");
  EXPECT_EQ(rows(w)[0][3], "");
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
  const int t = startThread([&] {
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
