// Plain statements inside Oracle-style transactions, non-blocking mode, break and reset.
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

std::shared_ptr<Connection> CurrentConnection(Server* srv);
sword Reconnect(SvcCtx* svc, ErrorHandle* err);

std::string LeadingWord(const std::string& sql) {
  size_t i = 0;
  for (;;) {
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    if (sql.compare(i, 2, "--") == 0) {
      i = sql.find('\n', i);
      if (i == std::string::npos) return {};
    } else if (sql.compare(i, 2, "/*") == 0) {
      i = sql.find("*/", i);
      if (i == std::string::npos) return {};
      i += 2;
    } else if (i < sql.size() && sql[i] == '(') {
      ++i;  // a parenthesised query: its first word tells
    } else {
      break;
    }
  }
  std::string word;
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
  return word;
}

namespace {

ub2 TypeOf(const std::string& word) {
  if (word == "SELECT" || word == "WITH" || word == "VALUES") return kSelect;
  if (word == "UPDATE") return kUpdate;
  if (word == "DELETE") return kDelete;
  if (word == "INSERT") return kInsert;
  if (word == "CREATE") return kCreate;
  if (word == "DROP") return kDrop;
  if (word == "ALTER") return kAlter;
  if (word == "BEGIN" || word == "DO" || word == "CALL") return kBegin;
  if (word == "DECLARE") return kDeclare;
  return 0;
}

// The server's SQL command code of a statement, by its leading words (the codes behind the
// client's feedback texts: 1 table created, 24 procedure created, 34 PL/SQL block ...).
ub2 FunctionCodeOf(const std::string& sql) {
  // The first five words, comments skipped.
  std::vector<std::string> words;
  for (size_t i = 0; i < sql.size() && words.size() < 5;) {
    if (sql.compare(i, 2, "--") == 0) {
      i = sql.find('\n', i);
      if (i == std::string::npos) break;
    } else if (sql.compare(i, 2, "/*") == 0) {
      i = sql.find("*/", i);
      if (i == std::string::npos) break;
      i += 2;
    } else if (std::isalpha(static_cast<unsigned char>(sql[i]))) {
      std::string w;
      while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
        w += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
      words.push_back(w);
    } else {
      ++i;
    }
  }
  auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
  const std::string first = word(0);
  struct Code {
    const char* object;
    ub2 create, drop, alter;
  };
  static const Code kObjects[] = {
      {"TABLE", 1, 8, 26},      {"VIEW", 10, 7, 88},     {"INDEX", 20, 21, 41},
      {"SEQUENCE", 13, 16, 14}, {"SYNONYM", 30, 31, 0},  {"PROCEDURE", 24, 68, 25},
      {"FUNCTION", 91, 93, 92}, {"TRIGGER", 59, 61, 60}, {"USER", 19, 11, 53},
      {"ROLE", 12, 6, 79},      {"CLUSTER", 18, 22, 0},  {"SCHEMA", 17, 0, 0},
      {"SESSION", 0, 0, 52},    {"SYSTEM", 0, 0, 32},    {"TABLESPACE", 49, 51, 50},
      {"PROFILE", 65, 66, 67},  {"DATABASE", 44, 0, 45}, {"LIBRARY", 0, 84, 0}};
  if (first == "CREATE" || first == "DROP" || first == "ALTER") {
    size_t i = 1;
    if (word(1) == "OR" && word(2) == "REPLACE") i = 3;
    if (word(i) == "UNIQUE" || word(i) == "BITMAP" || word(i) == "PUBLIC" || word(i) == "GLOBAL" ||
        word(i) == "TEMPORARY")
      ++i;
    if (word(i) == "TEMPORARY") ++i;
    const std::string object = word(i);
    const bool body = word(i + 1) == "BODY";
    if (object == "PACKAGE")
      return first == "CREATE" ? (body ? 97 : 94) : first == "DROP" ? (body ? 99 : 96) : 95;
    if (object == "TYPE")
      return first == "CREATE" ? (body ? 81 : 77) : first == "DROP" ? (body ? 83 : 78) : 80;
    for (const Code& c : kObjects)
      if (object == c.object) {
        const ub2 code = first == "CREATE" ? c.create : first == "DROP" ? c.drop : c.alter;
        if (code != 0) return code;
      }
    return first == "CREATE" ? 1 : first == "DROP" ? 12 : 15;
  }
  if (first == "SELECT" || first == "WITH" || first == "VALUES") return 4;
  if (first == "INSERT") return 3;
  if (first == "UPDATE") return 5;
  if (first == "DELETE") return 9;
  if (first == "BEGIN" || first == "DECLARE" || first == "CALL" || first == "DO") return 34;
  if (first == "GRANT") return 28;
  if (first == "REVOKE") return 29;
  if (first == "TRUNCATE") return 85;
  if (first == "COMMIT") return 54;
  if (first == "ROLLBACK") return 55;
  if (first == "SAVEPOINT") return 56;
  if (first == "LOCK") return 35;
  if (first == "RENAME") return 37;
  if (first == "COMMENT") return 38;
  if (first == "EXPLAIN") return 27;
  if (first == "ANALYZE") return 62;
  if (first == "SET") return word(1) == "ROLE" ? 2 : word(1) == "TRANSACTION" ? 33 : 90;
  return 0;
}

// Oracle commits around definitions; PostgreSQL would keep them inside the transaction.
bool IsDefinition(const std::string& word) {
  return word == "CREATE" || word == "DROP" || word == "ALTER" || word == "TRUNCATE" ||
         word == "GRANT" || word == "REVOKE" || word == "COMMENT" || word == "RENAME";
}

constexpr const char* kSavepoint = "SAVEPOINT qoci_statement";
constexpr const char* kRelease = "RELEASE SAVEPOINT qoci_statement";
constexpr const char* kRollbackTo = "ROLLBACK TO SAVEPOINT qoci_statement";

}  // namespace

