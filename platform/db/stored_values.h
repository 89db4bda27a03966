#pragma once
// Dates and truth values as a database that keeps them as text or as numbers holds them (SQLite
// keeps either in any column): every data set over such a database reads them alike, and a text
// that is neither names its column and row.
#include <QByteArrayView>
#include <QString>
#include <optional>

#include "platform/rtl/datetime.h"

namespace quarnel {

// Whether a date-time lies within the days it can hold, 01.01.0001 to 31.12.9999.
bool HoldsDateTime(TDateTime value);
// Numbers as SQLite's date functions read them: a whole number as Unix seconds, a fraction as a
// Julian day number.
TDateTime DateTimeOfUnixSeconds(qint64 seconds);
TDateTime DateTimeOfJulianDay(double day);

// A date column's text: an ISO date and time, or a number read as above that stands for a day a
// date-time holds; nothing for any other text.
std::optional<TDateTime> DateTimeOfStoredText(QByteArrayView text);
// A truth value's text: true, t, yes, y or a number other than 0; false, f, no, n or 0 (in any
// case, blanks around); nothing for any other text.
std::optional<bool> TruthOfStoredText(const QString& text);

// The refusal of a cell that its column's type cannot hold, in Russian: "Значение столбца «c»
// таблицы «t» в строке n — <what>: <value>". The table is left out where the column comes from
// none, the row where it is not counted (0: a row read back after an edit).
QString CellRefusal(const QString& what, const QString& value, const QString& table,
                    const QString& column, qint64 row);

// Raises EDatabaseError: the text that a row (counted from 1; 0 for a row that is not counted)
// holds in a date or truth-value column is neither. In Russian, then the value.
[[noreturn]] void RaiseNotADate(const QString& text, const QString& table, const QString& column,
                                qint64 row);
[[noreturn]] void RaiseNotATruthValue(const QString& text, const QString& table,
                                      const QString& column, qint64 row);

}  // namespace quarnel
