#include "designer/designer_bitmaps.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>
#include <functional>

#include "designer/glyph_colors.h"
#include "engine/model/globals.h"
#include "platform/graphics/bitmap.h"

namespace quarnel {

namespace {

QImage Draw(int width, int height, const QColor& background,
            const std::function<void(QPainter&)>& paint) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(background);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  paint(p);
  return image;
}

QImage Glyph(const std::function<void(QPainter&)>& paint) { return Draw(16, 16, kOlive, paint); }

void Letter(QPainter& p, const QString& text, bool bold, bool italic, bool underline,
            const QColor& color = kBlack) {
  QFont font(QStringLiteral("Liberation Serif"));
  font.setPixelSize(13);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  p.setFont(font);
  p.setPen(color);
  p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, text);
}

void Lines(QPainter& p, const QList<int>& lefts, const QList<int>& rights) {
  p.setPen(kBlack);
  for (int i = 0; i < lefts.size(); ++i) p.drawLine(lefts[i], 3 + i * 3, rights[i], 3 + i * 3);
}

void Sheet(QPainter& p, int x, int y, int w, int h) {
  p.setPen(kBlack);
  p.setBrush(kWhite);
  p.drawRect(x, y, w, h);
}

void FrameSide(QPainter& p, int side) {
  p.setPen(QPen(kGray, 1, Qt::DotLine));
  p.setBrush(Qt::NoBrush);
  p.drawRect(2, 2, 11, 11);
  p.setPen(QPen(kBlack, 2));
  switch (side) {
    case 0:
      p.drawLine(2, 2, 13, 2);
      break;
    case 1:
      p.drawLine(2, 2, 2, 13);
      break;
    case 2:
      p.drawLine(2, 13, 13, 13);
      break;
    case 3:
      p.drawLine(13, 2, 13, 13);
      break;
    case 4:
      p.drawRect(2, 2, 11, 11);
      break;
    default:
      break;
  }
}

void Arrow(QPainter& p, bool right) {
  p.setPen(QPen(kNavy, 2));
  p.setBrush(Qt::NoBrush);
  p.drawArc(3, 4, 10, 9, right ? 0 : 180 * 16, right ? 180 * 16 : -180 * 16);
  p.setPen(Qt::NoPen);
  p.setBrush(kNavy);
  if (right) {
    p.drawPolygon(QPolygon({QPoint(10, 8), QPoint(15, 8), QPoint(13, 12)}));
  } else {
    p.drawPolygon(QPolygon({QPoint(0, 8), QPoint(6, 8), QPoint(2, 12)}));
  }
}

void AlignBars(QPainter& p, int kind) {
  p.setPen(kBlack);
  p.setBrush(kGray);
  switch (kind) {
    case 1:
      p.drawLine(2, 1, 2, 14);
      p.drawRect(3, 3, 8, 3);
      p.drawRect(3, 9, 11, 3);
      break;
    case 2:
      p.drawLine(8, 1, 8, 14);
      p.drawRect(4, 3, 8, 3);
      p.drawRect(2, 9, 12, 3);
      break;
    case 3:
      p.drawRect(1, 1, 14, 14);
      p.drawRect(5, 6, 6, 4);
      break;
    case 4:
      p.drawRect(1, 5, 3, 6);
      p.drawRect(7, 5, 3, 6);
      p.drawRect(12, 5, 3, 6);
      break;
    case 5:
      p.drawLine(13, 1, 13, 14);
      p.drawRect(4, 3, 8, 3);
      p.drawRect(1, 9, 11, 3);
      break;
    case 6:
      p.drawLine(1, 2, 14, 2);
      p.drawRect(3, 3, 3, 8);
      p.drawRect(9, 3, 3, 11);
      break;
    case 7:
      p.drawLine(1, 8, 14, 8);
      p.drawRect(3, 4, 3, 8);
      p.drawRect(9, 2, 3, 12);
      break;
    case 8:
      p.drawRect(1, 1, 14, 14);
      p.drawRect(6, 5, 4, 6);
      break;
    case 9:
      p.drawRect(5, 1, 6, 3);
      p.drawRect(5, 7, 6, 3);
      p.drawRect(5, 12, 6, 3);
      break;
    case 10:
      p.drawLine(1, 13, 14, 13);
      p.drawRect(3, 4, 3, 8);
      p.drawRect(9, 1, 3, 11);
      break;
    default:
      break;
  }
}

