#include "app/db_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/help.h"
#include "app/shell_widgets.h"
#include "components/placement.h"
#include "oracle_direct/logon.h"
#include "oracle_oci/oci_database.h"
#include "platform/db/ado/ado_connection.h"
#include "platform/db/bde/database.h"
#include "platform/db/ibx/ib_database.h"
#include "platform/rtl/document_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/settings/ini_file.h"
#include "platform/settings/registry.h"
#include "platform/settings/settings_file.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace quarnel {

const QString TfDB::RegistryKey = QStringLiteral("Software\\Halvick\\Quarnel\\Databases");

namespace {

const QString kCfgFilter = QStringLiteral("файлы со списком соединений (*.cfg)|*.cfg");
const QString kFileCaption = QStringLiteral("в/из файла");
const QString kRegistryCaption = QStringLiteral("в/из реестра");

bool IsNumber(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// A connection string's user keyword, whichever spelling it takes.
bool HasUserKeyword(const QString& server) {
  return server.contains(QStringLiteral("User ID="), Qt::CaseInsensitive) ||
         server.contains(QStringLiteral("UID="), Qt::CaseInsensitive);
}

// An ODBC connection string keeps no password: one written into it moves to the entry.
void MovePasswordOutOfServer(TDataBaseDescr& entry) {
  if (entry.IDType != dkADO) return;
  bool dropped = false;
  QString password;
  const QString server = ConnectionStringWithoutPassword(entry.Server, &dropped, &password);
  if (!dropped) return;
  entry.Server = server;
  entry.Pass = password;
}

// The first bytes of every SQLite database file.
constexpr char kSqliteHeader[] = "SQLite format 3";

// The SQLite file a BDE entry names by its path; empty when it names an alias. Anything else is
// refused, in words that say what to write or pick.
QString BdeDatabaseFile(const TDataBaseDescr& entry) {
  const QString server = entry.Server.trimmed();
  if (server.isEmpty())
    throw Exception(QStringLiteral(
                        "Для соединения %1 не указана база данных. Впишите в поле «Сервер, база» "
                        "имя псевдонима BDE или выберите кнопкой «...» файл базы данных SQLite.")
                        .arg(entry.Name));
  if (Session().IsAlias(server)) {
    TStringList params;
    Session().GetAliasParams(server, params);
    const QString aliasFile = params.Values(QStringLiteral("DATABASE"));
    if (!aliasFile.isEmpty() && !QFileInfo(aliasFile).isFile())
      throw Exception(QStringLiteral("Псевдоним BDE «%1» указывает на файл «%2», которого нет. "
                                     "Выберите файл базы данных SQLite кнопкой «...».")
                          .arg(server, aliasFile));
    return {};
  }
  const QFileInfo info(server);
  if (!info.exists())
    throw Exception(QStringLiteral("«%1» не является ни псевдонимом BDE, ни существующим файлом "
                                   "базы данных. Выберите файл базы данных SQLite кнопкой «...» "
                                   "или впишите имя псевдонима BDE.")
                        .arg(server));
  if (!info.isFile())
    throw Exception(QStringLiteral("«%1» — это папка, а не файл базы данных. Выберите файл базы "
                                   "данных SQLite кнопкой «...».")
                        .arg(server));
  QFile file(info.absoluteFilePath());
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Файл «%1» не открывается для чтения: %2. Проверьте права "
                                   "доступа к файлу.")
                        .arg(server, file.errorString()));
  const QByteArray head = file.read(int(sizeof kSqliteHeader));
  // An empty file is a database SQLite has not written to yet.
  if (!head.isEmpty() && !head.startsWith(kSqliteHeader))
    throw Exception(QStringLiteral("Файл «%1» не является базой данных SQLite. Выберите файл базы "
                                   "данных SQLite кнопкой «...».")
                        .arg(server));
  return info.absoluteFilePath();
}

void SetLoginParams(TStringList& params, const TDataBaseDescr& entry) {
  params.Clear();
  params.Add(QStringLiteral("USER_NAME=") + entry.User);
  params.Add(QStringLiteral("PASSWORD=") + entry.Pass);
}

}  // namespace

