// PL/SQL: anonymous blocks, stored procedures, functions, packages and triggers, their
// variables, cursors, collections, exceptions, dynamic SQL, bulk binds and FORALL.
#include <openssl/evp.h>

#include <cstdio>

#include "platform/oci/translate/rewriter.h"

namespace qoci::rewrite {

namespace {

// The procedure that holds the body of a function or trigger of its own transaction, named as
// qoci.own_transaction_body names it from the routine's name as the server keeps it (cut at 63
// bytes, never inside a character): a name too long to take the prefix takes its md5 instead,
// where a cut would give two long names one procedure.
std::string OwnTransactionBody(std::string routine) {
  if (routine.size() > 63) {
    size_t cut = 63;
    while (cut > 0 && (static_cast<unsigned char>(routine[cut]) & 0xC0) == 0x80) --cut;
    routine.resize(cut);
  }
  if (routine.size() <= 53) return "qoci_auto_" + routine;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  std::string name = "qoci_auto_";
  if (EVP_Digest(routine.data(), routine.size(), digest, &n, EVP_md5(), nullptr) != 1) return {};
  for (unsigned int k = 0; k < n; ++k) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", digest[k]);
    name += hex;
  }
  return name;
}

// The methods a collection's name may be followed by.
const std::set<std::string>& CollectionMethods() {
  static const std::set<std::string> kMethods = {"EXTEND", "COUNT", "FIRST", "LAST", "LIMIT",
                                                 "EXISTS", "NEXT",  "PRIOR", "TRIM", "DELETE"};
  return kMethods;
}

}  // namespace

