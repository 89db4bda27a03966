#include "platform/ui/control.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <exception>

#include "platform/ui/align.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

const char kAlignProperty[] = "controlAlign";

// Parents being laid out now: children resized by the layout must not start it again.
QSet<const QWidget*>& Aligning() {
  static QSet<const QWidget*> parents;
  return parents;
}

// Lays a parent out again when the window system resizes it.
class AlignWatcher final : public QObject {
 public:
  explicit AlignWatcher(QWidget* parent) : QObject(parent) { parent->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) AlignControls(static_cast<QWidget*>(watched));
    return false;
  }
};

void EnsureAlignWatcher(QWidget* parent) {
  static const char kWatched[] = "controlAlignWatched";
  if (parent->property(kWatched).toBool()) return;
  parent->setProperty(kWatched, true);
  new AlignWatcher(parent);
}

struct MouseTrack {
  bool held = false;
  TPoint position;
};

MouseTrack& Mouse() {
  static MouseTrack track;
  return track;
}

TMouseButton ButtonOf(Qt::MouseButton button) {
  if (button == Qt::RightButton) return mbRight;
  if (button == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

const TFont& DefaultFont() {
  static const TFont font;
  return font;
}

}  // namespace

TAlign AlignOf(const QWidget* widget) { return TAlign(widget->property(kAlignProperty).toInt()); }

void SetAlignOf(QWidget* widget, TAlign align) {
  if (AlignOf(widget) == align) return;
  widget->setProperty(kAlignProperty, int(align));
  if (QWidget* parent = widget->parentWidget()) {
    EnsureAlignWatcher(parent);
    AlignControls(parent);
  }
}

bool IsControlVisible(const QWidget* widget) {
  if (auto* control = dynamic_cast<const TControl*>(widget)) return control->Visible();
  return !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

TRect ClientRectOf(const QWidget* widget) {
  if (auto* control = dynamic_cast<const TControl*>(widget)) return control->ClientRect();
  return TRect(0, 0, widget->width(), widget->height());
}

void AlignControls(QWidget* parent) {
  if (parent == nullptr || Aligning().contains(parent)) return;
  std::vector<QWidget*> widgets;
  std::vector<TAlignItem> items;
  bool any = false;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    widgets.push_back(widget);
    items.push_back(
        {TRect::FromQRect(widget->geometry()), AlignOf(widget), IsControlVisible(widget)});
    any = any || items.back().Align != alNone;
  }
  if (!any) return;
  Aligning().insert(parent);
  struct Done {
    QWidget* parent;
    ~Done() { Aligning().remove(parent); }
  } done{parent};
  const std::vector<TAlignItem> before = items;
  AlignItems(ClientRectOf(parent), items);
  for (size_t i = 0; i < items.size(); ++i) {
    const TRect& b = items[i].Bounds;
    if (b == before[i].Bounds) continue;
    if (auto* control = dynamic_cast<TControl*>(widgets[i])) {
      control->SetBounds(b.Left, b.Top, b.Width(), b.Height());
    } else {
      widgets[i]->setGeometry(b.ToQRect());
    }
  }
}

TAlignUpdate::TAlignUpdate(QWidget* parent)
    : parent_(parent), outermost_(!Aligning().contains(parent)) {
  if (outermost_) Aligning().insert(parent);
}

TAlignUpdate::~TAlignUpdate() {
  if (!outermost_) return;
  Aligning().remove(parent_);
  AlignControls(parent_);
}

TPoint CursorPos() { return Mouse().held ? Mouse().position : QCursor::pos(); }

void TrackMouse(const QMouseEvent& event) {
  Mouse().position = event.globalPosition().toPoint();
  Mouse().held = event.buttons() != Qt::NoButton;
}

void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor) {
  const TPenData saved = canvas.Pen().Data();
  canvas.Pen().SetData(TPenData{});
  const int l = rect.Left;
  const int t = rect.Top;
  const int r = rect.Right - 1;
  const int b = rect.Bottom - 1;
  canvas.Pen().SetColor(topColor);
  canvas.Polyline({TPoint(l, b), TPoint(l, t), TPoint(r, t)});
  canvas.Pen().SetColor(bottomColor);
  canvas.Polyline({TPoint(r, t), TPoint(r, b), TPoint(l - 1, b)});
  canvas.Pen().SetData(saved);
  rect = rect.Inflate(-1, -1);
}