TfDB::TfDB(TComponent* owner) : TForm(owner) {
  SetName(QStringLiteral("fDB"));
  SetCaption(QStringLiteral("Список соединений с базами данных"));
  SetPosition(poScreenCenter);

  eDatabases = new QListWidget(this);
  eDatabases->setObjectName(QStringLiteral("eDatabases"));
  eDatabases->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(eDatabases, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    RunShowingErrors([this, item] { ShowEntry(eDatabases->row(item)); });
  });
  connect(eDatabases, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (updatingChecks_) return;
    const int row = eDatabases->row(item);
    RunShowingErrors([this, row] { ToggleEntry(row); });
    SetChecks();
  });

  eName = new QLineEdit(this);
  eType = new QComboBox(this);
  eType->addItems({QStringLiteral("BDE"), QStringLiteral("Interbase"), QStringLiteral("Oracle OCI"),
                   QStringLiteral("ADO")});
  eType->setEditable(false);
  eServer = new QLineEdit(this);
  sbConn = new QToolButton(this);
  sbConn->setText(QStringLiteral("..."));
  connect(sbConn, &QToolButton::clicked, this,
          [this] { RunShowingErrors([this] { PromptDataLink(); }); });
  eUser = new QLineEdit(this);
  ePass = new QLineEdit(this);
  ePass->setEchoMode(QLineEdit::Password);
  cbSavePass = new QCheckBox(QStringLiteral("Сохранить пароль"), this);

  bAdd = jqPlainButton(QStringLiteral("+"), this);
  bDel = jqPlainButton(QStringLiteral("-"), this);
  bConnect = jqPlainButton(QStringLiteral("Соединение"), this);
  bSave = jqPlainButton(QStringLiteral("Сохранить"), this);
  bLoad = jqPlainButton(QStringLiteral("Загрузить"), this);
  BitBtn1 = jqPlainButton(QStringLiteral("Закрыть"), this);
  BitBtn1->setDefault(true);
  BindModalResult(BitBtn1, mrOk);
  connect(bAdd, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Add(); }); });
  connect(bDel, &QPushButton::clicked, this, [this] { RunShowingErrors([this] { Delete(); }); });
  connect(bConnect, &QPushButton::clicked, this,
          [this] { RunShowingErrors([this] { Connect(); }); });
  connect(bSave, &QPushButton::clicked, this,
          [this] { RunShowingErrors([this] { SaveClick(); }); });
  connect(bLoad, &QPushButton::clicked, this,
          [this] { RunShowingErrors([this] { LoadClick(); }); });

  cbFile = new QCheckBox(kRegistryCaption, this);
  connect(cbFile, &QCheckBox::toggled, this,
          [this](bool checked) { cbFile->setText(checked ? kFileCaption : kRegistryCaption); });
  cbLoadDBs = new QCheckBox(QStringLiteral("Автозагрузка"), this);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("Наименование:"), eName);
  fields->addRow(QStringLiteral("Тип доступа:"), eType);
  auto* serverRow = new QHBoxLayout;
  serverRow->addWidget(eServer, 1);
  serverRow->addWidget(sbConn);
  fields->addRow(QStringLiteral("Сервер, база:"), serverRow);
  fields->addRow(QStringLiteral("Пользователь:"), eUser);
  fields->addRow(QStringLiteral("Пароль:"), ePass);
  fields->addRow(QString(), cbSavePass);
  auto* listButtons = new QHBoxLayout;
  for (QPushButton* b : {bAdd, bDel, bConnect}) listButtons->addWidget(b);
  auto* storeButtons = new QHBoxLayout;
  for (QPushButton* b : {bSave, bLoad}) storeButtons->addWidget(b);
  storeButtons->addWidget(cbFile);
  storeButtons->addStretch();
  storeButtons->addWidget(cbLoadDBs);
  storeButtons->addWidget(BitBtn1);
  auto* right = new QVBoxLayout;
  right->addLayout(fields);
  right->addLayout(listButtons);
  right->addStretch();
  auto* body = new QHBoxLayout;
  body->addWidget(eDatabases, 1);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(storeButtons);
  resize(560, 320);

  fsDB = new TFormStorage(this);
  fsDB->SetName(QStringLiteral("fsDB"));
  fsDB->SetActive(false);
  UseRegistryTarget();

  OpenDialog1.Filter = kCfgFilter;
  OpenDialog1.DefaultExt = QStringLiteral("ini");
  OpenDialog1.Options = ofHideReadOnly | ofPathMustExist | ofFileMustExist;
  SaveDialog1.Filter = kCfgFilter;
  SaveDialog1.DefaultExt = QStringLiteral("cfg");
  SaveDialog1.Options = ofHideReadOnly | ofOverwritePrompt;

  OnShow = [this](TObject*) { RunShowingErrors([this] { RefreshList(); }); };
  OpenTopicOnF1(*this, kConnectionsHelpTopic);
}

