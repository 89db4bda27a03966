// Upgrading the compatibility schema in place: scripts run again, changed objects replaced, the
// users' objects that depended on them made again.
#include "platform/oci/compat/schema_upgrade.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace qoci {

namespace {

std::string ErrorField(const PGresult* res, int code) {
  const char* v = res == nullptr ? nullptr : PQresultErrorField(res, code);
  return v == nullptr ? std::string() : std::string(v);
}

bool Ok(const PGresult* res) {
  const ExecStatusType st = PQresultStatus(res);
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

// One thing to make again after the scripts: deeper dependants after those they stand on.
struct Kept {
  int depth = 0;
  std::string sql;
};

// The users' objects (outside qoci and sys, which the scripts make themselves) that depend on
// the objects (of one catalog), directly or through others, each with the statements that make
// it again; an object no statement can make again comes back with an empty text and its
// description.
constexpr const char* kDependantsSql = R"sql(
WITH RECURSIVE dep(classid, objid, depth) AS (
  SELECT $1::regclass::oid, o, 0 FROM unnest($2::oid[]) o
  UNION
  SELECT CASE WHEN d.classid = 'pg_rewrite'::regclass THEN 'pg_class'::regclass::oid
              ELSE d.classid END,
         coalesce(r.ev_class, d.objid), dep.depth + 1
    FROM dep
    JOIN pg_depend d ON d.refclassid = dep.classid AND d.refobjid = dep.objid
                    AND d.deptype IN ('n', 'a')
    LEFT JOIN pg_rewrite r ON d.classid = 'pg_rewrite'::regclass AND r.oid = d.objid
   WHERE dep.depth < 32
     AND NOT (d.classid = 'pg_rewrite'::regclass AND dep.classid = 'pg_class'::regclass
              AND r.ev_class = dep.objid)
), found AS (
  SELECT classid, objid, max(depth) AS depth FROM dep WHERE depth > 0 GROUP BY classid, objid
)
SELECT f.depth, pg_describe_object(f.classid, f.objid, 0),
  CASE
  WHEN f.classid = 'pg_class'::regclass THEN (
    SELECT CASE c.relkind
      WHEN 'v' THEN format('CREATE VIEW %s%s AS %s', c.oid::regclass,
                           CASE WHEN cardinality(c.reloptions) > 0
                                THEN ' WITH (' || array_to_string(c.reloptions, ', ') || ')'
                                ELSE '' END,
                           rtrim(pg_get_viewdef(c.oid), '; '))
      WHEN 'm' THEN format('CREATE MATERIALIZED VIEW %s AS %s', c.oid::regclass,
                           rtrim(pg_get_viewdef(c.oid), '; '))
      WHEN 'i' THEN pg_get_indexdef(c.oid) END
      || CASE WHEN c.relkind IN ('v', 'm') THEN
           coalesce((SELECT string_agg(format('; GRANT %s ON %s TO %s', a.privilege_type,
                                              c.oid::regclass,
                                              CASE a.grantee WHEN 0 THEN 'PUBLIC'
                                              ELSE quote_ident(pg_get_userbyid(a.grantee)) END),
                                       '')
                       FROM aclexplode(c.relacl) a WHERE a.grantee <> c.relowner), '')
           || CASE WHEN c.relowner <> (SELECT oid FROM pg_roles WHERE rolname = current_user)
                   THEN format('; ALTER TABLE %s OWNER TO %I', c.oid::regclass,
                               pg_get_userbyid(c.relowner)) ELSE '' END
           || CASE WHEN obj_description(c.oid, 'pg_class') IS NOT NULL
                   THEN format('; COMMENT ON %s %s IS %L',
                               CASE c.relkind WHEN 'm' THEN 'MATERIALIZED VIEW' ELSE 'VIEW' END,
                               c.oid::regclass, obj_description(c.oid, 'pg_class'))
                   ELSE '' END
         ELSE '' END
      FROM pg_class c WHERE c.oid = f.objid)
  WHEN f.classid = 'pg_attrdef'::regclass THEN (
    SELECT format('ALTER TABLE %s ALTER COLUMN %I SET DEFAULT %s', d.adrelid::regclass,
                  a.attname, pg_get_expr(d.adbin, d.adrelid))
      FROM pg_attrdef d JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum
     WHERE d.oid = f.objid AND a.attgenerated = '')
  WHEN f.classid = 'pg_constraint'::regclass THEN (
    SELECT CASE WHEN c.conrelid <> 0
                THEN format('ALTER TABLE %s ADD CONSTRAINT %I %s', c.conrelid::regclass,
                            c.conname, pg_get_constraintdef(c.oid))
                ELSE format('ALTER DOMAIN %s ADD CONSTRAINT %I %s', c.contypid::regtype,
                            c.conname, pg_get_constraintdef(c.oid)) END
      FROM pg_constraint c WHERE c.oid = f.objid)
  WHEN f.classid = 'pg_trigger'::regclass THEN pg_get_triggerdef(f.objid)
  WHEN f.classid = 'pg_proc'::regclass THEN (
    SELECT pg_get_functiondef(p.oid) FROM pg_proc p WHERE p.oid = f.objid AND p.prokind <> 'a')
  END
FROM found f, pg_identify_object(f.classid, f.objid, 0) i
WHERE i.schema IS DISTINCT FROM 'qoci' AND i.schema IS DISTINCT FROM 'sys'
)sql";

class Rerun {
 public:
  Rerun(ErrorHandle* err, PGconn* conn) : err_(err), conn_(conn) {}

