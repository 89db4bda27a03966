#include "oracle_direct/dictionary.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "oracle_direct/dataset.h"
#include "oracle_direct/query.h"
#include "oracle_direct/session.h"
#include "platform/db/fields.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

namespace {

// Runs sql with the string variables of values (name, value pairs); the first row's columns.
QStringList FirstRow(TOracleQuery* query, const QString& sql,
                     std::initializer_list<std::pair<const char*, QString>> values) {
  query->DeleteVariables();
  query->SQL().SetText(sql);
  for (const auto& [name, value] : values) {
    query->DeclareVariable(QString::fromLatin1(name), 5);
    query->SetVariable(QString::fromLatin1(name), value);
  }
  query->Execute();
  QStringList row;
  if (!query->Eof())
    for (int i = 0; i < query->FieldCount(); ++i) row << query->FieldText(i);
  return row;
}

// Runs action with the query's debug switched to debug, restoring it on every way out.
template <typename Action>
auto WithDebug(TOracleQuery* query, bool debug, Action action) {
  struct TRestore {
    TOracleQuery* Query;
    bool Saved;
    ~TRestore() { Query->SetDebug(Saved); }
  } restore{query, query->Debug()};
  query->SetDebug(debug);
  return action();
}

bool FieldEmpty(TField* field) {
  if (field->IsNull()) return true;
  return (field->DataType() == ftString || field->DataType() == ftWideString) &&
         field->AsString().isEmpty();
}

}  // namespace

void TOracleDictionary::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TOracleDictionary*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  EnforceConstraints = other->EnforceConstraints;
  DisabledConstraints.BeginUpdate();
  DisabledConstraints.Assign(other->DisabledConstraints);
  DisabledConstraints.EndUpdate();
  UseMessageTable = other->UseMessageTable;
  DefaultValues = other->DefaultValues;
  DynamicDefaults = other->DynamicDefaults;
  FieldKinds = other->FieldKinds;
  DisplayFormats = other->DisplayFormats;
  RangeValues = other->RangeValues;
  RequiredFields = other->RequiredFields;
}

bool IsNameChar(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
         u == '$' || u == '#' || u >= 128;
}

bool IsPlainTableName(const QString& name) {
  const QStringList parts = name.trimmed().split('.');
  if (parts.size() > 2) return false;
  for (const QString& part : parts) {
    if (part.isEmpty()) return false;
    for (const QChar c : part)
      if (!IsNameChar(c)) return false;
  }
  return true;
}

QString ConstraintNameOf(const QString& text) {
  qsizetype from = 0;
  for (;;) {
    const qsizetype open = text.indexOf('(', from);
    if (open < 0) return {};
    const qsizetype close = text.indexOf(')', open + 1);
    if (close < 0) return {};
    const QString inner = text.mid(open + 1, close - open - 1);
    const qsizetype dot = inner.indexOf('.');
    if (dot >= 0) return inner.mid(dot + 1);
    from = close + 1;
  }
}

