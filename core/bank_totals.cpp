#include "core/bank_totals.h"

namespace {

// The statements' and the debts' walk is one: their records name the same
// fields, and their keys by date and by activity kind lead alike.
template <class R>
BankSum sumPayments(TableFile& file, int byDate, int byKind, Date from, Date to,
                    Byte skipDirection, Byte skipPosting, Long activityKind, BankSumMode mode) {
  BankSum sum;
  sum.total = Decimal::fromUnits(0, 2);
  auto& r = *static_cast<R*>(file.record());
  const bool oneKind = mode == BankSumMode::ByActivityKind;
  file.clearBuffer();
  r.DATEX = from;
  if (oneKind) r.VID = activityKind;
  file.setOrder(oneKind ? byKind : byDate);
  file.positionAtBuffer();
  while (file.next() == Status::Ok) {
    if ((oneKind && r.VID != activityKind) || r.DATEX > to) break;
    if (r.ACTIONX == skipDirection || r.PROVODKA == skipPosting) continue;
    sum.total += r.ACTIONX == 1 ? -r.S1.value() : r.S1.value();
    ++sum.counted;
  }
  return sum;
}

}  // namespace

BankSum SumBankStatements(TableFile& bank, Date from, Date to, Byte skipDirection,
                          Byte skipPosting, Long activityKind, BankSumMode mode) {
  return sumPayments<BankRecord>(bank, BAN::BY_DATE, BAN::BY_VID, from, to, skipDirection,
                                 skipPosting, activityKind, mode);
}

BankSum SumDebts(TableFile& fall, Date from, Date to, Byte skipDirection, Byte skipPosting,
                 Long activityKind, BankSumMode mode) {
  return sumPayments<FallRecord>(fall, FAL::BY_DATE, FAL::BY_VID, from, to, skipDirection,
                                 skipPosting, activityKind, mode);
}
