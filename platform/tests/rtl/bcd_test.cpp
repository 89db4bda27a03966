#include "platform/rtl/bcd.h"

#include <gtest/gtest.h>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/variant.h"

namespace quarnel {
namespace {

TBcd Dec(const char* text) {
  TBcd v;
  EXPECT_EQ(TryTextToBcd(QString::fromLatin1(text), v), TBcdParse::Ok) << text;
  return v;
}

QString Text(const TBcd& v) { return BcdToText(v); }

TEST(Bcd, TextsReadAndWriteEveryDigit) {
  struct Row {
    const char* in;
    TBcdParse parse;
    const char* out;
  };
  const Row rows[] = {
      {"0", TBcdParse::Ok, "0"},
      {"-0.000", TBcdParse::Ok, "0"},
      {"10.5", TBcdParse::Ok, "10.5"},
      {"  +1234567890.5000 ", TBcdParse::Ok, "1234567890.5"},
      {"12345678901234567890.123456789012345678", TBcdParse::Ok,
       "12345678901234567890.123456789012345678"},
      {"-99999999999999999999999999999999999999", TBcdParse::Ok,
       "-99999999999999999999999999999999999999"},
      {"0.000000000000000000001", TBcdParse::Ok, "0.000000000000000000001"},
      {"1e-21", TBcdParse::Ok, "0.000000000000000000001"},
      {"9.3E12", TBcdParse::Ok, "9300000000000"},
      {"1,25", TBcdParse::Invalid, ""},
      {"", TBcdParse::Invalid, ""},
      {"abc", TBcdParse::Invalid, ""},
      {"1.2.3", TBcdParse::Invalid, ""},
      {"1e", TBcdParse::Invalid, ""},
      // 64 digits hold; a 65-digit whole part does not.
      {"1234567890123456789012345678901234567890123456789012345678901234", TBcdParse::Ok,
       "1234567890123456789012345678901234567890123456789012345678901234"},
      {"12345678901234567890123456789012345678901234567890123456789012345", TBcdParse::Overflow,
       ""},
      // Beyond 64 digits the last decimals round, half away from zero.
      {"1.00000000000000000000000000000000000000000000000000000000000000051", TBcdParse::Ok,
       "1.000000000000000000000000000000000000000000000000000000000000001"},
  };
  for (const Row& row : rows) {
    TBcd v;
    EXPECT_EQ(TryTextToBcd(QString::fromLatin1(row.in), v), row.parse) << row.in;
    if (row.parse == TBcdParse::Ok) {
      EXPECT_EQ(Text(v), QString::fromLatin1(row.out)) << row.in;
    }
  }
  TBcd comma;
  ASSERT_EQ(TryTextToBcd(u"-1,25", comma, u','), TBcdParse::Ok);
  EXPECT_EQ(BcdToText(comma, u','), QStringLiteral("-1,25"));
  EXPECT_EQ(BcdToFixedText(Dec("2.345"), 2), QStringLiteral("2.35"));
  EXPECT_EQ(BcdToFixedText(Dec("-0.004"), 2), QStringLiteral("0.00"));
  EXPECT_EQ(BcdToFixedText(Dec("7"), 3), QStringLiteral("7.000"));
}

TEST(Bcd, ArithmeticIsExact) {
  struct Row {
    char op;
    const char* a;
    const char* b;
    const char* result;
  };
  const Row rows[] = {
      {'+', "922337203685477.5807", "0.0001", "922337203685477.5808"},
      {'+', "123456789012.123456", "99999999999.000001", "223456789011.123457"},
      {'+', "-10.5", "10.5", "0"},
      {'-', "0.000001", "0.000002", "-0.000001"},
      {'-', "99999999999999999999999999999999999999", "-1",
       "100000000000000000000000000000000000000"},
      {'*', "1234567890.5", "-2", "-2469135781"},
      {'*', "0.1", "0.1", "0.01"},
      {'*', "12345678901234567890", "12345678901234567890", "152415787532388367501905199875019052100"},
      {'/', "10", "4", "2.5"},
      {'/', "1", "3", "0.333333333333333"},
      {'/', "10", "3", "3.33333333333333"},
      {'/', "-1", "8", "-0.125"},
      {'/', "1.000000000000000000001", "1", "1.000000000000000000001"},
      {'/', "2", "3", "0.666666666666667"},
  };
  for (const Row& row : rows) {
    TBcd r;
    const TBcd a = Dec(row.a);
    const TBcd b = Dec(row.b);
    bool ok = false;
    switch (row.op) {
      case '+':
        ok = BcdAdd(a, b, r);
        break;
      case '-':
        ok = BcdSubtract(a, b, r);
        break;
      case '*':
        ok = BcdMultiply(a, b, r);
        break;
      default:
        ok = BcdDivide(a, b, r);
        break;
    }
    EXPECT_TRUE(ok) << row.a << row.op << row.b;
    EXPECT_EQ(Text(r), QString::fromLatin1(row.result)) << row.a << row.op << row.b;
  }
  const TBcd big = Dec("9999999999999999999999999999999999999999999999999999999999999999");
  TBcd r;
  EXPECT_FALSE(BcdAdd(big, Dec("1"), r));
  EXPECT_FALSE(BcdMultiply(big, Dec("10"), r));
  EXPECT_FALSE(BcdDivide(Dec("1"), Dec("0"), r));
}

TEST(Bcd, ComparesAndConverts) {
  EXPECT_EQ(BcdCompare(Dec("10"), Dec("-20")), 1);
  EXPECT_EQ(BcdCompare(Dec("5"), Dec("30")), -1);
  EXPECT_EQ(BcdCompare(Dec("1.50"), Dec("1.5")), 0);
  EXPECT_EQ(BcdCompare(Dec("-0.000001"), Dec("0")), -1);
  qint64 whole = 0;
  EXPECT_TRUE(BcdToInt64(Dec("-9223372036854775808"), whole));
  EXPECT_EQ(whole, std::numeric_limits<qint64>::min());
  EXPECT_FALSE(BcdToInt64(Dec("9223372036854775808"), whole));
  EXPECT_TRUE(BcdToInt64(Dec("2.5"), whole));
  EXPECT_EQ(whole, 3);
  Currency c;
  EXPECT_TRUE(BcdToCurrency(Dec("1.23455"), c));
  EXPECT_EQ(c.Scaled, 12346);
  EXPECT_FALSE(BcdToCurrency(Dec("922337203685478.5"), c));
  EXPECT_EQ(BcdToDouble(Dec("0.1")), 0.1);
  EXPECT_EQ(Text(BcdFromScaled(-5, 3)), QStringLiteral("-0.005"));
  EXPECT_EQ(Text(BcdFromCurrency(Currency::FromScaled(-9223372036854775807LL - 1))),
            QStringLiteral("-922337203685477.5808"));
  TBcd n;
  EXPECT_TRUE(BcdNormalize(Dec("12.345"), 5, 2, n));
  EXPECT_EQ(Text(n), QStringLiteral("12.35"));
  EXPECT_FALSE(BcdNormalize(Dec("1234.5"), 5, 2, n));
}

TEST(Bcd, FloatsReadAsTheDecimalTheyStandFor) {
  struct Row {
    double value;
    int scale;
    const char* text;
  };
  const Row rows[] = {
      {900000000000000.25, 2, "900000000000000.25"},  // exact: no binary noise
      {0.1, 18, "0.1"},
      {10.5, 0, "10.5"},  // a fraction in a column declared without decimals stays
      {1.0 / 3, 18, "0.3333333333333333"},
      {-1234567890.5, 10, "-1234567890.5"},
      {18446744073709551615.0, 0, "18446744073709551616"},  // 2^64, as kept
  };
  for (const Row& row : rows) {
    TBcd v;
    ASSERT_TRUE(BcdFromStoredDouble(row.value, row.scale, v));
    EXPECT_EQ(Text(v), QString::fromLatin1(row.text)) << row.text;
  }
  TBcd v;
  EXPECT_FALSE(BcdFromStoredDouble(std::numeric_limits<double>::infinity(), 2, v));
  EXPECT_FALSE(BcdFromStoredDouble(1e300, 2, v));
}

TEST(Bcd, VariantKindComputesAndComparesAsNumbers) {
  const Variant a(Dec("922337203685478.5"));
  const Variant b(Dec("0.000001"));
  EXPECT_EQ(a.VarType(), varFMTBcd);
  EXPECT_EQ((a + b).VarType(), varFMTBcd);
  EXPECT_EQ(BcdToText((a + b).AsBcd()), QStringLiteral("922337203685478.500001"));
  EXPECT_EQ(BcdToText((Variant(0) + a).AsBcd()), QStringLiteral("922337203685478.5"));
  EXPECT_EQ(BcdToText((a * Variant(2)).AsBcd()), QStringLiteral("1844674407370957"));
  EXPECT_EQ(BcdToText((b - Variant(Currency::FromScaled(1))).AsBcd()), QStringLiteral("-0.000099"));
  EXPECT_EQ(BcdToText((b + Variant(0.5)).AsBcd()), QStringLiteral("0.500001"));
  EXPECT_EQ(BcdToText((b + Variant(QStringLiteral("1,5"))).AsBcd()), QStringLiteral("1.500001"));
  EXPECT_EQ(BcdToText((Variant(Dec("10")) / Variant(4)).AsBcd()), QStringLiteral("2.5"));
  EXPECT_TRUE((a + Variant::Null()).IsNull());
  EXPECT_EQ((-b).AsString(), QStringLiteral("-0,000001"));  // the default separator
  EXPECT_EQ(a.AsString(), QStringLiteral("922337203685478,5"));
  EXPECT_EQ(Variant(Dec("2.5")).AsInteger(), 3);
  EXPECT_EQ(b.AsDouble(), 0.000001);
  EXPECT_TRUE(VarIsNumeric(a));
  // Numbers order as numbers, whatever their digits.
  EXPECT_TRUE(Variant(Dec("10")) > Variant(Dec("-20")));
  EXPECT_TRUE(Variant(Dec("5")) < Variant(Dec("30")));
  EXPECT_TRUE(Variant(Dec("5.000001")) > Variant(5));
  EXPECT_TRUE(Variant(Dec("0.1")) == Variant(0.1));
  EXPECT_TRUE(Variant(Dec("1e30")) < Variant(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(Variant(Dec("1")) > Variant::Null());
  EXPECT_EQ(VarCompareValue(Variant(Dec("1.50")), Variant(QStringLiteral("1,5"))), vrEqual);
  // Next to a date it is a day count.
  EXPECT_EQ((Variant::FromDate(1) + Variant(Dec("0.5"))).VarType(), varDate);
  // What does not fit is an error, never another number.
  EXPECT_THROW(a.AsCurrency(), EVariantError);
  EXPECT_THROW(Variant(Dec("1e30")).AsInt64(), EVariantError);
  EXPECT_THROW(Variant(Dec("1")) / Variant(Dec("0")), EZeroDivide);
  EXPECT_THROW(Variant(Dec("9e63")) * Variant(100), EOverflow);
  // A float beyond the decimals meets one as floats meet: the total of a report goes on.
  const std::pair<Variant, double> floats[] = {
      {Variant(1e300) + b, 1e300},
      {b + Variant(1e300), 1e300},
      {Variant(-1e300) - b, -1e300},
      {Variant(Dec("9e63")) * Variant(1e10), 9e73},
      {Variant(1e300) / Variant(Dec("2")), 5e299},
  };
  for (const auto& [result, expected] : floats) {
    EXPECT_EQ(result.VarType(), varDouble);
    EXPECT_DOUBLE_EQ(result.AsDouble(), expected);
  }
  EXPECT_THROW(Variant(QStringLiteral("abc")).AsBcd(), EVariantError);
  // Copies share nothing that changes.
  Variant copy = a;
  copy += Variant(1);
  EXPECT_EQ(a.AsString(), QStringLiteral("922337203685478,5"));
  EXPECT_EQ(copy.AsString(), QStringLiteral("922337203685479,5"));
  EXPECT_EQ(VarAsType(Variant(Currency::FromScaled(15)), varFMTBcd).AsString(),
            QStringLiteral("0,0015"));
}

TEST(Bcd, PatternsFormatEveryDigit) {
  struct Row {
    const char* format;
    const char* value;
    const char* text;
  };
  const Row rows[] = {
      {"#,##0.00", "1234567890123456789012.345", "1\u00a0234\u00a0567\u00a0890\u00a0123\u00a0456\u00a0789\u00a0012,35"},
      {"0.000000", "0.0000005", "0,000001"},
      {"0.00;(0.00)", "-12.5", "(12,50)"},
      {"", "123456789012345678901234567890.5", "123456789012345678901234567890,5"},
      {"0", "-0.4", "0"},  // no format shows a negative zero
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FormatBcd(QString::fromLatin1(row.format), Dec(row.value)),
              QString::fromUtf8(row.text))
        << row.format << " " << row.value;
  }
}

}  // namespace
}  // namespace quarnel
