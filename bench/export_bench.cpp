// Exporting the prepared pages of the 100,000-row list report to text, CSV, HTML and RTF, measured
// against the floor of painting the same pages once onto an image as the preview does at 1:1,
// and every export's cost beside the build of the same pages.
// The report is built once; every benchmark reports pages per second.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "bench/list_report.h"
#include "engine/files/prepared_pages.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "report_export/rtf/rtf_adv_export.h"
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

void SetPagesRate(benchmark::State& state) {
  state.counters["pages/s"] = benchmark::Counter(double(g_report->PreparedPages->Count()),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// Every page rebuilt from its stream and drawn, as the preview draws a page coming into view;
// out of sight again, the rebuilt page is dropped, as the export drops it.
void PaintAll(QImage& image) {
  TjqEMFPages& pages = *g_report->PreparedPages;
  for (int i = 0; i < pages.Count(); ++i) {
    TjqPreparedPageRec& rec = pages.Pages(i);
    image.fill(Qt::white);
    TImageCanvas canvas(&image);
    rec.Visible = 1;
    pages.Draw(i, canvas, TRect(0, 0, rec.Geometry.PageWidth, rec.Geometry.PageHeight));
    rec.Visible = 0;
    pages.Draw(i, canvas, TRect());
  }
}

void BM_PaintFloor(benchmark::State& state) {
  const TjqPreparedPageRec& first = g_report->PreparedPages->Pages(0);
  QImage image(first.Geometry.PageWidth, first.Geometry.PageHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    PaintAll(image);
    benchmark::DoNotOptimize(image.constBits());
  }
  SetPagesRate(state);
}

// The simple RTF against painting the same pages in the same run, so that the ratio does not
// depend on how busy the machine is: "rtf/paint" is the RTF's speed over painting's, which is
// to stay at 1 or above.
void BM_RtfAgainstPainting(benchmark::State& state) {
  const TjqPreparedPageRec& first = g_report->PreparedPages->Pages(0);
  QImage image(first.Geometry.PageWidth, first.Geometry.PageHeight, QImage::Format_RGB32);
  TjqRTFExport filter;
  filter.ShowDialog = false;
  const QString target = bench::ScratchFile(QStringLiteral("ratio.rtf"));
  double paint = 0, rtf = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    PaintAll(image);
    paint += clock.nsecsElapsed() / 1e9;
    clock.restart();
    g_report->ExportTo(&filter, target);
    rtf += clock.nsecsElapsed() / 1e9;
    benchmark::DoNotOptimize(image.constBits());
  }
  const double pages = double(g_report->PreparedPages->Count()) * double(state.iterations());
  state.counters["paint pages/s"] = pages / paint;
  state.counters["rtf pages/s"] = pages / rtf;
  state.counters["rtf/paint"] = paint / rtf;
}

// Each export's time over the build of the same pages, measured in one run as the thread's
// processor time so that the machine's load cancels out: "<export>/build" is to stay at 2 or
// below for the text formats, CSV, HTML and the simple RTF, at 4 or below for the table RTF
// "rtf-adv" and the sheets (the late-bound workbook "xlsx", the type-library workbook a sheet
// per page and on one sheet, the XML sheet and the external-layout workbook "zk").
void BM_ExportsAgainstTheBuild(benchmark::State& state) {
  struct Target {
    const char* counter;
    const char* file;
    std::function<std::unique_ptr<TjqExportFilter>()> make;
  };
  const auto quiet = [](auto filter) {
    filter->ShowDialog = false;
    return std::unique_ptr<TjqExportFilter>(std::move(filter));
  };
  const std::vector<Target> targets = {
      {"txt/build", "cost.txt", [&] { return quiet(std::make_unique<TjqTextExport>()); }},
      {"csv/build", "cost.csv", [&] { return quiet(std::make_unique<TjqCSVExport>()); }},
      {"htm/build", "cost.htm", [&] { return quiet(std::make_unique<TjqHTMExport>()); }},
      {"rtf/build", "cost.rtf", [&] { return quiet(std::make_unique<TjqRTFExport>()); }},
      {"rtf-table/build", "cost-table.rtf",
       [&] {
         auto filter = std::make_unique<TjqRTFExport>();
         filter->ConvertToTable = true;
         return quiet(std::move(filter));
       }},
      // The table RTF, its pages laid on one grid of columns.
      {"rtf-adv/build", "cost-adv.rtf", [&] { return quiet(std::make_unique<TjqRtfAdvExport>()); }},
      {"xlsx/build", "cost.xlsx",
       [&] {
         auto filter = std::make_unique<TjqOLEExcelExport>();
         filter->OpenExcelAfterExport = false;
         return quiet(std::move(filter));
       }},
      // The type-library workbook, a sheet per page as its dialog starts, and on one sheet.
      {"xlsx-pages/build", "cost-pages.xlsx", [&] { return quiet(std::make_unique<TjqExcelExport>()); }},
      {"xlsx-one/build", "cost-one.xlsx",
       [&] {
         auto filter = std::make_unique<TjqExcelExport>();
         filter->BreakOnSheets = false;
         return quiet(std::move(filter));
       }},
      {"xml/build", "cost.xml", [&] { return quiet(std::make_unique<TjqXMLExcelExport>()); }},
      // The external-layout workbook with the smart layout its dialog starts with.
      {"zk/build", "cost-zk.xlsx",
       [&] {
         auto filter = std::make_unique<TZkJqExcelExport>();
         filter->OptimizationMode = optSmart;
         return quiet(std::move(filter));
       }},
  };
  double build = 0;
  std::vector<double> spent(targets.size(), 0.0);
  std::vector<bool> refused(targets.size(), false);
  // The thread's processor time: what other programs take of the machine stays out of it.
  for (auto _ : state) {
    double start = test::ThreadSeconds();
    if (!g_report->PrepareReport()) state.SkipWithError("the report did not build");
    build += test::ThreadSeconds() - start;
    for (size_t i = 0; i < targets.size(); ++i) {
      std::unique_ptr<TjqExportFilter> filter = targets[i].make();
      start = test::ThreadSeconds();
      try {
        g_report->ExportTo(filter.get(), bench::ScratchFile(QLatin1String(targets[i].file)));
      } catch (const Exception& e) {
        // A list too long for one sheet is refused: its ratio reads 0, and the time it took to
        // say so is printed beside its words.
        std::fprintf(stderr, "%s: refused after %.1f s: %s\n", targets[i].counter,
                     test::ThreadSeconds() - start, qPrintable(e.Message()));
        refused[i] = true;
      }
      spent[i] += test::ThreadSeconds() - start;
    }
  }
  for (size_t i = 0; i < targets.size(); ++i)
    state.counters[targets[i].counter] = refused[i] ? 0 : spent[i] / build;
}

// set, when given, changes the filter's options from those its dialog starts with.
template <class Filter>
void BM_Export(benchmark::State& state, const char* fileName,
               const std::function<void(Filter&)>& set = {}) {
  Filter filter;
  filter.ShowDialog = false;
  if (set) set(filter);
  const QString target = bench::ScratchFile(QString::fromLatin1(fileName));
  for (auto _ : state) g_report->ExportTo(&filter, target);
  SetPagesRate(state);
}

void BM_ExportText(benchmark::State& state) { BM_Export<TjqTextExport>(state, "list.txt"); }
void BM_ExportCSV(benchmark::State& state) { BM_Export<TjqCSVExport>(state, "list.csv"); }
void BM_ExportHTML(benchmark::State& state) { BM_Export<TjqHTMExport>(state, "list.htm"); }
void BM_ExportRTF(benchmark::State& state) { BM_Export<TjqRTFExport>(state, "list.rtf"); }
void BM_ExportRTFTable(benchmark::State& state) {
  BM_Export<TjqRTFExport>(state, "list-table.rtf",
                          [](TjqRTFExport& filter) { filter.ConvertToTable = true; });
}
void BM_ExportRtfAdv(benchmark::State& state) { BM_Export<TjqRtfAdvExport>(state, "list-adv.rtf"); }
// The workbook writer over the whole list on one sheet: matrix, workbook model and .xlsx file.
void BM_ExportXLSX(benchmark::State& state) { BM_Export<TjqOLEExcelExport>(state, "list.xlsx"); }
// The type-library workbook, a sheet per page.
void BM_ExportXLSXPages(benchmark::State& state) {
  BM_Export<TjqExcelExport>(state, "list-pages.xlsx");
}
// The same workbook with every page on one sheet.
void BM_ExportXLSXOne(benchmark::State& state) {
  BM_Export<TjqExcelExport>(state, "list-one.xlsx",
                            [](TjqExcelExport& filter) { filter.BreakOnSheets = false; });
}
void BM_ExportXMLSheet(benchmark::State& state) { BM_Export<TjqXMLExcelExport>(state, "list.xml"); }
// The external-layout workbook, as its filter starts (no layout smartness).
void BM_ExportZK(benchmark::State& state) { BM_Export<TZkJqExcelExport>(state, "list-zk.xlsx"); }
// The same with the smart layout its dialog starts with, as the ratios measure it.
void BM_ExportZKSmart(benchmark::State& state) {
  BM_Export<TZkJqExcelExport>(state, "list-zk-smart.xlsx", [](TZkJqExcelExport& filter) {
    filter.OptimizationMode = optSmart;
  });
}

// The late-bound workbook over the same list with every text framed on four sides, as a framed
// table or invoice has them: the frames turned on for this benchmark and off again after it.
void BM_ExportXLSXFramed(benchmark::State& state) {
  // The page is looked up each time: a build puts back the report's own copy of its pages.
  const auto frame = [](quint16 sides) {
    TjqPage& page = *g_report->Pages->Pages(0);
    for (int i = 0; i < page.Count(); ++i)
      if (auto* memo = dynamic_cast<TjqMemoView*>(page.Objects(i))) memo->FrameTyp = sides;
  };
  frame(15);
  if (!g_report->PrepareReport()) state.SkipWithError("the report did not build");
  BM_Export<TjqOLEExcelExport>(state, "list-framed.xlsx");
  frame(0);
  if (!g_report->PrepareReport()) state.SkipWithError("the report did not build again");
}

BENCHMARK(BM_PaintFloor)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportCSV)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportHTML)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportRTF)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportRTFTable)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportRtfAdv)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RtfAgainstPainting)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ExportXLSX)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportXLSXPages)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportXLSXOne)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportXMLSheet)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportZK)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportZKSmart)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportsAgainstTheBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ExportXLSXFramed)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunListReportBenchmarks(argc, argv, g_report); }
