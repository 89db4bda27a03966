#include "platform/ui/window_placement.h"

#include <QVariant>
#include <QWidget>

namespace quarnel {

namespace {

constexpr const char* kMinPosition = "quarnelMinPosition";
constexpr const char* kMaxPosition = "quarnelMaxPosition";

TPoint StoredPoint(const QWidget* window, const char* name) {
  const QVariant value = window->property(name);
  return value.isValid() ? value.toPoint() : TPoint(-1, -1);
}

// The frame's extra size around the client area.
QSize FrameExtra(const QWidget* window) {
  return window->frameGeometry().size() - window->geometry().size();
}

}  // namespace

TWindowPlacement GetWindowPlacement(const QWidget* window) {
  TWindowPlacement p;
  if (window == nullptr) return p;
  const Qt::WindowStates state = window->windowState();
  if (state & Qt::WindowMinimized) {
    p.ShowCmd = SW_SHOWMINIMIZED;
    if (state & Qt::WindowMaximized) p.Flags |= WPF_RESTORETOMAXIMIZED;
  } else if (state & Qt::WindowMaximized) {
    p.ShowCmd = SW_SHOWMAXIMIZED;
  }
  p.MinPosition = StoredPoint(window, kMinPosition);
  p.MaxPosition = StoredPoint(window, kMaxPosition);
  if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) {
    const QRect normal = window->normalGeometry();
    const QPoint offset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    const QSize extra = FrameExtra(window);
    p.NormalPosition = Bounds(normal.x() - offset.x(), normal.y() - offset.y(),
                              normal.width() + extra.width(), normal.height() + extra.height());
  } else {
    p.NormalPosition = TRect::FromQRect(window->frameGeometry());
  }
  return p;
}

void SetWindowPlacement(QWidget* window, const TWindowPlacement& placement) {
  if (window == nullptr) return;
  window->setProperty(kMinPosition, placement.MinPosition);
  window->setProperty(kMaxPosition, placement.MaxPosition);
  const Qt::WindowStates state = window->windowState();
  const Qt::WindowStates sized = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
  if (state & sized) window->setWindowState(state & ~sized);
  const TRect r = placement.NormalPosition;
  const QSize extra = FrameExtra(window);
  window->move(r.Left, r.Top);
  window->resize(std::max(0, r.Width() - extra.width()), std::max(0, r.Height() - extra.height()));
  switch (placement.ShowCmd) {
    case SW_HIDE:
      if (state & sized) window->setWindowState(state);
      if (window->isVisible()) window->hide();
      return;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      window->setWindowState((state & ~sized) | Qt::WindowMinimized);
      break;
    case SW_SHOWMAXIMIZED:
      window->setWindowState((state & ~sized) | Qt::WindowMaximized);
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      if (state & sized) window->setWindowState(state);
      break;
    default:
      break;
  }
  if (!window->isVisible()) window->show();
}

}  // namespace quarnel
