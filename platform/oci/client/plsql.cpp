// Blocks run as temporary PL/pgSQL routines of the session: parameters for the placeholders,
// INOUT for those the block assigns, so one round trip gives back every out-bind.
#include "platform/oci/client/plsql.h"
#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"

#include <cctype>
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
-- raise_application_error(-20nnn, text, TRUE) in a handler: the error handled goes below the
-- new one, as the detail the client reads after "qoci kept: ".
CREATE OR REPLACE FUNCTION qoci.raise_application_error(state text, errm text, num integer,
  msg text, keep boolean)
  RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF keep IS NOT TRUE OR state IS NULL THEN
    PERFORM qoci.raise_application_error(num, msg);
  END IF;
  IF num NOT BETWEEN -20999 AND -20000 THEN
    RAISE EXCEPTION 'error number argument to raise_application_error of % is out of range', num;
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'OR' || lpad((-num - 20000)::text, 3, '0'),
                        MESSAGE = coalesce(msg, ''),
                        DETAIL = 'qoci kept: ' || qoci.sqlerrm(state, errm);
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
-- Tables indexed by integers: the same objects, their keys in their numbers' order.
CREATE OR REPLACE FUNCTION qoci.keyed_first_int(t jsonb) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT min(k::integer) FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_last_int(t jsonb) RETURNS integer LANGUAGE sql IMMUTABLE
  AS $$ SELECT max(k::integer) FROM pg_catalog.jsonb_object_keys(t) k $$;
