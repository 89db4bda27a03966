#include "oracle_oci/oci_nested_dataset.h"

#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_query.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

// A nested row cache kept in a parent row's object slot while no data set shows it: the cache
// with its column variables and the statement over the row's cursor handle.
struct TOCINestedDataSet::TParkedCursor {
  std::unique_ptr<TOCIStatement> statement;
  std::vector<std::unique_ptr<TOCIVariable>> columns;
  std::unique_ptr<TOCICursor> cursor;

  ~TParkedCursor() {
    // The cache reads through the variables and the statement: it goes first.
    cursor.reset();
    columns.clear();
    statement.reset();
  }
};

void TOCINestedDataSet::FreeParked(void* object) { delete static_cast<TParkedCursor*>(object); }

TOCINestedDataSet::TOCINestedDataSet(TComponent* owner) : TOCIStatementDataSet(owner) {}

TOCINestedDataSet::~TOCINestedDataSet() {
  Destroying();
  try {
    ReleaseCursor();
    Unlink();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  if (paramDataSet_ != nullptr) paramDataSet_->RemoveFreeNotification(this);
}

void TOCINestedDataSet::Notification(TComponent* component, TOperation operation) {
  TOCIStatementDataSet::Notification(component, operation);
  if (operation == opRemove && component == paramDataSet_) {
    // The query goes: nothing may be read through its parameter any more.
    try {
      Close();
      UnPrepare();
    } catch (const std::exception& error) {
      Application().ShowException(error);
    }
    paramDataSet_ = nullptr;
  }
}

void TOCINestedDataSet::Assign(TObject* source) {
  if (auto* param = dynamic_cast<TOciParam*>(source)) {
    auto* query = dynamic_cast<TOCICustomQuery*>(param->DataSet());
    SetParamDataSet(query);
    if (query != nullptr && query->ParamBindMode() == pbByNumber)
      SetParamName(QString::number(param->Index()));
    else
      SetParamName(param->Name());
    return;
  }
  if (auto* field = dynamic_cast<TDataSetField*>(source)) {
    SetDataSetField(field);
    return;
  }
  throw EConvertError(
      QStringLiteral("Cannot assign a %1 to a %2")
          .arg(source != nullptr ? source->ClassName() : QStringLiteral("nil"), ClassName()));
}

TOCIStatementDataSet* TOCINestedDataSet::ParentDataSet() const {
  if (paramDataSet_ != nullptr) return paramDataSet_;
  if (DataSetField() != nullptr)
    return dynamic_cast<TOCIStatementDataSet*>(DataSetField()->DataSet());
  return nullptr;
}

void TOCINestedDataSet::SetParamDataSet(TOCICustomQuery* value) {
  if (value == paramDataSet_) return;
  if (!IsLoading()) ReleaseCursor();
  TOCIStatementDataSet::SetDataSetField(nullptr);
  Unlink();
  if (paramDataSet_ != nullptr) paramDataSet_->RemoveFreeNotification(this);
  paramDataSet_ = value;
  if (value != nullptr) value->FreeNotification(this);
  Link();
}

void TOCINestedDataSet::SetParamName(const QString& value) {
  if (value == paramName_) return;
  if (!IsLoading()) ReleaseCursor();
  TOCIStatementDataSet::SetDataSetField(nullptr);
  Unlink();
  paramName_ = value;
  Link();
}

void TOCINestedDataSet::SetDataSetField(TDataSetField* value) {
  if (value == DataSetField()) return;
  if (!IsLoading()) ReleaseCursor();
  Unlink();
  if (paramDataSet_ != nullptr) paramDataSet_->RemoveFreeNotification(this);
  paramDataSet_ = nullptr;
  paramName_.clear();
  // The parent's database serves the cursor of its column.
  if (value != nullptr) {
    if (auto* parent = dynamic_cast<TOCIDataSet*>(value->DataSet())) {
      SetDatabaseName(parent->DatabaseName());
      SetTransactionManager(parent->TransactionManager());
    }
  }
  TOCIStatementDataSet::SetDataSetField(value);
}

void TOCINestedDataSet::Link() {
  if (paramDataSet_ == nullptr || paramName_.isEmpty()) return;
  paramDataSet_->RegisterNested(paramName_, this);
  // The query picks its rowset cursor again, now without this parameter.
  paramDataSet_->ReleaseCursor();
  SetDatabaseName(paramDataSet_->DatabaseName());
  SetTransactionManager(paramDataSet_->TransactionManager());
}

void TOCINestedDataSet::Unlink() {
  if (paramDataSet_ == nullptr || paramName_.isEmpty()) return;
  paramDataSet_->UnregisterNested(paramName_);
  if (!paramDataSet_->IsDestroying()) paramDataSet_->ReleaseCursor();
}

TOciParam* TOCINestedDataSet::SourceParam() const {
  if (paramDataSet_ == nullptr) return nullptr;
  if (paramDataSet_->ParamBindMode() == pbByNumber) {
    bool number = false;
    const int index = paramName_.toInt(&number);
    if (number)
      return index >= 0 && index < paramDataSet_->Params().Count()
                 ? paramDataSet_->Params().GetItem(index)
                 : nullptr;
  }
  return paramDataSet_->FindParam(paramName_);
}

void TOCINestedDataSet::CheckSource() const {
  if ((paramDataSet_ != nullptr && SourceParam() == nullptr) ||
      (paramDataSet_ == nullptr && DataSetField() == nullptr))
    OCIDBError(OCIMessage(141), this);
}

TOCIDeadCursor* TOCINestedDataSet::ParentCache() const {
  if (DataSetField() == nullptr) return nullptr;
  auto* parent = dynamic_cast<TOCIDataSet*>(DataSetField()->DataSet());
  return parent != nullptr ? dynamic_cast<TOCIDeadCursor*>(parent->RowCache()) : nullptr;
}

bool TOCINestedDataSet::SharesCursor() const {
  if (DataSetField() == nullptr) return false;
  auto* parent = dynamic_cast<TOCIDataSet*>(DataSetField()->DataSet());
  return parent != nullptr && parent->HasRowCache() && !parent->Unidirectional();
}

void TOCINestedDataSet::InternalPrepareStatement() {
  CheckSource();
  TOCICustomDatabase* db = GetDatabase();
  if (paramDataSet_ != nullptr) {
    // Opened by itself, the data set runs the query's block for a fresh cursor; switched on by
    // the query, the block has just run.
    if (!NestedGuard) {
      NestedGuard = true;
      try {
        paramDataSet_->Close();
        paramDataSet_->ExecSQL(0, 0);
      } catch (...) {
        NestedGuard = false;
        throw;
      }
      NestedGuard = false;
    }
    void* handle = reinterpret_cast<void*>(SourceParam()->AsHandle());
    ownStatement_.reset(TOCIStatement::CreateUsingHandle(db->Environment(), handle));
    ownStatement_->ErrorSender = this;
    statement_ = ownStatement_.get();
  } else {
    handedOverCursor_.reset();
    hasSource_ = false;
    sourceCache_ = nullptr;
    statement_ = nullptr;
    auto* parent = dynamic_cast<TOCIDataSet*>(DataSetField()->DataSet());
    TOCIDeadCursor* cache = ParentCache();
    if (parent != nullptr && cache != nullptr) {
      const bool browsing = parent->State() == dsBrowse || parent->State() == dsBlockRead;
      if ((parent->Active() || !cache->GetActive()) && browsing) {
        parent->UpdateCursorPos();
        if (!(parent->Bof() && parent->Eof()) && cache->HasCurrentRow()) {
          sourceRow_ = *cache->GetCurrentRow()->Bookmark();
          hasSource_ = true;
        }
      } else if (!parent->Active() && cache->GetActive()) {
        cache->First(false);
        if (!cache->Eof) {
          sourceRow_ = *cache->GetCurrentRow()->Bookmark();
          hasSource_ = true;
        }
      }
    }
    if (hasSource_) {
      sourceCache_ = cache;
      const sb4 column = DataSetField()->FieldNo();
      if (SharesCursor() && parent->State() != dsInsert) {
        if (auto* parked =
                static_cast<TParkedCursor*>(cache->GetFieldObject(&sourceRow_, column))) {
          // The row's rows were read before: take them back from the parent.
          cache->SetFieldObject(&sourceRow_, column, nullptr);
          std::unique_ptr<TParkedCursor> owned(parked);
          ownStatement_ = std::move(owned->statement);
          columns_ = std::move(owned->columns);
          handedOverCursor_ = std::move(owned->cursor);
          statement_ = ownStatement_.get();
        }
      }
      if (!handedOverCursor_) {
        void* address = nullptr;
        ub4 length = 0;
        void* handle = nullptr;
        if (cache->GetFieldAddress(&sourceRow_, column, length, address) && address != nullptr)
          std::memcpy(&handle, address, sizeof handle);
        if (handle != nullptr) {
          ownStatement_.reset(TOCIStatement::CreateUsingHandle(db->Environment(), handle));
          ownStatement_->ErrorSender = this;
          statement_ = ownStatement_.get();
        }
      }
    }
  }
  if (statement_ != nullptr) {
    FetchParams().SetToStatement(statement_);
    rowsetStatement_ = statement_;
  }
}

void TOCINestedDataSet::InternalFreeStatement() { ownStatement_.reset(); }

void TOCINestedDataSet::UnbindParams() {
  if (!hasSource_) return;
  hasSource_ = false;
  TOCIDeadCursor* cache = ParentCache();
  // Only the row cache the row was taken from, still open, keeps the rows for next time.
  if (!SharesCursor() || cache == nullptr || cache != sourceCache_ || !cache->GetActive() ||
      !cursor_ || !cursor_->GetActive() || sourceRow_.Block >= cache->BlockCount())
    return;
  const sb4 column = DataSetField()->FieldNo();
  try {
    if (cache->GetFieldObject(&sourceRow_, column) != nullptr) return;
    auto parked = std::make_unique<TParkedCursor>();
    cache->FreeObject = &TOCINestedDataSet::FreeParked;
    cache->SetFieldObject(&sourceRow_, column, parked.get());
    parked->statement = std::move(ownStatement_);
    parked->columns = std::move(columns_);
    parked->cursor = std::move(cursor_);
    parked.release();
  } catch (const std::exception& error) {
    Application().ShowException(error);
    return;
  }
  statement_ = nullptr;
  rowsetStatement_ = nullptr;
  sourceCache_ = nullptr;
}

void TOCINestedDataSet::InternalCloseCursor() {
  if (SharesCursor() && hasSource_) {
    // The row cache stays open for the parent to keep.
    if (TOCIUpdateObject* update = GetActualUpdateObject()) update->Disconnect();
    SetNestedActive(false);
  } else {
    TOCIStatementDataSet::InternalCloseCursor();
  }
  UnPrepare();
}

void TOCINestedDataSet::CalcRecordCount() { ScanRecordCount(); }

void TOCINestedDataSet::RestoreActive() {
  if (Active() != RememberedActive) SetActive(RememberedActive);
}

void TOCINestedDataSet::DataEvent(TDataEvent event, qintptr info) {
  if (event == deUpdateState && (State() == dsInactive || State() == dsBrowse) && !NestedGuard)
    RememberedActive = Active();
  if (event == deParentScroll) {
    NestedGuard = true;
    try {
      TDataSet* parent = ParentDataSet();
      const bool browsing =
          parent != nullptr && (parent->State() == dsBrowse || parent->State() == dsBlockRead);
      if (!browsing || parent->IsEmpty()) {
        Close();
      } else {
        DisableControls();
        try {
          Close();
          Open();
        } catch (const EAbort&) {
          // A row without a cursor (NULL) leaves the data set closed.
        } catch (...) {
          EnableControls();
          throw;
        }
        EnableControls();
      }
    } catch (...) {
      NestedGuard = false;
      throw;
    }
    NestedGuard = false;
  }
  try {
    TOCIStatementDataSet::DataEvent(event, info);
  } catch (const EOCINativeError& error) {
    // The parent moved on and the server dropped this cursor (fetch out of sequence).
    if (error.ErrorCount() > 0 && error.Errors(0).ErrorCode == 1002)
      Close();
    else
      throw;
  }
}

}  // namespace quarnel::oci
