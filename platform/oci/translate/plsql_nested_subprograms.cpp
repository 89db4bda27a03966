// A block's procedures and functions as routines of the session (see plsql_nested_subprograms.h).
#include "platform/oci/translate/plsql_nested_subprograms.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/oci/client/plsql.h"
#include "platform/oci/translate/sql_text.h"

namespace qoci {
// Named, not anonymous: the library may be built as one unit with the other sources.
namespace lifting {

constexpr int kUnimplemented = 3001;
constexpr int kPlsqlCompile = 6550;

struct Variable {
  std::string key, name, type;  // key as Oracle compares names, name and type as written
  bool constant = false;
};

struct Subprogram {
  size_t kw = 0, name = 0, open = 0, close = 0, is = 0, last = 0;  // significant tokens
  bool function = false, forward = false, params = false;
  std::string key;
  std::set<std::string> own;    // its parameters and declarations, which hide the block's
  std::set<std::string> uses;   // the block's variables it names
  std::set<std::string> sets;   // and those it assigns
  std::set<std::string> calls;  // the block's subprograms it calls
};

struct Edit {
  size_t begin, end;
  std::string text;
};

class Lifter {
 public:
  Lifter(const std::string& text, const std::vector<SqlToken>& tokens) : text_(text) {
    for (const SqlToken& t : tokens)
      if (t.kind != SqlToken::Space && t.kind != SqlToken::Comment) s_.push_back(t);
    close_.assign(s_.size(), s_.size());
    std::vector<size_t> open;
    for (size_t j = 0; j < s_.size(); ++j) {
      if (Sym(j, "(")) open.push_back(j);
      if (Sym(j, ")") && !open.empty()) {
        close_[open.back()] = j;
        open.pop_back();
      }
    }
  }

  bool Run(LiftedBlock& lifted, SqlRewriteError& error) {
    error = {0, "", 0};
    size_t p = 0;
    // <<label>> DECLARE, or a stored procedure's or function's declarations after IS
    if (Sym(0, "<") && Sym(1, "<") && Sym(3, ">") && Sym(4, ">")) p = 5;
    std::string unit;
    const bool stored = Up(p) == "CREATE";
    size_t begin = p;
    const bool bare = Up(p) == "BEGIN";
    if (stored) {
      p = UnitDeclarations(unit);
      if (p >= s_.size()) return false;
      if (!Section(p, begin, error)) return false;
    } else if (Up(p) == "DECLARE") {
      if (!Section(p + 1, begin, error)) return false;
    } else if (Up(p) != "BEGIN") {
      return false;
    }
    // Else the first inner block that declares some, its calls from its own BEGIN on; the
    // rewrite of the text without them finds those of the next.
    for (size_t k = begin + 1; subs_.empty() && k < s_.size(); ++k) {
      if (Up(k) != "DECLARE" || Sym(k - 1, ".")) continue;
      const size_t known = variables_.size();
      size_t inner = s_.size();
      if (!Section(k + 1, inner, error)) return false;
      if (subs_.empty()) variables_.resize(known);
      else begin = inner;
    }
    if (subs_.empty()) return false;
    if (begin >= s_.size()) return false;  // no body: the rewrite refuses it as it is
    for (const Subprogram& sub : subs_)
      if (std::find(names_.begin(), names_.end(), sub.key) == names_.end())
        names_.push_back(sub.key);
    std::ostringstream hash;
    hash << std::hex << std::hash<std::string>{}(text_);
    // A block's frames are lines of it, a stored unit's are lines of the unit it names.
    lifted.prefix = (stored ? "qoci_sub_" : "qoci_block_sub_") + hash.str() + "_";
    suffix_ = stored ? "_" + unit : "";
    for (Subprogram& sub : subs_)
      if (!sub.forward && !ReadBody(sub, error)) return false;
    if (!Closure(error)) return false;
    // Calls: in the block's body, and in each subprogram.
    std::vector<Edit> edits;
    if (!Calls(begin, s_.size(), lifted.prefix, edits, error)) return false;
    for (const Subprogram& sub : subs_) {
      if (sub.forward) continue;
      if (!Calls(sub.name + 1, sub.last + 1, lifted.prefix, edits, error)) return false;
    }
    // The block keeps its lines: each subprogram leaves only its line ends.
    std::vector<Edit> blockEdits;
    for (const Edit& e : edits)
      if (e.begin >= s_[begin].begin) blockEdits.push_back(e);
    for (const Subprogram& sub : subs_) {
      const size_t from = s_[sub.kw].begin, to = s_[sub.last].end;
      blockEdits.push_back(
          {from, to, std::string(std::count(text_.begin() + from, text_.begin() + to, '\n'), '\n')});
    }
    // A block of BEGIN alone gets a DECLARE of its own, where the routines are made first.
    if (bare) blockEdits.push_back({s_[p].begin, s_[p].begin, "DECLARE "});
    lifted.block = Applied(0, text_.size(), blockEdits);
    lifted.names = names_;
    for (const Subprogram& sub : subs_) {
      if (sub.forward) continue;
      lifted.units.push_back(Unit(sub, lifted.prefix, edits));
      lifted.unitOffsets.push_back(s_[sub.kw].begin);
    }
    return true;
  }

