#include "oracle_oci/oci_dataset.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "oracle_oci/filter_filters.h"
#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_streams.h"
#include "oracle_oci/oci_transaction.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/application.h"

namespace quarnel::oci {

// The info area behind the calculated fields of a record buffer.
struct TOCIDataSet::RecInfo {
  qint32 RecNo;
  quint8 UpdateStatus;
  quint8 BookmarkFlag;
  quint8 BufferMode;  // 0 shows the data row, 1 being edited, 2 new record
  quint8 Spare;
};
static_assert(sizeof(qint32) + 4 == 8);

namespace {

// Reads and writes of the buffer's leading bookmarks; buffers carry them unaligned.
TOCIBookmark ReadBookmark(const char* at) {
  TOCIBookmark b;
  std::memcpy(&b, at, sizeof b);
  return b;
}

bool IsTextField(TFieldType type) { return type == ftString || type == ftFixedChar; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Field definitions and type maps

void TOCIFieldDef::Assign(const TOCIFieldDef& source) {
  Name = source.Name;
  Nullable = source.Nullable;
  DataType = source.DataType;
  Size = source.Size;
  Scale = source.Scale;
  Precision = source.Precision;
  FieldNo = source.FieldNo;
}

TOCIFieldDefs::TOCIFieldDefs() : TCollection([](TCollection*) { return new TOCIFieldDef(); }) {}

TOCIFieldDef* TOCIFieldDefs::FindByFieldNo(int fieldNo) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->FieldNo == fieldNo) return Items(i);
  return nullptr;
}

TFieldType OCITypeToFieldType(TOCIVarDataType type) {
  switch (type) {
    case otUnknown:
      return ftUnknown;
    case otSmallInt:
      return ftSmallint;
    case otInteger:
      return ftInteger;
    case otFloat:
      return ftFloat;
    case otBCD:
      return ftBCD;
    case otNumber:
    case otString:
    case otROWID:
      return ftString;
    case otChar:
      return ftFixedChar;
    case otRaw:
      return ftVarBytes;
    case otDateTime:
      return ftDateTime;
    case otLong:
      return ftMemo;
    case otLongRaw:
      return ftBlob;
    case otCursor:
      return ftCursor;
    case otNestedDataSet:
      return ftDataSet;
    case otCLOB:
    case otCFile:
      return ftOraClob;
    case otBLOB:
    case otBFile:
      return ftOraBlob;
  }
  return ftUnknown;
}

TOCIVarDataType FieldTypeToOCIType(TFieldType type) {
  switch (type) {
    case ftString:
      return otString;
    case ftSmallint:
      return otSmallInt;
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      return otInteger;
    case ftFloat:
      return otFloat;
    case ftCurrency:
    case ftBCD:
      return otBCD;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return otDateTime;
    case ftBytes:
    case ftVarBytes:
      return otRaw;
    case ftBlob:
      return otLongRaw;
    case ftMemo:
      return otLong;
    case ftCursor:
      return otCursor;
    case ftFixedChar:
      return otChar;
    case ftDataSet:
      return otNestedDataSet;
    case ftOraBlob:
      return otBLOB;
    case ftOraClob:
      return otCLOB;
    default:
      return otUnknown;
  }
}

// ---------------------------------------------------------------------------------------------
// Construction

TOCIDataSet::TOCIDataSet(TComponent* owner)
    : TOCICustomWrappedDataSet(owner),
      fetchParams_(std::make_unique<TOCIFetchParams>(this)),
      dataFormat_(std::make_unique<TOCIDataFormat>(this)),
      filters_(std::make_unique<TOCIFilters>(this)),
      ociFieldDefs_(std::make_unique<TOCIFieldDefs>()) {
  filters_->OnApply = [this] { ActivateFilters(true, Active()); };
  filters_->ApplyingUpdates = [this] { return IsApplyingUpdates(); };
}

TOCIDataSet::~TOCIDataSet() {
  // Descendants release their cursors in their own destructors; this is the last guard.
  Destroying();
  try {
    Close();
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  if (transactionManager_ != nullptr) transactionManager_->RemoveFreeNotification(this);
  // The filters go with this object: their changes have nothing left to re-apply.
  filters_->OnApply = nullptr;
  filters_->ApplyingUpdates = nullptr;
}

void TOCIDataSet::Notification(TComponent* component, TOperation operation) {
  TOCICustomWrappedDataSet::Notification(component, operation);
  if (operation == opRemove && component == transactionManager_) transactionManager_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Database binding

TOCICustomDatabase* TOCIDataSet::GetDatabase() const {
  if (holdCount_ > 0 && database_ != nullptr) return database_;
  return TOCICustomDatabase::FindDatabase(databaseName_, this);
}

void TOCIDataSet::OpenDatabase() {
  if (holdCount_ == 0) {
    TOCICustomDatabase* db = TOCICustomDatabase::DatabaseByName(databaseName_, this);
    db->RegisterDataSet(this);
    database_ = db;
  }
  ++holdCount_;
}

void TOCIDataSet::CloseDatabase() {
  if (holdCount_ == 0) return;
  if (holdCount_ == 1) {
    TOCICustomDatabase* db = database_;
    database_ = nullptr;
    holdCount_ = 0;
    if (db != nullptr) db->UnRegisterDataSet(this);
    return;
  }
  --holdCount_;
}

void TOCIDataSet::SetDatabaseName(const QString& value) {
  if (ComponentState().testFlag(csReading)) {
    databaseName_ = value;
    return;
  }
  if (value == databaseName_) return;
  CheckInactive();
  if (holdCount_ > 0) OCIDBError(OCIMessage(101), this);
  databaseName_ = value;
  DataEvent(dePropertyChange, 0);
}

void TOCIDataSet::SetTransactionManager(TOCITransactionManager* value) {
  if (value == transactionManager_) return;
  ReleaseCursor();
  if (transactionManager_ != nullptr) transactionManager_->RemoveFreeNotification(this);
  transactionManager_ = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TOCIDataSet::AttachTransactionManager() {
  if (transactionManager_ == nullptr) return;
  transactionManager_->CheckDatabaseName(databaseName_);
  if (TOCICustomDatabase* db = GetDatabase()) db->SetTransactionManager(transactionManager_);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TOCIDataSet::SetUnidirectional(bool value) {
  if (value == Unidirectional()) return;
  TOCICustomWrappedDataSet::SetUnidirectional(value);
  if (value) fetchParams_->SetFetchAll(false);
}

void TOCIDataSet::SetReadOnly(bool value) {
  CheckInactive();
  readOnly_ = value;
}

void TOCIDataSet::SetFetchParams(const TOCIFetchParams* value) { fetchParams_->Assign(value); }

void TOCIDataSet::SetDataFormat(const TOCIDataFormat* value) { dataFormat_->Assign(value); }

void TOCIDataSet::SetFiltered(bool value) {
  TOCICustomWrappedDataSet::SetFiltered(value);
  filters_->DefaultFilter()->SetActive(value);
}

void TOCIDataSet::SetFilterText(const QString& value) {
  TOCICustomWrappedDataSet::SetFilterText(value);
  filters_->DefaultFilter()->SetText(value);
}

void TOCIDataSet::SetFilterOptions(TFilterOptions value) {
  TOCICustomWrappedDataSet::SetFilterOptions(value);
  filters_->DefaultFilter()->SetOptions(value);
}

void TOCIDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) {
  TOCICustomWrappedDataSet::SetOnFilterRecord(value);
  filters_->DefaultFilter()->SetOnFilterRecord(value);
}

// ---------------------------------------------------------------------------------------------
// Other operations

void TOCIDataSet::StartWait() const {
  if (TOCICustomDatabase* db = GetDatabase()) db->StartWait();
}

void TOCIDataSet::EndWait() const {
  if (TOCICustomDatabase* db = GetDatabase()) db->EndWait();
}

void TOCIDataSet::FetchAll() {
  CheckBrowseMode();
  StartWait();
  try {
    cursor_->FetchAll();
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
  CursorPosChanged();
}

void TOCIDataSet::OpenExact(qint32 count) {
  CheckInactive();
  fetchParams_->SetFetchExact(count);
  Open();
}

TOCIFieldDef* TOCIDataSet::GetFieldDef(int fieldNo) const {
  TOCIFieldDef* def = fieldNo > 0 ? ociFieldDefs_->FindByFieldNo(fieldNo) : nullptr;
  if (def == nullptr)
    DatabaseError(QString::fromLatin1(DBMessages::SFieldNotFound)
                      .arg(QStringLiteral("FieldNo=") + QString::number(fieldNo)),
                  this);
  return def;
}

namespace {
TField* FieldOfNumber(const TDataSet* ds, int fieldNo) {
  for (int i = 0; i < ds->FieldCount(); ++i)
    if (ds->Fields()[i]->FieldNo() == fieldNo) return ds->Fields()[i];
  DatabaseError(QString::fromLatin1(DBMessages::SFieldNotFound)
                    .arg(QStringLiteral("FieldNo=") + QString::number(fieldNo)),
                ds);
}
}  // namespace

QString TOCIDataSet::GetFieldOrigin(int fieldNo) const {
  if (fieldNo < 0) return FieldOfNumber(this, fieldNo)->FieldName();
  return GetFieldDef(fieldNo)->Name;
}

TOCIVarDataType TOCIDataSet::GetFieldVarType(int fieldNo) const {
  if (fieldNo < 0) return FieldTypeToOCIType(FieldOfNumber(this, fieldNo)->DataType());
  return GetFieldDef(fieldNo)->DataType;
}

qint32 TOCIDataSet::GetFieldSize(int fieldNo) const {
  if (fieldNo < 0) return FieldOfNumber(this, fieldNo)->Size();
  return GetFieldDef(fieldNo)->Size;
}

void TOCIDataSet::DoError(std::unique_ptr<Exception>& error) {
  if (OnError) OnError(this, error);
}

void TOCIDataSet::DoWarning(std::unique_ptr<Exception>& error) {
  if (OnWarning) OnWarning(this, error);
}

void TOCIDataSet::NeedsCalcFieldsForFilter(TField* field) {
  if (field != nullptr && (field->Calculated() || field->Lookup())) calcFilter_ = true;
}

void TOCIDataSet::ActivateFilters(bool goFirst, bool activate) {
  if (ComponentState().testFlag(csReading)) return;
  bool compiled = false;
  for (int i = 0; i < filters_->Count(); ++i) {
    TOCIFilter* item = filters_->Items(i);
    if (activate && item->Active()) {
      item->Prepare();
      if (item->Prepared()) {
        compiled = true;
        if (item->Expression() != nullptr && item->Expression()->NeedsCalcFields())
          calcFilter_ = true;
      }
    } else if (!activate) {
      item->Unprepare();
    }
  }
  if (cursor_) {
    if (compiled) {
      cursor_->OnFilterRecord = [this](TOCICursor*, bool& accept) { accept = FilterTest(); };
    } else {
      calcFilter_ = false;
      cursor_->OnFilterRecord = nullptr;
    }
  }
  if (goFirst && activate && !locating_ && Active()) First();
}

bool TOCIDataSet::FilterTest() {
  TRecordBuffer saveRecord = filterRecord_;
  filterRecord_ = reinterpret_cast<TRecordBuffer>(cursor_->GetCurrentRow());
  TDataSetState saveState = SetTempState(dsFilter);
  bool accept = false;
  try {
    if (calcFilter_ && tempBuffer_ != nullptr) {
      std::memcpy(tempBuffer_ + bookmarkSize_, filterRecord_, sizeof(TOCIBookmark));
      Info(tempBuffer_).BufferMode = 0;
      GetCalcFields(tempBuffer_);
    }
    accept = filters_->AcceptRecord();
  } catch (...) {
    RestoreState(saveState);
    filterRecord_ = saveRecord;
    throw;
  }
  RestoreState(saveState);
  filterRecord_ = saveRecord;
  return accept;
}

// ---------------------------------------------------------------------------------------------
// Record buffers

TOCIDataSet::RecInfo& TOCIDataSet::Info(TRecordBuffer buffer) const {
  return *reinterpret_cast<RecInfo*>(buffer + infoOffset_);
}

void TOCIDataSet::SetBufferMode(TRecordBuffer buffer, quint8 mode) const {
  Info(buffer).BufferMode = mode;
}

const TOCIBookmark* TOCIDataSet::RecordBookmark(TRecordBuffer buffer) const {
  return reinterpret_cast<const TOCIBookmark*>(buffer + bookmarkSize_);
}

TRecordBuffer TOCIDataSet::ActiveRecordBuffer() const {
  switch (State()) {
    case dsBrowse:
    case dsBlockRead:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
      return ActiveBuffer();
    case dsCalcFields:
      return lookupBuffer_ != nullptr ? lookupBuffer_ : CalcBuffer();
    case dsFilter:
      return filterRecord_;
    case dsNewValue:
    case dsOldValue: {
      if (!cursor_ || ActiveBuffer() == nullptr) return nullptr;
      TOCIBookmark at = ReadBookmark(ActiveBuffer() + bookmarkSize_);
      const TOCIBookmark* from = &at;
      TOCIBookmark current;
      if (cursor_->Applying) {
        TOCIRowHeader* row = cursor_->GetCurrentRow();
        if (row == nullptr) return nullptr;
        current = *row->Bookmark();
        from = &current;
      }
      TOCIRowHeader* row =
          State() == dsNewValue ? cursor_->GetNewValuesRow(from) : cursor_->GetOldValuesRow(from);
      return reinterpret_cast<TRecordBuffer>(row);
    }
    default:
      return nullptr;
  }
}

const TOCIBookmark* TOCIDataSet::BufferRow(TRecordBuffer buffer) const {
  const TDataSetState s = State();
  if (!Active() || s == dsFilter || s == dsNewValue || s == dsOldValue)
    return reinterpret_cast<const TOCIBookmark*>(buffer);
  // Row headers stand in for buffers in the states above; only real buffers have an info area.
  const quint8 mode = Info(buffer).BufferMode;
  if (mode == 1 || mode == 2) return reinterpret_cast<const TOCIBookmark*>(buffer);
  return RecordBookmark(buffer);
}

TRecordBuffer TOCIDataSet::AllocRecordBuffer() {
  auto* buffer = new char[static_cast<size_t>(bufferSize_)]();
  try {
    TOCIRowHeader* row = cursor_->AllocBuffer();
    std::memcpy(buffer, row->Bookmark(), sizeof(TOCIBookmark));
  } catch (...) {
    delete[] buffer;
    throw;
  }
  return buffer;
}

void TOCIDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  if (buffer == nullptr) return;
  if (cursor_) {
    try {
      TOCIBookmark own = ReadBookmark(buffer);
      cursor_->FreeRow(&own);
    } catch (const std::exception& error) {
      Application().ShowException(error);
    }
  }
  delete[] buffer;
  buffer = nullptr;
}

void TOCIDataSet::InternalInitRecord(TRecordBuffer buffer) {
  TOCIBookmark own = ReadBookmark(buffer);
  cursor_->ClearBuffer(&own);
  std::memset(buffer + bookmarkSize_, 0, static_cast<size_t>(bookmarkSize_));
  std::memset(buffer + recordSize_, 0, static_cast<size_t>(bufferSize_ - recordSize_));
}

void TOCIDataSet::InitRecord(TRecordBuffer buffer) {
  TOCICustomWrappedDataSet::InitRecord(buffer);
  RecInfo& info = Info(buffer);
  info.RecNo = -1;
  info.UpdateStatus = usInserted;
  info.BookmarkFlag = bfInserted;
  info.BufferMode = 2;
}

void TOCIDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(buffer + recordSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

TBookmarkFlag TOCIDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(Info(buffer).BookmarkFlag);
}

void TOCIDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  Info(buffer).BookmarkFlag = value;
}

void TOCIDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, buffer + bookmarkSize_, static_cast<size_t>(bookmarkSize_));
}

void TOCIDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + bookmarkSize_, data, static_cast<size_t>(bookmarkSize_));
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

