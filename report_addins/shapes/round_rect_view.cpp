#include "report_addins/shapes/round_rect_view.h"

#include <cmath>

#include "engine/model/globals.h"
#include "engine/model/stream_utils.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/region.h"
#include "platform/rtl/streams.h"
#include "report_addins/addin_module.h"
#include "report_addins/shapes/round_rect_form.h"

namespace quarnel {

namespace {

std::unique_ptr<TBitmap> DrawRoundRectPicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(RGB(192, 192, 192));
  c.FillRect(TRect(0, 0, 16, 16));
  c.Pen().SetColor(RGB(128, 128, 128));
  c.Brush().SetColor(RGB(128, 128, 128));
  c.RoundRect(4, 4, 16, 16, 5, 5);
  c.Pen().SetColor(clBlack);
  c.Brush().SetColor(clWhite);
  c.RoundRect(1, 1, 13, 13, 5, 5);
  return bmp;
}

struct Rgb {
  int R, G, B;
};

Rgb Components(TColor color) {
  const TColor rgb = color == clTransparent ? clWhite : ColorToRGB(color);
  return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF};
}

}  // namespace

void jqDrawGradient(TCanvas& canvas, const TRect& area, TColor from, TColor to, int style) {
  if (style < gsHorizontal || style > gsHorizCenter) return;
  const Rgb a = Components(from), b = Components(to);
  const int dr = b.R - a.R, dg = b.G - a.G, db = b.B - a.B;
  // A single step (n = 0) has only the first colour.
  auto step = [&](int i, int n) {
    if (n <= 0) return RGB(a.R, a.G, a.B);
    return RGB(a.R + MulDiv(i, dr, n), a.G + MulDiv(i, dg, n), a.B + MulDiv(i, db, n));
  };
  const int x = area.Left, y = area.Top, w = area.Right - area.Left, h = area.Bottom - area.Top;
  const TPenData pen = canvas.Pen().Data();
  switch (style) {
    case gsHorizontal:
      for (int i = 0; i <= 255; ++i) {
        canvas.Brush().SetColor(step(i, 255));
        canvas.FillRect(TRect(x + MulDiv(i, w, 256), y, x + MulDiv(i + 1, w, 256), y + h));
      }
      break;
    case gsVertical:
      for (int i = 0; i <= 255; ++i) {
        canvas.Brush().SetColor(step(i, 255));
        canvas.FillRect(TRect(x, y + MulDiv(i, h, 256), x + w, y + MulDiv(i + 1, h, 256)));
      }
      break;
    case gsElliptic: {
      TRegion keep;
      const bool clipped = canvas.GetClipRgn(keep);
      const TRegion clip(area);
      canvas.ExtSelectClipRgn(&clip, RGN_AND);
      canvas.Pen().SetStyle(psClear);
      double l = x - w / 4.0, t = y - h / 4.0, r = x + w + w / 4.0, bt = y + h + h / 4.0;
      const double sx = (w / 4.0 + w / 2.0) / 155, sy = (h / 4.0 + h / 2.0) / 155;
      for (int i = 0; i <= 155; ++i) {
        l += sx;
        r -= sx;
        t += sy;
        bt -= sy;
        canvas.Brush().SetColor(step(i, 155));
        canvas.Ellipse(int(l), int(t), int(r), int(bt));
      }
      canvas.Pen().SetStyle(psSolid);
      canvas.SelectClipRgn(clipped ? &keep : nullptr);
      break;
    }
    case gsRectangle: {
      canvas.Pen().SetStyle(psClear);
      double l = x, t = y, r = x + w, bt = y + h;
      const double sx = w / 2.0 / 255, sy = h / 2.0 / 255;
      for (int i = 0; i <= 255; ++i) {
        l += sx;
        r -= sx;
        t += sy;
        bt -= sy;
        canvas.Brush().SetColor(step(i, 255));
        canvas.FillRect(TRect(int(l), int(t), int(r), int(bt)));
      }
      canvas.Pen().SetStyle(psSolid);
      break;
    }
    case gsVertCenter: {
      const int n = h / 2;
      for (int i = 0; i <= n; ++i) {
        canvas.Brush().SetColor(step(i, n));
        canvas.FillRect(TRect(x, y + i, x + w, y + i + 1));
        canvas.FillRect(TRect(x, y + h - i - 1, x + w, y + h - i));
      }
      break;
    }
    case gsHorizCenter: {
      const int n = w / 2;
      for (int i = 0; i <= n; ++i) {
        canvas.Brush().SetColor(step(i, n));
        canvas.FillRect(TRect(x + i, y, x + i + 1, y + h));
        canvas.FillRect(TRect(x + w - i - 1, y, x + w - i, y + h));
      }
      break;
    }
  }
  canvas.Pen().SetData(pen);
}

