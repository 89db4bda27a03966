// Peak memory of the three RTF exports over the 5,000 prepared pages of the list report (the
// 2,000 orders 135 times), per 1,000 pages, beside the floor of the prepared pages themselves.
// The peak is the process's highest resident size while one export runs, counted from its resident
// size before it (the kernel's high-water mark is reset before each run). All of them keep the
// document's body in a temporary file until its font and colour tables are known, and the table
// RTF keeps its pages on disk during the page loop and lays them out one at a time, so no peak
// grows with the pages: each has the same ceiling, and a run above it fails.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "bench/list_report.h"
#include "engine/files/prepared_pages.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/text/rtf_export.h"

namespace {

using namespace quarnel;

TjqReport* g_report = nullptr;  // on main's owner, prepared once
double g_floorMb = 0;           // resident size the prepared pages added, in MB

// A field of /proc/self/status in MB.
double StatusMb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

// Starts the high-water mark again from the present resident size.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// The whole peak, in MB, of a filter whose memory does not grow with the pages.
constexpr double kCeilingMb = 12;

template <class Filter>
void BM_RtfPeak(benchmark::State& state, const std::function<void(Filter&)>& set) {
  static QTemporaryDir dir;
  const double pages = g_report->PreparedPages->Count();
  double peak = 0;
  for (auto _ : state) {
    Filter filter;
    filter.ShowDialog = false;
    if (set) set(filter);
    const double before = StatusMb("VmRSS");
    ResetPeak();
    g_report->ExportTo(&filter, dir.filePath(QStringLiteral("list.rtf")));
    peak = std::max(peak, StatusMb("VmHWM") - before);
  }
  state.counters["peak MB/1000 pages"] = peak / pages * 1000;
  state.counters["floor MB/1000 pages"] = g_floorMb / pages * 1000;
  state.counters["pages"] = pages;
  if (peak > kCeilingMb)
    state.SkipWithError(QStringLiteral("the peak of %1 MB is above the ceiling of %2 MB")
                            .arg(peak, 0, 'f', 1)
                            .arg(kCeilingMb, 0, 'f', 1)
                            .toUtf8()
                            .constData());
}

void BM_SimpleRtf(benchmark::State& state) { BM_RtfPeak<TjqRTFExport>(state, {}); }
void BM_EnhancedTable(benchmark::State& state) { BM_RtfPeak<TjqRTF_rsExport>(state, {}); }
void BM_EnhancedLayers(benchmark::State& state) {
  BM_RtfPeak<TjqRTF_rsExport>(state, [](TjqRTF_rsExport& f) { f.ExportFileType = 1; });
}
void BM_TableRtf(benchmark::State& state) { BM_RtfPeak<TjqRtfAdvExport>(state, {}); }

BENCHMARK(BM_SimpleRtf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnhancedTable)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnhancedLayers)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TableRtf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [](TComponent& owner) {
    g_report = bench::MakeListReport(owner, 135);
    const double before = StatusMb("VmRSS");
    const bool built = g_report->PrepareReport() && g_report->PreparedPages->Count() > 0;
    g_floorMb = StatusMb("VmRSS") - before;
    return built;
  });
}
