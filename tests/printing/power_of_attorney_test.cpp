// The power of attorney M-2: ten days of validity, quantities in figures and
// words, the same parties whatever the document's direction.
#include <string>

#include "core/tables.h"
#include "printing/power_of_attorney.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

class PowerOfAttorney : public PrintedFormTest {
 protected:
  Long addDocument(Byte action, Date issued) {
    const Long own = addClient("ООО Своя фирма", [](ClientsRecord& c) { c.INN = "7701000001"; });
    const Long supplier = addClient("ЗАО Поставщик");
    const Long receiver = add<LizaRecord>(Liza, [](LizaRecord& l) {
                            l.NAME = "Получателев П.П.";
                            l.OUT = "Получателеву Петру Петровичу";
                            l.PASPORT = "паспорт 45 01 123456";
                          }).NUMBER;
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.SETKOLVO = 1;
    });
    const Long doc = add<ShetRecord>(Shet, [&](ShetRecord& d) {
                       d.ACTIONX = action;
                       d.PAY = own;
                       d.POTREB = supplier;
                       d.DOV_N = 14;
                       d.DOV_D = issued;
                       d.L3 = receiver;
                     }).NUMBER;
    Long npp = 0;
    for (const char* quantity : {"5", "0"})
      add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
        l.NUMBER = doc;
        l.NPP = ++npp;
        l.NAME = npp == 1 ? "Бумага" : "Скрепки";
        l.KOLVO = *Decimal::parse(quantity);
      });
    return doc;
  }
};

TEST_F(PowerOfAttorney, ValidForTenDaysWithQuantitiesInWords) {
  for (Byte action : {1, 2}) {
    SCOPED_TRACE(int(action));
    const Long doc = addDocument(action, Date::fromYmd(2007, 12, 25));
    const std::string text =
        savedText(preview(Report_Dover, std::to_string(doc), "", "", "Доверенность  № 14 от 25.12.2007 г."));
    for (const char* part : {"Доверенность № 14", "25 \" декабря 2007 г.", "4 \" января 2008 г.", "04.01.2008",
                             "Получателеву Петру Петровичу", "паспорт 45 01 123456", "0315001"})
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The own enterprise issues it and the counterparty supplies, on either direction.
    EXPECT_NE(lineWith(text, "Организация:").find("ООО Своя фирма"), std::string::npos) << text;
    EXPECT_NE(lineWith(text, "На получение от").find("ЗАО Поставщик"), std::string::npos) << text;
    EXPECT_NE(lineWith(text, "Бумага").find("5 (Пять)"), std::string::npos) << lineWith(text, "Бумага");
    EXPECT_EQ(lineWith(text, "Скрепки").find("("), std::string::npos) << lineWith(text, "Скрепки");
    emptyTables();
  }
}

TEST_F(PowerOfAttorney, WithoutAnIssueDateNoDatesPrint) {
  const Long doc = addDocument(1, Date());
  const std::string text = savedText(preview(Report_Dover, std::to_string(doc), "", "", "Доверенность  № 14 от  г."));
  EXPECT_EQ(lineWith(text, "Дата выдачи").find("20"), std::string::npos) << lineWith(text, "Дата выдачи");
}

}  // namespace
