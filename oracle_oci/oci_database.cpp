#include "oracle_oci/oci_database.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "oracle_oci/oci_break_dialog.h"
#include "oracle_oci/oci_cursor.h"
#include "oracle_oci/oci_dm.h"
#include "oracle_oci/oci_error_dialog.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_login_dialog.h"
#include "oracle_oci/oci_messages.h"
#include "oracle_oci/oci_query.h"
#include "oracle_oci/oci_statement.h"
#include "oracle_oci/oci_util.h"
#include "oracle_oci/sql_monitor.h"
#include "platform/rtl/strings.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace quarnel::oci {

namespace {

// The process-wide database names: the upper-cased expanded name -> the database. Worker
// threads make and drop "_%T" databases while others look names up, so it is locked.
struct NameRegistry {
  std::mutex lock;
  std::map<QString, TOCICustomDatabase*> entries;
};

NameRegistry& Names() {
  static NameRegistry registry;
  return registry;
}

const QString kDefaultName = QStringLiteral("Default");
const QString kLocal = QStringLiteral("<LOCAL>");

[[noreturn]] void DBError(int number, const TComponent* component) {
  OCIDBError(OCIMessage(number), component);
}

bool IsAliasChar(QChar c) {
  return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'#' || c == u'$' || c == u'-' ||
         c == u'.' || c == u'_';
}

// The first "AS" that stands as a word, or -1.
qsizetype FindAsWord(const QString& upper) {
  for (qsizetype p = upper.indexOf(QLatin1String("AS")); p >= 0;
       p = upper.indexOf(QLatin1String("AS"), p + 1)) {
    const bool startOk = p == 0 || upper.at(p - 1) == u' ';
    const bool endOk = p + 2 == upper.size() || upper.at(p + 2) == u' ';
    if (startOk && endOk) return p;
  }
  return -1;
}

}  // namespace

TOCICustomDatabase::TOCICustomDatabase(TComponent* owner)
    : TCustomConnection(owner),
      ownManager_(std::make_unique<TOCITransactionManager>()),
      defaultFetchParams_(std::make_unique<TOCIFetchParams>(this)),
      defaultDataFormat_(std::make_unique<TOCIDataFormat>(this)),
      journal_(std::make_unique<TOCIUpdatesJournal>()) {
  ownManager_->SetDatabase(this);
  ownManager_->IsDatabaseOwn = true;
  ownManager_->SetConnectAction(tcNone);
  ownManager_->SetDisConnectAction(tdCommit);
  ownManager_->SetAutoCommit(true);
  if (FindDatabase(kDefaultName, this) == nullptr) SetDatabaseName(kDefaultName);
}

TOCICustomDatabase::~TOCICustomDatabase() {
  Destroying();
  if (waitDepth_ > 0) {
    waitDepth_ = 1;
    EndWait();
  }
  try {
    SetConnected(false);
  } catch (const std::exception& error) {
    Application().ShowException(error);
  }
  {
    std::lock_guard guard(Names().lock);
    auto& entries = Names().entries;
    const auto it = entries.find(expandedName_.toUpper());
    if (it != entries.end() && it->second == this) entries.erase(it);
  }
  if (transactionManager_ != nullptr) transactionManager_->RemoveFreeNotification(this);
  if (sqlMonitor_ != nullptr) sqlMonitor_->RemoveFreeNotification(this);
  sequences_.clear();
  ownManager_.reset();
  SetBreakState(false, this);
}

void TOCICustomDatabase::Loaded() {
  if (!IsDesigning() && (ConnectStringUsages & UsageBit(suDesignOnly)) != 0) {
    serverName_.clear();
    userName_.clear();
    password_.clear();
  }
  loadingFlag_ = true;
  try {
    TCustomConnection::Loaded();
  } catch (const std::exception& error) {
    loadingFlag_ = false;
    if (!IsDesigning()) throw;
    Application().ShowException(error);
  }
  loadingFlag_ = false;
}

void TOCICustomDatabase::Notification(TComponent* component, TOperation operation) {
  TCustomConnection::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == sqlMonitor_) sqlMonitor_ = nullptr;
  if (component == transactionManager_) transactionManager_ = nullptr;
}