TfDB::~TfDB() { FreeEntries(); }

void TfDB::FreeEntries() {
  // The transaction goes after its database, which ends it by its default action. The last
  // entry first: its components are the last the form owns, so each leaves its list at once.
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    delete entry->DBComponent;
    delete entry->Transaction;
  }
  entries_.clear();
  nameIndex_.clear();
}

int TfDB::IndexOf(const QString& name) const { return nameIndex_.value(name.trimmed(), -1); }

bool TfDB::Connected(const TDataBaseDescr& entry) const {
  auto* connection = dynamic_cast<TCustomConnection*>(entry.DBComponent);
  return connection != nullptr && connection->Connected();
}

void TfDB::SetChecks() {
  updatingChecks_ = true;
  for (int i = 0; i < eDatabases->count() && i < static_cast<int>(entries_.size()); ++i)
    eDatabases->item(i)->setCheckState(Connected(entries_[i]) ? Qt::Checked : Qt::Unchecked);
  updatingChecks_ = false;
}

void TfDB::RefreshList() {
  updatingChecks_ = true;
  eDatabases->clear();
  for (const TDataBaseDescr& entry : entries_) {
    auto* item = new QListWidgetItem(
        entry.Name + QStringLiteral(" (") + eType->itemText(entry.IDType) + u')', eDatabases);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Connected(entry) ? Qt::Checked : Qt::Unchecked);
  }
  updatingChecks_ = false;
  bConnect->setEnabled(!entries_.empty());
}

void TfDB::SelectLine(int index) {
  if (index < 0 || index >= eDatabases->count()) return;
  eDatabases->setCurrentRow(index);
  eDatabases->item(index)->setSelected(true);
}

int TfDB::SelectedLine() const {
  QListWidgetItem* item = eDatabases->currentItem();
  return item && item->isSelected() ? eDatabases->row(item) : -1;
}

void TfDB::ShowEntry(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  const TDataBaseDescr& entry = entries_[index];
  eName->setText(entry.Name);
  eServer->setText(entry.Server);
  eUser->setText(entry.User);
  ePass->setText(entry.Pass);
  cbSavePass->setChecked(entry.SavePass);
  eType->setCurrentIndex(entry.IDType);
}

void TfDB::CreateComponent(TDataBaseDescr& entry) {
  switch (entry.IDType) {
    case dkBDE: {
      auto database = std::make_unique<TDatabase>(this);
      database->SetDatabaseName(entry.Name);
      database->SetAliasName(entry.Server);
      database->SetLoginPrompt(false);
      database->SetName(entry.Name);
      entry.DBComponent = database.release();
      break;
    }
    case dkInterbase: {
      auto database = std::make_unique<TIBDatabase>(this);
      auto transaction = std::make_unique<TIBTransaction>(this);
      transaction->SetDefaultDatabase(database.get());
      transaction->SetDefaultAction(TACommit);
      transaction->SetAutoStopAction(saCommit);
      database->SetDefaultTransaction(transaction.get());
      database->SetDatabaseName(entry.Server);
      database->SetLoginPrompt(false);
      database->SetName(entry.Name);
      entry.DBComponent = database.release();
      entry.Transaction = transaction.release();
      break;
    }
    case dkOracleOCI: {
      auto database = std::make_unique<oci::TOCIDatabase>(this);
      database->SetDatabaseName(entry.Name);
      database->SetLoginPrompt(false);
      database->SetName(entry.Name);
      entry.DBComponent = database.release();
      break;
    }
    case dkADO: {
      auto connection = std::make_unique<TADOConnection>(this);
      connection->SetLoginPrompt(false);
      connection->SetMode(cmRead);
      connection->SetName(entry.Name);
      entry.DBComponent = connection.release();
      break;
    }
    default:
      Q_ASSERT(false);
  }
}

