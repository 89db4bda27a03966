#include <gtest/gtest.h>

#include "platform/rtl/formatting.h"
#include "platform/rtl/mask_text.h"

namespace quarnel {
namespace {

struct MaskCase {
  const char* name;
  const char* mask;
  const char* value;
  const char* expected;
};

TEST(FormatMaskText, InsertsLiteralsAndPadsPositions) {
  const MaskCase cases[] = {
      {"exact fit", "000-000;0; ", "123456", "123-456"},
      {"short value pads at the end", "000-000;0; ", "12345", "123-45 "},
      {"reverse pads at the start", "!000-000;0; ", "12345", " 12-345"},
      {"phone", "(999) 000-0000;0;_", "5551234567", "(555) 123-4567"},
      {"date separator from the settings", "00/00/0000;0; ", "05032003", "05.03.2003"},
      {"time separator from the settings", "00:00;0; ", "1234", "12:34"},
      {"escaped mask letter is a literal", "\\L000;0; ", "123", "L123"},
      {"escaped backslash", "0\\\\0;0; ", "12", "1\\2"},
      {"case directives do not convert", ">LL<ll;0; ", "AbCd", "AbCd"},
      {"characters are not checked", "000;0; ", "abc", "abc"},
      {"longer value is kept", "00;0; ", "1234", "1234"},
      {"empty value", "00-00;0; ", "", "  -  "},
      {"optional classes", "aA-cC-l9#;0; ", "xy12z3+", "xy-12-z3+"},
      {"underscore is a literal", "00_00;0; ", "1234", "12_34"},
      {"saved literals given", "000-000;1;_", "123-456", "123-456"},
      {"saved literals missing", "000-000;1;_", "12345", "123-45 "},
      {"saved literals reverse", "!99/99/9999;1; ", "1.2.2003", " 1. 2.2003"},
      {"no fields saves literals", "00-00", "12-3", "12-3 "},
      {"empty mask", "", "abc", "abc"},
  };
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatMaskText(QString::fromUtf8(c.mask), QString::fromUtf8(c.value)).toStdString(),
              c.expected);
  }
}

TEST(FormatMaskText, ReadsTheTrailingFields) {
  EXPECT_FALSE(MaskGetMaskSave(QStringLiteral("000;0; ")));
  EXPECT_FALSE(MaskGetMaskSave(QStringLiteral("000;0")));
  EXPECT_TRUE(MaskGetMaskSave(QStringLiteral("000;1;_")));
  EXPECT_TRUE(MaskGetMaskSave(QStringLiteral("000")));
  EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("000;1;*")), QLatin1Char('*'));
  EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("000;1")), QLatin1Char('_'));
  EXPECT_EQ(MaskGetMaskBlank(QStringLiteral("000")), QLatin1Char('_'));
  // Only the last four characters can hold fields; an escaped separator is a literal.
  EXPECT_EQ(MaskGetCharType(QStringLiteral("0;0;00;0; "), 1), TMaskCharType::mcLiteral);
  EXPECT_EQ(MaskGetCharType(QStringLiteral("00\\;0"), 3), TMaskCharType::mcLiteral);
  EXPECT_EQ(MaskGetCharType(QStringLiteral("00\\;0"), 4), TMaskCharType::mcMask);
  EXPECT_EQ(MaskGetCharType(QStringLiteral("00"), 2), TMaskCharType::mcNone);
}

TEST(FormatMaskText, DirectivesInForce) {
  const QString mask = QStringLiteral(">LL<ll<>cc");
  EXPECT_EQ(MaskGetCurrentDirectives(mask, 1), TMaskDirectives(mdUpperCase));
  EXPECT_EQ(MaskGetCurrentDirectives(mask, 4), TMaskDirectives(mdLowerCase));
  EXPECT_EQ(MaskGetCurrentDirectives(mask, 8), TMaskDirectives());
  EXPECT_TRUE(MaskGetCurrentDirectives(QStringLiteral("00!-00"), 0) & mdReverseDir);
  EXPECT_FALSE(MaskGetCurrentDirectives(QStringLiteral("00\\!00"), 0) & mdReverseDir);
}

TEST(FormatMaskText, SeparatorsFollowExplicitSettings) {
  TFormatSettings fs = TFormatSettings::Russian();
  fs.DateSeparator = QLatin1Char('/');
  fs.TimeSeparator = QLatin1Char('.');
  EXPECT_EQ(FormatMaskText(QStringLiteral("00/00 00:00;0; "), QStringLiteral("01021230"), fs),
            QStringLiteral("01/02 12.30"));
}

}  // namespace
}  // namespace quarnel
