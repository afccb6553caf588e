#include "reports/turnover_by_day.h"

#include <tuple>

#include "core/calendar_words.h"
#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "directories/counterparty_filters.h"
#include "documents/activity_kind_items.h"
#include "documents/payment_document_list.h"
#include "platform/report/view_source.h"
#include "platform/runtime/value_text.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/column_auto_sizer.h"
#include "platform/ui/column_layout_manager.h"
#include "platform/ui/control_resizer.h"
#include "platform/ui/header_sorter.h"
#include "platform/ui/messages.h"
#include "platform/ui/table_items.h"
#include "reports/money_walk.h"
#include "reports/money_window.h"
#include "reports/register_filters.h"
#include "reports/work_file_snapshot.h"
#include "reports/report_lines.h"
#include "shell/calendar.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

namespace {

constexpr int kDayColumn = 1;
constexpr const char* kTitle = "Обороты по дням";

}  // namespace

void Browse_ODay() {
  ui::takeRequest();
  MoneyWindowTables tables;
  auto& work = WorkFile();
  WorkFileRecord& row = work.rec;
  LoadSetUp();
  Date date1 = PeriodStartDate(SetUp().rec.PERIOD), date2 = GetWorkDate();
  Byte byKind = 0, byOwn = 0, byCounterparty = 0, reload = 0;
  Long kind = SetUp().rec.VID, own = SetUp().rec.PAY, counterparty = 0;
  std::string indicators;
  ListPeriod listed;
  DayTurnoverRegisterChoice listedFilters;

  ui::WindowController w(
      kTitle,
      {.procedure = "Browse_ODay", .icon = "task-due", .help = "Browse_ODay.htm", .minSize = {400, 150}});
  PeriodBar periodBar(w, date1, date2,
                      {.fromPrompt = "?PROMPT1",
                       .from = "?LOC:DATE_1",
                       .toPrompt = "?PROMPT2",
                       .to = "?LOC:DATE_2",
                       .width = 50});
  auto& filters = w.row();
  auto& kindBox = filters.check("Вид деятельности", &byKind, {.name = "?LOC:FPROJECT"});
  auto& kindList = filters.dropList(&kind, ActivityKindItems(OpeningDay::Hidden),
                                    {.name = "?LOC:NPROJECT", .hidden = true, .width = 160});
  auto& ownBox = filters.check("Предприятие", &byOwn, {.name = "?LOC:FPAY"});
  auto& owners = Clients2();
  owners.clear();
  owners.rec.HOME = 1;
  auto& ownList = filters.dropList(
      &own, ui::tableItems(owners, {.key = CL2::BY_HOME, .fixed = 1, .text = CL2::PAY, .value = CL2::NOMER}),
      {.name = "?LOC:NPAY", .hidden = true, .width = 160});
  auto& counterpartyBox = filters.check("Контрагент", &byCounterparty, {.name = "?LOC:FPOTREB"});
  std::string counterpartyName;
  const DirectoryPicker counterpartyPicker = PickerOver(w, filters, Directory::Counterparties, counterparty,
                                                        counterpartyName, "?LOC:NPOTREB", 160, true);
  filters.stretch();
  using Shown = std::tuple<ui::Control*, std::vector<ui::Control*>, Byte*>;
  for (auto [box, controls, on] :
       {Shown{&kindBox, {&kindList}, &byKind}, Shown{&ownBox, {&ownList}, &byOwn},
        Shown{&counterpartyBox, {&counterpartyPicker.name, &counterpartyPicker.button}, &byCounterparty}})
    w.onAccepted(*box, [controls, on] {
      for (ui::Control* c : controls) c->show(*on != 0);
    });

  std::vector<ui::BrowseColumn> columns{
      {.title = "Дата", .field = WOR::DATE, .picture = "d6.b", .width = 52},
      {.title = "Дн", .width = 14, .text = [&] { return WeekDayName(Date(row.DATE), 1); }}};
  for (const MoneySumColumn& c : kMoneySums)
    columns.push_back({.title = c.title,
                       .field = c.field,
                       .picture = "n-17.2b",
                       .width = 70,
                       .align = ui::Align::Right,
                       .group = c.group});
  const std::vector<KeyPart> byDate{{WOR::DATE}};
  ui::BrowseListManager list(
      w, work, nullptr, std::move(columns),
      {{.tab = "&1. Все", .key = -1, .fields = byDate},
       {.tab = "&2. Приход", .key = -1, .filter = [&] { return row.ACTION != 0; }, .fields = byDate},
       {.tab = "&3. Расход", .key = -1, .filter = [&] { return row.TYPE != 0; }, .fields = byDate}},
      {.name = "?BROWSE:1"});
  list.updateButtons(nullptr, nullptr, nullptr, {.viewOnly = true});
  list.watch(&reload);
  list.onRow([](ui::Row& r) { PaintWeekend(r, kDayColumn); });
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_ODay"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_ODay"});

  auto& bottom = w.row();
  bottom.text(&indicators, "s60", {.name = "?LOC:INDICATORS", .width = 240});
  bottom.stretch();
  auto& calc = bottom.button(
      "Расчет", {.name = "?CALC", .tip = "Выполнить расчет\nоборотов по дням", .icon = "system-run"});
  auto& print = bottom.button("Реестр расчетов", {.name = "?PRINT1",
                                                  .tip = "Подготовить реестр\nрасчета оборотов к печати",
                                                  .icon = "document-print",
                                                  .disabled = true});
  w.helpButton(bottom, {.name = "?HELP"});
  list.popupItem("Расчет", calc);
  list.popupSeparator();
  list.popupItem("Реестр расчетов", print);
  list.afterReload([&] { print.enable(!list.empty()); });
  periodBar.follow(list, 0, [](Date& d) { return Calendar(d); });

  w.onAccepted(calc, [&] {
    CalculateInWindow(w, indicators, MoneyTotals::ByDay, date1, date2,
                      {.byKind = byKind != 0,
                       .kind = kind,
                       .byOwn = byOwn != 0,
                       .own = own,
                       .byCounterparty = byCounterparty != 0,
                       .counterparty = counterparty});
    listed = {date1, date2};
    // The register names the filters of the calculation it prints, not
    // those chosen since.
    listedFilters = {.kind = byKind ? kind : 0,
                     .own = byOwn ? own : 0,
                     .counterparty = byCounterparty ? counterparty : 0,
                     .tab = 1};
    w.setTitle(PeriodCaption(kTitle, listed));
    ToggleFlag(reload);
    list.list().focus();
  });
  w.onAccepted(print, [&] {
    DayTurnoverRegisterChoice choice = listedFilters;
    choice.tab = list.sheet()->selected();
    StartListReport([choice](const ListSnapshot& l) { Report_ODay({l, choice}); }, listed);
    list.list().focus();
  });
  w.run();
}

