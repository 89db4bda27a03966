#include "platform/db/dataset.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

using namespace DBMessages;

void DatabaseError(const QString& message, const TComponent* component) {
  if (component && !component->Name().isEmpty())
    throw EDatabaseError(component->Name() + QStringLiteral(": ") + message);
  throw EDatabaseError(message);
}

// ---------------------------------------------------------------------------------------------
// TDataSet: construction, opening, closing

TDataSet::TDataSet(TComponent* owner)
    : TComponent(owner),
      fields_(std::make_unique<TFields>(this)),
      fieldDefs_(std::make_unique<TFieldDefs>(this)) {}

TDataSet::~TDataSet() {
  // The cursor is gone by now: descendants close in their own destructors, because closing
  // needs their virtual operations. Only the links are undone here.
  Destroying();
  Q_ASSERT(bufListSize_ == 0);
  std::vector<TDataSource*> sources;
  sources.swap(dataSources_);
  for (TDataSource* source : sources) {
    source->dataSet_ = nullptr;
    source->RemoveFreeNotification(this);
    source->UpdateState();
  }
  if (dataSetField_ != nullptr && dataSetField_->nestedDataSet_ == this) {
    dataSetField_->nestedDataSet_ = nullptr;
    dataSetField_->linked_ = false;
    if (dataSetField_->nestedParent_ != nullptr)
      dataSetField_->nestedParent_->RemoveNestedDataSet(this);
    dataSetField_->nestedParent_ = nullptr;
  }
  // Data sets that follow a field of this one lose their field.
  for (TDataSet* nested : nestedDataSets_) {
    TDataSetField* field = nested->dataSetField_;
    if (field == nullptr || field->nestedParent_ != this) continue;
    field->nestedDataSet_ = nullptr;
    field->nestedParent_ = nullptr;
    field->linked_ = false;
    nested->dataSetField_ = nullptr;
  }
  // Fields that outlive the data set (persistent fields of another owner) are only detached;
  // default fields are owned by this data set and die with it.
  for (int i = fields_->Count() - 1; i >= 0; --i) fields_->Fields(i)->dataSet_ = nullptr;
}

void TDataSet::Loaded() {
  TComponent::Loaded();
  try {
    if (streamedActive_) SetActive(true);
  } catch (...) {
    if (IsDesigning())
      InternalHandleException();
    else
      throw;
  }
}

void TDataSet::SetActive(bool value) {
  if (ComponentState().testFlag(csReading)) {
    streamedActive_ = value;
    return;
  }
  if (Active() == value) return;
  if (value) {
    DoBeforeOpen();
    try {
      OpenCursor(false);
    } catch (...) {
      if (state_ != dsOpening) {
        try {
          OpenCursorComplete();
        } catch (...) {
        }
      }
      throw;
    }
    if (state_ != dsOpening) OpenCursorComplete();
  } else {
    if (!IsDestroying()) DoBeforeClose();
    SetState(dsInactive);
    CloseCursor();
    if (!IsDestroying()) DoAfterClose();
  }
}

void TDataSet::OpenCursor(bool infoQuery) {
  if (infoQuery)
    InternalInitFieldDefs();
  else if (state_ != dsOpening)
    DoInternalOpen();
}

void TDataSet::DoInternalOpen() {
  defaultFields_ = fields_->Count() == 0;
  InternalOpen();
  internalOpenComplete_ = true;
  UpdateBufferCount();
  bof_ = true;
}

void TDataSet::OpenCursorComplete() {
  if (internalOpenComplete_) {
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty()) DoAfterScroll();
  } else {
    SetState(dsInactive);
    CloseCursor();
  }
}

void TDataSet::CloseCursor() {
  blockReadSize_ = 0;
  internalOpenComplete_ = false;
  FreeFieldBuffers();
  ClearBuffers();
  SetBufListSize(0);
  InternalClose();
  bufferCount_ = 0;
  defaultFields_ = false;
}

void TDataSet::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
  } else {
    try {
      OpenCursor(true);
    } catch (...) {
      CloseCursor();
      throw;
    }
    CloseCursor();
  }
}

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError(QString::fromLatin1(SDataSetClosed), this);
}

void TDataSet::CheckInactive() const {
  if (Active()) {
    if (ComponentState().testFlag(csUpdating))
      const_cast<TDataSet*>(this)->Close();
    else
      DatabaseError(QString::fromLatin1(SDataSetOpen), this);
  }
}

void TDataSet::CheckCanModify() const {
  if (!GetCanModify()) DatabaseError(QString::fromLatin1(SDataSetReadOnly), this);
}

void TDataSet::InternalHandleException() {}

void TDataSet::SetState(TDataSetState value) {
  if (state_ != value) {
    state_ = value;
    modified_ = false;
    DataEvent(deUpdateState, 0);
  }
}

TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState result = state_;
  state_ = value;
  ++disableCount_;
  modified_ = false;
  return result;
}

void TDataSet::RestoreState(TDataSetState value) {
  state_ = value;
  --disableCount_;
  modified_ = false;
}

// ---------------------------------------------------------------------------------------------
// Fields

void TDataSet::CreateFields() {
  for (int i = 0; i < fieldDefs_->Count(); ++i) {
    TFieldDef* def = fieldDefs_->Items(i);
    if (def->DataType() != ftUnknown && !def->Attributes().testFlag(faHiddenCol) &&
        DefaultFieldClass(def->DataType()) != nullptr)
      def->CreateField(this);
  }
}