// A failure here is followed by CloseCursor, which lets go of the database.
void TOCIDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery && BeforeDescribe) BeforeDescribe(this);
  OpenDatabase();
  if (infoQuery)
    InternalDescribe();
  else
    InternalOpenCursor();
  TOCICustomWrappedDataSet::OpenCursor(infoQuery);
}

void TOCIDataSet::CloseCursor() {
  try {
    TOCICustomWrappedDataSet::CloseCursor();
  } catch (...) {
    CloseDatabase();
    InternalCloseCursor();
    throw;
  }
  CloseDatabase();
  InternalCloseCursor();
}

void TOCIDataSet::InternalOpen() {
  ApplyCachedUpdatesMode(cachedUpdates_, cachedUpdatesArea_);
  InternalInitFieldDefs();
  FieldDefs().SetUpdated(true);
  if (DefaultFields()) CreateFields();
  BindFields(true);
  SetKeyFieldsAndOrigins();
  bookmarkSize_ = cursor_->GetBookmarkSize();
  SetBookmarkSize(bookmarkSize_);
  recordSize_ = bookmarkSize_ * 2;
  // The info area is read in place, so it starts on its own alignment whatever the calculated
  // fields take.
  constexpr int kInfoAlign = int(alignof(RecInfo));
  infoOffset_ = (recordSize_ + CalcFieldsSize() + kInfoAlign - 1) / kInfoAlign * kInfoAlign;
  bufferSize_ = infoOffset_ + 8;
  tempBuffer_ = AllocRecordBuffer();
  calcFilter_ = false;
  ActivateFilters(false, true);
  InternalFirst();
  BindApplyEvents();
  cursor_->LockDirection();
  CompileExpressions();
  ++UsageCounter;
}