  // The parameters of the routine a lifted unit makes (CREATE … FUNCTION | PROCEDURE name (…)),
  // as the rewrite of its calls takes them from the catalog for the schema's routines: how many
  // of the last take a default and "|", then an entry "<mode><kind><name>;" each, mode 'i' for
  // IN and 'x' for OUT and IN OUT, kind 't' for a text, 'n' for a NUMBER, 'p' for an IN
  // PLS_INTEGER, 'f' for a BINARY_FLOAT, 'b' for a BINARY_DOUBLE, 'd' for a DATE, 's' for a
  // TIMESTAMP and 'o' for any other type. The routine's name in name.
  std::string Parameters(std::string& name) const {
    size_t k = 0;
    while (k < s_.size() && Up(k) != "FUNCTION" && Up(k) != "PROCEDURE") ++k;
    if (!IsName(k + 1)) return "";
    name = LowerAscii(Text(k + 1));
    const size_t open = k + 2;
    if (!Sym(open, "(")) return "";
    static const std::set<std::string> kTexts = {"VARCHAR2", "VARCHAR", "CHAR", "NCHAR",
                                                 "NVARCHAR2", "STRING", "CHARACTER"};
    // as the routine's parameters are made: every number of these is the server's numeric, but
    // an IN PLS_INTEGER, which has a type of its own
    static const std::set<std::string> kNumbers = {
        "NUMBER",   "NUMERIC", "DECIMAL", "DEC",     "INTEGER", "INT",     "PLS_INTEGER",
        "BINARY_INTEGER", "SIMPLE_INTEGER", "FLOAT", "SMALLINT", "NATURAL", "POSITIVE"};
    std::string parameters;
    size_t defaults = 0;
    // a function's OUT PLS_INTEGER is made as an IN one is, where one of them is OUT
    bool outFunction = false;
    for (size_t j = open + 1; Up(k) == "FUNCTION" && j < close_[open] && j < s_.size(); ++j)
      outFunction = outFunction || Up(j) == "OUT";
    for (size_t j = open + 1, level = 0, first = j; j <= close_[open] && j < s_.size(); ++j) {
      if (Sym(j, "(")) ++level;
      if (Sym(j, ")") && j < close_[open]) --level;
      if (j < close_[open] && (level > 0 || !Sym(j, ","))) continue;
      if (first >= j) break;
      // name [IN] [OUT] [NOCOPY] type …
      bool out = false;
      size_t type = first + 1;
      while (Up(type) == "IN" || Up(type) == "OUT" || Up(type) == "NOCOPY") out |= Up(type++) == "OUT";
      const std::string word = Up(type);
      const bool integer =
          word == "PLS_INTEGER" || word == "BINARY_INTEGER" || word == "SIMPLE_INTEGER";
      const char kind = kTexts.count(word) != 0                 ? 't'
                        : integer && (!out || outFunction)      ? 'p'
                        : kNumbers.count(word) != 0             ? 'n'
                        : word == "BINARY_FLOAT"                ? 'f'
                        : word == "BINARY_DOUBLE"               ? 'b'
                        : word == "DATE" && !Sym(type + 1, ".") ? 'd'
                        : word == "TIMESTAMP" && !Sym(type + 1, ".") && Up(type + 1) != "WITH"
                            ? 's'
                            : 'o';
      parameters += std::string(1, out ? 'x' : 'i') + kind + LowerAscii(Text(first)) + ";";
      bool defaulted = false;
      for (size_t d = type; d < j; ++d) defaulted |= Sym(d, ":=") || Up(d) == "DEFAULT";
      defaults = defaulted ? defaults + 1 : 0;
      first = j + 1;
    }
    // a function whose OUT parameters come back beside its value is marked as the catalog marks it
    return std::to_string(defaults) + (outFunction ? "o" : "") + "|" + parameters;
  }