bool TfDB::Add() {
  const QString name = eName->text().trimmed();
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("Укажите наименование !"));
    return false;
  }
  if (IndexOf(name) >= 0) {
    ShowMessage(QStringLiteral("Наименование уже используется !"));
    return false;
  }
  const int kind = eType->currentIndex();
  if (kind < dkBDE || kind > dkADO) {
    ShowMessage(QStringLiteral("Не выбран тип доступа соединения %1 !").arg(name));
    return false;
  }
  // The name becomes the component's name: one that cannot be refused before anything is kept.
  if (!IsValidIdent(name)) {
    ShowMessage(QStringLiteral("Наименование \"%1\" недопустимо: оно должно начинаться с латинской "
                               "буквы или знака подчеркивания и состоять из латинских букв, цифр "
                               "и знаков подчеркивания !")
                    .arg(name));
    return false;
  }
  TDataBaseDescr entry;
  entry.Name = name;
  entry.IDType = kind;
  entry.Server = eServer->text();
  entry.User = eUser->text();
  entry.Pass = ePass->text();
  entry.SavePass = cbSavePass->isChecked();
  try {
    MovePasswordOutOfServer(entry);
  } catch (const EADOError&) {
    // Mostly a path or an alias given under the ODBC kind: said in the user's words, with what
    // the field wants and which kind such a text belongs to; nothing is added.
    ShowMessage(QStringLiteral("Соединение %1 не добавлено: для типа доступа «%2» поле «Сервер, "
                               "база» должно содержать строку соединения ODBC из частей "
                               "«ключ=значение», разделенных «;», например «DSN=Sales» или "
                               "«DRIVER={SQLite3};DATABASE=/home/user/sales.db». Текст «%3» "
                               "такой строкой не является. Для файла базы SQLite или псевдонима "
                               "выберите тип доступа «BDE», для базы Firebird — «Interbase».")
                    .arg(name, eType->itemText(kind), entry.Server));
    return false;
  }
  struct TRefreshAfter {
    TfDB* Form;
    ~TRefreshAfter() {
      if (Form->loading_) return;
      Form->RefreshList();
      Form->SelectLine(Form->eDatabases->count() - 1);
    }
  } refresh{this};
  CreateComponent(entry);
  nameIndex_.insert(entry.Name.trimmed(), static_cast<int>(entries_.size()));
  entries_.push_back(std::move(entry));
  return true;
}

void TfDB::Delete() {
  if (entries_.empty()) return;
  int index = SelectedLine();
  if (index < 0) index = static_cast<int>(entries_.size()) - 1;
  delete entries_[index].DBComponent;
  delete entries_[index].Transaction;
  entries_.erase(entries_.begin() + index);
  nameIndex_.clear();
  for (size_t i = 0; i < entries_.size(); ++i)
    nameIndex_.insert(entries_[i].Name.trimmed(), static_cast<int>(i));
  RefreshList();
  SelectLine(eDatabases->count() - 1);
  ShowEntry(eDatabases->count() - 1);
}

TSecretAttributes TfDB::SecretOf(const TDataBaseDescr& entry) const {
  return {{secret_attr::Application, QStringLiteral("quarnel")},
          {secret_attr::Target, target_},
          {secret_attr::Connection, entry.Name},
          {secret_attr::Kind, QString::number(entry.IDType)},
          {secret_attr::Server, entry.Server},
          {secret_attr::User, entry.User}};
}

bool TfDB::AskPassword(TDataBaseDescr& entry) {
  // Only a connection that names a user needs a password; an ODBC string may carry its own
  // user and password in a data-link file.
  if (!entry.Pass.isEmpty() || entry.User.isEmpty()) return true;
  if (auto kept = SecretStore().Lookup(SecretOf(entry))) {
    entry.Pass = *kept;
    return true;
  }
  QString password;
  if (!PasswordQuery(
          QStringLiteral("Пароль"),
          QStringLiteral("Пароль пользователя %1 для соединения %2:").arg(entry.User, entry.Name),
          password))
    return false;
  entry.Pass = password;
  return true;
}

