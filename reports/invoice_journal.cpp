#include "reports/invoice_journal.h"

#include <algorithm>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "reports/report_lines.h"
#include "reports/sales_books.h"
#include "shell/report_run.h"

using namespace report;

namespace {

const Font kText{.name = "MS Sans Serif", .size = 8};
const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};
const Font kHead{.name = "MS Sans Serif", .size = 7, .bold = true};
// The columns' left edges and the table's right one.
constexpr Mil kEdges[] = {0, 600, 1450, 2300, 5200, 6400, 7300};
constexpr Mil kMinimumRow = 165;

void headCell(Band& band, Mil left, Mil right, Mil y, Mil height, const char* text) {
  band.box({left, y, right - left, height});
  band.text(text, {left + 10, y + (height - 170) / 2, right - left - 20, 170},
            {.font = kHead, .align = Align::Center});
}

}  // namespace

InvoiceJournal::InvoiceJournal(Kind kind, Date start, Date end)
    : layout({.paper = kA4, .left = 600, .top = 500, .right = 400, .bottom = 500, .font = kText}),
      kind_(kind),
      start_(start),
      end_(end),
      view_(std::make_unique<ViewReader>(Shet().file())),
      source_(*view_) {
  const bool bills = kind == Bills;
  ShetRecord& s = Shet().rec;
  // What the rows print (the counterparty's requisites line) and the
  // filters test.
  view_->join(Clients().file(), CLI::BY_NUMBER, {SHE::POTREB})
      .fields(Shet().file(),
              {SHE::DATEX, SHE::NOMER, SHE::DATE_F, SHE::NOMER_F, SHE::S1, SHE::SPISANO, SHE::VID})
      .fields(Clients().file(), {CLI::PAY, CLI::INN, CLI::KPP});
  const Mil width = kEdges[6];

  // As high as the heading's grid, whose foot is the first row's top rule.
  auto& head = layout.heading(1250);
  head.field(&title_, "s100", {0, 0, width, 300},
             {.name = "LOC:TITLE", .font = Font{.size = 12, .bold = true}, .align = Align::Center});
  head.text("Предприятие:", {0, 420, 1100, 190}, {.font = kBold});
  // A long name with its requisites takes more lines and moves the table down.
  head.wrap(&enterprise_, {1150, 420, width - 1150, 190}, {.name = "LOC:ENTERPRISES"});
  layout.flow(head.id());
  const Mil y = 750, half = 250;
  headCell(head, kEdges[0], kEdges[1], y, 2 * half, "№ п/п");
  headCell(head, kEdges[1], kEdges[3], y, half, bills ? "Счет" : "Счет - фактура");
  headCell(head, kEdges[1], kEdges[2], y + half, half, "Дата");
  headCell(head, kEdges[2], kEdges[3], y + half, half, "Номер");
  headCell(head, kEdges[3], kEdges[4], y, 2 * half, "Наименование контрагента");
  headCell(head, kEdges[4], kEdges[5], y, 2 * half, "Сумма");
  headCell(head, kEdges[5], kEdges[6], y, 2 * half, "Примечание");

  auto& line = layout.detail(kMinimumRow);
  const Font cell{.name = "MS Sans Serif", .size = 7};
  line.field(&number_, "n_6b", {kEdges[0] + 20, 10, kEdges[1] - kEdges[0] - 40, 150},
             {.name = "LOC:NPP2", .font = cell, .align = Align::Center});
  line.field(bills ? Use(&s.DATEX) : Use(&s.DATE_F), "d06.b",
             {kEdges[1] + 20, 10, kEdges[2] - kEdges[1] - 40, 150},
             {.name = "DATE", .font = cell, .align = Align::Center});
  line.field(bills ? Use(&s.NOMER) : Use(&s.NOMER_F), "n_10B",
             {kEdges[2] + 20, 10, kEdges[3] - kEdges[2] - 40, 150},
             {.name = "NUMBER", .font = cell, .align = Align::Center});
  clientText_ = line.wrap(&client_, {kEdges[3] + 20, 10, kEdges[4] - kEdges[3] - 40, 150},
                          {.name = "LOC:CLIENTS", .font = cell});
  line.field(&s.S1, "n-_17.2b", {kEdges[4] + 20, 10, kEdges[5] - kEdges[4] - 40, 150},
             {.name = "SHE:S1", .font = cell});
  for (Mil x : kEdges) rules_.push_back(line.line({x, 0, 0, kMinimumRow}));
  under_ = line.line({0, kMinimumRow, width, 0});
  row_ = line.id();

  auto& foot = layout.closing(300);
  foot.field(&total_, "s100", {0, 40, kEdges[4] - 40, 190},
             {.name = "LOC:ITOG", .font = kBold, .align = Align::Right});
  foot.total(sum(&s.S1), "n-_17.2b", {kEdges[4] + 20, 40, kEdges[5] - kEdges[4] - 40, 190},
             {.name = "TOTAL:S1", .font = kBold});
  SignatureBlock(foot, 550, &certificateText_);
  layout.continueTable(head.id(), y);
}

