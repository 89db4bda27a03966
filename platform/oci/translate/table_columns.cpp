// The rewrite that rests on a statement's tables' columns as the catalog has them: the ROWID column
// left out where Oracle hides it, and whether a sort is over text (see table_columns.h).
#include "platform/oci/translate/table_columns.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qoci {

namespace {

// The columns of each table as rows of (table's place in the list, name, type), in the tables'
// order and then the columns': one round trip for them all.
PGresult* AskColumns(PGconn* pg, const std::vector<const char*>& names) {
  std::string values = "(VALUES ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) values += ", ";
    values += "($" + std::to_string(i + 1) + "::text, " + std::to_string(i) + ")";
  }
  values += ") t(name, n)";
  // A collection type (a domain over an array) answers as a table of its one COLUMN_VALUE.
  const std::string sql =
      "SELECT c.n, c.attname, c.type FROM (SELECT t.n, a.attnum, a.attname, "
      "pg_catalog.format_type(a.atttypid, a.atttypmod) AS type FROM " + values +
      " JOIN pg_catalog.pg_attribute a ON a.attrelid = pg_catalog.to_regclass(t.name)"
      " WHERE a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rowid'"
      " UNION ALL SELECT t.n, 1, 'column_value', pg_catalog.format_type(ty.typbasetype, "
      "ty.typtypmod) FROM " + values +
      " JOIN pg_catalog.pg_type ty ON ty.typtype = 'd' AND ty.typname = "
      "pg_catalog.split_part(t.name, '.', CASE WHEN pg_catalog.strpos(t.name, '.') > 0 THEN 2 "
      "ELSE 1 END) AND CASE WHEN pg_catalog.strpos(t.name, '.') > 0 THEN ty.typnamespace = "
      "(SELECT s.oid FROM pg_catalog.pg_namespace s WHERE s.nspname = "
      "pg_catalog.split_part(t.name, '.', 1)) ELSE pg_catalog.pg_type_is_visible(ty.oid) END"
      " WHERE pg_catalog.to_regclass(t.name) IS NULL"
      " AND pg_catalog.format_type(ty.typbasetype, NULL) LIKE '%[]') c ORDER BY c.n, c.attnum";
  return PQexecParams(pg, sql.c_str(), static_cast<int>(names.size()), nullptr, names.data(),
                      nullptr, nullptr, 0);
}

}  // namespace

std::string TextArray(const std::vector<std::string>& names) {
  std::string list = "{";
  for (const std::string& name : names) {
    list += (list.size() > 1 ? ",\"" : "\"");
    for (char c : name) list += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    list += "\"";
  }
  return list + "}";
}

namespace {

// Of the names (as the server stores them), those of functions of the schema (not of this
// library's own or the server's) that a call without arguments reaches.
std::vector<std::string> RoutinesWithoutArguments(PGconn* pg,
                                                  const std::vector<std::string>& names) {
  const std::string list = TextArray(names);
  const char* const kRoutines = R"sql(
SELECT DISTINCT p.proname FROM pg_catalog.pg_proc p
  JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace
 WHERE p.proname = ANY ($1::text[]) AND p.prokind = 'f' AND p.pronargs = p.pronargdefaults
   AND pg_catalog.pg_function_is_visible(p.oid)
   AND n.nspname NOT IN ('qoci', 'pg_catalog', 'information_schema'))sql";
  const char* values[] = {list.c_str()};
  PGresult* r = PQexecParams(pg, kRoutines, 1, nullptr, values, nullptr, nullptr, 0);
  std::vector<std::string> found;
  for (int row = 0; PQresultStatus(r) == PGRES_TUPLES_OK && row < PQntuples(r); ++row)
    found.emplace_back(PQgetvalue(r, row, 0));
  PQclear(r);
  return found;
}

