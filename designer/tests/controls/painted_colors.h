#pragma once
// What the painted looks of the controls are checked against: the classic 3-D colours and the
// colour of one pixel.
#include <QColor>
#include <QImage>

#include "platform/graphics/color.h"

namespace quarnel::test {

inline constexpr TColor kFace = RGB(192, 192, 192);
inline constexpr TColor kHighlight = RGB(255, 255, 255);
inline constexpr TColor kShadow = RGB(128, 128, 128);

inline TColor At(const QImage& image, int x, int y) {
  return QColorToColor(QColor::fromRgb(image.pixel(x, y)));
}

}  // namespace quarnel::test
