#pragma once
// Display formats of report values (TjqDisplayFormat) and the evaluation of one [..] group of a
// memo: the code packing, the group's own " #" format part, and turning a value into text.
#include <QString>
#include <QtGlobal>
#include <functional>

#include "platform/rtl/variant.h"

namespace quarnel {

// A display format code: category in bits 24-27 (fcText .. fcBoolean), subtype in bits 16-23,
// decimals in bits 8-15, the decimal-separator character in bits 0-7. Subtype 4 of every
// category but text takes its pattern from the view's FormatStr.
inline constexpr int jqCustomFormatSubtype = 4;

constexpr qint32 jqMakeFormat(int category, int subtype, int decimals, int separator) {
  return qint32((quint32(category & 0x0F) << 24) | (quint32(subtype & 0xFF) << 16) |
                (quint32(decimals & 0xFF) << 8) | quint32(separator & 0xFF));
}
constexpr int jqFormatCategory(qint32 code) { return int((quint32(code) >> 24) & 0x0F); }
constexpr int jqFormatSubtype(qint32 code) { return int((quint32(code) >> 16) & 0xFF); }
constexpr int jqFormatDecimals(qint32 code) { return int((quint32(code) >> 8) & 0xFF); }
constexpr int jqFormatSeparator(qint32 code) { return int(quint32(code) & 0xFF); }

// The value as text by the format code (TjqReport.FormatValue): empty text for Empty, Null,
// blank text and categories above 4; numbers with the code's decimal separator in force while
// formatting; the value's plain text when it does not convert.
QString jqFormatValue(const Variant& value, qint32 code, const QString& pattern);

// The format part of a group (the text after " #"): a digit, "N" or "n" a number (fixed
// decimals when its second character is a digit, else a numeric pattern), "D"/"d"/"T"/"t" a
// date pattern, "B"/"b" a boolean pattern; any other text is a pattern for the code passed in.
void jqParseFormatPart(const QString& formatPart, qint32& code, QString& pattern);

// The inner text of one [..] group turned into text (TjqReport.EvaluateBracket). The format
// starts as the current view's; a " #" part overrides it. `evaluate` is the report's value
// lookup of the expression. With the current memo's HideZeros a non-text value equal to 0 gives
// empty text. skipFormatting (a design page preparing its bands) gives empty text after the
// evaluation. `value`, when given, receives the value as the lookup returned it.
QString jqEvaluateBracket(const QString& inner,
                          const std::function<Variant(const QString& expression)>& evaluate,
                          bool skipFormatting = false, Variant* value = nullptr);

}  // namespace quarnel
