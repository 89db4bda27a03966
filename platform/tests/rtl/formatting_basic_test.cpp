#include <gtest/gtest.h>

#include <QDate>
#include <cmath>
#include <limits>
#include <random>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {
namespace {

std::string S(const QString& s) { return s.toStdString(); }

template <typename F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return S(e.Message());
  }
  return "no error";
}

TEST(FormattingBasic, DefaultsAreRussianAndExplicitSettingsLeaveThemAlone) {
  const TFormatSettings& fs = DefaultFormatSettings();
  EXPECT_EQ(fs.DecimalSeparator, QLatin1Char(','));
  EXPECT_EQ(fs.ThousandSeparator, QChar(0x00A0));
  EXPECT_EQ(S(FloatToStrF(1234.5, TFloatFormat::ffNumber, 15, 2)), "1\u00a0234,50");
  EXPECT_EQ(S(CurrToStrF(Currency::FromDouble(-1), TFloatFormat::ffCurrency, 2)), "-1,00 р.");

  TFormatSettings dot = TFormatSettings::Russian();
  dot.DecimalSeparator = QLatin1Char('.');
  dot.ThousandSeparator = QLatin1Char(',');
  EXPECT_EQ(S(FloatToStr(1.5, dot)), "1.5");
  EXPECT_EQ(S(FormatFloat(QStringLiteral("#,##0.00"), 1234.5, dot)), "1,234.50");
  EXPECT_DOUBLE_EQ(StrToFloat(QStringLiteral("1.5"), dot), 1.5);
  EXPECT_EQ(S(FloatToStr(1.5)), "1,5");
  EXPECT_THROW(StrToFloat(QStringLiteral("1.5")), EConvertError);
  {
    const TDefaultFormatSettingsScope scope(dot);
    EXPECT_EQ(S(FloatToStr(2.5)), "2.5");
  }
  EXPECT_EQ(S(FloatToStr(2.5)), "2,5");
}

TEST(FormattingBasic, MemoDisplayFormats) {
  // The memo's numeric display formats and its date pattern of the long style.
  EXPECT_EQ(S(FloatToStrF(1234.5, TFloatFormat::ffFixed, 15, 2)), "1234,50");
  EXPECT_EQ(S(Format(QStringLiteral("%2.2n"), {1234.5})), "1\u00a0234,50");
  EXPECT_EQ(S(FormatFloat(QStringLiteral("##0.##"), 1234.5)), "1234,5");
  EXPECT_EQ(S(FormatFloat(QStringLiteral("#,##0.##"), 0.125)), "0,13");
  const TDateTime d = EncodeDate(2003, 3, 5);
  EXPECT_EQ(S(FormatDateTime(QStringLiteral("dd mmmm yyyy"), d)), "05 марта 2003");
  EXPECT_EQ(S(FormatDateTime(QStringLiteral("mmmm yyyy"), d)), "Март 2003");
  EXPECT_EQ(S(FormatDateTime(QStringLiteral("dddd mmmm"), d)), "среда Март");
  EXPECT_EQ(S(FormatDateTime(QStringLiteral("d mmm yyyy"), d)), "5 мар 2003");
  EXPECT_EQ(S(DateToStr(d)), "05.03.2003");
}

TEST(FormattingBasic, RoundHalvesToEven) {
  EXPECT_EQ(Round(2.5), 2);
  EXPECT_EQ(Round(3.5), 4);
  EXPECT_EQ(Round(-2.5), -2);
  EXPECT_EQ(Round(-2.6), -3);
  EXPECT_EQ(Round(-9223372036854775808.0), std::numeric_limits<qint64>::min());
  EXPECT_THROW(Round(9223372036854775808.0), EMathError);
  EXPECT_THROW(Round(std::nan("")), EMathError);
}

TEST(FormattingBasic, FloatDecimalRecord) {
  TFloatRec rec = FloatToDecimal(-1.005, 15, 2);
  EXPECT_EQ(rec.Digits, QByteArray("101"));
  EXPECT_EQ(rec.Exponent, 1);
  EXPECT_TRUE(rec.Negative);
  rec = FloatToDecimal(0.4, 15, 0);
  EXPECT_TRUE(rec.Digits.isEmpty());
  rec = FloatToDecimal(99.5, 15, 0);
  EXPECT_EQ(rec.Digits, QByteArray("1"));
  EXPECT_EQ(rec.Exponent, 3);
  rec = FloatToDecimal(std::numeric_limits<double>::infinity(), 15, 0);
  EXPECT_EQ(rec.Exponent, 0x7FFF);
  EXPECT_EQ(S(FloatToStr(-std::numeric_limits<double>::infinity())), "-INF");
  EXPECT_EQ(S(FloatToStr(std::nan(""))), "NAN");
  EXPECT_EQ(S(FormatFloat(QStringLiteral("0.00"), std::nan(""))), "NAN");
}

