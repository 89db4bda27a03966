// A block's calls of stored procedures that run as transactions of their own. The server has no
// second transaction inside a session, so the client keeps a second backend of the same login
// (opened at the first such call, with the login it holds in memory) and makes each call there
// between two runs of the block: the procedure sees only committed rows, what it commits stays
// whatever the block does afterwards, and the block's own transaction is not touched.
#include "platform/oci/client/autonomous.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/oci/client/plsql.h"
#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"
#include "platform/oci/translate/table_columns.h"

namespace qoci {

namespace {

// Ends the statement running on pg (the server cancels it).
void Interrupt(PGconn* pg) {
  if (PGcancel* cancel = PQgetCancel(pg)) {
    char why[256];
    PQcancel(cancel, why, sizeof why);
    PQfreeCancel(cancel);
  }
}

// A name as the server stores it: an unquoted word folded to lower case.
std::string StoredName(const std::string& text, const SqlToken& t) {
  const std::string s = text.substr(t.begin, t.end - t.begin);
  if (t.kind == SqlToken::QuotedName && s.size() >= 2) {
    std::string out;
    for (size_t k = 1; k + 1 < s.size(); ++k) {
      out += s[k];
      if (s[k] == '"') ++k;
    }
    return out;
  }
  return LowerAscii(s);
}

// The session's procedures whose entry is the autonomous one: schema, name, argument modes
// (empty where all are IN), and whether the schema is on the search path.
struct AutonomousProc {
  std::string schema, name, modes;
  bool onPath = false;
};

bool ReadAutonomousProcs(ErrorHandle* err, PGconn* pg, std::vector<AutonomousProc>& out) {
  PGresult* r =
      PQexec(pg,
             "SELECT n.nspname::text, p.proname::text, "
             "coalesce(pg_catalog.array_to_string(p.proargmodes, ''), ''), "
             "n.nspname = ANY (pg_catalog.current_schemas(false)) "
             "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
             "WHERE p.prokind = 'p' AND p.prosrc LIKE '%qoci.autonomous\\_entry(%'");
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    FailResult(err, r, false);
    PQclear(r);
    return false;
  }
  for (int row = 0; row < PQntuples(r); ++row)
    out.push_back({PQgetvalue(r, row, 0), PQgetvalue(r, row, 1), PQgetvalue(r, row, 2),
                   std::strcmp(PQgetvalue(r, row, 3), "t") == 0});
  PQclear(r);
  return true;
}

// Whether the backend a waits for a lock that the backend pg holds: pg waits for the client,
// which waits for a, so neither would ever go on.
bool WaitsForBlock(PGconn* pg, PGconn* a) {
  const std::string pid = std::to_string(PQbackendPID(a));
  const char* values[] = {pid.c_str()};
  PGresult* r = PQexecParams(
      pg, "SELECT pg_catalog.pg_backend_pid() = ANY (pg_catalog.pg_blocking_pids($1::integer))", 1,
      nullptr, values, nullptr, nullptr, 0);
  const bool waits = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                     std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
  PQclear(r);
  return waits;
}

}  // namespace