void TDataSet::DestroyFields() { fields_->Clear(); }

namespace {

// A text field's kind as the users read it, with the kind's own name.
QString TextKindName(TFieldType type) {
  const bool longText = type == ftMemo || type == ftFmtMemo || type == ftOraClob;
  return (longText ? QStringLiteral("длинный текст (") : QStringLiteral("строка (")) +
         FieldTypeDisplayName(type) + u')';
}

}  // namespace

void TDataSet::CheckFieldCompatibility(TField* field, TFieldDef* fieldDef) {
  auto mismatch = [&] {
    DatabaseError(QString::fromLatin1(SFieldTypeMismatch)
                      .arg(field->DisplayName(), FieldTypeDisplayName(field->DataType()),
                           FieldTypeDisplayName(fieldDef->DataType())),
                  this);
  };
  if (field->DataType() != fieldDef->DataType()) {
    // Kinds that share a field class and a buffer form are compatible.
    auto family = [](TFieldType t) {
      switch (t) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
          return 1;
        case ftInteger:
        case ftAutoInc:
          return 2;
        case ftMemo:
        case ftFmtMemo:
        case ftOraClob:
          return 3;
        case ftBlob:
        case ftGraphic:
        case ftTypedBinary:
        case ftOraBlob:
        case ftParadoxOle:
        case ftDBaseOle:
          return 4;
        case ftFloat:
        case ftCurrency:
          return 5;
        case ftBCD:
        case ftFMTBcd:
          return 6;
        case ftDateTime:
        case ftTimeStamp:
          return 7;
        default:
          return 100 + int(t);
      }
    };
    const int stored = family(field->DataType()), current = family(fieldDef->DataType());
    // A column whose text became long text or back since its field was stored (its query's
    // text edited): the author is told in the users' words which field to make anew.
    if ((stored == 1 && current == 3) || (stored == 3 && current == 1))
      DatabaseError(
          QStringLiteral("Поле '%1' сохранено как %2, а столбец теперь %3: тип столбца изменился. "
                         "Удалите поле из списка полей и добавьте его заново.")
              .arg(field->DisplayName(), TextKindName(field->DataType()),
                   TextKindName(fieldDef->DataType())),
          this);
    if (stored != current) mismatch();
  }
  switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftBytes:
    case ftVarBytes:
      if (field->Size() != fieldDef->Size())
        DatabaseError(QString::fromLatin1(SFieldSizeMismatch)
                          .arg(field->DisplayName())
                          .arg(field->Size())
                          .arg(fieldDef->Size()),
                      this);
      break;
    default:
      break;
  }
}

void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  blobFieldCount_ = 0;
  internalCalcFields_ = false;
  for (int i = 0; i < fields_->Count(); ++i) {
    TField* field = fields_->Fields(i);
    if (binding) {
      if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup) {
        field->fieldNo_ = -1;
        field->offset_ = calcFieldsSize_;
        calcFieldsSize_ += field->DataSize() + 1;
      } else {
        TFieldDef* def = nullptr;
        int index = fieldDefs_->IndexOf(field->FieldName());
        if (index < 0)
          DatabaseError(QString::fromLatin1(SFieldNotFound).arg(field->DisplayName()), this);
        def = fieldDefs_->Items(index);
        if (field->FieldKind() == fkInternalCalc) {
          field->fieldNo_ = def->FieldNo();
          internalCalcFields_ = true;
        } else {
          CheckFieldCompatibility(field, def);
          field->fieldNo_ = def->FieldNo();
        }
        if (field->IsBlob()) ++blobFieldCount_;
      }
      field->Bind(true);
    } else {
      field->Bind(false);
      field->fieldNo_ = 0;
    }
  }
}

void TDataSet::GetFieldList(std::vector<TField*>& list, const QString& fieldNames) const {
  list.clear();
  for (const QString& name : SplitFieldNames(fieldNames)) list.push_back(FieldByName(name));
}

