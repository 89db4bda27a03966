#include "platform/rtl/formatting.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "platform/rtl/c_numbers.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

constexpr short kSpecialExponent = 0x7FFF;
// A double carries 15 significant decimal digits; every formatter sees it through them.
constexpr int kDoubleDigits = 15;
constexpr int kMaxPrecision = 18;
constexpr int kCurrencyPrecision = 19;
// Beyond this many integer digits the patterns of FormatFloat give way to the general format.
constexpr int kMaxPatternIntegerDigits = 18;

// Decimal digits of a value: value = 0.digits * 10^exponent; no leading zeros.
struct DecimalDigits {
  QByteArray digits;
  int exponent = 0;
  bool negative = false;
  bool nan = false;
  bool infinite = false;

  bool Special() const { return nan || infinite; }
  bool Zero() const { return !Special() && digits.isEmpty(); }
};

// Keeps `keep` leading digits, rounding half away from zero on the digits held.
void RoundDigits(DecimalDigits& d, int keep) {
  const bool up = keep >= 0 && keep < d.digits.size() && d.digits[keep] >= '5';
  d.digits.truncate(std::max(keep, 0));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') {
      d.digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      d.digits[i] = char(d.digits[i] + 1);
    } else {
      d.digits.prepend('1');
      d.digits.truncate(std::max(keep, 1));
      ++d.exponent;
    }
  }
  while (!d.digits.isEmpty() && d.digits.back() == '0') d.digits.chop(1);
  if (d.digits.isEmpty()) d.exponent = 0;
}

// The digits of "d.ddde+x" text into digits; returns the exponent of the 0.dddd form.
int ParseScientific(const char* p, const char* end, QByteArray& digits) {
  digits.reserve(20);
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.append(*p);
  int exponent = 0;
  std::from_chars(p < end && p[1] == '+' ? p + 2 : p + 1, end, exponent);
  return exponent + 1;
}

// The decimal view of a double: 15 significant digits, or up to 18 where a formatter asks for
// more, rounded from its 18 correctly rounded digits.
DecimalDigits DoubleDigits(double value, int viewDigits = kDoubleDigits) {
  DecimalDigits d;
  d.negative = std::signbit(value);
  if (std::isnan(value)) {
    d.nan = true;
    return d;
  }
  if (std::isinf(value)) {
    d.infinite = true;
    return d;
  }
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return d;
  char buf[40];
  // The shortest digits that read back as the value: when there are at most 15, they are what
  // rounding the 18 correct digits to 15 gives (the value lies within half a unit of the last
  // place of a double of them, far inside half a unit of the 15th digit). Subnormal values
  // carry fewer bits and take the long way.
  if (viewDigits <= kDoubleDigits && magnitude >= std::numeric_limits<double>::min()) {
    const auto shortest =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const int exponent = ParseScientific(buf, shortest.ptr, d.digits);
    if (d.digits.size() <= kDoubleDigits) {
      d.exponent = exponent;
      while (!d.digits.isEmpty() && d.digits.back() == '0') d.digits.chop(1);
      return d;
    }
    d.digits.clear();
  }
  // 18 correctly rounded significant digits, the classic runtime's starting point; the view's
  // rounding works on them.
  const auto exact =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 17);
  d.exponent = ParseScientific(buf, exact.ptr, d.digits);
  RoundDigits(d, std::clamp(viewDigits, kDoubleDigits, kMaxPrecision));
  return d;
}

DecimalDigits CurrencyDigits(Currency value) {
  DecimalDigits d;
  d.negative = value.Scaled < 0;
  // The magnitude of the most negative value does not fit a signed 64-bit integer.
  const quint64 magnitude = d.negative ? quint64(0) - quint64(value.Scaled) : quint64(value.Scaled);
  if (magnitude == 0) return d;
  d.digits = QByteArray::number(magnitude);
  d.exponent = int(d.digits.size()) - 4;
  while (d.digits.endsWith('0')) d.digits.chop(1);
  return d;
}

// Rounds once, to `precision` significant digits or `decimals` digits after the point,
// whichever keeps fewer.
DecimalDigits Rounded(DecimalDigits d, int precision, int decimals) {
  if (d.Special()) return d;
  int keep = std::max(precision, 1);
  if (decimals < 9999) keep = std::min(keep, d.exponent + decimals);
  RoundDigits(d, keep);
  return d;
}

TFloatRec ToFloatRec(const DecimalDigits& d) {
  TFloatRec rec;
  rec.Negative = d.negative;
  if (d.Special()) {
    rec.Exponent = kSpecialExponent;
    rec.Digits = d.nan ? QByteArrayLiteral("NAN") : QByteArrayLiteral("INF");
    return rec;
  }
  rec.Exponent = short(d.exponent);
  rec.Digits = d.digits;
  return rec;
}