int AutonomousCallsMarked(ErrorHandle* err, PGconn* pg, const std::string& body,
                          std::string& marked) {
  if (body.find("CALL ") == std::string::npos) return 0;
  const size_t from = body.rfind("#variable_conflict", 0) == 0 ? body.find(' ', 20) : 0;
  if (from == std::string::npos) return 0;
  const std::string text = body.substr(from);
  std::vector<SqlToken> all;
  size_t bad = 0;
  if (!TokenizeSql(text, all, bad)) return 0;
  std::vector<SqlToken> t;
  for (const SqlToken& x : all)
    if (x.kind != SqlToken::Space && x.kind != SqlToken::Comment) t.push_back(x);
  auto word = [&](size_t k) {
    return k < t.size() && t[k].kind == SqlToken::Word
               ? UpperAscii(text.substr(t[k].begin, t[k].end - t[k].begin))
               : std::string();
  };
  auto is = [&](size_t k, const char* what) {
    return k < t.size() && text.compare(t[k].begin, t[k].end - t[k].begin, what) == 0;
  };
  auto name = [&](size_t k) {
    return k < t.size() && (t[k].kind == SqlToken::Word || t[k].kind == SqlToken::QuotedName);
  };
  struct Call {
    size_t at, stop;  // CALL and its ';'
    std::string qualifier, callee;
    size_t open = 0, close = 0;  // its parentheses, none where both are 0
  };
  std::vector<Call> calls;
  for (size_t k = 0; k + 2 < t.size(); ++k) {
    if (word(k) != "CALL" || !name(k + 1)) continue;
    const std::string before = k == 0 ? std::string() : word(k - 1);
    if (k > 0 && !is(k - 1, ";") && before != "BEGIN" && before != "THEN" && before != "ELSE" &&
        before != "LOOP" && !is(k - 1, ">>") && !is(k - 1, ">"))
      continue;
    Call c{k, 0, "", StoredName(text, t[k + 1])};
    size_t j = k + 2;
    if (is(j, ".") && name(j + 1)) {
      c.qualifier = c.callee;
      c.callee = StoredName(text, t[j + 1]);
      j += 2;
    }
    if (is(j, "(")) {
      c.open = j;
      for (int depth = 0; j < t.size(); ++j) {
        depth += is(j, "(") ? 1 : is(j, ")") ? -1 : 0;
        if (depth == 0) break;
      }
      c.close = j++;
    }
    if (!is(j, ";")) continue;
    c.stop = j;
    calls.push_back(c);
  }
  if (calls.empty()) return 0;
  std::vector<AutonomousProc> procs;
  if (!ReadAutonomousProcs(err, pg, procs)) return -1;
  marked = body;
  int made = 0;
  for (auto c = calls.rbegin(); c != calls.rend(); ++c) {
    const AutonomousProc* target = nullptr;
    for (const AutonomousProc& p : procs)
      if (p.name == c->callee && (c->qualifier.empty() ? p.onPath : p.schema == c->qualifier))
        target = &p;
    // OUT arguments would have to come back into the block: the entry refuses such a call.
    if (target == nullptr || target->modes.find_first_not_of('i') != std::string::npos) continue;
    // callee, then a name ('' by place) and a value per argument
    std::string items =
        SqlLiteral(SqlIdentifier(target->schema) + "." + SqlIdentifier(target->name));
    bool plain = true;
    if (c->close != 0 && c->close > c->open + 1) {
      size_t first = c->open + 1;
      for (size_t j = first, depth = 0; j <= c->close; ++j) {
        if (is(j, "(")) ++depth;
        if (is(j, ")") && j != c->close) --depth;
        if (j != c->close && (depth != 0 || !is(j, ","))) continue;
        std::string argName;
        size_t value = first;
        if (t[first].kind == SqlToken::Word && is(first + 1, "=>")) {
          argName = LowerAscii(text.substr(t[first].begin, t[first].end - t[first].begin));
          value = first + 2;
        }
        if (value >= j) plain = false;
        if (!plain) break;
        items += ", " + SqlLiteral(argName) + ", (" +
                 text.substr(t[value].begin, t[j - 1].end - t[value].begin) + ")::text";
        first = j + 1;
      }
    }
    if (!plain) continue;
    const std::string replacement = "PERFORM pg_catalog.set_config('qoci.autonomous_call', ARRAY[" +
                                    items + "]::text[]::text, false); RAISE NOTICE '" +
                                    kAutonomousMark + "';";
    marked.replace(from + t[c->at].begin, t[c->stop].end - t[c->at].begin, replacement);
    ++made;
  }
  return made > 0 ? 1 : 0;
}