TjqRoundRectView::TjqRoundRectView() {
  TypeCode = otAddIn;  // the memo's constructor made it a plain memo
  NameStem = QStringLiteral("RoundRect");
  FrameTyp = 255;
  static const char* const names[] = {"gsHorizontal", "gsVertical",   "gsElliptic",
                                      "gsRectangle",  "gsVertCenter", "gsHorizCenter"};
  if (jqConsts)
    for (int i = 0; i < 6; ++i) jqConsts->SetVariable(QLatin1String(names[i]), i);
}

TjqRoundRectView::~TjqRoundRectView() = default;

void TjqRoundRectView::DefineProperties() {
  TjqMemoView::DefineProperties();
  AddProperty(QStringLiteral("ShadowColor"), pkColor);
  AddProperty(QStringLiteral("ShadowWidth"), pkInteger);
  AddProperty(QStringLiteral("RoundRect"), pkBoolean);
  AddProperty(QStringLiteral("RoundSize"), pkInteger);
  AddProperty(QStringLiteral("Gradient"), pkBoolean);
  AddEnumProperty(
      QStringLiteral("Style"),
      QStringLiteral("gsVertical;gsHorizontal;gsElliptic;gsRectangle;gsHorizCenter;gsVertCenter"),
      {1, 0, 2, 3, 5, 4});
  AddProperty(QStringLiteral("BeginColor"), pkColor);
  AddProperty(QStringLiteral("EndColor"), pkColor);
}

void TjqRoundRectView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqMemoView::SetPropValue(propertyName, value);
  const QString name = propertyName.toUpper();
  if (name == u"SHADOWCOLOR" || name == u"BEGINCOLOR") {
    ShadowColor = value.AsInteger();
  } else if (name == u"SHADOWWIDTH") {
    ShadowWidth = value.AsInteger();
  } else if (name == u"ROUNDRECT") {
    RoundRect = value.AsBoolean() ? 1 : 0;
  } else if (name == u"ROUNDSIZE" || name == u"STYLE") {
    RoundSize = value.AsInteger();
  } else if (name == u"GRADIENT") {
    if (value.AsBoolean()) {
      ShadowWidth = GradientMode;
      RoundSize = 0;
    } else {
      ShadowWidth = 10;
    }
  } else if (name == u"ENDCOLOR") {
    FillColor = value.AsInteger();
  }
}

Variant TjqRoundRectView::GetPropValue(const QString& propertyName) {
  const QString name = propertyName.toUpper();
  Variant result = TjqMemoView::GetPropValue(name);
  if (!result.IsNull()) return result;
  if (name == u"SHADOWCOLOR" || name == u"BEGINCOLOR") return int(ShadowColor);
  if (name == u"SHADOWWIDTH") return int(ShadowWidth);
  if (name == u"ROUNDRECT") return RoundRect != 0;
  if (name == u"ROUNDSIZE") return int(RoundSize);
  if (name == u"GRADIENT") return Gradient();
  if (name == u"STYLE") return Gradient() ? int(RoundSize) : 0;
  if (name == u"ENDCOLOR") return int(FillColor);
  return result;
}

void TjqRoundRectView::BeginDraw() {
  SavedGapX = GapX;
  SavedGapY = GapY;
  TjqMemoView::BeginDraw();
  if (!Gradient()) {
    DrawArea.Right -= ShadowWidth;
    DrawArea.Bottom -= ShadowWidth;
  }
  GapX += RoundSize / 4;
  GapY += RoundSize / 4;
}

