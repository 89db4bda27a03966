#include "platform/graphics/image_list.h"

namespace quarnel {

int TImageList::Add(const QImage& image) {
  QImage stored = image.convertToFormat(QImage::Format_ARGB32);
  if (stored.width() != width_ || stored.height() != height_) {
    stored = stored.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  images_.push_back(stored);
  return Count() - 1;
}

QImage TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return QImage();
  return images_[static_cast<size_t>(index)];
}

}  // namespace quarnel
