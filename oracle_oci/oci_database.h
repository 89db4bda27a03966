#pragma once
// TOCICustomDatabase / TOCIDatabase: the connection component of the call-interface set. It
// holds the logon settings, opens one session through the handle layer, registers itself under a
// process-wide database name through which data sets find it, counts its users, frees cursors
// when a limit is reached, hands transactions to a transaction manager, runs the login and
// password-change dialogs, and shows the wait cursor and the stop window around long calls.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "oracle_oci/oci_components.h"
#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_fetch_params.h"
#include "oracle_oci/oci_sequence.h"
#include "oracle_oci/oci_transaction.h"
#include "oracle_oci/oci_wrapper.h"
#include "platform/db/dataset.h"

namespace quarnel {
class TStrings;
}

namespace quarnel::oci {

class TQKSQLMonitorClient;
class TOCIUpdatesJournal;

enum TOCILoginField { lfService, lfMode, lfProfile };
using TOCILoginFields = unsigned;
inline constexpr TOCILoginFields LoginFieldBit(TOCILoginField f) { return 1u << f; }
inline constexpr TOCILoginFields AllLoginFields = 7;

enum TOCIConnectStringUsage { suDesignOnly, suStorePassword };
using TOCIConnectStringUsages = unsigned;
inline constexpr TOCIConnectStringUsages UsageBit(TOCIConnectStringUsage u) { return 1u << u; }

// The login event: the database, and its user name and password to fill in.
using TOCILoginEvent =
    std::function<void(TOCICustomDatabase* database, QString& userName, QString& password)>;
// The error and warning events: the data set (or none) and the exception, which may be replaced
// or reset.
using TOCIDatabaseErrorEvent = std::function<void(TOCICustomDatabase* database, TObject* dataSet,
                                                  std::unique_ptr<Exception>& error)>;

class TOCICustomDatabase : public TCustomConnection {
  QUARNEL_OBJECT(TOCICustomDatabase, TCustomConnection)

 public:
  explicit TOCICustomDatabase(TComponent* owner = nullptr);
  ~TOCICustomDatabase() override;

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void SetConnected(bool value) override;

  void CheckActive() const;  // NOE100
  void CheckInactive();      // NOE101, or closes at design time

  virtual void RegisterDataSet(TOCICustomDataSet* dataSet);
  virtual void UnRegisterDataSet(TOCICustomDataSet* dataSet);
  virtual void ReleaseCursors(TOCICustomDataSet* requester);
  // A descendant that supplies client handles of another program returns true.
  virtual bool InterceptHandles(OCIEnv*& env, OCISvcCtx*& svc, OCIServer*& srv,
                                OCISession*& session, OCIError*& err, OCITrans*& trans);
  virtual void ReleaseHandles() {}
  virtual void DoError(TObject* dataSet, std::unique_ptr<Exception>& error);
  virtual void DoWarning(TObject* dataSet, std::unique_ptr<Exception>& error);

  // The process-wide name registry. "%T" in a name stands for the calling thread, "%O" for the
  // component's owner; an empty name means "Default".
  static QString ExpandDatabaseName(const QString& name, const TComponent* component);
  static TOCICustomDatabase* FindDatabase(const QString& name, const TComponent* component);
  static TOCICustomDatabase* DatabaseByName(const QString& name, const TComponent* component);

  const QString& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const QString& value);
  const QString& ExpandedName() const { return expandedName_; }
  const QString& ServerName() const { return serverName_; }
  void SetServerName(const QString& value);
  const QString& UserName() const { return userName_; }
  void SetUserName(const QString& value);
  const QString& Password() const { return password_; }
  void SetPassword(const QString& value);
  TOCIAuthentMode AuthentMode() const { return authentMode_; }
  void SetAuthentMode(TOCIAuthentMode value);
  TOCIDatabaseModes InitModes() const { return initModes_; }
  void SetInitModes(TOCIDatabaseModes value);
  bool NonBlockingMode() const { return nonBlockingMode_; }
  void SetNonBlockingMode(bool value);
  bool KeepConnection() const { return keepConnection_; }
  void SetKeepConnection(bool value) { keepConnection_ = value; }
  QString ConnectString() const;
  void SetConnectString(const QString& value);
  TOCIConnectStringUsages ConnectStringUsages = UsageBit(suStorePassword);
  qint32 LoginRetries = 3;
  TOCILoginFields LoginFields = AllLoginFields;
  qint16 WaitCursor = -17;  // a screen cursor number (crSQLWait)
  bool ShowWaitForm = true;
  bool SilentMode = false;
  bool TransactionManagersSerialize = false;
  qint32 MaxCursors = -1;
  TQKSQLMonitorClient* SQLMonitor() const { return sqlMonitor_; }
  void SetSQLMonitor(TQKSQLMonitorClient* value);
  TOCIFetchParams& DefaultFetchParams() const { return *defaultFetchParams_; }
  void SetDefaultFetchParams(const TOCIFetchParams* value) { defaultFetchParams_->Assign(value); }
  TOCIDataFormat& DefaultDataFormat() const { return *defaultDataFormat_; }
  void SetDefaultDataFormat(const TOCIDataFormat* value) { defaultDataFormat_->Assign(value); }

