#pragma once
// TImageList: images of one size kept together (tool buttons, tree icons). Each image carries
// its mask as its alpha channel: fully transparent pixels are outside the image.
#include <QImage>
#include <vector>

#include "platform/rtl/object.h"

namespace quarnel {

class TImageList : public TObject {
  QUARNEL_OBJECT(TImageList, TObject)

 public:
  TImageList(int width, int height) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Count() const { return static_cast<int>(images_.size()); }
  // The image is scaled to the list's size; returns its index.
  int Add(const QImage& image);
  // ARGB32; a null image for an index out of range.
  QImage Image(int index) const;
  void Clear() { images_.clear(); }

 private:
  int width_;
  int height_;
  std::vector<QImage> images_;
};

}  // namespace quarnel
