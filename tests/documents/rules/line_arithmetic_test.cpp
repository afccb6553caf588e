// The line arithmetic the loader recomputes every line with: the worked
// examples of each method at two price places, the factor, and the VAT
// buckets of the totals.
#include <gtest/gtest.h>

#include <ostream>

#include "documents/rules/line_arithmetic.h"

namespace {

// Takes the parsed value without checking it, so `text` must be a valid number. Texts are used
// rather than doubles because 28.25 and 0.005 steps must be exact for the rounding cases.
Decimal dec(const char* text) { return *Decimal::parse(text); }

// One line worked out by CalcSpisok: what goes in, then what each money field must hold.
// `setPrice` is the settings code for the places of a price, not their number, and `kind` decides
// whether `factor` is applied.
struct LineCase {
  const char* name;
  Byte method, setPrice, kind;
  const char *factor, *quantity, *price, *rate;
  // expected
  const char *outPrice, *sum, *priceWithoutVat, *sumWithoutVat, *vat, *total;
  // Lets GoogleTest name the case in a failure message instead of dumping the bytes of the struct.
  friend std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }
};

class CalcSpisokCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(CalcSpisokCases, WorksTheLineOutByItsMethod) {
  const LineCase& c = GetParam();
  SetUpRecord set;
  set.SETPRICE = c.setPrice;
  SpisokRecord line;
  line.CALC = c.method;
  line.KOLVO = dec(c.quantity);
  line.PRICE = dec(c.price);
  line.NDS = dec(c.rate);
  // Hand-typed sums of a method-1 line.
  line.PR_WO = dec("28.25");
  line.SUMMA = line.SUMMA_WO = dec("84.75");
  line.SUM_NDS = dec("15.26");
  line.SUMMASNDS = line.VSEGONDS = dec("100.01");
  CalcSpisok(line, set, c.kind, dec(c.factor));
  EXPECT_EQ(Decimal(line.PRICE), dec(c.outPrice));
  EXPECT_EQ(Decimal(line.SUMMA), dec(c.sum));
  EXPECT_EQ(Decimal(line.PR_WO), dec(c.priceWithoutVat));
  EXPECT_EQ(Decimal(line.SUMMA_WO), dec(c.sumWithoutVat));
  EXPECT_EQ(Decimal(line.SUM_NDS), dec(c.vat));
  // The total is held in two fields, and both must agree whichever method filled them.
  EXPECT_EQ(Decimal(line.VSEGONDS), dec(c.total));
  EXPECT_EQ(Decimal(line.SUMMASNDS), dec(c.total));
}

