// "Долги" and "Долг" as a user works them: the tabs, the totals of every
// tab, posting and marking, new debts, copies, posted debts, and
// counterparties in the blacklist (what the four payment lists share:
// payment_lists_test.cpp).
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
    return openListOf([](const ThreadParams&) { Browse_Fall(); }, "Долги");
  }

  Long own = 0, buyer = 0, goods = 0, services = 0;
  std::vector<Long> numbers;
};

TEST_F(DebtList, TabsKeepTheirRangesAndTheAmountTabIgnoresThePeriod) {
  addDebts();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  EXPECT_EQ(driver.text(w, "?LOC:DATE_1"), "1.03.2024");
  const std::vector<std::vector<std::string>> tabs = {
      {"1", "2", "3", "4", "5"},     {"1", "3", "5"}, {"2", "4"}, {"3", "4"}, {"1", "2", "3"},
      {"4", "3", "5", "2", "1", "6"}};
  for (int tab = 1; tab <= 6; ++tab) {
    SCOPED_TRACE(tab);
    driver.chooseTab(w, "?CURRENTTAB", tab);
    waitNumbers(w, tabs[size_t(tab - 1)]);
    for (const char* c : {"?LOC:DATE_1", "?LOC:DATE_2", "?BCALEND1", "?BCALEND2", "?STRING5"})
      EXPECT_EQ(driver.control(w, c).hidden, tab == 6) << c;
  }
  // The kind chosen on tab 5; a closed kind greys its name.
  driver.chooseTab(w, "?CURRENTTAB", 5);
  driver.chooseItem(w, "?LOC:NVID", 2);
  waitNumbers(w, {"4", "5"});
  EXPECT_EQ(cell(w, 1, 5).text, "Услуги");
  EXPECT_EQ(cell(w, 1, 5).color, 8421504u);

  closeList(w);
}

TEST_F(DebtList, RowsShowPostingReturnsAndMarks) {
  addDebts();
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  EXPECT_EQ(column(w, 2), (std::vector<std::string>{"Пт", "Сб", "Пн", "Вт", "Ср"}));
  EXPECT_EQ(column(w, 3), (std::vector<std::string>{"ЗАО Лютик", "ЗАО Лютик", "", "ЗАО Лютик", "ЗАО Лютик"}));
  const std::vector<std::string> icons = {"go-down", "go-up", "list-add", "list-remove", "edit-redo"};
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(cell(w, row, 4).icon, icons[size_t(row - 1)]) << row;
  // Marking flips the mark of the highlighted debt.
  driver.chooseRow(w, "?BROWSE:1", 3);
  driver.press(w, "?LABEL");
  EXPECT_TRUE(driver.waitUntil([&] { return cell(w, 3, 0).icon == "mark"; }));
  EXPECT_EQ(debts::storedDebt(numbers[2]).MARK, 1);
  closeList(w);
}

// Every item of every tab's totals, over the period 1–16 March: the tab's
// total field, or for tab 5 the notice.
TEST_F(DebtList, TotalsOfEveryTabAndItem) {
  addDebts();
  const std::vector<TotalCase> cases = {
      {1, "?LOC:CALCB", "Все", "?LOC:ISUMMA", "70.00 руб."},
      {1, "?LOC:CALCB", "Приход", "?LOC:ISUMMA", "110.00 руб."},
      {1, "?LOC:CALCB", "Расход", "?LOC:ISUMMA", "-40.00 руб."},
      {1, "?LOC:CALCB", "Отменить", "?LOC:ISUMMA", ""},
      {2, "?LOC:CALCB2", "Все", "?LOC:ISUMMA2", "117.50 руб."},
      {2, "?LOC:CALCB2", "Проведенные", "?LOC:ISUMMA2", "110.00 руб."},
      {2, "?LOC:CALCB2", "Без проводки", "?LOC:ISUMMA2", "7.50 руб."},
      {3, "?LOC:CALCB1", "Все", "?LOC:ISUMMA1", "-42.25 руб."},
      {3, "?LOC:CALCB1", "Проведенные", "?LOC:ISUMMA1", "-40.00 руб."},
      {3, "?LOC:CALCB1", "Без проводки", "?LOC:ISUMMA1", "-2.25 руб."},
      {4, "?LOC:CALCB3", "Все", "?LOC:ISUMMA3", "5.25 руб."},
      {4, "?LOC:CALCB3", "Приход", "?LOC:ISUMMA3", "7.50 руб."},
      {4, "?LOC:CALCB3", "Расход", "?LOC:ISUMMA3", "-2.25 руб."},
      {4, "?LOC:CALCB3", "Отменить", "?LOC:ISUMMA3", ""},
      // Tab 5: the posted debts of the chosen kind, told.
      {5, "?LOC:CALCB5", "Все", nullptr, " Обработано документов: 2\n\n Сумма документов: 60.00 руб."},
      {5, "?LOC:CALCB5", "Приход", nullptr, " Обработано документов: 1\n\n Сумма документов: 100.00 руб."},
      {5, "?LOC:CALCB5", "Расход", nullptr, " Обработано документов: 1\n\n Сумма документов: -40.00 руб."},
  };
  int w = openList();
  waitNumbers(w, {"1", "2", "3", "4", "5"});
  checkTotals(w, cases);
  closeList(w);
}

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

  // The amount tab's locator finds the first debt of at least that amount
  // and never writes what was typed into it.
  driver.chooseTab(w, "?CURRENTTAB", 6);
  waitNumbers(w, {"4", "3", "5", "2", "1", "6"});
  driver.set(w, "?FAL:S1", "35");
  EXPECT_TRUE(driver.waitUntil([&] {
    const ui::ListPage page = driver.control(w, "?BROWSE:1").page;
    return page.selected > 0 && page.rows[size_t(page.selected - 1)].cells[0].text == "2";
  }));
  driver.key(w, key::F12);
  EXPECT_TRUE(driver.waitUntil([&] { return debts::storedDebt(numbers[1]).PROVODKA == 0; }));
  EXPECT_EQ(Decimal(debts::storedDebt(numbers[1]).S1), *Decimal::parse("40.00"));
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