PGresult* CallLeavingTailOpen(PGconn* pg, const std::string& call, int n, const Oid* types,
                              const char* const* values, const int* lengths, const int* formats,
                              bool& sent, bool& untouched, const std::function<bool()>& wait) {
  const char* const kUntouched = "SELECT pg_catalog.pg_current_xact_id_if_assigned() IS NULL";
  untouched = false;
  sent = PQenterPipelineMode(pg) != 0;
  if (!sent) return nullptr;
  sent = PQsendQueryParams(pg, call.c_str(), n, types, values, lengths, formats, 0) != 0 &&
         PQsendQueryParams(pg, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) != 0 &&
         PQsendQueryParams(pg, kUntouched, 0, nullptr, nullptr, nullptr, nullptr, 0) != 0;
  PQpipelineSync(pg);
  // The CALL's result, the BEGIN's and the check's (both aborted where the CALL failed), each
  // followed by a null, then the Sync's.
  PGresult* first = nullptr;
  for (int results = 0, nulls = 0; nulls <= 3;) {
    if (wait && !wait()) break;
    PGresult* r = PQgetResult(pg);
    if (r == nullptr) {
      ++nulls;
      continue;
    }
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_PIPELINE_SYNC) {
      PQclear(r);
      break;
    }
    if (++results == 3)
      untouched = status == PGRES_TUPLES_OK && PQntuples(r) == 1 &&
                  std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
    if (first == nullptr)
      first = r;
    else
      PQclear(r);
  }
  PQexitPipelineMode(pg);
  return first;
}

sword RunAutonomousCall(SvcCtx* svc, ErrorHandle* err, PGconn* pg) {
  // callee, then (name, value) per argument, as the block left them
  std::vector<std::optional<std::string>> items;
  PGresult* r = PQexec(pg,
                       "SELECT u FROM pg_catalog.unnest(pg_catalog.current_setting("
                       "'qoci.autonomous_call')::text[]) u");
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int row = 0; row < PQntuples(r); ++row)
      items.push_back(PQgetisnull(r, row, 0) ? std::nullopt
                                             : std::optional<std::string>(PQgetvalue(r, row, 0)));
  PQclear(r);
  ExecSimple(nullptr, pg, "SELECT pg_catalog.set_config('qoci.autonomous_call', '', false)");
  if (items.empty() || items.size() % 2 == 0 || !items[0])
    return Fail(err, kOraUnimplemented, "unimplemented feature: the autonomous call not found");
  std::string call = "CALL " + *items[0] + "(";
  std::vector<const char*> values;
  for (size_t k = 1; k + 1 < items.size(); k += 2) {
    if (k > 1) call += ", ";
    // the names are words of the block's text, written there as the server reads them
    if (items[k] && !items[k]->empty()) call += *items[k] + " => ";
    call += "$" + std::to_string(values.size() + 1);
    values.push_back(items[k + 1] ? items[k + 1]->c_str() : nullptr);
  }
  call += ")";
  return RunOnSecondBackend(svc, err, pg, call, static_cast<int>(values.size()), nullptr,
                            values.data(), nullptr, nullptr);
}

void CarryState(PGconn* from, PGconn* to, bool settings) {
  PGresult* r = PQexec(from, "SELECT qoci.autonomous_state()::text");
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && !PQgetisnull(r, 0, 0)) {
    const char* values[] = {PQgetvalue(r, 0, 0), settings ? "t" : "f"};
    PQclear(PQexecParams(to, "SELECT qoci.take_autonomous_state($1::jsonb, $2::boolean)", 2,
                         nullptr, values, nullptr, nullptr, 0));
  }
  PQclear(r);
}

namespace {

std::string JsonText(const char* s) {
  std::string out = "\"";
  for (const char* c = s; *c != '\0'; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u == '"' || u == '\\') {
      out += '\\';
      out += *c;
    } else if (u < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", u);
      out += code;
    } else {
      out += *c;
    }
  }
  return out + "\"";
}

// What a call made apart ended with: its first row as a JSON object by column (a procedure's
// OUT parameters, a function's value), or the server's state and words of its error.
struct CallOutcome {
  std::string answer = "{}";
  std::string state, message;
};

