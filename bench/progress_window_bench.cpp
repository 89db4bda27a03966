// What the progress window costs a big build: the list report of 1,000,000 rows built without
// the window and with it, side by side in one process, in processor time. The window may cost
// at most a tenth more ("x with window" at most "limit").
//
//   bench_progress_window_bench [--benchmark_filter=...]
#include <time.h>

#include <algorithm>
#include <vector>

#include "bench/list_report.h"
#include "engine/build/progress_form.h"

namespace quarnel::bench {
namespace {

constexpr double kLimit = 1.10;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor seconds of one build; the pages are dropped afterwards.
double Build(TjqReport& report, bool window, int& pages) {
  report.ShowProgress = window;
  const double start = CpuSeconds();
  const bool built = report.PrepareReport();
  const double spent = CpuSeconds() - start;
  pages = built ? report.PreparedPages->Count() : 0;
  report.PreparedPages->Clear();
  return spent;
}

void ProgressWindow(benchmark::State& state) {
  TComponent owner;
  const int copies = int(state.range(0) / 2000);  // the sample has 2,000 orders
  TjqReport* report = MakeListReport(owner, copies);
  report->BuildInTwoPasses = state.range(1) != 0;
  std::vector<double> without, with;
  int pages = 0;
  for (auto _ : state) {
    // Alternating, so that a slower stretch of the machine falls on both.
    for (int round = 0; round < 2; ++round) {
      without.push_back(Build(*report, false, pages));
      with.push_back(Build(*report, true, pages));
    }
  }
  const double a = *std::min_element(without.begin(), without.end());
  const double b = *std::min_element(with.begin(), with.end());
  state.counters["pages"] = pages;
  state.counters["s without window"] = a;
  state.counters["s with window"] = b;
  state.counters["x with window"] = b / a;
  state.counters["limit"] = kLimit;
  if (pages == 0) state.SkipWithError("the report did not build");
  jqCurReport = nullptr;
}

BENCHMARK(ProgressWindow)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->ArgNames({"rows", "two passes"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace quarnel::bench

int main(int argc, char** argv) {
  quarnel::jqRegisterProgressForm();
  return quarnel::bench::RunBenchmarks(argc, argv);
}