  sword Script(const char* script) {
    for (const std::string& statement : SplitStatements(script))
      if (Step(statement, true) != OCI_SUCCESS) return OCI_ERROR;
    return OCI_SUCCESS;
  }

  // Routines of the schema that the scripts no longer make (each script makes its routines anew
  // in this transaction; an older row is stale): an old overload would make calls ambiguous or
  // choose it. They go with what depends on them, the users' dependants kept. OCI_NO_DATA when
  // there are none.
  sword DropStale() {
    PGresult* res = PQexec(conn_,
                           "SELECT '{' || string_agg(oid::text, ',') || '}' FROM pg_proc "
                           "WHERE pronamespace = 'qoci'::regnamespace AND age(xmin) > 0");
    const std::string oids = Ok(res) && !PQgetisnull(res, 0, 0) ? PQgetvalue(res, 0, 0) : "";
    PQclear(res);
    if (oids.empty()) return OCI_NO_DATA;
    if (Keep("pg_proc", oids) != OCI_SUCCESS) return OCI_ERROR;
    return ExecSimple(err_, conn_, R"sql(
DO $$
DECLARE
  r oid;
BEGIN
  FOR r IN SELECT oid FROM pg_proc
            WHERE pronamespace = 'qoci'::regnamespace AND age(xmin) > 0 LOOP
    IF EXISTS (SELECT 1 FROM pg_proc WHERE oid = r) THEN
      EXECUTE format('DROP ROUTINE %s CASCADE', r::regprocedure);
    END IF;
  END LOOP;
END $$)sql");
  }

  // The kept objects made again, each after those it stands on.
  sword Restore() {
    std::stable_sort(kept_.begin(), kept_.end(),
                     [](const Kept& a, const Kept& b) { return a.depth < b.depth; });
    for (const Kept& k : kept_)
      if (ExecSimple(err_, conn_, k.sql.c_str()) != OCI_SUCCESS) return OCI_ERROR;
    kept_.clear();
    return OCI_SUCCESS;
  }

 private:
  sword Step(const std::string& statement, bool mayReplace) {
    PQclear(PQexec(conn_, "SAVEPOINT qoci_step"));
    PGresult* res = PQexec(conn_, statement.c_str());
    if (Ok(res)) {
      PQclear(res);
      PQclear(PQexec(conn_, "RELEASE SAVEPOINT qoci_step"));
      return OCI_SUCCESS;
    }
    const std::string state = ErrorField(res, PG_DIAG_SQLSTATE);
    const std::string hint = ErrorField(res, PG_DIAG_MESSAGE_HINT);
    PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT qoci_step"));
    PQclear(PQexec(conn_, "RELEASE SAVEPOINT qoci_step"));
    // An operator or domain without OR REPLACE that is there already (an operator's name is
    // a function's to the server).
    if (state == "42710" || (state == "42723" && statement.rfind("CREATE OPERATOR ", 0) == 0)) {
      PQclear(res);
      return OCI_SUCCESS;
    }
    if (mayReplace) {
      sword rc = OCI_NO_DATA;
      // The server names the routine to drop: "Use DROP FUNCTION qoci.f(text) first."
      const std::string use = "Use DROP ", first = " first.";
      if (state == "42P13" && hint.rfind(use, 0) == 0 && hint.size() > use.size() + first.size() &&
          hint.compare(hint.size() - first.size(), first.size(), first) == 0) {
        const std::string what = hint.substr(use.size(), hint.size() - use.size() - first.size());
        const size_t space = what.find(' ');
        if (space != std::string::npos)
          rc = Replace("pg_proc", "SELECT to_regprocedure($1)::oid::text", what.substr(0, space),
                       what.substr(space + 1));
      }
      const std::string view = "CREATE OR REPLACE VIEW ";
      if (state == "42P16" && statement.rfind(view, 0) == 0) {
        const size_t end = statement.find_first_of(" (\n", view.size());
        rc = Replace("pg_class", "SELECT to_regclass($1)::oid::text", "VIEW",
                     statement.substr(view.size(), end - view.size()));
      }
      if (rc == OCI_ERROR) {
        PQclear(res);
        return OCI_ERROR;
      }
      if (rc == OCI_SUCCESS) {
        PQclear(res);
        return Step(statement, false);
      }
    }
    FailResult(err_, res, false);
    PQclear(res);
    return OCI_ERROR;
  }

