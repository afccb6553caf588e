#include "reports/payment_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <tuple>
#include <unordered_map>

#include "core/fetch_by_number.h"
#include "core/load_setup.h"
#include "core/program_state.h"
#include "core/tables.h"
#include "core/work_files.h"
#include "platform/runtime/dev_log.h"
#include "platform/store/database.h"
#include "platform/runtime/codepage.h"
#include "platform/store/view_reader.h"
#include "platform/ui/messages.h"
#include "reports/report_lines.h"
#include "reports/stock_register.h"
#include "shell/register_page.h"
#include "shell/report_run.h"

using namespace report;

const TableDesc PaymentStateLineTable{
    .label = "PaymentStateLine",
    .prefix = "PSL",
    .file = {},  // the thread's work file
    .recordLength = 4 + 4 + 4 + 4 + 4 + 8 + 8,
    .structSize = sizeof(PaymentStateLineRecord),
    .fields =
        {
            field("NUMBER", &PaymentStateLineRecord::NUMBER),
            field("DATEX", &PaymentStateLineRecord::DATEX),
            field("NOMER", &PaymentStateLineRecord::NOMER),
            field("POTREB", &PaymentStateLineRecord::POTREB),
            field("VID", &PaymentStateLineRecord::VID),
            field("MINUS", &PaymentStateLineRecord::MINUS),
            field("PLUS", &PaymentStateLineRecord::PLUS),
        },
    .keys = {},  // read back in the order written
};

namespace {

const Font kBold{.name = "MS Sans Serif", .size = 8, .bold = true};
const char* const kAmount = "n-18.2b";

// The posted payments of one document, each taken from the sum (those of
// its own direction) or added to it: added up by SQLite through the key,
// split by direction and posting, rather than read record by record.
template <class R>
bool payments(ViewReader& view, Long number, int amount, int action, int posted, Byte direction,
              Decimal& total) {
  total = Decimal(0);
  R key{};
  key.SHET = number;
  view.range(1, &key);
  std::vector<TableFile::FieldSums> sums;
  if (view.primary().sumsInRange(amount, {action, posted}, sums) != Status::Ok) return false;
  for (const TableFile::FieldSums& g : sums)
    if (g.values[1] != 0) total += g.values[0] == direction ? -g.total : g.total;
  return true;
}

// The same for the documents of a batch (all of one direction), into each
// one's `paid`. Documents read by date mostly follow their numbers: the
// payments of a batch whose numbers lie close together are added up by one
// statement over their range of numbers; those of scattered numbers one a
// document, so that no batch reads the payments of many other documents.
template <class R>
bool payments(ViewReader& view, int link, int amount, int action, int posted, Byte direction,
              std::vector<PaymentStateWalk::Document>& batch, Decimal PaymentStateWalk::Document::*paid) {
  if (batch.empty()) return true;
  Long low = batch.front().number, high = low;
  for (const PaymentStateWalk::Document& d : batch) {
    low = std::min(low, d.number);
    high = std::max(high, d.number);
  }
  if (int64_t(high) - low > 4 * int64_t(batch.size()) + 64) {
    for (PaymentStateWalk::Document& d : batch)
      if (!payments<R>(view, d.number, amount, action, posted, direction, d.*paid)) return false;
    return true;
  }
  R from{}, to{};
  from.SHET = low;
  to.SHET = high;
  view.range(0, &from, &to);
  std::vector<TableFile::FieldSums> sums;
  if (view.primary().sumsInRange(amount, {link, action, posted}, sums) != Status::Ok) return false;
  std::unordered_map<Long, Decimal> byNumber;
  for (const TableFile::FieldSums& g : sums)
    if (g.values[2] != 0) byNumber[Long(g.values[0])] += g.values[1] == direction ? -g.total : g.total;
  for (PaymentStateWalk::Document& d : batch) {
    const auto at = byNumber.find(d.number);
    d.*paid = at == byNumber.end() ? Decimal(0) : at->second;
  }
  return true;
}

}  // namespace

