#pragma once
// TOCITransactionManager: the transactions of one database component. Local transactions with
// an isolation level, a rollback segment or discrete mode; nested starts through savepoints
// "QKSYS_<n>"; distributed transactions identified by the XID with suspend, resume, two-phase
// commit and forget; and the actions taken when the database connects and disconnects.
#include <QString>
#include <QStringList>
#include <memory>

#include "oracle_oci/oci_components.h"
#include "oracle_oci/oci_wrapper.h"

namespace quarnel::oci {

class TOCICustomDatabase;

enum TOCITMConnectAction { tcNone, tcResume, tcStartTransaction, tcSmart };
enum TOCITMDisConnectAction { tdNone, tdSuspend, tdCommit, tdRollback, tdSmart };
enum TOCITransactionState { tsInactive, tsActive, tsSuspended, tsPrepared };

class TOCITransactionManager : public TOCICustomWrappedComponent {
  QUARNEL_OBJECT(TOCITransactionManager, TOCICustomWrappedComponent)

 public:
  explicit TOCITransactionManager(TComponent* owner = nullptr);
  ~TOCITransactionManager() override;

  virtual void AllocTransaction(OCITrans* handle = nullptr);
  virtual void FreeTransaction();
  virtual void Connect() { ConnectHandle(nullptr); }
  virtual void ConnectHandle(OCITrans* handle);
  virtual void Disconnect();
  virtual void StartTransaction();
  virtual void Suspend();
  virtual void Resume();
  virtual void Commit();
  virtual void CommitAll();
  virtual void Rollback();
  virtual void RollbackAll();
  virtual void CommitTwoPhase();
  virtual void Prepare();
  virtual void Forget();

  bool IsActive() const { return state_ == tsActive; }
  bool IsDistributed() const { return !xid_->IsNull(); }
  bool HasTransaction() const { return transaction_ != nullptr; }
  TOCITransactionState State() const { return state_; }
  const QStringList& Savepoints() const { return savepoints_; }
  TOCITransaction* Transaction() const { return transaction_.get(); }

  void CheckInactive() const;                         // NOE136 while a transaction wrapper exists
  void CheckDatabaseName(const QString& name) const;  // NOE137

  TOCICustomDatabase* Database() const { return database_; }
  // Binds the manager to a database (the owning database does this for its own manager).
  void SetDatabase(TOCICustomDatabase* database) { database_ = database; }
  const QString& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& value);
  TOCIXid* XID() const { return xid_.get(); }
  void SetXID(const TOCIXid* value) { xid_->Assign(value); }
  TOCITransactionMode TransIsolation() const { return transIsolation_; }
  void SetTransIsolation(TOCITransactionMode value);
  // False while a transaction is active (outside design time).
  bool AutoCommit() const;
  void SetAutoCommit(bool value);
  const QString& RollbackSegment() const { return rollbackSegment_; }
  // A plain or quoted identifier (name or owner.name); anything else is refused.
  void SetRollbackSegment(const QString& value);
  quint32 InactiveTimeOut = 2147483647;
  quint32 ResumeTimeOut = 10;
  TOCICoupleMode CoupleMode = omDefault;
  TOCITMConnectAction ConnectAction() const { return connectAction_; }
  void SetConnectAction(TOCITMConnectAction value) { connectAction_ = value; }
  TOCITMDisConnectAction DisConnectAction() const { return disConnectAction_; }
  void SetDisConnectAction(TOCITMDisConnectAction value) { disConnectAction_ = value; }
  // Marks a database's own manager.
  bool IsDatabaseOwn = false;

  TNotifyEvent AfterStartTransaction, AfterCommit, AfterRollback, BeforeCommit, BeforeRollback,
      BeforeStartTransaction, BeforeSuspendTransaction, AfterSuspendTransaction,
      BeforeResumeTransaction, AfterResumeTransaction, BeforePrepareTransaction,
      AfterPrepareTransaction, BeforeForget, AfterForget, OnStateChanged;

 private:
  void MakeLocal();
  void XidChanged();
  void SetState(TOCITransactionState state);
  void Trace(const QString& text) const;
  // Runs one operation: alloc, database lock, before event, trace, current transaction, work,
  // after event.
  template <class Work>
  void Run(const TNotifyEvent& before, const TNotifyEvent& after, const QString& word, Work&& work,
           bool skipEventsWhileDestroying = false);

  TOCICustomDatabase* database_ = nullptr;
  QString databaseName_;
  std::unique_ptr<TOCITransaction> transaction_;
  std::unique_ptr<TOCIXid> xid_;
  TOCITransactionMode transIsolation_ = tmReadWrite;
  bool autoCommit_ = true;
  QStringList savepoints_;
  TOCITransactionState state_ = tsInactive;
  TOCITMConnectAction connectAction_ = tcSmart;
  TOCITMDisConnectAction disConnectAction_ = tdSmart;
  QString rollbackSegment_;
};

// Accepts "name" or "owner.name", each part a plain identifier (letters, digits, '_', '$', '#',
// starting with a letter) or a double-quoted one without quotes inside; raises EOCIDBError
// naming the text otherwise. The text is put into SQL, so nothing else may pass.
void CheckSQLIdentifier(const QString& text);

}  // namespace quarnel::oci
