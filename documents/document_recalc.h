#pragma once
// Recalculating the prices of every line of a stock document at once, and
// turning the document into one of the other direction, without windows.
// Three ways, one per tab of the window "Выполнить перерасчет документа ?":
//   1 the price a price kind gives each goods item;
//   2 every price raised or lowered by a percent;
//   3 every price scaled by a new conventional-unit rate over the old one.
// The expected totals the window shows are worked out here too, so that the
// window and the run agree. Exact decimals throughout.

#include <functional>
#include <string>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"

// A rate with its percent: the rate plus the rate × percent / 100 taken to
// the kopeck first (30.00 with 2 % is 30.60).
Decimal RateWithPercent(const Decimal& rate, const Decimal& percent);

// Tab 2. The sum a percent adds to `total`, to the kopeck.
Decimal SumOfPercent(const Decimal& total, const Decimal& percent);
// The percent that adds `sum` to `total`, to 0.000001; 0 for a total of 0.
Decimal PercentOfSum(const Decimal& total, const Decimal& sum);
// The total the percent (and the sum it adds) will give: unchanged for a
// total of 0 or a percent below -100, which the run treats as 0.
Decimal ExpectedTotalByPercent(const Decimal& total, const Decimal& percent, const Decimal& sum);
// Tab 3. `total` at the new rate: total × newRate ÷ oldRate to the kopeck,
// unchanged when both rates are equal, 0 when the old rate is 0.
Decimal TotalAtRate(const Decimal& total, const Decimal& oldRate, const Decimal& newRate);

struct RecalcOptions {
  int way = 1;                          // 1 price kind, 2 percent, 3 rate
  std::string formula = {};             // way 1: the chosen price kind's formula; blank: none chosen
  Decimal percent = 0;                  // way 2; below -100 counts as 0
  Decimal oldRate = 0, oldPercent = 0;  // way 3: what the document was written with
  Decimal newRate = 0, newPercent = 0;  // way 3: what it is recalculated to
  bool changeDirection = false;         // an issue becomes a receipt and the other way round
  std::function<void()> step = {};      // once per line, for a progress bar
};

enum class RecalcOutcome {
  Done,      // committed; the Shet buffer holds the document as stored
  Posted,    // the document is posted: nothing changed
  Refused,   // nothing tried: way 1 without a price kind, way 3 with an old or
             // new rate (with its percent) not above 0
  NoAccess,  // the transaction did not begin: nothing changed
  TooLarge,  // a line or total would not fit its field: rolled back
  Failed,    // a write failed, or the document is gone: rolled back
};

struct RecalcResult {
  RecalcOutcome outcome = RecalcOutcome::Done;
  std::string notice;  // what to tell the user, empty for Done
};

// Recalculates the document whose number is in this thread's Shet buffer,
// read again inside one transaction over Shet and Spisok (1 second), with
// the settings in the SetUp buffer and the current rate in the Cuue buffer
// (GetCursUE): the rate written into the document on ways 1 and 2, or kept
// when no rate is current. On way 1 a line whose goods item the formula
// cannot price keeps its price rather than dropping to 0.
RecalcResult RecalcDocument(const RecalcOptions& options);
