#pragma once
// Statements Oracle refuses for what their tables hold, where the server would run them: found
// by asking the catalog about the tables a statement names, before it runs.
#include <libpq-fe.h>

#include <string>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// An INSERT … VALUES (…) or INSERT … SELECT without a column list that gives fewer values than
// its table has columns: the server would fill the rest with their defaults, Oracle refuses it.
bool InsertValuesTooFew(PGconn* pg, const std::string& callerText, const RewrittenSql& rw);

// CREATE INDEX over the very columns, in the same order, of an index the table has: Oracle
// refuses the second, where the server makes it.
bool IndexColumnsTaken(PGconn* pg, const std::string& callerText);

}  // namespace qoci
