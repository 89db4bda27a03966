// "(+)" joins and CONNECT BY restated on tokens, one query block at a time: the block is
// written anew from the texts of its own parts, and the statement is read again until no block
// needs it.
#include "platform/oci/translate/queries_joins_hierarchies.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

constexpr int kInvalidSql = 900;
constexpr int kMissingExpressionCode = 936;
constexpr int kUnimplemented = 3001;
// Columns the query computes for itself: the statement does not show them.
const std::string kHidden = kHiddenColumnPrefix;

class Shaper {
 public:
  explicit Shaper(const std::string& text) : s_(text) {}

  // Tokenizes; false when the text cannot be followed (the rewrite reports that itself).
  bool Load() {
    std::vector<SqlToken> all;
    size_t bad = 0;
    if (!TokenizeSql(s_, all, bad)) return false;
    for (const SqlToken& tk : all)
      if (tk.kind != SqlToken::Space && tk.kind != SqlToken::Comment) t_.push_back(tk);
    return true;
  }

  // A SELECT whose list is empty (SELECT FROM …), which the server would run with no columns.
  bool EmptySelectList() {
    for (size_t i = 0; i + 1 < t_.size(); ++i) {
      const std::string next = Up(i + 1);
      if (Up(i) == "SELECT" && next == "FROM")
        return Fail(kMissingExpressionCode, "missing expression", i + 1), true;
    }
    return false;
  }

  // The first block that needs restating, or false when none does.
  bool FindBlock(size_t& begin, size_t& end, bool& hierarchy, bool& rownum) {
    rownum = false;
    groupIdHaving_ = false;
    rownumBranch_ = false;
    // The innermost block around i, when the test says it needs restating.
    const auto block = [&](size_t i, bool (Shaper::*needs)(size_t, size_t, size_t) const) {
      for (size_t b = i + 1; b-- > 0;) {
        if (Up(b) != "SELECT") continue;
        const size_t e = BlockEnd(b);
        if (e <= i) continue;
        if (!(this->*needs)(b, e, i)) return false;
        begin = b;
        end = e;
        hierarchy = false;
        return true;
      }
      return false;
    };
    for (size_t i = 0; i < t_.size(); ++i) {
      if (Up(i) == "GROUP_ID" && Sym(i + 1, "(")) {
        if (block(i, &Shaper::GroupIdInHaving)) return groupIdHaving_ = true;
        continue;
      }
      if (Up(i) == "ROWNUM" && !Sym(i + 1, ".") && !(i > 0 && Sym(i - 1, "."))) {
        if (block(i, &Shaper::RownumInSetOperand)) return rownumBranch_ = true;
        if (block(i, &Shaper::NumbersBeforeGrouping)) return rownum = true;
        continue;
      }
      const bool plus = PlusAt(i);
      const bool connect = Up(i) == "CONNECT" && Up(i + 1) == "BY";
      if (!plus && !connect) continue;
      // The innermost SELECT whose block holds the token.
      for (size_t b = i + 1; b-- > 0;) {
        if (Up(b) != "SELECT") continue;
        const size_t e = BlockEnd(b);
        if (e > i) {
          begin = b;
          end = e;
          hierarchy = connect;
          return true;
        }
      }
      error_ = {kInvalidSql,
                plus ? "invalid SQL statement: the (+) outer join stands outside a query"
                     : "invalid SQL statement: CONNECT BY stands outside a query",
                t_[i].begin};
      return false;
    }
    return false;
  }

  // The block [b, e) is an operand of UNION, INTERSECT or MINUS, whose columns a hidden one
  // would change.
  bool SetOperand(size_t b, size_t e) const {
    static const std::set<std::string> kSetWords = {"UNION", "ALL", "INTERSECT", "MINUS",
                                                    "EXCEPT"};
    return (b > 0 && kSetWords.count(Up(b - 1)) != 0) || kSetWords.count(Up(e)) != 0;
  }
  // GROUP_ID() at i in the HAVING of the block [b, e), in any test but the conditions
  // "GROUP_ID() = 0" joined by AND to the others, which the rewrite keeps as GROUP BY DISTINCT.
  bool GroupIdInHaving(size_t b, size_t e, size_t i) const {
    if (SetOperand(b, e)) return false;
    const auto at = Clauses(b, e);
    if (at.count("HAVING") == 0 || at.count("FROM") == 0 || at.count("GROUP") == 0) return false;
    const size_t having = at.at("HAVING"), havingEnd = ClauseEnd(at, having);
    if (i < having || i >= havingEnd) return false;
    for (const auto& [cb, ce] : Split(having + 1, havingEnd, "AND")) {
      bool named = false;
      for (size_t j = cb; j < ce; ++j) named = named || Up(j) == "GROUP_ID";
      const bool zero = ce == cb + 5 && Up(cb) == "GROUP_ID" && Sym(cb + 1, "(") &&
                        Sym(cb + 2, ")") && Sym(cb + 3, "=") && Raw(cb + 4) == "0";
      if (named && !zero) return true;
    }
    return false;
  }
  bool GroupIdHaving() const { return groupIdHaving_; }
  bool RownumBranch() const { return rownumBranch_; }
  // ROWNUM at i in the WHERE of the block [b, e), an operand of a set operator: it numbers
  // that operand's rows only.
  bool RownumInSetOperand(size_t b, size_t e, size_t i) const {
    if (!SetOperand(b, e)) return false;
    const auto at = Clauses(b, e);
    if (at.count("WHERE") == 0 || at.count("CONNECT") != 0) return false;
    const size_t where = at.at("WHERE");
    if (i < where || i >= ClauseEnd(at, where)) return false;
    int depth = 0;
    for (size_t j = where; j < i; ++j) depth += Sym(j, "(") ? 1 : Sym(j, ")") ? -1 : 0;
    return depth == 0;
  }
  // The operand [b, e) in parentheses of its own, where its ROWNUM limits it alone; the ORDER
  // BY and the row limit of the last operand are the whole set's and stay outside.
  std::string OperandInParentheses(size_t b, size_t e) const {
    size_t cut = e;
    int depth = 0;
    for (size_t j = b; j < e && cut == e; ++j) {
      depth += Sym(j, "(") ? 1 : Sym(j, ")") ? -1 : 0;
      if (depth == 0 && ((Up(j) == "ORDER" && Up(j + 1) == "BY") || Up(j) == "FETCH" ||
                         Up(j) == "OFFSET"))
        cut = j;
    }
    return "(" + Span(b, cut) + ")" + (cut < e ? " " + Span(cut, e) : std::string());
  }
  // The grouped block [b, e) whose HAVING tests GROUP_ID(): the groups with the test's outcome
  // in a column of their own, filtered outside, where GROUP_ID() may be computed.
  std::string HavingGroupId(size_t b, size_t e) const {
    const auto at = Clauses(b, e);
    const size_t from = at.at("FROM"), having = at.at("HAVING");
    const size_t havingEnd = ClauseEnd(at, having);
    return "SELECT * FROM (" + Span(b, from) + ", CASE WHEN " + Span(having + 1, havingEnd) +
           " THEN 1 END " + kHidden + "kept " + Span(from, having) + " " + Span(havingEnd, e) +
           ") qoci_g WHERE " + kHidden + "kept = 1";
  }
  // The block [b, e) whose ROWNUM numbers the rows of a join or an inline view before its
  // ORDER BY sorts them: the limited rows in a query of their own, carrying what ORDER BY sorts
  // by in hidden columns, sorted outside. Empty when the block is not of that shape.
  std::string RownumBeforeSort(size_t b, size_t e) const {
    if (SetOperand(b, e)) return {};
    const auto at = Clauses(b, e);
    if (at.count("ORDER") == 0 || at.count("FOR") != 0 || at.count("FROM") == 0) return {};
    const size_t from = at.at("FROM"), order = at.at("ORDER");
    if (Up(order + 1) != "BY") return {};
    size_t list = b + 1;
    if (Up(list) == "ALL") ++list;
    std::set<std::string> names;
    for (const auto& [ib, ie] : Split(list, from, ",")) {
      if (ib >= ie || (ie - ib == 1 && Sym(ib, "*"))) return {};
      if (Name(ie - 1) && !(ie - ib > 1 && Sym(ie - 2, "."))) names.insert(Key(ie - 1));
      else if (Name(ie - 1) && ie - ib == 3) names.insert(Key(ie - 1));
    }
    std::string hidden, sorted;
    int k = 0;
    for (const auto& [ib, ie] : Split(order + 2, e, ",")) {
      size_t xe = ie;
      if (xe > ib + 2 && Up(xe - 2) == "NULLS" && (Up(xe - 1) == "FIRST" || Up(xe - 1) == "LAST"))
        xe -= 2;
      if (xe > ib + 1 && (Up(xe - 1) == "ASC" || Up(xe - 1) == "DESC")) --xe;
      if (xe <= ib) return {};
      const std::string how = xe < ie ? " " + Span(xe, ie) : std::string();
      sorted += sorted.empty() ? "" : ", ";
      if (xe == ib + 1 && (t_[ib].kind == SqlToken::Number ||
                           (Name(ib) && names.count(Key(ib)) != 0))) {
        sorted += Raw(ib) + how;
        continue;
      }
      const std::string column = kHidden + "sort" + std::to_string(++k);
      hidden += ", " + Span(ib, xe) + " " + column;
      sorted += column + how;
    }
    return "SELECT * FROM (" + Span(b, from) + hidden + " " + Span(from, order) +
           ") qoci_l ORDER BY " + sorted;
  }

