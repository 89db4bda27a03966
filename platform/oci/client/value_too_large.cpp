// Naming the column of ORA-12899: a simple UPDATE's new values are measured where they go; any
// other statement runs again over a private copy of its table.
#include "platform/oci/client/value_too_large.h"

#include <vector>

#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

struct Target {
  std::string name;  // as the statement writes it
  std::string bare;  // the table's own name, lower case unless quoted
  bool update = false;
  // An UPDATE whose SET and WHERE read no other row of its table: the run needs only the rows
  // its WHERE condition (as written, over the table under its alias) selects.
  std::string alias, where;
  // The UPDATE's SET items as name (as the server stores it) and value, each value read in the
  // row it changes; empty where one sets a list of columns at once.
  std::vector<std::pair<std::string, std::string>> sets;
};

// The table an INSERT, UPDATE or MERGE writes to, when the statement names it without schema.
bool FindTarget(const std::string& sql, Target& out) {
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(sql, tokens, bad)) return false;
  std::vector<const SqlToken*> t;
  for (const SqlToken& k : tokens)
    if (k.kind != SqlToken::Space && k.kind != SqlToken::Comment) t.push_back(&k);
  auto word = [&](size_t i) {
    return i < t.size() && t[i]->kind == SqlToken::Word
               ? UpperAscii(sql.substr(t[i]->begin, t[i]->end - t[i]->begin))
               : std::string();
  };
  size_t at = 0;
  if (word(0) == "INSERT" && word(1) == "INTO") {
    at = 2;
  } else if (word(0) == "UPDATE") {
    at = 1;
    out.update = true;
  } else if (word(0) == "MERGE" && word(1) == "INTO") {
    at = 2;
    out.update = true;
  } else {
    return false;
  }
  if (at >= t.size() || (t[at]->kind != SqlToken::Word && t[at]->kind != SqlToken::QuotedName))
    return false;
  // A name with its schema reaches the table itself, past the copy.
  if (at + 1 < t.size() && t[at + 1]->kind == SqlToken::Symbol &&
      sql.compare(t[at + 1]->begin, 1, ".") == 0)
    return false;
  out.name = sql.substr(t[at]->begin, t[at]->end - t[at]->begin);
  out.bare = t[at]->kind == SqlToken::QuotedName ? out.name.substr(1, out.name.size() - 2)
                                                 : LowerAscii(out.name);
  // An INSERT that reads its own table needs the copy to hold the rows too; so does an UPDATE
  // that reads other rows of it. A name before a point only qualifies a column of the row.
  bool readsTable = false;
  for (size_t i = at + 1; i < t.size(); ++i)
    if (t[i]->kind == SqlToken::Word &&
        LowerAscii(sql.substr(t[i]->begin, t[i]->end - t[i]->begin)) == out.bare &&
        !(i + 1 < t.size() && t[i + 1]->kind == SqlToken::Symbol &&
          sql.compare(t[i + 1]->begin, 1, ".") == 0))
      readsTable = true;
  if (!out.update) out.update = readsTable;
  if (word(0) != "UPDATE" || readsTable) return true;
  size_t set = at + 1;
  if (word(set) == "AS") ++set;
  if (set < t.size() && t[set]->kind == SqlToken::Word && word(set) != "SET") {
    out.alias = sql.substr(t[set]->begin, t[set]->end - t[set]->begin);
    ++set;
  }
  if (word(set) != "SET") return true;
  auto symbol = [&](size_t i, const char* s) {
    return i < t.size() && t[i]->kind == SqlToken::Symbol && sql.compare(t[i]->begin, 1, s) == 0;
  };
  // The WHERE of the statement's own level, up to its RETURNING; not WHERE CURRENT OF.
  int depth = 0;
  size_t where = 0, last = t.size();
  std::vector<size_t> commas;  // the SET list's own commas
  for (size_t i = set; i < t.size(); ++i) {
    if (symbol(i, "(")) ++depth;
    if (symbol(i, ")")) --depth;
    if (depth != 0) continue;
    if (word(i) == "WHERE" && where == 0) where = i;
    if (where == 0 && symbol(i, ",")) commas.push_back(i);
    if (word(i) == "RETURNING" || symbol(i, ";")) {
      last = i;
      break;
    }
  }
  // name [. name] = value, each item up to its comma.
  commas.push_back(where == 0 ? last : where);
  bool simple = true;
  size_t from = set + 1;
  for (const size_t end : commas) {
    size_t k = from;
    while (k + 2 < end && symbol(k + 1, ".")) k += 2;
    if (k + 2 >= end || !symbol(k + 1, "=") ||
        (t[k]->kind != SqlToken::Word && t[k]->kind != SqlToken::QuotedName)) {
      simple = false;
      break;
    }
    std::string column = sql.substr(t[k]->begin, t[k]->end - t[k]->begin);
    if (t[k]->kind == SqlToken::QuotedName) {
      column = column.substr(1, column.size() - 2);
      if (column == UpperAscii(column)) column = LowerAscii(column);
    } else {
      column = LowerAscii(column);
    }
    out.sets.emplace_back(column, sql.substr(t[k + 2]->begin, t[end - 1]->end - t[k + 2]->begin));
    from = end + 1;
  }
  if (!simple) out.sets.clear();
  if (where == 0 || where + 1 >= last || word(where + 1) == "CURRENT") return true;
  out.where = sql.substr(t[where + 1]->begin, t[last - 1]->end - t[where + 1]->begin);
  return true;
}

