#include "reports/cash_book.h"

#include <algorithm>
#include <limits>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/person_name.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "platform/runtime/dev_log.h"
#include "platform/ui/messages.h"
#include "printing/number_in_words.h"
#include "printing/stock_form.h"
#include "reports/register_filters.h"
#include "reports/report_lines.h"
#include "shell/report_run.h"

using namespace report;

namespace {

// "1 января 2007": the book's title names the days in words.
std::string dayInWords(Date d) {
  return std::to_string(d.day()) + " " + MonthName(d, 1) + " " + std::to_string(d.year());
}

// The orders the walk reads, those up to the period's end, where it stops:
// counted against every order, the progress jumped to its end from wherever
// the period's last order left it.
long long ordersUpTo(Date end) {
  KassRecord low{}, high{};
  low.DATEX = Date(std::numeric_limits<int32_t>::min());
  high.DATEX = end;
  ViewReader orders(Kass().file());
  orders.order(KAS::BY_DATE).range(0, &low, &high);
  return orders.open() == Status::Ok ? orders.primary().recordsInRange() : 0;
}

}  // namespace

CashBook::CashBook(Date start, Date end)
    : enterprise(SetUp().rec.PAY),
      layout({.paper = kA4, .left = 600, .top = 400, .right = 450, .bottom = 500,
              .font = {.name = "MS Sans Serif", .size = 8}}),
      start_(start),
      end_(end),
      view_(std::make_unique<ViewReader>(WorkFile().file())),
      source_(*view_, [] { return WorkFile().file().records(); }) {
  // Rows are written in the book's order (by date, receipts before
  // expenses, by number) and read back as written: sorting them again took
  // a statement a row.
  title_ = "Кассовая книга за период с " + dayInWords(start) + " г. по " + dayInWords(end) + " г.";

  constexpr Mil width = 7218, x1 = 1100, x2 = 4000, x3 = 4900, x4 = 6050;
  const Font bold{.name = "MS Sans Serif", .size = 8, .bold = true};
  auto& page = layout.pageHeader(250);
  page.text("Лист ________", {width - 1500, 0, 1500, 190}, {.align = Align::Right});

  // As high as the heading's grid, whose foot is the first row's top rule.
  auto& head = layout.heading(1850);
  head.field(&title_, "s90", {0, 0, width, 280},
             {.name = "SDATE", .font = Font{.size = 11, .bold = true}, .align = Align::Center});
  head.text("Предприятие:", {0, 400, 1000, 190}, {.font = bold});
  // A long name with its requisites takes more lines and moves the rest down.
  head.wrap(&enterprise_, {1050, 400, width - 1050, 190}, {.name = "C1"});
  layout.flow(head.id());
  head.field(&openingLabel_, "s60", {0, 650, 3500, 190}, {.name = "LOC:S1", .font = bold});
  head.field(&opening_, "n-25.2~ руб.~", {3600, 650, 2500, 190}, {.name = "LOC:VSUMMA", .font = bold});
  head.field(&closingLabel_, "s60", {0, 850, 3500, 190}, {.name = "LOC:S2", .font = bold});
  head.field(&closing_, "n-25.2~ руб.~", {3600, 850, 2500, 190}, {.name = "LOC:ISUMMA", .font = bold});
  const Mil top = 1150;
  head.box({0, top, width, 700});
  for (Mil x : {x1, x2, x3, x4}) head.line({x, top, 0, 700});
  head.text("№ и дата", {0, top + 250, x1, 190}, {.font = bold, .align = Align::Center});
  head.wrapText("От кого получено или кому выдано", {x1 + 40, top + 150, x2 - x1 - 80, 190},
                {.font = bold, .align = Align::Center});
  head.text("№ к/счета", {x2, top + 250, x3 - x2, 190}, {.font = bold, .align = Align::Center});
  head.text("Приход (руб.)", {x3, top + 250, x4 - x3, 190}, {.font = bold, .align = Align::Center});
  head.text("Расход (руб.)", {x4, top + 250, width - x4, 190}, {.font = bold, .align = Align::Center});

  auto& row = layout.detail(420);
  row.field(&number_, "s20", {40, 20, x1 - 80, 190}, {.name = "LOC:SNOMER"});
  row.field(&date_, "d06.b", {40, 210, x1 - 80, 190}, {.name = "WOR:VKOLVO"});
  row.wrap(&party_, {x1 + 40, 20, x2 - x1 - 80, 190}, {.name = "CLI:NAME"});
  // The account whole: smaller type, then more lines that the row grows to.
  row.wrap(&account_, {x2 + 40, 20, x3 - x2 - 80, 190}, {.name = "LOC:QNAME", .minPoints = 6});
  row.field(&plus_, "n-20.2b", {x3 + 40, 20, x4 - x3 - 80, 190}, {.name = "LOC:SPLUS"});
  row.field(&minus_, "n-20.2b", {x4 + 40, 20, width - x4 - 80, 190}, {.name = "LOC:SMINUS"});
  row.line({0, 0, width, 0}, {.color = 0xc0c0c0});
  detail_ = row.id();

  // The totals, kept with the last row; the signatures, which may go on to
  // a page of their own.
  auto& foot = layout.closing(300);
  foot.line({0, 0, width, 0});
  foot.text("Итого за период", {x1 + 40, 40, x3 - x1 - 80, 190}, {.font = bold});
  foot.total(sum(&plus_), "n-20.2b", {x3 + 40, 40, x4 - x3 - 80, 190}, {.name = "TOTAL:SPLUS", .font = bold});
  foot.total(sum(&minus_), "n-20.2b", {x4 + 40, 40, width - x4 - 80, 190}, {.name = "TOTAL:SMINUS", .font = bold});
  foot.line({0, 270, width, 0});
  auto& sign = layout.closing(2000);
  sign.text("Кассир ________________", {0, 250, 2500, 190});
  sign.field(&cashier_, "s40", {2600, 250, 3000, 190}, {.name = "LOC:NKASSIR"});
  sign.text("Записи в кассовой книге проверил", {0, 600, 4000, 190});
  sign.text("и получил документы в количестве", {0, 800, 4000, 190});
  sign.text("Приходных:", {0, 1050, 1100, 190});
  sign.field(&receiptsInWords_, "s100", {1150, 1050, width - 1150, 190}, {.name = "LOC:KDOCPLUS"});
  sign.text("Расходных:", {0, 1250, 1100, 190});
  sign.field(&expensesInWords_, "s100", {1150, 1250, width - 1150, 190}, {.name = "LOC:KDOCMINUS"});
  sign.text("Главный бухгалтер __________________", {0, 1600, 3200, 190});
  sign.field(&accountant_, "s40", {3300, 1600, 3000, 190}, {.name = "LOC:NGLBUCH"});
  layout.continueTable(head.id(), top);
}