  // DELETE without FROM gets its FROM. DELETE [FROM] and UPDATE of an inline view of one
  // table's rows, (SELECT * or columns FROM table [alias] [WHERE c]) [alias], are of the table
  // itself, the view's condition joined to the statement's; another view is refused. The new
  // text, or empty when the statement is none of these.
  std::string DmlOfView() {
    if (t_.size() > 3 && Up(0) == "INSERT" && Up(1) == "INTO" && Sym(2, "(") && Up(3) == "SELECT")
      return InsertIntoView();
    if (t_.size() < 2 || (Up(0) != "DELETE" && Up(0) != "UPDATE")) return {};
    const bool erase = Up(0) == "DELETE";
    const size_t j = erase && Up(1) == "FROM" ? 2 : 1;
    if (!(Sym(j, "(") && Up(j + 1) == "SELECT")) {
      if (erase && j == 1 && Name(1)) return "DELETE FROM " + s_.substr(t_[1].begin);
      return {};
    }
    const size_t close = Close(j);
    if (close >= t_.size()) return {};  // the rewrite tells what is missing
    const std::string refused =
        std::string("unimplemented feature: ") + (erase ? "DELETE" : "UPDATE") +
        " of an inline view of anything but one table's rows";
    const auto at = Clauses(j + 1, close);
    for (const auto& entry : at)
      if (entry.first != "FROM" && entry.first != "WHERE" && entry.first != "END")
        return Fail(kUnimplemented, refused, j), "";
    if (at.count("FROM") == 0 || Up(j + 2) == "DISTINCT" || Up(j + 2) == "UNIQUE")
      return Fail(kUnimplemented, refused, j), "";
    const size_t from = at.at("FROM"), alias = OneTable(at);
    // A view of a join: the change goes to its key-preserved table, as the catalog tells.
    std::vector<std::string> joined;
    if (alias == 0 && JoinAliases(from + 1, ClauseEnd(at, from), joined)) return {};
    if (alias == 0) return Fail(kUnimplemented, refused, j), "";
    const bool star = from == j + 3 && Sym(j + 2, "*");
    for (const auto& [ib, ie] : Split(j + 2, from, ","))
      if (!star && !(ie == ib + 1 && Name(ib)) && !(ie == ib + 3 && Name(ib) && Sym(ib + 1, ".") &&
                                                  Name(ib + 2)))
        return Fail(kUnimplemented, refused, j), "";
    const size_t tableLast = Name(from + 1) && Sym(from + 2, ".") ? from + 3 : from + 1;
    const std::string inner = alias != tableLast ? Key(alias) : std::string();
    size_t rest = close + 1;
    static const std::set<std::string> kAfter = {"WHERE", "SET", "RETURNING", "RETURN", "LOG"};
    std::string outer;
    if (Name(rest) && kAfter.count(Up(rest)) == 0) outer = Raw(rest++);
    // the view's condition, its alias's columns under the statement's alias
    std::string condition;
    if (at.count("WHERE") != 0) {
      const size_t w = at.at("WHERE");
      size_t piece = w + 1;
      for (size_t k = w + 1; k < close; ++k) {
        if (inner.empty() || outer.empty() || !Name(k) || Key(k) != inner || !Sym(k + 1, "."))
          continue;
        condition += Span(piece, k) + " " + outer;
        piece = k + 1;
      }
      condition += Span(piece, close);
    }
    std::string out = std::string(erase ? "DELETE FROM " : "UPDATE ") + Span(from + 1, tableLast + 1) +
                      " " + (!outer.empty() ? outer : inner) + " ";
    if (condition.empty()) return out + s_.substr(TextBegin(rest));
    // WHERE of the statement, at its own level: the view's condition goes before it
    size_t where = t_.size(), returning = t_.size();
    int depth = 0;
    for (size_t k = rest; k < t_.size(); ++k) {
      depth += Sym(k, "(") ? 1 : Sym(k, ")") ? -1 : 0;
      if (depth != 0) continue;
      if (Up(k) == "WHERE" && where == t_.size()) where = k;
      if ((Up(k) == "RETURNING" || Up(k) == "RETURN" || Up(k) == "LOG") && returning == t_.size())
        returning = k;
    }
    if (where < returning)
      return out + Span(rest, where) + " WHERE (" + condition + ") AND (" +
             Span(where + 1, returning) + ") " + s_.substr(TextBegin(returning));
    return out + Span(rest, returning) + " WHERE " + condition + " " +
           s_.substr(TextBegin(returning));
  }

  // INSERT INTO (SELECT * or columns FROM table [alias] [WHERE c] [WITH CHECK OPTION]) [alias]
  // …: into the table, the columns the view names; the view's condition does not bound the rows
  // it takes unless WITH CHECK OPTION asks it to, when each row inserted is checked (ORA-01402).
  std::string InsertIntoView() {
    const size_t close = Close(2);
    if (close >= t_.size()) return {};
    const std::string refused =
        "unimplemented feature: INSERT into an inline view of anything but one table's columns";
    const auto at = Clauses(3, close);
    for (const auto& entry : at)
      if (entry.first != "FROM" && entry.first != "WHERE" && entry.first != "END")
        return Fail(kUnimplemented, refused, 2), "";
    size_t checked = close;
    for (size_t k = 3; k < close; ++k) {
      if (Up(k) == "WITH" && Up(k + 1) == "CHECK" && Up(k + 2) == "OPTION" && k + 3 == close) {
        checked = k;
        break;
      }
      if (Up(k) == "WITH" && (Up(k + 1) == "CHECK" || Up(k + 1) == "READ"))
        return Fail(kUnimplemented, "unimplemented feature: INSERT into an inline view WITH " +
                                        Up(k + 1) + " OPTION", k), "";
    }
    if (at.count("FROM") == 0 || OneTable(at) == 0) return Fail(kUnimplemented, refused, 2), "";
    const size_t from = at.at("FROM");
    const size_t tableLast = Name(from + 1) && Sym(from + 2, ".") ? from + 3 : from + 1;
    // The row must be one the view shows: its condition holds of the row as inserted, which
    // the table's own name or the view's alias for it reads.
    std::string check, alias;
    if (checked < close) {
      for (size_t k = close + 1; k < t_.size(); ++k)
        if (Up(k) == "RETURNING" || Up(k) == "RETURN" || Up(k) == "LOG")
          return Fail(kUnimplemented, "unimplemented feature: INSERT into an inline view WITH "
                                      "CHECK OPTION and " + Up(k), k), "";
      const size_t where = at.count("WHERE") != 0 ? at.at("WHERE") : checked;
      if (where < checked) {
        check = " RETURNING qoci.check_option((" + Span(where + 1, checked) + "))";
        if (tableLast + 1 < where && Name(tableLast + 1)) alias = " AS " + Raw(tableLast + 1);
      }
    }
    std::string columns;
    if (!(from == 5 && Sym(4, "*"))) {
      for (const auto& [ib, ie] : Split(4, from, ",")) {
        if (ie == ib + 1 && Name(ib))
          columns += (columns.empty() ? "" : ", ") + Raw(ib);
        else if (ie == ib + 3 && Name(ib) && Sym(ib + 1, ".") && Name(ib + 2))
          columns += (columns.empty() ? "" : ", ") + Raw(ib + 2);
        else
          return Fail(kUnimplemented, refused, 2), "";
      }
    }
    size_t rest = close + 1;
    if (Name(rest) && Up(rest) != "VALUES" && Up(rest) != "SELECT" && Up(rest) != "WITH") ++rest;
    return "INSERT INTO " + Span(from + 1, tableLast + 1) + alias +
           (columns.empty() ? std::string(" ") : " (" + columns + ") ") +
           s_.substr(TextBegin(rest)) + check;
  }

  const SqlRewriteError& Error() const { return error_; }
  bool Failed() const { return !error_.text.empty(); }

