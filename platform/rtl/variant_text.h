#pragma once
// Texts of values written into the room of a text kept from before: a list reads a value for
// every memo of every row, and reusing the last one's room saves making and freeing a text
// each time.
#include <QString>

#include "platform/rtl/variant.h"

namespace quarnel {

// v becomes a text holding text's characters without a copy; text is left with the text v
// held before, or empty where v held no text.
void VarTakeText(Variant& v, QString& text) noexcept;

// The text of a whole number as VarToStr gives it, written into text's own room where the text
// is its own and has room.
void DecimalTextInto(qint64 value, QString& text);

// The characters of that text (char or char16_t), written to end backwards; returns where they
// start, at most 20 places before end.
template <class Char>
Char* DecimalDigitsBefore(qint64 value, Char* end) {
  Char* p = end;
  quint64 rest = value < 0 ? 0 - quint64(value) : quint64(value);
  do {
    *--p = Char('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--p = Char('-');
  return p;
}

}  // namespace quarnel