const char* const kStatementSavepoint = kSavepoint;
const char* const kStatementRelease = kRelease;
const char* const kStatementRollbackTo = kRollbackTo;

sword Connected(SvcCtx* svc, ErrorHandle* err, std::shared_ptr<Connection>& conn) {
  if (svc->server == nullptr || !svc->server->attached)
    return Fail(err, kOraNotConnected, "not connected to ORACLE");
  conn = CurrentConnection(svc->server);
  // A backend the server dropped (its restart): with nothing uncommitted on it the session
  // logs on again and the call goes on; a transaction that went with it is told once as
  // ORA-03113, and the call after that logs on again.
  bool hadTransaction = false;
  if (conn && svc->globalXid.empty() && svc->session != nullptr && svc->session->started &&
      conn->Dropped(hadTransaction)) {
    conn.reset();
    if (hadTransaction) return Fail(err, kOraEndOfChannel, "end-of-file on communication channel");
    if (Reconnect(svc, err) != OCI_SUCCESS) return OCI_ERROR;
    conn = CurrentConnection(svc->server);
    return OCI_SUCCESS;
  }
  if (conn) return OCI_SUCCESS;
  if (svc->session == nullptr || !svc->session->started)
    return Fail(err, kOraNotLoggedOn, "not logged on");
  if (Reconnect(svc, err) != OCI_SUCCESS) return OCI_ERROR;
  conn = CurrentConnection(svc->server);
  return OCI_SUCCESS;
}

CallBreaks::CallBreaks(SvcCtx* svc)
    : conn_(svc->server != nullptr ? CurrentConnection(svc->server) : nullptr) {
  if (conn_) conn_->HoldBreaks();
}

CallBreaks::~CallBreaks() {
  if (conn_) conn_->EndBreaks();
}

sword LetBreaksIn(SvcCtx* svc, ErrorHandle* err) {
  if (svc == nullptr || svc->server == nullptr) return OCI_SUCCESS;
  std::shared_ptr<Connection> conn = CurrentConnection(svc->server);
  if (!conn || !conn->LetBreaksIn()) return OCI_SUCCESS;
  return Fail(err, kOraCancelled, "user requested cancel of current operation");
}

void HoldBreaks(SvcCtx* svc) {
  if (svc == nullptr || svc->server == nullptr) return;
  if (std::shared_ptr<Connection> conn = CurrentConnection(svc->server)) conn->HoldBreaks();
}

