// Prices of a goods item for a price kind and its stock price, as one table
// of buffers and what both routines give for them, and the goods card's
// prices kept in step; worked out by hand.
#include "directories/price_calc.h"

#include <atomic>
#include <ostream>
#include <sstream>
#include <string>

#include "core/tables.h"
#include "tests/support/procedure_fixture.h"

namespace {

// "TOV:PRICE=10 CUU:KURS_UE=30 SET:SETPRICE=1": fields of this thread's
// buffers, each cleared first.
void Fill(std::string_view fields) {
  Tovar().clear();
  Cuue().clear();
  ::SetUp().clear();
  std::istringstream in{std::string(fields)};
  std::string item;
  while (in >> item) {
    const size_t colon = item.find(':'), eq = item.find('=');
    const std::string prefix = item.substr(0, colon), name = item.substr(colon + 1, eq - colon - 1);
    TableObject& table = prefix == "TOV"   ? static_cast<TableObject&>(Tovar())
                         : prefix == "CUU" ? static_cast<TableObject&>(Cuue())
                                           : static_cast<TableObject&>(::SetUp());
    const FieldDesc* f = table.desc().field(name);
    ASSERT_NE(f, nullptr) << item;
    setFieldDecimal(table.record(), *f, *Decimal::parse(item.substr(eq + 1)));
  }
}

struct PriceCase {
  const char* what;
  const char* fields;
  const char* formula;
  bool allInUe;
  // CalcPriceVid's four outputs, then CalcPriceSclad's two.
  const char* price;
  const char* priceUe;
  const char* kind;
  const char* kindUe;
  const char* stock;
  const char* stockUe;
  friend std::ostream& operator<<(std::ostream& os, const PriceCase& c) { return os << c.what; }
};

class Prices : public ProcedureTest, public testing::WithParamInterface<PriceCase> {};

TEST_P(Prices, AreExactToTheirUnit) {
  const PriceCase& c = GetParam();
  onThread([&] {
    Fill(c.fields);
    KindPrice k = CalcPriceVid(c.formula, c.allInUe);
    EXPECT_EQ(k.price.toString(), c.price);
    EXPECT_EQ(k.priceUe.toString(), c.priceUe);
    EXPECT_EQ(k.kind.toString(), c.kind);
    EXPECT_EQ(k.kindUe.toString(), c.kindUe);
    StockPrice s = CalcPriceSclad();
    EXPECT_EQ(s.price.toString(), c.stock);
    EXPECT_EQ(s.priceUe.toString(), c.stockUe);
  });
}

// Goods priced in roubles (2), in conventional units (1) and in neither; a
// rate of 30.00, or 30.00 less 2 % (29.40).
constexpr const char* kRoubles =
    "TOV:VALUTA=2 TOV:PRICE=10 TOV:CALC=2 TOV:NDS=18 CUU:KURS_UE=30 SET:SETPRICE=1";
constexpr const char* kUnits =
    "TOV:VALUTA=1 TOV:PRICE_UE=2.5 TOV:CALC=2 TOV:NDS=18 CUU:KURS_UE=30 CUU:PROC_UE=-2 SET:SETPRICE=1";
constexpr const char* kNeither = "TOV:VALUTA=0 TOV:PRICE=10 TOV:CALC=1 CUU:KURS_UE=30 SET:SETPRICE=1";

INSTANTIATE_TEST_SUITE_P(
    Table, Prices,
    testing::Values(
        // 10.00 + 18 % = 11.80; × 1.1 = 12.98.
        PriceCase{"roubles, flag clear", kRoubles, "P * 1.1", false, "11.80", "0.00", "12.98", "0.00",
                  "11.80", "0.39"},
        // 11.80 / 30 = 0.39333; 12.98 / 30 = 0.43266.
        PriceCase{"roubles, flag set", kRoubles, "P * 1.1", true, "11.80", "0.3933", "12.98", "0.4327",
                  "11.80", "0.39"},
        // 2.5 × 29.40 = 73.50, + 18 % = 86.73; × 1.1 = 95.403, / 29.40 = 3.245
        // exactly, which the price unit rounds up.
        PriceCase{"units, flag clear", kUnits, "P * 1.1", false, "86.73", "2.95", "95.40", "3.25", "86.73",
                  "2.95"},
        PriceCase{"units, flag set", kUnits, "P * 1.1", true, "86.73", "2.9500", "95.40", "3.2450", "86.73",
                  "2.95"},
        // Neither currency: no conventional price, but the kind's price is
        // converted when every item is asked for.
        PriceCase{"neither, flag set", kNeither, "P * 1.1", true, "10.00", "0.0000", "11.00", "0.3667",
                  "10.00", "0.00"},
        PriceCase{"neither, flag clear", kNeither, "P * 1.1", false, "10.00", "0.00", "11.00", "0.00",
                  "10.00", "0.00"},
        // VAT is added for method 2 alone.
        PriceCase{"VAT included in the price",
                  "TOV:VALUTA=2 TOV:PRICE=10 TOV:CALC=3 TOV:NDS=18 CUU:KURS_UE=30 SET:SETPRICE=1", "P", false,
                  "10.00", "0.00", "10.00", "0.00", "10.00", "0.33"},
        PriceCase{"VAT none", "TOV:VALUTA=2 TOV:PRICE=10 TOV:CALC=1 TOV:NDS=18 CUU:KURS_UE=30 SET:SETPRICE=1",
                  "P", false, "10.00", "0.00", "10.00", "0.00", "10.00", "0.33"},
        // 1.2345 + 18 % = 1.45671.
        PriceCase{"precision 0", "TOV:VALUTA=2 TOV:PRICE=1.2345 TOV:CALC=2 TOV:NDS=18 SET:SETPRICE=0",
                  "P * 2", false, "1.4567", "0.0000", "2.9134", "0.0000", "1.4567", "0.0000"},
        PriceCase{"precision 1", "TOV:VALUTA=2 TOV:PRICE=1.2345 TOV:CALC=2 TOV:NDS=18 SET:SETPRICE=1",
                  "P * 2", false, "1.46", "0.00", "2.92", "0.00", "1.46", "0.00"},
        PriceCase{"precision 2", "TOV:VALUTA=2 TOV:PRICE=1.2345 TOV:CALC=2 TOV:NDS=18 SET:SETPRICE=2",
                  "P * 2", false, "1.457", "0.000", "2.914", "0.000", "1.457", "0.000"},
        PriceCase{"precision 3", "TOV:VALUTA=2 TOV:PRICE=1.2345 TOV:CALC=2 TOV:NDS=18 SET:SETPRICE=3",
                  "P * 2", false, "1.4567", "0.0000", "2.9134", "0.0000", "1.4567", "0.0000"},
        // The stock price in units is taken to the price unit before it is
        // converted by the goods card, to 0.0001 for the lists: 2.3456 → 2.35.
        PriceCase{"units to the price unit",
                  "TOV:VALUTA=1 TOV:PRICE_UE=2.3456 TOV:CALC=1 CUU:KURS_UE=30 SET:SETPRICE=1", "P", true,
                  "70.37", "2.3456", "70.37", "2.3457", "70.50", "2.35"},
        // Markup and discount: 12.5 % of 10.00, or 3.3333 roubles; 10 % of
        // 10.00, or 0.5 roubles.
        PriceCase{"markup in percent",
                  "TOV:VALUTA=2 TOV:PRICE=10 TOV:FN=1 TOV:NAZENKA=12.5 TOV:SNAZENK=7 SET:SETPRICE=1", "P + N",
                  false, "10.00", "0.00", "11.25", "0.00", "10.00", "0.00"},
        PriceCase{"markup in roubles",
                  "TOV:VALUTA=2 TOV:PRICE=10 TOV:FN=2 TOV:NAZENKA=12.5 TOV:SNAZENK=3.3333 SET:SETPRICE=1",
                  "P + N", false, "10.00", "0.00", "13.33", "0.00", "10.00", "0.00"},
        PriceCase{"discount in percent",
                  "TOV:VALUTA=2 TOV:PRICE=10 TOV:FS=1 TOV:SCIDKA=10 TOV:SSCIDKA=7 SET:SETPRICE=1", "P - S",
                  false, "10.00", "0.00", "9.00", "0.00", "10.00", "0.00"},
        PriceCase{"discount in roubles",
                  "TOV:VALUTA=2 TOV:PRICE=10 TOV:FS=0 TOV:SCIDKA=10 TOV:SSCIDKA=0.5 SET:SETPRICE=1", "P - S",
                  false, "10.00", "0.00", "9.50", "0.00", "10.00", "0.00"},
        // A third of a percent of 0.10 is exact: 0.000333333 × 3 000 000 is
        // 999.999, never 999.9989999.
        PriceCase{"markup exact", "TOV:VALUTA=2 TOV:PRICE=0.10 TOV:FN=1 TOV:NAZENKA=0.333333 SET:SETPRICE=3",
                  "N * 3000000", false, "0.1000", "0.0000", "999.9990", "0.0000", "0.1000", "0.0000"},
        PriceCase{"the other names",
                  "TOV:VALUTA=2 TOV:KOLVO=100.5 TOV:REZERV=0.5 TOV:NDS=18 TOV:NGPRICE=3 "
                  "TOV:USLUGA=1 SET:SETPRICE=1",
                  "K - R + A + Z * 1000 + U * 0.01", false, "0.00", "0.00", "3118.01", "0.00", "0.00",
                  "0.00"},
        PriceCase{"a service", "TOV:VALUTA=2 TOV:PRICE=10 TOV:USLUGA=1 SET:SETPRICE=1",
                  "Choose(U = 1 , 0 , Round( P + N , 0.01))", false, "10.00", "0.00", "0.00", "0.00", "10.00",
                  "0.00"},
        // No current rate: what is kept in units is worth 0 roubles, and
        // nothing is divided by the rate.
        PriceCase{"no rate, units", "TOV:VALUTA=1 TOV:PRICE_UE=5 TOV:CALC=2 TOV:NDS=20 SET:SETPRICE=1",
                  "P * 1.1 + 1", true, "0.00", "6.0000", "1.00", "0.0000", "0.00", "6.00"},
        PriceCase{"no rate, roubles", "TOV:VALUTA=2 TOV:PRICE=10 SET:SETPRICE=1", "P * 1.1", true, "10.00",
                  "0.0000", "11.00", "0.0000", "10.00", "0.00"},
        PriceCase{"rate less 100 %",
                  "TOV:VALUTA=2 TOV:PRICE=10 CUU:KURS_UE=30 CUU:PROC_UE=-100 SET:SETPRICE=1", "P * 1.1", true,
                  "10.00", "0.0000", "11.00", "0.0000", "10.00", "0.00"},
        // A formula that fails prices the kind at 0 and leaves the rest.
        PriceCase{"broken formula", kUnits, "P * (1.1", true, "86.73", "2.9500", "0.00", "0.0000", "86.73",
                  "2.95"},
        PriceCase{"division by zero", kUnits, "P / (U - U)", true, "86.73", "2.9500", "0.00", "0.0000",
                  "86.73", "2.95"},
        PriceCase{"empty formula", kRoubles, "                    ", true, "11.80", "0.3933", "0.00",
                  "0.0000", "11.80", "0.39"}));

// The goods card's prices kept in step: the buffers as the user left them,
// the decimals of a rouble price, and the six prices after.
struct InStepCase {
  const char* what;
  const char* fields;
  int places;
  const char *price, *priceUe, *markup, *markupRub, *discount, *discountRub;
  friend std::ostream& operator<<(std::ostream& os, const InStepCase& c) { return os << c.what; }
};

class CardPrices : public ProcedureTest, public testing::WithParamInterface<InStepCase> {};

TEST_P(CardPrices, FollowWhatWasTyped) {
  const InStepCase& c = GetParam();
  onThread([&] {
    Fill(c.fields);
    KeepCardPricesInStep(c.places);
    const TovarRecord& t = Tovar().rec;
    EXPECT_EQ(t.PRICE.value().toString(), c.price);
    EXPECT_EQ(t.PRICE_UE.value().toString(), c.priceUe);
    EXPECT_EQ(t.NAZENKA.value().toString(), c.markup);
    EXPECT_EQ(t.SNAZENK.value().toString(), c.markupRub);
    EXPECT_EQ(t.SCIDKA.value().toString(), c.discount);
    EXPECT_EQ(t.SSCIDKA.value().toString(), c.discountRub);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Table, CardPrices,
    testing::Values(
        // 10 units at 30.00 + 2 % = 306.00 roubles; 10 % of that is 30.60,
        // and 30.60 roubles are 10 % of it.
        InStepCase{"units, at the corrected rate",
                   "TOV:VALUTA=1 TOV:PRICE_UE=10 TOV:PRICE=1 TOV:CALC=3 TOV:FN=1 TOV:NAZENKA=10 TOV:FS=2 "
                   "TOV:SSCIDKA=30.6 CUU:KURS_UE=30 CUU:PROC_UE=2 SET:SETPRICE=1",
                   2, "306.0000", "10.0000", "10.000000", "30.6000", "10.000000", "30.6000"},
        // 100 / 30.60 = 3.26797…, to 0.0001 whatever the rouble price's unit.
        InStepCase{"roubles, in units to 0.0001",
                   "TOV:VALUTA=2 TOV:PRICE=100 TOV:PRICE_UE=1 TOV:CALC=3 CUU:KURS_UE=30 CUU:PROC_UE=2 "
                   "SET:SETPRICE=1",
                   2, "100.0000", "3.2680", "0.000000", "0.0000", "0.000000", "0.0000"},
        // The stock price is 118.00 with VAT on top: 10 % is 11.80, 5 % 5.90.
        InStepCase{"percentages of the price with VAT",
                   "TOV:VALUTA=2 TOV:PRICE=100 TOV:CALC=2 TOV:NDS=18 TOV:FN=1 TOV:NAZENKA=10 TOV:FS=1 "
                   "TOV:SCIDKA=5 SET:SETPRICE=3",
                   4, "100.0000", "0.0000", "10.000000", "11.8000", "5.000000", "5.9000"},
        // 12.5 % of 33.33 is 4.16625, to the price unit 4.17; 1 rouble of
        // 33.33 is 3.000300030…%.
        InStepCase{"to the price unit and to 0.000001",
                   "TOV:VALUTA=2 TOV:PRICE=33.33 TOV:CALC=3 TOV:FN=1 TOV:NAZENKA=12.5 TOV:FS=2 TOV:SSCIDKA=1 "
                   "SET:SETPRICE=1",
                   2, "33.3300", "0.0000", "12.500000", "4.1700", "3.000300", "1.0000"},
        InStepCase{"roubles of a stock price of 0",
                   "TOV:VALUTA=2 TOV:PRICE=0 TOV:FN=2 TOV:NAZENKA=7 TOV:SNAZENK=10 TOV:FS=1 TOV:SCIDKA=5 "
                   "TOV:SSCIDKA=3 SET:SETPRICE=1",
                   2, "0.0000", "0.0000", "0.000000", "10.0000", "5.000000", "0.0000"},
        // No current rate: units are worth no roubles, and roubles no units.
        InStepCase{"units without a rate", "TOV:VALUTA=1 TOV:PRICE_UE=10 TOV:PRICE=5 SET:SETPRICE=1", 2,
                   "0.0000", "10.0000", "0.000000", "0.0000", "0.000000", "0.0000"},
        InStepCase{"roubles without a rate", "TOV:VALUTA=2 TOV:PRICE=10 TOV:PRICE_UE=5 SET:SETPRICE=1", 2,
                   "10.0000", "0.0000", "0.000000", "0.0000", "0.000000", "0.0000"},
        // Neither currency nor form set: nothing is touched.
        InStepCase{"nothing set",
                   "TOV:PRICE=5 TOV:PRICE_UE=7 TOV:NAZENKA=1 TOV:SNAZENK=2 TOV:SCIDKA=3 TOV:SSCIDKA=4 "
                   "CUU:KURS_UE=30 SET:SETPRICE=1",
                   2, "5.0000", "7.0000", "1.000000", "2.0000", "3.000000", "4.0000"}));

TEST_F(ProcedureTest, AFailingFormulaSaysWhy) {
  onThread([] {
    Fill(kRoubles);
    EXPECT_EQ(CalcPriceVid("P * (1.1   ", true).error, " Не хватает закрывающей скобки !");
    EXPECT_EQ(CalcPriceVid("P * 1.1   ", true).error, "");
  });
}

// Two threads price their own goods items with their own formulas at once:
// neither ever sees the other's values or formula.
TEST_F(ProcedureTest, ThreadsPriceWithTheirOwnFormulas) {
  std::atomic<int> wrong{0};
  auto pricing = [&](const char* fields, const char* formula, const char* expected) {
    return startThread([&wrong, fields, formula, expected] {
      Fill(fields);
      for (int i = 0; i < 20000; ++i)
        if (CalcPriceVid(formula, true).kind.toString() != expected) ++wrong;
    });
  };
  int a = pricing(kRoubles, "P * 1.1", "12.98");
  int b = pricing(kUnits, "Round(P , 1) + N", "87.00");
  ASSERT_TRUE(ended(a));
  ASSERT_TRUE(ended(b));
  EXPECT_EQ(wrong, 0);
}

}  // namespace