void Report_ODay(const DayTurnoverRegisterRequest& asked) {
  using namespace report;
  const TakenSnapshot snapshot(asked.list.snapshot);
  ReportRun report({.title = kTitle, .procedure = "Report_ODay"});
  if (report.cancelled()) return;
  const ListPeriod& period = asked.list.period;
  auto& work = WorkFile();
  WorkFileRecord& w = work.rec;
  TableOpen workOpen(work), vidOpen(Vid());
  // One that does not open has told the user; its names then show blank.
  (void)Clients().useFile();
  LoadSetUp();

  std::string title = PeriodTitle(kTitle, period), kindName = "Все", ownName = "Все",
              counterpartyName = "Все";
  const DayTurnoverRegisterChoice& choice = asked.choice;
  if (const long n = choice.kind) {
    if (FetchByNumber(Vid(), n) == Status::Ok) kindName = Vid().rec.NAME.str();
  }
  for (auto [n, name] : {std::pair{choice.own, &ownName}, std::pair{choice.counterparty, &counterpartyName}})
    if (n != 0) {
      if (FetchByNumber(Clients(), n) == Status::Ok) *name = Clients().rec.PAY.str();
    }
  const long tab = choice.tab;
  std::string weekday;
  PageStamp stamp;
  Date rowDate;

  ViewReader view(work.file());
  view.orderBy({{WOR::DATE}}).filter([&] {
    return tab == 1 || (tab == 2 && w.ACTION != 0) || (tab == 3 && w.TYPE != 0);
  });
  ViewSource source(view, [&] { return work.file().records(); });

  const Font bold{.name = "MS Sans Serif", .size = 8, .bold = true};
  ReportLayout layout(RegisterPage());
  constexpr Mil width = 10800, first = 1400, column = 1175, line = 190;
  stamp.place(layout, width, line);

  auto& head = layout.heading(1400);
  head.field(&title, "s120", {0, 0, width, 300},
             {.name = "LOC:TITLE", .font = Font{.size = 14, .bold = true}, .align = Align::Center});
  const std::pair<const char*, std::string*> lines[] = {
      {"Вид деятельности:", &kindName}, {"Предприятие:", &ownName}, {"Контрагент:", &counterpartyName}};
  for (int i = 0; i < 3; ++i) {
    head.text(lines[i].first, {0, 380 + i * line, 1500, line}, {.font = bold});
    head.field(lines[i].second, "s250", {1550, 380 + i * line, width - 1550, line});
  }
  const Mil top = 1000;
  head.line({0, top, width, 0});
  head.text("Дата", {0, top + 100, first, line}, {.font = bold, .align = Align::Center});
  head.line({0, top + 2 * line + 30, width, 0});

  auto& detail = layout.detail(line + 20);
  detail.field(&rowDate, "d06.b", {0, 10, 900, line}, {.name = "WOR:DATE"});
  detail.field(&weekday, "s2", {950, 10, 300, line}, {.name = "LOC:DN"});
  auto& end = layout.closing(line + 80);
  end.line({0, 0, width, 0});
  end.text("ВСЕГО", {0, 40, first, line}, {.font = bold});
  PlaceMoneyColumns(MoneySumColumns(w),
                    {.left = first,
                     .column = column,
                     .top = top,
                     .line = line,
                     .gap = 40,
                     .picture = "n-18.2b",
                     .bold = bold},
                    head, detail, end);
  layout.continueTable(head.id(), top);

  report.run(layout, source,
             [&](ReportEngine& e) {
               rowDate = Date(w.DATE);
               weekday = WeekDayName(rowDate, 1);
               e.print(detail.id());
               return true;
             },
             {.prepare = [&](ReportRunWindow& win) {
               win.setUserText(kTitle);
               stamp.start();
               return true;
             }});
}
