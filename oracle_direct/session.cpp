#include "oracle_direct/session.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include "oracle_direct/preferences.h"
#include "oracle_direct/session_pool.h"
#include "platform/oci/client/client_charset.h"
#include "platform/settings/registry.h"
#include "platform/ui/screen.h"
#include "platform/ui/ui_service.h"

namespace quarnel::oradirect {

TSessionStatementFactory SessionStatementFactory;

namespace {

TLockedList<TOracleSession>* g_sessions = nullptr;

OraText* Text(const QByteArray& bytes) {
  return reinterpret_cast<OraText*>(const_cast<char*>(bytes.constData()));
}

// A banner of a server older than version 8: "Oracle7", or a release number below 8.
bool IsOlderServer(const QString& banner) {
  const QString upper = banner.toUpper();
  if (upper.contains(QStringLiteral("ORACLE7"))) return true;
  const qsizetype release = upper.indexOf(QStringLiteral("RELEASE "));
  if (release < 0) return false;
  bool ok = false;
  const int major = upper.mid(release + 8).section(u'.', 0, 0).trimmed().toInt(&ok);
  return ok && major < 8;
}

// A user name is an identifier; a password is written bare when it is one, else quoted.
bool IsIdentifier(const QString& text) {
  if (text.isEmpty() || !text[0].isLetter()) return false;
  for (const QChar c : text)
    if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#')) return false;
  return true;
}

}  // namespace

QString SplitConnectAs(QString& text) {
  QString upper = text.toUpper();
  upper.replace(u'\t', u' ');
  const qsizetype match = upper.indexOf(QStringLiteral(" AS "));
  if (match < 0) return {};
  const QString role = upper.mid(match + 4).trimmed();
  text = text.left(match + 1).trimmed();
  return role;
}

TConnectAsOption RoleToConnectAs(const QString& role) {
  const QString upper = role.toUpper();
  if (upper == QStringLiteral("SYSDBA")) return caSYSDBA;
  if (upper == QStringLiteral("SYSOPER")) return caSYSOPER;
  return caNormal;
}

QString ConnectAsText(TConnectAsOption option) {
  if (option == caSYSDBA) return QStringLiteral("SYSDBA");
  if (option == caSYSOPER) return QStringLiteral("SYSOPER");
  return {};
}

// ---------------------------------------------------------------------------------------------

TSessionPreferences::TSessionPreferences(TOracleSession* session) : Session_(session) {
  // Sessions owned by a remote data module keep string fields short.
  if (session != nullptr && session->Owner() != nullptr)
    for (const TClassInfo* c = session->Owner()->ClassInfo().Parent(); c != nullptr;
         c = c->Parent())
      if (QString::fromLatin1(c->NameLatin1())
              .toUpper()
              .contains(QStringLiteral("REMOTEDATAMODULE"))) {
        MaxStringFieldSize_ = 255;
        break;
      }
}

void TSessionPreferences::Reactivate() {
  if (Session_ != nullptr && Session_->IsDesigning() && !Session_->IsLoading())
    Session_->ReactivateDataSets();
}

void TSessionPreferences::SetFloatPrecision(int value) {
  FloatPrecision_ = value;
  Reactivate();
}
void TSessionPreferences::SetIntegerPrecision(int value) {
  IntegerPrecision_ = value;
  Reactivate();
}
void TSessionPreferences::SetSmallIntPrecision(int value) {
  SmallIntPrecision_ = value;
  Reactivate();
}
void TSessionPreferences::SetMaxStringFieldSize(int value) {
  MaxStringFieldSize_ = value;
  Reactivate();
}

void TSessionPreferences::SetUseOCI7(bool value) {
  if (value == UseOCI7_) return;
  if (Session_ != nullptr && Session_->Connected())
    throw Exception(QStringLiteral("Cannot change UseOCI7 property when session is connected"));
  UseOCI7_ = value;
}

void TSessionPreferences::Assign(const TSessionPreferences& source) {
  SetFloatPrecision(source.FloatPrecision_);
  SetIntegerPrecision(source.IntegerPrecision_);
  SetSmallIntPrecision(source.SmallIntPrecision_);
  SetUseOCI7(source.UseOCI7_);
  SetConvertCRLF(source.ConvertCRLF_);
  SetTrimStringFields(source.TrimStringFields_);
  SetMaxStringFieldSize(source.MaxStringFieldSize_);
  SetZeroDateIsNull(source.ZeroDateIsNull_);
  SetNullLOBIsEmpty(source.NullLOBIsEmpty_);
}

// ---------------------------------------------------------------------------------------------

TLockedList<TOracleSession>& SessionList() {
  if (g_sessions == nullptr) g_sessions = new TLockedList<TOracleSession>;
  return *g_sessions;
}

TOracleSession::TOracleSession(TComponent* owner)
    : TComponent(owner), Preferences_(std::make_unique<TSessionPreferences>(this)) {
  InitClientLoaderUnit();
  SessionList().Add(this);
}

TOracleSession::~TOracleSession() {
  Destroying_ = true;
  Destroying();
  try {
    LogOff();
  } catch (...) {
  }
  for (TOracleSessionClient* statement : Statements.Snapshot()) statement->SessionDestroyed();
  for (TOracleSessionClient* script : Scripts.Snapshot()) script->SessionDestroyed();
  for (TOracleDataSetClient* dataSet : DataSets.Snapshot()) dataSet->SessionDestroyed();
  InternalQuery_.reset();
  if (Environment_ != nullptr && !Shared()) FreeHandles();
  TableInfoCache.reset();
  SessionList().Remove(this);
}

bool TOracleSession::IgnoresStreamedLogon() const {
  return DesignConnection_ && !IsDesigning() && IsLoading();
}

void TOracleSession::UpdateClientAdapterFlags() {
  ODBCAdapter_ = LogonDatabase_.toUpper().contains(QStringLiteral("ODBC:")) ||
                 LogonUsername_.toUpper().contains(QStringLiteral("ODBC:"));
  OCA60Present_ =
      ODBCAdapter_ && !ReadRegistryString(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\ORACLE"),
                                          QStringLiteral("OCA60"))
                           .isEmpty();
}

void TOracleSession::SetLogonUsername(const QString& value) {
  if (value != LogonUsername_ && !IgnoresStreamedLogon()) LogonUsername_ = value;
  UpdateClientAdapterFlags();
}
void TOracleSession::SetLogonPassword(const QString& value) {
  if (value != LogonPassword_ && !IgnoresStreamedLogon()) LogonPassword_ = value;
  UpdateClientAdapterFlags();
}
void TOracleSession::SetLogonDatabase(const QString& value) {
  if (value != LogonDatabase_ && !IgnoresStreamedLogon()) LogonDatabase_ = value;
  UpdateClientAdapterFlags();
}

void TOracleSession::SetThreadSafe(bool value) {
  if (value == ThreadSafe_) return;
  if (Connected_)
    throw Exception(QStringLiteral("Cannot change ThreadSafe property when connected"));
  ThreadSafe_ = value;
}
void TOracleSession::SetPooling(TSessionPoolingOption value) {
  if (value == Pooling_) return;
  if (Connected_) throw Exception(QStringLiteral("Cannot change Pooling property when connected"));
  Pooling_ = value;
}
void TOracleSession::SetMTSOptions(TMTSOptions value) {
  if (value == MTSOptions_) return;
  if (Connected_)
    throw Exception(QStringLiteral("Cannot change MTSOptions property when connected"));
  MTSOptions_ = value;
}

void TOracleSession::SetConnected(bool value) {
  if (value == Connected_ || IgnoresStreamedLogon()) return;
  if (value)
    LogOn();
  else
    LogOff();
}

void TOracleSession::SetAutoCommit(bool value) {
  if (value == AutoCommit_) return;
  if (value && IsDesigning()) {
    ShowMessage(QStringLiteral(
        "Warning: the TOracleSession.AutoCommit property is obsolete.\r\nIt still can be set at "
        "run-time for backward compatibility,\r\nbut in the next release this property will be "
        "removed."));
    return;
  }
  AutoCommit_ = value;
  if (Connected_ && !UseOCI8_) {
    LockCall(true);
    const sword rc = value ? ocon(DataArea()) : ocof(DataArea());
    if (rc != 0) RaiseOracleError(this, ErrorArgument());
    UnlockCall(true);
  }
}

void TOracleSession::SendSetting(const QString& prefix, const QString& value) {
  if (Connected_ && !value.isEmpty()) ExecuteSQL(prefix + value);
}

void TOracleSession::SetSQLTrace(TSQLTraceOption value) {
  if (value == SQLTrace_) return;
  static const char* const kTexts[] = {"", "true", "false"};
  SendSetting(QStringLiteral("alter session set sql_trace = "), QString::fromLatin1(kTexts[value]));
  SQLTrace_ = value;
}
void TOracleSession::SetOptimizerGoal(TOptimizerGoalOption value) {
  if (value == OptimizerGoal_) return;
  static const char* const kTexts[] = {"", "choose", "first_rows", "all_rows", "rule"};
  SendSetting(QStringLiteral("alter session set optimizer_goal = "),
              QString::fromLatin1(kTexts[value]));
  OptimizerGoal_ = value;
}
void TOracleSession::SetIsolationLevel(TIsolationLevelOption value) {
  if (value == IsolationLevel_) return;
  static const char* const kTexts[] = {"", "read committed", "serializable"};
  SendSetting(QStringLiteral("alter session set isolation_level = "),
              QString::fromLatin1(kTexts[value]));
  IsolationLevel_ = value;
}
void TOracleSession::SetBytesPerCharacter(TBytesPerCharacterOption value) {
  if (value == BytesPerCharacter_) return;
  BytesPerCharacter_ = value;
  CharSize_ = 0;
}

Lda_Def* TOracleSession::ExternalLDA() {
  if (!Connected_ || UseOCI8_)
    throw Exception(QStringLiteral("ExternalLDA only valid when connected through OCI7"));
  return DataArea();
}

void TOracleSession::SetExternalLDA(Lda_Def* value) {
  LogOff();
  ExternalLDA_ = nullptr;
  if (value != nullptr) {
    ExternalLDA_ = value;
    LogOn();
  }
}

OCISvcCtx* TOracleSession::ExternalSVC() {
  if (!Connected_ || !UseOCI8_)
    throw Exception(QStringLiteral("ExternalSVC only valid when connected through OCI8"));
  return ServiceContext_;
}

void TOracleSession::SetExternalSVC(OCISvcCtx* value) {
  InitOracleClient();
  if (!OCI8Available || Preferences_->UseOCI7())
    throw Exception(QStringLiteral("ExternalSVC only valid with OCI8"));
  LogOff();
  ExternalSVC_ = nullptr;
  if (value != nullptr) {
    ExternalSVC_ = value;
    LogOn();
  }
}

void TOracleSession::ShowCursor() {
  if (QCoreApplication::instance() == nullptr ||
      QThread::currentThread() != QCoreApplication::instance()->thread())
    return;  // the screen cursor belongs to the UI thread
  SavedCursor_ = Screen().Cursor();
  Screen().SetCursor(static_cast<TCursor>(Cursor_));
}

void TOracleSession::RestoreCursor() {
  if (QCoreApplication::instance() == nullptr ||
      QThread::currentThread() != QCoreApplication::instance()->thread())
    return;
  Screen().SetCursor(static_cast<TCursor>(SavedCursor_));
}

void TOracleSession::Check(sword status) {
  Status_ = status;
  if (status == OCI_INVALID_HANDLE) throw EOracleError(QStringLiteral("Invalid handle"), -2);
  if (status == OCI_ERROR) RaiseOracleError(this, {ErrorHandle_, 0});
}

void TOracleSession::BuildLogonText() {
  // Only the user-name field is split: at its first "/" and at the last "@" after it, so that
  // a password given in its own field may hold either character.
  QString user = LogonUsername_;
  QString password, database;
  const qsizetype slash = user.indexOf(u'/');
  QString rest;
  if (slash >= 0) {
    rest = user.mid(slash + 1);
    user = user.left(slash);
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
      password = rest.left(at);
      database = rest.mid(at + 1);
    } else {
      password = rest;
    }
  } else {
    const qsizetype at = user.lastIndexOf(u'@');
    if (at >= 0) {
      database = user.mid(at + 1);
      user = user.left(at);
    }
  }
  LogonUsername_ = user;
  if (LogonPassword_.isEmpty()) LogonPassword_ = password;
  if (LogonDatabase_.isEmpty()) LogonDatabase_ = database;
  QString role = SplitConnectAs(LogonDatabase_);
  if (role.isEmpty()) role = SplitConnectAs(LogonPassword_);
  if (role.isEmpty()) role = SplitConnectAs(LogonUsername_);
  if (!role.isEmpty()) ConnectAs_ = RoleToConnectAs(role);
}

