// "Выписка из банка" as the list and the payments window of a stock
// document open it: a new statement, a posted one, the document it pays,
// the blacklist, the year of its date.
#include <string>

#include "documents/bank_form.h"
#include "documents/document_payments.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/bank_statements_fixture.h"

namespace {

const Date kMar1 = Date::fromYmd(2024, 3, 1), kMar4 = Date::fromYmd(2024, 3, 4);
constexpr const char* kBlacklisted = " Операции по контрагенту запрещены - он в черном списке !";

class BankForm : public BankStatementsTest {};

TEST_F(BankForm, ANewStatementIsAReceiptOfTheSettingsWhicheverTab) {
  addStatement({kMar1, 1, 0, "40.00", goods, buyer});
  int w = openList();
  waitNumbers(w, {"1"});
  driver.chooseTab(w, "?CURRENTTAB", 3);  // expenses
  waitNumbers(w, {"1"});
  driver.press(w, "?INSERT");
  int form = driver.waitWindow("Добавить выписку ?  (New)");
  EXPECT_EQ(driver.value(form, "?BAN:ACTIONX"), "2");
  EXPECT_EQ(driver.text(form, "?BAN:DATEX"), "16.03.2024");
  EXPECT_EQ(driver.value(form, "?BAN:POTREB"), std::to_string(own));
  EXPECT_EQ(driver.value(form, "?BAN:PAY"), std::to_string(own));
  EXPECT_EQ(driver.value(form, "?LOC:PNAME"), std::to_string(goods));
  EXPECT_EQ(driver.text(form, "?BAN:S1"), "");
  EXPECT_EQ(driver.control(form, "?TAB1").text, "Содержание документа");
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(form, "?CLI:PAY") == "ООО Своя фирма"; }));
  EXPECT_EQ(driver.text(form, "?CL2:PAY"), "ООО Своя фирма");
  // Another counterparty by its number: its requisites follow.
  driver.set(form, "?BAN:POTREB", std::to_string(buyer));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(form, "?CLI:INN") == "7702"; }));
  driver.set(form, "?BAN:NOMER", "512");
  driver.set(form, "?BAN:S1", "12.34");
  driver.set(form, "?BAN:RS2", "Иванов И. И.");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  const BankRecord b = statement(2);
  EXPECT_EQ(b.NOMER, 512);
  EXPECT_EQ(b.YEAR, 2024);
  EXPECT_EQ(b.DATEX, kWorkDate);
  EXPECT_EQ(b.ACTIONX, 2);
  EXPECT_EQ(b.PROVODKA, 0);
  EXPECT_EQ(b.SHET, 0);
  EXPECT_EQ(b.POTREB, buyer);
  EXPECT_EQ(b.PAY, own);
  EXPECT_EQ(b.VID, goods);
  EXPECT_EQ(b.RS2.str(), "Иванов И. И.");
  EXPECT_EQ(b.S1.value(), dec("12.34"));
  closeList(w);
}

TEST_F(BankForm, TheYearFollowsTheDateOnOkAndTheNumberStays) {
  addStatement({kMar4, 2, 0, "7.50", goods, buyer});
  int w = openList();
  waitNumbers(w, {"1"});
  driver.press(w, "?CHANGE");
  int form = driver.waitWindow("Изменить выписку ?  (№ 1 от 4.03.2024 г.)");
  driver.set(form, "?BAN:DATEX", "10.01.2025");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  const BankRecord b = statement(1);
  EXPECT_EQ(b.YEAR, 2025);
  EXPECT_EQ(b.NOMER, 1);
  EXPECT_EQ(b.DATEX, Date::fromYmd(2025, 1, 10));
  closeList(w);
}

TEST_F(BankForm, APostedStatementIsOnlyViewedAndNeverDeleted) {
  addStatement({kMar4, 2, 1, "7.50", goods, buyer});
  int w = openList();
  waitNumbers(w, {"1"});
  driver.press(w, "?CHANGE");
  int form = driver.waitWindow("Просмотр выписки");
  for (const char* c :
       {"?BAN:NOMER", "?BAN:DATEX", "?BAN:ACTIONX", "?BAN:FLAGBACK", "?BAN:S1", "?LOC:PNAME", "?BUTTON7",
        "?BAN:RS1", "?BAN:RS2", "?BAN:NP", "?BAN:REMARK", "?BAN:POTREB", "?BAN:PAY"})
    EXPECT_TRUE(driver.control(form, c).disabled || driver.control(form, c).readOnly) << c;
  for (const char* c : {"?BCALEND1", "?CALLLOOKUP", "?CALLLOOKUP:3"})
    EXPECT_TRUE(driver.control(form, c).hidden) << c;
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.press(w, "?DELETE");
  EXPECT_EQ(answer("Сообщение"), " Нельзя удалять документ с проводкой !");
  form = driver.waitWindow("Просмотр выписки");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  EXPECT_EQ(statement(1).NUMBER, 1);
  // Unposted, it may be changed again.
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return statement(1).PROVODKA == 0; }));
  driver.press(w, "?CHANGE");
  form = driver.waitWindow("Изменить выписку ?  (№ 1 от 4.03.2024 г.)");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  closeList(w);
}

