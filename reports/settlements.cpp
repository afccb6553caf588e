#include "reports/settlements.h"

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "core/toggle_flag.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "directories/counterparty_filters.h"
#include "directories/counterparty_form.h"
#include "directories/reconciliation_act.h"
#include "documents/activity_kind_items.h"
#include "documents/payment_document_list.h"
#include "platform/runtime/codepage.h"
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
#include "reports/work_file_snapshot.h"
#include "reports/report_lines.h"
#include "shell/calendar.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

namespace {

constexpr const char* kTitle = "Расчеты с контрагентами";

// The tab's rows among the rows of the calculation.
bool onTab(long tab, const WorkFileRecord& w) {
  switch (tab) {
    case 2: return w.FOBOROT == 2;
    case 3: return w.FOBOROT == 3;
    case 4: return !Decimal(w.OSBNAL).isZero();
    default: return true;
  }
}

}  // namespace

void Browse_Svod() {
  ui::takeRequest();
  MoneyWindowTables tables;
  auto& work = WorkFile();
  WorkFileRecord& row = work.rec;
  LoadSetUp();
  Date date1 = PeriodStartDate(SetUp().rec.PERIOD), date2 = GetWorkDate();
  Byte byKind = 0, parties = 2, byCvid = 0, reload = 0;
  Long kind = SetUp().rec.VID, cvid = 0, actKind = 0;
  std::string search, indicators;
  ListPeriod listed;

  ui::WindowController w(
      kTitle,
      {.procedure = "Browse_Svod", .icon = "system-users", .help = "Browse_Svod.htm", .minSize = {440, 150}});
  PeriodBar periodBar(w, date1, date2,
                      {.fromPrompt = "?PROMPT1",
                       .from = "?LOC:DATE_1",
                       .toPrompt = "?PROMPT2",
                       .to = "?LOC:DATE_2",
                       .width = 50});
  auto& choices = w.row();
  auto& partyKind = choices.options("", &parties, {.name = "?LOC:S"});
  partyKind.radio("Предприятия", "1", {.name = "?LOC:S:RADIO1"});
  partyKind.radio("Контрагенты", "2", {.name = "?LOC:S:RADIO2"});
  choices.prompt("&Поиск:", {.name = "?PROMPT:F"});
  auto& searchEntry =
      choices.entry(&search, "s20", {.name = "?LOC:F", .tip = "Поиск товара по строке", .width = 80});
  auto& cvidBox = choices.check("Вид", &byCvid, {.name = "?LOC:V"});
  auto& cvids = CVid();
  TableOpen cvidOpen(cvids);
  std::vector<ui::Item> cvidItems =
      ui::tableItems(cvids, {.key = CVI::BY_PRIORITET, .text = CVI::NAME, .value = CVI::NUMBER});
  auto& cvidList = choices.dropList(&cvid, cvidItems, {.name = "?N_CVID", .disabled = true, .width = 120});
  auto& kindBox = choices.check("В/Д", &byKind, {.name = "?LOC:FPROJECT"});
  auto& kindList = choices.dropList(&kind, ActivityKindItems(OpeningDay::Hidden),
                                    {.name = "?LOC:NPROJECT", .hidden = true, .width = 160});
  choices.stretch();

  const auto shown = [&] {
    if (byCvid && row.COUNT != cvid) return false;
    if (row.TYPE != parties) return false;
    const std::string sought = upperRu(stripBlanks(search));
    return sought.empty() || upperRu(row.NAME.str()).find(sought) != std::string::npos;
  };
  std::vector<ui::BrowseColumn> columns{
      {.title = "Наименование", .field = WOR::NAME, .picture = "s250", .width = 160},
      {.title = "долг",
       .field = WOR::OSNAL,
       .picture = "n-17.2b",
       .width = 70,
       .align = ui::Align::Right,
       .group = "Входящий"}};
  for (const MoneySumColumn& c : kMoneySums)
    columns.push_back({.title = c.title,
                       .field = c.field,
                       .picture = "n-17.2b",
                       .width = 70,
                       .align = ui::Align::Right,
                       .group = c.group});
  columns.push_back({.title = "долг",
                     .field = WOR::OSBNAL,
                     .picture = "n-17.2b",
                     .width = 70,
                     .align = ui::Align::Right,
                     .group = "Исходящий"});
  columns.push_back(
      {.title = "операций", .field = WOR::DATEI, .picture = "d6.b", .width = 52, .group = "Начало"});
  columns.push_back(
      {.title = "с ...", .field = WOR::DATES, .picture = "d6.b", .width = 52, .group = "Реальный период"});
  columns.push_back(
      {.title = "по ...", .field = WOR::DATEE, .picture = "d6.b", .width = 52, .group = "Реальный период"});
  columns.push_back({.title = "", .width = 4, .text = [] { return std::string(" "); }});
  const std::vector<KeyPart> byName{{WOR::NAME}};
  std::vector<ui::BrowseOrder> orders;
  for (auto [tab, caption] : {std::pair{1, "&1. Все"}, std::pair{2, "&2. С оборотом"},
                              std::pair{3, "&3. Без оборота"}, std::pair{4, "&4. Долги"}})
    orders.push_back({.tab = caption,
                      .key = -1,
                      .filter = [&, tab] { return onTab(tab, row) && shown(); },
                      .fields = byName});
  ui::BrowseListManager list(w, work, nullptr, std::move(columns), std::move(orders), {.name = "?BROWSE:1"});
  list.updateButtons(nullptr, nullptr, nullptr, {.viewOnly = true});
  list.watch(&reload);
  ui::ControlResizer resizer(w);
  ui::HeaderSorter sorter(list, {.key = "Browse_Svod"});
  ui::ColumnAutoSizer sizer(list);
  ui::ColumnLayoutManager layouts(list, {.procedure = "Browse_Svod"});

  auto& bottom = w.row();
  bottom.text(&indicators, "s60", {.name = "?LOC:INDICATORS", .width = 240});
  bottom.stretch();
  auto& calc = bottom.button("Расчет", {.name = "?CALC", .tip = "Выполнить расчет", .icon = "system-run"});
  auto& view = bottom.button(
      "Контрагент",
      {.name = "?VIEW", .tip = "Просмотр карточки\nконтрагента", .icon = "document-open", .disabled = true});
  auto& print = bottom.button("Реестр расчетов", {.name = "?PRINT1",
                                                  .tip = "Подготовить реестр\nвзаиморасчетов с контрагентами",
                                                  .icon = "document-print",
                                                  .disabled = true});
  auto& act = bottom.button("Акт сверки", {.name = "?AKTSV2",
                                           .tip = "Пдготовить акт сверки\nвзаиморасчетов с контрагентом",
                                           .icon = "document-print",
                                           .disabled = true});
  w.helpButton(bottom, {.name = "?HELP"});
  list.popupItem("Расчет", calc);
  list.popupSeparator();
  list.popupItem("Контрагент", view);
  list.popupSeparator();
  list.popupItem("Реестр расчетов", print);
  list.popupItem("Акт сверки", act);
  list.afterReload([&] {
    for (ui::Control* c : {&view, &print, &act}) c->enable(!list.empty());
  });
  periodBar.follow(list, 0, [](Date& d) { return Calendar(d); });

  // The list's own choices show the other rows of the same calculation.
  for (ui::Control* c :
       {static_cast<ui::Control*>(&partyKind), &searchEntry, static_cast<ui::Control*>(&cvidList)})
    w.onAccepted(*c, [&] { list.reload(); });
  w.onAccepted(cvidBox, [&] {
    cvidList.enable(byCvid != 0);
    list.reload();
  });
  w.onAccepted(kindBox, [&] { kindList.show(byKind != 0); });

  w.onAccepted(calc, [&] {
    CalculateInWindow(w, indicators, MoneyTotals::ByParty, date1, date2,
                      {.byKind = byKind != 0, .kind = kind});
    listed = {date1, date2};
    actKind = byKind ? kind : 0;
    w.setTitle(PeriodCaption(kTitle, listed));
    ToggleFlag(reload);
    list.list().focus();
  });
  w.onAccepted(view, [&] {
    if (list.empty()) return;
    auto& clients = Clients();
    if (FetchByNumber(clients, row.NUMBER) == Status::Ok) {
      ui::callProcedure(Form_Client, ui::request::View);
      list.reload();
    }
    list.list().focus();
  });
  w.onAccepted(print, [&] {
    std::string kindName;
    for (const ui::Item& i : cvidItems)
      if (i.value == std::to_string(cvid)) kindName = i.text;
    const SettlementsRegisterChoice choice{.tab = list.sheet()->selected(),
                                           .cvid = cvid,
                                           .parties = parties,
                                           .kindName = kindName,
                                           .byCvid = byCvid != 0};
    StartListReport([choice](const ListSnapshot& l) { Report_Svod({l, choice}); }, listed);
    list.list().focus();
  });
  w.onAccepted(act, [&] {
    if (list.empty()) return;
    startThread([asked = ReconciliationActRequest{.counterparty = row.NUMBER,
                                                  .start = listed.start,
                                                  .end = listed.end,
                                                  .kind = actKind}] { ReportAktClient2(asked); },
                kProcedureStack);
    list.list().focus();
  });
  w.run();
}

