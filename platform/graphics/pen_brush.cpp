#include "platform/graphics/pen_brush.h"

#include "platform/graphics/bitmap.h"

namespace quarnel {

void TPen::Changed() {
  if (OnChange) OnChange();
}

void TPen::SetColor(TColor color) {
  if (data_.Color == color) return;
  data_.Color = color;
  Changed();
}

void TPen::SetWidth(int width) {
  if (width < 0 || data_.Width == width) return;
  data_.Width = width;
  Changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (data_.Style == style) return;
  data_.Style = style;
  Changed();
}

void TPen::SetMode(TPenMode mode) {
  if (data_.Mode == mode) return;
  data_.Mode = mode;
  Changed();
}

void TPen::SetData(const TPenData& data) {
  if (data_ == data) return;
  data_ = data;
  Changed();
}

void TBrush::Changed() {
  if (OnChange) OnChange();
}

void TBrush::SetColor(TColor color) {
  if (data_.Color == color && data_.Style == bsSolid && data_.Pattern.isNull()) return;
  data_.Color = color;
  data_.Pattern = QImage();
  if (data_.Style == bsClear) data_.Style = bsSolid;
  Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (data_.Style == style) return;
  data_.Style = style;
  if (style == bsClear) data_.Pattern = QImage();
  Changed();
}

void TBrush::SetBitmap(const TBitmap* bitmap) {
  SetPattern(bitmap && !bitmap->Empty() ? bitmap->Image() : QImage());
}

void TBrush::SetPattern(const QImage& pattern) {
  QImage cut;
  if (!pattern.isNull())
    cut = pattern.copy(0, 0, qMin(8, pattern.width()), qMin(8, pattern.height()))
              .convertToFormat(QImage::Format_RGB32);
  data_.Pattern = cut;
  if (!cut.isNull()) data_.Style = bsSolid;
  Changed();
}

void TBrush::SetData(const TBrushData& data) {
  if (data_ == data) return;
  data_ = data;
  Changed();
}

}  // namespace quarnel