PaymentStateWalk::PaymentStateWalk(TableFile& lines, PaymentStateLineRecord& line, Byte direction,
                                   Byte degree, const ActivityFilter& kinds, Date start, Date end)
    : lines_(lines),
      line_(line),
      direction_(direction),
      degree_(degree),
      kinds_(kinds),
      start_(start),
      end_(end),
      documents_(Shet().file()),
      cash_(Kass().file()),
      statements_(Bank().file()) {
  // What the rows take and the filter tests: a document read whole would
  // cost five times the columns.
  documents_.fields(Shet().file(), {SHE::NUMBER, SHE::NOMER, SHE::NOMER_N, SHE::NOMER_F, SHE::DATEX,
                                    SHE::DATE_N, SHE::DATE_F, SHE::POTREB, SHE::VID, SHE::S1, SHE::SPISANO});
}

bool PaymentStateWalk::begin() {
  ShetRecord low{}, high{};
  low.ACTIONX = high.ACTIONX = direction_;
  low.DATEX = start_;
  high.DATEX = end_;
  documents_.order(SHE::BY_DATE).range(1, &low, &high);
  cash_.order(KAS::BY_SHET);
  statements_.order(BAN::BY_SHET);
  ok_ = lines_.open() == Status::Ok && lines_.empty() == Status::Ok && lines_.stream() == Status::Ok &&
        documents_.open() == Status::Ok && cash_.open() == Status::Ok && statements_.open() == Status::Ok;
  if (ok_) total_ = documents_.primary().recordsInRange();
  names_.clear();
  rows_.clear();
  // Room for every document of the range at once: a vector grown as the
  // rows come would copy them all several times over into fresh memory.
  if (ok_) rows_.reserve(size_t(std::max<long long>(0, total_)));
  written_ = 0;
  reading_ = true;
  return ok_;
}

// The next posted documents of the period that pass the kinds, up to a
// batch: false once every document is read (or on a failure).
bool PaymentStateWalk::documents() {
  batch_.clear();
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
  while (batch_.size() < kBatch && std::chrono::steady_clock::now() < until) {
    if (!documents_.next()) return false;
    ++read_;
    const ShetRecord& s = Shet().rec;
    if (s.SPISANO == 0 || !kinds_.passes(s.VID)) continue;
    batch_.push_back({.number = s.NUMBER,
                      .nomer = s.NOMER,
                      .waybill = s.NOMER_N,
                      .invoice = s.NOMER_F,
                      .date = s.DATEX,
                      .waybillDate = s.DATE_N,
                      .invoiceDate = s.DATE_F,
                      .party = s.POTREB,
                      .kind = s.VID,
                      .total = s.S1,
                      .byCash = {},
                      .byBank = {}});
  }
  return true;
}

// The batch's payments summed, the documents the degree of payment selects
// kept for their rows.
bool PaymentStateWalk::collect() {
  if (!payments<KassRecord>(cash_, KAS::SHET, KAS::SUMMA, KAS::ACTIONX, KAS::SPISANO, direction_, batch_,
                            &Document::byCash) ||
      !payments<BankRecord>(statements_, BAN::SHET, BAN::S1, BAN::ACTIONX, BAN::PROVODKA, direction_, batch_,
                            &Document::byBank))
    return false;
  for (const Document& d : batch_) {
    const Decimal paid = d.byCash + d.byBank;
    const bool selected = degree_ == Byte(PaidDegree::All) ||
                          (degree_ == Byte(PaidDegree::Paid) && paid >= d.total) ||
                          (degree_ == Byte(PaidDegree::Unpaid) && paid < d.total);
    if (!selected) continue;
    // The counterparty's name, for the register's order by it: the period's
    // documents name the same parties many times, each read once a run.
    if (!names_.count(d.party)) {
      auto& clients = Clients();
      names_.emplace(d.party, FetchByNumber(clients, d.party) == Status::Ok ? clients.rec.PAY.str() : "");
    }
    rows_.push_back(d);
  }
  return true;
}