 private:
  std::string Text(size_t k) const {
    return k < s_.size() ? text_.substr(s_[k].begin, s_[k].end - s_[k].begin) : "";
  }
  std::string Up(size_t k) const {
    return k < s_.size() && s_[k].kind == SqlToken::Word ? UpperAscii(Text(k)) : "";
  }
  bool Sym(size_t k, const char* s) const {
    return k < s_.size() && s_[k].kind == SqlToken::Symbol && Text(k) == s;
  }
  bool IsName(size_t k) const {
    return k < s_.size() && (s_[k].kind == SqlToken::Word || s_[k].kind == SqlToken::QuotedName);
  }
  // A name as Oracle compares it: unquoted ones in upper case, quoted ones as written.
  std::string Key(size_t k) const {
    if (!IsName(k)) return "";
    if (s_[k].kind == SqlToken::Word) return Up(k);
    const std::string t = Text(k);
    return t.substr(1, t.size() - 2);
  }
  size_t Close(size_t open) const { return close_[open]; }
  // The ';' that ends the statement or declaration at k, outside parentheses.
  size_t StatementEnd(size_t k) const {
    for (int level = 0; k < s_.size(); ++k) {
      if (Sym(k, "(")) ++level;
      if (Sym(k, ")")) --level;
      if (level <= 0 && Sym(k, ";")) return k;
    }
    return s_.size();
  }
  // The END that closes the body opened after from.
  size_t BodyEnd(size_t from) const {
    int depth = 0;
    for (size_t j = from + 1; j < s_.size(); ++j) {
      if (j > 0 && Sym(j - 1, ".")) continue;
      const std::string w = Up(j);
      if (w == "BEGIN" || w == "CASE") ++depth;
      if (w != "END") continue;
      const std::string a = Up(j + 1);
      if (a == "IF" || a == "LOOP") {
        ++j;
        continue;
      }
      if (--depth == 0) return j;
      if (a == "CASE") ++j;
    }
    return s_.size();
  }
  size_t Line(size_t k) const {
    return 1 + static_cast<size_t>(std::count(text_.begin(), text_.begin() + s_[k].begin, '\n'));
  }
  std::string Where(size_t k) const {
    size_t column = 1;
    for (size_t i = s_[k].begin; i > 0 && text_[i - 1] != '\n'; --i)
      if ((static_cast<unsigned char>(text_[i - 1]) & 0xC0) != 0x80) ++column;
    return "line " + std::to_string(Line(k)) + ", column " + std::to_string(column) + ":\n";
  }
  static void Refuse(SqlRewriteError& error, const std::string& what, size_t offset) {
    error = {kUnimplemented, "unimplemented feature: " + what, offset};
  }

  // The declarations from p up to the BEGIN that ends them (begin): variables, subprograms.
  bool Section(size_t p, size_t& begin, SqlRewriteError& error) {
    begin = s_.size();
    while (p < s_.size()) {
      const std::string w = Up(p);
      if (w == "BEGIN") {
        begin = p;
        break;
      }
      if ((w == "PROCEDURE" || w == "FUNCTION") && IsName(p + 1)) {
        Subprogram sub;
        if (!ReadSubprogram(p, sub, error)) return false;
        subs_.push_back(sub);
        p = sub.last + 1;
        continue;
      }
      const size_t stop = StatementEnd(p);
      Declaration(p, stop);
      p = stop + 1;
    }
    return true;
  }

