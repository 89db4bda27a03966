#include "oracle_direct/cached_updates.h"

#include <cstring>

#include "oracle_direct/dataset.h"
#include "oracle_direct/record_layout.h"

namespace quarnel::oradirect {

using namespace record;

// ---------------------------------------------------------------------------------------------
// Log items

TChangeLogItem::TChangeLogItem(TOracleDataSet* dataSet)
    : TCollectionItem(&dataSet->ChangeLog()), DataSet(dataSet) {}

TChangeLogItem::~TChangeLogItem() {
  FreeImage(OldImage);
  FreeImage(NewImage);
}

void TChangeLogItem::FreeImage(char*& image) {
  if (image == nullptr) return;
  delete BlobListOf(image);
  delete[] image;
  image = nullptr;
}

int TChangeLogItem::Id() const {
  if (OldImage != nullptr) return RecordId(OldImage);
  if (NewImage != nullptr) return RecordId(NewImage);
  return -1;
}

void TChangeLogItem::SetId(int id) {
  if (OldImage != nullptr) SetRecordId(OldImage, id);
  if (NewImage != nullptr) SetRecordId(NewImage, id);
}

char* TChangeLogItem::CopyImage(const char* record) const {
  const int size = DataSet->RecordSize_;
  auto* image = new char[static_cast<size_t>(size)];
  std::memcpy(image, record, static_cast<size_t>(size));
  SetBlobListOf(image, nullptr);
  return image;
}

void TChangeLogItem::SetOldImage(const char* record) {
  FreeImage(OldImage);
  if (record == nullptr) return;
  OldImage = CopyImage(record);
  if (const TBlobList* blobs = BlobListOf(record)) {
    auto* copy = new TBlobList;
    copy->Copy(*blobs);
    SetBlobListOf(OldImage, copy);
  }
}

void TChangeLogItem::SetNewImage(const char* record) {
  FreeImage(NewImage);
  if (record == nullptr) return;
  NewImage = CopyImage(record);
  if (!DataSet->EditBlobs_) return;
  auto* blobs = new TBlobList;
  SetBlobListOf(NewImage, blobs);
  const TBlobList* stored = BlobListOf(record);
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* field = DataSet->Fields()[i];
    const TOracleBlob* edited = DataSet->EditBlobs_->BlobByField(field);
    if (edited == nullptr) continue;
    auto* blobField = dynamic_cast<TBlobField*>(field);
    const TOracleBlob* source = blobField != nullptr && blobField->Modified()
                                    ? edited
                                    : (stored != nullptr ? stored->BlobByField(field) : nullptr);
    TOracleBlob* target = blobs->Add(field);
    if (source != nullptr) {
      target->Data = source->Data;
      target->Data.detach();
    }
  }
}

void TChangeLogItem::RestoreNewImage(char* record) const {
  if (NewImage == nullptr) return;
  const int id = RecordId(record);
  std::memcpy(record, NewImage, static_cast<size_t>(DataSet->RecordSize_));
  SetRecordId(record, id);
  SetBlobListOf(record, nullptr);
  if (const TBlobList* blobs = BlobListOf(NewImage)) {
    auto* copy = new TBlobList;
    copy->Copy(*blobs);
    SetBlobListOf(record, copy);
  }
}