QString SpecialText(const DecimalDigits& d) {
  if (d.nan) return QStringLiteral("NAN");
  return d.negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Integer digits (at least "0"), padded with zeros up to the point.
QString IntegerPart(const DecimalDigits& d) {
  if (d.exponent <= 0) return QStringLiteral("0");
  QString s;
  s.reserve(d.exponent);
  for (int i = 0; i < d.exponent; ++i) s += QLatin1Char(i < d.digits.size() ? d.digits[i] : '0');
  return s;
}

// Fraction digits, exactly `count` of them (zero padded), or all there are when count < 0.
QString FractionPart(const DecimalDigits& d, int count) {
  QString s;
  const int total = int(d.digits.size());
  const int end = count < 0 ? total : d.exponent + count;
  for (int pos = d.exponent; pos < end; ++pos)
    s += QLatin1Char(pos >= 0 && pos < total ? d.digits[pos] : '0');
  return s;
}

QString GroupThousands(const QString& integer, QChar separator) {
  QString s;
  const int n = int(integer.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) s += separator;
    s += integer[i];
  }
  return s;
}

QString ExponentText(QChar letter, int exponent, bool forceSign, int minDigits) {
  QString s(letter);
  if (exponent < 0)
    s += QLatin1Char('-');
  else if (forceSign)
    s += QLatin1Char('+');
  QString digits = QString::number(std::abs(exponent));
  while (digits.size() < minDigits) digits.prepend(QLatin1Char('0'));
  return s + digits;
}

// General format: fixed while the integer digits fit the precision and the value is at least
// 0.00001, otherwise scientific with no '+' and at least `digits` exponent digits.
QString FormatGeneral(const DecimalDigits& exact, int precision, int digits,
                      const TFormatSettings& fs) {
  const DecimalDigits d = Rounded(exact, precision, 9999);
  if (d.Zero()) return QStringLiteral("0");
  QString s = d.negative ? QStringLiteral("-") : QString();
  if (d.exponent > precision || d.exponent < -4) {
    s += QLatin1Char(d.digits[0]);
    if (d.digits.size() > 1) {
      s += fs.DecimalSeparator;
      s += QString::fromLatin1(d.digits.mid(1));
    }
    return s + ExponentText(QLatin1Char('E'), d.exponent - 1, false, std::clamp(digits, 0, 4));
  }
  s += IntegerPart(d);
  const QString fraction = FractionPart(d, -1);
  if (!fraction.isEmpty()) s += fs.DecimalSeparator + fraction;
  return s;
}

QString FormatExponent(const DecimalDigits& exact, int precision, int digits,
                       const TFormatSettings& fs) {
  const DecimalDigits d = Rounded(exact, precision, 9999);
  QString s = d.negative && !d.Zero() ? QStringLiteral("-") : QString();
  QString mantissa = QString::fromLatin1(d.digits);
  while (mantissa.size() < precision) mantissa += QLatin1Char('0');
  s += mantissa[0];
  if (precision > 1) s += fs.DecimalSeparator + mantissa.mid(1, precision - 1);
  const int exponent = d.Zero() ? 0 : d.exponent - 1;
  return s + ExponentText(QLatin1Char('E'), exponent, true, std::clamp(digits, 0, 4));
}

// The currency placement tables of the classic locale record.
QString ApplyCurrencyFormat(const QString& number, bool negative, const TFormatSettings& fs) {
  const QString& c = fs.CurrencyString;
  const QLatin1Char minus('-');
  const QLatin1Char space(' ');
  const QLatin1Char open('(');
  const QLatin1Char close(')');
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0:
        return c + number;
      case 1:
        return number + c;
      case 2:
        return c + space + number;
      default:
        return number + space + c;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0:
      return open + c + number + close;
    case 1:
      return minus + c + number;
    case 2:
      return c + minus + number;
    case 3:
      return c + number + minus;
    case 4:
      return open + number + c + close;
    case 5:
      return minus + number + c;
    case 6:
      return number + minus + c;
    case 7:
      return number + c + minus;
    case 8:
      return minus + number + space + c;
    case 9:
      return minus + c + space + number;
    case 10:
      return number + space + c + minus;
    case 11:
      return c + space + number + minus;
    case 12:
      return c + space + minus + number;
    case 13:
      return number + minus + space + c;
    case 14:
      return open + c + space + number + close;
    default:
      return open + number + space + c + close;
  }
}

