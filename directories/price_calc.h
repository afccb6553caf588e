#pragma once
// Prices of the goods item in this thread's Tovar buffer: its stock price
// with VAT and its selling price for a price kind, by the kind's formula.
// Both read only the calling thread's buffers and open no table:
//   Tovar   the goods item;
//   Cuue    the current conventional-unit rate, as GetCursUE left it
//           (directories/rates.h); a cleared buffer is a rate of 0;
//   SetUp   the current settings variant (LoadSetUp), for the precision.
// Every step is exact Decimal arithmetic; values are rounded, halves away
// from zero, only where stated. Where a conversion would divide by a
// corrected rate of 0 it gives 0.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/formula/formula.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// Decimals of a price for SET:SETPRICE: 1 → 2, 2 → 3, anything else → 4.
int PricePlaces(Byte setPrice);

// The names a price formula may use, in the order of their values:
// P stock price with VAT, N markup and S discount in roubles, K stock,
// R reserve, A VAT rate, U service (0 / 1), Z price category.
std::span<const std::string_view> PriceFormulaNames();
// The values of the names, in that order.
struct PriceFormulaValues {
  Decimal P, N, S, K, R, A, U, Z;
};
// A price formula over those values. `text` may carry trailing blanks.
// A text is parsed once per thread (the thread keeps the last few it met).
formula::Result EvaluatePriceFormula(std::string_view text, const PriceFormulaValues& v);

// What CalcPriceVid gives.
struct KindPrice {
  Decimal price;    // stock price with VAT in roubles, to the price unit (P)
  Decimal priceUe;  // the same in conventional units (see CalcPriceVid)
  Decimal kind;     // the price kind's price in roubles, to the price unit
  Decimal kindUe;   // the same in conventional units
  // Why the formula gave no value (kind and kindUe are then 0); empty when
  // it did. Callers show prices, not this: a kind is checked when saved.
  std::string error;
};

// The prices of the goods item for a price kind whose formula is
// `formula` (VPR:FORMULA as stored, blanks and all).
//
// `allInUe` set (the goods lists and card, picking lists, stock report):
// the conventional-unit prices are given for every item, to 0.0001; an item
// priced in roubles gets its prices divided by the corrected rate, one
// priced in neither currency a priceUe of 0. Clear (document lines,
// recalculation, price tags): only items priced in conventional units get
// them, to the price unit; the others 0.
KindPrice CalcPriceVid(std::string_view formula, bool allInUe);
// CalcPriceVid's stock prices alone (price and priceUe; kind and kindUe 0),
// for a report valuing the goods at their stock prices: no formula is
// evaluated.
KindPrice CalcStockPrices(bool allInUe);

// The goods fields the prices are worked out from: what a view that reads
// only some fields of the goods reads for them.
const std::vector<int>& PriceFields();

// The stock price with VAT of the goods item (the goods card), and the same
// in conventional units, both to the price unit; a TOV:PRICE_UE is taken to
// the price unit before it is converted.
struct StockPrice {
  Decimal price;
  Decimal priceUe;
};
StockPrice CalcPriceSclad();

// What part of `whole` `part` is, in percent to 0.000001; 0 for a whole of 0.
Decimal PercentOfWhole(const Decimal& part, const Decimal& whole);

// The goods card keeps the prices of the item in this thread's Tovar buffer
// in step as the user types, at the current rate (Cuue): first the price in
// the currency it is not held in (VALUTA 1, conventional units: the rouble
// price to `places`; 2, roubles: the price in units to 0.0001), then the
// markup (FN) and the discount (FS) each in the form not typed, over the
// stock price with VAT as it now stands (CalcPriceSclad): a percentage (1)
// gives its roubles to `places`, roubles (2) their percentage of it.
void KeepCardPricesInStep(int places);