void InvoiceJournal::prepare() {
  const bool bills = kind_ == Bills;
  const char* what = bills ? (direction == 1 ? "Реестр выписанных счетов" : "Реестр полученных счетов")
                           : (direction == 1 ? "Журнал учета исходящих счетов - фактур"
                                             : "Журнал учета входящих счетов - фактур");
  title_ = std::string(what) + " за период c " + PeriodRange(start_, end_);
  number_ = firstRow;
  count_ = 0;
  total_.clear();
  enterprise_.clear();
  certificateText_.clear();
  auto& own = Clients2();
  if (FetchByNumber(own, SetUp().rec.PAY) == Status::Ok) {
    enterprise_ = Client2RequisitesLine(5);
    if (certificate != 0) certificateText_ = own.rec.PASPORT.str();
  }
  ShetRecord low{}, high{};
  low.ACTIONX = high.ACTIONX = direction;
  if (bills) {
    low.DATEX = start_;
    high.DATEX = end_;
    // Every numbered document, posted or not, marked or not.
    view_->order(SHE::BY_DATE).range(1, &low, &high).filter([this] {
      const ShetRecord& s = Shet().rec;
      return s.NOMER != 0 && kinds.passes(s.VID);
    });
  } else {
    low.F_SF = high.F_SF = 1;
    low.DATE_F = start_;
    high.DATE_F = end_;
    view_->order(SHE::BY_SF).range(2, &low, &high).filter([this] {
      const ShetRecord& s = Shet().rec;
      return s.SPISANO != 0 && kinds.passes(s.VID);
    });
  }
}

bool InvoiceJournal::record(ReportEngine& engine) {
  client_ = ClientRequisitesLine(6);
  // The row grows with the counterparty's lines.
  const int lines = std::max(1, layout.lineCount(clientText_));
  const Mil height =
      std::max(kMinimumRow, lines * layout.lineHeight(clientText_) + 6 + (lines < 3 ? 10 : 6 * lines));
  for (int rule : rules_) layout.resize(rule, 0, height);
  layout.move(under_, 0, height);
  layout.setBandHeight(row_, height);
  ++count_;
  total_ = "Итого c " + PeriodRange(start_, end_) + " документов: " + std::to_string(count_) + " на сумму:";
  engine.print(row_);
  ++number_;
  return true;
}

namespace {

void RunJournal(InvoiceJournal::Kind kind) {
  const bool bills = kind == InvoiceJournal::Bills;
  ReportRun report({.title = bills ? "Реестр счетов" : "Журнал учета счетов - фактур",
                    .shortTitle = bills ? "Реестр счетов" : "Журнал учета с/фактур",
                    .procedure = bills ? "Report_SaleShet" : "Report_SaleSF",
                    .help = "MENU_VEDOM.htm",
                    .askPeriod = true});
  if (report.cancelled()) return;
  RelationsOpen partiesOpen(Clients2().relations());
  TableOpen shetOpen(Shet()), clientsOpen(Clients()), setUpOpen(SetUp()), vidOpen(Vid());
  LoadSetUp();
  InvoiceJournal journal(kind, report.parameters().start, report.parameters().end);
  report.run(
      journal.layout, journal.source(), [&](ReportEngine& e) { return journal.record(e); },
      {.controls =
           [&](ReportRunWindow& w) {
             journal.kinds.declare(w, w);
             auto& choice =
                 w.options(bills ? " Счета " : " Документы ", &journal.direction, {.name = "?LOC:ACTION"});
             choice.radio(bills ? "Выписанные" : "Исходящие (расход)", "1", {.name = "?LOC:ACTION:RADIO1"});
             choice.radio(bills ? "Полученные" : "Входящие (приход)", "2", {.name = "?LOC:ACTION:RADIO2"});
             auto& first = w.row();
             first.prompt("Номер первой строки:");
             first.spin(&journal.firstRow, {.min = "1", .max = "99999999"}, "n_8b", {.name = "?LOC:NPP"});
             w.check("Печатать свидетельство предприятия", &journal.certificate, {.name = "?LOC:FSV"});
           },
       .prepare =
           [&](ReportRunWindow&) {
             journal.prepare();
             return true;
           }});
}

}  // namespace

void Report_SaleSF() { RunJournal(InvoiceJournal::Invoices); }
void Report_SaleShet() { RunJournal(InvoiceJournal::Bills); }
