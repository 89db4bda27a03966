#include "oracle_direct/session_pool.h"

#include "oracle_direct/session.h"

namespace quarnel::oradirect {

namespace {
std::unique_ptr<TOracleSessionPool> g_pool;
}

TOracleSessionPoolEntry::~TOracleSessionPoolEntry() {
  try {
    Release();
  } catch (...) {
  }
  if (Physical_) {
    try {
      Physical_->LogOff();
    } catch (...) {
    }
  }
}

void TOracleSessionPoolEntry::Reserve(TOracleSession* session) {
  if (IsReserved()) throw Exception(QStringLiteral("Pool entry already reserved"));
  if (!Physical_) {
    auto physical = std::make_unique<TOracleSession>();
    physical->SetLogonUsername(session->LogonUsername());
    physical->SetLogonPassword(session->LogonPassword());
    physical->SetLogonDatabase(session->LogonDatabase());
    physical->SetConnectAs(session->ConnectAs());
    physical->SetCursor(session->Cursor());
    physical->SetBytesPerCharacter(session->BytesPerCharacter());
    physical->SetIsolationLevel(session->IsolationLevel());
    physical->SetOptimizerGoal(session->OptimizerGoal());
    physical->SetPreferences(session->Preferences());
    physical->SetSQLTrace(session->SQLTrace());
    physical->SetThreadSafe(session->ThreadSafe());
    physical->LogOn();
    Physical_ = std::move(physical);
  }
  Physical_->Share(session);
  Reserving_ = session;
}

void TOracleSessionPoolEntry::Release() {
  if (!IsReserved()) return;
  TOracleSession* session = Reserving_;
  Reserving_ = nullptr;
  session->LogOff();
}

TOracleSessionPool::~TOracleSessionPool() {
  std::lock_guard lock(Mutex_);
  for (auto& entry : Entries_) {
    try {
      entry.reset();
    } catch (...) {
    }
  }
  Entries_.clear();
}

void TOracleSessionPool::Lock() { Mutex_.lock(); }
void TOracleSessionPool::Unlock() { Mutex_.unlock(); }

int TOracleSessionPool::Count() {
  std::lock_guard lock(Mutex_);
  return static_cast<int>(Entries_.size());
}

TOracleSessionPoolEntry* TOracleSessionPool::Items(int index) {
  std::lock_guard lock(Mutex_);
  return Entries_.at(static_cast<size_t>(index)).get();
}

void TOracleSessionPool::Acquire(TOracleSession* session) {
  session->BuildLogonText();  // a combined "user/password@database" compares by its parts
  std::lock_guard lock(Mutex_);
  TOracleSessionPoolEntry* found = nullptr;
  for (auto& entry : Entries_) {
    TOracleSession* physical = entry->Physical();
    // A free connection serves only the same credentials: a different password must not get a
    // logged-on connection.
    if (!entry->IsReserved() && physical != nullptr &&
        physical->LogonUsername().compare(session->LogonUsername(), Qt::CaseInsensitive) == 0 &&
        physical->LogonDatabase().compare(session->LogonDatabase(), Qt::CaseInsensitive) == 0 &&
        physical->LogonPassword() == session->LogonPassword() &&
        physical->ConnectAs() == session->ConnectAs()) {
      found = entry.get();
      break;
    }
  }
  if (found == nullptr) {
    Entries_.push_back(std::make_unique<TOracleSessionPoolEntry>());
    found = Entries_.back().get();
  }
  try {
    found->Reserve(session);
  } catch (...) {
    for (auto it = Entries_.begin(); it != Entries_.end(); ++it)
      if (it->get() == found) {
        Entries_.erase(it);
        break;
      }
    throw;
  }
}

bool TOracleSessionPool::Release(TOracleSession* session) {
  if (session == nullptr) return false;
  std::lock_guard lock(Mutex_);
  bool released = false;
  for (auto& entry : Entries_)
    if (entry->Reserving() == session) {
      entry->Release();
      released = true;
    }
  return released;
}

TOracleSessionPool* SessionPool() { return g_pool.get(); }
void CreateSessionPool() {
  if (!g_pool) g_pool = std::make_unique<TOracleSessionPool>();
}
void FreeSessionPool() { g_pool.reset(); }

}  // namespace quarnel::oradirect
