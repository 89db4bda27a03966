#include "report_export/dotmatrix/dialog_glyphs.h"

#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

namespace quarnel {
namespace {

// A magnifying glass with a plus or a minus in its lens.
QIcon Magnifier(bool larger) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
  p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
  p.setPen(QPen(Qt::black, 1.5));
  p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
  if (larger) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
  return QIcon(pixmap);
}

// A page of text lines with an arrow pointing right: opens or closes the preview beside.
QIcon PreviewPage() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 9, 13);
  for (int y = 4; y <= 11; y += 2) p.drawLine(3, y, 8, y);
  p.setBrush(Qt::darkBlue);
  p.setPen(Qt::NoPen);
  const QPointF arrow[] = {{11, 4}, {15, 8}, {11, 12}};
  p.drawPolygon(arrow, 3);
  return QIcon(pixmap);
}

}  // namespace

QIcon DotMatrixGlyph(TDotMatrixGlyph glyph, const QWidget* owner) {
  switch (glyph) {
    case TDotMatrixGlyph::Open:
      return owner->style()->standardIcon(QStyle::SP_DialogOpenButton, nullptr, owner);
    case TDotMatrixGlyph::Save:
      return owner->style()->standardIcon(QStyle::SP_DialogSaveButton, nullptr, owner);
    case TDotMatrixGlyph::Preview:
      return PreviewPage();
    case TDotMatrixGlyph::Larger:
      return Magnifier(true);
    case TDotMatrixGlyph::Smaller:
      return Magnifier(false);
  }
  return {};
}

}  // namespace quarnel
