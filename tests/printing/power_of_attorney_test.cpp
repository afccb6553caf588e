// The power of attorney M-2: ten days of validity, quantities in figures and
// words, the same parties whatever the document's direction.
#include <string>

#include "core/tables.h"
#include "platform/ui/frame_backend.h"
#include "printing/power_of_attorney.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

class PowerOfAttorney : public PrintedFormTest {
 protected:
  Long addDocument(Byte action, Date issued) {
    const Long own = addClient("ООО Своя фирма", [](ClientsRecord& c) {
      c.INN = "7701000001";
      c.OKPO = "12345678";
    });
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
        savedText(preview(Report_Dover, {.number = doc}, "Доверенность  № 14 от 25.12.2007 г."));
    for (const char* part : {"Доверенность № 14", "25 \" декабря 2007 г.", "4 \" января 2008 г.",
                             "04.01.2008", "Получателеву Петру Петровичу", "паспорт 45 01 123456", "0315001"})
      EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The own enterprise issues it, under its own ОКПО, and the
    // counterparty supplies, on either direction.
    EXPECT_NE(lineWith(text, "Организация:").find("ООО Своя фирма"), std::string::npos) << text;
    EXPECT_NE(lineWith(text, "по ОКПО").find("12345678"), std::string::npos) << lineWith(text, "по ОКПО");
    EXPECT_EQ(text.find("00000000"), std::string::npos) << text;
    EXPECT_NE(lineWith(text, "На получение от").find("ЗАО Поставщик"), std::string::npos) << text;
    EXPECT_NE(lineWith(text, "Бумага").find("5 (Пять)"), std::string::npos) << lineWith(text, "Бумага");
    EXPECT_EQ(lineWith(text, "Скрепки").find("("), std::string::npos) << lineWith(text, "Скрепки");
    emptyTables();
  }
}

TEST_F(PowerOfAttorney, WithoutAnIssueDateNoDatesPrint) {
  const Long doc = addDocument(1, Date());
  const std::string text = savedText(preview(Report_Dover, {.number = doc}, "Доверенность  № 14 от  г."));
  EXPECT_EQ(lineWith(text, "Дата выдачи").find("20"), std::string::npos) << lineWith(text, "Дата выдачи");
}

class PowerOfAttorneyQuantities : public PrintedFormTest {
 protected:
  // A document of one line of `quantity` with quantities printed to
  // `setKolvo`'s places; the supplier mails to `mail`.
  Long addDocument(const char* quantity, Byte setKolvo, Byte action = 1) {
    const Long own = addClient("ООО Своя фирма", [](ClientsRecord& c) { c.EMAIL_1 = "own@example.ru"; });
    const Long supplier =
        addClient("ЗАО Поставщик", [](ClientsRecord& c) { c.EMAIL_1 = "sales@example.ru"; });
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.SETKOLVO = setKolvo;
    });
    const Long doc = add<ShetRecord>(Shet, [&](ShetRecord& d) {
                       d.ACTIONX = action;
                       d.PAY = own;
                       d.POTREB = supplier;
                       d.DOV_N = 14;
                     }).NUMBER;
    add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
      l.NUMBER = doc;
      l.NPP = 1;
      l.NAME = "Бумага";
      l.KOLVO = *Decimal::parse(quantity);
    });
    return doc;
  }
  // Every line of the line band's quantity cell (the one in small type
  // that opens its words with "("), joined.
  static std::string quantityOf(const std::vector<report::Page>& pages) {
    int cell = 0;
    for (const report::Item* t : textsOf(pages.at(0)))
      if (!cell && t->text.find('(') != std::string::npos && pages[0].fontOf(*t).size == 7) cell = t->control;
    std::string out;
    for (const report::Item* t : textsOf(pages[0]))
      if (cell && t->control == cell) out += (out.empty() ? "" : " ") + t->text;
    return out;
  }
};

TEST_F(PowerOfAttorneyQuantities, FiguresAndWordsStateOneNumber) {
  struct Case {
    const char* quantity;
    Byte setKolvo;
    const char* shown;
  };
  for (const Case& c : {Case{"2.5", 1, "3 (Три)"}, Case{"2.5", 2, "2.5 (Две целых пять десятых)"},
                        Case{"123456789", 1,
                             "123 456 789 (Сто двадцать три миллиона четыреста пятьдесят шесть "
                             "тысяч семьсот восемьдесят девять)"}}) {
    SCOPED_TRACE(c.quantity);
    const Long doc = addDocument(c.quantity, c.setKolvo);
    EXPECT_EQ(quantityOf(laidOut(Report_Dover, {.number = doc})), c.shown);
    emptyTables();
  }
}

TEST_F(PowerOfAttorneyQuantities, ANegativeQuantityIsRefused) {
  const Long doc = addDocument("-2", 1);
  start(Report_Dover, {.number = doc});
  EXPECT_EQ(notice(), " Форма «Доверенность» не печатается:\nв строке № 1 количество меньше нуля !");
  EXPECT_TRUE(endedWithoutPages());
  EXPECT_TRUE(runs().empty());
}

// The power of attorney is mailed to the supplier on either direction, as a
// link the mail program reads in Russian.
TEST_F(PowerOfAttorneyQuantities, TheMailGoesToTheSupplier) {
  ui::HeadlessFrameBackend frame;
  ui::setFrameBackend(&frame);
  const Long doc = addDocument("5", 1, 2);
  int thread = StartPrintedForm(Report_Dover, {.number = doc});
  int ask = driver.waitWindow("Создать отчет ?");
  driver.press(ask, "?LOC:EMAIL");
  driver.press(ask, "?OK");
  ASSERT_TRUE(driver.waitUntil([&] { return !frame.model().urls().empty(); }));
  EXPECT_EQ(frame.model().urls()[0],
            "mailto:sales@example.ru?subject=%D0%94%D0%BE%D0%B2%D0%B5%D1%80%D0%B5%D0%BD%D0%BD%D0%BE%D1%81%D1%"
            "82%D1%8C"
            "%20%E2%84%96%2014");
  int shown = 0;
  ASSERT_TRUE(driver.waitUntil([&] { return (shown = openPreview()) != 0; }));
  driver.closeBox(shown);
  EXPECT_TRUE(ended(thread));
  ui::setFrameBackend(nullptr);
}

// The stress document and a document of one line pass the page check.
TEST_F(PowerOfAttorney, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  for (Long doc : {docs.document, docs.oneLine}) {
    SCOPED_TRACE(doc);
    EXPECT_TRUE(PassPageCheck(laidOut(Report_Dover, {.number = doc})));
  }
}

// The codes' column keeps its boxes one line high beside an enterprise's
// name that takes four lines.
TEST_F(PowerOfAttorney, TheCodesKeepTheirBoxesBesideALongName) {
  const StressDocuments docs = addStressDocuments();
  const std::vector<report::Page> pages = laidOut(Report_Dover, {.number = docs.document});
  ASSERT_FALSE(pages.empty());
  const report::Page& page = pages.front();
  for (const char* code : {"Коды", "0315001", "12345678"}) {
    SCOPED_TRACE(code);
    const report::Item* text = findText(page, code);
    ASSERT_NE(text, nullptr);
    const report::Item* around = nullptr;
    for (const report::Item& it : page.items)
      if (it.kind == report::ItemKind::Box && it.box.x <= text->box.x &&
          it.box.right() >= text->box.right() && it.box.y <= text->box.y &&
          it.box.bottom() >= text->box.bottom())
        around = &it;
    ASSERT_NE(around, nullptr);
    EXPECT_EQ(around->box.height, 170);
  }
}

}  // namespace
