// How long LibreOffice takes to open the RTF exports of a list of about 110 pages (the 2,000
// orders three times, 54 rows a page) and lay them out as PDF, beside the floor of the same
// run: LibreOffice opening the one-page document of the same filter. The layers layout places every
// text absolutely, which readers pay for per positioned object.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "bench/list_report.h"
#include "engine/files/prepared_pages.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"

namespace {

using namespace quarnel;

TjqReport* g_report = nullptr;  // the 100-page list, prepared once
TjqReport* g_one = nullptr;     // the same list cut to one page

QTemporaryDir& Scratch() {
  static QTemporaryDir dir;
  return dir;
}

// Seconds soffice takes to convert the file to PDF with a profile of its own; -1 when it fails.
double OpenSeconds(const QString& rtf) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) return -1;
  QProcess process;
  QElapsedTimer clock;
  clock.start();
  process.start(soffice,
                {QStringLiteral("-env:UserInstallation=") +
                     QUrl::fromLocalFile(Scratch().filePath(QStringLiteral("profile"))).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--norestore"),
                 QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                 Scratch().filePath(QStringLiteral("pdf")), rtf});
  if (!process.waitForFinished(900000) || process.exitCode() != 0) return -1;
  return clock.elapsed() / 1000.0;
}

template <class Filter>
void BM_Open(benchmark::State& state, const std::function<void(Filter&)>& set) {
  double seconds = 0, floor = 0;
  for (auto _ : state) {
    const auto exportTo = [&](TjqReport* report, const QString& name) {
      Filter filter;
      filter.ShowDialog = false;
      if (set) set(filter);
      jqCurReport = report;
      report->ExportTo(&filter, Scratch().filePath(name));
      return Scratch().filePath(name);
    };
    floor = OpenSeconds(exportTo(g_one, QStringLiteral("one.rtf")));
    seconds = OpenSeconds(exportTo(g_report, QStringLiteral("list.rtf")));
    if (seconds < 0 || floor < 0) state.SkipWithError("soffice did not convert the document");
  }
  state.counters["open s"] = seconds;
  state.counters["floor s (one page)"] = floor;
  state.counters["pages"] = g_report->PreparedPages->Count();
}

void BM_EnhancedLayers(benchmark::State& state) {
  BM_Open<TjqRTF_rsExport>(state, [](TjqRTF_rsExport& f) { f.ExportFileType = 1; });
}
void BM_EnhancedTable(benchmark::State& state) { BM_Open<TjqRTF_rsExport>(state, {}); }
void BM_TableRtf(benchmark::State& state) { BM_Open<TjqRtfAdvExport>(state, {}); }

BENCHMARK(BM_EnhancedLayers)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnhancedTable)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TableRtf)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunBenchmarks(argc, argv, [](TComponent& owner) {
    g_report = bench::MakeListReport(owner, 3);
    if (!g_report->PrepareReport() || g_report->PreparedPages->Count() < 2) return false;
    // Its own owner, so that its objects may take the same names.
    g_one = bench::MakeListReport(*new TComponent(&owner), 1);
    g_one->Pages->Pages(0)->FindObject(QStringLiteral("MasterData1"))->FormatStr =
        QStringLiteral("1");  // a data band of one record
    return g_one->PrepareReport() && g_one->PreparedPages->Count() == 1;
  });
}