  // CREATE [OR REPLACE] [EDITIONABLE] PROCEDURE|FUNCTION [owner.]name [(…)] … IS|AS: its
  // parameters, which its subprograms see as the block's variables; the token after IS, or
  // the end when the text is no such unit. unit: its name as the server keeps it.
  size_t UnitDeclarations(std::string& unit) {
    size_t p = 1;
    if (Up(p) == "OR" && Up(p + 1) == "REPLACE") p += 2;
    if (Up(p) == "EDITIONABLE" || Up(p) == "NONEDITIONABLE") ++p;
    if (Up(p) != "PROCEDURE" && Up(p) != "FUNCTION") return s_.size();
    firstLine_ = Line(p);
    size_t name = p + 1;
    if (Sym(name + 1, ".")) name += 2;
    if (!IsName(name)) return s_.size();
    unit = s_[name].kind == SqlToken::Word ? LowerAscii(Text(name)) : "";
    for (char c : unit)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') unit.clear();
    p = name + 1;
    if (Sym(p, "(")) {
      const size_t close = Close(p);
      for (size_t a = p + 1; a < close;) {
        size_t stop = a;
        for (int level = 0; stop < close; ++stop) {
          if (Sym(stop, "(")) ++level;
          if (Sym(stop, ")")) --level;
          if (level == 0 && Sym(stop, ",")) break;
        }
        Variable v;
        v.key = Key(a);
        v.name = Text(a);
        size_t type = a + 1;
        v.constant = true;
        while (Up(type) == "IN" || Up(type) == "OUT" || Up(type) == "NOCOPY") {
          if (Up(type) == "OUT") v.constant = false;
          ++type;
        }
        size_t typeEnd = type;
        while (typeEnd < stop && Up(typeEnd) != "DEFAULT" && !Sym(typeEnd, ":=")) ++typeEnd;
        if (typeEnd > type && !v.key.empty()) {
          v.type = text_.substr(s_[type].begin, s_[typeEnd - 1].end - s_[type].begin);
          variables_.push_back(v);
        }
        a = stop + 1;
      }
      p = close + 1;
    }
    while (p < s_.size() && Up(p) != "IS" && Up(p) != "AS") ++p;
    return p < s_.size() ? p + 1 : p;
  }

  // PROCEDURE|FUNCTION name [(…)] [RETURN type] {; | IS|AS … END [name];}
  bool ReadSubprogram(size_t kw, Subprogram& sub, SqlRewriteError& error) {
    sub.kw = kw;
    sub.function = Up(kw) == "FUNCTION";
    sub.name = kw + 1;
    sub.key = Key(sub.name);
    size_t j = sub.name + 1;
    if (Sym(j, "(")) {
      sub.params = true;
      sub.open = j;
      sub.close = Close(j);
      j = sub.close + 1;
    }
    while (j < s_.size() && !Sym(j, ";") && Up(j) != "IS" && Up(j) != "AS") ++j;
    if (j >= s_.size()) {
      error = {kPlsqlCompile, "PLS-00103: IS or AS expected", s_[kw].begin};
      return false;
    }
    if (Sym(j, ";")) {
      sub.forward = true;
      sub.last = j;
      return true;
    }
    sub.is = j;
    const size_t end = BodyEnd(j);
    if (end >= s_.size()) {
      error = {kPlsqlCompile, "PLS-00103: END expected", s_[kw].begin};
      return false;
    }
    sub.last = end;
    if (IsName(sub.last + 1) && !Sym(sub.last + 1, ";")) ++sub.last;
    if (Sym(sub.last + 1, ";")) ++sub.last;
    return true;
  }

  // A declaration of the block: a variable or constant, or a name the subprograms cannot take
  // along (a cursor, a type, an exception).
  void Declaration(size_t p, size_t stop) {
    const std::string w = Up(p);
    if (w == "PRAGMA") return;
    if (w == "CURSOR" || w == "TYPE" || w == "SUBTYPE") {
      others_.insert(Key(p + 1));
      return;
    }
    if (!IsName(p)) return;
    size_t type = p + 1;
    if (Up(type) == "EXCEPTION") {
      others_.insert(Key(p));
      return;
    }
    Variable v;
    v.key = Key(p);
    v.name = Text(p);
    if (Up(type) == "CONSTANT") {
      v.constant = true;
      ++type;
    }
    size_t typeEnd = type;
    for (int level = 0; typeEnd < stop; ++typeEnd) {
      if (Sym(typeEnd, "(")) ++level;
      if (Sym(typeEnd, ")")) --level;
      if (level == 0 && (Sym(typeEnd, ":=") || Up(typeEnd) == "DEFAULT" || Up(typeEnd) == "NOT"))
        break;
    }
    if (typeEnd <= type) return;
    // v2 v1%TYPE of the block's own v1: v1's type, which the routine cannot name.
    if (typeEnd == type + 3 && Sym(type + 1, "%") && Up(type + 2) == "TYPE") {
      for (const Variable& earlier : variables_)
        if (earlier.key == Key(type)) v.type = earlier.type;
    }
    if (v.type.empty())
      v.type = text_.substr(s_[type].begin, s_[typeEnd - 1].end - s_[type].begin);
    variables_.push_back(v);
  }

