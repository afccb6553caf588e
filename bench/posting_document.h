#pragma once
// The stock document the posting and recalculation benchmarks work on: an
// issue of `lines` lines over `goods` goods items of their own (each with a
// large stock), its lines and sums worked out as the document's form works
// them out, added through this thread's tables in one transaction. Its
// number.
//
// `calc` is the lines' tax calculation (SPI::CALC); kCalcInTurn gives the
// lines the four kinds one after another, so every branch of the line
// arithmetic is walked.

#include <chrono>
#include <string>

#include "bench/must.h"
#include "core/load_setup.h"
#include "core/tables.h"
#include "documents/rules/line_arithmetic.h"
#include "platform/store/transaction.h"

inline constexpr Byte kCalcInTurn = 0;

inline Long MakePostingDocument(int lines, int goods, Byte calc = 2) {
  Transaction tx({&Shet().file(), &Spisok().file(), &Tovar().file(), &Kass().file(), &Bank().file()},
                 std::chrono::seconds(5));
  Long first = 0;
  for (int i = 0; i < goods; ++i) {
    Tovar().clear();
    Tovar().rec.NAME = "Товар " + std::to_string(i);
    Tovar().rec.KOLVO = 1'000'000;
    must(Tovar().addNumbered());
    if (i == 0) first = Tovar().rec.NUMBER;
  }
  Shet().clear();
  Shet().rec.ACTIONX = 1;
  Shet().rec.DATEX = Shet().rec.DATE_N = Date::fromYmd(2007, 11, 5);
  Shet().rec.YEAR = 2007;
  must(Shet().addNumbered());
  const Long document = Shet().rec.NUMBER;
  ShetRecord totals;
  for (int i = 0; i < lines; ++i) {
    SpisokRecord& l = Spisok().rec;
    Spisok().clear();
    l.NUMBER = document;
    l.NPP = i + 1;
    l.TOVAR = first + i % goods;
    l.NAME = "Гвозди строительные " + std::to_string(i);
    l.KOLVO = 1 + i % 7;
    l.PRICE = Decimal::fromUnits(1000 + i, 2);
    l.NDS = 20;
    l.CALC = calc == kCalcInTurn ? Byte(1 + i % 4) : calc;
    CalcSpisok(l, SetUp().rec, 1, 1);
    must(Spisok().file().add());
    SumNDS(totals, l, 2);
  }
  Shet().rec.S1 = totals.S1;
  Shet().rec.CALCREC = totals.CALCREC;
  must(Shet().tryUpdate());
  must(tx.commit());
  return document;
}
