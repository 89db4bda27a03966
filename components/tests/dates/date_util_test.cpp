// Date arithmetic and parsing: the positional pass, the free scan, the century window with a
// pinned "today", the standard formats and masks, and agreement with python's calendar.
#include "components/date_util.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "components/tests/python_oracle.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {
namespace {

// Today is 12 June 2026 and the locale is the Russian one (day, month, year with a full stop)
// unless a test changes the separator or the format.
class DateUtilTest : public testing::Test {
 protected:
  DateUtilTest() {
    SetClock([] { return EncodeDate(2026, 6, 12) + 0.5; });
  }
  ~DateUtilTest() override { SetClock({}); }

  static TFormatSettings WithSeparator(QChar separator, const QString& shortFormat) {
    TFormatSettings fs = TFormatSettings::Russian();
    fs.DateSeparator = separator;
    fs.ShortDateFormat = shortFormat;
    return fs;
  }
};

TEST_F(DateUtilTest, ParseTable) {
  struct Row {
    const char* name;
    QChar separator;
    const char* format;
    const char* text;
    int year, month, day;  // year 0: the text does not parse
  };
  const QChar dot = QLatin1Char('.');
  const QChar slash = QLatin1Char('/');
  const Row rows[] = {
      {"positions line up", dot, "DD/MM/YYYY", "25.12.2024", 2024, 12, 25},
      {"short text by the free scan", dot, "DD/MM/YYYY", "5.3.24", 2024, 3, 5},
      {"window: 65 is this century", slash, "MM/DD/YY", "12/31/65", 2065, 12, 31},
      {"window: 66 is the last one", slash, "MM/DD/YY", "12/31/66", 1966, 12, 31},
      {"window: 00", slash, "MM/DD/YY", "01/02/00", 2000, 1, 2},
      {"not a leap year", slash, "DD/MM/YYYY", "29/02/2023", 0, 0, 0},
      {"a leap year", slash, "DD/MM/YYYY", "29/02/2024", 2024, 2, 29},
      {"text longer than the format", dot, "DD/MM/YY", "25.12.2024", 2024, 12, 25},
      {"longer text that only the scan rejects", dot, "DD/MM/YY", "25.12.2024x", 0, 0, 0},
      {"day and month: this year (DMY)", slash, "DD/MM/YYYY", "1/2", 2026, 2, 1},
      {"day and month: this year (MDY)", slash, "MM/DD/YYYY", "1/2", 2026, 1, 2},
      {"a letter after the year", slash, "DD/MM/YYYY", "1/2/2024x", 0, 0, 0},
      {"blank year is no year", dot, "DD/MM/YYYY", "25.12.    ", 0, 0, 0},
      {"blank day", dot, "DD/MM/YYYY", "  .12.2024", 0, 0, 0},
      {"only the mask's blanks", dot, "DD/MM/YYYY", "  .  .    ", 0, 0, 0},
      {"year first", dot, "YYYY/MM/DD", "2024.12.25", 2024, 12, 25},
      {"leading blanks of the mask", dot, "DD/MM/YYYY", " 5.03.2024", 2024, 3, 5},
      {"more than four digits", dot, "DD/MM/YYYY", "1.2.20245", 0, 0, 0},
      {"month 13", dot, "DD/MM/YYYY", "01.13.2024", 0, 0, 0},
      {"no separator", dot, "DD/MM/YYYY", "25122024", 0, 0, 0},
      {"blanks around separators", dot, "DD/MM/YYYY", "1 . 2 . 2024 ", 2024, 2, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TDefaultFormatSettingsScope scope(WithSeparator(row.separator, QStringLiteral("dd/mm/yyyy")));
    TDateTime date = -1;
    const bool ok =
        TryDateFromText(QString::fromUtf8(row.format), QString::fromUtf8(row.text), date);
    if (row.year == 0) {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok);
    EXPECT_EQ(date, EncodeDate(row.year, row.month, row.day));
  }
}

TEST_F(DateUtilTest, MonthNamesAndEmptyText) {
  TDateTime date = -1;
  EXPECT_TRUE(TryDateFromText(QStringLiteral("DD/MM/YYYY"), QString(), date));
  EXPECT_EQ(date, EmptyDate);
  // Month names by position: "MMM" takes the characters under its run.
  ASSERT_TRUE(TryDateFromText(QStringLiteral("DD MMM YYYY"), QStringLiteral("05 мар 2024"), date));
  EXPECT_EQ(date, EncodeDate(2024, 3, 5));
  EXPECT_EQ(MonthByName(QStringLiteral("ДЕКАБРЬ"), 3), 12);
  EXPECT_EQ(MonthByName(QStringLiteral("ма"), 2), 3);  // март before май
  EXPECT_EQ(MonthByName(QStringLiteral("xyz"), 3), 0);
  EXPECT_EQ(MonthByName(QString(), 0), 0);
}

TEST_F(DateUtilTest, DateFromTextRaisesAndDefaults) {
  try {
    DateFromText(QStringLiteral("DD/MM/YYYY"), QStringLiteral("25.13.2024"));
    FAIL() << "no error";
  } catch (const EConvertError& error) {
    EXPECT_EQ(QString::fromUtf8(error.what()),
              QStringLiteral("''25.13.2024'' is not a valid date"));
  }
  EXPECT_EQ(DateFromTextOr(QStringLiteral("DD/MM/YYYY"), QStringLiteral("x"), 45000.75), 45000.0);
  EXPECT_EQ(DateFromTextOr(QStringLiteral("DD/MM/YYYY"), QStringLiteral("01.01.2000"), 45000.75),
            EncodeDate(2000, 1, 1));
}

TEST_F(DateUtilTest, PartOrderFormatsAndMasks) {
  struct Row {
    const char* shortFormat;
    TDatePartOrder order;
    const char* four;
    const char* two;
    const char* mask4;
    const char* mask2;
  };
  const Row rows[] = {
      {"dd.mm.yyyy", dpDMY, "DD/MM/YYYY", "DD/MM/YY", "!99/99/9999;1;_", "!99/99/99;1;_"},
      {"M/d/yy", dpMDY, "MM/DD/YYYY", "MM/DD/YY", "!99/99/9999;1;_", "!99/99/99;1;_"},
      {"yyyy-MM-dd", dpYMD, "YYYY/MM/DD", "YY/MM/DD", "!9999/99/99;1;_", "!99/99/99;1;_"},
      {"ee/mm/dd", dpYMD, "YYYY/MM/DD", "YY/MM/DD", "!9999/99/99;1;_", "!99/99/99;1;_"},
      {"//", dpDMY, "DD/MM/YYYY", "DD/MM/YY", "!99/99/9999;1;_", "!99/99/99;1;_"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shortFormat);
    TDefaultFormatSettingsScope scope(
        WithSeparator(QLatin1Char('.'), QString::fromUtf8(row.shortFormat)));
    EXPECT_EQ(DatePartOrder(QString::fromUtf8(row.shortFormat)), row.order);
    EXPECT_EQ(StandardDateFormat(true), QString::fromUtf8(row.four));
    EXPECT_EQ(StandardDateFormat(false), QString::fromUtf8(row.two));
    EXPECT_EQ(StandardDateMask(QLatin1Char('_'), true), QString::fromUtf8(row.mask4));
    EXPECT_EQ(StandardDateMask(QLatin1Char('_'), false), QString::fromUtf8(row.mask2));
  }
  EXPECT_EQ(StandardDateMask(QLatin1Char(' '), true), QStringLiteral("!99/99/9999;1; "));
}

TEST_F(DateUtilTest, ValidityAndWindow) {
  EXPECT_TRUE(DateValueValid(EncodeDate(1, 1, 1)));
  EXPECT_TRUE(DateValueValid(EncodeDate(9999, 12, 31)));
  EXPECT_FALSE(DateValueValid(EncodeDate(9999, 12, 31) + 1));
  EXPECT_FALSE(DateValueValid(EncodeDate(1, 1, 1) - 1));
  EXPECT_FALSE(DateValueValid(std::nan("")));
  EXPECT_FALSE(DateValueValid(1e300));
  EXPECT_FALSE(DatePartsValid(0, 1, 1));
  EXPECT_FALSE(DatePartsValid(2024, 2, 30));
  EXPECT_EQ(ThisYear(), 2026);
  EXPECT_EQ(WidenYear(99), 1999);
  EXPECT_EQ(WidenYear(100), 100);
  EXPECT_EQ(WidenYear(2024), 2024);
  const quint8 saved = CenturyWindowYears;
  CenturyWindowYears = 0;
  EXPECT_EQ(WidenYear(5), 2005);
  EXPECT_EQ(WidenYear(99), 2099);
  CenturyWindowYears = saved;
}

TEST(DateUtilStartTest, FourDigitYearFormatFollowsTheLocaleAtStart) {
  TFormatSettings fs = TFormatSettings::Russian();
  fs.ShortDateFormat = QStringLiteral("dd.mm.yy");
  {
    TDefaultFormatSettingsScope scope(fs);
    InitDateUtil();
    EXPECT_FALSE(FourDigitYearFormat);
  }
  InitDateUtil();
  EXPECT_TRUE(FourDigitYearFormat);
}

// Leap years and month lengths against python's calendar module for years 1 to 9999.
TEST(DateUtilCalendarTest, AgreesWithPython) {
  const QStringList lines =
      test::PythonLines(QStringLiteral("import calendar,sys\n"
                                       "with open(sys.argv[1],'w') as f:\n"
                                       "  for y in range(1,10000):\n"
                                       "    f.write('%d %d %s\\n'%(y,int(calendar.isleap(y)),' "
                                       "'.join(str(calendar.monthrange(y,m)[1]) "
                                       "for m in range(1,13))))\n"));
  for (const QString& line : lines) {
    const QStringList parts = line.split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 14);
    const int year = parts[0].toInt();
    ASSERT_EQ(YearIsLeap(year), parts[1] == QLatin1String("1")) << year;
    for (int month = 1; month <= 12; ++month) {
      ASSERT_EQ(MonthDayCount(year, month), parts[month + 1].toInt()) << year << "-" << month;
    }
  }
  EXPECT_EQ(lines.size(), 9999);
}

}  // namespace
}  // namespace quarnel
