#include "platform/rtl/bcd.h"

#include "platform/rtl/c_numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quarnel {

namespace {

// Unpacked working form: the magnitude as decimal digits (most significant first, no leading
// zeros, empty for zero) divided by 10^scale.
struct Dec {
  bool Negative = false;
  std::string Digits;
  int Scale = 0;
};

void StripLeadingZeros(std::string& d) {
  size_t i = 0;
  while (i < d.size() && d[i] == '0') ++i;
  d.erase(0, i);
}

Dec Unpack(const TBcd& v) {
  Dec d;
  const int n = std::min<int>(v.Precision, kMaxBcdDigits);
  d.Digits.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const quint8 byte = v.Fraction[i / 2];
    d.Digits.push_back(static_cast<char>('0' + ((i % 2 == 0 ? byte >> 4 : byte) & 0x0F) % 10));
  }
  StripLeadingZeros(d.Digits);
  d.Scale = v.Scale();
  d.Negative = v.IsNegative() && !d.Digits.empty();
  return d;
}

// Adds one unit in the last place of a magnitude.
void Increment(std::string& d) {
  for (size_t i = d.size(); i-- > 0;) {
    if (d[i] != '9') {
      ++d[i];
      return;
    }
    d[i] = '0';
  }
  d.insert(d.begin(), '1');
}

// Drops `count` decimals, rounding half away from zero.
void DropDecimals(Dec& d, int count) {
  if (count <= 0) return;
  const size_t n = d.Digits.size();
  const size_t keep = n > static_cast<size_t>(count) ? n - static_cast<size_t>(count) : 0;
  const bool up = n >= static_cast<size_t>(count) && keep < n && d.Digits[keep] >= '5';
  d.Digits.resize(keep);
  if (up) Increment(d.Digits);
  StripLeadingZeros(d.Digits);
  d.Scale -= count;
}

void TrimTrailingZeros(Dec& d) {
  while (d.Scale > 0 && !d.Digits.empty() && d.Digits.back() == '0') {
    d.Digits.pop_back();
    --d.Scale;
  }
  if (d.Digits.empty()) d.Scale = 0;
}

// Packs, rounding decimals away as the form needs; false when the whole part does not fit.
bool Pack(Dec d, TBcd& out) {
  if (d.Scale < 0) {
    d.Digits.append(static_cast<size_t>(-d.Scale), '0');
    d.Scale = 0;
    StripLeadingZeros(d.Digits);
  }
  if (d.Scale > kMaxBcdScale) DropDecimals(d, d.Scale - kMaxBcdScale);
  const auto length = [&d] { return std::max(static_cast<int>(d.Digits.size()), d.Scale); };
  if (length() > kMaxBcdDigits && d.Scale > 0)
    DropDecimals(d, std::min(d.Scale, length() - kMaxBcdDigits));
  // A rounding may carry into one more digit.
  if (length() > kMaxBcdDigits && d.Scale > 0) DropDecimals(d, 1);
  if (static_cast<int>(d.Digits.size()) > kMaxBcdDigits) return false;
  out = TBcd{};
  if (d.Digits.empty()) d.Negative = false;
  const int precision = std::max({1, static_cast<int>(d.Digits.size()), d.Scale});
  const std::string digits =
      std::string(static_cast<size_t>(precision) - d.Digits.size(), '0') + d.Digits;
  out.Precision = static_cast<quint8>(precision);
  out.SignSpecialPlaces = static_cast<quint8>((d.Negative ? 0x80 : 0) | d.Scale);
  for (int i = 0; i < precision; ++i) {
    const auto nibble = static_cast<quint8>(digits[static_cast<size_t>(i)] - '0');
    out.Fraction[i / 2] |= i % 2 == 0 ? static_cast<quint8>(nibble << 4) : nibble;
  }
  return true;
}

int CompareMag(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::string AddMag(const std::string& a, const std::string& b) {
  std::string r;
  r.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  for (size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    int s = carry;
    if (i < a.size()) s += a[a.size() - 1 - i] - '0';
    if (i < b.size()) s += b[b.size() - 1 - i] - '0';
    r.push_back(static_cast<char>('0' + s % 10));
    carry = s / 10;
  }
  std::string out(r.rbegin(), r.rend());
  StripLeadingZeros(out);
  return out;
}

// a - b for a >= b.
std::string SubMag(const std::string& a, const std::string& b) {
  std::string r(a);
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const size_t at = a.size() - 1 - i;
    int x = a[at] - '0' - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = x < 0;
    if (x < 0) x += 10;
    r[at] = static_cast<char>('0' + x);
  }
  StripLeadingZeros(r);
  return r;
}

