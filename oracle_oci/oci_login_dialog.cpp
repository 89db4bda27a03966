#include "oracle_oci/oci_login_dialog.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "oracle_oci/form_widgets.h"
#include "oracle_oci/oci_database.h"
#include "platform/rtl/strings.h"
#include "platform/settings/registry.h"
#include "platform/settings/secret_store.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oci {

namespace {

std::unique_ptr<TQKOciLoginFrm> g_loginForm;
bool g_toldNoStore = false;

QString ProfileName(const QString& service, const QString& user) {
  return (service + QStringLiteral(" - ") + user).toUpper();
}

TSecretAttributes ProfileSecret(const QString& profile) {
  return {{secret_attr::Purpose, OCIProfilePurpose()}, {secret_attr::Alias, profile}};
}

QString ProfilePath(const QString& profile) {
  return QString::fromLatin1(OCIProfilesKey) + u'\\' + profile;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y) {
  auto* label = MakeChild<QLabel>(parent, x, y, 80, 21);
  label->setText(text);
  return label;
}

}  // namespace

QString LogonCancelledText() { return QStringLiteral("Соединение с сервером отменено."); }

QString OCIProfilePurpose() { return QStringLiteral("quarnel-oci-login-profile"); }

TQKOciLoginFrm::TQKOciLoginFrm() {
  SetName(QStringLiteral("QKOciLoginFrm"));
  SetCaption(QStringLiteral("Соединение с сервером Oracle8"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(330, 236);

  tbshtLogin = MakeChild<QWidget>(this, 0, 40, 330, 150);
  pnlStd = MakeChild<QWidget>(tbshtLogin, 0, 0, 330, 56);
  Label1 = Label(pnlStd, QStringLiteral("Имя :"), 10, 4);
  edtUserName = MakeChild<QLineEdit>(pnlStd, 96, 4, 224, 21);
  Label2 = Label(pnlStd, QStringLiteral("Пароль :"), 10, 30);
  edtPassword = MakeChild<QLineEdit>(pnlStd, 96, 30, 224, 21);
  edtPassword->setEchoMode(QLineEdit::Password);
  pnlService = MakeChild<QWidget>(tbshtLogin, 0, 56, 330, 28);
  Label3 = Label(pnlService, QStringLiteral("Сервис :"), 10, 4);
  cmbbxService = MakeChild<QComboBox>(pnlService, 96, 4, 224, 21);
  cmbbxService->setEditable(true);
  pnlAuthMode = MakeChild<QWidget>(tbshtLogin, 0, 84, 330, 28);
  Label4 = Label(pnlAuthMode, QStringLiteral("Тип :"), 10, 4);
  cmbbxAuthMode = MakeChild<QComboBox>(pnlAuthMode, 96, 4, 224, 21);
  cmbbxAuthMode->addItems(
      {QStringLiteral("Default"), QStringLiteral("SysDBA"), QStringLiteral("SysOPER")});
  pnlProfile = MakeChild<QWidget>(this, 0, 0, 330, 40);
  Label5 = Label(pnlProfile, QStringLiteral("Профиль :"), 10, 8);
  cmbbxProfile = MakeChild<QComboBox>(pnlProfile, 96, 8, 196, 21);
  cmbbxProfile->setEditable(true);
  spdbttnDelProfile = MakeChild<QToolButton>(pnlProfile, 296, 8, 24, 21);
  spdbttnDelProfile->setText(QStringLiteral("-"));
  Bevel1 = MakeChild<QFrame>(pnlProfile, 4, 36, 322, 2);
  Bevel1->setFrameShape(QFrame::HLine);

  tbshtNewPassword = MakeChild<QWidget>(this, 0, 40, 330, 150);
  Memo1 = MakeChild<QPlainTextEdit>(tbshtNewPassword, 10, 4, 310, 44);
  Memo1->setPlainText(
      QStringLiteral("Время действия Вашего пароля истекло, \n"
                     "пожалуйста введите новый пароль"));
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Label6 = Label(tbshtNewPassword, QStringLiteral("Новый пароль :"), 10, 56);
  edtNewPassword = MakeChild<QLineEdit>(tbshtNewPassword, 110, 56, 210, 21);
  edtNewPassword->setEchoMode(QLineEdit::Password);
  Label8 = Label(tbshtNewPassword, QStringLiteral("Проверка :"), 10, 84);
  edtVerify = MakeChild<QLineEdit>(tbshtNewPassword, 110, 84, 210, 21);
  edtVerify->setEchoMode(QLineEdit::Password);
  Label7 = Label(tbshtNewPassword, QStringLiteral("&New password :"), 10, 112);
  Label7->setVisible(false);
  tbshtNewPassword->setVisible(false);

  btnOk = MakeChild<QPushButton>(this, 160, 200, 75, 25);
  btnOk->setText(QStringLiteral("OK"));
  btnOk->setDefault(true);
  btnCancel = MakeChild<QPushButton>(this, 245, 200, 75, 25);
  btnCancel->setText(QStringLiteral("Отмена"));
  BindModalResult(btnOk, mrOk);
  BindModalResult(btnCancel, mrCancel);
  SetCancelButton(btnCancel);

  QObject::connect(cmbbxProfile, qOverload<int>(&QComboBox::activated), this,
                   [this](int) { RunShowingErrors([this] { cmbbxProfileClick(); }); });
  QObject::connect(spdbttnDelProfile, &QToolButton::clicked, this,
                   [this] { RunShowingErrors([this] { spdbttnDelProfileClick(); }); });
  QObject::connect(edtNewPassword, &QLineEdit::textChanged, this,
                   [this] { edtNewPasswordChange(); });
  QObject::connect(edtVerify, &QLineEdit::textChanged, this, [this] { edtNewPasswordChange(); });
  OnShow = [this](TObject*) { FormShow(); };
  FormCreate();
}

void TQKOciLoginFrm::FormCreate() {
  designedLoginTop_ = tbshtLogin->y();
  okRight_ = width() - btnOk->x();
  okBottom_ = height() - btnOk->y();
  cancelRight_ = width() - btnCancel->x();
  cancelBottom_ = height() - btnCancel->y();
  created_ = true;
}

void TQKOciLoginFrm::FormShow() {
  // Whatever had the focus when the dialog last closed (Отмена, the user name), typing starts
  // where the answer is missing: a known user name leaves only the password to type.
  QLineEdit* first = edtNewPassword;
  if (lastLoginMode_) first = edtUserName->text().isEmpty() ? edtUserName : edtPassword;
  SetActiveControl(first);
  // Showing the window may clear a selection made before it stands; selected once more after.
  first->selectAll();
  QTimer::singleShot(0, first, [first] { first->selectAll(); });
}

void TQKOciLoginFrm::FormResize() {
  if (!created_) return;
  btnOk->move(width() - okRight_, height() - okBottom_);
  btnCancel->move(width() - cancelRight_, height() - cancelBottom_);
}

void TQKOciLoginFrm::resizeEvent(QResizeEvent* event) {
  TForm::resizeEvent(event);
  FormResize();
}

bool TQKOciLoginFrm::HasField(unsigned bit) const {
  return database_ != nullptr && (database_->LoginFields & bit) != 0;
}

void TQKOciLoginFrm::MigrateOldPasswords() {
  TRegistry reg;
  if (!reg.OpenKey(QString::fromLatin1(OCIProfilesKey), false)) return;
  TStringList names;
  reg.GetKeyNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    TRegistry profile;
    if (!profile.OpenKey(ProfilePath(names[i]), false) ||
        !profile.ValueExists(QStringLiteral("Password")))
      continue;
    const QString password = profile.ReadString(QStringLiteral("Password"));
    if (!password.isEmpty())
      SecretStore().Store(ProfileSecret(names[i]), QStringLiteral("Quarnel: ") + names[i],
                          password);
    profile.DeleteValue(QStringLiteral("Password"));
  }
}

bool TQKOciLoginFrm::Execute(TOCICustomDatabase* database, bool loginMode) {
  database_ = database;
  pnlService->setVisible(HasField(LoginFieldBit(lfService)));
  pnlAuthMode->setVisible(HasField(LoginFieldBit(lfMode)));
  pnlProfile->setVisible(HasField(LoginFieldBit(lfProfile)));

  edtUserName->setText(database->UserName());
  edtPassword->setText(database->Password());
  if (HasField(LoginFieldBit(lfService))) {
    TStringList aliases;
    try {
      TOCICustomDatabase::GetObjectNames(database->DatabaseName(), aliases, {}, 0, false);
    } catch (const Exception& error) {
      Application().ShowException(error);
    }
    cmbbxService->clear();
    for (int i = 0; i < aliases.Count(); ++i) cmbbxService->addItem(aliases[i]);
    cmbbxService->setEditText(database->ServerName());
  }
  if (HasField(LoginFieldBit(lfMode))) cmbbxAuthMode->setCurrentIndex(database->AuthentMode());
  if (HasField(LoginFieldBit(lfProfile))) {
    cmbbxProfile->clear();
    TRegistry reg(KEY_READ);
    if (reg.OpenKeyReadOnly(QString::fromLatin1(OCIProfilesKey))) {
      reg.CloseKey();
      MigrateOldPasswords();
      reg.OpenKeyReadOnly(QString::fromLatin1(OCIProfilesKey));
      TStringList names;
      reg.GetKeyNames(names);
      for (int i = 0; i < names.Count(); ++i) cmbbxProfile->addItem(names[i]);
      cmbbxProfile->setCurrentIndex(
          cmbbxProfile->findText(ProfileName(database->ServerName(), database->UserName())));
      if (cmbbxProfile->currentIndex() < 0) cmbbxProfile->setEditText({});
    }
  }

  for (QWidget* w : std::initializer_list<QWidget*>{Label1, edtUserName, Label2, edtPassword,
                                                    Label3, cmbbxService, Label4, cmbbxAuthMode,
                                                    Label5, cmbbxProfile, spdbttnDelProfile})
    w->setEnabled(loginMode);
  for (QWidget* w : std::initializer_list<QWidget*>{Label6, edtNewPassword, Label8, edtVerify})
    w->setEnabled(!loginMode);
  edtNewPassword->clear();
  edtVerify->clear();

  if (loginMode != lastLoginMode_) {
    resize(width(), height() + (loginMode ? -designedLoginTop_ : designedLoginTop_));
    lastLoginMode_ = loginMode;
  }
  tbshtLogin->setVisible(loginMode);
  tbshtNewPassword->setVisible(!loginMode);
  btnOk->setEnabled(loginMode);
  if (!loginMode) edtNewPasswordChange();

  pendingProfile_ = nullptr;
  const bool ok = ShowModal() == mrOk;
  if (ok && loginMode) {
    database->SetUserName(edtUserName->text());
    database->SetPassword(edtPassword->text());
    if (HasField(LoginFieldBit(lfService))) database->SetServerName(cmbbxService->currentText());
    if (HasField(LoginFieldBit(lfMode)))
      database->SetAuthentMode(static_cast<TOCIAuthentMode>(cmbbxAuthMode->currentIndex()));
    if (HasField(LoginFieldBit(lfProfile))) pendingProfile_ = database;
  } else if (ok) {
    database->ChangePassword(edtNewPassword->text());
  }
  ProcessMessages();
  return ok;
}

void TQKOciLoginFrm::LoginSucceeded(TOCICustomDatabase* database) {
  if (database == nullptr || pendingProfile_ != database || database_ != database) return;
  pendingProfile_ = nullptr;
  SaveProfile();
}

void TQKOciLoginFrm::SaveProfile() {
  const QString profile = ProfileName(cmbbxService->currentText(), edtUserName->text());
  TRegistry reg;
  if (!reg.OpenKey(ProfilePath(profile), true)) return;
  reg.WriteString(QStringLiteral("UserName"), edtUserName->text());
  reg.WriteString(QStringLiteral("ServerName"), cmbbxService->currentText());
  if (HasField(LoginFieldBit(lfMode)))
    reg.WriteInteger(QStringLiteral("AuthentMode"), cmbbxAuthMode->currentIndex());
  // A password is never written into the settings; one left by an older version goes.
  if (reg.ValueExists(QStringLiteral("Password"))) reg.DeleteValue(QStringLiteral("Password"));
  if ((database_->ConnectStringUsages & UsageBit(suStorePassword)) == 0) {
    SecretStore().Remove(ProfileSecret(profile));
    return;
  }
  if (!SecretStore().Store(ProfileSecret(profile), QStringLiteral("Quarnel: ") + profile,
                           edtPassword->text()) &&
      !g_toldNoStore) {
    g_toldNoStore = true;
    ShowMessage(
        QStringLiteral("Пароль не сохранён: хранилище паролей рабочего стола недоступно. "
                       "Пароль будет запрошен при соединении."));
  }
}

void TQKOciLoginFrm::cmbbxProfileClick() {
  if (!HasField(LoginFieldBit(lfProfile))) return;
  const QString profile = cmbbxProfile->currentText();
  if (profile.isEmpty()) return;
  MigrateOldPasswords();
  TRegistry reg(KEY_READ);
  if (!reg.OpenKeyReadOnly(ProfilePath(profile))) return;
  edtUserName->setText(reg.ReadString(QStringLiteral("UserName")));
  if ((database_->ConnectStringUsages & UsageBit(suStorePassword)) != 0)
    edtPassword->setText(SecretStore().Lookup(ProfileSecret(profile)).value_or(QString()));
  else
    edtPassword->clear();
  cmbbxService->setEditText(reg.ReadString(QStringLiteral("ServerName")));
  if (HasField(LoginFieldBit(lfMode)) && reg.ValueExists(QStringLiteral("AuthentMode")))
    cmbbxAuthMode->setCurrentIndex(reg.ReadInteger(QStringLiteral("AuthentMode")));
}

void TQKOciLoginFrm::spdbttnDelProfileClick() {
  if (!HasField(LoginFieldBit(lfProfile))) return;
  const QString profile = cmbbxProfile->currentText();
  if (!profile.isEmpty()) {
    TRegistry reg;
    reg.DeleteKey(ProfilePath(profile));
    SecretStore().Remove(ProfileSecret(profile));
  }
  if (cmbbxProfile->currentIndex() >= 0) cmbbxProfile->removeItem(cmbbxProfile->currentIndex());
  cmbbxProfile->setCurrentIndex(-1);
  cmbbxProfile->setEditText({});
}

void TQKOciLoginFrm::edtNewPasswordChange() {
  btnOk->setEnabled(!edtNewPassword->text().isEmpty() &&
                    edtNewPassword->text() == edtVerify->text());
}

bool OCILoginDialog(TOCICustomDatabase* database, bool loginMode) {
  if (!g_loginForm) g_loginForm = std::make_unique<TQKOciLoginFrm>();
  return g_loginForm->Execute(database, loginMode);
}

void OCILoginSucceeded(TOCICustomDatabase* database) {
  if (g_loginForm) g_loginForm->LoginSucceeded(database);
}

TQKOciLoginFrm* OCILoginForm() {
  if (!g_loginForm) g_loginForm = std::make_unique<TQKOciLoginFrm>();
  return g_loginForm.get();
}

void FreeOCILoginForm() { g_loginForm.reset(); }

}  // namespace quarnel::oci
