// The line form of a stock document and its packaging choice: a new line's
// defaults, the method's rule for the derived sums, the goods choice, the
// packagings, free text and a posted line only shown.
#include <tuple>

#include "documents/line_form.h"
#include "documents/packaging_choice.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "tests/documents/stock_form_fixture.h"

namespace {

using ui::button::No;
using ui::button::Yes;

class LineForm : public StockForm {
 protected:
  void TearDown() override {
    SetGoodsChoice({});
    StockForm::TearDown();
  }

  // A goods item at 18 % with VAT on top, in boxes of the given sizes.
  Long addGoods(std::vector<const char*> packagings) {
    Long goods = 0;
    onThread([&] {
      auto& unit = Ediniza();
      unit.clear();
      unit.rec.FULLNAME = "Коробка";
      unit.rec.NAME = "кор";
      ASSERT_EQ(unit.addNumbered(), Status::Ok);
      auto& t = Tovar();
      t.clear();
      t.rec.NAME = "Чай зеленый";
      t.rec.ED = unit.rec.NUMBER;
      t.rec.NDS = 18;
      t.rec.CALC = 2;
      t.rec.COUNTRY = "Китай";
      ASSERT_EQ(t.addNumbered(), Status::Ok);
      goods = t.rec.NUMBER;
      for (const char* coeff : packagings) {
        auto& p = Packaging();
        p.clear();
        p.rec.TOVAR = goods;
        p.rec.EDINIZA = unit.rec.NUMBER;
        p.rec.COEFF = *Decimal::parse(coeff);
        ASSERT_EQ(p.tryInsert(), Status::Ok);
      }
    });
    return goods;
  }

  // Form_Spisok on line 1 of the document, as the lines tab calls it.
  int openLine(Long number, int request, std::string_view title) {
    return open(
        [number, request] {
          Shet().clear();
          Shet().rec.NUMBER = number;
          ASSERT_EQ(Shet().tryFetch(SHE::BY_NUMBER), Status::Ok);
          Spisok().clear();
          Spisok().rec.NUMBER = number;
          Spisok().rec.NPP = 1;
          ASSERT_EQ(Spisok().tryFetch(SPI::BY_NUMBER), Status::Ok);
          PendingRequest = Byte(request);
          Form_Spisok(priceKind);
        },
        request, title);
  }
  std::string lineTitle(Long number) {
    return "Изменить позицию ?  (№ " + std::to_string(stored(number).NOMER) + " от 5.03.2007 г.)";
  }
  Long documentWith(Line line, std::function<void(ShetRecord&)> more = {}) {
    Long number = 0;
    onThread([&] { number = addDocument(1, {line}, more); });
    return number;
  }
};

TEST_F(LineForm, ANewLineStartsFromTheSettingsAndTheMethodGreysTheDerivedSums) {
  const Long number = documentWith({"Гвозди", "1", "10", "20"});
  int w = openForm(number, ui::request::Change, changeTitle(number, "расходный"));
  driver.chooseTab(w, "?SHEET1", 3);
  EXPECT_FALSE(driver.control(w, "?OUT").disabled) << "picking many goods at once";
  driver.press(w, "?INSERT");
  int line = driver.waitWindow("Добавить позицию ?  (New)");
  EXPECT_EQ(driver.value(line, "?SPI:CALC"), "3");
  EXPECT_EQ(driver.value(line, "?SPI:NDS"), "18.00");
  EXPECT_EQ(driver.value(line, "?SPI:EDINIZA"), "шт.");
  EXPECT_EQ(driver.value(line, "?SPI:COUNTRY"), "Россия");
  EXPECT_EQ(driver.control(line, "?TAB1").text, "Расход");
  EXPECT_FALSE(driver.control(line, "?CALLLOOKUP").disabled) << "goods are chosen by price kind";
  const char* derived[] = {"?SPI:PR_WO", "?SPI:SUMMA", "?SPI:SUMMA_WO", "?SPI:SUM_NDS", "?SPI:VSEGONDS"};
  for (const char* c : derived) EXPECT_TRUE(driver.control(line, c).readOnly) << c;
  driver.set(line, "?SPI:KOLVO", "2");
  driver.set(line, "?SPI:PRICE", "118");
  driver.waitValue(line, "?SPI:SUM_NDS", "36.00");
  // Method 1: the sums are typed and kept.
  driver.chooseItem(line, "?SPI:CALC", 1);
  for (const char* c : derived)
    ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(line, c).readOnly; })) << c;
  driver.set(line, "?SPI:SUM_NDS", "30.004");
  driver.waitValue(line, "?SPI:SUM_NDS", "30.00");
  driver.set(line, "?SPI:NAME", "Доска");
  EXPECT_EQ(driver.value(line, "?SPI:VSEGONDS"), "236.00");
  // Back to a calculated method: greyed and derived again.
  driver.chooseItem(line, "?SPI:CALC", 2);
  driver.waitValue(line, "?SPI:SUM_NDS", "42.48");
  EXPECT_TRUE(driver.control(line, "?SPI:SUM_NDS").readOnly);
  driver.press(line, "?OK");
  driver.waitClosed(line);
  driver.waitText(w, "?SHE:S1", "290.48 руб.");
  driver.press(w, "?OK");
  finish(w);
  EXPECT_EQ(numbered(number), (std::vector<std::string>{"1 Гвозди", "2 Доска"}));
}

