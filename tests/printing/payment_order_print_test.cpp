// The payment order on the bank's form: its title and date in each of the
// settings' formats, the seal and signature notes, the tax indicators, the
// copies, the payment kind left out, the thickness of its rules, and what
// the requisites check and a missing order leave on the page.
#include <string>
#include <utility>
#include <vector>

#include "core/tables.h"
#include "documents/rules/payment_order_rules.h"
#include "printing/payment_order_print.h"
#include "shell/report_run.h"
#include "tests/printing/printed_form_fixture.h"

namespace {

constexpr const char* kJob = "Платежное поручение в банк";

TEST(PaymentOrderTitle, TheNumberInEachFormat) {
  struct Case {
    Long number;
    Byte format;
    const char* number_shown;
  };
  const Case cases[] = {
      {7, 1, "7"},     {12345, 1, "12345"}, {12, 2, "012"},  {1234, 2, "234"},  {1000, 2, ""},
      {999, 2, "999"}, {12, 3, "0012"},     {12, 0, "0012"}, {1234, 3, "1234"}, {12, 9, "0012"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PaymentOrderTitle(c.number, c.format),
              std::string("ПЛАТЕЖНОЕ  ПОРУЧЕНИЕ  №  ") + c.number_shown)
        << c.number << " in format " << int(c.format);
}

TEST(PaymentOrderDate, TheDateAndTheTermInEachFormat) {
  const Date march5 = Date::fromYmd(2007, 3, 5), december25 = Date::fromYmd(2007, 12, 25);
  struct Case {
    Date date;
    Byte format;
    const char* text;
    const char* termPicture;
  };
  const Case cases[] = {
      {march5, 1, "5.03.2007", "d6.b"},
      {march5, 2, "05.03.2007", "d06.b"},
      {march5, 3, "5 марта 2007 г.", "d6.b"},
      {december25, 3, "25 декабря 2007 г.", "d6.b"},
      {march5, 4, "5.03.2007 года", "d6.b"},
      {march5, 5, "05.03.2007 года", "d06.b"},
      {march5, 6, "5 марта 2007 года", "d6.b"},
      {march5, 7, "05 марта 2007 г.", "d6.b"},
      {march5, 8, "05 марта 2007", "d6.b"},
      // A format the settings do not know prints as the first, never no date.
      {march5, 0, "5.03.2007", "d6.b"},
      {march5, 9, "5.03.2007", "d6.b"},
      {march5, 255, "5.03.2007", "d6.b"},
      {Date(), 3, "", "d6.b"},  // no date: none printed, not "0  0 г."
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaymentOrderDate(c.date, c.format), c.text)
        << c.date.number() << " in format " << int(c.format);
    EXPECT_STREQ(PaymentTermPicture(c.format), c.termPicture) << int(c.format);
  }
}

class PaymentOrderPrint : public PrintedFormTest {
 protected:
  // The texts of an order of 1234.05 whose payer has the seal and
  // signature switches given, under the settings' signature kind.
  PaymentOrderTexts texts(Byte noStamp, Byte no2Seal, Byte signatures, const TaxIndicators& tax = {}) {
    PaymentOrderTexts out;
    onThread([&] {
      ::SetUp().clear();
      ::SetUp().rec.VPLAT = signatures;
      ::SetUp().rec.FORMATS = 14;
      Clients2().clear();
      Clients2().rec.NOSTAMP = noStamp;
      Clients2().rec.NO2SEAL = no2Seal;
      Plat().clear();
      Plat().rec.S1 = *Decimal::parse("1234.05");
      PackTaxIndicators(tax, Plat().rec.CODNU);
      out = PaymentOrderFormTexts();
    });
    return out;
  }

