#pragma once
// TFileDirEdit and TDirectoryEdit: combo edits for folder names. The button opens the folder
// dialog; folders and files dropped on the edit (file URLs) put their folder into the text, and
// with MultipleDirs several folders stand in the text separated by ";".
#include <QStringList>
#include <functional>

#include "components/combo_edit.h"
#include "platform/ui/dialogs.h"

namespace quarnel {

// Name and Action may be changed by the handler; Action false cancels.
using TExecOpenDialogEvent = std::function<void(TObject* sender, QString& name, bool& action)>;

class TFileDirEdit : public TCustomComboEdit {
  Q_OBJECT
  QUARNEL_OBJECT(TFileDirEdit, TCustomComboEdit)

 public:
  explicit TFileDirEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);

  bool AcceptFiles() const { return acceptFiles_; }
  void SetAcceptFiles(bool value);
  bool MultipleDirs() const { return multipleDirs_; }
  void SetMultipleDirs(bool value) { multipleDirs_ = value; }
  // The text with each part in its long or short path form.
  virtual QString LongName() const = 0;
  virtual QString ShortName() const = 0;
  // The drop of these names, as a drop of files would do it.
  void DropFiles(const QStringList& names);

  TExecOpenDialogEvent OnBeforeDialog;
  TExecOpenDialogEvent OnAfterDialog;
  TNotifyEvent OnDropFiles;

 protected:
  virtual void TakeDroppedName(const QString& name) = 0;
  virtual void ClearDroppedNames() {}
  const TBitmap* DefaultGlyphBitmap(bool& callerFrees) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool acceptFiles_ = false;
  bool multipleDirs_ = false;
};

enum TDirDialogKind : quint8 { dkVCL, dkWin32 };

class TDirectoryEdit : public TFileDirEdit {
  Q_OBJECT
  QUARNEL_OBJECT(TDirectoryEdit, TFileDirEdit)

 public:
  explicit TDirectoryEdit(TComponent* owner = nullptr, QWidget* parent = nullptr);

  TDirDialogKind DialogKind = dkVCL;
  QString DialogText;
  // Options of the platform's directory dialog (dkVCL).
  TSelectDirOpts DialogOptions = 0;
  int HelpContext = 0;
  const QString& InitialDir() const { return initialDir_; }
  void SetInitialDir(const QString& dir) { initialDir_ = dir; }

  QString LongName() const override;
  QString ShortName() const override;

 protected:
  void ButtonAction() override;
  void TakeDroppedName(const QString& name) override;

 private:
  QString ConvertedName(QString (*convert)(const QString&)) const;
  void AddName(const QString& name);

  QString initialDir_;
};

}  // namespace quarnel
