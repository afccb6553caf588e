// The goods list's price lists and order form: the goods of each tab and
// switch, the same goods as the list shows, prices by a price kind to the
// kopeck in roubles and in conventional units, the grouping, the heading's
// enterprise lines, two goods on a compact line and the order form's stock
// threshold.
#include <string>
#include <vector>

#include "core/load_setup.h"
#include "directories/goods_list.h"
#include "reports/goods_list_reports.h"
#include "reports/price_lists.h"
#include "tests/reports/goods_report_fixture.h"

namespace {

class PriceLists : public GoodsReportTest {
 protected:
  // Болт overdrawn of kind 1 and maker 1, Пила in stock, marked and of
  // maker 1, Доставка a service, Гайка reserved of kind 1 in the set.
  void addGoodsOfEveryTab() {
    add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Крепеж"; });
    add<ScladRecord>(Sclad, [](ScladRecord& k) { k.NAME = "Новинка"; });
    add<MadeRecord>(Made, [](MadeRecord& m) { m.NAME = "Завод"; });
    set = addSet("Дача");
    addGoods("Болт", [](TovarRecord& t) {
      t.KOLVO = Decimal(-2);
      t.TVID = 1;
      t.MADE = 1;
      t.COUNTRY = "Китай";
    });
    addGoods("Пила", [](TovarRecord& t) {
      t.KOLVO = Decimal(3);
      t.MARK = 1;
      t.SCLAD = 1;
      t.MADE = 1;
    });
    addGoods("Доставка", [](TovarRecord& t) { t.USLUGA = 1; });
    const Long nut = addGoods("Гайка", [](TovarRecord& t) {
      t.REZERV = Decimal(4);
      t.TVID = 1;
      t.COUNTRY = "Китай";
    });
    addMember(nut, set);
  }
  const std::vector<std::string> all = {"Болт", "Гайка", "Доставка", "Пила"};
  Long set = 0;
};

TEST_F(PriceLists, EachTabAndSwitchPrintsTheGoodsItSelects) {
  addEnterprise();
  addGoodsOfEveryTab();
  struct Case {
    const char* what;
    GoodsSelection selection;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"all", {.tab = 1}, all},
      {"overdraft", {.tab = 2}, {"Болт"}},
      {"the set", {.tab = 3, .set = set}, {"Гайка"}},
      {"marked", {.tab = 4}, {"Пила"}},
      {"reserved", {.tab = 5}, {"Гайка"}},
      {"services", {.tab = 6}, {"Доставка"}},
      {"kind 1", {.tab = 1, .byKind = 1, .kind = 1}, {"Болт", "Гайка"}},
      {"attribute 1", {.tab = 1, .byAttribute = 1, .attribute = 1}, {"Пила"}},
      {"maker 1", {.tab = 1, .byMaker = 1, .maker = 1}, {"Болт", "Пила"}},
      {"kind 1 of maker 1", {.tab = 1, .byKind = 1, .byMaker = 1, .kind = 1, .maker = 1}, {"Болт"}},
      {"kind 1 overdrawn", {.tab = 2, .byKind = 1, .kind = 1}, {"Болт"}},
      {"in stock", {.tab = 1, .inStock = 1}, {"Пила"}},
  };
  for (const Case& c : cases) {
    const std::string text = printed(Report_Price, c.selection, "Прайс-лист");
    EXPECT_EQ(namesIn(text, all), c.names) << c.what;
  }
}

// From the goods list itself: the print menu takes its tab and prints what
// it shows; the reports not registered stay greyed.
TEST_F(PriceLists, TheGoodsListsPrintMenuPrintsWhatTheListShows) {
  addEnterprise();
  addGoodsOfEveryTab();
  GoodsListReports()[GoodsReport::Price] = Report_Price;
  int list = open(Browse_Tovar, 0, "Товары и услуги");
  driver.chooseTab(list, "?CURRENTTAB", 2);
  ASSERT_TRUE(driver.waitUntil([&] {
    const auto shown = rows(list, "?BROWSE");
    return shown.size() == 1 && shown[0][0] == "Болт";
  }));
  driver.press(list, "?BUTTONP");
  int menu = driver.waitMenu();
  EXPECT_TRUE(driver.control(menu, "&Реестр").disabled);
  EXPECT_FALSE(driver.control(menu, "&Прайс-лист").disabled);
  driver.press(menu, "&Прайс-лист");
  const std::string text = savedText(start("Прайс-лист"));
  EXPECT_EQ(namesIn(text, all), std::vector<std::string>{"Болт"});
  GoodsListReports().clear();
  close(list);
}

