#pragma once
// Wrappers of the client's handles. Each knows its owner (the chain ends at an environment), the
// environment's error handle and SQL monitor. Every client call made through a wrapper is traced
// while a monitor is active, and its status goes through CheckStatus to the error handle's
// translation into exceptions.
#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "oracle_oci/oci_errors.h"
#include "oracle_oci/sql_monitor.h"
#include "platform/oci/client/oci_api.h"
#include "platform/rtl/persistent.h"

namespace quarnel::oci {

class TOCIEnvironment;
class TOCIError;
class TOCIService;

// "OCI_HTYPE_ENV" ... for handle types 1 to 17, "OCI_DTYPE_LOB" ... for descriptors 50 to 64;
// empty for any other code.
QString OCIHandleTypeName(ub4 type);

// Text crosses the client boundary in the client's character set, which the environment tells
// once it is created: UTF-8 (AL32UTF8, UTF8) or code page 1251.
void SetClientCharsetId(ub2 csid);
bool ClientTextIsUtf8();
QByteArray ToClientText(const QString& text);
QString FromClientText(const char* text, qsizetype length);
// ToClientText for a value going to the server: a character that the client's set lacks raises
// the catalogue's message naming what (a field's or parameter's name) instead of becoming "?".
QByteArray ValueToClientText(const QString& text, const QString& what);

class TOCIHandle {
 public:
  explicit TOCIHandle(TOCIHandle* owner) : Owner(owner) {}
  TOCIHandle(const TOCIHandle&) = delete;
  TOCIHandle& operator=(const TOCIHandle&) = delete;
  // Frees an owned handle; a failure to free is traced, never raised from a destructor.
  virtual ~TOCIHandle();

  void* Handle = nullptr;
  ub4 HandleType = 0;
  TOCIHandle* Owner = nullptr;
  TObject* ErrorSender = nullptr;  // handed to the error hooks as sender
  bool OwnsHandle = false;

  void AllocHandle(TOCIEnvironment* env, ub4 type);

  void SetStrAttr(ub4 attribute, const QString& value);
  QString GetStrAttr(ub4 attribute);
  void SetHandleAttr(ub4 attribute, void* value);
  void* GetHandleAttr(ub4 attribute);
  ub2 GetUB2Attr(ub4 attribute);
  ub4 GetUB4Attr(ub4 attribute);

  TOCIError* ErrorHandle();
  // The environment's monitor while it is active. Once a wrapper has found none, it never looks
  // again, even when a monitor is activated later.
  TQKSQLMonitorClient* Monitor();
  bool Tracing();
  void Trace(TQKTraceFlag category, const QString& text);
  void CheckStatus(const QString& callName, sword status);

 protected:
  TOCIEnvironment* Environment();
  TOCIService* Service() const;  // the owner of servers, sessions and transactions
  OCIError* ErrorHandlePtr();

  TOCIError* errorHandle_ = nullptr;

 private:
  TQKSQLMonitorClient* monitor_ = nullptr;
  bool monitorLooked_ = false;
};

class TOCIError final : public TOCIHandle {
 public:
  explicit TOCIError(TOCIEnvironment* env);
  TOCIError(TOCIEnvironment* env, OCIError* handle);  // wraps a handle it does not own
  ~TOCIError() override;

  // Translates a status of a call into nothing, a kept warning or a raised exception.
  void Check(TObject* dataSet, const QString& callName, sword status);
  // The last success-with-information status as an exception; kept until the next one.
  EOCINativeError* Warning() const { return warning_.get(); }
  void ClearWarning() { warning_.reset(); }

  TOCIErrorHook OnError;
  TOCIErrorHook OnWarning;

 private:
  std::unique_ptr<EOCINativeError> warning_;
};

// Bits of the database's environment modes.
enum TOCIDatabaseMode { dmThreaded, dmObject, dmEvents, dmShared, dmDistributed };
using TOCIDatabaseModes = unsigned;
inline constexpr TOCIDatabaseModes DatabaseModeBit(TOCIDatabaseMode mode) { return 1u << mode; }

class TOCIEnvironment final : public TOCIHandle {
 public:
  // Loads the client, then creates an environment with the modes' mode word.
  TOCIEnvironment(TOCIDatabaseModes modes, TOCIErrorHook warningHook, TOCIErrorHook errorHook,
                  TQKSQLMonitorClient* monitor);
  // Wraps an environment and error handle that another program made; neither is owned.
  TOCIEnvironment(OCIEnv* handle, TOCIErrorHook warningHook, TOCIErrorHook errorHook,
                  TQKSQLMonitorClient* monitor, OCIError* errorHandle);
  ~TOCIEnvironment() override;

