#pragma once
// Number and date formatting with the classic runtime's semantics. Every function takes an
// explicit settings object; the default is fixed to Russian conventions, never the host locale.
#include <QString>
#include <array>

#include "platform/rtl/types.h"

namespace quarnel {

// The classic locale record. Separators are single characters as the classic runtime had them.
struct TFormatSettings {
  quint8 CurrencyFormat = 3;  // 0 "р.1", 1 "1р.", 2 "р. 1", 3 "1 р."
  quint8 NegCurrFormat = 8;   // 0..15, the classic table ("-1 р." is 8)
  QChar ThousandSeparator = QChar(0x00A0);
  QChar DecimalSeparator = QLatin1Char(',');
  quint8 CurrencyDecimals = 2;
  QChar DateSeparator = QLatin1Char('.');
  QChar TimeSeparator = QLatin1Char(':');
  QChar ListSeparator = QLatin1Char(';');
  QString CurrencyString;
  QString ShortDateFormat;
  QString LongDateFormat;
  QString TimeAMString;
  QString TimePMString;
  QString ShortTimeFormat;
  QString LongTimeFormat;
  std::array<QString, 12> ShortMonthNames;
  std::array<QString, 12> LongMonthNames;
  // Month names as they stand after a day number ("1 января"); "mmmm" uses them when a day
  // token precedes it in the format.
  std::array<QString, 12> GenitiveMonthNames;
  std::array<QString, 7> ShortDayNames;  // Sunday first
  std::array<QString, 7> LongDayNames;
  quint16 TwoDigitYearCenturyWindow = 50;

  // The Russian conventions the system was written for.
  static TFormatSettings Russian();
};

// The process-wide Russian defaults (decimal ",", thousands U+00A0, "dd.mm.yyyy", 24-hour ":").
const TFormatSettings& DefaultFormatSettings();

// Replaces the process-wide defaults (start-up configuration and tests only).
void SetDefaultFormatSettings(const TFormatSettings& fs);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Decimal digits of a value as the classic formatters see them: value = 0.Digits * 10^Exponent.
// Digits holds no trailing zeros; it is empty for zero. Exponent is 0x7FFF for INF and NAN
// (Digits then reads "INF" or "NAN").
struct TFloatRec {
  short Exponent = 0;
  bool Negative = false;
  QByteArray Digits;
};

// Rounds to `precision` significant digits (at most 18) and then to `decimals` digits after the
// point, each step half away from zero.
TFloatRec FloatToDecimal(double value, int precision, int decimals);

QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& fs);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs);
QString FormatFloat(const QString& format, double value);
QString FormatFloat(const QString& format, double value, const TFormatSettings& fs);
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings& fs);
QString CurrToStrF(Currency value, TFloatFormat format, int digits);
QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs);
QString FormatCurr(const QString& format, Currency value);
QString FormatCurr(const QString& format, Currency value, const TFormatSettings& fs);

double StrToFloat(const QString& text);  // raises EConvertError
double StrToFloat(const QString& text, const TFormatSettings& fs);
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs);
double StrToFloatDef(const QString& text, double def);
double StrToFloatDef(const QString& text, double def, const TFormatSettings& fs);
Currency StrToCurr(const QString& text);  // raises EConvertError
Currency StrToCurr(const QString& text, const TFormatSettings& fs);
bool TryStrToCurr(const QString& text, Currency& value);
bool TryStrToCurr(const QString& text, Currency& value, const TFormatSettings& fs);

// Date only when the time part is zero, else date and time ("dd.mm.yyyy h:nn:ss" style).
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings& fs);
QString DateToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings& fs);
QString TimeToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings& fs);
QString FormatDateTime(const QString& format, TDateTime value);
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs);

TDateTime StrToDateTime(const QString& text);  // raises EConvertError
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs);
bool TryStrToDateTime(const QString& text, TDateTime& value);
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToDate(const QString& text);  // raises EConvertError
TDateTime StrToDate(const QString& text, const TFormatSettings& fs);
bool TryStrToDate(const QString& text, TDateTime& value);
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs);
TDateTime StrToTime(const QString& text);  // raises EConvertError
TDateTime StrToTime(const QString& text, const TFormatSettings& fs);
bool TryStrToTime(const QString& text, TDateTime& value);
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs);

}  // namespace quarnel
