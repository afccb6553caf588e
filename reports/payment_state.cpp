#include "reports/payment_state.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "core/load_setup.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "platform/store/view_reader.h"
#include "platform/ui/messages.h"
#include "reports/report_lines.h"
#include "reports/stock_register.h"
#include "shell/report_run.h"

using namespace report;

namespace {

const Font kText{.name = "MS Sans Serif", .size = 8};
const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};
const Font kBoldCell{.name = "MS Sans Serif", .size = 7, .bold = true};
const char* const kAmount = "n-18.2b";

// The payments of `document` in `view` (ordered on its link, open): those
// of the document's direction are paid back, the others paid for it.
template <class R>
bool payments(ViewReader& view, const R& key, Table<R>& table, Byte direction, Decimal& total,
              const std::function<bool(const R&)>& posted, const std::function<const Decimal(const R&)>& amount,
              const std::function<Byte(const R&)>& action) {
  total = Decimal(0);
  view.range(1, &key);
  view.reset();
  while (view.next()) {
    if (!posted(table.rec)) continue;
    total += action(table.rec) == direction ? -amount(table.rec) : amount(table.rec);
  }
  return view.status() == Status::Ok || view.status() == Status::EndOfFile;
}

}  // namespace

bool ComputePaymentState(Byte direction, Byte degree, const ActivityFilter& kinds, Date start, Date end) {
  auto& shet = Shet();
  auto& kass = Kass();
  auto& bank = Bank();
  auto& work = WorkFile();
  TableFile& file = work.file();
  bool ok = work.useFile() == Status::Ok && file.empty() == Status::Ok && file.stream() == Status::Ok;

  ShetRecord low{}, high{};
  low.ACTIONX = high.ACTIONX = direction;
  low.DATEX = start;
  high.DATEX = end;
  ViewReader documents(shet.file()), cash(kass.file()), statements(bank.file());
  documents.order(SHE::BY_DATE).range(1, &low, &high);
  cash.order(KAS::BY_SHET);
  statements.order(BAN::BY_SHET);
  ok = ok && documents.open() == Status::Ok && cash.open() == Status::Ok && statements.open() == Status::Ok;
  while (ok && documents.next()) {
    const ShetRecord& s = shet.rec;
    if (s.SPISANO == 0 || !kinds.passes(s.VID)) continue;
    KassRecord cashKey{};
    cashKey.SHET = s.NUMBER;
    BankRecord bankKey{};
    bankKey.SHET = s.NUMBER;
    Decimal byCash, byBank;
    ok = payments<KassRecord>(
             cash, cashKey, kass, s.ACTIONX, byCash, [](const KassRecord& k) { return k.SPISANO != 0; },
             [](const KassRecord& k) { return k.SUMMA.value(); }, [](const KassRecord& k) { return k.ACTIONX; }) &&
         payments<BankRecord>(
             statements, bankKey, bank, s.ACTIONX, byBank, [](const BankRecord& b) { return b.PROVODKA != 0; },
             [](const BankRecord& b) { return b.S1.value(); }, [](const BankRecord& b) { return b.ACTIONX; });
    if (!ok) break;
    const Decimal paid = byCash + byBank;
    const bool selected = degree == Byte(PaidDegree::All) || (degree == Byte(PaidDegree::Paid) && paid >= s.S1) ||
                          (degree == Byte(PaidDegree::Unpaid) && paid < s.S1);
    if (!selected) continue;
    work.clear();
    WorkFileRecord& w = work.rec;
    w.NUMBER = s.NUMBER;
    w.DATE = s.DATEX.number();
    w.PAY = s.NOMER;
    w.POTREB = s.POTREB;
    w.VID = s.VID;
    w.MINUS = byCash;
    w.PLUS = byBank;
    ok = file.add() == Status::Ok;
  }
  ok = ok && (documents.status() == Status::Ok || documents.status() == Status::EndOfFile);
  ok = file.flush() == Status::Ok && ok;
  if (!ok) {
    // A register missing a document must never pass for a whole one.
    file.empty();
    std::fprintf(stderr, "Report_SOplat: %s\n", file.errorText().c_str());
    ui::message(" Не удалось выполнить операцию !", "Ошибка", ui::MessageIcon::Exclamation);
  }
  return ok;
}

