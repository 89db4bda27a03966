#pragma once
// A user's database whose compatibility schema an earlier build of the client installed: its
// stamp from before stamps had fingerprints, a function missing (an overload the scripts no
// longer make in its place), one with a wrong body and three with another result type, and the
// user's own tables, rows, synonym and views over the schema's functions. Both Oracle
// sets log on to it and must find Oracle's rows again.
#include <libpq-fe.h>

#include <string>

#include "tests/common/pg_cluster.h"

namespace qoci_upgrade {

// What an earlier run of the scenario left (run by the superuser before the user's statements).
inline const char* const kCleanSql = R"sql(
SET ROLE scott;
DROP TABLE IF EXISTS up_orders CASCADE;
DROP TABLE IF EXISTS up_meet CASCADE;
DROP TABLE IF EXISTS up_chars CASCADE;
DROP VIEW IF EXISTS up_meet_view;
DELETE FROM qoci.synonyms WHERE synonym_name = 'UP_SYN';
DELETE FROM qoci.banner;
)sql";

// Made through the set before the schema is made old.
inline const char* const kUserStatements[] = {
    "create table up_orders (id number(4), name varchar2(10), qty number(6))",
    "insert into up_orders (id, name, qty) values (1, 'abc', 7)",
    "insert into up_orders (id, name, qty) values (2, 'defg', 9)",
    "create synonym up_syn for up_orders",
    "create table up_chars (c char(5))",
    "insert into up_chars (c) values ('ab')",
};

// As an earlier build left the schema (run by the superuser, the objects owned by scott as the
// installer's were); the user's view is made over the function of the old result type.
inline const char* const kMakeOldSql = R"sql(
SET ROLE scott;
DELETE FROM qoci.schema_version;
ALTER TABLE qoci.schema_version DROP COLUMN IF EXISTS fingerprint,
  DROP COLUMN IF EXISTS installed;
INSERT INTO qoci.schema_version VALUES (1);
INSERT INTO qoci.banner VALUES ('kept banner');
DROP FUNCTION qoci.bitand(numeric, numeric);
CREATE FUNCTION qoci.bitand(a integer, b integer) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT -1 $$;
CREATE OR REPLACE FUNCTION qoci.moments_variance(s numeric[]) RETURNS numeric LANGUAGE sql
  IMMUTABLE AS $$ SELECT CASE WHEN s[1] < 2 THEN NULL
                              ELSE (s[3] - s[2] * s[2] / s[1]) / (s[1] - 1) END $$;
DROP FUNCTION qoci.ora_lpad(anycompatiblenonarray, numeric, text);
CREATE FUNCTION qoci.ora_lpad(s anycompatiblenonarray, n numeric, pad text DEFAULT ' ')
  RETURNS varchar LANGUAGE sql IMMUTABLE AS $$ SELECT 'old'::varchar $$;
CREATE VIEW up_padded AS SELECT id, qoci.ora_lpad(name, 6, '*') AS padded FROM up_orders;
GRANT SELECT ON up_padded TO PUBLIC;
CREATE TABLE up_meet (id numeric(4), at timestamptz);
INSERT INTO up_meet VALUES (1, '2026-03-01 10:00:00+05'), (2, NULL);
DROP FUNCTION qoci.from_tz(timestamp, text);
CREATE FUNCTION qoci.from_tz(value timestamp, tz text) RETURNS timestamptz LANGUAGE sql STABLE
  AS $$ SELECT (value OPERATOR(pg_catalog.-) qoci.zone_offset(tz)) AT TIME ZONE 'UTC' $$;
CREATE VIEW up_meet_view AS
  SELECT qoci.from_tz('2026-03-01 10:00:00'::timestamp, '+05:00') AS at;
GRANT SELECT ON up_meet_view TO PUBLIC;
DROP FUNCTION qoci.lower(character);
CREATE FUNCTION qoci.lower(value character) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT qoci.lower(qoci.char_text(value)) $$;
)sql";

struct UpgradeCase {
  const char* name;
  const char* sql;
  const char* rows;  // one line per row, the columns joined by "|"
};

// What the user's queries give once the schema is up to date (each failed or differed before).
inline const UpgradeCase kAfterUpgrade[] = {
    {"ViewOverReplacedFunction", "select id, padded from up_padded order by id",
     "1|***abc\n2|**defg"},
    {"StddevOfOneRow", "select stddev(qty), variance(qty) from up_orders where id = 1", "0|0"},
    {"MissingFunctionBack", "select bitand(6, 3) from dual", "2"},
    {"RowsThroughSynonym", "select id, name, qty from up_syn order by id", "1|abc|7\n2|defg|9"},
    // a TIMESTAMP WITH TIME ZONE of an earlier build: a column that kept only the instant still
    // reads; a view over a function that now keeps the zone shows it
    {"OldZonedColumnReads",
     "select id, to_char(sys_extract_utc(at), 'YYYY-MM-DD HH24:MI') from up_meet order by id",
     "1|2026-03-01 05:00\n2|"},
    {"ViewOverZonedFunction", "select to_char(at, 'HH24:MI TZH:TZM') from up_meet_view",
     "10:00 +05:00"},
    // LOWER of a CHAR, which gave text before, is a CHAR equal to its argument
    {"CharCaseFunctionKeepsChar", "select count(*) from up_chars where c = lower(c)", "1"},
};

// The ROWIDs of the user's rows, in id order.
inline const char* const kRowidsSql = "select rowid from up_orders order by id";

// Stamps written by installs and upgrades of this build's kind (with a fingerprint).
inline const char* const kStampCountSql =
    "SELECT count(*) FROM qoci.schema_version WHERE fingerprint IS NOT NULL";

// Checks on the server after the upgrade: the user's objects and qoci's own rows are there.
inline const char* const kKeptSql =
    "SET ROLE scott; "
    "SELECT (SELECT count(*) FROM pg_views WHERE viewname = 'up_padded')::text || '|' || "
    "(SELECT count(*) FROM qoci.banner WHERE banner = 'kept banner')::text || '|' || "
    "(SELECT count(*) FROM qoci.synonyms WHERE synonym_name = 'UP_SYN')::text || '|' || "
    "(SELECT count(*) FROM pg_trigger WHERE tgname = 'qoci_rowid' "
    "AND tgrelid = 'up_orders'::regclass)::text";
inline const char* const kKeptRows = "1|1|1|1";

// A connection as the server's superuser (the tests' own user, by peer authentication).
inline PGconn* SuperuserConnection(const quarnel::test::PgCluster& server,
                                   const std::string& database) {
  const std::string port = std::to_string(server.Port());
  const char* keys[] = {"host", "port", "dbname", "user", nullptr};
  const char* values[] = {server.SocketDir().c_str(), port.c_str(), database.c_str(),
                          server.OsUser().c_str(), nullptr};
  return PQconnectdbParams(keys, values, 0);
}

// Logons waiting for the schema's lock (an upgrade in progress elsewhere).
inline const char* const kWaitingForSchemaSql =
    "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted";

}  // namespace qoci_upgrade