void TDataSet::GetFieldNames(TStrings& list) {
  list.BeginUpdate();
  try {
    list.Clear();
    if (fields_->Count() > 0) {
      fields_->GetFieldNames(list);
    } else {
      fieldDefs_->Update();
      for (int i = 0; i < fieldDefs_->Count(); ++i) list.Add(fieldDefs_->Items(i)->Name());
    }
  } catch (...) {
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

Variant TDataSet::FieldValues(const QString& fieldNames) const {
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  if (list.size() == 1) return list[0]->AsVariant();
  Variant result = VarArrayCreate({0, static_cast<int>(list.size()) - 1});
  for (size_t i = 0; i < list.size(); ++i) result[static_cast<int>(i)] = list[i]->AsVariant();
  return result;
}

void TDataSet::SetFieldValues(const QString& fieldNames, const Variant& value) {
  std::vector<TField*> list;
  GetFieldList(list, fieldNames);
  if (list.size() == 1 && !value.IsArray()) {
    list[0]->SetAsVariant(value);
    return;
  }
  for (size_t i = 0; i < list.size(); ++i)
    list[i]->SetAsVariant(value[static_cast<int>(i) + VarArrayLowBound(value, 1)]);
}

bool TDataSet::GetFieldData(TField*, void*) { return false; }
bool TDataSet::GetFieldData(int, void*) { return false; }

bool TDataSet::GetFieldData(TField* field, void* buffer, bool nativeFormat) {
  if (nativeFormat || buffer == nullptr) return GetFieldData(field, buffer);
  // Only small fixed-size kinds differ between the forms; they fit on the stack.
  alignas(8) char small[16];
  std::vector<char> large;
  char* temp = small;
  if (field->DataSize() > 16) {
    large.resize(static_cast<size_t>(field->DataSize()));
    temp = large.data();
  }
  bool result = GetFieldData(field, temp);
  if (result) DataConvert(field, temp, buffer, false);
  return result;
}

void TDataSet::SetFieldData(TField*, const void*) {}

void TDataSet::SetFieldData(TField* field, const void* buffer, bool nativeFormat) {
  if (nativeFormat || buffer == nullptr) {
    SetFieldData(field, buffer);
    return;
  }
  alignas(8) char small[16];
  std::vector<char> large;
  char* temp = small;
  if (field->DataSize() > 16) {
    large.resize(static_cast<size_t>(field->DataSize()));
    temp = large.data();
  }
  DataConvert(field, buffer, temp, true);
  SetFieldData(field, temp);
}

void TDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
  switch (field->DataType()) {
    case ftDate: {
      if (toNative) {
        double v;
        std::memcpy(&v, source, 8);
        qint32 n = TDateTimeRec::DateToNative(v);
        std::memcpy(dest, &n, 4);
      } else {
        qint32 n;
        std::memcpy(&n, source, 4);
        double v = TDateTimeRec::NativeToDate(n);
        std::memcpy(dest, &v, 8);
      }
      break;
    }
    case ftTime: {
      if (toNative) {
        double v;
        std::memcpy(&v, source, 8);
        qint32 n = TDateTimeRec::TimeToNative(v);
        std::memcpy(dest, &n, 4);
      } else {
        qint32 n;
        std::memcpy(&n, source, 4);
        double v = TDateTimeRec::NativeToTime(n);
        std::memcpy(dest, &v, 8);
      }
      break;
    }
    case ftDateTime:
    case ftTimeStamp: {
      double v;
      std::memcpy(&v, source, 8);
      v = toNative ? TDateTimeRec::DateTimeToNative(v) : TDateTimeRec::NativeToDateTime(v);
      std::memcpy(dest, &v, 8);
      break;
    }
    default:
      std::memcpy(dest, source, static_cast<size_t>(field->DataSize()));
      break;
  }
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField*, TBlobStreamMode) { return nullptr; }

bool TDataSet::GetCurrentRecord(TRecordBuffer) { return false; }

bool TDataSet::GetCalcFieldData(TField* field, TRecordBuffer recBuf, int calcAreaOffset,
                                void* buffer) {
  if (recBuf == nullptr) return false;
  const char* p = recBuf + calcAreaOffset + field->Offset();
  bool has = p[0] != 0;
  if (has && buffer) std::memcpy(buffer, p + 1, static_cast<size_t>(field->DataSize()));
  return has;
}

void TDataSet::SetCalcFieldData(TField* field, TRecordBuffer recBuf, int calcAreaOffset,
                                const void* buffer) {
  char* p = recBuf + calcAreaOffset + field->Offset();
  p[0] = buffer != nullptr ? 1 : 0;
  if (buffer)
    std::memcpy(p + 1, buffer, static_cast<size_t>(field->DataSize()));
  else
    std::memset(p + 1, 0, static_cast<size_t>(field->DataSize()));
}

// ---------------------------------------------------------------------------------------------
// Record buffers

void TDataSet::SetBufListSize(int value) {
  if (bufListSize_ == value) return;
  if (bufListSize_ > value) {
    for (int i = value; i < bufListSize_; ++i) FreeRecordBuffer(buffers_[i]);
    buffers_.resize(static_cast<size_t>(value));
  } else {
    buffers_.resize(static_cast<size_t>(value), nullptr);
    int i = bufListSize_;
    try {
      for (; i < value; ++i) buffers_[i] = AllocRecordBuffer();
    } catch (...) {
      while (i > bufListSize_) FreeRecordBuffer(buffers_[--i]);
      buffers_.resize(static_cast<size_t>(bufListSize_));
      throw;
    }
  }
  bufListSize_ = value;
}

void TDataSet::SetBufferCount(int value) {
  if (bufferCount_ == value) return;
  if (bufferCount_ > value && recordCount_ > 0) {
    // Keep the active record inside the shrunk window.
    int delta = std::max(0, activeRecord_ - (value - 1));
    for (int i = 0; i < value && i + delta < recordCount_; ++i) MoveBuffer(i + delta, i);
    activeRecord_ -= delta;
    if (currentRecord_ != -1) currentRecord_ -= delta;
    recordCount_ = std::min(recordCount_ - delta, value);
    if (currentRecord_ < 0 || currentRecord_ >= recordCount_) currentRecord_ = -1;
  }
  SetBufListSize(value + 1);
  bufferCount_ = value;
  GetNextRecords();
  if (recordCount_ > 0 && recordCount_ < bufferCount_) GetPriorRecords();
}

void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  int maxBufferCount = 1;
  for (TDataSource* source : dataSources_)
    for (TDataLink* link : source->dataLinks_)
      maxBufferCount = std::max(maxBufferCount, link->bufferCount_);
  SetBufferCount(maxBufferCount);
}

void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

