#include "platform/db/bde/database.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "platform/db/bde/sqlite_cursor.h"
#include "platform/settings/registry.h"

namespace quarnel {

using namespace DBMessages;

namespace {

const QString kAliasRoot = QStringLiteral("Software\\Quarnel\\BDE\\Aliases");
const QString kDriver = QStringLiteral("SQLITE");

}  // namespace

TSession& Session() {
  static TSession session;
  return session;
}

void CreateDatabaseFromScript(const QString& fileName, const QString& sqlText) {
  QFile::remove(fileName);
  sqlite3* handle = nullptr;
  QByteArray path = fileName.toUtf8();
  int rc = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) {
    QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString();
    sqlite3_close(handle);
    throw EDBEngineError(Msg(SCannotOpenDatabase).arg(fileName, message));
  }
  char* err = nullptr;
  QByteArray sql = sqlText.toUtf8();
  rc = sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &err);
  QString message = err ? QString::fromUtf8(err) : QString();
  sqlite3_free(err);
  sqlite3_close(handle);
  if (rc != SQLITE_OK) throw EDBEngineError(Msg(SGeneralSQLError).arg(message));
}

TSession::TSession(TComponent* owner) : TComponent(owner) {}

TSession::~TSession() {
  Destroying();
  DropConnections();
  for (TDatabase* db : databases_) db->session_ = nullptr;
}

void TSession::GetAliasNames(TStrings& list) const {
  list.BeginUpdate();
  list.Clear();
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.OpenKeyReadOnly(kAliasRoot)) reg.GetKeyNames(list);
  list.EndUpdate();
}

void TSession::GetDriverNames(TStrings& list) const {
  list.Clear();
  list.Add(kDriver);
}

bool TSession::IsAlias(const QString& name) const {
  if (name.isEmpty() || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/')))
    return false;
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  return reg.KeyExists(kAliasRoot + QLatin1Char('\\') + name);
}

void TSession::GetAliasParams(const QString& alias, TStrings& list) const {
  if (!IsAlias(alias)) DatabaseError(Msg(SUnknownDatabase).arg(alias), this);
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  list.Clear();
  if (!reg.OpenKeyReadOnly(kAliasRoot + QLatin1Char('\\') + alias)) return;
  TStringList names;
  reg.GetValueNames(names);
  for (int i = 0; i < names.Count(); ++i) {
    if (names[i].compare(QStringLiteral("DRIVER"), Qt::CaseInsensitive) == 0) continue;
    list.Add(names[i] + QLatin1Char('=') + reg.ReadString(names[i]));
  }
}

QString TSession::GetAliasDriverName(const QString& alias) const {
  if (!IsAlias(alias)) DatabaseError(Msg(SUnknownDatabase).arg(alias), this);
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.OpenKeyReadOnly(kAliasRoot + QLatin1Char('\\') + alias);
  QString driver = reg.ValueExists(QStringLiteral("DRIVER"))
                       ? reg.ReadString(QStringLiteral("DRIVER"))
                       : QString();
  return driver.isEmpty() ? kDriver : driver;
}

void TSession::AddAlias(const QString& name, const QString& driver, const TStrings& params) {
  if (name.isEmpty() || name.contains(QLatin1Char('\\')))
    DatabaseError(Msg(SDatabaseNameMissing), this);
  if (!driver.isEmpty() && driver.compare(kDriver, Qt::CaseInsensitive) != 0)
    DatabaseError(Msg(SUnsupportedDriver).arg(driver), this);
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.DeleteKey(kAliasRoot + QLatin1Char('\\') + name);
  reg.OpenKey(kAliasRoot + QLatin1Char('\\') + name, true);
  reg.WriteString(QStringLiteral("DRIVER"), kDriver);
  for (int i = 0; i < params.Count(); ++i)
    if (!params.Names(i).isEmpty()) reg.WriteString(params.Names(i), params.ValueFromIndex(i));
}

void TSession::AddStandardAlias(const QString& name, const QString& path, const QString& driver) {
  TStringList params;
  params.Add(QStringLiteral("DATABASE=") + path);
  AddAlias(name, driver, params);
}

void TSession::DeleteAlias(const QString& name) {
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.DeleteKey(kAliasRoot + QLatin1Char('\\') + name);
}

void TSession::GetDatabaseNames(TStrings& list) const {
  TStringList names;
  names.SetSorted(true);
  names.SetDuplicates(dupIgnore);
  GetAliasNames(names);
  for (TDatabase* db : databases_)
    if (!db->DatabaseName().isEmpty() && !db->Temporary()) names.Add(db->DatabaseName());
  list.Assign(names);
}

void TSession::GetTableNames(const QString& databaseName, const QString& pattern, bool extensions,
                             bool systemTables, TStrings& list) {
  (void)extensions;
  TDatabase* db = OpenDatabase(databaseName);
  try {
    TStringList names;
    db->GetTableNames(names, systemTables);
    list.BeginUpdate();
    list.Clear();
    QRegularExpression re;
    bool usePattern = !pattern.isEmpty() && pattern != QStringLiteral("*");
    if (usePattern)
      re = QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                              QRegularExpression::CaseInsensitiveOption);
    for (int i = 0; i < names.Count(); ++i)
      if (!usePattern || re.match(names[i]).hasMatch()) list.Add(names[i]);
    list.EndUpdate();
  } catch (...) {
    CloseDatabase(db);
    throw;
  }
  CloseDatabase(db);
}

