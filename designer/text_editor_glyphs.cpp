#include "designer/text_editor_glyphs.h"

#include <QListWidget>
#include <QPainter>
#include <functional>

#include "designer/designer_bitmaps.h"
#include "designer/glyph_colors.h"
#include "designer/speed_button.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {

namespace {

void Text(QPainter& p, const QString& text, int pixelSize, bool italic, const QColor& color) {
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(pixelSize);
  font.setBold(true);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
}

// A small table: header row and grid lines.
void Table(QPainter& p, int x, int y, int w, int h) {
  p.setPen(kBlack);
  p.setBrush(kWhite);
  p.drawRect(x, y, w, h);
  p.fillRect(x + 1, y + 1, w - 1, 2, kNavy);
  for (int ly = y + 5; ly < y + h; ly += 3) p.drawLine(x, ly, x + w, ly);
  p.drawLine(x + w / 2, y + 3, x + w / 2, y + h);
}

void Cylinder(QPainter& p, int x, int y, int w, int h, const QColor& fill) {
  p.setPen(kBlack);
  p.setBrush(fill);
  p.drawRect(x, y + 2, w, h - 4);
  p.drawEllipse(x, y + h - 5, w, 4);
  p.drawEllipse(x, y, w, 4);
}

using Painter = std::function<void(QPainter&)>;

const QHash<QString, Painter>& Painters() {
  static const QHash<QString, Painter> painters = [] {
    QHash<QString, Painter> g;
    g[QStringLiteral("INSEXPRBTN")] = [](QPainter& p) {
      Text(p, QStringLiteral("fx"), 13, true, kNavy);
    };
    g[QStringLiteral("INSDBBTN")] = [](QPainter& p) { Cylinder(p, 2, 1, 11, 14, kYellow); };
    g[QStringLiteral("INSVARBTN")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawRect(1, 3, 13, 10);
      Text(p, QStringLiteral("x"), 12, true, kMaroon);
    };
    g[QStringLiteral("INSFUNCBTN")] = [](QPainter& p) {
      Text(p, QStringLiteral("f"), 14, true, kGreen);
      p.setPen(kBlack);
      p.drawLine(11, 4, 10, 12);
      p.drawLine(14, 4, 15, 12);
    };
    g[QStringLiteral("WORDWRAPBTN")] = [](QPainter& p) {
      p.setPen(kBlack);
      for (int y : {2, 5, 8}) p.drawLine(1, y, 12, y);
      p.drawLine(12, 8, 12, 12);
      p.drawLine(12, 12, 5, 12);
      p.drawLine(5, 12, 7, 10);
      p.drawLine(5, 12, 7, 14);
    };
    g[QStringLiteral("SCRIPTBTN")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawRect(2, 1, 11, 14);
      p.setPen(kNavy);
      for (int y = 4; y <= 12; y += 2) p.drawLine(4 + (y % 4), y, 11, y);
    };
    g[QStringLiteral("CANCELBTN")] = [](QPainter& p) {
      p.setPen(QPen(kMaroon, 2));
      p.drawLine(3, 3, 12, 12);
      p.drawLine(12, 3, 3, 12);
    };
    g[QStringLiteral("OKBTN")] = [](QPainter& p) {
      p.setPen(QPen(kGreen, 2));
      p.drawLine(2, 8, 6, 12);
      p.drawLine(6, 12, 13, 3);
    };
    g[QStringLiteral("EDITTAG")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kYellow);
      p.drawPolygon(
          QPolygon({QPoint(1, 8), QPoint(6, 3), QPoint(14, 3), QPoint(14, 13), QPoint(6, 13)}));
      p.setBrush(kWhite);
      p.drawEllipse(5, 7, 2, 2);
    };
    g[QStringLiteral("FUNCTION")] = [](QPainter& p) {
      Text(p, QStringLiteral("f"), 14, true, kNavy);
    };
    g[QStringLiteral("CATEGORY")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kYellow);
      p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(6, 4), QPoint(7, 6), QPoint(14, 6),
                              QPoint(14, 13), QPoint(1, 13)}));
    };
    g[QStringLiteral("VARIABLE")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kTeal);
      p.drawRect(3, 3, 9, 9);
      p.setPen(kWhite);
      p.drawLine(5, 7, 10, 7);
    };
    g[QStringLiteral("DATASET")] = [](QPainter& p) { Table(p, 1, 2, 13, 11); };
    // A band: a strip across the page with its title tab at the left.
    g[QStringLiteral("BAND")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawRect(1, 4, 13, 8);
      p.fillRect(2, 5, 4, 7, kNavy);
      p.setPen(kTeal);
      p.drawLine(8, 8, 12, 8);
    };
    g[QStringLiteral("FIELD")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawRect(1, 5, 13, 5);
      p.fillRect(2, 6, 4, 4, kNavy);
    };
    return g;
  }();
  return painters;
}

}  // namespace

QImage jqTextEditorGlyph(const QString& name) {
  const auto it = Painters().constFind(name.toUpper());
  return it == Painters().constEnd() ? QImage() : jqPaintToolGlyph(*it);
}

void jqSetTextEditorGlyph(TjqSpeedButton* button, const QString& name) {
  const QImage glyph = jqTextEditorGlyph(name);
  if (glyph.isNull()) return;
  TBitmap bitmap;
  bitmap.SetImage(glyph);
  button->SetGlyph(&bitmap);
}

QImage jqTransparentGlyph(const QImage& glyph) {
  QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
  const QRgb olive = kOlive.rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & 0xFFFFFF) == (olive & 0xFFFFFF)) line[x] = 0;
    }
  }
  return image;
}

TjqGlyphItemDelegate::TjqGlyphItemDelegate(const QImage& glyph, QObject* parent, bool bareFirstRow)
    : QStyledItemDelegate(parent), glyph_(jqTransparentGlyph(glyph)), bareFirstRow_(bareFirstRow) {}

void TjqGlyphItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette& pal = option.palette;
  painter->save();
  painter->fillRect(r, selected ? pal.highlight() : pal.base());
  if (!(bareFirstRow_ && index.row() == 0)) painter->drawImage(r.left() + 2, r.top(), glyph_);
  painter->setPen(selected ? pal.highlightedText().color() : pal.text().color());
  painter->setFont(option.font);
  painter->drawText(QRect(r.left() + 20, r.top() + 1, r.width() - 20, r.height() - 1),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
  if (option.state & QStyle::State_HasFocus) {
    painter->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
    painter->drawRect(r.adjusted(0, 0, -1, -1));
  }
  painter->restore();
}

QSize TjqGlyphItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  return {QStyledItemDelegate::sizeHint(option, index).width() + 20, 16};
}

void jqSetListGlyph(QListWidget* list, const QString& glyphName, bool bareFirstRow) {
  list->setItemDelegate(new TjqGlyphItemDelegate(jqTextEditorGlyph(glyphName), list, bareFirstRow));
}

}  // namespace quarnel
