#include "engine/script/parser.h"

#include <algorithm>
#include <cmath>

#include "engine/model/ascii_digit.h"
#include "engine/model/scoped_value.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

// Compiled forms kept per parser; a report rarely has more distinct texts than this.
constexpr int kCacheLimit = 8192;
// Evaluations nested through callbacks and IF/COPY arguments; deeper means runaway recursion.
constexpr int kMaxEvalNesting = 200;
// Splitting nested calls and variable values deeper than this stops.
constexpr int kMaxSplitDepth = 200;
// Brackets and call arguments nested deeper than this are refused before any work: arguments
// are converted and evaluated level by level, so a deep text would cost its length per level.
// A script expression passes its compiler's own limit far below this.
constexpr int kMaxBracketNesting = 256;
// The refusal of a text past those limits; most often variables or objects that name each other.
const QString kExpressionTooDeep = QStringLiteral(
    "Выражение вложено слишком глубоко: упростите его или проверьте, не ссылаются ли переменные и объекты друг на друга.");

inline QChar At(const QString& s, int pos) {
  return pos >= 1 && pos <= s.size() ? s.at(pos - 1) : QChar(0);
}

inline QString Mid(const QString& s, int pos, int count) {
  return count > 0 ? s.mid(pos - 1, count) : QString();
}

bool IsIdentifierDelimiter(QChar c) {
  switch (c.unicode()) {
    case '\r':
    case ' ':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '[':
      return true;
    default:
      return false;
  }
}

bool StartsNumber(const QString& operand) {
  if (operand.isEmpty()) return false;
  const QChar c = operand.at(0);
  return jqIsAsciiDigit(c) || c == QLatin1Char(',') || c == QLatin1Char('.');
}

// Operators written as names.
int KeywordCode(const QString& upper) {
  if (upper.size() < 2 || upper.size() > 5) return 0;
  if (upper == QLatin1String("INT")) return opInt;
  if (upper == QLatin1String("FRAC")) return opFrac;
  if (upper == QLatin1String("ROUND")) return opRound;
  if (upper == QLatin1String("OR")) return opOr;
  if (upper == QLatin1String("AND")) return opAnd;
  if (upper == QLatin1String("NOT")) return opNot;
  if (upper == QLatin1String("STR")) return opStr;
  if (upper == QLatin1String("MOD")) return opMod;
  return 0;
}

bool IsPrefixOperator(char16_t code) {
  switch (code) {
    case opUnaryMinus:
    case opUnaryPlus:
    case opNot:
    case opInt:
    case opFrac:
    case opStr:
    case opRound:
      return true;
    default:
      return false;
  }
}

bool IsBinaryOperator(char16_t code) {
  switch (code) {
    case '+':
    case '-':
    case '*':
    case '/':
    case '<':
    case '=':
    case '>':
    case opGreaterEqual:
    case opLessEqual:
    case opNotEqual:
    case opOr:
    case opAnd:
    case opMod:
      return true;
    default:
      return false;
  }
}

bool IsUnaryOperator(char16_t code) {
  return code == opUnaryMinus || code == opNot || code == opStr || code == opRound ||
         code == opInt || code == opFrac;
}

// One operand as both the converter and the evaluator read it: an optional "%" pair, then a
// string literal, a bracket group, or a name with an optional bracket index.
struct Operand {
  enum Kind { Name, Literal, Bracket } kind = Name;
  QString text;  // the operand as it stands in the postfix text
  bool percent = false;
  bool indexed = false;
  QString name;     // Name: without the index
  QString bracket;  // Bracket and indexed names: the text inside the brackets
};

Operand ScanOperand(const QString& s, int& i) {
  Operand op;
  if (At(s, i) == QLatin1Char('%')) {
    op.percent = true;
    op.text = Mid(s, i, 2);
    i += 2;
  }
  const QChar c = At(s, i);
  if (c == QLatin1Char('\'')) {
    op.kind = Operand::Literal;
    op.text += TjqParser::GetString(s, i);
  } else if (c == QLatin1Char('[')) {
    op.kind = Operand::Bracket;
    int start = i;
    int finish = i;
    op.bracket = jqGetBracketedText(s, start, finish);
    i = finish + 1;
    op.text += QLatin1Char('[') + op.bracket + QLatin1Char(']');
  } else {
    op.name = op.text + TjqParser::GetIdentifier(s, i);
    op.text = op.name;
    if (At(s, i) == QLatin1Char('[')) {
      op.indexed = true;
      int start = i;
      int finish = i;
      op.bracket = jqGetBracketedText(s, start, finish);
      i = finish + 1;
      op.text += QLatin1Char('[') + op.bracket + QLatin1Char(']');
    }
  }
  return op;
}

