// Attaching to a server, sessions and password changes; each logon makes the compatibility schema
// ready (compat/schema_install.cpp) and sets the session up for it.
#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>
#include <sstream>

#include "platform/oci/compat/compat_dialect.h"
#include "platform/oci/client/autonomous.h"
#include "platform/oci/client/nls_lang.h"
#include "platform/oci/client/plsql.h"
#include "platform/oci/client/oci_internal.h"
#include "platform/oci/compat/schema_upgrade.h"
#include "platform/oci/translate/session_sql.h"
#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

Connection::Connection(PGconn* conn) : conn_(conn), cancel_(PQgetCancel(conn)) {
  PQsetNoticeReceiver(conn_, Receive, this);
}

Connection::~Connection() {
  {
    std::lock_guard guard(cancelLock_);
    if (cancel_ != nullptr) PQfreeCancel(cancel_);
    cancel_ = nullptr;
  }
  TakeTransactionMark(conn_);  // a mark no block took goes with its backend
  ForgetRefusedAsk(conn_);
  PQfinish(conn_);
  KeepAutonomous(nullptr);
}

// The lock is kept while the cancel goes out: libpq returns once the server has signalled the
// backend, so a cancel asked for inside the caller's statement can never reach the client's
// statement after it, which waits here before it is sent.
void Connection::Cancel() {
  std::lock_guard guard(cancelLock_);
  if (breaksHeld_) {
    breakHeld_ = true;
    return;
  }
  if (cancel_ == nullptr) return;
  char buf[256];
  PQcancel(cancel_, buf, sizeof buf);
  // A call of the session's made in its second backend is the session's call too.
  if (autonomousCancel_ != nullptr) PQcancel(autonomousCancel_, buf, sizeof buf);
}

void Connection::KeepAutonomous(PGconn* a) {
  PGconn* gone = nullptr;
  {
    std::lock_guard guard(cancelLock_);
    if (autonomousCancel_ != nullptr) PQfreeCancel(autonomousCancel_);
    autonomousCancel_ = a != nullptr ? PQgetCancel(a) : nullptr;
    gone = std::exchange(autonomous, a);
  }
  if (gone != nullptr && gone != a) PQfinish(gone);
}

void Connection::HoldBreaks() {
  std::lock_guard guard(cancelLock_);
  breaksHeld_ = true;
}

bool Connection::LetBreaksIn() {
  std::lock_guard guard(cancelLock_);
  breaksHeld_ = false;
  return std::exchange(breakHeld_, false);
}

void Connection::EndBreaks() {
  std::lock_guard guard(cancelLock_);
  breaksHeld_ = breakHeld_ = false;
}

std::string Scalar(PGconn* conn, const char* sql, bool* ok) {
  PGresult* res = PQexec(conn, sql);
  *ok = PQresultStatus(res) == PGRES_TUPLES_OK;
  std::string v = *ok && PQntuples(res) > 0 && !PQgetisnull(res, 0, 0) ? PQgetvalue(res, 0, 0) : "";
  PQclear(res);
  return v;
}

namespace {

std::mutex& MarkLock() {
  static std::mutex lock;
  return lock;
}
// The last mark of each connection, with what the block had written when it reached it.
std::map<const PGconn*, std::pair<TransactionMark, std::string>>& Marks() {
  static std::map<const PGconn*, std::pair<TransactionMark, std::string>> marks;
  return marks;
}

// Notices have no place in the call interface (the server's log keeps them), save the marks of
// a block's COMMIT and ROLLBACK.
void KeepMark(void* conn, const char* message) {
  const TransactionMark mark = std::strstr(message, kCommitMark) != nullptr ? TransactionMark::Commit
                               : std::strstr(message, kRollbackMark) != nullptr
                                   ? TransactionMark::Rollback
                                   : TransactionMark::None;
  if (mark == TransactionMark::None) return;
  const char* rest =
      std::strstr(message, mark == TransactionMark::Commit ? kCommitMark : kRollbackMark) +
      std::strlen(mark == TransactionMark::Commit ? kCommitMark : kRollbackMark);
  std::string writes;
  if (*rest == ' ')
    for (++rest; std::isdigit(static_cast<unsigned char>(*rest)) != 0; ++rest) writes += *rest;
  std::lock_guard guard(MarkLock());
  Marks()[static_cast<const PGconn*>(conn)] = {mark, writes};
}

std::string OsUser() {
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr)
    return found->pw_name;
  return {};
}

