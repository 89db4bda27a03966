#include "components/file_routines.h"

#include <QDir>
#include <QFileInfo>

#include "components/window_routines.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

bool FolderExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString StripTrailingBackslash(const QString& path) {
  if (path.size() > 1 && path.endsWith(u'/')) return path.left(path.size() - 1);
  return path;
}

QString LongPathForm(const QString& path) {
  // From the end: each component is looked up with the whole path leading to it.
  QString remaining = path;
  QString result;
  for (qsizetype slash = remaining.lastIndexOf(u'/'); slash >= 0;
       slash = remaining.lastIndexOf(u'/')) {
    const QString name = remaining.mid(slash + 1);
    const QFileInfo found(remaining);
    const QString foundName = !name.isEmpty() && found.exists() ? found.fileName() : QString();
    result.prepend(u'/' + foundName);
    remaining.truncate(slash);
  }
  return remaining + result;
}

QString ShortPathForm(const QString& path) { return LongPathForm(path); }

bool TBrowseFolderDlg::Execute() {
  if (BrowseKind == bfComputers) {
    ReportNotImplemented();
    return false;
  }
  TFolderDialogRequest request;
  request.Caption = DialogText;
  // The file system's root holds every folder the desktop or the drives folder held.
  request.Root = QDir::rootPath();
  request.Folder = FolderExists(FolderName) ? FolderName : QString();
  request.CenterOnScreen = Position == dpScreenCenter;
  request.ShowHelp = HelpContext != 0;
  request.OnInitialized = [this] {
    if (OnInitialized) OnInitialized(this);
  };
  request.OnSelChanged = [this](const QString& path) {
    displayName_ = path;
    okEnabled_ = FolderExists(path);
    if (OnSelChanged) OnSelChanged(this);
    return okEnabled_;
  };
  const int helpContext = HelpContext;
  request.OnHelp = [helpContext] { Application().HelpContext(helpContext); };
  if (!UiService().FolderDialog(request)) return false;
  displayName_ = request.Folder;
  FolderName = StripTrailingBackslash(request.Folder);
  return true;
}

bool BrowseForFolder(QString& folder, const QString& caption, int helpContext) {
  TBrowseFolderDlg dialog;
  dialog.DialogText = caption;
  dialog.FolderName = folder;
  dialog.HelpContext = helpContext;
  if (!dialog.Execute()) return false;
  folder = dialog.FolderName;
  return true;
}

}  // namespace quarnel
