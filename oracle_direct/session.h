#pragma once
// TOracleSession: one connection to an Oracle server over the version-8 or the version-7 calls
// of the client library, with its preferences, transactions, shared and pooled connections and
// the lists every statement, data set, script and helper object registers in.
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "oracle_direct/client_loader.h"
#include "oracle_direct/oracle_errors.h"
#include "platform/rtl/component.h"
#include "platform/rtl/variant.h"

namespace quarnel::oradirect {

class TOracleSession;

enum TConnectAsOption { caNormal, caSYSDBA, caSYSOPER };
enum TSessionPoolingOption { spNone, spInternal, spMTS };
enum TMTSOption : unsigned { moImplicit = 1, moUniqueServer = 2 };
using TMTSOptions = unsigned;
enum TNullValueOption { nvUnAssigned, nvNull };
enum TSQLTraceOption { stUnchanged, stTrue, stFalse };
enum TOptimizerGoalOption { ogUnchanged, ogChoose, ogFirstRows, ogAllRows, ogRule };
enum TIsolationLevelOption { ilUnchanged, ilReadCommitted, ilSerializable };
enum TBytesPerCharacterOption { bcAutoDetect, bc1Byte, bc2Bytes, bc3Bytes, bc4Bytes };

using TOracleSessionEvent = std::function<void(TOracleSession* sender)>;

// "orcl as sysdba" gives the role "SYSDBA" and leaves "orcl"; without " as " the role is empty.
QString SplitConnectAs(QString& text);
TConnectAsOption RoleToConnectAs(const QString& role);
QString ConnectAsText(TConnectAsOption option);  // "SYSDBA", "SYSOPER" or empty

class TSessionPreferences : public TObject {
  QUARNEL_OBJECT(TSessionPreferences, TObject)

 public:
  explicit TSessionPreferences(TOracleSession* session);

  int FloatPrecision() const { return FloatPrecision_; }
  void SetFloatPrecision(int value);
  int IntegerPrecision() const { return IntegerPrecision_; }
  void SetIntegerPrecision(int value);
  int SmallIntPrecision() const { return SmallIntPrecision_; }
  void SetSmallIntPrecision(int value);
  bool UseOCI7() const { return UseOCI7_; }
  // Raises "Cannot change UseOCI7 property when session is connected".
  void SetUseOCI7(bool value);
  bool ConvertCRLF() const { return ConvertCRLF_; }
  void SetConvertCRLF(bool value) { ConvertCRLF_ = value; }
  bool TrimStringFields() const { return TrimStringFields_; }
  void SetTrimStringFields(bool value) { TrimStringFields_ = value; }
  int MaxStringFieldSize() const { return MaxStringFieldSize_; }
  void SetMaxStringFieldSize(int value);
  bool ZeroDateIsNull() const { return ZeroDateIsNull_; }
  void SetZeroDateIsNull(bool value) { ZeroDateIsNull_ = value; }
  bool NullLOBIsEmpty() const { return NullLOBIsEmpty_; }
  void SetNullLOBIsEmpty(bool value) { NullLOBIsEmpty_ = value; }

  // Copies the nine values through their write rules.
  void Assign(const TSessionPreferences& source);
  TOracleSession* Session() const { return Session_; }

 private:
  void Reactivate();

  TOracleSession* Session_;
  int FloatPrecision_ = 0;
  int IntegerPrecision_ = 0;
  int SmallIntPrecision_ = -1;
  bool UseOCI7_ = false;
  bool ConvertCRLF_ = true;
  bool TrimStringFields_ = true;
  int MaxStringFieldSize_ = 0;
  bool ZeroDateIsNull_ = true;
  bool NullLOBIsEmpty_ = false;
};

// What the session asks of a registered statement or script.
class TOracleSessionClient {
 public:
  virtual ~TOracleSessionClient() = default;
  // Frees the statement's server resources (logoff walks these in reverse order).
  virtual void ReleaseServerResources() {}
  // The session is going away: forget it.
  virtual void SessionDestroyed() {}
};

// What the session asks of a registered data set.
class TOracleDataSetClient {
 public:
  virtual ~TOracleDataSetClient() = default;
  virtual QString DataSetName() const = 0;
  virtual bool IsActive() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  // Releases the main query's statement so that it is parsed again.
  virtual void ReleaseMainQuery() = 0;
  virtual void SessionDestroyed() {}
};

// The session's own statements (ExecuteSQL and the probes) run through a statement of the
// statement component, made by this factory when that component is linked in.
class TSessionStatement {
 public:
  virtual ~TSessionStatement() = default;
  virtual void Reset() = 0;
  virtual void Execute(const QString& sql) = 0;
  // Rows of a select, read after Execute.
  virtual bool Eof() = 0;
  virtual Variant Field(int index) = 0;
  virtual void Next() = 0;
};
using TSessionStatementFactory =
    std::function<std::unique_ptr<TSessionStatement>(TOracleSession& session, const QString& name)>;
extern TSessionStatementFactory SessionStatementFactory;

// A list behind its own lock.
template <typename T>
class TLockedList {
 public:
  void Add(T* item) {
    std::lock_guard lock(Lock_);
    Items_.push_back(item);
  }
  void Remove(T* item) {
    std::lock_guard lock(Lock_);
    std::erase(Items_, item);
  }
  std::vector<T*> Snapshot() const {
    std::lock_guard lock(Lock_);
    return Items_;
  }
  int Count() const {
    std::lock_guard lock(Lock_);
    return static_cast<int>(Items_.size());
  }