// Oracle compares and sorts text by its binary value; the server does so by its database's
// default collation, which every column without a collation of its own follows. A database
// created with a language's collation would sort and compare rows otherwise than Oracle, so it
// is refused, naming its collation and the remedy. A server whose catalog reads otherwise is
// not judged here.
sword CheckCollation(ErrorHandle* err, PGconn* conn) {
  bool ok = false;
  const std::string collation = Scalar(conn,
      "SELECT CASE WHEN d.datlocprovider = 'c' AND d.datcollate IN ('C', 'POSIX', 'C.UTF-8', "
      "'C.utf8') THEN '' ELSE coalesce(d.daticulocale, d.datcollate) END "
      "FROM pg_catalog.pg_database d WHERE d.datname = pg_catalog.current_database()",
      &ok);
  if (!ok || collation.empty()) return OCI_SUCCESS;
  return Fail(err, kOraNlsEnvironment,
              "Cannot access NLS data files or invalid environment specified: the database "
              "sorts text by the collation " + collation +
                  ", where Oracle sorts by binary value; use a database created with LOCALE 'C' "
                  "(CREATE DATABASE ... LOCALE 'C' TEMPLATE template0)");
}

struct LogonResult {
  PGconn* conn = nullptr;
  sword rc = OCI_SUCCESS;
};

// Opens a backend for the user; credentials 2 logs on as the operating-system user (peer).
// The territory NLS_LANG names sets the session's defaults as ALTER SESSION SET NLS_TERRITORY
// does: the first day of the week (TO_CHAR's D, TRUNC to the week), the date formats, the
// decimal and group characters and the currency. Before the schema is installed, the week's
// first day alone; a territory the schema does not know keeps the defaults.
void ApplyTerritory(PGconn* conn) {
  const std::string territory = quarnel::OracleTerritoryFromNlsLang(std::getenv("NLS_LANG"));
  if (territory.empty()) return;
  const char* values[] = {territory.c_str()};
  PQclear(PQexecParams(conn, "SELECT pg_catalog.set_config('qoci.nls_territory', $1, false)", 1,
                       nullptr, values, nullptr, nullptr, 0));
  PGresult* r = PQexec(conn, "SELECT to_regprocedure('qoci.set_territory(text)') IS NOT NULL");
  const bool installed = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                         std::string(PQgetvalue(r, 0, 0)) == "t";
  PQclear(r);
  if (installed)
    PQclear(PQexecParams(conn, "SELECT qoci.set_territory($1)", 1, nullptr, values, nullptr,
                         nullptr, 0));
}

// The language NLS_LANG names sets the session's language and date language as ALTER SESSION
// SET NLS_LANGUAGE does, once the schema is installed. Its sort stays binary: a linguistic sort
// is not had here, and every report that sorts text would be refused under it.
void ApplyLanguage(PGconn* conn) {
  const std::string language = quarnel::OracleLanguageFromNlsLang(std::getenv("NLS_LANG"));
  if (language.empty()) return;
  PGresult* r =
      PQexec(conn, "SELECT to_regprocedure('qoci.set_client_language(text)') IS NOT NULL");
  const bool installed = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                         std::string(PQgetvalue(r, 0, 0)) == "t";
  PQclear(r);
  const char* values[] = {language.c_str()};
  if (installed)
    PQclear(PQexecParams(conn, "SELECT qoci.set_client_language($1)", 1, nullptr, values, nullptr,
                         nullptr, 0));
}

// The settings of every session of the library: its search path, the currency, territory and
// language of NLS_LANG.
std::string SessionSettings() {
  // The L of a number format: the currency of the client's territory (a fixed list, no input of
  // the caller's reaches the text).
  return std::string("SET search_path TO ") + SearchPath() + "; SET qoci.currency TO '" +
         quarnel::OracleCurrencyFromNlsLang(std::getenv("NLS_LANG")) + "'";
}

void SetUpSession(PGconn* conn) {
  PQclear(PQexec(conn, SessionSettings().c_str()));
  ApplyTerritory(conn);
  ApplyLanguage(conn);
}

