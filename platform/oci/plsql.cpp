// Blocks run as temporary PL/pgSQL routines of the session: parameters for the placeholders,
// INOUT for those the block assigns, so one round trip gives back every out-bind.
#include "platform/oci/plsql.h"

#include <cstring>
#include <functional>
#include <sstream>

namespace qoci {

const char* PlsqlScript() {
  return R"sql(
-- raise_application_error(-20nnn, text): SQLSTATE "ORnnn" carries the number to the client.
CREATE OR REPLACE FUNCTION qoci.raise_application_error(num integer, msg text, keep
  boolean DEFAULT false)
  RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF num NOT BETWEEN -20999 AND -20000 THEN
    RAISE EXCEPTION 'error number argument to raise_application_error of % is out of range', num;
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'OR' || lpad((-num - 20000)::text, 3, '0'),
                        MESSAGE = coalesce(msg, '');
END $$;
-- Tables indexed by text are objects of keys and values; the keys go in binary order.
CREATE OR REPLACE FUNCTION qoci.keyed_element(t jsonb, k text) RETURNS text LANGUAGE plpgsql
  IMMUTABLE AS $$
BEGIN
  IF k IS NULL OR NOT t ? k THEN
    RAISE EXCEPTION USING ERRCODE = 'P0002', MESSAGE = 'no data found';
  END IF;
  RETURN t ->> k;
END $$;
CREATE OR REPLACE FUNCTION qoci.keyed_count(t jsonb) RETURNS integer LANGUAGE sql IMMUTABLE AS $$
  SELECT count(*)::integer FROM pg_catalog.jsonb_object_keys(t) $$;
CREATE OR REPLACE FUNCTION qoci.keyed_first(t jsonb) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT min(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_last(t jsonb) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT max(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_next(t jsonb, after text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$
  SELECT min(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k
   WHERE k COLLATE "C" > after COLLATE "C" $$;
CREATE OR REPLACE FUNCTION qoci.keyed_prior(t jsonb, before text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$
  SELECT max(k COLLATE "C") FROM pg_catalog.jsonb_object_keys(t) k
   WHERE k COLLATE "C" < before COLLATE "C" $$;
CREATE OR REPLACE FUNCTION qoci.keyed_delete(t jsonb, low text, high text) RETURNS jsonb
  LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.jsonb_object_agg(k, v), '{}') FROM pg_catalog.jsonb_each(t) e(k, v)
   WHERE NOT (k COLLATE "C" BETWEEN (low COLLATE "C") AND (high COLLATE "C")) $$;
-- A package's variables live in the session's settings, kept as 'v' and the value's text or
-- 'n' for NULL; the package's first use in the session sets their first values and runs the
-- body's initialisation.
CREATE OR REPLACE FUNCTION qoci.package_key(pkg text, item text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT 'qoci_pkg.v' || pg_catalog.md5(pkg || '.' || item) $$;
CREATE OR REPLACE FUNCTION qoci.package_start(pkg text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  init text;
BEGIN
  IF coalesce(pg_catalog.current_setting(qoci.package_key(pkg, ''), true), '') = '' THEN
    PERFORM pg_catalog.set_config(qoci.package_key(pkg, ''), 'y', false);
    -- the spec's first values, then the body's
    init := pg_catalog.obj_description(
      pg_catalog.to_regtype(pg_catalog.format('%I.qoci_variables', pkg)), 'pg_type');
    IF init IS NOT NULL THEN EXECUTE init; END IF;
    init := pg_catalog.obj_description(
      pg_catalog.to_regtype(pg_catalog.format('%I.qoci_exceptions', pkg)), 'pg_type');
    IF init IS NOT NULL THEN EXECUTE init; END IF;
  END IF;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_get(pkg text, item text) RETURNS text LANGUAGE plpgsql
  AS $$
DECLARE
  v text;
BEGIN
  PERFORM qoci.package_start(pkg);
  v := pg_catalog.current_setting(qoci.package_key(pkg, item), true);
  RETURN CASE WHEN v LIKE 'v%' THEN pg_catalog.substr(v, 2) END;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_set(pkg text, item text, value text) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  PERFORM qoci.package_start(pkg);
  PERFORM pg_catalog.set_config(qoci.package_key(pkg, item),
                                CASE WHEN value IS NULL THEN 'n' ELSE 'v' || value END, false);
END $$;
-- A package is a schema its owner marks as one.
CREATE OR REPLACE FUNCTION qoci.mark_package(pkg name) RETURNS void LANGUAGE sql SECURITY DEFINER
  SET search_path = pg_catalog, pg_temp AS $$
  INSERT INTO qoci.packages
  SELECT n.nspname FROM pg_catalog.pg_namespace n
   WHERE n.nspname = pkg AND n.nspowner = (SELECT oid FROM pg_catalog.pg_roles
                                                     WHERE rolname = session_user)
  ON CONFLICT DO NOTHING
$$;
)sql";
}

std::string PlsqlParamType(ub2 dty, bool table) {
  std::string type;
  switch (dty) {
    case SQLT_NUM:
    case SQLT_INT:
    case SQLT_FLT:
    case SQLT_VNU:
    case SQLT_UIN:
      type = "numeric";
      break;
    case SQLT_DAT:
      type = "timestamp(0)";
      break;
    case SQLT_BIN:
    case SQLT_LBI:
    case SQLT_LVB:
    case SQLT_VBI:
      type = "bytea";
      break;
    default:
      type = "varchar";
  }
  return table ? type + "[]" : type;
}

BlockRoutine MakeBlockRoutine(const std::string& body, const std::vector<std::string>& types,
                              const std::vector<bool>& out) {
  std::string params, args;
  bool anyOut = false;
  for (size_t k = 0; k < types.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    params += (k ? ", " : "") + std::string(out[k] ? "INOUT " : "") + "qoci_b" + n + " " + types[k];
    args += (k ? ", $" : "$") + n;
    anyOut = anyOut || out[k];
  }
  // One routine per text and signature; the session's temporary schema drops them at the end.
  std::ostringstream name;
  name << "pg_temp.qoci_block_" << std::hex << std::hash<std::string>{}(params + "\n" + body);
  std::string tag = kBlockTag;
  while (body.find(tag) != std::string::npos) tag.insert(tag.size() - 1, "_");
  BlockRoutine r;
  r.types = types;
  r.out = out;
  r.create = "CREATE OR REPLACE FUNCTION " + name.str() + "(" + params + ")" +
             (anyOut ? "" : " RETURNS void") + " LANGUAGE plpgsql AS " + tag + body + tag;
  r.call = "SELECT * FROM " + name.str() + "(" + args + ")";
  return r;
}

std::string CompileErrorText(const PGresult* res, const std::string& sql, const char* tag) {
  const char* message = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
  const char* position = PQresultErrorField(res, PG_DIAG_STATEMENT_POSITION);
  // The server points at a character of the statement; bodies keep the caller's lines.
  size_t line = 0, column = 0;
  if (position != nullptr) {
    size_t byte = 0;
    for (int chars = 1; byte < sql.size() && chars < std::atoi(position); ++chars) {
      ++byte;
      while (byte < sql.size() && (static_cast<unsigned char>(sql[byte]) & 0xC0) == 0x80) ++byte;
    }
    const size_t open = sql.rfind(tag, byte);
    if (open != std::string::npos) {
      line = 1;
      size_t lineStart = open + std::strlen(tag);
      for (size_t i = lineStart; i < byte; ++i)
        if (sql[i] == '\n') {
          ++line;
          lineStart = i + 1;
        }
      column = byte - lineStart + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column) +
         ":\nPLS-00103: " + (message != nullptr ? message : "the block does not compile");
}

}  // namespace qoci
