#include "oracle_oci/oci_update_sql.h"

#include <QStringList>

#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_query.h"
#include "oracle_oci/oci_transaction.h"
#include "oracle_oci/oci_util.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

namespace {

constexpr int kStmtSelect = 1;
constexpr int kStmtUpdate = 2;
constexpr int kStmtInsert = 4;
constexpr int kStmtBegin = 8;
constexpr int kStmtDeclare = 9;
// The server error of "for update nowait" on a row another session holds.
constexpr int kResourceBusy = 54;
// Release 8.0 in the five-group version number: the first server with RETURNING.
constexpr qint32 kReturningVersion = 800000000;

const char* const kOldPrefix = "OLD_";
const char* const kNewPrefix = "NEW_";

bool IsDML(int type) { return type >= kStmtUpdate && type <= kStmtInsert; }

QString Column(const TField* field) { return u'"' + field->Origin() + u'"'; }

// The field a parameter name stands for: the name without its OLD_ or NEW_ prefix, and a name
// shortened with "_$" and the field index resolved to the field's full name.
QString FieldNameOfParam(const TDataSet* dataSet, const QString& paramName, bool& old) {
  QString name = paramName;
  old = false;
  if (name.startsWith(QLatin1String(kOldPrefix), Qt::CaseInsensitive)) {
    old = true;
    name.remove(0, 4);
  } else if (name.startsWith(QLatin1String(kNewPrefix), Qt::CaseInsensitive)) {
    name.remove(0, 4);
  }
  const qsizetype mark = name.indexOf(QLatin1String("_$"));
  if (mark >= 0) {
    bool ok = false;
    const int index = name.mid(mark + 2).toInt(&ok);
    if (ok && index >= 0 && index < dataSet->FieldCount()) {
      const QString full = dataSet->Fields()[index]->FieldName();
      if (full.startsWith(name.left(mark))) name = full;
    }
  }
  return name;
}

}  // namespace

QString SQLKindName(TOCISQLKind kind) {
  static const char* const names[] = {"Lock", "Unlock", "Update", "Insert", "Delete", "Refresh"};
  return QString::fromLatin1(names[kind]);
}

TOCIUpdateSQL::TOCIUpdateSQL(TComponent* owner) : TOCIUpdateObject(owner) {
  updateMode_ = upWhereKeyOnly;
  for (int i = 0; i < 6; ++i) {
    const auto kind = static_cast<TOCISQLKind>(i);
    sql_[i] = std::make_unique<TStringList>();
    sql_[i]->OnChange = [this, kind](TObject*) { SQLChanged(kind); };
    params_[i] = TOciParams::CreateNoOwner();
  }
}