void TDataSet::MoveBuffer(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  TRecordBuffer buffer = buffers_[curIndex];
  if (curIndex < newIndex)
    std::move(buffers_.begin() + curIndex + 1, buffers_.begin() + newIndex + 1,
              buffers_.begin() + curIndex);
  else
    std::move_backward(buffers_.begin() + newIndex, buffers_.begin() + curIndex,
                       buffers_.begin() + curIndex + 1);
  buffers_[newIndex] = buffer;
}

void TDataSet::SetCurrentRecord(int index) {
  if (currentRecord_ == index) return;
  TRecordBuffer buffer = buffers_[index];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

bool TDataSet::GetNextRecord() {
  TGetMode mode = gmNext;
  if (recordCount_ > 0) {
    SetCurrentRecord(recordCount_ - 1);
    if (state_ == dsInsert && currentRecord_ == activeRecord_ &&
        GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      mode = gmCurrent;
  }
  bool result = GetRecord(buffers_[recordCount_], mode, true) == grOK;
  if (result) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else if (recordCount_ < bufferCount_) {
      ++recordCount_;
    } else {
      MoveBuffer(0, recordCount_);
    }
    currentRecord_ = recordCount_ - 1;
  } else {
    CursorPosChanged();
  }
  return result;
}

bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0) SetCurrentRecord(0);
  bool result = GetRecord(buffers_[recordCount_], gmPrior, true) == grOK;
  if (result) {
    if (recordCount_ == 0) {
      ActivateBuffers();
    } else {
      MoveBuffer(recordCount_, 0);
      if (recordCount_ < bufferCount_) {
        ++recordCount_;
        ++activeRecord_;
      }
    }
    currentRecord_ = 0;
  } else {
    CursorPosChanged();
  }
  return result;
}

int TDataSet::GetNextRecords() {
  int result = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++result;
  return result;
}

int TDataSet::GetPriorRecords() {
  int result = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++result;
  return result;
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  if (calcFieldsSize_ > 0 || internalCalcFields_) {
    TDataSetState saveState = state_;
    state_ = dsCalcFields;
    try {
      CalculateFields(buffer);
    } catch (...) {
      state_ = saveState;
      throw;
    }
    state_ = saveState;
  }
}

void TDataSet::CalculateFields(TRecordBuffer buffer) {
  calcBuffer_ = buffer;
  if (state_ != dsInternalCalc) {
    ClearCalcFields(calcBuffer_);
    for (int i = 0; i < fields_->Count(); ++i) {
      TField* field = fields_->Fields(i);
      if (field->FieldKind() == fkLookup) field->CalcLookupValue();
    }
  }
  DoOnCalcFields();
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  bof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int result = 0;
  DoBeforeScroll();
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = false;
    eof_ = false;
    int scrollCount = 0;
    auto finish = [&] { DataEvent(deDataSetScroll, scrollCount); };
    try {
      if (distance > 0) {
        while (distance > 0) {
          if (activeRecord_ < recordCount_ - 1) {
            ++activeRecord_;
          } else {
            int shift = recordCount_ < bufferCount_ ? 0 : 1;
            if (GetNextRecord()) {
              scrollCount -= shift;
              if (activeRecord_ < recordCount_ - 1) ++activeRecord_;
            } else {
              eof_ = true;
              break;
            }
          }
          --distance;
          ++result;
        }
      } else {
        while (distance < 0) {
          if (activeRecord_ > 0) {
            --activeRecord_;
          } else {
            int shift = recordCount_ < bufferCount_ ? 0 : 1;
            if (GetPriorRecord()) {
              scrollCount += shift;
              if (activeRecord_ > 0) --activeRecord_;
            } else {
              bof_ = true;
              break;
            }
          }
          ++distance;
          --result;
        }
      }
    } catch (...) {
      finish();
      throw;
    }
    finish();
    DoAfterScroll();
  }
  return result;
}

void TDataSet::Resync(TResyncMode mode) {
  if (mode.testFlag(rmExact)) {
    CursorPosChanged();
    if (GetRecord(buffers_[recordCount_], gmCurrent, true) != grOK)
      DatabaseError(QString::fromLatin1(SRecordNotFound), this);
  } else if (GetRecord(buffers_[recordCount_], gmCurrent, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmNext, false) != grOK &&
             GetRecord(buffers_[recordCount_], gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  int count = mode.testFlag(rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  try {
    while (count > 0 && GetPriorRecord()) --count;
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  try {
    InternalRefresh();
  } catch (...) {
    Resync({});
    throw;
  }
  Resync({});
  DoAfterRefresh();
}

// ---------------------------------------------------------------------------------------------
// Editing

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (modified_)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsWriteMode(state_)) DatabaseError(QString::fromLatin1(SNotEditing), this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckOperation(TDataOperation operation, const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& e) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) throw EAbort(QStringLiteral("Operation aborted"));
    }
  }
}

