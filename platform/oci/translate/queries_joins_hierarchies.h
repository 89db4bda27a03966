#pragma once
// Oracle query shapes that PostgreSQL has no words for, restated in a form it has before the
// token rewrite runs: "(+)" outer joins as LEFT JOINs, CONNECT BY hierarchies as recursive
// queries that give Oracle's depth-first order, and ROWNUM of a grouped query as a query of the
// numbered rows. A shape whose meaning the restatement cannot keep is refused, never run with
// another meaning.
#include <string>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// Rewrites every such query block of text in place; false with the error to report. changed
// says whether the text is now another one (offsets in it no longer match the caller's).
bool ReshapeQueries(std::string& text, bool& changed, SqlRewriteError& error);

}  // namespace qoci