TEST(FormattingBasic, CurrencyTextIsReadExactly) {
  Currency c;
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("922337203685477,5807"), c));
  EXPECT_EQ(c.Scaled, std::numeric_limits<qint64>::max());
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("-922337203685477,5808"), c));
  EXPECT_EQ(c.Scaled, std::numeric_limits<qint64>::min());
  EXPECT_FALSE(TryStrToCurr(QStringLiteral("922337203685477,5808"), c));
  EXPECT_FALSE(TryStrToCurr(QStringLiteral("1e30"), c));
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("1,23455"), c));
  EXPECT_EQ(c.Scaled, 12346);  // halves go to the even neighbour
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("1,23465"), c));
  EXPECT_EQ(c.Scaled, 12346);
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("1,234651"), c));
  EXPECT_EQ(c.Scaled, 12347);
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("12,5e-2"), c));
  EXPECT_EQ(c.Scaled, 1250);
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("0,00005"), c));
  EXPECT_EQ(c.Scaled, 0);
  ASSERT_TRUE(TryStrToCurr(QStringLiteral("1e-100000"), c));
  EXPECT_EQ(c.Scaled, 0);
  EXPECT_EQ(ErrorOf([] { StrToCurr(QStringLiteral("x")); }),
            "'x' is not a valid floating point value");
}

TEST(FormattingBasic, FormatTakesTypedArguments) {
  const quint32 big = 4000000000U;
  const long long wide = -5;
  int value = 0;
  EXPECT_EQ(S(Format(QStringLiteral("%s=%d (%u) %x %.1f %m"),
                     {"Итог", 42, big, wide, 2.25, Currency::FromDouble(3)})),
            "Итог=42 (4000000000) FFFFFFFFFFFFFFFB 2,3 3,00 р.");
  EXPECT_EQ(S(Format(QStringLiteral("%p"), {static_cast<const void*>(nullptr)})), "00000000");
  EXPECT_EQ(S(Format(QStringLiteral("%p"), {static_cast<const void*>(&value)})).size() >= 8, true);
  EXPECT_EQ(S(Format(QStringLiteral("%.*d"), {4, 7})), "0007");
  EXPECT_EQ(ErrorOf([] {
              Format(QStringLiteral("%*d"), {"x", 7});
            }),
            "Format '%*d' invalid or incompatible with argument");
  EXPECT_EQ(ErrorOf([] { Format(QStringLiteral("%5"), {7}); }),
            "Format '%5' invalid or incompatible with argument");
  EXPECT_EQ(ErrorOf([] { Format(QStringLiteral("%p"), {7}); }),
            "Format '%p' invalid or incompatible with argument");
}

TEST(FormattingBasic, CalendarMatchesTheProlepticGregorianCalendar) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  const QDate base(1899, 12, 30);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> day(-693593, 2958465);
  for (int i = 0; i < 2000; ++i) {
    const int serial = i < 10 ? -693593 + i : day(random);
    const QDate q = base.addDays(serial);
    SCOPED_TRACE(S(q.toString(Qt::ISODate)));
    int y = 0, m = 0, d = 0;
    DecodeDate(serial + (serial < 0 ? -0.75 : 0.75), y, m, d);  // the time counts away from day 0
    EXPECT_EQ(QDate(y, m, d), q);
    EXPECT_EQ(EncodeDate(q.year(), q.month(), q.day()), serial);
    EXPECT_EQ(DayOfWeek(serial), q.dayOfWeek() % 7 + 1);
  }
  // Every day of common, leap and century years, both ways.
  for (int year : {1, 1900, 2000, 2023, 2024, 9999}) {
    for (QDate q(year, 1, 1); q.year() == year; q = q.addDays(1)) {
      const int serial = int(base.daysTo(q));
      int y = 0, m = 0, d = 0;
      DecodeDate(serial + (serial < 0 ? -0.25 : 0.25), y, m, d);
      if (QDate(y, m, d) != q || EncodeDate(year, q.month(), q.day()) != serial) {
        ADD_FAILURE() << S(q.toString(Qt::ISODate));
        break;
      }
    }
  }
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(ErrorOf([] { EncodeDate(2023, 2, 29); }), "Invalid argument to date encode");
  EXPECT_EQ(ErrorOf([] { EncodeTime(24, 0, 0, 0); }), "Invalid argument to time encode");
}

