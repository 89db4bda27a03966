#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <limits>

namespace quarnel {
namespace {

// CurrToStr and the short-date text have direct paths; they must agree with the general
// formatters they stand in for.
TEST(FormattingFastPaths, CurrToStrEqualsTheGeneralFormat) {
  QRandomGenerator rng(12345);
  std::vector<qint64> values = {0, 1, -1, 10, 10000, -10000, 12345678, -5000, 99990000,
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

}  // namespace
}  // namespace quarnel
