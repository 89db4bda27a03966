// A built list report saved as a prepared-report file, cleared and loaded again, at 100,000 and
// 1,000,000 rows. The floors are the build's time and memory in the same run. Beside them: the
// build's peak, the memory the built pages take (what clearing them gives back; the rest of
// the build's memory is the query's rows, kept while the data set stays open), the most memory
// the save took above what was there before it, the load's time and the memory the loaded
// pages take. The save may add 16 MB, and the loaded pages may take twice the built ones:
// beyond that a step is marked failed.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "bench/list_report.h"
#include "engine/files/prepared_pages.h"
#include "platform/rtl/heap_trim.h"

namespace {

using namespace quarnel;

// Resident memory and its peak since the last reset, in bytes (Linux).
using bench::StatusBytes;
qint64 Resident() { return StatusBytes("VmRSS"); }
qint64 Peak() { return StatusBytes("VmHWM"); }
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}
// Settled memory: what the heap holds free goes back first.
qint64 Settled() {
  jqReturnFreedMemory();
  return Resident();
}
double MB(qint64 bytes) { return double(bytes) / (1 << 20); }

void SaveClearLoad(benchmark::State& state) {
  const int copies = int(state.range(0));
  TComponent owner;
  TjqReport* report = bench::MakeListReport(owner, copies);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("list.jqp"));
  double built = 0, saveExtra = 0, loadPeak = 0, loaded = 0, fileMB = 0;
  double buildSeconds = 0, loadSeconds = 0, buildPeak = 0, builtPages = 0;
  int pages = 0;
  for (auto _ : state) {
    report->PreparedPages->Clear();
    const qint64 before = Settled();
    ResetPeak();
    QElapsedTimer clock;
    clock.start();
    if (!report->PrepareReport()) {
      state.SkipWithError("the build failed");
      return;
    }
    buildSeconds = clock.nsecsElapsed() / 1e9;
    pages = report->PreparedPages->Count();
    buildPeak = MB(Peak() - before);
    const qint64 afterBuild = Settled();
    built = MB(afterBuild - before);

    ResetPeak();
    report->SavePreparedReport(file);
    saveExtra = MB(Peak() - afterBuild);
    fileMB = MB(QFileInfo(file).size());

    report->PreparedPages->Clear();
    const qint64 cleared = Settled();
    builtPages = MB(afterBuild - cleared);
    ResetPeak();
    clock.restart();
    report->LoadPreparedReport(file);
    loadSeconds = clock.nsecsElapsed() / 1e9;
    loadPeak = MB(Peak() - cleared);
    loaded = MB(Settled() - cleared);
    if (report->PreparedPages->Count() != pages) {
      state.SkipWithError("the loaded file lost pages");
      return;
    }
  }
  state.counters["rows"] = copies * 2000;
  state.counters["pages"] = pages;
  state.counters["file_MB"] = fileMB;
  state.counters["built_MB(floor)"] = built;
  state.counters["build_peak_MB"] = buildPeak;
  state.counters["built_pages_MB"] = builtPages;
  state.counters["save_extra_MB"] = saveExtra;
  state.counters["load_peak_MB"] = loadPeak;
  state.counters["loaded_MB"] = loaded;
  state.counters["build_s(floor)"] = buildSeconds;
  state.counters["load_s"] = loadSeconds;
  state.counters["load_per_build"] = buildSeconds > 0 ? loadSeconds / buildSeconds : 0;
  if (saveExtra > 16) state.SkipWithError("the save took more than 16 MB above the built report");
  if (loaded > 2 * built + 1)
    state.SkipWithError("the loaded pages take more than twice the built ones");
}

BENCHMARK(SaveClearLoad)
    ->Arg(50)
    ->Arg(500)
    ->ArgName("copies")
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return quarnel::bench::RunBenchmarks(argc, argv); }
