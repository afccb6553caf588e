#include "core/bank_totals.h"

#include <limits>
#include <vector>

#include "platform/store/walk_end.h"

namespace {

// Where a table keeps what its totals read: the record's fields and their
// indexes.
template <class R, class Amount>
struct PaymentFields {
  Byte R::*posted;
  Amount R::*amount;
  int action, postedField, amountField;
};

// What the totals of the statements, the debts and the cash orders share:
// the records dated from `from` to `to`, in date order or within one value
// of a grouping field (its key leading with that field, then the date).
struct Span {
  int key;
  bool grouped;
  Long group;
  Date from, to;
  Byte skipDirection, skipPosting;
};

template <class R, class Amount>
bool addUpInStore(TableFile& file, Long R::*group, const Span& s, const PaymentFields<R, Amount>& f,
                  BankSum& sum) {
  R low{}, high{};
  low.DATEX = s.from;
  if (s.grouped) low.*group = s.group;
  high = low;
  high.DATEX = s.to;
  file.setOrder(s.key);
  file.setRange(s.grouped ? 1 : 0, &low, &high);
  std::vector<TableFile::FieldSums> sums;
  const Status status = file.sumsInRange(f.amountField, {f.action, f.postedField}, sums);
  file.clearRange();
  if (status != Status::Ok) return false;
  for (const TableFile::FieldSums& g : sums) {
    if (g.values[0] == s.skipDirection || g.values[1] == s.skipPosting) continue;
    sum.total += g.values[0] == 1 ? -g.total : g.total;
    sum.counted += int32_t(g.count);
  }
  return true;
}

template <class R, class Amount>
void walk(TableFile& file, Long R::*group, const Span& s, const PaymentFields<R, Amount>& f, BankSum& sum) {
  auto& r = *static_cast<R*>(file.record());
  file.clearBuffer();
  r.DATEX = s.from;
  // Below every number, so that no record of the first day is left out.
  r.NOMER = std::numeric_limits<Long>::min();
  if (s.grouped) r.*group = s.group;
  file.setOrder(s.key);
  file.positionAtBuffer();
  Status read;
  while ((read = file.next()) == Status::Ok) {
    if ((s.grouped && r.*group != s.group) || r.DATEX > s.to) break;
    if (r.ACTIONX == s.skipDirection || r.*f.posted == s.skipPosting) continue;
    const Decimal value = (r.*f.amount).value();
    sum.total += r.ACTIONX == 1 ? -value : value;
    ++sum.counted;
  }
  sum.read = walkEnded(file, read);
}

template <class R, class Amount>
BankSum sumPayments(TableFile& file, Long R::*group, const Span& s, const PaymentFields<R, Amount>& f,
                    SumWay way) {
  BankSum sum;
  sum.total = Decimal::fromUnits(0, 2);
  if (way == SumWay::Store && addUpInStore(file, group, s, f, sum)) return sum;
  sum = BankSum{Decimal::fromUnits(0, 2), 0};
  walk(file, group, s, f, sum);
  return sum;
}

constexpr PaymentFields<BankRecord, decltype(BankRecord::S1)> kBankFields{
    &BankRecord::PROVODKA, &BankRecord::S1, BAN::ACTIONX, BAN::PROVODKA, BAN::S1};
constexpr PaymentFields<FallRecord, decltype(FallRecord::S1)> kFallFields{
    &FallRecord::PROVODKA, &FallRecord::S1, FAL::ACTIONX, FAL::PROVODKA, FAL::S1};
constexpr PaymentFields<KassRecord, decltype(KassRecord::SUMMA)> kKassFields{
    &KassRecord::SPISANO, &KassRecord::SUMMA, KAS::ACTIONX, KAS::SPISANO, KAS::SUMMA};

}  // namespace

BankSum SumBankStatements(TableFile& bank, Date from, Date to, Byte skipDirection, Byte skipPosting,
                          Long activityKind, BankSumMode mode, SumWay way) {
  const bool oneKind = mode == BankSumMode::ByActivityKind;
  const Span s{
      oneKind ? BAN::BY_VID : BAN::BY_DATE, oneKind, activityKind, from, to, skipDirection, skipPosting};
  return sumPayments(bank, &BankRecord::VID, s, kBankFields, way);
}

BankSum SumDebts(TableFile& fall, Date from, Date to, Byte skipDirection, Byte skipPosting, Long activityKind,
                 BankSumMode mode, SumWay way) {
  const bool oneKind = mode == BankSumMode::ByActivityKind;
  const Span s{
      oneKind ? FAL::BY_VID : FAL::BY_DATE, oneKind, activityKind, from, to, skipDirection, skipPosting};
  return sumPayments(fall, &FallRecord::VID, s, kFallFields, way);
}

BankSum SumCashOrders(TableFile& kass, Date from, Date to, Byte skipDirection, Byte skipPosting, Long group,
                      KassSumMode mode, SumWay way) {
  const int key = mode == KassSumMode::ByPerson         ? KAS::BY_LIZA
                  : mode == KassSumMode::ByActivityKind ? KAS::BY_VID
                                                        : KAS::BY_DATE;
  const Span s{key, mode != KassSumMode::ByDate, group, from, to, skipDirection, skipPosting};
  return sumPayments(kass, mode == KassSumMode::ByPerson ? &KassRecord::LIZ : &KassRecord::VID, s,
                     kKassFields, way);
}
