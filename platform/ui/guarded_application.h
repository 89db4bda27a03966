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
  // Also ignores the signal a write past the file-size limit raises: such a write then fails
  // like any other (EFBIG), so a save reports "File too large" instead of the program dying.
  TGuardedApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quarnel
