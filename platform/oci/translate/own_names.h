#pragma once
// The session user's own name before a name (SCOTT.EMP): Oracle's schema of the user. A user
// without a schema of the server's own keeps its objects in the shared schema, which the search
// path finds without a qualifier.
#include <libpq-fe.h>

#include <string>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// The text with each qualifier that names the user (as libpq logged on) blanked, the dot too,
// so that every offset of the text stays; empty where there is none. Without ofTwoParts only
// those before a name of three parts (SCOTT.PKG.F).
std::string OwnNamesUnqualified(const std::string& text, const std::string& user,
                                bool ofTwoParts);

// Once per prepared text: where it names the session user before a package's item, or before
// any name while the user has no schema of the server's own, callerText loses those qualifiers
// and rw becomes its rewrite.
// True when rw changed; false with error set when the text without them is refused.
bool ConvertOwnNames(PGconn* pg, std::string& callerText, RewrittenSql& rw, SqlRewriteError& error);

}  // namespace qoci
