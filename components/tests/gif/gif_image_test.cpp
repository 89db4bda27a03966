#include "components/gif/gif_image.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "components/gif/color_reduction.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/ui/clipboard.h"

namespace quarnel {
namespace {

// Builds GIF bytes by hand.
struct GifBytes {
  QByteArray b;
  GifBytes& Raw(const QByteArray& bytes) {
    b += bytes;
    return *this;
  }
  GifBytes& U8(int v) {
    b += char(v);
    return *this;
  }
  GifBytes& U16(int v) { return U8(v & 0xFF).U8(v >> 8); }
  // Header with a global table of 4 colours: black, red, green, blue.
  GifBytes& Header(int width = 2, int height = 1, const char* version = "89a", bool table = true) {
    Raw("GIF").Raw(version).U16(width).U16(height).U8(table ? 0x91 : 0).U8(0).U8(0);
    if (table) Raw(QByteArray::fromHex("000000ff000000ff000000ff"));
    return *this;
  }
  GifBytes& Control(int packed, int delay, int index) {
    return U8('!').U8(0xF9).U8(4).U8(packed).U16(delay).U8(index).U8(0);
  }
  GifBytes& Comment(const QByteArray& text) {
    return U8('!').U8(0xFE).U8(int(text.size())).Raw(text).U8(0);
  }
  GifBytes& Loop(int count, const char* id = "NETSCAPE2.0") {
    return U8('!').U8(0xFF).U8(11).Raw(id).U8(3).U8(1).U16(count).U8(0);
  }
  GifBytes& PlainText() {
    U8('!').U8(0x01).U8(12);
    for (int i = 0; i < 12; ++i) U8(0);
    return U8(1).U8('x').U8(0);
  }
  // A 2 x 1 image of pixels 1, 2 (codes 4, 1, 2, 5 at 3 bits), width and height as given.
  GifBytes& Image(int width = 2, int height = 1, int packed = 0) {
    return U8(',').U16(0).U16(0).U16(width).U16(height).U8(packed).U8(2).U8(2).Raw(
        QByteArray::fromHex("8c0a00"));
  }
  GifBytes& Trailer() { return U8(';'); }
};

QRgb PixelAt(TGIFImage& gif, int x, int y) { return gif.Bitmap()->Image().pixel(x, y) & 0xFFFFFF; }

TEST(GifImage, ReadingRules) {
  struct Row {
    const char* name;
    QByteArray bytes;
    int frames;
    TColor transparent;  // of frame 0
    int interval;
    bool looping;
    int loopCount;
    QStringList pictureComment;
    QStringList frameComment;
    int width;  // of frame 0's data
  };
  const Row rows[] = {
      {"plain 87a",
       GifBytes().Header(2, 1, "87a").Image().Trailer().b,
       1,
       clNone,
       0,
       false,
       1,
       {},
       {},
       2},
      {"no trailer", GifBytes().Header().Image().b, 1, clNone, 0, false, 1, {}, {}, 2},
      {"zero bytes between blocks",
       GifBytes().Header().U8(0).U8(0).Control(1, 5, 2).U8(0).Image().U8(0).Trailer().b,
       1,
       clLime,
       50,
       false,
       1,
       {},
       {},
       2},
      {"comment after the last image",
       GifBytes().Header().Image().Comment("hello").Comment("world").Trailer().b,
       1,
       clNone,
       0,
       false,
       1,
       {"hello", "\r\n\r\n", "world"},
       {},
       2},
      {"comment before an image stays with it",
       GifBytes().Header().Comment("mine").Image().Trailer().b,
       1,
       clNone,
       0,
       false,
       1,
       {},
       {"mine"},
       2},
      {"plain text drops the control before it",
       GifBytes().Header().Control(1, 7, 1).PlainText().Image().Trailer().b,
       1,
       clNone,
       0,
       false,
       1,
       {},
       {},
       2},
      {"loop count 0",
       GifBytes().Header().Loop(0).Image().Image().Trailer().b,
       2,
       clNone,
       0,
       true,
       0,
       {},
       {},
       2},
      {"loop count capped",
       GifBytes().Header().Loop(65535, "ANIMEXTS1.0").Image().Trailer().b,
       1,
       clNone,
       0,
       true,
       30000,
       {},
       {},
       2},
      {"width 0 takes the screen's",
       GifBytes().Header(2, 1).Image(0, 1).Trailer().b,
       1,
       clNone,
       0,
       false,
       1,
       {},
       {},
       2},
      {"transparent index beyond the table",
       GifBytes().Header().Control(1, 0, 9).Image().Trailer().b,
       1,
       clNone,
       0,
       false,
       1,
       {},
       {},
       2},
      {"long delay kept in 32 bits",
       GifBytes().Header().Control(0, 6554, 0).Image().Trailer().b,
       1,
       clNone,
       65540,
       false,
       1,
       {},
       {},
       2},
      {"garbage after the image stops reading",
       GifBytes().Header().Image().Raw("xyz").b,
       1,
       clNone,
       0,
       false,
       1,
       {},
       {},
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TGIFImage gif;
    ASSERT_NO_THROW(gif.LoadFromBytes(row.bytes));
    ASSERT_EQ(gif.Count(), row.frames);
    EXPECT_EQ(gif.Frame(0).TransparentColor(), row.transparent);
    EXPECT_EQ(gif.Frame(0).AnimateInterval(), row.interval);
    EXPECT_EQ(gif.Looping(), row.looping);
    EXPECT_EQ(gif.RepeatCount(), row.loopCount);
    EXPECT_EQ(gif.Comment(), row.pictureComment);
    EXPECT_EQ(gif.Frame(0).CommentLines(), row.frameComment);
    EXPECT_EQ(gif.Frame(0).Item().Width, row.width);
    EXPECT_EQ(PixelAt(gif, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(gif, 1, 0), 0x00FF00u);
  }
}

TEST(GifImage, ReadingErrors) {
  struct Row {
    const char* name;
    QByteArray bytes;
    QString message;
  };
  const Row rows[] = {
      {"not a GIF", QByteArray("PNG89a1234567"), "Это не рисунок GIF или версия GIF неизвестна"},
      {"unknown version", GifBytes().Header(2, 1, "88a").b, "Это не рисунок GIF или версия GIF неизвестна"},
      {"truncated header", QByteArray("GIF89a\x02"), "Рисунок GIF обрывается раньше конца своих данных"},
      {"truncated global table", GifBytes().Header().b.left(15), "Рисунок GIF обрывается раньше конца своих данных"},
      {"unknown extension", GifBytes().Header().U8('!').U8(0x33).U8(0).Image().b,
       "Рисунок GIF поврежден (неизвестный блок 33)"},
      {"garbage between blocks", GifBytes().Header().Raw("x").Image().b, "Рисунок GIF обрывается раньше конца своих данных"},
      {"no colour table", GifBytes().Header(2, 1, "89a", false).Image().b,
       "Число цветов рисунка GIF не степень двойки"},
      {"truncated descriptor", GifBytes().Header().U8(',').U16(0).U16(0).b, "Рисунок GIF обрывается раньше конца своих данных"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TGIFImage gif;
    gif.LoadFromBytes(GifBytes().Header().Image().b);
    try {
      gif.LoadFromBytes(row.bytes);
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), row.message);
    }
    // A failed load leaves the picture as it was.
    EXPECT_EQ(gif.Count(), 1);
    EXPECT_EQ(gif.Width(), 2);
  }
}

TEST(GifImage, TruncatedFrameDataIsAcceptedOnlyWhenAllowed) {
  // The frame's only sub-block claims 9 bytes and the file ends after 2.
  const QByteArray truncated = GifBytes()
                                   .Header()
                                   .U8(',')
                                   .U16(0)
                                   .U16(0)
                                   .U16(2)
                                   .U16(1)
                                   .U8(0)
                                   .U8(2)
                                   .U8(9)
                                   .Raw(QByteArray::fromHex("8c0a"))
                                   .b;
  TGIFImage accepted;
  accepted.LoadFromBytes(truncated);
  EXPECT_TRUE(accepted.Frame(0).Corrupted());
  EXPECT_TRUE(accepted.Corrupted());
  EXPECT_EQ(PixelAt(accepted, 1, 0), 0x00FF00u);  // the rows before the damage are kept

  SetGIFAcceptCorruptData(false);
  TGIFImage strict;
  try {
    strict.LoadFromBytes(truncated);
    ADD_FAILURE() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Рисунок GIF обрывается раньше конца своих данных");
  }
  SetGIFAcceptCorruptData(true);
}

TEST(GifImage, EveryPrefixAndRandomFlipsGiveAnErrorOrAPicture) {
  TBitmap bitmap(23, 17, pf8bit);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) bitmap.Canvas().SetPixels(x, y, RGB(x * 11, y * 15, 0));
  TGIFImage source;
  source.AddFrame(bitmap);
  source.AddFrame(bitmap);
  source.Frame(1).SetTransparentColor(clBlack);
  source.Comment() << "note";
  const QByteArray gif = source.SaveToBytes();
  auto load = [](const QByteArray& bytes) {
    TGIFImage image;
    try {
      image.LoadFromBytes(bytes);
      for (int i = 0; i < image.Count(); ++i) image.Frame(i).Bitmap();
      image.SaveToBytes();
    } catch (const Exception&) {
    }
  };
  for (qsizetype n = 0; n < gif.size(); ++n) load(gif.left(n));
  QRandomGenerator random(42);
  for (int round = 0; round < 2000; ++round) {
    QByteArray bytes = gif;
    for (int flips = 0; flips < 3; ++flips)
      bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
    load(bytes);
  }
}

TEST(GifImage, WritesAndReadsBack) {
  TBitmap bitmap(3, 2, pf4bit);
  bitmap.Canvas().SetPixels(0, 0, clRed);
  bitmap.Canvas().SetPixels(1, 0, clBlue);
  bitmap.Canvas().SetPixels(2, 1, clWhite);
  TGIFImage gif;
  gif.AddFrame(bitmap);
  const QByteArray bytes = gif.SaveToBytes();
  EXPECT_TRUE(bytes.startsWith("GIF87a"));
  EXPECT_EQ(quint8(bytes.at(10)) & 0x87, 0x83);  // global table of 16 entries
  EXPECT_EQ(bytes.at(13 + 48 + 10), 4);          // minimum code size
  TGIFImage back;
  back.LoadFromBytes(bytes);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.Height(), 2);
  EXPECT_EQ(PixelAt(back, 0, 0), 0xFF0000u);
  EXPECT_EQ(PixelAt(back, 1, 0), 0x0000FFu);
  EXPECT_EQ(PixelAt(back, 2, 1), 0xFFFFFFu);

