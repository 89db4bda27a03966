#include "designer/dock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <exception>

#include "platform/ui/application.h"

namespace quarnel {

namespace {

// The direct child widgets of a parent, in child order.
std::vector<QWidget*> ChildWidgets(const QWidget* parent) {
  std::vector<QWidget*> widgets;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget != nullptr && !widget->isWindow()) widgets.push_back(widget);
  }
  return widgets;
}

void SetWidgetBounds(QWidget* widget, const TRect& r) {
  if (auto* control = dynamic_cast<TControl*>(widget)) {
    control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  } else {
    widget->setGeometry(r.ToQRect());
  }
}

// A control given a toolbar as parent lines up with the toolbar's direction and goes after the
// toolbar's last control.
void PlaceOnToolBar(TControl* control) {
  auto* bar = qobject_cast<TjqToolBar*>(control->parentWidget());
  if (bar == nullptr) return;
  const QWidget* barParent = bar->parentWidget();
  const TAlign barAlign = barParent != nullptr ? jqAlignOf(barParent) : alNone;
  const bool vertical = barAlign == alLeft || barAlign == alRight;
  int end = 0;
  for (QWidget* sibling : ChildWidgets(bar)) {
    if (sibling == control || !jqIsVisible(sibling) || jqAlignOf(sibling) == alNone) continue;
    const QRect g = sibling->geometry();
    end = std::max(end, vertical ? g.y() + g.height() : g.x() + g.width());
  }
  control->SetBounds(vertical ? control->Left() : end, vertical ? end : control->Top(),
                     control->Width(), control->Height());
  control->SetAlign(vertical ? alTop : alLeft);
}

// A new toolbar control: placed on its toolbar, or left aligned on any other parent.
void TakeToolBarAlign(TControl* control) {
  if (qobject_cast<TjqToolBar*>(control->parentWidget()) != nullptr) {
    PlaceOnToolBar(control);
  } else {
    control->SetAlign(alLeft);
  }
}

}  // namespace

// ---- dock

TjqDock::TjqDock(TComponent* owner, QWidget* parent) : TjqCustomControl(owner, parent) {
  // Empty, a dock is one pixel thick; its alignment stretches it along its edge.
  resize(1, 1);
}

TjqDockSide TjqDock::Side() const {
  switch (Align()) {
    case alBottom:
      return TjqDockSide::Bottom;
    case alLeft:
      return TjqDockSide::Left;
    case alRight:
      return TjqDockSide::Right;
    default:
      return TjqDockSide::Top;
  }
}

void TjqDock::AdjustBounds() {
  const TjqDockSide side = Side();
  const bool vertical = jqIsVerticalSide(side);
  const std::vector<QWidget*> children = ChildWidgets(this);
  std::vector<TjqRowSpan> spans;
  for (QWidget* w : children) {
    const QRect g = w->geometry();
    spans.push_back({vertical ? g.x() : g.y(), vertical ? g.width() : g.height(), jqIsVisible(w)});
  }
  const int extent = vertical ? Width() : Height();
  const int newExtent = jqLayoutDockRows(side, rowSize_, extent, spans);
  for (size_t i = 0; i < children.size(); ++i) {
    const QRect g = children[i]->geometry();
    const int pos = spans[i].Pos;
    if (pos == (vertical ? g.x() : g.y())) continue;
    SetWidgetBounds(children[i], vertical ? Bounds(pos, g.y(), g.width(), g.height())
                                          : Bounds(g.x(), pos, g.width(), g.height()));
  }
  if (newExtent == extent) return;
  const int growth = newExtent - extent;
  switch (side) {
    case TjqDockSide::Top:
      SetBounds(Left(), Top(), Width(), newExtent);
      break;
    case TjqDockSide::Bottom:
      SetBounds(Left(), Top() - growth, Width(), newExtent);
      break;
    case TjqDockSide::Left:
      SetBounds(Left(), Top(), newExtent, Height());
      break;
    case TjqDockSide::Right:
      SetBounds(Left() - growth, Top(), newExtent, Height());
      break;
  }
}

