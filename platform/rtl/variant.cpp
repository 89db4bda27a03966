#include "platform/rtl/variant.h"
#include "platform/rtl/variant_text.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

struct VarArrayData {
  std::vector<TVarArrayBound> Bounds;  // first dimension first
  std::vector<Variant> Items;          // the first index runs fastest
};

// Reaches the private representation for the operator code below.
struct VariantAccess {
  static const Variant::Data& Data(const Variant& v) { return v.data_; }
  static Variant::Data& Data(Variant& v) { return v.data_; }
  // Makes the empty v a text holding text's characters.
  static void MakeText(Variant& v, QString&& text) noexcept {
    v.type_ = varString;
    v.dateOnly_ = false;
    new (&v.data_.str) QString(std::move(text));
  }
  static VarArrayData& Array(Variant& v) {
    v.DetachArray();
    return *v.data_.arr;
  }
  static const VarArrayData& Array(const Variant& v) { return *v.data_.arr; }
  static Variant MakeArray(std::shared_ptr<VarArrayData> data) {
    Variant v;
    v.type_ = varArray;
    new (&v.data_.arr) std::shared_ptr<VarArrayData>(std::move(data));
    return v;
  }
};

namespace {

constexpr qint64 kCurrencyScale = 10000;

[[noreturn]] void CastError(TVarType from, TVarType to) {
  throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                          .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void OverflowError(TVarType from, TVarType to) {
  throw EVariantError(
      QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
          .arg(VarTypeAsText(from), VarTypeAsText(to)));
}

[[noreturn]] void InvalidOp() { throw EVariantError(QStringLiteral("Invalid variant operation")); }

[[noreturn]] void NotArray() { throw EVariantError(QStringLiteral("Variant is not an array")); }

[[noreturn]] void BadIndex() {
  throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
}

[[noreturn]] void FloatOverflow() { throw EOverflow(QStringLiteral("Floating point overflow")); }

[[noreturn]] void FloatDivByZero(double dividend) {
  if (dividend == 0 || std::isnan(dividend))
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
  throw EZeroDivide(QStringLiteral("Floating point division by zero"));
}

[[noreturn]] void IntDivByZero() { throw EDivByZero(QStringLiteral("Division by zero")); }

[[noreturn]] void BcdOverflow() { throw EOverflow(QStringLiteral("BCD overflow")); }

Variant Joined(const QString& a, const QString& b) {
  if (a.size() + b.size() > kMaxVariantTextLength)
    throw EOutOfMemory(QStringLiteral("Текст длиннее %1 символов: строка не может расти дальше")
                           .arg(kMaxVariantTextLength));
  return Variant(a + b);
}

// Kinds whose value lives outside the 64 bits of the union.
bool Managed(TVarType t) { return t == varString || t == varArray || t == varFMTBcd; }

bool FitsInt32(qint64 v) {
  return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

// Integer when the value fits, else Int64.
Variant IntResult(qint64 v) { return FitsInt32(v) ? Variant(static_cast<int>(v)) : Variant(v); }

// A finite result from finite operands; an infinite one is the classic overflow fault.
double CheckedFloat(double r, double x, double y) {
  if (std::isinf(r) && std::isfinite(x) && std::isfinite(y)) FloatOverflow();
  return r;
}

// Rounds a scaled currency to whole units, halves to even.
qint64 RoundScaled(qint64 scaled) {
  qint64 q = scaled / kCurrencyScale;
  const qint64 r = scaled % kCurrencyScale;
  if (r > kCurrencyScale / 2 || (r == kCurrencyScale / 2 && (q & 1))) ++q;
  if (r < -kCurrencyScale / 2 || (r == -kCurrencyScale / 2 && (q & 1))) --q;
  return q;
}

// 2^63 as a double; the int64 range is [-2^63, 2^63).
constexpr double kTwo63 = 9223372036854775808.0;

bool DoubleToInt64(double d, qint64& out) {
  const double r = std::nearbyint(d);
  if (!(r >= -kTwo63 && r < kTwo63)) return false;
  out = static_cast<qint64>(r);
  return true;
}

bool DoubleToCurrency(double d, qint64& scaled) {
  const double r = std::nearbyint(d * kCurrencyScale);
  if (!(r >= -kTwo63 && r < kTwo63)) return false;
  scaled = static_cast<qint64>(r);
  return true;
}

bool BoolText(const QString& s, bool& value) {
  const QString t = Trim(s);
  if (SameText(t, QStringLiteral("True"))) {
    value = true;
    return true;
  }
  if (SameText(t, QStringLiteral("False"))) {
    value = false;
    return true;
  }
  return false;
}

// A text as a number: an integer (decimal or "$" hex), a floating number with the default
// decimal separator, or "True"/"False" as -1/0.
struct ParsedNumber {
  bool IsInt = false;
  qint64 Int = 0;
  double Float = 0;
  double AsDouble() const { return IsInt ? static_cast<double>(Int) : Float; }
};

bool ParseNumber(const QString& s, ParsedNumber& n) {
  if (TryStrToInt64(s, n.Int)) {
    n.IsInt = true;
    return true;
  }
  if (TryStrToFloat(s, n.Float)) return true;
  bool b = false;
  if (BoolText(s, b)) {
    n.IsInt = true;
    n.Int = b ? -1 : 0;
    return true;
  }
  return false;
}

// The value as a whole number, halves rounded to even; `target` names the kind in error texts.
qint64 IntegerOf(const Variant& v, TVarType target) {
  const auto& d = VariantAccess::Data(v);
  qint64 r = 0;
  switch (v.VarType()) {
    case varEmpty:
      return 0;
    case varBoolean:
      return d.b ? -1 : 0;
    case varInteger:
      return d.i;
    case varInt64:
      return d.i64;
    case varCurrency:
      return RoundScaled(d.i64);
    case varDouble:
    case varDate:
      if (!DoubleToInt64(d.d, r)) OverflowError(v.VarType(), target);
      return r;
    case varFMTBcd:
      if (!BcdToInt64(*d.bcd, r)) OverflowError(varFMTBcd, target);
      return r;
    case varString: {
      ParsedNumber n;
      if (!ParseNumber(d.str, n)) CastError(varString, target);
      if (n.IsInt) return n.Int;
      if (!DoubleToInt64(n.Float, r)) OverflowError(varString, target);
      return r;
    }
    default:
      CastError(v.VarType(), target);
  }
}

// Operand classes of the operator rules.
enum class Cls { Empty, Null, Bool, Int, I64, Flt, Cur, Dat, Str, Bcd, Err };

Cls ClassOf(TVarType t) {
  switch (t) {
    case varEmpty:
      return Cls::Empty;
    case varNull:
      return Cls::Null;
    case varBoolean:
      return Cls::Bool;
    case varInteger:
      return Cls::Int;
    case varInt64:
      return Cls::I64;
    case varDouble:
      return Cls::Flt;
    case varCurrency:
      return Cls::Cur;
    case varDate:
      return Cls::Dat;
    case varString:
      return Cls::Str;
    case varFMTBcd:
      return Cls::Bcd;
    default:
      return Cls::Err;
  }
}

int Rank(Cls c) {
  switch (c) {
    case Cls::Empty:
      return 1;  // counts as Integer 0
    case Cls::Bool:
      return 0;
    case Cls::Int:
      return 1;
    case Cls::I64:
      return 2;
    case Cls::Flt:
      return 3;
    case Cls::Cur:
      return 4;
    case Cls::Dat:
      return 5;
    default:
      return 3;  // Str next to a plain number: Double
  }
}

// The domain two non-Null, non-error operands are computed in.
Cls Domain(Cls a, Cls b) {
  if (a == Cls::Bcd || b == Cls::Bcd) return a == Cls::Dat || b == Cls::Dat ? Cls::Dat : Cls::Bcd;
  if (a == Cls::Str && b == Cls::Str) return Cls::Flt;
  if (a == Cls::Str || b == Cls::Str) {
    const Cls other = a == Cls::Str ? b : a;
    switch (other) {
      case Cls::Bool:
        return Cls::Bool;
      case Cls::Cur:
        return Cls::Cur;
      case Cls::Dat:
        return Cls::Dat;
      default:
        return Cls::Flt;
    }
  }
  const int r = std::max(Rank(a), Rank(b));
  static constexpr Cls kByRank[] = {Cls::Bool, Cls::Int, Cls::I64, Cls::Flt, Cls::Cur, Cls::Dat};
  return kByRank[r];
}

// Operand values in a domain. Strings go through the conversion of the domain's kind.
qint64 BoolValue(const Variant& v) { return v.AsBoolean() ? -1 : 0; }

double DomainDouble(const Variant& v, Cls domain) {
  if (domain == Cls::Bool) return static_cast<double>(BoolValue(v));
  if (domain == Cls::Dat) return v.AsDateTime();
  return v.AsDouble();
}

enum class ArithOp { Add, Sub, Mul };

Variant IntArith(ArithOp op, qint64 x, qint64 y) {
  // Both operands fit in 32 bits, so the exact result fits in 64.
  switch (op) {
    case ArithOp::Add:
      return IntResult(x + y);
    case ArithOp::Sub:
      return IntResult(x - y);
    case ArithOp::Mul:
      return IntResult(x * y);
  }
  return Variant();
}

double FloatArith(ArithOp op, double x, double y) {
  double r = 0;
  switch (op) {
    case ArithOp::Add:
      r = x + y;
      break;
    case ArithOp::Sub:
      r = x - y;
      break;
    case ArithOp::Mul:
      r = x * y;
      break;
  }
  return CheckedFloat(r, x, y);
}

Variant Int64Arith(ArithOp op, qint64 x, qint64 y) {
  qint64 r = 0;
  bool overflow = false;
  switch (op) {
    case ArithOp::Add:
      overflow = __builtin_add_overflow(x, y, &r);
      break;
    case ArithOp::Sub:
      overflow = __builtin_sub_overflow(x, y, &r);
      break;
    case ArithOp::Mul:
      overflow = __builtin_mul_overflow(x, y, &r);
      break;
  }
  if (overflow) return FloatArith(op, static_cast<double>(x), static_cast<double>(y));
  return Variant(r);
}

Variant CurrencyArith(ArithOp op, qint64 x, qint64 y) {
  qint64 r = 0;
  switch (op) {
    case ArithOp::Add:
      if (__builtin_add_overflow(x, y, &r)) FloatOverflow();
      break;
    case ArithOp::Sub:
      if (__builtin_sub_overflow(x, y, &r)) FloatOverflow();
      break;
    case ArithOp::Mul: {
      // Exact product of the scaled values, rounded back to four decimals, halves to even.
      const __int128 p = static_cast<__int128>(x) * y;
      __int128 q = p / kCurrencyScale;
      const __int128 rem = p % kCurrencyScale;
      if (rem > kCurrencyScale / 2 || (rem == kCurrencyScale / 2 && (q & 1))) ++q;
      if (rem < -kCurrencyScale / 2 || (rem == -kCurrencyScale / 2 && (q & 1))) --q;
      if (q < std::numeric_limits<qint64>::min() || q > std::numeric_limits<qint64>::max())
        FloatOverflow();
      r = static_cast<qint64>(q);
      break;
    }
  }
  return Variant(Currency::FromScaled(r));
}

bool BcdArithFits(ArithOp op, const TBcd& x, const TBcd& y, TBcd& r) {
  switch (op) {
    case ArithOp::Add:
      return BcdAdd(x, y, r);
    case ArithOp::Sub:
      return BcdSubtract(x, y, r);
    case ArithOp::Mul:
      return BcdMultiply(x, y, r);
  }
  return false;
}

Variant Arith(ArithOp op, const Variant& a, const Variant& b) {
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  const auto& da = VariantAccess::Data(a);
  const auto& db = VariantAccess::Data(b);
  if (ta == varDouble && tb == varDouble) return FloatArith(op, da.d, db.d);
  if (ta == varInteger && tb == varInteger) return IntArith(op, da.i, db.i);
  const Cls ca = ClassOf(ta);
  const Cls cb = ClassOf(tb);
  if (ca == Cls::Err || cb == Cls::Err) InvalidOp();
  if (ca == Cls::Null || cb == Cls::Null) return Variant::Null();
  if (op == ArithOp::Add) {
    if (ca == Cls::Str && cb == Cls::Str) return Joined(da.str, db.str);
    if (ca == Cls::Str && cb == Cls::Empty) return a;
    if (ca == Cls::Empty && cb == Cls::Str) return b;
  }
  switch (Domain(ca, cb)) {
    case Cls::Bool:
      return IntArith(op, BoolValue(a), BoolValue(b));
    case Cls::Int:
      return IntArith(op, a.AsInteger(), b.AsInteger());
    case Cls::I64:
      return Int64Arith(op, a.AsInt64(), b.AsInt64());
    case Cls::Cur:
      return CurrencyArith(op, a.AsCurrency().Scaled, b.AsCurrency().Scaled);
    case Cls::Bcd: {
      // A decimal meeting a float that no decimal can hold (1e300), or a result beyond the
      // decimals, gives a float, as two floats would, rather than failing on the way.
      const bool withFloat = ta == varDouble || tb == varDouble;
      TBcd x, y, r;
      const bool held = (ta == varDouble ? BcdFromDouble(da.d, x) : (x = a.AsBcd(), true)) &&
                        (tb == varDouble ? BcdFromDouble(db.d, y) : (y = b.AsBcd(), true));
      if (held && BcdArithFits(op, x, y, r)) return Variant(r);
      if (withFloat) return FloatArith(op, a.AsDouble(), b.AsDouble());
      BcdOverflow();
    }
    case Cls::Dat: {
      const double r = FloatArith(op, DomainDouble(a, Cls::Dat), DomainDouble(b, Cls::Dat));
      // The distance between two dates, and any product, is a plain number.
      if (op == ArithOp::Mul || (op == ArithOp::Sub && ta == varDate && tb == varDate))
        return Variant(r);
      return Variant::FromDate(r);
    }
    default:
      return FloatArith(op, DomainDouble(a, Cls::Flt), DomainDouble(b, Cls::Flt));
  }
}

Variant Divide(const Variant& a, const Variant& b) {
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  const Cls ca = ClassOf(ta);
  const Cls cb = ClassOf(tb);
  if (ca == Cls::Err || cb == Cls::Err) InvalidOp();
  if (ca == Cls::Null || cb == Cls::Null) return Variant::Null();
  const Cls domain = Domain(ca, cb);
  TBcd unused;
  const bool floatBeyondDecimals =
      (ta == varDouble && !BcdFromDouble(VariantAccess::Data(a).d, unused)) ||
      (tb == varDouble && !BcdFromDouble(VariantAccess::Data(b).d, unused));
  if (domain == Cls::Bcd && !floatBeyondDecimals) {
    const TBcd x = a.AsBcd();
    const TBcd y = b.AsBcd();
    if (BcdIsZero(y)) FloatDivByZero(BcdIsZero(x) ? 0 : 1);
    TBcd r;
    if (!BcdDivide(x, y, r)) BcdOverflow();
    return Variant(r);
  }
  const double x = DomainDouble(a, domain);
  const double y = DomainDouble(b, domain);
  if (y == 0) FloatDivByZero(x);
  const double r = CheckedFloat(x / y, x, y);
  // An amount divided by a number stays an amount; the ratio of two amounts is a number.
  if (domain == Cls::Cur && !(ta == varCurrency && tb == varCurrency)) {
    qint64 scaled = 0;
    if (!DoubleToCurrency(r, scaled)) FloatOverflow();
    return Variant(Currency::FromScaled(scaled));
  }
  return Variant(r);
}

// An operand of div, mod and the bitwise operators; Wide when it needs 64 bits.
struct IntOperand {
  qint64 Value = 0;
  bool Wide = false;
};

IntOperand ToIntOperand(const Variant& v, Cls domain) {
  IntOperand r;
  r.Value = domain == Cls::Bool ? BoolValue(v)
                                : IntegerOf(v, v.VarType() == varInt64 ? varInt64 : varInteger);
  r.Wide = v.VarType() == varInt64 || !FitsInt32(r.Value);
  return r;
}

Variant IntDivMod(bool mod, const Variant& a, const Variant& b) {
  const Cls ca = ClassOf(a.VarType());
  const Cls cb = ClassOf(b.VarType());
  if (ca == Cls::Err || cb == Cls::Err) InvalidOp();
  if (ca == Cls::Null || cb == Cls::Null) return Variant::Null();
  const Cls domain = Domain(ca, cb);
  const IntOperand x = ToIntOperand(a, domain);
  const IntOperand y = ToIntOperand(b, domain);
  if (y.Value == 0) IntDivByZero();
  if (x.Value == std::numeric_limits<qint64>::min() && y.Value == -1)
    return mod ? Variant(qint64(0)) : Variant(kTwo63);
  const qint64 r = mod ? x.Value % y.Value : x.Value / y.Value;
  return x.Wide || y.Wide ? Variant(r) : IntResult(r);
}

enum class LogicOp { And, Or, Xor };

template <typename T>
T ApplyLogic(LogicOp op, T x, T y) {
  switch (op) {
    case LogicOp::And:
      return x & y;
    case LogicOp::Or:
      return x | y;
    case LogicOp::Xor:
      return x ^ y;
  }
  return x;
}

Variant Logic(LogicOp op, const Variant& a, const Variant& b) {
  const Cls ca = ClassOf(a.VarType());
  const Cls cb = ClassOf(b.VarType());
  if (ca == Cls::Bool && cb == Cls::Bool)
    return Variant(ApplyLogic<bool>(op, VariantAccess::Data(a).b, VariantAccess::Data(b).b));
  if (ca == Cls::Err || cb == Cls::Err) InvalidOp();
  if (ca == Cls::Null || cb == Cls::Null) return Variant::Null();
  const auto boolish = [](Cls c) { return c == Cls::Bool || c == Cls::Str; };
  const bool logical = (boolish(ca) && boolish(cb)) || (ca == Cls::Bool && cb == Cls::Empty) ||
                       (ca == Cls::Empty && cb == Cls::Bool);
  if (logical) return Variant(ApplyLogic<bool>(op, a.AsBoolean(), b.AsBoolean()));
  const IntOperand x = ToIntOperand(a, Cls::Int);
  const IntOperand y = ToIntOperand(b, Cls::Int);
  const qint64 r = ApplyLogic<qint64>(op, x.Value, y.Value);
  return x.Wide || y.Wide ? Variant(r) : IntResult(r);
}

template <typename T>
int Sign(T x, T y) {
  return x < y ? -1 : (y < x ? 1 : 0);
}

constexpr int kUnordered = 2;  // different, without an order (object references)

int CompareStrings(const QString& x, const QString& y, bool ordered) {
  if (x == y) return 0;
  if (!ordered) return 1;
  const int r = AnsiCompareStr(x, y);
  return r != 0 ? Sign(r, 0) : Sign(CompareStr(x, y), 0);
}

// The value an Unassigned operand stands for next to an operand of class c.
const Variant& NeutralFor(Cls c) {
  static const Variant kEmptyText{QString()};
  static const Variant kFalse{false};
  static const Variant kZero{0};
  if (c == Cls::Str) return kEmptyText;
  if (c == Cls::Bool) return kFalse;
  return kZero;
}

// Scaled currency of an operand in the currency domain; false for a Double outside its range.
bool CompareScaled(const Variant& v, qint64& scaled) {
  if (v.VarType() == varDouble) return DoubleToCurrency(VariantAccess::Data(v).d, scaled);
  scaled = v.AsCurrency().Scaled;
  return true;
}

// -1, 0 or 1, or kUnordered for different object references. Raises EVariantError where the
// operands cannot be compared (and for an order of object references when `ordered`).
int Compare(const Variant& a, const Variant& b, bool ordered) {
  const TVarType ta = a.VarType();
  const TVarType tb = b.VarType();
  const auto& da = VariantAccess::Data(a);
  const auto& db = VariantAccess::Data(b);
  if (ta == varInteger && tb == varInteger) return Sign(da.i, db.i);
  if (ta == varDouble && tb == varDouble) return Sign(da.d, db.d);
  if (ta == varString && tb == varString) return CompareStrings(da.str, db.str, ordered);
  Cls ca = ClassOf(ta);
  Cls cb = ClassOf(tb);
  if (ca == Cls::Null || cb == Cls::Null) {
    if (ca == cb) return 0;
    return ca == Cls::Null ? -1 : 1;
  }
  if (ca == Cls::Err || cb == Cls::Err) {
    const bool objects = (ta == varObject || ta == varEmpty) && (tb == varObject || tb == varEmpty);
    if (!objects || ordered) InvalidOp();
    return a.AsObject() == b.AsObject() ? 0 : kUnordered;
  }
  if (ca == Cls::Empty && cb == Cls::Empty) return 0;
  if (ca == Cls::Empty) return Compare(NeutralFor(cb), b, ordered);
  if (cb == Cls::Empty) return Compare(a, NeutralFor(ca), ordered);
  switch (Domain(ca, cb)) {
    case Cls::Bool:
      return Sign(BoolValue(a), BoolValue(b));
    case Cls::Int:
    case Cls::I64:
      return Sign(a.AsInt64(), b.AsInt64());
    case Cls::Cur: {
      qint64 x = 0;
      qint64 y = 0;
      if (CompareScaled(a, x) && CompareScaled(b, y)) return Sign(x, y);
      return Sign(a.AsDouble(), b.AsDouble());
    }
    case Cls::Dat:
      return Sign(DomainDouble(a, Cls::Dat), DomainDouble(b, Cls::Dat));
    case Cls::Bcd: {
      // An infinite Double has no decimal; it orders as a double.
      const auto infinite = [](const Variant& v) {
        return v.VarType() == varDouble && !std::isfinite(VariantAccess::Data(v).d);
      };
      if (infinite(a) || infinite(b)) return Sign(a.AsDouble(), b.AsDouble());
      return BcdCompare(a.AsBcd(), b.AsBcd());
    }
    default:
      return Sign(DomainDouble(a, Cls::Flt), DomainDouble(b, Cls::Flt));
  }
}

[[noreturn]] void CreateError() {
  throw EVariantError(QStringLiteral("Error creating variant or safe array"));
}

// Elements above this count are refused rather than risking an allocation failure.
constexpr qint64 kMaxArrayElements = qint64(1) << 28;

Variant MakeArray(const int* bounds, qsizetype count) {
  if (count == 0 || count % 2 != 0) CreateError();
  auto data = std::make_shared<VarArrayData>();
  qint64 total = 1;
  for (qsizetype i = 0; i < count; i += 2) {
    const qint64 n = qint64(bounds[i + 1]) - bounds[i] + 1;
    if (n < 0) CreateError();
    total *= n;
    if (total > kMaxArrayElements) CreateError();
    data->Bounds.push_back(TVarArrayBound{bounds[i], static_cast<int>(n)});
  }
  data->Items.resize(static_cast<size_t>(total));
  return VariantAccess::MakeArray(std::move(data));
}

const VarArrayData& ArrayOf(const Variant& v) {
  if (!v.IsArray()) NotArray();
  return VariantAccess::Array(v);
}

VarArrayData& ArrayOf(Variant& v) {
  if (!v.IsArray()) NotArray();
  return VariantAccess::Array(v);
}

size_t ElementOffset(const VarArrayData& data, const int* indexes, size_t count) {
  if (count != data.Bounds.size()) BadIndex();
  size_t offset = 0;
  size_t stride = 1;
  for (size_t i = 0; i < count; ++i) {
    const TVarArrayBound& bound = data.Bounds[i];
    const qint64 k = qint64(indexes[i]) - bound.LowBound;
    if (k < 0 || k >= bound.ElementCount) BadIndex();
    offset += static_cast<size_t>(k) * stride;
    stride *= static_cast<size_t>(bound.ElementCount);
  }
  return offset;
}

const TVarArrayBound& BoundOf(const Variant& v, int dim) {
  const VarArrayData& data = ArrayOf(v);
  if (dim < 1 || dim > static_cast<int>(data.Bounds.size())) BadIndex();
  return data.Bounds[static_cast<size_t>(dim - 1)];
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Variant::Variant(unsigned value) noexcept {
  if (value <= unsigned(std::numeric_limits<qint32>::max())) {
    type_ = varInteger;
    data_.i = static_cast<qint32>(value);
  } else {
    type_ = varInt64;
    data_.i64 = value;
  }
}

Variant::Variant(unsigned long value) noexcept : Variant(static_cast<unsigned long long>(value)) {}

Variant::Variant(unsigned long long value) noexcept {
  if (value <= static_cast<unsigned long long>(std::numeric_limits<qint64>::max())) {
    type_ = varInt64;
    data_.i64 = static_cast<qint64>(value);
  } else {
    type_ = varDouble;
    data_.d = static_cast<double>(value);
  }
}

Variant::Variant(const QString& value) : type_(varString) { new (&data_.str) QString(value); }

Variant::Variant(QString&& value) noexcept : type_(varString) {
  new (&data_.str) QString(std::move(value));
}

Variant::Variant(const TBcd& value) : type_(varFMTBcd) {
  new (&data_.bcd) std::shared_ptr<const TBcd>(std::make_shared<const TBcd>(value));
}

Variant::Variant(const char* utf8) : type_(varString) {
  new (&data_.str) QString(QString::fromUtf8(utf8));
}

Variant Variant::Null() noexcept {
  Variant v;
  v.type_ = varNull;
  return v;
}

Variant Variant::FromDate(TDateTime value) noexcept {
  Variant v(value);
  v.type_ = varDate;
  return v;
}

Variant Variant::FromDateOnly(TDateTime value) noexcept {
  Variant v = FromDate(value);
  v.dateOnly_ = true;
  return v;
}

Variant Variant::FromObject(TObject* object) noexcept {
  Variant v;
  v.type_ = varObject;
  v.data_.obj = object;
  return v;
}

Variant::Variant(const Variant& other) : type_(other.type_), dateOnly_(other.dateOnly_) {
  switch (type_) {
    case varString:
      new (&data_.str) QString(other.data_.str);
      break;
    case varArray:
      new (&data_.arr) std::shared_ptr<VarArrayData>(other.data_.arr);
      break;
    case varFMTBcd:
      new (&data_.bcd) std::shared_ptr<const TBcd>(other.data_.bcd);
      break;
    default:
      std::memcpy(static_cast<void*>(&data_), &other.data_, sizeof(qint64));
      break;
  }
}

Variant::Variant(Variant&& other) noexcept : type_(varEmpty) { TakeFrom(other); }

void Variant::TakeFrom(Variant& other) noexcept {
  type_ = other.type_;
  dateOnly_ = other.dateOnly_;
  switch (type_) {
    case varString:
      new (&data_.str) QString(std::move(other.data_.str));
      break;
    case varArray:
      new (&data_.arr) std::shared_ptr<VarArrayData>(std::move(other.data_.arr));
      break;
    case varFMTBcd:
      new (&data_.bcd) std::shared_ptr<const TBcd>(std::move(other.data_.bcd));
      break;
    default:
      std::memcpy(static_cast<void*>(&data_), &other.data_, sizeof(qint64));
      break;
  }
  other.Clear();
}

Variant& Variant::operator=(const Variant& other) {
  if (this == &other) return *this;
  if (!Managed(type_) && !Managed(other.type_)) {
    type_ = other.type_;
    dateOnly_ = other.dateOnly_;
    std::memcpy(static_cast<void*>(&data_), &other.data_, sizeof(qint64));
    return *this;
  }
  if (type_ == varString && other.type_ == varString) {
    data_.str = other.data_.str;
    return *this;
  }
  Variant copy(other);
  *this = std::move(copy);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    // A text taking another's place (a field's value row after row): the texts change places
    // and the old one leaves with `other`, which is left empty as below.
    if (type_ == varString && other.type_ == varString) {
      data_.str.swap(other.data_.str);
      dateOnly_ = other.dateOnly_;
      other.Clear();
      return *this;
    }
    // Only an array holds Variants, so only then may `other` live inside this one.
    if (type_ != varArray) {
      Clear();
      TakeFrom(other);
      return *this;
    }
    // `other` may live inside this Variant's own array: take it out before clearing.
    Variant taken(std::move(other));
    Clear();
    TakeFrom(taken);
  }
  return *this;
}

Variant::~Variant() { Clear(); }

void Variant::Clear() noexcept {
  switch (type_) {
    case varString:
      data_.str.~QString();
      break;
    case varArray:
      data_.arr.~shared_ptr();
      break;
    case varFMTBcd:
      data_.bcd.~shared_ptr();
      break;
    default:
      break;
  }
  type_ = varEmpty;
  dateOnly_ = false;
  data_.i64 = 0;
}

void Variant::DetachArray() {
  if (data_.arr.use_count() > 1) data_.arr = std::make_shared<VarArrayData>(*data_.arr);
}

int Variant::AsInteger() const {
  if (type_ == varInteger) return data_.i;
  const qint64 v = IntegerOf(*this, varInteger);
  if (!FitsInt32(v)) OverflowError(type_, varInteger);
  return static_cast<int>(v);
}

qint64 Variant::AsInt64() const { return IntegerOf(*this, varInt64); }

double Variant::AsDouble() const {
  switch (type_) {
    case varEmpty:
      return 0;
    case varBoolean:
      return data_.b ? -1 : 0;
    case varInteger:
      return data_.i;
    case varInt64:
      return static_cast<double>(data_.i64);
    case varCurrency:
      return static_cast<double>(data_.i64) / kCurrencyScale;
    case varDouble:
    case varDate:
      return data_.d;
    case varFMTBcd:
      return BcdToDouble(*data_.bcd);
    case varString: {
      ParsedNumber n;
      if (!ParseNumber(data_.str, n)) CastError(varString, varDouble);
      return n.AsDouble();
    }
    default:
      CastError(type_, varDouble);
  }
}

bool Variant::AsBoolean() const {
  switch (type_) {
    case varEmpty:
      return false;
    case varBoolean:
      return data_.b;
    case varInteger:
      return data_.i != 0;
    case varInt64:
    case varCurrency:
      return data_.i64 != 0;
    case varDouble:
    case varDate:
      return data_.d != 0;
    case varFMTBcd:
      return !BcdIsZero(*data_.bcd);
    case varString: {
      bool b = false;
      if (BoolText(data_.str, b)) return b;
      ParsedNumber n;
      if (!ParseNumber(data_.str, n)) CastError(varString, varBoolean);
      return n.AsDouble() != 0;
    }
    default:
      CastError(type_, varBoolean);
  }
}

void VarTakeText(Variant& v, QString& text) noexcept {
  if (v.VarType() == varString) {
    VariantAccess::Data(v).str.swap(text);
    return;
  }
  v.Clear();
  VariantAccess::MakeText(v, std::move(text));
  text = QString();
}

// What QString::number gives for a whole number (an ASCII minus, then the digits), without the
// library's general formatter.
void DecimalTextInto(qint64 value, QString& text) {
  char16_t digits[20];
  char16_t* const end = digits + 20;
  const char16_t* const p = DecimalDigitsBefore(value, end);
  const qsizetype length = end - p;
  if (text.isDetached() && text.capacity() >= length)
    text.resize(length);
  else
    text = QString(length, Qt::Uninitialized);
  std::memcpy(static_cast<void*>(text.data()), p, std::size_t(length) * sizeof(char16_t));
}

namespace {

QString DecimalText(qint64 value) {
  QString text;
  DecimalTextInto(value, text);
  return text;
}

}  // namespace

QString Variant::AsString() const {
  switch (type_) {
    case varEmpty:
      return QString();
    case varBoolean:
      return data_.b ? QStringLiteral("True") : QStringLiteral("False");
    case varInteger:
      return DecimalText(data_.i);
    case varInt64:
      return DecimalText(data_.i64);
    case varCurrency:
      return CurrToStr(Currency::FromScaled(data_.i64));
    case varDouble:
      return FloatToStr(data_.d);
    case varDate:
      return dateOnly_ ? DateToStr(data_.d) : DateTimeToStr(data_.d);
    case varString:
      return data_.str;
    case varFMTBcd:
      return BcdToText(*data_.bcd, DefaultFormatSettings().DecimalSeparator);
    default:
      CastError(type_, varString);
  }
}

Currency Variant::AsCurrency() const {
  qint64 scaled = 0;
  switch (type_) {
    case varEmpty:
      return Currency{};
    case varCurrency:
      return Currency::FromScaled(data_.i64);
    case varBoolean:
    case varInteger:
    case varInt64:
      if (__builtin_mul_overflow(AsInt64(), kCurrencyScale, &scaled))
        OverflowError(type_, varCurrency);
      return Currency::FromScaled(scaled);
    case varDouble:
    case varDate:
      if (!DoubleToCurrency(data_.d, scaled)) OverflowError(type_, varCurrency);
      return Currency::FromScaled(scaled);
    case varFMTBcd: {
      Currency c;
      if (!BcdToCurrency(*data_.bcd, c)) OverflowError(type_, varCurrency);
      return c;
    }
    case varString: {
      Currency c;
      if (TryStrToCurr(data_.str, c)) return c;
      ParsedNumber n;
      if (!ParseNumber(data_.str, n)) CastError(varString, varCurrency);
      const bool ok = n.IsInt ? !__builtin_mul_overflow(n.Int, kCurrencyScale, &scaled)
                              : DoubleToCurrency(n.Float, scaled);
      if (!ok) OverflowError(varString, varCurrency);
      return Currency::FromScaled(scaled);
    }
    default:
      CastError(type_, varCurrency);
  }
}

TBcd Variant::AsBcd() const {
  TBcd r;
  switch (type_) {
    case varFMTBcd:
      return *data_.bcd;
    case varEmpty:
      return TBcd{};
    case varBoolean:
    case varInteger:
    case varInt64:
      return BcdFromInt64(AsInt64());
    case varCurrency:
      return BcdFromCurrency(Currency::FromScaled(data_.i64));
    case varDouble:
    case varDate:
      if (!BcdFromDouble(data_.d, r)) OverflowError(type_, varFMTBcd);
      return r;
    case varString:
      switch (TryTextToBcd(Trim(data_.str), r, DefaultFormatSettings().DecimalSeparator)) {
        case TBcdParse::Ok:
          return r;
        case TBcdParse::Overflow:
          OverflowError(varString, varFMTBcd);
        case TBcdParse::Invalid: {
          bool b = false;
          if (!BoolText(data_.str, b)) CastError(varString, varFMTBcd);
          return BcdFromInt64(b ? -1 : 0);
        }
      }
      CastError(varString, varFMTBcd);
    default:
      CastError(type_, varFMTBcd);
  }
}

TDateTime Variant::AsDateTime() const {
  switch (type_) {
    case varString: {
      // A number text is a day count, as it is in arithmetic; anything else a date/time text.
      ParsedNumber n;
      if (ParseNumber(data_.str, n)) return n.AsDouble();
      TDateTime d = 0;
      if (!TryStrToDateTime(data_.str, d)) CastError(varString, varDate);
      return d;
    }
    case varNull:
    case varObject:
    case varArray:
      CastError(type_, varDate);
    default:
      return AsDouble();
  }
}

TObject* Variant::AsObject() const {
  switch (type_) {
    case varEmpty:
    case varNull:
      return nullptr;
    case varObject:
      return data_.obj;
    default:
      CastError(type_, varObject);
  }
}

const Variant& Variant::operator[](int index) const {
  const VarArrayData& data = ArrayOf(*this);
  return data.Items[ElementOffset(data, &index, 1)];
}

Variant& Variant::operator[](int index) {
  VarArrayData& data = ArrayOf(*this);
  return data.Items[ElementOffset(data, &index, 1)];
}

const Variant& Variant::At(std::initializer_list<int> indexes) const {
  const VarArrayData& data = ArrayOf(*this);
  return data.Items[ElementOffset(data, indexes.begin(), indexes.size())];
}

Variant& Variant::At(std::initializer_list<int> indexes) {
  VarArrayData& data = ArrayOf(*this);
  return data.Items[ElementOffset(data, indexes.begin(), indexes.size())];
}

// A text added to a text is appended in place: a text grown piece by piece costs time linear
// in its length.
Variant& Variant::operator+=(const Variant& other) {
  if (type_ == varString && other.type_ == varString) {
    if (data_.str.size() + other.data_.str.size() > kMaxVariantTextLength)
      return *this = *this + other;  // raises the length error
    data_.str.append(other.data_.str);
    return *this;
  }
  return *this = *this + other;
}
Variant& Variant::operator-=(const Variant& other) { return *this = *this - other; }
Variant& Variant::operator*=(const Variant& other) { return *this = *this * other; }
Variant& Variant::operator/=(const Variant& other) { return *this = *this / other; }

// ---------------------------------------------------------------------------------------------

TVarType VarType(const Variant& v) noexcept { return v.VarType(); }
bool VarIsEmpty(const Variant& v) noexcept { return v.IsEmpty(); }
bool VarIsNull(const Variant& v) noexcept { return v.IsNull(); }
bool VarIsArray(const Variant& v) noexcept { return v.IsArray(); }
bool VarIsStr(const Variant& v) noexcept { return v.VarType() == varString; }

bool VarIsOrdinal(const Variant& v) noexcept {
  const TVarType t = v.VarType();
  return t == varBoolean || t == varInteger || t == varInt64;
}

bool VarIsFloat(const Variant& v) noexcept {
  return v.VarType() == varDouble || v.VarType() == varCurrency || v.VarType() == varFMTBcd;
}

bool VarIsNumeric(const Variant& v) noexcept { return VarIsOrdinal(v) || VarIsFloat(v); }

QString VarToStr(const Variant& v) { return v.IsNull() ? QString() : v.AsString(); }

Variant VarAsType(const Variant& v, TVarType type) {
  if (v.VarType() == type) return v;
  switch (type) {
    case varEmpty:
      return Variant();
    case varNull:
      return Variant::Null();
    case varBoolean:
      return v.AsBoolean();
    case varInteger:
      return v.AsInteger();
    case varInt64:
      return v.AsInt64();
    case varDouble:
      return v.AsDouble();
    case varCurrency:
      return v.AsCurrency();
    case varDate:
      return Variant::FromDate(v.AsDateTime());
    case varString:
      return v.AsString();
    case varFMTBcd:
      return v.AsBcd();
    case varObject:
      return Variant::FromObject(v.AsObject());
    default:
      CastError(v.VarType(), type);
  }
}

QString VarTypeAsText(TVarType type) {
  switch (type) {
    case varEmpty:
      return QStringLiteral("Empty");
    case varNull:
      return QStringLiteral("Null");
    case varBoolean:
      return QStringLiteral("Boolean");
    case varInteger:
      return QStringLiteral("Integer");
    case varInt64:
      return QStringLiteral("Int64");
    case varDouble:
      return QStringLiteral("Double");
    case varCurrency:
      return QStringLiteral("Currency");
    case varDate:
      return QStringLiteral("Date");
    case varString:
      return QStringLiteral("String");
    case varObject:
      return QStringLiteral("Object");
    case varArray:
      return QStringLiteral("Array Variant");
    case varFMTBcd:
      return QStringLiteral("FMTBcd");
  }
  return QStringLiteral("$%1").arg(unsigned(type), 4, 16, QLatin1Char('0')).toUpper();
}

Variant VarFMTBcdCreate(const TBcd& value) { return Variant(value); }

TBcd VarToBcd(const Variant& v) { return v.AsBcd(); }

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  if (a.IsEmpty()) return b.IsEmpty() ? vrEqual : vrNotEqual;
  if (a.IsNull()) return b.IsNull() ? vrEqual : vrNotEqual;
  if (b.IsEmpty() || b.IsNull()) return vrNotEqual;
  switch (Compare(a, b, a.VarType() != varObject && b.VarType() != varObject)) {
    case 0:
      return vrEqual;
    case -1:
      return vrLessThan;
    case 1:
      return vrGreaterThan;
    default:
      return vrNotEqual;
  }
}

Variant VarArrayCreate(std::initializer_list<int> bounds) {
  return MakeArray(bounds.begin(), static_cast<qsizetype>(bounds.size()));
}

Variant VarArrayCreate(const QList<int>& bounds) {
  return MakeArray(bounds.constData(), bounds.size());
}

Variant VarArrayOf(std::initializer_list<Variant> values) {
  auto data = std::make_shared<VarArrayData>();
  data->Bounds.push_back(TVarArrayBound{0, static_cast<int>(values.size())});
  data->Items.assign(values.begin(), values.end());
  return VariantAccess::MakeArray(std::move(data));
}

Variant VarArrayOf(const QList<Variant>& values) {
  auto data = std::make_shared<VarArrayData>();
  data->Bounds.push_back(TVarArrayBound{0, static_cast<int>(values.size())});
  data->Items.assign(values.begin(), values.end());
  return VariantAccess::MakeArray(std::move(data));
}

int VarArrayDimCount(const Variant& v) {
  return v.IsArray() ? static_cast<int>(VariantAccess::Array(v).Bounds.size()) : 0;
}

int VarArrayLowBound(const Variant& v, int dim) { return BoundOf(v, dim).LowBound; }

int VarArrayHighBound(const Variant& v, int dim) {
  const TVarArrayBound& bound = BoundOf(v, dim);
  return bound.LowBound + bound.ElementCount - 1;
}

void VarArrayRedim(Variant& v, int highBound) {
  VarArrayData& data = ArrayOf(v);
  TVarArrayBound& last = data.Bounds.back();
  const qint64 count = qint64(highBound) - last.LowBound + 1;
  if (count < 0) CreateError();
  // The last index runs slowest, so its elements form whole blocks at the end.
  const size_t block = data.Items.size() / std::max<size_t>(1, size_t(last.ElementCount));
  const qint64 total = qint64(block) * count;
  if (total > kMaxArrayElements) CreateError();
  data.Items.resize(static_cast<size_t>(total));
  last.ElementCount = static_cast<int>(count);
}

Variant operator+(const Variant& a, const Variant& b) { return Arith(ArithOp::Add, a, b); }
Variant operator-(const Variant& a, const Variant& b) { return Arith(ArithOp::Sub, a, b); }
Variant operator*(const Variant& a, const Variant& b) { return Arith(ArithOp::Mul, a, b); }
Variant operator/(const Variant& a, const Variant& b) {
  if (a.VarType() == varDouble && b.VarType() == varDouble) {
    const double x = VariantAccess::Data(a).d;
    const double y = VariantAccess::Data(b).d;
    if (y == 0) FloatDivByZero(x);
    return CheckedFloat(x / y, x, y);
  }
  return Divide(a, b);
}

Variant operator-(const Variant& a) {
  const auto& d = VariantAccess::Data(a);
  switch (a.VarType()) {
    case varEmpty:
      return 0;
    case varNull:
      return a;
    case varBoolean:
      return d.b ? 1 : 0;
    case varInteger:
      return IntResult(-qint64(d.i));
    case varInt64:
      if (d.i64 == std::numeric_limits<qint64>::min()) return kTwo63;
      return Variant(-d.i64);
    case varDouble:
      return -d.d;
    case varDate:
      return Variant::FromDate(-d.d);
    case varCurrency:
      if (d.i64 == std::numeric_limits<qint64>::min()) FloatOverflow();
      return Currency::FromScaled(-d.i64);
    case varFMTBcd:
      return Variant(BcdNegate(*d.bcd));
    case varString:
      return -a.AsDouble();
    default:
      InvalidOp();
  }
}

Variant VarIntDiv(const Variant& a, const Variant& b) {
  const TVarType ta = a.VarType();
  if (ta == varInteger && ta == b.VarType()) {
    const qint64 x = VariantAccess::Data(a).i;
    const qint64 y = VariantAccess::Data(b).i;
    if (y == 0) IntDivByZero();
    return IntResult(x / y);
  }
  return IntDivMod(false, a, b);
}

Variant VarMod(const Variant& a, const Variant& b) { return IntDivMod(true, a, b); }
Variant VarAnd(const Variant& a, const Variant& b) { return Logic(LogicOp::And, a, b); }
Variant VarOr(const Variant& a, const Variant& b) { return Logic(LogicOp::Or, a, b); }
Variant VarXor(const Variant& a, const Variant& b) { return Logic(LogicOp::Xor, a, b); }

Variant VarNot(const Variant& a) {
  const auto& d = VariantAccess::Data(a);
  switch (a.VarType()) {
    case varEmpty:
      return -1;
    case varNull:
      return a;
    case varBoolean:
      return !d.b;
    case varInteger:
      return ~d.i;
    case varInt64:
      return Variant(~d.i64);
    case varString: {
      bool b = false;
      if (BoolText(d.str, b)) return !b;
      return IntResult(~IntegerOf(a, varInteger));
    }
    case varDouble:
    case varDate:
    case varCurrency:
    case varFMTBcd:
      return IntResult(~IntegerOf(a, varInteger));
    default:
      InvalidOp();
  }
}

bool operator==(const Variant& a, const Variant& b) { return Compare(a, b, false) == 0; }
bool operator!=(const Variant& a, const Variant& b) { return Compare(a, b, false) != 0; }
bool operator<(const Variant& a, const Variant& b) { return Compare(a, b, true) < 0; }
bool operator<=(const Variant& a, const Variant& b) { return Compare(a, b, true) <= 0; }
bool operator>(const Variant& a, const Variant& b) { return Compare(a, b, true) > 0; }
bool operator>=(const Variant& a, const Variant& b) { return Compare(a, b, true) >= 0; }

void PrintTo(const Variant& v, std::ostream* os) {
  *os << VarTypeAsText(v.VarType()).toStdString();
  switch (v.VarType()) {
    case varEmpty:
    case varNull:
      return;
    case varArray: {
      *os << " [";
      for (int dim = 1; dim <= VarArrayDimCount(v); ++dim)
        *os << (dim > 1 ? ", " : "") << VarArrayLowBound(v, dim) << ".."
            << VarArrayHighBound(v, dim);
      *os << "]";
      if (VarArrayDimCount(v) == 1) {
        *os << " {";
        for (int i = VarArrayLowBound(v, 1); i <= VarArrayHighBound(v, 1); ++i) {
          if (i > VarArrayLowBound(v, 1)) *os << ", ";
          PrintTo(v[i], os);
        }
        *os << "}";
      }
      return;
    }
    case varObject:
      *os << " " << static_cast<const void*>(v.AsObject());
      return;
    case varString:
      *os << " \"" << v.AsString().toStdString() << "\"";
      return;
    default:
      *os << " " << v.AsString().toStdString();
      return;
  }
}

}  // namespace quarnel
