// ALTER TABLE … MODIFY: the changes of columns weighed against the rows as Oracle weighs them,
// then made by the server's ALTER COLUMN clauses.
#include "platform/oci/translate/ddl_column_changes.h"

#include <cstdlib>
#include <cstring>

#include "platform/oci/client/oci_internal.h"
#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

enum class TypeFamily { kNumber, kText, kDate, kOther };

TypeFamily TypeFamilyOf(Oid type) {
  switch (type) {
    case 20: case 21: case 23: case 700: case 701: case 1700:
      return TypeFamily::kNumber;
    case 25: case 1042: case 1043:
      return TypeFamily::kText;
    case 1082: case 1114: case 1184:
      return TypeFamily::kDate;
    default:
      return TypeFamily::kOther;
  }
}

// What the change is weighed against: the column as it stands and its values.
struct ColumnAsItStands {
  Oid type = 0;  // a domain's base type
  int typmod = -1;
  bool notNull = false;
  long long values = 0, nulls = 0, longest = 0;
};

// Runs a query of the checks; a failure inside the caller's transaction is undone alone.
PGresult* AskAside(PGconn* pg, const std::string& sql, int n, const char* const* values) {
  const bool inTransaction = PQtransactionStatus(pg) == PQTRANS_INTRANS;
  if (inTransaction) PQclear(PQexec(pg, "SAVEPOINT qoci_column_check"));
  PGresult* r = PQexecParams(pg, sql.c_str(), n, nullptr, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) != PGRES_TUPLES_OK) {
    PQclear(r);
    r = nullptr;
  }
  if (inTransaction)
    PQclear(PQexec(pg, r != nullptr ? "RELEASE SAVEPOINT qoci_column_check"
                                    : "ROLLBACK TO SAVEPOINT qoci_column_check; "
                                      "RELEASE SAVEPOINT qoci_column_check"));
  return r;
}

bool ReadChangedColumn(PGconn* pg, const std::string& table, const std::string& column, ColumnAsItStands& c,
                bool& found) {
  const char* values[] = {table.c_str(), column.c_str()};
  PGresult* r = AskAside(pg,
                    "SELECT coalesce(nullif(t.typbasetype, 0), a.atttypid), "
                    "CASE WHEN t.typbasetype <> 0 THEN t.typtypmod ELSE a.atttypmod END, "
                    "a.attnotnull FROM pg_catalog.pg_attribute a "
                    "JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
                    "WHERE a.attrelid = pg_catalog.to_regclass($1) AND a.attname = $2 "
                    "AND a.attnum > 0 AND NOT a.attisdropped",
                    2, values);
  if (r == nullptr) return false;
  found = PQntuples(r) == 1;
  if (found) {
    c.type = static_cast<Oid>(std::strtoul(PQgetvalue(r, 0, 0), nullptr, 10));
    c.typmod = std::atoi(PQgetvalue(r, 0, 1));
    c.notNull = std::strcmp(PQgetvalue(r, 0, 2), "t") == 0;
  }
  PQclear(r);
  if (!found) return true;
  const std::string name = SqlIdentifier(column);
  r = AskAside(pg,
          "SELECT count(" + name + "), count(*) - count(" + name + "), coalesce(max(length(" +
              name + "::text)), 0) FROM " + table,
          0, nullptr);
  if (r == nullptr) return false;
  c.values = std::atoll(PQgetvalue(r, 0, 0));
  c.nulls = std::atoll(PQgetvalue(r, 0, 1));
  c.longest = std::atoll(PQgetvalue(r, 0, 2));
  PQclear(r);
  return true;
}

// The base type and modifier of a type as the server reads its name.
bool ReadNewType(PGconn* pg, const std::string& type, Oid& oid, int& typmod) {
  PGresult* r = AskAside(pg, "SELECT NULL::" + type + " LIMIT 0", 0, nullptr);
  if (r == nullptr) return false;
  oid = PQftype(r, 0);
  typmod = PQfmod(r, 0);
  PQclear(r);
  return true;
}

}  // namespace

