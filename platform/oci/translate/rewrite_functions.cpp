// Functions and types: what kind of value an expression is, literals and binds beside columns,
// conversions, dates, intervals and timestamps, and the functions the server has otherwise
// (DECODE, NVL2, LISTAGG, KEEP, GROUP_ID, EXTRACT, IGNORE NULLS and the other analytic ones).
#include "platform/oci/translate/rewriter.h"
#include "platform/rtl/c_numbers.h"

namespace qoci::rewrite {

// TRIM([LEADING|TRAILING|BOTH] 'set' FROM …) whose set literal holds more than one character.
bool Rewriter::TrimSetOfMore(size_t open, size_t end) const {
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

bool Rewriter::IsComparison(size_t i) const {
  static const char* const kOps[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
  if (i >= t_.size() || t_[i].kind != SqlToken::Symbol) return false;
  const std::string op = Text(i);
  for (const char* o : kOps)
    if (op == o) return true;
  return false;
}

// A text literal compared with a number literal alone: Oracle reads the text as a number.
bool Rewriter::LiteralComparedWithNumber(size_t i) const {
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
bool Rewriter::TypedLiteral(size_t i) const {
  const size_t before = Prev(i);
  const std::string w = before == std::string::npos ? "" : WordAt(before);
  return w == "DATE" || w == "TIMESTAMP" || w == "INTERVAL" || w == "TIME";
}

// A literal on one side of a comparison whose other side is a literal alone.
// A text literal that is an operand of + - * or /; never the text of a typed literal
// (DATE '…', INTERVAL '…' DAY).
bool Rewriter::LiteralInArithmetic(size_t i) const {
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
bool Rewriter::DateVariableWithFraction(size_t i) const {
  if (!plsql_ || dateVariables_.empty() || !FormatHasFraction(i)) return false;
  const size_t comma = Prev(i);
  const size_t first = Prev(comma);
  const size_t open = first == std::string::npos ? first : Prev(first);
  return open != std::string::npos && Is(open, SqlToken::Symbol, "(") &&
         dateVariables_.count(WordAt(first)) != 0;
}

// Whether the format literal at i has an FF element outside its quoted text.
bool Rewriter::FormatHasFraction(size_t i) const {
  std::string format = UpperAscii(Text(i));
  for (size_t q = format.find('"'); q != std::string::npos; q = format.find('"')) {
    const size_t closing = format.find('"', q + 1);
    format.erase(q, closing == std::string::npos ? std::string::npos : closing - q + 1);
  }
  return format.find("FF") != std::string::npos;
}

// Whether the TO_CHAR format at i asks for FF of what is plainly a DATE: SYSDATE, a DATE
// literal or a TO_DATE call.
bool Rewriter::DateWithFraction(size_t i) {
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
bool Rewriter::PlainDate(size_t from, size_t end) { return KindOf(from, end) == Kind::Date; }

// Whether the DATE from..end is one moved by an interval (d + INTERVAL '1' HOUR): Oracle's
// EXTRACT takes the time fields of such a sum.
bool Rewriter::IntervalMoved(size_t from, size_t end) {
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

bool Rewriter::WholeArgumentAfterFirst(size_t i) const {
  const size_t before = Prev(i);
  const size_t after = Next(i + 1, t_.size());
  return before != std::string::npos && after < t_.size() &&
         Is(before, SqlToken::Symbol, ",") &&
         (Is(after, SqlToken::Symbol, ")") || Is(after, SqlToken::Symbol, ","));
}

bool Rewriter::WholeResult(size_t i) const {
  const size_t before = Prev(i);
  const size_t after = Next(i + 1, t_.size());
  if (before == std::string::npos || after >= t_.size()) return false;
  const std::string b = WordAt(before), a = WordAt(after);
  if ((b == "THEN" || b == "ELSE") && (a == "WHEN" || a == "ELSE" || a == "END")) return true;
  return !openers_.empty() && (openers_.back() == "COALESCE" || openers_.back() == "NVL2") &&
         (Is(before, SqlToken::Symbol, "(") || Is(before, SqlToken::Symbol, ",")) &&
         (Is(after, SqlToken::Symbol, ")") || Is(after, SqlToken::Symbol, ","));
}

bool Rewriter::LiteralBesideConcat(size_t i) const {
  const size_t before = Prev(i);
  const std::string w = before == std::string::npos ? "" : WordAt(before);
  if (w == "DATE" || w == "TIMESTAMP" || w == "INTERVAL" || w == "TIME") return false;
  const size_t after = Next(i + 1, t_.size());
  return (after < t_.size() && Is(after, SqlToken::Symbol, "||")) ||
         (before != std::string::npos && Is(before, SqlToken::Symbol, "||"));
}

// CAST('…' AS TIMESTAMP WITH TIME ZONE): the text is read by NLS_TIMESTAMP_TZ_FORMAT, which
// the server does for text, not for a bare literal.
bool Rewriter::LiteralCastWithZone(size_t i) const {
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

bool Rewriter::LiteralComparedWithLiteral(size_t i, size_t end) const {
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
bool Rewriter::NullTest(size_t i, size_t end) const {
  const size_t is = Next(i + 1, end);
  if (is >= end || WordAt(is) != "IS") return false;
  size_t what = Next(is + 1, end);
  if (what < end && WordAt(what) == "NOT") what = Next(what + 1, end);
  return what < end && WordAt(what) == "NULL";
}

// INTERVAL YEAR [(p)] TO MONTH and INTERVAL DAY [(p)] TO SECOND [(s)] as a column's or a
// variable's type: the server's interval of those fields, which takes no leading precision.
// The last token used, or 0.
size_t Rewriter::IntervalType(size_t i, size_t end) {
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
  if (createTable_ && before != std::string::npos &&
      (t_[before].kind == SqlToken::Word || t_[before].kind == SqlToken::QuotedName)) {
    out_.rawSizes.emplace_back(PgWord(before), leading);
    intervalColumns_ = true;
  }
  return last;
}

// Whether the first argument of the call opened at open is a column, qualified or not.
bool Rewriter::ColumnArgument(size_t open, size_t end) const {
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

// Oracle's error for a built-in called with the arguments from open on, or 0 where it takes
// that many (or is none of these). A function of one fixed number of arguments gives
// ORA-00909; one that takes a range, ORA-00938 below it and ORA-00939 above.
int Rewriter::ArgumentCountRefused(const std::string& w, size_t open, size_t end) const {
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

// EXTRACT(field FROM e): a function of the compatibility schema, which also takes the number
// of days a difference of timestamps gives here. The last token used, or 0.
size_t Rewriter::Extract(size_t name, size_t open, size_t end, int depth) {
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
size_t Rewriter::CastToText(size_t name, size_t open, size_t end, int depth) {
  const size_t close = Close(open, end);
  const size_t as = OwnLevelWord(open + 1, close, "AS");
  if (close >= end || as >= close) return 0;
  const std::string type = WordAt(Next(as + 1, close));
  if (type == "FLOAT") {
    // CAST(e AS FLOAT(p)): a NUMBER rounded to p binary digits, as a FLOAT(p) column keeps it.
    const size_t paren = Next(Next(as + 1, close) + 1, close);
    const size_t bits = Next(paren + 1, close);
    if (!Is(paren, SqlToken::Symbol, "(") || bits >= close || t_[bits].kind != SqlToken::Number ||
        Next(bits + 1, close) != Close(paren, close) || Next(Close(paren, close) + 1, close) != close)
      return 0;
    const int p = std::atoi(Text(bits).c_str());
    if (p < 1 || p > 126) return 0;
    Emit("qoci.float_digits(CAST(", t_[name].begin);
    openers_.push_back("CAST");
    Range(open + 1, as, depth + 1);
    openers_.pop_back();
    Emit(" AS numeric), " + std::to_string(p) + ")", t_[as].begin);
    return close;
  }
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
  // A number's text is never cut: one longer than the type is refused.
  const bool number = Is(paren, SqlToken::Symbol, "(") && size < close &&
                      t_[size].kind == SqlToken::Number && KindOf(open + 1, as) == Kind::Number;
  Emit(number ? "CAST(qoci.number_text_fits(qoci.ora_text(" : "CAST(qoci.ora_text(", t_[name].begin);
  openers_.push_back("CAST");
  Range(open + 1, as, depth + 1);
  Emit(number ? "), " + Text(size) + ") " : ") ", t_[as].begin);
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

// Whether the range is one number literal, signed or not.
bool Rewriter::NumberLiteral(size_t from, size_t to) const {
  size_t j = Next(from, to);
  if (j < to && (Is(j, SqlToken::Symbol, "-") || Is(j, SqlToken::Symbol, "+"))) j = Next(j + 1, to);
  return j < to && t_[j].kind == SqlToken::Number && Next(j + 1, to) == to;
}

// FIRST_VALUE, LAST_VALUE, LAG and LEAD with IGNORE NULLS (inside the parentheses or after
// them): aggregates of the compatibility schema that keep the first or last value present,
// over the window's frame, or over the rows before (after) the row for LAG (LEAD). RESPECT
// NULLS is the default. The last token used, or 0.
size_t Rewriter::IgnoreNulls(size_t name, size_t open, size_t end, int depth) {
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

// COUNT(DISTINCT e) OVER ([PARTITION BY …]): the server counts no distinct values in a window.
// The values of e ranked up and down add up to their number plus one, and a NULL among them
// is no value. The last token used, or 0.
size_t Rewriter::DistinctCountOver(size_t name, size_t open, size_t end, int depth) {
  const size_t close = Close(open, end);
  const size_t distinct = Next(open + 1, close);
  const size_t over = Next(close + 1, end), overOpen = Next(over + 1, end);
  if (close >= end || WordAt(distinct) != "DISTINCT" || WordAt(over) != "OVER" ||
      !Is(overOpen, SqlToken::Symbol, "("))
    return 0;
  const size_t overClose = Close(overOpen, end);
  if (overClose >= end) return 0;
  size_t partitionEnd = overClose;
  for (size_t j = Next(overOpen + 1, overClose); j < overClose; j = Next(j + 1, overClose)) {
    if (Is(j, SqlToken::Symbol, "(")) j = Close(j, overClose);
    if (j < overClose && WordAt(j) == "ORDER") partitionEnd = j;
  }
  if (partitionEnd != overClose) return 0;  // Oracle refuses an order with DISTINCT
  const size_t from = Next(distinct + 1, close);
  if (from >= close) return 0;
  const auto window = [&](const char* order) {
    Emit(" OVER (", t_[over].begin);
    Range(overOpen + 1, overClose, depth + 1);
    Emit(std::string(" ORDER BY (") , t_[overClose].begin);
    Range(from, close, depth + 1);
    Emit(std::string(")") + order + ")", t_[overClose].begin);
  };
  Emit("(dense_rank()", t_[name].begin);
  window(" ASC NULLS LAST");
  Emit(" + dense_rank()", t_[over].begin);
  window(" DESC NULLS FIRST");
  Emit(" - 1 - max(CASE WHEN (", t_[over].begin);
  Range(from, close, depth + 1);
  Emit(") IS NULL THEN 1 ELSE 0 END) OVER (", t_[over].begin);
  Range(overOpen + 1, overClose, depth + 1);
  Emit("))", t_[overClose].begin);
  return overClose;
}

// PERCENTILE_CONT(p) WITHIN GROUP (ORDER BY e DESC) as an aggregate: the value at 1 - p of the
// values in ascending order, which the compatibility schema's aggregate of dates, given the
// values alone, can find too. The last token used, or 0.
size_t Rewriter::PercentileDescending(size_t name, size_t open, size_t end, int depth) {
  const size_t close = Close(open, end);
  const size_t within = Next(close + 1, end), group = Next(within + 1, end);
  const size_t paren = Next(group + 1, end), order = Next(paren + 1, end);
  if (close >= end || WordAt(name) != "PERCENTILE_CONT" || WordAt(within) != "WITHIN" ||
      !Is(paren, SqlToken::Symbol, "(") || WordAt(order) != "ORDER")
    return 0;
  const size_t orderClose = Close(paren, end);
  if (orderClose >= end || WordAt(Next(orderClose + 1, end)) == "OVER") return 0;
  const size_t last = Prev(orderClose);
  const size_t by = Next(order + 1, end);
  if (WordAt(last) != "DESC" || WordAt(by) != "BY") return 0;
  // a list of several keys, or NULLS FIRST/LAST, is left to the server
  for (size_t j = Next(by + 1, end), level = 0; j < last; j = Next(j + 1, end)) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    if (level == 0 && (Is(j, SqlToken::Symbol, ",") || WordAt(j) == "NULLS")) return 0;
  }
  Emit(Text(name) + "(1 - (", t_[name].begin);
  Range(open + 1, close, depth + 1);
  Emit(")) WITHIN GROUP (ORDER BY ", t_[close].begin);
  Range(Next(by + 1, end), last, depth + 1);
  Emit(")", t_[orderClose].begin);
  return orderClose;
}

// PERCENTILE_CONT and PERCENTILE_DISC (p) WITHIN GROUP (ORDER BY e [ASC|DESC]) OVER
// (PARTITION BY …): the server has no such window; the partition's values go to a function
// that finds the percentile. The last token used, or 0 for the aggregate.
size_t Rewriter::PercentileOver(size_t name, size_t open, size_t end, int depth) {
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

// The server's type of the column named by tokens first..last, one of the tables its query
// reads; "" where that is not known yet (the tables are then asked for) or not one column.
std::string Rewriter::ColumnTypeAt(size_t first, size_t last, std::string* tableOut) {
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
bool Rewriter::OperandAlone(size_t first, size_t last, size_t end) const {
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

// A CHAR column or variable compared with a VARCHAR2 one, or with a call whose value is a
// VARCHAR2 whatever its argument: Oracle compares them without padding, where the server would
// pad the other side to the CHAR; the CHAR then goes as its text with its blanks. (A bound text
// keeps the padded comparison: the sets bind it without its trailing blanks, which only padding
// matches.) LOWER, UPPER and INITCAP of a CHAR are CHARs too. The last token of the CHAR at i,
// or npos.
size_t Rewriter::CharAgainstVarchar(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  const size_t last = CharOperandEnd(i, end);
  if (last == npos || !OperandAlone(i, last, end)) return npos;
  const auto [first, other] = OtherOperand(i, last, end);
  if (other == npos) return npos;
  if (ColumnNameEnd(first, end) == other) return TextKindAt(first, other) == 'V' ? last : npos;
  return VarcharCall(first, other) ? last : npos;
}

// A CHAR column or variable, or LOWER, UPPER or INITCAP of one, given alone as a result of
// CASE, NVL2 or DECODE another result of which is a VARCHAR2: Oracle gives the CHAR with its
// blanks, where the server makes the results one VARCHAR2 (or, the VARCHAR2 first, one CHAR
// that later compares padded); the CHAR then goes as its text with its blanks. Its last token,
// or npos.
size_t Rewriter::CharResultBesideVarchar(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  const size_t last = CharOperandEnd(i, end);
  if (last == npos) return npos;
  const size_t all = t_.size(), before = Prev(i), after = Next(last + 1, all);
  // the other results as their first token and what follows their last
  std::vector<std::pair<size_t, size_t>> others;
  const std::string b = before == npos ? "" : WordAt(before), a = WordAt(after);
  if ((b == "THEN" || b == "ELSE") && (a == "WHEN" || a == "ELSE" || a == "END")) {
    size_t case_ = npos;
    int nested = 0, level = 0;
    for (size_t k = before; k != npos && case_ == npos; k = Prev(k)) {
      if (Is(k, SqlToken::Symbol, ")")) ++level;
      if (Is(k, SqlToken::Symbol, "(") && --level < 0) return npos;
      if (level != 0) continue;
      if (WordAt(k) == "END") ++nested;
      if (WordAt(k) == "CASE" && nested-- == 0) case_ = k;
    }
    if (case_ == npos) return npos;
    for (const auto& [from, to] : CaseResults(case_, all).first)
      if (Next(from, to) != i) others.emplace_back(Next(from, to), to);
  } else {
    const size_t open = enclosing_[i];
    const std::string w = open == npos ? "" : WordAt(Prev(open));
    if (w != "NVL2" && w != "DECODE") return npos;
    const auto args = Arguments(open, Close(open, all));
    size_t own = npos;
    for (size_t n = 0; n < args.size(); ++n)
      if (Next(args[n].first, args[n].second) == i && Next(last + 1, all) == args[n].second)
        own = n;
    // NVL2's second and third; DECODE's every second from the third, and its default
    const auto result = [&](size_t n) {
      return w == "NVL2" ? n >= 1 : n >= 2 && (n % 2 == 0 || n + 1 == args.size());
    };
    if (own == npos || !result(own)) return npos;
    for (size_t n = 0; n < args.size(); ++n)
      if (n != own && result(n)) others.emplace_back(Next(args[n].first, args[n].second), args[n].second);
  }
  for (const auto& [first, stop] : others) {
    const size_t otherLast = Prev(stop);
    if (first >= stop || otherLast == npos || otherLast < first) continue;
    if (ColumnNameEnd(first, stop) == otherLast ? TextKindAt(first, otherLast) == 'V'
                                                : VarcharCall(first, otherLast))
      return last;
  }
  return npos;
}

// A CHAR column or variable, or LOWER, UPPER or INITCAP of one, beside ||: Oracle joins its
// text with its blanks, which the server cuts where the other side is no text (5 || c). Its
// last token, or npos.
size_t Rewriter::CharBesideConcat(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  const size_t last = CharOperandEnd(i, end);
  if (last == npos) return npos;
  const size_t before = Prev(i);
  return Is(Next(last + 1, end), SqlToken::Symbol, "||") ||
                 (before != npos && Is(before, SqlToken::Symbol, "||"))
             ? last
             : npos;
}

// The last token of a CHAR column or variable named at i, or of LOWER, UPPER, INITCAP,
// NLS_LOWER, NLS_UPPER or NLS_INITCAP of one alone or of such a call (which gives a CHAR as its
// argument is); npos for anything else.
size_t Rewriter::CharOperandEnd(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  auto charName = [&](size_t first, size_t stop) {
    const size_t last = ColumnNameEnd(first, stop);
    return last != npos && last < stop && TextKindAt(first, last) == 'C' ? last : npos;
  };
  if (const size_t last = charName(i, end); last != npos) return last;
  std::string w = WordAt(i);
  const bool nls = w.rfind("NLS_", 0) == 0;
  if (nls) w.erase(0, 4);
  if ((w != "LOWER" && w != "UPPER" && w != "INITCAP") || Is(Prev(i), SqlToken::Symbol, "."))
    return npos;
  const size_t open = Next(i + 1, end);
  if (!Is(open, SqlToken::Symbol, "(")) return npos;
  const size_t close = Close(open, end), arg = Next(open + 1, close);
  if (close >= end || arg >= close) return npos;
  const size_t last = CharOperandEnd(arg, close);
  if (last == npos) return npos;
  const size_t after = Next(last + 1, close);
  if (after == close) return close;
  // NLS_UPPER(c, 'NLS_SORT = …'): the sort named by a value that holds no call
  if (!nls || !Is(after, SqlToken::Symbol, ",")) return npos;
  for (size_t k = after + 1; k < close; ++k)
    if (Is(k, SqlToken::Symbol, "(") || Is(k, SqlToken::Symbol, ",")) return npos;
  return close;
}

// The text of the CHAR operand first..last (see CharOperandEnd) with each of its calls the
// schema's, whose CHAR keeps its blanks.
std::string Rewriter::CharOperandText(size_t first, size_t last) const {
  std::string text;
  size_t from = t_[first].begin;
  for (size_t k = first; k <= last; k = Next(k + 1, last + 1))
    if (t_[k].kind == SqlToken::Word && Is(Next(k + 1, last + 1), SqlToken::Symbol, "(")) {
      text += text_.substr(from, t_[k].begin - from) + "qoci.";
      from = t_[k].begin;
    }
  return text + text_.substr(from, t_[last].end - from);
}

// The operand alone on the other side of a comparison from the operand first..last (a name, a
// call, a number): its first and last token, or npos twice.
std::pair<size_t, size_t> Rewriter::OtherOperand(size_t first, size_t last, size_t end) {
  constexpr size_t npos = std::string::npos;
  const size_t before = Prev(first), after = Next(last + 1, end);
  size_t a = npos, b = npos;
  if (IsComparison(after)) {
    a = Next(after + 1, end);
    if (a >= end) return {npos, npos};
    const size_t open = Next(a + 1, end);
    if (t_[a].kind == SqlToken::Word && Is(open, SqlToken::Symbol, "("))
      b = Close(open, end);
    else if (t_[a].kind == SqlToken::Word)
      b = ColumnNameEnd(a, end);
    else if (t_[a].kind == SqlToken::Number)
      b = TypedNumberSuffix(a + 1) ? a + 1 : a;
  } else if (before != npos && IsComparison(before)) {
    b = Prev(before);
    if (b != npos && TypedNumberSuffix(b))
      a = b - 1;
    else if (b != npos)
      a = OperandStart(b);
  }
  if (a == npos || b == npos || b >= end || !OperandAlone(a, b, end)) return {npos, npos};
  return {a, b};
}

// Whether the token at i is the D or F written right after a number (1.5f).
bool Rewriter::TypedNumberSuffix(size_t i) const {
  return i > 0 && i < t_.size() && t_[i - 1].kind == SqlToken::Number &&
         t_[i].kind == SqlToken::Word && t_[i].begin == t_[i - 1].end &&
         (WordAt(i) == "D" || WordAt(i) == "F");
}

// Whether first..last gives a BINARY_FLOAT: such a column or variable, TO_BINARY_FLOAT, a
// CAST to it or a literal 1.5f.
bool Rewriter::BinaryFloatOperand(size_t first, size_t last, size_t end) {
  if (last == first + 1 && TypedNumberSuffix(last)) return WordAt(last) == "F";
  const size_t open = Next(first + 1, end);
  if (Is(open, SqlToken::Symbol, "(") && Close(open, end) == last) {
    if (WordAt(first) == "TO_BINARY_FLOAT") return true;
    const size_t as = OwnLevelWord(open + 1, last, "AS");
    return WordAt(first) == "CAST" && as < last && WordAt(Next(as + 1, last)) == "BINARY_FLOAT";
  }
  if (ColumnNameEnd(first, end) != last) return false;
  const std::string type = ColumnTypeAt(first, last);
  if (!type.empty()) return type == "real";
  return plsql_ && first == last && binaryFloatVariables_.count(WordAt(first)) != 0;
}

// A number (a literal, or a NUMBER column at i) compared with a BINARY_FLOAT: Oracle makes it
// a BINARY_FLOAT first, where the server would widen both to double precision and find
// TO_BINARY_FLOAT(0.1) unlike 0.1. The number's last token, or npos.
size_t Rewriter::NumberBesideBinaryFloat(size_t i, size_t end) {
  constexpr size_t npos = std::string::npos;
  size_t last = i;
  if (t_[i].kind == SqlToken::Number) {
    if (TypedNumberSuffix(i + 1)) return npos;
  } else {
    last = ColumnNameEnd(i, end);
    if (last == npos || last >= end || ColumnTypeAt(i, last).rfind("numeric", 0) != 0)
      return npos;
  }
  // A sign in front belongs to the operand (f IN (-0.1), f = -n); the cast goes on what follows
  // it, which keeps the value a BINARY_FLOAT.
  size_t lead = i;
  if (const size_t sign = Prev(i);
      Is(sign, SqlToken::Symbol, "-") || Is(sign, SqlToken::Symbol, "+")) {
    static const std::set<std::string> kOperandStarts = {
        "WHERE", "AND", "OR", "NOT", "WHEN", "THEN", "ELSE", "ON", "HAVING", "SELECT", "RETURN"};
    const size_t before = Prev(sign);
    if (before == npos ||
        (t_[before].kind == SqlToken::Symbol && !Is(before, SqlToken::Symbol, ")")) ||
        kOperandStarts.count(WordAt(before)) != 0)
      lead = sign;
  }
  // The one item of SELECT DISTINCT in f IN (SELECT DISTINCT n FROM …).
  const size_t before = Prev(lead);
  if ((WordAt(before) == "DISTINCT" || WordAt(before) == "UNIQUE") &&
      WordAt(Prev(before)) == "SELECT")
    return InListOfBinaryFloat(lead, last, end) ? last : npos;
  if (!OperandAlone(lead, last, end)) return npos;
  const auto [first, other] = OtherOperand(lead, last, end);
  if (other != npos) return BinaryFloatOperand(first, other, end) ? last : npos;
  return InListOfBinaryFloat(lead, last, end) ? last : npos;
}

// Whether first..last is an element of an IN list tested against a BINARY_FLOAT
// (f IN (0.1, 0.5), f NOT IN (…)), or the one item of its subquery (f IN (SELECT n FROM …)):
// each is compared as a BINARY_FLOAT too.
bool Rewriter::InListOfBinaryFloat(size_t first, size_t last, size_t end) {
  constexpr size_t npos = std::string::npos;
  const size_t open = enclosing_[first];
  if (open == npos) return false;
  const size_t head = Next(open + 1, end), before = Prev(first), after = Next(last + 1, end);
  if (WordAt(head) == "SELECT") {
    const bool distinct = WordAt(before) == "DISTINCT" || WordAt(before) == "UNIQUE";
    if ((before != head && !(distinct && Prev(before) == head)) || WordAt(after) != "FROM")
      return false;
  } else if (WordAt(head) == "WITH" ||
             (!Is(after, SqlToken::Symbol, ",") && !Is(after, SqlToken::Symbol, ")")) ||
             (!Is(before, SqlToken::Symbol, ",") && !Is(before, SqlToken::Symbol, "("))) {
    return false;
  }
  const size_t in = Prev(open);
  if (in == npos || WordAt(in) != "IN") return false;
  size_t operand = Prev(in);
  if (operand != npos && WordAt(operand) == "NOT") operand = Prev(operand);
  const size_t start = operand == npos ? npos : OperandStart(operand);
  return start != npos && BinaryFloatOperand(start, operand, t_.size());
}

// 'C' for a CHAR (or NCHAR) column or PL/SQL variable named first..last, 'V' for a VARCHAR2
// one, 0 for anything else. A column of the statement's tables hides a variable of its name.
char Rewriter::TextKindAt(size_t first, size_t last) {
  std::string type = ColumnTypeAt(first, last);
  if (type.empty() && plsql_ && first != last) type = RowFieldType(first, last);
  if (type.rfind("character(", 0) == 0) return 'C';
  if (type.rfind("character varying", 0) == 0 || type == "text") return 'V';
  if (!type.empty() || !plsql_ || first != last) return 0;
  const std::string name = WordAt(first);
  const bool fixed = charVariables_.count(name) != 0, varying = varcharVariables_.count(name) != 0;
  return fixed == varying ? 0 : fixed ? 'C' : 'V';
}

// The server's type of r.field, first..last, where r is a block's record of a table's row
// (the rewrite asks for the table's columns); empty for anything else.
std::string Rewriter::RowFieldType(size_t first, size_t last) {
  const size_t dot = Next(first + 1, last + 1), field = Next(dot + 1, last + 1);
  const auto record = rowTables_.find(WordAt(first));
  if (record == rowTables_.end() || !Is(dot, SqlToken::Symbol, ".") || field != last) return "";
  if (natural_ == nullptr) {
    out_.columnTables.push_back(record->second);
    return "";
  }
  const auto names = natural_->find(record->second), types = natural_->find("%" + record->second);
  if (names == natural_->end() || types == natural_->end()) return "";
  const auto at = std::find(names->second.begin(), names->second.end(), PgStored(field));
  return at == names->second.end() ? "" : types->second[at - names->second.begin()];
}

// Whether first..last is a call whose value is a VARCHAR2 whatever text it is given: the
// trimming, padding, cutting and writing functions, and CAST to VARCHAR2.
bool Rewriter::VarcharCall(size_t first, size_t last) const {
  static const char* const kVarcharResults[] = {"SUBSTR", "RTRIM",   "LTRIM",     "TRIM",
                                                "RPAD",   "LPAD",    "TO_CHAR",   "REPLACE",
                                                "TRANSLATE", "REGEXP_SUBSTR", "REGEXP_REPLACE"};
  const std::string w = WordAt(first);
  const size_t open = Next(first + 1, last + 1);
  if (!Is(open, SqlToken::Symbol, "(") || Close(open, last + 1) != last) return false;
  if (w == "CAST") {
    const size_t as = OwnLevelWord(open + 1, last, "AS");
    const std::string type = WordAt(Next(as + 1, last));
    return as < last && (type == "VARCHAR2" || type == "VARCHAR" || type == "NVARCHAR2");
  }
  return std::find(std::begin(kVarcharResults), std::end(kVarcharResults), w) !=
         std::end(kVarcharResults);
}

// A text column (CHAR or VARCHAR2) alone compared with a placeholder alone: Oracle compares
// them by the bind's type (a VARCHAR2 bind without padding, a CHAR bind with it, a number as
// numbers), which only the value's type tells where the statement runs. The column's last
// token and the place of the placeholder in names (given one now if it has none yet), or npos.
std::pair<size_t, size_t> Rewriter::ColumnBesideBind(size_t i, size_t end) {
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
std::string Rewriter::CharColumnListing(size_t i, size_t end) {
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
std::pair<size_t, size_t> Rewriter::ComparedColumn(size_t from, size_t to, size_t end) const {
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
bool Rewriter::AgainstZonedColumn(size_t i, size_t end) {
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
void Rewriter::ComparisonTypes(size_t op) {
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
  // A text literal alone after a date (SYSDATE > '01-JAN-20') is read by the session's date
  // format, as one beside a DATE column is.
  if (left == Kind::Date && last == Next(op + 1, end) && t_[last].kind == SqlToken::String &&
      Text(last) != "''")
    dateOperands_.insert(last);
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
Rewriter::Kind Rewriter::AgainstColumn(size_t i, size_t end) {
  if (TypedLiteral(i) || !OperandAlone(i, i, end)) return Kind::Unknown;
  auto [first, last] = ComparedColumn(i, i, end);
  if (last == std::string::npos) std::tie(first, last) = ListedAfterColumn(i, end);
  if (last == std::string::npos) return Kind::Unknown;
  return KindOfServerType(ColumnTypeAt(first, last));
}

// The column name alone before [NOT] IN (…) of which the token at i is an item, or before
// [NOT] BETWEEN … AND … of which it is a bound: its first and last token, or npos twice.
std::pair<size_t, size_t> Rewriter::ListedAfterColumn(size_t i, size_t end) const {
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

// The class of a kind that set operators keep apart: '?' for NULL or what is not known.
char Rewriter::KindClass(Kind k) {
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

Rewriter::Kind Rewriter::KindOfServerType(const std::string& type) {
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
Rewriter::Kind Rewriter::KindOf(size_t from, size_t end, bool alias, size_t* exprEnd) {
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
Rewriter::Kind Rewriter::SumKind(size_t& k, size_t end) {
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

Rewriter::Kind Rewriter::TermKind(size_t& k, size_t end) {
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
Rewriter::Kind Rewriter::Combined(Kind a, const std::string& op, Kind b) {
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
Rewriter::Kind Rewriter::OperandKind(size_t& k, size_t end) {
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

// The results of CASE … END at case_ (each from its first token up to the WHEN, ELSE or END
// after it) and its END, or npos for the END where it has none.
std::pair<std::vector<std::pair<size_t, size_t>>, size_t> Rewriter::CaseResults(size_t case_,
                                                                                size_t end) const {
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
      if (w == "END") return {results, j};
    } else if (w == "THEN") {
      from = j + 1;
    }
  }
  return {results, j < end ? j : std::string::npos};
}

// CASE … END at case_: the kind of its first result that is no NULL.
Rewriter::Kind Rewriter::CaseKind(size_t case_, size_t& k, size_t end) {
  const auto [results, endWord] = CaseResults(case_, end);
  k = std::min(endWord == std::string::npos ? end : endWord + 1, end);
  if (endWord == std::string::npos || WordAt(endWord) != "END") return Kind::Unknown;
  for (const auto& [first, last] : results) {
    const Kind r = KindOf(first, last);
    if (r != Kind::Null) return r;
  }
  return Kind::Unknown;
}

// The kind of what the call name(…) gives, its parentheses at open and close.
Rewriter::Kind Rewriter::FunctionKind(size_t name, size_t open, size_t close) {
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
Rewriter::Kind Rewriter::ColumnKind(size_t first, size_t last) {
  if (noCatalog_) return Kind::Unknown;
  const std::string type = ColumnTypeAt(first, last);
  return type.empty() ? QueryColumnKind(first, last) : KindOfServerType(type);
}

// The kind of the one select item of the query at select (its ')' at close).
Rewriter::Kind Rewriter::QueryKind(size_t select, size_t close) {
  const auto items = SelectItems(select, close);
  return items.size() == 1 ? KindOf(items[0].first, items[0].second + 1, true) : Kind::Unknown;
}

// A column of a query in parentheses in the FROM of the query it is named in: the kind of
// that query's item of its name, where that query is the one source the name can be of.
Rewriter::Kind Rewriter::QueryColumnKind(size_t first, size_t last) {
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

// An interval written as text (TO_CHAR of it alone, or joined by ||) takes the digits of its
// type: a literal's or a column's leading field and seconds, nine of each for NUMTODSINTERVAL
// and NUMTOYMINTERVAL; the server's interval keeps no leading precision.
void Rewriter::IntervalTexts() {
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
bool Rewriter::IntervalTextOperand(size_t first, size_t last, size_t end) const {
  const size_t before = Prev(first), after = Next(last + 1, end);
  if (Is(before, SqlToken::Symbol, "(") && WordAt(Prev(before)) == "TO_CHAR" &&
      Is(after, SqlToken::Symbol, ")"))
    return true;
  return Is(before, SqlToken::Symbol, "||") || Is(after, SqlToken::Symbol, "||");
}

// INTERVAL '…' field [(p[, s])] [TO field [(s)]] at i: its last token, the digits of its
// days or years (2 unless given) and of its seconds (6 unless given, NULL for years and
// months); npos where it is no such literal.
std::tuple<size_t, std::string, std::string> Rewriter::IntervalLiteral(size_t i, size_t end) {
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
void Rewriter::ClobOperands() {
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
void Rewriter::CharSetOperands() {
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

// The last token of the CHAR operand (see CharOperandEnd) that is the select list's item
// first..last alone or with its alias, and that no set operation gives as text already; npos
// for any other item.
size_t Rewriter::CharItemEnd(size_t first, size_t last,
                             std::vector<std::pair<size_t, size_t>>* results) {
  constexpr size_t npos = std::string::npos;
  size_t charEnd = CharOperandEnd(first, last + 1);
  if (charEnd == npos && results != nullptr) charEnd = CharResultEnd(first, last, results);
  if (charEnd == npos) return npos;
  const size_t alias = Next(charEnd + 1, last + 1);
  if (alias <= last && !(alias == last && t_[alias].kind != SqlToken::Symbol) &&
      !(WordAt(alias) == "AS" && Next(alias + 1, last + 1) == last))
    return npos;
  static const std::string kText = "qoci.char_text(";
  const std::string& put = before_[first];
  if (put.size() >= kText.size() && put.compare(put.size() - kText.size(), kText.size(), kText) == 0)
    return npos;
  return charEnd;
}

// The last token of NVL, COALESCE, NVL2, DECODE or CASE starting at first (and ending by
// last) one of whose results is a CHAR operand (see CharOperandEnd): its value is that CHAR
// with its blanks, where the server's result type may cut them. Those results' first and last
// tokens go to chars. npos for any other item.
size_t Rewriter::CharResultEnd(size_t first, size_t last,
                               std::vector<std::pair<size_t, size_t>>* chars) {
  constexpr size_t npos = std::string::npos;
  const size_t stop = last + 1;
  const std::string w = WordAt(first);
  std::vector<std::pair<size_t, size_t>> results;  // each result's first token and its stop
  size_t close = npos;
  if (w == "CASE") {
    const auto [cases, end] = CaseResults(first, stop);
    if (end == npos) return npos;
    for (const auto& [from, to] : cases) results.emplace_back(Next(from, to), to);
    close = end;
  } else if (w == "NVL" || w == "COALESCE" || w == "NVL2" || w == "DECODE") {
    const size_t open = Next(first + 1, stop);
    if (!Is(open, SqlToken::Symbol, "(") || Is(Prev(first), SqlToken::Symbol, ".")) return npos;
    close = Close(open, stop);
    if (close >= stop) return npos;
    const auto args = Arguments(open, close);
    for (size_t n = 0; n < args.size(); ++n) {
      // NVL2's second and third; DECODE's every second from the third, and its default
      const bool result = w == "NVL2"     ? n >= 1
                          : w == "DECODE" ? n >= 2 && (n % 2 == 0 || n + 1 == args.size())
                                          : true;
      if (result) results.emplace_back(Next(args[n].first, args[n].second), args[n].second);
    }
  } else {
    return npos;
  }
  chars->clear();
  for (const auto& [from, to] : results) {
    if (from >= to) continue;
    const size_t charEnd = CharOperandEnd(from, to);
    if (charEnd != npos && Next(charEnd + 1, to) >= to) chars->emplace_back(from, charEnd);
  }
  return chars->empty() ? npos : close;
}

// LOWER, UPPER or INITCAP of a CHAR(n) as an item of a query's own list: Oracle describes it
// as a CHAR(n), where the server's value has no length (a CHAR(2000) to the client). The call
// is given its CHAR's length. Not where DISTINCT or a set operation would then find the list
// unlike its ORDER BY.
void Rewriter::CharCallLengths() {
  const size_t end = t_.size(), select = Next(0, end);
  if (WordAt(select) != "SELECT" || SetChainFrom(select, end).size() != 1) return;
  const std::string w = WordAt(Next(select + 1, end));
  if (w == "DISTINCT" || w == "UNIQUE") return;
  for (const auto& [first, last] : SelectItems(select, end)) {
    const size_t charEnd = CharItemEnd(first, last);
    if (charEnd == std::string::npos || !Is(charEnd, SqlToken::Symbol, ")")) continue;
    const int length = CharLength(first, charEnd);
    if (length > 0) after_[charEnd] = "::character(" + std::to_string(length) + ")" + after_[charEnd];
  }
}

// The length of the CHAR the expression first..last gives, 0 when it gives none (or it is
// not known): CAST(… AS CHAR(n)), a CHAR column and LOWER, UPPER or INITCAP of one.
int Rewriter::CharLength(size_t first, size_t last) {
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
  // LOWER, UPPER, INITCAP and their NLS_ forms keep their CHAR's length
  if (Is(last, SqlToken::Symbol, ")") && CharOperandEnd(first, last + 1) == last) {
    const size_t arg = Next(Next(first + 1, last) + 1, last);
    return CharLength(arg, CharOperandEnd(arg, last));
  }
  if (ColumnNameEnd(first, last + 1) != last || WordAt(first) == "NULL") return 0;
  const std::string type = ColumnTypeAt(first, last);
  if (type == "character" || type == "bpchar") return 1;
  if (type.rfind("character(", 0) == 0) return std::atoi(type.c_str() + 10);
  return 0;
}

// Functions whose Oracle rules the compatibility schema keeps under a name of its own, as
// PostgreSQL's of the same name cannot be hidden (GREATEST and LEAST are syntax) or take other
// arguments: NULL and the empty text, numbers as text, regular expressions' arguments.
// The type name TIMESTAMP [(n)] without a time zone: the domain whose differences are
// intervals, of the precision n when it has one. The last token used, or 0.
size_t Rewriter::Timestamp(size_t i, size_t after, size_t end) {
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

const char* Rewriter::OwnFunction(const std::string& w) {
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

bool Rewriter::Aggregate(const std::string& w) {
  static const std::set<std::string> kAggregates = {"AVG", "SUM", "MIN", "MAX", "COUNT",
                                                    "STDDEV", "VARIANCE"};
  return kAggregates.count(w) != 0;
}

// GROUP_ID(): the server keeps the rows of a grouping set that repeats; the repeats of a group
// are numbered from 0 among the rows of equal grouping columns and GROUPING bits. A window,
// so not in HAVING or WHERE. The last token used.
size_t Rewriter::GroupId(size_t name, size_t open, size_t end, int depth) {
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
size_t Rewriter::Keep(size_t name, size_t open, size_t end, int depth) {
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

// agg(agg2(e)) of a grouped query: the outer aggregate over the groups' values, one row.
// The outer one becomes a window over all groups, and the query gives its first row.
size_t Rewriter::NestedAggregate(size_t name, size_t open, size_t end, int depth) {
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
size_t Rewriter::Trim(size_t name, size_t open, size_t end, int depth) {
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
size_t Rewriter::RatioToReport(size_t name, size_t open, size_t end, int depth) {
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
bool Rewriter::NullifOfTwoTypes(size_t open, size_t end) {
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
size_t Rewriter::Nvl2(size_t open, size_t end, int depth) {
  const size_t close = Close(open, end);
  const auto args = Arguments(open, close);
  if (args.size() != 3) {
    failed_ = {909, "invalid number of arguments", t_[open].begin};
    return close;
  }
  // The second result takes the first's type: after a text it comes as its text (a number or
  // a date), after a number a text is read as a number (ORA-01722 when it is none).
  const Kind first = KindOf(Next(args[1].first, args[1].second), args[1].second);
  const Kind second = KindOf(Next(args[2].first, args[2].second), args[2].second);
  const char* converted =
      first == Kind::Text && (second == Kind::Number || second == Kind::Date) ? "qoci.ora_text"
      : first == Kind::Number && second == Kind::Text                         ? "qoci.text_number"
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

// LISTAGG(e[, delimiter] [ON OVERFLOW …]) WITHIN GROUP (ORDER BY …): the values as Oracle
// writes them as text, in the group's order, NULLs left out, within a VARCHAR2's 4000 bytes.
size_t Rewriter::ListAgg(size_t name, size_t open, size_t end, int depth) {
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
  // ON OVERFLOW ERROR (the default) or TRUNCATE ['indicator'] [WITH | WITHOUT COUNT]
  auto args2 = args;
  std::string overflow = ", false";
  for (size_t j = args2.back().first, level = 0; j < args2.back().second; ++j) {
    if (Is(j, SqlToken::Symbol, "(")) ++level;
    if (Is(j, SqlToken::Symbol, ")")) --level;
    if (level != 0 || WordAt(j) != "ON" || WordAt(Next(j + 1, close)) != "OVERFLOW") continue;
    args2.back().second = j;
    size_t k = Next(Next(j + 1, close) + 1, close);
    if (WordAt(k) == "TRUNCATE") {
      k = Next(k + 1, close);
      std::string indicator = "'...'";
      if (k < close && t_[k].kind == SqlToken::String) {
        indicator = Captured(k, k + 1);
        k = Next(k + 1, close);
      }
      const bool withCount = WordAt(k) != "WITHOUT";
      if (WordAt(k) == "WITH" || WordAt(k) == "WITHOUT") k = Next(Next(k + 1, close) + 1, close);
      overflow = ", true, " + indicator + (withCount ? ", true" : ", false");
    } else if (WordAt(k) == "ERROR") {
      k = Next(k + 1, close);
    }
    if (k < close) {
      failed_ = {907, "missing right parenthesis", t_[k].begin};
      return close;
    }
    break;
  }
  // DISTINCT: each value once, where it first comes in the order.
  const size_t distinct = Next(args2[0].first, args2[0].second);
  const bool unique = WordAt(distinct) == "DISTINCT";
  if (unique) args2[0].first = distinct + 1;
  // the delimiter follows the values, at the place of the clause that ends the call
  auto delimiter = [&](size_t at) {
    Emit(", ", t_[at].begin);
    if (args2.size() == 2)
      Argument(args2[1], close, depth);
    else
      Emit("NULL::text", t_[at].begin);
    Emit(overflow + ")", t_[at].begin);
  };
  const size_t over = Next(orderClose + 1, end), overOpen = Next(over + 1, end);
  if (WordAt(over) == "OVER") {
    const size_t overClose = Is(overOpen, SqlToken::Symbol, "(") ? Close(overOpen, end) : end;
    if (overClose >= end || unique) {
      failed_ = {kOraUnimplementedCode, "unimplemented feature: LISTAGG … OVER (…)",
                 t_[name].begin};
      return close;
    }
    // Each row gets its partition's values in the group's order.
    Emit("qoci.listagg_of(pg_catalog.array_agg(qoci.to_char", t_[name].begin);
    Argument(args2[0], close, depth);
    Emit(") OVER (", t_[over].begin);
    Range(overOpen + 1, overClose, depth + 1);
    Emit(" ", t_[order].begin);
    Range(order, orderClose, depth + 1);
    Emit(" ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING)", t_[overClose].begin);
    delimiter(overClose);
    return overClose;
  }
  Emit(std::string("qoci.listagg_of(") + (unique ? "qoci.distinct_values(" : "") +
           "pg_catalog.array_agg(qoci.to_char",
       t_[name].begin);
  Argument(args2[0], close, depth);
  Emit(" ", t_[order].begin);
  Range(order, orderClose, depth + 1);
  const size_t last = orderClose < end ? orderClose : order;
  Emit(unique ? "))" : ")", t_[last].begin);
  delimiter(last);
  return orderClose;
}

// A CASE whose results include a text and a number written as literals is Oracle's
// inconsistent datatypes, where the server would read the text as the number.
void Rewriter::CaseResultTypes(size_t i, size_t end) {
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
size_t Rewriter::Decode(size_t open, size_t end, int depth) {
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

// pkg.f in a query of DUAL: a function of a package called without arguments, as Oracle reads a
// qualified name whose qualifier names no table or alias of the statement (the server would take
// it for a column). The () goes after the name; the package is a schema here. Only a query that
// reads DUAL alone is looked at: there no other qualifier can stand. A name alone there is a
// function of the schema where the catalog has one of that name that takes no argument.
void Rewriter::PackageFunctionWithoutArguments(size_t i, size_t end) {
  if (!dualOnly_) dualOnly_ = DualOnly(0, t_.size(), false);
  if (!*dualOnly_) return;
  const size_t dot = Next(i + 1, end);
  const size_t name = Next(dot + 1, end);
  if (!Is(dot, SqlToken::Symbol, ".") && !Is(dot, SqlToken::Symbol, "(")) {
    StandaloneFunctionWithoutArguments(i);
    return;
  }
  if (!Is(dot, SqlToken::Symbol, ".") || name >= end || t_[name].kind != SqlToken::Word) return;
  const size_t after = Next(name + 1, end);
  if (Is(after, SqlToken::Symbol, "(") || Is(after, SqlToken::Symbol, ".")) return;
  const std::string member = WordAt(name);
  if (member == "NEXTVAL" || member == "CURRVAL") return;
  const size_t before = Prev(i);
  if (before != std::string::npos &&
      (Is(before, SqlToken::Symbol, ".") || WordAt(before) == "JOIN" || InFromList(i)))
    return;
  // The qualifier is a table or an alias when it stands anywhere without a "." after it.
  if (!standingWords_) {
    standingWords_.emplace();
    for (size_t j = 0; j < t_.size(); ++j)
      if (t_[j].kind == SqlToken::Word && !Is(Next(j + 1, t_.size()), SqlToken::Symbol, "."))
        standingWords_->insert(WordAt(j));
  }
  if (standingWords_->count(WordAt(i)) == 0) after_[name] += "()";
}

// Whether the tokens from..to are a query whose every FROM reads DUAL alone (with into, a
// block's SELECT … INTO).
bool Rewriter::DualOnly(size_t from, size_t to, bool into) const {
  bool only = WordAt(Next(from, to)) == "SELECT";
  for (size_t j = from; only && j < to; ++j) {
    const std::string w = WordAt(j);
    if (w == "JOIN" || w == "CONNECT" || w == "WITH" || (w == "INTO" && !into)) only = false;
    if (w != "FROM") continue;
    const size_t table = Next(j + 1, to);
    size_t rest = Next(table + 1, to);
    if (rest < to && t_[rest].kind == SqlToken::Word && !ClauseWord(WordAt(rest)))
      rest = Next(rest + 1, to);
    only = WordAt(table) == "DUAL" && !Is(rest, SqlToken::Symbol, ",") &&
           !Is(rest, SqlToken::Symbol, ".");
  }
  return only;
}

// f alone in a block: in an expression of PL/SQL, or in a query of DUAL alone, where no
// variable, parameter or cursor of the text has its name. As StandaloneFunctionWithoutArguments.
void Rewriter::BlockFunctionWithoutArguments(size_t i, size_t end) {
  const size_t before = Prev(i), after = Next(i + 1, end);
  if (before == std::string::npos || Is(before, SqlToken::Symbol, ".") ||
      Is(after, SqlToken::Symbol, ".") || Is(after, SqlToken::Symbol, "(") ||
      Is(after, SqlToken::Symbol, "=>") || Is(after, SqlToken::Symbol, "%") ||
      Is(before, SqlToken::Symbol, "%") || Is(before, SqlToken::Symbol, ";") ||
      WordAt(after) == "IS" || WordAt(after) == "AS" ||
      (WordAt(before) == "WHEN" && (WordAt(after) == "THEN" || WordAt(after) == "OR")))
    return;  // no value: a type, an exception handled
  if (!blockNames_) {
    // Names declared: a name and its type at a statement's start or in the parameters of a
    // routine or cursor; a loop's index; a cursor.
    blockNames_.emplace();
    const auto parameter = [&](size_t j) {
      const size_t open = OpenBefore(j);
      const std::string kind = open == std::string::npos ? "" : WordAt(Prev(Prev(open)));
      return kind == "PROCEDURE" || kind == "FUNCTION" || kind == "CURSOR";
    };
    for (size_t j = 0; j < t_.size(); ++j) {
      if (t_[j].kind != SqlToken::Word && t_[j].kind != SqlToken::QuotedName) continue;
      const size_t p = Prev(j), n = Next(j + 1, t_.size());
      const std::string w = p == std::string::npos ? "" : WordAt(p);
      if (w == "FOR" || w == "CURSOR" ||
          ((StatementStart(j) ||
            ((Is(p, SqlToken::Symbol, "(") || Is(p, SqlToken::Symbol, ",")) && parameter(j))) &&
           n < t_.size() && (t_[n].kind == SqlToken::Word || t_[n].kind == SqlToken::QuotedName)))
        blockNames_->insert(WordAt(j));
    }
    // The statements of SQL: a query of DUAL alone may call f, and an INSERT's VALUES or such
    // a query of it, and an UPDATE's or DELETE's own expressions where its table has no column
    // of the name; no other.
    for (size_t j = 0; j < t_.size(); j = Next(j + 1, t_.size())) {
      static const std::set<std::string> kSql = {"SELECT", "INSERT", "UPDATE",  "DELETE",
                                                 "MERGE",  "WITH",   "OPEN",    "FOR",
                                                 "CURSOR", "FORALL", "EXECUTE", "FETCH"};
      if (!StatementStart(j) || kSql.count(WordAt(j)) == 0) continue;
      size_t stop = StatementEnd(j, t_.size());
      if (WordAt(j) == "FOR") {
        // a loop's head: a query after IN, else expressions of PL/SQL (its bounds)
        const size_t in = Next(Next(j + 1, stop) + 1, stop);
        if (!Is(Next(in + 1, stop), SqlToken::Symbol, "(")) continue;
        stop = OwnLevelWord(j, stop, "LOOP");
      }
      const size_t values = OwnLevelWord(j, stop, "VALUES");
      const size_t query = WordAt(j) != "INSERT" ? j
                           : values < stop       ? values
                                                 : OwnLevelWord(j, stop, "SELECT");
      std::string table;
      if (WordAt(j) == "UPDATE" || WordAt(j) == "DELETE") {
        size_t k = Next(j + 1, stop);
        if (WordAt(k) == "FROM") k = Next(k + 1, stop);
        if (k < stop && (t_[k].kind == SqlToken::Word || t_[k].kind == SqlToken::QuotedName) &&
            !Is(Next(k + 1, stop), SqlToken::Symbol, "."))
          table = PgWord(k);
      }
      if (query > j) blockSql_.push_back({j, query, false, ""});
      blockSql_.push_back({query, stop, query == values || DualOnly(query, stop, true), table});
    }
  }
  if (blockNames_->count(WordAt(i)) != 0) return;
  for (const auto& [from, to, dual, table] : blockSql_) {
    if (i < from || i >= to || dual) continue;
    // an UPDATE's or DELETE's own expression, of a name no column of its table has
    if (table.empty() || Is(after, SqlToken::Symbol, ".") || EnclosingSelect(i) != std::string::npos ||
        !ValueStandsAt(i))
      return;
    if (!NoColumnNamed(table, i)) return;
  }
  StandaloneFunctionWithoutArguments(i);
}

// f alone in an INSERT's, UPDATE's or DELETE's own expressions (not in a subquery), or in a
// MERGE's whose source is a table: a name that is no column of the statement's tables is a
// function of the schema that takes no argument, as Oracle reads it. The tables' columns and
// the function are asked for on the first rewrite.
void Rewriter::DmlFunctionWithoutArguments(size_t i, size_t end) {
  const size_t after = Next(i + 1, end);
  if (out_.dmlTable.empty() || Is(after, SqlToken::Symbol, ".") ||
      Is(after, SqlToken::Symbol, "(") || EnclosingSelect(i) != std::string::npos ||
      !ValueStandsAt(i))
    return;
  std::vector<std::string> tables = {out_.dmlTable};
  if (merge_) {
    // MERGE … USING [owner.]table: a subquery's columns are not asked for
    size_t k = Next(OwnLevelWord(0, end, "USING") + 1, end);
    if (k >= end || (t_[k].kind != SqlToken::Word && t_[k].kind != SqlToken::QuotedName)) return;
    std::string source = PgWord(k);
    if (const size_t dot = Next(k + 1, end); Is(dot, SqlToken::Symbol, ".")) {
      k = Next(dot + 1, end);
      if (k >= end) return;
      source += "." + PgWord(k);
    }
    tables.push_back(source);
  }
  for (const std::string& table : tables)
    if (!NoColumnNamed(table, i)) return;
  StandaloneFunctionWithoutArguments(i);
}

// Whether the table is known to have no column of the word at i's name; before the catalog has
// answered, the table's columns are asked for and any name may be none.
bool Rewriter::NoColumnNamed(const std::string& table, size_t i) {
  if (natural_ == nullptr) {
    if (std::find(out_.columnTables.begin(), out_.columnTables.end(), table) ==
        out_.columnTables.end())
      out_.columnTables.push_back(table);
    return true;
  }
  const auto columns = natural_->find(table);
  return columns != natural_->end() &&
         std::find(columns->second.begin(), columns->second.end(), PgStored(i)) ==
             columns->second.end();
}

// Whether the word at i stands where a value does (after SELECT, an operator, a comma, a
// parenthesis or a word that a value follows; not an alias) and may name a function.
bool Rewriter::ValueStandsAt(size_t i) const {
  static const std::set<std::string> kBeforeValue = {
      "SELECT", "DISTINCT", "UNIQUE", "ALL",  "WHERE", "AND",  "OR",   "NOT",
      "CASE",   "WHEN",     "THEN",   "ELSE", "BY",    "IN",   "LIKE", "BETWEEN",
      "HAVING", "PRIOR",    "RETURN", "IF",   "ELSIF", "WHILE"};
  // words of the language and values the server knows by these names
  static const std::string kNotRoutines =
      " NULL CASE NOT EXISTS PRIOR DISTINCT ALL ANY SOME SYSDATE SYSTIMESTAMP USER UID ROWNUM LEVEL"
      " ROWID CURRENT_DATE DUMMY DATE TIMESTAMP INTERVAL TRUE FALSE DBTIMEZONE SESSIONTIMEZONE"
      " LOCALTIMESTAMP CURRENT_TIMESTAMP CONNECT_BY_ROOT SQLCODE SQLERRM OTHERS NUMBER VARCHAR2"
      " VARCHAR CHAR NCHAR NVARCHAR2 INTEGER PLS_INTEGER BOOLEAN BINARY_INTEGER CLOB BLOB RAW LONG"
      " FLOAT BINARY_FLOAT BINARY_DOUBLE SYS_REFCURSOR EXCEPTION DEFAULT MATCHED ";
  const size_t before = Prev(i);
  const size_t after = Next(i + 1, t_.size());
  return before != std::string::npos &&
         kNotRoutines.find(" " + WordAt(i) + " ") == std::string::npos &&
         !(after < t_.size() && t_[after].kind == SqlToken::String) &&
         (t_[before].kind == SqlToken::Symbol ? !Is(before, SqlToken::Symbol, ")")
                                              : kBeforeValue.count(WordAt(before)) != 0);
}

// f alone where a value stands: the catalog is asked whether the schema has a function f that
// takes no argument, and with one the () goes after the name.
void Rewriter::StandaloneFunctionWithoutArguments(size_t i) {
  if (!ValueStandsAt(i)) return;
  const std::string word = "()" + PgStored(i);
  if (natural_ == nullptr) {
    if (std::find(out_.columnTables.begin(), out_.columnTables.end(), word) ==
        out_.columnTables.end())
      out_.columnTables.push_back(word);
    return;
  }
  const auto found = natural_->find("()");
  if (found != natural_->end() &&
      std::find(found->second.begin(), found->second.end(), word.substr(2)) != found->second.end())
    after_[i] = "()" + after_[i];  // before what closes a conversion of the value
}

}  // namespace qoci::rewrite
