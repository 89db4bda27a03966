#include "platform/db/scaled_decimal.h"

#include <cmath>
#include <limits>

#include "platform/db/db_types.h"

namespace quarnel {

namespace {

qint64 DecimalPow10(int n) {
  qint64 v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

}  // namespace

bool ScaleInteger(qint64 value, int scale, qint64& scaled) {
  if (scale < 0 || scale > kMaxDecimalScale) return false;
  return !__builtin_mul_overflow(value, DecimalPow10(scale), &scaled);
}

bool ScaleDouble(double value, int scale, qint64& scaled) {
  if (scale < 0 || scale > kMaxDecimalScale || !std::isfinite(value)) return false;
  const double v = std::round(value * static_cast<double>(DecimalPow10(scale)));
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (v >= 9223372036854775808.0 || v < -9223372036854775808.0) return false;
  scaled = static_cast<qint64>(v);
  return true;
}

bool Rescale(qint64 scaled, int from, int to, qint64& result) {
  if (from < 0 || from > kMaxDecimalScale || to < 0 || to > kMaxDecimalScale) return false;
  if (to >= from) return !__builtin_mul_overflow(scaled, DecimalPow10(to - from), &result);
  const qint64 d = DecimalPow10(from - to);
  qint64 q = scaled / d;
  const qint64 r = scaled % d;
  if (r >= (d + 1) / 2)
    ++q;
  else if (-r >= (d + 1) / 2)
    --q;
  result = q;
  return true;
}

TDecimalParse ParseScaledDecimal(QByteArrayView text, int scale, qint64& scaled) {
  if (scale < 0 || scale > kMaxDecimalScale) return TDecimalParse::Invalid;
  qsizetype pos = 0, end = text.size();
  while (pos < end && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  while (end > pos && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  bool negative = false;
  if (pos < end && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  // The digits as one string of mantissa digits and the position of the point in it.
  QByteArray digits;
  qsizetype point = -1;
  for (; pos < end; ++pos) {
    const char c = text[pos];
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if ((c == '.' || c == ',') && point < 0) {
      point = digits.size();
    } else {
      break;
    }
  }
  if (digits.isEmpty()) return TDecimalParse::Invalid;
  if (point < 0) point = digits.size();
  if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negExp = false;
    if (pos < end && (text[pos] == '-' || text[pos] == '+')) negExp = text[pos++] == '-';
    int exp = 0;
    const qsizetype start = pos;
    while (pos < end && text[pos] >= '0' && text[pos] <= '9' && exp < 10000)
      exp = exp * 10 + (text[pos++] - '0');
    if (pos == start) return TDecimalParse::Invalid;
    point += negExp ? -exp : exp;
  }
  if (pos != end) return TDecimalParse::Invalid;
  // Digits up to point + scale make the scaled integer; the next one rounds. A negative value
  // gathers downwards, so that the smallest 64-bit value reads too.
  const qsizetype keep = point + scale;
  const qint64 sign = negative ? -1 : 1;
  qint64 value = 0;
  for (qsizetype i = 0; i < keep; ++i) {
    const int d = i >= 0 && i < digits.size() ? digits[i] - '0' : 0;
    if (__builtin_mul_overflow(value, qint64{10}, &value) ||
        __builtin_add_overflow(value, sign * d, &value))
      return TDecimalParse::Overflow;
  }
  if (keep >= 0 && keep < digits.size() && digits[keep] >= '5' &&
      __builtin_add_overflow(value, sign, &value))
    return TDecimalParse::Overflow;
  scaled = value;
  return TDecimalParse::Ok;
}

QString ScaledDecimalText(qint64 scaled, int scale, QChar separator, bool trimZeros) {
  // The magnitude as unsigned so that the smallest value has one too.
  const bool negative = scaled < 0;
  const quint64 magnitude =
      negative ? static_cast<quint64>(-(scaled + 1)) + 1 : static_cast<quint64>(scaled);
  QString digits = QString::number(magnitude);
  if (scale > 0) {
    if (digits.size() <= scale) digits = QString(scale + 1 - digits.size(), u'0') + digits;
    QString whole = digits.left(digits.size() - scale);
    QString frac = digits.right(scale);
    if (trimZeros)
      while (!frac.isEmpty() && frac.endsWith(u'0')) frac.chop(1);
    digits = frac.isEmpty() ? whole : whole + separator + frac;
  }
  return negative ? u'-' + digits : digits;
}

void RaiseValueOverflow(const QString& value, const QString& name, int fieldType) {
  throw EDatabaseError(
      QStringLiteral("Значение %1 не помещается в поле «%2» типа %3 (переполнение)")
          .arg(value, name, FieldTypeDisplayName(static_cast<TFieldType>(fieldType))));
}

}  // namespace quarnel
