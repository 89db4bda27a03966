#pragma once
// Procedures and functions a PL/SQL block declares. PL/pgSQL has no routines inside routines: each
// one becomes a routine of the session's own, made as the block starts, and the block's
// variables it reads go to it as parameters (IN OUT for a procedure, so that what it changes is
// seen after the call, as the block would see it).
#include <string>
#include <vector>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {

struct LiftedBlock {
  std::string block;               // the block without its subprograms, calls renamed
  std::vector<std::string> units;  // CREATE OR REPLACE of each, in Oracle's words
  std::vector<size_t> unitOffsets;  // where each stood in the caller's text
  std::string prefix;              // the names the units got start so
  std::vector<std::string> names;  // the subprograms' names as Oracle spells them, by index
};

// Whether the block declares subprograms at its top; false with error.code 0 when it declares
// none (the block is rewritten as it is), false with an error when they take what cannot be
// passed to them here.
bool LiftSubprograms(const std::string& text, const std::vector<SqlToken>& tokens,
                     LiftedBlock& lifted, SqlRewriteError& error);

// The parameters of the routine a text declares (PROCEDURE|FUNCTION name (…) …) as the catalog
// gives them for calls (see AskRoutineParameters), with its name; "" where it takes none.
std::string RoutineParameters(const std::string& text, std::string& name);

// The rewritten block and units as the server runs them: the routines made in the session's
// temporary schema by a declaration that comes first in the block.
bool RewriteLiftedBlock(const LiftedBlock& lifted, RewrittenSql& out, SqlRewriteError& error,
                        const ClobColumns* clobs, const TableColumns* natural);

}  // namespace qoci
