#pragma once
// TCustomSpeedButton: the core of the speed buttons of both libraries. A button without a window
// of its own with a multi-image glyph and a caption, a flat look, exclusive groups (the
// button-pressed broadcast to the parent's buttons), an accelerator and mouse enter and leave.
// The report library's TjqSpeedButton and the utility library's TKzSpeedButton paint their own
// faces on it; their glyph rules and defaults come in through the constructor.
#include <QString>
#include <memory>

#include "components/button_glyph.h"
#include "platform/ui/control.h"

namespace quarnel {

// Sizes and defaults in which the two families differ.
struct TSpeedButtonDefaults {
  int Width = 22;
  int Height = 22;
  TButtonLayout Layout = blGlyphLeft;
  int Spacing = 4;
  int MaxGlyphs = 4;
  // Mouse enter and leave are reported for flat buttons only.
  bool TrackFlatOnly = true;
  // A button held down keeps the mouse-over mark when the pointer leaves it.
  bool KeepOverWhileDragging = false;
};

class TCustomSpeedButton : public TGraphicControl {
  Q_OBJECT
  QUARNEL_OBJECT(TCustomSpeedButton, TGraphicControl)

 public:
  TCustomSpeedButton(const TSpeedButtonDefaults& defaults,
                     std::unique_ptr<TCustomButtonGlyph> glyph, TComponent* owner, QWidget* parent);
  ~TCustomSpeedButton() override;

  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool value);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int value);
  bool Down() const { return down_; }
  void SetDown(bool value);
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  bool GrayedInactive() const { return grayedInactive_; }
  void SetGrayedInactive(bool value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout value);
  int Margin() const { return margin_; }
  void SetMargin(int value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int value);
  // The engine's source strip; drawing on it repaints the button.
  TBitmap& GetGlyph() { return glyph_->Glyph(); }
  void SetGlyph(const TBitmap* bitmap);
  int GetNumGlyphs() const { return glyph_->ImageCount(); }
  void SetNumGlyphs(int value);

  quint8 State() const { return state_; }
  bool MouseInControl() const { return mouseInControl_; }
  bool Dragging() const { return dragging_; }
  TCustomButtonGlyph& Engine() { return *glyph_; }

  void Click() override;
  void Loaded() override;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void DblClick() override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

  // The press and the release of the left button, without the events.
  virtual void Press();
  virtual void FinishPress(bool inside);
  // Broadcasts the button-pressed notice to the buttons of the parent.
  void UpdateExclusive();
  // Looks whether the cursor (at the given screen point) is over the button and says so.
  void UpdateTracking(TPoint cursor);
  // Whether the mouse reactions run for this button now.
  virtual bool Tracks() const;

  quint8 state_ = bsUp;
  bool dragging_ = false;
  bool mouseInControl_ = false;

 private:
  void ButtonPressed(int groupIndex, TCustomSpeedButton* sender);
  void UpdateShortcut();

  TSpeedButtonDefaults defaults_;
  std::unique_ptr<TCustomButtonGlyph> glyph_;
  bool allowAllUp_ = false;
  int groupIndex_ = 0;
  bool down_ = false;
  bool flat_ = false;
  QString caption_;
  bool grayedInactive_ = true;
  TButtonLayout layout_;
  int margin_ = -1;
  int spacing_;
  int shortcutId_ = 0;
};

}  // namespace quarnel