using Painter = std::function<void(QPainter&)>;

const QHash<QString, Painter>& Glyphs() {
  static const QHash<QString, Painter> glyphs = [] {
    QHash<QString, Painter> g;
    g[QStringLiteral("FILEBTN1")] = [](QPainter& p) { Sheet(p, 3, 1, 9, 13); };
    g[QStringLiteral("FILEBTN2")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(QColor(255, 255, 0));
      p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(6, 4), QPoint(7, 6), QPoint(14, 6),
                              QPoint(14, 13), QPoint(1, 13)}));
    };
    g[QStringLiteral("FILEBTN3")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kNavy);
      p.drawRect(1, 1, 13, 13);
      p.fillRect(4, 2, 8, 5, kWhite);
      p.fillRect(5, 10, 6, 4, kGray);
    };
    g[QStringLiteral("FILEBTN4")] = [](QPainter& p) {
      Sheet(p, 1, 1, 9, 12);
      p.setPen(QPen(kNavy, 2));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(6, 6, 6, 6);
      p.drawLine(12, 12, 14, 14);
    };
    g[QStringLiteral("CUTB")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.drawLine(4, 1, 10, 10);
      p.drawLine(11, 1, 5, 10);
      p.setPen(kNavy);
      p.drawEllipse(1, 10, 4, 4);
      p.drawEllipse(10, 10, 4, 4);
    };
    g[QStringLiteral("COPYB")] = [](QPainter& p) {
      Sheet(p, 1, 1, 8, 10);
      Sheet(p, 6, 4, 8, 10);
    };
    g[QStringLiteral("PSTB")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(QColor(128, 64, 0));
      p.drawRect(1, 2, 10, 12);
      Sheet(p, 6, 5, 8, 9);
    };
    g[QStringLiteral("UNDOB")] = [](QPainter& p) { Arrow(p, false); };
    g[QStringLiteral("REDOB")] = [](QPainter& p) { Arrow(p, true); };
    g[QStringLiteral("ZB1")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kGray);
      p.drawRect(5, 5, 9, 9);
      p.setBrush(kWhite);
      p.drawRect(1, 1, 9, 9);
    };
    g[QStringLiteral("ZB2")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawRect(1, 1, 9, 9);
      p.setBrush(kGray);
      p.drawRect(5, 5, 9, 9);
    };
    g[QStringLiteral("SELALLB")] = [](QPainter& p) {
      p.setPen(QPen(kBlack, 1, Qt::DotLine));
      p.drawRect(1, 1, 13, 13);
      p.fillRect(4, 4, 3, 3, kNavy);
      p.fillRect(9, 9, 3, 3, kNavy);
    };
    g[QStringLiteral("PGB1")] = [](QPainter& p) {
      Sheet(p, 1, 1, 9, 12);
      p.setPen(QPen(QColor(0, 128, 0), 2));
      p.drawLine(11, 10, 15, 10);
      p.drawLine(13, 8, 13, 12);
    };
    g[QStringLiteral("PGB2")] = [](QPainter& p) {
      Sheet(p, 1, 1, 9, 12);
      p.setPen(QPen(kRed, 2));
      p.drawLine(10, 8, 14, 12);
      p.drawLine(14, 8, 10, 12);
    };
    g[QStringLiteral("PGB3")] = [](QPainter& p) {
      Sheet(p, 1, 1, 9, 12);
      p.setPen(kNavy);
      p.drawLine(3, 4, 8, 4);
      p.drawLine(3, 7, 8, 7);
      p.drawLine(3, 10, 8, 10);
    };
    g[QStringLiteral("PGB4")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(QColor(192, 192, 192));
      p.drawRect(1, 2, 13, 11);
      p.fillRect(2, 3, 12, 2, kNavy);
    };
    g[QStringLiteral("GB1")] = [](QPainter& p) {
      for (int x = 1; x < 16; x += 3)
        for (int y = 1; y < 16; y += 3) p.fillRect(x, y, 1, 1, kBlack);
    };
    g[QStringLiteral("GB2")] = [](QPainter& p) {
      for (int x = 1; x < 16; x += 3)
        for (int y = 1; y < 16; y += 3) p.fillRect(x, y, 1, 1, kBlack);
      p.setPen(kNavy);
      p.setBrush(Qt::NoBrush);
      p.drawRect(4, 4, 6, 6);
    };
    g[QStringLiteral("GB3")] = [](QPainter& p) {
      for (int x = 1; x < 16; x += 3)
        for (int y = 1; y < 16; y += 3) p.fillRect(x, y, 1, 1, kBlack);
      p.fillRect(4, 4, 7, 7, kNavy);
    };
    g[QStringLiteral("HELPBTN")] = [](QPainter& p) {
      Letter(p, QStringLiteral("?"), true, false, false, kNavy);
    };
    g[QStringLiteral("EXITB")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(QColor(128, 64, 0));
      p.drawRect(3, 1, 9, 14);
      p.fillRect(9, 8, 2, 2, QColor(255, 255, 0));
    };
    g[QStringLiteral("ALB1")] = [](QPainter& p) { Lines(p, {1, 1, 1, 1}, {14, 9, 12, 7}); };
    g[QStringLiteral("ALB2")] = [](QPainter& p) { Lines(p, {1, 6, 3, 8}, {14, 14, 14, 14}); };
    g[QStringLiteral("ALB3")] = [](QPainter& p) { Lines(p, {1, 4, 2, 5}, {14, 11, 13, 10}); };
    g[QStringLiteral("ALB8")] = [](QPainter& p) { Lines(p, {1, 1, 1, 1}, {14, 14, 14, 8}); };
    g[QStringLiteral("ALB4")] = [](QPainter& p) {
      p.save();
      p.translate(0, 16);
      p.rotate(-90);
      Letter(p, QStringLiteral("ab"), false, false, false);
      p.restore();
    };
    g[QStringLiteral("ALB5")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.drawLine(1, 1, 14, 1);
      p.drawLine(1, 14, 14, 14);
      Lines(p, {5}, {10});
      p.drawLine(4, 7, 11, 7);
    };
    g[QStringLiteral("ALB6")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.drawLine(1, 1, 14, 1);
      p.drawLine(4, 4, 11, 4);
      p.drawLine(4, 6, 11, 6);
    };
    g[QStringLiteral("ALB7")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.drawLine(1, 14, 14, 14);
      p.drawLine(4, 9, 11, 9);
      p.drawLine(4, 11, 11, 11);
    };
    g[QStringLiteral("FNB1")] = [](QPainter& p) {
      Letter(p, QStringLiteral("B"), true, false, false);
    };
    g[QStringLiteral("FNB2")] = [](QPainter& p) {
      Letter(p, QStringLiteral("I"), false, true, false);
    };
    g[QStringLiteral("FNB3")] = [](QPainter& p) {
      Letter(p, QStringLiteral("U"), false, false, true);
    };
    g[QStringLiteral("HLB1")] = [](QPainter& p) {
      p.fillRect(1, 3, 14, 10, QColor(255, 255, 0));
      Letter(p, QStringLiteral("ab"), true, false, false, kRed);
    };
    g[QStringLiteral("JQB1")] = [](QPainter& p) { FrameSide(p, 0); };
    g[QStringLiteral("JQB2")] = [](QPainter& p) { FrameSide(p, 1); };
    g[QStringLiteral("JQB3")] = [](QPainter& p) { FrameSide(p, 2); };
    g[QStringLiteral("JQB4")] = [](QPainter& p) { FrameSide(p, 3); };
    g[QStringLiteral("JQB5")] = [](QPainter& p) { FrameSide(p, 4); };
    g[QStringLiteral("JQB6")] = [](QPainter& p) { FrameSide(p, 5); };
    g[QStringLiteral("STB1")] = [](QPainter& p) {
      p.setPen(QPen(kBlack, 1, Qt::SolidLine));
      p.drawLine(1, 3, 14, 3);
      p.setPen(QPen(kBlack, 1, Qt::DashLine));
      p.drawLine(1, 7, 14, 7);
      p.setPen(QPen(kBlack, 1, Qt::DotLine));
      p.drawLine(1, 11, 14, 11);
    };
    g[QStringLiteral("OB1")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kWhite);
      p.drawPolygon(QPolygon({QPoint(4, 1), QPoint(4, 13), QPoint(7, 10), QPoint(10, 15),
                              QPoint(12, 14), QPoint(9, 9), QPoint(13, 9)}));
    };
    g[QStringLiteral("OB2")] = [](QPainter& p) {
      Sheet(p, 1, 2, 13, 11);
      Letter(p, QStringLiteral("A"), true, false, false, kNavy);
    };
    g[QStringLiteral("OB3")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(QColor(192, 192, 192));
      p.drawRect(1, 4, 13, 7);
      p.fillRect(2, 5, 12, 2, kWhite);
    };
    g[QStringLiteral("OB4")] = [](QPainter& p) {
      Sheet(p, 1, 2, 13, 11);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 128, 0));
      p.drawPolygon(
          QPolygon({QPoint(2, 12), QPoint(6, 6), QPoint(9, 10), QPoint(11, 8), QPoint(14, 12)}));
      p.fillRect(10, 4, 2, 2, kRed);
    };
    g[QStringLiteral("OB5")] = [](QPainter& p) {
      Sheet(p, 1, 1, 13, 13);
      Sheet(p, 4, 5, 7, 6);
    };
    g[QStringLiteral("OB6")] = [](QPainter& p) {
      p.setPen(QPen(kBlack, 2));
      p.drawLine(2, 13, 13, 2);
    };
    for (int i = 1; i <= 10; ++i) {
      g[QStringLiteral("ALIGN") + QString::number(i)] = [i](QPainter& p) { AlignBars(p, i); };
    }
    const auto frameStyle = [](Qt::PenStyle style, int width) {
      return [style, width](QPainter& p) {
        p.setPen(QPen(kBlack, width, style));
        p.drawLine(1, 8, 14, 8);
      };
    };
    g[QStringLiteral("JQSPEEDBUTTON1")] = frameStyle(Qt::SolidLine, 1);
    g[QStringLiteral("JQSPEEDBUTTON2")] = frameStyle(Qt::DashLine, 1);
    g[QStringLiteral("JQSPEEDBUTTON3")] = frameStyle(Qt::DotLine, 1);
    g[QStringLiteral("JQSPEEDBUTTON4")] = frameStyle(Qt::DashDotLine, 1);
    g[QStringLiteral("JQSPEEDBUTTON5")] = frameStyle(Qt::DashDotDotLine, 1);
    g[QStringLiteral("JQSPEEDBUTTON6")] = [](QPainter& p) {
      p.setPen(kBlack);
      p.drawLine(1, 6, 14, 6);
      p.drawLine(1, 9, 14, 9);
    };
    return g;
  }();
  return glyphs;
}

