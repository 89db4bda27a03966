#include "oracle_oci/oci_transaction.h"

#include <algorithm>
#include <mutex>

#include "oracle_oci/oci_database.h"
#include "oracle_oci/oci_loader.h"
#include "oracle_oci/oci_messages.h"

namespace quarnel::oci {

namespace {

constexpr sb4 kDuplicateXid = 24757;

const char* const kDiscreteBlock =
    "begin    dbms_transaction.begin_discrete_transaction; exception when "
    "dbms_transaction.DISCRETE_TRANSACTION_FAILED then    dbms_transaction.read_write; end;";

bool IsPlainStart(QChar c) { return c.unicode() < 128 && c.isLetter(); }
bool IsPlainChar(QChar c) {
  return (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'$' || c == u'#';
}

// One identifier part from position i; the position after it, or -1.
qsizetype IdentifierPart(const QString& text, qsizetype i) {
  if (i >= text.size()) return -1;
  if (text.at(i) == u'"') {
    const qsizetype close = text.indexOf(u'"', i + 1);
    if (close < 0 || close == i + 1) return -1;
    return close + 1;
  }
  if (!IsPlainStart(text.at(i))) return -1;
  qsizetype end = i + 1;
  while (end < text.size() && IsPlainChar(text.at(end))) ++end;
  return end;
}

}  // namespace

void CheckSQLIdentifier(const QString& text) {
  qsizetype end = IdentifierPart(text, 0);
  if (end > 0 && end < text.size() && text.at(end) == u'.') end = IdentifierPart(text, end + 1);
  if (end != text.size())
    throw EOCIDBError(QStringLiteral("[%1] is not a valid object name").arg(text));
}

TOCITransactionManager::TOCITransactionManager(TComponent* owner)
    : TOCICustomWrappedComponent(owner), xid_(std::make_unique<TOCIXid>()) {
  xid_->OnChanging = [this](TObject*) { CheckInactive(); };
  xid_->OnChange = [this](TObject*) { XidChanged(); };
}

TOCITransactionManager::~TOCITransactionManager() {
  Destroying();
  if (xid_) {
    xid_->OnChanging = nullptr;
    xid_->OnChange = nullptr;
  }
  savepoints_.clear();
  FreeTransaction();
}

void TOCITransactionManager::CheckInactive() const {
  if (transaction_) OCIDBError(OCIMessage(136), this);
}

void TOCITransactionManager::CheckDatabaseName(const QString& name) const {
  auto isDefault = [](const QString& n) { return n.isEmpty() || n == QLatin1String("Default"); };
  if (isDefault(databaseName_) && isDefault(name)) return;
  if (databaseName_ == name) return;
  OCIDBErrorFmt(OCIMessage(137), {databaseName_, name}, this);
}

void TOCITransactionManager::SetDatabaseName(const QString& value) {
  if (IsLoading()) {
    databaseName_ = value;
    return;
  }
  if (databaseName_ == value) return;
  CheckInactive();
  databaseName_ = value;
}

bool TOCITransactionManager::AutoCommit() const {
  if (state_ != tsActive || IsDesigning()) return autoCommit_;
  return false;
}

void TOCITransactionManager::SetAutoCommit(bool value) {
  if (autoCommit_ == value) return;
  autoCommit_ = value;
  if (value) MakeLocal();
  if (transaction_)
    Trace(QStringLiteral("AutoCommit ") + (value ? QStringLiteral("On") : QStringLiteral("Off")));
}

void TOCITransactionManager::SetTransIsolation(TOCITransactionMode value) {
  if (transIsolation_ == value) return;
  transIsolation_ = value;
  if (value != tmReadWrite) rollbackSegment_.clear();
  if (value == tmDiscrete) MakeLocal();
}

void TOCITransactionManager::SetRollbackSegment(const QString& value) {
  if (rollbackSegment_ == value) return;
  if (!value.isEmpty()) CheckSQLIdentifier(value);
  rollbackSegment_ = value;
  if (!value.isEmpty()) {
    SetTransIsolation(tmReadWrite);
    MakeLocal();
  }
}

void TOCITransactionManager::MakeLocal() {
  if (!xid_->IsNull()) xid_->Clear();
  if (connectAction_ == tcResume) connectAction_ = tcStartTransaction;
  if (disConnectAction_ == tdSuspend) disConnectAction_ = tdCommit;
}

void TOCITransactionManager::XidChanged() {
  if (!IsDistributed()) {
    MakeLocal();
    return;
  }
  autoCommit_ = false;
  rollbackSegment_.clear();
  if (transIsolation_ == tmDiscrete) transIsolation_ = tmReadWrite;
  if (transaction_) xid_->SetToTransaction(transaction_.get());
}

void TOCITransactionManager::SetState(TOCITransactionState state) {
  if (state_ == state) return;
  state_ = state;
  if (OnStateChanged) OnStateChanged(this);
}

void TOCITransactionManager::Trace(const QString& text) const {
  if (database_ != nullptr) database_->Trace(tfTransact, text);
}

void TOCITransactionManager::AllocTransaction(OCITrans* handle) {
  if (database_ == nullptr) database_ = TOCICustomDatabase::DatabaseByName(databaseName_, this);
  if (database_->Service() == nullptr) OCIDBError(OCIMessage(100), this);
  if (transaction_) return;
  if (handle != nullptr) {
    transaction_ = std::make_unique<TOCITransaction>(database_->Service(), handle);
  } else {
    transaction_ = std::make_unique<TOCITransaction>(database_->Service());
    XidChanged();
  }
}

void TOCITransactionManager::FreeTransaction() {
  if (!transaction_) return;
  transaction_.reset();
  if (!IsDatabaseOwn) database_ = nullptr;
}

template <class Work>
void TOCITransactionManager::Run(const TNotifyEvent& before, const TNotifyEvent& after,
                                 const QString& word, Work&& work, bool skipEventsWhileDestroying) {
  AllocTransaction(nullptr);
  std::lock_guard guard(database_->Lock());
  const bool events = !(skipEventsWhileDestroying && IsDestroying());
  if (events && before) before(this);
  Trace(word);
  transaction_->SetToService();
  work();
  if (events && after) after(this);
}

void TOCITransactionManager::StartTransaction() {
  Run(BeforeStartTransaction, AfterStartTransaction, QStringLiteral("StartTransaction"), [&] {
    if (state_ == tsActive) {
      const QString name = QStringLiteral("QKSYS_%1").arg(savepoints_.size());
      database_->ExecuteSQL(QStringLiteral("SAVEPOINT ") + name);
      savepoints_ << name;
      return;
    }
    // The commands that begin a transaction are never committed on success.
    if (IsDistributed()) {
      transaction_->Start(transIsolation_,
                          static_cast<ub2>(std::min<quint32>(InactiveTimeOut, 65535)), true,
                          CoupleMode);
    } else if (!rollbackSegment_.isEmpty()) {
      database_->ExecuteSQL(
          QStringLiteral("set transaction use rollback segment ") + rollbackSegment_, false);
    } else if (transIsolation_ == tmDiscrete) {
      database_->ExecuteSQL(QString::fromLatin1(kDiscreteBlock), false);
    } else {
      transaction_->StartLocal(transIsolation_);
    }
    SetState(tsActive);
  });
}

void TOCITransactionManager::Suspend() {
  Run(BeforeSuspendTransaction, AfterSuspendTransaction, QStringLiteral("Suspend"), [&] {
    savepoints_.clear();
    try {
      transaction_->Detach();
    } catch (const EOCISystemError& error) {
      if (error.Status() == OCI_INVALID_HANDLE && OCIClientVersion < OCI81)
        OCIDBError(OCIMessage(138), this);
      throw;
    }
    SetState(tsSuspended);
  });
}

void TOCITransactionManager::Resume() {
  Run(BeforeResumeTransaction, AfterResumeTransaction, QStringLiteral("Resume"), [&] {
    savepoints_.clear();
    transaction_->Start(transIsolation_, static_cast<ub2>(std::min<quint32>(ResumeTimeOut, 65535)),
                        false, CoupleMode);
    SetState(tsActive);
  });
}

void TOCITransactionManager::Prepare() {
  Run(BeforePrepareTransaction, AfterPrepareTransaction, QStringLiteral("Prepare"), [&] {
    transaction_->Prepare();
    SetState(tsPrepared);
  });
}

void TOCITransactionManager::Commit() {
  Run(BeforeCommit, AfterCommit, QStringLiteral("Commit"), [&] {
    if (!savepoints_.isEmpty()) {
      savepoints_.removeLast();
      return;
    }
    transaction_->Commit();
    SetState(tsInactive);
  });
}

void TOCITransactionManager::CommitAll() {
  Run(BeforeCommit, AfterCommit, QStringLiteral("Commit"), [&] {
    savepoints_.clear();
    transaction_->Commit();
    SetState(tsInactive);
  });
}

void TOCITransactionManager::CommitTwoPhase() {
  Run(BeforeCommit, AfterCommit, QStringLiteral("Commit"), [&] {
    savepoints_.clear();
    transaction_->CommitTwoPhase();
    SetState(tsInactive);
  });
}

void TOCITransactionManager::Rollback() {
  Run(
      BeforeRollback, AfterRollback, QStringLiteral("Rollback"),
      [&] {
        if (!savepoints_.isEmpty()) {
          database_->ExecuteSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoints_.last());
          savepoints_.removeLast();
          return;
        }
        transaction_->Rollback();
        SetState(tsInactive);
      },
      true);
}

void TOCITransactionManager::RollbackAll() {
  Run(
      BeforeRollback, AfterRollback, QStringLiteral("Rollback"),
      [&] {
        savepoints_.clear();
        transaction_->Rollback();
        SetState(tsInactive);
      },
      true);
}

void TOCITransactionManager::Forget() {
  Run(BeforeForget, AfterForget, QStringLiteral("Forget"), [&] {
    savepoints_.clear();
    transaction_->Forget();
    SetState(tsInactive);
  });
}

void TOCITransactionManager::ConnectHandle(OCITrans* handle) {
  AllocTransaction(handle);
  if (!transaction_ || (database_ != nullptr && database_->IsDestroying()) || state_ == tsActive)
    return;
  Trace(QStringLiteral("Connect"));
  switch (connectAction_) {
    case tcNone:
      transaction_->SetToService();
      break;
    case tcResume:
      Resume();
      break;
    case tcStartTransaction:
      StartTransaction();
      break;
    case tcSmart:
      if (IsDistributed()) {
        if (state_ == tsSuspended) {
          Resume();
        } else if (state_ == tsInactive) {
          try {
            StartTransaction();
          } catch (const EOCINativeError& error) {
            if (error.ErrorCount() == 0 || error.Errors(0).ErrorCode != kDuplicateXid) throw;
            Resume();
          }
        }
      } else if (state_ == tsInactive) {
        StartTransaction();
      }
      break;
  }
}

void TOCITransactionManager::Disconnect() {
  try {
    if (transaction_ && state_ == tsActive) {
      Trace(QStringLiteral("Disconnect"));
      switch (disConnectAction_) {
        case tdSuspend:
          Suspend();
          break;
        case tdCommit:
          CommitAll();
          break;
        case tdRollback:
          RollbackAll();
          break;
        case tdSmart:
          if (IsDistributed())
            Suspend();
          else
            CommitAll();
          break;
        case tdNone:
          break;
      }
    }
  } catch (...) {
    FreeTransaction();
    throw;
  }
  FreeTransaction();
}

}  // namespace quarnel::oci
