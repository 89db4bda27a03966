// The arguments of a call of one of the schema's routines, converted as Oracle converts them to
// their parameters' types (see ConvertedArguments).
#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/oci/translate/rewriter.h"

namespace qoci::rewrite {

// Names before "(" that are no routine or type of the schema: words of the language, Oracle's
// own functions and types. Only a saving: the catalog is asked about any other name, and finds
// only the schema's.
bool BuiltInFunctionName(const std::string& w) {
  static const std::set<std::string> kNames = {
      "ABS", "ACOS", "ADD_MONTHS", "ALL", "AND", "ANY", "APPEND", "AS", "ASCII", "ASCIISTR", "ASIN",
      "ATAN", "ATAN2", "AVG", "BETWEEN", "BIN_TO_NUM", "BITAND", "BY", "CARDINALITY", "CASE", "CAST",
      "CEIL", "CHAR", "CHARACTER", "CHECK", "CHR", "COALESCE", "COLLECT", "COMPOSE", "CONCAT",
      "CONSTRAINT", "CONVERT", "CORR", "COS", "COSH", "COUNT", "COVAR_POP", "COVAR_SAMP",
      "CUME_DIST", "CURRENT_TIMESTAMP", "CURSOR", "DATE", "DECIMAL", "DECODE", "DECOMPOSE",
      "DEFAULT", "DENSE_RANK", "DUMP", "ELSE", "ELSIF", "EMPTY_BLOB", "EMPTY_CLOB", "EXISTS", "EXP",
      "EXTRACT", "FILTER", "FIRST_VALUE", "FLOAT", "FLOOR", "FROM", "FROM_TZ", "GREATEST",
      "GROUPING", "HEXTORAW", "IF", "IN", "INDEX", "INITCAP", "INSTR", "INSTRB", "INTEGER",
      "INTERVAL", "INTO", "IS", "KEEP", "KEY", "LAG", "LAST_DAY", "LAST_VALUE", "LEAD", "LEAST",
      "LENGTH", "LENGTHB", "LISTAGG", "LN", "LNNVL", "LOG", "LOOP", "LOWER", "LPAD", "LTRIM", "MAX",
      "MEDIAN", "MIN", "MOD", "MONTHS_BETWEEN", "NANVL", "NCHAR", "NEW_TIME", "NEXT_DAY", "NLSSORT",
      "NLS_INITCAP", "NLS_LOWER", "NLS_UPPER", "NOT", "NTILE", "NULLIF", "NUMBER", "NUMERIC",
      "NUMTODSINTERVAL", "NUMTOYMINTERVAL", "NVARCHAR2", "NVL", "NVL2", "OF", "ON", "OR",
      "ORA_HASH", "OVER", "PARTITION", "PERCENTILE_CONT", "PERCENTILE_DISC", "PERCENT_RANK", "PIVOT",
      "POWER", "PRIMARY", "RANK", "RATIO_TO_REPORT", "RAW", "RAWTOHEX", "REFERENCES", "REGEXP_COUNT",
      "REGEXP_INSTR", "REGEXP_LIKE", "REGEXP_REPLACE", "REGEXP_SUBSTR", "REMAINDER", "REPLACE",
      "RETURN", "ROUND", "ROW", "ROW_NUMBER", "RPAD", "RTRIM", "SELECT", "SET", "SIGN", "SIN", "SINH",
      "SOME", "SOUNDEX", "SQRT", "STDDEV", "SUBSTR", "SUBSTRB", "SUM", "SYS_CONNECT_BY_PATH",
      "SYS_EXTRACT_UTC", "TABLE", "TAN", "TANH", "THEN", "TIMESTAMP", "TO_BINARY_DOUBLE",
      "TO_BINARY_FLOAT", "TO_CHAR", "TO_CLOB", "TO_DATE", "TO_DSINTERVAL", "TO_MULTI_BYTE",
      "TO_NCHAR", "TO_NUMBER", "TO_SINGLE_BYTE", "TO_TIMESTAMP", "TO_TIMESTAMP_TZ", "TO_YMINTERVAL",
      "TRANSLATE", "TREAT", "TRIM", "TRUNC", "UNIQUE", "UNISTR", "UNPIVOT", "UPPER", "USING",
      "VALUES", "VARCHAR", "VARCHAR2", "VARIANCE", "VAR_POP", "VAR_SAMP", "VSIZE", "WHEN", "WHERE",
      "WHILE", "WIDTH_BUCKET", "WITH", "WITHIN", "XMLAGG",
      // more words that a "(" may follow
      "APPLY", "CROSS", "CUBE", "DISTINCT", "EXCEPT", "FOREIGN", "HAVING", "INTERSECT", "JOIN",
      "LATERAL", "LIKE", "MEMBER", "MINUS", "MULTISET", "PRIOR", "RAISE_APPLICATION_ERROR",
      "RETURNING", "ROLLUP", "SETS", "SUBMULTISET", "SYS_CONTEXT", "SYS_GUID", "UNION", "USERENV",
      "VARRAY"};
  return kNames.count(w) != 0;
}

RoutineForm ParsedRoutineForm(const std::string& form) {
  RoutineForm parsed;
  const size_t bar = form.find('|');
  if (bar != std::string::npos) {
    parsed.defaults = std::strtoul(form.c_str(), nullptr, 10);
    parsed.outFunction = form.find('o') < bar;
  }
  for (size_t at = bar == std::string::npos ? 0 : bar + 1; at + 2 <= form.size();) {
    const size_t semicolon = form.find(';', at);
    if (semicolon == std::string::npos) break;
    const bool outOnly = form[at] == 'o';
    parsed.parameters.push_back(
        {outOnly ? 'x' : form[at], form[at + 1], form.substr(at + 2, semicolon - at - 2), outOnly});
    at = semicolon + 1;
  }
  return parsed;
}

namespace {

// Words before a name whose "(" opens no call: a routine's, cursor's, table's or type's own
// declaration, a column list.
bool DeclaredBefore(const std::string& w) {
  static const std::set<std::string> kWords = {
      "PROCEDURE", "FUNCTION", "CURSOR", "TABLE", "VIEW", "INTO",   "TYPE",   "INDEX",
      "ON",        "TRIGGER",  "PACKAGE", "BODY", "MEMBER", "CONSTRUCTOR", "OF", "REFERENCES",
      "KEY",       "IS",       "AS",      "CONSTRAINT"};
  return kWords.count(w) != 0;
}

}  // namespace

// The kind of a call's argument value..end: its expression's, else, in PL/SQL, a block's
// variable's by its declared type or a record's field by its table's column.
Rewriter::Kind Rewriter::ArgumentKind(size_t value, size_t end) {
  const Kind kind = KindOf(value, end);
  if (kind != Kind::Unknown || !plsql_ || value >= end || t_[value].kind != SqlToken::Word)
    return kind;
  const size_t dot = Next(value + 1, end);
  if (dot >= end) return VariableKind(WordAt(value));
  const size_t field = Next(dot + 1, end);
  if (!Is(dot, SqlToken::Symbol, ".") || field >= end || Next(field + 1, end) < end)
    return Kind::Unknown;
  const std::string type = RowFieldType(value, field);
  return type.empty() ? Kind::Unknown : KindOfServerType(type);
}

Rewriter::Kind Rewriter::VariableKind(const std::string& name) {
  if (!variableKinds_) {
    static const std::set<std::string> kTexts = {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR",
                                                 "NCHAR",    "STRING",  "LONG", "CHARACTER"};
    static const std::set<std::string> kNumbers = {
        "NUMBER",  "NUMERIC",        "DECIMAL", "DEC",      "INTEGER",  "INT",
        "SMALLINT", "PLS_INTEGER",   "BINARY_INTEGER", "NATURAL", "POSITIVE", "FLOAT",
        "REAL",    "SIMPLE_INTEGER", "NATURALN", "POSITIVEN", "SIGNTYPE"};
    std::map<std::string, Kind> kinds;
    const size_t end = t_.size();
    for (size_t j = 0; j < end; ++j) {
      if (t_[j].kind != SqlToken::Word || !Sig(j) || PlsqlKeyword(WordAt(j))) continue;
      size_t type = Next(j + 1, end);
      while (WordAt(type) == "CONSTANT" || WordAt(type) == "IN" || WordAt(type) == "OUT" ||
             WordAt(type) == "NOCOPY")
        type = Next(type + 1, end);
      if (type >= end || t_[type].kind != SqlToken::Word) continue;
      const std::string w = WordAt(type);
      Kind kind = kTexts.count(w) != 0     ? Kind::Text
                  : kNumbers.count(w) != 0 ? Kind::Number
                  : w == "DATE"            ? Kind::Date
                  : w == "TIMESTAMP" && WordAt(Next(type + 1, end)) != "WITH" ? Kind::Timestamp
                                           : Kind::Unknown;
      // v other%TYPE, v table.column%TYPE
      const size_t after = Next(type + 1, end);
      if (Is(after, SqlToken::Symbol, "%") && WordAt(Next(after + 1, end)) == "TYPE") {
        const auto earlier = kinds.find(w);
        kind = earlier == kinds.end() ? Kind::Unknown : earlier->second;
      } else if (Is(after, SqlToken::Symbol, ".")) {
        const size_t column = Next(after + 1, end), percent = Next(column + 1, end);
        if (column < end && Is(percent, SqlToken::Symbol, "%") &&
            WordAt(Next(percent + 1, end)) == "TYPE") {
          const std::string table = PgWord(type);
          if (natural_ == nullptr) {
            out_.columnTables.push_back(table);
          } else if (const auto names = natural_->find(table), types = natural_->find("%" + table);
                     names != natural_->end() && types != natural_->end()) {
            const auto at = std::find(names->second.begin(), names->second.end(), PgWord(column));
            if (at != names->second.end())
              kind = KindOfServerType(types->second[at - names->second.begin()]);
          }
        }
      }
      if (kind == Kind::Unknown) continue;
      const auto [at, added] = kinds.emplace(WordAt(j), kind);
      if (!added && at->second != kind) at->second = Kind::Unknown;
    }
    variableKinds_ = std::move(kinds);
  }
  const auto found = variableKinds_->find(name);
  return found == variableKinds_->end() ? Kind::Unknown : found->second;
}

// Oracle's order among the numeric types when it chooses between overloads: PLS_INTEGER,
// NUMBER, BINARY_FLOAT, BINARY_DOUBLE. -1 for a parameter kind that is no number.
static int ParameterRank(char kind) {
  return kind == 'p' ? 0 : kind == 'n' ? 1 : kind == 'f' ? 2 : kind == 'b' ? 3 : -1;
}

// The rank (as ParameterRank) of the argument value..end's type; a text ranks as a NUMBER, the
// first numeric type it converts to. -1 for what is no number or text.
int Rewriter::NumericRank(size_t value, size_t end) {
  const size_t after = Next(value + 1, end);
  if (t_[value].kind == SqlToken::Number && after < end && TypedNumberSuffix(after) &&
      Next(after + 1, end) >= end)
    return WordAt(after) == "F" ? 2 : 3;
  if (Is(after, SqlToken::Symbol, "(") && Close(after, end) + 1 >= end) {
    const std::string w = WordAt(value);
    const size_t as = OwnLevelWord(after + 1, Close(after, end), "AS");
    const std::string to = w == "CAST" && as < end ? WordAt(Next(as + 1, end)) : "";
    if (w == "TO_BINARY_FLOAT" || to == "BINARY_FLOAT") return 2;
    if (w == "TO_BINARY_DOUBLE" || to == "BINARY_DOUBLE") return 3;
  }
  // PL/SQL takes an integer literal within PLS_INTEGER's range (so is a sign before it) as a
  // PLS_INTEGER; SQL, also a block's query or DML, takes every number as a NUMBER
  if (plsql_ && !InSqlStatement(value)) {
    const size_t digits = Is(value, SqlToken::Symbol, "-") || Is(value, SqlToken::Symbol, "+")
                              ? after
                              : value;
    const std::string d = digits < end ? Text(digits) : "";
    if (digits < end && t_[digits].kind == SqlToken::Number && Next(digits + 1, end) >= end &&
        !d.empty() && d.size() <= 10 &&
        std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::stoll(d) <= 2147483647)
      return 0;
  }
  if (plsql_ && t_[value].kind == SqlToken::Word && after >= end) {
    // a block's variable by its declared type, where every declaration of the name agrees
    int rank = -1;
    for (size_t j = 0; j < t_.size(); ++j) {
      if (t_[j].kind != SqlToken::Word || WordAt(j) != WordAt(value) || !Sig(j)) continue;
      size_t type = Next(j + 1, t_.size());
      while (WordAt(type) == "CONSTANT" || WordAt(type) == "IN" || WordAt(type) == "NOCOPY")
        type = Next(type + 1, t_.size());
      const std::string w = WordAt(type);
      const int own = w == "PLS_INTEGER" || w == "BINARY_INTEGER" || w == "SIMPLE_INTEGER" ? 0
                      : w == "BINARY_FLOAT"                                           ? 2
                      : w == "BINARY_DOUBLE"                                          ? 3
                                                                                      : -1;
      if (own < 0) continue;
      if (rank >= 0 && rank != own) return -1;
      rank = own;
    }
    if (rank >= 0) return rank;
  }
  const Kind kind = ArgumentKind(value, end);
  return kind == Kind::Number || kind == Kind::Text || kind == Kind::Clob ? 1 : -1;
}

// Whether the token at i stands in a statement of SQL inside PL/SQL: a query (also a cursor's
// or a loop's) or DML, which the SQL engine works out with its own types.
bool Rewriter::InSqlStatement(size_t i) const {
  for (size_t j = Prev(i); j != std::string::npos; j = Prev(j)) {
    const std::string w = WordAt(j);
    if (w == "SELECT" || w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE")
      return true;
    if (StatementStart(j)) return false;
  }
  return false;
}

// A call of one of the schema's routines (or a package's, a schema here): Oracle converts each
// IN argument to its parameter's type (a NUMBER or DATE given for a VARCHAR2, a text for a
// NUMBER or a DATE), where the server finds no routine for such arguments or reads a text
// otherwise. The catalog tells the
// routine's parameters, asked for on the first rewrite; with one form of the name, each IN
// argument for a text parameter is the text Oracle writes of it (a number as TO_CHAR writes
// it, a date by the session's format, a CHAR with its blanks), each for a NUMBER the number
// Oracle reads (ORA-01722 for a text that is none), and a text for a DATE the date the
// session's format reads (never the server's own reading). A literal, NULL or placeholder of
// the parameter's own kind goes as it is. The last token used, or 0 to go on as before.
size_t Rewriter::ConvertedArguments(size_t open, size_t close, size_t end, int depth) {
  constexpr size_t npos = std::string::npos;
  if (close >= end || createTable_ || alterTable_ || (ddl_ && !plsql_ && !sessionView_)) return 0;
  const size_t name = Prev(open);
  if (name == npos || (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
    return 0;
  std::string key = PgStored(name);
  size_t first = name;
  const size_t dot = Prev(name);
  const bool qualified = dot != npos && Is(dot, SqlToken::Symbol, ".");
  if (!qualified && t_[name].kind == SqlToken::Word && BuiltInFunctionName(WordAt(name))) return 0;
  if (qualified) {
    first = Prev(dot);
    if (first == npos || (t_[first].kind != SqlToken::Word && t_[first].kind != SqlToken::QuotedName))
      return 0;
    if (const size_t more = Prev(first); more != npos && Is(more, SqlToken::Symbol, ".")) return 0;
    if (WordAt(first) == "DBMS_OUTPUT" || WordAt(first) == "SYS") return 0;
    key = PgStored(first) + "." + key;
  } else if (!ownPackage_.empty() && ownRoutines_.count(PgStored(name)) != 0) {
    key = ownPackage_ + "." + key;  // the package body's own routine
  } else if (plsql_) {
    // a routine the text declares hides the schema's of its name
    if (!textRoutines_) {
      textRoutines_.emplace();
      for (size_t j = 0; j < t_.size(); ++j)
        if (WordAt(j) == "FUNCTION" || WordAt(j) == "PROCEDURE")
          if (const size_t n = Next(j + 1, t_.size()); n < t_.size()) textRoutines_->insert(PgStored(n));
    }
    if (textRoutines_->count(key) != 0 && ownOutForms_.count(key) == 0) return 0;
  }
  if (const size_t before = Prev(first); before != npos && DeclaredBefore(WordAt(before))) return 0;
  if (!openers_.empty() && openers_.back() == "INSERT") return 0;
  key = "(:)" + key;
  if (natural_ == nullptr) {
    if (std::find(out_.columnTables.begin(), out_.columnTables.end(), key) ==
        out_.columnTables.end())
      out_.columnTables.push_back(key);
    // the tables whose columns tell the arguments' kinds are asked for with the routine
    if (Next(open + 1, close) < close)
      for (const auto& [from, to] : Arguments(open, close)) ArgumentKind(Next(from, to), to);
    return 0;
  }
  const auto found = natural_->find(key);
  if (found == natural_->end() || found->second.empty()) return 0;
  if (Next(open + 1, close) >= close) return 0;
  const auto args = Arguments(open, close);
  // the call's arguments by place, then by name
  size_t placed = 0;
  std::vector<std::string> names;
  for (const auto& [from, to] : args) {
    const size_t head = Next(from, to);
    if (head >= to) return 0;
    if (Is(Next(head + 1, to), SqlToken::Symbol, "=>"))
      names.push_back(PgStored(head));
    else if (names.empty())
      ++placed;
    else
      return 0;  // by place after by name: the server's refusal stands
  }
  using Parameter = RoutineForm::Parameter;
  // The one form that takes these arguments: each named parameter after those given by place,
  // every parameter without a default given. Several forms of the name (overloads) that take
  // them are told apart by the arguments' kinds (ChosenForm).
  std::vector<std::vector<Parameter>> taking;
  for (const std::string& form : found->second) {
    RoutineForm parsed = ParsedRoutineForm(form);
    const size_t defaults = parsed.defaults;
    std::vector<Parameter> own = std::move(parsed.parameters);
    if (placed + names.size() > own.size()) continue;
    std::vector<bool> given(own.size(), false);
    std::fill(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(placed), true);
    bool takes = true;
    for (const std::string& n : names) {
      const auto p = std::find_if(own.begin() + static_cast<std::ptrdiff_t>(placed), own.end(),
                                  [&](const Parameter& q) { return q.name == n; });
      if (p == own.end() || given[p - own.begin()]) takes = false;
      else given[p - own.begin()] = true;
    }
    for (size_t k = 0; takes && k + defaults < own.size(); ++k) takes = given[k];
    if (!takes) continue;
    taking.push_back(std::move(own));
  }
  if (taking.empty()) return 0;
  // the parameter an argument is given for in a form
  auto parameterOf = [&](const std::vector<Parameter>& form, size_t k) -> const Parameter* {
    const size_t head = Next(args[k].first, args[k].second);
    if (!Is(Next(head + 1, args[k].second), SqlToken::Symbol, "=>")) return &form[k];
    for (const Parameter& p : form)
      if (p.name == PgStored(head)) return &p;
    return nullptr;
  };
  // whether the form was chosen among forms that differ in their numeric types: the server
  // must then be told which (it would choose by its own order)
  bool numericChoice = false;
  if (taking.size() > 1) {
    // Overloads by type alone: the form whose parameters are of the arguments' own kinds, else
    // the one form that Oracle's implicit conversions reach (a NUMBER or DATE for a VARCHAR2, a
    // text for a NUMBER or a DATE); the server's choice where that tells none. The numeric
    // types count as one kind here; Oracle's order among them tells such forms apart after.
    std::vector<Kind> kinds;
    std::vector<int> ranks;
    for (size_t k = 0; k < args.size(); ++k) {
      const size_t head = Next(args[k].first, args[k].second);
      const size_t arrow = Next(head + 1, args[k].second);
      const size_t value = Is(arrow, SqlToken::Symbol, "=>") ? Next(arrow + 1, args[k].second) : head;
      kinds.push_back(value < args[k].second ? ArgumentKind(value, args[k].second) : Kind::Unknown);
      ranks.push_back(value < args[k].second ? NumericRank(value, args[k].second) : -1);
      if (kinds.back() == Kind::Unknown && ranks.back() >= 0) kinds.back() = Kind::Number;
    }
    // An OUT argument is a variable whose own type must match as an IN argument's does.
    auto fits = [&](const std::vector<Parameter>& form, bool exact) {
      for (size_t k = 0; k < args.size(); ++k) {
        const Parameter* p = parameterOf(form, k);
        if (p == nullptr) return false;
        const Kind a = kinds[k];
        const bool text = a == Kind::Text || a == Kind::Clob;
        const bool date = a == Kind::Date || a == Kind::Timestamp;
        const bool number = ParameterRank(p->kind) >= 0;
        if (a == Kind::Unknown) return false;
        if (a == Kind::Null) continue;
        const bool own = (p->kind == 't' && text) || (number && a == Kind::Number) ||
                         (p->kind == 'd' && a == Kind::Date) ||
                         (p->kind == 's' && a == Kind::Timestamp);
        // a DATE and a TIMESTAMP convert into each other, each of them into text
        const bool reached = (p->kind == 't' && (a == Kind::Number || date)) ||
                             ((number || p->kind == 'd' || p->kind == 's') && text) ||
                             ((p->kind == 'd' || p->kind == 's') && date);
        if (!own && (exact || !reached)) return false;
      }
      return true;
    };
    // Of forms that differ only within the numeric types, Oracle takes for each argument its
    // own type's, else a higher type's, the first in its order, before any lower (two
    // arguments of different types meet at the higher one): the form that needs the fewest
    // steps so, where one alone does.
    auto numericallyFirst = [&](const std::vector<const std::vector<Parameter>*>& forms)
        -> const std::vector<Parameter>* {
      const std::vector<Parameter>* best = nullptr;
      int least = 0, times = 0;
      for (const auto* form : forms) {
        int steps = 0;
        for (size_t k = 0; k < args.size(); ++k) {
          const Parameter* p = parameterOf(*form, k);
          const Parameter* other = parameterOf(*forms.front(), k);
          const int q = ParameterRank(p->kind), r = ranks[k];
          if (p->kind != other->kind && (q < 0 || ParameterRank(other->kind) < 0)) return nullptr;
          // a NUMBER taken as a PLS_INTEGER costs less than one step up (Oracle's example: two
          // NUMBERs take (PLS_INTEGER, BINARY_FLOAT) before (NUMBER, BINARY_DOUBLE))
          steps += q < 0 || r < 0 ? 0
                   : q >= r       ? 2 * (q - r)
                   : q == 0 && r == 1 ? 1
                                      : 200 + r - q;
        }
        if (best == nullptr || steps < least) best = form, least = steps, times = 1;
        else if (steps == least) ++times;
      }
      return times == 1 ? best : nullptr;
    };
    // Forms that take the arguments' own kinds alike (a NULL fits any), or, where none takes
    // them as they are, several that implicit conversions reach: PL/SQL's compiler refuses the
    // call.
    std::vector<Parameter> chosen;
    for (const bool exact : {true, false}) {
      std::vector<const std::vector<Parameter>*> fitting;
      for (const auto& form : taking)
        if (fits(form, exact)) fitting.push_back(&form);
      if (fitting.size() == 1) {
        chosen = *fitting.front();
        break;
      }
      if (fitting.size() > 1) {
        if (const auto* first = numericallyFirst(fitting)) {
          chosen = *first;
          numericChoice = true;
          break;
        }
        // a statement of SQL (no block) is refused as SQL gives PL/SQL's errors
        const std::string what =
            "too many declarations of '" + OracleWord(name) + "' match this call";
        const std::string head = WordAt(Next(0, t_.size()));
        failed_ = plsql_ || head == "BEGIN" || head == "DECLARE"
                      ? SqlRewriteError{6550, "PLS-00307: " + what, t_[name].begin}
                      : SqlRewriteError{6553, "PLS-307: " + what, t_[name].begin};
        return close;
      }
    }
    if (chosen.empty()) return 0;
    taking = {chosen};
  }
  const std::vector<Parameter>& parameters = taking.front();
  // the form chosen, for a function whose OUT parameters come back beside its value
  chosenOpen_ = open;
  chosenForm_.clear();
  for (const std::string& form : found->second) {
    const RoutineForm parsed = ParsedRoutineForm(form);
    if (!parsed.outFunction || parsed.parameters.size() != parameters.size()) continue;
    if (std::equal(parameters.begin(), parameters.end(), parsed.parameters.begin(),
                   [](const Parameter& a, const Parameter& b) {
                     return a.name == b.name && a.kind == b.kind;
                   }))
      chosenForm_ = form;
  }
  // each argument's value's first token and the function that converts it
  std::vector<std::pair<size_t, const char*>> values;
  std::vector<const char*> ends;  // what closes each conversion
  bool any = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const size_t head = Next(args[k].first, args[k].second);
    const size_t arrow = Next(head + 1, args[k].second);
    const Parameter* parameter = parameterOf(parameters, k);
    const size_t value = Is(arrow, SqlToken::Symbol, "=>") ? Next(arrow + 1, args[k].second) : head;
    if (head >= args[k].second || value >= args[k].second) return 0;
    const char* conversion = nullptr;
    const bool numeric = parameter != nullptr && (parameter->kind == 'n' || parameter->kind == 'p');
    if (parameter != nullptr && parameter->mode == 'i' &&
        (parameter->kind == 't' || numeric || parameter->kind == 'd')) {
      const bool alone = Next(value + 1, args[k].second) >= args[k].second;
      const SqlToken::Kind kind = t_[value].kind;
      const bool asItIs = alone && (kind == SqlToken::Placeholder || WordAt(value) == "NULL" ||
                                    (parameter->kind == 't' && kind == SqlToken::String) ||
                                    (numeric && kind == SqlToken::Number));
      if (!asItIs)
        conversion = parameter->kind == 't' ? "qoci.ora_text("
                     : numeric              ? "qoci.value_number("
                                            : "qoci.date_argument(";
    }
    const char* closing = ")";
    // (a function's OUT arguments too: its caller takes them back by assignment)
    if (numericChoice && parameter != nullptr &&
        (parameter->mode == 'i' || !chosenForm_.empty()) && ParameterRank(parameter->kind) >= 0) {
      // the server's type of the chosen form's parameter, where it would choose another
      const Kind given = ArgumentKind(value, args[k].second);
      const bool number = given == Kind::Null || (given != Kind::Text && given != Kind::Clob &&
                                                  NumericRank(value, args[k].second) >= 0);
      conversion = number ? "CAST(" : "CAST(qoci.value_number(";
      closing = parameter->kind == 'f'   ? (number ? " AS real)" : ") AS real)")
                : parameter->kind == 'b' ? (number ? " AS double precision)" : ") AS double precision)")
                : parameter->kind == 'p' ? (number ? " AS qoci.pls_integer)" : ") AS qoci.pls_integer)")
                                         : (number ? " AS numeric)" : ") AS numeric)");
    }
    // An OUT argument of a procedure's CALL: the server writes back only into a variable of
    // the parameter's own type, so a numeric variable of another type (a PLS_INTEGER for a
    // NUMBER, a NUMBER for a PLS_INTEGER) or a text variable goes through one of the form's
    // type, set before the call and read back after it (after the statement's ';': without one
    // the value would be lost, and the argument goes as it is). A text is converted as Oracle
    // converts it: read as a number only for an IN OUT parameter (ORA-06502 where it is none),
    // written back as TO_CHAR writes the number.
    if (conversion == nullptr && parameter != nullptr && parameter->mode == 'x' &&
        (parameter->kind == 'p' || parameter->kind == 'n') && plsql_ && StatementStart(first) &&
        StatementEnd(first, end) < end && !calls_.empty() &&
        calls_.back() + 5 <= out_.sql.size() &&
        out_.sql.compare(calls_.back(), 5, "CALL ") == 0 &&
        out_.sql.find(';', calls_.back()) == std::string::npos &&
        t_[value].kind == SqlToken::Word && Next(value + 1, args[k].second) >= args[k].second) {
      const int rank = NumericRank(value, args[k].second);
      const Kind given = ArgumentKind(value, args[k].second);
      const bool text = rank == 1 && given == Kind::Text;
      const bool number = rank != 1 || given == Kind::Number;
      if (rank >= 0 && (number || text) && !(number && rank == 1 && parameter->kind == 'n')) {
        const std::string through = "qoci_out_arg_" + std::to_string(++outCalls_);
        blockDeclarations_ += " " + through +
                              (parameter->kind == 'p' ? " qoci.pls_integer;" : " numeric;");
        // (a PLS_INTEGER takes the number rounded)
        const std::string number = text ? "qoci.value_number(" + Text(value) + ")" : Text(value);
        const std::string set =
            through + " := " +
            (text && parameter->outOnly ? std::string("NULL")
             : parameter->kind == 'p'   ? "pg_catalog.round(" + number + ")"
                                        : number) +
            "; ";
        out_.sql.insert(calls_.back(), set);
        for (auto& o : out_.origin)
          if (o.first >= calls_.back()) o.first += set.size();
        calls_.back() += set.size();
        after_[StatementEnd(first, end)] +=
            " " + Text(value) + " := " + (text ? "qoci.ora_text(" + through + ")" : through) + ";";
        through_.emplace(value, through);
        any = true;
      }
    }
    any = any || conversion != nullptr;
    values.emplace_back(value, conversion);
    ends.push_back(closing);
  }
  if (!any) return 0;
  Emit("(", t_[open].begin);
  openers_.push_back(WordAt(name));
  for (size_t k = 0; k < args.size(); ++k) {
    if (k > 0) Range(args[k - 1].second, args[k - 1].second + 1, depth + 1);  // the comma
    const auto [value, conversion] = values[k];
    if (const auto via = through_.find(value); via != through_.end()) {
      Range(args[k].first, value, depth + 1);
      Emit(via->second, t_[value].begin);
      through_.erase(via);
      continue;
    }
    if (conversion == nullptr) {
      Range(args[k].first, args[k].second, depth + 1);
      continue;
    }
    Range(args[k].first, value, depth + 1);
    Emit(conversion, t_[value].begin);
    Range(value, args[k].second, depth + 1);
    Emit(ends[k], t_[std::min(args[k].second, t_.size() - 1)].begin);
  }
  openers_.pop_back();
  if (const auto put = before_.find(close); put != before_.end()) {
    Emit(put->second, t_[close].begin);
    before_.erase(put);
  }
  Emit(")", t_[close].begin);
  return close;
}

}  // namespace qoci::rewrite

namespace qoci::rewrite {

// Functions with OUT or IN OUT parameters. The server's function gives back one record of
// those parameters and its value (qoci_return, see Subprogram), so a call in PL/SQL is made
// before the statement it stands in: the record is read into a variable of the block, the
// OUT arguments take their parameters' values from it, and the statement reads the value
// where the call stood (Oracle also copies OUT values back as the call returns). SQL cannot
// call such a function: Oracle refuses it (ORA-06572).

// The ')' of a call at i (name, pkg.name or a package body's own routine) of a function whose
// forms the catalog marks as giving OUT parameters back; npos otherwise.
size_t Rewriter::OutFunctionCall(size_t i, size_t end) const {
  constexpr size_t npos = std::string::npos;
  if (natural_ == nullptr || i >= end ||
      (t_[i].kind != SqlToken::Word && t_[i].kind != SqlToken::QuotedName) ||
      Is(Prev(i), SqlToken::Symbol, "."))
    return npos;
  size_t name = i;
  std::string key = PgStored(i);
  if (const size_t dot = Next(i + 1, end); Is(dot, SqlToken::Symbol, ".")) {
    name = Next(dot + 1, end);
    if (name >= end || (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
      return npos;
    key += "." + PgStored(name);
  } else if (!ownPackage_.empty() && ownRoutines_.count(key) != 0) {
    key = ownPackage_ + "." + key;
  } else if (t_[i].kind == SqlToken::Word && BuiltInFunctionName(WordAt(i))) {
    return npos;
  }
  if (const size_t before = Prev(i); before != npos && DeclaredBefore(WordAt(before))) return npos;
  const size_t open = Next(name + 1, end);
  if (!Is(open, SqlToken::Symbol, "(")) return npos;
  const auto found = natural_->find("(:)" + key);
  if (found == natural_->end()) return npos;
  for (const std::string& form : found->second)
    if (ParsedRoutineForm(form).outFunction) {
      const size_t close = Close(open, end);
      return close < end ? close : npos;
    }
  return npos;
}

// A call at i of a function with OUT parameters: Oracle's refusal in SQL; in PL/SQL the call
// goes to hoistText_ and its value is read where it stood. The last token used, or npos.
size_t Rewriter::OutArgumentsCall(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  if (i == outCall_) return npos;
  const size_t close = OutFunctionCall(i, end);
  if (close == npos) return npos;
  // read again (ReachedWhere): the value the call made before gave
  if (rereading_) {
    const auto made = madeCalls_.find(i);
    if (made != madeCalls_.end()) Emit(made->second, t_[i].begin);
    else if (failed_.text.empty())  // (never made twice)
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: a function with OUT parameters called where what "
                 "decides whether a later one is called is not worked out before it",
                 t_[i].begin};
    return close;
  }
  size_t name = i;
  if (const size_t dot = Next(i + 1, end); Is(dot, SqlToken::Symbol, ".")) name = Next(dot + 1, end);
  const size_t open = Next(name + 1, end);
  const size_t outer = std::exchange(outCall_, i);
  chosenOpen_ = npos;
  const std::string call = Captured(i, close + 1);
  outCall_ = outer;
  if (!failed_.text.empty()) return close;
  if (chosenOpen_ != open || chosenForm_.empty()) {
    Emit(call, t_[i].begin);  // another form of the name, without OUT parameters
    return close;
  }
  const std::string form = chosenForm_;
  if (!plsql_ || InSqlStatement(i)) {
    const std::string refusal = "RAISE EXCEPTION USING ERRCODE = 'O6572', MESSAGE = " +
                                Quote("Function " + OracleWord(name) + " has out arguments", '\'') +
                                "; ";
    const auto& [cursor, query, queryEnd] = cursorQuery_;
    if (plsql_ && (hoisting_ || (query < i && i < queryEnd))) {
      // a block's query or DML: refused as it runs, where a handler may take the error; a
      // declared cursor's as it opens
      (hoisting_ ? hoistText_ : refusedCursors_[cursor]) += refusal;
      Emit("NULL", t_[i].begin);
      return close;
    }
    failed_ = {6572, "Function " + OracleWord(name) + " has out arguments", t_[i].begin};
    return close;
  }
  if (!hoisting_) {
    failed_ = {kOraUnimplementedCode,
               "unimplemented feature: a function with OUT parameters called in a CASE "
               "statement's WHEN where handlers guard each statement, or outside a block's "
               "statements",
               t_[i].begin};
    return close;
  }
  // Made before the statement, the call would be made where Oracle may make none: in a later
  // branch of CASE or argument of COALESCE, NVL2 or DECODE it is made only where Oracle
  // reaches it (reached, see ReachedWhere); after AND or OR inside them it stays refused.
  std::string reached;
  if (hoistFrom_ != npos && MayBeLeftOut(hoistFrom_, i, end)) {
    const std::optional<std::string> where = ReachedWhere(hoistFrom_, i, end);
    if (!where) {
      if (failed_.text.empty())
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: a function with OUT parameters called after AND or OR, "
                   "or in CASE, DECODE, COALESCE or NVL2",
                   t_[i].begin};
      return close;
    }
    reached = "qoci_reached_" + std::to_string(++outCalls_);
    blockDeclarations_ += " " + reached + " boolean;";
    hoistText_ += reached + " := coalesce(" + *where + ", false); ";
  }
  const std::vector<RoutineForm::Parameter> parameters = ParsedRoutineForm(form).parameters;
  const std::string record = "qoci_out_" + std::to_string(++outCalls_);
  std::string back;
  const auto args = Arguments(open, close);
  for (size_t k = 0; k < args.size(); ++k) {
    size_t value = Next(args[k].first, args[k].second);
    const RoutineForm::Parameter* parameter = k < parameters.size() ? &parameters[k] : nullptr;
    if (const size_t arrow = Next(value + 1, args[k].second); Is(arrow, SqlToken::Symbol, "=>")) {
      parameter = nullptr;
      for (const auto& p : parameters)
        if (p.name == PgStored(value)) parameter = &p;
      value = Next(arrow + 1, args[k].second);
    }
    if (parameter == nullptr || parameter->mode != 'x' || value >= args[k].second) continue;
    const SqlToken::Kind kind = t_[value].kind;
    if (kind != SqlToken::Word && kind != SqlToken::QuotedName && kind != SqlToken::Placeholder) {
      failed_ = {6550,
                 "PLS-00363: expression '" + Text(value) + "' cannot be used as an assignment target",
                 t_[value].begin};
      return close;
    }
    outCall_ = i;  // the target as it is
    back += Captured(value, args[k].second) + " := " + record + "." +
            Quote(parameter->name, '"') + "; ";
    outCall_ = outer;
    // the statement reads the variable from here on as this call left it (where the call is
    // made: as it was before, where not)
    if (t_[value].kind == SqlToken::Word && Next(value + 1, args[k].second) >= args[k].second) {
      const std::string left = record + "." + Quote(parameter->name, '"');
      outValues_[WordAt(value)] =
          reached.empty() ? left
                          : "(CASE WHEN " + reached + " THEN " + left + " ELSE " +
                                ReadBeforeCall(value) + " END)";
    }
    // a collection given back with the indexes the function deleted: the caller's list takes
    // them, or the collection is closed up over them where it keeps none
    const std::string gone = Gone(parameter->name);
    if (std::none_of(parameters.begin(), parameters.end(),
                     [&](const auto& p) { return p.mode == 'x' && p.name == gone; }) ||
        Next(value + 1, args[k].second) < args[k].second || t_[value].kind != SqlToken::Word)
      continue;
    const std::string x = Text(value);
    back += gapped_.count(WordAt(value)) != 0
                ? Gone(WordAt(value)) + " := " + record + "." + Quote(gone, '"') + "; "
                : x + " := qoci.gap_compact(" + x + ", " + record + "." + Quote(gone, '"') + "); ";
  }
  blockDeclarations_ += " " + record + " record;";
  // (a call not reached still gives the record its shape, its values NULL: the gate stops the
  // scan before the function runs)
  if (reached.empty())
    hoistText_ += "SELECT * INTO " + record + " FROM " + call + "; " + back;
  else
    hoistText_ += "SELECT * INTO " + record + " FROM " + call + " WHERE " + reached + "; IF " +
                  reached + " THEN " + back + "END IF; ";
  Emit("(" + record + ".qoci_return)", t_[i].begin);
  madeCalls_[i] = "(" + record + ".qoci_return)";
  return close;
}

// What the statement being written reads of the variable at i just before the call being
// made: what a call before it left there, else its value before the statement's calls.
std::string Rewriter::ReadBeforeCall(size_t i) {
  const std::string w = WordAt(i);
  if (const auto value = outValues_.find(w); value != outValues_.end()) return value->second;
  auto [snap, added] = outSnapped_.try_emplace(w, "qoci_snap_" + std::to_string(++outCalls_));
  if (added) {
    blockDeclarations_ += " " + snap->second + " record;";
    hoistSnapshots_ += "SELECT " + Text(i) + " AS v INTO " + snap->second + "; ";
  }
  return snap->second + ".v";
}

// Where Oracle reaches the call at i of the expression from `from` on that MayBeLeftOut
// names: the condition (of the server's) under which it does, as the expressions around it
// (CASE, COALESCE, NVL2, DECODE) work out only what they need, reading what the calls made
// before it gave; nullopt after AND or OR inside them.
std::optional<std::string> Rewriter::ReachedWhere(size_t from, size_t i, size_t end) {
  const std::vector<ExpressionFrame> frames = ExpressionFrames(from, i, end);
  std::vector<std::string> terms;
  const auto read = [&](std::pair<size_t, size_t> range) -> std::optional<std::string> {
    if (range.first >= range.second) return std::nullopt;
    // the gate works this out a second time: only where that gives what the statement's
    // own reading gives and changes nothing
    if (const size_t k = FirstUnsafeToReadAgain(range.first, range.second); k < range.second) {
      if (failed_.text.empty())
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: a function with OUT parameters called after a "
                   "condition or value that calls another function or reads " +
                       OracleWord(k) + ", which may change",
                   t_[k].begin};
      return std::nullopt;
    }
    const bool outer = std::exchange(rereading_, true);
    const std::string text = "(" + Translated(range.first, range.second) + ")";
    rereading_ = outer;
    return text;
  };
  for (const ExpressionFrame& f : frames) {
    if (f.operand) return std::nullopt;
    if (f.isCase) {
      if (f.in == 's') continue;
      const size_t first = f.selector ? 1 : 0;
      std::optional<std::string> selector;
      if (f.selector && !(selector = read(f.items[0]))) return std::nullopt;
      // the conditions before the one being read (or whose result is read) took no branch
      const size_t conditions = f.items.size() - first;
      const size_t passed = f.in == 't' ? conditions - 1 : conditions;
      for (size_t c = 0; c <= passed && c < conditions; ++c) {
        if (c == passed && f.in != 't') break;
        const auto condition = read(f.items[first + c]);
        if (!condition) return std::nullopt;
        const std::string test =
            selector ? "(" + Compared(f.items[0], *selector, f.items[first + c]) + " = " +
                           Compared(f.items[first + c], *condition, f.items[0]) + ")"
                     : *condition;
        terms.push_back(c == passed ? test + " IS TRUE" : test + " IS NOT TRUE");
      }
    } else if (f.function == "COALESCE") {
      for (const auto& argument : f.items) {
        const auto value = read(argument);
        if (!value) return std::nullopt;
        terms.push_back(*value + " IS NULL");
      }
    } else if (f.function == "NVL2" && !f.items.empty() && f.items.size() <= 2) {
      const auto value = read(f.items[0]);
      if (!value) return std::nullopt;
      terms.push_back(*value + (f.items.size() == 1 ? " IS NOT NULL" : " IS NULL"));
    } else if (f.function == "DECODE" && f.items.size() > 1) {
      // DECODE(e, s1, r1, s2, r2 …[, default]): a search is reached where none before it
      // matched, a result where its search matched, the default where none did
      // (compared as the statement's DECODE compares: in the first search's type)
      const size_t slot = f.items.size(), count = Arguments(f.open, Close(f.open, end)).size();
      const auto value = read(f.items[0]);
      if (!value) return std::nullopt;
      const bool fallback = count % 2 == 0 && slot == count - 1;
      const size_t first = Next(f.items[1].first, f.items[1].second);
      const bool textSearch = first < f.items[1].second && t_[first].kind == SqlToken::String &&
                              Next(first + 1, f.items[1].second) >= f.items[1].second;
      for (size_t k = 1; k < slot; k += 2) {
        const auto search = read(f.items[k]);
        if (!search) return std::nullopt;
        const std::string matched =
            textSearch ? "(qoci.ora_text" + *value + " IS NOT DISTINCT FROM qoci.ora_text" +
                             *search + ")"
                       : "(" + Compared(f.items[0], *value, f.items[1]) +
                             " IS NOT DISTINCT FROM " + Compared(f.items[k], *search, f.items[1]) +
                             ")";
        terms.push_back(k + 1 == slot && !fallback ? matched + " IS TRUE"
                                                   : matched + " IS NOT TRUE");
      }
    }
  }
  std::string where;
  for (const std::string& term : terms) where += (where.empty() ? "" : " AND ") + term;
  return where.empty() ? "true" : where;
}

// The text of the value at range, worked out, as compared with one of the kind of other's: a
// text against a number is converted as PL/SQL converts it (ORA-06502 where it is no number),
// where the server would refuse to compare them.
std::string Rewriter::Compared(std::pair<size_t, size_t> range, const std::string& text,
                               std::pair<size_t, size_t> other) {
  const Kind kind = ArgumentKind(Next(range.first, range.second), range.second);
  const Kind against = ArgumentKind(Next(other.first, other.second), other.second);
  return kind == Kind::Text && against == Kind::Number ? "qoci.plsql_to_number" + text : text;
}

// The first token of first..last that working the expression out again may see give another
// value or change something: a call of a function (the schema's, a package's) or of a built-in
// whose value moves (the clock, random values, sequences), a name the text declares no
// variable of (a function without arguments, a column); last where there is none. Calls of
// functions with OUT parameters are read as made (never made twice).
size_t Rewriter::FirstUnsafeToReadAgain(size_t first, size_t last) const {
  static const std::set<std::string> kMoving = {
      "SYSDATE", "SYSTIMESTAMP", "CURRENT_DATE", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP",
      "SYS_GUID", "DBMS_RANDOM", "NEXTVAL", "CURRVAL", "DBMS_LOCK", "DBMS_OUTPUT"};
  static const std::set<std::string> kPlainWords = {
      "TRUE", "FALSE", "SQL", "SQLCODE", "SQLERRM", "ROWCOUNT", "FOUND", "NOTFOUND", "ISOPEN",
      "LIKE", "ESCAPE", "DAY", "HOUR", "MINUTE", "SECOND", "YEAR", "MONTH", "TO", "MOD", "REM"};
  static const std::set<std::string> kMethods = {"COUNT", "FIRST", "LAST", "EXISTS",
                                                 "PRIOR", "NEXT",  "LIMIT"};
  // words that may follow a name in an expression or query rather than its type
  static const std::set<std::string> kFollowing = {
      "IS",     "AND",     "OR",          "THEN",   "WHEN",    "ELSE",      "END",   "NOT",
      "IN",     "LIKE",    "BETWEEN",     "LOOP",   "MOD",     "REM",       "ESCAPE", "FROM",
      "INTO",   "USING",   "OVER",        "MULTISET", "MEMBER", "SUBMULTISET", "DESC", "ASC",
      "AS",     "ORDER",   "GROUP",       "WHERE",  "HAVING",  "UNION",     "MINUS", "INTERSECT",
      "FOR",    "BY",      "CONNECT",     "START",  "RETURNING", "SET",     "VALUES", "ON",
      "JOIN",   "LEFT",    "RIGHT",       "INNER",  "FULL",    "CROSS",     "OUTER", "FETCH",
      "OFFSET", "NATURAL", "ELSIF",       "EXIT",   "RETURN"};
  if (!declaredNames_) {
    // name type…, name IN [OUT] type (a parameter), FOR name IN
    std::set<std::string> names;
    for (size_t j = 0; j < t_.size(); ++j) {
      if (t_[j].kind != SqlToken::Word || !Sig(j) || PlsqlKeyword(WordAt(j))) continue;
      const size_t type = Next(j + 1, t_.size());
      if (type >= t_.size() || t_[type].kind != SqlToken::Word) continue;
      const std::string w = WordAt(type);
      const size_t after = Next(type + 1, t_.size());
      const bool parameter = (w == "IN" || w == "OUT") && after < t_.size() &&
                             t_[after].kind == SqlToken::Word;
      if (parameter || WordAt(Prev(j)) == "FOR" || kFollowing.count(w) == 0)
        names.insert(WordAt(j));
    }
    declaredNames_ = std::move(names);
  }
  for (size_t k = Next(first, last); k < last; k = Next(k + 1, last)) {
    if (const size_t call = OutFunctionCall(k, last); call != std::string::npos) {
      k = call;
      continue;
    }
    if (t_[k].kind == SqlToken::QuotedName) {
      if (declaredNames_->count(PgStored(k)) == 0 && declaredNames_->count(WordAt(k)) == 0)
        return k;
      continue;
    }
    if (t_[k].kind != SqlToken::Word) continue;
    const std::string w = WordAt(k);
    if (kMoving.count(w) != 0) return k;
    const bool dotted = Is(Prev(k), SqlToken::Symbol, ".");
    const bool called = Is(Next(k + 1, last), SqlToken::Symbol, "(");
    if (dotted) {
      // a field or a collection's method of a declared name; a package's item may be a call
      const size_t owner = Prev(Prev(k));
      if (owner != std::string::npos && declaredNames_->count(WordAt(owner)) != 0 &&
          (!called || kMethods.count(w) != 0))
        continue;
      return k;
    }
    if (declaredNames_->count(w) != 0) continue;  // a variable (a collection's element)
    if (called ? !BuiltInFunctionName(w)
               : !(PlsqlKeyword(w) || BuiltInFunctionName(w) || kPlainWords.count(w) != 0))
      return k;
  }
  return last;
}

// Whether Oracle may leave out the call at i of the expression from `from` on, which it works
// out from left to right and only as far as it needs: in the right operand of AND or OR (not
// the AND of BETWEEN), a branch of CASE other than its selector or first condition, an
// argument of DECODE after its expression and first search value, of COALESCE or NVL2 after
// the first.
bool Rewriter::MayBeLeftOut(size_t from, size_t i, size_t end) const {
  for (const ExpressionFrame& f : ExpressionFrames(from, i, end)) {
    // (a CASE's selector, then its first WHEN's value or condition, are worked out always)
    if (f.operand || (f.isCase && f.in != 's' && (f.in != 'w' || f.items.size() > f.selector)))
      return true;
    if ((f.function == "COALESCE" || f.function == "NVL2") && !f.items.empty()) return true;
    if (f.function == "DECODE" && f.items.size() > 1) return true;
  }
  return false;
}

// The expressions around the token at i of the one from `from` on, outermost first: each
// parenthesis with the word before it and its arguments before i, each CASE with its selector
// and conditions before i and what of it i stands in, and whether i stands after AND or OR.
std::vector<Rewriter::ExpressionFrame> Rewriter::ExpressionFrames(size_t from, size_t i,
                                                                  size_t end) const {
  constexpr size_t npos = std::string::npos;
  std::vector<ExpressionFrame> frames(1);
  for (size_t k = from; k < i && k < end; k = Next(k + 1, end)) {
    ExpressionFrame& f = frames.back();
    const std::string w = t_[k].kind == SqlToken::Word ? WordAt(k) : "";
    if (Is(k, SqlToken::Symbol, "(")) {
      const size_t before = Prev(k);
      ExpressionFrame open;
      open.function = before == npos ? "" : WordAt(before);
      open.itemStart = Next(k + 1, end);
      open.open = k;
      frames.push_back(std::move(open));
    } else if (Is(k, SqlToken::Symbol, ")")) {
      if (frames.size() > 1 && !frames.back().isCase) frames.pop_back();
    } else if (Is(k, SqlToken::Symbol, ",") && !f.isCase) {
      f.items.emplace_back(f.itemStart, k);
      f.itemStart = Next(k + 1, end);
      f.operand = f.between = false;
    } else if (w == "CASE") {
      ExpressionFrame opened;
      opened.isCase = true;
      opened.itemStart = Next(k + 1, end);
      frames.push_back(std::move(opened));
    } else if (f.isCase && w == "END") {
      frames.pop_back();
    } else if (f.isCase && w == "WHEN") {
      if (f.in == 's' && f.itemStart < k) {
        f.selector = true;
        f.items.emplace_back(f.itemStart, k);
      }
      f.in = 'w';
      f.itemStart = Next(k + 1, end);
      f.operand = f.between = false;
    } else if (f.isCase && w == "THEN") {
      f.items.emplace_back(f.itemStart, k);
      f.in = 't';
      f.operand = f.between = false;
    } else if (f.isCase && w == "ELSE") {
      f.in = 'e';
      f.operand = f.between = false;
    } else if (w == "BETWEEN") {
      f.between = true;
    } else if (w == "AND" && f.between) {
      f.between = false;
    } else if (w == "AND" || w == "OR") {
      f.operand = true;
    }
  }
  return frames;
}

// The operands of the condition from..to joined at its own level by word (OR, else AND; not
// BETWEEN's AND), each [first, last); one where there is no such word.
std::vector<std::pair<size_t, size_t>> Rewriter::ConditionOperands(size_t from, size_t to,
                                                                   const char* word) const {
  std::vector<std::pair<size_t, size_t>> operands;
  int level = 0, cases = 0;
  bool between = false;
  size_t first = from;
  for (size_t k = from; k < to; k = Next(k + 1, to)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")")) --level;
    const std::string w = t_[k].kind == SqlToken::Word ? WordAt(k) : "";
    if (level != 0) continue;
    if (w == "CASE") ++cases;
    if (w == "END" && cases > 0) --cases;
    if (cases != 0) continue;
    if (w == "BETWEEN") between = true;
    if (w != word) continue;
    if (w == "AND" && std::exchange(between, false)) continue;
    operands.emplace_back(first, k);
    first = k + 1;
  }
  operands.emplace_back(first, to);
  return operands;
}