QString NumberText(const QString& token, QChar decimalSeparator) {
  QString t = token;
  for (QChar& c : t)
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) c = decimalSeparator;
  return t;
}

// INT and FRAC treat a value within 1e-10 of an integer as that integer, so that 2.9999999999999
// (an accumulated rounding error) counts as 3.
double SnapToInteger(double x) {
  const double r = std::nearbyint(x);
  return std::fabs(x - r) < 1e-10 ? r : x;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TjqVariables

TjqVariables::TjqVariables() = default;
TjqVariables::~TjqVariables() = default;

namespace {

// The identity of a variable name. Names that are already upper-case ASCII (as the parser hands
// them over) are their own key, without a copy.
QString VariableKey(const QString& name) {
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    if (u >= 0x80 || (u >= 'a' && u <= 'z')) return AnsiUpperCase(name);
  }
  return name;
}

}  // namespace

TjqVariables::Entry* TjqVariables::Find(const QString& name) const {
  return index_.value(VariableKey(name), nullptr);
}

const Variant* TjqVariables::FindVariable(const QString& name) const {
  const Entry* e = Find(name);
  return e ? &e->value : nullptr;
}

Variant* TjqVariables::FindVariable(const QString& name) {
  Entry* e = Find(name);
  return e ? &e->value : nullptr;
}

void TjqVariables::Reindex() {
  index_.clear();
  for (const auto& e : entries_)
    if (!index_.contains(e->key)) index_.insert(e->key, e.get());
}

int TjqVariables::SortedPosition(const QString& name) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), name,
                             [](const std::unique_ptr<Entry>& e, const QString& n) {
                               return AnsiCompareText(e->name, n) < 0;
                             });
  return static_cast<int>(it - entries_.begin());
}

void TjqVariables::Assign(const TjqVariables& source) {
  if (&source == this) return;
  Clear();
  for (const auto& e : source.entries_) entries_.push_back(std::make_unique<Entry>(*e));
  Reindex();
}

void TjqVariables::Clear() {
  entries_.clear();
  index_.clear();
}

void TjqVariables::SetVariable(const QString& name, const Variant& value) {
  if (Entry* e = Find(name)) {
    e->value = value;
    return;
  }
  auto entry = std::make_unique<Entry>(Entry{name, VariableKey(name), value});
  Entry* raw = entry.get();
  if (sorted_)
    entries_.insert(entries_.begin() + SortedPosition(name), std::move(entry));
  else
    entries_.push_back(std::move(entry));
  index_.insert(raw->key, raw);
}

Variant TjqVariables::GetVariable(const QString& name) const {
  const Entry* e = Find(name);
  return e ? e->value : Variant::Null();
}

void TjqVariables::SetValue(int index, const Variant& value) {
  if (index >= 0 && index < Count()) entries_[index]->value = value;
}

Variant TjqVariables::GetValue(int index) const {
  if (index >= 0 && index < Count()) return entries_[index]->value;
  return Variant(0);
}

int TjqVariables::IndexOf(const QString& name) const {
  const Entry* e = Find(name);
  if (!e) return -1;
  for (int i = 0; i < Count(); ++i)
    if (entries_[i].get() == e) return i;
  return -1;
}

void TjqVariables::Insert(int position, const QString& name) {
  if (sorted_) {
    SetVariable(name, Variant(0));
    return;
  }
  const int count = Find(name) ? Count() : Count() + 1;
  if (position < 0 || position >= count)
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(position));
  SetVariable(name, Variant(0));
  const int from = IndexOf(name);
  auto entry = std::move(entries_[from]);
  entries_.erase(entries_.begin() + from);
  entries_.insert(entries_.begin() + position, std::move(entry));
  Reindex();
}

