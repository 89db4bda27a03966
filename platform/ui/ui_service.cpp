#include "platform/ui/ui_service.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "platform/ui/application.h"
#include "platform/ui/qt_ui_service.h"

namespace quarnel {

namespace {

TUiService*& Installed() {
  static TUiService* installed = nullptr;
  return installed;
}

}  // namespace

void TUiService::ShowHelp(const QString& helpFile, const QString& keyword) {
  Q_UNUSED(keyword);
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)))
    MessageBox(QStringLiteral("No program is set up to open the help file %1.").arg(helpFile),
               QString(), MB_OK | MB_ICONWARNING);
}

bool TUiService::FolderDialog(TFolderDialogRequest& request) {
  QString folder = request.Folder;
  if (request.OnInitialized) request.OnInitialized();
  if (!BrowseForFolder(request.Caption, folder)) return false;
  if (request.OnSelChanged && !request.OnSelChanged(folder)) return false;
  request.Folder = folder;
  return true;
}

bool TUiService::OpenWithDesktop(const QString& target) {
  // The opener runs on its own (a browser it starts may stay long after this program ends);
  // a small shell around it writes its exit status into a folder of its own, so that an opener
  // that finds no program for the target is told apart, and removes the folder a while later.
  // The target goes as one argument, never as text of the shell's command. The shell lets go of
  // the program's standard streams at once: a caller reading the program's output would wait
  // out its pause otherwise.
  QTemporaryDir folder;
  if (!folder.isValid()) return QProcess::startDetached(QStringLiteral("xdg-open"), {target});
  folder.setAutoRemove(false);
  if (!QProcess::startDetached(
          QStringLiteral("/bin/sh"),
          {QStringLiteral("-c"),
           QStringLiteral("exec </dev/null >/dev/null 2>&1; "
                          "xdg-open \"$1\"; echo $? >\"$2/status.new\"; "
                          "mv \"$2/status.new\" \"$2/status\"; sleep 10; rm -rf \"$2\""),
           QStringLiteral("sh"), target, folder.path()})) {
    folder.remove();
    return false;
  }
  // An opener that fails does so at once; one still running after a moment has started its
  // program.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 2000) {
    QFile status(folder.filePath(QStringLiteral("status")));
    if (status.open(QIODevice::ReadOnly)) return status.readAll().trimmed() == "0";
    QThread::msleep(20);
  }
  return true;
}

TUiService& UiService() {
  if (Installed() != nullptr) return *Installed();
  static QtUiService production;
  return production;
}

TUiServiceScope::TUiServiceScope(TUiService& service) : previous_(Installed()) {
  Installed() = &service;
}

TUiServiceScope::~TUiServiceScope() { Installed() = previous_; }

int MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  return UiService().MessageDlg(text, type, buttons);
}

void ShowMessage(const QString& text) { UiService().MessageDlg(text, mtCustom, mbOK); }

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  return UiService().InputQuery(caption, prompt, value);
}

bool PasswordQuery(const QString& caption, const QString& prompt, QString& value) {
  return UiService().PasswordQuery(caption, prompt, value);
}

bool TUiService::PasswordQuery(const QString&, const QString&, QString& value) {
  value.clear();
  return false;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& def) {
  QString value = def;
  return InputQuery(caption, prompt, value) ? value : def;
}

QString MessageLines(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

int ClosedMessageBoxResult(int flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDCANCEL;
  }
}

QString MessageDlgCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning:
      return QStringLiteral("Warning");
    case mtError:
      return QStringLiteral("Error");
    case mtInformation:
      return QStringLiteral("Information");
    case mtConfirmation:
      return QStringLiteral("Confirm");
    default:
      return Application().Title();
  }
}

std::vector<std::pair<QString, QString>> SplitFileFilter(const QString& filter) {
  std::vector<std::pair<QString, QString>> pairs;
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    if (!parts[i + 1].trimmed().isEmpty()) pairs.emplace_back(parts[i], parts[i + 1].trimmed());
  }
  return pairs;
}

}  // namespace quarnel