// Makes call on the second backend a as a transaction of its own: committed where the routine
// ended it, ORA-06519 where it left work (undone). caller: the block's backend where it waits
// idle for the call, watched for holding a row the call waits for (ORA-00060); null where the
// caller's backend is busy (it watches for that itself).
sword CallApart(ErrorHandle* err, PGconn* a, PGconn* caller, const std::string& call, int n,
                const Oid* types, const char* const* values, const int* lengths, const int* formats,
                CallOutcome& outcome) {
  if (ExecSimple(err, a, "SELECT pg_catalog.set_config('qoci.autonomous', 'ready', false)") !=
      OCI_SUCCESS) {
    outcome.state = "O3113";
    outcome.message = "end-of-file on communication channel";
    return OCI_ERROR;
  }
  // Waiting for a row the block's transaction holds is a deadlock of the two transactions, as
  // Oracle reports it: the call is cancelled.
  bool deadlock = false, lost = false;
  auto readable = [&] {
    while (PQisBusy(a)) {
      pollfd fd{PQsocket(a), POLLIN, 0};
      const int ready = poll(&fd, 1, 200);
      if (ready < 0 && errno != EINTR) {
        lost = true;
        return false;
      }
      if (ready == 0 && !deadlock && caller != nullptr && WaitsForBlock(caller, a)) {
        deadlock = true;
        Interrupt(a);
      }
      if (PQconsumeInput(a) == 0) return false;
    }
    return true;
  };
  bool sent = false, untouched = false;
  PGresult* first =
      CallLeavingTailOpen(a, call, n, types, values, lengths, formats, sent, untouched, readable);
  if (lost) {
    // The wait failed with the call still out: it is ended and its results read, so that the
    // backend leaves pipeline mode for the next call. Only what has come within a bound is
    // read, never waited for without one (a cancel that does not take would hold the caller
    // for as long as the call runs): a backend still out, the owner drops.
    Interrupt(a);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (PQpipelineStatus(a) != PQ_PIPELINE_OFF && PQstatus(a) == CONNECTION_OK) {
      if (PQisBusy(a)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{PQsocket(a), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 100))) < 0 &&
            errno != EINTR)
          break;
        if (PQconsumeInput(a) == 0) break;
        continue;
      }
      PGresult* r = PQgetResult(a);
      const bool sync = r != nullptr && PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync || (r == nullptr && !PQisBusy(a))) PQexitPipelineMode(a);
    }
    PQclear(first);
    first = nullptr;
    sent = false;
  }
  TakeTransactionMark(a);
  sword rc = OCI_SUCCESS;
  const ExecStatusType status = first == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(first);
  auto failed = [&](sb4 code, const char* text) {
    outcome.state = "O" + std::to_string(10000 + code).substr(1);
    outcome.message = text;
    return Fail(err, code, text);
  };
  if (deadlock && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    rc = failed(kOraDeadlock, "deadlock detected while waiting for resource");
  } else if (!sent || first == nullptr) {
    rc = failed(kOraEndOfChannel, "end-of-file on communication channel");
  } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const char* state = PQresultErrorField(first, PG_DIAG_SQLSTATE);
    const char* message = PQresultErrorField(first, PG_DIAG_MESSAGE_PRIMARY);
    outcome.state = state != nullptr ? state : "XX000";
    outcome.message = message != nullptr ? message : "";
    rc = FailResult(err, first, false, &call, a);
  } else if (!untouched) {
    // work left pending at its end: undone, and the caller told
    ExecSimple(nullptr, a, "ROLLBACK");
    rc = failed(kOraAutonomousPending, "active autonomous transaction detected and rolled back");
  } else if (status == PGRES_TUPLES_OK && PQntuples(first) > 0) {
    outcome.answer = "{";
    for (int c = 0; c < PQnfields(first); ++c)
      outcome.answer +=
          (c > 0 ? ", " : "") + JsonText(PQfname(first, c)) + ": " +
          (PQgetisnull(first, 0, c) ? std::string("null") : JsonText(PQgetvalue(first, 0, c)));
    outcome.answer += "}";
  }
  PQclear(first);
  if (PQpipelineStatus(a) != PQ_PIPELINE_OFF) return rc;
  if (PQtransactionStatus(a) != PQTRANS_IDLE) ExecSimple(nullptr, a, lost ? "ROLLBACK" : "COMMIT");
  ExecSimple(nullptr, a, "SELECT pg_catalog.set_config('qoci.autonomous', '', false)");
  return rc;
}

// The statement the calling thread runs: a call a routine of its session asks for while it
// runs is made with its login.
struct Serving {
  SvcCtx* svc = nullptr;
  Connection* conn = nullptr;
  const PGconn* pg = nullptr;
  const RewrittenSql* rw = nullptr;
};
thread_local Serving serving;

