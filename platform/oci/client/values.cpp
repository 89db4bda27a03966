// External types of the call interface against PostgreSQL's text form.
#include "platform/oci/client/values.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/oci/client/oci_internal.h"
#include "platform/rtl/c_numbers.h"

namespace qoci {

namespace {

constexpr ub2 kTruncated = 1406;
constexpr ub2 kNoConversion = 1460;
constexpr ub2 kOverflow = 1426;

bool IsText(ub2 dty) {
  return dty == SQLT_CHR || dty == SQLT_STR || dty == SQLT_LNG || dty == 10 || dty == SQLT_AFC ||
         dty == SQLT_AVC || dty == 106;  // 106: accepted for defines, read as text
}

// A decimal as its digits without leading or trailing zeros and the power of ten of the first:
// value = 0.d1d2… × 10^point.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;
};

bool ParseDecimal(const std::string& s, Decimal& d) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) d.negative = s[i++] == '-';
  std::string all;
  int intDigits = 0;
  bool seenPoint = false, any = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      all += c;
      any = true;
      if (!seenPoint) ++intDigits;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  int exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    exponent = std::atoi(s.c_str() + i + 1);
  else if (i != s.size())
    return false;
  size_t lead = 0;
  while (lead < all.size() && all[lead] == '0') ++lead;
  if (lead == all.size()) {
    d = Decimal{};
    return true;
  }
  d.point = intDigits - static_cast<int>(lead) + exponent;
  d.digits = all.substr(lead);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return true;
}

std::string FormatDecimal(const Decimal& d) {
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.point <= 0) {
    out += "0." + std::string(-d.point, '0') + d.digits;
  } else if (d.point >= n) {
    out += d.digits + std::string(d.point - n, '0');
  } else {
    out += d.digits.substr(0, d.point) + "." + d.digits.substr(d.point);
  }
  return out;
}

// Oracle's own text of a number: no trailing zeros, no zero before the point.
std::string OracleNumberText(const std::string& pg) {
  Decimal d;
  if (!ParseDecimal(pg, d)) return pg;
  std::string s = FormatDecimal(d);
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// The numbers of "YYYY-MM-DD HH:MI:SS" read as sscanf("%d-%d-%d %d:%d:%d") would, counting the
// fields read; by hand because it runs for every date fetched.
int ParseTimestamp(const char* p, int& y, int& mo, int& d, int& h, int& mi, int& s) {
  int* fields[] = {&y, &mo, &d, &h, &mi, &s};
  const char separators[] = {'-', '-', ' ', ':', ':'};
  int count = 0;
  for (int f = 0; f < 6; ++f) {
    if (f > 0) {
      if (*p != separators[f - 1]) break;
      ++p;
    }
    while (f > 0 && (*p == ' ' || *p == '\t')) ++p;
    if (f == 0)
      while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') break;
    long long value = 0;
    while (*p >= '0' && *p <= '9' && value < 100000000) value = value * 10 + (*p++ - '0');
    *fields[f] = static_cast<int>(negative ? -value : value);
    ++count;
  }
  return count;
}

// "YYYY-MM-DD HH:MI:SS" as Oracle shows a date.
std::string OracleDateText(const std::string& pg) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (ParseTimestamp(pg.c_str(), y, mo, d, h, mi, s) < 3) return pg;
  char buf[32];
  if (h == 0 && mi == 0 && s == 0)
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, mo, y);
  else
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", d, mo, y, h, mi, s);
  return buf;
}

// A caller's integer of the type's width, signed or not.
template <class S, class U>
void ReadInteger(const char* p, bool sign, long long& v, unsigned long long& u) {
  if (sign) {
    S a;
    std::memcpy(&a, p, sizeof a);
    v = a;
  } else {
    U b;
    std::memcpy(&b, p, sizeof b);
    u = b;
  }
}

template <class T>
void Put(void* buf, T v) {
  std::memcpy(buf, &v, sizeof v);
}

}  // namespace

bool IsTextType(ub2 dty) { return IsText(dty); }

std::string DecodeBytea(const char* text, int len) {
  std::string out;
  if (len < 2 || text[0] != '\\' || text[1] != 'x') return std::string(text, len);
  auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (int i = 2; i + 1 < len; i += 2)
    out += static_cast<char>(hex(text[i]) * 16 + hex(text[i + 1]));
  return out;
}