  // The parties, a payment kind and the settings of a printed order.
  void addParties(Byte check = 0) {
    payer = addClient("ООО Своя фирма", [](ClientsRecord& c) {  // requisites that pass the check
      c.INN = "7707083893";
      c.KPP = "770701001";
      c.BIK1 = "044525225";
      c.COUNT1 = "40702810200000000001";
      c.COUNT2 = "30101810400000000225";
      c.BANK = "ПАО Надежный банк";
      c.NOSTAMP = 1;
      c.NO2SEAL = 1;
    });
    recipient = addClient("ЗАО Лютик", [](ClientsRecord& c) {
      c.INN = "123";  // not a taxpayer number: the check finds it
      c.BANK = "АО Дальний банк";
    });
    kind = add<ChemRecord>(Chem, [](ChemRecord& k) { k.NAME = "электронно"; }).NUMBER;
    addSetUp([&](SetUpRecord& s) {
      s.PAY = payer;
      s.FORMATNOMERPP = 3;
      s.FORMATDATE = 3;
      s.FORMATS = 14;
      s.VPLAT = 1;
      s.CHECKBANK = check;
    });
  }
  PlatRecord addOrder(Byte copies, Byte noKind = 0) {
    return add<PlatRecord>(Plat, [&](PlatRecord& p) {
      p.YEAR = 2007;
      p.NOMER = 12;
      p.DATEX = Date::fromYmd(2007, 3, 5);
      p.PAY = payer;
      p.POTREB = recipient;
      p.S1 = *Decimal::parse("1234.05");
      p.CHEM_VID = kind;
      p.NOCHEM = noKind;
      p.KE = copies;
      p.QU1 = 5;
      p.NP = "Оплата по счету № 5 от 01.03.2007";
      PackTaxIndicators({.budgetCode = "18210102010011000110",
                         .okato = "45286575000",
                         .basis = "ТП",
                         .period = "МС.03.2007",
                         .documentNumber = "0",
                         .documentDate = "0",
                         .paymentType = "НС"},
                        p.CODNU);
    });
  }

