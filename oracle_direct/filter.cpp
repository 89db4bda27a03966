#include "oracle_direct/filter.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rtl/depth_guard.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"

namespace quarnel::oradirect {

namespace {

[[noreturn]] void Fail(const QString& message) { throw EExpression(message); }
[[noreturn]] void Internal(int code) { Fail(QString("Internal parser error. Code %1").arg(code)); }

const char* const kOperatorWords[] = {"NOT", "*",  "/",   "DIV", "MOD", "AND", "SHL", "SHR", "+",
                                      "-",   "OR", "XOR", "=",   "<>",  "<",   ">",   "<=",  ">="};

TExprKind ResultKind(TExprOperator op, TExprKind operand) {
  const bool comparison = op >= opEq;
  bool ok = false;
  TExprKind result = operand;
  switch (operand) {
    case ekDate:
      ok = op == opPlus || op == opMinus || comparison;
      break;
    case ekString:
      ok = op == opPlus || comparison;
      break;
    case ekFloat:
      ok = op == opMult || op == opDivide || op == opPlus || op == opMinus || comparison;
      break;
    case ekInteger:
      ok = true;
      if (op == opDivide) result = ekFloat;
      break;
    case ekBoolean:
      ok = op == opNot || op == opAnd || op == opOr || op == opXor || op == opEq || op == opNEQ;
      break;
  }
  if (!ok)
    Fail(QString("Operator %1 incompatible with %2")
             .arg(ExprOperatorName(op), ExprKindName(operand)));
  return comparison ? ekBoolean : result;
}

QString FormatDate(double value) {
  return FormatDateTime(
      value != std::floor(value) ? QStringLiteral("ddddd tt") : QStringLiteral("ddddd"), value);
}

QString AsciiCase(QString text, bool upper) {
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (upper && u >= 'a' && u <= 'z') c = QChar(u - 32);
    if (!upper && u >= 'A' && u <= 'Z') c = QChar(u + 32);
  }
  return text;
}

bool IsNumberKind(TExprKind kind) {
  return kind == ekFloat || kind == ekInteger || kind == ekBoolean;
}

}  // namespace

QString ExprKindName(TExprKind kind) {
  static const char* const kNames[] = {"Date", "String", "Float", "Integer", "Boolean"};
  return QString::fromLatin1(kNames[kind]);
}

QString ExprOperatorName(TExprOperator op) {
  static const char* const kNames[] = {"opNot", "opMult", "opDivide", "opDiv",   "opMod", "opAnd",
                                       "opShl", "opShr",  "opPlus",   "opMinus", "opOr",  "opXor",
                                       "opEq",  "opNEQ",  "opLT",     "opGT",    "opLTE", "opGTE"};
  return QString::fromLatin1(kNames[op]);
}

double TExpression::AsDate() {
  switch (ExprKind()) {
    case ekString:
      return StrToDateTime(AsString());
    case ekFloat:
      return AsFloat();
    case ekInteger:
      return AsInteger();
    default:
      Fail(QString("Cannot read %1 as Date").arg(ExprKindName(ExprKind())));
  }
}

QString TExpression::AsString() {
  switch (ExprKind()) {
    case ekDate:
      return FormatDate(AsDate());
    case ekFloat:
      return FloatToStr(AsFloat());
    case ekInteger:
      return QString::number(AsInteger());
    case ekBoolean:
      return AsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    default:
      Fail(QString("Cannot read %1 as String").arg(ExprKindName(ExprKind())));
  }
}

double TExpression::AsFloat() {
  switch (ExprKind()) {
    case ekDate:
      return AsDate();
    case ekInteger:
    case ekBoolean:
      return AsInteger();
    default:
      Fail(QString("Cannot read %1 as Float").arg(ExprKindName(ExprKind())));
  }
}

int TExpression::AsInteger() {
  switch (ExprKind()) {
    case ekDate:
      return static_cast<int>(std::trunc(AsDate()));
    case ekBoolean:
      return AsBoolean() ? 1 : 0;
    default:
      Fail(QString("Cannot read %1 as integer").arg(ExprKindName(ExprKind())));
  }
}

