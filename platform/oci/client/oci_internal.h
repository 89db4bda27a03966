#pragma once
// The inner state of the client library: handles, error records and the connection that a
// server handle carries. Only the library's own sources include this.
#include <libpq-fe.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oci/client/nls_lang.h"
#include "platform/oci/client/oci_api.h"

#define QOCI_EXPORT extern "C" __attribute__((visibility("default")))

// Exported calls that other calls of the library build on.
extern "C" {
OCIHandleAlloc_fn OCIHandleAlloc;
OCIHandleFree_fn OCIHandleFree;
OCIAttrSet_fn OCIAttrSet;
OCIServerAttach_fn OCIServerAttach;
OCIServerDetach_fn OCIServerDetach;
OCISessionBegin_fn OCISessionBegin;
OCISessionEnd_fn OCISessionEnd;
}

namespace qoci {

// Oracle error numbers this library reports.
enum OraError : sb4 {
  kOraUniqueViolated = 1,
  kOraNoWait = 54,
  kOraDeadlock = 60,
  kOraInvalidSql = 900,
  kOraAmbiguousColumn = 918,
  kOraMissingExpression = 936,
  kOraNotSingleGroup = 937,
  kOraNotGroupByExpression = 979,
  kOraNoDataFound = 1403,
  kOraTooManyRows = 1422,
  kOraResultColumnCount = 1789,
  kOraResultColumnType = 1790,
  kOraNotValidMonth = 1843,
  kOraLiteralMismatch = 1861,
  kOraValueTooLarge = 12899,
  kOraInvalidIdentifier = 904,
  kOraTableMissing = 942,
  kOraCancelled = 1013,
  kOraNotLoggedOn = 1012,
  kOraLogonDenied = 1017,
  kOraInsufficientPrivileges = 1031,
  kOraCannotInsertNull = 1400,
  kOraCannotUpdateToNull = 1407,
  kOraTransactionNotFirst = 1453,
  kOraReadOnlyTransaction = 1456,
  kOraSubqueryRows = 1427,
  kOraArgumentOutOfRange = 1428,
  kOraPrecisionExceeded = 1438,
  kOraNumericOverflow = 1426,
  kOraDivisorZero = 1476,
  kOraInvalidNumber = 1722,
  kOraDayNotInMonth = 1839,
  kOraOrderByPosition = 1785,
  kOraDatePlusDate = 975,
  kOraCheckViolated = 2290,
  kOraParentKeyMissing = 2291,
  kOraChildRecordFound = 2292,
  kOraUnimplemented = 3001,
  kOraAutonomousPending = 6519,
  kOraEndOfChannel = 3113,
  kOraNotConnected = 3114,
  kOraOperationActive = 3127,
  kOraPlsqlContext = 6512,
  kOraUnhandledUserException = 6510,
  kOraSequenceNotYetDefined = 8002,
  kOraSerializeFailed = 8177,
  kOraUnknownAlias = 12154,
  kOraNoListener = 12541,
  kOraUnknownService = 12514,
  kOraCharacterLost = quarnel::kOracleCharacterDataLost,
  kOraServerError = 20000,
  kOraInvalidHandleUse = 24315,
  kOraTransactionMissing = 24756,
  kOraDuplicateXid = 24757,
  kOraCannotStartTransaction = 24776,
  kOraAccountLocked = 28000,
  kOraPasswordExpired = 28001,
  kOraPasswordWillExpire = 28002,
  kOraNoCreateSession = 1045,
  kOraSessionsPerUser = 2391,
  kOraMaxSessions = 18,
  kOraStartupOrShutdown = 1033,
  kOraNlsEnvironment = 12705,
};

struct Env;

// Every handle and descriptor starts with this; the live table maps its address to it.
struct Handle {
  Handle(ub4 t, Env* e) : type(t), env(e) {}
  virtual ~Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ub4 type;
  Env* env;
};

struct ErrorRecord {
  sb4 code = 0;
  std::string text;  // code page 1251, "ORA-nnnnn: ..."
};

// The records of the last failing or warning call.
class ErrorRecords {
 public:
  void Clear();
  void Add(sb4 code, const std::string& text1251);
  bool Get(ub4 index, ErrorRecord& out) const;  // from 1
  bool Empty() const;

