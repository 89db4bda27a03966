// Cost of the Variant operations the expression parser runs for every evaluated expression.
#include <benchmark/benchmark.h>

#include "platform/rtl/variant.h"

namespace {

using quarnel::Variant;

void BM_AddDoubles(benchmark::State& state) {
  Variant a = 2.5;
  const Variant b = 1.25;
  for (auto _ : state) {
    a = a + b;
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_AddDoubles);

void BM_CompareMixedNumbers(benchmark::State& state) {
  const Variant a = 5;
  const Variant b = 3.0;
  for (auto _ : state) {
    Variant r = a > b ? 1 : 0;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_CompareMixedNumbers);

void BM_JoinTexts(benchmark::State& state) {
  const Variant a = QStringLiteral("Итого: ");
  const Variant b = QStringLiteral("123");
  for (auto _ : state) {
    Variant r = a + b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_JoinTexts);

void BM_TextPlusNumber(benchmark::State& state) {
  const Variant a = QStringLiteral("1,5");
  const Variant b = 2;
  for (auto _ : state) {
    Variant r = a + b;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_TextPlusNumber);

void BM_CopyStack(benchmark::State& state) {
  // The parser's evaluation stack: 32 slots filled and read per expression.
  Variant stack[32];
  const Variant text = QStringLiteral("abc");
  for (auto _ : state) {
    for (int i = 0; i < 32; ++i) stack[i] = (i % 2) ? Variant(i) : text;
    benchmark::DoNotOptimize(stack);
  }
}
BENCHMARK(BM_CopyStack);

}  // namespace

BENCHMARK_MAIN();