std::string MulMag(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return {};
  std::string r(a.size() + b.size(), '\0');
  for (size_t i = a.size(); i-- > 0;) {
    int carry = 0;
    for (size_t j = b.size(); j-- > 0;) {
      const int s = r[i + j + 1] + (a[i] - '0') * (b[j] - '0') + carry;
      r[i + j + 1] = static_cast<char>(s % 10);
      carry = s / 10;
    }
    r[i] = static_cast<char>(r[i] + carry);
  }
  for (char& c : r) c = static_cast<char>(c + '0');
  StripLeadingZeros(r);
  return r;
}

// Quotient and remainder of magnitudes; b not zero.
std::string DivMag(const std::string& a, const std::string& b, std::string& rem) {
  std::string q;
  rem.clear();
  for (char c : a) {
    rem.push_back(c);
    StripLeadingZeros(rem);
    int digit = 0;
    while (CompareMag(rem, b) >= 0) {
      rem = SubMag(rem, b);
      ++digit;
    }
    q.push_back(static_cast<char>('0' + digit));
  }
  StripLeadingZeros(q);
  return q;
}

// Both at the larger scale.
void Align(Dec& a, Dec& b) {
  const int s = std::max(a.Scale, b.Scale);
  if (!a.Digits.empty()) a.Digits.append(static_cast<size_t>(s - a.Scale), '0');
  if (!b.Digits.empty()) b.Digits.append(static_cast<size_t>(s - b.Scale), '0');
  a.Scale = b.Scale = s;
}

Dec AddDec(Dec a, Dec b) {
  Align(a, b);
  Dec r;
  r.Scale = a.Scale;
  if (a.Negative == b.Negative) {
    r.Digits = AddMag(a.Digits, b.Digits);
    r.Negative = a.Negative;
  } else if (CompareMag(a.Digits, b.Digits) >= 0) {
    r.Digits = SubMag(a.Digits, b.Digits);
    r.Negative = a.Negative;
  } else {
    r.Digits = SubMag(b.Digits, a.Digits);
    r.Negative = b.Negative;
  }
  r.Negative = r.Negative && !r.Digits.empty();
  return r;
}

// Significant digits a quotient has at least, as a float's view shows them.
constexpr int kMinQuotientDigits = 16;

int IntegerDigits(const Dec& d) {
  return std::max(0, static_cast<int>(d.Digits.size()) - d.Scale);
}

}  // namespace

