// Reads the column defaults and check conditions of an Oracle CREATE TABLE, or of what ALTER
// TABLE … ADD adds, from its tokens.
// The server names an unnamed check "<table>_<column>_check" for a column and "<table>_check"
// for the table, with a number added from the second one of the same name on.
#include "platform/oci/translate/ddl_defaults_checks.h"

#include <map>

#include "platform/oci/translate/sql_text.h"

namespace qoci {
namespace {

class TableTexts {
 public:
  TableTexts(const std::string& text, const std::vector<SqlToken>& tokens) : text_(text) {
    for (const SqlToken& tk : tokens)
      if (tk.kind != SqlToken::Space && tk.kind != SqlToken::Comment) t_.push_back(tk);
  }

  std::string Run() {
    altering_ = Word(0) == "ALTER";
    if ((Word(0) != "CREATE" && !altering_) || Word(1) != "TABLE" || t_.size() < 4) return {};
    size_t i = 2;
    table_ = Name(i);
    std::string qualified = Quoted(i);
    if (Sym(i + 1, ".") && i + 2 < t_.size()) {
      i += 2;
      table_ = Name(i);
      qualified += "." + Quoted(i);
    }
    // ALTER TABLE … ADD one element, or several between parentheses
    if (altering_) {
      if (Word(i + 1) != "ADD" || i + 2 >= t_.size()) return {};
      if (Sym(i + 2, "(")) {
        ++i;
      } else {
        size_t end = i + 2;
        while (end < t_.size() && !Sym(end, ";")) ++end;
        Element(i + 2, end);
        return Calls(qualified);
      }
    }
    if (!Sym(i + 1, "(")) return {};
    // The top-level elements between the parentheses.
    size_t start = i + 2;
    int depth = 0;
    for (size_t j = start; j < t_.size(); ++j) {
      if (Sym(j, "(")) ++depth;
      if (Sym(j, ")") && depth-- == 0) {
        Element(start, j);
        break;
      }
      if (depth == 0 && Sym(j, ",")) {
        Element(start, j);
        start = j + 1;
      }
    }
    return Calls(qualified);
  }

 private:
  std::string Calls(const std::string& qualified) const {
    if (calls_.empty()) return {};
    std::string sql = "SELECT ";
    for (size_t k = 0; k < calls_.size(); ++k)
      sql += (k ? ", " : "") + std::string("qoci.keep_written(") + SqlLiteral(qualified) +
             "::regclass, " + calls_[k] + ")";
    return sql;
  }

  std::string Raw(size_t i) const { return text_.substr(t_[i].begin, t_[i].end - t_[i].begin); }
  std::string Word(size_t i) const {
    return i < t_.size() && t_[i].kind == SqlToken::Word ? UpperAscii(Raw(i)) : "";
  }
  bool Sym(size_t i, const char* s) const {
    return i < t_.size() && t_[i].kind == SqlToken::Symbol && Raw(i) == s;
  }
  bool IsName(size_t i) const {
    return i < t_.size() && (t_[i].kind == SqlToken::Word || t_[i].kind == SqlToken::QuotedName);
  }
  // The server's name for a name token.
  std::string Name(size_t i) const {
    const std::string r = Raw(i);
    return t_[i].kind == SqlToken::QuotedName ? r.substr(1, r.size() - 2) : LowerAscii(r);
  }
  std::string Quoted(size_t i) const { return SqlIdentifier(Name(i)); }
  // The caller's text from token a to token b, both included.
  std::string Span(size_t a, size_t b) const {
    return text_.substr(t_[a].begin, t_[b].end - t_[a].begin);
  }
  // The closing parenthesis of the one opening at i.
  size_t Close(size_t i, size_t end) const {
    int depth = 0;
    for (size_t j = i; j < end; ++j) {
      if (Sym(j, "(")) ++depth;
      if (Sym(j, ")") && --depth == 0) return j;
    }
    return end;
  }

