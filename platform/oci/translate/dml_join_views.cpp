// A join view's tables as Oracle weighs them for a change: which tables the changed columns come
// from, and whether a table is key-preserved, each row of it standing at most once in the join
// because every other table is joined by the whole of one of its keys.
#include "platform/oci/translate/dml_join_views.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "platform/oci/client/oci_internal.h"
#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"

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

namespace {

// A view's join as Oracle weighs a change of it: its text, its tables in the order the text
// names them, the names each goes by, and the columns its conditions equate with another
// table's.
struct JoinedTables {
  std::string text;
  std::vector<std::string> joined;
  std::map<std::string, std::string> tableOf;  // alias or name → table
  std::map<std::string, std::set<std::string>> equated;
  std::map<std::string, std::string> qualified;  // table → schema.table
};

// False where the view's text or tables cannot be read.
bool ReadJoinedTables(PGconn* conn, const std::string& view, JoinedTables& j) {
  PGresult* r = Ask(conn, "SELECT pg_catalog.pg_get_viewdef(pg_catalog.to_regclass($1))", view);
  if (r == nullptr || PQntuples(r) != 1) {
    if (r != nullptr) PQclear(r);
    return false;
  }
  j.text = PQgetvalue(r, 0, 0);
  PQclear(r);
  r = Ask(conn,
          "SELECT DISTINCT table_name, table_schema FROM information_schema.view_table_usage "
          "WHERE view_name = $1",
          view);
  if (r == nullptr) return false;
  for (int k = 0; k < PQntuples(r); ++k) {
    const std::string table = PQgetvalue(r, k, 0);
    j.joined.push_back(table);
    j.qualified[table] = SqlIdentifier(PQgetvalue(r, k, 1)) + "." + SqlIdentifier(table);
    j.tableOf[table] = table;
    const std::regex aliased("\\b" + table + "\\s+(\\w+)");
    for (auto it = std::sregex_iterator(j.text.begin(), j.text.end(), aliased);
         it != std::sregex_iterator(); ++it) {
      static const std::set<std::string> kWords = {"JOIN", "ON", "WHERE", "LEFT", "RIGHT",
                                                   "FULL", "INNER", "CROSS", "NATURAL", "USING"};
      if (kWords.count(UpperAscii((*it)[1])) == 0) j.tableOf[(*it)[1]] = table;
    }
  }
  PQclear(r);
  const auto place = [&j](const std::string& table) {
    std::smatch m;
    return std::regex_search(j.text, m, std::regex("\\b" + table + "\\b")) ? m.position(0)
                                                                            : j.text.size();
  };
  std::stable_sort(j.joined.begin(), j.joined.end(),
                   [&](const std::string& a, const std::string& b) { return place(a) < place(b); });
  const std::regex equality("(\\w+)\\.(\\w+) = (\\w+)\\.(\\w+)");
  for (auto it = std::sregex_iterator(j.text.begin(), j.text.end(), equality);
       it != std::sregex_iterator(); ++it) {
    const auto a = j.tableOf.find((*it)[1]), b = j.tableOf.find((*it)[3]);
    if (a == j.tableOf.end() || b == j.tableOf.end() || a->second == b->second) continue;
    j.equated[a->second].insert((*it)[2]);
    j.equated[b->second].insert((*it)[4]);
  }
  // Two tables joined USING columns equate those columns of both.
  const std::regex using_("USING \\(([^)]*)\\)");
  for (auto it = std::sregex_iterator(j.text.begin(), j.text.end(), using_);
       it != std::sregex_iterator() && j.joined.size() == 2; ++it) {
    const std::string list = (*it)[1];
    for (size_t from = 0; from <= list.size();) {
      size_t comma = std::min(list.find(',', from), list.size());
      std::string column = list.substr(from, comma - from);
      column.erase(0, column.find_first_not_of(' '));
      column.erase(column.find_last_not_of(' ') + 1);
      for (const std::string& table : j.joined) j.equated[table].insert(column);
      from = comma + 1;
    }
  }
  return true;
}

// 1 when each row of table stands at most once in the join: every other table is joined by the
// whole of one of its unique keys; 0 when not, -1 when the catalog cannot tell.
int KeyPreserved(PGconn* conn, JoinedTables& j, const std::string& table) {
  for (const std::string& other : j.joined) {
    if (other == table) continue;
    PGresult* r = Ask(conn,
                      "SELECT pg_catalog.array_agg(a.attname::text) FROM pg_catalog.pg_index i "
                      "CROSS JOIN LATERAL pg_catalog.unnest(i.indkey) k(n) JOIN pg_catalog.pg_attribute a "
                      "ON a.attrelid = i.indrelid AND a.attnum = k.n "
                      "WHERE i.indrelid = pg_catalog.to_regclass($1) AND i.indisunique GROUP BY i.indexrelid",
                      other);
    if (r == nullptr) return -1;
    bool keyed = false;
    for (int k = 0; k < PQntuples(r) && !keyed; ++k) {
      std::string key = PQgetvalue(r, k, 0);
      key = key.substr(1, key.size() - 2);  // {a,b}
      keyed = true;
      size_t from = 0;
      while (from <= key.size()) {
        const size_t comma = std::min(key.find(',', from), key.size());
        if (j.equated[other].count(key.substr(from, comma - from)) == 0) keyed = false;
        from = comma + 1;
      }
    }
    PQclear(r);
    if (!keyed) return 0;
  }
  return 1;
}

// The tables the changed columns come from, by the names of the view's columns.
bool ChangedTables(PGconn* conn, const std::vector<std::string>& columns, const std::string& view,
                   std::set<std::string>& tables) {
  std::string list = "{";
  for (const std::string& c : columns) list += (list.size() > 1 ? "," : "") + SqlIdentifier(c);
  list += "}";
  PGresult* r = Ask(conn,
                    "SELECT DISTINCT u.table_name FROM information_schema.view_column_usage u "
                    "WHERE u.view_name = $1 AND u.column_name = ANY ($2::text[])",
                    view, list);
  if (r == nullptr) return false;
  for (int k = 0; k < PQntuples(r); ++k) tables.insert(PQgetvalue(r, k, 0));
  PQclear(r);
  return true;
}

}  // namespace

