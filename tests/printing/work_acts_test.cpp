// The acceptance act's VAT row and prices, and the warranty card's choice of
// lines and its end dates.
#include <string>
#include <vector>

#include "core/tables.h"
#include "printing/work_acts.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

class WorkActs : public PrintedFormTest {
 protected:
  // Waybill 3 of `date` from the own enterprise (director Директоров) to a
  // buyer; `vat18` and `vat10` the document's VAT at each rate.
  Long addDocument(Byte action, Date date, const char* vat18, const char* vat10, const char* total) {
    const Long own = addClient("ООО Своя фирма");
    const Long buyer = addClient("ЗАО Лютик");
    const Long director = addPerson("Директоров Д.Д.");
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.SETPRICE = 1;
      s.SETKOLVO = 1;
    });
    return add<ShetRecord>(Shet,
                           [&](ShetRecord& d) {
                             d.ACTIONX = action;
                             d.PAY = own;
                             d.POTREB = buyer;
                             d.NOMER_N = 3;
                             d.DATE_N = date;
                             d.S3 = *Decimal::parse(vat18);
                             d.S5 = *Decimal::parse(vat10);
                             d.S1 = *Decimal::parse(total);
                             d.L0 = director;
                             d.L2S = "Заказчиков З.З.";
                           })
        .NUMBER;
  }
  void addLine(Long doc, Long npp, const char* name, Long goods, const char* quantity, const char* total) {
    add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
      l.NUMBER = doc;
      l.NPP = npp;
      l.NAME = name;
      l.TOVAR = goods;
      l.KOLVO = *Decimal::parse(quantity);
      l.VSEGONDS = *Decimal::parse(total);
    });
  }
  Long addGoods(const char* name, const char* warranty, Long days) {
    const Long period = add<GarantRecord>(Garant, [&](GarantRecord& g) {
                          g.NAME = warranty;
                          g.DAYS = days;
                        }).NUMBER;
    return add<TovarRecord>(Tovar,
                            [&](TovarRecord& t) {
                              t.NAME = name;
                              t.GARANT = period;
                            })
        .NUMBER;
  }
};

TEST_F(WorkActs, TheActShowsItsVatRowOnlyWithVatAndPricesFromTotals) {
  struct Case {
    Byte action;
    const char* vat18;
    const char* vat10;
    bool vatRow;
  };
  for (const Case& c :
       {Case{1, "0", "0", false}, Case{1, "0", "90.91", true}, Case{2, "152.54", "0", true}}) {
    SCOPED_TRACE(std::string(c.vat18) + " " + c.vat10 + " direction " + std::to_string(c.action));
    const Long doc = addDocument(c.action, Date::fromYmd(2024, 3, 15), c.vat18, c.vat10, "1000.00");
    addLine(doc, 1, "Монтаж оборудования", 0, "2", "1000.00");
    const std::string text =
        savedText(preview(Report_AktWork, {.number = doc}, "Акт приема-сдачи работы № 3 от 15.03.2024 г."));
    EXPECT_EQ(text.find("В т.ч. НДС") != std::string::npos, c.vatRow) << text;
    EXPECT_NE(lineWith(text, "Монтаж оборудования").find("500.00"), std::string::npos) << text;
    EXPECT_NE(text.find("Одна тысяча рублей 00 копеек"), std::string::npos) << text;
    // The executor's representative is the own director on either direction.
    EXPECT_NE(lineWith(text, "в лице:").find("Директоров Д.Д."), std::string::npos) << text;
    emptyTables();
  }
}

TEST_F(WorkActs, TheWarrantyCardListsOnlyGoodsUnderWarranty) {
  const Long doc = addDocument(1, Date::fromYmd(2007, 12, 25), "0", "0", "700.00");
  addLine(doc, 1, "Телевизор", addGoods("Телевизор", "1 год", 365), "1", "400.00");
  addLine(doc, 2, "Кабель", addGoods("Кабель", "Нет гарантии", 0), "1", "100.00");
  addLine(doc, 3, "Пульт", addGoods("Пульт", "", 30), "1", "100.00");
  addLine(doc, 4, "Доставка", 0, "1", "100.00");
  const std::string text =
      savedText(preview(Report_Garant, {.number = doc}, "Гарантийный талон  № 3 от 25.12.2007 г."));
  // 365 days from 25 December 2007 end on 24 December 2008.
  EXPECT_NE(lineWith(text, "Телевизор").find("24.12.2008"), std::string::npos) << text;
  EXPECT_NE(text.find("Пульт"), std::string::npos) << "days without a name: listed, no end date";
  EXPECT_EQ(lineWith(text, "Пульт").find(".20"), std::string::npos) << lineWith(text, "Пульт");
  EXPECT_EQ(text.find("Кабель"), std::string::npos);
  EXPECT_EQ(text.find("Доставка"), std::string::npos);
  EXPECT_NE(text.find("Семьсот рублей 00 копеек"), std::string::npos)
      << "the whole document's total in words";
}

TEST_F(WorkActs, AWarrantyCardWithoutItsWaybillDatePrintsNoEndDate) {
  const Long doc = addDocument(1, Date(), "0", "0", "400.00");
  addLine(doc, 1, "Телевизор", addGoods("Телевизор", "1 год", 365), "1", "400.00");
  const std::vector<report::Page> pages = laidOut(Report_Garant, {.number = doc});
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(findText(pages[0], "1 год"), nullptr);
  for (const report::Item* t : textsOf(pages[0]))
    EXPECT_EQ(t->text.find("1801"), std::string::npos) << t->text;
}

TEST_F(WorkActs, TheWarrantyCardPrintsAPowerOfAttorneysNumberWhole) {
  const StressDocuments docs = addStressDocuments();
  const std::vector<report::Page> pages = laidOut(Report_Garant, {.number = docs.document});
  ASSERT_FALSE(pages.empty());
  EXPECT_NE(findText(pages[0], "123456"), nullptr);
}

// The stress document and a document of one line pass the page check.
TEST_F(WorkActs, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  for (Long doc : {docs.document, docs.oneLine}) {
    SCOPED_TRACE(doc);
    EXPECT_TRUE(PassPageCheck(laidOut(Report_AktWork, {.number = doc})));
    EXPECT_TRUE(PassPageCheck(laidOut(Report_Garant, {.number = doc})));
  }
}

}  // namespace