// P = 12.345 taken to the kopeck (12.35), times 1.1: 13.585 gives 13.59;
// at three places P stays 12.345 and the price is 13.580. In conventional
// units at 30.00 + 2 % (30.60): the item priced in units 5.0000 × 1.1.
TEST_F(PriceLists, PricesByTheChosenKindToTheKopeck) {
  addCurrentRate("30.00", "2");
  const GoodsSelection selection{.tab = 1, .formula = "P*1.1", .priceKind = 1};
  struct Case {
    Byte setPrice;
    int basis;
    std::vector<std::pair<std::string, std::string>> rows;  // name, price
    const char* rate;
  };
  const Case cases[] = {
      {1, 1, {{"Болт", "13.59"}, {"Пила", "168.30"}}, ""},
      {2, 1, {{"Болт", "13.580"}, {"Пила", "168.300"}}, ""},
      {1, 2, {{"Пила", "5.50"}}, "+ 2.00 % = 30.60 руб."},
      {1, 3, {{"Болт", "0.44"}, {"Пила", "5.50"}}, "Курс УЕ:"},
  };
  for (const Case& c : cases) {
    emptyTables();
    addEnterprise({}, [&](SetUpRecord& s) { s.SETPRICE = c.setPrice; });
    addGoods("Болт", [](TovarRecord& t) { t.PRICE = *Decimal::parse("12.345"); });
    addGoods("Пила", [](TovarRecord& t) {
      t.VALUTA = 1;
      t.PRICE_UE = *Decimal::parse("5");
    });
    const std::string text = printed(Report_Price, selection, "Прайс-лист",
                                     [&](int w) { driver.chooseItem(w, "?PRICEBASIS", c.basis); });
    std::vector<std::string> names;
    for (const auto& [name, price] : c.rows) {
      names.push_back(name);
      EXPECT_NE(lineWith(text, name).find(price), std::string::npos)
          << int(c.setPrice) << "/" << c.basis << ": " << lineWith(text, name);
    }
    EXPECT_EQ(namesIn(text, {"Болт", "Пила"}), names) << c.basis;
    EXPECT_EQ(text.find("Курс УЕ:") != std::string::npos, *c.rate != 0) << c.basis;
    if (*c.rate) {
      EXPECT_NE(text.find(c.rate), std::string::npos) << text;
    }
  }
}

TEST_F(PriceLists, GroupsByCountryWithGoodsOfNoneUnderQuestionMarksAndNumbersRowsAcrossGroups) {
  addEnterprise();
  addGoods("Болт", [](TovarRecord& t) {
    t.COUNTRY = "Китай";
    t.ARTICUL = "B-1";
    t.REMARK = "Оцинкованный";
  });
  addGoods("Гайка", [](TovarRecord& t) { t.COUNTRY = "Китай"; });
  addGoods("Пила", [](TovarRecord& t) {
    t.ARTICUL = "P-7";
    t.REMARK = "Ручная";
  });
  const std::string text = printed(Report_Price, {.tab = 1}, "Прайс-лист", [&](int w) {
    driver.press(w, "По стране происхождения");
    driver.press(w, "?LOC:FARTICUL");
  });
  const size_t none = text.find("???"), china = text.find("Китай");
  ASSERT_NE(none, std::string::npos) << text;
  ASSERT_NE(china, std::string::npos);
  // Goods without a country sort first; the rows are numbered 1 to 3 over
  // both groups.
  EXPECT_LT(none, text.find("Пила"));
  EXPECT_LT(text.find("Пила"), china);
  EXPECT_LT(china, text.find("Болт"));
  EXPECT_NE(lineWith(text, "Пила").find("1"), std::string::npos);
  EXPECT_NE(lineWith(text, "Гайка").find("3"), std::string::npos);
  EXPECT_NE(text.find("Артикул"), std::string::npos);
  EXPECT_EQ(text.find("Примечание"), std::string::npos);
  EXPECT_NE(lineWith(text, "Болт").find("B-1"), std::string::npos);
  EXPECT_EQ(text.find("Оцинкованный"), std::string::npos);
}