namespace {

bool IsAsciiName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name)
    if (c.unicode() >= 0x80) return false;
  return true;
}

}  // namespace

TDatabase* TSession::FindDatabase(const QString& name) const {
  auto matches = [&name](const TDatabase* db) {
    return db->DatabaseName().compare(name, Qt::CaseInsensitive) == 0;
  };
  if (IsAsciiName(name)) {
    TDatabase* found = nullptr;
    int candidates = 0;
    const QString key = name.toUpper();
    for (auto it = byName_.constFind(key); it != byName_.cend() && it.key() == key; ++it) {
      found = it.value();
      ++candidates;
    }
    for (TDatabase* db : otherNames_) {
      if (matches(db)) {
        found = db;
        ++candidates;
      }
    }
    if (candidates <= 1) return found;
  }
  // Empty and non-ASCII names, and a name more than one database holds: the first in order.
  for (TDatabase* db : databases_)
    if (matches(db)) return db;
  return nullptr;
}

TDatabase* TSession::OpenDatabase(const QString& name) {
  if (name.isEmpty()) DatabaseError(Msg(SDatabaseNameMissing), this);
  TDatabase* db = FindDatabase(name);
  bool created = false;
  if (db == nullptr) {
    bool isFile = !IsAlias(name) && QFileInfo(name).isFile();
    if (!IsAlias(name) && !isFile) DatabaseError(Msg(SUnknownDatabase).arg(name), this);
    db = new TDatabase(this);
    created = true;
    db->temporary_ = true;
    db->databaseName_ = name;
    // Registered with the default session, as every database is.
    if (db->session_) db->session_->IndexDatabase(db);
    if (isFile) {
      db->driverName_ = kDriver;
      db->params_.Add(QStringLiteral("DATABASE=") + name);
    } else {
      db->aliasName_ = name;
    }
  }
  try {
    db->Open();
  } catch (...) {
    if (created) delete db;
    throw;
  }
  ++db->refCount_;
  return db;
}

void TSession::CloseDatabase(TDatabase* database) {
  if (!database) return;
  if (database->refCount_ > 0) --database->refCount_;
  if (database->refCount_ == 0 && database->Temporary() && !keepConnections_)
    delete database;
  else if (database->refCount_ == 0 && !database->KeepConnection() && !database->Temporary())
    database->Close();
}

void TSession::DropConnections() {
  std::vector<TDatabase*> list = databases_;
  for (TDatabase* db : list)
    if (db->Temporary() && db->refCount_ == 0) delete db;
}

