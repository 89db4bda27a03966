#pragma once
// Calendar arithmetic and date-text parsing shared by the calendars and the date edit: leap years
// and month lengths, the order of day, month and year in a date format, parsing by an explicit
// format (fixed positions, month names, two-digit years) with a free scan as fallback, and the
// standard formats and edit masks of the date edit. Locale values come from the platform's
// process-wide format settings.
#include <QString>
#include <QtGlobal>

#include "platform/rtl/types.h"

namespace quarnel {

// No date: an empty date edit, an empty calendar selection.
constexpr TDateTime EmptyDate = 0.0;

// Two-digit years fall in the hundred years that begin this many years before the current one.
inline quint8 CenturyWindowYears = 60;

// Whether the locale short date format shows four year digits ("YYYY"); set when the library
// starts and not changed by later changes of the locale.
extern bool FourDigitYearFormat;
// Computes FourDigitYearFormat from the current format settings (the library's start-up step).
void InitDateUtil();

enum TDatePartOrder : quint8 { dpMDY, dpDMY, dpYMD };

bool YearIsLeap(int year);
// Days of the month (1..12), with the leap day in February of a leap year.
int MonthDayCount(int year, int month);
bool DatePartsValid(int year, int month, int day);
// Whether the value decodes to a date of years 1 to 9999.
bool DateValueValid(TDateTime value);
int ThisYear();
TDatePartOrder DatePartOrder(const QString& dateFormat);
// A year below 100 placed in the century window around the current year.
int WidenYear(int year);
// 1..12 for the first long month name whose first n characters equal those of text (case
// folded); 0 for an empty text or no match.
int MonthByName(const QString& text, int n);

// Parses text by format: positions first, then a free scan. An empty text gives EmptyDate.
bool TryDateFromText(const QString& format, const QString& text, TDateTime& date);
// Raises EConvertError "''<text>'' is not a valid date" when the text does not parse.
TDateTime DateFromText(const QString& format, const QString& text);
// The parsed date, or the default cut to a whole day.
TDateTime DateFromTextOr(const QString& format, const QString& text, TDateTime defaultDate);

// The date edit's format and edit mask in the locale's part order ("DD/MM/YYYY",
// "!99/99/9999;1; " with the blanks character last).
QString StandardDateFormat(bool fourDigitYear);
QString StandardDateMask(QChar blanks, bool fourDigitYear);

}  // namespace quarnel