// The seal of text with the session's key (hex): HMAC-SHA-256 over the label ("ask" or
// "slice", so that a seal of one kind never passes for the other), ':' and the text, as the
// compatibility schema makes it (qoci.ask_seal); empty where the key is not one.
std::string SealOf(const std::string& key, const char* label, const std::string& text) {
  if (key.size() != 64) return {};
  unsigned char keyBytes[32];
  for (size_t k = 0; k < key.size(); k += 2) {
    unsigned v = 0;
    if (std::from_chars(key.data() + k, key.data() + k + 2, v, 16).ptr != key.data() + k + 2)
      return {};
    keyBytes[k / 2] = static_cast<unsigned char>(v);
  }
  const std::string sealed = std::string(label) + ":" + text;
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (HMAC(EVP_sha256(), keyBytes, sizeof keyBytes,
           reinterpret_cast<const unsigned char*>(sealed.data()), sealed.size(), mac,
           &n) == nullptr)
    return {};
  std::string hex(2 * n, '\0');
  for (unsigned int k = 0; k < n; ++k) std::snprintf(hex.data() + 2 * k, 3, "%02x", mac[k]);
  return hex;
}

// Hands the answer (pid, token, answer, code, message) to a caller whose transaction keeps
// its snapshot: slice by slice in the text of a's statements, each waiting until the caller
// has taken it (qoci.autonomous_answer_slices). Each slice names a's backend and is sealed with
// the session's key, so the caller takes it from no other session.
void AnswerApart(PGconn* pg, PGconn* a, const char* const* answer, const std::string& key) {
  PGresult* r =
      PQexecParams(a, "SELECT slice FROM qoci.autonomous_answer_slices($1, $2::jsonb, $3, $4)", 4,
                   nullptr, answer + 1, nullptr, nullptr, 0);
  bool sent = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  const int slices = sent ? PQntuples(r) : 0;
  for (int k = 0; k < slices && sent; ++k) {
    const std::string slice = std::to_string(k + 1);
    const std::string mark = std::string(answer[1]) + ":" + slice;
    const std::string shown = mark + ":" + std::to_string(slices) + ":" +
                              std::to_string(PQbackendPID(a)) + ":" + PQgetvalue(r, k, 0);
    const std::string seal = SealOf(key, "slice", std::string(answer[0]) + ":" + shown);
    if (seal.empty()) {
      sent = false;
      break;
    }
    const std::string text =
        "/*qoci:" + shown + ":" + seal + "*/ SELECT qoci.autonomous_slice_sent($1::integer, $2)";
    const char* values[] = {answer[0], mark.c_str()};
    PGresult* taken = PQexecParams(a, text.c_str(), 2, nullptr, values, nullptr, nullptr, 0);
    sent = PQresultStatus(taken) == PGRES_TUPLES_OK && PQntuples(taken) == 1 &&
           std::strcmp(PQgetvalue(taken, 0, 0), "t") == 0;
    PQclear(taken);
  }
  PQclear(r);
  if (!sent) Interrupt(pg);
}

// The backends whose statement was ended for an ask without the entry's seal, until the error
// it ended with is read.
std::mutex refusedLock;
std::set<const PGconn*> refused;

void RefuseAsk(PGconn* pg) {
  {
    std::lock_guard guard(refusedLock);
    refused.insert(pg);
  }
  Interrupt(pg);
}

// A backend whose call could not be ended cleanly serves no other: the next call opens anew.
// True where a was dropped.
bool DroppedIfStuck(Connection& conn, PGconn* a) {
  if (PQpipelineStatus(a) == PQ_PIPELINE_OFF && PQstatus(a) == CONNECTION_OK) return false;
  conn.KeepAutonomous(nullptr);
  return true;
}

// The routine asked for is a block's own (made in the temporary schema): the name after CALL.
std::string CalledOwnRoutine(const std::string& call) {
  const std::string from = "*/ CALL pg_temp.";
  const size_t at = call.find(from);
  if (at == std::string::npos) return {};
  std::string name = call.substr(at + from.size(), call.find('(', at) - at - from.size());
  if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
  return name;
}

}  // namespace

