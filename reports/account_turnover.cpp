#include "reports/account_turnover.h"

#include <algorithm>

#include "core/load_setup.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "platform/ui/messages.h"
#include "printing/stock_form.h"
#include "reports/register_filters.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

AccountTurnover::AccountTurnover(Date start, Date end)
    : enterprise(SetUp().rec.PAY),
      layout({.paper = kA4,
              .left = 600,
              .top = 400,
              .right = 450,
              .bottom = 500,
              .font = {.name = "MS Sans Serif", .size = 8}}),
      start_(start),
      end_(end),
      view_(std::make_unique<ViewReader>(Bank().file())),
      source_(*view_) {
  BankRecord& b = Bank().rec;
  BankRecord low{}, high{};
  low.DATEX = start;
  high.DATEX = end;
  view_->order(BAN::BY_DATE)
      .join(Clients().file(), CLI::BY_NUMBER, {BAN::POTREB})
      .range(0, &low, &high)
      .filter([this, &b] { return b.PROVODKA != 0 && counts(); });
  title_ = "Оборот по счету за период с " + PeriodRange(start, end);

  constexpr Mil width = 7218, x1 = 900, x2 = 1800, x3 = 4700, x4 = 5950;
  const Font bold{.name = "MS Sans Serif", .size = 8, .bold = true};
  // As high as the heading's grid, whose foot is the first row's top rule.
  auto& head = layout.heading(1470);
  head.field(&title_, "s90", {0, 0, width, 280},
             {.name = "SDATE", .font = Font{.size = 11, .bold = true}, .align = Align::Center});
  head.text("Предприятие:", {0, 400, 1000, 190}, {.font = bold});
  // A long name with its requisites takes more lines and moves the rest down.
  head.wrap(&enterprise_, {1050, 400, width - 1050, 190}, {.name = "C1"});
  layout.flow(head.id());
  head.text("Входящий остаток:", {0, 650, 2000, 190}, {.font = bold});
  head.field(&opening_, "n-22.2~ руб.~", {2000, 650, 2500, 190}, {.name = "LOC:VSUMMA", .font = bold});
  head.text("Исходящий остаток:", {0, 850, 2000, 190}, {.font = bold});
  head.field(&closing_, "n-22.2~ руб.~", {2000, 850, 2500, 190}, {.name = "LOC:ISUMMA", .font = bold});
  const Mil top = 1150;
  head.box({0, top, width, 320});
  for (Mil x : {x1, x2, x3, x4}) head.line({x, top, 0, 320});
  head.text("№", {0, top + 60, x1, 190}, {.font = bold, .align = Align::Center});
  head.text("Дата", {x1, top + 60, x2 - x1, 190}, {.font = bold, .align = Align::Center});
  head.text("Контрагент", {x2, top + 60, x3 - x2, 190}, {.font = bold, .align = Align::Center});
  head.text("Приход (руб.)", {x3, top + 60, x4 - x3, 190}, {.font = bold, .align = Align::Center});
  head.text("Расход (руб.)", {x4, top + 60, width - x4, 190}, {.font = bold, .align = Align::Center});

  auto& row = layout.detail(230);
  row.field(&b.NOMER, "n_10b", {40, 20, x1 - 80, 190}, {.name = "BAN:NOMER"});
  row.field(&b.DATEX, "d06.b", {x1 + 40, 20, x2 - x1 - 80, 190},
            {.name = "BAN:DATEX", .align = Align::Center});
  row.wrap(&client_, {x2 + 40, 20, x3 - x2 - 80, 190}, {.name = "LOC:NCLIENT"});
  row.field(&plus_, "n-20.2b", {x3 + 40, 20, x4 - x3 - 80, 190}, {.name = "LOC:SPLUS"});
  row.field(&minus_, "n-20.2b", {x4 + 40, 20, width - x4 - 80, 190}, {.name = "LOC:SMINUS"});
  row.line({0, 0, width, 0}, {.color = 0xc0c0c0});
  detail_ = row.id();

  auto& foot = layout.closing(900);
  foot.line({0, 0, width, 0});
  foot.text("Итого за период", {x2 + 40, 40, x3 - x2 - 80, 190}, {.font = bold});
  foot.total(sum(&plus_), "n-20.2b", {x3 + 40, 40, x4 - x3 - 80, 190}, {.name = "TOTAL:SPLUS", .font = bold});
  foot.total(sum(&minus_), "n-20.2b", {x4 + 40, 40, width - x4 - 80, 190},
             {.name = "TOTAL:SMINUS", .font = bold});
  foot.line({0, 270, width, 0});
  foot.text("Главный бухгалтер __________________", {0, 600, 3200, 190});
  foot.field(&accountant_, "s30", {3300, 600, 3000, 190}, {.name = "LOC:NGLBUCH"});
  layout.continueTable(head.id(), top);
}

