// Picture files: byte-exact round trips, files other programs read, damaged input, and the
// picture class's format list.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/jpeg_image.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "tests/common/prompt_bound.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

using test::HasEnglish;
using test::PeakMemory;

// A small picture with distinct colours at known places.
TBitmap& Paint(TBitmap& b) {
  b.SetSize(13, 7);
  b.Canvas().Brush().SetColor(clWhite);
  b.Canvas().FillRect(TRect(0, 0, 13, 7));
  b.Canvas().SetPixels(0, 0, clRed);
  b.Canvas().SetPixels(12, 0, clLime);
  b.Canvas().SetPixels(0, 6, clBlue);
  b.Canvas().SetPixels(12, 6, clBlack);
  return b;
}

quint32 U32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 U16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

QString WriteScratch(const QString& name, const QByteArray& bytes) {
  const QString path = QDir(test::scratchDir()).filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

// Runs a program; an empty result when it is not installed.
std::optional<QString> RunTool(const QString& program, const QStringList& args) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return std::nullopt;
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A Python that has PIL: the system's own first (a user's Python may lack the package).
QString PythonWithPil() {
  for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
    if (QStandardPaths::findExecutable(python).isEmpty() && !QFile::exists(python)) continue;
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QStringLiteral("import PIL")});
    if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
      return python;
  }
  return QString();
}

