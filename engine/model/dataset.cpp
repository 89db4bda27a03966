#include "engine/model/dataset.h"

#include "engine/model/scoped_value.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strings.h"

namespace quarnel {

// ---------------------------------------------------------------------------------------------
// TjqDataset

TjqDataset::TjqDataset(TComponent* owner) : TComponent(owner) {}

void TjqDataset::First() {
  RecNo = 0;
  if (OnFirst) OnFirst(this);
}

void TjqDataset::Next() {
  ++RecNo;
  if (RangeEnd == reCount && RecNo >= RangeEndCount) return;
  if (OnNext) OnNext(this);
}

void TjqDataset::Prior() {
  --RecNo;
  if (OnPrior) OnPrior(this);
}

bool TjqDataset::Eof() {
  bool result = RangeEnd == reCount && RecNo >= RangeEndCount;
  if (OnCheckEOF) OnCheckEOF(this, result);
  return result;
}

// ---------------------------------------------------------------------------------------------
// TjqDBDataSet

TjqDBDataSet::TjqDBDataSet(TComponent* owner) : TjqDataset(owner) {}

TjqDBDataSet::~TjqDBDataSet() = default;

void TjqDBDataSet::SetDataSet(TDataSet* value) {
  if (dataSet_ && dataSet_ != value) RemoveFreeNotification(dataSet_);
  dataSet_ = value;
  if (dataSet_) FreeNotification(dataSet_);
  if (dataSource_) RemoveFreeNotification(dataSource_);
  dataSource_ = nullptr;
}

void TjqDBDataSet::SetDataSource(TDataSource* value) {
  if (dataSource_ && dataSource_ != value) RemoveFreeNotification(dataSource_);
  dataSource_ = value;
  if (value) {
    FreeNotification(value);
    if (dataSet_) RemoveFreeNotification(dataSet_);
    dataSet_ = nullptr;
  }
}

void TjqDBDataSet::Notification(TComponent* component, TOperation operation) {
  TjqDataset::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == dataSource_)
    dataSource_ = nullptr;
  else if (component == dataSet_)
    dataSet_ = nullptr;
}

void TjqDBDataSet::RaiseNoDataSet() const {
  throw EDSError(QStringLiteral("Unable to open dataset ") + Name());
}

void TjqDBDataSet::Init() {
  TDataSet* ds = GetDataSet();
  if (OpenDataSource) ds->Open();
  if (OnOpen) OnOpen(this);
  bookmark_.clear();
  if (RangeBegin == rbCurrent || RangeEnd == reCurrent) bookmark_ = ds->GetBookmark();
  eof_ = false;
}

void TjqDBDataSet::Exit() {
  TDataSet* ds = GetDataSet();
  if (!bookmark_.isEmpty()) {
    TBookmark bookmark = bookmark_;
    bookmark_.clear();
    ds->GotoBookmark(bookmark);
  }
  if (OnClose) OnClose(this);
  if (CloseDataSource) ds->Close();
}

void TjqDBDataSet::First() {
  TDataSet* ds = GetDataSet();
  if (RangeBegin == rbFirst)
    ds->First();
  else if (!bookmark_.isEmpty())
    ds->GotoBookmark(bookmark_);
  eof_ = false;
  TjqDataset::First();
}

void TjqDBDataSet::Next() {
  TDataSet* ds = GetDataSet();
  eof_ = false;
  if (RangeEnd == reCurrent) {
    TBookmark current = ds->GetBookmark();
    if (ds->CompareBookmarks(current, bookmark_) == 0) {
      eof_ = true;
      return;
    }
  }
  ds->Next();
  TjqDataset::Next();
}

void TjqDBDataSet::Prior() {
  GetDataSet()->Prior();
  TjqDataset::Prior();
}

bool TjqDBDataSet::Eof() {
  // The data set is asked for only when the record range has not ended it already.
  return TjqDataset::Eof() || GetDataSet()->Eof() || eof_;
}

// ---------------------------------------------------------------------------------------------
// Helpers over platform data sets

TField* jqFindFieldAt(TDataSet& dataSet, const QString& name, int& place) {
  const TFields& fields = dataSet.Fields();
  if (place >= 0 && place < fields.Count()) {
    TField* field = fields.Fields(place);
    // A caller that keeps the field's own name asks with shared data: no compare is needed.
    if (field->FieldName().isSharedWith(name) || field->FieldName() == name) return field;
  }
  TField* field = dataSet.FindField(name);
  place = field ? fields.IndexOf(field) : -1;
  return field;
}

bool jqIsBlob(const TField* field) {
  if (!field) return false;
  switch (field->DataType()) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
      return true;
    default:
      return false;
  }
}

void jqAssignBlobTo(TField* blobField, TStream& target) {
  if (auto* blob = dynamic_cast<TBlobField*>(blobField)) blob->SaveToStream(target);
  target.SetPosition(0);
}

void jqAssignBlobTo(TField* blobField, TStrings& target) {
  if (!blobField) return;
  target.SetText(blobField->AsString());
}

bool jqListingFields = false;

void jqGetFieldNames(TComponent* dataSet, TStrings& list) {
  auto* ds = dynamic_cast<TDataSet*>(dataSet);
  if (!ds) return;
  TjqScopedValue<bool> listing(jqListingFields, true);
  try {
    ds->GetFieldNames(list);
  } catch (const std::exception&) {
    // A data set that cannot describe itself lists what it could.
  }
}

TBookmark jqGetBookmark(TDataSet* dataSet) { return dataSet->GetBookmark(); }

void jqGotoBookmark(TDataSet* dataSet, const TBookmark& bookmark) {
  dataSet->GotoBookmark(bookmark);
}

void jqFreeBookmark(TDataSet* dataSet, TBookmark& bookmark) { dataSet->FreeBookmark(bookmark); }

bool jqBookmarksEqual(TDataSet* dataSet, const TBookmark& b1, const TBookmark& b2) {
  return dataSet->CompareBookmarks(b1, b2) == 0;
}

}  // namespace quarnel
