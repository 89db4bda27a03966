#include "designer/tool_control.h"

#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <exception>

#include "designer/dock_layout.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

const char kAlignProperty[] = "jqAlign";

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
    if (event->type() == QEvent::Resize) jqAlignControls(static_cast<QWidget*>(watched));
    return false;
  }
};

void EnsureAlignWatcher(QWidget* parent) {
  static const char kWatched[] = "jqAlignWatched";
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

TAlign jqAlignOf(const QWidget* widget) { return TAlign(widget->property(kAlignProperty).toInt()); }

void jqSetAlign(QWidget* widget, TAlign align) {
  if (jqAlignOf(widget) == align) return;
  widget->setProperty(kAlignProperty, int(align));
  if (QWidget* parent = widget->parentWidget()) {
    EnsureAlignWatcher(parent);
    jqAlignControls(parent);
  }
}

bool jqIsVisible(const QWidget* widget) {
  if (auto* control = dynamic_cast<const TjqCustomControl*>(widget)) return control->Visible();
  return !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

TRect jqClientRect(const QWidget* widget) {
  if (auto* control = dynamic_cast<const TjqCustomControl*>(widget)) return control->ClientRect();
  return TRect(0, 0, widget->width(), widget->height());
}

void jqAlignControls(QWidget* parent) {
  if (parent == nullptr || Aligning().contains(parent)) return;
  std::vector<QWidget*> widgets;
  std::vector<TjqAlignItem> items;
  bool any = false;
  for (QObject* child : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget == nullptr || widget->isWindow()) continue;
    widgets.push_back(widget);
    items.push_back({TRect::FromQRect(widget->geometry()), jqAlignOf(widget), jqIsVisible(widget)});
    any = any || items.back().Align != alNone;
  }
  if (!any) return;
  Aligning().insert(parent);
  struct Done {
    QWidget* parent;
    ~Done() { Aligning().remove(parent); }
  } done{parent};
  const std::vector<TjqAlignItem> before = items;
  jqAlignItems(jqClientRect(parent), items);
  for (size_t i = 0; i < items.size(); ++i) {
    const TRect& b = items[i].Bounds;
    if (b == before[i].Bounds) continue;
    if (auto* control = dynamic_cast<TjqCustomControl*>(widgets[i])) {
      control->SetBounds(b.Left, b.Top, b.Width(), b.Height());
    } else {
      widgets[i]->setGeometry(b.ToQRect());
    }
  }
}

TjqAlignUpdate::TjqAlignUpdate(QWidget* parent)
    : parent_(parent), outermost_(!Aligning().contains(parent)) {
  if (outermost_) Aligning().insert(parent);
}

TjqAlignUpdate::~TjqAlignUpdate() {
  if (!outermost_) return;
  Aligning().remove(parent_);
  jqAlignControls(parent_);
}

TPoint jqCursorPos() { return Mouse().held ? Mouse().position : QCursor::pos(); }

void jqTrackMouse(const QMouseEvent& event) {
  Mouse().position = event.globalPosition().toPoint();
  Mouse().held = event.buttons() != Qt::NoButton;
}

void jqFrame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor) {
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

TjqCustomControl::TjqCustomControl(TComponent* owner, QWidget* parent)
    : QWidget(parent), TComponent(owner) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  font_.OnChange = [this] {
    parentFont_ = false;
    FontChanged();
    for (TjqCustomControl* child : findChildren<TjqCustomControl*>()) {
      if (child->ParentFont()) child->FontChanged();
    }
  };
  lastSize_ = size();
}

TjqCustomControl::~TjqCustomControl() { font_.OnChange = nullptr; }

void TjqCustomControl::SetName(const QString& name) {
  TComponent::SetName(name);
  setObjectName(name);
}

void TjqCustomControl::SetBounds(int left, int top, int width, int height) {
  const QRect old = geometry();
  setGeometry(left, top, std::max(0, width), std::max(0, height));
  CheckResize();
  if (geometry() != old && Align() != alNone) jqAlignControls(parentWidget());
}