void TjqDock::Loaded() {
  TjqCustomControl::Loaded();
  AdjustBounds();
}

bool TjqDock::event(QEvent* e) {
  const bool result = TjqCustomControl::event(e);
  // A toolbar that left (freed or moved elsewhere) gives its row back.
  if (e->type() == QEvent::ChildRemoved && !IsDestroying()) AdjustBounds();
  return result;
}

// ---- grip

TjqDragBox::TjqDragBox(TjqToolBar* toolbar)
    : TjqCustomControl(nullptr, toolbar), toolbar_(toolbar) {
  resize(11, 11);
}

void TjqDragBox::Paint(TCanvas& canvas) {
  TjqCustomControl::Paint(canvas);
  if (toolbar_->Floating()) return;
  const bool horizontal = toolbar_->Horizontal();
  for (int start : {2, 5}) {
    TRect bar =
        horizontal ? TRect(start, 0, start + 3, Height()) : TRect(0, start, Width(), start + 3);
    jqFrame3D(canvas, bar, clBtnHighlight, clBtnShadow);
  }
}

void TjqDragBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseDown(button, shift, x, y);
  if (button == mbLeft) toolbar_->DragMouseDown(jqCursorPos());
}

void TjqDragBox::MouseMove(TShiftState shift, int x, int y) {
  TjqCustomControl::MouseMove(shift, x, y);
  toolbar_->DragMouseMove(jqCursorPos());
}

void TjqDragBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseUp(button, shift, x, y);
  toolbar_->DragMouseUp();
}

// ---- toolbar

TjqToolBar::TjqToolBar(TComponent* owner, QWidget* parent) : TjqCustomControl(owner, parent) {
  resize(185, 26);
  grip_ = new TjqDragBox(this);
  PlaceGrip();
}

TjqToolBar::~TjqToolBar() {
  if (floatWindow_ == nullptr) return;
  TjqFloatWindow* window = floatWindow_;
  floatWindow_ = nullptr;
  window->toolbar_ = nullptr;
  setParent(nullptr);  // out of the window before it goes
  window->hide();
  delete window;
}

std::vector<QWidget*> TjqToolBar::Controls() const {
  std::vector<QWidget*> controls{grip_};
  for (QObject* child : children()) {
    if (auto* w = qobject_cast<QWidget*>(child); w && w != grip_ && !w->isWindow())
      controls.push_back(w);
  }
  return controls;
}

void TjqToolBar::SetCaption(const QString& caption) {
  caption_ = caption;
  if (floatWindow_ != nullptr) floatWindow_->SetCaption(caption);
}

TjqDock* TjqToolBar::Dock() const { return qobject_cast<TjqDock*>(parentWidget()); }

bool TjqToolBar::Horizontal() const {
  if (floating_ || floatWindow_ != nullptr) return true;
  const QWidget* parent = parentWidget();
  const TAlign align = parent != nullptr ? jqAlignOf(parent) : alNone;
  return align != alLeft && align != alRight;
}

void TjqToolBar::PlaceGrip() {
  grip_->SetBounds(0, 0, 11, 11);
  grip_->SetAlign(Horizontal() ? alLeft : alTop);
}

void TjqToolBar::Resized() {
  PlaceGrip();
  TjqCustomControl::Resized();
}

void TjqToolBar::Reorient() {
  const std::vector<QWidget*> children = ChildWidgets(this);
  std::vector<TjqBarChild> items;
  for (QWidget* w : children) {
    const QRect g = w->geometry();
    items.push_back({g.x(), g.y(), g.width(), g.height(), jqAlignOf(w), jqIsVisible(w)});
  }
  int width = Width();
  int height = Height();
  jqReorientBar(items, Horizontal(), width, height);
  TjqAlignUpdate update(this);
  for (size_t i = 0; i < children.size(); ++i) {
    const TjqBarChild& c = items[i];
    SetWidgetBounds(children[i], Bounds(c.Left, c.Top, c.Width, c.Height));
    jqSetAlign(children[i], c.Align);
  }
  SetBounds(Left(), Top(), width, height);
}

