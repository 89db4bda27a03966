#include "platform/graphics/bmp_codec.h"

#include <QHash>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <limits>

#include "platform/graphics/picture_limits.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

constexpr quint32 BI_RGB = 0;
constexpr quint32 BI_RLE8 = 1;
constexpr quint32 BI_RLE4 = 2;
constexpr quint32 BI_BITFIELDS = 3;

[[noreturn]] void InvalidBitmap(const QString& detail) {
  throw EInvalidGraphic(QStringLiteral("Рисунок BMP поврежден (%1)").arg(detail));
}

class Reader {
 public:
  Reader(const QByteArray& bytes, qsizetype start, qsizetype end)
      : data_(reinterpret_cast<const uchar*>(bytes.constData())), start_(start), end_(end) {}

  bool Has(qsizetype offset, qsizetype count) const {
    return offset >= 0 && count >= 0 && start_ + offset <= end_ && count <= end_ - start_ - offset;
  }
  void Need(qsizetype offset, qsizetype count, const char* what) const {
    if (!Has(offset, count))
      InvalidBitmap(QStringLiteral("%1 обрывается").arg(QString::fromUtf8(what)));
  }
  quint16 U16(qsizetype offset) const {
    return qFromLittleEndian<quint16>(data_ + start_ + offset);
  }
  quint32 U32(qsizetype offset) const {
    return qFromLittleEndian<quint32>(data_ + start_ + offset);
  }
  qint32 I32(qsizetype offset) const { return qFromLittleEndian<qint32>(data_ + start_ + offset); }
  const uchar* At(qsizetype offset) const { return data_ + start_ + offset; }
  qsizetype Size() const { return end_ - start_; }

 private:
  const uchar* data_;
  qsizetype start_;
  qsizetype end_;
};

// Channel value of a bit-field mask scaled to 0..255.
struct Channel {
  quint32 Mask = 0;
  int Shift = 0;
  quint32 Max = 0;
  explicit Channel(quint32 mask = 0) : Mask(mask) {
    if (mask) {
      Shift = std::countr_zero(mask);
      Max = mask >> Shift;
    }
  }
  int Value(quint32 pixel) const { return Max ? int(((pixel & Mask) >> Shift) * 255 / Max) : 0; }
};

struct Header {
  qint64 Width = 0;
  qint64 Height = 0;  // positive; TopDown tells the order
  bool TopDown = false;
  int BitCount = 0;
  quint32 Compression = BI_RGB;
  quint32 ColorsUsed = 0;
  int XPels = 0;
  int YPels = 0;
  int HeaderSize = 0;
  bool Core = false;
  quint32 Masks[4] = {0, 0, 0, 0};
  qsizetype AfterHeader = 0;  // offset of the colour table (or masks)
};

Header ReadHeader(const Reader& r, bool icon) {
  Header h;
  r.Need(0, 4, "заголовок рисунка");
  h.HeaderSize = int(r.U32(0));
  if (h.HeaderSize != 12 && h.HeaderSize != 40 && h.HeaderSize != 52 && h.HeaderSize != 56 &&
      h.HeaderSize != 64 && h.HeaderSize != 108 && h.HeaderSize != 124)
    InvalidBitmap(QStringLiteral("неизвестный размер заголовка %1").arg(h.HeaderSize));
  r.Need(0, h.HeaderSize, "заголовок рисунка");
  qint64 height;
  if (h.HeaderSize == 12) {
    h.Core = true;
    h.Width = r.U16(4);
    height = r.U16(6);
    h.BitCount = r.U16(10);
  } else {
    h.Width = r.I32(4);
    height = r.I32(8);
    h.BitCount = r.U16(14);
    h.Compression = r.U32(16);
    h.XPels = r.I32(24);
    h.YPels = r.I32(28);
    h.ColorsUsed = r.U32(32);
  }
  h.AfterHeader = h.HeaderSize;
  h.TopDown = height < 0;
  h.Height = height < 0 ? -height : height;
  if (icon) h.Height /= 2;
  if (h.Width <= 0 || h.Height <= 0 || h.Width * h.Height > kMaxPicturePixels)
    InvalidBitmap(QStringLiteral("размер %1 × %2 точек вне допустимого").arg(h.Width).arg(height));
  switch (h.BitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      InvalidBitmap(QStringLiteral("%1 бит на точку").arg(h.BitCount));
  }
  const bool ok = h.Compression == BI_RGB ||
                  (h.Compression == BI_RLE8 && h.BitCount == 8 && !h.TopDown) ||
                  (h.Compression == BI_RLE4 && h.BitCount == 4 && !h.TopDown) ||
                  (h.Compression == BI_BITFIELDS && (h.BitCount == 16 || h.BitCount == 32));
  if (!ok || (icon && h.Compression != BI_RGB))
    InvalidBitmap(QStringLiteral("неизвестное сжатие %1").arg(h.Compression));
  if (h.Compression == BI_BITFIELDS) {
    if (h.HeaderSize == 40) {
      r.Need(40, 12, "маски цветов");
      for (int i = 0; i < 3; ++i) h.Masks[i] = r.U32(40 + 4 * i);
      h.AfterHeader = 52;
    } else {
      for (int i = 0; i < 3; ++i) h.Masks[i] = r.U32(40 + 4 * i);
    }
  } else if (h.BitCount == 16) {
    h.Masks[0] = 0x7C00;
    h.Masks[1] = 0x03E0;
    h.Masks[2] = 0x001F;
  } else if (h.BitCount == 32) {
    h.Masks[0] = 0xFF0000;
    h.Masks[1] = 0x00FF00;
    h.Masks[2] = 0x0000FF;
  }
  return h;
}