void Report_Svod(const SettlementsRegisterRequest& asked) {
  using namespace report;
  const TakenSnapshot snapshot(asked.list.snapshot);
  ReportRun report({.title = kTitle, .procedure = "Report_Svod"});
  if (report.cancelled()) return;
  const ListPeriod& period = asked.list.period;
  auto& work = WorkFile();
  WorkFileRecord& w = work.rec;
  TableOpen workOpen(work);
  LoadSetUp();

  const SettlementsRegisterChoice& choice = asked.choice;
  const long tab = choice.tab, cvid = choice.cvid, parties = choice.parties;
  const bool byCvid = choice.byCvid;
  const std::string& kindName = choice.kindName;
  std::string title = PeriodTitle(kTitle, period);
  std::string title1 = tab == 1   ? "Все"
                       : tab == 2 ? "Только с оборотом"
                       : tab == 3 ? "Только без оборота"
                                  : "Только долги";
  if (byCvid) title1 += "  (Вид: " + kindName + ")";
  std::string title2 = parties == 1 ? "Предприятия" : "Контрагенты";
  PageStamp stamp;

  ViewReader view(work.file());
  view.orderBy({{WOR::NAME}}).filter([&] {
    return (!byCvid || w.COUNT == cvid) && w.TYPE == parties &&
           (tab == 1 || tab == w.FOBOROT || (tab == 4 && !Decimal(w.OSBNAL).isZero()));
  });
  ViewSource source(view, [&] { return work.file().records(); });

  const Font bold{.name = "MS Sans Serif", .size = 7, .bold = true};
  ReportLayout layout(RegisterPage(7));
  constexpr Mil width = 10800, first = 2400, column = 840, line = 180;
  stamp.place(layout, width, line);

  // The ten amount columns: the opening debt, the eight sums, the closing debt.
  std::vector<MoneyColumn> amounts{{"Входящий", "долг", "OSNAL", &w.OSNAL}};
  for (const MoneyColumn& c : MoneySumColumns(w)) amounts.push_back(c);
  amounts.push_back({"Исходящий", "долг", "OSBNAL", &w.OSBNAL});

  auto& head = layout.heading(1200);
  head.field(&title, "s120", {0, 0, width, 300},
             {.name = "LOC:TITLE", .font = Font{.size = 14, .bold = true}, .align = Align::Center});
  head.field(&title2, "s30", {0, 380, 3000, 240},
             {.name = "LOC:TITLE2", .font = Font{.size = 12, .bold = true}});
  head.field(&title1, "s100", {3100, 400, width - 3100, line}, {.name = "LOC:TITLE1"});
  const Mil top = 750;
  head.line({0, top, width, 0});
  head.text("Наименование", {0, top + 100, first, line}, {.font = bold, .align = Align::Center});
  head.line({0, top + 2 * line + 30, width, 0});

  auto& detail = layout.detail(line + 20);
  // A long name takes more lines, and the row grows with it.
  detail.wrap(&w.NAME, {0, 10, first - 40, line}, {.name = "WOR:NAME"});
  auto& end = layout.closing(line + 80);
  end.line({0, 0, width, 0});
  end.text("ВСЕГО", {0, 40, first, line}, {.font = bold});
  PlaceMoneyColumns(amounts,
                    {.left = first,
                     .column = column,
                     .top = top,
                     .line = line,
                     .gap = 30,
                     .picture = "n-_20.2b",
                     .bold = bold},
                    head, detail, end);
  layout.continueTable(head.id(), top);

  report.run(layout, source,
             [&](ReportEngine& e) {
               e.print(detail.id());
               return true;
             },
             {.prepare = [&](ReportRunWindow& win) {
               win.setUserText(kTitle);
               stamp.start();
               return true;
             }});
}
