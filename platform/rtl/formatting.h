#pragma once
// Number and date formatting with the classic runtime's semantics. Every function takes an
// explicit settings object; the default is fixed to Russian conventions, never the host locale.
#include "platform/rtl/types.h"

#include <QString>

namespace quarnel {

struct TFormatSettings;  // defined below by the formatting module; complete before use

// The process-wide Russian defaults (decimal ",", thousands U+00A0, "dd.mm.yyyy", 24-hour ":").
const TFormatSettings& DefaultFormatSettings();

QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& fs);
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings& fs);
double StrToFloat(const QString& text);  // raises EConvertError
double StrToFloat(const QString& text, const TFormatSettings& fs);
bool TryStrToFloat(const QString& text, double& value);
bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs);

// Date only when the time part is zero, else date and time ("dd.mm.yyyy h:nn:ss" style).
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings& fs);
TDateTime StrToDateTime(const QString& text);  // raises EConvertError
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs);
bool TryStrToDateTime(const QString& text, TDateTime& value);
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs);

}  // namespace quarnel