QString TjqVariables::GetName(int index) const {
  return index >= 0 && index < Count() ? entries_[index]->name : QString();
}

void TjqVariables::SetName(int index, const QString& name) {
  if (sorted_ || index < 0 || index >= Count()) return;
  entries_[index]->name = name;
  entries_[index]->key = VariableKey(name);
  Reindex();
}

void TjqVariables::SetNames(const QStringList& names) {
  if (sorted_) return;
  const int n = std::min(Count(), int(names.size()));
  for (int i = 0; i < n; ++i) {
    entries_[i]->name = names[i];
    entries_[i]->key = VariableKey(names[i]);
  }
  Reindex();
}

void TjqVariables::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  entries_.erase(entries_.begin() + index);
  Reindex();
}

void TjqVariables::DeleteWhere(const std::function<bool(int index)>& drop) {
  std::vector<std::unique_ptr<Entry>> kept;
  kept.reserve(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!drop(static_cast<int>(i))) kept.push_back(std::move(entries_[i]));
  if (kept.size() == entries_.size()) {
    entries_ = std::move(kept);
    return;
  }
  entries_ = std::move(kept);
  Reindex();
}

void TjqVariables::SetSorted(bool flag) {
  if (flag == sorted_) return;
  sorted_ = flag;
  if (sorted_) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) {
                       return AnsiCompareText(a->name, b->name) < 0;
                     });
    Reindex();
  }
}

// ---------------------------------------------------------------------------------------------
// Scanning routines

int jqOperatorPriority(QChar code) {
  switch (code.unicode()) {
    case '*':
    case '/':
    case opAnd:
    case opOr:
    case opNot:
    case opMod:
      return 1;
    case '+':
    case '-':
    case opUnaryMinus:
    case opUnaryPlus:
      return 2;
    case '<':
    case '=':
    case '>':
    case opNotEqual:
    case opGreaterEqual:
    case opLessEqual:
      return 3;
    case ')':
      return 4;
    case '(':
      return 5;
    default:
      return 0;
  }
}

QString jqGetBracketedText(const QString& text, int& start, int& finish) {
  if (At(text, start) != QLatin1Char('[')) {
    finish = start;
    return QString();
  }
  const int n = static_cast<int>(text.size());
  int depth = 0;
  bool inSingle = false;
  bool inDouble = false;
  for (int i = start; i <= n; ++i) {
    const QChar c = text.at(i - 1);
    if (c == QLatin1Char('"')) {
      if (!inSingle) inDouble = !inDouble;
    } else if (c == QLatin1Char('\'')) {
      if (!inDouble) inSingle = !inSingle;
    } else if (!inSingle && !inDouble) {
      if (c == QLatin1Char('[')) {
        if (depth == 0) start = i;
        ++depth;
      } else if (c == QLatin1Char(']')) {
        if (--depth == 0) {
          finish = i;
          return Mid(text, start + 1, finish - start - 1);
        }
      }
    }
  }
  finish = n;
  return Mid(text, start + 1, finish - start - 1);
}

QString TjqParser::GetIdentifier(const QString& text, int& position) {
  const int n = static_cast<int>(text.size());
  if (position < 1) position = 1;
  while (position <= n && text.at(position - 1).unicode() <= 32) ++position;
  const int start = position;
  bool insideQuotes = false;
  while (position <= n) {
    const QChar c = text.at(position - 1);
    if (c == QLatin1Char('"'))
      insideQuotes = !insideQuotes;
    else if (!insideQuotes && IsIdentifierDelimiter(c))
      break;
    ++position;
  }
  return Mid(text, start, position - start);
}

