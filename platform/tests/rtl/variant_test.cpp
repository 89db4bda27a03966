#include "platform/rtl/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/object.h"

namespace quarnel {
namespace {

// 2003-02-01 as days since 1899-12-30.
constexpr double kFeb1st2003 = 37653;

enum class Fault { None, Variant, ZeroDivide, DivByZero, Overflow, InvalidOp };

// What a case should give: a value of an exact kind, or an exception of a class with its text.
struct Outcome {
  Variant Value;
  Fault Kind = Fault::None;
  QString Text;
};

Outcome Gives(Variant v) { return Outcome{std::move(v), Fault::None, QString()}; }
Outcome Raises(Fault kind, const char* text) {
  return Outcome{Variant(), kind, QString::fromUtf8(text)};
}
Outcome CastFails(const char* from, const char* to) {
  return Outcome{Variant(), Fault::Variant,
                 QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                     .arg(QLatin1String(from), QLatin1String(to))};
}
Outcome Overflows(const char* from, const char* to) {
  return Outcome{Variant(), Fault::Variant,
                 QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                     .arg(QLatin1String(from), QLatin1String(to))};
}
const char* const kInvalidOp = "Invalid variant operation";

Variant Cur(double value) { return Currency::FromDouble(value); }
Variant Date(double value) { return Variant::FromDate(value); }

// Same kind and same value, to the bit for floating values; Null and Unassigned by kind only.
::testing::AssertionResult SameVariant(const Variant& actual, const Variant& expected) {
  std::ostringstream text;
  PrintTo(actual, &text);
  text << " where ";
  PrintTo(expected, &text);
  text << " was expected";
  if (actual.VarType() != expected.VarType()) return ::testing::AssertionFailure() << text.str();
  bool same = true;
  switch (actual.VarType()) {
    case varEmpty:
    case varNull:
      break;
    case varDouble:
    case varDate:
      same = actual.AsDouble() == expected.AsDouble();
      break;
    case varString:
      same = actual.AsString() == expected.AsString();
      break;
    case varObject:
      same = actual.AsObject() == expected.AsObject();
      break;
    case varCurrency:
      same = actual.AsCurrency() == expected.AsCurrency();
      break;
    case varArray:
      same = VarArrayDimCount(actual) == 1 && VarArrayDimCount(expected) == 1 &&
             VarArrayLowBound(actual, 1) == VarArrayLowBound(expected, 1) &&
             VarArrayHighBound(actual, 1) == VarArrayHighBound(expected, 1);
      for (int i = VarArrayLowBound(actual, 1); same && i <= VarArrayHighBound(actual, 1); ++i)
        same = SameVariant(actual[i], expected[i]);
      break;
    default:
      same = actual.AsInt64() == expected.AsInt64();
      break;
  }
  return same ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << text.str();
}

Fault KindOf(const Exception& e) {
  if (dynamic_cast<const EVariantError*>(&e)) return Fault::Variant;
  if (dynamic_cast<const EZeroDivide*>(&e)) return Fault::ZeroDivide;
  if (dynamic_cast<const EDivByZero*>(&e)) return Fault::DivByZero;
  if (dynamic_cast<const EOverflow*>(&e)) return Fault::Overflow;
  if (dynamic_cast<const EInvalidOp*>(&e)) return Fault::InvalidOp;
  return Fault::None;
}

void Check(const std::function<Variant()>& run, const Outcome& expected) {
  try {
    const Variant result = run();
    EXPECT_EQ(expected.Kind, Fault::None)
        << "no exception; expected " << expected.Text.toStdString();
    if (expected.Kind == Fault::None) {
      EXPECT_TRUE(SameVariant(result, expected.Value));
    }
    return;
  } catch (const Exception& e) {
    EXPECT_EQ(KindOf(e), expected.Kind) << e.what();
    EXPECT_EQ(e.Message().toStdString(), expected.Text.toStdString());
  }
}

class Thing : public TObject {};

TEST(Variant, ConstructorsPickTheClassicKinds) {
  struct Row {
    const char* name;
    Variant value;
    TVarType type;
  };
  const Row rows[] = {
      {"default", Variant(), varEmpty},
      {"null", Variant::Null(), varNull},
      {"bool", true, varBoolean},
      {"int", 5, varInteger},
      {"64-bit integer that would fit 32 bits", qint64(5), varInt64},
      {"long long beyond 32 bits", qint64(1) << 40, varInt64},
      {"unsigned beyond 31 bits", 3000000000u, varInt64},
      {"unsigned 64 beyond int64", std::numeric_limits<quint64>::max(), varDouble},
      {"double", 1.5, varDouble},
      {"currency", Cur(1.5), varCurrency},
      {"date", Date(kFeb1st2003), varDate},
      {"utf-8 text", "Итог", varString},
      {"QString", QStringLiteral("x"), varString},
      {"object", Variant::FromObject(nullptr), varObject},
      {"array", VarArrayOf({1, 2}), varArray},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.value.VarType(), row.type);
    EXPECT_EQ(VarType(row.value), row.type);
  }
  EXPECT_EQ(Variant("Итог").AsString(), QStringLiteral("Итог"));
}

// Whole numbers read as the library writes them, at every width and at both ends of the range.
TEST(Variant, WholeNumbersReadAsDecimalText) {
  const qint64 values[] = {0,
                           1,
                           -1,
                           9,
                           10,
                           -10,
                           99,
                           1000000,
                           std::numeric_limits<qint32>::max(),
                           std::numeric_limits<qint32>::min(),
                           9999999999LL,
                           -5000000000LL,
                           std::numeric_limits<qint64>::max(),
                           std::numeric_limits<qint64>::min()};
  for (const qint64 value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Variant(static_cast<long long>(value)).AsString(), QString::number(value));
    if (value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max())
      EXPECT_EQ(Variant(static_cast<int>(value)).AsString(), QString::number(value));
  }
}

