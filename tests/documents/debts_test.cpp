// "Долги" and "Долг" as a user works them: the totals of the posted and the
// unposted, posting that moves no money, new debts, copies, posted debts,
// and counterparties in the blacklist (what the payment lists share, their
// tabs, totals and marks: payment_lists_test.cpp).
#include <string>
#include <vector>

#include "core/work_date.h"
#include "documents/debt_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/debts_fixture.h"
#include "tests/documents/payment_documents_fixture.h"
#include "tests/documents/windows_fixture.h"

namespace {

using debts::Debt;

const Date kMar1 = Date::fromYmd(2024, 3, 1), kMar2 = Date::fromYmd(2024, 3, 2),
           kMar4 = Date::fromYmd(2024, 3, 4), kMar5 = Date::fromYmd(2024, 3, 5),
           kMar6 = Date::fromYmd(2024, 3, 6), kFeb28 = Date::fromYmd(2024, 2, 28);

class DebtList : public DocumentListDriving<ExchangeWindows> {
 protected:
  void SetUp() override {
    ExchangeWindows::SetUp();
    SetWorkDate(Date::fromYmd(2024, 3, 16));
    own = debts::addClient("ООО Своя фирма", [](ClientsRecord& c) { c.HOME = 1; });
    buyer = debts::addClient("ЗАО Лютик");
    goods = debts::addKind("Торговля");
    services = debts::addKind("Услуги", Date::fromYmd(2024, 1, 1));
    debts::addSetUp(own, goods, 93);  // the period starts on the first of the month
  }

  // Posted and unposted receipts and expenses, a posted return, and a
  // receipt before the period: numbered 1 to 6 in this order.
  void addDebts() {
    const Debt all[] = {
        {kMar1, 2, 1, "100.00", goods, buyer},
        {kMar2, 1, 1, "40.00", goods, buyer},
        {kMar4, 2, 0, "7.50", goods},
        {kMar5, 1, 0, "2.25", services, buyer},
        {kMar6, 2, 1, "10.00", services, buyer, 1},
        {kFeb28, 2, 1, "1000.00", goods, buyer},
    };
    for (const Debt& d : all) numbers.push_back(debts::addDebt(d).NUMBER);
  }

  int openList() {
    return openListOf([] { Browse_Fall(); }, "Долги");
  }

  Long own = 0, buyer = 0, goods = 0, services = 0;
  std::vector<Long> numbers;
};

TEST_F(DebtList, OnlyPostedDebtsMakeTheFirstTotalAndTheUnpostedTheFourth) {
  debts::addDebt({kMar4, 2, 0, "7.50", goods});
  debts::addDebt({kMar5, 1, 0, "2.25", goods});
  int w = openList();
  waitNumbers(w, {"1", "2"});
  driver.press(w, "?LOC:CALCB");
  driver.press(driver.waitMenu(), "Все");
  driver.waitText(w, "?LOC:ISUMMA", "");
  driver.chooseTab(w, "?CURRENTTAB", 4);
  driver.press(w, "?LOC:CALCB3");
  driver.press(driver.waitMenu(), "Все");
  driver.waitText(w, "?LOC:ISUMMA3", "5.25 руб.");
  closeList(w);
}

TEST_F(DebtList, F12FlipsThePostingStateEachTime) {
  addDebts();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  driver.chooseRow(w, "?BROWSE:1", 3);
  // A total walks the debts; the highlighted one is still the one posted.
  driver.press(w, "?LOC:CALCB");
  driver.press(driver.waitMenu(), "Все");
  driver.waitText(w, "?LOC:ISUMMA", "70.00 руб.");
  for (Byte expected : {1, 0, 1}) {
    driver.key(w, key::F12);
    EXPECT_TRUE(driver.waitUntil([&] { return debts::storedDebt(numbers[2]).PROVODKA == expected; }));
    EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 3, 4).icon == (expected ? "go-down" : "list-add"); }));
  }
  // Nothing else moves: amount, direction and link stay.
  const FallRecord d = debts::storedDebt(numbers[2]);
  EXPECT_EQ(Decimal(d.S1), *Decimal::parse("7.50"));
  EXPECT_EQ(d.ACTIONX, 2);
  closeList(w);
}

// ---- the form ----------------------------------------------------------------

TEST_F(DebtList, ANewDebtIsAnUnpostedReceiptOfTheSettingsWhicheverTab) {
  addDebts();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  driver.chooseTab(w, "?CURRENTTAB", 3);  // expenses
  waitNumbers(w, {"2", "4"});
  driver.press(w, "?INSERT");
  int form = driver.waitWindow("Добавить долг ?  (New)");
  EXPECT_EQ(driver.value(form, "?FAL:ACTIONX"), "2");
  EXPECT_EQ(driver.text(form, "?FAL:DATEX"), "16.03.2024");
  EXPECT_EQ(driver.value(form, "?FAL:POTREB"), std::to_string(own));
  EXPECT_EQ(driver.value(form, "?FAL:PAY"), std::to_string(own));
  EXPECT_EQ(driver.value(form, "?LOC:PNAME"), std::to_string(goods));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(form, "?CLI:PAY") == "ООО Своя фирма"; }));
  driver.set(form, "?FAL:S1", "12.34");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  waitNumbers(w, {"2", "4"});
  const FallRecord d = debts::storedDebt(numbers.back() + 1);
  EXPECT_EQ(d.NOMER, 7);
  EXPECT_EQ(d.YEAR, 2024);
  EXPECT_EQ(d.ACTIONX, 2);
  EXPECT_EQ(d.PROVODKA, 0);
  EXPECT_EQ(Decimal(d.S1), *Decimal::parse("12.34"));
  closeList(w);
}

