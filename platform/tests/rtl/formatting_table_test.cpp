// Runs the reviewed case table data/formatting_cases.tsv (made by data/formatting_oracle.pas).
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <cstring>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "tests/common/test_support.h"

namespace quarnel {
namespace {

TFormatSettings English() {
  TFormatSettings fs = TFormatSettings::Russian();
  fs.CurrencyFormat = 0;
  fs.NegCurrFormat = 0;
  fs.ThousandSeparator = QLatin1Char(',');
  fs.DecimalSeparator = QLatin1Char('.');
  fs.DateSeparator = QLatin1Char('/');
  fs.CurrencyString = QStringLiteral("$");
  fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
  fs.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  fs.TimeAMString = QStringLiteral("AM");
  fs.TimePMString = QStringLiteral("PM");
  fs.ShortTimeFormat = QStringLiteral("h:mm AMPM");
  fs.LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
  fs.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  fs.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                       "July",    "August",   "September", "October", "November", "December"};
  fs.GenitiveMonthNames = {};
  fs.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  fs.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return fs;
}

TFormatSettings Iso() {
  TFormatSettings fs = TFormatSettings::Russian();
  fs.DecimalSeparator = QLatin1Char('.');
  fs.ThousandSeparator = QLatin1Char(' ');
  fs.DateSeparator = QLatin1Char('-');
  fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
  fs.CurrencyFormat = 2;
  fs.NegCurrFormat = 12;
  fs.CurrencyString = QStringLiteral("EUR");
  fs.CurrencyDecimals = 3;
  return fs;
}

// "ru", "en" or "iso", optionally followed by ";cf=N" / ";ncf=N" overrides.
TFormatSettings SettingsOf(const QString& text) {
  const QStringList parts = text.split(QLatin1Char(';'));
  TFormatSettings fs = parts[0] == QLatin1String("en")    ? English()
                       : parts[0] == QLatin1String("iso") ? Iso()
                                                          : TFormatSettings::Russian();
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const QString key = parts[i].section(QLatin1Char('='), 0, 0);
    const int value = parts[i].section(QLatin1Char('='), 1).toInt();
    if (key == QLatin1String("cf")) fs.CurrencyFormat = quint8(value);
    if (key == QLatin1String("ncf")) fs.NegCurrFormat = quint8(value);
  }
  return fs;
}

