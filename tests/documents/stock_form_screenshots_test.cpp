// Pictures of the stock document form, its line form and the packaging
// choice as Qt draws them (offscreen), saved into the build folder under
// screenshots/ for review. The test checks that each window opens, draws
// and closes on Qt.
#include "core/tables.h"
#include "core/work_date.h"
#include "core/later_procedures.h"
#include "documents/line_form.h"
#include "documents/packaging_choice.h"
#include "documents/rules/line_arithmetic.h"
#include "documents/stock_form.h"
#include "documents/stock_list.h"
#include "platform/ui/procedure.h"
#include "tests/documents/document_screenshots.h"

namespace {

class StockFormScreenshots : public DocumentScreenshots {
 protected:
  StockFormScreenshots() : DocumentScreenshots("stock-form-screenshots") {}
  void TearDown() override {
    DocumentScreenshots::TearDown();
    Later() = {};
  }

  // An issue to "ЗАО «Лютик и партнеры»" with a bound line packed in boxes
  // and a free-text line.
  Long addDocument(Byte posted) {
    auto client = [](const char* name, Byte home) {
      auto& c = Clients();
      c.clear();
      c.rec.PAY = name;
      c.rec.INN = "7702123456";
      c.rec.KPP = "770201001";
      c.rec.BANK = "ПАО СБЕРБАНК, г. Москва";
      c.rec.ADRESS = "г. Москва, ул. Лесная, д. 5";
      c.rec.HOME = home;
      EXPECT_EQ(c.addNumbered(), Status::Ok);
      return c.rec.NOMER;
    };
    const Long own = client("ООО «Ромашка»", 1);
    const Long partner = client("ЗАО «Лютик и партнеры»", 0);
    auto& person = Liza();
    person.clear();
    person.rec.NAME = "Иванов Иван Иванович";
    EXPECT_EQ(person.addNumbered(), Status::Ok);
    auto& unit = Ediniza();
    unit.clear();
    unit.rec.FULLNAME = "Коробка";
    unit.rec.NAME = "кор";
    EXPECT_EQ(unit.addNumbered(), Status::Ok);
    auto& goods = Tovar();
    goods.clear();
    goods.rec.NAME = "Чай зеленый листовой, 100 г";
    goods.rec.ED = unit.rec.NUMBER;
    goods.rec.NDS = 18;
    goods.rec.CALC = 2;
    EXPECT_EQ(goods.addNumbered(), Status::Ok);
    for (const char* coeff : {"6", "24"}) {
      auto& p = Packaging();
      p.clear();
      p.rec.TOVAR = goods.rec.NUMBER;
      p.rec.EDINIZA = unit.rec.NUMBER;
      p.rec.COEFF = *Decimal::parse(coeff);
      EXPECT_EQ(p.tryInsert(), Status::Ok);
    }
    auto& shet = Shet();
    shet.clear();
    shet.rec.ACTIONX = 1;
    shet.rec.YEAR = 2007;
    shet.rec.DATEX = shet.rec.DATE_N = shet.rec.DATE_F = Date::fromYmd(2007, 11, 5);
    shet.rec.PAY = own;
    shet.rec.POTREB = partner;
    shet.rec.L0 = person.rec.NUMBER;
    shet.rec.OSNOVA = "Договор поставки № 5 от 1 октября 2007 г.";
    shet.rec.SPISANO = posted;
    EXPECT_EQ(shet.addNumbered(), Status::Ok);
    shet.rec.NOMER = shet.rec.NOMER_N = shet.rec.NOMER_F = 17;
    SumNDS(shet.rec, {}, 1);
    struct L {
      const char* name;
      Long goods;
      const char *quantity, *price;
    } lines[] = {{"Чай зеленый листовой, 100 г", goods.rec.NUMBER, "48", "15.50"},
                 {"Доставка до склада покупателя", 0, "1", "1180"}};
    Long npp = 0;
    for (const L& l : lines) {
      auto& spisok = Spisok();
      spisok.clear();
      spisok.rec.NUMBER = shet.rec.NUMBER;
      spisok.rec.NPP = ++npp;
      spisok.rec.NAME = l.name;
      spisok.rec.TOVAR = l.goods;
      spisok.rec.EDINIZA = l.goods ? "кор" : "усл";
      spisok.rec.COUNTRY = "Россия";
      spisok.rec.CALC = 3;
      spisok.rec.NDS = 18;
      spisok.rec.KOLVO = *Decimal::parse(l.quantity);
      spisok.rec.PRICE = *Decimal::parse(l.price);
      CalcSpisok(spisok.rec, SetUpRecord{}, 1, 1);
      EXPECT_EQ(spisok.tryInsert(), Status::Ok);
      SumNDS(shet.rec, spisok.rec, 2);
    }
    EXPECT_EQ(shet.tryUpdate(), Status::Ok);
    return shet.rec.NUMBER;
  }