void TOCICustomDatabase::SetConnected(bool value) {
  StartWait();
  try {
    std::lock_guard guard(lock_);
    TCustomConnection::SetConnected(value);
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
}

void TOCICustomDatabase::CheckActive() const {
  if (!Connected()) DBError(100, this);
}

void TOCICustomDatabase::CheckInactive() {
  // The logon dialog of a session logged on again gives its answers to a connected database.
  if (!Connected() || loggingOn_) return;
  if (IsDesigning())
    Close();
  else
    DBError(101, this);
}

// Names

QString TOCICustomDatabase::ExpandDatabaseName(const QString& name, const TComponent* component) {
  if (component != nullptr && component->IsDesigning()) return name;
  QString result;
  result.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name.at(i);
    if (c != u'%' || i + 1 >= name.size()) {
      result += c;
      continue;
    }
    const QChar next = name.at(i + 1).toUpper();
    if (next == u'T') {
      result += QString::number(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    } else if (next == u'O') {
      if (component != nullptr)
        result += QString::number(reinterpret_cast<quintptr>(component->Owner()));
    } else {
      result += c;  // any other pair stays as it is
      result += name.at(i + 1);
    }
    ++i;
  }
  return result;
}

TOCICustomDatabase* TOCICustomDatabase::FindDatabase(const QString& name,
                                                     const TComponent* component) {
  const QString key = ExpandDatabaseName(name.isEmpty() ? kDefaultName : name, component).toUpper();
  std::lock_guard guard(Names().lock);
  const auto it = Names().entries.find(key);
  return it == Names().entries.end() ? nullptr : it->second;
}

TOCICustomDatabase* TOCICustomDatabase::DatabaseByName(const QString& name,
                                                       const TComponent* component) {
  TOCICustomDatabase* db = FindDatabase(name, component);
  if (db == nullptr)
    OCIDBErrorFmt(OCIMessage(103), {name.isEmpty() ? kDefaultName : name}, nullptr);
  return db;
}

void TOCICustomDatabase::SetDatabaseName(const QString& value) {
  std::lock_guard guard(lock_);
  if (value == databaseName_) return;
  CheckInactive();
  const QString expanded = ExpandDatabaseName(value, this);
  {
    std::lock_guard names(Names().lock);
    auto& entries = Names().entries;
    if (!expanded.isEmpty()) {
      if (entries.count(expanded.toUpper()) != 0)
        throw EStringListError(QStringLiteral("String list does not allow duplicates"));
      entries.emplace(expanded.toUpper(), this);
    }
    const auto old = entries.find(expandedName_.toUpper());
    if (!expandedName_.isEmpty() && old != entries.end() && old->second == this &&
        old->first != expanded.toUpper())
      entries.erase(old);
  }
  databaseName_ = value;
  expandedName_ = expanded;
  ownManager_->SetDatabaseName(value);
}

// Settings

void TOCICustomDatabase::SetLogon(QString& field, const QString& value) {
  if (field == value) return;
  CheckInactive();
  field = value;
}

void TOCICustomDatabase::SetServerName(const QString& value) { SetLogon(serverName_, value); }
void TOCICustomDatabase::SetUserName(const QString& value) { SetLogon(userName_, value); }
void TOCICustomDatabase::SetPassword(const QString& value) { SetLogon(password_, value); }

void TOCICustomDatabase::SetAuthentMode(TOCIAuthentMode value) {
  if (authentMode_ == value) return;
  CheckInactive();
  authentMode_ = value;
}

void TOCICustomDatabase::SetInitModes(TOCIDatabaseModes value) {
  if (initModes_ == value) return;
  CheckInactive();
  initModes_ = value;
}

void TOCICustomDatabase::SetNonBlockingMode(bool value) {
  if (nonBlockingMode_ == value) return;
  nonBlockingMode_ = value;
  if (Connected() && service_) service_->SetNonBlocking(value);
}

void TOCICustomDatabase::SetSQLMonitor(TQKSQLMonitorClient* value) {
  if (sqlMonitor_ == value) return;
  if (sqlMonitor_ != nullptr) sqlMonitor_->RemoveFreeNotification(this);
  sqlMonitor_ = value;
  if (value != nullptr) value->FreeNotification(this);
}

QString TOCICustomDatabase::ConnectString() const {
  QString result;
  if (!userName_.isEmpty() || !password_.isEmpty()) {
    result = userName_;
    if (!password_.isEmpty()) result += u'/' + password_;
  } else {
    result = QStringLiteral("/");
  }
  if (!serverName_.isEmpty()) result += u'@' + serverName_;
  if (authentMode_ == amSysDba) result += QStringLiteral(" AS SYSDBA");
  if (authentMode_ == amSysOper) result += QStringLiteral(" AS SYSOPER");
  return result;
}

void TOCICustomDatabase::SetConnectString(const QString& value) {
  if (value == ConnectString()) return;
  SetUserName({});
  SetPassword({});
  SetServerName({});
  SetAuthentMode(amDefault);
  QString text = value;
  const qsizetype as = FindAsWord(text.toUpper());
  if (as >= 0) {
    const QString mode = text.mid(as + 2).trimmed().toUpper();
    if (mode == QLatin1String("SYSDBA")) SetAuthentMode(amSysDba);
    if (mode == QLatin1String("SYSOPER")) SetAuthentMode(amSysOper);
    text = text.left(as);
  }
  const qsizetype at = text.indexOf(u'@');
  if (at >= 0) {
    SetServerName(text.mid(at + 1).trimmed());
    text = text.left(at);
  }
  const qsizetype slash = text.indexOf(u'/');
  if (slash >= 0) {
    SetPassword(text.mid(slash + 1).trimmed());
    text = text.left(slash);
  }
  SetUserName(text.trimmed());
}

// Transaction managers

TOCITransactionManager* TOCICustomDatabase::CurrentTransactionManager() const {
  return transactionManager_ != nullptr ? transactionManager_ : ownManager_.get();
}

void TOCICustomDatabase::SetTransactionManager(TOCITransactionManager* value) {
  if (value == ownManager_.get()) value = nullptr;
  if (value == nullptr && transactionManager_ == nullptr) return;
  if (value != nullptr && value == CurrentTransactionManager()) return;
  if (value != nullptr) value->CheckDatabaseName(databaseName_);
  if (TransactionManagersSerialize && CurrentTransactionManager()->IsActive()) DBError(139, this);
  if (BeforeTMConnect) BeforeTMConnect(this);
  if (Connected()) CurrentTransactionManager()->Disconnect();
  if (transactionManager_ != nullptr) transactionManager_->RemoveFreeNotification(this);
  transactionManager_ = nullptr;
  if (value != nullptr && value != CurrentTransactionManager()) {
    transactionManager_ = value;
    value->FreeNotification(this);
  }
  if (Connected()) CurrentTransactionManager()->Connect();
  if (AfterTMConnect) AfterTMConnect(this);
}

void TOCICustomDatabase::SetCachedUpdates(bool value) {
  if (cachedUpdates_ == value) return;
  cachedUpdates_ = value;
  auto reapply = [this] {
    for (int i = 0; i < DataSetCount();) {
      TDataSet* current = DataSets(i);
      auto* dataSet = dynamic_cast<TOCICustomDataSet*>(current);
      if (dataSet != nullptr && dataSet->Active()) dataSet->ReapplyCachedUpdates();
      // A data set that closed itself meanwhile left its place to the next one.
      if (i < DataSetCount() && DataSets(i) == current) ++i;
    }
  };
  try {
    reapply();
  } catch (...) {
    if (value) {
      cachedUpdates_ = false;
      try {
        reapply();
      } catch (...) {
      }
    }
    throw;
  }
}

// Data sets

void TOCICustomDatabase::RegisterDataSet(TOCICustomDataSet* dataSet) {
  std::lock_guard guard(lock_);
  if (MaxCursors != -1 && DataSetCount() + 1 > MaxCursors) ReleaseCursors(dataSet);
  RegisterClient(dataSet);
  if (useCount_ > 0) {
    ++useCount_;
    return;
  }
  try {
    Open();
  } catch (...) {
    UnRegisterClient(dataSet);
    throw;
  }
}

void TOCICustomDatabase::UnRegisterDataSet(TOCICustomDataSet* dataSet) {
  std::lock_guard guard(lock_);
  UnRegisterClient(dataSet);
  if (useCount_ != 1) {
    if (useCount_ > 0) --useCount_;
  } else if (!keepConnection_) {
    Close();
  }
}

void TOCICustomDatabase::ReleaseCursors(TOCICustomDataSet* requester) {
  Trace(tfStmt, QStringLiteral("ReleaseCursors start, CRS = %1").arg(DataSetCount()));
  auto& list = ClientList();
  auto rank = [](TDataSet* ds) {
    auto* oci = dynamic_cast<TOCICustomDataSet*>(ds);
    return std::make_pair(oci != nullptr && oci->Disconnectable,
                          oci != nullptr ? oci->UsageCounter : 0);
  };
  std::stable_sort(list.begin(), list.end(),
                   [&](TDataSet* a, TDataSet* b) { return rank(a) > rank(b); });
  const auto limit = static_cast<int>(std::nearbyint(MaxCursors * 80 / 100.0));
  for (int i = DataSetCount() - 1; i >= limit + 1; --i) {
    if (i >= DataSetCount()) continue;
    auto* dataSet = dynamic_cast<TOCICustomDataSet*>(DataSets(i));
    if (dataSet != nullptr && dataSet->Disconnectable && dataSet != requester)
      dataSet->ReleaseCursor();
  }
  Trace(tfStmt, QStringLiteral("ReleaseCursors end, CRS = %1").arg(DataSetCount()));
}

bool TOCICustomDatabase::InterceptHandles(OCIEnv*&, OCISvcCtx*&, OCIServer*&, OCISession*&,
                                          OCIError*&, OCITrans*&) {
  return false;
}

// Connecting

void TOCICustomDatabase::CreateHandles() {
  environment_ = std::make_unique<TOCIEnvironment>(
      initModes_, TOCIErrorHook{[this](TObject* s, auto& e) { DoWarning(s, e); }, nullptr},
      TOCIErrorHook{[this](TObject* s, auto& e) { DoError(s, e); }, nullptr}, sqlMonitor_);
  service_ = std::make_unique<TOCIService>(environment_.get());
  service_->OnYield = [this](TOCIService*) { Yield(); };
  service_->SetNonBlocking(false);
  server_ = std::make_unique<TOCIServer>(service_.get());
  session_ = std::make_unique<TOCISession>(service_.get());
}

void TOCICustomDatabase::FreeHandles() {
  if (transactionManager_ != nullptr) transactionManager_->FreeTransaction();
  ownManager_->FreeTransaction();
  session_.reset();
  server_.reset();
  service_.reset();
  environment_.reset();
  serverVersion_ = -1;
}

void TOCICustomDatabase::ShowError(const Exception& error) {
  if (!IsSilent()) Application().ShowException(error);
}

void TOCICustomDatabase::DoConnect() {
  journal_->Clear();
  if (!IsSilent()) ShowOCIError();
  if (sqlMonitor_ != nullptr) {
    sqlMonitor_->SetClientObjName(databaseName_);
    sqlMonitor_->SetActive(true);
  }
  try {
    OCIEnv* env = nullptr;
    OCISvcCtx* svc = nullptr;
    OCIServer* srv = nullptr;
    OCISession* ses = nullptr;
    OCIError* err = nullptr;
    OCITrans* trans = nullptr;
    if (InterceptHandles(env, svc, srv, ses, err, trans)) {
      Trace(tfConnect, databaseName_ + QStringLiteral(" handles intercepted"));
      environment_ = std::make_unique<TOCIEnvironment>(
          env, TOCIErrorHook{[this](TObject* s, auto& e) { DoWarning(s, e); }, nullptr},
          TOCIErrorHook{[this](TObject* s, auto& e) { DoError(s, e); }, nullptr}, sqlMonitor_, err);
      service_ = std::make_unique<TOCIService>(environment_.get(), svc);
      service_->SetNonBlocking(false);
      service_->OnYield = [this](TOCIService*) { Yield(); };
      server_ = std::make_unique<TOCIServer>(service_.get(), srv);
      session_ = std::make_unique<TOCISession>(service_.get(), ses);
      Trace(tfConnect, databaseName_ + QStringLiteral(" connected using external handles"));
      CurrentTransactionManager()->ConnectHandle(trans);
    } else {
      CreateHandles();
      if (!LogonLoop()) {
        FreeHandles();
        return;
      }
      CurrentTransactionManager()->Connect();
    }
    service_->SetNonBlocking(nonBlockingMode_);
    ++useCount_;
  } catch (...) {
    FreeHandles();
    throw;
  }
}

void TOCICustomDatabase::AttachAndBeginSession() {
  Trace(tfConnect, databaseName_ + QStringLiteral(" connect"));
  if (server_->Attached) server_->Detach();
  server_->Attach(serverName_ == kLocal ? QString() : serverName_);
  if ((initModes_ & DatabaseModeBit(dmDistributed)) != 0)
    server_->SetStrAttr(OCI_ATTR_INTERNAL_NAME, databaseName_);
  environment_->Error()->ClearWarning();
  session_->BeginSession(userName_, password_, authentMode_);
}

bool TOCICustomDatabase::LogonLoop() {
  const bool wasLoggingOn = loggingOn_;
  loggingOn_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{loggingOn_, wasLoggingOn};
  bool connected = true;
  bool prompt = !IsSilent() && LoginPrompt();
  bool askedByDialog = false;
  int attempts = 0;
  do {
    if (prompt) {
      askedByDialog = false;
      if (OnLogin) {
        OnLogin(this, userName_, password_);
      } else {
        askedByDialog = true;
        if (!OCILoginDialog(this, true)) {
          if (loadingFlag_) return false;
          throw EAbort(LogonCancelledText());
        }
      }
    }
    try {
      AttachAndBeginSession();
      connected = true;
    } catch (const EOCINativeError& error) {
      const int code = error.ErrorCount() > 0 ? error.Errors(0).ErrorCode : 0;
      const bool interactive = !IsSilent() && LoginPrompt();
      if (code == 1017 && interactive) {
        ShowError(error);
        ++attempts;
        if (attempts == LoginRetries) OCIDBErrorFmt(OCIMessage(102), {LoginRetries}, this);
        connected = false;
        prompt = true;
      } else if (code == 28001 && interactive) {
        ShowError(error);
        session_->SetToService();
        if (OnChangePassword) {
          OnChangePassword(this);
        } else if (!OCILoginDialog(this, false)) {
          throw EAbort(LogonCancelledText());
        }
        session_->BeginSession(userName_, password_, authentMode_);
        connected = true;
        prompt = false;
      } else {
        throw;
      }
    }
  } while (!connected);
  if (askedByDialog) OCILoginSucceeded(this);
  // A password that will expire soon is a warning of the logon.
  if (const EOCINativeError* warning = environment_->Error()->Warning();
      warning != nullptr && warning->ErrorCount() > 0 && warning->Errors(0).ErrorCode == 28002)
    ShowError(*warning);
  return true;
}

void TOCICustomDatabase::DoDisconnect() {
  Trace(tfConnect, databaseName_ + QStringLiteral(" disconnect"));
  {
    std::lock_guard guard(lock_);
    while (DataSetCount() > 0) {
      TDataSet* last = DataSets(DataSetCount() - 1);
      if (auto* dataSet = dynamic_cast<TOCICustomDataSet*>(last))
        dataSet->ReleaseCursor();
      else
        last->Close();
      // A data set that stayed registered is let go, so that the loop ends.
      if (DataSetCount() > 0 && DataSets(DataSetCount() - 1) == last) UnRegisterClient(last);
    }
  }
  sequences_.clear();
  journal_->Clear();
  ReleaseHandles();
  std::exception_ptr failure;
  try {
    CurrentTransactionManager()->Disconnect();
  } catch (...) {
    failure = std::current_exception();
  }
  FreeHandles();
  if (useCount_ > 0) --useCount_;
  if (failure) std::rethrow_exception(failure);
}

// Errors and waiting

void TOCICustomDatabase::DoError(TObject* dataSet, std::unique_ptr<Exception>& error) {
  ResetWait();
  if (auto* ds = dynamic_cast<TOCICustomDataSet*>(dataSet)) ds->DoError(error);
  if (OnError && error) OnError(this, dataSet, error);
  if (error) LogOnAfterRefusal(error);
}

void TOCICustomDatabase::LogOnAfterRefusal(std::unique_ptr<Exception>& error) {
  // The client logged the session on again by itself (the server restarted) and the server
  // refused the password it holds (changed meanwhile): the client ended the session, and every
  // call says so until the user logs on. The user is asked once, in the logon dialog.
  const auto* native = dynamic_cast<const EOCINativeError*>(error.get());
  if (native == nullptr || native->ErrorCount() == 0 || loggingOn_ || !Connected() || !session_ ||
      IsSilent() || !LoginPrompt())
    return;
  const int code = native->Errors(0).ErrorCode;
  if (code != 1017 && code != 1012) return;
  loggingOn_ = true;
  struct Restore {
    bool& flag;
    ~Restore() { flag = false; }
  } restore{loggingOn_};
  QString reason = native->Errors(0).Message;
  if (code == 1012) reason = QStringLiteral("ORA-01012: not logged on");
  ShowError(Exception(
      QStringLiteral("Сервер не принял пароль пользователя %1 при повторном входе: пароль мог "
                     "быть изменен.\n%2\nВведите пароль заново.")
          .arg(userName_, reason)));
  for (int attempts = 1;; ++attempts) {
    if (!OCILoginDialog(this, true)) {
      error = std::make_unique<EAbort>(LogonCancelledText());
      return;
    }
    try {
      AttachAndBeginSession();
      break;
    } catch (const EOCINativeError& again) {
      // Each further try is the user's own answer in the dialog, never the refused password.
      const int againCode = again.ErrorCount() > 0 ? again.Errors(0).ErrorCode : 0;
      if (againCode != 1017) throw;
      ShowError(again);
      if (attempts >= LoginRetries) OCIDBErrorFmt(OCIMessage(102), {LoginRetries}, this);
    }
  }
  OCILoginSucceeded(this);
  // The call that met the refusal reached no server: a statement's execute runs again.
  error = std::make_unique<EOCISessionRenewed>(
      QStringLiteral("Сеанс открыт заново. Повторите действие."));
}

void TOCICustomDatabase::DoWarning(TObject* dataSet, std::unique_ptr<Exception>& error) {
  ResetWait();
  if (auto* ds = dynamic_cast<TOCICustomDataSet*>(dataSet)) ds->DoWarning(error);
  if (OnWarning && error) OnWarning(this, dataSet, error);
}

bool TOCICustomDatabase::IsSilent() const {
  if (SilentMode) return true;
  const QCoreApplication* app = QCoreApplication::instance();
  return app == nullptr || QThread::currentThread() != app->thread();
}

namespace {

// Calls of all databases in progress, and whether the cursor's return is queued.
int g_waitingCalls = 0;
bool g_cursorReturnQueued = false;

// The wait cursor goes once the program waits for the user again, not after every call: a build
// makes thousands of calls a second, and changing the cursor of every window around each one
// cost more than the calls themselves on X11 (a report's build took five times as long).
void QueueCursorReturn(TCursor waitCursor) {
  if (g_cursorReturnQueued || QCoreApplication::instance() == nullptr) {
    if (QCoreApplication::instance() == nullptr) Screen().SetCursor(crDefault);
    return;
  }
  g_cursorReturnQueued = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [waitCursor] {
    g_cursorReturnQueued = false;
    if (g_waitingCalls == 0 && Screen().Cursor() == waitCursor) Screen().SetCursor(crDefault);
  });
}

}  // namespace

