// Evaluation of compiled expressions and the function table of the expression language.
#include <QMap>
#include <cmath>

#include "oracle_oci/filter_expression.h"
#include "oracle_oci/oci_dataset.h"
#include "oracle_oci/oci_sequence.h"
#include "oracle_oci/oci_util.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"

namespace quarnel::oci {

TOCIExpression::TOCIExpression(TDataSet* dataSet, TFilterOptions options,
                               const QString& assignedField, quint8 flags)
    : dataSet_(dataSet), options_(options), assignedField_(assignedField), flags_(flags) {}

TOCIExpressionNode* TOCIExpression::NewNode() {
  auto node = std::make_unique<TOCIExpressionNode>();
  if (!nodes_.empty()) nodes_.back()->next = node.get();
  nodes_.push_back(std::move(node));
  return nodes_.back().get();
}

Variant TOCIExpression::Evaluate() {
  Variant result;
  if (root_) EvaluateNode(root_, result);
  return result;
}

namespace {

bool IsNullArg(const Variant& v) {
  return v.IsNull() || v.IsEmpty() || (VarIsStr(v) && v.AsString().isEmpty());
}

}  // namespace

bool TOCIExpression::Compare(TOCIExpressionNode* node, const Variant& left, Variant r) {
  Variant l = left;
  const bool ci = options_.testFlag(foCaseInsensitive);
  const bool noPartial = options_.testFlag(foNoPartialCompare);
  if (ci && !noPartial) {
    if (VarIsStr(l)) l = AnsiUpperCase(l.AsString());
    if (VarIsStr(r)) r = AnsiUpperCase(r.AsString());
  }
  switch (node->op) {
    case canEQ:
      if (noPartial) return l == r;
      if (VarIsStr(l) && VarIsStr(r)) {
        QString a = l.AsString(), b = r.AsString();
        if (!a.isEmpty() && !b.isEmpty()) {
          bool partial = node->partial != 0;
          if (a.endsWith('*')) {
            a.chop(1);
            partial = true;
          }
          if (b.endsWith('*')) {
            b.chop(1);
            partial = true;
          }
          if (partial)
            return b.size() <= a.size() &&
                   (ci ? AnsiSameText(a.left(b.size()), b) : a.startsWith(b));
        }
        return ci ? AnsiSameText(a, b) : a == b;
      }
      return l == r;
    case canNE:
      return l != r;
    case canGE:
      return l >= r;
    case canLE:
      return l <= r;
    case canGT:
      return l > r;
    case canLT:
      return l < r;
    default:
      return false;
  }
}

void TOCIExpression::EvaluateNode(TOCIExpressionNode* node, Variant& result) {
  switch (node->kind) {
    case enField:
      result = node->field ? node->field->AsVariant()
                           : dataSet_->FieldByName(node->value.AsString())->AsVariant();
      return;
    case enConst:
      result = node->value;
      return;
    case enFunc: {
      const TOCIFuncDesc& desc = FunctionAt(node->funcIndex);
      Variant args = Variant::Null();
      if (!node->args.empty()) {
        args = VarArrayCreate({0, static_cast<int>(node->args.size()) - 1});
        for (size_t i = 0; i < node->args.size(); ++i)
          EvaluateNode(node->args[i], args[static_cast<int>(i)]);
      }
      result = Variant();
      desc.impl(args, this, result);
      return;
    }
    case enOperator:
      break;
    default:
      result = Variant();
      return;
  }
  Variant l, r;
  switch (node->op) {
    case canASSIGN:
      EvaluateNode(node->left, l);
      dataSet_->FieldByName(node->right->value.AsString())->SetAsVariant(l);
      result = l;
      return;
    case canOR:
      EvaluateNode(node->left, l);
      if (l.AsBoolean()) {
        result = true;
        return;
      }
      EvaluateNode(node->right, r);
      result = r.AsBoolean();
      return;
    case canAND:
      EvaluateNode(node->left, l);
      if (!l.AsBoolean()) {
        result = false;
        return;
      }
      EvaluateNode(node->right, r);
      result = r.AsBoolean();
      return;
    case canNOT:
      EvaluateNode(node->left, l);
      result = !l.AsBoolean();
      return;
    case canEQ:
    case canNE:
    case canGE:
    case canLE:
    case canGT:
    case canLT: {
      EvaluateNode(node->left, l);
      TOCIExpressionNode* right = node->right;
      if (right->kind == enOperator && (right->op == canANY || right->op == canALL)) {
        bool value = false;
        for (TOCIExpressionNode* element : right->args) {
          EvaluateNode(element, r);
          value = Compare(node, l, r);
          if (right->op == canANY ? value : !value) break;
        }
        result = value;
        return;
      }
      EvaluateNode(right, r);
      result = Compare(node, l, r);
      return;
    }
    case canLIKE:
    case canNOTLIKE: {
      EvaluateNode(node->left, l);
      EvaluateNode(node->right, r);
      QChar escape = QChar(9);
      if (!node->args.empty()) {
        Variant e;
        EvaluateNode(node->args.front(), e);
        const QString text = VarToStr(e);
        if (!text.isEmpty()) escape = text[0];
      }
      bool like = false;
      if (!(l.IsNull() || l.IsEmpty() || r.IsNull() || r.IsEmpty()))
        like = Like(VarToStr(l), VarToStr(r), options_.testFlag(foCaseInsensitive),
                    QLatin1Char('%'), QLatin1Char('_'), escape);
      result = node->op == canLIKE ? like : !like;
      return;
    }
    case canISBLANK:
    case canNOTBLANK: {
      bool blank;
      if (node->left->kind == enField && node->left->field) {
        blank = node->left->field->IsNull();
      } else {
        EvaluateNode(node->left, l);
        blank = IsNullArg(l);
      }
      result = node->op == canISBLANK ? blank : !blank;
      return;
    }
    case canIN:
    case canNOTIN: {
      EvaluateNode(node->left, l);
      bool found = false;
      for (TOCIExpressionNode* element : node->args) {
        EvaluateNode(element, r);
        if (l == r) {
          found = true;
          break;
        }
      }
      result = node->op == canIN ? found : !found;
      return;
    }
    case canBETWEEN:
    case canNOTBETWEEN: {
      EvaluateNode(node->left, l);
      EvaluateNode(node->args[0], r);
      bool inside = l >= r;
      if (inside) {
        EvaluateNode(node->args[1], r);
        inside = l <= r;
      }
      result = node->op == canBETWEEN ? inside : !inside;
      return;
    }
    case canCONCAT:
    case canADD:
    case canSUB:
    case canMUL:
    case canDIV:
      EvaluateNode(node->left, l);
      EvaluateNode(node->right, r);
      switch (node->op) {
        case canSUB:
          result = l - r;
          break;
        case canMUL:
          result = l * r;
          break;
        case canDIV:
          result = l / r;
          break;
        default:
          result = l + r;
          break;
      }
      return;
    default:
      result = Variant();
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// The functions

namespace {

int ArgCount(const Variant& args) { return VarIsArray(args) ? VarArrayHighBound(args, 1) + 1 : 0; }
bool AnyNull(const Variant& args) {
  for (int i = 0; i < ArgCount(args); ++i)
    if (IsNullArg(args[i])) return true;
  return false;
}
void SetText(Variant& result, const QString& text) {
  result = text.isEmpty() ? Variant::Null() : Variant(text);
}
// Functions that follow the common NULL rule.
#define NULL_RULE             \
  if (AnyNull(args)) {        \
    result = Variant::Null(); \
    return;                   \
  }

QString Str(const Variant& v) { return VarToStr(v); }
TDateTime Dt(const Variant& v) { return v.AsDateTime(); }

void FnUpper(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  SetText(result, AnsiUpperCase(Str(args[0])));
}
void FnLower(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  SetText(result, AnsiLowerCase(Str(args[0])));
}
void FnSubstr(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const QString s = Str(args[0]);
  int p = args[1].AsInteger();
  if (p < 0) p = p + static_cast<int>(s.size()) + 1;
  if (p < 1) p = 1;
  int l = static_cast<int>(s.size());
  if (ArgCount(args) > 2) {
    l = args[2].AsInteger();
    if (l < 1) {
      result = Variant::Null();
      return;
    }
  }
  SetText(result, s.mid(p - 1, l));
}
QString TrimSet(QString s, const QString& set, bool left, bool right) {
  while (left && !s.isEmpty() && set.contains(s.front())) s.remove(0, 1);
  while (right && !s.isEmpty() && set.contains(s.back())) s.chop(1);
  return s;
}
template <bool L, bool R>
void FnTrim(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const QString set = ArgCount(args) > 1 ? Str(args[1]) : QStringLiteral(" ");
  SetText(result, TrimSet(Str(args[0]), set, L, R));
}
template <int Part>
void FnDatePart(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  int y, m, d, h, mi, s, ms;
  DecodeDate(Dt(args[0]), y, m, d);
  DecodeTime(Dt(args[0]), h, mi, s, ms);
  const int parts[] = {y, m, d, h, mi, s};
  result = parts[Part];
}
void FnNow(const Variant&, TOCIExpression*, Variant& result) { result = Variant::FromDate(Now()); }
void FnDate(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = static_cast<int>(std::floor(args[0].AsDouble()));
}
void FnTime(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const double d = args[0].AsDouble();
  result = d - std::floor(d);
}
void FnAggregate(const Variant&, TOCIExpression*, Variant&) {
  throw Exception(QStringLiteral("Aggregate functions jet not ready !"));
}
template <double (*F)(double)>
void FnMath(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = F(args[0].AsDouble());
}
Variant Whole(double v) {
  if (v >= -2147483648.0 && v <= 2147483647.0) return Variant(static_cast<int>(v));
  return Variant(static_cast<qint64>(v));
}
void FnCeil(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = Whole(std::ceil(args[0].AsDouble()));
}
void FnFloor(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = Whole(std::floor(args[0].AsDouble()));
}
void FnLog(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = std::log(args[1].AsDouble()) / std::log(args[0].AsDouble());
}
void FnMod(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = args[1].AsDouble() == 0 ? args[0] : VarMod(args[0], args[1]);
}
void FnPower(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = std::pow(args[0].AsDouble(), args[1].AsDouble());
}
// The value scaled by 10^digits, cleared of the binary noise that multiplication leaves
// (2.675 * 100 must be the half 267.5, not 267.49999...).
double Scaled(double value, int digits, double& scale) {
  scale = std::pow(10.0, digits);
  return QString::number(value * scale, 'g', 15).toDouble();
}
void FnRound(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const int digits = ArgCount(args) > 1 ? args[1].AsInteger() : 0;
  double scale;
  const double v = Scaled(args[0].AsDouble(), digits, scale);
  result = std::nearbyint(v) / scale;  // halves go to the even neighbour
}
void FnTrunc(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const int digits = ArgCount(args) > 1 ? args[1].AsInteger() : 0;
  double scale;
  const double v = Scaled(args[0].AsDouble(), digits, scale);
  result = std::trunc(v) / scale;
}
void FnSign(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const double v = args[0].AsDouble();
  result = v > 0 ? 1 : v < 0 ? -1 : 0;
}
void FnRownum(const Variant&, TOCIExpression* expr, Variant& result) {
  result = expr->DataSet() ? expr->DataSet()->RecNo() : 0;
}
void FnChr(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  SetText(result, QString(QChar(static_cast<char16_t>(args[0].AsInteger()))));
}
void FnAscii(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = static_cast<int>(Str(args[0]).at(0).unicode());
}
void FnConcat(const Variant& args, TOCIExpression*, Variant& result) {
  if (IsNullArg(args[0]))
    result = args[1];
  else if (IsNullArg(args[1]))
    result = args[0];
  else
    result = args[0] + args[1];
}
void FnInitcap(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  QString s = Str(args[0]);
  auto latin = [](QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (int i = 0; i < s.size(); ++i)
    if (latin(s[i]) && (i == 0 || !latin(s[i - 1]))) s[i] = s[i].toUpper();
  SetText(result, s);
}
template <bool Left>
void FnPad(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const QString s = Str(args[0]);
  const int width = args[1].AsInteger();
  if (width <= s.size()) {
    SetText(result, s);
    return;
  }
  QString pad = ArgCount(args) > 2 ? Str(args[2]) : QStringLiteral(" ");
  const int need = width - static_cast<int>(s.size());
  while (pad.size() < need) pad += pad;
  pad.truncate(need);
  SetText(result, Left ? pad + s : s + pad);
}
void FnReplace(const Variant& args, TOCIExpression*, Variant& result) {
  if (IsNullArg(args[0])) {
    result = Variant::Null();
    return;
  }
  QString s = Str(args[0]);
  if (IsNullArg(args[1])) {
    SetText(result, s);
    return;
  }
  const QString what = Str(args[1]);
  const QString with = ArgCount(args) > 2 && !IsNullArg(args[2]) ? Str(args[2]) : QString();
  // The search goes on after the inserted text, so a replacement containing the search text
  // ends.
  int from = 0;
  for (;;) {
    const int at = static_cast<int>(s.indexOf(what, from));
    if (at < 0) break;
    s.replace(at, what.size(), with);
    from = at + static_cast<int>(with.size());
  }
  SetText(result, s);
}
int SoundexCode(QChar c) {
  static const char codes[] = "01230120022455012623010202";  // A..Z
  return codes[c.toUpper().unicode() - 'A'] - '0';
}
void FnSoundex(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const QString s = Trim(Str(args[0]));
  auto latin = [](QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  QString code;
  int prev = -1;
  for (QChar c : s) {
    if (!latin(c)) continue;
    const int v = SoundexCode(c);
    if (code.isEmpty()) {
      code += c.toUpper();
      prev = v;
      continue;
    }
    if (v != 0 && v != prev) code += QChar('0' + v);
    prev = v;
  }
  if (code.isEmpty()) {
    result = Variant::Null();
    return;
  }
  code.truncate(4);
  while (code.size() < 4) code += '0';
  result = code;
}
void FnTranslate(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const QString s = Str(args[0]), from = Str(args[1]), to = Str(args[2]);
  QString out;
  for (QChar c : s) {
    const int k = static_cast<int>(from.indexOf(c));
    if (k < 0)
      out += c;
    else if (k < to.size())
      out += to[k];
  }
  SetText(result, out);
}
void FnInstr(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const QString s = Str(args[0]), what = Str(args[1]);
  const int n = static_cast<int>(s.size());
  int p = ArgCount(args) > 2 ? args[2].AsInteger() : 1;
  const int o = ArgCount(args) > 3 ? args[3].AsInteger() : 1;
  if (o < 1) {
    result = Variant::Null();
    return;
  }
  int found = 0;
  if (p < 0) {
    // Backward from that position: the o-th occurrence counted from the end.
    for (int i = p + n + 1; i >= 1; --i)
      if (s.mid(i - 1, what.size()) == what && ++found == o) {
        result = i;
        return;
      }
  } else {
    if (p < 1) p = 1;
    for (int i = p; i + what.size() - 1 <= n; ++i)
      if (s.mid(i - 1, what.size()) == what && ++found == o) {
        result = i;
        return;
      }
  }
  result = 0;
}
void FnLength(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = static_cast<int>(Str(args[0]).size());
}
TDateTime AddMonths(TDateTime date, int months) {
  int y, m, d;
  DecodeDate(date, y, m, d);
  int total = y * 12 + (m - 1) + months;
  y = total / 12;
  m = total % 12 + 1;
  // The day stays when the target month has it, else that month's last day.
  return EncodeDate(y, m, std::min(d, DaysInMonth(y, m)));
}
void FnAddMonths(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result =
      Variant::FromDate(AddMonths(Dt(args[0]), static_cast<int>(std::trunc(args[1].AsDouble()))));
}
void FnMonthsBetween(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  int y1, m1, d1, y2, m2, d2;
  DecodeDate(Dt(args[0]), y1, m1, d1);
  DecodeDate(Dt(args[1]), y2, m2, d2);
  result = ((y1 * 372.0 + m1 * 31 + d1) - (y2 * 372.0 + m2 * 31 + d2)) / 31;
}
template <bool Last>
void FnMonthEdge(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const double v = args[0].AsDouble();
  int y, m, d;
  DecodeDate(v, y, m, d);
  const double time = v - std::floor(v);
  result = Variant::FromDate(EncodeDate(y, m, Last ? DaysInMonth(y, m) : 1) + time);
}
void FnNextDay(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const TDateTime start = Dt(args[0]);
  const QString name = Str(args[1]);
  const TFormatSettings& fs = DefaultFormatSettings();
  for (int i = 1; i <= 7; ++i) {
    const TDateTime day = start + i;
    if (fs.LongDayNames[static_cast<size_t>(DayOfWeek(day) - 1)].startsWith(name,
                                                                            Qt::CaseInsensitive)) {
      result = Variant::FromDate(day);
      return;
    }
  }
  result = Variant::Null();
}
void FnToChar(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  const Variant& v = args[0];
  if (ArgCount(args) < 2) {
    SetText(result, VarToStr(v));
  } else if (v.VarType() == varDate) {
    SetText(result, FormatDateTime(Str(args[1]), Dt(v)));
  } else if (VarIsNumeric(v)) {
    SetText(result, FormatFloat(Str(args[1]), v.AsDouble()));
  } else {
    SetText(result, VarToStr(v));
  }
}
void FnToDate(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  if (ArgCount(args) > 1) {
    TFormatSettings fs = DefaultFormatSettings();
    fs.ShortDateFormat = Str(args[1]);
    TDefaultFormatSettingsScope scope(fs);
    result = Variant::FromDate(StrToDateTime(Str(args[0])));
  } else {
    result = Variant::FromDate(StrToDateTime(Str(args[0])));
  }
}
void FnToNumber(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = args[0].AsDouble();
}
void FnDecode(const Variant& args, TOCIExpression*, Variant& result) {
  const int count = ArgCount(args);
  for (int i = 1; i + 1 < count; i += 2)
    if (args[0] == args[i]) {
      result = args[i + 1];
      return;
    }
  result = count % 2 == 0 ? args[count - 1] : args[0];
}
void FnIif(const Variant& args, TOCIExpression*, Variant& result) {
  if (IsNullArg(args[0]))
    result = Variant::Null();
  else
    result = args[0].AsBoolean() ? args[1] : args[2];
}
void FnNvl(const Variant& args, TOCIExpression*, Variant& result) {
  result = IsNullArg(args[0]) ? args[1] : args[0];
}
template <bool Greatest>
void FnExtreme(const Variant& args, TOCIExpression*, Variant& result) {
  NULL_RULE
  result = args[0];
  for (int i = 1; i < ArgCount(args); ++i)
    if (Greatest ? args[i] > result : args[i] < result) result = args[i];
}
// Sequences belong to the call-interface data set; any other data set has none.
// The sequences of a call-interface data set's database; other data sets have none (NULL).
TOCISequence* SequenceOf(TOCIExpression* expr, const Variant& name, bool used) {
  auto* dataSet = dynamic_cast<TOCIDataSet*>(expr->DataSet());
  return dataSet != nullptr ? dataSet->GetSequence(Str(name), used) : nullptr;
}
// NEXTVAL(name[, fresh]): without fresh the number is kept for the record until it is posted;
// with it the next call reads a new one.
void FnNextVal(const Variant& args, TOCIExpression* expr, Variant& result) {
  const bool fresh = ArgCount(args) > 1 && !IsNullArg(args[1]) && args[1].AsBoolean();
  TOCISequence* sequence = SequenceOf(expr, args[0], !fresh);
  if (sequence == nullptr) {
    result = Variant::Null();
    return;
  }
  result = sequence->NextValue();
  if (fresh) sequence->MarkForNext();
}
void FnCurrVal(const Variant& args, TOCIExpression* expr, Variant& result) {
  TOCISequence* sequence = SequenceOf(expr, args[0], false);
  result = sequence != nullptr ? Variant(sequence->CurrentValue()) : Variant::Null();
}

double Cosh(double v) { return std::cosh(v); }
double Cos(double v) { return std::cos(v); }
double Exp(double v) { return std::exp(v); }
double Ln(double v) { return std::log(v); }
double Sin(double v) { return std::sin(v); }
double Sinh(double v) { return std::sinh(v); }
double Sqrt(double v) { return std::sqrt(v); }
double Tan(double v) { return std::tan(v); }
double Tanh(double v) { return std::tanh(v); }
double Abs(double v) { return std::fabs(v); }

struct TFunctionTable {
  QStringList names;  // upper-cased, sorted
  std::vector<TOCIFuncDesc> descs;
  TFunctionTable() {
    QMap<QString, TOCIFuncDesc> map;
    auto add = [&](const char* name, TOCIScopeKind scope, TFieldType type, int mn, int mx,
                   TOCIFuncImpl impl, int typeArg = 0) {
      TOCIFuncDesc d;
      d.resultScope = scope;
      d.scopeArg = typeArg;
      d.resultType = type;
      d.typeArg = typeArg;
      d.minArgs = mn;
      d.maxArgs = mx;
      d.impl = impl;
      map.insert(QString::fromLatin1(name), d);
    };
    const TOCIScopeKind a0 = skUnknown;
    const int inf = ociUnlimitedArgs;
    add("UPPER", a0, ftUnknown, 1, 1, FnUpper);
    add("LOWER", a0, ftUnknown, 1, 1, FnLower);
    add("SUBSTRING", a0, ftUnknown, 2, 3, FnSubstr);
    add("SUBSTR", a0, ftUnknown, 2, 3, FnSubstr);
    add("TRIM", a0, ftUnknown, 1, 2, FnTrim<true, true>);
    add("TRIMLEFT", a0, ftUnknown, 1, 2, FnTrim<true, false>);
    add("LTRIM", a0, ftUnknown, 1, 2, FnTrim<true, false>);
    add("TRIMRIGHT", a0, ftUnknown, 1, 2, FnTrim<false, true>);
    add("RTRIM", a0, ftUnknown, 1, 2, FnTrim<false, true>);
    add("YEAR", a0, ftSmallint, 1, 1, FnDatePart<0>);
    add("MONTH", a0, ftSmallint, 1, 1, FnDatePart<1>);
    add("DAY", a0, ftSmallint, 1, 1, FnDatePart<2>);
    add("HOUR", a0, ftSmallint, 1, 1, FnDatePart<3>);
    add("MINUTE", a0, ftSmallint, 1, 1, FnDatePart<4>);
    add("SECOND", a0, ftSmallint, 1, 1, FnDatePart<5>);
    add("GETDATE", skConst, ftDateTime, 0, 0, FnNow);
    add("SYSDATE", skConst, ftDateTime, 0, 0, FnNow);
    add("TODAY", skConst, ftDateTime, 0, 0, FnNow);
    add("DATE", a0, ftDateTime, 1, 1, FnDate);
    add("TIME", a0, ftDateTime, 1, 1, FnTime);
    add("SUM", skAgg, ftFloat, 1, 1, FnAggregate);
    add("AVG", skAgg, ftFloat, 1, 1, FnAggregate);
    add("MIN", skAgg, ftUnknown, 1, 1, FnAggregate);
    add("MAX", skAgg, ftUnknown, 1, 1, FnAggregate);
    add("COUNT", skAgg, ftInteger, 0, 0, FnAggregate);
    add("ABS", a0, ftFloat, 1, 1, FnMath<Abs>);
    add("CEIL", a0, ftInteger, 1, 1, FnCeil);
    add("FLOOR", a0, ftInteger, 1, 1, FnFloor);
    add("COS", a0, ftFloat, 1, 1, FnMath<Cos>);
    add("COSH", a0, ftFloat, 1, 1, FnMath<Cosh>);
    add("EXP", a0, ftFloat, 1, 1, FnMath<Exp>);
    add("LN", a0, ftFloat, 1, 1, FnMath<Ln>);
    add("SIN", a0, ftFloat, 1, 1, FnMath<Sin>);
    add("SINH", a0, ftFloat, 1, 1, FnMath<Sinh>);
    add("SQRT", a0, ftFloat, 1, 1, FnMath<Sqrt>);
    add("TAN", a0, ftFloat, 1, 1, FnMath<Tan>);
    add("TANH", a0, ftFloat, 1, 1, FnMath<Tanh>);
    add("LOG", a0, ftFloat, 2, 2, FnLog);
    add("MOD", a0, ftInteger, 2, 2, FnMod);
    add("POWER", a0, ftFloat, 2, 2, FnPower);
    add("ROUND", a0, ftFloat, 1, 2, FnRound);
    add("TRUNC", a0, ftFloat, 1, 2, FnTrunc);
    add("SIGN", a0, ftInteger, 1, 1, FnSign);
    add("ROWNUM", skField, ftInteger, 0, 0, FnRownum);
    add("CHR", a0, ftString, 1, 1, FnChr);
    add("ASCII", a0, ftInteger, 1, 1, FnAscii);
    add("CONCAT", a0, ftUnknown, 2, 2, FnConcat);
    add("INITCAP", a0, ftUnknown, 1, 1, FnInitcap);
    add("LPAD", a0, ftUnknown, 2, 3, FnPad<true>);
    add("RPAD", a0, ftUnknown, 2, 3, FnPad<false>);
    add("REPLACE", a0, ftUnknown, 2, 3, FnReplace);
    add("SOUNDEX", a0, ftString, 1, 1, FnSoundex);
    add("TRANSLATE", a0, ftUnknown, 3, 3, FnTranslate);
    add("INSTR", a0, ftInteger, 2, 4, FnInstr);
    add("LENGTH", a0, ftInteger, 1, 1, FnLength);
    add("ADD_MONTHS", a0, ftDateTime, 2, 2, FnAddMonths);
    add("MONTHS_BETWEEN", a0, ftInteger, 2, 2, FnMonthsBetween);
    add("LAST_DAY", a0, ftDateTime, 1, 1, FnMonthEdge<true>);
    add("FIRST_DAY", a0, ftDateTime, 1, 1, FnMonthEdge<false>);
    add("NEXT_DAY", a0, ftDateTime, 2, 2, FnNextDay);
    add("TO_CHAR", a0, ftString, 1, 2, FnToChar);
    add("TO_DATE", a0, ftDateTime, 1, 2, FnToDate);
    add("TO_NUMBER", a0, ftFloat, 1, 2, FnToNumber);
    add("DECODE", a0, ftUnknown, 3, inf, FnDecode, 2);
    add("IIF", a0, ftUnknown, 3, 3, FnIif, 1);
    add("IF", a0, ftUnknown, 3, 3, FnIif, 1);
    add("NVL", a0, ftUnknown, 2, 2, FnNvl);
    add("GREATEST", a0, ftUnknown, 1, inf, FnExtreme<true>);
    add("LEAST", a0, ftUnknown, 1, inf, FnExtreme<false>);
    add("NEXTVAL", skConst, ftFloat, 1, 2, FnNextVal);
    add("CURRVAL", skConst, ftFloat, 1, 1, FnCurrVal);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      names << it.key();
      descs.push_back(it.value());
    }
  }
};

const TFunctionTable& Table() {
  static const TFunctionTable table;
  return table;
}

}  // namespace

int FindFunction(const QString& name) {
  const QStringList& names = Table().names;
  const QString key = name.toUpper();
  auto it = std::lower_bound(names.cbegin(), names.cend(), key);
  return it != names.cend() && *it == key ? static_cast<int>(it - names.cbegin()) : -1;
}
const TOCIFuncDesc& FunctionAt(int index) { return Table().descs.at(static_cast<size_t>(index)); }
QString FunctionNameAt(int index) { return Table().names.at(index); }
int FunctionCount() { return static_cast<int>(Table().names.size()); }

}  // namespace quarnel::oci