// A backend for the user; setUp gives it the session's settings at once.
sword Connect(ErrorHandle* err, const Server* srv, const std::string& user1251,
              const std::string& password1251, bool external, PGconn** out, bool setUp = true) {
  std::vector<const char*> keys, values;
  const std::string user = external ? OsUser() : FromClient(user1251.data(), user1251.size());
  std::string password = FromClient(password1251.data(), password1251.size());
  auto add = [&](const char* k, const std::string& v) {
    if (v.empty()) return;
    keys.push_back(k);
    values.push_back(v.c_str());
  };
  add("host", srv->target.host);
  add("port", srv->target.port);
  add("dbname", srv->target.dbname);
  add("user", user);
  if (!external) add("password", password);
  const std::string encoding = "UTF8";
  add("client_encoding", encoding);
  const std::string app = "quarnel-oci";
  add("application_name", app);
  // Every query is read through a cursor, and the server plans a cursor for its first tenth of
  // rows unless told otherwise: a report reads them all, and Oracle plans a query for all its
  // rows by default (a detail query planned for its first rows ran 20 times as long).
  // qoci.asks: this client serves the calls routines of their own transaction ask for
  // (qoci.autonomous_entry(text[])); another client's session is refused them, never left
  // waiting.
  const std::string options = "-c cursor_tuple_fraction=1 -c qoci.asks=on";
  add("options", options);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
  std::fill(password.begin(), password.end(), '\0');
  if (PQstatus(conn) == CONNECTION_OK) {
    PQsetNoticeProcessor(conn, KeepMark, conn);
    if (setUp) SetUpSession(conn);
    *out = conn;
    return OCI_SUCCESS;
  }
  const std::string message = PQerrorMessage(conn);
  PQfinish(conn);
  auto has = [&](const char* s) { return message.find(s) != std::string::npos; };
  if (has("password authentication failed") || (has("does not exist") && has("role")) ||
      has("Peer authentication failed") || has("no password supplied") ||
      has("authentication failed"))
    return Fail(err, kOraLogonDenied, "invalid username/password; logon denied");
  // A role that may not log in is the account Oracle locks.
  if (has("is not permitted to log in")) return Fail(err, kOraAccountLocked, "the account is locked");
  // The server answered and refused for a reason of its own: Oracle's words for each, never a
  // listener that is not there.
  if (has("permission denied for database"))
    return Fail(err, kOraNoCreateSession,
                "user " + OracleName(user) + " lacks CREATE SESSION privilege; logon denied");
  if (has("too many connections for role"))
    return Fail(err, kOraSessionsPerUser, "exceeded simultaneous SESSIONS_PER_USER limit");
  if (has("too many clients") || has("connection slots are reserved"))
    return Fail(err, kOraMaxSessions, "maximum number of sessions exceeded");
  if (has("the database system is starting up") || has("the database system is shutting down") ||
      has("the database system is in recovery mode"))
    return Fail(err, kOraStartupOrShutdown, "ORACLE initialization or shutdown in progress");
  if (has("database") && has("does not exist"))
    return Fail(err, kOraUnknownService,
                "TNS:listener does not currently know of service requested in connect descriptor");
  return Fail(err, kOraNoListener, "TNS:no listener");
}

// Account state of the compatibility schema: expired refuses, grace warns.
sword CheckAccount(ErrorHandle* err, PGconn* conn, bool* expired) {
  *expired = false;
  PGresult* res =
      PQexec(conn, "SELECT state, grace_days FROM qoci.accounts WHERE role_name = session_user");
  if (PQresultStatus(res) != PGRES_TUPLES_OK) {
    sword rc = FailResult(err, res, false);
    PQclear(res);
    return rc;
  }
  sword rc = OCI_SUCCESS;
  if (PQntuples(res) > 0) {
    const std::string state = PQgetvalue(res, 0, 0);
    if (state == "EXPIRED") {
      *expired = true;
      rc = Fail(err, kOraPasswordExpired, "the password has expired");
    } else if (state == "EXPIRED(GRACE)") {
      rc = Warn(err, kOraPasswordWillExpire,
                std::string("the password will expire within ") + PQgetvalue(res, 0, 1) + " days");
    }
  }
  PQclear(res);
  return rc;
}

sword CheckPrivilege(ErrorHandle* err, PGconn* conn, ub4 mode) {
  if ((mode & (OCI_SYSDBA | OCI_SYSOPER)) == 0) return OCI_SUCCESS;
  bool ok = false;
  if (Scalar(conn, "SELECT rolsuper::text FROM pg_roles WHERE rolname = session_user", &ok) ==
      "true")
    return OCI_SUCCESS;
  return Fail(err, kOraInsufficientPrivileges, "insufficient privileges");
}

const char* const kZonedTimestampType = "to_regtype('qoci.timestamp_tz')::oid::text";

// The key the backend's asks are sealed with (qoci.autonomous_entry(text[])).
const char* const kAskKey = "qoci.autonomous_key()";

// zonedType, askKey: as the server gave them, or null to ask.
void Install(Server* srv, PGconn* conn, const std::string* zonedType = nullptr,
             const std::string* askKey = nullptr) {
  auto c = std::make_shared<Connection>(conn);
  bool ok = false;
  const std::string zoned =
      zonedType != nullptr
          ? *zonedType
          : Scalar(conn, (std::string("SELECT ") + kZonedTimestampType).c_str(), &ok);
  c->zonedTimestampType = static_cast<unsigned>(std::strtoul(zoned.c_str(), nullptr, 10));
  // Where the server cannot give one (a read-only database), no ask is served.
  c->askKey = askKey != nullptr
                  ? *askKey
                  : Scalar(conn, (std::string("SELECT ") + kAskKey).c_str(), &ok);
  std::lock_guard guard(srv->connLock);
  srv->conn = std::move(c);
}