void TjqCustomControl::setVisible(bool visible) {
  const bool changed = visible != visible_;
  visible_ = visible;
  QWidget::setVisible(visible);
  if (changed && Align() != alNone) jqAlignControls(parentWidget());
}

void TjqCustomControl::SetParent(QWidget* parent) {
  QWidget* old = parentWidget();
  if (parent == old) return;
  const bool visible = visible_;
  setParent(parent);
  visible_ = visible;
  if (parent != nullptr) QWidget::setVisible(visible);
  if (old != nullptr && Align() != alNone) jqAlignControls(old);
  ParentChanged();
  if (parent != nullptr && Align() != alNone) {
    EnsureAlignWatcher(parent);
    jqAlignControls(parent);
  }
  Invalidate();
}

const TFont& TjqCustomControl::EffectiveFont() const {
  if (!parentFont_) return font_;
  for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* control = dynamic_cast<TjqCustomControl*>(w); control && !control->parentFont_) {
      return control->font_;
    }
  }
  return DefaultFont();
}

void TjqCustomControl::SetParentFont(bool value) {
  if (value == parentFont_) return;
  parentFont_ = value;
  FontChanged();
}

void TjqCustomControl::SetHint(const QString& hint) {
  hint_ = hint;
  UpdateToolTip();
}

void TjqCustomControl::SetShowHint(bool value) {
  showHint_ = value;
  UpdateToolTip();
}

void TjqCustomControl::UpdateToolTip() { setToolTip(showHint_ ? hint_ : QString()); }

void TjqCustomControl::Invalidate() {
  dirty_ = true;
  update();
}

const QImage& TjqCustomControl::Buffer() {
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

void TjqCustomControl::Paint(TCanvas& canvas) {
  canvas.Brush().SetColor(clBtnFace);
  canvas.FillRect(TRect(0, 0, Width(), Height()));
}

void TjqCustomControl::Resized() { jqAlignControls(this); }

void TjqCustomControl::CheckResize() {
  if (size() == lastSize_) return;
  lastSize_ = size();
  dirty_ = true;
  Resized();
}

void TjqCustomControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TjqCustomControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TjqCustomControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TjqCustomControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TjqCustomControl::Click() {
  if (OnClick) OnClick(this);
}

void TjqCustomControl::paintEvent(QPaintEvent*) {
  const QImage& image = Buffer();
  QPainter painter(this);
  painter.drawImage(0, 0, image);
}

void TjqCustomControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  CheckResize();
}

void TjqCustomControl::mousePressEvent(QMouseEvent* event) {
  jqTrackMouse(*event);
  const QPoint p = event->position().toPoint();
  jqHandleEvent([&] { MouseDown(ButtonOf(event->button()), ShiftStateOf(*event), p.x(), p.y()); });
}

void TjqCustomControl::mouseMoveEvent(QMouseEvent* event) {
  jqTrackMouse(*event);
  const QPoint p = event->position().toPoint();
  jqHandleEvent([&] { MouseMove(ShiftStateOf(*event), p.x(), p.y()); });
}

void TjqCustomControl::mouseReleaseEvent(QMouseEvent* event) {
  jqTrackMouse(*event);
  const QPoint p = event->position().toPoint();
  jqHandleEvent([&] { MouseUp(ButtonOf(event->button()), ShiftStateOf(*event), p.x(), p.y()); });
}

void TjqCustomControl::mouseDoubleClickEvent(QMouseEvent* event) {
  jqTrackMouse(*event);
  const QPoint p = event->position().toPoint();
  // The classic double click is a press with the double flag; controls add their own reaction.
  jqHandleEvent([&] {
    MouseDown(ButtonOf(event->button()), ShiftStateOf(*event) | ssDouble, p.x(), p.y());
    DblClick();
  });
}

void TjqCustomControl::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  jqHandleEvent([&] { MouseEnter(); });
}

void TjqCustomControl::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  jqHandleEvent([&] { MouseLeave(); });
}

}  // namespace quarnel