void TDataSet::Edit() {
  if (IsEditMode(state_)) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  modified_ = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::InitRecord(TRecordBuffer buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::Insert() {
  BeginInsertAppend();
  TBookmarkStr oldCurrent = Bookmark();
  MoveBuffer(recordCount_, activeRecord_);
  TRecordBuffer buffer = ActiveBuffer();
  InitRecord(buffer);
  if (recordCount_ == 0)
    SetBookmarkFlag(buffer, bfBOF);
  else if (!oldCurrent.isEmpty())
    SetBookmarkData(buffer, oldCurrent.constData());
  if (recordCount_ < bufferCount_) ++recordCount_;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::FreeFieldBuffers() {
  if (!fields_) return;
  for (int i = 0; i < fields_->Count(); ++i) {
    auto* blob = dynamic_cast<TBlobField*>((*fields_)[i]);
    if (blob == nullptr || !blob->Modified()) continue;
    CloseBlob(blob);
    blob->SetModified(false);
  }
}

void TDataSet::Post() {
  UpdateRecord();
  switch (state_) {
    case dsEdit:
    case dsInsert:
      DataEvent(deCheckBrowseMode, 0);
      DoBeforePost();
      CheckOperation(&TDataSet::InternalPost, OnPostError);
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync({});
      DoAfterPost();
      break;
    default:
      break;
  }
}

void TDataSet::Cancel() {
  switch (state_) {
    case dsEdit:
    case dsInsert: {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforeCancel();
      bool doScrollEvents = state_ == dsInsert;
      if (doScrollEvents) DoBeforeScroll();
      UpdateCursorPos();
      InternalCancel();
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync({});
      DoAfterCancel();
      if (doScrollEvents) DoAfterScroll();
      break;
    }
    default:
      break;
  }
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError(QString::fromLatin1(SDataSetEmpty), this);
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  FreeFieldBuffers();
  SetState(dsBrowse);
  Resync({});
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::InternalAddRecord(const void*, bool) {}
void TDataSet::InternalDelete() {}
void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
  for (int i = 0; i < fields_->Count(); ++i) {
    TField* field = fields_->Fields(i);
    if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData &&
        field->IsNull()) {
      field->FocusControl();
      DatabaseError(Msg(SFieldRequired).arg(field->DisplayName()), this);
    }
  }
}

void TDataSet::ClearFields() {
  if (!IsEditMode(state_)) DatabaseError(QString::fromLatin1(SNotEditing), this);
  DataEvent(deCheckBrowseMode, 0);
  InternalInitRecord(ActiveBuffer());
  if (state_ != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

void TDataSet::SetFieldsFromValues(const std::vector<Variant>& values) {
  for (size_t i = 0; i < values.size() && static_cast<int>(i) < fields_->Count(); ++i) {
    if (!values[i].IsEmpty()) fields_->Fields(static_cast<int>(i))->SetAsVariant(values[i]);
  }
}

void TDataSet::SetFields(const std::vector<Variant>& values) {
  bool wasEditing = IsEditMode(state_);
  if (!wasEditing) Edit();
  try {
    SetFieldsFromValues(values);
  } catch (...) {
    if (!wasEditing) Cancel();
    throw;
  }
  if (!wasEditing) Post();
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  try {
    SetFieldsFromValues(values);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  Insert();
  try {
    SetFieldsFromValues(values);
    Post();
  } catch (...) {
    Cancel();
    throw;
  }
}

// ---------------------------------------------------------------------------------------------
// Controls and events

void TDataSet::DisableControls() {
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0) {
    if (disableState_ != state_) DataEvent(deUpdateState, 0);
    if (disableState_ != dsInactive && state_ != dsInactive) DataEvent(enableEvent_, 0);
  }
}

void TDataSet::UpdateCalcFields(TField* changed) {
  if (state_ == dsSetKey) return;
  if (changed->FieldKind() == fkData &&
      (internalCalcFields_ || (calcFieldsSize_ != 0 && autoCalcFields_)))
    CalculateFields(ActiveBuffer());
  changed->Change();
}

void TDataSet::DataEvent(TDataEvent event, qintptr info) {
  bool notifyDataSources = !(ControlsDisabled() || state_ == dsBlockRead);
  // Nested data sets follow the current record, and close before this one's cursor does.
  const bool parentScroll = event == deDataSetChange || event == deDataSetScroll ||
                            (event == deUpdateState && state_ == dsInactive);
  if (parentScroll && state_ != dsBlockRead && !nestedDataSets_.empty()) {
    for (TDataSet* nested : std::vector<TDataSet*>(nestedDataSets_))
      if (nested->Active()) nested->DataEvent(deParentScroll, 0);
  }
  switch (event) {
    case deFieldChange: {
      auto* field = reinterpret_cast<TField*>(info);
      if (field->FieldKind() == fkData || field->FieldKind() == fkInternalCalc) modified_ = true;
      UpdateCalcFields(field);
      break;
    }
    case dePropertyChange:
      fieldDefs_->SetUpdated(false);
      break;
    default:
      break;
  }
  if (notifyDataSources) {
    // A source may leave the list while it is notified.
    std::vector<TDataSource*> sources = dataSources_;
    for (TDataSource* source : sources)
      if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end())
        source->DataEvent(event, info);
  } else if ((event == deUpdateState && state_ == dsInactive) || event == deLayoutChange) {
    enableEvent_ = deLayoutChange;
  }
}

void TDataSet::AddDataSource(TDataSource* dataSource) {
  dataSources_.push_back(dataSource);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* dataSource) {
  dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), dataSource),
                     dataSources_.end());
  UpdateBufferCount();
}

void TDataSet::AddNestedDataSet(TDataSet* dataSet) {
  if (std::find(nestedDataSets_.begin(), nestedDataSets_.end(), dataSet) == nestedDataSets_.end())
    nestedDataSets_.push_back(dataSet);
}

