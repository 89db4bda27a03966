#include "report_addins/shapes/shape_view.h"

#include "engine/model/stream_utils.h"
#include "engine/model/view_support.h"
#include "engine/script/parser.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "report_addins/addin_module.h"

namespace quarnel {

namespace {

std::unique_ptr<TBitmap> DrawShapePicture() {
  auto bmp = std::make_unique<TBitmap>(16, 16, pf24bit);
  TCanvas& c = bmp->Canvas();
  c.Brush().SetColor(RGB(192, 192, 192));
  c.FillRect(TRect(0, 0, 16, 16));
  c.Pen().SetColor(clBlack);
  c.Brush().SetColor(RGB(255, 255, 0));
  c.Rectangle(1, 1, 10, 10);
  c.Brush().SetColor(RGB(0, 128, 255));
  c.Ellipse(5, 5, 15, 15);
  return bmp;
}

}  // namespace

TjqShapeView::TjqShapeView() {
  NameStem = QStringLiteral("Shape");
  static const char* const names[] = {"skRectangle", "skRoundRectangle", "skEllipse",
                                      "skTriangle",  "skDiagonal1",      "skDiagonal2"};
  if (jqConsts)
    for (int i = 0; i < 6; ++i) jqConsts->SetVariable(QLatin1String(names[i]), i);
}

TjqShapeView::~TjqShapeView() = default;

void TjqShapeView::DefineProperties() {
  TjqView::DefineProperties();
  AddEnumProperty(QStringLiteral("Shape"),
                  QStringLiteral("skRectangle;skRoundRectangle;skEllipse;skTriangle;skDiagonal1;"
                                 "skDiagonal2"),
                  {0, 1, 2, 3, 4, 5});
}

void TjqShapeView::SetPropValue(const QString& propertyName, const Variant& value) {
  TjqView::SetPropValue(propertyName, value);
  if (propertyName.toUpper() == u"SHAPE") Shape = quint8(value.AsInteger());
}

Variant TjqShapeView::GetPropValue(const QString& propertyName) {
  const QString name = propertyName.toUpper();
  Variant result = TjqView::GetPropValue(name);
  if (result.IsNull() && name == u"SHAPE") result = int(Shape);
  return result;
}

void TjqShapeView::Draw(TCanvas* canvas) {
  PrepareDraw(canvas);
  ExpandedMemo.Assign(Memo);
  const int left0 = Left, top0 = Top, width0 = Width, height0 = Height;
  BeginDraw();
  // The base draws only the chosen frame lines here; the figure paints the body.
  const TColor fill = FillColor;
  FillColor = clTransparent;
  DrawBackground();
  DrawFrame();
  FillColor = fill;

  const int x = Left, y = Top;
  const int x2 = jqRoundPx((double(left0) + width0) * ScaleX + OffsetX);
  const int y2 = jqRoundPx((double(top0) + height0) * ScaleY + OffsetY);
  const int m = std::min(Width, Height);
  TCanvas& c = *Canvas;
  c.Pen().SetWidth(jqRoundPx(FrameWidth));
  c.Pen().SetColor(FrameColor);
  c.Pen().SetStyle(psSolid);
  c.SetBkMode(OPAQUE);
  c.Brush().SetStyle(bsClear);
  if (FillColor != clTransparent) c.Brush().SetColor(FillColor);
  switch (Shape) {
    case skRectangle:
      c.Rectangle(x, y, x2 + 1, y2 + 1);
      break;
    case skRoundRectangle:
      c.RoundRect(x, y, x2 + 1, y2 + 1, m / 4, m / 4);
      break;
    case skEllipse:
      c.Ellipse(x, y, x2 + 1, y2 + 1);
      break;
    case skTriangle:
      c.Polygon({TPoint(x2, y2), TPoint(x, y2), TPoint(x + (x2 - x) / 2, y), TPoint(x2, y2)});
      break;
    case skDiagonal1:
      c.MoveTo(x, y2);
      c.LineTo(x2, y);
      break;
    case skDiagonal2:
      c.MoveTo(x, y);
      c.LineTo(x2, y2);
      break;
    default:
      break;
  }
  EndDraw();
}

void TjqShapeView::LoadFromStream(TStream& stream) {
  TjqView::LoadFromStream(stream);
  Shape = jqReadByte(stream);
}

void TjqShapeView::SaveToStream(TStream& stream) {
  TjqView::SaveToStream(stream);
  jqWriteByte(stream, Shape);
}

void TjqShapeView::WriteXMLElement(TStream& stream) {
  TjqView::WriteXMLElement(stream);
  jqWriteXMLAttr(stream, QStringLiteral("Shape"), qint64(Shape));
}

void jqRegisterShapeView() {
  jqRegisterAddInView(jqViewClassOf<TjqShapeView>(), QStringLiteral("JQ_SHAPE"), DrawShapePicture,
                      QStringLiteral("55226"));
}

void jqUnRegisterShapeView() { jqReleaseAddInView(jqViewClassOf<TjqShapeView>()); }

}  // namespace quarnel
