// What the lists over a period share: they open in their list, so that
// Insert, Enter and the arrows work at once, not in the period's first date.

#include "documents/bank_list.h"
#include "documents/cash_order_list.h"
#include "documents/debt_list.h"
#include "core/later_procedures.h"
#include "documents/payment_order_list.h"
#include "documents/stock_list.h"
#include "platform/ui/keys.h"
#include "tests/documents/payment_documents_fixture.h"
#include "tests/support/shared_value.h"

namespace {

class PeriodLists : public PaymentDocumentsTest {
 protected:
  PeriodLists() : PaymentDocumentsTest(Date::fromYmd(2024, 3, 16)) {}
  void SetUp() override {
    PaymentDocumentsTest::SetUp();
    Later() = {};
  }
  void TearDown() override {
    Later() = {};
    PaymentDocumentsTest::TearDown();
  }
};

TEST_F(PeriodLists, OpenInTheirListWhereInsertStartsANewDocument) {
  addParties("7701000001", "7702000002");
  // The stock document's card belongs to another part: here it only counts
  // the new documents asked of it.
  SharedValue<int> stockCards;
  Later().Form_Sclad = [&](Long&, bool) {
    if (ui::takeRequest() == ui::request::Insert) stockCards.with([](int& n) { ++n; });
    LastResponse = ui::response::Cancelled;
  };
  struct Case {
    Procedure list;
    const char* title;
    const char* form;  // the card's title; none for the stock card
  };
  const Case cases[] = {
      {[] { Browse_Bank(); }, "Выписки из банка", "Добавить выписку ?  (New)"},
      {[] { Browse_Kass(); }, "Кассовые ордера", "Добавить кассовый ордер ?  (New)"},
      {[] { Browse_Fall(); }, "Долги", "Добавить долг ?  (New)"},
      {[] { Browse_Plat(1); }, "Платежные документы в банк", "Добавить платежку ?  (New)"},
      {[] { Browse_Sclad(2); }, "Приход склада", nullptr},
      {[] { Browse_Sclad(1); }, "Расход склада", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    int win = openListOf(c.list, c.title);
    const int list = driver.control(win, "?BROWSE:1").id;
    ASSERT_TRUE(driver.waitUntil([&] { return driver.focused(win) == list; }));
    const int cardsBefore = stockCards.get();
    driver.key(win, key::Insert);
    if (c.form) {
      int form = driver.waitWindow(c.form);
      driver.key(form, key::Esc);
      driver.waitClosed(form);
    } else {
      EXPECT_TRUE(driver.waitUntil([&] { return stockCards.get() == cardsBefore + 1; }));
    }
    closeList(win);
  }
}

}  // namespace
