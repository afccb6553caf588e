#pragma once
// A year of a busy shop, the world of the register benchmarks and of
// scripts/busy-shop: `documents` stock documents over 2006 (70 % issues,
// 2 % returns, 95 % posted, 80 % in the books, lines at VAT 20, 18, 10 and
// 0 %), cash orders for 63 % of them (some unposted, some paid after the
// year, some of no document, persons and accounts longer than the book's
// column), bank statements for half of them, two own enterprises, four
// activity kinds (one closed), the counterparties and the goods the lines
// name. Each document's paid sum is what its posted payments make it, and
// its lines' sums what the program's own arithmetic gives. Every value
// follows from the record's place alone, so that one size always makes the
// same file.
//
// Filled through the program's own writing into this thread's tables, in
// the current folder.
//
//   BusyShop shop{.documents = 100'000};
//   FillBusyShop(shop);

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "bench/must.h"
#include "core/tables.h"
#include "platform/runtime/date.h"
#include "platform/runtime/decimal.h"
#include "tests/support/fill_table.h"

struct BusyShop {
  int documents = 100'000;
  int linesPerDocument = 10;
  int counterparties = 0;  // 0: one for every 50 documents, at least 100

  static constexpr int kOwn = 2, kKinds = 4, kPersons = 60;
  static Date firstDay() { return Date::fromYmd(2006, 1, 1); }
  static Date lastDay() { return Date::fromYmd(2006, 12, 31); }

  int parties() const {
    if (counterparties > 0) return counterparties;
    return documents / 50 > 100 ? documents / 50 : 100;
  }
  int goods() const { return documents; }
  int cashOrders() const { return int(int64_t(documents) * 63 / 100); }
  int statements() const { return documents / 2; }

