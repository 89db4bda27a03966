// Cost of the designer's two busiest surfaces, each beside a floor measured in the same run:
// - BM_DesignPageRedraw2000: a full redraw of an A4 design page with 10 bands and 2,000 framed
//   memos with short texts into the surface's back buffer. Target: at most 16 ms, and at most
//   twice BM_QPainterFloor2000, a bare QPainter drawing the same rectangles and texts into an
//   image of the same size.
// - BM_InspectorRefresh500: filling, laying out and painting the property window for a
//   selection of 500 memos. Target: at most 50 ms, and at most twice
//   BM_InspectorPainterFloor500, a bare QPainter drawing the same rows.
// The figures are printed side by side; they never gate CI.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <memory>

#include "designer/designer.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_state.h"
#include "designer/insp_form.h"
#include "engine/files/design_page.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/views/band_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/standard_views.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

constexpr int kMemos = 2000;
constexpr int kBands = 10;
constexpr int kSelected = 500;

// A designer window over an A4 page of 10 bands, each holding 200 framed memos in 10 rows of
// 20.
class Session {
 public:
  Session() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqCurReport = &report;
    report.Pages->Add();
    TjqPage* page = report.Pages->Pages(0);
    const int bandHeight = 100;
    for (int b = 0; b < kBands; ++b) {
      auto band = std::make_unique<TjqBandView>();
      band->Name = QStringLiteral("Band%1").arg(b + 1);
      band->SetBandType(b == 0 ? btReportTitle : btMasterData);
      band->SetBounds(0, 20 + b * bandHeight, 740, bandHeight);
      page->Add(std::move(band));
    }
    for (int i = 0; i < kMemos; ++i) {
      const int b = i / (kMemos / kBands), inBand = i % (kMemos / kBands);
      auto memo = std::make_unique<TjqMemoView>();
      memo->Name = QStringLiteral("Memo%1").arg(i + 1);
      memo->SetBounds(10 + (inBand % 20) * 36, 22 + b * bandHeight + (inBand / 20) * 9, 34, 9);
      memo->FrameTyp = 15;
      memo->Memo.SetText(QStringLiteral("M%1").arg(i + 1));
      rects.push_back(QRect(memo->Left, memo->Top, memo->Width, memo->Height));
      texts.push_back(memo->Memo.Text().trimmed());
      page->Add(std::move(memo));
    }
    form = std::make_unique<TjqDesignerForm>(true);
    jqCurrentDesigner = form.get();
    form->resize(1200, 900);
    form->show();
    QApplication::processEvents();
    form->SwitchPage(0);
  }
  ~Session() {
    form.reset();
    jqCurrentDesigner = nullptr;
    jqCurReport = nullptr;
  }

  void Select(int count) {
    form->UnselectAll();
    int n = 0;
    for (TjqView* v : report.Pages->Pages(0)->ObjectPointers()) {
      if (n < count && dynamic_cast<TjqMemoView*>(v)) {
        v->Selected = 1;
        ++n;
      }
    }
    jqSelectedCount = n;
  }

  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
  TjqDesignerScope designer;
  TjqReport report;
  std::unique_ptr<TjqDesignerForm> form;
  std::vector<QRect> rects;
  std::vector<QString> texts;
};

// Made by main while the application exists.
Session* g_session = nullptr;

Session& TheSession() { return *g_session; }

void BM_DesignPageRedraw2000(benchmark::State& state) {
  Session& s = TheSession();
  s.form->UnselectAll();
  for (auto _ : state) s.form->Surface->DrawPage(10000, nullptr);
  state.counters["width"] = s.form->Surface->Image().width();
  state.counters["height"] = s.form->Surface->Image().height();
}

void BM_QPainterFloor2000(benchmark::State& state) {
  Session& s = TheSession();
  QImage image(s.form->Surface->Image().size(), QImage::Format_RGB32);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (size_t i = 0; i < s.rects.size(); ++i) {
      painter.drawRect(s.rects[i].adjusted(0, 0, -1, -1));
      painter.drawText(s.rects[i], Qt::AlignLeft | Qt::AlignTop, s.texts[i]);
    }
  }
}

void BM_InspectorRefresh500(benchmark::State& state) {
  Session& s = TheSession();
  s.Select(kSelected);
  TjqInspForm* insp = s.form->InspForm;
  for (auto _ : state) {
    s.form->RefreshInspector();
    insp->PaintBox1->repaint();
  }
  state.counters["rows"] = insp->RowCount();
  s.form->UnselectAll();
}

void BM_InspectorPainterFloor500(benchmark::State& state) {
  Session& s = TheSession();
  s.Select(kSelected);
  s.form->RefreshInspector();
  TjqInspForm* insp = s.form->InspForm;
  const int rows = insp->RowCount();
  QStringList names, values;
  for (int i = 0; i < rows; ++i) {
    names << insp->RowName(i);
    values << insp->RowText(i);
  }
  const int width = std::max(1, insp->PaintBox1->width());
  QImage image(width, std::max(1, rows * insp->LineHeight), QImage::Format_RGB32);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  for (auto _ : state) {
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(212, 208, 200));
    painter.setFont(font);
    for (int i = 0; i < rows; ++i) {
      const int y = i * insp->LineHeight;
      painter.setPen(Qt::gray);
      painter.drawLine(0, y + insp->LineHeight - 1, width, y + insp->LineHeight - 1);
      painter.drawLine(insp->SplitX, y, insp->SplitX, y + insp->LineHeight);
      painter.setPen(Qt::black);
      painter.drawText(QRect(2, y, insp->SplitX - 4, insp->LineHeight), Qt::AlignVCenter, names[i]);
      painter.drawText(QRect(insp->SplitX + 2, y, width - insp->SplitX - 4, insp->LineHeight),
                       Qt::AlignVCenter, values[i]);
    }
  }
  state.counters["rows"] = rows;
  s.form->UnselectAll();
}

BENCHMARK(BM_DesignPageRedraw2000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_QPainterFloor2000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_InspectorRefresh500)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_InspectorPainterFloor500)->Unit(benchmark::kMillisecond)->MinTime(0.5);

}  // namespace

void RunBenchmarks() {
  Session session;
  g_session = &session;
  benchmark::RunSpecifiedBenchmarks();
  g_session = nullptr;
}

}  // namespace quarnel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quarnel::RunBenchmarks();
  benchmark::Shutdown();
  return 0;
}
