#include "platform/db/ibx/ib_database.h"

#include <ibase.h>

#include <QStringList>
#include <algorithm>
#include <clocale>

#include "platform/db/ibx/ib_cursor.h"
#include "platform/db/login_cancel.h"
#include "platform/db/refusals.h"
#include "platform/ui/ui_service.h"

namespace quarnel {

namespace {

QString ParamName(const QString& line) {
  int eq = line.indexOf(QLatin1Char('='));
  return (eq < 0 ? line : line.left(eq)).trimmed().toLower();
}

QString ParamValue(const QString& line) {
  int eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : line.mid(eq + 1);
}

// The value of a named Params line, or a null string when it is missing.
QString FindParam(const TStrings& list, const QString& name) {
  for (int i = 0; i < list.Count(); ++i)
    if (ParamName(list[i]) == name) return ParamValue(list[i]);
  return QString();
}

// Whether the lines lack the user name or the password, which a login prompt would ask for.
bool LacksLogin(const TStrings& list) {
  return FindParam(list, QStringLiteral("user_name")).isNull() ||
         FindParam(list, QStringLiteral("password")).isNull();
}

void SetParam(TStrings& list, const QString& name, const QString& value) {
  for (int i = 0; i < list.Count(); ++i)
    if (ParamName(list[i]) == name) {
      list.Put(i, name + QLatin1Char('=') + value);
      return;
    }
  list.Add(name + QLatin1Char('=') + value);
}

void AddItem(QByteArray& block, char tag, const QByteArray& value) {
  if (value.size() > 255) throw EDatabaseError(QStringLiteral("Database parameter value too long"));
  block.append(tag);
  block.append(static_cast<char>(value.size()));
  block.append(value);
}

}  // namespace

void IBRaiseError(const intptr_t* status) {
  const ISC_STATUS* vector = status;
  QStringList lines;
  char buffer[1024];
  while (fb_interpret(buffer, sizeof buffer, &vector) > 0) lines.append(QString::fromUtf8(buffer));
  long sqlCode = isc_sqlcode(status);
  long code = status[0] == 1 ? static_cast<long>(status[1]) : 0;
  if (lines.isEmpty()) lines.append(QStringLiteral("Unknown database error"));
  throw EIBInterBaseError(jqRefusalText(lines.join(QLatin1Char('\n'))), sqlCode, code);
}

// ---------------------------------------------------------------------------------------------
// TIBDatabase

TIBDatabase::TIBDatabase(TComponent* owner) : TCustomConnection(owner) {}

TIBDatabase::~TIBDatabase() {
  Destroying();
  if (handle_) {
    try {
      SetConnected(false);
    } catch (const Exception& e) {
      ShowMessage(e.Message());
    }
    if (handle_) {
      ISC_STATUS status[ISC_STATUS_LENGTH];
      isc_detach_database(status, &handle_);
      handle_ = 0;
    }
  }
  for (TIBTransaction* t : std::vector<TIBTransaction*>(transactions_))
    t->SetDefaultDatabase(nullptr);
}

void TIBDatabase::SetDatabaseName(const QString& value) {
  if (value == databaseName_) return;
  if (Connected()) Close();
  databaseName_ = value;
}

void TIBDatabase::SetSQLDialect(int value) {
  if (value < 1 || value > 3)
    throw EDatabaseError(QStringLiteral("SQL dialect %1 is not supported").arg(value));
  sqlDialect_ = value;
}

void TIBDatabase::SetDefaultTransaction(TIBTransaction* value) {
  if (value == defaultTransaction_) return;
  if (defaultTransaction_) defaultTransaction_->RemoveFreeNotification(this);
  defaultTransaction_ = value;
  if (value) {
    value->FreeNotification(this);
    if (!value->DefaultDatabase()) value->SetDefaultDatabase(this);
  }
}

void TIBDatabase::Notification(TComponent* component, TOperation operation) {
  TCustomConnection::Notification(component, operation);
  if (operation == opRemove && component == defaultTransaction_) defaultTransaction_ = nullptr;
}

QString TIBDatabase::CharacterSet() const {
  QString cs = FindParam(params_, QStringLiteral("lc_ctype")).trimmed();
  return cs.isEmpty() ? QStringLiteral("UTF8") : cs.toUpper();
}

QByteArray TIBDatabase::BuildParameterBlock(TStrings& login) const {
  QByteArray block;
  block.append(static_cast<char>(isc_dpb_version1));
  bool haveCharset = false;
  for (int i = 0; i < login.Count(); ++i) {
    const QString& line = login[i];
    if (line.trimmed().isEmpty()) continue;
    QString name = ParamName(line);
    QByteArray value = ParamValue(line).toUtf8();
    if (name == QLatin1String("user_name"))
      AddItem(block, isc_dpb_user_name, value);
    else if (name == QLatin1String("password"))
      AddItem(block, isc_dpb_password, value);
    else if (name == QLatin1String("lc_ctype")) {
      AddItem(block, isc_dpb_lc_ctype, value.trimmed().toUpper());
      haveCharset = true;
    } else if (name == QLatin1String("sql_role_name"))
      AddItem(block, isc_dpb_sql_role_name, value);
    else
      throw EDatabaseError(QStringLiteral("%1 is not a valid database parameter").arg(name));
  }
  if (!haveCharset) AddItem(block, isc_dpb_lc_ctype, QByteArrayLiteral("UTF8"));
  char dialect = static_cast<char>(sqlDialect_);
  block.append(static_cast<char>(isc_dpb_sql_dialect));
  block.append(char(1));
  block.append(dialect);
  return block;
}

bool TIBDatabase::AsksLogin() const { return LoginPrompt() && LacksLogin(params_); }

void TIBDatabase::DoConnect() {
  if (databaseName_.trimmed().isEmpty())
    throw EDatabaseError(QStringLiteral("Database name is missing"));
  // The login parameters are a copy: a password typed at the prompt is never kept in Params.
  TStringList login;
  login.Assign(params_);
  if (LoginPrompt() && LacksLogin(login)) {
    if (OnLogin) {
      OnLogin(this, login);
    } else {
      QString user = FindParam(login, QStringLiteral("user_name"));
      QString password;
      if (!InputQuery(QStringLiteral("Database Login"), QStringLiteral("User Name"), user) ||
          !PasswordQuery(QStringLiteral("Database Login"), QStringLiteral("Password"), password))
        throw ELoginCancelled<EDatabaseError>(
            QStringLiteral("Login to %1 was cancelled").arg(databaseName_));
      SetParam(login, QStringLiteral("user_name"), user);
      SetParam(login, QStringLiteral("password"), password);
    }
  }
  QByteArray dpb = BuildParameterBlock(login);
  QByteArray path = databaseName_.toUtf8();
  // The embedded engine runs in this process and converts numbers through the C library: it
  // must see the "C" conventions, as its own tools do, whatever LANG says.
  std::setlocale(LC_NUMERIC, "C");
  ISC_STATUS status[ISC_STATUS_LENGTH];
  isc_db_handle h = 0;
  if (isc_attach_database(status, static_cast<short>(path.size()), path.constData(), &h,
                          static_cast<short>(dpb.size()), dpb.constData()))
    IBRaiseError(status);
  handle_ = h;
}

void TIBDatabase::EndTransactions(bool freeing) {
  for (TIBTransaction* t : std::vector<TIBTransaction*>(transactions_)) {
    if (!t->Active()) continue;
    if (freeing) {
      try {
        t->End(t->DefaultAction());
      } catch (...) {
        t->End(TARollback);
        throw;
      }
    } else {
      t->End(t->DefaultAction());
    }
  }
}

void TIBDatabase::DoDisconnect() {
  for (int i = DataSetCount() - 1; i >= 0; --i) DataSets(i)->Close();
  for (TIBTransaction* t : transactions_) t->CloseDataSets();
  EndTransactions(IsDestroying());
  ISC_STATUS status[ISC_STATUS_LENGTH];
  isc_db_handle h = handle_;
  if (isc_detach_database(status, &h)) IBRaiseError(status);
  handle_ = 0;
}

void TIBDatabase::GetTableNames(TStrings& list, bool systemTables) {
  Open();
  TIBTransaction temp;
  TIBTransaction* tr = defaultTransaction_;
  if (!tr) {
    temp.SetDefaultDatabase(this);
    tr = &temp;
  }
  bool started = !tr->Active();
  if (started) tr->StartTransaction();
  QStringList names;
  try {
    TIBCursor cursor(this, tr,
                     QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE ") +
                         (systemTables ? QStringLiteral("1 = 1")
                                       : QStringLiteral("COALESCE(RDB$SYSTEM_FLAG, 0) = 0")));
    cursor.Execute();
    cursor.FetchAll();
    for (int r = 0; r < cursor.RowCount(); ++r)
      names.append(cursor.ReadVariant(r, 0).AsString().trimmed());
  } catch (...) {
    if (started) tr->Commit();
    throw;
  }
  if (started) tr->Commit();
  names.sort();
  list.BeginUpdate();
  list.Clear();
  for (const QString& n : names) list.Add(n);
  list.EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TIBTransaction

TIBTransaction::TIBTransaction(TComponent* owner) : TComponent(owner) {
  // It refers only to its database, which it links with.
  ListenOnlyToLinks();
}

TIBTransaction::~TIBTransaction() {
  Destroying();
  if (handle_) {
    try {
      End(defaultAction_);
    } catch (const Exception& e) {
      try {
        End(TARollback);
      } catch (...) {
      }
      ShowMessage(e.Message());
    }
  }
  SetDefaultDatabase(nullptr);
}

void TIBTransaction::SetDefaultDatabase(TIBDatabase* value) {
  if (value == database_) return;
  if (handle_) End(defaultAction_);
  if (database_) {
    auto& list = database_->transactions_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    database_->RemoveFreeNotification(this);
    if (database_->defaultTransaction_ == this) database_->SetDefaultTransaction(nullptr);
  }
  database_ = value;
  if (value) {
    value->transactions_.push_back(this);
    value->FreeNotification(this);
  }
}

void TIBTransaction::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == database_) {
    // The database ended this transaction while disconnecting.
    handle_ = 0;
    database_ = nullptr;
  }
}

