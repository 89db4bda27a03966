#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quarnel {

bool InstallStandardDialogTranslations() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // Marked on the application, so that a second call (or a second program module) adds nothing.
  static const char* const kInstalled = "quarnelQtTranslations";
  if (app->property(kInstalled).toBool()) return true;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto* translator = new QTranslator(app);
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                        QStringLiteral("_"), folder)) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  // What Qt's dialogs say in words of the locale (the kinds of files) follows it too, whatever
  // the machine's own locale. The program formats its numbers and dates itself.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  app->setProperty(kInstalled, true);
  return true;
}

}  // namespace quarnel
