#include "platform/db/bde/table.h"

#include <sqlite3.h>

#include "platform/db/bde/database.h"

namespace quarnel {

using namespace DBMessages;

namespace {

// One statement run to its rows through the cache-less path: used for catalogue reads.
std::vector<std::vector<Variant>> Rows(sqlite3* db, const QString& sql, const QString& arg) {
  TSQLiteCursor cursor(db, sql);
  cursor.Bind(1, arg, ftString);
  cursor.Execute();
  std::vector<std::vector<Variant>> rows;
  while (cursor.FetchNext()) {
    std::vector<Variant> row;
    for (int c = 0; c < static_cast<int>(cursor.Columns().size()); ++c)
      row.push_back(cursor.ReadVariant(cursor.RowCount() - 1, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

TTable::TTable(TComponent* owner)
    : TDBDataSet(owner), indexDefs_(this), masterLink_(std::make_unique<TMasterDataLink>(this)) {
  masterLink_->OnMasterChange = [this](TObject*) { MasterChanged(); };
  masterLink_->OnMasterDisable = [this](TObject*) { MasterDisabled(); };
}

TTable::~TTable() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
  masterLink_.reset();
}

void TTable::SetTableName(const QString& value) {
  if (value == tableName_) return;
  CheckInactive();
  tableName_ = value;
  indexDefs_.Clear();
  indexDefs_.SetUpdated(false);
  DataEvent(dePropertyChange, 0);
}

void TTable::SetIndexName(const QString& value) {
  if (Active()) CheckBrowseMode();
  indexName_ = value;
  indexFieldNames_.clear();
  if (Active()) {
    Close();
    Open();
  }
}

void TTable::SetIndexFieldNames(const QString& value) {
  if (Active()) CheckBrowseMode();
  indexFieldNames_ = value;
  if (!value.isEmpty()) indexName_.clear();
  if (Active()) {
    Close();
    Open();
  }
}

void TTable::SetReadOnly(bool value) {
  CheckInactive();
  readOnly_ = value;
}

void TTable::SetMasterSource(TDataSource* value) {
  if (value && IsLinkedTo(value)) DatabaseError(Msg(SCircularDataLink), this);
  masterLink_->SetDataSource(value);
}

void TTable::SetMasterFields(const QString& value) { masterLink_->SetFieldNames(value); }

void TTable::Notification(TComponent* component, TOperation operation) {
  TDBDataSet::Notification(component, operation);
}

bool TTable::Exists() {
  if (Active()) return true;
  TDatabase* db = OpenDatabase();
  bool result = false;
  try {
    result = db->TableExists(tableName_);
  } catch (...) {
    CloseDatabase();
    throw;
  }
  CloseDatabase();
  return result;
}

void TTable::UpdateIndexDefs() {
  bool opened = Database() == nullptr;
  TDatabase* db = OpenDatabase();
  try {
    indexDefs_.Clear();
    if (!tableName_.isEmpty() && db->TableExists(tableName_)) {
      sqlite3* h = db->Handle();
      QStringList pk;
      auto cols = Rows(
          h, QStringLiteral("SELECT name, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
          tableName_);
      for (const auto& c : cols) pk.append(c[0].AsString());
      if (!pk.isEmpty())
        indexDefs_.Add(QString(), pk.join(QLatin1Char(';')), TIndexOptions(ixPrimary) | ixUnique);
      auto list = Rows(
          h,
          QStringLiteral("SELECT name, \"unique\", origin FROM pragma_index_list(?) ORDER BY name"),
          tableName_);
      for (const auto& idx : list) {
        if (idx[2].AsString() == QStringLiteral("pk")) continue;
        QStringList fields;
        auto info = Rows(h, QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                         idx[0].AsString());
        for (const auto& f : info) fields.append(f[0].IsNull() ? QString() : f[0].AsString());
        TIndexOptions options;
        if (idx[1].AsInteger() != 0) options |= ixUnique;
        if (fields.contains(QString())) options |= ixExpression;
        indexDefs_.Add(idx[0].AsString(), fields.join(QLatin1Char(';')), options);
      }
    }
  } catch (...) {
    if (opened) CloseDatabase();
    throw;
  }
  if (opened) CloseDatabase();
  indexDefs_.SetUpdated(true);
}

void TTable::GetIndexNames(TStrings& list) {
  UpdateIndexDefs();
  list.Clear();
  for (int i = 0; i < indexDefs_.Count(); ++i)
    if (!indexDefs_[i]->Name().isEmpty()) list.Add(indexDefs_[i]->Name());
}

QStringList TTable::OrderFields() {
  if (!indexFieldNames_.isEmpty()) return SplitFieldNames(indexFieldNames_);
  UpdateIndexDefs();
  if (!indexName_.isEmpty()) return SplitFieldNames(indexDefs_.Find(indexName_)->Fields());
  for (int i = 0; i < indexDefs_.Count(); ++i)
    if (indexDefs_[i]->Options().testFlag(ixPrimary))
      return SplitFieldNames(indexDefs_[i]->Fields());
  return {};
}

int TTable::IndexFieldCount() const { return static_cast<int>(orderFields_.size()); }

TField* TTable::IndexFields(int index) const { return FieldByName(orderFields_.value(index)); }

std::unique_ptr<TSQLiteCursor> TTable::CreateSQLiteCursor(bool) {
  if (tableName_.isEmpty()) DatabaseError(Msg(SNoTableName), this);
  TDatabase* db = OpenDatabase();
  if (!db->TableExists(tableName_)) DatabaseError(Msg(STableNotFound).arg(tableName_), this);
  sqlite3* h = db->Handle();
  QString table = QuoteIdentifier(tableName_);
  {
    sqlite3_stmt* probe = nullptr;
    QByteArray sql =
        (QStringLiteral("SELECT rowid FROM ") + table + QStringLiteral(" LIMIT 0")).toUtf8();
    hasRowId_ = sqlite3_prepare_v2(h, sql.constData(), -1, &probe, nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
  }
  orderFields_ = OrderFields();
  QString sql = QStringLiteral("SELECT ") +
                (hasRowId_ ? QStringLiteral("rowid AS \"__rowid\", ") : QString()) +
                QStringLiteral("* FROM ") + table;
  const auto& masterFields = masterLink_->Fields();
  size_t links = 0;
  if (masterLink_->Active() && !masterFields.empty()) {
    if (orderFields_.isEmpty()) DatabaseError(Msg(SNoFieldIndexes), this);
    links = std::min(masterFields.size(), static_cast<size_t>(orderFields_.size()));
    QStringList conditions;
    for (size_t i = 0; i < links; ++i)
      conditions.append(QuoteIdentifier(orderFields_[static_cast<qsizetype>(i)]) +
                        QStringLiteral(" = ?"));
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
  }
  QStringList order;
  for (const QString& f : orderFields_) order.append(QuoteIdentifier(f));
  if (hasRowId_) order.append(QStringLiteral("rowid"));
  if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
  auto cursor = std::make_unique<TSQLiteCursor>(h, sql);
  // NOT NULL columns make required fields.
  auto info =
      Rows(h, QStringLiteral("SELECT name, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid"),
           tableName_);
  for (int c = HiddenColumns(); c < static_cast<int>(cursor->Columns().size()); ++c) {
    TSQLiteColumn& column = cursor->Column(c);
    for (const auto& row : info)
      if (row[0].AsString().compare(column.Name, Qt::CaseInsensitive) == 0)
        column.Required = row[1].AsInteger() != 0 && row[2].AsInteger() == 0;
  }
  linkedFields_ = links;
  for (size_t i = 0; i < links; ++i) {
    TField* master = masterFields[i];
    cursor->Bind(static_cast<int>(i) + 1, master->AsVariant(), master->DataType());
  }
  cursor->Execute();
  return cursor;
}

void TTable::MasterChanged() {
  if (!Active()) return;
  CheckBrowseMode();
  const auto& masterFields = masterLink_->Fields();
  size_t links = masterLink_->Active()
                     ? std::min(masterFields.size(), static_cast<size_t>(orderFields_.size()))
                     : 0;
  if (links > 0 && links == linkedFields_) {
    // The same condition with the master's new values: run the statement again.
    for (size_t i = 0; i < links; ++i)
      Cursor()->Bind(static_cast<int>(i) + 1, masterFields[i]->AsVariant(),
                     masterFields[i]->DataType());
    Requery();
    First();
    return;
  }
  // The condition itself changed: a new statement.
  DisableControls();
  try {
    Close();
    Open();
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

void TTable::MasterDisabled() { MasterChanged(); }

void TTable::DoOnNewRecord() {
  const auto& masterFields = masterLink_->Fields();
  if (masterLink_->Active() && !masterFields.empty()) {
    for (size_t i = 0; i < masterFields.size() && static_cast<int>(i) < IndexFieldCount(); ++i)
      IndexFields(static_cast<int>(i))->SetAsVariant(masterFields[i]->AsVariant());
  }
  TDBDataSet::DoOnNewRecord();
}

bool TTable::CanEdit() const { return hasRowId_ && !readOnly_ && Active(); }

qint64 TTable::RowIdOf(int row) const { return Cursor()->ReadVariant(row, 0).AsInt64(); }

void TTable::ReadRowBack(qint64 rowid, int row) {
  sqlite3* h = Database()->Handle();
  TSQLiteCursor reader(h, QStringLiteral("SELECT rowid AS \"__rowid\", * FROM ") +
                              QuoteIdentifier(tableName_) + QStringLiteral(" WHERE rowid = ?"));
  reader.Bind(1, Variant(static_cast<long long>(rowid)), ftLargeint);
  sqlite3_stmt* stmt = reader.Statement();
  sqlite3_reset(stmt);
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW) {
    if (rc == SQLITE_DONE) DatabaseError(Msg(SRecordNotFound), this);
    RaiseSQLiteError(h, rc);
  }
  StoreWrittenRow(row, stmt);
}

void TTable::ApplyPost(bool inserting, TRecordBuffer buffer) {
  sqlite3* h = Database()->Handle();
  QStringList names;
  std::vector<std::pair<Variant, TFieldType>> values;
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (field->FieldKind() != fkData || field->FieldNo() < 1) continue;
    Variant value;
    if (field->IsBlob()) {
      auto it = EditBlobs().find(field->FieldNo());
      if (it == EditBlobs().end()) {
        if (!inserting) continue;  // unchanged
        value = Variant::Null();
      } else if (it->second.isEmpty()) {
        value = Variant::Null();
      } else if (static_cast<TBlobField*>(field)->IsMemoKind()) {
        value = QString::fromUtf8(it->second);
      } else {
        value = QString::fromLatin1(it->second);
      }
    } else {
      // An update writes only what was edited: another value may read otherwise than it is
      // stored (a text that is no date, Unix seconds, 'yes'), and writing it back would change it.
      if (!inserting && !FieldEdited(field->FieldNo())) continue;
      value = field->IsNull() ? Variant::Null() : field->AsVariant();
    }
    if (inserting && value.IsNull()) continue;  // column defaults apply
    names.append(QuoteIdentifier(field->FieldName()));
    values.emplace_back(value, field->DataType());
  }
  QString table = QuoteIdentifier(tableName_);
  QString sql;
  if (inserting) {
    if (names.isEmpty()) {
      sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES");
    } else {
      QStringList marks;
      for (qsizetype i = 0; i < names.size(); ++i) marks.append(QStringLiteral("?"));
      sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
            names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
  } else {
    if (names.isEmpty()) return;
    QStringList sets;
    for (const QString& n : names) sets.append(n + QStringLiteral(" = ?"));
    sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
          sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE rowid = ?");
  }
  TSQLiteCursor writer(h, sql);
  int index = 1;
  for (const auto& [value, type] : values) writer.Bind(index++, value, type);
  int row = RowOf(buffer);
  qint64 rowid = 0;
  if (!inserting) {
    rowid = RowIdOf(row);
    writer.Bind(index, Variant(static_cast<long long>(rowid)), ftLargeint);
  }
  writer.ExecuteNoRows();
  if (inserting) rowid = sqlite3_last_insert_rowid(h);
  ReadRowBack(rowid, inserting ? -1 : row);
}

void TTable::ApplyDelete(int row) {
  TSQLiteCursor writer(Database()->Handle(), QStringLiteral("DELETE FROM ") +
                                                 QuoteIdentifier(tableName_) +
                                                 QStringLiteral(" WHERE rowid = ?"));
  writer.Bind(1, Variant(static_cast<long long>(RowIdOf(row))), ftLargeint);
  writer.ExecuteNoRows();
}

}  // namespace quarnel
