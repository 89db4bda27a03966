// Installing the compatibility schema at logon: its scripts in order on a database without it,
// the stamp of what was installed, and the upgrade of a schema an earlier build installed.
#include "platform/oci/compat/schema_upgrade.h"

#include <cstdlib>

#include "platform/oci/compat/compat_dialect.h"
#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

// Raised when the schema's shape changes in a way older clients cannot use; scripts that only
// change are caught by their fingerprint. An older client finds a higher version and says so,
// where at the same version it would take the schema for an older build's and put its own
// scripts back (3: asks sealed with the session's key, its keys, answers in slices).
constexpr int kSchemaVersion = 3;

// Every script of the schema in the order they install, with the object each one makes that
// shows it ran (a first install skips what is there).
struct SchemaScript {
  const char* marker;  // a query giving NULL while the script has not run
  const char* (*text)();
};

constexpr SchemaScript kScripts[] = {
    {"SELECT to_regprocedure('qoci.create_once(text)')::text", BaseScript},
    {"SELECT to_regclass('qoci.dual')::text", DialectScript},
    {"SELECT to_regprocedure('qoci.chr(integer)')::text", DirectSetScript},
    {"SELECT to_regprocedure('qoci.mark_package(name)')::text", PlsqlScript},
    {"SELECT to_regclass('qoci.object_types')::text", ObjectScript},
    {"SELECT to_regprocedure('qoci.rowid_last(regclass)')::text", AlterTableScript},
    {"SELECT to_regprocedure('qoci.add_months(timestamp,numeric)')::text", FunctionScript},
    {"SELECT to_regprocedure('qoci.ora_substr(text,numeric,numeric,boolean)')::text",
     ArithmeticScript},
    {"SELECT to_regclass('qoci.user_tab_columns')::text", DictionaryScript},
    {"SELECT to_regclass('qoci.user_indexes')::text", KeysDictionaryScript},
    {"SELECT to_regprocedure('qoci.ora_text(anynonarray)')::text", ValueRulesScript},
    {"SELECT to_regprocedure('qoci.char_text(character)')::text", NlsScript},
    {"SELECT to_regprocedure('qoci.ora_extract(text,numeric)')::text", AggregatesScript},
    {"SELECT to_regtype('qoci.timestamp')::text", TypesScript},
    {"SELECT to_regprocedure('qoci.date_elements(text)')::text", DateFormatsScript},
    {"SELECT to_regprocedure('qoci.nanvl(numeric,numeric)')::text", ByteFunctionsScript},
    {"SELECT to_regprocedure('qoci.set_time_zone(text)')::text", ZonesScript},
    {"SELECT to_regprocedure('qoci.lnnvl(boolean)')::text", BuiltinsScript},
    {"SELECT to_regclass('qoci.nls_session_parameters')::text", SessionNlsScript},
    {"SELECT to_regprocedure('qoci.language_sort(text)')::text", ConversionScript},
    {"SELECT to_regprocedure('qoci.validate_conversion(text,text,text,text)')::text",
     CheckedConversionScript},
    {"SELECT to_regprocedure('qoci.interval_text(interval,integer,integer)')::text", TimesScript},
    {"SELECT to_regprocedure('qoci.bound_number(text)')::text", BindConversionScript},
};

std::vector<const char*> ScriptTexts() {
  std::vector<const char*> texts;
  for (const SchemaScript& s : kScripts) texts.push_back(s.text());
  return texts;
}

// What this build installs: its scripts' fingerprint.
const std::string& OwnFingerprint() {
  static const std::string fingerprint = [] {
    std::vector<const char*> texts = ScriptTexts();
    const std::string version = std::to_string(kSchemaVersion);
    texts.push_back(version.c_str());
    return Fingerprint(texts);
  }();
  return fingerprint;
}

// The stamp of the install: the latest row of qoci.schema_version.
enum class Stamp { kCurrent, kOlder, kNewer, kMissing, kFailed };

Stamp ReadStamp(ErrorHandle* err, PGconn* conn, std::string* version) {
  PGresult* res = PQexec(conn, StampQuery());
  Stamp stamp = Stamp::kOlder;
  if (PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1) {
    *version = PQgetvalue(res, 0, 0);
    const int v = std::atoi(version->c_str());
    if (v > kSchemaVersion)
      stamp = Stamp::kNewer;
    else if (IsCurrentStamp(*version, PQgetvalue(res, 0, 1)))
      stamp = Stamp::kCurrent;
  } else if (PQresultStatus(res) != PGRES_TUPLES_OK) {
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    const std::string code = state != nullptr ? state : "";
    // No table: no schema yet. No fingerprint column: installed by a build before stamps.
    if (code == "42P01")
      stamp = Stamp::kMissing;
    else if (code != "42703")
      stamp = (FailResult(err, res, false), Stamp::kFailed);
  }
  PQclear(res);
  return stamp;
}

