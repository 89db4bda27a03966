#pragma once
// The connection list: named database connections of four access libraries whose components
// this window owns under the connection names, so that reports reach them as "fDB.<name>". The
// list is kept in the registry or in a .cfg file; passwords only ever go to the desktop's secret
// store, and only when the user asks for it.
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "platform/settings/secret_store.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_service.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace quarnel {

class TFormStorage;
class TIBTransaction;

// The kinds of connection, as the type list offers them.
enum TDataBaseKind { dkBDE = 0, dkInterbase = 1, dkOracleOCI = 2, dkADO = 3 };

// A password an older version kept in the list itself and no secret store has taken yet. It is
// written back as it was whenever the list is saved to the place it came from.
struct TOldPasswordForm {
  QString Target;  // the storage target it was read from; empty when there is none
  QString Pass;    // the password it holds
  QString Server;  // the server text as stored (an ODBC string may carry the password)
  std::optional<QString> Plain;      // the Pass value, when the section had one
  std::optional<QString> Scrambled;  // the PassE value, when the section had one
};

// One connection of the list.
struct TDataBaseDescr {
  QString Name;
  int IDType = dkBDE;
  QString Server;  // alias, database path, server name or ODBC connection string
  QString User;
  QString Pass;  // in memory only
  // Whether the password goes to the secret store at saving.
  bool SavePass = false;
  TOldPasswordForm OldForm;
  // Owned by the form; freed with the entry.
  TComponent* DBComponent = nullptr;
  TIBTransaction* Transaction = nullptr;
};

class TfDB final : public TForm {
  Q_OBJECT
  QUARNEL_OBJECT(TfDB, TForm)

 public:
  static const QString RegistryKey;

  explicit TfDB(TComponent* owner = nullptr);
  ~TfDB() override;

  QListWidget* eDatabases = nullptr;
  QLineEdit* eName = nullptr;
  QComboBox* eType = nullptr;
  QLineEdit* eServer = nullptr;
  QToolButton* sbConn = nullptr;
  QLineEdit* eUser = nullptr;
  QLineEdit* ePass = nullptr;
  QCheckBox* cbSavePass = nullptr;
  QPushButton* bAdd = nullptr;
  QPushButton* bDel = nullptr;
  QPushButton* bConnect = nullptr;
  QPushButton* bSave = nullptr;
  QPushButton* bLoad = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QCheckBox* cbFile = nullptr;
  QCheckBox* cbLoadDBs = nullptr;
  TFormStorage* fsDB = nullptr;
  TFileDialogRequest OpenDialog1;
  TFileDialogRequest SaveDialog1;

  const std::vector<TDataBaseDescr>& Entries() const { return entries_; }
  // The entry of a connection name (compared after trimming), or -1.
  int IndexOf(const QString& name) const;

  void RefreshList();
  // Shows an entry in the edit fields.
  void ShowEntry(int index);
  // Adds the entry of the edit fields; false (after saying why) when it is refused.
  bool Add();
  void Delete();
  // Connects the selected entry with the edit fields' server, user and password. A failure to
  // connect propagates.
  void Connect();
  // The check mark of a line was toggled by the user.
  void ToggleEntry(int index);
  // The data-link prompt of the ADO kind: a chosen data-link file's string becomes the server
  // text, its password goes to the password field. For the BDE kind, PromptDatabaseFile.
  void PromptDataLink();
  // The «...» button of the BDE kind: an SQLite database file picked by its path.
  void PromptDatabaseFile();
  // Into and out of the storage target last chosen (the registry at first).
  void SaveList();
  void LoadList();
  // Tells the user of every settings file read with damage since the last call: what could not
  // be read (naming the connections concerned) and where the file as it was is kept.
  static void ShowSettingsDamage();
  // The buttons: to or from a chosen file when cbFile is checked, else the registry.
  void SaveClick();
  void LoadClick();
  // Makes the registry list, or the given .cfg file, the storage target.
  void UseRegistryTarget();
  void UseFileTarget(const QString& fileName);

 private:
  void FreeEntries();
  // The component of the edit fields' kind, set up and named; owned by the form.
  void CreateComponent(TDataBaseDescr& entry);
  void SetConnectParams(TDataBaseDescr& entry);
  bool AskPassword(TDataBaseDescr& entry);
  TSecretAttributes SecretOf(const TDataBaseDescr& entry) const;
  bool Connected(const TDataBaseDescr& entry) const;
  void SetChecks();
  void SelectLine(int index);
  int SelectedLine() const;
  void EraseNumberedSections();
  // The section n read into the edit fields; false (after saying why) when it is refused.
  bool ReadSection(int n);
  // Writes back the old password form an entry was loaded with, when the list goes to the same
  // place and the password is unchanged; called only when no secret store took the password.
  void KeepOldPasswordForm(const TDataBaseDescr& entry);
  void RunOnChosenTarget(bool save);

  std::vector<TDataBaseDescr> entries_;
  // The index of every entry's name, so that a list of thousands loads in linear time.
  QHash<QString, int> nameIndex_;
  // While a list loads, the list box is filled once at the end rather than per entry.
  bool loading_ = false;
  QString target_;  // what the secret attributes name as the storage target
  bool updatingChecks_ = false;
};

}  // namespace quarnel
