#include "platform/rtl/formatting.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

constexpr short kSpecialExponent = 0x7FFF;
constexpr int kMaxPrecision = 18;
constexpr int kCurrencyPrecision = 19;

// Exact decimal digits of a value before any rounding: value = 0.digits * 10^exponent.
struct DecimalDigits {
  QByteArray digits;
  int exponent = 0;
  bool negative = false;
};

DecimalDigits ExactDigits(double value) {
  DecimalDigits d;
  d.negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return d;
  // glibc prints binary doubles exactly; 40 digits leave enough beyond the 18 ever kept.
  char buf[80];
  std::snprintf(buf, sizeof buf, "%.40e", magnitude);
  const char* p = buf;
  while (*p && *p != 'e') {
    if (*p >= '0' && *p <= '9') d.digits.append(*p);
    ++p;
  }
  d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
  return d;
}

DecimalDigits ExactDigits(Currency value) {
  DecimalDigits d;
  d.negative = value.Scaled < 0;
  // The magnitude of the most negative value does not fit a signed 64-bit integer.
  quint64 magnitude = d.negative ? quint64(0) - quint64(value.Scaled) : quint64(value.Scaled);
  if (magnitude == 0) return d;
  d.digits = QByteArray::number(magnitude);
  d.exponent = int(d.digits.size()) - 4;
  return d;
}

// Keeps `keep` leading digits, rounding half away from zero on the digits held.
void RoundDigits(DecimalDigits& d, int keep) {
  if (keep >= d.digits.size()) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.digits.truncate(keep);
  if (!up) return;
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

TFloatRec ToFloatRec(DecimalDigits d, int precision, int decimals) {
  precision = std::max(precision, 1);
  RoundDigits(d, precision);
  RoundDigits(d, d.exponent + decimals);
  while (!d.digits.isEmpty() && d.digits.back() == '0') d.digits.chop(1);
  TFloatRec rec;
  rec.Negative = d.negative;
  if (d.digits.isEmpty()) {
    rec.Exponent = 0;
    return rec;
  }
  rec.Exponent = short(d.exponent);
  rec.Digits = d.digits;
  return rec;
}

QString SpecialText(const TFloatRec& rec) {
  if (rec.Digits == "NAN") return QStringLiteral("NAN");
  return rec.Negative ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Integer digits of a record (at least "0"), padded with zeros up to the point.
QString IntegerPart(const TFloatRec& rec) {
  if (rec.Exponent <= 0) return QStringLiteral("0");
  QString s;
  for (int i = 0; i < rec.Exponent; ++i)
    s += QLatin1Char(i < rec.Digits.size() ? rec.Digits[i] : '0');
  return s;
}

// Fraction digits of a record, exactly `count` of them (zero padded), or all when count < 0.
QString FractionPart(const TFloatRec& rec, int count) {
  QString s;
  const int total = int(rec.Digits.size());
  for (int pos = rec.Exponent; count < 0 ? pos < total : pos < rec.Exponent + count; ++pos)
    s += QLatin1Char(pos >= 0 && pos < total ? rec.Digits[pos] : '0');
  return s;
}

QString GroupThousands(const QString& integer, QChar separator) {
  if (separator.isNull()) return integer;
  QString s;
  const int n = int(integer.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) s += separator;
    s += integer[i];
  }
  return s;
}

QString ExponentText(int exponent, bool forceSign, int minDigits) {
  QString s = QStringLiteral("E");
  if (exponent < 0)
    s += QLatin1Char('-');
  else if (forceSign)
    s += QLatin1Char('+');
  QString digits = QString::number(std::abs(exponent));
  while (digits.size() < minDigits) digits.prepend(QLatin1Char('0'));
  return s + digits;
}

QString FormatGeneral(const TFloatRec& rec, int precision, int digits, const TFormatSettings& fs) {
  if (rec.Digits.isEmpty()) return QStringLiteral("0");
  QString s = rec.Negative ? QStringLiteral("-") : QString();
  if (rec.Exponent > precision || rec.Exponent < -3) {
    s += QLatin1Char(rec.Digits[0]);
    if (rec.Digits.size() > 1) {
      s += fs.DecimalSeparator;
      s += QString::fromLatin1(rec.Digits.mid(1));
    }
    return s + ExponentText(rec.Exponent - 1, false, std::clamp(digits, 0, 4));
  }
  s += IntegerPart(rec);
  const QString fraction = FractionPart(rec, -1);
  if (!fraction.isEmpty()) s += fs.DecimalSeparator + fraction;
  return s;
}

QString FormatExponent(const TFloatRec& rec, int precision, int digits, const TFormatSettings& fs) {
  QString s = rec.Negative && !rec.Digits.isEmpty() ? QStringLiteral("-") : QString();
  QString mantissa = QString::fromLatin1(rec.Digits);
  while (mantissa.size() < precision) mantissa += QLatin1Char('0');
  s += mantissa[0];
  if (precision > 1) s += fs.DecimalSeparator + mantissa.mid(1, precision - 1);
  const int exponent = rec.Digits.isEmpty() ? 0 : rec.Exponent - 1;
  return s + ExponentText(exponent, true, std::clamp(digits, 0, 4));
}

// The currency placement tables of the classic locale record.
QString ApplyCurrencyFormat(const QString& number, bool negative, const TFormatSettings& fs) {
  const QString& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0:
        return c + number;
      case 1:
        return number + c;
      case 2:
        return c + QLatin1Char(' ') + number;
      default:
        return number + QLatin1Char(' ') + c;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0:
      return QLatin1Char('(') + c + number + QLatin1Char(')');
    case 1:
      return QLatin1Char('-') + c + number;
    case 2:
      return c + QLatin1Char('-') + number;
    case 3:
      return c + number + QLatin1Char('-');
    case 4:
      return QLatin1Char('(') + number + c + QLatin1Char(')');
    case 5:
      return QLatin1Char('-') + number + c;
    case 6:
      return number + QLatin1Char('-') + c;
    case 7:
      return number + c + QLatin1Char('-');
    case 8:
      return QLatin1Char('-') + number + QLatin1Char(' ') + c;
    case 9:
      return QLatin1Char('-') + c + QLatin1Char(' ') + number;
    case 10:
      return number + QLatin1Char(' ') + c + QLatin1Char('-');
    case 11:
      return c + QLatin1Char(' ') + number + QLatin1Char('-');
    case 12:
      return c + QLatin1Char(' ') + QLatin1Char('-') + number;
    case 13:
      return number + QLatin1Char('-') + QLatin1Char(' ') + c;
    case 14:
      return QLatin1Char('(') + c + QLatin1Char(' ') + number + QLatin1Char(')');
    default:
      return QLatin1Char('(') + number + QLatin1Char(' ') + c + QLatin1Char(')');
  }
}