PaymentState::PaymentState(Date start, Date end)
    : layout({.paper = kA4, .landscape = true, .left = 450, .top = 400, .right = 400, .bottom = 400,
              .font = kText}),
      start_(start),
      end_(end),
      source_([this] { return nextRow(); }),
      grid_({400, 600, 750, 600, 750, 600, 750, 1000, 950, 950, 1000, 600, 1000, 850}) {
  ShetRecord& s = Shet().rec;
  WorkFileRecord& w = WorkFile().rec;

  auto& head = layout.heading(kHeadTop + kHeadHeight);
  HeadStockDocuments(head, grid_, &title_, &kind_);
  const Mil half = kHeadHeight / 2, y = kHeadTop;
  grid_.head(head, 7, 7, y, kHeadHeight, {"Сумма"});
  grid_.head(head, 8, 11, y, half, {"Оплата"});
  int column = 8;
  for (const char* what : {"Касса", "Банк", "Итого", "%"}) grid_.head(head, column, column, y + half, half, {what}), ++column;
  grid_.head(head, 12, 12, y, kHeadHeight, {"Долг"});
  grid_.head(head, 13, 13, y, kHeadHeight, {"Вид деятельности"});

  const int group = layout.group(&w.POTREB);
  auto& groupHead = layout.groupHeader(group, 250);
  groupHead.field(&Clients().rec.PAY, "s250", {20, 40, grid_.right() - 40, 190}, {.name = "CLI:PAY", .font = kBold});

  auto& line = layout.detail(0);
  line.total(count(), "n_5b", {20, 20, 360, RegisterGrid::kLine},
             {.name = "NPP", .font = Font{.name = "MS Sans Serif", .size = 7}, .align = Align::Center});
  grid_.cell(line, 1, &s.NOMER, "n_9b", {"SHE:NOMER"});
  grid_.cell(line, 2, &s.DATEX, "d06.b", {"SHE:DATEX", 0, Align::Center});
  grid_.cell(line, 3, &s.NOMER_N, "n_9b", {"SHE:NOMER_N"});
  grid_.cell(line, 4, &s.DATE_N, "d06.b", {"SHE:DATE_N", 0, Align::Center});
  grid_.cell(line, 5, &s.NOMER_F, "n_9b", {"SHE:NOMER_F"});
  grid_.cell(line, 6, &s.DATE_F, "d06.b", {"SHE:DATE_F", 0, Align::Center});
  grid_.cell(line, 7, &s.S1, kAmount, {"SHE:S1"});
  grid_.cell(line, 8, &w.MINUS, kAmount, {"WOR:MINUS"});
  grid_.cell(line, 9, &w.PLUS, kAmount, {"WOR:PLUS"});
  grid_.cell(line, 10, &paid_, kAmount, {"LOC:OSUMMA"});
  grid_.cell(line, 11, &percent_, "n-9.2B", {"LOC:PROCENT"});
  grid_.cell(line, 12, &debt_, kAmount, {"LOC:DSUMMA"});
  grid_.cell(line, 13, &Vid().rec.NAME, "s80", {"VID:NAME", 0, Align::Left});
  grid_.rules(line, 20 + RegisterGrid::kLine + 30);
  row_ = line.id();

  // The same five sums and the average share under a group and the period.
  auto totals = [&](Band& band, const char* caption, int reset, const std::string& prefix) {
    band.box({0, 0, grid_.right(), 230});
    band.text(caption, {40, 30, grid_.x(7) - 80, 190}, {.font = kBold});
    int c = 7;
    for (auto [use, name] : {std::pair{Use(&s.S1), "S1"}, {Use(&w.MINUS), "MINUS"}, {Use(&w.PLUS), "PLUS"},
                             {Use(&paid_), "OSUMMA"}})
      grid_.total(band, c++, sum(use, reset), kAmount, 30, prefix + name);
    grid_.total(band, 11, average(&percent_, reset), "n-9.2B", 30, prefix + "PROCENT");
    grid_.total(band, 12, sum(&debt_, reset), kAmount, 30, prefix + "DSUMMA");
  };
  totals(layout.groupFooter(group, 300), "Итого по контрагенту", group, "GROUP:");
  totals(layout.closing(300), "ВСЕГО ЗА ПЕРИОД", 0, "TOTAL:");
}

