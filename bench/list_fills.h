#pragma once
// The records the benchmarks of the goods and counterparty lists fill, the
// same in each so that their figures compare: a price kind priced by a
// formula with the settings that price by it, goods whose names come in a
// scattered order, counterparties with sound and wrong requisites. Called
// on the world's filling thread.

#include <cstdio>
#include <functional>

#include "bench/must.h"
#include "core/tables.h"
#include "tests/support/fill_table.h"

inline constexpr const char* kRetailFormula = "Choose(Int(P) = 0 , P * 1.1 , Round( P * 1.07 , 0.1))";

// Price kind 1, "Розница" by kRetailFormula, and the settings with it.
inline void fillRetailPriceKind() {
  auto& vid = VidPrice();
  must(vid.open());
  vid.clear();
  vid.rec.NAME = "Розница";
  vid.rec.FORMULA = kRetailFormula;
  must(vid.primeRecord(true));
  must(vid.insert());
  auto& setUp = SetUp();
  must(setUp.open());
  setUp.clear();
  setUp.rec.NAME = "Основная";
  setUp.rec.CURRENTX = 1;
  setUp.rec.SETPRICE = 1;
  must(setUp.insert());
}

// `count` goods in roubles, one in twenty a service, of ten kinds.
inline void fillListGoods(int count) {
  auto& tovar = Tovar();
  char text[80];
  must(fillTable(tovar.file(), count, [&](int i) {
    TovarRecord& g = tovar.rec;
    g.NUMBER = i + 1;
    std::snprintf(text, sizeof text, "Товар %06d", int((long long)i * 7919 % count));
    g.NAME = text;
    g.VALUTA = 2;
    g.PRICE = Decimal::fromUnits(100 + i % 5000 * 37, 2);
    g.CALC = 2 + i % 3;
    g.NDS = 20;
    g.FN = 1;
    g.FS = 1;
    g.NAZENKA = 10;
    g.KOLVO = Decimal(i % 7 - 2);
    g.USLUGA = i % 20 == 0;
    g.TVID = i % 10;
  }));
}

// `count` counterparties: a sound taxpayer and bank for most, a wrong key
// for every tenth, one in fifty blacklisted; `more` sets what a benchmark
// needs besides.
inline void fillListCounterparties(int count, const std::function<void(int i, ClientsRecord&)>& more) {
  auto& clients = Clients();
  char text[80];
  must(fillTable(clients.file(), count, [&](int i) {
    ClientsRecord& c = clients.rec;
    c.NOMER = i + 1;
    std::snprintf(text, sizeof text, "ООО \"Контрагент %06d\"", (i * 7919) % count);
    c.PAY = text;
    std::snprintf(text, sizeof text, "Контрагент %06d", i);
    c.NAME = text;
    c.INN = i % 10 ? "7707083893" : "7707083894";
    c.KPP = "770701001";
    c.BANK = "ПАО СБЕРБАНК, г. Москва";
    c.BIK1 = "044525225";
    c.COUNT1 = i % 10 ? "40702810200000000001" : "40702810200000000002";
    c.COUNT2 = "30101810400000000225";
    c.CVID = i % 20;
    c.BLACKLIS = i % 50 == 0;
    more(i, c);
  }));
}
