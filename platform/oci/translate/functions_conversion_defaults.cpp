// Checked conversions restated before the rewrite reads a statement: VALIDATE_CONVERSION(e AS
// type[, fmt[, nls]]) as a call of the compatibility schema's function, the DEFAULT … ON
// CONVERSION ERROR of TO_NUMBER, TO_DATE, TO_TIMESTAMP, TO_BINARY_DOUBLE, TO_BINARY_FLOAT and
// CAST as a CASE over that check, and CAST(e AS type, fmt[, nls]) as the TO_ function of its
// type. The result is Oracle text again, which the rewrite then reads as any other.
#include "platform/oci/translate/functions_conversion_defaults.h"

#include <cctype>
#include <vector>

#include "platform/oci/translate/sql_rewrite.h"

namespace qoci {
namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool Significant(const SqlToken& t) {
  return t.kind != SqlToken::Space && t.kind != SqlToken::Comment;
}

struct Words {
  const std::string& text;
  std::vector<SqlToken> t;
  bool ok = false;

  explicit Words(const std::string& s) : text(s) {
    size_t bad = 0;
    ok = TokenizeSql(text, t, bad);
  }
  size_t Next(size_t i) const {
    while (i < t.size() && !Significant(t[i])) ++i;
    return i;
  }
  std::string Word(size_t i) const {
    return i < t.size() && t[i].kind == SqlToken::Word ? Upper(text.substr(t[i].begin, t[i].end - t[i].begin))
                                                       : std::string();
  }
  bool Symbol(size_t i, char c) const {
    return i < t.size() && t[i].kind == SqlToken::Symbol && t[i].end == t[i].begin + 1 &&
           text[t[i].begin] == c;
  }
  // The first token at the outer level (from from) that is the word w, or t.size().
  size_t OwnLevel(size_t from, const char* w) const {
    int level = 0;
    for (size_t j = from; j < t.size(); ++j) {
      if (Symbol(j, '(')) ++level;
      if (Symbol(j, ')')) --level;
      if (level == 0 && Word(j) == w) return j;
    }
    return t.size();
  }
  std::string Before(size_t j) const { return text.substr(0, j < t.size() ? t[j].begin : text.size()); }
  std::string After(size_t j) const { return j < t.size() ? text.substr(t[j].end) : std::string(); }
};

std::string Restate(const std::string& src, bool& changed);

// e DEFAULT d ON CONVERSION ERROR: e and d; false where the text has no such clause.
bool SplitDefault(const std::string& text, std::string& value, std::string& fallback) {
  const Words w(text);
  if (!w.ok) return false;
  const size_t def = w.OwnLevel(0, "DEFAULT");
  if (def >= w.t.size()) return false;
  const size_t on = w.OwnLevel(def + 1, "ON");
  const size_t conversion = w.Next(on + 1), error = w.Next(conversion + 1);
  if (on >= w.t.size() || w.Word(conversion) != "CONVERSION" || w.Word(error) != "ERROR" ||
      w.Next(error + 1) < w.t.size())
    return false;
  value = w.Before(def);
  fallback = text.substr(w.t[def].end, w.t[on].begin - w.t[def].end);
  return true;
}

// The type's name as VALIDATE_CONVERSION checks it: its words without size or precision.
std::string TypeName(const std::string& type) {
  const Words w(type);
  std::string name;
  for (size_t j = w.Next(0); j < w.t.size(); j = w.Next(j + 1)) {
    if (w.Symbol(j, '(')) break;
    if (!name.empty()) name += ' ';
    name += w.Word(j).empty() ? type.substr(w.t[j].begin, w.t[j].end - w.t[j].begin) : w.Word(j);
  }
  return name;
}

std::string Rest(const std::vector<std::string>& args) {
  std::string rest;
  for (size_t k = 1; k < args.size(); ++k) rest += ", " + args[k];
  return rest;
}

std::string Checked(const std::string& value, const std::string& type, const std::string& rest,
                    const std::string& converted, const std::string& fallback) {
  return "(CASE WHEN VALIDATE_CONVERSION((" + value + "), '" + type + "'" + rest +
         ") = 1 THEN " + converted + " ELSE " + fallback + " END)";
}

// The call name(args…) restated, or empty where it stays as written.
std::string Call(const std::string& name, const std::vector<std::string>& args) {
  if (args.empty()) return {};
  if (name == "VALIDATE_CONVERSION") {
    const Words w(args[0]);
    const size_t as = w.ok ? w.OwnLevel(0, "AS") : 0;
    if (!w.ok || as >= w.t.size()) return {};
    return "VALIDATE_CONVERSION((" + w.Before(as) + "), '" + TypeName(w.After(as)) + "'" +
           Rest(args) + ")";
  }
  const std::string rest = Rest(args);
  if (name == "CAST") {
    const Words w(args[0]);
    const size_t as = w.ok ? w.OwnLevel(0, "AS") : 0;
    if (!w.ok || as >= w.t.size() || w.Word(w.Next(0)) == "MULTISET") return {};
    std::string value = w.Before(as), type = w.After(as), fallback;
    std::string typed;
    const bool withDefault = SplitDefault(type, typed, fallback);
    if (withDefault) type = typed;
    if (!withDefault && args.size() == 1) return {};
    const std::string word = Upper(TypeName(type));
    // the TO_ function of the type: a literal cast by the server would be read as the statement
    // is planned, in the branch the check does not take too
    auto converted = [&](const std::string& e) {
      const std::string fn = word == "NUMBER"          ? "TO_NUMBER"
                             : word == "DATE"          ? "TO_DATE"
                             : word == "TIMESTAMP"     ? "TO_TIMESTAMP"
                             : word == "BINARY_DOUBLE" ? "TO_BINARY_DOUBLE"
                             : word == "BINARY_FLOAT"  ? "TO_BINARY_FLOAT"
                                                       : "";
      if (fn.empty() && args.size() == 1) return "CAST((" + e + ") AS " + type + ")";
      if (fn.empty()) return std::string();
      const std::string call = fn + "((" + e + ")" + rest + ")";
      // a size or a precision still holds
      return Upper(type).find('(') != std::string::npos ? "CAST(" + call + " AS " + type + ")"
                                                        : call;
    };
    const std::string value1 = converted(value);
    if (value1.empty()) return {};
    if (!withDefault) return value1;
    return Checked(value, word, rest, value1, converted(fallback));
  }
  std::string value, fallback;
  if (!SplitDefault(args[0], value, fallback)) return {};
  const std::string type = name == "TO_NUMBER"        ? "NUMBER"
                           : name == "TO_DATE"        ? "DATE"
                           : name == "TO_TIMESTAMP"   ? "TIMESTAMP"
                           : name == "TO_BINARY_DOUBLE" ? "BINARY_DOUBLE"
                                                        : "BINARY_FLOAT";
  return Checked(value, type, rest, name + "((" + value + ")" + rest + ")",
                 name + "((" + fallback + ")" + rest + ")");
}

std::string Restate(const std::string& src, bool& changed) {
  const Words w(src);
  if (!w.ok) return src;
  std::string out;
  size_t copied = 0;
  size_t before = w.t.size();
  for (size_t i = w.Next(0); i < w.t.size(); i = w.Next(i + 1)) {
    const std::string name = w.Word(i);
    const size_t open = w.Next(i + 1);
    const bool target = (name == "VALIDATE_CONVERSION" || name == "CAST" || name == "TO_NUMBER" ||
                         name == "TO_DATE" || name == "TO_TIMESTAMP" ||
                         name == "TO_BINARY_DOUBLE" || name == "TO_BINARY_FLOAT") &&
                        w.Symbol(open, '(') && !(before < w.t.size() && w.Symbol(before, '.'));
    before = i;
    if (!target) continue;
    // the arguments at the call's own level
    std::vector<std::string> args;
    int level = 0;
    size_t from = w.t[open].end, close = w.t.size();
    for (size_t j = open + 1; j < w.t.size(); ++j) {
      if (w.Symbol(j, '(')) ++level;
      if (w.Symbol(j, ')') && level-- == 0) {
        close = j;
        break;
      }
      if (level == 0 && w.Symbol(j, ',')) {
        args.push_back(src.substr(from, w.t[j].begin - from));
        from = w.t[j].end;
      }
    }
    if (close >= w.t.size()) break;
    args.push_back(src.substr(from, w.t[close].begin - from));
    bool inner = false;
    for (std::string& a : args) a = Restate(a, inner);
    const std::string call = Call(name, args);
    if (call.empty()) continue;
    out += src.substr(copied, w.t[i].begin - copied) + call;
    copied = w.t[close].end;
    changed = true;
    i = close;
    before = close;
  }
  return copied == 0 ? src : out + src.substr(copied);
}

}  // namespace

bool RestateCheckedConversions(std::string& text) {
  bool changed = false;
  const Words w(text);
  if (!w.ok) return false;
  bool any = false;
  for (size_t i = 0; i < w.t.size() && !any; ++i) {
    const std::string word = w.Word(i);
    any = word == "CONVERSION" || word == "VALIDATE_CONVERSION" || word == "CAST";
  }
  if (!any) return false;
  text = Restate(text, changed);
  return changed;
}

}  // namespace qoci