  // ROWNUM at i in the WHERE of the block [b, e) that groups, aggregates or removes duplicates:
  // Oracle numbers the rows before it does any of that.
  bool NumbersBeforeGrouping(size_t b, size_t e, size_t i) const {
    const auto at = Clauses(b, e);
    if (at.count("WHERE") == 0 || at.count("FROM") == 0 || at.count("CONNECT") != 0) return false;
    const size_t where = at.at("WHERE");
    if (i < where || i >= ClauseEnd(at, where)) return false;
    int depth = 0;
    for (size_t j = where; j < i; ++j) depth += Sym(j, "(") ? 1 : Sym(j, ")") ? -1 : 0;
    if (depth != 0) return false;
    if (at.count("GROUP") != 0 || at.count("HAVING") != 0 || Up(b + 1) == "DISTINCT" ||
        Up(b + 1) == "UNIQUE")
      return true;
    // ORDER BY sorts the numbered rows: the one table's rows are limited in a query of their
    // own, under the table's alias, so that ORDER BY may name them as the query does; other
    // rows are limited before they are sorted by hidden columns.
    if (at.count("ORDER") != 0 && at.count("FOR") == 0 && OneTable(at)) return true;
    if (!RownumBeforeSort(b, e).empty() && !Grouped(b, at)) return true;
    static const std::set<std::string> kAggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX",
                                                      "LISTAGG"};
    depth = 0;
    for (size_t j = b + 1; j < at.at("FROM"); ++j) {
      depth += Sym(j, "(") ? 1 : Sym(j, ")") ? -1 : 0;
      if (depth == 0 && kAggregates.count(Up(j)) != 0 && Sym(j + 1, "(")) return true;
    }
    return false;
  }
  // The block [b, e) with the rows of its one table numbered and limited first, in a query of
  // their own; empty on failure.
  std::string RownumFirst(size_t b, size_t e);
  // The block from b groups, aggregates in its select list or removes duplicates.
  bool Grouped(size_t b, const std::map<std::string, size_t>& at) const {
    if (at.count("GROUP") != 0 || at.count("HAVING") != 0 || Up(b + 1) == "DISTINCT" ||
        Up(b + 1) == "UNIQUE")
      return true;
    static const std::set<std::string> kAggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX",
                                                      "LISTAGG"};
    int depth = 0;
    for (size_t j = b + 1; j < at.at("FROM"); ++j) {
      depth += Sym(j, "(") ? 1 : Sym(j, ")") ? -1 : 0;
      if (depth == 0 && kAggregates.count(Up(j)) != 0 && Sym(j + 1, "(")) return true;
    }
    return false;
  }
  // The FROM clause of a block's clauses names one table, [owner.]name [alias]: the alias's
  // position, or 0.
  size_t OneTable(const std::map<std::string, size_t>& at) const {
    const size_t from = at.at("FROM"), fromEnd = ClauseEnd(at, from);
    const size_t name = from + 1;
    size_t last = name;
    if (Name(name) && Sym(name + 1, ".") && Name(name + 2)) last = name + 2;
    size_t alias = last;
    if (last + 2 == fromEnd && Name(last + 1)) alias = last + 1;
    return Name(name) && alias + 1 == fromEnd && !Sym(last + 1, "(") ? alias : 0;
  }
  // The names of the FROM items [b, e), tables or inline views with their aliases, joined by
  // commas or by JOIN … ON; false for any other FROM (USING and NATURAL share columns).
  bool JoinAliases(size_t b, size_t e, std::vector<std::string>& aliases) const {
    static const std::set<std::string> kJoinWords = {"JOIN", "INNER", "LEFT", "RIGHT", "FULL",
                                                     "CROSS", "OUTER", "NATURAL"};
    for (size_t k = b; k < e;) {
      size_t last = k;
      if (Sym(k, "(")) {
        last = Close(k);
        if (last >= e) return false;
      } else if (Name(k)) {
        if (Sym(k + 1, ".") && Name(k + 2)) last = k + 2;
        if (Sym(last + 1, "(") || Sym(last + 1, "@")) return false;
      } else {
        return false;
      }
      size_t next = last + 1;
      std::string alias = Sym(k, "(") ? std::string() : Key(last);
      if (next < e && Name(next) && kJoinWords.count(Up(next)) == 0 && Up(next) != "ON" &&
          Up(next) != "USING")
        alias = Key(next++);
      if (alias.empty() || std::find(aliases.begin(), aliases.end(), alias) != aliases.end())
        return false;
      aliases.push_back(alias);
      if (next < e && Up(next) == "USING" && Sym(next + 1, "(")) next = Close(next + 1) + 1;
      if (next < e && Up(next) == "ON") {
        int depth = 0;
        for (++next; next < e; ++next) {
          depth += Sym(next, "(") ? 1 : Sym(next, ")") ? -1 : 0;
          if (depth == 0 && (Sym(next, ",") || kJoinWords.count(Up(next)) != 0)) break;
        }
      }
      if (next >= e) return true;
      if (Sym(next, ",")) {
        k = next + 1;
        continue;
      }
      while (next < e && kJoinWords.count(Up(next)) != 0 && Up(next) != "JOIN") ++next;
      if (Up(next) != "JOIN") return false;
      k = next + 1;
    }
    return false;
  }

  // The block [b, e) as an outer-join-free text; empty on failure.
  std::string OuterJoins(size_t b, size_t e);
  // The block [b, e) as a recursive query; empty on failure.
  std::string Hierarchy(size_t b, size_t e);

  size_t TextBegin(size_t i) const { return i < t_.size() ? t_[i].begin : s_.size(); }
  size_t TextEnd(size_t i) const { return t_[i].end; }

 private:
  std::string Up(size_t i) const {
    return i < t_.size() && t_[i].kind == SqlToken::Word
               ? UpperAscii(s_.substr(t_[i].begin, t_[i].end - t_[i].begin))
               : std::string();
  }
  std::string Raw(size_t i) const { return s_.substr(t_[i].begin, t_[i].end - t_[i].begin); }
  bool Sym(size_t i, const char* sym) const {
    return i < t_.size() && t_[i].kind == SqlToken::Symbol && Raw(i) == sym;
  }
  bool Name(size_t i) const {
    return i < t_.size() && (t_[i].kind == SqlToken::Word || t_[i].kind == SqlToken::QuotedName);
  }
  bool PlusAt(size_t i) const { return Sym(i, "(") && Sym(i + 1, "+") && Sym(i + 2, ")"); }
  // A name as Oracle compares it: unquoted upper-cased, quoted as written.
  std::string Key(size_t i) const {
    const std::string r = Raw(i);
    return t_[i].kind == SqlToken::QuotedName ? r.substr(1, r.size() - 2) : UpperAscii(r);
  }
  // The text of tokens [b, e), as written (comments between them included).
  std::string Span(size_t b, size_t e) const {
    if (b >= e) return {};
    return s_.substr(t_[b].begin, t_[e - 1].end - t_[b].begin);
  }
  // The text of [b, e) with every "(+)" left out.
  std::string SpanWithoutPlus(size_t b, size_t e) const {
    std::string out;
    size_t from = b;
    for (size_t i = b; i < e; ++i) {
      if (!PlusAt(i)) continue;
      out += Span(from, i) + " ";  // the word after (+) keeps its blank
      from = i + 3;
      i += 2;
    }
    return out + Span(from, e);
  }
  size_t Close(size_t open) const {
    int depth = 0;
    for (size_t j = open; j < t_.size(); ++j) {
      if (Sym(j, "(")) ++depth;
      if (Sym(j, ")") && --depth == 0) return j;
    }
    return t_.size();
  }

  // One past the last token of the block starting with SELECT at b.
  size_t BlockEnd(size_t b) const {
    int depth = 0;
    for (size_t j = b + 1; j < t_.size(); ++j) {
      if (Sym(j, "(")) ++depth;
      if (Sym(j, ")") && --depth < 0) return j;
      const std::string w = Up(j);
      if (depth == 0 && (Sym(j, ";") || w == "UNION" || w == "MINUS" || w == "INTERSECT" ||
                         w == "EXCEPT"))
        return j;
    }
    return t_.size();
  }

  // The block's clauses at its own level: keyword → position of the keyword.
  std::map<std::string, size_t> Clauses(size_t b, size_t e) const {
    std::map<std::string, size_t> at;
    int depth = 0;
    for (size_t j = b; j < e; ++j) {
      if (Sym(j, "(")) ++depth;
      if (Sym(j, ")")) --depth;
      if (depth != 0) continue;
      const std::string w = Up(j);
      const std::string next = Up(j + 1);
      std::string clause;
      if (w == "FROM" || w == "WHERE" || w == "HAVING") clause = w;
      if ((w == "GROUP" || w == "ORDER") && (next == "BY" || next == "SIBLINGS")) clause = w;
      if (w == "START" && next == "WITH") clause = w;
      if (w == "CONNECT" && next == "BY") clause = w;
      if (w == "FOR" && next == "UPDATE") clause = w;
      if (!clause.empty() && at.count(clause) == 0) at[clause] = j;
    }
    at["END"] = e;
    return at;
  }
  // Where the clause at position p ends: the next clause of the block.
  static size_t ClauseEnd(const std::map<std::string, size_t>& at, size_t p) {
    size_t end = at.at("END");
    for (const auto& [name, q] : at)
      if (q > p && q < end) end = q;
    return end;
  }

  // Splits [b, e) at its own-level separator word or symbol.
  std::vector<std::pair<size_t, size_t>> Split(size_t b, size_t e, const char* sep) const {
    std::vector<std::pair<size_t, size_t>> parts;
    int depth = 0;
    size_t from = b;
    bool between = false;
    for (size_t j = b; j < e; ++j) {
      if (Sym(j, "(")) ++depth;
      if (Sym(j, ")")) --depth;
      if (depth != 0) continue;
      if (Up(j) == "BETWEEN") between = true;
      const bool hit = std::string(sep) == "," ? Sym(j, ",") : Up(j) == sep;
      if (!hit) continue;
      if (between && std::string(sep) == "AND") {  // BETWEEN x AND y is one condition
        between = false;
        continue;
      }
      parts.emplace_back(from, j);
      from = j + 1;
    }
    parts.emplace_back(from, e);
    return parts;
  }

  // The names of the columns of the query from SELECT at b to e, as its select list gives them
  // (an alias, or a column's own name); false for * or an expression without an alias.
  bool ViewColumns(size_t b, size_t e, std::vector<size_t>& names) const {
    size_t list = b + 1;
    if (Up(list) == "DISTINCT" || Up(list) == "UNIQUE" || Up(list) == "ALL") ++list;
    const size_t from = Clauses(b, e).count("FROM") != 0 ? Clauses(b, e).at("FROM") : e;
    if (from >= e) return false;
    for (const auto& [ib, ie] : Split(list, from, ",")) {
      if (ib >= ie || !Name(ie - 1) || Up(ie - 1) == "END") return names.clear(), false;
      const bool alone = ie - ib == 1 || (ie - ib == 3 && Name(ib) && Sym(ib + 1, "."));
      const bool alias = ie - ib > 1 && !Sym(ie - 2, ".") &&
                         (Name(ie - 2) || Sym(ie - 2, ")") || t_[ie - 2].kind == SqlToken::String ||
                          t_[ie - 2].kind == SqlToken::Number);
      if (!alone && !alias) return names.clear(), false;
      names.push_back(ie - 1);
    }
    return !names.empty();
  }

  // The hierarchical block [b, e) over the inline view from+1 … last, which ViewColumns cannot
  // name, restated so that it can: its unnamed expressions under the names Oracle gives them,
  // or, for SELECT * of one table's rows, the table itself with the view's condition on the
  // roots and the children (which are then the view's rows). Empty when neither fits.
  std::string ViewRestated(size_t b, size_t e, size_t from, size_t last, size_t fromEnd) const {
    const size_t vb = from + 2, ve = last;
    const auto vat = Clauses(vb, ve);
    if (vat.count("FROM") == 0) return {};
    const size_t vfrom = vat.at("FROM");
    size_t list = vb + 1;
    if (Up(list) == "DISTINCT" || Up(list) == "UNIQUE" || Up(list) == "ALL") ++list;
    const auto items = Split(list, vfrom, ",");
    bool star = false;
    for (const auto& [ib, ie] : items)
      star = star || (ie == ib + 1 && Sym(ib, "*")) ||
             (ie == ib + 3 && Name(ib) && Sym(ib + 1, ".") && Sym(ib + 2, "*"));
    if (!star) {
      std::string out;
      size_t pos = TextBegin(b);
      for (const auto& [ib, ie] : items) {
        if (ib >= ie) return {};
        const bool alone = ie - ib == 1 || (ie - ib == 3 && Name(ib) && Sym(ib + 1, "."));
        const bool alias = ie - ib > 1 && Name(ie - 1) && Up(ie - 1) != "END" &&
                           !Sym(ie - 2, ".") &&
                           (Name(ie - 2) || Sym(ie - 2, ")") ||
                            t_[ie - 2].kind == SqlToken::String ||
                            t_[ie - 2].kind == SqlToken::Number);
        if ((alone && Name(ie - 1)) || alias) continue;
        // Oracle names an expression by its text, upper-cased, without blanks
        std::string name;
        for (char c : Span(ib, ie))
          if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '"') name += c;
        out += s_.substr(pos, TextEnd(ie - 1) - pos) + " \"" + UpperAscii(name) + "\"";
        pos = TextEnd(ie - 1);
      }
      return out + s_.substr(pos, TextEnd(e - 1) - pos);
    }
    // SELECT * FROM table [alias] [WHERE c]
    for (const auto& entry : vat)
      if (entry.first != "FROM" && entry.first != "WHERE" && entry.first != "END") return {};
    const size_t talias = OneTable(vat);
    if (items.size() != 1 || talias == 0) return {};
    const size_t tableLast = Name(vfrom + 1) && Sym(vfrom + 2, ".") ? vfrom + 3 : vfrom + 1;
    const std::string inner = talias != tableLast ? Key(talias) : std::string();
    const std::string outer = last + 1 < fromEnd ? Raw(last + 1) : std::string();
    std::string condition;
    if (vat.count("WHERE") != 0) {
      size_t piece = vat.at("WHERE") + 1;
      for (size_t k = piece; k < ve; ++k) {
        if (inner.empty() || outer.empty() || !Name(k) || Key(k) != inner || !Sym(k + 1, "."))
          continue;
        condition += Span(piece, k) + " " + outer;
        piece = k + 1;
      }
      condition += Span(piece, ve);
    }
    std::string out = Span(b, from + 1) + " " + Span(vfrom + 1, tableLast + 1) + " " +
                      (outer.empty() && !inner.empty() ? Raw(talias) : outer);
    const auto at = Clauses(b, e);
    std::vector<std::pair<size_t, std::string>> clauses;
    for (const auto& entry : at)
      if (entry.first != "FROM" && entry.first != "END") clauses.emplace_back(entry.second, entry.first);
    std::sort(clauses.begin(), clauses.end());
    for (const auto& [p, clause] : clauses) {
      const size_t pe = ClauseEnd(at, p);
      if (condition.empty()) {
        out += " " + Span(p, pe);
      } else if (clause == "START") {
        out += " START WITH (" + Span(p + 2, pe) + ") AND (" + condition + ")";
      } else if (clause == "CONNECT") {
        const size_t c = Up(p + 2) == "NOCYCLE" ? p + 3 : p + 2;
        if (at.count("START") == 0) out += " START WITH " + condition;
        out += " " + Span(p, c) + " (" + Span(c, pe) + ") AND (" + condition + ")";
      } else {
        out += " " + Span(p, pe);
      }
    }
    return out;
  }

  bool Fail(int code, const std::string& text, size_t at) {
    error_ = {code, text, TextBegin(at)};
    return false;
  }

  const std::string& s_;
  std::vector<SqlToken> t_;
  bool groupIdHaving_ = false;  // FindBlock's block tests GROUP_ID() in HAVING
  bool rownumBranch_ = false;   // FindBlock's block is an operand of a set operator with ROWNUM
  mutable SqlRewriteError error_{0, "", 0};
};