  Long payer = 0, recipient = 0, kind = 0;
};

TEST_F(PaymentOrderPrint, TheSealAndTheSecondSignature) {
  struct Case {
    Byte noStamp, no2Seal, signatures;
    const char* stamp;
    const char* seal;
  };
  const Case cases[] = {
      {0, 0, 1, "М.П.", ""},
      {1, 0, 2, "Без печати", ""},
      {0, 1, 1, "М.П.", "С правом одной подписи"},
      {1, 1, 2, "Без печати", "Без второй подписи"},
      {0, 1, 0, "М.П.", "Вторая подпись не предусмотрена"},
      {0, 1, 7, "М.П.", "Вторая подпись не предусмотрена"},
  };
  for (const Case& c : cases) {
    const PaymentOrderTexts t = texts(c.noStamp, c.no2Seal, c.signatures);
    EXPECT_EQ(t.stamp, c.stamp) << int(c.noStamp);
    EXPECT_EQ(t.seal, c.seal) << int(c.no2Seal) << " " << int(c.signatures);
  }
}

TEST_F(PaymentOrderPrint, TheAmountAndTheSevenTaxIndicators) {
  const TaxIndicators tax{.budgetCode = "18210102010011000110",
                          .okato = "45286575000",
                          .basis = "ТП",
                          .period = "КВ.01.2007",
                          .documentNumber = "12-А",
                          .documentDate = "01.03.2007",
                          .paymentType = "НС"};
  const PaymentOrderTexts t = texts(0, 0, 0, tax);
  EXPECT_EQ(t.indicators, (std::array<std::string, 7>{"18210102010011000110", "45286575000", "ТП",
                                                      "КВ.01.2007", "12-А", "01.03.2007", "НС"}));
  EXPECT_EQ(t.amount, "1234-05");
  EXPECT_EQ(t.amountInWords.rfind("Одна тысяча двести тридцать четыре рубля 05 копеек", 0), 0u)
      << t.amountInWords;
}

// The report font's colour goes to every rule; the settings' line width
// only from 12 up, the thinner widths leaving the form's rules as drawn.
TEST_F(PaymentOrderPrint, TheSettingsLineWidthThickensTheRulesOnlyAboveTen) {
  onThread([] {
    for (const auto& [width, drawn] :
         {std::pair<Byte, report::Mil>{0, 0}, {5, 0}, {10, 0}, {12, 12}, {20, 20}}) {
      report::ReportLayout layout;
      const int rule = layout.detail(100).line({0, 50, 1000, 0});
      ::SetUp().rec.LW = width;
      ApplyReportFont(layout, "Arial", 0x0000ff, 10);
      EXPECT_EQ(layout.control(rule).lineWidth, drawn) << int(width);
      EXPECT_EQ(layout.control(rule).color, 0x0000ffu);
    }
  });
}

// The order's copies, a page each, with its values on every one; without
// copies asked for, one.
TEST_F(PaymentOrderPrint, TheFormOnThePageInItsCopies) {
  addParties();
  struct Case {
    Byte copies, noKind;
    const char* pages;
  };
  const Case cases[] = {{3, 0, "Лист 1 из 3"}, {0, 1, "Лист 1 из 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.copies));
    const PlatRecord order = addOrder(c.copies, c.noKind);
    const int shown = preview(Report_Plat, {.number = order.NUMBER}, kJob);
    EXPECT_EQ(pages(shown), c.pages);
    const std::string text = savedText(shown);
    expectIn(text,
             {"ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № " +
                  PaymentOrderTitle(order.NOMER, 3).substr(std::string("ПЛАТЕЖНОЕ  ПОРУЧЕНИЕ  №  ").size()),
              "5 марта 2007 г.",
              "0401060",
              "1234-05",
              "Одна тысяча двести тридцать четыре рубля 05 копеек",
              "ООО Своя фирма",
              "7707083893",
              "770701001",
              "044525225",
              "40702810200000000001",
              "30101810400000000225",
              "ПАО Надежный банк",
              "ЗАО Лютик",
              "АО Дальний банк",
              "18210102010011000110",
              "45286575000",
              "ТП",
              "МС.03.2007",
              "НС",
              "Оплата по счету № 5 от 01.03.2007",
              "Без печати",
              "С правом одной подписи",
              "Плательщик",
              "Получатель"});
    EXPECT_EQ(text.find("М.П."), std::string::npos);
    EXPECT_EQ(text.find("электронно") == std::string::npos, c.noKind == 1) << "the payment kind";
  }
}

// The requisites check asks before the order prints: declined, no page is
// made; accepted, the order is printed.
TEST_F(PaymentOrderPrint, ADeclinedRequisitesQuestionPrintsNothing) {
  addParties(1);
  const Long order = addOrder(1).NUMBER;
  for (int answer : {ui::button::No, ui::button::Yes}) {
    SCOPED_TRACE(answer);
    start(Report_Plat, {.number = order});
    const std::string question = answerMessage("Сообщение", answer);
    EXPECT_NE(question.find("ЗАО Лютик"), std::string::npos) << question;
    if (answer == ui::button::No) {
      EXPECT_TRUE(endedWithoutPages());
      continue;
    }
    expectIn(savedText(previewOf(kJob)), {"ПЛАТЕЖНОЕ ПОРУЧЕНИЕ", "ЗАО Лютик"});
  }
}

TEST_F(PaymentOrderPrint, AMissingOrderPrintsNoPage) {
  addParties();
  addOrder(1);
  start(Report_Plat, {.number = 999});
  EXPECT_EQ(notice(), " Форма «Платежное поручение в банк» не печатается:\nплатежное поручение не найдено !");
  EXPECT_TRUE(endedWithoutPages());
}

using PaymentOrderPages = PrintedFormTest;

TEST_F(PaymentOrderPages, PagesPassThePageCheck) {
  const StressDocuments docs = addStressDocuments();
  EXPECT_TRUE(PassPageCheck(laidOut(Report_Plat, {.number = docs.paymentOrder})));
}

// A bank's name near its field's 120 characters on both sides: whole, in
// smaller type and on more lines inside its box, clear of "Банк
// плательщика" and "Банк получателя" under it.
TEST_F(PaymentOrderPages, ABankNameThatFillsItsFieldStaysInsideItsBox) {
  const StressDocuments docs = addStressDocuments();
  const std::string bank =
      "Филиал «Центральный» Публичного акционерного общества «Совкомбанк» (ПАО «Совкомбанк») г. Бердск, "
      "Новосибирская обл.";
  onThread([&] {
    auto& clients = Clients();
    ASSERT_EQ(clients.open(), Status::Ok);
    for (Long party : {docs.own, docs.counterparty}) {
      clients.clear();
      clients.rec.NOMER = party;
      ASSERT_EQ(clients.tryFetch(CLI::BY_NUMBER), Status::Ok);
      clients.rec.BANK = bank;
      ASSERT_EQ(clients.update(), Status::Ok);
    }
  });
  const std::vector<report::Page> pages = laidOut(Report_Plat, {.number = docs.paymentOrder});
  EXPECT_TRUE(PassPageCheck(pages));
  ASSERT_FALSE(pages.empty());
  std::string text;
  for (const report::Item* it : textsOf(pages[0])) text += it->text + " ";
  size_t sides = 0;
  for (size_t at = text.find(bank); at != std::string::npos; at = text.find(bank, at + 1)) ++sides;
  EXPECT_EQ(sides, 2u) << text;
}

}  // namespace
