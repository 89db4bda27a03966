// Building a 100,000-row list report over the sample database: a page header, a data band with
// four memos bound to fields and a page footer with the page number. Reports rows per second and
// the prepared output per row held in memory.
#include <benchmark/benchmark.h>

#include "bench/list_report.h"
#include "engine/files/prepared_pages.h"
#include "platform/rtl/streams.h"

namespace {

using namespace quarnel;
using bench::kListRows;

void BuildList(benchmark::State& state) {
  TComponent owner;
  TjqReport* report = bench::MakeListReport(owner);

  qint64 bytes = 0;
  int pages = 0;
  int printedRows = 0;
  for (auto _ : state) {
    if (!report->PrepareReport()) {
      state.SkipWithError("the build failed");
      return;
    }
    state.PauseTiming();
    bytes = 0;
    pages = report->PreparedPages->Count();
    for (int i = 0; i < pages; ++i) bytes += report->PreparedPages->Pages(i).Stream->Size();
    state.ResumeTiming();
  }
  // Every row is on a page: four memos a row, one header and one footer a page.
  {
    const int perRow = 4;
    printedRows = 0;
    for (int i = 0; i < pages; ++i) {
      report->PreparedPages->RebuildPage(i);
      printedRows += (report->PreparedPages->Pages(i).Page->Count() - 2) / perRow;
      report->PreparedPages->Pages(i).Page.reset();
    }
    if (printedRows != kListRows) state.SkipWithError("rows missing from the prepared pages");
  }
  state.SetItemsProcessed(state.iterations() * kListRows);
  state.counters["rows/s"] =
      benchmark::Counter(double(kListRows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/row"] = double(bytes) / kListRows;
  state.counters["pages"] = pages;
}

BENCHMARK(BuildList)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return quarnel::bench::RunBenchmarks(argc, argv); }