 private:
  mutable std::mutex Lock_;
  std::vector<T*> Items_;
};

class TOracleSession : public TComponent {
  QUARNEL_OBJECT(TOracleSession, TComponent)

 public:
  explicit TOracleSession(TComponent* owner = nullptr);
  ~TOracleSession() override;

  TOracleSessionEvent OnChange;
  TOracleSessionEvent BeforeLogOn;
  TOracleSessionEvent AfterLogOn;

  int Cursor() const { return Cursor_; }
  void SetCursor(int value) { Cursor_ = value; }
  bool DesignConnection() const { return DesignConnection_; }
  void SetDesignConnection(bool value) { DesignConnection_ = value; }
  const QString& LogonUsername() const { return LogonUsername_; }
  void SetLogonUsername(const QString& value);
  // Kept in memory only; never written anywhere by the session.
  const QString& LogonPassword() const { return LogonPassword_; }
  void SetLogonPassword(const QString& value);
  const QString& LogonDatabase() const { return LogonDatabase_; }
  void SetLogonDatabase(const QString& value);
  TConnectAsOption ConnectAs() const { return ConnectAs_; }
  void SetConnectAs(TConnectAsOption value) { ConnectAs_ = value; }
  bool ThreadSafe() const { return ThreadSafe_; }
  void SetThreadSafe(bool value);
  TSessionPreferences& Preferences() { return *Preferences_; }
  const TSessionPreferences& Preferences() const { return *Preferences_; }
  void SetPreferences(const TSessionPreferences& value) { Preferences_->Assign(value); }
  TSessionPoolingOption Pooling() const { return Pooling_; }
  void SetPooling(TSessionPoolingOption value);
  TMTSOptions MTSOptions() const { return MTSOptions_; }
  void SetMTSOptions(TMTSOptions value);
  bool Connected() const { return Connected_; }
  void SetConnected(bool value);
  bool RollbackOnDisconnect() const { return RollbackOnDisconnect_; }
  void SetRollbackOnDisconnect(bool value) { RollbackOnDisconnect_ = value; }
  bool AutoCommit() const { return AutoCommit_; }
  void SetAutoCommit(bool value);
  TNullValueOption NullValue() const { return NullValue_; }
  void SetNullValue(TNullValueOption value) { NullValue_ = value; }
  TSQLTraceOption SQLTrace() const { return SQLTrace_; }
  void SetSQLTrace(TSQLTraceOption value);
  TOptimizerGoalOption OptimizerGoal() const { return OptimizerGoal_; }
  void SetOptimizerGoal(TOptimizerGoalOption value);
  TIsolationLevelOption IsolationLevel() const { return IsolationLevel_; }
  void SetIsolationLevel(TIsolationLevelOption value);
  TBytesPerCharacterOption BytesPerCharacter() const { return BytesPerCharacter_; }
  void SetBytesPerCharacter(TBytesPerCharacterOption value);
  const QString& MessageTable() const { return MessageTable_; }
  void SetMessageTable(const QString& value) { MessageTable_ = value; }
  bool Shared() const { return ExternalLDA_ != nullptr || ExternalSVC_ != nullptr; }

  // Connection state.
  int Status() const { return Status_; }
  const QString& LogonWarning() const { return LogonWarning_; }
  bool ServerAttached() const { return ServerAttached_; }
  bool UseOCI8() const { return UseOCI8_; }
  bool LDAFromSVC() const { return LDAFromSVC_; }
  bool ODBCAdapter() const { return ODBCAdapter_; }
  bool OCA60Present() const { return OCA60Present_; }
  bool MTSControlled() const { return MTSControlled_; }
  OCIEnv* Environment() const { return Environment_; }
  OCIError* ErrorHandle() const { return ErrorHandle_; }
  OCISvcCtx* ServiceContext() const { return ServiceContext_; }
  OCISession* UserSession() const { return UserSession_; }
  OCIServer* Server() const { return Server_; }
  // The version-7 logon data area in use: ExternalLDA when set, else the session's own.
  Lda_Def* DataArea() { return ExternalLDA_ != nullptr ? ExternalLDA_ : &LDA_; }

