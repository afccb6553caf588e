// Pictures of "Выполнить перерасчет документа ?" on each of its tabs as Qt
// draws them (offscreen), saved into the build folder under screenshots/
// for review; the test checks that each tab opens and draws.
#include "core/tables.h"
#include "documents/document_recalc_window.h"
#include "documents/rules/line_arithmetic.h"
#include "tests/documents/document_screenshots.h"

namespace {

class RecalcScreenshots : public DocumentScreenshots {
 protected:
  RecalcScreenshots() : DocumentScreenshots("recalc-screenshots") {}

  // An issue of 17 to "ЗАО «Лютик и партнеры»" written at 30.00 + 2 %,
  // with two price kinds to choose from and a current rate of 32.00 + 2 %.
  Long addDocument() {
    auto& c = Clients();
    c.clear();
    c.rec.PAY = "ЗАО «Лютик и партнеры»";
    EXPECT_EQ(c.addNumbered(), Status::Ok);
    for (const char* name : {"Розничная", "Оптовая"}) {
      auto& vid = VidPrice();
      vid.clear();
      vid.rec.NAME = name;
      vid.rec.FORMULA = "P";
      EXPECT_EQ(vid.addNumbered(), Status::Ok);
    }
    auto& rate = Cuue();
    rate.clear();
    rate.rec.KURS_UE = 32;
    rate.rec.PROC_UE = 2;
    rate.rec.CURRENTX = 1;
    EXPECT_EQ(rate.tryInsert(), Status::Ok);
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.DATEX = Date::fromYmd(2007, 11, 5);
    shet.rec.POTREB = c.rec.NOMER;
    shet.rec.KURS_UE = 30;
    shet.rec.PROC_UE = 2;
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    shet.rec.NOMER = 17;
    SumNDS(shet.rec, {}, 1);
    auto& spisok = Spisok();
    spisok.clear();
    spisok.rec.NUMBER = shet.rec.NUMBER;
    spisok.rec.NAME = "Чай зеленый листовой, 100 г";
    spisok.rec.CALC = 3;
    spisok.rec.NDS = 18;
    spisok.rec.KOLVO = 48;
    spisok.rec.PRICE = *Decimal::parse("15.50");
    CalcSpisok(spisok.rec, SetUpRecord{}, 1, 1);
    EXPECT_EQ(spisok.tryInsert(), Status::Ok);
    SumNDS(shet.rec, spisok.rec, 2);
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return shet.rec.NUMBER;
  }
};

TEST_F(RecalcScreenshots, EachTab) {
  const Long number = addDocument();
  int t = startThread([number] {
    auto& shet = Shet();
    shet.clear();
    shet.rec.NUMBER = number;
    ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
    Byte reload = 0, option = 1;
    Decimal percent = 5;
    AskReCalcShet(reload, percent, option);
  });
  int w = driver.waitWindow("Выполнить перерасчет документа ?");
  driver.chooseItem(w, "?LOC:VPNAME", 1);
  shoot("ask_recalc_1_price_kind", w);
  driver.chooseTab(w, "?SHEET", 2);
  driver.waitValue(w, "?SUMMA_", "37.20");
  shoot("ask_recalc_2_percent", w);
  driver.chooseTab(w, "?SHEET", 3);
  driver.waitValue(w, "?I1", "30.60");
  shoot("ask_recalc_3_rate", w);
  driver.press(w, "?CANCELBUTTON");
  driver.waitClosed(w);
  ASSERT_TRUE(driver.waitUntil([&] { return !threadAlive(t); }));
}

}  // namespace
