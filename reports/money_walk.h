#pragma once
// The calculation behind "Обороты по дням" and "Расчеты с контрагентами":
// the posted bank statements, debts, cash orders and stock documents up to
// the end of a period, each amount sorted into the receipt or expense sum of
// its money kind ("Банк", "Долг", "Касса", "Склад"), what lies before the
// period kept as the opening balance, written as rows of this thread's
// WorkFile for the window's list and its report.
//
// By day, a row per day with any sum: WOR:DATE, the eight sums, WOR:ACTION
// 1 when the day has a receipt and WOR:TYPE 1 when it has an expense; a
// period without documents but with an opening balance gives two empty rows
// (its start and its end) so that the list still shows it.
// By party, every document counts for its own enterprise (WOR:TYPE 1) and
// for its counterparty (WOR:TYPE 2): WOR:NUMBER, WOR:NAME, WOR:COUNT (the
// counterparty kind), the opening balance WOR:OSNAL, the eight sums, the
// closing balance WOR:OSBNAL, WOR:FOBOROT 2 with turnover in the period and
// 3 with an opening balance only, the first and last dates in the period
// (WOR:DATES, WOR:DATEE) and of all its documents (WOR:DATEI).

#include <functional>
#include <string>

#include "platform/runtime/date.h"
#include "platform/store/schema.h"

// What a document must name to count; a filter that is off lets all pass.
struct MoneyFilters {
  bool byKind = false;
  Long kind = 0;  // activity kind
  bool byOwn = false;
  Long own = 0;  // own enterprise
  bool byCounterparty = false;
  Long counterparty = 0;
};

enum class MoneyTotals { ByDay, ByParty };

// Told the status line's text every 100 documents and 50 rows (an empty
// text when it is done), so that the window shows where it stands and
// keeps answering.
using MoneyProgress = std::function<void(const std::string& status)>;

// What a calculation did: false when a row could not be written (the file
// then holds no rows at all, rather than a list that passes for the whole
// one); the rows left out because a sum of theirs is too wide for its field
// (a row of "#" would pass for a figure). Telling the user is the caller's.
struct MoneyWalkResult {
  bool written = false;
  long tooWide = 0;
  explicit operator bool() const { return written; }
};

// Replaces the rows of this thread's WorkFile (open already) by the
// calculation over [start, end].
MoneyWalkResult WalkMoneyDocuments(MoneyTotals totals, Date start, Date end, const MoneyFilters& filters,
                                   const MoneyProgress& progress = {});
