#pragma once
// The toolbar framework of the designer and the preview: docks along the edges of a form that
// hold toolbars in rows (TjqDock), toolbars that the user drags within a dock, to another dock or
// out into a small floating window (TjqToolBar, TjqFloatWindow), and the controls placed on
// toolbars (TjqTBButton, TjqTBSeparator, TjqTBPanel). The arithmetic lives in dock_layout.h.
#include <QPointer>
#include <QRegion>
#include <QString>
#include <memory>
#include <vector>

#include "designer/dock_layout.h"
#include "designer/speed_button.h"
#include "platform/ui/form.h"

namespace quarnel {

class TjqToolBar;
class TjqFloatWindow;

// A strip along an edge of its form (its alignment says which) holding toolbars in rows of
// RowSize pixels. Its toolbars are placed by coordinates, not aligned.
class TjqDock : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDock, TjqCustomControl)

 public:
  explicit TjqDock(TComponent* owner = nullptr, QWidget* parent = nullptr);

  int RowSize() const { return rowSize_; }
  void SetRowSize(int value) { rowSize_ = value; }
  // The edge from the alignment; an unaligned dock counts as a top dock.
  TjqDockSide Side() const;
  bool IsVertical() const { return jqIsVerticalSide(Side()); }

  // Lays out the rows and sizes the dock across them; a bottom or right dock keeps its outer
  // edge where it is.
  void AdjustBounds();
  void Loaded() override;

 protected:
  bool event(QEvent* event) override;

 private:
  int rowSize_ = 26;
};

// The grip of a toolbar: two raised bars to drag it by.
class TjqDragBox : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqDragBox, TjqCustomControl)

 public:
  explicit TjqDragBox(TjqToolBar* toolbar);

 protected:
  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TjqToolBar* toolbar_;
};

class TjqToolBar : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqToolBar, TjqCustomControl)

 public:
  explicit TjqToolBar(TComponent* owner = nullptr, QWidget* parent = nullptr);
  ~TjqToolBar() override;

  bool CanFloat() const { return canFloat_; }
  void SetCanFloat(bool value) { canFloat_ = value; }
  TjqOrientation Orientation() const { return orientation_; }
  void SetOrientation(TjqOrientation value) { orientation_ = value; }
  // The caption of the float window.
  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // The panel's client rectangle shrunk by one pixel on each side.
  TRect ClientRect() const override { return TRect(1, 1, Width() - 1, Height() - 1); }

  // The dock holding the toolbar, or null while it floats.
  TjqDock* Dock() const;
  bool Floating() const { return floating_; }
  // Laid out horizontally: in a top or bottom dock, or floating.
  bool Horizontal() const;
  TjqFloatWindow* FloatWindow() const { return floatWindow_; }
  TjqDragBox* Grip() const { return grip_; }
  // The toolbar's controls in the order they were added, its grip first.
  std::vector<QWidget*> Controls() const;

  // Puts the toolbar into dock at x, y (dock coordinates), turned to the dock's direction.
  void DockTo(TjqDock* dock, int x, int y);
  // Puts the toolbar into a new row on the dock's inner side.
  void DockToDefault(TjqDock* dock);
  // Floats the toolbar in its float window at x, y (screen coordinates of the window).
  void FloatAt(int x, int y);
  // Floats at the cursor and goes on dragging the float window at once.
  void FloatAtCursor();
  // Re-orients and sizes the toolbar along its direction to its visible controls plus 4.
  void AdjustSize();
  // The visibility of the float window while floating, else of the toolbar.
  bool IsShown() const;
  void ShowBar(bool value);
  // Moves the docked toolbar to x, y when its dock has room there (see jqCheckMove); false when
  // refused. A toolbar dragged out of its dock floats.
  bool TryMove(int x, int y);

  // Dragging by the grip or the toolbar's free area, in screen coordinates.
  void DragMouseDown(TPoint screen);
  void DragMouseMove(TPoint screen);
  void DragMouseUp();
  bool DragPressed() const { return pressed_; }

  void Loaded() override;

 protected:
  void Paint(TCanvas& canvas) override;
  void Resized() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  friend class TjqFloatWindow;
  void Reorient();
  void PlaceGrip();

  TjqDragBox* grip_ = nullptr;             // a child widget: freed with the toolbar
  TjqFloatWindow* floatWindow_ = nullptr;  // freed by the toolbar, or released on docking
  bool canFloat_ = true;
  TjqOrientation orientation_ = toAny;
  QString caption_;
  bool floating_ = false;
  bool pressed_ = false;
  TPoint lastPos_;
};

// A flat tool button on a toolbar.
class TjqTBButton : public TjqSpeedButton {
  Q_OBJECT
  QUARNEL_OBJECT(TjqTBButton, TjqSpeedButton)

 public:
  explicit TjqTBButton(TComponent* owner = nullptr, QWidget* parent = nullptr);

 protected:
  void ParentChanged() override;
};

// A gap between groups of toolbar controls, with an optional groove.
class TjqTBSeparator : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqTBSeparator, TjqCustomControl)

 public:
  explicit TjqTBSeparator(TComponent* owner = nullptr, QWidget* parent = nullptr);

  bool DrawBevel() const { return drawBevel_; }
  void SetDrawBevel(bool value);

 protected:
  void Paint(TCanvas& canvas) override;
  void ParentChanged() override;

 private:
  bool drawBevel_ = true;
};

// A container for combo boxes and similar controls on a toolbar.
class TjqTBPanel : public TjqCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TjqTBPanel, TjqCustomControl)

 public:
  explicit TjqTBPanel(TComponent* owner = nullptr, QWidget* parent = nullptr);

 protected:
  void ParentChanged() override;
};

// The small tool window a toolbar floats in. Its caption bar is drawn by the window itself, so
// that dragging it is the window's own mouse handling: while dragged, an outline follows the
// cursor and the window docks its toolbar into a dock of its owner form under the cursor.
class TjqFloatWindow : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TjqFloatWindow, TForm)

 public:
  static constexpr int kBorder = 3;
  static constexpr int kCaptionHeight = 16;

  // owner frees the window; it stays above ownerForm, whose docks it docks into.
  TjqFloatWindow(TComponent* owner, QWidget* ownerForm);
  ~TjqFloatWindow() override;

  TjqToolBar* ToolBar() const { return toolbar_; }
  QWidget* OwnerForm() const { return ownerForm_; }
  // The area the toolbar lies in.
  QWidget* Client() const { return client_; }
  void SetClientArea(int width, int height);

  // Dragging by the caption bar, in screen coordinates.
  void DragMouseDown(TPoint screen);
  void DragMouseMove(TPoint screen);
  void DragMouseUp();
  bool DragPressed() const { return pressed_; }
  // The drag outline as drawn on the screen now (empty when none is).
  QRegion OutlineRegion() const;
  TRect CloseBoxRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  friend class TjqToolBar;
  class Outline;
  void ToggleOutline();
  bool TryDock(TPoint screen);

  TjqToolBar* toolbar_ = nullptr;
  QWidget* client_ = nullptr;
  QPointer<QWidget> ownerForm_;
  bool pressed_ = false;
  TRect outline_;
  std::unique_ptr<Outline> screenOutline_;
};

}  // namespace quarnel
