#pragma once
// The money arithmetic of a stock document line and the VAT totals of its
// document, so that every place that changes a line computes it the same
// way. Exact decimals throughout: the price, quantity and money steps are
// the only roundings.
//
// Neither routine reads or writes a table: they work on record buffers the
// caller filled, and the caller writes the records.

#include <optional>
#include <string>

#include "core/dict/setup.h"
#include "core/dict/stock.h"

// Recomputes `line` from its quantity, price, VAT rate and calculation
// method (SPI::CALC: 1 none, 2 VAT on top of the price, 3 VAT included in
// the price, 4 VAT included in the sum), with the price step of the
// settings (SET::SETPRICE: 1 two places, 2 three, any other four) and money
// to the kopeck. Kind 0 first multiplies the prices (and, for method 1,
// every sum) by `factor`; any other kind recomputes with a factor of 1.
void CalcSpisok(SpisokRecord& line, const SetUpRecord& settings, Byte kind, const Decimal& factor);
// Kind 0 by the ratio `times` / `per` (a new rate over the old one): each
// value is multiplied by `times`, divided by `per` and rounded once, so no
// rounded quotient ever scales a price. `per` 0 leaves the line unscaled.
void CalcSpisokByRatio(SpisokRecord& line, const SetUpRecord& settings, const Decimal& times,
                       const Decimal& per);

// Mode 1 clears the totals and line count of `document`; mode 2 adds `line`
// to them (S2/S3 the lines at the basic rate, 22 %, 20 % or 18 %; S4/S5 at
// 10 %, S6 at 0 %, S1 every line); any other mode does nothing.
void SumNDS(ShetRecord& document, const SpisokRecord& line, Byte mode);
// Whether a line at `rate` per cent has a bucket of SumNDS: a line at any
// other rate counts in the document's total only, its VAT in no column of
// the books, so the form tells of it when the document is saved.
bool VatRateHasBucket(const Decimal& rate);

// A goods item's price as a line of method `calc` at VAT `rate` takes it: a
// price list's price includes VAT, so a line that adds VAT on top of its
// price (method 2) takes it less that VAT; any other method takes it as it is.
// Unrounded: the line's price step is the caller's.
Decimal PriceWithoutAddedVat(const Decimal& price, Byte calc, const Decimal& rate);

// The same on this thread's Spisok, Shet and SetUp buffers.
void CalcSpisok(Byte kind, const Decimal& factor = 1);
void SumNDS(Byte mode);

// A value that does not fit its field (a quantity dec(15,3), a price
// dec(15,4), a sum dec(15,2), a document total dec(13,2)): the field's
// caption and the value, so that the user is told which one and nothing is
// stored cut. std::nullopt when every field holds its value.
struct FieldOverflow {
  std::string field;
  Decimal value;
};
std::optional<FieldOverflow> LineOverflow(const SpisokRecord& line);
std::optional<FieldOverflow> TotalsOverflow(const ShetRecord& document);
// " Значение … не помещается в поле "…" !"
std::string OverflowText(const FieldOverflow& o);
