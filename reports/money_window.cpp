#include "reports/money_window.h"

#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "directories/counterparty_filters.h"
#include "platform/ui/messages.h"
#include "platform/runtime/codepage.h"
#include "platform/runtime/value_text.h"
#include "reports/report_lines.h"
#include "reports/work_file_snapshot.h"

MoneyWindowTables::MoneyWindowTables() : work_(WorkFile()), bank_(Bank().relations()) {
  // Opened ahead of the walks; one that does not open has told the user: a
  // walk over it then fails and says so, a name read from it shows blank.
  for (TableObject* t :
       std::initializer_list<TableObject*>{&Kass(), &Shet(), &Fall(), &Clients(), &Clients2()})
    (void)t->useFile();
}

PageStamp::PageStamp() : date(DateText(GetWorkDate())) {}

void PageStamp::place(report::ReportLayout& layout, report::Mil width, report::Mil line) {
  using namespace report;
  auto& page = layout.pageHeader(260);
  page.text("Время", {width - 3100, 0, 450, line});
  page.field(&time, "s8", {width - 2650, 0, 500, line}, {.name = "LOC:TIME"});
  page.text("Дата", {width - 2100, 0, 400, line});
  page.field(&date, "s10", {width - 1700, 0, 800, line}, {.name = "LOC:DATE"});
  page.text("Лист", {width - 850, 0, 400, line});
  page.total(pageNumber(), "N_3b", {width - 450, 0, 450, line}, {.name = "LOC:PAGE"});
}

void PageStamp::start() { time = displayText("t4", ValueKind::Time, std::to_string(Time::now().value())); }

void StartListReport(std::function<void(const ListSnapshot&)> report, const ListPeriod& period) {
  std::string snapshot = SnapshotWorkFile();
  if (snapshot.empty()) return;
  startThread(
      [report = std::move(report), list = ListSnapshot{period, std::move(snapshot)}] { report(list); },
      kProcedureStack);
}

std::string PeriodTitle(const std::string& what, const ListPeriod& period) {
  return what + " за период с " + PeriodRange(period.start, period.end);
}

std::string PeriodCaption(const std::string& what, const ListPeriod& period) {
  const auto day = [](Date d) {
    return std::string(stripBlanks(displayText("D6.b", ValueKind::Date, std::to_string(d.number()))));
  };
  return what + " за период с " + day(period.start) + " г. по " + day(period.end) + " г.";
}

const MoneySumColumn kMoneySums[8] = {
    {"Приход", "Банк", "PBNAL", WOR::PBNAL, [](WorkFileRecord& w) { return Use(&w.PBNAL); }},
    {"Приход", "Касса", "PNAL", WOR::PNAL, [](WorkFileRecord& w) { return Use(&w.PNAL); }},
    {"Приход", "Склад", "PSCLAD", WOR::PSCLAD, [](WorkFileRecord& w) { return Use(&w.PSCLAD); }},
    {"Приход", "Долг", "PLUS", WOR::PLUS, [](WorkFileRecord& w) { return Use(&w.PLUS); }},
    {"Расход", "Банк", "RBNAL", WOR::RBNAL, [](WorkFileRecord& w) { return Use(&w.RBNAL); }},
    {"Расход", "Касса", "RNAL", WOR::RNAL, [](WorkFileRecord& w) { return Use(&w.RNAL); }},
    {"Расход", "Склад", "RSCLAD", WOR::RSCLAD, [](WorkFileRecord& w) { return Use(&w.RSCLAD); }},
    {"Расход", "Долг", "MINUS", WOR::MINUS, [](WorkFileRecord& w) { return Use(&w.MINUS); }},
};

std::vector<MoneyColumn> MoneySumColumns(WorkFileRecord& w) {
  std::vector<MoneyColumn> columns;
  for (const MoneySumColumn& c : kMoneySums) columns.push_back({c.group, c.title, c.name, c.of(w)});
  return columns;
}

void PlaceMoneyColumns(const std::vector<MoneyColumn>& columns, const MoneyColumnsPlace& at,
                       report::Band& head, report::Band& detail, report::Band& end) {
  using namespace report;
  const auto left = [&](size_t i) { return at.left + Mil(i) * at.column; };
  for (size_t i = 0, run = 1; i < columns.size(); i += run) {
    run = 1;
    while (i + run < columns.size() && std::string_view(columns[i + run].group) == columns[i].group) ++run;
    head.text(columns[i].group, {left(i), at.top + 10, Mil(run) * at.column, at.line},
              {.font = at.bold, .align = Align::Center});
  }
  for (size_t i = 0; i < columns.size(); ++i)
    head.text(columns[i].title, {left(i), at.top + 10 + at.line, at.column, at.line},
              {.font = at.bold, .align = Align::Center});
  for (size_t i = 0; i < columns.size(); ++i)
    detail.field(columns[i].use, at.picture, {left(i), 10, at.column - at.gap, at.line},
                 {.name = std::string("WOR:") + columns[i].name, .align = Align::Right});
  for (size_t i = 0; i < columns.size(); ++i)
    end.total(sum(columns[i].use), at.picture, {left(i), 40, at.column - at.gap, at.line},
              {.name = std::string("TOTAL:") + columns[i].name, .font = at.bold, .align = Align::Right});
}

void CalculateInWindow(ui::Window& w, std::string& status, MoneyTotals totals, Date start, Date end,
                       const MoneyFilters& filters) {
  MoneyWalkResult ok;
  {
    ui::WaitCursor busy;
    ok = WalkMoneyDocuments(totals, start, end, filters, [&](const std::string& text) {
      status = text;
      w.flush();
    });
  }
  if (!ok) ui::message(" Не удалось записать результаты расчета !", "Ошибка", ui::MessageIcon::Exclamation);
  if (ok.tooWide > 0)
    ui::message(std::string(totals == MoneyTotals::ByDay ? " Дни" : " Контрагенты") +
                    " с суммой, не умещающейся в поле списка, в список не включены -> " +
                    std::to_string(ok.tooWide) + " !",
                "Внимание", ui::MessageIcon::Exclamation);
}
