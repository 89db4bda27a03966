#pragma once
// Window placement on the screen, posted-event housekeeping and the "not implemented" report.
#include <QEvent>

#include "platform/graphics/rect.h"

class QObject;
class QWidget;

namespace quarnel {

// Removes one pending posted event of that type for receiver; true when there was one. The
// others of that type are delivered now, in their order. A quit event is never dropped.
bool DropPendingMessage(QObject* receiver, QEvent::Type type);
// rect moved (size kept) so that it lies on the primary screen; its left and top edges win.
TRect KeepRectOnScreen(const TRect& rect);
// Centres the window on the primary screen without resizing, activating or raising it.
void CenterOnScreen(QWidget* window);
// True when the active window is one of this program's.
bool ActiveWindowIsOurs();
// Resets the screen cursor, shows "Function not yet implemented" in an information box and
// aborts the current operation silently (EAbort).
[[noreturn]] void ReportNotImplemented();

}  // namespace quarnel