TEST(Variant, ConversionMatrix) {
  struct Row {
    const char* name;
    Variant value;
    TVarType to;
    Outcome expected;
  };
  const Row rows[] = {
      {"empty to integer", Variant(), varInteger, Gives(0)},
      {"empty to string", Variant(), varString, Gives(QString())},
      {"empty to boolean", Variant(), varBoolean, Gives(false)},
      {"null to integer", Variant::Null(), varInteger, CastFails("Null", "Integer")},
      {"null to string", Variant::Null(), varString, CastFails("Null", "String")},
      {"null to boolean", Variant::Null(), varBoolean, CastFails("Null", "Boolean")},
      {"null to null", Variant::Null(), varNull, Gives(Variant::Null())},
      {"true to integer is -1", true, varInteger, Gives(-1)},
      {"false to integer", false, varInteger, Gives(0)},
      {"true to double", true, varDouble, Gives(-1.0)},
      {"true to currency", true, varCurrency, Gives(Cur(-1))},
      {"true to string", true, varString, Gives("True")},
      {"false to string", false, varString, Gives("False")},
      {"integer to string", -42, varString, Gives("-42")},
      {"integer to boolean", -7, varBoolean, Gives(true)},
      {"zero to boolean", 0, varBoolean, Gives(false)},
      {"integer to int64", 7, varInt64, Gives(qint64(7))},
      {"double halves to even", 2.5, varInteger, Gives(2)},
      {"double halves to even, odd", 3.5, varInteger, Gives(4)},
      {"negative double halves", -2.5, varInteger, Gives(-2)},
      {"double beyond integer", 1e10, varInteger, Overflows("Double", "Integer")},
      {"double to int64", 1e10, varInt64, Gives(qint64(10000000000))},
      {"double beyond int64", 1e19, varInt64, Overflows("Double", "Int64")},
      {"double to string uses the decimal comma", 1.5, varString, Gives("1,5")},
      {"double to currency rounds to four places", 1.23456, varCurrency, Gives(Cur(1.2346))},
      {"double beyond currency", 1e300, varCurrency, Overflows("Double", "Currency")},
      {"double to date", kFeb1st2003, varDate, Gives(Date(kFeb1st2003))},
      {"int64 beyond integer", qint64(1) << 40, varInteger, Overflows("Int64", "Integer")},
      {"int64 to string", qint64(1) << 40, varString, Gives("1099511627776")},
      {"currency halves to even", Cur(2.5), varInteger, Gives(2)},
      {"currency to double", Cur(1.2345), varDouble, Gives(1.2345)},
      {"currency to string", Cur(1.5), varString, Gives("1,5")},
      {"text to integer", "12", varInteger, Gives(12)},
      {"text with blanks to integer", " 12 ", varInteger, Gives(12)},
      {"hex text to integer", "$FF", varInteger, Gives(255)},
      {"decimal text to integer rounds", "2,5", varInteger, Gives(2)},
      {"decimal text to double", "2,5", varDouble, Gives(2.5)},
      {"negative decimal text", "-0,25", varDouble, Gives(-0.25)},
      {"big text to integer", "3000000000", varInteger, Overflows("String", "Integer")},
      {"big text to int64", "3000000000", varInt64, Gives(qint64(3000000000))},
      {"word to integer", "abc", varInteger, CastFails("String", "Integer")},
      {"word to double", "abc", varDouble, CastFails("String", "Double")},
      {"empty text to integer", "", varInteger, CastFails("String", "Integer")},
      {"point is not the decimal separator", "1.5", varDouble, CastFails("String", "Double")},
      {"True text to boolean", "True", varBoolean, Gives(true)},
      {"false text any case", "fALSE", varBoolean, Gives(false)},
      {"True text to integer", "True", varInteger, Gives(-1)},
      {"number text to boolean", "0", varBoolean, Gives(false)},
      {"other text to boolean", "yes", varBoolean, CastFails("String", "Boolean")},
      {"decimal text to currency", "1,5", varCurrency, Gives(Cur(1.5))},
      {"date text to date", "01.02.2003", varDate, Gives(Date(kFeb1st2003))},
      {"time text to date", "12:00", varDate, Gives(Date(0.5))},
      {"number text to date is days", "2,5", varDate, Gives(Date(2.5))},
      {"word to date", "abc", varDate, CastFails("String", "Date")},
      {"date to string", Date(kFeb1st2003), varString, Gives("01.02.2003")},
      {"date to integer", Date(kFeb1st2003 + 0.25), varInteger, Gives(37653)},
      {"object to string", Variant::FromObject(nullptr), varString, CastFails("Object", "String")},
      {"array to integer", VarArrayOf({1}), varInteger, CastFails("Array Variant", "Integer")},
      {"array to string", VarArrayOf({1}), varString, CastFails("Array Variant", "String")},
      {"integer to array", 1, varArray, CastFails("Integer", "Array Variant")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Check([&] { return VarAsType(row.value, row.to); }, row.expected);
  }
}

TEST(Variant, VarToStrGivesEmptyTextForNullAndUnassigned) {
  EXPECT_EQ(VarToStr(Variant::Null()), QString());
  EXPECT_EQ(VarToStr(Variant()), QString());
  EXPECT_EQ(VarToStr(true), QStringLiteral("True"));
  EXPECT_EQ(VarToStr(0.25), QStringLiteral("0,25"));
  EXPECT_EQ(VarToStr(Date(kFeb1st2003 + 0.5)), QStringLiteral("01.02.2003 12:00:00"));
  EXPECT_THROW(VarToStr(VarArrayOf({1})), EVariantError);
}

enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor };

