#include "reports/cash_journal.h"

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/ui/window.h"
#include "reports/register_filters.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

CashJournal::CashJournal(Date start, Date end)
    : layout({.paper = kA4,
              .left = 600,
              .top = 500,
              .right = 450,
              .bottom = 500,
              .font = {.name = "MS Sans Serif", .size = 8}}),
      start_(start),
      end_(end),
      view_(std::make_unique<ViewReader>(Kass().file())),
      source_(*view_),
      grid_({850, 800, 1350, 4218}) {
  auto& kass = Kass();
  KassRecord& k = kass.rec;
  // The orders of the chosen direction alone (prepare() ranges them), by
  // date and number; their counterparties are read once a run, by row().
  view_->order(KAS::BY_ACTION)
      .filter([this, &k] { return k.SPISANO != 0 && (oneKind == 0 || k.VID == kind); })
      // What the rows print and the filter tests: an order read whole would
      // cost several times the columns.
      .fields(kass.file(), {KAS::DATEX, KAS::NOMER, KAS::SUMMA, KAS::POTREB, KAS::SPISANO, KAS::VID});
  enterprise_ = OwnEnterpriseLine(2);

  constexpr Mil width = 7218, x1 = 850, x2 = 1650, x3 = 3000;
  const Font bold{.name = "MS Sans Serif", .size = 8, .bold = true};
  // As high as the heading's grid, whose foot is the first row's top rule.
  auto& head = layout.heading(1520);
  head.field(&title_, "s80", {0, 0, width, 280},
             {.name = "LOC:TITLE", .font = Font{.size = 11, .bold = true}, .align = Align::Center});
  head.field(&period_, "s60", {0, 300, width, 220}, {.name = "SDATE", .font = bold, .align = Align::Center});
  head.text("Предприятие:", {0, 650, 1000, 190}, {.font = bold});
  // A long name with its requisites takes more lines and moves the table down.
  head.wrap(&enterprise_, {1050, 650, width - 1050, 190}, {.name = "LOC:ENTERPRISE"});
  layout.flow(head.id());
  const Mil top = 1000;
  head.box({0, top, width, 520});
  head.line({0, top + 260, x2, 0});
  for (Mil x : {x2, x3}) head.line({x, top, 0, 520});
  head.line({x1, top + 260, 0, 260});
  head.text("Документ", {0, top + 40, x2, 190}, {.font = bold, .align = Align::Center});
  head.text("Дата", {0, top + 300, x1, 190}, {.font = bold, .align = Align::Center});
  head.text("№", {x1, top + 300, x2 - x1, 190}, {.font = bold, .align = Align::Center});
  head.text("Сумма", {x2, top + 170, x3 - x2, 190}, {.font = bold, .align = Align::Center});
  head.text("Примечание", {x3, top + 170, width - x3, 190}, {.font = bold, .align = Align::Center});

  auto& row = layout.detail(230);
  row.field(&k.DATEX, "d06.b", {40, 20, x1 - 80, 190}, {.name = "KAS:DATEX", .align = Align::Center});
  row.field(&k.NOMER, "n_8b", {x1 + 40, 20, x2 - x1 - 80, 190}, {.name = "KAS:NOMER"});
  // Every amount the order holds, and a total of many, in figures: smaller
  // type before a row of '#'.
  row.field(&k.SUMMA, "n-18.2b", {x2 + 40, 20, x3 - x2 - 80, 190}, {.name = "KAS:SUMMA", .minPoints = 6});
  // A long name with its address wraps rather than being cut off.
  grid_.grows(row.wrap(&client_, {x3 + 40, 20, width - x3 - 80, 190}, {.name = "LOC:CLIENT"}));
  grid_.rules(row, 230);
  detail_ = row.id();

  auto& foot = layout.closing(900);
  foot.text("ВСЕГО", {40, 40, x2 - 80, 190}, {.font = bold});
  foot.total(sum(&k.SUMMA), "n-23.2b", {x2 + 40, 40, x3 - x2 - 80, 190},
             {.name = "TOTAL:SUMMA", .font = bold, .minPoints = 6});
  foot.text("Главный бухгалтер", {0, 450, 1500, 190});
  foot.line({1500, 620, 2000, 0});
  foot.total(pageNumber(), "N~Лист ~_9b", {width - 1500, 650, 1500, 190},
             {.name = "PAGE", .align = Align::Right});
  layout.continueTable(head.id(), top);
}

void CashJournal::prepare() {
  KassRecord low{}, high{};
  low.ACTIONX = high.ACTIONX = action;
  low.DATEX = start_;
  high.DATEX = end_;
  view_->range(1, &low, &high);
  clients_.clear();
  title_ =
      std::string("Журнал регистрации ") + (action == 1 ? "расходных" : "приходных") + " кассовых документов";
  period_ = "за период c " + PeriodRange(start_, end_);
}

void CashJournal::row() {
  const Long number = Kass().rec.POTREB;
  auto at = clients_.find(number);
  if (at == clients_.end()) {
    // A party gone, or none, leaves the buffer cleared.
    auto& clients = Clients();
    if (FetchByNumber(clients, number) != Status::Ok) clients.clear();
    const ClientsRecord& c = clients.rec;
    std::string line = ClientRequisitesLine(c, 2);
    if (!c.ADRESS.isBlank()) line += ", " + c.ADRESS.str();
    at = clients_.emplace(number, std::move(line)).first;
  }
  client_ = at->second;
}

bool CashJournal::record(ReportEngine& engine) {
  row();
  grid_.fit(layout);
  engine.print(detail_);
  return true;
}

void Report_KJR() {
  ReportRun report({.title = "Журнал регистрации кассовых ордеров",
                    .shortTitle = "Журнал регистрации КО",
                    .procedure = "Report_KJR",
                    .askPeriod = true});
  if (report.cancelled()) return;
  RelationsOpen kassOpen(Kass().relations());
  TableOpen clientsOpen(Clients()), setUpOpen(SetUp());
  LoadSetUp();
  CashJournal journal(report.parameters().start, report.parameters().end);
  const KassRecord& k = Kass().rec;
  report.run(journal.layout, journal.source(), [&](ReportEngine& e) { return journal.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    FilterChoice(w, w, "В/Д", journal.oneKind, journal.kind,
                                 ActivityKindItems(OpeningDay::Hidden),
                                 {.check = "?LOC:FVD", .list = "?LOC:NVD"});
                    auto& direction =
                        w.options(" Реестр по кассовым ордерам ", &journal.action, {.name = "?LOC:ACTION"});
                    direction.radio("Расходным", "1");
                    direction.radio("Приходным", "2");
                  },
              .prepare =
                  [&](ReportRunWindow&) {
                    journal.prepare();
                    return true;
                  },
              .stepDate = [&] { return k.DATEX; }});
}
