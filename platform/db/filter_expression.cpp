#include "platform/db/filter_expression.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

#include "platform/rtl/depth_guard.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

enum TNodeKind { nkConst, nkField, nkUnary, nkBinary, nkIsNull, nkFunc };

}  // namespace

struct TFilterExpression::Node {
  TNodeKind kind = nkConst;
  Variant value;         // nkConst
  QString name;          // nkField: the field name; nkBinary/nkUnary: the operator; nkFunc: name
  bool partial = false;  // a text constant that ended in '*'
  bool negate = false;   // IS NOT NULL
  int height = 1;        // levels of the tree under this node, bounded by the parser
  std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = TFilterExpression::Node;

[[noreturn]] void Fail(const QString& text) {
  throw EDatabaseError(QString::fromLatin1(DBMessages::SInvalidFilter).arg(text));
}

// Deeper filters are refused: parsing, evaluation and the release of the tree recurse once
// per level, and no real filter comes near this.
constexpr int kMaxFilterDepth = 1000;

[[noreturn]] void FailTooDeep() { Fail(QStringLiteral("nested too deeply")); }

// The node's height over its operands.
std::unique_ptr<Node> Grown(std::unique_ptr<Node> n) {
  for (const auto& a : n->args) n->height = std::max(n->height, a->height + 1);
  if (n->height > kMaxFilterDepth) FailTooDeep();
  return n;
}


struct Token {
  enum Kind { End, Name, Text, Number, Op } kind = End;
  QString text;
  double number = 0;
};

class Parser {
 public:
  Parser(const QString& text, TFilterOptions options) : s_(text), options_(options) { Next(); }

  std::unique_ptr<Node> Parse() {
    auto node = ParseOr();
    if (tok_.kind != Token::End) Fail(s_);
    return node;
  }