bool TExpression::AsBoolean() {
  Fail(QString("Cannot read %1 as boolean").arg(ExprKindName(ExprKind())));
}

TUnaryOp::TUnaryOp(TExprOperator op, TExpressionPtr operand)
    : Operand_(std::move(operand)), Operator_(op) {
  if (op != opNot && op != opPlus && op != opMinus)
    Fail(ExprOperatorName(op) + " is not simple unary operator");
  OperandKind_ = Operand_->ExprKind();
  // A sign over a date has no value: refuse it rather than guess one.
  if (OperandKind_ == ekDate)
    Fail(QString("Operator %1 incompatible with %2")
             .arg(ExprOperatorName(op), ExprKindName(ekDate)));
  Kind_ = ResultKind(op, OperandKind_);
}

double TUnaryOp::AsFloat() {
  if (Operator_ == opPlus) return Operand_->AsFloat();
  if (Operator_ == opMinus) return -Operand_->AsFloat();
  return TExpression::AsFloat();
}

int TUnaryOp::AsInteger() {
  if (Operator_ == opPlus) return Operand_->AsInteger();
  if (Operator_ == opMinus) return -Operand_->AsInteger();
  if (OperandKind_ == ekInteger) return ~Operand_->AsInteger();
  if (OperandKind_ == ekBoolean) return AsBoolean() ? 1 : 0;
  Internal(6);
}

bool TUnaryOp::AsBoolean() {
  if (Operator_ == opNot) return !Operand_->AsBoolean();
  return TExpression::AsBoolean();
}

TBinaryOp::TBinaryOp(TExprOperator op, TExpressionPtr left, TExpressionPtr right)
    : Left_(std::move(left)), Right_(std::move(right)), Operator_(op) {
  if (op < opMult || op > opXor) Fail(ExprOperatorName(op) + " is not a simple binary operator");
  OperandKind_ = std::min(Left_->ExprKind(), Right_->ExprKind());
  Kind_ = ResultKind(op, OperandKind_);
}

double TBinaryOp::AsDate() {
  if (Kind_ != ekDate) return TExpression::AsDate();
  if (Operator_ == opPlus) return Left_->AsDate() + Right_->AsDate();
  if (Operator_ == opMinus) return Left_->AsDate() - Right_->AsDate();
  Internal(14);
}

QString TBinaryOp::AsString() {
  if (Kind_ != ekString) return TExpression::AsString();
  if (Operator_ == opPlus) return Left_->AsString() + Right_->AsString();
  Internal(10);
}

double TBinaryOp::AsFloat() {
  if (Kind_ == ekString) return 0;
  if (Kind_ != ekFloat) return TExpression::AsFloat();
  const double a = Left_->AsFloat(), b = Right_->AsFloat();
  switch (Operator_) {
    case opMult:
      return a * b;
    case opDivide:
      if (b == 0) throw EZeroDivide(QStringLiteral("Floating point division by zero"));
      return a / b;
    case opPlus:
      return a + b;
    case opMinus:
      return a - b;
    default:
      Internal(11);
  }
}

int TBinaryOp::AsInteger() {
  if (Kind_ == ekDate || Kind_ == ekString || Kind_ == ekFloat) return 0;
  if (Kind_ != ekInteger) return TExpression::AsInteger();
  const int a = Left_->AsInteger(), b = Right_->AsInteger();
  switch (Operator_) {
    case opMult:
      return static_cast<int>(static_cast<qint64>(a) * b);
    case opDiv:
    case opMod:
      if (b == 0) throw EDivByZero(QStringLiteral("Division by zero"));
      if (a == std::numeric_limits<int>::min() && b == -1) return Operator_ == opDiv ? a : 0;
      return Operator_ == opDiv ? a / b : a % b;
    case opAnd:
      return a & b;
    case opOr:
      return a | b;
    case opXor:
      return a ^ b;
    case opShl:
      return static_cast<int>(static_cast<quint32>(a) << (b & 31));
    case opShr:
      return static_cast<int>(static_cast<quint32>(a) >> (b & 31));
    case opPlus:
      return static_cast<int>(static_cast<qint64>(a) + b);
    case opMinus:
      return static_cast<int>(static_cast<qint64>(a) - b);
    default:
      Internal(12);
  }
}