TOCIUpdateSQL::~TOCIUpdateSQL() {
  Destroying();
  for (auto& query : queries_) query.reset();
  for (auto& list : sql_) list->OnChange = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Texts

void TOCIUpdateSQL::SQLChanged(TOCISQLKind kind) {
  if (generating_) return;
  byHand_ |= 1u << kind;
  DisconnectKind(kind);
}

void TOCIUpdateSQL::ClearGenerated(TOCISQLKind kind) {
  const bool saved = generating_;
  generating_ = true;
  sql_[kind]->Clear();
  generating_ = saved;
}

void TOCIUpdateSQL::SetSQL(TOCISQLKind kind, const TStrings& lines) { sql_[kind]->Assign(lines); }

void TOCIUpdateSQL::SetSQLText(TOCISQLKind kind, const QString& text) { sql_[kind]->SetText(text); }

TOCICustomQuery* TOCIUpdateSQL::DataSetQuery() const {
  return dynamic_cast<TOCICustomQuery*>(DataSet());
}

bool TOCIUpdateSQL::DataSetIsSelect() const {
  TOCICustomQuery* query = DataSetQuery();
  if (query == nullptr) return false;
  if (!query->Prepared()) query->Prepare();
  return query->StatementType() == kStmtSelect;
}

TStrings& TOCIUpdateSQL::GetSQL(TOCISQLKind kind) {
  TStringList& list = *sql_[kind];
  if (ComponentState().testFlag(csReading) || IsDesigning() || list.Count() > 0 ||
      (AutoBuildKinds & (1u << kind)) == 0)
    return list;
  const bool saved = generating_;
  generating_ = true;
  try {
    list.Clear();
    params_[kind]->Clear();
    bool byDefault = true;
    if (OnSQLGenerate) OnSQLGenerate(this, kind, byDefault);
    bool expected = !byDefault;
    if (byDefault && DataSetIsSelect()) {
      list.BeginUpdate();
      try {
        switch (kind) {
          case skLock:
            expected = GenerateLock(list);
            break;
          case skUpdate:
            expected = GenerateUpdate(list);
            break;
          case skInsert:
            expected = GenerateInsert(list);
            break;
          case skDelete:
            expected = GenerateDelete(list);
            break;
          case skRefresh:
            expected = GenerateRefresh(list);
            break;
          case skUnlock:
            break;
        }
      } catch (...) {
        list.Clear();
        list.EndUpdate();
        throw;
      }
      list.EndUpdate();
    }
    if (expected && list.Count() == 0)
      OCIDBErrorFmt(OCIMessage(170), {SQLKindName(kind)}, DataSet());
  } catch (...) {
    generating_ = saved;
    throw;
  }
  generating_ = saved;
  return list;
}

// ---------------------------------------------------------------------------------------------
// Settings

void TOCIUpdateSQL::SetTableName(const QString& value) {
  CheckCanChange();
  if (value == UpdateTableName()) return;
  tableName_ = value;
  Disconnect();
}

QString TOCIUpdateSQL::UpdateTableName() const {
  if (!tableName_.isEmpty()) return tableName_;
  if (DataSet() != nullptr) return DataSet()->GetUpdateTableName();
  return QString();
}

void TOCIUpdateSQL::SetUpdateMode(TUpdateMode value) {
  CheckCanChange();
  if (value == updateMode_) return;
  updateMode_ = value;
  Disconnect();
}

void TOCIUpdateSQL::SetLockMode(TOCILockMode value) {
  CheckCanChange();
  if (value == lockMode_) return;
  lockMode_ = value;
  DisconnectKind(skLock);
  DisconnectKind(skUnlock);
}

void TOCIUpdateSQL::SetLockPoint(TOCILockPoint value) {
  CheckCanChange();
  if (value == lockPoint_) return;
  lockPoint_ = value;
  DisconnectKind(skLock);
  DisconnectKind(skUnlock);
}

void TOCIUpdateSQL::Disconnect() {
  if (IsDestroying()) return;
  for (int i = 0; i < 6; ++i) DisconnectKind(static_cast<TOCISQLKind>(i));
}

void TOCIUpdateSQL::DisconnectKind(TOCISQLKind kind) {
  bool byDefault = true;
  if (OnDisconnect) OnDisconnect(this, kind, byDefault);
  if (!byDefault) return;
  if (!GivenByHand(kind)) ClearGenerated(kind);
  queries_[kind].reset();
}

// ---------------------------------------------------------------------------------------------
// Field classification

bool TOCIUpdateSQL::FieldUsable(TField* field) const {
  return field->FieldKind() == fkData && !field->Origin().isEmpty();
}

bool TOCIUpdateSQL::FieldInUpdate(TField* field) const {
  return FieldUsable(field) && field->ProviderFlags().testFlag(pfInUpdate);
}

bool TOCIUpdateSQL::FieldInWhere(TField* field) const {
  if (!FieldUsable(field)) return false;
  const TOCIVarDataType type = DataSet()->GetFieldVarType(field->FieldNo());
  if (IsLongType(type) || IsHandleType(type)) return false;
  const TProviderFlags flags = field->ProviderFlags();
  return flags.testFlag(pfInWhere) || flags.testFlag(pfInKey);
}

bool TOCIUpdateSQL::FieldReturned(TField* field) const {
  if (!ReturningAvailable()) return false;
  return field->AutoGenerateValue() == arAutoInc ||
         (field->AutoGenerateValue() == arDefault && field->IsNull());
}

bool TOCIUpdateSQL::FieldChanged(TField* field) const {
  return !VarEqualTolerant(field->OldValue(), field->NewValue());
}

bool TOCIUpdateSQL::FieldIsKey(TField* field) const {
  return field->ProviderFlags().testFlag(pfInKey);
}

bool TOCIUpdateSQL::IsHandleField(TField* field) const {
  return field->FieldNo() > 0 && IsHandleType(DataSet()->GetFieldVarType(field->FieldNo()));
}

bool TOCIUpdateSQL::IsRowIdField(TField* field) const {
  return field->FieldNo() > 0 && DataSet()->GetFieldVarType(field->FieldNo()) == otROWID;
}

bool TOCIUpdateSQL::ReturningAvailable() const {
  if (RefreshMode != rmReturning || DataSet() == nullptr) return false;
  TOCICustomDatabase* db = DataSet()->GetDatabase();
  return db != nullptr && db->ServerVersionNumber() > 799999999;
}

// ---------------------------------------------------------------------------------------------
// Generating

QString TOCIUpdateSQL::ParamRef(TField* field, TOCISQLKind kind, const QString& prefix, bool quoted,
                                TOCIVarType direction) {
  QString name = prefix + field->FieldName();
  if (name.size() > 30) {
    // Parameter names have at most 30 characters: the tail becomes "_$" and the field index.
    const QString index = QString::number(field->Index());
    name = name.left(28 - index.size()) + QLatin1String("_$") + index;
  }
  TOciParams& params = *params_[kind];
  if (TOciParam* param = params.FindParam(name)) {
    if (param->OParamType() != direction) param->SetOParamType(odInOut);
  } else {
    const TOCIVarDataType type = DataSet()->GetFieldVarType(field->FieldNo());
    params.CreateParam(type, DataSet()->GetFieldSize(field->FieldNo()), quoted, false, direction,
                       u':' + name);
  }
  return quoted ? QStringLiteral(":\"") + name + u'"' : u':' + name;
}

QString TOCIUpdateSQL::GenerateWhere(TOCISQLKind kind) {
  QStringList conditions;
  TOCIStatementDataSet* ds = DataSet();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()[i];
    if (!FieldInWhere(field)) continue;
    bool take = false;
    switch (updateMode_) {
      case upWhereAll:
        take = true;
        break;
      case upWhereChanged:
        take = FieldChanged(field) || FieldIsKey(field);
        break;
      case upWhereKeyOnly:
        take = FieldIsKey(field);
        break;
    }
    if (!take) continue;
    const Variant old = field->OldValue();
    if (old.IsNull() || old.IsEmpty())
      conditions << Column(field) + QLatin1String(" is null");
    else
      conditions << Column(field) + QLatin1String(" = ") +
                        ParamRef(field, kind, QLatin1String(kOldPrefix), kind != skRefresh, odIn);
  }
  if (conditions.isEmpty()) {
    if (AdoptCatalogKey()) return GenerateWhere(kind);
    OCIDBError(OCIMessage(129), ds);
  }
  return QLatin1String("where ") + conditions.join(QLatin1String(" and "));
}