void TjqRoundRectView::EndDraw() {
  TjqMemoView::EndDraw();
  GapX = SavedGapX;
  GapY = SavedGapY;
}

void TjqRoundRectView::DrawBackground() {
  if (!Designing() || Gradient()) return;
  const TRect keepArea = DrawArea;
  const TColor keepFill = FillColor;
  DrawArea = TRect(Left, Top, Left + Width + 1, Top + Height + 1);
  FillColor = clTransparent;  // painted white while designing
  TjqMemoView::DrawBackground();
  DrawArea = keepArea;
  FillColor = keepFill;
}

void TjqRoundRectView::DrawFrame() {
  if (jqFirstPass || !Canvas) return;
  TCanvas& c = *Canvas;
  const int x = Left, y = Top, w = Width, h = Height;
  if (Gradient()) {
    if (RoundSize < 0) RoundSize = 0;
    jqDrawGradient(c, TRect(x, y, x + w, y + h), FillColor, ShadowColor, RoundSize);
    c.Pen().SetStyle(psSolid);
    c.Pen().SetWidth(jqRoundPx(FrameWidth));
    c.Pen().SetColor(FrameColor);
    auto line = [&c](int x1, int y1, int x2, int y2) {
      c.MoveTo(x1, y1);
      c.LineTo(x2, y2);
    };
    if (FrameTyp & frRight) line(x + w, y, x + w, y + h);
    if (FrameTyp & frLeft) line(x, y, x, y + h);
    if (FrameTyp & frBottom) line(x, y + h, x + w, y + h);
    if (FrameTyp & frTop) line(x, y, x + w, y);
    return;
  }
  c.Pen().SetStyle(psSolid);
  c.Pen().SetWidth(jqRoundPx(FrameWidth));
  c.Pen().SetColor(ShadowColor);
  c.Brush().SetColor(ShadowColor);
  const int s = jqRoundPx(ShadowWidth * ScaleY);
  const int a = jqRoundPx(RoundSize * ScaleY);
  if (RoundRect)
    c.RoundRect(x + s, y + s, x + w + 1, y + h + 1, a, a);
  else
    c.Rectangle(x + s, y + s, x + w + 1, y + h + 1);

  AllFramed = (FrameTyp & frAll) == frAll ? 1 : 0;
  const TColor body = FillColor == clTransparent ? clWhite : FillColor;
  // Without all four lines the outline takes the body's colour, so none shows.
  c.Pen().SetColor(AllFramed ? FrameColor : body);
  c.Brush().SetColor(body);
  if (RoundRect)
    c.RoundRect(x, y, x + w - s + 1, y + h - s + 1, a, a);
  else
    c.Rectangle(x, y, x + w - s + 1, y + h - s + 1);
}

void TjqRoundRectView::LoadFromStream(TStream& stream) {
  TjqMemoView::LoadFromStream(stream);
  ShadowColor = jqReadInteger(stream);
  ShadowWidth = jqReadInteger(stream);
  AllFramed = jqReadByte(stream);
  RoundRect = jqReadByte(stream);
  RoundSize = jqReadInteger(stream);
}

void TjqRoundRectView::SaveToStream(TStream& stream) {
  TjqMemoView::SaveToStream(stream);
  jqWriteInteger(stream, ShadowColor);
  jqWriteInteger(stream, ShadowWidth);
  jqWriteByte(stream, AllFramed);
  jqWriteByte(stream, RoundRect);
  jqWriteInteger(stream, RoundSize);
}

void TjqRoundRectView::ShowEditor() {
  TjqRoundRectForm form;
  form.ShowEditor(this);
}

void jqRegisterRoundRectView() {
  jqRegisterAddInView(jqViewClassOf<TjqRoundRectView>(), QStringLiteral("JQ_ROUNDRECTVIEW"),
                      DrawRoundRectPicture, QStringLiteral("55344"));
}

void jqUnRegisterRoundRectView() { jqReleaseAddInView(jqViewClassOf<TjqRoundRectView>()); }

}  // namespace quarnel