QString FormatFixedKind(const TFloatRec& rec, TFloatFormat format, int digits,
                        const TFormatSettings& fs) {
  QString integer = IntegerPart(rec);
  if (format != TFloatFormat::ffFixed) integer = GroupThousands(integer, fs.ThousandSeparator);
  QString s = integer;
  if (digits > 0) s += fs.DecimalSeparator + FractionPart(rec, digits);
  const bool negative = rec.Negative && !rec.Digits.isEmpty();
  if (format == TFloatFormat::ffCurrency) return ApplyCurrencyFormat(s, negative, fs);
  return negative ? QLatin1Char('-') + s : s;
}

QString FloatRecToText(const DecimalDigits& exact, bool special, const TFloatRec& specialRec,
                       TFloatFormat format, int precision, int digits, int maxPrecision,
                       const TFormatSettings& fs) {
  if (special) return SpecialText(specialRec);
  precision = std::clamp(precision, 1, maxPrecision);
  switch (format) {
    case TFloatFormat::ffGeneral:
      return FormatGeneral(ToFloatRec(exact, precision, 9999), precision, digits, fs);
    case TFloatFormat::ffExponent:
      return FormatExponent(ToFloatRec(exact, precision, 9999), precision, digits, fs);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      digits = std::clamp(digits, 0, 18);
      const TFloatRec rec = ToFloatRec(exact, precision, digits);
      if (rec.Exponent > precision)
        return FormatGeneral(ToFloatRec(exact, precision, 9999), precision, 0, fs);
      return FormatFixedKind(rec, format, digits, fs);
    }
  }
  return QString();
}