void TOCICustomDatabase::StartWait() {
  if (IsSilent() || WaitCursor == 0) return;
  if (++waitDepth_ != 1) return;
  ++g_waitingCalls;
  Screen().SetCursor(WaitCursor);
  if (ShowWaitForm) ShowBreakForm(this);
}

void TOCICustomDatabase::EndWait() {
  if (IsSilent() || waitDepth_ == 0) return;
  if (--waitDepth_ != 0) return;
  if (g_waitingCalls > 0) --g_waitingCalls;
  QueueCursorReturn(WaitCursor);
  if (ShowWaitForm) HideBreakForm(this);
}

void TOCICustomDatabase::ResetWait() {
  if (waitDepth_ <= 0) return;
  waitDepth_ = 1;
  EndWait();
}

void TOCICustomDatabase::Yield() {
  QThread::msleep(1);
  if (!IsSilent() && ShowWaitForm) OCIPumpMessages();
  if (OnYield) OnYield(this);
}

void TOCICustomDatabase::Trace(TQKTraceFlag category, const QString& text) const {
  if (sqlMonitor_ != nullptr && sqlMonitor_->Active()) sqlMonitor_->AddStatement(category, text);
}

// Calls

void TOCICustomDatabase::ChangePassword(const QString& newPassword) {
  if (!session_) CheckActive();
  session_->ChangePassword(userName_, password_, newPassword);
  password_ = newPassword;
}

