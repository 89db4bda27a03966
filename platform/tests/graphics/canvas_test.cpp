// Pixel probes of the canvas primitives on an image target.
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFontMetrics>

#include "platform/graphics/bitmap.h"

namespace quarnel {
namespace {

class CanvasTest : public testing::Test {
 protected:
  CanvasTest() : image_(60, 60, QImage::Format_RGB32), canvas_(&image_) { image_.fill(Qt::white); }
  TColor At(int x, int y) { return canvas_.Pixels(x, y); }
  QByteArray Bytes() {
    canvas_.Pixels(0, 0);  // settle the painter
    return QByteArray(reinterpret_cast<const char*>(image_.constBits()), image_.sizeInBytes());
  }

  QImage image_;
  TImageCanvas canvas_;
};

TEST_F(CanvasTest, RectangleCoversEndExclusiveAreaWithPenInside) {
  canvas_.Brush().SetColor(clRed);
  canvas_.Rectangle(2, 3, 8, 9);
  EXPECT_EQ(At(2, 3), clBlack);
  EXPECT_EQ(At(7, 8), clBlack);
  EXPECT_EQ(At(7, 3), clBlack);
  EXPECT_EQ(At(3, 4), clRed);
  EXPECT_EQ(At(6, 7), clRed);
  EXPECT_EQ(At(8, 9), clWhite);
  EXPECT_EQ(At(8, 5), clWhite);
  EXPECT_EQ(At(5, 9), clWhite);

  canvas_.Pen().SetWidth(3);
  canvas_.Rectangle(20, 20, 30, 30);
  EXPECT_EQ(At(22, 25), clBlack);
  EXPECT_EQ(At(23, 25), clRed);
  EXPECT_EQ(At(27, 27), clBlack);
  EXPECT_EQ(At(26, 26), clRed);
  EXPECT_EQ(At(30, 25), clWhite);
  EXPECT_EQ(At(19, 25), clWhite);
}

TEST_F(CanvasTest, ClearPenFillsOnePixelLess) {
  canvas_.Brush().SetColor(clBlue);
  canvas_.Pen().SetStyle(psClear);
  canvas_.Rectangle(10, 10, 20, 20);
  EXPECT_EQ(At(10, 10), clBlue);
  EXPECT_EQ(At(18, 18), clBlue);
  EXPECT_EQ(At(19, 18), clWhite);
  EXPECT_EQ(At(18, 19), clWhite);
}

TEST_F(CanvasTest, LinesStopBeforeTheirEndPoint) {
  struct Row {
    const char* name;
    TPoint from, to, lastIn, firstOut;
  };
  const Row rows[] = {
      {"right", {1, 1}, {6, 1}, {5, 1}, {6, 1}},
      {"left", {20, 2}, {15, 2}, {16, 2}, {15, 2}},
      {"down", {3, 10}, {3, 15}, {3, 14}, {3, 15}},
      {"diagonal", {30, 30}, {35, 35}, {34, 34}, {35, 35}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    canvas_.MoveTo(row.from.x(), row.from.y());
    canvas_.LineTo(row.to.x(), row.to.y());
    EXPECT_EQ(At(row.from.x(), row.from.y()), clBlack);
    EXPECT_EQ(At(row.lastIn.x(), row.lastIn.y()), clBlack);
    EXPECT_EQ(At(row.firstOut.x(), row.firstOut.y()), clWhite);
    EXPECT_EQ(canvas_.PenPos(), row.to);
  }
}

TEST_F(CanvasTest, ZeroLengthWideLineDrawsADot) {
  canvas_.Pen().SetWidth(5);
  canvas_.MoveTo(30, 30);
  canvas_.LineTo(30, 30);
  for (int d = -2; d <= 2; ++d) {
    EXPECT_EQ(At(30 + d, 30), clBlack) << d;
    EXPECT_EQ(At(30, 30 + d), clBlack) << d;
  }
  EXPECT_EQ(At(33, 30), clWhite);
  EXPECT_EQ(At(27, 30), clWhite);
  EXPECT_EQ(At(30, 33), clWhite);

  canvas_.Pen().SetWidth(1);
  canvas_.MoveTo(10, 10);
  canvas_.LineTo(10, 10);
  EXPECT_EQ(At(10, 10), clWhite);
}

// The dot of a wide pen is the round cap's disc, each pixel touched once (XOR leaves no holes
// or doubles); its cost follows the pixels it can reach, not the pen's width, so a width typed
// by the million draws at once.
TEST_F(CanvasTest, WideDotsCoverTheirDiscOnceWhateverTheWidth) {
  const auto expected = [](int width, TPoint at, int x, int y) {
    const double centre = (width % 2) ? 0.5 : 0.0;
    const double r = width / 2.0;
    const double fx = x - at.x() + 0.5 - centre, fy = y - at.y() + 0.5 - centre;
    return fx * fx + fy * fy <= r * r;
  };
  struct Row {
    int width;
    TPoint at;
  } rows[] = {{2, {30, 30}}, {3, {30, 30}}, {8, {5, 55}}, {9, {31, 29}}, {24, {0, 0}},
              {37, {40, 20}}, {80, {30, 30}}, {1100000, {30, 30}}, {2147483647, {-5, 70}}};
  QElapsedTimer timer;
  timer.start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.width);
    image_.fill(Qt::white);
    canvas_.Pen().SetWidth(row.width);
    canvas_.Pen().SetMode(pmNot);
    canvas_.MoveTo(row.at.x(), row.at.y());
    canvas_.LineTo(row.at.x(), row.at.y());
    int wrong = 0;
    for (int y = 0; y < image_.height(); ++y)
      for (int x = 0; x < image_.width(); ++x)
        wrong += (At(x, y) == clBlack) != expected(row.width, row.at, x, y);
    EXPECT_EQ(wrong, 0);
  }
  EXPECT_LT(timer.elapsed(), 20000);
}

TEST_F(CanvasTest, DashedLineGapsTakeTheBackgroundWhenOpaque) {
  canvas_.Pen().SetStyle(psDot);
  canvas_.Brush().SetColor(clYellow);
  canvas_.MoveTo(0, 5);
  canvas_.LineTo(12, 5);
  EXPECT_EQ(At(0, 5), clBlack);
  EXPECT_EQ(At(2, 5), clBlack);
  EXPECT_EQ(At(3, 5), clYellow);
  EXPECT_EQ(At(6, 5), clBlack);

  canvas_.Brush().SetStyle(bsClear);
  canvas_.MoveTo(0, 7);
  canvas_.LineTo(12, 7);
  EXPECT_EQ(At(3, 7), clWhite);
  EXPECT_EQ(At(6, 7), clBlack);
}

TEST_F(CanvasTest, XorDrawnTwiceRestoresTheImage) {
  canvas_.Brush().SetColor(clAqua);
  canvas_.Rectangle(5, 5, 40, 30);
  canvas_.Font().SetName(QStringLiteral("Arial"));
  canvas_.TextOut(8, 8, QStringLiteral("Xor"));
  const QByteArray before = Bytes();

  auto marks = [&] {
    canvas_.Pen().SetMode(pmXor);
    canvas_.Pen().SetColor(clWhite);
    canvas_.Pen().SetWidth(5);
    canvas_.MoveTo(5, 5);
    canvas_.LineTo(5, 5);
    canvas_.MoveTo(40, 30);
    canvas_.LineTo(40, 30);
    canvas_.Pen().SetWidth(1);
    canvas_.Pen().SetColor(clSilver);
    canvas_.Brush().SetStyle(bsClear);
    canvas_.Rectangle(3, 3, 45, 35);
    canvas_.MoveTo(0, 0);
    canvas_.LineTo(59, 40);
    canvas_.Pen().SetMode(pmNot);
    canvas_.MoveTo(0, 50);
    canvas_.LineTo(50, 50);
    canvas_.Pen().SetMode(pmCopy);
  };
  marks();
  EXPECT_NE(Bytes(), before);
  EXPECT_EQ(At(5, 5), clWhite);    // black xor white
  EXPECT_EQ(At(10, 50), clBlack);  // not of white
  marks();
  EXPECT_EQ(Bytes(), before);
}

TEST_F(CanvasTest, PenModesCombineWithTheDestination) {
  canvas_.Pen().SetColor(clRed);
  canvas_.Pen().SetMode(pmXor);
  canvas_.MoveTo(0, 0);
  canvas_.LineTo(3, 0);
  EXPECT_EQ(At(1, 0), clAqua);  // white xor red
  canvas_.Pen().SetMode(pmNotXor);
  canvas_.MoveTo(0, 1);
  canvas_.LineTo(3, 1);
  EXPECT_EQ(At(1, 1), clRed);  // not (white xor red)
  canvas_.Pen().SetMode(pmMask);
  canvas_.MoveTo(0, 2);
  canvas_.LineTo(3, 2);
  EXPECT_EQ(At(1, 2), clRed);
}

TEST_F(CanvasTest, FillRectIgnoresPenModeAndFrameRectUsesTheBrush) {
  canvas_.Pen().SetMode(pmXor);
  canvas_.Brush().SetColor(clGreen);
  canvas_.FillRect(TRect(0, 0, 4, 4));
  canvas_.FillRect(TRect(0, 0, 4, 4));
  EXPECT_EQ(At(3, 3), clGreen);
  EXPECT_EQ(At(4, 4), clWhite);

  canvas_.Brush().SetColor(clNavy);
  canvas_.FrameRect(TRect(10, 10, 15, 15));
  EXPECT_EQ(At(10, 10), clNavy);
  EXPECT_EQ(At(14, 14), clNavy);
  EXPECT_EQ(At(12, 12), clWhite);
  EXPECT_EQ(At(15, 15), clWhite);
}

TEST_F(CanvasTest, PatternBrushIsAlignedToTheDeviceOrigin) {
  QImage pattern(8, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      pattern.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
  canvas_.Brush().SetPattern(pattern);
  canvas_.FillRect(TRect(3, 3, 20, 20));
  canvas_.Rectangle(30, 30, 50, 50);
  for (int y = 3; y < 20; ++y)
    for (int x = 3; x < 20; ++x)
      ASSERT_EQ(At(x, y), (x + y) % 2 ? clWhite : clRed) << x << "," << y;
  EXPECT_EQ(At(31, 32), clWhite);
  EXPECT_EQ(At(32, 32), clRed);
  EXPECT_EQ(At(2, 2), clWhite);
}

TEST_F(CanvasTest, ClipRegionsLimitDrawingAndRestore) {
  canvas_.Brush().SetColor(clRed);
  TRegion a = TRegion::CreateRectRgn(0, 0, 10, 10);
  TRegion b = TRegion::CreateRectRgn(20, 20, 30, 30);
  TRegion both;
  both.Combine(a, b, RGN_OR);
  canvas_.SelectClipRgn(&both);
  const int saved = canvas_.SaveDC();
  canvas_.ExcludeClipRect(TRect(0, 0, 5, 5));
  EXPECT_FALSE(canvas_.RectVisible(TRect(0, 0, 5, 5)));
  EXPECT_TRUE(canvas_.RectVisible(TRect(4, 4, 6, 6)));
  EXPECT_FALSE(canvas_.RectVisible(TRect(12, 12, 18, 18)));
  canvas_.FillRect(TRect(0, 0, 60, 60));
  EXPECT_EQ(At(2, 2), CLR_INVALID);  // outside the clip: not readable
  EXPECT_TRUE(canvas_.RestoreDC(saved));
  EXPECT_EQ(At(2, 2), clWhite);
  EXPECT_EQ(At(7, 7), clRed);
  EXPECT_EQ(At(25, 25), clRed);
  EXPECT_EQ(At(15, 15), CLR_INVALID);
  EXPECT_EQ(canvas_.ClipRect(), TRect(0, 0, 30, 30));

  canvas_.SelectClipRgn(nullptr);
  EXPECT_EQ(At(15, 15), clWhite);
  canvas_.IntersectClipRect(TRect(40, 40, 45, 45));
  canvas_.FillRect(TRect(0, 0, 60, 60));
  EXPECT_EQ(At(44, 44), clRed);
  canvas_.SelectClipRgn(nullptr);
  EXPECT_EQ(At(45, 45), clWhite);
  EXPECT_FALSE(canvas_.RestoreDC(5));
}

TEST_F(CanvasTest, TextIsPlacedByTheTopLeftOfItsCell) {
  canvas_.Font().SetName(QStringLiteral("Arial"));
  canvas_.Font().SetHeight(-20);
  canvas_.Brush().SetColor(clYellow);
  const QFontMetrics fm(ToQFont(canvas_.Font().Data()));
  const QString text = QStringLiteral("H");
  canvas_.TextOut(10, 15, text);
  const int w = fm.horizontalAdvance(text);
  EXPECT_EQ(canvas_.TextWidth(text), w);
  EXPECT_EQ(canvas_.TextHeight(text), fm.ascent() + fm.descent());
  EXPECT_EQ(canvas_.PenPos(), TPoint(10 + w, 15));
  // Opaque background: exactly the cell.
  EXPECT_EQ(At(10, 15), clYellow);
  EXPECT_EQ(At(10 + w - 1, 15 + fm.height() - 1), clYellow);
  EXPECT_EQ(At(10 + w, 15), clWhite);
  EXPECT_EQ(At(10, 15 + fm.height()), clWhite);
  // The stem of the H sits between the cap top and the baseline.
  int top = -1, bottom = -1;
  for (int y = 15; y < 15 + fm.height(); ++y)
    for (int x = 10; x < 10 + w; ++x)
      if (At(x, y) == clBlack) {
        if (top < 0) top = y;
        bottom = y;
      }
  const QRect glyph = fm.boundingRect(QLatin1Char('H'));
  EXPECT_NEAR(top, 15 + fm.ascent() + glyph.top(), 1);
  EXPECT_EQ(bottom, 15 + fm.ascent() - 1);
}

// The canvas keeps the QFont and ascent of its font between texts: a change of face, size or
// style must show in the next text, a change of colour only in its colour.
TEST_F(CanvasTest, EachTextTakesTheFontAsItIsThen) {
  struct Look {
    const char* name;
    int height;
    TFontStyles style;
    TColor color;
  };
  const Look looks[] = {
      {"Arial", -11, {}, clBlack},          {"Arial", -11, {}, clNavy},
      {"Arial", -24, {}, clNavy},           {"Courier New", -24, {}, clNavy},
      {"Courier New", -24, fsBold, clRed},  {"Arial", -11, {}, clBlack},
  };
  const QString text = QStringLiteral("Hg");
  QImage reused(120, 40, QImage::Format_RGB32);
  TImageCanvas canvas(&reused);
  auto write = [&text](TCanvas& c, const Look& look) {
    c.Font().SetName(QString::fromLatin1(look.name));
    c.Font().SetHeight(look.height);
    c.Font().SetStyle(look.style);
    c.Font().SetColor(look.color);
    c.Brush().SetStyle(bsClear);
    c.TextOut(5, 3, text);
    c.Pixels(0, 0);
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(std::string(look.name) + " " + std::to_string(look.height));
    reused.fill(Qt::white);
    write(canvas, look);
    QImage fresh(120, 40, QImage::Format_RGB32);
    fresh.fill(Qt::white);
    {
      TImageCanvas plain(&fresh);
      write(plain, look);
    }
    EXPECT_EQ(reused, fresh);
    const QFontMetrics fm(ToQFont(canvas.Font().Data()));
    EXPECT_EQ(canvas.TextHeight(text), fm.ascent() + fm.descent());
  }
}

TEST_F(CanvasTest, CharacterExtraAndJustificationWidenText) {
  canvas_.Font().SetName(QStringLiteral("Arial"));
  canvas_.Font().SetHeight(-13);
  const int plain = canvas_.TextWidth(QStringLiteral("a b c"));
  canvas_.SetTextCharacterExtra(2);
  EXPECT_EQ(canvas_.TextWidth(QStringLiteral("a b c")), plain + 10);
  canvas_.SetTextCharacterExtra(0);
  canvas_.SetTextJustification(7, 2);
  EXPECT_EQ(canvas_.TextWidth(QStringLiteral("a b c")), plain + 7);
  // The blanks take 4 and 3 extra pixels: the same picture as placing the words by hand.
  canvas_.Brush().SetStyle(bsClear);
  canvas_.TextOut(0, 0, QStringLiteral("a b c"));
  canvas_.SetTextJustification(0, 0);
  canvas_.Pixels(0, 0);
  const QImage justified = image_.copy();
  image_.fill(Qt::white);
  const int space = canvas_.TextWidth(QStringLiteral(" "));
  const int a = canvas_.TextWidth(QStringLiteral("a"));
  const int b = canvas_.TextWidth(QStringLiteral("b"));
  canvas_.TextOut(0, 0, QStringLiteral("a"));
  canvas_.TextOut(a + space + 4, 0, QStringLiteral("b"));
  canvas_.TextOut(a + space + 4 + b + space + 3, 0, QStringLiteral("c"));
  canvas_.Pixels(0, 0);
  EXPECT_EQ(justified, image_);
}

TEST_F(CanvasTest, ExtTextOutClipsAndFillsItsRectangle) {
  canvas_.Font().SetName(QStringLiteral("Arial"));
  canvas_.Font().SetHeight(-16);
  canvas_.Brush().SetColor(clLime);
  canvas_.SetBkMode(TRANSPARENT);
  const TRect clip(5, 5, 20, 12);
  canvas_.ExtTextOut(5, 5, ETO_CLIPPED | ETO_OPAQUE, &clip, QStringLiteral("WWWWWW"));
  EXPECT_EQ(At(5, 5), clLime);
  EXPECT_EQ(At(19, 11), clLime);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 60; ++x) {
      if (!clip.Contains(x, y)) {
        ASSERT_EQ(At(x, y), clWhite) << x << "," << y;
      }
    }
  }
}

