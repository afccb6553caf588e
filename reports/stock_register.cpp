#include "reports/stock_register.h"

#include "core/load_setup.h"
#include "core/tables.h"
#include "directories/counterparty_filters.h"
#include "reports/report_lines.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

using namespace report;

namespace {

const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};

}  // namespace

void HeadStockDocuments(Band& head, RegisterGrid& grid, std::string* title, std::string* kind) {
  head.field(title, "s120", {0, 0, grid.right(), 300},
             {.name = "LOC:TITLE", .font = Font{.size = 12, .bold = true}, .align = Align::Center});
  head.text("Вид деятельности:", {0, 420, 1500, 190}, {.font = kBold});
  head.field(kind, "s80", {1550, 420, 6000, 190}, {.name = "LOC:RVD"});
  const Mil half = kHeadHeight / 2, y = kHeadTop;
  grid.head(head, 0, 0, y, kHeadHeight, {"№ п/п"});
  int column = 1;
  for (const char* what : {"Документ", "Накладная", "Счет - фактура"}) {
    grid.head(head, column, column + 1, y, half, {what});
    grid.head(head, column, column, y + half, half, {"№"});
    grid.head(head, column + 1, column + 1, y + half, half, {"Дата"});
    column += 2;
  }
}

StockRegister::StockRegister(Date start, Date end)
    : layout(RegisterPage()),
      start_(start),
      end_(end),
      view_(std::make_unique<ViewReader>(Shet().file())),
      source_(*view_),
      grid_({500, 700, 800, 700, 800, 700, 800, 1400, 1800, 1600, 1000}) {
  ShetRecord& s = Shet().rec;
  view_->join(Vid().file(), VID::BY_NUMBER, {SHE::VID})
      .join(Clients2().file(), CL2::BY_NUMBER, {SHE::PAY})
      .join(Clients().file(), CLI::BY_NUMBER, {SHE::POTREB})
      // What the rows print and the filter tests.
      .fields(Shet().file(), {SHE::NOMER, SHE::DATEX, SHE::NOMER_N, SHE::DATE_N, SHE::NOMER_F, SHE::DATE_F,
                              SHE::S1, SHE::SPISANO, SHE::VID})
      .fields(Vid().file(), {VID::NAME})
      .fields(Clients2().file(), {CL2::PAY})
      .fields(Clients().file(), {CLI::PAY});

  auto& head = layout.heading(kHeadTop + kHeadHeight);
  HeadStockDocuments(head, grid_, &title_, &kind_);
  int last = 7;
  for (const char* what : {"Сумма", "Контрагент", "Предприятие", "Вид деятельности"})
    grid_.head(head, last, last, kHeadTop, kHeadHeight, {what}), ++last;

  auto& line = layout.detail(0);
  line.total(count(), "n_10b", {20, 20, 460, RegisterGrid::kLine},
             {.name = "NPP", .font = Font{.name = "MS Sans Serif", .size = 7}, .align = Align::Center});
  grid_.cell(line, 1, &s.NOMER, "n_10b", {"SHE:NOMER"});
  grid_.cell(line, 2, &s.DATEX, "d06.b", {"SHE:DATEX", 0, Align::Center});
  grid_.cell(line, 3, &s.NOMER_N, "n_10b", {"SHE:NOMER_N"});
  grid_.cell(line, 4, &s.DATE_N, "d06.b", {"SHE:DATE_N", 0, Align::Center});
  grid_.cell(line, 5, &s.NOMER_F, "n_10b", {"SHE:NOMER_F"});
  grid_.cell(line, 6, &s.DATE_F, "d06.b", {"SHE:DATE_F", 0, Align::Center});
  grid_.cell(line, 7, &s.S1, "n-22.2b", {"SHE:S1"});
  grid_.wrap(line, 8, &Clients().rec.PAY, "CLI:PAY");
  grid_.wrap(line, 9, &Clients2().rec.PAY, "CL2:PAY");
  grid_.wrap(line, 10, &Vid().rec.NAME, "VID:NAME");
  grid_.rules(line, 20 + RegisterGrid::kLine + 30);
  row_ = line.id();

  auto& foot = layout.closing(300);
  foot.box({0, 0, grid_.right(), 230});
  foot.text("ВСЕГО", {40, 30, grid_.x(7) - 80, 190}, {.font = kBold});
  grid_.total(foot, 7, sum(&s.S1), "n-22.2b", 30, "TOTAL:S1");
  layout.continueTable(head.id(), kHeadTop);
}

void StockRegister::prepare() {
  title_ = std::string("Реестр ") + (direction == 1 ? "расходных" : "приходных") +
           " документов склада за период c " + PeriodRange(start_, end_);
  ShetRecord low{}, high{};
  low.ACTIONX = high.ACTIONX = direction;
  low.DATEX = start_;
  high.DATEX = end_;
  view_->order(SHE::BY_DATE).range(1, &low, &high).filter([this] {
    const ShetRecord& s = Shet().rec;
    return s.SPISANO != 0 && kinds.passes(s.VID);
  });
  kind_ = kinds.heading();
}

bool StockRegister::record(ReportEngine& engine) {
  grid_.fit(layout);
  engine.print(row_);
  return true;
}

void Report_RSclad(const StockRegisterRequest& asked) {
  const Byte direction = asked.direction;
  ReportRun report({.title = "Реестр документов склада",
                    .procedure = "Report_RSclad",
                    .help = "MENU_VEDOM.htm",
                    .askPeriod = true});
  if (report.cancelled()) return;
  RelationsOpen setUpOpen(SetUp().relations());
  TableOpen shetOpen(Shet()), clientsOpen(Clients()), partiesOpen(Clients2()), vidOpen(Vid());
  LoadSetUp();
  StockRegister book(report.parameters().start, report.parameters().end);
  book.direction = direction;
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    book.kinds.declare(w, w);
                    auto& choice = w.options(" Реестр по документам ", &book.direction, {.name = "?LOC:A"});
                    choice.radio("Расходным", "1", {.name = "?LOC:A:RADIO1"});
                    choice.radio("Приходным", "2", {.name = "?LOC:A:RADIO2"});
                  },
              .prepare =
                  [&](ReportRunWindow&) {
                    book.prepare();
                    return true;
                  }});
}