// At 18 %, 3 pieces at 33.33 make 99.99 in both methods with VAT included. Method 3 rounds the
// price first: 33.33 / 1.18 is 28.25, times 3 is 84.75, leaving 15.24 of VAT. Method 4 divides the
// sum: 99.99 / 1.18 is 84.74, leaving 15.25, and the price without VAT is 84.74 / 3. Scaled
// method-1 sums are each rounded alone, so 93.23 and 16.79 stand beside 110.01, not 110.02.
INSTANTIATE_TEST_SUITE_P(
    Methods, CalcSpisokCases,
    ::testing::Values(
        LineCase{"VatInThePrice", 3, 1, 1, "1", "3", "33.33", "18", "33.33", "99.99", "28.25", "84.75",
                 "15.24", "99.99"},
        LineCase{"VatInTheSum", 4, 1, 1, "1", "3", "33.33", "18", "33.33", "99.99", "28.25", "84.74", "15.25",
                 "99.99"},
        LineCase{"VatOnTop", 2, 1, 1, "1", "3", "28.25", "18", "28.25", "84.75", "28.25", "84.75", "15.26",
                 "100.01"},
        LineCase{"FourPlacesKeepThePrice", 3, 0, 1, "1", "3", "33.3333", "18", "33.3333", "100", "28.2486",
                 "84.75", "15.25", "100"},
        LineCase{"VatInTheSumOfNoQuantity", 4, 1, 1, "1", "0", "10", "20", "10", "0", "0", "0", "0", "0"},
        LineCase{"AFactorWithKindOtherThanZeroDoesNothing", 2, 1, 1, "1.1", "3", "28.25", "18", "28.25",
                 "84.75", "28.25", "84.75", "15.26", "100.01"},
        LineCase{"KindZeroScalesThePriceAndDerivesTheRest", 2, 1, 0, "1.1", "3", "28.25", "18", "31.08",
                 "93.24", "31.08", "93.24", "16.78", "110.02"},
        LineCase{"HandTypedSumsAreScaledByKindZero", 1, 1, 0, "1.1", "3", "28.25", "18", "31.08", "93.23",
                 "31.08", "93.23", "16.79", "110.01"},
        LineCase{"HandTypedSumsStayWithKindOne", 1, 1, 1, "1", "3", "28.25", "18", "28.25", "84.75", "28.25",
                 "84.75", "15.26", "100.01"},
        // Places of prices: 2 gives three, 3 (as 0) four.
        LineCase{"ThreePlacesRoundTheHalfUp", 2, 2, 1, "1", "2", "1.2345", "0", "1.235", "2.47", "1.235",
                 "2.47", "0", "2.47"},
        LineCase{"SetPriceThreeGivesFourPlaces", 2, 3, 1, "1", "2", "1.2345", "0", "1.2345", "2.47", "1.2345",
                 "2.47", "0", "2.47"},
        // A half at each rounding step goes away from zero.
        LineCase{"HalfAtThePrice", 2, 1, 1, "1", "1", "10.005", "20", "10.01", "10.01", "10.01", "10.01", "2",
                 "12.01"},
        LineCase{"HalfAtTheSum", 2, 0, 1, "1", "0.5", "0.25", "20", "0.25", "0.13", "0.25", "0.13", "0.03",
                 "0.16"},
        LineCase{"HalfAtTheVat", 2, 1, 1, "1", "1", "0.25", "10", "0.25", "0.25", "0.25", "0.25", "0.03",
                 "0.28"},
        LineCase{"HalfAtThePriceWithoutVat", 3, 1, 1, "1", "3", "0.01", "100", "0.01", "0.03", "0.01", "0.03",
                 "0", "0.03"},
        LineCase{"HalfAtTheSumWithoutVat", 4, 1, 1, "1", "3", "0.01", "100", "0.01", "0.03", "0.01", "0.02",
                 "0.01", "0.03"},
        LineCase{"NegativeHalvesGoAwayFromZero", 2, 0, 1, "1", "-1", "0.125", "20", "0.125", "-0.13", "0.125",
                 "-0.13", "-0.03", "-0.16"},
        LineCase{"VatInThePriceOfNoQuantity", 3, 1, 1, "1", "0", "12", "20", "12", "0", "10", "0", "0", "0"},
        // A method outside 1-4 keeps the prices and sums without VAT it has.
        LineCase{"MethodZeroKeepsWhatItHas", 0, 1, 1, "1", "2", "10", "20", "10", "20", "28.25", "84.75",
                 "-64.75", "20"},
        LineCase{"MethodFiveKeepsWhatItHas", 5, 1, 1, "1", "2", "10", "20", "10", "20", "28.25", "84.75",
                 "-64.75", "20"},
        LineCase{"KindZeroScalesVatInTheSum", 4, 1, 0, "0.5", "3", "33.33", "18", "16.67", "50.01", "14.13",
                 "42.38", "7.63", "50.01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SumNDS, LinesGoToTheBucketsOfTheirRates) {
  ShetRecord doc;
  // Leftovers that mode 1 has to clear; otherwise they would be carried into the totals below.
  doc.S1 = 5;
  doc.CALCREC = 9;
  SumNDS(doc, {}, 1);
  EXPECT_TRUE(Decimal(doc.S1).isZero());
  EXPECT_EQ(doc.CALCREC, 0);
  struct {
    const char* rate;
    const char* without;
    const char* vat;
    const char* total;
  } lines[] = {{"18", "100", "18", "118"}, {"20", "10", "2", "12"},     {"10", "50", "5", "55"},
               {"0", "7", "0", "7"},       {"10.5", "1", "0.1", "1.1"}, {"22", "1000", "220", "1220"}};
  // Mode 2 adds one line at a time to what the document already holds, so the order of the lines
  // does not matter.
  for (auto& l : lines) {
    SpisokRecord line;
    line.NDS = dec(l.rate);
    line.SUMMA_WO = dec(l.without);
    line.SUM_NDS = dec(l.vat);
    line.VSEGONDS = dec(l.total);
    SumNDS(doc, line, 2);
  }
  SumNDS(doc, {}, 3);  // any other mode changes nothing
  // The total takes in all six lines, 118 + 12 + 55 + 7 + 1.1 + 1220, including the 10.5 % line
  // that no bucket receives.
  EXPECT_EQ(Decimal(doc.S1), dec("1413.1"));
  EXPECT_EQ(Decimal(doc.S2), dec("1110")) << "22 %, 20 % and 18 % in the basic bucket";
  // VAT of the basic bucket: 18 + 2 + 220. S4 and S5 hold the same pair for 10 %, and S6 the sum
  // at 0 %.
  EXPECT_EQ(Decimal(doc.S3), dec("240"));
  EXPECT_EQ(Decimal(doc.S4), dec("50"));
  EXPECT_EQ(Decimal(doc.S5), dec("5"));
  EXPECT_EQ(Decimal(doc.S6), dec("7"));
  // Counts lines, not buckets, so the 10.5 % line is among the six and the call with mode 3 is
  // not.
  EXPECT_EQ(doc.CALCREC, 6);
}

// The rates with a bucket are exactly those SumNDS adds to one: any other
// counts in the total alone.
TEST(SumNDS, ARateWithoutABucketIsKnown) {
  // Near misses such as 21.99, -20 and 120 stand beside the real rates, and "22.00" checks that
  // rates are compared by value and not by their written form.
  for (const char* rate : {"22", "20", "18", "10", "0", "22.00", "5", "7", "10.5", "21.99", "-20", "120"}) {
    ShetRecord doc;
    SumNDS(doc, {}, 1);
    SpisokRecord line;
    line.NDS = dec(rate);
    line.SUMMA_WO = dec("100");
    line.SUM_NDS = dec("1");
    line.VSEGONDS = dec("101");
    SumNDS(doc, line, 2);
    // The sums without VAT are used because the VAT of a 0 % line goes to no bucket of its own.
    // With 100 on the line, the three add up to zero only when no bucket took it.
    const bool bucketed = !(Decimal(doc.S2) + Decimal(doc.S4) + Decimal(doc.S6)).isZero();
    EXPECT_EQ(VatRateHasBucket(dec(rate)), bucketed) << rate;
  }
}

}  // namespace

namespace {

// A line or a document whose value outgrows its field is told by name.
TEST(FieldOverflow, NamesTheFieldAndTheValue) {
  SpisokRecord line;
  line.CALC = 2;
  line.KOLVO = dec("999999999999.999");
  line.PRICE = dec("1000");
  // The quantity and price each fit their fields; only their product will not, so the check finds
  // nothing until the line has been worked out.
  EXPECT_FALSE(LineOverflow(line));
  CalcSpisok(line, SetUpRecord{}, 1, 1);
  auto o = LineOverflow(line);
  ASSERT_TRUE(o);
  // With no VAT rate set, the sum without VAT and the total reach the same size, yet it is the sum
  // that is named.
  EXPECT_EQ(o->field, "Сумма");
  EXPECT_EQ(OverflowText(*o), " Значение 999999999999999.00 не помещается в поле \"Сумма\" !");

  ShetRecord doc;
  // The largest total that fits. The next whole amount, 100000000000, is already too large, and
  // the limit is the same below zero.
  doc.S1 = dec("99999999999.99");
  EXPECT_FALSE(TotalsOverflow(doc));
  doc.S1 = dec("100000000000");
  ASSERT_TRUE(TotalsOverflow(doc));
  EXPECT_EQ(TotalsOverflow(doc)->field, "Сумма документа");
  doc.S1 = dec("-100000000000");
  EXPECT_TRUE(TotalsOverflow(doc));
}

}  // namespace

namespace {

// A change of rate: every value times the new rate, divided by the old and
// rounded once, so no rounded quotient scales a price.
TEST(CalcSpisokByRatio, ScalesByTheRatioRoundingOnce) {
  struct Case {
    Byte method, setPrice;
    const char *price, *times, *per, *outPrice, *total;
  };
  // Multiplying before dividing matters for large prices: 999999.99 × 32.64 / 30.60 is exactly
  // 1066666.656, which four places keep whole, and the total then rounds to 1066666.66. The same
  // order gives 33.33 for 100 × 1 / 3.
  const Case cases[] = {
      // 999999.99 × 32.64 / 30.60: through 1.066667 it would be 1066666.9893.
      {2, 0, "999999.99", "32.64", "30.60", "1066666.656", "1066666.66"},
      {2, 1, "100", "32.64", "30.60", "106.67", "106.67"},
      {1, 1, "30.60", "32.64", "30.60", "32.64", "32.64"},  // typed by hand: scaled whole
      {2, 1, "100", "1", "3", "33.33", "33.33"},
      {2, 1, "100", "5", "0", "100", "100"},  // no old rate: unscaled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price + std::string(" × ") + c.times + " / " + c.per);
    SetUpRecord set;
    set.SETPRICE = c.setPrice;
    SpisokRecord line;
    line.CALC = c.method;
    // One piece and no VAT rate make the total equal to the rounded price, so any difference comes
    // from the scaling itself.
    line.KOLVO = 1;
    line.PRICE = line.PR_WO = dec(c.price);
    // Needed for the method-1 case, whose sums are scaled as they stand and not derived from the
    // price.
    line.SUMMA = line.SUMMA_WO = line.SUMMASNDS = line.VSEGONDS = dec(c.price);
    CalcSpisokByRatio(line, set, dec(c.times), dec(c.per));
    EXPECT_EQ(Decimal(line.PRICE), dec(c.outPrice));
    EXPECT_EQ(Decimal(line.VSEGONDS), dec(c.total));
  }
}

}  // namespace
