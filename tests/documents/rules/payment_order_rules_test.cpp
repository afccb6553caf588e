// A payment order's rules without windows: the tax indicators' slots, the
// tax period indicator read from any text, the VAT sentence, a new order's
// dates and the statement made from a passed order.
#include "documents/rules/payment_order_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "core/pay_amount.h"

namespace {

Decimal dec(const char* s) { return *Decimal::parse(s); }

TEST(TaxIndicators, RoundTripKeepsWhatLiesPastTheSeventh) {
  Text<250> codnu;
  std::string stored(250, ' ');
  stored.replace(0, 20, "18210102010011000110");
  stored.replace(40, 8, "45286560");
  stored.replace(80, 2, toCp1251("ТП"));
  stored.replace(90, 10, toCp1251("МС.03.2007"));
  stored.replace(110, 1, "0");
  stored.replace(140, 10, "15.03.2007");
  stored.replace(160, 2, toCp1251("НС"));
  stored.replace(170, 12, toCp1251("чужие данные"));
  stored.replace(240, 10, "0123456789");
  codnu.setBytes(stored);

  TaxIndicators t = UnpackTaxIndicators(codnu);
  EXPECT_EQ(t.budgetCode.str(), "18210102010011000110");
  EXPECT_EQ(t.okato.str(), "45286560");
  EXPECT_EQ(t.basis.str(), "ТП");
  EXPECT_EQ(t.period.str(), "МС.03.2007");
  EXPECT_EQ(t.documentNumber.str(), "0");
  EXPECT_EQ(t.documentDate.str(), "15.03.2007");
  EXPECT_EQ(t.paymentType.str(), "НС");

  t.basis = "ЗД";
  t.period = "КВ.01.2008";
  t.okato = "";
  PackTaxIndicators(t, codnu);
  std::string expected = stored;
  expected.replace(40, 40, std::string(40, ' '));
  expected.replace(80, 2, toCp1251("ЗД"));
  expected.replace(90, 10, toCp1251("КВ.01.2008"));
  EXPECT_EQ(std::string(codnu.bytes()), expected);
}

TEST(TaxIndicators, AnEmptyTextGivesBlankSlots) {
  TaxIndicators t = UnpackTaxIndicators(Text<250>());
  EXPECT_TRUE(t.budgetCode.isBlank());
  EXPECT_TRUE(t.paymentType.isBlank());
}

// ---- the tax period indicator ---------------------------------------------------

TEST(TaxPeriod, TheSecondHalfOfTheYearAndAnOrderWithoutDate) {
  TaxPeriod p = ReadTaxPeriod("", Date::fromYmd(2008, 11, 2), Date::fromYmd(2009, 5, 20));
  EXPECT_EQ(p.quarter, 4);
  EXPECT_EQ(p.half, 2);
  p = ReadTaxPeriod("", Date(), Date::fromYmd(2009, 5, 20));
  EXPECT_EQ(TaxPeriodText(p), "Д1.05.2009");
}

// ---- the purpose ---------------------------------------------------------------

TEST(VatSentence, ContainedVatToTheKopeck) {
  EXPECT_EQ(VatSentence(dec("1180.00"), dec("18.00"), 14),
            "В том числе НДС: 18 % на сумму " + FormatPayAmount(dec("180.00"), 14) + " руб.");
  EXPECT_EQ(VatSentence(dec("1180.00"), dec("18.00"), 14), "В том числе НДС: 18 % на сумму 180-00 руб.");
  // 100.01 × 10 / 110 = 9.091… ; a binary double would not round every such sum alike.
  EXPECT_EQ(VatSentence(dec("100.01"), dec("10.00"), 6), "В том числе НДС: 10 % на сумму 9.09 руб.");
  EXPECT_EQ(VatSentence(dec("0.55"), dec("10.00"), 6), "В том числе НДС: 10 % на сумму 0.05 руб.");
  EXPECT_EQ(VatSentence(dec("99999999999.99"), dec("20.00"), 6),
            "В том числе НДС: 20 % на сумму 16666666666.67 руб.");
  EXPECT_EQ(VatSentence(dec("1180.00"), dec("0.00"), 14), "Без НДС");
}

TEST(PurposeOfPayment, TheSentenceGoesOnALineOfItsOwn) {
  EXPECT_EQ(*AppendToPurpose("", "Без НДС"), "Без НДС");
  EXPECT_EQ(*AppendToPurpose("   ", "Без НДС"), "Без НДС");
  EXPECT_EQ(*AppendToPurpose("Оплата по счету 5", "Без НДС"), "Оплата по счету 5\r\nБез НДС");
  EXPECT_EQ(*AppendToPurpose("Оплата по счету 5\r\n", "Без НДС"), "Оплата по счету 5\r\nБез НДС");
  EXPECT_EQ(*AppendToPurpose("Оплата по счету 5\n  ", "Без НДС"), "Оплата по счету 5\nБез НДС");
}

TEST(PurposeOfPayment, ASentenceThatDoesNotFitIsNotCut) {
  const std::string sentence = "В том числе НДС: 18 % на сумму 180-00 руб.";  // 42 characters
  std::string room;
  for (int i = 0; i < 250 - 2 - 42; ++i) room += "я";
  EXPECT_EQ(utf8Length(*AppendToPurpose(room, sentence)), 250u);
  EXPECT_FALSE(AppendToPurpose(room + "я", sentence).has_value());
}

TEST(OrderAmount, FitsThirteenDigits) {
  EXPECT_TRUE(AmountFitsOrder(dec("99999999999.99")));
  EXPECT_TRUE(AmountFitsOrder(dec("-99999999999.99")));
  EXPECT_FALSE(AmountFitsOrder(dec("100000000000.00")));
  EXPECT_FALSE(AmountFitsOrder(dec("99999999999.995")));
}

// ---- a new order ---------------------------------------------------------------

SetUpRecord settings(bool deadlineIsDate) {
  SetUpRecord s;
  s.PAY = 7;
  s.QU = 5;
  s.INCRIMENT_DATE = 2;
  s.FLAGSROK = deadlineIsDate ? 1 : 0;
  s.CHEM_VID = 3;
  s.KE = 258;  // its low byte: 2
  s.NOPRINTVP = 1;
  s.STATUS = 8;
  s.VID = 4;
  return s;
}

TEST(NewOrder, APlainInsertTakesTheSettings) {
  const Date work = Date::fromYmd(2007, 12, 30);
  for (bool deadline : {false, true}) {
    PlatRecord o;
    o.D_BANK = work;
    PrimeNewOrder(o, settings(deadline), work);
    EXPECT_EQ(o.DATEX, Date::fromYmd(2008, 1, 1));
    EXPECT_EQ(o.YEAR, 2008);
    EXPECT_EQ(o.SR1, deadline ? o.DATEX : Date());
    EXPECT_EQ(o.PAY, 7);
    EXPECT_EQ(o.POTREB, 7);
    EXPECT_EQ(o.QU1, 5);
    EXPECT_EQ(o.CHEM_VID, 3);
    EXPECT_EQ(o.KE, 2);
    EXPECT_EQ(o.NOCHEM, 1);
    EXPECT_EQ(o.STATUS, 8);
    EXPECT_EQ(o.VID, 4);
    EXPECT_EQ(o.D_BANK, Date());
  }
}

TEST(NewOrder, ACopyIsReDatedKeepingItsDeadlinesDistance) {
  const Date work = Date::fromYmd(2008, 2, 10);
  PlatRecord o;
  o.YEAR = 2007;
  o.NOMER = 12;
  o.DATEX = Date::fromYmd(2007, 5, 1);
  o.SR1 = Date::fromYmd(2007, 5, 11);
  o.D_BANK = Date::fromYmd(2007, 5, 3);
  o.PAY = 1;
  o.POTREB = 9;
  o.S1 = dec("1500.50");
  PrimeNewOrder(o, settings(true), work);
  EXPECT_EQ(o.DATEX, Date::fromYmd(2008, 2, 12));
  EXPECT_EQ(o.SR1, Date::fromYmd(2008, 2, 22));
  EXPECT_EQ(o.YEAR, 2008);
  EXPECT_EQ(o.D_BANK, Date());
  EXPECT_EQ(o.POTREB, 9);
  EXPECT_EQ(o.S1.value(), dec("1500.50"));

  o.SR1 = Date();
  PrimeNewOrder(o, settings(true), work + 1);
  EXPECT_EQ(o.DATEX, Date::fromYmd(2008, 2, 13));
  EXPECT_EQ(o.SR1, Date());
}

TEST(PassedOrder, TheStatementNamesTheOrder) {
  PlatRecord o;
  o.NUMBER = 77;
  o.NOMER = 12;
  o.DATEX = Date::fromYmd(2007, 4, 3);
  o.PAY = 1;
  o.POTREB = 9;
  o.VID = 4;
  o.S1 = dec("1500.50");
  BankRecord b = StatementOfOrder(o, Date::fromYmd(2007, 4, 5));
  EXPECT_EQ(b.DATEX, Date::fromYmd(2007, 4, 5));
  EXPECT_EQ(b.YEAR, 2007);
  EXPECT_EQ(b.NOMER, 12);
  EXPECT_EQ(b.PAY, 1);
  EXPECT_EQ(b.POTREB, 9);
  EXPECT_EQ(b.VID, 4);
  EXPECT_EQ(b.ACTIONX, 1);
  EXPECT_EQ(b.PROVODKA, 0);
  EXPECT_EQ(b.S1.value(), dec("1500.50"));
  EXPECT_EQ(b.REMARK.str(), "На основании № 12 от 3.04.2007 г.");
  EXPECT_EQ(b.SHET, 0);
  EXPECT_TRUE(b.NP.isBlank());
}

}  // namespace
