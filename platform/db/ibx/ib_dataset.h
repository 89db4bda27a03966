#pragma once
// The InterBase-style data sets over the shared record buffers: TIBCustomDataSet reads through
// a database and a transaction (the database's default transaction when none is given), and
// opening connects the database and starts the transaction when needed. TIBTable reads a table
// ordered by an index, optionally restricted to a master's current record; TIBQuery runs SQL
// with ":name" parameters. Both are read-only: reports only read.
#include <functional>
#include <memory>

#include "platform/db/cursor_dataset.h"
#include "platform/db/ibx/ib_cursor.h"
#include "platform/rtl/strings.h"

namespace quarnel {

class TQueryMasterLink;

class TIBDatabase;
class TIBTransaction;

class TIBCustomDataSet : public TCursorDataSet {
  QUARNEL_OBJECT(TIBCustomDataSet, TCursorDataSet)

 public:
  explicit TIBCustomDataSet(TComponent* owner = nullptr) : TCursorDataSet(owner) {}
  ~TIBCustomDataSet() override;

  TIBDatabase* Database() const { return database_; }
  // A data set without a transaction takes the database's default transaction.
  void SetDatabase(TIBDatabase* value);
  TIBTransaction* Transaction() const { return transaction_; }
  void SetTransaction(TIBTransaction* value);
  // Reads every row, then returns to the current record.
  void FetchAll();

  void Notification(TComponent* component, TOperation operation) override;
  void DataEvent(TDataEvent event, qintptr info) override;

 protected:
  void OpenCursor(bool infoQuery) override;
  void DoAfterClose() override;
  // Connects the database and starts the transaction when needed.
  void CheckDatabaseAndTransaction();
  std::unique_ptr<TIBCursor> NewCursor(const QString& sql);

 private:
  TIBDatabase* database_ = nullptr;
  TIBTransaction* transaction_ = nullptr;
};

class TIBTable : public TIBCustomDataSet {
  QUARNEL_OBJECT(TIBTable, TIBCustomDataSet)

 public:
  explicit TIBTable(TComponent* owner = nullptr);
  ~TIBTable() override;

  const QString& TableName() const { return tableName_; }
  void SetTableName(const QString& value);
  // The index that orders the table ("" = the primary key); clears IndexFieldNames.
  const QString& IndexName() const { return indexName_; }
  void SetIndexName(const QString& value);
  // Fields that order the table, separated by ';'; clears IndexName.
  const QString& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const QString& value);
  TIndexDefs& IndexDefs() { return indexDefs_; }
  void UpdateIndexDefs() override;
  void GetIndexNames(TStrings& list);
  // The fields of the current order (the data set must be open).
  int IndexFieldCount() const;
  TField* IndexFields(int index) const;

  TDataSource* MasterSource() const { return masterLink_->DataSource(); }
  void SetMasterSource(TDataSource* value);
  const QString& MasterFields() const { return masterLink_->FieldNames(); }
  void SetMasterFields(const QString& value);
  TDataSource* DataSource() const override { return masterLink_->DataSource(); }

 protected:
  std::unique_ptr<TRowCursor> CreateCursor(bool describeOnly) override;

 private:
  // The table's name as the catalogue holds it; raises when there is no such table.
  QString CatalogName(const QString& name);
  // The column names of the table, as the catalogue holds them.
  QStringList ColumnNames(const QString& table);
  QStringList OrderFields();
  void MasterChanged();

  QString tableName_;
  QString indexName_;
  QString indexFieldNames_;
  TIndexDefs indexDefs_;
  QStringList orderFields_;
  std::unique_ptr<TMasterDataLink> masterLink_;
};

class TIBQuery : public TIBCustomDataSet {
  QUARNEL_OBJECT(TIBQuery, TIBCustomDataSet)

 public:
  explicit TIBQuery(TComponent* owner = nullptr);
  ~TIBQuery() override;

  // Changing the lines closes the query and rebuilds Params (keeping same-named values).
  TStringList& SQL() { return sql_; }
  const TStringList& SQL() const { return sql_; }
  void SetSQL(const QString& text) { sql_.SetText(text); }
  TParams& Params() { return params_; }
  TParam* ParamByName(const QString& name) const { return params_.ParamByName(name); }
  int ParamCount() const { return params_.Count(); }
  // Runs a statement without rows; the query must be closed.
  void ExecSQL();
  int RowsAffected() const { return rowsAffected_; }

  TDataSource* DataSource() const override;
  void SetDataSource(TDataSource* value);

 protected:
  std::unique_ptr<TRowCursor> CreateCursor(bool describeOnly) override;

 private:
  void QueryChanged();
  void BindParams(TIBCursor& cursor, bool strict);
  // Runs the statement through run; a value the server could not take names its parameter
  // first.
  void ExecuteNamingParams(TIBCursor& cursor, const std::function<void()>& run);

  TStringList sql_;
  QString text_;
  TParams params_;
  int rowsAffected_ = -1;
  std::unique_ptr<TQueryMasterLink> dataLink_;
};

}  // namespace quarnel