// The rows in the register's order: by the counterparty's name in the
// Russian order, its number (two of one name stay apart), date and number
// of the document, then as read.
void PaymentStateWalk::order() {
  std::vector<std::pair<const std::string*, Long>> parties;
  parties.reserve(names_.size());
  for (const auto& [party, name] : names_) parties.push_back({&name, party});
  std::sort(parties.begin(), parties.end(), [](const auto& a, const auto& b) {
    const int c = collateRu(*a.first, *b.first);
    return c != 0 ? c < 0 : a.second < b.second;
  });
  std::unordered_map<Long, size_t> rank;
  for (size_t i = 0; i < parties.size(); ++i) rank[parties[i].second] = i;
  for (Document& d : rows_) d.rank = rank[d.party];
  // Their places sorted, and the rows moved into that order in place: a
  // stable sort of the rows themselves would take a copy of them all.
  std::vector<uint32_t> places(rows_.size());
  for (size_t i = 0; i < places.size(); ++i) places[i] = uint32_t(i);
  std::sort(places.begin(), places.end(), [this](uint32_t a, uint32_t b) {
    const Document &x = rows_[a], &y = rows_[b];
    return std::tie(x.rank, x.date, x.nomer, a) < std::tie(y.rank, y.date, y.nomer, b);
  });
  // Each cycle of the order once: the row at `at` takes the one sorted
  // there, which the row before it in the cycle then leaves free.
  for (size_t start = 0; start < places.size(); ++start) {
    if (places[start] == start) continue;
    Document first = std::move(rows_[start]);
    size_t at = start;
    while (places[at] != start) {
      const size_t from = places[at];
      rows_[at] = std::move(rows_[from]);
      places[at] = uint32_t(at);
      at = from;
    }
    rows_[at] = std::move(first);
    places[at] = uint32_t(at);
  }
}

// Up to `count` more rows into the work table, many to a statement.
bool PaymentStateWalk::write(size_t count) {
  for (const size_t last = std::min(rows_.size(), written_ + count); written_ < last; ++written_) {
    const Document& d = rows_[written_];
    line_ = {.NUMBER = d.number,
             .DATEX = d.date,
             .NOMER = d.nomer,
             .POTREB = d.party,
             .VID = d.kind,
             .MINUS = d.byCash,
             .PLUS = d.byBank};
    if (lines_.queueAdd() != Status::Ok) return false;
  }
  return true;
}

// The documents of the period a batch a step, read in one snapshot of the
// file (each statement of its own would take the file's lock once more);
// then their rows, ordered, written a few hundred a step.
report::Computed PaymentStateWalk::step() {
  if (ok_ && reading_) {
    bool more = false;
    {
      ReadSnapshot snapshot(*documents_.primary().database());
      more = documents();
      ok_ = collect();
    }
    if (ok_ && more) return report::Computed::More;
    reading_ = false;
    if (ok_) order();
    return ok_ ? report::Computed::More : end() ? report::Computed::Done : report::Computed::Failed;
  }
  if (ok_) ok_ = write(4 * kBatch);
  if (ok_ && written_ < rows_.size()) return report::Computed::More;
  return end() ? report::Computed::Done : report::Computed::Failed;
}

int PaymentStateWalk::percent() const {
  // The reading takes the most; the writing the rest.
  if (reading_) return int(std::min<long long>(90, read_ * 90 / std::max<long long>(1, total_)));
  return int(std::min<size_t>(99, 90 + written_ * 9 / std::max<size_t>(1, rows_.size())));
}

bool PaymentStateWalk::end() {
  TableFile& file = lines_;
  ok_ = ok_ && (documents_.status() == Status::Ok || documents_.status() == Status::EndOfFile);
  ok_ = ok_ && file.flushAdds() == Status::Ok;
  file.dropAdds();
  ok_ = file.flush() == Status::Ok && ok_;
  if (!ok_) {
    // A register missing a document must never pass for a whole one. It is
    // not printed either way: rows an emptying that fails too leaves are
    // never read.
    (void)file.empty();
    qCWarning(logProgram, "Report_SOplat: %s", file.errorText().c_str());
    ui::message(" Не удалось выполнить операцию !", "Ошибка", ui::MessageIcon::Exclamation);
  }
  return ok_;
}