void TDataSet::RemoveNestedDataSet(TDataSet* dataSet) {
  nestedDataSets_.erase(std::remove(nestedDataSets_.begin(), nestedDataSets_.end(), dataSet),
                        nestedDataSets_.end());
}

void TDataSet::SetDataSetField(TDataSetField* value) {
  if (value == dataSetField_) return;
  if (value != nullptr) {
    TDataSet* parent = value->DataSet();
    if (parent == this ||
        (parent != nullptr && parent->DataSource() != nullptr &&
         parent->DataSource()->DataSet() == this))
      DatabaseError(QString::fromLatin1(DBMessages::SCircularDataLink), this);
  }
  if (Active()) Close();
  if (dataSetField_ != nullptr) dataSetField_->AssignNestedDataSet(nullptr);
  dataSetField_ = value;
  if (value != nullptr) {
    value->AssignNestedDataSet(this);
    if (value->DataSet() != nullptr && value->DataSet()->Active()) Open();
  }
}

void TDataSet::PSExecute() {
  DatabaseError(QStringLiteral("Provider SQL Execute not supported"), this);
}

int TDataSet::PSExecuteStatement(const QString&, TParams*, std::unique_ptr<TDataSet>*) {
  DatabaseError(QStringLiteral("Provider SQL Execute not supported"), this);
}

std::unique_ptr<EUpdateError> TDataSet::PSGetUpdateException(const std::exception& error,
                                                             const EUpdateError* prev) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  const QString message = own != nullptr ? own->Message() : QString::fromLocal8Bit(error.what());
  return std::make_unique<EUpdateError>(message, QString(), 0,
                                        prev != nullptr ? prev->ErrorCode() : 0);
}

bool TDataSet::IsLinkedTo(TDataSource* dataSource) const {
  for (TDataSource* source = dataSource; source != nullptr;) {
    TDataSet* ds = source->DataSet();
    if (ds == nullptr) return false;
    if (ds == this) return true;
    source = ds->DataSource();
  }
  return false;
}

void TDataSet::SetBlockReadSize(int value) {
  if (value > 0) {
    CheckActive();
    SetState(dsBlockRead);
  } else if (state_ == dsBlockRead) {
    SetState(dsBrowse);
  }
  blockReadSize_ = value;
}

#define QUARNEL_DS_EVENT(Name) \
  void TDataSet::Do##Name() {  \
    if (Name) Name(this);      \
  }
QUARNEL_DS_EVENT(BeforeOpen)
QUARNEL_DS_EVENT(AfterOpen)
QUARNEL_DS_EVENT(BeforeClose)
QUARNEL_DS_EVENT(AfterClose)
QUARNEL_DS_EVENT(BeforeInsert)
QUARNEL_DS_EVENT(AfterInsert)
QUARNEL_DS_EVENT(BeforeEdit)
QUARNEL_DS_EVENT(AfterEdit)
QUARNEL_DS_EVENT(BeforePost)
QUARNEL_DS_EVENT(AfterPost)
QUARNEL_DS_EVENT(BeforeCancel)
QUARNEL_DS_EVENT(AfterCancel)
QUARNEL_DS_EVENT(BeforeDelete)
QUARNEL_DS_EVENT(AfterDelete)
QUARNEL_DS_EVENT(BeforeScroll)
QUARNEL_DS_EVENT(AfterScroll)
QUARNEL_DS_EVENT(BeforeRefresh)
QUARNEL_DS_EVENT(AfterRefresh)
QUARNEL_DS_EVENT(OnCalcFields)
QUARNEL_DS_EVENT(OnNewRecord)
#undef QUARNEL_DS_EVENT

// ---------------------------------------------------------------------------------------------
// Bookmarks, searching, filters

bool TDataSet::BookmarkAvailable() const {
  return (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && !IsEmpty() &&
         const_cast<TDataSet*>(this)->GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() const {
  if (!BookmarkAvailable()) return {};
  TBookmark result(bookmarkSize_, '\0');
  const_cast<TDataSet*>(this)->GetBookmarkData(ActiveBuffer(), result.data());
  return result;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.isEmpty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(bookmark.constData());
  Resync(TResyncMode(rmExact) | rmCenter);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark&) { return false; }

int TDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.isEmpty() && bookmark2.isEmpty()) return 0;
  if (bookmark1.isEmpty()) return -1;
  if (bookmark2.isEmpty()) return 1;
  int c = std::memcmp(bookmark1.constData(), bookmark2.constData(),
                      static_cast<size_t>(std::min(bookmark1.size(), bookmark2.size())));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool TDataSet::FindRecord(bool, bool) { return false; }

bool TDataSet::FindFirst() {
  found_ = FindRecord(true, true);
  return found_;
}
bool TDataSet::FindLast() {
  found_ = FindRecord(true, false);
  return found_;
}
bool TDataSet::FindNext() {
  found_ = FindRecord(false, true);
  return found_;
}
bool TDataSet::FindPrior() {
  found_ = FindRecord(false, false);
  return found_;
}

namespace {

// A key value compared with a field's value by the field's kind.
bool ValueMatches(TField* field, const Variant& key, TLocateOptions options) {
  if (key.IsNull() || key.IsEmpty()) return field->IsNull();
  if (field->IsNull()) return false;
  switch (field->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: {
      QString value = field->AsString();
      QString k = VarToStr(key);
      if (options.testFlag(loPartialKey)) value = value.left(k.size());
      return options.testFlag(loCaseInsensitive) ? AnsiCompareText(value, k) == 0 : value == k;
    }
    default:
      return VarCompareValue(field->AsVariant(), key) == vrEqual;
  }
}

}  // namespace

bool TDataSet::RecordMatches(const std::vector<TField*>& fields, const Variant& keyValues,
                             TLocateOptions options) const {
  if (fields.size() == 1 && !keyValues.IsArray())
    return ValueMatches(fields[0], keyValues, options);
  int low = keyValues.IsArray() ? VarArrayLowBound(keyValues, 1) : 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Variant& key = keyValues.IsArray() ? keyValues[low + static_cast<int>(i)] : keyValues;
    if (!ValueMatches(fields[i], key, options)) return false;
  }
  return true;
}

