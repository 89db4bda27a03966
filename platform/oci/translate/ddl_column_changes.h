#pragma once
// ALTER TABLE … MODIFY of columns: Oracle weighs each change against the table's rows before it
// makes it, and the server has no MODIFY clause of its own.
#include <libpq-fe.h>

#include <set>
#include <string>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// The server's ALTER TABLE for the changes of rw; a column of emptied changes its type from
// values that are all NULL, which no cast needs to carry.
std::string ColumnChangesSql(const RewrittenSql& rw, const std::set<std::string>& emptied);

// Checks the changes of rw against the table as it stands and gives the statement to run, or
// false with Oracle's error: a type changed under values (ORA-01439), a number's precision or
// scale decreased under values (ORA-01440), a length below a value's (ORA-01441), NOT NULL of a
// NOT NULL column (ORA-01442) or over NULLs (ORA-02296), NULL of a nullable column (ORA-01451).
bool CheckColumnChanges(PGconn* pg, const RewrittenSql& rw, std::string& sql, int& code,
                        std::string& text);

}  // namespace qoci
