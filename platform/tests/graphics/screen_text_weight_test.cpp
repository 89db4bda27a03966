// Bold report text on a pixel target stays visibly heavier than regular text at the small
// pixel sizes a zoomed-out preview draws, where full hinting thins some bold faces to the
// stems of the regular one; printers and PDF keep the plain vector text.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/canvas.h"

namespace quarnel {
namespace {

int DarkPixels(const QImage& image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
  return dark;
}

int InkOf(const QString& text, int pixels, TFontStyles style) {
  QImage image(480, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TImageCanvas canvas(&image);
    canvas.Font().SetName(QStringLiteral("Arial"));
    canvas.Font().SetHeight(-pixels);
    canvas.Font().SetStyle(style);
    canvas.SetBkMode(TRANSPARENT);
    canvas.TextOut(4, 4, text);
  }
  return DarkPixels(image);
}

TEST(ScreenTextWeight, BoldCoversClearlyMoreInkAtEverySmallSize) {
  const QString lines[] = {QString::fromUtf8("Итого по клиенту, заказов: 3"),
                           QStringLiteral("Total by customer, orders: 3")};
  for (const QString& line : lines) {
    for (int pixels = 8; pixels <= 16; ++pixels) {
      const int regular = InkOf(line, pixels, 0);
      const int bold = InkOf(line, pixels, fsBold);
      EXPECT_GE(bold, 1.25 * regular) << line.toStdString() << " at " << pixels << " px";
      // Italic bold goes through the same remedy.
      EXPECT_GE(InkOf(line, pixels, fsBold | fsItalic), 1.25 * InkOf(line, pixels, fsItalic))
          << line.toStdString() << " italic at " << pixels << " px";
    }
  }
}

}  // namespace
}  // namespace quarnel
