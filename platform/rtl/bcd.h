#pragma once
// Exact decimals of up to 64 significant digits with up to 63 of them after the point, in the
// classic packed form: a digit count, a sign bit with the count of decimals, and the digits as
// nibbles, most significant first. The native value of exact-decimal (FMTBcd) fields and of the
// Variant kind varFMTBcd. Arithmetic is exact; where a result needs more digits than the form
// holds, the decimals beyond it are rounded (half away from zero), and a whole part of more than
// 64 digits is an overflow.
#include <QChar>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "platform/rtl/types.h"

namespace quarnel {

inline constexpr int kMaxBcdDigits = 64;
inline constexpr int kMaxBcdScale = 63;

struct TBcd {
  quint8 Precision = 1;          // digits kept, decimals included (at least 1)
  quint8 SignSpecialPlaces = 0;  // bit 7: negative; bits 0..5: decimals
  quint8 Fraction[32] = {};      // the digits as nibbles, high nibble first

  bool IsNegative() const { return (SignSpecialPlaces & 0x80) != 0; }
  int Scale() const { return SignSpecialPlaces & 0x3F; }
};
static_assert(sizeof(TBcd) == 34, "the record form of an exact decimal is 34 bytes");

enum class TBcdParse { Ok, Overflow, Invalid };

// "[+-]digits[.digits][e[+-]digits]" with blanks around; the point may be '.' or `separator`.
// Decimals beyond 63 or 64 digits round; a whole part beyond 64 digits is an Overflow.
TBcdParse TryTextToBcd(QStringView text, TBcd& value, QChar separator = u'.');
TBcd BcdFromInt64(qint64 value);
TBcd BcdFromCurrency(Currency value);
// The integer `unscaled` divided by 10^scale (scale 0..63).
TBcd BcdFromScaled(qint64 unscaled, int scale);
// The shortest decimal that reads back as the same double; false for NaN and infinities.
bool BcdFromDouble(double value, TBcd& result);
// The decimal a float kept for a column of `scale` decimals stands for: the float's exact value
// at the scale (or at the decimals of its text of 15 significant digits, when more) where that
// takes at most 17 significant digits, else its shortest text. False for NaN and infinities.
bool BcdFromStoredDouble(double value, int scale, TBcd& result);

// "-12345.67": every decimal kept, trailing zeros dropped, no separator for a whole number.
QString BcdToText(const TBcd& value, QChar separator = u'.');
// The same with exactly `decimals` decimals (rounded half away from zero, or padded).
QString BcdToFixedText(const TBcd& value, int decimals, QChar separator = u'.');
// The double nearest to the value.
double BcdToDouble(const TBcd& value);
// Rounded half away from zero to whole units, or to the four decimals of Currency; false when
// the result does not fit.
bool BcdToInt64(const TBcd& value, qint64& result);
bool BcdToCurrency(const TBcd& value, Currency& result);
// The value at `scale` decimals at most (rounded half away from zero) and in at most
// `precision` digits (0: any up to 64); false when the whole part does not fit.
bool BcdNormalize(const TBcd& value, int precision, int scale, TBcd& result);
// Digits of the whole part (0 for a value below 1).
int BcdIntegerDigits(const TBcd& value);

bool BcdIsZero(const TBcd& value);
int BcdCompare(const TBcd& a, const TBcd& b);  // -1, 0, 1
TBcd BcdNegate(const TBcd& value);
// False on overflow (a whole part beyond 64 digits).
bool BcdAdd(const TBcd& a, const TBcd& b, TBcd& result);
bool BcdSubtract(const TBcd& a, const TBcd& b, TBcd& result);
bool BcdMultiply(const TBcd& a, const TBcd& b, TBcd& result);
// The quotient with the decimals of the operands and at least 15 or 16 significant digits (as
// many as 64 digits leave at most), rounded half away from zero, trailing zeros dropped; false
// when b is zero or the quotient's whole part does not fit.
bool BcdDivide(const TBcd& a, const TBcd& b, TBcd& result);

}  // namespace quarnel