// The text that works out the condition from..to into the boolean variable var as Oracle
// does, from left to right and only as far as it needs: an operand of AND after one that is
// FALSE, of OR after one that is TRUE, is never worked out, nor are the calls of functions with
// OUT parameters it holds (made just before it, where it is). The calls in an operand that Oracle
// may leave out for another reason (CASE, COALESCE…) stay refused.
std::string Rewriter::ShortCircuited(size_t from, size_t to, const std::string& var) {
  from = Next(from, to);
  if (from >= to) {
    if (failed_.text.empty())
      failed_ = {6550, "PLS-00103: an operand of AND or OR is missing",
                 t_[std::min(to, t_.size() - 1)].begin};
    return "";
  }
  size_t last = to;
  for (size_t k = from; k < to; k = Next(k + 1, to)) last = k;
  // (a condition in parentheses is the condition inside them)
  if (Is(from, SqlToken::Symbol, "(") && Close(from, to) == last)
    return ShortCircuited(from + 1, last, var);
  const char* op = "OR";
  auto operands = ConditionOperands(from, to, op);
  if (operands.size() == 1) operands = ConditionOperands(from, to, op = "AND");
  if (operands.size() == 1) {
    HoistState outer = OpenHoist(from, to);
    const std::string value = Captured(from, to);
    return CloseHoist(outer) + var + " := (" + value + "); ";
  }
  std::string text = ShortCircuited(operands[0].first, operands[0].second, var);
  for (size_t k = 1; k < operands.size(); ++k) {
    const std::string next = "qoci_operand_" + std::to_string(++outCalls_);
    blockDeclarations_ += " " + next + " boolean;";
    text += "IF " + var + (op == std::string("AND") ? " IS NOT FALSE" : " IS NOT TRUE") +
            " THEN " + ShortCircuited(operands[k].first, operands[k].second, next) + var +
            " := " + var + " " + op + " " + next + "; END IF; ";
  }
  return text;
}

