#pragma once
// Calendar arithmetic of the classic runtime on TDateTime (days since 1899-12-30, the fraction
// is the time of day; negative values count back with a positive time fraction).
#include <functional>

#include "platform/rtl/types.h"

namespace quarnel {

constexpr double HoursPerDay = 24;
constexpr double MinsPerDay = 24 * 60;
constexpr double SecsPerDay = 24 * 60 * 60;
constexpr double MSecsPerDay = 24 * 60 * 60 * 1000.0;
// Days from 0001-01-01 to 1899-12-30.
constexpr int DateDelta = 693594;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// Raise EConvertError ("Invalid argument to date encode" / "... time encode") on bad parts.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
// A day (a whole number) and a time of day (0 <= time < 1) as one date-time. Before
// 30.12.1899 the value is negative while its fraction still counts the time of day, so
// 29.12.1899 12:00 is -1.5.
TDateTime ComposeDateTime(TDateTime day, TDateTime time);
// The inverse: the day (the whole part, toward zero) and the time of day of a date-time.
void SplitDateTime(TDateTime value, TDateTime& day, TDateTime& time);
// "YYYY-MM-DD", "HH:MM[:SS[.fff…]]" or both separated by a blank or 'T', in n ASCII bytes, a
// zone after the time passed over (the wall time kept), blanks around allowed; false for any
// other text. Parsed by hand: the data sets run it once for every date value they read.
bool TryParseIsoDateTime(const char* text, int n, TDateTime& value);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime value);

// The current local date and time through the replaceable clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Replaces the clock Now/Date/Time read (tests pin it); an empty function restores the system
// clock.
using TClock = std::function<TDateTime()>;
void SetClock(TClock clock);

}  // namespace quarnel