void TOCIDataSet::InternalClose() {
  FreeExpressions();
  ActivateFilters(false, false);
  if (cursor_) cursor_->OnFilterRecord = nullptr;
  exactCount_ = -1;
  FreeRecordBuffer(tempBuffer_);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
}

void TOCIDataSet::DoAfterOpen() {
  if (recordCountMode_ == cmExactOnOpen) RecordCount();
  TOCICustomWrappedDataSet::DoAfterOpen();
}

bool TOCIDataSet::IsCursorOpen() const { return cursor_ != nullptr && cursor_->GetActive(); }

void TOCIDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  rowidFieldNo_ = -1;
  hasLob_ = false;
  for (int i = 0; i < ociFieldDefs_->Count(); ++i) {
    const TOCIFieldDef* def = ociFieldDefs_->Items(i);
    QString name = def->Name;
    for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n)
      name = def->Name + u'_' + QString::number(n);
    int size = 0;
    int precision = 0;
    switch (def->DataType) {
      case otBCD:
      case otNumber:
        size = def->Size;
        precision = def->Precision;
        break;
      case otString:
      case otChar:
      case otRaw:
      case otLong:
      case otLongRaw:
        size = def->Size;
        break;
      case otCLOB:
      case otBLOB:
      case otCFile:
      case otBFile:
        size = def->Size;
        hasLob_ = true;
        break;
      case otROWID:
        size = 18;
        if (rowidFieldNo_ == -1) rowidFieldNo_ = def->FieldNo;
        break;
      default:
        break;
    }
    TFieldDef* fd = FieldDefs().AddFieldDef();
    fd->SetFieldNo(def->FieldNo);
    fd->SetName(name);
    fd->SetDataType(OCITypeToFieldType(def->DataType));
    fd->SetSize(size);
    fd->SetPrecision(precision);
    fd->SetRequired(!def->Nullable);
    if (def->DataType == otChar) fd->SetAttributes(fd->Attributes() | faFixed);
  }
}

