// Mistakes in a statement's text that Oracle's parser reports by their own numbers, found in the
// caller's text before it is rewritten: the server would take some of them (a trailing ';', AS
// before a table's alias, LIMIT, ILIKE) and calls the rest plain syntax errors.
#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

constexpr size_t kMaxIdentifierBytes = 128;

struct Tok {
  SqlToken::Kind kind;
  std::string text;   // as written
  std::string upper;  // a word upper-cased, else empty
  size_t begin;
  int depth;  // parentheses open before it; a pair of parentheses shares the outer depth
};

struct Found {
  size_t at = std::string::npos;
  int code = 0;
  std::string text;
  void Take(size_t offset, int c, const char* t) {
    if (offset < at) *this = Found{offset, c, t};
  }
};

bool IsSymbol(const Tok& t, const char* s) { return t.kind == SqlToken::Symbol && t.text == s; }

// A token that ends a value: a name, a literal, a placeholder or a closing parenthesis.
bool EndsValue(const Tok& t) {
  return t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName ||
         t.kind == SqlToken::Number || t.kind == SqlToken::String ||
         t.kind == SqlToken::Placeholder || IsSymbol(t, ")");
}

// Words that end a query's FROM clause (and what a join of it still lacks).
bool EndsFromClause(const std::string& w) {
  static const std::set<std::string> kEnds = {
      "WHERE", "GROUP",  "ORDER", "HAVING", "CONNECT", "START",  "UNION",     "INTERSECT",
      "MINUS", "EXCEPT", "FETCH", "OFFSET", "FOR",     "WINDOW", "MODEL",     "RETURNING",
      "SET",   "LOG",    "WHEN",  "THEN",   "ELSE",    "END",    "INTO"};
  return kEnds.count(w) != 0;
}

const std::set<std::string>& Aggregates() {
  static const std::set<std::string> kNames = {"COUNT",    "SUM",      "AVG",    "MIN",
                                               "MAX",      "STDDEV",   "VARIANCE", "MEDIAN",
                                               "LISTAGG",  "STDDEV_POP", "STDDEV_SAMP",
                                               "VAR_POP",  "VAR_SAMP"};
  return kNames;
}

// What CREATE may make; another word after it is an invalid CREATE command.
bool CreatesKnownObject(const std::string& w) {
  static const std::set<std::string> kObjects = {
      "TABLE",     "VIEW",      "INDEX",     "UNIQUE",     "BITMAP",     "SEQUENCE",  "OR",
      "FORCE",     "NOFORCE",   "EDITIONABLE", "NONEDITIONABLE", "GLOBAL", "PRIVATE",
      "TEMPORARY", "FUNCTION",  "PROCEDURE", "PACKAGE",    "TRIGGER",    "TYPE",      "SYNONYM",
      "PUBLIC",    "USER",      "ROLE",      "MATERIALIZED", "DATABASE", "DIRECTORY", "CONTEXT",
      "CLUSTER",   "LIBRARY",   "JAVA",      "PROFILE",    "TABLESPACE", "SHARDED",   "DUPLICATED",
      "BLOCKCHAIN", "IMMUTABLE", "AGGREGATE", "OPERATOR",  "DIMENSION",  "EDITION",   "SCHEMA",
      "OUTLINE",   "AUDIT",     "ANALYTIC",  "ATTRIBUTE",  "HIERARCHY",  "FLASHBACK", "RESTORE",
      "LOCKDOWN",  "PLUGGABLE", "DOMAIN",    "PROPERTY",   "LOGICAL",    "JSON",      "INMEMORY",
      "DISKGROUP", "ROLLBACK",  "MULTIVALUE", "VECTOR",    "SEARCH",     "SHARED",    "ZONEMAP",
      "INDEXTYPE", "ASSEMBLY",  "CREDENTIAL", "SPFILE",    "PFILE",      "CONTROLFILE", "MLE",
      "NO",        "EXTENSION", "COLLATION", "CONVERSION", "EVENT",      "POLICY",    "RULE",
      "STATISTICS", "SERVER",   "FOREIGN",   "TEXT",       "TRANSFORM",  "ACCESS",    "CAST",
      "SUBSCRIPTION", "PUBLICATION", "UNLOGGED", "CONSTRAINT", "DEFAULT", "RECURSIVE", "TEMP",
      "LANGUAGE",  "GROUP",     "EDITIONING", "BIGFILE",   "SMALLFILE",  "UNDO"};
  return kObjects.count(w) != 0;
}

