#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <stdexcept>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/screen.h"

namespace quarnel {
namespace {

Qt::CursorShape OverrideShape() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor != nullptr ? cursor->shape() : Qt::BitmapCursor;
}

TEST(Screen, HourglassScopePutsTheCursorBackAlsoOnFailure) {
  ASSERT_EQ(Screen().Cursor(), crDefault);
  try {
    TCursorScope busy;
    EXPECT_EQ(Screen().Cursor(), crHourGlass);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    {
      TCursorScope inner(crHandPoint);
      EXPECT_EQ(OverrideShape(), Qt::PointingHandCursor);
    }
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    throw std::runtime_error("job failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Screen().Cursor(), crDefault);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Screen, SizeResolutionAndFonts) {
  EXPECT_GT(Screen().Width(), 0);
  EXPECT_GT(Screen().Height(), 0);
  EXPECT_EQ(Screen().PixelsPerInch(), 96);
  const QStringList fonts = Screen().Fonts();
  EXPECT_FALSE(fonts.isEmpty());
  EXPECT_EQ(CursorShape(crSizeNS).shape(), Qt::SizeVerCursor);
  EXPECT_EQ(CursorShape(crDefault).shape(), Qt::ArrowCursor);
}

TEST(Clipboard, TextImagesAndPrivateFormats) {
  Clipboard().SetAsText(QStringLiteral("Отчёт"));
  EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard().AsText(), QStringLiteral("Отчёт"));

  const quint32 gif = RegisterClipboardFormat(QStringLiteral("GIF Image"));
  EXPECT_GE(gif, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat(QStringLiteral("gif image")), gif);
  EXPECT_NE(RegisterClipboardFormat(QStringLiteral("Other")), gif);
  EXPECT_FALSE(Clipboard().HasFormat(gif));

  // A picture in a private format and as a plain bitmap, put on the clipboard together.
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  Clipboard().Open();
  Clipboard().SetData(gif, QByteArray("GIF89a", 6));
  Clipboard().SetImage(image);
  EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));  // nothing changes before Close
  Clipboard().Close();
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  EXPECT_TRUE(Clipboard().HasFormat(gif));
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_EQ(Clipboard().Data(gif), QByteArray("GIF89a", 6));
  EXPECT_EQ(Clipboard().Image().size(), QSize(4, 3));
  EXPECT_EQ(Clipboard().Image().pixelColor(1, 1), QColor(Qt::red));

  Clipboard().SetAsText(QStringLiteral("plain"));  // outside Open: replaces everything
  EXPECT_FALSE(Clipboard().HasFormat(gif));
  EXPECT_THROW(Clipboard().SetData(0xBEEF, QByteArray("x")), EInvalidOperation);
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
}

TEST(Application, ProcessMessagesRunsQueuedWork) {
  bool ran = false;
  QMetaObject::invokeMethod(
      qApp, [&] { ran = true; }, Qt::QueuedConnection);
  ProcessMessages();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(Application().Title().isEmpty());
}

}  // namespace
}  // namespace quarnel