std::string Literal(PGconn* conn, const std::string& text) {
  char* quoted = PQescapeLiteral(conn, text.data(), text.size());
  if (quoted == nullptr) return "NULL";
  std::string out = quoted;
  PQfreemem(quoted);
  return out;
}

// The statement of the one-round-trip logon that gives each check's answer.
enum LogonAnswer { kDatabases, kStamps, kAccount, kZonedType, kAnswers };

// The latest stamp of the schema, as the stamp query orders them: by the time of the install,
// one without a time last, then by version.
bool LatestStampIsCurrent(const PGresult* stamps) {
  int latest = -1;
  bool latestTimed = false;
  double latestTime = 0;
  int latestVersion = 0;
  for (int row = 0; row < PQntuples(stamps); ++row) {
    int version = 0;
    const char* v = PQgetvalue(stamps, row, 0);
    std::from_chars(v, v + PQgetlength(stamps, row, 0), version);
    const bool timed = !PQgetisnull(stamps, row, 2);
    double time = 0;
    const char* t = PQgetvalue(stamps, row, 2);
    if (timed) std::from_chars(t, t + PQgetlength(stamps, row, 2), time);
    const bool later = latest < 0 || (timed && !latestTimed) ||
                       (timed == latestTimed &&
                        (time > latestTime || (time == latestTime && version > latestVersion)));
    if (!later) continue;
    latest = row;
    latestTimed = timed;
    latestTime = time;
    latestVersion = version;
  }
  return latest >= 0 &&
         IsCurrentStamp(PQgetvalue(stamps, latest, 0), PQgetisnull(stamps, latest, 1)
                                                           ? std::string()
                                                           : PQgetvalue(stamps, latest, 1));
}

// Whether the database sorts text by binary value, as CheckCollation asks.
bool SortsBinary(PGconn* conn, const PGresult* databases) {
  const char* own = PQdb(conn);
  for (int row = 0; own != nullptr && row < PQntuples(databases); ++row) {
    if (std::strcmp(PQgetvalue(databases, row, 0), own) != 0) continue;
    const std::string collate = PQgetvalue(databases, row, 2);
    return std::strcmp(PQgetvalue(databases, row, 1), "c") == 0 &&
           (collate == "C" || collate == "POSIX" || collate == "C.UTF-8" || collate == "C.utf8");
  }
  return false;
}

// The usual logon in one round trip: the session's settings, and the checks of the collation,
// the schema's stamp, the privilege and the account state. True when each check passed as it
// does for most logons (the schema installed and current, the account open); false leaves the
// rest to the logon step by step, which sets the session up anew and says what failed.
// A backend's first statements pay for every catalog they touch, so each asks plainly for rows
// that the client judges: no view, sort or catalog join. The superuser flag comes with the
// logon's own reply.
bool LogOnAtOnce(PGconn* conn, ub4 mode, std::string* zonedType, std::string* askKey) {
  const std::string territory = quarnel::OracleTerritoryFromNlsLang(std::getenv("NLS_LANG"));
  const std::string language = quarnel::OracleLanguageFromNlsLang(std::getenv("NLS_LANG"));
  std::string sql = SessionSettings() + "; ";
  if (!territory.empty())
    sql += "SELECT pg_catalog.set_config('qoci.nls_territory', " + Literal(conn, territory) +
           ", false); ";
  const int first = territory.empty() ? 2 : 3;  // the answers follow the settings
  sql +=
      "SELECT datname, datlocprovider, datcollate FROM pg_catalog.pg_database; "
      "SELECT version, fingerprint, extract(epoch FROM installed) FROM qoci.schema_version; "
      "SELECT state FROM qoci.accounts WHERE role_name = session_user; "
      "SELECT " +
      std::string(kZonedTimestampType) + ", " + kAskKey;
  // The territory before the language, as at the step-by-step logon.
  if (!territory.empty()) sql += ", qoci.set_territory(" + Literal(conn, territory) + ")";
  if (!language.empty()) sql += ", qoci.set_client_language(" + Literal(conn, language) + ")";
  if (PQsendQuery(conn, sql.c_str()) == 0) return false;
  std::vector<PGresult*> answers;
  bool failed = false;
  int index = 0;
  while (PGresult* r = PQgetResult(conn)) {
    const ExecStatusType status = PQresultStatus(r);
    failed = failed || (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK);
    if (index++ >= first && status == PGRES_TUPLES_OK)
      answers.push_back(r);
    else
      PQclear(r);
  }
  const auto value = [&](int answer, int column) {
    const PGresult* r = answers[static_cast<size_t>(answer)];
    return PQntuples(r) == 0 || PQgetisnull(r, 0, column) ? std::string()
                                                            : std::string(PQgetvalue(r, 0, column));
  };
  bool ready = !failed && answers.size() == kAnswers && SortsBinary(conn, answers[kDatabases]) &&
               LatestStampIsCurrent(answers[kStamps]);
  if (ready) {
    const std::string state = value(kAccount, 0);
    const char* superuser = PQparameterStatus(conn, "is_superuser");
    ready = state != "EXPIRED" && state != "EXPIRED(GRACE)" &&
            ((mode & (OCI_SYSDBA | OCI_SYSOPER)) == 0 ||
             (superuser != nullptr && std::strcmp(superuser, "on") == 0));
  }
  if (ready) *zonedType = value(kZonedType, 0);
  // The key is made whenever the statement ran, ready or not: it is the session's one key.
  if (!failed && answers.size() == kAnswers) *askKey = value(kZonedType, 1);
  for (PGresult* r : answers) PQclear(r);
  return ready;
}

}  // namespace