// The parameters of the schema's routines of the names asked ("name" or "schema.name", as the
// server stores them; not this library's or the server's own): for each form of each, one text
// "<how many of the last take a default>[o]|" ('o' for a function with OUT or IN OUT
// parameters, whose value comes back beside them) and an entry per argument a call gives, in order,
// "<mode><kind><name>;" where mode is 'i' for IN, 'x' for IN OUT and 'o' for OUT (a call must
// give both as they are; the routine's body names its OUT parameters), and kind 't' for a text, 'n' for a NUMBER, 'p' for an IN PLS_INTEGER, 'f' for
// a BINARY_FLOAT, 'b' for a BINARY_DOUBLE, 'd' for a DATE, 's' for a TIMESTAMP, 'o' for another
// type. Under "(:)" and the name asked.
void AskRoutineParameters(PGconn* pg, const std::vector<std::string>& names, TableColumns& found) {
  const std::string list = TextArray(names);
  // A function's OUT parameters are no arguments of its call; a procedure's are.
  const char* const kParameters = R"sql(
SELECT t.name, p.oid, p.pronargdefaults::text || CASE WHEN p.prokind = 'f' AND
       'qoci_return' = ANY (coalesce(p.proargnames, '{}')) THEN 'o' ELSE '' END, CASE WHEN a.n IS NOT NULL THEN
         CASE WHEN a.mode IS NULL OR a.mode IN ('i', 'v') THEN 'i'
              WHEN a.mode = 'o' OR pg_catalog.strpos(coalesce(pg_catalog.substring(p.prosrc,
                     '^#variable_conflict use_column /\*qoci_out_only((?: \d+)+) \*/'), '')
                     || ' ', ' ' || a.n || ' ') > 0 THEN 'o' ELSE 'x' END
         || CASE WHEN a.type IN ('text'::regtype, 'character varying'::regtype,
                                 'character'::regtype) THEN 't'
                 WHEN a.type = 'numeric'::regtype THEN 'n'
                 WHEN a.type = pg_catalog.to_regtype('qoci.pls_integer') THEN 'p'
                 WHEN a.type = 'real'::regtype THEN 'f'
                 WHEN a.type = 'double precision'::regtype THEN 'b'
                 WHEN a.type IN ('timestamp without time zone'::regtype, 'date'::regtype)
                 THEN 'd' WHEN a.type = pg_catalog.to_regtype('qoci.timestamp') THEN 's'
                 ELSE 'o' END
         || coalesce(p.proargnames[a.n::integer], '') || ';' END
  FROM pg_catalog.unnest($1::text[]) AS t(name)
  JOIN pg_catalog.pg_proc p ON p.proname = pg_catalog.split_part(t.name, '.',
       CASE WHEN pg_catalog.strpos(t.name, '.') > 0 THEN 2 ELSE 1 END)
  JOIN pg_catalog.pg_namespace s ON s.oid = p.pronamespace
  LEFT JOIN LATERAL ROWS FROM (pg_catalog.unnest(coalesce(p.proallargtypes,
       p.proargtypes::oid[])), pg_catalog.unnest(p.proargmodes)) WITH ORDINALITY AS a(type, mode, n)
       ON true
 WHERE p.prokind IN ('f', 'p') AND s.nspname NOT IN ('qoci', 'pg_catalog', 'information_schema')
   AND CASE WHEN pg_catalog.strpos(t.name, '.') > 0
            THEN s.nspname = pg_catalog.split_part(t.name, '.', 1)
            ELSE pg_catalog.pg_function_is_visible(p.oid) END
   AND (a.n IS NULL OR p.prokind = 'p' OR a.mode IS NULL OR a.mode IN ('i', 'b', 'v'))
 ORDER BY t.name, p.oid, a.n)sql";
  const char* values[] = {list.c_str()};
  PGresult* r = PQexecParams(pg, kParameters, 1, nullptr, values, nullptr, nullptr, 0);
  std::string routine;
  for (int row = 0; PQresultStatus(r) == PGRES_TUPLES_OK && row < PQntuples(r); ++row) {
    std::vector<std::string>& forms = found["(:)" + std::string(PQgetvalue(r, row, 0))];
    const std::string oid = PQgetvalue(r, row, 1);
    if (oid != routine || forms.empty()) forms.emplace_back(std::string(PQgetvalue(r, row, 2)) + "|");
    routine = oid;
    if (!PQgetisnull(r, row, 3)) forms.back() += PQgetvalue(r, row, 3);
  }
  PQclear(r);
}

}  // namespace

