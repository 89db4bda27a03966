#pragma once
// Stored procedures that run as transactions of their own: a block's calls of them are parted
// out of the block (plsql.h, kAutonomousMark) and made by the client on the session's second
// backend, which it logs on with the login it already holds.
#include <libpq-fe.h>

#include <functional>
#include <string>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

// The body with each statement that CALLs such a procedure (the catalog tells which) made a
// mark: the callee and its arguments' values go to the setting qoci.autonomous_call, then the
// mark. 1 where it marked some, 0 where the body calls none, -1 with the error recorded.
int AutonomousCallsMarked(ErrorHandle* err, PGconn* pg, const std::string& body,
                          std::string& marked);

// The session's settings as ALTER SESSION left them on pg (NLS formats, language, sort, time
// zone, schema), given to the second backend a: what runs there runs in the same Oracle
// session. One that a will not take keeps its value there.
void CopySessionSettings(PGconn* pg, PGconn* a);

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

}  // namespace qoci