void TOCICustomDatabase::Break() {
  if (service_ && server_ && server_->Attached) service_->Break(true);
}

void TOCICustomDatabase::ExecuteSQL(const QString& text, bool commit) {
  // The service is there from the logon on, also while the transaction manager connects.
  if (!service_ || !session_ || !session_->Started) CheckActive();
  TOCIStatement statement(environment_.get());
  statement.Prepare(text);
  statement.Execute(service_.get(), 1, 0, false, commit, false);
}

QString TOCICustomDatabase::GetServerVersion() {
  CheckActive();
  return server_->ServerVersion();
}

qint32 TOCICustomDatabase::ServerVersionNumber() {
  CheckActive();
  if (serverVersion_ >= 0) return serverVersion_;
  const QString text = GetServerVersion().toUpper();
  const qsizetype release = text.indexOf(QLatin1String("RELEASE"));
  if (release < 0) {
    serverVersion_ = 800000000;
    return serverVersion_;
  }
  qsizetype i = release + 7;
  while (i < text.size() && text.at(i) == u' ') ++i;
  qsizetype end = i;
  while (end < text.size() && (text.at(end).isDigit() || text.at(end) == u'.')) ++end;
  serverVersion_ = VersionToNumber(text.mid(i, end - i));
  return serverVersion_;
}

