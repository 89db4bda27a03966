#pragma once
// The process-wide pool of physical connections that sessions with internal pooling borrow at
// logon and give back, still connected, at logoff.
#include <memory>
#include <mutex>
#include <vector>

namespace quarnel::oradirect {

class TOracleSession;

class TOracleSessionPoolEntry {
 public:
  TOracleSessionPoolEntry() = default;
  ~TOracleSessionPoolEntry();
  TOracleSessionPoolEntry(const TOracleSessionPoolEntry&) = delete;
  TOracleSessionPoolEntry& operator=(const TOracleSessionPoolEntry&) = delete;

  bool IsReserved() const { return Reserving_ != nullptr; }
  // Raises "Pool entry already reserved"; a first reservation logs a new physical session on.
  void Reserve(TOracleSession* session);
  void Release();
  TOracleSession* Physical() const { return Physical_.get(); }
  TOracleSession* Reserving() const { return Reserving_; }

 private:
  std::unique_ptr<TOracleSession> Physical_;
  TOracleSession* Reserving_ = nullptr;
};

class TOracleSessionPool {
 public:
  TOracleSessionPool() = default;
  ~TOracleSessionPool();
  TOracleSessionPool(const TOracleSessionPool&) = delete;
  TOracleSessionPool& operator=(const TOracleSessionPool&) = delete;

  void Lock();
  void Unlock();
  int Count();
  TOracleSessionPoolEntry* Items(int index);
  // Reserves a free entry of the same user, password, database and role, or a new one.
  void Acquire(TOracleSession* session);
  // Releases every entry the session holds; false when it held none.
  bool Release(TOracleSession* session);

 private:
  std::recursive_mutex Mutex_;
  std::vector<std::unique_ptr<TOracleSessionPoolEntry>> Entries_;
};

// The pool of the process; null outside the unit's lifetime.
TOracleSessionPool* SessionPool();
void CreateSessionPool();
void FreeSessionPool();

}  // namespace quarnel::oradirect