  // An interval of 105 ms is written as delay 10 and reads back as 100 ms; a transparent
  // colour missing from the table is written without the transparent bit.
  gif.Frame(0).SetAnimateInterval(105);
  gif.Frame(0).SetTransparentColor(RGB(1, 2, 3));
  TGIFImage timed;
  timed.LoadFromBytes(gif.SaveToBytes());
  EXPECT_EQ(timed.Version(), 2);
  EXPECT_EQ(timed.Frame(0).AnimateInterval(), 100);
  EXPECT_EQ(timed.Frame(0).TransparentColor(), clNone);
  // A delay beyond 16 bits is capped instead of wrapping.
  gif.Frame(0).SetAnimateInterval(1000000);
  timed.LoadFromBytes(gif.SaveToBytes());
  EXPECT_EQ(timed.Frame(0).AnimateInterval(), 655350);

  TGIFImage empty;
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_TRUE(empty.Empty());
  try {
    empty.SaveToBytes();
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "В рисунке GIF нет данных для записи");
  }
  try {
    empty.SetWidth(3);
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Размер рисунка GIF изменить нельзя");
  }
}

TEST(GifImage, ProgressOfLoadingReachesThePicturesEvent) {
  TGIFImage gif;
  QList<int> stages;
  TObject* sender = nullptr;
  gif.OnProgress = [&](TObject* s, TProgressStage stage, int, const QString&) {
    sender = s;
    stages << stage;
  };
  gif.LoadFromBytes(GifBytes().Header().Image().Trailer().b);
  ASSERT_GE(stages.size(), 2);
  EXPECT_EQ(stages.first(), psStarting);
  EXPECT_EQ(stages.last(), psEnding);
  EXPECT_EQ(sender, &gif);
}