// The WHENs after the first of the searched CASE statement at i, each with the END of its
// END CASE, in laterWhens_: one whose condition calls functions with OUT parameters is worked
// out only where the WHENs before it took no branch (Range).
void Rewriter::NoteLaterWhens(size_t i, size_t end) {
  if (WordAt(Next(i + 1, end)) != "WHEN") return;
  std::vector<size_t> whens;
  int depth = 0;
  for (size_t j = i; j < end; j = Next(j + 1, end)) {
    const std::string w = t_[j].kind == SqlToken::Word ? WordAt(j) : "";
    const bool closing = Prev(j) != std::string::npos && WordAt(Prev(j)) == "END";
    if (w == "BEGIN" || ((w == "IF" || w == "LOOP" || w == "CASE") && !closing)) {
      ++depth;
    } else if (w == "END" && --depth == 0) {
      for (size_t k = 1; k < whens.size(); ++k) laterWhens_[whens[k]] = j;
      return;
    } else if (w == "WHEN" && depth == 1 && (StatementStart(j) || Prev(j) == i)) {
      whens.push_back(j);
    }
  }
}

// A boolean of the block that a condition worked out before its statement is kept in.
std::string Rewriter::ConditionVariable() {
  const std::string name = "qoci_condition_" + std::to_string(++outCalls_);
  blockDeclarations_ += " " + name + " boolean;";
  return name;
}

