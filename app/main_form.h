#pragma once
// The main window: the report files and sub-folders of one folder, and the commands that act on
// the selected report (preview, design, create, rename), the desktop entry, the help files, and
// the settings it keeps between runs.
#include <QString>

#include "platform/ui/form.h"

class QAction;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quarnel {

class TDirectoryEdit;
class TfDB;
class TFormStorage;
class TfReports;
class TjqReport;

class TfMain final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TfMain, TForm)

 public:
  // commandLine: the report file named at start (empty when none).
  explicit TfMain(const QString& commandLine, TComponent* owner = nullptr);
  ~TfMain() override;

  TDirectoryEdit* eDir = nullptr;
  QTreeWidget* eFile = nullptr;
  QPushButton* bPreview = nullptr;
  QPushButton* New = nullptr;
  QPushButton* bDesign = nullptr;
  QPushButton* bDB = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QAction* Action1 = nullptr;
  QLabel* lName = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  TFormStorage* fsMain = nullptr;

  // The holder whose report and designer components the commands use; set before the window
  // is first shown.
  TfReports* Reports = nullptr;
  // The connection list: shown by bDB, connected at first showing when asked for.
  TfDB* DB = nullptr;
  // The caption of the entry selected after each refresh.
  QString CurFile;
  // Where the help files are looked for; the folder of the running program.
  QString ExecutableFolder;

  void RefreshList();
  // Double click or Enter on an entry.
  void OpenEntry(QTreeWidgetItem* item);
  void PreviewClick();
  void DesignClick();
  void NewClick();
  // The in-place edit of a report's caption ended with text; false when the file stayed.
  bool RenameEntry(QTreeWidgetItem* item, const QString& text);
  void ShortcutClick();
  // Opens a file of the program's folder with the desktop's program; says so when it fails.
  void OpenProgramFile(const QString& name);
  // The same for a file of any folder; an anchor makes the target the file's URL with it.
  static void OpenFileIn(const QString& folder, const QString& name, const QString& anchor = {});

  // The folder holding the desktop, empty when the user has none.
  static QString DesktopFolder();
  // The text of the desktop entry that starts program.
  static QString DesktopEntry(const QString& program);
  // Folders before reports, then by name: Latin letters without case, other characters by their
  // code-page-1251 byte. Negative, zero or positive.
  static int CompareNames(const QString& a, const QString& b);
  // A report name that stays inside the listed folder.
  static bool AcceptableName(const QString& name);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FirstShow();
  void StoreSettings();
  QString Folder() const;
  QTreeWidgetItem* SelectedReport() const;
  // Whether fileName is there; says "Файл … не существует." when it is not.
  static bool ReportFileThere(const QString& fileName);
  // The selected report loaded into the holder's report, with the designer's folders set;
  // nullptr when no existing report is selected or it did not load (the engine said why).
  TjqReport* LoadSelected();
  void SetDesignerFolders();
  void OpenLink(const QLabel* label);

  QString commandLine_;
  bool shown_ = false;
  bool refreshing_ = false;
  QString editedCaption_;
};

}  // namespace quarnel