bool ResolveTableName(TOracleQuery* query, const QString& name, QString& owner, QString& table) {
  owner.clear();
  table.clear();
  const QString text = name.trimmed();
  if (text.isEmpty()) return false;
  const qsizetype dot = text.indexOf('.');
  if (dot >= 0) {
    owner = text.left(dot).toUpper();
    table = text.mid(dot + 1).toUpper();
    return !table.isEmpty();
  }
  const QString object = text.toUpper();
  return WithDebug(query, false, [&] {
    TOracleSession* session = query->Session();
    if (session != nullptr && session->ODBCAdapter()) {
      static const char* const kLookups[] = {
          "select owner, table_name from all_tables\r\n"
          "where owner = user and table_name = :name",
          "select table_owner, table_name from all_synonyms\r\n"
          "where owner = user and synonym_name = :name",
          "select table_owner, table_name from all_synonyms\r\n"
          "where owner = 'PUBLIC' and synonym_name = :name"};
      for (const char* sql : kLookups) {
        const QStringList row = FirstRow(query, QString::fromLatin1(sql), {{"name", object}});
        if (row.size() >= 2) {
          owner = row[0];
          table = row[1];
          return true;
        }
      }
      return false;
    }
    query->DeleteVariables();
    query->SQL().SetText(
        "begin\r\n"
        "  begin\r\n"
        "    select user, table_name into :table_owner, :table_name\r\n"
        "      from sys.user_tables where table_name = :name;\r\n"
        "  exception when no_data_found then\r\n"
        "    begin\r\n"
        "      select user, view_name into :table_owner, :table_name\r\n"
        "        from sys.user_views where view_name = :name;\r\n"
        "    exception when no_data_found then\r\n"
        "      begin\r\n"
        "        select table_owner, table_name into :table_owner, :table_name\r\n"
        "          from sys.user_synonyms where synonym_name = :name;\r\n"
        "      exception when no_data_found then\r\n"
        "        begin\r\n"
        "          select table_owner, table_name into :table_owner, :table_name\r\n"
        "            from sys.all_synonyms where owner = 'PUBLIC' and synonym_name = :name;\r\n"
        "        exception when no_data_found then\r\n"
        "          :table_owner := null; :table_name := null;\r\n"
        "        end;\r\n"
        "      end;\r\n"
        "    end;\r\n"
        "  end;\r\n"
        "end;");
    query->DeclareVariable("table_owner", 5);
    query->DeclareVariable("table_name", 5);
    query->DeclareVariable("name", 5);
    query->SetVariable("name", object);
    query->Execute();
    const Variant o = query->GetVariable("table_owner"), t = query->GetVariable("table_name");
    owner = o.IsNull() || o.IsEmpty() ? QString() : o.AsString();
    table = t.IsNull() || t.IsEmpty() ? QString() : t.AsString();
    return !table.isEmpty();
  });
}

QString BindConditionColumns(const QString& condition, const QStringList& columns) {
  QString result = condition;
  QString upper = condition.toUpper();
  // Text inside single quotes is a literal, never a column.
  auto inLiteral = [&](qsizetype at) {
    bool quoted = false;
    for (qsizetype i = 0; i < at; ++i)
      if (upper[i] == '\'') quoted = !quoted;
    return quoted;
  };
  for (const QString& column : columns) {
    const QString name = column.toUpper();
    if (name.isEmpty()) continue;
    qsizetype from = 0;
    for (;;) {
      const qsizetype at = upper.indexOf(name, from);
      if (at < 0) break;
      const qsizetype end = at + name.size();
      from = end;
      if (inLiteral(at)) continue;
      const QChar before = at > 0 ? upper[at - 1] : QChar(' ');
      const QChar after = end < upper.size() ? upper[end] : QChar(' ');
      if (before == '"' && after == '"') {
        // "SAL" becomes :SAL.
        result.remove(end, 1);
        upper.remove(end, 1);
        result[at - 1] = ':';
        upper[at - 1] = ':';
        from = end - 1;
      } else if (!IsNameChar(before) && !IsNameChar(after) && before != ':') {
        result.insert(at, ':');
        upper.insert(at, ':');
        from = end + 1;
      }
    }
  }
  return result;
}

void NumberFormats(int precision, int scale, QString& displayFormat, QString& editFormat) {
  QString integer = scale < precision ? QString(precision - scale - 1, '#') + "0" : QString("0");
  editFormat = integer;
  for (qsizetype position = integer.size() - 2; position > 1; position -= 3)
    integer.insert(position - 1, ',');
  displayFormat = integer;
  const QString fraction = "." + QString(scale, '0');
  displayFormat += fraction;
  editFormat += fraction;
}

// ---------------------------------------------------------------------------------------------
// Settings

void TOracleDictionary::SetDisplayFormats(bool value) {
  if (DisplayFormats == value) return;
  DisplayFormats = value;
  if (DataSet_ != nullptr && DataSet_->Active()) {
    DataSet_->Close();
    DataSet_->Open();
  }
}