std::string ColumnChangesSql(const RewrittenSql& rw, const std::set<std::string>& emptied) {
  std::string sql = "ALTER TABLE " + rw.modifiedTable;
  const char* separator = " ";
  auto clause = [&](const std::string& column, const std::string& what) {
    sql += separator + std::string("ALTER COLUMN ") + SqlIdentifier(column) + " " + what;
    separator = ", ";
  };
  for (const RewrittenSql::ColumnChange& c : rw.columnChanges) {
    if (!c.type.empty())
      clause(c.column, "TYPE " + c.type +
                           (emptied.count(c.column) != 0 ? " USING NULL::" + c.type : ""));
    if (c.hasDefault) clause(c.column, "SET DEFAULT " + c.defaultSql);
    if (c.nullable == 'N') clause(c.column, "SET NOT NULL");
    if (c.nullable == 'Y') clause(c.column, "DROP NOT NULL");
  }
  return sql;
}

bool CheckColumnChanges(PGconn* pg, const RewrittenSql& rw, std::string& sql, int& code,
                        std::string& text) {
  std::set<std::string> emptied;
  auto refuse = [&](int c, std::string t) {
    code = c;
    text = std::move(t);
    return false;
  };
  {
    const char* values[] = {rw.modifiedTable.c_str()};
    PGresult* r = AskAside(pg, "SELECT pg_catalog.to_regclass($1) IS NULL", 1, values);
    const bool missing = r == nullptr || std::strcmp(PQgetvalue(r, 0, 0), "t") == 0;
    PQclear(r);
    if (missing) return refuse(kOraTableMissing, "table or view does not exist");
  }
  for (const RewrittenSql::ColumnChange& change : rw.columnChanges) {
    ColumnAsItStands c;
    bool found = false;
    // Where the rows cannot be read the server's own statement gives its own error.
    if (!ReadChangedColumn(pg, rw.modifiedTable, change.column, c, found)) break;
    if (!found)
      return refuse(kOraInvalidIdentifier, "\"" + OracleName(change.column) + "\": invalid identifier");
    if (!change.type.empty()) {
      Oid type = 0;
      int typmod = -1;
      if (!ReadNewType(pg, change.type, type, typmod)) break;
      const TypeFamily was = TypeFamilyOf(c.type), becomes = TypeFamilyOf(type);
      if (type == c.type && typmod == c.typmod) {
        // the same type: nothing to weigh
      } else if (was != becomes || was == TypeFamily::kOther) {
        if (c.values > 0)
          return refuse(1439, "column to be modified must be empty to change datatype");
        emptied.insert(change.column);
      } else if (was == TypeFamily::kNumber && type == 1700 && c.type == 1700 && typmod >= 4) {
        const int precision = ((typmod - 4) >> 16) & 0xFFFF, scale = (typmod - 4) & 0xFFFF;
        const int oldPrecision = c.typmod >= 4 ? ((c.typmod - 4) >> 16) & 0xFFFF : 0;
        const int oldScale = c.typmod >= 4 ? (c.typmod - 4) & 0xFFFF : 0;
        if (c.values > 0 && (c.typmod < 4 || precision < oldPrecision || scale < oldScale))
          return refuse(1440, "column to be modified must be empty to decrease precision or scale");
      } else if (was == TypeFamily::kText && typmod >= 4 && c.longest > typmod - 4) {
        return refuse(1441, "cannot decrease column length because some value is too big");
      }
    }
    if (change.nullable == 'N' && c.notNull)
      return refuse(1442, "column to be modified to NOT NULL is already NOT NULL");
    if (change.nullable == 'N' && c.nulls > 0) {
      const char* user = PQuser(pg);
      return refuse(2296, "cannot enable (" + UpperAscii(user != nullptr ? user : "") + "." +
                              change.constraint + ") - null values found");
    }
    if (change.nullable == 'Y' && !c.notNull)
      return refuse(1451, "column to be modified to NULL cannot be modified to NULL");
  }
  sql = ColumnChangesSql(rw, emptied);
  return true;
}

}  // namespace qoci