TEST(GifImage, TooWideFramesAreNotWrittenWrapped) {
  TBitmap wide(65536, 1, pf1bit);
  TGIFImage gif;
  gif.AddFrame(wide);
  try {
    gif.SaveToBytes();
    FAIL();
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Рисунок GIF не удалось записать: в GIF ширина и высота не более "
                           "65535 точек (здесь 65536 × 1)");
  }
}

TEST(GifImage, FormDataAndLengthChecks) {
  TGIFImage gif;
  gif.LoadFromBytes(GifBytes().Header().Image().Trailer().b);
  TMemoryStream stream;
  gif.WriteData(stream);
  EXPECT_EQ(stream.Size(), 4 + gif.SaveToBytes().size());
  stream.SetPosition(0);
  TGIFImage back;
  back.ReadData(stream);
  EXPECT_EQ(back.Width(), 2);
  for (qint32 length : {-1, 1000}) {
    SCOPED_TRACE(length);
    TMemoryStream bad;
    bad.WriteInt32(length);
    bad.WriteBytes(gif.SaveToBytes());
    bad.SetPosition(0);
    try {
      back.ReadData(bad);
      FAIL();
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Рисунок GIF обрывается раньше конца своих данных");
      EXPECT_EQ(bad.Position(), 4);
    }
  }
}