// The statements that make the calls of functions with OUT parameters of the condition
// from..to, to stand before it, and in condition what stands for it after them: operand by
// operand where Oracle may leave some out (ShortCircuited; not for a value of another type,
// without operands), else its rewrite, reading what the calls left.
std::string Rewriter::HoistedCondition(size_t from, size_t to, std::string& condition,
                                       bool operands) {
  if (operands && CallsInLaterOperands(from, to)) {
    condition = ConditionVariable();
    return ShortCircuited(from, to, condition);
  }
  HoistState outer = OpenHoist(from, to);
  condition = Captured(from, to);
  return CloseHoist(outer);
}

// Whether the condition from..to calls a function with OUT parameters in an operand of its
// AND or OR that Oracle may leave out, as ShortCircuited splits it (a call it leaves out for
// another reason is made where Oracle reaches it: ReachedWhere).
bool Rewriter::CallsInLaterOperands(size_t from, size_t to) const {
  from = Next(from, to);
  if (from >= to) return false;
  size_t last = from;
  for (size_t k = from; k < to; k = Next(k + 1, to)) last = k;
  if (Is(from, SqlToken::Symbol, "(") && Close(from, to) == last)
    return CallsInLaterOperands(from + 1, last);
  for (const char* op : {"OR", "AND"}) {
    const auto operands = ConditionOperands(from, to, op);
    if (operands.size() == 1) continue;
    for (size_t n = 0; n < operands.size(); ++n) {
      const auto [first, end] = operands[n];
      for (size_t k = first; n > 0 && k < end; k = Next(k + 1, end))
        if (OutFunctionCall(k, end) != std::string::npos) return true;
      if (CallsInLaterOperands(first, end)) return true;
    }
    return false;
  }
  return false;
}

