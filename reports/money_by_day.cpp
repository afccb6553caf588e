#include "reports/money_by_day.h"

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "platform/runtime/dev_log.h"
#include "platform/ui/messages.h"
#include "printing/stock_form.h"
#include "reports/register_filters.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

MoneyByDay::MoneyByDay(Date start, Date end)
    : layout({.paper = kA4,
              .left = 600,
              .top = 400,
              .right = 450,
              .bottom = 500,
              .font = {.name = "MS Sans Serif", .size = 8}}),
      start_(start),
      end_(end),
      view_(std::make_unique<ViewReader>(WorkFile().file())),
      source_(*view_, [] { return WorkFile().file().records(); }) {
  view_->orderBy({{WOR::DATE}});
  WorkFileRecord& w = WorkFile().rec;

  constexpr Mil width = 7218, x1 = 900, x2 = 1300, x3 = 2500, x4 = 3700, x5 = 4850, x6 = 6000;
  const Font bold{.name = "MS Sans Serif", .size = 8, .bold = true};
  auto& page = layout.pageHeader(250);
  page.text("Лист ________", {width - 1500, 0, 1500, 190}, {.align = Align::Right});

  auto& head = layout.heading(1500);
  head.field(&title_, "s90", {0, 0, width, 280},
             {.name = "SDATE", .font = Font{.size = 10, .bold = true}, .align = Align::Center});
  head.text("Предприятие:", {0, 400, 1000, 190}, {.font = bold});
  // A long name with its requisites takes more lines and moves the rest down.
  head.wrap(&enterprise_, {1050, 400, width - 1050, 190}, {.name = "LOC:NENT"});
  layout.flow(head.id());
  head.field(&openingLabel_, "s60", {0, 650, 3500, 190}, {.name = "LOC:S1", .font = bold});
  head.field(&opening_, "n-25.2~ руб.~", {3600, 650, 2500, 190}, {.name = "LOC:VSUMMA", .font = bold});
  head.field(&closingLabel_, "s60", {0, 850, 3500, 190}, {.name = "LOC:S2", .font = bold});
  head.field(&closing_, "n-25.2~ руб.~", {3600, 850, 2500, 190}, {.name = "LOC:ISUMMA", .font = bold});
  const Mil top = 1150;
  head.box({0, top, width, 320});
  const std::pair<const char*, std::pair<Mil, Mil>> heads[] = {
      {"Дата", {0, x1}},    {"Дн", {x1, x2}},     {"Входящий", {x2, x3}},    {"Приход", {x3, x4}},
      {"Расход", {x4, x5}}, {"Оборот", {x5, x6}}, {"Исходящий", {x6, width}}};
  for (const auto& [text, span] : heads) {
    if (span.first > 0) head.line({span.first, top, 0, 320});
    head.text(text, {span.first, top + 60, span.second - span.first, 190},
              {.font = bold, .align = Align::Center});
  }

  auto& row = layout.detail(230);
  row.field(&date_, "d06.b", {40, 20, x1 - 80, 190}, {.name = "WOR:DATE", .align = Align::Center});
  row.field(&weekday_, "s3", {x1 + 40, 20, x2 - x1 - 80, 190}, {.name = "LOC:DN", .align = Align::Center});
  row.field(&w.OSNAL, "n-20.2b", {x2 + 40, 20, x3 - x2 - 80, 190}, {.name = "WOR:OSNAL"});
  row.field(&w.PLUS, "n-20.2b", {x3 + 40, 20, x4 - x3 - 80, 190}, {.name = "WOR:PLUS"});
  row.field(&w.MINUS, "n-20.2b", {x4 + 40, 20, x5 - x4 - 80, 190}, {.name = "WOR:MINUS"});
  row.field(&w.OSSCLAD, "n-20.2b", {x5 + 40, 20, x6 - x5 - 80, 190}, {.name = "WOR:OSSCLAD"});
  row.field(&w.OSBNAL, "n-20.2b", {x6 + 40, 20, width - x6 - 80, 190}, {.name = "WOR:OSBNAL"});
  row.line({0, 230, width, 0}, {.color = 0xc0c0c0});
  detail_ = row.id();

  auto& foot = layout.closing(400);
  foot.line({0, 0, width, 0});
  foot.text("Итого за период", {40, 60, x3 - 80, 190}, {.font = bold});
  foot.total(sum(&w.PLUS), "n-20.2b", {x3 + 40, 60, x4 - x3 - 80, 190}, {.name = "TOTAL:PLUS", .font = bold});
  foot.total(sum(&w.MINUS), "n-20.2b", {x4 + 40, 60, x5 - x4 - 80, 190},
             {.name = "TOTAL:MINUS", .font = bold});
  foot.total(sum(&w.OSSCLAD), "n-20.2b", {x5 + 40, 60, x6 - x5 - 80, 190},
             {.name = "TOTAL:OSSCLAD", .font = bold});
  layout.continueTable(head.id(), top);
}

