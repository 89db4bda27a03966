#pragma once
// The ADO-style data sets over the shared record buffers. TCustomADODataSet reads through a
// TADOConnection (opening it when needed). TADOTable reads a table, ordered by an index and
// optionally restricted to a master's current record; TADOQuery runs SQL whose ":name" markers
// become typed parameters (TParameters). Both are read-only: reports only read. With EnableBCD
// DECIMAL and NUMERIC columns are BCD fields, else float fields.
#include <QString>
#include <memory>
#include <vector>

#include "platform/db/cursor_dataset.h"
#include "platform/rtl/strings.h"

namespace quarnel {

class TQueryMasterLink;

class TADOConnection;
class TODBCCursor;

// Attributes of a parameter (bits of TParameter::Attributes).
enum TParameterAttribute : int { paSigned = 0x1, paNullable = 0x2, paLong = 0x4 };

class TParameters;

class TParameter final {
 public:
  explicit TParameter(TParameters* collection) : collection_(collection) {}
  TParameter(const TParameter&) = delete;
  TParameter& operator=(const TParameter&) = delete;

  const QString& Name() const { return name_; }
  void SetName(const QString& value) { name_ = value; }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType value) { dataType_ = value; }
  const Variant& Value() const { return value_; }
  // Bound as the parameter's DataType, or as the value's own type when that is ftUnknown.
  void SetValue(const Variant& value) { value_ = value; }
  int Attributes() const { return attributes_; }
  void SetAttributes(int value) { attributes_ = value; }
  TParameters* Collection() const { return collection_; }
  int Index() const;
  void Assign(const TParameter& source);

 private:
  TParameters* collection_;
  QString name_;
  TFieldType dataType_ = ftUnknown;
  Variant value_;
  int attributes_ = 0;
};

class TParameters final {
 public:
  TParameters() = default;
  TParameters(const TParameters&) = delete;
  TParameters& operator=(const TParameters&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError for an index out of range.
  TParameter* Items(int index) const;
  TParameter* operator[](int index) const { return Items(index); }
  TParameter* AddParameter();
  TParameter* CreateParameter(const QString& name, TFieldType type, const Variant& value);
  void Clear() { items_.clear(); }
  // Names compared without regard to case; ParamByName raises when there is none.
  TParameter* FindParam(const QString& name) const;
  TParameter* ParamByName(const QString& name) const;
  void Assign(const TParameters& source);
  // Finds ":name" markers outside quotes; with doCreate the list becomes one parameter per
  // name in order of appearance, keeping the type, value and attributes of same-named ones.
  // Returns the text with each marker replaced by '?'.
  QString ParseSQL(const QString& sql, bool doCreate);

 private:
  std::vector<std::unique_ptr<TParameter>> items_;
};

class TCustomADODataSet : public TCursorDataSet {
  QUARNEL_OBJECT(TCustomADODataSet, TCursorDataSet)

 public:
  explicit TCustomADODataSet(TComponent* owner = nullptr) : TCursorDataSet(owner) {}
  ~TCustomADODataSet() override;

  TADOConnection* Connection() const { return connection_; }
  void SetConnection(TADOConnection* value);
  bool EnableBCD() const { return enableBCD_; }
  void SetEnableBCD(bool value);
  // The table name of a table, the SQL text of a query.
  const QString& CommandText() const { return commandText_; }
  virtual void SetCommandText(const QString& value);

  void Notification(TComponent* component, TOperation operation) override;
  void DataEvent(TDataEvent event, qintptr info) override;

 protected:
  void OpenCursor(bool infoQuery) override;
  TADOConnection* CheckConnection();
  std::unique_ptr<TODBCCursor> NewCursor(const QString& sql);

  QString commandText_;

 private:
  TADOConnection* connection_ = nullptr;
  bool enableBCD_ = true;
};

class TADOTable final : public TCustomADODataSet {
  QUARNEL_OBJECT(TADOTable, TCustomADODataSet)

 public:
  explicit TADOTable(TComponent* owner = nullptr);
  ~TADOTable() override;

  const QString& TableName() const { return commandText_; }
  void SetTableName(const QString& value) { SetCommandText(value); }
  void SetCommandText(const QString& value) override;
  // The index that orders the table ("" = no order).
  const QString& IndexName() const { return indexName_; }
  void SetIndexName(const QString& value);
  TIndexDefs& IndexDefs() { return indexDefs_; }
  // Reads the table's indexes from the catalogue (SQLStatistics); connects.
  void UpdateIndexDefs() override;
  void GetIndexNames(TStrings& list);
  // The fields of the current index (the table must be open).
  int IndexFieldCount() const;
  TField* IndexFields(int index) const;

  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* value);
  const QString& MasterFields() const;
  void SetMasterFields(const QString& value);
  TDataSource* DataSource() const override { return MasterSource(); }

 protected:
  std::unique_ptr<TRowCursor> CreateCursor(bool describeOnly) override;

 private:
  void MasterChanged();

  QString indexName_;
  TIndexDefs indexDefs_;
  QStringList orderFields_;
  std::unique_ptr<TMasterDataLink> masterLink_;
};

class TADOQuery final : public TCustomADODataSet {
  QUARNEL_OBJECT(TADOQuery, TCustomADODataSet)

 public:
  explicit TADOQuery(TComponent* owner = nullptr);
  ~TADOQuery() override;

  // Changing the lines closes the query and rebuilds Parameters (keeping same-named ones).
  TStringList& SQL() { return sql_; }
  const TStringList& SQL() const { return sql_; }
  void SetCommandText(const QString& value) override { sql_.SetText(value); }
  TParameters& Parameters() { return parameters_; }
  const TParameters& Parameters() const { return parameters_; }
  // Runs a statement without rows; returns the rows it changed.
  int ExecSQL();
  int RowsAffected() const { return rowsAffected_; }

  TDataSource* DataSource() const override;
  // Parameters without a value take the master's same-named fields.
  void SetDataSource(TDataSource* value);

 protected:
  std::unique_ptr<TRowCursor> CreateCursor(bool describeOnly) override;

 private:
  void QueryChanged();
  void BindParameters(TODBCCursor& cursor);

  TStringList sql_;
  QString text_;
  TParameters parameters_;
  int rowsAffected_ = -1;
  std::unique_ptr<TQueryMasterLink> dataLink_;
};

}  // namespace quarnel