  // A number from a record's place and a stream of its own.
  static uint64_t mix(uint64_t place, uint64_t stream) {
    uint64_t z = place * 0x9E3779B97F4A7C15ull + stream * 0xD1B54A32D192ED03ull + 0x632BE59BD9B4E019ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // ---- stock documents ----------------------------------------------------
  Date dayOf(int d) const { return firstDay() + int(int64_t(d) * 365 / documents); }
  Byte actionOf(int d) const { return mix(d, 1) % 100 < 70 ? 1 : 2; }
  bool returned(int d) const { return mix(d, 2) % 50 == 0; }
  bool posted(int d) const { return mix(d, 3) % 20 != 0; }
  bool inBooks(int d) const { return mix(d, 4) % 5 != 0; }
  Long ownOf(int d) const { return mix(d, 5) % 5 == 0 ? 2 : 1; }
  Long partyOf(int d) const { return Long(kOwn + 1 + mix(d, 6) % uint64_t(parties())); }
  Long kindOf(int d) const { return Long(1 + mix(d, 7) % kKinds); }

  struct Line {
    Long goods;
    Decimal quantity, price, rate, withoutVat, vat, total;
  };
  Line lineOf(int d, int j) const {
    const uint64_t place = uint64_t(d) * uint64_t(linesPerDocument) + uint64_t(j);
    Line l;
    l.goods = Long(1 + mix(place, 8) % uint64_t(goods()));
    l.quantity = Decimal(Long(1 + mix(place, 9) % 20));
    l.price = Decimal::fromUnits(int64_t(100 + mix(l.goods, 10) % 2'000'000), 2);
    static const int kRates[] = {20, 18, 10, 0};
    l.rate = Decimal(kRates[l.goods % 4]);
    l.withoutVat = (l.price * l.quantity).rounded(2);
    l.vat = Decimal::divide(l.withoutVat * l.rate, Decimal(100), 2);
    l.total = l.withoutVat + l.vat;
    return l;
  }
  // The document's sums as its lines give them: total, base and VAT at 20
  // or 18 %, at 10 %, the total at 0 %.
  struct Sums {
    Decimal s1, s2, s3, s4, s5, s6;
  };
  Sums sumsOf(int d) const {
    Sums s{Decimal::fromUnits(0, 2), Decimal::fromUnits(0, 2), Decimal::fromUnits(0, 2),
           Decimal::fromUnits(0, 2), Decimal::fromUnits(0, 2), Decimal::fromUnits(0, 2)};
    for (int j = 0; j < linesPerDocument; ++j) {
      const Line l = lineOf(d, j);
      s.s1 += l.total;
      if (l.rate >= Decimal(18)) {
        s.s2 += l.withoutVat;
        s.s3 += l.vat;
      } else if (l.rate == Decimal(10)) {
        s.s4 += l.withoutVat;
        s.s5 += l.vat;
      } else {
        s.s6 += l.total;
      }
    }
    return s;
  }

  // ---- cash orders and statements ----------------------------------------
  // The document order `j` pays, or -1 for an order of no document.
  int paidByOrder(int j) const {
    if (mix(j, 11) % 10 == 0) return -1;
    return int(int64_t(j) * documents / cashOrders());
  }
  int paidByStatement(int j) const { return int(int64_t(j) * documents / statements()); }
  // A third of the orders pay half, a quarter of the statements a third;
  // one order in 12 and one statement in 20 are not posted.
  Decimal orderSum(int j) const {
    const Decimal total = sumsOf(paidByOrder(j)).s1;
    return mix(j, 13) % 3 ? total : Decimal::divide(total, Decimal(2), 2);
  }
  bool orderPosted(int j) const { return (mix(j, 13) >> 8) % 12 != 0; }
  Decimal statementSum(int j) const {
    const Decimal total = sumsOf(paidByStatement(j)).s1;
    return mix(j, 14) % 4 ? total : Decimal::divide(total, Decimal(3), 2);
  }
  bool statementPosted(int j) const { return (mix(j, 14) >> 8) % 20 != 0; }

  // Every document's paid sum: its posted payments, all of them in the
  // direction opposite to its own.
  std::vector<Decimal> paidSums() const {
    std::vector<Decimal> paid(size_t(documents), Decimal::fromUnits(0, 2));
    for (int j = 0; j < cashOrders(); ++j)
      if (paidByOrder(j) >= 0 && orderPosted(j)) paid[size_t(paidByOrder(j))] += orderSum(j);
    for (int j = 0; j < statements(); ++j)
      if (statementPosted(j)) paid[size_t(paidByStatement(j))] += statementSum(j);
    return paid;
  }
};

// The book's accounts: most fit the printed column of 30 characters, some
// are longer.
inline std::string BusyShopAccount(uint64_t n) {
  static const char* const kAccounts[] = {"50.01",
                                          "62.01",
                                          "60.01",
                                          "71.01 Подотчетные суммы",
                                          "51.01 Расчетный счет в банке ВТБ 24 (рубли)",
                                          "76.05 Расчеты с прочими поставщиками и подрядчиками"};
  return kAccounts[n % 6];
}

inline void FillBusyShop(const BusyShop& shop) {
  auto& kinds = Vid();
  static const char* const kKindNames[] = {"Оптовая торговля", "Розничная торговля", "Услуги",
                                           "Прочая деятельность (закрыта)"};
  must(fillTable(kinds.file(), BusyShop::kKinds, [&](int i) {
    VidRecord& v = kinds.rec;
    v.NUMBER = i + 1;
    v.PRIORITET = i + 1;
    v.NAME = kKindNames[i];
    v.DATE_S = Date::fromYmd(2001, 1, 1);
    if (i == 3) v.DATE_E = Date::fromYmd(2006, 6, 30);
  }));
  auto& persons = Liza();
  static const char* const kSurnames[] = {"Иванов", "Петрова", "Сидоров", "Кузнецова", "Смирнов", "Волкова"};
  must(fillTable(persons.file(), BusyShop::kPersons, [&](int i) {
    LizaRecord& l = persons.rec;
    l.NUMBER = i + 1;
    l.NAME = std::string(kSurnames[i % 6]) + " " + char('A' + i % 26) + "." + char('B' + i % 23) + ". (" +
             std::to_string(i + 1) + ")";
    l.VID = Byte(i < 10 ? 0 : 1);
  }));
  auto& clients = Clients();
  must(fillTable(clients.file(), BusyShop::kOwn + shop.parties(), [&](int i) {
    ClientsRecord& c = clients.rec;
    c.NOMER = i + 1;
    if (i == 0) {
      c.PAY = "Общество с ограниченной ответственностью \"Торговый дом Северный\"";
      c.NAME = "ТД Северный";
    } else if (i == 1) {
      c.PAY = "Индивидуальный предприниматель Петров Петр Петрович";
      c.NAME = "ИП Петров";
    } else {
      const uint64_t h = BusyShop::mix(i, 20);
      static const char* const kForms[] = {"ООО", "ЗАО", "ИП", "ОАО"};
      c.PAY = std::string(kForms[h % 4]) + " \"" + (h % 3 ? "Контрагент " : "Поставщик ") +
              std::to_string(shop.parties() - i) + "\"";
      c.NAME = "Контрагент " + std::to_string(i + 1);
    }
    c.INN = std::to_string(7700000000ll + i);
    c.KPP = "770701001";
    c.ADRESS = "г. Москва, ул. Тверская, д. " + std::to_string(i % 90 + 1);
  }));
  auto& setUp = SetUp();
  must(fillTable(setUp.file(), 1, [&](int) {
    SetUpRecord& s = setUp.rec;
    s.NUMBER = 1;
    s.NAME = "Текущая настройка";
    s.CURRENTX = 1;
    s.PAY = 1;
    s.VID = 1;
    s.L1 = 1;
    s.L_KA = 2;
  }));
  auto& units = Ediniza();
  must(fillTable(units.file(), 1, [&](int) {
    units.rec.NUMBER = 1;
    units.rec.NAME = "шт";
  }));
  auto& rates = Cuue();
  must(fillTable(rates.file(), 1, [&](int) {
    rates.rec.DATEX = Date::fromYmd(2006, 1, 1);
    rates.rec.CURRENTX = 1;
    rates.rec.KURS_UE = Decimal::fromUnits(2850, 2);
    rates.rec.PROC_UE = Decimal::fromUnits(150, 2);
  }));
  auto& goods = Tovar();
  must(fillTable(goods.file(), shop.goods(), [&](int i) {
    TovarRecord& t = goods.rec;
    t.NUMBER = i + 1;
    t.NAME = "Товар " + std::to_string(BusyShop::mix(i, 21) % 1'000'000) + " хозяйственный, упаковка " +
             std::to_string(i % 12 + 1);
    t.ED = 1;
    t.TVID = Long(1 + i % 4);
    t.PRICE = Decimal::fromUnits(int64_t(100 + BusyShop::mix(i + 1, 10) % 2'000'000), 2);
    t.KOLVO = Decimal(Long(BusyShop::mix(i, 22) % 60)) - Decimal(5);
    t.REZERV = Decimal(Long(i % 3));
    t.VALUTA = 2;
    t.CALC = Byte(2 + i % 2);
    static const int kRates[] = {20, 18, 10, 0};
    t.NDS = Decimal(kRates[(i + 1) % 4]);
  }));

  // Numbers run within a year and a direction, as the program gives them.
  Long numbers[3] = {0, 0, 0}, invoices[3] = {0, 0, 0};
  const std::vector<Decimal> paid = shop.paidSums();
  auto& shet = Shet();
  must(fillTable(shet.file(), shop.documents, [&](int d) {
    ShetRecord& s = shet.rec;
    s.NUMBER = d + 1;
    s.ACTIONX = shop.actionOf(d);
    s.NOMER = s.NOMER_N = ++numbers[s.ACTIONX];
    s.DATEX = s.DATE_N = shop.dayOf(d);
    s.YEAR = s.DATEX.year();
    s.PAY = shop.ownOf(d);
    s.POTREB = shop.partyOf(d);
    s.VID = shop.kindOf(d);
    s.FLAGBACK = shop.returned(d) ? 1 : 0;
    s.SPISANO = shop.posted(d) ? 1 : 0;
    s.CALCREC = shop.linesPerDocument;  // the lines written below: an unposted one can be posted by hand
    if (shop.inBooks(d)) {
      s.F_SALE = s.F_SF = 1;
      s.NOMER_F = ++invoices[s.ACTIONX];
      s.DATE_F = s.DATEX + int(BusyShop::mix(d, 12) % 3);
    }
    const BusyShop::Sums sums = shop.sumsOf(d);
    s.S1 = sums.s1;
    s.S2 = sums.s2;
    s.S3 = sums.s3;
    s.S4 = sums.s4;
    s.S5 = sums.s5;
    s.S6 = sums.s6;
    s.SOPLATA = paid[size_t(d)];
    s.OSNOVA = "Договор поставки № " + std::to_string(s.POTREB) + "/2006";
  }));
  auto& lines = Spisok();
  must(fillTable(lines.file(), shop.documents * shop.linesPerDocument, [&](int k) {
    const int d = k / shop.linesPerDocument, j = k % shop.linesPerDocument;
    const BusyShop::Line l = shop.lineOf(d, j);
    SpisokRecord& r = lines.rec;
    r.NUMBER = d + 1;
    r.NPP = j + 1;
    r.TOVAR = l.goods;
    r.NAME = "Товар " + std::to_string(BusyShop::mix(l.goods - 1, 21) % 1'000'000) + " хозяйственный";
    r.KOLVO = l.quantity;
    r.CALC = 2;  // the price is without VAT and the VAT is added to it, as the sums below are
    r.PRICE = r.PR_WO = l.price;
    r.NDS = l.rate;
    r.SUMMA = r.SUMMA_WO = l.withoutVat;
    r.SUM_NDS = l.vat;
    r.SUMMASNDS = r.VSEGONDS = l.total;
    r.EDINIZA = "шт";
    if (shop.posted(d)) r.D_MOVE = shop.dayOf(d);
  }));

  Long orderNumbers[2][3] = {};
  auto& kass = Kass();
  must(fillTable(kass.file(), shop.cashOrders(), [&](int j) {
    KassRecord& k = kass.rec;
    const int d = shop.paidByOrder(j);
    const uint64_t h = BusyShop::mix(j, 13);
    k.NUMBER = j + 1;
    if (d >= 0) {
      k.ACTIONX = shop.actionOf(d) == 1 ? 2 : 1;  // an issue is paid in, a receipt out
      k.SHET = d + 1;
      k.POTREB = shop.partyOf(d);
      k.PAY = shop.ownOf(d);
      k.VID = shop.kindOf(d);
      k.FLAGBACK = shop.returned(d) ? 1 : 0;
      k.SUMMA = shop.orderSum(j);
      // Paid within three weeks: the year's last ones in the next year.
      k.DATEX = shop.dayOf(d) + int(h % 22);
      k.OSNOVA_1 = "Оплата по счету № " + std::to_string(d + 1);
    } else {
      k.ACTIONX = h % 4 ? 1 : 2;
      k.POTREB = BusyShop::kOwn + 1 + Long(h % uint64_t(shop.parties()));
      k.PAY = 1;
      k.VID = 1;
      k.SUMMA = Decimal::fromUnits(int64_t(10'000 + h % 5'000'000), 2);
      k.DATEX = shop.dayOf(int(int64_t(j) * shop.documents / shop.cashOrders()));
      k.OSNOVA_1 = "Выдача под отчет";
    }
    k.YEAR = k.DATEX.year();
    k.NOMER = ++orderNumbers[k.YEAR == 2006 ? 0 : 1][k.ACTIONX];
    k.SPISANO = shop.orderPosted(j) ? 1 : 0;
    if ((h >> 16) % 10 < 4) k.LIZ = Long(1 + (h >> 20) % BusyShop::kPersons);
    if ((h >> 24) % 10 < 3) k.KS = BusyShopAccount(h >> 28);
    k.L_KA = 2;
    k.L_GB = 1;
  }));

  Long statementNumbers[2] = {0, 0};
  auto& bank = Bank();
  must(fillTable(bank.file(), shop.statements(), [&](int j) {
    BankRecord& b = bank.rec;
    const int d = shop.paidByStatement(j);
    const uint64_t h = BusyShop::mix(j, 14);
    b.NUMBER = j + 1;
    b.ACTIONX = shop.actionOf(d) == 1 ? 2 : 1;
    b.SHET = d + 1;
    b.POTREB = shop.partyOf(d);
    b.PAY = shop.ownOf(d);
    b.VID = shop.kindOf(d);
    b.S1 = shop.statementSum(j);
    b.DATEX = shop.dayOf(d) + int(h % 30);
    b.YEAR = b.DATEX.year();
    b.NOMER = ++statementNumbers[b.YEAR == 2006 ? 0 : 1];
    b.PROVODKA = shop.statementPosted(j) ? 1 : 0;
    b.REMARK = "Оплата по счету № " + std::to_string(d + 1);
  }));
  // The tables the registers read that the shop leaves empty, made.
  for (TableObject* t :
       std::initializer_list<TableObject*>{&Plat(), &Fall(), &TVid(), &Sclad(), &Made(), &Garant()})
    must(t->open());
}
