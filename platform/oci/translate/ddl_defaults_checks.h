#pragma once
// The Oracle texts of a table's column defaults and check conditions, kept as written so that
// the dictionary gives them back (the server would show its own rewritten form).
#include <string>
#include <vector>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

// For CREATE TABLE and ALTER TABLE … ADD: the statement that records the texts once the table
// has them, or empty.
std::string KeepWrittenTexts(const std::string& oracleUtf8, const std::vector<SqlToken>& tokens);

}  // namespace qoci