void TOCIDataSet::SetKeyFieldsAndOrigins() {
  keyFields_.clear();
  TField* rowid = nullptr;
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    const bool data = field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc;
    if (data && field->Origin().isEmpty() && field->FieldNo() > 0)
      field->SetOrigin(GetFieldOrigin(field->FieldNo()));
    if (data && field->FieldNo() == rowidFieldNo_) rowid = field;
    const TFieldType type = field->DataType();
    if (type == ftBytes || type == ftVarBytes || field->IsBlob() || type == ftADT ||
        type == ftArray || type == ftReference || type == ftDataSet)
      continue;
    if (field->ProviderFlags().testFlag(pfInKey)) {
      if (!keyFields_.isEmpty()) keyFields_ += u';';
      keyFields_ += field->FieldName();
    }
  }
  if (keyFields_.isEmpty() && rowidFieldNo_ != -1 && rowid != nullptr) {
    TProviderFlags flags = rowid->ProviderFlags();
    flags.setFlag(pfInKey, true);
    flags.setFlag(pfInUpdate, false);
    rowid->SetProviderFlags(flags);
    rowid->SetReadOnly(true);
    keyFields_ = rowid->FieldName();
  }
}

void TOCIDataSet::InternalHandleException() {
  try {
    throw;
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading records

TGetResult TOCIDataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool doCheck) {
  StartWait();
  TGetResult result = grError;
  try {
    if (getMode == gmNext)
      cursor_->Move(1);
    else if (getMode == gmPrior)
      cursor_->Move(-1);
    if (cursor_->Eof) {
      result = grEOF;
    } else if (cursor_->Bof) {
      result = grBOF;
    } else {
      TOCIBookmark own = ReadBookmark(buffer);
      TOCIBookmark bookmark;
      ub1 state = 0;
      sb4 recNo = 0;
      cursor_->LinkBuffer(&own, bookmark, state, recNo);
      std::memcpy(buffer + bookmarkSize_, &bookmark, sizeof bookmark);
      RecInfo& info = Info(buffer);
      info.RecNo = recNo;
      info.UpdateStatus = state == rsNewInserted  ? usInserted
                          : state == rsNewUpdated ? usModified
                          : state == rsNewDeleted ? usDeleted
                                                  : usUnmodified;
      info.BookmarkFlag = bfCurrent;
      info.BufferMode = 0;
      GetCalcFields(buffer);
      result = grOK;
    }
  } catch (...) {
    EndWait();
    if (doCheck) throw;
    return grError;
  }
  EndWait();
  return result;
}

bool TOCIDataSet::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  try {
    TOCIBookmark own = ReadBookmark(buffer);
    TOCIBookmark bookmark;
    ub1 state = 0;
    sb4 recNo = 0;
    cursor_->LinkBuffer(&own, bookmark, state, recNo);
    std::memcpy(buffer + bookmarkSize_, &bookmark, sizeof bookmark);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void TOCIDataSet::Resync(TResyncMode mode) {
  if (Active()) cursor_->Move(0);
  TOCICustomWrappedDataSet::Resync(mode);
}

int TOCIDataSet::RecordCount() const {
  auto* self = const_cast<TOCIDataSet*>(this);
  if (BeforeRecordCount) BeforeRecordCount(self);
  int result = 0;
  switch (recordCountMode_) {
    case cmFetched:
      CheckActive();
      result = cursor_->GetRecordCount();
      break;
    case cmExactOnOpen:
      if (exactCount_ == -1) self->ComputeExactCount();
      result = exactCount_;
      break;
    case cmExactAllways:
      self->ComputeExactCount();
      result = exactCount_;
      break;
  }
  if (AfterRecordCount) AfterRecordCount(self);
  return result;
}

void TOCIDataSet::ComputeExactCount() {
  if (IsSequenced())
    CalcRecordCount();
  else
    ScanRecordCount();
}

void TOCIDataSet::ScanRecordCount() {
  exactCount_ = 0;
  if (!Active() || !cursor_->HasCurrentRow()) return;
  const TOCIBookmark remembered = *cursor_->GetCurrentRow()->Bookmark();
  try {
    cursor_->First(false);
    while (!cursor_->Eof) {
      ++exactCount_;
      cursor_->Move(1);
    }
  } catch (...) {
    cursor_->GotoBookmark(&remembered);
    throw;
  }
  cursor_->GotoBookmark(&remembered);
}

int TOCIDataSet::RecNo() const {
  CheckActive();
  if (State() == dsFilter) return cursor_->GetRecNo();
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  if (buffer == nullptr) return -1;
  return Info(buffer).RecNo;
}

void TOCIDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value == RecNo()) return;
  try {
    DoBeforeScroll();
    cursor_->SetRecNo(value);
    Resync(rmCenter);
    DoAfterScroll();
  } catch (const std::exception&) {
  }
}

