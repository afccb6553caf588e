// The seven sample price formulas of the price-kind card over 100,000
// goods items through CalcPriceVid (the formula parsed once per thread,
// evaluated in Decimal with its names' values), against the same
// arithmetic written directly in C++ on Decimal, in the same run.
//
// Both sides do everything CalcPriceVid does for an item: the stock price
// with VAT from the buffers, the markup and discount, the formula, the
// rounding to the price unit and the conversions by the rate. Both check
// their prices against each other before the timing starts.
//
// Goal: CalcPriceVid at most 3 × the direct arithmetic.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/tables.h"
#include "directories/price_calc.h"
#include "directories/rates.h"
#include "platform/formula/formula.h"
#include "platform/runtime/thread.h"

namespace {

constexpr int kGoods = 100000;

constexpr const char* kFormulas[] = {
    "Choose(InRange(ToDay() % 7,1,5), P * 1.2 , P - S)",
    "Choose((K - R) < 100, P * 1.2 , P * 1.1)",
    "Choose(Int(P) = 0 , P * 1.1 , Round( P * 1.07 , 0.1))",
    "Choose(((P - Int(P)) <> 0) and (P > 1), Round(P , 1) , P)",
    "Choose(((P * 1.1) < 10) Or ((P * 1.1) > 1000),(P * 1.1) - S,P * 1.1)",
    "Choose(U = 1 , 0 , Round( P + N , 0.01))",
    "P * (1 + Choose(Z,0.01,0.02,0.05,0.07,0.09,0.1,0.12,0.15,0.17,0.2))",
};
constexpr int kCount = int(std::size(kFormulas));

// Goods of every kind: in roubles and in units, with and without VAT, with
// markups and discounts in percent and in roubles, stock, reserve and
// categories 0 to 11.
std::vector<TovarRecord> Goods() {
  std::vector<TovarRecord> goods(kGoods);
  for (long long i = 0; i < kGoods; ++i) {
    TovarRecord& t = goods[size_t(i)];
    t.VALUTA = Byte(i % 5 == 0 ? 1 : 2);
    t.PRICE = Decimal::fromUnits(i * 7919 % 20000000 + 37, 4);
    t.PRICE_UE = Decimal::fromUnits(i * 104729 % 5000000 + 11, 4);
    t.CALC = Byte(i % 3 == 0 ? 2 : 3);
    t.NDS = i % 4 == 0 ? Decimal(10) : Decimal(20);
    t.FN = Byte(i % 2 + 1);
    t.NAZENKA = Decimal::fromUnits(i % 400 * 12500, 6);
    t.SNAZENK = Decimal::fromUnits(i % 1000 * 100, 4);
    t.FS = Byte((i / 2) % 2 + 1);
    t.SCIDKA = Decimal::fromUnits(i % 30 * 1000000, 6);
    t.SSCIDKA = Decimal::fromUnits(i % 500 * 100, 4);
    t.KOLVO = Decimal::fromUnits(i % 300000, 3);
    t.REZERV = Decimal::fromUnits(i % 20000, 3);
    t.USLUGA = Byte(i % 11 == 0);
    t.NGPRICE = Long(i % 12);
  }
  return goods;
}

Decimal multiply(const Decimal& a, const Decimal& b) {
  Decimal p = a * b;
  return p.scale() > formula::kScale ? p.rounded(formula::kScale) : p;
}
Decimal roundTo(const Decimal& x, const Decimal& unit) { return Decimal::divide(x, unit, 0) * unit; }
Decimal over(const Decimal& a, const Decimal& rate, int places) {
  return rate.isZero() ? Decimal::fromUnits(0, places) : Decimal::divide(a, rate, places);
}

const Decimal k1_2 = *Decimal::parse("1.2"), k1_1 = *Decimal::parse("1.1"), k1_07 = *Decimal::parse("1.07"),
              k0_1 = *Decimal::parse("0.1"), k0_01 = *Decimal::parse("0.01");
const Decimal kMarkups[] = {*Decimal::parse("0.01"), *Decimal::parse("0.02"), *Decimal::parse("0.05"),
                            *Decimal::parse("0.07"), *Decimal::parse("0.09"), *Decimal::parse("0.1"),
                            *Decimal::parse("0.12"), *Decimal::parse("0.15"), *Decimal::parse("0.17"),
                            *Decimal::parse("0.2")};

// CalcPriceVid for the formulas above, by hand.
KindPrice Direct(const TovarRecord& t, const CuueRecord& c, Byte setPrice, int which) {
  const Decimal rate = CorrectedRate(c);
  const int places = PricePlaces(setPrice);
  const Decimal priceUe = t.PRICE_UE.value();
  const Decimal base = t.VALUTA == 1 ? priceUe * rate : t.PRICE.value();
  const Decimal vat = t.CALC == 2 ? Decimal::divide(t.NDS.value() + 100, 100, 4) : Decimal(1);
  KindPrice out;
  out.price = (base * vat).withScale(places);
  out.priceUe = t.VALUTA == 1 ? (priceUe * vat).withScale(4) : over(base * vat, rate, 4);
  const Decimal P = out.price;
  const Decimal N = t.FN == 1 ? Decimal::divide(P * t.NAZENKA.value(), 100, 12) : t.SNAZENK.value();
  const Decimal S = t.FS == 1 ? Decimal::divide(P * t.SCIDKA.value(), 100, 12) : t.SSCIDKA.value();
  Decimal r;
  switch (which) {
    case 0: {
      const int day = formula::today().number() % 7;
      r = day >= 1 && day <= 5 ? multiply(P, k1_2) : P - S;
      break;
    }
    case 1: r = t.KOLVO.value() - t.REZERV.value() < 100 ? multiply(P, k1_2) : multiply(P, k1_1); break;
    case 2: r = P.truncated(0).isZero() ? multiply(P, k1_1) : roundTo(multiply(P, k1_07), k0_1); break;
    case 3: r = !(P - P.truncated(0)).isZero() && P > 1 ? roundTo(P, 1) : P; break;
    case 4: {
      const Decimal p = multiply(P, k1_1);
      r = p < 10 || p > 1000 ? p - S : p;
      break;
    }
    case 5: r = t.USLUGA == 1 ? Decimal(0) : roundTo(P + N, k0_01); break;
    default: {
      const int z = t.NGPRICE;
      r = multiply(P, 1 + kMarkups[z >= 1 && z <= 10 ? z - 1 : 9]);
      break;
    }
  }
  out.kind = r.withScale(places);
  out.kindUe = over(r, rate, 4);
  return out;
}

struct World {
  std::vector<TovarRecord> goods = Goods();
  std::unique_ptr<AdoptThread> adopted;

