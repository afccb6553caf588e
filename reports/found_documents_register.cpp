#include "reports/found_documents_register.h"

#include <memory>
#include <string>

#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "platform/report/view_source.h"
#include "platform/store/view_reader.h"
#include "reports/document_search.h"
#include "reports/report_lines.h"
#include "reports/work_file_snapshot.h"
#include "shell/report_run.h"

using namespace report;

void Report_Request(const FoundDocumentsRegisterRequest& asked) {
  const TakenSnapshot snapshot(asked.snapshot);
  ReportRun report({.title = "Реестр документов по запросу", .procedure = "Report_Request"});
  if (report.cancelled()) return;
  const long tab = asked.tab;
  const Date start = asked.start, end = asked.end;

  // The search's rows in the snapshot, closed before it goes.
  FoundDocumentRecord w{};
  TableFile work(FoundDocumentTable, &w);
  work.setNameHook([] { return WorkFileName; });
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen ownOpen(Clients2()), vidOpen(Vid()), setUpOpen(SetUp());
  LoadSetUp();
  // One that does not open has told the user; the register is then empty.
  (void)work.open();

  std::string title =
      "Запрос на поиск документов за период с " + DateText(start) + " г. по " + DateText(end) + " г.";
  std::string kind;
  Decimal minus, plus;

  ReportLayout layout({.paper = kA4,
                       .landscape = true,
                       .left = 500,
                       .top = 500,
                       .right = 400,
                       .bottom = 500,
                       .font = {.name = "Arial", .size = 8}});
  constexpr Mil width = 10793, head = 300, row = 220;
  // Column edges: date, number, kind, receipt, expense, counterparty, enterprise, activity kind.
  constexpr Mil x[] = {0, 900, 1900, 2600, 3900, 5200, 7100, 9000, width};
  const Font bold{.name = "Arial", .size = 8, .bold = true};
  auto& top = layout.heading(400 + head);
  top.field(&title, "s120", {0, 0, width, 250},
            {.name = "LOC:TITLE", .font = Font{.name = "Arial", .size = 11, .bold = true}});
  const char* heads[] = {"Дата",   "№",          "Вид",         "Приход",
                         "Расход", "Контрагент", "Предприятие", "Вид деятельности"};
  top.box({0, 400, width, head});
  for (int i = 0; i < 8; ++i) {
    if (i > 0) top.line({x[i], 400, 0, head});
    top.text(heads[i], {x[i] + 30, 450, x[i + 1] - x[i] - 60, 190}, {.font = bold, .align = Align::Center});
  }

  auto& line = layout.detail(row);
  line.field(&w.DATEX, "D06.b", {x[0] + 30, 15, x[1] - x[0] - 60, 190}, {.name = "FND:DATEX"});
  line.check("", &w.SPISANO, {x[1] + 30, 25, 160, 160}, {.name = "FND:SPISANO"});
  line.field(&w.NOMER, "n_10b", {x[1] + 220, 15, x[2] - x[1] - 250, 190}, {.name = "FND:NOMER"});
  line.field(&kind, "s8", {x[2] + 30, 15, x[3] - x[2] - 60, 190}, {.name = "LOC:TYPE"});
  line.field(&plus, "n22.2b", {x[3] + 30, 15, x[4] - x[3] - 60, 190}, {.name = "LOC:PLUS"});
  line.field(&minus, "n22.2b", {x[4] + 30, 15, x[5] - x[4] - 60, 190}, {.name = "LOC:MINUS"});
  // The parties' long names take more lines; the row and its rules grow
  // with the longest.
  line.wrap(&Clients().rec.PAY, {x[5] + 30, 15, x[6] - x[5] - 60, 190}, {.name = "CLI:PAY"});
  line.wrap(&Clients2().rec.PAY, {x[6] + 30, 15, x[7] - x[6] - 60, 190}, {.name = "CL2:PAY"});
  line.wrap(&Vid().rec.NAME, {x[7] + 30, 15, x[8] - x[7] - 60, 190}, {.name = "VID:NAME"});
  line.line({0, row, width, 0}, {.color = 0xc0c0c0});
  for (int i = 0; i <= 8; ++i) line.line({x[i], 0, 0, row});
  layout.flow(line.id());

  auto& foot = layout.closing(300);
  foot.line({0, 0, width, 0});
  foot.text("ВСЕГО", {x[2] + 30, 50, x[3] - x[2] - 60, 190}, {.font = bold});
  foot.total(sum(&plus), "n22.2b", {x[3] + 30, 50, x[4] - x[3] - 60, 190},
             {.name = "TOTAL:PLUS", .font = bold});
  foot.total(sum(&minus), "n22.2b", {x[4] + 30, 50, x[5] - x[4] - 60, 190},
             {.name = "TOTAL:MINUS", .font = bold});
  layout.continueTable(top.id(), 400);

  // A row whose parties or activity kind are gone prints with them blank.
  ViewReader view(work);
  view.orderBy({{FND::DATEX}, {FND::NOMER}})
      .join(Vid().file(), VID::BY_NUMBER, {FND::VID})
      .join(Clients2().file(), CL2::BY_NUMBER, {FND::PAY})
      .join(Clients().file(), CLI::BY_NUMBER, {FND::POTREB})
      .filter([&] { return tab <= 1 || w.TYPE + 1 == tab; });
  ViewSource source(view, [&] { return work.records(); });
  report.run(layout, source, [&](ReportEngine& e) {
    const Decimal amount = w.SUMMA;
    // A payment order is always an expense: its rows carry direction 1.
    minus = w.ACTIONX == 1 ? amount : Decimal::fromUnits(0, 2);
    plus = w.ACTIONX != 1 ? amount : Decimal::fromUnits(0, 2);
    kind = FoundKindName(w.TYPE);
    e.print(line);
    return true;
  });
}