bool PaymentState::prepare() {
  title_ = std::string("Расчеты по оплате ") + (direction == 1 ? "расходных" : "приходных") +
           " документов склада за период c " + PeriodRange(start_, end_);
  if (!ComputePaymentState(direction, degree, kinds, start_, end_)) return false;
  rows_.clear();
  next_ = 0;
  auto& clients = Clients();
  ViewReader work(WorkFile().file());
  if (work.open() != Status::Ok) return false;
  while (work.next()) {
    clients.clear();
    clients.rec.NOMER = WorkFile().rec.POTREB;
    const bool found = clients.tryFetch(CLI::BY_NUMBER) == Status::Ok;
    rows_.push_back({WorkFile().rec, found ? clients.rec.PAY.str() : std::string()});
  }
  // By counterparty name, then number (two of one name stay apart), date
  // and document number.
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
    return std::tie(a.name, a.work.POTREB, a.work.DATE, a.work.PAY) <
           std::tie(b.name, b.work.POTREB, b.work.DATE, b.work.PAY);
  });
  kind_ = kinds.heading();
  return true;
}

bool PaymentState::nextRow() {
  if (next_ >= rows_.size()) return false;
  WorkFile().rec = rows_[next_++].work;
  const WorkFileRecord& w = WorkFile().rec;
  auto fetch = [](auto& table, int key, auto set) {
    table.clear();
    set(table.rec);
    if (table.tryFetch(key) != Status::Ok) table.clear();
  };
  fetch(Clients(), CLI::BY_NUMBER, [&](ClientsRecord& c) { c.NOMER = w.POTREB; });
  fetch(Shet(), SHE::BY_NUMBER, [&](ShetRecord& s) { s.NUMBER = w.NUMBER; });
  fetch(Vid(), VID::BY_NUMBER, [&](VidRecord& v) { v.NUMBER = w.VID; });
  return true;
}

bool PaymentState::record(ReportEngine& engine) {
  const WorkFileRecord& w = WorkFile().rec;
  const Decimal total = Shet().rec.S1;
  paid_ = w.MINUS.value() + w.PLUS.value();
  debt_ = total - paid_;
  percent_ = total.isZero() ? Decimal::fromUnits(0, 2) : Decimal::divide(paid_ * Decimal(100), total, 2);
  grid_.fit(layout);
  engine.print(row_);
  return true;
}

void Report_SOplat(const ThreadParams&) {
  ReportRun report({.title = "Расчеты по оплате", .procedure = "Report_SOplat", .help = "MENU_VEDOM.htm",
                    .askPeriod = true});
  if (report.cancelled()) return;
  NewWorkFileName();
  RelationsOpen bankOpen(Bank().relations());
  TableOpen workOpen(WorkFile());
  TableOpen kassOpen(Kass()), setUpOpen(SetUp()), shetOpen(Shet()), clientsOpen(Clients()), vidOpen(Vid());
  LoadSetUp();
  PaymentState state(report.parameters().start, report.parameters().end);
  report.run(state.layout, state.source(), [&](ReportEngine& e) { return state.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    state.kinds.declare(w, w);
                    auto& direction = w.options(" Оплата по документам склада ", &state.direction,
                                                {.name = "?LOC:ACTION"});
                    direction.radio("Только расходным", "1", {.name = "?LOC:ACTION:RADIO1"});
                    direction.radio("Только приходным", "2", {.name = "?LOC:ACTION:RADIO2"});
                    auto& degree = w.options(" Степень оплаты ", &state.degree, {.name = "?LOC:F"});
                    degree.radio("Все", "1", {.name = "?LOC:F:RADIO1"});
                    degree.radio("Оплачено", "2", {.name = "?LOC:F:RADIO2"});
                    degree.radio("Неоплачено", "3", {.name = "?LOC:F:RADIO3"});
                  },
              .prepare =
                  [&](ReportRunWindow& w) {
                    w.setPctText("Расчет по документам ...");
                    ui::WaitCursor wait;
                    return state.prepare();
                  }});
}
