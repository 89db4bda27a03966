#include "oracle_direct/logon.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QToolButton>

#include "oracle_direct/client_loader.h"
#include "oracle_direct/oracle_errors.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strings.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

namespace {

int g_scrambleKey = -1;

QString HistoryPurpose() { return QStringLiteral("quarnel-oracle-logon-history"); }

QLabel* MakeLabel(QWidget* parent, int x, int y) {
  auto* label = new QLabel(parent);
  label->setGeometry(x, y, 76, 21);
  return label;
}

template <class W>
W* Make(QWidget* parent, int x, int y, int w, int h) {
  auto* widget = new W(parent);
  widget->setGeometry(x, y, w, h);
  return widget;
}

// Remembers the modifiers of the last click or key press that reached the button.
class ModifierWatch final : public QObject {
 public:
  ModifierWatch(QObject* parent, Qt::KeyboardModifiers* modifiers)
      : QObject(parent), modifiers_(modifiers) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)
      *modifiers_ = static_cast<QInputEvent*>(event)->modifiers();
    return false;
  }

 private:
  Qt::KeyboardModifiers* modifiers_;
};

int ConnectAsIndex(TConnectAsOption option) {
  return option == caSYSDBA ? 1 : option == caSYSOPER ? 2 : 0;
}

TConnectAsOption ConnectAsOfIndex(int index) {
  return index == 1 ? caSYSDBA : index == 2 ? caSYSOPER : caNormal;
}

// The stored form of an entry: user/@database as ROLE, the password part always empty.
QString StoredText(const THistoryItem& item) {
  QString text = item.Username + QStringLiteral("/@") + item.Database;
  if (!item.Role.isEmpty()) text += QStringLiteral(" as ") + item.Role;
  return text;
}

// Files the passwords the history holds in memory (a new logon, or an entry of the old stored
// form) in the secret store; the registry or ini file never gets them.
void FileHistoryPasswords(THistoryItems& history) {
  if (!history.WithPassword) return;
  for (int i = 0; i < history.Count(); ++i) {
    THistoryItem* item = history.Items(i);
    if (item->Password.isEmpty()) continue;
    if (SecretStore().Store(HistorySecret(item->Username, item->Database, item->Role),
                            QStringLiteral("Quarnel: Oracle logon ") + HistoryItemText(*item),
                            item->Password))
      item->OldForm = false;
  }
}

// The texts to store, one per entry that the digit form can hold.
QStringList StoredTexts(THistoryItems& history) {
  FileHistoryPasswords(history);
  QStringList texts;
  for (int i = 0; i < history.Count(); ++i) {
    try {
      const THistoryItem& item = *history.Items(i);
      QString text = StoredText(item);
      if (item.OldForm && history.WithPassword)
        text.insert(item.Username.size() + 1, item.Password);
      texts << ScrambleLogonText(text);
    } catch (const Exception&) {
      // An entry the digit form cannot hold is left out rather than stored unreadable.
    }
  }
  return texts;
}

