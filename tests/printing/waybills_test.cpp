// The goods document by its variant, the release note's count of lines, the
// sales check's price from the line's total, and who releases the goods.
#include <string>
#include <vector>

#include "core/tables.h"
#include "printing/waybills.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

class Waybills : public PrintedFormTest {
 protected:
  // Waybill 1 of 15 March 2024 of `action` with three lines of 3 items,
  // 100.00 each with VAT; the storekeeper and the counterparty's person.
  Long addDocument(Byte action, const std::function<void(SetUpRecord&)>& settings = {}) {
    const Long own = addClient("ООО Своя фирма");
    const Long buyer = addClient("ЗАО Лютик");
    storekeeper = addPerson("Кладовщиков К.К.");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.SETKOLVO = 1;
      s.PRINTNDS = 1;
      s.STR_11 = "Итого:";
      s.STR_12 = "НДС:";
      s.STR_13 = "Всего:";
      if (settings) settings(s);
    });
    const Long doc = add<ShetRecord>(Shet, [&](ShetRecord& d) {
                       d.ACTIONX = action;
                       d.PAY = own;
                       d.POTREB = buyer;
                       d.NOMER_N = 1;
                       d.DATE_N = Date::fromYmd(2024, 3, 15);
                       d.S1 = Decimal(300);
                       d.L3 = storekeeper;
                       d.L2S = "Получателев П.П.";
                     }).NUMBER;
    for (Long npp : {1, 2, 3})
      add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
        l.NUMBER = doc;
        l.NPP = npp;
        l.NAME = "Товар " + std::to_string(npp);
        l.KOLVO = Decimal(npp == 3 ? 0 : 3);
        l.SUMMA = Decimal(100);
        l.VSEGONDS = Decimal(100);
        l.SUM_NDS = *Decimal::parse("15.25");
      });
    return doc;
  }
  Long storekeeper = 0;
};

TEST_F(Waybills, TheGoodsDocumentIsNamedByItsVariant) {
  const Long doc = addDocument(1);
  struct Case {
    int variant;
    const char* job;
    const char* heading;
  };
  const Case cases[] = {
      {1, "Накладная  № 1 от 15.03.2024 г.", "НАКЛАДНАЯ № 1 от 15.03.2024 г."},
      {2, "Транспортная накладная № 1 от 15.03.2024 г.", "ТРАНСПОРТНАЯ НАКЛАДНАЯ № 1 от 15.03.2024 г."},
      {3, "Товарный чек № 1 от 15.03.2024 г.", "ТОВАРНЫЙ ЧЕК № 1 от 15.03.2024 г."},
      {0, "Товарный чек № 1 от 15.03.2024 г.", "ТОВАРНЫЙ ЧЕК № 1 от 15.03.2024 г."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    int shown = preview(Report_Nakl, {.number = doc, .variant = c.variant}, c.job);
    const std::string text = savedText(shown);
    expectIn(text, {c.heading, "Итого:", "300.00", "НДС:", "45.75", "Всего:", "Кладовщиков К.К.",
                    "Получателев П.П.", "Триста рублей 00 копеек"});
  }
}

TEST_F(Waybills, WithoutLabelsTheGoodsDocumentPrintsNoTotals) {
  const Long doc = addDocument(1, [](SetUpRecord& s) { s.STR_11 = s.STR_12 = s.STR_13 = ""; });
  const std::string text =
      savedText(preview(Report_Nakl, {.number = doc, .variant = 1}, "Накладная  № 1 от 15.03.2024 г."));
  EXPECT_EQ(text.find("300.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("45.75"), std::string::npos) << text;
}

// On a receipt the counterparty's person released the goods; a storekeeper
// never printed leaves the receiving side's name out.
TEST_F(Waybills, OnAReceiptTheCounterpartysPersonReleases) {
  const Long doc = addDocument(2, [&](SetUpRecord& s) { s.LNOPRINT = storekeeper; });
  const std::string text =
      savedText(preview(Report_Nakl, {.number = doc, .variant = 1}, "Накладная  № 1 от 15.03.2024 г."));
  EXPECT_NE(lineWith(text, "ОТПУСТИЛ").find("Получателев П.П."), std::string::npos) << text;
  EXPECT_EQ(text.find("Кладовщиков"), std::string::npos) << text;
}

TEST_F(Waybills, TheReleaseNoteCountsItsLines) {
  const Long doc = addDocument(1);
  const std::string text =
      savedText(preview(Report_Nakl2, {.number = doc}, "Накладная на отпуск  № 1 от 15.03.2024 г."));
  expectIn(text, {"НАКЛАДНАЯ № 1 от 15.03.2024 г.", "Артикул", "Кладовщиков К.К."});
  EXPECT_NE(lineWith(text, "Всего позиций").find(" 3"), std::string::npos) << lineWith(text, "Всего позиций");
  EXPECT_EQ(lineWith(text, "Всего позиций").find("6"), std::string::npos) << "not the quantities' sum";
}

TEST_F(Waybills, TheSalesCheckPriceComesFromTheLinesTotal) {
  struct Case {
    Byte setPrice;
    const char* price;
  };
  for (const Case& c : {Case{0, "33.3333"}, Case{1, "33.33"}}) {
    SCOPED_TRACE(c.price);
    const Long doc = addDocument(1, [&](SetUpRecord& s) { s.SETPRICE = c.setPrice; });
    const std::string text =
        savedText(preview(Report_TCheck, {.number = doc}, "Товарный чек  № 1 от 15.03.2024 г."));
    expectIn(text, {"ТОВАРНЫЙ ЧЕК № 1 от 15.03.2024 г.", "ВСЕГО", "300.00", "Триста рублей 00 копеек",
                    "Гарантия:"});
    EXPECT_NE(lineWith(text, "Товар 1").find(std::string(" ") + c.price + " "), std::string::npos)
        << lineWith(text, "Товар 1");
    // No quantity, no price: only the line's total.
    EXPECT_EQ(lineWith(text, "Товар 3").find("33.3"), std::string::npos) << lineWith(text, "Товар 3");
    emptyTables();
  }
}

// The stress document and a document of one line pass the page check.
TEST_F(Waybills, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  for (Long doc : {docs.document, docs.oneLine}) {
    SCOPED_TRACE(doc);
    for (int variant : {1, 2, 3})
      EXPECT_TRUE(PassPageCheck(laidOut(Report_Nakl, {.number = doc, .variant = variant}))) << variant;
    EXPECT_TRUE(PassPageCheck(laidOut(Report_Nakl2, {.number = doc})));
    EXPECT_TRUE(PassPageCheck(laidOut(Report_TCheck, {.number = doc})));
  }
}

}  // namespace