void TOCIUpdateSQL::LockRowForLobWrite() {
  TOCIStatementDataSet* ds = DataSet();
  if (ds == nullptr || ds->GetDatabase() == nullptr) return;
  TOCIQuery query;
  query.SetDatabaseName(ds->DatabaseName());
  query.SetTransactionManager(ds->TransactionManager());
  query.SQL().SetText(QLatin1String("select 1 from ") + UpdateTableName() + u'\n' +
                      GenerateWhere(skLock) + QLatin1String("\nfor update nowait"));
  query.Params().AssignValues(*params_[skLock]);
  TOciParams& params = query.Params();
  for (int i = 0; i < params.Count(); ++i) {
    bool old = false;
    if (TField* field = ds->FindField(FieldNameOfParam(ds, params[i]->Name(), old)))
      params[i]->AssignFieldValue(field, field->OldValue(), -1);
  }
  try {
    query.Open();
  } catch (const EOCINativeError& error) {
    if (error.ErrorCount() > 0 && error.Errors(0).ErrorCode == kResourceBusy)
      OCIDBError(OCIMessage(173), ds);
    throw;
  }
  if (query.RecordCount() != 1) OCIDBError(OCIMessage(171), ds);
}

bool TOCIUpdateSQL::AdoptCatalogKey() {
  TOCIStatementDataSet* ds = DataSet();
  TOCICustomDatabase* db = ds != nullptr ? ds->GetDatabase() : nullptr;
  if (db == nullptr) return false;
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (FieldIsKey(ds->Fields()[i]) || IsRowIdField(ds->Fields()[i])) return false;
  // "owner.table" or "table", each part upper-cased unless quoted, as the dictionary keeps it.
  QString owner, table = UpdateTableName().trimmed();
  auto dictionaryName = [](QString part) {
    part = part.trimmed();
    if (part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"'))
      return part.mid(1, part.size() - 2);
    return part.toUpper();
  };
  const qsizetype dot = table.indexOf(u'.');
  if (dot >= 0) {
    owner = dictionaryName(table.left(dot));
    table = table.mid(dot + 1);
  }
  table = dictionaryName(table);
  if (table.isEmpty()) return false;
  TOCIQuery query;
  query.SetDatabaseName(db->DatabaseName());
  query.SQL().SetText(QStringLiteral(
      "select k.owner, c.column_name, decode(k.owner, user, 0, 'PUBLIC', 1, 2) as rank "
      "from all_constraints k, all_cons_columns c "
      "where k.constraint_type = 'P' and k.table_name = :t "
      "and c.owner = k.owner and c.table_name = k.table_name "
      "and c.constraint_name = k.constraint_name "
      "order by 3, 1, c.position"));
  query.ParamByName(QStringLiteral("T"))->SetAsString(table);
  query.Open();
  QString keyOwner;
  QList<TField*> key;
  for (; !query.Eof(); query.Next()) {
    const QString rowOwner = query.Fields()[0]->AsString();
    if (!owner.isEmpty() && rowOwner != owner) continue;
    if (keyOwner.isEmpty()) keyOwner = rowOwner;
    if (rowOwner != keyOwner) break;
    TField* field = ds->FindField(query.Fields()[1]->AsString());
    if (field == nullptr || !FieldInWhere(field)) return false;  // the whole key or none
    key << field;
  }
  for (TField* field : key) field->SetProviderFlags(field->ProviderFlags() | pfInKey);
  return !key.isEmpty();
}

QString TOCIUpdateSQL::GenerateReturning(TOCISQLKind kind) {
  QStringList columns, refs;
  TOCIStatementDataSet* ds = DataSet();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()[i];
    if (!FieldUsable(field)) continue;
    if (!FieldReturned(field) &&
        !(kind == skInsert && (IsHandleField(field) || IsRowIdField(field))))
      continue;
    columns << Column(field);
    refs << ParamRef(field, kind, QLatin1String(kNewPrefix), true, odRet);
  }
  if (columns.isEmpty()) return QString();
  return QLatin1String("returning ") + columns.join(QLatin1String(", ")) + QLatin1String(" into ") +
         refs.join(QLatin1String(", "));
}

