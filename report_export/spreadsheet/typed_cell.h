#pragma once
// Typed spreadsheet cells that look as the page does: a text that reads as a number or a
// date-time becomes that value with the number format that shows it the way the text shows it
// (decimals, digit groups, leading zeros, the order and length of date parts). A text whose
// value would show differently stays text.
#include <QString>
#include <optional>

#include "platform/rtl/formatting.h"

namespace quarnel {

struct TjqTypedCell {
  double Value = 0;      // a date-time as days since 30 December 1899
  QString NumberFormat;  // in the spreadsheet's format-code language
  bool IsDateTime = false;
};

// The value and number format of a shown text (spaces and line breaks around it are ignored);
// nothing when the text is no plain number, date, time or date and time under fs.
std::optional<TjqTypedCell> jqTypedCell(const QString& shownText, const TFormatSettings& fs);
// As jqTypedCell for plain numbers only: a date or time is not looked at and gives nothing.
std::optional<TjqTypedCell> jqTypedNumberCell(const QString& shownText, const TFormatSettings& fs);

}  // namespace quarnel
