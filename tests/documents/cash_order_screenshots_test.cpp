// Pictures of the cash order list, a cash order with its VAT and a totals
// notice as Qt draws them (offscreen), saved into the build folder under
// screenshots/ for review; and the keypad's decimal key in the amount, which
// types a point whatever the keyboard layout makes of it.
#include <QLineEdit>

#include <functional>
#include <string_view>

#include "documents/cash_order_list.h"
#include "tests/documents/document_screenshots.h"

namespace {

class CashOrderScreenshots : public DocumentScreenshots {
 protected:
  CashOrderScreenshots() : DocumentScreenshots("cash-order-screenshots") {}
  void SetUp() override {
    DocumentScreenshots::SetUp();
    SetWorkDate(Date::fromYmd(2024, 3, 16));
    addData();
  }

  template <class R>
  static R& add(Table<R>& t, const std::function<void(R&)>& fill) {
    t.clear();
    fill(t.rec);
    EXPECT_EQ(t.addNumbered(), Status::Ok);
    return t.rec;
  }
  static Decimal dec(const char* s) { return *Decimal::parse(s); }

  // An enterprise with its persons, two counterparties, a stock issue and
  // orders of both directions, posted and not, one paying the issue.
  void addData() {
    const Long head = add<LizaRecord>(Liza(), [](LizaRecord& l) { l.NAME = "Петров Петр Петрович"; }).NUMBER;
    const Long accountant =
        add<LizaRecord>(Liza(), [](LizaRecord& l) { l.NAME = "Иванова Мария Сергеевна"; }).NUMBER;
    const Long cashier =
        add<LizaRecord>(Liza(), [](LizaRecord& l) { l.NAME = "Сидорова Анна Павловна"; }).NUMBER;
    const Long nobody = add<LizaRecord>(Liza(), [](LizaRecord& l) { l.NAME = "Без имени"; }).NUMBER;
    const Long own = add<ClientsRecord>(Clients(), [&](ClientsRecord& c) {
                       c.PAY = "ООО «Своя фирма»";
                       c.HOME = 1;
                       c.INN = "7701234567";
                       c.L0 = head;
                       c.L1 = accountant;
                     }).NOMER;
    const Long buyer = add<ClientsRecord>(Clients(), [](ClientsRecord& c) {
                         c.PAY = "Закрытое акционерное общество «Лютик и партнеры»";
                         c.INN = "7702123456";
                       }).NOMER;
    const Long goods = add<VidRecord>(Vid(), [](VidRecord& v) {
                         v.NAME = "Торговля";
                         v.DATE_S = Date::fromYmd(2023, 1, 9);
                       }).NUMBER;
    add<SetUpRecord>(::SetUp(), [&](SetUpRecord& s) {
      s.NAME = "Основная";
      s.CURRENTX = 1;
      s.PERIOD = 93;
      s.PAY = own;
      s.VID = goods;
      s.L0 = head;
      s.L1 = accountant;
      s.L_KA = cashier;
      s.LNOPRINT = nobody;
      s.NDS = 18;
    });
    const Long issue = add<ShetRecord>(Shet(), [](ShetRecord& s) {
                         s.ACTIONX = 1;
                         s.DATEX = s.DATE_N = Date::fromYmd(2024, 3, 1);
                         s.YEAR = 2024;
                         s.NOMER_N = 117;
                         s.S1 = dec("125000.00");
                         s.SOPLATA = dec("125000.00");
                       }).NUMBER;
    struct Order {
      int day;
      Byte action, posted;
      const char* amount;
      Long person, client, shet;
      Byte isReturn;
    };
    const Order orders[] = {
        {1, 2, 1, "125000.00", accountant, buyer, issue, 0},
        {2, 1, 1, "40350.75", head, buyer, 0, 0},
        {4, 2, 0, "7.50", nobody, 0, 0, 0},
        {6, 2, 1, "10000.00", cashier, buyer, 0, 1},
        {11, 1, 0, "1234.56", accountant, buyer, 0, 0},
    };
    for (const Order& o : orders)
      add<KassRecord>(Kass(), [&](KassRecord& k) {
        k.DATEX = Date::fromYmd(2024, 3, o.day);
        k.YEAR = 2024;
        k.ACTIONX = o.action;
        k.SPISANO = o.posted;
        k.SUMMA = dec(o.amount);
        k.LIZ = o.person;
        k.POTREB = o.client;
        k.PAY = own;
        k.SHET = o.shet;
        k.FLAGBACK = o.isReturn;
        k.VID = goods;
        k.CHIF = head;
        k.L_GB = accountant;
        k.L_KA = cashier;
        k.CALCNDS = 1;
        k.SUMMANDS = Decimal::divide(dec(o.amount) * Decimal(18), Decimal(118), 2);
        k.KS = o.action == 1 ? "60.1" : "62.1";
        k.OSNOVA_1 = "Оплата по договору № 15 от 01.02.2024";
      });
  }