void TOCIDataSet::InternalFirst() {
  StartWait();
  try {
    cursor_->First(true);
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
}

void TOCIDataSet::InternalLast() {
  StartWait();
  try {
    cursor_->Last(true);
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
}

void TOCIDataSet::InternalGotoBookmark(const void* bookmark) {
  TOCIBookmark b;
  std::memcpy(&b, bookmark, sizeof b);
  cursor_->GotoBookmark(&b);
}

void TOCIDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  InternalGotoBookmark(buffer + bookmarkSize_);
}

int TOCIDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.isEmpty() && bookmark2.isEmpty()) return 0;
  if (bookmark2.isEmpty()) return -1;
  if (bookmark1.isEmpty()) return 1;
  TOCIBookmark a = ReadBookmark(bookmark1.constData());
  TOCIBookmark b = ReadBookmark(bookmark2.constData());
  return cursor_->CompareBookmarks(&a, &b);
}

bool TOCIDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!Active()) return false;
  CursorPosChanged();
  if (bookmark.size() < static_cast<qsizetype>(sizeof(TOCIBookmark))) return false;
  TOCIBookmark b = ReadBookmark(bookmark.constData());
  return cursor_->BookmarkValid(&b);
}

bool TOCIDataSet::IsSequenced() {
  return !filters_->AnyActive() && Active() && cursor_->VisibleStates == DefaultVisibleStates;
}