void TOracleDictionary::SetRequiredFields(bool value) {
  if (RequiredFields == value) return;
  RequiredFields = value;
  if (DataSet_ != nullptr) DataSet_->DataEvent(dePropertyChange, 0);
}

void TOracleDictionary::SetDisabledConstraints(const TStrings& value) {
  DisabledConstraints.BeginUpdate();
  DisabledConstraints.Assign(value);
  DisabledConstraints.EndUpdate();
}

void TSequenceField::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TSequenceField*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  Field = other->Field;
  Sequence = other->Sequence;
  ApplyMoment = other->ApplyMoment;
}

void TSequenceField::Apply() {
  if (!Active() || DataSet_ == nullptr) return;
  TField* field = DataSet_->FieldByName(Field);
  if (!field->IsNull()) return;
  TOracleQuery* query = DataSet_->DMLQuery();
  query->DeleteVariables();
  query->SQL().SetText("select " + Sequence + ".nextval from dual");
  query->Execute();
  field->SetValue(query->FieldValue(0));
}

bool TSequenceField::IsSequenceField(const QString& name) const {
  return !Field.isEmpty() && Field.compare(name, Qt::CaseInsensitive) == 0;
}

bool TSequenceField::IsServerSide(const QString& name) const {
  return ApplyMoment == amOnServer && Active() && IsSequenceField(name);
}

// ---------------------------------------------------------------------------------------------
// Table information

TOracleTableInfo::TOracleTableInfo(TCollection* collection, TOracleSession* session)
    : TCollectionItem(collection),
      Constraints([this](TCollection* c) {
        auto* item = new TOracleConstraintInfo(c);
        item->TableInfo = this;
        return item;
      }),
      Columns([](TCollection* c) { return new TOracleColumnInfo(c); }),
      Query_(std::make_unique<TOracleQuery>()) {
  Query_->SetName("TableInfoQuery");
  Query_->SetSession(session);
}

TOracleTableInfo::~TOracleTableInfo() = default;

TOracleColumnInfo* TOracleTableInfo::Column(int index) const {
  return static_cast<TOracleColumnInfo*>(Columns.Items(index));
}

TOracleConstraintInfo* TOracleTableInfo::Constraint(int index) const {
  return static_cast<TOracleConstraintInfo*>(Constraints.Items(index));
}

TOracleColumnInfo* TOracleTableInfo::ColumnByName(const QString& name) const {
  for (int i = 0; i < Columns.Count(); ++i)
    if (Column(i)->Name == name) return Column(i);
  return nullptr;
}

void TOracleTableInfo::LoadConstraints() {
  if (ConstraintsLoaded_) return;
  ConstraintsLoaded_ = true;
  TOracleSession* session = Query_->Session();
  try {
    WithDebug(Query_.get(), false, [&] {
      Query_->DeleteVariables();
      QString sql =
          "select constraint_name, column_name from sys.all_cons_columns\r\n"
          "where owner = :owner and table_name = :table_name\r\n";
      if (session == nullptr || !session->ODBCAdapter())
        sql += "and constraint_name not like 'SYS_C%'\r\n";
      sql += "order by constraint_name, position";
      Query_->SQL().SetText(sql);
      Query_->DeclareVariable("owner", 5);
      Query_->DeclareVariable("table_name", 5);
      Query_->SetVariable("owner", Owner);
      Query_->SetVariable("table_name", TableName);
      Query_->Execute();
      TOracleConstraintInfo* current = nullptr;
      for (; !Query_->Eof(); Query_->Next()) {
        const QString name = Query_->FieldText(0);
        if (current == nullptr || current->Name != name) {
          current = static_cast<TOracleConstraintInfo*>(Constraints.Add());
          current->Name = name;
        }
        current->Columns << Query_->FieldText(1);
      }
    });
  } catch (...) {
    Constraints.Clear();
    throw;
  }
}

