#pragma once
// Session statements of the direct set that have no PostgreSQL text of the same shape.
#include <string>
#include <vector>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// True when the tokens are one of these statements; out then holds what runs instead.
bool RewriteSessionSql(const std::string& text, const std::vector<SqlToken>& tokens,
                       RewrittenSql& out);

}  // namespace qoci