void Connection::Receive(void* self, const PGresult* notice) {
  auto* conn = static_cast<Connection*>(self);
  const char* primary = PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  if (primary != nullptr && std::strcmp(primary, kAutonomousAsk) == 0)
    return ServeAutonomousCall(*conn, conn->conn_,
                               PQresultErrorField(notice, PG_DIAG_MESSAGE_DETAIL),
                               PQresultErrorField(notice, PG_DIAG_MESSAGE_HINT));
  KeepMark(conn->conn_, PQresultErrorMessage(notice));
}

TransactionMark TakeTransactionMark(const PGconn* conn, std::string* writes) {
  std::lock_guard guard(MarkLock());
  const auto it = Marks().find(conn);
  if (it == Marks().end()) return TransactionMark::None;
  const TransactionMark mark = it->second.first;
  if (writes != nullptr) *writes = it->second.second;
  Marks().erase(it);
  return mark;
}

std::shared_ptr<Connection> CurrentConnection(Server* srv) {
  std::lock_guard guard(srv->connLock);
  return srv->conn;
}

std::shared_ptr<Connection> LiveConnection(SvcCtx* svc) {
  if (svc == nullptr || svc->server == nullptr) return nullptr;
  std::shared_ptr<Connection> conn = CurrentConnection(svc->server);
  return conn && PQstatus(conn->pg()) != CONNECTION_BAD ? conn : nullptr;
}

// A new backend for a logged-on session whose backend went with a detached transaction or the
// server's restart. A logon the server refuses (the password changed meanwhile, the account
// locked) ends the session: the library never offers a refused password again by itself, where
// a lockout policy would count every offer; the caller logs on anew.
sword Reconnect(SvcCtx* svc, ErrorHandle* err) {
  Session* ses = svc->session;
  PGconn* conn = nullptr;
  if (Connect(err, svc->server, ses->user, ses->password, ses->credentials == OCI_CRED_EXT,
              &conn) != OCI_SUCCESS) {
    ErrorRecord first;
    if (err != nullptr && err->records.Get(1, first) &&
        (first.code == kOraLogonDenied || first.code == kOraAccountLocked ||
         first.code == kOraNoCreateSession))
      ses->started = false;
    return OCI_ERROR;
  }
  Install(svc->server, conn);
  return OCI_SUCCESS;
}

PGconn* AutonomousBackend(SvcCtx* svc, ErrorHandle* err, Connection& main) {
  if (main.autonomous != nullptr && PQstatus(main.autonomous) == CONNECTION_OK)
    return main.autonomous;
  if (main.autonomous != nullptr) main.KeepAutonomous(nullptr);
  Session* ses = svc->session;
  if (ses == nullptr || !ses->started) {
    Fail(err, kOraNotLoggedOn, "not logged on");
    return nullptr;
  }
  // The login the session holds in memory: nothing is kept anywhere else for this.
  PGconn* conn = nullptr;
  if (Connect(err, svc->server, ses->user, ses->password, ses->credentials == OCI_CRED_EXT,
              &conn) != OCI_SUCCESS)
    return nullptr;
  // Routines of their own transaction reached there are refused: no third backend serves them.
  // The login's keys of its ended sessions go here, where the login uses them, not at logon.
  ExecSimple(nullptr, conn, "SELECT pg_catalog.set_config('qoci.second_session', 'on', false)");
  ExecSimple(nullptr, conn, "SELECT qoci.forget_ended_keys()");
  main.KeepAutonomous(conn);
  return conn;
}

