#pragma once
// What the two windows over the money calculation share with their reports:
// the period of the last calculation and the hand-over of the work file to
// the report's thread.

#include <functional>
#include <string>
#include <vector>

#include "core/dict/scratch.h"
#include "core/work_files.h"
#include "platform/report/layout.h"
#include "platform/runtime/date.h"
#include "platform/runtime/thread.h"
#include "platform/runtime/use.h"
#include "platform/store/table_access.h"
#include "platform/store/table_relations.h"
#include "platform/ui/window.h"
#include "reports/list_snapshot.h"
#include "reports/money_walk.h"

// What a window over the money calculation holds open while it lives: a
// work file of its own, removed when the window closes (its reports print
// copies of it), and the documents and parties the walk reads.
class MoneyWindowTables {
 public:
  MoneyWindowTables();

 private:
  FreshWorkFile fresh_;  // first made, last gone
  TableOpen work_;
  RelationsOpen bank_;
};

// The time, the date and the sheet number in the top right corner of every
// page of the lists' reports; the time is the run's start.
struct PageStamp {
  std::string date, time;
  PageStamp();
  void place(report::ReportLayout& layout, report::Mil width, report::Mil line);
  void start();  // in the run's preparation
};

// Starts `report` on a thread of its own with the list as it is now.
// Nothing starts when the snapshot could not be written.
void StartListReport(std::function<void(const ListSnapshot&)> report, const ListPeriod& period);

// "Обороты по дням за период с 01.11.2007 г. по 30.11.2007 г.": a
// report's title.
std::string PeriodTitle(const std::string& what, const ListPeriod& period);
// The same with the days as the window's entries show them: its caption.
std::string PeriodCaption(const std::string& what, const ListPeriod& period);

// The eight sums of a row as the lists and the reports show them: the
// receipts, then the expenses, each of bank, cash, stock and debt.
struct MoneySumColumn {
  const char* group;  // "Приход", "Расход"
  const char* title;  // "Банк" …
  const char* name;   // of the report's field and its total
  int field;
  Use (*of)(WorkFileRecord& w);
};
extern const MoneySumColumn kMoneySums[8];

// A column of money of the registers over the calculation.
struct MoneyColumn {
  const char* group;  // the heading over it: one over a run of columns of one group
  const char* title;
  const char* name;  // of its field (WOR:…) and its total (TOTAL:…)
  Use use;
};
// The eight sums of row `w` as columns.
std::vector<MoneyColumn> MoneySumColumns(WorkFileRecord& w);

// Where the money columns stand and how they print.
struct MoneyColumnsPlace {
  report::Mil left = 0, column = 0;  // the first column's left edge; a column's width
  report::Mil top = 0, line = 0;     // the heading's rule they hang from; a line's height
  report::Mil gap = 0;               // between a value and the next column
  const char* picture = "";
  report::Font bold;
};
// The columns across the heading (their groups, their titles a line lower),
// the detail band (the row's values) and the closing band (their sums).
void PlaceMoneyColumns(const std::vector<MoneyColumn>& columns, const MoneyColumnsPlace& at,
                       report::Band& head, report::Band& detail, report::Band& end);

// "Расчет" of a window: the walk with the window's status line showing how
// far it got, under the busy cursor; a walk that could not write its rows
// is told ("Ошибка").
void CalculateInWindow(ui::Window& w, std::string& status, MoneyTotals totals, Date start, Date end,
                       const MoneyFilters& filters);