TableColumns LookUpTableColumns(PGconn* pg, const std::vector<std::string>& tables) {
  // The table's columns in their order, as the server resolves its name for this session.
  const char* const kColumns = R"sql(
SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_attribute a
 WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped
   AND a.attname <> 'rowid'
 ORDER BY a.attnum)sql";
  // schema.table at most: a longer name would be an error inside the caller's transaction.
  // "()name" asks for a function of the schema of that name instead.
  // "(:)name" for the parameters of the schema's routines of that name.
  // "(o)name" for nothing: the rewrite is to run again, having the forms of a routine it makes.
  std::vector<const char*> asked;
  std::vector<std::string> routines, called, again;
  for (const std::string& table : tables)
    if (table.rfind("(:)", 0) == 0)
      called.push_back(table.substr(3));
    else if (table.rfind("(o)", 0) == 0)
      again.push_back(table);
    else if (table.rfind("()", 0) == 0)
      routines.push_back(table.substr(2));
    else if (std::count(table.begin(), table.end(), '.') <= 1)
      asked.push_back(table.c_str());
  // Every name at once; should one of them be a name the server cannot read, one at a time, as
  // the others still answer outside a transaction.
  std::vector<std::vector<std::pair<std::string, std::string>>> found(asked.size());
  bool together = false;
  if (!asked.empty()) {
    PGresult* r = AskColumns(pg, asked);
    together = PQresultStatus(r) == PGRES_TUPLES_OK;
    for (int row = 0; together && row < PQntuples(r); ++row)
      found[std::strtoul(PQgetvalue(r, row, 0), nullptr, 10)].emplace_back(PQgetvalue(r, row, 1),
                                                                           PQgetvalue(r, row, 2));
    PQclear(r);
  }
  TableColumns columns;
  if (!routines.empty())
    if (std::vector<std::string> found = RoutinesWithoutArguments(pg, routines); !found.empty())
      columns["()"] = std::move(found);
  if (!called.empty()) AskRoutineParameters(pg, called, columns);
  // A block's own routine is made as the block runs: the rewrite this answer asks for takes its
  // parameters from the block's text.
  for (const std::string& name : called)
    if (name.rfind("qoci_block_sub_", 0) == 0) columns.try_emplace("(:)" + name);
  for (const std::string& name : again) columns.try_emplace(name);
  for (size_t i = 0; i < asked.size(); ++i) {
    const std::string table = asked[i];
    if (columns.count(table) != 0) continue;
    if (!together) {
      const char* values[] = {asked[i]};
      PGresult* r = PQexecParams(pg, kColumns, 1, nullptr, values, nullptr, nullptr, 0);
      for (int row = 0; PQresultStatus(r) == PGRES_TUPLES_OK && row < PQntuples(r); ++row)
        found[i].emplace_back(PQgetvalue(r, row, 0), PQgetvalue(r, row, 1));
      PQclear(r);
    }
    // A name the server does not know stays out: its join is left as written, and the
    // statement reports the missing table itself.
    if (found[i].empty()) continue;
    std::vector<std::string>& names = columns[table];
    // The columns' types go under "%" and the name, for variables declared of their types.
    std::vector<std::string>& types = columns["%" + table];
    for (const auto& [name, type] : found[i]) {
      names.push_back(name);
      types.push_back(type);
    }
  }
  return columns;
}

bool ConvertWithTableColumns(PGconn* pg, const std::string& callerText, RewrittenSql& rw,
                             SqlRewriteError& error) {
  if (rw.columnsChecked || rw.columnTables.empty()) return false;
  rw.columnsChecked = true;
  const TableColumns columns = LookUpTableColumns(pg, rw.columnTables);
  if (columns.empty()) return false;
  RewrittenSql converted;
  if (!RewriteSql(callerText, converted, error, nullptr, &columns)) {
    rw.columnsChecked = false;  // refused at every execution
    return false;
  }
  converted.columnsChecked = true;
  // Kept for a later rewrite that needs the same columns (text given to a table's columns).
  converted.columnTables = rw.columnTables;
  rw = std::move(converted);
  return true;
}

namespace {

// The statement rewritten knowing the columns of the tables whose keys it sorts; false where it
// is refused, which it then reports itself where it runs.
bool WeighedSorts(PGconn* pg, const std::string& callerText, const RewrittenSql& rw,
                  const std::string& sort, RewrittenSql& weighed) {
  std::vector<std::string> tables = rw.sortTables;
  tables.insert(tables.end(), rw.columnTables.begin(), rw.columnTables.end());
  const TableColumns columns = LookUpTableColumns(pg, tables);
  SqlRewriteError error{0, "", 0};
  return RewriteSql(callerText, weighed, error, nullptr, &columns, sort);
}

}  // namespace

bool SortsText(PGconn* pg, const std::string& callerText, const RewrittenSql& rw) {
  if (rw.textSort != 1) return rw.textSort == 2;
  RewrittenSql weighed;
  return WeighedSorts(pg, callerText, rw, {}, weighed) && weighed.textSort != 0;
}

int SortedByLanguage(PGconn* pg, const std::string& callerText, const RewrittenSql& rw,
                     const std::string& sort, std::string& sql) {
  if (rw.textSort == 0) return 0;
  RewrittenSql sorted;
  if (!WeighedSorts(pg, callerText, rw, sort, sorted) || sorted.textSort == 0) return 0;
  // A block's statements are sorted so too; a stored unit's read the sort of whichever session
  // calls it as they run.
  if (sorted.block == RewrittenSql::Unit) return 0;
  const bool runs = sorted.block == RewrittenSql::NoBlock || sorted.block == RewrittenSql::Plsql ||
                    sorted.block == RewrittenSql::SelectInto ||
                    sorted.block == RewrittenSql::OpenCursor;
  if (sorted.sortUnkeyed || !runs) return 2;
  sql = sorted.sql;
  return 1;
}

std::string SessionSort(PGconn* pg) {
  PGresult* r = PQexec(pg, "SELECT pg_catalog.current_setting('qoci.nls_sort', true)");
  std::string sort = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && !PQgetisnull(r, 0, 0)
                         ? PQgetvalue(r, 0, 0)
                         : "";
  PQclear(r);
  return sort == "BINARY" ? std::string() : sort;
}

}  // namespace qoci
