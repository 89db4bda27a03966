#include "platform/db/ado/ado_dataset.h"

#include "platform/db/ado/ado_connection.h"
#include "platform/db/ado/odbc_cursor.h"
#include "platform/db/ado/odbc_util.h"
#include "platform/db/fields.h"
#include "platform/db/params.h"
#include "platform/db/query_master_link.h"

namespace quarnel {

using namespace DBMessages;

namespace {

// The catalogue's spelling of a column: exact, else without regard to case; empty when none.
QString MatchColumn(const QString& given, const QStringList& names) {
  const QString name = given.trimmed();
  if (names.contains(name)) return name;
  for (const QString& n : names)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
  return QString();
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int TParameter::Index() const {
  if (!collection_) return -1;
  for (int i = 0; i < collection_->Count(); ++i)
    if (collection_->Items(i) == this) return i;
  return -1;
}

void TParameter::Assign(const TParameter& source) {
  name_ = source.name_;
  dataType_ = source.dataType_;
  value_ = source.value_;
  attributes_ = source.attributes_;
}

TParameter* TParameters::Items(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return items_[static_cast<size_t>(index)].get();
}

TParameter* TParameters::AddParameter() {
  items_.push_back(std::make_unique<TParameter>(this));
  return items_.back().get();
}

TParameter* TParameters::CreateParameter(const QString& name, TFieldType type,
                                         const Variant& value) {
  TParameter* p = AddParameter();
  p->SetName(name);
  p->SetDataType(type);
  p->SetValue(value);
  return p;
}

TParameter* TParameters::FindParam(const QString& name) const {
  for (const auto& p : items_)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

TParameter* TParameters::ParamByName(const QString& name) const {
  if (TParameter* p = FindParam(name)) return p;
  throw EADOError(QStringLiteral("Parameter %1 not found").arg(name));
}

void TParameters::Assign(const TParameters& source) {
  if (&source == this) return;
  items_.clear();
  for (const auto& p : source.items_) AddParameter()->Assign(*p);
}

QString TParameters::ParseSQL(const QString& sql, bool doCreate) {
  // The marker rules are those of every ":name" parameter list.
  TParams markers;
  const QString text = markers.ParseSQL(sql, true);
  if (doCreate) {
    std::vector<std::unique_ptr<TParameter>> fresh;
    for (int i = 0; i < markers.Count(); ++i) {
      auto p = std::make_unique<TParameter>(this);
      if (TParameter* old = FindParam(markers[i]->Name())) p->Assign(*old);
      p->SetName(markers[i]->Name());
      fresh.push_back(std::move(p));
    }
    items_ = std::move(fresh);
  }
  return text;
}

// ---------------------------------------------------------------------------------------------

TCustomADODataSet::~TCustomADODataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  if (connection_) connection_->UnRegisterClient(this);
}

void TCustomADODataSet::SetConnection(TADOConnection* value) {
  if (value == connection_) return;
  CheckInactive();
  if (connection_) {
    connection_->UnRegisterClient(this);
    connection_->RemoveFreeNotification(this);
  }
  connection_ = value;
  if (value) {
    value->FreeNotification(this);
    value->RegisterClient(this);
  }
  DataEvent(dePropertyChange, 0);
}

// The field types follow the flag from the next opening on.
void TCustomADODataSet::SetEnableBCD(bool value) { enableBCD_ = value; }

void TCustomADODataSet::SetCommandText(const QString& value) {
  if (value == commandText_) return;
  CheckInactive();
  commandText_ = value;
  DataEvent(dePropertyChange, 0);
}

void TCustomADODataSet::Notification(TComponent* component, TOperation operation) {
  TCursorDataSet::Notification(component, operation);
  if (operation == opRemove && component == connection_) {
    try {
      Close();
    } catch (...) {
    }
    connection_ = nullptr;
  }
}

void TCustomADODataSet::DataEvent(TDataEvent event, qintptr info) {
  if (event == deConnectChange && info == 0 && Active()) {
    Close();
    return;
  }
  TCursorDataSet::DataEvent(event, info);
}

TADOConnection* TCustomADODataSet::CheckConnection() {
  if (!connection_) DatabaseError(QStringLiteral("Missing Connection or ConnectionString"), this);
  connection_->Open();
  return connection_;
}

void TCustomADODataSet::OpenCursor(bool infoQuery) {
  if (infoQuery && BeforeDescribe) BeforeDescribe(this);
  CheckConnection();
  TCursorDataSet::OpenCursor(infoQuery);
}

std::unique_ptr<TODBCCursor> TCustomADODataSet::NewCursor(const QString& sql) {
  return std::make_unique<TODBCCursor>(CheckConnection(), sql, enableBCD_);
}

// ---------------------------------------------------------------------------------------------

TADOTable::TADOTable(TComponent* owner)
    : TCustomADODataSet(owner),
      indexDefs_(this),
      masterLink_(std::make_unique<TMasterDataLink>(this)) {
  masterLink_->OnMasterChange = [this](TObject*) { MasterChanged(); };
  masterLink_->OnMasterDisable = [this](TObject*) { MasterChanged(); };
}

TADOTable::~TADOTable() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  masterLink_.reset();
}

void TADOTable::SetCommandText(const QString& value) {
  if (value == commandText_) return;
  TCustomADODataSet::SetCommandText(value);
  indexDefs_.Clear();
  indexDefs_.SetUpdated(false);
}

void TADOTable::SetIndexName(const QString& value) {
  if (value == indexName_) return;
  indexName_ = value;
  if (Active()) {
    Close();
    Open();
  }
}

TDataSource* TADOTable::MasterSource() const { return masterLink_->DataSource(); }

void TADOTable::SetMasterSource(TDataSource* value) {
  if (value && IsLinkedTo(value)) DatabaseError(Msg(SCircularDataLink), this);
  masterLink_->SetDataSource(value);
}

const QString& TADOTable::MasterFields() const { return masterLink_->FieldNames(); }

void TADOTable::SetMasterFields(const QString& value) { masterLink_->SetFieldNames(value); }

void TADOTable::UpdateIndexDefs() {
  if (commandText_.isEmpty()) DatabaseError(Msg(SNoTableName), this);
  TADOConnection* connection = CheckConnection();
  const QString table = connection->CatalogTableName(commandText_);
  odbc::Statement stmt(static_cast<SQLHDBC>(connection->Handle()));
  QString name = table;
  stmt.Check(SQLStatisticsW(stmt.Handle(), nullptr, 0, nullptr, 0, odbc::Wide(name), SQL_NTS,
                            SQL_INDEX_ALL, SQL_QUICK),
             "The indexes cannot be listed");
  struct Index {
    QString Name;
    bool Unique = false;
    bool Descending = false;
    std::vector<std::pair<int, QString>> Columns;
  };
  std::vector<Index> indexes;
  for (const auto& row : stmt.TextRows()) {
    // Columns: 4 NON_UNIQUE, 6 INDEX_NAME, 7 TYPE, 8 ORDINAL_POSITION, 9 COLUMN_NAME, 10
    // ASC_OR_DESC.
    if (row.size() < 10 || row[6].toInt() == SQL_TABLE_STAT || row[5].isEmpty()) continue;
    auto it = std::find_if(indexes.begin(), indexes.end(),
                           [&](const Index& i) { return i.Name == row[5]; });
    if (it == indexes.end()) {
      indexes.push_back({row[5], row[3].toInt() == 0, row.size() > 9 && row[9] == u"D", {}});
      it = indexes.end() - 1;
    }
    it->Columns.push_back({row[7].toInt(), row[8]});
  }
  indexDefs_.Clear();
  for (Index& index : indexes) {
    std::sort(index.Columns.begin(), index.Columns.end());
    QStringList fields;
    for (const auto& c : index.Columns) fields << c.second;
    TIndexOptions options;
    if (index.Unique) options |= ixUnique;
    if (index.Descending) options |= ixDescending;
    indexDefs_.Add(index.Name, fields.join(QLatin1Char(';')), options);
  }
  indexDefs_.SetUpdated(true);
}

void TADOTable::GetIndexNames(TStrings& list) {
  UpdateIndexDefs();
  list.Clear();
  for (int i = 0; i < indexDefs_.Count(); ++i) list.Add(indexDefs_[i]->Name());
}

int TADOTable::IndexFieldCount() const { return static_cast<int>(orderFields_.size()); }

TField* TADOTable::IndexFields(int index) const { return FieldByName(orderFields_.value(index)); }

std::unique_ptr<TRowCursor> TADOTable::CreateCursor(bool) {
  if (commandText_.isEmpty()) DatabaseError(Msg(SNoTableName), this);
  TADOConnection* connection = CheckConnection();
  // Names from a report file reach the SQL only as the catalogue spells them, quoted.
  const QString table = connection->CatalogTableName(commandText_);
  const QStringList columns = connection->ColumnNames(table);
  QStringList order;
  if (!indexName_.isEmpty()) {
    UpdateIndexDefs();
    for (const QString& f : SplitFieldNames(indexDefs_.Find(indexName_)->Fields())) {
      const QString name = MatchColumn(f, columns);
      if (name.isEmpty()) DatabaseError(Msg(SFieldNotFound).arg(f), this);
      order << name;
    }
  }
  orderFields_ = order;
  QString sql = QStringLiteral("SELECT * FROM ") + connection->QuoteName(table);
  const auto& masterFields = masterLink_->Fields();
  size_t links = 0;
  if (masterLink_->Active() && !masterFields.empty()) {
    if (order.isEmpty()) DatabaseError(Msg(SNoFieldIndexes), this);
    links = std::min(masterFields.size(), static_cast<size_t>(order.size()));
    QStringList conditions;
    for (size_t i = 0; i < links; ++i)
      conditions << connection->QuoteName(order[static_cast<qsizetype>(i)]) +
                        QStringLiteral(" = ?");
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  }
  if (!order.isEmpty()) {
    QStringList quoted;
    for (const QString& f : order) quoted << connection->QuoteName(f);
    sql += QStringLiteral(" ORDER BY ") + quoted.join(QStringLiteral(", "));
  }
  auto cursor = NewCursor(sql);
  for (size_t i = 0; i < links; ++i)
    cursor->Bind(static_cast<int>(i) + 1, masterFields[i]->AsVariant(),
                 masterFields[i]->DataType());
  cursor->Execute();
  return cursor;
}

void TADOTable::MasterChanged() {
  if (!Active()) return;
  CheckBrowseMode();
  ReopenWithControlsDisabled(*this);
}

// ---------------------------------------------------------------------------------------------

TADOQuery::TADOQuery(TComponent* owner)
    : TCustomADODataSet(owner), dataLink_(std::make_unique<TQueryMasterLink>(this)) {
  sql_.OnChange = [this](TObject*) { QueryChanged(); };
}

TADOQuery::~TADOQuery() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  dataLink_.reset();
  sql_.OnChange = nullptr;
}

void TADOQuery::QueryChanged() {
  Close();
  commandText_ = sql_.Text();
  text_ = parameters_.ParseSQL(commandText_, true);
  DataEvent(dePropertyChange, 0);
}

TDataSource* TADOQuery::DataSource() const { return dataLink_ ? dataLink_->DataSource() : nullptr; }

void TADOQuery::SetDataSource(TDataSource* value) {
  if (value && IsLinkedTo(value)) DatabaseError(Msg(SCircularDataLink), this);
  dataLink_->SetDataSource(value);
}

void TADOQuery::BindParameters(TODBCCursor& cursor) {
  TDataSet* master = DataSource() ? DataSource()->DataSet() : nullptr;
  if (master && master->Active())
    for (int i = 0; i < parameters_.Count(); ++i) {
      TParameter* p = parameters_[i];
      if (TField* f = master->FindField(p->Name())) {
        p->SetValue(f->AsVariant());
        if (p->DataType() == ftUnknown) p->SetDataType(f->DataType());
      }
    }
  const int count = std::min(parameters_.Count(), cursor.ParamCount());
  for (int i = 0; i < count; ++i)
    cursor.Bind(i + 1, parameters_[i]->Value(), parameters_[i]->DataType());
  if (cursor.ParamCount() > count)
    DatabaseError(Msg(SNoParameterValue).arg(QString::number(count + 1)), this);
}

std::unique_ptr<TRowCursor> TADOQuery::CreateCursor(bool describeOnly) {
  if (text_.trimmed().isEmpty()) DatabaseError(Msg(SEmptySQLStatement), this);
  auto cursor = NewCursor(text_);
  if (!cursor->HasRows()) DatabaseError(QStringLiteral("Statement returns no rows"), this);
  BindParameters(*cursor);
  if (!describeOnly) cursor->Execute();
  return cursor;
}

int TADOQuery::ExecSQL() {
  CheckInactive();
  if (text_.trimmed().isEmpty()) DatabaseError(Msg(SEmptySQLStatement), this);
  auto cursor = NewCursor(text_);
  BindParameters(*cursor);
  rowsAffected_ = cursor->ExecuteNoRows();
  return rowsAffected_;
}

}  // namespace quarnel
