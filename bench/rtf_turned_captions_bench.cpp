// The enhanced RTF's table layout over the list report with the order's number turned 90
// degrees in every row (a register whose rows each carry a turned caption), beside the same
// list unturned and beside the build of its pages, in thread processor time. A page of the
// table layout that is laid as layers after all shows its turned captions as pictures; the
// turned list shows what keeping those pictures costs on pages that never need them.
// $QUARNEL_BENCH_COPIES sets the list's length as for the other list benchmarks (5: 10,000
// rows, the size measured with callgrind; the default 50: 100,000 rows).
// Callgrind, the export only, 10,000 turned rows: 11,774 M instructions while every turned
// caption's picture was drawn as it came (85 % of it the pictures), 1,823 M with them drawn only
// for a page laid as layers; the document is the same byte for byte. The layers layout, which
// shows them all: 17,854 M, then 4,863 M with the metafile put together from its bytes rather
// than spelled in hexadecimal and read back, and the hexadecimal written into room made once.
// With the order's status turned instead (a few captions that repeat row after row), the layers
// layout 6,220 M, then 3,580 M with a caption drawn once for all that are alike but for their
// place (the document the same byte for byte); the numbers, which never repeat, 4,900 -> 4,911 M
// (4,999 M while every caption's look was worked out, not only those of a text met before).
// The table layout wrote each page's cells, found its rows a little taller than the paper and
// wrote them all again drawn closer; with the rows' heights worked out before any cell is
// written: the turned list 1,826 M -> 1,326 M, the plain one 1,721 M -> 1,258 M, both documents
// the same byte for byte.
#include <benchmark/benchmark.h>

#include "bench/list_report.h"
#include "report_export/rtf/rtf_rs_export.h"

namespace {

using namespace quarnel;

TjqReport* g_report = nullptr;  // on main's owner

// The list's memo of that name turned (none: nothing turned), the report built again, and the
// build's thread processor seconds.
double Build(const char* turned) {
  TjqPage& page = *g_report->Pages->Pages(0);
  for (int i = 0; i < page.Count(); ++i)
    if (auto* memo = dynamic_cast<TjqMemoView*>(page.Objects(i)))
      memo->Alignment =
          turned && memo->Name == QLatin1String(turned) ? jqtaLeft | jqtaVertical : jqtaLeft;
  const double start = test::ThreadSeconds();
  if (!g_report->PrepareReport()) return -1;
  return test::ThreadSeconds() - start;
}

void BM_Enhanced(benchmark::State& state, const char* turned, int layout) {
  const double build = Build(turned);
  if (build < 0) state.SkipWithError("the report did not build");
  double spent = 0;
  for (auto _ : state) {
    TjqRTF_rsExport filter;
    filter.ShowDialog = false;
    filter.ExportFileType = layout;
    const double start = test::ThreadSeconds();
    g_report->ExportTo(&filter, bench::ScratchFile(QStringLiteral("turned-%1.rtf").arg(layout)));
    spent += test::ThreadSeconds() - start;
  }
  state.counters["export/build"] = spent / double(state.iterations()) / build;
  state.counters["pages"] = g_report->PreparedPages->Count();
  Build(nullptr);
}

void BM_EnhancedTablePlain(benchmark::State& state) { BM_Enhanced(state, nullptr, 0); }
void BM_EnhancedTableTurned(benchmark::State& state) { BM_Enhanced(state, "Id", 0); }
// The layers layout, which shows every turned caption as its picture.
void BM_EnhancedLayersTurned(benchmark::State& state) { BM_Enhanced(state, "Id", 1); }
// The order's status turned instead: a few captions that repeat row after row.
void BM_EnhancedLayersTurnedRepeating(benchmark::State& state) {
  BM_Enhanced(state, "Status", 1);
}

BENCHMARK(BM_EnhancedTablePlain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnhancedTableTurned)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnhancedLayersTurned)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnhancedLayersTurnedRepeating)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunListReportBenchmarks(argc, argv, g_report); }