TEST(GifImage, AssignRules) {
  TBitmap red(2, 2, pf24bit);
  red.Canvas().Brush().SetColor(clRed);
  red.Canvas().FillRect(TRect(0, 0, 2, 2));
  red.SetTransparentColor(clRed);
  red.SetTransparentMode(tmFixed);
  red.SetTransparent(true);

  TGIFImage gif;
  gif.Assign(red);
  EXPECT_EQ(gif.Count(), 1);
  EXPECT_EQ(gif.Version(), 1);
  EXPECT_EQ(gif.Frame(0).TransparentColor(), clRed);
  EXPECT_TRUE(gif.Transparent());

  // Another GIF shares the picture data and copies the frames.
  TGIFImage copy;
  copy.Assign(gif);
  EXPECT_TRUE(copy.Equals(gif));
  EXPECT_EQ(copy.Count(), 1);
  TGIFImage other;
  other.Assign(red);
  EXPECT_FALSE(other.Equals(gif));

  // A frame gives a one-frame picture.
  TGIFImage two;
  two.AddFrame(red);
  TBitmap blue(3, 1, pf24bit);
  two.AddFrame(blue);
  EXPECT_EQ(two.Version(), 2);
  TGIFImage single;
  single.Assign(&two.Frame(1));
  EXPECT_EQ(single.Count(), 1);
  EXPECT_EQ(single.Width(), 3);

  // A copied frame keeps its timing and comment, which are written with it.
  two.Frame(1).SetAnimateInterval(300);
  two.Frame(1).Comment() << "second";
  TGIFImage copied;
  copied.Assign(&two.Frame(1));
  TGIFImage written;
  written.LoadFromBytes(copied.SaveToBytes());
  EXPECT_EQ(written.Frame(0).AnimateInterval(), 300);
  EXPECT_EQ(written.Frame(0).CommentLines(), QStringList{"second"});

  // AssignTo a bitmap gives the current frame's pixels with its transparent colour.
  TBitmap target;
  target.Assign(gif);
  EXPECT_EQ(target.Width(), 2);
  EXPECT_TRUE(target.Transparent());
  EXPECT_EQ(target.TransparentColor(), clRed);

  // An empty graphic gives an empty frame; an icon is drawn on the fill colour.
  TGIFFrame frame(nullptr);
  TBitmap none;
  frame.Assign(&none);
  EXPECT_TRUE(frame.Empty());
  frame.Assign(static_cast<const TObject*>(nullptr));
  EXPECT_TRUE(frame.Empty());

  TMemoryStream notAGraphic;
  EXPECT_THROW(gif.Assign(&notAGraphic), EConvertError);
}