AutonomousServing::AutonomousServing(SvcCtx* svc, Connection& conn, const RewrittenSql* rw)
    : savedSvc_(serving.svc), savedConn_(serving.conn), savedPg_(serving.pg), savedRw_(serving.rw) {
  serving = {svc, &conn, conn.pg(), rw};
  ForgetRefusedAsk(conn.pg());
}

AutonomousServing::~AutonomousServing() {
  // A refusal whose cancel came too late to end the statement is not a later statement's.
  ForgetRefusedAsk(serving.pg);
  serving = {savedSvc_, savedConn_, savedPg_, savedRw_};
}

bool TakeRefusedAsk(const PGconn* pg) {
  std::lock_guard guard(refusedLock);
  return refused.erase(pg) != 0;
}

void ForgetRefusedAsk(const PGconn* pg) {
  std::lock_guard guard(refusedLock);
  refused.erase(pg);
}

bool AskSealed(const std::string& key, int pid, long long last, const char* asked, const char* seal,
               long long& number) {
  if (asked == nullptr || seal == nullptr) return false;
  const char* space = std::strchr(seal, ' ');
  if (space == nullptr) return false;
  const auto read = std::from_chars(seal, space, number);
  if (read.ec != std::errc() || read.ptr != space || number <= last) return false;
  const std::string hex =
      SealOf(key, "ask", std::to_string(pid) + ":" + std::string(seal, space) + ":" + asked);
  return !hex.empty() && std::strlen(space + 1) == hex.size() &&
         CRYPTO_memcmp(hex.data(), space + 1, hex.size()) == 0;
}