TEST_F(LineForm, AChosenGoodsItemGivesTheLineItsNameUnitAndPrice) {
  const Long goods = addGoods({});
  onThread([] {
    auto& kind = VidPrice();
    kind.clear();
    kind.rec.PRIORITET = 3;
    kind.rec.NAME = "Розница";
    kind.rec.FORMULA = "118";
    ASSERT_EQ(kind.tryInsert(), Status::Ok);
  });
  priceKind = 3;
  SetGoodsChoice([goods](Long& kind) { return kind == 3 ? goods : 0; });
  const Long number = documentWith({"Гвозди", "1", "10", "20"});
  int line = openLine(number, ui::request::Change, lineTitle(number));
  driver.press(line, "?CALLLOOKUP");
  driver.waitValue(line, "?SPI:NAME", "Чай зеленый");
  EXPECT_EQ(driver.value(line, "?SPI:PRICE"), "100.0000") << "the kind's 118.00 less its 18 %";
  EXPECT_EQ(driver.value(line, "?SPI:EDINIZA"), "кор");
  EXPECT_EQ(driver.value(line, "?SPI:COUNTRY"), "Китай");
  EXPECT_EQ(driver.value(line, "?SPI:CALC"), "2");
  EXPECT_TRUE(driver.control(line, "?SPI:NAME").readOnly);
  // Free text again: No keeps the goods, Yes lets the name be typed.
  driver.press(line, "?CLEAR");
  int m = driver.waitMessage("Вопрос");
  EXPECT_EQ(driver.messageText(m), "Вы хотите самостоятельно ввести наименование позиции ?");
  driver.answer(m, No);
  EXPECT_TRUE(driver.control(line, "?SPI:NAME").readOnly);
  driver.press(line, "?CLEAR");
  answer("Вопрос", Yes);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(line, "?SPI:NAME").readOnly; }));
  driver.press(line, "?OK");
  finish(line);
  const SpisokRecord l = linesOf(number)[0];
  EXPECT_EQ(l.TOVAR, 0);
  EXPECT_EQ(l.NAME.str(), "Чай зеленый");
  EXPECT_EQ(Decimal(l.PRICE), 100);
}

// The goods button opens the goods choice by price kind: a choice fills the
// line at the kind's price, a cancel leaves it, and the kind chosen there
// comes back either way.
TEST_F(LineForm, TheGoodsChoiceFillsTheLineAndHandsBackItsPriceKind) {
  const Long goods = addGoods({});
  onThread([] {
    for (auto [priority, name, formula] : {std::tuple{3, "Розница", "118"}, {4, "Опт", "59"}}) {
      auto& kind = VidPrice();
      kind.clear();
      kind.rec.PRIORITET = priority;
      kind.rec.NAME = name;
      kind.rec.FORMULA = formula;
      ASSERT_EQ(kind.tryInsert(), Status::Ok);
    }
  });
  priceKind = 3;
  const Long number = documentWith({"Гвозди", "2", "10", "20"});
  int line = openLine(number, ui::request::Change, lineTitle(number));
  constexpr const char* kChoice = "Выбор товара по текущему виду цены";
  // Closed without a choice: the line as it was, the kind chosen kept.
  driver.press(line, "?CALLLOOKUP");
  int choice = driver.waitWindow(kChoice);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(choice).size() == 1; }));
  EXPECT_EQ(rows(choice)[0][4], "118.00");
  driver.chooseItem(choice, "?LOC:VPNAME", 2);
  ASSERT_TRUE(driver.waitUntil([&] { return rows(choice)[0][4] == "59.00"; }));
  driver.closeBox(choice);
  driver.waitClosed(choice);
  EXPECT_EQ(driver.value(line, "?SPI:NAME"), "Гвозди");
  // Chosen: the item at the kind's price, less the VAT it includes.
  driver.press(line, "?CALLLOOKUP");
  choice = driver.waitWindow(kChoice);
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.control(choice, "?SELECT").disabled; }));
  driver.press(choice, "?SELECT");
  driver.waitClosed(choice);
  driver.waitValue(line, "?SPI:NAME", "Чай зеленый");
  EXPECT_EQ(driver.value(line, "?SPI:PRICE"), "50.0000") << "59.00 less its 18 %";
  EXPECT_EQ(driver.value(line, "?SPI:EDINIZA"), "кор");
  driver.press(line, "?OK");
  finish(line);
  // Read once the procedure has ended: its thread writes the kind.
  EXPECT_EQ(priceKind, 4) << "the kind chosen in the first choice is kept";
  const SpisokRecord l = linesOf(number)[0];
  EXPECT_EQ(l.TOVAR, goods);
  EXPECT_EQ(Decimal(l.PRICE), 50);
}

