#include "components/custom_speed_button.h"

#include <QKeySequence>
#include <QShortcutEvent>
#include <algorithm>

namespace quarnel {

TCustomSpeedButton::TCustomSpeedButton(const TSpeedButtonDefaults& defaults,
                                       std::unique_ptr<TCustomButtonGlyph> glyph, TComponent* owner,
                                       QWidget* parent)
    : TGraphicControl(owner, parent),
      defaults_(defaults),
      glyph_(std::move(glyph)),
      layout_(defaults.Layout),
      spacing_(defaults.Spacing) {
  glyph_->OnChange = [this] { Invalidate(); };
  resize(defaults.Width, defaults.Height);
}

TCustomSpeedButton::~TCustomSpeedButton() {
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  glyph_->OnChange = nullptr;
}

void TCustomSpeedButton::SetAllowAllUp(bool value) {
  if (value == allowAllUp_) return;
  allowAllUp_ = value;
  UpdateExclusive();
}

void TCustomSpeedButton::SetGroupIndex(int value) {
  if (value == groupIndex_) return;
  groupIndex_ = value;
  UpdateExclusive();
}

void TCustomSpeedButton::SetDown(bool value) {
  if (groupIndex_ == 0) value = false;
  if (value == down_) return;
  if (down_ && !allowAllUp_) return;
  down_ = value;
  state_ = value ? bsExclusive : bsUp;
  Invalidate();
  if (value) UpdateExclusive();
}

void TCustomSpeedButton::SetFlat(bool value) {
  if (value == flat_) return;
  flat_ = value;
  Invalidate();
}

void TCustomSpeedButton::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  UpdateShortcut();
  Invalidate();
}

void TCustomSpeedButton::SetGrayedInactive(bool value) {
  if (value == grayedInactive_) return;
  grayedInactive_ = value;
  Invalidate();
}

void TCustomSpeedButton::SetLayout(TButtonLayout value) {
  if (value == layout_) return;
  layout_ = value;
  Invalidate();
}

void TCustomSpeedButton::SetMargin(int value) {
  if (value == margin_ || value < -1) return;
  margin_ = value;
  Invalidate();
}

void TCustomSpeedButton::SetSpacing(int value) {
  if (value == spacing_) return;
  spacing_ = value;
  Invalidate();
}

void TCustomSpeedButton::SetGlyph(const TBitmap* bitmap) {
  glyph_->SetSource(bitmap);
  Invalidate();
}

void TCustomSpeedButton::SetNumGlyphs(int value) {
  if (value <= 0) return;
  value = std::min(value, defaults_.MaxGlyphs);
  if (value == glyph_->ImageCount()) return;
  glyph_->SetImageCount(value);
  Invalidate();
}

void TCustomSpeedButton::UpdateExclusive() {
  QWidget* parent = parentWidget();
  if (groupIndex_ == 0 || parent == nullptr) return;
  for (TCustomSpeedButton* button :
       parent->findChildren<TCustomSpeedButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    button->ButtonPressed(groupIndex_, this);
  }
}

void TCustomSpeedButton::ButtonPressed(int groupIndex, TCustomSpeedButton* sender) {
  if (groupIndex != groupIndex_ || sender == this) return;
  if (sender->down_ && down_) {
    down_ = false;
    state_ = bsUp;
    Invalidate();
  }
  allowAllUp_ = sender->allowAllUp_;
}

void TCustomSpeedButton::Click() { TGraphicControl::Click(); }

void TCustomSpeedButton::Loaded() {
  TGraphicControl::Loaded();
  if (!Enabled()) {
    glyph_->CreateStateImage(bsDisabled);
  } else if (grayedInactive_ && flat_) {
    glyph_->CreateStateImage(bsInactive);
  } else {
    glyph_->CreateStateImage(bsUp);
  }
}

void TCustomSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !Enabled()) return;
  Press();
}

void TCustomSpeedButton::Press() {
  if (!down_) {
    state_ = bsDown;
    Invalidate();
  }
  dragging_ = true;
}

void TCustomSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  TGraphicControl::MouseMove(shift, x, y);
  if (!dragging_) return;
  const bool inside = rect().contains(x, y);
  const quint8 state = down_ ? bsExclusive : (inside ? bsDown : bsUp);
  if (state != state_) {
    state_ = state;
    Invalidate();
  }
}

void TCustomSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TGraphicControl::MouseUp(button, shift, x, y);
  if (!dragging_ || button != mbLeft) return;
  FinishPress(rect().contains(x, y));
  UpdateTracking(mapToGlobal(QPoint(x, y)));
}

void TCustomSpeedButton::FinishPress(bool inside) {
  dragging_ = false;
  if (groupIndex_ == 0) {
    state_ = bsUp;
    mouseInControl_ = false;
    Invalidate();
  } else if (inside) {
    SetDown(!down_);
  } else {
    if (down_) state_ = bsExclusive;
    Invalidate();
  }
  if (inside) Click();
}

void TCustomSpeedButton::DblClick() {
  if (down_) TGraphicControl::DblClick();
}

bool TCustomSpeedButton::Tracks() const { return Enabled() && (flat_ || !defaults_.TrackFlatOnly); }

void TCustomSpeedButton::MouseEnter() {
  if (!Tracks() || mouseInControl_) return;
  if (OnMouseEnter) OnMouseEnter(this);
  mouseInControl_ = true;
  Invalidate();
}

void TCustomSpeedButton::MouseLeave() {
  if (!Tracks() || !mouseInControl_) return;
  if (dragging_ && defaults_.KeepOverWhileDragging) return;
  if (OnMouseLeave) OnMouseLeave(this);
  mouseInControl_ = false;
  Invalidate();
}

void TCustomSpeedButton::UpdateTracking(TPoint cursor) {
  if (!Tracks()) return;
  // The flag is set against what the cursor says, so that the enter or leave below takes.
  const bool over = isVisible() && rect().contains(mapFromGlobal(cursor));
  mouseInControl_ = !over;
  if (over) {
    MouseEnter();
  } else {
    MouseLeave();
  }
}

void TCustomSpeedButton::UpdateShortcut() {
  if (shortcutId_ != 0) releaseShortcut(shortcutId_);
  shortcutId_ = 0;
  const QKeySequence mnemonic = QKeySequence::mnemonic(caption_);
  if (!mnemonic.isEmpty()) shortcutId_ = grabShortcut(mnemonic, Qt::WindowShortcut);
}

bool TCustomSpeedButton::event(QEvent* e) {
  if (e->type() == QEvent::Shortcut &&
      static_cast<QShortcutEvent*>(e)->shortcutId() == shortcutId_) {
    // The accelerator of the caption clicks an enabled button and is consumed.
    if (Enabled() && isVisible()) GuardEvent([this] { Click(); });
    return true;
  }
  return TGraphicControl::event(e);
}

void TCustomSpeedButton::changeEvent(QEvent* e) {
  TGraphicControl::changeEvent(e);
  if (e->type() != QEvent::EnabledChange) return;
  glyph_->CreateStateImage(Enabled() ? bsUp : bsDisabled);
  UpdateTracking(CursorPos());
  Invalidate();
}

}  // namespace quarnel