CREATE OR REPLACE FUNCTION qoci.keyed_next_int(t jsonb, after integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT min(k::integer) FROM pg_catalog.jsonb_object_keys(t) k WHERE k::integer > after $$;
CREATE OR REPLACE FUNCTION qoci.keyed_prior_int(t jsonb, before integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT max(k::integer) FROM pg_catalog.jsonb_object_keys(t) k WHERE k::integer < before $$;
-- A NULL bound deletes nothing.
CREATE OR REPLACE FUNCTION qoci.keyed_delete_int(t jsonb, low integer, high integer)
  RETURNS jsonb LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.jsonb_object_agg(k, v), '{}') FROM pg_catalog.jsonb_each(t) e(k, v)
   WHERE low IS NULL OR high IS NULL OR NOT (k::integer BETWEEN low AND high) $$;
-- A package's variables live as long as the session, through rollbacks and handled errors as
-- well: each value is the text of a prepared statement of the session, which neither undoes
-- (the server's settings would go back with the transaction or the failed block). The package's
-- first use in the session sets their first values and runs the body's initialisation.
CREATE OR REPLACE FUNCTION qoci.package_key(pkg text, item text) RETURNS text LANGUAGE sql
  IMMUTABLE AS $$ SELECT 'qoci_pkg_' || pg_catalog.md5(pkg || '.' || item) $$;
CREATE OR REPLACE FUNCTION qoci.package_read(key text, OUT present boolean, OUT value text)
  LANGUAGE plpgsql AS $$
DECLARE
  kept text;
BEGIN
  SELECT p.statement INTO kept FROM pg_catalog.pg_prepared_statements p WHERE p.name = key;
  present := kept IS NOT NULL;
  -- "PREPARE key AS SELECT 'value'::text"
  IF present THEN
    EXECUTE pg_catalog.substr(kept, pg_catalog.strpos(kept, ' AS ') + 4) INTO value;
  END IF;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_write(key text, value text) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  IF EXISTS (SELECT FROM pg_catalog.pg_prepared_statements p WHERE p.name = key) THEN
    EXECUTE 'DEALLOCATE ' || key;
  END IF;
  EXECUTE 'PREPARE ' || key || ' AS SELECT ' || pg_catalog.quote_nullable(value) || '::text';
END $$;
CREATE OR REPLACE FUNCTION qoci.package_start(pkg text) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  init text;
BEGIN
  IF NOT (qoci.package_read(qoci.package_key(pkg, ''))).present THEN
    PERFORM qoci.package_write(qoci.package_key(pkg, ''), 'y');
    BEGIN
      -- the package's own first values, then the body's
      init := pg_catalog.obj_description(
        pg_catalog.to_regtype(pg_catalog.format('%I.qoci_variables', pkg)), 'pg_type');
      IF init IS NOT NULL THEN EXECUTE init; END IF;
      init := pg_catalog.obj_description(
        pg_catalog.to_regtype(pg_catalog.format('%I.qoci_exceptions', pkg)), 'pg_type');
      IF init IS NOT NULL THEN EXECUTE init; END IF;
    EXCEPTION WHEN OTHERS THEN
      -- an initialisation that failed runs again at the next use
      EXECUTE 'DEALLOCATE ' || qoci.package_key(pkg, '');
      RAISE;
    END;
  END IF;
END $$;
-- A package declared anew starts again at its next use.
CREATE OR REPLACE FUNCTION qoci.package_reset(pkg text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
  IF (qoci.package_read(qoci.package_key(pkg, ''))).present THEN
    EXECUTE 'DEALLOCATE ' || qoci.package_key(pkg, '');
  END IF;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_get(pkg text, item text) RETURNS text LANGUAGE plpgsql
  AS $$
BEGIN
  PERFORM qoci.package_start(pkg);
  RETURN (qoci.package_read(qoci.package_key(pkg, item))).value;
END $$;
CREATE OR REPLACE FUNCTION qoci.package_set(pkg text, item text, value text) RETURNS void
  LANGUAGE plpgsql AS $$
BEGIN
  PERFORM qoci.package_start(pkg);
  PERFORM qoci.package_write(qoci.package_key(pkg, item), value);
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
-- Nested tables and tables indexed by integers kept as arrays: the indexes deleted, or skipped
-- between those assigned, are listed beside the array; the methods pass over them.
CREATE OR REPLACE FUNCTION qoci.gap_index(k integer, gone integer[]) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF k = ANY (gone) THEN
    RAISE EXCEPTION USING ERRCODE = 'P0002', MESSAGE = 'no data found';
  END IF;
  RETURN k;
END $$;
CREATE OR REPLACE FUNCTION qoci.gap_count(x anyarray, gone integer[]) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT count(*)::integer FROM pg_catalog.generate_subscripts(x, 1) g WHERE g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_first(x anyarray, gone integer[]) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT min(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_last(x anyarray, gone integer[]) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT max(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_next(x anyarray, gone integer[], k integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT min(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g > k AND g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_prior(x anyarray, gone integer[], k integer) RETURNS integer
  LANGUAGE sql IMMUTABLE AS $$
  SELECT max(g) FROM pg_catalog.generate_subscripts(x, 1) g WHERE g < k AND g <> ALL (gone) $$;
CREATE OR REPLACE FUNCTION qoci.gap_exists(x anyarray, gone integer[], k integer) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(k BETWEEN pg_catalog.array_lower(x, 1) AND pg_catalog.array_upper(x, 1)
                  AND k <> ALL (gone), false) $$;
CREATE OR REPLACE FUNCTION qoci.gap_delete(x anyarray, gone integer[], m integer, n integer)
  RETURNS integer[] LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.array_agg(g), '{}') FROM (
    SELECT pg_catalog.unnest(gone) UNION
    SELECT g FROM pg_catalog.generate_subscripts(x, 1) g WHERE g BETWEEN m AND n) s(g) $$;
-- Assigned at k: k is there again, and the indexes between the old bounds and k are gaps.
CREATE OR REPLACE FUNCTION qoci.gap_assign(x anyarray, gone integer[], k integer)
  RETURNS integer[] LANGUAGE sql IMMUTABLE AS $$
  SELECT coalesce(pg_catalog.array_agg(g), '{}') FROM (
    SELECT pg_catalog.unnest(gone) UNION
    SELECT g FROM pg_catalog.generate_series(least(k, pg_catalog.array_lower(x, 1)),
                                             greatest(k, pg_catalog.array_upper(x, 1))) g
     WHERE NOT coalesce(g BETWEEN pg_catalog.array_lower(x, 1) AND pg_catalog.array_upper(x, 1),
                        false)) s(g)
   WHERE g <> k $$;
-- An attribute of an explicit cursor that is not open is Oracle's INVALID_CURSOR.
CREATE OR REPLACE FUNCTION qoci.open_cursor_attribute(open boolean, value anyelement)
  RETURNS anyelement LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF NOT coalesce(open, false) THEN
    RAISE EXCEPTION USING ERRCODE = 'O1001', MESSAGE = 'invalid cursor';
  END IF;
  RETURN value;
END $$;
-- An element of a nested table or a varray is one of those it holds: an index below 1 is
-- outside its limit, one beyond its count beyond that count. TRIM takes no more than it holds.
CREATE OR REPLACE FUNCTION qoci.element_index(x anyarray, k integer) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  IF k < 1 THEN
    RAISE EXCEPTION USING ERRCODE = 'O6532', MESSAGE = 'Subscript outside of limit';
  END IF;
  IF k > coalesce(pg_catalog.cardinality(x), 0) THEN
    RAISE EXCEPTION USING ERRCODE = 'O6533', MESSAGE = 'Subscript beyond count';
  END IF;
  RETURN k;
END $$;
CREATE OR REPLACE FUNCTION qoci.trim_count(x anyarray, n integer) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  IF n > coalesce(pg_catalog.cardinality(x), 0) THEN
    RAISE EXCEPTION USING ERRCODE = 'O6533', MESSAGE = 'Subscript beyond count';
  END IF;
  RETURN n;
END $$;
-- The procedures and functions a block or a stored unit declares, made in the session's
-- temporary schema as it starts, unless they are there already: their names start with a
-- prefix of their text's own.
CREATE OR REPLACE FUNCTION qoci.make_routines(prefix text, texts text[]) RETURNS boolean
  LANGUAGE plpgsql AS $$
DECLARE
  t text;
BEGIN
  IF EXISTS (SELECT FROM pg_catalog.pg_proc p
              WHERE p.pronamespace = pg_catalog.pg_my_temp_schema()
                AND pg_catalog.starts_with(p.proname::text, prefix)) THEN
    RETURN true;
  END IF;
  FOREACH t IN ARRAY texts LOOP
    EXECUTE t;
  END LOOP;
  RETURN true;
END $$;
-- COUNT and EXTEND of a collection never made fail; a VARRAY grows no further than its limit.
CREATE OR REPLACE FUNCTION qoci.collection_count(x anyarray) RETURNS integer
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  RETURN coalesce(pg_catalog.cardinality(x), 0);
END $$;
CREATE OR REPLACE FUNCTION qoci.made(x anyarray) RETURNS anyarray LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  RETURN x;
END $$;
CREATE OR REPLACE FUNCTION qoci.extended(x anyarray, n integer, lim integer) RETURNS anyarray
  LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF x IS NULL THEN
    RAISE EXCEPTION USING ERRCODE = 'O6531', MESSAGE = 'Reference to uninitialized collection';
  END IF;
  IF lim IS NOT NULL AND coalesce(pg_catalog.cardinality(x), 0) + n > lim THEN
    RAISE EXCEPTION USING ERRCODE = 'O6532', MESSAGE = 'Subscript outside of limit';
  END IF;
  IF n <= 0 THEN
    RETURN x;
  END IF;
  -- the element before the first is a NULL of the element type
  RETURN pg_catalog.array_cat(x, pg_catalog.array_fill(
    x[coalesce(pg_catalog.array_lower(x, 1), 1) - 1], ARRAY[n]));
END $$;
-- A statement held in a variable, for EXECUTE IMMEDIATE and OPEN FOR: its :names become the
-- server's $1, $2, ... in the order they stand, as Oracle binds them by place, and the INTO list
-- of its RETURNING goes, the caller's INTO taking the returned row. The text is the author's
-- own statement, run as written; its values stay binds.
CREATE OR REPLACE FUNCTION qoci.dynamic_sql(q text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  result text := '';
  c text;
  i integer := 1;
  n integer := pg_catalog.length(q);
  k integer := 0;
  quote text := '';
  j integer;
BEGIN
  IF q IS NULL OR q = '' THEN
    RAISE EXCEPTION USING ERRCODE = 'O6535',
      MESSAGE = 'statement string in EXECUTE IMMEDIATE is NULL or 0 length';
  END IF;
  IF q !~ '\S' THEN
    RAISE EXCEPTION USING ERRCODE = 'O0900', MESSAGE = 'invalid SQL statement';
  END IF;
  IF q ~* '^\s*(begin|declare)\M' THEN
    RAISE EXCEPTION USING ERRCODE = 'O3001',
      MESSAGE = 'unimplemented feature: EXECUTE IMMEDIATE of a PL/SQL block held in a variable';
  END IF;
  WHILE i <= n LOOP
    c := pg_catalog.substr(q, i, 1);
    IF quote <> '' THEN
      IF c = quote THEN quote := ''; END IF;
      result := result || c;
    ELSIF c = '''' OR c = '"' THEN
      quote := c;
      result := result || c;
    ELSIF c = ':' AND pg_catalog.substr(q, i + 1, 1) ~ '[A-Za-z0-9_]' THEN
      j := i + 1;
      WHILE j <= n AND pg_catalog.substr(q, j, 1) ~ '[A-Za-z0-9_$#]' LOOP
        j := j + 1;
      END LOOP;
      k := k + 1;
      result := result || '$' || k;
      i := j - 1;
    ELSE
      result := result || c;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN pg_catalog.regexp_replace(
    result, '(\mreturning\M.*)\s\minto\M\s*\$\d+(\s*,\s*\$\d+)*\s*$', '\1', 'i');
END $$;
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
                              const std::vector<bool>& out, bool procedure) {
  std::string params, args;
  bool anyOut = false;
  for (size_t k = 0; k < types.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    params += (k ? ", " : "") + std::string(out[k] ? "INOUT " : "") + "qoci_b" + n + " " + types[k];
    args += (k ? ", $" : "$") + n;
    anyOut = anyOut || out[k];
  }
  const std::string text = PlaceBindValues(body, types, types.size());
  // One routine per text and signature; the session's temporary schema drops them at the end.
  std::ostringstream name;
  name << (procedure ? "pg_temp.qoci_block_tx_" : "pg_temp.qoci_block_") << std::hex
       << std::hash<std::string>{}(params + "\n" + text);
  std::string tag = kBlockTag;
  while (text.find(tag) != std::string::npos) tag.insert(tag.size() - 1, "_");
  BlockRoutine r;
  r.types = types;
  r.out = out;
  if (procedure) {
    r.create = "CREATE OR REPLACE PROCEDURE " + name.str() + "(" + params +
               ") LANGUAGE plpgsql AS " + tag + text + tag;
    r.call = "CALL " + name.str() + "(" + args + ")";
    return r;
  }
  r.create = "CREATE OR REPLACE FUNCTION " + name.str() + "(" + params + ")" +
             (anyOut ? "" : " RETURNS void") + " LANGUAGE plpgsql AS " + tag + text + tag;
  r.call = "SELECT * FROM " + name.str() + "(" + args + ")";
  return r;
}

std::string TransactionBlockBody(const std::string& body, bool pending) {
  const std::string commit = std::string("RAISE NOTICE '") + kCommitMark + "'";
  const std::string rollback = std::string("RAISE NOTICE '") + kRollbackMark + "'";
  if (body.find(commit) == std::string::npos && body.find(rollback) == std::string::npos)
    return {};
  // The directive before the block is no SQL.
  const size_t from = body.rfind("#variable_conflict", 0) == 0 ? body.find(' ', 20) : 0;
  std::vector<SqlToken> t;
  size_t bad = 0;
  if (from == std::string::npos || !TokenizeSql(body.substr(from), t, bad)) return {};
  auto word = [&](size_t k) {
    if (k >= t.size() || t[k].kind != SqlToken::Word) return std::string();
    std::string w = body.substr(from + t[k].begin, t[k].end - t[k].begin);
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return w;
  };
  // Open blocks and CASEs: where a block's handlers start (npos for none yet, or a CASE).
  struct Frame {
    bool block;
    size_t handlers = std::string::npos;
  };
  std::vector<Frame> frames;
  std::vector<size_t> frameOf;                 // the frames open at the token
  std::vector<std::vector<size_t>> marksIn;  // for each mark, the frames around it and its place
  for (size_t k = 0; k < t.size(); ++k) {
    const std::string w = word(k);
    if (w == "OPEN" || w == "FETCH") return {};  // a commit would close the cursor
    if (w == "RETURN" && pending) return {};     // it would pass over the check at the end
    if (w == "BEGIN" || w == "CASE") {
      frames.push_back({w == "BEGIN"});
      frameOf.push_back(frames.size() - 1);
    } else if (w == "EXCEPTION" && !frameOf.empty() && frames[frameOf.back()].block &&
               !(k + 1 < t.size() && t[k + 1].kind == SqlToken::Symbol &&
                 body.compare(from + t[k + 1].begin, 1, ";") == 0)) {
      frames[frameOf.back()].handlers = k;
    } else if (w == "END") {
      const std::string closes = word(k + 1);
      if (closes == "IF" || closes == "LOOP") {
        ++k;
        continue;
      }
      if (!frameOf.empty()) frameOf.pop_back();
      if (closes == "CASE") ++k;
    } else if (t[k].kind == SqlToken::String &&
               (body.compare(from + t[k].begin, t[k].end - t[k].begin,
                             std::string("'") + kCommitMark + "'") == 0 ||
                body.compare(from + t[k].begin, t[k].end - t[k].begin,
                             std::string("'") + kRollbackMark + "'") == 0)) {
      marksIn.push_back(frameOf);
      marksIn.back().push_back(k);  // the mark's own place, last
    }
  }
  for (const std::vector<size_t>& around : marksIn) {
    const size_t at = around.back();
    for (size_t f = 0; f + 1 < around.size(); ++f) {
      const Frame& o = frames[around[f]];
      // inside the statements a block's handlers guard: the server's subtransaction is open
      if (o.block && o.handlers != std::string::npos && o.handlers > at) return {};
    }
  }
  std::string out = body;
  const std::string reached = pending ? "qoci_ended := true; " : "";
  for (const auto& [mark, statement] :
       {std::pair{commit, reached + "COMMIT"}, std::pair{rollback, reached + "ROLLBACK"}})
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at))
      out.replace(at, mark.size(), statement);
  if (!pending) return out;
  // The block inside one that checks, at its end, that it reached one of them.
  while (!out.empty() && (std::isspace(static_cast<unsigned char>(out.back())) || out.back() == ';'))
    out.pop_back();
  return out.substr(0, from) + " DECLARE qoci_ended boolean := false; BEGIN " + out.substr(from) +
         "; IF NOT qoci_ended THEN RAISE EXCEPTION '" + kNothingEnded + "'; END IF; END";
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
  // "syntax error at or near "end"": the symbol as Oracle's compiler names it
  std::string said = message != nullptr ? message : "the block does not compile";
  const std::string kNear = "syntax error at or near \"";
  if (said.rfind(kNear, 0) == 0 && said.size() > kNear.size() && said.back() == '"')
    said = "Encountered the symbol \"" +
           UpperAscii(said.substr(kNear.size(), said.size() - kNear.size() - 1)) +
           "\" when expecting one of the following:";
  return "line " + std::to_string(line) + ", column " + std::to_string(column) +
         ":\nPLS-00103: " + said;
}

}  // namespace qoci