bool EncodeOraDate(const std::string& pg, ub1 out[7]) { return EncodeOraDate(pg.c_str(), out); }

bool EncodeOraDate(const char* pg, ub1 out[7]) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (ParseTimestamp(pg, y, mo, d, h, mi, s) < 3) return false;
  out[0] = static_cast<ub1>(y / 100 + 100);
  out[1] = static_cast<ub1>(y % 100 + 100);
  out[2] = static_cast<ub1>(mo);
  out[3] = static_cast<ub1>(d);
  out[4] = static_cast<ub1>(h + 1);
  out[5] = static_cast<ub1>(mi + 1);
  out[6] = static_cast<ub1>(s + 1);
  return true;
}

std::string DecodeOraDate(const ub1 in[7]) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", (in[0] - 100) * 100 + in[1] - 100,
                in[2], in[3], in[4] - 1, in[5] - 1, in[6] - 1);
  return buf;
}

// Base-100 digits with an exponent byte; negatives complement both and end with 102.
int EncodeOraNumber(const std::string& decimal, ub1 out[21]) {
  Decimal d;
  if (!ParseDecimal(decimal, d)) return 0;
  if (d.digits.empty()) {
    out[0] = 0x80;
    return 1;
  }
  // Align to pairs: the first pair holds the hundreds' place of 100^exp.
  std::string digits = d.digits;
  int point = d.point;
  if (point % 2 != 0) {
    digits.insert(0, "0");
    ++point;
  }
  if (digits.size() % 2 != 0) digits += '0';
  const int exp = point / 2 - 1;
  int n = 0;
  for (size_t i = 0; i < digits.size() && n < 20; i += 2) {
    const int pair = (digits[i] - '0') * 10 + (digits[i + 1] - '0');
    out[1 + n++] = static_cast<ub1>(d.negative ? 101 - pair : pair + 1);
  }
  out[0] = static_cast<ub1>(d.negative ? 62 - exp : exp + 193);
  if (d.negative && n < 20) out[1 + n++] = 102;
  return n + 1;
}

std::string DecodeOraNumber(const ub1* in, int len) {
  if (len <= 0) return "";
  if (len == 1 && in[0] == 0x80) return "0";
  const bool negative = (in[0] & 0x80) == 0;
  const int exp = negative ? 62 - in[0] : in[0] - 193;
  Decimal d;
  d.negative = negative;
  for (int i = 1; i < len; ++i) {
    if (negative && in[i] == 102) break;
    const int pair = negative ? 101 - in[i] : in[i] - 1;
    d.digits += static_cast<char>('0' + pair / 10);
    d.digits += static_cast<char>('0' + pair % 10);
  }
  d.point = (exp + 1) * 2;
  size_t lead = 0;
  while (lead < d.digits.size() && d.digits[lead] == '0') ++lead, --d.point;
  d.digits.erase(0, lead);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return FormatDecimal(d);
}

bool ToServer(ub2 dty, const void* buf, ub4 len, ServerValue& out) {
  out = ServerValue{};
  const auto* p = static_cast<const char*>(buf);
  if (p == nullptr) return true;
  out.null = false;
  if (IsText(dty)) {
    if (dty == SQLT_STR || dty == SQLT_AVC || dty == 10) len = static_cast<ub4>(strnlen(p, len));
    out.data = FromClient(p, len);
    out.null = out.data.empty();  // the empty string is NULL
    return true;
  }
  char text[64];
  switch (dty) {
    case SQLT_INT:
    case SQLT_UIN: {
      long long v = 0;
      unsigned long long u = 0;
      const bool sign = dty == SQLT_INT;
      switch (len) {
        case 1:
          ReadInteger<int8_t, uint8_t>(p, sign, v, u);
          break;
        case 2:
          ReadInteger<int16_t, uint16_t>(p, sign, v, u);
          break;
        case 4:
          ReadInteger<int32_t, uint32_t>(p, sign, v, u);
          break;
        case 8:
          ReadInteger<int64_t, uint64_t>(p, sign, v, u);
          break;
        default:
          return false;
      }
      if (sign)
        std::snprintf(text, sizeof text, "%lld", v);
      else
        std::snprintf(text, sizeof text, "%llu", u);
      out.data = text;
      return true;
    }
    case SQLT_FLT: {
      double v = 0;
      if (len == 4) {
        float f;
        std::memcpy(&f, p, 4);
        v = f;
      } else if (len == 8) {
        std::memcpy(&v, p, 8);
      } else {
        return false;
      }
      out.data = quarnel::cnum::FormatG(v, 17);
      return true;
    }
    case SQLT_NUM:
      out.data = DecodeOraNumber(reinterpret_cast<const ub1*>(p), static_cast<int>(len));
      out.null = out.data.empty();
      return true;
    case SQLT_VNU:
      out.data = DecodeOraNumber(reinterpret_cast<const ub1*>(p) + 1, static_cast<ub1>(p[0]));
      out.null = out.data.empty();
      return true;
    case SQLT_DAT:
      if (len < 7) return false;
      out.data = DecodeOraDate(reinterpret_cast<const ub1*>(p));
      return true;
    case SQLT_BIN:
    case SQLT_LBI:
      out.binary = true;
      out.data.assign(p, len);
      out.null = len == 0;
      return true;
    default:
      return false;
  }
}