void ServeAutonomousCall(Connection& conn, PGconn* pg, const char* asked, const char* seal) {
  // Any routine can raise a notice, one running with another owner's rights too: only what the
  // entry sealed with this backend's key, and never again, is run.
  long long number = 0;
  if (!AskSealed(conn.askKey, PQbackendPID(pg), conn.lastAsk, asked, seal, number))
    return RefuseAsk(pg);
  conn.lastAsk = number;
  PGconn* a = conn.autonomous != nullptr && PQstatus(conn.autonomous) == CONNECTION_OK
                  ? conn.autonomous
                  : nullptr;
  if (a == nullptr && serving.svc != nullptr && serving.pg == pg)
    a = AutonomousBackend(serving.svc, nullptr, conn);
  // The routine waits for an answer that cannot come: its statement is ended instead.
  if (a == nullptr) return Interrupt(pg);
  if (PQtransactionStatus(a) != PQTRANS_IDLE) ExecSimple(nullptr, a, "ROLLBACK");
  // apart, token, call, then the arguments' values; the caller's state taken
  std::vector<std::optional<std::string>> items;
  const char* ask[] = {asked};
  PGresult* r = PQexecParams(a, "SELECT v FROM qoci.autonomous_prepare($1::jsonb)", 1, nullptr, ask,
                             nullptr, nullptr, 0);
  const bool prepared = PQresultStatus(r) == PGRES_TUPLES_OK;
  if (prepared)
    for (int row = 0; row < PQntuples(r); ++row)
      items.push_back(PQgetisnull(r, row, 0) ? std::nullopt
                                             : std::optional<std::string>(PQgetvalue(r, row, 0)));
  PQclear(r);
  // No rows: the caller gave the ask up before it could be claimed (its wait ended, and what
  // it runs now is no longer this ask's): nothing is run, nothing is interrupted.
  if (prepared && items.empty()) return;
  // The claim is kept until the answer is given: till then the caller waits, however long.
  struct Claim {
    Connection& conn;
    PGconn* a;
    std::string ticket;
    ~Claim() {
      if (ticket.empty() || conn.autonomous != a || PQstatus(a) != CONNECTION_OK ||
          PQpipelineStatus(a) != PQ_PIPELINE_OFF)
        return;  // (a backend dropped took its claim with it)
      if (PQtransactionStatus(a) != PQTRANS_IDLE) ExecSimple(nullptr, a, "ROLLBACK");
      const char* values[] = {ticket.c_str()};
      PQclear(
          PQexecParams(a, "SELECT qoci.ask_served($1)", 1, nullptr, values, nullptr, nullptr, 0));
    }
  } claim{conn, a, items.size() > 1 && items[1] ? *items[1] : std::string()};
  if (items.size() < 3 || !items[0] || !items[1] || !items[2]) return Interrupt(pg);
  // The caller keeps its snapshot: the answer goes apart (the schema reads the ask's own key).
  const bool apart = *items[0] == "t";
  items.erase(items.begin());
  // A block's own procedure is made there from the client's own text of the statement.
  // (a function of its own transaction asks for the procedure named after it)
  if (std::string own = CalledOwnRoutine(*items[1]); !own.empty()) {
    if (own.rfind("qoci_auto_", 0) == 0) own.erase(0, 10);
    if (serving.rw == nullptr || serving.pg != pg || serving.rw->ownPrefix.empty() ||
        own.rfind(serving.rw->ownPrefix, 0) != 0)
      return Interrupt(pg);
    const std::string routines = TextArray(serving.rw->ownRoutines);
    const char* make[] = {serving.rw->ownPrefix.c_str(), routines.c_str()};
    r = PQexecParams(a, "SELECT qoci.make_routines($1, $2::text[])", 2, nullptr, make, nullptr,
                     nullptr, 0);
    const bool made = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (!made) return Interrupt(pg);
  }
  std::vector<const char*> values;
  for (size_t k = 2; k < items.size(); ++k)
    values.push_back(items[k] ? items[k]->c_str() : nullptr);
  CallOutcome outcome;
  CallApart(nullptr, a, nullptr, *items[1], static_cast<int>(values.size()), nullptr,
            values.empty() ? nullptr : values.data(), nullptr, nullptr, outcome);
  if (DroppedIfStuck(conn, a)) {
    // The caller hears the call's end through a fresh backend: a cancel alone, lost on its way
    // as the call's may have been, would leave it waiting without end.
    a = serving.svc != nullptr && serving.pg == pg ? AutonomousBackend(serving.svc, nullptr, conn)
                                                   : nullptr;
    if (a == nullptr) return Interrupt(pg);
    if (outcome.state.empty()) {
      outcome = {};
      outcome.state = "O3113";
      outcome.message = "end-of-file on communication channel";
    }
  }
  const std::string pid = std::to_string(PQbackendPID(pg));
  const char* answer[] = {pid.c_str(), items[0]->c_str(), outcome.answer.c_str(),
                          outcome.state.empty() ? nullptr : outcome.state.c_str(),
                          outcome.state.empty() ? nullptr : outcome.message.c_str()};
  if (apart) return AnswerApart(pg, a, answer, conn.askKey);
  r = PQexecParams(a, "SELECT qoci.autonomous_answer($1::integer, $2, $3::jsonb, $4, $5)", 5,
                   nullptr, answer, nullptr, nullptr, 0);
  const bool answered = PQresultStatus(r) == PGRES_TUPLES_OK;
  PQclear(r);
  if (!answered) Interrupt(pg);
}

sword RunOnSecondBackend(SvcCtx* svc, ErrorHandle* err, PGconn* pg, const std::string& call, int n,
                         const Oid* types, const char* const* values, const int* lengths,
                         const int* formats) {
  std::shared_ptr<Connection> conn = LiveConnection(svc);
  if (!conn) return Fail(err, kOraNotConnected, "not connected to ORACLE");
  PGconn* a = AutonomousBackend(svc, err, *conn);
  if (a == nullptr) return OCI_ERROR;
  if (PQtransactionStatus(a) != PQTRANS_IDLE) ExecSimple(nullptr, a, "ROLLBACK");
  // It runs in the caller's Oracle session: its settings, package variables and output buffer,
  // and what it leaves in the last two are the caller's.
  CarryState(pg, a, true);
  CallOutcome outcome;
  const sword rc = CallApart(err, a, pg, call, n, types, values, lengths, formats, outcome);
  if (!DroppedIfStuck(*conn, a)) CarryState(a, pg, false);
  return rc;
}

}  // namespace qoci
