/*
 * Gathers a counterparty's operations from four document tables into the thread's work file, adds
 * up the debt before and after the period, and prints both as an act. ReportAktClient2 opens the
 * tables and builds a ReconciliationAct, whose prepare runs ComputeReconciliation before the rows
 * are printed; record then fills what a row cannot take straight from the work record. WorkFile's
 * buffer is shared by both stages: ActRows writes through it and the layout's fields point into
 * it. The counterparty and settings buffers must likewise be loaded before the parts that read
 * them.
 */
#include "directories/reconciliation_act.h"

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/requisites_line.h"
#include "core/tables.h"
#include "core/work_date.h"
#include "core/work_files.h"
#include "directories/counterparty_filters.h"
#include "platform/runtime/dev_log.h"
#include "platform/runtime/value_text.h"
#include "platform/ui/messages.h"
#include "platform/ui/table_items.h"
#include "shell/report_run.h"

using namespace report;

namespace {

std::string dateText(Date d) {
  // Blanks are stripped because the date is joined into the title and the debt labels.
  return std::string(stripBlanks(displayText("d06.b", ValueKind::Date, std::to_string(d.number()))));
}

// " предприятия" for a debt of the enterprise's, " контрагента" for the
// counterparty's, nothing when square.
const char* side(const Decimal& balance) {
  if (balance > Decimal(0)) return " предприятия";
  if (balance < Decimal(0)) return " контрагента";
  return "";
}

// One operation of the counterparty, as each document table gives it.
struct Operation {
  Date date;
  Byte direction = 0;
  Decimal sum;
  Long vid = 0;
  bool posted = false;
  Byte type = 0;
  Long number = 0;
  std::string text;
};

// Walks the operations of one table and hands them on; false when a row
// could not be written.
class ActRows {
 public:
  // The balances are kept by reference and added to as operations pass, so they must start at zero
  // and outlive this object.
  ActRows(Date start, Date end, bool oneKind, Long kind, ReconciliationBalances& b)
      : start_(start), end_(end), oneKind_(oneKind), kind_(kind), b_(b) {}

  // Counts the operation and writes its row when it lies in the period.
  bool take(const Operation& op) {
    // True here means "passed over", not "written": unposted operations, other kinds and those
    // after the period touch neither balance and get no row.
    if (!op.posted || (oneKind_ && op.vid != kind_) || op.date > end_) return true;
    // Direction 1 lowers the balance and any other value raises it. The closing balance takes
    // every operation up to the end, the opening one only those before the start, so closing
    // equals opening plus the rows' PLUS less their MINUS. With 500 incoming before the start and
    // 200 of direction 1 inside the period, opening is 500, closing is 300 and the row shows 200
    // in MINUS.
    const Decimal signed_ = op.direction == 1 ? -op.sum : op.sum;
    b_.closing = b_.closing + signed_;
    if (op.date < start_) {
      b_.opening = b_.opening + signed_;
      return true;
    }
    auto& work = WorkFile();
    WorkFileRecord& w = work.rec;
    work.clear();
    w.TYPE = op.type;
    w.DATE = op.date.number();
    w.COUNT = op.number;
    w.NAME = op.text;
    w.PLUS = op.direction != 1 ? op.sum : Decimal(0);
    w.MINUS = op.direction == 1 ? op.sum : Decimal(0);
    // Counted before the add is known to succeed; the count is consulted only when every write
    // went well.
    ++rows_;
    return work.file().add() == Status::Ok;
  }
  long rows() const { return rows_; }

