#pragma once
// Installing the compatibility schema, and bringing one installed by an earlier build up to
// date: every script runs again statement by statement, and objects whose shape changed are
// replaced while what the users built on them is kept.
#include <libpq-fe.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oci/client/oci_internal.h"

namespace qoci {

// A stable 64-bit hash (FNV-1a) of the texts, as 16 hex digits: the same on every build and
// machine for the same texts.
std::string Fingerprint(const std::vector<const char*>& texts);

// The statements of a script: split at semicolons outside quotes, dollar-quoted bodies and
// comments; empty ones dropped.
std::vector<std::string> SplitStatements(std::string_view script);

// Runs the scripts again inside the caller's transaction. A function whose result, parameter
// names or defaults changed, or a view whose columns changed, is dropped and made anew; the
// users' views, defaults, indexes, constraints, triggers and functions that depended on it are
// made again afterwards. Routines the scripts no longer make are dropped the same way, and the
// scripts run once more for what went with them. Objects without OR REPLACE that exist already
// stay. Fails (the caller
// rolls back) with the first statement that cannot run or a dependant that cannot be kept.
sword RerunScripts(ErrorHandle* err, PGconn* conn, const std::vector<const char*>& scripts);

// The query of the install's stamp (its latest row: version as text, fingerprint), and whether a
// stamp is what this build installs.
const char* StampQuery();
bool IsCurrentStamp(const std::string& version, const std::string& fingerprint);

// Makes sure the compatibility schema is there and up to date at logon (schema_install.cpp);
// fails naming what is missing. An up-to-date database costs one query.
sword EnsureSchema(ErrorHandle* err, PGconn* conn);

}  // namespace qoci
