#include "platform/ui/application.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/rtl/exceptions.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

TApplication& Application() {
  static TApplication application;
  return application;
}

void ProcessMessages() { Application().ProcessMessages(); }

QString TApplication::Title() const {
  if (!title_.isEmpty()) return title_;
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void TApplication::ProcessMessages() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TApplication::Run() {
  running_ = true;
  terminated_ = false;
  const int result = QCoreApplication::exec();
  running_ = false;
  terminated_ = false;
  return result;
}

void TApplication::Terminate() {
  if (!running_) return;
  terminated_ = true;
  QCoreApplication::exit(0);
}

int TApplication::MessageBox(const QString& text, const QString& caption, int flags) {
  return UiService().MessageBox(text, caption, flags);
}

void TApplication::ShowException(const std::exception& error) {
  if (OnException) {
    OnException(error);
    return;
  }
  QString text = ExceptionMessage(error);
  // The classic handler ends the sentence unless it already ends in punctuation.
  if (!text.isEmpty() && text.back() > QChar(u'.')) text += u'.';
  UiService().MessageBox(text, Title(), MB_OK | MB_ICONSTOP);
}

}  // namespace quarnel