// Full logon of a session on a service: connect, schema, privilege, account state.
sword BeginSession(SvcCtx* svc, ErrorHandle* err, Session* ses, ub4 credt, ub4 mode) {
  Server* srv = svc->server;
  if (srv == nullptr || !srv->attached)
    return Fail(err, kOraNotConnected, "not connected to ORACLE");
  if (err != nullptr) err->records.Clear();
  PGconn* conn = nullptr;
  if (Connect(err, srv, ses->user, ses->password, credt == OCI_CRED_EXT, &conn, false) !=
      OCI_SUCCESS)
    return OCI_ERROR;
  std::string zonedType, askKey;
  sword rc = OCI_SUCCESS;
  if (LogOnAtOnce(conn, mode, &zonedType, &askKey)) {
    NoteLibraryRoutines(conn);
    Install(srv, conn, &zonedType, &askKey);
  } else {
    SetUpSession(conn);
    bool expired = false;
    rc = CheckCollation(err, conn);
    if (rc == OCI_SUCCESS) rc = EnsureSchema(err, conn);
    if (rc == OCI_SUCCESS) {  // the schema may have been installed just now
      ApplyTerritory(conn);
      ApplyLanguage(conn);
      NoteLibraryRoutines(conn);
    }
    if (rc == OCI_SUCCESS) rc = CheckPrivilege(err, conn, mode);
    if (rc == OCI_SUCCESS) rc = CheckAccount(err, conn, &expired);
    if (rc == OCI_ERROR) {
      PQfinish(conn);
      return rc;
    }
    // The key made above stands (a second ask gives none), unless the schema was brought up to
    // date since: then the new one.
    bool ok = false;
    std::string key = Scalar(conn, (std::string("SELECT ") + kAskKey).c_str(), &ok);
    if (key.empty()) key = askKey;
    Install(srv, conn, nullptr, &key);
  }
  ses->started = true;
  ses->credentials = credt;
  svc->session = ses;
  return rc;
}

namespace {

// Whether a server listens on the local socket that a connection to target would take, as the
// kernel lists its listening sockets. A ping connects, and the server then starts a backend for
// it: a whole logon as the program's user where peer or trust authentication lets that user in,
// a refused one in its log otherwise, on every attach. False where this cannot tell (a TCP host,
// the library's default socket, no /proc, no such socket listed): the caller then pings.
bool LocalSocketListens(const ConnTarget& target) {
  std::string host = target.host;
  if (host.empty() && getenv("PGHOST") != nullptr) host = getenv("PGHOST");
  std::string port = target.port;
  if (port.empty()) port = getenv("PGPORT") != nullptr ? getenv("PGPORT") : "5432";
  if (host.empty() || host[0] != '/' || host.find(',') != std::string::npos || port.empty() ||
      port.find_first_not_of("0123456789") != std::string::npos)
    return false;
  namespace fs = std::filesystem;
  const fs::path socket = (fs::path(host) / (".s.PGSQL." + port)).lexically_normal();
  std::ifstream list("/proc/net/unix");
  std::string line;
  if (!list || !std::getline(list, line)) return false;  // the heading
  // "Num RefCount Protocol Flags Type St Inode Path": flag 0x10000 marks a listening socket.
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode;
    if (!(fields >> num >> refs >> protocol >> flags >> type >> state >> inode)) continue;
    std::string path;
    std::getline(fields >> std::ws, path);
    if (path.empty() || path[0] != '/') continue;
    if ((std::strtoul(flags.c_str(), nullptr, 16) & 0x10000u) == 0 || type != "0001") continue;
    if (fs::path(path).lexically_normal() == socket) return true;
  }
  return false;
}

// Whether the server answers a connection at all (a refusal is an answer).
bool Pings(const ConnTarget& target) {
  std::vector<const char*> keys, values;
  auto add = [&](const char* k, const std::string& v) {
    if (v.empty()) return;
    keys.push_back(k);
    values.push_back(v.c_str());
  };
  add("host", target.host);
  add("port", target.port);
  add("dbname", target.dbname);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  return PQpingParams(keys.data(), values.data(), 0) != PQPING_NO_RESPONSE;
}

}  // namespace

}  // namespace qoci

using namespace qoci;