namespace {

// Plain ASCII passes to code page 1251 unchanged: most fetched texts are copied straight.
bool IsAscii(const char* text, int length) {
  for (int i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

// A whole number of at most 18 digits, the common case of integer columns, read without the
// extended-precision parse.
bool ReadWholeNumber(const char* text, int length, long long& value) {
  int i = 0;
  const bool negative = length > 0 && text[0] == '-';
  if (negative) ++i;
  if (i == length || length - i > 18) return false;
  long long v = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return true;
}

// The value as a terminated string for the date parser; short values stay on the stack.
class Terminated {
 public:
  Terminated(const char* text, int length) {
    if (length < static_cast<int>(sizeof small_)) {
      std::memcpy(small_, text, static_cast<size_t>(length));
      small_[length] = '\0';
      text_ = small_;
    } else {
      large_.assign(text, static_cast<size_t>(length));
      text_ = large_.c_str();
    }
  }
  const char* c_str() const { return text_; }

 private:
  char small_[64];
  std::string large_;
  const char* text_;
};

// Puts a text in the caller's buffer as its type wants it: terminated, padded or as it is.
ub2 PutText(ub2 dty, const char* value, size_t length, void* buf, sb4 bufSize, ub4& written,
            ub4& fullLength) {
  fullLength = static_cast<ub4>(length);
  const bool zero = dty == SQLT_STR || dty == SQLT_AVC || dty == 10;
  const sb4 room = zero ? bufSize - 1 : bufSize;
  if (room < 0) return kTruncated;
  const ub4 n = std::min<ub4>(fullLength, static_cast<ub4>(room));
  std::memcpy(buf, value, n);
  written = n;
  if (zero) static_cast<char*>(buf)[n] = '\0';
  if (dty == SQLT_AFC && n < static_cast<ub4>(bufSize)) {
    std::memset(static_cast<char*>(buf) + n, ' ', bufSize - n);
    written = bufSize;
  }
  return n < fullLength ? kTruncated : 0;
}

}  // namespace

namespace {

// A whole number into the caller's integer of bufSize bytes.
ub2 PutInteger(void* buf, sb4 bufSize, long long i, ub4& written, ub4& fullLength) {
  switch (bufSize) {
    case 1:
      Put<int8_t>(buf, static_cast<int8_t>(i));
      break;
    case 2:
      Put<int16_t>(buf, static_cast<int16_t>(i));
      break;
    case 4:
      Put<int32_t>(buf, static_cast<int32_t>(i));
      break;
    case 8:
      Put<int64_t>(buf, static_cast<int64_t>(i));
      break;
    default:
      return kNoConversion;
  }
  written = fullLength = bufSize;
  return 0;
}

}  // namespace

// An interval in the server's text ("1 day 12:30:00", "-1 days +02:03:00", "1 year 2 mons")
// as Oracle writes it: a day-to-second one as "+000000001 12:30:00.000000" (lead day digits,
// frac fraction digits; the form of a difference of timestamps unless given), a year-to-month
// one as "+01-02" (lead year digits); yearMonth tells a zero's kind. Empty for a mix of both.
std::string OracleIntervalText(const std::string& pg, int lead, int frac, bool yearMonth) {
  long long months = 0, micros = 0;
  size_t i = 0;
  while (i < pg.size()) {
    while (i < pg.size() && pg[i] == ' ') ++i;
    if (i >= pg.size()) break;
    const size_t start = i;
    if (pg[i] == '-' || pg[i] == '+') ++i;
    while (i < pg.size() && std::isdigit(static_cast<unsigned char>(pg[i]))) ++i;
    if (i < pg.size() && pg[i] == ':') {
      // [-]HH:MM:SS[.ffffff]
      const bool negative = pg[start] == '-';
      int h = 0, m = 0;
      double sec = 0;
      const char* const last = pg.data() + pg.size();
      const auto hours = std::from_chars(pg.data() + start + (negative || pg[start] == '+'), last, h);
      if (hours.ec != std::errc() || hours.ptr == last || *hours.ptr != ':') return {};
      const auto minutes = std::from_chars(hours.ptr + 1, last, m);
      if (minutes.ec != std::errc() || minutes.ptr == last || *minutes.ptr != ':' ||
          quarnel::cnum::ReadDouble(std::string_view(minutes.ptr + 1, size_t(last - minutes.ptr - 1)),
                                    sec) == 0)
        return {};
      const long long t = (static_cast<long long>(h) * 3600 + m * 60) * 1000000 +
                          std::llround(sec * 1000000);
      micros += negative ? -t : t;
      while (i < pg.size() && pg[i] != ' ') ++i;
      continue;
    }
    const long long n = std::atoll(pg.substr(start, i - start).c_str());
    while (i < pg.size() && pg[i] == ' ') ++i;
    const size_t unit = i;
    while (i < pg.size() && pg[i] != ' ') ++i;
    const std::string u = pg.substr(unit, i - unit);
    if (u.rfind("year", 0) == 0)
      months += n * 12;
    else if (u.rfind("mon", 0) == 0)
      months += n;
    else if (u.rfind("day", 0) == 0)
      micros += n * 86400LL * 1000000;
    else
      return {};
  }
  char out[96];
  if (months != 0 && micros != 0) return {};
  lead = std::min(lead, 9);  // Oracle's largest precision
  if (months != 0 || (yearMonth && micros == 0)) {
    const long long a = months < 0 ? -months : months;
    std::snprintf(out, sizeof out, "%c%0*lld-%02lld", months < 0 ? '-' : '+',
                  lead < 0 ? 2 : lead, a / 12, a % 12);
    return out;
  }
  const long long a = micros < 0 ? -micros : micros;
  const long long secs = a / 1000000;
  std::snprintf(out, sizeof out, "%c%0*lld %02lld:%02lld:%02lld", micros < 0 ? '-' : '+',
                lead < 0 ? 9 : lead, secs / 86400, secs % 86400 / 3600, secs % 3600 / 60,
                secs % 60);
  std::string text = out;
  // the server keeps microseconds: digits beyond them are zeros
  const int digits = frac < 0 ? 6 : frac;
  if (digits > 0) {
    std::snprintf(out, sizeof out, "%06lld000", a % 1000000);
    text += '.';
    text.append(out, static_cast<size_t>(std::min(digits, 9)));
  }
  return text;
}

ub2 FromServer(ub2 dty, unsigned pgType, const char* text, int textLen, void* buf, sb4 bufSize,
               ub4& written, ub4& fullLength, bool& lost) {
  written = fullLength = 0;
  lost = false;
  // The server's numbers go far beyond Oracle's, whose NUMBER stays below 1E126: a larger
  // value is Oracle's overflow, whatever type the caller reads it as.
  // (Only a long text or one with an exponent can be that large.)
  if ((pgType == kPgNumeric || pgType == kPgFloat8 || pgType == kPgFloat4) &&
      (textLen > 126 || std::memchr(text, 'e', static_cast<size_t>(textLen)) != nullptr)) {
    Decimal d;
    if (ParseDecimal(std::string(text, static_cast<size_t>(textLen)), d) && !d.digits.empty() &&
        d.point > 126)
      return kOverflow;
  }
  // A boolean reads as the NUMBER(1) it describes as, whatever the caller's type.
  if (pgType == kPgBool) {
    text = textLen > 0 && text[0] == 't' ? "1" : "0";
    textLen = 1;
    pgType = kPgInt4;
  }
  std::string interval;
  if (pgType == kPgInterval) {
    interval = OracleIntervalText(std::string(text, static_cast<size_t>(textLen)), -1, -1, false);
    if (!interval.empty()) {
      text = interval.c_str();
      textLen = static_cast<int>(interval.size());
    }
    pgType = kPgText;
  }
  const bool plainText = pgType != kPgNumeric && pgType != kPgFloat4 && pgType != kPgFloat8 &&
                         pgType != kPgTimestamp && pgType != kPgDate && pgType != kPgBytea;
  if (IsText(dty) && plainText && IsAscii(text, textLen))
    return PutText(dty, text, static_cast<size_t>(textLen), buf, bufSize, written, fullLength);
  if (dty == SQLT_FLT) {
    const double v = quarnel::cnum::ToDouble(std::string_view(text, static_cast<size_t>(textLen)));
    if (bufSize == 4)
      Put<float>(buf, static_cast<float>(v));
    else if (bufSize >= 8)
      Put<double>(buf, v);
    else
      return kNoConversion;
    written = fullLength = bufSize >= 8 ? 8 : 4;
    return 0;
  }
  if (IsText(dty) && plainText) {
    std::string value = ToClient(std::string_view(text, static_cast<size_t>(textLen)), &lost);
    return PutText(dty, value.data(), value.size(), buf, bufSize, written, fullLength);
  }
  if (dty == SQLT_DAT) {
    ub1 date[7];
    if (bufSize < 7 || !EncodeOraDate(Terminated(text, textLen).c_str(), date))
      return kNoConversion;
    std::memcpy(buf, date, 7);
    written = fullLength = 7;
    return 0;
  }
  long long whole = 0;
  if ((dty == SQLT_INT || dty == SQLT_UIN) && ReadWholeNumber(text, textLen, whole))
    return PutInteger(buf, bufSize, whole, written, fullLength);
  const std::string raw(text, textLen);
  if (IsText(dty)) {
    std::string value;
    if (pgType == kPgNumeric || pgType == kPgFloat4 || pgType == kPgFloat8)
      value = OracleNumberText(raw);
    else if (pgType == kPgTimestamp || pgType == kPgDate)
      value = OracleDateText(raw);
    else if (pgType == kPgBytea) {
      // RAW as text is its hexadecimal digits, upper-case.
      const std::string bytes = DecodeBytea(text, textLen);
      static const char* const kHex = "0123456789ABCDEF";
      for (unsigned char c : bytes) (value += kHex[c >> 4]) += kHex[c & 15];
    } else
      value = ToClient(raw, &lost);
    return PutText(dty, value.data(), value.size(), buf, bufSize, written, fullLength);
  }
  switch (dty) {
    case SQLT_INT:
    case SQLT_UIN: {
      return PutInteger(buf, bufSize, std::llround(quarnel::cnum::ToLongDouble(raw)), written,
                        fullLength);
    }
    case SQLT_NUM:
    case SQLT_VNU: {
      ub1 num[21];
      const int n = EncodeOraNumber(raw, num);
      if (n == 0) return kNoConversion;
      const int total = dty == SQLT_VNU ? n + 1 : n;
      fullLength = total;
      if (bufSize < total) return kTruncated;
      auto* out = static_cast<ub1*>(buf);
      if (dty == SQLT_VNU) *out++ = static_cast<ub1>(n);
      std::memcpy(out, num, n);
      written = total;
      return 0;
    }
    case SQLT_BIN:
    case SQLT_LBI: {
      const std::string bytes =
          pgType == kPgBytea ? DecodeBytea(text, textLen) : ToClient(raw, &lost);
      fullLength = static_cast<ub4>(bytes.size());
      const ub4 n = std::min<ub4>(fullLength, static_cast<ub4>(std::max(bufSize, 0)));
      std::memcpy(buf, bytes.data(), n);
      written = n;
      return n < fullLength ? kTruncated : 0;
    }
    default:
      return kNoConversion;
  }
}

}  // namespace qoci