TEST(BitmapFileTest, WrittenFilesHaveTheClassicLayoutAndRoundTrip) {
  const struct {
    const char* name;
    TPixelFormat format;
    int bits;
    int paletteEntries;
  } rows[] = {{"1 bit", pf1bit, 1, 2},
              {"4 bits", pf4bit, 4, 16},
              {"8 bits", pf8bit, 8, 256},
              {"24 bits", pf24bit, 24, 0},
              {"32 bits", pf32bit, 32, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TBitmap bitmap;
    Paint(bitmap);
    bitmap.SetPixelFormat(row.format);
    const QByteArray bytes = bitmap.SaveToBytes();
    const int stride = ((13 * row.bits + 31) / 32) * 4;
    const int offset = 14 + 40 + 4 * row.paletteEntries;
    ASSERT_EQ(bytes.size(), offset + stride * 7);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(U32(bytes, 2), quint32(bytes.size()));  // file size field
    EXPECT_EQ(U32(bytes, 10), quint32(offset));
    EXPECT_EQ(U32(bytes, 14), 40u);
    EXPECT_EQ(U32(bytes, 18), 13u);
    EXPECT_EQ(U32(bytes, 22), 7u);
    EXPECT_EQ(U16(bytes, 28), row.bits);
    EXPECT_EQ(U32(bytes, 34), quint32(stride * 7));

    TBitmap loaded;
    loaded.LoadFromBytes(bytes);
    EXPECT_EQ(loaded.PixelFormat(), row.format);
    EXPECT_EQ(loaded.Canvas().Pixels(0, 0), row.format == pf1bit ? clBlack : clRed);
    EXPECT_EQ(loaded.Canvas().Pixels(12, 6), clBlack);
    EXPECT_EQ(loaded.Canvas().Pixels(5, 3), clWhite);
    EXPECT_EQ(loaded.SaveToBytes(), bytes);
    // Re-encoding the decoded pixels gives the same file too.
    TBitmap copy;
    copy.SetImage(loaded.Image());
    copy.SetPixelFormat(loaded.PixelFormat());
    copy.SetPalette(loaded.Palette());
    if (row.format != pf32bit) {
      EXPECT_EQ(copy.SaveToBytes(), bytes);
    }
  }
}

TEST(BitmapFileTest, LoadedBytesAreWrittenBackUnchangedUntilDrawnOn) {
  TBitmap source;
  Paint(source);
  QByteArray bytes = source.SaveToBytes();
  bytes[38] = char(0x13);  // 2835 pixels per metre, as other programs write
  bytes[39] = char(0x0B);
  bytes.append("trailing", 8);
  TBitmap bitmap;
  bitmap.LoadFromBytes(bytes);
  EXPECT_EQ(bitmap.SaveToBytes(), bytes);
  bitmap.Canvas().SetPixels(1, 1, clRed);
  const QByteArray changed = bitmap.SaveToBytes();
  EXPECT_NE(changed, bytes);
  EXPECT_EQ(U32(changed, 2), quint32(changed.size()));
  EXPECT_EQ(U32(changed, 38), 2835u);
}

TEST(BitmapFileTest, OtherProgramsReadOurBitmaps) {
  TBitmap bitmap;
  Paint(bitmap);
  const QString path = WriteScratch(QStringLiteral("ours.bmp"), bitmap.SaveToBytes());
  bool ran = false;
  if (auto out = RunTool(QStringLiteral("identify"),
                         {QStringLiteral("-format"),
                          QStringLiteral("%w %h %[pixel:p{0,0}] %[pixel:p{12,6}]"), path})) {
    ran = true;
    EXPECT_EQ(*out, QStringLiteral("13 7 srgb(255,0,0) srgb(0,0,0)"));
  }
  const QString python = PythonWithPil();
  if (auto out =
          python.isEmpty()
              ? std::nullopt
              : RunTool(python,
                        {QStringLiteral("-c"),
                         QStringLiteral(
                             "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                             "print(im.format, im.size[0], im.size[1], im.getpixel((0, 0)), "
                             "im.getpixel((12, 0)), im.getpixel((0, 6)))"),
                         path})) {
    ran = true;
    EXPECT_EQ(out->trimmed(), QStringLiteral("BMP 13 7 (255, 0, 0) (0, 255, 0) (0, 0, 255)"));
  }
  if (!ran) GTEST_SKIP() << "neither ImageMagick nor Python is installed";
}

TEST(JpegFileTest, QualityIsWrittenAndBytesAreKept) {
  TBitmap bitmap;
  Paint(bitmap);
  TJPEGImage jpeg;
  jpeg.Assign(bitmap);
  EXPECT_EQ(jpeg.Width(), 13);
  jpeg.SetCompressionQuality(90);
  const QByteArray bytes = jpeg.SaveToBytes();
  ASSERT_GT(bytes.size(), 100);
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xD8", 2));

  TJPEGImage loaded;
  loaded.LoadFromBytes(bytes);
  EXPECT_EQ(loaded.Width(), 13);
  EXPECT_EQ(loaded.Height(), 7);
  EXPECT_EQ(loaded.SaveToBytes(), bytes);
  const QColor centre = loaded.ToImage().pixelColor(6, 3);
  EXPECT_GT(centre.red(), 230);
  EXPECT_GT(centre.blue(), 230);

  const QString path = WriteScratch(QStringLiteral("ours.jpg"), bytes);
  auto out = RunTool(QStringLiteral("identify"), {QStringLiteral("-verbose"), path});
  if (!out) GTEST_SKIP() << "ImageMagick is not installed";
  EXPECT_TRUE(out->contains(QStringLiteral("Quality: 90"))) << out->toStdString();
}

// An icon file with a 16 x 16 image of 32 bits and a 32 x 32 image of 24 bits whose mask
// leaves the left half transparent.
QByteArray MakeIcon() {
  QByteArray file;
  auto put16 = [&](QByteArray& b, int v) {
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
  };
  auto put32 = [&](QByteArray& b, quint32 v) {
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
  };
  auto dib = [&](int size, int bits) {
    QByteArray d;
    put32(d, 40);
    put32(d, quint32(size));
    put32(d, quint32(2 * size));
    put16(d, 1);
    put16(d, bits);
    for (int i = 0; i < 6; ++i) put32(d, 0);
    const int stride = ((size * bits + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {
      QByteArray row(stride, '\0');
      for (int x = 0; x < size; ++x) {
        row[x * bits / 8] = char(0x00);      // blue
        row[x * bits / 8 + 1] = char(0x80);  // green
        row[x * bits / 8 + 2] = char(0xFF);  // red
      }
      d.append(row);
    }
    const int maskStride = ((size + 31) / 32) * 4;
    for (int y = 0; y < size; ++y) {
      QByteArray row(maskStride, '\0');
      for (int x = 0; x < size / 2; ++x) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
      d.append(row);
    }
    return d;
  };
  const QByteArray small = dib(16, 32);
  const QByteArray large = dib(32, 24);
  put16(file, 0);
  put16(file, 1);
  put16(file, 2);
  auto entry = [&](int size, int bits, const QByteArray& data, quint32 offset) {
    file.append(char(size)).append(char(size)).append(char(0)).append(char(0));
    put16(file, 1);
    put16(file, bits);
    put32(file, quint32(data.size()));
    put32(file, offset);
  };
  entry(16, 32, small, 6 + 32);
  entry(32, 24, large, 6 + 32 + quint32(small.size()));
  return file + small + large;
}

TEST(IconFileTest, TheStandardSizeIsShownAndBytesAreKept) {
  const QByteArray bytes = MakeIcon();
  TIcon icon;
  icon.LoadFromBytes(bytes);
  EXPECT_EQ(icon.ImageCount(), 2);
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.SaveToBytes(), bytes);
  EXPECT_THROW(icon.SetWidth(10), EInvalidGraphicOperation);

  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  TImageCanvas canvas(&image);
  canvas.Draw(0, 0, icon);
  EXPECT_EQ(canvas.Pixels(5, 5), clWhite);  // masked out
  EXPECT_EQ(canvas.Pixels(20, 5), RGB(255, 128, 0));
  EXPECT_EQ(canvas.Pixels(33, 5), clWhite);
}

TEST(ImageFileTest, DamagedFilesRaiseInvalidGraphic) {
  TBitmap source;
  Paint(source);
  source.SetPixelFormat(pf8bit);
  const QByteArray bmp = source.SaveToBytes();
  TJPEGImage jpegSource;
  jpegSource.Assign(source);
  const QByteArray jpeg = jpegSource.SaveToBytes();
  const QByteArray ico = MakeIcon();

  auto patched = [](QByteArray b, int at, quint32 value) {
    qToLittleEndian(value, b.data() + at);
    return b;
  };
  struct Row {
    const char* name;
    std::function<std::unique_ptr<TGraphic>()> make;
    QByteArray bytes;
  };
  auto bitmap = [] { return std::make_unique<TBitmap>(); };
  auto jpg = [] { return std::make_unique<TJPEGImage>(); };
  auto icon = [] { return std::make_unique<TIcon>(); };
  const Row rows[] = {
      {"bmp empty", bitmap, QByteArray()},
      {"bmp file header only", bitmap, bmp.left(14)},
      {"bmp info header cut", bitmap, bmp.left(30)},
      {"bmp palette cut", bitmap, bmp.left(200)},
      {"bmp pixels cut", bitmap, bmp.left(bmp.size() - 1)},
      {"bmp no signature", bitmap, QByteArray("XY") + bmp.mid(2)},
      {"bmp bit count 7", bitmap, patched(bmp, 28, 7)},
      {"bmp huge", bitmap, patched(patched(bmp, 18, 0x7FFFFFFF), 22, 0x7FFFFFFF)},
      {"bmp palette too long", bitmap, patched(bmp, 46, 100000)},
      {"bmp offset past end", bitmap, patched(bmp, 10, 0x7FFFFFF0)},
      {"jpeg empty", jpg, QByteArray()},
      {"jpeg cut", jpg, jpeg.left(jpeg.size() / 2)},
      {"jpeg header cut", jpg, jpeg.left(20)},
      {"jpeg no start marker", jpg, QByteArray("\x00\x00", 2) + jpeg.mid(2)},
      {"ico cut directory", icon, ico.left(20)},
      {"ico image outside", icon, patched(ico, 6 + 12, 0x00FFFFFF)},
      {"ico image cut", icon, ico.left(ico.size() - 300)},
      {"ico wrong type", icon, patched(ico, 2, 2)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::unique_ptr<TGraphic> graphic = row.make();
    EXPECT_THROW(graphic->LoadFromBytes(row.bytes), EInvalidGraphic);
    EXPECT_TRUE(graphic->Empty());
  }
}

// A JPEG of a few hundred bytes may declare a picture of 60,000 by 60,000 points; a progressive
// one made the decoder take the coefficient buffers of the whole before its size was looked at.
// Such sizes are refused from the header, at once and without the memory, in Russian.
TEST(JpegFileTest, DeclaredSizesBeyondWhatCanBeHeldAreRefusedBeforeDecoding) {
  TBitmap source;
  Paint(source);
  // The frame header (baseline C0 or progressive C2) holds height, then width, big-endian.
  const auto declaring = [](QByteArray jpeg, quint16 width, quint16 height) {
    for (qsizetype i = 0; i + 9 < jpeg.size(); ++i) {
      const uchar m = uchar(jpeg[i + 1]);
      if (uchar(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
        qToBigEndian(height, jpeg.data() + i + 5);
        qToBigEndian(width, jpeg.data() + i + 7);
        return jpeg;
      }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
  };
  for (const bool progressive : {true, false}) {
    TJPEGImage encoder;
    encoder.Assign(source);
    encoder.SetProgressiveEncoding(progressive);
    const QByteArray jpeg = encoder.SaveToBytes();
    ASSERT_LT(jpeg.size(), 4000);
    for (const quint16 side : {quint16(60000), quint16(20000), quint16(65535)}) {
      SCOPED_TRACE(std::to_string(side) + (progressive ? " progressive" : " baseline"));
      const qint64 peak = PeakMemory();
      QElapsedTimer timer;
      timer.start();
      TJPEGImage jpg;
      try {
        jpg.LoadFromBytes(declaring(jpeg, side, side));
        ADD_FAILURE() << "decoded";
      } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Рисунок JPEG слишком велик (%1 × %1 точек): "
                                              "читаются рисунки до 64 мегапикселей")
                                   .arg(side));
      }
      EXPECT_TRUE(jpg.Empty());
      EXPECT_LT(timer.elapsed(), test::PromptBound(2000));
      EXPECT_LT(PeakMemory() - peak, qint64(64) << 20);
    }
  }
  // Damaged data says so in Russian, not by the decoder's number.
  TJPEGImage damaged;
  try {
    damaged.LoadFromBytes(QByteArray("\xFF\xD8\xFF\xC4\x00\x03\xFF", 7));
    ADD_FAILURE() << "decoded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_FALSE(HasEnglish(e.Message(), {QStringLiteral("JPEG")})) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Рисунок JPEG"))) << e.Message().toStdString();
  }
}

