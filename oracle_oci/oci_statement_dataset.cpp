#include "oracle_oci/oci_statement_dataset.h"

#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_util.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

// ---------------------------------------------------------------------------------------------
// TOCIUpdateObject

TOCIUpdateObject::~TOCIUpdateObject() {
  Destroying();
  if (dataSet_ != nullptr && dataSet_->UpdateObject() == this) dataSet_->SetUpdateObject(nullptr);
}

void TOCIUpdateObject::CheckCanChange() {
  if (dataSet_ != nullptr) dataSet_->CheckCanChangeUpdates();
}

void TOCIUpdateObject::Apply(TOCISQLKind kind, quint8 flags) {
  applyFlags_ = flags;
  if (!KindAvailable(kind)) return;
  if (kind == skLock && dataSet_->IsRecordLocked()) return;
  if (kind == skUnlock && !dataSet_->IsRecordLocked()) return;
  ApplyKind(kind);
  if (kind == skLock)
    dataSet_->SetRecordLocked(true);
  else if (kind == skUnlock)
    dataSet_->SetRecordLocked(false);
}

void TOCIUpdateObject::Notification(TComponent* component, TOperation operation) {
  TOCICustomWrappedComponent::Notification(component, operation);
  if (operation == opRemove && component == dataSet_) dataSet_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TOCIStatementDataSet

TOCIStatementDataSet::TOCIStatementDataSet(TComponent* owner) : TOCIDataSet(owner) {}

TOCIStatementDataSet::~TOCIStatementDataSet() {
  Destroying();
  try {
    ReleaseCursor();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  if (updateObject_ != nullptr) {
    updateObject_->RemoveFreeNotification(this);
    if (updateObject_->DataSet() == this) updateObject_->SetDataSet(nullptr);
  }
}

void TOCIStatementDataSet::Loaded() {
  try {
    if (streamedPrepared_ && !prepared_) Prepare();
  } catch (const EAbort&) {
  } catch (const std::exception& error) {
    if (IsDesigning())
      Application().ShowException(error);
    else
      throw;
  }
  TOCIDataSet::Loaded();
}

void TOCIStatementDataSet::Notification(TComponent* component, TOperation operation) {
  TOCIDataSet::Notification(component, operation);
  if (operation == opRemove && component == updateObject_) updateObject_ = nullptr;
}

void TOCIStatementDataSet::ReleaseCursor() {
  Close();
  UnPrepare();
}

void TOCIStatementDataSet::SetPrepared(bool value) {
  CheckInactive();
  if (ComponentState().testFlag(csReading)) {
    streamedPrepared_ = value;
    return;
  }
  if (value == prepared_) return;
  if (value) {
    if (BeforePrepare) BeforePrepare(this);
    OpenDatabase();
    try {
      if (TOCICustomDatabase* db = GetDatabase())
        db->Trace(tfQPrepare, QStringLiteral("On ") + GetSQLText());
      InternalPrepare();
      prepared_ = true;
    } catch (...) {
      try {
        InternalUnprepare();
      } catch (const std::exception& error) {
        Application().ShowException(error);
      }
      CloseDatabase();
      throw;
    }
    if (AfterPrepare) AfterPrepare(this);
  } else {
    if (BeforeUnprepare) BeforeUnprepare(this);
    if (TOCICustomDatabase* db = GetDatabase())
      db->Trace(tfQPrepare, QStringLiteral("Off ") + GetSQLText());
    // The statement and its row cache go before the hold on the database: the last hold may
    // disconnect and free the environment they live in.
    InternalUnprepare();
    prepared_ = false;
    CloseDatabase();
    if (AfterUnprepare) AfterUnprepare(this);
  }
}

void TOCIStatementDataSet::InternalPrepare() {
  TOCICustomDatabase* db = GetDatabase();
  db->StartWait();
  try {
    InternalPrepareStatement();
    if (handedOverCursor_) {
      cursor_ = std::move(handedOverCursor_);
      if (!cursor_->GetActive() || OCIFieldDefs().Count() == 0 || cursor_->VariableCount() == 0)
        OCIDBError(OCIMessage(127), this);
    } else {
      OCIFieldDefs().Clear();
      hasLob_ = false;
      if (rowsetStatement_ != nullptr) {
        auto cache = std::make_unique<TOCIDeadCursor>();
        cursor_ = std::move(cache);
        if (rowsetStatement_ == statement_ && DescribesRowset())
          rowsetStatement_->Describe(db->Service());
        const auto count = static_cast<sb4>(rowsetStatement_->GetUB4Attr(OCI_ATTR_PARAM_COUNT));
        for (sb4 i = 1; i <= count; ++i) {
          TOCISelectItem item(rowsetStatement_);
          item.Position = i;
          DataFormat().SetToSelectItem(&item);
          item.GetParam();
          TOCIFieldDef* def = OCIFieldDefs().Add();
          def->FieldNo = i;
          def->Name = item.ColumnName();
          def->DataType = item.GetVarDataType();
          def->Size = item.GetDataSize();
          def->Nullable = item.Nullable();
          def->Scale = static_cast<qint8>(item.GetUB2Attr(OCI_ATTR_SCALE) & 0xFF);
          def->Precision = item.GetUB2Attr(OCI_ATTR_PRECISION) & 0xFF;
          auto v = std::make_unique<TOCIVariable>(rowsetStatement_);
          FetchParams().SetToVariable(v.get());
          DataFormat().SetToVariable(v.get());
          v->Position = i;
          v->Name = def->Name;
          v->SetDataType(def->DataType);
          v->SetDataSize(def->Size);
          v->SetVarType(odDefine);
          if (IsLobType(def->DataType)) hasLob_ = true;
          cursor_->AddVariable(v.get());
          columns_.push_back(std::move(v));
        }
      }
    }
  } catch (...) {
    db->EndWait();
    throw;
  }
  db->EndWait();
}

void TOCIStatementDataSet::FreeRowCache() {
  if (!cursor_) {
    columns_.clear();
    return;
  }
  try {
    if (cursor_->GetActive()) cursor_->Close();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  cursor_.reset();
  columns_.clear();
}

void TOCIStatementDataSet::InternalUnprepare() {
  if (statement_ == nullptr && !cursor_) return;
  SetNestedActive(false);
  UnbindParams();
  FreeRowCache();
  try {
    InternalFreeStatement();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  statement_ = nullptr;
  rowsetStatement_ = nullptr;
}

void TOCIStatementDataSet::InternalDescribe() {
  Prepare();
  if (!cursor_) OCIDBError(OCIMessage(104), this);
}

void TOCIStatementDataSet::InternalOpenCursor() {
  TOCICustomDatabase* db = GetDatabase();
  db->StartWait();
  try {
    Prepare();
    if (statement_ == nullptr) throw EAbort(QString());
    if (!cursor_) OCIDBError(OCIMessage(127), this);
    rowsAffected_ = -1;
    AttachTransactionManager();
    try {
      db->Trace(tfQExecute, GetSQLText());
      SetNestedActive(false);
      BindParams(true);
      if (!cursor_->GetActive())
        static_cast<TOCIDeadCursor*>(cursor_.get())
            ->Open(rowsetStatement_, db->Service(), FetchParams().GetRowsetSize(),
                   FetchParams().GetFetchExact(), Unidirectional(), false);
      SetNestedActive(true);
    } catch (...) {
      DetachTransactionManager();
      throw;
    }
  } catch (...) {
    db->EndWait();
    throw;
  }
  db->EndWait();
}

void TOCIStatementDataSet::InternalCloseCursor() {
  if (TOCIUpdateObject* update = GetActualUpdateObject()) update->Disconnect();
  SetNestedActive(false);
  if (cursor_ && cursor_->GetActive()) cursor_->Close();
}

bool TOCIStatementDataSet::ExecSQL(int times, int offset) {
  CheckInactive();
  OpenDatabase();
  TOCICustomDatabase* db = GetDatabase();
  db->StartWait();
  TOCIExecAction action = eaExitSuccess;
  try {
    Prepare();
    if (cursor_ || statement_ == nullptr) OCIDBError(OCIMessage(128), this);
    rowsAffected_ = -1;
    AttachTransactionManager();
    try {
      db->Trace(tfQExecute, GetSQLText());
      SetNestedActive(false);
      BindParams(false);
      // Any count of rows of 0 or less runs as one row, so the pass logic below holds for it.
      const int rows = times > 0 ? times : 1;
      auto addRows = [this](qint32 n) {
        rowsAffected_ = rowsAffected_ < 0 ? n : rowsAffected_ + n;
      };
      do {
        action = eaExitSuccess;
        try {
          statement_->Execute(db->Service(), times > 0 ? rows - offset : 0, offset, false,
                              db->AutoCommit(), false);
          addRows(static_cast<qint32>(statement_->GetUB4Attr(OCI_ATTR_ROW_COUNT)));
        } catch (const EOCINativeError& error) {
          const auto processed = static_cast<qint32>(statement_->GetUB4Attr(OCI_ATTR_ROW_COUNT));
          addRows(processed);
          action = eaReRaise;
          offset += processed;
          if (OnExecError) OnExecError(this, times, offset, error, action);
          switch (action) {
            case eaFail:
              OCIDBError(OCIMessage(108), this);
            case eaAbort:
              throw EAbort(QString());
            case eaSkip:
              ++offset;
              break;
            case eaApplied:
              ++offset;
              addRows(1);
              break;
            case eaReRaise:
              throw;
            default:
              break;
          }
          if (offset >= rows) action = eaExitSuccess;
        }
      } while (action != eaExitSuccess && action != eaExitFailure);
      if (action == eaExitSuccess) SetNestedActive(true);
    } catch (...) {
      DetachTransactionManager();
      throw;
    }
    DetachTransactionManager();
    ++UsageCounter;
  } catch (...) {
    db->EndWait();
    CloseDatabase();
    throw;
  }
  db->EndWait();
  CloseDatabase();
  return action == eaExitSuccess;
}

int TOCIStatementDataSet::StatementType() const {
  if (!prepared_ || statement_ == nullptr) return 0;
  return statement_->GetUB2Attr(OCI_ATTR_STMT_TYPE);
}

namespace {
Variant ValueInMode(TField* field, TDataSetState mode) {
  if (mode == dsOldValue) return field->OldValue();
  if (mode == dsNewValue) return field->NewValue();
  return field->Value();
}
}  // namespace

bool TOCIStatementDataSet::FieldsEqual(TDataSet* other, TDataSetState otherMode,
                                       TDataSetState selfMode) const {
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    if (field->FieldKind() != fkData || field->FieldNo() < 1) continue;
    const TOCIVarDataType type = GetFieldVarType(field->FieldNo());
    if (IsLongType(type) || IsLobType(type)) continue;
    TField* peer = other->FindField(field->FieldName());
    if (peer == nullptr) continue;
    if (!VarEqualTolerant(ValueInMode(field, selfMode), ValueInMode(peer, otherMode))) return false;
  }
  return true;
}

void TOCIStatementDataSet::SetCachedUpdates(bool value) {
  if (value == cachedUpdates_) return;
  if (!value && IsEditMode(State())) Cancel();
  if (Active()) ApplyCachedUpdatesMode(value, cachedUpdatesArea_);
  cachedUpdates_ = value;
  if (!value && Active()) Resync({});
}

void TOCIStatementDataSet::SetCachedUpdatesArea(TOCICachedUpdatesArea value) {
  if (value == cachedUpdatesArea_) return;
  if (Active()) ApplyCachedUpdatesMode(cachedUpdates_, value);
  cachedUpdatesArea_ = value;
}

void TOCIStatementDataSet::SetUpdateObject(TOCIUpdateObject* value) {
  CheckCanChangeUpdates();
  if (value == GetActualUpdateObject()) return;
  if (TOCIUpdateObject* actual = GetActualUpdateObject()) actual->Disconnect();
  if (value != nullptr && value->DataSet() != nullptr && value->DataSet() != this)
    value->DataSet()->SetUpdateObject(nullptr);
  if (updateObject_ != nullptr) {
    if (updateObject_->DataSet() == this) updateObject_->SetDataSet(nullptr);
    updateObject_->RemoveFreeNotification(this);
  }
  updateObject_ = nullptr;
  if (value == GetActualUpdateObject()) return;
  updateObject_ = value;
  if (value != nullptr) {
    value->SetDataSet(this);
    value->FreeNotification(this);
    FreeNotification(value);
  }
}

void TOCIStatementDataSet::SetOnUpdateRecord(const TOCIUpdateRecordEvent& value) {
  CheckCanChangeUpdates();
  OnUpdateRecord = value;
}

void TOCIStatementDataSet::SetOnUpdateError(const TOCIUpdateErrorEvent& value) {
  CheckCanChangeUpdates();
  OnUpdateError = value;
}

void TOCIStatementDataSet::DataEvent(TDataEvent event, qintptr info) {
  TOCIDataSet::DataEvent(event, info);
  if ((event != deDataSetChange && event != deDataSetScroll) || State() != dsBrowse || IsEmpty())
    return;
  for (TDataSet* nested : std::vector<TDataSet*>(NestedDataSets())) {
    auto* own = dynamic_cast<TOCIStatementDataSet*>(nested);
    if (own != nullptr && own->Active() != own->RememberedActive)
      own->SetActive(own->RememberedActive);
  }
}

}  // namespace quarnel::oci