  const Variable* FindVariable(const std::string& key) const {
    for (const Variable& v : variables_)
      if (v.key == key) return &v;
    return nullptr;
  }

  // What the subprogram names of the block's: its variables, those it assigns, the block's
  // subprograms it calls.
  bool ReadBody(Subprogram& sub, SqlRewriteError& error) {
    int level = 0;
    if (sub.params)
      for (size_t a = sub.open + 1; a < sub.close; ++a) {
        if (level == 0 && (a == sub.open + 1 || Sym(a - 1, ","))) sub.own.insert(Key(a));
        if (Sym(a, "(")) ++level;
        if (Sym(a, ")")) --level;
      }
    // Its own declarations, up to its BEGIN.
    size_t body = sub.is + 1;
    for (size_t j = sub.is + 1; j < sub.last && Up(j) != "BEGIN";) {
      const std::string w = Up(j);
      if ((w == "PROCEDURE" || w == "FUNCTION") && IsName(j + 1)) {
        Refuse(error, "procedures and functions declared in a block's subprogram", s_[j].begin);
        return false;
      }
      if (w == "CURSOR" || w == "TYPE" || w == "SUBTYPE")
        sub.own.insert(Key(j + 1));
      else if (w != "PRAGMA")
        sub.own.insert(Key(j));
      j = StatementEnd(j) + 1;
      body = j;
    }
    for (size_t k = sub.name + 1; k <= sub.last && k < s_.size(); ++k) {
      if (s_[k].kind == SqlToken::Placeholder) {
        Refuse(error, "bind variables in a procedure or function declared in a block",
               s_[k].begin);
        return false;
      }
      if (!IsName(k) || Sym(k - 1, ".") || Sym(k + 1, "=>") || Up(k - 1) == "END") continue;
      if (k < body && (Up(k - 1) == "PROCEDURE" || Up(k - 1) == "FUNCTION")) continue;
      const std::string key = Key(k);
      if (sub.own.count(key) != 0) continue;
      if (std::find(names_.begin(), names_.end(), key) != names_.end()) {
        sub.calls.insert(key);
        continue;
      }
      if (others_.count(key) != 0) {
        Refuse(error,
               "a cursor, type or exception of a block used by a procedure or function it "
               "declares",
               s_[k].begin);
        return false;
      }
      if (FindVariable(key) == nullptr) continue;
      sub.uses.insert(key);
      if (Assigned(k)) sub.sets.insert(key);
    }
    return true;
  }

  // v := …, or v among the targets of INTO.
  bool Assigned(size_t k) const {
    if (Sym(k + 1, ":=")) return true;
    size_t j = k;
    while (j >= 2 && Sym(j - 1, ",") && IsName(j - 2)) j -= 2;
    return j >= 1 && Up(j - 1) == "INTO";
  }

  // Each subprogram takes the variables of the block that those it calls need; a function
  // takes them as values and so may change none of them, nor call a procedure that does.
  bool Closure(SqlRewriteError& error) {
    for (const Subprogram& sub : subs_) {
      needs_[sub.key].insert(sub.uses.begin(), sub.uses.end());
      if (!sub.function) changes_[sub.key].insert(sub.sets.begin(), sub.sets.end());
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (const Subprogram& sub : subs_)
        for (const std::string& callee : sub.calls) {
          for (const std::string& v : std::set<std::string>(needs_[callee])) {
            if (sub.own.count(v) != 0) {
              Refuse(error,
                     "a procedure or function declared in a block that hides a variable one it "
                     "calls uses",
                     s_[sub.kw].begin);
              return false;
            }
            changed = needs_[sub.key].insert(v).second || changed;
          }
          if (!sub.function)
            for (const std::string& v : std::set<std::string>(changes_[callee]))
              changed = changes_[sub.key].insert(v).second || changed;
        }
    }
    for (const Subprogram& sub : subs_) {
      if (!sub.function) continue;
      bool changes = !sub.sets.empty();
      for (const std::string& callee : sub.calls) changes = changes || !changes_[callee].empty();
      if (changes) {
        Refuse(error, "a function declared in a block that changes the block's variables",
               s_[sub.kw].begin);
        return false;
      }
    }
    return true;
  }