void TChangeLogItem::Undo() {
  if (!Placed) return;
  TRecordDataList* list = DataSet->RecordList_.get();
  if (list == nullptr) return;
  struct TUndoing {
    bool& Flag;
    ~TUndoing() { Flag = false; }
  } undoing{DataSet->Undoing_};
  DataSet->Undoing_ = true;
  if (Action == 'D') {
    if (OldImage == nullptr) return;
    char* record = list->Insert(Position < 0 ? 0 : Position, false);
    std::memcpy(record, OldImage, static_cast<size_t>(DataSet->RecordSize_));
    SetBlobListOf(OldImage, nullptr);
    delete[] OldImage;
    OldImage = nullptr;
    DataSet->Undoing_ = false;
    if (DataSet->Filtered() && DataSet->PassesFilter(record)) list->AddFiltered(record, false);
  } else if (Action == 'I') {
    const int index = DataSet->IndexOfRecordId(Id());
    if (index >= 0) list->Delete(index, true);
  } else if (Action == 'U') {
    if (OldImage == nullptr) return;
    const int index = DataSet->IndexOfRecordId(Id());
    if (index < 0) return;
    char* record = list->Get(index);
    delete BlobListOf(record);
    std::memcpy(record, OldImage, static_cast<size_t>(DataSet->RecordSize_));
    SetBlobListOf(OldImage, nullptr);
    delete[] OldImage;
    OldImage = nullptr;
  }
}

bool TChangeLogItem::BelongsToMaster() const {
  const char* image = Action == 'I' ? NewImage : OldImage;
  return image == nullptr || DataSet->RecordBelongsToMaster(image);
}

// ---------------------------------------------------------------------------------------------
// The data set's log

TChangeLogItem* TOracleDataSet::LogItem(int index) const {
  return static_cast<TChangeLogItem*>(ChangeLog_->Items(index));
}

void TOracleDataSet::LogChange(const char* oldRecord, const char* newRecord, int position, int id,
                               QChar action) {
  if (!Logging()) return;
  if (Filtered() && RecordList_) position = RecordList_->MainIndex(position);
  if (oldRecord != nullptr) id = RecordId(oldRecord);
  if (TChangeLogItem* item = ItemForRecord(id)) {
    if (item->Action == 'I' && action == 'U') {
      item->SetNewImage(newRecord);
    } else if (item->Action == 'I' && action == 'D') {
      delete item;
    } else if (item->Action == 'U' && action == 'U') {
      item->SetNewImage(newRecord);
    } else if (item->Action == 'U' && action == 'D') {
      item->SetNewImage(nullptr);
      item->Action = 'D';
    }
    return;
  }
  if (action == 'I' || action == 'D') {
    for (int i = 0; i < ChangeLog_->Count(); ++i) {
      TChangeLogItem* other = LogItem(i);
      if (other->Action == 'I' && other->Position >= position && other->BelongsToMaster())
        other->Position += action == 'I' ? 1 : -1;
    }
  }
  auto* item = new TChangeLogItem(this);
  item->SetOldImage(oldRecord);
  item->SetNewImage(newRecord);
  item->Action = action;
  item->SetId(id);
  item->Position = position;
  item->ProviderMark = !CachedUpdates;
}

TChangeLogItem* TOracleDataSet::ItemForRecord(int id) const {
  for (int i = ChangeLog_->Count() - 1; i >= 0; --i) {
    TChangeLogItem* item = LogItem(i);
    if (item->Id() == id && item->BelongsToMaster()) return item;
  }
  return nullptr;
}

TChangeLogItem* TOracleDataSet::ItemForRowId(const QString& rowId) const {
  for (int i = ChangeLog_->Count() - 1; i >= 0; --i) {
    TChangeLogItem* item = LogItem(i);
    if (item->OldImage != nullptr && QString::fromLatin1(item->OldImage + kRowIdOffset) == rowId &&
        item->BelongsToMaster())
      return item;
  }
  return nullptr;
}

TChangeLogItem* TOracleDataSet::InsertedItemAt(int position) const {
  for (int i = ChangeLog_->Count() - 1; i >= 0; --i) {
    TChangeLogItem* item = LogItem(i);
    if (item->Action == 'I' && item->Position == position && item->BelongsToMaster()) return item;
  }
  return nullptr;
}

int TOracleDataSet::NetInsertCount() const {
  int count = 0;
  for (int i = 0; i < ChangeLog_->Count(); ++i) {
    TChangeLogItem* item = LogItem(i);
    if (!item->BelongsToMaster()) continue;
    if (item->Action == 'I') ++count;
    if (item->Action == 'D') --count;
  }
  return count;
}