// One side of a comparison in an outer-join condition: the tables its columns name.
struct JoinSide {
  std::set<std::string> tables;
  bool plus = false;     // some column carries (+)
  bool allPlus = true;   // every column does
};

std::string Shaper::OuterJoins(size_t b, size_t e) {
  const std::string kRefused = "invalid SQL statement: the (+) outer join ";
  const auto at = Clauses(b, e);
  if (at.count("FROM") == 0) return Fail(kInvalidSql, kRefused + "needs a FROM clause", b), "";
  if (at.count("WHERE") == 0 || at.count("CONNECT") != 0)
    return Fail(kInvalidSql, kRefused + "stands outside the WHERE clause of a plain query", b), "";
  const size_t from = at.at("FROM"), where = at.at("WHERE");
  const size_t fromEnd = ClauseEnd(at, from), whereEnd = ClauseEnd(at, where);
  for (size_t j = b; j < e; ++j)
    if (PlusAt(j) && (j < where || j >= whereEnd))
      return Fail(kInvalidSql, kRefused + "stands outside the WHERE clause", j), "";

  // The tables: "name [alias]" or "(subquery) alias", by the name the columns use.
  struct Item {
    size_t b, e;
    std::string key;
  };
  std::vector<Item> items;
  for (auto [ib, ie] : Split(from + 1, fromEnd, ",")) {
    for (size_t j = ib; j < ie; ++j)
      if (Up(j) == "JOIN")
        return Fail(kInvalidSql, kRefused + "cannot be mixed with JOIN in one FROM clause", j), "";
    if (ib >= ie) return Fail(kInvalidSql, kRefused + "needs a table in every FROM item", ib), "";
    const size_t last = ie - 1;
    if (!Name(last)) return Fail(kInvalidSql, kRefused + "needs a name for every FROM item", ib), "";
    items.push_back({ib, ie, Key(last)});
  }
  auto itemOf = [&](const std::string& key) {
    for (size_t k = 0; k < items.size(); ++k)
      if (items[k].key == key) return static_cast<int>(k);
    return -1;
  };

  // The conditions: a conjunction whose (+) conditions compare columns of one optional table
  // with columns of one other table or with constants.
  // An OR in parentheses filters the joined rows unless it holds a (+) itself; an OR of the
  // WHERE itself has the (+) conditions in its operands.
  static const std::string kInOr = "outer join operator (+) not allowed in operand of OR or IN";
  int orDepth = 0;
  for (size_t j = where + 1; j < whereEnd; ++j) {
    if (Sym(j, "(") && !PlusAt(j)) ++orDepth;
    if (Sym(j, ")") && !(j >= 2 && PlusAt(j - 2))) --orDepth;
    if (Up(j) == "OR" && orDepth == 0) return Fail(1719, kInOr, j), "";
  }
  struct Cond {
    size_t b, e;
    int optional = -1, other = -1;  // item indexes; other -1: a constant
  };
  std::vector<Cond> conds;
  auto side = [&](size_t sb, size_t se, JoinSide& out) {
    static const std::set<std::string> kConstants = {"SYSDATE", "SYSTIMESTAMP", "USER", "NULL",
                                                     "DATE", "TIMESTAMP"};
    for (size_t j = sb; j < se; ++j) {
      if (Up(j) == "SELECT") return Fail(kInvalidSql, kRefused + "cannot compare with a subquery", j);
      if (!Name(j) || (j > sb && Sym(j - 1, "."))) continue;
      if (Sym(j + 1, ".") && Name(j + 2)) {
        if (Sym(j + 3, ".")) return Fail(kInvalidSql, kRefused + "needs table.column names", j);
        out.tables.insert(Key(j));
        const bool plus = PlusAt(j + 3);
        out.plus = out.plus || plus;
        out.allPlus = out.allPlus && plus;
        j += 2;
        continue;
      }
      if (Sym(j + 1, "(") && !PlusAt(j + 1)) continue;  // a function
      if (t_[j].kind == SqlToken::Word && kConstants.count(Up(j)) != 0) continue;
      return Fail(kInvalidSql, kRefused + "needs table.column names: " + Raw(j), j);
    }
    return true;
  };
  static const std::set<std::string> kOps = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
  std::vector<std::pair<size_t, size_t>> kept;
  for (auto [cb, ce] : Split(where + 1, whereEnd, "AND")) {
    bool hasPlus = false;
    for (size_t j = cb; j < ce; ++j) hasPlus = hasPlus || PlusAt(j);
    if (!hasPlus) {
      kept.emplace_back(cb, ce);
      continue;
    }
    for (size_t j = cb; j < ce; ++j)
      if (Up(j) == "OR") return Fail(1719, kInOr, j), "";
    size_t op = ce;
    int depth = 0;
    for (size_t j = cb; j < ce; ++j) {
      if (Sym(j, "(")) ++depth;
      if (Sym(j, ")")) --depth;
      if (depth == 0 && Up(j) == "IN") return Fail(1719, kInOr, j), "";
      if (depth == 0 && t_[j].kind == SqlToken::Symbol && kOps.count(Raw(j)) != 0) {
        if (op != ce) return Fail(kInvalidSql, kRefused + "needs one comparison per condition", j), "";
        op = j;
      }
    }
    // x BETWEEN a AND b: a and b make one side.
    size_t andAt = ce;
    if (op == ce) {
      depth = 0;
      for (size_t j = cb; j < ce; ++j) {
        if (Sym(j, "(")) ++depth;
        if (Sym(j, ")")) --depth;
        if (depth == 0 && Up(j) == "BETWEEN" && op == ce) op = j;
        if (depth == 0 && Up(j) == "AND" && op != ce) andAt = j;
      }
    }
    if (op == ce)
      return Fail(kInvalidSql, kRefused + "needs a comparison (=, <>, <, >, <=, >=)", cb), "";
    JoinSide left, right;
    if (!side(cb, op, left) || !side(op + 1, andAt, right) ||
        (andAt < ce && !side(andAt + 1, ce, right)))
      return "";
    if (left.plus && right.plus)
      return Fail(1468, "a predicate may reference only one outer-joined table", op), "";
    const JoinSide& opt = left.plus ? left : right;
    const JoinSide& other = left.plus ? right : left;
    if (opt.tables.size() != 1 || !opt.allPlus)
      return Fail(kInvalidSql, kRefused + "must mark every column of the one optional table", cb),
             "";
    if (other.tables.size() > 1 || other.plus)
      return Fail(kInvalidSql, kRefused + "may join a condition to only one other table", cb), "";
    Cond c{cb, ce};
    c.optional = itemOf(*opt.tables.begin());
    if (c.optional < 0)
      return Fail(kInvalidSql, kRefused + "names a table the FROM clause lacks", cb), "";
    if (!other.tables.empty()) {
      c.other = itemOf(*other.tables.begin());
      if (c.other < 0 || c.other == c.optional)
        return Fail(kInvalidSql, kRefused + "names a table the FROM clause lacks", cb), "";
    }
    conds.push_back(c);
  }

  // Each optional table hangs from exactly one other table.
  std::map<int, int> parent;
  for (const Cond& c : conds) {
    if (c.other < 0) continue;
    // a(+) = b beside b(+) = a
    if (auto back = parent.find(c.other); back != parent.end() && back->second == c.optional)
      return Fail(1416, "two tables cannot be outer-joined to each other", c.b), "";
    auto [it, added] = parent.emplace(c.optional, c.other);
    if (!added && it->second != c.other)
      return Fail(kInvalidSql, kRefused + "joins a table to more than one other table", c.b), "";
  }
  for (const Cond& c : conds)
    if (parent.count(c.optional) == 0)
      return Fail(kInvalidSql, kRefused + "needs a condition joining the optional table", c.b), "";

  // The joined tables first, then each optional one after the table it hangs from.
  std::vector<int> order;
  std::set<int> placed;
  for (int k = 0; k < static_cast<int>(items.size()); ++k)
    if (parent.count(k) == 0) {
      order.push_back(k);
      placed.insert(k);
    }
  while (order.size() < items.size()) {
    bool progress = false;
    for (const auto& [child, from] : parent)
      if (placed.count(child) == 0 && placed.count(from) != 0) {
        order.push_back(child);
        placed.insert(child);
        progress = true;
      }
    if (!progress || order.empty() || parent.count(order.front()) != 0)
      return Fail(kInvalidSql, kRefused + "joins tables in a circle", where), "";
  }

  std::string out = Span(b, from + 1) + " ";
  for (size_t n = 0; n < order.size(); ++n) {
    const Item& item = items[order[n]];
    if (parent.count(order[n]) == 0) {
      out += (n == 0 ? "" : " CROSS JOIN ") + Span(item.b, item.e);
      continue;
    }
    out += " LEFT JOIN " + Span(item.b, item.e) + " ON ";
    bool first = true;
    for (const Cond& c : conds)
      if (c.optional == order[n]) {
        out += (first ? "" : " AND ") + SpanWithoutPlus(c.b, c.e);
        first = false;
      }
  }
  if (!kept.empty()) {
    out += " WHERE ";
    for (size_t k = 0; k < kept.size(); ++k)
      out += (k ? " AND " : "") + Span(kept[k].first, kept[k].second);
  }
  if (whereEnd < e) out += " " + Span(whereEnd, e);
  return out;
}

