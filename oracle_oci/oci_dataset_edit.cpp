// Record changes of TOCIDataSet: editing, inserting, posting and deleting become SQL kinds that
// OnUpdateRecord or the update object carries out; cached updates; record and field constraints
// and default values; sequences read during a post; the provider operations.
#include <algorithm>
#include <cstring>

#include "oracle_oci/filter_expression.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_dataset.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_query.h"
#include "oracle_oci/oci_sequence.h"
#include "oracle_oci/oci_statement_dataset.h"
#include "oracle_oci/oci_update_sql.h"
#include "platform/db/query_master_link.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

namespace {

// The server's "no data found".
constexpr int kNoDataFound = 100;

TOCIBookmark ReadRowBookmark(const char* at) {
  TOCIBookmark b;
  std::memcpy(&b, at, sizeof b);
  return b;
}

const QChar kKeyMark(255);

QString RecordKey(const char* kind, int index) {
  return kKeyMark + QLatin1String(kind) + QString::number(index);
}

QString FieldKey(const TField* field, const char* kind) {
  return field->FieldName() + kKeyMark + QLatin1String(kind);
}

bool IsTrue(const Variant& value) {
  if (value.IsNull() || value.IsEmpty()) return false;
  try {
    return value.AsBoolean();
  } catch (const Exception&) {
    return false;
  }
}

// A guard that puts the data set's wait cursor up for the scope.
class WaitScope {
 public:
  explicit WaitScope(TOCICustomDatabase* db) : db_(db) {
    if (db_ != nullptr) db_->StartWait();
  }
  ~WaitScope() {
    if (db_ != nullptr) db_->EndWait();
  }
  WaitScope(const WaitScope&) = delete;
  WaitScope& operator=(const WaitScope&) = delete;

