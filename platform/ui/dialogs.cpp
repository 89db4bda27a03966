#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFileInfo>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"

namespace quarnel {

bool SelectDirectory(QString& directory, TSelectDirOpts options, int helpContext) {
  const bool allowCreate = (options & sdAllowCreate) != 0;
  TFolderDialogRequest request;
  request.Folder = directory;
  request.NameLine = true;
  request.ShowHelp = helpContext != 0;
  request.OnHelp = [helpContext] { Application().HelpContext(helpContext); };
  request.OnSelChanged = [allowCreate](const QString& path) {
    return !path.isEmpty() && (allowCreate || QFileInfo(path).isDir());
  };
  if (!UiService().FolderDialog(request)) return false;
  const QString chosen = request.Folder;
  if (!QFileInfo(chosen).isDir()) {
    if (!allowCreate) return false;
    if (options & sdPerformCreate) {
      if ((options & sdPrompt) &&
          MessageDlg(QStringLiteral("The specified directory does not exist. Create it?"),
                     mtConfirmation, mbYes | mbNo) != mrYes)
        return false;
      if (!QDir().mkpath(chosen)) throw EInOutError(QStringLiteral("Unable to create directory"));
    }
  }
  directory = chosen;
  return true;
}

TFileDialogRequest TOpenDialog::Request() const {
  TFileDialogRequest request;
  request.Title = Title;
  request.Filter = Filter;
  request.FilterIndex = FilterIndex;
  request.InitialDir = InitialDir;
  request.FileName = FileName;
  request.DefaultExt = DefaultExt;
  request.Options = Options;
  return request;
}

void TOpenDialog::Take(const TFileDialogRequest& request) {
  FileName = request.FileName;
  Files = request.Files;
  FilterIndex = request.FilterIndex;
}

bool TOpenDialog::Execute() {
  TFileDialogRequest request = Request();
  if (!UiService().OpenFileDialog(request)) return false;
  Take(request);
  return true;
}

bool TSaveDialog::Execute() {
  TFileDialogRequest request = Request();
  if (!UiService().SaveFileDialog(request)) return false;
  Take(request);
  return true;
}

}  // namespace quarnel