TUpdateStatus TOCIDataSet::UpdateStatus() const {
  if (!cachedUpdates_) return usUnmodified;
  TRecordBuffer buffer = State() == dsCalcFields ? CalcBuffer() : ActiveBuffer();
  if (buffer == nullptr) return usUnmodified;
  return static_cast<TUpdateStatus>(Info(buffer).UpdateStatus);
}

bool TOCIDataSet::GetCanModify() const {
  return Active() && (OnUpdateRecord || GetActualUpdateObject() != nullptr) && !readOnly_;
}

// ---------------------------------------------------------------------------------------------
// Field data

bool TOCIDataSet::DataFieldInBuffer(int fieldNo, TRecordBuffer recBuf, void* buffer, int maxChars) {
  const TOCIBookmark* row = BufferRow(recBuf);
  // Text fields hold UTF-16 in the platform's buffers; the row cache holds the client's bytes.
  TOCIVariable* variable = cursor_->GetVariable(fieldNo);
  const TOCIVarDataType type = variable->DataType();
  const bool text = type == otString || type == otChar || type == otNumber || type == otROWID;
  ub4 length = 0;
  if (!text || buffer == nullptr) return cursor_->GetFieldData(row, fieldNo, buffer, length);
  // A value in one piece never exceeds the column's size; only long values need their length.
  if (variable->PieceWise() || variable->DataSize() <= 0) {
    void* address = nullptr;
    cursor_->GetFieldAddress(row, fieldNo, length, address);
  }
  const size_t need = std::max<size_t>(length, static_cast<size_t>(variable->DataSize())) + 1;
  if (fieldScratch_.size() < need) fieldScratch_.resize(need);
  if (!cursor_->GetFieldData(row, fieldNo, fieldScratch_.data(), length)) return false;
  // The platform's buffer holds the field's size in characters and a terminating zero.
  auto* out = static_cast<char16_t*>(buffer);
  if (ClientTextIsUtf8()) {
    const QString value = QString::fromUtf8(fieldScratch_.data(), static_cast<qsizetype>(length));
    qsizetype n = value.size();
    if (maxChars >= 0 && n > maxChars) n = maxChars;
    std::memcpy(out, value.utf16(), static_cast<size_t>(n) * sizeof(char16_t));
    out[n] = 0;
    return true;
  }
  if (maxChars >= 0 && length > static_cast<ub4>(maxChars)) length = static_cast<ub4>(maxChars);
  static const auto highHalf = [] {
    std::array<char16_t, 128> table{};
    for (int b = 0; b < 128; ++b)
      table[static_cast<size_t>(b)] =
          CodePageToChar(TCodePage::Cp1251, static_cast<unsigned char>(0x80 + b)).unicode();
    return table;
  }();
  const auto* bytes = reinterpret_cast<const unsigned char*>(fieldScratch_.data());
  for (ub4 i = 0; i < length; ++i) {
    const unsigned char b = bytes[i];
    out[i] = b < 0x80 ? static_cast<char16_t>(b) : highHalf[b - 0x80];
  }
  out[length] = 0;
  return true;
}