  // The mode word given to the client for the modes and the loaded client's version.
  static ub4 ModeWord(TOCIDatabaseModes modes);

  TOCIError* Error() const { return error_.get(); }
  TQKSQLMonitorClient* SQLMonitor = nullptr;  // not owned

 private:
  std::unique_ptr<TOCIError> error_;
};

class TOCIService final : public TOCIHandle {
 public:
  explicit TOCIService(TOCIEnvironment* env);
  TOCIService(TOCIEnvironment* env, OCISvcCtx* handle);

  void Break(bool raiseErrors);
  void Reset(bool raiseErrors);
  void DoYield();
  void ToggleNonBlocking();
  void SetNonBlocking(bool value);
  void RefreshNonBlocking();

  std::function<void(TOCIService* sender)> OnYield;
  bool NonBlocking = false;

 private:
  // Runs a break or reset; asked not to raise, its failures stay here.
  void BreakCall(const QString& callName, bool raiseErrors, const std::function<sword()>& call);

 public:
  // A server is attached to the context (kept by TOCIServer). Before that the client has no mode
  // to toggle, so the switch only records the wanted mode.
  bool ServerAttached = false;
};

class TOCIServer final : public TOCIHandle {
 public:
  explicit TOCIServer(TOCIService* service);
  TOCIServer(TOCIService* service, OCIServer* handle);
  ~TOCIServer() override;

  void Attach(const QString& serverName);
  void Detach();
  QString ServerVersion();

  bool Attached = false;
};

enum TOCIAuthentMode { amDefault, amSysDba, amSysOper };

class TOCISession final : public TOCIHandle {
 public:
  explicit TOCISession(TOCIService* service);
  TOCISession(TOCIService* service, OCISession* handle);
  ~TOCISession() override;

  void BeginSession(const QString& user, const QString& password, TOCIAuthentMode mode);
  void ChangePassword(const QString& user, const QString& oldPassword, const QString& newPassword);
  void EndSession();
  void SetToService();

  bool Started = false;
};

enum TOCITransactionMode { tmDefault, tmReadWrite, tmSerializable, tmReadOnly, tmDiscrete };
enum TOCICoupleMode { omDefault, omTightly, omLoosely };

class TOCITransaction final : public TOCIHandle {
 public:
  explicit TOCITransaction(TOCIService* service);
  TOCITransaction(TOCIService* service, OCITrans* handle);

  // The client flags of the settings.
  static ub4 ModeFlag(TOCITransactionMode mode);
  static ub4 CoupleFlag(TOCICoupleMode mode);

  void SetToService();
  void StartLocal(TOCITransactionMode mode);
  void Start(TOCITransactionMode mode, ub2 timeout, bool newTransaction, TOCICoupleMode couple);
  void Detach();
  void Commit();
  void CommitTwoPhase();
  void Rollback();
  void Prepare();
  void Forget();
  void SetXid(OCIXid& xid);
};

// The identifier of a distributed transaction: the X/Open XID record and a transaction name.
class TOCIXid : public TPersistent {
  QUARNEL_OBJECT(TOCIXid, TPersistent)

 public:
  static constexpr int MaxPartLength = 64;
  static constexpr int FormatId = 123456;

  TOCIXid();

  // The parts travel as code page 1251 bytes; each holds at most 64 of them.
  void SetParts(const QString& gtrid, const QString& bqual);
  QString GTRID() const;
  void SetGTRID(const QString& value);
  QString BQUAL() const;
  void SetBQUAL(const QString& value);
  const QString& Name() const { return name_; }
  void SetName(const QString& value);
  void Clear();
  bool IsNull() const { return xid_.formatID == -1; }
  void Assign(const TPersistent* source) override;
  void SetToTransaction(TOCITransaction* transaction);
  const OCIXid& Xid() const { return xid_; }

  TNotifyEvent OnChanging;
  TNotifyEvent OnChange;

 private:
  void Changing() {
    if (OnChanging) OnChanging(this);
  }
  void Changed() {
    if (OnChange) OnChange(this);
  }

  QString name_;
  OCIXid xid_{};
};

}  // namespace quarnel::oci