bool TOCIUpdateSQL::GenerateLock(TStrings& lines) {
  QStringList columns;
  TOCIStatementDataSet* ds = DataSet();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()[i];
    if (FieldInWhere(field) ||
        (lockMode_ == lmPessimistic && FieldUsable(field) && IsHandleField(field)))
      columns << Column(field);
  }
  lines.Add(QLatin1String("select ") +
            (columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1String(", "))) +
            QLatin1String(" from ") + UpdateTableName());
  lines.Add(GenerateWhere(skLock));
  if (lockMode_ == lmPessimistic) lines.Add(QStringLiteral("for update nowait"));
  return true;
}

bool TOCIUpdateSQL::GenerateUpdate(TStrings& lines) {
  QStringList sets;
  TOCIStatementDataSet* ds = DataSet();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()[i];
    if (!FieldInUpdate(field) || IsHandleField(field)) continue;
    if (UpdateChangedFields && !FieldChanged(field)) continue;
    sets << Column(field) + QLatin1String(" = ") +
                ParamRef(field, skUpdate, QLatin1String(kNewPrefix), true, odIn);
  }
  if (sets.isEmpty()) return false;
  lines.Add(QLatin1String("update ") + UpdateTableName());
  lines.Add(QLatin1String("set ") + sets.join(QLatin1String(", ")));
  lines.Add(GenerateWhere(skUpdate));
  if (ReturningAvailable()) {
    const QString returning = GenerateReturning(skUpdate);
    if (!returning.isEmpty()) lines.Add(returning);
  }
  return true;
}