bool TOCIDataSet::GetFieldData(int fieldNo, void* buffer) {
  const TField* field = FieldByNumber(fieldNo);
  return ReadDataField(fieldNo, buffer, field != nullptr ? field->Size() : -1);
}

bool TOCIDataSet::ReadDataField(int fieldNo, void* buffer, int maxChars) {
  TRecordBuffer recBuf = ActiveRecordBuffer();
  if (recBuf == nullptr) return false;
  try {
    return DataFieldInBuffer(fieldNo, recBuf, buffer, maxChars);
  } catch (const std::exception&) {
    if (BlockReadSize() > 0) return false;
    throw;
  }
}

bool TOCIDataSet::GetFieldData(TField* field, void* buffer) {
  if (field->FieldNo() > 0) return ReadDataField(field->FieldNo(), buffer, field->Size());
  TRecordBuffer recBuf = State() == dsFilter ? tempBuffer_ : ActiveRecordBuffer();
  if (recBuf == nullptr) return false;
  switch (State()) {
    case dsBrowse:
    case dsEdit:
    case dsInsert:
    case dsCalcFields:
    case dsFilter:
    case dsBlockRead:
      return GetCalcFieldData(field, recBuf, recordSize_, buffer);
    default:
      return true;
  }
}

void TOCIDataSet::SetFieldData(TField* field, const void* buffer) {
  TRecordBuffer recBuf = State() == dsFilter ? tempBuffer_ : ActiveRecordBuffer();
  const TDataSetState s = State();
  if (field->FieldNo() < 1) {
    if (!IsWriteMode(s) || recBuf == nullptr)
      DatabaseError(QString::fromLatin1(DBMessages::SNotEditing), this);
    SetCalcFieldData(field, recBuf, recordSize_, buffer);
  } else {
    if (!IsWriteMode(s) || s == dsCalcFields || recBuf == nullptr)
      DatabaseError(QString::fromLatin1(DBMessages::SNotEditing), this);
    if (field->ReadOnly() && s != dsSetKey && s != dsFilter && s != dsNewValue)
      DatabaseError(QString::fromLatin1(DBMessages::SFieldReadOnly).arg(field->DisplayName()),
                    this);
    if (IsEditMode(s)) ValidateField(field, buffer);
    if (field->FieldKind() != fkInternalCalc) {
      const TOCIBookmark* row = BufferRow(recBuf);
      if (IsTextField(field->DataType()) && buffer != nullptr) {
        const QString text = QString::fromUtf16(static_cast<const char16_t*>(buffer));
        const QByteArray bytes = ValueToClientText(text, field->DisplayName());
        cursor_->SetFieldData(row, field->FieldNo(), bytes.constData(),
                              static_cast<sb4>(bytes.size()));
      } else {
        cursor_->SetFieldData(row, field->FieldNo(), buffer, -1);
      }
    }
  }
  if (s != dsCalcFields && s != dsFilter && s != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

void TOCIDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
  if (field->DataType() == ftBCD) {
    std::memcpy(dest, source, 8);
    return;
  }
  TOCICustomWrappedDataSet::DataConvert(field, source, dest, toNative);
}

std::unique_ptr<TStream> TOCIDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  switch (GetFieldVarType(field->FieldNo())) {
    case otString:
    case otChar:
    case otRaw:
    case otLong:
    case otLongRaw:
    case otROWID:
      return WrapTextStream(field, std::make_unique<TOCILongStream>(field, mode), mode);
    case otCLOB:
    case otBLOB:
      return WrapTextStream(field, std::make_unique<TOCIILOBStream>(field, mode), mode);
    case otCFile:
    case otBFile:
      return WrapTextStream(field, std::make_unique<TOCIFILEStream>(field, mode), mode);
    default:
      OCIDBErrorFmt(OCIMessage(120), {field->DisplayName()}, this);
  }
}

