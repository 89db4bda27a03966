// Local and global transactions. A global transaction keeps its backend while it is detached,
// so that a later resume, prepare or commit finds its work.
#include <cstring>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

std::shared_ptr<Connection> CurrentConnection(Server* srv);
sword Reconnect(SvcCtx* svc, ErrorHandle* err);

namespace {

enum class XidState { Active, Detached, Prepared };

// A read-only transaction reads the data as it stood when it began, as one snapshot: the
// server's READ ONLY alone takes a new one per statement. The SELECT takes it at once.
constexpr const char* kBeginReadOnly =
    "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SELECT 1";

struct GlobalTxn {
  std::shared_ptr<Connection> conn;  // the backend while active or detached
  XidState state = XidState::Active;
  bool readOnly = false;  // prepared without changes: nothing to commit
};

std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, GlobalTxn>* g_registry = nullptr;

// Detached transactions end with the library: their connections close when it is unloaded or
// the program ends.
struct RegistryRelease final {
  ~RegistryRelease() {
    std::lock_guard guard(RegistryLock());
    delete g_registry;
    g_registry = nullptr;
  }
} g_registryRelease;

std::map<std::string, GlobalTxn>& Registry() {
  if (g_registry == nullptr) g_registry = new std::map<std::string, GlobalTxn>;
  return *g_registry;
}

// The server-side name of a transaction: hex digits only, so it may stand in SQL text.
std::string GidOf(const OCIXid& xid) {
  static const char* hex = "0123456789abcdef";
  std::string gid = "qoci_" + std::to_string(xid.formatID) + "_";
  for (int i = 0; i < xid.gtrid_length + xid.bqual_length; ++i) {
    const auto b = static_cast<unsigned char>(xid.data[i]);
    gid += hex[b >> 4];
    gid += hex[b & 15];
    if (i + 1 == xid.gtrid_length) gid += '_';
  }
  return gid;
}

bool HasXid(const SvcCtx* svc) {
  return svc->trans != nullptr && svc->trans->xid.formatID != -1 &&
         svc->trans->xid.gtrid_length > 0;
}

void SetConnection(Server* srv, std::shared_ptr<Connection> conn) {
  std::lock_guard guard(srv->connLock);
  srv->conn = std::move(conn);
}

sword Backend(SvcCtx* svc, ErrorHandle* err, std::shared_ptr<Connection>& conn) {
  if (svc->server == nullptr || svc->session == nullptr || !svc->session->started)
    return Fail(err, kOraNotLoggedOn, "not logged on");
  conn = CurrentConnection(svc->server);
  if (!conn) {
    if (Reconnect(svc, err) != OCI_SUCCESS) return OCI_ERROR;
    conn = CurrentConnection(svc->server);
  }
  return OCI_SUCCESS;
}

sword StartGlobal(SvcCtx* svc, ErrorHandle* err, ub4 flags) {
  const std::string gid = GidOf(svc->trans->xid);
  std::shared_ptr<Connection> conn;
  if (Backend(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
  std::lock_guard guard(RegistryLock());
  auto it = Registry().find(gid);
  if ((flags & OCI_TRANS_RESUME) != 0) {
    if (it == Registry().end() || it->second.state != XidState::Detached)
      return Fail(err, kOraTransactionMissing, "transaction specified does not exist");
    if (PQtransactionStatus(conn->pg()) != PQTRANS_IDLE)
      return Fail(err, kOraCannotStartTransaction, "cannot start a new transaction");
    it->second.state = XidState::Active;
    SetConnection(svc->server, it->second.conn);
    svc->globalXid = gid;
    return OCI_SUCCESS;
  }
  bool prepared = false;
  {
    const char* params[] = {gid.c_str()};
    PGresult* res = PQexecParams(conn->pg(), "SELECT 1 FROM pg_prepared_xacts WHERE gid = $1", 1,
                                 nullptr, params, nullptr, nullptr, 0);
    prepared = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0;
    PQclear(res);
  }
  if (it != Registry().end() || prepared)
    return Fail(err, kOraDuplicateXid, "duplicate transaction identifier");
  if (PQtransactionStatus(conn->pg()) != PQTRANS_IDLE)
    return Fail(err, kOraCannotStartTransaction, "cannot start a new transaction");
  const char* begin = (flags & OCI_TRANS_SERIALIZABLE) != 0 ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                      : (flags & OCI_TRANS_READONLY) != 0   ? kBeginReadOnly
                                                            : "BEGIN";
  if (ExecSimple(err, conn->pg(), begin) != OCI_SUCCESS) return OCI_ERROR;
  Registry()[gid] = GlobalTxn{conn, XidState::Active, false};
  svc->globalXid = gid;
  return OCI_SUCCESS;
}

// The transaction a commit, rollback or prepare acts on: the service's own, or a prepared one
// named by the transaction handle's identifier.
std::string TargetGid(const SvcCtx* svc) {
  if (!svc->globalXid.empty()) return svc->globalXid;
  return HasXid(svc) ? GidOf(svc->trans->xid) : std::string();
}

void Forget(const std::string& gid) {
  std::lock_guard guard(RegistryLock());
  Registry().erase(gid);
}

sword EndGlobal(SvcCtx* svc, ErrorHandle* err, const std::string& gid, bool commit) {
  std::shared_ptr<Connection> conn;
  if (Backend(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
  XidState state = XidState::Prepared;
  bool readOnly = false;
  std::shared_ptr<Connection> own;
  {
    std::lock_guard guard(RegistryLock());
    auto it = Registry().find(gid);
    if (it != Registry().end()) {
      state = it->second.state;
      readOnly = it->second.readOnly;
      own = it->second.conn;
    }
  }
  sword rc = OCI_SUCCESS;
  if (state == XidState::Prepared) {
    if (!readOnly) {
      // The name is ours and holds hex digits only (see GidOf).
      const std::string sql =
          std::string(commit ? "COMMIT PREPARED '" : "ROLLBACK PREPARED '") + gid + "'";
      rc = ExecSimple(err, conn->pg(), sql.c_str());
    }
  } else {
    PGconn* pg = (own ? own : conn)->pg();
    rc = ExecSimple(err, pg, commit ? "COMMIT" : "ROLLBACK");
  }
  if (rc == OCI_SUCCESS) {
    Forget(gid);
    if (svc->globalXid == gid) svc->globalXid.clear();
  }
  return rc;
}

// Ends the service's own transaction, if one is open.
sword EndLocal(SvcCtx* svc, ErrorHandle* err, const char* sql) {
  std::shared_ptr<Connection> conn;
  // A rollback has nothing to undo on a backend the server dropped (the server undid it): no
  // logon for it. A commit there must fail: its work is gone.
  if (std::strcmp(sql, "ROLLBACK") == 0 && svc->session != nullptr && svc->session->started &&
      !LiveConnection(svc))
    return OCI_SUCCESS;
  if (Backend(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
  if (PQtransactionStatus(conn->pg()) == PQTRANS_IDLE) return OCI_SUCCESS;
  return ExecSimple(err, conn->pg(), sql);
}

}  // namespace

}  // namespace qoci

using namespace qoci;

QOCI_EXPORT sword OCITransStart(OCISvcCtx* svchp, OCIError* errhp, uword timeout, ub4 flags) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    if (svc->trans != nullptr) svc->trans->timeout = timeout;
    if (HasXid(svc)) return StartGlobal(svc, err, flags);
    std::shared_ptr<Connection> conn;
    if (Backend(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
    if (PQtransactionStatus(conn->pg()) != PQTRANS_IDLE) {
      // Queries open a transaction here but not on Oracle (their cursors are held over a
      // commit): one that has changed nothing yet may still be started anew.
      PGresult* r = PQexec(conn->pg(), "SELECT pg_catalog.txid_current_if_assigned() IS NULL");
      const bool untouched = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                             std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
      PQclear(r);
      if (!untouched)
        return Fail(err, kOraTransactionNotFirst,
                    "SET TRANSACTION must be first statement of transaction");
      if (ExecSimple(err, conn->pg(), "COMMIT") != OCI_SUCCESS) return OCI_ERROR;
    }
    const char* begin = (flags & OCI_TRANS_SERIALIZABLE) != 0 ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                        : (flags & OCI_TRANS_READONLY) != 0   ? kBeginReadOnly
                                                              : "BEGIN READ WRITE";
    return ExecSimple(err, conn->pg(), begin);
  });
}

QOCI_EXPORT sword OCITransDetach(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    if (svc->globalXid.empty())
      return Fail(err, kOraTransactionMissing, "transaction specified does not exist");
    {
      std::lock_guard regGuard(RegistryLock());
      auto it = Registry().find(svc->globalXid);
      if (it != Registry().end()) it->second.state = XidState::Detached;
    }
    // The backend stays with the transaction; the service gets a new one when it next needs it.
    SetConnection(svc->server, nullptr);
    svc->globalXid.clear();
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCITransPrepare(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    if (svc->globalXid.empty())
      return Fail(err, kOraTransactionMissing, "transaction specified does not exist");
    std::shared_ptr<Connection> conn = CurrentConnection(svc->server);
    if (!conn) return Fail(err, kOraNotLoggedOn, "not logged on");
    PGresult* res = PQexec(conn->pg(), "SELECT txid_current_if_assigned() IS NULL");
    const bool unchanged = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) > 0 &&
                           std::strcmp(PQgetvalue(res, 0, 0), "t") == 0;
    PQclear(res);
    sword rc;
    if (unchanged) {
      rc = ExecSimple(err, conn->pg(), "COMMIT");
    } else {
      const std::string sql = "PREPARE TRANSACTION '" + svc->globalXid + "'";
      rc = ExecSimple(err, conn->pg(), sql.c_str());
    }
    if (rc != OCI_SUCCESS) return rc;
    {
      std::lock_guard regGuard(RegistryLock());
      GlobalTxn& txn = Registry()[svc->globalXid];
      txn.state = XidState::Prepared;
      txn.readOnly = unchanged;
      txn.conn.reset();
    }
    return unchanged ? OCI_SUCCESS_WITH_INFO : OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4 flags) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    const std::string gid = TargetGid(svc);
    if (!gid.empty() && (!svc->globalXid.empty() || (flags & OCI_TRANS_TWOPHASE) != 0))
      return EndGlobal(svc, err, gid, true);
    return EndLocal(svc, err, "COMMIT");
  });
}

QOCI_EXPORT sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    const std::string gid = TargetGid(svc);
    if (!gid.empty()) {
      bool known = !svc->globalXid.empty();
      {
        std::lock_guard regGuard(RegistryLock());
        known = known || Registry().count(gid) != 0;
      }
      if (known) return EndGlobal(svc, err, gid, false);
    }
    return EndLocal(svc, err, "ROLLBACK");
  });
}

QOCI_EXPORT sword OCITransForget(OCISvcCtx* svchp, OCIError* errhp, ub4) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    const std::string gid = TargetGid(svc);
    if (gid.empty())
      return Fail(err, kOraTransactionMissing, "transaction specified does not exist");
    Forget(gid);
    if (svc->globalXid == gid) svc->globalXid.clear();
    return OCI_SUCCESS;
  });
}