 private:
  Date start_, end_;
  bool oneKind_;
  Long kind_;
  ReconciliationBalances& b_;
  long rows_ = 0;
};

// The records of `table` whose counterparty is `client`, in its key on the
// counterparty; `stop` ends the walk early (the date orders of the cash,
// bank and debt keys).
template <class R>
bool walk(Table<R>& table, int key, Long client, const std::function<Operation(const R&)>& read,
          const std::function<bool(const R&)>& stop, ActRows& rows) {
  ViewReader view(table.file());
  table.clear();
  // The counterparty has to be in the record before the view opens, since the range on the key's
  // first field takes its value from there.
  table.rec.POTREB = client;
  view.order(key).range(1);
  if (view.open() != Status::Ok) return false;
  while (view.next()) {
    // Stopping early leaves the view's status at Ok, while running out of records gives EndOfFile.
    // Both count as a complete walk below; another status means that operations may be lacking,
    // and the walk fails.
    if (stop && stop(table.rec)) break;
    if (!rows.take(read(table.rec))) return false;
  }
  return view.status() == Status::Ok || view.status() == Status::EndOfFile;
}

}  // namespace

bool ComputeReconciliation(Long client, Date start, Date end, bool oneKind, Long kind,
                           ReconciliationBalances& balances) {
  // Reset first, because the act may be computed into the same balances more than once and ActRows
  // only adds to them.
  balances = {};
  auto& work = WorkFile();
  TableFile& file = work.file();
  ActRows rows(start, end, oneKind, kind, balances);
  const auto after = [end](Date d) { return d > end; };
  // The file is opened, emptied of earlier rows and then put into stream mode, in that order. The
  // first failure skips the remaining steps and, through `ok`, the walks below.
  bool ok = work.useFile() == Status::Ok && file.empty() == Status::Ok && file.stream() == Status::Ok;
  // The stock documents get no stop condition, so the walk reads all of the counterparty's
  // documents and leaves it to take() to drop those dated after the end.
  ok = ok &&
       walk<ShetRecord>(
           Shet(), SHE::BY_POTREB, client,
           [](const ShetRecord& s) {
             return Operation{s.DATE_N, s.ACTIONX, s.S1, s.VID, s.SPISANO != 0, 1, s.NOMER_N, s.OSNOVA.str()};
           },
           {}, rows);
  // From here on the key runs by date within the counterparty, so the first record past the end
  // finishes the walk. Without that order the stop would lose operations.
  ok = ok && walk<KassRecord>(
                 Kass(), KAS::BY_POTREB, client,
                 [](const KassRecord& k) {
                   return Operation{k.DATEX,        k.ACTIONX, k.SUMMA, k.VID,
                                    k.SPISANO != 0, 2,         k.NOMER, k.OSNOVA_1.str()};
                 },
                 [&](const KassRecord& k) { return after(k.DATEX); }, rows);
  // The posted flag of bank statements and debts is PROVODKA, where the two tables above use
  // SPISANO.
  ok = ok &&
       walk<BankRecord>(
           Bank(), BAN::BY_POTREB, client,
           [](const BankRecord& b) {
             return Operation{b.DATEX, b.ACTIONX, b.S1, b.VID, b.PROVODKA != 0, 3, b.NOMER, b.REMARK.str()};
           },
           [&](const BankRecord& b) { return after(b.DATEX); }, rows);
  ok = ok &&
       walk<FallRecord>(
           Fall(), FAL::BY_POTREB, client,
           [](const FallRecord& f) {
             return Operation{f.DATEX, f.ACTIONX, f.S1, f.VID, f.PROVODKA != 0, 4, f.NOMER, f.REMARK.str()};
           },
           [&](const FallRecord& f) { return after(f.DATEX); }, rows);
  // No rows does not mean no debt: operations before the start change the balances without being
  // written. The placeholder then stands alone, its sums zero after the clear, under labels that
  // may show an amount.
  if (ok && rows.rows() == 0) {
    // An act without operations still shows its period.
    work.clear();
    work.rec.DATE = end.number();
    work.rec.TYPE = 5;
    ok = file.add() == Status::Ok;
  }
  // The flush stands first in the condition so that it runs even after a failure, ending the
  // stream begun above; its own failure also fails the act.
  ok = file.flush() == Status::Ok && ok;
  if (!ok) {
    // An act missing an operation must never pass for a whole one. It is not
    // printed either way: rows an emptying that fails too leaves are never read.
    (void)file.empty();
    qCWarning(logProgram, "ReportAktClient2: %s", file.errorText().c_str());
    ui::message(" Не удалось выполнить операцию !", "Ошибка", ui::MessageIcon::Exclamation);
  }
  return ok;
}

