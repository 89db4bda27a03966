#include "components/window_routines.h"

#include <QApplication>
#include <QWidget>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

// Swallows the first event of one type it sees.
class TDropOne final : public QObject {
 public:
  explicit TDropOne(QEvent::Type type) : type_(type) {}
  bool dropped = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (dropped || event->type() != type_) return false;
    dropped = true;
    return true;
  }

 private:
  QEvent::Type type_;
};

}  // namespace

bool DropPendingMessage(QObject* receiver, QEvent::Type type) {
  if (receiver == nullptr || type == QEvent::Quit) return false;
  TDropOne filter(type);
  receiver->installEventFilter(&filter);
  QCoreApplication::sendPostedEvents(receiver, type);
  receiver->removeEventFilter(&filter);
  return filter.dropped;
}

TRect KeepRectOnScreen(const TRect& rect) {
  TRect r = rect;
  const int width = Screen().Width();
  const int height = Screen().Height();
  if (r.Right > width) r = r.Offset(width - r.Right, 0);
  if (r.Left < 0) r = r.Offset(-r.Left, 0);
  if (r.Bottom > height) r = r.Offset(0, height - r.Bottom);
  if (r.Top < 0) r = r.Offset(0, -r.Top);
  return r;
}

void CenterOnScreen(QWidget* window) {
  if (window == nullptr) return;
  const QRect frame = window->frameGeometry();
  const int left = (Screen().Width() - frame.width()) / 2;
  const int top = (Screen().Height() - frame.height()) / 2;
  const TRect placed = KeepRectOnScreen(Bounds(left, top, frame.width(), frame.height()));
  window->move(placed.Left, placed.Top);
}

bool ActiveWindowIsOurs() { return QApplication::activeWindow() != nullptr; }

void ReportNotImplemented() {
  Screen().SetCursor(crDefault);
  UiService().MessageBox(QStringLiteral("Function not yet implemented"), Application().Title(),
                         MB_OK | MB_ICONINFORMATION);
  throw EAbort(QStringLiteral("Operation aborted"));
}

}  // namespace quarnel