bool Exec(PGconn* pg, const std::string& sql) {
  PGresult* r = PQexec(pg, sql.c_str());
  const ExecStatusType st = PQresultStatus(r);
  PQclear(r);
  return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
}

// Rows of a query with one text parameter (none when empty); empty on failure.
std::vector<std::vector<std::string>> Rows(PGconn* pg, const std::string& sql,
                                           const std::string& value) {
  const char* values[] = {value.c_str()};
  PGresult* r =
      PQexecParams(pg, sql.c_str(), value.empty() ? 0 : 1, nullptr, values, nullptr, nullptr, 0);
  std::vector<std::vector<std::string>> rows;
  if (PQresultStatus(r) == PGRES_TUPLES_OK)
    for (int i = 0; i < PQntuples(r); ++i) {
      rows.emplace_back();
      for (int c = 0; c < PQnfields(r); ++c) rows.back().push_back(PQgetvalue(r, i, c));
    }
  PQclear(r);
  return rows;
}

// The column that a simple UPDATE makes too long, read in one query: each set value's length
// against its column's maximum, with no copy of the table and no second run. Values of no row
// (a literal, a bound value: those the server refuses before reading any row) are measured
// alone; with rows, in each row the statement changes. Empty when no value is too long there
// or the values read the rows.
std::string NewValueTooLarge(const Target& target, const std::vector<std::vector<std::string>>& table,
                             const std::vector<std::vector<std::string>>& columns, int paramCount,
                             const std::function<PGresult*(const std::string&)>& run, bool rows) {
  std::string find;
  for (size_t i = 0; i < columns.size(); ++i) {
    for (const auto& [column, value] : target.sets) {
      if (column != columns[i][0]) continue;
      find += std::string(find.empty() ? "" : " UNION ALL ") + "(SELECT " + std::to_string(i) +
              " AS k, pg_catalog.char_length(v) AS n FROM (SELECT (" + value + ")::text AS v" +
              (rows ? " FROM " + table[0][3] + " " + target.alias : "") +
              (rows && !target.where.empty() ? " WHERE (" + target.where + ")" : "") +
              ") AS qoci_new WHERE pg_catalog.char_length(pg_catalog.rtrim(v, ' ')) > " +
              columns[i][2] + " LIMIT 1)";
    }
  }
  if (find.empty()) return {};
  std::string query = "SELECT k, n FROM (" + find + ") AS qoci_found";
  // Every value of the statement is named once, so that one no item uses still has a type.
  for (int k = 1; k <= paramCount; ++k)
    query += std::string(k == 1 ? " WHERE (SELECT true FROM (SELECT " : ", ") + "$" +
             std::to_string(k) + "::text" + (k == paramCount ? ") AS qoci_values)" : "");
  query += " ORDER BY 1 LIMIT 1";
  PGresult* r = run(query);
  std::string message;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1) {
    const auto& column = columns[std::stoul(PQgetvalue(r, 0, 0))];
    message = "value too large for column \"" + table[0][1] + "\".\"" + table[0][2] + "\".\"" +
              column[1] + "\" (actual: " + PQgetvalue(r, 0, 1) + ", maximum: " + column[2] + ")";
  }
  PQclear(r);
  return message;
}

}  // namespace