// Opens the transaction and the statement's savepoint; a definition commits instead. A break
// held until then ends the statement before it starts, with nothing of it done.
sword Bracket(SvcCtx* svc, ErrorHandle* err, PGconn* pg, const Stmt* st, bool& bracketed) {
  bracketed = false;
  if (IsDefinition(LeadingWord(st->sql)) && svc->globalXid.empty()) {
    if (PQtransactionStatus(pg) == PQTRANS_INTRANS && ExecSimple(err, pg, "COMMIT") != OCI_SUCCESS)
      return OCI_ERROR;
    return LetBreaksIn(svc, err);
  }
  if (PQtransactionStatus(pg) == PQTRANS_IDLE && ExecSimple(err, pg, "BEGIN") != OCI_SUCCESS)
    return OCI_ERROR;
  if (ExecSimple(err, pg, kSavepoint) != OCI_SUCCESS) return OCI_ERROR;
  if (LetBreaksIn(svc, err) != OCI_SUCCESS) {
    ExecSimple(nullptr, pg, kRollbackTo);
    ExecSimple(nullptr, pg, kRelease);
    return OCI_ERROR;
  }
  bracketed = true;
  return OCI_SUCCESS;
}

namespace {

// Ends a statement: keeps its work or undoes only it.
sword Finish(SvcCtx* svc, ErrorHandle* err, PGconn* pg, Stmt* st, PGresult* res, bool bracketed,
             bool commit) {
  HoldBreaks(svc);
  const ExecStatusType status = PQresultStatus(res);
  const bool ok = res != nullptr && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ||
                                     status == PGRES_EMPTY_QUERY);
  sword rc = OCI_SUCCESS;
  if (ok) {
    st->rowCount = static_cast<ub4>(std::strtoul(PQcmdTuples(res), nullptr, 10));
    if (bracketed && PQtransactionStatus(pg) == PQTRANS_INTRANS) rc = ExecSimple(err, pg, kRelease);
    if (rc == OCI_SUCCESS && commit && svc->globalXid.empty() &&
        PQtransactionStatus(pg) == PQTRANS_INTRANS)
      rc = ExecSimple(err, pg, "COMMIT");
  } else {
    rc = FailResult(err, res, st->stmtType == kDelete, &st->sql, pg);
    if (bracketed && PQtransactionStatus(pg) == PQTRANS_INERROR) {
      ExecSimple(nullptr, pg, kRollbackTo);
      ExecSimple(nullptr, pg, kRelease);
    }
  }
  PQclear(res);
  return rc;
}

// Reads what has arrived of a non-blocking statement; true when the server has finished.
bool Collect(PGconn* pg, PGresult*& last) {
  for (;;) {
    if (PQconsumeInput(pg) == 0) return true;
    if (PQisBusy(pg)) return false;
    PGresult* r = PQgetResult(pg);
    if (r == nullptr) return true;
    // The first failure is the one to report.
    if (last != nullptr && PQresultStatus(last) == PGRES_FATAL_ERROR) {
      PQclear(r);
    } else {
      PQclear(last);
      last = r;
    }
  }
}

sword Execute(SvcCtx* svc, Stmt* st, ErrorHandle* err, ub4 mode) {
  std::shared_ptr<Connection> conn;
  if (svc->pending.stmt != nullptr) {
    if (svc->pending.stmt != st)
      return Fail(err, kOraOperationActive,
                  "no new operations allowed until the active operation ends");
    if (Connected(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
    if (!Collect(conn->pg(), svc->pending.result)) return OCI_STILL_EXECUTING;
    Pending done = svc->pending;
    svc->pending = Pending{};
    const sword rc =
        Finish(svc, err, conn->pg(), st, done.result, done.bracketed, done.commitOnSuccess);
    conn->EndBreaks();  // the statement ran while breaks reached the server; so they do again
    return rc;
  }
  if (Connected(svc, err, conn) != OCI_SUCCESS) return OCI_ERROR;
  PGconn* pg = conn->pg();
  const CallBreaks breaks(svc);
  bool bracketed = false;
  if (Bracket(svc, err, pg, st, bracketed) != OCI_SUCCESS) return OCI_ERROR;
  const bool commit = (mode & OCI_COMMIT_ON_SUCCESS) != 0;
  if (!svc->nonBlocking)
    return Finish(svc, err, pg, st, PQexec(pg, st->sql.c_str()), bracketed, commit);
  if (PQsendQuery(pg, st->sql.c_str()) == 0)
    return Finish(svc, err, pg, st, nullptr, bracketed, commit);
  svc->pending = Pending{st, bracketed, commit, nullptr};
  if (!Collect(pg, svc->pending.result)) return OCI_STILL_EXECUTING;
  Pending done = svc->pending;
  svc->pending = Pending{};
  return Finish(svc, err, pg, st, done.result, done.bracketed, done.commitOnSuccess);
}

SvcCtx* ServiceOf(Handle* h) {
  if (h->type == OCI_HTYPE_SVCCTX) return static_cast<SvcCtx*>(h);
  if (h->type != OCI_HTYPE_SERVER || h->env == nullptr) return nullptr;
  for (Handle* other : h->env->children)
    if (other->type == OCI_HTYPE_SVCCTX && static_cast<SvcCtx*>(other)->server == h)
      return static_cast<SvcCtx*>(other);
  return nullptr;
}

}  // namespace

}  // namespace qoci