class FakeGif final : public TBitmap {
  QUARNEL_OBJECT(FakeGif, TBitmap)
};

TEST(PictureTest, FilesChooseTheirClassByExtension) {
  TBitmap bitmap;
  Paint(bitmap);
  const QString path = WriteScratch(QStringLiteral("pic.BMP"), bitmap.SaveToBytes());
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&] { ++changes; };
  picture.LoadFromFile(path);
  ASSERT_NE(picture.Graphic(), nullptr);
  EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TBitmap"));
  EXPECT_EQ(picture.Width(), 13);
  EXPECT_GT(changes, 0);

  const QString unknown = WriteScratch(QStringLiteral("pic.xyz"), QByteArray("x"));
  try {
    picture.LoadFromFile(unknown);
    ADD_FAILURE() << "accepted";
  } catch (const EInvalidGraphic& e) {
    EXPECT_TRUE(e.Message().startsWith(
        QStringLiteral("Рисунки с расширением .xyz не читаются; читаются файлы ")))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral(".bmp"))) << e.Message().toStdString();
  }
  EXPECT_EQ(picture.Graphic()->ClassName(), QStringLiteral("TBitmap"));

  TPicture copy;
  copy.Assign(picture);
  EXPECT_EQ(copy.Graphic()->SaveToBytes(), picture.Graphic()->SaveToBytes());
  EXPECT_NE(copy.Graphic(), picture.Graphic());
}

