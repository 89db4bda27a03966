#pragma once
// A table of a database: its rows ordered by an index, optionally restricted to the records
// that match the current record of a master data source (MasterSource/MasterFields against the
// fields of the current index). Edits go back by rowid with bound values.
#include <memory>

#include "platform/db/bde/bde_dataset.h"

namespace quarnel {

class TTable : public TDBDataSet {
  QUARNEL_OBJECT(TTable, TDBDataSet)

 public:
  explicit TTable(TComponent* owner = nullptr);
  ~TTable() override;

  const QString& TableName() const { return tableName_; }
  void SetTableName(const QString& value);
  // The index that orders the table ("" = the primary key); replaces IndexFieldNames.
  const QString& IndexName() const { return indexName_; }
  void SetIndexName(const QString& value);
  // Fields that order the table, separated by ';'; replaces IndexName.
  const QString& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const QString& value);
  TIndexDefs& IndexDefs() { return indexDefs_; }
  void UpdateIndexDefs() override;
  void GetIndexNames(TStrings& list);
  // The fields of the current order, in order (the data set must be open).
  int IndexFieldCount() const;
  TField* IndexFields(int index) const;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool Exists();

  TDataSource* MasterSource() const { return masterLink_->DataSource(); }
  void SetMasterSource(TDataSource* value);
  const QString& MasterFields() const { return masterLink_->FieldNames(); }
  void SetMasterFields(const QString& value);
  TDataSource* DataSource() const override { return masterLink_->DataSource(); }

  void Notification(TComponent* component, TOperation operation) override;

 protected:
  std::unique_ptr<TSQLiteCursor> CreateSQLiteCursor(bool describeOnly) override;
  int HiddenColumns() const override { return hasRowId_ ? 1 : 0; }
  bool CanEdit() const override;
  void ApplyPost(bool inserting, TRecordBuffer buffer) override;
  void ApplyDelete(int row) override;
  void DoOnNewRecord() override;

 private:
  QStringList OrderFields();
  void MasterChanged();
  void MasterDisabled();
  qint64 RowIdOf(int row) const;
  void ReadRowBack(qint64 rowid, int row);

  QString tableName_;
  QString indexName_;
  QString indexFieldNames_;
  TIndexDefs indexDefs_;
  bool readOnly_ = false;
  bool hasRowId_ = false;
  QStringList orderFields_;  // of the open cursor
  size_t linkedFields_ = 0;  // master fields in the open cursor's condition
  std::unique_ptr<TMasterDataLink> masterLink_;
};

}  // namespace quarnel
