#include "oracle_direct/sql_editor_glyphs.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <functional>

#include "platform/ui/drawn_icon.h"

namespace quarnel::oradirect {
namespace {

using Paint = std::function<void(QPainter&)>;

const QColor kOutline(40, 40, 40);
const QColor kPaper(Qt::white);
const QColor kGreen(0, 140, 0);
const QColor kRed(200, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kYellow(240, 200, 60);

void Sheet(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kOutline, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
}

void Lines(QPainter& p, qreal left, qreal right, qreal top, int count) {
  p.setPen(QPen(QColor(120, 120, 120), 1));
  for (int i = 0; i < count; ++i) p.drawLine(QPointF(left, top + 2 * i), QPointF(right, top + 2 * i));
}

void Printer(QPainter& p, const QRectF& page) {
  Sheet(p, page);
  p.setPen(QPen(kOutline, 1));
  p.setBrush(QColor(190, 190, 190));
  p.drawRect(QRectF(1.5, 8.5, 13, 5));
  p.setBrush(kGreen);
  p.drawRect(QRectF(11.5, 10, 1.5, 1.5));
}

void Triangle(QPainter& p, const QColor& color, const QRectF& r) {
  p.setPen(QPen(color.darker(140), 1));
  p.setBrush(color);
  p.drawPolygon(QPolygonF({r.topLeft(), QPointF(r.right(), r.center().y()), r.bottomLeft()}));
}

void Letters(QPainter& p, const QString& text, const QColor& color, int pixelSize, bool bold) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, text);
}

const QHash<QString, Paint>& Painters() {
  static const QHash<QString, Paint> painters = {
      // A key.
      {QStringLiteral("LogonBtn"),
       [](QPainter& p) {
         p.setPen(QPen(QColor(150, 110, 0), 2));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QRectF(2, 2, 6, 6));
         p.drawLine(QPointF(7, 7), QPointF(14, 14));
         p.drawLine(QPointF(12, 12), QPointF(14, 10));
         p.drawLine(QPointF(10, 10), QPointF(11.5, 8.5));
       }},
      // Run: a green arrow head.
      {QStringLiteral("ExecuteBtn"), [](QPainter& p) { Triangle(p, kGreen, QRectF(3.5, 2.5, 10, 11)); }},
      // Describe: a table's header and rows under a magnifier.
      {QStringLiteral("DescribeBtn"),
       [](QPainter& p) {
         Sheet(p, QRectF(0.5, 0.5, 12, 11));
         p.fillRect(QRectF(1, 1, 11, 3), kNavy);
         Lines(p, 2, 11, 6, 3);
         p.setPen(QPen(kOutline, 1.5));
         p.setBrush(QColor(200, 230, 255));
         p.drawEllipse(QRectF(7, 7, 5.5, 5.5));
         p.drawLine(QPointF(12, 12), QPointF(15, 15));
       }},
      // Bind variables: ":x".
      {QStringLiteral("VariablesBtn"),
       [](QPainter& p) { Letters(p, QStringLiteral(":x"), kNavy, 13, true); }},
      {QStringLiteral("HelpBtn"), [](QPainter& p) { Letters(p, QStringLiteral("?"), kNavy, 15, true); }},
      {QStringLiteral("LoadBtn"), PaintOpenFolder},
      {QStringLiteral("SaveBtn"), PaintDisk},
      {QStringLiteral("PrintBtn1"), [](QPainter& p) { Printer(p, QRectF(4.5, 0.5, 7, 9)); }},
      {QStringLiteral("PrintBtn2"), [](QPainter& p) { Printer(p, QRectF(2.5, 3.5, 11, 6)); }},
      // Preferences: a gear.
      {QStringLiteral("SetupBtn"),
       [](QPainter& p) {
         p.translate(8, 8);
         p.setPen(Qt::NoPen);
         p.setBrush(QColor(90, 90, 90));
         for (int i = 0; i < 8; ++i) {
           p.drawRect(QRectF(-1.5, -7.5, 3, 4));
           p.rotate(45);
         }
         p.setPen(QPen(QColor(90, 90, 90), 2.5));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QPointF(0, 0), 4, 4);
       }},
      // Break: a red stop sign.
      {QStringLiteral("BreakBtn"),
       [](QPainter& p) {
         p.setPen(QPen(kRed.darker(140), 1));
         p.setBrush(kRed);
         p.drawPolygon(QPolygonF({QPointF(5, 1.5), QPointF(11, 1.5), QPointF(14.5, 5),
                                  QPointF(14.5, 11), QPointF(11, 14.5), QPointF(5, 14.5),
                                  QPointF(1.5, 11), QPointF(1.5, 5)}));
         p.fillRect(QRectF(4, 7, 8, 2), Qt::white);
       }},
      // Hand over to the tool: a sheet with an arrow leaving it.
      {QStringLiteral("ExportBtn"),
       [](QPainter& p) {
         Sheet(p, QRectF(0.5, 0.5, 9, 13));
         Lines(p, 2, 8, 3, 5);
         p.setPen(QPen(kNavy, 2));
         p.drawLine(QPointF(6, 9), QPointF(13, 9));
         p.setPen(Qt::NoPen);
         p.setBrush(kNavy);
         p.drawPolygon(QPolygonF({QPointF(12, 5.5), QPointF(16, 9), QPointF(12, 12.5)}));
       }},
      // Run in the query tool: a sheet with a green arrow head.
      {QStringLiteral("KSBtn"),
       [](QPainter& p) {
         Sheet(p, QRectF(0.5, 0.5, 11, 14));
         Lines(p, 2, 10, 3, 3);
         Triangle(p, kGreen, QRectF(7.5, 7.5, 8, 8));
       }},
      // Accept: a green check mark.
      {QStringLiteral("OkayBtn"),
       [](QPainter& p) {
         p.setPen(QPen(kGreen, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
         p.setBrush(Qt::NoBrush);
         p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6, 12.5), QPointF(13.5, 3.5)}));
       }},
      // Exit: an open door.
      {QStringLiteral("ExitBtn"),
       [](QPainter& p) {
         p.setPen(QPen(kOutline, 1));
         p.setBrush(QColor(60, 60, 60));
         p.drawRect(QRectF(3.5, 0.5, 9, 15));
         p.setBrush(QColor(160, 90, 30));
         p.drawPolygon(QPolygonF({QPointF(3.5, 0.5), QPointF(9.5, 2.5), QPointF(9.5, 15.5),
                                  QPointF(3.5, 15.5)}));
         p.fillRect(QRectF(7.5, 8, 1, 1.5), kYellow);
       }},
  };
  return painters;
}

}  // namespace

QIcon SQLEditorGlyph(const QString& buttonName) {
  const auto found = Painters().find(buttonName);
  return found == Painters().end() ? QIcon() : DrawnIcon(found.value());
}

}  // namespace quarnel::oradirect