// ---------------------------------------------------------------------------------------------
// Searching

bool TOCIDataSet::LocateSearch(const QString& keyFields, const Variant& keyValues,
                               TLocateOptions options) {
  CheckBrowseMode();
  StartWait();
  CursorPosChanged();
  locating_ = true;
  TOCIFilter* item = filters_->LookupFilter();
  bool found = false;
  try {
    item->SetLookupCondition(keyFields, keyValues, options);
    item->SetActive(true);
    ActivateFilters(false, true);
    cursor_->First(false);
    found = !cursor_->Eof && !cursor_->Bof;
  } catch (...) {
    item->SetActive(false);
    locating_ = false;
    ActivateFilters(false, true);
    EndWait();
    throw;
  }
  item->SetActive(false);
  locating_ = false;
  ActivateFilters(false, true);
  EndWait();
  return found;
}

bool TOCIDataSet::Locate(const QString& keyFields, const Variant& keyValues,
                         TLocateOptions options) {
  DoBeforeScroll();
  const bool found = LocateSearch(keyFields, keyValues, options);
  if (found) {
    Resync(TResyncMode(rmCenter) | rmExact);
    DoAfterScroll();
  }
  return found;
}

Variant TOCIDataSet::Lookup(const QString& keyFields, const Variant& keyValues,
                            const QString& resultFields) {
  Variant result = Variant::Null();
  if (!LocateSearch(keyFields, keyValues, {})) return result;
  TDataSetState saveState = SetTempState(dsCalcFields);
  lookupBuffer_ = tempBuffer_;
  try {
    GetRecord(tempBuffer_, gmCurrent, true);
    result = FieldValues(resultFields);
  } catch (...) {
    lookupBuffer_ = nullptr;
    RestoreState(saveState);
    throw;
  }
  lookupBuffer_ = nullptr;
  RestoreState(saveState);
  return result;
}

bool TOCIDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  StartWait();
  bool found = false;
  try {
    DoBeforeScroll();
    UpdateCursorPos();
    CursorPosChanged();
    locating_ = true;
    const bool oldFiltered = Filtered();
    SetFiltered(true);
    try {
      if (goForward) {
        if (restart)
          cursor_->First(false);
        else
          cursor_->Move(1);
      } else if (restart) {
        cursor_->Last(false);
      } else {
        cursor_->Move(-1);
      }
    } catch (...) {
      SetFiltered(oldFiltered);
      locating_ = false;
      throw;
    }
    SetFiltered(oldFiltered);
    locating_ = false;
    if (!cursor_->Eof && !cursor_->Bof) {
      Resync(rmCenter);
      found = true;
      DoAfterScroll();
    }
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
  return found;
}

void TOCIDataSet::InternalRefresh() {
  StartWait();
  std::vector<TField*> keys;
  Variant values;
  try {
    if (!keyFields_.isEmpty()) {
      GetFieldList(keys, keyFields_);
      values = FieldValues(keyFields_);
    }
    DisableControls();
    try {
      Close();
      Open();
      if (!keyFields_.isEmpty() && !values.IsNull() && !values.IsEmpty() &&
          LocateSearch(keyFields_, values, {})) {
        // LocateSearch stands on the row.
      } else {
        cursor_->First(false);
      }
    } catch (const EAbort&) {
    }
  } catch (...) {
    EnableControls();
    EndWait();
    throw;
  }
  EnableControls();
  EndWait();
}

}  // namespace quarnel::oci
