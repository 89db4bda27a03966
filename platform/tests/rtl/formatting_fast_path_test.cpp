#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/rtl/c_numbers.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"

namespace quarnel {
namespace {

// CurrToStr and the short-date text have direct paths; they must agree with the general
// formatters they stand in for.
TEST(FormattingFastPaths, CurrToStrEqualsTheGeneralFormat) {
  QRandomGenerator rng(12345);
  std::vector<qint64> values = {0,
                                1,
                                -1,
                                10,
                                10000,
                                -10000,
                                12345678,
                                -5000,
                                99990000,
                                std::numeric_limits<qint64>::max(),
                                std::numeric_limits<qint64>::min()};
  for (int i = 0; i < 20000; ++i) {
    const qint64 v = qint64(rng.generate64() >> (rng.bounded(60) + 1));
    values.push_back(i % 2 ? v : -v);
  }
  TFormatSettings dot = DefaultFormatSettings();
  dot.DecimalSeparator = QLatin1Char('.');
  for (qint64 scaled : values) {
    SCOPED_TRACE(scaled);
    const Currency c = Currency::FromScaled(scaled);
    EXPECT_EQ(CurrToStr(c), CurrToStrF(c, TFloatFormat::ffGeneral, 0));
    EXPECT_EQ(CurrToStr(c, dot), CurrToStrF(c, TFloatFormat::ffGeneral, 0, dot));
  }
}

TEST(FormattingFastPaths, ShortDateEqualsTheTokenFormatter) {
  for (TDateTime d : {1.0, 2.0, 36526.0, 44927.0, -693593.0 + 367.0, 2958465.0, 45000.0}) {
    SCOPED_TRACE(d);
    // "dd.mm.yyyy" spelled with a literal quote forces the token-by-token path.
    EXPECT_EQ(DateToStr(d), FormatDateTime(QStringLiteral("dd'.'mm'.'yyyy"), d));
    EXPECT_EQ(DateTimeToStr(d), DateToStr(d));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy"), d + 0.25),
              FormatDateTime(QStringLiteral("dd'.'mm'.'yyyy"), d + 0.25));
  }
  EXPECT_EQ(DateToStr(EncodeDate(2003, 3, 5)), QStringLiteral("05.03.2003"));
  EXPECT_EQ(DateTimeToStr(EncodeDate(2003, 3, 5) + 0.5), QStringLiteral("05.03.2003 12:00:00"));
}

TEST(FormattingFastPaths, DateAndTimeEqualsTheTokenFormatter) {
  QRandomGenerator rng(777);
  std::vector<TDateTime> values = {1.5,   36526.0 + 1.0 / 86400, 45000.0 + 0.999994,
                                   -1.25, 44927.0 + 0.0000001,   2958465.75};
  for (int i = 0; i < 5000; ++i)
    values.push_back(rng.bounded(3000000) - 100000 + rng.generateDouble());
  TFormatSettings colon = DefaultFormatSettings();
  colon.TimeSeparator = QLatin1Char('-');
  for (TDateTime d : values) {
    SCOPED_TRACE(d);
    // The quoted separator forces the token-by-token path for the same text.
    EXPECT_EQ(DateTimeToStr(d), FormatDateTime(QStringLiteral("dd'.'mm'.'yyyy c"), d).mid(11));
    EXPECT_EQ(DateTimeToStr(d, colon),
              FormatDateTime(QStringLiteral("dd'.'mm'.'yyyy c"), d, colon).mid(11));
  }
}

// The exponent form of a double at precision digits as the classic runtime makes it: its 18
// correctly rounded digits (printf's), rounded half away from zero to precision digits.
QString ExponentReference(double v, int precision) {
  const std::string printed = quarnel::cnum::FormatE(std::fabs(v), 17);
  std::string digits;
  const char* p = printed.c_str();
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = std::atoi(p + 1);
  const bool up = digits[size_t(precision)] >= '5';
  digits.resize(size_t(precision));
  if (up) {
    int i = precision - 1;
    while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
    if (i >= 0) {
      ++digits[size_t(i)];
    } else {
      digits = "1" + digits.substr(0, size_t(precision - 1));
      ++exponent;
    }
  }
  if (v == 0) {
    digits.assign(size_t(precision), '0');
    exponent = 0;
  }
  QString text = std::signbit(v) && v != 0 ? QStringLiteral("-") : QString();
  text += QLatin1Char(digits[0]);
  text += QLatin1Char(',') + QString::fromStdString(digits.substr(1));
  text += QStringLiteral("E%1%2").arg(exponent < 0 ? '-' : '+').arg(std::abs(exponent));
  return text;
}

// Number texts come from the shortest digits where those are enough: they must agree with the
// digits the classic runtime starts from, and the direct general text with the general format.
TEST(FormattingFastPaths, FloatTextsAgreeWithTheCorrectlyRoundedDigits) {
  std::vector<double> values = {0.0,
                                -0.0,
                                0.1,
                                0.5,
                                1.0 / 3.0,
                                2.675,
                                1e-5,
                                1e-4,
                                9.99999e-5,
                                123456789012345.0,
                                999999999999999.9,
                                1e15,
                                1e16,
                                1e21,
                                5e-324,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                0.30000000000000004,
                                1234.5,
                                100,
                                1e-7,
                                9.9999999999999995,
                                0.99999999999999989};
  QRandomGenerator rng(2026);
  for (int i = 0; i < 20000; ++i) {
    double v;
    if (i % 3 == 0) {
      // Any finite bit pattern.
      quint64 bits = rng.generate64();
      std::memcpy(&v, &bits, sizeof v);
      if (!std::isfinite(v)) continue;
    } else if (i % 3 == 1) {
      v = double(qint64(rng.generate64() >> rng.bounded(1, 63))) / std::pow(10.0, rng.bounded(8));
    } else {
      v = rng.generateDouble() * std::pow(10.0, rng.bounded(-12, 24));
    }
    values.push_back(i % 2 ? v : -v);
  }
  for (double v : values) {
    SCOPED_TRACE(QString::number(v, 'g', 17).toStdString());
    for (int precision : {15, 16, 17, 18})
      ASSERT_EQ(FloatToStrF(v, TFloatFormat::ffExponent, precision, 0),
                ExponentReference(v, precision))
          << precision;
    ASSERT_EQ(FloatToStr(v), FloatToStrF(v, TFloatFormat::ffGeneral, 15, 0));
  }
}

}  // namespace
}  // namespace quarnel
