#pragma once
// TDBLookupComboBox: a drop-down list of the records of a data set. The list shows ListField of
// each record; the box's value (KeyValue) is KeyField of the chosen record. Records are read
// through a data link on ListSource, again whenever the data set opens or changes.
#include <QComboBox>
#include <memory>
#include <vector>

#include "platform/rtl/variant.h"

namespace quarnel {

class TDataSource;

enum TDropDownAlign : quint8 { daLeft, daRight, daCenter };

class TDBLookupComboBox : public QComboBox {
 public:
  explicit TDBLookupComboBox(QWidget* parent = nullptr);
  ~TDBLookupComboBox() override;

  TDataSource* ListSource() const;
  void SetListSource(TDataSource* source);
  const QString& KeyField() const { return keyField_; }
  void SetKeyField(const QString& name);
  const QString& ListField() const { return listField_; }
  void SetListField(const QString& name);
  // Null while no record is chosen. Setting a value that no record holds chooses none.
  Variant KeyValue() const;
  void SetKeyValue(const Variant& value);
  TDropDownAlign DropDownAlign() const { return dropDownAlign_; }
  void SetDropDownAlign(TDropDownAlign value) { dropDownAlign_ = value; }

  // Reads the records again (the data link calls it). A key or list field that the open data
  // set lacks raises the data set's field-not-found error and leaves the list empty.
  void ReloadList();
  // True while the last reading of the list raised.
  bool ListFailed() const { return failed_; }

 private:
  void ReadRecords();

  class Link;
  std::unique_ptr<Link> link_;
  QString keyField_;
  QString listField_;
  std::vector<Variant> keys_;
  Variant pendingKey_ = Variant::Null();  // a key set while the list is not read yet
  TDropDownAlign dropDownAlign_ = daLeft;
  bool loading_ = false;
  bool failed_ = false;
};

}  // namespace quarnel