// The posted documents of the phase's table, in date order from the first.
bool MoneyByDay::openWalk() {
  walk_.reset();
  const bool cash = money == 1 || money == 2, bank = money == 1 || money == 3;
  if (phase_ == 0 && cash) {
    walk_ = std::make_unique<ViewReader>(Kass().file());
    KassRecord posted{};
    posted.SPISANO = 1;
    walk_->order(KAS::BY_SPISANO).range(1, &posted);
  } else if (phase_ == 1 && bank) {
    walk_ = std::make_unique<ViewReader>(Bank().file());
    BankRecord posted{};
    posted.PROVODKA = 1;
    walk_->order(BAN::BY_PROVODKA).range(1, &posted);
  } else {
    return true;
  }
  return walk_->open() == Status::Ok;
}

// One document up to the period's end: before the period into the opening
// balance, within it into its day.
Computed MoneyByDay::step() {
  if (phase_ < 0) {
    opening_ = closing_ = Decimal(0);
    days_.clear();
    read_ = 0;
    computed_ = false;
    phase_ = 0;
    if (!openWalk()) return failed();
  }
  while (phase_ < 2) {
    if (walk_ && walk_->next()) {
      Date date;
      Byte direction = 0;
      Long vid = 0;
      Decimal sum;
      if (phase_ == 0) {
        const KassRecord& k = Kass().rec;
        date = k.DATEX, direction = k.ACTIONX, vid = k.VID, sum = k.SUMMA;
      } else {
        const BankRecord& b = Bank().rec;
        date = b.DATEX, direction = b.ACTIONX, vid = b.VID, sum = b.S1;
      }
      if (date <= end_) {
        ++read_;
        if (oneKind != 0 && vid != kind) return Computed::More;
        if (date < start_) {
          opening_ = opening_ + (direction == 1 ? -sum : sum);
          return Computed::More;
        }
        Day& day = days_[date.number()];
        if (direction == 1) day.expenses = day.expenses + sum;
        else day.receipts = day.receipts + sum;
        return Computed::More;
      }
    }
    if (walk_ && walk_->status() != Status::Ok && walk_->status() != Status::EndOfFile) return failed();
    ++phase_;
    if (phase_ < 2 && !openWalk()) return failed();
  }
  walk_.reset();
  return writeDays() ? Computed::Done : Computed::Failed;
}

// A walk that could not read its documents: no rows, told to the user.
Computed MoneyByDay::failed() {
  walk_.reset();
  phase_ = 2;
  days_.clear();
  computed_ = false;
  // Not printed either way: rows an emptying that fails too leaves are never
  // read.
  if (WorkFile().useFile() == Status::Ok) (void)WorkFile().file().empty();
  ui::message(" Не удалось выполнить операцию !", "Ошибка", ui::MessageIcon::Exclamation);
  return Computed::Failed;
}

