#include "core/bank_totals.h"

BankSum SumBankStatements(TableFile& bank, Date from, Date to, Byte skipDirection,
                          Byte skipPosting, Long activityKind, BankSumMode mode) {
  BankSum sum;
  sum.total = Decimal::fromUnits(0, 2);
  auto& b = *static_cast<BankRecord*>(bank.record());
  const bool byKind = mode == BankSumMode::ByActivityKind;
  bank.clearBuffer();
  b.DATEX = from;
  if (byKind) b.VID = activityKind;
  bank.setOrder(byKind ? BAN::BY_VID : BAN::BY_DATE);
  bank.positionAtBuffer();
  while (bank.next() == Status::Ok) {
    if ((byKind && b.VID != activityKind) || b.DATEX > to) break;
    if (b.ACTIONX == skipDirection || b.PROVODKA == skipPosting) continue;
    sum.total += b.ACTIONX == 1 ? -b.S1.value() : b.S1.value();
    ++sum.counted;
  }
  return sum;
}