QOCI_EXPORT sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                  sb4 dblink_len, ub4) {
  auto* srv = Get<Server>(srvhp, OCI_HTYPE_SERVER);
  ErrorHandle* err = GetError(errhp);
  if (srv == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  std::string alias;
  if (dblink != nullptr && dblink_len > 0)
    alias = FromClient(reinterpret_cast<const char*>(dblink), static_cast<size_t>(dblink_len));
  ConnTarget target;
  if (!alias.empty() && !ResolveAlias(alias, target))
    return Fail(err, kOraUnknownAlias, "TNS:could not resolve the connect identifier specified");
  // The server must answer now, as a listener would; the logon comes with the session.
  if (!LocalSocketListens(target) && !Pings(target))
    return Fail(err, kOraNoListener, "TNS:no listener");
  srv->alias = alias;
  srv->target = target;
  srv->attached = true;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4) {
  auto* srv = Get<Server>(srvhp, OCI_HTYPE_SERVER);
  ErrorHandle* err = GetError(errhp);
  if (srv == nullptr || err == nullptr) return OCI_INVALID_HANDLE;
  err->records.Clear();
  std::shared_ptr<Connection> old;
  {
    std::lock_guard guard(srv->connLock);
    old.swap(srv->conn);
  }
  srv->attached = false;
  return OCI_SUCCESS;
}

QOCI_EXPORT sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 credt,
                                  ub4 mode) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    auto* ses = Get<Session>(usrhp, OCI_HTYPE_SESSION);
    if (ses == nullptr) return OCI_INVALID_HANDLE;
    if (credt != OCI_CRED_RDBMS && credt != OCI_CRED_EXT)
      return Fail(err, kOraInvalidHandleUse, "invalid credential type");
    return BeginSession(svc, err, ses, credt, mode);
  });
}

QOCI_EXPORT sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle*) -> sword {
    Session* ses = usrhp != nullptr ? Get<Session>(usrhp, OCI_HTYPE_SESSION) : svc->session;
    if (ses == nullptr) return OCI_INVALID_HANDLE;
    ses->started = false;
    if (svc->server != nullptr) {
      // Oracle ends a session by committing its open work.
      if (auto conn = CurrentConnection(svc->server); conn && svc->globalXid.empty()) {
        if (PQtransactionStatus(conn->pg()) == PQTRANS_INTRANS)
          ExecSimple(nullptr, conn->pg(), "COMMIT");
      }
      std::shared_ptr<Connection> old;
      std::lock_guard connGuard(svc->server->connLock);
      old.swap(svc->server->conn);
    }
    svc->localStart.clear();
    svc->pending = Pending{};
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCILogon(OCIEnv* envhp, OCIError* errhp, OCISvcCtx** svchp,
                           const OraText* username, ub4 uname_len, const OraText* password,
                           ub4 passwd_len, const OraText* dbname, ub4 dbname_len) {
  auto* env = Get<Env>(envhp, OCI_HTYPE_ENV);
  ErrorHandle* err = GetError(errhp);
  if (env == nullptr || err == nullptr || svchp == nullptr) return OCI_INVALID_HANDLE;
  dvoid *svc = nullptr, *srv = nullptr, *ses = nullptr;
  OCIHandleAlloc(envhp, &svc, OCI_HTYPE_SVCCTX, 0, nullptr);
  OCIHandleAlloc(envhp, &srv, OCI_HTYPE_SERVER, 0, nullptr);
  OCIHandleAlloc(envhp, &ses, OCI_HTYPE_SESSION, 0, nullptr);
  auto cleanup = [&] {
    OCIHandleFree(ses, OCI_HTYPE_SESSION);
    OCIHandleFree(srv, OCI_HTYPE_SERVER);
    OCIHandleFree(svc, OCI_HTYPE_SVCCTX);
  };
  sword rc = OCIServerAttach(static_cast<OCIServer*>(srv), errhp, dbname,
                             static_cast<sb4>(dbname_len), OCI_DEFAULT);
  if (rc != OCI_SUCCESS) {
    cleanup();
    return rc;
  }
  OCIAttrSet(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, errhp);
  OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<OraText*>(username), uname_len, OCI_ATTR_USERNAME,
             errhp);
  OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<OraText*>(password), passwd_len, OCI_ATTR_PASSWORD,
             errhp);
  rc = OCISessionBegin(static_cast<OCISvcCtx*>(svc), errhp, static_cast<OCISession*>(ses),
                       OCI_CRED_RDBMS, OCI_DEFAULT);
  if (rc == OCI_ERROR) {
    cleanup();
    return rc;
  }
  *svchp = static_cast<OCISvcCtx*>(svc);
  return rc;
}

QOCI_EXPORT sword OCILogoff(OCISvcCtx* svchp, OCIError* errhp) {
  auto* svc = Get<SvcCtx>(svchp, OCI_HTYPE_SVCCTX);
  if (svc == nullptr || GetError(errhp) == nullptr) return OCI_INVALID_HANDLE;
  Session* ses = svc->session;
  Server* srv = svc->server;
  if (ses != nullptr) OCISessionEnd(svchp, errhp, reinterpret_cast<OCISession*>(ses), OCI_DEFAULT);
  if (srv != nullptr) OCIServerDetach(reinterpret_cast<OCIServer*>(srv), errhp, OCI_DEFAULT);
  if (ses != nullptr) OCIHandleFree(ses, OCI_HTYPE_SESSION);
  if (srv != nullptr) OCIHandleFree(srv, OCI_HTYPE_SERVER);
  return OCIHandleFree(svc, OCI_HTYPE_SVCCTX);
}