std::string Shaper::RownumFirst(size_t b, size_t e) {
  const auto at = Clauses(b, e);
  const size_t from = at.at("FROM"), where = at.at("WHERE");
  const size_t whereEnd = ClauseEnd(at, where);
  const size_t alias = OneTable(at);
  if (alias == 0 && !Grouped(b, at)) {
    std::string sorted = RownumBeforeSort(b, e);
    if (!sorted.empty()) return sorted;
  }
  if (alias == 0) {
    // A join: its rows, each table's row whole, numbered and limited first, then taken apart
    // again under the tables' names for the grouping.
    std::vector<std::string> aliases;
    if (!JoinAliases(from + 1, ClauseEnd(at, from), aliases))
      return Fail(kUnimplemented,
                  "unimplemented feature: ROWNUM in a grouped query over anything but tables "
                  "joined by ON or in WHERE",
                  where),
             "";
    // Tables joined USING columns or NATURAL JOIN: the join's own columns belong to no table,
    // so the numbered rows are found again in the join itself by the tables' row addresses.
    bool merged = false;
    for (size_t k = from + 1; k < ClauseEnd(at, from); ++k)
      merged = merged || Up(k) == "USING" || Up(k) == "NATURAL";
    if (merged) {
      for (size_t k = from + 1; k < ClauseEnd(at, from); ++k)
        if (Sym(k, "(") && (Up(k - 1) == "FROM" || Up(k - 1) == "JOIN" || Sym(k - 1, ",")))
          return Fail(kUnimplemented,
                      "unimplemented feature: ROWNUM in a grouped query over an inline view "
                      "joined by USING or NATURAL JOIN",
                      where),
                 "";
      std::string rows, same;
      for (size_t k = 0; k < aliases.size(); ++k) {
        const std::string column = "qoci_row" + std::to_string(k + 1);
        const std::string row = SqlIdentifier(aliases[k]) + ".ctid";
        rows += (k ? ", " : "") + row + " AS " + column;
        same += std::string(k ? " AND " : "") + "COALESCE(" + row + ", CAST('(0,0)' AS tid)) = " +
                "COALESCE(qoci_r." + column + ", CAST('(0,0)' AS tid))";
      }
      return Span(b, from) + " FROM " + Span(from + 1, ClauseEnd(at, from)) +
             " JOIN (SELECT " + rows + " " + Span(from, whereEnd) + ") qoci_r ON " + same + " " +
             Span(whereEnd, e);
    }
    std::string rows, expand;
    for (size_t k = 0; k < aliases.size(); ++k) {
      const std::string column = "qoci_row" + std::to_string(k + 1);
      rows += (k ? ", " : "") + SqlIdentifier(aliases[k]) + " AS " + column;
      expand += " CROSS JOIN LATERAL (SELECT (qoci_r." + column + ").*) " + SqlIdentifier(aliases[k]);
    }
    return Span(b, from) + " FROM (SELECT " + rows + " " + Span(from, whereEnd) + ") qoci_r" +
           expand + " " + Span(whereEnd, e);
  }
  return Span(b, from) + " FROM (SELECT * " + Span(from, whereEnd) + ") " + Raw(alias) + " " +
         Span(whereEnd, e);
}

