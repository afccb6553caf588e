#include "directories/price_calc.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "core/tables.h"
#include "directories/rates.h"
#include "platform/runtime/codepage.h"

namespace {

constexpr std::string_view kNames[] = {"P", "N", "S", "K", "R", "A", "U", "Z"};
// Parsed formulas a thread keeps: a list, a report or a picking window
// prices with a few kinds at a time.
constexpr size_t kKeptFormulas = 16;
// Parsed formulas the process keeps for the threads to come: every window
// opened on a thread of its own would otherwise parse its kind's formula again.
constexpr size_t kSharedFormulas = 64;

struct Parsed {
  std::string text;
  std::shared_ptr<const formula::Formula> formula;
};

// A parsed formula is immutable, so one parse serves every thread; the
// process's list is asked once per thread and text, under its lock.
std::shared_ptr<const formula::Formula> parsedForProcess(std::string_view text) {
  // Never destroyed: a thread may still price while the process ends.
  static auto* mutex = new std::mutex;
  static auto* kept = new std::vector<Parsed>;
  std::lock_guard lock(*mutex);
  for (const Parsed& p : *kept)
    if (p.text == text) return p.formula;
  if (kept->size() >= kSharedFormulas) kept->pop_back();
  kept->insert(
      kept->begin(),
      {std::string(text), std::make_shared<const formula::Formula>(formula::Formula::parse(text, kNames))});
  return kept->front().formula;
}

// Each thread keeps the formulas it met, so that pricing takes no lock.
const formula::Formula& parsed(std::string_view text) {
  thread_local std::vector<Parsed> kept;
  for (const Parsed& p : kept)
    if (p.text == text) return *p.formula;
  if (kept.size() >= kKeptFormulas) kept.pop_back();
  kept.insert(kept.begin(), {std::string(text), parsedForProcess(text)});
  return *kept.front().formula;
}

Decimal percentOf(const Decimal& price, const Decimal& percent) {
  // Price (at most 4 decimals) times percent (6), over 100: exact at 12.
  return Decimal::divide(price * percent, 100, 12);
}

Decimal vatFactor(const TovarRecord& t) {
  if (t.CALC != 2) return 1;
  return Decimal::divide(t.NDS.value() + 100, 100, 4);
}

}  // namespace

int PricePlaces(Byte setPrice) { return setPrice == 1 ? 2 : setPrice == 2 ? 3 : 4; }

std::span<const std::string_view> PriceFormulaNames() { return kNames; }

formula::Result EvaluatePriceFormula(std::string_view text, const PriceFormulaValues& v) {
  const Decimal values[] = {v.P, v.N, v.S, v.K, v.R, v.A, v.U, v.Z};
  return parsed(clipBlanks(text)).evaluate(values);
}

namespace {

// The stock price with VAT and the same in conventional units, into `out`.
void stockPrices(const TovarRecord& t, const Decimal& rate, int places, bool allInUe, KindPrice& out) {
  const Decimal priceUe = t.PRICE_UE.value().rounded(kUePlaces);
  const Decimal base = t.VALUTA == 1 ? priceUe * rate : t.PRICE.value();
  const Decimal vat = vatFactor(t);
  out.price = (base * vat).withScale(places);
  out.priceUe = Decimal::fromUnits(0, allInUe ? kUePlaces : places);
  if (t.VALUTA == 1) out.priceUe = (priceUe * vat).withScale(allInUe ? kUePlaces : places);
  else if (t.VALUTA == 2 && allInUe) out.priceUe = PriceInUnits(base * vat, rate, kUePlaces);
}

}  // namespace