 private:
  bool IsWord(const char* word) const {
    return tok_.kind == Token::Name &&
           tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool IsOp(const char* op) const {
    return tok_.kind == Token::Op && tok_.text == QLatin1String(op);
  }

  void Next() {
    while (pos_ < s_.size() && s_.at(pos_).isSpace()) ++pos_;
    tok_ = Token{};
    if (pos_ >= s_.size()) return;
    QChar c = s_.at(pos_);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QChar quote = c;
      QString text;
      ++pos_;
      for (;;) {
        if (pos_ >= s_.size()) Fail(s_);
        if (s_.at(pos_) == quote) {
          if (pos_ + 1 < s_.size() && s_.at(pos_ + 1) == quote) {
            text += quote;
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        text += s_.at(pos_++);
      }
      tok_.kind = Token::Text;
      tok_.text = text;
      return;
    }
    if (c == QLatin1Char('[')) {
      qsizetype end = s_.indexOf(QLatin1Char(']'), pos_);
      if (end < 0) Fail(s_);
      tok_.kind = Token::Name;
      tok_.text = s_.mid(pos_ + 1, end - pos_ - 1);
      tok_.number = 1;  // bracketed: never a keyword
      pos_ = end + 1;
      return;
    }
    if (c.isDigit() ||
        (c == QLatin1Char('.') && pos_ + 1 < s_.size() && s_.at(pos_ + 1).isDigit())) {
      qsizetype start = pos_;
      while (pos_ < s_.size() && (s_.at(pos_).isDigit() || s_.at(pos_) == QLatin1Char('.'))) ++pos_;
      bool ok = false;
      tok_.kind = Token::Number;
      tok_.text = s_.mid(start, pos_ - start);
      tok_.number = tok_.text.toDouble(&ok);
      if (!ok) Fail(s_);
      return;
    }
    if (c.isLetter() || c == QLatin1Char('_')) {
      qsizetype start = pos_;
      while (pos_ < s_.size() &&
             (s_.at(pos_).isLetterOrNumber() || s_.at(pos_) == QLatin1Char('_') ||
              s_.at(pos_) == QLatin1Char('.')))
        ++pos_;
      tok_.kind = Token::Name;
      tok_.text = s_.mid(start, pos_ - start);
      return;
    }
    static const char* const ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">",
                                      "(",  ")",  ",",  "+",  "-", "*", "/"};
    for (const char* op : ops) {
      QLatin1String o(op);
      if (s_.mid(pos_, o.size()) == o) {
        tok_.kind = Token::Op;
        tok_.text = o;
        pos_ += o.size();
        return;
      }
    }
    Fail(s_);
  }

  std::unique_ptr<Node> Binary(const QString& op, std::unique_ptr<Node> a,
                               std::unique_ptr<Node> b) {
    auto n = std::make_unique<Node>();
    n->kind = nkBinary;
    n->name = op;
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return Grown(std::move(n));
  }

  std::unique_ptr<Node> ParseOr() {
    auto left = ParseAnd();
    while (IsWord("OR") && tok_.number == 0) {
      Next();
      left = Binary(QStringLiteral("OR"), std::move(left), ParseAnd());
    }
    return left;
  }

  std::unique_ptr<Node> ParseAnd() {
    auto left = ParseNot();
    while (IsWord("AND") && tok_.number == 0) {
      Next();
      left = Binary(QStringLiteral("AND"), std::move(left), ParseNot());
    }
    return left;
  }

  std::unique_ptr<Node> ParseNot() {
    if (IsWord("NOT") && tok_.number == 0) {
      const TDepthGuard guard(depth_, kMaxFilterDepth, FailTooDeep);
      Next();
      auto n = std::make_unique<Node>();
      n->kind = nkUnary;
      n->name = QStringLiteral("NOT");
      n->args.push_back(ParseNot());
      return Grown(std::move(n));
    }
    return ParseCompare();
  }

  std::unique_ptr<Node> ParseCompare() {
    auto left = ParseAdd();
    if (IsWord("IS")) {
      Next();
      bool negate = false;
      if (IsWord("NOT")) {
        negate = true;
        Next();
      }
      if (!IsWord("NULL")) Fail(s_);
      Next();
      auto n = std::make_unique<Node>();
      n->kind = nkIsNull;
      n->negate = negate;
      n->args.push_back(std::move(left));
      return Grown(std::move(n));
    }
    if (IsWord("LIKE")) {
      Next();
      return Binary(QStringLiteral("LIKE"), std::move(left), ParseAdd());
    }
    static const char* const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    for (const char* op : ops) {
      if (IsOp(op)) {
        QString o = tok_.text == QStringLiteral("!=") ? QStringLiteral("<>") : tok_.text;
        Next();
        return Binary(o, std::move(left), ParseAdd());
      }
    }
    return left;
  }

  std::unique_ptr<Node> ParseAdd() {
    auto left = ParseMul();
    while (IsOp("+") || IsOp("-")) {
      QString op = tok_.text;
      Next();
      left = Binary(op, std::move(left), ParseMul());
    }
    return left;
  }

  std::unique_ptr<Node> ParseMul() {
    auto left = ParseUnary();
    while (IsOp("*") || IsOp("/")) {
      QString op = tok_.text;
      Next();
      left = Binary(op, std::move(left), ParseUnary());
    }
    return left;
  }

  std::unique_ptr<Node> ParseUnary() {
    if (IsOp("-")) {
      const TDepthGuard guard(depth_, kMaxFilterDepth, FailTooDeep);
      Next();
      auto n = std::make_unique<Node>();
      n->kind = nkUnary;
      n->name = QStringLiteral("-");
      n->args.push_back(ParseUnary());
      return Grown(std::move(n));
    }
    return ParsePrimary();
  }

  std::unique_ptr<Node> ParsePrimary() {
    const TDepthGuard guard(depth_, kMaxFilterDepth, FailTooDeep);
    auto n = std::make_unique<Node>();
    switch (tok_.kind) {
      case Token::Text:
        n->kind = nkConst;
        if (tok_.text.endsWith(QLatin1Char('*')) && !options_.testFlag(foNoPartialCompare)) {
          n->partial = true;
          n->value = tok_.text.left(tok_.text.size() - 1);
        } else {
          n->value = tok_.text;
        }
        Next();
        return n;
      case Token::Number:
        n->kind = nkConst;
        if (tok_.text.contains(QLatin1Char('.')))
          n->value = tok_.number;
        else
          n->value = static_cast<long long>(tok_.text.toLongLong());
        Next();
        return n;
      case Token::Op:
        if (IsOp("(")) {
          Next();
          n = ParseOr();
          if (!IsOp(")")) Fail(s_);
          Next();
          return n;
        }
        Fail(s_);
      case Token::Name: {
        QString name = tok_.text;
        bool bracketed = tok_.number != 0;
        Next();
        if (!bracketed && name.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0) {
          n->kind = nkConst;
          n->value = Variant::Null();
          return n;
        }
        if (!bracketed && IsOp("(")) {
          static const QStringList funcs = {QStringLiteral("UPPER"), QStringLiteral("LOWER"),
                                            QStringLiteral("TRIM"), QStringLiteral("SUBSTRING")};
          QString fn = name.toUpper();
          if (!funcs.contains(fn)) Fail(s_);
          Next();
          n->kind = nkFunc;
          n->name = fn;
          if (!IsOp(")")) {
            n->args.push_back(ParseOr());
            while (IsOp(",")) {
              Next();
              n->args.push_back(ParseOr());
            }
          }
          if (!IsOp(")")) Fail(s_);
          Next();
          return Grown(std::move(n));
        }
        n->kind = nkField;
        n->name = name;
        return n;
      }
      case Token::End:
        break;
    }
    Fail(s_);
  }

  QString s_;
  qsizetype pos_ = 0;
  Token tok_;
  TFilterOptions options_;
  int depth_ = 0;
};

bool IsText(const Variant& v) { return v.VarType() == varString; }

}  // namespace

TFilterExpression::TFilterExpression(const QString& text, TFilterOptions options)
    : options_(options) {
  Parser parser(text, options);
  root_ = parser.Parse();
}

TFilterExpression::~TFilterExpression() = default;

namespace {

using FieldFn = std::function<Variant(const QString&)>;

Variant Eval(const Node& n, const FieldFn& field, TFilterOptions options);

bool Truth(const Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return false;
  return v.AsBoolean();
}

// Compares two values; texts by code unit or without case; partial: b is a prefix.
int CompareValues(const Variant& a, const Variant& b, TFilterOptions options, bool partial) {
  if (IsText(a) && IsText(b)) {
    QString x = a.AsString();
    QString y = b.AsString();
    if (partial) x = x.left(y.size());
    if (options.testFlag(foCaseInsensitive)) return AnsiCompareText(x, y);
    return x == y ? 0 : (x < y ? -1 : 1);
  }
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

bool LikeMatch(const QString& value, const QString& pattern, bool caseInsensitive) {
  QString re;
  for (QChar c : pattern) {
    if (c == QLatin1Char('%'))
      re += QStringLiteral(".*");
    else if (c == QLatin1Char('_'))
      re += QLatin1Char('.');
    else
      re += QRegularExpression::escape(QString(c));
  }
  QRegularExpression rx(QRegularExpression::anchoredPattern(re),
                        caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                        : QRegularExpression::NoPatternOption);
  return rx.match(value).hasMatch();
}

Variant Eval(const Node& n, const FieldFn& field, TFilterOptions options) {
  switch (n.kind) {
    case nkConst:
      return n.value;
    case nkField:
      return field(n.name);
    case nkIsNull: {
      Variant v = Eval(*n.args[0], field, options);
      bool isNull = v.IsNull() || v.IsEmpty();
      return Variant(n.negate ? !isNull : isNull);
    }
    case nkUnary: {
      Variant v = Eval(*n.args[0], field, options);
      if (n.name == QStringLiteral("NOT")) return Variant(!Truth(v));
      return v.IsNull() ? v : -v;
    }
    case nkFunc: {
      std::vector<Variant> a;
      for (const auto& arg : n.args) a.push_back(Eval(*arg, field, options));
      if (a.empty() || a[0].IsNull()) return Variant::Null();
      QString s = a[0].AsString();
      if (n.name == QStringLiteral("UPPER")) return Variant(AnsiUpperCase(s));
      if (n.name == QStringLiteral("LOWER")) return Variant(AnsiLowerCase(s));
      if (n.name == QStringLiteral("TRIM")) return Variant(Trim(s));
      int from = a.size() > 1 ? a[1].AsInteger() : 1;
      int count = a.size() > 2 ? a[2].AsInteger() : static_cast<int>(s.size());
      return Variant(Copy(s, from, count));
    }
    case nkBinary: {
      const QString& op = n.name;
      if (op == QStringLiteral("AND"))
        return Variant(Truth(Eval(*n.args[0], field, options)) &&
                       Truth(Eval(*n.args[1], field, options)));
      if (op == QStringLiteral("OR"))
        return Variant(Truth(Eval(*n.args[0], field, options)) ||
                       Truth(Eval(*n.args[1], field, options)));
      Variant a = Eval(*n.args[0], field, options);
      Variant b = Eval(*n.args[1], field, options);
      if (op == QStringLiteral("+")) return a + b;
      if (op == QStringLiteral("-")) return a - b;
      if (op == QStringLiteral("*")) return a * b;
      if (op == QStringLiteral("/")) return a / b;
      bool aNull = a.IsNull() || a.IsEmpty();
      bool bNull = b.IsNull() || b.IsEmpty();
      if (op == QStringLiteral("=") && (aNull || bNull)) return Variant(aNull && bNull);
      if (op == QStringLiteral("<>") && (aNull || bNull)) return Variant(aNull != bNull);
      if (aNull || bNull) return Variant(false);
      if (op == QStringLiteral("LIKE"))
        return Variant(LikeMatch(a.AsString(), b.AsString(), options.testFlag(foCaseInsensitive)));
      bool partial = n.args[1]->partial;
      int c = CompareValues(a, b, options,
                            partial && (op == QStringLiteral("=") || op == QStringLiteral("<>")));
      if (op == QStringLiteral("=")) return Variant(c == 0);
      if (op == QStringLiteral("<>")) return Variant(c != 0);
      if (op == QStringLiteral("<")) return Variant(c < 0);
      if (op == QStringLiteral(">")) return Variant(c > 0);
      if (op == QStringLiteral("<=")) return Variant(c <= 0);
      return Variant(c >= 0);
    }
  }
  return Variant::Null();
}

}  // namespace

bool TFilterExpression::Evaluate(const FieldFn& fieldValue) const {
  return Truth(Eval(*root_, fieldValue, options_));
}

}  // namespace quarnel
