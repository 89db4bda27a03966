#pragma once
// The QApplication of the program and of the tests. No exception may pass through Qt's event
// dispatch: one that leaves an event handler (paint, mouse, key, timer, a slot an event runs)
// ends at notify, is reported through the application's exception handler and the event counts
// as not handled. Exceptions raised while such a report is on screen (a paint that fails again
// under the error box) are written to the log instead of piling up boxes.
#include <QApplication>

namespace quarnel {

class TGuardedApplication final : public QApplication {
  Q_OBJECT

 public:
  TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quarnel