void TOracleTableInfo::LoadColumns() {
  if (ColumnsLoaded_) return;
  ColumnsLoaded_ = true;
  try {
    WithDebug(Query_.get(), false, [&] {
      Query_->DeleteVariables();
      Query_->SQL().SetText("select * from " + TableText);
      Query_->Describe();
      for (int i = 0; i < Query_->FieldCount(); ++i) {
        auto* column = static_cast<TOracleColumnInfo*>(Columns.Add());
        column->Name = Query_->FieldName(i);
        column->TypeCode = Query_->FieldType(i);
        column->Precision = Query_->FieldPrecision(i);
        column->Scale = Query_->FieldScale(i);
      }
    });
  } catch (const Exception& error) {
    Columns.Clear();
    ShowMessage(error.Message());
  }
}

void TOracleTableInfo::LoadDefaults() {
  if (DefaultsLoaded) return;
  DefaultsLoaded = true;
  LoadColumns();
  WithDebug(Query_.get(), false, [&] {
    Query_->DeleteVariables();
    Query_->SQL().SetText(
        "select column_name, data_default from sys.all_tab_columns\r\n"
        "where owner = :owner and table_name = :table_name\r\n"
        "and data_default is not null");
    Query_->DeclareVariable("owner", 5);
    Query_->DeclareVariable("table_name", 5);
    Query_->SetVariable("owner", Owner);
    Query_->SetVariable("table_name", TableName);
    Query_->Execute();
    for (; !Query_->Eof(); Query_->Next()) {
      if (TOracleColumnInfo* column = ColumnByName(Query_->FieldText(0))) {
        column->DefaultText = Query_->FieldText(1).trimmed();
        NoDefaults = false;
      }
    }
  });
}

void TOracleTableInfo::ApplyDefaults(TOracleDataSet* dataSet) {
  LoadDefaults();
  if (NoDefaults) return;
  if (dataSet->OracleDictionary().DynamicDefaults || !DefaultsEvaluated) {
    WithDebug(Query_.get(), dataSet->Debug(), [&] {
      Query_->DeleteVariables();
      QStringList lines{"begin"};
      for (int i = 0; i < Columns.Count(); ++i) {
        TOracleColumnInfo* column = Column(i);
        if (column->DefaultText.isEmpty()) continue;
        lines << "  :" + column->Name + " := " + column->DefaultText + ";";
        Query_->DeclareVariable(column->Name, column->TypeCode);
      }
      lines << "end;";
      Query_->SQL().SetText(lines.join("\r\n"));
      Query_->Execute();
      for (int i = 0; i < Columns.Count(); ++i) {
        TOracleColumnInfo* column = Column(i);
        if (!column->DefaultText.isEmpty())
          column->DefaultValue = Query_->GetVariable(column->Name);
      }
    });
    DefaultsEvaluated = true;
  }
  for (int i = 0; i < Columns.Count(); ++i) {
    TOracleColumnInfo* column = Column(i);
    if (column->DefaultText.isEmpty()) continue;
    if (TField* field = dataSet->FindField(column->Name)) field->SetValue(column->DefaultValue);
  }
}

TOracleTableInfoCache::TOracleTableInfoCache(TOracleSession* session)
    : TCollection([session](TCollection* c) { return new TOracleTableInfo(c, session); }),
      Session_(session) {}

TOracleTableInfo* TOracleTableInfoCache::Find(const QString& text) const {
  for (int i = 0; i < Count(); ++i) {
    auto* info = static_cast<TOracleTableInfo*>(Items(i));
    if (info->TableText.compare(text, Qt::CaseInsensitive) == 0) return info;
  }
  return nullptr;
}

TOracleTableInfo* TOracleTableInfoCache::Get(const QString& text) {
  if (TOracleTableInfo* info = Find(text)) return info;
  auto* info = static_cast<TOracleTableInfo*>(Add());
  info->TableText = text;
  try {
    ResolveTableName(info->Query(), text, info->Owner, info->TableName);
  } catch (...) {
    delete info;
    throw;
  }
  return info;
}

