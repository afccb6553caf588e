// The VAT invoice: its number and dates, the goods' origin printed as the
// rules want it, zero sums printed as sums, the totals, and the registration
// line of an individual entrepreneur.
#include <string>
#include <vector>

#include "core/tables.h"
#include "printing/vat_invoice.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

class VatInvoice : public PrintedFormTest {
 protected:
  struct Seller {
    const char* inn;
    Byte naturalPerson;
    const char* registration;
  };
  // An issue of invoice 5 of 15 March 2024 paid by document 17 of 14 March,
  // from the seller described to a buyer with a 12-digit INN.
  Long addInvoice(const Seller& s) {
    const Long own = addClient("ИП Продавцов", [&](ClientsRecord& c) {
      c.INN = s.inn;
      c.KPP = "770101001";
      c.FIZIK = s.naturalPerson;
      c.PASPORT = s.registration;
      c.ADRESS = "г. Тверь, ул. Ленина, 1";
    });
    const Long buyer = addClient("ЗАО Лютик", [](ClientsRecord& c) { c.INN = "770200000212"; });
    addSetUp([&](SetUpRecord& set) {
      set.PAY = own;
      set.SETPRICE = 1;
      set.SETKOLVO = 1;
    });
    return add<ShetRecord>(Shet,
                           [&](ShetRecord& d) {
                             d.ACTIONX = 1;
                             d.PAY = own;
                             d.POTREB = buyer;
                             d.NOMER_F = 5;
                             d.DATE_F = Date::fromYmd(2024, 3, 15);
                             d.DOC_N = 17;
                             d.DOC_D = Date::fromYmd(2024, 3, 14);
                           })
        .NUMBER;
  }
  void addLine(Long doc, Long npp, const char* name, const char* country, const char* declaration,
               const char* rate, const char* withoutVat, const char* vat) {
    add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
      l.NUMBER = doc;
      l.NPP = npp;
      l.NAME = name;
      l.COUNTRY = country;
      l.TD = declaration;
      l.KOLVO = Decimal(1);
      l.EDINIZA = "шт";
      l.PR_WO = *Decimal::parse(withoutVat);
      l.SUMMA_WO = *Decimal::parse(withoutVat);
      l.NDS = *Decimal::parse(rate);
      l.SUM_NDS = *Decimal::parse(vat);
      l.VSEGONDS = *Decimal::parse(withoutVat) + *Decimal::parse(vat);
    });
  }
  std::string print(Long doc) {
    int shown = preview(Report_SF, {.number = doc}, "Счет - фактура  № 5 от 15.03.2024 г.");
    EXPECT_EQ(pages(shown), "Лист 1 из 1");
    return savedText(shown);
  }
};

TEST_F(VatInvoice, DomesticGoodsPrintDashesAndZeroSumsPrintAsSums) {
  const Long doc = addInvoice({"7701000001", 0, "ОГРНИП 304770000000012"});
  addLine(doc, 1, "Болт", "Россия", "", "18", "100.00", "18.00");
  addLine(doc, 2, "Гайка", " россия", "", "18", "50.00", "9.00");
  addLine(doc, 3, "Ноутбук", "Китай", "10702070/010124/0001234", "18", "1000.00", "180.00");
  addLine(doc, 4, "Книга", "---", "", "0", "200.00", "0.00");
  const std::string text = print(doc);
  for (const char* part : {"СЧЕТ - ФАКТУРА № 5 от", "Продавец", "ИП Продавцов", "Покупатель", "ЗАО Лютик",
                           "Всего к оплате", "1350.00", "207.00", "1557.00",
                           "Примечание. Первый экземпляр - покупателю, второй экземпляр - продавцу."})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  const std::string payment = lineWith(text, "К платежно-расчетному документу №");
  EXPECT_NE(payment.find("17 от"), std::string::npos) << payment;
  EXPECT_NE(payment.find("14 \" марта 2024 г."), std::string::npos) << payment;
  EXPECT_EQ(lineWith(text, "Болт").find("Россия"), std::string::npos) << text;
  EXPECT_NE(lineWith(text, "Гайка").find("---------  "), std::string::npos) << "both columns dashed\n"
                                                                            << text;
  EXPECT_NE(lineWith(text, "Ноутбук").find("Китай"), std::string::npos);
  EXPECT_NE(lineWith(text, "Ноутбук").find("10702070/010124/0001234"), std::string::npos);
  // A rate of 0 prints blank, its tax as a sum of 0.
  const std::string book = lineWith(text, "Книга");
  EXPECT_NE(book.find("0.00"), std::string::npos) << book;
  EXPECT_EQ(book.find("%"), std::string::npos) << book;
  EXPECT_NE(book.find("---"), std::string::npos) << book;
}

TEST_F(VatInvoice, TheRegistrationLineOnlyForAnEntrepreneurWithOne) {
  struct Case {
    Seller seller;
    bool shown;
  };
  const Case cases[] = {
      {{"770100000112", 0, "ОГРНИП 304770000000012"}, true},  // 12 digits: an entrepreneur
      {{"7701000001", 1, "ОГРНИП 304770000000012"}, true},    // a natural person
      {{"7701000001", 0, "ОГРНИП 304770000000012"}, false},   // a company
      {{"770100000112", 0, ""}, false},                       // none to print
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.seller.inn) + " " + c.seller.registration);
    const Long doc = addInvoice(c.seller);
    addLine(doc, 1, "Болт", "Россия", "", "20", "100.00",
            "20.00");  // an invoice without lines prints nothing
    const std::string text = print(doc);
    EXPECT_EQ(text.find("реквизиты свидетельства") != std::string::npos, c.shown) << text;
    emptyTables();
  }
}

// The stress document and a document of one line pass the page check.
TEST_F(VatInvoice, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  for (Long doc : {docs.document, docs.oneLine}) {
    SCOPED_TRACE(doc);
    EXPECT_TRUE(PassPageCheck(laidOut(Report_SF, {.number = doc})));
  }
}

}  // namespace