using namespace qoci;

QOCI_EXPORT sword OCIStmtPrepare(OCIStmt* stmtp, OCIError* errhp, const OraText* stmt, ub4 stmt_len,
                                 ub4, ub4) {
  auto* st = Get<Stmt>(stmtp, OCI_HTYPE_STMT);
  ErrorHandle* err = GetError(errhp);
  if (st == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  if (stmt == nullptr || stmt_len == 0) return Fail(err, kOraInvalidSql, "invalid SQL statement");
  const std::string text = FromClient(reinterpret_cast<const char*>(stmt), stmt_len);
  st->stmtType = TypeOf(LeadingWord(text));
  st->functionCode = FunctionCodeOf(text);
  st->rowCount = 0;
  return PrepareStatement(st, err, text);
}

QOCI_EXPORT sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                 ub4 rowoff, const OCISnapshot*, OCISnapshot*, ub4 mode) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    auto* st = Get<Stmt>(stmtp, OCI_HTYPE_STMT);
    if (st == nullptr) return OCI_INVALID_HANDLE;
    if (st->sql.empty()) return Fail(err, kOraInvalidSql, "invalid SQL statement");
    // Non-blocking calls send a plain rewritten text as it is; a statement with binds,
    // defines or a block runs blocking (a break from another thread still ends it).
    if ((!svc->nonBlocking || UsesStatementLayer(st)) && svc->pending.stmt == nullptr)
      return ExecuteStatement(svc, st, err, iters, rowoff, mode);
    return Execute(svc, st, err, mode);
  });
}

QOCI_EXPORT sword OCIBreak(dvoid* hndlp, OCIError* errhp) {
  Handle* h = Lookup(hndlp);
  if (h == nullptr || GetError(errhp) == nullptr) return OCI_INVALID_HANDLE;
  Server* srv = nullptr;
  if (h->type == OCI_HTYPE_SERVER) srv = static_cast<Server*>(h);
  // No service lock here: the call to break holds it on another thread.
  if (h->type == OCI_HTYPE_SVCCTX) srv = static_cast<SvcCtx*>(h)->server;
  if (srv == nullptr || Lookup(srv) != srv) return OCI_INVALID_HANDLE;
  if (auto conn = CurrentConnection(srv)) conn->Cancel();
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIReset(dvoid* hndlp, OCIError* errhp) {
  Handle* h = Lookup(hndlp);
  ErrorHandle* err = GetError(errhp);
  if (h == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  SvcCtx* svc = ServiceOf(h);
  if (svc == nullptr) return OCI_SUCCESS;
  std::lock_guard guard(svc->lock);
  err->records.Clear();
  if (svc->pending.stmt == nullptr) return OCI_SUCCESS;
  Pending broken = svc->pending;
  svc->pending = Pending{};
  PQclear(broken.result);
  if (auto conn = CurrentConnection(svc->server)) {
    PGconn* pg = conn->pg();
    while (PGresult* r = PQgetResult(pg)) PQclear(r);
    if (broken.bracketed && PQtransactionStatus(pg) == PQTRANS_INERROR) {
      ExecSimple(nullptr, pg, kRollbackTo);
      ExecSimple(nullptr, pg, kRelease);
    }
  }
  return OCI_SUCCESS;
}
