// Decoding a large GIF through the GIF picture class, beside Qt's own GIF reader as the floor
// (same file, same run). The picture class should stay within twice the floor's time.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

#include "components/gif/gif_image.h"
#include "platform/graphics/bitmap.h"

namespace {

using namespace quarnel;

// A 2000 x 2000 picture of 256 colours: gradients with some noise, as photos reduced to a
// palette look.
const QByteArray& BigGif() {
  static const QByteArray bytes = [] {
    TBitmap bitmap(2000, 2000, pf8bit);
    QImage image(2000, 2000, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < 2000; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < 2000; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = int((seed >> 16) % 3);
        row[x] = bitmap.Palette()[(x / 8 + y / 16 + noise) % 256];
      }
    }
    bitmap.SetImage(image);
    bitmap.SetPixelFormat(pf8bit);
    TGIFImage gif;
    gif.AddFrame(bitmap);
    return gif.SaveToBytes();
  }();
  return bytes;
}

void BM_DecodeGIFImage(benchmark::State& state) {
  const QByteArray& bytes = BigGif();
  for (auto _ : state) {
    TGIFImage gif;
    gif.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(gif.Bitmap()->Image().constBits());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeGIFImage)->Unit(benchmark::kMillisecond);

void BM_DecodeQtFloor(benchmark::State& state) {
  QByteArray bytes = BigGif();
  for (auto _ : state) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    const QImage image = reader.read();
    if (image.isNull()) state.SkipWithError("Qt has no GIF reader");
    benchmark::DoNotOptimize(image.constBits());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeQtFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