double FromBits(const QString& hex) {
  bool ok = false;
  const quint64 bits = hex.mid(2).toULongLong(&ok, 16);
  EXPECT_TRUE(ok) << hex.toStdString();
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

QString ToBits(double d) {
  quint64 bits = 0;
  std::memcpy(&bits, &d, sizeof d);
  return QStringLiteral("0x%1")
      .arg(bits, 16, 16, QLatin1Char('0'))
      .toUpper()
      .replace(QLatin1String("0X"), QLatin1String("0x"));
}

Currency CurrencyOf(const QString& text) {
  TFormatSettings dot = TFormatSettings::Russian();
  dot.DecimalSeparator = QLatin1Char('.');
  return StrToCurr(text, dot);
}

// "i:5|l:-1|d:1.5|c:12.3456|s:text" -> Format arguments.
std::vector<TFormatArg> ArgsOf(const QString& text) {
  std::vector<TFormatArg> args;
  if (text.isEmpty()) return args;
  for (const QString& item : text.split(QLatin1Char('|'))) {
    const QString kind = item.left(2);
    const QString v = item.mid(2);
    if (kind == QLatin1String("i:"))
      args.emplace_back(v.toInt());
    else if (kind == QLatin1String("l:"))
      args.emplace_back(v.toLongLong());
    else if (kind == QLatin1String("d:"))
      args.emplace_back(v.toDouble());
    else if (kind == QLatin1String("c:"))
      args.emplace_back(CurrencyOf(v));
    else
      args.emplace_back(v);
  }
  return args;
}

TFloatFormat FloatFormatOf(QChar c) {
  switch (c.unicode()) {
    case 'E':
      return TFloatFormat::ffExponent;
    case 'F':
      return TFloatFormat::ffFixed;
    case 'N':
      return TFloatFormat::ffNumber;
    case 'C':
      return TFloatFormat::ffCurrency;
    default:
      return TFloatFormat::ffGeneral;
  }
}

// Runs one row; conversions that fail give "!" and the message, values their bits.
QString RunRow(const QStringList& row) {
  const QString& kind = row[0];
  const TFormatSettings fs = SettingsOf(row[1]);
  const QString& arg = row[2];
  const QString& value = row[3];
  const QString& bits = row[4];
  try {
    if (kind == QLatin1String("FloatToStr")) return FloatToStr(FromBits(bits), fs);
    if (kind == QLatin1String("FloatToStrF")) {
      const QStringList p = arg.split(QLatin1Char(','));
      return FloatToStrF(FromBits(bits), FloatFormatOf(p[0][0]), p[1].toInt(), p[2].toInt(), fs);
    }
    if (kind == QLatin1String("FormatFloat")) return FormatFloat(arg, FromBits(bits), fs);
    if (kind == QLatin1String("CurrToStr")) return CurrToStr(CurrencyOf(value), fs);
    if (kind == QLatin1String("CurrToStrF")) {
      const QStringList p = arg.split(QLatin1Char(','));
      return CurrToStrF(CurrencyOf(value), FloatFormatOf(p[0][0]), p[1].toInt(), fs);
    }
    if (kind == QLatin1String("FormatCurr")) return FormatCurr(arg, CurrencyOf(value), fs);
    if (kind == QLatin1String("StrToFloat")) return ToBits(StrToFloat(arg, fs));
    if (kind == QLatin1String("FormatDateTime")) return FormatDateTime(arg, FromBits(bits), fs);
    if (kind == QLatin1String("DateTimeToStr")) return DateTimeToStr(FromBits(bits), fs);
    if (kind == QLatin1String("DateToStr")) return DateToStr(FromBits(bits), fs);
    if (kind == QLatin1String("TimeToStr")) return TimeToStr(FromBits(bits), fs);
    if (kind == QLatin1String("StrToDate")) return ToBits(StrToDate(arg, fs));
    if (kind == QLatin1String("StrToTime")) return ToBits(StrToTime(arg, fs));
    if (kind == QLatin1String("StrToDateTime")) return ToBits(StrToDateTime(arg, fs));
    if (kind == QLatin1String("Format")) {
      const std::vector<TFormatArg> args = ArgsOf(value);
      return Format(arg, std::span<const TFormatArg>(args), fs);
    }
  } catch (const EConvertError& e) {
    return QLatin1Char('!') + e.Message();
  }
  ADD_FAILURE() << "unknown kind " << kind.toStdString();
  return QString();
}

TEST(FormattingTable, MatchesTheReviewedOracleTable) {
  QFile file(test::dataPath(QStringLiteral("formatting_cases.tsv")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  // Two-digit years and dates without a year depend on today: the table was made on this day.
  const TDateTime today = EncodeDate(2026, 12, 12) + EncodeTime(14, 4, 53, 0);
  SetClock([today] { return today; });
  int rows = 0;
  int line = 0;
  while (!file.atEnd()) {
    ++line;
    const QString text = QString::fromUtf8(file.readLine()).chopped(1);
    if (text.isEmpty() || text.startsWith(QLatin1Char('#'))) continue;
    const QStringList row = text.split(QLatin1Char('\t'));
    ASSERT_GE(row.size(), 6) << "line " << line;
    SCOPED_TRACE(QStringLiteral("line %1: %2 [%3] %4 (%5)")
                     .arg(line)
                     .arg(row[0], row[2], row[3], row[1])
                     .toStdString());
    EXPECT_EQ(RunRow(row).toStdString(), row[5].toStdString());
    ++rows;
  }
  SetClock({});
  EXPECT_GT(rows, 500);
}

}  // namespace
}  // namespace quarnel