void AddStoredText(THistoryItems& history, int index, const QString& scrambled, bool& more) {
  const QString text = UnscrambleLogonText(scrambled);
  if (text.isEmpty()) {
    more = false;
    return;
  }
  if (history.MaxItems != 0 && index >= history.MaxItems) return;
  AddHistoryItem(history, text, QString(), false, QString(), QString());
  // The entry just added is the last; a password in it is an older version's stored form.
  THistoryItem* item = history.Items(history.Count() - 1);
  if (!item->Password.isEmpty()) item->OldForm = true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

THistoryItems::THistoryItems()
    : TCollection([](TCollection* c) -> TCollectionItem* { return new THistoryItem(c); }) {}

THistoryItems& LogonHistory() {
  static THistoryItems history;
  return history;
}

TLogonTexts& LogonTexts() {
  static TLogonTexts texts = {
      QStringLiteral("Oracle Logon"),
      QStringLiteral("Change password"),
      QStringLiteral("Confirm"),
      QStringLiteral("Username"),
      QStringLiteral("Password"),
      QStringLiteral("Database"),
      QStringLiteral("Connect as"),
      QStringLiteral("New password"),
      QStringLiteral("Old password"),
      QStringLiteral("Verification"),
      QStringLiteral("Verification failed"),
      QStringLiteral("Do you wish to change your password now?"),
      QStringLiteral("Your password has expired"),
      QStringLiteral("OK"),
      QStringLiteral("Cancel"),
      QStringLiteral("Logon history"),
  };
  return texts;
}

TSecretAttributes HistorySecret(const QString& user, const QString& database, const QString& role) {
  TSecretAttributes attributes{{secret_attr::Purpose, HistoryPurpose()},
                               {secret_attr::User, user.toUpper()},
                               {secret_attr::Alias, database.toUpper()}};
  if (!role.isEmpty()) attributes.insert(secret_attr::Role, role.toUpper());
  return attributes;
}

// ---------------------------------------------------------------------------------------------

TOracleLogon::TOracleLogon(TComponent* owner) : TComponent(owner) {}

TOracleLogon::~TOracleLogon() { SetSession(nullptr); }

void TOracleLogon::SetSession(TOracleSession* value) {
  if (value == Session_) return;
  if (Session_ != nullptr) Session_->RemoveFreeNotification(this);
  Session_ = value;
  if (Session_ != nullptr) Session_->FreeNotification(this);
}

void TOracleLogon::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == Session_) Session_ = nullptr;
}

