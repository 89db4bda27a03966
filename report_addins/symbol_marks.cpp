#include "report_addins/symbol_marks.h"

#include <QFont>
#include <QHash>
#include <QRawFont>

#include "platform/graphics/canvas.h"

namespace quarnel {

namespace {

void SetMarkPen(TCanvas& c, TColor color, int width) {
  c.Pen().SetColor(color);
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(qMax(width, 1));
}

// A bold X filling most of the em square.
void DrawCrossMark(TCanvas& c, int cx, int cy, int em, TColor color) {
  const int half = qMax(em * 3 / 5, 3) / 2;
  SetMarkPen(c, color, em * 3 / 25);
  c.MoveTo(cx - half, cy - half);
  c.LineTo(cx + half, cy + half);
  c.MoveTo(cx + half, cy - half);
  c.LineTo(cx - half, cy + half);
}

// A ring with the digit inside, as the face's circled digits are drawn.
void DrawCircledDigit(TCanvas& c, int cx, int cy, int em, QChar digit, TColor color) {
  const int r = qMax(em * 2 / 5, 3);
  SetMarkPen(c, color, em / 12);
  c.Brush().SetStyle(bsClear);
  c.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
  c.Font().SetName(QStringLiteral("Arial"));
  c.Font().SetStyle(0);
  c.Font().SetColor(color);
  c.Font().SetHeight(-qMax(r * 3 / 2, 4));
  c.SetBkMode(TRANSPARENT);
  const QString text(digit);
  const QSize size = c.TextExtent(text);
  c.TextOut(cx - size.width() / 2, cy - size.height() / 2, text);
}

// An outlined arrow pointing up: a head over a shaft, hollow inside.
void DrawWhiteUpArrow(TCanvas& c, int cx, int cy, int em, TColor color) {
  const int half = qMax(em * 3 / 10, 2);
  const int shaft = qMax(half / 2, 1);
  const int top = cy - qMax(em * 2 / 5, 3), bottom = cy + qMax(em * 2 / 5, 3);
  const int neck = top + half + 1;
  SetMarkPen(c, color, em / 14);
  c.Brush().SetStyle(bsClear);
  c.Polygon({TPoint(cx, top), TPoint(cx + half, neck), TPoint(cx + shaft, neck),
             TPoint(cx + shaft, bottom), TPoint(cx - shaft, bottom), TPoint(cx - shaft, neck),
             TPoint(cx - half, neck)});
}

}  // namespace

bool jqSymbolFaceHasGlyph(int pixelHeight, char16_t code) {
  // Asked at every drawing of a mark; the answer depends on the installed face alone.
  static QHash<int, bool> known;
  const int key = (qMax(pixelHeight, 1) << 16) | code;
  const auto it = known.constFind(key);
  if (it != known.constEnd()) return *it;
  const QString face = QString::fromUtf16(kjqSymbolFace);
  QFont font(face);
  font.setPixelSize(qMax(pixelHeight, 1));
  const QRawFont raw = QRawFont::fromFont(font);
  // A symbol face may hold the character at the private-use code its encoding maps it to.
  const bool has =
      raw.isValid() && raw.familyName().compare(face, Qt::CaseInsensitive) == 0 &&
      (raw.supportsCharacter(QChar(code)) || raw.supportsCharacter(QChar(0xF000 | code)));
  known.insert(key, has);
  return has;
}

bool jqDrawMissingSymbol(TCanvas& c, const TRect& area, int em, char16_t code, TColor color) {
  if (code != 0x88 && code != 0x89 && code != 0xF1 && code != 0xFB) return false;
  if (jqSymbolFaceHasGlyph(em, code)) return false;
  const int cx = (area.Left + area.Right) / 2, cy = (area.Top + area.Bottom) / 2;
  switch (code) {
    case 0xFB:
      DrawCrossMark(c, cx, cy, em, color);
      break;
    case 0x88:
    case 0x89:
      DrawCircledDigit(c, cx, cy, em, QChar(code == 0x88 ? u'8' : u'9'), color);
      break;
    default:
      DrawWhiteUpArrow(c, cx, cy, em, color);
      break;
  }
  c.Pen().SetWidth(1);
  return true;
}

}  // namespace quarnel