QList<QRgb> ReadPalette(const Reader& r, Header& h) {
  QList<QRgb> palette;
  if (h.BitCount > 8) return palette;
  const quint32 full = 1u << h.BitCount;
  const quint32 count = h.ColorsUsed ? h.ColorsUsed : full;
  if (count > full) InvalidBitmap(QStringLiteral("%1 цветов в палитре").arg(count));
  const int entry = h.Core ? 3 : 4;
  r.Need(h.AfterHeader, qsizetype(count) * entry, "палитра");
  palette.reserve(full);
  for (quint32 i = 0; i < count; ++i) {
    const uchar* p = r.At(h.AfterHeader + qsizetype(i) * entry);
    palette.append(qRgb(p[2], p[1], p[0]));
  }
  while (palette.size() < qsizetype(full)) palette.append(qRgb(0, 0, 0));
  h.AfterHeader += qsizetype(count) * entry;
  return palette;
}

TPixelFormat FormatOf(const Header& h) {
  switch (h.BitCount) {
    case 1:
      return pf1bit;
    case 4:
      return pf4bit;
    case 8:
      return pf8bit;
    case 16:
      return h.Masks[1] == 0x07E0 ? pf16bit : pf15bit;
    case 24:
      return pf24bit;
    default:
      return pf32bit;
  }
}

qsizetype Stride(qint64 width, int bits) { return qsizetype(((width * bits + 31) / 32) * 4); }

// Uncompressed rows into the image.
void DecodeRows(const Reader& r, qsizetype offset, const Header& h, const QList<QRgb>& palette,
                QImage& image) {
  const qsizetype stride = Stride(h.Width, h.BitCount);
  r.Need(offset, stride * h.Height, "данные точек");
  const Channel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]);
  const bool keepAlpha = h.BitCount == 32 && h.Compression == BI_RGB;
  for (qint64 y = 0; y < h.Height; ++y) {
    const uchar* src = r.At(offset + stride * y);
    const int row = int(h.TopDown ? y : h.Height - 1 - y);
    QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(row));
    for (qint64 x = 0; x < h.Width; ++x) {
      switch (h.BitCount) {
        case 1:
          dst[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
          break;
        case 4:
          dst[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
          break;
        case 8:
          dst[x] = palette[src[x]];
          break;
        case 16: {
          const quint32 v = qFromLittleEndian<quint16>(src + 2 * x);
          dst[x] = qRgb(red.Value(v), green.Value(v), blue.Value(v));
          break;
        }
        case 24:
          dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        default: {
          const uchar* p = src + 4 * x;
          if (keepAlpha) {
            dst[x] = qRgba(p[2], p[1], p[0], p[3]);
          } else {
            const quint32 v = qFromLittleEndian<quint32>(p);
            dst[x] = qRgb(red.Value(v), green.Value(v), blue.Value(v));
          }
        }
      }
    }
  }
}

