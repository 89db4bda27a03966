#pragma once
// The translator of one Oracle statement, block or stored unit: a class that walks the tokens
// once, writing PostgreSQL as it goes. Its member functions are defined by the kind of construct
// they translate: the token stream and its walking in sql_rewrite.cpp, queries in
// rewrite_queries.cpp, changes of rows in rewrite_dml.cpp, definitions of objects in
// rewrite_ddl.cpp, functions and types in rewrite_functions.cpp and PL/SQL in rewrite_plsql.cpp.
// Only those files include this. The units they call carry their kind as the first word of their
// names (queries_, dml_, ddl_, functions_, plsql_); syntax_checks, catalog_checks and
// table_columns serve every kind, session_sql the statements of a session.
#include "platform/oci/translate/sql_rewrite.h"
#include "platform/oci/translate/functions_conversion_defaults.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "platform/oci/translate/ddl_column_changes.h"
#include "platform/oci/translate/plsql_nested_subprograms.h"
#include "platform/oci/client/plsql.h"
#include "platform/oci/translate/session_sql.h"
#include "platform/oci/translate/queries_joins_hierarchies.h"
#include "platform/oci/translate/sql_text.h"
#include "platform/oci/translate/ddl_defaults_checks.h"

namespace qoci::rewrite {

inline constexpr int kOraInvalidSqlCode = 900;
// Deeper nesting than any statement a person writes: the rewrite and the server recurse once
// per level, so such text is refused before it can exhaust the stack.
inline constexpr int kMaxNesting = 1000;

inline bool NameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
inline bool NameChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80;
}