void TOracleDataSet::CancelUpdates() {
  if (!Active()) {
    ChangeLog_->Clear();
    ProviderLogging = false;
    return;
  }
  if (IsEditMode(State())) Cancel();
  for (int i = ChangeLog_->Count() - 1; i >= 0; --i) LogItem(i)->Undo();
  ChangeLog_->Clear();
  ProviderLogging = false;
  if (CurrentIndex_ >= RecordList_->VisibleCount()) CurrentIndex_ = RecordList_->VisibleCount() - 1;
  Resync({});
  DataEvent(deDataSetChange, 0);
}

void TOracleDataSet::CommitUpdates() {
  InsertedCount_ = NetInsertCount();
  ChangeLog_->Clear();
  ProviderLogging = false;
  DataEvent(deDataSetChange, 0);
}

void TOracleDataSet::StartProviderLogging() {
  ChangeLog_->Clear();
  ProviderLogging = true;
}

TUpdateStatus TOracleDataSet::UpdateStatus() const {
  if (IsEmpty()) return usUnmodified;
  if (State() == dsInsert) return usInserted;
  if (CachedUpdates && ActiveBuffer() != nullptr) {
    if (const TChangeLogItem* item = ItemForRecord(RecordId(ActiveBuffer()))) {
      if (item->Action == 'D') return usDeleted;
      if (item->Action == 'I') return usInserted;
      if (item->Action == 'U') return usModified;
      return usUnmodified;
    }
  }
  return State() == dsEdit ? usModified : usUnmodified;
}

// ---------------------------------------------------------------------------------------------
// Re-placing the log while rows are fetched again

bool TOracleDataSet::PlaceInsertedItem() {
  for (int i = 0; i < ChangeLog_->Count(); ++i) {
    TChangeLogItem* item = LogItem(i);
    if (item->Placed || item->Action != 'I' || item->Position != RecordList_->Count() ||
        !item->BelongsToMaster())
      continue;
    char* record = RecordList_->Insert(-1, false);
    InitWorkingRecord(record);
    item->RestoreNewImage(record);
    SetRecordId(record, ++LastRecordId_);
    record[kFlagOffset] = static_cast<char>(bfCurrent);
    item->SetId(LastRecordId_);
    item->Position = RecordList_->Count() - 1;
    item->Placed = true;
    if (Filtered() && PassesFilter(record)) RecordList_->AddFiltered(record, true);
    return true;
  }
  return false;
}

bool TOracleDataSet::MergeFetched(char* record) {
  TChangeLogItem* item = ItemForRowId(QString::fromLatin1(record + kRowIdOffset));
  if (item == nullptr || item->Placed) return true;
  item->Placed = true;
  // The fetched row already stands last in the main list.
  item->Position = RecordList_->Count() - 1;
  if (item->Action == 'D') {
    item->SetId(++LastRecordId_);
    return false;
  }
  delete BlobListOf(record);
  SetBlobListOf(record, nullptr);
  item->RestoreNewImage(record);
  return true;
}

bool TOracleDataSet::RecordBelongsToMaster(const char* record) {
  if (Master_ == nullptr || MasterFields_.trimmed().isEmpty() ||
      DetailFields_.trimmed().isEmpty() || !Master_->Active() || Master_->IsEmpty())
    return true;
  std::vector<TField*> details, masters;
  GetFieldList(details, DetailFields_);
  Master_->GetFieldList(masters, MasterFields_);
  bool result = true;
  InFilterState(const_cast<char*>(record), [&] {
    for (size_t i = 0; i < details.size() && i < masters.size() && result; ++i) {
      const Variant a = details[i]->Value(), b = masters[i]->Value();
      const bool aNull = a.IsNull() || a.IsEmpty(), bNull = b.IsNull() || b.IsEmpty();
      result = aNull || bNull ? aNull == bNull : a == b;
    }
  });
  return result;
}

}  // namespace quarnel::oradirect