TBcdParse TryTextToBcd(QStringView text, TBcd& value, QChar separator) {
  qsizetype pos = 0, end = text.size();
  while (pos < end && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  while (end > pos && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  Dec d;
  if (pos < end && (text[pos] == u'-' || text[pos] == u'+')) d.Negative = text[pos++] == u'-';
  qsizetype point = -1;
  int count = 0;
  for (; pos < end; ++pos) {
    const QChar c = text[pos];
    if (c >= u'0' && c <= u'9') {
      d.Digits.push_back(static_cast<char>(c.unicode()));
      ++count;
    } else if ((c == u'.' || c == separator) && point < 0) {
      point = count;
    } else {
      break;
    }
  }
  if (count == 0) return TBcdParse::Invalid;
  if (point < 0) point = count;
  qint64 exponent = 0;
  if (pos < end && (text[pos] == u'e' || text[pos] == u'E')) {
    ++pos;
    bool negative = false;
    if (pos < end && (text[pos] == u'-' || text[pos] == u'+')) negative = text[pos++] == u'-';
    const qsizetype start = pos;
    while (pos < end && text[pos] >= u'0' && text[pos] <= u'9' && exponent < 100000)
      exponent = exponent * 10 + (text[pos++].unicode() - u'0');
    if (pos == start) return TBcdParse::Invalid;
    if (negative) exponent = -exponent;
  }
  if (pos != end) return TBcdParse::Invalid;
  d.Scale = static_cast<int>(count - point - exponent);
  StripLeadingZeros(d.Digits);
  if (d.Digits.empty()) {
    value = TBcd{};
    return TBcdParse::Ok;
  }
  if (IntegerDigits(d) > kMaxBcdDigits) return TBcdParse::Overflow;
  // Digits far below the smallest decimal are zero after rounding.
  if (d.Scale > kMaxBcdScale + static_cast<int>(d.Digits.size()) + 1) {
    value = TBcd{};
    return TBcdParse::Ok;
  }
  return Pack(std::move(d), value) ? TBcdParse::Ok : TBcdParse::Overflow;
}

TBcd BcdFromInt64(qint64 value) { return BcdFromScaled(value, 0); }

TBcd BcdFromCurrency(Currency value) { return BcdFromScaled(value.Scaled, 4); }

TBcd BcdFromScaled(qint64 unscaled, int scale) {
  Dec d;
  d.Negative = unscaled < 0;
  const quint64 magnitude =
      d.Negative ? static_cast<quint64>(-(unscaled + 1)) + 1 : static_cast<quint64>(unscaled);
  d.Digits = std::to_string(magnitude);
  StripLeadingZeros(d.Digits);
  d.Scale = std::clamp(scale, 0, kMaxBcdScale);
  TBcd r;
  Pack(std::move(d), r);
  return r;
}

bool BcdFromDouble(double value, TBcd& result) {
  if (!std::isfinite(value)) return false;
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return TryTextToBcd(QString::fromLatin1(buffer, end - buffer), result) == TBcdParse::Ok;
}

bool BcdFromStoredDouble(double value, int scale, TBcd& result) {
  TBcd shortest;
  if (!BcdFromDouble(value, shortest)) return false;
  // The decimals SQLite shows for the float (its 15 significant digits), never those that only
  // its binary form adds beyond them.
  const std::string shown = cnum::FormatG(value, 15);
  TBcd fifteen;
  Dec d = TryTextToBcd(QString::fromStdString(shown), fifteen) == TBcdParse::Ok ? Unpack(fifteen)
                                                                             : Unpack(shortest);
  TrimTrailingZeros(d);
  const int decimals = std::clamp(std::max(scale, d.Scale), 0, kMaxBcdScale);
  // The float's exact binary value, correctly rounded to those decimals.
  const std::string exact = cnum::FormatF(value, decimals);
  TBcd candidate;
  if (TryTextToBcd(QString::fromStdString(exact), candidate) != TBcdParse::Ok) {
    result = shortest;
    return true;
  }
  Dec c = Unpack(candidate);
  TrimTrailingZeros(c);
  result = c.Digits.size() <= 17 ? candidate : shortest;
  return true;
}

QString BcdToText(const TBcd& value, QChar separator) {
  Dec d = Unpack(value);
  TrimTrailingZeros(d);
  return BcdToFixedText(value, d.Scale, separator);
}

QString BcdToFixedText(const TBcd& value, int decimals, QChar separator) {
  Dec d = Unpack(value);
  decimals = std::max(0, decimals);
  if (d.Scale > decimals) DropDecimals(d, d.Scale - decimals);
  if (!d.Digits.empty()) d.Digits.append(static_cast<size_t>(decimals - d.Scale), '0');
  d.Scale = decimals;
  std::string digits = d.Digits;
  if (static_cast<int>(digits.size()) <= decimals)
    digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), '0');
  QString text = QString::fromLatin1(digits.data(), static_cast<qsizetype>(digits.size()));
  if (decimals > 0) text.insert(text.size() - decimals, separator);
  if (d.Negative && !d.Digits.empty()) text.prepend(u'-');
  return text;
}

double BcdToDouble(const TBcd& value) {
  const QByteArray text = BcdToText(value).toLatin1();
  return cnum::ToDouble(std::string_view(text.constData(), size_t(text.size())));
}

bool BcdToInt64(const TBcd& value, qint64& result) {
  Dec d = Unpack(value);
  DropDecimals(d, d.Scale);
  if (d.Digits.size() > 19) return false;
  const unsigned long long magnitude = d.Digits.empty() ? 0 : std::stoull(d.Digits);
  if (magnitude > (d.Negative ? 9223372036854775808ULL : 9223372036854775807ULL)) return false;
  result = d.Negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
  return true;
}

