#pragma once
// The turnover diagrams: the posted bank statements, cash orders, stock
// documents and debts of one direction summed by day of a month (Diagramm1)
// or by month of a year (Diagramm2), beside a second period when asked,
// drawn as a column chart and printed.

#include <vector>

#include "platform/runtime/decimal.h"
#include "platform/runtime/text.h"
#include "platform/ui/spec.h"

struct TurnoverQuery {
  bool byMonth = false;  // Diagramm2: the months of a year
  Byte bank = 1, cash = 1, stock = 0, debts = 0;
  Byte action = 2;             // 1 expense, 2 receipt
  Long month1 = 0, year1 = 0;  // the month is not read by month
  Byte second = 0;             // a second period
  Long month2 = 0, year2 = 0;
  Byte noReturns = 0;  // Diagramm2: documents marked as a return left out
};

// One column pair: a day (or month) and its sums in both periods.
struct TurnoverRow {
  int position = 0;
  Decimal first, second;
};

// Sums the chosen tables into rows by day (month), in order; with any row
// at all, every day of the longer month (every month) has one; none when a
// record could not be read (told). Reads this thread's Bank, Kass, Shet and
// Fall, which must be open.
std::vector<TurnoverRow> CalcTurnover(const TurnoverQuery& query);

// The chart of the rows: two series (the second all zero without a second
// period) named and coloured as each diagram names them.
ui::Chart TurnoverChart(const TurnoverQuery& query, const std::vector<TurnoverRow>& rows);

void Diagramm1();
void Diagramm2();
