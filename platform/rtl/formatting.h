#pragma once
// Number and date formatting with the classic runtime's semantics. Every function takes an
// explicit settings object; the default is fixed to Russian conventions, never the host locale.
#include <QString>
#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <type_traits>

#include "platform/rtl/bcd.h"
#include "platform/rtl/types.h"

namespace quarnel {

// The classic locale record. Separators are single characters as the classic runtime had them.
// A default-constructed record has the Russian numbers but no texts; Russian() fills them all.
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
  // The locale is a Far-East one (era dates, weekday and time after the date).
  bool FarEastLocale = false;

  // The Russian conventions the system was written for.
  static TFormatSettings Russian();
};

// The process-wide Russian defaults (decimal ",", thousands U+00A0, "dd.mm.yyyy", 24-hour ":").
const TFormatSettings& DefaultFormatSettings();

// Replaces the process-wide defaults (UI thread only). Code that passes its own settings never
// needs this; where the classic code switched the separator for a while, use the scope below.
void SetDefaultFormatSettings(const TFormatSettings& fs);

// Notices that the process-wide defaults changed (the classic settings-change message): the
// listener runs after every SetDefaultFormatSettings. Subscribe returns the id to unsubscribe
// with; a subscriber unsubscribes before it goes.
int SubscribeFormatSettingsChanged(std::function<void()> listener);
void UnsubscribeFormatSettingsChanged(int id);

// Puts other process-wide defaults in force for its lifetime and restores the previous ones.
class TDefaultFormatSettingsScope final {
 public:
  explicit TDefaultFormatSettingsScope(const TFormatSettings& fs)
      : saved_(DefaultFormatSettings()) {
    SetDefaultFormatSettings(fs);
  }
  ~TDefaultFormatSettingsScope() { SetDefaultFormatSettings(saved_); }
  TDefaultFormatSettingsScope(const TDefaultFormatSettingsScope&) = delete;
  TDefaultFormatSettingsScope& operator=(const TDefaultFormatSettingsScope&) = delete;

 private:
  TFormatSettings saved_;
};

// The classic Round: the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
// NaN and values outside the 64-bit range raise EMathError "Invalid floating point operation".
qint64 Round(double value);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Decimal digits of a value as the classic formatters see them: value = 0.Digits * 10^Exponent.
// Digits holds no trailing zeros; it is empty for zero. Exponent is 0x7FFF for INF and NAN
// (Digits then reads "INF" or "NAN").
struct TFloatRec {
  short Exponent = 0;
  bool Negative = false;
  QByteArray Digits;
};

// A double is seen through its 15-significant-digit decimal form (rounded from the exact binary
// value); that form is rounded to `precision` significant digits (at most 18) and then to
// `decimals` digits after the point, each step half away from zero (1.005 -> 1.01).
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
// FormatFloat's patterns over every digit of an exact decimal.
QString FormatBcd(const QString& format, const TBcd& value);
QString FormatBcd(const QString& format, const TBcd& value, const TFormatSettings& fs);

// One argument of Format, standing for an element of the classic "array of const".
class TFormatArg {
 public:
  enum class Kind { Integer, Int64, Extended, Currency, String, Pointer };

  template <typename T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
      TFormatArg(T value)  // NOLINT(google-explicit-constructor): arguments convert implicitly
      : kind_(sizeof(T) <= 4 && (std::is_signed_v<T> || sizeof(T) < 4) ? Kind::Integer
                                                                       : Kind::Int64),
        int_(static_cast<qint64>(value)) {}
  TFormatArg(bool) = delete;
  TFormatArg(double value) : kind_(Kind::Extended), double_(value) {}        // NOLINT
  TFormatArg(Currency value) : kind_(Kind::Currency), int_(value.Scaled) {}  // NOLINT
  TFormatArg(const QString& value) : kind_(Kind::String), string_(value) {}  // NOLINT
  TFormatArg(const char* value)                                              // NOLINT: UTF-8 text
      : kind_(Kind::String), string_(QString::fromUtf8(value)) {}
  TFormatArg(const void* value)  // NOLINT
      : kind_(Kind::Pointer), int_(static_cast<qint64>(reinterpret_cast<quintptr>(value))) {}

  Kind kind() const { return kind_; }
  qint64 integer() const { return int_; }
  double floating() const { return double_; }
  Currency currency() const { return Currency::FromScaled(int_); }
  const QString& string() const { return string_; }
  quintptr pointer() const { return static_cast<quintptr>(int_); }

 private:
  Kind kind_;
  qint64 int_ = 0;
  double double_ = 0;
  QString string_;
};

// The classic Format: %[index:][-][width][.precision]type with types d u x e f g n m s p,
// "*" taking width or precision from the arguments and "%%" for a percent sign. A bad
// specifier or an argument of the wrong kind raises EConvertError "Format '...' invalid or
// incompatible with argument"; a missing one "No argument for format '...'".
QString Format(const QString& format, std::initializer_list<TFormatArg> args);
QString Format(const QString& format, std::initializer_list<TFormatArg> args,
               const TFormatSettings& fs);
QString Format(const QString& format, std::span<const TFormatArg> args);
QString Format(const QString& format, std::span<const TFormatArg> args, const TFormatSettings& fs);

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
// A number as a user types it into an edit or a parameter: the point and the decimal separator
// of the settings both stand for the decimal separator, so the result reads with those settings.
QString UserNumberText(const QString& text, const TFormatSettings& fs);
QString UserNumberText(const QString& text);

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
