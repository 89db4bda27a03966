#pragma once
// TKzSpeedButton: the utility library's speed button on the shared core, with caption alignment,
// word wrap and ellipsis, the classic bevel table of its styles, five glyph images per strip, a
// drop-down menu, auto-repeat while held, a transparent face, and the parent form's modal result.
// TKzTimerSpeedButton is the auto-repeating navigation button of the calendars.
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

#include "components/button_glyph.h"
#include "components/custom_speed_button.h"
#include "platform/db/db_types.h"

namespace quarnel {

enum TKzDropDownMenuPos : quint8 { dmpBottom, dmpRight };
enum TButtonStyle : quint8 { bsAutoDetect, bsWin31, bsNew };

// The drawing engine of the utility library's buttons.
class TKzButtonGlyph final : public TCustomButtonGlyph {
  QUARNEL_OBJECT(TKzButtonGlyph, TCustomButtonGlyph)

 public:
  TKzButtonGlyph();

  TAlignment Alignment = taCenter;
  bool WordWrap = false;

  // Where glyph and caption go; caption holds the fitted caption on return.
  struct TLayout {
    TPoint Glyph;
    TRect Text;
    TPoint Mark;  // top-left of the drop-down mark's top row
  };
  TLayout CalcLayout(TCanvas& canvas, const TRect& client, QString& caption, TButtonLayout layout,
                     int margin, int spacing, bool dropDownMark) const;
  // The DrawText alignment flag.
  unsigned AlignFlag() const;
  // Lays out and draws glyph, caption and the drop-down mark.
  void Draw(TCanvas& canvas, const TRect& client, const QString& caption, TButtonLayout layout,
            int margin, int spacing, bool dropDownMark, TButtonState state, bool transparent);
};

// The drop-down mark: a triangle of 7, 5, 3 and 1 pixels whose top row is one pixel above y.
void DrawDropDownMark(TCanvas& canvas, int x, int y, bool enabled);

class TKzSpeedButton : public TCustomSpeedButton {
  Q_OBJECT
  QUARNEL_OBJECT(TKzSpeedButton, TCustomSpeedButton)

 public:
  explicit TKzSpeedButton(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TKzSpeedButton() override;

  TAlignment Alignment() const { return Glyph().Alignment; }
  void SetAlignment(TAlignment value);
  bool WordWrap() const { return Glyph().WordWrap; }
  void SetWordWrap(bool value);
  bool AllowTimer() const { return allowTimer_; }
  void SetAllowTimer(bool value);
  int InitPause() const { return initPause_; }
  void SetInitPause(int value) { initPause_ = quint16(value); }
  int RepeatInterval() const { return repeatInterval_; }
  void SetRepeatInterval(int value) { repeatInterval_ = quint16(value); }
  QMenu* DropDownMenu() const { return menu_; }
  void SetDropDownMenu(QMenu* menu);
  TKzDropDownMenuPos MenuPosition() const { return menuPosition_; }
  void SetMenuPosition(TKzDropDownMenuPos value) { menuPosition_ = value; }
  bool MarkDropDown() const { return markDropDown_; }
  void SetMarkDropDown(bool value);
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int value) { modalResult_ = value; }
  TButtonStyle Style() const { return style_; }
  void SetStyle(TButtonStyle value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);

  // Where the drop-down menu pops up, in the button's coordinates (the menu's alignment is
  // left-to-right unless rightAligned / centred).
  TPoint DropDownMenuPoint(bool rightAligned = false, bool centred = false) const;
  QTimer* RepeatTimer() const { return timer_.get(); }

  // The linked action: the button follows its text, hint, enabled and visible state, a grouped
  // button its checked state, and an empty glyph takes its image; a click without an OnClick
  // handler triggers it.
  QAction* Action() const { return action_; }
  void SetAction(QAction* action);

  void Click() override;

 protected:
  void Paint(TCanvas& canvas) override;
  void Press() override;
  void FinishPress(bool inside) override;
  void DblClick() override;
  void MouseEnter() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void ActionChange();
  // Draws glyph and caption of the given state into rect.
  virtual void PaintGlyphAndCaption(TCanvas& canvas, const TRect& rect, bool dropDownMark,
                                    TButtonState state);

 private:
  TKzButtonGlyph& Glyph() { return static_cast<TKzButtonGlyph&>(Engine()); }
  const TKzButtonGlyph& Glyph() const {
    return static_cast<const TKzButtonGlyph&>(const_cast<TKzSpeedButton*>(this)->Engine());
  }
  TRect DrawBevel(TCanvas& canvas, const TRect& rect, bool pressed) const;
  void TimerTick();
  bool PopupMenu();
  // True for the press that closed the drop-down menu, when it is passed on to this button.
  bool SwallowsPress(const QMouseEvent& event);

  bool allowTimer_ = false;
  quint16 initPause_ = 500;
  quint16 repeatInterval_ = 100;
  QPointer<QMenu> menu_;
  TKzDropDownMenuPos menuPosition_ = dmpBottom;
  bool markDropDown_ = true;
  int modalResult_ = 0;
  TButtonStyle style_ = bsAutoDetect;
  bool transparent_ = false;
  bool menuTracking_ = false;
  // The time stamp of the left press that closed the menu (the menu saw it outside itself); the
  // same press passed on to the button afterwards must not press it again.
  std::optional<quint64> closingPress_;
  QPointer<QAction> action_;
  QMetaObject::Connection actionChanged_;
  std::unique_ptr<QTimer> timer_;
};

// The speed button of the calendars' navigation: old style, repeating while held.
class TKzTimerSpeedButton : public TKzSpeedButton {
  Q_OBJECT
  QUARNEL_OBJECT(TKzTimerSpeedButton, TKzSpeedButton)

 public:
  explicit TKzTimerSpeedButton(TComponent* owner = nullptr, QWidget* parent = nullptr);
};

}  // namespace quarnel
