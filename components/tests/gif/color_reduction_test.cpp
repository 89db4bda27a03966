#include "components/gif/color_reduction.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QtEndian>

#include "components/gif/gif_codec.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/scripted_ui_service.h"
#include "platform/ui/ui_service.h"

namespace quarnel {
namespace {

struct Reduced {
  TGIFBitmap dib;
  quint32 important = 0;
  quint32 fileSize = 0;
};

Reduced Reduce(const TBitmap& bitmap, TColorReduction method) {
  std::unique_ptr<TMemoryStream> stream = ReduceBitmap(bitmap, pf8bit, method);
  EXPECT_EQ(stream->Position(), 0);
  const QByteArray file = stream->Bytes();
  Reduced r;
  r.dib = ReadGIFBitmapFile(file);
  r.important = qFromLittleEndian<quint32>(file.constData() + 14 + 36);
  r.fileSize = qFromLittleEndian<quint32>(file.constData() + 2);
  EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 10), 14u + 40u + 1024u);
  return r;
}

std::unique_ptr<TBitmap> OnePixel(TColor color) {
  auto bitmap = std::make_unique<TBitmap>(1, 1, pf24bit);
  bitmap->Canvas().SetPixels(0, 0, color);
  return bitmap;
}

TEST(ColorReduction, FixedPalettesAndGrey) {
  struct Row {
    const char* name;
    TColorReduction method;
    TColor color;
    int index;
    quint32 important;
  };
  const Row rows[] = {
      {"7x8x4 white", rmFixed7x8x4, clWhite, 223, 224},
      {"7x8x4 black", rmFixed7x8x4, clBlack, 0, 224},
      {"6x6x6 grey 128 goes to level 153", rmFixed6x6x6, RGB(128, 128, 128), 129, 216},
      {"grayscale of pure red", rmGrayscale, clRed, 76, 0},
      {"tripel first pixel shows red", rmTripel, RGB(200, 0, 0), 50, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Reduced r = Reduce(*OnePixel(row.color), row.method);
    EXPECT_EQ(r.dib.PixelIndex(0, 0), row.index);
    EXPECT_EQ(r.important, row.important);
    EXPECT_EQ(r.fileSize, 14u + 40u + 1024u + 4u);
  }
  const Reduced fixed = Reduce(*OnePixel(clWhite), rmFixed7x8x4);
  EXPECT_EQ(fixed.dib.Palette[223], qRgb(255, 255, 255));
  EXPECT_EQ(fixed.dib.Palette[224], qRgb(128, 128, 128));
}

TEST(ColorReduction, OneColourMedianCut) {
  TBitmap bitmap(5, 3, pf24bit);
  bitmap.Canvas().Brush().SetColor(RGB(200, 100, 50));
  bitmap.Canvas().FillRect(TRect(0, 0, 5, 3));
  const Reduced r = Reduce(bitmap, rmMedianCut);
  EXPECT_EQ(r.important, 1u);
  // (16 x component + 15) per channel of the one cell.
  EXPECT_EQ(r.dib.Palette[0], qRgb(207, 111, 63));
  EXPECT_EQ(r.dib.Palette[1], qRgb(0, 0, 0));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(r.dib.PixelIndex(x, y), 0);
}

TEST(ColorReduction, MedianCutSplitsAtThePixelMedian) {
  TBitmap bitmap(4, 1, pf24bit);
  bitmap.Canvas().SetPixels(0, 0, RGB(0, 0, 0));
  bitmap.Canvas().SetPixels(1, 0, RGB(255, 0, 0));
  bitmap.Canvas().SetPixels(2, 0, RGB(255, 0, 0));
  bitmap.Canvas().SetPixels(3, 0, RGB(0, 0, 255));
  const Reduced r = Reduce(bitmap, rmMedianCut);
  EXPECT_EQ(r.important, 3u);
  QSet<QRgb> colours;
  for (int i = 0; i < 3; ++i) colours << r.dib.Palette[i];
  EXPECT_TRUE(colours.contains(qRgb(255, 15, 15)));
  EXPECT_TRUE(colours.contains(qRgb(0, 0, 0)));
  EXPECT_NE(r.dib.PixelIndex(0, 0), r.dib.PixelIndex(1, 0));
  EXPECT_EQ(r.dib.PixelIndex(1, 0), r.dib.PixelIndex(2, 0));
  EXPECT_NE(r.dib.PixelIndex(3, 0), r.dib.PixelIndex(1, 0));
}

TEST(ColorReduction, HistogramOrdersByCountAndCoarsensMasks) {
  TBitmap few(3, 1, pf24bit);
  few.Canvas().SetPixels(0, 0, clBlue);
  few.Canvas().SetPixels(1, 0, clRed);
  few.Canvas().SetPixels(2, 0, clRed);
  const Reduced r = Reduce(few, rmHistogram);
  EXPECT_EQ(r.dib.Palette[0], qRgb(255, 0, 0));
  EXPECT_EQ(r.dib.Palette[1], qRgb(0, 0, 255));
  EXPECT_EQ(r.dib.Palette[2], qRgb(128, 128, 128));
  EXPECT_EQ(r.dib.PixelIndex(0, 0), 1);
  EXPECT_EQ(r.dib.PixelIndex(1, 0), 0);

  // 4096 colours that differ only in blue's lowest bits: the blue mask drops bits first, so
  // every palette colour has an even blue.
  TBitmap many(64, 64, pf24bit);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) many.Canvas().SetPixels(x, y, RGB(x * 4, y * 4, (x + y) % 2));
  const Reduced coarse = Reduce(many, rmHistogram);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(qBlue(coarse.dib.Palette[i]) % 2, 0) << i;
}

TEST(ColorReduction, ErrorsAndOtherTargets) {
  TBitmap empty;
  try {
    ReduceBitmap(empty, pf8bit, rmHistogram);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Рисунок пуст: в нем нет точек для преобразования"));
  }
  TBitmap bitmap(2, 2, pf24bit);
  std::unique_ptr<TMemoryStream> same = ReduceBitmap(bitmap, pf24bit, rmHistogram);
  EXPECT_EQ(same->Bytes(), bitmap.SaveToBytes());
  std::unique_ptr<TMemoryStream> four = ReduceBitmap(bitmap, pf4bit, rmHistogram);
  EXPECT_EQ(ReadGIFBitmapFile(four->Bytes()).BitsPerPixel, 4);

  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  EXPECT_THROW(ReduceBitmap(bitmap, pf15bit, rmHistogram), EAbort);
}

}  // namespace
}  // namespace quarnel
