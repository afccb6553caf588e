// The bills for payment: the parties by the document's direction, the
// supplier's contacts, prices and the first total with or without VAT as
// the settings choose, the amount in words; the forms' helpers for contacts
// and for a value that keeps to its line.
#include <string>
#include <vector>

#include "core/tables.h"
#include "platform/report/text_metrics.h"
#include "printing/bills.h"
#include "printing/stock_form.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

TEST(JoinContacts, OnlyWhatIsFilledAndNeverALeadingComma) {
  struct Case {
    const char* head;
    const char* phone;
    const char* fax;
    const char* joined;
  };
  const Case cases[] = {
      {"г. Тверь, ул. Ленина, 1", "", "", "г. Тверь, ул. Ленина, 1"},
      {"г. Тверь, ул. Ленина, 1", "22-11", "22-33", "г. Тверь, ул. Ленина, 1, тел.: 22-11, факс: 22-33"},
      {"", "", "22-33", "факс: 22-33"},
      {"", "22-11", "", "тел.: 22-11"},
      {"", "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JoinContacts(c.head, {{", тел.: ", c.phone}, {", факс: ", c.fax}}), c.joined)
        << c.head << c.fax;
}

class Bills : public PrintedFormTest {
 protected:
  void SetUp() override {
    PrintedFormTest::SetUp();
    own = addClient("ООО Своя фирма", [](ClientsRecord& c) {
      c.INN = "7701000001";
      c.KPP = "770101001";
      c.COUNT1 = "40702810000000000001";
      c.BANK = "ПАО Надежный банк";
      c.BIK1 = "044525225";
      c.COUNT2 = "30101810400000000225";
      c.ADRESS = "г. Тверь, ул. Ленина, 1";
      c.FADRESS = "г. Тверь, ул. Мира, 5";
      c.PHONE_2 = "22-33";  // a fax, no telephone
    });
    buyer = addClient("ЗАО Лютик", [](ClientsRecord& c) { c.INN = "7702000002"; });
    director = addPerson("Директоров Д.Д.");
  }
  void settings(Byte withVat) {
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.PRINTNDS = withVat;
      s.SETPRICE = 1;
      s.SETKOLVO = 1;
      s.STR_11 = "Итого:";
      s.STR_12 = "В т.ч. НДС:";
      s.STR_13 = "Всего к оплате:";
      s.STR_21 = "Итого без НДС:";
      s.STR_22 = "НДС:";
      s.STR_23 = "Всего с НДС:";
    });
  }
  // The first bill of its direction in 2024 (numbered 1), of 15 March, for
  // two lines of 10 items at 11.80 (10.00 and 1.80 of VAT), 236.00 in all;
  // an issue (1) or a receipt (2).
  Long addBill(Byte action) {
    const Long doc = add<ShetRecord>(Shet, [&](ShetRecord& s) {
                       s.ACTIONX = action;
                       s.PAY = own;
                       s.POTREB = buyer;
                       s.DATEX = Date::fromYmd(2024, 3, 15);
                       s.CALCREC = 2;
                       s.S1 = Decimal(236);
                       s.L0 = director;
                     }).NUMBER;
    for (const char* name : {"Болт оцинкованный", "Гайка"})
      add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
        l.NUMBER = doc;
        l.NPP = std::string_view(name).starts_with("Б") ? 1 : 2;
        l.NAME = name;
        l.KOLVO = Decimal(10);
        l.EDINIZA = "шт";
        l.PRICE = *Decimal::parse("11.80");
        l.PR_WO = Decimal(10);
        l.SUMMA = *Decimal::parse("118.00");
        l.SUMMA_WO = Decimal(100);
        l.SUM_NDS = Decimal(18);
        l.VSEGONDS = Decimal(118);
      });
    return doc;
  }
  std::string print(PrintedFormProcedure form, Long doc) {
    int shown = preview(std::move(form), {.number = doc}, "Счет  № 1 от 15.03.2024 г.");
    EXPECT_EQ(pages(shown), "Лист 1 из 1");
    return savedText(shown);
  }

  Long own = 0, buyer = 0, director = 0;
};

TEST_F(Bills, PricesAndTheFirstTotalWithVatAsTheSettingsChoose) {
  settings(1);
  const std::string with = print(Report_Shet, addBill(1));
  expectIn(with, {"СЧЕТ № 1 от 15.03.2024 г.", "Образец заполнения платежного поручения", "770101001",
                  "40702810000000000001", "ПАО Надежный банк", "044525225", "Болт оцинкованный", "11.80",
                  "Итого:", "236.00", "В т.ч. НДС:", "36.00", "Всего к оплате:",
                  "Двести тридцать шесть рублей 00 копеек", "Директоров Д.Д.", "Позиций: 2"});
  // The legal address with the fax, and no telephone before it.
  expectIn(with, {"г. Тверь, ул. Ленина, 1, факс: 22-33"});
  EXPECT_EQ(with.find("тел.:"), std::string::npos);
}

TEST_F(Bills, WithoutVatThePricesAndTheFirstTotalLeaveItOut) {
  settings(0);
  const std::string without = print(Report_Shet2, addBill(1));
  expectIn(without, {"Итого без НДС:", "200.00", "НДС:", "36.00", "Всего с НДС:", "236.00", "10.00",
                     "г. Тверь, ул. Мира, 5", "факс: 22-33"});
  EXPECT_EQ(without.find("11.80"), std::string::npos);
  EXPECT_EQ(without.find(", факс"), std::string::npos) << "no comma before the fax without a telephone";
}

// On a receipt the own enterprise pays: the other party is the supplier.
TEST_F(Bills, AReceiptPutsTheCounterpartyOnTheSuppliersSide) {
  settings(1);
  const std::string text = print(Report_Shet, addBill(2));
  expectIn(text, {"Поставщик:", "ЗАО Лютик", "Плательщик:", "ООО Своя фирма"});
  EXPECT_EQ(text.find("ПАО Надежный банк"), std::string::npos) << "the sample names the supplier's bank";
}

using BillPages = PrintedFormTest;

// The stress document and a document of one line pass the page check.
TEST_F(BillPages, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  for (Long doc : {docs.document, docs.oneLine}) {
    SCOPED_TRACE(doc);
    for (PrintedFormProcedure form : {PrintedFormProcedure(Report_Shet), PrintedFormProcedure(Report_Shet2)})
      EXPECT_TRUE(PassPageCheck(laidOut(form, {.number = doc})));
  }
}

}  // namespace
