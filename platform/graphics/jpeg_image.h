#pragma once
// TJPEGImage: a JPEG picture over libjpeg-turbo. The file bytes are kept and written back as
// they were; a picture assigned from another graphic is encoded with CompressionQuality when
// it is saved (or at Compress).
#include "platform/graphics/graphic.h"

namespace quarnel {

class TJPEGImage : public TGraphic {
  QUARNEL_OBJECT(TJPEGImage, TGraphic)

 public:
  TJPEGImage();
  ~TJPEGImage() override;

  bool Empty() const override;
  int Width() const override;
  int Height() const override;

  // 1..100, 90 by default.
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality);
  // Grayscale decodes and encodes one channel.
  bool Grayscale() const { return grayscale_; }
  void SetGrayscale(bool value);
  bool ProgressiveEncoding() const { return progressive_; }
  void SetProgressiveEncoding(bool value) { progressive_ = value; }

  void Draw(TCanvas& canvas, const TRect& dest) const override;
  // Decodes the whole file to check it; corrupt or truncated data, or a picture larger than
  // 64 megapixels, raises EInvalidGraphic with a Russian text and leaves the picture as it was.
  void LoadFromBytes(const QByteArray& bytes) override;
  QByteArray SaveToBytes() const override;
  QImage ToImage() const override;
  std::unique_ptr<TGraphic> Clone() const override;
  // Another JPEG is copied with its bytes; any other graphic gives its pixels, encoded later.
  void Assign(const TGraphic& source) override;
  // Encodes the pixels now with the current settings; the result becomes the kept bytes.
  void Compress();

 private:
  void Decode() const;

  QByteArray data_;
  mutable QImage image_;  // decoded on demand
  int width_ = 0;
  int height_ = 0;
  int quality_ = 90;
  bool grayscale_ = false;
  bool progressive_ = false;
};

// The codec itself, for the picture class and for the image exports.
// Decode raises EInvalidGraphic; the image is RGB32.
QImage DecodeJpeg(const QByteArray& bytes, bool grayscale);
QByteArray EncodeJpeg(const QImage& image, int quality, bool grayscale, bool progressive);

}  // namespace quarnel