bool CashBook::beginCompute() {
  opening_ = closing_ = Decimal(0);
  receipts_ = expenses_ = 0;
  accounts_.clear();
  day_.clear();
  read_ = 0;
  total_ = ordersUpTo(end_);
  TableFile& file = WorkFile().file();
  if (WorkFile().useFile() != Status::Ok || file.empty() != Status::Ok || file.stream() != Status::Ok) return false;
  orders_ = std::make_unique<ViewReader>(Kass().file());
  orders_->order(KAS::BY_DATE);
  return orders_->open() == Status::Ok;
}

// One order: into the balances, and into the day's rows when it lies in
// the period.
Computed CashBook::computeStep() {
  if (!orders_->next()) return endCompute() ? Computed::Done : Computed::Failed;
  ++read_;
  const KassRecord& k = Kass().rec;
  if (k.DATEX > end_) return endCompute() ? Computed::Done : Computed::Failed;
  if (k.SPISANO == 0 || (oneEnterprise != 0 && k.PAY != enterprise) || (oneKind != 0 && k.VID != kind))
    return Computed::More;
  const Decimal amount = k.SUMMA;
  const Decimal signed_ = k.ACTIONX == 2 ? amount : k.ACTIONX == 1 ? -amount : Decimal(0);
  closing_ = closing_ + signed_;
  if (k.DATEX < start_) {
    opening_ = opening_ + signed_;
    return Computed::More;
  }
  if (k.ACTIONX == 2) ++receipts_;
  if (k.ACTIONX == 1) ++expenses_;
  if (!day_.empty() && k.DATEX != day_.front().date && !writeDay()) {
    orders_.reset();
    endCompute();
    return Computed::Failed;
  }
  Line line{.date = k.DATEX, .number = k.NOMER, .direction = k.ACTIONX, .amount = amount, .party = k.POTREB,
            .person = k.LIZ};
  if (!k.KS.isBlank()) {
    // Accounts are told apart as printed: whole.
    const std::string account = k.KS.str();
    auto at = std::find(accounts_.begin(), accounts_.end(), account);
    if (at == accounts_.end()) at = accounts_.insert(accounts_.end(), account);
    line.account = long(at - accounts_.begin()) + 1;
  }
  day_.push_back(line);
  return Computed::More;
}

// The orders of one day into the work table, receipts before expenses, each
// direction by number as the walk read them; false when a row could not be
// written (none of those queued then is).
bool CashBook::writeDay() {
  std::stable_sort(day_.begin(), day_.end(), [](const Line& a, const Line& b) { return a.direction > b.direction; });
  auto& work = WorkFile();
  WorkFileRecord& w = work.rec;
  for (const Line& l : day_) {
    work.clear();
    w.VKOLVO = Decimal(l.date.number());
    w.PKOLVO = Decimal(l.number);
    w.RKOLVO = Decimal(l.party);
    // The amount kept exact, in a decimal column.
    w.PLUS = l.amount;
    w.RSCLAD = Decimal(l.direction);
    w.COUNT = l.person;
    if (l.account != 0) w.RNAL = Decimal(l.account);
    // Added many rows to a statement.
    if (work.file().queueAdd() != Status::Ok) {
      work.file().dropAdds();
      day_.clear();
      return false;
    }
  }
  day_.clear();
  return true;
}

