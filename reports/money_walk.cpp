#include "reports/money_walk.h"

#include <array>
#include <map>
#include <utility>

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "platform/runtime/decimal.h"
#include "platform/runtime/dev_log.h"
#include "platform/store/view_reader.h"

namespace {

// The money kinds in the order their tables are walked.
enum Kind { BankKind, FallKind, KassKind, ShetKind, Kinds };

// Whether `v`, rounded to the decimals of the field `F`, has no more
// digits than it: one that has shows as "#" and is written as another
// number.
template <class F>
bool holds(const Decimal& v) {
  const Decimal::Units u = v.withScale(F::kPlaces).units();
  return (u < 0 ? -u : u) < pow10Units(F::kDigits);
}

// The receipt and expense sums of the four money kinds.
struct Sums {
  std::array<Decimal, Kinds> in{}, out{};
  bool any() const {
    for (int k = 0; k < Kinds; ++k)
      if (!in[k].isZero() || !out[k].isZero()) return true;
    return false;
  }
  bool anyIn() const {
    for (const Decimal& d : in)
      if (!d.isZero()) return true;
    return false;
  }
  bool anyOut() const {
    for (const Decimal& d : out)
      if (!d.isZero()) return true;
    return false;
  }
  Decimal balance() const {
    Decimal b;
    for (int k = 0; k < Kinds; ++k) b += in[k] - out[k];
    return b;
  }
  void add(Kind kind, Byte direction, const Decimal& amount) { (direction == 1 ? out : in)[kind] += amount; }
  // Whether every sum fits its field of the row.
  bool fit() const {
    using Debt = decltype(WorkFileRecord::PLUS);
    using Other = decltype(WorkFileRecord::PNAL);
    for (int k = 0; k < Kinds; ++k) {
      const bool fits = k == FallKind ? holds<Debt>(in[k]) && holds<Debt>(out[k])
                                      : holds<Other>(in[k]) && holds<Other>(out[k]);
      if (!fits) return false;
    }
    return true;
  }
  void write(WorkFileRecord& w) const {
    w.PBNAL = in[BankKind];
    w.RBNAL = out[BankKind];
    w.PNAL = in[KassKind];
    w.RNAL = out[KassKind];
    w.PSCLAD = in[ShetKind];
    w.RSCLAD = out[ShetKind];
    w.PLUS = in[FallKind];
    w.MINUS = out[FallKind];
  }
};

struct Party {
  Decimal opening;
  Sums sums;
  Date first, last, earliest;  // in the period, and of all its documents
};

// One document as every table gives it.
struct Document {
  Kind kind;
  Date date;
  Byte direction;
  Decimal amount;
  Long vid, pay, potreb;
};

class Walk {
 public:
  Walk(MoneyTotals totals, Date start, Date end, const MoneyFilters& filters, const MoneyProgress& progress)
      : totals_(totals), start_(start), end_(end), filters_(filters), progress_(progress) {}

  bool passes(const Document& d) const {
    return (!filters_.byKind || d.vid == filters_.kind) && (!filters_.byOwn || d.pay == filters_.own) &&
           (!filters_.byCounterparty || d.potreb == filters_.counterparty);
  }

  void book(const Document& d) {
    // An expense lessens the balance, anything else adds to it.
    const Decimal signed_ = d.direction == 1 ? -d.amount : d.amount;
    if (totals_ == MoneyTotals::ByDay) {
      if (d.date < start_) opening_ += signed_;
      else days_[d.date.number()].add(d.kind, d.direction, d.amount);
    } else {
      for (const auto& who : {std::pair<Byte, Long>{1, d.pay}, std::pair<Byte, Long>{2, d.potreb}}) {
        Party& p = parties_[who];
        if (d.date < start_) {
          p.opening += signed_;
        } else {
          p.sums.add(d.kind, d.direction, d.amount);
          if (!p.first || d.date < p.first) p.first = d.date;
          if (d.date > p.last) p.last = d.date;
        }
        if (!p.earliest || d.date < p.earliest) p.earliest = d.date;
      }
    }
    if (++counted_ % 100 == 0) tell("Расчет по документам -> " + std::to_string(counted_));
  }

  // The posted documents of a table whose key leads with the posted flag
  // and the date: they come in date order, so the first one after the
  // period ends the walk.
  template <class R>
  bool walkPosted(Table<R>& table, int key, const std::function<void(R&)>& posted,
                  const std::function<Document(const R&)>& read) {
    ViewReader view(table.file());
    table.clear();
    posted(table.rec);
    view.order(key).range(1);
    if (view.open() != Status::Ok) return false;
    while (view.next()) {
      const Document d = read(table.rec);
      if (d.date > end_) break;
      if (passes(d)) book(d);
    }
    return view.status() == Status::Ok || view.status() == Status::EndOfFile;
  }