void TOracleSession::AttachServer() {
  if (Environment_ == nullptr) {
    if (OCI81Available)
      Status_ = OCIEnvCreate(&Environment_, ThreadSafe_ ? OCI_THREADED | OCI_OBJECT : OCI_OBJECT,
                             nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    else
      Status_ = OCIEnvInit(&Environment_, ThreadSafe_ ? OCI_DEFAULT : OCI_NO_MUTEX, 0, nullptr);
    if (Environment_ == nullptr) throw EOracleError(QStringLiteral("Invalid handle"), -2);
    // A client that does not tell its character set speaks code page 1251.
    ub2 csid = 0;
    if (OCIAttrGet(Environment_, OCI_HTYPE_ENV, &csid, nullptr, OCI_ATTR_ENV_CHARSET_ID,
                   nullptr) != OCI_SUCCESS)
      csid = 0;
    SetClientCharsetId(csid);
    auto alloc = [&](void* target, ub4 type) {
      Status_ = OCIHandleAlloc(Environment_, static_cast<dvoid**>(target), type, 0, nullptr);
    };
    alloc(&ServiceContext_, OCI_HTYPE_SVCCTX);
    alloc(&ErrorHandle_, OCI_HTYPE_ERROR);
    alloc(&ErrorHandle2_, OCI_HTYPE_ERROR);
    alloc(&Server_, OCI_HTYPE_SERVER);
    alloc(&UserSession_, OCI_HTYPE_SESSION);
  }
  if (ServerAttached_) {
    Status_ = OCIServerDetach(Server_, ErrorHandle2_, OCI_DEFAULT);
    ServerAttached_ = false;
  }
  const QByteArray database = ClientBytes(LogonDatabase_);
  Check(OCIServerAttach(Server_, ErrorHandle_,
                        reinterpret_cast<const OraText*>(database.constData()),
                        static_cast<sb4>(database.size()), OCI_DEFAULT));
  ServerAttached_ = true;
  Check(OCIAttrSet(ServiceContext_, OCI_HTYPE_SVCCTX, Server_, 0, OCI_ATTR_SERVER, ErrorHandle_));
  Check(OCIAttrSet(ServiceContext_, OCI_HTYPE_SVCCTX, UserSession_, 0, OCI_ATTR_SESSION,
                   ErrorHandle_));
}

void TOracleSession::FreeHandles() {
  if (Environment_ == nullptr) return;
  if (Server_ != nullptr) OCIHandleFree(Server_, OCI_HTYPE_SERVER);
  if (ServiceContext_ != nullptr) OCIHandleFree(ServiceContext_, OCI_HTYPE_SVCCTX);
  if (ErrorHandle_ != nullptr) OCIHandleFree(ErrorHandle_, OCI_HTYPE_ERROR);
  if (ErrorHandle2_ != nullptr) OCIHandleFree(ErrorHandle2_, OCI_HTYPE_ERROR);
  if (UserSession_ != nullptr) OCIHandleFree(UserSession_, OCI_HTYPE_SESSION);
  OCIHandleFree(Environment_, OCI_HTYPE_ENV);
  Server_ = nullptr;
  ServiceContext_ = nullptr;
  ErrorHandle_ = ErrorHandle2_ = nullptr;
  UserSession_ = nullptr;
  Environment_ = nullptr;
}

void TOracleSession::LogOn() {
  if ((Connected_ || !Shared()) && Pooling_ != spNone) {
    LogOff();
    if (Pooling_ == spInternal) {
      CreateSessionPool();
      SessionPool()->Acquire(this);
    } else {
      MTSGetService();
    }
    return;
  }
  LogOnDirect();
}

void TOracleSession::LogOnDirect() {
  DoBeforeLogOn();
  if (ThreadSafe_) OracleLock->Enter();
  auto finish = [&] {
    if (ThreadSafe_) OracleLock->Leave();
    RestoreCurrentDir();
    RestoreCursor();
    if (!IsLoading()) {
      DoAfterLogOn();
      if (OnChange) OnChange(this);
    }
  };
  try {
    if (ODBCAdapter_ && !OCA60Present_ && OCIDllPath.isEmpty()) {
      QString path = GetOracleHomeDir();
      AddPathPart(path, QStringLiteral("bin/libora73.so"));
      OCIDllPath = path;
    }
    ShowCursor();
    InitOracleClient();
    {
      // A half-open state is cleared, but a shared connection handed in stays.
      Lda_Def* lda = ExternalLDA_;
      OCISvcCtx* svc = ExternalSVC_;
      LogOff();
      ExternalLDA_ = lda;
      ExternalSVC_ = svc;
    }
    UseOCI8_ =
        !Preferences_->UseOCI7() && OCI8Available && !ODBCAdapter_ && ExternalLDA_ == nullptr;
    LDAFromSVC_ = false;
    // A version-7 logon has no environment to ask: its client speaks the set NLS_LANG names,
    // and the logon text already goes out in it.
    if (!UseOCI8_ && !ODBCAdapter_)
      SetClientCharsetId(OracleCharsetFromNlsLang(std::getenv("NLS_LANG")));
    if (!Shared()) {
      BuildLogonText();
      std::memset(HDA_, 0, sizeof HDA_);
      std::memset(DataArea(), 0, 4);
      if (UseOCI8_) {
        const ub4 mode = ConnectAs_ == caSYSDBA    ? OCI_SYSDBA
                         : ConnectAs_ == caSYSOPER ? OCI_SYSOPER
                                                   : OCI_DEFAULT;
        AttachServer();
        if (!LogonUsername_.isEmpty() || !LogonPassword_.isEmpty()) {
          QByteArray user = ClientBytes(LogonUsername_);
          QByteArray password = ClientBytes(LogonPassword_);
          OCIAttrSet(UserSession_, OCI_HTYPE_SESSION, Text(user), static_cast<ub4>(user.size()),
                     OCI_ATTR_USERNAME, ErrorHandle_);
          OCIAttrSet(UserSession_, OCI_HTYPE_SESSION, Text(password),
                     static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, ErrorHandle_);
          password.fill('\0');
          Status_ =
              OCISessionBegin(ServiceContext_, ErrorHandle_, UserSession_, OCI_CRED_RDBMS, mode);
        } else {
          Status_ =
              OCISessionBegin(ServiceContext_, ErrorHandle_, UserSession_, OCI_CRED_EXT, mode);
        }
        if (Status_ == OCI_SUCCESS || Status_ == OCI_SUCCESS_WITH_INFO) {
          char banner[501] = {};
          // Asked through the second error handle, so that a logon warning stays readable.
          OCIServerVersion(Server_, ErrorHandle2_, reinterpret_cast<OraText*>(banner), 501,
                           OCI_HTYPE_SERVER);
          if (IsOlderServer(ClientText(banner, static_cast<qsizetype>(strlen(banner))))) {
            const sword saved = Status_;
            Check(OCISvcCtxToLda(ServiceContext_, ErrorHandle_, DataArea()));
            UseOCI8_ = false;
            LDAFromSVC_ = true;
            Status_ = saved;
          }
        }
      } else {
        QString composed = LogonUsername_;
        if (!LogonPassword_.isEmpty()) composed += u'/' + LogonPassword_;
        if (!LogonDatabase_.isEmpty()) composed += u'@' + LogonDatabase_;
        QByteArray text = ClientBytes(composed);
        if (OLogAvailable)
          olog(DataArea(), HDA_, Text(text), -1, nullptr, -1, nullptr, -1, 0);
        else
          orlon(DataArea(), HDA_, Text(text), -1, nullptr, -1, 0);
        text.fill('\0');
      }
      const bool failed = LDAFromSVC_ ? false
                          : UseOCI8_  ? (Status_ == OCI_ERROR || Status_ == OCI_INVALID_HANDLE)
                                      : DataArea()->rc != 0;
      if (LastErrorCode() == 28002) {
        LogonWarning_ = EOracleError(this, ErrorArgument()).Message();
        Status_ = 0;
        if (!UseOCI8_) DataArea()->rc = 0;
      } else {
        LogonWarning_.clear();
        if (Status_ == OCI_INVALID_HANDLE && UseOCI8_) Check(Status_);
        if (failed) RaiseOracleError(this, ErrorArgument());
      }
    }
    if (ExternalSVC_ != nullptr) {
      UseOCI8_ = true;
      ServiceContext_ = ExternalSVC_;
      OCIEnv* scratchEnv = nullptr;
      OCIError* scratchError = nullptr;
      OCIEnvInit(&scratchEnv, OCI_DEFAULT, 0, nullptr);
      OCIHandleAlloc(scratchEnv, reinterpret_cast<dvoid**>(&scratchError), OCI_HTYPE_ERROR, 0,
                     nullptr);
      OCIAttrGet(ServiceContext_, OCI_HTYPE_SVCCTX, &Environment_, nullptr, OCI_ATTR_ENV,
                 scratchError);
      OCIHandleFree(scratchError, OCI_HTYPE_ERROR);
      OCIHandleFree(scratchEnv, OCI_HTYPE_ENV);
      if (Environment_ == nullptr) throw EOracleError(QStringLiteral("Invalid handle"), -2);
      OCIHandleAlloc(Environment_, reinterpret_cast<dvoid**>(&ErrorHandle_), OCI_HTYPE_ERROR, 0,
                     nullptr);
      OCIHandleAlloc(Environment_, reinterpret_cast<dvoid**>(&ErrorHandle2_), OCI_HTYPE_ERROR, 0,
                     nullptr);
      OCIAttrGet(ServiceContext_, OCI_HTYPE_SVCCTX, &Server_, nullptr, OCI_ATTR_SERVER,
                 ErrorHandle_);
      OCIAttrGet(ServiceContext_, OCI_HTYPE_SVCCTX, &UserSession_, nullptr, OCI_ATTR_SESSION,
                 ErrorHandle_);
    }
    Connected_ = true;
    if (!Shared()) {
      if (AutoCommit_) {
        AutoCommit_ = false;
        SetAutoCommit(true);
      }
      const TSQLTraceOption trace = SQLTrace_;
      SQLTrace_ = stUnchanged;
      SetSQLTrace(trace);
      const TOptimizerGoalOption goal = OptimizerGoal_;
      OptimizerGoal_ = ogUnchanged;
      SetOptimizerGoal(goal);
      const TIsolationLevelOption level = IsolationLevel_;
      IsolationLevel_ = ilUnchanged;
      SetIsolationLevel(level);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void TOracleSession::LogOff() {
  if (Connected_) {
    if (RollbackOnDisconnect_ && !Shared()) {
      try {
        Rollback();
      } catch (...) {
      }
    }
    const auto statements = Statements.Snapshot();
    for (auto it = statements.rbegin(); it != statements.rend(); ++it) {
      try {
        (*it)->ReleaseServerResources();
      } catch (...) {
      }
    }
    const auto dataSets = DataSets.Snapshot();
    for (auto it = dataSets.rbegin(); it != dataSets.rend(); ++it) {
      try {
        (*it)->Close();
      } catch (...) {
      }
    }
    TableInfoCache.reset();
    Connected_ = false;
    DateFormatLen_ = -1;
    CharSize_ = 0;
    InternalQuery_.reset();
    ShowCursor();
    if (ThreadSafe_) OracleLock->Enter();
    auto leave = [&] {
      if (ThreadSafe_) OracleLock->Leave();
      RestoreCursor();
    };
    try {
      if (Shared()) {
        OCISvcCtx* service = ServiceContext_;
        ExternalLDA_ = nullptr;
        ExternalSVC_ = nullptr;
        if (UseOCI8_) {
          if (ErrorHandle_ != nullptr) OCIHandleFree(ErrorHandle_, OCI_HTYPE_ERROR);
          if (ErrorHandle2_ != nullptr) OCIHandleFree(ErrorHandle2_, OCI_HTYPE_ERROR);
        }
        ErrorHandle_ = ErrorHandle2_ = nullptr;
        Environment_ = nullptr;
        ServiceContext_ = nullptr;
        Server_ = nullptr;
        UserSession_ = nullptr;
        if (Pooling_ == spInternal && SessionPool() != nullptr) SessionPool()->Release(this);
        if (Pooling_ == spMTS) {
          ServiceContext_ = service;
          MTSReleaseService();
          ServiceContext_ = nullptr;
        }
      } else {
        if (LDAFromSVC_) {
          Check(OCILdaToSvcCtx(&ServiceContext_, ErrorHandle_, DataArea()));
          UseOCI8_ = true;
          LDAFromSVC_ = false;
        }
        if (UseOCI8_) {
          Check(OCISessionEnd(ServiceContext_, ErrorHandle_, UserSession_, OCI_DEFAULT));
        } else if (ologof(DataArea()) != 0) {
          RaiseOracleError(this, ErrorArgument());
        }
      }
    } catch (...) {
      leave();
      throw;
    }
    leave();
    if (!Destroying_ && OnChange) OnChange(this);
  }
  if (ServerAttached_) {
    Status_ = OCIServerDetach(Server_, ErrorHandle_, OCI_DEFAULT);
    ServerAttached_ = false;
    Check(Status_);
  }
  if (Environment_ != nullptr && !Shared()) FreeHandles();
}

void TOracleSession::Commit() {
  if (!Connected_) return;
  if (MTSControlled_)
    throw Exception(QStringLiteral("Cannot commit an MTS Controlled Transaction"));
  LockCall(true);
  if (UseOCI8_) {
    const sword status = OCITransCommit(ServiceContext_, ErrorHandle_, OCI_DEFAULT);
    UnlockCall(true);
    Check(status);
  } else {
    if (ocom(DataArea()) != 0) RaiseOracleError(this, ErrorArgument());
    UnlockCall(true);
  }
}

void TOracleSession::Rollback() {
  if (!Connected_) return;
  if (MTSControlled_)
    throw Exception(QStringLiteral("Cannot rollback an MTS Controlled Transaction"));
  LockCall(true);
  if (UseOCI8_) {
    const sword status = OCITransRollback(ServiceContext_, ErrorHandle_, OCI_DEFAULT);
    UnlockCall(true);
    Check(status);
  } else {
    if (orol(DataArea()) != 0) RaiseOracleError(this, ErrorArgument());
    UnlockCall(true);
  }
}

void TOracleSession::ChangePassword(const QString& newPassword) {
  if (ODBCAdapter_ && !OCA60Present_ && OCIDllPath.isEmpty()) {
    QString path = GetOracleHomeDir();
    AddPathPart(path, QStringLiteral("bin/libora73.so"));
    OCIDllPath = path;
  }
  ShowCursor();
  try {
    InitOracleClient();
  } catch (...) {
    RestoreCursor();
    throw;
  }
  RestoreCursor();
  const bool version8 =
      Connected_ ? UseOCI8_ : (!Preferences_->UseOCI7() && OCI8Available && !ODBCAdapter_);
  if (version8) {
    if (!ServerAttached_) {
      BuildLogonText();
      UseOCI8_ = true;
      AttachServer();
    }
    QByteArray user = ClientBytes(LogonUsername_);
    QByteArray oldPassword = ClientBytes(LogonPassword_);
    QByteArray password = ClientBytes(newPassword);
    const sword status =
        OCIPasswordChange(ServiceContext_, ErrorHandle_, Text(user), static_cast<ub4>(user.size()),
                          Text(oldPassword), static_cast<ub4>(oldPassword.size()), Text(password),
                          static_cast<ub4>(password.size()), OCI_DEFAULT);
    oldPassword.fill('\0');
    password.fill('\0');
    Check(status);
  } else {
    // The statement carries the names as written: the user must be an identifier, the password
    // is quoted unless it is one, and what cannot be quoted is refused before anything is sent.
    if (!IsIdentifier(LogonUsername_))
      throw Exception(
          QStringLiteral("The user name \"%1\" is not a valid identifier").arg(LogonUsername_));
    for (const QChar c : newPassword)
      if (c == u'"' || c.unicode() < 32)
        throw Exception(
            QStringLiteral("The new password may not hold a double quote or a control character"));
    const QString written = IsIdentifier(newPassword) ? newPassword : u'"' + newPassword + u'"';
    ExecuteSQL(QStringLiteral("alter user ") + LogonUsername_ + QStringLiteral(" identified by ") +
               written);
  }
  LogonPassword_ = newPassword;
}

int TOracleSession::BreakExecution() {
  if (!UseOCI8_) return obreak(DataArea());
  Check(OCIBreak(ServiceContext_, ErrorHandle_));
  return 0;
}

void TOracleSession::ExecuteSQL(const QString& sql, bool showCursor) {
  if (!InternalQuery_) {
    if (!SessionStatementFactory)
      throw Exception(QStringLiteral("No statement component is available to run \"%1\"").arg(sql));
    InternalQuery_ = SessionStatementFactory(*this, QStringLiteral("Query"));
  } else {
    InternalQuery_->Reset();
  }
  if (showCursor) ShowCursor();
  try {
    InternalQuery_->Execute(sql);
  } catch (...) {
    if (showCursor) RestoreCursor();
    throw;
  }
  if (showCursor) RestoreCursor();
}

int TOracleSession::CharacterSize() {
  if (CharSize_ > 0) return CharSize_;
  if (BytesPerCharacter_ != bcAutoDetect || !Connected_) {
    CharSize_ = BytesPerCharacter_ == bcAutoDetect ? 1 : static_cast<int>(BytesPerCharacter_);
    return CharSize_;
  }
  int size = 1;
  try {
    if (!SessionStatementFactory) throw Exception(QString());
    auto query = SessionStatementFactory(*this, QStringLiteral("BytesPerCharacterQuery"));
    query->Execute(QStringLiteral(
        "select length(chr(2000000000)) l4, length(chr(2000000)) l3,  length(chr(20000)) l2 "
        "from dual"));
    size = query->Field(0).AsInteger();
    if (size == 1) size = query->Field(1).AsInteger();
    if (size == 1) size = query->Field(2).AsInteger();
  } catch (...) {
    size = 1;
  }
  CharSize_ = size <= 0 ? 1 : size;
  return CharSize_;
}

int TOracleSession::MaxStringSize() { return (UseOCI8_ ? 4000 : 2000) / CharacterSize(); }

int TOracleSession::DateFormatLength() {
  if (DateFormatLen_ >= 0) return DateFormatLen_;
  if (!Connected_) return 40;
  int length = 0;
  try {
    if (!SessionStatementFactory) throw Exception(QString());
    QStringList parts;
    for (int month = 1; month <= 12; ++month)
      parts << QStringLiteral(
                   "select to_char(to_date('10-%1-1999 10:10:10', 'dd-mm-yyyy hh24:mi:ss')) from "
                   "dual")
                   .arg(month);
    auto query = SessionStatementFactory(*this, QStringLiteral("DateFormatLengthQuery"));
    query->Execute(parts.join(QStringLiteral("\nunion all\n")));
    while (!query->Eof()) {
      length = std::max<int>(length, static_cast<int>(query->Field(0).AsString().size()));
      query->Next();
    }
  } catch (...) {
    length = 0;
  }
  DateFormatLen_ = length <= 0 ? 40 : length;
  return DateFormatLen_;
}

QString TOracleSession::ServerErrorMessage(int errorCode) {
  std::vector<char> buffer(2001, '\0');
  LockCall(true);
  Lda_Def scratch{};
  Lda_Def* area = UseOCI8_ ? &scratch : DataArea();
  try {
    oerhms(area, static_cast<sb2>(errorCode), reinterpret_cast<OraText*>(buffer.data()), 2001);
  } catch (...) {
    UnlockCall(true);
    throw;
  }
  UnlockCall(true);
  return ClientText(buffer.data(), static_cast<qsizetype>(strlen(buffer.data())));
}

int TOracleSession::GetTypeCode(OCIType* typeDescriptor) {
  OCIDescribe* describe = nullptr;
  Check(OCIHandleAlloc(Environment_, reinterpret_cast<dvoid**>(&describe), OCI_HTYPE_DESCRIBE, 0,
                       nullptr));
  OCITypeCode code = 0;
  try {
    constexpr ub1 kPointer = 2, kDefaultLevel = 0, kTypeKind = 6;
    constexpr ub4 kParam = 124, kTypeCode = 216;
    Check(OCIDescribeAny(ServiceContext_, ErrorHandle_, typeDescriptor, 0, kPointer, kDefaultLevel,
                         kTypeKind, describe));
    OCIParam* param = nullptr;
    Check(OCIAttrGet(describe, OCI_HTYPE_DESCRIBE, &param, nullptr, kParam, ErrorHandle_));
    Check(OCIAttrGet(param, OCI_DTYPE_PARAM, &code, nullptr, kTypeCode, ErrorHandle_));
  } catch (...) {
    OCIHandleFree(describe, OCI_HTYPE_DESCRIBE);
    throw;
  }
  OCIHandleFree(describe, OCI_HTYPE_DESCRIBE);
  return code;
}

void TOracleSession::Share(TOracleSession* other) {
  other->LogonUsername_ = LogonUsername_;
  other->LogonPassword_ = LogonPassword_;
  other->LogonDatabase_ = LogonDatabase_;
  if (UseOCI8_)
    other->SetExternalSVC(ServiceContext_);
  else
    other->SetExternalLDA(DataArea());
}

int TOracleSession::LastErrorCode() {
  if (UseOCI8_) {
    if (Status_ == OCI_ERROR || Status_ == OCI_SUCCESS_WITH_INFO) {
      sb4 code = 0;
      char scratch[8] = {};
      if (ErrorHandle_ != nullptr)
        OCIErrorGet(ErrorHandle_, 1, nullptr, &code, reinterpret_cast<OraText*>(scratch),
                    sizeof scratch, OCI_HTYPE_ERROR);
      return code;
    }
    return Status_;
  }
  return static_cast<sb2>(DataArea()->rc);
}

TOracleErrorArgument TOracleSession::ErrorArgument() {
  if (UseOCI8_) return {ErrorHandle_, 0};
  return {nullptr, static_cast<sb2>(DataArea()->rc)};
}

void TOracleSession::LockCall(bool version7Only) {
  if (!ThreadSafe_ || (version7Only && UseOCI8_)) return;
  SessionLock_.Enter();
  LockOwner_ = std::this_thread::get_id();
  ++LockDepth_;
}

void TOracleSession::UnlockCall(bool version7Only) {
  if (!ThreadSafe_ || (version7Only && UseOCI8_) || !HoldsSessionLock()) return;
  if (--LockDepth_ == 0) LockOwner_ = std::thread::id();
  SessionLock_.Leave();
}

bool TOracleSession::HoldsSessionLock() const {
  return LockDepth_ > 0 && LockOwner_.load() == std::this_thread::get_id();
}

void TOracleSession::ReactivateDataSets() {
  for (TOracleDataSetClient* dataSet : DataSets.Snapshot()) {
    const bool active = dataSet->IsActive();
    dataSet->Close();
    dataSet->ReleaseMainQuery();
    if (!active) continue;
    try {
      dataSet->Open();
    } catch (const Exception& e) {
      ShowMessage(QStringLiteral("Error reactivating dataset ") + dataSet->DataSetName() +
                  QStringLiteral(":\n") + e.Message());
    }
  }
}

void TOracleSession::LoadMTS() {
  try {
    LoadOracleMTS();
  } catch (const Exception& e) {
    throw EOracleMTSError(e.Message(), 0);
  }
}

void TOracleSession::MTSGetService() {
  LoadMTS();
  QByteArray user = ClientBytes(LogonUsername_);
  QByteArray password = ClientBytes(LogonPassword_);
  QByteArray database = ClientBytes(LogonDatabase_);
  OCISvcCtx* service = nullptr;
  OCIEnv* environment = nullptr;
  const ub4 flags = static_cast<ub4>(~MTSOptions_) & 3u;
  const sword result =
      OraMTSSvcGet(Text(user), Text(password), Text(database), &service, &environment, flags);
  password.fill('\0');
  if (result != 0) throw EOracleMTSError(QStringLiteral("OraMTSSvcGet"), result);
  MTSControlled_ = (MTSOptions_ & moImplicit) != 0;
  SetExternalSVC(service);
}

void TOracleSession::MTSReleaseService() {
  LoadMTS();
  MTSControlled_ = false;
  const sword result = OraMTSSvcRel(ServiceContext_);
  if (result != 0) throw EOracleMTSError(QStringLiteral("OraMTSSvcRel"), result);
}

void TOracleSession::Loaded() {
  TComponent::Loaded();
  if (Connected_) {
    DoAfterLogOn();
    if (OnChange) OnChange(this);
  }
}

void TOracleSession::DoBeforeLogOn() {
  if (BeforeLogOn) BeforeLogOn(this);
}

void TOracleSession::DoAfterLogOn() {
  if (AfterLogOn) AfterLogOn(this);
}

void InitOracleDirectUnit() {
  InitClientLoaderUnit();
  ReadClientPreferences();
  if (DebuggerAttached()) LoadWarningList();
  SessionList();
  CreateSessionPool();
}

void DoneOracleDirectUnit() {
  for (TOracleSession* session : SessionList().Snapshot()) {
    try {
      session->LogOff();
    } catch (...) {
    }
  }
  FreeSessionPool();
  delete g_sessions;
  g_sessions = nullptr;
  UnloadOracleClient();
  DoneClientLoaderUnit();
}

}  // namespace quarnel::oradirect