// ---------------------------------------------------------------------------------------------
// Constraints

void TOracleConstraintInfo::Load(TOracleDataSet* dataSet) {
  if (Loaded) return;
  TOracleQuery* query = dataSet->DMLQuery();
  TOracleSession* session = query->Session();
  const bool odbc = session != nullptr && session->ODBCAdapter();
  WithDebug(query, false, [&] {
    query->DeleteVariables();
    query->SQL().SetText(
        QString("select constraint_type, r_constraint_name, r_owner, search_condition\r\n"
                "  from sys.all_constraints\r\n"
                " where constraint_name = :constraint_name and owner = :owner\r\n") +
        (odbc ? "   and constraint_type != 'C'" : "   and status = 'ENABLED'"));
    query->DeclareVariable("constraint_name", 5);
    query->DeclareVariable("owner", 5);
    query->SetVariable("constraint_name", Name);
    query->SetVariable("owner", TableInfo->Owner);
    query->Execute();
    Found = !query->Eof();
    if (!Found) return;
    const QString type = query->FieldText(0);
    Kind = type == "C"   ? ckCheck
           : type == "P" ? ckPrimaryKey
           : type == "R" ? ckForeignKey
           : type == "U" ? ckUnique
                         : ckUnknown;
    const QString refConstraint = query->FieldText(1);
    RefOwner = query->FieldText(2);
    if (Kind == ckCheck) Condition = BindConditionColumns(query->FieldText(3), Columns);
    if (Kind != ckForeignKey) return;
    query->DeleteVariables();
    query->SQL().SetText(
        "select table_name, column_name from sys.all_cons_columns\r\n"
        " where owner = :owner and constraint_name = :constraint_name\r\n"
        " order by position");
    query->DeclareVariable("owner", 5);
    query->DeclareVariable("constraint_name", 5);
    query->SetVariable("owner", RefOwner);
    query->SetVariable("constraint_name", refConstraint);
    query->Execute();
    for (; !query->Eof(); query->Next()) {
      RefTable = query->FieldText(0);
      RefColumns << query->FieldText(1);
    }
  });
  Loaded = true;
}

QString TOracleConstraintInfo::EditableColumn(TOracleDataSet* dataSet) const {
  QString found;
  for (const QString& column : Columns) {
    TField* field = dataSet->FindField(column);
    if (field == nullptr || field->FieldKind() != fkData || field->ReadOnly()) continue;
    if (!found.isEmpty()) return QStringLiteral("*");
    found = column;
  }
  return found;
}

