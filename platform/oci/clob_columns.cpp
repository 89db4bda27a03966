#include "platform/oci/clob_columns.h"

#include <cstdlib>

namespace qoci {

bool ConvertTextForClobs(PGconn* pg, const std::string& callerText, RewrittenSql& rw) {
  if (rw.clobsChecked || rw.dmlTable.empty()) return false;
  rw.clobsChecked = true;
  // The CLOB and BLOB columns (a RAW given to one becomes a BLOB) and their places among the columns an INSERT without a list fills.
  const char* const kColumns = R"sql(
SELECT a.attname,
       (SELECT count(*) FROM pg_catalog.pg_attribute b
         WHERE b.attrelid = a.attrelid AND b.attnum > 0 AND b.attnum < a.attnum
           AND NOT b.attisdropped AND b.attname <> 'rowid')
  FROM pg_catalog.pg_attribute a
 WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped
   AND a.atttypid IN (pg_catalog.to_regtype('qoci.clob'), pg_catalog.to_regtype('qoci.blob')))sql";
  const char* values[] = {rw.dmlTable.c_str()};
  PGresult* r = PQexecParams(pg, kColumns, 1, nullptr, values, nullptr, nullptr, 0);
  ClobColumns clobs;
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int row = 0; row < PQntuples(r); ++row) {
      clobs.names.emplace_back(PQgetvalue(r, row, 0));
      clobs.places.push_back(std::atoi(PQgetvalue(r, row, 1)));
    }
  PQclear(r);
  if (clobs.names.empty()) return false;
  RewrittenSql converted;
  SqlRewriteError error{0, "", 0};
  if (!RewriteSql(callerText, converted, error, &clobs)) return false;
  converted.clobsChecked = true;
  rw = std::move(converted);
  return true;
}

}  // namespace qoci