// The layout is given addresses of this object's members and of the work record, so the object
// must stay where it was built until printing ends. view_ is declared ahead of source_ because
// source_ binds to *view_ during initialization.
ReconciliationAct::ReconciliationAct(Long client, Date start, Date end, Date reportDate)
    : layout({.paper = kA4,
              .left = 600,
              .top = 500,
              .right = 450,
              .bottom = 500,
              .font = {.name = "MS Sans Serif", .size = 8}}),
      client_(client),
      start_(start),
      end_(end),
      reportDate_(reportDate),
      view_(std::make_unique<ViewReader>(WorkFile().file())),
      source_(*view_, [] { return WorkFile().file().records(); }) {
  title_ = "Акт сверки расчетов за период c " + dateText(start) + " г. по " + dateText(end) + " г.";
  auto& clients = Clients();
  // The fetched record must stay in the Clients buffer after construction, as prepare reads HOME
  // from it. On a failed fetch the buffer is cleared, so no earlier counterparty shows through and
  // the lines stay blank.
  if (FetchByNumber(clients, client) == Status::Ok) {
    clientLine_ = ClientRequisitesLine(2);
    address_ = clients.rec.ADRESS.str();
  } else {
    clients.clear();
  }
  auto& own = Clients2();
  // The enterprise's number comes from the settings, so LoadSetUp has to run before the act is
  // built.
  if (FetchByNumber(own, SetUp().rec.PAY) == Status::Ok) enterpriseLine_ = Client2RequisitesLine(2);
  // Rows are written table by table, so this order is what mixes them by date. Within one day a
  // waybill (type 1) precedes a cash order (type 2), and equal types go by document number.
  view_->orderBy({{WOR::DATE}, {WOR::TYPE}, {WOR::COUNT}});

  constexpr Mil width = 7218;
  const Font bold{.name = "MS Sans Serif", .size = 8, .bold = true};
  auto& page = layout.pageHeader(2150);
  page.field(&title_, "s120", {0, 0, width, 280},
             {.name = "LOC:TITLE", .font = Font{.size = 11, .bold = true}, .align = Align::Center});
  page.text("Предприятие:", {0, 400, 1000, 190}, {.font = bold});
  page.field(&enterpriseLine_, "s250", {1050, 400, 4500, 190}, {.name = "LOC:NENTERPRISE"});
  clientCaption_ = page.text("Контрагент:", {0, 600, 1000, 190}, {.font = bold});
  page.field(&clientLine_, "s250", {1050, 600, 4500, 190}, {.name = "LOC:NCLIENT"});
  page.text("Адрес:", {0, 800, 1000, 190}, {.font = bold});
  page.field(&address_, "s120", {1050, 800, 4500, 190}, {.name = "LOC:NADRESS"});
  page.text("Дата:", {5800, 400, 600, 190}, {.font = bold});
  page.field(&dateStamp_, "s10", {6400, 400, 818, 190}, {.name = "LOC:DATE"});
  page.text("Время:", {5800, 600, 600, 190}, {.font = bold});
  page.field(&timeStamp_, "s8", {6400, 600, 818, 190}, {.name = "LOC:TIME"});
  page.field(&openingLabel_, "s80", {0, 1050, 4200, 190}, {.name = "LOC:OPENING", .font = bold});
  page.field(&opening_, "n-24.2~ руб.~", {4300, 1050, 2900, 190}, {.name = "LOC:S1", .font = bold});
  page.field(&closingLabel_, "s80", {0, 1250, 4200, 190}, {.name = "LOC:CLOSING", .font = bold});
  page.field(&closing_, "n-24.2~ руб.~", {4300, 1250, 2900, 190}, {.name = "LOC:S2", .font = bold});
  // The column heads, ruled.
  const Mil top = 1550, x1 = 800, x2 = 1600, x3 = 2700, x4 = 3850, x5 = 5000;
  page.box({0, top, width, 560});
  for (Mil x : {x1, x2, x3, x5}) page.line({x, top, 0, 560});
  // The line between receipts and expenses covers only the lower half, because the sum heading
  // above spans both columns, from 2700 to 5000.
  page.line({x4, top + 280, 0, 280});
  page.line({x3, top + 280, x5 - x3, 0});
  page.text("Дата", {0, top + 180, x1, 190}, {.font = bold, .align = Align::Center});
  page.text("№ докум.", {x1, top + 180, x2 - x1, 190}, {.font = bold, .align = Align::Center});
  page.text("Вид", {x2, top + 80, x3 - x2, 190}, {.font = bold, .align = Align::Center});
  page.text("операции", {x2, top + 300, x3 - x2, 190}, {.font = bold, .align = Align::Center});
  page.text("Сумма", {x3, top + 50, x5 - x3, 190}, {.font = bold, .align = Align::Center});
  page.text("Приход", {x3, top + 320, x4 - x3, 190}, {.font = bold, .align = Align::Center});
  page.text("Расход", {x4, top + 320, x5 - x4, 190}, {.font = bold, .align = Align::Center});
  page.text("Примечание", {x5, top + 180, width - x5, 190}, {.font = bold, .align = Align::Center});

  // COUNT, PLUS, MINUS and NAME print directly from the work record as each row is read. The date
  // and the kind need converting first, so they go through members that record sets.
  WorkFileRecord& w = WorkFile().rec;
  auto& row = layout.detail(230);
  row.field(&rowDate_, "d06.b", {40, 20, x1 - 80, 190}, {.name = "WOR:DATE", .align = Align::Center});
  row.field(&w.COUNT, "n_10b", {x1 + 40, 20, x2 - x1 - 80, 190}, {.name = "WOR:COUNT"});
  row.field(&kindOfRow_, "s20", {x2 + 40, 20, x3 - x2 - 80, 190}, {.name = "LOC:VDOC"});
  row.field(&w.PLUS, "n-18.2b", {x3 + 40, 20, x4 - x3 - 80, 190}, {.name = "WOR:PLUS"});
  row.field(&w.MINUS, "n-18.2b", {x4 + 40, 20, x5 - x4 - 80, 190}, {.name = "WOR:MINUS"});
  row.field(&w.NAME, "s100", {x5 + 40, 20, width - x5 - 80, 190}, {.name = "WOR:NAME"});
  row.line({0, 230, width, 0}, {.color = 0xc0c0c0});
  detail_ = row.id();

  // The totals once, under the last row, and the signatures.
  auto& foot = layout.closing(900);
  foot.line({0, 0, width, 0});
  foot.text("Всего", {x2 + 40, 40, x3 - x2 - 80, 190}, {.font = bold});
  // The totals add the same record fields the rows print, so they cover the period only and not
  // the opening debt; the placeholder row adds zero.
  foot.total(sum(&w.PLUS), "n-18.2b", {x3 + 40, 40, x4 - x3 - 80, 190}, {.name = "TOTAL:PLUS", .font = bold});
  foot.total(sum(&w.MINUS), "n-18.2b", {x4 + 40, 40, x5 - x4 - 80, 190},
             {.name = "TOTAL:MINUS", .font = bold});
  foot.line({0, 270, width, 0});
  foot.text("Главный бухгалтер", {0, 650, 1500, 190});
  foot.line({1500, 820, 2000, 0});
  foot.text("От контрагента", {4000, 650, 1200, 190});
  foot.line({5200, 820, 2000, 0});
}

