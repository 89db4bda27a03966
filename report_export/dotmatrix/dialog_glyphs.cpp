#include "report_export/dotmatrix/dialog_glyphs.h"

#include <QPainter>

#include "platform/ui/drawn_icon.h"

namespace quarnel {
namespace {

// A magnifying glass with a plus or a minus in its lens.
void PaintMagnifier(QPainter& p, bool larger) {
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
  if (larger) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
}

// A page of text lines with an arrow pointing right: opens or closes the preview beside.
void PaintPreviewPage(QPainter& p) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 9, 13));
  for (int y = 4; y <= 12; y += 2) p.drawLine(QPointF(3.5, y + 0.5), QPointF(8.5, y + 0.5));
  p.setBrush(Qt::darkBlue);
  p.setPen(Qt::NoPen);
  const QPointF arrow[] = {{11, 4}, {15, 8}, {11, 12}};
  p.drawPolygon(arrow, 3);
}

}  // namespace

QIcon DotMatrixGlyph(TDotMatrixGlyph glyph) {
  switch (glyph) {
    case TDotMatrixGlyph::Open:
      return DrawnIcon(PaintOpenFolder);
    case TDotMatrixGlyph::Save:
      return DrawnIcon(PaintDisk);
    case TDotMatrixGlyph::Preview:
      return DrawnIcon(PaintPreviewPage);
    case TDotMatrixGlyph::Larger:
      return DrawnIcon([](QPainter& p) { PaintMagnifier(p, true); });
    case TDotMatrixGlyph::Smaller:
      return DrawnIcon([](QPainter& p) { PaintMagnifier(p, false); });
  }
  return {};
}

}  // namespace quarnel