void TOCICustomDatabase::GetTNSAliases(TStrings& list) {
  LoadOCI();
  list.Clear();
  if (OCIPersonalOracle) list.Add(kLocal);
  QFile file(TNSNamesPath);
  if (TNSNamesPath.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
  const QString text = QString::fromLatin1(file.readAll());
  bool inComment = false;
  bool inQuotes = false;
  int depth = 0;
  QString last;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (inComment) {
      if (c == u'\n' || c == u'\r') inComment = false;
      continue;
    }
    if (c == u'\'') {
      inQuotes = !inQuotes;
      continue;
    }
    if (inQuotes) continue;
    if (c == u'#') {
      inComment = true;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (depth == 0) OCIDBErrorFmt(OCIMessage(105), {last}, nullptr);
      --depth;
    } else if (depth == 0 && c.unicode() < 128 && c.isLetterOrNumber()) {
      qsizetype end = i;
      while (end < text.size() && IsAliasChar(text.at(end))) ++end;
      last = text.mid(i, end - i);
      list.Add(last);
      i = end - 1;
    }
  }
}

void TOCICustomDatabase::GetObjectNames(const QString& databaseName, TStrings& list,
                                        const QString& objectName, int kind, bool systemObjects) {
  list.Clear();
  switch (kind) {
    case 0:
      GetTNSAliases(list);
      return;
    case 1: {
      list.BeginUpdate();
      std::vector<QString> names;
      {
        std::lock_guard guard(Names().lock);
        for (const auto& entry : Names().entries) names.push_back(entry.second->DatabaseName());
      }
      for (const QString& name : names) list.Add(name);
      list.EndUpdate();
      return;
    }
    case 2:
      TOCIDM::GetTableNames(databaseName, list, systemObjects);
      return;
    case 3:
      TOCIDM::GetPackageNames(databaseName, list, systemObjects);
      return;
    case 4:
      if (objectName.isEmpty())
        TOCIDM::GetProcedureNames(databaseName, list, systemObjects);
      else
        TOCIDM::GetPackageProcNames(databaseName, objectName, list);
      return;
    case 5:
      TOCIDM::GetSequenceNames(databaseName, list, systemObjects);
      return;
    case 6: {
      // The table name goes into SQL text: nothing but an identifier may pass.
      CheckSQLIdentifier(objectName);
      TOCIQuery query;
      query.SetDatabaseName(databaseName);
      query.FetchParams().SetRowsetSize(1);
      query.SQL().SetText(QStringLiteral("select * from ") + objectName +
                          QStringLiteral(" where 1 = 0"));
      query.Open();
      list.BeginUpdate();
      for (int i = 0; i < query.FieldCount(); ++i) list.Add(query.Fields()[i]->FieldName());
      if (systemObjects) {
        list.Add(QStringLiteral("ROWID"));
        list.Add(QStringLiteral("ROWNUM"));
      }
      list.EndUpdate();
      return;
    }
    default:
      return;
  }
}

TOCISequence* TOCICustomDatabase::GetSequence(const QString& name) {
  // Names are looked up as the classic string list does: without regard to case.
  auto& slot = sequences_[name.toUpper()];
  if (!slot) {
    slot = std::make_unique<TOCISequence>();
    slot->DatabaseName = databaseName_;
    slot->SequenceName = name;
  }
  return slot.get();
}

}  // namespace quarnel::oci
