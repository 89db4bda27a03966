// Embedded pictures of every stored kind are drawn through the platform's picture classes.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/graphics/canvas.h"
#include "platform/richtext/rich_text_document.h"
#include "platform/tests/richtext/richtext_test_support.h"

namespace quarnel {
namespace {

QByteArray Encoded(const char* format) {
  return test::EncodedPicture(QSize(100, 50), Qt::red, format);
}

TEST(RichPictures, EveryKindIsDrawn) {
  struct Row {
    const char* name;
    QByteArray words;
    QByteArray data;
  } rows[] = {
      {"png", "\\pngblip\\picw100\\pich50", Encoded("PNG")},
      {"jpeg", "\\jpegblip\\picw100\\pich50", Encoded("JPEG")},
      {"dib", "\\dibitmap0\\picw100\\pich50", Encoded("BMP").mid(14)},
      {"emf", "\\emfblip\\picw2646\\pich1323", test::FixtureBytes("red.emf")},
      {"wmf", "\\wmetafile8\\picw2646\\pich1323", test::FixtureBytes("red.wmf")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TRichTextDocument rich;
    TRichStreamOptions options;
    // 1500 x 750 twips: 100 x 50 pixels at 96 pixels per inch.
    rich.StreamIn(
        "{\\rtf1 {\\pict" + row.words + "\\picwgoal1500\\pichgoal750 " + row.data.toHex() + "}}",
        options);
    ASSERT_EQ(rich.TextLength(), 1);
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    TImageCanvas canvas(&page);
    TFormatRange range;
    range.Canvas = &canvas;
    range.Rect = TRect(0, 0, 3000, 1500);
    EXPECT_EQ(rich.FormatRange(range, true), 1);
    EXPECT_EQ(range.Rect.Bottom, 750);
    canvas.EndPaint();
    const QRgb inside = page.pixel(50, 25);
    EXPECT_GT(qRed(inside), 200);
    EXPECT_LT(qGreen(inside), 60);
    EXPECT_EQ(page.pixel(150, 25), qRgb(255, 255, 255));
  }
}

}  // namespace
}  // namespace quarnel