PaymentState::PaymentState(Date start, Date end)
    : layout(RegisterPage()),
      start_(start),
      end_(end),
      lines_(std::make_unique<TableFile>(PaymentStateLineTable, &line_)),
      // The rows' table in the work file the run named for this thread.
      view_((lines_->setNameHook([] { return WorkFileName; }), std::make_unique<ViewReader>(*lines_))),
      source_(*view_, [this] { return lines_->records(); }),
      grid_({400, 600, 750, 600, 750, 600, 750, 1000, 950, 950, 1000, 600, 1000, 850}) {
  ShetRecord& s = Shet().rec;
  PaymentStateLineRecord& w = line_;
  // By counterparty name in the Russian order, then number (two of one
  // name stay apart), date and document number: the rows were written in
  // that order and are read as written; a counterparty's rows stand
  // together, which its partner is read once for; the document comes with
  // the row. Joined once, here: a join made by each prepare() would read
  // every partner once more a run.
  view_->join(Clients().file(), CLI::BY_NUMBER, {PSL::POTREB});

  auto& head = layout.heading(kHeadTop + kHeadHeight);
  HeadStockDocuments(head, grid_, &title_, &kind_);
  const Mil half = kHeadHeight / 2, y = kHeadTop;
  grid_.head(head, 7, 7, y, kHeadHeight, {"Сумма"});
  grid_.head(head, 8, 11, y, half, {"Оплата"});
  int column = 8;
  for (const char* what : {"Касса", "Банк", "Итого", "%"})
    grid_.head(head, column, column, y + half, half, {what}), ++column;
  grid_.head(head, 12, 12, y, kHeadHeight, {"Долг"});
  grid_.head(head, 13, 13, y, kHeadHeight, {"Вид деятельности"});

  const int group = layout.group(&w.POTREB);
  auto& groupHead = layout.groupHeader(group, 250);
  // A name of up to the field's 250 characters on as many lines as it
  // takes, the band growing by as much, so that the rows keep clear of it.
  groupHead.wrap(&Clients().rec.PAY, {20, 40, grid_.right() - 40, 190}, {.name = "CLI:PAY", .font = kBold});
  layout.flow(groupHead.id());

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

  // The same five sums and the paid share under a group and the period.
  auto totals = [&](Band& band, const char* caption, int reset, Decimal& share, const std::string& prefix) {
    band.box({0, 0, grid_.right(), 230});
    band.text(caption, {40, 30, grid_.x(7) - 80, 190}, {.font = kBold});
    int c = 7;
    for (auto [use, name] : {std::pair{Use(&s.S1), "S1"},
                             {Use(&w.MINUS), "MINUS"},
                             {Use(&w.PLUS), "PLUS"},
                             {Use(&paid_), "OSUMMA"}})
      grid_.total(band, c++, sum(use, reset), kAmount, 30, prefix + name);
    band.field(&share, "n-9.2B", {grid_.x(11) + 20, 30, grid_.x(12) - grid_.x(11) - 40, RegisterGrid::kLine},
               {.name = prefix + "PROCENT", .font = Font{.name = "MS Sans Serif", .size = 7, .bold = true}});
    grid_.total(band, 12, sum(&debt_, reset), kAmount, 30, prefix + "DSUMMA");
  };
  totals(layout.groupFooter(group, 300), "Итого по контрагенту", group, groupPercent_, "GROUP:");
  totals(layout.closing(300), "ВСЕГО ЗА ПЕРИОД", 0, periodPercent_, "TOTAL:");
  layout.continueTable(head.id(), kHeadTop);
}

report::Computation PaymentState::computation() {
  return {.step =
              [this] {
                if (!walk_) {
                  walk_ = std::make_unique<PaymentStateWalk>(*lines_, line_, direction, degree, kinds, start_,
                                                             end_);
                  walk_->begin();
                }
                const report::Computed state = walk_->step();
                if (state != report::Computed::More) computed_ = state == report::Computed::Done;
                return state;
              },
          .percent = [this] { return walk_ ? walk_->percent() : 0; }};
}

bool PaymentState::prepare() {
  if (!walk_) {
    // Computed at once, without a window.
    walk_ = std::make_unique<PaymentStateWalk>(*lines_, line_, direction, degree, kinds, start_, end_);
    walk_->begin();
    report::Computed state;
    while ((state = walk_->step()) == report::Computed::More) {
    }
    computed_ = state == report::Computed::Done;
  }
  documents_.clear();
  if (computed_) documents_ = walk_->takeRows();
  nextDocument_ = 0;
  byNumber_.clear();
  walk_.reset();
  if (!computed_) return false;
  title_ = std::string("Расчеты по оплате ") + (direction == 1 ? "расходных" : "приходных") +
           " документов склада за период c " + PeriodRange(start_, end_);
  kind_ = kinds.heading();
  group_ = period_ = {};
  groupPercent_ = periodPercent_ = Decimal(0);
  started_ = false;
  kinds_.clear();
  return true;
}

