// The design surface's canvas writes fills, level lines and frames straight into its image: every
// drawing call paints the same pixels as a plain image canvas, under every kind of clip.
#include "designer/designer_page_canvas.h"

#include <gtest/gtest.h>

#include <functional>

namespace quarnel::test {
namespace {

// A background that shows every pixel a call touches, whatever colour it paints.
QImage Noise(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      image.setPixel(x, y, 0xff000000u | (seed >> 8));
    }
  }
  return image;
}

// The pixels (as "x,y") where two images differ, at most a few.
QString Differences(const QImage& a, const QImage& b) {
  QStringList found;
  for (int y = 0; y < a.height() && found.size() < 5; ++y)
    for (int x = 0; x < a.width() && found.size() < 5; ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) found << QStringLiteral("%1,%2").arg(x).arg(y);
  return found.join(QLatin1Char(' '));
}

QImage Pattern(int width, int height) {
  QImage pattern(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pattern.setPixel(x, y, qRgb(x * 30, y * 40, (x + y) % 2 * 200));
  return pattern;
}

TEST(SurfaceCanvasTest, DrawsWhatAPlainCanvasDraws) {
  // Clips: none, a rectangle, and a region of many pieces like an object's between its
  // neighbours (a band with memos cut out, two cuts sharing their right edge), reaching past
  // the image.
  QRegion pieces(QRect(4, 4, 100, 70));
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 3; ++col)
      pieces -= QRect(10 + col * 30, 8 + row * 10, 25, 10 - row % 2);
  pieces -= QRect(60, 2, 20, 5);
  pieces += QRect(100, 60, 30, 30);
  const struct {
    const char* name;
    std::optional<QRegion> clip;
  } clips[] = {
      {"no clip", std::nullopt},
      {"rectangle", QRegion(QRect(15, 12, 50, 30))},
      {"pieces", pieces},
      {"empty", QRegion()},
  };
  using Draw = std::function<void(TCanvas&)>;
  auto pen = [](TCanvas& c, TColor color, int width, TPenStyle style, TPenMode mode) {
    c.Pen().SetColor(color);
    c.Pen().SetWidth(width);
    c.Pen().SetStyle(style);
    c.Pen().SetMode(mode);
  };
  auto frame = [](TCanvas& c, int x, int y, int w, int h) {
    // A memo's corner marks and frame, as the designer draws them.
    c.MoveTo(x, y + 3);
    c.LineTo(x, y);
    c.LineTo(x + 4, y);
    c.MoveTo(x + w - 3, y + h);
    c.LineTo(x + w, y + h);
    c.LineTo(x + w, y + h - 4);
    c.MoveTo(x + w, y);
    c.LineTo(x + w, y + h);
    c.MoveTo(x, y + h);
    c.LineTo(x + w, y + h);
  };
  const struct {
    const char* name;
    Draw draw;
  } calls[] = {
      {"solid fills",
       [](TCanvas& c) {
         c.Brush().SetColor(clRed);
         c.FillRect(TRect(0, 0, 130, 90));
         c.Brush().SetColor(RGB(1, 2, 3));
         c.FillRect(TRect(12, 9, 61, 47));
         c.FillRect(TRect(-5, -5, 3, 200));
         c.FillRect(TRect(30, 30, 30, 40));
         c.Brush().SetStyle(bsClear);
         c.FillRect(TRect(0, 0, 50, 50));
       }},
      {"pattern fills",
       [](TCanvas& c) {
         c.Brush().SetPattern(Pattern(8, 8));
         c.FillRect(TRect(3, 5, 127, 88));
         c.Brush().SetPattern(Pattern(3, 5));
         c.FillRect(TRect(20, 1, 77, 41));
       }},
      {"one-pixel lines",
       [&](TCanvas& c) {
         pen(c, clBlue, 1, psSolid, pmCopy);
         for (int k = 0; k < 6; ++k) frame(c, 10 + k * 17, 6 + k * 11, 16 + k, 9 + k % 3);
         c.MoveTo(120, 85);
         c.LineTo(2, 85);
         c.MoveTo(40, 89);
         c.LineTo(40, -3);
         c.MoveTo(50, 50);
         c.LineTo(50, 50);
         pen(c, clGreen, 0, psInsideFrame, pmBlack);
         c.MoveTo(5, 20);
         c.LineTo(125, 20);
         pen(c, clGreen, 1, psSolid, pmWhite);
         c.MoveTo(70, 0);
         c.LineTo(70, 90);
       }},
      {"lines the painter draws",
       [&](TCanvas& c) {
         pen(c, clBlack, 1, psSolid, pmXor);
         frame(c, 12, 10, 40, 20);
         pen(c, clMaroon, 1, psDot, pmCopy);
         frame(c, 30, 25, 50, 30);
         pen(c, clNavy, 3, psSolid, pmCopy);
         frame(c, 20, 40, 60, 25);
         c.MoveTo(5, 5);
         c.LineTo(90, 70);
         pen(c, clWhite, 5, psSolid, pmXor);
         c.MoveTo(60, 30);
         c.LineTo(60, 30);
       }},
      {"rectangles",
       [&](TCanvas& c) {
         pen(c, clGray, 1, psSolid, pmCopy);
         c.Brush().SetStyle(bsClear);
         c.Rectangle(2, 3, 120, 80);
         c.Brush().SetColor(clYellow);
         c.Rectangle(10, 10, 40, 30);
         c.Brush().SetPattern(Pattern(8, 8));
         c.Rectangle(35, 20, 95, 60);
         pen(c, clTeal, 4, psDash, pmCopy);
         c.Rectangle(50, 5, 70, 75);
         c.Rectangle(80, 40, 86, 46);
         pen(c, clRed, 1, psClear, pmCopy);
         c.Rectangle(15, 50, 65, 70);
         pen(c, clRed, 1, psSolid, pmBlack);
         c.Rectangle(70, 50, 100, 85);
         pen(c, clRed, 1, psSolid, pmXor);
         c.Rectangle(5, 40, 30, 60);
         pen(c, clRed, 1, psDashDot, pmCopy);
         c.Rectangle(8, 8, 90, 35);
       }},
      {"a region after clipping was off",
       // The painter leaves a region given after clipping was switched off unapplied until a
       // rectangle or a new painter comes: the canvas draws as the painter does.
       [&](TCanvas& c) {
         c.Brush().SetColor(clRed);
         c.FillRect(TRect(0, 0, 5, 5));
         c.SelectClipRgn(nullptr);
         c.FillRect(TRect(6, 6, 9, 9));
         const TRegion region(pieces), rectangle(TRect(20, 10, 90, 50));
         const struct {
           const TRegion* clip;
           bool newPainter;  // which starts without a clip of its own
         } steps[] = {{&region, false}, {&rectangle, false}, {&region, false}, {nullptr, false},
                      {&region, false}, {&rectangle, true},  {&region, true},  {nullptr, false},
                      {&region, false}, {&rectangle, false}};
         for (const auto& step : steps) {
           if (step.newPainter) dynamic_cast<TImageCanvas&>(c).EndPaint();
           c.SelectClipRgn(step.clip);
           c.Brush().SetColor(c.Brush().Color() == clRed ? clLime : clRed);
           c.FillRect(TRect(0, 0, 130, 90));
           pen(c, clBlue, 1, psSolid, pmCopy);
           frame(c, 15, 15, 70, 50);
           c.SetPixels(40, 9, clBlack);
         }
       }},
      {"pixels",
       [](TCanvas& c) {
         for (int k = 0; k < 40; ++k) c.SetPixels(k * 3, k * 2, RGB(k * 6, 0, 255 - k * 6));
       }},
      {"clipped text",
       [](TCanvas& c) {
         c.Font().SetName(QStringLiteral("Arial"));
         c.Font().SetSize(10);
         c.Brush().SetColor(clAqua);
         const TRect box(10, 8, 70, 19);
         c.TextRect(box, 12, 7, QStringLiteral("Memo1 text"));
         c.Brush().SetStyle(bsClear);
         c.Font().SetStyle(fsBold);
         const TRect lower(30, 40, 110, 60);
         c.ExtTextOut(28, 42, ETO_CLIPPED, &lower, QStringLiteral("[Total] Ёж"));
         c.ExtTextOut(28, 52, 0, nullptr, QStringLiteral("unclipped"));
       }},
  };
  const QImage background = Noise(QSize(130, 90));
  for (const auto& clip : clips) {
    for (const auto& call : calls) {
      SCOPED_TRACE(std::string(clip.name) + ", " + call.name);
      QImage plainImage = background.copy(), surfaceImage = background.copy();
      {
        TImageCanvas plain(&plainImage);
        TSurfaceCanvas surface(&surfaceImage);
        for (TCanvas* canvas : {static_cast<TCanvas*>(&plain), static_cast<TCanvas*>(&surface)}) {
          if (clip.clip) {
            const TRegion region(*clip.clip);
            canvas->SelectClipRgn(&region);
          }
          call.draw(*canvas);
        }
      }
      if (!clip.clip || !clip.clip->isEmpty()) {
        ASSERT_NE(plainImage, background) << "the calls paint something";
      }
      EXPECT_EQ(Differences(plainImage, surfaceImage).toStdString(), "");
    }
  }
}

}  // namespace
}  // namespace quarnel::test
