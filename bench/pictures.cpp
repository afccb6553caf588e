// Pictures: what a list page or a report of a few thousand rows costs in
// formatting, and what reading typed entries costs.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/runtime/picture.h"

namespace {

constexpr int kRows = 4096;

std::vector<Decimal> amounts() {
  std::vector<Decimal> v;
  v.reserve(kRows);
  // Spread over kopecks to hundreds of millions, with negatives and zeros.
  Decimal::Units units = 1;
  for (int i = 0; i < kRows; ++i) {
    units = (units * 48271) % 2147483647;
    Decimal::Units value = units % 100000000000LL;
    if (i % 7 == 0) value = -value;
    if (i % 11 == 0) value = 0;
    v.push_back(Decimal::fromUnits(value, 2));
  }
  return v;
}

std::vector<Date> dates() {
  std::vector<Date> v;
  v.reserve(kRows);
  const Date first = Date::fromYmd(1999, 1, 1);
  for (int i = 0; i < kRows; ++i) v.push_back(i % 13 == 0 ? Date() : first + i * 3);
  return v;
}

void FormatAmounts(benchmark::State& state, const char* pictureText) {
  const auto values = amounts();
  const Picture picture(pictureText);
  for (auto _ : state) {
    for (const Decimal& v : values) benchmark::DoNotOptimize(picture.format(v));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(FormatAmounts, grouped, "n-17.2b");
BENCHMARK_CAPTURE(FormatAmounts, ungrouped, "n-_15.2b");
BENCHMARK_CAPTURE(FormatAmounts, roubles, "n-24.2~ руб.~b");

// The shorthand reads the picture text on every call, as a report field does.
void FormatAmountsShorthand(benchmark::State& state) {
  const auto values = amounts();
  for (auto _ : state) {
    for (const Decimal& v : values) benchmark::DoNotOptimize(format(v, "@n-17.2b"));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(FormatAmountsShorthand);

void FormatDates(benchmark::State& state, const char* pictureText) {
  const auto values = dates();
  const Picture picture(pictureText);
  for (auto _ : state) {
    for (Date d : values) benchmark::DoNotOptimize(picture.format(d));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK_CAPTURE(FormatDates, d6, "d6.b");
BENCHMARK_CAPTURE(FormatDates, d06, "d06.b");

void FormatTimes(benchmark::State& state) {
  const Picture picture("t4b");
  for (auto _ : state) {
    for (int i = 0; i < kRows; ++i) benchmark::DoNotOptimize(picture.format(Time(1 + i * 2099)));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(FormatTimes);

void ParseAmounts(benchmark::State& state) {
  const Picture picture("n-17.2b");
  std::vector<std::string> typed;
  for (const Decimal& v : amounts()) typed.push_back(picture.format(v));
  for (auto _ : state) {
    for (const std::string& s : typed) benchmark::DoNotOptimize(picture.parseNumber(s));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ParseAmounts);

void ParseDates(benchmark::State& state) {
  const Picture picture("d6.b");
  std::vector<std::string> typed;
  for (Date d : dates()) typed.push_back(picture.format(d));
  for (auto _ : state) {
    for (const std::string& s : typed) benchmark::DoNotOptimize(picture.parseDate(s));
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(ParseDates);

}  // namespace

BENCHMARK_MAIN();
