#pragma once
// TBitmap: a picture of pixels with a canvas to draw on. The pixels live in a 32-bit QImage;
// the pixel format (1, 4, 8, 15, 16, 24 or 32 bits) and, for palette formats, the palette say
// how the bitmap is written. Reading and writing use our own .bmp codec.
#include <memory>

#include "platform/graphics/bmp_codec.h"
#include "platform/graphics/color.h"
#include "platform/graphics/graphic.h"

namespace quarnel {

class TImageCanvas;

enum TTransparentMode : quint8 { tmAuto, tmFixed };

class TBitmap : public TGraphic {
  QUARNEL_OBJECT(TBitmap, TGraphic)

 public:
  TBitmap();
  TBitmap(int width, int height, TPixelFormat format = pf24bit);
  ~TBitmap() override;

  bool Empty() const override;
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  // Resizing keeps the pixels at the top left; new pixels are black.
  void SetWidth(int width) override { SetSize(width, Height()); }
  void SetHeight(int height) override { SetSize(Width(), height); }
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  // Converting to a palette format maps every pixel to the nearest palette colour.
  void SetPixelFormat(TPixelFormat format);
  // One bit per pixel, black and white: white pixels stay white, every other colour is black.
  bool Monochrome() const { return pixelFormat_ == pf1bit; }
  void SetMonochrome(bool value);
  const QList<QRgb>& Palette() const { return palette_; }
  void SetPalette(const QList<QRgb>& palette);

  TCanvas& Canvas();
  // The pixels (RGB32, or ARGB32 for a loaded 32-bit bitmap whose fourth byte is kept).
  const QImage& Image() const;
  // Replaces the pixels; a 32-bit pixel format unless the image has a palette format's depth.
  void SetImage(const QImage& image);
  // Direct access to row y (32 bits per pixel); the bitmap counts as changed.
  QRgb* ScanLine(int y);

  // tmAuto takes the colour of the bottom-left pixel.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

  void Draw(TCanvas& canvas, const TRect& dest) const override;
  void LoadFromBytes(const QByteArray& bytes) override;
  QByteArray SaveToBytes() const override;
  QImage ToImage() const override;
  std::unique_ptr<TGraphic> Clone() const override;
  // A bitmap is copied; any other graphic puts itself in (AssignTo) or is drawn into a 24-bit
  // bitmap of its size on white.
  void Assign(const TGraphic& source) override;

 private:
  void Modified();
  void EndPaint() const;
  QImage OpaqueImage() const;

  QImage image_;
  TPixelFormat pixelFormat_ = pf24bit;
  QList<QRgb> palette_;
  int xPelsPerMeter_ = 0;
  int yPelsPerMeter_ = 0;
  QByteArray original_;  // the loaded file while the pixels are unchanged
  TColor transparentColor_ = clDefault;
  TTransparentMode transparentMode_ = tmAuto;
  std::unique_ptr<TImageCanvas> canvas_;
};

}  // namespace quarnel
