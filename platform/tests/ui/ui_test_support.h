#pragma once
// Driving modal windows from a test: the action runs once the window is up, from the window's
// own modal loop, like a user's click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

namespace quarnel::test {

// Runs action on the first modal window of type W that shows, polling every 10 ms. After a
// minute without one (a loaded machine under the sanitizers is slow) the test fails and whatever
// modal dialog is up is closed, so that a test never hangs.
template <class W>
void WhenModal(std::function<void(W*)> action) {
  auto* timer = new QTimer(qApp);
  auto* clock = new QElapsedTimer;
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action] {
    QWidget* modal = QApplication::activeModalWidget();
    W* window = dynamic_cast<W*>(modal);
    if (window != nullptr && window->isVisible()) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      QPointer<W> answered(window);
      action(window);
      // A window that stays up after its answer (a refusal box of its own over it, a busy
      // machine's lost click) fails the test instead of holding it for ever.
      QTimer::singleShot(60000, qApp, [answered] {
        if (answered.isNull() || !answered->isVisible()) return;
        QWidget* top = QApplication::activeModalWidget();
        ADD_FAILURE() << "the modal window stayed up after its answer"
                      << (top != nullptr && top != answered.data()
                              ? std::string(", under ") + top->metaObject()->className() + " \"" +
                                    top->windowTitle().toStdString() + "\""
                              : std::string());
        if (auto* over = qobject_cast<QDialog*>(top); over != nullptr && over != answered.data())
          over->done(QDialog::Rejected);
        if (auto* dialog = qobject_cast<QDialog*>(answered.data())) dialog->done(QDialog::Rejected);
      });
      return;
    }
    if (clock->elapsed() > 60000) {
      timer->stop();
      timer->deleteLater();
      delete clock;
      ADD_FAILURE() << "no modal window appeared";
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
    }
  });
  timer->start(10);
}

}  // namespace quarnel::test