QString FormatValue(const DecimalDigits& exact, TFloatFormat format, int precision, int digits,
                    int maxPrecision, const TFormatSettings& fs) {
  if (exact.Special()) return SpecialText(exact);
  precision = std::clamp(precision, 1, maxPrecision);
  switch (format) {
    case TFloatFormat::ffGeneral:
      return FormatGeneral(exact, precision, digits, fs);
    case TFloatFormat::ffExponent:
      return FormatExponent(exact, precision, digits, fs);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency:
      break;
  }
  digits = std::clamp(digits, 0, 18);
  const DecimalDigits d = Rounded(exact, precision, digits);
  // More integer digits than the precision holds: the general format shows the value.
  if (d.exponent > precision) return FormatGeneral(exact, precision, 0, fs);
  QString s = IntegerPart(d);
  if (format != TFloatFormat::ffFixed) s = GroupThousands(s, fs.ThousandSeparator);
  if (digits > 0) s += fs.DecimalSeparator + FractionPart(d, digits);
  const bool negative = d.negative && !d.Zero();
  if (format == TFloatFormat::ffCurrency) return ApplyCurrencyFormat(s, negative, fs);
  return negative ? QLatin1Char('-') + s : s;
}

// ---- FormatFloat patterns ----

// The section of a pattern that applies to a value: first for positive values, second for
// negative ones, third for zero; an absent or empty section falls back to the first.
QString PatternSection(const QString& format, const DecimalDigits& d, bool& ownSign) {
  QStringList sections;
  QString current;
  QChar quote;
  for (QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char(';') && sections.size() < 2) {
      sections << current;
      current.clear();
      continue;
    }
    current += c;
  }
  sections << current;
  int index = 0;
  if (d.Zero())
    index = 2;
  else if (d.negative)
    index = 1;
  ownSign = false;
  if (index < sections.size() && !sections[index].isEmpty()) {
    ownSign = index == 1;
    return sections[index];
  }
  return sections[0];
}

struct PatternShape {
  int integerPlaces = 0;   // '0'/'#' before the point
  int fractionPlaces = 0;  // '0'/'#' after the point
  int minInteger = 0;      // integer places from the first '0'
  int minFraction = 0;     // fraction places up to the last '0'
  bool thousands = false;
  bool scientific = false;
};