 private:
  mutable std::mutex lock_;
  std::vector<ErrorRecord> records_;
};

struct ErrorHandle final : Handle {
  explicit ErrorHandle(Env* e) : Handle(OCI_HTYPE_ERROR, e) {}
  ErrorRecords records;
};

struct Env final : Handle {
  explicit Env(ub4 m) : Handle(OCI_HTYPE_ENV, this), mode(m) {}
  ub4 mode;
  ErrorRecords records;        // for calls that only name the environment
  std::set<Handle*> children;  // freed with the environment
};

// Where an attach points: libpq's connection keywords (an empty value leaves libpq's default).
struct ConnTarget {
  std::string host, port, dbname;
};

struct StmtState;  // binds, defines, the rewrite and the open cursor (statement.h)

// A backend connection with the cancel object that OCIBreak uses from any thread. A query's
// next block may be asked for ahead of time (statement.cpp); every other use of the backend goes
// through pg(), which first takes that block into its statement.
class Connection {
 public:
  explicit Connection(PGconn* conn);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  PGconn* pg() const {
    if (aheadSent_) SettleAhead();
    return conn_;
  }
  void Cancel();
  // A break asks the server to cancel only while the caller's statement may be running there:
  // one that lands on the client's own look-ups, savepoint or release would leave the
  // transaction aborted. While the client runs those, a break is held instead; it ends the
  // call before the caller's statement goes out, or goes with the call that has finished.
  void HoldBreaks();
  // Breaks reach the server again; true when one came while they were held (it is taken).
  bool LetBreaksIn();
  // The call is over: nothing held is kept for the next one.
  void EndBreaks();
  // Whether the server has closed this backend (its restart), read without waiting; a block
  // asked for ahead tells that itself. hadTransaction: a transaction was open on it.
  bool Dropped(bool& hadTransaction) const {
    hadTransaction = false;
    if (aheadSent_) return false;
    if (PQstatus(conn_) == CONNECTION_BAD) return true;
    const PGTransactionStatusType before = PQtransactionStatus(conn_);
    // The server's farewell message and the end of the stream may take a read each.
    for (int read = 0; read < 3 && PQstatus(conn_) != CONNECTION_BAD; ++read)
      if (PQconsumeInput(conn_) == 0) break;
    if (PQstatus(conn_) != CONNECTION_BAD) return false;
    hadTransaction = before == PQTRANS_INTRANS || before == PQTRANS_INERROR;
    return true;
  }
  // A FETCH sent for owner and not yet read; inTransaction: it runs inside its own savepoint.
  void AheadSent(StmtState* owner, bool inTransaction) {
    aheadOwner_.store(owner);
    aheadInTransaction_ = inTransaction;
    aheadSent_ = true;
  }
  // The owner goes away: the block is read and dropped when the backend is next used.
  void ForgetAhead(StmtState* owner) { aheadOwner_.compare_exchange_strong(owner, nullptr); }
  // The server's number of the compatibility schema's TIMESTAMP WITH TIME ZONE, 0 if none.
  unsigned zonedTimestampType = 0;
  // The names of the zone regions such values number, read when a fetched value first has one.
  std::map<int, std::string> regionNames;
  bool regionNamesRead = false;
  // The session's NLS_SORT as ALTER SESSION last left it; empty while it is binary.
  std::string sessionSort;
  // The second backend of the same login, on which a block's calls of routines that run as
  // transactions of their own are made; opened at the first such call, closed with this one.
  // Set through KeepAutonomous, so that a break cancels a call waiting there too.
  PGconn* autonomous = nullptr;
  void KeepAutonomous(PGconn* a);
  // The key this backend's asks for such calls are sealed with, given at logon (empty where the
  // server gave none: no ask is served), and the number of the last ask served.
  std::string askKey;
  long long lastAsk = 0;

