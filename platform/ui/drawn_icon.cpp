#include "platform/ui/drawn_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace quarnel {
namespace {

const QColor kOutline(40, 40, 40);
const QColor kYellow(240, 200, 60);

}  // namespace

QIcon DrawnIcon(const std::function<void(QPainter&)>& paint) {
  QIcon icon;
  for (const int side : {16, 20, 24, 32}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);
    paint(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

void PaintOpenFolder(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kYellow.darker(115));
  p.drawPolygon(QPolygonF({QPointF(0.5, 3.5), QPointF(5.5, 3.5), QPointF(6.5, 4.5),
                           QPointF(12.5, 4.5), QPointF(12.5, 13.5), QPointF(0.5, 13.5)}));
  p.setBrush(kYellow);
  p.drawPolygon(QPolygonF(
      {QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 13.5), QPointF(0.5, 13.5)}));
}

void PaintDisk(QPainter& p) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(0, 0, 128));
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 1.5, 9, 6));
  p.setBrush(QColor(190, 190, 190));
  p.drawRect(QRectF(4.5, 10.5, 7, 4));
}

}  // namespace quarnel
