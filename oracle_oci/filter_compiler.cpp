// The compiler of filter, constraint and default-value texts.
#include "oracle_oci/filter_expression.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/depth_guard.h"
#include "platform/rtl/formatting.h"

namespace quarnel::oci {

namespace {

enum : quint8 {
  tkEnd = 0,
  tkName = 1,
  tkQuoted = 2,
  tkLiteral = 3,
  tkLParen = 4,
  tkRParen = 5,
  tkEQ = 6,
  tkNE = 7,
  tkGE = 8,
  tkLE = 9,
  tkGT = 10,
  tkLT = 11,
  tkConcat = 12,
  tkPlus = 13,
  tkMinus = 14,
  tkMul = 15,
  tkDiv = 16,
  tkComma = 17,
  tkLike = 18,
  tkIsNull = 19,
  tkIsNotNull = 20,
  tkIn = 21,
  tkNotIn = 22,
  tkAny = 23,
  tkSome = 24,
  tkAll = 25,
  tkNotLike = 26,
  tkBetween = 27,
  tkNotBetween = 28,
  tkFirst = 29,
  tkLast = 30,
  tkNext = 31,
  tkPrior = 32,
  tkThis = 33,
  tkDay = 35,
  tkMonth = 36,
  tkQuarter = 37,
  tkYear = 38,
  tkOf = 39,
  tkNodeRef = 40,
  tkNull = 41
};
// The period word of a unit given by a number.
constexpr quint8 tkNumberMark = 34;

bool IsLatin(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsWordStart(QChar c) {
  return IsLatin(c) || (c.unicode() >= 192 && c.unicode() <= 255) ||
         (c.unicode() >= 0x410 && c.unicode() <= 0x44F) || c.unicode() == 0x401 ||
         c.unicode() == 0x451;
}
bool IsWordChar(QChar c) {
  return IsWordStart(c) || c.isDigit() || c == '_' || c == '$' || c == '#' || c == '.';
}
// Every field kind that holds a number: a data set may give 64-bit, currency or exact decimal
// fields as well as the set's own integers and floats.
bool IsNumeric(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftFloat ||
         t == ftCurrency || t == ftBCD || t == ftFMTBcd;
}
bool IsDate(TFieldType t) { return t == ftDateTime; }
bool IsText(TFieldType t) { return t == ftString || t == ftFixedChar; }
bool IsBlob(TFieldType t) { return t == ftBlob || t == ftMemo || t == ftOraBlob || t == ftOraClob; }
bool IsPeriodWord(quint8 k) { return k >= tkFirst && k <= tkThis; }
bool IsUnit(quint8 k) { return k >= tkDay && k <= tkYear; }

}  // namespace

std::unique_ptr<TOCIExpression> Compile(TDataSet* dataSet, const QString& text,
                                        const QString& assignedField, quint8 flags,
                                        TFilterOptions options) {
  TOCIExpressionParser parser;
  return parser.Compile(dataSet, text, assignedField, flags, options);
}

void TOCIExpressionParser::Error(const QString& message) const { DatabaseError(message); }

namespace {

// Deeper expressions are refused: the compiler and the evaluation recurse once per level,
// and no real filter or constraint comes near this. The parser's own recursion (brackets,
// argument lists, signs) and the height of the tree are both bounded by it.
constexpr int kMaxOCIExprNesting = 1000;

[[noreturn]] void OCINestedTooDeeply() {
  DatabaseError(QStringLiteral("Expression nested too deeply"));
}

}  // namespace

void TOCIExpressionParser::Grow(TOCIExpressionNode* node, const TOCIExpressionNode* child) {
  if (!child || child->height < node->height) return;
  if (child->height >= kMaxOCIExprNesting) OCINestedTooDeeply();
  node->height = child->height + 1;
}

void TOCIExpressionParser::GrowArgs(TOCIExpressionNode* node) {
  for (const TOCIExpressionNode* a : node->args) Grow(node, a);
}

QString TOCIExpressionParser::TokenForMessage() const {
  if (kind_ == tkEnd) return QStringLiteral("nothing");
  return QLatin1Char('\'') + token_ + QLatin1Char('\'');
}

TOCIExprParserBmk TOCIExpressionParser::Save() const { return {pos_, kind_, token_}; }

void TOCIExpressionParser::Restore(const TOCIExprParserBmk& bmk) {
  pos_ = bmk.pos;
  kind_ = bmk.token;
  token_ = bmk.text;
  upToken_ = token_.toUpper();
}

// The next word of Latin letters after blanks, without consuming it; after is its end.
QString TOCIExpressionParser::PeekWord(int& after) const {
  int p = pos_;
  while (p < text_.size() && text_[p].unicode() <= ' ') ++p;
  int start = p;
  while (p < text_.size() && IsLatin(text_[p])) ++p;
  after = p;
  return text_.mid(start, p - start).toUpper();
}

bool TOCIExpressionParser::NextWordIs(const char* word) {
  int after = 0;
  if (PeekWord(after) != QLatin1String(word)) return false;
  pos_ = after;
  return true;
}

void TOCIExpressionParser::NextToken() {
  prevKind_ = kind_;
  auto skipBlanks = [&] {
    while (pos_ < text_.size() && text_[pos_].unicode() <= ' ') ++pos_;
  };
  skipBlanks();
  if (text_.mid(pos_, 2) == QLatin1String("/*")) {
    int star = text_.indexOf(QLatin1Char('*'), pos_ + 2);
    if (star < 0 || star + 1 >= text_.size() || text_[star + 1] != '/') {
      pos_ = star < 0 ? text_.size() : star;
      Error(QStringLiteral("Invalid filter expression character: '%1'")
                .arg(star < 0 ? QString() : QStringLiteral("*")));
    }
    pos_ = star + 2;
    skipBlanks();
  } else if (text_.mid(pos_, 2) == QLatin1String("--")) {
    while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
    skipBlanks();
  }
  tokenStart_ = pos_;
  token_.clear();
  if (pos_ >= text_.size()) {
    kind_ = tkEnd;
    upToken_.clear();
    return;
  }
  const QChar c = text_[pos_];
  const QChar n = pos_ + 1 < text_.size() ? text_[pos_ + 1] : QChar();
  auto simple = [&](quint8 k, int len) {
    kind_ = k;
    token_ = text_.mid(pos_, len);
    pos_ += len;
  };
  auto invalid = [&](QChar ch) {
    Error(QStringLiteral("Invalid filter expression character: '%1'").arg(ch));
  };
  switch (c.unicode()) {
    case '!':
    case '^':
      if (n != '=') invalid(c);
      simple(tkNE, 2);
      break;
    case '<':
      if (n == '=')
        simple(tkLE, 2);
      else if (n == '>')
        simple(tkNE, 2);
      else
        simple(tkLT, 1);
      break;
    case '>':
      if (n == '=')
        simple(tkGE, 2);
      else
        simple(tkGT, 1);
      break;
    case '=':
      simple(tkEQ, 1);
      break;
    case '|':
      if (n != '|') invalid(c);
      simple(tkConcat, 2);
      break;
    case '(':
      simple(tkLParen, 1);
      break;
    case ')':
      simple(tkRParen, 1);
      break;
    case '*':
      simple(tkMul, 1);
      break;
    case '/':
      simple(tkDiv, 1);
      break;
    case ',':
      simple(tkComma, 1);
      break;
    case '"':
    case '[': {
      const QChar close = c == '"' ? QChar('"') : QChar(']');
      int end = text_.indexOf(close, pos_ + 1);
      if (end < 0) Error(QStringLiteral("Unterminated field name"));
      kind_ = tkQuoted;
      token_ = text_.mid(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
      break;
    }
    case '\'': {
      QString value;
      int p = pos_ + 1;
      for (;;) {
        if (p >= text_.size()) Error(QStringLiteral("Unterminated string constant"));
        if (text_[p] == '\'') {
          if (p + 1 < text_.size() && text_[p + 1] == '\'') {
            value += QLatin1Char('\'');
            p += 2;
            continue;
          }
          break;
        }
        value += text_[p++];
      }
      pos_ = p + 1;
      kind_ = tkLiteral;
      literalKind_ = 0;
      token_ = value.left(256);
      break;
    }
    case '@':
      if (n != '@') invalid(c);
      {
        int p = pos_ + 2;
        while (p < text_.size() && text_[p].isDigit()) ++p;
        kind_ = tkNodeRef;
        token_ = text_.mid(pos_ + 2, p - pos_ - 2);
        pos_ = p;
      }
      break;
    default:
      if (c == '+' || c == '-' || c == '.' || c.isDigit()) {
        const bool afterValue = prevKind_ == tkName || prevKind_ == tkQuoted ||
                                prevKind_ == tkLiteral || prevKind_ == tkRParen ||
                                prevKind_ == tkNodeRef;
        // A sign not followed by a number is the operator too (the rewritten period phrases
        // write "- (12 * 2000)").
        const bool signAlone = (c == '+' || c == '-') && !(n.isDigit() || n == '.');
        if ((afterValue || signAlone) && (c == '+' || c == '-')) {
          simple(c == '+' ? tkPlus : tkMinus, 1);
          break;
        }
        double sign = 1;
        int p = pos_;
        if (c == '+' || c == '-') {
          if (c == '-') sign = -1;
          ++p;
        }
        int start = p;
        while (p < text_.size() && (text_[p].isDigit() || text_[p] == '.')) ++p;
        TFormatSettings fs = DefaultFormatSettings();
        fs.DecimalSeparator = QLatin1Char('.');
        const double value = StrToFloat(text_.mid(start, p - start), fs);
        kind_ = tkLiteral;
        literalKind_ = 1;
        number_ = sign * value;
        token_ = text_.mid(pos_, p - pos_);
        pos_ = p;
        break;
      }
      if (!IsWordStart(c)) invalid(c);
      {
        int p = pos_;
        while (p < text_.size() && IsWordChar(text_[p])) ++p;
        kind_ = tkName;
        token_ = text_.mid(pos_, p - pos_);
        upToken_ = token_.toUpper();
        pos_ = p;
      }
      {
        const QString& u = upToken_;
        const bool period = flags_ & ecfPeriodWords;
        if (u == QLatin1String("NOT")) {
          int after = 0;
          const QString w = PeekWord(after);
          if (w == QLatin1String("IN"))
            kind_ = tkNotIn;
          else if (w == QLatin1String("LIKE"))
            kind_ = tkNotLike;
          else if (w == QLatin1String("BETWEEN"))
            kind_ = tkNotBetween;
          if (kind_ != tkName) {
            token_ = text_.mid(tokenStart_, after - tokenStart_);
            pos_ = after;
          }
        } else if (u == QLatin1String("LIKE"))
          kind_ = tkLike;
        else if (u == QLatin1String("IN"))
          kind_ = tkIn;
        else if (u == QLatin1String("ANY"))
          kind_ = tkAny;
        else if (u == QLatin1String("SOME"))
          kind_ = tkSome;
        else if (u == QLatin1String("ALL"))
          kind_ = tkAll;
        else if (u == QLatin1String("BETWEEN"))
          kind_ = tkBetween;
        else if (period && u == QLatin1String("FIRST"))
          kind_ = tkFirst;
        else if (period && u == QLatin1String("LAST"))
          kind_ = tkLast;
        else if (period && (u == QLatin1String("PRIOR") || u == QLatin1String("PREVIOS")))
          kind_ = tkPrior;
        else if (period && (u == QLatin1String("NEXT") || u == QLatin1String("FOLLOWS")))
          kind_ = tkNext;
        else if (period && (u == QLatin1String("THIS") || u == QLatin1String("CURRENT")))
          kind_ = tkThis;
        else if (period && !rewriting_ && u == QLatin1String("DAY"))
          kind_ = tkDay;
        else if (period && !rewriting_ && u == QLatin1String("MONTH"))
          kind_ = tkMonth;
        else if (period && !rewriting_ && u == QLatin1String("QUARTER"))
          kind_ = tkQuarter;
        else if (period && !rewriting_ && u == QLatin1String("YEAR"))
          kind_ = tkYear;
        else if (period && !rewriting_ && u == QLatin1String("OF"))
          kind_ = tkOf;
        else if (u == QLatin1String("NULL"))
          kind_ = tkNull;
        bool comparisonWord = false;
        if (u == QLatin1String("IS")) {
          if (NextWordIs("NULL")) {
            kind_ = tkIsNull;
          } else {
            const int save = pos_;
            if (NextWordIs("NOT") && NextWordIs("NULL"))
              kind_ = tkIsNotNull;
            else
              pos_ = save;
          }
          if (kind_ == tkName && period) comparisonWord = true;
          if (kind_ == tkName && !period) Error(QStringLiteral("Invalid use of keyword"));
        }
        if (period && (kind_ == tkName)) {
          int after = 0;
          QString w = comparisonWord ? PeekWord(after) : u;
          if (comparisonWord) pos_ = after;
          const bool paren = pos_ < text_.size() && text_[pos_] == '(';
          bool needThan = false;
          if (w == QLatin1String("EQUAL") || w == QLatin1String("SAME")) {
            kind_ = tkEQ;
          } else if (w == QLatin1String("GREATER") || (w == QLatin1String("UPPER") && !paren)) {
            kind_ = tkGT;
            needThan = true;
          } else if (w == QLatin1String("LESS") || (w == QLatin1String("LOWER") && !paren)) {
            kind_ = tkLT;
            needThan = true;
          }
          if (needThan) {
            if (!NextWordIs("THAN")) Error(QStringLiteral("Invalid use of keyword"));
            const int save = pos_;
            if (NextWordIs("OR")) {
              if (!NextWordIs("EQUAL") && !NextWordIs("SAME"))
                Error(QStringLiteral("Invalid use of keyword"));
              kind_ = kind_ == tkGT ? tkGE : tkLE;
            } else {
              pos_ = save;
            }
          }
          if (comparisonWord && kind_ == tkName) Error(QStringLiteral("Invalid use of keyword"));
          if (kind_ != tkName) token_ = text_.mid(tokenStart_, pos_ - tokenStart_);
        }
      }
      break;
  }
  upToken_ = token_.toUpper();
}

TOCIExpressionNode* TOCIExpressionParser::NewNode(TOCINodeKind kind, TFieldType type,
                                                  TOCIScopeKind scope) {
  TOCIExpressionNode* node = expr_->NewNode();
  node->kind = kind;
  node->dataType = type;
  node->scope = scope;
  return node;
}

void TOCIExpressionParser::MergeScope(TOCIExpressionNode* node, TOCIExpressionNode* a,
                                      TOCIExpressionNode* b) {
  const TOCIScopeKind sa = a ? a->scope : skConst;
  const TOCIScopeKind sb = b ? b->scope : skConst;
  if ((sa == skAgg && sb == skField) || (sa == skField && sb == skAgg))
    Error(QStringLiteral("Operation cannot mix aggregate value with record-varying value"));
  if (sa == skConst && sb == skConst)
    node->scope = skConst;
  else if (sa == skAgg || sb == skAgg)
    node->scope = skAgg;
  else if (sa == skField || sb == skField)
    node->scope = skField;
  else
    node->scope = sa != skUnknown ? sa : sb;
}

TOCIExpressionNode* TOCIExpressionParser::NewOperator(TOCIOperator op, TOCIExpressionNode* left,
                                                      TOCIExpressionNode* right) {
  TOCIExpressionNode* node = NewNode(enOperator, ftUnknown, skUnknown);
  node->op = op;
  node->left = left;
  node->right = right;
  Grow(node, left);
  Grow(node, right);
  if (right)
    MergeScope(node, left, right);
  else
    node->scope = left ? left->scope : skUnknown;
  return node;
}

TOCIExpressionNode* TOCIExpressionParser::ParseOr() {
  TOCIExpressionNode* left = ParseAnd();
  while (kind_ == tkName && upToken_ == QLatin1String("OR")) {
    NextToken();
    left = NewOperator(canOR, left, ParseAnd());
    left->dataType = ftBoolean;
  }
  return left;
}

TOCIExpressionNode* TOCIExpressionParser::ParseAnd() {
  TOCIExpressionNode* left = ParseNot();
  while (kind_ == tkName && upToken_ == QLatin1String("AND")) {
    NextToken();
    left = NewOperator(canAND, left, ParseNot());
    left->dataType = ftBoolean;
  }
  return left;
}

TOCIExpressionNode* TOCIExpressionParser::ParseNot() {
  if (kind_ == tkName && upToken_ == QLatin1String("NOT")) {
    NextToken();
    TOCIExpressionNode* node = NewOperator(canNOT, ParsePredicate(), nullptr);
    node->dataType = ftBoolean;
    return node;
  }
  return ParsePredicate();
}

void TOCIExpressionParser::ParseList(std::vector<TOCIExpressionNode*>& list) {
  const TDepthGuard nesting(nesting_, kMaxOCIExprNesting, OCINestedTooDeeply);
  NextToken();
  if (kind_ != tkLParen) Error(QStringLiteral("'(' expected but %1 found").arg(TokenForMessage()));
  NextToken();
  if (kind_ == tkRParen) Error(QStringLiteral("IN predicate list may not be empty"));
  for (;;) {
    list.push_back(ParseOr());
    if (kind_ == tkRParen) break;
    if (kind_ != tkComma)
      Error(QStringLiteral("')' or ',' expected but %1 found").arg(TokenForMessage()));
    NextToken();
  }
  NextToken();
}

void TOCIExpressionParser::PredicateTypes(TOCIExpressionNode* node) {
  TOCIExpressionNode* l = node->left;
  TOCIExpressionNode* r = node->right;
  if (l && r && r->kind != enOperator) {
    if (l->kind == enField && r->kind == enConst && !r->value.IsNull())
      r->dataType = l->dataType;
    else if (r->kind == enField && l->kind == enConst && !l->value.IsNull())
      l->dataType = r->dataType;
  }
  const bool like = node->op == canLIKE || node->op == canNOTLIKE;
  const bool blank = node->op == canISBLANK || node->op == canNOTBLANK;
  if (l && r && IsBlob(l->dataType) && like && r->kind == enConst) r->dataType = ftString;
  if (!blank && ((l && IsBlob(l->dataType) && !like) || (r && IsBlob(r->dataType))))
    Error(QStringLiteral("Type mismatch in expression"));
  if (l && r) {
    if (IsText(l->dataType) && IsDate(r->dataType))
      l->dataType = ftDateTime;
    else if (IsText(r->dataType) && IsDate(l->dataType))
      r->dataType = ftDateTime;
  }
  if (l && IsDate(l->dataType) && (node->op == canIN || node->op == canNOTIN))
    for (TOCIExpressionNode* a : node->args)
      if (IsText(a->dataType)) a->dataType = ftDateTime;
  node->dataType = ftBoolean;
}

TOCIExpressionNode* TOCIExpressionParser::ParsePredicate() {
  TOCIExpressionNode* left = ParseOperand();
  TOCIExpressionNode* node = nullptr;
  if (kind_ >= tkEQ && kind_ <= tkLT) {
    static const TOCIOperator ops[] = {canEQ, canNE, canGE, canLE, canGT, canLT};
    const TOCIOperator op = ops[kind_ - tkEQ];
    NextToken();
    TOCIExpressionNode* right;
    if (kind_ == tkAny || kind_ == tkSome || kind_ == tkAll) {
      right = NewNode(enOperator, ftUnknown, skUnknown);
      right->op = kind_ == tkAll ? canALL : canANY;
      ParseList(right->args);
      GrowArgs(right);
      right->dataType = right->args.front()->dataType;
      right->scope = right->args.front()->scope;
      for (TOCIExpressionNode* a : right->args) MergeScope(right, right, a);
    } else {
      right = ParseOperand();
    }
    node = NewOperator(op, left, right);
  } else if (kind_ == tkLike || kind_ == tkNotLike) {
    const TOCIOperator op = kind_ == tkLike ? canLIKE : canNOTLIKE;
    NextToken();
    node = NewOperator(op, left, ParseOperand());
    if (kind_ == tkName && upToken_ == QLatin1String("ESCAPE")) {
      NextToken();
      node->args.push_back(ParseOperand());
      GrowArgs(node);
    }
  } else if (kind_ == tkIsNull || kind_ == tkIsNotNull) {
    node = NewOperator(kind_ == tkIsNull ? canISBLANK : canNOTBLANK, left, nullptr);
    NextToken();
  } else if (kind_ == tkIn || kind_ == tkNotIn) {
    node = NewOperator(kind_ == tkIn ? canIN : canNOTIN, left, nullptr);
    ParseList(node->args);
    GrowArgs(node);
    for (TOCIExpressionNode* a : node->args) MergeScope(node, node, a);
  } else if (kind_ == tkBetween || kind_ == tkNotBetween) {
    node = NewOperator(kind_ == tkBetween ? canBETWEEN : canNOTBETWEEN, left, nullptr);
    NextToken();
    node->args.push_back(ParseOperand());
    if (!(kind_ == tkName && upToken_ == QLatin1String("AND")))
      Error(QStringLiteral("Expression expected but %1 found").arg(QStringLiteral("'AND'")));
    NextToken();
    node->args.push_back(ParseOperand());
    GrowArgs(node);
    for (TOCIExpressionNode* a : node->args) MergeScope(node, node, a);
  } else {
    return left;
  }
  if (!left) Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
  PredicateTypes(node);
  return node;
}

TOCIExpressionNode* TOCIExpressionParser::ParseOperand() {
  TOCIExpressionNode* node = ParseAdditive();
  if ((flags_ & ecfPeriodWords) && (IsPeriodWord(kind_) || IsUnit(kind_)))
    node = ParsePeriodPhrase(node);
  if (!node) Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
  return node;
}

void TOCIExpressionParser::ArithmeticTypes(TOCIExpressionNode* node) {
  TOCIExpressionNode* l = node->left;
  TOCIExpressionNode* r = node->right;
  const TFieldType lt = l->dataType, rt = r->dataType;
  const TOCIOperator op = node->op;
  if (IsNumeric(lt) && IsNumeric(rt))
    node->dataType = ftFloat;
  else if (IsText(lt) && IsText(rt) && (op == canCONCAT || op == canADD))
    node->dataType = ftString;
  else if (op == canADD && ((IsDate(lt) && IsNumeric(rt)) || (IsNumeric(lt) && IsDate(rt))))
    node->dataType = ftDateTime;
  else if (op == canSUB && IsDate(lt) && IsNumeric(rt))
    node->dataType = lt;
  else if (op == canSUB && IsDate(lt) && IsDate(rt))
    node->dataType = ftFloat;
  else if (op == canSUB && IsText(lt) && IsDate(rt)) {
    l->dataType = ftDateTime;
    node->dataType = ftFloat;
  } else if (l->kind == enConst && IsText(lt) && IsNumeric(rt)) {
    l->dataType = ftDateTime;
  } else if (r->kind == enConst && IsText(rt) && IsNumeric(lt)) {
    r->dataType = ftDateTime;
  } else {
    Error(QStringLiteral("Type mismatch in expression"));
  }
}

TOCIExpressionNode* TOCIExpressionParser::ParseAdditive() {
  TOCIExpressionNode* left = ParseMultiplicative();
  while (kind_ == tkPlus || kind_ == tkMinus || kind_ == tkConcat) {
    if (!(flags_ & ecfArithmetic))
      Error(QStringLiteral("Arithmetic in filter expressions not supported"));
    const TOCIOperator op = kind_ == tkPlus ? canADD : kind_ == tkMinus ? canSUB : canCONCAT;
    NextToken();
    TOCIExpressionNode* right = ParseMultiplicative();
    if (!left || !right)
      Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
    left = NewOperator(op, left, right);
    ArithmeticTypes(left);
  }
  return left;
}

TOCIExpressionNode* TOCIExpressionParser::ParseMultiplicative() {
  TOCIExpressionNode* left = ParsePrimary();
  while (kind_ == tkMul || kind_ == tkDiv) {
    if (!(flags_ & ecfArithmetic))
      Error(QStringLiteral("Arithmetic in filter expressions not supported"));
    const TOCIOperator op = kind_ == tkMul ? canMUL : canDIV;
    NextToken();
    TOCIExpressionNode* right = ParsePrimary();
    if (!left || !right)
      Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
    left = NewOperator(op, left, right);
    ArithmeticTypes(left);
  }
  return left;
}

TOCIExpressionNode* TOCIExpressionParser::ParsePrimary() {
  const TDepthGuard nesting(nesting_, kMaxOCIExprNesting, OCINestedTooDeeply);
  TOCIExpressionNode* node = nullptr;
  switch (kind_) {
    case tkName: {
      const int func = (flags_ & ecfArithmetic) ? FindFunction(upToken_) : -1;
      if (upToken_ == QLatin1String("NOT") || upToken_ == QLatin1String("AND") ||
          upToken_ == QLatin1String("OR"))
        Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
      if (func >= 0) {
        node = NewNode(enFunc, ftUnknown, skUnknown);
        node->value = upToken_;
        node->funcIndex = func;
        int p = pos_;
        while (p < text_.size() && text_[p].unicode() <= ' ') ++p;
        if (p < text_.size() && text_[p] == '(') {
          NextToken();  // (
          NextToken();
          if (kind_ == tkMul && upToken_.isEmpty() == false && node->value.AsString() == "COUNT")
            // COUNT(*) has no table entry of its own: it cannot pass the argument check.
            Error(QStringLiteral("Type mismatch in expression"));
          if (kind_ != tkRParen) {
            for (;;) {
              node->args.push_back(ParseOr());
              if (kind_ == tkRParen) break;
              if (kind_ != tkComma)
                Error(QStringLiteral("')' or ',' expected but %1 found").arg(TokenForMessage()));
              NextToken();
            }
          }
        }
        GrowArgs(node);
        const TOCIFuncDesc& desc = FunctionAt(func);
        const int count = static_cast<int>(node->args.size());
        if (count < desc.minArgs || count > desc.maxArgs)
          Error(QStringLiteral("Type mismatch in expression"));
        if (desc.resultType != ftUnknown)
          node->dataType = desc.resultType;
        else if (desc.typeArg < count)
          node->dataType = node->args[desc.typeArg]->dataType;
        if (desc.resultScope != skUnknown)
          node->scope = desc.resultScope;
        else if (desc.scopeArg < count)
          node->scope = node->args[desc.scopeArg]->scope;
        break;
      }
      [[fallthrough]];
    }
    case tkQuoted: {
      node = NewNode(enField, ftUnknown, skField);
      node->value = token_;
      node->field = dataSet_ ? dataSet_->FieldByName(token_) : nullptr;
      if (!node->field) DatabaseError(QString::fromLatin1(DBMessages::SFieldNotFound).arg(token_));
      node->dataType = node->field->DataType();
      // A VARCHAR2 column too long for a string field reads as a memo that keeps its declared
      // length (a LONG has none): it compares as the text it is.
      if (node->dataType == ftMemo && node->field->Size() > 0) node->dataType = ftString;
      if (node->field->Calculated() || node->field->Lookup()) expr_->SetNeedsCalcFields();
      break;
    }
    case tkLiteral:
      node = NewNode(enConst, literalKind_ ? ftFloat : ftString, skConst);
      node->value = literalKind_ ? Variant(number_) : Variant(token_);
      break;
    case tkLParen:
      NextToken();
      node = ParseOr();
      if (kind_ != tkRParen)
        Error(QStringLiteral("')' expected but %1 found").arg(TokenForMessage()));
      break;
    case tkNull:
      node = NewNode(enConst, ftUnknown, skConst);
      node->value = Variant::Null();
      break;
    case tkNodeRef: {
      const int index = token_.toInt();
      if (!rewriting_ || index < 0 || index >= static_cast<int>(expr_->Nodes().size()))
        Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
      node = expr_->Nodes()[static_cast<size_t>(index)].get();
      break;
    }
    case tkMinus: {
      // A negated operand inside a rewritten period phrase: 0 - operand.
      if (!(flags_ & ecfArithmetic))
        Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
      NextToken();
      TOCIExpressionNode* zero = NewNode(enConst, ftFloat, skConst);
      zero->value = 0.0;
      TOCIExpressionNode* operand = ParsePrimary();
      if (!operand)
        Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
      node = NewOperator(canSUB, zero, operand);
      ArithmeticTypes(node);
      return node;
    }
    default:
      if ((flags_ & ecfPeriodWords) && (IsPeriodWord(kind_) || IsUnit(kind_))) return nullptr;
      Error(QStringLiteral("Expression expected but %1 found").arg(TokenForMessage()));
  }
  NextToken();
  return node;
}

namespace {

struct TPeriodUnit {
  bool present = false;
  quint8 word = 0;
  QString number;
  quint8 qualifier = 0;
};

QString RewritePeriod(TPeriodUnit units[4]) {
  // units: 0 YEAR, 1 QUARTER, 2 MONTH, 3 DAY
  const QString S = DefaultFormatSettings().DateSeparator;
  QString x = units[0].present ? QStringLiteral("SYSDATE") : QString();
  for (int i = 0; i < 4; ++i) {
    const TPeriodUnit& u = units[i];
    if (!u.present) continue;
    if (x.isEmpty()) x = QStringLiteral("SYSDATE");
    const QString& n = u.number;
    const QString quarterStart = "TRUNC((MONTH(" + x + ") - 1) / 3) * 3 + 1 - MONTH(" + x + ")";
    const QString quarterEnd = "TRUNC((MONTH(" + x + ") - 1) / 3 + 1) * 3 - MONTH(" + x + ")";
    if (i == 0) {
      switch (u.word) {
        case tkFirst:
          x = "ADD_MONTHS(SYSDATE, - (12 * 2000))";
          break;
        case tkLast:
          x = "ADD_MONTHS(SYSDATE, 12 * 2000)";
          break;
        case tkNext:
          x = "ADD_MONTHS(SYSDATE, 12)";
          break;
        case tkPrior:
          x = "ADD_MONTHS(SYSDATE, -12)";
          break;
        case tkThis:
          x = "SYSDATE";
          break;
        default:
          x = "ADD_MONTHS(SYSDATE, (" + n + " - YEAR(SYSDATE)) * 12)";
          break;
      }
    } else if (i == 1 || (i == 2 && u.qualifier != tkQuarter)) {
      switch (u.word) {
        case tkFirst:
          x = "ADD_MONTHS(" + x + ", 1 - MONTH(" + x + "))";
          break;
        case tkLast:
          x = "ADD_MONTHS(" + x + ", 12 - MONTH(" + x + "))";
          break;
        case tkNext:
          x = "ADD_MONTHS(" + x + (i == 1 ? ", 3)" : ", 1)");
          break;
        case tkPrior:
          x = "ADD_MONTHS(" + x + (i == 1 ? ", -3)" : ", -1)");
          break;
        case tkThis:
          break;
        default:
          x = i == 1 ? "ADD_MONTHS(" + x + ", " + n + " * 3 - MONTH(" + x + "))"
                     : "ADD_MONTHS(" + x + ", " + n + " - MONTH(" + x + "))";
          break;
      }
    } else if (i == 2) {
      switch (u.word) {
        case tkFirst:
          x = "ADD_MONTHS(" + x + ", " + quarterStart + ")";
          break;
        case tkLast:
          x = "ADD_MONTHS(" + x + ", " + quarterEnd + ")";
          break;
        case tkNext:
          x = "ADD_MONTHS(" + x + ", 1)";
          break;
        case tkPrior:
          x = "ADD_MONTHS(" + x + ", -1)";
          break;
        case tkThis:
          break;
        default:
          x = "ADD_MONTHS(" + x + ", " + quarterStart + " + " + n + ")";
          break;
      }
    } else {
      const QString first =
          u.qualifier == tkMonth ? "FIRST_DAY(" + x + ")"
          : u.qualifier == tkQuarter
              ? "FIRST_DAY(ADD_MONTHS(" + x + ", " + quarterStart + "))"
              : "TO_DATE('01" + S + "01" + S + "' || TO_CHAR(YEAR(" + x + ")), 'DD/MM/YYYY')";
      switch (u.word) {
        case tkFirst:
          x = first;
          break;
        case tkLast:
          x = u.qualifier == tkMonth ? "LAST_DAY(" + x + ")"
              : u.qualifier == tkQuarter
                  ? "LAST_DAY(ADD_MONTHS(" + x + ", " + quarterEnd + "))"
                  : "TO_DATE('31" + S + "12" + S + "' || TO_CHAR(YEAR(" + x + ")), 'DD/MM/YYYY')";
          break;
        case tkNext:
          x = x + " + 1";
          break;
        case tkPrior:
          x = x + " - 1";
          break;
        case tkThis:
          break;
        default:
          x = first + " - 1 + " + n;
          break;
      }
    }
  }
  return x;
}

}  // namespace

TOCIExpressionNode* TOCIExpressionParser::ParsePeriodPhrase(TOCIExpressionNode* operand) {
  TPeriodUnit units[4];  // YEAR, QUARTER, MONTH, DAY
  TOCIExprParserBmk saved = Save();
  quint8 savedPrev = prevKind_;
  TOCIExpressionNode* number = operand;
  int trackDay = -1, trackMonth = -1;  // waiting for the qualifier of DAY / MONTH
  bool any = false;
  while (IsPeriodWord(kind_) || IsUnit(kind_)) {
    quint8 word;
    QString n;
    if (IsPeriodWord(kind_)) {
      word = kind_;
      NextToken();
    } else {
      // A unit with neither a period word nor a number before it means nothing.
      if (!number) Error(QStringLiteral("Filter expression incorrectly terminated"));
      word = tkNumberMark;
      auto& nodes = expr_->Nodes();
      for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].get() == number) n = QStringLiteral("@@") + QString::number(i);
    }
    if (!IsUnit(kind_)) Error(QStringLiteral("Filter expression incorrectly terminated"));
    const int slot = kind_ == tkYear ? 0 : kind_ == tkQuarter ? 1 : kind_ == tkMonth ? 2 : 3;
    units[slot].present = true;
    units[slot].word = word;
    units[slot].number = n;
    if (trackDay >= 0 && slot != 3) {
      units[3].qualifier = kind_;
      trackDay = -1;
    }
    if (trackMonth >= 0 && slot != 2) {
      units[2].qualifier = kind_;
      trackMonth = -1;
    }
    if (slot == 3 && units[3].qualifier == 0) trackDay = 1;
    if (slot == 2 && units[2].qualifier == 0) trackMonth = 1;
    any = true;
    NextToken();
    if (kind_ == tkOf) NextToken();
    saved = Save();
    savedPrev = prevKind_;
    number = nullptr;
    if (kind_ != tkEnd && !IsPeriodWord(kind_) && !IsUnit(kind_)) {
      try {
        number = ParseAdditive();
      } catch (const std::exception&) {
        number = nullptr;
      }
      if (!IsUnit(kind_)) break;
    }
  }
  Restore(saved);
  prevKind_ = savedPrev;
  const QString rewritten = any ? RewritePeriod(units) : QString();
  if (rewritten.isEmpty()) Error(QStringLiteral("Filter expression incorrectly terminated"));
  TOCIExpressionNode* node = CompileRewrite(rewritten);
  Restore(saved);
  prevKind_ = savedPrev;
  return node;
}

TOCIExpressionNode* TOCIExpressionParser::CompileRewrite(const QString& text) {
  const QString outerText = text_;
  const int outerStart = tokenStart_;
  const bool outerRewriting = rewriting_;
  const quint8 outerFlags = flags_;
  text_ = text;
  pos_ = 0;
  kind_ = tkEnd;
  rewriting_ = true;
  flags_ |= ecfArithmetic;
  TOCIExpressionNode* node = nullptr;
  try {
    NextToken();
    node = ParseAdditive();
    if (kind_ != tkEnd || !node) Error(QStringLiteral("Filter expression incorrectly terminated"));
  } catch (...) {
    text_ = outerText;
    tokenStart_ = outerStart;
    rewriting_ = outerRewriting;
    flags_ = outerFlags;
    throw;
  }
  text_ = outerText;
  tokenStart_ = outerStart;
  rewriting_ = outerRewriting;
  flags_ = outerFlags;
  return node;
}

std::unique_ptr<TOCIExpression> TOCIExpressionParser::Compile(TDataSet* dataSet,
                                                              const QString& text,
                                                              const QString& assignedField,
                                                              quint8 flags,
                                                              TFilterOptions options) {
  auto expr = std::make_unique<TOCIExpression>(dataSet, options, assignedField, flags);
  expr_ = expr.get();
  text_ = text;
  pos_ = 0;
  kind_ = tkEnd;
  prevKind_ = tkEnd;
  flags_ = flags;
  dataSet_ = dataSet;
  rewriting_ = false;
  nesting_ = 0;
  NextToken();
  TOCIExpressionNode* root = ParseOr();
  if (kind_ != tkEnd) Error(QStringLiteral("Filter expression incorrectly terminated"));
  if ((flags & ecfAggregate) && root->scope != skAgg)
    Error(QStringLiteral("Expression is not an aggregate expression"));
  if (!(flags & ecfAggregate) && root->scope == skAgg)
    Error(QStringLiteral("Aggregate expressions not allowed in filters"));
  if ((flags & ecfAssign) && !assignedField.isEmpty()) {
    TOCIExpressionNode* fieldNode = NewNode(enField, ftUnknown, skField);
    fieldNode->value = assignedField;
    fieldNode->field = dataSet ? dataSet->FieldByName(assignedField) : nullptr;
    if (!fieldNode->field)
      DatabaseError(QString::fromLatin1(DBMessages::SFieldNotFound).arg(assignedField));
    const TFieldType ft = fieldNode->field->DataType();
    fieldNode->dataType = ft;
    if (IsText(root->dataType) && (IsDate(ft) || ft == ftBoolean)) root->dataType = ft;
    const bool nullConst = root->kind == enConst && root->value.IsNull();
    if (!nullConst) {
      const TFieldType rt = root->dataType;
      const bool ok = (IsDate(ft) && IsDate(rt)) || (IsNumeric(ft) && IsNumeric(rt)) ||
                      (IsText(ft) && IsText(rt)) || (ft == ftBoolean && rt == ftBoolean);
      if (!ok) Error(QStringLiteral("Type mismatch in expression"));
    }
    TOCIExpressionNode* assign = NewNode(enOperator, ft, skField);
    assign->op = canASSIGN;
    assign->left = root;
    assign->right = fieldNode;
    root = assign;
  } else if (!(flags & (ecfAggregate | ecfAssign)) && root->dataType != ftBoolean) {
    Error(QStringLiteral("Incorrectly formed filter expression"));
  }
  expr->SetRoot(root);
  return expr;
}

QString DumpNode(const TOCIExpressionNode* node) {
  if (!node) return QStringLiteral("-");
  static const char* const names[] = {
      "NOTDEFINED", "ASSIGN", "OR",      "AND",     "NOT",       "EQ",      "NE",
      "GE",         "LE",     "GT",      "LT",      "LIKE",      "ISBLANK", "NOTBLANK",
      "IN",         "CONCAT", "ADD",     "SUB",     "MUL",       "DIV",     "NOTIN",
      "ANY",        "ALL",    "NOTLIKE", "BETWEEN", "NOTBETWEEN"};
  QStringList parts;
  switch (node->kind) {
    case enField:
      return node->value.AsString();
    case enConst:
      if (node->value.IsNull()) return QStringLiteral("NULL");
      if (VarIsStr(node->value)) return "'" + node->value.AsString() + "'";
      return QString::number(node->value.AsDouble(), 'g', 15);
    case enFunc:
      if (node->args.empty()) return node->value.AsString();
      for (const TOCIExpressionNode* a : node->args) parts << DumpNode(a);
      return node->value.AsString() + "(" + parts.join(',') + ")";
    default:
      if (node->left) parts << DumpNode(node->left);
      if (node->right) parts << DumpNode(node->right);
      if (!node->args.empty()) {
        QStringList a;
        for (const TOCIExpressionNode* x : node->args) a << DumpNode(x);
        parts << "[" + a.join(',') + "]";
      }
      return QString::fromLatin1(names[node->op]) + "(" + parts.join(',') + ")";
  }
}

}  // namespace quarnel::oci
