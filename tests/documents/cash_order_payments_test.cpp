// The payments window of a stock document with the cash order form of the
// program: a new order for what is left to pay, changed, and only shown
// once posted.
#include "core/work_date.h"
#include "documents/cash_order_form.h"
#include "documents/document_payments.h"
#include "core/later_procedures.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/windows_fixture.h"

namespace {

class CashOrdersOfADocument : public ExchangeWindows {
 protected:
  void SetUp() override {
    ExchangeWindows::SetUp();
    Later().Form_Kass = Form_Kass;
  }
  void TearDown() override {
    Later() = {};
    ExchangeWindows::TearDown();
  }
  // An issue of 1000.00, waybill 12 of 05.11.2007, paid 600.00 by a posted
  // receipt order.
  Long issue() {
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.DATEX = shet.rec.DATE_N = Date::fromYmd(2007, 11, 5);
    shet.rec.NOMER_N = 12;
    shet.rec.S1 = 1000;
    shet.rec.SOPLATA = 600;
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    auto& kass = Kass();
    kass.clear();
    kass.rec.SHET = shet.rec.NUMBER;
    kass.rec.ACTIONX = 2;
    kass.rec.SUMMA = 600;
    kass.rec.SPISANO = 1;
    kass.rec.DATEX = Date::fromYmd(2007, 11, 6);
    kass.rec.YEAR = 2007;
    EXPECT_EQ(kass.addNumbered(), Status::Ok);
    return shet.rec.NUMBER;
  }
  static KassRecord stored(Long number) {
    auto& k = Kass();
    k.clear();
    k.rec.NUMBER = number;
    if (k.tryFetch(KAS::BY_NUMBER) != Status::Ok) k.clear();
    return k.rec;
  }
  static inline Byte reload_ = 0;
};

TEST_F(CashOrdersOfADocument, AreAddedChangedAndViewedThroughTheForm) {
  SetWorkDate(Date::fromYmd(2007, 11, 20));
  const Long doc = issue();
  reload_ = 0;
  const int t = run(doc, [] { Browse_Oplata(Shet().rec.NUMBER, reload_); });
  const int w = driver.waitWindow("Оплата расходного документа № 12 от 5.11.2007 г. на сумму 1000.00 руб.");
  driver.waitText(w, "?LOC:ITOG4", "Не оплачено: 400.00 руб.");
  EXPECT_FALSE(driver.control(w, "?INSERT").disabled);

  // A new order: a receipt for the rest, paying this document.
  driver.press(w, "?INSERT");
  int f = driver.waitWindow("Добавить кассовый ордер ?  (New)");
  EXPECT_EQ(driver.value(f, "?KAS:ACTIONX"), "2");
  EXPECT_EQ(driver.text(f, "?KAS:SUMMA"), "400.00");
  EXPECT_EQ(driver.text(f, "?KAS:DATEX"), "20.11.2007");
  EXPECT_EQ(driver.control(f, "?TAB1").text,
            "По расходной накладной (акту) № 12 от 5.11.2007 г. на сумму 1000.00 руб.");
  driver.press(f, "?OK");
  driver.waitClosed(f);
  driver.waitText(w, "?LOC:ITOG1", "Итого КО: 2 на сумму 1 000.00 руб.");
  const KassRecord added = stored(2);
  EXPECT_EQ(added.SHET, doc);
  EXPECT_EQ(added.NOMER, 2);
  EXPECT_EQ(added.SPISANO, 0);

  // Changed through the form.
  driver.chooseRow(w, "?BROWSE:1", 2);
  driver.press(w, "?CHANGE");
  f = driver.waitWindow("Изменить кассовый ордер ?  (№ 2 от 20.11.2007 г.)");
  driver.set(f, "?KAS:SUMMA", "350");
  driver.press(f, "?OK");
  driver.waitClosed(f);
  driver.waitText(w, "?LOC:ITOG1", "Итого КО: 2 на сумму 950.00 руб.");
  EXPECT_EQ(Decimal(stored(2).SUMMA), Decimal(350));

  // Posted, it is only shown, for a change as for the view button.
  driver.chooseRow(w, "?BROWSE:1", 1);
  for (const char* button : {"?CHANGE", "?VIEW"}) {
    SCOPED_TRACE(button);
    driver.press(w, button);
    f = driver.waitWindow("Просмотр кассового ордера");
    EXPECT_TRUE(driver.control(f, "?KAS:SUMMA").readOnly);
    driver.press(f, "?OK");
    driver.waitClosed(f);
  }
  driver.closeBox(w);
  ASSERT_TRUE(ended(t));
  EXPECT_EQ(Decimal(stored(1).SUMMA), Decimal(600));
}

}  // namespace
