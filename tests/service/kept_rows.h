#pragma once
// Rows that a backup, and so the move of a file to a server, once left out
// although they hold data (a unit known by its short name alone, a document
// without a date) or although other rows name them (a warehouse without a
// name that goods are on); and rows holding nothing but their number and
// priority, which stay out. Each case's rows go in with plain adds, their
// numbers as given, far above a new database's, and a directory entry's
// priority its number, as the program gives it.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/dict/clients.h"
#include "core/dict/currency.h"
#include "core/dict/goods.h"
#include "core/dict/goods_classes.h"
#include "core/dict/payments.h"
#include "core/dict/references.h"
#include "core/dict/stock.h"
#include "core/tables.h"
#include "tests/support/fill_table.h"

struct KeptRowsCase {
  using Row = std::pair<const TableDesc*, std::function<void(void*)>>;
  const char* what;
  // The row the case is about, then the rows that name it.
  std::vector<Row> rows;
  bool kept;  // whether a backup holds the first row

  friend std::ostream& operator<<(std::ostream& os, const KeptRowsCase& c) { return os << c.what; }
};

template <class R>
KeptRowsCase::Row KeptRow(const TableDesc& table, std::function<void(R&)> fill) {
  return {&table, [fill](void* r) { fill(*static_cast<R*>(r)); }};
}

// A goods item numbered `number` that names an entry through `field`.
inline KeptRowsCase::Row GoodsNaming(Long number, Long TovarRecord::*field, Long entry) {
  return KeptRow<TovarRecord>(TovarTable, [=](TovarRecord& t) {
    t.NUMBER = number;
    t.NAME = "Товар " + std::to_string(number);
    t.*field = entry;
  });
}

