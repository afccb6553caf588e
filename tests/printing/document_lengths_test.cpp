// Every printed form of a stock document at the two ends of what a shop
// prints: an everyday document of three short lines between two small
// firms, and one of 120 lines with every text at its field's whole width
// and a total near the largest the document holds. Each passes the page
// check, and a form that goes over pages names the document and the sheet
// at the top of every page after the first.
#include <string>
#include <vector>

#include "core/tables.h"
#include "printing/bills.h"
#include "printing/goods_waybill.h"
#include "printing/power_of_attorney.h"
#include "printing/vat_invoice.h"
#include "printing/waybills.h"
#include "printing/work_acts.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

// Words enough to fill any text field; a field keeps its own count of
// characters of them.
std::string filling(const std::string& head) {
  std::string out = head;
  while (out.size() < 1200)
    out += " Северо-Западный региональный центр оптовой торговли строительными материалами, инструментом";
  return out;
}

struct Form {
  const char* name;
  PrintedFormProcedure form;
  int variant;           // Report_Nakl's
  const char* document;  // how its later pages name the document
  bool total = true;     // prints the document's total in figures
};

const Form kForms[] = {
    {"bill", Report_Shet, 0, "Счет № 77 от 25.12.2024 г."},
    {"bill, actual address", Report_Shet2, 0, "Счет № 77 от 25.12.2024 г."},
    {"VAT invoice", Report_SF, 0, "Счет - фактура № 77 от 25.12.2024 г."},
    {"waybill", Report_Nakl, 1, "Накладная № 77 от 25.12.2024 г."},
    {"transport waybill", Report_Nakl, 2, "Транспортная накладная № 77 от 25.12.2024 г."},
    {"waybill as a check", Report_Nakl, 3, "Товарный чек № 77 от 25.12.2024 г."},
    {"release note", Report_Nakl2, 0, "Накладная № 77 от 25.12.2024 г.", false},
    {"sales check", Report_TCheck, 0, "Товарный чек № 77 от 25.12.2024 г."},
    {"TORG-12", Report_TNakl, 0, "Товарная накладная № 77 от 25.12.2024 г."},
    {"acceptance act", Report_AktWork, 0, "Акт приема-сдачи работы № 77 от 25.12.2024 г."},
    {"warranty card", Report_Garant, 0, "Гарантийный талон № 77 от 25.12.2024 г.", false},
    {"power of attorney M-2", Report_Dover, 0, "Доверенность № 123456 от 25.12.2024 г.", false},
};

