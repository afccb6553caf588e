// Pictures of the goods windows as Qt draws them (offscreen): the list with
// coloured and marked rows, both tabs of the card, the classification's
// three tabs, the set list and the set and packaging cards, and both bulk
// windows; saved into the build folder under screenshots/ for review.
#include <QCoreApplication>

#include <filesystem>
#include <optional>
#include <string>

#include "core/tables.h"
#include "core/work_date.h"
#include "directories/goods_directories.h"
#include "directories/goods_list.h"
#include "directories/goods_sets.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/framework_messages.h"
#include "tests/support/scratch_folder.h"

namespace {

class GoodsScreenshots : public QtUi {
 protected:
  void SetUp() override {
    shots_ = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(shots_);
    folder_.emplace("goods-shots", ScratchFolder::Enter);
    InstallThreadDictionary();
    messages_.emplace();
    SetWorkDate(Date::fromYmd(2008, 3, 10));
    run(fill);
  }
  void TearDown() override {
    driver.waitUntil([] { return liveThreadCount() == 0; });
    SetWorkDate(Date());
    messages_.reset();
    closeThreadDatabases();
    folder_.reset();
  }
  void run(std::function<void()> work) {
    int t = startThread([work] { work(); });
    ASSERT_TRUE(ended(t));
  }
  void shoot(int win, const std::string& name) {
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    std::string path = (shots_ / (name + ".png")).string();
    EXPECT_TRUE(backend->screenshot(win, path)) << path;
  }
  void closeWindow(int win) {
    driver.closeBox(win);
    driver.waitClosed(win);
  }

  static void fill() {
    auto add = [](TableObject& t) {
      if (t.hasAutoInc()) {
        ASSERT_EQ(t.primeRecord(true), Status::Ok);
      }
      ASSERT_EQ(t.insert(), Status::Ok);
    };
    auto named = [&](TableObject& t, int field, std::initializer_list<const char*> names) {
      ASSERT_EQ(t.open(), Status::Ok);
      for (const char* n : names) {
        t.clear();
        setFieldText(t.record(), t.desc().fields[size_t(field)], n);
        add(t);
      }
    };
    named(TVid(), TVI::NAME, {"Крепеж", "Инструмент", "Услуги"});
    named(Sclad(), SCL::NAME, {"Новинка", "Распродажа"});
    named(Made(), MAD::NAME, {"ООО \"Метиз\"", "Зубр", "Bosch"});
    named(NamePrice(), NPR::NAME, {"Весенняя дача", "Ремонт квартиры"});
    named(Country(), COU::NAME, {"Россия", "Китай", "Германия"});
    auto& ed = Ediniza();
    ASSERT_EQ(ed.open(), Status::Ok);
    for (auto [full, brief] :
         {std::pair{"Штука", "шт"}, {"Килограмм", "кг"}, {"Упаковка", "упк"}, {"Коробка", "кор"}}) {
      ed.clear();
      ed.rec.FULLNAME = full;
      ed.rec.NAME = brief;
      add(ed);
    }
    auto& gar = Garant();
    ASSERT_EQ(gar.open(), Status::Ok);
    for (auto [name, days] : {std::pair{"Год", 365}, {"Полгода", 182}, {"Без гарантии", 0}}) {
      gar.clear();
      gar.rec.NAME = name;
      gar.rec.DAYS = days;
      add(gar);
    }
    auto& vid = VidPrice();
    ASSERT_EQ(vid.open(), Status::Ok);
    for (auto [name, formula] :
         {std::pair{"Розничная", "P * 1.2"}, {"Оптовая", "Choose((K - R) < 100, P * 1.2 , P * 1.1)"}}) {
      vid.clear();
      vid.rec.NAME = name;
      vid.rec.FORMULA = formula;
      add(vid);
    }
    auto& setUp = ::SetUp();
    ASSERT_EQ(setUp.open(), Status::Ok);
    setUp.clear();
    setUp.rec.NAME = "Основная";
    setUp.rec.CURRENTX = 1;
    setUp.rec.SETPRICE = 1;
    setUp.rec.SETKOLVO = 3;
    setUp.rec.NDS = 18;
    add(setUp);
    auto& cuue = Cuue();
    ASSERT_EQ(cuue.open(), Status::Ok);
    cuue.clear();
    cuue.rec.DATEX = Date::fromYmd(2008, 3, 1);
    cuue.rec.KURS_UE = *Decimal::parse("24.60");
    cuue.rec.PROC_UE = *Decimal::parse("2.00");
    cuue.rec.CURRENTX = 1;
    add(cuue);
    auto& tovar = Tovar();
    ASSERT_EQ(tovar.open(), Status::Ok);
    struct Goods {
      const char* name;
      const char* articul;
      const char* kolvo;
      const char* price;
      Byte valuta, usluga, mark;
      Long ed, tvid;
    };
    const Goods goods[] = {
        {"Гвоздь строительный 100 мм", "ГС-100", "125.5", "95.00", 2, 0, 1, 2, 1},
        {"Дрель ударная 750 Вт", "DU-750", "3", "45.5", 1, 0, 0, 1, 2},
        {"Доставка по городу", "", "0", "500.00", 2, 1, 0, 1, 3},
        {"Молоток слесарный 500 г", "MS-500", "-2", "210.00", 2, 0, 1, 1, 2},
        {"Саморез 4,2x76 по дереву", "СД-76", "0", "1.20", 2, 0, 0, 3, 1},
        {"Установка дверного замка", "", "0", "1200.00", 2, 1, 0, 1, 3},
    };
    for (const Goods& g : goods) {
      tovar.clear();
      tovar.rec.NAME = g.name;
      tovar.rec.ARTICUL = g.articul;
      tovar.rec.KOLVO = *Decimal::parse(g.kolvo);
      tovar.rec.VALUTA = g.valuta;
      if (g.valuta == 1) tovar.rec.PRICE_UE = *Decimal::parse(g.price);
      else tovar.rec.PRICE = *Decimal::parse(g.price);
      tovar.rec.USLUGA = g.usluga;
      tovar.rec.MARK = g.mark;
      tovar.rec.ED = g.ed;
      tovar.rec.TVID = g.tvid;
      tovar.rec.CALC = 3;
      tovar.rec.NDS = 18;
      tovar.rec.FN = 1;
      tovar.rec.FS = 1;
      tovar.rec.NAZENKA = 15;
      tovar.rec.COUNTRY = "Россия";
      tovar.rec.REZERV = g.mark ? Decimal(1) : Decimal(0);
      add(tovar);
    }
    auto& pac = Packaging();
    ASSERT_EQ(pac.open(), Status::Ok);
    for (auto [unit, coeff] : {std::pair{3, "100"}, {4, "1000"}}) {
      pac.clear();
      pac.rec.TOVAR = 1;
      pac.rec.EDINIZA = unit;
      pac.rec.COEFF = *Decimal::parse(coeff);
      add(pac);
    }
    auto& tpr = TovarPrice();
    ASSERT_EQ(tpr.open(), Status::Ok);
    for (Long set : {1, 2}) {
      tpr.clear();
      tpr.rec.TOVAR = 1;
      tpr.rec.PRICE = set;
      tpr.rec.KOLVO = Decimal(set * 50);
      add(tpr);
    }
  }

