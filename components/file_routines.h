#pragma once
// Folder and path helpers and the folder-browse dialog. Paths are Linux paths: "/" separates
// folders and the root "/" stands where a drive root stood.
#include <QString>
#include <functional>

#include "platform/rtl/component.h"

namespace quarnel {

// True when path names an existing folder.
bool FolderExists(const QString& path);
// path without one final "/", unless it is one character long (the root "/" stays).
QString StripTrailingBackslash(const QString& path);
// The path with every component replaced by the name found on disk; a component that is not
// found contributes an empty name. There are no short names here, so both forms agree.
QString LongPathForm(const QString& path);
QString ShortPathForm(const QString& path);

enum TBrowseKind { bfFolders, bfComputers };
enum TDialogPosition { dpDefault, dpScreenCenter };

class TBrowseFolderDlg;
using TBrowseFolderEvent = std::function<void(TBrowseFolderDlg* sender)>;

// The folder dialog: OK is enabled only while the selection is an existing folder.
class TBrowseFolderDlg : public TComponent {
  QUARNEL_OBJECT(TBrowseFolderDlg, TComponent)

 public:
  explicit TBrowseFolderDlg(TComponent* owner = nullptr) : TComponent(owner) {}

  // True when a folder was chosen; FolderName then holds it without a trailing "/".
  // Browsing computers (a Windows network neighbourhood) cannot be done here: it reports the
  // function as not implemented and aborts.
  bool Execute();

  TBrowseKind BrowseKind = bfFolders;
  bool DesktopRoot = true;
  QString DialogText;
  QString FolderName;
  int HelpContext = 0;
  TDialogPosition Position = dpScreenCenter;
  TBrowseFolderEvent OnInitialized;
  TBrowseFolderEvent OnSelChanged;

  // The folder selected while the dialog runs and, after Execute, the one chosen.
  const QString& DisplayName() const { return displayName_; }
  bool OkEnabled() const { return okEnabled_; }

 private:
  QString displayName_;
  bool okEnabled_ = false;
};

// Runs the folder dialog with caption and folder as initial selection; true and folder
// updated when the user confirms.
bool BrowseForFolder(QString& folder, const QString& caption, int helpContext = 0);

}  // namespace quarnel