// Run-length encoded 4- and 8-bit data; runs that leave the picture are an error.
void DecodeRle(const Reader& r, qsizetype offset, const Header& h, const QList<QRgb>& palette,
               QImage& image) {
  image.fill(palette.isEmpty() ? qRgb(0, 0, 0) : palette[0]);
  const bool four = h.Compression == BI_RLE4;
  qint64 x = 0, y = 0;
  qsizetype pos = offset;
  auto put = [&](int index) {
    if (x >= h.Width || y >= h.Height) InvalidBitmap(QStringLiteral("серия точек за пределами рисунка"));
    reinterpret_cast<QRgb*>(image.scanLine(int(h.Height - 1 - y)))[x] = palette[index];
    ++x;
  };
  for (;;) {
    r.Need(pos, 2, "сжатые данные точек");
    const int count = *r.At(pos);
    const int value = *r.At(pos + 1);
    pos += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 0x0F : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      r.Need(pos, 2, "сжатые данные точек");
      x += *r.At(pos);
      y += *r.At(pos + 1);
      pos += 2;
    } else {
      const qsizetype bytes = four ? (value + 1) / 2 : value;
      r.Need(pos, bytes, "сжатые данные точек");
      for (int i = 0; i < value; ++i) {
        const int b = *r.At(pos + (four ? i / 2 : i));
        put(four ? ((i & 1) ? b & 0x0F : b >> 4) : b);
      }
      pos += (bytes + 1) & ~qsizetype(1);
    }
  }
}

