// Display formats: code packing, FormatValue by category and the " #" part of a [..] group.
#include "engine/views/display_format.h"
#include "engine/tests/views/views/views_fixture.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatting.h"

namespace quarnel {
namespace {

using test::ViewsTest;

class FormatTest : public ViewsTest {
 protected:
  static TDateTime Date(int y, int m, int d) { return EncodeDate(y, m, d); }
  static Variant Decimal(const char* text) {
    TBcd value;
    TryTextToBcd(QString::fromLatin1(text), value);
    return Variant(value);
  }
};

TEST_F(FormatTest, CodePacking) {
  const qint32 code = jqMakeFormat(fcDate, 3, 2, ',');
  EXPECT_EQ(code, (2 << 24) | (3 << 16) | (2 << 8) | 44);
  EXPECT_EQ(jqFormatCategory(code), fcDate);
  EXPECT_EQ(jqFormatSubtype(code), 3);
  EXPECT_EQ(jqFormatDecimals(code), 2);
  EXPECT_EQ(jqFormatSeparator(code), ',');
  // The category takes bits 24 to 27 only.
  EXPECT_EQ(jqFormatCategory(qint32(0xF1000000)), 1);
}

TEST_F(FormatTest, FormatValueByCategory) {
  const TDateTime day = Date(1998, 11, 5) + (2.0 * 3600 + 43 * 60 + 35) / 86400.0;
  const struct {
    const char* name;
    Variant value;
    qint32 code;
    const char* pattern;
    const char* expected;
  } rows[] = {
      {"text", 12.5, jqMakeFormat(fcText, 0, 2, ','), "", "12,5"},
      {"number 0 drops zeros", 1234.5, jqMakeFormat(fcNumber, 0, 2, ','), "", "1234,5"},
      {"number 0 point", 1234.5, jqMakeFormat(fcNumber, 0, 2, '.'), "", "1234.5"},
      {"number 1 fixed", 1234.5, jqMakeFormat(fcNumber, 1, 2, ','), "", "1234,50"},
      {"number 1 rounds", 2.675, jqMakeFormat(fcNumber, 1, 1, ','), "", "2,7"},
      {"number 2 thousands", 1234.5, jqMakeFormat(fcNumber, 2, 2, ','), "", "1\u00A0234,5"},
      {"number 3 thousands fixed", 1234.5, jqMakeFormat(fcNumber, 3, 2, ','), "", "1\u00A0234,50"},
      {"number 4 pattern", 3.14159, jqMakeFormat(fcNumber, 4, 0, '.'), "0.00", "3.14"},
      {"number from text", QStringLiteral("2.5"), jqMakeFormat(fcNumber, 1, 1, '.'), "", "2.5"},
      {"number that is no number", QStringLiteral("abc"), jqMakeFormat(fcNumber, 1, 2, ','), "",
       "abc"},
      // A driver's text of a number carries a point: it is read and printed with the format's
      // separator, every digit kept, the quoted literal as text.
      {"text with a point, user format", QStringLiteral("6156.24"),
       jqMakeFormat(fcNumber, 4, 2, ','), "#,##0.00 \"руб.\"", "6\u00A0156,24 руб."},
      {"text with a comma, point format", QStringLiteral("6156,24"),
       jqMakeFormat(fcNumber, 3, 2, '.'), "", "6\u00A0156.24"},
      {"text of many digits", QStringLiteral("3568726789.9365859016"),
       jqMakeFormat(fcNumber, 0, 10, ','), "", "3568726789,9365859016"},
      // Exact decimals keep the digits a float would lose.
      {"decimal 0", Decimal("12345678901234567890.125"), jqMakeFormat(fcNumber, 0, 2, ','), "",
       "12345678901234567890,13"},
      {"decimal 1 fixed", Decimal("-0.000001"), jqMakeFormat(fcNumber, 1, 6, '.'), "",
       "-0.000001"},
      // A 64-bit integer keeps every digit in every number format; E-notation only where the
      // pattern asks for it.
      {"int64 0", Variant(9223372036854775807LL), jqMakeFormat(fcNumber, 0, 2, ','), "",
       "9223372036854775807"},
      {"int64 1 fixed", Variant(9223372036854775807LL), jqMakeFormat(fcNumber, 1, 0, ','), "",
       "9223372036854775807"},
      {"int64 1 ten to the 15th", Variant(1000000000000000LL), jqMakeFormat(fcNumber, 1, 0, ','),
       "", "1000000000000000"},
      {"int64 3 thousands fixed", Variant(-9223372036854775807LL - 1),
       jqMakeFormat(fcNumber, 3, 2, '.'), "",
       "-9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775\u00A0808.00"},
      {"int64 4 pattern", Variant(9223372036854775807LL), jqMakeFormat(fcNumber, 4, 0, '.'),
       "#,##0.00", "9\u00A0223\u00A0372\u00A0036\u00A0854\u00A0775\u00A0807.00"},
      {"int64 4 scientific", Variant(9223372036854775807LL), jqMakeFormat(fcNumber, 4, 0, ','),
       "0.00E+00", "9,22E+18"},
      // No number format prints a negative zero.
      {"rounds to zero 0", -0.0001, jqMakeFormat(fcNumber, 0, 2, ','), "", "0"},
      {"rounds to zero 1", -0.0001, jqMakeFormat(fcNumber, 1, 2, ','), "", "0,00"},
      {"rounds to zero 2", -0.0001, jqMakeFormat(fcNumber, 2, 2, ','), "", "0"},
      {"rounds to zero 3", -0.0001, jqMakeFormat(fcNumber, 3, 2, ','), "", "0,00"},
      {"rounds to zero pattern", -0.0001, jqMakeFormat(fcNumber, 4, 0, '.'), "0.00", "0.00"},
      {"rounds to zero negative section", -0.0001, jqMakeFormat(fcNumber, 4, 0, ','),
       "#,##0.00;(#,##0.00)", "0,00"},
      {"decimal rounds to zero", Decimal("-0.000001"), jqMakeFormat(fcNumber, 2, 2, ','), "",
       "0"},
      {"decimal 3 thousands fixed", Decimal("922337203685478.5"),
       jqMakeFormat(fcNumber, 3, 2, ','), "", "922\u00A0337\u00A0203\u00A0685\u00A0478,50"},
      {"decimal 4 pattern", Decimal("123456789012.123456"), jqMakeFormat(fcNumber, 4, 0, '.'),
       "0.000000", "123456789012.123456"},
      {"date 0", Variant::FromDate(day), jqMakeFormat(fcDate, 0, 0, 0), "", "05.11.98"},
      {"date 1", Variant::FromDate(day), jqMakeFormat(fcDate, 1, 0, 0), "", "05.11.1998"},
      {"date 2", Variant::FromDate(day), jqMakeFormat(fcDate, 2, 0, 0), "", "5 ноя 1998"},
      {"date 3 long", Variant::FromDate(day), jqMakeFormat(fcDate, 3, 0, 0), "",
       "5 ноября 1998 г."},
      {"date 4", Variant::FromDate(day), jqMakeFormat(fcDate, 4, 0, 0), "yyyy/mm", "1998.11"},
      {"time 0", Variant::FromDate(day), jqMakeFormat(fcTime, 0, 0, 0), "", "02:43:35"},
      {"time 1", Variant::FromDate(day), jqMakeFormat(fcTime, 1, 0, 0), "", "2:43:35"},
      {"time 2", Variant::FromDate(day), jqMakeFormat(fcTime, 2, 0, 0), "", "02:43"},
      {"time 3", Variant::FromDate(day), jqMakeFormat(fcTime, 3, 0, 0), "", "2:43"},
      {"boolean 0 true", true, jqMakeFormat(fcBoolean, 0, 0, 0), "", "1"},
      {"boolean 1 false", false, jqMakeFormat(fcBoolean, 1, 0, 0), "", "Нет"},
      {"boolean 1 number", 5, jqMakeFormat(fcBoolean, 1, 0, 0), "", "Да"},
      {"boolean 2", true, jqMakeFormat(fcBoolean, 2, 0, 0), "", "x"},
      {"boolean 3", false, jqMakeFormat(fcBoolean, 3, 0, 0), "", "False"},
      {"boolean 4", true, jqMakeFormat(fcBoolean, 4, 0, 0), "no;yes", "yes"},
      {"boolean text that is no number", QStringLiteral("maybe"), jqMakeFormat(fcBoolean, 0, 0, 0),
       "", "maybe"},
      {"category above 4", 1, jqMakeFormat(5, 0, 0, 0), "", ""},
      {"Null", Variant::Null(), jqMakeFormat(fcNumber, 1, 2, ','), "", ""},
      {"Unassigned", Variant(), jqMakeFormat(fcText, 0, 0, 0), "", ""},
      {"blank text", QStringLiteral("  "), jqMakeFormat(fcNumber, 1, 2, ','), "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(jqFormatValue(row.value, row.code, QString::fromUtf8(row.pattern)),
              QString::fromUtf8(row.expected));
  }
  // The locale's separator is back afterwards.
  EXPECT_EQ(DefaultFormatSettings().DecimalSeparator, u',');
}

TEST_F(FormatTest, FormatPartOfAGroup) {
  const struct {
    const char* part;
    qint32 code;
    const char* pattern;
  } rows[] = {
      {"N2,2", jqMakeFormat(fcNumber, 1, 2, ','), ""},
      {"2.3", jqMakeFormat(fcNumber, 1, 3, '.'), ""},
      {"N#,##0.00", jqMakeFormat(fcNumber, 4, 0, '.'), "#,##0.00"},
      {"n#-00", jqMakeFormat(fcNumber, 4, 0, '-'), "#.00"},
      {"Ddd.mm.yyyy", jqMakeFormat(fcDate, 4, 0, 0), "dd.mm.yyyy"},
      {"thh:nn", jqMakeFormat(fcDate, 4, 0, 0), "hh:nn"},
      {"Bno;yes", jqMakeFormat(fcBoolean, 4, 0, 0), "no;yes"},
      {"#0.0", 77, "#0.0"},  // other first characters: the view's code with this pattern
      // A quoted literal is text: its point is no separator.
      {"N#0,00 'р.'", jqMakeFormat(fcNumber, 4, 0, ','), "#0.00 'р.'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.part);
    qint32 code = 77;
    QString pattern = QStringLiteral("old");
    jqParseFormatPart(QString::fromUtf8(row.part), code, pattern);
    EXPECT_EQ(code, row.code);
    if (jqFormatSubtype(row.code) == 4 || row.code == 77) {
      EXPECT_EQ(pattern, QString::fromUtf8(row.pattern));
    }
  }
}

TEST_F(FormatTest, EvaluateBracket) {
  TjqMemoView memo;
  memo.Format = jqMakeFormat(fcNumber, 1, 1, ',');
  jqCurView = &memo;
  const TDateTime day = Date(2024, 3, 9);
  auto value = [&](const QString& expr) -> Variant {
    if (expr == u"Sum") return 1234.5;
    if (expr == u"Date") return Variant::FromDate(day);
    if (expr == u"Flag") return true;
    if (expr == u"Zero") return 0;
    if (expr == u"ZeroText") return QStringLiteral("0");
    if (expr == u"Nothing") return Variant::Null();
    return QStringLiteral("?");
  };
  const struct {
    const char* inner;
    const char* expected;
  } rows[] = {
      {"Sum #N2,2", "1234,50"},
      {"Sum", "1234,5"},  // the view's format
      {"Date #Ddd.mm.yyyy", "09.03.2024"},
      {"Flag #Bno;yes", "yes"},
      {"Zero", "0,0"},
      {"Nothing #N2,2", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.inner);
    EXPECT_EQ(jqEvaluateBracket(QString::fromUtf8(row.inner), value),
              QString::fromUtf8(row.expected));
  }
  memo.Flags |= TjqMemoView::flHideZeros;
  EXPECT_EQ(jqEvaluateBracket(QStringLiteral("Zero"), value), u"");
  // A "0" text is not hidden; the view's number format still applies to it.
  EXPECT_EQ(jqEvaluateBracket(QStringLiteral("ZeroText"), value), u"0,0");
  // While a page prepares its bands the value is computed but not shown.
  Variant seen;
  EXPECT_EQ(jqEvaluateBracket(QStringLiteral("Sum"), value, true, &seen), u"");
  EXPECT_EQ(seen, Variant(1234.5));
}

}  // namespace
}  // namespace quarnel
