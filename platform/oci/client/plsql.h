#pragma once
// PL/SQL blocks and stored units on PL/pgSQL: the routine that runs a translated block, and
// the errors a unit or block that does not compile gives.
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

// The PostgreSQL type of a block parameter bound with the external type dty; a PL/SQL table
// is an array of it.
std::string PlsqlParamType(ub2 dty, bool table);

// The temporary routine that runs a translated block: its CREATE text and the SELECT that calls
// it with $1… in the order of the parameters.
struct BlockRoutine {
  std::string create, call;
  std::vector<std::string> types;
  std::vector<bool> out;
};
// types[k] is the type of parameter k+1, out[k] true for an INOUT one. A procedure is CALLed:
// it may end the transaction it runs in.
BlockRoutine MakeBlockRoutine(const std::string& body, const std::vector<std::string>& types,
                              const std::vector<bool>& out, bool procedure = false);

// The body of a block whose COMMIT and ROLLBACK marks the server can carry out where the block
// reaches them (none stands inside a block with handlers, no explicit cursor is open across
// them), with the marks made the server's own statements; empty where it has no marks or
// cannot.
std::string TransactionBlockBody(const std::string& body);

// The body with each COMMIT or ROLLBACK mark that is the last statement a block's handlers
// guard (of one such block) moved after that block's END, where the server can carry it out:
// it is reached there only where the block's statements ran to it without an error.
std::string GuardedMarksMoved(const std::string& body);

// The body with each scrolling cursor that stays open across a COMMIT or ROLLBACK mark between
// its OPEN and its CLOSE (in one statement list) read through a cursor loop, whose rows the
// server keeps past the end of a transaction, as Oracle keeps an open cursor's; any other
// cursor or cursor variable open across a mark reads a table of its rows made at its OPEN
// through a cursor WITH HOLD, made again after a ROLLBACK that would drop it.
std::string CursorsHeldAcrossMarks(const std::string& body);

// The rows the session's transaction has written to the user's tables so far, as a query.
inline constexpr const char* kTransactionWrites =
    "SELECT coalesce(pg_catalog.sum(n_tup_ins + n_tup_upd + n_tup_del), 0) "
    "FROM pg_catalog.pg_stat_xact_user_tables WHERE schemaname <> 'qoci'";

// The body with each COMMIT or ROLLBACK mark telling the rows written when it is reached, for
// a block whose marks the client carries out when it is done: work after the last one would
// end with it.
std::string MarksCountingWrites(const std::string& body);

// A block parted at the first COMMIT or ROLLBACK it reaches: the first run goes up to it and
// leaves the values of the block's variables and of its params parameters in the session
// setting qoci.carried (left empty where it ends before any); the rest starts from those values
// after the mark. Where the first mark is a statement of the outermost block, the rest is what
// follows it; where marks stand inside IFs, CASEs, loops (plain, WHILE, counting FOR, over a
// query or a declared cursor, whose rows from the mark's pass on are carried too), inner blocks
// or handlers, the values start with the number of the mark reached (marks[n - 1] tells which
// end it is) and the rest goes straight to it. False where the block cannot be parted so (a
// mark among a handler's guarded statements, a locking query's loop, a name declared twice…).
struct BlockParts {
  std::string first, rest;
  TransactionMark mark = TransactionMark::None;
  std::vector<TransactionMark> marks;  // by number, where the values start with one
};
bool PartAtFirstEnd(const std::string& body, size_t params, BlockParts& parts);
// Split so at each mark it reaches, the rest too: every COMMIT, ROLLBACK and call of a
// routine of its own transaction (kAutonomousMark) is left to the client, which runs the rest
// again from each. False where the block cannot be parted so.
bool SplitAtEveryMark(const std::string& body, size_t params, BlockParts& split);
// A block's call of a routine that runs as a transaction of its own, as a statement of the
// block: "RAISE NOTICE '<this>';" after the call's routine and arguments were put in the session
// setting qoci.autonomous_call.
inline constexpr const char* kAutonomousMark = "qoci: autonomous call";
// The notice of a routine of its own transaction reached inside a routine or block that the
// client cannot split at the call: it waits while the client makes its call
// (qoci.autonomous_entry(text[])).
inline constexpr const char* kAutonomousAsk = "qoci: autonomous ask";

// The body of a block that stops where it first reaches a COMMIT or ROLLBACK, with the error
// kReachedCommit or kReachedRollback (its work undone), for a body TransactionBlockBody takes:
// no handler stands around them. A block run inside work pending from before it tries it first,
// so that the session's transaction is ended only where the block truly ends it.
std::string FirstTransactionEndProbe(const std::string& body);
inline constexpr const char* kReachedCommit = "qoci: the block reached a commit";
inline constexpr const char* kReachedRollback = "qoci: the block reached a rollback";

// The COMMIT or ROLLBACK a block's body starts with (its outermost block's first statement),
// which the client carries out before the block runs: work pending from before the block is
// ended there, as Oracle ends it, before the rest of the block reads the data. body loses it.
TransactionMark LeadingTransactionEnd(std::string& body);

// Where a routine body starts: after this dollar quote.
inline constexpr const char* kBlockTag = "$qoci_block$";
inline constexpr const char* kUnitTag = "$qoci_body$";

// "line L, column C:" and the server's text, from a routine the server would not compile; the
// line counts from the body that tag opens in sql.
std::string CompileErrorText(const PGresult* res, const std::string& sql, const char* tag);

}  // namespace qoci