TControl::TControl(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  font_.OnChange = [this] {
    parentFont_ = false;
    FontChanged();
    for (TControl* child : findChildren<TControl*>()) {
      if (child->ParentFont()) child->FontChanged();
    }
  };
  lastSize_ = size();
}

TControl::~TControl() { font_.OnChange = nullptr; }

void TControl::SetName(const QString& name) {
  TComponent::SetName(name);
  setObjectName(name);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const QRect old = geometry();
  setGeometry(left, top, std::max(0, width), std::max(0, height));
  CheckResize();
  if (geometry() != old && Align() != alNone) AlignControls(parentWidget());
}

void TControl::setVisible(bool visible) {
  const bool changed = visible != visible_;
  visible_ = visible;
  QWidget::setVisible(visible);
  if (changed && Align() != alNone) AlignControls(parentWidget());
}

void TControl::SetParent(QWidget* parent) {
  QWidget* old = parentWidget();
  if (parent == old) return;
  const bool visible = visible_;
  setParent(parent);
  visible_ = visible;
  if (parent != nullptr) QWidget::setVisible(visible);
  if (old != nullptr && Align() != alNone) AlignControls(old);
  ParentChanged();
  if (parent != nullptr && Align() != alNone) {
    EnsureAlignWatcher(parent);
    AlignControls(parent);
  }
  Invalidate();
}

const TFont& TControl::EffectiveFont() const {
  if (!parentFont_) return font_;
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* control = dynamic_cast<TControl*>(w); control && !control->parentFont_) {
      return control->font_;
    }
  }
  return DefaultFont();
}

void TControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  parentFont_ = value;
  FontChanged();
}

void TControl::SetHint(const QString& hint) {
  hint_ = hint;
  UpdateToolTip();
}

void TControl::SetShowHint(bool value) {
  showHint_ = value;
  UpdateToolTip();
}

void TControl::UpdateToolTip() { setToolTip(showHint_ ? hint_ : QString()); }

void TControl::Invalidate() {
  dirty_ = true;
  update();
}

const QImage& TControl::Buffer() {
  if (!dirty_ && buffer_.size() == size()) return buffer_;
  dirty_ = false;
  if (width() <= 0 || height() <= 0) {
    buffer_ = QImage();
    return buffer_;
  }
  buffer_ = QImage(size(), QImage::Format_RGB32);
  TImageCanvas canvas(&buffer_);
  canvas.Font().SetData(EffectiveFont().Data());
  Paint(canvas);
  return buffer_;
}

void TControl::Paint(TCanvas& canvas) {
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(TRect(0, 0, Width(), Height()));
}

void TControl::Resized() { AlignControls(this); }

void TControl::CheckResize() {
  if (size() == lastSize_) return;
  lastSize_ = size();
  dirty_ = true;
  Resized();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::paintEvent(QPaintEvent*) {
  const QImage& image = Buffer();
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void TControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  CheckResize();
}

void TControl::mousePressEvent(QMouseEvent* event) {
  TrackMouse(*event);
  const QPoint p = event->position().toPoint();
  GuardEvent([&] { MouseDown(ButtonOf(event->button()), ShiftStateOf(*event), p.x(), p.y()); });
}

void TControl::mouseMoveEvent(QMouseEvent* event) {
  TrackMouse(*event);
  const QPoint p = event->position().toPoint();
  GuardEvent([&] { MouseMove(ShiftStateOf(*event), p.x(), p.y()); });
}

void TControl::mouseReleaseEvent(QMouseEvent* event) {
  TrackMouse(*event);
  const QPoint p = event->position().toPoint();
  GuardEvent([&] { MouseUp(ButtonOf(event->button()), ShiftStateOf(*event), p.x(), p.y()); });
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event) {
  TrackMouse(*event);
  const QPoint p = event->position().toPoint();
  // The classic double click is a press with the double flag; controls add their own reaction.
  GuardEvent([&] {
    MouseDown(ButtonOf(event->button()), ShiftStateOf(*event) | ssDouble, p.x(), p.y());
    DblClick();
  });
}

void TControl::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  GuardEvent([&] { MouseEnter(); });
}

void TControl::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  GuardEvent([&] { MouseLeave(); });
}

TGraphicControl::TGraphicControl(TComponent* owner, QWidget* parent) : TControl(owner, parent) {
  setFocusPolicy(Qt::NoFocus);
}

TCustomControl::TCustomControl(TComponent* owner, QWidget* parent) : TControl(owner, parent) {}

}  // namespace quarnel