  int openList() {
    thread_ = startThread([] { Browse_Kass(); });
    const int w = driver.waitWindow("Кассовые ордера");
    EXPECT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 5; }));
    return w;
  }
  void closeList(int w) {
    driver.closeBox(w);
    driver.waitClosed(w);
    ASSERT_TRUE(ended(thread_));
  }
  // The line edit of a form's entry.
  QLineEdit* entryOf(int win, std::string_view name) {
    const int id = driver.control(win, name).id;
    for (QWidget* w : backend->widget(win)->findChildren<QWidget*>())
      if (w->property("uiControl").toInt() == id)
        return qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : w->findChild<QLineEdit*>();
    return nullptr;
  }

  int thread_ = 0;
};

TEST_F(CashOrderScreenshots, ListOrderAndTotals) {
  const int w = openList();
  shootTotals(w, "cash_order", "94 649.25 руб.", 6);

  driver.chooseRow(w, "?BROWSE:1", 5);
  driver.press(w, "?CHANGE");
  const int form = driver.waitWindow("Изменить кассовый ордер ?  (№ 2 от 11.03.2024 г.)");
  shoot("cash_order_form", form);
  driver.press(form, "?CANCEL");
  driver.waitClosed(form);

  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?VIEW");
  const int view = driver.waitWindow("Просмотр кассового ордера");
  shoot("cash_order_form_linked", view);
  driver.press(view, "?CANCEL");
  driver.waitClosed(view);
  closeList(w);
}

// The keypad's decimal key gives "," under a Russian layout: the amount
// takes a point all the same.
TEST_F(CashOrderScreenshots, TheKeypadDecimalKeyTypesAPointInTheAmount) {
  const int w = openList();
  driver.chooseRow(w, "?BROWSE:1", 5);
  driver.press(w, "?CHANGE");
  const int form = driver.waitWindow("Изменить кассовый ордер ?  (№ 2 от 11.03.2024 г.)");
  ASSERT_TRUE(driver.waitUntil([&] { return backend->widget(form) != nullptr; }));
  QLineEdit* edit = entryOf(form, "?KAS:SUMMA");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->clear();
  typeKeys(edit, {{Qt::Key_1, "1", Qt::NoModifier},
                  {Qt::Key_2, "2", Qt::NoModifier},
                  {Qt::Key_Comma, ",", Qt::KeypadModifier},
                  {Qt::Key_5, "5", Qt::NoModifier}});
  EXPECT_EQ(edit->text().toStdString(), "12.5");
  driver.press(form, "?OK");
  driver.waitClosed(form);
  closeList(w);
  auto& kass = Kass();
  kass.clear();
  kass.rec.NUMBER = 5;
  ASSERT_EQ(kass.tryFetch(KAS::BY_NUMBER), Status::Ok);
  EXPECT_EQ(Decimal(kass.rec.SUMMA), dec("12.50"));
}

}  // namespace