std::unique_ptr<TBitmap> ToBitmap(const QImage& image) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetImage(image);
  return bitmap;
}

QImage Badge(const QColor& color, const QString& text) {
  return Draw(8, 8, kWhite, [&](QPainter& p) {
    p.setPen(kBlack);
    p.setBrush(color);
    p.drawRect(0, 0, 7, 7);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 8, 8), Qt::AlignCenter, text);
  });
}

const char* const kResourceNames[] = {"JQ_PENCIL",     "JQ_SCRIPT", "JQ_HIGHLIGHT",
                                      "JQ_BOLD",       "JQ_ITALIC", "JQ_UNDRLINE",
                                      "FTRUETYPE_FNT", "JQ_CHECK",  "JQ_RADIO"};

}  // namespace

QImage jqPaintToolGlyph(const std::function<void(QPainter&)>& paint) { return Glyph(paint); }

QImage jqToolGlyph(const QString& buttonName) {
  const auto it = Glyphs().constFind(buttonName.toUpper());
  return it == Glyphs().constEnd() ? QImage() : Glyph(*it);
}

QImage jqColorGlyphStrip() {
  QImage strip(96, 16, QImage::Format_RGB32);
  strip.fill(kOlive);
  QPainter p(&strip);
  for (int slot = 0; slot < 3; ++slot) {
    for (int half = 0; half < 2; ++half) {
      const int x = slot * 32 + half * 16;
      const QColor ink = half == 0 ? kBlack : kGray;
      p.setPen(ink);
      if (slot == 0) {
        QFont font(QStringLiteral("Liberation Serif"));
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(x, 0, 16, 12), Qt::AlignCenter, QStringLiteral("A"));
      } else if (slot == 1) {
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(
            QPolygon({QPoint(x + 3, 5), QPoint(x + 8, 0), QPoint(x + 13, 5), QPoint(x + 8, 10)}));
      } else {
        p.setBrush(Qt::NoBrush);
        p.drawRect(x + 2, 1, 11, 9);
      }
      // The colour bar: pure red, replaced by the colour.
      p.fillRect(x + 1, 12, 14, 3, half == 0 ? kRed : kGray);
    }
  }
  return strip;
}

