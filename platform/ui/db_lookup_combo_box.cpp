#include "platform/ui/db_lookup_combo_box.h"

#include "platform/db/dataset.h"
#include "platform/db/fields.h"

namespace quarnel {

class TDBLookupComboBox::Link final : public TDataLink {
 public:
  explicit Link(TDBLookupComboBox* box) : box_(box) {}

 protected:
  void ActiveChanged() override { box_->ReloadList(); }
  void DataSetChanged() override { box_->ReloadList(); }
  // Moving the cursor of the list's data set changes nothing in the list.
  void DataSetScrolled(int) override {}

 private:
  TDBLookupComboBox* box_;
};

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), link_(std::make_unique<Link>(this)) {
  setEditable(false);
}

TDBLookupComboBox::~TDBLookupComboBox() { link_->SetDataSource(nullptr); }

TDataSource* TDBLookupComboBox::ListSource() const { return link_->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* source) {
  if (source == link_->DataSource()) return;
  link_->SetDataSource(source);
  ReloadList();
}

void TDBLookupComboBox::SetKeyField(const QString& name) {
  if (name == keyField_) return;
  keyField_ = name;
  ReloadList();
}

void TDBLookupComboBox::SetListField(const QString& name) {
  if (name == listField_) return;
  listField_ = name;
  ReloadList();
}

Variant TDBLookupComboBox::KeyValue() const {
  const int index = currentIndex();
  if (index < 0 || index >= static_cast<int>(keys_.size())) return pendingKey_;
  return keys_[static_cast<size_t>(index)];
}

void TDBLookupComboBox::SetKeyValue(const Variant& value) {
  pendingKey_ = value;
  int found = -1;
  if (!value.IsNull() && !value.IsEmpty()) {
    for (size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i].AsString() == value.AsString()) {
        found = static_cast<int>(i);
        break;
      }
    }
  }
  setCurrentIndex(found);
  if (found >= 0) pendingKey_ = Variant::Null();
}

void TDBLookupComboBox::ReloadList() {
  if (loading_) return;
  const Variant key = KeyValue();
  loading_ = true;
  clear();
  keys_.clear();
  try {
    ReadRecords();
  } catch (...) {
    loading_ = false;
    failed_ = true;
    pendingKey_ = key;
    throw;
  }
  loading_ = false;
  failed_ = false;
  SetKeyValue(key);
}

void TDBLookupComboBox::ReadRecords() {
  TDataSet* dataSet = link_->DataSet();
  if (!dataSet || !dataSet->Active() || keyField_.isEmpty()) return;
  // A field name the data set lacks is an error naming the data set, not an empty list.
  TField* keyField = dataSet->FieldByName(keyField_);
  TField* listField = dataSet->FieldByName(listField_.isEmpty() ? keyField_ : listField_);
  // A text column that the data set reads as a memo (SQLite's TEXT) lists its text, not the
  // memo's "(MEMO)" mark.
  auto* memo = dynamic_cast<TBlobField*>(listField);
  if (memo && !memo->IsMemoKind()) memo = nullptr;
  // The data set's cursor is put back where it was once the list is read.
  dataSet->DisableControls();
  const auto bookmark = dataSet->GetBookmark();
  try {
    for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
      keys_.push_back(keyField->Value());
      addItem(memo ? memo->AsString() : listField->DisplayText());
    }
  } catch (...) {
    dataSet->EnableControls();
    throw;
  }
  if (!bookmark.isEmpty() && dataSet->BookmarkValid(bookmark)) dataSet->GotoBookmark(bookmark);
  dataSet->EnableControls();
}

}  // namespace quarnel
