// Forms that once froze the program, each beside a floor of a tenth of the size in the same run:
// - BM_LongMemoBuild/N: building a report whose stretched memo holds N lines of 65,535
//   characters (words) across thousands of pages. Linear: /300 about ten times /30.
// - BM_LongMemoDraw/N: drawing that memo in its 300 x 20 box, as the designer does. Only the
//   lines the box shows are laid out: /300 costs what /30 does.
// - BM_DialogControlsDraw/N: drawing every control of a dialog page of N edit boxes and placing
//   them on the page's window. Linear: /5000 about ten times /500.
// Figures (release, 8 cores shared with other work). Before: the memo of 300 lines built in
// 7-12 s (deleting each page's lines moved the rest) and the designer took minutes to open it
// (every line laid out and drawn); a page of 5,000 controls took the designer over 90 s to open
// (each control drawn walked every control of the window they all rested in). After:
// LongMemoBuild/30 161 ms, /300 1,383 ms (6,649 pages); LongMemoDraw/30 42 ms, /300 45 ms;
// DialogControlsDraw/500 13 ms, /5000 143 ms. They never gate CI.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>
#include <vector>

#include "engine/build/band_engine.h"
#include "engine/build/build_driver.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/scripted_ui_service.h"
#include "report_data/dialog_controls/controls.h"
#include "report_data/dialog_controls/std_control.h"

namespace quarnel {
namespace {

QString LongText(int lines) {
  const QString line = QStringLiteral("Итого по счёту report Москва ").repeated(2260).left(65535);
  QStringList text;
  for (int i = 0; i < lines; ++i) text << line;
  return text.join(QStringLiteral("\r\n"));
}

struct Engine {
  Engine() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqRegisterBuildDriver();
    jqRegisterDialogControls();
  }
  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
};

void BM_LongMemoBuild(benchmark::State& state) {
  Engine e;
  TComponent owner;
  auto* report = new TjqReport(&owner);
  report->ShowProgress = false;
  jqCurReport = report;
  TjqPage* page = report->Pages->Pages(report->Pages->Add());
  auto band = std::make_unique<TjqBandView>();
  band->SetBandType(btMasterData);
  band->SetBounds(0, 100, 700, 20);
  band->Flags = bfStretched | bfBreaked;
  band->FormatStr = QStringLiteral("1");
  page->Add(std::move(band));
  auto memo = std::make_unique<TjqMemoView>();
  memo->SetBounds(10, 100, 300, 20);
  memo->Flags = TjqMemoView::flWordWrap | TjqMemoView::flStretched | TjqMemoView::flTextOnly;
  memo->Memo.SetText(LongText(int(state.range(0))));
  page->Add(std::move(memo));
  for (auto _ : state) benchmark::DoNotOptimize(report->PrepareReport());
  state.counters["pages"] = report->PreparedPages->Count();
  jqCurReport = nullptr;
}

void BM_LongMemoDraw(benchmark::State& state) {
  Engine e;
  TjqMemoView memo;
  memo.SetBounds(10, 10, 300, 20);
  memo.Memo.SetText(LongText(int(state.range(0))));
  QImage image(320, 40, QImage::Format_RGB32);
  TImageCanvas canvas(&image);
  for (auto _ : state) memo.Draw(&canvas);
}

void BM_DialogControlsDraw(benchmark::State& state) {
  Engine e;
  QImage image(1000, 700, QImage::Format_RGB32);
  TImageCanvas canvas(&image);
  for (auto _ : state) {
    state.PauseTiming();
    TForm page;
    std::vector<std::unique_ptr<TjqEditControl>> controls;
    for (int i = 0; i < state.range(0); ++i) {
      controls.push_back(std::make_unique<TjqEditControl>());
      controls.back()->SetBounds(8 + i % 10 * 98, 8 + i / 10 % 60 * 11, 90, 20);
    }
    state.ResumeTiming();
    for (const auto& control : controls) control->Draw(&canvas);
    for (const auto& control : controls) control->PlaceControl(&page);
    state.PauseTiming();
    controls.clear();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_LongMemoBuild)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LongMemoDraw)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DialogControlsDraw)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
