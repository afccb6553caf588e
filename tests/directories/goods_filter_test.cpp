// The goods list's selection as text: the strings built to the character,
// FilterTovar, FCT and FilterSTovar over items of every kind, and the list
// agreeing with FilterTovar on the same switches.
#include <string>
#include <vector>

#include "core/tables.h"
#include "directories/goods_filter.h"
#include "directories/goods_list.h"
#include "tests/directories/goods_fixture.h"

namespace {

// Pins the fixed-width strings that carry a goods selection, then checks the filter functions that
// read them. Tables of cases pair an item with its strings and the expected answer. The
// GoodsFilter fixture writes that item straight into the Tovar() buffer, where the filters look,
// so those cases need no stored rows. Tests that depend on sets or on the list window store real
// records first. The last one compares the rows on screen with those FilterTovar picks.
TEST(GoodsSelectionText, IsBuiltToTheCharacter) {
  GoodsSelection s{.tab = 3,
                   .item = 1234,
                   .set = 56,
                   .formula = "P * 1.2",
                   .priceKind = 7,
                   .byKind = 1,
                   .byAttribute = 0,
                   .byMaker = 1,
                   .kind = 7,
                   .attribute = 12,
                   .maker = 1234567,
                   .inStock = 1};
  const std::string par1 = BuildPar1(s);
  // Tab, item and set each take ten characters, left-aligned and padded with blanks, 30 in all.
  EXPECT_EQ(par1, "3         1234      56        ");
  const std::string full = BuildPar1(s, kPar1Long);
  // The long form adds 120 characters of formula and 10 of price kind: 30 + 120 + 10 = 160.
  ASSERT_EQ(full.size(), 160u);
  EXPECT_EQ(full.substr(0, 30), par1);
  EXPECT_EQ(full.substr(30, 120), "P * 1.2" + std::string(113, ' '));
  EXPECT_EQ(full.substr(150), "7         ");
  // A number longer than its field is cut to it.
  EXPECT_EQ(BuildPar2(s), "1017    12   123450    1");
  // Numbers take six characters here against five in BuildPar2, so maker 1234567 becomes 123456
  // and not 12345. The in-stock switch follows it with no blank between.
  EXPECT_EQ(BuildLocStr(s), "1017     12    1234561");
}

// The reports read back what the list wrote, a formula of any letters too.
TEST(GoodsSelectionText, IsReadBackAsItWasBuilt) {
  // The maker is short enough for its field, since a cut number could not be read back whole. The
  // Cyrillic letter in the formula must not shift the price kind that stands behind it.
  const GoodsSelection s{.tab = 3,
                         .item = 1234,
                         .set = 56,
                         .formula = "P*1.2+Ц",
                         .priceKind = 7,
                         .byKind = 1,
                         .byAttribute = 0,
                         .byMaker = 1,
                         .kind = 7,
                         .attribute = 12,
                         .maker = 345,
                         .inStock = 1};
  const GoodsSelection r = ReadGoodsSelection(BuildPar1(s, kPar1Long), BuildPar2(s));
  // Building the strings again from what was read compares every field they carry at once, without
  // naming each one.
  EXPECT_EQ(BuildPar1(r, kPar1Long), BuildPar1(s, kPar1Long));
  EXPECT_EQ(BuildPar2(r), BuildPar2(s));
  EXPECT_EQ(r.formula, "P*1.2+Ц");
  EXPECT_EQ(r.priceKind, 7);
  // The short string of the bulk windows carries no price kind.
  const GoodsSelection shortOne = ReadGoodsSelection(BuildPar1(s), "");
  EXPECT_EQ(shortOne.item, 1234);
  EXPECT_EQ(shortOne.formula, "");
  EXPECT_EQ(shortOne.priceKind, 0);
  // An empty second string reads as all switches off, not as an error.
  EXPECT_EQ(shortOne.byKind, 0);
}

// The defaults describe a plain item with no stock, so a case names only the fields it depends on.
// Quantities are text in order to be parsed as exact decimals.
struct Item {
  Long tvid = 0, sclad = 0, made = 0;
  const char* kolvo = "0";
  const char* rezerv = "0";
  Byte mark = 0, usluga = 0;
  const char* name = "Гвоздь";
  const char* label = "";
  const char* articul = "";
};

struct FilterCase {
  const char* what;
  Item item;
  const char* par1;
  const char* par2;
  bool passes;
};

// The first string begins with the mode, the second with the switches for kind, attribute and
// maker. Strings may end early: "000" leaves the in-stock switch off. Numbers are compared whole,
// so 7 does not match 17. Mode 2 combined with in stock can pass nothing, as one wants a negative
// quantity and the other a positive one. An unknown or blank mode passes nothing either.
const FilterCase kFilterCases[] = {
    {"mode 1 passes all", {}, "1", "000", true},
    {"mode 1 with switches off", {.tvid = 3, .sclad = 4, .made = 5}, "1", "000 3    4    5    0    0", true},
    {"kind 7 against 7", {.tvid = 7}, "1", "1007                    0", true},
    {"kind 7 against 17", {.tvid = 17}, "1", "1007                    0", false},
    {"attribute switch", {.sclad = 2}, "1", "010     3              0", false},
    {"maker switch", {.made = 9}, "1", "001          9         0", true},
    {"a switch on with number 0", {.tvid = 0}, "1", "1000    0    0    0    0", true},
    {"a blank switch is off", {.tvid = 5}, "1", " 00    9    0    0    0 ", true},
    {"in stock, none", {.kolvo = "0"}, "1", "000                    1", false},
    {"in stock, some", {.kolvo = "0.001"}, "1", "000                    1", true},
    {"mode 2, overdraft", {.kolvo = "-1"}, "2", "000", true},
    {"mode 2, stock", {.kolvo = "1"}, "2", "000", false},
    {"mode 2 with in stock", {.kolvo = "-1"}, "2", "000                    1", false},
    {"mode 4, marked", {.mark = 1}, "4", "000", true},
    {"mode 4, unmarked", {}, "4", "000", false},
    {"mode 5, reserved", {.rezerv = "2"}, "5         ", "000", true},
    {"mode 5, none reserved", {}, "5", "000", false},
    {"mode 6, service", {.usluga = 1}, "6", "000", true},
    {"mode 6, goods", {}, "6", "000", false},
    {"mode 7", {}, "7", "000", false},
    {"mode 0", {}, "", "000", false},
};

class GoodsFilter : public GoodsTest {
 protected:
  void fill(TovarRecord& t, const Item& i) {
    // Clears the record first, so that no field of the previous case leaks into this one.
    t = {};
    t.NUMBER = 1;
    t.NAME = i.name;
    t.LABEL = i.label;
    t.ARTICUL = i.articul;
    t.TVID = i.tvid;
    t.SCLAD = i.sclad;
    t.MADE = i.made;
    // The parse result is dereferenced unchecked, so quantities in the case tables must be valid
    // decimals.
    t.KOLVO = *Decimal::parse(i.kolvo);
    t.REZERV = *Decimal::parse(i.rezerv);
    t.MARK = i.mark;
    t.USLUGA = i.usluga;
  }
};

TEST_F(GoodsFilter, FilterTovarByModeAndSwitch) {
  onThread([&] {
    for (const FilterCase& c : kFilterCases) {
      // The buffer is filled and the filter called on the same thread, one after the other, with
      // nothing written to the table.
      fill(Tovar().rec, c.item);
      EXPECT_EQ(FilterTovar(c.par1, c.par2), c.passes) << c.what;
      // The reports' 160 characters carry the same first 30.
      std::string full = c.par1;
      // Pads a short string such as "1" to the full 30 characters, so that the filler lands in the
      // formula's place. Neither it nor price kind 3 may change the answer.
      full.resize(30, ' ');
      full += std::string(120, 'x') + "3         ";
      EXPECT_EQ(FilterTovar(full, c.par2), c.passes) << c.what << ", long";
    }
  });
}

TEST_F(GoodsFilter, ModeThreeAsksTheGoodsSet) {
  const Long set = addSet("Весна");
  const Long in = addGoods("В наборе");
  const Long out = addGoods("Вне набора");
  addMember(in, set);
  onThread([&] {
    // Membership is looked up in TovarPrice, so that table must be open before the filters are
    // called.
    ASSERT_EQ(TovarPrice().open(), Status::Ok);
    for (auto [item, passes] : {std::pair{in, true}, {out, false}}) {
      // Only the number is set, since mode 3 without switches depends on nothing else in the item.
      Tovar().rec.NUMBER = item;
      EXPECT_EQ(FilterTovar(BuildPar1({.tab = 3, .set = set}), BuildPar2({})), passes);
      EXPECT_EQ(FilterPR(std::to_string(set)), passes);
      // A set no one has.
      EXPECT_FALSE(FilterPR(set + 100));
    }
  });
}

struct SearchCase {
  Item item;
  const char* locStr;
  const char* search;
  bool passes;
};

// These strings use the six-character layout of BuildLocStr. The search covers name, marking and
// article in any case and drops trailing blanks, so "воздь  " is found inside "Гвоздь". In stock
// means above zero: both 0 and -5 fail.
const SearchCase kSearchCases[] = {
    {{}, "000", "", true},
    {{}, "000", "                    ", true},
    {{.name = "гвоздь строительный"}, "000", "СТРОИТ", true},
    {{.name = "Гвоздь"}, "000", "воздь  ", true},
    {{.label = "ёлка"}, "000", "ЁЛ", true},
    {{.articul = "ab-12"}, "000", "B-1", true},
    {{.name = "Шуруп"}, "000", "гвоздь", false},
    {{.tvid = 7}, "1007         ", "", true},
    {{.tvid = 17}, "1007         ", "", false},
    {{.sclad = 12}, "010      12   ", "", true},
    {{.made = 3}, "001            4     ", "", false},
    {{.kolvo = "0"}, "000                  1", "", false},
    {{.kolvo = "-5"}, "000                  1", "", false},
    {{.kolvo = "5"}, "000                  1", "", true},
};

TEST_F(GoodsFilter, FctSwitchesAndSearch) {
  onThread([&] {
    for (const SearchCase& c : kSearchCases) {
      fill(Tovar().rec, c.item);
      EXPECT_EQ(FCT(c.locStr, c.search), c.passes) << c.locStr << " / " << c.search;
    }
  });
}

// The goods choice's search: plain text in the name or article, any case.
struct TextCase {
  const char* what;
  Item item;
  const char* text;
  bool passes;
};

// Unlike FCT, this search leaves out the marking. A leading blank counts as text: " строит" is
// found after "Гвоздь", while " гвоздь" fails because nothing precedes the name. Characters such
// as %, _ and * stand for themselves, which matters if the search is ever handed to a
// pattern-matching query.
const TextCase kTextCases[] = {
    {"empty text", {.name = "Гвоздь"}, "", true},
    {"blank text", {.name = "Гвоздь"}, "                    ", true},
    {"lower case against upper-case name", {.name = "ГВОЗДЬ ВИНТОВОЙ"}, "винт", true},
    {"upper case against lower-case name", {.name = "гвоздь"}, "ГВОЗД", true},
    {"Latin in any case", {.name = "Дрель Bosch"}, "bOSCH", true},
    {"ё against Ё", {.name = "ЁЛОЧНЫЙ ШАР"}, "ёлоч", true},
    {"Ё against ё", {.name = "Серебристая ёлка"}, "ЁЛКА", true},
    {"е is not ё", {.name = "Ёлка"}, "елка", false},
    {"trailing blanks cut", {.name = "Гвоздь"}, "гвоздь     ", true},
    {"a leading blank takes part", {.name = "Гвоздь"}, " гвоздь", false},
    {"a leading blank within the name", {.name = "Гвоздь строительный"}, " строит", true},
    {"the article only", {.name = "Гвоздь", .articul = "AB-12/7"}, "ab-12", true},
    {"the marking is not searched", {.name = "Гвоздь", .label = "метиз"}, "метиз", false},
    {"not found", {.name = "Шуруп", .articul = "SH-1"}, "гайка", false},
    {"a percent sign is itself", {.name = "Скидка 10% на всё"}, "10%", true},
    {"a percent sign matches no other text", {.name = "Скидка 10 на всё"}, "10%", false},
    {"an underscore is itself", {.name = "Краска", .articul = "KR_01"}, "kr_0", true},
    {"an underscore matches no other character", {.name = "Краска", .articul = "KR-01"}, "kr_0", false},
    {"quotes", {.name = "ООО \"Метиз\" болт"}, "\"метиз\"", true},
    {"an apostrophe", {.name = "Д'Артаньян"}, "д'ар", true},
    {"an asterisk is no wildcard", {.name = "Болт М6"}, "бол*", false},
    {"a backslash", {.name = "Труба 1\\2"}, "1\\2", true},
};

TEST_F(GoodsFilter, FilterSTovarLooksForPlainText) {
  onThread([&] {
    for (const TextCase& c : kTextCases) {
      fill(Tovar().rec, c.item);
      EXPECT_EQ(FilterSTovar(c.text), c.passes) << c.what;
    }
  });
}

// The list on its first tab and FilterTovar pick the same goods for the
// same switches.
TEST_F(GoodsFilter, TheListAndFilterTovarAgree) {
  // The order of these two calls matters: the kinds get numbers 1 and 2, which the items and the
  // selection below use.
  add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Крепеж"; });
  add<TVidRecord>(TVid, [](TVidRecord& k) { k.NAME = "Инструмент"; });
  for (int i = 0; i < 12; ++i) {
    const std::string name = "Товар " + std::to_string(10 + i);
    addGoods(name.c_str(), [i](TovarRecord& t) {
      // Odd i gives kind 2, and the quantity runs through -1, 0 and 1. Kind 2 with positive stock
      // is left for i = 5 and i = 11 only, that is "Товар 15" and "Товар 21".
      t.TVID = 1 + i % 2;
      t.KOLVO = Decimal(i % 3 - 1);
    });
  }
  int win = open(Browse_Tovar, 0, "Товары и услуги");
  ASSERT_TRUE(driver.waitUntil([&] { return rows(win, "?BROWSE").size() == 12; }));
  driver.press(win, "?LOC:F1");
  // The kind box stays disabled until its switch is on, so choosing an item has to wait for it.
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(win, "?N_TVID").disabled; }));
  driver.chooseItem(win, "?N_TVID", 2);  // "Инструмент", kind 2
  driver.press(win, "?LOC:NAL");
  std::vector<std::string> listed;
  // The names are collected anew at each poll, because the list may still show rows from before
  // the switches took effect.
  ASSERT_TRUE(driver.waitUntil([&] {
    listed.clear();
    for (auto& r : rows(win, "?BROWSE")) listed.push_back(r[0]);
    return listed.size() == 2;
  }));
  close(win);
  std::vector<std::string> filtered;
  GoodsSelection sel{.byKind = 1, .kind = 2, .inStock = 1};
  onThread([&] {
    auto& t = Tovar();
    ASSERT_EQ(t.open(), Status::Ok);
    ViewReader v(t.file());
    // Name order matches the list's, and it is needed because the two vectors are compared
    // position by position.
    v.order(TOV::BY_NAME);
    ASSERT_EQ(v.open(), Status::Ok);
    while (v.next())
      if (FilterTovar(BuildPar1(sel), BuildPar2(sel))) filtered.push_back(t.rec.NAME.str());
  });
  EXPECT_EQ(listed, filtered);
  EXPECT_EQ(filtered.size(), 2u);
}

}  // namespace
