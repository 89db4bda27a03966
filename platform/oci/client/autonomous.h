#pragma once
// Stored procedures that run as transactions of their own: a block's calls of them are split
// out of the block (plsql.h, kAutonomousMark), and a call reached where nothing can be split (in
// another routine, a package, a block's own procedure) asks for itself while its session waits
// (kAutonomousAsk); the client makes either on the session's second backend, which it logs on
// with the login it already holds.
#include <libpq-fe.h>

#include <functional>
#include <string>

#include "platform/oci/client/oci_internal.h"
#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// The body with each statement that CALLs such a procedure (the catalog tells which) made a
// mark: the callee and its arguments' values go to the setting qoci.autonomous_call, then the
// mark. 1 where it marked some, 0 where the body calls none, -1 with the error recorded.
int AutonomousCallsMarked(ErrorHandle* err, PGconn* pg, const std::string& body,
                          std::string& marked);

// Sends call (one CALL, with its parameters as libpq takes them), then BEGIN and a check whether
// the transaction so left open has written, in one pipeline: the server commits the CALL's own
// transactions where it ends them, and what it did after its last end stays open. Gives the
// CALL's result (null where nothing came); sent: false where the pipeline could not be used;
// untouched: the open transaction wrote nothing. wait, where given, is called before each
// result is read; false from it stops the reading.
PGresult* CallLeavingTailOpen(PGconn* pg, const std::string& call, int n, const Oid* types,
                              const char* const* values, const int* lengths, const int* formats,
                              bool& sent, bool& untouched,
                              const std::function<bool()>& wait = nullptr);

// Makes the call a block left in qoci.autonomous_call (pg: the block's backend) on the
// session's second backend, as a transaction of its own.
sword RunAutonomousCall(SvcCtx* svc, ErrorHandle* err, PGconn* pg);

// Runs call (one CALL of such a procedure, with its parameters as libpq takes them) on the
// session's second backend as a transaction of its own: committed where the procedure ended
// it, ORA-06519 where it left work (undone), ORA-00060 where it waits for a row the block's
// backend pg holds.
sword RunOnSecondBackend(SvcCtx* svc, ErrorHandle* err, PGconn* pg, const std::string& call, int n,
                         const Oid* types, const char* const* values, const int* lengths,
                         const int* formats);

// The package variables' values and DBMS_OUTPUT's buffer of the backend from given to the
// backend to, and where settings is asked the settings ALTER SESSION left there as well.
void CarryState(PGconn* from, PGconn* to, bool settings);

// While it lives, a call that a routine running on conn's backend asks for
// (qoci.autonomous_entry) is made with the login of svc where the second backend is not open
// yet; a block's own procedure asked for is made there from the statement's own text (rw, null
// where it has none).
class AutonomousServing {
 public:
  AutonomousServing(SvcCtx* svc, Connection& conn, const RewrittenSql* rw = nullptr);
  ~AutonomousServing();
  AutonomousServing(const AutonomousServing&) = delete;
  AutonomousServing& operator=(const AutonomousServing&) = delete;

 private:
  SvcCtx* savedSvc_;
  Connection* savedConn_;
  const PGconn* savedPg_;
  const RewrittenSql* savedRw_;
};

// Whether seal (the notice's hint: "<number> <digest>") is the seal of the ask asked that the
// backend pid's entry made with key, with a number past the last ask served; the number read.
bool AskSealed(const std::string& key, int pid, long long last, const char* asked, const char* seal,
               long long& number);

// Serves the call a routine running on conn's backend pg asks for (asked: the notice's
// detail, seal: its hint): made on the second backend, its answer left where the routine waits
// for it. An ask without the seal of the entry is refused with nothing run; where a sealed one
// cannot be made, the routine's statement is cancelled rather than left waiting.
void ServeAutonomousCall(Connection& conn, PGconn* pg, const char* asked, const char* seal);

// Whether the last cancel of the backend pg came from an ask that was refused (taken), whatever
// statement it met: one the library serves, or a COMMIT whose deferred trigger asked.
bool TakeRefusedAsk(const PGconn* pg);
// The backend pg goes: a refusal noted for it is dropped (another may take its address).
void ForgetRefusedAsk(const PGconn* pg);

}  // namespace qoci
