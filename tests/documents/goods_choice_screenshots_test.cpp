// Pictures of the goods choice by price kind as Qt draws them (offscreen):
// the goods of every kind with their colours on the first tab, the stock
// tab, the three tabs with their small lists and the search; saved into
// the build folder under screenshots/ for review.
#include <initializer_list>
#include <string>

#include "core/tables.h"
#include "documents/goods_choice.h"
#include "platform/ui/procedure.h"
#include "tests/documents/document_screenshots.h"

namespace {

constexpr const char* kTitle = "Выбор товара по текущему виду цены";

class GoodsChoiceScreenshots : public DocumentScreenshots {
 protected:
  GoodsChoiceScreenshots() : DocumentScreenshots("goods-choice-screenshots") {}
  void SetUp() override {
    DocumentScreenshots::SetUp();
    fill();
  }

  static void named(TableObject& t, int field, std::initializer_list<const char*> names) {
    for (const char* n : names) {
      t.clear();
      setFieldText(t.record(), t.desc().fields[size_t(field)], n);
      EXPECT_EQ(t.addNumbered(), Status::Ok);
    }
  }

  // A shop's goods: fasteners and tools of two makers, a service, goods in
  // stock, out of it and overdrawn, priced in roubles and in УЕ.
  static void fill() {
    named(TVid(), TVI::NAME, {"Крепеж", "Инструмент", "Услуги"});
    named(Sclad(), SCL::NAME, {"Новинка", "Распродажа"});
    named(Made(), MAD::NAME, {"ООО \"Метиз\"", "Зубр", "Bosch"});
    named(Ediniza(), EDI::NAME, {"шт", "кг", "упк"});
    auto& vid = VidPrice();
    for (auto [name, formula] : {std::pair{"Розничная", "P * 1.2"}, {"Оптовая", "P * 1.1"}}) {
      vid.clear();
      vid.rec.NAME = name;
      vid.rec.FORMULA = formula;
      EXPECT_EQ(vid.addNumbered(), Status::Ok);
    }
    auto& setUp = ::SetUp();
    setUp.clear();
    setUp.rec.NAME = "Основная";
    setUp.rec.CURRENTX = 1;
    setUp.rec.SETPRICE = 1;
    setUp.rec.SETKOLVO = 3;
    EXPECT_EQ(setUp.addNumbered(), Status::Ok);
    auto& cuue = Cuue();
    cuue.clear();
    cuue.rec.DATEX = Date::fromYmd(2008, 3, 1);
    cuue.rec.KURS_UE = *Decimal::parse("24.60");
    cuue.rec.CURRENTX = 1;
    EXPECT_EQ(cuue.tryInsert(), Status::Ok);
    struct Goods {
      const char *name, *articul, *kolvo, *rezerv, *price;
      Byte valuta, usluga, mark;
      Long tvid, sclad, made, ed;
    } goods[] = {
        {"Болт М8х40 оцинкованный", "BM8-40", "1250", "50", "3.20", 2, 0, 0, 1, 1, 1, 1},
        {"Гайка М8 оцинкованная", "GM8", "0", "0", "1.10", 2, 0, 1, 1, 0, 1, 1},
        {"Саморез по дереву 4,2х75", "SD42-75", "-15", "0", "0.85", 2, 0, 0, 1, 2, 1, 1},
        {"Дрель ударная GSB 13 RE", "0601217100", "4", "1", "95.50", 1, 0, 1, 2, 1, 3, 1},
        {"Молоток слесарный 500 г", "MS-500", "12", "0", "240.00", 2, 0, 0, 2, 0, 2, 1},
        {"Гвозди строительные 100 мм", "GS-100", "35.5", "0", "68.00", 2, 0, 0, 1, 2, 2, 2},
        {"Доставка по городу", "", "0", "0", "500.00", 2, 1, 0, 3, 0, 0, 0},
        {"Сборка мебели", "USL-2", "0", "0", "1500.00", 2, 1, 0, 3, 0, 0, 0},
    };
    auto& t = Tovar();
    for (const Goods& g : goods) {
      t.clear();
      t.rec.NAME = g.name;
      t.rec.ARTICUL = g.articul;
      t.rec.KOLVO = *Decimal::parse(g.kolvo);
      t.rec.REZERV = *Decimal::parse(g.rezerv);
      t.rec.VALUTA = g.valuta;
      (g.valuta == 1 ? t.rec.PRICE_UE : t.rec.PRICE) = *Decimal::parse(g.price);
      t.rec.USLUGA = g.usluga;
      t.rec.MARK = g.mark;
      t.rec.TVID = g.tvid;
      t.rec.SCLAD = g.sclad;
      t.rec.MADE = g.made;
      t.rec.ED = g.ed;
      t.rec.CALC = 3;
      t.rec.NDS = 18;
      EXPECT_EQ(t.addNumbered(), Status::Ok);
    }
  }
};

TEST_F(GoodsChoiceScreenshots, EveryTab) {
  int t = startThread([] {
    Spisok().clear();
    Tovar().clear();
    Long kind = 1;
    PendingRequest = ui::request::Select;
    Browse_TSelect(kind);
  });
  int w = driver.waitWindow(kTitle);
  // As many rows as the window has room for.
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() >= 5; }));
  driver.chooseRow(w, "?BROWSE:1", 2);
  shoot("browse_tselect_1_all", w);
  driver.chooseTab(w, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 4; }));
  shoot("browse_tselect_2_in_stock", w);
  struct Small {
    int tab;
    const char *list, *file;
  };
  for (const Small& s :
       {Small{3, "?LIST:3", "browse_tselect_3_kind"}, Small{4, "?LIST:2", "browse_tselect_4_attribute"},
        Small{5, "?LIST", "browse_tselect_5_maker"}}) {
    driver.chooseTab(w, "?CURRENTTAB", s.tab);
    ASSERT_TRUE(driver.waitUntil([&] {
      const ui::WindowSpec spec = driver.window(w);
      return !driver.control(w, s.list).page.rows.empty() &&
             !spec.controls[size_t(driver.control(w, s.list).parent - 1)].hidden;
    }));
    driver.chooseRow(w, s.list, 2);
    shoot(s.file, w);
  }
  driver.chooseTab(w, "?CURRENTTAB", 7);
  driver.set(w, "?LOC:FILT", "м8");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(w, "?BROWSE:1").page.rows.size() == 2; }));
  shoot("browse_tselect_7_article_search", w);
  driver.closeBox(w);
  driver.waitClosed(w);
  ASSERT_TRUE(ended(t));
}

}  // namespace