bool TBinaryOp::AsBoolean() {
  if (Kind_ != ekBoolean) return TExpression::AsBoolean();
  switch (Operator_) {
    case opAnd:
      return Left_->AsBoolean() && Right_->AsBoolean();
    case opOr:
      return Left_->AsBoolean() || Right_->AsBoolean();
    case opXor: {
      const bool a = Left_->AsBoolean();
      return a != Right_->AsBoolean();
    }
    default:
      Internal(13);
  }
}

TRelationalOp::TRelationalOp(TExprOperator op, TExpressionPtr left, TExpressionPtr right)
    : Left_(std::move(left)), Right_(std::move(right)), Operator_(op) {
  if (op < opEq || op > opGTE) Fail(ExprOperatorName(op) + " is not relational operator");
}

bool TRelationalOp::AsBoolean() {
  const bool leftNull = Left_->IsNull(), rightNull = Right_->IsNull();
  if (leftNull || rightNull) {
    if (Operator_ == opEq) return leftNull && rightNull;
    if (Operator_ == opNEQ) return !(leftNull && rightNull);
    return false;
  }
  auto order = [this](auto a, auto b) {
    switch (Operator_) {
      case opEq:
        return a == b;
      case opNEQ:
        return a != b;
      case opLT:
        return a < b;
      case opGT:
        return a > b;
      case opLTE:
        return a <= b;
      default:
        return a >= b;
    }
  };
  switch (std::min(Left_->ExprKind(), Right_->ExprKind())) {
    case ekDate:
      return order(Left_->AsDate(), Right_->AsDate());
    case ekFloat:
      return order(Left_->AsFloat(), Right_->AsFloat());
    case ekInteger:
      return order(Left_->AsInteger(), Right_->AsInteger());
    case ekString: {
      QString a = Left_->AsString(), b = Right_->AsString();
      if (CaseInsensitive) {
        a = AnsiUpperCase(a);
        b = AnsiUpperCase(b);
      }
      if (PartialCompare && (Operator_ == opEq || Operator_ == opNEQ))
        return WildcardMatch(a, b) == (Operator_ == opEq);
      return order(a.toUtf8(), b.toUtf8());
    }
    case ekBoolean:
      if (Operator_ != opEq && Operator_ != opNEQ)
        Fail(QString("cannot apply %1 to boolean operands").arg(ExprOperatorName(Operator_)));
      return order(Left_->AsBoolean(), Right_->AsBoolean());
  }
  return false;
}

void TMathExpression::CheckParameters() {
  if (Function_ == 9) return;
  const int wanted = Function_ == 13 ? 2 : 1;
  bool ok = ParameterCount() == wanted;
  for (int i = 0; ok && i < wanted; ++i) ok = IsNumberKind(Param(i)->ExprKind());
  if (!ok) Fail("Invalid parameter to " + Word_);
}

double TMathExpression::AsFloat() {
  CheckParameters();
  if (Function_ == 9) return 3.141592653589793;
  const double x = Param(0)->AsFloat();
  switch (Function_) {
    case 0:
      return std::trunc(x);
    case 1:
      return std::nearbyint(x);
    case 2:
      return std::fabs(x);
    case 3:
      return std::atan(x);
    case 4:
      return std::cos(x);
    case 5:
      return std::exp(x);
    case 6:
      return x - std::trunc(x);
    case 7:
      return std::trunc(x);
    case 8:
      if (x <= 0) throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
      return std::log(x);
    case 10:
      return std::sin(x);
    case 11:
      return x * x;
    case 12:
      if (x < 0) throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
      return std::sqrt(x);
    default: {
      const double y = Param(1)->AsFloat();
      if (x <= 0) throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
      return std::exp(y * std::log(x));
    }
  }
}