bool IsExponentAt(const QString& s, int i) {
  return (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e')) && i + 1 < s.size() &&
         (s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-'));
}

PatternShape ScanPattern(const QString& s) {
  PatternShape shape;
  bool afterPoint = false;
  bool sawZero = false;
  QChar quote;
  for (int i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    switch (c.unicode()) {
      case '\'':
      case '"':
        quote = c;
        break;
      case '0':
      case '#':
        if (afterPoint) {
          ++shape.fractionPlaces;
          if (c == QLatin1Char('0')) shape.minFraction = shape.fractionPlaces;
        } else {
          ++shape.integerPlaces;
          if (c == QLatin1Char('0') && !sawZero) {
            sawZero = true;
            shape.minInteger = 1;
          } else if (sawZero) {
            ++shape.minInteger;
          }
        }
        break;
      case '.':
        afterPoint = true;
        break;
      case ',':
        shape.thousands = true;
        break;
      case 'E':
      case 'e':
        if (IsExponentAt(s, i)) {
          shape.scientific = true;
          return shape;  // what follows is the exponent and literals
        }
        break;
      default:
        break;
    }
  }
  return shape;
}

QString ApplyPattern(const QString& section, const DecimalDigits& exact, bool ownSign,
                     int stagePrecision, const TFormatSettings& fs, bool& fallBack) {
  // Exact decimals keep every digit they have; doubles and currencies give way beyond 18.
  const int maxIntegerDigits =
      stagePrecision > kCurrencyPrecision ? stagePrecision : kMaxPatternIntegerDigits;
  const PatternShape shape = ScanPattern(section);
  DecimalDigits d;
  int exponent = 0;
  if (shape.scientific) {
    d = Rounded(exact, std::max(shape.integerPlaces + shape.fractionPlaces, 1), 9999);
    if (!d.Zero()) {
      exponent = d.exponent - shape.integerPlaces;
      d.exponent = shape.integerPlaces;
    }
  } else {
    d = Rounded(exact, stagePrecision, shape.fractionPlaces);
    if (d.exponent > maxIntegerDigits) {
      fallBack = true;
      return QString();
    }
  }

  // Integer digits to place: the significant ones, padded to the '0' places.
  QString integer;
  for (int i = 0; i < d.exponent; ++i)
    integer += QLatin1Char(i < d.digits.size() ? d.digits[i] : '0');
  while (integer.size() < shape.minInteger) integer.prepend(QLatin1Char('0'));
  if (shape.scientific && integer.isEmpty() && d.Zero()) integer = QStringLiteral("0");
  // Fraction digits up to the last significant one, padded to the '0' places.
  QString fraction;
  for (int k = 0; k < shape.fractionPlaces; ++k) {
    const int index = d.exponent + k;
    fraction += QLatin1Char(index >= 0 && index < d.digits.size() ? d.digits[index] : '0');
  }
  while (fraction.size() > shape.minFraction && fraction.endsWith(QLatin1Char('0')))
    fraction.chop(1);

  QString out;
  // A value that rounds to zero prints without a sign: no format shows a negative zero.
  if (d.negative && !ownSign && !d.Zero()) out += QLatin1Char('-');
  const int integerCount = int(integer.size());
  int integerPlace = 0;  // integer places met so far
  int integerNext = 0;   // next integer digit to write
  int fractionNext = 0;
  bool afterPoint = false;
  auto writeIntegerDigit = [&] {
    out += integer[integerNext++];
    const int left = integerCount - integerNext;
    if (shape.thousands && left > 0 && left % 3 == 0) out += fs.ThousandSeparator;
  };
  // Integer places come first; the digits they cannot hold go out at the first of them.
  const int leadingEmpty = shape.integerPlaces - integerCount;
  auto flushIntegerAtPoint = [&] {
    while (integerNext < integerCount) writeIntegerDigit();
  };
  QChar quote;
  for (int i = 0; i < section.size(); ++i) {
    const QChar c = section[i];
    if (!quote.isNull()) {
      if (c == quote)
        quote = QChar();
      else
        out += c;
      continue;
    }
    switch (c.unicode()) {
      case '\'':
      case '"':
        quote = c;
        break;
      case '0':
      case '#':
        if (!afterPoint) {
          ++integerPlace;
          if (integerPlace == 1 && leadingEmpty < 0) {
            for (int k = 0; k < -leadingEmpty; ++k) writeIntegerDigit();
          }
          if (integerPlace > leadingEmpty && integerNext < integerCount) writeIntegerDigit();
        } else if (fractionNext < fraction.size()) {
          out += fraction[fractionNext++];
        }
        break;
      case '.':
        if (!afterPoint) {
          afterPoint = true;
          flushIntegerAtPoint();
          if (!fraction.isEmpty()) out += fs.DecimalSeparator;
        }
        break;
      case ',':
        break;
      case 'E':
      case 'e':
        if (shape.scientific && IsExponentAt(section, i)) {
          flushIntegerAtPoint();
          const bool forceSign = section[i + 1] == QLatin1Char('+');
          int zeros = 0;
          int j = i + 2;
          while (j < section.size() && section[j] == QLatin1Char('0')) {
            ++zeros;
            ++j;
          }
          out += ExponentText(c, exponent, forceSign, std::min(zeros, 4));
          i = j - 1;
          afterPoint = true;
          break;
        }
        out += c;
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

bool RoundsToZero(const QString& section, const DecimalDigits& exact, int stagePrecision) {
  const PatternShape shape = ScanPattern(section);
  if (shape.scientific || exact.Zero()) return false;
  return Rounded(exact, stagePrecision, shape.fractionPlaces).Zero();
}

QString FormatPattern(const QString& format, const DecimalDigits& exact, int stagePrecision,
                      const TFormatSettings& fs) {
  if (exact.Special()) return SpecialText(exact);
  const int general = stagePrecision > kCurrencyPrecision ? stagePrecision : kDoubleDigits;
  if (format.isEmpty()) return FormatGeneral(exact, general, 0, fs);
  bool ownSign = false;
  QString section = PatternSection(format, exact, ownSign);
  bool fallBack = false;
  QString out = ApplyPattern(section, exact, ownSign, stagePrecision, fs, fallBack);
  if (fallBack) return FormatGeneral(exact, general, 0, fs);
  if (RoundsToZero(section, exact, stagePrecision)) {
    // The section follows what the value prints as: one rounding to zero takes the zero
    // section, as zero itself does, whatever its sign.
    const DecimalDigits zero;
    section = PatternSection(format, zero, ownSign);
    out = ApplyPattern(section, zero, ownSign, stagePrecision, fs, fallBack);
  }
  return out;
}

// ---- parsing ----

TFormatSettings& DefaultsSlot() {
  static TFormatSettings settings = TFormatSettings::Russian();
  return settings;
}

bool IsBlank(QChar c) {
  // The classic converters skip blanks and control characters, not every Unicode space.
  return c.unicode() <= ' ';
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Classic float text: [sign] digits [separator digits] [E [sign] digits], blanks around it.
struct FloatText {
  bool negative = false;
  QByteArray digits;  // mantissa digits without the separator
  int pointAt = 0;    // digits before the separator
  int exponent = 0;
};

bool ScanFloatText(const QString& s, const TFormatSettings& fs, FloatText& t) {
  int i = 0;
  int n = int(s.size());
  while (i < n && IsBlank(s[i])) ++i;
  while (n > i && IsBlank(s[n - 1])) --n;
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
    t.negative = s[i++] == QLatin1Char('-');
  while (i < n && IsDigit(s[i])) t.digits += char(s[i++].unicode());
  t.pointAt = int(t.digits.size());
  if (i < n && s[i] == fs.DecimalSeparator) {
    ++i;
    while (i < n && IsDigit(s[i])) t.digits += char(s[i++].unicode());
  }
  if (t.digits.isEmpty()) return false;
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
      negativeExponent = s[i++] == QLatin1Char('-');
    const int start = i;
    while (i < n && IsDigit(s[i])) {
      t.exponent = std::min(t.exponent * 10 + (s[i].unicode() - '0'), 100000);
      ++i;
    }
    if (i == start) return false;
    if (negativeExponent) t.exponent = -t.exponent;
  }
  return i == n;
}

bool ParseFloatText(const QString& s, const TFormatSettings& fs, double& value) {
  FloatText t;
  if (!ScanFloatText(s, fs, t)) return false;
  QByteArray c = t.negative ? QByteArrayLiteral("-0.") : QByteArrayLiteral("0.");
  c += t.digits;
  c += 'e';
  c += QByteArray::number(t.pointAt + t.exponent);
  double v = 0;
  if (!cnum::ParseDouble(std::string_view(c.constData(), size_t(c.size())), v) ||
      !std::isfinite(v))
    return false;
  value = v;
  return true;
}

// Currency text is read exactly into its scaled integer; digits beyond the fourth decimal round
// half to even, as the classic conversion did.
bool ParseCurrencyText(const QString& s, const TFormatSettings& fs, Currency& value) {
  FloatText t;
  if (!ScanFloatText(s, fs, t)) return false;
  const int scale = t.pointAt + t.exponent + 4;  // digits that stand left of the scaled point
  const int n = int(t.digits.size());
  constexpr quint64 kLimit = quint64(9223372036854775807ULL);
  quint64 magnitude = 0;
  for (int k = 0; k < scale; ++k) {
    const int digit = k < n ? t.digits[k] - '0' : 0;
    if (magnitude > (kLimit + 1 - quint64(digit)) / 10) return false;
    magnitude = magnitude * 10 + quint64(digit);
  }
  // Rounding on the dropped digits.
  const int first = std::max(scale, 0);
  if (first < n) {
    const int d = t.digits[first] - '0';
    bool beyond = false;
    for (int k = first + 1; k < n; ++k) beyond = beyond || t.digits[k] != '0';
    const bool roundUp = scale >= 0 && (d > 5 || (d == 5 && (beyond || (magnitude & 1))));
    if (roundUp) ++magnitude;
  }
  if (magnitude > kLimit + (t.negative ? 1 : 0)) return false;
  value.Scaled = t.negative ? qint64(quint64(0) - magnitude) : qint64(magnitude);
  return true;
}

[[noreturn]] void InvalidFloat(const QString& text) {
  throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

// ---- Format ----

[[noreturn]] void InvalidFormat(const QString& format) {
  throw EConvertError(
      QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void ArgumentMissing(const QString& format) {
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

QString Hex(quint64 value, int minDigits) {
  QString s = QString::number(value, 16).toUpper();
  while (s.size() < minDigits) s.prepend(QLatin1Char('0'));
  return s;
}

}  // namespace

TFormatSettings TFormatSettings::Russian() {
  TFormatSettings fs;
  fs.CurrencyString = QStringLiteral("р.");
  fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
  fs.LongDateFormat = QStringLiteral("d mmmm yyyy 'г.'");
  fs.ShortTimeFormat = QStringLiteral("h:mm");
  fs.LongTimeFormat = QStringLiteral("h:mm:ss");
  fs.ShortMonthNames = {QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"),
                        QStringLiteral("апр"), QStringLiteral("май"), QStringLiteral("июн"),
                        QStringLiteral("июл"), QStringLiteral("авг"), QStringLiteral("сен"),
                        QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
  fs.LongMonthNames = {
      QStringLiteral("Январь"),  QStringLiteral("Февраль"), QStringLiteral("Март"),
      QStringLiteral("Апрель"),  QStringLiteral("Май"),     QStringLiteral("Июнь"),
      QStringLiteral("Июль"),    QStringLiteral("Август"),  QStringLiteral("Сентябрь"),
      QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"),  QStringLiteral("Декабрь")};
  fs.GenitiveMonthNames = {
      QStringLiteral("января"),  QStringLiteral("февраля"), QStringLiteral("марта"),
      QStringLiteral("апреля"),  QStringLiteral("мая"),     QStringLiteral("июня"),
      QStringLiteral("июля"),    QStringLiteral("августа"), QStringLiteral("сентября"),
      QStringLiteral("октября"), QStringLiteral("ноября"),  QStringLiteral("декабря")};
  fs.ShortDayNames = {QStringLiteral("Вс"), QStringLiteral("Пн"), QStringLiteral("Вт"),
                      QStringLiteral("Ср"), QStringLiteral("Чт"), QStringLiteral("Пт"),
                      QStringLiteral("Сб")};
  fs.LongDayNames = {QStringLiteral("воскресенье"), QStringLiteral("понедельник"),
                     QStringLiteral("вторник"),     QStringLiteral("среда"),
                     QStringLiteral("четверг"),     QStringLiteral("пятница"),
                     QStringLiteral("суббота")};
  return fs;
}

const TFormatSettings& DefaultFormatSettings() { return DefaultsSlot(); }

namespace {

std::map<int, std::function<void()>>& SettingsListeners() {
  static std::map<int, std::function<void()>> listeners;
  return listeners;
}

}  // namespace

void SetDefaultFormatSettings(const TFormatSettings& fs) {
  DefaultsSlot() = fs;
  // A copy, so that a listener may unsubscribe while the notice runs.
  const auto listeners = SettingsListeners();
  for (const auto& [id, listener] : listeners) {
    if (SettingsListeners().count(id) != 0) listener();
  }
}

int SubscribeFormatSettingsChanged(std::function<void()> listener) {
  static int nextId = 0;
  SettingsListeners()[++nextId] = std::move(listener);
  return nextId;
}

void UnsubscribeFormatSettingsChanged(int id) { SettingsListeners().erase(id); }

qint64 Round(double value) {
  const double r = std::nearbyint(value);
  // 2^63 is the first double past the range; the negative end is representable.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw EMathError(QStringLiteral("Invalid floating point operation"));
  return static_cast<qint64>(r);
}

TFloatRec FloatToDecimal(double value, int precision, int decimals) {
  return ToFloatRec(
      Rounded(DoubleDigits(value, precision), std::min(precision, kMaxPrecision), decimals));
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs) {
  return FormatValue(DoubleDigits(value, precision), format, precision, digits, kMaxPrecision, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, DefaultFormatSettings());
}

QString FloatToStr(double value, const TFormatSettings& fs) {
  // The general format at 15 digits, written straight from the shortest digits when there are
  // at most 15 of them (see DoubleDigits); other values take the general way.
  if (std::isfinite(value) &&
      (value == 0 || std::fabs(value) >= std::numeric_limits<double>::min())) {
    if (value == 0) return QStringLiteral("0");
    char buf[40];
    const auto shortest =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    char digits[kMaxPrecision];
    int n = 0;
    const char* p = buf;
    for (; p < shortest.ptr && *p != 'e' && n < kMaxPrecision; ++p)
      if (*p >= '0' && *p <= '9') digits[n++] = *p;
    if (n <= kDoubleDigits && p < shortest.ptr && *p == 'e') {
      while (n > 1 && digits[n - 1] == '0') --n;
      int exponent = 0;
      std::from_chars(p[1] == '+' ? p + 2 : p + 1, shortest.ptr, exponent);
      const int e = exponent + 1;  // value = 0.digits * 10^e
      const char16_t separator = fs.DecimalSeparator.unicode();
      char16_t out[64];
      int k = 0;
      if (std::signbit(value)) out[k++] = u'-';
      if (e > kDoubleDigits || e < -4) {
        out[k++] = char16_t(digits[0]);
        if (n > 1) {
          out[k++] = separator;
          for (int i = 1; i < n; ++i) out[k++] = char16_t(digits[i]);
        }
        out[k++] = u'E';
        if (exponent < 0) out[k++] = u'-';
        char text[8];
        const auto written = std::to_chars(text, text + sizeof text, std::abs(exponent));
        for (const char* c = text; c < written.ptr; ++c) out[k++] = char16_t(*c);
      } else {
        if (e <= 0) out[k++] = u'0';
        for (int i = 0; i < e; ++i) out[k++] = i < n ? char16_t(digits[i]) : u'0';
        if (n > e) {
          out[k++] = separator;
          for (int pos = e; pos < n; ++pos) out[k++] = pos < 0 ? u'0' : char16_t(digits[pos]);
        }
      }
      return QString(reinterpret_cast<const QChar*>(out), k);
    }
  }
  return FloatToStrF(value, TFloatFormat::ffGeneral, kDoubleDigits, 0, fs);
}

QString FloatToStr(double value) { return FloatToStr(value, DefaultFormatSettings()); }

QString FormatFloat(const QString& format, double value, const TFormatSettings& fs) {
  return FormatPattern(format, DoubleDigits(value), kDoubleDigits, fs);
}

QString FormatFloat(const QString& format, double value) {
  return FormatFloat(format, value, DefaultFormatSettings());
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
  return FormatValue(CurrencyDigits(value), format, kCurrencyPrecision, digits, kCurrencyPrecision,
                     fs);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, DefaultFormatSettings());
}

QString CurrToStr(Currency value, const TFormatSettings& fs) {
  // The general format of a currency never needs an exponent (at most 15 integer digits), so
  // the text is the scaled integer with its trailing zero decimals dropped.
  const bool negative = value.Scaled < 0;
  const quint64 magnitude = negative ? quint64(0) - quint64(value.Scaled) : quint64(value.Scaled);
  QString out = negative ? QStringLiteral("-") : QString();
  out += QString::number(magnitude / 10000);
  quint64 fraction = magnitude % 10000;
  if (fraction != 0) {
    int digits = 4;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --digits;
    }
    out += fs.DecimalSeparator;
    out += QString::number(fraction).rightJustified(digits, QLatin1Char('0'));
  }
  return out;
}

QString CurrToStr(Currency value) { return CurrToStr(value, DefaultFormatSettings()); }

QString FormatCurr(const QString& format, Currency value, const TFormatSettings& fs) {
  return FormatPattern(format, CurrencyDigits(value), kCurrencyPrecision, fs);
}

QString FormatCurr(const QString& format, Currency value) {
  return FormatCurr(format, value, DefaultFormatSettings());
}

QString FormatBcd(const QString& format, const TBcd& value, const TFormatSettings& fs) {
  DecimalDigits d;
  const QString text = BcdToText(value);
  d.negative = text.startsWith(u'-');
  const QString magnitude = d.negative ? text.mid(1) : text;
  const qsizetype point = magnitude.indexOf(u'.');
  QByteArray digits = magnitude.toLatin1();
  if (point >= 0) digits.remove(point, 1);
  d.exponent = static_cast<int>(point >= 0 ? point : magnitude.size());
  while (!digits.isEmpty() && digits.front() == '0') {
    digits.remove(0, 1);
    --d.exponent;
  }
  while (!digits.isEmpty() && digits.back() == '0') digits.chop(1);
  if (digits.isEmpty()) d.exponent = 0;
  d.digits = digits;
  return FormatPattern(format, d, kMaxBcdDigits, fs);
}

QString FormatBcd(const QString& format, const TBcd& value) {
  return FormatBcd(format, value, DefaultFormatSettings());
}

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs) {
  return ParseFloatText(text, fs, value);
}

bool TryStrToFloat(const QString& text, double& value) {
  return TryStrToFloat(text, value, DefaultFormatSettings());
}

double StrToFloat(const QString& text, const TFormatSettings& fs) {
  double value = 0;
  if (!TryStrToFloat(text, value, fs)) InvalidFloat(text);
  return value;
}

double StrToFloat(const QString& text) { return StrToFloat(text, DefaultFormatSettings()); }

double StrToFloatDef(const QString& text, double def, const TFormatSettings& fs) {
  double value = 0;
  return TryStrToFloat(text, value, fs) ? value : def;
}

double StrToFloatDef(const QString& text, double def) {
  return StrToFloatDef(text, def, DefaultFormatSettings());
}

bool TryStrToCurr(const QString& text, Currency& value, const TFormatSettings& fs) {
  return ParseCurrencyText(text, fs, value);
}

QString UserNumberText(const QString& text, const TFormatSettings& fs) {
  QString s = text;
  for (QChar& c : s)
    if (c == u',' || c == u'.') c = fs.DecimalSeparator;
  return s;
}

QString UserNumberText(const QString& text) { return UserNumberText(text, DefaultFormatSettings()); }

bool TryStrToCurr(const QString& text, Currency& value) {
  return TryStrToCurr(text, value, DefaultFormatSettings());
}

Currency StrToCurr(const QString& text, const TFormatSettings& fs) {
  Currency value;
  if (!TryStrToCurr(text, value, fs)) InvalidFloat(text);
  return value;
}

Currency StrToCurr(const QString& text) { return StrToCurr(text, DefaultFormatSettings()); }

QString Format(const QString& format, std::span<const TFormatArg> args, const TFormatSettings& fs) {
  QString out;
  const int n = int(format.size());
  int nextArg = 0;
  int i = 0;
  auto argAt = [&](int index) -> const TFormatArg& {
    if (index < 0 || index >= int(args.size())) ArgumentMissing(format);
    return args[size_t(index)];
  };
  // A number, or '*' taking the next argument, which must be an integer.
  auto readNumber = [&](int& value) -> bool {
    if (i < n && format[i] == QLatin1Char('*')) {
      const TFormatArg& a = argAt(nextArg++);
      if (a.kind() != TFormatArg::Kind::Integer) InvalidFormat(format);
      value = int(a.integer());
      ++i;
      return true;
    }
    if (i >= n || !IsDigit(format[i])) return false;
    qint64 v = 0;
    while (i < n && IsDigit(format[i])) {
      v = std::min<qint64>(v * 10 + (format[i].unicode() - '0'), 1 << 20);
      ++i;
    }
    value = int(v);
    return true;
  };
  while (i < n) {
    const QChar c = format[i++];
    if (c != QLatin1Char('%')) {
      out += c;
      continue;
    }
    if (i < n && format[i] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    if (i == n) break;  // a lone percent sign at the end is dropped
    bool left = false;
    int width = -1;
    int precision = -1;
    int number = 0;
    if (readNumber(number)) {
      if (i < n && format[i] == QLatin1Char(':')) {
        ++i;
        nextArg = number;
      } else {
        width = number;
      }
    }
    if (width < 0) {
      if (i < n && format[i] == QLatin1Char('-')) {
        left = true;
        ++i;
      }
      if (readNumber(number)) width = number;
    }
    if (i < n && format[i] == QLatin1Char('.')) {
      ++i;
      if (!readNumber(number)) number = 0;
      precision = number;
    }
    if (i >= n) InvalidFormat(format);
    const QChar type = format[i++].toUpper();
    if (type == QLatin1Char('%')) {
      // A width before a percent sign still pads it.
      QString text(QLatin1Char('%'));
      if (width > text.size()) text = left ? text.leftJustified(width) : text.rightJustified(width);
      out += text;
      continue;
    }
    const TFormatArg& arg = argAt(nextArg++);
    QString text;
    switch (type.unicode()) {
      case 'D':
      case 'U':
      case 'X': {
        if (arg.kind() != TFormatArg::Kind::Integer && arg.kind() != TFormatArg::Kind::Int64)
          InvalidFormat(format);
        const qint64 v = arg.integer();
        const bool wide = arg.kind() == TFormatArg::Kind::Int64;
        bool negative = false;
        if (type == QLatin1Char('D')) {
          negative = v < 0;
          text = QString::number(negative ? quint64(0) - quint64(v) : quint64(v));
        } else {
          const quint64 u = wide ? quint64(v) : quint64(quint32(v));
          text = type == QLatin1Char('U') ? QString::number(u) : Hex(u, 0);
        }
        while (precision > text.size()) text.prepend(QLatin1Char('0'));
        if (negative) text.prepend(QLatin1Char('-'));
        break;
      }
      case 'E':
      case 'F':
      case 'G':
      case 'N':
      case 'M': {
        DecimalDigits d;
        int maxPrecision = kMaxPrecision;
        if (arg.kind() == TFormatArg::Kind::Extended) {
          d = DoubleDigits(arg.floating());
        } else if (arg.kind() == TFormatArg::Kind::Currency) {
          d = CurrencyDigits(arg.currency());
          maxPrecision = kCurrencyPrecision;
        } else {
          InvalidFormat(format);
        }
        switch (type.unicode()) {
          case 'E':
            text =
                FormatValue(d, TFloatFormat::ffExponent,
                            precision < 0 || precision > 15 ? 15 : precision, 3, maxPrecision, fs);
            break;
          case 'G':
            text =
                FormatValue(d, TFloatFormat::ffGeneral,
                            precision < 0 || precision > 15 ? 15 : precision, 3, maxPrecision, fs);
            break;
          case 'F':
            text = FormatValue(d, TFloatFormat::ffFixed, maxPrecision,
                               precision < 0 ? 2 : precision, maxPrecision, fs);
            break;
          case 'N':
            text = FormatValue(d, TFloatFormat::ffNumber, maxPrecision,
                               precision < 0 ? 2 : precision, maxPrecision, fs);
            break;
          default:
            text = FormatValue(d, TFloatFormat::ffCurrency, maxPrecision,
                               precision < 0 ? fs.CurrencyDecimals : precision, maxPrecision, fs);
            break;
        }
        break;
      }
      case 'S':
        if (arg.kind() != TFormatArg::Kind::String) InvalidFormat(format);
        text = arg.string();
        if (precision >= 0 && precision < text.size()) text.truncate(precision);
        break;
      case 'P':
        if (arg.kind() != TFormatArg::Kind::Pointer) InvalidFormat(format);
        text = Hex(quint64(arg.pointer()), 8);
        break;
      default:
        InvalidFormat(format);
    }
    if (width > text.size()) text = left ? text.leftJustified(width) : text.rightJustified(width);
    out += text;
  }
  return out;
}

QString Format(const QString& format, std::span<const TFormatArg> args) {
  return Format(format, args, DefaultFormatSettings());
}

QString Format(const QString& format, std::initializer_list<TFormatArg> args,
               const TFormatSettings& fs) {
  return Format(format, std::span<const TFormatArg>(args.begin(), args.size()), fs);
}

QString Format(const QString& format, std::initializer_list<TFormatArg> args) {
  return Format(format, args, DefaultFormatSettings());
}

}  // namespace quarnel