// A name Oracle would have folded: no lower-case letter in it.
inline bool AllUpper(const std::string& s) {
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
inline std::string PgName(const std::string& oracle) {
  if (AllUpper(oracle)) return LowerAscii(oracle);
  bool lower = false;
  for (unsigned char c : oracle) {
    if (std::isupper(c)) return oracle;
    if (std::islower(c)) lower = true;
  }
  return lower ? UpperAscii(oracle) : oracle;
}

inline std::string Quote(const std::string& name, char q) {
  std::string out(1, q);
  for (char c : name) {
    out += c;
    if (c == q) out += q;
  }
  return out + q;
}

// Words after which a name is not a table alias.
inline bool ClauseWord(const std::string& w) {
  static const char* const kWords[] = {"WHERE", "GROUP",     "ORDER",  "HAVING",  "UNION",
                                       "MINUS", "INTERSECT", "EXCEPT", "CONNECT", "START",
                                       "FOR",   "JOIN",      "INNER",  "LEFT",    "RIGHT",
                                       "FULL",  "CROSS",     "ON",     "NATURAL"};
  return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
}

// Whether a name before "(" is a word of the language or one of Oracle's own functions or types
// (routine_arguments.cpp).
bool BuiltInFunctionName(const std::string& w);

// One form of a routine as the catalog tells it (AskRoutineParameters) or a text declares it
// (RoutineParameters): "<how many of the last take a default>[o]|" and "<mode><kind><name>;"
// for each parameter a call gives (routine_arguments.cpp).
struct RoutineForm {
  struct Parameter {
    char mode, kind;  // 'i' IN, 'x' OUT or IN OUT; the kind of its type
    std::string name;
    bool outOnly = false;  // OUT: the routine never reads what it is given
    bool operator==(const Parameter&) const = default;
  };
  size_t defaults = 0;
  bool outFunction = false;  // a function whose OUT parameters come back beside its value
  std::vector<Parameter> parameters;
};
RoutineForm ParsedRoutineForm(const std::string& form);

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
    enclosing_.assign(t_.size(), std::string::npos);
    for (size_t j = 0; j < t_.size(); ++j) {
      if (!open.empty()) enclosing_[j] = open.back();
      if (Is(j, SqlToken::Symbol, "(")) open.push_back(j);
      if (Is(j, SqlToken::Symbol, ")") && !open.empty()) {
        closing_[open.back()] = j;
        open.pop_back();
      }
    }
    ConcatChains();
    MultisetOperations();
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
  // The server's text for the tokens [a, b), written aside rather than into the statement.
  std::string Translated(size_t a, size_t b) {
    std::string s = Captured(a, b);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
  }
  // The token stream and its walking (sql_rewrite.cpp)
  size_t ChainStart(size_t last) const;
  void ConcatChains();
  void MultisetOperations();
  bool Run(SqlRewriteError& error);
  // The session's linguistic sort the text keys of ORDER BY go by; empty when binary.
  std::string sort_;

  // Queries (rewrite_queries.cpp)
  void TextSorts();
  void WeighSortKey(size_t first, size_t keyEnd, size_t select, size_t orderKey = std::string::npos);
  void SortByKeys(size_t first, size_t keyEnd, size_t orderKey);
  void SortByHiddenKeys(const std::vector<size_t>& queries, size_t first, size_t keyEnd,
                        size_t orderKey);
  bool InOwnOrderBy(size_t select, size_t key) const;
  std::vector<size_t> SetQueriesOf(size_t last) const;
  bool ParenthesizedQueryBefore(size_t op) const;
  size_t SelectListEnd(size_t select) const;
  bool HiddenColumnStaysHidden(size_t select) const;
  std::string TranslatedAside(size_t a, size_t b);
  int hiddenSorts_ = 0;  // hidden sort columns written
  void SessionSortKey(size_t first, size_t keyEnd, size_t orderKey);
  std::pair<size_t, size_t> HypotheticalArgument(size_t key) const;
  bool ViewSortedOutside(const std::vector<size_t>& queries);
  size_t DiscreteOfText(size_t key) const;
  void DiscreteKey(size_t call, size_t first, size_t keyEnd, const std::string& sortKey);
  std::string SortModifiers(size_t from) const;
  std::pair<size_t, size_t> SelectedExpression(size_t select, size_t first, size_t keyEnd);
  void SessionKeyAt(size_t from, size_t to, size_t at, const std::string& lead,
                    const std::string& suffix);
  // A stored unit or a view: its sorts read the session's sort as they run. A view's columns
  // are seen, so it takes no hidden column.
  bool sessionKeys_ = false, sessionView_ = false;
  bool viewSortedOutside_ = false;  // a view's query went inside one that sorts it
  // A stored unit's session keys repeat expressions of its queries as the walk translates them
  // (in PL/SQL, with the unit's variables known): the tokens from a key of copyAt_ up to its
  // value are translated aside into copies_[slot] when the walk reaches them, and each paste
  // of pasteAt_ writes its copy, between its prefix and suffix, before the token of its key.
  struct SortKeyCopy {
    size_t to, slot;
  };
  struct SortKeyPaste {
    size_t slot;
    std::string prefix, suffix;
  };
  std::map<size_t, std::vector<SortKeyCopy>> copyAt_;
  std::map<size_t, std::vector<SortKeyPaste>> pasteAt_;
  std::vector<std::string> copies_;
  int copying_ = 0;
  void CopyAndPaste(size_t from, size_t to, size_t at, std::string prefix, std::string suffix);
  void SortKeysAt(size_t i);
  size_t ItemExpressionEnd(const std::pair<size_t, size_t>& item);
  bool AfterSelect(size_t i) const;

  // Definitions of objects (rewrite_ddl.cpp)
  bool ModifyColumns(size_t first);
  bool ColumnChangeOf(size_t a, size_t b, RewrittenSql::ColumnChange& change);
  void TableAsQuery(size_t create);

 private:
  // PL/SQL becomes PL/pgSQL token by token: the two languages share blocks, IF, loops,
  // handlers and assignments. The body keeps the caller's lines, so the server's line numbers
  // are the block's own.
  static constexpr const char* kBodyTag = kUnitTag;
  static constexpr const char* kConflictRule = "#variable_conflict use_column ";
  // Before the places of a routine's parameters that are OUT alone, in its body's text (the
  // dictionary's views read the same words).
  static constexpr const char* kOutOnlyMark = "/*qoci_out_only";
  // A block's own exceptions. PL/pgSQL has no exception variables: each declared one gets a
  // condition of its own ("U" and four digits), which SQLCODE reads as 1 and the client as
  // ORA-06510 when nothing handles it; one bound to an Oracle error by EXCEPTION_INIT raises that
  // error's condition and catches the server's conditions that carry the same error.
  struct UserExceptionInfo {
    std::string state;  // the condition RAISE gives
    int code = 0;       // the Oracle error EXCEPTION_INIT bound, 0 for a user-defined one
  };
  // The method named after the '.' at dot: its token, the '(' after it and the ')' that closes
  // it (end without them), and its name.
  struct MethodAt {
    size_t member, open, close;
    std::string m;
  };
  struct Limit {
    size_t first, last;  // the bound's tokens
    std::string op;
  };
  static constexpr int kOraUnimplementedCode = 3001;
  // NUMBER(p, s) variables: "p, s" and the ')' that ends their type in the declaration.
  struct NumberVariable {
    std::string size;
    size_t typeEnd;
  };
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

  // Small walking helpers, used everywhere.
  bool Failed(SqlRewriteError& error) {
    error = failed_;
    return false;
  }
  std::string Text(size_t i) const { return text_.substr(t_[i].begin, t_[i].end - t_[i].begin); }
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
  // The first symbol sym in [from, end) outside parentheses, or end.
  size_t OwnLevelSymbol(size_t from, size_t end, const char* sym) const {
    int level = 0;
    for (size_t j = from; j < end; ++j) {
      if (Is(j, SqlToken::Symbol, "(")) ++level;
      if (Is(j, SqlToken::Symbol, ")")) --level;
      if (level == 0 && Is(j, SqlToken::Symbol, sym)) return j;
    }
    return end;
  }
  // The '(' before i that no ')' before i closes (that of a ')' at i), or npos.
  size_t OpenBefore(size_t i) const {
    for (size_t k = i, level = 0; k-- > 0;) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(") && level-- == 0) return k;
    }
    return std::string::npos;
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
  // An interval literal '-d hh:mi:ss' with the time made negative too: '-d -hh:mi:ss'.
  static std::string NegativeIntervalLiteral(const std::string& s) {
    size_t k = 1;
    while (k < s.size() && s[k] == ' ') ++k;
    if (k >= s.size() || s[k] != '-') return s;
    ++k;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
    if (k >= s.size() || s[k] != ' ') return s;
    while (k < s.size() && s[k] == ' ') ++k;
    if (k >= s.size() || !std::isdigit(static_cast<unsigned char>(s[k]))) return s;
    return s.substr(0, k) + "-" + s.substr(k);
  }
  std::string QuotedAsPg(size_t i) const {
    const std::string s = Text(i);
    const std::string inner = s.substr(1, s.size() - 2);
    return PgName(inner) != inner ? Quote(PgName(inner), '"') : s;
  }
  // A name token as Oracle means it: unquoted upper-case, quoted as written.
  std::string OracleWord(size_t i) const {
    const std::string s = Text(i);
    return t_[i].kind == SqlToken::QuotedName ? s.substr(1, s.size() - 2) : UpperAscii(s);
  }
  std::string PgWord(size_t i) const {
    return t_[i].kind == SqlToken::QuotedName ? QuotedAsPg(i) : Text(i);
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
  // One argument in parentheses of its own.
  void Argument(const std::pair<size_t, size_t>& arg, size_t close, int depth) {
    Emit("(", t_[arg.first < close ? arg.first : close].begin);
    Range(arg.first, arg.second, depth + 1);
    Emit(")", t_[std::min(arg.second, t_.size() - 1)].begin);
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
  static bool PlsqlKeyword(const std::string& w) {
    static const char* const kWords[] = {
        "NULL",   "RETURN", "RAISE", "EXIT",      "COMMIT",    "ROLLBACK", "SAVEPOINT", "CONTINUE",
        "CLOSE",  "OPEN",   "FETCH", "BEGIN",     "END",       "IF",       "ELSIF",     "ELSE",
        "LOOP",   "WHILE",  "FOR",   "DECLARE",   "EXCEPTION", "WHEN",     "SELECT",    "INSERT",
        "UPDATE", "DELETE", "MERGE", "LOCK",      "EXECUTE",   "GOTO",     "CASE",      "PERFORM",
        "CALL",   "WITH",   "SET",   "PROCEDURE", "FUNCTION",  "CURSOR",   "TYPE",      "PRAGMA"};
    return std::find(std::begin(kWords), std::end(kWords), w) != std::end(kWords);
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
    // (the label after END LOOP names the loop)
    return Is(prev, SqlToken::Symbol, ";") || p == "BEGIN" || p == "THEN" || p == "ELSE" ||
           (p == "LOOP" && WordAt(Prev(prev)) != "END") || p == "DECLARE" || p == "IS" || p == "AS";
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
  // A name as PostgreSQL stores it.
  std::string PgStored(size_t i) const {
    const std::string s = Text(i);
    if (t_[i].kind != SqlToken::QuotedName) return LowerAscii(s);
    const std::string inner = s.substr(1, s.size() - 2);
    return PgName(inner);
  }

  // The token stream and its walking (sql_rewrite.cpp)
  bool InFromList(size_t i) const;
  void Range(size_t begin, size_t end, int depth);
  size_t Word(size_t i, size_t end, int depth);
  std::vector<std::pair<size_t, size_t>> Arguments(size_t open, size_t close) const;
  size_t OperandStart(size_t last) const;

  // Queries (rewrite_queries.cpp)
  bool InSelectList(size_t i) const;
  size_t RownumLimit(size_t i, size_t end);
  void LimitBeforeOrder(size_t begin, size_t end);
  void EmitLimit(size_t end, size_t origin);
  std::string WithColumn(size_t i) const;
  bool GroupByItem(size_t i) const;
  void SetOperatorsInOrder();
  size_t OdciList(size_t sys, size_t end, int depth);
  size_t CollectionTable(size_t open, size_t end, int depth);
  bool FunctionNamedAlone(size_t open, size_t close) const;
  size_t Apply(size_t i, size_t apply, size_t end);
  size_t ListComparison(size_t i, size_t open, size_t end, int depth);
  bool RecursiveWith(size_t i, size_t end);
  bool WithColumns(size_t name, size_t list, size_t open, size_t close, bool self);
  size_t SearchedWith(size_t i, size_t end, int depth);
  size_t RowCountExpression(size_t i, size_t end, int depth);
  size_t FetchPercent(size_t fetch, size_t end, int depth);
  size_t NaturalJoin(size_t natural, size_t end);
  void QualifiedJoinColumn(size_t last, const std::vector<std::string>& columns, int code,
                           const char* text);
  size_t RangeOfNumbers(size_t over, size_t open, size_t end, int depth);
  size_t PivotOfTable(size_t i, size_t end, int depth);
  size_t Pivot(size_t open, size_t end, int depth, const std::vector<std::string>* table = nullptr,
               size_t tableLast = 0);
  std::vector<std::pair<std::string, std::string>> FromTables(size_t i, size_t end) const;
  size_t ColumnNameEnd(size_t i, size_t end) const;
  size_t EnclosingSelect(size_t first) const;
  std::vector<std::pair<size_t, size_t>> SelectItems(size_t select, size_t end) const;
  std::vector<size_t> SetChain(size_t i, size_t end) const;
  std::vector<size_t> SetChainFrom(size_t left, size_t end) const;
  void SetOperandTypes(size_t i, size_t end);
  size_t WithQuery(size_t i) const;
  size_t WithQueryNamed(const std::string& name, size_t with) const;
  size_t Star(size_t i, size_t begin, size_t end);
  size_t GroupingOrder(size_t order, size_t by, size_t end, int depth);
  void FirstOfEachGroup(size_t by, size_t end);
  size_t PlainSelectItem(size_t select) const;
  size_t ForUpdateOf(size_t i, size_t update, size_t end);

  // Changes of rows (rewrite_dml.cpp)
  bool MultiTableInsert(size_t first, size_t end);
  int QueryWidth(size_t query, size_t end, size_t with = std::string::npos);
  size_t DmlWhere();
  bool UpdatesOnColumn(size_t table);
  bool MergeClause(size_t when, size_t end) const;
  size_t MergeWhen(size_t when, size_t end);
  size_t MergeUpdateDelete(size_t when, size_t then, size_t action, size_t drop, size_t stop);
  size_t Returning(size_t i, size_t end);
  void DmlTarget(size_t head, bool insert);
  void IntoTables(size_t first);
  void SetTargets(size_t head);
  bool ZonedTarget(const std::string& column, int place) const;
  bool ZonedTargetColumn(size_t first, size_t last) const;
  void ZonedValues();
  void CharsIntoText();
  void BlockCharsIntoText(size_t head, size_t end);
  void BlockTextColumns(const std::string& table, std::vector<std::string>& names,
                        std::vector<int>& places) const;
  void CharItemsIntoText(size_t head, size_t end, size_t list,
                         const std::vector<std::string>& names, const std::vector<int>& places);
  bool ClobTarget(const std::string& column, int place) const;
  size_t ClobValues(size_t values, size_t open, size_t end);
  size_t ClobSet(size_t set, size_t end);

  // Definitions of objects (rewrite_ddl.cpp)
  void AddList(size_t open, size_t close);
  size_t SequenceAt(size_t i, size_t end, std::string* name, std::string* which) const;
  size_t Sequence(size_t i, size_t end);
  std::string TableName() const;
  void NoteLobTable();
  bool Directory();
  bool Synonym();
  void ViewDates();
  void ViewReadOnly();
  void ViewRefusesChanges(const std::string& function, size_t clause);
  bool ObjectType();
  bool ObjectTable();
  void DropTypeOfBlocks(size_t first);
  void DropFunction(size_t first);
  void TemporaryTable(size_t first);
  bool SequenceDefinition();
  static std::string SqlLiteral(const std::string& s);
  static std::string SynonymBlock(const std::string& owner, const std::string& name,
                                  const std::string& statements, const std::string& verb);
  bool DropSynonym();
  bool DropPackage();
  void PackageFunctionWithoutArguments(size_t i, size_t end);
  void StandaloneFunctionWithoutArguments(size_t i);
  void BlockFunctionWithoutArguments(size_t i, size_t end);
  void DmlFunctionWithoutArguments(size_t i, size_t end);
  bool ValueStandsAt(size_t i) const;
  bool NoColumnNamed(const std::string& table, size_t i);
  // Calls of the schema's routines (routine_arguments.cpp)
  size_t ConvertedArguments(size_t open, size_t close, size_t end, int depth);
  bool DualOnly(size_t from, size_t to, bool into) const;
  size_t ColumnGeneration(size_t i, size_t end);
  void LockedColumns();
  void OnNullTrigger();
  void FloatTrigger();

  // Functions and types (rewrite_functions.cpp)
  bool TrimSetOfMore(size_t open, size_t end) const;
  bool IsComparison(size_t i) const;
  bool LiteralComparedWithNumber(size_t i) const;
  bool TypedLiteral(size_t i) const;
  bool LiteralInArithmetic(size_t i) const;
  bool DateVariableWithFraction(size_t i) const;
  bool FormatHasFraction(size_t i) const;
  bool DateWithFraction(size_t i);
  bool PlainDate(size_t from, size_t end);
  bool IntervalMoved(size_t from, size_t end);
  bool WholeArgumentAfterFirst(size_t i) const;
  bool WholeResult(size_t i) const;
  bool LiteralBesideConcat(size_t i) const;
  bool LiteralCastWithZone(size_t i) const;
  bool LiteralComparedWithLiteral(size_t i, size_t end) const;
  bool NullTest(size_t i, size_t end) const;
  size_t IntervalType(size_t i, size_t end);
  bool ColumnArgument(size_t open, size_t end) const;
  int ArgumentCountRefused(const std::string& w, size_t open, size_t end) const;
  size_t Extract(size_t name, size_t open, size_t end, int depth);
  size_t CastToText(size_t name, size_t open, size_t end, int depth);
  bool NumberLiteral(size_t from, size_t to) const;
  size_t IgnoreNulls(size_t name, size_t open, size_t end, int depth);
  size_t PercentileOver(size_t name, size_t open, size_t end, int depth);
  size_t DistinctCountOver(size_t name, size_t open, size_t end, int depth);
  size_t PercentileDescending(size_t name, size_t open, size_t end, int depth);
  std::string ColumnTypeAt(size_t first, size_t last, std::string* tableOut = nullptr);
  bool OperandAlone(size_t first, size_t last, size_t end) const;
  size_t CharAgainstVarchar(size_t i, size_t end);
  size_t CharOperandEnd(size_t i, size_t end);
  std::string CharOperandText(size_t first, size_t last) const;
  size_t CharBesideConcat(size_t i, size_t end);
  size_t CharResultBesideVarchar(size_t i, size_t end);
  char TextKindAt(size_t first, size_t last);
  std::string RowFieldType(size_t first, size_t last);
  bool AggregateReturning(size_t first, size_t stop);
  bool TargetColumn(size_t i, size_t end) const;
  std::pair<size_t, size_t> OtherOperand(size_t first, size_t last, size_t end);
  bool TypedNumberSuffix(size_t i) const;
  bool BinaryFloatOperand(size_t first, size_t last, size_t end);
  size_t NumberBesideBinaryFloat(size_t i, size_t end);
  bool InListOfBinaryFloat(size_t first, size_t last, size_t end);
  bool VarcharCall(size_t first, size_t last) const;
  std::pair<size_t, size_t> ColumnBesideBind(size_t i, size_t end);
  std::string CharColumnListing(size_t i, size_t end);
  std::pair<size_t, size_t> ComparedColumn(size_t from, size_t to, size_t end) const;
  bool AgainstZonedColumn(size_t i, size_t end);
  void ComparisonTypes(size_t op);
  Kind AgainstColumn(size_t i, size_t end);
  std::pair<size_t, size_t> ListedAfterColumn(size_t i, size_t end) const;
  static char KindClass(Kind k);
  static Kind KindOfServerType(const std::string& type);
  Kind KindOf(size_t from, size_t end, bool alias = false, size_t* exprEnd = nullptr);
  Kind ArgumentKind(size_t value, size_t end);
  Kind VariableKind(const std::string& name);
  bool InSqlStatement(size_t i) const;
  int NumericRank(size_t value, size_t end);
  Kind SumKind(size_t& k, size_t end);
  Kind TermKind(size_t& k, size_t end);
  static Kind Combined(Kind a, const std::string& op, Kind b);
  Kind OperandKind(size_t& k, size_t end);
  Kind CaseKind(size_t case_, size_t& k, size_t end);
  std::pair<std::vector<std::pair<size_t, size_t>>, size_t> CaseResults(size_t case_,
                                                                        size_t end) const;
  Kind FunctionKind(size_t name, size_t open, size_t close);
  Kind ColumnKind(size_t first, size_t last);
  Kind QueryKind(size_t select, size_t close);
  Kind QueryColumnKind(size_t first, size_t last);
  void IntervalTexts();
  bool IntervalTextOperand(size_t first, size_t last, size_t end) const;
  std::tuple<size_t, std::string, std::string> IntervalLiteral(size_t i, size_t end);
  void ClobOperands();
  void CharSetOperands();
  size_t CharItemEnd(size_t first, size_t last,
                     std::vector<std::pair<size_t, size_t>>* results = nullptr);
  size_t CharResultEnd(size_t first, size_t last, std::vector<std::pair<size_t, size_t>>* chars);
  void CharCallLengths();
  int CharLength(size_t first, size_t last);
  size_t Timestamp(size_t i, size_t after, size_t end);
  static const char* OwnFunction(const std::string& w);
  static bool Aggregate(const std::string& w);
  size_t GroupId(size_t name, size_t open, size_t end, int depth);
  size_t Keep(size_t name, size_t open, size_t end, int depth);
  size_t NestedAggregate(size_t name, size_t open, size_t end, int depth);
  size_t Trim(size_t name, size_t open, size_t end, int depth);
  size_t RatioToReport(size_t name, size_t open, size_t end, int depth);
  bool NullifOfTwoTypes(size_t open, size_t end);
  size_t Nvl2(size_t open, size_t end, int depth);
  size_t ListAgg(size_t name, size_t open, size_t end, int depth);
  void CaseResultTypes(size_t i, size_t end);
  size_t Decode(size_t open, size_t end, int depth);

  // PL/SQL (rewrite_plsql.cpp)
  bool Block(size_t begin, SqlRewriteError& error);
  void PlsqlBlock();
  size_t LabelEnd(size_t i) const;
  std::string SqlAttributeDeclarations();
  void DeclareLoopRecords(size_t bodyStart);
  size_t PlsqlPlaceholder(size_t i, size_t end, int depth);
  void TextTargetsOfInto(size_t select, size_t end);
  void CollectTextVariables();
  void NoteAssignedValue(size_t i, size_t end);
  void CollectSimpleIntegers();
  void SimpleIntegerValue(size_t i, size_t end);
  bool SimpleIntegerAt(size_t i) const { return simpleIntegerAt_.count(i) != 0; }
  bool InAssignedValue(size_t i) const { return i > assignedFrom_ && i < assignedTo_; }
  size_t PlsqlWord(size_t i, size_t end);
  size_t DynamicStatement(size_t immediate, size_t end, const std::string* known = nullptr);
  bool InHandler(size_t i) const;
  bool DynamicTextEnd(size_t k, size_t end) const;
  bool Literals(size_t k, size_t end, size_t& last, std::string& text) const;
  bool KnownText(size_t k, size_t end, size_t& last, std::string& text) const;
  static std::string FirstWord(const std::string& text);
  static bool PositionalText(std::string& text, size_t& count);
  static bool DefinitionText(const std::string& text);
  void CommitAround(size_t immediate, size_t end);
  static bool ByPlace(const RewrittenSql& text, size_t places);
  size_t UsingCount(size_t textLast, size_t end) const;
  static bool BlockText(const std::string& text);
  size_t DynamicBlock(size_t immediate, size_t textFirst, size_t textLast,
                      const std::string& known, size_t end);
  bool KeepsRows(size_t i, size_t end);
  void DeclareKeptErrors();
  std::string KeepArrayDmlError() const;
  std::string ArrayDmlError() const;
  bool ForeignKeyHandlers(size_t i, size_t end);
  static std::string ServerConditions(int code);
  static std::string OracleCondition(int code);
  size_t UserException(size_t i, size_t end);
  size_t RecordType(size_t name, size_t end);
  std::string ElementType(size_t from, size_t to);
  size_t Collection(size_t i, size_t end);
  size_t CollectionUse(size_t i, size_t end);
  MethodAt Method(size_t dot, size_t end) const;
  bool DeletesElements(const std::string& name, size_t from, size_t end) const;
  size_t GappedFirstValue(size_t type, size_t stop) const;
  void DeclareGapped(const std::string& name, size_t type, size_t stop);
  size_t ReturnedFirstValue(size_t type, size_t stop) const;
  std::string PackageOf(size_t value, size_t end) const;
  size_t PackageCollectionValue(size_t value, size_t end) const;
  static bool MayKeepGaps(const std::string& type);
  static std::string Gone(const std::string& name);
  size_t GappedUse(size_t i, size_t end);
  bool ReadWhole(size_t i) const;
  std::string GapParameter(size_t i, size_t& close, bool* givesBack = nullptr,
                           size_t last = std::string::npos) const;
  void GivenWithoutGaps(size_t i, size_t end);
  static std::string ReturnedKey(const std::string& function);
  std::string ReturnedGapsKey(size_t value, size_t end, size_t* call = nullptr) const;
  size_t ReturnedCollectionUse(size_t i, size_t end);
  // Functions with OUT or IN OUT parameters (routine_arguments.cpp): the call's ')' where one
  // starts at i; its call made before the statement it stands in; the statement's end where
  // one so starts at i.
  size_t OutFunctionCall(size_t i, size_t end) const;
  size_t OutArgumentsCall(size_t i, size_t end);
  bool MayBeLeftOut(size_t from, size_t i, size_t end) const;
  struct ExpressionFrame {
    bool isCase = false;
    std::string function;  // the word before a '('
    std::vector<std::pair<size_t, size_t>> items;  // arguments, or a CASE's conditions
    size_t itemStart = std::string::npos;  // where the item being read started
    size_t open = std::string::npos;       // the '(' of a function's arguments
    bool selector = false;  // a CASE with a selector: items[0] is it
    char in = 's';  // of a CASE: 's' selector, 'w' condition, 't' result, 'e' ELSE
    bool between = false;  // a BETWEEN waits for its AND
    bool operand = false;  // after AND or OR
  };
  std::vector<ExpressionFrame> ExpressionFrames(size_t from, size_t i, size_t end) const;
  std::optional<std::string> ReachedWhere(size_t from, size_t i, size_t end);
  size_t FirstUnsafeToReadAgain(size_t first, size_t last) const;
  std::string Compared(std::pair<size_t, size_t> range, const std::string& text,
                       std::pair<size_t, size_t> other);
  std::string ReadBeforeCall(size_t i);
  std::vector<std::pair<size_t, size_t>> ConditionOperands(size_t from, size_t to,
                                                           const char* word) const;
  std::string ShortCircuited(size_t from, size_t to, const std::string& var);
  bool CallsInLaterOperands(size_t from, size_t to) const;
  void NoteLaterWhens(size_t i, size_t end);
  std::string ConditionVariable();
  std::string HoistedCondition(size_t from, size_t to, std::string& condition,
                               bool operands = true);
  size_t HoistedCallsEnd(size_t i, size_t end) const;
  size_t OutCallDeclared(size_t i, size_t end, int depth);
  // What a statement whose calls are made before it keeps while it is written: the calls,
  // the values its variables had before them, what each call gave them (OpenHoist saves the
  // outer statement's and starts anew; CloseHoist gives the text to put before the statement).
  struct HoistState {
    bool hoisting = false;
    size_t from = std::string::npos;
    std::string text, snapshots;
    std::map<std::string, std::string> values, snapped;
    std::set<std::string> candidates;
  };
  HoistState OpenHoist(size_t from, size_t to);
  std::string CloseHoist(HoistState& outer);
  size_t HoistedRead(size_t i, size_t end);
  void OwnOutFunctionForms(const std::vector<size_t>& sig, size_t from,
                           const std::string& qualifier, bool first);
  size_t CollectionUseOf(size_t i, size_t end, const std::string& text, const std::string& gone,
                         const std::string& key, bool start);
  void FilledAnew(const std::vector<std::string>& targets, size_t stop);
  bool UsedAsArray(const std::string& name, size_t from, size_t end) const;
  bool SchemaCollectionVariable(const std::string& name, size_t type, size_t end) const;
  size_t KeyedUse(size_t i, size_t end);
  std::vector<std::string> Targets(size_t first, size_t end, size_t& last);
  size_t BulkSelect(size_t select, size_t end);
  size_t BulkReturning(size_t dml, size_t end);
  size_t BulkFetch(size_t fetch, size_t end);
  size_t Forall(size_t forall, size_t end);
  void MarkCursorArrows(size_t open, size_t end);
  static std::string FetchOutOfSequence(const std::string& n);
  size_t ExplicitCursor(size_t i, size_t end);
  bool StoredUnit();
  static std::string PackageView(const std::string& package, const char* view);
  std::string PackageInit(const std::string& statements);
  void AskPackage(const std::string& package);
  std::string PackageVariableType(const std::string& package, const std::string& item) const;
  bool PackageException(const std::string& package, const std::string& item) const;
  size_t PackageDeclaration(size_t at, size_t end, std::string& init);
  size_t PackageItem(size_t i, size_t end);
  bool OutputArgumentsRefused(size_t i, size_t end);
  bool PackageRecord(size_t at, size_t stop);
  bool PackageKeyedOrCursorType(size_t at, size_t stop);
  std::string PackageTypeOf(const std::string& package, const std::string& item) const;
  std::string PackageAttributeType(const std::string& package, const char* view,
                                   const std::map<std::string, std::string>& own,
                                   const std::string& item) const;
  std::string PackageLocalType(size_t i, size_t end, size_t& typeLast);
  size_t PackageCollectionUse(size_t i, size_t last, const std::string& package,
                              const std::string& item, size_t end);
  bool PackageCollection(size_t at, size_t stop);
  std::string PackageCollectionType(const std::string& package, const std::string& item) const;
  size_t OwnPackageType(size_t i, size_t end);
  void OneTextElement(size_t name, size_t end);
  void CollectionOfOneText(size_t name, size_t end);
  size_t Membership(size_t i, size_t end);
  size_t PackageRecordField(size_t i, size_t last, const std::string& package,
                            const std::string& item, size_t end);
  bool DeclaredType(size_t begin, size_t end, std::string& pg, std::string& record);
  size_t BodyEnd(size_t from, size_t end) const;
  size_t Subprogram(size_t kw, size_t end, const std::string& schema);
  bool OwnTransactionFunction(size_t kw, size_t end) const;
  // The unit being made is a subprogram a block or a stored unit declares (made apart under a
  // name of the translator's).
  bool OwnSubprogramUnit() const {
    return out_.unitPgName.rfind("qoci_sub_", 0) == 0 ||
           out_.unitPgName.rfind("qoci_block_sub_", 0) == 0;
  }
  void BodyCursors(size_t from, size_t to);
  void Parameter(size_t begin, size_t end, bool first);
  void ParameterType(size_t begin, size_t end);
  void Trigger(const std::vector<size_t>& sig, size_t name, const std::string& qualified);
  bool Keeping() const;
  std::string KeptConditions() const;
  void OwnStatement(size_t i, size_t end);
  std::string DeferOn();
  void DeclareGuard();
  std::string DeferredTaken(const std::string& undo) const;
  size_t BlockClauseWord(size_t from, size_t to, const char* w) const;
  size_t EndOfIf(size_t i, size_t end) const;
  bool EachTimeCondition(size_t i, size_t end, const std::string& before,
                         const std::string& condition, std::string& text);
  void GuardedExpression(size_t i, const std::string& w, size_t stop, size_t end);
  void GuardedWhens(size_t i, size_t end);
  void CaseNotFoundKept(size_t i, size_t end);
  std::string KeptHandlers();
  static std::string KeepError();
  static std::string KeptErrorRaised();
  std::string KeepingExit() const;

  const std::string& text_;
  const std::vector<SqlToken>& t_;
  RewrittenSql& out_;
  const ClobColumns* clobs_;
  std::vector<size_t> closing_;  // for each '(' the index of its ')', else the token count
  std::vector<size_t> enclosing_;  // the '(' each token stands inside, or npos
  std::map<size_t, size_t> laterWhens_;  // a CASE statement's later WHENs, each its END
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
  std::map<size_t, Limit> limits_;  // by the end of the query they limit
  std::map<size_t, size_t> firstOfEachGroup_;  // GROUP_ID() = 0 of HAVING: its last token
  std::map<size_t, size_t> limitBeforeOrder_;
  std::set<size_t> dropQualifier_;  // a table's name before a column sorted outside the limit  // an ORDER BY to sort outside the limit: its end
  bool plsql_ = false, trigger_ = false;
  bool autonomous_ = false;  // a stored procedure (or a function made one) of its own transaction
  // A package body's own package (as the server stores its name), its private variables with
  // their types and its private exceptions; the packages whose items a unit or block names.
  std::string ownPackage_;
  std::set<size_t> cursorArrows_;  // the => of named arguments of cursors
  std::map<std::string, std::string> subtypes_;  // a block's SUBTYPEs and their server types
  // a block's RECORD types: the server's type and the row of its fields' defaults (empty if none)
  std::map<std::string, std::pair<std::string, std::string>> recordDefs_;
  std::map<std::string, std::string> ownVariables_;
  // A package header's collection types and their server's names; the statements making them.
  std::map<std::string, std::string> ownTypes_;
  std::string packageTypes_;
  std::set<std::string> ownExceptions_, packagesAsked_;
  // The routines of the package body being written, as the server keeps their names: called
  // by the name alone inside it, they are the package's.
  std::set<std::string> ownRoutines_;
  std::set<std::string> outNames_;       // placeholders a block assigns
  size_t bareCall_ = std::string::npos;  // a call without arguments ends here
  std::string statementTail_;  // written after the statement's last token
  std::optional<std::set<std::string>> textRoutines_;  // names of routines the text declares
  // a block's variables by their declared types' kinds, Unknown where two declarations differ
  std::optional<std::map<std::string, Kind>> variableKinds_;
  std::vector<size_t> calls_;            // where the block's "CALL "s stand in sql
  std::map<size_t, std::string> through_;  // a CALL's OUT arguments given through a variable
  std::string typeRecord_;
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
  TableColumns bodyForms_;  // natural_ with the forms of a package body's own functions
  std::set<std::string> ownOutForms_;  // the names those forms are under
  // Variables and parameters declared of a text type (upper-case): a value given to one is
  // written as Oracle writes it.
  std::set<std::string> textVariables_;
  // Those of them declared CHAR or NCHAR, and those declared of a varying text type: a name in
  // both (two scopes) is neither.
  std::set<std::string> charVariables_, varcharVariables_;
  // the tables whose %ROWTYPE a block's records are declared as
  std::map<std::string, std::string> rowTables_;
  std::set<std::string> binaryFloatVariables_;  // declared BINARY_FLOAT
  // The statement (of a block, or the whole text) that returns aggregates of its rows: its
  // RETURNING, its INTO and its end (npos when there is none).
  struct AggregateReturningAt {
    size_t returning = std::string::npos, into = std::string::npos, stop = std::string::npos;
  } aggregateReturning_;
  int caseSelectors_ = 0;  // CASE selectors worked out before their CASE
  // The value of the assignment or initial value being written: after the := (or DEFAULT) up
  // to the ';'. Its conversions are PL/SQL's own, not its SQL's.
  size_t assignedFrom_ = std::string::npos, assignedTo_ = 0;
  std::map<std::string, NumberVariable> numberVariables_;
  // The names (token positions) whose declaration in scope there is a SIMPLE_INTEGER.
  std::set<size_t> simpleIntegerAt_;
  // VARRAY types by name with their limits, nested table types, and the limit of each VARRAY
  // variable.
  std::map<std::string, std::string> varrayLimits_, collectionLimits_;
  std::set<std::string> nestedTypes_;
  std::set<size_t> selectsWrapped_;  // the SELECT … INTO statements whose items were looked at
  // Explicit cursors the block declares (upper-case).
  std::set<std::string> cursors_;
  std::set<std::string> scrollCursors_;  // those of cursors_ declared SCROLL
  std::set<std::string> lockingCursors_;  // those of cursors_ that lock their rows (FOR UPDATE)
  // The declared cursor whose query is being read (its name, IS and ';'), and the refusals of
  // those whose queries call functions with OUT parameters, raised where they open.
  // (by the cursor's name token; cursorScopes_ gives each declared cursor's name and the last
  // token of the block that declares it, VisibleCursor the one a name stands for)
  std::tuple<size_t, size_t, size_t> cursorQuery_{0, 0, 0};
  std::map<size_t, std::string> refusedCursors_;
  std::map<size_t, std::pair<std::string, size_t>> cursorScopes_;
  size_t VisibleCursor(size_t i) const;
  size_t DeclaringBlockEnd(size_t i) const;
  // Collection types the block declares (TABLE OF, VARRAY) by name, with their element types
  // as the server names them; variables of them; REF CURSOR types.
  std::map<std::string, std::string> collectionTypes_, collections_;
  // Tables indexed by text: their types, and the variables of those types with their element
  // types.
  std::set<std::string> keyedTypes_;
  std::map<std::string, std::string> keyed_;
  // Tables indexed by integers: their types; the variables of keyed_ whose keys are integers.
  std::set<std::string> intKeyedTypes_, intKeyed_;
  std::set<std::string> schemaTypes_;  // the schema's collection types variables are of ([owner.]t)
  std::set<std::string> gapped_;  // collections_ whose indexes may lie apart
  std::set<size_t> keptGaps_;      // gapped names given whole with their gaps
  // of the routine whose parameters are being read: mode ('i', or 'x' for what a procedure
  // gives back) and name
  std::vector<std::pair<char, std::string>> gapParameters_;
  bool procedureParameters_ = false;  // the parameters being read are a procedure's
  std::string useText_, useKey_;   // a package's collection CollectionUse works on
  std::string useGone_;            // … and the list of its deleted indexes, where it keeps one
  bool useStart_ = false;          // … named at a statement's start
  size_t returnedCall_ = std::string::npos;  // the call ReturnedCollectionUse is writing
  // Calls of functions with OUT parameters: the one being written, the statement whose calls
  // are made before it, whether such calls may be made before (hoistText_ takes them), how
  // many were made, the form ConvertedArguments chose at the '(' it names.
  size_t outCall_ = std::string::npos;
  size_t hoistStatement_ = std::string::npos;
  bool hoisting_ = false;
  size_t hoistFrom_ = std::string::npos;  // where the statement (or condition) starts
  std::string hoistText_, hoistSnapshots_;
  std::map<std::string, std::string> outValues_, outSnapped_;
  std::set<std::string> outCandidates_;
  // the value each call made before its statement gave, by its first token, and whether an
  // expression is read again to tell where a later call is reached (ReachedWhere)
  std::map<size_t, std::string> madeCalls_;
  bool rereading_ = false;
  // names the text declares variables, parameters or loop records of (FirstUnsafeToReadAgain)
  mutable std::optional<std::set<std::string>> declaredNames_;
  int outCalls_ = 0;
  size_t chosenOpen_ = std::string::npos;
  std::string chosenForm_;
  std::set<std::string> dense_;   // collections_ that are nested tables or VARRAYs
  std::set<std::string> refCursorTypes_, refCursors_;
  std::map<std::string, UserExceptionInfo> userExceptions_;
  size_t userExceptionCount_ = 0;
  std::set<std::string> recordTypes_, records_;  // collections of a table's rows
  std::map<std::string, std::string> cursorDefaults_;  // a cursor's arguments when given none
  // The package body's cursors: the CURSOR and the ';' of each.
  std::vector<std::pair<size_t, size_t>> bodyCursors_;
  bool sqlAttributes_ = false;  // the block reads SQL%ROWCOUNT, %FOUND or %NOTFOUND
  std::string blockDeclarations_;  // declared at the block's start besides loop records
  std::vector<KeepBlock> keep_;
  int keepCount_ = 0;
  bool anonymous_ = false;  // a block run as it is, not a stored unit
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
  bool unitOutReturn_ = false;  // a function whose value goes back in qoci_return (Subprogram)
  std::string unitName_;          // the routine being made, as the server stores its name
  // Its parameters (as written in the server's text, as the server stores the name, OUT or IN
  // OUT) and the BEGIN of its body: a procedure of its own transaction hands them on.
  struct UnitParameter {
    std::string written, stored;
    bool out = false;
    bool outOnly = false;  // OUT without IN: the routine starts it as NULL
  };
  std::vector<UnitParameter> unitParameters_;
  // The lists of deleted indexes the routine takes beside its collections ('x': given back too).
  std::vector<std::pair<char, std::string>> unitGaps_;
  void OwnTransactionArguments(std::string& values, std::string& results) const;
  size_t unitBody_ = std::string::npos;
  bool pivotTableAsked_ = false;  // a table's PIVOT: its columns are asked for
  bool recursiveWith_ = false;    // the statement has a recursive WITH
  // Text to write after the token of the key (the ON of OUTER APPLY, USING of NATURAL JOIN).
  std::map<size_t, std::string> after_;
  std::vector<std::string> onNullColumns_;  // columns of DEFAULT ON NULL, as the server names them
  bool floatColumns_ = false;               // the table made has FLOAT(p) columns
  bool intervalColumns_ = false;            // and INTERVAL ones
  std::optional<std::set<std::string>> standingWords_;  // words with no "." after them
  std::optional<bool> dualOnly_;  // a query whose every FROM reads DUAL alone
  // A block's names declared, and its statements of SQL (from, to, a query of DUAL alone).
  std::optional<std::set<std::string>> blockNames_;
  // a block's statement of SQL: its tokens, whether f alone may be called there, an UPDATE's or
  // DELETE's table
  std::vector<std::tuple<size_t, size_t, bool, std::string>> blockSql_;
};

}  // namespace qoci::rewrite