Variant Apply(Op op, const Variant& a, const Variant& b) {
  switch (op) {
    case Op::Add:
      return a + b;
    case Op::Sub:
      return a - b;
    case Op::Mul:
      return a * b;
    case Op::Div:
      return a / b;
    case Op::IntDiv:
      return VarIntDiv(a, b);
    case Op::Mod:
      return VarMod(a, b);
    case Op::And:
      return VarAnd(a, b);
    case Op::Or:
      return VarOr(a, b);
    case Op::Xor:
      return VarXor(a, b);
  }
  return Variant();
}

TEST(Variant, OperatorMatrix) {
  const Variant null = Variant::Null();
  const qint64 maxInt64 = std::numeric_limits<qint64>::max();
  Thing thing;
  struct Row {
    const char* name;
    Op op;
    Variant a;
    Variant b;
    Outcome expected;
  };
  const Row rows[] = {
      {"integers add", Op::Add, 2, 3, Gives(5)},
      {"integer overflow promotes to int64", Op::Add, 2147483647, 1, Gives(qint64(2147483648))},
      {"integer product overflow", Op::Mul, 65536, 65536, Gives(qint64(4294967296))},
      {"integer falls back from int64", Op::Sub, -2147483647 - 1, 1, Gives(qint64(-2147483649))},
      {"int64 overflow promotes to double", Op::Add, maxInt64, 1, Gives(9223372036854775808.0)},
      {"int64 and integer", Op::Mul, qint64(1) << 40, 2, Gives(qint64(1) << 41)},
      {"integer and double", Op::Add, 1, 0.5, Gives(1.5)},
      {"true counts -1", Op::Add, 1, true, Gives(0)},
      {"booleans add as integers", Op::Add, true, true, Gives(-2)},
      {"texts join", Op::Add, "ab", "cd", Gives("abcd")},
      {"text and number add as numbers", Op::Add, "2", 3, Gives(5.0)},
      {"decimal comma in text", Op::Add, "1,5", 1, Gives(2.5)},
      {"number and text", Op::Add, 1, "1,5", Gives(2.5)},
      {"texts subtract as numbers", Op::Sub, "10", "3", Gives(7.0)},
      {"texts multiply as numbers", Op::Mul, "3", "4", Gives(12.0)},
      {"word and number", Op::Add, "abc", 1, CastFails("String", "Double")},
      {"word and boolean", Op::Add, "abc", true, CastFails("String", "Boolean")},
      {"True text and boolean", Op::Add, "True", true, Gives(-2)},
      {"null left", Op::Add, null, 1, Gives(null)},
      {"null right", Op::Mul, 2.5, null, Gives(null)},
      {"null and text", Op::Add, null, "x", Gives(null)},
      {"null divides by zero", Op::Div, null, 0, Gives(null)},
      {"null in div", Op::IntDiv, 1, null, Gives(null)},
      {"null in and", Op::And, null, true, Gives(null)},
      {"unassigned counts 0", Op::Add, Variant(), 1, Gives(1)},
      {"unassigned joins as empty text", Op::Add, Variant(), "x", Gives("x")},
      {"unassigned twice", Op::Add, Variant(), Variant(), Gives(0)},
      {"date plus days", Op::Add, Date(kFeb1st2003), 1, Gives(Date(kFeb1st2003 + 1))},
      {"date minus a half day", Op::Sub, Date(kFeb1st2003), 0.5, Gives(Date(kFeb1st2003 - 0.5))},
      {"date minus date is days", Op::Sub, Date(kFeb1st2003 + 3), Date(kFeb1st2003), Gives(3.0)},
      {"date and date text", Op::Sub, Date(kFeb1st2003 + 3), "01.02.2003", Gives(Date(3))},
      {"date and number text", Op::Add, Date(kFeb1st2003), "1", Gives(Date(kFeb1st2003 + 1))},
      {"date times number", Op::Mul, Date(2), 2, Gives(4.0)},
      {"currency and integer", Op::Add, Cur(1.5), 1, Gives(Cur(2.5))},
      {"currency and double", Op::Mul, Cur(10), 0.5, Gives(Cur(5))},
      {"currency product rounds to even", Op::Mul, Cur(0.0003), 0.5, Gives(Cur(0.0002))},
      {"currency by number", Op::Div, Cur(1), 3, Gives(Cur(0.3333))},
      {"currency by currency", Op::Div, Cur(3), Cur(1.5), Gives(2.0)},
      {"currency and text", Op::Sub, Cur(5), "1,25", Gives(Cur(3.75))},
      {"real division of integers", Op::Div, 7, 2, Gives(3.5)},
      {"texts divide", Op::Div, "1", "4", Gives(0.25)},
      {"division by zero", Op::Div, 7, 0,
       Raises(Fault::ZeroDivide, "Floating point division by zero")},
      {"double division by zero", Op::Div, 7.0, 0.0,
       Raises(Fault::ZeroDivide, "Floating point division by zero")},
      {"zero by zero", Op::Div, 0, 0, Raises(Fault::InvalidOp, "Invalid floating point operation")},
      {"currency by zero", Op::Div, Cur(1), 0,
       Raises(Fault::ZeroDivide, "Floating point division by zero")},
      {"double overflow", Op::Mul, 1e308, 10.0, Raises(Fault::Overflow, "Floating point overflow")},
      {"div", Op::IntDiv, 7, 2, Gives(3)},
      {"div truncates toward zero", Op::IntDiv, -7, 2, Gives(-3)},
      {"div rounds doubles first", Op::IntDiv, 7.5, 2.0, Gives(4)},
      {"div of int64", Op::IntDiv, qint64(1) << 40, 2, Gives(qint64(1) << 39)},
      {"div of text", Op::IntDiv, "9", 2, Gives(4)},
      {"div by zero", Op::IntDiv, 7, 0, Raises(Fault::DivByZero, "Division by zero")},
      {"mod", Op::Mod, 7, 3, Gives(1)},
      {"mod of doubles", Op::Mod, 7.0, 3.0, Gives(1)},
      {"mod keeps the dividend's sign", Op::Mod, -7, 3, Gives(-1)},
      {"mod by zero", Op::Mod, 7, 0, Raises(Fault::DivByZero, "Division by zero")},
      {"mod of a word", Op::Mod, "x", 3, CastFails("String", "Integer")},
      {"and of booleans", Op::And, true, false, Gives(false)},
      {"or of booleans", Op::Or, true, false, Gives(true)},
      {"xor of booleans", Op::Xor, true, true, Gives(false)},
      {"and of integers is bitwise", Op::And, 5, 3, Gives(1)},
      {"or of integers", Op::Or, 5, 3, Gives(7)},
      {"xor of integers", Op::Xor, 5, 3, Gives(6)},
      {"or of doubles", Op::Or, 1.0, 0.0, Gives(1)},
      {"boolean and integer are bitwise", Op::And, true, 5, Gives(5)},
      {"texts and booleans are logical", Op::And, "True", true, Gives(true)},
      {"array in arithmetic", Op::Add, VarArrayOf({1}), 1, Raises(Fault::Variant, kInvalidOp)},
      {"object in arithmetic", Op::Add, Variant::FromObject(&thing), 1,
       Raises(Fault::Variant, kInvalidOp)},
      {"array meets null", Op::Add, null, VarArrayOf({1}), Raises(Fault::Variant, kInvalidOp)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Check([&] { return Apply(row.op, row.a, row.b); }, row.expected);
  }
}

TEST(Variant, UnaryOperators) {
  struct Row {
    const char* name;
    bool negate;  // else "not"
    Variant a;
    Outcome expected;
  };
  const Row rows[] = {
      {"negate integer", true, 5, Gives(-5)},
      {"negate lowest integer", true, -2147483647 - 1, Gives(qint64(2147483648))},
      {"negate text", true, "2,5", Gives(-2.5)},
      {"negate true", true, true, Gives(1)},
      {"negate null", true, Variant::Null(), Gives(Variant::Null())},
      {"negate unassigned", true, Variant(), Gives(0)},
      {"negate date", true, Date(2), Gives(Date(-2))},
      {"negate currency", true, Cur(1.5), Gives(Cur(-1.5))},
      {"negate array", true, VarArrayOf({1}), Raises(Fault::Variant, kInvalidOp)},
      {"not boolean", false, true, Gives(false)},
      {"not integer is bitwise", false, 5, Gives(-6)},
      {"not double", false, 2.0, Gives(-3)},
      {"not text boolean", false, "False", Gives(true)},
      {"not number text", false, "5", Gives(-6)},
      {"not null", false, Variant::Null(), Gives(Variant::Null())},
      {"not unassigned", false, Variant(), Gives(-1)},
      {"not word", false, "abc", CastFails("String", "Integer")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Check([&] { return row.negate ? -row.a : VarNot(row.a); }, row.expected);
  }
}

TEST(Variant, ComparisonMatrix) {
  const Variant null = Variant::Null();
  struct Row {
    const char* name;
    Variant a;
    Variant b;
    int order;  // -1, 0 or 1
  };
  const Row rows[] = {
      {"integers", 1, 2, -1},
      {"double and integer", 2.0, 2, 0},
      {"int64 and integer", qint64(1) << 40, 2147483647, 1},
      {"texts", "abc", "abd", -1},
      {"same texts", "abc", "abc", 0},
      {"letter case matters", "abc", "ABC", -1},
      {"texts by collation, not by code", "B", "a", 1},
      {"ё sorts with е", "ёж", "жук", -1},
      {"number text and number", "10", 9, 1},
      {"decimal text and double", "2,5", 2.5, 0},
      {"true is -1", true, -1, 0},
      {"true is less than false", true, false, -1},
      {"True text and boolean", "True", true, 0},
      {"null and null", null, null, 0},
      {"null is less than zero", null, 0, -1},
      {"null is less than the empty text", null, "", -1},
      {"anything is above null", -1e300, null, 1},
      {"null is less than unassigned", null, Variant(), -1},
      {"unassigned and unassigned", Variant(), Variant(), 0},
      {"unassigned is zero", Variant(), 0, 0},
      {"unassigned is the empty text", "", Variant(), 0},
      {"unassigned is false", Variant(), false, 0},
      {"unassigned is below one", Variant(), 1, -1},
      {"date and date text", Date(kFeb1st2003), "01.02.2003", 0},
      {"date and number", Date(kFeb1st2003), kFeb1st2003 + 1, -1},
      {"currency and double", Cur(1.5), 1.5, 0},
      {"currency and integer", Cur(1), 2, -1},
      {"currency and huge double", Cur(1), 1e300, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a == row.b, row.order == 0);
    EXPECT_EQ(row.a != row.b, row.order != 0);
    EXPECT_EQ(row.a < row.b, row.order < 0);
    EXPECT_EQ(row.a <= row.b, row.order <= 0);
    EXPECT_EQ(row.a > row.b, row.order > 0);
    EXPECT_EQ(row.a >= row.b, row.order >= 0);
    // The reverse order gives the mirrored answer.
    EXPECT_EQ(row.b<row.a, row.order> 0);
  }
}

TEST(Variant, ComparisonFailures) {
  struct Row {
    const char* name;
    Variant a;
    Variant b;
    Outcome expected;
  };
  const Row rows[] = {
      {"word and number", "abc", 1, CastFails("String", "Double")},
      {"word and date", "abc", Date(1), CastFails("String", "Date")},
      {"word and boolean", "abc", true, CastFails("String", "Boolean")},
      {"array", VarArrayOf({1}), VarArrayOf({1}), Raises(Fault::Variant, kInvalidOp)},
      {"array and number", VarArrayOf({1}), 1, Raises(Fault::Variant, kInvalidOp)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Check([&] { return Variant(row.a == row.b); }, row.expected);
    Check([&] { return Variant(row.a < row.b); }, row.expected);
  }
}

TEST(Variant, ObjectReferencesCompareByIdentityOnly) {
  Thing first;
  Thing second;
  const Variant a = Variant::FromObject(&first);
  EXPECT_EQ(a.AsObject(), &first);
  EXPECT_TRUE(a == Variant::FromObject(&first));
  EXPECT_TRUE(a != Variant::FromObject(&second));
  EXPECT_TRUE(Variant() == Variant::FromObject(nullptr));
  EXPECT_EQ(Variant::Null().AsObject(), nullptr);
  EXPECT_EQ(VarCompareValue(a, Variant::FromObject(&second)), vrNotEqual);
  Check([&] { return Variant(a < Variant::FromObject(&second)); },
        Raises(Fault::Variant, kInvalidOp));
  Check([&] { return Variant(a == 1); }, Raises(Fault::Variant, kInvalidOp));
  Check([] { return Variant(Variant(5).AsObject() != nullptr); }, CastFails("Integer", "Object"));
}

TEST(Variant, VarCompareValueSetsUnassignedAndNullApart) {
  const Variant null = Variant::Null();
  struct Row {
    const char* name;
    Variant a;
    Variant b;
    TVariantRelationship expected;
  };
  const Row rows[] = {
      {"unassigned twice", Variant(), Variant(), vrEqual},
      {"unassigned and zero", Variant(), 0, vrNotEqual},
      {"zero and unassigned", 0, Variant(), vrNotEqual},
      {"null twice", null, null, vrEqual},
      {"null and unassigned", null, Variant(), vrNotEqual},
      {"null and a value", 1, null, vrNotEqual},
      {"less", 1, 2.5, vrLessThan},
      {"greater", "b", "a", vrGreaterThan},
      {"equal", "1", 1, vrEqual},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(VarCompareValue(row.a, row.b), row.expected);
  }
}

TEST(Variant, PredicatesByKind) {
  EXPECT_TRUE(VarIsEmpty(Variant()));
  EXPECT_FALSE(VarIsEmpty(Variant::Null()));
  EXPECT_TRUE(VarIsNull(Variant::Null()));
  EXPECT_TRUE(VarIsArray(VarArrayOf({})));
  EXPECT_TRUE(VarIsStr("x"));
  EXPECT_TRUE(VarIsOrdinal(true));
  EXPECT_TRUE(VarIsOrdinal(qint64(1)));
  EXPECT_FALSE(VarIsOrdinal(1.0));
  EXPECT_TRUE(VarIsFloat(Cur(1)));
  EXPECT_FALSE(VarIsFloat(Date(1)));
  EXPECT_TRUE(VarIsNumeric(3));
  EXPECT_FALSE(VarIsNumeric("3"));
}

TEST(Variant, ArraysHaveBoundsAndCheckIndexes) {
  Variant cells = VarArrayCreate({-1, 2});
  EXPECT_EQ(VarArrayDimCount(cells), 1);
  EXPECT_EQ(VarArrayLowBound(cells, 1), -1);
  EXPECT_EQ(VarArrayHighBound(cells, 1), 2);
  EXPECT_TRUE(cells[-1].IsEmpty());
  cells[-1] = Variant::Null();
  cells[2] = 5;
  EXPECT_TRUE(cells[-1].IsNull());
  EXPECT_TRUE(SameVariant(cells[2], 5));

  const auto bad = [](const std::function<void()>& run, const char* text) {
    try {
      run();
      ADD_FAILURE() << "no exception; expected " << text;
    } catch (const EVariantError& e) {
      EXPECT_EQ(e.Message().toStdString(), text);
    }
  };
  const char* const outOfBounds = "Variant or safe array index out of bounds";
  bad([&] { cells[3] = 1; }, outOfBounds);
  bad([&] { cells[-2] = 1; }, outOfBounds);
  bad([&] { (void)cells.At({0, 0}); }, outOfBounds);
  bad([&] { (void)VarArrayLowBound(cells, 2); }, outOfBounds);
  bad([&] { (void)VarArrayHighBound(cells, 0); }, outOfBounds);
  Variant scalar = 5;
  bad([&] { scalar[0] = 1; }, "Variant is not an array");
  bad([&] { (void)VarArrayLowBound(scalar, 1); }, "Variant is not an array");
  bad([&] { VarArrayRedim(scalar, 1); }, "Variant is not an array");
  EXPECT_EQ(VarArrayDimCount(scalar), 0);
  const char* const createError = "Error creating variant or safe array";
  bad([] { VarArrayCreate({1}); }, createError);
  bad([] { VarArrayCreate({5, 3}); }, createError);
  bad([] { VarArrayCreate({0, 1 << 20, 0, 1 << 20}); }, createError);
  bad([&] { VarArrayRedim(cells, -3); }, createError);
  EXPECT_TRUE(SameVariant(scalar, 5));  // failed operations leave the value alone

  const Variant none = VarArrayCreate({5, 4});
  EXPECT_EQ(VarArrayLowBound(none, 1), 5);
  EXPECT_EQ(VarArrayHighBound(none, 1), 4);
}

TEST(Variant, ArraysAreValues) {
  Variant a = VarArrayOf({1, "two", Variant::Null()});
  EXPECT_EQ(VarArrayLowBound(a, 1), 0);
  EXPECT_EQ(VarArrayHighBound(a, 1), 2);
  Variant b = a;
  b[0] = 9;
  EXPECT_TRUE(SameVariant(a[0], 1));
  EXPECT_TRUE(SameVariant(b[0], 9));

  // An element may hold an array, and a Variant may take the value of its own element.
  Variant nested = VarArrayOf({VarArrayOf({1, 2}), 3});
  EXPECT_TRUE(VarIsArray(nested[0]));
  nested = nested[0];
  EXPECT_TRUE(SameVariant(nested, VarArrayOf({1, 2})));
  nested = std::move(nested[1]);
  EXPECT_TRUE(SameVariant(nested, 2));

  Variant moved = std::move(a);
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): moved-from is Unassigned
  EXPECT_TRUE(SameVariant(moved[1], "two"));
  moved = moved;
  EXPECT_TRUE(SameVariant(moved[1], "two"));
}

TEST(Variant, TablesAndRedim) {
  Variant table = VarArrayCreate({1, 2, 0, 2});
  EXPECT_EQ(VarArrayDimCount(table), 2);
  EXPECT_EQ(VarArrayLowBound(table, 2), 0);
  EXPECT_EQ(VarArrayHighBound(table, 2), 2);
  for (int row = 1; row <= 2; ++row)
    for (int col = 0; col <= 2; ++col) table.At({row, col}) = row * 10 + col;
  EXPECT_TRUE(SameVariant(table.At({2, 1}), 21));
  EXPECT_THROW(table.At({3, 0}), EVariantError);
  EXPECT_THROW(table[1], EVariantError);

  VarArrayRedim(table, 3);  // the last dimension grows, the old cells stay
  EXPECT_EQ(VarArrayHighBound(table, 2), 3);
  EXPECT_TRUE(SameVariant(table.At({1, 2}), 12));
  EXPECT_TRUE(table.At({2, 3}).IsEmpty());

  Variant list = VarArrayOf({1, 2, 3});
  VarArrayRedim(list, 0);
  EXPECT_TRUE(SameVariant(list, VarArrayOf({1})));
}

TEST(Variant, CompoundAssignmentAccumulates) {
  Variant total = 0;
  for (const Variant& v : {Variant(1), Variant(2.5), Variant("3")}) total += v;
  EXPECT_TRUE(SameVariant(total, 6.5));
  Variant text = "a";
  text += "b";
  EXPECT_TRUE(SameVariant(text, "ab"));
  total /= 2;
  EXPECT_TRUE(SameVariant(total, 3.25));
}

}  // namespace
}  // namespace quarnel