void TjqToolBar::AdjustSize() {
  Reorient();
  std::vector<TjqBarChild> items;
  for (QWidget* w : ChildWidgets(this)) {
    items.push_back({0, 0, w->width(), w->height(), jqAlignOf(w), jqIsVisible(w)});
  }
  const int length = jqBarLength(items, Horizontal());
  if (Horizontal()) {
    SetWidth(length);
  } else {
    SetHeight(length);
  }
}

void TjqToolBar::Loaded() {
  TjqCustomControl::Loaded();
  AdjustSize();
}

void TjqToolBar::DockTo(TjqDock* dock, int x, int y) {
  SetVisible(false);
  if (floatWindow_ != nullptr) {
    TjqFloatWindow* window = floatWindow_;
    floatWindow_ = nullptr;
    window->toolbar_ = nullptr;
    window->hide();
    window->Release();  // it may be handling the mouse event that docks us
  }
  TjqDock* old = Dock();
  SetParent(dock);
  if (old != nullptr && old != dock) old->AdjustBounds();
  floating_ = false;
  grip_->SetVisible(true);
  Reorient();
  SetBounds(x, y, Width(), Height());
  SetVisible(true);
  dock->AdjustBounds();
}

void TjqToolBar::DockToDefault(TjqDock* dock) {
  // The thickness the toolbar will have once turned to the dock's direction.
  const int across = std::min(Width(), Height());
  const QPoint p = jqDefaultDockPosition(dock->Side(), dock->Width(), dock->Height(), across);
  DockTo(dock, p.x(), p.y());
}

void TjqToolBar::FloatAt(int x, int y) {
  floating_ = true;
  if (floatWindow_ != nullptr) {
    floatWindow_->move(x, y);
    return;
  }
  SetVisible(false);
  grip_->SetVisible(false);
  TjqDock* old = Dock();
  QWidget* form = parentWidget() != nullptr ? window() : nullptr;
  auto* floatWindow = new TjqFloatWindow(dynamic_cast<TComponent*>(form), form);
  floatWindow_ = floatWindow;
  floatWindow->toolbar_ = this;
  floatWindow->SetCaption(caption_);
  floatWindow->move(x, y);
  SetParent(floatWindow->Client());
  Reorient();
  if (old != nullptr) old->AdjustBounds();
  floatWindow->SetClientArea(Width() - 11, Height());
  SetBounds(0, 0, Width(), Height());
  SetVisible(true);
  floatWindow->show();
}

void TjqToolBar::FloatAtCursor() {
  floating_ = true;
  pressed_ = false;
  const TPoint cursor = jqCursorPos();
  FloatAt(cursor.x(), cursor.y());
  if (floatWindow_ == nullptr) return;
  floatWindow_->DragMouseDown(cursor);
  floatWindow_->grabMouse();
}

bool TjqToolBar::IsShown() const {
  return floatWindow_ != nullptr ? floatWindow_->isVisible() : Visible();
}

void TjqToolBar::ShowBar(bool value) {
  if (floatWindow_ != nullptr) {
    floatWindow_->setVisible(value);
  } else {
    SetVisible(value);
  }
}