bool TOracleLogon::Execute() {
  if (Session_ == nullptr) return false;
  THistoryItems& history = LogonHistory();
  if (Options & ldLogonHistory) {
    history.WithPassword = HistoryWithPassword;
    history.MaxItems = HistorySize;
    if (!HistoryRegSection.isEmpty()) {
      history.Clear();
      LoadHistoryFromRegistry(history, HistoryRegSection);
    } else if (!HistoryIniFile.isEmpty()) {
      history.Clear();
      LoadHistoryFromIni(history, HistoryIniFile);
    }
  }
  if (!Caption.isEmpty()) LogonTexts()[ltTitle] = Caption;
  const bool result = ExecuteLogonDialog(Session_, Retries, AliasDropDownCount, Options);
  if (Options & ldLogonHistory) {
    if (!HistoryRegSection.isEmpty())
      SaveHistoryToRegistry(history, HistoryRegSection);
    else
      SaveHistoryToIni(history, HistoryIniFile);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------

TLogOnForm::TLogOnForm() {
  SetName(QStringLiteral("LogOnForm"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetFormStyle(fsStayOnTop);
  SetKeyPreview(true);
  SetClientSize(290, 176);

  GroupBox = Make<QGroupBox>(this, 8, 4, 274, 130);
  Label1 = MakeLabel(GroupBox, 10, 20);
  UsernameEdit = Make<QLineEdit>(GroupBox, 90, 18, 150, 21);
  HistoryBtn = Make<QToolButton>(GroupBox, 244, 18, 21, 21);
  HistoryBtn->setText(QStringLiteral("..."));
  HistoryBtn->hide();
  Label2 = MakeLabel(GroupBox, 10, 46);
  PasswordEdit = Make<QLineEdit>(GroupBox, 90, 44, 150, 21);
  PasswordEdit->setEchoMode(QLineEdit::Password);
  DBPanel = Make<QWidget>(GroupBox, 2, 72, 270, 28);
  Label3 = MakeLabel(DBPanel, 8, 2);
  DatabaseEdit = Make<QLineEdit>(DBPanel, 88, 2, 150, 21);
  AliasList = Make<QComboBox>(DBPanel, 88, 2, 150, 21);
  AliasList->setEditable(true);
  AliasList->hide();
  CAPanel = Make<QWidget>(GroupBox, 2, 100, 270, 28);
  Label4 = MakeLabel(CAPanel, 8, 2);
  ConnectAsList = Make<QComboBox>(CAPanel, 88, 2, 150, 21);
  ConnectAsList->addItems(
      {QStringLiteral("Normal"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
  OKBtn = Make<QPushButton>(this, 116, 142, 75, 25);
  OKBtn->setDefault(true);
  CancelBtn = Make<QPushButton>(this, 199, 142, 75, 25);
  HistoryPopup = new QMenu(this);

  BindModalResult(OKBtn, mrOk);
  BindModalResult(CancelBtn, mrCancel);
  SetCancelButton(CancelBtn);
  OKBtn->installEventFilter(new ModifierWatch(this, &OkModifiers_));
  connect(HistoryBtn, &QToolButton::clicked, this, [this] { HistoryBtnClick(); });
  OnShow = [this](TObject*) { FormShow(); };
  OnKeyDown = [this](TObject*, quint16& key, TShiftState shift) { FormKeyDown(key, shift); };
}

void TLogOnForm::HidePanel(QWidget* panel) {
  if (panel->isHidden()) return;
  const int top = panel->y();
  const int height = panel->height();
  panel->hide();
  for (QWidget* child : GroupBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != panel && child->y() > top) child->move(child->x(), child->y() - height);
  GroupBox->resize(GroupBox->width(), GroupBox->height() - height);
  for (QWidget* button : {static_cast<QWidget*>(OKBtn), static_cast<QWidget*>(CancelBtn)})
    button->move(button->x(), button->y() - height);
  SetClientSize(ClientWidth(), ClientHeight() - height);
}

QString TLogOnForm::DatabaseText() const {
  return AliasList->isHidden() ? DatabaseEdit->text() : AliasList->currentText();
}

void TLogOnForm::SetDatabaseText(const QString& text) {
  if (AliasList->isHidden())
    DatabaseEdit->setText(text);
  else
    AliasList->setEditText(text);
}

bool TLogOnForm::CtrlAtOk() const {
  return CtrlEnter_ || (OkModifiers_ & Qt::ControlModifier) != 0;
}

void TLogOnForm::FormShow() {
  CtrlEnter_ = false;
  OkModifiers_ = Qt::NoModifier;
  // Typing starts where the answer is missing; a password shown again after a refused logon is
  // selected, so that what is typed replaces it.
  QLineEdit* first = UsernameEdit->text().isEmpty() ? UsernameEdit : PasswordEdit;
  SetActiveControl(first);
  // Showing the window clears a selection made before it stands; selected once more after.
  first->selectAll();
  QTimer::singleShot(0, first, [first] { first->selectAll(); });
}

void TLogOnForm::FormKeyDown(quint16& key, TShiftState shift) {
  if (key == VK_RETURN && shift.testFlag(ssCtrl)) {
    key = 0;
    CtrlEnter_ = true;
    SetModalResult(mrOk);
  }
}

void TLogOnForm::HistoryBtnClick() {
  HistoryPopup->clear();
  const THistoryItems& history = LogonHistory();
  for (int i = 0; i < history.Count(); ++i) {
    QAction* action = HistoryPopup->addAction(HistoryItemText(*history.Items(i)));
    action->setData(i);
    connect(action, &QAction::triggered, this, [this, i] { HistoryClick(i); });
  }
  HistoryPopup->popup(HistoryBtn->mapToGlobal(QPoint(0, HistoryBtn->height())));
}

void TLogOnForm::HistoryClick(int index) {
  const THistoryItems& history = LogonHistory();
  if (index < 0 || index >= history.Count()) return;
  const THistoryItem& item = *history.Items(index);
  UsernameEdit->setText(item.Username);
  QString password;
  if (history.WithPassword) {
    password = item.Password;
    if (password.isEmpty())
      password = SecretStore()
                     .Lookup(HistorySecret(item.Username, item.Database, item.Role))
                     .value_or(QString());
  }
  PasswordEdit->setText(password);
  SetDatabaseText(item.Database);
  if (!CAPanel->isHidden())
    ConnectAsList->setCurrentIndex(ConnectAsIndex(RoleToConnectAs(item.Role)));
}

// ---------------------------------------------------------------------------------------------

QString LogonCancelledText() { return QStringLiteral("Соединение с сервером отменено."); }

bool ExecuteLogonDialog(TOracleSession* session, int retries, int aliasDropDownCount,
                        TLogonOptions& options, bool* cancelled, std::exception_ptr* lastFailure) {
  if (session == nullptr) throw Exception(QStringLiteral("Session undefined"));
  const TLogonTexts& texts = LogonTexts();
  TLogOnForm form;
  QFont font = form.font();
  font.setBold(false);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  form.setFont(font);
  form.SetCaption(texts[ltTitle]);
  form.GroupBox->setTitle(QString());
  form.Label1->setText(texts[ltUsername]);
  form.Label2->setText(texts[ltPassword]);
  form.Label3->setText(texts[ltDatabase]);
  form.Label4->setText(texts[ltConnectAs]);
  form.OKBtn->setText(texts[ltOK]);
  form.CancelBtn->setText(texts[ltCancel]);
  form.UsernameEdit->setText(session->LogonUsername());
  form.PasswordEdit->setText(session->LogonPassword());
  if (options & ldDatabaseList) {
    form.AliasList->setGeometry(form.DatabaseEdit->geometry());
    form.AliasList->setMaxVisibleItems(aliasDropDownCount);
    const TStringList& aliases = GetTNSNamesAliases();
    for (int i = 0; i < aliases.Count(); ++i) form.AliasList->addItem(aliases[i]);
    form.DatabaseEdit->hide();
    form.AliasList->show();
  }
  form.SetDatabaseText(session->LogonDatabase());
  form.ConnectAsList->setCurrentIndex(ConnectAsIndex(session->ConnectAs()));
  if (options & ldLogonHistory) {
    form.HistoryBtn->show();
    form.HistoryBtn->setEnabled(LogonHistory().Count() > 0);
    form.HistoryBtn->setToolTip(texts[ltLogonHistory]);
  }
  if (!(options & ldDatabase)) form.HidePanel(form.DBPanel);
  bool version8 = false;
  if ((options & ldConnectAs) && !session->Preferences().UseOCI7()) {
    try {
      InitOracleClient();
      version8 = OCI8Available;
    } catch (const Exception&) {
      version8 = false;  // no client: the logon below says why
    }
  }
  if (!version8) form.HidePanel(form.CAPanel);

  bool result = false;
  bool ok = false;
  int attempt = 0;
  do {
    ++attempt;
    bool automatic = false;
    bool ctrl = false;
    if (attempt == 1 && (options & ldAuto)) {
      options &= ~static_cast<unsigned>(ldAuto);
      const QString userId = GetParamValue(QStringLiteral("UserId"));
      if (!userId.isEmpty()) {
        form.UsernameEdit->setText(userId);
        form.PasswordEdit->clear();
        form.SetDatabaseText(QString());
        automatic = true;
      } else if (!session->LogonUsername().isEmpty() && !session->LogonPassword().isEmpty()) {
        automatic = true;
      }
    }
    if (automatic) {
      ok = true;
    } else {
      ok = form.ShowModal() == mrOk;
      ctrl = ok && form.CtrlAtOk();
    }
    if (!ok) break;
    result = true;
    session->SetLogonUsername(form.UsernameEdit->text());
    session->SetLogonPassword(form.PasswordEdit->text());
    session->SetLogonDatabase(form.DatabaseText());
    session->SetConnectAs(
        (options & ldConnectAs) ? ConnectAsOfIndex(form.ConnectAsList->currentIndex()) : caNormal);
    try {
      if (session->ODBCAdapter() && (options & ldDatabaseList)) {
        session->LogOff();
        UnloadOracleClient();
      }
      session->LogOn();
      if (!session->LogonWarning().isEmpty() &&
          ConfirmDialog(session->LogonWarning() + u'\n' + texts[ltChangeNow], texts[ltConfirm],
                        QStringLiteral("YN")) == mrYes)
        ChangePasswordDialog(session, texts[ltPasswordExpired]);
      if ((options & ldLogonHistory) && !ctrl)
        AddHistoryItem(LogonHistory(), session->LogonUsername(), session->LogonPassword(), true,
                       ConnectAsText(session->ConnectAs()), session->LogonDatabase());
    } catch (const EOracleError& e) {
      if (e.ErrorCode == 28001 && OCI8Available)
        ChangePasswordDialog(session, texts[ltPasswordExpired]);
      else if (lastFailure != nullptr && attempt > retries)
        *lastFailure = std::current_exception();
      else
        ShowMessage(e.Message());
    }
    form.UsernameEdit->setText(session->LogonUsername());
    form.PasswordEdit->setText(session->LogonPassword());
    form.SetDatabaseText(session->LogonDatabase());
  } while (!session->Connected() && ok && attempt <= retries);
  form.PasswordEdit->clear();
  if (cancelled) *cancelled = !ok;
  return result;
}

bool ChangePasswordDialog(TOracleSession* session, const QString& title) {
  if (session == nullptr) throw Exception(QStringLiteral("Session undefined"));
  const TLogonTexts& texts = LogonTexts();
  TLogOnForm form;
  form.SetCaption(title);
  form.Label1->setText(texts[ltNewPassword]);
  form.Label2->setText(texts[ltVerification]);
  form.OKBtn->setText(texts[ltOK]);
  form.CancelBtn->setText(texts[ltCancel]);
  form.UsernameEdit->setEchoMode(QLineEdit::Password);
  form.HidePanel(form.DBPanel);
  form.HidePanel(form.CAPanel);
  for (;;) {
    if (form.ShowModal() != mrOk) return false;
    // Compared exactly: a password differing in letter case is another password.
    if (form.UsernameEdit->text() != form.PasswordEdit->text()) {
      ShowMessage(texts[ltVerificationFailed]);
      continue;
    }
    try {
      session->ChangePassword(form.PasswordEdit->text());
      if (!session->Connected()) session->LogOn();
      return true;
    } catch (const EOracleError& e) {
      ShowMessage(e.Message());
    }
  }
}

// ---------------------------------------------------------------------------------------------

void AddHistoryItem(THistoryItems& history, const QString& logonText, const QString& password,
                    bool moveToTop, const QString& role, const QString& database) {
  if (logonText.isEmpty()) return;
  QString user = logonText;
  QString pass = password;
  QString base = database;
  // As the session splits it: the first "/", and the last "@" after it.
  const qsizetype slash = logonText.indexOf(u'/');
  const qsizetype at = logonText.lastIndexOf(u'@');
  const bool atAfterSlash = at >= 0 && at > slash;
  if (atAfterSlash && at < logonText.size() - 1) base = logonText.mid(at + 1);
  if (slash >= 0) {
    pass = atAfterSlash ? logonText.mid(slash + 1, at - slash - 1) : logonText.mid(slash + 1);
    user = logonText.left(slash);
  } else if (atAfterSlash) {
    user = logonText.left(at);
  }
  if (!history.WithPassword) pass.clear();
  QString found = SplitConnectAs(base);
  if (found.isEmpty()) found = SplitConnectAs(pass);
  if (found.isEmpty()) found = SplitConnectAs(user);
  const QString itemRole = found.isEmpty() ? role : found;
  SplitConnectAs(pass);
  SplitConnectAs(user);

  QString key = user.toUpper();
  if (!base.isEmpty()) key += u'@' + base.toUpper();
  if (!itemRole.isEmpty()) key += QStringLiteral(" AS ") + itemRole.toUpper();
  // The same logon again keeps its old stored form while its password is the same.
  bool oldForm = false;
  for (int i = history.Count() - 1; i >= 0; --i)
    if (HistoryItemText(*history.Items(i)).toUpper() == key) {
      oldForm = oldForm || (history.Items(i)->OldForm && history.Items(i)->Password == pass);
      history.Delete(i);
    }
  if (history.MaxItems > 0)
    while (history.Count() >= history.MaxItems) {
      const THistoryItem* dropped = history.Items(history.MaxItems - 1);
      if (history.WithPassword)
        SecretStore().Remove(HistorySecret(dropped->Username, dropped->Database, dropped->Role));
      history.Delete(history.MaxItems - 1);
    }
  THistoryItem* item = history.Add();
  item->Username = user;
  item->Password = pass;
  item->Database = base;
  item->Role = itemRole;
  item->OldForm = oldForm && !pass.isEmpty();
  if (moveToTop) item->SetIndex(0);
}

QString HistoryItemText(const THistoryItem& item) {
  QString text = item.Username;
  if (!item.Database.isEmpty()) text += u'@' + item.Database;
  if (!item.Role.isEmpty()) text += QStringLiteral(" as ") + item.Role;
  return text;
}

void LoadHistoryFromRegistry(THistoryItems& history, const QString& section) {
  QString path = section;
  if (path.startsWith(u'\\')) path.remove(0, 1);
  TRegistry reg(KEY_READ);
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (path.isEmpty() || !reg.OpenKeyReadOnly(u'\\' + path)) return;
  bool more = true;
  for (int n = 0; more; ++n) {
    const QString name = QStringLiteral("Logon") + QString::number(n);
    if (!reg.ValueExists(name)) break;
    try {
      // Read whole: a long logon's digits must not be cut.
      AddStoredText(history, n, reg.ReadString(name), more);
    } catch (const Exception&) {
      break;
    }
  }
}

void LoadHistoryFromIni(THistoryItems& history, const QString& fileName) {
  if (fileName.isEmpty()) return;
  try {
    TIniFile ini(fileName);
    bool more = true;
    for (int n = 0; more; ++n)
      AddStoredText(history, n,
                    ini.ReadString(QStringLiteral("Logon"), QString::number(n), QString()), more);
  } catch (const Exception&) {
    // A history that cannot be read stays as it is.
  }
}

bool SaveHistoryToRegistry(THistoryItems& history, const QString& section) {
  QString path = section;
  if (path.startsWith(u'\\')) path.remove(0, 1);
  if (path.isEmpty()) return false;
  try {
    const QStringList texts = StoredTexts(history);
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(u'\\' + path, true)) return false;
    for (int n = 0; reg.DeleteValue(QStringLiteral("Logon") + QString::number(n)); ++n) {
    }
    for (int i = 0; i < texts.size(); ++i)
      reg.WriteString(QStringLiteral("Logon") + QString::number(i), texts[i]);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool SaveHistoryToIni(THistoryItems& history, const QString& fileName) {
  if (fileName.isEmpty()) return false;
  try {
    const QStringList texts = StoredTexts(history);
    TIniFile ini(fileName);
    ini.EraseSection(QStringLiteral("Logon"));
    for (int i = 0; i < texts.size(); ++i)
      ini.WriteString(QStringLiteral("Logon"), QString::number(i), texts[i]);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------

void SetScrambleKeyForTesting(int key) { g_scrambleKey = key; }

QString ScrambleLogonText(const QString& text) {
  bool replaced = false;
  const QByteArray bytes = EncodeCodePage(TCodePage::Cp1251, text, &replaced);
  if (replaced)
    throw Exception(QStringLiteral(
        "The logon text holds characters outside code page 1251 and cannot be scrambled"));
  if (bytes.size() > 519)
    throw Exception(
        QStringLiteral("The logon text is longer than 519 bytes and cannot be "
                       "scrambled"));
  const int key = g_scrambleKey >= 0
                      ? g_scrambleKey
                      : 2000 + static_cast<int>(QRandomGenerator::global()->bounded(1000));
  QString result = QString::number(key);
  for (qsizetype n = 1; n <= bytes.size(); ++n) {
    const int c = static_cast<unsigned char>(bytes[n - 1]);
    result += QString::number(((key + 10 * static_cast<int>(n)) ^ (c * 16)) + 1000);
  }
  return result;
}

QString UnscrambleLogonText(const QString& text) {
  if (text.isEmpty()) return {};
  bool ok = false;
  const int key = text.left(4).toInt(&ok);
  if (!ok) return {};
  QByteArray bytes;
  for (int n = 1; 4 * n < text.size(); ++n) {
    const int group = text.mid(4 * n, 4).toInt(&ok);
    if (!ok) break;
    bytes += static_cast<char>((((group - 1000) ^ (key + 10 * n)) / 16) & 0xFF);
  }
  return DecodeCodePage(TCodePage::Cp1251, bytes);
}

}  // namespace quarnel::oradirect