  std::optional<ScratchFolder> folder_;
  std::optional<MessagesAsBoxes> messages_;
  std::filesystem::path shots_;
};

TEST_F(GoodsScreenshots, TheListTheCardAndTheBulkWindows) {
  startThread([] { Browse_Tovar(); });
  int win = driver.waitWindow("Товары и услуги");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE").page.rows.size() == 6; }));
  driver.chooseItem(win, "?LOC:VPNAME", 1);
  driver.chooseRow(win, "?BROWSE", 2);
  ASSERT_TRUE(
      driver.waitUntil([&] { return driver.control(win, "?BROWSE").page.rows[0].cells[8].text != ""; }));
  shoot(win, "browse_tovar");
  driver.chooseRow(win, "?BROWSE", 1);
  driver.press(win, "?CHANGE");
  int card = driver.waitWindow("Изменить товар ?  (Гвоздь строительный 100 мм)");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(card, "?LIST").page.rows.size() == 2; }));
  shoot(card, "form_tovar_1");
  driver.chooseTab(card, "?SHEET", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(card, "?LIST:7").page.rows.size() == 2; }));
  shoot(card, "form_tovar_2");
  driver.chooseTab(card, "?SHEET", 1);
  driver.press(card, "?CHANGE:2");
  int member = driver.waitWindow("Изменить вхождение в набор ?");
  shoot(member, "form_tovarprice");
  driver.press(member, "?CANCEL");
  driver.waitClosed(member);
  driver.press(card, "?CHANGE");
  int pack = driver.waitWindow("Изменить фасовку ?");
  shoot(pack, "form_packaging");
  driver.press(pack, "?CANCEL");
  driver.waitClosed(pack);
  driver.press(card, "?CANCEL");
  driver.waitClosed(card);
  driver.press(win, "?CALC");
  int bulk = driver.waitWindow("Изменить параметры всех видимых в списке товаров ?");
  shoot(bulk, "ask_tovar");
  driver.press(bulk, "?CANCELBUTTON");
  driver.waitClosed(bulk);
  driver.press(win, "?FNABOR");
  int sets = driver.waitWindow("Формирование наборов товаров");
  shoot(sets, "ask_pricelist");
  driver.press(sets, "?CANCELBUTTON");
  driver.waitClosed(sets);
  closeWindow(win);
}

TEST_F(GoodsScreenshots, TheClassificationAndTheSets) {
  startThread([] { Browse_TClass(); });
  int win = driver.waitWindow("Классификация товаров и услуг");
  for (int tab = 1; tab <= 3; ++tab) {
    driver.chooseTab(win, "?SHEET", tab);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    shoot(win, "browse_tclass_" + std::to_string(tab));
  }
  closeWindow(win);
  startThread([] { Browse_NamePrice(); });
  win = driver.waitWindow("Наборы товаров");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.control(win, "?BROWSE:1").page.rows.size() == 2; }));
  shoot(win, "browse_nameprice");
  closeWindow(win);
}

}  // namespace
