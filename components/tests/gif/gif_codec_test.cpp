#include "components/gif/gif_codec.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QtEndian>
#include <utility>

#include "components/tests/library_environment.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {
namespace {

TGIFBitmap RandomBitmap(int width, int height, int bits, quint32 seed, int colours) {
  TGIFColorTable table;
  table.Count = 1 << (bits == 1 ? 1 : bits == 4 ? 4 : 8);
  TGIFBitmap bitmap = NewFrameBitmap(width, height, bits == 1 ? 1 : bits == 4 ? 4 : 8, table);
  QRandomGenerator random(seed);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<quint8*>(bitmap.Pixels.data()) + y * bitmap.RowBytes();
    for (int x = 0; x < width; ++x) {
      // Runs of one colour, so that strings grow long and the table fills and clears.
      const int value = (x / (1 + int(random.bounded(4))) + y) % colours;
      if (bits == 8)
        row[x] = quint8(value);
      else if (bits == 4)
        row[x / 2] |= quint8(x % 2 ? value : value << 4);
      else if (value)
        row[x / 8] |= quint8(0x80 >> (x % 8));
    }
  }
  return bitmap;
}

void ExpectSamePixels(const TGIFBitmap& a, const TGIFBitmap& b) {
  ASSERT_EQ(a.Width, b.Width);
  ASSERT_EQ(a.Height, b.Height);
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x)
      ASSERT_EQ(a.PixelIndex(x, y), b.PixelIndex(x, y)) << "at " << x << "," << y;
}

