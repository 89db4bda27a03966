#include "report_addins/editor_glyphs.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>
#include <functional>

#include "designer/designer_bitmaps.h"
#include "designer/speed_button.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {

namespace {

const QColor kBlack(0, 0, 0);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);

using Painter = std::function<void(QPainter&)>;

void Letter(QPainter& p, const QString& text, const QColor& color, bool bold, bool italic) {
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(13);
  font.setBold(bold);
  font.setItalic(italic);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, text);
}

// The chart kinds as the chart editor offers them: line, area, points, bars, horizontal bars
// and pie.
void Axes(QPainter& p) {
  p.setPen(kBlack);
  p.drawLine(1, 1, 1, 14);
  p.drawLine(1, 14, 14, 14);
}

const QHash<QString, Painter>& Painters() {
  static const QHash<QString, Painter> painters = [] {
    QHash<QString, Painter> g;
    // The font dialog: a large and a small A.
    g[QStringLiteral("SPEEDBUTTON1")] = [](QPainter& p) {
      Letter(p, QStringLiteral("A"), kNavy, true, false);
      p.fillRect(2, 13, 12, 2, kRed);
    };
    // An expression: the bracketed field mark.
    g[QStringLiteral("SPEEDBUTTON2")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.drawLine(2, 2, 2, 13);
      p.drawLine(2, 2, 4, 2);
      p.drawLine(2, 13, 4, 13);
      p.drawLine(13, 2, 13, 13);
      p.drawLine(11, 2, 13, 2);
      p.drawLine(11, 13, 13, 13);
      p.fillRect(5, 6, 6, 4, kNavy);
    };
    g[QStringLiteral("BULLETSBUTTON")] = [](QPainter& p) {
      for (int y : {3, 7, 11}) {
        p.fillRect(1, y, 2, 2, kNavy);
        p.fillRect(5, y + 1, 9, 1, kBlack);
      }
    };
    g[QStringLiteral("OKBTN")] = [](QPainter& p) {
      p.setPen(QPen(kGreen, 2));
      p.drawPolyline(QPolygon({QPoint(2, 8), QPoint(6, 12), QPoint(14, 3)}));
    };
    g[QStringLiteral("CANCBTN")] = [](QPainter& p) {
      p.setPen(QPen(kRed, 2));
      p.drawLine(3, 3, 12, 12);
      p.drawLine(12, 3, 3, 12);
    };
    g[QStringLiteral("SB1")] = [](QPainter& p) {
      Axes(p);
      p.setPen(QPen(kRed, 1));
      p.drawPolyline(QPolygon({QPoint(2, 11), QPoint(6, 5), QPoint(9, 9), QPoint(14, 2)}));
    };
    g[QStringLiteral("SB2")] = [](QPainter& p) {
      Axes(p);
      p.setPen(Qt::NoPen);
      p.setBrush(kGreen);
      p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(2, 9), QPoint(6, 4), QPoint(10, 8),
                              QPoint(14, 3), QPoint(14, 13)}));
    };
    g[QStringLiteral("SB3")] = [](QPainter& p) {
      Axes(p);
      for (const QPoint& at : {QPoint(4, 9), QPoint(7, 4), QPoint(10, 10), QPoint(12, 6)})
        p.fillRect(at.x(), at.y(), 2, 2, kBlue);
    };
    g[QStringLiteral("SB4")] = [](QPainter& p) {
      Axes(p);
      p.fillRect(3, 8, 3, 6, kRed);
      p.fillRect(7, 3, 3, 11, kBlue);
      p.fillRect(11, 6, 3, 8, kYellow);
    };
    g[QStringLiteral("SB5")] = [](QPainter& p) {
      Axes(p);
      p.fillRect(2, 2, 6, 3, kRed);
      p.fillRect(2, 6, 11, 3, kBlue);
      p.fillRect(2, 10, 8, 3, kYellow);
    };
    g[QStringLiteral("SB6")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kYellow);
      p.drawEllipse(1, 1, 13, 13);
      p.setBrush(kRed);
      p.drawPie(1, 1, 13, 13, 90 * 16, 120 * 16);
      p.setBrush(kBlue);
      p.drawPie(1, 1, 13, 13, 210 * 16, 90 * 16);
    };
    return g;
  }();
  return painters;
}

// Editor buttons that do what a designer button does, by the designer button's name.
const QHash<QString, QString>& Shared() {
  static const QHash<QString, QString> shared = {
      {QStringLiteral("OPENBUTTON"), QStringLiteral("FileBtn2")},
      {QStringLiteral("SAVEBUTTON"), QStringLiteral("FileBtn3")},
      {QStringLiteral("UNDOBUTTON"), QStringLiteral("UndoB")},
      {QStringLiteral("BOLDBUTTON"), QStringLiteral("FnB1")},
      {QStringLiteral("ITALICBUTTON"), QStringLiteral("FnB2")},
      {QStringLiteral("UNDERLINEBUTTON"), QStringLiteral("FnB3")},
      {QStringLiteral("LEFTALIGN"), QStringLiteral("AlB1")},
      {QStringLiteral("RIGHTALIGN"), QStringLiteral("AlB2")},
      {QStringLiteral("CENTERALIGN"), QStringLiteral("AlB3")},
      {QStringLiteral("HELPBTN"), QStringLiteral("HelpBtn")},
  };
  return shared;
}

}  // namespace

QImage jqEditorGlyph(const QString& buttonName) {
  const QString key = buttonName.toUpper();
  if (const auto it = Shared().constFind(key); it != Shared().constEnd()) return jqToolGlyph(*it);
  const auto it = Painters().constFind(key);
  return it == Painters().constEnd() ? QImage() : jqPaintToolGlyph(*it);
}

bool jqSetEditorGlyph(TjqSpeedButton* button, const QString& buttonName) {
  const QImage image = jqEditorGlyph(buttonName);
  if (image.isNull()) return false;
  TBitmap bitmap;
  bitmap.SetImage(image);
  button->SetGlyph(&bitmap);
  button->SetCaption(QString());
  return true;
}

}  // namespace quarnel