std::string DescribeValueTooLarge(PGconn* pg, const std::string& sql, int paramCount,
                                  const std::function<PGresult*(const std::string&)>& run) {
  Target target;
  if (!FindTarget(sql, target)) return {};
  const auto table = Rows(pg,
                          "SELECT c.oid::regclass::text, "
                          "qoci.ora_name(pg_get_userbyid(c.relowner)), "
                          "qoci.ora_name(c.relname::text), "
                          "quote_ident(n.nspname) || '.' || quote_ident(c.relname) "
                          "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "WHERE c.oid = to_regclass($1) AND c.relkind IN ('r', 'p')",
                          target.name);
  if (table.size() != 1) return {};
  // Columns of a declared length, in the table's order: varchar and char keep n + 4 as typmod.
  const auto columns = Rows(pg,
                            "SELECT a.attname, qoci.ora_name(a.attname::text), a.atttypmod - 4 "
                            "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) "
                            "AND a.attnum > 0 AND NOT a.attisdropped AND a.atttypmod > 4 "
                            "AND a.atttypid IN ('varchar'::regtype, 'bpchar'::regtype) "
                            "ORDER BY a.attnum",
                            target.name);
  if (columns.empty()) return {};
  const bool idle = PQtransactionStatus(pg) == PQTRANS_IDLE;
  if (!Exec(pg, idle ? "BEGIN" : "SAVEPOINT qoci_too_large")) return {};
  for (const bool rows : {false, true}) {
    if (target.sets.empty() || !Exec(pg, "SAVEPOINT qoci_new_values")) break;
    const std::string message = NewValueTooLarge(target, table, columns, paramCount, run, rows);
    if (!message.empty()) {
      Exec(pg, idle ? "ROLLBACK"
                    : "ROLLBACK TO SAVEPOINT qoci_too_large; "
                      "RELEASE SAVEPOINT qoci_too_large");
      return message;
    }
    Exec(pg, "ROLLBACK TO SAVEPOINT qoci_new_values");
  }
  const std::string copy = "pg_temp." + SqlIdentifier(target.bare);
  // An UPDATE of some rows copies only those: a large table's copy would take minutes.
  const bool some = !target.where.empty();
  std::string make = "CREATE TEMP TABLE " + SqlIdentifier(target.bare) + " AS SELECT * FROM " +
                     table[0][0] + (target.update && !some ? "" : " WITH NO DATA") +
                     "; ALTER TABLE " + copy;
  // The first value too long: trailing blanks past the length are cut, not refused.
  std::string find;
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string col = SqlIdentifier(columns[i][0]);
    make += (i == 0 ? " " : ", ") + std::string("ALTER COLUMN ") + col + " TYPE text";
    find += (i == 0 ? "" : " UNION ALL ") + std::string("(SELECT ") + std::to_string(i) +
            ", pg_catalog.char_length(" + col + ") FROM " + copy +
            " WHERE pg_catalog.char_length(pg_catalog.rtrim(" + col + ", ' ')) > " + columns[i][2] +
            " LIMIT 1)";
  }
  std::string message;
  bool made = Exec(pg, make);
  if (made && some) {
    // The statement's values go with the copy's query too; each is named once after the
    // condition, so that one the condition does not use still has a type.
    std::string rows = "INSERT INTO " + copy + " SELECT * FROM " + table[0][3] + " " +
                       target.alias + " WHERE (" + target.where + ")";
    for (int k = 1; k <= paramCount; ++k)
      rows += std::string(k == 1 ? " AND (SELECT true FROM (SELECT " : ", ") + "$" +
              std::to_string(k) + "::text" + (k == paramCount ? ") AS qoci_values)" : "");
    Exec(pg, "SAVEPOINT qoci_some_rows");
    PGresult* r = run(rows);
    const bool copied = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    // A condition that cannot stand alone: the whole table after all.
    if (!copied)
      made = Exec(pg, "ROLLBACK TO SAVEPOINT qoci_some_rows; INSERT INTO " + copy +
                          " SELECT * FROM " + table[0][3]);
  }
  if (made) {
    PGresult* r = run(sql);
    const ExecStatusType st = PQresultStatus(r);
    PQclear(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
      const auto found = Rows(pg, find + " ORDER BY 1 LIMIT 1", "");
      if (found.size() == 1) {
        const auto& column = columns[std::stoul(found[0][0])];
        message = "value too large for column \"" + table[0][1] + "\".\"" + table[0][2] + "\".\"" +
                  column[1] + "\" (actual: " + found[0][1] + ", maximum: " + column[2] + ")";
      }
    }
  }
  Exec(pg, idle ? "ROLLBACK"
                : "ROLLBACK TO SAVEPOINT qoci_too_large; "
                  "RELEASE SAVEPOINT qoci_too_large");
  return message;
}

}  // namespace qoci
