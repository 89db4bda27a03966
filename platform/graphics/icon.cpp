#include "platform/graphics/icon.h"

#include <QtEndian>

#include "platform/graphics/bmp_codec.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

[[noreturn]] void InvalidIcon(const QString& detail) {
  throw EInvalidGraphic(QStringLiteral("Icon image is not valid (%1)").arg(detail));
}

struct Entry {
  int Width = 0;
  int Height = 0;
  int Bits = 0;
  qsizetype Offset = 0;
  qsizetype Size = 0;
};

QImage DecodeImage(const QByteArray& bytes, const Entry& e) {
  if (e.Size >= 8 && bytes.mid(e.Offset, 8) == QByteArray("\x89PNG\r\n\x1a\n", 8)) {
    QImage png;
    if (!png.loadFromData(bytes.mid(e.Offset, e.Size), "PNG"))
      InvalidIcon(QStringLiteral("PNG image"));
    return png.convertToFormat(QImage::Format_ARGB32);
  }
  TDib dib;
  try {
    dib = ReadIconDib(bytes, e.Offset, e.Size);
  } catch (const EInvalidGraphic& error) {
    InvalidIcon(error.Message());
  }
  QImage image = dib.Image.convertToFormat(QImage::Format_ARGB32);
  // With 32 bits the fourth byte is the alpha channel; an all-zero one means none was given.
  bool hasAlpha = false;
  if (dib.PixelFormat == pf32bit) {
    for (int y = 0; y < image.height() && !hasAlpha; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) != 0) {
          hasAlpha = true;
          break;
        }
  }
  for (int y = 0; y < image.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const uchar* mask = dib.Mask.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const bool transparent = (mask[x >> 3] >> (7 - (x & 7))) & 1;
      if (hasAlpha) continue;
      row[x] = transparent ? 0 : (row[x] | 0xFF000000);
    }
  }
  return image;
}

}  // namespace

TIcon::TIcon() { SetTransparent(true); }
TIcon::~TIcon() = default;

void TIcon::SetWidth(int) {
  throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of an icon"));
}

void TIcon::SetHeight(int) { SetWidth(0); }

void TIcon::Draw(TCanvas& canvas, const TRect& dest) const {
  if (Empty()) return;
  const TCopyMode mode = canvas.CopyMode();
  canvas.SetCopyMode(cmSrcCopy);
  canvas.DrawImage(dest, image_, TRect(0, 0, image_.width(), image_.height()));
  canvas.SetCopyMode(mode);
}

void TIcon::LoadFromBytes(const QByteArray& bytes) {
  if (bytes.size() < 6) InvalidIcon(QStringLiteral("header is cut short"));
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
  if (qFromLittleEndian<quint16>(p) != 0 || qFromLittleEndian<quint16>(p + 2) != 1)
    InvalidIcon(QStringLiteral("not an icon file"));
  const int count = qFromLittleEndian<quint16>(p + 4);
  if (count == 0) InvalidIcon(QStringLiteral("no images"));
  if (6 + qsizetype(count) * 16 > bytes.size())
    InvalidIcon(QStringLiteral("directory is cut short"));
  int best = -1;
  Entry chosen;
  auto score = [](const Entry& e) {
    const bool standard = e.Width == 32 && e.Height == 32;
    return qint64(standard) << 40 | qint64(e.Bits) << 32 | qint64(e.Width) * e.Height;
  };
  for (int i = 0; i < count; ++i) {
    const uchar* d = p + 6 + 16 * i;
    Entry e;
    e.Width = d[0] ? d[0] : 256;
    e.Height = d[1] ? d[1] : 256;
    e.Bits = qFromLittleEndian<quint16>(d + 6);
    e.Size = qFromLittleEndian<quint32>(d + 8);
    e.Offset = qFromLittleEndian<quint32>(d + 12);
    if (e.Offset < 6 + qsizetype(count) * 16 || e.Offset > bytes.size() ||
        e.Size > bytes.size() - e.Offset)
      InvalidIcon(QStringLiteral("image %1 lies outside the file").arg(i));
    if (best < 0 || score(e) > score(chosen)) {
      best = i;
      chosen = e;
    }
  }
  QImage image = DecodeImage(bytes, chosen);
  data_ = bytes;
  image_ = image;
  imageCount_ = count;
  Changed();
}

std::unique_ptr<TGraphic> TIcon::Clone() const {
  auto copy = std::make_unique<TIcon>();
  copy->Assign(*this);
  return copy;
}

}  // namespace quarnel
