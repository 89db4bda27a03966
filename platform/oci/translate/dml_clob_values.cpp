// Text given to a CLOB column: the values an INSERT or UPDATE gives its table's CLOB columns
// become large objects, as Oracle converts text to a CLOB.
#include "platform/oci/translate/dml_clob_values.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/oci/translate/sql_text.h"
#include "platform/oci/translate/table_columns.h"

namespace qoci {

namespace {

// The CLOB and BLOB columns of the table (a RAW given to one becomes a BLOB), its TIMESTAMP WITH
// TIME ZONE, number, DATE and text ones, with their places among the columns an INSERT without
// a list fills.
ClobColumns TargetColumns(PGconn* pg, const std::string& table) {
  const char* const kColumns = R"sql(
SELECT a.attname,
       (SELECT count(*) FROM pg_catalog.pg_attribute b
         WHERE b.attrelid = a.attrelid AND b.attnum > 0 AND b.attnum < a.attnum
           AND NOT b.attisdropped AND b.attname <> 'rowid'),
       CASE WHEN a.atttypid = pg_catalog.to_regtype('qoci.timestamp_tz') THEN 'z'
            WHEN a.atttypid IN (20, 21, 23, 700, 701, 1700) THEN 'n'
            WHEN a.atttypid = 1114 AND a.atttypmod = 0 THEN 'd'
            WHEN a.atttypid IN (25, 1042, 1043) THEN 't' ELSE 'c' END,
       a.atttypid
  FROM pg_catalog.pg_attribute a
 WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped
   AND a.attname <> 'rowid' AND a.atttypid IN (pg_catalog.to_regtype('qoci.clob'), pg_catalog.to_regtype('qoci.blob'),
                      pg_catalog.to_regtype('qoci.timestamp_tz'), 20, 21, 23, 700, 701, 1700,
                      25, 1042, 1043, 1114))sql";
  const char* values[] = {table.c_str()};
  PGresult* r = PQexecParams(pg, kColumns, 1, nullptr, values, nullptr, nullptr, 0);
  ClobColumns clobs;
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int row = 0; row < PQntuples(r); ++row) {
      const char kind = PQgetvalue(r, row, 2)[0];
      if (kind == 'c' && std::atoi(PQgetvalue(r, row, 3)) == 1114) continue;  // a TIMESTAMP
      if (kind == 'd') {
        clobs.dateNames.emplace_back(PQgetvalue(r, row, 0));
        clobs.datePlaces.push_back(std::atoi(PQgetvalue(r, row, 1)));
        continue;
      }
      (kind == 'z'   ? clobs.zonedNames
       : kind == 'n' ? clobs.numberNames
       : kind == 't' ? clobs.textNames
                     : clobs.names).emplace_back(PQgetvalue(r, row, 0));
      (kind == 'z'   ? clobs.zonedPlaces
       : kind == 'n' ? clobs.numberPlaces
       : kind == 't' ? clobs.textPlaces
                     : clobs.places).push_back(std::atoi(PQgetvalue(r, row, 1)));
    }
  PQclear(r);
  return clobs;
}

// Whether the statement's values for the table's columns need converting: CLOB, zoned and text
// columns always, number and DATE columns for the text literals it gives.
bool Converts(const ClobColumns& clobs, bool texts) {
  return !clobs.names.empty() || !clobs.zonedNames.empty() || !clobs.textNames.empty() ||
         (texts && (!clobs.numberNames.empty() || !clobs.dateNames.empty()));
}

}  // namespace

bool ConvertTextForClobs(PGconn* pg, const std::string& callerText, RewrittenSql& rw) {
  if (rw.clobsChecked || (rw.dmlTable.empty() && rw.intoTables.empty())) return false;
  rw.clobsChecked = true;
  ClobColumns clobs;
  if (!rw.dmlTable.empty()) clobs = TargetColumns(pg, rw.dmlTable);
  // A multi-table INSERT's INTOs, each table looked up once.
  std::map<std::string, size_t> seen;
  for (const std::string& table : rw.intoTables) {
    const auto [it, added] = seen.emplace(table, clobs.intos.size());
    clobs.intos.push_back(added ? TargetColumns(pg, table) : clobs.intos[it->second]);
  }
  // Number columns matter only to text literals the statement gives.
  const bool texts = callerText.find('\'') != std::string::npos;
  if (!Converts(clobs, texts) &&
      std::none_of(clobs.intos.begin(), clobs.intos.end(),
                   [&](const ClobColumns& into) { return Converts(into, texts); }))
    return false;
  // The columns of the tables the statement reads keep serving the new rewrite.
  const TableColumns natural =
      rw.columnsChecked ? LookUpTableColumns(pg, rw.columnTables) : TableColumns();
  RewrittenSql converted;
  SqlRewriteError error{0, "", 0};
  if (!RewriteSql(callerText, converted, error, &clobs, natural.empty() ? nullptr : &natural))
    return false;
  converted.clobsChecked = true;
  converted.columnsChecked = rw.columnsChecked;
  converted.columnTables = rw.columnTables;
  rw = std::move(converted);
  return true;
}

}  // namespace qoci
