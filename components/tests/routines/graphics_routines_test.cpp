#include "components/graphics_routines.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include "components/library.h"
#include "components/window_routines.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/screen.h"
#include "platform/ui/scripted_ui_service.h"

namespace quarnel {
namespace {

// A 4 x 2 bitmap: red, blue, red, blue / green, green, green, green (bottom-left green).
std::unique_ptr<TBitmap> Sample(TPixelFormat format = pf24bit) {
  auto bitmap = std::make_unique<TBitmap>(4, 2, format);
  const TColor row0[] = {clRed, clBlue, clRed, clBlue};
  for (int x = 0; x < 4; ++x) {
    bitmap->Canvas().SetPixels(x, 0, row0[x]);
    bitmap->Canvas().SetPixels(x, 1, clLime);
  }
  return bitmap;
}

struct Target {
  QImage image{8, 4, QImage::Format_RGB32};
  std::unique_ptr<TImageCanvas> canvas;
  Target() {
    image.fill(Qt::white);
    canvas = std::make_unique<TImageCanvas>(&image);
  }
  TColor At(int x, int y) { return canvas->Pixels(x, y); }
};

TEST(GraphicsRoutines, StretchTransparentRules) {
  auto bitmap = Sample();
  {
    SCOPED_TRACE("explicit colour: red pixels leave the target alone, stretched twice");
    Target t;
    StretchTransparent(*t.canvas, 0, 0, 8, 4, *bitmap, TRect(), clRed);
    EXPECT_EQ(t.At(0, 0), clWhite);
    EXPECT_EQ(t.At(1, 1), clWhite);
    EXPECT_EQ(t.At(2, 0), clBlue);
    EXPECT_EQ(t.At(3, 1), clBlue);
    EXPECT_EQ(t.At(0, 2), clLime);
  }
  {
    SCOPED_TRACE("clDefault takes the bottom-left pixel");
    Target t;
    StretchTransparent(*t.canvas, 0, 0, 0, 0, *bitmap, TRect(), clDefault);
    EXPECT_EQ(t.At(0, 0), clRed);
    EXPECT_EQ(t.At(0, 1), clWhite);
    EXPECT_EQ(t.At(4, 0), clWhite);  // width 0 takes the bitmap's own
  }
  {
    SCOPED_TRACE("clNone draws plainly; a source part");
    Target t;
    StretchTransparent(*t.canvas, 1, 1, 2, 1, *bitmap, TRect(1, 0, 3, 1), clNone);
    EXPECT_EQ(t.At(1, 1), clBlue);
    EXPECT_EQ(t.At(2, 1), clRed);
    EXPECT_EQ(t.At(0, 1), clWhite);
  }
  {
    SCOPED_TRACE("a monochrome bitmap is transparent where it is white");
    TBitmap mono(2, 1, pf24bit);
    mono.Canvas().SetPixels(0, 0, clBlack);
    mono.Canvas().SetPixels(1, 0, clWhite);
    mono.SetMonochrome(true);
    Target t;
    t.image.fill(Qt::red);
    StretchTransparent(*t.canvas, 0, 0, 2, 1, mono, TRect(), clBlack);
    EXPECT_EQ(t.At(0, 0), clBlack);
    EXPECT_EQ(t.At(1, 0), clRed);
  }
}

TEST(GraphicsRoutines, DisabledLooks) {
  TBitmap glyph(3, 3, pf24bit);
  glyph.Canvas().Brush().SetColor(clSilver);
  glyph.Canvas().FillRect(TRect(0, 0, 3, 3));
  glyph.Canvas().SetPixels(1, 1, clBlack);
  auto disabled = MakeDisabledBitmap(glyph, clSilver);
  ASSERT_EQ(disabled->Width(), 3);
  TCanvas& c = disabled->Canvas();
  EXPECT_EQ(c.Pixels(1, 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(c.Pixels(2, 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(c.Pixels(0, 0), ColorToRGB(clBtnFace));
  EXPECT_EQ(c.Pixels(2, 1), ColorToRGB(clBtnFace));

  TImageList list(2, 2);
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  image.setPixel(0, 0, qRgb(10, 20, 30));
  list.Add(image);
  for (bool withHighlight : {false, true}) {
    SCOPED_TRACE(withHighlight ? "with highlight" : "without highlight");
    Target t;
    t.canvas->Brush().SetColor(clAqua);
    DrawDisabledListImage(list, *t.canvas, 2, 1, 0, clYellow, clGray, withHighlight);
    EXPECT_EQ(t.At(2, 1), clGray);
    EXPECT_EQ(t.At(3, 2), withHighlight ? clYellow : clWhite);
    EXPECT_EQ(t.At(3, 1), clWhite);
    EXPECT_EQ(t.canvas->Brush().Color(), clAqua);
  }
}

TEST(GraphicsRoutines, EllipsizeText) {
  Target t;
  const QString text = QStringLiteral("A fairly long caption");
  EXPECT_EQ(EllipsizeText(text, *t.canvas, 10000), text);
  EXPECT_EQ(EllipsizeText(text, *t.canvas, 0), QStringLiteral("..."));
  const int width = t.canvas->TextWidth(QStringLiteral("A fairly..."));
  const QString shortened = EllipsizeText(text, *t.canvas, width);
  EXPECT_TRUE(shortened.endsWith(QStringLiteral("...")));
  EXPECT_LE(t.canvas->TextWidth(shortened), width);
  EXPECT_TRUE(text.startsWith(shortened.chopped(3)));
  EXPECT_GE(shortened.size(), 9);
}

TEST(GraphicsRoutines, PaintParentBackgroundShowsSiblingsBeneath) {
  QWidget parent;
  parent.resize(40, 40);
  parent.setAutoFillBackground(true);
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, Qt::yellow);
  parent.setPalette(palette);
  auto* below = new QWidget(&parent);
  below->setGeometry(0, 0, 15, 15);
  below->setAutoFillBackground(true);
  QPalette red = below->palette();
  red.setColor(QPalette::Window, Qt::red);
  below->setPalette(red);
  auto* control = new QWidget(&parent);
  control->setGeometry(10, 10, 20, 20);
  auto* above = new QWidget(&parent);  // after the control: not painted
  above->setGeometry(20, 20, 10, 10);
  above->setAutoFillBackground(true);
  above->setPalette(red);
  parent.show();

  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::black);
  TImageCanvas canvas(&image);
  PaintParentBackground(control, canvas);
  EXPECT_EQ(canvas.Pixels(2, 2), clRed);
  EXPECT_EQ(canvas.Pixels(8, 8), clYellow);
  EXPECT_EQ(canvas.Pixels(15, 15), clYellow);
}

TEST(WindowRoutines, ScreenPlacement) {
  Screen().SetSimulatedSize(QSize(800, 600));
  EXPECT_EQ(KeepRectOnScreen(TRect(700, 550, 900, 650)), TRect(600, 500, 800, 600));
  EXPECT_EQ(KeepRectOnScreen(TRect(-10, -5, 90, 45)), TRect(0, 0, 100, 50));
  // Wider than the screen: the left edge wins.
  EXPECT_EQ(KeepRectOnScreen(TRect(100, 0, 1000, 10)), TRect(0, 0, 900, 10));
  QWidget window;
  window.resize(201, 101);
  CenterOnScreen(&window);
  EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(299, 249));
  EXPECT_EQ(window.size(), QSize(201, 101));
  Screen().SetSimulatedSize(QSize());
}

class Counter final : public QObject {
 public:
  int seen = 0;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) ++seen;
    return QObject::event(e);
  }
};

TEST(WindowRoutines, DropPendingMessageRemovesOne) {
  Counter receiver;
  EXPECT_FALSE(DropPendingMessage(&receiver, QEvent::User));
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  EXPECT_TRUE(DropPendingMessage(&receiver, QEvent::User));
  QCoreApplication::sendPostedEvents(&receiver, QEvent::User);
  EXPECT_EQ(receiver.seen, 1);
  EXPECT_FALSE(DropPendingMessage(&receiver, QEvent::Quit));
}

TEST(WindowRoutines, ReportNotImplementedResetsTheCursorAndAborts) {
  TScriptedUiService ui;
  TUiServiceScope scope(ui);
  Screen().SetCursor(crHourGlass);
  EXPECT_THROW(ReportNotImplemented(), EAbort);
  EXPECT_EQ(Screen().Cursor(), crDefault);
  ASSERT_EQ(ui.Calls().size(), 1u);
  EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("Function not yet implemented"));
}

TEST(Library, StartUpRegistrations) {
  EXPECT_TRUE(Screen().HasCursor(crHandCursor));
  EXPECT_TRUE(Screen().HasCursor(crDragCursor));
  EXPECT_EQ(crHandCursor, 14000);
  EXPECT_EQ(crDragCursor, 14001);
  EXPECT_EQ(CursorShape(crHandCursor).pixmap().size(), QSize(32, 32));
  EXPECT_GE(CF_ICON(), 0xC000u);
  EXPECT_TRUE(TPicture::ClipboardFormats().contains(IconClipboardFormatName()));
  auto graphic = TPicture::CreateGraphicForClipboardFormat(IconClipboardFormatName());
  ASSERT_NE(graphic, nullptr);
  EXPECT_TRUE(graphic->InheritsFrom(TIcon::StaticClassInfo()));
  {
    TComponentsLibraryScope nested;  // nested start-ups count
  }
  EXPECT_TRUE(Screen().HasCursor(crHandCursor));
}

}  // namespace
}  // namespace quarnel