KindPrice CalcPriceVid(std::string_view text, bool allInUe) {
  const TovarRecord& t = Tovar().rec;
  const Decimal rate = CorrectedRate(Cuue().rec);
  const int places = PricePlaces(SetUp().rec.SETPRICE);
  KindPrice out;
  stockPrices(t, rate, places, allInUe, out);

  PriceFormulaValues v;
  v.P = out.price;
  v.N = t.FN == 1 ? percentOf(out.price, t.NAZENKA) : t.SNAZENK.value();
  v.S = t.FS == 1 ? percentOf(out.price, t.SCIDKA) : t.SSCIDKA.value();
  v.K = t.KOLVO;
  v.R = t.REZERV;
  v.A = t.NDS;
  v.U = t.USLUGA;
  v.Z = t.NGPRICE;
  formula::Result r = EvaluatePriceFormula(text, v);
  if (!r.ok()) {
    out.error = std::move(r.error);
    r.value = 0;
  }
  out.kind = r.value.withScale(places);
  // From the formula's own value, not from the rounded kind price.
  out.kindUe = Decimal::fromUnits(0, allInUe ? kUePlaces : places);
  if (allInUe || t.VALUTA == 1) out.kindUe = PriceInUnits(r.value, rate, allInUe ? kUePlaces : places);
  return out;
}

KindPrice CalcStockPrices(bool allInUe) {
  const int places = PricePlaces(SetUp().rec.SETPRICE);
  KindPrice out;
  stockPrices(Tovar().rec, CorrectedRate(Cuue().rec), places, allInUe, out);
  out.kind = out.kindUe = Decimal::fromUnits(0, allInUe ? kUePlaces : places);
  return out;
}

const std::vector<int>& PriceFields() {
  static const std::vector<int> fields{TOV::PRICE,   TOV::PRICE_UE, TOV::VALUTA,  TOV::CALC,   TOV::NDS,
                                       TOV::FN,      TOV::FS,       TOV::NAZENKA, TOV::SCIDKA, TOV::SNAZENK,
                                       TOV::SSCIDKA, TOV::KOLVO,    TOV::REZERV,  TOV::USLUGA, TOV::NGPRICE};
  return fields;
}

StockPrice CalcPriceSclad() {
  const TovarRecord& t = Tovar().rec;
  const Decimal rate = CorrectedRate(Cuue().rec);
  const int places = PricePlaces(SetUp().rec.SETPRICE);
  const Decimal priceUe = t.PRICE_UE.value().rounded(places);
  const Decimal base = t.VALUTA == 1 ? priceUe * rate : t.PRICE.value();
  const Decimal vat = vatFactor(t);

  StockPrice out;
  out.price = (base * vat).withScale(places);
  out.priceUe = Decimal::fromUnits(0, places);
  if (t.VALUTA == 1) out.priceUe = (priceUe * vat).withScale(places);
  else if (t.VALUTA == 2) out.priceUe = PriceInUnits(base * vat, rate, places);
  return out;
}

Decimal PercentOfWhole(const Decimal& part, const Decimal& whole) {
  constexpr int kPercentPlaces = 6;
  if (whole.isZero()) return Decimal::fromUnits(0, kPercentPlaces);
  return Decimal::divide(part * 100, whole, kPercentPlaces);
}

void KeepCardPricesInStep(int places) {
  TovarRecord& t = Tovar().rec;
  const Decimal rate = CorrectedRate(Cuue().rec);
  if (t.VALUTA == 1) t.PRICE = PriceInRoubles(t.PRICE_UE, rate, places);
  else if (t.VALUTA == 2) t.PRICE_UE = PriceInUnits(t.PRICE, rate);
  const Decimal stockPrice = CalcPriceSclad().price;
  const auto roublesOf = [&](const Decimal& percent) {
    return Decimal::divide(stockPrice * percent, 100, places);
  };
  if (t.FN == 1) t.SNAZENK = roublesOf(t.NAZENKA);
  else if (t.FN == 2) t.NAZENKA = PercentOfWhole(t.SNAZENK, stockPrice);
  if (t.FS == 1) t.SSCIDKA = roublesOf(t.SCIDKA);
  else if (t.FS == 2) t.SCIDKA = PercentOfWhole(t.SSCIDKA, stockPrice);
}