void PaymentState::row() {
  const PaymentStateLineRecord& w = line_;
  auto& shet = Shet();
  shet.clear();
  ShetRecord& s = shet.rec;
  s.NUMBER = w.NUMBER;
  s.NOMER = w.NOMER;
  s.DATEX = w.DATEX;
  s.POTREB = w.POTREB;
  s.VID = w.VID;
  if (const PaymentStateWalk::Document* d = documentOf(w.NUMBER)) {
    s.NOMER_N = d->waybill;
    s.DATE_N = d->waybillDate;
    s.NOMER_F = d->invoice;
    s.DATE_F = d->invoiceDate;
    s.S1 = d->total;
  }
  auto kind = kinds_.find(w.VID);
  if (kind == kinds_.end()) {
    auto& vid = Vid();
    if (FetchByNumber(vid, w.VID) != Status::Ok) vid.clear();
    kind = kinds_.emplace(w.VID, vid.rec).first;
  }
  Vid().rec = kind->second;
  const Decimal total = s.S1;
  paid_ = w.MINUS.value() + w.PLUS.value();
  debt_ = total - paid_;
  percent_ = total.isZero() ? Decimal::fromUnits(0, 2) : Decimal::divide(paid_ * Decimal(100), total, 2);
}

const PaymentStateWalk::Document* PaymentState::documentOf(Long number) {
  if (nextDocument_ < documents_.size() && documents_[nextDocument_].number == number)
    return &documents_[nextDocument_++];
  if (byNumber_.empty()) {
    byNumber_.reserve(documents_.size());
    for (size_t i = 0; i < documents_.size(); ++i) byNumber_.emplace_back(documents_[i].number, i);
    std::sort(byNumber_.begin(), byNumber_.end());
  }
  const auto at = std::lower_bound(byNumber_.begin(), byNumber_.end(), std::pair{number, size_t(0)});
  if (at == byNumber_.end() || at->first != number) return nullptr;
  nextDocument_ = at->second + 1;
  return &documents_[at->second];
}

bool PaymentState::record(ReportEngine& engine) {
  row();
  const PaymentStateLineRecord& w = line_;
  const Decimal total = Shet().rec.S1;
  // A row of another counterparty: the engine closes the group before it
  // with the share shown now.
  const std::string group = std::to_string(w.POTREB);
  if (started_ && group != groupOf_) group_ = {};
  started_ = true;
  groupOf_ = group;
  for (Share* s : {&group_, &period_}) {
    s->total += total;
    s->paid += paid_;
  }
  grid_.fit(layout);
  engine.print(row_);
  groupPercent_ = group_.percent();
  periodPercent_ = period_.percent();
  return true;
}

Decimal PaymentState::Share::percent() const {
  return total.isZero() ? Decimal(0) : Decimal::divide(paid * Decimal(100), total, 2);
}

void Report_SOplat() {
  ReportRun report({.title = "Расчеты по оплате",
                    .procedure = "Report_SOplat",
                    .help = "MENU_VEDOM.htm",
                    .askPeriod = true});
  if (report.cancelled()) return;
  const FreshWorkFile workFile;
  RelationsOpen bankOpen(Bank().relations());
  TableOpen kassOpen(Kass()), setUpOpen(SetUp()), shetOpen(Shet()), clientsOpen(Clients()), vidOpen(Vid());
  LoadSetUp();
  PaymentState state(report.parameters().start, report.parameters().end);
  report.run(state.layout, state.source(), [&](ReportEngine& e) { return state.record(e); },
             {.controls =
                  [&](ReportRunWindow& w) {
                    state.kinds.declare(w, w);
                    auto& direction =
                        w.options(" Оплата по документам склада ", &state.direction, {.name = "?LOC:ACTION"});
                    direction.radio("Только расходным", "1", {.name = "?LOC:ACTION:RADIO1"});
                    direction.radio("Только приходным", "2", {.name = "?LOC:ACTION:RADIO2"});
                    auto& degree = w.options(" Степень оплаты ", &state.degree, {.name = "?LOC:F"});
                    degree.radio("Все", "1", {.name = "?LOC:F:RADIO1"});
                    degree.radio("Оплачено", "2", {.name = "?LOC:F:RADIO2"});
                    degree.radio("Неоплачено", "3", {.name = "?LOC:F:RADIO3"});
                  },
              .compute = state.computation(),
              .prepare = [&](ReportRunWindow&) { return state.prepare(); }});
}
