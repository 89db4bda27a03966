#pragma once
// ORA-12899 names the column, its value's length and its maximum; the server's error gives only
// the maximum.
#include <libpq-fe.h>

#include <functional>
#include <string>

namespace qoci {

// After INSERT, UPDATE or MERGE failed for a value too long: an UPDATE that sets single columns
// and reads no other row has its new values measured against their columns' lengths in one query
// (through run, with its paramCount values), alone where they read no row, else over the rows
// its condition selects; any other statement, or one whose values that finds no fault in, runs
// once more over a private copy of its table whose columns take any length, holding the rows the
// statement reads (for an UPDATE … WHERE that reads no other row, only those its condition
// selects),
// and gives Oracle's text for the first value too long: value too large for column
// "OWNER"."TABLE"."COLUMN" (actual: n, maximum: m), lengths in characters. Empty when it cannot
// tell (a table named with its schema, a value made too long by a trigger, ...). Nothing of the
// copy or of the run stays.
std::string DescribeValueTooLarge(PGconn* pg, const std::string& sql, int paramCount,
                                  const std::function<PGresult*(const std::string&)>& run);

}  // namespace qoci