bool TOCIUpdateSQL::GenerateInsert(TStrings& lines) {
  QStringList columns, values;
  TField* firstOptional = nullptr;
  TOCIStatementDataSet* ds = DataSet();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()[i];
    if (!FieldInUpdate(field)) continue;
    if (firstOptional == nullptr && !field->Required()) firstOptional = field;
    const bool handle = IsHandleField(field);
    if (!handle && UpdateChangedFields && field->IsNull()) continue;
    columns << Column(field);
    const TOCIVarDataType type = ds->GetFieldVarType(field->FieldNo());
    if (type == otCLOB || type == otCFile)
      values << QStringLiteral("EMPTY_CLOB()");
    else if (type == otBLOB || type == otBFile)
      values << QStringLiteral("EMPTY_BLOB()");
    else
      values << ParamRef(field, skInsert, QLatin1String(kNewPrefix), true, odIn);
  }
  const bool taken = !columns.isEmpty();
  lines.Add(QLatin1String("insert into ") + UpdateTableName());
  if (!taken) {
    // A record without values still makes a row: the first column that may be NULL gets NULL.
    if (firstOptional == nullptr) return false;
    columns << Column(firstOptional);
    values << QStringLiteral("NULL");
  }
  lines.Add(u'(' + columns.join(QLatin1String(", ")) + u')');
  lines.Add(QLatin1String("values (") + values.join(QLatin1String(", ")) + u')');
  if (ReturningAvailable()) {
    const QString returning = GenerateReturning(skInsert);
    if (!returning.isEmpty()) lines.Add(returning);
  }
  return taken;
}

bool TOCIUpdateSQL::GenerateDelete(TStrings& lines) {
  lines.Add(QLatin1String("delete from ") + UpdateTableName());
  lines.Add(GenerateWhere(skDelete));
  return true;
}

bool TOCIUpdateSQL::GenerateRefresh(TStrings& lines) {
  QStringList columns, refs;
  const bool lobsOnly = (ApplyFlags() & afLobRefresh) != 0;
  TOCIStatementDataSet* ds = DataSet();
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* field = ds->Fields()[i];
    if (!FieldUsable(field) || (lobsOnly && !IsHandleField(field))) continue;
    columns << Column(field);
    refs << ParamRef(field, skRefresh, QLatin1String(kNewPrefix), false, odInOut);
  }
  if (columns.isEmpty()) {
    lines.Add(QLatin1String("select * from ") + UpdateTableName());
    lines.Add(GenerateWhere(skRefresh));
    return true;
  }
  lines.Add(QStringLiteral("begin"));
  lines.Add(QLatin1String("select ") + columns.join(QLatin1String(", ")) + QLatin1String(" into ") +
            refs.join(QLatin1String(", ")));
  lines.Add(QLatin1String("from ") + UpdateTableName());
  lines.Add(GenerateWhere(skRefresh));
  lines.Add(QStringLiteral(";"));
  lines.Add(QStringLiteral("end;"));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Running

bool TOCIUpdateSQL::KindAvailable(TOCISQLKind kind) {
  const bool inAuto = (AutoBuildKinds & (1u << kind)) != 0;
  bool enabled;
  if (OnSQLGenerate)
    enabled = inAuto || GivenByHand(kind);
  else if (DataSetQuery() != nullptr)
    enabled = DataSetIsSelect() && (inAuto || GivenByHand(kind));
  else
    enabled = GivenByHand(kind);
  if (!enabled) return false;
  TOCIStatementDataSet* ds = DataSet();
  if (ds == nullptr || ds->GetDatabase() == nullptr) return false;
  const bool interactive = (ApplyFlags() & afInteractive) != 0;
  switch (kind) {
    case skUnlock:
      return lockMode_ != lmNone && !ds->CachedUpdates();
    case skLock:
      if (interactive) return lockMode_ != lmNone && lockPoint_ != lpDeferred;
      return lockMode_ == lmPessimistic && lockPoint_ == lpDeferred;
    default:
      return true;
  }
}

TOCIQuery* TOCIUpdateSQL::GetQuery(TOCISQLKind kind) {
  TOCIStatementDataSet* ds = DataSet();
  if (!queries_[kind] && ds != nullptr) {
    auto query = std::make_unique<TOCIQuery>();
    query->Disconnectable = true;
    query->SetDatabaseName(ds->DatabaseName());
    query->SetTransactionManager(ds->TransactionManager());
    query->SetFetchParams(&ds->FetchParams());
    query->FetchParams().SetRowsetSize(1);
    query->FetchParams().SetFetchAll(true);
    query->SetDataFormat(&ds->DataFormat());
    TOCICustomQuery* source = DataSetQuery();
    query->SQL().BeginUpdate();
    query->SQL().Assign(GetSQL(kind));
    query->SQL().EndUpdate();
    if (source != nullptr) query->Macros().AssignValues(source->Macros());
    query->Params().AssignValues(*params_[kind]);
    if (source != nullptr) query->Params().AssignValues(source->Params());
    queries_[kind] = std::move(query);
  }
  TOCIQuery* query = queries_[kind].get();
  // A text given by hand has untyped parameters until SetQueryParams fills them: it is prepared
  // when it runs (ExecuteKind).
  if (query != nullptr && !GivenByHand(kind) && !query->SQL().Text().trimmed().isEmpty() &&
      !query->Prepared())
    query->Prepare();
  return query;
}

