#include "platform/db/stored_values.h"

#include <QByteArray>
#include <cmath>

#include "platform/db/db_types.h"

namespace quarnel {

QString CellRefusal(const QString& what, const QString& value, const QString& table,
                    const QString& column, qint64 row) {
  const QString of = table.isEmpty() ? QString() : QStringLiteral(" таблицы «%1»").arg(table);
  const QString where = row > 0 ? QStringLiteral(" в строке %1").arg(row) : QString();
  return QStringLiteral("Значение столбца «%1»%2%3 — %4: %5").arg(column, of, where, what, value);
}

bool HoldsDateTime(TDateTime value) { return value >= -693593.0 && value < 2958466.0; }

TDateTime DateTimeOfUnixSeconds(qint64 seconds) {
  return 25569.0 + static_cast<double>(seconds) / SecsPerDay;
}

TDateTime DateTimeOfJulianDay(double day) { return day - 2415018.5; }

std::optional<TDateTime> DateTimeOfStoredText(QByteArrayView text) {
  TDateTime value = 0;
  if (TryParseIsoDateTime(text.data(), static_cast<int>(text.size()), value)) return value;
  const QByteArray number = text.toByteArray().trimmed();
  bool whole = false, real = false;
  const qint64 seconds = number.toLongLong(&whole);
  const double day = number.toDouble(&real);
  if (whole)
    value = DateTimeOfUnixSeconds(seconds);
  else if (real && std::isfinite(day))
    value = DateTimeOfJulianDay(day);
  else
    return std::nullopt;
  if (!HoldsDateTime(value)) return std::nullopt;
  return value;
}

std::optional<bool> TruthOfStoredText(const QString& text) {
  const QString t = text.trimmed().toLower();
  if (t == u"true" || t == u"t" || t == u"yes" || t == u"y") return true;
  if (t == u"false" || t == u"f" || t == u"no" || t == u"n") return false;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (ok) return d != 0;
  return std::nullopt;
}

void RaiseNotADate(const QString& text, const QString& table, const QString& column, qint64 row) {
  throw EDatabaseError(
      CellRefusal(QStringLiteral("не дата и не время"), u'\'' + text + u'\'', table, column, row));
}

void RaiseNotATruthValue(const QString& text, const QString& table, const QString& column,
                         qint64 row) {
  throw EDatabaseError(CellRefusal(QStringLiteral("не логическое значение"), u'\'' + text + u'\'',
                                   table, column, row));
}

}  // namespace quarnel