  void Check(const std::string& name, size_t open, size_t end) {
    const size_t close = Close(open, end);
    if (name.empty() || close >= end || close == open + 1) return;
    calls_.push_back("'C', " + SqlLiteral(name) + ", " + SqlLiteral(Span(open + 1, close - 1)));
  }

  // The name the server gives an unnamed check. A table altered may have one of that name
  // already, which the server's name for the new one then avoids: none is kept.
  std::string Unnamed(const std::string& base) {
    if (altering_) return {};
    const int n = used_[base]++;
    return n == 0 ? base : base + std::to_string(n);
  }

  void Element(size_t a, size_t end) {
    if (a >= end) return;
    const std::string head = Word(a);
    if (head == "CONSTRAINT" || head == "CHECK") {
      size_t c = a;
      std::string name;
      if (head == "CONSTRAINT" && IsName(a + 1)) {
        name = Name(a + 1);
        c = a + 2;
      }
      if (Word(c) == "CHECK" && Sym(c + 1, "("))
        Check(name.empty() ? Unnamed(table_ + "_check") : name, c + 1, end);
      return;
    }
    if (head == "PRIMARY" || head == "UNIQUE" || head == "FOREIGN" || !IsName(a)) return;
    const std::string column = Name(a);
    // The length semantics a text column names (VARCHAR2(n CHAR)); the session's otherwise,
    // which the table's creation records.
    const std::string type = Word(a + 1);
    if (type == "VARCHAR2" || type == "VARCHAR" || type == "CHAR" || type == "CHARACTER") {
      const std::string unit = Sym(a + 2, "(") && Sym(a + 5, ")") ? Word(a + 4) : "";
      if (unit == "CHAR" || unit == "BYTE")
        calls_.push_back("'L', " + SqlLiteral(column) + ", " + SqlLiteral(unit));
    }
    // A national text counts characters of two bytes each, and the dictionary names its type.
    if (type == "NCHAR" || type == "NVARCHAR2")
      calls_.push_back("'L', " + SqlLiteral(column) + ", 'NATIONAL'");
    std::string constraint;
    for (size_t j = a + 1; j < end; ++j) {
      if (Sym(j, "(")) {
        j = Close(j, end);
        continue;
      }
      const std::string w = Word(j);
      if (w == "CONSTRAINT" && IsName(j + 1)) {
        constraint = Name(j + 1);
        ++j;
      } else if (w == "CHECK" && Sym(j + 1, "(")) {
        Check(constraint.empty() ? Unnamed(table_ + "_" + column + "_check") : constraint, j + 1,
              end);
        j = Close(j + 1, end);
        constraint.clear();
      } else if (w == "DEFAULT" && j + 1 < end) {
        size_t last = j + 1;
        for (size_t k = j + 1; k < end; ++k) {
          const std::string kw = Word(k);
          if (kw == "NOT" || kw == "NULL" || kw == "CONSTRAINT" || kw == "CHECK" ||
              kw == "PRIMARY" || kw == "UNIQUE" || kw == "REFERENCES")
            break;
          if (Sym(k, "(")) k = Close(k, end);
          last = k;
        }
        calls_.push_back("'D', " + SqlLiteral(column) + ", " + SqlLiteral(Span(j + 1, last)));
        j = last;
      } else if (w == "PRIMARY" || w == "UNIQUE" || w == "REFERENCES" || w == "NOT") {
        constraint.clear();
      }
    }
  }

  const std::string& text_;
  std::vector<SqlToken> t_;
  std::string table_;
  bool altering_ = false;  // ALTER TABLE … ADD
  std::map<std::string, int> used_;
  std::vector<std::string> calls_;
};

}  // namespace

std::string KeepWrittenTexts(const std::string& text, const std::vector<SqlToken>& tokens) {
  return TableTexts(text, tokens).Run();
}

}  // namespace qoci