std::string Shaper::Hierarchy(size_t b, size_t e) {
  const std::string kRefused = "unimplemented feature: CONNECT BY ";
  const auto at = Clauses(b, e);
  if (at.count("FROM") == 0) return Fail(kUnimplemented, kRefused + "without FROM", b), "";
  const size_t from = at.at("FROM"), connect = at.at("CONNECT");
  const size_t fromEnd = ClauseEnd(at, from), connectEnd = ClauseEnd(at, connect);
  const size_t start = at.count("START") ? at.at("START") : e;
  const size_t startEnd = at.count("START") ? ClauseEnd(at, start) : e;
  for (size_t j = b; j < e; ++j) {
    if (PlusAt(j)) return Fail(kInvalidSql, "invalid SQL statement: the (+) outer join "
                                            "cannot be used with CONNECT BY", j), "";
    if (Up(j) == "PRIOR" && j >= start && j < startEnd)
      return Fail(kUnimplemented, kRefused + "with PRIOR in START WITH", j), "";
  }
  // One table or view, [owner.]name [alias], or tables joined with JOIN … ON or USING, which
  // Oracle joins before it builds the tree. Each table's row travels in a column of the tree.
  std::vector<std::string> aliases;  // as the query names them
  size_t last = from + 1;
  bool joined = false;
  std::vector<size_t> commas;  // tables joined in WHERE: the commas between them
  // An inline view, (query) [alias]: its row has no type the tree could keep, so the tree
  // carries its columns one by one, as its select list names them.
  std::vector<size_t> viewColumns;
  // An inline view whose columns its select list does not name (a *, an expression of a join):
  // its rows are numbered in a query of their own, the tree carries the numbers, and the
  // columns are read from the numbered rows under the view's name.
  bool numbered = false;
  if (Sym(from + 1, "(") && Up(from + 2) == "SELECT") {
    last = Close(from + 1);
    if (last >= fromEnd) return Fail(907, "missing right parenthesis", from + 1), "";
    if (last + 1 < fromEnd && !(Name(last + 1) && last + 2 == fromEnd))
      return Fail(kUnimplemented, kRefused + "over an inline view joined to other tables",
                  last + 1), "";
    if (!ViewColumns(from + 2, last, viewColumns)) {
      const std::string restated = ViewRestated(b, e, from, last, fromEnd);
      if (!restated.empty()) return restated;
      numbered = true;
    }
    aliases.push_back(last + 1 < fromEnd ? Key(last + 1) : std::string("QOCI_V"));
  }
  const bool view = !viewColumns.empty();
  for (size_t name = from + 1; name < fromEnd && !view && !numbered;) {
    if (!Name(name)) return Fail(kUnimplemented, kRefused + "over anything but tables", name), "";
    last = name;
    if (Sym(name + 1, ".") && Name(name + 2)) last = name + 2;
    std::string alias = Key(last);
    size_t next = last + 1;
    static const std::set<std::string> kJoinWords = {"ON", "USING", "JOIN", "INNER", "LEFT",
                                                     "RIGHT", "FULL", "CROSS", "OUTER"};
    if (next < fromEnd && Name(next) && kJoinWords.count(Up(next)) == 0) alias = Key(next++);
    aliases.push_back(alias);
    int level = 0;
    for (; next < fromEnd; ++next) {
      if (Sym(next, "(")) ++level;
      if (Sym(next, ")")) --level;
      if (level == 0 && Sym(next, ",")) {
        commas.push_back(next);
        break;
      }
      if (level == 0 && Up(next) == "JOIN") break;
    }
    if (next >= fromEnd) break;
    joined = true;
    name = next + 1;
  }
  if (aliases.empty()) return Fail(kUnimplemented, kRefused + "over anything but tables", from), "";
  if (!commas.empty() && std::any_of(aliases.begin(), aliases.end(), [&](const std::string& x) {
        return std::count(aliases.begin(), aliases.end(), x) > 1;
      }))
    return Fail(kUnimplemented, kRefused + "over tables of one name joined in WHERE", from), "";
  // Tables joined in WHERE are joined first, as Oracle does: by the conditions of WHERE that
  // name columns of two of them (the rest filter the tree, where these hold anyway).
  std::string joinConditions;
  if (!commas.empty() && at.count("WHERE") != 0) {
    const size_t where = at.at("WHERE");
    for (const auto& c : Split(where + 1, ClauseEnd(at, where), "AND")) {
      std::set<std::string> named;
      for (size_t j = c.first; j + 2 < c.second; ++j)
        if (Name(j) && Sym(j + 1, ".") && Name(j + 2) &&
            std::find(aliases.begin(), aliases.end(), Key(j)) != aliases.end())
          named.insert(Key(j));
      if (named.size() > 1)
        joinConditions += (joinConditions.empty() ? "" : " AND ") + Span(c.first, c.second);
    }
  }
  std::string joinedSource;
  for (size_t k = 0, piece = from + 1; k <= commas.size(); ++k) {
    const size_t stop = k < commas.size() ? commas[k] : fromEnd;
    joinedSource += Span(piece, stop);
    if (k + 1 < commas.size()) joinedSource += " CROSS JOIN ";
    if (k + 1 == commas.size()) joinedSource += " JOIN ";
    piece = stop + 1;
  }
  if (!commas.empty())
    joinedSource += " ON " + (joinConditions.empty() ? std::string("TRUE") : "(" + joinConditions + ")");
  const std::string a = SqlIdentifier(aliases.front());
  // The tree's column of a table's row; -1 for a name no table of the FROM has.
  const auto rowOf = [&](const std::string& alias) {
    for (size_t k = 0; k < aliases.size(); ++k)
      if (aliases[k] == alias) return "qoci_row" + (joined ? std::to_string(k + 1) : std::string());
    return std::string();
  };
  const std::string table = joined ? std::string() : Span(from + 1, last + 1);
  const std::string source = !commas.empty() ? joinedSource
                             : joined          ? Span(from + 1, fromEnd)
                             : numbered        ? "qoci_numbered " + a
                                               : table + " " + a;
  std::string rows, rowColumns, expand;
  if (numbered) {
    rows = a + "." + kHidden + "n";
    rowColumns = "qoci_n";
    expand = " JOIN qoci_numbered " + a + " ON " + a + "." + kHidden + "n = qoci_t.qoci_n";
  }
  for (size_t k = 0; k < aliases.size() && !view && !numbered; ++k) {
    const std::string id = SqlIdentifier(aliases[k]), column = rowOf(aliases[k]);
    rows += (k ? ", " : "") + id;
    rowColumns += (k ? ", " : "") + column;
    expand += " CROSS JOIN LATERAL (SELECT (qoci_t." + column + ").*) " + id;
  }
  for (size_t k = 0; k < viewColumns.size(); ++k) {
    const std::string column = "qoci_c" + std::to_string(k + 1);
    rows += (k ? ", " : "") + a + "." + Raw(viewColumns[k]);
    rowColumns += (k ? ", " : "") + column;
    expand += (k ? ", " : " CROSS JOIN LATERAL (SELECT ") + std::string("qoci_t.") + column +
              " AS " + Raw(viewColumns[k]);
  }
  if (view) expand += ") " + a;
  // The tree's column of PRIOR's row for the column at j ([alias.]name); empty when the name
  // does not tell which table's it is.
  const auto priorRow = [&](size_t j) {
    if (Name(j) && Sym(j + 1, ".") && Name(j + 2)) return rowOf(Key(j));
    return joined ? std::string() : rowOf(aliases.front());
  };
  // The value of the column at j ([alias.]name) in the tree's row parent; empty when no table
  // of the FROM tells it.
  const auto priorValue = [&](const std::string& parent, size_t j) {
    const bool qualified = Name(j) && Sym(j + 1, ".") && Name(j + 2);
    const size_t column = qualified ? j + 2 : j;
    if (numbered) {
      if (qualified && Key(j) != aliases.front()) return std::string();
      // the parent's numbered row: whole beside the tree's own step, so that its columns do
      // not hide the child's, else looked up
      return parent == "qoci_h" ? "(qoci_p.qoci_prow)." + Raw(column)
                                : "(SELECT qoci_p." + Raw(column) + " FROM qoci_numbered qoci_p WHERE qoci_p." +
                                      kHidden + "n = " + parent + ".qoci_n)";
    }
    if (!view)
      return priorRow(j).empty() ? std::string()
                                 : "(" + parent + "." + priorRow(j) + ")." + Raw(column);
    if (qualified && Key(j) != aliases.front()) return std::string();
    for (size_t k = 0; k < viewColumns.size(); ++k)
      if (Key(viewColumns[k]) == Key(column)) return parent + ".qoci_c" + std::to_string(k + 1);
    return std::string();
  };
  // PRIOR of the column at j that priorValue cannot tell.
  const auto priorFailure = [&](size_t j) {
    if (!view && !numbered)
      return Fail(kUnimplemented,
                  kRefused + "over a join with PRIOR of a column without its table", j - 1);
    const bool qualified = Name(j) && Sym(j + 1, ".") && Name(j + 2);
    return Fail(904, "\"" + (qualified ? Key(j) + "\".\"" + Key(j + 2) : Key(j)) +
                         "\": invalid identifier", j);
  };

  // SYS_CONNECT_BY_PATH(e, separator) and CONNECT_BY_ROOT column: values the tree carries
  // from the root down, one column of it each.
  struct Carried {
    size_t end;            // one past the last token of the construct
    std::string column;    // the tree's column
    std::string atRoot;    // its value at a root
    std::string below;     // its value below, from the parent's (qoci_h)
    bool again = false;    // the same construct as an earlier one, whose column it shares
  };
  std::map<size_t, Carried> carried;
  // The same construct written twice (in the select list and GROUP BY) is one column, so that
  // the server sees the grouped expression.
  std::map<std::string, std::string> carriedText;
  const auto share = [&](size_t j) {
    Carried& c = carried[j];
    auto [it, added] = carriedText.emplace(UpperAscii(Span(j, c.end)), c.column);
    if (!added) {
      c.column = it->second;
      c.again = true;
    }
  };
  for (size_t j = b; j < e; ++j) {
    if (j >= connect && j < connectEnd) continue;
    const std::string column = "qoci_x" + std::to_string(carried.size() + 1);
    if (Up(j) == "SYS_CONNECT_BY_PATH" && Sym(j + 1, "(")) {
      const size_t close = Close(j + 1);
      const auto args = Split(j + 2, close, ",");
      if (close >= e || args.size() != 2)
        return Fail(kUnimplemented, kRefused + "with SYS_CONNECT_BY_PATH of other than two "
                                               "arguments", j), "";
      // a value holding the separator would make the path ambiguous: ORA-30004
      const std::string separator = Span(args[1].first, args[1].second);
      const std::string value = "qoci.path_part(qoci.to_char(" +
                                Span(args[0].first, args[0].second) + "), " + separator + ")";
      carried[j] = {close + 1, column, separator + " || " + value,
                    "qoci_h." + column + " || " + separator + " || " + value};
      share(j);
      j = close;
    } else if (Up(j) == "PRIOR" && !(j >= start && j < startEnd)) {
      // PRIOR outside the condition: the parent's column, NULL at a root.
      size_t last = j + 1;
      if (Name(last) && Sym(last + 1, ".") && Name(last + 2)) last += 2;
      if (!Name(last) || Sym(last + 1, "("))
        return Fail(kUnimplemented, kRefused + "with PRIOR before anything but a column", j), "";
      if (priorValue("qoci_h", j + 1).empty()) return priorFailure(j + 1), "";
      carried[j] = {last + 1, column,
                    "(CASE WHEN FALSE THEN " + (joined ? Span(j + 1, last + 1) : a + "." + Raw(last)) +
                        " END)",
                    priorValue("qoci_h", j + 1)};
      j = last;
    } else if (Up(j) == "CONNECT_BY_ROOT") {
      size_t last = j + 1;
      if (Name(last) && Sym(last + 1, ".") && Name(last + 2)) last += 2;
      if (!Name(last) || Sym(last + 1, "("))
        return Fail(kUnimplemented, kRefused + "with CONNECT_BY_ROOT of anything but a column",
                    j), "";
      carried[j] = {last + 1, column, Span(j + 1, last + 1), "qoci_h." + column};
      share(j);
      j = last;
    }
  }

  // LEVEL, PRIOR and the carried values as the generated query names them; PRIOR's row is
  // parent's.
  std::string leaf;   // CONNECT_BY_ISLEAF of a row of the tree
  std::string cycle;  // CONNECT_BY_ISCYCLE of a row of the tree
  const bool overDual = !joined && Up(last) == "DUAL";
  auto restate = [&](size_t rb, size_t re, const std::string& level, bool prior,
                     const std::string& parent = "qoci_h") {
    std::string out;
    size_t piece = rb;
    for (size_t j = rb; j < re; ++j) {
      std::string with;
      size_t next = j + 1;
      if (auto it = carried.find(j); it != carried.end()) {
        with = "qoci_t." + it->second.column;
        next = it->second.end;
      } else if (Up(j) == "LEVEL" && !Sym(j + 1, "(") && !(j > rb && Sym(j - 1, "."))) {
        with = level;
      } else if (!prior && Up(j) == "CONNECT_BY_ISLEAF") {
        with = leaf;
      } else if (!prior && Up(j) == "CONNECT_BY_ISCYCLE") {
        with = cycle;
      } else if (prior && Up(j) == "ROWNUM" && overDual) {
        // One row a level: the rows so far are the levels.
        with = level;
      } else if (prior && Up(j) == "PRIOR") {
        size_t column = j + 1;
        if (Name(column) && Sym(column + 1, ".") && Name(column + 2)) column += 2;
        if (!Name(column) || Sym(column + 1, "(") || Sym(column + 1, "."))
          return Fail(kUnimplemented, kRefused + "with PRIOR before anything but a column", j),
                 std::string("\x01");
        with = priorValue(parent, j + 1);
        if (with.empty()) return priorFailure(j + 1), std::string("\x01");
        next = column + 1;
      } else {
        continue;
      }
      out += Span(piece, j) + " " + with + " ";
      piece = next;
      j = next - 1;
    }
    return out + Span(piece, re);
  };

  // The columns PRIOR names make the key that tells a loop: a row whose key an ancestor has.
  std::vector<std::string> keys;
  size_t connectBegin = connect + 2;
  const bool noCycle = Up(connectBegin) == "NOCYCLE";
  if (noCycle) ++connectBegin;
  for (size_t j = connectBegin; j < connectEnd; ++j) {
    if (Up(j) != "PRIOR") continue;
    size_t column = j + 1;
    if (Name(column) && Sym(column + 1, ".") && Name(column + 2)) column += 2;
    if (Name(column)) keys.push_back(joined ? Span(j + 1, column + 1) : a + "." + Raw(column));
  }
  // Without PRIOR every row is a child of every row: LEVEL alone ends the tree (the row
  // generator "CONNECT BY LEVEL <= n"), and no row's key can tell a loop.
  bool levelBound = false;
  for (size_t j = connectBegin; j < connectEnd; ++j) {
    levelBound = levelBound || Up(j) == "LEVEL" || (overDual && Up(j) == "ROWNUM");
    if (Up(j) == "ROWNUM" && !overDual)
      return Fail(kUnimplemented, kRefused + "with ROWNUM over anything but DUAL", j), "";
  }
  if (keys.empty() && !levelBound)
    return Fail(kUnimplemented, kRefused + "without PRIOR or LEVEL", connect), "";
  std::string key = "ROW(";
  for (size_t k = 0; k < keys.size(); ++k) key += (k ? ", " : "") + keys[k];
  key += ")";
  if (keys.empty()) key = "0";

  const std::string condition =
      restate(connectBegin, connectEnd, "(qoci_h.qoci_level + 1)", true);
  if (Failed()) return "";
  // A leaf: no row of the table is its child.
  leaf = "(CASE WHEN EXISTS (SELECT 1 FROM " + source + " WHERE " +
         restate(connectBegin, connectEnd, "(qoci_t.qoci_level + 1)", true, "qoci_t") +
         ") THEN 0 ELSE 1 END)";
  if (Failed()) return "";
  // A row in a loop: one of its children is the row itself or an ancestor.
  bool asksCycle = false;
  for (size_t j = b; j < e; ++j) asksCycle = asksCycle || Up(j) == "CONNECT_BY_ISCYCLE";
  if (asksCycle && !noCycle)
    return Fail(30930, "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn", b), "";
  cycle = "(CASE WHEN EXISTS (SELECT 1 FROM " + source + " WHERE " +
          restate(connectBegin, connectEnd, "(qoci_t.qoci_level + 1)", true, "qoci_t") + " AND " +
          key + " = ANY (qoci_t.qoci_keys)) THEN 1 ELSE 0 END)";
  if (Failed()) return "";
  std::string startWith = "TRUE";
  if (at.count("START")) {
    startWith = restate(at.at("START") + 2, ClauseEnd(at, at.at("START")), "1", false);
    if (Failed()) return "";
  }
  std::string siblings = "NULL", order;
  if (at.count("ORDER")) {
    const size_t o = at.at("ORDER");
    const size_t oEnd = ClauseEnd(at, o);
    if (Up(o + 1) == "SIBLINGS")
      siblings = Span(o + 3, oEnd);
    else
      order = " " + Span(o, oEnd);
  }

  std::string columns, atRoot, below;
  for (const auto& entry : carried) {
    const Carried& c = entry.second;
    if (c.again) continue;
    columns += ", " + c.column;
    atRoot += ", " + c.atRoot;
    below += ", " + c.below;
  }
  std::string out =
      "WITH RECURSIVE " +
      (numbered ? "qoci_numbered AS (SELECT row_number() OVER () AS " + kHidden + "n, qoci_w.* FROM " +
                      table + " qoci_w), "
                : std::string()) +
      "qoci_tree (" + rowColumns + ", qoci_level, qoci_order, qoci_keys" +
      columns + ") AS (SELECT " + rows + ", 1, ARRAY[row_number() OVER (ORDER BY " + siblings +
      ")], ARRAY[" + key + "]" + atRoot + " FROM " + source + " WHERE " + startWith +
      " UNION ALL SELECT " + rows +
      ", qoci_h.qoci_level + 1, qoci_h.qoci_order || row_number() OVER (PARTITION BY "
      "qoci_h.qoci_order ORDER BY " + siblings + "), qoci_h.qoci_keys || " + key + below +
      // a join stays unparenthesised: the rewrite would name a parenthesised one, hiding its
      // tables' names
      " FROM qoci_tree qoci_h " +
      (joined ? "CROSS JOIN " + source + " WHERE (" + condition + ") AND "
       : numbered ? "JOIN (SELECT qoci_w AS qoci_prow, qoci_w." + kHidden +
                        "n AS qoci_n FROM qoci_numbered qoci_w) qoci_p ON qoci_p.qoci_n = "
                        "qoci_h.qoci_n JOIN " + source + " ON " + condition + " WHERE "
                  : "JOIN " + source + " ON " + condition + " WHERE ") +
      (keys.empty() ? std::string("TRUE")
       : noCycle    ? "NOT (" + key + " = ANY (qoci_h.qoci_keys))"
               : "CASE WHEN " + key +
                     " = ANY (qoci_h.qoci_keys) THEN qoci.connect_by_loop() ELSE TRUE END") +
      ") ";
  // The query itself over the rows of the tree, the table's columns under the table's name.
  std::string list = restate(b, from, "qoci_t.qoci_level", false);
  if (Failed()) return "";
  if (from == b + 2 && Sym(b + 1, "*")) {
    list = "SELECT ";
    for (size_t k = 0; k < aliases.size(); ++k)
      list += (k ? ", " : "") + SqlIdentifier(aliases[k]) + ".*";
  }
  out += list + " FROM qoci_tree qoci_t" + expand;
  // WHERE, GROUP BY and HAVING filter the hierarchy once it is built, as Oracle applies them.
  for (const char* clause : {"WHERE", "GROUP", "HAVING"}) {
    if (at.count(clause) == 0) continue;
    const size_t c = at.at(clause);
    out += " " + restate(c, ClauseEnd(at, c), "qoci_t.qoci_level", false);
    if (Failed()) return "";
  }
  // A grouped, distinct or aggregated result has no tree order to keep.
  bool unordered = Up(b + 1) == "DISTINCT" || Up(b + 1) == "UNIQUE" || at.count("GROUP") != 0;
  for (size_t j = b + 1; j < from; ++j) {
    static const std::set<std::string> kAggregates = {"COUNT", "SUM", "AVG", "MIN", "MAX",
                                                      "LISTAGG"};
    unordered = unordered || (kAggregates.count(Up(j)) != 0 && Sym(j + 1, "("));
  }
  if (!order.empty())
    out += " " + restate(at.at("ORDER"), ClauseEnd(at, at.at("ORDER")), "qoci_t.qoci_level", false);
  else if (!unordered)
    out += " ORDER BY qoci_t.qoci_order";
  if (Failed()) return "";
  if (at.count("FOR")) out += " " + Span(at.at("FOR"), e);
  return out;
}

}  // namespace