// The days with movement into the work table, each with its balances.
bool MoneyByDay::writeDays() {
  auto& work = WorkFile();
  TableFile& file = work.file();
  WorkFileRecord& w = work.rec;
  bool ok = work.useFile() == Status::Ok && file.empty() == Status::Ok && file.stream() == Status::Ok;
  closing_ = opening_;
  const auto add = [&](Long date, const Day& day) {
    work.clear();
    w.DATE = date;
    w.OSNAL = closing_;
    w.PLUS = day.receipts;
    w.MINUS = day.expenses;
    w.OSSCLAD = day.receipts - day.expenses;
    closing_ = closing_ + day.receipts - day.expenses;
    w.OSBNAL = closing_;
    return file.add() == Status::Ok;
  };
  bool any = false;
  for (const auto& [date, day] : days_) {
    if (!ok) break;
    // A day whose documents add up to nothing either way has no row.
    if (day.receipts == Decimal(0) && day.expenses == Decimal(0)) continue;
    ok = add(date, day);
    any = true;
  }
  // A period without movement still shows its balance at both ends.
  if (ok && !any) ok = add(start_.number(), {}) && add(end_.number(), {});
  ok = file.flush() == Status::Ok && ok;
  days_.clear();
  if (!ok) {
    qCWarning(logProgram, "Report_ObrDS: %s", file.errorText().c_str());
    (void)file.empty();  // not printed either way, as above
    ui::message(" Не удалось выполнить операцию !", "Ошибка", ui::MessageIcon::Exclamation);
  }
  computed_ = ok;
  return ok;
}

Computation MoneyByDay::computation() {
  return {.step = [this] { return step(); },
          .text = "Расчет по документам -> 0",
          .status = [this] { return "Расчет по документам -> " + std::to_string(read_ / 100 * 100); }};
}

bool MoneyByDay::prepare() {
  if (phase_ < 0) {
    // Computed at once, without a window.
    while (step() == Computed::More) {
    }
  }
  if (!computed_) return false;
  title_ = std::string("Оборот ") +
           (money == 1   ? ""
            : money == 2 ? "наличных "
                         : "безналичных ") +
           "денежных средств за период с " + PeriodRange(start_, end_);
  openingLabel_ = "Входящий остаток на " + DateText(start_) + " г. :";
  closingLabel_ = "Исходящий остаток на " + DateText(end_) + " г. :";
  enterprise_ = FetchParty(Clients2(), SetUp().rec.PAY) ? Client2RequisitesLine(2) : std::string();
  return true;
}

bool MoneyByDay::record(ReportEngine& engine) {
  date_ = Date(WorkFile().rec.DATE);
  weekday_ = WeekDayName(date_, 1);
  engine.print(detail_);
  return true;
}

void Report_ObrDS() {
  ReportRun report({.title = "Оборот денег по дням",
                    .procedure = "Report_ObrDS",
                    .help = "MENU_VEDOM.htm",
                    .askPeriod = true});
  if (report.cancelled()) return;
  const FreshWorkFile workFile;
  RelationsOpen bankOpen(Bank().relations());
  TableOpen workOpen(WorkFile()), kassOpen(Kass()), ownOpen(Clients2()), setUpOpen(SetUp());
  LoadSetUp();
  MoneyByDay book(report.parameters().start, report.parameters().end);
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    FilterChoice(w, w, "В/Д", book.oneKind, book.kind, ActivityKindItems(OpeningDay::Hidden),
                                 {.check = "?LOC:FVD", .list = "?LOC:NVD"});
                    auto& money =
                        w.options(" Расчет по виду денежных средств ", &book.money, {.name = "?LOC:VID"});
                    money.radio("Все (выписки и касса)", "1");
                    money.radio("Наличные (касса)", "2");
                    money.radio("Безналичные (выписки из банка)", "3");
                  },
              .compute = book.computation(),
              .prepare = [&](ReportRunWindow&) { return book.prepare(); }});
}