 private:
  TOCICustomDatabase* db_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// SQL kinds

void TOCIDataSet::CheckOperation(TOCISQLKind kind) {
  if ((AllowedOperations & (1u << kind)) != 0) return;
  const QString name = OCISQLKindNames().split(u';').value(kind);
  OCIDBErrorFmt(OCIMessage(119), {name}, this);
}

void TOCIDataSet::ExecuteUpdateKind(TOCISQLKind kind, TOCIUpdateAction& action, quint8 flags) {
  CheckOperation(kind);
  updateKind_ = kind;
  if (OnUpdateRecord) {
    OnUpdateRecord(this, kind, action);
  } else if (TOCIUpdateObject* update = GetActualUpdateObject()) {
    action = uaApplied;
    update->Apply(kind, flags);
  }
}

void TOCIDataSet::RunUpdateKind(TOCISQLKind kind, quint8 flags) {
  TOCIUpdateAction action = uaFail;
  do {
    try {
      ExecuteUpdateKind(kind, action, flags);
    } catch (const Exception& error) {
      UpdateErrorStep(error, action);
      if (action == uaReRaise) throw;
    }
  } while (action == uaRetry);
  if (action == uaAbort) throw EAbort(QString());
  if (action == uaFail) OCIDBError(OCIMessage(64), this);
}

void TOCIDataSet::UpdateErrorStep(const Exception& error, TOCIUpdateAction& action) {
  if (dynamic_cast<const EDatabaseError*>(&error) != nullptr && OnUpdateError) {
    try {
      OnUpdateError(this, error, updateKind_, action);
    } catch (const std::exception& failure) {
      Application().ShowException(failure);
      action = uaFail;
    }
  } else {
    action = uaReRaise;
  }
}

void TOCIDataSet::ApplyRecord(TOCIUpdateAction& action) {
  switch (cursor_->GetRowState()) {
    case rsNewInserted:
      ExecuteUpdateKind(skLock, action, afNewRecord);
      ExecuteUpdateKind(skInsert, action, 0);
      break;
    case rsNewUpdated:
      ExecuteUpdateKind(skLock, action, 0);
      ExecuteUpdateKind(skUpdate, action, 0);
      break;
    case rsNewDeleted:
      ExecuteUpdateKind(skLock, action, 0);
      ExecuteUpdateKind(skDelete, action, 0);
      break;
    default:
      action = uaApplied;
      break;
  }
}

void TOCIDataSet::BindApplyEvents() {
  cursor_->OnApplyRecord = [this](TOCICursor*, TOCIUpdateAction& action) { ApplyRecord(action); };
  cursor_->OnApplyError = [this](TOCICursor*, const Exception& error, TOCIUpdateAction& action) {
    UpdateErrorStep(error, action);
  };
}

void TOCIDataSet::RefreshRecord() { RunUpdateKind(skRefresh, 0); }

// A new record has no row of its own until it is applied: its lock lives in the data set.
std::optional<TOCIBookmark> TOCIDataSet::LockRow() const {
  if (cursor_->Applying) {
    if (!cursor_->HasCurrentRow() || cursor_->GetRowState() == rsNewInserted) return std::nullopt;
    return *cursor_->GetCurrentRow()->Bookmark();
  }
  if (newRecordLock_ || State() == dsInsert) return std::nullopt;
  TRecordBuffer buffer = ActiveRecordBuffer();
  if (buffer == nullptr || State() == dsOldValue || State() == dsNewValue || State() == dsFilter)
    return std::nullopt;
  return ReadRowBookmark(buffer + bookmarkSize_);
}

bool TOCIDataSet::IsRecordLocked() {
  CheckActive();
  const std::optional<TOCIBookmark> row = LockRow();
  if (!row) return newRecordLocked_;
  return cursor_->GetRowTag(&*row) != 0;
}

void TOCIDataSet::SetRecordLocked(bool value) {
  CheckActive();
  const std::optional<TOCIBookmark> row = LockRow();
  if (!row) {
    newRecordLocked_ = value;
    return;
  }
  cursor_->SetRowTag(&*row, value ? 1 : 0);
}

void TOCIDataSet::LockRowForLobWrite() {
  if (State() != dsEdit || lobRowLocked_ || OnUpdateRecord) return;
  auto* update = dynamic_cast<TOCIUpdateSQL*>(GetActualUpdateObject());
  // An update object written by hand locks as its author decided.
  if (update == nullptr) return;
  // A pessimistic lock taken when editing began holds the row already.
  if (update->LockMode() == lmPessimistic && IsRecordLocked()) return;
  TOCITransactionManager* tm = GetDatabase()->CurrentTransactionManager();
  const bool start = !tm->IsActive();
  if (start) tm->StartTransaction();
  try {
    update->LockRowForLobWrite();
  } catch (...) {
    if (start && tm->IsActive()) tm->Rollback();
    throw;
  }
  lobRowLocked_ = true;
  lobTransactionStarted_ = start;
}

void TOCIDataSet::EndLobWrite(bool commit) {
  if (!lobRowLocked_) return;
  lobRowLocked_ = false;
  if (!lobTransactionStarted_) return;
  lobTransactionStarted_ = false;
  TOCITransactionManager* tm = GetDatabase()->CurrentTransactionManager();
  if (!tm->IsActive()) return;
  if (!commit)
    tm->Rollback();
  else if (!CachedUpdates())
    tm->Commit();
}

void TOCIDataSet::ReattachLobs() {
  CheckActive();
  TRecordBuffer oldRow = nullptr;
  TRecordBuffer newRow = nullptr;
  const TDataSetState saved = SetTempState(dsOldValue);
  try {
    oldRow = ActiveRecordBuffer();
    SetTempState(dsNewValue);
    newRow = ActiveRecordBuffer();
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  // A changed row's new values and the record buffers borrow the locators its old-values copy
  // owns: fresh locators there would leave them dangling, so such a row keeps its own.
  if (oldRow == nullptr || oldRow != newRow) return;
  const auto* row = reinterpret_cast<const TOCIBookmark*>(oldRow);
  cursor_->ReinitLobs(row);
  // An edited or new record's own row borrowed the freed locators: it takes the fresh ones
  // (without looking at the freed ones).
  if (!IsEditMode(State())) return;
  TRecordBuffer active = ActiveBuffer();
  const TOCIBookmark* own = BufferRow(active);
  if (own == RecordBookmark(active)) return;
  for (sb4 c = 1; c <= cursor_->VariableCount(); ++c) {
    TOCIVariable* v = cursor_->GetVariable(c);
    if (v == nullptr || !IsLobType(v->DataType())) continue;
    void* address = nullptr;
    ub4 length = 0;
    cursor_->GetFieldAddress(row, c, length, address);
    void* handle = nullptr;
    if (address != nullptr) std::memcpy(&handle, address, sizeof handle);
    cursor_->SetFieldData(own, c, &handle, -1);
  }
}

void TOCIDataSet::AssignNewValue(TField* field, const Variant& value) {
  const TDataSetState saved = SetTempState(dsNewValue);
  try {
    field->SetValue(value);
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
}

const TOCIBookmark* TOCIDataSet::ValuesRow(bool oldValues) {
  const TDataSetState saved = SetTempState(oldValues ? dsOldValue : dsNewValue);
  TRecordBuffer row = nullptr;
  try {
    row = ActiveRecordBuffer();
  } catch (...) {
    RestoreState(saved);
    throw;
  }
  RestoreState(saved);
  return reinterpret_cast<const TOCIBookmark*>(row);
}

bool TOCIDataSet::FieldCharactersLost(TField* field, bool oldValue) {
  if (!cursor_ || field->FieldNo() < 1) return false;
  const TOCIBookmark* row = ValuesRow(oldValue);
  return row != nullptr && cursor_->CharactersLost(row, field->FieldNo());
}

void TOCIDataSet::SetFieldCharactersLost(TField* field, bool value) {
  if (!cursor_ || field->FieldNo() < 1) return;
  if (const TOCIBookmark* row = ValuesRow(false))
    cursor_->SetCharactersLost(row, field->FieldNo(), value);
}

bool TOCIDataSet::HasPendingUpdates() const { return Active() && cursor_ && cursor_->HasChanges; }

void TOCIDataSet::CheckCanChangeUpdates() {
  if (ComponentState().testFlag(csLoading) || IsDestroying()) return;
  if ((cachedUpdates_ && HasPendingUpdates()) || (!cachedUpdates_ && IsEditMode(State())))
    OCIDBError(OCIMessage(140), this);
}

void TOCIDataSet::ApplyCachedUpdatesMode(bool cachedUpdates, TOCICachedUpdatesArea area) {
  if (!cursor_) return;
  cursor_->SetCachedUpdates(cachedUpdates);
  TOCICustomDatabase* db = GetDatabase();
  const bool shared =
      (area == caDefault || area == caDatabase) && db != nullptr && db->CachedUpdates();
  cursor_->SetJournal(shared ? db->Journal() : nullptr);
}

void TOCIDataSet::ReapplyCachedUpdates() {
  ApplyCachedUpdatesMode(cachedUpdates_, cachedUpdatesArea_);
}

TOCISequence* TOCIDataSet::GetSequence(const QString& name, bool used) {
  CheckActive();
  TOCISequence* sequence = GetDatabase()->GetSequence(name);
  if (used &&
      std::find(usedSequences_.begin(), usedSequences_.end(), sequence) == usedSequences_.end())
    usedSequences_.push_back(sequence);
  return sequence;
}

bool TOCIDataSet::IsApplyingUpdates() const { return cursor_ && cursor_->Applying; }

// ---------------------------------------------------------------------------------------------
// Platform editing steps

void TOCIDataSet::DoBeforeInsert() {
  TOCICustomWrappedDataSet::DoBeforeInsert();
  CheckOperation(skInsert);
  WaitScope wait(GetDatabase());
  newRecordLock_ = true;
  try {
    RunUpdateKind(skLock, afInteractive | afNewRecord);
  } catch (...) {
    newRecordLock_ = false;
    throw;
  }
  newRecordLock_ = false;
}

void TOCIDataSet::InternalInsert() { WaitScope wait(GetDatabase()); }

void TOCIDataSet::InternalAddRecord(const void* buffer, bool /*append*/) {
  CheckOperation(skInsert);
  WaitScope wait(GetDatabase());
  const TOCIBookmark own = ReadRowBookmark(static_cast<const char*>(buffer));
  cursor_->InsertRow(&own);
  RunUpdateKind(skUnlock, afInteractive | afCommit);
}

void TOCIDataSet::InternalEdit() {
  CheckOperation(skUpdate);
  WaitScope wait(GetDatabase());
  TRecordBuffer buffer = ActiveBuffer();
  const TOCIBookmark own = ReadRowBookmark(buffer);
  const TOCIBookmark data = ReadRowBookmark(buffer + bookmarkSize_);
  cursor_->CopyRow(&data, &own, false);
  SetBufferMode(buffer, 1);
  try {
    RunUpdateKind(skLock, afInteractive);
  } catch (...) {
    SetBufferMode(buffer, 0);
    throw;
  }
}

void TOCIDataSet::InternalPost() {
  TOCICustomWrappedDataSet::InternalPost();
  WaitScope wait(GetDatabase());
  const TOCIBookmark own = ReadRowBookmark(ActiveBuffer());
  if (State() == dsEdit) {
    cursor_->UpdateRow(nullptr, &own);
  } else {
    TOCIRowHeader* row = cursor_->InsertRow(&own);
    // The new record becomes the current one, and its buffer names its row from now on.
    if (row != nullptr && row->State != rsEmpty) {
      cursor_->SetPosition(row->Bookmark(), true);
      SetBookmarkData(ActiveBuffer(), row->Bookmark());
    }
  }
  RunUpdateKind(skUnlock, afInteractive | afCommit);
  EndLobWrite(true);
}

void TOCIDataSet::InternalCancel() {
  // A lock taken when editing began ends with the edit: a pessimistic one is rolled back.
  if (IsRecordLocked()) RunUpdateKind(skUnlock, afInteractive);
  newRecordLocked_ = false;
  EndLobWrite(false);
}

void TOCIDataSet::InternalDelete() {
  CheckOperation(skDelete);
  WaitScope wait(GetDatabase());
  try {
    RunUpdateKind(skLock, afInteractive);
    try {
      cursor_->DeleteRow(nullptr);
    } catch (...) {
      if (IsRecordLocked()) {
        try {
          RunUpdateKind(skUnlock, afInteractive);
        } catch (const std::exception& error) {
          Application().ShowException(error);
        }
      }
      throw;
    }
    RunUpdateKind(skUnlock, afInteractive | afCommit | afNewRecord);
  } catch (const EOCINativeError& error) {
    if (error.ErrorCount() == 0 || error.Errors(0).ErrorCode != kNoDataFound) throw;
  }
}

void TOCIDataSet::DoBeforePost() {
  TOCICustomWrappedDataSet::DoBeforePost();
  CheckRecordConstraints();
}

void TOCIDataSet::DoAfterPost() {
  for (TOCISequence* sequence : usedSequences_) sequence->MarkForNext();
  usedSequences_.clear();
  TOCICustomWrappedDataSet::DoAfterPost();
}

void TOCIDataSet::DoOnNewRecord() {
  AssignDefaults(false);
  TOCICustomWrappedDataSet::DoOnNewRecord();
}

void TOCIDataSet::DoOnCalcFields() {
  AssignDefaults(true);
  TOCICustomWrappedDataSet::DoOnCalcFields();
}

// ---------------------------------------------------------------------------------------------
// Constraints and default values

void TOCIDataSet::CompileExpression(const QString& key, const QString& text,
                                    const QString& assignedField, quint8 flags, int message) {
  std::unique_ptr<TOCIExpression> expression;
  try {
    expression = Compile(this, text, assignedField, flags, foNoPartialCompare);
  } catch (const Exception& error) {
    OCIDBErrorFmt(OCIMessage(message), {error.Message()}, this);
  }
  expressions_[key] = std::move(expression);
}

void TOCIDataSet::CompileExpressions() {
  expressions_.clear();
  exprFlags_ = 0;
  constexpr quint8 kCheck = ecfArithmetic | ecfPeriodWords;
  constexpr quint8 kDefault = kCheck | ecfAssign;
  const std::vector<TCheckConstraint>& constraints = Constraints();
  for (size_t i = 0; i < constraints.size(); ++i) {
    const TCheckConstraint& c = constraints[i];
    const int index = static_cast<int>(i);
    if (!c.CustomConstraint.isEmpty()) {
      CompileExpression(RecordKey("CC", index), c.CustomConstraint, QString(), kCheck, 113);
      exprFlags_ |= 1;
    }
    if (!c.ImportedConstraint.isEmpty()) {
      try {
        CompileExpression(RecordKey("CI", index), c.ImportedConstraint, QString(), kCheck, 113);
        exprFlags_ |= 1;
      } catch (const Exception&) {
        // A check read from the server's dictionary may use what the expressions lack.
        if (!c.FromDictionary) throw;
      }
    }
  }
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (!field->CustomConstraint().isEmpty()) {
      CompileExpression(FieldKey(field, "CC"), field->CustomConstraint(), field->FieldName(),
                        kCheck, 114);
      exprFlags_ |= 2;
    }
    if (!field->ImportedConstraint().isEmpty()) {
      CompileExpression(FieldKey(field, "CI"), field->ImportedConstraint(), field->FieldName(),
                        kCheck, 114);
      exprFlags_ |= 2;
    }
    if (!field->DefaultExpression().isEmpty()) {
      CompileExpression(FieldKey(field, "D"), field->DefaultExpression(), field->FieldName(),
                        kDefault, 115);
      exprFlags_ |= 4;
    }
  }
}

void TOCIDataSet::FreeExpressions() {
  expressions_.clear();
  exprFlags_ = 0;
}

TOCIExpression* TOCIDataSet::CompiledExpression(const QString& key) const {
  const auto it = expressions_.find(key);
  return it == expressions_.end() ? nullptr : it->second.get();
}

void TOCIDataSet::CheckRecordConstraints() {
  if (SkipConstraints > 0) return;
  if ((exprFlags_ & 1) != 0) {
    const std::vector<TCheckConstraint>& constraints = Constraints();
    for (size_t i = 0; i < constraints.size(); ++i) {
      const TCheckConstraint& c = constraints[i];
      const int index = static_cast<int>(i);
      if (!c.CustomConstraint.isEmpty()) {
        TOCIExpression* expression = CompiledExpression(RecordKey("CC", index));
        if (expression == nullptr) OCIDBError(OCIMessage(112), this);
        if (!IsTrue(expression->Evaluate())) OCIDBErrorFmt(OCIMessage(116), {c.ErrorMessage}, this);
      }
      if (!c.ImportedConstraint.isEmpty()) {
        TOCIExpression* expression = CompiledExpression(RecordKey("CI", index));
        if (expression != nullptr && !IsTrue(expression->Evaluate()))
          OCIDBErrorFmt(OCIMessage(116), {c.ErrorMessage}, this);
      }
    }
  }
  if ((exprFlags_ & 2) != 0)
    for (int i = 0; i < FieldCount(); ++i) CheckFieldConstraints(Fields()[i]);
}

void TOCIDataSet::CheckFieldConstraints(TField* field) {
  if (SkipConstraints > 0 || (exprFlags_ & 2) == 0) return;
  const struct {
    const char* kind;
    const QString& text;
  } checks[] = {{"CC", field->CustomConstraint()}, {"CI", field->ImportedConstraint()}};
  for (const auto& check : checks) {
    if (check.text.isEmpty()) continue;
    TOCIExpression* expression = CompiledExpression(FieldKey(field, check.kind));
    if (expression == nullptr) OCIDBError(OCIMessage(112), this);
    if (!IsTrue(expression->Evaluate()))
      OCIDBErrorFmt(OCIMessage(117), {field->ConstraintErrorMessage()}, this);
  }
}

void TOCIDataSet::ValidateField(TField* field, const void* buffer) {
  const bool constrained =
      (exprFlags_ & 2) != 0 && SkipConstraints == 0 &&
      (!field->CustomConstraint().isEmpty() || !field->ImportedConstraint().isEmpty());
  if (!constrained) {
    field->Validate(buffer);
    return;
  }
  // The constraints see the proposed value the way OnValidate does.
  const TFieldNotifyEvent saved = field->OnValidate;
  field->OnValidate = [this, saved](TField* sender) {
    if (saved) saved(sender);
    CheckFieldConstraints(sender);
  };
  try {
    field->Validate(buffer);
  } catch (...) {
    field->OnValidate = saved;
    throw;
  }
  field->OnValidate = saved;
}

void TOCIDataSet::AssignDefaults(bool calculated) {
  if ((exprFlags_ & 4) == 0) return;
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    const bool kindMatches =
        calculated ? field->FieldKind() == fkCalculated : field->FieldKind() == fkData;
    if (!kindMatches || field->DefaultExpression().isEmpty()) continue;
    TOCIExpression* expression = CompiledExpression(FieldKey(field, "D"));
    if (expression == nullptr) OCIDBError(OCIMessage(112), this);
    try {
      expression->Evaluate();
    } catch (const Exception& error) {
      OCIDBErrorFmt(OCIMessage(118), {error.Message()}, this);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Provider operations

bool TOCIDataSet::PSInTransaction() {
  try {
    return TOCICustomDatabase::DatabaseByName(databaseName_, this)->InTransaction();
  } catch (const std::exception&) {
    return false;
  }
}

void TOCIDataSet::PSStartTransaction() {
  OpenDatabase();
  try {
    GetDatabase()->StartTransaction();
  } catch (...) {
    CloseDatabase();
    throw;
  }
}

void TOCIDataSet::PSEndTransaction(bool commit) {
  try {
    if (commit)
      GetDatabase()->Commit();
    else
      GetDatabase()->Rollback();
  } catch (...) {
    CloseDatabase();
    throw;
  }
  CloseDatabase();
}

int TOCIDataSet::PSExecuteStatement(const QString& sql, TParams* params,
                                    std::unique_ptr<TDataSet>* resultSet) {
  OpenDatabase();
  int result = -1;
  try {
    auto query = std::make_unique<TOCIQuery>();
    query->SetDatabaseName(databaseName_);
    query->SetTransactionManager(transactionManager_);
    query->SQL().SetText(sql);
    if (params != nullptr)
      for (int i = 0; i < params->Count(); ++i)
        if (TOciParam* param = query->FindParam(params->Items(i)->Name()))
          param->Assign(*params->Items(i));
    if (resultSet != nullptr) {
      query->Open();
      *resultSet = std::move(query);
    } else {
      query->ExecSQL(0, 0);
      result = query->RowsAffected();
    }
  } catch (...) {
    CloseDatabase();
    throw;
  }
  CloseDatabase();
  return result;
}

void TOCIDataSet::PSReset() {
  if (Active()) ReopenWithControlsDisabled(*this);
}

std::unique_ptr<EUpdateError> TOCIDataSet::PSGetUpdateException(const std::exception& error,
                                                                const EUpdateError* prev) {
  if (const auto* server = dynamic_cast<const EOCINativeError*>(&error)) {
    const int code = server->ErrorCount() > 0 ? server->Errors(0).ErrorCode : 0;
    return std::make_unique<EUpdateError>(server->Message(), QString(), code,
                                          prev != nullptr ? prev->ErrorCode() : 0);
  }
  return TOCICustomWrappedDataSet::PSGetUpdateException(error, prev);
}

bool TOCIDataSet::PSUpdateRecord(TUpdateKind kind, TDataSet* delta) {
  const TOCISQLKind sqlKind = kind == TUpdateKind::ukModify   ? skUpdate
                              : kind == TUpdateKind::ukInsert ? skInsert
                                                              : skDelete;
  if (OnUpdateRecord) {
    TOCIUpdateAction action = uaFail;
    OnUpdateRecord(delta, sqlKind, action);
    return action == uaApplied;
  }
  auto* updateSQL = dynamic_cast<TOCIUpdateSQL*>(updateObject_);
  if (updateSQL == nullptr) return false;
  const QString text = updateSQL->GetSQL(sqlKind).Text();
  if (text.trimmed().isEmpty()) return false;
  TOciParams found(nullptr);
  TOCICustomQuery::ParseParams(found, text);
  TParams params;
  // A delta of this set knows which of its values were read with lost characters.
  auto* source = dynamic_cast<TOCIDataSet*>(delta);
  for (int i = 0; i < found.Count(); ++i) {
    const QString name = found[i]->Name();
    Variant value;
    if (TField* field = delta->FindField(name)) {
      if (sqlKind == skUpdate && source != nullptr && source->FieldCharactersLost(field))
        OCIDBErrorFmt(OCIMessage(176), {field->DisplayName()}, this);
      value = field->NewValue();
      if (value.IsEmpty()) value = field->OldValue();
    } else if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
      TField* old = delta->FindField(name.mid(4));
      if (old != nullptr && source != nullptr && source->FieldCharactersLost(old, true))
        OCIDBErrorFmt(OCIMessage(177), {old->DisplayName()}, this);
      if (old != nullptr) value = old->OldValue();
    } else {
      continue;
    }
    params.CreateParam(ftUnknown, name, ptInput)->SetValue(value);
  }
  if (PSExecuteStatement(text, &params) == 0) OCIDBError(OCIMessage(171), nullptr);
  return true;
}

}  // namespace quarnel::oci