bool ReshapeQueries(std::string& text, bool& changed, SqlRewriteError& error) {
  changed = false;
  // Each pass restates one block; nested blocks come up in the passes after.
  if (Shaper check(text); check.Load() && check.EmptySelectList()) {
    error = check.Error();
    return false;
  }
  if (Shaper dml(text); dml.Load()) {
    std::string restated = dml.DmlOfView();
    if (dml.Failed()) {
      error = dml.Error();
      return false;
    }
    if (!restated.empty()) {
      text = restated;
      changed = true;
    }
  }
  for (int pass = 0; pass < 64; ++pass) {
    Shaper shaper(text);
    if (!shaper.Load()) return true;
    size_t b = 0, e = 0;
    bool hierarchy = false, rownum = false;
    if (!shaper.FindBlock(b, e, hierarchy, rownum)) {
      if (shaper.Failed()) {
        error = shaper.Error();
        if (changed) error.offset = 0;
        return false;
      }
      return true;
    }
    std::string block = shaper.GroupIdHaving()  ? shaper.HavingGroupId(b, e)
                        : shaper.RownumBranch() ? shaper.OperandInParentheses(b, e)
                        : rownum                ? shaper.RownumFirst(b, e)
                        : hierarchy ? shaper.Hierarchy(b, e)
                                    : shaper.OuterJoins(b, e);
    if (shaper.Failed()) {
      error = shaper.Error();
      if (changed) error.offset = 0;
      return false;
    }
    const size_t from = shaper.TextBegin(b);
    const size_t to = e > 0 ? shaper.TextEnd(e - 1) : from;
    // A recursive query inside a larger statement goes in parentheses of its own.
    const bool whole = from == text.find_first_not_of(" \t\r\n") &&
                       text.find_first_not_of(" \t\r\n;", to) == std::string::npos;
    const bool enclosed = from > 0 && text.find_last_not_of(" \t\r\n", from - 1) != std::string::npos &&
                          text[text.find_last_not_of(" \t\r\n", from - 1)] == '(' &&
                          to < text.size() && text.find_first_not_of(" \t\r\n", to) != std::string::npos &&
                          text[text.find_first_not_of(" \t\r\n", to)] == ')';
    if (hierarchy && !whole && !enclosed) block = "(" + block + ")";
    text = text.substr(0, from) + block + text.substr(to);
    changed = true;
  }
  error = {kUnimplemented, "unimplemented feature: query nested too deeply", 0};
  return false;
}

}  // namespace qoci
