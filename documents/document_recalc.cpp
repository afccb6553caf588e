#include "documents/document_recalc.h"

#include <chrono>
#include <stdexcept>
#include <deque>

#include "core/fetch_by_number.h"
#include "core/tables.h"
#include "core/tell.h"
#include "directories/price_calc.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/store/transaction.h"
#include "platform/store/walk_end.h"

namespace {

constexpr std::chrono::seconds kRecalcWait{1};
constexpr int kPercentPlaces = 6;

RecalcResult told(RecalcOutcome outcome, std::string notice) { return {outcome, std::move(notice)}; }

// A line as read, with where it stands, so that the walk is over before the
// first write (a walk re-reads its order after every write).
struct HeldLine {
  SpisokRecord rec;
  int64_t id = 0, version = 0;
};

class Recalculation {
 public:
  explicit Recalculation(const RecalcOptions& o) : o_(o) {
    if (o_.way == 2 && o_.percent < -100) o_.percent = 0;
  }

  RecalcResult run() {
    // Without a kind every goods line would be priced at 0.
    if (o_.way == 1 && o_.formula.find_first_not_of(' ') == std::string::npos)
      return told(RecalcOutcome::Refused, " Не выбран вид цены !");
    if (o_.way == 3) {
      oldRate_ = RateWithPercent(o_.oldRate, o_.oldPercent);
      newRate_ = RateWithPercent(o_.newRate, o_.newPercent);
      // A rate of 0 would divide by nothing or wipe every price; a negative
      // one would turn the prices' signs.
      if (oldRate_.sign() <= 0)
        return told(RecalcOutcome::Refused, " Старый курс УЕ должен быть больше нуля !");
      if (newRate_.sign() <= 0)
        return told(RecalcOutcome::Refused, " Новый курс УЕ должен быть больше нуля !");
    }
    auto& shet = Shet();
    const ShetRecord before = shet.rec;
    RecalcResult r;
    try {
      r = inTransaction();
    } catch (const std::overflow_error&) {
      r = told(RecalcOutcome::TooLarge, " Не удалось выполнить операцию !");
    }
    if (r.outcome != RecalcOutcome::Done) shet.rec = before;
    return r;
  }

 private:
  RecalcResult inTransaction() {
    auto& shet = Shet();
    auto& spisok = Spisok();
    const Long number = shet.rec.NUMBER;
    Transaction tx({&shet.file(), &spisok.file()}, kRecalcWait);
    if (!tx.started()) return told(RecalcOutcome::NoAccess, NoAccessText());
    // The document as stored now: another window may have posted or paid it
    // since the list read it.
    if (FetchByNumber(shet, number) != Status::Ok) return failed();
    if (shet.rec.SPISANO != 0)
      return told(RecalcOutcome::Posted,
                  " Перед изменением документа необходимо отменить проводку по складу !");

    // Not a vector: moving a document's lines to ever larger room as they
    // were read cost as much as writing them.
    std::deque<HeldLine> lines;
    TableFile& file = spisok.file();
    spisok.clear();
    spisok.rec.NUMBER = number;
    if (spisok.useFile() != Status::Ok) return failed();
    file.setOrder(SPI::BY_NUMBER);
    file.setRange(1);
    Status read;
    while ((read = file.next()) == Status::Ok) lines.push_back({spisok.rec, file.heldId(), file.heldVersion()});
    if (!walkEnded(file, read)) return failed();

    ShetRecord& d = shet.rec;
    SumNDS(d, {}, 1);
    for (const HeldLine& h : lines) {
      // Held as read, so that only the fields the new prices change are
      // written (and only their indexes touched).
      spisok.rec = h.rec;
      file.holdAsRead(h.id, h.version);
      if (recalcLine(spisok.rec)) {
        if (auto over = LineOverflow(spisok.rec)) return told(RecalcOutcome::TooLarge, OverflowText(*over));
        if (spisok.tryUpdate() != Status::Ok) return failed();
      }
      SumNDS(d, spisok.rec, 2);
      if (o_.step) o_.step();
    }

    if (o_.way == 3) {
      d.KURS_UE = o_.newRate;
      d.PROC_UE = o_.newPercent;
    } else {
      // No current rate (or one of 0) keeps the rate the document has.
      const CuueRecord& current = Cuue().rec;
      if (current.CURRENTX != 0 && !current.KURS_UE.isZero()) {
        d.KURS_UE = current.KURS_UE;
        d.PROC_UE = current.PROC_UE;
      }
    }
    if (o_.changeDirection) {
      d.ACTIONX = d.ACTIONX == 1 ? 2 : 1;
      d.SOPLATA = -Decimal(d.SOPLATA);
    }
    if (auto over = TotalsOverflow(d)) return told(RecalcOutcome::TooLarge, OverflowText(*over));
    if (shet.tryUpdate() != Status::Ok || tx.commit() != Status::Ok) return failed();
    return {};
  }

  // Recomputes the line by the way chosen; false when it keeps its values.
  bool recalcLine(SpisokRecord& line) {
    const SetUpRecord& settings = SetUp().rec;
    switch (o_.way) {
      case 2: CalcSpisokByRatio(line, settings, Decimal(100) + o_.percent, 100); return true;
      case 3: CalcSpisokByRatio(line, settings, newRate_, oldRate_); return true;
      default: break;
    }
    // A line typed by hand, or without a goods item, keeps its price.
    if (line.TOVAR == 0 || line.CALC == 1) return false;
    auto& tovar = Tovar();
    if (FetchByNumber(tovar, line.TOVAR) != Status::Ok) return false;
    const KindPrice kind = CalcPriceVid(o_.formula, /*allInUe=*/false);
    if (!kind.error.empty()) return false;
    const Decimal price = kind.kind;
    const Decimal vat = tovar.rec.NDS;
    // An item whose prices include VAT gets its kind price without it.
    line.PRICE =
        tovar.rec.CALC == 2 ? Decimal::divide(price * 100, vat + 100, PricePlaces(settings.SETPRICE)) : price;
    CalcSpisok(line, settings, 1, 1);
    return true;
  }

  static RecalcResult failed() { return told(RecalcOutcome::Failed, " Не удалось выполнить операцию !"); }

  RecalcOptions o_;
  Decimal oldRate_ = 0, newRate_ = 0;
};

}  // namespace

Decimal RateWithPercent(const Decimal& rate, const Decimal& percent) {
  return rate + Decimal::divide(rate * percent, 100, 2);
}

Decimal SumOfPercent(const Decimal& total, const Decimal& percent) {
  return Decimal::divide(total * percent, 100, 2);
}

Decimal PercentOfSum(const Decimal& total, const Decimal& sum) {
  return total.isZero() ? Decimal::fromUnits(0, kPercentPlaces)
                        : Decimal::divide(sum * 100, total, kPercentPlaces);
}

Decimal ExpectedTotalByPercent(const Decimal& total, const Decimal& percent, const Decimal& sum) {
  return total.isZero() || percent < -100 ? total : total + sum;
}

Decimal TotalAtRate(const Decimal& total, const Decimal& oldRate, const Decimal& newRate) {
  if (oldRate == newRate) return total;
  return Decimal::divide(total * newRate, oldRate, 2);
}

RecalcResult RecalcDocument(const RecalcOptions& options) { return Recalculation(options).run(); }