bool TjqToolBar::TryMove(int x, int y) {
  if (floating_) return true;
  TjqDock* dock = Dock();
  if (dock == nullptr) return false;
  const bool vertical = dock->IsVertical();
  std::vector<TjqDockBox> others;
  for (QWidget* w : ChildWidgets(dock)) {
    if (w == this) continue;
    const QRect g = w->geometry();
    others.push_back(vertical ? TjqDockBox{g.y(), g.height(), g.x(), g.width(), jqIsVisible(w)}
                              : TjqDockBox{g.x(), g.width(), g.y(), g.height(), jqIsVisible(w)});
  }
  const int across = vertical ? x : y;
  const int acrossLen = vertical ? Width() : Height();
  const TjqMoveCheck check =
      jqCheckMove(vertical ? y : x, across, vertical ? Height() : Width(), acrossLen,
                  vertical ? dock->Height() : dock->Width(), canFloat_, others);
  if (check.Floating) {
    FloatAtCursor();
    return true;
  }
  if (check.Refused()) return false;
  // Dragged beyond the rows: the dock opens a new row, unless there is nothing left to open it
  // for (the toolbar was alone in its row), in which case it floats.
  const int extent = vertical ? dock->Width() : dock->Height();
  const bool outside = across < 0 || across + acrossLen > extent;
  if (vertical) {
    SetBounds(across, check.Along, Width(), Height());
  } else {
    SetBounds(check.Along, across, Width(), Height());
  }
  dock->AdjustBounds();
  if (canFloat_ && outside && (vertical ? dock->Width() : dock->Height()) == extent) {
    FloatAtCursor();
  }
  return true;
}

void TjqToolBar::DragMouseDown(TPoint screen) {
  lastPos_ = screen;
  pressed_ = true;
}

void TjqToolBar::DragMouseMove(TPoint screen) {
  if (!pressed_) return;
  if (floating_) {
    unsetCursor();
    pressed_ = false;
    return;
  }
  TjqDock* dock = Dock();
  if (dock == nullptr) return;
  const bool vertical = dock->IsVertical();
  const int dx = jqCutToStep(screen.x() - lastPos_.x(), vertical ? dock->RowSize() : 1);
  const int dy = jqCutToStep(screen.y() - lastPos_.y(), vertical ? 1 : dock->RowSize());
  if (dx == 0 && dy == 0) return;
  if (!TryMove(Left() + dx, Top() + dy)) return;
  if (dx != 0) lastPos_.setX(screen.x());
  if (dy != 0) lastPos_.setY(screen.y());
}

void TjqToolBar::DragMouseUp() {
  pressed_ = false;
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

void TjqToolBar::Paint(TCanvas& canvas) {
  TjqCustomControl::Paint(canvas);
  if (Dock() == nullptr) return;
  TRect frame(0, 0, Width(), Height());
  jqFrame3D(canvas, frame, clBtnHighlight, clBtnShadow);
}

void TjqToolBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseDown(button, shift, x, y);
  if (button == mbLeft) DragMouseDown(jqCursorPos());
}

void TjqToolBar::MouseMove(TShiftState shift, int x, int y) {
  TjqCustomControl::MouseMove(shift, x, y);
  DragMouseMove(jqCursorPos());
}

void TjqToolBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TjqCustomControl::MouseUp(button, shift, x, y);
  DragMouseUp();
}

// ---- toolbar controls

TjqTBButton::TjqTBButton(TComponent* owner, QWidget* parent) : TjqSpeedButton(owner, parent) {
  SetFlat(true);
  TakeToolBarAlign(this);
}

void TjqTBButton::ParentChanged() { PlaceOnToolBar(this); }

TjqTBSeparator::TjqTBSeparator(TComponent* owner, QWidget* parent)
    : TjqCustomControl(owner, parent) {
  resize(8, 8);
  TakeToolBarAlign(this);
}

void TjqTBSeparator::SetDrawBevel(bool value) {
  drawBevel_ = value;
  Invalidate();
}

void TjqTBSeparator::ParentChanged() {
  PlaceOnToolBar(this);
  Invalidate();
}

void TjqTBSeparator::Paint(TCanvas& canvas) {
  TjqCustomControl::Paint(canvas);
  if (!drawBevel_) return;
  canvas.Pen().SetData(TPenData{});
  const TAlign align = Align();
  auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  if (align == alTop || align == alBottom) {
    const int y = Height() / 2;
    line(clBtnShadow, 2, y - 1, Width() - 2, y - 1);
    line(clBtnHighlight, 2, y, Width() - 2, y);
  } else {
    const int x = Width() / 2;
    line(clBtnShadow, x - 1, 2, x - 1, Height() - 2);
    line(clBtnHighlight, x, 2, x, Height() - 2);
  }
}

