#pragma once
// The login dialog of the call-interface set: user name, password, service and mode, optionally
// taken from named profiles kept in the registry stand-in (passwords in the secret store), and
// the new-password page asked for when the server says the password has expired. It writes the
// answers into the database; it never connects by itself.
#include <QString>

#include "platform/ui/form.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace quarnel::oci {

class TOCICustomDatabase;

// The profiles' key under HKEY_CURRENT_USER.
inline constexpr const char* OCIProfilesKey = "\\Software\\Brovanik\\ZAVUZ\\OCIProfiles";

class TQKOciLoginFrm final : public TForm {
 public:
  TQKOciLoginFrm();

  QWidget* tbshtLogin;
  QWidget* pnlStd;
  QLabel* Label1;
  QLineEdit* edtUserName;
  QLabel* Label2;
  QLineEdit* edtPassword;
  QWidget* pnlService;
  QLabel* Label3;
  QComboBox* cmbbxService;
  QWidget* pnlAuthMode;
  QLabel* Label4;
  QComboBox* cmbbxAuthMode;
  QWidget* pnlProfile;
  QLabel* Label5;
  QComboBox* cmbbxProfile;
  QToolButton* spdbttnDelProfile;
  QFrame* Bevel1;
  QWidget* tbshtNewPassword;
  QPlainTextEdit* Memo1;
  QLabel* Label6;
  QLineEdit* edtNewPassword;
  QLabel* Label8;
  QLineEdit* edtVerify;
  QLabel* Label7;
  QPushButton* btnOk;
  QPushButton* btnCancel;

  void FormCreate();
  void FormShow();
  void FormResize();
  void cmbbxProfileClick();
  void spdbttnDelProfileClick();
  void edtNewPasswordChange();

  // Runs the dialog for the database; true when OK was pressed.
  bool Execute(TOCICustomDatabase* database, bool loginMode);
  // Files the profile of the answers last confirmed for the database, once its logon succeeded.
  void LoginSucceeded(TOCICustomDatabase* database);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool HasField(unsigned bit) const;
  void SaveProfile();
  // The database whose confirmed answers wait for a logon that succeeds before they are filed.
  TOCICustomDatabase* pendingProfile_ = nullptr;
  // Moves a password that an older version kept in the clear into the secret store.
  void MigrateOldPasswords();

  TOCICustomDatabase* database_ = nullptr;
  bool lastLoginMode_ = false;
  int designedLoginTop_ = 0;
  int okRight_ = 0, okBottom_ = 0, cancelRight_ = 0, cancelBottom_ = 0;
  bool created_ = false;
};

// Shows the dialog in login mode (true) or new-password mode (false); true when OK was pressed.
bool OCILoginDialog(TOCICustomDatabase* database, bool loginMode);
// Told by the database when a logon asked by the dialog succeeded: only then is a profile filed.
void OCILoginSucceeded(TOCICustomDatabase* database);
// The form while it exists (created on first use), for tests.
TQKOciLoginFrm* OCILoginForm();
// Frees the form.
void FreeOCILoginForm();

// What a logon cancelled in the dialog says where it stops the work that needed the connection.
QString LogonCancelledText();

// The secret-store attributes of a profile's password.
QString OCIProfilePurpose();

}  // namespace quarnel::oci