int TMathExpression::AsInteger() {
  if (Function_ == 2) {
    CheckParameters();
    return std::abs(Param(0)->AsInteger());
  }
  if (Function_ > 1) return TExpression::AsInteger();
  const double value = AsFloat();
  if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()))
    throw EIntOverflow(QStringLiteral("Integer overflow"));
  return static_cast<int>(value);
}

void TStringExpression::CheckParameters() {
  static const int kCounts[] = {1, 1, 3, 2, 1};
  bool ok = ParameterCount() == kCounts[Function_];
  for (int i = 0; ok && i < ParameterCount(); ++i) {
    const TExprKind kind = Param(i)->ExprKind();
    ok = Function_ == 2 && i > 0 ? kind == ekInteger || kind == ekBoolean : kind != ekDate;
  }
  if (!ok) Fail("Invalid parameter to " + Word_);
}

QString TStringExpression::AsString() {
  if (Function_ >= 3) return TExpression::AsString();
  CheckParameters();
  const QString text = Param(0)->AsString();
  if (Function_ == 0) return AsciiCase(text, true);
  if (Function_ == 1) return AsciiCase(text, false);
  const int start = std::max(Param(1)->AsInteger(), 1);
  const int count = Param(2)->AsInteger();
  if (count <= 0 || start > text.size()) return QString();
  return text.mid(start - 1, count);
}

int TStringExpression::AsInteger() {
  if (Function_ < 3) return TExpression::AsInteger();
  CheckParameters();
  if (Function_ == 4) return static_cast<int>(Param(0)->AsString().size());
  return static_cast<int>(Param(1)->AsString().indexOf(Param(0)->AsString())) + 1;
}

TExpression* TConditional::Branch() {
  if (ParameterCount() != 3 || Param(0)->ExprKind() != ekBoolean)
    Fail(QStringLiteral("Invalid parameters to If"));
  return Param(0)->AsBoolean() ? Param(1) : Param(2);
}

