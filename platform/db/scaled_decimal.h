#pragma once
// Exact decimals as 64-bit integers scaled by a power of ten: the native form of ftBCD fields
// (scale 4) and the amounts of money texts. Every conversion says when a value does not fit, so
// that no value silently becomes another number. (Exact-decimal fields hold a TBcd.)
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QtGlobal>

namespace quarnel {

// The most decimals a scaled value keeps (10^18 still fits 64 bits).
inline constexpr int kMaxDecimalScale = 18;

enum class TDecimalParse { Ok, Overflow, Invalid };

// "[+-]digits[.digits]" (blanks around allowed, an exponent too) at the given scale; extra
// decimals round half away from zero.
TDecimalParse ParseScaledDecimal(QByteArrayView text, int scale, qint64& scaled);
// value * 10^scale; false when it does not fit.
bool ScaleInteger(qint64 value, int scale, qint64& scaled);
// The double nearest to value at the scale, rounded half away from zero; false when it does
// not fit (or is not a number).
bool ScaleDouble(double value, int scale, qint64& scaled);
// From one scale to another (rounding half away from zero when decimals go); false on overflow.
bool Rescale(qint64 scaled, int from, int to, qint64& result);
// The exact text: "-12345,6700" with all decimals, or without trailing zeros (and without the
// separator when nothing follows it) when trimZeros.
QString ScaledDecimalText(qint64 scaled, int scale, QChar separator, bool trimZeros);

// Raises EDatabaseError: the value (as text) does not fit a field or column of the given type.
[[noreturn]] void RaiseValueOverflow(const QString& value, const QString& name, int fieldType);

}  // namespace quarnel
