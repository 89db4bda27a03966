// The Oracle SQL subset on PostgreSQL. Everything is decided on tokens; the compatibility
// schema (searched before pg_catalog) supplies DUAL, the Oracle functions and the types that
// PostgreSQL lacks.
#include "platform/oci/sql_rewrite.h"
#include "platform/oci/conversion_defaults.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/oci/column_changes.h"
#include "platform/oci/nested_subprograms.h"
#include "platform/oci/plsql.h"
#include "platform/oci/session_sql.h"
#include "platform/oci/sql_query_shapes.h"
#include "platform/oci/sql_text.h"
#include "platform/oci/written_texts.h"
#include "platform/rtl/c_numbers.h"

namespace qoci {

namespace {

constexpr int kOraInvalidSqlCode = 900;
// Deeper nesting than any statement a person writes: the rewrite and the server recurse once
// per level, so such text is refused before it can exhaust the stack.
constexpr int kMaxNesting = 1000;

bool NameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool NameChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

// A name Oracle would have folded: no lower-case letter in it.
bool AllUpper(const std::string& s) {
  bool letter = false;
  for (unsigned char c : s) {
    if (std::islower(c)) return false;
    if (std::isupper(c)) letter = true;
  }
  return letter;
}

// The server's name of an Oracle name: one Oracle folds (no lower-case letter) in lower case,
// as the server folds; one of lower-case letters only in upper case, so that a quoted "ename"
// stays apart from ENAME; any other as it is. OracleName reads them back.
std::string PgName(const std::string& oracle) {
  if (AllUpper(oracle)) return LowerAscii(oracle);
  bool lower = false;
  for (unsigned char c : oracle) {
    if (std::isupper(c)) return oracle;
    if (std::islower(c)) lower = true;
  }
  return lower ? UpperAscii(oracle) : oracle;
}

std::string Quote(const std::string& name, char q) {
  std::string out(1, q);
  for (char c : name) {
    out += c;
    if (c == q) out += q;
  }
  return out + q;
}

// Words after which a name is not a table alias.
bool ClauseWord(const std::string& w) {
  static const char* const kWords[] = {"WHERE", "GROUP",     "ORDER",  "HAVING",  "UNION",
                                       "MINUS", "INTERSECT", "EXCEPT", "CONNECT", "START",
                                       "FOR",   "JOIN",      "INNER",  "LEFT",    "RIGHT",
                                       "FULL",  "CROSS",     "ON",     "NATURAL"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

class Rewriter {
  // What Oracle takes a value for, as far as the tokens of its expression tell: a DATE worked
  // out keeps no fraction of a second, a CLOB worked out is still a CLOB, and the types of a
  // set operator's columns must agree across all its queries.
  enum class Kind { Unknown, Null, Number, Text, Clob, Date, Timestamp, Interval };

 public:
  Rewriter(const std::string& text, const std::vector<SqlToken>& tokens, RewrittenSql& out,
           const ClobColumns* clobs, const TableColumns* natural)
      : text_(text),
        t_(tokens),
        out_(out),
        clobs_(clobs),
        closing_(tokens.size(), tokens.size()),
        natural_(natural) {
    // Every bracket's partner found once, so that looking it up costs nothing however long the
    // text is.
    std::vector<size_t> open;
    for (size_t j = 0; j < t_.size(); ++j) {
      if (Is(j, SqlToken::Symbol, "(")) open.push_back(j);
      if (Is(j, SqlToken::Symbol, ")") && !open.empty()) {
        closing_[open.back()] = j;
        open.pop_back();
      }
    }
    ConcatChains();
  }

  // Oracle gives ||, + and - one precedence, the server gives + and - a higher one than ||:
  // a || b - c is (a || b) - c to Oracle. Each || followed in its chain by + or - gets the
  // chain before that operator in parentheses of its own.
  bool Operand(size_t i) const {
    if (i >= t_.size()) return false;
    const SqlToken::Kind k = t_[i].kind;
    if (k == SqlToken::Word)
      return !PlsqlKeyword(WordAt(i)) && !SqlKeyword(WordAt(i));
    return k == SqlToken::Number || k == SqlToken::String || k == SqlToken::Placeholder ||
           k == SqlToken::QuotedName;
  }
  static bool SqlKeyword(const std::string& w) {
    static const std::set<std::string> kWords = {
        "SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "THEN", "WHEN", "ELSE", "CASE", "END",
        "RETURN", "BY", "ON", "HAVING", "SET", "VALUES", "IN", "IS", "LIKE", "BETWEEN",
        "DISTINCT", "ALL", "AS", "INTO", "USING", "UNION", "INTERSECT", "MINUS", "ORDER",
        "GROUP", "NULL", "PRIOR", "ANY", "SOME", "EXISTS", "ESCAPE"};
    return kWords.count(w) != 0;
  }
  // The first token of the operand chain that ends at token last, walking back over operands
  // and the operators between them.
  size_t ChainStart(size_t last) const {
    size_t j = last;
    for (;;) {
      size_t first = j;
      if (Is(j, SqlToken::Symbol, ")")) {
        size_t depth = 0, k = j;
        for (;; --k) {
          if (Is(k, SqlToken::Symbol, ")")) ++depth;
          if (Is(k, SqlToken::Symbol, "(") && --depth == 0) break;
          if (k == 0) return std::string::npos;
        }
        first = k;
        const size_t name = Prev(k);
        if (name != std::string::npos && t_[name].kind == SqlToken::Word && Operand(name))
          first = name;
      } else if (!Operand(j)) {
        return std::string::npos;
      } else if (t_[j].kind == SqlToken::String) {
        const size_t w = Prev(j);
        if (w != std::string::npos && (WordAt(w) == "DATE" || WordAt(w) == "TIMESTAMP"))
          first = w;
      }
      size_t before = Prev(first);
      while (before != std::string::npos && Is(before, SqlToken::Symbol, ".")) {
        const size_t owner = Prev(before);
        if (owner == std::string::npos || !Operand(owner)) break;
        first = owner;
        before = Prev(first);
      }
      if (before == std::string::npos) return first;
      const std::string op = t_[before].kind == SqlToken::Symbol ? Text(before) : "";
      if (op != "+" && op != "-" && op != "*" && op != "/" && op != "||") return first;
      const size_t prior = Prev(before);
      if (prior == std::string::npos || !(Operand(prior) || Is(prior, SqlToken::Symbol, ")")))
        return first;  // a sign, not an operator
      j = prior;
    }
  }
  void ConcatChains() {
    for (size_t c = 0; c < t_.size(); ++c) {
      if (!Is(c, SqlToken::Symbol, "||")) continue;
      // forward: operands joined by * and / up to the next operator
      size_t j = Next(c + 1, t_.size());
      size_t plus = std::string::npos;
      while (j < t_.size()) {
        if (Is(j, SqlToken::Symbol, "(")) {
          j = closing_[j];
        } else if (Operand(j)) {
          if (WordAt(j) == "DATE" || WordAt(j) == "TIMESTAMP") {
            const size_t lit = Next(j + 1, t_.size());
            if (lit < t_.size() && t_[lit].kind == SqlToken::String) j = lit;
          }
          size_t after = Next(j + 1, t_.size());
          while (Is(after, SqlToken::Symbol, ".") && Operand(Next(after + 1, t_.size()))) {
            j = Next(after + 1, t_.size());
            after = Next(j + 1, t_.size());
          }
          if (Is(after, SqlToken::Symbol, "(")) j = closing_[after];
        } else {
          break;
        }
        if (j >= t_.size()) break;
        const size_t op = Next(j + 1, t_.size());
        if (Is(op, SqlToken::Symbol, "+") || Is(op, SqlToken::Symbol, "-")) {
          plus = op;
          break;
        }
        if (!Is(op, SqlToken::Symbol, "*") && !Is(op, SqlToken::Symbol, "/")) break;
        j = Next(op + 1, t_.size());
      }
      if (plus == std::string::npos) continue;
      const size_t start = ChainStart(Prev(c));
      if (start == std::string::npos) continue;
      before_[start] += "(";
      before_[plus] = ")" + before_[plus];
    }
  }

  bool Run(SqlRewriteError& error) {
    const size_t first = Next(0, t_.size());
    std::string head = first < t_.size() ? WordAt(first) : "";
    // <<label>> DECLARE | BEGIN: a block named by its label.
    if (LabelEnd(first) != std::string::npos) {
      const std::string w = WordAt(Next(LabelEnd(first) + 1, t_.size()));
      if (w == "DECLARE" || w == "BEGIN") head = "DECLARE";
    }
    ddl_ = head == "CREATE" || head == "ALTER";
    createTable_ = head == "CREATE" && WordAt(Next(first + 1, t_.size())) == "TABLE";
    alterTable_ = head == "ALTER" && WordAt(Next(first + 1, t_.size())) == "TABLE";
    dml_ = head == "INSERT" || head == "UPDATE" || head == "DELETE";
    merge_ = head == "MERGE";
    if (merge_) {
      // MERGE INTO [owner.]table [alias] USING
      size_t k = Next(Next(first + 1, t_.size()) + 1, t_.size());
      while (Is(Next(k + 1, t_.size()), SqlToken::Symbol, ".")) k = Next(Next(k + 1, t_.size()) + 1, t_.size());
      const size_t alias = Next(k + 1, t_.size());
      mergeAlias_ = alias < t_.size() && WordAt(alias) != "USING" ? WordAt(alias) : WordAt(k);
      if (!UpdatesOnColumn(k)) return Failed(error);
    }
    if (head == "INSERT") {
      const std::string mode = WordAt(Next(first + 1, t_.size()));
      if ((mode == "ALL" || mode == "FIRST") && MultiTableInsert(first))
        return failed_.text.empty() || Failed(error);
    }
    if (head == "INSERT" || head == "UPDATE" || head == "DELETE" || head == "MERGE")
      DmlTarget(first, head == "INSERT");
    if (head == "UPDATE") SetTargets(first);
    ZonedValues();
    if (head != "BEGIN" && head != "DECLARE") ClobOperands();
    if (head != "BEGIN" && head != "DECLARE") SetOperatorsInOrder();
    if (head == "SELECT" || head == "WITH") IntervalTexts();
    if (head != "BEGIN" && head != "DECLARE" && head != "CREATE") CharSetOperands();
    if (head == "CREATE") ViewDates();
    TextSorts();
    if (head == "BEGIN" || head == "DECLARE") {
      if (head == "BEGIN" && Block(first, error)) return failed_.text.empty() || Failed(error);
      PlsqlBlock();
      return failed_.text.empty() || Failed(error);
    }
    if (head == "CREATE" && (Directory() || Synonym())) return true;
    if (head == "CREATE" && StoredUnit()) return failed_.text.empty() || Failed(error);
    if (head == "CREATE" && (ObjectType() || ObjectTable()))
      return failed_.text.empty() || Failed(error);
    if (alterTable_ && ModifyColumns(first)) return failed_.text.empty() || Failed(error);
    Range(0, t_.size(), 0);
    if (!failed_.text.empty()) {
      error = failed_;
      return false;
    }
    if (createTable_ && out_.rowidTable.empty()) TableAsQuery(first);
    return true;
  }

  // Whether the statement sorts text anywhere (ORDER BY of a query, of a window, of WITHIN
  // GROUP or KEEP): a session whose sort is linguistic cannot run it here. Without the catalog,
  // a key that is a column's name alone leaves it to the columns' types (the tables are noted);
  // any other key not plainly a number, a date or an interval counts as text.
  void TextSorts() {
    const size_t end = t_.size();
    static const std::set<std::string> kEnds = {"FETCH", "OFFSET", "FOR", "UNION", "MINUS",
                                                "INTERSECT", "EXCEPT", "ROWS", "RANGE",
                                                "GROUPS", "LIMIT", "INTO", "LOOP", "THEN"};
    for (size_t k = 0; k < end && out_.textSort != 2; ++k) {
      if (WordAt(k) != "ORDER") continue;
      size_t by = Next(k + 1, end);
      if (WordAt(by) == "SIBLINGS") by = Next(by + 1, end);
      if (WordAt(by) != "BY") continue;
      const size_t select = EnclosingSelect(k);
      size_t first = Next(by + 1, end);
      int level = 0;
      for (size_t j = first; j <= end; j = j < end ? Next(j + 1, end) : end + 1) {
        const bool last = j >= end || (level == 0 && (Is(j, SqlToken::Symbol, ")") ||
                                                      Is(j, SqlToken::Symbol, ";") ||
                                                      kEnds.count(WordAt(j)) != 0));
        if (j < end && Is(j, SqlToken::Symbol, "(")) ++level;
        if (j < end && Is(j, SqlToken::Symbol, ")") && level > 0 && !last) --level;
        if (!last && !(level == 0 && Is(j, SqlToken::Symbol, ","))) continue;
        // the key first..j without ASC, DESC and NULLS FIRST or LAST
        size_t keyEnd = j;
        for (size_t p = Prev(keyEnd); p != std::string::npos && p >= first; p = Prev(keyEnd)) {
          const std::string w = WordAt(p);
          if (w != "ASC" && w != "DESC" && w != "NULLS" && w != "FIRST" && w != "LAST") break;
          keyEnd = p;
        }
        if (first < keyEnd) WeighSortKey(first, keyEnd, select);
        if (last || out_.textSort == 2) break;
        first = Next(j + 1, end);
      }
    }
  }
  void WeighSortKey(size_t first, size_t keyEnd, size_t select) {
    const size_t end = t_.size();
    auto plain = [](Kind k) {
      return k == Kind::Number || k == Kind::Date || k == Kind::Timestamp || k == Kind::Interval ||
             k == Kind::Null;
    };
    // a position or an alias of the select list stands for its item
    if (select != std::string::npos && Next(first + 1, keyEnd) >= keyEnd) {
      const auto items = SelectItems(select, end);
      if (t_[first].kind == SqlToken::Number) {
        const size_t n = std::strtoul(Text(first).c_str(), nullptr, 10);
        if (n >= 1 && n <= items.size()) {
          WeighSortKey(items[n - 1].first, ItemExpressionEnd(items[n - 1]), std::string::npos);
          return;
        }
      } else if (t_[first].kind == SqlToken::Word || t_[first].kind == SqlToken::QuotedName) {
        for (const auto& item : items) {
          const size_t alias = item.second;
          if (alias > item.first && PgStored(alias) == PgStored(first) &&
              ItemExpressionEnd(item) <= alias) {
            WeighSortKey(item.first, ItemExpressionEnd(item), std::string::npos);
            return;
          }
        }
      }
    }
    const bool catalog = natural_ != nullptr;
    noCatalog_ = !catalog;
    const Kind kind = KindOf(first, keyEnd);
    noCatalog_ = false;
    if (plain(kind)) return;
    const size_t name = ColumnNameEnd(first, end);
    if (!catalog && name != std::string::npos && Next(name + 1, keyEnd) >= keyEnd) {
      const size_t from = EnclosingSelect(first);
      if (from != std::string::npos)
        for (const auto& t : FromTables(from, end)) out_.sortTables.push_back(t.first);
      out_.textSort = 1;
      return;
    }
    out_.textSort = 2;
  }
  // The end of the expression of a select item (first, last): before its alias, if any.
  size_t ItemExpressionEnd(const std::pair<size_t, size_t>& item) {
    size_t exprEnd = item.second + 1;
    const bool wasNoCatalog = noCatalog_;
    noCatalog_ = true;
    KindOf(item.first, item.second + 1, true, &exprEnd);
    noCatalog_ = wasNoCatalog;
    return std::min(exprEnd, item.second + 1);
  }

  // ALTER TABLE name MODIFY column … or MODIFY (column …, …): the server knows no MODIFY, and
  // Oracle first weighs each change against the rows, so the columns' changes are noted for
  // the run, which checks them and writes the server's ALTER COLUMN clauses. False for another
  // clause, or a MODIFY of a shape not read here (the server then refuses it by name).
  bool ModifyColumns(size_t first) {
    const size_t n = t_.size();
    auto name = [&](size_t i) {
      return i < n && (t_[i].kind == SqlToken::Word || t_[i].kind == SqlToken::QuotedName);
    };
    size_t j = Next(Next(first + 1, n) + 1, n);
    if (!name(j)) return false;
    for (;;) {
      const size_t dot = Next(j + 1, n);
      if (!Is(dot, SqlToken::Symbol, ".")) {
        j = dot;
        break;
      }
      j = Next(dot + 1, n);
      if (!name(j)) return false;
    }
    if (WordAt(j) != "MODIFY") return false;
    size_t begin = Next(j + 1, n), end = n;
    if (Is(begin, SqlToken::Symbol, "(")) {
      end = Close(begin, n);
      if (end >= n || Next(end + 1, n) < n) return false;
      ++begin;
    }
    std::vector<RewrittenSql::ColumnChange> changes;
    size_t start = begin;
    for (size_t k = begin; k <= end; ++k) {
      if (k < end && Is(k, SqlToken::Symbol, "(")) {
        k = Close(k, end);
        continue;
      }
      if (k < end && !Is(k, SqlToken::Symbol, ",")) continue;
      RewrittenSql::ColumnChange change;
      if (!ColumnChangeOf(start, k, change)) return false;
      changes.push_back(std::move(change));
      start = k + 1;
    }
    out_.modifiedTable = TableName();
    for (const RewrittenSql::ColumnChange& c : changes)
      if (c.hasDefault)
        out_.afterwards += std::string(out_.afterwards.empty() ? "SELECT " : ", ") +
                           "qoci.keep_written(" + SqlLiteral(out_.modifiedTable) +
                           "::regclass, 'D', " + SqlLiteral(c.column) + ", " +
                           SqlLiteral(c.defaultWritten) + ")";
    out_.columnChanges = std::move(changes);
    out_.sql = ColumnChangesSql(out_, {});
    return true;
  }

  // column [type] [DEFAULT expression] [[CONSTRAINT name] [NOT] NULL [ENABLE]] in [a, b).
  bool ColumnChangeOf(size_t a, size_t b, RewrittenSql::ColumnChange& change) {
    const size_t column = Next(a, b);
    if (column >= b || (t_[column].kind != SqlToken::Word && t_[column].kind != SqlToken::QuotedName))
      return false;
    static const std::set<std::string> kNotColumns = {
        "CONSTRAINT", "PRIMARY", "UNIQUE", "PARTITION", "SUBPARTITION", "LOB",
        "NESTED",     "VARRAY",  "DEFAULT", "NULL",     "NOT"};
    if (kNotColumns.count(WordAt(column)) != 0) return false;
    if (t_[column].kind == SqlToken::QuotedName) {
      const std::string s = Text(column);
      change.column = PgName(s.substr(1, s.size() - 2));
    } else {
      change.column = LowerAscii(Text(column));
    }
    auto ends = [&](size_t i) {
      static const std::set<std::string> kEnds = {"DEFAULT", "NULL",   "NOT",      "CONSTRAINT",
                                                  "ENABLE",  "CHECK",  "UNIQUE",   "PRIMARY",
                                                  "REFERENCES", "VISIBLE", "INVISIBLE"};
      return kEnds.count(WordAt(i)) != 0;
    };
    size_t k = Next(column + 1, b);
    size_t stop = k;
    while (stop < b && !ends(stop))
      stop = Next((Is(stop, SqlToken::Symbol, "(") ? Close(stop, b) : stop) + 1, b);
    if (stop > k) change.type = Translated(k, stop);
    k = stop;
    if (WordAt(k) == "DEFAULT") {
      const size_t from = Next(k + 1, b);
      size_t to = from, last = from;
      while (to < b && (to == from || (WordAt(to) != "NULL" && WordAt(to) != "NOT" &&
                                       WordAt(to) != "CONSTRAINT"))) {
        last = Is(to, SqlToken::Symbol, "(") ? Close(to, b) : to;
        to = Next(last + 1, b);
      }
      if (from >= b) return false;
      change.hasDefault = true;
      change.defaultSql = Translated(from, to);
      change.defaultWritten = text_.substr(t_[from].begin, t_[last].end - t_[from].begin);
      k = to;
    }
    if (WordAt(k) == "CONSTRAINT") {
      k = Next(k + 1, b);
      if (k < b) change.constraint = OracleWord(k);
      k = Next(k + 1, b);
    }
    if (WordAt(k) == "NOT" && WordAt(Next(k + 1, b)) == "NULL") {
      change.nullable = 'N';
      k = Next(Next(k + 1, b) + 1, b);
    } else if (WordAt(k) == "NULL") {
      change.nullable = 'Y';
      k = Next(k + 1, b);
    }
    if (WordAt(k) == "ENABLE") k = Next(k + 1, b);
    return k >= b && (!change.type.empty() || change.hasDefault || change.nullable != 0);
  }

  // The server's text for the tokens [a, b), written aside rather than into the statement.
  std::string Translated(size_t a, size_t b) {
    std::string s = Captured(a, b);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
  }

  // A SELECT comes before token i: a parenthesis there is of the query, not a column list
  // (a type's size in CAST, which the query's walk reads at the top level).
  bool AfterSelect(size_t i) const {
    for (size_t j = 0; j < i; ++j)
      if (WordAt(j) == "SELECT") return true;
    return false;
  }

  // CREATE TABLE name AS query: its rows get a ROWID too, once the server has made them.
  void TableAsQuery(size_t create) {
    std::string name;
    size_t j = Next(Next(create + 1, t_.size()) + 1, t_.size());
    while (j < t_.size() && (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName) &&
           WordAt(j) != "AS") {
      name += t_[j].kind == SqlToken::QuotedName ? QuotedAsPg(j) : Text(j);
      j = Next(j + 1, t_.size());
      if (!Is(j, SqlToken::Symbol, ".")) break;
      name += ".";
      j = Next(j + 1, t_.size());
    }
    if (name.empty() || WordAt(j) != "AS") return;
    out_.rowidTable = name;
    out_.rowidFill = true;
  }

 private:
  bool Failed(SqlRewriteError& error) {
    error = failed_;
    return false;
  }

  // One statement between BEGIN and END: true when it is a shape this library runs.
  bool Block(size_t begin, SqlRewriteError& error) {
    size_t last = t_.size();
    while (last > begin && !Sig(last - 1)) --last;
    // … END [name]
    size_t endWord = Prev(last);
    if (endWord != std::string::npos && WordAt(endWord) != "END") endWord = Prev(endWord);
    if (endWord == std::string::npos || WordAt(endWord) != "END" || endWord <= begin) return false;
    size_t body = Next(begin + 1, endWord);
    size_t stop = Prev(endWord);
    if (stop == std::string::npos || !Is(stop, SqlToken::Symbol, ";")) return false;
    // A second statement at the top level is beyond these shapes.
    int level = 0;
    for (size_t j = body; j < stop; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && Is(j, SqlToken::Symbol, ";")) {
        if (WordAt(body) == "DBMS_TRANSACTION") break;
        return false;
      }
    }
    const std::string w = WordAt(body);
    if (w == "DBMS_TRANSACTION" || w == "NULL") {  // discrete transactions: nothing to choose
      out_.block = RewrittenSql::NoOp;
      out_.sql = "SELECT NULL";
      return true;
    }
    if (w == "OPEN") {
      const size_t c = Next(body + 1, stop);
      const size_t f = Next(c + 1, stop);
      if (c >= stop || t_[c].kind != SqlToken::Placeholder || WordAt(f) != "FOR") return false;
      out_.block = RewrittenSql::OpenCursor;
      out_.cursorBind = PlaceholderName(c);
      Range(Next(f + 1, stop), stop, 0);
      return true;
    }
    if (w == "SELECT") {
      size_t into = stop, from = stop;
      level = 0;
      for (size_t j = body; j < stop; ++j) {
        if (Is(j, SqlToken::Symbol, "(")) ++level;
        if (Is(j, SqlToken::Symbol, ")")) --level;
        if (level == 0 && WordAt(j) == "INTO" && into == stop) into = j;
        if (level == 0 && WordAt(j) == "FROM" && into != stop) {
          from = j;
          break;
        }
      }
      if (into == stop) return false;
      for (size_t j = into + 1; j < from; ++j)
        if (t_[j].kind == SqlToken::Placeholder) out_.returningInto.push_back(PlaceholderName(j));
      out_.block = RewrittenSql::SelectInto;
      Range(body, into, 0);
      Emit(" ", t_[from < stop ? from : into].begin);
      Range(from, stop, 0);
      return true;
    }
    if (t_[body].kind == SqlToken::Placeholder) {
      const size_t assign = Next(body + 1, stop);
      if (!Is(assign, SqlToken::Symbol, ":=")) return false;
      // A name.name that is no call may be a package's variable, and SQLCODE and SQLERRM are
      // the block's own: the general block reads them.
      for (size_t j = assign; j < stop; ++j) {
        if (WordAt(j) == "SQLCODE" || WordAt(j) == "SQLERRM") return false;
        const size_t dot = Next(j + 1, stop), item = Next(dot + 1, stop);
        if (t_[j].kind == SqlToken::Word && Is(dot, SqlToken::Symbol, ".") &&
            Is(item, SqlToken::Word) && WordAt(item) != "NEXTVAL" && WordAt(item) != "CURRVAL" &&
            !Is(Next(item + 1, stop), SqlToken::Symbol, "("))
          return false;
      }
      out_.block = RewrittenSql::Assign;
      out_.returningInto.push_back(PlaceholderName(body));
      Emit("SELECT ", t_[assign].begin);
      Range(Next(assign + 1, stop), stop, 1);
      return true;
    }
    if (t_[body].kind == SqlToken::Word || t_[body].kind == SqlToken::QuotedName) {
      // Placeholders may be OUT arguments: the general block runs such a call.
      for (size_t j = body; j < stop; ++j)
        if (t_[j].kind == SqlToken::Placeholder) return false;
      // Only "name[.name…][(…)]": anything else is a statement of the general block.
      size_t last = body;
      while (Is(Next(last + 1, stop), SqlToken::Symbol, ".") &&
             Next(Next(last + 1, stop) + 1, stop) < stop)
        last = Next(Next(last + 1, stop) + 1, stop);
      const size_t paren = Next(last + 1, stop);
      if (paren < stop &&
          (!Is(paren, SqlToken::Symbol, "(") || Next(Close(paren, stop) + 1, stop) < stop))
        return false;
      // A routine of a package is a routine of the schema that stands for the package.
      out_.block = RewrittenSql::Call;
      const size_t open = [&] {
        for (size_t j = body; j < stop; ++j)
          if (Is(j, SqlToken::Symbol, "(")) return j;
        return stop;
      }();
      Emit("CALL ", t_[body].begin);
      Range(body, stop, 1);
      if (open == stop) Emit("()", t_[stop].begin);
      out_.alternative = "SELECT " + out_.sql.substr(5);
      return true;
    }
    (void)error;
    return false;
  }

  std::string Text(size_t i) const { return text_.substr(t_[i].begin, t_[i].end - t_[i].begin); }
  // Whether the token at i stands in the list of a FROM clause at its own level.
  bool InFromList(size_t i) const {
    int level = 0;
    for (size_t p = i; p-- > 0;) {
      if (!Sig(p)) continue;
      if (Is(p, SqlToken::Symbol, ")")) {
        ++level;
      } else if (Is(p, SqlToken::Symbol, "(")) {
        if (level-- == 0) return false;
      } else if (level == 0 && t_[p].kind == SqlToken::Word) {
        const std::string w = WordAt(p);
        if (w == "FROM") return true;
        if (w == "SELECT" || w == "ON" || w == "USING" || ClauseWord(w)) return false;
      }
    }
    return false;
  }

  // TRIM([LEADING|TRAILING|BOTH] 'set' FROM …) whose set literal holds more than one character.
  bool TrimSetOfMore(size_t open, size_t end) const {
    const size_t close = Close(open, end);
    size_t k = Next(open + 1, close);
    const std::string how = WordAt(k);
    if (how == "LEADING" || how == "TRAILING" || how == "BOTH") k = Next(k + 1, close);
    if (k >= close || t_[k].kind != SqlToken::String || WordAt(Next(k + 1, close)) != "FROM")
      return false;
    const std::string literal = Text(k);
    if (literal.size() < 2 || literal.front() != '\'') return false;
    size_t characters = 0;
    for (size_t j = 1; j + 1 < literal.size(); ++j) {
      if (literal[j] == '\'' && j + 2 < literal.size()) ++j;  // '' is one quote
      if ((static_cast<unsigned char>(literal[j]) & 0xC0) != 0x80) ++characters;
    }
    return characters > 1;
  }
  std::string WordAt(size_t i) const {
    return i < t_.size() && t_[i].kind == SqlToken::Word ? UpperAscii(Text(i)) : "";
  }
  bool Is(size_t i, SqlToken::Kind k, const char* s = nullptr) const {
    return i < t_.size() && t_[i].kind == k && (s == nullptr || UpperAscii(Text(i)) == s);
  }
  bool Sig(size_t i) const {
    return t_[i].kind != SqlToken::Space && t_[i].kind != SqlToken::Comment;
  }
  size_t Next(size_t i, size_t end) const {
    while (i < end && !Sig(i)) ++i;
    return i;
  }
  size_t Prev(size_t i) const {  // the significant token before i, or npos
    while (i > 0) {
      --i;
      if (Sig(i)) return i;
    }
    return std::string::npos;
  }
  // The first word w in [from, end) outside parentheses, or end.
  size_t OwnLevelWord(size_t from, size_t end, const char* w) const {
    int level = 0;
    for (size_t j = from; j < end; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && WordAt(j) == w) return j;
    }
    return end;
  }
  // The index of the ')' that closes the '(' at i, or end.
  size_t Close(size_t i, size_t end) const {
    if (Is(i, SqlToken::Symbol, "(")) return std::min(closing_[i], end);
    int depth = 0;
    for (size_t j = i; j < end; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++depth;
      if (Is(j, SqlToken::Symbol, ")") && --depth == 0) return j;
    }
    return end;
  }

  void Emit(const std::string& s, size_t origin, bool verbatim = false) {
    out_.origin.emplace_back(out_.sql.size(), origin);
    (void)verbatim;
    out_.sql += s;
  }

  std::string PlaceholderName(size_t i) const {
    std::string name = Text(i).substr(1);
    if (!name.empty() && name[0] == '"') return name.substr(1, name.size() - 2);
    return UpperAscii(name);
  }

  void Range(size_t begin, size_t end, int depth) {
    for (size_t i = begin; i < end; ++i) {
      const size_t start = i;
      const SqlToken& tk = t_[i];
      const std::string s = Text(i);
      if (const auto put = before_.find(i); put != before_.end()) Emit(put->second, tk.begin);
      OwnStatement(i, end);
      if (const auto r = replaced_.find(i); r != replaced_.end()) {
        Emit(r->second.second, tk.begin);
        i = r->second.first - 1;
        replaced_.erase(r);
        continue;
      }
      switch (tk.kind) {
        case SqlToken::String: {
          // The empty string is NULL, as on Oracle.
          const std::string literal = StandardLiteral(s);
          // Two literals compared are CHARs to Oracle: trailing blanks do not count.
          if (literal != "''" && LiteralComparedWithLiteral(i, end)) {
            Emit("(" + literal + ")::bpchar", tk.begin);
            break;
          }
          // Arithmetic reads a text as a number, whatever the other operand: date - '2' is two
          // days earlier, '1e3' + 0 is 1000.
          if (literal != "''" && (zonedOperands_.count(i) != 0 || AgainstZonedColumn(i, end))) {
            Emit("qoci.to_timestamp_tz(" + literal + ")", tk.begin);
            break;
          }
          // A text given to a DATE column or compared with one is read by the session's date
          // format, with Oracle's errors where it does not fit.
          if (literal != "''" &&
              (dateOperands_.count(i) != 0 || AgainstColumn(i, end) == Kind::Date)) {
            Emit("qoci.to_date(" + literal + "::text)", tk.begin);
            break;
          }
          if (literal != "''" && (LiteralInArithmetic(i) || LiteralComparedWithNumber(i) ||
                                  numberOperands_.count(i) != 0 ||
                                  AgainstColumn(i, end) == Kind::Number)) {
            Emit("qoci.text_number(" + literal + ")", tk.begin);
            break;
          }
          // A text literal as a result of CASE, COALESCE or NVL2 stays text, so that a number
          // or a date among the other results is Oracle's inconsistent datatypes, where the
          // server would read the text as the other's type.
          if (literal != "''" && WholeResult(i)) {
            Emit(literal + "::text", tk.begin, true);
            break;
          }
          // A literal joined by || is text, so that the operator of the other operand's very
          // type is an exact match (a TIMESTAMP(n) is written by NLS_TIMESTAMP_FORMAT, not as
          // the DATE the server would reduce it to).
          if (literal != "''" && (LiteralBesideConcat(i) || LiteralCastWithZone(i))) {
            Emit(literal + "::text", tk.begin, true);
            break;
          }
          // A format given to TO_CHAR is text, so that a TIMESTAMP(n)'s own TO_CHAR, which
          // writes n digits of a fraction, is an exact match for the call.
          if (literal != "''" && !openers_.empty() && openers_.back() == "TO_CHAR" &&
              Prev(i) != std::string::npos && Is(Prev(i), SqlToken::Symbol, ",")) {
            // a DATE has no fraction of a second to write; a block's DATE variable fails
            // where the call runs, so that the block's handlers see it
            if (DateVariableWithFraction(i)) {
              Emit("qoci.fraction_of_date(" + literal + "::text)", tk.begin, true);
              break;
            }
            if (DateWithFraction(i) && failed_.text.empty())
              failed_ = {1821, "date format not recognized", tk.begin};
            Emit(literal + "::text", tk.begin, true);
            break;
          }
          // GROUP BY 'x' groups by the constant, which the server takes only typed
          if (literal != "''" && GroupByItem(i)) {
            Emit(literal + "::text", tk.begin, true);
            break;
          }
          Emit(literal == "''" ? "NULL" : literal, tk.begin, literal != "''");
          break;
        }
        case SqlToken::QuotedName: {
          if (size_t j = Sequence(i, end); j != 0) {
            i = j;
            break;
          }
          const std::string inner = s.substr(1, s.size() - 2);
          Emit(PgName(inner) != inner ? Quote(PgName(inner), '"') : s, tk.begin, true);
          break;
        }
        case SqlToken::Placeholder: {
          if (plsql_) {
            i = PlsqlPlaceholder(i, end, depth);
            break;
          }
          const std::string name = PlaceholderName(i);
          if (NullTest(i, end)) {
            // ":p IS NULL" gives the server no type for the placeholder, and a type taken from
            // its other uses would not fit every value: the test reads a text copy of its own.
            out_.nullTests.push_back(out_.names.size());
            out_.names.push_back(name);
            Emit("$" + std::to_string(out_.names.size()) + "::text", tk.begin);
            break;
          }
          size_t k = 0;
          while (k < out_.names.size() && (out_.names[k] != name || out_.IsNullTest(k))) ++k;
          if (k == out_.names.size()) out_.names.push_back(name);
          if (zonedOperands_.count(i) != 0 || AgainstZonedColumn(i, end)) out_.zonedBinds.insert(k);
          // an item of IN (…) after a CHAR column: compared by its bind's type, as above
          if (const std::string column = CharColumnListing(i, end); !column.empty()) {
            out_.listBinds.insert(k);
            Emit("qoci.listed_beside_char(" + column + ", $" + std::to_string(k + 1) + ")",
                 tk.begin);
            break;
          }
          // beside a NUMBER column or in arithmetic: a text bound is read by the session's
          // decimal character
          if (LiteralInArithmetic(i) || AgainstColumn(i, end) == Kind::Number) {
            out_.numberBinds.insert(k);
            Emit("qoci.bound_number($" + std::to_string(k + 1) + ")", tk.begin);
            break;
          }
          // beside || or in TO_CHAR: a number given for it is written as the session writes
          // numbers, which only a typed value lets the server do
          if (LiteralBesideConcat(i) || (!openers_.empty() && openers_.back() == "TO_CHAR" &&
                                         Is(Prev(i), SqlToken::Symbol, "(")))
            out_.textBinds.insert(k);
          Emit("$" + std::to_string(k + 1), tk.begin);
          break;
        }
        case SqlToken::Word:
          i = Word(i, end, depth);
          break;
        case SqlToken::Symbol:
          if (s == "(") {
            const size_t close = Close(i, end);
            const size_t before = Prev(i);
            const std::string w = before == std::string::npos ? "" : WordAt(before);
            if (depth == 0 && alterTable_ && w == "ADD" && close < end) {
              AddList(i, close);
              i = close;
              break;
            }
            if (w == "FROM" || w == "JOIN" || (before != std::string::npos && Is(before, SqlToken::Symbol, ","))) {
              if (size_t j = Pivot(i, end, depth); j != 0) {
                i = j;
                break;
              }
            }
            Emit("(", tk.begin);
            openers_.push_back(w);
            Range(i + 1, close, depth + 1);
            openers_.pop_back();
            // PostgreSQL's row address moves on every update; a column of our own keeps the
            // ROWID of a row while it lives.
            if (depth == 0 && createTable_ && out_.rowidTable.empty() && close < end &&
                !AfterSelect(i)) {
              out_.rowidTable = TableName();
              Emit(", rowid varchar(18)", t_[close].begin);
            }
            if (close < end) Emit(")", t_[close].begin);
            // PostgreSQL wants a name for every subquery in FROM; the FROM of EXTRACT(… FROM
            // (e)) and TRIM(… FROM (e)) is followed by an expression.
            const bool ofFunction =
                !openers_.empty() && (openers_.back() == "EXTRACT" || openers_.back() == "TRIM");
            const bool afterComma = before != std::string::npos &&
                                    Is(before, SqlToken::Symbol, ",") && InFromList(i);
            if ((w == "FROM" && !ofFunction) || w == "JOIN" || afterComma) {
              const size_t after = Next(close + 1, end);
              if (after >= end || t_[after].kind != SqlToken::Word || ClauseWord(WordAt(after)))
                if (after >= end || t_[after].kind != SqlToken::QuotedName)
                  Emit(" qoci_q" + std::to_string(++aliases_), t_[close].begin);
            }
            i = close;
          } else if (s == "*" && Star(i, begin, end) != 0) {
            // the columns are written
          } else if (s == "=>" && cursorArrows_.count(i) != 0) {
            Emit(":=", tk.begin);  // the server names a cursor's arguments so
          } else {
            if (IsComparison(i)) ComparisonTypes(i);
            Emit(s, tk.begin, true);
          }
          break;
        case SqlToken::Number:
          // 1.5d and 1.5f: literals of BINARY_DOUBLE and BINARY_FLOAT.
          if (i + 1 < end && t_[i + 1].kind == SqlToken::Word && t_[i + 1].begin == tk.end &&
              (WordAt(i + 1) == "D" || WordAt(i + 1) == "F")) {
            Emit("(" + s + (WordAt(i + 1) == "D" ? "::double precision)" : "::real)"), tk.begin,
                 true);
            ++i;
            break;
          }
          // A number after the first argument of GREATEST or LEAST goes as its text, so that
          // it and text literals make one list; each is read back in the first one's type.
          if (!openers_.empty() && (openers_.back() == "GREATEST" || openers_.back() == "LEAST") &&
              WholeArgumentAfterFirst(i)) {
            Emit("qoci.ora_text(" + s + ")", tk.begin, true);
            break;
          }
          // A divisor written as 0 fails where the division runs: the server would fail while
          // planning, though COALESCE or CASE may never take the branch.
          if (Prev(i) != std::string::npos && Is(Prev(i), SqlToken::Symbol, "/") &&
              s.find_first_not_of("0.") == std::string::npos) {
            Emit("qoci.zero_divisor()", tk.begin);
            break;
          }
          // An integer multiplied is a NUMBER, so that 86400 * 100000 is no overflow of the
          // server's integers.
          if (s.find_first_not_of("0123456789") == std::string::npos &&
              ((Prev(i) != std::string::npos && Is(Prev(i), SqlToken::Symbol, "*")) ||
               Is(Next(i + 1, end), SqlToken::Symbol, "*"))) {
            Emit(s + "::numeric", tk.begin, true);
            break;
          }
          // GROUP BY 1 groups by the constant to Oracle, where the server reads a position.
          Emit(GroupByItem(i) ? s + "::numeric" : s, tk.begin, true);
          break;
        default:
          Emit(s, tk.begin, true);
          break;
      }
      // what follows the tokens this turn took, a handler's too
      for (auto a = after_.lower_bound(start); a != after_.end() && a->first <= i;
           a = after_.erase(a))
        Emit(a->second, t_[std::min(i, t_.size() - 1)].end);
      for (auto a = closeAfter_.lower_bound(start); a != closeAfter_.end() && a->first <= i;
           a = closeAfter_.erase(a))
        Emit(a->second, t_[std::min(i, t_.size() - 1)].end);
      if (i == bareCall_) {
        Emit("()", tk.end);
        bareCall_ = std::string::npos;
      }
    }
    if (begin < end) EmitLimit(end, t_[end - 1].end);
  }

  // q'[…]' (any delimiter, brackets closing as pairs) as a literal of the usual form; other
  // literals as they are.
  // The text a literal stands for.
  static std::string Unquoted(const std::string& literal) {
    const std::string s = StandardLiteral(literal);
    std::string text;
    for (size_t k = 1; k + 1 < s.size(); ++k) {
      text += s[k];
      if (s[k] == '\'' && s[k + 1] == '\'') ++k;
    }
    return text;
  }
  static std::string StandardLiteral(const std::string& s) {
    if (s.size() < 5 || (s[0] != 'q' && s[0] != 'Q')) return s;
    return SqlLiteral(s.substr(3, s.size() - 5));
  }
  bool IsComparison(size_t i) const {
    static const char* const kOps[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    if (i >= t_.size() || t_[i].kind != SqlToken::Symbol) return false;
    const std::string op = Text(i);
    for (const char* o : kOps)
      if (op == o) return true;
    return false;
  }
  // A text literal compared with a number literal alone: Oracle reads the text as a number.
  bool LiteralComparedWithNumber(size_t i) const {
    if (TypedLiteral(i)) return false;  // DATE '2024-01-01' > 30 compares days
    auto plain = [&](size_t k) {
      const std::string op = k < t_.size() && t_[k].kind == SqlToken::Symbol ? Text(k) : "";
      return op != "+" && op != "-" && op != "*" && op != "/" && op != "||" && op != "(" &&
             op != ".";
    };
    const size_t before = Prev(i);
    if (before != std::string::npos && IsComparison(before)) {
      const size_t number = Prev(before);
      if (number != std::string::npos && t_[number].kind == SqlToken::Number &&
          (Prev(number) == std::string::npos || plain(Prev(number))))
        return true;
    }
    const size_t after = Next(i + 1, t_.size());
    if (after < t_.size() && IsComparison(after)) {
      const size_t number = Next(after + 1, t_.size());
      if (number < t_.size() && t_[number].kind == SqlToken::Number &&
          plain(Next(number + 1, t_.size())))
        return true;
    }
    return false;
  }
  // Whether the text literal at i is the text of a typed literal (DATE '…', INTERVAL '…' DAY).
  bool TypedLiteral(size_t i) const {
    const size_t before = Prev(i);
    const std::string w = before == std::string::npos ? "" : WordAt(before);
    return w == "DATE" || w == "TIMESTAMP" || w == "INTERVAL" || w == "TIME";
  }
  // A literal on one side of a comparison whose other side is a literal alone.
  // A text literal that is an operand of + - * or /; never the text of a typed literal
  // (DATE '…', INTERVAL '…' DAY).
  bool LiteralInArithmetic(size_t i) const {
    auto arithmetic = [&](size_t k) {
      if (k >= t_.size() || t_[k].kind != SqlToken::Symbol) return false;
      const std::string op = Text(k);
      return op == "+" || op == "-" || op == "*" || op == "/";
    };
    if (TypedLiteral(i)) return false;
    const size_t before = Prev(i);
    const size_t after = Next(i + 1, t_.size());
    return arithmetic(after) || (before != std::string::npos && arithmetic(before));
  }
  // Whether the TO_CHAR format at i asks for FF of a DATE variable the block declared.
  bool DateVariableWithFraction(size_t i) const {
    if (!plsql_ || dateVariables_.empty() || !FormatHasFraction(i)) return false;
    const size_t comma = Prev(i);
    const size_t first = Prev(comma);
    const size_t open = first == std::string::npos ? first : Prev(first);
    return open != std::string::npos && Is(open, SqlToken::Symbol, "(") &&
           dateVariables_.count(WordAt(first)) != 0;
  }
  // Whether the format literal at i has an FF element outside its quoted text.
  bool FormatHasFraction(size_t i) const {
    std::string format = UpperAscii(Text(i));
    for (size_t q = format.find('"'); q != std::string::npos; q = format.find('"')) {
      const size_t closing = format.find('"', q + 1);
      format.erase(q, closing == std::string::npos ? std::string::npos : closing - q + 1);
    }
    return format.find("FF") != std::string::npos;
  }
  // Whether the TO_CHAR format at i asks for FF of what is plainly a DATE: SYSDATE, a DATE
  // literal or a TO_DATE call.
  bool DateWithFraction(size_t i) {
    if (!FormatHasFraction(i)) return false;
    const size_t comma = Prev(i);
    size_t open = std::string::npos;
    for (size_t k = comma, level = 0; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(")) {
        if (level == 0) {
          open = k;
          break;
        }
        --level;
      }
    }
    return open != std::string::npos && PlainDate(open + 1, comma);
  }
  // Whether the tokens from..end are a DATE, which has no fraction of a second nor a zone: a
  // DATE column, SYSDATE, a DATE literal, a call or an expression whose result is a DATE.
  bool PlainDate(size_t from, size_t end) { return KindOf(from, end) == Kind::Date; }
  // Whether the DATE from..end is one moved by an interval (d + INTERVAL '1' HOUR): Oracle's
  // EXTRACT takes the time fields of such a sum.
  bool IntervalMoved(size_t from, size_t end) {
    size_t k = Next(from, end);
    if (k >= end) return false;
    if (Is(k, SqlToken::Symbol, "(") && Next(Close(k, end) + 1, end) >= end)
      return IntervalMoved(k + 1, Close(k, end));
    TermKind(k, end);
    for (size_t op = Next(k, end); Is(op, SqlToken::Symbol, "+") || Is(op, SqlToken::Symbol, "-");
         op = Next(k, end)) {
      k = Next(op + 1, end);
      if (k >= end) return false;
      if (TermKind(k, end) == Kind::Interval) return true;
    }
    return false;
  }
  bool WholeArgumentAfterFirst(size_t i) const {
    const size_t before = Prev(i);
    const size_t after = Next(i + 1, t_.size());
    return before != std::string::npos && after < t_.size() &&
           Is(before, SqlToken::Symbol, ",") &&
           (Is(after, SqlToken::Symbol, ")") || Is(after, SqlToken::Symbol, ","));
  }
  bool WholeResult(size_t i) const {
    const size_t before = Prev(i);
    const size_t after = Next(i + 1, t_.size());
    if (before == std::string::npos || after >= t_.size()) return false;
    const std::string b = WordAt(before), a = WordAt(after);
    if ((b == "THEN" || b == "ELSE") && (a == "WHEN" || a == "ELSE" || a == "END")) return true;
    return !openers_.empty() && (openers_.back() == "COALESCE" || openers_.back() == "NVL2") &&
           (Is(before, SqlToken::Symbol, "(") || Is(before, SqlToken::Symbol, ",")) &&
           (Is(after, SqlToken::Symbol, ")") || Is(after, SqlToken::Symbol, ","));
  }
  bool LiteralBesideConcat(size_t i) const {
    const size_t before = Prev(i);
    const std::string w = before == std::string::npos ? "" : WordAt(before);
    if (w == "DATE" || w == "TIMESTAMP" || w == "INTERVAL" || w == "TIME") return false;
    const size_t after = Next(i + 1, t_.size());
    return (after < t_.size() && Is(after, SqlToken::Symbol, "||")) ||
           (before != std::string::npos && Is(before, SqlToken::Symbol, "||"));
  }
  // CAST('…' AS TIMESTAMP WITH TIME ZONE): the text is read by NLS_TIMESTAMP_TZ_FORMAT, which
  // the server does for text, not for a bare literal.
  bool LiteralCastWithZone(size_t i) const {
    const size_t n = t_.size();
    const size_t open = Prev(i);
    if (open == std::string::npos || !Is(open, SqlToken::Symbol, "(") ||
        WordAt(Prev(open)) != "CAST")
      return false;
    const size_t as = Next(i + 1, n);
    size_t with = Next(as + 1, n);
    if (WordAt(as) != "AS" || WordAt(with) != "TIMESTAMP") return false;
    with = Next(with + 1, n);
    if (Is(with, SqlToken::Symbol, "(")) with = Next(Close(with, n) + 1, n);
    const size_t time = Next(with + 1, n);
    return WordAt(with) == "WITH" && WordAt(time) == "TIME" && WordAt(Next(time + 1, n)) == "ZONE";
  }
  bool LiteralComparedWithLiteral(size_t i, size_t end) const {
    auto alone = [&](size_t j) {
      if (j >= t_.size() || t_[j].kind != SqlToken::String || Text(j) == "''") return false;
      const size_t before = Prev(j);
      const size_t after = Next(j + 1, t_.size());
      auto bound = [&](size_t k, bool left) {
        if (k >= t_.size()) return true;
        if (t_[k].kind == SqlToken::Word) {
          const std::string w = WordAt(k);
          return w == "AND" || w == "OR" || w == "NOT" || w == "WHERE" || w == "WHEN" ||
                 w == "THEN" || w == "ON" || w == "HAVING" || w == "SELECT" || w == "ELSE" ||
                 w == "END" || w == "FROM" || w == "ORDER" || w == "GROUP";
        }
        const std::string t = Text(k);
        return t == "(" ? left : t == ")" ? !left : t == "," || t == ";" || IsComparison(k);
      };
      return bound(before, true) && bound(after, false);
    };
    if (!alone(i)) return false;
    const size_t after = Next(i + 1, end);
    if (IsComparison(after) && alone(Next(after + 1, t_.size()))) return true;
    const size_t before = Prev(i);
    return before != std::string::npos && IsComparison(before) && Prev(before) != std::string::npos &&
           alone(Prev(before));
  }

  // Whether IS [NOT] NULL follows the token.
  bool NullTest(size_t i, size_t end) const {
    const size_t is = Next(i + 1, end);
    if (is >= end || WordAt(is) != "IS") return false;
    size_t what = Next(is + 1, end);
    if (what < end && WordAt(what) == "NOT") what = Next(what + 1, end);
    return what < end && WordAt(what) == "NULL";
  }

  // Whether the token stands in a select list: the nearest clause word around it is SELECT.
  bool InSelectList(size_t i) const {
    int level = 0;
    for (size_t j = i; j-- > 0;) {
      if (Is(j, SqlToken::Symbol, ")")) ++level;
      if (Is(j, SqlToken::Symbol, "(") && level > 0) --level;
      if (level != 0) continue;
      const std::string w = WordAt(j);
      if (w == "SELECT") return true;
      if (w == "FROM" || w == "WHERE" || w == "GROUP" || w == "ORDER" || w == "HAVING" ||
          w == "CONNECT" || w == "START" || w == "SET" || w == "VALUES")
        return false;
    }
    return true;
  }

  // "WHERE … ROWNUM <= n …" (also "< n" and "= 1") as a conjunct of a plain query: the
  // condition becomes TRUE and the query a LIMIT. Any row Oracle may give is one the limit
  // gives; shapes where numbering before grouping or sorting would matter are refused.
  size_t RownumLimit(size_t i, size_t end) {
    const size_t at = t_[i].begin;
    auto refuse = [&] {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: ROWNUM outside a select list other than "
                 "\"WHERE ROWNUM <= n\" in a plain query",
                 at};
      return end;
    };
    const size_t before = Prev(i);
    if (before == std::string::npos || (WordAt(before) != "WHERE" && WordAt(before) != "AND"))
      return refuse();
    const size_t op = Next(i + 1, end);
    const std::string o = op < end && t_[op].kind == SqlToken::Symbol ? Text(op) : "";
    if (o != "<=" && o != "<" && o != "=" && o != ">" && o != ">=") return refuse();
    const size_t first = Next(op + 1, end);
    size_t last = first;  // one past the bound
    for (int level = 0; last < end; ++last) {
      if (Is(last, SqlToken::Symbol, "(")) ++level;
      if (Is(last, SqlToken::Symbol, ")")) --level;
      const std::string w = WordAt(last);
      if (level == 0 &&
          (w == "AND" || w == "OR" || w == "ORDER" || w == "GROUP" || w == "HAVING" || w == "FOR" ||
           w == "UNION" || w == "MINUS" || w == "INTERSECT" || w == "CONNECT"))
        break;
    }
    if (first >= last) return refuse();
    // ROWNUM counts the rows that passed: no row passes "ROWNUM > 1" or "ROWNUM = 2", every
    // row "ROWNUM > 0".
    const bool constant = Next(first + 1, last) == last && t_[first].kind == SqlToken::Number;
    const double bound = constant ? quarnel::cnum::ToDouble(Text(first)) : 0;
    const bool never = constant && (o == ">" ? bound >= 1 : o == ">=" ? bound > 1
                                    : o == "=" ? bound != 1 : false);
    const bool always = constant && (o == ">" ? bound < 1 : o == ">=" ? bound <= 1 : false);
    if ((o == ">" || o == ">=" || o == "=") && !never && !always &&
        !(o == "=" && constant && bound == 1))
      return refuse();
    // The query around: its own level, from its opening parenthesis (or the start) to end.
    size_t begin = i;
    for (int level = 0; begin > 0; --begin) {
      if (Is(begin - 1, SqlToken::Symbol, ")")) ++level;
      if (Is(begin - 1, SqlToken::Symbol, "(") && level-- == 0) break;
    }
    int level = 0;
    for (size_t j = begin; j < end; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      const std::string w = WordAt(j);
      const bool aggregate =
          (w == "COUNT" || w == "SUM" || w == "AVG" || w == "MIN" || w == "MAX") &&
          Is(Next(j + 1, end), SqlToken::Symbol, "(");
      if (level == 0 && (w == "OR" || w == "CONNECT")) return refuse();
      if (level == 0 && !never && !always &&
          (w == "GROUP" || w == "HAVING" || w == "DISTINCT" || w == "UNIQUE" || w == "UNION" ||
           w == "MINUS" || w == "INTERSECT" || aggregate))
        return refuse();
    }
    if (never || always) {
      Emit(never ? "FALSE " : "TRUE ", at);
      return last - 1;
    }
    if (limits_.count(end) != 0) return refuse();
    Emit("TRUE ", at);
    limits_[end] = {first, last, o};
    LimitBeforeOrder(begin, end);
    return last - 1;
  }

  // ROWNUM numbers the rows before the query's own ORDER BY sorts them: the limited query is
  // sorted outside, when its ORDER BY names the select list's columns (by name or position).
  void LimitBeforeOrder(size_t begin, size_t end) {
    size_t select = Next(begin, end), from = end, order = end;
    int level = 0;
    for (size_t j = select; j < end; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && WordAt(j) == "FROM" && from == end) from = j;
      if (level == 0 && WordAt(j) == "ORDER" && WordAt(Next(j + 1, end)) == "BY") order = j;
    }
    if (WordAt(select) != "SELECT" || from >= end || order >= end) return;
    std::set<std::string> names;
    bool star = false;
    for (const auto& item : Arguments(select, from)) {
      const size_t w = Prev(item.second);
      if (w == std::string::npos || w < item.first) return;
      star = star || Is(w, SqlToken::Symbol, "*");
      if (t_[w].kind == SqlToken::Word || t_[w].kind == SqlToken::QuotedName)
        names.insert(t_[w].kind == SqlToken::Word ? WordAt(w) : Text(w));
    }
    // A column named through its table is the select list's column of its name outside.
    std::vector<size_t> qualifiers;
    for (const auto& item : Arguments(Next(order + 1, end), end)) {
      size_t k = Next(item.first, item.second);
      if (t_[k].kind == SqlToken::Word && !star &&
          Is(Next(k + 1, item.second), SqlToken::Symbol, ".")) {
        qualifiers.push_back(k);
        k = Next(Next(k + 1, item.second) + 1, item.second);
      }
      const size_t after = Next(k + 1, item.second);
      const std::string next = after < item.second ? WordAt(after) : "";
      if (after < item.second && next != "ASC" && next != "DESC" && next != "NULLS") return;
      if (k >= item.second) return;
      if (t_[k].kind == SqlToken::Number) continue;
      if (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName) return;
      if (!star && names.count(t_[k].kind == SqlToken::Word ? WordAt(k) : Text(k)) == 0) return;
    }
    // "SELECT * FROM (" before the query, already written
    const size_t origin = t_[select].begin;
    auto at = std::find_if(out_.origin.begin(), out_.origin.end(),
                           [&](const auto& o) { return o.second == origin; });
    if (at == out_.origin.end()) return;
    const std::string open = "SELECT * FROM (";
    const size_t offset = at->first;
    out_.sql.insert(offset, open);
    for (auto& o : out_.origin)
      if (o.first >= offset && &o != &*at) o.first += open.size();
    limitBeforeOrder_[order] = end;
    dropQualifier_.insert(qualifiers.begin(), qualifiers.end());
  }

  // The LIMIT a ROWNUM condition of the query ending at end asked for, written once.
  void EmitLimit(size_t end, size_t origin) {
    if (firstRowOnly_.erase(end) != 0) Emit(" LIMIT 1", origin);
    auto it = limits_.find(end);
    if (it == limits_.end()) return;
    const Limit l = it->second;
    limits_.erase(it);
    Emit(l.op == "<" ? " LIMIT greatest(ceil((" : " LIMIT greatest(floor((", origin);
    Range(l.first, l.last, 1);
    Emit(l.op == "<" ? ")::numeric) - 1, 0) " : ")::numeric), 0) ", origin);
  }

  // ALTER TABLE t ADD (a …, b …, CONSTRAINT …): one ADD clause per element, as the server
  // wants it; the ADD before the list is already written.
  void AddList(size_t open, size_t close) {
    size_t start = open + 1;
    bool first = true;
    for (size_t j = open + 1; j <= close; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) {
        j = Close(j, close);
        continue;
      }
      if (j < close && !Is(j, SqlToken::Symbol, ",")) continue;
      const size_t head = Next(start, j);
      const std::string w = head < j ? WordAt(head) : "";
      const bool constraint =
          w == "CONSTRAINT" || w == "PRIMARY" || w == "UNIQUE" || w == "CHECK" || w == "FOREIGN";
      Emit(std::string(first ? " " : ", ADD ") + (constraint ? "" : "COLUMN "), t_[start].begin);
      Range(head, j, 1);
      first = false;
      start = j + 1;
    }
  }

  // name[.name].NEXTVAL / CURRVAL starting at i: the last token, or 0; name as the server
  // names the sequence, and NEXTVAL or CURRVAL.
  size_t SequenceAt(size_t i, size_t end, std::string* name, std::string* which) const {
    std::vector<size_t> parts{i};
    size_t j = i + 1;
    while (j + 1 < end && Is(j, SqlToken::Symbol, ".") &&
           (t_[j + 1].kind == SqlToken::Word || t_[j + 1].kind == SqlToken::QuotedName)) {
      parts.push_back(j + 1);
      j += 2;
    }
    if (parts.size() < 2) return 0;
    *which = WordAt(parts.back());
    if (*which != "NEXTVAL" && *which != "CURRVAL") return 0;
    const size_t before = Prev(i);
    if (before != std::string::npos && Is(before, SqlToken::Symbol, ".")) return 0;
    name->clear();
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
      std::string p = Text(parts[k]);
      if (t_[parts[k]].kind == SqlToken::QuotedName) {
        const std::string inner = p.substr(1, p.size() - 2);
        p = PgName(inner) != inner ? Quote(PgName(inner), '"') : p;
      }
      *name += (k ? "." : "") + p;
    }
    return parts.back();
  }

  size_t Sequence(size_t i, size_t end) {
    std::string name, which;
    const size_t last = SequenceAt(i, end, &name, &which);
    if (last == 0) return 0;
    Emit(LowerAscii(which) + "(" + Quote(name, '\'') + ")", t_[i].begin);
    return last;
  }

  size_t Word(size_t i, size_t end, int depth) {
    const SqlToken& tk = t_[i];
    const std::string w = WordAt(i);
    const size_t before = Prev(i);
    const bool afterDot = before != std::string::npos && Is(before, SqlToken::Symbol, ".");
    const size_t after = Next(i + 1, end);
    const bool call = after < end && Is(after, SqlToken::Symbol, "(");
    if (alterTable_ && depth == 0 && w == "ADD") out_.addedTo = TableName();
    // VARCHAR2(n CHAR) and VARCHAR2(n BYTE): the server's lengths are in characters; the
    // dictionary keeps which the column was made with.
    if ((w == "BYTE" || w == "CHAR") && after >= end && before != std::string::npos &&
        t_[before].kind == SqlToken::Number && Is(Prev(before), SqlToken::Symbol, "(")) {
      static const std::set<std::string> kTextTypes = {"VARCHAR2", "VARCHAR", "CHAR",
                                                       "CHARACTER", "NCHAR", "NVARCHAR2"};
      if (kTextTypes.count(WordAt(Prev(Prev(before)))) != 0) return i;
    }
    if (w == "CASE" && !plsql_ && !afterDot) CaseResultTypes(i, end);
    const bool beforeDot = after < end && Is(after, SqlToken::Symbol, ".");
    if (size_t j = Sequence(i, end); j != 0) return j;
    // A block with handlers: Oracle keeps what its statements did before one failed (and the
    // rows a FORALL's SAVE EXCEPTIONS let in), where the server's handled block undoes its
    // work. The failed statement leaves the block, which keeps the work, and the error is
    // raised again in a copy of its handlers.
    if (plsql_ && w == "BEGIN" && (anonymous_ || i == unitBegin_ || unitEnd_ != 0)) {
      std::string text;
      if (i == unitBegin_) {
        // A procedure left by an error keeps what it did: the error goes back to a caller
        // that handles it as a value, where raising it would undo the procedure's work too.
        keep_.push_back({std::string::npos, unitEnd_, ++keepCount_, true, 0, "OTHERS"});
        DeclareKeptErrors();
        blockDeclarations_ += " qoci_kept_" + std::to_string(keepCount_) +
                              " boolean := false; qoci_defer boolean := coalesce("
                              "pg_catalog.current_setting('qoci.defer', true), '') = 'on';";
        text = "BEGIN PERFORM pg_catalog.set_config('qoci.defer', 'off', true); <<qoci_keep_" +
               std::to_string(keepCount_) + ">> BEGIN";
      }
      if (KeepsRows(i, end))
        text += (text.empty() ? "BEGIN" : "") + std::string(" <<qoci_keep_") +
                std::to_string(keep_.back().n) + ">> BEGIN";
      if (!text.empty()) {
        Emit(text, tk.begin);
        return i;
      }
    }
    if (plsql_ && !keep_.empty() && keep_.back().section == i) {
      keep_.back().active = false;
      Emit("EXCEPTION", tk.begin);
      keep_.back().handlers = out_.sql.size();
      return i;
    }
    if (plsql_ && !keep_.empty() && keep_.back().end == i) {
      const KeepBlock b = keep_.back();
      keep_.pop_back();
      const std::string n = std::to_string(b.n);
      // Handlers that do not take it hand it on to the block around that does.
      const std::string around = KeptConditions();
      std::string onward = !Keeping()       ? ""
                           : around.empty() ? "WHEN OTHERS THEN " + KeepingExit() + "; "
                                            : "WHEN " + around + " THEN " + KeepingExit() + "; ";
      if (b.section != std::string::npos)
        Emit("END; IF qoci_kept_" + n + " THEN qoci_kept_" + n + " := false; BEGIN " +
                 KeptErrorRaised() + "; EXCEPTION" + out_.sql.substr(b.handlers) + onward +
                 "END; END IF; END",
             tk.begin);
      // The procedure's own error: given back to a caller that handles it, else raised.
      const std::string back =
          "IF qoci_kept_" + n + " THEN IF qoci_defer THEN PERFORM pg_catalog.set_config("
          "'qoci.deferred', pg_catalog.json_build_array(qoci_err_state, qoci_err_text, "
          "qoci_err_detail, qoci_err_hint, qoci_err_column, qoci_err_constraint, qoci_err_type, "
          "qoci_err_table, qoci_err_schema)::text, true); RETURN" +
          std::string(unitFunction_ ? " NULL" : "") + "; END IF; " +
          KeptErrorRaised() + "; END IF; END";
      if (b.section == std::string::npos) Emit("END; " + back, tk.begin);
      if (b.section != std::string::npos && !keep_.empty() && keep_.back().end == i &&
          keep_.back().section == std::string::npos) {
        const std::string u = std::to_string(keep_.back().n);
        keep_.pop_back();
        Emit("; IF qoci_kept_" + u + back.substr(back.find(" THEN IF qoci_defer")), tk.begin);
      }
      return i;
    }
    if (plsql_ && !afterDot) {
      if (size_t j = PlsqlWord(i, end); j != std::string::npos) return j;
    }
    if (dropQualifier_.erase(i) != 0) return Next(i + 1, end);  // and its dot
    // The number of the change that wrote the row: the server's transaction of it.
    if (w == "ORA_ROWSCN" && !plsql_ && (afterDot || !call)) {
      Emit("xmin::text::numeric", tk.begin);
      return i;
    }
    if (afterDot) {
      // A table's ROWID named through its alias is shown as the unqualified one is.
      if (w == "ROWID") out_.mentionsRowid = true;
      Emit(Text(i), tk.begin, true);
      return i;
    }
    // A built-in called with a number of arguments it never takes is refused by the count, as
    // Oracle refuses it, where the server would name a function it lacks. Not after a word that
    // names a table (a table called LOG) nor in a block, where PL/SQL has its own error.
    if (call && !plsql_ && !ddl_ && !NamesObject(before)) {
      if (const int refused = ArgumentCountRefused(w, after, end); refused != 0) {
        failed_ = {refused,
                   refused == 938   ? "not enough arguments for function"
                   : refused == 939 ? "too many arguments for function"
                                    : "invalid number of arguments",
                   tk.begin};
        return end - 1;
      }
    }
    // An interval literal's leading field has at most its precision's digits, 2 unless given.
    if ((w == "YEAR" || w == "MONTH" || w == "DAY" || w == "HOUR" || w == "MINUTE" ||
         w == "SECOND") &&
        before != std::string::npos && t_[before].kind == SqlToken::String &&
        Prev(before) != std::string::npos && WordAt(Prev(before)) == "INTERVAL" &&
        failed_.text.empty()) {
      size_t precision = 2;
      if (call) {
        const size_t close = Close(after, end);
        const size_t digits = Next(after + 1, close);
        if (close < end && digits < close && t_[digits].kind == SqlToken::Number)
          precision = std::strtoul(Text(digits).c_str(), nullptr, 10);
      }
      const std::string literal = Text(before);
      size_t at = 1;
      while (at < literal.size() && (literal[at] == ' ' || literal[at] == '+' || literal[at] == '-'))
        ++at;
      size_t count = 0;
      while (at + count < literal.size() && literal[at + count] >= '0' && literal[at + count] <= '9')
        ++count;
      if (count > precision) {
        failed_ = {1873, "the leading precision of the interval is too small", t_[before].begin};
        return end - 1;
      }
    }
    // The leading field's precision of an interval (INTERVAL '100' DAY(3), INTERVAL DAY(3) TO
    // SECOND): the server's intervals have none; the value keeps every digit.
    if (call && (w == "YEAR" || w == "MONTH" || w == "DAY" || w == "HOUR" || w == "MINUTE" ||
                 w == "SECOND") &&
        before != std::string::npos &&
        (t_[before].kind == SqlToken::String || WordAt(before) == "INTERVAL")) {
      const size_t close = Close(after, end);
      const size_t digits = Next(after + 1, close);
      if (close < end && digits < close && t_[digits].kind == SqlToken::Number &&
          Next(digits + 1, close) >= close) {
        Emit(Text(i), tk.begin);
        return close;
      }
      // SECOND(p, s) alone: the fraction's digits are the server's precision
      const size_t comma = Next(digits + 1, close);
      const size_t scale = Next(comma + 1, close);
      if (w == "SECOND" && close < end && digits < close && Is(comma, SqlToken::Symbol, ",") &&
          scale < close && t_[scale].kind == SqlToken::Number && Next(scale + 1, close) >= close) {
        Emit("SECOND(" + Text(scale) + ")", tk.begin);
        return close;
      }
    }
    if (w == "NVL" && call) {
      // A number for a NULL text is the text of the number, as Oracle converts it.
      // A variable's type comes from the other argument, as COALESCE gives it.
      const auto args = Arguments(after, Close(after, end));
      if (args.size() != 2) {
        failed_ = {909, "invalid number of arguments", tk.begin};
        return end - 1;
      }
      // A CLOB for a NULL and a text: the text becomes a CLOB, as Oracle converts it, where the
      // server would read it as a large object's number.
      if (KindOf(args[0].first, args[0].second) == Kind::Clob &&
          KindOf(args[1].first, args[1].second) == Kind::Text) {
        const size_t from = Next(args[1].first, args[1].second), to = Prev(args[1].second);
        before_[from] += "qoci.clob_of((";
        after_[to] = ")::text)" + after_[to];
      }
      const size_t first = Next(args[0].first, args[0].second);
      const bool variable = first < args[0].second && t_[first].kind == SqlToken::Placeholder;
      Emit(args.size() == 2 && !variable && NumberLiteral(args[1].first, args[1].second)
               ? "qoci.nvl"
               : "COALESCE",
           tk.begin);
      return i;
    }
    if (w == "DBMS_LOB" && beforeDot && !afterDot) {
      const size_t member = Next(after + 1, end);
      const std::string m = WordAt(member);
      const size_t open = Next(member + 1, end);
      const size_t close = Is(open, SqlToken::Symbol, "(") ? Close(open, end) : end;
      if ((m == "SUBSTR" || m == "GETLENGTH" || m == "INSTR" || m == "COMPARE") && close < end) {
        // The LOB goes by its contents, text or bytes: CLOB and BLOB are both large objects
        // to the server, which could not choose between their functions. COMPARE takes two.
        const auto args = Arguments(open, close);
        if (args.empty()) return member;
        Emit("qoci.dbms_lob_" + LowerAscii(m) + "(qoci.lob_value(", tk.begin);
        Range(open + 1, args[0].second, depth + 1);
        Emit(")", t_[args[0].second].begin);
        size_t rest = args[0].second;
        if (m == "COMPARE" && args.size() > 1) {
          Emit(", qoci.lob_value(", t_[args[0].second].begin);
          Range(args[1].first, args[1].second, depth + 1);
          Emit(")", t_[args[1].second].begin);
          rest = args[1].second;
        }
        Range(rest, close, depth + 1);
        Emit(")", t_[close].begin);
        return close;
      }
    }
    if (call && (w == "FIRST_VALUE" || w == "LAST_VALUE" || w == "LAG" || w == "LEAD" ||
                 w == "NTH_VALUE")) {
      if (size_t j = IgnoreNulls(i, after, end, depth); j != 0) return j;
    }
    if (call && w == "EXTRACT") {
      if (size_t j = Extract(i, after, end, depth); j != 0) return j;
    }
    if (call && w == "CAST" && !ddl_) {
      if (size_t j = CastToText(i, after, end, depth); j != 0) return j;
    }
    if (call && (w == "ANY" || w == "SOME" || w == "ALL")) {
      if (size_t j = ListComparison(i, after, end, depth); j != 0) return j;
    }
    if ((w == "CROSS" || w == "OUTER") && WordAt(after) == "APPLY") return Apply(i, after, end);
    if (w == "WITH" && !plsql_ && RecursiveWith(i, end)) {
      if (size_t j = SearchedWith(i, end, depth); j != 0) return j;
      return i;
    }
    if (w == "FETCH" && !plsql_) {
      if (size_t j = FetchPercent(i, end, depth); j != 0) return j;
    }
    if ((w == "FETCH" || w == "OFFSET") && !plsql_) {
      if (size_t j = RowCountExpression(i, end, depth); j != 0) return j;
    }
    if (w == "OVER" && Is(after, SqlToken::Symbol, "(")) {
      if (size_t j = RangeOfNumbers(i, after, end, depth); j != 0) return j;
    }
    if (w == "USING" && call && !plsql_ && !merge_) {
      // JOIN table [alias] USING (columns)
      bool join = false;
      for (size_t p = before, k = 0; p != std::string::npos && k < 4 && !join; p = Prev(p), ++k)
        join = WordAt(p) == "JOIN";
      std::vector<std::string> columns;
      for (const auto& a : Arguments(after, Close(after, end))) {
        const size_t c = Next(a.first, a.second);
        if (c < a.second && t_[c].kind == SqlToken::Word) columns.push_back(LowerAscii(Text(c)));
      }
      if (join && before != std::string::npos)
        QualifiedJoinColumn(before, columns, 25154,
                            "column part of USING clause cannot have qualifier");
    }
    if (w == "NATURAL") {
      if (size_t j = NaturalJoin(i, end); j != 0) return j;
    }
    if (w == "PIVOT" && WordAt(after) == "XML") {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: PIVOT XML", tk.begin};
      return end - 1;
    }
    if (call && (w == "PERCENTILE_CONT" || w == "PERCENTILE_DISC")) {
      if (size_t j = PercentileOver(i, after, end, depth); j != 0) return j;
    }
    if (call && w == "TABLE" && before != std::string::npos &&
        (WordAt(before) == "FROM" || WordAt(before) == "JOIN" || WordAt(before) == "APPLY" ||
         Is(before, SqlToken::Symbol, ",")))
      return CollectionTable(after, end, depth);
    if (w == "SYS" && beforeDot && !afterDot) {
      if (size_t j = OdciList(i, end, depth); j != 0) return j;
    }
    if (size_t j = PivotOfTable(i, end, depth); j != 0) return j;
    // TRIM takes one character to cut; a longer literal is refused as Oracle refuses it.
    if (call && w == "TRIM" && !beforeDot && TrimSetOfMore(after, end)) {
      failed_ = {30001, "trim set should have only one character", tk.begin};
      return end - 1;
    }
    // The population and sample spreads take every row: DISTINCT is refused, as Oracle does.
    if (call && !beforeDot &&
        (w == "VAR_POP" || w == "VAR_SAMP" || w == "STDDEV_POP" || w == "STDDEV_SAMP") &&
        WordAt(Next(after + 1, end)) == "DISTINCT") {
      failed_ = {30482, "DISTINCT option not allowed for this function", t_[Next(after + 1, end)].begin};
      return end - 1;
    }
    // COLLECT makes a collection of a type of the database's, which the server has not.
    if (call && w == "COLLECT" && !beforeDot) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: COLLECT", tk.begin};
      return end - 1;
    }
    // The MODEL clause computes cells by rules the server has no counterpart of.
    if (w == "MODEL" && !call && !beforeDot) {
      static const std::set<std::string> kModelWords = {"DIMENSION", "PARTITION", "MAIN",
                                                        "RETURN",    "REFERENCE", "IGNORE",
                                                        "KEEP",      "UNIQUE"};
      if (kModelWords.count(WordAt(after)) != 0) {
        failed_ = {kOraUnimplementedCode, "unimplemented feature: MODEL clause", tk.begin};
        return end - 1;
      }
    }
    if (w == "PIVOT" || w == "UNPIVOT") {
      const size_t open = WordAt(after) == "INCLUDE" || WordAt(after) == "EXCLUDE"
                              ? Next(Next(after + 1, end) + 1, end)
                              : after;
      // A table's PIVOT waits for the table's columns (the rewrite runs again with them).
      if (Is(open, SqlToken::Symbol, "(") && before != std::string::npos && !pivotTableAsked_) {
        failed_ = {kOraUnimplementedCode, "unimplemented feature: " + w, tk.begin};
        return end - 1;
      }
    }
    if (merge_ && depth == 0 && MergeClause(i, end)) return MergeWhen(i, end);
    if (call && w == "GROUP_ID") {
      if (auto kept = firstOfEachGroup_.find(i); kept != firstOfEachGroup_.end()) {
        Emit("TRUE", tk.begin);
        return kept->second;
      }
      return GroupId(i, after, end, depth);
    }
    if (call && Aggregate(w)) {
      if (size_t j = Keep(i, after, end, depth); j != 0) return j;
      if (size_t j = NestedAggregate(i, after, end, depth); j != 0) return j;
    }
    if (merge_ && !mergeAlias_.empty() && beforeDot && WordAt(i) == mergeAlias_) {
      // MERGE names the target's columns without its alias in SET and in INSERT's list.
      const size_t column = Next(after + 1, end);
      const size_t next = Next(column + 1, end);
      const std::string prev = before == std::string::npos ? "" : Text(before);
      const bool setTarget = (WordAt(before) == "SET" || prev == ",") && Is(next, SqlToken::Symbol, "=");
      const bool insertList = !openers_.empty() && openers_.back() == "INSERT" &&
                              (prev == "(" || prev == ",");
      if (column < end && (setTarget || insertList)) return after;
    }
    if (call) {
      if (const char* own = OwnFunction(w); own != nullptr) {
        Emit(own, tk.begin);
        return i;
      }
      if (w == "TRIM") return Trim(i, after, end, depth);
      if (w == "RATIO_TO_REPORT") return RatioToReport(i, after, end, depth);
    }
    // Outside a handler no error is being handled: SQLCODE is 0.
    if (plsql_ && !call && w == "SQLCODE") {
      Emit(InHandler(i) ? "qoci.sqlcode(SQLSTATE, SQLERRM)" : "0", tk.begin);
      return i;
    }
    if (plsql_ && !call && w == "SQLERRM") {
      Emit(InHandler(i) ? "qoci.sqlerrm(SQLSTATE, SQLERRM)"
                        : "'ORA-0000: normal, successful completion'",
           tk.begin);
      return i;
    }
    if (!ddl_ && before != std::string::npos && WordAt(before) == "AS" && !openers_.empty() &&
        openers_.back() == "CAST") {
      // CAST(x AS NUMBER(p,s)) and the other Oracle type names a CAST may give.
      if (w == "NUMBER") return Emit("numeric", tk.begin), i;
      if (w == "VARCHAR2") return Emit("varchar", tk.begin), i;
      if (w == "DATE") return Emit("timestamp(0)", tk.begin), i;
      if (size_t j = Timestamp(i, after, end); j != 0) return j;
    }
    if (w == "TIMESTAMP" && after < end && t_[after].kind == SqlToken::String) {
      // A TIMESTAMP literal; one that ends in an offset or a region is WITH TIME ZONE, also
      // in a block's declarations and a column's default.
      static const std::regex zoned(R"(\d\s*([+-]\d{1,2}:\d{2}|[A-Za-z][A-Za-z_/]+)\s*'$)");
      if (std::regex_search(Text(after), zoned)) {
        Emit("qoci.tstz_literal(" + Text(after) + "::text)", tk.begin);
        return after;
      }
      if (!ddl_) return Emit("qoci.timestamp", tk.begin), i;
    }
    if ((w == "SESSIONTIMEZONE" || w == "DBTIMEZONE") && !beforeDot && !call) {
      Emit(w == "DBTIMEZONE" ? "qoci.db_time_zone()" : "qoci.session_zone()", tk.begin);
      return i;
    }
    if (!beforeDot && !call) {
      // The special values of BINARY_DOUBLE and BINARY_FLOAT, and the conditions testing for
      // them; IN keeps the test's place among the comparisons of its operand.
      static const std::map<std::string, std::string> kIeee = {
          {"BINARY_DOUBLE_NAN", "('NaN'::float8)"},
          {"BINARY_DOUBLE_INFINITY", "('Infinity'::float8)"},
          {"BINARY_DOUBLE_MAX_NORMAL", "(1.7976931348623157E+308::float8)"},
          {"BINARY_DOUBLE_MIN_NORMAL", "(2.2250738585072014E-308::float8)"},
          {"BINARY_DOUBLE_MAX_SUBNORMAL", "(2.2250738585072009E-308::float8)"},
          {"BINARY_DOUBLE_MIN_SUBNORMAL", "(4.9406564584124654E-324::float8)"},
          {"BINARY_FLOAT_NAN", "('NaN'::real)"},
          {"BINARY_FLOAT_INFINITY", "('Infinity'::real)"},
          {"BINARY_FLOAT_MAX_NORMAL", "(3.40282347E+38::real)"},
          {"BINARY_FLOAT_MIN_NORMAL", "(1.17549435E-38::real)"},
          {"BINARY_FLOAT_MAX_SUBNORMAL", "(1.17549421E-38::real)"},
          {"BINARY_FLOAT_MIN_SUBNORMAL", "(1.40129846E-45::real)"}};
      if (auto v = kIeee.find(w); v != kIeee.end()) return Emit(v->second, tk.begin), i;
      if (w == "IS" && before != std::string::npos) {
        const bool negated = WordAt(after) == "NOT";
        const size_t what = negated ? Next(after + 1, end) : after;
        if (WordAt(what) == "NAN" || WordAt(what) == "INFINITE") {
          Emit(std::string(negated ? "NOT IN " : "IN ") +
                   (WordAt(what) == "NAN" ? "('NaN'::float8)"
                                          : "('Infinity'::float8, '-Infinity'::float8)"),
               tk.begin);
          return what;
        }
      }
    }
    if (w == "LOCALTIMESTAMP" && !beforeDot && !call) {
      Emit("(LOCALTIMESTAMP::qoci.timestamp)", tk.begin);
      return i;
    }
    if (w == "DECODE" && call) return Decode(after, end, depth);
    if (w == "NVL2" && call) return Nvl2(after, end, depth);
    if (w == "NULLIF" && call && !beforeDot && NullifOfTwoTypes(after, end)) return end - 1;
    if (w == "LISTAGG" && call) return ListAgg(i, after, end, depth);
    if (w == "SYSDATE" && !beforeDot) {
      // The time the statement started, as the server reads its clock for each statement; the
      // transaction's start time would stand still for a whole transaction.
      Emit("(pg_catalog.statement_timestamp()::timestamp(0))", tk.begin);
      return i;
    }
    if (w == "SYSTIMESTAMP" && !beforeDot && !call) {
      // the server's clock in the database's zone, DBTIMEZONE
      Emit("qoci.at_zone(pg_catalog.statement_timestamp(), qoci.db_time_zone())", tk.begin);
      return i;
    }
    if (w == "CURRENT_TIMESTAMP" && !beforeDot && !call) {
      Emit("qoci.tstz_of(CURRENT_TIMESTAMP)", tk.begin);
      return i;
    }
    if (w == "AT" && !beforeDot && !call && before != std::string::npos) {
      // AT TIME ZONE z and AT LOCAL: the same instant in another zone
      const size_t second = after;
      const size_t third = Next(second + 1, end);
      if (WordAt(second) == "TIME" && WordAt(third) == "ZONE")
        return Emit(" OPERATOR(qoci.#@) ", tk.begin), third;
      if (WordAt(second) == "LOCAL")
        return Emit(" OPERATOR(qoci.#@) qoci.session_zone()", tk.begin), second;
    }
    if (w == "UID" && !beforeDot && !call) {
      Emit("qoci.ora_uid()", tk.begin);
      return i;
    }
    // APPROX_COUNT_DISTINCT is exact here, as it is on few rows.
    if (w == "APPROX_COUNT_DISTINCT" && call) {
      Emit("COUNT(DISTINCT ", tk.begin);
      return after;
    }
    // DUMP of a column shows the value as stored, of anything else as computed: a DATE's
    // bytes differ.
    if (w == "DUMP" && call && !ColumnArgument(after, end)) {
      Emit("qoci.dump_value", tk.begin);
      return i;
    }
    if (w == "USER" && !beforeDot && !call) {
      Emit("qoci.ora_user()", tk.begin);
      return i;
    }
    if (w == "ROWNUM" && !beforeDot) {
      if (!InSelectList(i)) return RownumLimit(i, end);
      Emit("row_number() OVER ()", tk.begin);
      return i;
    }
    if (w == "GROUP" && after < end && WordAt(after) == "BY") FirstOfEachGroup(after, end);
    if (w == "ORDER" && after < end && WordAt(after) == "BY") {
      if (auto limited = limitBeforeOrder_.find(i); limited != limitBeforeOrder_.end()) {
        EmitLimit(limited->second, tk.begin);
        Emit(") qoci_rownum ", tk.begin);
        limitBeforeOrder_.erase(limited);
      }
      if (size_t j = GroupingOrder(i, after, end, depth); j != 0) return j;
    }
    if (w == "FOR" && after < end && WordAt(after) == "UPDATE") EmitLimit(end, tk.begin);
    if (w == "FOR" && after < end && WordAt(after) == "UPDATE") {
      out_.forUpdate = true;
      if (size_t j = ForUpdateOf(i, after, end); j != 0) return j;
    }
    if (w == "REF" && call && !ddl_) {
      // REF(alias): the row's table and ROWID.
      const size_t alias = Next(after + 1, end);
      const size_t close = Next(alias + 1, end);
      if (alias < end && Is(close, SqlToken::Symbol, ")") &&
          (t_[alias].kind == SqlToken::Word || t_[alias].kind == SqlToken::QuotedName)) {
        const std::string a = PgWord(alias);
        Emit("qoci.ref_text(" + a + ".tableoid, " + a + ".rowid)", tk.begin);
        return close;
      }
    }
    if (w == "REF" && ddl_ && !call && after < end && t_[after].kind == SqlToken::Word) {
      // A REF column holds its text form.
      size_t last = after;
      std::string type = OracleWord(after);
      while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
        last = Next(Next(last + 1, end) + 1, end);
        if (last < end) type += "." + OracleWord(last);
      }
      if (createTable_ && before != std::string::npos &&
          (t_[before].kind == SqlToken::Word || t_[before].kind == SqlToken::QuotedName))
        out_.refTypes.emplace_back(PgWord(before), type);
      Emit("text", tk.begin);
      return std::min(last, end - 1);
    }
    if (w == "ROWID") out_.mentionsRowid = true;
    // A block with a handler of an exception bound to ORA-02291 or ORA-02292: the server has
    // one condition for both, so its body runs in a block of its own that raises the one
    // Oracle gives, from the server's message, for the handlers to tell apart.
    if (plsql_ && w == "BEGIN" && ForeignKeyHandlers(i, end)) {
      Emit("BEGIN BEGIN", tk.begin);
      return i;
    }
    if (plsql_ && w == "EXCEPTION" && foreignKeySections_.erase(i) != 0) {
      Emit(
          "EXCEPTION WHEN foreign_key_violation THEN PERFORM qoci.raise_foreign_key(SQLERRM); "
          "END; EXCEPTION",
          tk.begin);
      return i;
    }
    // A CLOB column joined by || to what is no text literal goes as its text: the server would
    // take the large object's number for a number beside it.
    if (const size_t last = ColumnNameEnd(i, end); last != std::string::npos && last < end) {
      const size_t before = Prev(i), after = Next(last + 1, end);
      const size_t other = Is(after, SqlToken::Symbol, "||")    ? Next(after + 1, end)
                           : Is(before, SqlToken::Symbol, "||") ? Prev(before)
                                                                : std::string::npos;
      if (other != std::string::npos && other < end &&
          (t_[other].kind != SqlToken::String || Text(other) == "''")) {
        const std::string type = ColumnTypeAt(i, last);
        if (type == "clob" || type == "qoci.clob") {
          Emit("qoci.clob_text(" + text_.substr(tk.begin, t_[last].end - tk.begin) + ")", tk.begin);
          return last;
        }
      }
    }
    if (const auto [last, k] = ColumnBesideBind(i, end); last != std::string::npos) {
      Emit("qoci.beside_bind(" + text_.substr(tk.begin, t_[last].end - tk.begin) + ", $" +
               std::to_string(k + 1) + ")",
           tk.begin);
      return last;
    }
    if (const size_t last = CharAgainstVarchar(i, end); last != std::string::npos) {
      Emit("qoci.char_text(" + text_.substr(tk.begin, t_[last].end - tk.begin) + ")", tk.begin);
      return last;
    }
    if (w == "BLOB" || w == "EMPTY_BLOB" || w == "TO_BLOB") out_.mentionsBlob = true;
    if (w == "CLOB" || w == "EMPTY_CLOB") out_.mentionsClob = true;
    if (clobs_ != nullptr && depth == 0 && dml_ && w == "VALUES" && Is(after, SqlToken::Symbol, "("))
      return ClobValues(i, after, end);
    if (clobs_ != nullptr && depth == 0 && dml_ && w == "SET" && !out_.dmlTable.empty())
      return ClobSet(i, end);
    if (w == "UNION" || w == "INTERSECT" || w == "MINUS" || w == "EXCEPT") SetOperandTypes(i, end);
    if (w == "MINUS") {
      Emit("EXCEPT", tk.begin);
      return i;
    }
    if (w == "RETURNING" && dml_ && depth == 0) return Returning(i, end);
    if (ddl_ && before != std::string::npos &&
        (t_[before].kind == SqlToken::Word || t_[before].kind == SqlToken::QuotedName)) {
      if (w == "VARCHAR2") return Emit("varchar", tk.begin), i;
      // the national character types keep their length in characters, as the others here
      if (w == "NVARCHAR2") return Emit("varchar", tk.begin), i;
      if (w == "NCHAR" && WordAt(after) != "VARYING") return Emit("char", tk.begin), i;
      if (size_t j = IntervalType(i, end); j != 0) return j;
      // a row's address as the text the library gives every row; a bad one is ORA-01410
      const size_t definition = Prev(before);
      const bool columnType =
          (createTable_ || alterTable_) && WordAt(before) != "SELECT" &&
          WordAt(before) != "DISTINCT" &&
          (Is(definition, SqlToken::Symbol, "(") || Is(definition, SqlToken::Symbol, ",") ||
           WordAt(definition) == "ADD" || WordAt(definition) == "MODIFY");
      if (w == "ROWID" && !call && columnType) return Emit("qoci.rowid", tk.begin), i;
      if (w == "UROWID" && columnType) {
        Emit("qoci.urowid", tk.begin);
        return call ? Close(after, end) : i;
      }
      // IEEE numbers of the server's own kinds: they describe as FLOAT numbers
      if (w == "BINARY_DOUBLE") return Emit("float8", tk.begin), i;
      if (w == "BINARY_FLOAT") return Emit("float4", tk.begin), i;
      if (w == "NUMBER") {
        // NUMBER(*, s): the largest precision with that scale
        const size_t star =
            after < end && Is(after, SqlToken::Symbol, "(") ? Next(after + 1, end) : end;
        const size_t comma =
            star < end && Is(star, SqlToken::Symbol, "*") ? Next(star + 1, end) : end;
        if (comma < end && Is(comma, SqlToken::Symbol, ","))
          return Emit("numeric(38", tk.begin), star;
        return Emit("numeric", tk.begin), i;
      }
      if (w == "DATE") {
        // a block's DATE variable or parameter, whose format may not ask for a fraction
        size_t named = before;
        while (WordAt(named) == "IN" || WordAt(named) == "OUT" || WordAt(named) == "NOCOPY")
          named = Prev(named);
        const std::string name = WordAt(named);
        if (plsql_ && !name.empty() && name != "RETURN") dateVariables_.insert(name);
        return Emit("timestamp(0)", tk.begin), i;
      }
      if (size_t j = Timestamp(i, after, end); j != 0) return j;
      if (w == "CLOB" || w == "NCLOB" || w == "BLOB") {
        NoteLobTable();
        return Emit(w == "BLOB" ? "qoci.blob" : "qoci.clob", tk.begin), i;
      }
      if (w == "BFILE") return Emit("qoci.bfile", tk.begin), i;
      if (w == "LONG") {
        if (after < end && WordAt(after) == "RAW") return Emit("qoci.long_raw", tk.begin), after;
        return Emit("qoci.long", tk.begin), i;
      }
      if (w == "RAW") {
        Emit("qoci.raw", tk.begin);
        if (!call) return i;
        const size_t size = Next(after + 1, end);
        if (createTable_ && size < end && t_[size].kind == SqlToken::Number)
          out_.rawSizes.emplace_back(PgWord(before), std::atoi(Text(size).c_str()));
        return Close(after, end);  // the size has no place on bytea
      }
    }
    Emit(Text(i), tk.begin, true);
    return i;
  }

  // INTERVAL YEAR [(p)] TO MONTH and INTERVAL DAY [(p)] TO SECOND [(s)] as a column's or a
  // variable's type: the server's interval of those fields, which takes no leading precision.
  // The last token used, or 0.
  size_t IntervalType(size_t i, size_t end) {
    if (WordAt(i) != "INTERVAL") return 0;
    size_t k = Next(i + 1, end);
    const std::string lead = WordAt(k);
    if (lead != "YEAR" && lead != "DAY") return 0;
    k = Next(k + 1, end);
    int leading = 2;
    if (Is(k, SqlToken::Symbol, "(")) {
      const size_t digits = Next(k + 1, end);
      if (digits < end && t_[digits].kind == SqlToken::Number)
        leading = std::atoi(Text(digits).c_str());
      k = Next(Close(k, end) + 1, end);
    }
    if (WordAt(k) != "TO") return 0;
    const size_t to = Next(k + 1, end);
    const std::string field = WordAt(to);
    if ((lead == "YEAR" && field != "MONTH") || (lead == "DAY" && field != "SECOND")) return 0;
    size_t last = to;
    std::string scale;
    const size_t open = Next(to + 1, end);
    if (field == "SECOND" && Is(open, SqlToken::Symbol, "(")) {
      last = Close(open, end);
      if (last >= end) return 0;
      scale = text_.substr(t_[open].begin, t_[last].end - t_[open].begin);
    }
    Emit(lead == "YEAR" ? "interval year to month" : "interval day to second" + scale,
         t_[i].begin);
    // the leading field's digits, which the server's type cannot hold, are recorded for the
    // value's text
    const size_t before = Prev(i);
    if (createTable_ && leading != 2 && before != std::string::npos &&
        (t_[before].kind == SqlToken::Word || t_[before].kind == SqlToken::QuotedName))
      out_.rawSizes.emplace_back(PgWord(before), leading);
    return last;
  }

  // CREATE TABLE name (…) or ALTER TABLE name …: the name as written, for the triggers the
  // library adds.
  std::string TableName() const {
    const size_t create = Next(0, t_.size());
    const size_t table = Next(create + 1, t_.size());
    if (WordAt(table) != "TABLE") return {};
    std::string name;
    if (WordAt(create) == "ALTER") {
      // [schema.]name, then the clause.
      for (size_t j = Next(table + 1, t_.size()); j < t_.size();) {
        if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) break;
        name += t_[j].kind == SqlToken::QuotedName ? QuotedAsPg(j) : Text(j);
        const size_t dot = Next(j + 1, t_.size());
        if (!Is(dot, SqlToken::Symbol, ".")) break;
        name += ".";
        j = Next(dot + 1, t_.size());
      }
      return name;
    }
    if (WordAt(create) != "CREATE") return {};
    for (size_t j = Next(table + 1, t_.size()); j < t_.size() && !Is(j, SqlToken::Symbol, "("); ++j)
      if (Sig(j)) name += t_[j].kind == SqlToken::QuotedName ? QuotedAsPg(j) : Text(j);
    return name;
  }
  void NoteLobTable() { out_.lobTable = TableName(); }
  std::string QuotedAsPg(size_t i) const {
    const std::string s = Text(i);
    const std::string inner = s.substr(1, s.size() - 2);
    return PgName(inner) != inner ? Quote(PgName(inner), '"') : s;
  }

  // CREATE [OR REPLACE] DIRECTORY name AS 'path': a row of the directory objects.
  bool Directory() {
    std::vector<size_t> sig;
    for (size_t j = 0; j < t_.size(); ++j)
      if (Sig(j)) sig.push_back(j);
    size_t k = 1;
    if (sig.size() > 3 && WordAt(sig[1]) == "OR" && WordAt(sig[2]) == "REPLACE") k = 3;
    if (sig.size() != k + 4 || WordAt(sig[k]) != "DIRECTORY" || WordAt(sig[k + 2]) != "AS" ||
        t_[sig[k + 3]].kind != SqlToken::String)
      return false;
    const size_t name = sig[k + 1];
    std::string n = Text(name);
    n = t_[name].kind == SqlToken::QuotedName ? n.substr(1, n.size() - 2) : UpperAscii(n);
    Emit("INSERT INTO qoci.directories (name, path) VALUES (" + Quote(n, '\'') + ", " +
             Text(sig[k + 3]) + ") ON CONFLICT (name) DO UPDATE SET path = EXCLUDED.path",
         t_[0].begin);
    return true;
  }

  // A name token as Oracle means it: unquoted upper-case, quoted as written.
  std::string OracleWord(size_t i) const {
    const std::string s = Text(i);
    return t_[i].kind == SqlToken::QuotedName ? s.substr(1, s.size() - 2) : UpperAscii(s);
  }
  // A column named in a WITH query as the server's catalog would name it.
  std::string WithColumn(size_t i) const {
    return t_[i].kind == SqlToken::Word ? LowerAscii(Text(i)) : PgWord(i);
  }

  std::string PgWord(size_t i) const {
    return t_[i].kind == SqlToken::QuotedName ? QuotedAsPg(i) : Text(i);
  }

  // CREATE [OR REPLACE] [PUBLIC] SYNONYM [owner.]name FOR [owner.]object: a view of the object
  // where the name is looked for, recorded as a synonym for the dictionary.
  bool Synonym() {
    std::vector<size_t> sig;
    for (size_t j = 0; j < t_.size(); ++j)
      if (Sig(j)) sig.push_back(j);
    size_t k = 1;
    if (sig.size() > 3 && WordAt(sig[1]) == "OR" && WordAt(sig[2]) == "REPLACE") k = 3;
    const bool isPublic = k < sig.size() && WordAt(sig[k]) == "PUBLIC";
    if (isPublic) ++k;
    if (k >= sig.size() || WordAt(sig[k]) != "SYNONYM") return false;
    ++k;
    auto name = [&](size_t& at, std::string& owner, std::string& object, std::string& pg) {
      auto isName = [&](size_t j) {
        return j < sig.size() &&
               (t_[sig[j]].kind == SqlToken::Word || t_[sig[j]].kind == SqlToken::QuotedName);
      };
      if (!isName(at)) return false;
      if (at + 2 < sig.size() && Is(sig[at + 1], SqlToken::Symbol, ".") && isName(at + 2)) {
        owner = OracleWord(sig[at]);
        object = OracleWord(sig[at + 2]);
        pg = PgWord(sig[at]) + "." + PgWord(sig[at + 2]);
        at += 3;
      } else {
        object = OracleWord(sig[at]);
        pg = PgWord(sig[at]);
        at += 1;
      }
      return true;
    };
    RewrittenSql::Synonym syn;
    std::string synPg, targetPg;
    if (!name(k, syn.owner, syn.name, synPg)) return false;
    if (k >= sig.size() || WordAt(sig[k]) != "FOR") return false;
    ++k;
    if (!name(k, syn.tableOwner, syn.tableName, targetPg) || k != sig.size()) return false;
    if (isPublic) {
      syn.owner = "PUBLIC";
      synPg = "public." + Quote(PgName(syn.name), '"');
    }
    Emit("CREATE OR REPLACE VIEW " + synPg + " AS SELECT * FROM " + targetPg, t_[0].begin);
    out_.synonym = syn;
    return true;
  }

  // The arguments of the call whose '(' is at open, as token ranges.
  std::vector<std::pair<size_t, size_t>> Arguments(size_t open, size_t close) const {
    std::vector<std::pair<size_t, size_t>> args;
    size_t start = open + 1;
    int level = 0;
    for (size_t j = open + 1; j < close; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && Is(j, SqlToken::Symbol, ",")) {
        args.emplace_back(start, j);
        start = j + 1;
      }
    }
    args.emplace_back(start, close);
    return args;
  }
  // Whether the first argument of the call opened at open is a column, qualified or not.
  bool ColumnArgument(size_t open, size_t end) const {
    const size_t close = Close(open, end);
    if (close >= end) return false;
    const auto args = Arguments(open, close);
    size_t j = Next(args[0].first, args[0].second);
    for (bool name = true; j < args[0].second; j = Next(j + 1, args[0].second), name = !name) {
      if (name && t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) return false;
      if (name && t_[j].kind == SqlToken::Word &&
          (WordAt(j) == "SYSDATE" || WordAt(j) == "DATE" || WordAt(j) == "TIMESTAMP"))
        return false;
      if (!name && !Is(j, SqlToken::Symbol, ".")) return false;
    }
    return true;
  }

  // Whether the word before a name followed by "(" makes it a table's or another object's name.
  bool NamesObject(size_t before) const {
    static const char* const kWords[] = {"INTO", "TABLE", "FROM", "JOIN", "UPDATE", "REFERENCES",
                                         "ON", "USING", "VIEW", "INDEX", "EXISTS"};
    if (before == std::string::npos) return false;
    const std::string w = WordAt(before);
    for (const char* k : kWords)
      if (w == k) return true;
    return false;
  }

  // Oracle's error for a built-in called with the arguments from open on, or 0 where it takes
  // that many (or is none of these). A function of one fixed number of arguments gives
  // ORA-00909; one that takes a range, ORA-00938 below it and ORA-00939 above.
  int ArgumentCountRefused(const std::string& w, size_t open, size_t end) const {
    struct Arity {
      const char* name;
      int least, most;  // most < 0: no limit
    };
    static const Arity kArities[] = {
        {"NVL2", 3, 3},          {"CONCAT", 2, 2},         {"NULLIF", 2, 2},
        {"MONTHS_BETWEEN", 2, 2}, {"ADD_MONTHS", 2, 2},    {"LAST_DAY", 1, 1},
        {"NEXT_DAY", 2, 2},      {"UPPER", 1, 1},          {"LOWER", 1, 1},
        {"INITCAP", 1, 1},       {"LENGTH", 1, 1},         {"LENGTHB", 1, 1},
        {"LENGTHC", 1, 1},       {"ASCII", 1, 1},          {"ABS", 1, 1},
        {"SIGN", 1, 1},          {"SQRT", 1, 1},           {"EXP", 1, 1},
        {"LN", 1, 1},            {"LOG", 2, 2},            {"POWER", 2, 2},
        {"MOD", 2, 2},           {"REMAINDER", 2, 2},      {"CEIL", 1, 1},
        {"FLOOR", 1, 1},         {"NANVL", 2, 2},          {"BITAND", 2, 2},
        {"SOUNDEX", 1, 1},       {"ATAN2", 2, 2},          {"LNNVL", 1, 1},
        {"VSIZE", 1, 1},         {"WIDTH_BUCKET", 4, 4},   {"SUBSTR", 2, 3},
        {"SUBSTRB", 2, 3},       {"INSTR", 2, 4},          {"INSTRB", 2, 4},
        {"LPAD", 2, 3},          {"RPAD", 2, 3},           {"LTRIM", 1, 2},
        {"RTRIM", 1, 2},         {"ROUND", 1, 2},          {"TRUNC", 1, 2},
        {"TO_CHAR", 1, 3},       {"TO_DATE", 1, 3},        {"TO_NUMBER", 1, 3},
        {"DECODE", 3, 255},      {"COALESCE", 2, -1},      {"REPLACE", 2, 3},
        {"TRANSLATE", 3, 3},     {"REGEXP_SUBSTR", 2, 6},  {"REGEXP_INSTR", 2, 7},
        {"REGEXP_REPLACE", 2, 6}, {"REGEXP_COUNT", 2, 4},  {"REGEXP_LIKE", 2, 3},
        {"GREATEST", 1, -1},     {"LEAST", 1, -1},         {"ORA_HASH", 1, 3},
    };
    const Arity* arity = nullptr;
    for (const Arity& a : kArities)
      if (w == a.name) arity = &a;
    if (arity == nullptr) return 0;
    const size_t close = Close(open, end);
    if (close >= end) return 0;
    // TRANSLATE … USING is a conversion of one argument.
    if (w == "TRANSLATE" && OwnLevelWord(open + 1, close, "USING") < close) return 0;
    const int count = Next(open + 1, close) >= close
                          ? 0
                          : static_cast<int>(Arguments(open, close).size());
    if (count >= arity->least && (arity->most < 0 || count <= arity->most)) return 0;
    if (arity->least == arity->most) return 909;
    return count < arity->least ? 938 : 939;
  }

  // One argument in parentheses of its own.
  void Argument(const std::pair<size_t, size_t>& arg, size_t close, int depth) {
    Emit("(", t_[arg.first < close ? arg.first : close].begin);
    Range(arg.first, arg.second, depth + 1);
    Emit(")", t_[std::min(arg.second, t_.size() - 1)].begin);
  }

  // A number or a text literal that stands alone as an item of GROUP BY.
  bool GroupByItem(size_t i) const {
    const size_t next = Next(i + 1, t_.size());
    if (next < t_.size() && !Is(next, SqlToken::Symbol, ",") && !Is(next, SqlToken::Symbol, ")") &&
        !(t_[next].kind == SqlToken::Word && (ClauseWord(WordAt(next)) || WordAt(next) == "HAVING")))
      return false;
    size_t p = Prev(i);
    if (p == std::string::npos || (WordAt(p) != "BY" && !Is(p, SqlToken::Symbol, ",")))
      return false;
    int level = 0;
    for (; p != std::string::npos; p = Prev(p)) {
      if (Is(p, SqlToken::Symbol, ")")) ++level;
      if (Is(p, SqlToken::Symbol, "(") && level-- == 0) return false;
      if (level != 0 || t_[p].kind != SqlToken::Word) continue;
      const std::string w = WordAt(p);
      if (w == "BY") {
        const size_t g = Prev(p);
        return g != std::string::npos && WordAt(g) == "GROUP";
      }
      if (ClauseWord(w) || w == "SELECT" || w == "FROM") return false;
    }
    return false;
  }

  // EXTRACT(field FROM e): a function of the compatibility schema, which also takes the number
  // of days a difference of timestamps gives here. The last token used, or 0.
  size_t Extract(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const size_t field = Next(open + 1, close);
    const size_t from = Next(field + 1, close);
    if (close >= end || field >= close || t_[field].kind != SqlToken::Word ||
        WordAt(from) != "FROM")
      return 0;
    // the zone's region and abbreviation are text
    const std::string part = LowerAscii(Text(field));
    // A DATE keeps no time of day to Oracle's EXTRACT, nor a zone.
    if ((part == "hour" || part == "minute" || part == "second" ||
         part.rfind("timezone_", 0) == 0) &&
        failed_.text.empty() && PlainDate(from + 1, close) && !IntervalMoved(from + 1, close))
      failed_ = {30076, "invalid extract field for extract source", t_[field].begin};
    // An interval literal has the fields of its own kind only.
    if (const size_t source = Next(from + 1, close);
        failed_.text.empty() && source < close && WordAt(source) == "INTERVAL") {
      const size_t literal = Next(source + 1, close);
      size_t k = literal < close && t_[literal].kind == SqlToken::String ? Next(literal + 1, close)
                                                                          : close;
      const std::string unit = k < close ? WordAt(k) : std::string();
      const bool monthKind = unit == "YEAR" || unit == "MONTH";
      // past the unit, its precision and a TO part, nothing else may follow
      for (int part2 = 0; k < close && part2 < 2; ++part2) {
        k = Next(k + 1, close);
        if (k < close && Is(k, SqlToken::Symbol, "(")) k = Next(Close(k, close) + 1, close);
        if (k < close && WordAt(k) == "TO") k = Next(k + 1, close);
        else break;
      }
      const bool dayField = part == "day" || part == "hour" || part == "minute" || part == "second";
      const bool monthField = part == "year" || part == "month";
      if (!unit.empty() && k >= close && ((monthKind && dayField) || (!monthKind && monthField)))
        failed_ = {30076, "invalid extract field for extract source", t_[field].begin};
    }
    const bool zoneText = part == "timezone_region" || part == "timezone_abbr";
    Emit(std::string(zoneText ? "qoci.zone_extract('" : "qoci.ora_extract('") + part + "', ",
         t_[name].begin);
    openers_.push_back("EXTRACT");
    Range(from + 1, close, depth + 1);
    openers_.pop_back();
    Emit(")", t_[close].begin);
    return close;
  }

  // CAST(e AS VARCHAR2(n)) and the other text types: e written as Oracle writes it as text
  // (numbers without trailing zeros, dates by the session's format). The last token used, or 0.
  size_t CastToText(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const size_t as = OwnLevelWord(open + 1, close, "AS");
    if (close >= end || as >= close) return 0;
    const std::string type = WordAt(Next(as + 1, close));
    if (type != "VARCHAR2" && type != "VARCHAR" && type != "CHAR" && type != "NVARCHAR2" &&
        type != "NCHAR")
      return 0;
    // A text literal longer than the type is refused as Oracle refuses it; a column's value
    // is cut. The length counts bytes, or characters where the type says CHAR or is national.
    const size_t literal = Next(open + 1, as);
    const size_t paren = Next(Next(as + 1, close) + 1, close);
    const size_t size = Next(paren + 1, close);
    if (literal < as && t_[literal].kind == SqlToken::String && Next(literal + 1, as) == as &&
        Is(paren, SqlToken::Symbol, "(") && size < close && t_[size].kind == SqlToken::Number) {
      const std::string value = Unquoted(Text(literal));
      const bool chars = type[0] == 'N' || WordAt(Next(size + 1, close)) == "CHAR";
      size_t length = 0;
      for (unsigned char c : value) length += chars && (c & 0xC0) == 0x80 ? 0 : 1;
      if (length > static_cast<size_t>(std::atol(Text(size).c_str()))) {
        failed_ = {25137, "Data value out of range", t_[literal].begin};
        return end - 1;
      }
    }
    Emit("CAST(qoci.ora_text(", t_[name].begin);
    openers_.push_back("CAST");
    Range(open + 1, as, depth + 1);
    Emit(") ", t_[as].begin);
    // In a recursive WITH the server wants the recursive rows' text (of any length) to have the
    // anchor's very type, which Oracle takes from this CAST.
    if (recursiveWith_)
      Emit("AS text", t_[as].begin);
    else
      Range(as, close, depth + 1);
    openers_.pop_back();
    Emit(")", t_[close].begin);
    return close;
  }

  // Oracle's set operators are of one precedence, read from left to right, where the server's
  // INTERSECT binds tighter: what comes before an INTERSECT that follows a UNION or MINUS of its
  // query goes in parentheses.
  void SetOperatorsInOrder() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (WordAt(i) != "INTERSECT") continue;
      int level = 0;
      bool earlier = false;
      size_t start = std::string::npos;
      for (size_t p = Prev(i); p != std::string::npos; p = Prev(p)) {
        if (Is(p, SqlToken::Symbol, ")")) {
          ++level;
          continue;
        }
        if (Is(p, SqlToken::Symbol, "(")) {
          if (level == 0) break;
          // an operand in parentheses of its own
          if (--level == 0) {
            const size_t q = Prev(p);
            const std::string w = q == std::string::npos ? "" : WordAt(q);
            if (q == std::string::npos || Is(q, SqlToken::Symbol, "(") || w == "UNION" ||
                w == "ALL" || w == "MINUS" || w == "EXCEPT" || w == "INTERSECT")
              start = p;
          }
          continue;
        }
        if (level != 0) continue;
        const std::string w = WordAt(p);
        if (w == "UNION" || w == "MINUS" || w == "EXCEPT") earlier = true;
        if (w == "SELECT") start = p;
      }
      if (!earlier || start == std::string::npos) continue;
      before_[start] += "(";
      before_[i] = ")" + before_[i];
    }
  }

  // Whether the range is one number literal, signed or not.
  bool NumberLiteral(size_t from, size_t to) const {
    size_t j = Next(from, to);
    if (j < to && (Is(j, SqlToken::Symbol, "-") || Is(j, SqlToken::Symbol, "+"))) j = Next(j + 1, to);
    return j < to && t_[j].kind == SqlToken::Number && Next(j + 1, to) == to;
  }

  // FIRST_VALUE, LAST_VALUE, LAG and LEAD with IGNORE NULLS (inside the parentheses or after
  // them): aggregates of the compatibility schema that keep the first or last value present,
  // over the window's frame, or over the rows before (after) the row for LAG (LEAD). RESPECT
  // NULLS is the default. The last token used, or 0.
  size_t IgnoreNulls(size_t name, size_t open, size_t end, int depth) {
    const std::string w = WordAt(name);
    const size_t close = Close(open, end);
    if (close >= end) return 0;
    size_t inside = std::string::npos;
    for (size_t j = open + 1, level = 0; j < close; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && (WordAt(j) == "IGNORE" || WordAt(j) == "RESPECT") &&
          WordAt(Next(j + 1, close)) == "NULLS")
        inside = j;
    }
    size_t outside = Next(close + 1, end);
    // NTH_VALUE … FROM FIRST counts from the frame's start, as the server does.
    const size_t from = WordAt(outside) == "FROM" ? outside : end;
    if (from < end) {
      if (WordAt(Next(from + 1, end)) == "LAST") {
        // The n-th from the frame's end: of the frame's values gathered in its order.
        size_t over = Next(Next(from + 1, end) + 1, end);
        bool ignore = inside != std::string::npos && WordAt(inside) == "IGNORE";
        if ((WordAt(over) == "IGNORE" || WordAt(over) == "RESPECT") &&
            WordAt(Next(over + 1, end)) == "NULLS") {
          ignore = WordAt(over) == "IGNORE";
          over = Next(Next(over + 1, end) + 1, end);
        }
        auto args = Arguments(open, close);
        if (inside != std::string::npos) args.back().second = inside;
        const size_t overOpen = Next(over + 1, end);
        if (WordAt(over) != "OVER" || !Is(overOpen, SqlToken::Symbol, "(") ||
            Close(overOpen, end) >= end || args.size() != 2) {
          failed_ = {kOraUnimplementedCode, "unimplemented feature: NTH_VALUE … FROM LAST",
                     t_[from].begin};
          return close;
        }
        const size_t overClose = Close(overOpen, end);
        Emit("qoci.nth_present(-(", t_[name].begin);
        Range(args[1].first, args[1].second, depth + 1);
        Emit("), pg_catalog.array_agg(", t_[name].begin);
        Range(args[0].first, args[0].second, depth + 1);
        Emit(")", t_[close].begin);
        if (ignore) {
          Emit(" FILTER (WHERE (", t_[close].begin);
          Range(args[0].first, args[0].second, depth + 1);
          Emit(") IS NOT NULL)", t_[close].begin);
        }
        Emit(" OVER (", t_[overOpen].begin);
        Range(overOpen + 1, overClose, depth + 1);
        Emit("))", t_[overClose].begin);
        return overClose;
      }
      outside = Next(Next(from + 1, end) + 1, end);
    }
    const bool after = (WordAt(outside) == "IGNORE" || WordAt(outside) == "RESPECT") &&
                       WordAt(Next(outside + 1, end)) == "NULLS";
    if (inside == std::string::npos && !after && from < end) {
      Emit(Text(name) + "(", t_[name].begin);
      Range(open + 1, close, depth + 1);
      Emit(")", t_[close].begin);
      return Next(from + 1, end);
    }
    if (inside == std::string::npos && !after) return 0;
    const size_t word = after ? outside : inside;
    const size_t last = after ? Next(outside + 1, end) : close;
    auto args = Arguments(open, close);
    if (!after) args.back().second = inside;
    auto arguments = [&](size_t from) {
      for (size_t k = from; k < args.size(); ++k) {
        if (k > from) Emit(", ", t_[args[k].first].begin);
        Range(args[k].first, args[k].second, depth + 1);
      }
    };
    if (WordAt(word) == "RESPECT") {
      Emit(Text(name) + "(", t_[name].begin);
      arguments(0);
      Emit(")", t_[close].begin);
      return last;
    }
    if (w == "FIRST_VALUE" || w == "LAST_VALUE") {
      Emit(w == "FIRST_VALUE" ? "qoci.first_value_present(" : "qoci.last_value_present(",
           t_[name].begin);
      Range(args[0].first, args[0].second, depth + 1);
      Emit(")", t_[close].begin);
      return last;
    }
    const size_t over = Next(last + 1, end);
    const size_t overOpen = Next(over + 1, end);
    // The n-th of the values present in a window, up to the window's own clauses.
    const auto nthPresent = [&](const char* call) {
      Emit(call, t_[name].begin);
      Range(args[1].first, args[1].second, depth + 1);
      Emit("), pg_catalog.array_agg(", t_[name].begin);
      Range(args[0].first, args[0].second, depth + 1);
      Emit(") FILTER (WHERE (", t_[name].begin);
      Range(args[0].first, args[0].second, depth + 1);
      Emit(") IS NOT NULL) OVER (", t_[close].begin);
    };
    if (w == "NTH_VALUE" && args.size() == 2 && WordAt(over) == "OVER" &&
        Is(overOpen, SqlToken::Symbol, "(") && Close(overOpen, end) < end) {
      // Within the row's frame.
      const size_t overClose = Close(overOpen, end);
      nthPresent("qoci.nth_present((");
      Range(overOpen + 1, overClose, depth + 1);
      Emit("))", t_[overClose].begin);
      return overClose;
    }
    if (w == "NTH_VALUE" || WordAt(over) != "OVER" || !Is(overOpen, SqlToken::Symbol, "(") ||
        args.size() > 3) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: " + w + " … IGNORE NULLS",
                 t_[name].begin};
      return close;
    }
    const size_t overClose = Close(overOpen, end);
    if (overClose >= end) return close;
    // One row back or ahead: the last (first) value present; n rows: the n-th of the values
    // present, counted from the row.
    const bool one = args.size() < 2 || (NumberLiteral(args[1].first, args[1].second) &&
                                         quarnel::cnum::ToDouble(Text(Next(args[1].first, args[1].second))) == 1);
    if (args.size() == 3) Emit("coalesce(", t_[name].begin);
    if (one) {
      Emit(w == "LAG" ? "qoci.last_value_present(" : "qoci.first_value_present(", t_[name].begin);
      Range(args[0].first, args[0].second, depth + 1);
      Emit(") OVER (", t_[close].begin);
    } else {
      nthPresent(w == "LAG" ? "qoci.nth_present(-(" : "qoci.nth_present((");
    }
    Range(overOpen + 1, overClose, depth + 1);
    Emit(w == "LAG" ? " ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING)"
                    : " ROWS BETWEEN 1 FOLLOWING AND UNBOUNDED FOLLOWING)",
         t_[overClose].begin);
    if (!one) Emit(")", t_[overClose].begin);
    if (args.size() == 3) {
      Emit(", ", t_[args[2].first].begin);
      Range(args[2].first, args[2].second, depth + 1);
      Emit(")", t_[overClose].begin);
    }
    return overClose;
  }

  // SYS.ODCINUMBERLIST(…), SYS.ODCIVARCHAR2LIST(…) and SYS.ODCIDATELIST(…): arrays of their
  // values. The last token used, or 0.
  size_t OdciList(size_t sys, size_t end, int depth) {
    const size_t name = Next(Next(sys + 1, end) + 1, end);
    const size_t open = Next(name + 1, end);
    const std::string w = WordAt(name);
    const char* type = w == "ODCINUMBERLIST"     ? "numeric"
                       : w == "ODCIVARCHAR2LIST" ? "text"
                       : w == "ODCIDATELIST"     ? "timestamp(0)"
                                                 : nullptr;
    if (type == nullptr || !Is(open, SqlToken::Symbol, "(")) return 0;
    const size_t close = Close(open, end);
    if (close >= end) return 0;
    if (Next(open + 1, close) >= close) {
      Emit(std::string("'{}'::") + type + "[]", t_[sys].begin);
    } else {
      Emit("ARRAY[", t_[sys].begin);
      Range(open + 1, close, depth + 1);
      Emit(std::string("]::") + type + "[]", t_[close].begin);
    }
    return close;
  }

  // TABLE(collection) in FROM: a row per element, its value as COLUMN_VALUE.
  size_t CollectionTable(size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    if (close >= end) return open;
    Emit("(SELECT pg_catalog.unnest(", t_[open].begin);
    Range(open + 1, close, depth + 1);
    Emit(") AS column_value)", t_[close].begin);
    const size_t alias = Next(close + 1, end);
    const bool named = alias < end && (t_[alias].kind == SqlToken::QuotedName ||
                                       (t_[alias].kind == SqlToken::Word &&
                                        !ClauseWord(WordAt(alias)) && WordAt(alias) != "ON" &&
                                        WordAt(alias) != "CROSS" && WordAt(alias) != "OUTER"));
    if (!named) Emit(" qoci_t" + std::to_string(++aliases_), t_[close].end);
    return close;
  }

  // PERCENTILE_CONT and PERCENTILE_DISC (p) WITHIN GROUP (ORDER BY e [ASC|DESC]) OVER
  // (PARTITION BY …): the server has no such window; the partition's values go to a function
  // that finds the percentile. The last token used, or 0 for the aggregate.
  size_t PercentileOver(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const size_t within = Next(close + 1, end), group = Next(within + 1, end);
    const size_t paren = Next(group + 1, end), order = Next(paren + 1, end);
    if (close >= end || WordAt(within) != "WITHIN" || !Is(paren, SqlToken::Symbol, "(") ||
        WordAt(order) != "ORDER")
      return 0;
    const size_t orderClose = Close(paren, end);
    const size_t over = Next(orderClose + 1, end), overOpen = Next(over + 1, end);
    if (orderClose >= end || WordAt(over) != "OVER") return 0;
    const size_t overClose = Close(overOpen, end);
    size_t last = Prev(orderClose);
    const bool descending = WordAt(last) == "DESC";
    if (WordAt(last) == "DESC" || WordAt(last) == "ASC") last = Prev(last);
    const size_t first = Next(Next(order + 1, end) + 1, end);  // after ORDER BY
    if (!Is(overOpen, SqlToken::Symbol, "(") || overClose >= end || first > last) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: " + WordAt(name) + " … OVER",
                 t_[name].begin};
      return close;
    }
    Emit(WordAt(name) == "PERCENTILE_CONT" ? "qoci.percentile_cont_of(" : "qoci.percentile_disc_of(",
         t_[name].begin);
    Range(open + 1, close, depth + 1);
    Emit(", pg_catalog.array_agg(", t_[close].begin);
    Range(first, last + 1, depth + 1);
    Emit(") OVER (", t_[over].begin);
    Range(overOpen + 1, overClose, depth + 1);
    Emit(std::string("), ") + (descending ? "true" : "false") + ")", t_[overClose].begin);
    return overClose;
  }

  // CROSS APPLY and OUTER APPLY: lateral joins, the outer one kept for rows without a match.
  // The last token used.
  size_t Apply(size_t i, size_t apply, size_t end) {
    const bool outer = WordAt(i) == "OUTER";
    Emit(outer ? "LEFT JOIN LATERAL" : "CROSS JOIN LATERAL", t_[i].begin);
    size_t item = Next(apply + 1, end);
    size_t last = item;
    bool named = false;
    if (Is(item, SqlToken::Symbol, "(")) {
      last = Close(item, end);
    } else {
      while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) last = Next(Next(last + 1, end) + 1, end);
      if (Is(Next(last + 1, end), SqlToken::Symbol, "(")) last = Close(Next(last + 1, end), end);
      named = true;
    }
    const size_t alias = Next(last + 1, end);
    if (alias < end && (t_[alias].kind == SqlToken::QuotedName ||
                        (t_[alias].kind == SqlToken::Word && !ClauseWord(WordAt(alias)) &&
                         WordAt(alias) != "OUTER" && WordAt(alias) != "ON"))) {
      last = alias;
      named = true;
    }
    if (last >= end) return apply;
    std::string tail = named ? "" : " qoci_a" + std::to_string(++aliases_);
    if (outer) tail += " ON TRUE";
    if (!tail.empty()) after_[last] += tail;
    return apply;
  }

  // op ANY (a, b, …) and ALL (…) over a list: the server takes a list as an array.
  size_t ListComparison(size_t i, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const size_t first = Next(open + 1, close);
    const size_t before = Prev(i);
    if (close >= end || first >= close || WordAt(first) == "SELECT" || WordAt(first) == "WITH" ||
        before == std::string::npos || t_[before].kind != SqlToken::Symbol)
      return 0;
    if (Is(first, SqlToken::Symbol, "(") && Close(first, close) + 1 >= close) {
      const size_t inner = Next(first + 1, close);
      if (WordAt(inner) == "SELECT" || WordAt(inner) == "WITH") return 0;
    }
    Emit(Text(i) + " (ARRAY[", t_[i].begin);
    Range(open + 1, close, depth + 1);
    Emit("])", t_[close].begin);
    return close;
  }

  // WITH whose queries name themselves: Oracle's recursive subquery factoring, which the server
  // wants marked RECURSIVE; a CYCLE clause gets the path column the server asks for. True when
  // the WITH was written.
  bool RecursiveWith(size_t i, size_t end) {
    bool recursive = false;
    size_t j = Next(i + 1, end);
    if (WordAt(j) == "RECURSIVE") return false;
    std::vector<size_t> cycles;
    while (j < end && (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName)) {
      const std::string name = t_[j].kind == SqlToken::Word ? WordAt(j) : Text(j);
      size_t k = Next(j + 1, end);
      const size_t list = Is(k, SqlToken::Symbol, "(") ? k : end;
      if (list < end) k = Next(Close(k, end) + 1, end);
      if (WordAt(k) != "AS") return false;
      const size_t open = Next(k + 1, end);
      if (!Is(open, SqlToken::Symbol, "(")) return false;
      const size_t close = Close(open, end);
      bool self = false;
      for (size_t m = open + 1; m < close; ++m)
        if ((t_[m].kind == SqlToken::Word && WordAt(m) == name) ||
            (t_[m].kind == SqlToken::QuotedName && Text(m) == name))
          self = true;
      recursive = recursive || self;
      if (!WithColumns(j, list, open, close, self)) return false;
      k = Next(close + 1, end);
      // SEARCH … SET c and CYCLE … SET c TO v DEFAULT d [USING p] follow the query.
      while (WordAt(k) == "SEARCH" || WordAt(k) == "CYCLE") {
        const bool cycle = WordAt(k) == "CYCLE";
        size_t m = k;
        while (m < end && WordAt(m) != "SET") m = Next(m + 1, end);
        m = Next(m + 1, end);  // the column set
        if (cycle) {
          size_t d = m;
          while (d < end && WordAt(d) != "DEFAULT") d = Next(d + 1, end);
          m = Next(d + 1, end);  // the default value
          if (WordAt(Next(m + 1, end)) != "USING") cycles.push_back(m);
        }
        k = Next(m + 1, end);
      }
      if (!Is(k, SqlToken::Symbol, ",")) break;
      j = Next(k + 1, end);
    }
    if (!recursive) return false;
    recursiveWith_ = true;
    Emit("WITH RECURSIVE", t_[i].begin);
    for (size_t c : cycles) after_[c] += " USING qoci_cycle_path" + std::to_string(++aliases_);
    return true;
  }

  // The entry of WITH named at name, its column list at list (end when none) and its query in
  // open..close: a query that reads itself needs the list, and the list names each column of
  // the query. A DATE or NUMBER column of a query that reads itself keeps its own type in every
  // branch, where the server would give the first a date and the others a timestamp. False
  // with the error when the entry is refused.
  bool WithColumns(size_t name, size_t list, size_t open, size_t close, bool self) {
    const size_t end = t_.size();
    if (list >= end) {
      if (!self) return true;
      failed_ = {32039, "recursive WITH clause must have column alias list", t_[name].begin};
      return false;
    }
    const size_t select = Next(open + 1, close);
    if (WordAt(select) != "SELECT") return true;
    const auto names = Arguments(list, Close(list, end));
    const auto items = SelectItems(select, close);
    for (const auto& item : items)
      if (Is(Prev(item.second + 1), SqlToken::Symbol, "*")) return true;
    if (items.size() != names.size()) {
      failed_ = {32038,
                 "number of WITH clause column names does not match number of elements in "
                 "select list",
                 t_[list].begin};
      return false;
    }
    if (!self) return true;
    if (WordAt(Next(close + 1, end)) == "SEARCH") return true;
    // the first query of each branch of the UNION ALL
    std::vector<size_t> branches{select};
    for (size_t k = select, level = 0; k < close; k = Next(k + 1, close)) {
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")")) --level;
      if (level != 0 || WordAt(k) != "UNION") continue;
      size_t next = Next(k + 1, close);
      if (WordAt(next) == "ALL") next = Next(next + 1, close);
      if (WordAt(next) != "SELECT") return true;
      branches.push_back(next);
    }
    std::vector<std::vector<std::pair<size_t, size_t>>> lists;
    for (size_t b : branches) {
      lists.push_back(SelectItems(b, close));
      if (lists.back().size() != items.size()) return true;
    }
    // The server wants one type for a column in every branch. A number keeps NUMBER's type,
    // where the server would give an integer literal of the anchor one type and the arithmetic
    // of the other branches another; a VARCHAR2 column of the first query sets the column's
    // length for the recursive rows: all go as text, the recursive ones checked against it.
    for (size_t n = 0; n < items.size(); ++n) {
      size_t itemEnd = items[n].first;
      const Kind kind = KindOf(items[n].first, items[n].second + 1, true, &itemEnd);
      const size_t last = ColumnNameEnd(items[n].first, close);
      const std::string type = last == std::string::npos || last != Prev(itemEnd)
                                   ? std::string()
                                   : ColumnTypeAt(items[n].first, last);
      std::string first = "CAST((", firstEnd, other = "CAST((", otherEnd;
      if (type.rfind("character varying(", 0) == 0) {
        firstEnd = ") AS text)";
        other = "qoci.recursive_text((";
        otherEnd = ")::text, " + type.substr(18, type.size() - 19) + ")";
      } else if (kind == Kind::Date || kind == Kind::Number) {
        firstEnd = otherEnd = kind == Kind::Date ? ") AS timestamp(0))" : ") AS numeric)";
      } else {
        continue;
      }
      for (size_t b = 0; b < lists.size(); ++b) {
        size_t exprEnd = lists[b][n].first;
        KindOf(lists[b][n].first, lists[b][n].second + 1, true, &exprEnd);
        const size_t exprLast = Prev(exprEnd);
        if (exprLast == std::string::npos || exprLast < lists[b][n].first) continue;
        before_[lists[b][n].first] += b == 0 ? first : other;
        after_[exprLast] = (b == 0 ? firstEnd : otherEnd) + after_[exprLast];
      }
    }
    return true;
  }

  // The WITH entries of a recursive WITH when one has a SEARCH clause, written after "WITH
  // RECURSIVE": the searched query gets a column that ranks each level's rows in the SEARCH
  // order (the server's own SEARCH sorts ascending only), the server searches by that rank, and
  // an entry of the query's name numbers the rows 1, 2, … in the search order as the SET column.
  // The last token written, or 0 when no entry has SEARCH.
  size_t SearchedWith(size_t i, size_t end, int depth) {
    struct Entry {
      size_t name, columns, open, close, search = 0, searchEnd = 0, last;
    };
    std::vector<Entry> entries;
    size_t j = Next(i + 1, end);
    bool searched = false;
    while (j < end) {
      Entry e{j, end, 0, 0, 0, 0, 0};
      size_t k = Next(j + 1, end);
      if (Is(k, SqlToken::Symbol, "(")) {
        e.columns = k;
        k = Next(Close(k, end) + 1, end);
      }
      if (WordAt(k) != "AS") return 0;
      e.open = Next(k + 1, end);
      e.close = Close(e.open, end);
      e.last = e.close;
      k = Next(e.close + 1, end);
      while (WordAt(k) == "SEARCH" || WordAt(k) == "CYCLE") {
        const bool cycle = WordAt(k) == "CYCLE";
        size_t m = k;
        while (m < end && WordAt(m) != "SET") m = Next(m + 1, end);
        m = Next(m + 1, end);
        if (cycle) {
          while (m < end && WordAt(m) != "DEFAULT") m = Next(m + 1, end);
          m = Next(m + 1, end);
        } else {
          e.search = k;
          e.searchEnd = m;
          searched = true;
        }
        e.last = m;
        k = Next(m + 1, end);
      }
      entries.push_back(e);
      if (!Is(k, SqlToken::Symbol, ",")) break;
      j = Next(k + 1, end);
    }
    if (!searched) return 0;
    auto refuse = [&](size_t at) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: this SEARCH clause", t_[at].begin};
      return entries.back().last;
    };
    for (size_t n = 0; n < entries.size(); ++n) {
      const Entry& e = entries[n];
      if (n) Emit(",", t_[e.name].begin);
      Emit(" ", t_[e.name].begin);
      if (e.search == 0) {
        Range(e.name, e.last + 1, depth);
        continue;
      }
      if (e.columns >= end) return refuse(e.search);
      const std::string name = Text(e.name), inner = "qoci_search" + std::to_string(++aliases_);
      std::vector<std::string> columns;
      for (const auto& c : Arguments(e.columns, Close(e.columns, end)))
        columns.push_back(UpperAscii(Text(Next(c.first, c.second))));
      // SEARCH DEPTH|BREADTH FIRST BY c [ASC|DESC] [NULLS FIRST|LAST], … SET s
      const size_t kind = Next(e.search + 1, end), by = Next(Next(kind + 1, end) + 1, end);
      size_t set = by;
      while (set < e.searchEnd && WordAt(set) != "SET") set = Next(set + 1, end);
      std::vector<std::pair<size_t, std::pair<size_t, size_t>>> keys;  // column, direction
      for (const auto& item : Arguments(by, set)) {
        const size_t c = Next(item.first, item.second);
        const auto at = std::find(columns.begin(), columns.end(), UpperAscii(Text(c)));
        if (at == columns.end()) return refuse(c);
        keys.push_back(
            {static_cast<size_t>(at - columns.begin()), {Next(c + 1, end), item.second}});
      }
      Emit(inner + " ", t_[e.name].begin);
      Range(e.columns, Close(e.columns, end), depth);
      Emit(", qoci_rank) AS (", t_[e.open].begin);
      // each query of the UNION ALL: its select list, the rank, the rest
      size_t b = e.open + 1;
      while (b < e.close) {
        size_t stop = b, from = e.close;
        int level = 0;
        for (; stop < e.close; ++stop) {
          if (Is(stop, SqlToken::Symbol, "(")) ++level;
          if (Is(stop, SqlToken::Symbol, ")")) --level;
          if (level == 0 && WordAt(stop) == "FROM" && from == e.close) from = stop;
          if (level == 0 && WordAt(stop) == "UNION") break;
        }
        const size_t select = Next(b, e.close);
        if (WordAt(select) != "SELECT" || from >= stop) return refuse(select);
        const auto items = Arguments(select, from);
        if (items.size() != columns.size()) return refuse(select);
        Range(b, from, depth + 1);
        Emit(", row_number() OVER (ORDER BY ", t_[from].begin);
        for (size_t q = 0; q < keys.size(); ++q) {
          if (q) Emit(", ", t_[from].begin);
          // the item without its alias
          auto [first, last] = items[keys[q].first];
          const size_t tail = Prev(last), before = tail == std::string::npos ? tail : Prev(tail);
          if (tail != std::string::npos && before != std::string::npos && before >= first &&
              t_[tail].kind == SqlToken::Word &&
              (WordAt(before) == "AS" || t_[before].kind != SqlToken::Symbol))
            last = WordAt(before) == "AS" ? before : tail;
          Emit("(", t_[from].begin);
          Range(first, last, depth + 1);
          Emit(") ", t_[from].begin);
          Range(keys[q].second.first, keys[q].second.second, depth + 1);
        }
        Emit(") ", t_[from].begin);
        // the query's own name in its recursive member is the inner query's, under that name
        size_t done = from;
        for (size_t m = from; m < stop; ++m) {
          if (t_[m].kind != SqlToken::Word || UpperAscii(Text(m)) != UpperAscii(name) ||
              Is(Next(m + 1, end), SqlToken::Symbol, "."))
            continue;
          Range(done, m, depth + 1);
          const size_t alias = Next(m + 1, end);
          const bool aliased = t_[alias].kind == SqlToken::Word && !ClauseWord(WordAt(alias)) &&
                               WordAt(alias) != "ON" && WordAt(alias) != "JOIN" &&
                               WordAt(alias) != "INNER" && WordAt(alias) != "LEFT" &&
                               WordAt(alias) != "CROSS" && WordAt(alias) != "USING";
          Emit(" " + inner + (aliased ? " " : " " + name + " "), t_[m].begin);
          done = m + 1;
        }
        Range(done, stop, depth + 1);
        if (stop >= e.close) break;
        Range(stop, Next(Next(stop + 1, end) + 1, end), depth + 1);  // UNION ALL
        b = Next(Next(stop + 1, end) + 1, end);
      }
      Emit(") SEARCH " + WordAt(kind) + " FIRST BY qoci_rank SET qoci_order", t_[e.search].begin);
      // a CYCLE clause of the query, and the name of its mark column
      std::string mark;
      for (size_t m = Next(e.searchEnd + 1, end); m <= e.last && m < end; m = Next(m + 1, end))
        if (WordAt(m) == "CYCLE") {
          size_t c = m;
          while (c < e.last && WordAt(c) != "SET") c = Next(c + 1, end);
          mark = Text(Next(c + 1, end));
          Emit(" ", t_[m].begin);
          Range(m, e.last + 1, depth);
          break;
        }
      std::string list;
      for (size_t c = 0; c < columns.size(); ++c)
        list +=
            (c ? ", " : "") + Text(Next(Arguments(e.columns, Close(e.columns, end))[c].first, end));
      if (!mark.empty()) list += ", " + mark;
      Emit(", " + name + " (" + list + ", " + Text(set + 1 < end ? Next(set + 1, end) : set) +
               ") AS (SELECT " + list + ", row_number() OVER (ORDER BY qoci_order) FROM " + inner +
               ")",
           t_[e.search].begin);
    }
    return entries.back().last;
  }

  // OFFSET n ROWS and FETCH FIRST n ROWS with an expression for n, which the server wants in
  // parentheses. The last token used, or 0.
  size_t RowCountExpression(size_t i, size_t end, int depth) {
    size_t first = Next(i + 1, end);
    if (WordAt(i) == "FETCH") {
      if (WordAt(first) != "FIRST" && WordAt(first) != "NEXT") return 0;
      first = Next(first + 1, end);
    }
    size_t rows = first;
    while (rows < end && WordAt(rows) != "ROWS" && WordAt(rows) != "ROW") {
      if (Is(rows, SqlToken::Symbol, "(")) rows = Close(rows, end);
      if (rows >= end || ClauseWord(WordAt(rows)) || WordAt(rows) == "PERCENT" ||
          WordAt(rows) == "FETCH")
        return 0;
      rows = Next(rows + 1, end);
    }
    if (rows >= end || rows == first || Next(first + 1, end) == rows) return 0;  // one token
    Emit(Text(i) + (WordAt(i) == "FETCH" ? " " + Text(Next(i + 1, end)) : "") + " (",
         t_[i].begin);
    Range(first, rows, depth + 1);
    Emit(") ", t_[rows].begin);
    return Prev(rows);
  }

  // FETCH FIRST n PERCENT ROWS: the share of the query's rows, counted by the query itself.
  // The last token used, or 0.
  size_t FetchPercent(size_t fetch, size_t end, int depth) {
    const size_t first = Next(fetch + 1, end);
    if (WordAt(first) != "FIRST" && WordAt(first) != "NEXT") return 0;
    size_t percent = Next(first + 1, end);
    const size_t from = percent;
    while (percent < end && WordAt(percent) != "PERCENT" && WordAt(percent) != "ROWS" &&
           WordAt(percent) != "ROW") {
      if (Is(percent, SqlToken::Symbol, "(")) percent = Close(percent, end);
      percent = Next(percent + 1, end);
    }
    if (WordAt(percent) != "PERCENT") return 0;
    // The query this FETCH ends: from the '(' around it, or the statement's start.
    size_t start = 0;
    int level = 0;
    for (size_t p = Prev(fetch); p != std::string::npos; p = Prev(p)) {
      if (Is(p, SqlToken::Symbol, ")")) ++level;
      if (Is(p, SqlToken::Symbol, "(") && level-- == 0) {
        start = p + 1;
        break;
      }
    }
    Emit("FETCH FIRST (SELECT pg_catalog.ceil(count(*) * (", t_[fetch].begin);
    Range(from, percent, depth + 1);
    Emit(") / 100.0)::bigint FROM (", t_[percent].begin);
    Range(start, fetch, depth + 1);
    Emit(") qoci_p" + std::to_string(++aliases_) + ")", t_[percent].begin);
    return percent;
  }

  // NATURAL [type] JOIN table: a join USING the columns the tables share, once their columns
  // are known, as this library's ROWID column must not take part. The last token used, or 0.
  size_t NaturalJoin(size_t natural, size_t end) {
    size_t join = Next(natural + 1, end);
    std::string kind;
    while (join < end && WordAt(join) != "JOIN") {
      const std::string w = WordAt(join);
      if (w != "LEFT" && w != "RIGHT" && w != "FULL" && w != "INNER" && w != "OUTER") return 0;
      kind += w + " ";
      join = Next(join + 1, end);
    }
    const size_t table = Next(join + 1, end);
    if (table >= end || (t_[table].kind != SqlToken::Word && t_[table].kind != SqlToken::QuotedName))
      return 0;
    size_t last = table;
    std::string right = PgWord(table);
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
      last = Next(Next(last + 1, end) + 1, end);
      right += "." + PgWord(last);
    }
    // The tables before it in this FROM: plain tables only, else the join stays as it is.
    std::vector<std::string> left;
    int level = 0;
    for (size_t p = Prev(natural); p != std::string::npos; p = Prev(p)) {
      if (Is(p, SqlToken::Symbol, ")")) {
        if (level == 0) return 0;  // a subquery or a parenthesised join
        --level;
      }
      if (Is(p, SqlToken::Symbol, "(")) {
        if (level == 0) break;
        ++level;
      }
      const size_t q = Prev(p);
      const bool starts = q != std::string::npos &&
                          (WordAt(q) == "FROM" || WordAt(q) == "JOIN" || Is(q, SqlToken::Symbol, ","));
      if (starts && (t_[p].kind == SqlToken::Word || t_[p].kind == SqlToken::QuotedName)) {
        std::string name = PgWord(p);
        for (size_t n = p; Is(Next(n + 1, end), SqlToken::Symbol, ".");) {
          n = Next(Next(n + 1, end) + 1, end);
          name += "." + PgWord(n);
        }
        left.push_back(name);
      }
      if (WordAt(p) == "FROM") break;
    }
    if (left.empty()) return 0;
    if (natural_ == nullptr) {
      out_.columnTables.insert(out_.columnTables.end(), left.begin(), left.end());
      out_.columnTables.push_back(right);
      return 0;
    }
    std::vector<std::string> shared;
    const auto columnsOf = [&](const std::string& t) -> const std::vector<std::string>* {
      const auto f = natural_->find(t);
      return f == natural_->end() ? nullptr : &f->second;
    };
    const std::vector<std::string>* rightColumns = columnsOf(right);
    if (rightColumns == nullptr) return 0;
    for (const std::string& t : left) {
      const std::vector<std::string>* columns = columnsOf(t);
      if (columns == nullptr) return 0;
      for (const std::string& c : *columns)
        if (std::find(rightColumns->begin(), rightColumns->end(), c) != rightColumns->end() &&
            std::find(shared.begin(), shared.end(), c) == shared.end())
          shared.push_back(c);
    }
    Emit(kind + "JOIN", t_[natural].begin);
    size_t alias = Next(last + 1, end);
    if (alias < end && (t_[alias].kind == SqlToken::QuotedName ||
                        (t_[alias].kind == SqlToken::Word && !ClauseWord(WordAt(alias)) &&
                         WordAt(alias) != "AS" && WordAt(alias) != "OUTER")))
      last = alias;
    std::string list;
    for (const std::string& c : shared) list += (list.empty() ? "" : ", ") + Quote(c, '"');
    after_[last] += shared.empty() ? " ON TRUE" : " USING (" + list + ")";
    QualifiedJoinColumn(last, shared, 25155,
                        "column used in NATURAL join cannot have qualifier");
    return join;
  }

  // A column of a NATURAL join or of USING is the join's own: Oracle refuses it qualified by one
  // of the joined tables, where the server would read that table's column. The tables (and
  // their aliases) are the names of this FROM up to the one that ends at last.
  void QualifiedJoinColumn(size_t last, const std::vector<std::string>& columns, int code,
                           const char* text) {
    const auto pg = [&](size_t k) {
      return t_[k].kind == SqlToken::Word ? LowerAscii(Text(k)) : PgWord(k);
    };
    std::set<std::string> tables;
    int level = 0;
    for (size_t p = last; p != std::string::npos; p = Prev(p)) {
      if (Is(p, SqlToken::Symbol, ")")) ++level;
      if (Is(p, SqlToken::Symbol, "(") && level-- == 0) break;
      if (level != 0 || WordAt(p) == "FROM") {
        if (level == 0) break;
        continue;
      }
      if ((t_[p].kind == SqlToken::Word && !ClauseWord(WordAt(p))) ||
          t_[p].kind == SqlToken::QuotedName)
        tables.insert(pg(p));
    }
    for (size_t j = 0; j + 2 < t_.size(); ++j) {
      const size_t dot = Next(j + 1, t_.size()), column = Next(dot + 1, t_.size());
      if ((t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName) &&
          Is(dot, SqlToken::Symbol, ".") && column < t_.size() &&
          (t_[column].kind == SqlToken::Word || t_[column].kind == SqlToken::QuotedName) &&
          tables.count(pg(j)) != 0 &&
          std::find(columns.begin(), columns.end(), pg(column)) != columns.end() &&
          !Is(Next(column + 1, t_.size()), SqlToken::Symbol, "(") && failed_.text.empty()) {
        failed_ = {code, text, t_[j].begin};
        return;
      }
    }
  }

  // INSERT ALL | FIRST [WHEN c THEN] INTO t [(columns)] [VALUES (…)] … [ELSE INTO …] query: the
  // query once, and an INSERT … SELECT over its rows per INTO, each under its condition (under
  // FIRST also under no earlier condition holding; ELSE under none holding). True when written.
  bool MultiTableInsert(size_t first) {
    const size_t end = t_.size();
    const size_t mode = Next(first + 1, end);
    const bool firstOnly = WordAt(mode) == "FIRST";
    struct Into {
      size_t table = 0, tableEnd = 0, columns = 0, columnsEnd = 0, values = 0, valuesEnd = 0;
      long condition = -1;  // an index of conditions; -1 none, -2 ELSE
    };
    std::vector<Into> intos;
    std::vector<std::pair<size_t, size_t>> conditions;
    long current = -1;
    size_t query = end;
    for (size_t j = Next(mode + 1, end); j < end && query == end;) {
      const std::string w = WordAt(j);
      if (w == "WHEN") {
        const size_t then = OwnLevelWord(j + 1, end, "THEN");
        if (then >= end) return false;
        conditions.emplace_back(Next(j + 1, end), then);
        current = static_cast<long>(conditions.size()) - 1;
        j = Next(then + 1, end);
      } else if (w == "ELSE") {
        current = -2;
        j = Next(j + 1, end);
      } else if (w == "INTO") {
        Into in;
        in.condition = current;
        in.table = Next(j + 1, end);
        size_t last = in.table;
        while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) last = Next(Next(last + 1, end) + 1, end);
        if (last >= end) return false;
        in.tableEnd = last + 1;
        size_t k = Next(last + 1, end);
        const std::string a = WordAt(k);
        if (k < end && t_[k].kind == SqlToken::Word && a != "VALUES" && a != "INTO" &&
            a != "WHEN" && a != "ELSE" && a != "SELECT" && a != "WITH")
          k = Next(k + 1, end);  // the table's alias
        if (Is(k, SqlToken::Symbol, "(") && WordAt(Next(k + 1, end)) != "SELECT" &&
            WordAt(Next(k + 1, end)) != "WITH") {
          in.columns = k;
          in.columnsEnd = Close(k, end) + 1;
          k = Next(in.columnsEnd, end);
        }
        if (WordAt(k) == "VALUES") {
          const size_t open = Next(k + 1, end);
          if (!Is(open, SqlToken::Symbol, "(") || Close(open, end) >= end) return false;
          in.values = open + 1;
          in.valuesEnd = Close(open, end);
          k = Next(in.valuesEnd + 1, end);
        }
        intos.push_back(in);
        j = k;
      } else {
        query = j;
      }
    }
    if (intos.empty() || query >= end) return false;
    // A sequence's NEXTVAL in the VALUES goes up once per row of the query, whichever INTOs
    // take the row, and its CURRVAL there is that value: the query's rows carry it.
    std::map<std::string, std::string> sequences;                 // name, its column in qoci_rows
    std::map<size_t, std::pair<size_t, std::string>> sequenceAt;  // token, its last and column
    bool bare = false;
    for (const Into& in : intos) {
      bare = bare || in.values == 0;
      for (size_t k = in.values; k < in.valuesEnd; ++k) {
        std::string name, which;
        if (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName) continue;
        const size_t last = SequenceAt(k, in.valuesEnd, &name, &which);
        if (last == 0) continue;
        auto [it, added] = sequences.emplace(name, "qoci_seq" + std::to_string(sequences.size()));
        if (which == "NEXTVAL" || !added) sequenceAt[k] = {last, it->second};
        if (which == "CURRVAL" && added) sequences.erase(it);
        k = last;
      }
    }
    if (bare) {  // an INTO of the query's every column
      sequenceAt.clear();
      sequences.clear();
    }
    Emit("WITH qoci_rows AS (", t_[first].begin);
    if (!sequences.empty()) Emit("SELECT qoci_q.*", t_[first].begin);
    for (const auto& [name, column] : sequences)
      Emit(", nextval(" + Quote(name, '\'') + ") AS " + column, t_[first].begin);
    if (!sequences.empty()) Emit(" FROM (", t_[first].begin);
    Range(query, end, 1);
    if (!sequences.empty()) Emit(") qoci_q", t_[end - 1].end);
    Emit(")", t_[end - 1].end);
    const auto values = [&](const Into& in) {
      size_t done = in.values;
      for (const auto& [k, use] : sequenceAt) {
        if (k < in.values || k >= in.valuesEnd) continue;
        Range(done, k, 1);
        Emit(use.second, t_[k].begin);
        done = use.first + 1;
      }
      Range(done, in.valuesEnd, 1);
    };
    const auto condition = [&](size_t c) {
      Emit("coalesce((", t_[conditions[c].first].begin);
      Range(conditions[c].first, conditions[c].second, 1);
      Emit("), false)", t_[conditions[c].second].begin);
    };
    std::string total;
    for (size_t k = 0; k < intos.size(); ++k) {
      const Into& in = intos[k];
      const std::string name = "qoci_insert" + std::to_string(k);
      total += (k == 0 ? "SELECT 1 FROM " : " UNION ALL SELECT 1 FROM ") + name;
      Emit(", " + name + " AS (INSERT INTO ", t_[in.table].begin);
      Range(in.table, in.tableEnd, 1);
      if (in.columns != 0) Range(in.columns, in.columnsEnd, 1);
      Emit(" SELECT ", t_[in.table].begin);
      if (in.values != 0)
        values(in);
      else
        Emit("*", t_[in.table].begin);
      Emit(" FROM qoci_rows", t_[in.table].begin);
      // The conditions that must not hold: earlier ones under FIRST, all of them under ELSE.
      const size_t earlier = in.condition == -2 ? conditions.size()
                             : firstOnly && in.condition >= 0 ? static_cast<size_t>(in.condition)
                                                              : 0;
      bool any = false;
      if (in.condition >= 0) {
        Emit(" WHERE ", t_[in.table].begin);
        condition(static_cast<size_t>(in.condition));
        any = true;
      }
      for (size_t c = 0; c < earlier; ++c) {
        Emit(any ? " AND NOT " : " WHERE NOT ", t_[in.table].begin);
        condition(c);
        any = true;
      }
      Emit(" RETURNING 1)", t_[in.table].begin);
    }
    // The rows of every INTO together are the statement's count.
    Emit(" SELECT count(*) FROM (" + total + ") qoci_inserted", t_[end - 1].end);
    out_.countInResult = true;
    return true;
  }

  // OVER (… ORDER BY e RANGE n PRECEDING …): Oracle counts a number from a date in days, where
  // the server wants an interval. The one sort key goes through qoci.range_key, which is the
  // number itself or the date's days. The last token used, or 0.
  size_t RangeOfNumbers(size_t over, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    if (close >= end) return 0;
    const size_t range = OwnLevelWord(open + 1, close, "RANGE");
    const size_t order = OwnLevelWord(open + 1, close, "ORDER");
    if (range >= close || order >= range) return 0;
    // A bound "x PRECEDING|FOLLOWING" whose x is a number, not UNBOUNDED nor an INTERVAL.
    bool numeric = false;
    for (size_t j = Next(range + 1, close); j < close; j = Next(j + 1, close)) {
      const std::string w = WordAt(j);
      if (w == "BETWEEN" || w == "AND") continue;
      if (w == "UNBOUNDED" || w == "CURRENT" || w == "ROW" || w == "PRECEDING" || w == "FOLLOWING")
        continue;
      if (w == "INTERVAL") return 0;
      numeric = true;
    }
    const size_t by = Next(order + 1, close);
    const size_t key = Next(by + 1, close);
    if (!numeric || WordAt(by) != "BY" || key >= range) return 0;
    size_t keyEnd = range;
    for (size_t j = key, level = 0; j < range; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && Is(j, SqlToken::Symbol, ",")) return 0;  // one key only, as Oracle wants
      const std::string w = WordAt(j);
      if (level == 0 && (w == "ASC" || w == "DESC" || w == "NULLS") && keyEnd == range) keyEnd = j;
    }
    Emit(Text(over) + " (", t_[over].begin);
    Range(open + 1, key, depth + 1);
    Emit("qoci.range_key(", t_[key].begin);
    Range(key, keyEnd, depth + 1);
    Emit(") ", t_[keyEnd].begin);
    Range(keyEnd, close, depth + 1);
    Emit(")", t_[close].begin);
    return close;
  }

  // table [alias] PIVOT|UNPIVOT (…): as over a query of the table's columns, which the ROWID
  // column stays out of. The last token used, or 0.
  size_t PivotOfTable(size_t i, size_t end, int depth) {
    const size_t before = Prev(i);
    if (before == std::string::npos || !(WordAt(before) == "FROM" || WordAt(before) == "JOIN" ||
                                         Is(before, SqlToken::Symbol, ",")))
      return 0;
    size_t last = i;
    std::string name = PgWord(i);
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
      last = Next(Next(last + 1, end) + 1, end);
      if (last >= end) return 0;
      name += "." + PgWord(last);
    }
    size_t pivot = Next(last + 1, end);
    if (pivot < end && t_[pivot].kind == SqlToken::Word && WordAt(pivot) != "PIVOT" &&
        WordAt(pivot) != "UNPIVOT" && !ClauseWord(WordAt(pivot)))
      pivot = Next(pivot + 1, end);
    if (WordAt(pivot) != "PIVOT" && WordAt(pivot) != "UNPIVOT") return 0;
    // A query of the statement's WITH: its column list, or the names of its select list.
    if (last == i && t_[i].kind == SqlToken::Word) {
      for (size_t k = 0; k < i; ++k) {
        if (t_[k].kind != SqlToken::Word || WordAt(k) != WordAt(i)) continue;
        size_t as = Next(k + 1, end);
        const size_t list = Is(as, SqlToken::Symbol, "(") ? as : end;
        if (list < end) as = Next(Close(list, end) + 1, end);
        const size_t open = Next(as + 1, end);
        if (WordAt(as) != "AS" || !Is(open, SqlToken::Symbol, "(")) continue;
        std::vector<std::string> columns;
        if (list < end) {
          for (const auto& c : Arguments(list, Close(list, end)))
            columns.push_back(WithColumn(Next(c.first, c.second)));
        } else {
          const size_t close = Close(open, end);
          const size_t select = Next(open + 1, close);
          const size_t from = OwnLevelWord(select + 1, close, "FROM");
          if (WordAt(select) == "SELECT" && from < close)
            for (const auto& item : Arguments(select, from)) {
              const size_t w = Prev(item.second);
              if (w == std::string::npos || w < item.first ||
                  (t_[w].kind != SqlToken::Word && t_[w].kind != SqlToken::QuotedName)) {
                columns.clear();
                break;
              }
              columns.push_back(WithColumn(w));
            }
        }
        if (columns.empty() || std::find(columns.begin(), columns.end(), "*") != columns.end()) {
          failed_ = {kOraUnimplementedCode,
                     "unimplemented feature: " + WordAt(pivot) + " over a column without a name",
                     t_[pivot].begin};
          return end - 1;
        }
        return Pivot(i, end, depth, &columns, last);
      }
    }
    if (natural_ == nullptr) {
      out_.columnTables.push_back(name);
      pivotTableAsked_ = true;
      return 0;
    }
    const auto columns = natural_->find(name);
    if (columns == natural_->end()) return 0;
    return Pivot(i, end, depth, &columns->second, last);
  }

  // (query) [alias] UNPIVOT [INCLUDE|EXCLUDE NULLS] (value FOR name IN (c [AS 'n'], …)) [alias]:
  // a row per listed column of each of the query's rows, with the query's other columns, the
  // column's name (or the text given for it) and its value; NULL values are left out unless
  // INCLUDE NULLS. The last token used.
  template <class Source>
  size_t Unpivot(size_t open, size_t close, size_t unpivot, size_t end, const Source& source,
                 const std::vector<std::string>& columns) {
    size_t clause = Next(unpivot + 1, end);
    bool includeNulls = false;
    if (WordAt(clause) == "INCLUDE" || WordAt(clause) == "EXCLUDE") {
      includeNulls = WordAt(clause) == "INCLUDE";
      clause = Next(Next(clause + 1, end) + 1, end);
    }
    const size_t clauseClose = Close(clause, end);
    const auto refuse = [&](const std::string& why) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: UNPIVOT " + why, t_[unpivot].begin};
      return end - 1;
    };
    // One value column, or several in parentheses, each listed column (or group of as many
    // columns) giving one row.
    const size_t value = Next(clause + 1, clauseClose);
    const size_t valueLast = Is(value, SqlToken::Symbol, "(") ? Close(value, clauseClose) : value;
    const size_t forWord = Next(valueLast + 1, clauseClose);
    const size_t name = Next(forWord + 1, clauseClose);
    const size_t in = Next(name + 1, clauseClose);
    const size_t listOpen = Next(in + 1, clauseClose);
    const auto names = [&](size_t first, size_t last, std::vector<std::string>& out) {
      const auto parts = first == last ? std::vector<std::pair<size_t, size_t>>{{first, first + 1}}
                                       : Arguments(first, last);
      for (const auto& part : parts) {
        const size_t w = Next(part.first, part.second);
        if (w >= part.second || Next(w + 1, part.second) != part.second ||
            (t_[w].kind != SqlToken::Word && t_[w].kind != SqlToken::QuotedName))
          return false;
        out.push_back(OracleWord(w));
      }
      return true;
    };
    std::vector<std::string> valueNames;
    if (!Is(clause, SqlToken::Symbol, "(") || clauseClose >= end || WordAt(forWord) != "FOR" ||
        WordAt(in) != "IN" || !Is(listOpen, SqlToken::Symbol, "(") ||
        !names(value, valueLast, valueNames) ||
        (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
      return refuse("of other than one name column");
    const auto pgName = [](const std::string& oracle) {
      return Quote(PgName(oracle), '"');
    };
    std::set<std::string> listed;
    std::string rows;
    for (const auto& item : Arguments(listOpen, Close(listOpen, clauseClose))) {
      const size_t column = Next(item.first, item.second);
      const size_t columnLast = Is(column, SqlToken::Symbol, "(") ? Close(column, item.second) : column;
      std::vector<std::string> group;
      if (column >= item.second || !names(column, columnLast, group) ||
          group.size() != valueNames.size())
        return refuse("of other than columns, as many as the values");
      size_t label = Next(columnLast + 1, item.second);
      if (WordAt(label) == "AS") label = Next(label + 1, item.second);
      std::string joined;
      for (const std::string& c : group) {
        listed.insert(c);
        joined += (joined.empty() ? "" : "_") + c;
      }
      const std::string text =
          label < item.second &&
                  (t_[label].kind == SqlToken::String || t_[label].kind == SqlToken::Number)
              ? Text(label)
              : Quote(joined, '\'');
      rows += (rows.empty() ? "(" : ", (") + text;
      for (const std::string& c : group) rows += ", qoci_unpivoted." + pgName(c);
      rows += ")";
    }
    std::string others;
    for (const std::string& c : columns)
      if (listed.count(c) == 0) others += "qoci_unpivoted." + pgName(c) + ", ";
    const std::string n = pgName(OracleWord(name));
    std::string v, vs, present;
    for (const std::string& c : valueNames) {
      v += ", qoci_values." + pgName(c);
      vs += ", " + pgName(c);
      present += (present.empty() ? "" : " OR ") + std::string("qoci_values.") + pgName(c) +
                 " IS NOT NULL";
    }
    Emit("(SELECT " + others + "qoci_values." + n + v + " FROM (", t_[open].begin);
    source();
    Emit(") qoci_unpivoted CROSS JOIN LATERAL (VALUES " + rows + ") qoci_values(" + n + vs + ")" +
             (includeNulls ? "" : " WHERE " + present) + ")",
         t_[close].begin);
    const size_t alias = Next(clauseClose + 1, end);
    if (alias >= end || (t_[alias].kind != SqlToken::Word && t_[alias].kind != SqlToken::QuotedName) ||
        ClauseWord(WordAt(alias)))
      Emit(" qoci_u" + std::to_string(++aliases_), t_[clauseClose].begin);
    return clauseClose;
  }

  // (query) [alias] PIVOT (agg(e) [[AS] a], … FOR column IN (value [[AS] name], …)) [alias]: the
  // query grouped by its other columns, one aggregate over CASE per value and aggregate. The
  // query's select list names its columns; a list the rewrite cannot name (*, an expression
  // without an alias) is refused. The last token used, or 0 when no PIVOT follows.
  size_t Pivot(size_t open, size_t end, int depth, const std::vector<std::string>* table = nullptr,
               size_t tableLast = 0) {
    // Over a table, open..tableLast is its name and table its columns.
    const size_t close = table != nullptr ? tableLast : Close(open, end);
    if (close >= end) return 0;
    size_t pivot = Next(close + 1, end);
    if (pivot < end && t_[pivot].kind == SqlToken::Word && WordAt(pivot) != "PIVOT" &&
        WordAt(pivot) != "UNPIVOT" && !ClauseWord(WordAt(pivot)))
      pivot = Next(pivot + 1, end);  // the query's own alias
    const size_t clause = Next(pivot + 1, end);
    const bool unpivot = WordAt(pivot) == "UNPIVOT";
    if (!unpivot && (WordAt(pivot) != "PIVOT" || !Is(clause, SqlToken::Symbol, "("))) return 0;
    const size_t clauseClose = Close(clause, end);
    const auto refuse = [&](const std::string& why) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: " + WordAt(pivot) + " " + why,
                 t_[pivot].begin};
      return end - 1;
    };
    const auto pgName = [](const std::string& oracle) {
      return Quote(PgName(oracle), '"');
    };
    std::vector<std::string> columns;
    const auto source = [&] {
      if (table == nullptr) return Range(open + 1, close, depth + 1);
      std::string list;
      for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + pgName(c);
      Emit("SELECT " + list + " FROM ", t_[open].begin);
      Range(open, close + 1, depth + 1);
    };
    if (table != nullptr) {
      for (const std::string& c : *table) columns.push_back(OracleName(c));
      if (unpivot) return Unpivot(open, close, pivot, end, source, columns);
    }
    // The names of the query's columns, as Oracle names them.
    const size_t select = Next(open + 1, close);
    const size_t from = OwnLevelWord(select + 1, close, "FROM");
    if (table == nullptr && (WordAt(select) != "SELECT" || from >= close))
      return refuse("over other than one query");
    for (const auto& item : table != nullptr ? std::vector<std::pair<size_t, size_t>>{}
                                             : Arguments(select, from)) {
      const size_t last = Prev(item.second);
      if (last == std::string::npos || last < item.first ||
          (t_[last].kind != SqlToken::Word && t_[last].kind != SqlToken::QuotedName))
        return refuse("over a column without a name");
      columns.push_back(OracleWord(last));
    }
    if (unpivot) return Unpivot(open, close, pivot, end, source, columns);
    if (clauseClose >= end) return refuse("without its closing parenthesis");
    const size_t forWord = OwnLevelWord(clause + 1, clauseClose, "FOR");
    const size_t column = Next(forWord + 1, clauseClose);
    // One column, or several in parentheses whose values are given as rows.
    const size_t columnLast = Is(column, SqlToken::Symbol, "(") ? Close(column, clauseClose) : column;
    const size_t in = Next(columnLast + 1, clauseClose);
    const size_t valuesOpen = Next(in + 1, clauseClose);
    std::vector<std::string> pivotColumns;
    for (const auto& part : column == columnLast
                                ? std::vector<std::pair<size_t, size_t>>{{column, column + 1}}
                                : Arguments(column, columnLast)) {
      const size_t w = Next(part.first, part.second);
      if (w < part.second && Next(w + 1, part.second) == part.second &&
          (t_[w].kind == SqlToken::Word || t_[w].kind == SqlToken::QuotedName))
        pivotColumns.push_back(OracleWord(w));
      else
        pivotColumns.clear();
      if (pivotColumns.empty()) break;
    }
    if (forWord >= clauseClose || WordAt(in) != "IN" || !Is(valuesOpen, SqlToken::Symbol, "(") ||
        pivotColumns.empty())
      return refuse("of other than columns");
    std::string pivotColumn;
    for (const std::string& c : pivotColumns)
      pivotColumn += (pivotColumn.empty() ? "" : ", ") + pgName(c);
    if (pivotColumns.size() > 1) pivotColumn = "(" + pivotColumn + ")";
    // Each aggregate: its call and its alias; the columns it reads are no grouping columns.
    struct Named {
      size_t first, last;  // the expression
      std::string name;    // the alias as Oracle names it, or ""
    };
    const auto named = [&](std::pair<size_t, size_t> r) {
      Named n{Next(r.first, r.second), r.second, ""};
      const size_t last = Prev(r.second);
      const size_t before = last == std::string::npos ? std::string::npos : Prev(last);
      if (last != std::string::npos && last > n.first &&
          (t_[last].kind == SqlToken::Word || t_[last].kind == SqlToken::QuotedName) &&
          (Is(before, SqlToken::Symbol, ")") || WordAt(before) == "AS" ||
           t_[before].kind == SqlToken::String || t_[before].kind == SqlToken::Number)) {
        n.name = OracleWord(last);
        n.last = WordAt(before) == "AS" ? before : last;
      }
      return n;
    };
    std::vector<Named> aggregates, values;
    std::set<std::string> used(pivotColumns.begin(), pivotColumns.end());
    for (const auto& a : Arguments(clause, forWord)) {
      Named n = named(a);
      const size_t name = n.first;
      const size_t callOpen = Next(name + 1, n.last);
      if (t_[name].kind != SqlToken::Word || !Is(callOpen, SqlToken::Symbol, "(") ||
          Next(Close(callOpen, n.last) + 1, n.last) != n.last)
        return refuse("of other than aggregate calls");
      for (size_t j = callOpen; j < n.last; ++j)
        if (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName) used.insert(OracleWord(j));
      aggregates.push_back(n);
    }
    for (const auto& v : Arguments(valuesOpen, Close(valuesOpen, clauseClose))) {
      Named n = named(v);
      if (n.name.empty()) {
        if (Next(n.first + 1, n.last) != n.last ||
            (t_[n.first].kind != SqlToken::String && t_[n.first].kind != SqlToken::Number))
          return refuse("of a value without a name");
        // Oracle names the column by the value as written: 'CLERK' with its quotes
        n.name = StandardLiteral(Text(n.first));
      }
      values.push_back(n);
    }
    std::string groups;
    for (const std::string& c : columns)
      if (used.count(c) == 0) groups += (groups.empty() ? "" : ", ") + pgName(c);
    Emit("(SELECT " + groups, t_[open].begin);
    for (const Named& v : values)
      for (const Named& a : aggregates) {
        const size_t callOpen = Next(a.first + 1, a.last);
        const size_t callClose = Close(callOpen, a.last);
        const size_t arg = Next(callOpen + 1, callClose);
        Emit((groups.empty() && &v == &values.front() && &a == &aggregates.front() ? "" : ", ") +
                 Text(a.first) + "(CASE WHEN " + pivotColumn + " = (",
             t_[a.first].begin);
        Range(v.first, v.last, depth + 1);
        Emit(") THEN ", t_[arg].begin);
        if (Is(arg, SqlToken::Symbol, "*") && Next(arg + 1, callClose) == callClose)
          Emit("1", t_[arg].begin);
        else
          Range(arg, callClose, depth + 1);
        Emit(" END) AS " + pgName(a.name.empty() ? v.name : v.name + "_" + a.name),
             t_[callClose].begin);
      }
    Emit(" FROM (", t_[open].begin);
    source();
    Emit(") qoci_pivoted", t_[close].begin);
    if (!groups.empty()) Emit(" GROUP BY " + groups, t_[close].begin);
    Emit(")", t_[clauseClose].begin);
    const size_t alias = Next(clauseClose + 1, end);
    if (alias >= end || (t_[alias].kind != SqlToken::Word && t_[alias].kind != SqlToken::QuotedName) ||
        ClauseWord(WordAt(alias)))
      Emit(" qoci_p" + std::to_string(++aliases_), t_[clauseClose].begin);
    return clauseClose;
  }

  // The tables of the FROM clause of the select list at i, in order, each with the name that
  // qualifies its columns; empty when the FROM holds anything but tables and joins ON conditions
  // (a subquery, NATURAL JOIN or USING, whose * the server forms otherwise).
  std::vector<std::pair<std::string, std::string>> FromTables(size_t i, size_t end) const {
    static const std::set<std::string> kEnds = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION",
                                                "MINUS", "INTERSECT", "EXCEPT", "CONNECT",
                                                "START", "FOR", "FETCH", "OFFSET"};
    static const std::set<std::string> kJoin = {"JOIN", "INNER", "LEFT", "RIGHT",
                                                "FULL", "CROSS", "OUTER"};
    std::vector<std::pair<std::string, std::string>> tables;
    const size_t from = OwnLevelWord(i, end, "FROM");
    size_t j = Next(from + 1, end);
    while (j < end) {
      if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) return {};
      std::string table = PgWord(j);
      size_t last = j;
      while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
        last = Next(Next(last + 1, end) + 1, end);
        if (last >= end) return {};
        table += "." + PgWord(last);
      }
      std::string qualifier = table;
      size_t k = Next(last + 1, end);
      const std::string a = WordAt(k);
      if (k < end && (t_[k].kind == SqlToken::QuotedName ||
                      (t_[k].kind == SqlToken::Word && a != "ON" && a != "NATURAL" &&
                       a != "USING" && !ClauseWord(a) && kEnds.count(a) == 0 && kJoin.count(a) == 0))) {
        qualifier = PgWord(k);
        k = Next(k + 1, end);
      }
      tables.emplace_back(table, qualifier);
      // On to the next table: after a comma or a JOIN, past an ON condition.
      int level = 0;
      for (; k < end; k = Next(k + 1, end)) {
        if (Is(k, SqlToken::Symbol, "(")) ++level;
        if (Is(k, SqlToken::Symbol, ")") && level-- == 0) return tables;
        const std::string w = WordAt(k);
        if (level != 0) continue;
        if (w == "USING" || w == "NATURAL" || w == "PIVOT" || w == "UNPIVOT") return {};
        if (kEnds.count(w) != 0) return tables;
        if (Is(k, SqlToken::Symbol, ",") || kJoin.count(w) != 0) break;
      }
      if (k >= end) return tables;
      while (k < end && kJoin.count(WordAt(k)) != 0 && WordAt(k) != "JOIN") k = Next(k + 1, end);
      j = Next(k + 1, end);
    }
    return tables;
  }

  // The last token of the column name that starts at i (name, or qualifiers and the name joined
  // by dots), or npos where i starts no such name.
  size_t ColumnNameEnd(size_t i, size_t end) const {
    if (t_[i].kind != SqlToken::Word || Is(Prev(i), SqlToken::Symbol, "."))
      return std::string::npos;
    size_t last = i;
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".")) {
      const size_t part = Next(Next(last + 1, end) + 1, end);
      if (part >= end || t_[part].kind != SqlToken::Word) return std::string::npos;
      last = part;
    }
    return Is(Next(last + 1, end), SqlToken::Symbol, "(") ? std::string::npos : last;
  }
  // The SELECT of the query the token at first is part of, or npos.
  size_t EnclosingSelect(size_t first) const {
    int level = 0;
    for (size_t k = first; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) {
        ++level;
      } else if (Is(k, SqlToken::Symbol, "(")) {
        if (level > 0) --level;  // else the parentheses of a call around the column
      } else if (level == 0 && WordAt(k) == "SELECT") {
        return k;
      }
    }
    return std::string::npos;
  }
  // The WHERE of the statement's own level (found once), or the end.
  size_t DmlWhere() {
    if (dmlWhere_ == std::string::npos)
      dmlWhere_ = OwnLevelWord(Next(0, t_.size()), t_.size(), "WHERE");
    return dmlWhere_;
  }
  // The server's type of the column named by tokens first..last, one of the tables its query
  // reads; "" where that is not known yet (the tables are then asked for) or not one column.
  std::string ColumnTypeAt(size_t first, size_t last, std::string* tableOut = nullptr) {
    const size_t select = EnclosingSelect(first);
    std::vector<std::pair<std::string, std::string>> tables;
    if (select != std::string::npos) {
      tables = FromTables(select, t_.size());
    } else if (dml_ && !out_.dmlTable.empty() && first > DmlWhere()) {
      // the WHERE of an UPDATE or DELETE reads its target
      const size_t dot = out_.dmlTable.rfind('.');
      tables.emplace_back(out_.dmlTable,
                          dmlAlias_.empty() ? out_.dmlTable.substr(dot == std::string::npos ? 0 : dot + 1)
                                            : dmlAlias_);
    }
    if (tables.empty()) return "";
    if (natural_ == nullptr) {
      for (const auto& t : tables) out_.columnTables.push_back(t.first);
      return "";
    }
    // the server's names of unquoted words are in lower case
    const std::string name = PgStored(last);
    const std::string qualifier = first == last ? "" : PgStored(Prev(Prev(last)));
    std::string type;
    int found = 0;
    for (const auto& [table, named] : tables) {
      if (!qualifier.empty() && LowerAscii(named) != qualifier && LowerAscii(table) != qualifier)
        continue;
      const auto names = natural_->find(table), types = natural_->find("%" + table);
      if (names == natural_->end() || types == natural_->end()) continue;
      const auto at = std::find(names->second.begin(), names->second.end(), name);
      if (at == names->second.end()) continue;
      type = types->second[at - names->second.begin()];
      if (tableOut != nullptr) *tableOut = table;
      ++found;
    }
    return found == 1 ? type : "";
  }

  // Whether the operand that starts or ends at i is that one token or name alone: nothing joins
  // it to what comes before or after it.
  bool OperandAlone(size_t first, size_t last, size_t end) const {
    const size_t before = Prev(first), after = Next(last + 1, end);
    auto free = [&](size_t k, bool left) {
      if (k == std::string::npos || k >= end || t_[k].kind != SqlToken::Symbol) return true;
      return IsComparison(k) || Is(k, SqlToken::Symbol, ",") ||
             Is(k, SqlToken::Symbol, left ? "(" : ")") || Is(k, SqlToken::Symbol, ";");
    };
    if (before != std::string::npos && t_[before].kind == SqlToken::Word) {
      const std::string w = WordAt(before);
      if (w == "PRIOR" || w == "DISTINCT" || w == "ALL" || w == "ANY") return false;
    }
    return free(before, true) && free(after, false);
  }
  // A CHAR column compared with a VARCHAR2 column: Oracle compares them without padding, where
  // the server would pad the other side to the CHAR; the CHAR then goes as its text with its
  // blanks. (A bound text keeps the padded comparison: the sets bind it without its trailing
  // blanks, which only padding matches.) The last token of the column name at i, or npos.
  size_t CharAgainstVarchar(size_t i, size_t end) {
    const size_t last = ColumnNameEnd(i, end);
    if (last == std::string::npos || last >= end || !OperandAlone(i, last, end))
      return std::string::npos;
    const auto [first, other] = ComparedColumn(i, last, end);
    if (other == std::string::npos) return std::string::npos;
    const std::string type = ColumnTypeAt(i, last);
    if (type.rfind("character(", 0) != 0) return std::string::npos;
    const std::string otherType = ColumnTypeAt(first, other);
    return otherType.rfind("character varying", 0) == 0 || otherType == "text" ? last
                                                                               : std::string::npos;
  }
  // A text column (CHAR or VARCHAR2) alone compared with a placeholder alone: Oracle compares
  // them by the bind's type (a VARCHAR2 bind without padding, a CHAR bind with it, a number as
  // numbers), which only the value's type tells where the statement runs. The column's last
  // token and the place of the placeholder in names (given one now if it has none yet), or npos.
  std::pair<size_t, size_t> ColumnBesideBind(size_t i, size_t end) {
    constexpr size_t npos = std::string::npos;
    if (plsql_) return {npos, npos};
    const size_t last = ColumnNameEnd(i, end);
    if (last == npos || last >= end || !OperandAlone(i, last, end)) return {npos, npos};
    const size_t before = Prev(i), after = Next(last + 1, end);
    size_t p = npos;
    if (IsComparison(after))
      p = Next(after + 1, end);
    else if (before != npos && IsComparison(before))
      p = Prev(before);
    if (p == npos || p >= end || t_[p].kind != SqlToken::Placeholder || !OperandAlone(p, p, end))
      return {npos, npos};
    if (KindOfServerType(ColumnTypeAt(i, last)) != Kind::Text) return {npos, npos};
    const std::string name = PlaceholderName(p);
    size_t k = 0;
    while (k < out_.names.size() && (out_.names[k] != name || out_.IsNullTest(k))) ++k;
    if (k == out_.names.size()) out_.names.push_back(name);
    out_.besideBinds.insert(k);
    return {last, k};
  }
  // The CHAR column as written before IN (…) of which the placeholder at i is an item alone,
  // or empty.
  std::string CharColumnListing(size_t i, size_t end) {
    if (plsql_ || !OperandAlone(i, i, end) ||
        !(Is(Prev(i), SqlToken::Symbol, "(") || Is(Prev(i), SqlToken::Symbol, ",")))
      return "";
    const auto [first, last] = ListedAfterColumn(i, end);
    if (last == std::string::npos || ColumnTypeAt(first, last).rfind("character(", 0) != 0)
      return "";
    return text_.substr(t_[first].begin, t_[last].end - t_[first].begin);
  }
  // The column name alone on the other side of a comparison from the operand first..last: its
  // first and last token, or npos twice.
  std::pair<size_t, size_t> ComparedColumn(size_t from, size_t to, size_t end) const {
    constexpr size_t npos = std::string::npos;
    const size_t before = Prev(from), after = Next(to + 1, end);
    size_t first = npos, other = npos;
    if (IsComparison(after)) {
      first = Next(after + 1, end);
      if (first < end) other = ColumnNameEnd(first, end);
    } else if (before != npos && IsComparison(before)) {
      other = Prev(before);
      if (other != npos && t_[other].kind == SqlToken::Word) {
        first = other;
        while (Is(Prev(first), SqlToken::Symbol, ".") && Prev(Prev(first)) != npos &&
               t_[Prev(Prev(first))].kind == SqlToken::Word)
          first = Prev(Prev(first));
        if (ColumnNameEnd(first, end) != other) other = npos;
      } else {
        other = npos;
      }
    }
    if (other == npos || other >= end || !OperandAlone(first, other, end)) return {npos, npos};
    return {first, other};
  }
  // A text (a literal or a placeholder, at i) compared with a TIMESTAMP WITH TIME ZONE column,
  // an item of an IN list or a bound of BETWEEN after one: Oracle reads it by
  // NLS_TIMESTAMP_TZ_FORMAT, where the server would read the type's own record text.
  bool AgainstZonedColumn(size_t i, size_t end) {
    if (!OperandAlone(i, i, end)) return false;
    auto [first, last] = ComparedColumn(i, i, end);
    if (last == std::string::npos) std::tie(first, last) = ListedAfterColumn(i, end);
    if (last == std::string::npos) return false;
    if (ZonedTargetColumn(first, last)) return true;
    const std::string type = ColumnTypeAt(first, last);
    return type == "qoci.timestamp_tz" || type == "timestamp_tz";
  }
  // A number compared with an interval (DATE - DATE against INTERVAL '1' DAY): Oracle's
  // inconsistent datatypes, where the server would weigh the days against the interval. The
  // catalog is asked only where one side is plainly an interval.
  void ComparisonTypes(size_t op) {
    if (!failed_.text.empty()) return;
    constexpr size_t npos = std::string::npos;
    const size_t end = t_.size();
    static const std::set<std::string> kBounds = {
        "AND",   "OR",    "NOT",   "WHERE", "WHEN",      "THEN",   "ELSE",    "ON",
        "HAVING", "SELECT", "SET", "IF",    "ELSIF",     "WHILE",  "RETURN",  "END",
        "GROUP", "ORDER", "UNION", "MINUS", "INTERSECT", "EXCEPT", "CONNECT", "START",
        "BY",    "LOOP",  "FROM",  "INTO",  "CASE",      "BEGIN",  "PRIOR",   "IS"};
    auto bound = [&](size_t k) {
      return Is(k, SqlToken::Symbol, ",") || IsComparison(k) || Is(k, SqlToken::Symbol, ";") ||
             (t_[k].kind == SqlToken::Word && kBounds.count(WordAt(k)) != 0);
    };
    // the farthest token of the operand on one side of op: up to a bound at its own level
    auto reach = [&](bool left) {
      const char* inward = left ? ")" : "(";
      const char* outward = left ? "(" : ")";
      size_t far = op;
      int level = 0;
      for (size_t k = left ? Prev(op) : Next(op + 1, end); k != npos && k < end;
           k = left ? Prev(k) : Next(k + 1, end)) {
        if (Is(k, SqlToken::Symbol, inward)) {
          ++level;
        } else if (Is(k, SqlToken::Symbol, outward)) {
          if (level == 0) break;
          --level;
        } else if (level == 0 && bound(k)) {
          break;
        }
        far = k;
      }
      return far;
    };
    const size_t first = reach(true), last = reach(false);
    if (first == op || last == op) return;
    noCatalog_ = true;
    Kind left = KindOf(first, op), right = KindOf(op + 1, last + 1);
    noCatalog_ = false;
    if (left != Kind::Interval && right != Kind::Interval) return;
    if (left == Kind::Unknown) left = KindOf(first, op);
    if (right == Kind::Unknown) right = KindOf(op + 1, last + 1);
    auto name = [&](Kind k, size_t from, size_t to) -> std::string {
      if (k == Kind::Number) return "NUMBER";
      for (size_t j = from; j < to; ++j) {
        const std::string w = WordAt(j);
        if (w == "YEAR" || w == "MONTH" || w == "NUMTOYMINTERVAL" || w == "TO_YMINTERVAL")
          return "INTERVAL YEAR TO MONTH";
      }
      return "INTERVAL DAY TO SECOND";
    };
    if ((left == Kind::Number && right == Kind::Interval) ||
        (left == Kind::Interval && right == Kind::Number))
      failed_ = {932, "inconsistent datatypes: expected " + name(left, first, op) + " got " +
                          name(right, op + 1, last + 1),
                 t_[first].begin};
  }
  // The kind of the column a text literal (at i) is compared with, or of which it is an item of
  // an IN list or a bound of BETWEEN: Oracle reads the text as a number by the session's
  // decimal character, or as a DATE by its date format, where the server would read it by its
  // own. Unknown where it stands by no column.
  Kind AgainstColumn(size_t i, size_t end) {
    if (TypedLiteral(i) || !OperandAlone(i, i, end)) return Kind::Unknown;
    auto [first, last] = ComparedColumn(i, i, end);
    if (last == std::string::npos) std::tie(first, last) = ListedAfterColumn(i, end);
    if (last == std::string::npos) return Kind::Unknown;
    return KindOfServerType(ColumnTypeAt(first, last));
  }
  // The column name alone before [NOT] IN (…) of which the token at i is an item, or before
  // [NOT] BETWEEN … AND … of which it is a bound: its first and last token, or npos twice.
  std::pair<size_t, size_t> ListedAfterColumn(size_t i, size_t end) const {
    constexpr size_t npos = std::string::npos;
    const size_t before = Prev(i);
    size_t word = npos;
    if (WordAt(before) == "BETWEEN") {
      word = before;
    } else if (WordAt(before) == "AND") {
      const size_t low = Prev(before);
      if (low != npos && WordAt(Prev(low)) == "BETWEEN") word = Prev(low);
    } else if (Is(before, SqlToken::Symbol, "(") || Is(before, SqlToken::Symbol, ",")) {
      int level = 0;
      for (size_t k = i; k-- > 0;) {
        if (Is(k, SqlToken::Symbol, ")")) ++level;
        if (Is(k, SqlToken::Symbol, "(") && level-- == 0) {
          if (WordAt(Prev(k)) == "IN") word = Prev(k);
          break;
        }
      }
    }
    if (word == npos) return {npos, npos};
    size_t last = Prev(word);
    if (WordAt(last) == "NOT") last = Prev(last);
    if (last == npos || t_[last].kind != SqlToken::Word) return {npos, npos};
    size_t first = last;
    while (Is(Prev(first), SqlToken::Symbol, ".") && Prev(Prev(first)) != npos &&
           t_[Prev(Prev(first))].kind == SqlToken::Word)
      first = Prev(Prev(first));
    if (ColumnNameEnd(first, end) != last) return {npos, npos};
    // nothing joins the column to what comes before it (a + b IN …)
    const size_t lead = Prev(first);
    if (lead != npos && t_[lead].kind == SqlToken::Symbol && !Is(lead, SqlToken::Symbol, "(") &&
        !Is(lead, SqlToken::Symbol, ","))
      return {npos, npos};
    return {first, last};
  }

  // The items of the select list of the SELECT at i: each item's first and last token.
  std::vector<std::pair<size_t, size_t>> SelectItems(size_t select, size_t end) const {
    std::vector<std::pair<size_t, size_t>> items;
    size_t k = Next(select + 1, end);
    const std::string w = WordAt(k);
    if (w == "DISTINCT" || w == "UNIQUE" || w == "ALL") k = Next(k + 1, end);
    size_t first = k;
    for (int level = 0; k < end; k = Next(k + 1, end)) {
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")") && level-- == 0) break;
      if (level != 0) continue;
      const std::string word = WordAt(k);
      const bool last = word == "FROM" || word == "INTO" || ClauseWord(word);
      if (last || Is(k, SqlToken::Symbol, ",")) {
        if (first < k) items.emplace_back(first, Prev(k));
        if (last) return items;
        first = Next(k + 1, end);
      }
    }
    if (first < k && first < end) items.emplace_back(first, Prev(k));
    return items;
  }
  // The class of a kind that set operators keep apart: '?' for NULL or what is not known.
  static char KindClass(Kind k) {
    switch (k) {
      case Kind::Number: return 'N';
      case Kind::Text:
      case Kind::Clob: return 'T';
      case Kind::Date:
      case Kind::Timestamp: return 'D';
      case Kind::Interval: return 'I';
      default: return '?';
    }
  }
  // Values of different classes in one column of the queries of UNION, INTERSECT or MINUS
  // (at i): Oracle converts none, where the server would read a text literal as the other's
  // type. Every query of the chain is weighed against the others (NULL goes with any type), at
  // its first operator.
  // The SELECT of each query of the chain of UNION, INTERSECT and MINUS whose operator is at i;
  // empty when a query of it stands in parentheses (the server weighs that one itself).
  std::vector<size_t> SetChain(size_t i, size_t end) const {
    size_t left = std::string::npos;
    for (size_t k = i, level = 0; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(")) {
        if (level == 0) return {};
        --level;
      }
      if (level == 0 && WordAt(k) == "SELECT") {
        left = k;
        break;
      }
    }
    if (left == std::string::npos) return {};
    std::vector<size_t> queries{left};
    for (size_t k = Next(left + 1, end), level = 0; k < end; k = Next(k + 1, end)) {
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")") && level-- == 0) break;
      const std::string w = WordAt(k);
      if (level != 0 || (w != "UNION" && w != "INTERSECT" && w != "MINUS" && w != "EXCEPT"))
        continue;
      size_t right = Next(k + 1, end);
      if (WordAt(right) == "ALL" || WordAt(right) == "DISTINCT") right = Next(right + 1, end);
      if (WordAt(right) != "SELECT") return {};
      queries.push_back(right);
    }
    return queries;
  }
  void SetOperandTypes(size_t i, size_t end) {
    if (!failed_.text.empty()) return;
    const std::vector<size_t> queries = SetChain(i, end);
    if (queries.empty() || setQueriesWeighed_.count(queries.front()) != 0) return;
    setQueriesWeighed_.insert(queries.begin(), queries.end());
    std::vector<std::vector<std::pair<size_t, size_t>>> items;
    for (size_t q : queries) {
      items.push_back(SelectItems(q, end));
      if (items.back().size() != items.front().size()) return;  // the server names the count
    }
    for (size_t n = 0; n < items.front().size(); ++n) {
      // Typed values the server matches itself: the catalog is asked only where a query's
      // value is plain without it (a literal, a text joined).
      auto classes = [&] {
        std::vector<char> c;
        for (const auto& list : items)
          c.push_back(KindClass(KindOf(list[n].first, list[n].second + 1, true)));
        return c;
      };
      noCatalog_ = true;
      std::vector<char> c = classes();
      noCatalog_ = false;
      if (std::all_of(c.begin(), c.end(), [](char x) { return x == '?'; })) continue;
      c = classes();
      char seen = '?';
      for (size_t q = 0; q < c.size(); ++q) {
        if (c[q] == '?') continue;
        if (seen == '?') seen = c[q];
        if (c[q] != seen) {
          failed_ = {1790, "expression must have same datatype as corresponding expression",
                     t_[items[q][n].first].begin};
          return;
        }
      }
    }
  }


  static Kind KindOfServerType(const std::string& type) {
    if (type == "timestamp(0) without time zone") return Kind::Date;
    // a TIMESTAMP column made here is of the library's own type, with or without precision
    // (the server quotes the name that is also its keyword)
    std::string own;
    for (char c : type)
      if (c != '"') own += c;
    if (own.rfind("qoci.", 0) == 0) own.erase(0, 5);
    if (own == "timestamp" || (own.rfind("timestamp_", 0) == 0 && own.size() == 11 &&
                               std::isdigit(static_cast<unsigned char>(own[10]))))
      return Kind::Timestamp;
    if (type.rfind("timestamp", 0) == 0 && type.find("without time zone") != std::string::npos)
      return Kind::Timestamp;
    if (type == "numeric" || type.rfind("numeric(", 0) == 0 || type == "integer" ||
        type == "bigint" || type == "smallint" || type == "double precision" || type == "real")
      return Kind::Number;
    if (type == "text" || type.rfind("character", 0) == 0) return Kind::Text;
    if (type == "clob" || type == "qoci.clob") return Kind::Clob;
    if (type.rfind("interval", 0) == 0) return Kind::Interval;
    return Kind::Unknown;
  }
  // The kind of the whole expression from..end; with alias, an alias may follow it. exprEnd,
  // when given, receives the index just past the expression.
  Kind KindOf(size_t from, size_t end, bool alias = false, size_t* exprEnd = nullptr) {
    if (++kindDepth_ > 200) {  // an expression nested this deep is not looked into
      --kindDepth_;
      return Kind::Unknown;
    }
    size_t k = Next(from, end);
    Kind kind = k < end ? SumKind(k, end) : Kind::Unknown;
    --kindDepth_;
    if (exprEnd != nullptr) *exprEnd = k;
    k = Next(k, end);
    if (k >= end) return kind;
    if (alias) {
      if (WordAt(k) == "AS") k = Next(k + 1, end);
      if (k < end && (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName) &&
          Next(k + 1, end) >= end)
        return kind;
    }
    return Kind::Unknown;
  }
  // Operands joined by + - and || (one precedence to Oracle); k moves past them.
  Kind SumKind(size_t& k, size_t end) {
    Kind left = TermKind(k, end);
    for (;;) {
      const size_t op = Next(k, end);
      if (op >= end || t_[op].kind != SqlToken::Symbol) return left;
      const std::string o = Text(op);
      if (o != "+" && o != "-" && o != "||") return left;
      k = Next(op + 1, end);
      if (k >= end) return Kind::Unknown;
      const Kind right = TermKind(k, end);
      left = Combined(left, o, right);
    }
  }
  Kind TermKind(size_t& k, size_t end) {
    Kind left = OperandKind(k, end);
    for (;;) {
      const size_t op = Next(k, end);
      if (!Is(op, SqlToken::Symbol, "*") && !Is(op, SqlToken::Symbol, "/")) return left;
      k = Next(op + 1, end);
      if (k >= end) return Kind::Unknown;
      const Kind right = OperandKind(k, end);
      left = Combined(left, Text(op), right);
    }
  }
  // Oracle's kind of a op b.
  static Kind Combined(Kind a, const std::string& op, Kind b) {
    if (op == "||") return a == Kind::Clob || b == Kind::Clob ? Kind::Clob : Kind::Text;
    auto pair = [&](Kind x, Kind y) { return a == x && b == y; };
    if (pair(Kind::Number, Kind::Number)) return Kind::Number;
    if (op == "*" || op == "/") {
      if (pair(Kind::Interval, Kind::Number) || (op == "*" && pair(Kind::Number, Kind::Interval)))
        return Kind::Interval;
      return Kind::Unknown;
    }
    // a number of days added to a DATE or a TIMESTAMP gives a DATE
    if (pair(Kind::Date, Kind::Number) || pair(Kind::Timestamp, Kind::Number) ||
        (op == "+" && (pair(Kind::Number, Kind::Date) || pair(Kind::Number, Kind::Timestamp))))
      return Kind::Date;
    if (pair(Kind::Interval, Kind::Interval)) return Kind::Interval;
    // an interval added to a DATE or taken from it keeps a DATE
    if (pair(Kind::Date, Kind::Interval) || (op == "+" && pair(Kind::Interval, Kind::Date)))
      return Kind::Date;
    if (pair(Kind::Timestamp, Kind::Interval) || (op == "+" && pair(Kind::Interval, Kind::Timestamp)))
      return Kind::Timestamp;
    if (op == "-" && pair(Kind::Date, Kind::Date)) return Kind::Number;
    if (op == "-" && (pair(Kind::Timestamp, Kind::Timestamp) || pair(Kind::Date, Kind::Timestamp) ||
                      pair(Kind::Timestamp, Kind::Date)))
      return Kind::Interval;
    return Kind::Unknown;
  }
  // One operand at k: a literal, a name, a call, a CASE, an expression or a query in
  // parentheses; k moves past it.
  Kind OperandKind(size_t& k, size_t end) {
    const size_t at = k;
    k = at + 1;
    switch (t_[at].kind) {
      case SqlToken::Number:
        if (at + 1 < end && t_[at + 1].kind == SqlToken::Word && t_[at + 1].begin == t_[at].end &&
            (WordAt(at + 1) == "D" || WordAt(at + 1) == "F"))
          k = at + 2;
        return Kind::Number;
      case SqlToken::String:
        return Text(at) == "''" ? Kind::Null : Kind::Text;
      case SqlToken::Symbol: {
        if (Is(at, SqlToken::Symbol, "-") || Is(at, SqlToken::Symbol, "+")) {
          k = Next(at + 1, end);
          if (k >= end) return Kind::Unknown;
          const Kind signed_ = OperandKind(k, end);
          return signed_ == Kind::Number || signed_ == Kind::Interval ? signed_ : Kind::Unknown;
        }
        if (!Is(at, SqlToken::Symbol, "(")) return Kind::Unknown;
        const size_t close = Close(at, end);
        k = std::min(close + 1, end);
        if (close >= end) return Kind::Unknown;
        const size_t inner = Next(at + 1, close);
        if (WordAt(inner) == "SELECT") return QueryKind(inner, close);
        return KindOf(at + 1, close);
      }
      case SqlToken::Word:
        break;
      default:
        return Kind::Unknown;
    }
    const std::string w = WordAt(at);
    const size_t after = Next(at + 1, end);
    if (w == "NULL") return Kind::Null;
    if ((w == "DATE" || w == "TIMESTAMP") && after < end && t_[after].kind == SqlToken::String) {
      k = after + 1;
      return w == "DATE" ? Kind::Date : Kind::Timestamp;
    }
    if (w == "INTERVAL" && after < end && t_[after].kind == SqlToken::String) {
      static const std::set<std::string> kUnits = {"YEAR", "MONTH", "DAY", "HOUR",
                                                   "MINUTE", "SECOND", "TO"};
      k = after + 1;
      for (size_t u = Next(k, end); u < end; u = Next(k, end)) {
        if (kUnits.count(WordAt(u)) != 0)
          k = u + 1;
        else if (Is(u, SqlToken::Symbol, "("))
          k = std::min(Close(u, end) + 1, end);
        else
          break;
      }
      return Kind::Interval;
    }
    if (w == "SYSDATE" || w == "CURRENT_DATE") return Kind::Date;
    if (w == "SYSTIMESTAMP" || w == "CURRENT_TIMESTAMP" || w == "LOCALTIMESTAMP") {
      if (Is(after, SqlToken::Symbol, "(")) k = std::min(Close(after, end) + 1, end);
      return Kind::Timestamp;
    }
    if (w == "ROWNUM" || w == "LEVEL") return Kind::Number;
    if (w == "CASE") return CaseKind(at, k, end);
    if (Is(after, SqlToken::Symbol, "(")) {
      const size_t close = Close(after, end);
      if (close >= end) {
        k = end;
        return Kind::Unknown;
      }
      k = close + 1;
      // KEEP (…), OVER (…) and WITHIN GROUP (…) after an aggregate
      for (;;) {
        size_t more = Next(k, end);
        if (WordAt(more) == "WITHIN" && WordAt(Next(more + 1, end)) == "GROUP")
          more = Next(more + 1, end);
        const std::string m = WordAt(more);
        const size_t open = Next(more + 1, end);
        if ((m != "KEEP" && m != "OVER" && m != "GROUP") || !Is(open, SqlToken::Symbol, "(")) break;
        k = std::min(Close(open, end) + 1, end);
      }
      return FunctionKind(at, after, close);
    }
    const size_t last = ColumnNameEnd(at, end);
    if (last == std::string::npos || last >= end) {
      // a routine of a package, or a word that is no value
      size_t j = at;
      while (Is(Next(j + 1, end), SqlToken::Symbol, ".") && Next(Next(j + 1, end) + 1, end) < end)
        j = Next(Next(j + 1, end) + 1, end);
      const size_t open = Next(j + 1, end);
      k = Is(open, SqlToken::Symbol, "(") ? std::min(Close(open, end) + 1, end) : j + 1;
      return Kind::Unknown;
    }
    k = last + 1;
    return ColumnKind(at, last);
  }
  // CASE … END at case_: the kind of its first result that is no NULL.
  Kind CaseKind(size_t case_, size_t& k, size_t end) {
    std::vector<std::pair<size_t, size_t>> results;
    size_t from = std::string::npos;
    int nested = 0, level = 0;
    size_t j = Next(case_ + 1, end);
    for (; j < end; j = Next(j + 1, end)) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")") && --level < 0) break;
      if (level != 0) continue;
      const std::string w = WordAt(j);
      if (w == "CASE") ++nested;
      if (w == "END" && nested > 0) {
        --nested;
        continue;
      }
      if (nested != 0) continue;
      if (w == "WHEN" || w == "ELSE" || w == "END") {
        if (from != std::string::npos) results.emplace_back(from, j);
        from = w == "ELSE" ? j + 1 : std::string::npos;
        if (w == "END") break;
      } else if (w == "THEN") {
        from = j + 1;
      }
    }
    k = std::min(j + 1, end);
    if (WordAt(j) != "END") return Kind::Unknown;
    for (const auto& [first, last] : results) {
      const Kind r = KindOf(first, last);
      if (r != Kind::Null) return r;
    }
    return Kind::Unknown;
  }
  // The kind of what the call name(…) gives, its parentheses at open and close.
  Kind FunctionKind(size_t name, size_t open, size_t close) {
    const std::string w = WordAt(name);
    const auto args = Arguments(open, close);
    auto arg = [&](size_t n) {
      if (n >= args.size()) return Kind::Unknown;
      size_t first = Next(args[n].first, args[n].second);
      if (WordAt(first) == "DISTINCT" || WordAt(first) == "ALL") ++first;
      return KindOf(first, args[n].second);
    };
    auto firstNotNull = [&](size_t from, size_t step) {
      for (size_t n = from; n < args.size(); n += step) {
        const Kind a = arg(n);
        if (a != Kind::Null) return a;
      }
      return Kind::Unknown;
    };
    static const std::set<std::string> kDates = {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY",
                                                 "NEW_TIME"};
    static const std::set<std::string> kTimestamps = {"TO_TIMESTAMP", "TO_TIMESTAMP_TZ",
                                                      "FROM_TZ", "SYS_EXTRACT_UTC"};
    static const std::set<std::string> kNumbers = {
        "TO_NUMBER", "LENGTH", "LENGTHB", "INSTR", "ABS", "MOD", "REMAINDER", "FLOOR", "CEIL",
        "SIGN", "SQRT", "POWER", "EXP", "LN", "LOG", "COUNT", "SUM", "AVG", "STDDEV", "VARIANCE",
        "MEDIAN", "MONTHS_BETWEEN", "ASCII", "ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE",
        "BITAND", "TO_BINARY_DOUBLE", "TO_BINARY_FLOAT", "REGEXP_INSTR", "REGEXP_COUNT"};
    static const std::set<std::string> kTexts = {"TO_CHAR", "CHR", "SOUNDEX", "DUMP",
                                                 "RAWTOHEX", "ASCIISTR", "TO_NCHAR"};
    static const std::set<std::string> kTextsOfFirst = {
        "UPPER", "LOWER", "INITCAP", "SUBSTR", "LTRIM", "RTRIM", "LPAD", "RPAD", "REPLACE",
        "TRANSLATE", "REGEXP_REPLACE", "REGEXP_SUBSTR", "NLS_UPPER", "NLS_LOWER"};
    static const std::set<std::string> kIntervals = {"NUMTODSINTERVAL", "NUMTOYMINTERVAL",
                                                     "TO_DSINTERVAL", "TO_YMINTERVAL"};
    if (kDates.count(w) != 0) return Kind::Date;
    if (kTimestamps.count(w) != 0) return Kind::Timestamp;
    if (kNumbers.count(w) != 0) return Kind::Number;
    if (kTexts.count(w) != 0) return Kind::Text;
    if (kIntervals.count(w) != 0) return Kind::Interval;
    if (w == "TO_CLOB" || w == "EMPTY_CLOB") return Kind::Clob;
    if (kTextsOfFirst.count(w) != 0) return arg(0) == Kind::Clob ? Kind::Clob : Kind::Text;
    if (w == "CONCAT") return arg(0) == Kind::Clob || arg(1) == Kind::Clob ? Kind::Clob : Kind::Text;
    if (w == "TRUNC" || w == "ROUND") {
      const Kind a = arg(0);
      if (a == Kind::Date || a == Kind::Timestamp) return Kind::Date;
      return a == Kind::Number ? Kind::Number : Kind::Unknown;
    }
    if (w == "NVL" || w == "COALESCE" || w == "GREATEST" || w == "LEAST") return firstNotNull(0, 1);
    if (w == "NULLIF" || w == "MAX" || w == "MIN" || w == "FIRST_VALUE" || w == "LAST_VALUE" ||
        w == "LAG" || w == "LEAD" || w == "ANY_VALUE")
      return arg(0);
    if (w == "NVL2") return firstNotNull(1, 1);
    if (w == "DECODE") {
      const Kind a = arg(2);
      return a == Kind::Null ? Kind::Unknown : a;
    }
    if (w == "EXTRACT") {
      const std::string field = WordAt(Next(open + 1, close));
      return field == "TIMEZONE_REGION" || field == "TIMEZONE_ABBR" ? Kind::Text : Kind::Number;
    }
    if (w == "CAST") {
      const size_t as = OwnLevelWord(open + 1, close, "AS");
      const std::string type = WordAt(Next(as + 1, close));
      if (type == "DATE") return Kind::Date;
      if (type == "TIMESTAMP") return Kind::Timestamp;
      if (type == "INTERVAL") return Kind::Interval;
      if (type == "CLOB" || type == "NCLOB") return Kind::Clob;
      if (type == "VARCHAR2" || type == "VARCHAR" || type == "CHAR" || type == "NCHAR" ||
          type == "NVARCHAR2")
        return Kind::Text;
      if (type == "NUMBER" || type == "INTEGER" || type == "INT" || type == "SMALLINT" ||
          type == "DECIMAL" || type == "NUMERIC" || type == "FLOAT" || type == "REAL" ||
          type == "BINARY_DOUBLE" || type == "BINARY_FLOAT")
        return Kind::Number;
    }
    return Kind::Unknown;
  }
  // The kind of a column of a table or of a query in FROM.
  Kind ColumnKind(size_t first, size_t last) {
    if (noCatalog_) return Kind::Unknown;
    const std::string type = ColumnTypeAt(first, last);
    return type.empty() ? QueryColumnKind(first, last) : KindOfServerType(type);
  }
  // The kind of the one select item of the query at select (its ')' at close).
  Kind QueryKind(size_t select, size_t close) {
    const auto items = SelectItems(select, close);
    return items.size() == 1 ? KindOf(items[0].first, items[0].second + 1, true) : Kind::Unknown;
  }
  // A column of a query in parentheses in the FROM of the query it is named in: the kind of
  // that query's item of its name, where that query is the one source the name can be of.
  Kind QueryColumnKind(size_t first, size_t last) {
    const size_t select = EnclosingSelect(first);
    if (select == std::string::npos) return Kind::Unknown;
    const size_t end = t_.size();
    const size_t from = OwnLevelWord(select, end, "FROM");
    const std::string name = PgStored(last);
    const std::string qualifier = first == last ? "" : PgStored(Prev(Prev(last)));
    static const std::set<std::string> kEnds = {"WHERE", "GROUP", "ORDER", "HAVING", "UNION",
                                                "MINUS", "INTERSECT", "EXCEPT", "CONNECT",
                                                "START", "FETCH", "OFFSET"};
    int sources = 0, found = 0;
    Kind kind = Kind::Unknown;
    bool expectSource = true;
    for (size_t j = Next(from + 1, end); j < end; j = Next(j + 1, end)) {
      if (Is(j, SqlToken::Symbol, ")") || kEnds.count(WordAt(j)) != 0) break;
      if (Is(j, SqlToken::Symbol, ",") || WordAt(j) == "JOIN") {
        expectSource = true;
        continue;
      }
      if (!expectSource) {
        if (Is(j, SqlToken::Symbol, "(")) j = Close(j, end);
        continue;
      }
      expectSource = false;
      ++sources;
      // a query in parentheses, or one of the statement's WITH named as a table
      const size_t open = Is(j, SqlToken::Symbol, "(") ? j : WithQuery(j);
      if (open == std::string::npos) continue;
      const size_t close = Close(open, end);
      const size_t inner = Next(open + 1, close);
      if (close >= end) break;
      size_t alias = Next((open == j ? close : j) + 1, end);
      if (WordAt(alias) == "AS") alias = Next(alias + 1, end);
      const std::string named =
          alias < end && t_[alias].kind == SqlToken::Word && kEnds.count(WordAt(alias)) == 0 &&
                  !ClauseWord(WordAt(alias))
              ? PgStored(alias)
              : open == j ? "" : PgStored(j);
      if (open == j) j = close;
      if (WordAt(inner) != "SELECT" || (!qualifier.empty() && qualifier != named)) continue;
      for (const auto& [a, b] : SelectItems(inner, close)) {
        if (t_[b].kind != SqlToken::Word || PgStored(b) != name) continue;
        kind = KindOf(a, b + 1, true);
        ++found;
      }
    }
    return found == 1 && (sources == 1 || !qualifier.empty()) ? kind : Kind::Unknown;
  }

  // The '(' of the query of the statement's WITH that the table name at i names (without a
  // list of its columns), or npos.
  size_t WithQuery(size_t i) const {
    const size_t end = t_.size();
    if (t_[i].kind != SqlToken::Word || Is(Next(i + 1, end), SqlToken::Symbol, ".")) return std::string::npos;
    const std::string name = PgStored(i);
    size_t k = Next(0, end);
    if (WordAt(k) != "WITH") return std::string::npos;
    for (k = Next(k + 1, end); k < end && t_[k].kind == SqlToken::Word;) {
      const std::string named = PgStored(k);
      const size_t as = Next(k + 1, end), open = Next(as + 1, end);
      if (WordAt(as) != "AS" || !Is(open, SqlToken::Symbol, "(")) return std::string::npos;
      if (named == name) return open;
      const size_t comma = Next(Close(open, end) + 1, end);
      if (!Is(comma, SqlToken::Symbol, ",")) break;
      k = Next(comma + 1, end);
    }
    return std::string::npos;
  }
  // The first token of the one operand that ends at last: a name, a literal, a call, a CASE or
  // what parentheses hold; npos where that is not plain.
  size_t OperandStart(size_t last) const {
    constexpr size_t npos = std::string::npos;
    if (last == npos) return npos;
    size_t first = last;
    if (Is(last, SqlToken::Symbol, ")")) {
      int level = 0;
      for (size_t k = last + 1; k-- > 0;) {
        if (Is(k, SqlToken::Symbol, ")")) ++level;
        if (Is(k, SqlToken::Symbol, "(") && --level == 0) {
          first = k;
          break;
        }
        if (k == 0) return npos;
      }
      const size_t name = Prev(first);
      if (name == npos || t_[name].kind != SqlToken::Word) return first;
      const std::string w = WordAt(name);
      if (w == "OVER" || w == "KEEP") return OperandStart(Prev(name));
      if (w == "GROUP" && WordAt(Prev(name)) == "WITHIN") return OperandStart(Prev(Prev(name)));
      if (SqlKeyword(w) || PlsqlKeyword(w) || ClauseWord(w)) return first;
      first = name;
    } else if (WordAt(last) == "END") {
      int nested = 0;
      for (size_t k = last; k-- > 0;) {
        if (WordAt(k) == "END") ++nested;
        if (WordAt(k) == "CASE" && nested-- == 0) {
          first = k;
          break;
        }
        if (k == 0) return npos;
      }
    } else if (t_[last].kind == SqlToken::String) {
      const std::string w = WordAt(Prev(last));
      if (w == "DATE" || w == "TIMESTAMP") first = Prev(last);
      return first;
    } else if (t_[last].kind != SqlToken::Word) {
      return t_[last].kind == SqlToken::Number || t_[last].kind == SqlToken::Placeholder ? last
                                                                                        : npos;
    }
    while (Is(Prev(first), SqlToken::Symbol, ".") && Prev(Prev(first)) != npos &&
           t_[Prev(Prev(first))].kind == SqlToken::Word)
      first = Prev(Prev(first));
    return first;
  }
  // An interval written as text (TO_CHAR of it alone, or joined by ||) takes the digits of its
  // type: a literal's or a column's leading field and seconds, nine of each for NUMTODSINTERVAL
  // and NUMTOYMINTERVAL; the server's interval keeps no leading precision.
  void IntervalTexts() {
    const size_t end = t_.size();
    std::set<size_t> wrapped;
    for (size_t i = 0; i < end; ++i) {
      if (t_[i].kind != SqlToken::Word) continue;
      size_t last = std::string::npos;
      std::string lead, frac;
      const std::string w = WordAt(i);
      const size_t after = Next(i + 1, end);
      if (w == "INTERVAL" && after < end && t_[after].kind == SqlToken::String) {
        std::tie(last, lead, frac) = IntervalLiteral(i, end);
      } else if ((w == "NUMTODSINTERVAL" || w == "NUMTOYMINTERVAL") &&
                 Is(after, SqlToken::Symbol, "(") && !Is(Prev(i), SqlToken::Symbol, ".")) {
        last = Close(after, end);
        lead = "9";
        frac = w == "NUMTODSINTERVAL" ? "9" : "NULL";
      } else if (const size_t name = ColumnNameEnd(i, end);
                 name != std::string::npos && name < end && IntervalTextOperand(i, name, end)) {
        std::string table;
        const std::string type = ColumnTypeAt(i, name, &table);
        // a column of the server's own interval, without fields, keeps the value's rule
        if (type.rfind("interval ", 0) != 0 || table.empty()) continue;
        last = name;
        lead = "qoci.interval_lead(" + SqlLiteral(table) + ", " + SqlLiteral(PgStored(name)) + ")";
        const size_t open = type.rfind('(');
        frac = type.find("year") != std::string::npos   ? "NULL"
               : open != std::string::npos                ? type.substr(open + 1, 1)
                                                          : "6";
      }
      if (last == std::string::npos || last >= end || !IntervalTextOperand(i, last, end) ||
          !wrapped.insert(i).second)
        continue;
      // TO_CHAR gives way to the call, its parentheses kept
      const size_t open = Prev(i);
      const bool call = Is(open, SqlToken::Symbol, "(") && WordAt(Prev(open)) == "TO_CHAR";
      if (call)
        replaced_[Prev(open)] = {open, "qoci.interval_text"};
      else
        before_[i] += "qoci.interval_text(";
      after_[last] = ", " + lead + ", " + frac + (call ? "" : ")") + after_[last];
      i = last;
    }
  }
  // Whether the operand from first to last is TO_CHAR's one argument or joined by ||.
  bool IntervalTextOperand(size_t first, size_t last, size_t end) const {
    const size_t before = Prev(first), after = Next(last + 1, end);
    if (Is(before, SqlToken::Symbol, "(") && WordAt(Prev(before)) == "TO_CHAR" &&
        Is(after, SqlToken::Symbol, ")"))
      return true;
    return Is(before, SqlToken::Symbol, "||") || Is(after, SqlToken::Symbol, "||");
  }
  // INTERVAL '…' field [(p[, s])] [TO field [(s)]] at i: its last token, the digits of its
  // days or years (2 unless given) and of its seconds (6 unless given, NULL for years and
  // months); npos where it is no such literal.
  std::tuple<size_t, std::string, std::string> IntervalLiteral(size_t i, size_t end) {
    constexpr size_t npos = std::string::npos;
    static const std::set<std::string> kFields = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE",
                                                  "SECOND"};
    size_t k = Next(Next(i + 1, end) + 1, end);
    const std::string field = WordAt(k);
    if (kFields.count(field) == 0) return {npos, "", ""};
    size_t last = k;
    std::string leading = "2", fraction = "6";
    auto precision = [&](std::string& first, std::string* second) {
      const size_t open = Next(last + 1, end);
      if (!Is(open, SqlToken::Symbol, "(")) return;
      const size_t close = Close(open, end);
      const size_t digits = Next(open + 1, close), comma = Next(digits + 1, close);
      if (digits < close && t_[digits].kind == SqlToken::Number) first = Text(digits);
      const size_t scale = Next(comma + 1, close);
      if (second != nullptr && Is(comma, SqlToken::Symbol, ",") && scale < close &&
          t_[scale].kind == SqlToken::Number)
        *second = Text(scale);
      last = close;
    };
    std::string ignored;
    if (field == "SECOND")
      precision(ignored, &fraction);
    else
      precision(field == "DAY" || field == "YEAR" ? leading : ignored, nullptr);
    std::string trail = field;
    if (WordAt(Next(last + 1, end)) == "TO") {
      trail = WordAt(Next(Next(last + 1, end) + 1, end));
      if (kFields.count(trail) == 0) return {npos, "", ""};
      last = Next(Next(last + 1, end) + 1, end);
      if (trail == "SECOND")
        precision(fraction, nullptr);
      else
        precision(ignored, nullptr);
    }
    if (last >= end) return {npos, "", ""};
    if (field == "YEAR" || field == "MONTH") fraction = "NULL";
    return {last, leading, fraction};
  }
  // A CLOB worked out (a call, a query's column, what parentheses hold) joined by || to what
  // is no text literal goes as its text, as a CLOB column does: the server would join the
  // large object's number.
  void ClobOperands() {
    const size_t end = t_.size();
    std::set<size_t> wrapped;
    for (size_t c = 0; c < end; ++c) {
      if (!Is(c, SqlToken::Symbol, "||")) continue;
      const size_t before = Prev(c), after = Next(c + 1, end);
      if (before == std::string::npos || after >= end) continue;
      auto literal = [&](size_t k) { return t_[k].kind == SqlToken::String && Text(k) != "''"; };
      const size_t leftFirst = OperandStart(before);
      size_t rightEnd = after;
      // a CLOB beside a text literal joins it as the server's own operator does
      const Kind right = literal(before) && leftFirst == before ? Kind::Unknown
                                                                : OperandKind(rightEnd, end);
      auto wrap = [&](size_t first, size_t last, bool otherLiteral) {
        if (otherLiteral || wrapped.count(first) != 0) return;
        // a CLOB column alone is the column's own rule
        if (ColumnNameEnd(first, end) == last && !ColumnTypeAt(first, last).empty()) return;
        wrapped.insert(first);
        before_[first] += "qoci.clob_text(";
        after_[last] = ")" + after_[last];
      };
      const bool rightLiteral = literal(after) && rightEnd == after + 1;
      if (leftFirst != std::string::npos && !rightLiteral &&
          KindOf(leftFirst, before + 1) == Kind::Clob)
        wrap(leftFirst, before, false);
      if (right == Kind::Clob && rightEnd <= end)
        wrap(after, Prev(rightEnd), literal(before) && leftFirst == before);
    }
  }
  // A CHAR beside a VARCHAR2, or beside a CHAR of another length, in one column of UNION,
  // INTERSECT or MINUS: Oracle compares and gives the values as VARCHAR2 keeping the CHAR's
  // blanks ('A  ' is not 'A'), where the server reads the CHAR as text without them. Each CHAR
  // of such a column is given as its text with the blanks; CHARs of one length alone stay.
  void CharSetOperands() {
    std::set<size_t> chains;
    for (size_t i = 0; i < t_.size(); ++i) {
      const std::string w = WordAt(i);
      if (w != "UNION" && w != "INTERSECT" && w != "MINUS" && w != "EXCEPT") continue;
      const size_t end = t_.size();
      const std::vector<size_t> queries = SetChain(i, end);
      if (queries.size() < 2 || chains.count(queries.front()) != 0) continue;
      chains.insert(queries.begin(), queries.end());
      std::vector<std::vector<std::pair<size_t, size_t>>> items;
      for (size_t q : queries) {
        items.push_back(SelectItems(q, end));
        if (items.back().size() != items.front().size()) return;
      }
      for (size_t n = 0; n < items.front().size(); ++n) {
        // each query's value: its last token and its CHAR length (0: no CHAR)
        std::vector<std::pair<size_t, int>> values;
        bool anyChar = false;
        for (const auto& list : items) {
          const auto [first, last] = list[n];
          size_t exprEnd = first;
          KindOf(first, last + 1, true, &exprEnd);
          const size_t exprLast = Prev(exprEnd);
          const int length = exprLast == std::string::npos || exprLast < first
                                 ? 0 : CharLength(first, exprLast);
          anyChar = anyChar || length > 0;
          values.emplace_back(exprLast, length);
        }
        if (!anyChar) continue;
        const bool oneLength = std::all_of(values.begin(), values.end(),
                                [&](const auto& v) { return v.second == values.front().second; });
        if (oneLength) continue;
        for (size_t q = 0; q < values.size(); ++q) {
          if (values[q].second == 0) continue;
          const auto [first, last] = items[q][n];
          // a column keeps its name, which the server would take from the function
          const bool named = values[q].first != last || ColumnNameEnd(first, last + 1) != last;
          before_[first] += "qoci.char_text(";
          after_[values[q].first] =
              ")" + (named ? std::string() : " " + Text(last)) + after_[values[q].first];
        }
      }
    }
  }
  // The length of the CHAR the expression first..last gives, 0 when it gives none (or it is
  // not known): CAST(… AS CHAR(n)) and a CHAR column.
  int CharLength(size_t first, size_t last) {
    if (WordAt(first) == "CAST" && Is(Next(first + 1, last + 1), SqlToken::Symbol, "(") &&
        Close(Next(first + 1, last + 1), last + 1) == last) {
      size_t as = Prev(last);
      // CAST(x AS CHAR), CAST(x AS CHAR(n [BYTE|CHAR]))
      if (Is(as, SqlToken::Symbol, ")")) {
        size_t open = as;
        while (open > first && !Is(open, SqlToken::Symbol, "(")) open = Prev(open);
        const size_t type = Prev(open);
        const size_t size = Next(open + 1, as);
        if (type == std::string::npos || (WordAt(type) != "CHAR" && WordAt(type) != "NCHAR") ||
            WordAt(Prev(type)) != "AS" || t_[size].kind != SqlToken::Number)
          return 0;
        return std::atoi(Text(size).c_str());
      }
      return (WordAt(as) == "CHAR" || WordAt(as) == "NCHAR") && WordAt(Prev(as)) == "AS" ? 1 : 0;
    }
    if (ColumnNameEnd(first, last + 1) != last || WordAt(first) == "NULL") return 0;
    const std::string type = ColumnTypeAt(first, last);
    if (type == "character" || type == "bpchar") return 1;
    if (type.rfind("character(", 0) == 0) return std::atoi(type.c_str() + 10);
    return 0;
  }
  // CREATE VIEW … AS SELECT: an item that works out a DATE is cast to the DATE's own type, so
  // that the view's column is a DATE as the catalog tells (the server's result of a DATE
  // worked out has the type of a TIMESTAMP).
  void ViewDates() {
    const size_t end = t_.size();
    size_t view = Next(0, end);
    for (int n = 0; n < 6 && view < end && WordAt(view) != "VIEW"; ++n) view = Next(view + 1, end);
    if (WordAt(view) != "VIEW") return;
    const size_t as = OwnLevelWord(view, end, "AS");
    const size_t select = Next(as + 1, end);
    if (WordAt(select) != "SELECT") return;
    for (const std::string w : {"UNION", "INTERSECT", "MINUS", "EXCEPT"})
      if (OwnLevelWord(select, end, w.c_str()) < end) return;
    for (const auto& [first, last] : SelectItems(select, end)) {
      size_t exprEnd = first;
      if (KindOf(first, last + 1, true, &exprEnd) != Kind::Date) continue;
      const size_t exprLast = Prev(exprEnd);
      if (exprLast == std::string::npos || ColumnNameEnd(first, end) == exprLast) continue;
      before_[first] += "CAST((";
      after_[exprLast] = ") AS timestamp(0))" + after_[exprLast];
    }
  }

  // SELECT [DISTINCT] * or alias.* of tables, where the ROWID column this library adds would
  // count: in DISTINCT, in UNION, MINUS and INTERSECT, and in what INSERT or CREATE TABLE take
  // from a query. The columns of the tables are written out once they are known. The last token
  // used, or 0.
  size_t Star(size_t i, size_t begin, size_t end) {
    size_t before = Prev(i);
    std::string alias;
    if (Is(before, SqlToken::Symbol, ".")) {
      const size_t name = Prev(before);
      if (name == std::string::npos || (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
        return 0;
      alias = PgWord(name);
      before = Prev(name);
    }
    if (before == std::string::npos) return 0;
    const std::string b = WordAt(before);
    const bool distinct = b == "DISTINCT" || b == "UNIQUE";
    if (!distinct && b != "SELECT" && b != "ALL" && !Is(before, SqlToken::Symbol, ",")) return 0;
    const bool setOperation = OwnLevelWord(begin, end, "UNION") < end ||
                              OwnLevelWord(begin, end, "MINUS") < end ||
                              OwnLevelWord(begin, end, "INTERSECT") < end ||
                              OwnLevelWord(begin, end, "EXCEPT") < end;
    const std::string head = WordAt(Next(0, t_.size()));
    if (!distinct && !setOperation && head != "INSERT" && head != "CREATE") return 0;
    const auto tables = FromTables(i, end);
    if (tables.empty()) return 0;
    if (natural_ == nullptr) {
      for (const auto& t : tables) out_.columnTables.push_back(t.first);
      return 0;
    }
    std::string list;
    for (const auto& [table, qualifier] : tables) {
      if (!alias.empty() && qualifier != alias) continue;
      const auto found = natural_->find(table);
      if (found == natural_->end()) return 0;
      for (const std::string& c : found->second)
        list += (list.empty() ? "" : ", ") + qualifier + "." + Quote(c, '"');
    }
    if (list.empty()) return 0;
    // The "alias." before the star is written already: the list goes on from it.
    if (!alias.empty()) {
      const std::string prefix = alias + ".";
      if (out_.sql.size() >= prefix.size() &&
          out_.sql.compare(out_.sql.size() - prefix.size(), prefix.size(), prefix) == 0)
        out_.sql.resize(out_.sql.size() - prefix.size());
      else
        return 0;
    }
    Emit(list, t_[i].begin);
    return i;
  }

  // Functions whose Oracle rules the compatibility schema keeps under a name of its own, as
  // PostgreSQL's of the same name cannot be hidden (GREATEST and LEAST are syntax) or take other
  // arguments: NULL and the empty text, numbers as text, regular expressions' arguments.
  // The type name TIMESTAMP [(n)] without a time zone: the domain whose differences are
  // intervals, of the precision n when it has one. The last token used, or 0.
  size_t Timestamp(size_t i, size_t after, size_t end) {
    if (WordAt(i) != "TIMESTAMP") return 0;
    const size_t last = Is(after, SqlToken::Symbol, "(") ? Close(after, end) : i;
    if (last >= end) return 0;
    const size_t digits = last == i ? end : Next(after + 1, last);
    const bool sized = digits < last && t_[digits].kind == SqlToken::Number &&
                       Text(digits).size() == 1 && Next(digits + 1, last) >= last;
    if (const size_t with = Next(last + 1, end); WordAt(with) == "WITH") {
      // WITH TIME ZONE keeps the zone in a type of its own; WITH LOCAL TIME ZONE is the
      // server's instant, shown in the session's zone.
      const size_t local = Next(with + 1, end);
      const bool isLocal = WordAt(local) == "LOCAL";
      const size_t time = isLocal ? Next(local + 1, end) : local;
      const size_t zone = Next(time + 1, end);
      if (WordAt(time) != "TIME" || WordAt(zone) != "ZONE") return 0;
      const int precision = sized ? Text(digits)[0] - '0' : 6;
      if (isLocal) {
        // the server's instant keeps up to 6 digits of the fraction, its precision its own
        Emit(sized ? "timestamptz(" + std::to_string(std::min(precision, 6)) + ")" : "timestamptz",
             t_[i].begin);
      } else {
        Emit("qoci.timestamp_tz", t_[i].begin);
        // the type keeps no precision: a new table's column records one other than 6 for the
        // dictionary
        const size_t column = Prev(i);
        if (createTable_ && precision != 6 && column != std::string::npos &&
            (t_[column].kind == SqlToken::Word || t_[column].kind == SqlToken::QuotedName) &&
            WordAt(column) != "AS")
          out_.rawSizes.emplace_back(PgWord(column), precision);
      }
      return zone;
    }
    if (sized)
      Emit("qoci.timestamp_" + Text(digits), t_[i].begin);
    else
      Emit("qoci.timestamp", t_[i].begin);
    return last;
  }

  static const char* OwnFunction(const std::string& w) {
    static const std::pair<const char*, const char*> kOwn[] = {
        {"REGEXP_REPLACE", "qoci.ora_regexp_replace"},
        {"REGEXP_SUBSTR", "qoci.ora_regexp_substr"},
        {"REGEXP_INSTR", "qoci.ora_regexp_instr"},
        {"REGEXP_COUNT", "qoci.ora_regexp_count"},
        {"REGEXP_LIKE", "qoci.ora_regexp_like"},
        {"GREATEST", "qoci.ora_greatest"},
        {"LEAST", "qoci.ora_least"},
        {"REPLACE", "qoci.ora_replace"},
        {"LPAD", "qoci.ora_lpad"},
        {"RPAD", "qoci.ora_rpad"},
        {"LTRIM", "qoci.ora_ltrim"},
        {"RTRIM", "qoci.ora_rtrim"},
        {"GROUPING_ID", "GROUPING"},
        {"TO_TIMESTAMP", "qoci.ora_to_timestamp_9"},
        {"CONCAT", "qoci.ora_concat"},
    };
    for (const auto& [oracle, own] : kOwn)
      if (w == oracle) return own;
    return nullptr;
  }

  // ORDER BY of a query grouped by CUBE, ROLLUP or GROUPING SETS: a grouped column the WHERE
  // fixes to one value would be taken as sorted already, though its subtotal rows are NULL; its
  // GROUPING() goes first, so that those rows fall where Oracle's NULL ordering puts them. The
  // last token used, or 0 for an ORDER BY left to the usual rules.
  size_t GroupingOrder(size_t order, size_t by, size_t end, int depth) {
    size_t group = std::string::npos;
    int level = 0;
    for (size_t k = order; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(") && --level < 0) break;
      if (level != 0) continue;
      if (WordAt(k) == "SELECT") break;
      if (WordAt(k) == "GROUP") group = k;
    }
    if (group == std::string::npos) return 0;
    std::set<std::string> grouped;
    bool sets = false;
    for (size_t k = group; k < order; ++k) {
      const std::string g = WordAt(k);
      sets = sets || g == "CUBE" || g == "ROLLUP" || (g == "GROUPING" && WordAt(Next(k + 1, order)) == "SETS");
      if (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName)
        grouped.insert(t_[k].kind == SqlToken::Word ? g : Text(k));
    }
    if (!sets) return 0;
    // The clause runs to the end of the query or to what may follow ORDER BY.
    size_t stop = by + 1;
    for (level = 0; stop < end; ++stop) {
      if (Is(stop, SqlToken::Symbol, "(")) ++level;
      if (Is(stop, SqlToken::Symbol, ")") && --level < 0) break;
      const std::string x = WordAt(stop);
      if (level == 0 && (x == "FOR" || x == "LIMIT" || x == "OFFSET" || x == "FETCH")) break;
    }
    Emit(Text(order) + " " + Text(by) + " ", t_[order].begin);
    size_t item = Next(by + 1, stop);
    while (item < stop) {
      size_t itemEnd = item;
      for (level = 0; itemEnd < stop; ++itemEnd) {
        if (Is(itemEnd, SqlToken::Symbol, "(")) ++level;
        if (Is(itemEnd, SqlToken::Symbol, ")")) --level;
        if (level == 0 && Is(itemEnd, SqlToken::Symbol, ",")) break;
      }
      // [qualifier.]column [ASC|DESC] [NULLS FIRST|LAST]
      size_t last = item;
      while (Is(Next(last + 1, itemEnd), SqlToken::Symbol, ".")) last = Next(Next(last + 1, itemEnd) + 1, itemEnd);
      const bool name = last < itemEnd &&
                        (t_[last].kind == SqlToken::Word || t_[last].kind == SqlToken::QuotedName) &&
                        grouped.count(t_[last].kind == SqlToken::Word ? WordAt(last) : Text(last)) != 0;
      bool descending = false, nullsFirst = false, nullsGiven = false;
      for (size_t k = Next(last + 1, itemEnd); k < itemEnd; k = Next(k + 1, itemEnd)) {
        const std::string x = WordAt(k);
        if (x == "DESC") descending = true;
        if (x == "NULLS") nullsGiven = true;
        if (x == "FIRST" && nullsGiven) nullsFirst = true;
        if (x != "ASC" && x != "DESC" && x != "NULLS" && x != "FIRST" && x != "LAST") {
          last = itemEnd;  // an expression, not a column
          break;
        }
      }
      if (name && last < itemEnd) {
        Emit("GROUPING(", t_[item].begin);
        Range(item, last + 1, depth + 1);
        Emit((nullsGiven ? nullsFirst : descending) ? ") DESC, " : "), ", t_[item].begin);
      }
      Range(item, itemEnd < stop ? itemEnd + 1 : itemEnd, depth);
      item = itemEnd < stop ? Next(itemEnd + 1, stop) : stop;
    }
    return stop - 1;
  }

  // MERGE … ON (condition) … UPDATE SET: a column of the target that ON reads cannot be set.
  // table is the target's name; false with the error when one is.
  bool UpdatesOnColumn(size_t table) {
    const size_t end = t_.size();
    const size_t on = OwnLevelWord(table, end, "ON");
    const size_t open = Next(on + 1, end);
    if (on >= end || !Is(open, SqlToken::Symbol, "(")) return true;
    const size_t close = Close(open, end);
    std::set<std::string> read;
    for (size_t j = open + 1; j < close; ++j) {
      const size_t dot = Next(j + 1, close), column = Next(dot + 1, close);
      if ((t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) ||
          !Is(dot, SqlToken::Symbol, ".") || column >= close ||
          (OracleWord(j) != mergeAlias_ && OracleWord(j) != OracleWord(table)) ||
          Is(Prev(j), SqlToken::Symbol, "."))
        continue;
      read.insert(OracleWord(column));
    }
    for (size_t j = close; j < end; ++j) {
      if (WordAt(j) != "UPDATE" || WordAt(Prev(j)) != "THEN") continue;
      const size_t set = Next(j + 1, end);
      if (WordAt(set) != "SET") continue;
      size_t stop = set;
      for (int level = 0; stop < end; stop = Next(stop + 1, end)) {
        if (Is(stop, SqlToken::Symbol, "(")) ++level;
        if (Is(stop, SqlToken::Symbol, ")")) --level;
        const std::string w = WordAt(stop);
        if (level == 0 && (w == "WHERE" || w == "DELETE" || w == "WHEN")) break;
      }
      for (const auto& a : Arguments(set, stop)) {
        size_t column = Next(a.first, a.second);
        if (Is(Next(column + 1, a.second), SqlToken::Symbol, "."))
          column = Next(Next(column + 1, a.second) + 1, a.second);
        if (column >= a.second || read.count(OracleWord(column)) == 0) continue;
        failed_ = {38104,
                   "Columns referenced in the ON Clause cannot be updated: \"" + mergeAlias_ +
                       "\".\"" + OracleWord(column) + "\"",
                   t_[column].begin};
        return false;
      }
    }
    return true;
  }

  // WHEN [NOT] MATCHED THEN UPDATE SET … [WHERE c] | INSERT (…) VALUES (…) [WHERE c] of a
  // MERGE: Oracle's condition after the action is PostgreSQL's AND before THEN. The last token
  // used.
  bool MergeClause(size_t when, size_t end) const {
    if (WordAt(when) != "WHEN") return false;
    size_t k = Next(when + 1, end);
    if (WordAt(k) == "NOT") k = Next(k + 1, end);
    return WordAt(k) == "MATCHED";
  }
  size_t MergeWhen(size_t when, size_t end) {
    const size_t then = OwnLevelWord(when, end, "THEN");
    size_t stop = then < end ? then + 1 : end;
    while (stop < end && !MergeClause(stop, end)) stop = OwnLevelWord(stop + 1, end, "WHEN");
    const size_t action = Next(then + 1, stop);
    Emit(Text(when), t_[when].begin);
    if (then >= end || action >= stop) return Range(when + 1, stop, 0), stop - 1;
    size_t where = OwnLevelWord(action, stop, "WHERE");
    if (WordAt(action) == "UPDATE") {
      const size_t drop = OwnLevelWord(action, stop, "DELETE");
      if (drop < stop) return MergeUpdateDelete(when, then, action, drop, stop);
    }
    Range(when + 1, then, 0);
    if (where < stop) {
      Emit(" AND (", t_[where].begin);
      Range(Next(where + 1, stop), stop, 1);
      Emit(") ", t_[where].begin);
    }
    Range(then, where, 0);
    if (where < stop) Emit(" ", t_[where].begin);
    return stop - 1;
  }

  // WHEN MATCHED THEN UPDATE SET c = e, … [WHERE c1] DELETE WHERE c2: Oracle deletes the rows
  // the update changed for which c2 holds of their new values. The server's MERGE deletes first
  // (c1 and c2 with each column set replaced by its new value), then updates. The last token
  // used.
  size_t MergeUpdateDelete(size_t when, size_t then, size_t action, size_t drop, size_t stop) {
    const size_t set = Next(action + 1, drop);
    const size_t where = OwnLevelWord(action, drop, "WHERE");
    const size_t deleteWhere = Next(drop + 1, stop);
    if (WordAt(set) != "SET" || WordAt(deleteWhere) != "WHERE") {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: MERGE … DELETE without WHERE",
                 t_[drop].begin};
      return stop - 1;
    }
    // The new value of each column the update sets.
    std::map<std::string, std::pair<size_t, size_t>> values;
    for (const auto& a : Arguments(set, where)) {
      size_t column = Next(a.first, a.second);
      if (Is(Next(column + 1, a.second), SqlToken::Symbol, ".")) column = Next(Next(column + 1, a.second) + 1, a.second);
      const size_t eq = Next(column + 1, a.second);
      if (column < a.second && Is(eq, SqlToken::Symbol, "="))
        values[OracleWord(column)] = {Next(eq + 1, a.second), a.second};
    }
    const auto condition = [&](size_t from, size_t to, bool newValues) {
      Emit(" AND (", t_[from].begin);
      size_t done = from;
      for (size_t j = from; j < to && newValues; ++j) {
        if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) continue;
        size_t first = j, column = j;
        if (WordAt(j) == mergeAlias_ && Is(Next(j + 1, to), SqlToken::Symbol, ".")) {
          column = Next(Next(j + 1, to) + 1, to);
        } else if (Is(Prev(j), SqlToken::Symbol, ".")) {
          continue;  // a column of another table
        }
        const auto v = column < to ? values.find(OracleWord(column)) : values.end();
        if (v == values.end() || Is(Next(column + 1, to), SqlToken::Symbol, "(")) continue;
        Range(done, first, 1);
        Emit("(", t_[first].begin);
        Range(v->second.first, v->second.second, 1);
        Emit(")", t_[column].begin);
        done = j = column;
        ++done;
      }
      Range(done, to, 1);
      Emit(")", t_[std::min(to, t_.size() - 1)].begin);
    };
    // WHEN is written already.
    Range(when + 1, then, 0);
    if (where < drop) condition(Next(where + 1, drop), drop, false);
    condition(Next(deleteWhere + 1, stop), stop, true);
    Emit(" THEN DELETE ", t_[then].begin);
    Emit(Text(when), t_[when].begin);
    Range(when + 1, then, 0);
    if (where < drop) condition(Next(where + 1, drop), drop, false);
    Emit(" ", t_[then].begin);
    Range(then, where < drop ? where : drop, 0);
    return stop - 1;
  }

  static bool Aggregate(const std::string& w) {
    static const std::set<std::string> kAggregates = {"AVG", "SUM", "MIN", "MAX", "COUNT",
                                                      "STDDEV", "VARIANCE"};
    return kAggregates.count(w) != 0;
  }

  // HAVING GROUP_ID() = 0 among the conditions of HAVING keeps one group of each grouping set
  // that repeats: the server's GROUP BY DISTINCT, the condition itself TRUE. by is the BY of
  // GROUP BY.
  void FirstOfEachGroup(size_t by, size_t end) {
    static const std::set<std::string> kAfterHaving = {
        "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT", "FETCH", "OFFSET", "FOR", "GROUP",
        "WINDOW", "MODEL"};
    size_t having = end;
    int level = 0;
    for (size_t k = by + 1; k < end && having == end; ++k) {
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")") && level-- == 0) return;
      if (level == 0 && (WordAt(k) == "UNION" || WordAt(k) == "INTERSECT" ||
                         WordAt(k) == "MINUS" || WordAt(k) == "EXCEPT" ||
                         Is(k, SqlToken::Symbol, ";")))
        return;
      if (level == 0 && WordAt(k) == "HAVING") having = k;
    }
    if (having >= end) return;
    // The conditions of HAVING joined by AND (BETWEEN's AND inside one of them).
    std::vector<size_t> condition;  // its significant tokens
    bool kept = false, between = false;
    const auto take = [&] {
      static const char* const kForm[] = {"GROUP_ID", "(", ")", "=", "0"};
      bool match = condition.size() == 5;
      for (size_t n = 0; match && n < 5; ++n)
        match = UpperAscii(Text(condition[n])) == kForm[n];
      if (match) firstOfEachGroup_[condition.front()] = condition.back();
      kept = kept || match;
      condition.clear();
    };
    level = 0;
    for (size_t k = Next(having + 1, end); k < end; k = Next(k + 1, end)) {
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")") && level-- == 0) break;
      if (level == 0 && (kAfterHaving.count(WordAt(k)) != 0 || Is(k, SqlToken::Symbol, ";")))
        break;
      if (level == 0 && WordAt(k) == "BETWEEN") between = true;
      if (level == 0 && WordAt(k) == "AND" && !std::exchange(between, false)) {
        take();
        continue;
      }
      condition.push_back(k);
    }
    take();
    if (kept) before_[Next(by + 1, end)].insert(0, "DISTINCT ");
  }

  // GROUP_ID(): the server keeps the rows of a grouping set that repeats; the repeats of a group
  // are numbered from 0 among the rows of equal grouping columns and GROUPING bits. A window,
  // so not in HAVING or WHERE. The last token used.
  size_t GroupId(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const auto refuse = [&](const std::string& why) {
      if (failed_.text.empty())
        failed_ = {kOraUnimplementedCode, "unimplemented feature: GROUP_ID" + why, t_[name].begin};
      return close;
    };
    // The query block around the call.
    size_t first = 0, last = end;
    int level = 0;
    for (size_t k = name; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(") && level-- == 0) {
        first = k + 1;
        break;
      }
      if (level == 0 && (WordAt(k) == "HAVING" || WordAt(k) == "WHERE"))
        return refuse(" in " + WordAt(k));
    }
    level = 0;
    for (size_t k = close + 1; k < end; ++k) {
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")") && level-- == 0) {
        last = k;
        break;
      }
    }
    size_t group = last;
    for (size_t k = first; k < last; k = Next(k + 1, last)) {
      if (Is(k, SqlToken::Symbol, "(")) k = Close(k, last);
      if (WordAt(k) == "GROUP" && WordAt(Next(k + 1, last)) == "BY") {
        group = Next(k + 1, last);
        break;
      }
    }
    if (group >= last) return refuse(" without GROUP BY");
    size_t groupEnd = Next(group + 1, last);
    for (; groupEnd < last; groupEnd = Next(groupEnd + 1, last)) {
      if (Is(groupEnd, SqlToken::Symbol, "(")) groupEnd = Close(groupEnd, last);
      const std::string x = WordAt(groupEnd);
      if (x == "HAVING" || x == "ORDER" || x == "UNION" || x == "INTERSECT" || x == "MINUS" ||
          x == "EXCEPT" || x == "FETCH" || x == "OFFSET" || x == "FOR")
        break;
    }
    // The grouping expressions out of ROLLUP, CUBE, GROUPING SETS and composite columns.
    std::vector<std::pair<size_t, size_t>> columns;
    std::function<void(size_t, size_t)> flatten = [&](size_t b, size_t e) {
      for (const auto& item : Arguments(b, e)) {
        size_t k = Next(item.first, item.second);
        if (k >= item.second) continue;  // ()
        if (WordAt(k) == "GROUPING" && WordAt(Next(k + 1, item.second)) == "SETS")
          k = Next(Next(k + 1, item.second) + 1, item.second);
        else if (WordAt(k) == "ROLLUP" || WordAt(k) == "CUBE")
          k = Next(k + 1, item.second);
        if (Is(k, SqlToken::Symbol, "(") &&
            Next(Close(k, item.second) + 1, item.second) >= item.second) {
          flatten(k, Close(k, item.second));
          continue;
        }
        columns.push_back(item);
      }
    };
    flatten(group, groupEnd);
    if (columns.empty()) return refuse(" of the grand total alone");
    Emit("(row_number() OVER (PARTITION BY ", t_[name].begin);
    for (const auto& c : columns) {
      Range(c.first, c.second, depth + 1);
      Emit(", ", t_[name].begin);
    }
    Emit("GROUPING(", t_[name].begin);
    for (size_t k = 0; k < columns.size(); ++k) {
      if (k) Emit(", ", t_[name].begin);
      Range(columns[k].first, columns[k].second, depth + 1);
    }
    Emit(")) - 1)", t_[close].begin);
    return close;
  }

  // agg(e) KEEP (DENSE_RANK FIRST|LAST ORDER BY …): the aggregate over the rows that rank first
  // (or last) in the order. The group's values and keys are gathered in that order, and the
  // values whose key equals the first (last) one are aggregated. The last token used, or 0.
  size_t Keep(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const size_t keep = Next(close + 1, end);
    if (WordAt(keep) != "KEEP") return 0;
    const size_t paren = Next(keep + 1, end);
    const size_t rank = Next(paren + 1, end);
    const size_t edge = Next(rank + 1, end);
    const size_t order = Next(edge + 1, end);
    const size_t by = Next(order + 1, end);
    if (!Is(paren, SqlToken::Symbol, "(") || WordAt(rank) != "DENSE_RANK" ||
        (WordAt(edge) != "FIRST" && WordAt(edge) != "LAST") || WordAt(order) != "ORDER" ||
        WordAt(by) != "BY") {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: KEEP other than (DENSE_RANK FIRST|LAST ORDER BY …)",
                 t_[keep].begin};
      return close;
    }
    const size_t keepClose = Close(paren, end);
    // KEEP … OVER (PARTITION BY …): each row the aggregate of its partition's kept rows.
    const size_t over = Next(keepClose + 1, end);
    const size_t overOpen = WordAt(over) == "OVER" ? Next(over + 1, end) : end;
    if (overOpen < end && !Is(overOpen, SqlToken::Symbol, "(")) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: KEEP … OVER without (…)",
                 t_[over].begin};
      return close;
    }
    const size_t overClose = overOpen < end ? Close(overOpen, end) : end;
    // The keys: each ORDER BY item without its direction.
    std::vector<std::pair<size_t, size_t>> keys;
    for (const auto& item : Arguments(by, keepClose)) {
      size_t last = item.second;
      while (last > item.first) {
        const size_t k = Prev(last);
        if (k == std::string::npos || k < item.first) break;
        const std::string x = WordAt(k);
        if (x != "ASC" && x != "DESC" && x != "NULLS" && x != "FIRST" && x != "LAST") break;
        last = k;
      }
      keys.emplace_back(item.first, last);
    }
    const auto args = Arguments(open, close);
    const bool star = args.size() == 1 && Is(Next(args[0].first, args[0].second), SqlToken::Symbol, "*");
    auto gathered = [&](bool values) {
      Emit("array_agg(", t_[open].begin);
      if (values && star) {
        Emit("1", t_[open].begin);
      } else if (values) {
        Argument(args[0], close, depth);
      } else if (keys.size() == 1) {
        Argument(keys[0], keepClose, depth);
      } else {
        // several keys compare as the text of their row
        Emit("ROW(", t_[open].begin);
        for (size_t k = 0; k < keys.size(); ++k) {
          if (k) Emit(", ", t_[open].begin);
          Argument(keys[k], keepClose, depth);
        }
        Emit(")::text", t_[open].begin);
      }
      if (overOpen < end) {
        // the partition's values in the KEEP order, the whole partition for every row
        Emit(") OVER (", t_[order].begin);
        Range(overOpen + 1, overClose, depth + 1);
        Emit(" ", t_[order].begin);
        Range(order, keepClose, depth + 1);
        Emit(" ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)", t_[order].begin);
        return;
      }
      Emit(" ", t_[order].begin);
      Range(order, keepClose, depth + 1);
      Emit(")", t_[order].begin);
    };
    if (overOpen < end) {
      std::string agg = WordAt(name);
      std::transform(agg.begin(), agg.end(), agg.begin(),
                     [](unsigned char c) { return std::tolower(c); });
      Emit("qoci.keep_" + agg + "(", t_[name].begin);
      gathered(true);
      Emit(", ", t_[name].begin);
      gathered(false);
      Emit(WordAt(edge) == "LAST" ? ", true)" : ", false)", t_[name].begin);
      return overClose;
    }
    Emit("(SELECT " + Text(name) + (star ? "(*)" : "(qoci_k.v)") + " FROM unnest(", t_[name].begin);
    gathered(true);
    Emit(", ", t_[name].begin);
    gathered(false);
    Emit(") AS qoci_k(v, r) WHERE qoci_k.r IS NOT DISTINCT FROM (", t_[name].begin);
    gathered(false);
    if (WordAt(edge) == "FIRST") {
      Emit(")[1])", t_[name].begin);
    } else {
      Emit(")[pg_catalog.cardinality(", t_[name].begin);
      gathered(false);
      Emit(")])", t_[name].begin);
    }
    return keepClose;
  }

  // The first item of the select list after select that holds a name but no aggregate call,
  // or npos.
  size_t PlainSelectItem(size_t select) const {
    int level = 0;
    size_t named = std::string::npos;
    bool aggregate = false;
    for (size_t k = Next(select + 1, t_.size()); k < t_.size(); k = Next(k + 1, t_.size())) {
      const bool open = Is(k, SqlToken::Symbol, "("), close = Is(k, SqlToken::Symbol, ")");
      if (open) ++level;
      if (close && --level < 0) break;
      const bool last = level == 0 && (Is(k, SqlToken::Symbol, ",") || WordAt(k) == "FROM");
      if (last) {
        if (named != std::string::npos && !aggregate) return named;
        if (WordAt(k) == "FROM") break;
        named = std::string::npos;
        aggregate = false;
        continue;
      }
      if (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName) continue;
      const size_t next = Next(k + 1, t_.size());
      if (Is(next, SqlToken::Symbol, "(")) {
        aggregate = aggregate || Aggregate(WordAt(k));
      } else if (named == std::string::npos && level == 0 && WordAt(k) != "DISTINCT" &&
                 WordAt(k) != "ALL" && WordAt(k) != "NULL" && WordAt(k) != "AS") {
        named = k;
      }
    }
    return std::string::npos;
  }

  // agg(agg2(e)) of a grouped query: the outer aggregate over the groups' values, one row.
  // The outer one becomes a window over all groups, and the query gives its first row.
  size_t NestedAggregate(size_t name, size_t open, size_t end, int depth) {
    const size_t inner = Next(open + 1, end);
    const size_t close = Close(open, end);
    if (inner >= close || !Aggregate(WordAt(inner)) ||
        !Is(Next(inner + 1, close), SqlToken::Symbol, "(") ||
        Next(Close(Next(inner + 1, close), close) + 1, close) != close ||
        WordAt(Next(close + 1, end)) == "OVER")
      return 0;
    // The query block holding the call: its SELECT, then the ')' or end that closes it.
    int level = 0;
    size_t select = std::string::npos;
    for (size_t k = name; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(") && --level < 0) level = 0;  // a call around it
      if (level == 0 && WordAt(k) == "SELECT") {
        select = k;
        break;
      }
    }
    if (select == std::string::npos) return 0;
    size_t blockEnd = select;
    bool grouped = false;
    for (level = 0; blockEnd < t_.size(); ++blockEnd) {
      if (Is(blockEnd, SqlToken::Symbol, "(")) ++level;
      if (Is(blockEnd, SqlToken::Symbol, ")") && --level < 0) break;
      grouped = grouped || (level == 0 && WordAt(blockEnd) == "GROUP" &&
                            WordAt(Next(blockEnd + 1, t_.size())) == "BY");
    }
    // Without groups there is nothing for the outer aggregate to run over.
    if (!grouped) {
      failed_ = {978, "nested group function without GROUP BY", t_[name].begin};
      return end - 1;
    }
    // Beside an aggregate of aggregates every item is one: a plain column is refused.
    if (size_t item = PlainSelectItem(select); item != std::string::npos) {
      failed_ = {937, "not a single-group group function", t_[item].begin};
      return end - 1;
    }
    Emit(Text(name) + "(", t_[name].begin);
    openers_.push_back(WordAt(name));
    Range(open + 1, close, depth + 1);
    openers_.pop_back();
    Emit(") OVER ()", t_[close < end ? close : open].begin);
    firstRowOnly_.insert(blockEnd);
    return close;
  }

  // TRIM(…): an empty result is NULL, as Oracle's text functions give; a number or a date is
  // trimmed as the text Oracle writes for it.
  size_t Trim(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const size_t from = OwnLevelWord(open + 1, close, "FROM");
    const size_t source = from < close ? from + 1 : open + 1;
    Emit("NULLIF(", t_[name].begin);
    Emit(Text(name), t_[name].begin, true);
    Emit("(", t_[open].begin);
    openers_.push_back("TRIM");
    Range(open + 1, source, depth + 1);
    Emit(" qoci.ora_text(", t_[source < close ? source : open].begin);
    Range(source, close, depth + 1);
    Emit(")", t_[close < end ? close : open].begin);
    openers_.pop_back();
    Emit("), '')", t_[close < end ? close : open].begin);
    return close;
  }

  // RATIO_TO_REPORT(e) OVER (…): e over the sum of e in its window.
  size_t RatioToReport(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const auto args = Arguments(open, close);
    const size_t over = Next(close + 1, end);
    const size_t window = Next(over + 1, end);
    if (args.size() != 1 || WordAt(over) != "OVER" || !Is(window, SqlToken::Symbol, "(")) {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: RATIO_TO_REPORT without one argument and OVER (…)",
                 t_[name].begin};
      return close;
    }
    const size_t windowClose = Close(window, end);
    Emit("(", t_[name].begin);
    Argument(args[0], close, depth);
    Emit(" / sum", t_[name].begin);
    Argument(args[0], close, depth);
    Emit(" OVER (", t_[window].begin);
    Range(window + 1, windowClose, depth + 1);
    Emit("))", t_[windowClose < end ? windowClose : window].begin);
    return windowClose;
  }

  // NULLIF compares a number only with a number, a text only with a text: Oracle reads neither
  // as the other.
  bool NullifOfTwoTypes(size_t open, size_t end) {
    const size_t close = Close(open, end);
    const auto args = Arguments(open, close);
    if (args.size() != 2) return false;
    const Kind a = KindOf(Next(args[0].first, args[0].second), args[0].second);
    const Kind b = KindOf(Next(args[1].first, args[1].second), args[1].second);
    if (!((a == Kind::Number && b == Kind::Text) || (a == Kind::Text && b == Kind::Number)))
      return false;
    failed_ = {932,
               a == Kind::Number ? "inconsistent datatypes: expected NUMBER got CHAR"
                                 : "inconsistent datatypes: expected CHAR got NUMBER",
               t_[args[1].first < close ? args[1].first : open].begin};
    return true;
  }

  // NVL2(e, a, b): a when e is not NULL, else b; a CASE keeps the types of a and b as they are.
  size_t Nvl2(size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const auto args = Arguments(open, close);
    if (args.size() != 3) {
      failed_ = {909, "invalid number of arguments", t_[open].begin};
      return close;
    }
    // After a text the second result comes as its text (a number or a date); after a number a
    // text is refused, as a CASE refuses it.
    const Kind first = KindOf(Next(args[1].first, args[1].second), args[1].second);
    const Kind second = KindOf(Next(args[2].first, args[2].second), args[2].second);
    const char* converted =
        first == Kind::Text && (second == Kind::Number || second == Kind::Date) ? "qoci.ora_text"
                                                                                 : nullptr;
    Emit("CASE WHEN ", t_[open].begin);
    Argument(args[0], close, depth);
    Emit(" IS NOT NULL THEN ", t_[open].begin);
    openers_.push_back("NVL2");
    Argument(args[1], close, depth);
    Emit(" ELSE ", t_[open].begin);
    if (converted != nullptr) Emit(converted, t_[args[2].first].begin);
    Argument(args[2], close, depth);
    openers_.pop_back();
    Emit(" END", t_[open].begin);
    return close;
  }

  // LISTAGG(e[, delimiter]) WITHIN GROUP (ORDER BY …): the values as Oracle writes them as
  // text, in the group's order, NULLs left out.
  size_t ListAgg(size_t name, size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const auto args = Arguments(open, close);
    const size_t within = Next(close + 1, end);
    const size_t group = Next(within + 1, end);
    const size_t paren = Next(group + 1, end);
    const size_t order = Next(paren + 1, end);
    if (WordAt(within) != "WITHIN" || WordAt(group) != "GROUP" ||
        !Is(paren, SqlToken::Symbol, "(") || WordAt(order) != "ORDER") {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: LISTAGG without WITHIN GROUP (ORDER BY …)",
                 t_[name].begin};
      return close;
    }
    const size_t orderClose = Close(paren, end);
    if (args.size() > 2) {
      failed_ = {939, "too many arguments for function", t_[open].begin};
      return close;
    }
    // ON OVERFLOW: Oracle cuts a text past its 4000 bytes; the server's texts have no such
    // limit, so there is nothing to cut or refuse.
    auto args2 = args;
    for (size_t j = args2.back().first, level = 0; j < args2.back().second; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && WordAt(j) == "ON" && WordAt(Next(j + 1, close)) == "OVERFLOW") {
        args2.back().second = j;
        break;
      }
    }
    // DISTINCT: each value once, where it first comes in the order.
    const size_t distinct = Next(args2[0].first, args2[0].second);
    const bool unique = WordAt(distinct) == "DISTINCT";
    if (unique) args2[0].first = distinct + 1;
    const size_t over = Next(orderClose + 1, end), overOpen = Next(over + 1, end);
    if (WordAt(over) == "OVER") {
      const size_t overClose = Is(overOpen, SqlToken::Symbol, "(") ? Close(overOpen, end) : end;
      if (overClose >= end || unique) {
        failed_ = {kOraUnimplementedCode, "unimplemented feature: LISTAGG … OVER (…)",
                   t_[name].begin};
        return close;
      }
      // Each row gets its partition's values in the group's order.
      Emit("pg_catalog.array_to_string(pg_catalog.array_agg(qoci.to_char", t_[name].begin);
      Argument(args2[0], close, depth);
      Emit(") OVER (", t_[over].begin);
      Range(overOpen + 1, overClose, depth + 1);
      Emit(" ", t_[order].begin);
      Range(order, orderClose, depth + 1);
      Emit(" ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING), coalesce(",
           t_[overClose].begin);
      if (args2.size() == 2)
        Argument(args2[1], close, depth);
      else
        Emit("NULL::text", t_[open].begin);
      Emit(", ''))", t_[overClose].begin);
      return overClose;
    }
    Emit(unique ? "qoci.distinct_join(pg_catalog.array_agg(qoci.to_char" : "string_agg(qoci.to_char",
         t_[name].begin);
    Argument(args2[0], close, depth);
    if (unique) {
      Emit(" ", t_[order].begin);
      Range(order, orderClose, depth + 1);
      Emit(")", t_[orderClose < end ? orderClose : order].begin);
    }
    Emit(", ", t_[open].begin);
    if (args2.size() == 2)
      Argument(args2[1], close, depth);
    else
      Emit("NULL::text", t_[open].begin);
    if (!unique) {
      Emit(" ", t_[order].begin);
      Range(order, orderClose, depth + 1);
    }
    Emit(")", t_[orderClose < end ? orderClose : order].begin);
    return orderClose;
  }

  // A CASE whose results include a text and a number written as literals is Oracle's
  // inconsistent datatypes, where the server would read the text as the number.
  void CaseResultTypes(size_t i, size_t end) {
    int parentheses = 0, nested = 0;
    std::string first;
    const auto literalType = [&](size_t k) -> std::string {
      return t_[k].kind == SqlToken::Number                          ? "NUMBER"
             : t_[k].kind == SqlToken::String && Text(k) != "''" ? "CHAR"
                                                                     : "";
    };
    // A simple CASE compares its operand with each WHEN value in one type: a number literal
    // against a text literal is inconsistent.
    const size_t operand = Next(i + 1, end);
    std::string compared = operand < end && WordAt(Next(operand + 1, end)) == "WHEN"
                               ? literalType(operand)
                               : std::string();
    // an operand worked out or a column: its own type
    if (compared.empty() && operand < end && WordAt(operand) != "WHEN" &&
        WordAt(operand) != "CASE") {
      const size_t when = OwnLevelWord(operand, end, "WHEN");
      const Kind kind = when < end ? KindOf(operand, when) : Kind::Unknown;
      compared = kind == Kind::Number ? "NUMBER" : kind == Kind::Text ? "CHAR" : "";
    }
    for (size_t j = Next(i + 1, end); j < end; j = Next(j + 1, end)) {
      if (Is(j, SqlToken::Symbol, "(")) ++parentheses;
      if (Is(j, SqlToken::Symbol, ")") && --parentheses < 0) return;
      if (parentheses > 0) continue;
      const std::string w = WordAt(j);
      if (w == "CASE") ++nested;
      if (w == "END" && --nested < 0) return;
      if (nested == 0 && w == "WHEN" && !compared.empty()) {
        const size_t value = Next(j + 1, end);
        const std::string type = value < end && WordAt(Next(value + 1, end)) == "THEN"
                                     ? literalType(value)
                                     : std::string();
        if (!type.empty() && type != compared && failed_.text.empty()) {
          failed_ = {932, "inconsistent datatypes: expected " + compared + " got " + type,
                     t_[value].begin};
          return;
        }
      }
      if (nested > 0 || (w != "THEN" && w != "ELSE")) continue;
      const size_t result = Next(j + 1, end);
      const std::string next = result < end ? WordAt(Next(result + 1, end)) : "";
      if (next != "WHEN" && next != "ELSE" && next != "END") continue;
      const std::string type = literalType(result);
      if (type.empty()) continue;
      if (first.empty()) first = type;
      if (type != first && failed_.text.empty()) {
        failed_ = {932, "inconsistent datatypes: expected " + first + " got " + type,
                   t_[result].begin};
        return;
      }
    }
  }

  // DECODE(e, s1, r1, …[, d]) as a CASE that matches NULL with NULL, as DECODE does.
  size_t Decode(size_t open, size_t end, int depth) {
    const size_t close = Close(open, end);
    const auto args = Arguments(open, close);
    if (args.size() < 3) {
      failed_ = {938, "not enough arguments for function", t_[open].begin};
      return close;
    }
    auto arg = [&](size_t k) { Argument(args[k], close, depth); };
    // The result is of the first result's type: after a text, numbers and dates come as their
    // texts (DECODE(x, 1, 'a', 2) gives '2'); after a number, texts as numbers.
    const size_t first = Next(args[2].first, args[2].second);
    const bool textResult = first < args[2].second && t_[first].kind == SqlToken::String &&
                            Next(first + 1, args[2].second) >= args[2].second;
    const bool numberResult = first < args[2].second && t_[first].kind == SqlToken::Number &&
                              Next(first + 1, args[2].second) >= args[2].second;
    auto result = [&](size_t k) {
      if ((!textResult && !numberResult) || k == 2) return arg(k);
      // a number from a text only where it is the result: DECODE(x, 1, 1, 'a') is 1 for x = 1
      Emit(textResult ? "qoci.ora_text" : "qoci.result_number", t_[args[k].first].begin);
      arg(k);
    };
    // The expression and the searches are compared in the first search's type: after a text,
    // as texts (a NUMBER 5000 is '5000', never '5000.00').
    const size_t search = Next(args[1].first, args[1].second);
    const bool textSearch = search < args[1].second && t_[search].kind == SqlToken::String &&
                            Next(search + 1, args[1].second) >= args[1].second;
    auto compared = [&](size_t k) {
      if (textSearch) Emit("qoci.ora_text", t_[args[k].first].begin);
      arg(k);
    };
    Emit("CASE", t_[open].begin);
    size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
      Emit(" WHEN ", t_[args[k].first].begin);
      compared(0);
      Emit(" IS NOT DISTINCT FROM ", t_[args[k].first].begin);
      compared(k);
      Emit(" THEN ", t_[args[k + 1].first].begin);
      result(k + 1);
    }
    if (k < args.size()) {
      Emit(" ELSE ", t_[args[k].first].begin);
      result(k);
    }
    Emit(" END", t_[close < end ? close : open].begin);
    return close;
  }

  // FOR UPDATE OF alias.column, …: Oracle names columns, PostgreSQL the tables they belong to;
  // a bare column names the one table of the query. The last token used, or 0.
  size_t ForUpdateOf(size_t i, size_t update, size_t end) {
    const size_t of = Next(update + 1, end);
    if (of >= end || WordAt(of) != "OF") return 0;
    std::vector<std::string> tables;
    bool bare = false;
    size_t last = of;
    for (size_t j = Next(of + 1, end); j < end;) {
      if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) break;
      const size_t dot = Next(j + 1, end);
      if (dot < end && Is(dot, SqlToken::Symbol, ".")) {
        const size_t column = Next(dot + 1, end);
        if (column >= end) break;
        if (std::find(tables.begin(), tables.end(), Text(j)) == tables.end())
          tables.push_back(Text(j));
        last = column;
      } else {
        bare = true;
        last = j;
      }
      const size_t comma = Next(last + 1, end);
      if (comma >= end || !Is(comma, SqlToken::Symbol, ",")) break;
      j = Next(comma + 1, end);
    }
    if (last == of) return 0;
    std::string clause = "FOR UPDATE";
    if (!bare && !tables.empty()) {
      clause += " OF ";
      for (size_t k = 0; k < tables.size(); ++k) clause += (k ? ", " : "") + tables[k];
    }
    Emit(clause, t_[i].begin);
    return last;
  }

  // RETURNING a, b INTO :x, :y: PostgreSQL returns the row; the library fills the out-binds.
  size_t Returning(size_t i, size_t end) {
    const size_t into = OwnLevelWord(i + 1, end, "INTO");
    Emit(Text(i), t_[i].begin, true);
    Range(i + 1, into, 1);
    for (size_t j = into + 1; j < end; ++j)
      if (t_[j].kind == SqlToken::Placeholder) out_.returningInto.push_back(PlaceholderName(j));
    return end - 1;
  }

  // PL/SQL becomes PL/pgSQL token by token: the two languages share blocks, IF, loops,
  // handlers and assignments. The body keeps the caller's lines, so the server's line numbers
  // are the block's own.
  static constexpr const char* kBodyTag = kUnitTag;
  static constexpr const char* kConflictRule = "#variable_conflict use_column ";

  void PlsqlBlock() {
    plsql_ = ddl_ = true;
    CollectTextVariables();
    anonymous_ = true;
    out_.block = RewrittenSql::Plsql;
    for (size_t j = 0; j + 2 < t_.size(); ++j)
      if (WordAt(j) == "SQL" && Is(Next(j + 1, t_.size()), SqlToken::Symbol, "%")) sqlAttributes_ = true;
    if (sqlAttributes_)
      blockDeclarations_ += " qoci_sql_rows bigint := 0; qoci_sql_sum bigint; qoci_bulk_rows "
                            "bigint[] := '{}'; qoci_bulk_index integer[] := '{}'; qoci_bulk_code "
                            "integer[] := '{}';";
    Emit(kConflictRule, 0);
    const size_t bodyStart = out_.sql.size();
    Range(0, t_.size(), 0);
    DeclareLoopRecords(bodyStart);
    for (const auto& n : out_.names)
      if (outNames_.count(n)) out_.returningInto.push_back(n);
    // A PostgreSQL function is called for its effect, not with CALL: the body to run instead
    // when the server says a name is not a procedure.
    if (!calls_.empty()) {
      out_.alternative = out_.sql;
      for (auto at = calls_.rbegin(); at != calls_.rend(); ++at)
        out_.alternative.replace(*at, 5, "PERFORM ");
    }
  }

  // The last '>' of a label "<<name>>" that opens at i, or npos.
  size_t LabelEnd(size_t i) const {
    if (i + 5 > t_.size() || !Is(i, SqlToken::Symbol, "<") || !Is(i + 1, SqlToken::Symbol, "<") ||
        t_[i + 2].kind != SqlToken::Word || !Is(i + 3, SqlToken::Symbol, ">") ||
        !Is(i + 4, SqlToken::Symbol, ">"))
      return std::string::npos;
    return i + 4;
  }

  // The records of cursor FOR loops, declared at the block's start on its first line.
  void DeclareLoopRecords(size_t bodyStart) {
    if (loopRecords_.empty() && blockDeclarations_.empty()) return;
    std::string declarations = blockDeclarations_;
    for (const std::string& r : loopRecords_) declarations += " " + r + " RECORD;";
    size_t first = Next(0, t_.size());
    size_t at = bodyStart;
    // after the block's label
    if (const size_t label = LabelEnd(first); label != std::string::npos) {
      at = out_.sql.find(">>", at) + 2;
      first = Next(label + 1, t_.size());
    }
    while (at < out_.sql.size() && std::isspace(static_cast<unsigned char>(out_.sql[at]))) ++at;
    if (WordAt(first) == "DECLARE") {
      at += 7;
    } else {
      declarations = "DECLARE" + declarations + " ";
    }
    out_.sql.insert(at, declarations);
    for (auto& o : out_.origin)
      if (o.first >= at && o.first != bodyStart) o.first += declarations.size();
    for (size_t& c : calls_)
      if (c >= at) c += declarations.size();
  }

  // Placeholders are parameters of the routine that runs the block; assigned ones are INOUT.
  size_t PlsqlPlaceholder(size_t i, size_t end, int depth) {
    const std::string name = PlaceholderName(i);
    const size_t after = Next(i + 1, end);
    if (trigger_ && (name == "NEW" || name == "OLD")) {
      Emit(name, t_[i].begin);
      return i;
    }
    auto it = std::find(out_.names.begin(), out_.names.end(), name);
    if (it == out_.names.end()) it = out_.names.insert(out_.names.end(), name);
    const std::string param = "qoci_b" + std::to_string(it - out_.names.begin() + 1);
    if (Is(after, SqlToken::Symbol, ":=")) {
      outNames_.insert(name);
      const size_t value = Next(after + 1, end);
      if (refCursors_.count(WordAt(value)) != 0 && failed_.text.empty())
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: a cursor variable given to a bind (OPEN the bind "
                   "FOR the query)",
                   t_[i].begin};
      const size_t stop = StatementEnd(after, end);
      if (StatementStart(i) && stop < end) {
        // A number or date given to a text bind is written as Oracle writes it; which binds
        // are text is known only when the block runs (MakeBlockRoutine).
        Emit(param + " := " + kBindValueMark + std::to_string(it - out_.names.begin() + 1) + "((",
             t_[i].begin);
        Range(Next(after + 1, end), stop, depth + 1);
        Emit("))", t_[stop].begin);
        return Prev(stop);
      }
    }
    if (Is(after, SqlToken::Symbol, "(")) {
      // An element of a PL/SQL table: PostgreSQL indexes arrays with brackets.
      const size_t close = Close(after, end);
      Emit(param + "[", t_[i].begin);
      Range(after + 1, close, depth + 1);
      Emit("]", t_[close < end ? close : after].begin);
      if (Is(Next(close + 1, end), SqlToken::Symbol, ":=")) outNames_.insert(name);
      return close;
    }
    Emit(param, t_[i].begin);
    return i;
  }

  static bool PlsqlKeyword(const std::string& w) {
    static const char* const kWords[] = {
        "NULL",   "RETURN", "RAISE", "EXIT",      "COMMIT",    "ROLLBACK", "SAVEPOINT", "CONTINUE",
        "CLOSE",  "OPEN",   "FETCH", "BEGIN",     "END",       "IF",       "ELSIF",     "ELSE",
        "LOOP",   "WHILE",  "FOR",   "DECLARE",   "EXCEPTION", "WHEN",     "SELECT",    "INSERT",
        "UPDATE", "DELETE", "MERGE", "LOCK",      "EXECUTE",   "GOTO",     "CASE",      "PERFORM",
        "CALL",   "WITH",   "SET",   "PROCEDURE", "FUNCTION",  "CURSOR",   "TYPE",      "PRAGMA"};
    return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
  }

  // SELECT … INTO: an item that goes to a text variable is written as Oracle writes it (the
  // server would write a number of a column's scale with its zeros, a date in its own form).
  void TextTargetsOfInto(size_t select, size_t end) {
    if (!selectsWrapped_.insert(select).second) return;
    std::vector<std::pair<size_t, size_t>> items;  // first and last token of each item
    size_t into = end, first = Next(select + 1, end);
    if (WordAt(first) == "DISTINCT" || WordAt(first) == "UNIQUE" || WordAt(first) == "ALL")
      first = Next(first + 1, end);
    int level = 0;
    size_t last = std::string::npos;
    for (size_t k = first; k < end; ++k) {
      if (!Sig(k)) continue;
      if (Is(k, SqlToken::Symbol, "(")) ++level;
      if (Is(k, SqlToken::Symbol, ")")) --level;
      if (level < 0 || (level == 0 && Is(k, SqlToken::Symbol, ";"))) return;
      if (level == 0 && (Is(k, SqlToken::Symbol, ",") || WordAt(k) == "INTO")) {
        if (last == std::string::npos) return;
        items.emplace_back(first, last);
        first = Next(k + 1, end);
        last = std::string::npos;
        if (WordAt(k) == "INTO") {
          into = k;
          break;
        }
        continue;
      }
      last = k;
    }
    if (into == end) return;
    size_t target = Next(into + 1, end);
    for (const auto& [from, to] : items) {
      if (target >= end) return;
      const size_t comma = Next(target + 1, end);
      const size_t before = Prev(to);
      const bool aliased =
          from != to && (t_[to].kind == SqlToken::Word || t_[to].kind == SqlToken::QuotedName) &&
          WordAt(to) != "END" && (!Is(before, SqlToken::Symbol) || Is(before, SqlToken::Symbol, ")"));
      size_t valueLast = aliased ? before : to;
      if (aliased && WordAt(valueLast) == "AS") valueLast = Prev(valueLast);
      if (textVariables_.count(WordAt(target)) != 0 && !Is(comma, SqlToken::Symbol, ".") &&
          valueLast != std::string::npos && valueLast >= from) {
        before_[from] += "qoci.ora_text((";
        after_[valueLast] = "))" + after_[valueLast];
      }
      if (!Is(comma, SqlToken::Symbol, ",")) return;
      target = Next(comma + 1, end);
    }
  }

  void CollectTextVariables() {
    static const char* const kTextTypes[] = {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR",
                                             "NCHAR",    "STRING",  "LONG"};
    for (size_t j = 0; j < t_.size(); ++j) {
      if (t_[j].kind != SqlToken::Word || !Sig(j)) continue;
      size_t type = Next(j + 1, t_.size());
      while (WordAt(type) == "CONSTANT" || WordAt(type) == "IN" || WordAt(type) == "OUT" ||
             WordAt(type) == "NOCOPY")
        type = Next(type + 1, t_.size());
      const std::string w = WordAt(type);
      if (std::find(std::begin(kTextTypes), std::end(kTextTypes), w) != std::end(kTextTypes))
        textVariables_.insert(WordAt(j));
      // NUMBER(p[, s]): a value given to it is rounded to s places and checked against p.
      const size_t open = Next(type + 1, t_.size());
      const size_t p = Next(open + 1, t_.size());
      if ((w == "NUMBER" || w == "NUMERIC" || w == "DECIMAL" || w == "DEC") &&
          Is(open, SqlToken::Symbol, "(") && p < t_.size() && t_[p].kind == SqlToken::Number) {
        size_t close = Next(p + 1, t_.size());
        std::string scale = "0";
        if (Is(close, SqlToken::Symbol, ",")) {
          size_t k = Next(close + 1, t_.size());
          if (Is(k, SqlToken::Symbol, "-")) scale = "-", k = Next(k + 1, t_.size());
          if (k >= t_.size() || t_[k].kind != SqlToken::Number) continue;
          scale = (scale == "-" ? "-" : "") + Text(k);
          close = Next(k + 1, t_.size());
        }
        if (Is(close, SqlToken::Symbol, ")"))
          numberVariables_[WordAt(j)] = {Text(p) + ", " + scale, close};
      }
    }
  }

  // The PL/SQL words that differ; npos leaves the word to the SQL rules.
  size_t PlsqlWord(size_t i, size_t end) {
    const std::string w = WordAt(i);
    const size_t before = Prev(i);
    const std::string prev = before == std::string::npos ? "" : WordAt(before);
    const size_t after = Next(i + 1, end);
    if (w == "SELECT" && StatementStart(i) && !textVariables_.empty()) TextTargetsOfInto(i, end);
    if (auto n = numberVariables_.find(w); n != numberVariables_.end() && StatementStart(i)) {
      // The value of an assignment or of the declaration: PL/SQL's own error where it is too
      // wide, where the server's numeric type gives the column's.
      size_t assign = declaring_ ? Next(n->second.typeEnd + 1, end) : after;
      if (n->second.typeEnd <= i && declaring_) assign = end;
      if (declaring_ && WordAt(assign) == "NOT")
        assign = Next(Next(assign + 1, end) + 1, end);
      if (assign < end && (Is(assign, SqlToken::Symbol, ":=") || WordAt(assign) == "DEFAULT")) {
        const size_t value = Next(assign + 1, end), stop = StatementEnd(assign, end);
        if (value < stop && stop < end) {
          before_[value] += "qoci.plsql_number((";
          after_[Prev(stop)] = "), " + n->second.size + ")" + after_[Prev(stop)];
        }
      }
    }
    if (!declaring_ && textVariables_.count(w) != 0 && StatementStart(i) &&
        Is(after, SqlToken::Symbol, ":=")) {
      const size_t stop = StatementEnd(after, end);
      if (stop < end) {
        Emit(Text(i) + " := qoci.ora_text((", t_[i].begin);
        Range(Next(after + 1, end), stop, 1);
        Emit("))", t_[stop].begin);
        return Prev(stop);
      }
    }
    if ((w == "SAVEPOINT" || (w == "ROLLBACK" && (WordAt(after) == "TO" ||
                                                   WordAt(Next(after + 1, end)) == "TO"))) &&
        StatementStart(i) && after < end && !Is(after, SqlToken::Symbol, ":=")) {
      // A routine of the server sets no savepoint of the session's transaction.
      if (failed_.text.empty())
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: SAVEPOINT and ROLLBACK TO SAVEPOINT in PL/SQL",
                   t_[i].begin};
      return end - 1;
    }
    if ((w == "COMMIT" || w == "ROLLBACK") && StatementStart(i) &&
        !(w == "ROLLBACK" && after < end &&
          (WordAt(after) == "TO" || WordAt(Next(after + 1, end)) == "TO"))) {
      // The server ends no transaction inside a routine: the client ends the session's one
      // when the block is done, as the last of these marks asks.
      const size_t stop = StatementEnd(i, end);
      Emit(std::string("RAISE NOTICE '") + (w == "COMMIT" ? kCommitMark : kRollbackMark) + "'",
           t_[i].begin);
      return stop < end ? Prev(stop) : i;
    }
    if (w == "INTO" && before != std::string::npos && Prev(before) != std::string::npos &&
        WordAt(Prev(before)) == "FETCH")
      return Emit("INTO", t_[i].begin), i;  // FETCH sets FOUND, NOTFOUND is no error
    if (w == "INTO" && prev != "INSERT" && prev != "MERGE") {
      // Oracle's SELECT INTO raises NO_DATA_FOUND and TOO_MANY_ROWS; PL/pgSQL's only when strict.
      for (size_t j = after; j < end;) {
        if (t_[j].kind == SqlToken::Placeholder) outNames_.insert(PlaceholderName(j));
        int level = 0;
        size_t k = j;
        for (; k < end; ++k) {
          if (Is(k, SqlToken::Symbol, "(")) ++level;
          if (Is(k, SqlToken::Symbol, ")")) --level;
          if (level == 0 &&
              (Is(k, SqlToken::Symbol, ",") || Is(k, SqlToken::Symbol, ";") || WordAt(k) == "FROM"))
            break;
        }
        if (k >= end || !Is(k, SqlToken::Symbol, ",")) break;
        j = Next(k + 1, end);
      }
      Emit("INTO STRICT", t_[i].begin);
      return i;
    }
    if (size_t j = PackageItem(i, end); j != std::string::npos) return j;
    if (size_t j = UserException(i, end); j != std::string::npos) return j;
    if (w == "END" && after < end &&
        (t_[after].kind == SqlToken::Word || t_[after].kind == SqlToken::QuotedName)) {
      const std::string a = WordAt(after);
      const size_t next = Next(after + 1, end);
      // "END name": PL/pgSQL knows labels, not the unit's name after END.
      if (a != "IF" && a != "LOOP" && a != "CASE" &&
          (next >= end || Is(next, SqlToken::Symbol, ";"))) {
        Emit("END", t_[i].begin);
        return after;
      }
    }
    if (prev == "WHEN" || prev == "OR" || prev == "RAISE") {
      if (w == "DUP_VAL_ON_INDEX") return Emit("unique_violation", t_[i].begin), i;
      if (w == "ZERO_DIVIDE") return Emit("division_by_zero", t_[i].begin), i;
      if (w == "SUBSCRIPT_BEYOND_COUNT") return Emit("SQLSTATE 'O6533'", t_[i].begin), i;
      if (w == "SUBSCRIPT_OUTSIDE_LIMIT") return Emit("SQLSTATE 'O6532'", t_[i].begin), i;
      if (w == "COLLECTION_IS_NULL") return Emit("SQLSTATE 'O6531'", t_[i].begin), i;
      if (w == "INVALID_CURSOR")
        return Emit("invalid_cursor_name OR SQLSTATE 'O1001'", t_[i].begin), i;
      if (w == "CURSOR_ALREADY_OPEN")
        return Emit("duplicate_cursor OR SQLSTATE 'O6511'", t_[i].begin), i;
      // A value that does not fit a variable, or a text that is no number outside a query.
      if (w == "VALUE_ERROR")
        return Emit("string_data_right_truncation OR numeric_value_out_of_range OR "
                    "invalid_text_representation OR null_value_not_allowed OR SQLSTATE 'O6502'",
                    t_[i].begin),
               i;
      if (w == "INVALID_NUMBER")
        return Emit("invalid_text_representation OR SQLSTATE 'O1722'", t_[i].begin), i;
    }
    if (w == "FOR" && after < end && t_[after].kind == SqlToken::Word &&
        WordAt(Next(after + 1, end)) == "IN") {
      // FOR r IN (SELECT …): PL/pgSQL wants the record declared.
      const size_t open = Next(Next(after + 1, end) + 1, end);
      const std::string q = WordAt(Next(open + 1, end));
      if (Is(open, SqlToken::Symbol, "(") && (q == "SELECT" || q == "WITH"))
        loopRecords_.push_back(Text(after));
      // FOR r IN c: the cursor's %ROWCOUNT counts the loop's rows.
      if (cursors_.count(WordAt(open)) != 0 && refCursors_.count(WordAt(open)) == 0) {
        MarkCursorArrows(Next(open + 1, end), end);
        size_t loop = open;
        for (int level = 0; loop < end; loop = Next(loop + 1, end)) {
          if (Is(loop, SqlToken::Symbol, "(")) ++level;
          if (Is(loop, SqlToken::Symbol, ")")) --level;
          if (level == 0 && WordAt(loop) == "LOOP") break;
        }
        const std::string n = LowerAscii(WordAt(open));
        if (cursorDefaults_.count(WordAt(open)) != 0 && Next(open + 1, end) == loop)
          after_[open] += cursorDefaults_[WordAt(open)];
        if (loop < end) {
          Emit("qoci_count_" + n + " := 0; qoci_open_" + n + " := true; ", t_[i].begin);
          after_[loop] += " qoci_count_" + n + " := qoci_count_" + n + " + 1; qoci_found_" + n +
                          " := true;";
        }
      }
    }
    if (size_t j = Collection(i, end); j != std::string::npos) return j;
    if (size_t j = ExplicitCursor(i, end); j != std::string::npos) return j;
    if (w == "PLS_INTEGER" || w == "BINARY_INTEGER") return Emit("integer", t_[i].begin), i;
    if (w == "IMMEDIATE" && prev == "EXECUTE") {
      // A text known before the block runs (literals, or a variable that only ever holds
      // them) is Oracle SQL like any other; its :names are taken by place. A block in it runs
      // as a routine of its own.
      RewrittenSql text;
      SqlRewriteError error{0, "", 0};
      size_t textLast = 0;
      std::string known;
      if (after < end && KnownText(after, end, textLast, known)) {
        if (BlockText(known)) {
          if (size_t j = DynamicBlock(i, after, textLast, known, end); j != std::string::npos)
            return j;
        } else if (const bool translated = RewriteSql(known, text, error);
                   translated && text.block == RewrittenSql::NoBlock &&
                   text.afterwards.empty() && text.returningInto.empty()) {
          Emit(Quote(text.sql, '\''), t_[after].begin);
          return textLast;
        } else if (translated && text.block == RewrittenSql::NoBlock &&
                   text.afterwards.empty() && !text.returningInto.empty()) {
          // DML with RETURNING … INTO: the translated statement returns its row to the
          // targets of the block's RETURNING INTO.
          const std::string quoted = Quote(text.sql, '\'');
          if (size_t j = DynamicStatement(i, end, &quoted); j != std::string::npos) return j;
        }
      }
      if (after < end && t_[after].kind != SqlToken::String) return DynamicStatement(i, end);
      if (after < end && Is(Next(after + 1, end), SqlToken::Symbol, "||"))
        return DynamicStatement(i, end);
      return i;
    }
    if (w == "REVERSE" && prev == "IN") {
      // FOR i IN REVERSE a .. b counts down from b: the server wants the bounds the other way.
      size_t dots = after, loop = after;
      for (int level = 0; loop < end; loop = Next(loop + 1, end)) {
        if (Is(loop, SqlToken::Symbol, "(")) ++level;
        if (Is(loop, SqlToken::Symbol, ")")) --level;
        if (level == 0 && Is(loop, SqlToken::Symbol, "..")) dots = loop;
        if (level == 0 && WordAt(loop) == "LOOP") break;
      }
      if (dots == after || loop >= end) return std::string::npos;
      Emit("REVERSE " + Captured(Next(dots + 1, end), loop) + " .. " + Captured(after, dots) + " ",
           t_[i].begin);
      return Prev(loop);
    }
    if (w == "VALUES" && prev != "" && after < end && t_[after].kind == SqlToken::Word &&
        !Is(Next(after + 1, end), SqlToken::Symbol, "(") &&
        !Is(Next(after + 1, end), SqlToken::Symbol, ".")) {
      // INSERT … VALUES record: the record's fields in their order.
      Emit("VALUES (" + Text(after) + ".*)", t_[i].begin);
      return after;
    }
    if (w == "SUBTYPE" && StatementStart(i) && after < end && t_[after].kind == SqlToken::Word &&
        WordAt(Next(after + 1, end)) == "IS") {
      // SUBTYPE name IS type [NOT NULL | RANGE a .. b]: variables of it are of the type.
      const size_t type = Next(Next(after + 1, end) + 1, end);
      const size_t stop = StatementEnd(type, end);
      size_t typeEnd = type;
      for (int level = 0; typeEnd < stop; ++typeEnd) {
        if (Is(typeEnd, SqlToken::Symbol, "(")) ++level;
        if (Is(typeEnd, SqlToken::Symbol, ")")) --level;
        if (level == 0 && (WordAt(typeEnd) == "NOT" || WordAt(typeEnd) == "RANGE")) break;
      }
      subtypes_[WordAt(after)] = ElementType(type, typeEnd);
      return stop;
    }
    if (subtypes_.count(w) != 0 && before != std::string::npos &&
        t_[before].kind == SqlToken::Word &&
        (StatementStart(before) ||
         (prev == "CONSTANT" && Prev(before) != std::string::npos && StatementStart(Prev(before)))))
      return Emit(subtypes_[w], t_[i].begin), i;
    if (StatementStart(i) && w == "TYPE" && out_.block != RewrittenSql::Unit &&
        WordAt(Next(after + 1, end)) == "IS" &&
        WordAt(Next(Next(after + 1, end) + 1, end)) == "RECORD")
      if (size_t j = RecordType(after, end); j != std::string::npos) return j;
    if (recordDefs_.count(w) != 0 && before != std::string::npos &&
        t_[before].kind == SqlToken::Word && StatementStart(before)) {
      // A variable of a block's RECORD type: its fields' defaults unless given a value.
      const auto& [type, defaults] = recordDefs_[w];
      Emit(type, t_[i].begin);
      if (!defaults.empty() && !Is(after, SqlToken::Symbol, ":=") && WordAt(after) != "DEFAULT")
        Emit(" := " + defaults, t_[i].end);
      return i;
    }
    if (StatementStart(i) && ((w == "TYPE" && WordAt(Next(after + 1, end)) == "IS" &&
                               WordAt(Next(Next(after + 1, end) + 1, end)) == "RECORD") ||
                              w == "GOTO")) {
      if (failed_.text.empty())
        failed_ = {kOraUnimplementedCode,
                   w == "GOTO" ? "unimplemented feature: GOTO"
                               : "unimplemented feature: RECORD types declared in a block",
                   t_[i].begin};
      return end - 1;
    }
    if ((w == "PROCEDURE" || w == "FUNCTION") && StatementStart(i) && after < end &&
        (t_[after].kind == SqlToken::Word || t_[after].kind == SqlToken::QuotedName)) {
      if (failed_.text.empty())
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: procedures and functions declared in a block",
                   t_[i].begin};
      return end - 1;
    }
    if (w == "PRAGMA" && WordAt(after) == "AUTONOMOUS_TRANSACTION") {
      if (failed_.text.empty())
        failed_ = {kOraUnimplementedCode, "unimplemented feature: autonomous transactions",
                   t_[i].begin};
      return end - 1;
    }
    if (trigger_ && (w == "INSERTING" || w == "UPDATING" || w == "DELETING")) {
      Emit("(TG_OP = '" + w.substr(0, 6) + "')", t_[i].begin);
      return i;
    }
    // (END LOOP label names the loop, not a routine)
    const bool start =
        before != std::string::npos &&
        (Is(before, SqlToken::Symbol, ";") || prev == "BEGIN" || prev == "THEN" ||
         prev == "ELSE" || (prev == "LOOP" && WordAt(Prev(before)) != "END"));
    if (!start || PlsqlKeyword(w)) return std::string::npos;
    if (w == "DBMS_OUTPUT" && Is(after, SqlToken::Symbol, ".")) {
      // No client here enables the session's output, so its lines go nowhere, as on Oracle
      // when output is not enabled; what is written is still evaluated.
      const size_t member = Next(after + 1, end);
      const std::string m = WordAt(member);
      const size_t open = Next(member + 1, end);
      const size_t stop = StatementEnd(i, end);
      if ((m == "PUT_LINE" || m == "PUT") && Is(open, SqlToken::Symbol, "(") &&
          Next(Close(open, end) + 1, end) == stop) {
        Emit("PERFORM (", t_[i].begin);
        Range(Next(open + 1, end), Close(open, end), 1);
        Emit(")::text", t_[Close(open, end)].begin);
        return Close(open, end);
      }
      if (m == "NEW_LINE" || m == "ENABLE" || m == "DISABLE") {
        Emit("NULL", t_[i].begin);
        return stop - 1;
      }
    }
    // A statement that is a routine's name: a procedure call.
    size_t last = i;
    for (;;) {
      const size_t dot = Next(last + 1, end);
      const size_t part = Next(dot + 1, end);
      if (!Is(dot, SqlToken::Symbol, ".") || part >= end ||
          (t_[part].kind != SqlToken::Word && t_[part].kind != SqlToken::QuotedName))
        break;
      last = part;
    }
    const size_t open = Next(last + 1, end);
    const bool args = Is(open, SqlToken::Symbol, "(");
    const size_t close = args ? Close(open, end) : open;
    const size_t stop = args ? Next(close + 1, end) : open;
    if (stop < end && !Is(stop, SqlToken::Symbol, ";")) return std::string::npos;
    if (args) {
      // A placeholder given whole as an argument may be an OUT parameter.
      size_t first = Next(open + 1, close);
      int level = 0;
      for (size_t j = open + 1; j <= close && j < end; ++j) {
        if (Is(j, SqlToken::Symbol, "(")) ++level;
        if (Is(j, SqlToken::Symbol, ")")) --level;
        if ((level == 0 && Is(j, SqlToken::Symbol, ",")) || j == close) {
          const size_t lastArg = Prev(j);
          if (lastArg != std::string::npos && lastArg >= first &&
              t_[lastArg].kind == SqlToken::Placeholder &&
              (lastArg == first || Is(Prev(lastArg), SqlToken::Symbol, "=>")))
            outNames_.insert(PlaceholderName(lastArg));
          first = Next(j + 1, close);
        }
      }
    }
    if (w == "RAISE_APPLICATION_ERROR" && last == i) {
      // A third argument (TRUE: keep the errors before) in a handler takes the error handled.
      int commas = 0, level = 0;
      for (size_t j = open + 1; args && j < close; ++j) {
        if (Is(j, SqlToken::Symbol, "(")) ++level;
        if (Is(j, SqlToken::Symbol, ")")) --level;
        if (level == 0 && Is(j, SqlToken::Symbol, ",")) ++commas;
      }
      if (commas == 2 && InHandler(i)) before_[Next(open + 1, close)] += "SQLSTATE, SQLERRM, ";
      return Emit("PERFORM qoci.raise_application_error", t_[i].begin), i;
    }
    calls_.push_back(out_.sql.size());
    Emit("CALL ", t_[i].begin);
    if (!args) bareCall_ = last;
    return std::string::npos;
  }

  // EXECUTE IMMEDIATE of a text made as the block runs: the statement taken as written, its
  // :names bound by place to USING's values; RETURNING INTO's targets take the returned row.
  size_t DynamicStatement(size_t immediate, size_t end, const std::string* known = nullptr) {
    const size_t stop = StatementEnd(immediate, end);
    const size_t text = Next(immediate + 1, end);
    size_t into = stop, usingAt = stop, returning = stop;
    int level = 0;
    for (size_t j = text; j < stop; j = Next(j + 1, end)) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level != 0) continue;
      const std::string w = WordAt(j);
      if (w == "INTO" && into == stop && returning == stop) into = j;
      if (w == "USING" && usingAt == stop) usingAt = j;
      if ((w == "RETURNING" || w == "RETURN") && WordAt(Next(j + 1, end)) == "INTO") returning = j;
    }
    const size_t textEnd = std::min({into, usingAt, returning});
    if (text >= textEnd) return std::string::npos;
    if (known != nullptr) {
      Emit(*known, t_[text].begin);
    } else {
      Emit("qoci.dynamic_sql(", t_[text].begin);
      Range(text, textEnd, 1);
      Emit(")", t_[Prev(textEnd)].end);
    }
    if (returning == stop) return Prev(textEnd);
    // The server's EXECUTE takes the returned row with INTO, before USING.
    const size_t targets = Next(Next(returning + 1, end) + 1, end);
    for (size_t j = targets; j < stop; j = Next(j + 1, end))
      if (t_[j].kind == SqlToken::Placeholder) outNames_.insert(PlaceholderName(j));
    Emit(" INTO ", t_[returning].begin);
    Range(targets, stop, 1);
    if (usingAt < stop) {
      Emit(" USING ", t_[usingAt].begin);
      Range(Next(usingAt + 1, end), returning < usingAt ? stop : returning, 1);
    }
    return stop - 1;
  }

  // Whether the token at i stands among the handlers of a block around it.
  bool InHandler(size_t i) const {
    enum Open { Block, Handlers, Case };
    std::vector<Open> open;
    for (size_t j = Next(0, i); j < i; j = Next(j + 1, i)) {
      const std::string w = WordAt(j);
      if (w == "BEGIN") {
        open.push_back(Block);
      } else if (w == "CASE") {
        open.push_back(Case);
      } else if (w == "EXCEPTION" && !open.empty() && open.back() == Block &&
                 !Is(Next(j + 1, i), SqlToken::Symbol, ";")) {
        open.back() = Handlers;
      } else if (w == "END") {
        const std::string closes = WordAt(Next(j + 1, i));
        if (closes == "IF" || closes == "LOOP") {
          j = Next(j + 1, i);
          continue;
        }
        if (!open.empty()) open.pop_back();
        if (closes == "CASE") j = Next(j + 1, i);
      }
    }
    for (Open o : open)
      if (o == Handlers) return true;
    return false;
  }

  // Whether the word ends the text of EXECUTE IMMEDIATE.
  bool DynamicTextEnd(size_t k, size_t end) const {
    if (k >= end || Is(k, SqlToken::Symbol, ";")) return true;
    const std::string w = WordAt(k);
    return w == "INTO" || w == "USING" || w == "BULK" ||
           ((w == "RETURNING" || w == "RETURN") && WordAt(Next(k + 1, end)) == "INTO");
  }

  // Literals joined by || from k up to a token that ends them: their text, and the last one.
  bool Literals(size_t k, size_t end, size_t& last, std::string& text) const {
    text.clear();
    for (;;) {
      if (k >= end || t_[k].kind != SqlToken::String || Text(k).size() < 2 ||
          Text(k)[0] != '\'')
        return false;
      text += Unquoted(Text(k));
      last = k;
      k = Next(k + 1, end);
      if (!Is(k, SqlToken::Symbol, "||")) return true;
      k = Next(k + 1, end);
    }
  }

  // The text of EXECUTE IMMEDIATE at k when it is known before the block runs: literals, or a
  // variable declared with them that nothing else names (so nothing can change it).
  bool KnownText(size_t k, size_t end, size_t& last, std::string& text) const {
    if (t_[k].kind == SqlToken::String)
      return Literals(k, end, last, text) && DynamicTextEnd(Next(last + 1, end), end) &&
             !text.empty();
    if (t_[k].kind != SqlToken::Word || !DynamicTextEnd(Next(k + 1, end), end)) return false;
    const std::string name = WordAt(k);
    size_t declared = std::string::npos;
    for (size_t j = 0; j < t_.size(); ++j) {
      if (j == k || (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) ||
          WordAt(j) != name)
        continue;
      if (declared != std::string::npos || j > k) return false;
      declared = j;
    }
    if (declared == std::string::npos || !StatementStart(declared)) return false;
    const size_t stop = StatementEnd(declared, t_.size());
    size_t value = std::string::npos;
    for (size_t j = Next(declared + 1, stop); j < stop; j = Next(j + 1, stop))
      if (Is(j, SqlToken::Symbol, ":=") || WordAt(j) == "DEFAULT") {
        value = Next(j + 1, stop);
        break;
      }
    size_t literalLast = 0;
    if (value >= stop || !Literals(value, stop, literalLast, text) ||
        Next(literalLast + 1, stop) != stop || text.empty())
      return false;
    last = k;
    return true;
  }

  static std::string FirstWord(const std::string& text) {
    std::vector<SqlToken> tokens;
    size_t bad = 0;
    if (!TokenizeSql(text, tokens, bad)) return "";
    for (const SqlToken& t : tokens)
      if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment)
        return UpperAscii(text.substr(t.begin, t.end - t.begin));
    return "";
  }
  static bool BlockText(const std::string& text) {
    const std::string w = FirstWord(text);
    return w == "BEGIN" || w == "DECLARE";
  }

  // EXECUTE IMMEDIATE of a known block [USING [IN] [OUT] a, …]: the block becomes a routine of
  // the session whose parameters take the types of the values bound, made as the statement
  // runs; each placeholder name is bound once, in the order the names first stand, and those
  // bound OUT take back what the block left in them. The last token used, or npos.
  size_t DynamicBlock(size_t immediate, size_t textFirst, size_t textLast,
                      const std::string& known, size_t end) {
    const size_t stop = StatementEnd(immediate, end);
    const size_t next = Next(textLast + 1, end);
    if (next < stop && WordAt(next) != "USING") return std::string::npos;
    RewrittenSql block;
    SqlRewriteError error{0, "", 0};
    // An empty DECLARE makes the text the general block, never one of the simple shapes.
    const std::string source = FirstWord(known) == "BEGIN" ? "DECLARE " + known : known;
    if (!RewriteSql(source, block, error)) {
      failed_ = {error.code, error.text, t_[textFirst].begin};
      return stop - 1;
    }
    if (block.block != RewrittenSql::Plsql) return std::string::npos;
    struct Arg {
      size_t from, to;
      bool out;
    };
    std::vector<Arg> args;
    if (next < stop) {
      size_t from = Next(next + 1, end);
      int level = 0;
      for (size_t j = from; j <= stop; ++j) {
        if (j < stop && Is(j, SqlToken::Symbol, "(")) ++level;
        if (j < stop && Is(j, SqlToken::Symbol, ")")) --level;
        if (j < stop && (level != 0 || !Is(j, SqlToken::Symbol, ","))) continue;
        bool out = false;
        while (from < j && (WordAt(from) == "IN" || WordAt(from) == "OUT")) {
          out = out || WordAt(from) == "OUT";
          from = Next(from + 1, end);
        }
        if (from >= j) return std::string::npos;
        args.push_back({from, j, out});
        from = Next(j + 1, end);
      }
    }
    if (args.size() != block.names.size()) {
      failed_ = {1008, "not all variables bound", t_[textFirst].begin};
      return stop - 1;
    }
    // The values bound are typed only as the statement runs: each keeps its own.
    block.sql = PlaceBindValues(block.sql, {}, block.names.size());
    std::ostringstream name;
    name << "pg_temp.qoci_dynamic_" << std::hex << std::hash<std::string>{}(block.sql);
    std::string params, call, into, values;
    for (size_t k = 0; k < args.size(); ++k) {
      const std::string value = Captured(args[k].from, args[k].to);
      const std::string n = std::to_string(k + 1);
      params += std::string(k ? " || ', " : " || '") + (args[k].out ? "INOUT " : "") + "qoci_b" +
                n + " ' || coalesce(nullif(pg_catalog.pg_typeof(" + value +
                ")::text, 'unknown'), 'text')";
      call += (k ? ", $" : "$") + n;
      values += (k ? ", " : " USING ") + value;
      if (args[k].out) {
        into += (into.empty() ? " INTO " : ", ") + value;
        for (size_t j = args[k].from; j < args[k].to; j = Next(j + 1, end))
          if (t_[j].kind == SqlToken::Placeholder) outNames_.insert(PlaceholderName(j));
      }
    }
    Emit("'CREATE OR REPLACE FUNCTION " + name.str() + "('" + params + " || ')" +
             (into.empty() ? " RETURNS void" : "") + " LANGUAGE plpgsql AS ' || pg_catalog.quote_literal(" +
             Quote(block.sql, '\'') + "); EXECUTE " +
             Quote("SELECT * FROM " + name.str() + "(" + call + ")", '\'') + into + values,
         t_[textFirst].begin);
    return stop - 1;
  }

  // A block's own exceptions. PL/pgSQL has no exception variables: each declared one gets a
  // condition of its own ("U" and four digits), which SQLCODE reads as 1 and the client as
  // ORA-06510 when nothing handles it; one bound to an Oracle error by EXCEPTION_INIT raises that
  // error's condition and catches the server's conditions that carry the same error.
  struct UserExceptionInfo {
    std::string state;  // the condition RAISE gives
    int code = 0;       // the Oracle error EXCEPTION_INIT bound, 0 for a user-defined one
  };

  // Whether the block that BEGIN at i opens has handlers; the block is then noted with the
  // conditions they take.
  bool KeepsRows(size_t i, size_t end) {
    int depth = 0;
    size_t section = std::string::npos;
    std::vector<std::pair<size_t, size_t>> taken;
    for (size_t k = Next(i + 1, end); k < end; k = Next(k + 1, end)) {
      const std::string w = WordAt(k);
      if (w == "END") {
        const std::string closes = WordAt(Next(k + 1, end));
        if (closes == "IF" || closes == "LOOP" || closes == "CASE") k = Next(k + 1, end);
        if (depth-- == 0) {
          if (section == std::string::npos || taken.empty()) return false;
          std::string conditions;
          for (const auto& [from, to] : taken) {
            if (WordAt(from) == "OTHERS") {
              conditions = "OTHERS";
              break;
            }
            conditions += (conditions.empty() ? "" : " OR ") + Captured(from, to);
          }
          keep_.push_back({section, k, ++keepCount_, true, 0, conditions});
          DeclareKeptErrors();
          blockDeclarations_ += " qoci_kept_" + std::to_string(keepCount_) + " boolean := false;";
          return true;
        }
      } else if (w == "BEGIN" || w == "CASE" || w == "IF" || w == "LOOP") {
        ++depth;
      } else if (depth == 0 && w == "EXCEPTION" && section == std::string::npos &&
                 !Is(Next(k + 1, end), SqlToken::Symbol, ";")) {
        section = k;
      } else if (depth == 0 && section != std::string::npos && w == "WHEN") {
        const size_t then = OwnLevelWord(k, end, "THEN");
        if (then >= end) return false;
        taken.push_back({Next(k + 1, end), then});
        k = then;
      }
    }
    return false;
  }

  void DeclareKeptErrors() {
    if (errorsDeclared_) return;
    errorsDeclared_ = true;
    blockDeclarations_ += " qoci_err_state text; qoci_err_text text; qoci_err_detail text; "
                          "qoci_err_hint text; qoci_err_column text; qoci_err_constraint text; "
                          "qoci_err_type text; qoci_err_table text; qoci_err_schema text; "
                          "qoci_err_context text;";
  }

  // The FORALL's ORA-24381, kept as a statement's error is.
  std::string KeepArrayDmlError() const {
    return "qoci_err_state := '" + OracleCondition(24381) +
           "'; qoci_err_text := 'error(s) in array DML'; qoci_err_detail := ''; qoci_err_hint "
           ":= ''; qoci_err_column := ''; qoci_err_constraint := ''; qoci_err_type := ''; "
           "qoci_err_table := ''; qoci_err_schema := ''; ";
  }

  std::string ArrayDmlError() const {
    return "RAISE EXCEPTION USING ERRCODE = '" + OracleCondition(24381) +
           "', MESSAGE = 'error(s) in array DML'";
  }

  // Whether the block that BEGIN at i opens has a handler of an exception bound to ORA-02291 or
  // ORA-02292; its EXCEPTION is then noted.
  bool ForeignKeyHandlers(size_t i, size_t end) {
    int depth = 0;
    size_t section = std::string::npos;
    for (size_t k = Next(i + 1, end); k < end; k = Next(k + 1, end)) {
      const std::string w = WordAt(k);
      if (w == "END") {
        const std::string closes = WordAt(Next(k + 1, end));
        if (closes == "IF" || closes == "LOOP" || closes == "CASE") k = Next(k + 1, end);
        if (depth-- == 0) break;
      } else if (w == "BEGIN" || w == "CASE" || w == "IF" || w == "LOOP") {
        ++depth;
      } else if (depth == 0 && w == "EXCEPTION" && section == std::string::npos &&
                 !Is(Next(k + 1, end), SqlToken::Symbol, ";")) {
        section = k;
      } else if (section != std::string::npos && depth == 0 &&
                 (WordAt(Prev(k)) == "WHEN" || WordAt(Prev(k)) == "OR")) {
        const auto e = userExceptions_.find(w);
        if (e != userExceptions_.end() && (e->second.code == 2291 || e->second.code == 2292)) {
          foreignKeySections_.insert(section);
          return true;
        }
      }
    }
    return false;
  }

  // The server's own conditions that the client reports as ORA-code.
  static std::string ServerConditions(int code) {
    switch (code) {
      case 1: return " OR unique_violation";
      case 100:
      case 1403: return " OR no_data_found";
      case 1400:
      case 1407: return " OR not_null_violation";
      case 1422: return " OR too_many_rows";
      case 1427: return " OR cardinality_violation";
      case 1428: return " OR SQLSTATE '2201E' OR SQLSTATE '2201F'";
      case 1438: return " OR numeric_value_out_of_range";
      case 1476: return " OR division_by_zero";
      case 1722: return " OR invalid_text_representation";
      case 2290:
        return " OR check_violation";
      case 904: return " OR undefined_column";
      case 942: return " OR undefined_table";
      case 54: return " OR lock_not_available";
      case 1013: return " OR query_canceled";
      case 6502:
        return " OR string_data_right_truncation OR numeric_value_out_of_range OR "
               "invalid_text_representation";
      case 12899: return " OR string_data_right_truncation";
      default: return "";
    }
  }

  // The condition that carries ORA-code to the client and to SQLCODE, or "" for none.
  static std::string OracleCondition(int code) {
    char state[8] = "";
    if (code == 100) return "P0002";
    if (code > 0 && code < 10000) std::snprintf(state, sizeof state, "O%04d", code);
    if (code >= 10000 && code < 20000) std::snprintf(state, sizeof state, "Q%04d", code - 10000);
    if (code >= 20000 && code < 21000) std::snprintf(state, sizeof state, "OR%03d", code - 20000);
    if (code >= 21000 && code < 30000) std::snprintf(state, sizeof state, "W%04d", code - 20000);
    if (code >= 30000 && code < 40000) std::snprintf(state, sizeof state, "T%04d", code - 30000);
    return state;
  }

  size_t UserException(size_t i, size_t end) {
    const std::string w = WordAt(i);
    const size_t before = Prev(i);
    const std::string prev = before == std::string::npos ? "" : WordAt(before);
    const size_t after = Next(i + 1, end);
    const size_t next = Next(after + 1, end);
    if (StatementStart(i) && WordAt(after) == "EXCEPTION" && Is(next, SqlToken::Symbol, ";") &&
        t_[i].kind == SqlToken::Word) {
      char state[8];
      std::snprintf(state, sizeof state, "U%04zu", ++userExceptionCount_);
      userExceptions_[w] = {state, 0};
      return next;
    }
    if (w == "PRAGMA" && WordAt(after) == "EXCEPTION_INIT" && Is(next, SqlToken::Symbol, "(")) {
      const size_t close = Close(next, end);
      const size_t name = Next(next + 1, close);
      const size_t comma = Next(name + 1, close);
      size_t number = Next(comma + 1, close);
      const bool minus = Is(number, SqlToken::Symbol, "-");
      if (minus) number = Next(number + 1, close);
      const size_t stop = Next(close + 1, end);
      auto it = userExceptions_.find(WordAt(name));
      const int code = number < close && t_[number].kind == SqlToken::Number
                           ? std::atoi(Text(number).c_str())
                           : 0;
      if (it == userExceptions_.end() || !Is(comma, SqlToken::Symbol, ",") ||
          Next(number + 1, close) != close || code == 0 || minus == (code == 100)) {
        if (failed_.text.empty())
          failed_ = {6550,
                     "PLS-00701: illegal ORACLE error number " + std::string(minus ? "-" : "") +
                         (number < close ? Text(number) : "") + " for PRAGMA EXCEPTION_INIT",
                     t_[i].begin};
      } else if (OracleCondition(code).empty()) {
        if (failed_.text.empty())
          failed_ = {kOraUnimplementedCode,
                     "unimplemented feature: PRAGMA EXCEPTION_INIT of error -" +
                         std::to_string(code),
                     t_[i].begin};
      } else {
        it->second = {OracleCondition(code), code};
      }
      return stop < end && Is(stop, SqlToken::Symbol, ";") ? stop : close;
    }
    auto it = userExceptions_.find(w);
    if (it == userExceptions_.end()) return std::string::npos;
    const UserExceptionInfo& e = it->second;
    if (prev == "RAISE") {
      // Oracle's text of the bound error with its names left empty; an application error's is
      // empty.
      const std::string message =
          e.code == 0 ? "'User-Defined Exception'"
          : e.code >= 20000 && e.code < 21000
              ? "''"
              : "pg_catalog.substr(qoci.sqlerrm(" + std::to_string(-e.code) + "), 12)";
      Emit("EXCEPTION USING ERRCODE = '" + e.state + "', MESSAGE = " + message, t_[i].begin);
      return i;
    }
    if (prev == "WHEN" || prev == "OR") {
      Emit("SQLSTATE '" + e.state + "'" + ServerConditions(e.code), t_[i].begin);
      return i;
    }
    return std::string::npos;
  }

  // The ';' that ends the statement at i, or end.
  size_t StatementEnd(size_t i, size_t end) const {
    int level = 0;
    for (size_t j = i; j < end; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && Is(j, SqlToken::Symbol, ";")) return j;
    }
    return end;
  }

  // Whether the token at i starts a PL/SQL statement or declaration.
  bool StatementStart(size_t i) const {
    const size_t prev = Prev(i);
    if (prev == std::string::npos) return true;
    const std::string p = WordAt(prev);
    return Is(prev, SqlToken::Symbol, ";") || p == "BEGIN" || p == "THEN" || p == "ELSE" ||
           p == "LOOP" || p == "DECLARE" || p == "IS" || p == "AS";
  }

  // The rewrite of tokens [from, to), as text to place elsewhere.
  std::string Captured(size_t from, size_t to) {
    const size_t mark = out_.sql.size(), origins = out_.origin.size(), calls = calls_.size();
    Range(from, to, 1);
    std::string text = out_.sql.substr(mark);
    out_.sql.resize(mark);
    out_.origin.resize(origins);
    calls_.resize(calls);
    return text;
  }

  // TYPE name IS RECORD (field type [NOT NULL] [:= | DEFAULT value], …); of an anonymous block:
  // a composite type of the session's temporary schema, named by its fields, which the block's
  // routine finds made. The ';' that ends it, or npos when it is not of this form.
  size_t RecordType(size_t name, size_t end) {
    const size_t open = Next(Next(Next(name + 1, end) + 1, end) + 1, end);
    if (!Is(open, SqlToken::Symbol, "(")) return std::string::npos;
    const size_t close = Close(open, end);
    const size_t stop = Next(close + 1, end);
    if (close >= end || !Is(stop, SqlToken::Symbol, ";")) return std::string::npos;
    std::string fields, defaults;
    bool defaulted = false;
    for (const auto& [from, fieldEnd] : Arguments(open, close)) {
      const size_t first = Next(from, fieldEnd);
      if (first >= fieldEnd ||
          (t_[first].kind != SqlToken::Word && t_[first].kind != SqlToken::QuotedName))
        return std::string::npos;
      size_t typeEnd = Next(first + 1, fieldEnd), value = std::string::npos;
      for (int level = 0; typeEnd < fieldEnd; typeEnd = Next(typeEnd + 1, fieldEnd)) {
        if (Is(typeEnd, SqlToken::Symbol, "(")) ++level;
        if (Is(typeEnd, SqlToken::Symbol, ")")) --level;
        if (level != 0) continue;
        if (WordAt(typeEnd) == "NOT") break;
        if (Is(typeEnd, SqlToken::Symbol, ":=") || WordAt(typeEnd) == "DEFAULT") {
          value = Next(typeEnd + 1, fieldEnd);
          break;
        }
      }
      for (size_t k = typeEnd; value == std::string::npos && k < fieldEnd; k = Next(k + 1, fieldEnd))
        if (Is(k, SqlToken::Symbol, ":=") || WordAt(k) == "DEFAULT") value = Next(k + 1, fieldEnd);
      const std::string type = ElementType(Next(first + 1, fieldEnd), typeEnd);
      fields += (fields.empty() ? "" : ", ") + PgWord(first) + " " + type;
      defaults += (defaults.empty() ? "" : ", ") +
                  (value < fieldEnd ? "(" + Captured(value, fieldEnd) + ")::" + type : "NULL::" + type);
      defaulted = defaulted || value < fieldEnd;
    }
    if (fields.empty()) return std::string::npos;
    std::ostringstream type;
    type << "pg_temp.qoci_record_" << std::hex << std::hash<std::string>{}(fields);
    out_.blockTypes.push_back("CREATE TYPE " + type.str() + " AS (" + fields + ")");
    recordDefs_[WordAt(name)] = {type.str(),
                                 defaulted ? "ROW(" + defaults + ")::" + type.str() : ""};
    return stop;
  }

  // The server's name of a collection's element type, from tokens [from, to).
  std::string ElementType(size_t from, size_t to) {
    const size_t dot = Next(from + 1, to), column = Next(dot + 1, to);
    const size_t percent = Next(column + 1, to), type = Next(percent + 1, to);
    if (Is(dot, SqlToken::Symbol, ".") && Is(percent, SqlToken::Symbol, "%") &&
        WordAt(type) == "TYPE") {
      // table.column%TYPE: the server has no arrays of it; the column's own type, which
      // the rewrite asks for.
      const std::string table = PgWord(from);
      if (natural_ == nullptr) {
        out_.columnTables.push_back(table);
        return "text";
      }
      const auto names = natural_->find(table), types = natural_->find("%" + table);
      if (names == natural_->end() || types == natural_->end()) return "text";
      const auto at = std::find(names->second.begin(), names->second.end(), PgWord(column));
      if (at == names->second.end()) return "text";
      return types->second[at - names->second.begin()];
    }
    std::string text = Captured(from, to);
    const size_t rowtype = text.find("%");
    if (rowtype != std::string::npos && UpperAscii(text.substr(rowtype)) == "%ROWTYPE")
      text.resize(rowtype);
    return text;
  }

  // Collections and cursor variables of a block: TYPE … IS TABLE OF, VARRAY and REF CURSOR
  // declarations, variables of those types and SYS_REFCURSOR, constructors, elements and
  // methods, BULK COLLECT, FORALL and SQL%ROWCOUNT, %FOUND and %NOTFOUND. Collections are the
  // server's arrays, cursor variables its refcursors. The last token used, or npos.
  size_t Collection(size_t i, size_t end) {
    const std::string w = WordAt(i);
    const size_t before = Prev(i);
    const size_t after = Next(i + 1, end);
    if (w == "TYPE" && StatementStart(i) && after < end && t_[after].kind == SqlToken::Word &&
        (WordAt(Next(after + 1, end)) == "IS" || WordAt(Next(after + 1, end)) == "AS")) {
      const size_t kind = Next(Next(after + 1, end) + 1, end);
      const size_t stop = StatementEnd(kind, end);
      if (stop >= end) return std::string::npos;
      if (WordAt(kind) == "REF" && WordAt(Next(kind + 1, end)) == "CURSOR") {
        refCursorTypes_.insert(WordAt(after));
        return stop;
      }
      if (WordAt(kind) != "TABLE" && WordAt(kind) != "VARRAY" && WordAt(kind) != "VARYING")
        return std::string::npos;
      size_t of = kind;
      while (of < stop && WordAt(of) != "OF") of = Next(of + 1, end);
      size_t last = Next(of + 1, end);
      while (last < stop && WordAt(last) != "INDEX" && WordAt(last) != "NOT") last = Next(last + 1, end);
      if (WordAt(last) == "INDEX") {
        const size_t by = Next(Next(last + 1, end) + 1, end);
        const std::string key = WordAt(by);
        if (key == "VARCHAR2" || key == "VARCHAR" || key == "STRING" || key == "LONG") {
          keyedTypes_.insert(WordAt(after));
        } else if (key == "PLS_INTEGER" || key == "BINARY_INTEGER" || key == "SIMPLE_INTEGER") {
          intKeyedTypes_.insert(WordAt(after));
        } else {
          failed_ = {kOraUnimplementedCode,
                     "unimplemented feature: associative arrays indexed by other than integers "
                     "or text",
                     t_[i].begin};
          return end - 1;
        }
      }
      if (of >= stop) return std::string::npos;
      collectionTypes_[WordAt(after)] = ElementType(Next(of + 1, end), last);
      if (const auto record = recordDefs_.find(WordAt(Next(of + 1, end)));
          record != recordDefs_.end() && Next(Next(of + 1, end) + 1, end) == last) {
        collectionTypes_[WordAt(after)] = record->second.first;
        recordTypes_.insert(WordAt(after));
      }
      if (WordAt(kind) != "TABLE") {
        // VARRAY(n) or VARYING ARRAY(n): its limit, for EXTEND
        size_t open = Next(kind + 1, end);
        if (WordAt(open) == "ARRAY") open = Next(open + 1, end);
        const size_t limit = Next(open + 1, end);
        if (Is(open, SqlToken::Symbol, "(") && limit < stop && t_[limit].kind == SqlToken::Number)
          varrayLimits_[WordAt(after)] = Text(limit);
      } else if (WordAt(last) != "INDEX") {
        nestedTypes_.insert(WordAt(after));
      }
      for (size_t j = of; j < last; ++j)
        if (WordAt(j) == "ROWTYPE") recordTypes_.insert(WordAt(after));
      if (keyedTypes_.count(WordAt(after)) != 0 && recordTypes_.count(WordAt(after)) != 0) {
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: associative arrays of records indexed by text",
                   t_[i].begin};
        return end - 1;
      }
      return stop;
    }
    const bool declared = before != std::string::npos && t_[before].kind == SqlToken::Word &&
                          StatementStart(before);
    if (declared && (refCursorTypes_.count(w) != 0 || w == "SYS_REFCURSOR")) {
      // A cursor variable: the attributes of a declared cursor, and it reads back as one.
      const std::string name = WordAt(before), n = LowerAscii(name);
      cursors_.insert(name);
      scrollCursors_.insert(name);
      refCursors_.insert(name);
      Emit("refcursor", t_[i].begin);
      const size_t stop = StatementEnd(i, end);
      if (stop < end)
        after_[stop] += " qoci_count_" + n + " integer := 0; qoci_found_" + n +
                        " boolean; qoci_open_" + n + " boolean := false;";
      return i;
    }
    if (declared && keyedTypes_.count(w) != 0) {
      // A table indexed by text: an object of the keys and their values, empty at first.
      keyed_[WordAt(before)] = collectionTypes_[w];
      Emit("jsonb", t_[i].begin);
      if (!Is(after, SqlToken::Symbol, ":=") && WordAt(after) != "DEFAULT")
        Emit(" := '{}'", t_[i].end);
      return i;
    }
    if (declared && intKeyedTypes_.count(w) != 0 && recordTypes_.count(w) == 0 &&
        !UsedAsArray(WordAt(before), i, end)) {
      // A table indexed by integers whose keys may lie apart: keyed as those by text, its keys
      // in their numbers' order.
      keyed_[WordAt(before)] = collectionTypes_[w];
      intKeyed_.insert(WordAt(before));
      Emit("jsonb", t_[i].begin);
      if (!Is(after, SqlToken::Symbol, ":=") && WordAt(after) != "DEFAULT")
        Emit(" := '{}'", t_[i].end);
      return i;
    }
    if (keyed_.count(w) != 0) return KeyedUse(i, end);
    if (collectionTypes_.count(w) != 0) {
      const std::string element = collectionTypes_[w];
      if (declared) {
        // A variable: an array, empty unless given a value, and an element to fetch into.
        const std::string name = WordAt(before);
        collections_[name] = element;
        if (recordTypes_.count(w) != 0) records_.insert(name);
        if (varrayLimits_.count(w) != 0) collectionLimits_[name] = varrayLimits_[w];
        // A nested table or VARRAY not made by its constructor is atomically null.
        const bool atomic = varrayLimits_.count(w) != 0 || nestedTypes_.count(w) != 0;
        Emit(element + "[]", t_[i].begin);
        const size_t stop = StatementEnd(i, end);
        if (stop < end) after_[stop] += " qoci_e_" + LowerAscii(name) + " " + element + ";";
        if (stop < end && (intKeyedTypes_.count(w) != 0 || DeletesElements(name, stop, end))) {
          gapped_.insert(name);
          after_[stop] += " " + Gone(name) + " integer[] := '{}';";
        }
        if (!Is(after, SqlToken::Symbol, ":=") && WordAt(after) != "DEFAULT" &&
            (!atomic || gapped_.count(name) != 0)) {
          Emit(" := '{}'", t_[i].end);
        }
        return i;
      }
      if (Is(after, SqlToken::Symbol, "(")) {
        // A constructor.
        const size_t close = Close(after, end);
        if (close >= end) return std::string::npos;
        if (Next(after + 1, close) >= close) {
          Emit("'{}'::" + element + "[]", t_[i].begin);
        } else {
          Emit("ARRAY[", t_[i].begin);
          Range(after + 1, close, 1);
          Emit("]::" + element + "[]", t_[close].begin);
        }
        return close;
      }
    }
    if (collections_.count(w) != 0) return CollectionUse(i, end);
    if (w == "BULK" && WordAt(after) == "COLLECT") {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: BULK COLLECT here", t_[i].begin};
      return end - 1;
    }
    if (StatementStart(i) && w == "SELECT") {
      if (size_t j = BulkSelect(i, end); j != std::string::npos) return j;
    }
    if (StatementStart(i) && (w == "INSERT" || w == "UPDATE" || w == "DELETE")) {
      if (size_t j = BulkReturning(i, end); j != std::string::npos) return j;
    }
    if (StatementStart(i) && w == "FETCH" && WordAt(Next(after + 1, end)) == "BULK")
      return BulkFetch(i, end);
    if (StatementStart(i) && w == "FORALL") return Forall(i, end);
    if (w == "SQL" && Is(after, SqlToken::Symbol, "%")) {
      const size_t attribute = Next(after + 1, end);
      const std::string a = WordAt(attribute);
      if (a == "ROWCOUNT") return Emit("qoci_sql_rows", t_[i].begin), attribute;
      if (a == "FOUND") return Emit("(qoci_sql_rows > 0)", t_[i].begin), attribute;
      if (a == "NOTFOUND") return Emit("(qoci_sql_rows = 0)", t_[i].begin), attribute;
      if (a == "ISOPEN") return Emit("false", t_[i].begin), attribute;
      // SQL%BULK_ROWCOUNT(i), SQL%BULK_EXCEPTIONS.COUNT and SQL%BULK_EXCEPTIONS(j).ERROR_INDEX
      // or .ERROR_CODE, of the last FORALL.
      const size_t open = Next(attribute + 1, end);
      const size_t close = Is(open, SqlToken::Symbol, "(") ? Close(open, end) : end;
      if (a == "BULK_ROWCOUNT" && close < end) {
        Emit("coalesce(qoci_bulk_rows[", t_[i].begin);
        Range(open + 1, close, 1);
        Emit("], 0)", t_[close].begin);
        return close;
      }
      if (a == "BULK_EXCEPTIONS") {
        const size_t dot = Next((close < end ? close : attribute) + 1, end);
        const size_t field = Next(dot + 1, end);
        const std::string f = Is(dot, SqlToken::Symbol, ".") ? WordAt(field) : "";
        if (close == end && f == "COUNT")
          return Emit("coalesce(pg_catalog.cardinality(qoci_bulk_index), 0)", t_[i].begin), field;
        if (close < end && (f == "ERROR_INDEX" || f == "ERROR_CODE")) {
          Emit(f == "ERROR_INDEX" ? "qoci_bulk_index[" : "qoci_bulk_code[", t_[i].begin);
          Range(open + 1, close, 1);
          Emit("]", t_[close].begin);
          return field;
        }
      }
    }
    if (sqlAttributes_ && StatementStart(i) && WordAt(before) != "IS" && WordAt(before) != "AS" &&
        (w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE" || w == "SELECT")) {
      const size_t stop = StatementEnd(i, end);
      if (stop < end) after_[stop] += " GET DIAGNOSTICS qoci_sql_rows = ROW_COUNT;";
    }
    return std::string::npos;
  }

  // An element of a collection, x(i), or one of its methods, x.COUNT, x.FIRST, x.LAST,
  // x.LIMIT, x.EXISTS(i), x.NEXT(i), x.PRIOR(i), x.EXTEND[(n)] and x.DELETE.
  size_t CollectionUse(size_t i, size_t end) {
    if (gapped_.count(WordAt(i)) != 0) {
      if (size_t j = GappedUse(i, end); j != std::string::npos) return j;
    }
    const std::string x = Text(i), element = collections_[WordAt(i)];
    const size_t after = Next(i + 1, end);
    if (Is(after, SqlToken::Symbol, "(")) {
      const size_t close = Close(after, end);
      if (close >= end) return std::string::npos;
      // The server reads no element of a NULL array, and so raises nothing for it: a value
      // read (no field of it) goes through the check.
      const bool read = !StatementStart(i) && !Is(Next(close + 1, end), SqlToken::Symbol, ".");
      Emit((read ? "(qoci.made(" + x + "))" : x) + "[qoci.element_index(" + x + ", ", t_[i].begin);
      Range(after + 1, close, 1);
      Emit(")]", t_[close].begin);
      return close;
    }
    if (!Is(after, SqlToken::Symbol, ".")) return std::string::npos;
    const size_t member = Next(after + 1, end);
    const std::string m = WordAt(member);
    const std::string count = "qoci.collection_count(" + x + ")";
    const std::string limit =
        collectionLimits_.count(WordAt(i)) != 0 ? collectionLimits_[WordAt(i)] : "NULL";
    // An array assigned at an index first starts there, as a PL/SQL table indexed from it.
    const std::string lower = "pg_catalog.array_lower(" + x + ", 1)";
    const std::string upper = "pg_catalog.array_upper(" + x + ", 1)";
    const size_t open = Next(member + 1, end);
    const size_t close = Is(open, SqlToken::Symbol, "(") ? Close(open, end) : end;
    auto argument = [&] {
      Emit("(", t_[open].begin);
      Range(open + 1, close, 1);
      Emit(")", t_[close].begin);
    };
    if (m == "COUNT") return Emit(count, t_[i].begin), member;
    if (m == "FIRST") return Emit(lower, t_[i].begin), member;
    if (m == "LAST") return Emit(upper, t_[i].begin), member;
    // a VARRAY's most elements; a nested table has no limit
    if (m == "LIMIT") return Emit(limit == "NULL" ? "NULL::integer" : limit, t_[i].begin), member;
    if (m == "DELETE" && close == end) return Emit(x + " := '{}'", t_[i].begin), member;
    if (m == "TRIM" && close == end)  // the last element goes
      return Emit(x + " := " + x + "[" + lower + ":" + upper + " - qoci.trim_count(" + x +
                      ", 1)]",
                  t_[i].begin),
             member;
    if (m == "TRIM") {
      Emit(x + " := " + x + "[" + lower + ":" + upper + " - qoci.trim_count(" + x + ", (",
           t_[i].begin);
      Range(open + 1, close, 1);
      Emit("))]", t_[close].begin);
      return close;
    }
    if (close >= end) {
      if (m == "EXTEND")
        return Emit(x + " := qoci.extended(" + x + ", 1, " + limit + ")", t_[i].begin), member;
      return std::string::npos;
    }
    if (m == "EXISTS") {
      Emit("coalesce(", t_[i].begin);
      argument();
      Emit(" BETWEEN " + lower + " AND " + upper + ", false)", t_[close].begin);
    } else if (m == "NEXT" || m == "PRIOR") {
      Emit("(CASE WHEN ", t_[i].begin);
      argument();
      Emit(m == "NEXT" ? " < " + upper + " THEN " : " > " + lower + " THEN ", t_[close].begin);
      argument();
      Emit(m == "NEXT" ? " + 1 END)" : " - 1 END)", t_[close].begin);
    } else if (m == "EXTEND") {
      Emit(x + " := qoci.extended(" + x + ", ", t_[i].begin);
      argument();
      Emit("::integer, " + limit + ")", t_[close].begin);
    } else {
      return std::string::npos;
    }
    return close;
  }

  // The method named after the '.' at dot: its token, the '(' after it and the ')' that closes
  // it (end without them), and its name.
  struct MethodAt {
    size_t member, open, close;
    std::string m;
  };
  MethodAt Method(size_t dot, size_t end) const {
    const size_t member = Next(dot + 1, end);
    const size_t open = Next(member + 1, end);
    return {member, open, Is(open, SqlToken::Symbol, "(") ? Close(open, end) : end, WordAt(member)};
  }

  // Whether the block deletes single elements or ranges of the collection name after from.
  bool DeletesElements(const std::string& name, size_t from, size_t end) const {
    for (size_t j = Next(from + 1, end); j < end; j = Next(j + 1, end)) {
      const size_t dot = Next(j + 1, end), member = Next(dot + 1, end);
      if (WordAt(j) == name && Is(dot, SqlToken::Symbol, ".") && WordAt(member) == "DELETE" &&
          Is(Next(member + 1, end), SqlToken::Symbol, "("))
        return true;
    }
    return false;
  }

  // The list of a collection's deleted indexes.
  static std::string Gone(const std::string& name) { return "qoci_gone_" + LowerAscii(name); }

  // A collection that may have gaps: an element read (NO_DATA_FOUND at a gap) or assigned
  // (filling its gap), the whole assigned, or a method that passes over the gaps. Its other
  // uses are those of any collection: npos.
  size_t GappedUse(size_t i, size_t end) {
    const std::string x = Text(i), gone = Gone(WordAt(i));
    const size_t after = Next(i + 1, end);
    if (StatementStart(i) && Is(after, SqlToken::Symbol, ":=")) {
      Emit(gone + " := '{}'; " + x, t_[i].begin);
      return i;
    }
    if (Is(after, SqlToken::Symbol, "(")) {
      const size_t close = Close(after, end);
      if (close >= end) return std::string::npos;
      const std::string k = "(" + Captured(Next(after + 1, end), close) + ")::integer";
      if (StatementStart(i))
        Emit(gone + " := qoci.gap_assign(" + x + ", " + gone + ", " + k + "); " + x + "[" + k +
                 "]",
             t_[i].begin);
      else
        Emit(x + "[qoci.gap_index(" + k + ", " + gone + ")]", t_[i].begin);
      return close;
    }
    if (!Is(after, SqlToken::Symbol, ".")) return std::string::npos;
    const auto [member, open, close, m] = Method(after, end);
    const std::string both = x + ", " + gone;
    if (m == "COUNT" || m == "FIRST" || m == "LAST")
      return Emit("qoci.gap_" + LowerAscii(m) + "(" + both + ")", t_[i].begin), member;
    if (m == "DELETE" && close == end)
      return Emit(x + " := '{}'; " + gone + " := '{}'", t_[i].begin), member;
    if (close >= end) return std::string::npos;
    const auto args = Arguments(open, close);
    auto argument = [&](size_t k) {
      return "(" + Captured(args[k].first, args[k].second) + ")::integer";
    };
    if ((m == "EXISTS" || m == "NEXT" || m == "PRIOR") && args.size() == 1) {
      Emit("qoci.gap_" + LowerAscii(m) + "(" + both + ", " + argument(0) + ")", t_[i].begin);
      return close;
    }
    if (m == "DELETE" && (args.size() == 1 || args.size() == 2)) {
      Emit(gone + " := qoci.gap_delete(" + both + ", " + argument(0) + ", " +
               argument(args.size() - 1) + ")",
           t_[i].begin);
      return close;
    }
    return std::string::npos;
  }

  // Collections filled anew by the statement that ends at stop have no gaps.
  void FilledAnew(const std::vector<std::string>& targets, size_t stop) {
    for (const std::string& x : targets)
      if (gapped_.count(x) != 0) after_[stop] += " " + Gone(x) + " := '{}';";
  }

  // Whether the variable name, declared at from, is gathered into by BULK COLLECT, walked by
  // INDICES OF or VALUES OF, or used whole: those need it as an array.
  bool UsedAsArray(const std::string& name, size_t from, size_t end) const {
    for (size_t j = Next(from + 1, end); j < end; j = Next(j + 1, end)) {
      if (WordAt(j) != name) continue;
      const size_t after = Next(j + 1, end);
      if (!Is(after, SqlToken::Symbol, "(") && !Is(after, SqlToken::Symbol, ".")) return true;
      size_t p = Prev(j);
      while (Is(p, SqlToken::Symbol, ",") && Prev(p) != std::string::npos) p = Prev(Prev(p));
      if (WordAt(p) == "OF" || (WordAt(p) == "INTO" && WordAt(Prev(p)) == "COLLECT")) return true;
    }
    return false;
  }

  // An element of a table indexed by text, x(k), assigned or read (NO_DATA_FOUND when missing),
  // or one of its methods: COUNT, FIRST, LAST, NEXT(k), PRIOR(k) in the keys' binary order,
  // EXISTS(k) and DELETE [(k [, k2])].
  size_t KeyedUse(size_t i, size_t end) {
    const std::string x = Text(i), element = keyed_[WordAt(i)];
    // Integer keys are rounded as PL/SQL converts a number to PLS_INTEGER.
    const bool ints = intKeyed_.count(WordAt(i)) != 0;
    const std::string key = ints ? ")::integer)::text" : "))::text";
    const std::string suffix = ints ? "_int" : "";
    const size_t after = Next(i + 1, end);
    if (Is(after, SqlToken::Symbol, "(")) {
      const size_t close = Close(after, end);
      if (close >= end) return std::string::npos;
      const size_t assign = Next(close + 1, end);
      if (StatementStart(i) && Is(assign, SqlToken::Symbol, ":=")) {
        const size_t stop = StatementEnd(assign, end);
        Emit(x + " := " + x + " || pg_catalog.jsonb_build_object(((", t_[i].begin);
        Range(after + 1, close, 1);
        Emit(key + ", (", t_[close].begin);
        Range(Next(assign + 1, end), stop, 1);
        Emit(")::" + element + ")", t_[stop < end ? stop : close].begin);
        return stop - 1;
      }
      Emit("(qoci.keyed_element(" + x + ", ((", t_[i].begin);
      Range(after + 1, close, 1);
      Emit(key + ")::" + element + ")", t_[close].begin);
      return close;
    }
    if (!Is(after, SqlToken::Symbol, ".")) return std::string::npos;
    const auto [member, open, close, m] = Method(after, end);
    if (m == "COUNT") return Emit("qoci.keyed_count(" + x + ")", t_[i].begin), member;
    if (m == "FIRST" || m == "LAST")
      return Emit("qoci.keyed_" + LowerAscii(m) + suffix + "(" + x + ")", t_[i].begin), member;
    if (m == "DELETE" && close == end) return Emit(x + " := '{}'", t_[i].begin), member;
    if (close >= end) return std::string::npos;
    const auto args = Arguments(open, close);
    auto argument = [&](size_t k, bool asKey) {
      Emit("((", t_[args[k].first].begin);
      Range(args[k].first, args[k].second, 1);
      Emit(ints && !asKey ? "))::integer" : key, t_[args[k].second - 1].end);
    };
    if ((m == "EXISTS" || m == "NEXT" || m == "PRIOR") && args.size() == 1) {
      Emit(m == "EXISTS" ? "pg_catalog.jsonb_exists(" + x + ", "
                         : "qoci.keyed_" + LowerAscii(m) + suffix + "(" + x + ", ",
           t_[i].begin);
      argument(0, m == "EXISTS");
      Emit(")", t_[close].begin);
      return close;
    }
    if (m == "DELETE" && (args.size() == 1 || args.size() == 2)) {
      Emit(x + " := qoci.keyed_delete" + suffix + "(" + x + ", ", t_[i].begin);
      argument(0, false);
      Emit(", ", t_[close].begin);
      argument(args.size() - 1, false);
      Emit(")", t_[close].begin);
      return close;
    }
    return std::string::npos;
  }

  // The collections named from first to the statement's end or a word in stops.
  std::vector<std::string> Targets(size_t first, size_t end, size_t& last) {
    std::vector<std::string> targets;
    last = first;
    for (size_t j = first; j < end && collections_.count(WordAt(j)) != 0;) {
      targets.push_back(WordAt(j));
      last = j;
      const size_t comma = Next(j + 1, end);
      if (!Is(comma, SqlToken::Symbol, ",")) break;
      j = Next(comma + 1, end);
    }
    return targets;
  }

  // SELECT list BULK COLLECT INTO x, … FROM …: each column gathered into its array in the
  // query's order. The last token used, or npos.
  size_t BulkSelect(size_t select, size_t end) {
    const size_t stop = StatementEnd(select, end);
    size_t bulk = select;
    for (int level = 0; bulk < stop; ++bulk) {
      if (Is(bulk, SqlToken::Symbol, "(")) ++level;
      if (Is(bulk, SqlToken::Symbol, ")")) --level;
      if (level == 0 && (WordAt(bulk) == "BULK" || WordAt(bulk) == "FROM")) break;
    }
    if (WordAt(bulk) != "BULK") return std::string::npos;
    const size_t into = Next(Next(bulk + 1, end) + 1, end);
    size_t last = into;
    const std::vector<std::string> targets = Targets(Next(into + 1, end), end, last);
    const size_t from = Next(last + 1, end);
    const auto items = Arguments(select, bulk);
    if (WordAt(into) == "INTO" && targets.size() == 1 && records_.count(targets[0]) != 0 &&
        WordAt(from) == "FROM") {
      // Whole rows into a collection of a table's rows.
      const std::string x = LowerAscii(targets[0]);
      Emit("SELECT coalesce(pg_catalog.array_agg(qoci_q::" + collections_[targets[0]] +
               "), '{}') INTO " + x + " FROM (SELECT ",
           t_[select].begin);
      Range(select + 1, bulk, 0);
      Emit(" ", t_[from].begin);
      Range(from, stop, 0);
      Emit(") qoci_q", t_[stop].begin);
      if (sqlAttributes_)
        after_[stop] += " qoci_sql_rows := coalesce(pg_catalog.cardinality(" + x + "), 0);";
      FilledAnew(targets, stop);
      return stop - 1;
    }
    if (WordAt(into) != "INTO" || targets.empty() || WordAt(from) != "FROM" ||
        items.size() != targets.size() ||
        (items.size() == 1 && Is(Next(items[0].first, items[0].second), SqlToken::Symbol, "*"))) {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: BULK COLLECT other than of columns into as many "
                 "collections",
                 t_[bulk].begin};
      return end - 1;
    }
    std::string gather = "SELECT ";
    for (size_t k = 0; k < targets.size(); ++k)
      gather += (k ? ", " : "") + std::string("coalesce(pg_catalog.array_agg(qoci_q.qoci_c") +
                std::to_string(k + 1) + "), '{}')";
    Emit(gather + " INTO ", t_[select].begin);
    for (size_t k = 0; k < targets.size(); ++k) Emit((k ? ", " : "") + LowerAscii(targets[k]), t_[into].begin);
    Emit(" FROM (SELECT ", t_[select].begin);
    for (size_t k = 0; k < items.size(); ++k) {
      if (k) Emit(", ", t_[items[k].first].begin);
      Range(items[k].first, items[k].second, 1);
      Emit(" AS qoci_c" + std::to_string(k + 1), t_[items[k].second - 1].end);
    }
    Emit(" ", t_[from].begin);
    Range(from, stop, 0);
    Emit(") qoci_q", t_[stop].begin);
    if (sqlAttributes_)
      after_[stop] += " qoci_sql_rows := coalesce(pg_catalog.cardinality(" +
                      LowerAscii(targets[0]) + "), 0);";
    FilledAnew(targets, stop);
    return stop - 1;
  }

  // INSERT, UPDATE or DELETE … RETURNING list BULK COLLECT INTO x, …: the statement as a query
  // of its own whose returned columns are gathered into the arrays. The last token used, or npos.
  size_t BulkReturning(size_t dml, size_t end) {
    const size_t stop = StatementEnd(dml, end);
    const size_t returning = OwnLevelWord(dml, stop, "RETURNING");
    const size_t bulk = OwnLevelWord(returning, stop, "BULK");
    if (returning >= stop || bulk >= stop || WordAt(Next(bulk + 1, stop)) != "COLLECT")
      return std::string::npos;
    const size_t into = Next(Next(bulk + 1, stop) + 1, stop);
    size_t last = into;
    const std::vector<std::string> targets = Targets(Next(into + 1, stop), stop, last);
    const auto items = Arguments(returning, bulk);
    if (WordAt(into) != "INTO" || targets.empty() || Next(last + 1, stop) != stop ||
        items.size() != targets.size()) {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: RETURNING BULK COLLECT other than of columns into as "
                 "many collections",
                 t_[bulk].begin};
      return end - 1;
    }
    Emit("WITH qoci_r AS (", t_[dml].begin);
    Range(dml, returning, 0);
    Emit(" RETURNING ", t_[returning].begin);
    for (size_t k = 0; k < items.size(); ++k) {
      if (k) Emit(", ", t_[items[k].first].begin);
      Range(items[k].first, items[k].second, 1);
      Emit(" AS qoci_c" + std::to_string(k + 1), t_[items[k].second - 1].end);
    }
    std::string gather = ") SELECT ";
    for (size_t k = 0; k < targets.size(); ++k)
      gather += (k ? ", " : "") + std::string("coalesce(pg_catalog.array_agg(qoci_c") +
                std::to_string(k + 1) + "), '{}')";
    gather += " INTO ";
    for (size_t k = 0; k < targets.size(); ++k) gather += (k ? ", " : "") + LowerAscii(targets[k]);
    Emit(gather + " FROM qoci_r", t_[bulk].begin);
    if (sqlAttributes_)
      after_[stop] += " qoci_sql_rows := coalesce(pg_catalog.cardinality(" +
                      LowerAscii(targets[0]) + "), 0);";
    FilledAnew(targets, stop);
    return stop - 1;
  }

  // FETCH c BULK COLLECT INTO x, … [LIMIT n]: rows fetched one by one into the arrays, up to
  // the limit; the cursor is found while a fetch fills its limit.
  size_t BulkFetch(size_t fetch, size_t end) {
    const size_t cursor = Next(fetch + 1, end);
    const size_t into = Next(Next(Next(cursor + 1, end) + 1, end) + 1, end);
    const size_t stop = StatementEnd(fetch, end);
    size_t last = into;
    const std::vector<std::string> targets = Targets(Next(into + 1, end), end, last);
    const size_t limit = Next(last + 1, end);
    if (WordAt(into) != "INTO" || targets.empty() || cursors_.count(WordAt(cursor)) == 0 ||
        (limit < stop && WordAt(limit) != "LIMIT")) {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: FETCH BULK COLLECT other than of a cursor into "
                 "collections",
                 t_[fetch].begin};
      return end - 1;
    }
    const std::string n = LowerAscii(WordAt(cursor));
    const std::string first = LowerAscii(targets[0]);
    std::string text, elements, appends;
    for (size_t k = 0; k < targets.size(); ++k) {
      const std::string x = LowerAscii(targets[k]);
      text += x + " := '{}'; ";
      if (gapped_.count(targets[k]) != 0) text += Gone(targets[k]) + " := '{}'; ";
      elements += (k ? ", qoci_e_" : "qoci_e_") + x;
      appends += x + " := " + x + " || qoci_e_" + x + "; ";
    }
    const std::string size = "coalesce(pg_catalog.cardinality(" + first + "), 0)";
    Emit(text + "LOOP ", t_[fetch].begin);
    if (limit < stop) {
      Emit("EXIT WHEN " + size + " >= (", t_[limit].begin);
      Range(Next(limit + 1, end), stop, 1);
      Emit("); ", t_[stop].begin);
    }
    Emit("FETCH " + Text(cursor) + " INTO " + elements + "; qoci_found_" + n +
             " := FOUND; EXIT WHEN NOT qoci_found_" + n + "; " + appends + "qoci_count_" + n +
             " := qoci_count_" + n + " + 1; END LOOP; qoci_found_" + n + " := ",
         t_[fetch].begin);
    if (limit < stop) {
      Emit(size + " >= (", t_[limit].begin);
      Range(Next(limit + 1, end), stop, 1);
      Emit(")", t_[stop].begin);
    } else {
      Emit("false", t_[stop].begin);
    }
    return stop - 1;
  }

  // FORALL i IN a .. b | INDICES OF x [BETWEEN a AND b] | VALUES OF x [SAVE EXCEPTIONS]
  // statement: a loop in a block of its own; SQL%ROWCOUNT counts the rows of every turn and
  // SQL%BULK_ROWCOUNT(i) those of turn i. With SAVE EXCEPTIONS each turn is undone alone when it
  // fails, its turn number and error kept for SQL%BULK_EXCEPTIONS, and ORA-24381 follows the
  // loop when any failed.
  size_t Forall(size_t forall, size_t end) {
    const size_t index = Next(forall + 1, end);
    size_t in = Next(index + 1, end);
    const size_t stop = StatementEnd(forall, end);
    size_t statement = Next(in + 1, end);
    while (statement < stop && WordAt(statement) != "INSERT" && WordAt(statement) != "UPDATE" &&
           WordAt(statement) != "DELETE" && WordAt(statement) != "MERGE" &&
           WordAt(statement) != "SAVE" && WordAt(statement) != "EXECUTE")
      statement = Next(statement + 1, end);
    size_t bounds = statement;
    const bool save = WordAt(statement) == "SAVE" &&
                      WordAt(Next(statement + 1, end)) == "EXCEPTIONS";
    if (save) statement = Next(Next(statement + 1, end) + 1, end);
    const size_t first = Next(in + 1, end);
    const std::string kind = WordAt(first);
    const bool indices = kind == "INDICES", values = kind == "VALUES";
    const size_t of = Next(first + 1, end), source = Next(of + 1, end);
    if (index >= stop || WordAt(in) != "IN" || t_[index].kind != SqlToken::Word ||
        statement >= stop ||
        WordAt(statement) == "EXECUTE" ||
        ((indices || values) &&
         (WordAt(of) != "OF" || collections_.count(WordAt(source)) == 0 ||
          (Next(source + 1, end) != bounds &&
           !(indices && WordAt(Next(source + 1, end)) == "BETWEEN"))))) {
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: FORALL other than over a range of indexes, INDICES OF "
                 "or VALUES OF a collection",
                 t_[forall].begin};
      return end - 1;
    }
    const std::string i = Text(index);
    std::string head = "DECLARE qoci_turn integer := 0;";
    if (save) head += " qoci_failed boolean := false;";
    if (values) head += " " + i + " integer;";
    head += " BEGIN ";
    if (sqlAttributes_)
      head += "qoci_sql_sum := 0; qoci_bulk_rows := '{}'; qoci_bulk_index := '{}'; "
              "qoci_bulk_code := '{}'; ";
    if (indices || values) {
      const std::string x = Text(source);
      head += std::string("FOR ") + (values ? "qoci_at" : i) + " IN coalesce(pg_catalog.array_lower(" +
              x + ", 1), 1) .. coalesce(pg_catalog.array_upper(" + x + ", 1), 0) LOOP ";
      if (gapped_.count(WordAt(source)) != 0)
        head += std::string("CONTINUE WHEN ") + (values ? "qoci_at" : i) + " = ANY (" +
                Gone(WordAt(source)) + "); ";
      if (values) head += i + " := " + x + "[qoci_at]; ";
      Emit(head, t_[forall].begin);
      const size_t between = Next(source + 1, end);
      if (indices && WordAt(between) == "BETWEEN") {
        Emit("CONTINUE WHEN " + i + " NOT BETWEEN ", t_[between].begin);
        Range(Next(between + 1, end), bounds, 1);
        Emit("; ", t_[bounds].begin);
      }
    } else {
      Emit(head + "FOR " + i + " IN ", t_[forall].begin);
      Range(first, bounds, 1);
      Emit(" LOOP ", t_[statement].begin);
    }
    Emit("qoci_turn := qoci_turn + 1; ", t_[statement].begin);
    // Without SAVE EXCEPTIONS in a block with handlers, the turn that fails is undone alone and
    // its error kept; the turns before it stay, as Oracle keeps them for the handler.
    const bool keepTurns = !save && Keeping();
    if (save || keepTurns) Emit("BEGIN ", t_[statement].begin);
    Range(statement, stop, 0);
    if (sqlAttributes_)
      Emit("; GET DIAGNOSTICS qoci_sql_rows = ROW_COUNT; qoci_sql_sum := qoci_sql_sum + "
           "qoci_sql_rows; qoci_bulk_rows[" + i + "] := qoci_sql_rows",
           t_[stop].begin);
    if (save) {
      Emit("; EXCEPTION WHEN OTHERS THEN ", t_[stop].begin);
      if (sqlAttributes_)
        Emit("qoci_bulk_rows[" + i + "] := 0; qoci_bulk_index := qoci_bulk_index || qoci_turn; "
             "qoci_bulk_code := qoci_bulk_code || -qoci.sqlcode(SQLSTATE); ",
             t_[stop].begin);
      Emit("qoci_failed := true; END", t_[stop].begin);
    }
    if (keepTurns) Emit(";" + KeptHandlers() + " END", t_[stop].begin);
    Emit("; END LOOP; ", t_[stop].begin);
    if (save)
      Emit(std::string("IF qoci_failed THEN ") +
               (Keeping() ? KeepArrayDmlError() + KeepingExit() : ArrayDmlError()) +
               "; END IF; ",
           t_[stop].begin);
    Emit("END", t_[stop].begin);
    if (sqlAttributes_) after_[stop] += " qoci_sql_rows := qoci_sql_sum;";
    return stop - 1;
  }

  // The => between the parentheses at open (a cursor's arguments), at their own level.
  void MarkCursorArrows(size_t open, size_t end) {
    if (!Is(open, SqlToken::Symbol, "(")) return;
    const size_t close = Close(open, end);
    int level = 0;
    for (size_t j = open + 1; j < close; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && Is(j, SqlToken::Symbol, "=>")) cursorArrows_.insert(j);
    }
  }

  // Explicit cursors: CURSOR c [(params)] IS query as PL/pgSQL's "c CURSOR [(params)] FOR",
  // c%NOTFOUND and c%FOUND as FOUND after its FETCH, c%ROWTYPE as a record, and c%ROWCOUNT as a
  // count of our own that OPEN resets and each FETCH that finds a row raises. The last token
  // used, or npos.
  size_t ExplicitCursor(size_t i, size_t end) {
    const std::string w = WordAt(i);
    const size_t after = Next(i + 1, end);
    if (w == "CURSOR" && after < end && t_[after].kind == SqlToken::Word) {
      size_t is = Next(after + 1, end);
      const size_t params = Is(is, SqlToken::Symbol, "(") ? is : end;
      if (params < end) is = Next(Close(params, end) + 1, end);
      if (WordAt(is) != "IS" && WordAt(is) != "FOR") return std::string::npos;
      const std::string name = WordAt(after);
      cursors_.insert(name);
      // A cursor that can step back re-reads the row it moved to, so that a FETCH past the end
      // leaves its targets alone; the server has none that locks rows.
      bool locks = false;
      for (size_t j = is, e = StatementEnd(is, end); j < e && j < end; ++j)
        locks = locks || (WordAt(j) == "FOR" && WordAt(Next(j + 1, end)) == "UPDATE");
      if (!locks) scrollCursors_.insert(name);
      Emit(Text(after) + (locks ? " CURSOR" : " SCROLL CURSOR"), t_[i].begin);
      if (params < end) {
        // The server's cursors take no default values: an OPEN without arguments gives them.
        const size_t paramsClose = Close(params, end);
        std::string defaults;
        Emit(" (", t_[params].begin);
        for (const auto& p : Arguments(params, paramsClose)) {
          size_t cut = p.first;
          while (cut < p.second && !Is(cut, SqlToken::Symbol, ":=") && WordAt(cut) != "DEFAULT")
            ++cut;
          if (p.first != params + 1) Emit(",", t_[p.first].begin);
          Range(p.first, cut, 1);
          defaults += (defaults.empty() ? "" : ", ") +
                      (cut < p.second ? Captured(cut + 1, p.second) : std::string("NULL"));
        }
        Emit(")", t_[paramsClose].begin);
        cursorDefaults_[name] = "(" + defaults + ")";
      }
      Emit(" FOR", t_[is].begin);
      const size_t stop = StatementEnd(is, end);
      const std::string n = LowerAscii(name);
      if (stop < end)
        after_[stop] += " qoci_count_" + n + " integer := 0; qoci_found_" + n +
                        " boolean; qoci_open_" + n + " boolean := false;";
      return is;
    }
    const size_t percent = after;
    const size_t attribute = Next(percent + 1, end);
    if (cursors_.count(w) != 0 && Is(percent, SqlToken::Symbol, "%") && attribute < end) {
      const std::string a = WordAt(attribute);
      const std::string count = "qoci_count_" + LowerAscii(w);
      const std::string found = "qoci_found_" + LowerAscii(w);
      // of a cursor that is not open: INVALID_CURSOR
      // (a cursor variable may be opened where the block does not see it)
      const std::string open = refCursors_.count(w) != 0
                                   ? "("
                                   : "qoci.open_cursor_attribute(qoci_open_" + LowerAscii(w) + ", ";
      if (a == "NOTFOUND") return Emit(open + "(NOT " + found + "))", t_[i].begin), attribute;
      if (a == "FOUND") return Emit(open + found + ")", t_[i].begin), attribute;
      if (a == "ROWTYPE") return Emit("record", t_[i].begin), attribute;
      if (a == "ROWCOUNT") return Emit(open + count + ")", t_[i].begin), attribute;
      if (a == "ISOPEN") return Emit("qoci_open_" + LowerAscii(w), t_[i].begin), attribute;
    }
    const size_t prev = Prev(i);
    const bool start = prev == std::string::npos || Is(prev, SqlToken::Symbol, ";") ||
                       WordAt(prev) == "BEGIN" || WordAt(prev) == "THEN" ||
                       WordAt(prev) == "ELSE" || WordAt(prev) == "LOOP";
    if (start && w == "CLOSE" && cursors_.count(WordAt(after)) != 0) {
      const size_t stop = StatementEnd(after, end);
      if (stop < end) after_[stop] += " qoci_open_" + LowerAscii(WordAt(after)) + " := false;";
      return std::string::npos;
    }
    if (start && (w == "OPEN" || w == "FETCH") && cursors_.count(WordAt(after)) != 0) {
      const size_t stop = StatementEnd(after, end);
      const std::string n = LowerAscii(WordAt(after));
      const std::string count = "qoci_count_" + n, found = "qoci_found_" + n;
      const size_t into = Next(after + 1, end);
      if (stop >= end) return std::string::npos;
      if (w == "OPEN") {
        MarkCursorArrows(into, end);
        after_[stop] += " " + count + " := 0; " + found + " := NULL; qoci_open_" + n + " := true;";
        if (cursorDefaults_.count(WordAt(after)) != 0 && !Is(into, SqlToken::Symbol, "("))
          after_[after] += cursorDefaults_[WordAt(after)];
        // A cursor variable opened for a query reads back as the declared cursors do; one
        // opened for a text runs the text.
        if (WordAt(into) == "FOR" && refCursors_.count(WordAt(after)) != 0) {
          const size_t query = Next(into + 1, end);
          Emit("OPEN " + Text(after) + " SCROLL FOR", t_[i].begin);
          if (WordAt(query) == "SELECT" || WordAt(query) == "WITH" ||
              Is(query, SqlToken::Symbol, "("))
            return into;
          Emit(" EXECUTE ", t_[query].begin);
          if (t_[query].kind != SqlToken::String ||
              Is(Next(query + 1, end), SqlToken::Symbol, "||")) {
            // A text made as the block runs, taken as written.
            const size_t usingAt = OwnLevelWord(query, stop, "USING");
            Emit("qoci.dynamic_sql(", t_[query].begin);
            Range(query, usingAt, 1);
            Emit(")", t_[Prev(usingAt)].end);
            return Prev(usingAt);
          }
          // A text literal is Oracle SQL like any other; its :names are taken by place.
          RewrittenSql text;
          SqlRewriteError error{0, "", 0};
          if (t_[query].kind == SqlToken::String &&
              RewriteSql(Unquoted(Text(query)), text, error)) {
            Emit(Quote(text.sql, '\''), t_[query].begin);
            return query;
          }
          return into;
        }
      } else if (WordAt(into) == "INTO" && scrollCursors_.count(WordAt(after)) != 0) {
        // The targets keep their values when no row comes, as Oracle's do; the cursor's own
        // FOUND stays for its attributes whatever runs in between.
        Emit("MOVE NEXT FROM " + Text(after) + "; " + found + " := FOUND; IF " + found +
                 " THEN FETCH RELATIVE 0 FROM " + Text(after) + " INTO",
             t_[i].begin);
        after_[stop] += " " + count + " := " + count + " + 1; END IF;";
        return into;
      } else {
        after_[stop] += " " + found + " := FOUND; IF " + found + " THEN " + count + " := " +
                        count + " + 1; END IF;";
      }
    }
    return std::string::npos;
  }

  // CREATE [OR REPLACE] PROCEDURE, FUNCTION, PACKAGE [BODY] or TRIGGER in PL/pgSQL.
  bool StoredUnit() {
    std::vector<size_t> sig;
    for (size_t j = 0; j < t_.size(); ++j)
      if (Sig(j)) sig.push_back(j);
    size_t k = 1;
    if (sig.size() > 3 && WordAt(sig[1]) == "OR" && WordAt(sig[2]) == "REPLACE") {
      k = 3;
      out_.unitReplace = true;
    }
    if (k < sig.size() && (WordAt(sig[k]) == "EDITIONABLE" || WordAt(sig[k]) == "NONEDITIONABLE"))
      ++k;
    if (k + 1 >= sig.size()) return false;
    std::string kind = WordAt(sig[k]);
    if ((kind == "PACKAGE" || kind == "TYPE") && WordAt(sig[k + 1]) == "BODY") {
      kind += " BODY";
      ++k;
    }
    if (kind != "PROCEDURE" && kind != "FUNCTION" && kind != "PACKAGE" && kind != "PACKAGE BODY" &&
        kind != "TRIGGER" && kind != "TYPE BODY")
      return false;
    // PostgreSQL's own routine and trigger DDL, written for this server, passes as it is.
    for (size_t k2 = 0; k2 < sig.size(); ++k2) {
      const std::string w = WordAt(sig[k2]);
      const std::string next = k2 + 1 < sig.size() ? WordAt(sig[k2 + 1]) : "";
      if (w == "LANGUAGE" || w == "RETURNS" ||
          (w == "EXECUTE" && (next == "FUNCTION" || next == "PROCEDURE")))
        return false;
    }
    plsql_ = ddl_ = true;
    CollectTextVariables();
    out_.block = RewrittenSql::Unit;
    out_.unitKind = kind;
    if (kind == "TYPE BODY") {
      failed_ = {3001, "unimplemented feature: type bodies", t_[sig[k]].begin};
      return true;
    }
    size_t name = k + 1;
    if (k + 3 < sig.size() && Is(sig[k + 2], SqlToken::Symbol, ".")) {
      out_.unitSchema = PgStored(sig[k + 1]);
      name = k + 3;
    }
    if (name >= sig.size() ||
        (t_[sig[name]].kind != SqlToken::Word && t_[sig[name]].kind != SqlToken::QuotedName))
      return false;
    out_.unitName = OracleWord(sig[name]);
    out_.unitPgName = PgStored(sig[name]);
    const std::string qualified =
        (out_.unitSchema.empty() ? "" : Quote(out_.unitSchema, '"') + ".") +
        Quote(out_.unitPgName, '"');
    if (kind == "PROCEDURE" || kind == "FUNCTION") {
      Subprogram(sig[k], t_.size(), "");
      return true;
    }
    if (kind == "PACKAGE") {
      // A package is a schema marked as one; its routines come with the body. Its variables
      // and exceptions are the attributes of two types there, for the units and blocks that name
      // them; the variables' values live in the session.
      const std::string schema = Quote(out_.unitPgName, '"');
      ownPackage_ = out_.unitPgName;
      size_t j = name + 1;
      while (j < sig.size() && WordAt(sig[j]) != "IS" && WordAt(sig[j]) != "AS") ++j;
      std::string init, variables;
      for (size_t at = j + 1; at < sig.size();) {
        if (WordAt(sig[at]) == "END") break;
        const size_t stop = PackageDeclaration(sig[at], t_.size(), init);
        if (!failed_.text.empty()) return true;
        while (at < sig.size() && sig[at] <= stop) ++at;
      }
      for (const auto& [item, type] : ownVariables_)
        variables += (variables.empty() ? "" : ", ") + Quote(item, '"') + " " + type;
      // A column of its own, so that the package is known where it names no exception.
      std::string exceptions = "qoci_package text";
      for (const std::string& item : ownExceptions_) exceptions += ", " + Quote(item, '"') + " text";
      Emit("CREATE SCHEMA IF NOT EXISTS " + schema + "; SELECT qoci.mark_package(" +
               Quote(out_.unitPgName, '\'') + "); DROP TYPE IF EXISTS " + schema +
               ".qoci_variables; CREATE TYPE " + schema + ".qoci_variables AS (" + variables +
               "); DROP TYPE IF EXISTS " + schema + ".qoci_exceptions; CREATE TYPE " + schema +
               ".qoci_exceptions AS (" + exceptions + "); COMMENT ON TYPE " + schema +
               ".qoci_variables IS " + PackageInit(init) +
               "; SELECT qoci.package_reset(" + Quote(out_.unitPgName, '\'') + ")",
           t_[sig[0]].begin);
      out_.unitReplace = false;
      return true;
    }
    if (kind == "PACKAGE BODY") {
      out_.unitSchema = out_.unitPgName;
      out_.unitPgName.clear();
      const std::string schema = Quote(out_.unitSchema, '"') + ".";
      ownPackage_ = out_.unitSchema;
      AskPackage(ownPackage_);
      size_t j = name + 1;
      while (j < sig.size() && WordAt(sig[j]) != "IS" && WordAt(sig[j]) != "AS") ++j;
      Emit("SELECT 1", t_[sig[0]].begin);
      for (size_t at = j + 1; at + 1 < sig.size(); ++at)
        if ((WordAt(sig[at]) == "PROCEDURE" || WordAt(sig[at]) == "FUNCTION") &&
            (t_[sig[at + 1]].kind == SqlToken::Word ||
             t_[sig[at + 1]].kind == SqlToken::QuotedName))
          ownRoutines_.insert(PgStored(sig[at + 1]));
      // The private variables' first values and the initialisation section run once in the
      // session, before its first use of the package's variables.
      std::string init;
      for (size_t at = j + 1; at < sig.size();) {
        const std::string w = WordAt(sig[at]);
        if (w == "PROCEDURE" || w == "FUNCTION") {
          Emit("; ", t_[sig[at]].begin);
          const size_t used = Subprogram(sig[at], t_.size(), schema);
          while (at < sig.size() && sig[at] <= used) ++at;
          continue;
        }
        if (w == "END") break;
        if (w == "BEGIN") {
          const size_t close = BodyEnd(sig[at], t_.size());
          init += Captured(Next(sig[at] + 1, t_.size()), std::min(close, t_.size()));
          break;
        }
        const size_t stop = PackageDeclaration(sig[at], t_.size(), init);
        if (!failed_.text.empty()) return true;
        while (at < sig.size() && sig[at] <= stop) ++at;
      }
      Emit("; COMMENT ON TYPE " + schema + "qoci_exceptions IS " +
               (init.empty() ? std::string("NULL") : PackageInit(init)),
           t_[sig[0]].begin);
      return true;
    }
    Trigger(sig, name, qualified);
    return true;
  }

  // The types of a package's variables and exceptions, looked up before the text is rewritten
  // again (see table_columns.h).
  static std::string PackageView(const std::string& package, const char* view) {
    return Quote(package, '"') + "." + view;
  }
  // The block that sets a package's first values (and runs its body's initialisation), as the
  // text of a comment on one of those types that the package's first use runs.
  std::string PackageInit(const std::string& statements) const {
    std::string tag = "$qoci_init$";
    while (statements.find(tag) != std::string::npos) tag.insert(tag.size() - 1, "_");
    return tag + "DO " + kBodyTag + kConflictRule + "BEGIN " + statements + " END " + kBodyTag +
           tag;
  }
  void AskPackage(const std::string& package) {
    if (natural_ != nullptr || !packagesAsked_.insert(package).second) return;
    out_.columnTables.push_back(PackageView(package, "qoci_variables"));
    out_.columnTables.push_back(PackageView(package, "qoci_exceptions"));
  }
  // The server's type of a package's variable, or "" when the package has no such variable.
  std::string PackageVariableType(const std::string& package, const std::string& item) const {
    if (package == ownPackage_) {
      const auto own = ownVariables_.find(item);
      if (own != ownVariables_.end()) return own->second;
    }
    if (natural_ == nullptr) return "";
    const auto names = natural_->find(PackageView(package, "qoci_variables"));
    const auto types = natural_->find("%" + PackageView(package, "qoci_variables"));
    if (names == natural_->end() || types == natural_->end()) return "";
    const auto at = std::find(names->second.begin(), names->second.end(), item);
    return at == names->second.end() ? "" : types->second[at - names->second.begin()];
  }
  bool PackageException(const std::string& package, const std::string& item) const {
    if (package == ownPackage_ && ownExceptions_.count(item) != 0) return true;
    if (natural_ == nullptr) return false;
    const auto names = natural_->find(PackageView(package, "qoci_exceptions"));
    return names != natural_->end() &&
           std::find(names->second.begin(), names->second.end(), item) != names->second.end();
  }

  // One declaration of a package or its body: a variable or constant, whose first value goes
  // to init, or an exception; routines, types, cursors and pragmas are left to the body's
  // routines. The token that ends it.
  size_t PackageDeclaration(size_t at, size_t end, std::string& init) {
    const size_t stop = StatementEnd(at, end);
    const std::string w = WordAt(at);
    if (w == "CURSOR" && out_.unitKind == "PACKAGE BODY") {
      // The body's cursor is declared again in each of its routines that use it (Subprogram).
      bodyCursors_.emplace_back(at, stop);
      return stop;
    }
    if (w == "TYPE" || w == "CURSOR") {
      // The declaration's cursor is the blocks' too, open from one call to the next, and its
      // types are named by the blocks and routines that use them: neither has a form on the
      // server here.
      failed_ = {kOraUnimplementedCode,
                 w == "TYPE" ? "unimplemented feature: types declared in a package"
                             : "unimplemented feature: cursors declared in a package",
                 t_[at].begin};
      return stop;
    }
    if (w == "PROCEDURE" || w == "FUNCTION" || w == "SUBTYPE" || w == "PRAGMA" ||
        (t_[at].kind != SqlToken::Word && t_[at].kind != SqlToken::QuotedName))
      return stop;
    const std::string item = PgStored(at);
    size_t type = Next(at + 1, stop);
    if (WordAt(type) == "EXCEPTION" && Next(type + 1, stop) == stop) {
      ownExceptions_.insert(item);
      return stop;
    }
    if (WordAt(type) == "CONSTANT") type = Next(type + 1, stop);
    size_t typeEnd = type, value = stop;
    for (int level = 0; typeEnd < stop; ++typeEnd) {
      if (Is(typeEnd, SqlToken::Symbol, "(")) ++level;
      if (Is(typeEnd, SqlToken::Symbol, ")")) --level;
      if (level == 0 && (Is(typeEnd, SqlToken::Symbol, ":=") || WordAt(typeEnd) == "DEFAULT")) {
        value = Next(typeEnd + 1, stop);
        break;
      }
      if (level == 0 && WordAt(typeEnd) == "NOT" && WordAt(Next(typeEnd + 1, stop)) == "NULL")
        break;
    }
    if (value == stop)
      for (size_t k = typeEnd; k < stop; ++k)
        if (Is(k, SqlToken::Symbol, ":=") || WordAt(k) == "DEFAULT") value = Next(k + 1, stop);
    if (type >= typeEnd) {
      failed_ = {6550, "PLS-00103: a type expected", t_[at].begin};
      return stop;
    }
    const std::string pg = ElementType(type, typeEnd);
    ownVariables_[item] = pg;
    if (value < stop)
      init += "PERFORM qoci.package_set(" + Quote(ownPackage_, '\'') + ", " + Quote(item, '\'') +
              ", ((" + Captured(value, stop) + ")::" + pg + ")::text); ";
    return stop;
  }

  // A package's variable or exception named pkg.item, or by its bare name in its own package's
  // body: read or assigned through the session's state, raised or caught as a condition of its
  // own. The last token used, or npos.
  size_t PackageItem(size_t i, size_t end) {
    if (t_[i].kind != SqlToken::Word && t_[i].kind != SqlToken::QuotedName) return std::string::npos;
    const size_t dot = Next(i + 1, end), named = Next(dot + 1, end);
    std::string package, item;
    size_t last = i;
    if (Is(dot, SqlToken::Symbol, ".") && named < end &&
        (t_[named].kind == SqlToken::Word || t_[named].kind == SqlToken::QuotedName)) {
      package = PgStored(i);
      item = PgStored(named);
      last = named;
      if (Is(Next(named + 1, end), SqlToken::Symbol, ".")) return std::string::npos;
      AskPackage(package);
    } else if (!ownPackage_.empty() && !Is(dot, SqlToken::Symbol, ".")) {
      package = ownPackage_;
      item = PgStored(i);
    } else {
      return std::string::npos;
    }
    const size_t after = Next(last + 1, end);
    const size_t before = Prev(i);
    const std::string prev = before == std::string::npos ? "" : WordAt(before);
    if (last == i && package == ownPackage_ && ownRoutines_.count(item) != 0 &&
        !Is(before, SqlToken::Symbol, ".") && prev != "PROCEDURE" && prev != "FUNCTION" &&
        prev != "END") {
      // One of the body's own routines, the package's schema named.
      const std::string routine = Quote(ownPackage_, '"') + "." + Text(i);
      const bool args = Is(after, SqlToken::Symbol, "(");
      if (StatementStart(i)) {
        calls_.push_back(out_.sql.size());
        Emit("CALL " + routine, t_[i].begin);
        if (!args) bareCall_ = i;
      } else {
        Emit(routine + (args ? "" : "()"), t_[i].begin);
      }
      return i;
    }
    if ((prev == "RAISE" || prev == "WHEN" || prev == "OR") && PackageException(package, item)) {
      // A condition of its own, the same wherever the package's exception is named.
      const std::string state =
          "U" + std::to_string(5000 + std::hash<std::string>{}(package + "." + item) % 5000);
      if (prev == "RAISE")
        Emit("EXCEPTION USING ERRCODE = '" + state + "', MESSAGE = 'User-Defined Exception'",
             t_[i].begin);
      else
        Emit("SQLSTATE '" + state + "'", t_[i].begin);
      return last;
    }
    const std::string type = PackageVariableType(package, item);
    if (type.empty() && last != i && !StatementStart(i) && !Is(after, SqlToken::Symbol, "(") &&
        PackageException(package, "qoci_package")) {
      // A function of the package called without arguments.
      Emit(Text(i) + "." + Text(last) + "()", t_[i].begin);
      return last;
    }
    if (type.empty() || Is(after, SqlToken::Symbol, "(")) return std::string::npos;
    const std::string key = Quote(package, '\'') + ", " + Quote(item, '\'');
    if (StatementStart(i) && Is(after, SqlToken::Symbol, ":=")) {
      const size_t stop = StatementEnd(after, end);
      Emit("PERFORM qoci.package_set(" + key + ", ((", t_[i].begin);
      Range(Next(after + 1, end), stop, 1);
      Emit(")::" + type + ")::text)", t_[stop < end ? stop : after].begin);
      return stop - 1;
    }
    Emit("(qoci.package_get(" + key + ")::" + type + ")", t_[i].begin);
    return last;
  }

  // One declared type: NUMBER(p,s), VARCHAR2(n), DATE, REF t, a type of ours… The PostgreSQL
  // type for it, and the record of what was declared (attr_type, length, precision, scale,
  // type_owner, type_name as SQL literals).
  bool DeclaredType(size_t begin, size_t end, std::string& pg, std::string& record) {
    std::vector<size_t> sig;
    for (size_t j = begin; j < end; ++j)
      if (Sig(j)) sig.push_back(j);
    if (sig.empty()) return false;
    const std::string w = WordAt(sig[0]);
    std::vector<std::string> numbers;
    if (sig.size() >= 3 && Is(sig[1], SqlToken::Symbol, "("))
      for (size_t k = 2; k < sig.size(); ++k)
        if (t_[sig[k]].kind == SqlToken::Number || (k == 2 && Is(sig[k], SqlToken::Symbol, "*")))
          numbers.push_back(t_[sig[k]].kind == SqlToken::Number ? Text(sig[k]) : "38");
    auto n = [&](size_t k) { return k < numbers.size() ? numbers[k] : std::string("NULL"); };
    auto rec = [&](const std::string& type, const std::string& len, const std::string& p,
                   const std::string& s, const std::string& owner, const std::string& name) {
      record = Quote(type, '\'') + ", " + len + ", " + p + ", " + s + ", " +
               (owner.empty() ? "''" : Quote(owner, '\'')) + ", " +
               (name.empty() ? "NULL" : Quote(name, '\''));
    };
    if (w == "NUMBER" || w == "INTEGER") {
      pg = w == "INTEGER"    ? "numeric(38)"
           : numbers.empty() ? "numeric"
                             : "numeric(" + n(0) + (numbers.size() > 1 ? ", " + n(1) : "") + ")";
      rec(w, "22", w == "INTEGER" ? "38" : n(0), w == "INTEGER" ? "0" : n(1), "", "");
      return true;
    }
    if (w == "VARCHAR2" || w == "VARCHAR" || w == "CHAR") {
      pg = (w == "CHAR" ? "char(" : "varchar(") + (numbers.empty() ? std::string("1") : n(0)) + ")";
      rec(w == "CHAR" ? "CHAR" : "VARCHAR2", numbers.empty() ? "1" : n(0), "NULL", "NULL", "", "");
      return true;
    }
    if (w == "DATE") return pg = "timestamp(0)", rec("DATE", "7", "NULL", "NULL", "", ""), true;
    if (w == "RAW") return pg = "bytea", rec("RAW", n(0), "NULL", "NULL", "", ""), true;
    if (w == "CLOB" || w == "BLOB")
      return pg = w == "CLOB" ? "qoci.clob" : "qoci.blob", rec(w, "86", "NULL", "NULL", "", ""),
             true;
    const bool ref = w == "REF";
    size_t at = ref ? 1 : 0;
    if (at >= sig.size() ||
        (t_[sig[at]].kind != SqlToken::Word && t_[sig[at]].kind != SqlToken::QuotedName))
      return false;
    std::string owner, name = OracleWord(sig[at]), pgName = PgWord(sig[at]);
    if (at + 2 < sig.size() && Is(sig[at + 1], SqlToken::Symbol, ".")) {
      owner = name;
      name = OracleWord(sig[at + 2]);
      pgName += "." + PgWord(sig[at + 2]);
    }
    pg = ref ? "text" : pgName;
    rec(ref ? "REF" : "TYPE", "NULL", "NULL", "NULL", owner, name);
    return true;
  }

  // CREATE [OR REPLACE] TYPE name AS OBJECT (…) | AS TABLE OF t | AS VARRAY(n) OF t: a composite
  // type or a domain over an array, and the record of the declaration.
  bool ObjectType() {
    std::vector<size_t> sig;
    for (size_t j = 0; j < t_.size(); ++j)
      if (Sig(j)) sig.push_back(j);
    size_t k = 1;
    bool replace = false;
    if (sig.size() > 3 && WordAt(sig[1]) == "OR" && WordAt(sig[2]) == "REPLACE") {
      k = 3;
      replace = true;
    }
    if (k + 1 >= sig.size() || WordAt(sig[k]) != "TYPE" || WordAt(sig[k + 1]) == "BODY")
      return false;
    ddl_ = true;
    const size_t nameAt = sig[k + 1];
    const std::string name = OracleWord(nameAt), pgName = PgWord(nameAt);
    if (k + 2 >= sig.size()) {  // an incomplete type: nothing to make yet
      out_.block = RewrittenSql::NoOp;
      out_.sql = "SELECT NULL";
      return true;
    }
    size_t j = k + 2;
    if (WordAt(sig[j]) != "AS" && WordAt(sig[j]) != "IS") {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: this form of CREATE TYPE",
                 t_[sig[j]].begin};
      return true;
    }
    ++j;
    const std::string kind = j < sig.size() ? WordAt(sig[j]) : "";
    std::string create, records, sizeLimit = "NULL";
    std::string kindText;
    if (kind == "OBJECT" && j + 1 < sig.size() && Is(sig[j + 1], SqlToken::Symbol, "(")) {
      kindText = "OBJECT";
      const size_t open = sig[j + 1];
      const size_t close = Close(open, t_.size());
      create = "CREATE TYPE " + pgName + " AS (";
      size_t argBegin = open + 1;
      int level = 0, position = 0;
      for (size_t a = open + 1; a <= close && a < t_.size(); ++a) {
        if (Is(a, SqlToken::Symbol, "(")) ++level;
        if (Is(a, SqlToken::Symbol, ")")) --level;
        if (!((level == 0 && Is(a, SqlToken::Symbol, ",")) || a == close)) continue;
        const size_t attrName = Next(argBegin, a);
        std::string pg, record;
        if (attrName >= a || !DeclaredType(Next(attrName + 1, a), a, pg, record)) {
          failed_ = {kOraUnimplementedCode, "unimplemented feature: this attribute type",
                     t_[attrName < a ? attrName : open].begin};
          return true;
        }
        create += std::string(position ? ", " : "") + PgWord(attrName) + " " + pg;
        const std::string separator = position ? ", " : "";
        ++position;
        records += separator + "(" + Quote(name, '\'') + ", " + std::to_string(position) + ", " +
                   Quote(OracleWord(attrName), '\'') + ", " + record + ")";
        argBegin = a + 1;
      }
      create += ")";
    } else if ((kind == "TABLE" || kind == "VARRAY" || kind == "VARYING") && j + 1 < sig.size()) {
      kindText = kind == "TABLE" ? "TABLE" : "VARRAY";
      size_t of = j + 1;
      if (kindText == "VARRAY") {
        if (WordAt(sig[of]) == "ARRAY") ++of;
        if (of + 2 < sig.size() && Is(sig[of], SqlToken::Symbol, "(") &&
            t_[sig[of + 1]].kind == SqlToken::Number) {
          sizeLimit = Text(sig[of + 1]);
          of += 3;
        }
      }
      if (of >= sig.size() || WordAt(sig[of]) != "OF") {
        failed_ = {kOraUnimplementedCode, "unimplemented feature: this collection type",
                   t_[sig[j]].begin};
        return true;
      }
      std::string pg, record;
      if (of + 1 >= sig.size() || !DeclaredType(sig[of + 1], t_.size(), pg, record)) {
        failed_ = {kOraUnimplementedCode, "unimplemented feature: this element type",
                   t_[sig[of]].begin};
        return true;
      }
      create = "CREATE DOMAIN " + pgName + " AS " + pg + "[]" +
               (sizeLimit != "NULL" ? " CHECK (cardinality(VALUE) <= " + sizeLimit + ")" : "");
      records = "(" + Quote(name, '\'') + ", 0, 'COLUMN_VALUE', " + record + ")";
    } else {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: this form of CREATE TYPE",
                 t_[sig[j]].begin};
      return true;
    }
    const std::string drop = !replace               ? ""
                             : kindText == "OBJECT" ? "DROP TYPE IF EXISTS " + pgName + "; "
                                                    : "DROP DOMAIN IF EXISTS " + pgName + "; ";
    Emit("DO $qoci_type$ BEGIN " + drop + create + "; END $qoci_type$", t_[sig[0]].begin);
    typeRecord_ = "DELETE FROM qoci.object_attrs WHERE owner = qoci.ora_user() AND owner_type = " +
                  Quote(name, '\'') +
                  "; INSERT INTO qoci.object_types (name, kind, pg_type, max_elements) VALUES (" +
                  Quote(name, '\'') + ", '" + kindText + "', " + Quote(pgName, '\'') +
                  "::regtype, " + sizeLimit +
                  ") ON CONFLICT (owner, name) DO UPDATE SET kind = EXCLUDED.kind, pg_type = "
                  "EXCLUDED.pg_type, "
                  "max_elements = EXCLUDED.max_elements; INSERT INTO qoci.object_attrs "
                  "(owner_type, position, "
                  "name, attr_type, length, precision, scale, type_owner, type_name) VALUES " +
                  records;
    out_.afterwards = typeRecord_;
    return true;
  }

  // CREATE TABLE name OF type: the type's columns and a ROWID, recorded as the type's table.
  bool ObjectTable() {
    std::vector<size_t> sig;
    for (size_t j = 0; j < t_.size(); ++j)
      if (Sig(j)) sig.push_back(j);
    if (sig.size() < 5 || WordAt(sig[1]) != "TABLE" || WordAt(sig[3]) != "OF") return false;
    const std::string table = PgWord(sig[2]);
    std::string typeOwner, typeName = OracleWord(sig[4]), pgType = PgWord(sig[4]);
    if (sig.size() >= 7 && Is(sig[5], SqlToken::Symbol, ".")) {
      typeOwner = typeName;
      typeName = OracleWord(sig[6]);
      pgType += "." + PgWord(sig[6]);
    }
    Emit("CREATE TABLE " + table + " (LIKE " + pgType + ", rowid varchar(18))", t_[sig[0]].begin);
    out_.rowidTable = table;
    out_.afterwards = "INSERT INTO qoci.object_tables (table_oid, type_name) VALUES (" +
                      Quote(table, '\'') + "::regclass::oid, " + Quote(typeName, '\'') +
                      ") ON CONFLICT (table_oid) DO UPDATE SET type_name = EXCLUDED.type_name";
    return true;
  }

  // A name as PostgreSQL stores it.
  std::string PgStored(size_t i) const {
    const std::string s = Text(i);
    if (t_[i].kind != SqlToken::QuotedName) return LowerAscii(s);
    const std::string inner = s.substr(1, s.size() - 2);
    return PgName(inner);
  }

  // The END that closes the body opened after position from: BEGIN and CASE open, END closes
  // (END IF and END LOOP close what never opened here).
  size_t BodyEnd(size_t from, size_t end) const {
    int depth = 0;
    for (size_t j = Next(from, end); j < end; j = Next(j + 1, end)) {
      const std::string w = WordAt(j);
      if (w == "BEGIN" || w == "CASE") ++depth;
      if (w != "END") continue;
      const size_t after = Next(j + 1, end);
      const std::string a = after < end ? WordAt(after) : "";
      if (a == "IF" || a == "LOOP") {
        j = after;
        continue;
      }
      if (--depth == 0) return j;
      if (a == "CASE") j = after;
    }
    return end;
  }

  // PROCEDURE|FUNCTION name [(params)] [RETURN type] IS|AS … END [name];  as CREATE OR REPLACE
  // of a PL/pgSQL routine. The last token used.
  size_t Subprogram(size_t kw, size_t end, const std::string& schema) {
    const bool function = WordAt(kw) == "FUNCTION";
    size_t name = Next(kw + 1, end);
    std::string pgName = schema + PgWord(name);
    const size_t dot = Next(name + 1, end);
    if (Is(dot, SqlToken::Symbol, ".")) {
      name = Next(dot + 1, end);
      pgName += "." + PgWord(name);
    }
    Emit(std::string("CREATE OR REPLACE ") + (function ? "FUNCTION " : "PROCEDURE ") + pgName + "(",
         t_[kw].begin);
    std::string returnType;
    size_t j = Next(name + 1, end);
    if (Is(j, SqlToken::Symbol, "(")) {
      const size_t close = Close(j, end);
      size_t argBegin = j + 1;
      int level = 0;
      bool firstArg = true;
      for (size_t a = j + 1; a <= close && a < end; ++a) {
        if (Is(a, SqlToken::Symbol, "(")) ++level;
        if (Is(a, SqlToken::Symbol, ")")) --level;
        if (!((level == 0 && Is(a, SqlToken::Symbol, ",")) || a == close)) continue;
        Parameter(argBegin, a, firstArg);
        firstArg = false;
        argBegin = a + 1;
      }
      j = Next(close + 1, end);
    }
    Emit(")", t_[j < end ? j : kw].begin);
    if (function && WordAt(j) == "RETURN") {
      const size_t type = Next(j + 1, end);
      size_t typeEnd = type;
      while (typeEnd < end && WordAt(typeEnd) != "IS" && WordAt(typeEnd) != "AS" &&
             WordAt(typeEnd) != "DETERMINISTIC" && WordAt(typeEnd) != "AUTHID")
        ++typeEnd;
      Emit(" RETURNS ", t_[j].begin);
      const size_t mark = out_.sql.size();
      ParameterType(type, typeEnd);
      returnType = out_.sql.substr(mark);
      j = typeEnd;
    }
    while (j < end && WordAt(j) != "IS" && WordAt(j) != "AS") ++j;
    if (j >= end) {
      failed_ = {6550, "PLS-00103: IS or AS expected", t_[kw].begin};
      return end;
    }
    const size_t close = BodyEnd(j + 1, end);
    size_t last = close;
    if (close < end) {
      const size_t after = Next(close + 1, end);
      if (after < end &&
          (t_[after].kind == SqlToken::Word || t_[after].kind == SqlToken::QuotedName))
        last = after;
      const size_t semi = Next(last + 1, end);
      if (Is(semi, SqlToken::Symbol, ";")) last = semi;
    }
    const size_t lines = static_cast<size_t>(
        std::count(text_.begin() + t_[kw].begin, text_.begin() + t_[j].begin, '\n'));
    Emit(std::string(" LANGUAGE plpgsql AS ") + kBodyTag + kConflictRule +
             std::string(lines, '\n') + "DECLARE",
         t_[j].begin);
    const std::string outer = std::exchange(blockDeclarations_, "");
    const bool declared = std::exchange(errorsDeclared_, false);
    const size_t declareAt = out_.sql.size();
    unitEnd_ = close < end ? close : 0;
    unitBegin_ = std::string::npos;
    // A function gives its error back as a procedure does, unless OUT parameters take its
    // results (its value then is no single one to stand in for).
    bool outParameters = false;
    for (size_t p = name; p < j; ++p) outParameters = outParameters || WordAt(p) == "OUT";
    unitFunction_ = function;
    unitResult_ = function && !outParameters ? returnType : "";
    if ((!function || !outParameters) && close < end)
      for (size_t b = j + 1; b < close; b = Next(b + 1, end))
        if (WordAt(b) == "BEGIN") {
          unitBegin_ = b;
          break;
        }
    BodyCursors(j + 1, std::min(close, end));
    const size_t records = loopRecords_.size();
    Range(j + 1, std::min(close + 1, end), 0);
    // The records of its FOR r IN (query) loops, which PL/pgSQL wants declared.
    for (size_t r = records; r < loopRecords_.size(); ++r)
      if (blockDeclarations_.find(" " + loopRecords_[r] + " RECORD;") == std::string::npos)
        blockDeclarations_ += " " + loopRecords_[r] + " RECORD;";
    loopRecords_.resize(records);
    unitBegin_ = std::string::npos;
    unitEnd_ = 0;
    unitFunction_ = false;
    unitResult_.clear();
    if (!blockDeclarations_.empty()) {
      out_.sql.insert(declareAt, blockDeclarations_);
      for (auto& o : out_.origin)
        if (o.first >= declareAt) o.first += blockDeclarations_.size();
    }
    blockDeclarations_ = outer;
    errorsDeclared_ = declared;
    Emit(kBodyTag, t_[std::min(last, end - 1)].end);
    return last;
  }

  // The package body's cursors the routine between from and to uses, declared in it. A cursor
  // of the package stays open from one call to the next: one the routine leaves open, or uses
  // without opening, has no form here.
  void BodyCursors(size_t from, size_t to) {
    for (const auto& [at, stop] : bodyCursors_) {
      const size_t nameAt = Next(at + 1, stop);
      const std::string name = WordAt(nameAt);
      bool used = false, opened = false, closed = false, looped = false;
      for (size_t k = from; k < to; k = Next(k + 1, to)) {
        if (WordAt(k) != name || Is(Prev(k), SqlToken::Symbol, ".")) continue;
        used = true;
        auto prev = [&](size_t x) { return x == std::string::npos ? x : Prev(x); };
        const std::string before = WordAt(prev(k));
        opened = opened || before == "OPEN";
        closed = closed || before == "CLOSE";
        looped = looped || (before == "IN" && WordAt(prev(prev(prev(k)))) == "FOR");
      }
      if (!used) continue;
      if (opened != closed || (!opened && !looped)) {
        if (failed_.text.empty())
          failed_ = {kOraUnimplementedCode,
                     "unimplemented feature: a package's cursor open from one call to the next",
                     t_[nameAt].begin};
        continue;
      }
      Emit(" ", t_[at].begin);
      Range(at, stop + 1, 0);
    }
  }

  // name [IN] [OUT] [NOCOPY] type [DEFAULT|:= value] as a PostgreSQL parameter.
  void Parameter(size_t begin, size_t end, bool first) {
    size_t name = Next(begin, end);
    if (name >= end) return;
    bool out = false;
    size_t j = Next(name + 1, end);
    while (j < end && (WordAt(j) == "IN" || WordAt(j) == "OUT" || WordAt(j) == "NOCOPY")) {
      out = out || WordAt(j) == "OUT";
      j = Next(j + 1, end);
    }
    size_t typeEnd = j;
    while (typeEnd < end && WordAt(typeEnd) != "DEFAULT" && !Is(typeEnd, SqlToken::Symbol, ":="))
      ++typeEnd;
    Emit(std::string(first ? "" : ", ") + (out ? "INOUT " : "") + PgWord(name) + " ",
         t_[name].begin);
    ParameterType(j, typeEnd);
    if (typeEnd < end) {
      Emit(" DEFAULT ", t_[typeEnd].begin);
      Range(typeEnd + 1, end, 1);
    }
  }

  // Oracle's parameter types carry no size; varchar and numeric are also what a block passes and
  // what its VARCHAR2 and NUMBER variables hold, so that an OUT argument stays a variable the
  // routine can write (the server writes back only to a variable of the parameter's own type).
  void ParameterType(size_t begin, size_t end) {
    const std::string w = WordAt(begin);
    if (Next(begin + 1, end) >= end) {
      static const char* const kText[] = {"VARCHAR2", "VARCHAR", "CHAR",  "NVARCHAR2",
                                          "NCHAR",    "LONG",    "STRING"};
      static const char* const kNumber[] = {"NUMBER",         "INTEGER", "INT",     "PLS_INTEGER",
                                            "BINARY_INTEGER", "FLOAT",   "DECIMAL", "SMALLINT",
                                            "NATURAL",        "POSITIVE"};
      if (std::find(std::begin(kText), std::end(kText), w) != std::end(kText))
        return Emit("varchar", t_[begin].begin);
      if (std::find(std::begin(kNumber), std::end(kNumber), w) != std::end(kNumber))
        return Emit("numeric", t_[begin].begin);
      if (w == "SYS_REFCURSOR") return Emit("refcursor", t_[begin].begin);
    }
    Range(begin, end, 1);
  }

  // CREATE TRIGGER name {BEFORE|AFTER} events ON table [FOR EACH ROW] [WHEN (…)] body: a
  // trigger function named after the trigger, and the trigger that runs it.
  void Trigger(const std::vector<size_t>& sig, size_t name, const std::string& qualified) {
    trigger_ = true;
    out_.unitReplace = false;  // CREATE OR REPLACE of both replaces them in place
    const std::string function = Quote("qoci_trg_" + out_.unitPgName, '"');
    size_t on = name + 1;
    while (on < sig.size() && WordAt(sig[on]) != "ON") ++on;
    if (on + 1 >= sig.size()) {
      failed_ = {6550, "PLS-00103: ON expected", t_[sig[name]].begin};
      return;
    }
    size_t table = on + 1;
    std::string tableName = PgWord(sig[table]);
    if (table + 2 < sig.size() && Is(sig[table + 1], SqlToken::Symbol, ".")) {
      table += 2;
      tableName += "." + PgWord(sig[table]);
    }
    size_t j = table + 1;
    bool row = false;
    if (j + 2 < sig.size() && WordAt(sig[j]) == "FOR" && WordAt(sig[j + 1]) == "EACH") {
      row = WordAt(sig[j + 2]) == "ROW";
      j += 3;
    }
    size_t when = std::string::npos, whenClose = std::string::npos;
    if (j + 1 < sig.size() && WordAt(sig[j]) == "WHEN" && Is(sig[j + 1], SqlToken::Symbol, "(")) {
      when = sig[j + 1];
      whenClose = Close(when, t_.size());
      while (j < sig.size() && sig[j] <= whenClose) ++j;
    }
    if (j >= sig.size()) {
      failed_ = {6550, "PLS-00103: BEGIN expected", t_[sig[name]].begin};
      return;
    }
    size_t lastEnd = t_.size();
    for (size_t k = sig.size(); k-- > j;)
      if (WordAt(sig[k]) == "END") {
        lastEnd = sig[k];
        break;
      }
    Emit("CREATE OR REPLACE FUNCTION " +
             (out_.unitSchema.empty() ? "" : Quote(out_.unitSchema, '"') + ".") + function +
             "() RETURNS trigger LANGUAGE plpgsql AS " + kBodyTag + kConflictRule,
         t_[sig[0]].begin);
    Range(sig[j], lastEnd, 0);
    Emit(row ? " IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; " : " RETURN NULL; ",
         t_[lastEnd < t_.size() ? lastEnd : sig.back()].begin);
    Range(lastEnd, t_.size(), 0);
    Emit(std::string(kBodyTag) + "; CREATE OR REPLACE TRIGGER " + Quote(out_.unitPgName, '"') + " ",
         t_[sig[0]].begin);
    Range(sig[name + 1], sig[on], 0);
    Emit(" ON " + tableName + (row ? " FOR EACH ROW" : " FOR EACH STATEMENT"), t_[sig[on]].begin);
    if (when != std::string::npos) {
      Emit(" WHEN ", t_[when].begin);
      Range(when, whenClose + 1, 0);
    }
    Emit(" EXECUTE FUNCTION " + (out_.unitSchema.empty() ? "" : Quote(out_.unitSchema, '"') + ".") +
             function + "()",
         t_[sig[0]].begin);
    (void)qualified;
  }

  // INSERT INTO name [(columns)] / UPDATE name / DELETE [FROM] name / MERGE INTO name: the
  // table for out_.dmlTable, its alias, and where the INSERT's column list stands.
  void DmlTarget(size_t head, bool insert) {
    size_t j = Next(head + 1, t_.size());
    const std::string w = WordAt(head);
    if (insert || w == "MERGE") {
      if (WordAt(j) != "INTO") return;
      j = Next(j + 1, t_.size());
    } else if (w == "DELETE" && WordAt(j) == "FROM") {
      j = Next(j + 1, t_.size());
    }
    std::string name;
    while (j < t_.size() && (t_[j].kind == SqlToken::Word || t_[j].kind == SqlToken::QuotedName)) {
      name += PgWord(j);
      const size_t dot = Next(j + 1, t_.size());
      if (!Is(dot, SqlToken::Symbol, ".")) break;
      name += ".";
      j = Next(dot + 1, t_.size());
    }
    out_.dmlTable = name;
    const size_t list = Next(j + 1, t_.size());
    if (insert && Is(list, SqlToken::Symbol, "(")) insertColumns_ = list;
    static const std::set<std::string> kNoAlias = {"SET", "VALUES", "USING", "RETURNING",
                                                   "SELECT", "WITH", "LOG"};
    if (list < t_.size() &&
        (t_[list].kind == SqlToken::QuotedName ||
         (t_[list].kind == SqlToken::Word && !ClauseWord(WordAt(list)) &&
          kNoAlias.count(WordAt(list)) == 0)))
      dmlAlias_ = PgStored(list);
  }

  // UPDATE t alias SET alias.column = …, (alias.a, alias.b) = (…): Oracle lets SET name the
  // target's columns through its alias or name, PostgreSQL only bare.
  void SetTargets(size_t head) {
    const size_t end = t_.size();
    size_t set = end;
    for (size_t k = Next(head + 1, end); k < end; k = Next(k + 1, end)) {
      if (Is(k, SqlToken::Symbol, "(")) k = Close(k, end);
      if (k >= end || WordAt(k) == "WHERE" || WordAt(k) == "RETURNING") break;
      if (WordAt(k) == "SET") {
        set = k;
        break;
      }
    }
    if (set >= end) return;
    const size_t dot = out_.dmlTable.rfind('.');
    const std::string table =
        LowerAscii(dot == std::string::npos ? out_.dmlTable : out_.dmlTable.substr(dot + 1));
    const auto target = [&](size_t q) {
      if (q >= end || (t_[q].kind != SqlToken::Word && t_[q].kind != SqlToken::QuotedName)) return;
      const size_t d = Next(q + 1, end);
      if (!Is(d, SqlToken::Symbol, ".") || Is(Next(Next(d + 1, end) + 1, end), SqlToken::Symbol, "."))
        return;
      const std::string name = PgStored(q);
      if (name == dmlAlias_ || name == table) dropQualifier_.insert(q);
    };
    bool item = true;
    for (size_t k = Next(set + 1, end); k < end; k = Next(k + 1, end)) {
      const std::string w = WordAt(k);
      if (w == "WHERE" || w == "RETURNING" || w == "RETURN" || w == "LOG") break;
      if (item && Is(k, SqlToken::Symbol, "(")) {
        const size_t close = Close(k, end);
        bool inner = true;
        for (size_t j = Next(k + 1, close); j < close; j = Next(j + 1, close)) {
          if (inner) target(j);
          inner = Is(j, SqlToken::Symbol, ",");
        }
        k = close;
        item = false;
        continue;
      }
      if (item) target(k);
      if (Is(k, SqlToken::Symbol, "(")) k = Close(k, end);
      item = Is(k, SqlToken::Symbol, ",");
    }
  }

  // Whether the column (PostgreSQL's stored name) or the place is a TIMESTAMP WITH TIME ZONE
  // column of the target.
  bool ZonedTarget(const std::string& column, int place) const {
    if (clobs_ == nullptr) return false;
    const auto& names = clobs_->zonedNames;
    const auto& places = clobs_->zonedPlaces;
    if (!column.empty()) return std::find(names.begin(), names.end(), column) != names.end();
    return std::find(places.begin(), places.end(), place) != places.end();
  }
  // The column named by tokens first..last, of the target of an UPDATE or DELETE outside any
  // query of it, is a TIMESTAMP WITH TIME ZONE column.
  bool ZonedTargetColumn(size_t first, size_t last) const {
    if (clobs_ == nullptr || out_.dmlTable.empty() || EnclosingSelect(first) != std::string::npos)
      return false;
    if (first != last) {
      const std::string qualifier = PgStored(Prev(Prev(last)));
      const size_t dot = out_.dmlTable.rfind('.');
      const std::string table =
          LowerAscii(dot == std::string::npos ? out_.dmlTable : out_.dmlTable.substr(dot + 1));
      if (qualifier != dmlAlias_ && qualifier != table) return false;
    }
    return ZonedTarget(PgStored(last), -1);
  }
  // The literals and placeholders an INSERT's VALUES or an UPDATE's SET (a MERGE's too) give
  // alone to a TIMESTAMP WITH TIME ZONE column of the target: Oracle reads such a text by
  // NLS_TIMESTAMP_TZ_FORMAT, where the server would read the type's record text.
  void ZonedValues() {
    if (clobs_ == nullptr ||
        (clobs_->zonedNames.empty() && clobs_->numberNames.empty() && clobs_->textNames.empty() &&
         clobs_->dateNames.empty()))
      return;
    // A multi-table INSERT has other tables than its first.
    const size_t head = Next(0, t_.size());
    const bool oneTable = !(WordAt(head) == "INSERT" &&
                            (WordAt(Next(head + 1, t_.size())) == "ALL" ||
                             WordAt(Next(head + 1, t_.size())) == "FIRST"));
    // A value of an expression given to a text column is written as Oracle writes it as text
    // (a number by the session's decimal character, without a 0 before its point); a literal,
    // a placeholder, NULL and DEFAULT are given as they are.
    const auto textValue = [&](size_t from, size_t to, const std::string& column, int place) {
      if (!oneTable) return;
      const auto& names = clobs_->textNames;
      const auto& places = clobs_->textPlaces;
      if (column.empty() ? std::find(places.begin(), places.end(), place) == places.end()
                         : std::find(names.begin(), names.end(), column) == names.end())
        return;
      const size_t first = Next(from, to);
      if (first >= to) return;
      size_t last = first;
      for (size_t k = first; k < to; k = Next(k + 1, to)) last = k;
      if (WordAt(first) == "DEFAULT" || WordAt(first) == "SELECT") return;
      if (first == last && (t_[first].kind == SqlToken::String ||
                            t_[first].kind == SqlToken::Placeholder || WordAt(first) == "NULL"))
        return;
      before_[first] += "qoci.ora_text(";
      after_[last] = ")" + after_[last];
    };
    // A text literal given alone to a number column is read as Oracle reads a number.
    const auto numberTarget = [&](size_t v, const std::string& column, int place) {
      if (!oneTable || t_[v].kind != SqlToken::String) return false;
      const auto& names = clobs_->numberNames;
      const auto& places = clobs_->numberPlaces;
      if (!column.empty()) return std::find(names.begin(), names.end(), column) != names.end();
      return std::find(places.begin(), places.end(), place) != places.end();
    };
    // and one given to a DATE column by the session's date format, with Oracle's errors
    const auto dateTarget = [&](size_t v, const std::string& column, int place) {
      if (!oneTable || t_[v].kind != SqlToken::String) return false;
      const auto& names = clobs_->dateNames;
      const auto& places = clobs_->datePlaces;
      if (!column.empty()) return std::find(names.begin(), names.end(), column) != names.end();
      return std::find(places.begin(), places.end(), place) != places.end();
    };
    const size_t end = t_.size();
    const auto single = [&](size_t from, size_t to) {
      const size_t v = Next(from, to);
      if (v >= to || Next(v + 1, to) < to) return std::string::npos;
      if (t_[v].kind == SqlToken::Placeholder ||
          (t_[v].kind == SqlToken::String && Text(v)[0] == '\''))
        return v;
      return std::string::npos;
    };
    for (size_t k = 0; k < end; ++k) {
      const std::string w = WordAt(k);
      if (w == "VALUES" && Is(Next(k + 1, end), SqlToken::Symbol, "(")) {
        const size_t open = Next(k + 1, end);
        // The column list before VALUES, or none: the values go by place.
        std::vector<std::string> columns;
        const size_t listClose = Prev(k);
        const bool listed = Is(listClose, SqlToken::Symbol, ")");
        if (listed) {
          size_t listOpen = std::string::npos;
          for (size_t j = listClose; j-- > 0;)
            if (Is(j, SqlToken::Symbol, "(") && closing_[j] == listClose) {
              listOpen = j;
              break;
            }
          if (listOpen == std::string::npos) continue;
          for (const auto& [cb, ce] : Arguments(listOpen, listClose)) {
            size_t name = Next(cb, ce);
            while (Is(Next(name + 1, ce), SqlToken::Symbol, ".")) name = Next(Next(name + 1, ce) + 1, ce);
            columns.push_back(name < ce ? PgStored(name) : std::string());
          }
        }
        const auto args = Arguments(open, Close(open, end));
        for (size_t n = 0; n < args.size(); ++n) {
          if (!listed || n < columns.size())
            textValue(args[n].first, args[n].second, listed ? columns[n] : std::string(),
                      static_cast<int>(n));
          const size_t v = single(args[n].first, args[n].second);
          if (v == std::string::npos) continue;
          if (listed ? n < columns.size() && ZonedTarget(columns[n], -1)
                     : ZonedTarget("", static_cast<int>(n)))
            zonedOperands_.insert(v);
          else if (listed ? n < columns.size() && numberTarget(v, columns[n], -1)
                          : numberTarget(v, "", static_cast<int>(n)))
            numberOperands_.insert(v);
          else if (listed ? n < columns.size() && dateTarget(v, columns[n], -1)
                          : dateTarget(v, "", static_cast<int>(n)))
            dateOperands_.insert(v);
        }
      } else if (w == "SET" && k > 0) {
        // SET c = v, … up to the clause that follows at the same level.
        int level = 0;
        size_t from = k + 1;
        for (size_t j = k + 1; j <= end; ++j) {
          const bool last = j == end || (level == 0 && (Is(j, SqlToken::Symbol, ")") ||
                                                        Is(j, SqlToken::Symbol, ";") ||
                                                        WordAt(j) == "WHERE" || WordAt(j) == "WHEN" ||
                                                        WordAt(j) == "DELETE" ||
                                                        WordAt(j) == "RETURNING"));
          if (last || (level == 0 && Is(j, SqlToken::Symbol, ","))) {
            size_t column = Next(from, j);
            while (column < j && Is(Next(column + 1, j), SqlToken::Symbol, "."))
              column = Next(Next(column + 1, j) + 1, j);
            const size_t assign = column < j ? Next(column + 1, j) : j;
            if (column < j && t_[column].kind != SqlToken::Symbol &&
                Is(assign, SqlToken::Symbol, "=")) {
              textValue(assign + 1, j, PgStored(column), -1);
              const size_t v = single(assign + 1, j);
              if (v != std::string::npos && ZonedTarget(PgStored(column), -1))
                zonedOperands_.insert(v);
              else if (v != std::string::npos && numberTarget(v, PgStored(column), -1))
                numberOperands_.insert(v);
              else if (v != std::string::npos && dateTarget(v, PgStored(column), -1))
                dateOperands_.insert(v);
            }
            from = j + 1;
          }
          if (last) break;
          if (Is(j, SqlToken::Symbol, "(")) ++level;
          if (Is(j, SqlToken::Symbol, ")")) --level;
        }
      }
    }
  }

  // Whether the column (PostgreSQL's stored name) or the place is a CLOB of the target.
  bool ClobTarget(const std::string& column, int place) const {
    if (clobs_ == nullptr) return false;
    if (!column.empty())
      return std::find(clobs_->names.begin(), clobs_->names.end(), column) != clobs_->names.end();
    return std::find(clobs_->places.begin(), clobs_->places.end(), place) != clobs_->places.end();
  }

  // VALUES (…) of an INSERT into a table with CLOB columns: their values go through
  // qoci.clob_of, which makes text a CLOB and keeps a CLOB as it is.
  size_t ClobValues(size_t values, size_t open, size_t end) {
    const size_t close = Close(open, end);
    std::vector<std::string> columns;
    if (insertColumns_ != std::string::npos) {
      const size_t listClose = Close(insertColumns_, end);
      for (const auto& [cb, ce] : Arguments(insertColumns_, listClose)) {
        const size_t name = Next(cb, ce);
        columns.push_back(name < ce ? PgStored(name) : std::string());
      }
    }
    Emit(Text(values) + " (", t_[values].begin);
    const auto args = Arguments(open, close);
    for (size_t k = 0; k < args.size(); ++k) {
      if (k > 0) Emit(", ", t_[args[k].first - 1].begin);
      const bool clob = ClobTarget(k < columns.size() ? columns[k] : std::string(),
                                   insertColumns_ == std::string::npos ? static_cast<int>(k) : -1);
      if (clob) Emit("qoci.clob_of", t_[args[k].first].begin);
      if (clob)
        Argument(args[k], close, 1);
      else
        Range(args[k].first, args[k].second, 1);
    }
    if (close < end) Emit(")", t_[close].begin);
    return close;
  }

  // SET a = …, b = … of an UPDATE of a table with CLOB columns: their values as in ClobValues.
  size_t ClobSet(size_t set, size_t end) {
    const size_t stop = std::min(OwnLevelWord(set + 1, end, "WHERE"),
                                 OwnLevelWord(set + 1, end, "RETURNING"));
    Emit(Text(set) + " ", t_[set].begin);
    std::vector<std::pair<size_t, size_t>> items;
    size_t from = set + 1;
    int level = 0;
    for (size_t j = set + 1; j <= stop; ++j) {
      if (j < stop && Is(j, SqlToken::Symbol, "(")) ++level;
      if (j < stop && Is(j, SqlToken::Symbol, ")")) --level;
      if (j == stop || (level == 0 && Is(j, SqlToken::Symbol, ","))) {
        items.emplace_back(from, j);
        from = j + 1;
      }
    }
    for (size_t k = 0; k < items.size(); ++k) {
      const auto [ib, ie] = items[k];
      if (k > 0) Emit(", ", t_[ib - 1].begin);
      const size_t column = Next(ib, ie);
      const size_t assign = Next(column + 1, ie);
      if (column < ie && t_[column].kind != SqlToken::Symbol && Is(assign, SqlToken::Symbol, "=") &&
          ClobTarget(PgStored(column), -1)) {
        Range(ib, assign + 1, 1);
        Emit(" qoci.clob_of", t_[assign].begin);
        Argument({assign + 1, ie}, ie, 1);
      } else {
        Range(ib, ie, 1);
      }
    }
    return stop - 1;
  }

  const std::string& text_;
  const std::vector<SqlToken>& t_;
  RewrittenSql& out_;
  const ClobColumns* clobs_;
  std::vector<size_t> closing_;  // for each '(' the index of its ')', else the token count
  std::map<size_t, std::string> before_;  // text put before a token (parentheses of || chains)
  size_t insertColumns_ = std::string::npos;  // the '(' of an INSERT's column list
  std::string dmlAlias_;  // the alias of the target of an INSERT, UPDATE, DELETE or MERGE
  // Literals and placeholders given alone to a TIMESTAMP WITH TIME ZONE column of the target.
  std::set<size_t> zonedOperands_;
  std::set<size_t> numberOperands_;  // text literals given to number columns
  std::set<size_t> dateOperands_;    // and to DATE columns
  SqlRewriteError failed_{0, "", 0};
  bool ddl_ = false, dml_ = false, createTable_ = false, alterTable_ = false;
  std::set<std::string> dateVariables_;  // a PL/SQL block's DATE variables, upper case
  std::set<size_t> foreignKeySections_;  // EXCEPTION of blocks whose body tells the two apart
  std::set<size_t> setQueriesWeighed_;   // SELECTs of set operator chains whose types were weighed
  bool noCatalog_ = false;               // kinds of columns are not asked for
  size_t dmlWhere_ = std::string::npos;   // DmlWhere() once found
  int kindDepth_ = 0;                    // expressions looked into, one inside the other
  struct Limit {
    size_t first, last;  // the bound's tokens
    std::string op;
  };
  std::map<size_t, Limit> limits_;  // by the end of the query they limit
  std::map<size_t, size_t> firstOfEachGroup_;  // GROUP_ID() = 0 of HAVING: its last token
  std::map<size_t, size_t> limitBeforeOrder_;
  std::set<size_t> dropQualifier_;  // a table's name before a column sorted outside the limit  // an ORDER BY to sort outside the limit: its end
  bool plsql_ = false, trigger_ = false;
  // A package body's own package (as the server stores its name), its private variables with
  // their types and its private exceptions; the packages whose items a unit or block names.
  std::string ownPackage_;
  std::set<size_t> cursorArrows_;  // the => of named arguments of cursors
  std::map<std::string, std::string> subtypes_;  // a block's SUBTYPEs and their server types
  // a block's RECORD types: the server's type and the row of its fields' defaults (empty if none)
  std::map<std::string, std::pair<std::string, std::string>> recordDefs_;
  std::map<std::string, std::string> ownVariables_;
  std::set<std::string> ownExceptions_, packagesAsked_;
  // The routines of the package body being written, as the server keeps their names: called
  // by the name alone inside it, they are the package's.
  std::set<std::string> ownRoutines_;
  std::set<std::string> outNames_;       // placeholders a block assigns
  size_t bareCall_ = std::string::npos;  // a call without arguments ends here
  std::vector<size_t> calls_;            // where the block's "CALL "s stand in sql
  std::string typeRecord_;
  static constexpr int kOraUnimplementedCode = 3001;
  int aliases_ = 0;
  // The word before each '(' the rewrite is inside, innermost last ("" for none).
  std::vector<std::string> openers_;
  // Ends of query blocks that give their first row only (nested aggregates).
  std::set<size_t> firstRowOnly_;
  // MERGE INTO table alias: the alias (upper-case), whose columns lose it in SET and INSERT.
  bool merge_ = false;
  std::string mergeAlias_;
  // Records of cursor FOR loops over a query, declared for the block.
  std::vector<std::string> loopRecords_;
  const TableColumns* natural_ = nullptr;
  // Variables and parameters declared of a text type (upper-case): a value given to one is
  // written as Oracle writes it.
  std::set<std::string> textVariables_;
  int caseSelectors_ = 0;  // CASE selectors worked out before their CASE
  // NUMBER(p, s) variables: "p, s" and the ')' that ends their type in the declaration.
  struct NumberVariable {
    std::string size;
    size_t typeEnd;
  };
  std::map<std::string, NumberVariable> numberVariables_;
  // VARRAY types by name with their limits, nested table types, and the limit of each VARRAY
  // variable.
  std::map<std::string, std::string> varrayLimits_, collectionLimits_;
  std::set<std::string> nestedTypes_;
  std::set<size_t> selectsWrapped_;  // the SELECT … INTO statements whose items were looked at
  // Explicit cursors the block declares (upper-case).
  std::set<std::string> cursors_;
  std::set<std::string> scrollCursors_;  // those of cursors_ declared SCROLL
  // Collection types the block declares (TABLE OF, VARRAY) by name, with their element types
  // as the server names them; variables of them; REF CURSOR types.
  std::map<std::string, std::string> collectionTypes_, collections_;
  // Tables indexed by text: their types, and the variables of those types with their element
  // types.
  std::set<std::string> keyedTypes_;
  std::map<std::string, std::string> keyed_;
  // Tables indexed by integers: their types; the variables of keyed_ whose keys are integers.
  std::set<std::string> intKeyedTypes_, intKeyed_;
  std::set<std::string> gapped_;  // collections_ whose indexes may lie apart
  std::set<std::string> refCursorTypes_, refCursors_;
  std::map<std::string, UserExceptionInfo> userExceptions_;
  size_t userExceptionCount_ = 0;
  std::set<std::string> recordTypes_, records_;  // collections of a table's rows
  std::map<std::string, std::string> cursorDefaults_;  // a cursor's arguments when given none
  // The package body's cursors: the CURSOR and the ';' of each.
  std::vector<std::pair<size_t, size_t>> bodyCursors_;
  bool sqlAttributes_ = false;  // the block reads SQL%ROWCOUNT, %FOUND or %NOTFOUND
  std::string blockDeclarations_;  // declared at the block's start besides loop records
  // Blocks with handlers, innermost last: their EXCEPTION and END, their number, whether their
  // statements are being read, where the handlers start in the output, and the conditions
  // their handlers take.
  struct KeepBlock {
    size_t section, end;
    int n;
    bool active;
    size_t handlers;
    std::string conditions;
  };
  std::vector<KeepBlock> keep_;
  int keepCount_ = 0;
  bool anonymous_ = false;  // a block run as it is, not a stored unit
  bool Keeping() const {
    for (auto b = keep_.rbegin(); b != keep_.rend(); ++b)
      if (b->active) return true;
    return false;
  }
  // The conditions that some block being read handles.
  std::string KeptConditions() const {
    std::string conditions;
    for (const KeepBlock& b : keep_) {
      if (!b.active || b.section == std::string::npos) continue;
      if (b.conditions == "OTHERS") return "OTHERS";
      conditions += (conditions.empty() ? "" : " OR ") + b.conditions;
    }
    return conditions;
  }
  // Statements of blocks being read run each in a block of its own: one that fails is undone
  // alone, its error kept, and the block with handlers is left for them (Oracle undoes the
  // failed statement only, where the server's handled block undoes all its work). The next
  // statement of those blocks is read after stop; nested declarations are not statements.
  size_t ownStatementEnd_ = 0;
  bool declaring_ = false;
  bool errorsDeclared_ = false;
  // The BEGIN and END of the procedure being written, whose errors go back to a caller that
  // handles them; unitEnd_ is 0 outside stored routines.
  size_t unitBegin_ = std::string::npos, unitEnd_ = 0;
  std::map<size_t, std::string> closeAfter_;
  // Tokens from the key up to (not including) the first of the pair, written as its text.
  std::map<size_t, std::pair<size_t, std::string>> replaced_;
  // The server's type of the value the function being written returns, "" outside functions
  // whose errors go back to their caller.
  std::string unitResult_;
  bool unitFunction_ = false;
  void OwnStatement(size_t i, size_t end) {
    if (!plsql_ || keep_.empty() || !Keeping() || i < ownStatementEnd_) return;
    if (t_[i].kind != SqlToken::Word && t_[i].kind != SqlToken::QuotedName &&
        t_[i].kind != SqlToken::Placeholder)
      return;
    const std::string w = WordAt(i);
    if (w == "DECLARE") declaring_ = true;
    if (w == "BEGIN") declaring_ = false;
    if (declaring_ || !StatementStart(i)) return;
    static const char* const kCompound[] = {
        "IF",    "ELSIF",    "ELSE",   "END",    "LOOP",   "WHILE",    "FOR",       "FORALL",
        "BEGIN", "DECLARE",  "CASE",   "WHEN",   "EXCEPTION", "RETURN", "EXIT",     "CONTINUE",
        "GOTO",  "COMMIT",   "ROLLBACK", "SAVEPOINT", "NULL", "PRAGMA", "SET"};
    const size_t stop = StatementEnd(i, end);
    if (stop >= end) return;
    if (std::find(std::begin(kCompound), std::end(kCompound), w) != std::end(kCompound)) {
      // Their expressions hold no statements (a CASE's THEN is no statement's start).
      if (w == "RETURN" || w == "EXIT" || w == "CONTINUE" || w == "NULL") ownStatementEnd_ = stop;
      GuardedExpression(i, w, stop, end);
      return;
    }
    ownStatementEnd_ = stop;
    // A call: the procedure gives its error back rather than raise it, keeping its work.
    size_t last = i;
    while (Is(Next(last + 1, stop), SqlToken::Symbol, ".") && Next(Next(last + 1, stop) + 1, stop) < stop)
      last = Next(Next(last + 1, stop) + 1, stop);
    const size_t open = Next(last + 1, end);
    const bool call = t_[i].kind != SqlToken::Placeholder &&
                      (open == stop || (Is(open, SqlToken::Symbol, "(") &&
                                        Next(Close(open, end) + 1, end) == stop));
    // An assignment whose value calls a function: the function gives its error back too,
    // and the variable keeps the value it had, as Oracle assigns nothing when the value fails.
    const size_t assign = Next(i + 1, stop);
    bool assigned = false;
    if (!call && Is(assign, SqlToken::Symbol, ":="))
      for (size_t j = assign; j < stop && !assigned; j = Next(j + 1, stop))
        assigned = Is(j, SqlToken::Symbol, "(");
    // The variable as the server names it: a name alone reads as a call where it starts a
    // statement; a package's variable, read through a call, is left to raise as before.
    std::string target;
    if (assigned) {
      target = Captured(i, i + 1);
      if (target.rfind("CALL ", 0) == 0) target = Text(i);
      assigned = target.find('(') == std::string::npos;
    }
    std::string tail;
    if (call) {
      Emit("BEGIN PERFORM pg_catalog.set_config('qoci.defer', 'on', true); ", t_[i].begin);
      tail = " " + DeferredTaken("");
    } else if (assigned) {
      Emit("BEGIN DECLARE qoci_was " + target + "%TYPE := " + target + "; BEGIN " + DeferOn(),
           t_[i].begin);
      tail = " " + DeferredTaken(target + " := qoci_was; ") + " END;";
    } else {
      Emit("BEGIN ", t_[i].begin);
    }
    tail += KeptHandlers();
    closeAfter_[stop] += tail + " END;";
  }
  // Turns the deferring of a called routine's error on, leaving FOUND as it is.
  std::string DeferOn() {
    DeclareGuard();
    return "qoci_guard := pg_catalog.set_config('qoci.defer', 'on', true) IS NULL; ";
  }
  void DeclareGuard() {
    if (blockDeclarations_.find(" qoci_guard boolean;") == std::string::npos)
      blockDeclarations_ += " qoci_guard boolean;";
  }
  // The error a called routine gave back: undo first, then kept for the handlers.
  std::string DeferredTaken(const std::string& undo) const {
    return "PERFORM pg_catalog.set_config('qoci.defer', 'off', true); IF "
           "pg_catalog.current_setting('qoci.deferred', true) <> '' THEN " + undo + "SELECT "
           "d->>0, d->>1, d->>2, d->>3, d->>4, d->>5, d->>6, d->>7, d->>8 INTO qoci_err_state, "
           "qoci_err_text, qoci_err_detail, qoci_err_hint, qoci_err_column, "
           "qoci_err_constraint, qoci_err_type, qoci_err_table, qoci_err_schema FROM (SELECT "
           "pg_catalog.current_setting('qoci.deferred')::json AS d) qoci_d; PERFORM "
           "pg_catalog.set_config('qoci.deferred', '', true); " + KeepingExit() + "; END IF;";
  }
  // The first word w in [from, to) outside parentheses and CASE expressions, or to.
  size_t BlockClauseWord(size_t from, size_t to, const char* w) const {
    int level = 0, cases = 0;
    for (size_t j = from; j < to; j = Next(j + 1, to)) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level != 0) continue;
      const std::string word = WordAt(j);
      if (cases == 0 && word == w) return j;
      if (word == "CASE") ++cases;
      if (word == "END" && cases > 0) --cases;
    }
    return to;
  }
  // The END of END IF that closes the IF whose ELSIF is at i, or npos.
  size_t EndOfIf(size_t i, size_t end) const {
    int depth = 0;
    for (size_t j = Next(i + 1, end); j < end; j = Next(j + 1, end)) {
      const std::string word = WordAt(j);
      if (word == "END" && WordAt(Next(j + 1, end)) == "IF") {
        if (depth-- == 0) return j;
        j = Next(j + 1, end);
      } else if (word == "IF") {
        ++depth;
      }
    }
    return std::string::npos;
  }
  // A condition of IF, ELSIF, WHILE, EXIT or CONTINUE WHEN, a CASE's selector or a function's
  // RETURN value is worked out in a block of its own: its error (or one a function it calls
  // gives back) is kept for the handlers, and the block's earlier work stays, where the
  // server's handled block would undo it.
  void GuardedExpression(size_t i, const std::string& w, size_t stop, size_t end) {
    const size_t from = Next(i + 1, end);
    if (from >= stop) return;
    size_t to = stop;
    if (w == "IF" || w == "ELSIF") to = BlockClauseWord(from, stop, "THEN");
    else if (w == "WHILE") to = BlockClauseWord(from, stop, "LOOP");
    else if (w == "EXIT" || w == "CONTINUE") to = BlockClauseWord(from, stop, "WHEN");
    else if (w == "CASE") to = WordAt(from) == "WHEN" ? from : BlockClauseWord(from, stop, "WHEN");
    else if (w != "RETURN" || unitResult_.empty()) return;
    if (to >= stop && w != "RETURN") return;
    const size_t value = w == "EXIT" || w == "CONTINUE" ? Next(to + 1, end) : from;
    if (value >= stop || (w == "CASE" && to == from)) return;
    const size_t valueEnd = w == "EXIT" || w == "CONTINUE" ? stop : to;
    bool calls = false;
    for (size_t j = value; j < valueEnd && !calls; j = Next(j + 1, end))
      calls = Is(j, SqlToken::Symbol, "(");
    DeclareGuard();
    const std::string target = w == "RETURN" ? "qoci_result" : "qoci_guard";
    if (w == "RETURN" && blockDeclarations_.find(" qoci_result ") == std::string::npos)
      blockDeclarations_ += " qoci_result " + unitResult_ + ";";
    // A CASE's selector is worked out once, into a record of whatever type it has.
    const std::string selector = "qoci_case_" + std::to_string(++caseSelectors_);
    if (w == "CASE") blockDeclarations_ += " " + selector + " record;";
    std::string text = "BEGIN " + std::string(calls ? DeferOn() : "") +
                       (w == "CASE" ? "SELECT (" + Captured(value, valueEnd) + ") AS v INTO " +
                                          selector
                                    : target + " := " + Captured(value, valueEnd)) +
                       "; " + (calls ? DeferredTaken("") : "") + KeptHandlers() + " END; ";
    if (w == "IF") {
      replaced_[i] = {to, text + "IF qoci_guard "};
    } else if (w == "ELSIF") {
      const size_t close = EndOfIf(i, end);
      if (close == std::string::npos) return;
      replaced_[i] = {to, "ELSE " + text + "IF qoci_guard "};
      before_[close] += "END IF; ";
    } else if (w == "WHILE") {
      replaced_[i] = {to + 1, "LOOP " + text + "EXIT WHEN NOT coalesce(qoci_guard, false); "};
    } else if (w == "EXIT" || w == "CONTINUE") {
      replaced_[i] = {stop, text + w + " " + Captured(from, to) + " WHEN qoci_guard"};
    } else if (w == "RETURN") {
      replaced_[i] = {stop, text + "RETURN qoci_result"};
    } else {
      replaced_[i] = {to, text + "CASE " + selector + ".v "};
    }
  }
  // The handlers of a statement run in a block of its own: the error is kept and the block
  // with handlers left.
  std::string KeptHandlers() {
    std::string tail;
    // The server has one condition for ORA-02291 and ORA-02292: the one Oracle gives, from the
    // server's message, is kept for handlers that tell them apart.
    const std::string conditions = KeptConditions();
    tail += " EXCEPTION";
    if (conditions.find("'" + OracleCondition(2291) + "'") != std::string::npos ||
        conditions.find("'" + OracleCondition(2292) + "'") != std::string::npos)
      tail += " WHEN foreign_key_violation THEN BEGIN PERFORM qoci.raise_foreign_key(SQLERRM); "
              "EXCEPTION WHEN OTHERS THEN " + KeepError() + " END; " + KeepingExit() + ";";
    if (!conditions.empty())
      tail += " WHEN " + conditions + " THEN " + KeepError() + " " + KeepingExit() + ";";
    // A procedure's error that nothing in it handles goes on as it is unless its caller takes
    // it back.
    bool unit = false;
    for (const KeepBlock& b : keep_) unit = unit || (b.active && b.section == std::string::npos);
    if (unit && conditions != "OTHERS")
      tail += " WHEN OTHERS THEN IF NOT qoci_defer THEN RAISE; END IF; " + KeepError() +
              " IF coalesce(qoci_err_hint, '') NOT LIKE '" + kFramesMark +
              "%' THEN qoci_err_hint := '" + kFramesMark +
              "' || pg_catalog.chr(10) || qoci_err_context; END IF; " + KeepingExit() + ";";
    return tail;
  }
  // The error being handled, kept to be raised again where the handlers run.
  static std::string KeepError() {
    return "GET STACKED DIAGNOSTICS qoci_err_state = RETURNED_SQLSTATE, qoci_err_text = "
           "MESSAGE_TEXT, qoci_err_detail = PG_EXCEPTION_DETAIL, qoci_err_hint = "
           "PG_EXCEPTION_HINT, qoci_err_column = COLUMN_NAME, qoci_err_constraint = "
           "CONSTRAINT_NAME, qoci_err_type = PG_DATATYPE_NAME, qoci_err_table = TABLE_NAME, "
           "qoci_err_schema = SCHEMA_NAME, qoci_err_context = PG_EXCEPTION_CONTEXT;";
  }
  static std::string KeptErrorRaised() {
    return "RAISE EXCEPTION USING ERRCODE = qoci_err_state, MESSAGE = qoci_err_text, DETAIL = "
           "qoci_err_detail, HINT = qoci_err_hint, COLUMN = qoci_err_column, CONSTRAINT = "
           "qoci_err_constraint, DATATYPE = qoci_err_type, TABLE = qoci_err_table, SCHEMA = "
           "qoci_err_schema";
  }
  // Marks the error and leaves the innermost block that reads its statements.
  std::string KeepingExit() const {
    for (auto b = keep_.rbegin(); b != keep_.rend(); ++b)
      if (b->active)
        return "qoci_kept_" + std::to_string(b->n) + " := true; EXIT qoci_keep_" +
               std::to_string(b->n);
    return "";
  }
  bool pivotTableAsked_ = false;  // a table's PIVOT: its columns are asked for
  bool recursiveWith_ = false;    // the statement has a recursive WITH
  // Text to write after the token of the key (the ON of OUTER APPLY, USING of NATURAL JOIN).
  std::map<size_t, std::string> after_;
};

// The length of a "$tag$" opening at i, or 0.
size_t DollarTag(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
  if (j < s.size() && s[j] == '$' &&
      (j == i + 1 || !std::isdigit(static_cast<unsigned char>(s[i + 1]))))
    return j - i + 1;
  return 0;
}

// A trailing ';' ends an Oracle statement but would make two for PostgreSQL.
void DropTrailingSemicolons(const std::string& text, std::vector<SqlToken>& tokens) {
  while (!tokens.empty() && (tokens.back().kind == SqlToken::Space ||
                             (tokens.back().kind == SqlToken::Symbol &&
                              text.compare(tokens.back().begin, 1, ";") == 0)))
    tokens.pop_back();
}

// DROP TABLE name [CASCADE CONSTRAINTS] PURGE: the server keeps no recycle bin to pass by, so
// the table goes as without the word.
void DropPurgeWord(const std::string& text, std::vector<SqlToken>& tokens) {
  std::vector<size_t> words;
  for (size_t i = 0; i < tokens.size(); ++i)
    if (tokens[i].kind != SqlToken::Space && tokens[i].kind != SqlToken::Comment) words.push_back(i);
  auto word = [&](size_t k) {
    return k < words.size() && tokens[words[k]].kind == SqlToken::Word
               ? UpperAscii(text.substr(tokens[words[k]].begin,
                                        tokens[words[k]].end - tokens[words[k]].begin))
               : std::string();
  };
  if (words.size() < 4 || word(0) != "DROP" || word(1) != "TABLE" ||
      word(words.size() - 1) != "PURGE")
    return;
  tokens.resize(words.back());
  DropTrailingSemicolons(text, tokens);
}

// The '(' that opens a level deeper than kMaxNesting, or npos.
size_t TooDeep(const std::string& text, const std::vector<SqlToken>& tokens) {
  int depth = 0;
  for (const SqlToken& tk : tokens) {
    if (tk.kind != SqlToken::Symbol) continue;
    if (text[tk.begin] == '(' && ++depth > kMaxNesting) return tk.begin;
    if (text[tk.begin] == ')' && depth > 0) --depth;
  }
  return std::string::npos;
}

size_t Utf8Chars(const std::string& s, size_t bytes) {
  size_t n = 0;
  for (size_t i = 0; i < bytes && i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

bool TokenizeSql(const std::string& s, std::vector<SqlToken>& out, size_t& bad) {
  out.clear();
  size_t i = 0;
  const size_t n = s.size();
  auto push = [&](SqlToken::Kind k, size_t b) { out.push_back({k, b, i}); };
  while (i < n) {
    const size_t b = i;
    const auto c = static_cast<unsigned char>(s[i]);
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
      push(SqlToken::Space, b);
    } else if (s.compare(i, 2, "--") == 0) {
      i = s.find('\n', i);
      i = i == std::string::npos ? n : i + 1;
      push(SqlToken::Comment, b);
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      if (i == std::string::npos) return bad = b, false;
      i += 2;
      push(SqlToken::Comment, b);
    } else if (c == '\'' || c == '"') {
      for (++i;; ++i) {
        if (i >= n) return bad = b, false;
        if (s[i] == static_cast<char>(c)) {
          if (i + 1 < n && s[i + 1] == static_cast<char>(c)) {
            ++i;
            continue;
          }
          ++i;
          break;
        }
      }
      push(c == '\'' ? SqlToken::String : SqlToken::QuotedName, b);
    } else if (c == '$' && DollarTag(s, i) != 0) {
      // PostgreSQL's dollar quoting, as routine bodies written for this server use it.
      const std::string tag = s.substr(i, DollarTag(s, i));
      i = s.find(tag, i + tag.size());
      if (i == std::string::npos) return bad = b, false;
      i += tag.size();
      push(SqlToken::String, b);
    } else if (c == ':' && i + 1 < n && (b == 0 || s[b - 1] != ':') &&
               (NameChar(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '"')) {
      ++i;
      if (s[i] == '"') {
        const size_t q = s.find('"', i + 1);
        if (q == std::string::npos) return bad = b, false;
        i = q + 1;
      } else {
        while (i < n && NameChar(static_cast<unsigned char>(s[i]))) ++i;
      }
      push(SqlToken::Placeholder, b);
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(s[i + 1]))) {
      // "1..n" is a range of PL/SQL: the number ends before its "..".
      while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) ||
                       (s[i] == '.' && (i + 1 >= n || s[i + 1] != '.'))))
        ++i;
      if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n &&
          (std::isdigit(s[i + 1]) ||
           ((s[i + 1] == '+' || s[i + 1] == '-') && i + 2 < n && std::isdigit(s[i + 2])))) {
        i += 2;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
      }
      push(SqlToken::Number, b);
    } else if ((c == 'q' || c == 'Q') && i + 2 < n && s[i + 1] == '\'' &&
               !std::isspace(static_cast<unsigned char>(s[i + 2]))) {
      // q'[…]': the text runs to the delimiter's partner before a quote.
      const char open = s[i + 2];
      const char close = open == '[' ? ']' : open == '{' ? '}' : open == '<' ? '>'
                         : open == '(' ? ')' : open;
      const size_t stop = s.find(std::string(1, close) + "'", i + 3);
      if (stop == std::string::npos) return bad = b, false;
      i = stop + 2;
      push(SqlToken::String, b);
    } else if (NameStart(c)) {
      while (i < n && NameChar(static_cast<unsigned char>(s[i]))) ++i;
      push(SqlToken::Word, b);
    } else {
      static const char* const kTwo[] = {"||", ":=", "<=", ">=", "<>", "!=", "=>", "^=", ".."};
      ++i;
      for (const char* two : kTwo)
        if (s.compare(b, 2, two) == 0) i = b + 2;
      push(SqlToken::Symbol, b);
    }
  }
  return true;
}

// The text with each unquoted name that has # inside quoted in upper case, into out; false
// where there is none.
static bool QuoteHashNames(const std::string& text, const std::vector<SqlToken>& tokens,
                           std::string& out) {
  size_t copied = 0;
  for (const SqlToken& tk : tokens) {
    if (tk.kind != SqlToken::Word) continue;
    const std::string word = text.substr(tk.begin, tk.end - tk.begin);
    if (word.find('#') == std::string::npos) continue;
    out += text.substr(copied, tk.begin - copied) + Quote(UpperAscii(word), '"');
    copied = tk.end;
  }
  if (copied == 0) return false;
  out += text.substr(copied);
  return true;
}

namespace {

// "CREATE USER", "ALTER USER" or "DROP USER" for a statement of that kind, else empty.
std::string UserStatement(const std::string& text, const std::vector<SqlToken>& tokens) {
  std::vector<std::string> words;
  for (const SqlToken& tk : tokens) {
    if (tk.kind == SqlToken::Space || tk.kind == SqlToken::Comment) continue;
    if (tk.kind != SqlToken::Word) break;
    words.push_back(UpperAscii(text.substr(tk.begin, tk.end - tk.begin)));
    if (words.size() == 2) break;
  }
  if (words.size() == 2 && words[1] == "USER" &&
      (words[0] == "CREATE" || words[0] == "ALTER" || words[0] == "DROP"))
    return words[0] + " USER";
  return {};
}

}  // namespace

bool RewriteSql(const std::string& text, RewrittenSql& out, SqlRewriteError& error,
                const ClobColumns* clobs, const TableColumns* natural) {
  out = RewrittenSql{};
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(text, tokens, bad)) {
    error = {text[bad] == '\''  ? 1756
             : text[bad] == '"' ? 1740
                                : 1742,
             text[bad] == '\''  ? "quoted string not properly terminated"
             : text[bad] == '"' ? "missing double quote in identifier"
                                : "comment not terminated properly",
             bad};
    return false;
  }
  if (OracleSyntaxError(text, tokens, error)) return false;
  DropTrailingSemicolons(text, tokens);
  DropPurgeWord(text, tokens);
  if (const size_t at = TooDeep(text, tokens); at != std::string::npos) {
    error = {kOraInvalidSqlCode, "invalid SQL statement: the statement is nested too deeply", at};
    return false;
  }
  // A name with # inside (EMP#) is no name to the server unless quoted: such names go as the
  // quoted upper-case names Oracle takes them for.
  std::string hashed;
  const bool hashNames = QuoteHashNames(text, tokens, hashed);
  const std::string& source = hashNames ? hashed : text;
  if (hashNames) {
    if (!TokenizeSql(source, tokens, bad)) {
      error = {kOraInvalidSqlCode, "invalid SQL statement", 0};
      return false;
    }
    DropTrailingSemicolons(source, tokens);
  }
  if (RewriteSessionSql(source, tokens, out)) return true;
  // A block's own procedures and functions become routines of the session.
  if (LiftedBlock lifted; LiftSubprograms(source, tokens, lifted, error))
    return RewriteLiftedBlock(lifted, out, error, clobs, natural);
  else if (error.code != 0)
    return false;
  // Accounts are roles of the server: what the forms above do not cover is said to be missing,
  // where USER would be read as the function.
  if (const std::string kind = UserStatement(source, tokens); !kind.empty()) {
    error = {3001, "unimplemented feature: " + kind, 0};
    return false;
  }
  // Oracle names a query's expressions by the text the caller wrote.
  std::vector<std::string> selectNames = OracleSelectNames(source, tokens);
  std::vector<std::pair<int, int>> selectIntervals = OracleSelectIntervals(source, tokens);
  // Outer joins, hierarchies and ROWNUM of grouped queries are restated first; the rewrite then
  // reads the new text.
  // A SELECT with an empty list (SELECT FROM …) is checked there too.
  bool reshape = false;
  std::string last;
  size_t significant = 0;
  for (size_t i = 0; i < tokens.size() && !reshape; ++i) {
    if (tokens[i].kind == SqlToken::Space || tokens[i].kind == SqlToken::Comment) continue;
    ++significant;
    const std::string w = tokens[i].kind == SqlToken::Word
                              ? UpperAscii(source.substr(tokens[i].begin, tokens[i].end - tokens[i].begin))
                              : std::string();
    reshape = w == "CONNECT" || w == "ROWNUM" || (last == "SELECT" && w == "FROM") ||
              w == "GROUP_ID" || ((w == "DELETE" || w == "UPDATE" || w == "INSERT") && significant == 1) ||
              (tokens[i].kind == SqlToken::Symbol && source[tokens[i].begin] == '+');
    last = w;
  }
  std::string shaped = source;
  bool changed = false;
  if (reshape && !ReshapeQueries(shaped, changed, error)) return false;
  if (RestateCheckedConversions(shaped)) changed = true;
  if (changed) {
    if (!TokenizeSql(shaped, tokens, bad)) {
      error = {kOraInvalidSqlCode, "invalid SQL statement", 0};
      return false;
    }
    DropTrailingSemicolons(shaped, tokens);
  }
  Rewriter rw(shaped, tokens, out, clobs, natural);
  if (!rw.Run(error)) return false;
  out.selectNames = std::move(selectNames);
  out.selectIntervals = std::move(selectIntervals);
  // The new text's offsets mean nothing in the caller's: errors point at its start.
  if (changed || hashNames) out.origin.assign(1, {0, 0});
  const std::string kept = KeepWrittenTexts(shaped, tokens);
  if (!kept.empty()) out.afterwards = out.afterwards.empty() ? kept : kept + "; " + out.afterwards;
  return true;
}

bool RewrittenSql::IsNullTest(size_t k) const {
  return std::find(nullTests.begin(), nullTests.end(), k) != nullTests.end();
}

std::vector<std::string> RewrittenSql::BindNames() const {
  std::vector<std::string> unique;
  for (const std::string& name : names)
    if (std::find(unique.begin(), unique.end(), name) == unique.end()) unique.push_back(name);
  return unique;
}

size_t RewrittenSql::OriginalOffset(const std::string& caller, int serverPosition) const {
  // The server counts characters from 1.
  size_t byte = 0;
  for (int chars = 1; byte < sql.size() && chars < serverPosition; ++chars) {
    ++byte;
    while (byte < sql.size() && (static_cast<unsigned char>(sql[byte]) & 0xC0) == 0x80) ++byte;
  }
  auto it = std::upper_bound(origin.begin(), origin.end(), std::make_pair(byte, size_t(-1)));
  if (it == origin.begin()) return 0;
  --it;
  size_t orig = it->second + (byte - it->first);
  const auto next = it + 1;
  if (next != origin.end() && orig > next->second) orig = it->second;
  return Utf8Chars(caller, std::min(orig, caller.size()));
}

std::string OracleName(const std::string& pgName) {
  bool lower = false, upper = false;
  for (unsigned char c : pgName) {
    lower = lower || std::islower(c);
    upper = upper || std::isupper(c);
  }
  if (!upper) return UpperAscii(pgName);
  // a quoted name of lower-case letters, which the server keeps in upper case
  return lower ? pgName : LowerAscii(pgName);
}

std::string PlaceBindValues(std::string body, const std::vector<std::string>& types,
                            size_t binds) {
  for (size_t k = 0; k < binds; ++k) {
    const std::string mark = kBindValueMark + std::to_string(k + 1) + "(";
    const std::string value = k < types.size() && types[k] == "varchar" ? "qoci.ora_text(" : "(";
    for (size_t at = body.find(mark); at != std::string::npos; at = body.find(mark, at))
      body.replace(at, mark.size(), value);
  }
  return body;
}

}  // namespace qoci
