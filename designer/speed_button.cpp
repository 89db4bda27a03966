#include "designer/speed_button.h"

#include "platform/ui/application.h"

namespace quarnel {

using namespace jq_ctrls;

namespace {

// The pattern and the off-screen picture shared by all buttons while any exists.
struct SharedPaint {
  int liveButtons = 0;
  QImage pattern;
  QImage offscreen;
};

SharedPaint& Shared() {
  static SharedPaint shared;
  return shared;
}

}  // namespace

namespace jq_ctrls {

TButtonGlyph::TButtonGlyph() : TCustomButtonGlyph(ToolButtonGlyphRules()) {}

void TButtonGlyph::DrawCaption(TCanvas& canvas, const QString& caption, TButtonState state,
                               const TRect& rect) const {
  TCustomButtonGlyph::DrawCaption(canvas, caption, state, rect,
                                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

TRect TButtonGlyph::Draw(TCanvas& canvas, const TRect& client, const QString& caption,
                         TButtonLayout layout, int margin, int spacing, TButtonState state,
                         bool transparent) {
  QSize text(0, 0);
  if (!caption.isEmpty()) {
    TRect bounds(0, 0, client.Width(), 0);
    canvas.DrawText(caption, bounds, DT_CALCRECT);
    text = QSize(bounds.Width(), bounds.Height());
  }
  const TGlyphPlacement placed =
      CalcGlyphPlacement(client, ImageSize(), text, layout, margin, spacing, false);
  DrawStateImage(canvas, placed.Glyph.x(), placed.Glyph.y(), state, transparent);
  DrawCaption(canvas, caption, state, placed.Caption);
  return placed.Caption;
}

}  // namespace jq_ctrls

// ---- the button

TjqSpeedButton::TjqSpeedButton(TComponent* owner, QWidget* parent)
    : TCustomSpeedButton(TSpeedButtonDefaults{}, std::make_unique<TButtonGlyph>(), owner, parent) {
  ++Shared().liveButtons;
}

TjqSpeedButton::~TjqSpeedButton() {
  if (--Shared().liveButtons == 0) {
    Shared().pattern = QImage();
    Shared().offscreen = QImage();
  }
}

void TjqSpeedButton::Paint(TCanvas& canvas) {
  SharedPaint& shared = Shared();
  if (shared.pattern.isNull()) shared.pattern = jqButtonPattern();
  if (shared.offscreen.isNull()) shared.offscreen = QImage(100, 100, QImage::Format_RGB32);

  const quint8 remembered = state_;
  TButtonState state = TButtonState(state_);
  if (GrayedInactive() && Enabled() && Flat() && !mouseInControl_ && !IsDesigning()) {
    state = bsGrayed;
  }
  if (!Enabled() && !IsDesigning()) {
    state = bsDisabled;
    dragging_ = false;
  } else if (remembered == bsDisabled) {
    state = Down() && GroupIndex() != 0 ? bsExclusive : bsUp;
  }

  if (Width() <= 100 && Height() <= 100) {
    {
      TImageCanvas offscreen(&shared.offscreen);
      offscreen.Font().SetData(canvas.Font().Data());
      PaintFace(offscreen, state, remembered);
    }
    const TRect area(0, 0, Width(), Height());
    canvas.DrawImage(area, shared.offscreen, area);
  } else {
    PaintFace(canvas, state, remembered);
  }
}

void TjqSpeedButton::PaintFace(TCanvas& canvas, TButtonState state, quint8 remembered) {
  const TRect whole(0, 0, Width(), Height());
  TRect content;
  if (Flat()) {
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(whole);
    content = state == bsDown ? whole.Offset(1, 1) : whole;
  } else {
    content = jqDrawButtonFace(canvas, whole, state == bsDown || state == bsExclusive);
  }
  const bool exclusive =
      Flat() ? Enabled() && !mouseInControl_ &&
                   (state == bsExclusive || (remembered == bsExclusive && state == bsGrayed))
             : state == bsExclusive;
  if (exclusive) {
    canvas.Brush().SetPattern(Shared().pattern);
    canvas.FillRect(content);
  }
  canvas.Brush().SetColor(clBtnFace);
  GlyphPainter().Draw(canvas, content, Caption(), Layout(), Margin(), Spacing(), state, exclusive);

  TRect frame = whole;
  if (Flat() && ((Enabled() && mouseInControl_) || remembered == bsExclusive)) {
    const bool sunken = remembered == bsDown || remembered == bsExclusive;
    jqFrame3D(canvas, frame, sunken ? clBtnShadow : clBtnHighlight,
              sunken ? clBtnHighlight : clBtnShadow);
  } else if (IsDesigning() && Flat() && state == bsUp) {
    jqFrame3D(canvas, frame, clBtnHighlight, clBtnShadow);
  }
}

void jqDrawButtonGlyph(TjqSpeedButton& button, TCanvas& canvas, int x, int y, bool enabled) {
  button.GlyphPainter().DrawStateImage(canvas, x, y, enabled ? bsUp : bsDisabled, false);
}

}  // namespace quarnel
