#pragma once
// The logon dialog of the direct-access set: TOracleLogon asks for user, password, database and
// connect mode and logs its session on, with retries, the alias list, a history of earlier logons
// and the change of an expired password. The history is kept in the registry or an ini file, one
// scrambled text per entry that never holds a password: passwords of the history go to the
// secret store (platform/settings), and nowhere when none answers.
#include <exception>
#include <QString>
#include <array>

#include "oracle_direct/session.h"
#include "platform/rtl/collection.h"
#include "platform/rtl/component.h"
#include "platform/settings/secret_store.h"
#include "platform/ui/form.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace quarnel::oradirect {

enum TLogonOption : unsigned {
  ldAuto = 0x01,
  ldDatabase = 0x02,
  ldDatabaseList = 0x04,
  ldLogonHistory = 0x08,
  ldConnectAs = 0x10,
};
using TLogonOptions = unsigned;

class THistoryItem final : public TCollectionItem {
  QUARNEL_OBJECT(THistoryItem, TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;
  QString Username;
  // Held in memory only; the stored form of an entry always leaves it empty.
  QString Password;
  QString Database;
  QString Role;  // "SYSDBA", "SYSOPER" or empty
  // The password came from an older version's stored form, which kept it inside the entry, and
  // no secret store has taken it yet: the entry is stored in that form again, so that nothing
  // is lost on a desktop without one.
  bool OldForm = false;
};

class THistoryItems final : public TCollection {
  QUARNEL_OBJECT(THistoryItems, TCollection)

 public:
  THistoryItems();
  THistoryItem* Items(int index) const {
    return static_cast<THistoryItem*>(TCollection::Items(index));
  }
  THistoryItem* Add() { return static_cast<THistoryItem*>(TCollection::Add()); }

  int MaxItems = 0;  // 0: no limit
  bool WithPassword = false;
};

// The process's logon history.
THistoryItems& LogonHistory();

// The dialog's texts, in this order.
enum TLogonTextIndex {
  ltTitle,
  ltChangePassword,
  ltConfirm,
  ltUsername,
  ltPassword,
  ltDatabase,
  ltConnectAs,
  ltNewPassword,
  ltOldPassword,
  ltVerification,
  ltVerificationFailed,
  ltChangeNow,
  ltPasswordExpired,
  ltOK,
  ltCancel,
  ltLogonHistory,
  ltCount
};
using TLogonTexts = std::array<QString, ltCount>;
TLogonTexts& LogonTexts();

class TOracleLogon final : public TComponent {
  QUARNEL_OBJECT(TOracleLogon, TComponent)

 public:
  explicit TOracleLogon(TComponent* owner = nullptr);
  ~TOracleLogon() override;

  TOracleSession* Session() const { return Session_; }
  void SetSession(TOracleSession* value);
  quint16 Retries = 2;
  TLogonOptions Options = ldAuto | ldDatabase;
  int AliasDropDownCount = 8;
  QString HistoryRegSection;
  QString HistoryIniFile;
  int HistorySize = 6;
  bool HistoryWithPassword = false;
  QString Caption;

  // False at once without a session; otherwise whether the user confirmed at least once
  // (callers test the session's Connected).
  bool Execute();

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TOracleSession* Session_ = nullptr;
};

class TLogOnForm final : public TForm {
 public:
  TLogOnForm();

  QPushButton* OKBtn;
  QPushButton* CancelBtn;
  QGroupBox* GroupBox;
  QLabel* Label1;
  QLineEdit* UsernameEdit;
  QToolButton* HistoryBtn;
  QLabel* Label2;
  QLineEdit* PasswordEdit;
  QWidget* DBPanel;
  QLabel* Label3;
  QLineEdit* DatabaseEdit;
  QComboBox* AliasList;
  QWidget* CAPanel;
  QLabel* Label4;
  QComboBox* ConnectAsList;
  QMenu* HistoryPopup;

  // Hides a panel and shrinks the group box and the window by its height.
  void HidePanel(QWidget* panel);
  void HistoryBtnClick();
  void HistoryClick(int index);
  // The database box in use: the alias list when it is shown, else DatabaseEdit.
  QString DatabaseText() const;
  void SetDatabaseText(const QString& text);
  // Whether the Ctrl key was held when the dialog was confirmed (Ctrl+Enter, or a Ctrl-click
  // of OKBtn).
  bool CtrlAtOk() const;

 private:
  void FormShow();
  void FormKeyDown(quint16& key, TShiftState shift);

  bool CtrlEnter_ = false;
  Qt::KeyboardModifiers OkModifiers_;
};

// cancelled, when given, says whether the dialog was last left with Cancel. lastFailure, when
// given, takes the error of a last allowed attempt that failed instead of its message box: the
// caller, whose work ends there, tells it once.
bool ExecuteLogonDialog(TOracleSession* session, int retries, int aliasDropDownCount,
                        TLogonOptions& options, bool* cancelled = nullptr,
                        std::exception_ptr* lastFailure = nullptr);
// What a logon cancelled in the dialog says where it stops the work that needed the session.
QString LogonCancelledText();
// Asks a new password twice and changes it; false when the user cancels.
bool ChangePasswordDialog(TOracleSession* session, const QString& title);

// The session's logon text into user, password and database, as the session splits it: at the
// first "/" and the last "@" after it.
void AddHistoryItem(THistoryItems& history, const QString& logonText, const QString& password,
                    bool moveToTop, const QString& role, const QString& database);
QString HistoryItemText(const THistoryItem& item);
void LoadHistoryFromRegistry(THistoryItems& history, const QString& section);
void LoadHistoryFromIni(THistoryItems& history, const QString& fileName);
bool SaveHistoryToRegistry(THistoryItems& history, const QString& section);
bool SaveHistoryToIni(THistoryItems& history, const QString& fileName);

// Where the password of a history entry is filed in the secret store.
TSecretAttributes HistorySecret(const QString& user, const QString& database, const QString& role);

// The scrambled digit form of a text (a random four-digit key, then one four-digit group per
// code page 1251 byte). It keeps nothing secret and serves old stored forms and non-secret texts.
// Raises an Exception for a text longer than 519 bytes or with characters outside the code page,
// which the digit form cannot hold.
QString ScrambleLogonText(const QString& text);
// The key of the next ScrambleLogonText, for tests that need fixed digits; -1 draws one.
void SetScrambleKeyForTesting(int key);
QString UnscrambleLogonText(const QString& text);

}  // namespace quarnel::oradirect
