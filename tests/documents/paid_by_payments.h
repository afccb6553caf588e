#pragma once
// What the posted bank statements and cash orders linked to a stock
// document add up to, by the rule its paid sum keeps: the value to hold
// SHE:SOPLATA against whichever window posted them (-1 when there is no
// such document). Reads this thread's tables.

#include "core/tables.h"
#include "documents/rules/paid_sums.h"
#include "platform/store/view_reader.h"

inline Decimal PaidByPayments(Long document) {
  Decimal out = 0;
  auto& s = Shet();
  s.clear();
  s.rec.NUMBER = document;
  if (s.tryFetch(SHE::BY_NUMBER) != Status::Ok) return -1;
  const Byte action = s.rec.ACTIONX;
  ViewReader banks(Bank().file());
  banks.order(BAN::BY_NUMBER);
  while (banks.next())
    if (Bank().rec.SHET == document && Bank().rec.PROVODKA != 0)
      out += PaymentEffect(Bank().rec.ACTIONX, action, Bank().rec.S1);
  ViewReader orders(Kass().file());
  orders.order(KAS::BY_NUMBER);
  while (orders.next())
    if (Kass().rec.SHET == document && Kass().rec.SPISANO != 0)
      out += PaymentEffect(Kass().rec.ACTIONX, action, Kass().rec.SUMMA);
  return out;
}