TEST(PictureTest, OtherModulesExtendTheFormatList) {
  EXPECT_EQ(TPicture::GraphicFilter(TGraphic::StaticClassInfo()),
            QStringLiteral("All (*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf)|*.jpg;*.jpeg;*.bmp;*.ico;"
                           "*.emf;*.wmf|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|"
                           "*.jpeg|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|Enhanced Metafiles "
                           "(*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"));
  TPicture::RegisterFileFormat(QStringLiteral("gif"), QStringLiteral("CompuServe GIF Image"),
                               FakeGif::StaticClassInfo(),
                               [] { return std::make_unique<FakeGif>(); });
  EXPECT_TRUE(TPicture::GraphicFilter(TGraphic::StaticClassInfo())
                  .startsWith(QStringLiteral("All (*.gif;*.jpg;")));
  EXPECT_EQ(TPicture::CreateGraphicForExtension(QStringLiteral(".GIF"))->ClassName(),
            QStringLiteral("FakeGif"));
  EXPECT_EQ(TPicture::GraphicExtension(TBitmap::StaticClassInfo()), QStringLiteral("bmp"));
  EXPECT_EQ(TPicture::GraphicFilter(TBitmap::StaticClassInfo()),
            QStringLiteral("All (*.gif;*.bmp)|*.gif;*.bmp|CompuServe GIF Image "
                           "(*.gif)|*.gif|Bitmaps (*.bmp)|*.bmp"));
  TPicture::UnregisterFileFormat(QStringLiteral("gif"));
  EXPECT_EQ(TPicture::CreateGraphicForExtension(QStringLiteral("gif")), nullptr);

  TPicture::RegisterClipboardFormat(QStringLiteral("GIF Image"),
                                    [] { return std::make_unique<FakeGif>(); });
  EXPECT_NE(TPicture::CreateGraphicForClipboardFormat(QStringLiteral("GIF Image")), nullptr);
  TPicture::UnregisterClipboardFormat(QStringLiteral("GIF Image"));
  EXPECT_EQ(TPicture::CreateGraphicForClipboardFormat(QStringLiteral("GIF Image")), nullptr);
}

}  // namespace
}  // namespace quarnel