TjqTBPanel::TjqTBPanel(TComponent* owner, QWidget* parent) : TjqCustomControl(owner, parent) {
  resize(8, 8);
  TakeToolBarAlign(this);
}

void TjqTBPanel::ParentChanged() { PlaceOnToolBar(this); }

// ---- float window

// The drag outline on the screen: a frame four pixels thick, one focus rectangle per pixel, each
// shrinking by one. Drawing a rectangle twice takes it away again, as the XOR drawing of focus
// rectangles did; the pixels drawn are shown by a window of their shape above everything else.
class TjqFloatWindow::Outline final : public QWidget {
 public:
  Outline()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                             Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
  }

  void Toggle(const TRect& rect) {
    for (int i = 0; i < 4; ++i) {
      const QRect r = rect.Inflate(-i, -i).ToQRect();
      if (r.isEmpty()) break;
      region_ ^= QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
    }
    if (region_.isEmpty()) {
      hide();
      return;
    }
    const QRect box = region_.boundingRect();
    setGeometry(box);
    setMask(region_.translated(-box.topLeft()));
    // The focus rectangle's dotted look: every other pixel, aligned to the screen.
    buffer_ = QImage(box.size(), QImage::Format_RGB32);
    TImageCanvas canvas(&buffer_);
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool dark = (x + y + box.x() + box.y()) % 2 == 0;
        pattern.setPixel(x, y, dark ? 0xFF000000u : 0xFFFFFFFFu);
      }
    }
    canvas.Brush().SetPattern(pattern);
    canvas.FillRect(TRect(0, 0, box.width(), box.height()));
    show();
    update();
  }

  const QRegion& Region() const { return region_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, buffer_);
  }

 private:
  QRegion region_;
  QImage buffer_;
};

TjqFloatWindow::TjqFloatWindow(TComponent* owner, QWidget* ownerForm)
    : TForm(owner, ownerForm), ownerForm_(ownerForm) {
  SetBorderStyle(bsToolWindow);
  SetBorderIcons(biSystemMenu);
  // The frame and caption are drawn here, so that the caption drags through our own handling.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  client_ = new QWidget(this);
  SetClientArea(213, 61);
}

TjqFloatWindow::~TjqFloatWindow() {
  if (toolbar_ == nullptr) return;
  // The toolbar outlives its window: it goes back to its form, hidden.
  TjqToolBar* toolbar = toolbar_;
  toolbar_ = nullptr;
  toolbar->floatWindow_ = nullptr;
  toolbar->SetVisible(false);
  toolbar->SetParent(ownerForm_);
}

void TjqFloatWindow::SetClientArea(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  client_->setGeometry(kBorder, kBorder + kCaptionHeight, width, height);
  SetClientSize(width + 2 * kBorder, height + 2 * kBorder + kCaptionHeight);
  update();
}

TRect TjqFloatWindow::CloseBoxRect() const {
  return Bounds(width() - kBorder - 14, kBorder + 2, 12, 11);
}

QRegion TjqFloatWindow::OutlineRegion() const {
  return screenOutline_ ? screenOutline_->Region() : QRegion();
}

void TjqFloatWindow::ToggleOutline() {
  if (!screenOutline_) screenOutline_ = std::make_unique<Outline>();
  screenOutline_->Toggle(outline_);
}

void TjqFloatWindow::DragMouseDown(TPoint screen) {
  outline_ = Bounds(screen.x(), screen.y(), width(), height());
  ToggleOutline();
  pressed_ = true;
}

