// Pictures of the debt list, its form and its totals notice as Qt draws
// them (offscreen), saved into the build folder under screenshots/ for
// review. The test checks that each opens, draws and closes on Qt.
#include "documents/debt_list.h"
#include "tests/documents/debts_fixture.h"
#include "tests/documents/document_screenshots.h"

namespace {

class DebtScreenshots : public DocumentScreenshots {
 protected:
  DebtScreenshots() : DocumentScreenshots("debt-screenshots") {}
};

TEST_F(DebtScreenshots, ListFormAndTotals) {
  SetWorkDate(Date::fromYmd(2024, 3, 16));
  const Long own = debts::addClient("ООО «Своя фирма»", [](ClientsRecord& c) {
    c.HOME = 1;
    c.INN = "7701234567";
    c.BANK = "ПАО Сбербанк, г. Москва";
    c.ADRESS = "г. Москва, ул. Лесная, д. 5";
  });
  const Long buyer =
      debts::addClient("Закрытое акционерное общество «Лютик и партнеры»", [](ClientsRecord& c) {
        c.INN = "7702123456";
        c.BANK = "АО Альфа-Банк, г. Москва";
        c.ADRESS = "г. Москва, Тверская ул., д. 1";
        c.REMARK = "Оплата по договору";
      });
  const Long goods = debts::addKind("Торговля");
  const Long services = debts::addKind("Услуги", Date::fromYmd(2024, 1, 1));
  debts::addSetUp(own, goods, 93);
  const debts::Debt all[] = {
      {Date::fromYmd(2024, 3, 1), 2, 1, "125000.00", goods, buyer, 0, 0, own},
      {Date::fromYmd(2024, 3, 2), 1, 1, "40350.75", goods, buyer, 0, 0, own},
      {Date::fromYmd(2024, 3, 4), 2, 0, "7.50", goods, own, 0, 0, own},
      {Date::fromYmd(2024, 3, 6), 2, 1, "10000.00", services, buyer, 1, 0, own},
  };
  for (const debts::Debt& d : all) debts::addDebt(d);

  const int t = startThread([] { Browse_Fall(); });
  const int w = driver.waitWindow("Долги");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 4; }));
  shootTotals(w, "debt", "94 649.25 руб.", 5);

  driver.chooseRow(w, "?BROWSE:1", 3);
  driver.press(w, "?CHANGE");
  const int form = driver.waitWindow("Изменить долг ?  (№ 3 от 4.03.2024 г.)");
  shoot("debt_form", form);
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);

  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?VIEW");
  const int view = driver.waitWindow("Просмотр долга");
  shoot("debt_form_posted", view);
  driver.press(view, "?CANCEL");
  driver.waitClosed(view);

  driver.closeBox(w);
  driver.waitClosed(w);
  ASSERT_TRUE(ended(t));
}

}  // namespace