inline std::vector<KeptRowsCase> KeptRowsCases() {
  const Date day = Date::fromYmd(2007, 3, 5);
  return {
      {"a unit with a short name only",
       {KeptRow<EdinizaRecord>(EdinizaTable,
                               [](EdinizaRecord& e) {
                                 e.NUMBER = e.PRIORITET = 901;
                                 e.NAME = "шт";
                               })},
       true},
      {"a unit without names that goods are measured in",
       {KeptRow<EdinizaRecord>(EdinizaTable, [](EdinizaRecord& e) { e.NUMBER = e.PRIORITET = 902; }),
        GoodsNaming(902, &TovarRecord::ED, 902)},
       true},
      {"a unit with its number and priority alone",
       {KeptRow<EdinizaRecord>(EdinizaTable,
                               [](EdinizaRecord& e) {
                                 e.NUMBER = 903;
                                 e.PRIORITET = 5;
                               })},
       false},
      {"a warehouse with a blank name but goods on it",
       {KeptRow<ScladRecord>(ScladTable, [](ScladRecord& s) { s.NUMBER = s.PRIORITET = 904; }),
        GoodsNaming(904, &TovarRecord::SCLAD, 904)},
       true},
      {"a warehouse with its number and priority alone",
       {KeptRow<ScladRecord>(ScladTable, [](ScladRecord& s) { s.NUMBER = s.PRIORITET = 905; })},
       false},
      {"a maker with a blank name but goods of it",
       {KeptRow<MadeRecord>(MadeTable, [](MadeRecord& m) { m.NUMBER = m.PRIORITET = 906; }),
        GoodsNaming(906, &TovarRecord::MADE, 906)},
       true},
      {"a goods kind with a blank name but goods of it",
       {KeptRow<TVidRecord>(TVidTable, [](TVidRecord& k) { k.NUMBER = k.PRIORITET = 907; }),
        GoodsNaming(907, &TovarRecord::TVID, 907)},
       true},
      {"a country with a blank name and a mark",
       {KeptRow<CountryRecord>(CountryTable,
                               [](CountryRecord& c) {
                                 c.NUMBER = c.PRIORITET = 908;
                                 c.ZB1 = 1;
                               })},
       true},
      {"a counterparty kind with a blank name but counterparties of it",
       {KeptRow<CVidRecord>(CVidTable, [](CVidRecord& k) { k.NUMBER = k.PRIORITET = 909; }),
        KeptRow<ClientsRecord>(ClientsTable,
                               [](ClientsRecord& c) {
                                 c.NOMER = 909;
                                 c.PAY = "ООО Ромашка";
                                 c.NAME = "Ромашка";
                                 c.CVID = 909;
                               })},
       true},
      {"a payment kind with a blank name but a payment order of it",
       {KeptRow<ChemRecord>(ChemTable, [](ChemRecord& c) { c.NUMBER = 910; }),
        KeptRow<PlatRecord>(PlatTable,
                            [=](PlatRecord& p) {
                              p.NUMBER = 910;
                              p.DATEX = day;
                              p.CHEM_VID = 910;
                            })},
       true},
      {"a warranty with a blank name and its days",
       {KeptRow<GarantRecord>(GarantTable,
                              [](GarantRecord& g) {
                                g.NUMBER = g.PRIORITET = 911;
                                g.DAYS = 365;
                              })},
       true},
      {"a packaging of no goods item with its unit and ratio",
       {KeptRow<PackagingRecord>(PackagingTable,
                                 [](PackagingRecord& p) {
                                   p.EDINIZA = 901;
                                   p.COEFF = Decimal(12);
                                 })},
       true},
      {"a rate without a date",
       {KeptRow<CuueRecord>(CuueTable, [](CuueRecord& c) { c.KURS_UE = Decimal(29); })},
       true},
      {"an activity kind with a blank name and its dates",
       {KeptRow<VidRecord>(VidTable,
                           [=](VidRecord& v) {
                             v.NUMBER = v.PRIORITET = 912;
                             v.DATE_S = day;
                           })},
       true},
      {"a person with a passport only",
       {KeptRow<LizaRecord>(LizaTable,
                            [](LizaRecord& l) {
                              l.NUMBER = 913;
                              l.PASPORT = "45 06 123456";
                            })},
       true},
      {"a payment order without a date",
       {KeptRow<PlatRecord>(PlatTable,
                            [](PlatRecord& p) {
                              p.NUMBER = 914;
                              p.S1 = Decimal(1500);
                            })},
       true},
      {"a cash order without a date",
       {KeptRow<KassRecord>(KassTable,
                            [](KassRecord& k) {
                              k.NUMBER = 915;
                              k.SUMMA = Decimal(700);
                            })},
       true},
      {"a stock document without a date, and its line",
       {KeptRow<ShetRecord>(ShetTable,
                            [](ShetRecord& s) {
                              s.NUMBER = 916;
                              s.NOMER = 16;
                            }),
        KeptRow<SpisokRecord>(SpisokTable,
                              [](SpisokRecord& l) {
                                l.NUMBER = 916;
                                l.NPP = 1;
                                l.NAME = "Болт";
                              })},
       true},
      {"a stock document with its number alone, and its line",
       {KeptRow<ShetRecord>(ShetTable, [](ShetRecord& s) { s.NUMBER = 917; }),
        KeptRow<SpisokRecord>(SpisokTable,
                              [](SpisokRecord& l) {
                                l.NUMBER = 917;
                                l.NPP = 1;
                                l.NAME = "Гайка";
                              })},
       true},
      {"a counterparty with a short name only",
       {KeptRow<ClientsRecord>(ClientsTable,
                               [](ClientsRecord& c) {
                                 c.NOMER = 918;
                                 c.NAME = "Лютик";
                               })},
       true},
      {"a goods item without a name with its stock",
       {KeptRow<TovarRecord>(TovarTable,
                             [](TovarRecord& t) {
                               t.NUMBER = 919;
                               t.KOLVO = Decimal(40);
                             })},
       true},
      {"a price kind with a blank name but prices of it",
       {KeptRow<NamePriceRecord>(NamePriceTable, [](NamePriceRecord& n) { n.NUMBER = n.PRIORITET = 920; }),
        KeptRow<TovarPriceRecord>(TovarPriceTable,
                                  [](TovarPriceRecord& p) {
                                    p.TOVAR = 919;
                                    p.PRICE = 920;
                                    p.KOLVO = Decimal(3);
                                  })},
       true},
      {"a price of no goods item",
       {KeptRow<TovarPriceRecord>(TovarPriceTable,
                                  [](TovarPriceRecord& p) {
                                    p.PRICE = 920;
                                    p.KOLVO = Decimal(5);
                                  })},
       true},
      {"a bank statement without a date",
       {KeptRow<BankRecord>(BankTable,
                            [](BankRecord& b) {
                              b.NUMBER = 921;
                              b.S1 = Decimal(100);
                            })},
       true},
      {"a debt without a date",
       {KeptRow<FallRecord>(FallTable,
                            [](FallRecord& f) {
                              f.NUMBER = 922;
                              f.S1 = Decimal(200);
                            })},
       true},
  };
}

// Adds the rows of the cases on this runtime thread, in one go for each
// row.
inline void AddKeptRows(const std::vector<KeptRowsCase>& cases) {
  for (const KeptRowsCase& c : cases)
    for (const auto& [table, fill] : c.rows) {
      TableFile& file = TableOf(*table).file();
      ASSERT_EQ(fillTable(file, 1, [&](int) { fill(file.record()); }), Status::Ok) << c.what;
    }
}
