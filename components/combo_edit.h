#pragma once
// TCustomComboEdit: a masked one-line edit with a button inside its right edge that opens a
// drop-down window (TPopupWindow) or runs an action; TEditButton is that button.
//
// The edit owns the button holder and the button (child widgets); the drop-down window belongs to
// the subclass that makes it.
#include <QPointer>
#include <functional>
#include <memory>

#include "components/edit_button_core.h"
#include "components/speed_button.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/variant.h"
#include "platform/ui/control.h"
#include "platform/ui/mask_edit.h"

namespace quarnel {

using TShortCut = quint16;
// Shortcut flags over the virtual key code.
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCutOf(quint16 key, TShiftState shift);

enum TPopupAlign : quint8 { epaRight, epaLeft };
enum TGlyphKind : quint8 { gkCustom, gkDefault, gkDropDown, gkEllipsis };

// The button of the combo edits: a speed button with a separating line on its left.
class TEditButton final : public TKzSpeedButton {
  Q_OBJECT
  QUARNEL_OBJECT(TEditButton, TKzSpeedButton)

 public:
  explicit TEditButton(TComponent* owner = nullptr, QWidget* parent = nullptr);

  // The mouse press on the button, before its own handling (the edit closes its popup here).
  std::function<void()> OnPress;

 protected:
  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void Click() override;

 private:
  friend class TCustomComboEdit;
  bool swallowClick_ = false;
};

class TPopupWindow;
using TCloseUpEvent = std::function<void(TPopupWindow* popup, bool accept)>;

// A drop-down window of an edit: it never takes the focus, so the edit keeps it.
class TPopupWindow : public TCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TPopupWindow, TCustomControl)

 public:
  explicit TPopupWindow(QWidget* editor);

  virtual Variant ReadValue() = 0;
  virtual void WriteValue(const Variant& value) = 0;
  // Calls the close-up callback.
  virtual void FinishPopup(bool accept);
  virtual QString PopupText() { return QString(); }

  // Shows the window at a screen point without activating it, and hides it.
  void ShowAt(TPoint screenPoint);
  void HidePopup();

  TCloseUpEvent OnCloseUp;

 protected:
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
};

class TCustomComboEdit : public TCustomMaskEdit {
  Q_OBJECT
  QUARNEL_OBJECT(TCustomComboEdit, TCustomMaskEdit)

 public:
  explicit TCustomComboEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TCustomComboEdit() override;

  TEditButton* Button() const { return button_; }
  QWidget* ButtonHolder() const { return holder_; }
  int ButtonWidth() const { return button_->Width(); }
  void SetButtonWidth(int width);
  const QString& ButtonHint() const { return button_->Hint(); }
  void SetButtonHint(const QString& hint) { button_->SetHint(hint); }
  bool DirectInput() const { return directInput_; }
  void SetDirectInput(bool value);
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  TShortCut ClickKey() const { return clickKey_; }
  void SetClickKey(TShortCut key) { clickKey_ = key; }
  TPopupAlign PopupAlign() const { return popupAlign_; }
  void SetPopupAlign(TPopupAlign value) { popupAlign_ = value; }
  TGlyphKind GlyphKind() const { return glyphKind_; }
  void SetGlyphKind(TGlyphKind value);
  TBitmap& Glyph() { return button_->GetGlyph(); }
  // The button's glyph; the kind becomes gkCustom.
  void SetGlyph(const TBitmap* bitmap);
  int NumGlyphs() const { return button_->GetNumGlyphs(); }
  void SetNumGlyphs(int value);
  // The width ButtonWidth is stored against.
  int DefaultButtonWidth();
  // One line of text plus the borders.
  int MinimumHeight() const;

  TPopupWindow* Popup() const { return popup_; }
  bool PopupVisible() const { return popupVisible_; }
  void OpenPopup(bool disableEdit = true);
  void ClosePopup(TPopupWindow* popup, bool accept);
  // The button's action unless ReadOnly (the button's click and ClickKey).
  void HandleButtonClick();
  bool EditCanModify() const override { return !readOnly_; }

  TNotifyEvent OnButtonClick;

 protected:
  // The default glyph; callerFrees says whether the caller must free it.
  virtual const TBitmap* DefaultGlyphBitmap(bool& callerFrees);
  virtual void PlacePopup(TPoint screenPoint);
  virtual void RemovePopup();
  virtual bool ConfirmPopupValue(Variant& value);
  virtual void TakePopupValue(const Variant& value);
  virtual void LoadPopupValue(const Variant& value);
  virtual Variant ReadPopupValue();
  virtual void PopupValueChanged() {}
  // OnButtonClick, then the popup opens or closes.
  virtual void ButtonAction();
  void RebuildGlyph();
  // The popup the subclass made; the subclass keeps it.
  void SetPopup(TPopupWindow* popup) { popup_ = popup; }
  int DefaultGlyphCount() const { return defaultGlyphCount_; }
  void SetDefaultGlyphCount(int count) { defaultGlyphCount_ = count; }
  bool Creating() const { return creating_; }
  void SetCreating(bool value) { creating_ = value; }

  void Change() override;
  void KeyDown(quint16& key, TShiftState shift) override;
  void KeyPress(QChar& key) override;
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void PlaceButton();
  void FitEditRect();
  void ButtonPressed();

  std::unique_ptr<TEditButtonCore> core_;
  QWidget* holder_ = nullptr;  // child widgets: the widget tree frees them
  TEditButton* button_ = nullptr;
  TPopupWindow* popup_ = nullptr;
  bool popupVisible_ = false;
  bool directInput_ = true;
  bool readOnly_ = false;
  TShortCut clickKey_ = scAlt | VK_DOWN;
  TPopupAlign popupAlign_ = epaRight;
  TGlyphKind glyphKind_ = gkCustom;
  int defaultGlyphCount_ = 1;
  bool creating_ = true;
  bool placing_ = false;
};

// The ellipsis glyph for a button width: three 2 x 2 squares on a monochrome strip.
std::unique_ptr<TBitmap> EllipsisGlyph(int buttonWidth);
// The combo-box arrow glyph.
const TBitmap& ComboArrowGlyph();

}  // namespace quarnel