  // Stock documents have no key on their waybill date: the whole table.
  bool walkStock() {
    auto& shet = Shet();
    ViewReader view(shet.file());
    shet.clear();
    if (view.open() != Status::Ok) return false;
    while (view.next()) {
      const ShetRecord& s = shet.rec;
      if (s.SPISANO == 0 || s.DATE_N > end_) continue;
      const Document d{ShetKind, s.DATE_N, s.ACTIONX, s.S1, s.VID, s.PAY, s.POTREB};
      if (passes(d)) book(d);
    }
    return view.status() == Status::Ok || view.status() == Status::EndOfFile;
  }

  bool writeRows() {
    tell("Запись расчета в файл ...");
    auto& work = WorkFile();
    WorkFileRecord& w = work.rec;
    long written = 0;
    const auto append = [&] {
      if (++written % 50 == 0) tell("Запись расчета в файл ...");
      return work.file().add() == Status::Ok;
    };
    if (totals_ == MoneyTotals::ByDay) {
      for (const auto& [day, sums] : days_) {
        if (!sums.any()) continue;
        if (!sums.fit()) {
          ++tooWide_;
          continue;
        }
        work.clear();
        w.DATE = day;
        w.TYPE = sums.anyOut() ? 1 : 0;
        w.ACTION = sums.anyIn() ? 1 : 0;
        sums.write(w);
        if (!append()) return false;
      }
      // A period without documents still shows that money was there.
      if (days_.empty() && !opening_.isZero()) {
        for (Date d : {start_, end_}) {
          work.clear();
          w.DATE = d.number();
          if (!append()) return false;
        }
      }
      return true;
    }
    auto& clients = Clients();
    for (const auto& [who, p] : parties_) {
      if (p.opening.isZero() && !p.sums.any()) continue;
      using Balance = decltype(WorkFileRecord::OSNAL);
      if (!p.sums.fit() || !holds<Balance>(p.opening) || !holds<Balance>(p.opening + p.sums.balance())) {
        ++tooWide_;
        continue;
      }
      // A document without a party (number 0) or naming a deleted one
      // leaves nothing to list; a party that could not be read (told) would
      // leave the totals short.
      const Status party = LookUpByNumber(clients, who.second);
      if (party == Status::NotFound) continue;
      if (party != Status::Ok) return false;
      work.clear();
      w.NUMBER = who.second;
      w.NAME = clients.rec.PAY.str();
      w.COUNT = clients.rec.CVID;
      w.TYPE = who.first;
      w.FOBOROT = p.sums.any() ? 2 : 3;
      w.OSNAL = p.opening;
      p.sums.write(w);
      w.OSBNAL = p.opening + p.sums.balance();
      w.DATES = p.first.number();
      w.DATEE = p.last.number();
      w.DATEI = p.earliest.number();
      if (!append()) return false;
    }
    return true;
  }

  void tell(const std::string& text) const {
    if (progress_) progress_(text);
  }
  long tooWide() const { return tooWide_; }

 private:
  MoneyTotals totals_;
  Date start_, end_;
  const MoneyFilters& filters_;
  const MoneyProgress& progress_;
  long counted_ = 0, tooWide_ = 0;
  Decimal opening_;
  std::map<Long, Sums> days_;
  std::map<std::pair<Byte, Long>, Party> parties_;
};

}  // namespace

MoneyWalkResult WalkMoneyDocuments(MoneyTotals totals, Date start, Date end, const MoneyFilters& filters,
                                   const MoneyProgress& progress) {
  Walk walk(totals, start, end, filters, progress);
  auto& work = WorkFile();
  TableFile& file = work.file();
  if (file.records() > 0) walk.tell("Подготовка файла для записи ...");
  bool ok = file.empty() == Status::Ok && file.stream() == Status::Ok;
  walk.tell("Расчет по документам -> 0");
  ok = ok && walk.walkPosted<BankRecord>(
                 Bank(), BAN::BY_PROVODKA, [](BankRecord& b) { b.PROVODKA = 1; },
                 [](const BankRecord& b) {
                   return Document{BankKind, b.DATEX, b.ACTIONX, b.S1, b.VID, b.PAY, b.POTREB};
                 });
  ok = ok && walk.walkPosted<FallRecord>(
                 Fall(), FAL::BY_PROVODKA, [](FallRecord& f) { f.PROVODKA = 1; },
                 [](const FallRecord& f) {
                   return Document{FallKind, f.DATEX, f.ACTIONX, f.S1, f.VID, f.PAY, f.POTREB};
                 });
  ok = ok && walk.walkPosted<KassRecord>(
                 Kass(), KAS::BY_SPISANO, [](KassRecord& k) { k.SPISANO = 1; },
                 [](const KassRecord& k) {
                   return Document{KassKind, k.DATEX, k.ACTIONX, k.SUMMA, k.VID, k.PAY, k.POTREB};
                 });
  ok = ok && walk.walkStock();
  ok = ok && walk.writeRows();
  ok = file.flush() == Status::Ok && ok;
  // Part of the days or parties must never pass for all of them.
  if (!ok) {
    qCWarning(logProgram, "WalkMoneyDocuments: %s", file.errorText().c_str());
    // The caller says that the results could not be written; should the
    // emptying fail too, what the list shows stands under that message.
    (void)file.empty();
  }
  walk.tell("");
  return {.written = ok, .tooWide = ok ? walk.tooWide() : 0};
}
