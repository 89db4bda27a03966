// Cost of laying out memo texts: 100,000 texts of 1 to 5 lines measured and wrapped the way the
// band engine asks a memo for its height (CalcHeight), with Arial 10 on the shared measuring
// canvas.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QRandomGenerator>
#include <QStringList>

#include "engine/model/globals.h"
#include "engine/views/memo_view.h"

namespace quarnel {
namespace {

constexpr int kTexts = 100000;

// Texts that lay out into 1 to 5 lines in a 200-pixel memo: short lines, line breaks and
// paragraphs that wrap, Latin and Russian words.
const QStringList& Texts() {
  static const QStringList texts = [] {
    const QStringList words = {
        QStringLiteral("Итого"),    QStringLiteral("по"),         QStringLiteral("счёту"),
        QStringLiteral("report"),   QStringLiteral("123,45"),     QStringLiteral("программа"),
        QStringLiteral("customer"), QStringLiteral("объявление"), QStringLiteral("and"),
        QStringLiteral("Москва"),   QStringLiteral("invoice"),    QStringLiteral("доставка")};
    QRandomGenerator rng(42);
    QStringList out;
    out.reserve(kTexts);
    for (int t = 0; t < kTexts; ++t) {
      const int lines = int(rng.bounded(1, 6));
      QString text;
      for (int l = 0; l < lines;) {
        // Half of the lines are paragraphs long enough to wrap once.
        const bool wraps = lines - l >= 2 && rng.bounded(2) == 1;
        const int count = wraps ? int(rng.bounded(6, 9)) : int(rng.bounded(1, 4));
        QString line;
        for (int w = 0; w < count; ++w) {
          if (w) line += u' ';
          line += words.at(int(rng.bounded(int(words.size()))));
        }
        if (!text.isEmpty()) text += QStringLiteral("\r\n");
        text += line;
        l += wraps ? 2 : 1;
      }
      out << text;
    }
    return out;
  }();
  return texts;
}

void LayOut(benchmark::State& state, quint16 extraFlags) {
  jqDocMode = 1;
  TjqMemoView memo;
  memo.SetBounds(0, 0, 200, 20);
  memo.Flags |= TjqMemoView::flTextOnly | extraFlags;
  const QStringList& texts = Texts();
  qint64 lines = 0;
  for (auto _ : state) {
    for (const QString& text : texts) {
      memo.Memo.SetText(text);
      benchmark::DoNotOptimize(memo.CalcHeight());
      lines += memo.ExpandedMemo.Count();
    }
  }
  state.SetItemsProcessed(state.iterations() * texts.size());
  state.counters["lines_per_text"] = double(lines) / double(state.iterations() * texts.size());
}

void BM_LayOut100kMemos(benchmark::State& state) { LayOut(state, 0); }
void BM_LayOut100kMemosWithWordBreak(benchmark::State& state) {
  LayOut(state, TjqMemoView::flWordBreak);
}

BENCHMARK(BM_LayOut100kMemos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LayOut100kMemosWithWordBreak)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quarnel

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const quarnel::TjqEngineScope engine;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
