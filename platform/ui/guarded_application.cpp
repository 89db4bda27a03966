#include "platform/ui/guarded_application.h"

#include <QtDebug>
#include <clocale>
#include <csignal>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

// Reports now on screen.
int g_notifyReporting = 0;

}  // namespace

TGuardedApplication::TGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {
  std::signal(SIGXFSZ, SIG_IGN);
  // The application object takes the C library's conventions from LANG; the numeric ones go
  // back to "C", since libraries running in this process (the embedded database engine) read
  // and write numbers through them. The program's own formatting never relies on them.
  std::setlocale(LC_NUMERIC, "C");
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    if (g_notifyReporting > 0) {
      qWarning().noquote() << "Error while an error was shown:" << ExceptionMessage(error);
      return false;
    }
    ++g_notifyReporting;
    try {
      Application().ShowException(error);
    } catch (const std::exception& failed) {
      qWarning().noquote() << "The error handler failed:" << ExceptionMessage(failed);
    } catch (...) {
      qWarning() << "The error handler failed";
    }
    --g_notifyReporting;
  } catch (...) {
    qWarning() << "An unknown exception left an event handler";
  }
  return false;
}

}  // namespace quarnel