TField* TOCIUpdateSQL::FieldOfParam(const TOciParam* param, bool& old) const {
  const QString name = param->Name();
  TOCICustomQuery* source = DataSetQuery();
  if (source != nullptr && source->FindParam(name) != nullptr) return nullptr;
  return DataSet()->FindField(FieldNameOfParam(DataSet(), name, old));
}

void TOCIUpdateSQL::SetQueryParams(TOCISQLKind kind) {
  TOCIQuery* query = queries_[kind].get();
  TOciParams& params = query->Params();
  for (int i = 0; i < params.Count(); ++i) {
    TOciParam* param = params[i];
    TOCIVarType direction = param->OParamType();
    if (direction == odOut || direction == odDefine) continue;
    if (direction == odUnknown) {
      direction = odIn;
      param->SetOParamType(odIn);
    }
    const QString name = param->Name();
    if (name.compare(QLatin1String("QKSYS_SAVE"), Qt::CaseInsensitive) == 0) {
      param->SetAsBoolean((ApplyFlags() & afCommit) != 0);
      continue;
    }
    bool old = false;
    TField* field = FieldOfParam(param, old);
    if (field == nullptr) continue;
    if ((direction == odInOut || direction == odRet) && IsHandleField(field)) {
      param->AssignByRef(field, -1);
      continue;
    }
    if (direction == odRet) continue;
    if (old) {
      param->AssignFieldValue(field, field->OldValue(), -1);
    } else {
      Variant value = field->NewValue();
      if (value.IsEmpty()) value = field->OldValue();
      param->AssignFieldValue(field, value, -1);
    }
  }
}

void TOCIUpdateSQL::CheckValuesWhole(TOCISQLKind kind) {
  TOciParams& params = queries_[kind]->Params();
  // The fields whose values SetQueryParams hands to the statement: new values an update writes,
  // old values that find the row (a "?" there can name another row whose text it is).
  for (int i = 0; i < params.Count(); ++i) {
    const TOCIVarType direction = params[i]->OParamType();
    if (direction != odUnknown && direction != odIn && direction != odInOut) continue;
    bool old = false;
    TField* field = FieldOfParam(params[i], old);
    if (field == nullptr || IsHandleField(field)) continue;
    if (old && DataSet()->FieldCharactersLost(field, true))
      OCIDBErrorFmt(OCIMessage(177), {field->DisplayName()}, DataSet());
    if (!old && kind == skUpdate && DataSet()->FieldCharactersLost(field))
      OCIDBErrorFmt(OCIMessage(176), {field->DisplayName()}, DataSet());
  }
}

void TOCIUpdateSQL::ExecuteKind(TOCISQLKind kind) {
  TOCIStatementDataSet* ds = DataSet();
  if (ds == nullptr) return;
  TOCIQuery* query = queries_[kind].get();
  if (query == nullptr || query->SQL().Text().trimmed().isEmpty()) return;
  try {
    // Prepared here at the latest, so that a hand-written SELECT is opened and checked like a
    // generated one.
    if (!query->Prepared()) query->Prepare();
    if (query->StatementType() == kStmtSelect) {
      query->Close();
      query->Open();
    } else {
      query->ExecSQL(0, 0);
    }
  } catch (const EOCINativeError& error) {
    if (error.ErrorCount() > 0 && error.Errors(0).ErrorCode == kResourceBusy)
      OCIDBError(OCIMessage(173), ds);
    throw;
  }
  const int type = query->StatementType();
  if ((IsDML(type) && query->RowsAffected() != 1) ||
      (type == kStmtSelect && query->RecordCount() != 1))
    OCIDBError(OCIMessage(171), ds);
  if (kind == skLock && type == kStmtSelect && !ds->FieldsEqual(query, dsBrowse, dsOldValue)) {
    Apply(skUnlock, 0);
    OCIDBError(OCIMessage(172), ds);
  }
}

