// Pictures of the payment order windows as Qt draws them (offscreen), saved
// into the build folder under screenshots/ for review: the list on three
// tabs and its totals, the form inserting and viewing on both tabs with the
// basis popup, the bank passage mark both ways and the tax period dialog.
#include <optional>
#include <string>

#include "documents/payment_order_list.h"
#include "platform/ui/keys.h"
#include "tests/documents/document_screenshots.h"
#include "tests/support/framework_messages.h"

namespace {

class PaymentOrderScreenshots : public DocumentScreenshots {
 protected:
  PaymentOrderScreenshots() : DocumentScreenshots("payment-order-screenshots") {}
  void SetUp() override {
    DocumentScreenshots::SetUp();
    messages_.emplace();
    SetWorkDate(Date::fromYmd(2007, 3, 15));
    fill();
  }
  void TearDown() override {
    DocumentScreenshots::TearDown();
    messages_.reset();
  }

  template <class R>
  void add(Table<R>& t, const R& r) {
    t.rec = r;
    if (t.hasAutoInc()) {
      ASSERT_EQ(t.primeRecord(/*keepBuffer=*/true), Status::Ok);
    }
    ASSERT_EQ(t.insert(), Status::Ok);
  }
  // An enterprise, three counterparties, two activity kinds, a payment kind
  // and a dozen orders of March 2007.
  void fill() {
    SetUpRecord s;
    s.NAME = "Основная";
    s.CURRENTX = 1;
    s.PERIOD = 93;
    s.PAY = 1;
    s.NDS = Decimal(18);
    s.KE = 2;
    s.QU = 5;
    add(::SetUp(), s);
    ClientsRecord own;
    own.PAY = "ООО \"Торговый дом Тальникс\"";
    own.HOME = 1;
    own.INN = "7707083893";
    own.KPP = "770701001";
    own.BANK = "ПАО СБЕРБАНК, г. Москва";
    own.BIK1 = "044525225";
    own.COUNT1 = "40702810200000000001";
    own.COUNT2 = "30101810400000000225";
    own.ADRESS = "г. Москва, ул. Лесная, д. 5";
    add(Clients(), own);
    for (const char* name : {"ЗАО \"Лютик и партнеры\"", "ИФНС России № 7 по г. Москве", "ООО \"Ромашка\""}) {
      ClientsRecord c = own;
      c.PAY = name;
      c.HOME = 0;
      c.INN = "7702123456";
      add(Clients(), c);
    }
    for (const char* name : {"Оптовая торговля", "Розница"}) {
      VidRecord v;
      v.NAME = name;
      v.DATE_S = Date::fromYmd(2006, 1, 1);
      add(Vid(), v);
    }
    ChemRecord chem;
    chem.NAME = "Электронно";
    add(Chem(), chem);
    for (int i = 0; i < 12; ++i) {
      PlatRecord p;
      p.DATEX = Date::fromYmd(2007, 3, 1 + i);
      p.YEAR = 2007;
      p.PAY = 1;
      p.POTREB = 2 + i % 3;
      p.VID = 1 + i % 2;
      p.S1 = Decimal::fromUnits(1234567 * (i + 1), 2);
      p.D_BANK = i % 3 == 0 ? p.DATEX + 1 : Date();
      p.MARK = i % 4 == 1;
      p.KE = 2;
      p.QU1 = 5;
      p.NP = "Оплата по счету № " + std::to_string(40 + i) + " от 01.03.2007 за канцелярские товары";
      add(Plat(), p);
    }
  }

  std::optional<MessagesAsBoxes> messages_;
};

TEST_F(PaymentOrderScreenshots, EveryWindow) {
  int t = startThread([] { Browse_Plat(1); });
  int list = driver.waitWindow("Платежные документы в банк");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(list, "?BROWSE:1").page.rows.size() == 12; }));
  shoot("payment_orders_tab1", list);
  driver.press(list, "?LOC:CALCB");
  int menu = driver.waitMenu();
  shoot("payment_orders_totals", menu);
  driver.press(menu, "Все");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.value(list, "?LOC:ISUMMA") != "0.00"; }));
  shoot("payment_orders_total_all", list);
  driver.chooseTab(list, "?CURRENTTAB", 5);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(list, "?LOC:NCLIENT").items.empty(); }));
  driver.chooseItem(list, "?LOC:NCLIENT", 1);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(list, "?BROWSE:1").page.rows.empty(); }));
  shoot("payment_orders_tab5", list);
  driver.chooseTab(list, "?CURRENTTAB", 7);
  shoot("payment_orders_tab7", list);
  driver.chooseTab(list, "?CURRENTTAB", 1);

  // The form: inserting, both tabs, the basis popup.
  driver.press(list, "?INSERT");
  int form = driver.waitWindow("Добавить платежку ?  (New)");
  shoot("payment_order_insert", form);
  driver.key(form, key::MouseRight, "?LOC:P106");
  shoot("payment_order_basis_popup", driver.waitMenu());
  driver.press(driver.waitMenu(), "ТП - платежи текущего года");
  driver.waitValue(form, "?LOC:P106", "ТП");
  driver.chooseTab(form, "?SHEET", 2);
  shoot("payment_order_insert_payer", form);
  driver.press(form, "?CANCEL");
  // Giving up the changed order is asked first.
  int ask = driver.waitMessage();
  shoot("payment_order_cancel_question", ask);
  driver.answer(ask, ui::button::Yes);
  driver.waitClosed(form);

  // Viewing an order the bank passed.
  driver.chooseRow(list, "?BROWSE:1", 1);
  driver.press(list, "?VIEW");
  form = driver.waitWindow("Просмотр платежки");
  shoot("payment_order_view", form);
  driver.chooseTab(form, "?SHEET", 2);
  shoot("payment_order_view_payer", form);
  driver.press(form, "?OK");
  driver.waitClosed(form);

  // The tax period dialog from a changed order.
  driver.chooseRow(list, "?BROWSE:1", 2);
  driver.press(list, "?CHANGE");
  form = driver.waitWindow("Изменить платежку ?  (№ 2 от 2.03.2007 г.)");
  driver.press(form, "?BNK");
  int period = driver.waitWindow("Показатель налогового периода");
  driver.press(period, "?LOC:PERIOD:5");
  shoot("tax_period", period);
  driver.press(period, "?CANCEL");
  driver.waitClosed(period);
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);

  // The bank passage mark both ways.
  driver.chooseRow(list, "?BROWSE:1", 2);
  driver.press(list, "?MARK");
  int mark = driver.waitWindow("Вопрос");
  shoot("bank_passage_mark", mark);
  driver.press(mark, "?CANCEL");
  driver.waitClosed(mark);
  driver.chooseRow(list, "?BROWSE:1", 1);
  driver.press(list, "?MARK");
  mark = driver.waitWindow("Вопрос");
  shoot("bank_passage_mark_removal", mark);
  driver.press(mark, "?CANCEL");
  driver.waitClosed(mark);

  driver.closeBox(list);
  ASSERT_TRUE(ended(t));
}

}  // namespace
