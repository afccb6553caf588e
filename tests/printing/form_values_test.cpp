// What a stock document's fields hold reaches every printed form whole: its
// amounts and numbers at their fields' limits in figures (never a row of
// '#'), and its texts filling their fields without a word cut off at a
// count of characters.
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

// The texts of a run's pages one after another, without blanks: a text
// wrapped over several lines reads as it was written.
std::string blankless(const std::vector<report::Page>& pages) {
  std::string out;
  for (const report::Page& p : pages)
    for (const report::Item* it : textsOf(p))
      for (char c : it->text)
        if (c != ' ') out += c;
  return out;
}

std::string blankless(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

int occurrences(const std::string& in, const std::string& what) {
  int n = 0;
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

// Texts as long as their fields.
const char* const kSupplierName =  // 250 characters, CLI:PAY
    "Общество с ограниченной ответственностью «Научно-производственное объединение "
    "«Уралтрансмашстройкомплект» "
    "и Северо-Уральский филиал по производству и поставкам запасных частей к горнодобывающему оборудованию» "
    "(обособленное структурное подразделение).";
const char* const kCountry = "Китайская Народная Республика, г.Гонконг";      // 40, SPI:COUNTRY
const char* const kDeclaration = "10702070/150124/3012345, 10702070/160124";  // 40, SPI:TD
const char* const kBasis =                                                    // 120, SHE:OSNOVA
    "Договор поставки № 2024/СЗ-1024 от 15 января 2024 года, спецификация № 12 к нему, "
    "заказ покупателя № 77 от 20.12.2024 г.";
const char* const kAddition =  // 120, SHE:DOPOLN
    "счету-фактуре № 1024 от 25 декабря 2024 года и товарной накладной № 1024 от 25 декабря 2024 года, "
    "договору № 2024/СЗ-702";
const char* const kAddress =  // 120, CL2:ADRESS
    "Российская Федерация, 191186, г. Санкт-Петербург, Невский проспект, дом 28, литера А, помещение 17-Н, "
    "офис 412, вход 201";
const char* const kPhone = "+7 (812) 555-12-34, 555-12-35, 555-12-36";  // 40
const char* const kFax = "+7 (812) 555-12-37 доб. 1234";

struct Form {
  const char* name;
  PrintedFormProcedure form;
  int variant = 0;  // Report_Nakl's
};

class FormValues : public PrintedFormTest {
 protected:
  // A document of one line from the own enterprise to the supplier, under
  // settings that print four places of a price and three of a quantity;
  // `fill` and `line` set what the case needs.
  Long addDocument(const std::function<void(ShetRecord&)>& fill,
                   const std::function<void(SpisokRecord&)>& line) {
    const Long own = addClient("ООО Своя фирма", [](ClientsRecord& c) {
      c.ADRESS = kAddress;
      c.PHONE_1 = kPhone;
      c.PHONE_2 = kFax;
    });
    const Long supplier = addClient(kSupplierName);
    const Long period = add<GarantRecord>(Garant, [](GarantRecord& g) {
                          g.NAME = "12 месяцев";
                          g.DAYS = 365;
                        }).NUMBER;
    const Long goods = add<TovarRecord>(Tovar, [&](TovarRecord& t) {
                         t.NAME = "Станок";
                         t.GARANT = period;
                       }).NUMBER;
    addSetUp([&](SetUpRecord& s) {
      s.PAY = own;
      s.SETPRICE = 0;
      s.SETKOLVO = 0;
      s.PRINTNDS = 1;
      s.STR_11 = "Итого:";
      s.STR_12 = "В том числе НДС:";
      s.STR_13 = "Всего к оплате:";
    });
    const Long doc = add<ShetRecord>(Shet, [&](ShetRecord& d) {
                       d.ACTIONX = 1;
                       d.PAY = own;
                       d.POTREB = supplier;
                       d.NOMER = d.NOMER_N = d.NOMER_F = 1024;
                       d.DATEX = d.DATE_N = d.DATE_F = d.DOV_D = Date::fromYmd(2024, 12, 25);
                       d.CALCREC = 1;
                       if (fill) fill(d);
                     }).NUMBER;
    add<SpisokRecord>(Spisok, [&](SpisokRecord& l) {
      l.NUMBER = doc;
      l.NPP = 1;
      l.NAME = "Станок";
      l.TOVAR = goods;
      l.EDINIZA = "шт";
      l.KOLVO = Decimal(1);
      l.NDS = Decimal(20);
      if (line) line(l);
    });
    return doc;
  }
  std::vector<report::Page> print(const Form& f, Long doc) {
    return laidOut(f.form, {.number = doc, .variant = f.variant});
  }
};

const Form kBill{"bill", Report_Shet};
const Form kBill2{"bill, actual address", Report_Shet2};
const Form kInvoice{"VAT invoice", Report_SF};
const Form kWaybill{"waybill", Report_Nakl, 1};
const Form kRelease{"release note", Report_Nakl2};
const Form kCheck{"sales check", Report_TCheck};
const Form kTorg12{"TORG-12", Report_TNakl};
const Form kAct{"acceptance act", Report_AktWork};
const Form kWarranty{"warranty card", Report_Garant};
const Form kAttorney{"power of attorney M-2", Report_Dover};

// Every amount, price and number the fields hold, on the form's paper in
// figures, the figures within their boxes: a line's sums at their fields'
// 13 places before the point, either sign, with the totals of such a line,
// a document's numbers at a Long's 10 digits.
TEST_F(FormValues, AmountsAndNumbersAtTheirFieldsLimitsPrintInFigures) {
  const char* const sum = "9999999999999.99";    // dec(15,2)
  const char* const price = "99999999999.9999";  // dec(15,4)
  const char* const total = "99999999999.99";    // dec(13,2)
  struct Case {
    Form form;
    std::vector<std::string> figures;  // as printed, without digit groups' blanks
    bool negative = true;              // printed for a line of less than nothing too
  };
  const Case cases[] = {
      {kBill, {sum, price}},
      {kBill2, {sum, price}},
      {kInvoice, {sum, price, "2147483647"}},  // the payment document's number
      {kWaybill, {sum, price, "2147483647"}},  // the power of attorney's number
      {kRelease, {"2147483647"}},
      {kCheck, {sum}},
      {kTorg12, {sum, price, "2147483647", total}},
      {kAct, {sum}},
      {kWarranty, {price, "2147483647"}},
      // Receives goods, never hands them back: a negative line prints nothing.
      {kAttorney, {"Доверенность№2147483647"}, false},
  };
  for (const Case& c : cases)
    for (const bool negative : {false, true}) {
      if (negative && !c.negative) continue;
      SCOPED_TRACE(std::string(c.form.name) + (negative ? ", negative" : ""));
      const Decimal sign(negative ? -1 : 1);
      const Long doc = addDocument(
          [&](ShetRecord& d) {
            d.NOMER = d.NOMER_N = d.NOMER_F = d.DOC_N = d.DOV_N = 2147483647;
            d.S1 = d.S2 = d.S3 = sign * *Decimal::parse(total);
          },
          [&](SpisokRecord& l) {
            l.PRICE = l.PR_WO = sign * *Decimal::parse(price);
            l.SUMMA = l.SUMMA_WO = l.SUM_NDS = l.SUMMASNDS = l.VSEGONDS = sign * *Decimal::parse(sum);
          });
      const std::vector<report::Page> pages = print(c.form, doc);
      EXPECT_TRUE(PassPageCheck(pages));
      const std::string text = blankless(pages);
      for (const std::string& f : c.figures)
        EXPECT_NE(
            text.find((negative && f.front() == '9' && f.find('.') != std::string::npos ? "-" : "") + f),
            std::string::npos)
            << f << "\n"
            << text;
      emptyTables();
    }
}

// A quantity at its field's 12 figures before the point, either sign, and
// the price a form works out as the line's sum by a quantity of 0.001, in
// figures on every form that prints them.
TEST_F(FormValues, QuantitiesAtTheirLimitAndPricesOfATinyQuantityPrintInFigures) {
  struct Case {
    const char* quantity;
    const char* sum;
    std::vector<Form> forms;
    const char* figure;  // as printed, without digit groups' blanks
  };
  const std::vector<Form> quantityForms = {kBill,  kBill2,  kInvoice, kWaybill, kRelease,
                                           kCheck, kTorg12, kAct,     kWarranty};
  const Case cases[] = {
      {"999999999999.999", "1.00", quantityForms, "999999999999.999"},
      {"-999999999999.999", "-1.00", quantityForms, "-999999999999.999"},
      // The check and the act print the price with VAT as sum ÷ quantity.
      {"0.001", "9999999999999.99", {kCheck, kAct}, "9999999999999990.0000"},
      {"-0.001", "9999999999999.99", {kCheck, kAct}, "-9999999999999990.0000"},
  };
  for (const Case& c : cases)
    for (const Form& f : c.forms) {
      SCOPED_TRACE(std::string(f.name) + ", quantity " + c.quantity);
      const Long doc = addDocument({}, [&](SpisokRecord& l) {
        l.KOLVO = *Decimal::parse(c.quantity);
        l.PRICE = l.PR_WO = Decimal(1);
        l.SUMMA = l.SUMMA_WO = l.SUMMASNDS = l.VSEGONDS = *Decimal::parse(c.sum);
      });
      const std::vector<report::Page> pages = print(f, doc);
      EXPECT_TRUE(PassPageCheck(pages));
      const std::string text = blankless(pages);
      EXPECT_NE(text.find(c.figure), std::string::npos) << c.figure << "\n" << text;
      emptyTables();
    }
}

// A text that fills its field prints whole on each form that shows it,
// however many characters the form's box was drawn for.
TEST_F(FormValues, TextsFillingTheirFieldsPrintWhole) {
  const std::string address = std::string(kAddress) + ", тел. " + kPhone + ", факс " + kFax;
  struct Case {
    Form form;
    std::vector<std::pair<std::string, int>> texts;  // each whole, at least this many times
  };
  const Case cases[] = {
      {kInvoice, {{kCountry, 1}, {kDeclaration, 1}}},
      {kCheck, {{address, 1}}},
      {kAct, {{kBasis, 1}}},
      {kWaybill, {{kBasis, 1}}},
      {kTorg12, {{kBasis, 1}}},
      {kWarranty, {{kBasis, 1}}},
      // The counterfoil's supplier beside the form's, and what the goods are received by.
      {kAttorney, {{kSupplierName, 2}, {kAddition, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form.name);
    const Long doc = addDocument(
        [](ShetRecord& d) {
          d.OSNOVA = kBasis;
          d.DOPOLN = kAddition;
        },
        [](SpisokRecord& l) {
          l.COUNTRY = kCountry;
          l.TD = kDeclaration;
        });
    const std::vector<report::Page> pages = print(c.form, doc);
    EXPECT_TRUE(PassPageCheck(pages));
    const std::string text = blankless(pages);
    for (const auto& [whole, times] : c.texts)
      EXPECT_GE(occurrences(text, blankless(whole)), times) << whole << "\n" << text;
    emptyTables();
  }
}

}  // namespace
