// A chart that collects its points from the list report's data band (a caption and a value per
// row, drawn in the report summary), at 10,000, 30,000 and 1,000,000 rows, against the floor:
// the same list built without the chart. The chart's share grows as the rows do, not faster.
// On the shared 8-core machine, one run each (ms, real time):
//   rows        floor   chart
//   10,000         80      43
//   30,000        210     134
//   1,000,000   5,551   8,460
// (before the collected line grew in place: 4.8 s of CPU at 10,000 points, 42 s at 30,000).
#include <benchmark/benchmark.h>

#include "bench/list_report.h"
#include "report_addins/addins_registration.h"
#include "report_addins/chart/chart_view.h"

namespace {

using namespace quarnel;

// The list report of rows rows (2,000 orders a copy), with a chart over it when chart.
void BuildListWithChart(benchmark::State& state, bool chart) {
  const int rows = int(state.range(0));
  TComponent owner;
  TjqReport* report = bench::MakeListReport(owner, rows / 2000);
  if (chart) {
    TjqPage* page = report->Pages->Pages(0);
    bench::AddListBand(page, btReportSummary, QStringLiteral("Summary1"), 400, 210, QString(), 0);
    auto view = std::make_unique<TjqChartView>();
    view->Name = QStringLiteral("Chart1");
    view->SetBounds(10, 402, 300, 200);
    view->LegendObject = QStringLiteral("Name");
    view->ValueObject = QStringLiteral("Id");
    page->Add(std::move(view));
  }
  for (auto _ : state) {
    if (!report->PrepareReport()) {
      state.SkipWithError("the build failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
  state.counters["pages"] = report->PreparedPages->Count();
}

void FloorList(benchmark::State& state) { BuildListWithChart(state, false); }
void ChartOverList(benchmark::State& state) { BuildListWithChart(state, true); }

BENCHMARK(FloorList)->Arg(10000)->Arg(30000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseRealTime();
BENCHMARK(ChartOverList)->Arg(10000)->Arg(30000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return quarnel::bench::RunBenchmarks(
      argc, argv,
      [](TComponent&) {
        jqRegisterAddIns();
        return true;
      },
      [] { jqUnRegisterAddIns(); });
}