class DocumentLengths : public PrintedFormTest {
 protected:
  // The parties, the signers and the settings; `full` fills every text to
  // its field's width.
  void addParties(bool full) {
    auto party = [&](const char* name, const char* inn) {
      const std::string whole = full ? filling(name) : name;
      return addClient(whole.c_str(), [&](ClientsRecord& c) {
        c.INN = inn;
        c.KPP = "780101001";
        c.OKPO = "12345678";
        if (full) {
          const std::string text = filling("Санкт-Петербург");
          c.BANK = c.ADRESS = c.FADRESS = c.GRUZ = c.PASPORT = text;
          c.PHONE_1 = c.PHONE_2 = c.EMAIL_1 = text;
          c.COUNT1 = c.COUNT2 = "407028109550000123454070281095";
        } else {
          c.BANK = "ПАО Сбербанк";
          c.ADRESS = "г. Тверь, ул. Советская, д. 5";
          c.PHONE_1 = "22-33-44";
          c.COUNT1 = "40702810955000012345";
          c.COUNT2 = "30101810500000000653";
        }
        c.BIK1 = "044030653";
      });
    };
    own_ = party(full ? "Общество с ограниченной ответственностью «Стройкомплект»" : "ООО «Ромашка»",
                 "7801234567");
    buyer_ = party(full ? "Акционерное общество «Уралтрансмаш»" : "ИП Петров Иван Сергеевич", "6608012345");
    auto person = [&](const char* name, const char* position) {
      return add<LizaRecord>(Liza,
                             [&](LizaRecord& l) {
                               l.NAME = full ? filling(name) : name;
                               l.DOLG = full ? filling(position) : position;
                               l.PASPORT = full ? filling("Паспорт") : "Паспорт 28 04 123456";
                               l.OUT = l.INX = l.NAME.str();
                             })
          .NUMBER;
    };
    director_ = person("Иванов Иван Иванович", "Директор");
    accountant_ = person("Сидорова Анна Петровна", "Главный бухгалтер");
    storekeeper_ = person("Кузнецов Олег Николаевич", "Кладовщик");
    const Long period = add<GarantRecord>(Garant, [](GarantRecord& g) {
                          g.NAME = "12 месяцев";
                          g.DAYS = 365;
                        }).NUMBER;
    goods_ = add<TovarRecord>(Tovar, [&](TovarRecord& t) {
               t.NAME = "Товар";
               t.GARANT = period;
               t.NETTO = *Decimal::parse("1.250");
               t.BRUTTO = *Decimal::parse("1.500");
               t.ARTICUL = full ? filling("АРТ") : "А-15";
             }).NUMBER;
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own_;
      s.SETPRICE = 0;
      s.SETKOLVO = 0;
      s.PRINTNDS = 1;
      s.STR_11 = "Итого:";
      s.STR_12 = "В том числе НДС:";
      s.STR_13 = "Всего к оплате:";
    });
  }
  struct Line {
    std::string name;
    const char* unit;
    const char* quantity;
    const char* price;
  };
  // The document numbered 77 with `lines` at 20 % VAT, its totals theirs.
  Long addDocument(bool full, const std::vector<Line>& lines) {
    Decimal total = 0, withoutVat = 0, vat = 0;
    const Long doc = add<ShetRecord>(Shet, [&](ShetRecord& d) {
                       d.ACTIONX = 1;
                       d.PAY = own_;
                       d.POTREB = buyer_;
                       d.NOMER = d.NOMER_N = d.NOMER_F = 77;
                       d.DATEX = d.DATE_N = d.DATE_F = d.DOV_D = d.DOC_D = Date::fromYmd(2024, 12, 25);
                       d.DOV_N = 123456;
                       d.DOC_N = 55;
                       d.L0 = director_;
                       d.L1 = accountant_;
                       d.L3 = storekeeper_;
                       const std::string text = full ? filling("Договор поставки № 12") : "Договор № 12";
                       d.OSNOVA = d.DOPOLN = d.CH_KOGO = text;
                       d.L2S = d.CH_MEST = text;
                     }).NUMBER;
    Long npp = 0;
    for (const Line& l : lines) {
      const Decimal quantity = *Decimal::parse(l.quantity), price = *Decimal::parse(l.price);
      const Decimal sum = (quantity * price).rounded(2);
      const Decimal sumVat = Decimal::divide(sum * Decimal(20), Decimal(120), 2);
      add<SpisokRecord>(Spisok, [&](SpisokRecord& s) {
        s.NUMBER = doc;
        s.NPP = ++npp;
        s.NAME = l.name;
        s.TOVAR = goods_;
        s.EDINIZA = l.unit;
        s.KOLVO = quantity;
        s.PRICE = price;
        s.PR_WO = Decimal::divide(price * Decimal(100), Decimal(120), 4);
        s.SUMMA = s.SUMMASNDS = s.VSEGONDS = sum;
        s.SUMMA_WO = sum - sumVat;
        s.NDS = Decimal(20);
        s.SUM_NDS = sumVat;
        if (full) s.COUNTRY = s.TD = filling("Китайская Народная Республика");
      });
      total += sum;
      withoutVat += sum - sumVat;
      vat += sumVat;
    }
    onThread([&] {
      auto& shet = Shet();
      shet.clear();
      shet.rec.NUMBER = doc;
      ASSERT_EQ(shet.tryFetch(SHE::BY_NUMBER), Status::Ok);
      shet.rec.NOMER = 77;  // numbered in its series as added
      shet.rec.S1 = total;
      shet.rec.S2 = withoutVat;
      shet.rec.S3 = vat;
      shet.rec.CALCREC = npp;
      ASSERT_EQ(shet.update(), Status::Ok);
      // The total as the document holds it, to the kopeck.
      ASSERT_EQ(Decimal(shet.rec.S1), total);
    });
    total_ = total.toString();
    return doc;
  }
  // Prints every form of `doc`: the page check, the later pages named, and
  // the total in figures, the lines' sum to the kopeck.
  void printEveryForm(Long doc, bool manyPages) {
    for (const Form& f : kForms) {
      SCOPED_TRACE(f.name);
      const std::vector<report::Page> pages = laidOut(f.form, {.number = doc, .variant = f.variant});
      ASSERT_FALSE(pages.empty());
      EXPECT_TRUE(PassPageCheck(pages));
      if (manyPages) {
        EXPECT_GE(pages.size(), 3u);
      }
      for (const report::Page& page : pages) {
        const bool named = findText(page, f.document) != nullptr;
        const bool sheet = findText(page, "Лист " + std::to_string(page.number)) != nullptr;
        EXPECT_EQ(named, page.number > 1) << "page " << page.number;
        EXPECT_EQ(sheet, page.number > 1) << "page " << page.number;
      }
      std::string figures;
      for (const report::Page& page : pages)
        for (const report::Item* t : textsOf(page))
          for (char c : t->text)
            if (c != ' ') figures += c;
      if (f.total) {
        EXPECT_NE(figures.find(total_), std::string::npos) << total_;
      }
    }
  }
  std::string total_;  // the document's total as its figures print, "474.30"
  Long own_ = 0, buyer_ = 0, director_ = 0, accountant_ = 0, storekeeper_ = 0, goods_ = 0;
};

TEST_F(DocumentLengths, AnEverydayDocumentOfThreeLines) {
  addParties(false);
  const Long doc = addDocument(false, {{"Хлеб белый нарезной", "шт", "2", "45.90"},
                                       {"Молоко 3,2 % 1 л", "шт", "3", "89.50"},
                                       {"Сахар-песок", "кг", "1.5", "76.00"}});
  printEveryForm(doc, false);
}

// 120 lines of names at the field's 120 characters, each of a sum near
// 833 million: a total near the 99 999 999 999.99 the document holds.
TEST_F(DocumentLengths, ADocumentOf120LinesWithEveryFieldFull) {
  addParties(true);
  std::vector<Line> lines;
  for (int i = 1; i <= 120; ++i)
    lines.push_back({filling("Позиция " + std::to_string(i) + ": станок фрезерный вертикальный"), "упк",
                     "12345.678", "67499.7891"});
  const Long doc = addDocument(true, lines);
  printEveryForm(doc, true);
}

}  // namespace
