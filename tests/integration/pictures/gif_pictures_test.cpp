// GIF pictures reaching the report engine through the platform's picture classes once the
// utility library has started: script loads, drawing, and report files that keep them.
#include <gtest/gtest.h>

#include <QFile>

#include "components/gif/gif_image.h"
#include "components/library.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/views/picture_view.h"
#include "engine/views/standard_views.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/class_registry.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/scripted_ui_service.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

class GifPicturesTest : public ::testing::Test {
 protected:
  GifPicturesTest() {
    jqRegisterStandardViews();
    jqRegisterReportModel();
    jqDocMode = 1;
  }
  ~GifPicturesTest() override {
    jqCurReport = nullptr;
    jqDocMode = 0;
  }

  // A 4 x 2 GIF: red, green, blue, white / black, red, white, green; white is transparent.
  static QString WriteGif() {
    TBitmap bitmap(4, 2, pf8bit);
    const TColor colours[2][4] = {{clRed, clLime, clBlue, clWhite},
                                  {clBlack, clRed, clWhite, clLime}};
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) bitmap.Canvas().SetPixels(x, y, colours[y][x]);
    TGIFImage gif;
    gif.AddFrame(bitmap);
    gif.Frame(0).SetTransparentColor(clWhite);
    const QString file = test::scratchDir() + QStringLiteral("/picture.gif");
    gif.SaveToFile(file);
    return file;
  }

  static std::unique_ptr<TjqPictureView> LoadedView(const QString& file, TColor fill) {
    auto view = std::make_unique<TjqPictureView>();
    view->Name = QStringLiteral("Picture1");
    view->SetBounds(10, 10, 20, 10);
    view->Flags = 0;  // natural size: one picture pixel per page pixel
    view->FillColor = fill;
    Variant answer;
    view->DoMethod(QStringLiteral("LOADFROMFILE"), QStringLiteral("'") + file + QStringLiteral("'"),
                   Variant(), Variant(), answer);
    return view;
  }

  // The picture's 4 x 2 pixels as drawn by the view on a white page.
  static QList<QRgb> Drawn(TjqPictureView& view) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TImageCanvas canvas(&image);
      view.Draw(&canvas);
    }
    QList<QRgb> pixels;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) pixels << (image.pixel(10 + x, 10 + y) & 0xFFFFFF);
    return pixels;
  }

  TjqEngineScope engine;
  TjqPrinterScope printer;
  TScriptedUiService ui;
  TUiServiceScope uiScope{ui};
};

constexpr QRgb kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;
constexpr QRgb kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

TEST_F(GifPicturesTest, TheExtensionIsKnownOnlyWhileTheLibraryRuns) {
  QString file;
  {
    TComponentsLibraryScope library;
    file = WriteGif();
    EXPECT_TRUE(TPicture::GraphicFilter(TGraphic::StaticClassInfo())
                    .contains(QStringLiteral("CompuServe GIF Image (*.gif)|*.gif")));
    TPicture picture;
    picture.LoadFromFile(file);
    EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TGIFImage"));
    EXPECT_NE(GetClass(QStringLiteral("TGIFImage")), nullptr);
    EXPECT_NE(GetClass(QStringLiteral("TGIFFrame")), nullptr);
  }
  EXPECT_EQ(GetClass(QStringLiteral("TGIFImage")), nullptr);
  EXPECT_EQ(GetClass(QStringLiteral("TGIFFrame")), nullptr);
  EXPECT_EQ(TPicture::CreateGraphicForExtension(QStringLiteral("gif")), nullptr);
  EXPECT_FALSE(TPicture::GraphicFilter(TGraphic::StaticClassInfo()).contains(u"*.gif"));
  TPicture picture;
  try {
    picture.LoadFromFile(file);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Рисунки с расширением .gif не читаются; читаются файлы ")))
        << e.Message().toStdString();
  }
}

TEST_F(GifPicturesTest, ScriptLoadDrawsThePixelsOverTheFill) {
  TComponentsLibraryScope library;
  auto view = LoadedView(WriteGif(), clYellow);
  ASSERT_NE(view->Picture().Graphic(), nullptr);
  EXPECT_EQ(view->Picture().Graphic()->ClassName(), QStringLiteral("TGIFImage"));
  EXPECT_EQ(Drawn(*view),
            (QList<QRgb>{kRed, kGreen, kBlue, kYellow, kBlack, kRed, kYellow, kGreen}));
}

// A damaged GIF a script loads is refused in Russian, naming the object and the file; the
// picture keeps what it showed.
TEST_F(GifPicturesTest, ADamagedGifAScriptLoadsIsRefusedNamingTheObject) {
  TComponentsLibraryScope library;
  QFile good(WriteGif());
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  const QByteArray bytes = good.readAll();
  const quint8 packed = quint8(bytes.at(10));
  const int blocksAt = 13 + ((packed & 0x80) ? 3 * (2 << (packed & 7)) : 0);
  struct Row {
    const char* name;
    QByteArray bytes;
    QString said;
  };
  const Row rows[] = {
      {"cut short", bytes.left(8),
       QStringLiteral("Рисунок GIF обрывается раньше конца своих данных")},
      {"no GIF inside", QByteArray("PNG89a1234567"),
       QStringLiteral("Это не рисунок GIF или версия GIF неизвестна")},
      {"unknown block", QByteArray(bytes).insert(blocksAt, QByteArray("!\x33\x00", 3)),
       QStringLiteral("Рисунок GIF поврежден (неизвестный блок 33)")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString file = test::scratchDir() + QStringLiteral("/damaged.gif");
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(row.bytes);
    }
    try {
      LoadedView(file, clYellow);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Picture1: рисунок из файла «%1» не загружен. %2")
                                 .arg(file, row.said));
      EXPECT_FALSE(test::HasEnglish(e.Message(), {file, QStringLiteral("Picture1")}))
          << e.Message().toStdString();
    }
  }
}

TEST_F(GifPicturesTest, ReportKeepsTheLookAsABitmap) {
  TComponentsLibraryScope library;
  const QString gif = WriteGif();
  struct Row {
    const char* name;
    TColor fill;
    QRgb transparentShowsAs;
  };
  const Row rows[] = {{"yellow fill", clYellow, kYellow},
                      {"transparent fill", clTransparent, kWhite}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString form = test::scratchDir() + QStringLiteral("/report.jqf");
    QList<QRgb> before;
    {
      TjqReport report;
      jqCurReport = &report;
      report.Pages->Add();
      auto view = LoadedView(gif, row.fill);
      before = Drawn(*view);
      report.Pages->Pages(0)->Add(std::move(view));
      report.SaveToFile(form);
    }
    TjqReport loaded;
    jqCurReport = &loaded;
    ASSERT_TRUE(loaded.LoadFromFile(form));
    auto* view = dynamic_cast<TjqPictureView*>(loaded.Pages->Pages(0)->Objects(0));
    ASSERT_NE(view, nullptr);
    auto* bitmap = dynamic_cast<TBitmap*>(view->Picture().Graphic());
    ASSERT_NE(bitmap, nullptr);  // stored as kind 1
    EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap->Image().pixel(3, 0) & 0xFFFFFF, row.transparentShowsAs);
    jqDocMode = 1;  // a load leaves the engine in design mode, which outlines every object
    EXPECT_EQ(Drawn(*view), before);
    jqCurReport = nullptr;
  }
}

}  // namespace
}  // namespace quarnel