  // The transaction settings live in the current manager.
  TOCITransactionManager* TransactionManager() const { return transactionManager_; }
  void SetTransactionManager(TOCITransactionManager* value);
  TOCITransactionManager* CurrentTransactionManager() const;
  TOCITransactionManager* OwnTransactionManager() const { return ownManager_.get(); }
  bool AutoCommit() const { return CurrentTransactionManager()->AutoCommit(); }
  void SetAutoCommit(bool value) { CurrentTransactionManager()->SetAutoCommit(value); }
  TOCITransactionMode TransIsolation() const {
    return CurrentTransactionManager()->TransIsolation();
  }
  void SetTransIsolation(TOCITransactionMode v) {
    CurrentTransactionManager()->SetTransIsolation(v);
  }
  void StartTransaction() { CurrentTransactionManager()->StartTransaction(); }
  void Commit() { CurrentTransactionManager()->Commit(); }
  void Rollback() { CurrentTransactionManager()->Rollback(); }
  bool InTransaction() const { return CurrentTransactionManager()->IsActive(); }

  bool CachedUpdates() const { return cachedUpdates_; }
  void SetCachedUpdates(bool value);
  // The order of the cached changes of this database's data sets; emptied on connect and
  // disconnect.
  TOCIUpdatesJournal* Journal() const { return journal_.get(); }

  void ChangePassword(const QString& newPassword);
  void Break();
  // Runs one statement, committed on success when AutoCommit is on.
  void ExecuteSQL(const QString& text) { ExecuteSQL(text, AutoCommit()); }
  void ExecuteSQL(const QString& text, bool commit);
  QString GetServerVersion();
  qint32 ServerVersionNumber();
  static void GetTNSAliases(TStrings& list);
  // Kind 0 network aliases, 1 registered database names, 2 tables and views, 3 packages, 4 the
  // procedures of package objectName (stand-alone ones without it), 5 sequences, 6 the columns
  // of table objectName; other kinds give an empty list.
  static void GetObjectNames(const QString& databaseName, TStrings& list, const QString& objectName,
                             int kind, bool systemObjects);
  // The sequence object of a sequence name, made on first use; the database frees them on
  // disconnect.
  TOCISequence* GetSequence(const QString& name);

  bool IsSilent() const;
  void StartWait();
  void EndWait();
  void ResetWait();
  int WaitDepth() const { return waitDepth_; }
  void Trace(TQKTraceFlag category, const QString& text) const;

  // The database lock: connect, disconnect, data-set registration and transaction operations.
  std::recursive_mutex& Lock() { return lock_; }

  // The handle wrappers while connected.
  TOCIEnvironment* Environment() const { return environment_.get(); }
  TOCIService* Service() const { return service_.get(); }
  TOCIServer* Server() const { return server_.get(); }
  TOCISession* Session() const { return session_.get(); }

  TNotifyEvent OnChangePassword, OnYield, BeforeTMConnect, AfterTMConnect;
  TOCILoginEvent OnLogin;
  TOCIDatabaseErrorEvent OnError, OnWarning;

 protected:
  void DoConnect() override;
  void DoDisconnect() override;
  bool GetConnected() const override { return useCount_ > 0; }

 private:
  void SetLogon(QString& field, const QString& value);
  void CreateHandles();
  // False when the dialog was cancelled while the component loads.
  bool LogonLoop();
  // Attaches the server named and begins the session with the logon's values.
  void AttachAndBeginSession();
  // After a call refused because the client's own re-logon was refused: asks the user for the
  // logon once and replaces the error by a silent abort when the session is open again.
  void LogOnAfterRefusal(std::unique_ptr<Exception>& error);
  void FreeHandles();
  void Yield();
  // Shows a server error or warning to the user unless silent.
  void ShowError(const Exception& error);

  std::unique_ptr<TOCITransactionManager> ownManager_;
  TOCITransactionManager* transactionManager_ = nullptr;
  std::unique_ptr<TOCIEnvironment> environment_;
  std::unique_ptr<TOCIService> service_;
  std::unique_ptr<TOCIServer> server_;
  std::unique_ptr<TOCISession> session_;
  bool nonBlockingMode_ = false;
  QString databaseName_;
  QString expandedName_;
  QString serverName_, userName_, password_;
  TOCIAuthentMode authentMode_ = amDefault;
  TOCIDatabaseModes initModes_ = 0;
  int useCount_ = 0;
  std::unique_ptr<TOCIFetchParams> defaultFetchParams_;
  std::unique_ptr<TOCIDataFormat> defaultDataFormat_;
  int waitDepth_ = 0;
  std::recursive_mutex lock_;
  bool keepConnection_ = true;
  TQKSQLMonitorClient* sqlMonitor_ = nullptr;
  std::map<QString, std::unique_ptr<TOCISequence>> sequences_;
  qint32 serverVersion_ = -1;
  bool cachedUpdates_ = false;
  std::unique_ptr<TOCIUpdatesJournal> journal_;
  bool loadingFlag_ = false;
  bool loggingOn_ = false;
};

// Publishes the properties; the behaviour is all in TOCICustomDatabase.
class TOCIDatabase final : public TOCICustomDatabase {
  QUARNEL_OBJECT(TOCIDatabase, TOCICustomDatabase)

 public:
  using TOCICustomDatabase::TOCICustomDatabase;
};

}  // namespace quarnel::oci
