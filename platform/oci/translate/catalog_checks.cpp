// Statements Oracle refuses for what their tables hold (see catalog_checks.h): too few values
// for an INSERT without a column list, an index over the columns of one the table has.
#include "platform/oci/translate/catalog_checks.h"

#include <cstdlib>
#include <vector>

#include "platform/oci/translate/sql_text.h"

namespace qoci {

bool InsertValuesTooFew(PGconn* pg, const std::string& callerText, const RewrittenSql& rw) {
  if (rw.dmlTable.empty()) return false;
  std::vector<SqlToken> all;
  size_t bad = 0;
  if (!TokenizeSql(callerText, all, bad)) return false;
  std::vector<std::string> t;  // the words upper-cased, the symbols as written
  for (const SqlToken& k : all)
    if (k.kind != SqlToken::Space && k.kind != SqlToken::Comment)
      t.push_back(UpperAscii(callerText.substr(k.begin, k.end - k.begin)));
  // INSERT INTO name[.name] [alias] VALUES ( or SELECT
  if (t.size() < 5 || t[0] != "INSERT" || t[1] != "INTO" || t[2] == "(") return false;
  size_t i = 3;
  while (i + 1 < t.size() && t[i] == ".") i += 2;
  if (i < t.size() && t[i] != "VALUES" && t[i] != "SELECT" && t[i] != "(") ++i;
  int values = 1;
  if (i < t.size() && t[i] == "SELECT") {
    // INSERT INTO name SELECT …: the items of the query's select list; a * counts as unknown.
    int depth = 0;
    size_t k = i + 1;
    for (; k < t.size(); ++k) {
      if (t[k] == "(") ++depth;
      if (t[k] == ")") --depth;
      if (depth != 0) continue;
      if (t[k] == "FROM" || t[k] == "UNION" || t[k] == "INTERSECT" || t[k] == "MINUS") break;
      if (t[k] == "*") return false;
      if (t[k] == ",") ++values;
    }
    if (k >= t.size() || t[k] != "FROM") return false;
  } else {
    if (i + 1 >= t.size() || t[i] != "VALUES" || t[i + 1] != "(") return false;
    int depth = 0;
    size_t k = i + 1;
    for (; k < t.size(); ++k) {
      if (t[k] == "(") ++depth;
      if (t[k] == ")" && --depth == 0) break;
      if (t[k] == "," && depth == 1) ++values;
    }
    if (k >= t.size()) return false;
  }
  const char* const kCount = R"sql(
SELECT count(*) FROM pg_catalog.pg_attribute
 WHERE attrelid = pg_catalog.to_regclass($1) AND attnum > 0 AND NOT attisdropped
   AND attname <> 'rowid')sql";
  const char* params[] = {rw.dmlTable.c_str()};
  PGresult* r = PQexecParams(pg, kCount, 1, nullptr, params, nullptr, nullptr, 0);
  const int columns = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1
                          ? std::atoi(PQgetvalue(r, 0, 0))
                          : 0;
  PQclear(r);
  return values < columns;
}

bool IndexColumnsTaken(PGconn* pg, const std::string& callerText) {
  std::vector<SqlToken> all;
  size_t bad = 0;
  if (!TokenizeSql(callerText, all, bad)) return false;
  std::vector<SqlToken> t;
  for (const SqlToken& k : all)
    if (k.kind != SqlToken::Space && k.kind != SqlToken::Comment) t.push_back(k);
  auto text = [&](size_t i) { return callerText.substr(t[i].begin, t[i].end - t[i].begin); };
  auto word = [&](size_t i) {
    return i < t.size() && t[i].kind == SqlToken::Word ? UpperAscii(text(i)) : std::string();
  };
  // A name as the server stores it: unquoted folded, quoted upper case folded too.
  auto stored = [&](size_t i) {
    std::string n = text(i);
    if (t[i].kind != SqlToken::QuotedName) return LowerAscii(n);
    n = n.substr(1, n.size() - 2);
    return n == UpperAscii(n) ? LowerAscii(n) : n;
  };
  auto name = [&](size_t i) {
    return i < t.size() && (t[i].kind == SqlToken::Word || t[i].kind == SqlToken::QuotedName);
  };
  // CREATE [UNIQUE|BITMAP] INDEX name ON table ( column [ASC|DESC], … )
  size_t i = 1;
  if (word(0) != "CREATE") return false;
  if (word(i) == "UNIQUE" || word(i) == "BITMAP") ++i;
  if (word(i) != "INDEX") return false;
  i += 2;
  while (i + 1 < t.size() && text(i) == ".") i += 2;
  if (word(i) != "ON" || !name(i + 1)) return false;
  std::string table = stored(i + 1);
  i += 2;
  while (i + 1 < t.size() && text(i) == "." && name(i + 1)) {
    table += "." + stored(i + 1);
    i += 2;
  }
  if (i >= t.size() || text(i) != "(") return false;
  std::string columns = "{";
  for (++i; i < t.size(); ++i) {
    if (!name(i)) return false;
    if (columns.size() > 1) columns += ",";
    columns += "\"" + stored(i) + "\"";
    ++i;
    if (word(i) == "ASC" || word(i) == "DESC") ++i;
    if (i >= t.size()) return false;
    if (text(i) == ")") break;
    if (text(i) != ",") return false;
  }
  columns += "}";
  const char* const kSame = R"sql(
SELECT 1 FROM pg_catalog.pg_index i
 WHERE i.indrelid = pg_catalog.to_regclass($1) AND i.indexprs IS NULL
   AND ARRAY(SELECT a.attname::text
               FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord)
               JOIN pg_catalog.pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = k.attnum
              ORDER BY k.ord) = $2::text[])sql";
  const char* params[] = {table.c_str(), columns.c_str()};
  PGresult* r = PQexecParams(pg, kSame, 2, nullptr, params, nullptr, nullptr, 0);
  const bool taken = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
  PQclear(r);
  return taken;
}

}  // namespace qoci