void TOracleConstraintInfo::Check(TOracleDataSet* dataSet) {
  Load(dataSet);
  if (!Found) return;
  TOracleQuery* query = dataSet->DMLQuery();
  const QString table = dataSet->GetUpdatingTable();
  const bool inserted = dataSet->State() == dsInsert || dataSet->UpdateStatus() == usInserted;
  query->DeleteVariables();
  auto bindRowId = [&] {
    if (query->VariableIndex("vek__rowid") >= 0) return;
    query->DeclareVariable("vek__rowid", 5);
    query->SetVariable("vek__rowid", dataSet->RowId());
  };
  auto bindField = [&](const QString& column, TField* field) {
    query->DeclareVariable(column, dataSet->ColumnTypeOf(field));
    query->SetVariable(column, field->Value());
  };
  int violation = 0;
  if (Kind == ckPrimaryKey || Kind == ckUnique || Kind == ckForeignKey) {
    const bool foreign = Kind == ckForeignKey;
    if (foreign && RefColumns.size() < Columns.size()) return;
    QStringList lines{"select 'x' from " + (foreign ? RefOwner + "." + RefTable : table)};
    bool bound = false;
    for (int i = 0; i < Columns.size(); ++i) {
      const QString& column = Columns[i];
      const QString target = foreign ? RefColumns[i] : column;
      QString prefix;
      if (i > 0)
        prefix = "and ";
      else if (!foreign && !inserted)
        prefix = "where rowid <> :vek__rowid\r\nand ";
      else
        prefix = "where ";
      if (!foreign && !inserted) bindRowId();
      TField* field = dataSet->FindField(column);
      if (field != nullptr) {
        if (FieldEmpty(field)) {
          lines << prefix + target + " is null";
        } else {
          lines << prefix + target + " = :" + column;
          bindField(column, field);
          bound = true;
        }
      } else {
        if (inserted) return;
        bindRowId();
        lines << prefix + target + " = (select " + column + " from " + table +
                     " where rowid = :vek__rowid)";
      }
    }
    if (!bound) return;
    query->SQL().SetText(lines.join("\r\n"));
    query->Execute();
    if (foreign ? query->Eof() : !query->Eof()) violation = foreign ? 2291 : 1;
  } else if (Kind == ckCheck) {
    QStringList fetched;
    for (const QString& column : Columns)
      if (dataSet->FindField(column) == nullptr) fetched << column;
    QStringList lines{"begin"};
    if (!fetched.isEmpty()) {
      if (inserted) return;
      TableInfo->LoadColumns();
      for (const QString& column : fetched) {
        TOracleColumnInfo* info = TableInfo->ColumnByName(column);
        if (info == nullptr) return;
        query->DeclareVariable(column, info->TypeCode);
      }
      bindRowId();
      lines << "  select " + fetched.join(", ") + " into :" + fetched.join(", :") + " from " +
                   table + " where rowid = :vek__rowid;";
    }
    for (const QString& column : Columns)
      if (TField* field = dataSet->FindField(column)) bindField(column, field);
    lines << "  if not (" + Condition + ") then"
          << "    :error := 2290;"
          << "  else"
          << "    :error := 0;"
          << "  end if;";
    if (!fetched.isEmpty())
      lines << "exception"
            << "  when others then :error := 0;";
    lines << "end;";
    query->DeclareVariable("error", 3);
    query->SQL().SetText(lines.join("\r\n"));
    query->Execute();
    const Variant error = query->GetVariable("error");
    violation = error.IsNull() || error.IsEmpty() ? 0 : error.AsInteger();
  }
  if (violation <= 0) return;
  TOracleSession* session = query->Session();
  QString message;
  int code = violation;
  if (session != nullptr && session->ODBCAdapter()) {
    code = 30021;
    message = session->ServerErrorMessage(30021) +
              (violation == 1 ? "[POL-3220] duplicate keys in unique/primary index"
                              : "[POL-5143] integrity constraint violation");
  } else {
    message = session != nullptr ? session->ServerErrorMessage(violation) : QString();
    const qsizetype open = message.indexOf('(');
    const qsizetype close = open >= 0 ? message.indexOf(')', open + 1) : -1;
    if (close > open) message.replace(open + 1, close - open - 1, TableInfo->Owner + "." + Name);
  }
  throw EDatabaseError(dataSet->TranslateMessage(inserted ? 'I' : 'U', code, message));
}

// ---------------------------------------------------------------------------------------------
// The data set's side

TOracleTableInfo* TOracleDataSet::TableInfo() {
  TOracleSession* session = Session();
  if (session == nullptr) throw Exception("Session undefined");
  if (!session->TableInfoCache)
    session->TableInfoCache = std::make_unique<TOracleTableInfoCache>(session);
  auto* cache = static_cast<TOracleTableInfoCache*>(session->TableInfoCache.get());
  return cache->Get(GetUpdatingTable());
}