class Checker {
 public:
  Checker(const std::string& text, const std::vector<SqlToken>& tokens) : text_(text) {
    int depth = 0;
    for (const SqlToken& t : tokens) {
      if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment) continue;
      Tok k{t.kind, text.substr(t.begin, t.end - t.begin), "", t.begin, depth};
      if (t.kind == SqlToken::Word) k.upper = UpperAscii(k.text);
      if (IsSymbol(k, "(")) ++depth;
      if (IsSymbol(k, ")") && depth > 0) k.depth = --depth;
      t_.push_back(std::move(k));
    }
  }

  // The names Oracle gives the select list's items that the server would name otherwise: an
  // expression without an alias is named by its text, upper-cased, blanks and line breaks
  // taken out; a pseudo-column by its word. Empty for an item the server names as Oracle does
  // (a column, an alias), and empty as a whole for a list with a * or a query in parentheses.
  std::vector<std::string> SelectNames() const {
    std::vector<std::string> names;
    for (const std::vector<size_t>& item : SelectItems()) {
      if (item.empty()) return {};
      for (size_t k : item)
        if (IsSymbol(t_[k], "*") && (k == item.front() || IsSymbol(t_[k - 1], "."))) return {};
      names.push_back(ItemName(item));
    }
    bool any = false;
    for (const std::string& n : names) any = any || !n.empty();
    return any ? names : std::vector<std::string>{};
  }

  // The precisions an interval item of the select list is written with: its leading field's
  // and its seconds' (-1 where the value's own rule holds), one pair per item; empty when no
  // item is such an interval.
  std::vector<std::pair<int, int>> SelectIntervals() const {
    std::vector<std::pair<int, int>> shapes;
    bool any = false;
    for (const std::vector<size_t>& item : SelectItems()) {
      shapes.push_back(IntervalShape(item));
      any = any || shapes.back().first >= 0;
    }
    return any ? shapes : std::vector<std::pair<int, int>>{};
  }

  // An interval literal (INTERVAL '…' DAY(3) TO SECOND(2): its precisions, 2 and 6 unless
  // given) or NUMTODSINTERVAL and NUMTOYMINTERVAL (nine digits each), alone or with an alias.
  std::pair<int, int> IntervalShape(const std::vector<size_t>& item,
                                    size_t* valueTokens = nullptr) const {
    constexpr std::pair<int, int> kNone{-1, -1};
    if (item.empty()) return kNone;
    size_t n = 0;
    auto at = [&](size_t k) -> const Tok& { return At(k < item.size() ? item[k] : t_.size()); };
    // (digits [, digits]) at k: the numbers, k moved past it
    auto precision = [&](size_t& k, int& first, int& second) {
      if (k >= item.size() || !IsSymbol(at(k), "(")) return;
      if (at(k + 1).kind != SqlToken::Number) return;
      first = std::atoi(at(k + 1).text.c_str());
      if (IsSymbol(at(k + 2), ")")) {
        k += 3;
      } else if (IsSymbol(at(k + 2), ",") && at(k + 3).kind == SqlToken::Number &&
                 IsSymbol(at(k + 4), ")")) {
        second = std::atoi(at(k + 3).text.c_str());
        k += 5;
      }
    };
    std::pair<int, int> shape = kNone;
    const std::string& head = at(0).upper;
    if ((head == "NUMTODSINTERVAL" || head == "NUMTOYMINTERVAL") && item.size() > 1 &&
        IsSymbol(at(1), "(")) {
      n = 2;
      while (n < item.size() && at(n).depth > at(1).depth) ++n;
      if (n >= item.size()) return kNone;
      ++n;
      shape = {9, 9};
    } else if (head == "INTERVAL" && item.size() > 2 && at(1).kind == SqlToken::String) {
      static const std::set<std::string> kFields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE",
                                                    "SECOND"};
      const std::string lead = at(2).upper;
      if (kFields.count(lead) == 0) return kNone;
      n = 3;
      int leading = 2, fraction = 6, unused = 6;
      precision(n, leading, lead == "SECOND" ? fraction : unused);
      if (at(n).upper == "TO" && n < item.size()) {
        const std::string trail = at(n + 1).upper;
        if (kFields.count(trail) == 0) return kNone;
        n += 2;
        precision(n, trail == "SECOND" ? fraction : unused, unused);
      }
      // the days' digits are the leading field's only where that field is the days
      shape = {lead == "DAY" || lead == "YEAR" ? leading : 2, fraction};
    } else {
      return kNone;
    }
    if (valueTokens != nullptr) *valueTokens = n;
    if (n == item.size()) return shape;
    if (at(n).upper == "AS") ++n;
    const bool alias = n + 1 == item.size() &&
                       (at(n).kind == SqlToken::Word || at(n).kind == SqlToken::QuotedName);
    return alias ? shape : kNone;
  }

  // The tokens of each item of the outermost select list; empty without one.
  std::vector<std::vector<size_t>> SelectItems() const {
    std::vector<std::vector<size_t>> items;
    size_t i = 0;
    while (i < t_.size() && !(t_[i].depth == 0 && t_[i].upper == "SELECT")) ++i;
    if (i >= t_.size() || (t_[0].upper != "SELECT" && t_[0].upper != "WITH")) return items;
    ++i;
    if (At(i).upper == "DISTINCT" || At(i).upper == "UNIQUE" || At(i).upper == "ALL") ++i;
    std::vector<size_t> item;
    for (; i <= t_.size(); ++i) {
      const bool end = i == t_.size() || (t_[i].depth == 0 && (t_[i].upper == "FROM" ||
                                                               t_[i].upper == "INTO" ||
                                                               IsSymbol(t_[i], ",")));
      if (!end) {
        item.push_back(i);
        continue;
      }
      items.push_back(item);
      if (item.empty()) break;
      item.clear();
      if (i == t_.size() || !IsSymbol(t_[i], ",")) break;
    }
    return items;
  }

  std::string ItemName(const std::vector<size_t>& item) const {
    static const std::set<std::string> kPseudo = {
        "SYSDATE",  "SYSTIMESTAMP",     "CURRENT_DATE",      "CURRENT_TIMESTAMP",
        "LOCALTIMESTAMP", "USER",       "UID",               "ROWNUM",
        "LEVEL",    "DBTIMEZONE",       "SESSIONTIMEZONE",   "CONNECT_BY_ISLEAF",
        "CONNECT_BY_ISCYCLE", "ORA_ROWSCN", "NULL"};
    if (item.size() == 1 && kPseudo.count(t_[item[0]].upper) != 0) return t_[item[0]].upper;
    if (Named(item)) return {};
    std::string name;
    for (size_t k : item) {
      const Tok& t = t_[k];
      if (t.kind == SqlToken::QuotedName) {
        name += t.text;
        continue;
      }
      // Oracle writes the text in upper case, the letters of every alphabet
      std::string part;
      for (char c : t.text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') part += c;
      name += UpperUtf8(part);
    }
    return name;
  }

  bool Run(SqlRewriteError& error) {
    if (t_.empty()) return false;
    if (!Checked()) {
      Verbs();
      if (found_.code == 0) return false;
      error = {found_.code, found_.text, found_.at};
      return true;
    }
    Verbs();
    TrailingSemicolon();
    Characters();
    Names();
    Keywords();
    SelectsWithoutFrom();
    Clauses();
    Cases();
    Casts();
    Betweens();
    Values();
    Creates();
    NestedAggregates();
    UnnamedViewColumns();
    AuthorShapes();
    if (found_.code == 0) return false;
    error = {found_.code, found_.text, found_.at};
    return true;
  }

 private:
  const Tok& At(size_t i) const {
    static const Tok kNone{SqlToken::Space, "", "", 0, -1};
    return i < t_.size() ? t_[i] : kNone;
  }
  size_t EndOffset() const { return text_.size(); }
  // The token after the ')' that closes the '(' at open (the end when none does).
  size_t PastParentheses(size_t open) const {
    const int depth = At(open).depth;
    size_t k = open + 1;
    while (k < t_.size() && !(IsSymbol(t_[k], ")") && t_[k].depth == depth)) ++k;
    return k + 1;
  }

  // Statements of SQL: queries, DML and the DDL of tables, views, indexes and sequences. Blocks
  // and stored units have their own grammar, and statements of the session keep theirs.
  bool Checked() {
    first_ = t_[0].upper;
    if (IsSymbol(t_[0], "(")) first_ = "SELECT";
    if (first_ == "SELECT" || first_ == "WITH" || first_ == "INSERT" || first_ == "UPDATE" ||
        first_ == "DELETE" || first_ == "MERGE" || first_ == "DROP")
      return true;
    if (first_ == "ALTER") return At(1).upper == "TABLE";
    if (first_ != "CREATE") return false;
    for (size_t i = 1; i < t_.size() && i < 6; ++i) {
      const std::string& w = t_[i].upper;
      if (w == "FUNCTION" || w == "PROCEDURE" || w == "PACKAGE" || w == "TRIGGER" ||
          w == "TYPE" || w == "LIBRARY" || w == "JAVA" || w == "AGGREGATE" || w == "OPERATOR")
        return false;
    }
    return true;
  }
  bool DefinesColumns() const {
    if (first_ == "ALTER") return true;
    if (first_ != "CREATE") return false;
    for (size_t i = 1; i < t_.size() && i < 5; ++i)
      if (t_[i].upper == "TABLE") return true;
    return false;
  }

  // A ';' ends a statement of SQL*Plus, not one sent to the server.
  void TrailingSemicolon() {
    if (IsSymbol(t_.back(), ";")) found_.Take(t_.back().begin, 911, "invalid character");
  }

  // Characters no SQL token starts with.
  void Characters() {
    for (const Tok& t : t_)
      if (IsSymbol(t, "#") || IsSymbol(t, "$") || IsSymbol(t, "`") || IsSymbol(t, "\\") ||
          IsSymbol(t, "?"))
        found_.Take(t.begin, 911, "invalid character");
  }

  void Names() {
    for (const Tok& t : t_) {
      if (t.kind == SqlToken::Word && t.text.size() > kMaxIdentifierBytes)
        found_.Take(t.begin, 972, "identifier is too long");
      if (t.kind == SqlToken::QuotedName && t.text.size() == 2)
        found_.Take(t.begin, 1741, "illegal zero-length identifier");
      if (t.kind == SqlToken::QuotedName && t.text.size() > kMaxIdentifierBytes + 2)
        found_.Take(t.begin, 972, "identifier is too long");
    }
  }

  // Keywords that another must follow.
  void Keywords() {
    for (size_t i = 0; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      const Tok& next = At(i + 1);
      const size_t nextAt = i + 1 < t_.size() ? next.begin : EndOffset();
      if (t.upper == "INSERT" && i == 0 && next.upper != "INTO" && next.upper != "ALL" &&
          next.upper != "FIRST")
        found_.Take(nextAt, 925, "missing INTO keyword");
      if (t.upper == "ORDER" && next.upper != "BY" && next.upper != "SIBLINGS" &&
          first_ != "CREATE" && first_ != "ALTER")
        found_.Take(nextAt, 924, "missing BY keyword");
      if (t.upper == "GROUP" && next.upper != "BY" && At(i - 1).upper != "WITHIN" &&
          first_ != "CREATE" && first_ != "ALTER")
        found_.Take(nextAt, 924, "missing BY keyword");
      if (t.upper == "IS" && first_ != "CREATE") {
        size_t k = i + 1;
        if (At(k).upper == "NOT") ++k;
        static const std::set<std::string> kAfterIs = {"NULL",     "NAN",  "INFINITE", "EMPTY",
                                                      "A",        "OF",   "JSON",     "DANGLING",
                                                      "PRESENT",  "TRUE", "FALSE"};
        if (kAfterIs.count(At(k).upper) == 0)
          found_.Take(k < t_.size() ? t_[k].begin : EndOffset(), 908, "missing NULL keyword");
      }
      if (t.upper == "ILIKE" && i > 0 && EndsValue(t_[i - 1]) &&
          t_[i - 1].upper != "SELECT" && t_[i - 1].upper != "WHERE")
        found_.Take(t.begin, 920, "invalid relational operator");
      if (t.upper == "LIMIT" && i > 0 && EndsValue(t_[i - 1]) && t_[i - 1].upper != "SELECT" &&
          (next.kind == SqlToken::Number || next.kind == SqlToken::Placeholder))
        found_.Take(next.begin, 933, "SQL command not properly ended");
      if ((t.upper == "VARCHAR2" || t.upper == "NVARCHAR2" || t.upper == "VARCHAR" ||
           (t.upper == "RAW" && At(i - 1).upper != "LONG")) &&
          !IsSymbol(next, "(") && (DefinesColumns() || At(i - 1).upper == "AS"))
        found_.Take(nextAt, 906, "missing left parenthesis");
      if (t.upper == "SET" && first_ == "UPDATE") Assignments(i + 1);
      if (t.upper == "USING" && IsSymbol(next, "(") && At(i + 2).upper != "SELECT" &&
          At(i + 2).upper != "WITH")
        SimpleColumns(i);
      if (DefinesColumns() &&
          ((t.upper == "PRIMARY" && next.upper == "KEY") || t.upper == "UNIQUE" ||
           (t.upper == "FOREIGN" && next.upper == "KEY") || t.upper == "REFERENCES"))
        SimpleColumns(i);
    }
    InsertSource();
  }

  // INSERT INTO table [alias] [(columns)]: the rows come from VALUES or a query.
  void InsertSource() {
    if (first_ != "INSERT" || At(1).upper != "INTO") return;
    size_t k = 2;
    auto name = [&](size_t i) {
      return At(i).kind == SqlToken::Word || At(i).kind == SqlToken::QuotedName;
    };
    auto source = [&](size_t i) {
      return At(i).upper == "VALUES" || At(i).upper == "SELECT" || At(i).upper == "WITH" ||
             IsSymbol(At(i), "(");
    };
    if (!name(k)) return;
    ++k;
    while (IsSymbol(At(k), ".") && name(k + 1)) k += 2;
    if (IsSymbol(At(k), "@") && name(k + 1)) k += 2;
    if (name(k) && !source(k)) ++k;  // the alias
    if (IsSymbol(At(k), "(") && At(k + 1).upper != "SELECT" && At(k + 1).upper != "WITH")
      k = PastParentheses(k);
    if (k < t_.size() && !source(k)) found_.Take(t_[k].begin, 926, "missing VALUES keyword");
    // rows in parentheses are a query's
    if (IsSymbol(At(k), "(") && k + 1 < t_.size() && At(k + 1).upper != "SELECT" &&
        At(k + 1).upper != "WITH" && !IsSymbol(At(k + 1), "("))
      found_.Take(t_[k + 1].begin, 928, "missing SELECT keyword");
  }

  // The columns of a key, a unique constraint or a reference: names alone, not table.column.
  void SimpleColumns(size_t i) {
    size_t k = i + 1;
    if (At(k).upper == "KEY") ++k;
    if (At(i).upper == "REFERENCES") {
      while (k < t_.size() && !IsSymbol(t_[k], "(") && !IsSymbol(t_[k], ",") &&
             !IsSymbol(t_[k], ")"))
        ++k;
    }
    if (!IsSymbol(At(k), "(")) return;
    const int inner = At(k).depth + 1;
    for (++k; k < t_.size() && !(IsSymbol(t_[k], ")") && t_[k].depth == inner - 1); ++k)
      if (t_[k].depth == inner && IsSymbol(t_[k], "."))
        found_.Take(t_[k - 1].begin, 1748, "only simple column names allowed here");
  }

  // Every query block of Oracle's SQL reads a FROM clause, DUAL where it reads no table: the
  // block ends at its closing parenthesis, at a set operator or at the statement's end. A block
  // cut short (a parenthesis left open, an operator without its operand) is left to the checks
  // that name what is missing.
  void SelectsWithoutFrom() {
    int open = 0;
    for (const Tok& t : t_) open += IsSymbol(t, "(") ? 1 : IsSymbol(t, ")") ? -1 : 0;
    if (open != 0) return;
    std::vector<std::pair<int, size_t>> waiting;  // each SELECT without its FROM yet: depth, index
    auto close = [&](int depth, size_t end) {
      while (!waiting.empty() && waiting.back().first >= depth) {
        const size_t last = end - 1;
        static const std::set<std::string> kListStarts = {"SELECT", "DISTINCT", "UNIQUE", "ALL"};
        if (last > waiting.back().second && EndsValue(t_[last]) &&
            kListStarts.count(t_[last].upper) == 0)
          found_.Take(end < t_.size() ? t_[end].begin : EndOffset(), 923,
                      "FROM keyword not found where expected");
        waiting.pop_back();
      }
    };
    for (size_t i = 0; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      if (IsSymbol(t, ")")) {
        close(t.depth + 1, i);
      } else if (t.upper == "UNION" || t.upper == "INTERSECT" || t.upper == "MINUS" ||
                 t.upper == "EXCEPT") {
        close(t.depth, i);
      } else if (t.upper == "SELECT") {
        waiting.emplace_back(t.depth, i);
      } else if (t.upper == "FROM" && !waiting.empty() && waiting.back().first == t.depth) {
        waiting.pop_back();
      }
    }
    close(0, t_.size());
  }

  // UPDATE … SET name = value, …: each name is followed by its equal sign.
  void Assignments(size_t i) {
    const int depth = At(i).depth;
    while (i < t_.size()) {
      if (IsSymbol(t_[i], "(")) return;  // (a, b) = (subquery)
      if (t_[i].kind != SqlToken::Word && t_[i].kind != SqlToken::QuotedName) return;
      ++i;
      while (IsSymbol(At(i), ".") &&
             (At(i + 1).kind == SqlToken::Word || At(i + 1).kind == SqlToken::QuotedName))
        i += 2;
      if (!IsSymbol(At(i), "=")) {
        found_.Take(i < t_.size() ? t_[i].begin : EndOffset(), 927, "missing equal sign");
        return;
      }
      while (i < t_.size() && !(t_[i].depth == depth && IsSymbol(t_[i], ",")) &&
             !(t_[i].depth == depth && (t_[i].upper == "WHERE" || t_[i].upper == "RETURNING")))
        ++i;
      if (i >= t_.size() || !IsSymbol(t_[i], ",")) return;
      ++i;
    }
  }

  // FROM clauses: a table's alias follows it without AS (AS OF is a flashback query), and every
  // JOIN but a CROSS or NATURAL one has its ON or USING.
  void Clauses() {
    struct Level {
      bool inFrom = false;
      int joins = 0;
    };
    std::vector<Level> levels(1);
    auto endFrom = [&](Level& l, size_t offset) {
      if (l.joins > 0) found_.Take(offset, 905, "missing keyword");
      l = Level{};
    };
    for (size_t i = 0; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      if (IsSymbol(t, ")")) {
        if (static_cast<size_t>(t.depth + 1) < levels.size()) {
          endFrom(levels[t.depth + 1], t.begin);
          levels.resize(t.depth + 1);
        }
        continue;
      }
      if (static_cast<size_t>(t.depth) >= levels.size()) levels.resize(t.depth + 1);
      Level& l = levels[t.depth];
      if (IsSymbol(t, "(")) {
        levels.resize(t.depth + 2);
        levels[t.depth + 1] = Level{};
        continue;
      }
      if (t.upper == "FROM") {
        l.inFrom = true;
        continue;
      }
      if (!l.inFrom) continue;
      if (EndsFromClause(t.upper)) {
        endFrom(l, t.begin);
        continue;
      }
      if (t.upper == "AS" && At(i + 1).upper != "OF" && i > 0 && EndsValue(t_[i - 1]))
        found_.Take(t.begin, 933, "SQL command not properly ended");
      if (t.upper == "JOIN") {
        bool conditioned = true;
        for (size_t k = i; k-- > 0;) {
          const std::string& w = t_[k].upper;
          if (w == "CROSS" || w == "NATURAL") conditioned = false;
          if (w != "LEFT" && w != "RIGHT" && w != "FULL" && w != "OUTER" && w != "INNER") break;
        }
        if (conditioned) ++l.joins;
      }
      if ((t.upper == "ON" || t.upper == "USING") && l.joins > 0) --l.joins;
    }
    for (Level& l : levels) endFrom(l, EndOffset());
  }

  // CASE WHEN condition THEN value: a WHEN without its THEN is a missing keyword.
  void Cases() {
    struct Open {
      int depth;
      bool awaitingThen;
    };
    std::vector<Open> open;
    for (const Tok& t : t_) {
      while (!open.empty() && t.depth < open.back().depth) {
        if (open.back().awaitingThen) found_.Take(t.begin, 905, "missing keyword");
        open.pop_back();
      }
      if (t.upper == "CASE") {
        open.push_back({t.depth, false});
        continue;
      }
      if (open.empty() || open.back().depth != t.depth) continue;
      if (t.upper == "WHEN" || t.upper == "ELSE" || t.upper == "END") {
        if (open.back().awaitingThen) found_.Take(t.begin, 905, "missing keyword");
        open.back().awaitingThen = t.upper == "WHEN";
        if (t.upper == "END") open.pop_back();
      } else if (t.upper == "THEN") {
        open.back().awaitingThen = false;
      } else if (open.back().awaitingThen && t.kind == SqlToken::String && &t != &t_[0] &&
                 ((&t - 1)->kind == SqlToken::Number || (&t - 1)->kind == SqlToken::String ||
                  (&t - 1)->kind == SqlToken::QuotedName || IsSymbol(*(&t - 1), ")"))) {
        // WHEN condition 'value': the value came where THEN was due
        found_.Take(t.begin, 905, "missing keyword");
        open.back().awaitingThen = false;
      }
    }
    for (const Open& o : open)
      if (o.awaitingThen) found_.Take(EndOffset(), 905, "missing keyword");
  }

  // CAST(value AS type).
  void Casts() {
    for (size_t i = 0; i + 1 < t_.size(); ++i) {
      if (t_[i].upper != "CAST" || !IsSymbol(t_[i + 1], "(")) continue;
      const int inner = t_[i].depth + 1;
      bool as = false;
      size_t k = i + 2;
      for (; k < t_.size() && !(IsSymbol(t_[k], ")") && t_[k].depth == t_[i].depth); ++k)
        if (t_[k].depth == inner && t_[k].upper == "AS") as = true;
      if (!as) {
        // the word after the value, where AS was due
        size_t at = i + 2;
        while (at < k && !(at > i + 2 && t_[at].depth == inner && t_[at].kind == SqlToken::Word &&
                           EndsValue(t_[at - 1])))
          ++at;
        found_.Take(at < t_.size() ? t_[at].begin : EndOffset(), 905, "missing keyword");
      }
    }
  }

  // BETWEEN low AND high.
  void Betweens() {
    static const std::set<std::string> kStops = {"WHERE", "GROUP", "ORDER",  "HAVING", "UNION",
                                                 "INTERSECT", "MINUS", "CONNECT", "START",
                                                 "THEN",  "WHEN",  "ELSE",   "END",    "OR",
                                                 "FROM",  "FETCH", "OFFSET"};
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].upper != "BETWEEN") continue;
      size_t k = i + 1;
      int cases = 0;  // a CASE of a bound has words of its own
      for (; k < t_.size() && t_[k].depth >= t_[i].depth; ++k) {
        if (t_[k].depth != t_[i].depth) continue;
        if (t_[k].upper == "CASE") ++cases;
        if (t_[k].upper == "END" && cases > 0) {
          --cases;
          continue;
        }
        if (cases > 0) continue;
        if (t_[k].upper == "AND" || kStops.count(t_[k].upper) != 0 || IsSymbol(t_[k], ","))
          break;
      }
      if (k >= t_.size() || t_[k].upper != "AND")
        found_.Take(k < t_.size() ? t_[k].begin : EndOffset(), 905, "missing keyword");
    }
  }

  // VALUES (a, b): two literals in a row lack the comma between them.
  void Values() {
    for (size_t i = 0; i + 1 < t_.size(); ++i) {
      if (t_[i].upper != "VALUES" || !IsSymbol(t_[i + 1], "(")) continue;
      const int inner = t_[i].depth + 1;
      for (size_t k = i + 3; k < t_.size() && t_[k].depth >= inner; ++k) {
        const Tok& a = t_[k - 1];
        const Tok& b = t_[k];
        const bool literalA = a.kind == SqlToken::Number || a.kind == SqlToken::String;
        const bool literalB = b.kind == SqlToken::Number || b.kind == SqlToken::String;
        if (a.depth == inner && b.depth == inner && literalA && literalB) {
          found_.Take(b.begin, 917, "missing comma");
          break;
        }
      }
    }
  }

  void Creates() {
    if (first_ != "CREATE" && first_ != "DROP") return;
    const Tok& second = At(1);
    if (first_ == "CREATE" && t_.size() > 1 && !CreatesKnownObject(second.upper))
      found_.Take(second.begin, 901, "invalid CREATE command");
    for (size_t i = 1; i < t_.size() && i < 5; ++i) {
      if (t_[i].upper != "TABLE") continue;
      const Tok& name = At(i + 1);
      if (name.kind != SqlToken::Word && name.kind != SqlToken::QuotedName)
        found_.Take(i + 1 < t_.size() ? name.begin : EndOffset(), 903, "invalid table name");
      break;
    }
  }

  // A group function inside a group function inside another.
  void NestedAggregates() {
    // The aggregates open around a token, by the depth of their parentheses; a subquery's
    // SELECT starts a count of its own.
    struct Open {
      int depth;
      bool select;
    };
    std::vector<Open> open;
    for (size_t i = 0; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      if (IsSymbol(t, ")")) {
        while (!open.empty() && open.back().depth > t.depth) open.pop_back();
        if (!open.empty() && open.back().depth == t.depth && !open.back().select) open.pop_back();
        continue;
      }
      if (t.upper == "SELECT") open.push_back({t.depth, true});
      if (t.kind == SqlToken::Word && Aggregates().count(t.upper) != 0 && IsSymbol(At(i + 1), "(") &&
          (i == 0 || !IsSymbol(t_[i - 1], "."))) {
        open.push_back({t.depth, false});
        size_t nested = 0;
        for (size_t k = open.size(); k-- > 0 && !open[k].select;) ++nested;
        if (nested >= 3) found_.Take(t.begin, 935, "group function is nested too deeply");
      }
    }
  }

  // CREATE VIEW v AS SELECT … and CREATE TABLE t AS SELECT …: without a list of the columns'
  // names every expression of the select list needs its alias.
  void UnnamedViewColumns() {
    if (first_ != "CREATE") return;
    size_t i = 1;
    while (i < t_.size() && t_[i].upper != "VIEW" && t_[i].upper != "TABLE") {
      if (t_[i].depth != 0 || i > 6) return;
      ++i;
    }
    if (i >= t_.size()) return;
    i += 2;  // the name
    while (IsSymbol(At(i), ".")) i += 2;
    if (At(i).upper != "AS" || At(i + 1).upper != "SELECT") return;
    i += 2;
    if (At(i).upper == "DISTINCT" || At(i).upper == "UNIQUE" || At(i).upper == "ALL") ++i;
    std::vector<size_t> item;
    for (; i < t_.size(); ++i) {
      const bool end = t_[i].depth == 0 && (t_[i].upper == "FROM" || IsSymbol(t_[i], ","));
      if (!end) {
        item.push_back(i);
        continue;
      }
      if (!Named(item)) {
        found_.Take(t_[item.empty() ? i : item.front()].begin, 998,
                    "must name this expression with a column alias");
        return;
      }
      item.clear();
      if (t_[i].upper == "FROM") return;
    }
  }

  bool Named(const std::vector<size_t>& item) const {
    if (item.empty()) return true;
    auto name = [&](size_t k) {
      return t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName;
    };
    // a column, a qualified column or a *
    bool plain = true;
    for (size_t n = 0; n < item.size(); ++n) {
      const Tok& t = t_[item[n]];
      const bool ok = n % 2 == 0 ? (name(item[n]) || IsSymbol(t, "*")) : IsSymbol(t, ".");
      if (!ok) plain = false;
    }
    if (plain && item.size() % 2 == 1) return true;
    // the field that ends an interval literal is no alias
    size_t literal = 0;
    if (IntervalShape(item, &literal).first >= 0 && literal == item.size()) return false;
    if (item.size() < 2 || !name(item.back()) || t_[item.back()].upper == "END") return false;
    const Tok& before = t_[item[item.size() - 2]];
    return before.upper == "AS" || EndsValue(before);
  }

  // ALTER and DROP of a kind of object Oracle does not have; ALTER TABLE's clauses of other
  // dialects.
  void Verbs() {
    if (t_.size() < 2 || (first_ != "ALTER" && first_ != "DROP")) return;
    const Tok& second = t_[1];
    if (second.kind != SqlToken::Word) return;
    static const std::set<std::string> kAlterOnly = {"SESSION", "SYSTEM", "RESOURCE"};
    if (!CreatesKnownObject(second.upper) && kAlterOnly.count(second.upper) == 0)
      found_.Take(second.begin, first_ == "ALTER" ? 940 : 950,
                  first_ == "ALTER" ? "invalid ALTER command" : "invalid DROP option");
    if (first_ == "ALTER" && second.upper == "TABLE") {
      size_t k = 3;
      while (IsSymbol(At(k), ".")) k += 2;
      if (At(k).upper == "CHANGE" || At(k).upper == "ALTER")
        found_.Take(At(k).begin, 1735, "invalid ALTER TABLE option");
    }
  }

  // The shapes of statements the server reads otherwise or words as plain syntax errors.
  void AuthorShapes() {
    const size_t n = t_.size();
    auto name = [&](size_t i) {
      return At(i).kind == SqlToken::Word || At(i).kind == SqlToken::QuotedName;
    };
    auto offset = [&](size_t i) { return i < n ? t_[i].begin : EndOffset(); };
    // UPDATE table [alias] SET.
    if (first_ == "UPDATE") {
      if (At(1).upper == "SET") {
        found_.Take(At(1).begin, 903, "invalid table name");
      } else if (name(1)) {
        size_t k = 2;
        while (IsSymbol(At(k), ".") && name(k + 1)) k += 2;
        if (IsSymbol(At(k), "@") && name(k + 1)) k += 2;
        if (name(k) && At(k).upper != "SET" && At(k).upper != "PARTITION") ++k;
        if (At(k).upper != "SET" && At(k).upper != "PARTITION")
          found_.Take(offset(k), 971, "missing SET keyword");
      }
    }
    // CREATE TABLE name: its columns in parentheses, or AS a query, or OF a type.
    if (first_ == "CREATE") {
      size_t k = 1;
      while (k < n && k < 6 && t_[k].upper != "TABLE" && t_[k].upper != "VIEW") ++k;
      if (k < n && t_[k].upper == "TABLE" && name(k + 1)) {
        k += 2;
        while (IsSymbol(At(k), ".") && name(k + 1)) k += 2;
        if (At(k).kind == SqlToken::Word && At(k).upper != "AS" && At(k).upper != "OF" &&
            At(k).upper != "SHARING")
          found_.Take(At(k).begin, 906, "missing left parenthesis");
        else if (IsSymbol(At(k), "("))
          ColumnsWithoutComma(k), TableOptions(k);
      }
      // CREATE [OR REPLACE] VIEW name [(columns)] AS query.
      if (k < n && t_[k].upper == "VIEW" && name(k + 1)) {
        k += 2;
        while (IsSymbol(At(k), ".") && name(k + 1)) k += 2;
        if (IsSymbol(At(k), "(")) k = PastParentheses(k);
        if (At(k).upper == "SELECT" || At(k).upper == "WITH")
          found_.Take(At(k).begin, 905, "missing keyword");
      }
    }
    for (size_t i = 0; i < n; ++i) {
      const Tok& t = t_[i];
      const Tok& next = At(i + 1);
      // A comma of FROM that no table follows.
      if (IsSymbol(t, ",") && (i + 1 == n || IsSymbol(next, ")") ||
                               (next.kind == SqlToken::Word && EndsFromClause(next.upper) &&
                                next.upper != "SET" && next.upper != "END"))) {
        for (size_t k = i; k-- > 0;) {
          if (t_[k].depth < t.depth) break;
          if (t_[k].depth != t.depth) continue;
          if (t_[k].upper == "SELECT" || t_[k].upper == "VALUES" || t_[k].upper == "BY" ||
              EndsFromClause(t_[k].upper))
            break;
          if (t_[k].upper == "FROM") {
            found_.Take(offset(i + 1), 903, "invalid table name");
            break;
          }
        }
      }
      // VALUES (): no value at all.
      if (t.upper == "VALUES" && IsSymbol(next, "(") && IsSymbol(At(i + 2), ")"))
        found_.Take(At(i + 2).begin, 936, "missing expression");
      // A group function among the values of INSERT.
      if (t.upper == "VALUES" && IsSymbol(next, "(")) {
        const int inner = next.depth + 1;
        for (size_t k = i + 2; k < n && t_[k].depth >= inner; ++k) {
          if (t_[k].upper == "SELECT") break;
          if (t_[k].depth == inner && Aggregates().count(t_[k].upper) != 0 &&
              IsSymbol(At(k + 1), "(") && !IsSymbol(At(k - 1), "."))
            found_.Take(t_[k].begin, 934, "group function is not allowed here");
        }
      }
      // BETWEEN AND: the lower bound left out.
      if (t.upper == "BETWEEN" && next.upper == "AND")
        found_.Take(next.begin, 936, "missing expression");
      // SYSDATE is no function to call.
      if ((t.upper == "SYSDATE" || t.upper == "SYSTIMESTAMP") && IsSymbol(next, "(") &&
          !IsSymbol(At(i - 1), "."))
        found_.Take(next.begin, 923, "FROM keyword not found where expected");
      // OVER (PARTITION BY …).
      if (t.upper == "PARTITION" && IsSymbol(At(i - 1), "(") && At(i - 2).upper == "OVER" &&
          next.upper != "BY")
        found_.Take(offset(i + 1), 924, "missing BY keyword");
      // A text after a bare name: an alias in quotes in a select list, or a comma left out
      // between a function's arguments.
      if (t.kind == SqlToken::String && i >= 2 && At(i - 1).kind == SqlToken::Word &&
          At(i - 1).depth == t.depth && !IsLiteralPrefix(At(i - 1).upper) &&
          !Keyword(At(i - 1).upper)) {
        const Tok& before = At(i - 2);
        if (t.depth == 0 && (before.upper == "SELECT" || before.upper == "DISTINCT" ||
                             (IsSymbol(before, ",") && InSelectList(i))))
          found_.Take(t.begin, 923, "FROM keyword not found where expected");
        if (t.depth > 0 && (IsSymbol(before, "(") || IsSymbol(before, ",")) && CallArgument(i))
          found_.Take(t.begin, 907, "missing right parenthesis");
      }
    }
    // ORDER SIBLINGS BY orders the rows of a hierarchy only.
    bool connect = false;
    for (const Tok& t : t_) connect = connect || t.upper == "CONNECT";
    for (size_t i = 0; i + 1 < n; ++i)
      if (t_[i].upper == "ORDER" && t_[i + 1].upper == "SIBLINGS" && !connect)
        found_.Take(t_[i].begin, 30929, "ORDER SIBLINGS BY clause not allowed here");
    InsertColumnsWithoutComma();
    MergeWithoutOn();
    CaseWithoutEnd();
    RecursiveUnion();
    NextvalOfDistinct();
    ServerTypes();
    ServerCatalog();
  }

  static bool IsLiteralPrefix(const std::string& w) {
    return w == "DATE" || w == "TIMESTAMP" || w == "INTERVAL" || w == "TIME";
  }

  // Words after which a text is the language's own: an operator's or a clause's operand.
  static bool Keyword(const std::string& w) {
    static const std::set<std::string> kWords = {
        "SELECT", "DISTINCT", "UNIQUE", "ALL",  "WHERE", "AND",    "OR",     "NOT",    "LIKE",
        "ESCAPE", "THEN",     "ELSE",   "WHEN", "CASE",  "IN",     "IS",     "BY",     "AS",
        "AT",     "ZONE",     "USING",  "DEFAULT", "RETURN", "ON", "TRUNCATE", "WITH",
        "SEPARATOR", "FORMAT", "VALUES", "SET", "HAVING", "BETWEEN", "LIKEC", "LIKE2", "LIKE4",
        "COLLATE", "PRIOR", "ANY", "SOME", "EXISTS", "OVERFLOW", "COUNT", "WITHOUT", "LOCAL",
        "CHARACTER", "MEMBER", "OF", "SUBMULTISET", "NOCYCLE", "FROM", "TO", "INTO", "N",
        "LEADING", "TRAILING", "BOTH", "DEFINE", "PATTERN", "KEEP", "LAST", "FIRST"};
    return kWords.count(w) != 0;
  }

  // Whether the token stands in the top-level select list of a query.
  bool InSelectList(size_t i) const {
    for (size_t k = i; k-- > 0;) {
      if (t_[k].depth != t_[i].depth) continue;
      if (t_[k].upper == "SELECT") return true;
      if (t_[k].upper == "FROM" || t_[k].upper == "WHERE" || t_[k].upper == "BY") return false;
    }
    return false;
  }

  // Whether the token is an argument of a function's call: its parentheses follow a name.
  bool CallArgument(size_t i) const {
    for (size_t k = i; k-- > 0;) {
      if (t_[k].depth >= t_[i].depth) continue;
      if (!IsSymbol(t_[k], "(") || k == 0) return false;
      const Tok& f = t_[k - 1];
      return f.kind == SqlToken::Word && !Keyword(f.upper) && f.upper != "OVER" &&
             f.upper != "PIVOT" && f.upper != "UNPIVOT" && f.upper != "TABLE" &&
             f.upper != "INTO";
    }
    return false;
  }

  // The words that may follow a table's columns.
  void TableOptions(size_t open) {
    static const std::set<std::string> kOptions = {
        "TABLESPACE", "PCTFREE",    "PCTUSED",    "INITRANS",   "MAXTRANS",   "STORAGE",
        "LOGGING",    "NOLOGGING",  "COMPRESS",   "NOCOMPRESS", "ORGANIZATION", "CLUSTER",
        "PARTITION",  "CACHE",      "NOCACHE",    "PARALLEL",   "NOPARALLEL", "ENABLE",
        "DISABLE",    "ROW",        "MONITORING", "NOMONITORING", "AS",       "ON",
        "LOB",        "SEGMENT",    "FLASHBACK",  "RESULT_CACHE", "INMEMORY", "NO",
        "COLUMN",     "XMLTYPE",    "NESTED",     "VARRAY",     "DEFAULT",    "SHARING",
        "MEMOPTIMIZE", "ROWDEPENDENCIES", "NOROWDEPENDENCIES", "FILESYSTEM_LIKE_LOGGING",
        "INCLUDING",  "OVERFLOW",   "MAPPING",    "PCTTHRESHOLD", "SUBPARTITION", "PARENT",
        "READ",       "IMMUTABLE",  "BLOCKCHAIN", "COLLATE",    "USAGE",      "ILM",
        "EXTERNAL",   "CLUSTERING", "WITH",       "FOR",        "UNUSABLE",   "DEFERRED",
        "SEGMENT",    "INDEXING",   "OPTIMIZE",   "ANNOTATIONS"};
    const size_t k = PastParentheses(open);
    if (At(k).kind == SqlToken::Word && kOptions.count(At(k).upper) == 0)
      found_.Take(At(k).begin, 922, "missing or invalid option");
  }

  // CREATE TABLE (a NUMBER b NUMBER): a name and a type follow a column's type.
  void ColumnsWithoutComma(size_t open) {
    static const std::set<std::string> kTypes = {
        "NUMBER", "VARCHAR2", "CHAR",  "DATE",     "CLOB",  "BLOB",    "INTEGER", "TIMESTAMP",
        "FLOAT",  "RAW",      "NCHAR", "NVARCHAR2", "NCLOB", "INT",    "SMALLINT", "DECIMAL",
        "NUMERIC", "VARCHAR", "BINARY_DOUBLE", "BINARY_FLOAT", "ROWID", "LONG"};
    const int inner = At(open).depth + 1;
    for (size_t k = open + 1; k + 2 < t_.size() && t_[k].depth >= inner; ++k) {
      if (t_[k].depth != inner || kTypes.count(t_[k].upper) == 0) continue;
      if (!(t_[k - 1].kind == SqlToken::Word || t_[k - 1].kind == SqlToken::QuotedName)) continue;
      const size_t after = IsSymbol(At(k + 1), "(") ? PastParentheses(k + 1) : k + 1;
      const Tok& col = At(after);
      if ((col.kind == SqlToken::Word || col.kind == SqlToken::QuotedName) && !Keyword(col.upper) &&
          kTypes.count(At(after + 1).upper) != 0 && col.depth == inner)
        found_.Take(col.begin, 907, "missing right parenthesis");
    }
  }

  // INSERT INTO t (a b): two names in a row in the list of columns.
  void InsertColumnsWithoutComma() {
    if (first_ != "INSERT" || At(1).upper != "INTO") return;
    size_t k = 2;
    while (k < t_.size() && !IsSymbol(t_[k], "(")) {
      if (t_[k].upper == "VALUES" || t_[k].upper == "SELECT") return;
      ++k;
    }
    if (At(k + 1).upper == "SELECT" || At(k + 1).upper == "WITH") return;
    const int inner = At(k).depth + 1;
    for (++k; k + 1 < t_.size() && t_[k].depth >= inner; ++k) {
      const bool a = t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName;
      const bool b = t_[k + 1].kind == SqlToken::Word || t_[k + 1].kind == SqlToken::QuotedName;
      if (a && b && t_[k].depth == inner && t_[k + 1].depth == inner) {
        found_.Take(t_[k + 1].begin, 917, "missing comma");
        return;
      }
    }
  }

  // MERGE INTO target [alias] USING source [alias] ON (condition).
  void MergeWithoutOn() {
    if (first_ != "MERGE") return;
    size_t k = 1;
    while (k < t_.size() && !(t_[k].upper == "USING" && t_[k].depth == 0)) ++k;
    if (k >= t_.size()) return;
    ++k;
    if (IsSymbol(At(k), "(")) {
      k = PastParentheses(k);
    } else {
      ++k;
      while (IsSymbol(At(k), ".")) k += 2;
    }
    if ((At(k).kind == SqlToken::Word || At(k).kind == SqlToken::QuotedName) && At(k).upper != "ON")
      ++k;
    if (k < t_.size() && At(k).upper != "ON") found_.Take(t_[k].begin, 969, "missing ON keyword");
  }

  // CASE … without its END: the clause or list goes on where END was due.
  void CaseWithoutEnd() {
    std::vector<int> open;
    for (const Tok& t : t_) {
      while (!open.empty() && t.depth < open.back()) {
        found_.Take(t.begin, 905, "missing keyword");
        open.pop_back();
      }
      if (t.upper == "CASE") {
        open.push_back(t.depth);
        continue;
      }
      if (open.empty() || open.back() != t.depth) continue;
      if (t.upper == "END") {
        open.pop_back();
      } else if (IsSymbol(t, ",") || t.upper == "FROM" || t.upper == "INTO") {
        found_.Take(t.begin, 905, "missing keyword");
        open.pop_back();
      }
    }
    if (!open.empty()) found_.Take(EndOffset(), 905, "missing keyword");
  }

  // A recursive query of WITH joins its branches by UNION ALL.
  void RecursiveUnion() {
    if (first_ != "WITH" && first_ != "INSERT" && first_ != "CREATE") return;
    for (size_t i = 0; i + 2 < t_.size(); ++i) {
      if (!(t_[i].kind == SqlToken::Word || t_[i].kind == SqlToken::QuotedName)) continue;
      if (!(t_[i - (i > 0 ? 1 : 0)].upper == "WITH" || IsSymbol(At(i - 1), ","))) continue;
      size_t k = i + 1;
      if (IsSymbol(At(k), "(")) k = PastParentheses(k);
      if (At(k).upper != "AS" || !IsSymbol(At(k + 1), "(")) continue;
      const int inner = At(k + 1).depth + 1;
      bool self = false;
      size_t unionAt = std::string::npos;
      size_t e = k + 2;
      for (; e < t_.size() && t_[e].depth >= inner; ++e) {
        if (t_[e].upper == t_[i].upper && t_[e].kind == t_[i].kind && t_[e].text == t_[i].text)
          self = true;
        if (t_[e].depth == inner && t_[e].upper == "UNION" && At(e + 1).upper != "ALL" &&
            unionAt == std::string::npos)
          unionAt = e;
      }
      if (self && unionAt != std::string::npos)
        found_.Take(t_[unionAt].begin, 32040, "recursive WITH clause must use a UNION ALL operation");
      i = e;
    }
  }

  // A sequence's next number in a query of distinct rows.
  void NextvalOfDistinct() {
    std::vector<int> distinct;  // depths of the SELECT DISTINCT blocks open
    for (size_t i = 0; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      while (!distinct.empty() && t.depth < distinct.back()) distinct.pop_back();
      if (t.upper == "SELECT" && (At(i + 1).upper == "DISTINCT" || At(i + 1).upper == "UNIQUE"))
        distinct.push_back(t.depth);
      else if (t.upper == "FROM" && !distinct.empty() && distinct.back() == t.depth)
        distinct.pop_back();
      if (t.upper == "NEXTVAL" && IsSymbol(At(i - 1), ".") && !distinct.empty())
        found_.Take(t.begin, 2287, "sequence number not allowed here");
    }
    // Nor in a subquery of a query, an UPDATE or a DELETE, nor in a query that sorts or groups
    // its rows.
    if ((first_ != "SELECT" && first_ != "WITH" && first_ != "UPDATE" && first_ != "DELETE") ||
        IsSymbol(t_[0], "("))
      return;
    std::vector<int> selects;  // depths of the query blocks open
    bool sorted = false;
    size_t nextval = std::string::npos;
    for (size_t i = 0; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      while (!selects.empty() && t.depth < selects.back()) selects.pop_back();
      if (t.upper == "SELECT") selects.push_back(t.depth);
      if (t.depth == 0 && (t.upper == "ORDER" || t.upper == "GROUP") && At(i + 1).upper == "BY")
        sorted = true;
      if (t.upper != "NEXTVAL" || !IsSymbol(At(i - 1), ".")) continue;
      if (!selects.empty() && selects.back() > 0)
        found_.Take(t.begin, 2287, "sequence number not allowed here");
      else if (nextval == std::string::npos && !selects.empty())
        nextval = i;
    }
    if (sorted && nextval != std::string::npos)
      found_.Take(t_[nextval].begin, 2287, "sequence number not allowed here");
  }

  // Types of the server that Oracle does not have, named for a column or a CAST.
  void ServerTypes() {
    static const std::set<std::string> kServerTypes = {
        "SERIAL", "BIGSERIAL", "SMALLSERIAL", "INT2",   "INT4",  "INT8",  "FLOAT4",
        "FLOAT8", "BOOL",   "BYTEA",     "JSONB",       "UUID",   "MONEY", "CITEXT", "TIMESTAMPTZ",
        "TIMETZ", "BPCHAR", "OID",       "INET",        "CIDR",   "TSVECTOR", "SERIAL4",
        "SERIAL8"};
    for (size_t i = 1; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      if (t.kind != SqlToken::Word || kServerTypes.count(t.upper) == 0) continue;
      const Tok& before = t_[i - 1];
      const bool cast = before.upper == "AS" && t.depth > 0 && CastArgument(i);
      const bool column = DefinesColumns() && t.depth > 0 &&
                          (before.kind == SqlToken::Word || before.kind == SqlToken::QuotedName) &&
                          (IsSymbol(At(i - 2), "(") || IsSymbol(At(i - 2), ","));
      if (cast || column) found_.Take(t.begin, 902, "invalid datatype");
    }
  }

  bool CastArgument(size_t i) const {
    for (size_t k = i; k-- > 0;) {
      if (t_[k].depth >= t_[i].depth) continue;
      return IsSymbol(t_[k], "(") && k > 0 && t_[k - 1].upper == "CAST";
    }
    return false;
  }

  // The schemas of the server's own catalog are no user's of Oracle's.
  void ServerCatalog() {
    for (size_t i = 1; i < t_.size(); ++i) {
      const Tok& t = t_[i];
      if (t.kind != SqlToken::Word) continue;
      const std::string& before = t_[i - 1].upper;
      if (before != "FROM" && before != "JOIN" && before != "INTO" && before != "UPDATE" &&
          !(IsSymbol(t_[i - 1], ",") && InFromClause(i)))
        continue;
      if (IsSymbol(At(i + 1), ".") &&
          (t.upper == "INFORMATION_SCHEMA" || t.upper == "PG_CATALOG"))
        found_.Take(t.begin, 942, "table or view does not exist");
    }
  }

  bool InFromClause(size_t i) const {
    for (size_t k = i; k-- > 0;) {
      if (t_[k].depth != t_[i].depth) continue;
      if (t_[k].upper == "FROM") return true;
      if (t_[k].upper == "SELECT" || EndsFromClause(t_[k].upper)) return false;
    }
    return false;
  }

  const std::string& text_;
  std::vector<Tok> t_;
  std::string first_;
  Found found_;
};

}  // namespace

bool OracleSyntaxError(const std::string& text, const std::vector<SqlToken>& tokens,
                       SqlRewriteError& error) {
  return Checker(text, tokens).Run(error);
}

std::vector<std::string> OracleSelectNames(const std::string& text,
                                           const std::vector<SqlToken>& tokens) {
  return Checker(text, tokens).SelectNames();
}

std::vector<std::pair<int, int>> OracleSelectIntervals(const std::string& text,
                                                       const std::vector<SqlToken>& tokens) {
  return Checker(text, tokens).SelectIntervals();
}

}  // namespace qoci