sword WriteStamp(ErrorHandle* err, PGconn* conn) {
  // Every script has run: the list of the schema's PL/pgSQL routines goes with the stamp.
  if (ExecSimple(err, conn,
                 "DELETE FROM qoci.library_routines; "
                 "INSERT INTO qoci.library_routines (signature) "
                 "SELECT p.proname::text || '(' || "
                 "pg_catalog.replace(pg_catalog.oidvectortypes(p.proargtypes), ', ', ',') || ')' "
                 "FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_language l ON l.oid = p.prolang "
                 "WHERE p.pronamespace = 'qoci'::regnamespace AND l.lanname = 'plpgsql'") !=
      OCI_SUCCESS)
    return OCI_ERROR;
  const std::string version = std::to_string(kSchemaVersion);
  const char* values[] = {version.c_str(), OwnFingerprint().c_str()};
  PGresult* res = PQexecParams(conn,
                               "INSERT INTO qoci.schema_version (version, fingerprint, installed) "
                               "VALUES ($1::integer, $2, clock_timestamp())",
                               2, nullptr, values, nullptr, nullptr, 0);
  const sword rc =
      PQresultStatus(res) == PGRES_COMMAND_OK ? OCI_SUCCESS : FailResult(err, res, false);
  PQclear(res);
  return rc;
}

sword FinishTransaction(ErrorHandle* err, PGconn* conn, sword rc) {
  if (rc != OCI_SUCCESS) {
    ExecSimple(nullptr, conn, "ROLLBACK");
    return rc;
  }
  return ExecSimple(err, conn, "COMMIT");
}

// A schema installed by an earlier build: brought up to date by its owner, in one transaction,
// keeping the tables, rows and objects the users made. Every logon that finds it old waits for an
// upgrade in progress before it decides.
sword UpgradeSchema(ErrorHandle* err, PGconn* conn) {
  if (ExecSimple(err, conn, "BEGIN") != OCI_SUCCESS) return OCI_ERROR;
  // Logons at once: the first upgrades, the others wait here and then find it done.
  ExecSimple(nullptr, conn, "SELECT pg_advisory_xact_lock(7305524)");
  ExecSimple(nullptr, conn, "SAVEPOINT qoci_stamp");
  std::string version;
  const Stamp stamp = ReadStamp(nullptr, conn, &version);
  ExecSimple(nullptr, conn, "ROLLBACK TO SAVEPOINT qoci_stamp");
  if (stamp == Stamp::kCurrent) return FinishTransaction(err, conn, OCI_SUCCESS);
  if (stamp == Stamp::kNewer)
    return FinishTransaction(
        err, conn,
        Fail(err, kOraTableMissing,
             "the compatibility schema qoci of this database is version " + version +
                 "; this client needs version " + std::to_string(kSchemaVersion)));
  PGresult* res = PQexec(conn,
                         "SELECT (pg_has_role(n.nspowner, 'USAGE') AND "
                         "has_database_privilege(current_database(), 'CREATE'))::text, "
                         "pg_get_userbyid(n.nspowner) FROM pg_namespace n WHERE nspname = 'qoci'");
  const bool found = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
  const bool may = found && std::string(PQgetvalue(res, 0, 0)) == "true";
  const std::string owner = found ? PQgetvalue(res, 0, 1) : "";
  PQclear(res);
  if (!may)
    return FinishTransaction(
        err, conn,
        Fail(err, kOraTableMissing,
             "the compatibility schema qoci of this database was installed by an earlier "
             "version of this client and must be upgraded; log on once as its owner " +
                 UpperAscii(owner) + " to upgrade it"));
  sword rc = RerunScripts(err, conn, ScriptTexts());
  if (rc == OCI_SUCCESS) rc = WriteStamp(err, conn);
  return FinishTransaction(err, conn, rc);
}

}  // namespace

const char* StampQuery() {
  return "SELECT version::text, fingerprint FROM qoci.schema_version "
         "ORDER BY installed DESC NULLS LAST, version DESC LIMIT 1";
}

bool IsCurrentStamp(const std::string& version, const std::string& fingerprint) {
  return std::atoi(version.c_str()) == kSchemaVersion && fingerprint == OwnFingerprint();
}

// Makes sure the compatibility schema is there and up to date; fails naming what is missing.
// An up-to-date database costs one query.
sword EnsureSchema(ErrorHandle* err, PGconn* conn) {
  std::string version;
  switch (ReadStamp(err, conn, &version)) {
    case Stamp::kCurrent:
      return OCI_SUCCESS;
    case Stamp::kFailed:
      return OCI_ERROR;
    case Stamp::kNewer:
      return Fail(err, kOraTableMissing,
                  "the compatibility schema qoci of this database is version " + version +
                      "; this client needs version " + std::to_string(kSchemaVersion));
    case Stamp::kOlder:
      return UpgradeSchema(err, conn);
    case Stamp::kMissing:
      break;
  }
  bool ok = false;
  if (Scalar(conn, "SELECT has_database_privilege(current_database(), 'CREATE')::text", &ok) !=
      "true")
    return Fail(
        err, kOraTableMissing,
        "the compatibility schema qoci is missing from this database, and this user "
        "may not create it; log on once as a user with the CREATE privilege on the database");
  if (ExecSimple(err, conn, "BEGIN") != OCI_SUCCESS) return OCI_ERROR;
  // Two first logons at once: the second waits here and then finds the schema.
  ExecSimple(nullptr, conn, "SELECT pg_advisory_xact_lock(7305524)");
  sword rc = OCI_SUCCESS;
  bool installed = false;
  for (const SchemaScript& s : kScripts) {
    if (rc != OCI_SUCCESS || !Scalar(conn, s.marker, &ok).empty()) continue;
    rc = ExecSimple(err, conn, s.text());
    installed = true;
  }
  if (rc == OCI_SUCCESS && installed) rc = WriteStamp(err, conn);
  return FinishTransaction(err, conn, rc);
}

}  // namespace qoci