TEST_F(CanvasTest, RotatedTextRunsUpwardsFromItsStart) {
  canvas_.Font().SetName(QStringLiteral("Arial"));
  canvas_.Font().SetHeight(-14);
  canvas_.Font().SetEscapement(900);
  canvas_.Brush().SetStyle(bsClear);
  const int w = canvas_.TextWidth(QStringLiteral("WWW"));
  const int h = canvas_.TextHeight(QStringLiteral("WWW"));
  canvas_.TextOut(20, 50, QStringLiteral("WWW"));
  int minX = 99, maxX = -1, minY = 99, maxY = -1;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (At(x, y) == clBlack) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
  EXPECT_GE(minX, 20);
  EXPECT_LT(maxX, 20 + h);
  EXPECT_GE(minY, 50 - w - 1);
  EXPECT_LT(maxY, 50);
  EXPECT_GT(maxY - minY, w / 2);
}

TEST_F(CanvasTest, DrawTextMeasuresAndBreaksWords) {
  canvas_.Font().SetName(QStringLiteral("Arial"));
  canvas_.Font().SetHeight(-12);
  const int lh = canvas_.TextMetrics().Height;
  const int wAlpha = canvas_.TextWidth(QStringLiteral("alpha beta"));
  TRect r(0, 0, 1000, 0);
  EXPECT_EQ(canvas_.DrawText(QStringLiteral("alpha beta\r\ngamma"), r, DT_CALCRECT), 2 * lh);
  EXPECT_EQ(r, TRect(0, 0, wAlpha, 2 * lh));

  TRect narrow(0, 0, canvas_.TextWidth(QStringLiteral("alpha")) + 2, 0);
  EXPECT_EQ(
      canvas_.DrawText(QStringLiteral("alpha beta gamma"), narrow, DT_CALCRECT | DT_WORDBREAK),
      3 * lh);
  EXPECT_EQ(narrow.Bottom, 3 * lh);

  TRect prefix(0, 0, 100, 0);
  canvas_.DrawText(QStringLiteral("&Open"), prefix, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(prefix.Width(), canvas_.TextWidth(QStringLiteral("Open")));

  // Right-aligned drawing ends at the rectangle's right edge.
  canvas_.Brush().SetStyle(bsClear);
  TRect box(0, 20, 50, 40);
  canvas_.DrawText(QStringLiteral("I"), box, DT_RIGHT | DT_SINGLELINE);
  int maxX = -1;
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 60; ++x)
      if (At(x, y) == clBlack) maxX = std::max(maxX, x);
  EXPECT_LT(maxX, 50);
  EXPECT_GE(maxX, 46);
}