TEST_F(PriceLists, TheHeadingCarriesTheEnterpriseTheDateAndTheRemark) {
  addEnterprise([](ClientsRecord& c) {
    c.ADRESS = "Москва, ул. Ленина, 1";
    c.PHONE_2 = "123-45-67";
    c.EMAIL_1 = "shop@example.ru";
  });
  addGoods("Пила",
           [](TovarRecord& t) { t.REMARK = "Ручная пила по дереву с закаленным зубом для чистого реза"; });
  const std::string text = printed(Report_Price, {.tab = 1}, "Прайс-лист",
                                   [&](int w) { driver.set(w, "?LOC:DATE", "15.03.2008"); });
  for (const char* line : {"ИНН 7707083893 ООО Свое", "Прайс - лист от 15.03.2008 г.",
                           "Москва, ул. Ленина, 1", "тел.: 123-45-67", "E-mail: shop@example.ru", "Директор",
                           "Иванов И.И.", "Примечание", "Ручная пила по дереву"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("чистого реза"), std::string::npos) << "the remark is cut to 40 characters";
}

// The phone line of each combination of the enterprise's two phones, and
// the director left out when the settings exclude that person.
TEST_F(PriceLists, EnterpriseHeadingLines) {
  struct Case {
    const char* phone1;
    const char* phone2;
    const char* line;
  };
  const Case cases[] = {
      {"111", "222", "тел.: 111, 222"}, {"111", "", "тел.: 111"}, {"", "222", "тел.: 222"}, {"", "", ""}};
  for (const Case& c : cases) {
    emptyTables();
    const Long own = addEnterprise([&](ClientsRecord& r) {
      r.PHONE_1 = c.phone1;
      r.PHONE_2 = c.phone2;
    });
    onThread([&] {
      GoodsReportTables tables;
      LoadSetUp();
      const EnterpriseHeading h = FetchEnterpriseHeading(own, 2);
      EXPECT_EQ(h.phone, c.line);
      EXPECT_EQ(h.requisites, "ИНН 7707083893 ООО Свое");
      EXPECT_EQ(h.director.str(), "Иванов И.И.");
      EXPECT_TRUE(h.directorShown);
      EXPECT_TRUE(h.email.empty());
    });
  }
  emptyTables();
  const ClientsRecord own = client(addEnterprise({}, [this](SetUpRecord& s) { s.LNOPRINT = director; }));
  onThread([&] {
    GoodsReportTables tables;
    LoadSetUp();
    const EnterpriseHeading h = FetchEnterpriseHeading(own.NOMER, 2);
    EXPECT_FALSE(h.directorShown);
    EXPECT_EQ(h.director.str(), "");
    // No enterprise: nothing, and the label stays.
    const EnterpriseHeading none = FetchEnterpriseHeading(999, 2);
    EXPECT_TRUE(none.requisites.empty());
    EXPECT_TRUE(none.directorShown);
  });
}

TEST_F(PriceLists, TheCompactListPutsTwoGoodsOnALine) {
  addEnterprise();
  for (const char* name : {"Болт", "Гайка", "Пила"}) addGoods(name);
  const int preview = run(Report_PriceS, {.tab = 1}, "Компактный прайс-лист");
  const std::string text = savedText(preview);
  EXPECT_NE(lineWith(text, "Болт").find("Гайка"), std::string::npos) << text;
  EXPECT_EQ(lineWith(text, "Пила").find("Болт"), std::string::npos);
  // Both heads over both columns.
  const std::string heads = lineWith(text, "Наименование");
  EXPECT_NE(heads.find("Наименование", heads.find("Наименование") + 1), std::string::npos) << heads;
}

TEST_F(PriceLists, TheOrderFormsStockThresholdAndItsPricesLeftOut) {
  addEnterprise();
  addGoods("Болт", [](TovarRecord& t) {
    t.KOLVO = Decimal(-1);
    t.PRICE = Decimal(7);
    t.ARTICUL = "B-1";
  });
  addGoods("Гайка", [](TovarRecord& t) {
    t.KOLVO = Decimal(0);
    t.PRICE = Decimal(3);
  });
  addGoods("Пила", [](TovarRecord& t) {
    t.KOLVO = Decimal(5);
    t.PRICE = Decimal(900);
  });
  const GoodsSelection selection{.tab = 1, .formula = "P"};
  struct Case {
    const char* threshold;  // empty: the switch off
    bool prices;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", true, {"Болт", "Гайка", "Пила"}}, {"0", true, {"Болт"}}, {"5", false, {"Болт", "Гайка"}}};
  for (const Case& c : cases) {
    const std::string text = printed(Report_BlankZ, selection, "Бланк заказа", [&](int w) {
      if (!c.prices) driver.press(w, "?LOC:FNP");
      if (*c.threshold) {
        driver.press(w, "?LOC:FK");
        ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(w, "?LOC:SK").disabled; }));
        driver.set(w, "?LOC:SK", c.threshold);
      }
    });
    EXPECT_EQ(namesIn(text, {"Болт", "Гайка", "Пила"}), c.names) << c.threshold;
    EXPECT_NE(text.find("ИНН 7707083893 ООО Свое"), std::string::npos);
    EXPECT_NE(text.find("Заказ № _______ от "), std::string::npos);
    EXPECT_NE(text.find("Покупатель:"), std::string::npos);
    EXPECT_NE(text.find("ВСЕГО"), std::string::npos);
    EXPECT_NE(lineWith(text, "Цена").find("Стоимость"), std::string::npos) << "the price head stays";
    EXPECT_EQ(lineWith(text, "Болт").find("7.00") != std::string::npos, c.prices) << lineWith(text, "Болт");
    EXPECT_NE(lineWith(text, "Болт").find("B-1"), std::string::npos);
  }
}

}  // namespace
