#include "reports/cash_book.h"

#include <algorithm>
#include <limits>

#include "core/calendar_words.h"
#include "core/load_setup.h"
#include "core/person_name.h"
#include "core/program_state.h"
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

const TableDesc CashBookLineTable{
    .label = "CashBookLine",
    .prefix = "CBL",
    .file = {},  // the thread's work file
    .recordLength = 4 + 4 + 1 + 7 + 4 + 4 + 4,
    .structSize = sizeof(CashBookLineRecord),
    .fields =
        {
            field("DATEX", &CashBookLineRecord::DATEX),
            field("NOMER", &CashBookLineRecord::NOMER),
            field("ACTIONX", &CashBookLineRecord::ACTIONX),
            field("SUMMA", &CashBookLineRecord::SUMMA),
            field("POTREB", &CashBookLineRecord::POTREB),
            field("LIZ", &CashBookLineRecord::LIZ),
            field("ACCOUNT", &CashBookLineRecord::ACCOUNT),
        },
    .keys = {},  // read back in the order written
};

namespace {

// "1 января 2007": the book's title names the days in words.
std::string dayInWords(Date d) {
  return std::to_string(d.day()) + " " + MonthName(d, 1) + " " + std::to_string(d.year());
}

}  // namespace

CashBook::CashBook(Date start, Date end)
    : enterprise(SetUp().rec.PAY),
      layout({.paper = kA4,
              .left = 600,
              .top = 400,
              .right = 450,
              .bottom = 500,
              .font = {.name = "MS Sans Serif", .size = 8}}),
      start_(start),
      end_(end),
      lines_(std::make_unique<TableFile>(CashBookLineTable, &line_)),
      // The lines' table in the work file the run named for this thread.
      view_((lines_->setNameHook([] { return WorkFileName; }), std::make_unique<ViewReader>(*lines_))),
      source_(*view_, [this] { return lines_->records(); }) {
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
  row.field(&date_, "d06.b", {40, 210, x1 - 80, 190}, {.name = "CBL:DATEX"});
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
  foot.total(sum(&minus_), "n-20.2b", {x4 + 40, 40, width - x4 - 80, 190},
             {.name = "TOTAL:SMINUS", .font = bold});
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

// The balance before the period: its orders summed by SQLite, split by
// direction, posting and the filters' fields, rather than read one by one
// from the file's first order.
bool CashBook::openingBalance() {
  KassRecord low{}, high{};
  low.DATEX = Date(std::numeric_limits<int32_t>::min());
  high.DATEX = Date(start_.number() - 1);
  ViewReader before(Kass().file());
  before.order(KAS::BY_DATE).range(0, &low, &high);
  if (before.open() != Status::Ok) return false;
  std::vector<int> by{KAS::ACTIONX, KAS::SPISANO};
  const int enterpriseAt = oneEnterprise != 0 ? int(by.size()) : -1;
  if (enterpriseAt >= 0) by.push_back(KAS::PAY);
  const int kindAt = oneKind != 0 ? int(by.size()) : -1;
  if (kindAt >= 0) by.push_back(KAS::VID);
  std::vector<TableFile::FieldSums> sums;
  if (before.primary().sumsInRange(KAS::SUMMA, by, sums) != Status::Ok) return false;
  for (const TableFile::FieldSums& g : sums) {
    if (g.values[1] == 0 || (enterpriseAt >= 0 && g.values[size_t(enterpriseAt)] != enterprise) ||
        (kindAt >= 0 && g.values[size_t(kindAt)] != kind))
      continue;
    if (g.values[0] == 2) opening_ = opening_ + g.total;
    if (g.values[0] == 1) opening_ = opening_ - g.total;
  }
  closing_ = opening_;
  return true;
}

bool CashBook::beginCompute() {
  opening_ = closing_ = Decimal(0);
  receipts_ = expenses_ = 0;
  accounts_.clear();
  accountNumbers_.clear();
  partiesNamed_.clear();
  day_.clear();
  read_ = total_ = 0;
  if (lines_->open() != Status::Ok || lines_->empty() != Status::Ok || lines_->stream() != Status::Ok)
    return false;
  if (!openingBalance()) return false;
  // The period's orders, read in the fields the book takes of them.
  KassRecord low{}, high{};
  low.DATEX = start_;
  high.DATEX = end_;
  orders_ = std::make_unique<ViewReader>(Kass().file());
  orders_->order(KAS::BY_DATE)
      .range(0, &low, &high)
      .fields(Kass().file(), {KAS::DATEX, KAS::NOMER, KAS::PAY, KAS::POTREB, KAS::VID, KAS::SUMMA,
                              KAS::ACTIONX, KAS::KS, KAS::LIZ, KAS::SPISANO});
  if (orders_->open() != Status::Ok) return false;
  // The progress goes by the orders the walk reads.
  total_ = orders_->primary().recordsInRange();
  return true;
}

// One order of the period: into the balance, and into the day's rows.
Computed CashBook::computeStep() {
  if (!orders_->next()) return endCompute() ? Computed::Done : Computed::Failed;
  ++read_;
  const KassRecord& k = Kass().rec;
  if (k.SPISANO == 0 || (oneEnterprise != 0 && k.PAY != enterprise) || (oneKind != 0 && k.VID != kind))
    return Computed::More;
  const Decimal amount = k.SUMMA;
  if (k.ACTIONX == 2) {
    closing_ = closing_ + amount;
    ++receipts_;
  } else if (k.ACTIONX == 1) {
    closing_ = closing_ - amount;
    ++expenses_;
  }
  if (!day_.empty() && k.DATEX != day_.front().date && !writeDay()) {
    orders_.reset();
    endCompute();
    return Computed::Failed;
  }
  Line line{.date = k.DATEX,
            .number = k.NOMER,
            .direction = k.ACTIONX,
            .amount = amount,
            .party = k.POTREB,
            .person = k.LIZ};
  if (!k.KS.isBlank()) {
    // Accounts are told apart as printed: whole (by their stored bytes,
    // each turned into its text once).
    auto [at, added] = accountNumbers_.try_emplace(std::string(k.KS.bytes()), Long(accounts_.size()) + 1);
    if (added) accounts_.push_back(k.KS.str());
    line.account = at->second;
  }
  if (k.POTREB != 0) partiesNamed_.insert(k.POTREB);
  day_.push_back(line);
  return Computed::More;
}

// The orders of one day into the work table, receipts before expenses, each
// direction by number as the walk read them; false when a row could not be
// written (none of those queued then is).
bool CashBook::writeDay() {
  std::stable_sort(day_.begin(), day_.end(),
                   [](const Line& a, const Line& b) { return a.direction > b.direction; });
  for (const Line& l : day_) {
    line_ = {.DATEX = l.date,
             .NOMER = l.number,
             .ACTIONX = l.direction,
             .SUMMA = l.amount,
             .POTREB = l.party,
             .LIZ = l.person,
             .ACCOUNT = l.account};
    // Added many rows to a statement.
    if (lines_->queueAdd() != Status::Ok) {
      lines_->dropAdds();
      day_.clear();
      return false;
    }
  }
  day_.clear();
  return true;
}

bool CashBook::endCompute() {
  TableFile& file = *lines_;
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

// The names of the parties the lines name, read in one statement: one
// look-up a party took thousands of statements in a busy year. One not read
// here (a failure, a party gone) is looked up alone when its row asks.
void CashBook::readParties() {
  parties_.clear();
  if (partiesNamed_.empty()) return;
  const std::vector<int64_t> numbers(partiesNamed_.begin(), partiesNamed_.end());
  ClientsRecord c{};
  TableFile file(ClientsTable, &c);
  if (const Database* db = Clients().file().database()) file.setMainPath(db->path());
  file.readFields({CLI::NOMER, CLI::PAY});
  if (file.open() != Status::Ok) return;
  (void)file.getEach(CLI::BY_NUMBER, numbers, [&] { parties_.try_emplace(c.NOMER, c.PAY.str()); });
}

bool CashBook::prepare() {
  readParties();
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
  const CashBookLineRecord& l = line_;
  plus_ = minus_ = Decimal(0);
  number_.clear();
  if (l.ACTIONX == 1) {
    number_ = "Расх.орд. " + std::to_string(l.NOMER);
    minus_ = l.SUMMA;
  } else if (l.ACTIONX == 2) {
    number_ = "Прих.орд. " + std::to_string(l.NOMER);
    plus_ = l.SUMMA;
  }
  date_ = l.DATEX;
  account_ = l.ACCOUNT >= 1 && size_t(l.ACCOUNT) <= accounts_.size() ? accounts_[size_t(l.ACCOUNT - 1)]
                                                                     : std::string();
  // The person who paid or received the money above the counterparty. The
  // book names the same few parties and persons on many rows: each is read
  // once a run.
  auto party = parties_.find(l.POTREB);
  if (party == parties_.end()) {
    FetchParty(Clients(), l.POTREB);
    party = parties_.emplace(l.POTREB, Clients().rec.PAY.str()).first;
  }
  auto person = persons_.find(l.LIZ);
  if (person == persons_.end()) person = persons_.emplace(l.LIZ, PersonNameByNumber(l.LIZ, 1, 1).str()).first;
  party_ = party->second;
  if (!person->second.empty()) party_ = person->second + (party_.empty() ? "" : "\r\n" + party_);
}

bool CashBook::record(ReportEngine& engine) {
  row();
  engine.print(detail_);
  return true;
}

void Report_KBook() {
  ReportRun report({.title = "Кассовая книга", .procedure = "Report_KBook", .askPeriod = true});
  if (report.cancelled()) return;
  const Date start = report.parameters().start, end = report.parameters().end;
  const FreshWorkFile workFile;
  RelationsOpen clientsOpen(Clients().relations());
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
                    FilterChoice(w, filter, "Предприятие", book.oneEnterprise, book.enterprise,
                                 OwnEnterpriseItems(), {.check = "?LOC:F1", .list = "?LOC:N1"});
                    FilterChoice(w, filter, "Вид  деятельности", book.oneKind, book.kind,
                                 ActivityKindItems(OpeningDay::Hidden),
                                 {.check = "?LOC:F2", .list = "?LOC:N2"});
                  },
              .compute = book.computation(),
              .prepare = [&](ReportRunWindow&) { return book.prepare(); }});
}