void TIBTransaction::SetActive(bool value) {
  if (value == Active()) return;
  if (value)
    StartTransaction();
  else
    End(defaultAction_);
}

void TIBTransaction::StartTransaction() {
  if (!database_) throw EDatabaseError(QStringLiteral("Database not assigned to the transaction"));
  if (handle_) throw EDatabaseError(QStringLiteral("Transaction is active"));
  database_->Open();
  ISC_STATUS status[ISC_STATUS_LENGTH];
  isc_db_handle db = database_->Handle();
  isc_tr_handle tr = 0;
  // Read committed, waiting on locks: a report sees what others committed.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_wait};
  if (isc_start_transaction(status, &tr, 1, &db, static_cast<unsigned short>(sizeof tpb), tpb))
    IBRaiseError(status);
  handle_ = tr;
}

void TIBTransaction::CheckInTransaction() const {
  if (!handle_) throw EDatabaseError(QStringLiteral("Transaction is not active"));
}

void TIBTransaction::CloseDataSets() {
  for (TDataSet* ds : std::vector<TDataSet*>(dataSets_)) ds->Close();
}

void TIBTransaction::End(TTransactionAction action) {
  CheckInTransaction();
  ISC_STATUS status[ISC_STATUS_LENGTH];
  isc_tr_handle tr = handle_;
  switch (action) {
    case TACommit:
      CloseDataSets();
      if (isc_commit_transaction(status, &tr)) IBRaiseError(status);
      handle_ = 0;
      break;
    case TARollback:
      CloseDataSets();
      if (isc_rollback_transaction(status, &tr)) IBRaiseError(status);
      handle_ = 0;
      break;
    case TACommitRetaining:
      if (isc_commit_retaining(status, &tr)) IBRaiseError(status);
      break;
    case TARollbackRetaining:
      if (isc_rollback_retaining(status, &tr)) IBRaiseError(status);
      break;
  }
}

void TIBTransaction::CheckAutoStop() {
  if (autoStopAction_ == saNone || !Active()) return;
  for (TDataSet* dataSet : dataSets_)
    if (dataSet->Active()) return;
  switch (autoStopAction_) {
    case saRollback:
      End(TARollback);
      break;
    case saCommit:
      End(TACommit);
      break;
    case saRollbackRetaining:
      End(TARollbackRetaining);
      break;
    case saCommitRetaining:
      End(TACommitRetaining);
      break;
    case saNone:
      break;
  }
}

void TIBTransaction::Commit() { End(TACommit); }
void TIBTransaction::Rollback() { End(TARollback); }
void TIBTransaction::CommitRetaining() { End(TACommitRetaining); }
void TIBTransaction::RollbackRetaining() { End(TARollbackRetaining); }

void TIBTransaction::RegisterDataSet(TDataSet* dataSet) {
  if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
    dataSets_.push_back(dataSet);
}

void TIBTransaction::UnRegisterDataSet(TDataSet* dataSet) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

}  // namespace quarnel