bool BcdToCurrency(const TBcd& value, Currency& result) {
  Dec d = Unpack(value);
  if (d.Scale > 4) DropDecimals(d, d.Scale - 4);
  TBcd shifted;
  d.Scale -= 4;  // the scaled integer
  if (!Pack(std::move(d), shifted)) return false;
  qint64 scaled = 0;
  if (!BcdToInt64(shifted, scaled)) return false;
  result = Currency::FromScaled(scaled);
  return true;
}

bool BcdNormalize(const TBcd& value, int precision, int scale, TBcd& result) {
  Dec d = Unpack(value);
  scale = std::clamp(scale, 0, kMaxBcdScale);
  if (d.Scale > scale) DropDecimals(d, d.Scale - scale);
  if (precision > 0 && IntegerDigits(d) > std::max(0, precision - std::min(scale, precision)))
    return false;
  return Pack(std::move(d), result);
}

int BcdIntegerDigits(const TBcd& value) { return IntegerDigits(Unpack(value)); }

bool BcdIsZero(const TBcd& value) { return Unpack(value).Digits.empty(); }

int BcdCompare(const TBcd& a, const TBcd& b) {
  Dec x = Unpack(a);
  Dec y = Unpack(b);
  if (x.Negative != y.Negative) return x.Negative ? -1 : 1;
  Align(x, y);
  const int r = CompareMag(x.Digits, y.Digits);
  return x.Negative ? -r : r;
}

TBcd BcdNegate(const TBcd& value) {
  TBcd r = value;
  if (!BcdIsZero(value)) r.SignSpecialPlaces ^= 0x80;
  return r;
}

bool BcdAdd(const TBcd& a, const TBcd& b, TBcd& result) {
  return Pack(AddDec(Unpack(a), Unpack(b)), result);
}

bool BcdSubtract(const TBcd& a, const TBcd& b, TBcd& result) {
  return BcdAdd(a, BcdNegate(b), result);
}

bool BcdMultiply(const TBcd& a, const TBcd& b, TBcd& result) {
  const Dec x = Unpack(a);
  const Dec y = Unpack(b);
  Dec r;
  r.Digits = MulMag(x.Digits, y.Digits);
  r.Scale = x.Scale + y.Scale;
  r.Negative = x.Negative != y.Negative && !r.Digits.empty();
  if (IntegerDigits(r) > kMaxBcdDigits) return false;
  TrimTrailingZeros(r);
  return Pack(std::move(r), result);
}

bool BcdDivide(const TBcd& a, const TBcd& b, TBcd& result) {
  const Dec x = Unpack(a);
  const Dec y = Unpack(b);
  if (y.Digits.empty()) return false;
  // Decimals of the quotient: those of the operands, and at least enough for 16 significant
  // digits, within what 64 digits leave beside its whole part.
  const int weight = (static_cast<int>(x.Digits.size()) - x.Scale) -
                     (static_cast<int>(y.Digits.size()) - y.Scale) + 1;
  const int whole = std::max(1, weight);
  if (whole > kMaxBcdDigits + 1) return false;
  const int scale = std::clamp(std::max({x.Scale, y.Scale, kMinQuotientDigits - weight}), 0,
                               std::min(kMaxBcdScale, std::max(0, kMaxBcdDigits - whole)));
  // x / y * 10^scale = (X * 10^(scale + ys - xs)) / Y on the unscaled integers; one more
  // digit decides the rounding.
  std::string dividend = x.Digits;
  std::string divisor = y.Digits;
  const int shift = scale + 1 + y.Scale - x.Scale;
  if (shift >= 0)
    dividend.append(static_cast<size_t>(shift), '0');
  else
    divisor.append(static_cast<size_t>(-shift), '0');
  std::string rem;
  Dec q;
  q.Digits = DivMag(dividend, divisor, rem);
  q.Scale = scale + 1;
  q.Negative = x.Negative != y.Negative;
  DropDecimals(q, 1);
  q.Negative = q.Negative && !q.Digits.empty();
  TrimTrailingZeros(q);
  return Pack(std::move(q), result);
}

}  // namespace quarnel
