// Cost of measuring a rich-text object: CalcHeight of a view holding 2,000 paragraphs (about 60
// pages) against one layout of the same text by a plain QTextDocument at the same width, the
// floor. The height is found by about twenty measuring passes; they stay within a few layouts
// only when they reuse one layout of the text.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QStringList>
#include <QTextDocument>

#include "engine/model/globals.h"
#include "platform/richtext/rich_edit.h"
#include "report_addins/addins_registration.h"
#include "report_addins/rich/rich_view.h"

namespace quarnel {
namespace {

constexpr int kParagraphs = 2000;
constexpr int kWidth = 600;

const QString& Text() {
  static const QString text = [] {
    QStringList paragraphs;
    for (int i = 0; i < kParagraphs; ++i)
      paragraphs << QStringLiteral(
                        "Paragraph %1: the quick brown fox jumps over the lazy dog, "
                        "twice, to fill a line and wrap it.")
                        .arg(i);
    return paragraphs.join(QStringLiteral("\r\n"));
  }();
  return text;
}

void BM_RichViewCalcHeight(benchmark::State& state) {
  TjqRichView view;
  view.SetBounds(0, 0, kWidth, 40);
  view.Flags |= flTextOnly;
  view.RichControl->SetText(Text());
  for (auto _ : state) benchmark::DoNotOptimize(view.CalcHeight());
  state.counters["height"] = view.CalcHeight();
}

void BM_QTextDocumentLayoutFloor(benchmark::State& state) {
  QString plain = Text();
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  for (auto _ : state) {
    QTextDocument doc;
    doc.setPlainText(plain);
    doc.setTextWidth(kWidth - 4);
    benchmark::DoNotOptimize(doc.documentLayout()->documentSize());
  }
}

BENCHMARK(BM_RichViewCalcHeight)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QTextDocumentLayoutFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const quarnel::TjqEngineScope engine;
  quarnel::jqRegisterAddIns();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  quarnel::jqUnRegisterAddIns();
  return 0;
}