QString TjqParser::GetString(const QString& text, int& position) {
  const int n = static_cast<int>(text.size());
  if (position < 1) position = 1;
  const int start = position;
  int i = position + 1;
  while (i <= n) {
    if (text.at(i - 1) == QLatin1Char('\'')) {
      if (At(text, i + 1) == QLatin1Char('\'')) {
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    ++i;
  }
  if (i > n + 1) i = n + 1;
  position = i;
  return Mid(text, start, i - start);
}

void TjqParser::GetArguments(const QString& text, int& position, QString& arg1, QString& arg2,
                             QString& arg3) {
  arg1.clear();
  arg2.clear();
  arg3.clear();
  const int n = static_cast<int>(text.size());
  int i = std::max(position, 1) + 1;
  int depth = 1;
  bool inQuote = false;
  int segmentStart = i;
  int commas = 0;
  while (i <= n) {
    const QChar c = text.at(i - 1);
    if (c == QLatin1Char('\'')) {
      inQuote = !inQuote;
    } else if (!inQuote) {
      if (c == QLatin1Char('(')) {
        ++depth;
      } else if (c == QLatin1Char(')')) {
        if (--depth == 0) {
          const QString last = Mid(text, segmentStart, i - segmentStart);
          if (commas == 0)
            arg1 = last;
          else if (commas == 1)
            arg2 = last;
          else if (commas == 2)
            arg3 = last;
          // With four or more arguments the last one is dropped.
          position = i + 1;
          return;
        }
      } else if (c == QLatin1Char(',') && depth == 1) {
        const QString segment = Mid(text, segmentStart, i - segmentStart);
        if (commas == 0)
          arg1 = segment;
        else
          arg2 = segment;
        ++commas;
        segmentStart = i + 1;
      }
    }
    ++i;
  }
  throw EParserError(QStringLiteral("В выражении не хватает закрывающей скобки «)»"));
}

// ---------------------------------------------------------------------------------------------
// Conversion to postfix

QString TjqParser::ToPostfix(const QString& expression) const {
  const QString& s = expression;
  const int n = static_cast<int>(s.size());
  {
    // Quotes as the argument reader sees them.
    int open = 0;
    bool inQuote = false;
    for (const QChar c : s) {
      if (c == QLatin1Char('\'')) {
        inQuote = !inQuote;
      } else if (!inQuote && c == QLatin1Char('(')) {
        if (++open > kMaxBracketNesting)
          throw EParserError(kExpressionTooDeep);
      } else if (!inQuote && c == QLatin1Char(')') && open > 0) {
        --open;
      }
    }
  }
  QString out;
  out.reserve(n + 8);
  std::vector<char16_t> stack;  // top at the back
  bool operandRead = false;

  auto placeOperator = [&](char16_t code) {
    if (!IsPrefixOperator(code)) {
      const int priority = jqOperatorPriority(QChar(code));
      while (!stack.empty() && priority >= jqOperatorPriority(QChar(stack.back()))) {
        out += QChar(stack.back());
        stack.pop_back();
      }
    }
    stack.push_back(code);
  };

  int i = 1;
  while (i <= n) {
    const char16_t c = s.at(i - 1).unicode();
    switch (c) {
      case '\r':
      case ' ':
        ++i;
        continue;
      case '(':
        stack.push_back(u'(');
        operandRead = false;
        ++i;
        continue;
      case ')': {
        auto open = std::find(stack.rbegin(), stack.rend(), u'(');
        if (open != stack.rend()) {
          while (stack.back() != u'(') {
            out += QChar(stack.back());
            stack.pop_back();
          }
          stack.pop_back();
        }
        ++i;
        continue;
      }
      case ';':
        i = n + 1;
        continue;
      case '*':
      case '+':
      case '-':
      case '/':
      case '<':
      case '=':
      case '>': {
        char16_t code = c;
        const QChar next = At(s, i + 1);
        if (c == '<' && next == QLatin1Char('>')) {
          code = opNotEqual;
          ++i;
        } else if (c == '>' && next == QLatin1Char('=')) {
          code = opGreaterEqual;
          ++i;
        } else if (c == '<' && next == QLatin1Char('=')) {
          code = opLessEqual;
          ++i;
        } else if (c == '-' && !operandRead) {
          code = opUnaryMinus;
        } else if (c == '+' && !operandRead) {
          code = opUnaryPlus;
        }
        ++i;
        placeOperator(code);
        operandRead = false;
        continue;
      }
      default:
        break;
    }

    const Operand op = ScanOperand(s, i);
    if (StartsNumber(op.text)) {
      out += op.text;
      out += QLatin1Char(' ');
      operandRead = true;
      continue;
    }
    if (op.kind == Operand::Name && !op.indexed && !op.percent) {
      if (const int code = KeywordCode(AnsiUpperCase(op.text))) {
        placeOperator(static_cast<char16_t>(code));
        operandRead = false;
        continue;
      }
    }
    if (At(s, i) == QLatin1Char('(')) {
      const int callStart = i;
      QString a1, a2, a3;
      GetArguments(s, i, a1, a2, a3);
      out += op.text;
      out += Mid(s, callStart, i - callStart);
    } else {
      out += op.text;
      out += QLatin1Char(' ');
    }
    operandRead = true;
  }
  while (!stack.empty()) {
    out += QChar(stack.back());
    stack.pop_back();
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Evaluation of postfix texts

struct TjqParser::Program {
  enum Kind : quint8 {
    Const,     // value
    Name,      // OnGetValue(text)
    Call,      // OnFunction(text, p1, p2, p3)
    If,        // a1 chooses a2 or a3
    CopyCall,  // Copy(a1, a2, a3)
    StrToDateCall,
    StrToTimeCall,
    Binary,  // op
    Unary,   // op
    Fail,    // raise: EConvertError when convertError, else EParserError with text
  };
  struct Instr {
    Kind kind = Const;
    char16_t op = 0;
    bool convertError = false;
    QString text;
    Variant value;
    Variant p1, p2, p3;  // argument texts of a call
  };
  std::vector<Instr> code;
  int maxDepth = 1;
};

namespace {

using Program = TjqParser::Program;

std::shared_ptr<const Program> CompilePostfix(const QString& s) {
  auto program = std::make_shared<Program>();
  const int n = static_cast<int>(s.size());
  const QChar decimalSeparator = DefaultFormatSettings().DecimalSeparator;
  int depth = 0;
  bool failed = false;

  auto fail = [&](const QString& message, bool convertError) {
    Program::Instr in;
    in.kind = Program::Fail;
    in.text = message;
    in.convertError = convertError;
    program->code.push_back(std::move(in));
    failed = true;
  };
  auto push = [&](Program::Instr&& in) {
    program->code.push_back(std::move(in));
    program->maxDepth = std::max(program->maxDepth, ++depth);
  };

  int i = 1;
  while (i <= n && !failed) {
    const char16_t c = s.at(i - 1).unicode();
    if (c == ' ' || c == opUnaryPlus) {
      ++i;
      continue;
    }
    if (IsBinaryOperator(c) || IsUnaryOperator(c)) {
      const bool binary = IsBinaryOperator(c);
      if (depth < (binary ? 2 : 1)) {
        fail(QStringLiteral("В выражении не хватает операнда"), false);
        break;
      }
      Program::Instr in;
      in.kind = binary ? Program::Binary : Program::Unary;
      in.op = c;
      program->code.push_back(std::move(in));
      if (binary) --depth;
      ++i;
      continue;
    }

    const int start = i;
    const Operand op = ScanOperand(s, i);
    const bool call = At(s, i) == QLatin1Char('(') && !StartsNumber(op.text);
    if (i == start && !call) {
      ++i;  // a character that starts nothing, such as a stray ")"
      continue;
    }
    if (op.text.isEmpty() && !call) continue;  // only skipped control characters

    Program::Instr in;
    if (StartsNumber(op.text)) {
      try {
        in.value = Variant(StrToFloat(NumberText(op.text, decimalSeparator)));
      } catch (const EConvertError& e) {
        fail(e.Message(), true);
        break;
      }
      push(std::move(in));
    } else if (call) {
      QString a1, a2, a3;
      try {
        TjqParser::GetArguments(s, i, a1, a2, a3);
      } catch (const EParserError& e) {
        fail(e.Message(), false);
        break;
      }
      in.text = AnsiUpperCase(op.text);
      if (in.text == QLatin1String("IF"))
        in.kind = Program::If;
      else if (in.text == QLatin1String("COPY"))
        in.kind = Program::CopyCall;
      else if (in.text == QLatin1String("STRTODATE"))
        in.kind = Program::StrToDateCall;
      else if (in.text == QLatin1String("STRTOTIME"))
        in.kind = Program::StrToTimeCall;
      else
        in.kind = Program::Call;
      in.p1 = Variant(a1);
      in.p2 = Variant(a2);
      in.p3 = Variant(a3);
      push(std::move(in));
    } else if (op.percent) {
      in.kind = Program::Name;
      in.text = AnsiUpperCase(op.text);
      push(std::move(in));
    } else if (op.kind == Operand::Literal) {
      // Strip the outer quotes (an unterminated literal has none at its end), then undouble.
      QString body = Mid(op.text, 2, static_cast<int>(op.text.size()) - 2);
      body.replace(QStringLiteral("''"), QStringLiteral("'"));
      in.value = Variant(body);
      push(std::move(in));
    } else if (op.kind == Operand::Bracket) {
      in.kind = Program::Name;
      in.text = op.bracket;  // as written: data set and field names keep their case
      push(std::move(in));
    } else if (op.indexed) {
      in.kind = Program::Call;
      in.text = QStringLiteral("GETARRAY");
      in.p1 = Variant(op.name);
      in.p2 = Variant(op.bracket);
      in.p3 = Variant(QString());
      push(std::move(in));
    } else {
      const QString upper = AnsiUpperCase(op.text);
      if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
        in.value = Variant(upper == QLatin1String("TRUE"));
      } else {
        in.kind = Program::Name;
        in.text = upper;
      }
      push(std::move(in));
    }
  }
  return program;
}

Variant BinaryOperation(char16_t op, const Variant& a, const Variant& b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      if (b == Variant(0)) return Variant(0);
      return a / b;
    case opMod:
      return VarMod(a, b);
    case opAnd:
      return VarAnd(a, b);
    case opOr:
      return VarOr(a, b);
    case '<':
      return Variant(a < b ? 1 : 0);
    case '=':
      return Variant(a == b ? 1 : 0);
    case '>':
      return Variant(a > b ? 1 : 0);
    case opLessEqual:
      return Variant(a <= b ? 1 : 0);
    case opGreaterEqual:
      return Variant(a >= b ? 1 : 0);
    case opNotEqual:
      return Variant(a != b ? 1 : 0);
    default:
      return Variant(0);
  }
}

Variant UnaryOperation(char16_t op, const Variant& a) {
  switch (op) {
    case opUnaryMinus:
      return -a;
    case opNot:
      return Variant(a == Variant(0) ? 1 : 0);
    case opStr:
      return Variant(VarToStr(a));
    case opRound:
      return Variant(std::nearbyint(a.AsDouble()));
    case opInt: {
      const double x = SnapToInteger(a.AsDouble());
      return Variant(std::trunc(x));
    }
    case opFrac: {
      const double x = SnapToInteger(a.AsDouble());
      return Variant(x - std::trunc(x));
    }
    default:
      return a;
  }
}

}  // namespace

TjqParser::TjqParser() = default;
TjqParser::~TjqParser() = default;

void TjqParser::ClearCache() {
  expressionCache_.clear();
  postfixCache_.clear();
}

std::shared_ptr<const TjqParser::Program> TjqParser::Compiled(const QString& postfix) {
  auto it = postfixCache_.constFind(postfix);
  if (it != postfixCache_.constEnd()) return it.value();
  auto program = CompilePostfix(postfix);
  if (postfixCache_.size() >= kCacheLimit) postfixCache_.clear();
  postfixCache_.insert(postfix, program);
  return program;
}

Variant TjqParser::Evaluate(const QString& expression) {
  std::shared_ptr<const Program> program;
  auto it = expressionCache_.constFind(expression);
  if (it != expressionCache_.constEnd()) {
    program = it.value();
  } else {
    program = CompilePostfix(ToPostfix(expression));
    if (expressionCache_.size() >= kCacheLimit) expressionCache_.clear();
    expressionCache_.insert(expression, program);
  }
  return Run(*program);
}

Variant TjqParser::EvalPostfix(const QString& postfix) {
  const std::shared_ptr<const Program> program = Compiled(postfix);
  return Run(*program);
}

Variant TjqParser::EvalPostfix(const QString& postfix, Variant* target,
                               const QString& targetName) {
  const std::shared_ptr<const Program> program = Compiled(postfix);
  return Run(*program, target, targetName);
}

namespace {

// Whether text names name as a whole word (letter case ignored).
bool Mentions(const QString& text, const QString& name) {
  const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
  for (qsizetype at = text.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(name, at + 1, Qt::CaseInsensitive)) {
    const qsizetype after = at + name.size();
    if ((at == 0 || !wordChar(text.at(at - 1))) &&
        (after >= text.size() || !wordChar(text.at(after))))
      return true;
  }
  return false;
}

// Whether an instruction may read the variable named name: by name, or through an argument
// text that mentions it. Callbacks that read it by other ways are not known.
bool MayRead(const Program::Instr& in, const QString& name) {
  const auto mentions = [&name](const QString& text) { return Mentions(text, name); };
  const auto mentionsValue = [&](const Variant& v) {
    return VarIsStr(v) && mentions(v.AsString());
  };
  switch (in.kind) {
    case Program::Const:
    case Program::Binary:
    case Program::Unary:
    case Program::Fail:
      return false;
    default:
      return mentions(in.text) || mentionsValue(in.p1) || mentionsValue(in.p2) ||
             mentionsValue(in.p3);
  }
}

// Whether both are the same non-empty text held once (a copy not changed since).
bool SharesText(const Variant& a, const Variant& b) {
  if (!VarIsStr(a) || !VarIsStr(b)) return false;
  const QString text = a.AsString();
  return !text.isEmpty() && text.isSharedWith(b.AsString());
}

}  // namespace

TjqParser::Nesting::Nesting(TjqParser& parser) : parser_(parser) {
  if (parser_.depth_ >= kMaxEvalNesting)
    throw EParserError(kExpressionTooDeep);
  ++parser_.depth_;
}

Variant TjqParser::Run(const Program& program, Variant* target, const QString& targetName) {
  const Nesting nesting(*this);

  constexpr int kInlineSlots = 16;
  Variant inlineStack[kInlineSlots];
  std::vector<Variant> heapStack;
  Variant* stack = inlineStack;
  if (program.maxDepth > kInlineSlots) {
    heapStack.resize(program.maxDepth);
    stack = heapStack.data();
  }
  stack[0] = Variant(0);
  int sp = 0;

  // The assignment's text, once taken out of target into stack[0]; its length when taken.
  Variant* taken = nullptr;
  qsizetype takenLength = 0;
  const auto giveBack = [&] {
    *taken = Variant(stack[0].AsString().left(takenLength));
    taken = nullptr;
  };
  const auto nothingReads = [&](std::size_t from) {
    for (std::size_t k = from; k < program.code.size(); ++k)
      if (MayRead(program.code[k], targetName)) return false;
    return true;
  };
  try {
  for (std::size_t pc = 0; pc < program.code.size(); ++pc) {
    const Program::Instr& in = program.code[pc];
    // While taken, stack[0] holds the text with only texts appended since; anything else
    // done to it first gives the text back.
    if (taken && ((in.kind == Program::Unary && sp == 1) ||
                  (in.kind == Program::Binary && sp == 2 &&
                   (in.op != '+' || !VarIsStr(stack[0]) || !VarIsStr(stack[1])))))
      giveBack();
    switch (in.kind) {
      case Program::Const:
        stack[sp++] = in.value;
        break;
      case Program::Name: {
        Variant value = Variant::Null();
        if (OnGetValue) OnGetValue(in.text, value);
        stack[sp++] = std::move(value);
        break;
      }
      case Program::Call: {
        Variant value = Variant::Null();
        if (OnFunction) OnFunction(in.text, in.p1, in.p2, in.p3, value);
        stack[sp++] = std::move(value);
        break;
      }
      case Program::If: {
        const double condition = StrToFloat(VarToStr(Evaluate(in.p1.AsString())));
        stack[sp++] = Evaluate(std::trunc(condition) != 0 ? in.p2.AsString() : in.p3.AsString());
        break;
      }
      case Program::CopyCall: {
        const QString text = VarToStr(Evaluate(in.p1.AsString()));
        const int index = StrToInt(VarToStr(Evaluate(in.p2.AsString())));
        const int count = StrToInt(VarToStr(Evaluate(in.p3.AsString())));
        stack[sp++] = Variant(Copy(text, index, count));
        break;
      }
      case Program::StrToDateCall:
        stack[sp++] = Variant::FromDate(StrToDate(VarToStr(Evaluate(in.p1.AsString()))));
        break;
      case Program::StrToTimeCall:
        stack[sp++] = Variant::FromDate(StrToTime(VarToStr(Evaluate(in.p1.AsString()))));
        break;
      case Program::Binary:
        if (in.op == '+') {
          if (!taken && target && sp == 2 && VarIsStr(stack[1]) && SharesText(stack[0], *target) &&
              nothingReads(pc + 1)) {
            taken = target;
            takenLength = stack[0].AsString().size();
            target->Clear();
          }
          stack[sp - 2] += stack[sp - 1];
        } else {
          stack[sp - 2] = BinaryOperation(in.op, stack[sp - 2], stack[sp - 1]);
        }
        --sp;
        break;
      case Program::Unary:
        stack[sp - 1] = UnaryOperation(in.op, stack[sp - 1]);
        break;
      case Program::Fail:
        if (in.convertError) throw EConvertError(in.text);
        throw EParserError(in.text);
    }
  }
  } catch (...) {
    if (taken) giveBack();
    throw;
  }
  return std::move(stack[0]);
}

// ---------------------------------------------------------------------------------------------
// TjqFunctionSplitter

TjqFunctionSplitter::TjqFunctionSplitter(TStrings* matchFuncs, TStrings* splitTo,
                                         TjqVariables* variables)
    : matchFuncs_(matchFuncs), splitTo_(splitTo), variables_(variables) {}

TjqFunctionSplitter::~TjqFunctionSplitter() = default;

void TjqFunctionSplitter::Split(const QString& expression) {
  expanding_.clear();
  SplitText(expression, 0);
}

void TjqFunctionSplitter::SplitText(const QString& expression, int depth) {
  if (depth > kMaxSplitDepth) return;
  const QString s = Trim(expression);
  const int n = static_cast<int>(s.size());
  if (n == 0 || s.at(0) == QLatin1Char('\'')) return;

  // A variable's value is split in its place; a value that leads back to the variable itself
  // would never end, so such a name is not expanded again.
  auto expandVariable = [&](const QString& name) -> bool {
    if (!variables_) return false;
    const Variant* value = variables_->FindVariable(name);
    if (!value) return false;
    const QString key = AnsiUpperCase(name);
    if (std::find(expanding_.begin(), expanding_.end(), key) == expanding_.end()) {
      expanding_.push_back(key);
      SplitText(VarToStr(*value), depth + 1);
      expanding_.pop_back();
    }
    return true;
  };

  // Bracket groups are split wherever they stand, not only when the text begins with one, so
  // that "[Tax] + SUM([Amount])" finds its call too.
  int i = 1;
  while (i <= n) {
    if (At(s, i) == QLatin1Char('[')) {
      int start = i;
      int finish = i;
      const QString group = jqGetBracketedText(s, start, finish);
      if (!expandVariable(group)) SplitText(group, depth + 1);
      i = finish + 1;
      continue;
    }
    const QString name = TjqParser::GetIdentifier(s, i);
    const QChar next = At(s, i);
    if (next == QLatin1Char('(')) {
      const int nameStart = i - static_cast<int>(name.size());
      QString a1, a2, a3;
      TjqParser::GetArguments(s, i, a1, a2, a3);
      SplitText(a1, depth + 1);
      SplitText(a2, depth + 1);
      SplitText(a3, depth + 1);
      if (matchFuncs_ && splitTo_ && !name.isEmpty() && matchFuncs_->IndexOf(name) >= 0)
        splitTo_->Add(Mid(s, nameStart, i - nameStart));
      continue;
    }
    if (!name.isEmpty() && expandVariable(name)) continue;
    if (next == QLatin1Char('[')) continue;
    // Blanks and operators between names are stepped over.
    if (IsIdentifierDelimiter(next) && next != QLatin1Char(')')) {
      ++i;
      continue;
    }
    if (name.isEmpty()) return;
  }
}

}  // namespace quarnel