// The tab names the stock document a statement pays, while it is there.
TEST_F(BankForm, TheTabCaptionNamesTheDocumentPaid) {
  const Long issue = addDocument(1, 17, "1500.00", "0.00");
  const Long receipt = addDocument(2, 8, "20.00", "0.00", Date::fromYmd(2024, 2, 9));
  addStatement({kMar1, 2, 0, "10.00", goods, buyer, 0, issue});
  addStatement({kMar1, 1, 0, "20.00", goods, buyer, 0, receipt});
  addStatement({kMar1, 1, 0, "30.00", goods, buyer, 0, receipt + 5});
  int w = openList();
  waitNumbers(w, {"1", "2", "3"});
  const char* captions[] = {"По расходному документу № 17 от 1.03.2024 г. на сумму 1500.00 руб.",
                            "По приходному документу № 8 от 9.02.2024 г. на сумму 20.00 руб.",
                            "Содержание документа"};
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    driver.chooseRow(w, "?BROWSE:1", row);
    driver.press(w, "?VIEW");
    int form = driver.waitWindow("Просмотр выписки");
    EXPECT_EQ(driver.control(form, "?TAB1").text, captions[row - 1]);
    driver.press(form, "?OK");
    driver.waitClosed(form);
  }
  closeList(w);
}

// A counterparty in the blacklist is refused however its number comes in:
// typed, or chosen from the list.
TEST_F(BankForm, ABlacklistedCounterpartyIsRefusedTypedOrChosen) {
  const Long banned = addClient("Дельта", [](ClientsRecord& c) { c.BLACKLIS = 1; });
  int w = openList();
  waitNumbers(w, {});
  driver.press(w, "?INSERT");
  int form = driver.waitWindow("Добавить выписку ?  (New)");
  driver.set(form, "?BAN:POTREB", std::to_string(banned));
  EXPECT_EQ(answer("Сообщение"), kBlacklisted);
  driver.waitValue(form, "?BAN:POTREB", "0");
  driver.set(form, "?BAN:POTREB", std::to_string(buyer));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(form, "?CLI:PAY") == "ЗАО Лютик"; }));

  driver.press(form, "?CALLLOOKUP");
  int clients = driver.waitWindow("Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(clients, "?BROWSE:1").page.rows.size() == 3; }));
  driver.chooseRow(clients, "?BROWSE:1", 1);  // "Дельта", first by name
  driver.press(clients, "?SELECT");
  driver.waitClosed(clients);
  EXPECT_EQ(answer("Сообщение"), kBlacklisted);
  driver.waitValue(form, "?BAN:POTREB", "0");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  waitNumbers(w, {""});
  EXPECT_EQ(statement(1).POTREB, 0);
  closeList(w);
}

// The payments window of a stock document adds, changes and views its
// statements through the form.
TEST_F(BankForm, ThePaymentsWindowWorksItsStatementsThroughTheForm) {
  const Long doc = addDocument(1, 17, "300.00", "0.00");
  addStatement({kMar4, 2, 1, "100.00", goods, buyer, 0, doc});
  Later().Form_Bank = Form_Bank;
  Byte reload = 0;
  const int t = startThread([&] {
    Shet().clear();
    Shet().rec.NUMBER = doc;
    ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
    Browse_Oplata(doc, reload);
  });
  int w = driver.waitWindow("Оплата расходного документа № 17 от 1.03.2024 г. на сумму 300.00 руб.");
  driver.chooseTab(w, "?CURRENTTAB", 2);
  EXPECT_TRUE(driver.waitUntil([&] { return rows(w, "?LIST").size() == 1; }));
  EXPECT_FALSE(driver.control(w, "?INSERT:2").disabled);
  driver.press(w, "?INSERT:2");
  int form = driver.waitWindow("Добавить выписку ?  (New)");
  // Primed by the window: what is left to pay, for this document.
  EXPECT_EQ(driver.text(form, "?BAN:S1"), "200.00");
  EXPECT_EQ(driver.value(form, "?BAN:ACTIONX"), "2");
  EXPECT_EQ(driver.control(form, "?TAB1").text,
            "По расходному документу № 17 от 1.03.2024 г. на сумму 300.00 руб.");
  driver.set(form, "?BAN:NOMER", "44");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  EXPECT_TRUE(driver.waitUntil([&] { return rows(w, "?LIST").size() == 2; }));
  BankRecord added = statement(2);
  EXPECT_EQ(added.SHET, doc);
  EXPECT_EQ(added.NOMER, 44);
  EXPECT_EQ(added.PROVODKA, 0);
  EXPECT_EQ(added.S1.value(), dec("200.00"));
  EXPECT_EQ(paid(doc), dec("0.00"));

  driver.chooseRow(w, "?LIST", 2);
  driver.press(w, "?CHANGE:2");
  form = driver.waitWindow("Изменить выписку ?  (№ 44 от 16.03.2024 г.)");
  driver.set(form, "?BAN:S1", "150.50");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  EXPECT_TRUE(driver.waitUntil([&] { return statement(2).S1.value() == dec("150.50"); }));
  driver.press(w, "?VIEW2");
  form = driver.waitWindow("Просмотр выписки");
  EXPECT_EQ(driver.text(form, "?BAN:S1"), "150.50");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.closeBox(w);
  ASSERT_TRUE(ended(t));
}

}  // namespace

namespace {

// An amount beyond what the entry shows is refused as typed, never stored
// cut; the largest it shows is kept to the kopeck.
TEST_F(BankForm, AnAmountBeyondItsEntryIsRefused) {
  int w = openList();
  waitNumbers(w, {});
  driver.press(w, "?INSERT");
  int form = driver.waitWindow("Добавить выписку ?  (New)");
  EXPECT_THROW(driver.set(form, "?BAN:S1", "99999999999999.99"), ui::DriverError);
  driver.set(form, "?BAN:S1", "999999999.99");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  EXPECT_EQ(statement(1).S1.value(), dec("999999999.99"));
  closeList(w);
}

}  // namespace
