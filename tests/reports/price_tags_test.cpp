// Price tags: the price split into roubles and kopecks at the settings'
// precision, four or eight tags on a sheet and a sheet for each item, the
// item under the list's cursor alone, the optional lines, and a run with the
// progress window's options read back from the PDF.
#include <algorithm>
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "directories/rates.h"
#include "reports/price_tags.h"
#include "tests/directories/report_pages.h"
#include "tests/reports/goods_report_fixture.h"
#include "tests/support/page_check.h"

namespace {

class PriceTagsTest : public GoodsReportTest {
 protected:
  // The pages of tags for `selection`, `options` set before the run.
  std::vector<report::Page> tagPages(int perSheet, const GoodsSelection& selection,
                                     const std::function<void(PriceTags&)>& options = {}) {
    std::vector<report::Page> pages;
    onThread([&] {
      GoodsReportTables tables;
      LoadSetUp();
      GetCursUE(0);
      PriceTags tags(perSheet, BuildPar1(selection, kPar1Long), BuildPar2(selection));
      if (options) options(tags);
      ASSERT_TRUE(tags.prepare());
      pages = layOut(tags);
    });
    return pages;
  }
  // Tags on each page: each carries the caption once.
  static std::vector<int> tagsPerPage(const std::vector<report::Page>& pages) {
    std::vector<int> out;
    for (const report::Page& p : pages) {
      const auto lines = textLines({p});
      out.push_back(int(std::count(lines.begin(), lines.end(), "Наименование товара")));
    }
    return out;
  }
};

TEST_F(PriceTagsTest, ThePriceSplitsIntoRoublesAndKopecksAtTheSettingsPrecision) {
  struct Case {
    Byte setPrice;
    const char* price;
    const char* roubles;
    const char* kopecks;
  };
  const Case cases[] = {{1, "12.5", "12", "50"},
                        {2, "12.345", "12", "345"},
                        {3, "12.3456", "12", "3456"},
                        {1, "0.07", "0", "07"},
                        {1, "1500", "1500", "00"}};
  for (const Case& c : cases) {
    emptyTables();
    addEnterprise({}, [&](SetUpRecord& s) { s.SETPRICE = c.setPrice; });
    const Long unit = addUnit("Штука", "шт");
    addGoods("Пила", [&](TovarRecord& t) {
      t.PRICE = *Decimal::parse(c.price);
      t.ED = unit;
    });
    const auto lines = textLines(tagPages(4, {.tab = 1, .formula = "P"}));
    EXPECT_TRUE(holds(lines, c.roubles)) << c.price;
    EXPECT_TRUE(holds(lines, c.kopecks)) << c.price;
    EXPECT_TRUE(holds(lines, "Цена за шт")) << c.price;
    EXPECT_TRUE(holds(lines, "руб."));
    EXPECT_TRUE(holds(lines, "коп."));
  }
}

// The widest kopecks the settings give (four places) beside a rouble
// figure of five, of seven and of the field's eleven digits, on both
// sheets: every text inside its box and its tag's frame, the page check
// passed; a name, a country and an article filling their fields among them.
TEST_F(PriceTagsTest, TheWidestPriceStaysInsideItsBoxesAndTheFrame) {
  addEnterprise({}, [](SetUpRecord& s) { s.SETPRICE = 3; });
  const Long unit = addUnit("Штука", "шт");
  const char* const longName =  // 120 characters
      "Станок фрезерный вертикальный с числовым программным управлением, рабочий стол 1600х400 мм, "
      "шпиндель ISO 40, 8000 об/мин";
  for (auto [name, price] :
       {std::pair{"Пила", "88888.8888"}, {"Станок", "8888888.8888"}, {longName, "99999999999.9999"}})
    addGoods(name, [&](TovarRecord& t) {
      t.PRICE = *Decimal::parse(price);
      t.ED = unit;
      t.COUNTRY = "Китайская Народная Республика, г.Гонконг";
      t.ARTICUL = "АРТ-000123-СЗ/2024-ФРЕЗЕРНЫЙ-ЧПУ-ISO-40";
    });
  for (int perSheet : {4, 8}) {
    SCOPED_TRACE(perSheet);
    const auto pages = tagPages(perSheet, {.tab = 1, .formula = "P"});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(PassPageCheck(pages));
    EXPECT_TRUE(holds(textLines(pages), "8888")) << "the kopecks";
    EXPECT_TRUE(holds(textLines(pages), "88888") && holds(textLines(pages), "8888888") &&
                holds(textLines(pages), "99999999999"))
        << "the roubles";
    std::vector<report::Rect> frames;
    for (const report::Item& it : pages[0].items)
      if (it.kind == report::ItemKind::Box) frames.push_back(it.box);
    ASSERT_FALSE(frames.empty());
    for (const report::Item& it : pages[0].items) {
      if (it.kind != report::ItemKind::Text) continue;
      const report::Mil right = it.textX + it.textWidth;
      EXPECT_GE(it.textX, it.box.x) << it.text;
      EXPECT_LE(right, it.box.x + it.box.width) << it.text << " clipped";
      bool framed = false;
      for (const report::Rect& f : frames)
        framed = framed || (it.box.x >= f.x && it.box.y >= f.y && right < f.x + f.width - 20);
      EXPECT_TRUE(framed) << it.text << " touches its frame";
    }
  }
}

// A tag prices its item per its own unit, and an item without one per
// nothing: no "Цена за" left hanging, no unit taken from the tag before.
TEST_F(PriceTagsTest, AnItemWithoutAUnitIsPricedWithoutOne) {
  addEnterprise();
  const Long unit = addUnit("Штука", "шт");
  addGoods("Болт", [&](TovarRecord& t) { t.ED = unit; });
  addGoods("Доставка");
  const auto lines = textLines(tagPages(4, {.tab = 1}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Цена за шт"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Цена"), 1);
  EXPECT_FALSE(holds(lines, "Цена за"));
}

TEST_F(PriceTagsTest, FourOrEightOnASheetAndASheetForEachItem) {
  addEnterprise();
  for (const char* name : {"Болт", "Гайка", "Пила", "Шуруп", "Дюбель"}) addGoods(name);
  EXPECT_EQ(tagsPerPage(tagPages(4, {.tab = 1})), (std::vector<int>{4, 1}));
  EXPECT_EQ(tagsPerPage(tagPages(8, {.tab = 1})), (std::vector<int>{5}));
  const auto full = [](PriceTags& t) { t.fullSheet = 1; };
  EXPECT_EQ(tagsPerPage(tagPages(4, {.tab = 1}, full)), (std::vector<int>(5, 4)));
  EXPECT_EQ(tagsPerPage(tagPages(8, {.tab = 1}, full)), (std::vector<int>(5, 8)));
  // One goods item per sheet.
  const auto pages = tagPages(8, {.tab = 1}, full);
  for (size_t i = 0; i < pages.size(); ++i) {
    const auto lines = textLines({pages[i]});
    int names = 0;
    for (const char* name : {"Болт", "Гайка", "Пила", "Шуруп", "Дюбель"}) names += holds(lines, name);
    EXPECT_EQ(names, 1) << "sheet " << i;
  }
}

TEST_F(PriceTagsTest, TheCurrentItemAloneAndTheOptionalLines) {
  addEnterprise();
  addGoods("Болт", [](TovarRecord& t) {
    t.COUNTRY = "Китай";
    t.ARTICUL = "B-1";
  });
  const Long saw = addGoods("Пила", [](TovarRecord& t) {
    t.COUNTRY = "Германия";
    t.ARTICUL = "P-7";
  });
  const GoodsSelection selection{.tab = 1, .item = saw};
  auto lines = textLines(tagPages(4, selection, [](PriceTags& t) { t.onlyCurrent = 1; }));
  EXPECT_TRUE(holds(lines, "Пила"));
  EXPECT_FALSE(holds(lines, "Болт"));
  // By default the country and not the article; the taxpayer number above the name.
  EXPECT_TRUE(holds(lines, "Германия"));
  EXPECT_FALSE(holds(lines, "P-7"));
  EXPECT_FALSE(holds(lines, "Артикул:"));
  EXPECT_TRUE(holds(lines, "ИНН 7707083893")) << "the number on a line of its own";
  lines = textLines(tagPages(4, selection, [](PriceTags& t) {
    t.onlyCurrent = 1;
    t.country = 0;
    t.article = 1;
    t.inn = 0;
  }));
  EXPECT_FALSE(holds(lines, "Германия"));
  EXPECT_TRUE(holds(lines, "Артикул:"));
  EXPECT_TRUE(holds(lines, "P-7"));
  EXPECT_FALSE(holds(lines, "ИНН 7707083893"));
  EXPECT_TRUE(holds(lines, "ООО Свое"));
  EXPECT_TRUE(holds(lines, "Директор"));
  EXPECT_TRUE(holds(lines, "Иванов И.И."));
}

// From the progress window: another own enterprise chosen, the tag's date
// and the price of the list's price kind, as the PDF prints them.
TEST_F(PriceTagsTest, ARunWithTheWindowsOptions) {
  addEnterprise();
  addClient("ООО Филиал", [](ClientsRecord& c) { c.HOME = 1; });
  addGoods("Пила", [](TovarRecord& t) { t.PRICE = *Decimal::parse("99.9"); });
  const std::string text = printed(
      Report_Zennik4, {.tab = 1, .formula = "P*2"}, "Ценники на товар (4 шт. на листе A4)", [&](int w) {
        EXPECT_TRUE(driver.control(w, "?LOC:ONLYTOVAR").disabled) << "no current item";
        EXPECT_TRUE(driver.control(w, "?LOC:NP").disabled);
        driver.press(w, "?LOC:FP");
        ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:NP").disabled; }));
        driver.chooseItem(w, "?LOC:NP", 2);  // by name: the branch second
        driver.set(w, "?LOC:DATE", "01.04.2008");
      });
  EXPECT_NE(text.find("ООО Филиал"), std::string::npos) << text;
  EXPECT_EQ(text.find("ООО Свое"), std::string::npos);
  EXPECT_NE(text.find("01.04.2008 г."), std::string::npos);
  EXPECT_NE(text.find("199"), std::string::npos);
  EXPECT_NE(text.find("80"), std::string::npos);
}

// No goods to tag: told, and no preview.
TEST_F(PriceTagsTest, NoGoodsSaysThereIsNothingToPrint) {
  addEnterprise();
  startThread([] { Report_Zennik8({.tab = 1}); });
  driver.press(driver.waitWindow("Создать отчет ?"), "?OK");
  driver.press(driver.waitWindow("Создание отчета ..."), "?PAUSE");
  EXPECT_EQ(answerMessage("Сообщение", ui::button::Ok), " Нет товаров для печати ценников !");
}

}  // namespace