  // Raises "ExternalLDA only valid when connected through OCI7" unless so connected.
  Lda_Def* ExternalLDA();
  void SetExternalLDA(Lda_Def* value);
  // Raises "ExternalSVC only valid when connected through OCI8" unless so connected.
  OCISvcCtx* ExternalSVC();
  void SetExternalSVC(OCISvcCtx* value);

  void LogOn();
  void LogOff();
  void Commit();
  void Rollback();
  void ChangePassword(const QString& newPassword);
  int BreakExecution();
  void ExecuteSQL(const QString& sql, bool showCursor = true);
  int CharacterSize();
  int MaxStringSize();
  int DateFormatLength();
  QString ServerErrorMessage(int errorCode);
  int GetTypeCode(OCIType* typeDescriptor);
  void Share(TOracleSession* other);
  int LastErrorCode();
  TOracleErrorArgument ErrorArgument();
  void LockCall(bool version7Only);
  void UnlockCall(bool version7Only);
  void ReactivateDataSets();
  // Checks a version-8 status: -1 raises the server's error, -2 "Invalid handle".
  void Check(sword status);

  // Transaction-server calls.
  void LoadMTS();
  void MTSGetService();
  void MTSReleaseService();

  // Composes and splits the logon texts (user/password@database as role).
  void BuildLogonText();
  void UpdateClientAdapterFlags();
  bool IgnoresStreamedLogon() const;

  void Loaded() override;
  virtual void DoBeforeLogOn();
  virtual void DoAfterLogOn();

  // Registration lists.
  TLockedList<TOracleSessionClient> Statements;
  TLockedList<TOracleDataSetClient> DataSets;
  TLockedList<TOracleSessionClient> Scripts;
  TLockedList<TObject> LOBLocators;
  TLockedList<TObject> Objects;
  TLockedList<TObject> References;
  // The data sets' table-information cache, created on first use and dropped at logoff.
  std::unique_ptr<TObject> TableInfoCache;

  TOracleCriticalSection& SessionLock() { return SessionLock_; }
  // Whether the calling thread holds SessionLock (an error releases only its own hold).
  bool HoldsSessionLock() const;

 private:
  friend class TOracleSessionPoolEntry;
  void AttachServer();
  void FreeHandles();
  void LogOnDirect();
  void SendSetting(const QString& prefix, const QString& value);
  void ShowCursor();
  void RestoreCursor();

  int Cursor_ = -11;
  bool DesignConnection_ = false;
  QString LogonUsername_, LogonPassword_, LogonDatabase_;
  TConnectAsOption ConnectAs_ = caNormal;
  bool ThreadSafe_ = false;
  std::unique_ptr<TSessionPreferences> Preferences_;
  TSessionPoolingOption Pooling_ = spNone;
  TMTSOptions MTSOptions_ = moImplicit | moUniqueServer;
  bool Connected_ = false;
  bool RollbackOnDisconnect_ = false;
  bool AutoCommit_ = false;
  TNullValueOption NullValue_ = nvUnAssigned;
  TSQLTraceOption SQLTrace_ = stUnchanged;
  TOptimizerGoalOption OptimizerGoal_ = ogUnchanged;
  TIsolationLevelOption IsolationLevel_ = ilUnchanged;
  TBytesPerCharacterOption BytesPerCharacter_ = bc1Byte;
  QString MessageTable_;

  int Status_ = 0;
  QString LogonWarning_;
  bool ServerAttached_ = false;
  Lda_Def LDA_{};
  ub1 HDA_[256]{};
  Lda_Def* ExternalLDA_ = nullptr;
  OCISvcCtx* ExternalSVC_ = nullptr;
  bool UseOCI8_ = false;
  bool LDAFromSVC_ = false;
  OCIEnv* Environment_ = nullptr;
  OCIError* ErrorHandle_ = nullptr;
  OCIError* ErrorHandle2_ = nullptr;
  OCISvcCtx* ServiceContext_ = nullptr;
  OCISession* UserSession_ = nullptr;
  OCIServer* Server_ = nullptr;
  int CharSize_ = 0;
  int DateFormatLen_ = -1;
  bool MTSControlled_ = false;
  bool ODBCAdapter_ = false;
  bool OCA60Present_ = false;
  std::unique_ptr<TSessionStatement> InternalQuery_;
  TOracleCriticalSection SessionLock_;
  std::atomic<std::thread::id> LockOwner_{};
  int LockDepth_ = 0;
  int SavedCursor_ = 0;
  bool Destroying_ = false;
};

// Every session of the process.
TLockedList<TOracleSession>& SessionList();

// Start-up and shut-down of the direct-access unit: the warning list under a debugger, the
// session list and the pool; at shut-down every session is logged off, the pool freed and the
// client library unloaded.
void InitOracleDirectUnit();
void DoneOracleDirectUnit();

}  // namespace quarnel::oradirect