QOCI_EXPORT sword OCIPasswordChange(OCISvcCtx* svchp, OCIError* errhp, const OraText* user_name,
                                    ub4 usernm_len, const OraText* opasswd, ub4 opasswd_len,
                                    const OraText* npasswd, ub4 npasswd_len, ub4) {
  return OnService(svchp, errhp, [&](SvcCtx* svc, ErrorHandle* err) -> sword {
    Session* ses = svc->session;
    Server* srv = svc->server;
    if (ses == nullptr || srv == nullptr || !srv->attached)
      return Fail(err, kOraNotConnected, "not connected to ORACLE");
    const std::string user(reinterpret_cast<const char*>(user_name), user_name ? usernm_len : 0);
    std::string oldPw(reinterpret_cast<const char*>(opasswd), opasswd ? opasswd_len : 0);
    std::string newPw(reinterpret_cast<const char*>(npasswd), npasswd ? npasswd_len : 0);
    // The old password is proved by a logon of its own, also when a session is open.
    PGconn* conn = nullptr;
    sword rc = Connect(err, srv, user, oldPw, false, &conn);
    std::fill(oldPw.begin(), oldPw.end(), '\0');
    if (rc != OCI_SUCCESS) {
      std::fill(newPw.begin(), newPw.end(), '\0');
      return rc;
    }
    // A session that is open keeps its backend (and its transaction); the proving one goes.
    std::shared_ptr<Connection> current = ses->started ? CurrentConnection(srv) : nullptr;
    if (current) {
      PQfinish(conn);
      conn = current->pg();
    }
    rc = CheckCollation(err, conn);
    if (rc == OCI_SUCCESS) rc = EnsureSchema(err, conn);
    if (rc == OCI_SUCCESS) {
      const std::string utf8 = FromClient(newPw.data(), newPw.size());
      const char* params[] = {utf8.c_str()};
      PGresult* res =
          PQexecParams(conn, "SELECT qoci.set_password($1), qoci.mark_password_changed()", 1,
                       nullptr, params, nullptr, nullptr, 0);
      if (PQresultStatus(res) != PGRES_TUPLES_OK) rc = FailResult(err, res, false);
      PQclear(res);
    }
    if (rc != OCI_SUCCESS) {
      if (!current) PQfinish(conn);
      std::fill(newPw.begin(), newPw.end(), '\0');
      return rc;
    }
    // The changed password logs the session on, as for an account that had expired.
    if (!current) Install(srv, conn);
    ses->user = user;
    std::fill(ses->password.begin(), ses->password.end(), '\0');
    ses->password = newPw;
    std::fill(newPw.begin(), newPw.end(), '\0');
    ses->started = true;
    ses->credentials = OCI_CRED_RDBMS;
    return OCI_SUCCESS;
  });
}

QOCI_EXPORT sword OCIServerVersion(dvoid* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz,
                                   ub1 hndltype) {
  Handle* h = Lookup(hndlp);
  ErrorHandle* err = GetError(errhp);
  if (h == nullptr || h->type != hndltype || err == nullptr || bufp == nullptr)
    return OCI_INVALID_HANDLE;
  if (hndltype != OCI_HTYPE_SERVER && hndltype != OCI_HTYPE_SVCCTX) return OCI_INVALID_HANDLE;
  err->records.Clear();
  Server* srv =
      hndltype == OCI_HTYPE_SERVER ? static_cast<Server*>(h) : static_cast<SvcCtx*>(h)->server;
  std::shared_ptr<Connection> conn = srv != nullptr ? CurrentConnection(srv) : nullptr;
  if (!conn) return Fail(err, kOraNotConnected, "not connected to ORACLE");
  bool ok = false;
  const std::string banner = Scalar(
      conn->pg(),
      "SELECT coalesce((SELECT banner FROM qoci.banner LIMIT 1), 'Oracle9i Release 9.2.0.1.0 - "
      "over PostgreSQL ' || split_part(current_setting('server_version'), ' ', 1))",
      &ok);
  if (!ok) return Fail(err, kOraNotConnected, "not connected to ORACLE");
  bool lost = false;
  const std::string text = ToClient(banner, &lost);
  if (bufsz > 0) {
    const size_t n = std::min<size_t>(text.size(), bufsz - 1);
    std::memcpy(bufp, text.data(), n);
    bufp[n] = '\0';
  }
  if (lost) return Warn(err, kOraCharacterLost, "character set conversion lost characters");
  return OCI_SUCCESS;
}
