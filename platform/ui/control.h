#pragma once
// TControl: base of the controls that paint themselves. A widget that is a component at once
// (owner, name), keeps the classic control protocol (Align, Visible, bounds relative to the
// parent, mouse events with client coordinates) and paints through a TCanvas into a back buffer
// that paintEvent only copies to the screen.
//
// Ownership: the owner component frees the control; when the parent widget goes first it frees
// the control, which then leaves its owner. Either order is safe.
#include <QImage>
#include <QString>
#include <QWidget>
#include <exception>

class QMouseEvent;

#include "platform/graphics/canvas.h"
#include "platform/graphics/font.h"
#include "platform/graphics/rect.h"
#include "platform/rtl/component.h"
#include "platform/ui/application.h"
#include "platform/ui/control_types.h"

namespace quarnel {

// The alignment of any widget in its parent. It is kept on the widget itself, so that foreign
// widgets (a combo box on a toolbar panel) take part; setting it lays the parent out again.
TAlign AlignOf(const QWidget* widget);
void SetAlignOf(QWidget* widget, TAlign align);
// The classic Visible of a widget: it was not hidden by its own choice (a child of a parent that
// is not shown yet is visible).
bool IsControlVisible(const QWidget* widget);
// Places the aligned children of parent inside its client rectangle (see AlignItems in align.h).
// Runs again whenever the parent is resized; nested calls for the same parent are ignored.
void AlignControls(QWidget* parent);
// Holds the layout of a parent's aligned children while several of them change, and lays the
// parent out once when it goes (nested holds for one parent leave that to the outermost).
class TAlignUpdate final {
 public:
  explicit TAlignUpdate(QWidget* parent);
  ~TAlignUpdate();
  TAlignUpdate(const TAlignUpdate&) = delete;
  TAlignUpdate& operator=(const TAlignUpdate&) = delete;

 private:
  QWidget* parent_;
  bool outermost_;
};
// The client rectangle of a widget: that of a tool control, else the whole widget.
TRect ClientRectOf(const QWidget* widget);

// The cursor position in screen coordinates. While a mouse button is held over a tool control it
// is the position of the last mouse event, so that drags follow the events they are driven by.
TPoint CursorPos();
// Windows that take part in drags without being tool controls report their mouse events here.
void TrackMouse(const QMouseEvent& event);

// Runs the work of an event handler: no exception may leave a Qt event handler, so a failure is
// shown to the user right there.
template <typename F>
void GuardEvent(F&& work) {
  try {
    work();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
}

// Classic 3D frame of width 1: top and left lines in topColor, bottom and right in bottomColor;
// rect shrinks by one pixel on each side.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor);

class TControl : public QWidget, public TComponent {
  Q_OBJECT
  QUARNEL_OBJECT(TControl, TComponent)

 public:
  explicit TControl(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TControl() override;

  // The component name is the widget's object name too.
  void SetName(const QString& name) override;

  int Left() const { return x(); }
  int Top() const { return y(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
  virtual TRect ClientRect() const { return TRect(0, 0, Width(), Height()); }

  TAlign Align() const { return AlignOf(this); }
  void SetAlign(TAlign align) { SetAlignOf(this, align); }

  // The control's own visibility; the widget shows when its parent does.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { setVisible(visible); }
  void setVisible(bool visible) override;
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool enabled) { setEnabled(enabled); }

  QWidget* Parent() const { return parentWidget(); }
  // Moves the control to another parent keeping Visible, then tells the control.
  void SetParent(QWidget* parent);

  // The font the control paints with: its own, or with ParentFont that of the nearest tool
  // control above it that has its own (the classic default font at the top).
  TFont& Font() { return font_; }
  const TFont& EffectiveFont() const;
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);

  const QString& Hint() const { return hint_; }
  void SetHint(const QString& hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);

  // Asks for a repaint: the back buffer is painted again before it is next shown or read.
  void Invalidate();
  // The control's picture as it stands, painted first when a repaint is pending.
  const QImage& Buffer();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

 protected:
  // Paints the whole control; canvas covers the back buffer, its font is EffectiveFont().
  virtual void Paint(TCanvas& canvas);
  // After the size changed (through SetBounds, the alignment engine or the window system).
  virtual void Resized();
  // After SetParent gave the control a new parent.
  virtual void ParentChanged() {}
  // Classic mouse handlers, in client coordinates; the base fires the events.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void DblClick();
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  // Fires OnClick.
  virtual void Click();
  virtual void FontChanged() { Invalidate(); }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void CheckResize();
  void UpdateToolTip();

  TFont font_;
  bool parentFont_ = true;
  bool visible_ = true;
  bool dirty_ = true;
  QSize lastSize_;
  QString hint_;
  bool showHint_ = true;
  QImage buffer_;
};

// A control without a window of its own in the classic runtime (buttons, labels): it never takes
// the keyboard focus.
class TGraphicControl : public TControl {
  Q_OBJECT
  QUARNEL_OBJECT(TGraphicControl, TControl)

 public:
  explicit TGraphicControl(TComponent* owner = nullptr, QWidget* parent = nullptr);
};

// A windowed control that paints itself (docks, toolbars, grids); it may hold other controls.
class TCustomControl : public TControl {
  Q_OBJECT
  QUARNEL_OBJECT(TCustomControl, TControl)

 public:
  explicit TCustomControl(TComponent* owner = nullptr, QWidget* parent = nullptr);
};

}  // namespace quarnel