  // Form_Sclad on the document, run on a thread of its own.
  int formOn(Long number, int request, bool prime = false) {
    return startThread([number, request, prime] {
      auto& shet = Shet();
      shet.clear();
      if (prime) {
        shet.rec.ACTIONX = 1;
        shet.rec.YEAR = 2007;
        ASSERT_EQ(shet.primeRecord(/*keepBuffer=*/true), Status::Ok);
      } else {
        shet.rec.NUMBER = number;
        ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
      }
      Long kind = 0;
      PendingRequest = Byte(request);
      Form_Sclad(kind);
    });
  }
};

TEST_F(StockFormScreenshots, TheFormItsLinesAndThePackagingChoice) {
  const Long number = addDocument(0);
  const std::string change = "Изменить расходный документ  (№ 17 от 5.11.2007 г.)";

  int t = formOn(number, ui::request::Change);
  int w = shoot("form_sclad_1_document", change);
  driver.chooseTab(w, "?SHEET1", 2);
  shoot("form_sclad_2_parties", change);
  driver.chooseTab(w, "?SHEET1", 3);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?LIST").page.rows.size() == 2; }));
  shoot("form_sclad_3_lines", change);

  // The bound line, its packagings, and the free-text line.
  driver.chooseRow(w, "?LIST", 1);
  driver.press(w, "?CHANGE");
  const std::string lineTitle = "Изменить позицию ?  (№ 17 от 5.11.2007 г.)";
  int line = shoot("form_spisok_bound", lineTitle);
  driver.press(line, "?PACK");
  int packs = driver.waitWindow("Укажите фасовку");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(packs, "?BROWSE:1").page.rows.size() == 2; }));
  shoot("browse_packaging", "Укажите фасовку");
  driver.closeBox(packs);
  driver.waitClosed(packs);
  driver.press(line, "?CANCEL");
  driver.waitClosed(line);
  driver.chooseRow(w, "?LIST", 2);
  driver.press(w, "?CHANGE");
  line = shoot("form_spisok_free_text", lineTitle);
  driver.press(line, "?CANCEL");
  driver.waitClosed(line);
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));

  t = formOn(0, ui::request::Insert, /*prime=*/true);
  w = shoot("form_sclad_insert", "Добавить расходный документ  (New)");
  driver.press(w, "?CANCEL");
  ASSERT_TRUE(ended(t));

  // Viewing: the lines first, and a line only shown.
  t = formOn(number, ui::request::View);
  w = shoot("form_sclad_view", "Просмотр расходного документа");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?LIST").page.rows.size() == 2; }));
  driver.press(w, "?VIEW");
  line = shoot("form_spisok_view", "Просмотр позиции");
  driver.press(line, "?OK");
  driver.waitClosed(line);
  driver.press(w, "?OK");
  ASSERT_TRUE(ended(t));
}

// From the list, as the user goes: the document on its lines tab, then a
// line; the tab chosen by the program reaches the lines' buttons.
TEST_F(StockFormScreenshots, TheListOpensTheDocumentAndItsLine) {
  addDocument(0);
  Later().Form_Sclad = Form_Sclad;
  SetWorkDate(Date::fromYmd(2007, 11, 5));
  int t = startThread([] { Browse_Sclad(1); });
  int w = driver.waitWindow("Расход склада");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 1; }));
  driver.press(w, "?CHANGE");
  int f = driver.waitWindow("Изменить расходный документ  (№ 17 от 5.11.2007 г.)");
  driver.chooseTab(f, "?SHEET1", 3);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(f, "?LIST").page.rows.size() == 2; }));
  driver.chooseRow(f, "?LIST", 1);
  driver.press(f, "?CHANGE");
  int line = driver.waitWindow("Изменить позицию ?  (№ 17 от 5.11.2007 г.)");
  driver.press(line, "?CANCEL");
  driver.waitClosed(line);
  driver.press(f, "?CANCEL");
  driver.waitClosed(f);
  driver.closeBox(w);
  ASSERT_TRUE(ended(t));
}

}  // namespace