// The end of what a statement starting at i calls functions with OUT parameters in (the
// statement, or the condition of IF, ELSIF or WHILE up to its THEN or LOOP), where such calls
// are made before it; npos otherwise.
size_t Rewriter::HoistedCallsEnd(size_t i, size_t end) const {
  constexpr size_t npos = std::string::npos;
  if (!plsql_ || natural_ == nullptr || i == hoistStatement_ || !StatementStart(i) ||
      (t_[i].kind != SqlToken::Word && t_[i].kind != SqlToken::Placeholder))
    return npos;
  const std::string w = WordAt(i);
  const size_t after = Next(i + 1, end);
  // a declaration (name type …) takes no statement before it
  if (t_[i].kind == SqlToken::Word && !PlsqlKeyword(w) && after < end &&
      (t_[after].kind == SqlToken::Word || t_[after].kind == SqlToken::QuotedName))
    return npos;
  if (w == "WHEN" || w == "DECLARE" || w == "BEGIN" || w == "ELSE" || w == "END" ||
      w == "EXCEPTION" || w == "LOOP" || w == "FORALL")
    return npos;
  // (a declared cursor's query is refused where the cursor opens)
  if (w == "CURSOR" || (std::get<1>(cursorQuery_) < i && i < std::get<2>(cursorQuery_)))
    return npos;
  // A FOR loop's bounds or cursor's arguments and a CASE statement's selector or first
  // condition are worked out once, before anything else of it; where handlers guard each
  // statement, their calls are made in a guard of their own (GuardedExpression).
  if ((w == "FOR" || w == "CASE") && Keeping()) return npos;
  // (a statement with its ';', which what it is rewritten by looks for)
  const size_t to = w == "IF" || w == "ELSIF" ? BlockClauseWord(after, end, "THEN")
                    : w == "WHILE" ? BlockClauseWord(after, end, "LOOP")
                    // (with its LOOP, which REVERSE looks for)
                    : w == "FOR" ? BlockClauseWord(after, end, "LOOP") + 1
                    : w == "CASE" && WordAt(after) == "WHEN" ? BlockClauseWord(after, end, "THEN")
                    : w == "CASE"                          ? BlockClauseWord(after, end, "WHEN")
                                                           : StatementEnd(i, end) + 1;
  if (to >= end) return npos;
  for (size_t k = i; k < to; k = Next(k + 1, to))
    if (OutFunctionCall(k, to) != npos) return to;
  return npos;
}

