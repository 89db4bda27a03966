#include "platform/graphics/bitmap.h"

#include <QPainter>

#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// Maps every pixel to its nearest palette colour, so that writing gives back these pixels.
void Quantize(QImage& image, const QList<QRgb>& palette) {
  TDib dib;
  dib.Image = image;
  dib.PixelFormat = palette.size() <= 2 ? pf1bit : palette.size() <= 16 ? pf4bit : pf8bit;
  dib.Palette = palette;
  const TDib back = ReadBmpFile(WriteBmpFile(dib));
  image = back.Image;
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
  SetSize(width, height);
  SetPixelFormat(format);
}

TBitmap::~TBitmap() { EndPaint(); }

bool TBitmap::Empty() const {
  return image_.isNull() || image_.width() == 0 || image_.height() == 0;
}

void TBitmap::EndPaint() const {
  if (canvas_) canvas_->EndPaint();
}

void TBitmap::Modified() {
  original_.clear();
  Changed();
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == Width() && height == Height()) return;
  EndPaint();
  QImage resized;
  if (width > 0 && height > 0) {
    resized = QImage(width, height,
                     pixelFormat_ == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    resized.fill(pixelFormat_ == pf32bit ? 0 : 0xFF000000);
    if (!image_.isNull()) {
      QPainter p(&resized);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, image_);
    }
  }
  image_ = resized;
  Modified();
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == pfDevice || format == pfCustom) format = pf24bit;
  if (format == pixelFormat_) return;
  EndPaint();
  pixelFormat_ = format;
  if (format == pf1bit || format == pf4bit || format == pf8bit) {
    if (palette_.size() != (qsizetype(1) << (format == pf1bit ? 1 : format == pf4bit ? 4 : 8)))
      palette_ = DefaultPalette(format);
    if (!image_.isNull()) {
      if (format == pf1bit) {
        for (int y = 0; y < image_.height(); ++y) {
          QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
          for (int x = 0; x < image_.width(); ++x)
            row[x] = (row[x] & 0xFFFFFF) == 0xFFFFFF ? 0xFFFFFFFF : 0xFF000000;
        }
      }
      Quantize(image_, palette_);
    }
  } else {
    palette_.clear();
  }
  if (!image_.isNull()) {
    const QImage::Format wanted = format == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image_.format() != wanted) {
      QImage converted(image_.size(), wanted);
      for (int y = 0; y < image_.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(converted.scanLine(y));
        for (int x = 0; x < image_.width(); ++x) dst[x] = src[x] | 0xFF000000;
      }
      image_ = converted;
    }
  }
  Modified();
}

void TBitmap::SetMonochrome(bool value) {
  if (value == Monochrome()) return;
  if (value) {
    palette_ = DefaultPalette(pf1bit);
    SetPixelFormat(pf1bit);
  } else {
    SetPixelFormat(pf24bit);
  }
}

void TBitmap::SetPalette(const QList<QRgb>& palette) {
  if (pixelFormat_ != pf1bit && pixelFormat_ != pf4bit && pixelFormat_ != pf8bit) return;
  EndPaint();
  palette_ = palette;
  palette_.resize(qsizetype(1) << (pixelFormat_ == pf1bit   ? 1
                                   : pixelFormat_ == pf4bit ? 4
                                                            : 8),
                  qRgb(0, 0, 0));
  if (!image_.isNull()) Quantize(image_, palette_);
  Modified();
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TImageCanvas>(&image_);
    canvas_->OnChange = [this] { Modified(); };
  }
  return *canvas_;
}

const QImage& TBitmap::Image() const {
  EndPaint();
  return image_;
}

void TBitmap::SetImage(const QImage& image) {
  EndPaint();
  if (image.isNull()) {
    image_ = QImage();
  } else if (image.hasAlphaChannel()) {
    image_ = image.convertToFormat(QImage::Format_ARGB32);
    pixelFormat_ = pf32bit;
    palette_.clear();
  } else {
    image_ = image.convertToFormat(QImage::Format_RGB32);
    if (pixelFormat_ == pf32bit) pixelFormat_ = pf24bit;
    if (!palette_.isEmpty()) Quantize(image_, palette_);
  }
  Modified();
}

QRgb* TBitmap::ScanLine(int y) {
  EndPaint();
  if (y < 0 || y >= image_.height())
    throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
  original_.clear();
  return reinterpret_cast<QRgb*>(image_.scanLine(y));
}

TColor TBitmap::TransparentColor() const {
  if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
  if (Empty()) return clDefault;
  EndPaint();
  return QColorToColor(QColor::fromRgb(image_.pixel(0, image_.height() - 1)));
}

void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  transparentMode_ = color == clDefault ? tmAuto : tmFixed;
}

// The pixels as the device shows them: a kept fourth byte is not an alpha there.
QImage TBitmap::OpaqueImage() const {
  EndPaint();
  if (image_.format() != QImage::Format_ARGB32) return image_;
  QImage opaque(image_.size(), QImage::Format_RGB32);
  for (int y = 0; y < image_.height(); ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    QRgb* dst = reinterpret_cast<QRgb*>(opaque.scanLine(y));
    for (int x = 0; x < image_.width(); ++x) dst[x] = src[x] | 0xFF000000;
  }
  return opaque;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& dest) const {
  if (Empty()) return;
  const TRect src(0, 0, Width(), Height());
  if (Transparent())
    canvas.DrawImageTransparent(dest, OpaqueImage(), src, TransparentColor());
  else
    canvas.DrawImage(dest, OpaqueImage(), src);
}

void TBitmap::LoadFromBytes(const QByteArray& bytes) {
  TDib dib = ReadBmpFile(bytes);
  EndPaint();
  image_ = dib.Image;
  pixelFormat_ = dib.PixelFormat;
  palette_ = dib.Palette;
  xPelsPerMeter_ = dib.XPelsPerMeter;
  yPelsPerMeter_ = dib.YPelsPerMeter;
  original_ = bytes;
  Changed();
}

QByteArray TBitmap::SaveToBytes() const {
  if (!original_.isEmpty()) return original_;
  if (Empty()) return QByteArray();
  TDib dib;
  dib.Image = Image();
  dib.PixelFormat = pixelFormat_;
  dib.Palette = palette_;
  dib.XPelsPerMeter = xPelsPerMeter_;
  dib.YPelsPerMeter = yPelsPerMeter_;
  return WriteBmpFile(dib);
}

QImage TBitmap::ToImage() const { return Transparent() ? TGraphic::ToImage() : OpaqueImage(); }

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(*this);
  return copy;
}

void TBitmap::Assign(const TGraphic& source) {
  if (&source == this) return;
  EndPaint();
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
    image_ = bitmap->Image();
    pixelFormat_ = bitmap->pixelFormat_;
    palette_ = bitmap->palette_;
    xPelsPerMeter_ = bitmap->xPelsPerMeter_;
    yPelsPerMeter_ = bitmap->yPelsPerMeter_;
    transparentColor_ = bitmap->transparentColor_;
    transparentMode_ = bitmap->transparentMode_;
    SetTransparent(bitmap->Transparent());
    original_ = bitmap->original_;
    Changed();
    return;
  }
  if (source.AssignTo(*this)) return;
  QImage image;
  if (!source.Empty()) {
    image = QImage(source.Width(), source.Height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    TImageCanvas canvas(&image);
    source.Draw(canvas, TRect(0, 0, source.Width(), source.Height()));
  }
  image_ = image;
  pixelFormat_ = pf24bit;
  palette_.clear();
  SetTransparent(source.Transparent());
  Modified();
}

}  // namespace quarnel
