#pragma once
// TjqShapeView: a geometric figure (rectangle, rounded rectangle, ellipse, upward triangle or
// one of the two diagonals) drawn with the view's frame pen and filled with its fill colour.
#include "engine/model/view.h"
#include "platform/rtl/component.h"

namespace quarnel {

enum : quint8 {
  skRectangle,
  skRoundRectangle,
  skEllipse,
  skTriangle,
  skDiagonal1,
  skDiagonal2,
};

class TjqShapeView : public TjqView {
  QUARNEL_OBJECT(TjqShapeView, TjqView)

 public:
  TjqShapeView();
  ~TjqShapeView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // A kind outside 0..5 draws the frame lines only.
  void Draw(TCanvas* canvas) override;
  // The common record, then the kind as one byte.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void WriteXMLElement(TStream& stream) override;
  // The shape adds no items, not even the base's.
  void FillPopupMenu(QMenu*) override {}

  quint8 Shape = skRectangle;
};

// Placing one on a form links the shape module into a program; it does nothing else.
class TjqShapeObject final : public TComponent {
  QUARNEL_OBJECT(TjqShapeObject, TComponent)

 public:
  using TComponent::TComponent;
};

// Module start and end: the palette entry (hint 55226, picture "JQ_SHAPE").
void jqRegisterShapeView();
void jqUnRegisterShapeView();

}  // namespace quarnel