  World() {
    InstallThreadDictionary();
    int one = startThread([] {});
    while (threadAlive(one)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    adopted = std::make_unique<AdoptThread>();
    InitDictionary();
    ::SetUp().rec.SETPRICE = 1;
    Cuue().rec.KURS_UE = *Decimal::parse("92.35");
    Cuue().rec.PROC_UE = *Decimal::parse("1.5");
    // Both sides must give the same prices to the kopeck.
    for (int f = 0; f < kCount; ++f)
      for (const TovarRecord& t : goods) {
        Tovar().rec = t;
        KindPrice a = CalcPriceVid(kFormulas[f], true);
        KindPrice b = Direct(t, Cuue().rec, 1, f);
        if (a.price != b.price || a.priceUe != b.priceUe || a.kind != b.kind || a.kindUe != b.kindUe) {
          std::fprintf(stderr, "formula %d, item %s: %s/%s against %s/%s\n", f + 1,
                       t.PRICE.value().toString().c_str(), a.kind.toString().c_str(),
                       a.kindUe.toString().c_str(), b.kind.toString().c_str(), b.kindUe.toString().c_str());
          std::abort();
        }
      }
  }
};

World& world() {
  static World* w = new World;  // runtime threads may outlive main's statics
  return *w;
}

void SampleFormulas_CalcPriceVid(benchmark::State& state) {
  World& w = world();
  for (auto _ : state)
    for (int f = 0; f < kCount; ++f)
      for (const TovarRecord& t : w.goods) {
        Tovar().rec = t;
        benchmark::DoNotOptimize(CalcPriceVid(kFormulas[f], true));
      }
  state.SetItemsProcessed(state.iterations() * kCount * kGoods);
}

void SampleFormulas_Direct(benchmark::State& state) {
  World& w = world();
  const CuueRecord rate = Cuue().rec;
  for (auto _ : state)
    for (int f = 0; f < kCount; ++f)
      for (const TovarRecord& t : w.goods) {
        Tovar().rec = t;
        benchmark::DoNotOptimize(Direct(Tovar().rec, rate, ::SetUp().rec.SETPRICE, f));
      }
  state.SetItemsProcessed(state.iterations() * kCount * kGoods);
}

}  // namespace

BENCHMARK(SampleFormulas_CalcPriceVid)->Unit(benchmark::kMillisecond);
BENCHMARK(SampleFormulas_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