  // Keeps the statements that make the users' dependants of the objects again.
  sword Keep(const char* catalog, const std::string& oids) {
    const char* values[] = {catalog, oids.c_str()};
    PGresult* deps = PQexecParams(conn_, kDependantsSql, 2, nullptr, values, nullptr, nullptr, 0);
    if (!Ok(deps)) {
      FailResult(err_, deps, false);
      PQclear(deps);
      return OCI_ERROR;
    }
    for (int i = 0; i < PQntuples(deps); ++i) {
      if (PQgetisnull(deps, i, 2)) {
        const std::string what = PQgetvalue(deps, i, 1);
        PQclear(deps);
        return Fail(err_, kOraTableMissing,
                    "the compatibility schema qoci cannot be upgraded without dropping " + what +
                        "; drop it, log on again and make it anew");
      }
      kept_.push_back({std::atoi(PQgetvalue(deps, i, 0)), PQgetvalue(deps, i, 2)});
    }
    PQclear(deps);
    return OCI_SUCCESS;
  }

  // Drops the object (kind "FUNCTION", "AGGREGATE", "PROCEDURE" or "VIEW") with what depends on
  // it, after keeping the users' dependants. OCI_NO_DATA when the object cannot be found.
  sword Replace(const char* catalog, const char* findSql, const std::string& kind,
                const std::string& name) {
    if (kind != "FUNCTION" && kind != "AGGREGATE" && kind != "PROCEDURE" && kind != "VIEW")
      return OCI_NO_DATA;
    const char* nameValue[] = {name.c_str()};
    PGresult* found = PQexecParams(conn_, findSql, 1, nullptr, nameValue, nullptr, nullptr, 0);
    const std::string oid = Ok(found) && PQntuples(found) == 1 && !PQgetisnull(found, 0, 0)
                                ? PQgetvalue(found, 0, 0)
                                : "";
    PQclear(found);
    if (oid.empty()) return OCI_NO_DATA;
    if (Keep(catalog, "{" + oid + "}") != OCI_SUCCESS) return OCI_ERROR;
    // DROP takes a name, not an expression: the name as the server writes it.
    const char* oidValue[] = {oid.c_str()};
    PGresult* named = PQexecParams(
        conn_,
        kind == "VIEW" ? "SELECT $1::oid::regclass::text" : "SELECT $1::oid::regprocedure::text", 1,
        nullptr, oidValue, nullptr, nullptr, 0);
    const std::string serverName = Ok(named) ? PQgetvalue(named, 0, 0) : "";
    PQclear(named);
    if (serverName.empty()) return OCI_NO_DATA;
    return ExecSimple(err_, conn_, ("DROP " + kind + " " + serverName + " CASCADE").c_str());
  }

  ErrorHandle* err_;
  PGconn* conn_;
  std::vector<Kept> kept_;
};

}  // namespace

std::string Fingerprint(const std::vector<const char*>& texts) {
  std::uint64_t h = 14695981039346656037ull;
  auto mix = [&](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (const char* t : texts) {
    for (const char* p = t; *p != '\0'; ++p) mix(static_cast<unsigned char>(*p));
    mix(0);  // the boundary between scripts counts too
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

std::vector<std::string> SplitStatements(std::string_view s) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    const size_t b = current.find_first_not_of(" \t\r\n");
    if (b != std::string::npos) out.push_back(current.substr(b));
    current.clear();
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
      const size_t end = s.find('\n', i);
      i = end == std::string_view::npos ? s.size() : end;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      const size_t end = s.find("*/", i + 2);
      i = end == std::string_view::npos ? s.size() : end + 2;
      continue;
    }
    if (c == '\'' || c == '"') {
      // A doubled quote closes and reopens: the same run of text.
      size_t end = s.find(c, i + 1);
      end = end == std::string_view::npos ? s.size() : end + 1;
      current.append(s.substr(i, end - i));
      i = end;
      continue;
    }
    if (c == '$') {
      size_t j = i + 1;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      const bool tag = j < s.size() && s[j] == '$' &&
                       (j == i + 1 || !std::isdigit(static_cast<unsigned char>(s[i + 1])));
      if (tag) {
        const std::string_view open = s.substr(i, j + 1 - i);
        size_t end = s.find(open, j + 1);
        end = end == std::string_view::npos ? s.size() : end + open.size();
        current.append(s.substr(i, end - i));
        i = end;
        continue;
      }
    }
    if (c == ';') {
      flush();
      ++i;
      continue;
    }
    current += c;
    ++i;
  }
  flush();
  return out;
}

sword RerunScripts(ErrorHandle* err, PGconn* conn, const std::vector<const char*>& scripts) {
  Rerun rerun(err, conn);
  for (const char* script : scripts)
    if (rerun.Script(script) != OCI_SUCCESS) return OCI_ERROR;
  const sword stale = rerun.DropStale();
  if (stale == OCI_ERROR) return OCI_ERROR;
  // What went with the stale routines (an operator made once, a view) is made again.
  if (stale == OCI_SUCCESS)
    for (const char* script : scripts)
      if (rerun.Script(script) != OCI_SUCCESS) return OCI_ERROR;
  return rerun.Restore();
}

}  // namespace qoci