// One statement between BEGIN and END: true when it is a shape this library runs.
bool Rewriter::Block(size_t begin, SqlRewriteError& error) {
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
  // COMMIT, ROLLBACK and SAVEPOINT are statements, not calls: the general block runs them.
  if (w == "COMMIT" || w == "ROLLBACK" || w == "SAVEPOINT") return false;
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
    // pkg.v.EXTEND …: a method of a package's collection
    if (last != body && Next(Next(body + 1, stop) + 1, stop) != last &&
        (WordAt(last) == "EXTEND" || WordAt(last) == "TRIM" || WordAt(last) == "DELETE"))
      return false;
    if (OutputArgumentsRefused(body, stop)) return true;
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

void Rewriter::PlsqlBlock() {
  plsql_ = ddl_ = true;
  CollectTextVariables();
  anonymous_ = true;
  out_.block = RewrittenSql::Plsql;
  blockDeclarations_ += SqlAttributeDeclarations();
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

namespace {

const char* const kSqlAttributeVariables =
    " qoci_sql_rows bigint := 0; qoci_sql_sum bigint; qoci_bulk_rows bigint[] := '{}'; "
    "qoci_bulk_index integer[] := '{}'; qoci_bulk_code integer[] := '{}';";

}  // namespace

// Whether the text reads SQL%ROWCOUNT, %FOUND or %NOTFOUND, or runs a multi-table INSERT, which
// counts its rows there: then the variables that keep the counts, to declare in each routine
// (empty where none is needed).
std::string Rewriter::SqlAttributeDeclarations() {
  for (size_t j = 0; j + 2 < t_.size(); ++j)
    if ((WordAt(j) == "SQL" && Is(Next(j + 1, t_.size()), SqlToken::Symbol, "%")) ||
        (WordAt(j) == "INSERT" &&
         (WordAt(Next(j + 1, t_.size())) == "ALL" || WordAt(Next(j + 1, t_.size())) == "FIRST")))
      sqlAttributes_ = true;
  return sqlAttributes_ ? kSqlAttributeVariables : "";
}

// The last '>' of a label "<<name>>" that opens at i, or npos.
size_t Rewriter::LabelEnd(size_t i) const {
  if (i + 5 > t_.size() || !Is(i, SqlToken::Symbol, "<") || !Is(i + 1, SqlToken::Symbol, "<") ||
      t_[i + 2].kind != SqlToken::Word || !Is(i + 3, SqlToken::Symbol, ">") ||
      !Is(i + 4, SqlToken::Symbol, ">"))
    return std::string::npos;
  return i + 4;
}

// The records of cursor FOR loops, declared at the block's start on its first line.
void Rewriter::DeclareLoopRecords(size_t bodyStart) {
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
size_t Rewriter::PlsqlPlaceholder(size_t i, size_t end, int depth) {
  const std::string name = PlaceholderName(i);
  const size_t after = Next(i + 1, end);
  if (trigger_ && (name == "NEW" || name == "OLD")) {
    Emit(name, t_[i].begin);
    return i;
  }
  auto it = std::find(out_.names.begin(), out_.names.end(), name);
  if (it == out_.names.end()) it = out_.names.insert(out_.names.end(), name);
  const std::string param = "qoci_b" + std::to_string(it - out_.names.begin() + 1);
  if (StatementStart(i) && !InAssignedValue(i)) NoteAssignedValue(i, end);
  if (Is(after, SqlToken::Symbol, ":=")) {
    outNames_.insert(name);
    const size_t value = Next(after + 1, end);
    // the cursor variable itself, not one of its attributes
    if (refCursors_.count(WordAt(value)) != 0 && !Is(Next(value + 1, end), SqlToken::Symbol, "%") &&
        failed_.text.empty())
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

// SELECT … INTO: an item that goes to a text variable is written as Oracle writes it (the
// server would write a number of a column's scale with its zeros, a date in its own form).
void Rewriter::TextTargetsOfInto(size_t select, size_t end) {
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

void Rewriter::CollectTextVariables() {
  CollectSimpleIntegers();
  static const char* const kTextTypes[] = {"VARCHAR2", "VARCHAR", "NVARCHAR2", "CHAR",
                                           "NCHAR",    "STRING",  "LONG"};
  for (size_t j = 0; j < t_.size(); ++j) {
    if (t_[j].kind != SqlToken::Word || !Sig(j)) continue;
    size_t type = Next(j + 1, t_.size());
    while (WordAt(type) == "CONSTANT" || WordAt(type) == "IN" || WordAt(type) == "OUT" ||
           WordAt(type) == "NOCOPY")
      type = Next(type + 1, t_.size());
    const std::string w = WordAt(type);
    if (std::find(std::begin(kTextTypes), std::end(kTextTypes), w) != std::end(kTextTypes)) {
      textVariables_.insert(WordAt(j));
      const bool fixed = (w == "CHAR" || w == "NCHAR") && WordAt(Next(type + 1, t_.size())) != "VARYING";
      (fixed ? charVariables_ : varcharVariables_).insert(WordAt(j));
    }
    if (w == "BINARY_FLOAT") binaryFloatVariables_.insert(WordAt(j));
    // a record of a table's row ([owner.]table%ROWTYPE, or the table alone where an earlier
    // step took its %ROWTYPE away): its fields' types are the table's columns'
    if (t_[type].kind == SqlToken::Word || t_[type].kind == SqlToken::QuotedName) {
      std::string table = PgWord(type);
      size_t percent = Next(type + 1, t_.size());
      const size_t name = Next(percent + 1, t_.size());
      if (Is(percent, SqlToken::Symbol, ".") && name < t_.size() &&
          (t_[name].kind == SqlToken::Word || t_[name].kind == SqlToken::QuotedName)) {
        table += "." + PgWord(name);
        percent = Next(name + 1, t_.size());
      }
      if (Is(percent, SqlToken::Symbol, ";") ||
          (Is(percent, SqlToken::Symbol, "%") && WordAt(Next(percent + 1, t_.size())) == "ROWTYPE"))
        rowTables_[WordAt(j)] = table;
    }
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

// Which names stand for a SIMPLE_INTEGER: the declaration in scope where the name is read, so
// that a name declared SIMPLE_INTEGER in one block stays a plain variable in another. Scopes
// are the blocks (DECLARE or BEGIN to END), the routines (from their name, parameters
// included, to their END; a forward declaration to its ';') and CASE to its END.
void Rewriter::CollectSimpleIntegers() {
  simpleIntegerAt_.clear();
  enum class State { Header, Declaring, Body, Case };
  struct Scope {
    State state;
    int level;  // the parentheses around a routine's name
    std::map<std::string, bool> names;
  };
  std::vector<Scope> scopes{{State::Body, 0, {}}};
  static const char* const kNotVariables[] = {"CURSOR", "TYPE", "SUBTYPE", "PRAGMA", "PROCEDURE",
                                              "FUNCTION", "BEGIN", "END", "PACKAGE"};
  int level = 0;
  const size_t end = t_.size();
  for (size_t j = Next(0, end); j < end; j = Next(j + 1, end)) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    Scope& top = scopes.back();
    if (top.state == State::Header && level == top.level) {
      if (Is(j, SqlToken::Symbol, ";") && scopes.size() > 1) scopes.pop_back();
      if (WordAt(j) == "IS" || WordAt(j) == "AS") top.state = State::Declaring;
      continue;
    }
    if (t_[j].kind != SqlToken::Word) continue;
    const std::string w = WordAt(j);
    const size_t prev = Prev(j), next = Next(j + 1, end);
    if (prev != std::string::npos && Is(prev, SqlToken::Symbol, ".")) continue;
    if (w == "DECLARE") {
      scopes.push_back({State::Declaring, level, {}});
      continue;
    }
    if (w == "PROCEDURE" || w == "FUNCTION" || w == "PACKAGE") {
      scopes.push_back({State::Header, level, {}});
      continue;
    }
    if (w == "BEGIN") {
      if (top.state == State::Declaring)
        top.state = State::Body;
      else
        scopes.push_back({State::Body, level, {}});
      continue;
    }
    if (w == "CASE" && WordAt(prev) != "END") {
      scopes.push_back({State::Case, level, {}});
      continue;
    }
    if (w == "END") {
      const std::string what = WordAt(next);
      if (what != "IF" && what != "LOOP" && scopes.size() > 1) scopes.pop_back();
      continue;
    }
    // a declaration: a variable's before its block's BEGIN, or a routine's parameter
    const bool parameter = top.state == State::Header && level == top.level + 1 &&
                           (Is(prev, SqlToken::Symbol, "(") || Is(prev, SqlToken::Symbol, ","));
    const bool variable = top.state == State::Declaring && StatementStart(j) &&
                          std::find(std::begin(kNotVariables), std::end(kNotVariables), w) ==
                              std::end(kNotVariables);
    if ((parameter || variable) && next < end && t_[next].kind == SqlToken::Word) {
      size_t type = next;
      while (WordAt(type) == "CONSTANT" || WordAt(type) == "IN" || WordAt(type) == "OUT" ||
             WordAt(type) == "NOCOPY")
        type = Next(type + 1, end);
      top.names[w] = WordAt(type) == "SIMPLE_INTEGER";
    }
    for (auto scope = scopes.rbegin(); scope != scopes.rend(); ++scope)
      if (const auto found = scope->names.find(w); found != scope->names.end()) {
        if (found->second) simpleIntegerAt_.insert(j);
        break;
      }
  }
}

// The value given to a SIMPLE_INTEGER (the variable at token i, assigned or declared). Each
// + - * of SIMPLE_INTEGER operands (such variables, integer literals, ABS of them, such
// operations) is worked out in bigint and wrapped into the type's range, as Oracle's
// arithmetic wraps each operation; a division of them is a NUMBER's. Other operands keep their
// types, so an overflow there is the server's error, never a value of its own. The whole value
// is then given as Oracle converts it (a NUMBER rounded, ORA-01426 beyond the range). A value
// whose SIMPLE_INTEGER operands stand where these rules cannot follow them is refused.
void Rewriter::SimpleIntegerValue(size_t i, size_t end) {
  size_t assign = Next(i + 1, end);
  if (WordAt(assign) == "CONSTANT") assign = Next(assign + 1, end);
  if (WordAt(assign) == "SIMPLE_INTEGER") assign = Next(assign + 1, end);
  if (WordAt(assign) == "NOT") assign = Next(Next(assign + 1, end) + 1, end);
  if (assign >= end || !(Is(assign, SqlToken::Symbol, ":=") || WordAt(assign) == "DEFAULT"))
    return;
  const size_t value = Next(assign + 1, end), stop = StatementEnd(assign, end);
  if (value >= stop || stop >= end) return;
  struct Operand {
    size_t first, last;
    bool simple;
  };
  // what goes before and after tokens, outer parts put in front of (and behind) inner ones
  std::map<size_t, std::string> before, after;
  const auto around = [&](const Operand& o, const std::string& open, const std::string& close) {
    before[o.first] = open + before[o.first];
    after[o.last] += close;
  };
  const auto sym = [&](size_t k, const char* s) { return k < stop && Is(k, SqlToken::Symbol, s); };
  size_t k = value;
  bool bad = false;
  std::function<Operand()> sum;
  const auto primary = [&]() -> Operand {
    const size_t first = k;
    if (k >= stop) return bad = true, Operand{first, first, false};
    if (sym(k, "(")) {
      const size_t close = Close(k, stop);
      if (close >= stop) return bad = true, Operand{first, first, false};
      k = Next(k + 1, close);
      const Operand inner = sum();
      if (k != close) bad = true;
      k = Next(close + 1, stop);
      return {first, close, inner.simple};
    }
    if (t_[k].kind == SqlToken::Number) {
      const std::string n = Text(k);
      k = Next(k + 1, stop);
      const bool integer = n.find_first_not_of("0123456789") == std::string::npos &&
                           (n.size() < 10 || (n.size() == 10 && n <= "2147483647"));
      return {first, first, integer};
    }
    if (t_[k].kind == SqlToken::String || t_[k].kind == SqlToken::Placeholder) {
      k = Next(k + 1, stop);
      return {first, first, false};
    }
    if (WordAt(k) == "CASE") {
      for (int depth = 0; k < stop; k = Next(k + 1, stop)) {
        if (WordAt(k) == "CASE") ++depth;
        if (WordAt(k) == "END" && --depth == 0) break;
      }
      if (k >= stop) return bad = true, Operand{first, first, false};
      k = Next(k + 1, stop);
      return {first, Prev(k), false};
    }
    if (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName)
      return bad = true, Operand{first, first, false};
    if (PlsqlKeyword(WordAt(k)) && WordAt(k) != "NULL") return bad = true, Operand{first, first, false};
    // ABS of a SIMPLE_INTEGER is one, and wraps as its negation does
    if (WordAt(k) == "ABS" && sym(Next(k + 1, stop), "(")) {
      const size_t open = Next(k + 1, stop), close = Close(open, stop);
      const size_t saved = k;
      k = Next(open + 1, close);
      const Operand inner = sum();
      if (!bad && k == close && inner.simple) {
        around(inner, "(", ")::bigint");
        around({first, close, true}, "qoci.simple_integer(", ")");
        k = Next(close + 1, stop);
        return {first, close, true};
      }
      bad = false;
      k = saved;
    }
    // a name, its parts, a call's arguments, an attribute: one operand of its own type
    const bool alone = !sym(Next(k + 1, stop), ".") && !sym(Next(k + 1, stop), "(") &&
                       !sym(Next(k + 1, stop), "%");
    const bool simple = alone && SimpleIntegerAt(k);
    k = Next(k + 1, stop);
    while (k < stop && (sym(k, ".") || sym(k, "%") || sym(k, "("))) {
      if (sym(k, "(")) {
        k = Close(k, stop);
        if (k >= stop) return bad = true, Operand{first, first, false};
        k = Next(k + 1, stop);
      } else {
        k = Next(Next(k + 1, stop) + 1, stop);
      }
    }
    return {first, Prev(k), simple};
  };
  std::function<Operand()> unary = [&]() -> Operand {
    if (sym(k, "-") || sym(k, "+")) {
      const size_t sign = k;
      k = Next(k + 1, stop);
      const Operand o = unary();
      if (Is(sign, SqlToken::Symbol, "-") && o.simple) {
        around(o, "(", ")::bigint");
        around({sign, o.last, true}, "qoci.simple_integer(", ")");
      }
      return {sign, o.last, o.simple};
    }
    return primary();
  };
  // a binary operation of two operands: wrapped where both are SIMPLE_INTEGER
  const auto operation = [&](const Operand& l, const std::string& op, const Operand& r) -> Operand {
    if (op == "/") {
      for (const Operand& o : {l, r})
        if (o.simple) around(o, "(", ")::numeric");
      return {l.first, r.last, false};
    }
    if (!l.simple || !r.simple) return {l.first, r.last, false};
    around(l, "(", ")::bigint");
    around(r, "(", ")::bigint");
    around({l.first, r.last, true}, "qoci.simple_integer(", ")");
    return {l.first, r.last, true};
  };
  // operands joined by either of two operators of one precedence, left to right
  const auto chain = [&](const std::function<Operand()>& operand, const char* a, const char* b) {
    Operand o = operand();
    while (!bad && (sym(k, a) || sym(k, b))) {
      const std::string op = Text(k);
      k = Next(k + 1, stop);
      o = operation(o, op, operand());
    }
    return o;
  };
  const std::function<Operand()> term = [&] { return chain(unary, "*", "/"); };
  sum = [&] { return chain(term, "+", "-"); };
  const Operand whole = sum();
  if (bad || k != stop) {
    // (a SIMPLE_INTEGER read in such a value would be worked out by other rules than Oracle's)
    for (size_t j = value; j < stop; j = Next(j + 1, stop))
      if (SimpleIntegerAt(j) && failed_.code == 0)
        failed_ = {kOraUnimplementedCode,
                   "unimplemented feature: SIMPLE_INTEGER arithmetic in this expression",
                   t_[j].begin};
    before.clear();
    after.clear();
  }
  around({value, Prev(stop), whole.simple}, "qoci.simple_integer((", "))");
  for (auto& [at, text] : before) before_[at] += text;
  for (auto& [at, text] : after) after_[at] = text + after_[at];
}

// Notes where the value of an assignment or of a declaration's initial value lies, for the
// statement starting at i that has one. A text that spells no number there is VALUE_ERROR
// (ORA-06502), where inside the block's SQL statements it is INVALID_NUMBER (ORA-01722).
void Rewriter::NoteAssignedValue(size_t i, size_t end) {
  const size_t stop = StatementEnd(i, end);
  int level = 0;
  for (size_t j = i; j < stop; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    if (level == 0 && (Is(j, SqlToken::Symbol, ":=") || (declaring_ && WordAt(j) == "DEFAULT"))) {
      assignedFrom_ = j;
      assignedTo_ = stop;
      return;
    }
  }
}

// The PL/SQL words that differ; npos leaves the word to the SQL rules.
size_t Rewriter::PlsqlWord(size_t i, size_t end) {
  const std::string w = WordAt(i);
  const size_t before = Prev(i);
  const std::string prev = before == std::string::npos ? "" : WordAt(before);
  const size_t after = Next(i + 1, end);
  if (w == "RETURN" && (unitOutReturn_ || (autonomous_ && unitFunction_)) && StatementStart(i) &&
      after < end && !Is(after, SqlToken::Symbol, ";")) {
    // the value goes back in a parameter: beside the OUT parameters, or as the value of a
    // function of its own transaction made a procedure; the RETURN follows the value's last
    // token, so that it stays where the statement's ';' lies beyond the range
    const size_t stop = StatementEnd(i, end);
    Emit(unitOutReturn_ ? "qoci_return := " : "qoci_result := ", t_[i].begin);
    after_[Prev(stop)] += "; RETURN";
    return i;
  }
  if (StatementStart(i) && !InAssignedValue(i)) NoteAssignedValue(i, end);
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
  if (SimpleIntegerAt(i) && StatementStart(i)) SimpleIntegerValue(i, end);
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
    // when the block is done, as the last of these marks asks. Each end is counted where a
    // cursor that locks its rows may be open across it.
    const size_t stop = StatementEnd(i, end);
    if (autonomous_) {
      // Such a procedure is only ever CALLed by the client, alone, in a session of its own:
      // the server ends its transactions where it stands.
      Emit(w == "COMMIT" ? "COMMIT" : "ROLLBACK", t_[i].begin);
      return stop < end ? Prev(stop) : i;
    }
    if ((!lockingCursors_.empty() || !refCursors_.empty()) && stop < end)
      after_[stop] +=
          " PERFORM pg_catalog.set_config('qoci.ends', (coalesce(nullif("
          "pg_catalog.current_setting('qoci.ends', true), ''), '0')::integer + 1)"
          "::text, false);";
    Emit(std::string("RAISE NOTICE '") + (w == "COMMIT" ? kCommitMark : kRollbackMark) + "'",
         t_[i].begin);
    return stop < end ? Prev(stop) : i;
  }
  // RETURNING SUM(…) INTO: the changed rows are gathered and their aggregates selected; the
  // statement's count is the rows changed, not the one row of aggregates.
  if (w == "RETURNING" && i == aggregateReturning_.returning) {
    Emit("RETURNING *) SELECT", t_[i].begin);
    return i;
  }
  if (w == "INTO" && i == aggregateReturning_.into) {
    Emit(sqlAttributes_ ? ", pg_catalog.count(*) INTO STRICT" : "INTO STRICT", t_[i].begin);
    after_[Prev(aggregateReturning_.stop)] +=
        std::string(sqlAttributes_ ? ", qoci_sql_rows" : "") + " FROM qoci_changed";
    return i;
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
  if (!(before != std::string::npos && t_[before].kind == SqlToken::Word &&
        StatementStart(before))) {
    // a variable's type is the collections' to read first (Collection)
    if (size_t j = OwnPackageType(i, end); j != std::string::npos) return j;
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
      if (const auto refused = refusedCursors_.find(VisibleCursor(open)); refused != refusedCursors_.end())
        Emit(refused->second, t_[i].begin);
      if (loop < end) {
        Emit("qoci_count_" + n + " := 0; qoci_open_" + n + " := true; ", t_[i].begin);
        // each row after the first is fetched where a COMMIT or ROLLBACK may have come between
        if (lockingCursors_.count(WordAt(open)) != 0) {
          Emit("qoci_ends_" + n + " := pg_catalog.current_setting('qoci.ends', true); ",
               t_[i].begin);
          after_[loop] += std::string(" ") + FetchOutOfSequence(n);
        }
        after_[loop] += " qoci_count_" + n + " := qoci_count_" + n + " + 1; qoci_found_" + n +
                        " := true;";
      }
    }
  }
  if (size_t j = Collection(i, end); j != std::string::npos) return j;
  if (size_t j = ExplicitCursor(i, end); j != std::string::npos) return j;
  // SIMPLE_INTEGER: PLS_INTEGER NOT NULL whose values wrap around (SimpleIntegerValue); a
  // variable's declaration says NOT NULL (a parameter's or a function's value cannot)
  if (w == "SIMPLE_INTEGER" && WordAt(after) != "NOT") {
    size_t name = before;
    if (prev == "CONSTANT") name = Prev(before);
    const size_t sep = name == std::string::npos ? std::string::npos : Prev(name);
    const bool variable = sep != std::string::npos && t_[name].kind == SqlToken::Word &&
                          SimpleIntegerAt(name) &&
                          (Is(sep, SqlToken::Symbol, ";") || WordAt(sep) == "DECLARE" ||
                           WordAt(sep) == "IS" || WordAt(sep) == "AS");
    if (variable) return Emit("integer NOT NULL", t_[i].begin), i;
  }
  if (w == "PLS_INTEGER" || w == "BINARY_INTEGER" || w == "SIMPLE_INTEGER")
    return Emit("integer", t_[i].begin), i;
  if (w == "IMMEDIATE" && prev == "EXECUTE") {
    // A text known before the block runs (literals, or a variable that only ever holds
    // them) is Oracle SQL like any other; its :names are taken by place. A block in it runs
    // as a routine of its own.
    RewrittenSql text;
    SqlRewriteError error{0, "", 0};
    size_t textLast = 0;
    std::string known;
    if (after < end && KnownText(after, end, textLast, known)) {
      std::string positional = known;
      size_t places = 0;
      const bool byPlace = !BlockText(known) && PositionalText(positional, places) &&
                           RewriteSql(positional, text, error) && ByPlace(text, places) &&
                           text.block == RewrittenSql::NoBlock && text.afterwards.empty() &&
                           text.returningInto.empty();
      // DROP FUNCTION takes the procedure that held the body of one of its own transaction,
      // before the commit that ends the statement.
      auto forgetDropped = [&] {
        if (const size_t stop = StatementEnd(i, end); !text.droppedFunction.empty() && stop < end)
          after_[stop] += " PERFORM " + text.droppedFunction + ";";
      };
      if (BlockText(known)) {
        if (size_t j = DynamicBlock(i, after, textLast, known, end); j != std::string::npos)
          return j;
      } else if (byPlace) {
        // Each placeholder takes the value of its place in USING, whatever its name.
        const size_t values = UsingCount(textLast, end);
        forgetDropped();
        if (DefinitionText(known)) CommitAround(i, end);
        Emit(values == places ? Quote(text.sql, '\'')
                              : "qoci.dynamic_binds_refused(" + std::to_string(places) + ", " +
                                    std::to_string(values) + ")",
             t_[after].begin);
        return textLast;
      } else if (const bool translated =
                     (text = RewrittenSql{}, error = {0, "", 0}, RewriteSql(known, text, error));
                 translated && text.block == RewrittenSql::NoBlock &&
                 text.afterwards.empty() && text.returningInto.empty()) {
        forgetDropped();
        if (DefinitionText(known)) CommitAround(i, end);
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
    // Oracle works the bounds out once, the lower first: its calls are made first, and it reads
    // its variables before the upper bound's calls change them.
    const std::string lower = Captured(after, dots);
    const std::string upper = Captured(Next(dots + 1, end), loop);
    Emit("REVERSE " + upper + " .. " + lower + " ", t_[i].begin);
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
  if (w == "PRAGMA" && WordAt(after) == "AUTONOMOUS_TRANSACTION" &&
      out_.block == RewrittenSql::Unit && !unitName_.empty() && !unitFunction_ &&
      unitBody_ != std::string::npos &&
      (out_.unitKind == "PROCEDURE" || out_.unitKind == "PACKAGE BODY")) {
    // A procedure of its own transaction (stored, or a block's own): the client runs it in a
    // session of its own, where a block calls it or, reached from another routine, where its
    // entry asks for that with its arguments' values; what the call gives back is this call's
    // result here.
    std::string values, results;
    OwnTransactionArguments(values, results);
    Emit("qoci_autonomous jsonb := qoci.autonomous_entry(" +
             (values.empty() ? std::string("'{}'") : "ARRAY[" + values + "]") + "::text[])",
         t_[i].begin);
    after_[unitBody_] += " IF qoci_autonomous IS NOT NULL THEN " + results + "RETURN; END IF;";
    autonomous_ = true;
    return after;
  }
  if (w == "PRAGMA" && WordAt(after) == "AUTONOMOUS_TRANSACTION" &&
      out_.block == RewrittenSql::Unit &&
      (out_.unitPgName.rfind("qoci_", 0) != 0 || (OwnSubprogramUnit() && autonomous_)) &&
      (out_.unitKind == "PROCEDURE" || out_.unitKind == "FUNCTION" ||
       out_.unitKind == "TRIGGER" || out_.unitKind == "PACKAGE BODY")) {
    // A function or trigger of its own transaction: the client runs a function so only where
    // it is made ready for it; its entry refuses every other way in.
    Emit("qoci_autonomous boolean := qoci.autonomous_entry()", t_[i].begin);
    return after;
  }
  if (w == "PRAGMA" && WordAt(after) == "AUTONOMOUS_TRANSACTION" &&
      out_.block != RewrittenSql::Unit && WordAt(Next(0, i)) == "DECLARE") {
    // of the block itself, where no BEGIN or subprogram stands before it
    bool own = true;
    for (size_t j = Next(0, i); j < i && own; j = Next(j + 1, i))
      own = WordAt(j) != "BEGIN" && WordAt(j) != "PROCEDURE" && WordAt(j) != "FUNCTION";
    const size_t stop = Next(after + 1, end);
    if (own && Is(stop, SqlToken::Symbol, ";")) {
      out_.autonomousBlock = true;
      Emit("", t_[i].begin);
      return stop;
    }
  }
  if (w == "PRAGMA" && WordAt(after) == "AUTONOMOUS_TRANSACTION") {
    if (failed_.text.empty())
      failed_ = {kOraUnimplementedCode, "unimplemented feature: autonomous transactions",
                 t_[i].begin};
    return end - 1;
  }
  if (trigger_ && (w == "INSERTING" || w == "UPDATING" || w == "DELETING")) {
    Emit("(TG_OP = '" + (w == "UPDATING" ? std::string("UPDATE") : w.substr(0, 6)) + "')",
         t_[i].begin);
    return i;
  }
  // (END LOOP label names the loop, not a routine)
  const bool start =
      before != std::string::npos &&
      (Is(before, SqlToken::Symbol, ";") || prev == "BEGIN" || prev == "THEN" ||
       prev == "ELSE" || (prev == "LOOP" && WordAt(Prev(before)) != "END"));
  if (!start || PlsqlKeyword(w)) return std::string::npos;
  if (w == "DBMS_OUTPUT" && Is(after, SqlToken::Symbol, ".")) {
    // The session's output buffer: its lines are kept once ENABLE is called, as on Oracle,
    // and GET_LINE reads them back; without ENABLE they go nowhere.
    if (OutputArgumentsRefused(i, end)) return end - 1;
    const size_t member = Next(after + 1, end);
    const std::string m = WordAt(member);
    const size_t open = Next(member + 1, end);
    const size_t stop = StatementEnd(i, end);
    const size_t close = Is(open, SqlToken::Symbol, "(") ? Close(open, end) : end;
    if ((m == "PUT_LINE" || m == "PUT") && close < end && Next(close + 1, end) == stop) {
      Emit("PERFORM qoci.dbms_output_put((", t_[i].begin);
      Range(Next(open + 1, end), close, 1);
      Emit(")::text, " + std::string(m == "PUT_LINE" ? "true" : "false") + ")", t_[close].begin);
      return close;
    }
    if (m == "NEW_LINE" || m == "ENABLE" || m == "DISABLE") {
      Emit(m == "NEW_LINE" ? "PERFORM qoci.dbms_output_put('', true)"
                           : "PERFORM qoci.dbms_output_enable(" +
                                 std::string(m == "ENABLE" ? "true" : "false") + ")",
           t_[i].begin);
      return stop - 1;
    }
    if (m == "GET_LINE" && close < end && Next(close + 1, end) == stop) {
      const auto args = Arguments(open, close);
      if (args.size() == 2) {
        for (const auto& a : args)
          for (size_t j = a.first; j < a.second; j = Next(j + 1, a.second))
            if (t_[j].kind == SqlToken::Placeholder) outNames_.insert(PlaceholderName(j));
        Emit("SELECT g.line, g.status INTO ", t_[i].begin);
        Range(args[0].first, args[0].second, 1);
        Emit(", ", t_[args[1].first].begin);
        Range(args[1].first, args[1].second, 1);
        Emit(" FROM qoci.dbms_output_get_line() g", t_[close].begin);
        return close;
      }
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
  // v.EXTEND, pkg.v.TRIM … of a package's collection
  if (last != i && (WordAt(last) == "EXTEND" || WordAt(last) == "TRIM" || WordAt(last) == "DELETE"))
    if (size_t j = PackageItem(i, end); j != std::string::npos) return j;
  const size_t open = Next(last + 1, end);
  const bool args = Is(open, SqlToken::Symbol, "(");
  const size_t close = args ? Close(open, end) : open;
  const size_t stop = args ? Next(close + 1, end) : open;
  if (stop < end && !Is(stop, SqlToken::Symbol, ";")) return std::string::npos;
  // After THEN or ELSE a CASE expression's value may stand: a call there is a statement only
  // where ';' ends it, looked for past the text being written (a call captured alone ends it)
  if (prev == "THEN" || prev == "ELSE") {
    const size_t ends = Next((args ? Close(open, t_.size()) : last) + 1, t_.size());
    if (ends < t_.size() && !Is(ends, SqlToken::Symbol, ";")) return std::string::npos;
  }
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

// DBMS_OUTPUT.PUT_LINE or PUT at i given other than one argument: PL/SQL's refusal of the call
// (the server would write a row of them, or name no such schema).
bool Rewriter::OutputArgumentsRefused(size_t i, size_t end) {
  const size_t dot = Next(i + 1, end), member = Next(dot + 1, end), open = Next(member + 1, end);
  const std::string m = WordAt(member);
  if (WordAt(i) != "DBMS_OUTPUT" || !Is(dot, SqlToken::Symbol, ".") ||
      (m != "PUT_LINE" && m != "PUT"))
    return false;
  const size_t close = Is(open, SqlToken::Symbol, "(") ? Close(open, end) : open;
  const size_t count = close == open || Next(open + 1, close) >= close ? 0 : Arguments(open, close).size();
  if (count == 1) return false;
  failed_ = {6550, "PLS-00306: wrong number or types of arguments in call to '" + m + "'",
             t_[member].begin};
  return true;
}

// EXECUTE IMMEDIATE of a text made as the block runs: the statement taken as written, its
// :names bound by place to USING's values; RETURNING INTO's targets take the returned row.
size_t Rewriter::DynamicStatement(size_t immediate, size_t end, const std::string* known) {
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
bool Rewriter::InHandler(size_t i) const {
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

// Whether a text of EXECUTE IMMEDIATE defines objects: Oracle commits before and after it.
bool Rewriter::DefinitionText(const std::string& text) {
  static const std::set<std::string> kWords = {"CREATE", "ALTER",   "DROP",    "TRUNCATE",
                                               "GRANT",  "REVOKE",  "RENAME",  "COMMENT",
                                               "PURGE",  "ANALYZE", "AUDIT",   "NOAUDIT"};
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(text, tokens, bad)) return false;
  std::vector<std::string> words;
  for (const SqlToken& t : tokens) {
    if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment) continue;
    words.push_back(UpperAscii(text.substr(t.begin, t.end - t.begin)));
    if (words.size() == 2) break;
  }
  if (words.empty() || kWords.count(words[0]) == 0) return false;
  return !(words[0] == "ALTER" && words.size() > 1 && words[1] == "SESSION");
}

// The commits around the EXECUTE IMMEDIATE at immediate (its EXECUTE already written): the
// block's marks, which the client turns into the ends of the transaction.
void Rewriter::CommitAround(size_t immediate, size_t end) {
  const std::string mark = std::string("RAISE NOTICE '") + kCommitMark + "'; ";
  size_t at = out_.sql.size();
  while (at > 0 && std::isspace(static_cast<unsigned char>(out_.sql[at - 1]))) --at;
  if (at >= 7 && UpperAscii(out_.sql.substr(at - 7, 7)) == "EXECUTE") out_.sql.insert(at - 7, mark);
  const size_t stop = StatementEnd(immediate, end);
  if (stop < end) after_[stop] += " " + mark;
}

// Oracle binds the placeholders of dynamic SQL by place: the text with each one renamed :1, :2…
// in the order they stand, so that a name used twice takes two values; count is how many.
bool Rewriter::PositionalText(std::string& text, size_t& count) {
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(text, tokens, bad)) return false;
  std::string out;
  size_t from = 0;
  count = 0;
  for (const SqlToken& t : tokens) {
    if (t.kind != SqlToken::Placeholder) continue;
    out += text.substr(from, t.begin - from) + ":" + std::to_string(++count);
    from = t.end;
  }
  text = out + text.substr(from);
  return true;
}

// Whether the translated text binds $k to place k, as the server's USING gives its values.
bool Rewriter::ByPlace(const RewrittenSql& text, size_t places) {
  if (text.names.size() != places) return false;
  for (size_t k = 0; k < places; ++k)
    if (text.names[k] != std::to_string(k + 1)) return false;
  return true;
}

// The values USING gives to the EXECUTE IMMEDIATE whose text ends at textLast.
size_t Rewriter::UsingCount(size_t textLast, size_t end) const {
  const size_t stop = StatementEnd(textLast, end);
  size_t k = Next(textLast + 1, end);
  while (k < stop && WordAt(k) != "USING") k = Next(k + 1, end);
  if (k >= stop) return 0;
  size_t values = 1;
  int level = 0;
  for (k = Next(k + 1, end); k < stop; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")")) --level;
    if (level == 0 && Is(k, SqlToken::Symbol, ",")) ++values;
    if (level == 0 && (WordAt(k) == "RETURNING" || WordAt(k) == "RETURN")) break;
  }
  return values;
}

// Whether the word ends the text of EXECUTE IMMEDIATE.
bool Rewriter::DynamicTextEnd(size_t k, size_t end) const {
  if (k >= end || Is(k, SqlToken::Symbol, ";")) return true;
  const std::string w = WordAt(k);
  return w == "INTO" || w == "USING" || w == "BULK" ||
         ((w == "RETURNING" || w == "RETURN") && WordAt(Next(k + 1, end)) == "INTO");
}

// Literals joined by || from k up to a token that ends them: their text, and the last one.
bool Rewriter::Literals(size_t k, size_t end, size_t& last, std::string& text) const {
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
bool Rewriter::KnownText(size_t k, size_t end, size_t& last, std::string& text) const {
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

std::string Rewriter::FirstWord(const std::string& text) {
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(text, tokens, bad)) return "";
  for (const SqlToken& t : tokens)
    if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment)
      return UpperAscii(text.substr(t.begin, t.end - t.begin));
  return "";
}

bool Rewriter::BlockText(const std::string& text) {
  const std::string w = FirstWord(text);
  return w == "BEGIN" || w == "DECLARE";
}

// EXECUTE IMMEDIATE of a known block [USING [IN] [OUT] a, …]: the block becomes a routine of
// the session whose parameters take the types of the values bound, made as the statement
// runs; each placeholder name is bound once, in the order the names first stand, and those
// bound OUT take back what the block left in them. The last token used, or npos.
size_t Rewriter::DynamicBlock(size_t immediate, size_t textFirst, size_t textLast,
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

// Whether the block that BEGIN at i opens has handlers; the block is then noted with the
// conditions they take.
bool Rewriter::KeepsRows(size_t i, size_t end) {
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

void Rewriter::DeclareKeptErrors() {
  if (errorsDeclared_) return;
  errorsDeclared_ = true;
  blockDeclarations_ += " qoci_err_state text; qoci_err_text text; qoci_err_detail text; "
                        "qoci_err_hint text; qoci_err_column text; qoci_err_constraint text; "
                        "qoci_err_type text; qoci_err_table text; qoci_err_schema text; "
                        "qoci_err_context text;";
}

// The FORALL's ORA-24381, kept as a statement's error is.
std::string Rewriter::KeepArrayDmlError() const {
  return "qoci_err_state := '" + OracleCondition(24381) +
         "'; qoci_err_text := 'error(s) in array DML'; qoci_err_detail := ''; qoci_err_hint "
         ":= ''; qoci_err_column := ''; qoci_err_constraint := ''; qoci_err_type := ''; "
         "qoci_err_table := ''; qoci_err_schema := ''; ";
}

std::string Rewriter::ArrayDmlError() const {
  return "RAISE EXCEPTION USING ERRCODE = '" + OracleCondition(24381) +
         "', MESSAGE = 'error(s) in array DML'";
}

// Whether the block that BEGIN at i opens has a handler of an exception bound to ORA-02291 or
// ORA-02292; its EXCEPTION is then noted.
bool Rewriter::ForeignKeyHandlers(size_t i, size_t end) {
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
std::string Rewriter::ServerConditions(int code) {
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
std::string Rewriter::OracleCondition(int code) {
  char state[8] = "";
  if (code == 100) return "P0002";
  if (code > 0 && code < 10000) std::snprintf(state, sizeof state, "O%04d", code);
  if (code >= 10000 && code < 20000) std::snprintf(state, sizeof state, "Q%04d", code - 10000);
  if (code >= 20000 && code < 21000) std::snprintf(state, sizeof state, "OR%03d", code - 20000);
  if (code >= 21000 && code < 30000) std::snprintf(state, sizeof state, "W%04d", code - 20000);
  if (code >= 30000 && code < 40000) std::snprintf(state, sizeof state, "T%04d", code - 30000);
  return state;
}

size_t Rewriter::UserException(size_t i, size_t end) {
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

// TYPE name IS RECORD (field type [NOT NULL] [:= | DEFAULT value], …); of an anonymous block:
// a composite type of the session's temporary schema, named by its fields, which the block's
// routine finds made. The ';' that ends it, or npos when it is not of this form.
size_t Rewriter::RecordType(size_t name, size_t end) {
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
std::string Rewriter::ElementType(size_t from, size_t to) {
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
size_t Rewriter::Collection(size_t i, size_t end) {
  std::string w = WordAt(i);
  const size_t before = Prev(i);
  size_t after = Next(i + 1, end);
  // a variable of a package's cursor or associative array type, pkg.t or its body's bare t:
  // declared as one of the block's own types is
  size_t typeLast = i;
  if (before != std::string::npos && t_[before].kind == SqlToken::Word && StatementStart(before) &&
      !PlsqlKeyword(WordAt(before)))
    if (std::string own = PackageLocalType(i, end, typeLast); !own.empty()) {
      w = std::move(own);
      after = Next(typeLast + 1, end);
    }
  if (schemaTypes_.count(w) != 0 && !Is(before, SqlToken::Symbol, ".")) OneTextElement(i, end);
  // owner.t('a') or pkg.t('a') of a type a variable was declared of so
  if (Is(after, SqlToken::Symbol, ".") && !Is(before, SqlToken::Symbol, ".") &&
      Next(after + 1, end) < end && schemaTypes_.count(w + "." + WordAt(Next(after + 1, end))) != 0)
    OneTextElement(Next(after + 1, end), end);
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
                      " boolean; qoci_open_" + n + " boolean := false; qoci_locks_" + n +
                      " boolean := false; qoci_ends_" + n + " text; qoci_text_" + n + " text;";
    return typeLast;
  }
  if (declared && keyedTypes_.count(w) != 0) {
    // A table indexed by text: an object of the keys and their values, empty at first.
    keyed_[WordAt(before)] = collectionTypes_[w];
    Emit("jsonb", t_[i].begin);
    if (!Is(after, SqlToken::Symbol, ":=") && WordAt(after) != "DEFAULT")
      Emit(" := '{}'", t_[typeLast].end);
    return typeLast;
  }
  if (declared && intKeyedTypes_.count(w) != 0 && recordTypes_.count(w) == 0 &&
      !UsedAsArray(WordAt(before), i, end)) {
    // A table indexed by integers whose keys may lie apart: keyed as those by text, its keys
    // in their numbers' order.
    keyed_[WordAt(before)] = collectionTypes_[w];
    intKeyed_.insert(WordAt(before));
    Emit("jsonb", t_[i].begin);
    if (!Is(after, SqlToken::Symbol, ":=") && WordAt(after) != "DEFAULT")
      Emit(" := '{}'", t_[typeLast].end);
    return typeLast;
  }
  if (declared && collectionTypes_.count(w) == 0 && recordDefs_.count(w) == 0 &&
      !PlsqlKeyword(WordAt(before)) && SchemaCollectionVariable(WordAt(before), i, end)) {
    const std::string name = WordAt(before);
    collections_[name] = "";  // its element type is the schema type's, unknown here
    dense_.insert(name);
    schemaTypes_.insert(Is(after, SqlToken::Symbol, ".") ? w + "." + WordAt(Next(after + 1, end))
                                                         : w);
    const size_t stop = StatementEnd(i, end);
    if (stop < end &&
        (GappedFirstValue(i, stop) != std::string::npos ||
         ReturnedFirstValue(i, stop) != std::string::npos || DeletesElements(name, stop, end)))
      DeclareGapped(name, i, stop);
    return OwnPackageType(i, end);
  }
  if (declared && collectionTypes_.count(w) == 0 && recordDefs_.count(w) == 0)
    if (size_t j = OwnPackageType(i, end); j != std::string::npos) return j;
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
      if (atomic) dense_.insert(name);
      Emit(element + "[]", t_[i].begin);
      const size_t stop = StatementEnd(i, end);
      if (stop < end) after_[stop] += " qoci_e_" + LowerAscii(name) + " " + element + ";";
      if (stop < end && (intKeyedTypes_.count(w) != 0 ||
                         GappedFirstValue(i, stop) != std::string::npos ||
                         DeletesElements(name, stop, end)))
        DeclareGapped(name, i, stop);
      if (!Is(after, SqlToken::Symbol, ":=") && WordAt(after) != "DEFAULT" &&
          (!atomic || gapped_.count(name) != 0)) {
        Emit(" := '{}'", t_[typeLast].end);
      }
      return typeLast;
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
  if (Is(after, SqlToken::Symbol, "(") || Is(after, SqlToken::Symbol, "."))
    if (size_t j = ReturnedCollectionUse(i, end); j != std::string::npos) return j;
  if (w == "BULK" && WordAt(after) == "COLLECT") {
    failed_ = {kOraUnimplementedCode, "unimplemented feature: BULK COLLECT here", t_[i].begin};
    return end - 1;
  }
  if (StatementStart(i) && w == "SELECT") {
    if (size_t j = BulkSelect(i, end); j != std::string::npos) return j;
  }
  if (StatementStart(i) && w == "INSERT" && sqlAttributes_ &&
      (WordAt(after) == "ALL" || WordAt(after) == "FIRST")) {
    const size_t stop = StatementEnd(i, end);
    if (stop < end && MultiTableInsert(i, stop)) return Prev(stop);
  }
  if (StatementStart(i) && w == "INSERT") BlockCharsIntoText(i, StatementEnd(i, end));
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
      (w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "MERGE" || w == "SELECT" ||
       (w == "EXECUTE" && WordAt(after) == "IMMEDIATE"))) {
    const size_t stop = StatementEnd(i, end);
    if (stop < end && !AggregateReturning(i, stop))
      after_[stop] += " GET DIAGNOSTICS qoci_sql_rows = ROW_COUNT;";
  }
  if (StatementStart(i) && (w == "INSERT" || w == "UPDATE" || w == "DELETE") &&
      AggregateReturning(i, StatementEnd(i, end)))
    Emit("WITH qoci_changed AS (", t_[i].begin);
  return std::string::npos;
}

// An element of a collection, x(i), or one of its methods, x.COUNT, x.FIRST, x.LAST,
// x.LIMIT, x.EXISTS(i), x.NEXT(i), x.PRIOR(i), x.EXTEND[(n)] and x.DELETE.
size_t Rewriter::CollectionUse(size_t i, size_t end) {
  // a package's collection is named by its state's value or a copy of it (PackageCollectionUse)
  const std::string key = useKey_.empty() ? WordAt(i) : useKey_;
  if (gapped_.count(key) != 0) {
    if (size_t j = GappedUse(i, end); j != std::string::npos) return j;
  } else if (useKey_.empty()) {
    GivenWithoutGaps(i, end);
  }
  const std::string x = useText_.empty() ? Text(i) : useText_, element = collections_[key];
  const size_t after = Next(i + 1, end);
  if (Is(after, SqlToken::Symbol, "(")) {
    const size_t close = Close(after, end);
    if (close >= end) return std::string::npos;
    // The server reads no element of a NULL array, and so raises nothing for it: a value
    // read (no field of it) goes through the check.
    const bool start = useKey_.empty() ? StatementStart(i) : useStart_;
    const bool read = !start && !Is(Next(close + 1, end), SqlToken::Symbol, ".");
    Emit((read ? "(qoci.made(" + x + "))" : x) + "[qoci.element_index(" + x + ", ", t_[i].begin);
    Range(after + 1, close, 1);
    Emit(")]", t_[close].begin);
    return close;
  }
  if (!Is(after, SqlToken::Symbol, ".")) return std::string::npos;
  const size_t member = Next(after + 1, end);
  const std::string m = WordAt(member);
  const std::string count = "qoci.collection_count(" + x + ")";
  // A VARRAY of the schema's or a package's type: the limit its domain keeps.
  const std::string limit = collectionLimits_.count(key) != 0 ? collectionLimits_[key]
                            : element.empty() ? "qoci.varray_limit(pg_catalog.pg_typeof(" + x + "))"
                                              : "NULL";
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
  } else if (m == "EXTEND" && Arguments(open, close).size() == 2) {
    // EXTEND(n, i): n copies of element i
    const auto args = Arguments(open, close);
    Emit(x + " := qoci.extended(" + x + ", (", t_[i].begin);
    Range(args[0].first, args[0].second, 1);
    Emit(")::integer, " + limit + ", (", t_[args[1].first].begin);
    Range(args[1].first, args[1].second, 1);
    Emit(")::integer)", t_[close].begin);
  } else if (m == "EXTEND") {
    Emit(x + " := qoci.extended(" + x + ", ", t_[i].begin);
    argument();
    Emit("::integer, " + limit + ")", t_[close].begin);
  } else if (m == "DELETE") {
    // A parameter's gaps would have to go back to the caller with it: no list of them can; nor
    // does a package's state keep them.
    failed_ = {kOraUnimplementedCode,
               std::string("unimplemented feature: DELETE of single elements of a ") +
                   (useKey_.empty() ? "collection parameter" : "package's collection"),
               t_[i].begin};
    return end - 1;
  } else {
    return std::string::npos;
  }
  return close;
}

Rewriter::MethodAt Rewriter::Method(size_t dot, size_t end) const {
  const size_t member = Next(dot + 1, end);
  const size_t open = Next(member + 1, end);
  return {member, open, Is(open, SqlToken::Symbol, "(") ? Close(open, end) : end, WordAt(member)};
}

// Whether the block deletes single elements or ranges of the collection name after from, or
// assigns it a collection that may have gaps.
bool Rewriter::DeletesElements(const std::string& name, size_t from, size_t end) const {
  for (size_t j = Next(from + 1, end); j < end; j = Next(j + 1, end)) {
    const size_t dot = Next(j + 1, end), member = Next(dot + 1, end);
    if (WordAt(j) == name && Is(dot, SqlToken::Symbol, ".") && WordAt(member) == "DELETE" &&
        Is(Next(member + 1, end), SqlToken::Symbol, "("))
      return true;
    if (WordAt(j) == name && StatementStart(j) && Is(dot, SqlToken::Symbol, ":=") &&
        gapped_.count(WordAt(member)) != 0 && Is(Next(member + 1, end), SqlToken::Symbol, ";"))
      return true;
    // assigned a function's collection, or given to a procedure that gives it back, with gaps
    if (WordAt(j) == name && StatementStart(j) && Is(dot, SqlToken::Symbol, ":=") &&
        !ReturnedGapsKey(member, end).empty())
      return true;
    size_t close = std::string::npos;
    bool givesBack = false;
    if (WordAt(j) == name && !GapParameter(j, close, &givesBack).empty() && givesBack) return true;
  }
  return false;
}

// The collection with gaps that the declaration of a collection whose type is at type gives as
// its first value (`y t := x;`, `y t DEFAULT x;`), or npos.
size_t Rewriter::GappedFirstValue(size_t type, size_t stop) const {
  size_t assign = Next(type + 1, stop);
  if (Is(assign, SqlToken::Symbol, ".")) assign = Next(Next(assign + 1, stop) + 1, stop);
  if (!Is(assign, SqlToken::Symbol, ":=") && WordAt(assign) != "DEFAULT") return std::string::npos;
  const size_t value = Next(assign + 1, stop);
  return value < stop && Next(value + 1, stop) >= stop && gapped_.count(WordAt(value)) != 0
             ? value
             : std::string::npos;
}

// A collection declared (type at type, the declaration ending at stop) that may have gaps: the
// list of its deleted indexes beside it, those of the collection it starts as where it is one.
void Rewriter::DeclareGapped(const std::string& name, size_t type, size_t stop) {
  const size_t source = GappedFirstValue(type, stop);
  gapped_.insert(name);
  if (source != std::string::npos) keptGaps_.insert(source);
  std::string first = source != std::string::npos ? Gone(WordAt(source)) : std::string("'{}'");
  // a function's collection as the first value: opened up at the indexes it deleted, which the
  // setting it leaves them in holds until the next declaration (the setting emptied before the
  // call, a call's arguments being worked out in their order)
  if (const size_t value = ReturnedFirstValue(type, stop); value != std::string::npos) {
    const std::string key = ReturnedGapsKey(value, t_.size());
    before_[value] += "qoci.gap_taken(qoci.gap_cleared('" + key + "'), ";
    after_[Prev(stop)] += ", '" + key + "')";
    first = "qoci.returned_gaps('" + key + "')";
  }
  after_[stop] += " " + Gone(name) + " integer[] := " + first + ";";
}

// The call of a function that may leave the deleted indexes of its collection (ReturnedGapsKey)
// that the declaration of a collection whose type is at type gives as its first value, or npos.
size_t Rewriter::ReturnedFirstValue(size_t type, size_t stop) const {
  size_t assign = Next(type + 1, stop);
  if (Is(assign, SqlToken::Symbol, ".")) assign = Next(Next(assign + 1, stop) + 1, stop);
  if (!Is(assign, SqlToken::Symbol, ":=") && WordAt(assign) != "DEFAULT") return std::string::npos;
  const size_t value = Next(assign + 1, stop);
  return value < stop && !ReturnedGapsKey(value, t_.size()).empty() ? value : std::string::npos;
}

// The list of a collection's deleted indexes.
std::string Rewriter::Gone(const std::string& name) { return "qoci_gone_" + LowerAscii(name); }

// A collection that may have gaps: an element read (NO_DATA_FOUND at a gap) or assigned
// (filling its gap), the whole assigned, or a method that passes over the gaps. Its other
// uses are those of any collection: npos.
size_t Rewriter::GappedUse(size_t i, size_t end) {
  // a package's collection: its value and list as PackageCollectionUse gives them
  const std::string x = useText_.empty() ? Text(i) : useText_;
  const std::string gone = useGone_.empty() ? Gone(WordAt(i)) : useGone_;
  const std::string key = useKey_.empty() ? WordAt(i) : useKey_;
  const bool start = useKey_.empty() ? StatementStart(i) : useStart_;
  const size_t after = Next(i + 1, end);
  if (useKey_.empty() && StatementStart(i) && Is(after, SqlToken::Symbol, ":=")) {
    // another collection with gaps: its gaps too
    const size_t value = Next(after + 1, end);
    if (gapped_.count(WordAt(value)) != 0 && Is(Next(value + 1, end), SqlToken::Symbol, ";")) {
      Emit(gone + " := " + Gone(WordAt(value)) + "; " + x + " := " + Text(value), t_[i].begin);
      return value;
    }
    // a package's collection: its gaps too
    if (const size_t last = PackageCollectionValue(value, end); last != std::string::npos) {
      const std::string state =
          Quote(PackageOf(value, end), '\'') + ", " + Quote(PgStored(last), '\'');
      Emit(gone + " := qoci.package_gaps(" + state + "); " + x + " := (qoci.package_get(" + state +
               ")::" + PackageVariableType(PackageOf(value, end), PgStored(last)) + ")",
           t_[i].begin);
      return last;
    }
    // a function's collection: the indexes it deleted come back with it
    if (const std::string key = ReturnedGapsKey(value, end); !key.empty()) {
      const size_t stop = StatementEnd(i, end);
      Emit("PERFORM pg_catalog.set_config('" + key + "', '', false); " + gone + " := '{}'; " + x,
           t_[i].begin);
      after_[stop] += " " + gone + " := qoci.returned_gaps('" + key + "'); " + x +
                      " := qoci.gap_opened(" + x + ", " + gone + ");";
      return i;
    }
    Emit(gone + " := '{}'; " + x, t_[i].begin);
    return i;
  }
  if (Is(after, SqlToken::Symbol, "(")) {
    const size_t close = Close(after, end);
    if (close >= end) return std::string::npos;
    std::string k = "(" + Captured(Next(after + 1, end), close) + ")::integer";
    // a nested table's index is one of those it holds, deleted or not; an associative
    // array's any
    if (dense_.count(key) != 0) k = "qoci.element_index(" + x + ", " + k + ")";
    if (start)
      Emit(gone + " := qoci.gap_assign(" + x + ", " + gone + ", " + k + "); " + x + "[" + k +
               "]",
           t_[i].begin);
    else
      Emit(x + "[qoci.gap_index(" + k + ", " + gone + ")]", t_[i].begin);
    return close;
  }
  if (!Is(after, SqlToken::Symbol, ".")) {
    // an associative array's keys are its own: it is read as it is kept, as is the first value
    // of a collection declared with its gaps
    // p => x names the parameter p, whatever collection shares its name
    if (!useKey_.empty() || dense_.count(WordAt(i)) == 0 || keptGaps_.count(i) != 0 ||
        Is(after, SqlToken::Symbol, "=>"))
      return std::string::npos;
    // a routine that takes them beside it gets its deleted indexes too, and sees the caller's
    size_t close = std::string::npos;
    if (const std::string parameter = GapParameter(i, close); !parameter.empty()) {
      before_[close] += ", " + parameter + " => " + gone;
      return std::string::npos;
    }
    if (!ReadWhole(i)) return std::string::npos;
    // a function's value alone: its deleted indexes left for the caller that assigns it
    if (unitFunction_ && !unitName_.empty() && WordAt(Prev(i)) == "RETURN" &&
        Is(Next(i + 1, end), SqlToken::Symbol, ";")) {
      Emit("qoci.gap_returned(" + x + ", " + gone + ", '" + ReturnedKey(unitName_) + "')",
           t_[i].begin);
      return i;
    }
    Emit("qoci.gap_compact(" + x + ", " + gone + ")", t_[i].begin);
    return i;
  }
  const auto [member, open, close, m] = Method(after, end);
  const std::string both = x + ", " + gone, made = "qoci.made(" + x + "), " + gone;
  if (m == "COUNT" || m == "FIRST" || m == "LAST")
    return Emit("qoci.gap_" + LowerAscii(m) + "(" + made + ")", t_[i].begin), member;
  if (m == "DELETE" && close == end)
    return Emit(x + " := '{}'; " + gone + " := '{}'", t_[i].begin), member;
  if (close >= end) return std::string::npos;
  const auto args = Arguments(open, close);
  auto argument = [&](size_t k) {
    return "(" + Captured(args[k].first, args[k].second) + ")::integer";
  };
  // EXISTS alone is FALSE for a collection never made
  if ((m == "EXISTS" || m == "NEXT" || m == "PRIOR") && args.size() == 1) {
    Emit("qoci.gap_" + LowerAscii(m) + "(" + (m == "EXISTS" ? both : made) + ", " + argument(0) +
             ")",
         t_[i].begin);
    return close;
  }
  if (m == "DELETE" && (args.size() == 1 || args.size() == 2)) {
    Emit(gone + " := qoci.gap_delete(" + made + ", " + argument(0) + ", " +
             argument(args.size() - 1) + ")",
         t_[i].begin);
    return close;
  }
  return std::string::npos;
}

// Whether the collection named at i is read whole there, so that its gaps are left out: not
// an assignment's or INTO's target, not walked by INDICES OF or VALUES OF, and not an argument
// of a procedure, which may give it back.
bool Rewriter::ReadWhole(size_t i) const {
  const size_t end = t_.size();
  if (Is(Next(i + 1, end), SqlToken::Symbol, ":=") || StatementStart(i)) return false;
  size_t p = Prev(i);
  while (Is(p, SqlToken::Symbol, ",") && Prev(p) != std::string::npos) {
    const size_t name = Prev(p);
    if (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName) break;
    p = Prev(name);
  }
  if (WordAt(p) == "INTO" || WordAt(p) == "COLLECT" ||
      (WordAt(p) == "OF" && WordAt(Prev(p)) != "MEMBER"))
    return false;
  const size_t open = enclosing_[i];
  if (open == std::string::npos) return true;
  size_t callee = Prev(open);
  if (callee == std::string::npos || t_[callee].kind == SqlToken::Symbol) return true;
  const size_t name = callee;
  while (Is(Prev(callee), SqlToken::Symbol, ".") && Prev(Prev(callee)) != std::string::npos)
    callee = Prev(Prev(callee));
  if (!StatementStart(callee) || WordAt(callee) == "RETURN") return true;
  // a procedure's argument by place whose one form's parameter the catalog tells is IN only:
  // no deleted element may come back in it
  if (natural_ == nullptr || (callee != name && Prev(Prev(name)) != callee)) return false;
  const auto found = natural_->find(
      "(:)" + (callee != name ? PgStored(callee) + "." : std::string()) + PgStored(name));
  if (found == natural_->end() || found->second.size() != 1) return false;
  const auto args = Arguments(open, Close(open, end));
  size_t place = 0;
  while (place < args.size() && !(args[place].first <= i && i < args[place].second)) ++place;
  if (place >= args.size() || Next(args[place].first, args[place].second) != i ||
      Next(i + 1, args[place].second) < args[place].second)
    return false;
  const RoutineForm form = ParsedRoutineForm(found->second.front());
  return place < form.parameters.size() && form.parameters[place].mode == 'i';
}

// The parameter (qoci_gone_<name>) of the routine called that takes the deleted indexes of
// the collection given alone at i (to last) for its parameter name, by place or by name, where the
// routine has one form; close: the call's ')'; givesBack: whether the routine gives them back
// (a procedure's OUT or IN OUT parameter). Empty where there is none.
std::string Rewriter::GapParameter(size_t i, size_t& close, bool* givesBack, size_t last) const {
  if (last == std::string::npos) last = i;
  constexpr size_t npos = std::string::npos;
  const size_t end = t_.size();
  const size_t open = enclosing_[i];
  if (natural_ == nullptr || open == npos) return "";
  const size_t name = Prev(open);
  if (name == npos || (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
    return "";
  std::string key = PgStored(name);
  if (const size_t dot = Prev(name); Is(dot, SqlToken::Symbol, ".")) {
    const size_t first = Prev(dot);
    if (first == npos || Is(Prev(first), SqlToken::Symbol, ".")) return "";
    key = PgStored(first) + "." + key;
  } else if (!ownPackage_.empty() && ownRoutines_.count(key) != 0) {
    key = ownPackage_ + "." + key;
  }
  const auto found = natural_->find("(:)" + key);
  if (found == natural_->end() || found->second.size() != 1) return "";
  close = Close(open, end);
  if (close >= end) return "";
  const auto args = Arguments(open, close);
  size_t place = 0;
  while (place < args.size() && !(args[place].first <= i && i < args[place].second)) ++place;
  if (place >= args.size()) return "";
  size_t value = Next(args[place].first, args[place].second);
  std::string named;
  if (const size_t arrow = Next(value + 1, args[place].second); Is(arrow, SqlToken::Symbol, "=>")) {
    named = PgStored(value);
    value = Next(arrow + 1, args[place].second);
  }
  if (value != i || Next(last + 1, args[place].second) < args[place].second) return "";
  const std::vector<RoutineForm::Parameter> entries =
      ParsedRoutineForm(found->second.front()).parameters;
  const RoutineForm::Parameter* parameter = nullptr;
  if (named.empty() && place < entries.size()) parameter = &entries[place];
  for (const auto& e : entries)
    if (!named.empty() && e.name == named) parameter = &e;
  if (parameter == nullptr) return "";
  const std::string gone = "qoci_gone_" + parameter->name;
  for (const auto& e : entries)
    if (e.name == gone && e.mode == parameter->mode) {
      if (givesBack != nullptr) *givesBack = e.mode == 'x';
      return gone;
    }
  return "";
}

// A collection that keeps no list of deleted indexes, given alone to a procedure that gives
// its deleted indexes back beside it: they go to a list of the block's, and the collection,
// once back, is closed up over them.
void Rewriter::GivenWithoutGaps(size_t i, size_t end) {
  const size_t after = Next(i + 1, end);
  if (Is(after, SqlToken::Symbol, ".") || Is(after, SqlToken::Symbol, "(") ||
      Is(after, SqlToken::Symbol, "=>"))
    return;
  size_t close = std::string::npos;
  bool givesBack = false;
  const std::string parameter = GapParameter(i, close, &givesBack);
  const size_t stop = StatementEnd(i, end);
  if (parameter.empty() || !givesBack || stop >= end) return;
  const std::string list = "qoci_gone_given", x = Text(i);
  if (blockDeclarations_.find(" " + list + " ") == std::string::npos)
    blockDeclarations_ += " " + list + " integer[] := '{}';";
  before_[close] += ", " + parameter + " => " + list;
  after_[stop] += " " + x + " := qoci.gap_compact(" + x + ", " + list + "); " + list + " := '{}';";
}

// The package a variable named at value belongs to: pkg of pkg.v, else the body's own.
std::string Rewriter::PackageOf(size_t value, size_t end) const {
  return Is(Next(value + 1, end), SqlToken::Symbol, ".") ? PgStored(value) : ownPackage_;
}

// The last token of a package's nested table or VARRAY variable named alone at value (pkg.v, or
// v in its own package's body) as a statement's last value, or npos.
size_t Rewriter::PackageCollectionValue(size_t value, size_t end) const {
  if (value >= end || (t_[value].kind != SqlToken::Word && t_[value].kind != SqlToken::QuotedName))
    return std::string::npos;
  size_t last = value;
  if (const size_t dot = Next(value + 1, end); Is(dot, SqlToken::Symbol, ".")) {
    last = Next(dot + 1, end);
    if (last >= end || (t_[last].kind != SqlToken::Word && t_[last].kind != SqlToken::QuotedName))
      return std::string::npos;
  } else if (ownPackage_.empty() || collections_.count(WordAt(value)) != 0) {
    return std::string::npos;
  }
  if (!Is(Next(last + 1, end), SqlToken::Symbol, ";")) return std::string::npos;
  return MayKeepGaps(PackageVariableType(PackageOf(value, end), PgStored(last)))
             ? last
             : std::string::npos;
}

// Whether a package's variable of the server's type may be a collection that keeps a list of
// deleted indexes beside it: a scalar's type, or an array's, says it is none.
bool Rewriter::MayKeepGaps(const std::string& type) {
  static const char* const kScalars[] = {"numeric", "varchar",   "char",    "text",    "timestamp",
                                         "date",    "bytea",     "boolean", "integer", "interval",
                                         "qoci.",   "refcursor", "jsonb",   "double",  "real"};
  return !type.empty() && !type.ends_with("[]") &&
         std::none_of(std::begin(kScalars), std::end(kScalars),
                      [&](const char* s) { return type.starts_with(s); });
}

// Where a function leaves the deleted indexes of the collection it gives back: a setting of
// the session named after the function (as the server stores its name).
std::string Rewriter::ReturnedKey(const std::string& function) {
  std::string key = "qoci.gone_";
  for (const char c : function)
    key += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  return key;
}

// The key of ReturnedKey where the value at value, ending its statement, is a call of one of
// the schema's or a package's functions (no collection type's constructor); "" otherwise. With
// call, the call may stand anywhere (with its parentheses) and call takes its ')'.
std::string Rewriter::ReturnedGapsKey(size_t value, size_t end, size_t* call) const {
  if (natural_ == nullptr || value >= end ||
      (t_[value].kind != SqlToken::Word && t_[value].kind != SqlToken::QuotedName))
    return "";
  size_t name = value;
  std::string key = PgStored(value);
  if (const size_t dot = Next(value + 1, end); Is(dot, SqlToken::Symbol, ".")) {
    name = Next(dot + 1, end);
    if (name >= end || (t_[name].kind != SqlToken::Word && t_[name].kind != SqlToken::QuotedName))
      return "";
    key += "." + PgStored(name);
  } else if (!ownPackage_.empty() && ownRoutines_.count(key) != 0) {
    key = ownPackage_ + "." + key;
  }
  const size_t open = Next(name + 1, end);
  // a package's function without arguments, pkg.f (with call, read by a method: pkg.f.COUNT)
  if (name != value &&
      (call == nullptr ? Is(open, SqlToken::Symbol, ";")
                       : Is(open, SqlToken::Symbol, ".") &&
                             natural_->count("(:)" + key) != 0) &&
      PackageVariableType(PgStored(value), PgStored(name)).empty() &&
      PackageTypeOf(PgStored(value), PgStored(name)).empty() &&
      PackageException(PgStored(value), "qoci_package")) {
    if (call != nullptr) *call = name;
    return ReturnedKey(PgStored(name));
  }
  if (!Is(open, SqlToken::Symbol, "(")) return "";
  const size_t close = Close(open, end);
  if (close >= end || (call == nullptr && !Is(Next(close + 1, end), SqlToken::Symbol, ";")) ||
      schemaTypes_.count(WordAt(name)) != 0 ||
      (name != value && schemaTypes_.count(WordAt(value) + "." + WordAt(name)) != 0))
    return "";
  // the catalog's function, or the one being made calling itself
  if (natural_->count("(:)" + key) == 0 &&
      !(unitFunction_ && name == value && PgStored(name) == unitName_))
    return "";
  if (call != nullptr) *call = close;
  return ReturnedKey(PgStored(name));
}

// A function's collection used inside an expression: a method that reads it (f(…).COUNT,
// FIRST, LAST, EXISTS, NEXT, PRIOR), an element (f(…)(k)), or the value given alone for a
// parameter that takes its deleted indexes beside it. The call's value is opened up at the
// indexes the function deleted, which are read once after it (the arguments of the server's
// functions being worked out in their order). The last token used, or npos.
size_t Rewriter::ReturnedCollectionUse(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  if (!plsql_ || i == returnedCall_ || Is(Prev(i), SqlToken::Symbol, ".") || StatementStart(i))
    return npos;
  static const std::set<std::string> kReading = {"COUNT", "FIRST", "LAST",
                                                 "EXISTS", "NEXT", "PRIOR"};
  if (natural_ == nullptr) {
    // pkg.f.COUNT with no call of pkg.f written with its parentheses: its forms are asked for
    // too, which tell a package's function from a table's column
    const size_t dot = Next(i + 1, end), name = Next(dot + 1, end), next = Next(name + 1, end);
    if (Is(dot, SqlToken::Symbol, ".") && name < end && t_[name].kind == SqlToken::Word &&
        Is(next, SqlToken::Symbol, ".") && kReading.count(WordAt(Next(next + 1, end))) != 0) {
      const std::string key = "(:)" + PgStored(i) + "." + PgStored(name);
      if (std::find(out_.columnTables.begin(), out_.columnTables.end(), key) ==
          out_.columnTables.end())
        out_.columnTables.push_back(key);
    }
    return npos;
  }
  size_t close = npos;
  const std::string key = ReturnedGapsKey(i, end, &close);
  if (key.empty() || close >= end) return npos;
  // what the value is used for, found before any of it is written
  const size_t after = Next(close + 1, end);
  const size_t member = Is(after, SqlToken::Symbol, ".") ? Next(after + 1, end) : npos;
  const size_t index = Is(after, SqlToken::Symbol, "(") ? Close(after, end) : npos;
  size_t outer = npos;
  bool givesBack = false;
  std::string parameter;
  if (member != npos) {
    if (kReading.count(WordAt(member)) == 0) return npos;
  } else if (index != npos) {
    if (index >= end || Is(Next(index + 1, end), SqlToken::Symbol, ".")) return npos;
  } else {
    parameter = GapParameter(i, outer, &givesBack, close);
    if (parameter.empty() || givesBack) return npos;
  }
  const size_t outerCall = std::exchange(returnedCall_, i);
  std::string call = Captured(i, close + 1);
  returnedCall_ = outerCall;
  if (!Is(close, SqlToken::Symbol, ")")) call += "()";  // pkg.f without its parentheses
  const std::string taken =
      "qoci.gap_taken(qoci.gap_cleared('" + key + "'), " + call + ", '" + key + "')";
  const std::string gone = "qoci.returned_gaps('" + key + "')";
  if (member != npos) {
    // the methods of a collection with gaps, on this value and its list
    // (known as a collection only while it is read: the block may name a variable so)
    const std::string value = "QOCI_RETURNED_VALUE";
    collections_.try_emplace(value, "");
    dense_.insert(value);
    gapped_.insert(value);
    const size_t used = CollectionUseOf(close, end, taken, gone, value, false);
    collections_.erase(value);
    dense_.erase(value);
    gapped_.erase(value);
    return used;
  }
  if (index != npos) {
    Emit("qoci.gap_element(" + taken + ", " + gone + ", (", t_[i].begin);
    Range(after + 1, index, 1);
    Emit(")::integer)", t_[index].begin);
    return index;
  }
  Emit(taken, t_[i].begin);
  before_[outer] += ", " + parameter + " => " + gone;
  return close;
}

// Collections filled anew by the statement that ends at stop have no gaps.
void Rewriter::FilledAnew(const std::vector<std::string>& targets, size_t stop) {
  for (const std::string& x : targets)
    if (gapped_.count(x) != 0) after_[stop] += " " + Gone(x) + " := '{}';";
}

// Whether the variable name, declared at from, is gathered into by BULK COLLECT, walked by
// INDICES OF or VALUES OF, or used whole: those need it as an array.
// a MULTISET UNION | INTERSECT | EXCEPT [ALL | DISTINCT] b of two nested tables: all the
// elements of both, those of a that b holds too or those it does not (ALL: as many copies as
// both hold, or as a holds beyond b's), or each value once; NULL when either is. An operand is a
// name, a call or a constructor.
void Rewriter::MultisetOperations() {
  const size_t end = t_.size();
  for (size_t m = 0; m < end; ++m) {
    const std::string operation = WordAt(Next(m + 1, end));
    if (WordAt(m) != "MULTISET" ||
        (operation != "UNION" && operation != "INTERSECT" && operation != "EXCEPT"))
      continue;
    size_t right = Next(Next(m + 1, end) + 1, end);
    const bool distinct = WordAt(right) == "DISTINCT";
    if (distinct || WordAt(right) == "ALL") right = Next(right + 1, end);
    // the left operand: [a.]name[(…)]
    size_t left = Prev(m);
    if (left == std::string::npos) continue;
    if (Is(left, SqlToken::Symbol, ")")) {
      const size_t open = OpenBefore(left);
      if (open == std::string::npos) continue;
      left = open;
      if (const size_t p = Prev(open); p != std::string::npos && t_[p].kind == SqlToken::Word)
        left = p;
    }
    if (t_[left].kind != SqlToken::Word && t_[left].kind != SqlToken::QuotedName) continue;
    while (Is(Prev(left), SqlToken::Symbol, ".") && Prev(Prev(left)) != std::string::npos)
      left = Prev(Prev(left));
    // the right one alike
    if (right >= end ||
        (t_[right].kind != SqlToken::Word && t_[right].kind != SqlToken::QuotedName))
      continue;
    size_t last = right;
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".") &&
           Next(Next(last + 1, end) + 1, end) < end)
      last = Next(Next(last + 1, end) + 1, end);
    if (Is(Next(last + 1, end), SqlToken::Symbol, "(")) last = Close(Next(last + 1, end), end);
    if (last >= end) continue;
    if (operation == "UNION") {
      before_[left] = std::string(distinct ? "qoci.multiset_distinct(" : "") +
                      "qoci.multiset_union(" + before_[left];
      after_[last] += distinct ? "))" : ")";
    } else {
      before_[left] = "qoci.multiset_of(" + before_[left];
      after_[last] += std::string(distinct ? ", true" : ", false") +
                      (operation == "INTERSECT" ? ", true)" : ", false)");
    }
    replaced_[m] = {right, ", "};
  }
}

// Whether name, declared at type (a type the block does not declare, named by one word or
// pkg.type), is a variable of a schema's or a package's collection type: the block calls a
// collection's method of it or names one of its elements. Such a type is the server's array, as a
// block's own.
bool Rewriter::SchemaCollectionVariable(const std::string& name, size_t type, size_t end) const {
  size_t after = Next(type + 1, end);
  // a package's type: pkg.type
  if (Is(after, SqlToken::Symbol, ".") && Next(after + 1, end) < end &&
      t_[Next(after + 1, end)].kind == SqlToken::Word)
    after = Next(Next(after + 1, end) + 1, end);
  if (t_[type].kind != SqlToken::Word || name.empty() ||
      !(Is(after, SqlToken::Symbol, ";") || Is(after, SqlToken::Symbol, ":=") ||
        Is(after, SqlToken::Symbol, ",") || Is(after, SqlToken::Symbol, ")") ||
        WordAt(after) == "DEFAULT" || WordAt(after) == "NOT"))
    return false;
  for (size_t j = Next(type + 1, end); j < end; j = Next(j + 1, end)) {
    if (WordAt(j) != name || Is(Prev(j), SqlToken::Symbol, ".")) continue;
    const size_t next = Next(j + 1, end);
    if (Is(next, SqlToken::Symbol, ".") &&
        CollectionMethods().count(WordAt(Next(next + 1, end))) != 0)
      return true;
    // an element assigned or read: a variable of any other type is not called
    if (Is(next, SqlToken::Symbol, "(")) return true;
    // given to a procedure that gives its deleted indexes back beside it
    size_t close = std::string::npos;
    bool givesBack = false;
    if (!GapParameter(j, close, &givesBack).empty() && givesBack) return true;
  }
  return false;
}

bool Rewriter::UsedAsArray(const std::string& name, size_t from, size_t end) const {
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
size_t Rewriter::KeyedUse(size_t i, size_t end) {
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
std::vector<std::string> Rewriter::Targets(size_t first, size_t end, size_t& last) {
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
size_t Rewriter::BulkSelect(size_t select, size_t end) {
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
size_t Rewriter::BulkReturning(size_t dml, size_t end) {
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
size_t Rewriter::BulkFetch(size_t fetch, size_t end) {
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
size_t Rewriter::Forall(size_t forall, size_t end) {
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
void Rewriter::MarkCursorArrows(size_t open, size_t end) {
  if (!Is(open, SqlToken::Symbol, "(")) return;
  const size_t close = Close(open, end);
  int level = 0;
  for (size_t j = open + 1; j < close; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    if (level == 0 && Is(j, SqlToken::Symbol, "=>")) cursorArrows_.insert(j);
  }
}

// The check before a FETCH from the locking cursor n: ORA-01002 after a COMMIT or ROLLBACK
// since its OPEN.
std::string Rewriter::FetchOutOfSequence(const std::string& n) {
  return "IF qoci_ends_" + n +
         " IS DISTINCT FROM pg_catalog.current_setting('qoci.ends', true) THEN RAISE EXCEPTION "
         "USING ERRCODE = 'O1002', MESSAGE = 'fetch out of sequence'; END IF;";
}

// The last token of the block whose declarations hold the one at i (its END), past the bodies
// of routines declared after it; the text's end where no BEGIN follows (a package's).
size_t Rewriter::DeclaringBlockEnd(size_t i) const {
  const size_t end = t_.size();
  int routines = 0;  // routines declared after it whose BEGIN is still to come
  for (size_t j = Next(StatementEnd(i, end) + 1, end); j < end; j = Next(j + 1, end)) {
    const std::string w = WordAt(j);
    if ((w == "PROCEDURE" || w == "FUNCTION") && StatementStart(j))
      for (size_t k = Next(j + 1, end); k < end; k = Next(k + 1, end)) {
        if (Is(k, SqlToken::Symbol, ";")) break;  // (declared ahead of its body)
        if (WordAt(k) == "IS" || WordAt(k) == "AS") {
          ++routines;
          break;
        }
      }
    if (w != "BEGIN") continue;
    const size_t close = BodyEnd(j, end);
    if (routines == 0) return close;
    --routines;
    j = close;
  }
  return end;
}

// The declaration (its name token) of the cursor the name at i stands for: of those whose
// blocks hold i (nested ones), the one declared last; npos where none is.
size_t Rewriter::VisibleCursor(size_t i) const {
  size_t found = std::string::npos;
  for (const auto& [at, scope] : cursorScopes_)
    if (at < i && i <= scope.second && scope.first == WordAt(i)) found = at;
  return found;
}

// Explicit cursors: CURSOR c [(params)] IS query as PL/pgSQL's "c CURSOR [(params)] FOR",
// c%NOTFOUND and c%FOUND as FOUND after its FETCH, c%ROWTYPE as a record, and c%ROWCOUNT as a
// count of our own that OPEN resets and each FETCH that finds a row raises. The last token
// used, or npos.
size_t Rewriter::ExplicitCursor(size_t i, size_t end) {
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
    if (locks) lockingCursors_.insert(name);
    cursorQuery_ = {after, is, StatementEnd(is, end)};
    cursorScopes_[after] = {name, DeclaringBlockEnd(after)};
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
        // name [IN] type: the type carries no size, as a subprogram's parameter's does not
        const size_t named = Next(p.first, cut);
        size_t type = named < cut ? Next(named + 1, cut) : cut;
        if (WordAt(type) == "IN") type = Next(type + 1, cut);
        Range(p.first, std::min(named + 1, cut), 1);
        if (type < cut) {
          Emit(" ", t_[type].begin);
          ParameterType(type, cut);
        }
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
                      " boolean; qoci_open_" + n + " boolean := false;" +
                      (locks ? " qoci_ends_" + n + " text;" : "");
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
    // A COMMIT or ROLLBACK releases the rows a cursor locked: Oracle fetches from it no more.
    const bool locking = lockingCursors_.count(WordAt(after)) != 0;
    if (locking && w == "OPEN")
      after_[stop] += " qoci_ends_" + n + " := pg_catalog.current_setting('qoci.ends', true);";
    if (locking && w == "FETCH") Emit(FetchOutOfSequence(n) + " ", t_[i].begin);
    if (w == "OPEN") {
      if (const auto refused = refusedCursors_.find(VisibleCursor(after)); refused != refusedCursors_.end())
        Emit(refused->second, t_[i].begin);
      MarkCursorArrows(into, end);
      after_[stop] += " " + count + " := 0; " + found + " := NULL; qoci_open_" + n + " := true;";
      if (cursorDefaults_.count(WordAt(after)) != 0 && !Is(into, SqlToken::Symbol, "("))
        after_[after] += cursorDefaults_[WordAt(after)];
      // A cursor variable opened for a query reads back as the declared cursors do; one
      // opened for a text runs the text.
      if (WordAt(into) == "FOR" && refCursors_.count(WordAt(after)) != 0) {
        const size_t query = Next(into + 1, end);
        // Rows it locks are read forward only, and a COMMIT or ROLLBACK ends its fetching.
        auto opened = [&](bool locks) {
          Emit("OPEN " + Text(after) + (locks ? " NO SCROLL FOR" : " SCROLL FOR"), t_[i].begin);
          after_[stop] += " qoci_locks_" + n + " := " + (locks ? "true" : "false") + ";";
          if (locks)
            after_[stop] +=
                " qoci_ends_" + n + " := pg_catalog.current_setting('qoci.ends', true);";
        };
        if (WordAt(query) == "SELECT" || WordAt(query) == "WITH" ||
            Is(query, SqlToken::Symbol, "(")) {
          bool locks = false;
          for (size_t j = query; j < stop; ++j)
            locks = locks || (WordAt(j) == "FOR" && WordAt(Next(j + 1, end)) == "UPDATE");
          opened(locks);
          return into;
        }
        RewrittenSql text;
        SqlRewriteError error{0, "", 0};
        const bool literal = t_[query].kind == SqlToken::String &&
                             !Is(Next(query + 1, end), SqlToken::Symbol, "||") &&
                             RewriteSql(Unquoted(Text(query)), text, error);
        if (t_[query].kind != SqlToken::String ||
            Is(Next(query + 1, end), SqlToken::Symbol, "||")) {
          // A text made as the block runs, taken as written: whether it locks rows is known
          // only then.
          const size_t usingAt = OwnLevelWord(query, stop, "USING");
          const std::string value = Captured(query, usingAt);
          const std::string binds = usingAt < stop ? " " + Captured(usingAt, stop) : "";
          const std::string run = " FOR EXECUTE qoci.dynamic_sql(qoci_text_" + n + ")" + binds;
          Emit("qoci_text_" + n + " := " + value + "; IF qoci.locks_rows(qoci_text_" + n +
                   ") THEN OPEN " + Text(after) + " NO SCROLL" + run + "; qoci_locks_" + n +
                   " := true; qoci_ends_" + n +
                   " := pg_catalog.current_setting('qoci.ends', true); ELSE OPEN " + Text(after) +
                   " SCROLL" + run + "; qoci_locks_" + n + " := false; END IF",
               t_[i].begin);
          return Prev(stop);
        }
        opened(literal && text.forUpdate);
        Emit(" EXECUTE ", t_[query].begin);
        // A text literal is Oracle SQL like any other; its :names are taken by place.
        if (literal) {
          Emit(Quote(text.sql, '\''), t_[query].begin);
          return query;
        }
        return into;
      }
    } else if (WordAt(into) == "INTO" && refCursors_.count(WordAt(after)) != 0) {
      // A cursor variable may have been opened for rows it locks, which read forward only
      // (targets set to NULL where no row comes) and no more after a COMMIT or ROLLBACK.
      const std::string c = Text(after), targets = Captured(Next(into + 1, end), stop);
      Emit("IF qoci_locks_" + n + " THEN " + FetchOutOfSequence(n) + " FETCH " + c + " INTO " +
               targets + "; " + found + " := FOUND; ELSE MOVE NEXT FROM " + c + "; " + found +
               " := FOUND; IF " + found + " THEN FETCH RELATIVE 0 FROM " + c + " INTO " +
               targets + "; END IF; END IF; IF " + found + " THEN " + count + " := " + count +
               " + 1; END IF",
           t_[i].begin);
      return Prev(stop);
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
bool Rewriter::StoredUnit() {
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
    if (kind == "FUNCTION") OwnOutFunctionForms(sig, k - 1, "", true);  // a call of itself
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
    // The collection types, and their names for the units that use them.
    std::string types;
    for (const auto& [item, type] : ownTypes_)
      types += (types.empty() ? "" : ", ") + Quote(item, '"') + " " + type;
    Emit("CREATE SCHEMA IF NOT EXISTS " + schema + "; SELECT qoci.mark_package(" +
             Quote(out_.unitPgName, '\'') + "); DROP TYPE IF EXISTS " + schema + ".qoci_types" +
             packageTypes_ + "; CREATE TYPE " + schema + ".qoci_types AS (" + types +
             "); DROP TYPE IF EXISTS " + schema + ".qoci_variables; CREATE TYPE " + schema +
             ".qoci_variables AS (" + variables + "); DROP TYPE IF EXISTS " + schema +
             ".qoci_exceptions; CREATE TYPE " + schema + ".qoci_exceptions AS (" + exceptions +
             "); COMMENT ON TYPE " + schema + ".qoci_variables IS " + PackageInit(init) +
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
    OwnOutFunctionForms(sig, j, ownPackage_ + ".", false);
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

// The body's own functions with OUT parameters (or the one function being made) as the text
// declares them, where the catalog knows them otherwise (or not yet): their calls inside it
// are made as it makes the functions. Keys are the names after qualifier.
void Rewriter::OwnOutFunctionForms(const std::vector<size_t>& sig, size_t from,
                                   const std::string& qualifier, bool first) {
  std::map<std::string, std::vector<std::string>> forms;
  for (size_t at = from + 1; at + 2 < sig.size(); ++at) {
    if (WordAt(sig[at]) != "PROCEDURE" && WordAt(sig[at]) != "FUNCTION") continue;
    // (the one unit made may be named with its schema: s.f, called as f or s.f)
    const bool qualified =
        first && at + 4 < sig.size() && Is(sig[at + 2], SqlToken::Symbol, ".");
    const size_t nameAt = qualified ? sig[at + 3] : sig[at + 1];
    const size_t open = qualified ? sig[at + 4] : sig[at + 2];
    if (!Is(open, SqlToken::Symbol, "(") || Close(open, t_.size()) >= t_.size()) {
      if (first) break;
      continue;
    }
    std::string name;
    const std::string form = RoutineParameters(
        WordAt(sig[at]) + " " +
            text_.substr(t_[nameAt].begin, t_[Close(open, t_.size())].end - t_[nameAt].begin),
        name);
    if (!name.empty()) forms[qualifier + name].push_back(form);
    if (!name.empty() && qualified) forms[PgStored(sig[at + 1]) + "." + name].push_back(form);
    if (first) break;
  }
  std::set<std::string> outKeys;  // the names with a form that gives OUT parameters back
  for (const auto& [key, own] : forms)
    for (const std::string& form : own)
      if (ParsedRoutineForm(form).outFunction) outKeys.insert(key);
  if (outKeys.empty()) return;
  if (natural_ == nullptr) {
    // the text is rewritten again, knowing the catalog, with these forms over its
    for (const auto& [key, own] : forms) {
      out_.columnTables.push_back("(:)" + key);
      out_.columnTables.push_back("(o)" + key);
    }
    return;
  }
  bodyForms_ = *natural_;
  for (const std::string& key : outKeys) {
    bodyForms_["(:)" + key] = forms[key];
    ownOutForms_.insert(key);
  }
  natural_ = &bodyForms_;
}

// The types of a package's variables and exceptions, looked up before the text is rewritten
// again (see table_columns.h).
std::string Rewriter::PackageView(const std::string& package, const char* view) {
  return Quote(package, '"') + "." + view;
}

// The block that sets a package's first values (and runs its body's initialisation), as the
// text of a comment on one of those types that the package's first use runs.
std::string Rewriter::PackageInit(const std::string& statements) {
  std::string tag = "$qoci_init$";
  while (statements.find(tag) != std::string::npos) tag.insert(tag.size() - 1, "_");
  // its statements count their rows as the routines' do
  const std::string counts = SqlAttributeDeclarations();
  const std::string declarations = counts.empty() ? "" : "DECLARE" + counts + " ";
  return tag + "DO " + kBodyTag + kConflictRule + declarations + "BEGIN " + statements + " END " +
         kBodyTag + tag;
}

void Rewriter::AskPackage(const std::string& package) {
  if (natural_ != nullptr || !packagesAsked_.insert(package).second) return;
  out_.columnTables.push_back(PackageView(package, "qoci_types"));
  out_.columnTables.push_back(PackageView(package, "qoci_variables"));
  out_.columnTables.push_back(PackageView(package, "qoci_exceptions"));
}

// The server's type of a package's variable, or "" when the package has no such variable.
std::string Rewriter::PackageVariableType(const std::string& package, const std::string& item) const {
  return PackageAttributeType(package, "qoci_variables", ownVariables_, item);
}

// The type of the attribute item of a package's type view (its own package's from own, another's
// from the catalog), or "".
std::string Rewriter::PackageAttributeType(const std::string& package, const char* view,
                                           const std::map<std::string, std::string>& own,
                                           const std::string& item) const {
  if (package == ownPackage_) {
    const auto found = own.find(item);
    if (found != own.end()) return found->second;
  }
  if (natural_ == nullptr) return "";
  const auto names = natural_->find(PackageView(package, view));
  const auto types = natural_->find("%" + PackageView(package, view));
  if (names == natural_->end() || types == natural_->end()) return "";
  const auto at = std::find(names->second.begin(), names->second.end(), item);
  return at == names->second.end() ? "" : types->second[at - names->second.begin()];
}

bool Rewriter::PackageException(const std::string& package, const std::string& item) const {
  if (package == ownPackage_ && ownExceptions_.count(item) != 0) return true;
  if (natural_ == nullptr) return false;
  const auto names = natural_->find(PackageView(package, "qoci_exceptions"));
  return names != natural_->end() &&
         std::find(names->second.begin(), names->second.end(), item) != names->second.end();
}

// One declaration of a package or its body: a variable or constant, whose first value goes
// to init, or an exception; routines, types, cursors and pragmas are left to the body's
// routines. The token that ends it.
size_t Rewriter::PackageDeclaration(size_t at, size_t end, std::string& init) {
  const size_t stop = StatementEnd(at, end);
  const std::string w = WordAt(at);
  if (w == "CURSOR" && out_.unitKind == "PACKAGE BODY") {
    // The body's cursor is declared again in each of its routines that use it (Subprogram).
    bodyCursors_.emplace_back(at, stop);
    return stop;
  }
  if (w == "TYPE" && out_.unitKind == "PACKAGE" &&
      (PackageCollection(at, stop) || PackageKeyedOrCursorType(at, stop) ||
       PackageRecord(at, stop)))
    return stop;
  // The body's own collection and cursor types are its routines' as a block's are its own; its
  // record types are made in the package's schema as the header's are.
  if (w == "TYPE" && out_.unitKind == "PACKAGE BODY" && Collection(at, end) == stop) return stop;
  if (w == "TYPE" && out_.unitKind == "PACKAGE BODY" && PackageRecord(at, stop)) {
    Emit(packageTypes_, t_[at].begin);
    packageTypes_.clear();
    return stop;
  }
  if (w == "TYPE" || w == "CURSOR") {
    // The declaration's cursor is the blocks' too, open from one call to the next, and its
    // other types are named by the blocks and routines that use them: neither has a form on
    // the server here.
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
  const auto own = ownTypes_.find(PgStored(type));
  // (a SIMPLE_INTEGER's NOT NULL is its declaration's, never in the cast its value gets)
  const bool simple = WordAt(type) == "SIMPLE_INTEGER" && Next(type + 1, stop) == typeEnd;
  const std::string pg = own != ownTypes_.end() && Next(type + 1, stop) == typeEnd
                             ? own->second
                         : simple ? "integer"
                                  : ElementType(type, typeEnd);
  ownVariables_[item] = pg;
  if (value < stop)
    init += "PERFORM qoci.package_set(" + Quote(ownPackage_, '\'') + ", " + Quote(item, '\'') +
            ", ((" + Captured(value, stop) + ")::" + pg + ")::text); ";
  return stop;
}

// TYPE name IS TABLE OF t or VARRAY(n) OF t in a package's header: a domain over the server's
// array in the package's schema, as a schema's collection type is, and its constructor; the
// blocks and routines name it pkg.name, the package's body by its bare name. False where the
// declaration is no such type.
bool Rewriter::PackageCollection(size_t at, size_t stop) {
  const size_t name = Next(at + 1, stop), is = Next(name + 1, stop);
  size_t kind = Next(is + 1, stop);
  if (name >= stop || (WordAt(is) != "IS" && WordAt(is) != "AS")) return false;
  std::string limit = "NULL";
  size_t of = Next(kind + 1, stop);
  if (WordAt(kind) == "VARRAY" || WordAt(kind) == "VARYING") {
    size_t open = of;
    if (WordAt(open) == "ARRAY") open = Next(open + 1, stop);
    const size_t number = Next(open + 1, stop), close = Next(number + 1, stop);
    if (!Is(open, SqlToken::Symbol, "(") || number >= stop || t_[number].kind != SqlToken::Number ||
        !Is(close, SqlToken::Symbol, ")"))
      return false;
    limit = Text(number);
    of = Next(close + 1, stop);
  } else if (WordAt(kind) != "TABLE") {
    return false;
  }
  if (WordAt(of) != "OF") return false;
  // INDEX BY makes an associative array, NOT NULL a constraint the array cannot keep
  for (size_t k = of; k < stop; k = Next(k + 1, stop))
    if (WordAt(k) == "INDEX" || WordAt(k) == "NOT") return false;
  std::string pg, record;
  if (!DeclaredType(Next(of + 1, stop), stop, pg, record)) return false;
  const std::string item = PgStored(name);
  ownTypes_[item] = Quote(ownPackage_, '"') + "." + Quote(item, '"');
  packageTypes_ += "; SELECT qoci.package_collection(" + Quote(ownPackage_, '\'') + ", " +
                   Quote(item, '\'') + ", " + Quote(pg + "[]", '\'') + ", " + limit + ")";
  return true;
}

// TYPE name IS REF CURSOR [RETURN …] or TABLE OF t INDEX BY an integer or text type in a
// package's header: nothing on the server but its name among the package's types, a cursor's
// as refcursor, an associative array's as its elements' array beside a name that tells its
// key ("qoci_by name"); the blocks and routines that name it declare it as their own type
// (PackageLocalType). False where the declaration is no such type.
bool Rewriter::PackageKeyedOrCursorType(size_t at, size_t stop) {
  const size_t name = Next(at + 1, stop), is = Next(name + 1, stop), kind = Next(is + 1, stop);
  if (name >= stop || (WordAt(is) != "IS" && WordAt(is) != "AS")) return false;
  const std::string item = PgStored(name);
  if (WordAt(kind) == "REF" && WordAt(Next(kind + 1, stop)) == "CURSOR") {
    ownTypes_[item] = "refcursor";
    return true;
  }
  const size_t of = Next(kind + 1, stop);
  if (WordAt(kind) != "TABLE" || WordAt(of) != "OF") return false;
  size_t index = of;
  while (index < stop && WordAt(index) != "INDEX") index = Next(index + 1, stop);
  const size_t key = Next(Next(index + 1, stop) + 1, stop);
  if (index >= stop || WordAt(Next(index + 1, stop)) != "BY" || key >= stop) return false;
  for (size_t k = of; k < index; k = Next(k + 1, stop))
    if (WordAt(k) == "ROWTYPE" || WordAt(k) == "RECORD" || WordAt(k) == "NOT") return false;
  const std::string by = WordAt(key);
  const bool text = by == "VARCHAR2" || by == "VARCHAR" || by == "STRING" || by == "LONG";
  if (!text && by != "PLS_INTEGER" && by != "BINARY_INTEGER" && by != "SIMPLE_INTEGER")
    return false;
  std::string pg, record;
  if (!DeclaredType(Next(of + 1, stop), index, pg, record)) return false;
  ownTypes_[item] = pg + "[]";
  ownTypes_["qoci_by " + item] = text ? "text" : "integer";
  return true;
}

// TYPE name IS RECORD (field type, …) in a package's header (or body): a composite type in the
// package's schema, made again only when its fields change, named pkg.name by the blocks and
// routines and by its bare name in the body; its name among the package's types beside one that tells it a
// record ("qoci_record name"). A field with a first value or NOT NULL is not had here: false
// for it, as for any other declaration.
bool Rewriter::PackageRecord(size_t at, size_t stop) {
  const size_t name = Next(at + 1, stop), is = Next(name + 1, stop), kind = Next(is + 1, stop);
  const size_t open = Next(kind + 1, stop);
  if (name >= stop || (WordAt(is) != "IS" && WordAt(is) != "AS") || WordAt(kind) != "RECORD" ||
      !Is(open, SqlToken::Symbol, "("))
    return false;
  const size_t close = Close(open, stop);
  if (close >= stop || Next(close + 1, stop) != stop) return false;
  std::string fields;
  for (const auto& [from, fieldEnd] : Arguments(open, close)) {
    const size_t first = Next(from, fieldEnd);
    if (first >= fieldEnd ||
        (t_[first].kind != SqlToken::Word && t_[first].kind != SqlToken::QuotedName))
      return false;
    for (size_t k = Next(first + 1, fieldEnd); k < fieldEnd; k = Next(k + 1, fieldEnd))
      if (Is(k, SqlToken::Symbol, ":=") || WordAt(k) == "DEFAULT" || WordAt(k) == "NOT")
        return false;
    std::string pg, record;
    const size_t type = Next(first + 1, fieldEnd);
    // a record type the package declared before: its composite type in the package's schema
    if (type < fieldEnd && Next(type + 1, fieldEnd) >= fieldEnd &&
        ownTypes_.count("qoci_record " + PgStored(type)) != 0)
      pg = ownTypes_[PgStored(type)];
    else if (!DeclaredType(type, fieldEnd, pg, record))
      return false;
    fields += (fields.empty() ? "" : ", ") + Quote(PgStored(first), '"') + " " + pg;
  }
  const std::string item = PgStored(name);
  ownTypes_[item] = Quote(ownPackage_, '"') + "." + Quote(item, '"');
  ownTypes_["qoci_record " + item] = "text";
  packageTypes_ += "; SELECT qoci.package_record(" + Quote(ownPackage_, '\'') + ", " +
                   Quote(item, '\'') + ", " + Quote(fields, '\'') + ")";
  return true;
}

// The server's type under which a package names its type item (its own, or the catalog's),
// or "".
std::string Rewriter::PackageTypeOf(const std::string& package, const std::string& item) const {
  return PackageAttributeType(package, "qoci_types", ownTypes_, item);
}

// A package's REF CURSOR or associative array type named at i (pkg.t, or t in its own
// package's body), made one of the block's own types under a name of its own: that name, and
// its last token in typeLast; "" for any other name.
std::string Rewriter::PackageLocalType(size_t i, size_t end, size_t& typeLast) {
  if (t_[i].kind != SqlToken::Word && t_[i].kind != SqlToken::QuotedName) return "";
  const size_t dot = Next(i + 1, end), named = Next(dot + 1, end);
  std::string package, item;
  size_t last = i;
  if (Is(dot, SqlToken::Symbol, ".") && named < end &&
      (t_[named].kind == SqlToken::Word || t_[named].kind == SqlToken::QuotedName)) {
    package = PgStored(i);
    item = PgStored(named);
    last = named;
    AskPackage(package);
  } else if (!ownPackage_.empty() && !Is(dot, SqlToken::Symbol, ".")) {
    package = ownPackage_;
    item = PgStored(i);
  } else {
    return "";
  }
  const std::string type = PackageTypeOf(package, item);
  const std::string by = PackageTypeOf(package, "qoci_by " + item);
  if (type != "refcursor" && (by.empty() || type.size() < 3)) return "";
  const std::string key = UpperAscii("qoci_type " + package + "." + item);
  if (type == "refcursor") {
    refCursorTypes_.insert(key);
  } else {
    collectionTypes_[key] = type.substr(0, type.size() - 2);
    (by == "text" ? keyedTypes_ : intKeyedTypes_).insert(key);
  }
  typeLast = last;
  return key;
}

// The server's type of a collection type the package declares, or "".
std::string Rewriter::PackageCollectionType(const std::string& package,
                                            const std::string& item) const {
  // a cursor or associative array type has none (PackageLocalType), nor a record
  if (PackageTypeOf(package, item) == "refcursor" ||
      !PackageTypeOf(package, "qoci_by " + item).empty() ||
      !PackageTypeOf(package, "qoci_record " + item).empty())
    return "";
  if (package == ownPackage_) {
    const auto own = ownTypes_.find(item);
    if (own != ownTypes_.end()) return own->second;
  }
  if (natural_ == nullptr) return "";
  const auto names = natural_->find(PackageView(package, "qoci_types"));
  if (names == natural_->end()) return "";
  const auto at = std::find(names->second.begin(), names->second.end(), item);
  return at == names->second.end() ? "" : Quote(package, '"') + "." + Quote(item, '"');
}

// A collection type of its own package named bare in a package's body, or in its header's
// variables' first values: the package's.
size_t Rewriter::OwnPackageType(size_t i, size_t end) {
  if ((out_.unitKind != "PACKAGE BODY" && out_.unitKind != "PACKAGE") ||
      t_[i].kind != SqlToken::Word ||
      Is(Prev(i), SqlToken::Symbol, ".") || Is(Next(i + 1, end), SqlToken::Symbol, "."))
    return std::string::npos;
  if (!PackageTypeOf(ownPackage_, "qoci_record " + PgStored(i)).empty()) {
    Emit(Quote(ownPackage_, '"') + "." + Quote(PgStored(i), '"'), t_[i].begin);
    return i;
  }
  const std::string type = PackageCollectionType(ownPackage_, PgStored(i));
  if (type.empty()) return std::string::npos;
  OneTextElement(i, end);
  Emit(type, t_[i].begin);
  return i;
}

// An element of a package's collection variable, pkg.v(i) or v(i) in its own package's body, or
// one of its methods (pkg.v.COUNT, pkg.v.EXTEND …), at i (the variable's name at last): read from
// the session's state as any collection is read; an element assigned or a method that changes
// it works on a copy that goes back to the state when the statement ends. npos where the
// package has no such variable or what follows is no element or method.
size_t Rewriter::PackageCollectionUse(size_t i, size_t last, const std::string& package,
                                      const std::string& item, size_t end) {
  const std::string type = PackageVariableType(package, item);
  const size_t after = Next(last + 1, end);
  const bool method = Is(after, SqlToken::Symbol, ".");
  if (type.empty() || (method && CollectionMethods().count(WordAt(Next(after + 1, end))) == 0) ||
      (!method && !Is(after, SqlToken::Symbol, "(")))
    return std::string::npos;
  std::string name = "qoci_pv_" + LowerAscii(package) + "_" + LowerAscii(item);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  const std::string key = UpperAscii(name);
  if (collections_.count(key) == 0) {
    const bool array = type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0;
    collections_[key] = array ? type.substr(0, type.size() - 2) : "";
    // a nested table or VARRAY keeps its deleted indexes in the state beside it
    if (!array) dense_.insert(key), gapped_.insert(key);
  }
  const std::string state = Quote(package, '\'') + ", " + Quote(item, '\'');
  const std::string kept = "(qoci.package_get(" + state + ")::" + type + ")";
  const bool start = StatementStart(i);
  const bool changes = start && (method || Is(Next(Close(after, end) + 1, end), SqlToken::Symbol, ":="));
  const bool gapped = gapped_.count(key) != 0;
  const std::string gone = Gone(name);
  if (changes) {
    if (blockDeclarations_.find(" " + name + " ") == std::string::npos)
      blockDeclarations_ +=
          " " + name + " " + type + ";" + (gapped ? " " + gone + " integer[];" : std::string());
    Emit(name + " := " + kept + "; " +
             (gapped ? gone + " := qoci.package_gaps(" + state + "); " : std::string()),
         t_[i].begin);
    const size_t stop = StatementEnd(i, end);
    if (stop < end)
      after_[stop] +=
          " PERFORM qoci.package_set(" + state + ", (" + name + ")::text);" +
          (gapped ? " PERFORM qoci.package_set_gaps(" + state + ", " + gone + ");" : std::string());
  }
  return CollectionUseOf(last, end, changes ? name : kept,
                         !gapped ? "" : changes ? gone : "qoci.package_gaps(" + state + ")", key,
                         start);
}

// CollectionUse at i of a value no variable of the block names (a package's state, a
// function's result): its text, the list of its deleted indexes ("" where it keeps none), the
// key it is known by among the collections, whether it is named at a statement's start.
size_t Rewriter::CollectionUseOf(size_t i, size_t end, const std::string& text,
                                 const std::string& gone, const std::string& key, bool start) {
  useText_ = text;
  useGone_ = gone;
  useKey_ = key;
  useStart_ = start;
  const size_t j = CollectionUse(i, end);
  useText_.clear();
  useGone_.clear();
  useKey_.clear();
  return j;
}

// A field of a package's record variable, pkg.v.f or v.f in its own package's body (the
// variable's name at last): read from the session's state, or assigned by a statement of its
// own, the state then taking the record with that field replaced. npos where the variable is no
// record or no field follows.
size_t Rewriter::PackageRecordField(size_t i, size_t last, const std::string& package,
                                    const std::string& item, size_t end) {
  const std::string type = PackageVariableType(package, item);
  const size_t dot = Next(last + 1, end), field = Next(dot + 1, end);
  auto isField = [&](size_t k) {
    return k < end && (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName) &&
           CollectionMethods().count(WordAt(k)) == 0;
  };
  if (type.empty() || type.ends_with("[]") || !Is(dot, SqlToken::Symbol, ".") || !isField(field))
    return std::string::npos;
  // v.f, or v.f.g… of a record's record field
  std::vector<size_t> fields = {field};
  while (Is(Next(fields.back() + 1, end), SqlToken::Symbol, ".") &&
         isField(Next(Next(fields.back() + 1, end) + 1, end)))
    fields.push_back(Next(Next(fields.back() + 1, end) + 1, end));
  const std::string key = Quote(package, '\'') + ", " + Quote(item, '\'');
  const std::string kept = "(qoci.package_get(" + key + ")::" + type + ")";
  const size_t after = Next(fields.back() + 1, end);
  if (StatementStart(i) && Is(after, SqlToken::Symbol, ":=")) {
    const size_t stop = StatementEnd(after, end);
    // the record with the field replaced; a record field's own fields kept beside it
    std::string text = "PERFORM qoci.package_set(" + key + ", pg_catalog.jsonb_populate_record(" +
                       kept + ", pg_catalog.jsonb_build_object(" +
                       Quote(PgStored(fields.front()), '\'') + ", ";
    std::string path;
    for (size_t k = 0; k + 1 < fields.size(); ++k) {
      path += (path.empty() ? "" : ", ") + Quote(PgStored(fields[k]), '\'');
      const std::string held = "pg_catalog.to_jsonb(" + kept + ") #> ARRAY[" + path + "]";
      text += "(CASE WHEN pg_catalog.jsonb_typeof(" + held + ") = 'object' THEN " + held +
              " ELSE '{}'::jsonb END || pg_catalog.jsonb_build_object(" +
              Quote(PgStored(fields[k + 1]), '\'') + ", ";
    }
    Emit(text + "(", t_[i].begin);
    Range(Next(after + 1, end), stop, 1);
    std::string closing = ")";
    for (size_t k = 0; k + 1 < fields.size(); ++k) closing += "))";
    Emit(closing + "))::text)", t_[stop < end ? stop : after].begin);
    return stop - 1;
  }
  std::string read = kept;
  for (size_t f : fields) read = "(" + read + "." + PgWord(f) + ")";
  Emit(read, t_[i].begin);
  return fields.back();
}

// A collection type's constructor given one text literal, t('a'): the server reads a call of a
// type's name with one text as a cast of the text to the type; the literal goes as the array of
// the constructor's elements.
void Rewriter::OneTextElement(size_t name, size_t end) {
  const size_t open = Next(name + 1, end), literal = Next(open + 1, end);
  if (Is(open, SqlToken::Symbol, "(") && literal < end && t_[literal].kind == SqlToken::String &&
      Is(Next(literal + 1, end), SqlToken::Symbol, ")") && after_[literal].empty()) {
    before_[literal] = "VARIADIC ARRAY[" + before_[literal];
    after_[literal] = "]";
  }
}

// t('a') in SQL at name (the argument of TABLE() or CARDINALITY(), of a routine, an item): the
// catalog tells whether t is a collection type (asked for first), whose constructor then takes
// the one text as its array (OneTextElement).
void Rewriter::CollectionOfOneText(size_t name, size_t end) {
  const size_t open = Next(name + 1, end), literal = Next(open + 1, end);
  if (!Is(open, SqlToken::Symbol, "(") || literal >= end ||
      t_[literal].kind != SqlToken::String || !Is(Next(literal + 1, end), SqlToken::Symbol, ")"))
    return;
  size_t first = name;
  std::string type = PgWord(name);
  if (Is(Prev(name), SqlToken::Symbol, ".") && Prev(Prev(name)) != std::string::npos) {
    first = Prev(Prev(name));
    type = PgWord(first) + "." + type;
  }
  const size_t outer = OpenBefore(first);
  const std::string callee = outer == std::string::npos || outer == 0 ? "" : WordAt(Prev(outer));
  const bool collection = outer == Prev(first) &&
                          Next(Close(open, end) + 1, end) == Close(outer, end) &&
                          (callee == "TABLE" || callee == "CARDINALITY");
  // elsewhere (an argument, an item) any name but Oracle's own functions may be the type's
  if (!collection &&
      ((first == name && BuiltInFunctionName(WordAt(name))) || WordAt(Prev(first)) == "INTO"))
    return;
  if (natural_ == nullptr) {
    if (std::find(out_.columnTables.begin(), out_.columnTables.end(), type) ==
        out_.columnTables.end())
      out_.columnTables.push_back(type);
    return;
  }
  const auto columns = natural_->find(type);
  if (columns != natural_->end() && columns->second.size() == 1 &&
      columns->second.front() == "column_value" && natural_->count("%" + type) != 0 &&
      natural_->at("%" + type).front().ends_with("[]"))
    OneTextElement(name, end);
}

// x [NOT] MEMBER [OF] c in SQL at i (the NOT, or the MEMBER): whether the collection c holds x,
// the server's test of a value against an array's elements (= ANY / <> ALL give Oracle's NULL
// where x is NULL, or c holds a NULL and not x). The last token used, or npos.
size_t Rewriter::Membership(size_t i, size_t end) {
  const bool negated = WordAt(i) == "NOT";
  const size_t member = negated ? Next(i + 1, end) : i;
  if (member >= end || WordAt(member) != "MEMBER") return std::string::npos;
  const size_t before = Prev(i);
  if (before == std::string::npos || (!negated && WordAt(before) == "NOT")) return std::string::npos;
  size_t operand = Next(member + 1, end);
  if (operand < end && WordAt(operand) == "OF") operand = Next(operand + 1, end);
  if (operand >= end || (t_[operand].kind != SqlToken::Word &&
                         t_[operand].kind != SqlToken::QuotedName && !Is(operand, SqlToken::Symbol, "(")))
    return std::string::npos;
  if (WordAt(operand) == "FUNCTION" || WordAt(operand) == "PROCEDURE") return std::string::npos;
  // the collection: a name (qualified or not) with its arguments, or a parenthesised one
  size_t last = operand;
  if (!Is(operand, SqlToken::Symbol, "(")) {
    while (Is(Next(last + 1, end), SqlToken::Symbol, ".") && Next(Next(last + 1, end) + 1, end) < end)
      last = Next(Next(last + 1, end) + 1, end);
    if (Is(Next(last + 1, end), SqlToken::Symbol, "(")) last = Next(last + 1, end);
  }
  if (Is(last, SqlToken::Symbol, "(")) {
    last = Close(last, end);
    if (last >= end) return std::string::npos;
  }
  Emit(negated ? "<> ALL (" : "= ANY (", t_[i].begin);
  after_[last] += ")";
  return Prev(operand);
}

// A package's variable or exception named pkg.item, or by its bare name in its own package's
// body: read or assigned through the session's state, raised or caught as a condition of its
// own. The last token used, or npos.
size_t Rewriter::PackageItem(size_t i, size_t end) {
  if (t_[i].kind != SqlToken::Word && t_[i].kind != SqlToken::QuotedName) return std::string::npos;
  const size_t dot = Next(i + 1, end), named = Next(dot + 1, end);
  std::string package, item;
  size_t last = i;
  if (!ownPackage_.empty() && Is(dot, SqlToken::Symbol, ".") &&
      collections_.count(WordAt(i)) == 0 &&
      !PackageVariableType(ownPackage_, PgStored(i)).empty()) {
    // v.f of its own package's record, v.COUNT, v.EXTEND … of its collection
    if (const size_t j = PackageRecordField(i, i, ownPackage_, PgStored(i), end);
        j != std::string::npos)
      return j;
    return PackageCollectionUse(i, i, ownPackage_, PgStored(i), end);
  }
  if (Is(dot, SqlToken::Symbol, ".") && named < end &&
      (t_[named].kind == SqlToken::Word || t_[named].kind == SqlToken::QuotedName)) {
    package = PgStored(i);
    item = PgStored(named);
    last = named;
    if (Is(Next(named + 1, end), SqlToken::Symbol, ".")) {
      AskPackage(package);
      if (const size_t j = PackageRecordField(i, named, package, item, end); j != std::string::npos)
        return j;
      return PackageCollectionUse(i, named, package, item, end);
    }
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
      PackageException(package, "qoci_package") && PackageTypeOf(package, item).empty()) {
    // A function of the package called without arguments.
    Emit(Text(i) + "." + Text(last) + "()", t_[i].begin);
    return last;
  }
  if (type.empty() && Is(after, SqlToken::Symbol, "(") && last != i &&
      !PackageCollectionType(package, item).empty())
    OneTextElement(last, end);
  if (!type.empty() && Is(after, SqlToken::Symbol, "(") &&
      (last != i || collections_.count(WordAt(i)) == 0))
    return PackageCollectionUse(i, last, package, item, end);
  if (type.empty()) return std::string::npos;
  const std::string key = Quote(package, '\'') + ", " + Quote(item, '\'');
  const bool collection = MayKeepGaps(type);
  if (StatementStart(i) && Is(after, SqlToken::Symbol, ":=")) {
    const size_t stop = StatementEnd(after, end);
    Emit("PERFORM qoci.package_set(" + key + ", ((", t_[i].begin);
    Range(Next(after + 1, end), stop, 1);
    Emit(")::" + type + ")::text)", t_[stop < end ? stop : after].begin);
    if (collection && stop < end)
      after_[stop] += " PERFORM qoci.package_set_gaps(" + key + ", NULL);";
    return stop - 1;
  }
  size_t close = std::string::npos;
  bool givesBack = false;
  const std::string parameter = collection ? GapParameter(i, close, &givesBack, last) : "";
  if (!parameter.empty() && !givesBack) {
    // given to a routine that takes its deleted indexes beside it, as a block's collection is
    Emit("(qoci.package_get(" + key + ")::" + type + ")", t_[i].begin);
    before_[close] += ", " + parameter + " => qoci.package_gaps(" + key + ")";
  } else if (collection && unitFunction_ && !unitName_.empty() && WordAt(Prev(i)) == "RETURN" &&
             Is(Next(last + 1, end), SqlToken::Symbol, ";")) {
    // a function's value alone, as a block's collection it returns (GappedUse)
    Emit("(qoci.gap_returned(qoci.package_get(" + key + ")::" + type + ", qoci.package_gaps(" +
             key + "), '" + ReturnedKey(unitName_) + "')::" + type + ")",
         t_[i].begin);
  } else if (collection)
    Emit("(qoci.package_whole(qoci.package_get(" + key + ")::" + type + ", " + key + ")::" + type +
             ")",
         t_[i].begin);
  else
    Emit("(qoci.package_get(" + key + ")::" + type + ")", t_[i].begin);
  return last;
}

// One declared type: NUMBER(p,s), VARCHAR2(n), DATE, REF t, a type of ours… The PostgreSQL
// type for it, and the record of what was declared (attr_type, length, precision, scale,
// type_owner, type_name as SQL literals).
bool Rewriter::DeclaredType(size_t begin, size_t end, std::string& pg, std::string& record) {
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

// The END that closes the body opened after position from: BEGIN and CASE open, END closes
// (END IF and END LOOP close what never opened here).
size_t Rewriter::BodyEnd(size_t from, size_t end) const {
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
size_t Rewriter::Subprogram(size_t kw, size_t end, const std::string& schema) {
  const bool function = WordAt(kw) == "FUNCTION";
  size_t name = Next(kw + 1, end);
  std::string pgName = schema + PgWord(name);
  const size_t dot = Next(name + 1, end);
  if (Is(dot, SqlToken::Symbol, ".")) {
    name = Next(dot + 1, end);
    pgName += "." + PgWord(name);
  }
  // A stored function of its own transaction: its body becomes a procedure (which may end
  // transactions) giving the value back in qoci_result, made in a session of its own, and the
  // function asks for that call wherever it is reached (see OwnTransactionFunction).
  const bool ownTransaction = function && OwnTransactionFunction(kw, end);
  const std::string companion = ownTransaction
                                    ? pgName.substr(0, pgName.size() - PgWord(name).size()) +
                                          Quote(OwnTransactionBody(PgStored(name)), '"')
                                    : std::string();
  Emit(std::string("CREATE OR REPLACE ") +
           (ownTransaction ? "PROCEDURE " + companion
                           : (function ? "FUNCTION " : "PROCEDURE ") + pgName) +
           "(",
       t_[kw].begin);
  const size_t parametersAt = out_.sql.size();
  unitParameters_.clear();
  autonomous_ = ownTransaction;
  std::string returnType;
  size_t j = Next(name + 1, end);
  // A function with OUT or IN OUT parameters gives its value back beside them, as one more
  // OUT parameter: the server's function gives back one record of them all.
  bool outParameters = false;
  if (Is(j, SqlToken::Symbol, "("))
    for (size_t p = j; p < Close(j, end) && p < end; p = Next(p + 1, end))
      outParameters = outParameters || WordAt(p) == "OUT";
  // (known from here on: the parameters are made for it)
  unitOutReturn_ = function && outParameters && !ownTransaction;
  if (Is(j, SqlToken::Symbol, "(")) {
    const size_t close = Close(j, end);
    size_t argBegin = j + 1;
    int level = 0;
    bool firstArg = true;
    // (a function's OUT parameters come back as a procedure's do, beside its value)
    procedureParameters_ = !function || outParameters;
    for (size_t a = j + 1; a <= close && a < end; ++a) {
      if (Is(a, SqlToken::Symbol, "(")) ++level;
      if (Is(a, SqlToken::Symbol, ")")) --level;
      if (!((level == 0 && Is(a, SqlToken::Symbol, ",")) || a == close)) continue;
      Parameter(argBegin, a, firstArg);
      firstArg = false;
      argBegin = a + 1;
    }
    procedureParameters_ = false;
    j = Next(close + 1, end);
  }
  // the lists of deleted indexes last, each with its default: a caller that gives none has none;
  // those of what a procedure gives back go back with it
  const std::vector<std::pair<char, std::string>> gapped = std::exchange(gapParameters_, {});
  unitGaps_.clear();
  for (const auto& [mode, parameter] : gapped) {
    Emit(std::string(", ") + (mode == 'x' ? "INOUT " : "") + Gone(parameter) +
             " integer[] DEFAULT '{}'",
         t_[j < end ? j : kw].begin);
    out_.gapParameters.emplace_back(mode, Gone(parameter));
    unitGaps_.emplace_back(mode, Gone(parameter));
  }
  const bool returns = function && WordAt(j) == "RETURN";
  const size_t type = returns ? Next(j + 1, end) : end;
  size_t typeEnd = type;
  while (typeEnd < end && WordAt(typeEnd) != "IS" && WordAt(typeEnd) != "AS" &&
         WordAt(typeEnd) != "DETERMINISTIC" && WordAt(typeEnd) != "AUTHID")
    ++typeEnd;
  const std::string parameters = out_.sql.substr(parametersAt);
  std::string ownValues;
  std::string ownResults;  // what the call made apart gives back into the OUT parameters
  OwnTransactionArguments(ownValues, ownResults);
  // (the procedure of a function of its own transaction gives its value in qoci_result)
  if (returns && outParameters && !ownTransaction) {
    Emit(", OUT qoci_return ", t_[j].begin);
    ParameterType(type, typeEnd);
  }
  if (!ownTransaction) Emit(")", t_[j < end ? j : kw].begin);
  if (returns && (!outParameters || ownTransaction)) {
    Emit(ownTransaction ? std::string(parameters.empty() ? "" : ", ") + "INOUT qoci_result "
                        : std::string(" RETURNS "),
         t_[j].begin);
    const size_t mark = out_.sql.size();
    ParameterType(type, typeEnd);
    returnType = out_.sql.substr(mark);
    if (ownTransaction) Emit(" DEFAULT NULL)", t_[j].begin);
  }
  if (returns) j = typeEnd;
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
  // The server keeps OUT parameters as IN OUT (a call passes every argument): the places of
  // those that are OUT alone are written into the body, where the dictionary reads them.
  std::string outOnly;
  for (size_t p = 0; p < unitParameters_.size(); ++p)
    if (unitParameters_[p].outOnly) outOnly += " " + std::to_string(p + 1);
  if (!outOnly.empty()) outOnly = std::string(kOutOnlyMark) + outOnly + " */";
  Emit(std::string(" LANGUAGE plpgsql AS ") + kBodyTag + kConflictRule + outOnly +
           std::string(lines, '\n') + "DECLARE",
       t_[j].begin);
  const std::string outer = std::exchange(blockDeclarations_, SqlAttributeDeclarations());
  const bool declared = std::exchange(errorsDeclared_, false);
  const size_t declareAt = out_.sql.size();
  unitEnd_ = close < end ? close : 0;
  unitBegin_ = std::string::npos;
  // A function gives its error back as a procedure does, unless OUT parameters take its
  // results (its value then is no single one to stand in for).
  unitFunction_ = function;
  unitName_ = PgStored(name);
  unitResult_ = function && (!outParameters || ownTransaction) ? returnType : "";
  unitBody_ = std::string::npos;
  for (size_t b = j + 1; b < close && close < end; b = Next(b + 1, end))
    if (WordAt(b) == "BEGIN") {
      unitBody_ = b;
      break;
    }
  if (!function || !unitOutReturn_) unitBegin_ = unitBody_;
  // an OUT parameter starts as NULL, whatever the caller's variable held (a procedure's and a
  // function's: the server passes the variable's value in, as for IN OUT)
  if ((outParameters || !function) && unitBody_ != std::string::npos)
    for (const UnitParameter& p : unitParameters_)
      if (p.outOnly) after_[unitBody_] += " " + p.written + " := NULL;";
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
  unitOutReturn_ = false;
  unitName_.clear();
  unitResult_.clear();
  unitParameters_.clear();
  unitGaps_.clear();
  unitBody_ = std::string::npos;
  autonomous_ = false;
  if (!blockDeclarations_.empty()) {
    out_.sql.insert(declareAt, blockDeclarations_);
    for (auto& o : out_.origin)
      if (o.first >= declareAt) o.first += blockDeclarations_.size();
  }
  blockDeclarations_ = outer;
  errorsDeclared_ = declared;
  // the parameters are this routine's: a package's next routine may use the names otherwise
  for (const auto& [mode, parameter] : gapped) {
    gapped_.erase(parameter);
    dense_.erase(parameter);
  }
  Emit(kBodyTag, t_[std::min(last, end - 1)].end);
  if (ownTransaction) {
    // The function itself: the call made apart, its value taken from what the call gave back.
    // With OUT parameters it gives them back beside its value, as such a function does.
    const std::string& values = ownValues;
    const std::string value = "(qoci_autonomous OPERATOR(pg_catalog.->>) 'qoci_result')::" +
                              returnType;
    Emit("; CREATE OR REPLACE FUNCTION " + pgName + "(" + parameters +
             (outParameters ? std::string(parameters.empty() ? "" : ", ") + "OUT qoci_return " +
                                  returnType + ")"
                            : ") RETURNS " + returnType) +
             " LANGUAGE plpgsql AS " + kBodyTag + kConflictRule + outOnly +
             "DECLARE qoci_autonomous jsonb := "
             "qoci.autonomous_entry(" +
             (values.empty() ? std::string("'{}'") : "ARRAY[" + values + "]") +
             "::text[]); BEGIN " +
             (outParameters ? ownResults + "qoci_return := " + value : "RETURN " + value) +
             "; END " + kBodyTag,
         t_[std::min(last, end - 1)].end);
  }
  return last;
}

// The routine's arguments as the entry of one of its own transaction passes them (values: texts
// in the order of its parameters, the lists of deleted indexes last) and the assignments that take
// back what the call gave (results: its OUT parameters, and the indexes deleted from the
// collections it gives back).
void Rewriter::OwnTransactionArguments(std::string& values, std::string& results) const {
  auto take = [&](const std::string& written, const std::string& stored) {
    results +=
        written + " := qoci_autonomous OPERATOR(pg_catalog.->>) " + Quote(stored, '\'') + "; ";
  };
  for (const UnitParameter& p : unitParameters_) {
    values += (values.empty() ? "" : ", ") + p.written + "::text";
    if (p.out) take(p.written, p.stored);
  }
  for (const auto& [mode, gone] : unitGaps_) {
    values += (values.empty() ? "" : ", ") + gone + "::text";
    if (mode == 'x') take(gone, gone);
  }
}

// Whether the routine at kw is a function (stored, a package's or a block's own) that declares
// PRAGMA AUTONOMOUS_TRANSACTION and so can be made a procedure of its own transaction behind
// the function.
bool Rewriter::OwnTransactionFunction(size_t kw, size_t end) const {
  if (out_.block != RewrittenSql::Unit ||
      (out_.unitPgName.rfind("qoci_", 0) == 0 && !OwnSubprogramUnit()) ||
      (out_.unitKind != "FUNCTION" && out_.unitKind != "PACKAGE BODY"))
    return false;
  int level = 0;
  bool returns = false;
  size_t k = Next(kw + 1, end);
  for (; k < end; k = Next(k + 1, end)) {
    if (Is(k, SqlToken::Symbol, "(")) ++level;
    if (Is(k, SqlToken::Symbol, ")")) --level;
    if (level != 0) continue;
    const std::string w = WordAt(k);
    if (w == "RETURN") returns = true;
    if (w == "IS" || w == "AS") break;
  }
  if (!returns) return false;
  for (k = Next(k + 1, end); k < end && WordAt(k) != "BEGIN"; k = Next(k + 1, end))
    if (WordAt(k) == "PRAGMA" && WordAt(Next(k + 1, end)) == "AUTONOMOUS_TRANSACTION")
      return true;
  return false;
}

// The package body's cursors the routine between from and to uses, declared in it. A cursor
// of the package stays open from one call to the next: one the routine leaves open, or uses
// without opening, has no form here.
void Rewriter::BodyCursors(size_t from, size_t to) {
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
void Rewriter::Parameter(size_t begin, size_t end, bool first) {
  size_t name = Next(begin, end);
  if (name >= end) return;
  bool out = false, in = false;
  size_t j = Next(name + 1, end);
  while (j < end && (WordAt(j) == "IN" || WordAt(j) == "OUT" || WordAt(j) == "NOCOPY")) {
    out = out || WordAt(j) == "OUT";
    in = in || WordAt(j) == "IN";
    j = Next(j + 1, end);
  }
  size_t typeEnd = j;
  while (typeEnd < end && WordAt(typeEnd) != "DEFAULT" && !Is(typeEnd, SqlToken::Symbol, ":="))
    ++typeEnd;
  Emit(std::string(first ? "" : ", ") + (out ? "INOUT " : "") + PgWord(name) + " ",
       t_[name].begin);
  unitParameters_.push_back({PgWord(name), PgStored(name), out, out && !in});
  if (collectionTypes_.count(WordAt(j)) == 0 && recordDefs_.count(WordAt(j)) == 0 &&
      SchemaCollectionVariable(WordAt(name), j, t_.size())) {
    collections_[WordAt(name)] = "";
    // An IN parameter of a schema's nested table or VARRAY type: the indexes the caller deleted
    // come beside it, so that its methods pass over them as the caller's do. A procedure's
    // OUT and IN OUT ones give them back too, as a function's do beside its value.
    if ((!out || procedureParameters_) && Next(j + 1, end) == typeEnd &&
        (ownPackage_.empty() || PackageTypeOf(ownPackage_, PgStored(j)).empty())) {
      if (gapped_.insert(WordAt(name)).second)
        gapParameters_.emplace_back(out ? 'x' : 'i', WordAt(name));
      dense_.insert(WordAt(name));
    }
  }
  const std::string w = WordAt(j);
  // told apart from a NUMBER form of the routine; OUT ones too, which a function's caller takes
  // back by assignment and a procedure's CALL through a variable of that type
  if ((!out || procedureParameters_) && Next(j + 1, end) >= typeEnd &&
      (w == "PLS_INTEGER" || w == "BINARY_INTEGER" || w == "SIMPLE_INTEGER"))
    Emit("qoci.pls_integer", t_[j].begin);
  else
    ParameterType(j, typeEnd);
  if (typeEnd < end) {
    Emit(" DEFAULT ", t_[typeEnd].begin);
    Range(typeEnd + 1, end, 1);
  }
}

// Oracle's parameter types carry no size; varchar and numeric are also what a block passes and
// what its VARCHAR2 and NUMBER variables hold, so that an OUT argument stays a variable the
// routine can write (the server writes back only to a variable of the parameter's own type).
void Rewriter::ParameterType(size_t begin, size_t end) {
  const std::string w = WordAt(begin);
  if (Next(begin + 1, end) >= end) {
    static const char* const kText[] = {"VARCHAR2", "VARCHAR", "CHAR",  "NVARCHAR2",
                                        "NCHAR",    "LONG",    "STRING"};
    static const char* const kNumber[] = {"NUMBER",         "INTEGER",  "INT",
                                          "PLS_INTEGER",    "BINARY_INTEGER", "SIMPLE_INTEGER",
                                          "FLOAT",          "DECIMAL",  "SMALLINT",
                                          "NATURAL",        "POSITIVE"};
    if (std::find(std::begin(kText), std::end(kText), w) != std::end(kText))
      return Emit("varchar", t_[begin].begin);
    if (std::find(std::begin(kNumber), std::end(kNumber), w) != std::end(kNumber))
      return Emit("numeric", t_[begin].begin);
    if (w == "SYS_REFCURSOR") return Emit("refcursor", t_[begin].begin);
  }
  // a package's REF CURSOR type, pkg.t or its body's bare t
  size_t last = begin;
  if (const size_t dot = Next(begin + 1, end); Is(dot, SqlToken::Symbol, ".")) last = Next(dot + 1, end);
  if (last < end && Next(last + 1, end) >= end) {
    const std::string package = last == begin ? ownPackage_ : PgStored(begin);
    if (last != begin) AskPackage(package);
    if (!package.empty() && PackageTypeOf(package, PgStored(last)) == "refcursor")
      return Emit("refcursor", t_[begin].begin);
  }
  Range(begin, end, 1);
}

// CREATE TRIGGER name {BEFORE|AFTER} events ON table [FOR EACH ROW] [WHEN (…)] body: a
// trigger function named after the trigger, and the trigger that runs it.
void Rewriter::Trigger(const std::vector<size_t>& sig, size_t name, const std::string& qualified) {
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
  const std::string schema = out_.unitSchema.empty() ? "" : Quote(out_.unitSchema, '"') + ".";
  const std::string returned =
      row ? " IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; " : " RETURN NULL; ";
  bool ownTransaction = false;
  for (size_t k = j; k + 1 < sig.size() && WordAt(sig[k]) != "BEGIN"; ++k)
    ownTransaction = ownTransaction || (WordAt(sig[k]) == "PRAGMA" &&
                                        WordAt(sig[k + 1]) == "AUTONOMOUS_TRANSACTION");
  if (ownTransaction && WordAt(sig[j]) == "DECLARE") {
    // Of its own transaction: the body is a procedure (which may end transactions) given the
    // rows as they stand, made in a session of its own; the trigger asks for that call.
    // What it assigns to the new row goes back with the answer.
    Emit("CREATE OR REPLACE PROCEDURE " + schema +
             Quote(OwnTransactionBody("qoci_trg_" + out_.unitPgName), '"') +
             "(INOUT qoci_new jsonb, qoci_old jsonb, tg_op text) LANGUAGE plpgsql AS " + kBodyTag +
             kConflictRule + "DECLARE \"new\" " + tableName +
             "%ROWTYPE := pg_catalog.jsonb_populate_record(NULL::" + tableName +
             ", qoci_new); \"old\" " + tableName +
             "%ROWTYPE := pg_catalog.jsonb_populate_record(NULL::" + tableName +
             ", qoci_old); BEGIN DECLARE ",
         t_[sig[0]].begin);
    autonomous_ = true;
    Range(Next(sig[j] + 1, t_.size()), lastEnd, 0);
    Emit("END; qoci_new := pg_catalog.to_jsonb(\"new\"); ",
         t_[lastEnd < t_.size() ? lastEnd : sig.back()].begin);
    Range(lastEnd, t_.size(), 0);
    autonomous_ = false;
    Emit(std::string(kBodyTag) + "; CREATE OR REPLACE FUNCTION " + schema + function +
             "() RETURNS trigger LANGUAGE plpgsql AS " + kBodyTag +
             "DECLARE qoci_autonomous jsonb := qoci.autonomous_entry(ARRAY["
             "pg_catalog.to_jsonb(NEW)::text, pg_catalog.to_jsonb(OLD)::text, TG_OP::text]); "
             "BEGIN " +
             (row ? "IF TG_WHEN = 'BEFORE' AND TG_OP <> 'DELETE' THEN "
                    "NEW := pg_catalog.jsonb_populate_record(NEW, (qoci_autonomous "
                    "OPERATOR(pg_catalog.->>) 'qoci_new')::jsonb); END IF;"
                  : "") +
             returned + "END ",
         t_[sig[0]].begin);
  } else {
    Emit("CREATE OR REPLACE FUNCTION " + schema + function +
             "() RETURNS trigger LANGUAGE plpgsql AS " + kBodyTag + kConflictRule,
         t_[sig[0]].begin);
    Range(sig[j], lastEnd, 0);
    Emit(returned, t_[lastEnd < t_.size() ? lastEnd : sig.back()].begin);
    Range(lastEnd, t_.size(), 0);
  }
  Emit(std::string(kBodyTag) + "; CREATE OR REPLACE TRIGGER " + Quote(out_.unitPgName, '"') + " ",
       t_[sig[0]].begin);
  Range(sig[name + 1], sig[on], 0);
  Emit(" ON " + tableName + (row ? " FOR EACH ROW" : " FOR EACH STATEMENT"), t_[sig[on]].begin);
  if (when != std::string::npos) {
    Emit(" WHEN ", t_[when].begin);
    Range(when, whenClose + 1, 0);
  }
  Emit(" EXECUTE FUNCTION " + schema + function + "()",
       t_[sig[0]].begin);
  (void)qualified;
}

bool Rewriter::Keeping() const {
  for (auto b = keep_.rbegin(); b != keep_.rend(); ++b)
    if (b->active) return true;
  return false;
}

// The conditions that some block being read handles.
std::string Rewriter::KeptConditions() const {
  std::string conditions;
  for (const KeepBlock& b : keep_) {
    if (!b.active || b.section == std::string::npos) continue;
    if (b.conditions == "OTHERS") return "OTHERS";
    conditions += (conditions.empty() ? "" : " OR ") + b.conditions;
  }
  return conditions;
}

void Rewriter::OwnStatement(size_t i, size_t end) {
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
    if (w == "CASE") CaseNotFoundKept(i, end);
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

// A CASE statement without ELSE raises CASE_NOT_FOUND where it takes no branch: the error is
// kept as a statement's own, so that the guarded statements before it keep their work.
void Rewriter::CaseNotFoundKept(size_t i, size_t end) {
  int depth = 0;
  for (size_t j = i; j < end; j = Next(j + 1, end)) {
    const std::string w = WordAt(j);
    const size_t prev = Prev(j);
    const bool closing = prev != std::string::npos && WordAt(prev) == "END";
    if (w == "BEGIN" || ((w == "CASE" || w == "IF" || w == "LOOP") && !closing)) {
      ++depth;
    } else if (w == "ELSE" && depth == 1) {
      return;
    } else if (w == "END" && --depth == 0) {
      before_[j] += "ELSE BEGIN RAISE EXCEPTION USING ERRCODE = 'case_not_found', MESSAGE = "
                    "'case not found';" + KeptHandlers() + " END; ";
      return;
    }
  }
}

// Turns the deferring of a called routine's error on, leaving FOUND as it is.
std::string Rewriter::DeferOn() {
  DeclareGuard();
  return "qoci_guard := pg_catalog.set_config('qoci.defer', 'on', true) IS NULL; ";
}

void Rewriter::DeclareGuard() {
  if (blockDeclarations_.find(" qoci_guard boolean;") == std::string::npos)
    blockDeclarations_ += " qoci_guard boolean;";
}

// The error a called routine gave back: undo first, then kept for the handlers.
std::string Rewriter::DeferredTaken(const std::string& undo) const {
  return "PERFORM pg_catalog.set_config('qoci.defer', 'off', true); IF "
         "pg_catalog.current_setting('qoci.deferred', true) <> '' THEN " + undo + "SELECT "
         "d->>0, d->>1, d->>2, d->>3, d->>4, d->>5, d->>6, d->>7, d->>8 INTO qoci_err_state, "
         "qoci_err_text, qoci_err_detail, qoci_err_hint, qoci_err_column, "
         "qoci_err_constraint, qoci_err_type, qoci_err_table, qoci_err_schema FROM (SELECT "
         "pg_catalog.current_setting('qoci.deferred')::json AS d) qoci_d; PERFORM "
         "pg_catalog.set_config('qoci.deferred', '', true); " + KeepingExit() + "; END IF;";
}

// The first word w in [from, to) outside parentheses and CASE expressions, or to.
size_t Rewriter::BlockClauseWord(size_t from, size_t to, const char* w) const {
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
size_t Rewriter::EndOfIf(size_t i, size_t end) const {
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

// The WHILE or ELSIF at i whose condition is worked out anew each time with the statements
// `before` made first, each time: WHILE becomes LOOP before EXIT WHEN NOT condition (its LOOP
// then stands for nothing), ELSIF becomes ELSE before IF condition, its IF's END IF closing
// both. The text in text; false, and Oracle's refusal where statements must go first, where
// that END IF lies beyond end (they would land at the end of the branch before).
bool Rewriter::EachTimeCondition(size_t i, size_t end, const std::string& before,
                                 const std::string& condition, std::string& text) {
  if (WordAt(i) == "WHILE") {
    text = "LOOP " + before + "EXIT WHEN NOT coalesce((" + condition + "), false); ";
    return true;
  }
  const size_t close = EndOfIf(i, end);
  if (close == std::string::npos) {
    if (!before.empty() && failed_.text.empty())
      failed_ = {kOraUnimplementedCode,
                 "unimplemented feature: a condition of ELSIF whose END IF lies beyond the text "
                 "being rewritten",
                 t_[i].begin};
    return false;
  }
  text = "ELSE " + before + "IF " + condition + " ";
  before_[close] += "END IF; ";
  return true;
}

// A condition of IF, ELSIF, WHILE, EXIT or CONTINUE WHEN, a CASE's selector or a function's
// RETURN value is worked out in a block of its own: its error (or one a function it calls
// gives back) is kept for the handlers, and the block's earlier work stays, where the
// server's handled block would undo it.
void Rewriter::GuardedExpression(size_t i, const std::string& w, size_t stop, size_t end) {
  const size_t from = Next(i + 1, end);
  if (from >= stop) return;
  if (w == "FOR") {
    // A loop's bounds or its cursor's arguments that call functions with OUT parameters: the
    // calls are made once, before the loop, in a guard of their own (a query's, refused as
    // it would open, there too).
    const size_t loop = BlockClauseWord(from, end, "LOOP");
    if (loop >= end) return;
    bool outCalls = false;
    for (size_t k = from; k < loop && !outCalls; k = Next(k + 1, loop))
      outCalls = OutFunctionCall(k, loop) != std::string::npos;
    if (!outCalls) return;
    ownStatementEnd_ = i + 1;  // (the head is rewritten here, not guarded again)
    HoistState outer = OpenHoist(i, loop + 1);
    const std::string head = Captured(i, loop + 1);
    const std::string hoisted = CloseHoist(outer);
    replaced_[i] = {loop + 1, "BEGIN " + DeferOn() + hoisted + DeferredTaken("") +
                                  KeptHandlers() + " END; " + head};
    return;
  }
  if (w == "CASE" && WordAt(from) == "WHEN") return GuardedWhens(i, end);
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
  // (a function of its own transaction, made a procedure, has it as its parameter)
  const bool ownTransaction = autonomous_ && unitFunction_;
  if (w == "RETURN" && !ownTransaction &&
      blockDeclarations_.find(" qoci_result ") == std::string::npos)
    blockDeclarations_ += " qoci_result " + unitResult_ + ";";
  // A CASE's selector is worked out once, into a record of whatever type it has.
  const std::string selector = "qoci_case_" + std::to_string(++caseSelectors_);
  if (w == "CASE") blockDeclarations_ += " " + selector + " record;";
  // calls of functions with OUT parameters are made first, inside the guard
  std::string captured;
  const std::string hoisted = HoistedCondition(value, valueEnd, captured, w != "CASE");
  std::string text = "BEGIN " + std::string(calls ? DeferOn() : "") + hoisted +
                     (w == "CASE" ? "SELECT (" + captured + ") AS v INTO " + selector
                                  : target + " := " + captured) +
                     "; " + (calls ? DeferredTaken("") : "") + KeptHandlers() + " END; ";
  if (w == "IF") {
    replaced_[i] = {to, text + "IF qoci_guard "};
  } else if (w == "ELSIF" || w == "WHILE") {
    // (without calls to make first, an ELSIF beyond whose END IF the range ends stays as it is)
    if (w == "ELSIF" && hoisted.empty() && EndOfIf(i, end) == std::string::npos) return;
    std::string each;
    if (!EachTimeCondition(i, end, text, "qoci_guard", each)) return;
    replaced_[i] = {w == "WHILE" ? to + 1 : to, each};
  } else if (w == "EXIT" || w == "CONTINUE") {
    replaced_[i] = {stop, text + w + " " + Captured(from, to) + " WHEN qoci_guard"};
  } else if (w == "RETURN") {
    replaced_[i] = {stop, text + (ownTransaction ? "RETURN" : "RETURN qoci_result")};
  } else {
    replaced_[i] = {to, text + "CASE " + selector + ".v "};
  }
}

// The WHENs of the searched CASE statement at i, where handlers guard each statement: a
// condition that calls functions with OUT parameters is worked out in a guard of its own, the
// first before the CASE, a later one only where the WHENs before it took no branch (ELSE, the
// guard, and a CASE of its own from that WHEN on, as ELSIF).
void Rewriter::GuardedWhens(size_t i, size_t end) {
  std::vector<size_t> whens;
  size_t close = std::string::npos;
  int depth = 0;
  for (size_t j = i; j < end && close == std::string::npos; j = Next(j + 1, end)) {
    const std::string w = t_[j].kind == SqlToken::Word ? WordAt(j) : "";
    const bool closing = Prev(j) != std::string::npos && WordAt(Prev(j)) == "END";
    if (w == "BEGIN" || ((w == "IF" || w == "LOOP" || w == "CASE") && !closing)) ++depth;
    else if (w == "END" && --depth == 0) close = j;
    else if (w == "WHEN" && depth == 1 && (StatementStart(j) || Prev(j) == i)) whens.push_back(j);
  }
  if (close == std::string::npos) return;
  for (size_t k = 0; k < whens.size(); ++k) {
    const size_t from = Next(whens[k] + 1, end), then = BlockClauseWord(from, end, "THEN");
    if (then >= end) return;
    bool outCalls = false;
    for (size_t j = from; j < then && !outCalls; j = Next(j + 1, then))
      outCalls = OutFunctionCall(j, then) != std::string::npos;
    if (!outCalls) continue;
    DeclareGuard();
    std::string condition;
    const std::string hoisted = HoistedCondition(from, then, condition);
    const std::string guard = "BEGIN " + DeferOn() + hoisted + "qoci_guard := " + condition +
                              "; " + DeferredTaken("") + KeptHandlers() + " END; ";
    if (k == 0) {
      replaced_[i] = {then, guard + "CASE WHEN qoci_guard "};
    } else {
      replaced_[whens[k]] = {then, "ELSE " + guard + "CASE WHEN qoci_guard "};
      before_[close] += "END CASE; ";
    }
  }
}

// The handlers of a statement run in a block of its own: the error is kept and the block
// with handlers left.
std::string Rewriter::KeptHandlers() {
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
std::string Rewriter::KeepError() {
  return "GET STACKED DIAGNOSTICS qoci_err_state = RETURNED_SQLSTATE, qoci_err_text = "
         "MESSAGE_TEXT, qoci_err_detail = PG_EXCEPTION_DETAIL, qoci_err_hint = "
         "PG_EXCEPTION_HINT, qoci_err_column = COLUMN_NAME, qoci_err_constraint = "
         "CONSTRAINT_NAME, qoci_err_type = PG_DATATYPE_NAME, qoci_err_table = TABLE_NAME, "
         "qoci_err_schema = SCHEMA_NAME, qoci_err_context = PG_EXCEPTION_CONTEXT;";
}

std::string Rewriter::KeptErrorRaised() {
  return "RAISE EXCEPTION USING ERRCODE = qoci_err_state, MESSAGE = qoci_err_text, DETAIL = "
         "qoci_err_detail, HINT = qoci_err_hint, COLUMN = qoci_err_column, CONSTRAINT = "
         "qoci_err_constraint, DATATYPE = qoci_err_type, TABLE = qoci_err_table, SCHEMA = "
         "qoci_err_schema";
}

// Marks the error and leaves the innermost block that reads its statements.
std::string Rewriter::KeepingExit() const {
  for (auto b = keep_.rbegin(); b != keep_.rend(); ++b)
    if (b->active)
      return "qoci_kept_" + std::to_string(b->n) + " := true; EXIT qoci_keep_" +
             std::to_string(b->n);
  return "";
}

// Whether the DML statement from first to stop returns aggregates of its rows (RETURNING
// SUM(sal) INTO v); if so, where its RETURNING and INTO stand go to aggregateReturning_.
bool Rewriter::AggregateReturning(size_t first, size_t stop) {
  if (aggregateReturning_.stop == stop) return true;
  const size_t returning = OwnLevelWord(first, stop, "RETURNING");
  const size_t into = OwnLevelWord(returning, stop, "INTO");
  if (returning >= stop || into >= stop) return false;
  static const std::set<std::string> kAggregates = {"SUM", "COUNT", "AVG", "MIN", "MAX"};
  bool aggregate = false;
  for (size_t k = Next(returning + 1, into); k < into && !aggregate; k = Next(k + 1, into))
    aggregate = kAggregates.count(WordAt(k)) != 0 && Is(Next(k + 1, into), SqlToken::Symbol, "(");
  if (aggregate) aggregateReturning_ = {returning, into, stop};
  return aggregate;
}

}  // namespace qoci::rewrite