void TjqFloatWindow::DragMouseMove(TPoint screen) {
  if (!pressed_) return;
  ToggleOutline();
  outline_ = Bounds(screen.x(), screen.y(), width(), height());
  if (TryDock(screen)) return;
  ToggleOutline();
}

void TjqFloatWindow::DragMouseUp() {
  if (!pressed_) return;
  ToggleOutline();
  move(outline_.Left, outline_.Top);
  show();
  pressed_ = false;
  if (QWidget::mouseGrabber() == this) releaseMouse();
}

bool TjqFloatWindow::TryDock(TPoint screen) {
  TjqToolBar* toolbar = toolbar_;
  if (toolbar == nullptr || ownerForm_ == nullptr) return false;
  const QPoint point = ownerForm_->mapFromGlobal(screen);
  for (QWidget* child : ChildWidgets(ownerForm_)) {
    auto* dock = qobject_cast<TjqDock*>(child);
    if (dock == nullptr || !jqIsVisible(dock)) continue;
    const QRect g = dock->geometry();
    const bool inside = point.x() >= g.x() && point.x() <= g.x() + g.width() &&
                        point.y() >= g.y() && point.y() <= g.y() + g.height();
    if (!inside) continue;
    const std::optional<QPoint> at =
        jqDropPosition(dock->Side(), dock->Width(), dock->Height(), point - g.topLeft(),
                       toolbar->Width(), toolbar->Height(), toolbar->Orientation());
    if (!at) continue;
    pressed_ = false;
    if (QWidget::mouseGrabber() == this) releaseMouse();
    toolbar->DockTo(dock, at->x(), at->y());
    // The drag goes on with the toolbar, as if its grip had just been pressed.
    toolbar->grabMouse();
    toolbar->DragMouseDown(screen);
    return true;
  }
  return false;
}

void TjqFloatWindow::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_RGB32);
  {
    TImageCanvas canvas(&buffer);
    TRect r(0, 0, width(), height());
    jqFrame3D(canvas, r, cl3DLight, cl3DDkShadow);
    jqFrame3D(canvas, r, clBtnHighlight, clBtnShadow);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(r);
    const TRect caption(kBorder, kBorder, width() - kBorder, kBorder + kCaptionHeight - 1);
    canvas.Brush().SetColor(clActiveCaption);
    canvas.FillRect(caption);
    canvas.Font().SetStyle(fsBold);
    canvas.Font().SetColor(clCaptionText);
    canvas.Brush().SetStyle(bsClear);
    TRect text(caption.Left + 2, caption.Top, CloseBoxRect().Left - 2, caption.Bottom);
    canvas.DrawText(Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The close box: a small button with a cross.
    TRect box = CloseBoxRect();
    jqDrawButtonFace(canvas, box, false);
    canvas.Pen().SetColor(clBtnText);
    for (int i = 0; i < 2; ++i) {
      canvas.MoveTo(box.Left + 3 + i, box.Top + 2);
      canvas.LineTo(box.Left + 9 + i, box.Top + 8);
      canvas.MoveTo(box.Left + 8 + i, box.Top + 2);
      canvas.LineTo(box.Left + 2 + i, box.Top + 8);
    }
  }
  QPainter painter(this);
  painter.drawImage(0, 0, buffer);
}

void TjqFloatWindow::mousePressEvent(QMouseEvent* event) {
  jqTrackMouse(*event);
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  jqHandleEvent([&] {
    if (CloseBoxRect().Contains(p.x(), p.y())) {
      Close();
    } else {
      DragMouseDown(event->globalPosition().toPoint());
    }
  });
}

void TjqFloatWindow::mouseMoveEvent(QMouseEvent* event) {
  jqTrackMouse(*event);
  jqHandleEvent([&] { DragMouseMove(event->globalPosition().toPoint()); });
}

void TjqFloatWindow::mouseReleaseEvent(QMouseEvent* event) {
  jqTrackMouse(*event);
  jqHandleEvent([&] { DragMouseUp(); });
}

}  // namespace quarnel
