#include "oracle_oci/oci_wrapper.h"

#include <atomic>
#include <cstring>

#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_messages.h"
#include "platform/oci/client/client_charset.h"
#include "platform/rtl/codepages.h"

namespace quarnel::oci {

namespace {

const char* const kHandleTypeNames[] = {"OCI_HTYPE_ENV",
                                        "OCI_HTYPE_ERROR",
                                        "OCI_HTYPE_SVCCTX",
                                        "OCI_HTYPE_STMT",
                                        "OCI_HTYPE_BIND",
                                        "OCI_HTYPE_DEFINE",
                                        "OCI_HTYPE_DESCRIBE",
                                        "OCI_HTYPE_SERVER",
                                        "OCI_HTYPE_SESSION",
                                        "OCI_HTYPE_TRANS",
                                        "OCI_HTYPE_COMPLEXOBJECT",
                                        "OCI_HTYPE_SECURITY",
                                        "OCI_HTYPE_SUBSCRIPTION",
                                        "OCI_HTYPE_DIRPATH_CTX",
                                        "OCI_HTYPE_DIRPATH_COLUMN_ARRAY",
                                        "OCI_HTYPE_DIRPATH_STREAM",
                                        "OCI_HTYPE_PROC"};
const char* const kDescriptorTypeNames[] = {"OCI_DTYPE_LOB",
                                            "OCI_DTYPE_SNAP",
                                            "OCI_DTYPE_RSET",
                                            "OCI_DTYPE_PARAM",
                                            "OCI_DTYPE_ROWID",
                                            "OCI_DTYPE_COMPLEXOBJECTCOMP",
                                            "OCI_DTYPE_FILE",
                                            "OCI_DTYPE_AQENQ_OPTIONS",
                                            "OCI_DTYPE_AQDEQ_OPTIONS",
                                            "OCI_DTYPE_AQMSG_PROPERTIES",
                                            "OCI_DTYPE_AQAGENT",
                                            "OCI_DTYPE_LOCATOR",
                                            "OCI_DTYPE_DATETIME",
                                            "OCI_DTYPE_INTERVAL",
                                            "OCI_DTYPE_AQNFY_DESCRIPTOR"};

const OraText* ClientText(const QByteArray& bytes) {
  return reinterpret_cast<const OraText*>(bytes.constData());
}

// Runs a call whose failure must not leave the caller (Break and Reset asked not to raise).
template <class F>
void Quietly(F&& call) {
  try {
    call();
  } catch (...) {
  }
}

}  // namespace

QString OCIHandleTypeName(ub4 type) {
  if (type >= 1 && type <= 17) return QString::fromLatin1(kHandleTypeNames[type - 1]);
  if (type >= 50 && type <= 64) return QString::fromLatin1(kDescriptorTypeNames[type - 50]);
  return QString();
}

namespace {

// The client's text encoding, from the environment's character set.
std::atomic<TTextEncoding> g_clientEncoding{TTextEncoding::Ansi};

}  // namespace

void SetClientCharsetId(ub2 csid) {
  g_clientEncoding = OracleClientEncoding(csid);
}

bool ClientTextIsUtf8() { return g_clientEncoding == TTextEncoding::Utf8; }

QByteArray ToClientText(const QString& text) { return EncodeText(g_clientEncoding, text); }

QByteArray ValueToClientText(const QString& text, const QString& what) {
  bool replaced = false;
  QByteArray bytes = EncodeText(g_clientEncoding, text, &replaced);
  if (replaced) OCIDBErrorFmt(OCIMessage(175), {what}, nullptr);
  return bytes;
}

QString FromClientText(const char* text, qsizetype length) {
  if (text == nullptr || length <= 0) return QString();
  return DecodeText(g_clientEncoding, QByteArray(text, length));
}

// TOCIHandle

TOCIHandle::~TOCIHandle() {
  if (Handle == nullptr || !OwnsHandle) return;
  Quietly([&] {
    OCIHandleFree(Handle, HandleType);
    // Only a monitor found earlier is told: the owners may be gone by now.
    if (monitor_ != nullptr && monitor_->Active())
      monitor_->AddStatement(
          tfVendor, QStringLiteral("OCI8 - OCIHandleFree(") + OCIHandleTypeName(HandleType) + u')');
  });
}

TOCIEnvironment* TOCIHandle::Environment() {
  TOCIHandle* h = this;
  while (h->Owner != nullptr) h = h->Owner;
  return dynamic_cast<TOCIEnvironment*>(h);
}

TOCIService* TOCIHandle::Service() const { return static_cast<TOCIService*>(Owner); }

OCIError* TOCIHandle::ErrorHandlePtr() {
  TOCIError* e = ErrorHandle();
  return e != nullptr ? static_cast<OCIError*>(e->Handle) : nullptr;
}

void TOCIHandle::AllocHandle(TOCIEnvironment* env, ub4 type) {
  void* handle = nullptr;
  const sword status = OCIHandleAlloc(env->Handle, &handle, type, 0, nullptr);
  CheckStatus(QStringLiteral("OCIHandleAlloc(") + OCIHandleTypeName(type) + u')', status);
  Handle = handle;
  HandleType = type;
  OwnsHandle = true;
}

void TOCIHandle::SetStrAttr(ub4 attribute, const QString& value) {
  QByteArray bytes = ToClientText(value);
  const sword status = OCIAttrSet(Handle, HandleType, bytes.data(), static_cast<ub4>(bytes.size()),
                                  attribute, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrSet Str"), status);
}

QString TOCIHandle::GetStrAttr(ub4 attribute) {
  char* text = nullptr;
  ub4 size = 0;
  const sword status = OCIAttrGet(Handle, HandleType, &text, &size, attribute, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrGet Str"), status);
  return FromClientText(text, size);
}

void TOCIHandle::SetHandleAttr(ub4 attribute, void* value) {
  const sword status = OCIAttrSet(Handle, HandleType, value, 0, attribute, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrSet Hndl"), status);
}

void* TOCIHandle::GetHandleAttr(ub4 attribute) {
  void* value = nullptr;
  const sword status = OCIAttrGet(Handle, HandleType, &value, nullptr, attribute, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrGet Hndl"), status);
  return value;
}

ub2 TOCIHandle::GetUB2Attr(ub4 attribute) {
  ub4 value = 0;
  const sword status = OCIAttrGet(Handle, HandleType, &value, nullptr, attribute, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrGet ub2"), status);
  ub2 result = 0;
  std::memcpy(&result, &value, sizeof result);  // the client wrote the first two bytes
  return result;
}

ub4 TOCIHandle::GetUB4Attr(ub4 attribute) {
  ub4 value = 0;
  const sword status = OCIAttrGet(Handle, HandleType, &value, nullptr, attribute, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrGet ub4"), status);
  return value;
}

TOCIError* TOCIHandle::ErrorHandle() {
  if (errorHandle_ == nullptr) {
    TOCIEnvironment* env = Environment();
    if (env != nullptr) errorHandle_ = env->Error();
  }
  return errorHandle_;
}

TQKSQLMonitorClient* TOCIHandle::Monitor() {
  if (!monitorLooked_) {
    monitorLooked_ = true;
    TOCIEnvironment* env = Environment();
    if (env != nullptr && env->SQLMonitor != nullptr && env->SQLMonitor->Active())
      monitor_ = env->SQLMonitor;
  }
  return monitor_;
}

bool TOCIHandle::Tracing() {
  TQKSQLMonitorClient* monitor = Monitor();
  return monitor != nullptr && monitor->Active();
}

void TOCIHandle::Trace(TQKTraceFlag category, const QString& text) {
  if (Tracing()) monitor_->AddStatement(category, QStringLiteral("OCI8 - ") + text);
}

void TOCIHandle::CheckStatus(const QString& callName, sword status) {
  Trace(tfVendor, callName);
  if (status != OCI_SUCCESS) ErrorHandle()->Check(ErrorSender, callName, status);
}

// TOCIError

TOCIError::TOCIError(TOCIEnvironment* env) : TOCIHandle(env) {
  errorHandle_ = this;
  AllocHandle(env, OCI_HTYPE_ERROR);
}

TOCIError::TOCIError(TOCIEnvironment* env, OCIError* handle) : TOCIHandle(env) {
  errorHandle_ = this;
  Handle = handle;
  HandleType = OCI_HTYPE_ERROR;
}

TOCIError::~TOCIError() { ClearWarning(); }

namespace {

void CallHook(const TOCIErrorHook& hook, TObject* dataSet, std::unique_ptr<Exception>& error) {
  if (hook) hook.Code(dataSet != nullptr ? dataSet : hook.Object, error);
}

}  // namespace

void TOCIError::Check(TObject* dataSet, const QString& /*callName*/, sword status) {
  std::unique_ptr<Exception> error;
  switch (status) {
    case OCI_SUCCESS_WITH_INFO: {
      ClearWarning();
      error = std::make_unique<EOCINativeError>(QStringLiteral("OCI_SUCCESS_WITH_INFO"), this);
      CallHook(OnWarning, dataSet, error);
      // A hook may have replaced the warning; only a server error is kept as one.
      if (auto* native = dynamic_cast<EOCINativeError*>(error.get())) {
        error.release();
        warning_.reset(native);
      }
      return;
    }
    case OCI_ERROR:
      error = std::make_unique<EOCINativeError>(QStringLiteral("OCI_ERROR"), this);
      break;
    case OCI_NEED_DATA:
    case OCI_NO_DATA:
    case OCI_INVALID_HANDLE:
    case OCI_STILL_EXECUTING:
    case OCI_CONTINUE:
      error = std::make_unique<EOCISystemError>(status);
      break;
    default:
      return;
  }
  CallHook(OnError, dataSet, error);
  if (error) RaiseOCIException(*error);
}

// TOCIEnvironment

ub4 TOCIEnvironment::ModeWord(TOCIDatabaseModes modes) {
  ub4 word = OCI_DEFAULT;
  if (modes & DatabaseModeBit(dmThreaded)) word |= OCI_THREADED;
  if (modes & DatabaseModeBit(dmObject)) word |= OCI_OBJECT;
  if (OCIClientVersion >= OCI81) {
    if (modes & DatabaseModeBit(dmEvents)) word |= OCI_EVENTS;
    if (modes & DatabaseModeBit(dmShared)) word |= OCI_SHARED;
  }
  return word;
}

TOCIEnvironment::TOCIEnvironment(TOCIDatabaseModes modes, TOCIErrorHook warningHook,
                                 TOCIErrorHook errorHook, TQKSQLMonitorClient* monitor)
    : TOCIHandle(nullptr) {
  HandleType = OCI_HTYPE_ENV;
  OwnsHandle = true;
  LoadOCI();
  const ub4 word = ModeWord(modes);
  OCIEnv* env = nullptr;
  sword status1 = OCI_SUCCESS;
  sword status2 = OCI_SUCCESS;
  const bool below81 = OCIClientVersion < OCI81;
  if (below81) {
    status1 = OCIInitialize(word, nullptr, nullptr, nullptr, nullptr);
    status2 = OCIEnvInit(&env, OCI_DEFAULT, 0, nullptr);
  } else {
    status1 = OCIEnvCreate(&env, word, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  }
  Handle = env;
  if (env != nullptr) {
    // A client that does not tell its set speaks code page 1251.
    ub2 csid = 0;
    if (OCIAttrGet(env, OCI_HTYPE_ENV, &csid, nullptr, OCI_ATTR_ENV_CHARSET_ID, nullptr) !=
        OCI_SUCCESS)
      csid = 0;
    SetClientCharsetId(csid);
  }
  error_ = std::make_unique<TOCIError>(this);
  error_->OnWarning = std::move(warningHook);
  error_->OnError = std::move(errorHook);
  SQLMonitor = monitor;
  if (below81) {
    CheckStatus(QStringLiteral("OCIInitialize"), status1);
    CheckStatus(QStringLiteral("OCIEnvInit"), status2);
  } else {
    CheckStatus(QStringLiteral("OCIEnvCreate"), status1);
  }
}

TOCIEnvironment::TOCIEnvironment(OCIEnv* handle, TOCIErrorHook warningHook, TOCIErrorHook errorHook,
                                 TQKSQLMonitorClient* monitor, OCIError* errorHandle)
    : TOCIHandle(nullptr) {
  HandleType = OCI_HTYPE_ENV;
  LoadOCI();
  Handle = handle;
  error_ = std::make_unique<TOCIError>(this, errorHandle);
  error_->OnWarning = std::move(warningHook);
  error_->OnError = std::move(errorHook);
  SQLMonitor = monitor;
}

TOCIEnvironment::~TOCIEnvironment() { error_.reset(); }

// TOCIService

TOCIService::TOCIService(TOCIEnvironment* env) : TOCIHandle(env) {
  AllocHandle(env, OCI_HTYPE_SVCCTX);
  NonBlocking = true;
}

TOCIService::TOCIService(TOCIEnvironment* env, OCISvcCtx* handle) : TOCIHandle(env) {
  Handle = handle;
  HandleType = OCI_HTYPE_SVCCTX;
  NonBlocking = false;
  ServerAttached = true;  // another program's context comes logged on
}

void TOCIService::BreakCall(const QString& callName, bool raiseErrors,
                            const std::function<sword()>& call) {
  if (raiseErrors) {
    CheckStatus(callName, call());
    return;
  }
  Quietly([&] {
    call();
    Trace(tfVendor, callName);
  });
}

void TOCIService::Break(bool raiseErrors) {
  BreakCall(QStringLiteral("OCIBreak"), raiseErrors,
            [this] { return OCIBreak(Handle, ErrorHandlePtr()); });
}

void TOCIService::Reset(bool raiseErrors) {
  if (OCIClientVersion < OCI81) return;
  BreakCall(QStringLiteral("OCIReset"), raiseErrors,
            [this] { return OCIReset(Handle, ErrorHandlePtr()); });
}

void TOCIService::DoYield() {
  if (OnYield) OnYield(this);
}

void TOCIService::ToggleNonBlocking() {
  if (OCIClientVersion < OCI805 || !ServerAttached) return;
  // Setting the attribute flips the mode; it carries no value.
  const sword status =
      OCIAttrSet(Handle, HandleType, nullptr, 0, OCI_ATTR_NONBLOCKING_MODE, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrSet none"), status);
}

void TOCIService::SetNonBlocking(bool value) {
  if (value == NonBlocking) return;
  NonBlocking = value;
  ToggleNonBlocking();
}

void TOCIService::RefreshNonBlocking() {
  if (!NonBlocking) return;
  ToggleNonBlocking();
  ToggleNonBlocking();
}

// TOCIServer

TOCIServer::TOCIServer(TOCIService* service) : TOCIHandle(service) {
  AllocHandle(Environment(), OCI_HTYPE_SERVER);
}

TOCIServer::TOCIServer(TOCIService* service, OCIServer* handle) : TOCIHandle(service) {
  Handle = handle;
  HandleType = OCI_HTYPE_SERVER;
}

TOCIServer::~TOCIServer() {
  Quietly([&] { Detach(); });
}

void TOCIServer::Attach(const QString& serverName) {
  const QByteArray name = ToClientText(serverName);
  const sword status =
      OCIServerAttach(static_cast<OCIServer*>(Handle), ErrorHandlePtr(), ClientText(name),
                      static_cast<sb4>(name.size()), OCI_DEFAULT);
  CheckStatus(QStringLiteral("OCIServerAttach(") + serverName + u')', status);
  Attached = true;
  Service()->SetHandleAttr(OCI_ATTR_SERVER, Handle);
  Service()->ServerAttached = true;
}

void TOCIServer::Detach() {
  if (Handle == nullptr || !Attached) return;
  Attached = false;
  Service()->ServerAttached = false;
  const sword status =
      OCIServerDetach(static_cast<OCIServer*>(Handle), ErrorHandlePtr(), OCI_DEFAULT);
  CheckStatus(QStringLiteral("OCIServerDetach"), status);
}

QString TOCIServer::ServerVersion() {
  char buffer[1024] = {};
  OCIServerVersion(Handle, ErrorHandlePtr(), reinterpret_cast<OraText*>(buffer), sizeof buffer,
                   OCI_HTYPE_SERVER);
  return FromClientText(buffer, static_cast<qsizetype>(strnlen(buffer, sizeof buffer)));
}

// TOCISession

TOCISession::TOCISession(TOCIService* service) : TOCIHandle(service) {
  AllocHandle(Environment(), OCI_HTYPE_SESSION);
}

TOCISession::TOCISession(TOCIService* service, OCISession* handle) : TOCIHandle(service) {
  Handle = handle;
  HandleType = OCI_HTYPE_SESSION;
}

TOCISession::~TOCISession() {
  Quietly([&] { EndSession(); });
}

void TOCISession::BeginSession(const QString& user, const QString& password, TOCIAuthentMode mode) {
  ub4 credentials = OCI_CRED_EXT;
  if (!user.isEmpty() || !password.isEmpty()) {
    SetStrAttr(OCI_ATTR_USERNAME, user);
    SetStrAttr(OCI_ATTR_PASSWORD, password);
    credentials = OCI_CRED_RDBMS;
  }
  const ub4 sessionMode = mode == amSysDba    ? OCI_SYSDBA
                          : mode == amSysOper ? OCI_SYSOPER
                                              : OCI_DEFAULT;
  const sword status = OCISessionBegin(static_cast<OCISvcCtx*>(Service()->Handle), ErrorHandlePtr(),
                                       static_cast<OCISession*>(Handle), credentials, sessionMode);
  CheckStatus(QStringLiteral("OCISessionBegin(") + user + u')', status);
  Started = true;
  Service()->SetHandleAttr(OCI_ATTR_SESSION, Handle);
}

void TOCISession::ChangePassword(const QString& user, const QString& oldPassword,
                                 const QString& newPassword) {
  const QByteArray u = ToClientText(user);
  const QByteArray o = ToClientText(oldPassword);
  const QByteArray n = ToClientText(newPassword);
  const sword status =
      OCIPasswordChange(static_cast<OCISvcCtx*>(Service()->Handle), ErrorHandlePtr(), ClientText(u),
                        static_cast<ub4>(u.size()), ClientText(o), static_cast<ub4>(o.size()),
                        ClientText(n), static_cast<ub4>(n.size()), OCI_DEFAULT);
  CheckStatus(QStringLiteral("OCIPasswordChange"), status);
  Started = true;
}

void TOCISession::EndSession() {
  if (Handle == nullptr || !Started) return;
  Started = false;
  const sword status = OCISessionEnd(static_cast<OCISvcCtx*>(Service()->Handle), ErrorHandlePtr(),
                                     static_cast<OCISession*>(Handle), OCI_DEFAULT);
  CheckStatus(QStringLiteral("OCISessionEnd"), status);
}

void TOCISession::SetToService() { Service()->SetHandleAttr(OCI_ATTR_SESSION, Handle); }

// TOCITransaction

TOCITransaction::TOCITransaction(TOCIService* service) : TOCIHandle(service) {
  AllocHandle(Environment(), OCI_HTYPE_TRANS);
  SetToService();
}

TOCITransaction::TOCITransaction(TOCIService* service, OCITrans* handle) : TOCIHandle(service) {
  Handle = handle;
  HandleType = OCI_HTYPE_TRANS;
}

ub4 TOCITransaction::ModeFlag(TOCITransactionMode mode) {
  switch (mode) {
    case tmReadWrite:
    case tmDiscrete:
      return OCI_TRANS_READWRITE;
    case tmSerializable:
      return OCI_TRANS_SERIALIZABLE;
    case tmReadOnly:
      return OCI_TRANS_READONLY;
    case tmDefault:
      break;
  }
  return OCI_DEFAULT;
}

ub4 TOCITransaction::CoupleFlag(TOCICoupleMode mode) {
  switch (mode) {
    case omTightly:
      return OCI_TRANS_TIGHT;
    case omLoosely:
      return OCI_TRANS_LOOSE;
    case omDefault:
      break;
  }
  return OCI_DEFAULT;
}

void TOCITransaction::SetToService() {
  if (Service()->GetHandleAttr(OCI_ATTR_TRANS) != Handle)
    Service()->SetHandleAttr(OCI_ATTR_TRANS, Handle);
}

namespace {

OCISvcCtx* Svc(TOCIHandle* service) { return static_cast<OCISvcCtx*>(service->Handle); }

}  // namespace

void TOCITransaction::StartLocal(TOCITransactionMode mode) {
  const sword status = OCITransStart(Svc(Service()), ErrorHandlePtr(), 0, ModeFlag(mode));
  CheckStatus(QStringLiteral("OCITransStart"), status);
}

void TOCITransaction::Start(TOCITransactionMode mode, ub2 timeout, bool newTransaction,
                            TOCICoupleMode couple) {
  const ub4 flags =
      ModeFlag(mode) | (newTransaction ? OCI_TRANS_NEW : OCI_TRANS_RESUME) | CoupleFlag(couple);
  const sword status = OCITransStart(Svc(Service()), ErrorHandlePtr(), timeout, flags);
  CheckStatus(QStringLiteral("OCITransStart"), status);
}

void TOCITransaction::Detach() {
  CheckStatus(QStringLiteral("OCITransDetach"),
              OCITransDetach(Svc(Service()), ErrorHandlePtr(), OCI_DEFAULT));
}

void TOCITransaction::Commit() {
  CheckStatus(QStringLiteral("OCITransCommit"),
              OCITransCommit(Svc(Service()), ErrorHandlePtr(), OCI_DEFAULT));
}

void TOCITransaction::CommitTwoPhase() {
  CheckStatus(QStringLiteral("OCITransCommit"),
              OCITransCommit(Svc(Service()), ErrorHandlePtr(), OCI_TRANS_TWOPHASE));
}

void TOCITransaction::Rollback() {
  CheckStatus(QStringLiteral("OCITransRollback"),
              OCITransRollback(Svc(Service()), ErrorHandlePtr(), OCI_DEFAULT));
}

void TOCITransaction::Prepare() {
  sword status = OCITransPrepare(Svc(Service()), ErrorHandlePtr(), OCI_DEFAULT);
  // Success with information here only says that the transaction changed nothing.
  if (status == OCI_SUCCESS_WITH_INFO) status = OCI_SUCCESS;
  CheckStatus(QStringLiteral("OCITransPrepare"), status);
}

void TOCITransaction::Forget() {
  CheckStatus(QStringLiteral("OCITransForget"),
              OCITransForget(Svc(Service()), ErrorHandlePtr(), OCI_DEFAULT));
}

void TOCITransaction::SetXid(OCIXid& xid) {
  const sword status =
      OCIAttrSet(Handle, HandleType, &xid, sizeof(OCIXid), OCI_ATTR_XID, ErrorHandlePtr());
  CheckStatus(QStringLiteral("OCIAttrSet XID"), status);
}

// TOCIXid

static_assert(sizeof(OCIXid) == 140, "the X/Open XID record is 140 bytes");

TOCIXid::TOCIXid() { Clear(); }

void TOCIXid::Clear() {
  if (IsNull()) return;
  Changing();
  xid_.formatID = -1;
  xid_.gtrid_length = 0;
  xid_.bqual_length = 0;
  std::memset(xid_.data, 0, sizeof xid_.data);
  name_.clear();
  Changed();
}

void TOCIXid::SetParts(const QString& gtrid, const QString& bqual) {
  const QByteArray g = ToClientText(gtrid);
  const QByteArray b = ToClientText(bqual);
  if (g.size() > MaxPartLength)
    OCIDBErrorFmt(OCIMessage(18), {MaxPartLength, static_cast<int>(g.size())}, nullptr);
  if (b.size() > MaxPartLength)
    OCIDBErrorFmt(OCIMessage(19), {MaxPartLength, static_cast<int>(b.size())}, nullptr);
  Changing();
  xid_.gtrid_length = static_cast<sb4>(g.size());
  xid_.bqual_length = static_cast<sb4>(b.size());
  if (xid_.gtrid_length > 0 && xid_.bqual_length > 0) xid_.formatID = FormatId;
  std::memset(xid_.data, 0, sizeof xid_.data);
  std::memcpy(xid_.data, g.constData(), static_cast<size_t>(g.size()));
  std::memcpy(xid_.data + g.size(), b.constData(), static_cast<size_t>(b.size()));
  Changed();
}

QString TOCIXid::GTRID() const { return FromClientText(xid_.data, xid_.gtrid_length); }

QString TOCIXid::BQUAL() const {
  return FromClientText(xid_.data + xid_.gtrid_length, xid_.bqual_length);
}

void TOCIXid::SetGTRID(const QString& value) {
  if (value != GTRID()) SetParts(value, BQUAL());
}

void TOCIXid::SetBQUAL(const QString& value) {
  if (value != BQUAL()) SetParts(GTRID(), value);
}

void TOCIXid::SetName(const QString& value) {
  if (value == name_) return;
  const int length = static_cast<int>(ToClientText(value).size());
  if (length > MaxPartLength) OCIDBErrorFmt(OCIMessage(20), {MaxPartLength, length}, nullptr);
  Changing();
  name_ = value;
  Changed();
}

void TOCIXid::Assign(const TPersistent* source) {
  if (const auto* xid = dynamic_cast<const TOCIXid*>(source)) {
    SetGTRID(xid->GTRID());
    SetBQUAL(xid->BQUAL());
    SetName(xid->Name());
    return;
  }
  TPersistent::Assign(source);
}

void TOCIXid::SetToTransaction(TOCITransaction* transaction) {
  if (IsNull()) return;
  transaction->SetXid(xid_);
  if (!name_.isEmpty()) transaction->SetStrAttr(OCI_ATTR_TRANS_NAME, name_);
}

}  // namespace quarnel::oci