bool TDataSet::LocateRecord(const QString& keyFields, const Variant& keyValues,
                            TLocateOptions options, bool syncCursor) {
  CheckBrowseMode();
  std::vector<TField*> fields;
  GetFieldList(fields, keyFields);
  if (fields.empty()) return false;
  // Walk the cursor through the spare buffer in filter state, so the fields read it and the
  // window stays as it was until the record is found.
  TRecordBuffer buffer = buffers_[recordCount_];
  TDataSetState saveState = SetTempState(dsFilter);
  filterBuffer_ = buffer;
  bool found = false;
  try {
    CursorPosChanged();
    InternalFirst();
    for (;;) {
      if (GetRecord(buffer, gmNext, true) != grOK) break;
      if (RecordMatches(fields, keyValues, options)) {
        found = true;
        break;
      }
    }
  } catch (...) {
    RestoreState(saveState);
    filterBuffer_ = nullptr;
    throw;
  }
  RestoreState(saveState);
  filterBuffer_ = nullptr;
  if (found && syncCursor) {
    TBookmark bookmark(bookmarkSize_, '\0');
    GetBookmarkData(buffer, bookmark.data());
    InternalGotoBookmark(bookmark.constData());
  }
  return found;
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, TLocateOptions options) {
  DoBeforeScroll();
  bool result = LocateRecord(keyFields, keyValues, options, true);
  if (result) {
    Resync(TResyncMode(rmExact) | rmCenter);
    DoAfterScroll();
  } else {
    UpdateCursorPos();
  }
  return result;
}

Variant TDataSet::Lookup(const QString& keyFields, const Variant& keyValues,
                         const QString& resultFields) {
  Variant result = Variant::Null();
  if (LocateRecord(keyFields, keyValues, {}, false)) {
    TRecordBuffer buffer = buffers_[recordCount_];
    TDataSetState saveState = SetTempState(dsFilter);
    filterBuffer_ = buffer;
    try {
      result = FieldValues(resultFields);
    } catch (...) {
      RestoreState(saveState);
      filterBuffer_ = nullptr;
      throw;
    }
    RestoreState(saveState);
    filterBuffer_ = nullptr;
  }
  UpdateCursorPos();
  return result;
}

void TDataSet::SetFiltered(bool value) { filtered_ = value; }
void TDataSet::SetFilterText(const QString& value) { filterText_ = value; }
void TDataSet::SetFilterOptions(TFilterOptions value) { filterOptions_ = value; }
void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) { onFilterRecord_ = value; }

// ---------------------------------------------------------------------------------------------
// TDataSource

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  Destroying();
  while (!dataLinks_.empty()) dataLinks_.back()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  if (dataSet && dataSet->IsLinkedTo(this))
    DatabaseError(QString::fromLatin1(DBMessages::SCircularDataLink), this);
  if (dataSet_) {
    dataSet_->RemoveDataSource(this);
    RemoveFreeNotification(dataSet_);
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->AddDataSource(this);
    FreeNotification(dataSet_);
  }
  UpdateState();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == dataSet_) {
    dataSet_->RemoveDataSource(this);
    dataSet_ = nullptr;
    UpdateState();
  }
}

void TDataSource::SetEnabled(bool value) {
  enabled_ = value;
  UpdateState();
}

void TDataSource::Edit() {
  if (autoEdit_ && state_ == dsBrowse) dataSet_->Edit();
}

bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const {
  for (const TDataSource* source = this; source != nullptr;) {
    TDataSet* ds = source->DataSet();
    if (ds == nullptr) return false;
    if (ds == dataSet) return true;
    source = ds->DataSource();
  }
  return false;
}

void TDataSource::UpdateState() {
  if (enabled_ && dataSet_)
    SetState(dataSet_->State());
  else
    SetState(dsInactive);
}

void TDataSource::SetState(TDataSetState value) {
  if (state_ == value) return;
  TDataSetState prior = state_;
  state_ = value;
  NotifyDataLinks(deUpdateState, prior);
  if (OnStateChange) OnStateChange(this);
}

void TDataSource::NotifyDataLinks(TDataEvent event, qintptr info) {
  std::vector<TDataLink*> links = dataLinks_;
  for (TDataLink* link : links)
    if (std::find(dataLinks_.begin(), dataLinks_.end(), link) != dataLinks_.end())
      link->DataEvent(event, info);
}

