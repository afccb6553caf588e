#include "core/bank_totals.h"

namespace {

// The statements', the debts' and the cash orders' walk is one: from a
// date, in date order or within one value of a grouping field (its key
// leading with that field, then the date), until the end date.
template <class R, class Amount>
BankSum sumPayments(TableFile& file, int key, Long R::*group, Long groupValue, Date from, Date to,
                    Byte skipDirection, Byte skipPosting, Byte R::*posted, Amount R::*amount) {
  BankSum sum;
  sum.total = Decimal::fromUnits(0, 2);
  auto& r = *static_cast<R*>(file.record());
  file.clearBuffer();
  r.DATEX = from;
  if (group) r.*group = groupValue;
  file.setOrder(key);
  file.positionAtBuffer();
  while (file.next() == Status::Ok) {
    if ((group && r.*group != groupValue) || r.DATEX > to) break;
    if (r.ACTIONX == skipDirection || r.*posted == skipPosting) continue;
    const Decimal value = (r.*amount).value();
    sum.total += r.ACTIONX == 1 ? -value : value;
    ++sum.counted;
  }
  return sum;
}

}  // namespace

BankSum SumBankStatements(TableFile& bank, Date from, Date to, Byte skipDirection,
                          Byte skipPosting, Long activityKind, BankSumMode mode) {
  const bool oneKind = mode == BankSumMode::ByActivityKind;
  return sumPayments<BankRecord>(bank, oneKind ? BAN::BY_VID : BAN::BY_DATE, oneKind ? &BankRecord::VID : nullptr,
                                 activityKind, from, to, skipDirection, skipPosting, &BankRecord::PROVODKA,
                                 &BankRecord::S1);
}

BankSum SumDebts(TableFile& fall, Date from, Date to, Byte skipDirection, Byte skipPosting,
                 Long activityKind, BankSumMode mode) {
  const bool oneKind = mode == BankSumMode::ByActivityKind;
  return sumPayments<FallRecord>(fall, oneKind ? FAL::BY_VID : FAL::BY_DATE, oneKind ? &FallRecord::VID : nullptr,
                                 activityKind, from, to, skipDirection, skipPosting, &FallRecord::PROVODKA,
                                 &FallRecord::S1);
}

BankSum SumCashOrders(TableFile& kass, Date from, Date to, Byte skipDirection, Byte skipPosting, Long group,
                      KassSumMode mode) {
  switch (mode) {
    case KassSumMode::ByPerson:
      return sumPayments<KassRecord>(kass, KAS::BY_LIZA, &KassRecord::LIZ, group, from, to, skipDirection,
                                     skipPosting, &KassRecord::SPISANO, &KassRecord::SUMMA);
    case KassSumMode::ByActivityKind:
      return sumPayments<KassRecord>(kass, KAS::BY_VID, &KassRecord::VID, group, from, to, skipDirection,
                                     skipPosting, &KassRecord::SPISANO, &KassRecord::SUMMA);
    case KassSumMode::ByDate:
      break;
  }
  return sumPayments<KassRecord>(kass, KAS::BY_DATE, nullptr, 0, from, to, skipDirection, skipPosting,
                                 &KassRecord::SPISANO, &KassRecord::SUMMA);
}
