// The rewrite that rests on a statement's tables' columns as the catalog has them: the ROWID column
// left out where Oracle hides it, and whether a sort is over text (see table_columns.h).
#include "platform/oci/translate/table_columns.h"

#include <algorithm>

namespace qoci {

TableColumns LookUpTableColumns(PGconn* pg, const std::vector<std::string>& tables) {
  // The table's columns in their order, as the server resolves its name for this session.
  const char* const kColumns = R"sql(
SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod) FROM pg_catalog.pg_attribute a
 WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped
   AND a.attname <> 'rowid'
 ORDER BY a.attnum)sql";
  TableColumns columns;
  for (const std::string& table : tables) {
    // schema.table at most: a longer name would be an error inside the caller's transaction
    if (columns.count(table) != 0 || std::count(table.begin(), table.end(), '.') > 1) continue;
    const char* values[] = {table.c_str()};
    PGresult* r = PQexecParams(pg, kColumns, 1, nullptr, values, nullptr, nullptr, 0);
    // A name the server does not know stays out: its join is left as written, and the
    // statement reports the missing table itself.
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) {
      std::vector<std::string>& names = columns[table];
      // The columns' types go under "%" and the name, for variables declared of their types.
      std::vector<std::string>& types = columns["%" + table];
      for (int row = 0; row < PQntuples(r); ++row) {
        names.emplace_back(PQgetvalue(r, row, 0));
        types.emplace_back(PQgetvalue(r, row, 1));
      }
    }
    PQclear(r);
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

bool SortsText(PGconn* pg, const std::string& callerText, const RewrittenSql& rw) {
  if (rw.textSort != 1) return rw.textSort == 2;
  std::vector<std::string> tables = rw.sortTables;
  tables.insert(tables.end(), rw.columnTables.begin(), rw.columnTables.end());
  const TableColumns columns = LookUpTableColumns(pg, tables);
  RewrittenSql weighed;
  SqlRewriteError error{0, "", 0};
  // a statement refused otherwise reports its own error where it runs
  return RewriteSql(callerText, weighed, error, nullptr, &columns) && weighed.textSort != 0;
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
