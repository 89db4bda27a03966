// A join view's tables as Oracle weighs them for a change: which tables the changed columns come
// from, and whether a table is key-preserved, each row of it standing at most once in the join
// because every other table is joined by the whole of one of its keys.
#include "platform/oci/join_views.h"

#include <map>
#include <regex>
#include <set>
#include <vector>

#include "platform/oci/oci_internal.h"
#include "platform/oci/sql_rewrite.h"
#include "platform/oci/sql_text.h"

namespace qoci {

namespace {

// The columns an UPDATE sets or an INSERT lists, as the server names them; empty for another
// statement or an INSERT without its list.
std::vector<std::string> ChangedColumns(const std::string& sql) {
  std::vector<SqlToken> all;
  size_t bad = 0;
  std::vector<std::string> t;
  if (!TokenizeSql(sql, all, bad)) return {};
  for (const SqlToken& k : all)
    if (k.kind != SqlToken::Space && k.kind != SqlToken::Comment)
      t.push_back(sql.substr(k.begin, k.end - k.begin));
  auto name = [](std::string s) {
    return s.size() > 1 && s.front() == '"' ? s.substr(1, s.size() - 2) : LowerAscii(s);
  };
  std::vector<std::string> columns;
  const std::string head = t.empty() ? "" : UpperAscii(t[0]);
  size_t i = 0;
  if (head == "UPDATE") {
    while (i < t.size() && UpperAscii(t[i]) != "SET") ++i;
    int depth = 0;
    bool target = true;
    for (++i; i < t.size(); ++i) {
      const std::string w = UpperAscii(t[i]);
      if (t[i] == "(") ++depth;
      if (t[i] == ")") --depth;
      if (depth == 0 && (w == "WHERE" || w == "RETURNING")) break;
      if (depth == 0 && t[i] == ",") {
        target = true;
        continue;
      }
      if (target && depth == 0) {
        // alias.column: the last name before the equal sign
        size_t j = i;
        while (j + 2 < t.size() && t[j + 1] == ".") j += 2;
        columns.push_back(name(t[j]));
        i = j;
        target = false;
      }
    }
  } else if (head == "INSERT") {
    while (i < t.size() && t[i] != "(" && UpperAscii(t[i]) != "VALUES" &&
           UpperAscii(t[i]) != "SELECT")
      ++i;
    if (i >= t.size() || t[i] != "(") return {};
    for (++i; i < t.size() && t[i] != ")"; ++i)
      if (t[i] != "," && t[i] != ".") columns.push_back(name(t[i]));
  }
  return columns;
}

PGresult* Ask(PGconn* conn, const char* sql, const std::string& a, const std::string& b = "") {
  const char* values[] = {a.c_str(), b.c_str()};
  PGresult* r = PQexecParams(conn, sql, b.empty() ? 1 : 2, nullptr, values, nullptr, nullptr, 0);
  if (PQresultStatus(r) == PGRES_TUPLES_OK) return r;
  PQclear(r);
  return nullptr;
}

}  // namespace

int JoinViewChangeRefused(PGconn* conn, const std::string& sql, const std::string& view,
                          std::string& why) {
  const std::vector<std::string> columns = ChangedColumns(sql);
  if (columns.empty()) return 0;
  std::string list = "{";
  for (const std::string& c : columns) list += (list.size() > 1 ? "," : "") + SqlIdentifier(c);
  list += "}";
  // The tables the changed columns come from, by the names of the view's columns.
  PGresult* r = Ask(conn,
                    "SELECT DISTINCT u.table_name FROM information_schema.view_column_usage u "
                    "WHERE u.view_name = $1 AND u.column_name = ANY ($2::text[])",
                    view, list);
  if (r == nullptr) return 0;
  std::set<std::string> tables;
  for (int k = 0; k < PQntuples(r); ++k) tables.insert(PQgetvalue(r, k, 0));
  PQclear(r);
  if (tables.size() > 1) {
    why = "cannot modify more than one base table through a join view";
    return 1776;
  }
  if (tables.empty()) return 0;
  const std::string changed = *tables.begin();
  // The join's tables, each with the names it goes by in the view's text, and the columns its
  // conditions equate with another table's.
  r = Ask(conn, "SELECT pg_catalog.pg_get_viewdef(pg_catalog.to_regclass($1))", view);
  if (r == nullptr || PQntuples(r) != 1) {
    if (r != nullptr) PQclear(r);
    return 0;
  }
  const std::string text = PQgetvalue(r, 0, 0);
  PQclear(r);
  r = Ask(conn,
          "SELECT DISTINCT table_name FROM information_schema.view_table_usage WHERE view_name = $1",
          view);
  if (r == nullptr) return 0;
  std::map<std::string, std::string> tableOf;  // alias or name → table
  std::vector<std::string> joined;
  for (int k = 0; k < PQntuples(r); ++k) {
    const std::string table = PQgetvalue(r, k, 0);
    joined.push_back(table);
    tableOf[table] = table;
    const std::regex aliased("\\b" + table + "\\s+(\\w+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), aliased);
         it != std::sregex_iterator(); ++it) {
      static const std::set<std::string> kWords = {"JOIN", "ON", "WHERE", "LEFT", "RIGHT",
                                                   "FULL", "INNER", "CROSS", "NATURAL", "USING"};
      if (kWords.count(UpperAscii((*it)[1])) == 0) tableOf[(*it)[1]] = table;
    }
  }
  PQclear(r);
  std::map<std::string, std::set<std::string>> equated;
  const std::regex equality("(\\w+)\\.(\\w+) = (\\w+)\\.(\\w+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), equality);
       it != std::sregex_iterator(); ++it) {
    const auto a = tableOf.find((*it)[1]), b = tableOf.find((*it)[3]);
    if (a == tableOf.end() || b == tableOf.end() || a->second == b->second) continue;
    equated[a->second].insert((*it)[2]);
    equated[b->second].insert((*it)[4]);
  }
  bool kept = true;
  for (const std::string& other : joined) {
    if (other == changed) continue;
    // Some unique key of the other table lies wholly among its equated columns.
    r = Ask(conn,
            "SELECT pg_catalog.array_agg(a.attname::text) FROM pg_catalog.pg_index i "
            "CROSS JOIN LATERAL pg_catalog.unnest(i.indkey) k(n) JOIN pg_catalog.pg_attribute a "
            "ON a.attrelid = i.indrelid AND a.attnum = k.n "
            "WHERE i.indrelid = pg_catalog.to_regclass($1) AND i.indisunique GROUP BY i.indexrelid",
            other);
    if (r == nullptr) return 0;
    bool keyed = false;
    for (int k = 0; k < PQntuples(r) && !keyed; ++k) {
      std::string key = PQgetvalue(r, k, 0);
      key = key.substr(1, key.size() - 2);  // {a,b}
      keyed = true;
      size_t from = 0;
      while (from <= key.size()) {
        const size_t comma = std::min(key.find(',', from), key.size());
        if (equated[other].count(key.substr(from, comma - from)) == 0) keyed = false;
        from = comma + 1;
      }
    }
    PQclear(r);
    if (!keyed) kept = false;
  }
  if (!kept) {
    why = "cannot modify a column which maps to a non key-preserved table";
    return 1779;
  }
  why = "unimplemented feature: changes through a join view";
  return kOraUnimplemented;
}

}  // namespace qoci