TEST(GifCodec, EncodeThenDecodeGivesTheSamePixels) {
  struct Row {
    const char* name;
    int width, height, bits, colours;
    bool interlaced;
  };
  const Row rows[] = {
      {"1-bit", 37, 11, 1, 2, false},
      {"4-bit", 29, 17, 4, 16, false},
      {"8-bit", 301, 203, 8, 256, false},
      {"8-bit few colours", 640, 80, 8, 3, false},
      {"8-bit interlaced", 33, 21, 8, 200, true},
      {"4-bit one pixel", 1, 1, 4, 16, false},
      {"8-bit noise fills the table", 512, 512, 8, 256, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TGIFBitmap source = RandomBitmap(row.width, row.height, row.bits, 7, row.colours);
    const QByteArray data = EncodeGIFData(source, row.interlaced);
    EXPECT_EQ(int(quint8(data.at(0))), row.bits == 1 ? 2 : row.bits);
    EXPECT_EQ(data.back(), '\0');
    TGIFColorTable table;
    table.Count = 1 << row.bits;
    TGIFBitmap decoded = NewFrameBitmap(row.width, row.height, row.bits, table);
    EXPECT_FALSE(DecodeGIFData(data, decoded, row.interlaced, row.bits, true));
    ExpectSamePixels(source, decoded);
  }
}

TEST(GifCodec, SubBlocksHoldAtMost255Bytes) {
  const TGIFBitmap source = RandomBitmap(400, 300, 8, 3, 256);
  const QByteArray data = EncodeGIFData(source, false);
  qsizetype pos = 1;
  int blocks = 0;
  while (pos < data.size()) {
    const int length = quint8(data.at(pos));
    ++pos;
    if (length == 0) break;
    ASSERT_LE(length, 255);
    pos += length;
    ++blocks;
  }
  EXPECT_EQ(pos, data.size());
  EXPECT_GT(blocks, 2);
}

TEST(GifCodec, ProgressStartsRunsAndEnds) {
  const TGIFBitmap source = RandomBitmap(20, 10, 8, 1, 50);
  QList<std::pair<int, int>> seen;
  const QByteArray data = EncodeGIFData(source, false, [&](int stage, int percent, const QString&) {
    seen << std::pair(stage, percent);
  });
  ASSERT_GE(seen.size(), 3);
  EXPECT_EQ(seen.first(), std::pair(0, 0));
  EXPECT_EQ(seen.last(), std::pair(2, 100));
  EXPECT_TRUE(seen.contains(std::pair(1, 50)));

  seen.clear();
  TGIFColorTable table;
  table.Count = 256;
  TGIFBitmap decoded = NewFrameBitmap(20, 10, 8, table);
  EXPECT_THROW(DecodeGIFData(QByteArray(1, char(20)), decoded, false, 8, false,
                             [&](int stage, int percent, const QString& message) {
                               seen << std::pair(stage, percent);
                               if (stage == 2) {
                                 EXPECT_EQ(message, QString::fromUtf8(sGIFCodeSizeError));
                               }
                             }),
               EInvalidGraphicOperation);
  EXPECT_EQ(seen.last(), std::pair(2, 0));
}

// A hand-made code stream: the code size grows as the decoder's table does.
QByteArray Codes(int sizeByte, int minSize, const QList<int>& codes) {
  const int clear = 1 << minSize;
  int size = minSize + 1, next = clear + 2;
  bool first = true;
  QByteArray bytes;
  quint32 buffer = 0;
  int bits = 0;
  for (int code : codes) {
    buffer |= quint32(code) << bits;
    bits += size;
    while (bits >= 8) {
      bytes.append(char(buffer & 0xFF));
      buffer >>= 8;
      bits -= 8;
    }
    if (code == clear) {
      size = minSize + 1;
      next = clear + 2;
      first = true;
    } else if (code != clear + 1 && !std::exchange(first, false)) {
      if (++next >= (1 << size) && size < 12) ++size;
    }
  }
  if (bits) bytes.append(char(buffer & 0xFF));
  QByteArray data(1, char(sizeByte));
  data.append(char(bytes.size()));
  data.append(bytes);
  data.append('\0');
  return data;
}

TEST(GifCodec, DecoderRules) {
  TGIFColorTable table;
  table.Count = 4;
  struct Row {
    const char* name;
    QByteArray data;
    int width, height;
    bool interlaced;
    bool corrupt;
    QList<int> pixels;  // rows top to bottom
  };
  const Row rows[] = {
      {"plain codes", Codes(2, 2, {4, 1, 2, 3, 0, 5}), 2, 2, false, false, {1, 2, 3, 0}},
      // code 6 (next free) repeats the previous string and its first pixel: 1, 1 1.
      {"code equal to next free", Codes(2, 2, {4, 1, 6, 5}), 3, 1, false, false, {1, 1, 1}},
      {"missing end code", Codes(2, 2, {4, 1, 2}), 2, 1, false, false, {1, 2}},
      {"data runs out, rest stays 0", Codes(2, 2, {4, 3}), 3, 1, false, false, {3, 0, 0}},
      // A code size byte of 12 is taken as 9 and decoding stops at the first other code.
      {"code size 12 clamped", Codes(12, 9, {512, 1, 2}), 2, 1, false, true, {1, 0}},
      // Code 7 gets itself as prefix; walking it again runs into the 4097-entry stack limit.
      {"self-referencing code",
       Codes(2, 2, {4, 1, 7, 7, 7, 5}),
       8,
       1,
       false,
       true,
       {1, 1, 1, 0, 0, 1, 0, 0}},
      // Interlaced height 5: rows 0, 4, then 2, then 1, 3.
      {"interlaced 5 rows", Codes(2, 2, {4, 0, 1, 2, 3, 0, 5}), 1, 5, true, false, {0, 3, 2, 0, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TGIFBitmap bitmap = NewFrameBitmap(row.width, row.height, 2, table);
    EXPECT_EQ(DecodeGIFData(row.data, bitmap, row.interlaced, 2, true), row.corrupt);
    QList<int> pixels;
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x) pixels << bitmap.PixelIndex(x, y);
    EXPECT_EQ(pixels, row.pixels);
  }
}

TEST(GifCodec, InterlacedSmallHeightsFillExactlyTheirRows) {
  for (int height : {1, 2, 3, 5, 9}) {
    SCOPED_TRACE(height);
    TGIFColorTable table;
    table.Count = 256;
    TGIFBitmap source = NewFrameBitmap(3, height, 8, table);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 3; ++x)
        source.Pixels[qsizetype(height - 1 - y) * source.RowBytes() + x] = char(10 * y + x + 1);
    const QByteArray data = EncodeGIFData(source, true);
    TGIFBitmap decoded = NewFrameBitmap(3, height, 8, table);
    DecodeGIFData(data, decoded, true, 8, true);
    ExpectSamePixels(source, decoded);
  }
}

TEST(GifCodec, CorruptCodesAreRefusedOrAccepted) {
  TGIFColorTable table;
  table.Count = 4;
  TGIFBitmap looping = NewFrameBitmap(8, 1, 2, table);
  try {
    DecodeGIFData(Codes(2, 2, {4, 1, 7, 7, 7, 5}), looping, false, 2, false);
    FAIL() << "no error";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Рисунок GIF поврежден (сжатые данные испорчены)");
  }
  TGIFBitmap strict = NewFrameBitmap(2, 2, 2, table);
  try {
    DecodeGIFData(QByteArray(1, char(1)), strict, false, 2, false);
    FAIL() << "no error";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Рисунок GIF поврежден (размер кода не от 2 до 9)");
  }
}

TEST(GifCodec, SizesAndColourCounts) {
  TGIFColorTable table;
  table.Count = 2;
  table.Colors[0][0] = 255;
  const TGIFBitmap bitmap = NewFrameBitmap(3, 2, 3, table);
  EXPECT_EQ(bitmap.BitsPerPixel, 4);
  ASSERT_EQ(bitmap.Palette.size(), 16);
  EXPECT_EQ(bitmap.Palette[0], qRgb(255, 0, 0));
  EXPECT_EQ(bitmap.Palette[2], qRgb(128, 128, 128));
  const QByteArray file = GIFBitmapFile(bitmap);
  EXPECT_EQ(file.size(), 54 + 64 + 8);
  EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 2), quint32(file.size()));
  EXPECT_EQ(qFromLittleEndian<quint32>(file.constData() + 10), 54u + 64u);

  try {
    NewFrameBitmap(65535, 65535, 8, table);
    FAIL() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Рисунок GIF слишком велик (65535 × 65535 точек)"));
  }
  for (int bits : {0, 9}) {
    try {
      NewFrameBitmap(1, 1, bits, table);
      FAIL() << bits;
    } catch (const EInvalidGraphicOperation& e) {
      EXPECT_EQ(e.Message(), "Число цветов рисунка GIF не степень двойки");
    }
  }
  EXPECT_EQ(ColorCountToBits(256), 8);
  EXPECT_EQ(ColorCountToBits(2), 1);
  EXPECT_THROW(ColorCountToBits(3), EInvalidGraphicOperation);
}

}  // namespace
}  // namespace quarnel