void TDataSource::DataEvent(TDataEvent event, qintptr info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (state_ == dsInactive) return;
  NotifyDataLinks(event, info);
  switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange)
        OnDataChange(this, event == deFieldChange || event == deRecordChange
                               ? reinterpret_cast<TField*>(info)
                               : nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::AddDataLink(TDataLink* link) {
  dataLinks_.push_back(link);
  link->dataSource_ = this;
  if (dataSet_) dataSet_->UpdateBufferCount();
  link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  link->dataSource_ = nullptr;
  dataLinks_.erase(std::remove(dataLinks_.begin(), dataLinks_.end(), link), dataLinks_.end());
  link->UpdateState();
  if (dataSet_) dataSet_->UpdateBufferCount();
}

// ---------------------------------------------------------------------------------------------
// TDataLink

TDataLink::~TDataLink() {
  if (dataSource_) dataSource_->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* dataSource) {
  if (dataSource == dataSource_) return;
  if (dataSource_) dataSource_->RemoveDataLink(this);
  if (dataSource) dataSource->AddDataLink(this);
}

void TDataLink::UpdateState() {
  SetActive(dataSource_ && dataSource_->State() != dsInactive);
  SetEditing(dataSource_ && IsEditMode(dataSource_->State()) && !readOnly_);
}

void TDataLink::SetActive(bool value) {
  if (active_ == value) return;
  active_ = value;
  if (value)
    UpdateRange();
  else
    firstRecord_ = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (editing_ == value) return;
  editing_ = value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* ds = DataSet();
  if (!ds) return;
  int minFirst = std::max(0, ds->activeRecord_ - bufferCount_ + 1);
  int maxFirst = std::min(std::max(0, ds->bufferCount_ - bufferCount_), ds->activeRecord_);
  firstRecord_ = std::clamp(firstRecord_, minFirst, std::max(minFirst, maxFirst));
}

int TDataLink::ActiveRecord() const {
  TDataSet* ds = DataSet();
  if (!ds || ds->State() == dsSetKey) return 0;
  return ds->activeRecord_ - firstRecord_;
}

int TDataLink::RecordCount() const {
  TDataSet* ds = DataSet();
  if (!ds) return 0;
  return std::min(std::max(0, ds->recordCount_ - firstRecord_), bufferCount_);
}

void TDataLink::SetBufferCount(int value) {
  if (bufferCount_ == value) return;
  bufferCount_ = std::max(1, value);
  if (active_ && DataSet()) {
    DataSet()->UpdateBufferCount();
    UpdateRange();
  }
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  return editing_;
}

void TDataLink::UpdateRecord() {
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::DataEvent(TDataEvent event, qintptr info) {
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      if (!updating_) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int oldFirst = firstRecord_;
      if (dataSource_->State() != dsSetKey) UpdateRange();
      if (event == deDataSetChange)
        DataSetChanged();
      else if (event == deDataSetScroll)
        DataSetScrolled(firstRecord_ - oldFirst);
      else
        LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl:
      FocusControl(reinterpret_cast<TField*>(info));
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// TMasterDataLink

void TMasterDataLink::SetFieldNames(const QString& value) {
  if (fieldNames_ == value) return;
  fieldNames_ = value;
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  fields_.clear();
  if (Active() && DataSet()) {
    try {
      DataSet()->GetFieldList(fields_, fieldNames_);
    } catch (...) {
      fields_.clear();
      throw;
    }
  }
  if (detail_->Active() && !detail_->IsDestroying()) {
    if (Active() && !fields_.empty()) {
      if (OnMasterChange) OnMasterChange(detail_);
    } else if (OnMasterDisable) {
      OnMasterDisable(detail_);
    }
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (detail_->Active()) detail_->CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (DataSource()->State() != dsSetKey && detail_->Active() && !fields_.empty() &&
      (field == nullptr || std::find(fields_.begin(), fields_.end(), field) != fields_.end())) {
    if (OnMasterChange) OnMasterChange(detail_);
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomConnection

TCustomConnection::TCustomConnection(TComponent* owner) : TComponent(owner) {
  // A connection refers only to components it links with (transactions, monitors); a window
  // that lists thousands of connections then adds each in constant time.
  ListenOnlyToLinks();
}

TCustomConnection::~TCustomConnection() {
  // Data sets that still use this connection forget it (they are closed by the descendant).
  dataSets_.clear();
}

void TCustomConnection::Loaded() {
  TComponent::Loaded();
  try {
    if (streamedConnected_) SetConnected(true);
  } catch (...) {
    if (!IsDesigning()) throw;
  }
}

void TCustomConnection::SetConnected(bool value) {
  if (ComponentState().testFlag(csReading) && value) {
    streamedConnected_ = true;
    return;
  }
  if (value == GetConnected()) return;
  if (value) {
    if (BeforeConnect) BeforeConnect(this);
    DoConnect();
    SendConnectEvent(true);
    if (AfterConnect) AfterConnect(this);
  } else {
    if (BeforeDisconnect) BeforeDisconnect(this);
    SendConnectEvent(false);
    DoDisconnect();
    if (AfterDisconnect) AfterDisconnect(this);
  }
}

void TCustomConnection::SendConnectEvent(bool connecting) {
  std::vector<TDataSet*> sets = dataSets_;
  for (TDataSet* ds : sets) ds->DataEvent(deConnectChange, connecting ? 1 : 0);
}

void TCustomConnection::RegisterClient(TDataSet* dataSet) {
  if (std::find(dataSets_.begin(), dataSets_.end(), dataSet) == dataSets_.end())
    dataSets_.push_back(dataSet);
}

void TCustomConnection::UnRegisterClient(TDataSet* dataSet) {
  dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), dataSet), dataSets_.end());
}

}  // namespace quarnel