TEST_F(LineForm, APackagingMultipliesTheQuantity) {
  struct Case {
    const char* name;
    std::vector<const char*> packagings;
    const char* quantity;
    int chosenRow;  // 0: no list; -1: the list is closed
    const char* after;
    // Typed into the quantity and not yet left when the keypad's "*" there
    // asks for the packaging; nullptr: the button asks.
    const char* typed = nullptr;
  } cases[] = {
      {"OneOfAnEmptyLine", {"12"}, "0", 0, "12.000"},
      {"OneTimesTheQuantity", {"12"}, "2", 0, "24.000"},
      {"NoneOpensAnEmptyList", {}, "2", -1, "2.000"},
      {"SeveralChosenFromTheList", {"6", "24"}, "2", 2, "48.000"},
      {"SeveralClosedWithoutChoice", {"6", "24"}, "2", -1, "2.000"},
      {"OneTimesTheTypedQuantity", {"12"}, "2", 0, "36.000", "3"},
      {"SeveralTimesTheTypedQuantity", {"6", "24"}, "2", 2, "72.000", "3"},
      {"TypedQuantityKeptWhenClosedWithoutChoice", {"6", "24"}, "2", -1, "3.000", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Long goods = addGoods(c.packagings);
    const Long number = documentWith({"Чай", c.quantity, "15.50", "18", goods});
    int line = openLine(number, ui::request::Change, lineTitle(number));
    if (c.typed) {
      driver.typeWithoutLeaving(line, "?SPI:KOLVO", c.typed);
      driver.key(line, key::Keypad | key::Asterisk, "?SPI:KOLVO");
    } else {
      driver.press(line, "?PACK");
    }
    if (c.chosenRow != 0) {
      int list = driver.waitWindow("Укажите фасовку");
      ASSERT_TRUE(driver.waitUntil([&] { return rows(list).size() == c.packagings.size(); }));
      if (c.chosenRow > 0) {
        driver.chooseRow(list, "?BROWSE:1", c.chosenRow);
        driver.press(list, "?SELECT");
      } else {
        driver.closeBox(list);
      }
      driver.waitClosed(list);
    }
    driver.waitValue(line, "?SPI:KOLVO", c.after);
    driver.press(line, "?OK");
    finish(line);
    EXPECT_EQ(Decimal(linesOf(number)[0].KOLVO), *Decimal::parse(c.after));
  }
}

TEST_F(LineForm, ThePackagingListShowsThePriceOfEachPackaging) {
  const Long goods = addGoods({"24", "6", "0.333"});
  for (bool choose : {true, false}) {
    int list = open(
        [goods, choose] {
          Tovar().clear();
          Tovar().rec.NUMBER = goods;
          ASSERT_EQ(Tovar().tryFetch(TOV::BY_NUMBER), Status::Ok);
          Browse_Packaging(*Decimal::parse(choose ? "15.50" : "10"));
        },
        ui::request::Select, "Укажите фасовку");
    ASSERT_TRUE(driver.waitUntil([&] { return rows(list).size() == 3; }));
    const auto shown = rows(list);
    EXPECT_EQ(shown[0][0], "Коробка");
    EXPECT_EQ(shown[0][1], "0.333");
    if (choose) {
      EXPECT_EQ(shown[1][2], "93.00");
      EXPECT_EQ(shown[2][2], "372.00");
      driver.chooseRow(list, "?BROWSE:1", 3);
      driver.press(list, "?SELECT");
      finish(list);
      EXPECT_EQ(response(), ui::response::Completed);
    } else {
      EXPECT_EQ(shown[0][2], "3.33");
      close(list);
      EXPECT_EQ(response(), ui::response::Cancelled);
    }
  }
}

TEST_F(LineForm, APostedLineIsOnlyShown) {
  for (bool documentPosted : {false, true}) {
    SCOPED_TRACE(documentPosted);
    Long number = 0;
    onThread([&] {
      number =
          addDocument(1, {{"Гвозди", "1", "10", "20"}}, [&](ShetRecord& d) { d.SPISANO = documentPosted; });
      if (!documentPosted) {
        auto& spisok = Spisok();
        spisok.clear();
        spisok.rec.NUMBER = number;
        spisok.rec.NPP = 1;
        ASSERT_EQ(spisok.tryFetch(SPI::BY_NUMBER), Status::Ok);
        spisok.rec.D_MOVE = Date::fromYmd(2007, 3, 6);
        ASSERT_EQ(spisok.tryUpdate(), Status::Ok);
      }
    });
    int line = openLine(number, ui::request::Change, "Просмотр позиции");
    for (const char* c : {"?SPI:NAME", "?SPI:KOLVO", "?SPI:PRICE", "?SPI:SUMMA", "?SPI:EDINIZA", "?SPI:TD"})
      EXPECT_TRUE(driver.control(line, c).readOnly) << c;
    for (const char* c : {"?CALLLOOKUP", "?CLEAR", "?PACK"})
      EXPECT_TRUE(driver.control(line, c).disabled) << c;
    driver.press(line, "?OK");
    finish(line);
  }
}

}  // namespace