TEST(FormattingBasic, NegativeDatesKeepAPositiveTimeOfDay) {
  int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
  DecodeDate(-1.25, y, m, d);
  DecodeTime(-1.25, h, n, s, z);
  EXPECT_EQ(QDate(y, m, d), QDate(1899, 12, 29));
  EXPECT_EQ(h, 6);
  EXPECT_EQ(S(DateTimeToStr(-1.25)), "29.12.1899 6:00:00");
  // The time rounds to whole milliseconds and may roll into the next day.
  EXPECT_EQ(S(DateTimeToStr(EncodeDate(1999, 12, 31) + 0.99999999999)), "01.01.2000");
  EXPECT_EQ(S(StrToDateTime(QStringLiteral("29.12.1899 6:00")) == -1.25 ? "ok" : "bad"), "ok");
}

TEST(FormattingBasic, ClockCanBePinned) {
  const TDateTime pinned = EncodeDate(2003, 3, 5) + EncodeTime(7, 8, 9, 0);
  SetClock([pinned] { return pinned; });
  EXPECT_EQ(Now(), pinned);
  EXPECT_EQ(Date(), EncodeDate(2003, 3, 5));
  EXPECT_NEAR(Time(), EncodeTime(7, 8, 9, 0), 1e-9);
  // Two-digit years widen around the pinned year; a date without a year takes it.
  EXPECT_EQ(StrToDate(QStringLiteral("1.2.52")), EncodeDate(2052, 2, 1));
  EXPECT_EQ(StrToDate(QStringLiteral("1.2.54")), EncodeDate(1954, 2, 1));
  EXPECT_EQ(StrToDate(QStringLiteral("1.2")), EncodeDate(2003, 2, 1));
  SetClock({});
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

// Random text through every reader and random patterns through every formatter: readers fail
// only with EConvertError, formatters never fail.
TEST(FormattingBasic, GarbageNeverCrashes) {
  const QString alphabet = QStringLiteral("0123456789,.;:-+eE#%*dmyhnsz'\" ампм/\\tcgDFNMSXUPq");
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(0, int(alphabet.size()) - 1);
  std::uniform_int_distribution<int> length(0, 24);
  const double values[] = {0,          -0.0,   1.5,
                           -1e300,     5e-324, 1e18,
                           123456.789, -0.001, std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 3000; ++i) {
    QString text;
    const int n = length(random);
    for (int k = 0; k < n; ++k) text += alphabet[pick(random)];
    SCOPED_TRACE(S(text));
    double d = 0;
    TDateTime t = 0;
    Currency c;
    TryStrToFloat(text, d);
    TryStrToCurr(text, c);
    TryStrToDate(text, t);
    TryStrToTime(text, t);
    TryStrToDateTime(text, t);
    const double v = values[i % std::size(values)];
    FormatFloat(text, v);
    FormatCurr(text, Currency::FromScaled(qint64(i) * 7919 - 10000000));
    FormatDateTime(text, v);
    try {
      Format(text, {1, 2.5, "s"});
    } catch (const EConvertError&) {
    }
  }
  const QString huge(100000, QLatin1Char('9'));
  double d = 0;
  EXPECT_FALSE(TryStrToFloat(huge, d));
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("0,") + huge, d));
  EXPECT_EQ(S(FormatFloat(QStringLiteral("0.00"), 1e300)), "1E300");
  EXPECT_EQ(S(FormatDateTime(QStringLiteral("dd.mm.yyyy dddd"), 1e20)), "00.00.0000 воскресенье");
}

TEST(FormattingBasic, ParsingErrorsCarryTheClassicMessages) {
  EXPECT_EQ(ErrorOf([] { StrToFloat(QStringLiteral("1,5 x")); }),
            "'1,5 x' is not a valid floating point value");
  EXPECT_EQ(ErrorOf([] { StrToDate(QStringLiteral("31.02.2003")); }),
            "'31.02.2003' is not a valid date");
  EXPECT_EQ(ErrorOf([] { StrToTime(QStringLiteral("25:00")); }), "'25:00' is not a valid time");
  EXPECT_EQ(ErrorOf([] { StrToDateTime(QStringLiteral("")); }), "'' is not a valid date and time");
  EXPECT_DOUBLE_EQ(StrToFloatDef(QStringLiteral("?"), 7), 7);
  // Blanks and control characters around a number are skipped, other spaces are not.
  double d = 0;
  EXPECT_TRUE(TryStrToFloat(QStringLiteral("\t1,5\r\n"), d));
  EXPECT_FALSE(TryStrToFloat(QStringLiteral("\u00a01,5"), d));
}

}  // namespace
}  // namespace quarnel
