#pragma once
// TIcon: an icon file (.ico). The bytes are kept as loaded; the picture shown is the image of
// the standard icon size (32 x 32) with the most colours, else the largest one. Images are
// device-independent bitmaps with an AND mask, or PNG.
#include "platform/graphics/graphic.h"

namespace quarnel {

class TIcon : public TGraphic {
  QUARNEL_OBJECT(TIcon, TGraphic)

 public:
  TIcon();
  ~TIcon() override;

  bool Empty() const override { return image_.isNull(); }
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  // An icon's size follows its data: EInvalidGraphicOperation "Cannot change the size of an
  // icon".
  void SetWidth(int width) override;
  void SetHeight(int height) override;

  void Draw(TCanvas& canvas, const TRect& dest) const override;
  // Raises EInvalidGraphic "Icon image is not valid (...)" and keeps the old icon on bad data.
  void LoadFromBytes(const QByteArray& bytes) override;
  QByteArray SaveToBytes() const override { return data_; }
  QImage ToImage() const override { return image_; }
  std::unique_ptr<TGraphic> Clone() const override;

  // The number of images in the file.
  int ImageCount() const { return imageCount_; }

 private:
  QByteArray data_;
  QImage image_;  // ARGB32, transparent where the mask says so
  int imageCount_ = 0;
};

}  // namespace quarnel