void TSession::AddDatabase(TDatabase* database) {
  databases_.push_back(database);
  IndexDatabase(database);
}

void TSession::RemoveDatabase(TDatabase* database) {
  UnindexDatabase(database);
  // From the end: databases are mostly freed last first.
  auto it = std::find(databases_.rbegin(), databases_.rend(), database);
  if (it != databases_.rend()) databases_.erase(std::next(it).base());
}

void TSession::IndexDatabase(TDatabase* database) {
  const QString& name = database->databaseName_;
  if (IsAsciiName(name))
    byName_.insert(name.toUpper(), database);
  else if (!name.isEmpty())
    otherNames_.push_back(database);
}

void TSession::UnindexDatabase(TDatabase* database) {
  const QString& name = database->databaseName_;
  if (IsAsciiName(name))
    byName_.remove(name.toUpper(), database);
  else if (!name.isEmpty())
    otherNames_.erase(std::remove(otherNames_.begin(), otherNames_.end(), database),
                      otherNames_.end());
}

// ---------------------------------------------------------------------------------------------

TDatabase::TDatabase(TComponent* owner) : TCustomConnection(owner), session_(&Session()) {
  session_->AddDatabase(this);
}

TDatabase::~TDatabase() {
  Destroying();
  try {
    CloseDataSets();
  } catch (...) {
  }
  DoDisconnect();
  if (session_) session_->RemoveDatabase(this);
}

void TDatabase::SetDatabaseName(const QString& value) {
  if (value == databaseName_) return;
  if (Connected()) DatabaseError(Msg(SDatabaseOpen), this);
  if (!value.isEmpty() && session_) {
    TDatabase* other = session_->FindDatabase(value);
    if (other && other != this) DatabaseError(Msg(SDuplicateDatabaseName).arg(value), this);
  }
  if (session_) session_->UnindexDatabase(this);
  databaseName_ = value;
  if (session_) session_->IndexDatabase(this);
}

void TDatabase::SetAliasName(const QString& value) {
  if (Connected()) DatabaseError(Msg(SDatabaseOpen), this);
  aliasName_ = value;
  if (!value.isEmpty()) driverName_.clear();
}

void TDatabase::SetDriverName(const QString& value) {
  if (Connected()) DatabaseError(Msg(SDatabaseOpen), this);
  driverName_ = value;
  if (!value.isEmpty()) aliasName_.clear();
}

QString TDatabase::ResolveFileName() const {
  QString file = params_.Values(QStringLiteral("DATABASE"));
  if (file.isEmpty()) file = params_.Values(QStringLiteral("PATH"));
  if (!aliasName_.isEmpty()) {
    TStringList aliasParams;
    session_->GetAliasParams(aliasName_, aliasParams);
    if (file.isEmpty()) file = aliasParams.Values(QStringLiteral("DATABASE"));
    if (file.isEmpty()) file = aliasParams.Values(QStringLiteral("PATH"));
  } else if (!driverName_.isEmpty() && driverName_.compare(kDriver, Qt::CaseInsensitive) != 0) {
    DatabaseError(Msg(SUnsupportedDriver).arg(driverName_), this);
  }
  return file;
}

void TDatabase::DoConnect() {
  if (handle_) return;
  if (databaseName_.isEmpty() && aliasName_.isEmpty() && driverName_.isEmpty())
    DatabaseError(Msg(SDatabaseNameMissing), this);
  QString file = ResolveFileName();
  if (file.isEmpty())
    DatabaseError(Msg(SUnknownDatabase).arg(aliasName_.isEmpty() ? databaseName_ : aliasName_),
                  this);
  if (LoginPrompt() && OnLogin) {
    // SQLite asks for no credentials; the handler still sees the parameters it may change.
    OnLogin(this, params_);
  }
  // Only existing files: a misspelt alias must not create an empty database.
  if (!QFileInfo(file).isFile())
    DatabaseError(
        Msg(SCannotOpenDatabase).arg(file, QStringLiteral("unable to open database file")), this);
  sqlite3* handle = nullptr;
  QByteArray path = file.toUtf8();
  // Connections are used on one thread: no per-call locking.
  int rc = sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    QString message =
        handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close(handle);
    DatabaseError(Msg(SCannotOpenDatabase).arg(file, message), this);
  }
  sqlite3_busy_timeout(handle, 5000);
  handle_ = handle;
}