TDib ReadDib(const Reader& r, qsizetype pixelOffset, bool icon) {
  Header h = ReadHeader(r, icon);
  TDib dib;
  dib.Palette = ReadPalette(r, h);
  dib.PixelFormat = FormatOf(h);
  dib.XPelsPerMeter = h.XPels;
  dib.YPelsPerMeter = h.YPels;
  const bool alpha = h.BitCount == 32 && h.Compression == BI_RGB;
  dib.Image =
      QImage(int(h.Width), int(h.Height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (dib.Image.isNull()) InvalidBitmap(QStringLiteral("не хватает памяти"));
  const qsizetype offset = pixelOffset >= 0 ? pixelOffset : h.AfterHeader;
  if (h.Compression == BI_RLE4 || h.Compression == BI_RLE8)
    DecodeRle(r, offset, h, dib.Palette, dib.Image);
  else
    DecodeRows(r, offset, h, dib.Palette, dib.Image);
  if (icon) {
    const qsizetype maskOffset = offset + Stride(h.Width, h.BitCount) * h.Height;
    const qsizetype maskStride = Stride(h.Width, 1);
    dib.Mask = QImage(int(h.Width), int(h.Height), QImage::Format_Mono);
    dib.Mask.fill(0);
    // Some icons with an alpha channel leave the mask out; everything counts as painted then.
    if (r.Has(maskOffset, maskStride * h.Height)) {
      for (qint64 y = 0; y < h.Height; ++y) {
        const uchar* src = r.At(maskOffset + maskStride * y);
        uchar* dst = dib.Mask.scanLine(int(h.Height - 1 - y));
        std::memcpy(dst, src, size_t(std::min<qsizetype>(maskStride, dib.Mask.bytesPerLine())));
      }
    }
  }
  return dib;
}

}  // namespace

TDib ReadBmpFile(const QByteArray& bytes) {
  const Reader file(bytes, 0, bytes.size());
  if (!file.Has(0, 14) || bytes.at(0) != 'B' || bytes.at(1) != 'M')
    InvalidBitmap(QStringLiteral("нет заголовка файла BMP"));
  const quint32 pixelOffset = file.U32(10);
  if (pixelOffset < 14 + 12 || pixelOffset > quint32(bytes.size()))
    InvalidBitmap(QStringLiteral("данные точек по смещению %1 вне файла").arg(pixelOffset));
  const Reader dib(bytes, 14, bytes.size());
  return ReadDib(dib, qsizetype(pixelOffset) - 14, false);
}

TDib ReadIconDib(const QByteArray& bytes, qsizetype offset, qsizetype size) {
  if (offset < 0 || size < 0 || offset > bytes.size() || size > bytes.size() - offset)
    InvalidBitmap(QStringLiteral("рисунок значка вне файла"));
  const Reader r(bytes, offset, offset + size);
  return ReadDib(r, -1, true);
}

QList<QRgb> DefaultPalette(TPixelFormat format) {
  QList<QRgb> palette;
  if (format == pf1bit) return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  static constexpr QRgb vga[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000,
                                   0xFF000080, 0xFF800080, 0xFF008080, 0xFF808080,
                                   0xFFC0C0C0, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                                   0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
  for (QRgb c : vga) palette.append(c);
  if (format == pf4bit) return palette;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette.append(qRgb(r * 51, g * 51, b * 51));
  for (int i = 0; palette.size() < 256; ++i)
    palette.append(qRgb(8 + i * 10, 8 + i * 10, 8 + i * 10));
  return palette;
}

namespace {

void Put16(QByteArray& out, quint16 v) {
  out.append(char(v & 0xFF));
  out.append(char(v >> 8));
}
void Put32(QByteArray& out, quint32 v) {
  for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// Palette index of a colour: its first entry, else the nearest.
class PaletteIndex {
 public:
  explicit PaletteIndex(const QList<QRgb>& palette) : palette_(palette) {
    for (int i = int(palette.size()) - 1; i >= 0; --i) exact_.insert(palette[i] & 0xFFFFFF, i);
  }
  int operator()(QRgb color) {
    color &= 0xFFFFFF;
    auto it = exact_.constFind(color);
    if (it != exact_.constEnd()) return it.value();
    int best = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (int i = 0; i < palette_.size(); ++i) {
      const qint64 dr = qRed(palette_[i]) - qRed(color);
      const qint64 dg = qGreen(palette_[i]) - qGreen(color);
      const qint64 db = qBlue(palette_[i]) - qBlue(color);
      const qint64 d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    exact_.insert(color, best);
    return best;
  }

 private:
  const QList<QRgb>& palette_;
  QHash<QRgb, int> exact_;
};

}  // namespace

QByteArray WriteBmpFile(const TDib& dib) {
  const QImage& image = dib.Image;
  if (image.isNull()) return QByteArray();
  int bits = 24;
  quint32 compression = BI_RGB;
  switch (dib.PixelFormat) {
    case pf1bit:
      bits = 1;
      break;
    case pf4bit:
      bits = 4;
      break;
    case pf8bit:
      bits = 8;
      break;
    case pf15bit:
      bits = 16;
      break;
    case pf16bit:
      bits = 16;
      compression = BI_BITFIELDS;
      break;
    case pf32bit:
      bits = 32;
      break;
    default:
      bits = 24;
  }
  QList<QRgb> palette;
  if (bits <= 8) {
    palette = dib.Palette.isEmpty() ? DefaultPalette(dib.PixelFormat) : dib.Palette;
    palette.resize(qsizetype(1) << bits, qRgb(0, 0, 0));
  }
  const int width = image.width();
  const int height = image.height();
  const qsizetype stride = Stride(width, bits);
  const quint32 headerBytes = 14 + 40 + quint32(palette.size()) * 4 + (compression ? 12 : 0);
  const quint32 imageBytes = quint32(stride * height);

  QByteArray out;
  out.reserve(qsizetype(headerBytes) + imageBytes);
  out.append("BM", 2);
  Put32(out, headerBytes + imageBytes);
  Put32(out, 0);
  Put32(out, headerBytes);
  Put32(out, 40);
  Put32(out, quint32(width));
  Put32(out, quint32(height));
  Put16(out, 1);
  Put16(out, quint16(bits));
  Put32(out, compression);
  Put32(out, imageBytes);
  Put32(out, quint32(dib.XPelsPerMeter));
  Put32(out, quint32(dib.YPelsPerMeter));
  Put32(out, 0);
  Put32(out, 0);
  if (compression == BI_BITFIELDS) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (QRgb c : palette) {
    out.append(char(qBlue(c)));
    out.append(char(qGreen(c)));
    out.append(char(qRed(c)));
    out.append(char(0));
  }
  PaletteIndex index(palette);
  QByteArray row(stride, '\0');
  for (int y = height - 1; y >= 0; --y) {
    row.fill('\0');
    uchar* dst = reinterpret_cast<uchar*>(row.data());
    const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb c = src[x];
      switch (bits) {
        case 1:
          dst[x >> 3] |= uchar((index(c) & 1) << (7 - (x & 7)));
          break;
        case 4:
          dst[x >> 1] |= uchar((index(c) & 0x0F) << ((x & 1) ? 0 : 4));
          break;
        case 8:
          dst[x] = uchar(index(c));
          break;
        case 16: {
          const quint16 v =
              compression
                  ? quint16(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3))
                  : quint16(((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3));
          qToLittleEndian(v, dst + 2 * x);
          break;
        }
        case 24:
          dst[3 * x] = uchar(qBlue(c));
          dst[3 * x + 1] = uchar(qGreen(c));
          dst[3 * x + 2] = uchar(qRed(c));
          break;
        default:
          dst[4 * x] = uchar(qBlue(c));
          dst[4 * x + 1] = uchar(qGreen(c));
          dst[4 * x + 2] = uchar(qRed(c));
          dst[4 * x + 3] = uchar(image.format() == QImage::Format_ARGB32 ? qAlpha(c) : 0);
      }
    }
    out.append(row);
  }
  return out;
}

}  // namespace quarnel
