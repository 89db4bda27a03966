// The width bound that spares printing a measurement per line: never below the measured width,
// on screen and printer resolutions, and none for texts whose characters shape by neighbours.
#include <gtest/gtest.h>

#include <QImage>

#include "engine/views/memo_layout.h"
#include "platform/graphics/canvas.h"

namespace quarnel {
namespace {

TEST(TextWidthBound, NeverBelowTheMeasuredWidth) {
  const struct {
    const char* name;
    int size;
    TFontStyles style;
  } fonts[] = {{"Arial", 10, 0},
               {"Times New Roman", 14, fsBold | fsItalic},
               {"Courier New", 9, 0},
               {"Arial", 7, fsBold}};
  const char* const texts[] = {
      "Иван Иванов",
      "Кузнецова",
      "1234567,89",
      "31.12.2024",
      "AVAWAYTaToVaWo",
      "office fiffl",
      "ÀÉÎÕÜß café «»",
      "WWWWWWWWWW",
      "iiiiiiiiiii",
      "Ёлка, Ъ ь!",
      "x",
  };
  const TjqMeasureCacheScope measured;
  QImage image(8, 8, QImage::Format_RGB32);
  TImageCanvas canvas(&image);
  for (const int ppi : {96, 600}) {
    for (const auto& f : fonts) {
      canvas.Font().SetPixelsPerInch(ppi);
      canvas.Font().SetName(QString::fromLatin1(f.name));
      canvas.Font().SetSize(f.size);
      canvas.Font().SetStyle(f.style);
      for (const char* text : texts) {
        const QString s = QString::fromUtf8(text);
        SCOPED_TRACE(QStringLiteral("%1 %2 at %3: %4")
                         .arg(f.name)
                         .arg(f.size)
                         .arg(ppi)
                         .arg(s)
                         .toStdString());
        const int bound = jqTextWidthBound(canvas, s);
        EXPECT_GE(bound, canvas.TextWidth(s));
        EXPECT_LE(bound, canvas.TextWidth(s) + 2 * int(s.size()));  // and close to it
      }
    }
  }
}

TEST(TextWidthBound, NoneWhereCharactersDependOnTheirNeighbours) {
  QImage image(8, 8, QImage::Format_RGB32);
  TImageCanvas canvas(&image);
  EXPECT_EQ(jqTextWidthBound(canvas, QStringLiteral("abc")), -1);  // no scope: nothing kept
  const TjqMeasureCacheScope measured;
  for (const char* text : {"مرحبا", "漢字", "a\tb", "e\xCC\x81"})
    EXPECT_EQ(jqTextWidthBound(canvas, QString::fromUtf8(text)), -1) << text;
  EXPECT_GT(jqTextWidthBound(canvas, QStringLiteral("abc")), 0);
  canvas.SetTextCharacterExtra(2);
  EXPECT_EQ(jqTextWidthBound(canvas, QStringLiteral("abc")), -1);
  canvas.SetTextCharacterExtra(0);
  canvas.SetTextJustification(10, 1);
  EXPECT_EQ(jqTextWidthBound(canvas, QStringLiteral("a b")), -1);
}

}  // namespace
}  // namespace quarnel