TFloatRec SpecialRec(double value) {
  TFloatRec rec;
  rec.Exponent = kSpecialExponent;
  rec.Negative = std::signbit(value);
  rec.Digits = std::isnan(value) ? QByteArrayLiteral("NAN") : QByteArrayLiteral("INF");
  return rec;
}

std::mutex& DefaultsMutex() {
  static std::mutex m;
  return m;
}

TFormatSettings& DefaultsSlot() {
  static TFormatSettings settings = TFormatSettings::Russian();
  return settings;
}

QString Trimmed(const QString& text) {
  // The classic converters skip blanks and control characters only, not every Unicode space.
  int b = 0;
  int e = int(text.size());
  while (b < e && text[b].unicode() <= ' ') ++b;
  while (e > b && text[e - 1].unicode() <= ' ') --e;
  return text.mid(b, e - b);
}

// Classic float text: [sign] digits [separator digits] [E [sign] digits], blanks around it.
bool ParseFloatText(const QString& text, const TFormatSettings& fs, double& value) {
  const QString s = Trimmed(text);
  QByteArray c;
  int i = 0;
  const int n = int(s.size());
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) c += char(s[i++].unicode());
  int mantissaDigits = 0;
  while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
    c += char(s[i++].unicode());
    ++mantissaDigits;
  }
  if (i < n && s[i] == fs.DecimalSeparator) {
    c += '.';
    ++i;
    while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
      c += char(s[i++].unicode());
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) return false;
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    c += 'e';
    ++i;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
      c += char(s[i++].unicode());
    int expDigits = 0;
    while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) {
      c += char(s[i++].unicode());
      ++expDigits;
    }
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  char* end = nullptr;
  const double v = std::strtod(c.constData(), &end);
  if (end != c.constData() + c.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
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

void SetDefaultFormatSettings(const TFormatSettings& fs) {
  std::lock_guard lock(DefaultsMutex());
  DefaultsSlot() = fs;
}

TFloatRec FloatToDecimal(double value, int precision, int decimals) {
  if (!std::isfinite(value)) return SpecialRec(value);
  return ToFloatRec(ExactDigits(value), std::min(precision, kMaxPrecision), decimals);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs) {
  const bool special = !std::isfinite(value);
  return FloatRecToText(special ? DecimalDigits{} : ExactDigits(value), special,
                        special ? SpecialRec(value) : TFloatRec{}, format, precision, digits,
                        kMaxPrecision, fs);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, DefaultFormatSettings());
}

QString FloatToStr(double value, const TFormatSettings& fs) {
  return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, fs);
}

QString FloatToStr(double value) { return FloatToStr(value, DefaultFormatSettings()); }

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& fs) {
  return FloatRecToText(ExactDigits(value), false, TFloatRec{}, format, kCurrencyPrecision, digits,
                        kCurrencyPrecision, fs);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits) {
  return CurrToStrF(value, format, digits, DefaultFormatSettings());
}

QString CurrToStr(Currency value, const TFormatSettings& fs) {
  return CurrToStrF(value, TFloatFormat::ffGeneral, 0, fs);
}

QString CurrToStr(Currency value) { return CurrToStr(value, DefaultFormatSettings()); }

bool TryStrToFloat(const QString& text, double& value, const TFormatSettings& fs) {
  return ParseFloatText(text, fs, value);
}

bool TryStrToFloat(const QString& text, double& value) {
  return TryStrToFloat(text, value, DefaultFormatSettings());
}

double StrToFloat(const QString& text, const TFormatSettings& fs) {
  double value = 0;
  if (!TryStrToFloat(text, value, fs))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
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
  double d = 0;
  if (!TryStrToFloat(text, d, fs) || std::fabs(d) >= 922337203685477.5807) return false;
  value = Currency::FromDouble(d);
  return true;
}

bool TryStrToCurr(const QString& text, Currency& value) {
  return TryStrToCurr(text, value, DefaultFormatSettings());
}

Currency StrToCurr(const QString& text, const TFormatSettings& fs) {
  Currency value;
  if (!TryStrToCurr(text, value, fs))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return value;
}

Currency StrToCurr(const QString& text) { return StrToCurr(text, DefaultFormatSettings()); }

}  // namespace quarnel
