// Editing of TOracleDataSet: the data set writes every posted or deleted record to the server
// through generated statements on its DML query, guards the user's edit with a row lock or a
// check under a savepoint and re-reads rows when asked.
#include <QRegularExpression>
#include <cmath>
#include <cstring>

#include "oracle_direct/char_values.h"
#include "oracle_direct/dataset.h"
#include "oracle_direct/dictionary.h"
#include "oracle_direct/lob_locator.h"
#include "oracle_direct/oracle_errors.h"
#include "oracle_direct/record_layout.h"
#include "oracle_direct/variables.h"

namespace quarnel::oradirect {

using namespace record;

QString RecordLockedMessage = QStringLiteral("Record is locked by another user");
QString RecordChangedMessage = QStringLiteral("Record has been changed by another user");
QString RecordDeletedMessage = QStringLiteral("Record has been deleted by another user");

namespace {

constexpr int kOraResourceBusy = 54;

bool IsLobType(int type) { return type >= 112 && type <= 114; }

bool IsDataField(const TField* field) { return field->FieldKind() == fkData; }

// The value of a blob field in the record being posted: the edited value once the field was
// written, else the stored one.
QByteArray BlobData(TField* field, const char* record, const TBlobList* editBlobs) {
  auto* blobField = dynamic_cast<TBlobField*>(field);
  const TBlobList* list =
      blobField != nullptr && blobField->Modified() ? editBlobs : BlobListOf(record);
  if (list == nullptr) return {};
  const TOracleBlob* blob = list->BlobByField(field);
  return blob == nullptr ? QByteArray() : blob->Data;
}

// Restores a flag on every way out of a scope.
struct TFlagGuard {
  bool& Flag;
  bool Saved;
  TFlagGuard(bool& flag, bool value) : Flag(flag), Saved(flag) { Flag = value; }
  ~TFlagGuard() { Flag = Saved; }
};

// Whether each row of the select names one row of the table it reads: no DISTINCT, grouping,
// set operator or PIVOT at its level, nor at the level of a sub-query it selects from, and no
// WITH, whose named sub-queries the updating table cannot be told from.
bool RowsAreTableRows(const QString& sql) {
  QString text = RemoveSQLComments(sql);
  for (;;) {
    const QString masked = MaskQuoted(text);
    if (WordPos("WITH", masked) == 1) return false;
    for (const char* word : {"DISTINCT", "UNIQUE", "GROUP", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                             "PIVOT", "UNPIVOT"})
      if (WordPos(QString::fromLatin1(word), masked) > 0) return false;
    const int from = WordPos("FROM", masked);
    if (from == 0) return true;
    qsizetype open = from - 1 + 4;
    while (open < masked.size() && masked[open].isSpace()) ++open;
    if (open >= masked.size() || masked[open] != u'(') return true;
    int depth = 0;
    qsizetype close = open;
    for (; close < masked.size(); ++close) {
      if (masked[close] == u'(') ++depth;
      if (masked[close] == u')' && --depth == 0) break;
    }
    text = text.mid(open + 1, close - open - 1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Platform slots

bool TOracleDataSet::GetCanModify() const {
  if (QBEMode_) return true;
  if (!Active() || (!HasRowId_ && !OnApplyRecord && !KeyedByCatalog()) || ReadOnly_) return false;
  if (Master_ != nullptr)
    return Master_->Active() && Master_->RecordList() != nullptr && !Master_->IsEmpty() &&
           !Master_->QBEMode();
  return true;
}

void TOracleDataSet::Post() {
  if (Master_ != nullptr && Master_->Posting() && Master_->State() == dsInsert) return;
  CheckNotInQBE();
  TFlagGuard posting(Posting_, true);
  TDataSet::Post();
}

void TOracleDataSet::InternalEdit() {
  char* buffer = ActiveBuffer();
  if (buffer == nullptr || RecordList_ == nullptr) return;
  const bool immediate = LockingMode == lmLockImmediate || LockingMode == lmCheckImmediate;
  const bool refresh = RefreshOptions.testFlag(roBeforeEdit);
  if (!immediate && !refresh) return;
  if (CurrentIndex_ < 0 || CurrentIndex_ >= RecordList_->VisibleCount()) return;
  if (ItemForRecord(RecordId(RecordList_->Get(CurrentIndex_))) != nullptr) return;
  const bool lock = LockingMode == lmLockImmediate;
  const bool check = !refresh && immediate;
  const bool changed = LockRefreshCheck(lock, check, RecordList_->Get(CurrentIndex_),
                                        refresh && RefreshOptions.testFlag(roAllFields), refresh);
  if (!refresh) return;
  // The new read's marks of lost characters hold, even where the text read the same.
  CopyLostCharacters(RecordList_->Get(CurrentIndex_), buffer);
  if (!changed) return;
  // The refreshed stored values reach the edit buffer.
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (field->IsBlob() || field->FieldNo() <= 0) continue;
    const Variant old = field->OldValue();
    if (!(old == field->Value())) field->SetValue(old);
  }
}

void TOracleDataSet::InternalInsert() {
  if (LockingMode != lmLockImmediate || CachedUpdates || State() == dsInsert) return;
  try {
    RollbackIfNeeded();
  } catch (const EDatabaseError&) {
    throw;
  } catch (const Exception& error) {
    throw EDatabaseError(error.Message());
  }
}

void TOracleDataSet::InternalPost() {
  TDataSet::InternalPost();
  CheckNotInQBE();
  const bool modified = Modified();
  struct TRestoreModified {
    TOracleDataSet* Self;
    bool Value;
    ~TRestoreModified() { Self->SetModified(Value); }
  } restore{this, modified};
  if (State() == dsEdit) {
    if (CachedUpdates) CheckConstraints(nullptr);
    PostRecord();
    return;
  }
  if (SequenceField_->ApplyMoment == amOnPost) SequenceField_->Apply();
  if (CachedUpdates) CheckConstraints(nullptr);
  InternalAddRecord(ActiveBuffer(), false);
  const int id = RecordId(ActiveBuffer());
  for (TOracleDataSet* detail : Details_) detail->MasterRecordId = id;
}

void TOracleDataSet::InternalAddRecord(const void* buffer, bool append) {
  if (buffer != ActiveBuffer()) throw Exception("InternalAddRecord: b <> buffer");
  if (append) {
    InternalLast();
  } else if (GetBookmarkFlag(ActiveBuffer()) == bfEOF) {
    // A record begun by Append goes to the end of the list.
    CurrentIndex_ = RecordList_->VisibleCount();
  } else if (GetBookmarkFlag(ActiveBuffer()) == bfInserted) {
    // Inserted before the record that was current when the insert began.
    const int index = IndexOfRecordId(RecordId(ActiveBuffer()));
    if (index >= 0) CurrentIndex_ = index;
  }
  PostRecord();
}

void TOracleDataSet::InternalDelete() {
  CheckNotInQBE();
  char* buffer = ActiveBuffer();
  if (buffer == nullptr || RecordList_ == nullptr) return;
  bool locked = false;
  try {
    if (!CachedUpdates) {
      if (LockingMode != lmNone) {
        locked = true;
        LockOrCheck(false);
      }
      TOracleQuery* query = DMLQuery();
      QString newRowId;
      if (!ApplyRecordEvent('D', newRowId)) {
        RequireRowId(RowId(), "A delete");
        query->DeleteVariables();
        query->SQL().SetText("delete from " + GetUpdatingTable() + "\r\n");
        AddWhereClause(query, true);
        query->Execute();
        if (query->RowsProcessed() == 0)
          throw EDatabaseError(TranslateMessage('D', 0, RecordDeletedMessage));
      }
      CommitIfNeeded();
    } else if ((LockingMode == lmLockImmediate || LockingMode == lmCheckImmediate) &&
               ItemForRecord(RecordId(buffer)) == nullptr) {
      locked = LockingMode == lmLockImmediate;
      LockOrCheck(LockingMode == lmCheckImmediate);
    }
  } catch (const EOracleError& error) {
    if (locked) {
      try {
        RollbackToLockPoint();
      } catch (...) {
      }
    }
    throw EDatabaseError(TranslateMessage('D', error.ErrorCode, error.Message()));
  } catch (const Exception&) {
    if (locked) {
      try {
        RollbackToLockPoint();
      } catch (...) {
      }
    }
    throw;
  }
  if (CurrentIndex_ >= 0 && CurrentIndex_ < RecordList_->VisibleCount()) {
    const char* stored = RecordList_->Get(CurrentIndex_);
    LogChange(stored, nullptr, CurrentIndex_, RecordId(stored), 'D');
    RecordList_->Delete(CurrentIndex_, true);
  }
  ReprotectMaster();
  if (!CachedUpdates) --InsertedCount_;
}

// ---------------------------------------------------------------------------------------------
// Transaction steps

void TOracleDataSet::SetLockPoint() {
  TOracleSession* session = Session();
  if (Logging() || session == nullptr || session->AutoCommit()) return;
  TOracleQuery* query = DMLQuery();
  query->DeleteVariables();
  query->SQL().SetText("savepoint VEK__LOCKPOINT");
  query->Execute();
}

void TOracleDataSet::RollbackToLockPoint() {
  TOracleSession* session = Session();
  if (Logging() || session == nullptr) return;
  if (session->AutoCommit()) {
    if (CommitOnPost) session->Rollback();
    return;
  }
  TOracleQuery* query = DMLQuery();
  query->DeleteVariables();
  query->SQL().SetText("rollback to savepoint VEK__LOCKPOINT");
  query->Execute();
}

void TOracleDataSet::CommitIfNeeded() {
  TOracleSession* session = Session();
  if (Logging() || !CommitOnPost || session == nullptr || session->MTSControlled() ||
      session->AutoCommit())
    return;
  session->Commit();
}

void TOracleDataSet::RollbackIfNeeded() {
  TOracleSession* session = Session();
  if (Logging() || session == nullptr || session->MTSControlled() || !CommitOnPost) return;
  session->Rollback();
}

bool TOracleDataSet::ApplyRecordEvent(QChar action, QString& newRowId) {
  if (!OnApplyRecord) return false;
  bool applied = false;
  OnApplyRecord(this, action, applied, newRowId);
  return applied;
}

void TOracleDataSet::RequireRowId(const QString& rowId, const QString& what) const {
  if (!rowId.trimmed().isEmpty() || (!HasRowId_ && KeyedByCatalog())) return;
  throw Exception(what + " cannot be performed without a rowid.\r\n" +
                  "Provide a rowid in the query or handle this action in the OnApplyRecord event");
}

QString TOracleDataSet::TranslateMessage(QChar action, int errorCode, const QString& message) {
  QString result = message;
  if (errorCode >= 20000 && errorCode <= 20999) {
    qsizetype cut = result.indexOf("ORA-06512");
    if (cut >= 0) {
      if (cut > 0 && result[cut - 1] == '\n') --cut;
      if (cut > 0 && result[cut - 1] == '\r') --cut;
      result.truncate(cut);
    }
  }
  QString constraint;
  if (errorCode == 1 || errorCode == 2290 || errorCode == 2291 || errorCode == 2292)
    constraint = ConstraintNameOf(result);
  TOracleSession* session = Session();
  const QString table = session != nullptr ? session->MessageTable().trimmed() : QString();
  if (Dictionary_->UseMessageTable && !table.isEmpty() && !constraint.isEmpty()) {
    try {
      // The table name goes into the text, so it must be a plain name; the constraint name,
      // which comes from the server's error text, is bound.
      if (!IsPlainTableName(table)) throw Exception("Invalid message table name: " + table);
      TOracleQuery query;
      query.SetName("MessageQuery");
      query.SetSession(session);
      query.SQL().SetText("select actions, parent_child, error_message from " + table +
                          "\r\nwhere constraint_name = :name\r\norder by actions");
      query.DeclareVariable("name", 5);
      query.SetVariable("name", constraint);
      query.Execute();
      const QString wanted = errorCode == 2291 ? "C" : (errorCode == 2292 ? "P" : "*");
      bool found = false;
      for (; !query.Eof(); query.Next()) {
        const QString parentChild = query.FieldText(1).toUpper();
        if (parentChild != "*" && parentChild != wanted) continue;
        const QString actions = query.FieldText(0).toUpper();
        if (actions.contains(action.toUpper())) {
          result = query.FieldText(2);
          found = true;
        } else if (actions == "*" && !found) {
          result = query.FieldText(2);
        }
      }
    } catch (const Exception& error) {
      result += "(" + error.Message() + ")";
    }
  }
  if (OnTranslateMessage) OnTranslateMessage(this, errorCode, constraint, action, result);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Lock, check and refresh of one row

void TOracleDataSet::LockOrCheck(bool checkOnly) {
  LockRefreshCheck(!checkOnly, true, nullptr, false, false);
}

bool TOracleDataSet::LockRefreshCheck(bool lock, bool check, char* record, bool useQueryText,
                                      bool refresh) {
  const QString rowId =
      record != nullptr ? QString::fromLatin1(record + kRowIdOffset) : this->RowId();
  bool lockPointSet = false;
  try {
    if (lock) {
      SetLockPoint();
      lockPointSet = true;
    }
    QString unused;
    if (refresh) {
      check = false;
      const TDataSetState saved = SetTempState(dsNewValue);
      bool applied = false;
      try {
        applied = ApplyRecordEvent('R', unused);
      } catch (...) {
        RestoreState(saved);
        throw;
      }
      RestoreState(saved);
      if (applied) refresh = false;
    }
    if (lock && ApplyRecordEvent('L', unused)) lock = check = false;
    if (check && ApplyRecordEvent('C', unused)) check = false;
    if (!lock && !check && !refresh) return false;
    RequireRowId(rowId, "A lock, refresh or check");
    TOracleQuery* query = DMLQuery();
    query->SetStringFieldsOnly(StringFieldsOnly());
    query->DeleteVariables();
    QStringList lines;
    // The row by its ROWID, or by its key when the table has none (those variables are bound
    // here; the query's own ones follow).
    const bool byKey = !HasRowId_ && KeyedByCatalog();
    const QString alias = useQueryText ? GetUpdatingAlias() : QString();
    const QString condition = byKey ? RowCondition(query, useQueryText ? alias + "." : "", true)
                              : useQueryText ? alias + ".rowid = :vek__rowid"
                                             : QStringLiteral("rowid = :vek__rowid");
    if (!useQueryText) {
      lines << "select * from " + GetUpdatingTable() + " where " + condition;
      if (lock) lines << "for update nowait";
    } else {
      QString text = MainQuery_->SQLText();
      if (text.contains("/* Modified for QBE */")) text = SavedSQL;
      const qsizetype end = text.toUpper().indexOf("/* END_REFRESH */");
      if (end >= 0) text = TrimTrailingBlanks(text.left(end));
      const TSplitSelect parts = SplitSelect(text);
      lines << parts.Select;
      if (!parts.Condition.isEmpty())
        lines << parts.Keyword + " (" + parts.Condition + ")\r\nand\r\n(" + condition + ")";
      else
        lines << "where " + condition;
      if (lock) {
        TField* first = nullptr;
        for (int i = 0; i < FieldCount() && first == nullptr; ++i)
          if (IsDataField(Fields()[i])) first = Fields()[i];
        if (first == nullptr) throw Exception(Name() + ": No data fields");
        lines << "for update of " + alias + "." + first->FieldName() + " nowait";
      }
    }
    query->SQL().SetText(lines.join("\r\n"));
    if (!byKey) {
      query->DeclareVariable("vek__rowid", 5);
      query->SetVariable("vek__rowid", rowId);
    }
    if (useQueryText) {
      const std::unique_ptr<TStringList> names = ScanSQLVariables(query->SQLText(), false);
      for (int i = 0; i < names->Count(); ++i) {
        const QString name = names->Strings(i);
        const int index = MainQuery_->VariableIndex(name);
        if (index < 0 || query->VariableIndex(name) >= 0) continue;
        query->DeclareVariable(name, MainQuery_->VariableType(index));
        query->SetVariable(name, MainQuery_->GetVariableByIndex(index));
      }
    }
    query->Execute();
    if ((lock || check) && query->Eof())
      throw EDatabaseError(TranslateMessage('L', 0, RecordDeletedMessage));
    bool result = false;
    if (refresh && !query->Eof() && (record != nullptr || ActiveBuffer() != nullptr))
      result = ApplyRefresh(query);
    if (check && RecordChanged(query)) {
      if (lock) {
        lockPointSet = false;
        try {
          RollbackToLockPoint();
        } catch (...) {
        }
      }
      throw EDatabaseError(TranslateMessage('L', 0, RecordChangedMessage));
    }
    return result;
  } catch (const Exception& error) {
    if (lockPointSet) {
      try {
        RollbackToLockPoint();
      } catch (...) {
      }
    }
    if (const auto* oracle = dynamic_cast<const EOracleError*>(&error)) {
      const QString message =
          oracle->ErrorCode == kOraResourceBusy ? RecordLockedMessage : oracle->Message();
      throw EDatabaseError(TranslateMessage('L', oracle->ErrorCode, message));
    }
    throw;
  }
}

bool TOracleDataSet::ValueEquals(TField* field, const Variant& value) {
  const Variant old = field->OldValue();
  const bool isString = field->DataType() == ftString || field->DataType() == ftWideString;
  const bool oldEmpty =
      old.IsNull() || old.IsEmpty() || (isString && TrimTrailingBlanks(old.AsString()).isEmpty());
  const bool valueEmpty =
      value.IsNull() || value.IsEmpty() ||
      (value.VarType() == varString && TrimTrailingBlanks(value.AsString()).isEmpty());
  if (oldEmpty || valueEmpty) return oldEmpty == valueEmpty;
  switch (field->DataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
      const double a = old.AsDouble(), b = value.AsDouble();
      if (b == 0) return std::fabs(a) < 1e-10;
      return std::fabs((a - b) / b) < 1e-10;
    }
    case ftString:
    case ftWideString: {
      const int chars = std::max(0, field->Size());
      return TrimTrailingBlanks(value.AsString().left(chars)) == TrimTrailingBlanks(old.AsString());
    }
    case ftDate:
    case ftTime:
    case ftDateTime:
      return std::fabs(old.AsDateTime() - value.AsDateTime()) <= 1.0 / 86400.0 + 1e-12;
    default:
      return old == value;
  }
}

bool TOracleDataSet::RecordChanged(TOracleQuery* query) {
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (!IsDataField(field) || field->IsBlob()) continue;
    const int column = query->FindField(field->FieldName());
    if (column < 0) continue;
    if (!ValueEquals(field, query->FieldValue(column))) return true;
  }
  return false;
}

bool TOracleDataSet::ApplyRefresh(TOracleQuery* query) {
  TOracleSession* session = Session();
  const bool trim = session == nullptr || session->Preferences().TrimStringFields();
  bool result = false;
  // The refreshed values go to the record that the new-value state reads.
  char* target = nullptr;
  {
    const TDataSetState saved = SetTempState(dsNewValue);
    target = GetActiveRecBuf();
    RestoreState(saved);
  }
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if ((field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc) || field->IsBlob())
      continue;
    const int column = query->FindField(field->FieldName());
    if (column < 0) continue;
    if (target != nullptr)
      SetLostCharacters(target, field->FieldNo(), query->FieldLostCharacters(column));
    const Variant value = query->FieldValue(column);
    if (ValueEquals(field, value)) continue;
    result = true;
    const TDataSetState saved = SetTempState(dsNewValue);
    try {
      if (query->FieldIsNull(column))
        field->Clear();
      else if (field->DataType() == ftString || field->DataType() == ftWideString)
        field->SetAsString(trim ? TrimTrailingBlanks(value.AsString()) : value.AsString());
      else
        field->SetValue(value);
    } catch (...) {
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
  }
  if (AfterRefreshRecord) AfterRefreshRecord(this);
  return result;
}

bool TOracleDataSet::FieldChanged(TField* field) {
  if (field->IsBlob()) {
    auto* blobField = dynamic_cast<TBlobField*>(field);
    return blobField != nullptr && blobField->Modified();
  }
  TOracleSession* session = Session();
  const bool trim = session == nullptr || session->Preferences().TrimStringFields();
  const bool isString = field->DataType() == ftString || field->DataType() == ftWideString;
  auto text = [&](const Variant& v) {
    return trim ? TrimTrailingBlanks(v.AsString()) : v.AsString();
  };
  const Variant old = field->OldValue(), current = field->Value();
  const bool oldEmpty = old.IsNull() || old.IsEmpty() || (isString && text(old).isEmpty());
  const bool currentEmpty =
      current.IsNull() || current.IsEmpty() || (isString && text(current).isEmpty());
  if (oldEmpty || currentEmpty) return oldEmpty != currentEmpty;
  if (isString) return text(old) != text(current);
  return !(old == current);
}

// ---------------------------------------------------------------------------------------------
// Row identification

void TOracleDataSet::AddWhereClause(TOracleQuery* query, bool useOldValues) {
  query->SQL().Add("where " + RowCondition(query, QString(), useOldValues));
}

QString TOracleDataSet::RowCondition(TOracleQuery* query, const QString& prefix,
                                     bool useOldValues) {
  QString unique = UniqueFields;
  if (unique.trimmed().isEmpty() && !HasRowId_ && KeyedByCatalog())
    unique = CatalogKey_.join(';');
  if (unique.trimmed().isEmpty()) {
    query->DeclareVariable("vek__rowid", 5);
    query->SetVariable("vek__rowid", RowId());
    return prefix + "rowid = :vek__rowid";
  }
  std::vector<TField*> fields;
  GetFieldList(fields, unique);
  if (fields.empty()) throw EDatabaseError("No UniqueFields are present in dataset");
  // A key read with "?" for lost characters names another row, or none: the statement must not
  // run on it.
  const char* values = GetActiveRecBuf();
  if (useOldValues) {
    const TDataSetState saved = SetTempState(dsOldValue);
    values = GetActiveRecBuf();
    RestoreState(saved);
  }
  QString line;
  for (size_t n = 1; n <= fields.size(); ++n) {
    TField* field = fields[n - 1];
    if (values != nullptr && LostCharacters(values, field->FieldNo()))
      throw EDatabaseError(LostKeyCharactersText(field->FieldName()));
    if (n > 1) line += "\r\nand ";
    const Variant value = useOldValues ? field->OldValue() : field->Value();
    if (value.IsNull() || value.IsEmpty() ||
        (value.VarType() == varString && value.AsString().isEmpty())) {
      line += prefix + field->FieldName() + " is null";
      continue;
    }
    const QString name = "vek__key" + QString::number(n);
    line += prefix + field->FieldName() + " = :" + name;
    query->DeclareVariable(name, ColumnTypeOf(field));
    query->SetVariable(name, value);
  }
  return line;
}

bool TOracleDataSet::KeyedByCatalog() const {
  if (CatalogKeyState_ != 0) return CatalogKeyState_ > 0;
  CatalogKeyState_ = -1;
  if (!Active() || HasRowId_ || ReadOnly_ || Session() == nullptr) return false;
  auto* self = const_cast<TOracleDataSet*>(this);
  if (!IsCursorDataSet() && !RowsAreTableRows(MainQuery_->SQLText())) return false;
  QStringList key;
  try {
    // "owner.table" or "table"; a bare name is the user's own table, else the one every user
    // reaches (schema PUBLIC), else another's.
    QString owner, table = self->GetUpdatingTable().trimmed().toUpper();
    const qsizetype dot = table.indexOf('.');
    if (dot >= 0) {
      owner = table.left(dot);
      table = table.mid(dot + 1);
    }
    if (table.isEmpty()) return false;
    // A query of its own: this may be asked while the DML query is being built.
    TOracleQuery own;
    own.SetSession(Session());
    TOracleQuery* query = &own;
    query->SQL().SetText(
        "select k.owner, c.column_name from all_constraints k, all_cons_columns c\r\n"
        "where k.table_name = :table_name and k.constraint_type = 'P'\r\n"
        "and c.owner = k.owner and c.table_name = k.table_name\r\n"
        "and c.constraint_name = k.constraint_name\r\n"
        "order by decode(k.owner, user, 0, 'PUBLIC', 1, 2), k.owner, c.position");
    query->DeclareVariable("table_name", 5);
    query->SetVariable("table_name", table);
    query->Execute();
    QString keyOwner;
    for (; !query->Eof(); query->Next()) {
      const QString rowOwner = query->FieldText(0);
      if (!owner.isEmpty() && rowOwner != owner) continue;
      if (keyOwner.isEmpty()) keyOwner = rowOwner;
      if (rowOwner != keyOwner) break;
      const QString column = query->FieldText(1);
      if (self->FindField(column) == nullptr) return false;  // the whole key or none
      key << column;
    }
  } catch (const Exception&) {
    return false;
  }
  if (key.isEmpty()) return false;
  CatalogKey_ = key;
  CatalogKeyState_ = 1;
  return true;
}

QString TOracleDataSet::DetermineRowId(bool useOldValues) {
  if (KeyColumns.isEmpty()) return {};
  TOracleQuery* query = DMLQuery();
  query->DeleteVariables();
  QStringList lines{"select rowid from " + GetUpdatingTable() + " where"};
  for (qsizetype i = 0; i < KeyColumns.size(); ++i) {
    const QString& name = KeyColumns[i];
    TField* field = FindField(name);
    if (field == nullptr) return {};
    const Variant value = useOldValues ? field->OldValue() : field->Value();
    QString line = i > 0 ? "and " + name : name;
    if (value.IsNull() || value.IsEmpty() ||
        (value.VarType() == varString && value.AsString().isEmpty())) {
      line += " is null";
    } else {
      line += " = :" + name;
      query->DeclareVariable(name, ColumnTypeOf(field));
      query->SetVariable(name, value);
    }
    lines << line;
  }
  query->SQL().SetText(lines.join("\r\n"));
  query->Execute();
  if (query->Eof()) throw Exception("Error determining ROWID: no record found");
  const QString rowId = query->FieldText(0);
  query->Next();
  if (!query->Eof()) throw Exception("Error determining ROWID: more than one record found");
  return rowId;
}

void TOracleDataSet::DetermineKeyColumns() {
  if (!HasRowId_) return;
  KeyColumns.clear();
  if (!UniqueFields.trimmed().isEmpty()) {
    std::vector<TField*> fields;
    GetFieldList(fields, UniqueFields);
    for (TField* field : fields) KeyColumns << field->FieldName();
    return;
  }
  QString owner, table;
  ResolveTableName(DMLQuery(), GetUpdatingTable(), owner, table);
  bool failed = table.isEmpty();
  try {
    if (!failed) {
      TOracleQuery* query = DMLQuery();
      query->DeleteVariables();
      query->SQL().SetText(
          "select constraint_name from all_constraints\r\n"
          "where owner = :owner and table_name = :table_name\r\n"
          "and constraint_type in ('P', 'U')\r\norder by constraint_type");
      query->DeclareVariable("owner", 5);
      query->DeclareVariable("table_name", 5);
      query->SetVariable("owner", owner.toUpper());
      query->SetVariable("table_name", table.toUpper());
      query->Execute();
      if (!query->Eof()) {
        const QString constraint = query->FieldText(0);
        query->SQL().SetText(
            "select column_name from all_cons_columns\r\n"
            "where owner = :owner and table_name = :table_name\r\n"
            "and constraint_name = :constraint_name\r\norder by position");
        query->DeclareVariable("constraint_name", 5);
        query->SetVariable("owner", owner.toUpper());
        query->SetVariable("table_name", table.toUpper());
        query->SetVariable("constraint_name", constraint);
        query->Execute();
        while (!query->Eof()) {
          const QString column = query->FieldText(0);
          if (FindField(column) == nullptr) failed = true;
          KeyColumns << column;
          query->Next();
        }
      }
    }
  } catch (...) {
    KeyColumns.clear();
    throw;
  }
  if (failed) {
    KeyColumns.clear();
    throw EDatabaseError("Primary or Unique key columns must be included");
  }
}

// ---------------------------------------------------------------------------------------------
// Posting

int TOracleDataSet::ColumnTypeOf(TField* field) const {
  const int no = field->FieldNo();
  if (no > 0 && no < static_cast<int>(FieldInfos_.size())) {
    const int column = FieldInfos_[static_cast<size_t>(no)].ColumnIndex;
    if (column >= 0 && column < ResultQuery_->FieldCount()) {
      const int type = ResultQuery_->FieldType(column);
      // A string-only data set still writes its LOB and raw columns in their own kind.
      if (type == 5 && field->IsBlob()) return ResultQuery_->FieldInternalType(column);
      return type;
    }
  }
  switch (field->DataType()) {
    case ftInteger:
    case ftSmallint:
      return 3;
    case ftFloat:
      return 4;
    case ftDate:
    case ftDateTime:
      return 12;
    default:
      return 5;
  }
}

void TOracleDataSet::PostRecord() {
  char* record = ActiveBuffer();
  if (record == nullptr) return;
  const bool update = State() == dsEdit;
  TOracleSession* session = Session();
  const bool trim = session == nullptr || session->Preferences().TrimStringFields();
  const bool nullLobIsEmpty = session != nullptr && session->Preferences().NullLOBIsEmpty();

  auto fieldEmpty = [&](TField* field) {
    if (field->IsBlob()) return BlobData(field, record, EditBlobs_.get()).isEmpty();
    if (field->IsNull()) return true;
    if (field->DataType() == ftString || field->DataType() == ftWideString) {
      const QString text = field->AsString();
      return (trim ? TrimTrailingBlanks(text) : text).isEmpty();
    }
    return false;
  };

  bool nothing = true;
  for (int i = 0; i < FieldCount() && nothing; ++i) {
    TField* field = Fields()[i];
    if (!IsDataField(field)) continue;
    if (update ? FieldChanged(field) : !fieldEmpty(field)) nothing = false;
  }

  const bool serverWork = !CachedUpdates && !nothing;
  if (serverWork && update && !OnApplyRecord) CheckNoLostCharacters(record);
  if (!serverWork) {
    if (LockingMode == lmLockImmediate && !CachedUpdates) CommitIfNeeded();
  } else {
    std::vector<std::pair<TField*, std::unique_ptr<TLOBLocator>>> locators;
    bool lockPointSet = false;
    TOracleQuery* query = DMLQuery();
    try {
      if (update && (LockingMode == lmCheckImmediate || LockingMode == lmLockDelayed)) {
        LockOrCheck(false);
      } else {
        SetLockPoint();
      }
      lockPointSet = true;
      QString newRowId;
      if (ApplyRecordEvent(update ? 'U' : 'I', newRowId)) {
        if (!update) {
          const QByteArray rowId = newRowId.toLatin1().left(18);
          std::memset(record + kRowIdOffset, 0, kRowIdSize);
          std::memcpy(record + kRowIdOffset, rowId.constData(), static_cast<size_t>(rowId.size()));
        }
      } else {
        // A handler that declined the update leaves it to the generated statement.
        if (update && OnApplyRecord) CheckNoLostCharacters(record);
        query->DeleteVariables();
        QStringList assignments, columns, values;
        for (int i = 0; i < FieldCount(); ++i) {
          TField* field = Fields()[i];
          if (!IsDataField(field)) continue;
          const int type = ColumnTypeOf(field);
          const QString name = field->FieldName();
          const bool empty = fieldEmpty(field) && !(IsLobType(type) && nullLobIsEmpty);
          const QString lobValue =
              type == 112 ? QStringLiteral("empty_clob()") : QStringLiteral("empty_blob()");
          if (update) {
            if (!FieldChanged(field)) continue;
            if (empty)
              assignments << name + " = null";
            else if (IsLobType(type))
              assignments << name + " = " + lobValue;
            else
              assignments << name + " = :" + name;
          } else {
            const bool serverSequence = SequenceField_->IsServerSide(name);
            if (empty && field->DefaultExpression().isEmpty() && !serverSequence) continue;
            columns << name;
            if (empty && serverSequence)
              values << SequenceField_->Sequence + ".nextval";
            else if (empty)
              values << field->DefaultExpression();
            else if (IsLobType(type))
              values << lobValue;
            else
              values << ":" + name;
          }
          if (empty) continue;
          query->DeclareVariable(name, type);
          if (type == 8) {
            query->SetVariable(name, QString::fromUtf8(BlobData(field, record, EditBlobs_.get())));
          } else if (type == 24) {
            const QByteArray bytes = BlobData(field, record, EditBlobs_.get());
            Variant array = VarArrayCreate({0, static_cast<int>(bytes.size()) - 1});
            for (int b = 0; b < bytes.size(); ++b)
              array[b] = Variant(static_cast<int>(static_cast<quint8>(bytes[b])));
            query->SetVariable(name, array);
          } else if (IsLobType(type)) {
            auto locator = std::make_unique<TLOBLocator>(session, type);
            query->SetComplexVariable(name, locator.get());
            locators.emplace_back(field, std::move(locator));
          } else {
            query->SetVariable(name, field->Value());
          }
        }
        if (update) {
          RequireRowId(RowId(), "An update");
          query->SQL().SetText("update " + GetUpdatingTable() + " set");
          query->SQL().Add(assignments.join(", "));
          AddWhereClause(query, true);
        } else {
          query->SQL().SetText("insert into " + GetUpdatingTable());
          query->SQL().Add(" (" + columns.join(", ") + ")");
          query->SQL().Add("values");
          query->SQL().Add(" (" + values.join(", ") + ")");
        }
        QStringList lobNames;
        for (const auto& entry : locators) lobNames << entry.first->FieldName();
        const bool byKey = !HasRowId_ && KeyedByCatalog();
        const bool returnRowId = !update && !byKey && session != nullptr && session->UseOCI8() &&
                                 UniqueFields.trimmed().isEmpty();
        if (returnRowId) {
          QString line = "returning rowid";
          for (const QString& name : lobNames) line += ", " + name;
          line += " into :vek__rowid";
          for (const QString& name : lobNames) line += ", :" + name;
          query->SQL().Add(line);
          query->DeclareVariable("vek__rowid", 5);
        } else if (!lobNames.isEmpty()) {
          query->SQL().Add("returning " + lobNames.join(", ") + " into :" + lobNames.join(", :"));
        }
        query->Execute();
        if (!update && !byKey) {
          QString rowId;
          if (!UniqueFields.trimmed().isEmpty())
            rowId = DetermineRowId(false);
          else if (returnRowId)
            rowId = query->GetVariable("vek__rowid").AsString();
          else
            rowId = query->RowId();
          const QByteArray bytes = rowId.toLatin1().left(18);
          std::memset(record + kRowIdOffset, 0, kRowIdSize);
          std::memcpy(record + kRowIdOffset, bytes.constData(), static_cast<size_t>(bytes.size()));
        } else if (query->RowsProcessed() == 0) {
          throw EDatabaseError(TranslateMessage('U', 0, RecordLockedMessage));
        }
        const bool convertCRLF = session != nullptr && session->Preferences().ConvertCRLF();
        for (auto& [field, locator] : locators) {
          QByteArray data = BlobData(field, record, EditBlobs_.get());
          if (data.isEmpty()) continue;
          if (locator->LOBType() == otCLOB) {
            if (convertCRLF) data.replace("\r", "");
            data = ClientBytes(QString::fromUtf8(data));
          }
          locator->Write(data.constData(), data.size());
        }
        locators.clear();
      }
      CommitIfNeeded();
    } catch (const Exception& error) {
      if (lockPointSet) {
        try {
          RollbackToLockPoint();
        } catch (...) {
        }
      }
      locators.clear();
      if (const auto* oracle = dynamic_cast<const EOracleError*>(&error))
        throw EDatabaseError(
            TranslateMessage(update ? 'U' : 'I', oracle->ErrorCode, oracle->Message()));
      throw;
    }
  }

  if (update) {
    LogChange(RecordList_->Get(CurrentIndex_), record, CurrentIndex_, RecordId(record), 'U');
    StoreRecord(record, CurrentIndex_);
  } else {
    char* stored = RecordList_->Insert(CurrentIndex_, Filtered());
    if (CurrentIndex_ < 0 || CurrentIndex_ >= RecordList_->VisibleCount())
      CurrentIndex_ = RecordList_->VisibleCount() - 1;
    InitWorkingRecord(stored);
    SetBlobListOf(record, nullptr);
    StoreRecord(record, CurrentIndex_);
    SetRecordId(stored, ++LastRecordId_);
    stored[kFlagOffset] = static_cast<char>(bfCurrent);
    SetRecordId(record, LastRecordId_);
    if (!CachedUpdates) ++InsertedCount_;
    LogChange(nullptr, stored, CurrentIndex_, LastRecordId_, 'I');
  }

  if (serverWork) {
    bool defaults = SequenceField_->Active() && SequenceField_->ApplyMoment == amOnServer;
    for (int i = 0; i < FieldCount() && !defaults; ++i)
      defaults = !Fields()[i]->DefaultExpression().isEmpty();
    const bool refresh = update ? RefreshOptions.testFlag(roAfterUpdate)
                                : defaults || RefreshOptions.testFlag(roAfterInsert);
    const int index = std::max(CurrentIndex_, 0);
    if (refresh && index < RecordList_->VisibleCount())
      LockRefreshCheck(false, false, RecordList_->Get(index), RefreshOptions.testFlag(roAllFields),
                       true);
  }
}

void TOracleDataSet::CheckNoLostCharacters(const char* record) {
  // The update writes only the changed fields; the value of one that came with "?" for lost
  // characters would replace the server's whole text.
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (IsDataField(field) && LostCharacters(record, field->FieldNo()) && FieldChanged(field))
      throw EDatabaseError(LostCharactersText(field->FieldName()));
  }
}

void TOracleDataSet::StoreRecord(char* buffer, int visibleIndex) {
  char* stored = RecordList_->Get(visibleIndex);
  TBlobList* blobs = BlobListOf(stored);
  if (stored != buffer) std::memcpy(stored, buffer, static_cast<size_t>(RecordSize_));
  if (blobs == nullptr) {
    blobs = new TBlobList;
    for (int i = 0; i < FieldCount(); ++i) {
      TField* field = Fields()[i];
      if (field->IsBlob() && (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc))
        blobs->Add(field);
    }
  }
  SetBlobListOf(stored, blobs);
  SetBlobListOf(buffer, blobs);
  if (!EditBlobs_) return;
  for (int i = 0; i < FieldCount(); ++i) {
    auto* field = dynamic_cast<TBlobField*>(Fields()[i]);
    if (field == nullptr || !field->Modified()) continue;
    const TOracleBlob* edited = EditBlobs_->BlobByField(field);
    TOracleBlob* target = blobs->BlobByField(field);
    if (target == nullptr) target = blobs->Add(field);
    target->Data = edited != nullptr ? edited->Data : QByteArray();
    target->Data.detach();
  }
}

}  // namespace quarnel::oradirect
