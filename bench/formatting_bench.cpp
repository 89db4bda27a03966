// Cost of the number and date formatters a report runs for every printed value.
#include <benchmark/benchmark.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"

namespace {

using namespace quarnel;

void BM_FloatToStr(benchmark::State& state) {
  double v = 1234.5678;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FloatToStr(v));
    v += 0.01;
  }
}
BENCHMARK(BM_FloatToStr);

void BM_FormatFloatPattern(benchmark::State& state) {
  const QString pattern = QStringLiteral("#,##0.00");
  double v = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatFloat(pattern, v));
    v += 0.01;
  }
}
BENCHMARK(BM_FormatFloatPattern);

void BM_FormatDisplayNumber(benchmark::State& state) {
  double v = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Format(QStringLiteral("%2.2n"), {v}));
    v += 0.01;
  }
}
BENCHMARK(BM_FormatDisplayNumber);

void BM_FormatDateTime(benchmark::State& state) {
  const QString pattern = QStringLiteral("dd mmmm yyyy hh:nn");
  TDateTime v = EncodeDate(2003, 3, 5) + 0.25;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatDateTime(pattern, v));
    v += 1.0;
  }
}
BENCHMARK(BM_FormatDateTime);

void BM_StrToFloat(benchmark::State& state) {
  const QString text = QStringLiteral("1234567,891");
  for (auto _ : state) benchmark::DoNotOptimize(StrToFloat(text));
}
BENCHMARK(BM_StrToFloat);

}  // namespace

BENCHMARK_MAIN();
