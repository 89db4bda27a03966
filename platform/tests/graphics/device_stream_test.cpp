// The device canvas over a PDF writer, and the stream forms of graphic load and save.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfWriter>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/streams.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

TEST(DeviceCanvasTest, DrawsPagesOnAPdfWriter) {
  const QString path = QDir(test::scratchDir()).filePath(QStringLiteral("out.pdf"));
  {
    QPdfWriter writer(path);
    writer.setResolution(300);
    TDeviceCanvas canvas(&writer);
    EXPECT_EQ(canvas.PixelsPerInch(), 300);
    EXPECT_EQ(canvas.Font().Height(), -33);  // 8 points at 300 pixels per inch
    EXPECT_GT(canvas.DeviceSize().width(), 2000);
    canvas.Rectangle(100, 100, 600, 400);
    canvas.TextOut(120, 120, QStringLiteral("Page one"));
    EXPECT_EQ(canvas.Pixels(100, 100), CLR_INVALID);  // a printer cannot be read back
    EXPECT_TRUE(canvas.NewPage());
    canvas.TextOut(120, 120, QStringLiteral("Page two"));
    canvas.EndDoc();
  }
  QFile pdf(path);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), 2);
}

TEST(GraphicStreamTest, LoadReadsToTheEndAndSaveWritesAtThePosition) {
  TBitmap bitmap(4, 3);
  bitmap.Canvas().SetPixels(0, 0, clRed);
  const QByteArray bytes = bitmap.SaveToBytes();

  TMemoryStream stream;
  stream.WriteBytes(QByteArray("head"));
  bitmap.SaveToStream(stream);
  EXPECT_EQ(stream.Size(), 4 + bytes.size());
  stream.SetPosition(4);
  TBitmap loaded;
  loaded.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(loaded.Width(), 4);
  EXPECT_EQ(loaded.Canvas().Pixels(0, 0), clRed);
  EXPECT_EQ(loaded.SaveToBytes(), bytes);
}

}  // namespace
}  // namespace quarnel