int JoinViewChangeRefused(PGconn* conn, const std::string& sql, const std::string& view,
                          std::string& why) {
  const std::vector<std::string> columns = ChangedColumns(sql);
  if (columns.empty()) return 0;
  std::set<std::string> tables;
  if (!ChangedTables(conn, columns, view, tables)) return 0;
  if (tables.size() > 1) {
    why = "cannot modify more than one base table through a join view";
    return 1776;
  }
  if (tables.empty()) return 0;
  JoinedTables j;
  if (!ReadJoinedTables(conn, view, j)) return 0;
  const int kept = KeyPreserved(conn, j, *tables.begin());
  if (kept < 0) return 0;
  if (kept == 0) {
    why = "cannot modify a column which maps to a non key-preserved table";
    return 1779;
  }
  why = "unimplemented feature: changes through a join view";
  return kOraUnimplemented;
}

namespace {

// The significant tokens of a text, each with its place.
struct Words {
  std::string text;
  std::vector<SqlToken> t;
  bool Read(const std::string& s) {
    text = s;
    std::vector<SqlToken> all;
    size_t bad = 0;
    if (!TokenizeSql(s, all, bad)) return false;
    for (const SqlToken& k : all)
      if (k.kind != SqlToken::Space && k.kind != SqlToken::Comment) t.push_back(k);
    return true;
  }
  std::string Raw(size_t i) const {
    return i < t.size() ? text.substr(t[i].begin, t[i].end - t[i].begin) : std::string();
  }
  std::string Up(size_t i) const { return UpperAscii(Raw(i)); }
  bool Name(size_t i) const {
    return i < t.size() && (t[i].kind == SqlToken::Word || t[i].kind == SqlToken::QuotedName);
  }
  // The name as the catalog keeps it.
  std::string Key(size_t i) const {
    const std::string r = Raw(i);
    return t[i].kind == SqlToken::QuotedName ? r.substr(1, r.size() - 2) : LowerAscii(r);
  }
  // From i to the end of [i, j).
  std::string Span(size_t i, size_t j) const {
    if (i >= j || i >= t.size()) return {};
    return text.substr(t[i].begin, t[std::min(j, t.size()) - 1].end - t[i].begin);
  }
  std::string Rest(size_t i) const { return i < t.size() ? text.substr(t[i].begin) : ""; }
  size_t Close(size_t open) const {
    int depth = 0;
    for (size_t k = open; k < t.size(); ++k) {
      if (Raw(k) == "(") ++depth;
      if (Raw(k) == ")" && --depth == 0) return k;
    }
    return t.size();
  }
  // The first of words at depth 0 from i on, or the end.
  size_t Find(size_t i, const std::set<std::string>& words) const {
    int depth = 0;
    for (size_t k = i; k < t.size(); ++k) {
      if (Raw(k) == "(") ++depth;
      if (Raw(k) == ")") --depth;
      if (depth == 0 && words.count(t[k].kind == SqlToken::Word ? Up(k) : Raw(k)) != 0) return k;
    }
    return t.size();
  }
  // [i, j) split at its commas of depth 0.
  std::vector<std::pair<size_t, size_t>> Split(size_t i, size_t j) const {
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t piece = i;
    for (size_t k = i; k < j; ++k) {
      if (Raw(k) == "(") ++depth;
      if (Raw(k) == ")") --depth;
      if (depth == 0 && Raw(k) == ",") {
        parts.emplace_back(piece, k);
        piece = k + 1;
      }
    }
    parts.emplace_back(piece, j);
    return parts;
  }
};

// A column of the view: the table and column it shows, or an empty table for an expression.
struct ViewColumn {
  std::string table, column;
};

// The view's columns by name, from its text's select list; false for a view that removes
// duplicates or that the list cannot be read of.
bool ReadViewColumns(const JoinedTables& j, std::map<std::string, ViewColumn>& columns) {
  Words v;
  if (!v.Read(j.text) || v.Up(0) != "SELECT" || v.Up(1) == "DISTINCT") return false;
  const size_t from = v.Find(1, {"FROM"});
  for (const auto& [b, e] : v.Split(1, from)) {
    size_t end = e;
    std::string name;
    if (e >= b + 2 && v.Up(e - 2) == "AS" && v.Name(e - 1)) {
      name = v.Key(e - 1);
      end = e - 2;
    }
    ViewColumn c;
    if (end == b + 3 && v.Name(b) && v.Raw(b + 1) == "." && v.Name(b + 2)) {
      const auto table = j.tableOf.find(v.Key(b));
      if (table != j.tableOf.end()) c = {table->second, v.Key(b + 2)};
      if (name.empty()) name = v.Key(b + 2);
    } else if (end == b + 1 && v.Name(b) && name.empty()) {
      name = v.Key(b);
    }
    if (name.empty()) return false;
    columns[name] = c;
  }
  return true;
}

// The view's text with the ctid of table's row first among its columns, as qoci_rid; empty where
// the table is not named once.
std::string WithRowOf(const JoinedTables& j, const std::string& table) {
  std::string alias;
  for (const auto& [name, of] : j.tableOf)
    if (of == table && name != table) {
      if (!alias.empty()) return {};
      alias = name;
    }
  if (alias.empty()) alias = table;
  std::string text = j.text;
  while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
    text.pop_back();
  const size_t select = text.find("SELECT");
  if (select == std::string::npos) return {};
  return text.substr(0, select) + "SELECT " + SqlIdentifier(alias) + ".ctid AS qoci_rid," +
         text.substr(select + 6);
}

constexpr const char* kInlineView = "qoci_change_view";

}  // namespace

