#pragma once
// Text given to a CLOB column, as Oracle converts it: an INSERT's or UPDATE's values for the
// CLOB columns of its table become large objects.
#include <libpq-fe.h>

#include <string>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// Looks up the CLOB columns of the statement's target once per prepared text; when there are
// any, rw becomes the rewrite that converts their values. True when rw changed.
bool ConvertTextForClobs(PGconn* pg, const std::string& callerText, RewrittenSql& rw);

}  // namespace qoci
