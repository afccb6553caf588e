// Comparison cost of the Russian collation, which SQLite calls for every key
// comparison of a text index (a list page, a seek, an index build).
#include "platform/runtime/codepage.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Pairs that share a prefix, as neighbouring keys of a counterparty or goods
// list do, so the comparison walks most of the text.
std::vector<std::pair<std::string, std::string>> samplePairs() {
  return {
      {"ООО \"Ромашка\" Москва       ", "ООО \"Ромашка\" москва       "},
      {"Болт М8х40 оцинкованный", "Болт М8х40 оцинкованный ГОСТ"},
      {"ИП Фёдоров Пётр Сергеевич", "ИП Федоров Петр Сергеевич"},
      {"Кабель ВВГнг 3x2.5", "Кабель ВВГнг 3x1.5"},
  };
}

void CollateUtf8(benchmark::State& state) {
  const auto pairs = samplePairs();
  for (auto _ : state)
    for (const auto& [a, b] : pairs) benchmark::DoNotOptimize(collateRu(a, b));
  state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}
BENCHMARK(CollateUtf8);

void Collate1251(benchmark::State& state) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [a, b] : samplePairs()) pairs.emplace_back(toCp1251(a), toCp1251(b));
  for (auto _ : state)
    for (const auto& [a, b] : pairs) benchmark::DoNotOptimize(collateRu1251(a, b));
  state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}
BENCHMARK(Collate1251);

void ToCp1251(benchmark::State& state) {
  const std::string text = "Общество с ограниченной ответственностью \"Ромашка\", г. Москва";
  for (auto _ : state) benchmark::DoNotOptimize(toCp1251(text));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(ToCp1251);

}  // namespace

BENCHMARK_MAIN();