void TfDB::SetConnectParams(TDataBaseDescr& entry) {
  switch (entry.IDType) {
    case dkBDE: {
      auto* database = static_cast<TDatabase*>(entry.DBComponent);
      const QString file = BdeDatabaseFile(entry);
      SetLoginParams(database->Params(), entry);
      if (file.isEmpty()) {
        database->SetAliasName(entry.Server.trimmed());
      } else {
        // A database file of the user's own, named by its path: no alias needed.
        database->SetAliasName(QString());
        database->SetDriverName(QStringLiteral("SQLITE"));
        database->Params().Add(QStringLiteral("DATABASE=") + file);
      }
      break;
    }
    case dkInterbase: {
      auto* database = static_cast<TIBDatabase*>(entry.DBComponent);
      database->SetDatabaseName(entry.Server);
      SetLoginParams(database->Params(), entry);
      break;
    }
    case dkOracleOCI: {
      auto* database = static_cast<oci::TOCIDatabase*>(entry.DBComponent);
      database->SetServerName(entry.Server);
      database->SetUserName(entry.User);
      database->SetPassword(entry.Pass);
      break;
    }
    case dkADO: {
      // Values go in as the grammar reads them, so no text of theirs adds a keyword.
      QString text = entry.Server;
      if (!text.contains(QStringLiteral("Password=")) && !entry.Pass.isEmpty())
        text += QStringLiteral(";Password=") + ConnectionValue(entry.Pass);
      if (!HasUserKeyword(entry.Server) && !entry.User.isEmpty())
        text += QStringLiteral(";User ID=") + ConnectionValue(entry.User);
      static_cast<TADOConnection*>(entry.DBComponent)->SetConnectionString(text);
      break;
    }
    default:
      break;
  }
}