bool ChangeThroughJoinView(PGconn* conn, const std::string& sql, std::string& out, int& code,
                           std::string& why) {
  code = 0;
  Words w;
  if (!w.Read(sql) || w.t.empty()) return false;
  const std::string head = w.Up(0);
  size_t target = 1;
  if (head == "DELETE") target = w.Up(1) == "FROM" ? 2 : 1;
  else if (head == "INSERT" && w.Up(1) == "INTO") target = 2;
  else if (head != "UPDATE") return false;
  const bool inlineView = w.Raw(target) == "(" && w.Up(target + 1) == "SELECT";
  if (inlineView && head == "INSERT") return false;
  size_t last = target;
  std::string view, alias;
  if (inlineView) {
    last = w.Close(target);
    if (last >= w.t.size()) return false;
    view = kInlineView;
  } else {
    if (!w.Name(target)) return false;
    while (w.Raw(last + 1) == "." && w.Name(last + 2)) last += 2;
    view = w.Key(last);
    PGresult* r = Ask(conn,
                      "SELECT 1 FROM pg_catalog.pg_class WHERE oid = pg_catalog.to_regclass($1) "
                      "AND relkind = 'v'",
                      w.Span(target, last + 1));
    const bool isView = r != nullptr && PQntuples(r) == 1;
    if (r != nullptr) PQclear(r);
    if (!isView) return false;
    alias = w.Raw(last);
  }
  static const std::set<std::string> kAfter = {"SET", "WHERE", "RETURNING", "RETURN", "LOG",
                                               "VALUES", "SELECT", "WITH", "("};
  size_t rest = last + 1;
  if (w.Name(rest) && kAfter.count(w.Up(rest)) == 0) alias = w.Raw(rest++);
  if (alias.empty()) alias = "qoci_v";

  // An inline view is weighed as a view of the session's own while the change is worked out.
  const auto drop = [&] {
    if (inlineView) PQclear(PQexec(conn, "DROP VIEW pg_temp.qoci_change_view"));
  };
  if (inlineView) {
    // A view the server refuses must not end the caller's transaction.
    const bool open = PQtransactionStatus(conn) == PQTRANS_INTRANS;
    if (open) PQclear(PQexec(conn, "SAVEPOINT qoci_change_view"));
    PGresult* r = PQexec(conn, ("CREATE OR REPLACE TEMPORARY VIEW qoci_change_view AS " +
                                w.Span(target + 1, last)).c_str());
    const bool made = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (open && !made) PQclear(PQexec(conn, "ROLLBACK TO SAVEPOINT qoci_change_view"));
    if (open) PQclear(PQexec(conn, "RELEASE SAVEPOINT qoci_change_view"));
    if (!made) {
      code = kOraUnimplemented;
      why = "unimplemented feature: " + head + " of this inline view";
      return false;
    }
  }
  JoinedTables j;
  std::map<std::string, ViewColumn> columns;
  const bool read = ReadJoinedTables(conn, view, j) && ReadViewColumns(j, columns);
  const auto refuse = [&](int c, const std::string& text) {
    drop();
    code = c;
    why = text;
    return false;
  };
  if (!read || j.joined.size() < 2) {
    if (!inlineView) return refuse(0, "");
    return refuse(kOraUnimplemented, "unimplemented feature: " + head + " of this inline view");
  }
  const auto keptOrRefused = [&](const std::vector<std::string>& changed, std::string& table) {
    std::set<std::string> tables;
    for (const std::string& c : changed) {
      const auto it = columns.find(c);
      if (it == columns.end()) return refuse(0, "");  // the server names the column
      if (it->second.table.empty())
        return refuse(1733, "virtual column not allowed here");
      tables.insert(it->second.table);
    }
    if (tables.size() > 1)
      return refuse(1776, "cannot modify more than one base table through a join view");
    table = *tables.begin();
    const int kept = KeyPreserved(conn, j, table);
    if (kept < 0) return refuse(0, "");
    if (kept == 0)
      return refuse(1779, "cannot modify a column which maps to a non key-preserved table");
    return true;
  };

  std::string table;
  if (head == "INSERT") {
    if (w.Raw(rest) != "(") return refuse(0, "");
    const size_t close = w.Close(rest);
    std::vector<std::string> changed;
    for (const auto& [b, e] : w.Split(rest + 1, close)) {
      if (e != b + 1 || !w.Name(b)) return refuse(0, "");
      changed.push_back(w.Key(b));
    }
    if (!keptOrRefused(changed, table)) return false;
    std::string list;
    for (const std::string& c : changed)
      list += (list.empty() ? "" : ", ") + SqlIdentifier(columns[c].column);
    out = "INSERT INTO " + j.qualified[table] + " (" + list + ") " + w.Rest(close + 1);
    drop();
    return true;
  }
  const size_t where = w.Find(rest, {"WHERE", "RETURNING", "RETURN", "LOG"});
  if (where < w.t.size() && w.Up(where) != "WHERE")
    return refuse(kOraUnimplemented, "unimplemented feature: RETURNING of a change through a join view");
  if (w.Find(where, {"RETURNING", "RETURN", "LOG"}) < w.t.size())
    return refuse(kOraUnimplemented, "unimplemented feature: RETURNING of a change through a join view");
  const std::string condition = where < w.t.size() ? " " + w.Rest(where) : std::string();
  if (head == "DELETE") {
    // Oracle deletes the rows of the first key-preserved table of the join.
    for (const std::string& candidate : j.joined) {
      const int kept = KeyPreserved(conn, j, candidate);
      if (kept < 0) return refuse(0, "");
      if (kept == 1) {
        table = candidate;
        break;
      }
    }
    if (table.empty())
      return refuse(1752, "cannot delete from view without exactly one key-preserved table");
    const std::string rows = WithRowOf(j, table);
    if (rows.empty()) return refuse(0, "");
    out = "DELETE FROM " + j.qualified[table] + " WHERE ctid IN (SELECT qoci_rid FROM (" + rows +
          ") " + alias + condition + ")";
    drop();
    return true;
  }
  if (w.Up(rest) != "SET") return refuse(0, "");
  std::vector<std::string> changed, values;
  for (const auto& [b, e] : w.Split(rest + 1, where)) {
    size_t equal = b;
    while (equal < e && w.Raw(equal) != "=") ++equal;
    if (equal >= e || equal == b || !w.Name(equal - 1) || w.Raw(b) == "(")
      return refuse(0, "");
    changed.push_back(w.Key(equal - 1));
    values.push_back(w.Span(equal + 1, e));
  }
  if (!keptOrRefused(changed, table)) return false;
  const std::string rows = WithRowOf(j, table);
  if (rows.empty()) return refuse(0, "");
  std::string set, computed;
  for (size_t k = 0; k < changed.size(); ++k) {
    const std::string value = "qoci_new" + std::to_string(k + 1);
    set += (k ? ", " : "") + SqlIdentifier(columns[changed[k]].column) + " = qoci_s." + value;
    computed += ", (" + values[k] + ") AS " + value;
  }
  out = "UPDATE " + j.qualified[table] + " AS qoci_t SET " + set + " FROM (SELECT qoci_rid" +
        computed + " FROM (" + rows + ") " + alias + condition +
        ") qoci_s WHERE qoci_t.ctid = qoci_s.qoci_rid";
  drop();
  return true;
}

}  // namespace qoci