// Greedy matching that steps back to the last '*' on a mismatch: linear stack and no
// exponential search for patterns with many stars.
bool WildcardMatch(const QString& subject, const QString& pattern) {
  qsizetype s = 0, p = 0, star = -1, resume = 0;
  while (s < subject.size()) {
    if (p < pattern.size() && pattern[p] == QChar('*')) {
      star = p++;
      resume = s;
    } else if (p < pattern.size() && (pattern[p] == QChar('?') || pattern[p] == subject[s])) {
      ++s;
      ++p;
    } else if (star >= 0) {
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QChar('*')) ++p;
  return p == pattern.size();
}

namespace {

// Deeper filters are refused: the parser, the evaluation and the release of the tree all
// recurse once per level, and no real filter comes near this.
constexpr int kMaxFilterNesting = 1000;

class TParser {
 public:
  TParser(const QString& text, TFilterOptions options, const TFilterIdentifierEvent& resolver)
      : Text_(text), Resolver_(resolver) {
    CaseInsensitive_ = options.testFlag(foCaseInsensitive);
    PartialCompare_ = !options.testFlag(foNoPartialCompare);
  }

  TExpressionPtr Parse() {
    TExpressionPtr root = Expression();
    SkipBlanks();
    if (Pos_ < Text_.size()) {
      QString rest(Peek());
      if (IsWordStart(Peek())) rest = PeekWord();
      Fail(rest + " not appropriate");
    }
    return root;
  }

 private:
  QChar Peek(int ahead = 0) const {
    const qsizetype at = Pos_ + ahead;
    return at < Text_.size() ? Text_[at] : QChar(0);
  }
  void SkipBlanks() {
    while (Pos_ < Text_.size() && Text_[Pos_].unicode() >= 1 && Text_[Pos_].unicode() <= 32) ++Pos_;
  }
  bool AtEnd() const {
    const QChar c = Peek();
    return c.isNull() || c == QChar(')') || c == QChar(',');
  }
  static bool IsWordStart(QChar c) {
    return (c >= QChar('A') && c <= QChar('Z')) || (c >= QChar('a') && c <= QChar('z')) ||
           c == QChar('_');
  }
  static bool IsWordChar(QChar c) { return IsWordStart(c) || (c >= QChar('0') && c <= QChar('9')); }
  QString PeekWord() const {
    qsizetype end = Pos_;
    while (end < Text_.size() && IsWordChar(Text_[end])) ++end;
    return AsciiCase(Text_.mid(Pos_, end - Pos_), true);
  }
  QString ReadWord() {
    const QString word = PeekWord();
    Pos_ += word.size();
    return word;
  }
  static int OperatorWord(const QString& word) {
    for (int i = 0; i < 18; ++i)
      if (word == QLatin1String(kOperatorWords[i])) return i;
    return -1;
  }
  // The height of a node over its operands of heights a and b.
  [[noreturn]] static void TooDeep() { Fail(QStringLiteral("Expression nested too deeply")); }
  static int Grown(int a, int b = 0) {
    const int height = 1 + std::max(a, b);
    if (height > kMaxFilterNesting) TooDeep();
    return height;
  }

  template <typename T>
  T* Mark(T* node) {
    node->CaseInsensitive = CaseInsensitive_;
    node->PartialCompare = PartialCompare_;
    return node;
  }
  template <typename T, typename... A>
  TExpressionPtr Make(A&&... args) {
    return TExpressionPtr(Mark(new T(std::forward<A>(args)...)));
  }

  TExpressionPtr Expression() {
    SkipBlanks();
    Height_ = 0;
    if (AtEnd()) return nullptr;
    TExpressionPtr left = Simple();
    const int leftHeight = Height_;
    SkipBlanks();
    auto isRel = [](QChar c) { return c == QChar('<') || c == QChar('=') || c == QChar('>'); };
    if (!isRel(Peek())) return left;
    QString op(Peek());
    ++Pos_;
    if (isRel(Peek())) {
      op += Peek();
      ++Pos_;
    }
    const int index = OperatorWord(op);
    if (index < opEq) Fail(op + " not a valid operator");
    TExpressionPtr right = Simple();
    Height_ = Grown(leftHeight, Height_);
    SkipBlanks();
    if (!AtEnd()) Fail(QStringLiteral("Syntax error"));
    return Make<TRelationalOp>(static_cast<TExprOperator>(index), std::move(left),
                               std::move(right));
  }

  // Reads an operator word at a level boundary: its index when the level takes it, -1 when
  // the level ends here.
  int LevelWord(std::initializer_list<TExprOperator> taken) {
    const QString word = PeekWord();
    const int index = OperatorWord(word);
    if (index >= 0) {
      for (TExprOperator op : taken)
        if (op == index) {
          Pos_ += word.size();
          return index;
        }
      return -1;
    }
    if (word == "TRUE" || word == "FALSE") Fail(QStringLiteral("Boolean literal not allowed here"));
    Fail("Identifier " + word + " not allowed here");
  }

  TExpressionPtr Simple() {
    TExpressionPtr left = Term();
    int height = Height_;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return left;
      const QChar c = Peek();
      int op = -1;
      if (c == QChar('+') || c == QChar('-')) {
        op = c == QChar('+') ? opPlus : opMinus;
        ++Pos_;
      } else if (c == QChar('*') || c == QChar('/') || c == QChar('<') || c == QChar('=') ||
                 c == QChar('>')) {
        return left;
      } else if (IsWordStart(c)) {
        op = LevelWord({opOr, opXor});
        if (op < 0) return left;
      } else {
        Fail(QString("char %1 in input stream").arg(c));
      }
      TExpressionPtr right = Term();
      Height_ = height = Grown(height, Height_);
      left = Make<TBinaryOp>(static_cast<TExprOperator>(op), std::move(left), std::move(right));
    }
  }

  TExpressionPtr Term() {
    TExpressionPtr left = Factor();
    int height = Height_;
    for (;;) {
      SkipBlanks();
      if (AtEnd()) return left;
      const QChar c = Peek();
      int op = -1;
      if (c == QChar('*') || c == QChar('/')) {
        op = c == QChar('*') ? opMult : opDivide;
        ++Pos_;
      } else if (c == QChar('+') || c == QChar('-') || c == QChar('<') || c == QChar('=') ||
                 c == QChar('>')) {
        return left;
      } else if (IsWordStart(c)) {
        op = LevelWord({opDiv, opMod, opAnd, opShl, opShr});
        if (op < 0) return left;
      } else {
        Fail(QString("char %1 in input stream").arg(c));
      }
      TExpressionPtr right = Factor();
      Height_ = height = Grown(height, Height_);
      left = Make<TBinaryOp>(static_cast<TExprOperator>(op), std::move(left), std::move(right));
    }
  }

  TExpressionPtr Factor() {
    const TDepthGuard nesting(Nesting_, kMaxFilterNesting, TooDeep);
    SkipBlanks();
    Height_ = 1;
    const QChar c = Peek();
    if (c == QChar('+') || c == QChar('-')) {
      ++Pos_;
      TExpressionPtr operand = Factor();
      Height_ = Grown(Height_);
      return Make<TUnaryOp>(c == QChar('+') ? opPlus : opMinus, std::move(operand));
    }
    if (c == QChar('[')) {
      ++Pos_;
      QString name;
      for (;;) {
        if (Pos_ >= Text_.size()) Fail(QStringLiteral("Unterminated fieldname"));
        if (Text_[Pos_] == QChar(']')) break;
        name += Text_[Pos_++];
        if (name.size() > 256) Fail(QStringLiteral("Fieldname too long"));
      }
      ++Pos_;
      TParameterListPtr none;
      TExpressionPtr node = Resolver_ ? Resolver_(name, none) : nullptr;
      if (!node) Fail("Unknown Identifier " + name);
      Mark(node.get());
      return node;
    }
    if (c == QChar('\'')) {
      ++Pos_;
      QString text;
      for (;;) {
        if (Pos_ >= Text_.size()) Fail(QStringLiteral("Unterminated string"));
        if (Text_[Pos_] == QChar('\'')) {
          if (Peek(1) != QChar('\'')) break;
          ++Pos_;
        }
        text += Text_[Pos_++];
        if (text.size() > 256) Fail(QStringLiteral("String too long"));
      }
      ++Pos_;
      return Make<TStringLiteral>(text);
    }
    if (c >= QChar('0') && c <= QChar('9')) return Number();
    if (c == QChar('(')) {
      ++Pos_;
      TExpressionPtr inner = Expression();
      if (!inner) Fail(QStringLiteral("invalid sub-expression"));
      SkipBlanks();
      if (Peek() != QChar(')')) Fail(QStringLiteral(" ) expected"));
      ++Pos_;
      return inner;
    }
    if (IsWordStart(c)) return Word();
    if (AtEnd()) Fail(QStringLiteral("Unexpected end of factor"));
    Fail(QStringLiteral("Syntax error"));
  }

  TExpressionPtr Number() {
    QString buffer;
    bool separator = false, exponent = false;
    const QChar decimal = DefaultFormatSettings().DecimalSeparator;
    for (;;) {
      const QChar c = Peek();
      if (c >= QChar('0') && c <= QChar('9')) {
        buffer += c;
        ++Pos_;
      } else if (c == decimal && Peek(1) >= QChar('0') && Peek(1) <= QChar('9')) {
        // Only a separator with a digit after it belongs to the number: where the separator
        // is a comma, "COPY(X, 2, 3)" must keep its argument list.
        if (separator || exponent) Fail(QStringLiteral("Bad numeric format"));
        separator = true;
        buffer += c;
        ++Pos_;
      } else if (c == QChar('e') || c == QChar('E')) {
        if (exponent) Fail(QStringLiteral("Bad numeric format"));
        exponent = true;
        buffer += QChar('E');
        ++Pos_;
        if (Peek() == QChar('-')) {
          buffer += QChar('-');
          ++Pos_;
        }
        if (!(Peek() >= QChar('0') && Peek() <= QChar('9')))
          Fail(QStringLiteral("Bad numeric format"));
      } else {
        break;
      }
      if (buffer.size() > 28) Fail(QStringLiteral("Bad numeric format"));
    }
    if (!separator && !exponent) {
      bool ok = false;
      const qint64 value = buffer.toLongLong(&ok);
      if (ok && value <= 2147483647) return Make<TIntegerLiteral>(static_cast<int>(value));
    }
    QString normal = buffer;
    normal.replace(decimal, QChar('.'));
    return Make<TFloatLiteral>(QLocale::c().toDouble(normal));
  }

  TExpressionPtr Word() {
    const QString word = ReadWord();
    const int op = OperatorWord(word);
    if (op == opNot) {
      TExpressionPtr operand = Factor();
      Height_ = Grown(Height_);
      return Make<TUnaryOp>(opNot, std::move(operand));
    }
    if (op >= 0) Fail(ExprOperatorName(static_cast<TExprOperator>(op)) + " not allowed here");
    if (word == "TRUE" || word == "FALSE") return Make<TBooleanLiteral>(word == "TRUE");
    const qsizetype afterWord = Pos_;
    SkipBlanks();
    TParameterListPtr params;
    int height = 0;
    if (Peek() == QChar('(')) {
      ++Pos_;
      params = std::make_unique<TParameterList>();
      for (;;) {
        TExpressionPtr argument = Expression();
        // An empty argument leaves nothing to evaluate: refuse it here.
        if (!argument) Fail("Missing parameter to " + word);
        height = std::max(height, Height_);
        params->Items.push_back(std::move(argument));
        SkipBlanks();
        if (Peek() == QChar(',')) {
          ++Pos_;
          continue;
        }
        if (Peek() != QChar(')')) Fail(QStringLiteral("Incorrectly formed parameters"));
        ++Pos_;
        break;
      }
    } else {
      Pos_ = afterWord;
    }
    Height_ = Grown(height);
    if (word == "IF") return Make<TConditional>(std::move(params));
    static const char* const kCasts[] = {"DATE", "STRING", "FLOAT", "INTEGER", "BOOLEAN"};
    for (int i = 0; i < 5; ++i)
      if (word == QLatin1String(kCasts[i])) {
        if (!params || params->Count() < 1) Fail("Missing parameter to " + word);
        return Make<TTypeCast>(std::move(params), static_cast<TExprKind>(i));
      }
    static const char* const kMath[] = {"TRUNC", "ROUND", "ABS", "ARCTAN", "COS", "EXP",  "FRAC",
                                        "INT",   "LN",    "PI",  "SIN",    "SQR", "SQRT", "POWER"};
    for (int i = 0; i < 14; ++i)
      if (word == QLatin1String(kMath[i])) return Make<TMathExpression>(std::move(params), i, word);
    static const char* const kStrings[] = {"UPPER", "LOWER", "COPY", "POS", "LENGTH"};
    for (int i = 0; i < 5; ++i)
      if (word == QLatin1String(kStrings[i]))
        return Make<TStringExpression>(std::move(params), i, word);
    TExpressionPtr node = Resolver_ ? Resolver_(word, params) : nullptr;
    if (!node) Fail("Unknown Identifier " + word);
    Mark(node.get());
    return node;
  }

  const QString& Text_;
  const TFilterIdentifierEvent& Resolver_;
  qsizetype Pos_ = 0;
  int Height_ = 0;   // of the node the last parse step returned
  int Nesting_ = 0;  // factors being read
  bool CaseInsensitive_ = false;
  bool PartialCompare_ = true;
};

}  // namespace

TExpressionPtr ParseFilterExpression(const QString& text, TFilterOptions options,
                                     const TFilterIdentifierEvent& resolver) {
  TParser parser(text, options, resolver);
  return parser.Parse();
}

}  // namespace quarnel::oradirect