void TfDB::Connect() {
  int index = SelectedLine();
  if (index >= 0 && index < static_cast<int>(entries_.size()) && entries_[index].DBComponent &&
      (eName->text() != entries_[index].Name || eType->currentIndex() != entries_[index].IDType)) {
    if (UiService().MessageBox(
            QStringLiteral("Наименование или тип доступа изменены.\nСоздать новое "
                           "соединение с новым именем или отменить ?"),
            QStringLiteral("Продолжить ?"), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
      return;
    if (Add()) index = static_cast<int>(entries_.size()) - 1;
  }
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  TDataBaseDescr& entry = entries_[index];
  if (!entry.DBComponent) return;
  entry.Server = eServer->text();
  entry.User = eUser->text();
  entry.Pass = ePass->text();
  entry.SavePass = cbSavePass->isChecked();
  MovePasswordOutOfServer(entry);
  eServer->setText(entry.Server);
  auto* connection = static_cast<TCustomConnection*>(entry.DBComponent);
  connection->SetConnected(false);
  SetChecks();
  if (!AskPassword(entry)) return;
  SetConnectParams(entry);
  {
    TCursorScope wait(crSQLWait);
    struct TChecksAfter {
      TfDB* Form;
      ~TChecksAfter() { Form->SetChecks(); }
    } checks{this};
    connection->SetConnected(true);
  }
}

void TfDB::ToggleEntry(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  TDataBaseDescr& entry = entries_[index];
  if (!entry.DBComponent) return;
  if (Connected(entry)) {
    static_cast<TCustomConnection*>(entry.DBComponent)->SetConnected(false);
    return;
  }
  SelectLine(index);
  ShowEntry(index);
  Connect();
}

void TfDB::PromptDataLink() {
  if (eType->currentIndex() == dkBDE) {
    PromptDatabaseFile();
    return;
  }
  if (eType->currentIndex() != dkADO) return;
  const QString file = PromptDataSourceFile();
  if (file.isEmpty()) return;
  bool dropped = false;
  QString password;
  const QString text = ConnectionStringWithoutPassword(ReadDataLinkFile(file), &dropped, &password);
  eServer->setText(text);
  if (dropped) ePass->setText(password);
}

void TfDB::PromptDatabaseFile() {
  TFileDialogRequest request;
  request.Title = QStringLiteral("Файл базы данных SQLite");
  request.Filter = QStringLiteral("Базы данных SQLite (*.db;*.sqlite;*.sqlite3;*.db3)|"
                                  "*.db;*.sqlite;*.sqlite3;*.db3|Все файлы (*)|*");
  request.Options = ofHideReadOnly | ofFileMustExist;
  const QFileInfo current(eServer->text().trimmed());
  if (!eServer->text().trimmed().isEmpty() && current.exists())
    request.InitialDir = current.isDir() ? current.absoluteFilePath() : current.absolutePath();
  if (!UiService().OpenFileDialog(request)) return;
  eServer->setText(request.FileName);
}

void TfDB::UseRegistryTarget() {
  fsDB->SetUseRegistry(true);
  fsDB->SetIniFileName(RegistryKey);
  target_ = QStringLiteral("registry");
}

void TfDB::UseFileTarget(const QString& fileName) {
  const QString path = QFileInfo(fileName).absoluteFilePath();
  fsDB->SetUseRegistry(false);
  fsDB->SetIniFileName(path);
  target_ = path;
}

void TfDB::EraseNumberedSections() {
  // Every numbered section goes with the sections below it ("0.x", "0\\x"), also those a
  // longer list left behind a gap.
  TStringList sections;
  fsDB->ReadSectionNames(sections);
  QSet<QString> numbered;
  for (int i = 0; i < sections.Count(); ++i)
    if (IsNumber(sections[i])) numbered.insert(sections[i]);
  QStringList erased;
  for (int i = 0; i < sections.Count(); ++i) {
    const QString& name = sections[i];
    qsizetype top = 0;
    while (top < name.size() && name[top] != u'.' && name[top] != u'\\') ++top;
    if (numbered.contains(name.left(top))) erased << name;
  }
  fsDB->EraseSections(erased);
}

void TfDB::SaveList() {
  // The list goes to its file in one write: thousands of entries are no slower than their text.
  settings::WriteBatch batch;
  EraseNumberedSections();
  QStringList notKept;
  for (size_t n = 0; n < entries_.size(); ++n) {
    const TDataBaseDescr& entry = entries_[n];
    fsDB->SetIniSection(QString::number(n));
    fsDB->WriteSectionString(QStringLiteral("Name"), entry.Name);
    fsDB->WriteSectionInteger(QStringLiteral("IDType"), entry.IDType);
    fsDB->WriteSectionString(QStringLiteral("Server"), entry.Server);
    fsDB->WriteSectionString(QStringLiteral("User"), entry.User);
    if (entry.DBComponent)
      fsDB->WriteSectionInteger(QStringLiteral("Connected"), Connected(entry) ? 1 : 0);
    const TSecretAttributes secret = SecretOf(entry);
    bool taken = false;
    if (entry.SavePass && !entry.Pass.isEmpty()) {
      taken = SecretStore().Store(secret,
                                  QStringLiteral("Quarnel: соединение %1 (%2)")
                                      .arg(entry.Name, eType->itemText(entry.IDType)),
                                  entry.Pass);
      if (!taken) notKept << entry.Name;
    } else if (!entry.SavePass) {
      SecretStore().Remove(secret);
    }
    if (!taken) KeepOldPasswordForm(entry);
  }
  const QStringList failed = batch.Commit();
  if (!failed.isEmpty())
    throw EIniFileException(QStringLiteral("Список соединений не сохранён: не удалось записать "
                                           "файл %1.")
                                .arg(failed.join(QStringLiteral(", "))));
  if (!notKept.isEmpty())
    ShowMessage(QStringLiteral("Служба хранения паролей не отвечает: пароли соединений %1 не "
                               "сохранены.")
                    .arg(notKept.join(QStringLiteral(", "))));
}

void TfDB::KeepOldPasswordForm(const TDataBaseDescr& entry) {
  const TOldPasswordForm& old = entry.OldForm;
  if (old.Target.isEmpty() || old.Target != target_ || old.Pass != entry.Pass) return;
  if (old.Plain) fsDB->WriteSectionString(QStringLiteral("Pass"), *old.Plain);
  if (old.Scrambled) fsDB->WriteSectionString(QStringLiteral("PassE"), *old.Scrambled);
  TDataBaseDescr stored = entry;
  stored.Server = old.Server;
  MovePasswordOutOfServer(stored);
  if (stored.Server == entry.Server && old.Server != entry.Server)
    fsDB->WriteSectionString(QStringLiteral("Server"), old.Server);
}

bool TfDB::ReadSection(int n) {
  const QString section = QString::number(n);
  fsDB->SetIniSection(section);
  TDataBaseDescr entry;
  entry.Name = fsDB->ReadSectionString(QStringLiteral("Name"), QString());
  entry.IDType = fsDB->ReadSectionInteger(QStringLiteral("IDType"), 0);
  entry.Server = fsDB->ReadSectionString(QStringLiteral("Server"), QString());
  entry.User = fsDB->ReadSectionString(QStringLiteral("User"), QString());
  if (entry.IDType < dkBDE || entry.IDType > dkADO) {
    ShowMessage(QStringLiteral("Раздел %1: соединение %2 имеет неизвестный тип доступа %3 и не "
                               "загружено.")
                    .arg(section, entry.Name)
                    .arg(entry.IDType));
    return false;
  }
  // Older versions kept the password in the list itself: plain, scrambled, or inside an ODBC
  // string. It serves this run and leaves the list only once the secret store has taken it;
  // otherwise the list stays exactly as it was.
  const QString plain = fsDB->ReadSectionString(QStringLiteral("Pass"), QString());
  const QString scrambled = fsDB->ReadSectionString(QStringLiteral("PassE"), QString());
  // A value that is missing reads as the line break no stored value can hold.
  const QString missing(u'\n');
  const bool hasPass = fsDB->ReadSectionString(QStringLiteral("Pass"), missing) != missing;
  const bool hasPassE = fsDB->ReadSectionString(QStringLiteral("PassE"), missing) != missing;
  if (!plain.isEmpty() || !scrambled.isEmpty())
    entry.Pass = !plain.isEmpty() ? plain : oradirect::UnscrambleLogonText(scrambled);
  const QString storedServer = entry.Server;
  MovePasswordOutOfServer(entry);
  const bool oldForm = !entry.Pass.isEmpty();
  if (oldForm) {
    if (SecretStore().Available() &&
        SecretStore().Store(SecretOf(entry),
                            QStringLiteral("Quarnel: соединение %1 (%2)")
                                .arg(entry.Name, eType->itemText(entry.IDType)),
                            entry.Pass)) {
      entry.SavePass = true;
      if (hasPass) fsDB->DeleteSectionValue(QStringLiteral("Pass"));
      if (hasPassE) fsDB->DeleteSectionValue(QStringLiteral("PassE"));
      if (entry.Server != storedServer)
        fsDB->WriteSectionString(QStringLiteral("Server"), entry.Server);
    }
  } else if (auto kept = SecretStore().Lookup(SecretOf(entry))) {
    entry.Pass = *kept;
    entry.SavePass = true;
  }
  eName->setText(entry.Name);
  eType->setCurrentIndex(entry.IDType);
  eServer->setText(entry.Server);
  eUser->setText(entry.User);
  ePass->setText(entry.Pass);
  cbSavePass->setChecked(entry.SavePass);
  if (!Add()) return false;
  if (oldForm && !entry.SavePass) {
    TOldPasswordForm& kept = entries_.back().OldForm;
    kept.Target = target_;
    kept.Pass = entry.Pass;
    kept.Server = storedServer;
    if (hasPass) kept.Plain = plain;
    if (hasPassE) kept.Scrambled = scrambled;
  }
  return true;
}

void TfDB::LoadList() {
  FreeEntries();
  eDatabases->clear();
  // The entry each section made, by name; empty for a refused section, whose Connected flag
  // belongs to no entry.
  std::vector<QString> names;
  {
    QScopedValueRollback<bool> loading(loading_, true);
    for (int n = 0;; ++n) {
      fsDB->SetIniSection(QString::number(n));
      if (fsDB->ReadSectionString(QStringLiteral("Name"), QString()).isEmpty()) break;
      bool added = false;
      RunShowingErrors([this, n, &added] { added = ReadSection(n); });
      names.push_back(added ? entries_.back().Name : QString());
    }
  }
  RefreshList();
  QStringList oldForms;
  for (const TDataBaseDescr& entry : entries_)
    if (!entry.OldForm.Target.isEmpty()) oldForms << entry.Name;
  if (!oldForms.isEmpty())
    ShowMessage(QStringLiteral("Служба хранения паролей не отвечает: пароли соединений %1 "
                               "остаются в списке соединений в прежнем виде.")
                    .arg(oldForms.join(QStringLiteral(", "))));
  // The entries that were connected connect again, each shown while it does; the last entry
  // stays shown.
  int last = -1;
  for (size_t n = 0; n < names.size(); ++n) {
    if (names[n].isEmpty()) continue;
    const int index = IndexOf(names[n]);
    if (index < 0) continue;
    last = index;
    fsDB->SetIniSection(QString::number(n));
    if (fsDB->ReadSectionInteger(QStringLiteral("Connected"), 0) == 0) continue;
    try {
      SelectLine(index);
      ShowEntry(index);
      eDatabases->repaint();
      Connect();
    } catch (const std::exception& error) {
      ShowMessage(QStringLiteral("Невозможно выполнить соединение с ") + eName->text() +
                  QStringLiteral(":\n") + QString::fromUtf8(error.what()));
    }
  }
  if (last >= 0) {
    SelectLine(last);
    ShowEntry(last);
  }
}

namespace {

// "соединение «Name» (раздел N)" for a section of a connection list, else "раздел «S»".
QString DamagedSectionText(const QString& path, const QString& section) {
  const QString prefix = TfDB::RegistryKey + u'\\';
  const bool inRegistry = section.startsWith(prefix, Qt::CaseInsensitive);
  const QString number = inRegistry ? section.mid(prefix.size()) : section;
  if (!IsNumber(number)) return QStringLiteral("раздел «%1»").arg(section);
  QString name;
  if (inRegistry) {
    TRegistry registry;
    if (registry.OpenKeyReadOnly(section)) name = registry.ReadString(QStringLiteral("Name"));
  } else {
    name = TIniFile(path).ReadString(number, QStringLiteral("Name"), QString());
  }
  return name.isEmpty() ? QStringLiteral("соединение в разделе %1").arg(number)
                        : QStringLiteral("соединение «%1» (раздел %2)").arg(name, number);
}

QString DamageMessage(const settings::SettingsDamage& damage) {
  const QString file = QDir::toNativeSeparators(damage.path);
  const QString kept = damage.keptAs.isEmpty()
                           ? QString()
                           : QStringLiteral(" Прежний файл сохранён как «%1».")
                                 .arg(QDir::toNativeSeparators(damage.keptAs));
  if (!damage.problem.isEmpty())
    return QStringLiteral("Файл настроек «%1» не прочитан (%2), настройки взяты по умолчанию.%3")
        .arg(file, damage.problem, kept);
  QStringList numbers;
  for (int line : damage.damage.lines) numbers << QString::number(line);
  QStringList places;
  for (const QString& section : damage.damage.sections)
    places << DamagedSectionText(damage.path, section);
  const QString lines = (numbers.size() == 1 ? QStringLiteral("строку ")
                                             : QStringLiteral("строки ")) +
                        numbers.join(QStringLiteral(", "));
  return QStringLiteral("Файл настроек «%1» повреждён: не удалось прочитать %2%3. Всё остальное "
                        "прочитано и сохранится.%4")
      .arg(file, lines,
           places.isEmpty() ? QString()
                            : QStringLiteral(" (%1)").arg(places.join(QStringLiteral("; "))),
           damage.keptAs.isEmpty() ? QStringLiteral(" Непрочитанные строки остаются в файле.")
                                   : kept);
}

}  // namespace

void TfDB::ShowSettingsDamage() {
  for (const settings::SettingsDamage& damage : settings::TakeSettingsDamage())
    ShowMessage(DamageMessage(damage));
}

void TfDB::SaveClick() { RunOnChosenTarget(true); }

void TfDB::LoadClick() { RunOnChosenTarget(false); }

void TfDB::RunOnChosenTarget(bool save) {
  const bool file = cbFile->isChecked();
  if (file) {
    TFileDialogRequest& dialog = save ? SaveDialog1 : OpenDialog1;
    if (!(save ? UiService().SaveFileDialog(dialog) : UiService().OpenFileDialog(dialog))) return;
    if (!save) {
      // A pipe or a device in place of the list would block the program; an empty or
      // unreadable list is said to be so, and the list shown stays.
      try {
        jqCheckDocumentFile(dialog.FileName, settings::kMaxSettingsFileSize);
      } catch (const EFOpenError& e) {
        ShowMessage(e.Message());
        return;
      }
    }
    UseFileTarget(dialog.FileName);
  } else {
    UseRegistryTarget();
  }
  if (save) {
    SaveList();
  } else {
    LoadList();
    ShowSettingsDamage();
  }
  if (file) cbFile->setChecked(false);
}

}  // namespace quarnel