  bool IsFunction(const std::string& key) const {
    for (const Subprogram& sub : subs_)
      if (sub.key == key && sub.function) return true;
    return false;
  }

  // Whether the token stands in a SQL statement (a query, a change of rows, a cursor's query).
  bool InSql(size_t k) const {
    static const std::set<std::string> kSql = {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE"};
    for (size_t j = k; j-- > 0;) {
      if (Sym(j, ";")) return false;
      const std::string w = j > 0 && Sym(j - 1, ".") ? "" : Up(j);
      if (kSql.count(w) != 0) return true;
      if (w == "BEGIN" || w == "DECLARE" || w == "EXCEPTION" ||
          (w == "LOOP" && (j == 0 || Up(j - 1) != "END")))
        return false;
    }
    return false;
  }

  // The calls of the block's subprograms between from and to: their new names, with the
  // block's variables they need.
  bool Calls(size_t from, size_t to, const std::string& prefix, std::vector<Edit>& edits,
             SqlRewriteError& error) {
    for (size_t k = from; k < to; ++k) {
      if (!IsName(k) || Sym(k - 1, ".") || Sym(k + 1, "=>") || Up(k - 1) == "END") continue;
      // the F or D of a literal 1.5f or 2.5d is its type, no call of a subprogram so named
      if (k > 0 && s_[k - 1].kind == SqlToken::Number && s_[k - 1].end == s_[k].begin &&
          (Up(k) == "F" || Up(k) == "D"))
        continue;
      const std::string key = Key(k);
      const auto at = std::find(names_.begin(), names_.end(), key);
      if (at == names_.end()) continue;
      bool hidden = false;
      for (const Subprogram& sub : subs_)
        if (k > sub.name && k <= sub.last && sub.own.count(key) != 0) hidden = true;
      if (hidden) continue;
      const bool function = IsFunction(key);
      if (function && InSql(k)) {
        error = {kPlsqlCompile,
                 Where(k) + "PLS-00231: function '" + key + "' may not be used in SQL",
                 s_[k].begin};
        return false;
      }
      edits.push_back({s_[k].begin, s_[k].end,
                       prefix + std::to_string(at - names_.begin()) + suffix_});
      std::string args;
      for (const Variable& v : variables_)
        if (needs_[key].count(v.key) != 0)
          args += (args.empty() ? "" : ", ") + v.name + " => " + v.name;
      if (Sym(k + 1, "(")) {
        const size_t close = Close(k + 1);
        if (!args.empty() && close < s_.size())
          edits.push_back({s_[close].begin, s_[close].begin,
                           (close == k + 2 ? "" : ", ") + args});
      } else if (!args.empty() || function) {
        edits.push_back({s_[k].end, s_[k].end, "(" + args + ")"});
      }
    }
    return true;
  }

  // The text from begin to end with the edits inside it.
  std::string Applied(size_t begin, size_t end, std::vector<Edit> edits) const {
    std::stable_sort(edits.begin(), edits.end(),
                     [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    std::string out;
    size_t at = begin;
    for (const Edit& e : edits) {
      if (e.begin < at || e.end > end) continue;
      out += text_.substr(at, e.begin - at) + e.text;
      at = e.end;
    }
    return out + text_.substr(at, end - at);
  }

  // CREATE OR REPLACE of the subprogram under its new name, the block's variables it needs
  // after its own parameters; its body keeps the block's line numbers.
  std::string Unit(const Subprogram& sub, const std::string& prefix,
                   const std::vector<Edit>& edits) const {
    const size_t index = std::find(names_.begin(), names_.end(), sub.key) - names_.begin();
    bool defaults = false;
    if (sub.params)
      for (size_t a = sub.open + 1; a < sub.close; ++a)
        defaults = defaults || Up(a) == "DEFAULT" || Sym(a, ":=");
    std::string extra;
    auto needs = needs_.find(sub.key);
    for (const Variable& v : variables_) {
      if (needs == needs_.end() || needs->second.count(v.key) == 0) continue;
      extra += (extra.empty() ? "" : ", ") + v.name +
               (sub.function || v.constant ? " IN " : " IN OUT ") + v.type +
               (defaults ? " DEFAULT NULL" : "");
    }
    std::string params;
    size_t rest = s_[sub.name].end;
    if (sub.params) {
      params = Applied(s_[sub.open].begin, s_[sub.close].begin, edits) +
               (extra.empty() ? "" : ", " + extra) + ")";
      rest = s_[sub.close].end;
    } else if (!extra.empty()) {
      params = "(" + extra + ")";
    }
    return std::string("CREATE OR REPLACE ") + (sub.function ? "FUNCTION " : "PROCEDURE ") +
           prefix + std::to_string(index) + suffix_ + params +
           Applied(rest, s_[sub.is].begin, edits) + std::string(Line(sub.kw) - firstLine_, '\n') +
           Applied(s_[sub.is].begin, s_[sub.last].end, edits);
  }

  const std::string& text_;
  std::vector<SqlToken> s_;
  std::vector<size_t> close_;
  std::vector<Subprogram> subs_;
  std::vector<Variable> variables_;
  std::set<std::string> others_;
  std::vector<std::string> names_;  // each subprogram's name once; its place names its routine
  std::string suffix_;              // the stored unit's name, after each routine's
  size_t firstLine_ = 1;            // the line the unit's body counts from
  std::map<std::string, std::set<std::string>> needs_, changes_;
};

// The units' names as the server finds them: in the session's temporary schema (the procedure
// made of a function of its own transaction, named after it, too).
std::string InSessionSchema(std::string sql, const std::string& prefix) {
  static const std::string kCompanion = "qoci_auto_";
  for (size_t at = sql.find(prefix); at != std::string::npos; at = sql.find(prefix, at)) {
    size_t from = at;
    if (from >= kCompanion.size() &&
        sql.compare(from - kCompanion.size(), kCompanion.size(), kCompanion) == 0)
      from -= kCompanion.size();
    if (from > 0 && sql[from - 1] == '"') --from;
    if (from < 8 || sql.compare(from - 8, 8, "pg_temp.") != 0) {
      sql.insert(from, "pg_temp.");
      at += 8;
    }
    at += prefix.size();
  }
  return sql;
}

// Where the first DECLARE of a block's or a unit's PL/pgSQL text ends.
size_t AfterDeclare(const std::string& sql) {
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (TokenizeSql(sql, tokens, bad))
    for (const SqlToken& t : tokens)
      if (t.kind == SqlToken::Word && UpperAscii(sql.substr(t.begin, t.end - t.begin)) == "DECLARE")
        return t.end;
  const size_t at = UpperAscii(sql).find("DECLARE");
  return at == std::string::npos ? at : at + 7;
}

// A unit's text inside another's body takes a dollar quote of its own.
std::string OwnQuote(std::string sql) {
  const std::string tag = kUnitTag, own = "$qoci_sub_body$";
  for (size_t at = sql.find(tag); at != std::string::npos; at = sql.find(tag, at + own.size()))
    sql.replace(at, tag.size(), own);
  return sql;
}

}  // namespace lifting

using lifting::InSessionSchema;
using lifting::AfterDeclare;
using lifting::OwnQuote;

bool LiftSubprograms(const std::string& text, const std::vector<SqlToken>& tokens,
                     LiftedBlock& lifted, SqlRewriteError& error) {
  lifting::Lifter lifter(text, tokens);
  return lifter.Run(lifted, error);
}

std::string RoutineParameters(const std::string& text, std::string& name) {
  std::vector<SqlToken> tokens;
  size_t bad = 0;
  if (!TokenizeSql(text, tokens, bad)) return "";
  return lifting::Lifter(text, tokens).Parameters(name);
}

bool RewriteLiftedBlock(const LiftedBlock& lifted, RewrittenSql& out, SqlRewriteError& error,
                        const ClobColumns* clobs, const TableColumns* natural) {
  // A call the compiler refuses names the subprogram as the block does.
  auto named = [&](SqlRewriteError e) {
    const std::string own = "'" + UpperAscii(lifted.prefix);
    const size_t at = e.text.find(own);
    if (at == std::string::npos) return e;
    const size_t digits = at + own.size();
    size_t stop = digits;
    while (stop < e.text.size() && std::isdigit(static_cast<unsigned char>(e.text[stop]))) ++stop;
    const size_t quote = e.text.find('\'', stop);
    const size_t index = std::strtoul(e.text.c_str() + digits, nullptr, 10);
    if (stop == digits || quote == std::string::npos || index >= lifted.names.size()) return e;
    e.text.replace(at + 1, quote - at - 1, lifted.names[index]);
    return e;
  };
  std::vector<RewrittenSql> units(lifted.units.size());
  auto rewriteUnits = [&](const TableColumns* known) {
    for (size_t k = 0; k < lifted.units.size(); ++k) {
      units[k] = RewrittenSql();
      SqlRewriteError unitError{0, "", 0};
      if (!RewriteSql(lifted.units[k], units[k], unitError, nullptr, known)) {
        unitError = named(unitError);
        error = {unitError.code, unitError.text, lifted.unitOffsets[k]};
        return false;
      }
      if (units[k].block != RewrittenSql::Unit) {
        error = {lifting::kUnimplemented,
                 "unimplemented feature: this procedure or function declared in a block",
                 lifted.unitOffsets[k]};
        return false;
      }
    }
    return true;
  };
  if (!rewriteUnits(natural)) return false;
  // Calls of the units take their parameters from the units' texts, where the catalog, asked
  // first, has none of them yet: every form of an overloaded name, with the parameters its
  // rewrite added last.
  TableColumns withUnits;
  if (natural != nullptr) {
    withUnits = *natural;
    std::set<std::string> seen;
    for (size_t k = 0; k < lifted.units.size(); ++k) {
      std::vector<SqlToken> tokens;
      size_t bad = 0;
      if (!TokenizeSql(lifted.units[k], tokens, bad)) continue;
      std::string name;
      std::string parameters = lifting::Lifter(lifted.units[k], tokens).Parameters(name);
      if (name.empty()) continue;
      if (const size_t added = units[k].gapParameters.size(); added != 0 && !parameters.empty()) {
        // the count of defaults grows; the mark before '|' stays
        parameters = std::to_string(std::strtoul(parameters.c_str(), nullptr, 10) + added) +
                     parameters.substr(parameters.find_first_not_of("0123456789"));
        for (const auto& [mode, gone] : units[k].gapParameters)
          parameters += std::string(1, mode) + "o" + gone + ";";
      }
      std::vector<std::string>& forms = withUnits["(:)" + name];
      if (seen.insert(name).second) forms.clear();
      forms.push_back(parameters);
    }
    // their calls of each other too
    if (!rewriteUnits(&withUnits)) return false;
  }
  const TableColumns* known = natural != nullptr ? &withUnits : nullptr;
  std::vector<std::string> creates, tables;
  for (const RewrittenSql& unit : units) {
    creates.push_back(OwnQuote(InSessionSchema(unit.sql, lifted.prefix)));
    tables.insert(tables.end(), unit.columnTables.begin(), unit.columnTables.end());
  }
  if (!RewriteSql(lifted.block, out, error, clobs, known)) {
    error = named(error);
    return false;
  }
  for (const std::string& t : tables)
    if (std::find(out.columnTables.begin(), out.columnTables.end(), t) == out.columnTables.end())
      out.columnTables.push_back(t);
  out.ownPrefix = lifted.prefix;
  out.ownRoutines = creates;
  std::string list;
  // Escaped, the texts take no line of the block: its lines stay the caller's.
  for (const std::string& c : creates) {
    std::string literal = "E'";
    for (char ch : c) {
      if (ch == '\\' || ch == '\'') literal += '\\';
      if (ch == '\n')
        literal += "\\n";
      else if (ch == '\r')
        literal += "\\r";
      else
        literal += ch;
    }
    list += (list.empty() ? "" : ", ") + literal + "'";
  }
  const std::string declaration =
      " qoci_subprograms boolean := qoci.make_routines(" + SqlLiteral(lifted.prefix) + ", ARRAY[" +
      list + "]::text[]);";
  auto place = [&](std::string& sql, bool origins) {
    sql = InSessionSchema(sql, lifted.prefix);
    const size_t at = AfterDeclare(sql);
    if (at == std::string::npos) return false;
    sql.insert(at, declaration);
    if (origins)
      for (auto& o : out.origin)
        if (o.first >= at) o.first += declaration.size();
    return true;
  };
  if (!place(out.sql, true) || (!out.alternative.empty() && !place(out.alternative, false))) {
    error = {lifting::kUnimplemented, "unimplemented feature: procedures and functions declared in a block",
             0};
    return false;
  }
  return true;
}

}  // namespace qoci