// A 2 x 2 icon of 32 bits: red pixels, the top-left one transparent.
QByteArray IconBytes() {
  GifBytes b;
  b.U16(0).U16(1).U16(1);                                                  // header
  b.U8(2).U8(2).U8(0).U8(0).U16(1).U16(32).U16(64).U16(0).U16(22).U16(0);  // entry
  b.U16(40).U16(0).U16(2).U16(0).U16(4).U16(0).U16(1).U16(32);             // info header
  for (int i = 0; i < 6; ++i) b.U16(0).U16(0);
  b.Raw(QByteArray::fromHex("0000ffff0000ffff"));  // bottom row: red, red
  b.Raw(QByteArray::fromHex("000000000000ffff"));  // top row: clear, red
  b.Raw(QByteArray::fromHex("00000000"));          // AND mask, bottom row
  b.Raw(QByteArray::fromHex("80000000"));          // top row: the first pixel is transparent
  return b.b;
}

TEST(GifImage, OtherGraphicsAreDrawnOnTheFillColour) {
  TIcon icon;
  icon.LoadFromBytes(IconBytes());
  ASSERT_EQ(icon.Width(), 2);
  TGIFImage gif;
  gif.AddFrame(icon);
  EXPECT_EQ(gif.Frame(0).TransparentColor(), TColor(0xFF00FF));
  const QImage& pixels = gif.Frame(0).Bitmap()->Image();
  EXPECT_EQ(pixels.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu);
  EXPECT_EQ(pixels.pixel(1, 0) & 0xFFFFFF, 0xFF0000u);
  // Drawn, the fill colour stays out.
  QImage page(2, 2, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    TImageCanvas canvas(&page);
    gif.Draw(canvas, TRect(0, 0, 2, 2));
  }
  EXPECT_EQ(page.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(page.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
}

TEST(GifImage, Clipboard) {
  TBitmap bitmap(2, 2, pf8bit);
  bitmap.Canvas().SetPixels(0, 0, clRed);
  TGIFImage built;
  built.AddFrame(bitmap);
  // A picture built from bitmaps and not yet written puts only the bitmap.
  built.SaveToClipboardFormat(CF_BITMAP);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_FALSE(Clipboard().HasFormat(CF_GIF()));

  TGIFImage loaded;
  loaded.LoadFromBytes(GifBytes().Header().Image().Trailer().b);
  loaded.SaveToClipboardFormat(CF_BITMAP);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  ASSERT_TRUE(Clipboard().HasFormat(CF_GIF()));

  TGIFImage pasted;
  pasted.LoadFromClipboardFormat(CF_GIF());
  EXPECT_EQ(pasted.Count(), 1);
  EXPECT_EQ(pasted.Width(), 2);
  EXPECT_EQ(PixelAt(pasted, 1, 0), 0x00FF00u);

  // The registered format creates the class.
  std::unique_ptr<TGraphic> graphic = TPicture::CreateGraphicForClipboardFormat("GIF Image");
  ASSERT_TRUE(graphic);
  EXPECT_EQ(graphic->ClassName(), "TGIFImage");
}

}  // namespace
}  // namespace quarnel
