#pragma once
// The rules of a payment order that need no window: its tax indicators
// packed into one text, the tax period indicator, the VAT sentence of its
// purpose, the dates of a new order or a copy, and the bank statement made
// when the bank passed it.

#include <optional>
#include <string>
#include <string_view>

#include "core/dict/payments.h"
#include "core/dict/setup.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "platform/store/table_file.h"

// ---- the tax indicators (PLA:CODNU) -------------------------------------------

// The seven indicators of a budget payment, each in its own slot of CODNU.
struct TaxIndicators {
  Text<40> budgetCode;      // positions 1-40: the budget classification code
  Text<40> okato;           // 41-80: OKATO code
  Text<10> basis;           // 81-90: payment basis ("ТП", "ЗД" …)
  Text<20> period;          // 91-110: tax period ("МС.03.2007")
  Text<30> documentNumber;  // 111-140
  Text<20> documentDate;    // 141-160
  Text<10> paymentType;     // 161-170: "НС", "ПЕ" …
};

TaxIndicators UnpackTaxIndicators(const Text<250>& codnu);
// Writes positions 1-170; 171-250 keep what they held.
void PackTaxIndicators(const TaxIndicators& indicators, Text<250>& codnu);

// ---- the tax period indicator -------------------------------------------------

// Kinds 1-7: first, second, third decade of a month, month, quarter,
// half-year, year.
struct TaxPeriod {
  int kind = 1;
  int month = 1;    // 1-12, kinds 1-4
  int quarter = 1;  // 1-4, kind 5
  int half = 1;     // 1-2, kind 6
  int year = 2000;  // 2000-2099
};

// The two letters of a kind ("Д1" … "ГД").
std::string TaxPeriodCode(int kind);

// What the indicator `text` says, starting from the order's date (the
// working date when it has none): "КВ.02.2007" is quarter 2 of 2007. A text
// without its dots at the 3rd and 6th characters, or with a code of no
// kind, keeps the date's period as the first decade of its month; a number
// or year that is not digits keeps the date's; anything out of bounds
// becomes the working date's year or month, or the first quarter or
// half-year.
TaxPeriod ReadTaxPeriod(std::string_view text, Date orderDate, Date workDate);

// The indicator: code, ".", the number of two digits, ".", the year.
std::string TaxPeriodText(const TaxPeriod& period);

// ---- the purpose of payment -----------------------------------------------------

// "В том числе НДС: 18 % на сумму 180-00 руб." for the VAT contained in
// `amount` at `rate` percent, the sum written as the amount format `format`
// writes it (SET:FORMATS); "Без НДС" at 0 %.
std::string VatSentence(const Decimal& amount, const Decimal& rate, int format);

// The purpose with `sentence` on a line of its own at the end; nothing when
// the result would not fit the purpose's 250 characters (a cut sentence
// would go to the bank as it stands).
std::optional<std::string> AppendToPurpose(std::string_view purpose, std::string_view sentence);

// Whether an amount fits PLA:S1 (13 digits, 2 of them decimals).
bool AmountFitsOrder(const Decimal& amount);

// ---- a new order ------------------------------------------------------------------

// The starting values of a new order (PLA:YEAR 0 when the list primed it)
// from the settings, or the re-dating of a copy (a year set): its date
// `workDate` + SET:INCRIMENT_DATE, its deadline as far from the new date as
// it was from the old. Either way the order is not passed by the bank.
void PrimeNewOrder(PlatRecord& order, const SetUpRecord& settings, Date workDate);

// ---- the bank passage mark ---------------------------------------------------------

// A date as an order's texts write it: "d6.b", without the leading blank.
std::string OrderDateText(Date date);

// "На основании № 12 от 03.04.2007 г.": how the statement made from an order
// names it.
std::string StatementBasis(const PlatRecord& order);

// The expense statement of a passed order, not posted, dated `passed`; its
// number is the Bank table's to give.
BankRecord StatementOfOrder(const PlatRecord& order, Date passed);

// ---- totals ------------------------------------------------------------------------

// The sum of the orders of `plat` (a file of Plat over its buffer) dated
// from `from` to `to`: all of them, or only those the bank has not passed.
// Nothing when the file could not be read.
std::optional<Decimal> SumOrders(TableFile& plat, Date from, Date to, bool unpassedOnly);