// A declaration at i whose initial value calls functions with OUT parameters: Oracle works the
// value out as the block starts, before the declarations after it, and an error in it goes to
// the enclosing block, not to this block's handlers. The variable is declared without it, the
// declarations end there in a block of the calls and the assignment, and the rest of the
// declarations, the body and the handlers go in a block inside it (its END written after the
// block's own). The last token used, or npos.
size_t Rewriter::OutCallDeclared(size_t i, size_t end, int depth) {
  constexpr size_t npos = std::string::npos;

  if (!plsql_ || natural_ == nullptr || !StatementStart(i) || t_[i].kind != SqlToken::Word ||
      PlsqlKeyword(WordAt(i)) || WordAt(i) == "FORALL")
    return npos;
  size_t type = Next(i + 1, end);
  if (type >= end || (t_[type].kind != SqlToken::Word && t_[type].kind != SqlToken::QuotedName))
    return npos;
  const size_t stop = StatementEnd(i, end);
  if (stop >= end) return npos;
  size_t assign = OwnLevelSymbol(i, stop, ":=");
  if (assign >= stop) assign = OwnLevelWord(i, stop, "DEFAULT");
  const size_t value = Next(assign + 1, stop);
  if (assign >= stop || value >= stop) return npos;
  bool calls = false;
  for (size_t k = value; k < stop && !calls; k = Next(k + 1, stop))
    calls = OutFunctionCall(k, stop) != npos;
  if (!calls) return npos;
  const auto refused = [&] {
    if (failed_.text.empty())
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: a function with OUT parameters called in the initial "
                 "value of a NOT NULL variable, of a package's variable or of a declaration "
                 "followed by routines",
                 t_[value].begin};
    return end - 1;
  };
  // the block's BEGIN after the declarations, and the last token of its END [name][;]
  size_t begin = stop;
  for (; begin < end && WordAt(begin) != "BEGIN"; begin = Next(begin + 1, end))
    if (StatementStart(begin) && (WordAt(begin) == "PROCEDURE" || WordAt(begin) == "FUNCTION"))
      return refused();
  const size_t close = begin < end ? BodyEnd(begin, end) : end;
  if (close >= end || OwnLevelWord(type, assign, "NOT") < assign) return refused();
  size_t last = close;
  if (const size_t label = Next(last + 1, end); label < end && t_[label].kind == SqlToken::Word)
    last = label;
  if (const size_t semicolon = Next(last + 1, end); Is(semicolon, SqlToken::Symbol, ";"))
    last = semicolon;
  // (a CONSTANT takes the value from a variable of ours as the inner block starts, so that it
  // stays one there: an assignment to it is refused as any constant's)
  const bool constant = WordAt(type) == "CONSTANT";
  const std::string target = constant ? "qoci_const_" + std::to_string(++outCalls_) : Text(i);
  std::string kept;
  if (constant) {
    Emit(target + " ", t_[i].begin);
    const size_t mark = out_.sql.size();
    Range(Next(type + 1, assign), assign, depth + 1);
    kept = " " + Text(i) + " CONSTANT " + out_.sql.substr(mark) + " := " + target + ";";
  } else {
    Range(i, assign, depth + 1);
  }
  HoistState outer = OpenHoist(value, stop);
  const std::string initial = Captured(value, stop);
  const std::string made = CloseHoist(outer);
  // the inner block takes the block's label too, so that label.name finds what it declares
  std::string label;
  for (size_t k = Prev(i); k != npos && WordAt(k) != "BEGIN" && WordAt(k) != "END"; k = Prev(k)) {
    if (WordAt(k) != "DECLARE") continue;
    if (const size_t gt = Prev(k); gt != npos && gt >= 4 && LabelEnd(gt - 4) == gt)
      label = "<<" + Text(gt - 2) + ">> ";
    break;
  }
  Emit("; BEGIN " + made + target + " := " + initial + "; " + label + "DECLARE" + kept,
       t_[assign].begin);
  after_[last] += Is(last, SqlToken::Symbol, ";") ? " END;" : "; END";
  return stop;
}

}  // namespace qoci::rewrite