void TDatabase::DoDisconnect() {
  if (!handle_) return;
  CloseDataSets();
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

void TDatabase::CloseDataSets() {
  while (DataSetCount() > 0) {
    TDataSet* ds = DataSets(DataSetCount() - 1);
    UnRegisterClient(ds);
    ds->Close();
  }
}

void TDatabase::RegisterClient(TDataSet* dataSet) { TCustomConnection::RegisterClient(dataSet); }

void TDatabase::GetTableNames(TStrings& list, bool systemTables) {
  Open();
  TSQLiteCursor cursor(
      handle_, QStringLiteral(
                   "SELECT name FROM sqlite_master WHERE type IN ('table','view') ORDER BY name"));
  cursor.Execute();
  list.BeginUpdate();
  list.Clear();
  while (cursor.FetchNext()) {
    QString name = cursor.ReadVariant(cursor.RowCount() - 1, 0).AsString();
    if (!systemTables && name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive)) continue;
    list.Add(name);
  }
  list.EndUpdate();
}

bool TDatabase::TableExists(const QString& tableName) {
  Open();
  TSQLiteCursor cursor(handle_, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type IN "
                                               "('table','view') AND name = ? COLLATE NOCASE"));
  cursor.Bind(1, tableName, ftString);
  cursor.Execute();
  return cursor.FetchNext();
}

void TDatabase::GetFieldNames(const QString& tableName, TStrings& list) {
  Open();
  if (!TableExists(tableName)) DatabaseError(Msg(STableNotFound).arg(tableName), this);
  TSQLiteCursor cursor(handle_, QStringLiteral("SELECT * FROM ") + QuoteIdentifier(tableName) +
                                    QStringLiteral(" LIMIT 0"));
  list.BeginUpdate();
  list.Clear();
  for (const TSQLiteColumn& c : cursor.Columns()) list.Add(c.Name);
  list.EndUpdate();
}

int TDatabase::Execute(const QString& sql, TParams* params) {
  Open();
  TParams parsed;
  QString text = parsed.ParseSQL(sql, true);
  TSQLiteCursor cursor(handle_, params ? text : sql);
  if (params) {
    for (int i = 0; i < parsed.Count() && i < params->Count(); ++i)
      cursor.Bind(i + 1, params->Items(i)->Value(), params->Items(i)->DataType());
  }
  return cursor.ExecuteNoRows();
}

void TDatabase::StartTransaction() {
  Open();
  char* err = nullptr;
  if (sqlite3_exec(handle_, "BEGIN", nullptr, nullptr, &err) != SQLITE_OK) {
    QString message = QString::fromUtf8(err);
    sqlite3_free(err);
    throw EDBEngineError(Msg(SGeneralSQLError).arg(message));
  }
}

void TDatabase::Commit() {
  if (!handle_) DatabaseError(Msg(SDatabaseClosed), this);
  char* err = nullptr;
  if (sqlite3_exec(handle_, "COMMIT", nullptr, nullptr, &err) != SQLITE_OK) {
    QString message = QString::fromUtf8(err);
    sqlite3_free(err);
    throw EDBEngineError(Msg(SGeneralSQLError).arg(message));
  }
}

void TDatabase::Rollback() {
  if (!handle_) DatabaseError(Msg(SDatabaseClosed), this);
  sqlite3_exec(handle_, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool TDatabase::InTransaction() const { return handle_ && sqlite3_get_autocommit(handle_) == 0; }

}  // namespace quarnel
