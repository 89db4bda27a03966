// Peak memory of each export filter over the prepared pages of the 100,000-row list report
// (about 1,850 pages; --copies=27 gives about 1,000, --copies=135 about 5,000, --copies=1081
// about 40,000), per 1,000 pages, beside the floor of the engine's own page loop with a filter
// that keeps nothing. A filter that streams stays near the floor whatever the pages: its whole
// peak has a ceiling, and a run above it fails. One that holds the whole document grows with the
// pages. Whatever a filter takes is given back when its export ends: a run that keeps more than
// a few megabytes afterwards fails too. Each export runs once. The page-image filters write a
// file per page and run only up to 5,000 pages.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <type_traits>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "bench/list_report.h"
#include "engine/files/prepared_pages.h"
#include "report_export/dotmatrix/text_adv_export.h"
#include "report_export/images/image_export.h"
#include "report_export/rtf/rtf_adv_export.h"
#include "report_export/rtf/rtf_rs_export.h"
#include "report_export/spreadsheet/excel_export.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/xml_excel_export.h"
#include "report_export/spreadsheet/zk_excel_export.h"
#include "report_export/text/csv_export.h"
#include "report_export/text/htm_export.h"
#include "report_export/text/rtf_export.h"
#include "report_export/text/text_export.h"