bool ReconciliationAct::prepare() {
  // oneKind and kind are read now rather than in the constructor, since the run's window can
  // change them in between.
  if (!ComputeReconciliation(client_, start_, end_, oneKind != 0, kind, balances_)) return false;
  // The amounts lose their sign because the label carries it: a balance of -1250.00 prints as
  // 1250.00 beside "Входящий долг контрагента".
  opening_ = balances_.opening.abs();
  closing_ = balances_.closing.abs();
  openingLabel_ = std::string("Входящий долг") + side(balances_.opening) + " на " + dateText(start_) + " г.:";
  closingLabel_ = std::string("Исходящий долг") + side(balances_.closing) + " на " + dateText(end_) + " г.:";
  if (Clients().rec.HOME != 0) layout.setText(clientCaption_, "Предприятие:");
  dateStamp_ = dateText(reportDate_);
  timeStamp_ = displayText("t4", ValueKind::Time, std::to_string(Time::now().value()));
  return true;
}

bool ReconciliationAct::record(ReportEngine& engine) {
  static const char* const kinds[] = {"", "Накладная", "Касса", "Банк", "Долги"};
  const WorkFileRecord& w = WorkFile().rec;
  // The range check keeps the index inside the array and leaves the kind blank for the
  // placeholder's type 5.
  kindOfRow_ = w.TYPE >= 1 && w.TYPE <= 4 ? kinds[w.TYPE] : "";
  rowDate_ = Date(w.DATE);
  engine.print(detail_);
  return true;
}

