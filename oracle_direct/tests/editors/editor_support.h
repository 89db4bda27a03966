#pragma once
// Driving modal editors offscreen: act on a modal form once it is up, and wait with events.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

#include "platform/ui/form.h"

namespace quarnel::oradirect::test {

// Runs action on the modal form of type F once it is up.
template <class F>
void WhenModal(std::function<void(F*)> action) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* form = dynamic_cast<F*>(widget);
      if (form == nullptr || !form->IsModal() || form->ModalResult() != mrNone) continue;
      timer->stop();
      timer->deleteLater();
      action(form);
      return;
    }
  });
  timer->start(10);
}

// Pumps events until done() or two minutes: a sanitized build on a busy machine can take far
// longer than the usual second, and giving up early only turns a slow run into a false failure.
inline bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

}  // namespace quarnel::oradirect::test