// The statement is of the chosen enterprise and activity kind.
bool AccountTurnover::counts() const {
  const BankRecord& b = Bank().rec;
  return (oneEnterprise == 0 || b.PAY == enterprise) && (oneKind == 0 || b.VID == kind);
}

Computation AccountTurnover::computation() {
  return {.step =
              [this] {
                const BankRecord& b = Bank().rec;
                if (!all_) {
                  opening_ = closing_ = Decimal(0);
                  read_ = 0;
                  all_ = std::make_unique<ViewReader>(Bank().file());
                  all_->order(BAN::BY_DATE);
                  if (all_->open() != Status::Ok) return Computed::Done;
                  total_ = all_->primary().records();
                }
                if (!all_->next() || b.DATEX > end_) return Computed::Done;
                ++read_;
                if (b.PROVODKA == 0 || !counts()) return Computed::More;
                const Decimal amount = b.S1;
                const Decimal signed_ = b.ACTIONX == 1 ? -amount : amount;
                if (b.DATEX < start_) opening_ = opening_ + signed_;
                closing_ = closing_ + signed_;
                return Computed::More;
              },
          .percent = [this] { return total_ > 0 ? int(std::min<long long>(99, read_ * 100 / total_)) : 0; }};
}

void AccountTurnover::prepare() {
  all_.reset();
  enterprise_ = FetchParty(Clients2(), oneEnterprise != 0 ? enterprise : SetUp().rec.PAY)
                    ? Client2RequisitesLine(2)
                    : std::string();
  accountant_ = Text<30>(PersonNameByNumber(SetUp().rec.L1, 1, 1).str()).str();
}

bool AccountTurnover::record(ReportEngine& engine) {
  const BankRecord& b = Bank().rec;
  client_ = ClientRequisitesLine(Clients().rec, codes != 0 ? 6 : 1);
  // Any direction but an expense is a receipt, as the balances count it.
  plus_ = b.ACTIONX != 1 ? Decimal(b.S1) : Decimal(0);
  minus_ = b.ACTIONX == 1 ? Decimal(b.S1) : Decimal(0);
  engine.print(detail_);
  return true;
}

void Report_BBook() {
  ReportRun report({.title = "Оборот по счету", .procedure = "Report_BBook", .askPeriod = true});
  if (report.cancelled()) return;
  const Date start = report.parameters().start, end = report.parameters().end;
  RelationsOpen bankOpen(Bank().relations());
  TableOpen clientsOpen(Clients()), ownOpen(Clients2()), personsOpen(Liza()), setUpOpen(SetUp());
  LoadSetUp();
  AccountTurnover book(start, end);
  const BankRecord& b = Bank().rec;
  report.run(
      book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); },
      {.controls =
           [&](ReportRunWindow& w) {
             w.setUserText("Оборот по счету за период с " + PeriodRange(start, end));
             auto& filter = w.group(" Фильтр ");
             FilterChoice(w, filter, "Предприятие", book.oneEnterprise, book.enterprise, OwnEnterpriseItems(),
                          {.check = "?LOC:F1", .list = "?LOC:N1"});
             FilterChoice(w, filter, "Вид  деятельности", book.oneKind, book.kind,
                          ActivityKindItems(OpeningDay::Hidden), {.check = "?LOC:F2", .list = "?LOC:N2"});
             filter.check("Печатать коды учета (ИНН и КПП) контрагентов", &book.codes, {.name = "?LOC:FCOD"});
           },
       .compute = book.computation(),
       .prepare =
           [&](ReportRunWindow&) {
             book.prepare();
             return true;
           },
       .stepDate = [&] { return b.DATEX; }});
}