bool CashBook::endCompute() {
  TableFile& file = WorkFile().file();
  bool ok = orders_ && (orders_->status() == Status::Ok || orders_->status() == Status::EndOfFile);
  // The last day's rows; none after a failure.
  ok = ok && writeDay() && file.flushAdds() == Status::Ok;
  file.dropAdds();
  orders_.reset();
  ok = file.flush() == Status::Ok && ok;
  if (!ok) {
    // A book missing an order while its balances count it must never pass
    // for a whole one.
    qCWarning(logProgram, "Report_KBook: %s", file.errorText().c_str());
    // Not printed either way: rows an emptying that fails too leaves are
    // never read.
    (void)file.empty();
    ui::message(" Не удалось выполнить операцию !", "Ошибка", ui::MessageIcon::Exclamation);
  }
  return ok;
}

Computation CashBook::computation() {
  bool begun = false;
  return {.step =
              [this, begun]() mutable {
                if (!begun) {
                  begun = true;
                  if (!beginCompute()) {
                    orders_.reset();
                    endCompute();
                    return Computed::Failed;
                  }
                }
                return computeStep();
              },
          .percent = [this] { return total_ > 0 ? int(std::min<long long>(99, read_ * 100 / total_)) : 0; }};
}

bool CashBook::prepare() {
  parties_.clear();
  persons_.clear();
  NumberInWords(receipts_, receiptsInWords_, 100);
  NumberInWords(expenses_, expensesInWords_, 100);
  enterprise_ = FetchParty(Clients2(), oneEnterprise != 0 ? enterprise : SetUp().rec.PAY)
                    ? Client2RequisitesLine(2)
                    : std::string();
  openingLabel_ = "Входящий остаток на " + DateText(start_) + " г. :";
  closingLabel_ = "Исходящий остаток на " + DateText(end_) + " г. :";
  accountant_ = PersonNameByNumber(SetUp().rec.L1, 1, 1).str();
  cashier_ = PersonNameByNumber(SetUp().rec.L_KA, 1, 1).str();
  return true;
}

void CashBook::row() {
  const WorkFileRecord& w = WorkFile().rec;
  plus_ = minus_ = Decimal(0);
  number_.clear();
  const long direction = long(Decimal(w.RSCLAD).toDouble());
  const std::string nomer = std::to_string(long(Decimal(w.PKOLVO).toDouble()));
  if (direction == 1) {
    number_ = "Расх.орд. " + nomer;
    minus_ = w.PLUS;
  } else if (direction == 2) {
    number_ = "Прих.орд. " + nomer;
    plus_ = w.PLUS;
  }
  date_ = Date(Long(Decimal(w.VKOLVO).toDouble()));
  const long account = long(Decimal(w.RNAL).toDouble());
  account_ = account >= 1 && account <= long(accounts_.size()) ? accounts_[size_t(account - 1)] : std::string();
  // The person who paid or received the money above the counterparty. The
  // book names the same few parties and persons on many rows: each is read
  // once a run.
  const Long number = Long(Decimal(w.RKOLVO).toDouble());
  auto party = parties_.find(number);
  if (party == parties_.end()) {
    FetchParty(Clients(), number);
    party = parties_.emplace(number, Clients().rec.PAY.str()).first;
  }
  auto person = persons_.find(w.COUNT);
  if (person == persons_.end()) person = persons_.emplace(w.COUNT, PersonNameByNumber(w.COUNT, 1, 1).str()).first;
  party_ = party->second;
  if (!person->second.empty()) party_ = person->second + (party_.empty() ? "" : "\r\n" + party_);
}

bool CashBook::record(ReportEngine& engine) {
  row();
  engine.print(detail_);
  return true;
}

void Report_KBook(const ThreadParams&) {
  ReportRun report({.title = "Кассовая книга", .procedure = "Report_KBook", .askPeriod = true});
  if (report.cancelled()) return;
  const Date start = report.parameters().start, end = report.parameters().end;
  const FreshWorkFile workFile;
  RelationsOpen clientsOpen(Clients().relations());
  TableOpen workOpen(WorkFile());
  // Opened ahead of the walk; one that does not open has told the user: a
  // walk over it then fails and says so, a name read from it shows blank.
  for (TableObject* t : std::initializer_list<TableObject*>{&SetUp(), &Liza(), &Kass(), &Clients2()})
    (void)t->useFile();
  LoadSetUp();
  CashBook book(start, end);
  report.run(book.layout, book.source(), [&](ReportEngine& e) { return book.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    w.setUserText("Кассовая книга за период с " + PeriodRange(start, end));
                    auto& filter = w.group(" Фильтр ");
                    FilterChoice(w, filter, "Предприятие", book.oneEnterprise, book.enterprise, OwnEnterpriseItems(),
                                 {.check = "?LOC:F1", .list = "?LOC:N1"});
                    FilterChoice(w, filter, "Вид  деятельности", book.oneKind, book.kind,
                                 ActivityKindItems(OpeningDay::Hidden), {.check = "?LOC:F2", .list = "?LOC:N2"});
                  },
              .compute = book.computation(),
              .prepare = [&](ReportRunWindow&) { return book.prepare(); }});
}
