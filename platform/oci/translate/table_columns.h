#pragma once
// The ROWID column this library adds to its tables must not count where Oracle's is hidden: a
// NATURAL JOIN goes USING the columns the tables share besides it, and a * that DISTINCT, a set
// operation, INSERT or CREATE TABLE read lists the tables' columns without it.
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// The columns and their types of the tables named, those the server knows.
TableColumns LookUpTableColumns(PGconn* pg, const std::vector<std::string>& tables);

// The texts as a text array's literal (given as a parameter's value).
std::string TextArray(const std::vector<std::string>& names);

// Looks up the columns of the tables rw.columnTables names, once per prepared text; rw becomes
// the rewrite that uses them. True when rw changed; false with error set when the statement is
// refused once its tables' columns are known (a column of a NATURAL join qualified).
bool ConvertWithTableColumns(PGconn* pg, const std::string& callerText, RewrittenSql& rw,
                             SqlRewriteError& error);

// Whether the statement sorts text: where that rests on its key columns' types, the catalog
// is asked for them.
bool SortsText(PGconn* pg, const std::string& callerText, const RewrittenSql& rw);
// The session's NLS_SORT, empty when it is binary.
std::string SessionSort(PGconn* pg);
// A statement under the session's linguistic sort (RUSSIAN): 0 when it sorts no text, 1 with sql
// sorting its text keys by the sort's keys, 2 when the stand-in cannot sort it so.
int SortedByLanguage(PGconn* pg, const std::string& callerText, const RewrittenSql& rw,
                     const std::string& sort, std::string& sql);

}  // namespace qoci