namespace qoci::rewrite {

Rewriter::HoistState Rewriter::OpenHoist(size_t from, size_t to) {
  HoistState outer{hoisting_, std::exchange(hoistFrom_, from), std::exchange(hoistText_, {}),
                   std::exchange(hoistSnapshots_, {}),
                   std::exchange(outValues_, {}), std::exchange(outSnapped_, {}),
                   std::exchange(outCandidates_, {})};
  hoisting_ = true;
  // the variables given alone to the calls: such a call may change them
  for (size_t k = from; k < to; k = Next(k + 1, to)) {
    const size_t close = OutFunctionCall(k, to);
    if (close == std::string::npos) continue;
    size_t open = Next(k + 1, to);
    if (Is(open, SqlToken::Symbol, ".")) open = Next(Next(open + 1, to) + 1, to);
    for (const auto& [first, last] : Arguments(open, close)) {
      size_t value = Next(first, last);
      if (Is(Next(value + 1, last), SqlToken::Symbol, "=>")) value = Next(Next(value + 1, last) + 1, last);
      if (value < last && t_[value].kind == SqlToken::Word && Next(value + 1, last) >= last)
        outCandidates_.insert(WordAt(value));
    }
  }
  return outer;
}

std::string Rewriter::CloseHoist(HoistState& outer) {
  std::string text = hoistSnapshots_ + hoistText_;
  hoisting_ = outer.hoisting;
  hoistFrom_ = outer.from;
  hoistText_ = std::move(outer.text);
  hoistSnapshots_ = std::move(outer.snapshots);
  outValues_ = std::move(outer.values);
  outSnapped_ = std::move(outer.snapped);
  outCandidates_ = std::move(outer.candidates);
  return text;
}

// A variable read at i by a statement whose calls of functions with OUT parameters are made
// before it: read as it stood at that place, what a call before it left there or, where a
// call after it may change it, what it held before the calls. The last token used, or npos.
size_t Rewriter::HoistedRead(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  if (outCall_ != npos || (outValues_.empty() && outCandidates_.empty()) ||
      t_[i].kind != SqlToken::Word)
    return npos;
  const size_t after = Next(i + 1, end);
  if (Is(after, SqlToken::Symbol, "(") || Is(after, SqlToken::Symbol, ".") ||
      Is(after, SqlToken::Symbol, ":=") || Is(after, SqlToken::Symbol, "=>") ||
      Is(after, SqlToken::Symbol, "%"))
    return npos;
  // given to the statement's own call (a procedure's, which may give a value back in it)
  if (const size_t open = enclosing_[i]; open != npos && hoistStatement_ != npos) {
    size_t callee = Prev(open);
    while (callee != npos && Is(Prev(callee), SqlToken::Symbol, ".")) callee = Prev(Prev(callee));
    if (callee == hoistStatement_) return npos;
  }
  const std::string w = WordAt(i);
  if (const auto value = outValues_.find(w); value != outValues_.end()) {
    Emit(value->second, t_[i].begin);
    return i;
  }
  if (outCandidates_.count(w) == 0) return npos;
  auto [snap, added] = outSnapped_.try_emplace(w, "qoci_snap_" + std::to_string(++outCalls_));
  if (added) {
    blockDeclarations_ += " " + snap->second + " record;";
    hoistSnapshots_ += "SELECT " + Text(i) + " AS v INTO " + snap->second + "; ";
  }
  Emit(snap->second + ".v", t_[i].begin);
  return i;
}

}  // namespace qoci::rewrite