TEST_F(DebtList, TheYearFollowsTheDateOnOkAndTheNumberStays) {
  addDebts();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  driver.chooseRow(w, "?BROWSE:1", 3);
  driver.press(w, "?CHANGE");
  int form = driver.waitWindow("Изменить долг ?  (№ 3 от 4.03.2024 г.)");
  driver.set(form, "?FAL:DATEX", "10.01.2025");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  const FallRecord d = debts::storedDebt(numbers[2]);
  EXPECT_EQ(d.YEAR, 2025);
  EXPECT_EQ(d.NOMER, 3);
  closeList(w);
}

TEST_F(DebtList, ACopyKeepsDateAndAmountButLosesItsLinkAndPosting) {
  debts::addDebt({kMar4, 1, 1, "55.10", services, buyer, 1, /*shet=*/77});
  int w = openList();
  waitNumbers(w, {"1"});
  driver.press(w, "?COPY");
  int form = driver.waitWindow("Добавить долг ?  (New)");
  EXPECT_EQ(driver.text(form, "?FAL:DATEX"), "4.03.2024");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  waitNumbers(w, {"1", "2"});
  const FallRecord copy = debts::storedDebt(2);
  EXPECT_EQ(copy.SHET, 0);
  EXPECT_EQ(copy.PROVODKA, 0);
  EXPECT_EQ(copy.ACTIONX, 1);
  EXPECT_EQ(copy.FLAGBACK, 1);
  EXPECT_EQ(copy.POTREB, buyer);
  EXPECT_EQ(copy.DATEX, kMar4);
  EXPECT_EQ(Decimal(copy.S1), *Decimal::parse("55.10"));
  EXPECT_EQ(debts::storedDebt(1).SHET, 77);
  closeList(w);
}

TEST_F(DebtList, APostedDebtIsOnlyViewedAndNeverDeleted) {
  addDebts();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?CHANGE");
  int form = driver.waitWindow("Просмотр долга");
  for (const char* c : {"?FAL:NOMER", "?FAL:DATEX", "?FAL:S1", "?LOC:PNAME", "?FAL:FLAGBACK", "?FAL:REMARK"})
    EXPECT_TRUE(driver.control(form, c).disabled || driver.control(form, c).readOnly) << c;
  for (const char* c : {"?BCALEND1", "?CALLLOOKUP", "?CALLLOOKUP:3", "?BUTTON7"})
    EXPECT_TRUE(driver.control(form, c).hidden) << c;
  EXPECT_TRUE(driver.control(form, "?FAL:POTREB").readOnly);
  driver.press(form, "?OK");
  driver.waitClosed(form);
  driver.press(w, "?DELETE");
  EXPECT_EQ(answer("Сообщение"), " Нельзя удалять документ с проводкой !");
  form = driver.waitWindow("Просмотр долга");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  EXPECT_EQ(debts::storedDebt(numbers[0]).NUMBER, numbers[0]);
  // Unposted, it may be changed again.
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return debts::storedDebt(numbers[0]).PROVODKA == 0; }));
  driver.press(w, "?CHANGE");
  form = driver.waitWindow("Изменить долг ?  (№ 1 от 1.03.2024 г.)");
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);
  closeList(w);
}

// A counterparty in the blacklist is refused however its number comes in:
// typed, or chosen from the list.
TEST_F(DebtList, ABlacklistedCounterpartyIsRefusedTypedOrChosen) {
  const Long banned = debts::addClient("Дельта", [](ClientsRecord& c) { c.BLACKLIS = 1; });
  int w = openList();
  waitNumbers(w, {});
  driver.press(w, "?INSERT");
  int form = driver.waitWindow("Добавить долг ?  (New)");
  driver.set(form, "?FAL:POTREB", std::to_string(banned));
  EXPECT_EQ(answer("Сообщение"), " Операции по клиенту запрещены - он в черном списке !");
  driver.waitValue(form, "?FAL:POTREB", "0");
  driver.set(form, "?FAL:POTREB", std::to_string(buyer));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.text(form, "?CLI:PAY") == "ЗАО Лютик"; }));

  driver.press(form, "?CALLLOOKUP");
  int clients = driver.waitWindow("Контрагенты");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(clients, "?BROWSE:1").page.rows.size() == 3; }));
  driver.chooseRow(clients, "?BROWSE:1", 1);  // "Дельта", first by name
  driver.press(clients, "?SELECT");
  driver.waitClosed(clients);
  EXPECT_EQ(answer("Сообщение"), " Операции по клиенту запрещены - он в черном списке !");
  driver.waitValue(form, "?FAL:POTREB", "0");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  waitNumbers(w, {"1"});
  EXPECT_EQ(debts::storedDebt(1).POTREB, 0);
  closeList(w);
}

}  // namespace