bool TOracleDataSet::IsAutoField(const QString& name) const {
  if (Master_ != nullptr) {
    for (const QString& detail : DetailFields_.split(';', Qt::SkipEmptyParts))
      if (detail.trimmed().compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return SequenceField_->IsSequenceField(name);
}

void TOracleDataSet::CheckConstraints(TField* field) {
  if (!Dictionary_->EnforceConstraints || !HasRowId_) return;
  if (field != nullptr &&
      (field->FieldKind() != fkData || IsAutoField(field->FieldName()) || FieldEmpty(field)))
    return;
  TOracleTableInfo* info = TableInfo();
  info->LoadConstraints();
  for (int i = 0; i < info->Constraints.Count(); ++i) {
    TOracleConstraintInfo* constraint = info->Constraint(i);
    constraint->Load(this);
    if (Dictionary_->DisabledConstraints.IndexOf(constraint->Name) >= 0) continue;
    const QString editable = constraint->EditableColumn(this);
    if (field != nullptr) {
      if (field->FieldName() == editable) constraint->Check(this);
      continue;
    }
    bool applies = true;
    TField* firstChanged = nullptr;
    for (const QString& column : constraint->Columns) {
      TField* columnField = FindField(column);
      if (columnField == nullptr) continue;
      const bool empty = FieldEmpty(columnField);
      if ((SequenceField_->IsServerSide(column) && empty) || columnField->FieldKind() != fkData ||
          column == editable || (constraint->Kind == ckForeignKey && empty)) {
        applies = false;
        break;
      }
      const bool changed = State() == dsInsert ? !empty : FieldChanged(columnField);
      if (changed && !IsAutoField(column) && firstChanged == nullptr) firstChanged = columnField;
    }
    if (!applies || firstChanged == nullptr) continue;
    try {
      constraint->Check(this);
    } catch (...) {
      firstChanged->FocusControl();
      throw;
    }
  }
}

void TOracleDataSet::ApplyDictionaryToFields() {
  TOracleSession* session = Session();
  if (session == nullptr || !session->Connected()) return;
  TOracleTableInfo* info = nullptr;
  if (Dictionary_->FieldKinds) {
    info = TableInfo();
    info->LoadColumns();
  }
  TOracleQuery* result = ResultQuery_ != nullptr ? ResultQuery_ : MainQuery_;
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) continue;
    if (info != nullptr && info->Columns.Count() > 0 && field->FieldKind() == fkData &&
        info->ColumnByName(field->FieldName()) == nullptr) {
      field->SetFieldKind(fkInternalCalc);
      field->SetReadOnly(true);
    }
    auto* numeric = dynamic_cast<TNumericField*>(field);
    const int column = result->FindField(field->FieldName());
    if (numeric == nullptr || column < 0) continue;
    const int precision = result->FieldPrecision(column);
    const int scale = result->FieldScale(column);
    if (Dictionary_->RangeValues) {
      const double limit = (std::pow(10.0, precision) - 1) / std::pow(10.0, scale);
      if (auto* integer = dynamic_cast<TIntegerField*>(field)) {
        if (integer->MinValue() == 0 && integer->MaxValue() == 0) {
          const double bound = std::min(std::nearbyint(limit), 2147483647.0);
          integer->SetMinValue(static_cast<int>(-bound));
          integer->SetMaxValue(static_cast<int>(bound));
        }
      } else if (auto* real = dynamic_cast<TFloatField*>(field)) {
        if (real->MinValue() == 0 && real->MaxValue() == 0) {
          real->SetMinValue(-limit);
          real->SetMaxValue(limit);
        }
      }
    }
    if (Dictionary_->DisplayFormats) {
      const bool noFormats = numeric->DisplayFormat().isEmpty() && numeric->EditFormat().isEmpty();
      if (precision != 0 && scale > 0) {
        if (noFormats) {
          QString display, edit;
          NumberFormats(precision, scale, display, edit);
          numeric->SetDisplayFormat(display);
          numeric->SetEditFormat(edit);
          numeric->SetDisplayWidth(static_cast<int>(display.size()) + 1);
        }
      } else if (precision > 0 && noFormats) {
        numeric->SetDisplayWidth(precision + 1);
      }
    }
  }
}

}  // namespace quarnel::oradirect