namespace {

using namespace quarnel;

TjqReport* g_report = nullptr;  // on main's owner, prepared once

// A line of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
double StatusKb(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ')[0].toDouble();
  return 0;
}

// Starts a measure: memory freed earlier goes back to the system and the peak is set to what
// the process holds now.
double StartPeak() {
  malloc_trim(0);
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
  return StatusKb("VmRSS:");
}

// The most a streaming filter may add to the process at its peak: a fixed part for its buffers
// and tables, and a part per 1,000 pages for what its format lists after the rows.
struct TCeiling {
  double FixedMb = 0;  // 0: the filter holds the document and has no ceiling
  double PerThousandPagesMb = 0;
};

// What an export may keep once it has ended: the allocator's own scraps.
constexpr double kKeptMb = 8;
// The page-image filters write a file per page: beyond this the disk, not memory, is measured.
constexpr int kMostImagePages = 5500;

template <class Filter>
void BM_Memory(benchmark::State& state, const char* fileName,
               std::function<void(Filter&)> set = {}, TCeiling ceiling = {}) {
  const QString target = bench::ScratchFile(QString::fromLatin1(fileName));
  const double pages = g_report->PreparedPages->Count();
  if (std::is_base_of_v<TjqImgFltExport, Filter> && pages > kMostImagePages) {
    state.SkipWithError("a file per page: run with fewer pages");
    for (auto _ : state) {
    }
    return;
  }
  double grown = 0, kept = 0;
  for (auto _ : state) {
    double before = 0;
    {
      Filter filter;
      filter.ShowDialog = false;
      if (set) set(filter);
      before = StartPeak();
      g_report->ExportTo(&filter, target);
      grown = StatusKb("VmHWM:") - before;
      // Measured while the filter still lives: it gives back what it took when the run ends.
      malloc_trim(0);
      kept = StatusKb("VmRSS:") - before;
    }
  }
  state.counters["MB/1000 pages"] = grown / 1024 / pages * 1000;
  state.counters["peak MB"] = grown / 1024;
  state.counters["kept MB"] = kept / 1024;
  state.counters["pages"] = pages;
  const double ceilingMb = ceiling.FixedMb + ceiling.PerThousandPagesMb * pages / 1000;
  if (ceiling.FixedMb > 0 && grown / 1024 > ceilingMb)
    state.SkipWithError(QStringLiteral("the peak of %1 MB is above the ceiling of %2 MB")
                            .arg(grown / 1024, 0, 'f', 1)
                            .arg(ceilingMb, 0, 'f', 1)
                            .toUtf8()
                            .constData());
  else if (ceiling.FixedMb > 0 && kept / 1024 > kKeptMb)
    state.SkipWithError(QStringLiteral("%1 MB stay taken after the export")
                            .arg(kept / 1024, 0, 'f', 1)
                            .toUtf8()
                            .constData());
}

// The floor: the page loop hands every object to a filter that keeps nothing.
struct TNothingKept : TjqExportFilter {};

// The streaming filters measure up to 6 MB at 1,850 pages and at 5,000 (the XML spreadsheet
// 5.5 MB at both; the late-bound sheet 2 MB at 1,000 pages and 1.3 MB at 5,000; the block sheet
// with a sheet per page 6.9 MB at 1,000 and 7.1 MB at 5,000). At 40,000 pages a sheet per page
// takes 2.6 MB through the type-library sheet and 7.6 MB through the block sheet. The block sheet adds about 2 MB per 1,000 pages of this list: each row's
// merged name cell, which the .xlsx lists after all rows, 32 bytes each until the sheet ends.
constexpr TCeiling kStreamingCeiling{12, 0};
constexpr TCeiling kBlockSheetCeiling{12, 2.5};
// A page image is drawn whole before it is written: about 10 MB for the list's A4 pages.
constexpr TCeiling kPageImageCeiling{24, 0};

void BM_Floor(benchmark::State& state) { BM_Memory<TNothingKept>(state, "floor.out"); }
void BM_Text(benchmark::State& state) {
  BM_Memory<TjqTextExport>(state, "list.txt", {}, kStreamingCeiling);
}
void BM_CSV(benchmark::State& state) {
  BM_Memory<TjqCSVExport>(state, "list.csv", {}, kStreamingCeiling);
}
void BM_HTML(benchmark::State& state) {
  BM_Memory<TjqHTMExport>(state, "list.htm", {}, kStreamingCeiling);
}
void BM_DotMatrix(benchmark::State& state) {
  BM_Memory<TjqTextAdvExport>(state, "list.prn", {}, kStreamingCeiling);
}
void BM_XMLSheet(benchmark::State& state) {
  BM_Memory<TjqXMLExcelExport>(
      state, "list.xls", [](TjqXMLExcelExport& f) { f.OpenExcelAfterExport = false; },
      kStreamingCeiling);
}
void BM_BlockSheet(benchmark::State& state) {
  BM_Memory<TZkJqExcelExport>(state, "block.xlsx", [](TZkJqExcelExport& f) {
    f.OpenAfterDone = false;
    f.TryToConvert = true;
  }, kBlockSheetCeiling);
}
void BM_TextRTF(benchmark::State& state) {
  BM_Memory<TjqRTFExport>(state, "list.rtf", {}, kStreamingCeiling);
}
void BM_TableRTF(benchmark::State& state) {
  BM_Memory<TjqRtfAdvExport>(state, "table.rtf", {}, kStreamingCeiling);
}
void BM_EnhancedRTF(benchmark::State& state) {
  BM_Memory<TjqRTF_rsExport>(state, "enhanced.rtf", {}, kStreamingCeiling);
}
void BM_BMP(benchmark::State& state) {
  BM_Memory<TjqBMPExport>(state, "list.bmp", {}, kPageImageCeiling);
}
void BM_TIFF(benchmark::State& state) {
  BM_Memory<TjqTIFFExport>(state, "list.tif", {}, kPageImageCeiling);
}
void BM_JPEG(benchmark::State& state) {
  BM_Memory<TjqJPEGExport>(state, "list.jpg", {}, kPageImageCeiling);
}
// A sheet per page, the default, and all pages on one sheet.
void BM_TypeLibrarySheet(benchmark::State& state) {
  BM_Memory<TjqExcelExport>(
      state, "typelib.xlsx", [](TjqExcelExport& f) { f.OpenAfterExport = false; },
      kStreamingCeiling);
}
void BM_TypeLibraryOneSheet(benchmark::State& state) {
  BM_Memory<TjqExcelExport>(state, "typelib-one.xlsx", [](TjqExcelExport& f) {
    f.OpenAfterExport = false;
    f.BreakOnSheets = false;
  }, kStreamingCeiling);
}
void BM_LateBoundSheet(benchmark::State& state) {
  BM_Memory<TjqOLEExcelExport>(
      state, "latebound.xlsx", [](TjqOLEExcelExport& f) { f.OpenExcelAfterExport = false; },
      kStreamingCeiling);
}
void BM_BlockSheetPerPage(benchmark::State& state) {
  BM_Memory<TZkJqExcelExport>(state, "block-sheets.xlsx", [](TZkJqExcelExport& f) {
    f.OpenAfterDone = false;
    f.SetCreateSeparated(true);
  }, kStreamingCeiling);
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CSV)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HTML)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DotMatrix)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_XMLSheet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BlockSheet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TextRTF)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TableRTF)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EnhancedRTF)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BMP)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TIFF)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JPEG)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TypeLibrarySheet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TypeLibraryOneSheet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LateBoundSheet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BlockSheetPerPage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // --copies=N: the list's 2,000 orders N times over (50 by default).
  int copies = 50;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (qstrncmp(argv[i], "--copies=", 9) == 0)
      copies = std::max(1, atoi(argv[i] + 9));
    else
      args.push_back(argv[i]);
  }
  int count = int(args.size());
  return bench::RunBenchmarks(count, args.data(), [copies](TComponent& owner) {
    g_report = bench::MakeListReport(owner, copies);
    return g_report->PrepareReport() && g_report->PreparedPages->Count() > 0;
  });
}
