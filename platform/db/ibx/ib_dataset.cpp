#include "platform/db/ibx/ib_dataset.h"

#include "platform/db/ibx/ib_database.h"
#include "platform/db/query_master_link.h"

namespace quarnel {

using namespace DBMessages;

namespace {

QString Quote(const QString& name) {
  QString inner = name;
  inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + inner + QLatin1Char('"');
}

// Catalogue rows of a statement with one text argument, run in the data set's transaction.
std::vector<std::vector<Variant>> Rows(TIBDatabase* db, TIBTransaction* tr, const QString& sql,
                                       const QString& arg = QString()) {
  TIBCursor cursor(db, tr, sql);
  if (cursor.ParamCount() > 0) cursor.Bind(1, Variant(arg), ftString);
  cursor.Execute();
  cursor.FetchAll();
  std::vector<std::vector<Variant>> rows;
  for (int r = 0; r < cursor.RowCount(); ++r) {
    std::vector<Variant> row;
    for (int c = 0; c < static_cast<int>(cursor.Columns().size()); ++c) {
      Variant v = cursor.ReadVariant(r, c);
      // Catalogue names are CHAR columns padded with blanks.
      if (v.VarType() == varString) v = Variant(v.AsString().trimmed());
      row.push_back(v);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The catalogue's spelling of a name: a quoted name matches exactly, an unquoted one without
// regard to case (an exact match wins).
QString MatchName(const QString& given, const QStringList& names) {
  QString name = given.trimmed();
  if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"'))) {
    name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return names.contains(name) ? name : QString();
  }
  if (names.contains(name)) return name;
  for (const QString& n : names)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
  return QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TIBCustomDataSet

TIBCustomDataSet::~TIBCustomDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  if (database_) database_->UnRegisterClient(this);
  if (transaction_) transaction_->UnRegisterDataSet(this);
}

void TIBCustomDataSet::SetDatabase(TIBDatabase* value) {
  if (value == database_) return;
  CheckInactive();
  if (database_) {
    database_->UnRegisterClient(this);
    database_->RemoveFreeNotification(this);
  }
  database_ = value;
  if (value) {
    value->FreeNotification(this);
    value->RegisterClient(this);
    if (!transaction_ && value->DefaultTransaction()) SetTransaction(value->DefaultTransaction());
  }
  DataEvent(dePropertyChange, 0);
}

void TIBCustomDataSet::SetTransaction(TIBTransaction* value) {
  if (value == transaction_) return;
  CheckInactive();
  if (transaction_) {
    transaction_->UnRegisterDataSet(this);
    transaction_->RemoveFreeNotification(this);
  }
  transaction_ = value;
  if (value) {
    value->FreeNotification(this);
    value->RegisterDataSet(this);
  }
}

void TIBCustomDataSet::Notification(TComponent* component, TOperation operation) {
  TCursorDataSet::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == database_ || component == transaction_) {
    try {
      Close();
    } catch (...) {
    }
    if (component == database_) database_ = nullptr;
    if (component == transaction_) transaction_ = nullptr;
  }
}

void TIBCustomDataSet::DataEvent(TDataEvent event, qintptr info) {
  if (event == deConnectChange && info == 0 && Active()) {
    Close();
    return;
  }
  TCursorDataSet::DataEvent(event, info);
}

void TIBCustomDataSet::DoAfterClose() {
  TCursorDataSet::DoAfterClose();
  if (transaction_) transaction_->CheckAutoStop();
}

void TIBCustomDataSet::CheckDatabaseAndTransaction() {
  if (!database_) DatabaseError(QStringLiteral("Database not assigned"), this);
  if (!transaction_) DatabaseError(QStringLiteral("Transaction not assigned"), this);
  if (transaction_->DefaultDatabase() != database_ && !transaction_->DefaultDatabase())
    transaction_->SetDefaultDatabase(database_);
  database_->Open();
  if (!transaction_->Active()) transaction_->StartTransaction();
}

std::unique_ptr<TIBCursor> TIBCustomDataSet::NewCursor(const QString& sql) {
  CheckDatabaseAndTransaction();
  return std::make_unique<TIBCursor>(database_, transaction_, sql);
}

void TIBCustomDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery && BeforeDescribe) BeforeDescribe(this);
  CheckDatabaseAndTransaction();
  TCursorDataSet::OpenCursor(infoQuery);
}

void TIBCustomDataSet::FetchAll() {
  CheckActive();
  if (IsEmpty() || Eof()) {
    if (Cursor()) Cursor()->FetchAll();
    return;
  }
  DisableControls();
  try {
    TBookmark mark = GetBookmark();
    Last();
    GotoBookmark(mark);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

// ---------------------------------------------------------------------------------------------
// TIBTable

TIBTable::TIBTable(TComponent* owner)
    : TIBCustomDataSet(owner),
      indexDefs_(this),
      masterLink_(std::make_unique<TMasterDataLink>(this)) {
  masterLink_->OnMasterChange = [this](TObject*) { MasterChanged(); };
  masterLink_->OnMasterDisable = [this](TObject*) { MasterChanged(); };
}

TIBTable::~TIBTable() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  masterLink_.reset();
}

void TIBTable::SetTableName(const QString& value) {
  if (value == tableName_) return;
  CheckInactive();
  tableName_ = value;
  indexDefs_.Clear();
  indexDefs_.SetUpdated(false);
  DataEvent(dePropertyChange, 0);
}

void TIBTable::SetIndexName(const QString& value) {
  if (value == indexName_ && indexFieldNames_.isEmpty()) return;
  indexName_ = value;
  indexFieldNames_.clear();
  if (Active()) {
    Close();
    Open();
  }
}

void TIBTable::SetIndexFieldNames(const QString& value) {
  if (value == indexFieldNames_ && indexName_.isEmpty()) return;
  indexFieldNames_ = value;
  indexName_.clear();
  if (Active()) {
    Close();
    Open();
  }
}

void TIBTable::SetMasterSource(TDataSource* value) {
  if (value && IsLinkedTo(value)) DatabaseError(Msg(SCircularDataLink), this);
  masterLink_->SetDataSource(value);
}

void TIBTable::SetMasterFields(const QString& value) { masterLink_->SetFieldNames(value); }

QString TIBTable::CatalogName(const QString& name) {
  QStringList names;
  for (const auto& row : Rows(Database(), Transaction(),
                              QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS")))
    names.append(row[0].AsString());
  QString found = MatchName(name, names);
  if (found.isEmpty()) DatabaseError(Msg(STableNotFound).arg(name), this);
  return found;
}

QStringList TIBTable::ColumnNames(const QString& table) {
  QStringList names;
  for (const auto& row :
       Rows(Database(), Transaction(),
            QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                           "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
            table))
    names.append(row[0].AsString());
  return names;
}

void TIBTable::UpdateIndexDefs() {
  if (tableName_.isEmpty()) DatabaseError(Msg(SNoTableName), this);
  CheckDatabaseAndTransaction();
  QString table = CatalogName(tableName_);
  indexDefs_.Clear();
  QString primary;
  auto pk = Rows(Database(), Transaction(),
                 QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$RELATION_CONSTRAINTS WHERE "
                                "RDB$RELATION_NAME = ? AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"),
                 table);
  if (!pk.empty()) primary = pk[0][0].AsString();
  auto list = Rows(Database(), Transaction(),
                   QStringLiteral("SELECT RDB$INDEX_NAME, COALESCE(RDB$UNIQUE_FLAG, 0), "
                                  "COALESCE(RDB$INDEX_TYPE, 0) FROM RDB$INDICES "
                                  "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$INDEX_NAME"),
                   table);
  for (const auto& idx : list) {
    QStringList fields;
    for (const auto& seg :
         Rows(Database(), Transaction(),
              QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
                             "WHERE RDB$INDEX_NAME = ? ORDER BY RDB$FIELD_POSITION"),
              idx[0].AsString()))
      fields.append(seg[0].AsString());
    TIndexOptions options;
    if (idx[0].AsString() == primary) options |= ixPrimary;
    if (idx[1].AsInteger() != 0) options |= ixUnique;
    if (idx[2].AsInteger() == 1) options |= ixDescending;
    indexDefs_.Add(idx[0].AsString(), fields.join(QLatin1Char(';')), options);
  }
  indexDefs_.SetUpdated(true);
}

void TIBTable::GetIndexNames(TStrings& list) {
  UpdateIndexDefs();
  list.Clear();
  for (int i = 0; i < indexDefs_.Count(); ++i) list.Add(indexDefs_[i]->Name());
}

QStringList TIBTable::OrderFields() {
  if (!indexFieldNames_.isEmpty()) return SplitFieldNames(indexFieldNames_);
  UpdateIndexDefs();
  if (!indexName_.isEmpty()) return SplitFieldNames(indexDefs_.Find(indexName_)->Fields());
  for (int i = 0; i < indexDefs_.Count(); ++i)
    if (indexDefs_[i]->Options().testFlag(ixPrimary))
      return SplitFieldNames(indexDefs_[i]->Fields());
  return {};
}

int TIBTable::IndexFieldCount() const { return static_cast<int>(orderFields_.size()); }

TField* TIBTable::IndexFields(int index) const { return FieldByName(orderFields_.value(index)); }

std::unique_ptr<TRowCursor> TIBTable::CreateCursor(bool) {
  if (tableName_.isEmpty()) DatabaseError(Msg(SNoTableName), this);
  CheckDatabaseAndTransaction();
  QString table = CatalogName(tableName_);
  QStringList columns = ColumnNames(table);
  // Order fields come from the report or the caller: only the table's own columns are used.
  QStringList order;
  for (const QString& f : OrderFields()) {
    QString name = MatchName(f, columns);
    if (name.isEmpty()) DatabaseError(Msg(SFieldNotFound).arg(f), this);
    order.append(name);
  }
  orderFields_ = order;
  QString sql = QStringLiteral("SELECT * FROM ") + Quote(table);
  const auto& masterFields = masterLink_->Fields();
  size_t links = 0;
  if (masterLink_->Active() && !masterFields.empty()) {
    if (order.isEmpty()) DatabaseError(Msg(SNoFieldIndexes), this);
    links = std::min(masterFields.size(), static_cast<size_t>(order.size()));
    QStringList conditions;
    for (size_t i = 0; i < links; ++i)
      conditions.append(Quote(order[static_cast<qsizetype>(i)]) + QStringLiteral(" = ?"));
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  }
  if (!order.isEmpty()) {
    QStringList quoted;
    for (const QString& f : order) quoted.append(Quote(f));
    sql += QStringLiteral(" ORDER BY ") + quoted.join(QStringLiteral(", "));
  }
  auto cursor = NewCursor(sql);
  for (size_t i = 0; i < links; ++i)
    cursor->Bind(static_cast<int>(i) + 1, masterFields[i]->AsVariant(),
                 masterFields[i]->DataType());
  cursor->Execute();
  return cursor;
}

void TIBTable::MasterChanged() {
  if (!Active()) return;
  CheckBrowseMode();
  ReopenWithControlsDisabled(*this);
}

// ---------------------------------------------------------------------------------------------
// TIBQuery

TIBQuery::TIBQuery(TComponent* owner)
    : TIBCustomDataSet(owner), dataLink_(std::make_unique<TQueryMasterLink>(this)) {
  sql_.OnChange = [this](TObject*) { QueryChanged(); };
}

TIBQuery::~TIBQuery() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  dataLink_.reset();
  sql_.OnChange = nullptr;
}

void TIBQuery::QueryChanged() {
  Close();
  TParams list;
  text_ = list.ParseSQL(sql_.Text(), true);
  list.AssignValues(params_);
  params_.Assign(list);
  DataEvent(dePropertyChange, 0);
}

TDataSource* TIBQuery::DataSource() const { return dataLink_ ? dataLink_->DataSource() : nullptr; }

void TIBQuery::SetDataSource(TDataSource* value) {
  if (value && IsLinkedTo(value)) DatabaseError(Msg(SCircularDataLink), this);
  dataLink_->SetDataSource(value);
}

void TIBQuery::BindParams(TIBCursor& cursor, bool strict) {
  TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
  if (master && master->Active()) {
    for (int i = 0; i < params_.Count(); ++i) {
      TParam* p = params_[i];
      if (!p->Bound()) {
        if (TField* f = master->FindField(p->Name())) {
          p->AssignField(f);
          p->SetBound(false);
        }
      }
    }
  }
  int count = std::min(params_.Count(), cursor.ParamCount());
  for (int i = 0; i < count; ++i) {
    TParam* p = params_[i];
    if (p->DataType() == ftUnknown && p->Value().IsEmpty() && strict && !p->Bound())
      DatabaseError(Msg(SNoParameterValue).arg(p->Name()), this);
    cursor.Bind(i + 1, p->Value(), p->DataType());
  }
  if (strict && cursor.ParamCount() > count)
    DatabaseError(Msg(SNoParameterValue).arg(QString::number(count + 1)), this);
}

void TIBQuery::ExecuteNamingParams(TIBCursor& cursor, const std::function<void()>& run) {
  try {
    run();
  } catch (const EIBInterBaseError& e) {
    // The server says only that some value did not fit: the message names the parameter.
    const int count = std::min(params_.Count(), cursor.ParamCount());
    for (int i = 0; i < count; ++i) {
      const QString type = cursor.ParamMisfit(i + 1, params_[i]->Value());
      if (type.isEmpty()) continue;
      throw EIBInterBaseError(QStringLiteral("Значение %1 параметра %2 не помещается в его тип "
                                             "(%3).\n%4")
                                  .arg(params_[i]->Value().AsString(), params_[i]->Name(), type,
                                       e.Message()),
                              e.SQLCode(), e.IBErrorCode());
    }
    throw;
  }
}

std::unique_ptr<TRowCursor> TIBQuery::CreateCursor(bool describeOnly) {
  if (text_.trimmed().isEmpty()) DatabaseError(Msg(SEmptySQLStatement), this);
  auto cursor = NewCursor(text_);
  if (!cursor->HasRows()) DatabaseError(QStringLiteral("Statement returns no rows"), this);
  BindParams(*cursor, !describeOnly);
  if (!describeOnly) ExecuteNamingParams(*cursor, [&] { cursor->Execute(); });
  return cursor;
}

void TIBQuery::ExecSQL() {
  CheckInactive();
  if (text_.trimmed().isEmpty()) DatabaseError(Msg(SEmptySQLStatement), this);
  auto cursor = NewCursor(text_);
  BindParams(*cursor, true);
  ExecuteNamingParams(*cursor, [&] { rowsAffected_ = cursor->ExecuteNoRows(); });
}

}  // namespace quarnel