void TOCIUpdateSQL::FetchReturned(TOCISQLKind kind) {
  TOCIStatementDataSet* ds = DataSet();
  TOCIQuery* query = queries_[kind].get();
  if (ds == nullptr || query == nullptr || query->SQL().Text().trimmed().isEmpty()) return;
  const int type = query->StatementType();
  if (type == kStmtSelect) {
    for (int i = 0; i < query->FieldCount(); ++i) {
      TField* source = query->Fields()[i];
      TField* field = ds->FindField(source->FieldName());
      if (field == nullptr || IsHandleField(field)) continue;
      ds->AssignNewValue(field, source->Value());
      ds->SetFieldCharactersLost(field, query->FieldCharactersLost(source));
    }
    return;
  }
  if (!IsDML(type) && type != kStmtBegin && type != kStmtDeclare) OCIDBError(OCIMessage(174), ds);
  TOciParams& params = query->Params();
  for (int i = 0; i < params.Count(); ++i) {
    TOciParam* param = params[i];
    const TOCIVarType direction = param->OParamType();
    if (direction != odOut && direction != odInOut && direction != odRet) continue;
    if (IsHandleType(param->ODataType())) continue;
    bool old = false;
    const QString fieldName = FieldNameOfParam(ds, param->Name(), old);
    if (old) continue;
    if (TField* field = ds->FindField(fieldName)) {
      ds->AssignNewValue(field, param->Value());
      const TOCIVariable* v = param->Variable();
      ds->SetFieldCharactersLost(field, v != nullptr && v->Buffer() != nullptr &&
                                            v->ReturnCodes()[0] == kOracleCharacterDataLost);
    }
  }
}

void TOCIUpdateSQL::RunKind(TOCISQLKind kind) {
  TOCIStatementDataSet* ds = DataSet();
  // Texts that depend on which fields changed or on the old values are made afresh each time.
  if ((UpdateChangedFields && (kind == skUpdate || kind == skInsert)) ||
      (updateMode_ == upWhereChanged && kind == skUpdate) ||
      (updateMode_ != upWhereKeyOnly &&
       (kind == skLock || kind == skUpdate || kind == skDelete || kind == skRefresh)))
    DisconnectKind(kind);
  if (kind == skRefresh && ds->HasLobColumns()) ds->ReattachLobs();
  GetSQL(kind);
  GetQuery(kind);
  if (queries_[kind]) {
    CheckValuesWhole(kind);
    SetQueryParams(kind);
    ExecuteKind(kind);
  }
  if (kind == skUpdate || kind == skInsert) {
    if (RefreshMode == rmSelect || (RefreshMode == rmReturning &&
                                    ds->GetDatabase()->ServerVersionNumber() < kReturningVersion))
      Apply(skRefresh, 0);
    else
      FetchReturned(kind);
  } else if (kind == skRefresh) {
    FetchReturned(kind);
  }
}

void TOCIUpdateSQL::ApplyKind(TOCISQLKind kind) {
  bool byDefault = true;
  if (OnApply) OnApply(this, kind, byDefault);
  if (!byDefault) return;
  TOCIStatementDataSet* ds = DataSet();
  TOCITransactionManager* tm = ds->GetDatabase()->CurrentTransactionManager();
  const quint8 flags = ApplyFlags();
  bool started = false;
  if (kind == skLock && lockMode_ == lmPessimistic && (!ds->CachedUpdates() || !tm->IsActive())) {
    tm->StartTransaction();
    started = true;
  }
  const bool byHand = GivenByHand(kind);
  const bool skipped =
      (kind == skUnlock && !byHand) || (kind == skLock && (flags & afNewRecord) != 0 && !byHand);
  if (!skipped) {
    try {
      RunKind(kind);
    } catch (...) {
      // A lock that failed holds nothing: the transaction begun for it ends here.
      if (started && tm->IsActive()) {
        try {
          tm->Rollback();
        } catch (const std::exception& error) {
          Application().ShowException(error);
        }
      }
      throw;
    }
  }
  if (kind == skUnlock && lockMode_ == lmPessimistic && !ds->CachedUpdates()) {
    if ((flags & afCommit) != 0)
      tm->Commit();
    else
      tm->Rollback();
    if (ds->HasLobColumns() && (flags & afNewRecord) == 0)
      Apply(skRefresh, static_cast<quint8>(flags | afLobRefresh));
  }
  if (ds->HasLobColumns()) DisconnectKind(kind);
}

}  // namespace quarnel::oci
