#pragma once
// TOCIStatementDataSet: the data set over one prepared statement. It prepares and unprepares the
// statement (Prepared), describes the select list into field definitions and a row cache, opens
// the row cache when the data set opens, and runs statements without rows (ExecSQL) with array
// execution and per-row error handling. How the statement is made is left to six hooks that the
// query fills in.
#include <QString>
#include <functional>
#include <memory>

#include "oracle_oci/oci_dataset.h"
#include "oracle_oci/oci_statement.h"

namespace quarnel::oci {

enum TOCIExecAction {
  eaFail,
  eaAbort,
  eaSkip,
  eaRetry,
  eaApplied,
  eaReRaise,
  eaExitSuccess,
  eaExitFailure
};

class TOCIStatementDataSet;
using TOCIExecErrorEvent = std::function<void(TOCIStatementDataSet* sender, int times, int offset,
                                              const Exception& error, TOCIExecAction& action)>;

// Base of the update objects: the data set hands every record change to its update object as
// one SQL kind (Apply); descendants say which kinds they can carry out and carry them out.
class TOCIUpdateObject : public TOCICustomWrappedComponent {
  QUARNEL_OBJECT(TOCIUpdateObject, TOCICustomWrappedComponent)

 public:
  using TOCICustomWrappedComponent::TOCICustomWrappedComponent;
  ~TOCIUpdateObject() override;

  TOCIStatementDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TOCIStatementDataSet* value) { dataSet_ = value; }
  virtual bool KindAvailable(TOCISQLKind /*kind*/) { return false; }
  virtual void SetUpdateMode(TUpdateMode value) { updateMode_ = value; }
  virtual void ApplyKind(TOCISQLKind /*kind*/) {}
  // Called when the data set closes: statements of the object are let go.
  virtual void Disconnect() {}
  TUpdateMode UpdateMode() const { return updateMode_; }
  // Carries out kind for the data set's current record; flags: TOCIApplyFlag bits.
  void Apply(TOCISQLKind kind, quint8 flags);
  quint8 ApplyFlags() const { return applyFlags_; }
  void CheckCanChange();
  void Notification(TComponent* component, TOperation operation) override;

 protected:
  TUpdateMode updateMode_ = upWhereAll;

 private:
  TOCIStatementDataSet* dataSet_ = nullptr;
  quint8 applyFlags_ = 0;
};

class TOCIStatementDataSet : public TOCIDataSet {
  QUARNEL_OBJECT(TOCIStatementDataSet, TOCIDataSet)

 public:
  explicit TOCIStatementDataSet(TComponent* owner = nullptr);
  ~TOCIStatementDataSet() override;

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;

  bool Prepared() const { return prepared_; }
  void SetPrepared(bool value);
  void Prepare() { SetPrepared(true); }
  void UnPrepare() { SetPrepared(false); }
  void ReleaseCursor() override;

  // Runs a statement without rows; ATimes rows of the bound arrays from AOffset. True on success.
  bool ExecSQL(int times = 0, int offset = 0);
  qint32 RowsAffected() const { return rowsAffected_; }
  // 0 while not prepared, else the client's statement type (1 SELECT ... 9 DECLARE).
  int StatementType() const;
  // Whether the data fields other than long and LOB ones hold equal values in both data sets.
  bool FieldsEqual(TDataSet* other, TDataSetState otherMode, TDataSetState selfMode) const;

  void SetCachedUpdates(bool value);
  void SetCachedUpdatesArea(TOCICachedUpdatesArea value);
  void SetUpdateObject(TOCIUpdateObject* value);
  void SetOnUpdateRecord(const TOCIUpdateRecordEvent& value);
  void SetOnUpdateError(const TOCIUpdateErrorEvent& value);
  void DataEvent(TDataEvent event, qintptr info) override;

  // The activity a nested data set had before its master moved; the master puts it back.
  bool RememberedActive = false;
  // Set while a nested data set is switched by its parent or runs its parent itself.
  bool NestedGuard = false;

  TOCIStatement* Statement() const { return statement_; }
  TOCIStatement* RowsetStatement() const { return rowsetStatement_; }

  TDataSetNotifyEvent BeforePrepare, AfterPrepare, BeforeUnprepare, AfterUnprepare;
  TOCIExecErrorEvent OnExecError;

 protected:
  virtual void InternalPrepareStatement() {}
  virtual void InternalFreeStatement() {}
  virtual void BindParams(bool /*execPLSQL*/) {}
  virtual void UnbindParams() {}
  virtual QString GetSQLText() const { return QString(); }
  virtual void SetNestedActive(bool /*active*/) {}
  // A statement that is its own rowset is described before its columns are read; a cursor
  // handed over by a parent is described already.
  virtual bool DescribesRowset() const { return true; }

  void InternalPrepare();
  void InternalUnprepare();
  void InternalDescribe() override;
  void InternalOpenCursor() override;
  void InternalCloseCursor() override;
  void AttachTransactionManager() override { TOCIDataSet::AttachTransactionManager(); }
  void DetachTransactionManager() override { TOCIDataSet::DetachTransactionManager(); }

  // The statements are made and freed by the hooks above.
  TOCIStatement* statement_ = nullptr;
  TOCIStatement* rowsetStatement_ = nullptr;
  // A nested data set hands over a row cache that is already open.
  std::unique_ptr<TOCICursor> handedOverCursor_;
  bool streamedPrepared_ = false;
  // The row cache's column variables; a nested data set hands them over with the row cache.
  std::vector<std::unique_ptr<TOCIVariable>> columns_;

 private:
  void FreeRowCache();

  bool prepared_ = false;
  qint32 rowsAffected_ = -1;
};

}  // namespace quarnel::oci