void ReportAktClient2(const ReconciliationActRequest& asked) {
  Date start = asked.start, end = asked.end;
  const Date reportDate = GetWorkDate();
  ReportRun report({.title = "Акт сверки по операциям за период",
                    .shortTitle = "Акт сверки по операциям",
                    .procedure = "ReportAktClient2",
                    .askPeriod = true,
                    .start = start,
                    .end = end});
  // Leaving here on a cancel comes before any table is opened or the work file is made.
  if (report.cancelled()) return;
  // The period confirmed in the window replaces the one the caller offered.
  start = report.parameters().start;
  end = report.parameters().end;

  // Declared ahead of the table openings and the act, so it is destroyed after them and the work
  // file outlasts its users.
  const FreshWorkFile workFile;
  RelationsOpen bankOpen(Bank().relations());
  TableOpen workOpen(WorkFile());
  // Opened ahead of the walk; one that does not open has told the user: a
  // walk over it then fails and says so, a name read from it shows blank.
  for (TableObject* t :
       std::initializer_list<TableObject*>{&Fall(), &Kass(), &Shet(), &Clients(), &Clients2()})
    (void)t->useFile();
  auto& vid = Vid();
  TableOpen vidOpen(vid);
  LoadSetUp();

  ReconciliationAct act(asked.counterparty, start, end, reportDate);
  // A kind passed by the caller only presets the window's controls; with 0 the act starts with all
  // operations.
  if (asked.kind != 0) {
    act.oneKind = 1;
    act.kind = asked.kind;
  }
  const auto kinds =
      ui::tableItems(vid, {.key = VID::BY_PRIORITET, .text = VID::NAME, .value = VID::NUMBER, .icon = [&] {
                             // Read from the Vid buffer for the item being built: a kind with an
                             // end date gets the mark.
                             return vid.rec.DATE_E.isNull() ? "" : "emblem-unreadable";
                           }});
  report.run(act.layout, act.source(), [&](ReportEngine& e) { return act.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    w.setUserText("Акт сверки по операциям");
                    auto& line = w.row();
                    auto& one = line.check("В/Д", &act.oneKind, {.name = "?LOC:FVD"});
                    auto& kindList = line.dropList(
                        &act.kind, kinds, {.name = "?LOC:NVD", .disabled = act.oneKind == 0, .width = 160});
                    // The list follows the check box. A kind left chosen while the box is off has
                    // no effect, as the filter looks at oneKind first.
                    w.onAccepted(one, [&] { kindList.enable(act.oneKind != 0); });
                  },
              .prepare =
                  [&](ReportRunWindow& w) {
                    w.setPctText("Расчет по документам ...");
                    ui::WaitCursor wait;
                    return act.prepare();
                  }});
}
