#include <gtest/gtest.h>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {
namespace {

TEST(FormattingBasic, DefaultsAreRussian) {
  const TFormatSettings& fs = DefaultFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(fs.ThousandSeparator, QChar(0x00A0));
  EXPECT_EQ(FloatToStr(1234.5), QStringLiteral("1234,5"));
  EXPECT_EQ(FloatToStrF(1.005, TFloatFormat::ffFixed, 15, 2), QStringLiteral("1,01"));
  EXPECT_EQ(CurrToStr(Currency::FromDouble(-12.5)), QStringLiteral("-12,5"));
  EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral(" 1,5 ")), 1.5);
  EXPECT_THROW(StrToFloat(QStringLiteral("1.5")), EConvertError);
  EXPECT_EQ(DateTimeToStr(EncodeDate(2003, 3, 5) + EncodeTime(7, 8, 9, 0)),
            QStringLiteral("05.03.2003 7:08:09"));
  EXPECT_EQ(StrToDateTime(QStringLiteral("05.03.2003 7:08")),
            EncodeDate(2003, 3, 5) + EncodeTime(7, 8, 0, 0));
}

}  // namespace
}  // namespace quarnel
