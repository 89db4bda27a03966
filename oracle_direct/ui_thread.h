#pragma once
// Whether the caller runs on the user-interface thread: screen cursors and event pumping belong
// there only, as calls may also run on a query's own thread.
#include <QCoreApplication>
#include <QThread>

namespace quarnel::oradirect {

inline bool OnUiThread() {
  return QCoreApplication::instance() != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace quarnel::oradirect
