#pragma once
// Debts, their counterparties, activity kinds and settings, written through
// this thread's tables as the program writes them.

#include <gtest/gtest.h>

#include <functional>

#include "core/tables.h"
#include "core/work_date.h"

namespace debts {

inline Long addClient(const char* name, std::function<void(ClientsRecord&)> more = {}) {
  auto& c = Clients();
  c.clear();
  c.rec.PAY = name;
  if (more) more(c.rec);
  EXPECT_EQ(c.addNumbered(), Status::Ok);
  return c.rec.NOMER;
}

inline Long addKind(const char* name, Date closed = {}) {
  auto& v = Vid();
  v.clear();
  v.rec.NAME = name;
  v.rec.DATE_S = Date::fromYmd(2023, 1, 9);
  v.rec.DATE_E = closed;
  EXPECT_EQ(v.addNumbered(), Status::Ok);
  return v.rec.NUMBER;
}

// The current settings: the own enterprise, the activity kind and the
// period code of a new list.
inline void addSetUp(Long enterprise, Long kind, Long period) {
  auto& s = SetUp();
  s.clear();
  s.rec.NAME = "Основная";
  s.rec.CURRENTX = 1;
  s.rec.PAY = enterprise;
  s.rec.VID = kind;
  s.rec.PERIOD = period;
  EXPECT_EQ(s.addNumbered(), Status::Ok);
}

struct Debt {
  Date date;
  Byte action;  // 1 expense, 2 receipt
  Byte posted;
  const char* amount;
  Long kind = 0;
  Long client = 0;
  Byte isReturn = 0;
  Long shet = 0;
  Long pay = 0;  // the own enterprise
};

// Numbered as a new debt is; the record as stored.
inline FallRecord addDebt(const Debt& d) {
  auto& f = Fall();
  f.clear();
  f.rec.DATEX = d.date;
  f.rec.YEAR = d.date.year();
  f.rec.ACTIONX = d.action;
  f.rec.PROVODKA = d.posted;
  f.rec.S1 = *Decimal::parse(d.amount);
  f.rec.VID = d.kind;
  f.rec.POTREB = d.client;
  f.rec.FLAGBACK = d.isReturn;
  f.rec.SHET = d.shet;
  f.rec.PAY = d.pay;
  EXPECT_EQ(f.addNumbered(), Status::Ok);
  return f.rec;
}

// The debt numbered `number` as stored now; blank when gone.
inline FallRecord storedDebt(Long number) {
  auto& f = Fall();
  f.clear();
  f.rec.NUMBER = number;
  if (f.tryFetch(FAL::BY_NUMBER) != Status::Ok) f.clear();
  return f.rec;
}

}  // namespace debts
