#pragma once
// An SQL query with ":name" parameters. Parameters that were given no value take the value of
// the same-named field of the DataSource's data set (a master), and the query runs again
// whenever that data set moves. The SQL text is the caller's; values only ever travel as bound
// parameters.
#include <memory>

#include "platform/db/bde/bde_dataset.h"
#include "platform/rtl/strings.h"

namespace quarnel {

class TQuery : public TDBDataSet {
  QUARNEL_OBJECT(TQuery, TDBDataSet)

 public:
  explicit TQuery(TComponent* owner = nullptr);
  ~TQuery() override;

  // Changing the lines closes the query and rebuilds Params (keeping same-named values).
  TStringList& SQL() { return sql_; }
  const TStringList& SQL() const { return sql_; }
  void SetSQL(const QString& text) { sql_.SetText(text); }
  // The SQL as it goes to the engine (markers replaced by '?').
  const QString& Text() const { return text_; }
  TParams& Params() { return params_; }
  TParam* ParamByName(const QString& name) const { return params_.ParamByName(name); }
  int ParamCount() const { return params_.Count(); }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool value) { paramCheck_ = value; }
  bool Prepared() const { return prepared_; }
  void SetPrepared(bool value);
  void Prepare() { SetPrepared(true); }
  void UnPrepare() { SetPrepared(false); }
  // Runs a statement that returns no rows (the query must be closed).
  void ExecSQL();
  int RowsAffected() const { return rowsAffected_; }
  bool RequestLive() const { return false; }

  TDataSource* DataSource() const override;
  void SetDataSource(TDataSource* value);
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  std::unique_ptr<TSQLiteCursor> CreateSQLiteCursor(bool describeOnly) override;

 private:
  class TQueryDataLink;
  void QueryChanged();
  void RefreshParams();
  std::unique_ptr<TSQLiteCursor> PrepareCursor();
  // Strict binding insists on a value (or a type) for every parameter.
  void BindParams(TSQLiteCursor& cursor, bool strict = true);

  TStringList sql_;
  QString text_;
  TParams params_;
  bool paramCheck_ = true;
  bool prepared_ = false;
  int rowsAffected_ = -1;
  std::unique_ptr<TQueryDataLink> dataLink_;
};

}  // namespace quarnel
