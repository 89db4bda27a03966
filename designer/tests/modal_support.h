#pragma once
// Driving modal dialogs from tests: an action that runs once the dialog is up, inside its modal
// loop, and a click on a tool button.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "designer/speed_button.h"

namespace quarnel::test {

// Runs action on the first shown top-level window of class T once a modal loop gets to it.
// Deleting the returned timer (while it lives) gives up waiting.
template <class T>
QTimer* WhenShown(std::function<void(T&)> action) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* form = qobject_cast<T*>(w);
      if (form && form->isVisible()) {
        timer->stop();
        timer->deleteLater();
        action(*form);
        return;
      }
    }
  });
  timer->start();
  return timer;
}

inline void Click(TjqSpeedButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

}  // namespace quarnel::test
