// Pictures of the bank statement list, a plain and a linked statement, and
// the totals notice as Qt draws them (offscreen), saved into the build
// folder under screenshots/ for review; and the keypad's decimal key in the
// amount under a Russian layout. Each opens, draws and closes on Qt.
#include <QLineEdit>

#include <functional>

#include "documents/bank_list.h"
#include "core/later_procedures.h"
#include "tests/documents/document_screenshots.h"

namespace {

class BankScreenshots : public DocumentScreenshots {
 protected:
  BankScreenshots() : DocumentScreenshots("bank-screenshots") {}
};

// Records written on a thread of the program's own, numbered as it numbers
// them.
template <class R>
R added(Table<R>& (*table)(), const std::function<void(R&)>& fill) {
  R out{};
  const int t = startThread([&] {
    auto& x = table();
    x.clear();
    fill(x.rec);
    if (x.addNumbered() == Status::Ok) out = x.rec;
  });
  while (threadAlive(t)) QCoreApplication::processEvents();
  return out;
}

TEST_F(BankScreenshots, ListFormsTotalsAndTheKeypadPoint) {
  SetWorkDate(Date::fromYmd(2024, 3, 16));
  const Long own = added<ClientsRecord>(Clients, [](ClientsRecord& c) {
                     c.PAY = "ООО «Своя фирма»";
                     c.HOME = 1;
                     c.INN = "7701234567";
                     c.BIK1 = "044525225";
                     c.BANK = "ПАО Сбербанк, г. Москва";
                     c.COUNT1 = "40702810200000000001";
                     c.COUNT2 = "30101810400000000225";
                   }).NOMER;
  const Long buyer = added<ClientsRecord>(Clients, [](ClientsRecord& c) {
                       c.PAY = "Закрытое акционерное общество «Лютик и партнеры»";
                       c.INN = "7702123456";
                       c.BIK1 = "044525593";
                       c.BANK = "АО Альфа-Банк, г. Москва";
                       c.COUNT1 = "40702810900000000002";
                       c.COUNT2 = "30101810200000000593";
                     }).NOMER;
  const Long goods = added<VidRecord>(Vid, [](VidRecord& v) {
                       v.NAME = "Торговля";
                       v.DATE_S = Date::fromYmd(2023, 1, 9);
                     }).NUMBER;
  const Long services = added<VidRecord>(Vid, [](VidRecord& v) {
                          v.NAME = "Услуги";
                          v.DATE_S = Date::fromYmd(2023, 1, 9);
                          v.DATE_E = Date::fromYmd(2024, 1, 1);
                        }).NUMBER;
  added<SetUpRecord>(::SetUp, [&](SetUpRecord& s) {
    s.NAME = "Основная";
    s.CURRENTX = 1;
    s.PAY = own;
    s.VID = goods;
    s.PERIOD = 93;
  });
  const Long doc = added<ShetRecord>(Shet, [&](ShetRecord& s) {
                     s.ACTIONX = 1;
                     s.NOMER = 17;
                     s.DATEX = Date::fromYmd(2024, 2, 20);
                     s.POTREB = buyer;
                     s.S1 = *Decimal::parse("125000.00");
                   }).NUMBER;
  // The number the user gave it, over the one numbering made.
  const int renumber = startThread([doc] {
    auto& s = Shet();
    s.clear();
    s.rec.NUMBER = doc;
    if (s.tryFetch(SHE::BY_NUMBER) != Status::Ok) return;
    s.rec.NOMER = 17;
    ASSERT_EQ(s.update(), Status::Ok);
  });
  while (threadAlive(renumber)) QCoreApplication::processEvents();
  struct Row {
    int day;
    Byte action, posted;
    const char* amount;
    Long kind, client;
    Byte isReturn;
    Long shet;
    const char* payer;
  };
  const Row all[] = {
      {1, 2, 1, "125000.00", goods, buyer, 0, doc, ""},
      {2, 1, 1, "40350.75", goods, buyer, 0, 0, ""},
      {4, 2, 0, "7.50", goods, own, 0, 0, "Иванов И. И."},
      {6, 2, 1, "10000.00", services, buyer, 1, 0, ""},
  };
  Long nomer = 0;
  for (const Row& r : all)
    added<BankRecord>(Bank, [&](BankRecord& b) {
      b.DATEX = Date::fromYmd(2024, 3, r.day);
      b.YEAR = 2024;
      b.NOMER = ++nomer;
      b.ACTIONX = r.action;
      b.PROVODKA = r.posted;
      b.S1 = *Decimal::parse(r.amount);
      b.VID = r.kind;
      b.POTREB = r.client;
      b.PAY = own;
      b.FLAGBACK = r.isReturn;
      b.SHET = r.shet;
      b.RS2 = r.payer;
      b.RS1 = r.payer[0] ? "40817810000000000003" : "";
      b.NP = "Оплата по договору № 5";
    });

  const int t = startThread([] { Browse_Bank(); });
  const int w = driver.waitWindow("Выписки из банка");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 4; }));
  shootTotals(w, "bank", "94 649.25 руб.", 5);

  driver.chooseRow(w, "?BROWSE:1", 3);
  driver.press(w, "?CHANGE");
  const int form = driver.waitWindow("Изменить выписку ?  (№ 3 от 4.03.2024 г.)");
  shoot("bank_form", form);
  // The keypad's decimal key gives a point in the amount, whatever the
  // layout makes of it (a comma under the Russian one).
  QLineEdit* amount = nullptr;
  for (QLineEdit* e : backend->widget(form)->findChildren<QLineEdit*>())
    if (e->toolTip().contains("калькулятора")) amount = e;
  ASSERT_NE(amount, nullptr);
  amount->setFocus();
  amount->clear();
  typeKeys(amount, {{Qt::Key_1, "1", Qt::KeypadModifier},
                    {Qt::Key_Comma, ",", Qt::KeypadModifier},
                    {Qt::Key_2, "2", Qt::KeypadModifier},
                    {Qt::Key_5, "5", Qt::KeypadModifier}});
  EXPECT_EQ(amount->text(), "1.25");
  driver.press(form, "?OK");
  driver.waitClosed(form);

  driver.chooseRow(w, "?BROWSE:1", 1);
  driver.press(w, "?VIEW");
  const int view = driver.waitWindow("Просмотр выписки");
  shoot("bank_form_linked", view);
  driver.press(view, "?CANCEL");
  driver.waitClosed(view);

  driver.closeBox(w);
  driver.waitClosed(w);
  ASSERT_TRUE(ended(t));
}

}  // namespace