 private:
  void SettleAhead() const;
  // The backend's notices: the marks of blocks, and the calls its routines ask for.
  static void Receive(void* self, const PGresult* notice);
  PGconn* conn_;
  std::mutex cancelLock_;
  PGcancel* cancel_;
  PGcancel* autonomousCancel_ = nullptr;  // these three, as cancel_, under cancelLock_
  bool breaksHeld_ = false;
  bool breakHeld_ = false;
  mutable bool aheadSent_ = false;
  mutable bool aheadInTransaction_ = false;
  mutable std::atomic<StmtState*> aheadOwner_{nullptr};
};

struct Server final : Handle {
  explicit Server(Env* e) : Handle(OCI_HTYPE_SERVER, e) {}
  bool attached = false;
  std::string alias;
  ConnTarget target;
  std::string internalName;
  // The current backend; shared with the registry of detached global transactions.
  std::shared_ptr<Connection> conn;
  std::mutex connLock;  // guards the pointer itself for OCIBreak from another thread
};

struct Session final : Handle {
  explicit Session(Env* e) : Handle(OCI_HTYPE_SESSION, e) {}
  ~Session() override;
  std::string user, password;  // code page 1251 as given
  bool started = false;
  ub4 credentials = 0;
};

struct Trans final : Handle {
  explicit Trans(Env* e) : Handle(OCI_HTYPE_TRANS, e) { xid.formatID = -1; }
  OCIXid xid{};
  std::string name;
  ub4 timeout = 0;
};

// Statement types as the attribute reports them (Stmt::stmtType).
enum : ub2 {
  kSelect = 1,
  kUpdate = 2,
  kDelete = 3,
  kInsert = 4,
  kCreate = 5,
  kDrop = 6,
  kAlter = 7,
  kBegin = 8,
  kDeclare = 9
};

struct Stmt final : Handle {
  explicit Stmt(Env* e);
  ~Stmt() override;
  std::string sql;  // UTF-8
  ub2 stmtType = 0;
  ub2 functionCode = 0;  // the server's SQL command code; 0 when only stmtType tells
  ub4 rowCount = 0;
  std::unique_ptr<StmtState> state;
};

struct Descriptor final : Handle {
  Descriptor(ub4 t, Env* e) : Handle(t, e) {}
};

struct PlainHandle final : Handle {
  PlainHandle(ub4 t, Env* e) : Handle(t, e) {}
};

// A statement sent in non-blocking mode and not yet finished.
struct Pending {
  Stmt* stmt = nullptr;
  bool bracketed = false;  // a statement savepoint waits for release or rollback
  bool commitOnSuccess = false;
  PGresult* result = nullptr;  // what has arrived so far; owned until the statement finishes
};

struct SvcCtx final : Handle {
  explicit SvcCtx(Env* e) : Handle(OCI_HTYPE_SVCCTX, e) {}
  ~SvcCtx() override { PQclear(pending.result); }
  std::mutex lock;  // one call at a time per service context
  Server* server = nullptr;
  Session* session = nullptr;
  Trans* trans = nullptr;
  bool nonBlocking = false;
  Pending pending;
  std::string localStart;  // BEGIN text chosen by a local OCITransStart, used on first statement
  std::string globalXid;   // the global transaction this service works in, or empty
};

// The live table: a handle is used only while registered, under its own type.
void Register(Handle* h);
void Unregister(Handle* h);
Handle* Lookup(const void* p);
template <class T>
T* Get(const void* p, ub4 type) {
  Handle* h = Lookup(p);
  return h != nullptr && h->type == type ? static_cast<T*>(h) : nullptr;
}
ErrorHandle* GetError(const void* p);
void FreeHandle(Handle* h);
// Hands a handle made by the library itself (a parameter descriptor) to its environment.
void AddChild(Env* env, Handle* h);

// The frame of every call on a service context: both handles live, one call at a time on the
// service, the error handle's records cleared; then body(service, error handle).
template <class Body>
sword OnService(const void* svchp, const void* errhp, Body&& body) {
  auto* svc = Get<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
  ErrorHandle* err = GetError(errhp);
  if (svc == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  std::lock_guard guard(svc->lock);
  err->records.Clear();
  return body(svc, err);
}

// A statement's first word in capitals, comments and opening parentheses skipped.
std::string LeadingWord(const std::string& sql);
// Sets one record and returns OCI_ERROR (or OCI_SUCCESS_WITH_INFO for warnings).
sword Fail(ErrorHandle* err, sb4 code, const std::string& textUtf8);
sword Warn(ErrorHandle* err, sb4 code, const std::string& textUtf8);
sword Unimplemented(const void* errhp);
// Turns a failed libpq result into records; returns OCI_ERROR.
// sql: the text the server ran, when known (it tells errors apart that the server words alike);
// conn: the session it ran in, whose user owns the tables of the shared schema.
// callerText: the caller's own text, where a block's compile error finds its line and column.
sword FailResult(ErrorHandle* err, const PGresult* res, bool isDelete,
                 const std::string* sql = nullptr, PGconn* conn = nullptr,
                 const std::string* callerText = nullptr);
std::string OraMessage(sb4 code, const std::string& textUtf8);
// Reads once per process which PL/pgSQL routines are the compatibility schema's own (the list its
// install wrote), so that an error they raise shows no frame of theirs: the server names them
// without their schema.
void NoteLibraryRoutines(PGconn* conn);

// Text crossing the interface is in the client character set, chosen from NLS_LANG's part after
// the dot when an environment is created (AL32UTF8 or UTF8; code page 1251 otherwise, also when
// NLS_LANG is not set); the server speaks UTF-8. Character set ids as Oracle numbers them.
constexpr ub2 kCharsetCp1251 = quarnel::kOracleCharsetCp1251;
constexpr ub2 kCharsetUtf8 = quarnel::kOracleCharsetUtf8;
constexpr ub2 kCharsetAl32Utf8 = quarnel::kOracleCharsetAl32Utf8;
void ChooseClientCharset();
ub2 ClientCharset();
bool ClientIsUtf8();
int ClientMaxBytesPerChar();
std::string FromClient(const char* text, size_t len);
// lost: a character the client set lacks became "?".
std::string ToClient(std::string_view utf8, bool* lost = nullptr);
// The conversions themselves (a CLOB's bytes are code page 1251 whatever the client's set).
std::string Cp1251ToUtf8(const char* text, size_t len);
std::string Utf8ToCp1251(std::string_view utf8, bool* lost = nullptr);

// tnsnames.ora: the target of an alias, or false when it is unknown.
bool ResolveAlias(const std::string& alias, ConnTarget& out);

sword ExecSimple(ErrorHandle* err, PGconn* conn, const char* sql);
// The first column of a query's first row, empty for NULL or no row; *ok says whether it ran.
std::string Scalar(PGconn* conn, const char* sql, bool* ok);

// The last COMMIT or ROLLBACK a PL/SQL block reached on a backend since the mark was last
// taken (the backend's notices carry them); taking it clears it.
// Autonomous: a block's call of a routine that runs as a transaction of its own, which only the
// client makes (statement.cpp); it never comes as a notice.
enum class TransactionMark { None, Commit, Rollback, Autonomous };
// The last COMMIT or ROLLBACK mark a block reached on conn, taken; with writes, the count of
// rows the transaction had written there where the mark said it (empty where not).
TransactionMark TakeTransactionMark(const PGconn* conn, std::string* writes = nullptr);

// Statement frame of execute.cpp: the current backend, and the transaction with the
// statement's savepoint opened (a definition commits instead).
struct SvcCtx;
sword Connected(SvcCtx* svc, ErrorHandle* err, std::shared_ptr<Connection>& conn);
// The session's backend for a call that only lets go of what the backend holds (a cursor, a
// transaction to roll back): null when there is none or it is known lost, never a new logon.
std::shared_ptr<Connection> LiveConnection(SvcCtx* svc);
sword Bracket(SvcCtx* svc, ErrorHandle* err, PGconn* pg, const Stmt* st, bool& bracketed);
// Breaks through a call (Connection::HoldBreaks): held from the call's start until the caller's
// statement goes out, held again once it has come back, and let in when the call ends.
class CallBreaks {
 public:
  explicit CallBreaks(SvcCtx* svc);
  ~CallBreaks();
  CallBreaks(const CallBreaks&) = delete;
  CallBreaks& operator=(const CallBreaks&) = delete;

 private:
  std::shared_ptr<Connection> conn_;
};
// The caller's statement goes out next: ORA-01013 when a break came while they were held.
sword LetBreaksIn(SvcCtx* svc, ErrorHandle* err);
// The caller's statement has come back: what the client runs after it is not to be cancelled.
void HoldBreaks(SvcCtx* svc);
// The session's second backend (Connection::autonomous), logged on with the login the session
// holds when there is none yet; null with the error recorded where it cannot be had.
PGconn* AutonomousBackend(SvcCtx* svc, ErrorHandle* err, Connection& main);
extern const char* const kStatementSavepoint;
extern const char* const kStatementRelease;
extern const char* const kStatementRollbackTo;

// The statement layer (statement.cpp): the rewrite at prepare, binds, defines and fetching.
sword PrepareStatement(Stmt* st, ErrorHandle* err, const std::string& textUtf8);
sword ExecuteStatement(SvcCtx* svc, Stmt* st, ErrorHandle* err, ub4 iters, ub4 rowoff, ub4 mode);
bool UsesStatementLayer(const Stmt* st);  // binds, defines or a block

}  // namespace qoci
