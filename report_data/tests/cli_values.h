#pragma once
// The value tables of every data family: a column declared in the database's own tool, its
// value, and how the tool's text of it reads once a report prints it.
#include <QRegularExpression>
#include <QString>

namespace quarnel::test {

// How the tool's text of a value reads in a report.
// Money is an amount as the C monetary locale writes it ("-$1,234.50"); Boolean a truth value
// in any of the tools' spellings (1, t, TRUE, <true>).
enum class Shown { Text, Number, Money, DateTime, Time, Boolean, Fixed };

struct Column {
  const char* decl;
  const char* value;  // SQL literal of the first row; the second row holds NULL
  Shown shown;
  const char* printed = nullptr;  // Fixed: what the report prints for the first row
};

// 60 characters outside the 16-bit range: a size counted in UTF-16 units would halve them.
inline QString SixtyEmoji() {
  QString s;
  for (int i = 0; i < 60; ++i) s += QString::fromUtf8("\xF0\x9F\x98\x80");
  return s;
}

// The tool's text of a value as a report prints it. NULL prints 0 for numbers and dates,
// False for truth values, nothing for texts and times.
inline QString AsReportPrints(const QString& cli, bool null, Shown shown) {
  if (shown == Shown::Boolean) {
    const QString v = cli.toLower();
    return !null && (v == u"1" || v == u"t" || v == u"true" || v == u"<true>")
               ? QStringLiteral("True")
               : QStringLiteral("False");
  }
  if (null)
    return shown == Shown::Number || shown == Shown::Money || shown == Shown::DateTime
               ? QStringLiteral("0")
               : QString();
  if (shown == Shown::Number || shown == Shown::Money) {
    // Decimals as a report shows them: without trailing zeros, with a comma.
    QString n = cli;
    if (shown == Shown::Money) n.remove(u'$').remove(u',');
    if (n.contains(u'.')) {
      while (n.endsWith(u'0')) n.chop(1);
      if (n.endsWith(u'.')) n.chop(1);
    }
    return n.replace(u'.', u',');
  }
  if (shown != Shown::DateTime && shown != Shown::Time) return cli;
  static const QRegularExpression stamp(
      QStringLiteral("^(?:(\\d{4})-(\\d\\d)-(\\d\\d))?[T\\s]*(?:(\\d\\d:\\d\\d:\\d\\d))?"));
  const QRegularExpressionMatch m = stamp.match(cli);
  QString date = m.captured(1).isEmpty()
                     ? QString()
                     : QStringLiteral("%1.%2.%3").arg(m.captured(3), m.captured(2), m.captured(1));
  QString time = m.captured(4);
  // A date-time prints without the midnight time, a time without the base date.
  if (time == QLatin1String("00:00:00") && !date.isEmpty()) time.clear();
  return (date + u' ' + time).trimmed();
}

}  // namespace quarnel::test