TEST_F(CanvasTest, StretchDrawIsNearestNeighbourAndHonoursTransparency) {
  TBitmap bitmap(2, 2);
  bitmap.Canvas().SetPixels(0, 0, clRed);
  bitmap.Canvas().SetPixels(1, 0, clGreen);
  bitmap.Canvas().SetPixels(0, 1, clBlue);
  bitmap.Canvas().SetPixels(1, 1, clYellow);
  canvas_.StretchDraw(TRect(10, 10, 16, 16), bitmap);
  const struct {
    int x, y;
    TColor c;
  } probes[] = {{10, 10, clRed},   {12, 12, clRed},  {13, 10, clGreen},  {15, 12, clGreen},
                {10, 13, clBlue},  {12, 15, clBlue}, {13, 13, clYellow}, {15, 15, clYellow},
                {16, 16, clWhite}, {9, 9, clWhite}};
  for (const auto& p : probes) EXPECT_EQ(At(p.x, p.y), p.c) << p.x << "," << p.y;

  bitmap.SetTransparent(true);  // bottom-left pixel (blue) is the transparent colour
  canvas_.Draw(30, 30, bitmap);
  EXPECT_EQ(At(30, 30), clRed);
  EXPECT_EQ(At(30, 31), clWhite);
  EXPECT_EQ(At(31, 31), clYellow);
}

