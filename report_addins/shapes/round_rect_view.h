#pragma once
// TjqRoundRectView: a text memo on a decorated body, either a (rounded) rectangle with a drop
// shadow or a colour gradient in one of six styles. It keeps every feature of the memo and only
// changes how background and frame are painted and how far the text keeps from the edges.
#include "engine/views/memo_view.h"
#include "platform/rtl/component.h"

namespace quarnel {

class TCanvas;

enum : int {
  gsHorizontal,
  gsVertical,
  gsElliptic,
  gsRectangle,
  gsVertCenter,
  gsHorizCenter,
};

// Fills area with the gradient of style (0..5) from one colour to the other; another style
// paints nothing. The canvas's pen and clipping are left as they were found.
void jqDrawGradient(TCanvas& canvas, const TRect& area, TColor from, TColor to, int style);

class TjqRoundRectView : public TjqMemoView {
  QUARNEL_OBJECT(TjqRoundRectView, TjqMemoView)

 public:
  // ShadowWidth's value of gradient mode.
  static constexpr qint32 GradientMode = -99;

  TjqRoundRectView();
  ~TjqRoundRectView() override;

  void SetPropValue(const QString& propertyName, const Variant& value) override;
  Variant GetPropValue(const QString& propertyName) override;
  void DefineProperties() override;
  // Only while designing and not in gradient mode: white under the whole area with the shadow.
  void DrawBackground() override;
  // Paints the body: the shadow and the (rounded) rectangle, or the gradient and frame lines.
  void DrawFrame() override;
  // The text keeps off the shadow and the corners.
  void BeginDraw() override;
  void EndDraw() override;
  // The memo's record, then 14 bytes.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  void ShowEditor() override;

  bool Gradient() const { return ShadowWidth == GradientMode; }

  qint32 SavedGapX = 0;
  qint32 SavedGapY = 0;
  TColor ShadowColor = 0x808080;  // in gradient mode the colour the gradient ends with
  qint32 ShadowWidth = 6;
  quint8 AllFramed = 1;  // stored, never read
  quint8 RoundRect = 1;
  qint32 RoundSize = 10;  // the gradient style in gradient mode
};

class TjqRoundRectObject final : public TComponent {
  QUARNEL_OBJECT(TjqRoundRectObject, TComponent)

 public:
  using TComponent::TComponent;
};

// Module start and end: the palette entry (hint 55344, picture "JQ_ROUNDRECTVIEW").
void jqRegisterRoundRectView();
void jqUnRegisterRoundRectView();

}  // namespace quarnel