QImage jqInsertFieldsIcon() {
  return Draw(16, 16, kOlive, [](QPainter& p) {
    Sheet(p, 1, 1, 13, 13);
    p.fillRect(3, 4, 4, 2, kNavy);
    p.fillRect(8, 4, 5, 2, kGray);
    p.fillRect(3, 8, 4, 2, kNavy);
    p.fillRect(8, 8, 5, 2, kGray);
  });
}

QImage jqPencilCursor() {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(kBlack);
  p.setBrush(QColor(255, 255, 0));
  p.drawPolygon(
      QPolygon({QPoint(0, 15), QPoint(2, 10), QPoint(11, 1), QPoint(14, 4), QPoint(5, 13)}));
  p.drawLine(2, 10, 5, 13);
  return image;
}

QString jqToolGlyphResource(const QString& buttonName) {
  return QStringLiteral("JQ_TB_") + buttonName.toUpper();
}

void jqRegisterDesignerBitmaps() {
  for (auto it = Glyphs().constBegin(); it != Glyphs().constEnd(); ++it) {
    const Painter paint = it.value();
    jqRegisterBitmapResource(jqToolGlyphResource(it.key()),
                             [paint] { return ToBitmap(Glyph(paint)); });
  }
  jqRegisterBitmapResource(QStringLiteral("JQ_PENCIL"), [] { return ToBitmap(jqPencilCursor()); });
  jqRegisterBitmapResource(QStringLiteral("JQ_SCRIPT"), [] {
    return ToBitmap(Badge(QColor(255, 255, 0), QStringLiteral("S")));
  });
  jqRegisterBitmapResource(QStringLiteral("JQ_HIGHLIGHT"),
                           [] { return ToBitmap(Badge(QColor(0, 255, 0), QStringLiteral("H"))); });
  jqRegisterBitmapResource(QStringLiteral("JQ_BOLD"),
                           [] { return ToBitmap(jqToolGlyph(QStringLiteral("FnB1"))); });
  jqRegisterBitmapResource(QStringLiteral("JQ_ITALIC"),
                           [] { return ToBitmap(jqToolGlyph(QStringLiteral("FnB2"))); });
  jqRegisterBitmapResource(QStringLiteral("JQ_UNDRLINE"),
                           [] { return ToBitmap(jqToolGlyph(QStringLiteral("FnB3"))); });
  // Checked menu items: a tick, and a dot for radio items.
  jqRegisterBitmapResource(QStringLiteral("JQ_CHECK"), [] {
    return ToBitmap(Glyph([](QPainter& p) {
      p.setPen(QPen(kBlack, 2));
      p.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    }));
  });
  jqRegisterBitmapResource(QStringLiteral("JQ_RADIO"), [] {
    return ToBitmap(Glyph([](QPainter& p) {
      p.setPen(kBlack);
      p.setBrush(kBlack);
      p.drawEllipse(QRect(5, 5, 6, 6));
    }));
  });
  jqRegisterBitmapResource(QStringLiteral("FTRUETYPE_FNT"), [] {
    return ToBitmap(Draw(12, 12, kOlive, [](QPainter& p) {
      QFont font(QStringLiteral("Liberation Serif"));
      font.setPixelSize(10);
      font.setBold(true);
      p.setFont(font);
      p.setPen(kGray);
      p.drawText(QRect(0, 0, 9, 10), Qt::AlignCenter, QStringLiteral("T"));
      p.setPen(kBlack);
      p.drawText(QRect(3, 2, 9, 10), Qt::AlignCenter, QStringLiteral("T"));
    }));
  });
}

void jqUnregisterDesignerBitmaps() {
  for (const QString& name : Glyphs().keys()) {
    jqRegisterBitmapResource(jqToolGlyphResource(name), TjqBitmapFactory());
  }
  for (const char* name : kResourceNames) {
    jqRegisterBitmapResource(QLatin1String(name), TjqBitmapFactory());
  }
}

}  // namespace quarnel