TEST_F(CanvasTest, EllipseAndPolygonStayInsideTheirBounds) {
  canvas_.Brush().SetColor(clRed);
  canvas_.Ellipse(10, 10, 21, 21);
  EXPECT_EQ(At(15, 15), clRed);
  EXPECT_EQ(At(15, 10), clBlack);
  EXPECT_EQ(At(15, 20), clBlack);
  EXPECT_EQ(At(10, 15), clBlack);
  EXPECT_EQ(At(20, 15), clBlack);
  EXPECT_EQ(At(15, 21), clWhite);
  EXPECT_EQ(At(10, 10), clWhite);

  canvas_.Pen().SetColor(clBlue);
  canvas_.Brush().SetColor(clBlue);
  canvas_.Polygon({TPoint(30, 30), TPoint(30, 40), TPoint(33, 40), TPoint(33, 30)});
  EXPECT_EQ(At(30, 30), clBlue);
  EXPECT_EQ(At(33, 40), clBlue);
  EXPECT_EQ(At(31, 35), clBlue);
  EXPECT_EQ(At(34, 35), clWhite);
  EXPECT_EQ(At(31, 41), clWhite);
}

TEST_F(CanvasTest, BackgroundModeFollowsTheBrushUntilSetExplicitly) {
  canvas_.Brush().SetColor(clRed);
  EXPECT_EQ(canvas_.BkMode(), OPAQUE);
  EXPECT_EQ(canvas_.BkColor(), clRed);
  canvas_.SetBkMode(TRANSPARENT);
  canvas_.TextOut(0, 0, QStringLiteral("x"));
  EXPECT_EQ(canvas_.BkMode(), TRANSPARENT);
  canvas_.Brush().SetStyle(bsClear);
  canvas_.Brush().SetColor(clBlue);
  canvas_.MoveTo(0, 0);
  canvas_.LineTo(0, 0);
  EXPECT_EQ(canvas_.BkMode(), OPAQUE);
  EXPECT_EQ(canvas_.BkColor(), clBlue);
}

}  // namespace
}  // namespace quarnel
