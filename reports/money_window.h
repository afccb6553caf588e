#pragma once
// What the two windows over the money calculation share with their reports:
// the period of the last calculation and the hand-over of the work file to
// the report's thread.

#include <string>

#include "core/dict/scratch.h"
#include "core/work_files.h"
#include "platform/report/layout.h"
#include "platform/runtime/date.h"
#include "platform/runtime/thread.h"
#include "platform/runtime/use.h"
#include "platform/store/table_access.h"
#include "platform/store/table_relations.h"
#include "platform/ui/window.h"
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

// The period a list was calculated for: 0 and 0 before the first run.
struct ListPeriod {
  Date start, end;
};

// The three parameters of the report on the list: the period (two fields
// of 10 characters), the name of a snapshot of this thread's work file
// (SnapshotWorkFile: the list as it is now), and `filters`. Nothing starts
// when the snapshot could not be written.
void StartListReport(Procedure report, const ListPeriod& period, const std::string& filters);

// The report's side: the period back. The report takes the snapshot
// (TakenSnapshot of the second parameter) before anything else, so that it
// is removed however the report ends.
ListPeriod TakeListReport(const ThreadParams& params);

// The field of 10 characters `n` of a packed parameter, as a number; its
// text fields are packed and read by characters (utf8Padded, utf8Mid).
long PackedField(const std::string& packed, int n);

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

// "Расчет" of a window: the walk with the window's status line showing how
// far it got, under the busy cursor; a walk that could not write its rows
// is told ("Ошибка").
void CalculateInWindow(ui::Window& w, std::string& status, MoneyTotals totals, Date start, Date end,
                       const MoneyFilters& filters);
