// Datetime descriptors and their text by an Oracle mask.
#include "platform/oci/client/datetime.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <regex>

#include "platform/oci/translate/sql_text.h"

namespace qoci {

namespace {

// Reads digits at text[i]; false when there are none.
bool Digits(const std::string& text, size_t& i, int maxDigits, long& value, int* count = nullptr) {
  int n = 0;
  value = 0;
  while (i < text.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(text[i]))) {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++n;
  }
  if (count != nullptr) *count = n;
  return n > 0;
}

bool Expect(const std::string& text, size_t& i, char c) {
  if (i >= text.size() || text[i] != c) return false;
  ++i;
  return true;
}

// A name in the case its mask element was written in: "MON" upper, "Mon" capitalised, "mon" lower.
std::string InCaseOf(const std::string& element, std::string name) {
  const bool firstUpper = std::isupper(static_cast<unsigned char>(element[0])) != 0;
  const bool secondUpper =
      element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1])) != 0;
  for (size_t k = 0; k < name.size(); ++k) {
    const bool up = k == 0 ? firstUpper : firstUpper && secondUpper;
    name[k] = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(name[k]))
                                   : std::tolower(static_cast<unsigned char>(name[k])));
  }
  return name;
}

std::string Number(long value, int width, bool fill) {
  char text[32];
  std::snprintf(text, sizeof text, fill ? "%0*ld" : "%*ld", fill ? width : 0, value);
  return text;
}

}  // namespace

bool DateTimeDesc::Set(const std::string& text) {
  size_t i = 0;
  long y, mo, d, h, mi, s;
  if (!Digits(text, i, 6, y) || !Expect(text, i, '-') || !Digits(text, i, 2, mo) ||
      !Expect(text, i, '-') || !Digits(text, i, 2, d) || !Expect(text, i, ' ') ||
      !Digits(text, i, 2, h) || !Expect(text, i, ':') || !Digits(text, i, 2, mi) ||
      !Expect(text, i, ':') || !Digits(text, i, 2, s))
    return false;
  long fraction = 0;
  int fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!Digits(text, i, 9, fraction, &fractionDigits)) return false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  bool zone = false;
  int zoneMinutes = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    const int sign = text[i] == '-' ? -1 : 1;
    ++i;
    long zh = 0, zm = 0;
    if (!Digits(text, i, 2, zh)) return false;
    if (i < text.size() && text[i] == ':' && (++i, !Digits(text, i, 2, zm))) return false;
    if (i < text.size() && text[i] == ':') {  // seconds of a historical offset: dropped
      long zs = 0;
      ++i;
      if (!Digits(text, i, 2, zs)) return false;
    }
    zone = true;
    zoneMinutes = sign * static_cast<int>(zh * 60 + zm);
  }
  bool bc = false;
  if (text.compare(i, std::string::npos, " BC") == 0) {
    bc = true;
    i = text.size();
  }
  if (i != text.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
    return false;
  for (int k = fractionDigits; k < 9; ++k) fraction *= 10;
  year = bc ? static_cast<int>(1 - y) : static_cast<int>(y);
  month = static_cast<int>(mo);
  day = static_cast<int>(d);
  hour = static_cast<int>(h);
  minute = static_cast<int>(mi);
  second = static_cast<int>(s);
  nanos = static_cast<ub4>(fraction);
  hasZone = zone && type != OCI_DTYPE_TIMESTAMP;  // a plain TIMESTAMP drops the offset
  this->zoneMinutes = zoneMinutes;
  region.clear();
  set = true;
  return true;
}

bool IsDateTimeType(ub2 dty) {
  return dty == SQLT_TIMESTAMP || dty == SQLT_TIMESTAMP_TZ || dty == SQLT_TIMESTAMP_LTZ;
}

DateTimeDesc* DateTimeSlot(const void* slot, ub2 dty) {
  if (slot == nullptr) return nullptr;
  void* handle = nullptr;
  std::memcpy(&handle, slot, sizeof handle);
  const ub4 kind = dty == SQLT_TIMESTAMP_TZ    ? OCI_DTYPE_TIMESTAMP_TZ
                   : dty == SQLT_TIMESTAMP_LTZ ? OCI_DTYPE_TIMESTAMP_LTZ
                                               : OCI_DTYPE_TIMESTAMP;
  return Get<DateTimeDesc>(handle, kind);
}

sb4 FormatDateTime(const DateTimeDesc& d, const std::string& mask, int fractionDigits,
                   std::string& out) {
  static const char* const kMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                        "MAY",       "JUNE",     "JULY",     "AUGUST",
                                        "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
  constexpr sb4 kBadMask = 1821;
  std::string text;
  bool fill = true;  // FM switches the padding of numbers and names off, and on again
  for (size_t i = 0; i < mask.size();) {
    const char c = mask[i];
    if (c == '"') {
      const size_t close = mask.find('"', i + 1);
      if (close == std::string::npos) return kBadMask;
      text += mask.substr(i + 1, close - i - 1);
      i = close + 1;
      continue;
    }
    if (std::strchr(" -/,.;:", c) != nullptr) {
      text += c;
      ++i;
      continue;
    }
    const std::string rest = UpperAscii(mask.substr(i, 5));
    auto starts = [&](const char* element) {
      return rest.compare(0, std::strlen(element), element) == 0;
    };
    auto take = [&](const char* element) {
      const std::string written = mask.substr(i, std::strlen(element));
      i += std::strlen(element);
      return written;
    };
    if (starts("FM")) {
      take("FM");
      fill = !fill;
    } else if (starts("YYYY") || starts("RRRR")) {
      take("YYYY");
      text += Number(d.year, 4, fill);
    } else if (starts("YY") || starts("RR")) {
      take("YY");
      text += Number(((d.year % 100) + 100) % 100, 2, true);
    } else if (starts("MONTH")) {
      std::string name = InCaseOf(take("MONTH"), kMonths[d.month - 1]);
      if (fill) name.resize(9, ' ');
      text += name;
    } else if (starts("MON")) {
      text += InCaseOf(take("MON"), std::string(kMonths[d.month - 1], 3));
    } else if (starts("MM")) {
      take("MM");
      text += Number(d.month, 2, fill);
    } else if (starts("MI")) {
      take("MI");
      text += Number(d.minute, 2, fill);
    } else if (starts("DD")) {
      take("DD");
      text += Number(d.day, 2, fill);
    } else if (starts("HH24")) {
      take("HH24");
      text += Number(d.hour, 2, fill);
    } else if (starts("HH12") || starts("HH")) {
      take(starts("HH12") ? "HH12" : "HH");
      text += Number(d.hour % 12 == 0 ? 12 : d.hour % 12, 2, fill);
    } else if (starts("SS")) {
      take("SS");
      text += Number(d.second, 2, fill);
    } else if (starts("FF")) {
      take("FF");
      int digits = fractionDigits >= 1 && fractionDigits <= 9 ? fractionDigits : 6;
      if (i < mask.size() && mask[i] >= '1' && mask[i] <= '9') digits = mask[i++] - '0';
      long value = d.nanos;
      for (int k = digits; k < 9; ++k) value /= 10;
      text += Number(value, digits, true);
    } else if (starts("AM") || starts("PM") || starts("A.M.") || starts("P.M.")) {
      const bool dotted = rest[1] == '.';
      const std::string written = take(dotted ? "A.M." : "AM");
      const char* word = d.hour < 12 ? (dotted ? "A.M." : "AM") : (dotted ? "P.M." : "PM");
      text += InCaseOf(written, word);
    } else if (starts("TZH") || starts("TZM") || starts("TZR")) {
      if (!d.hasZone) return kBadMask;
      const bool hours = starts("TZH"), named = starts("TZR");
      take("TZH");
      const int offset = d.zoneMinutes < 0 ? -d.zoneMinutes : d.zoneMinutes;
      const std::string sign = d.zoneMinutes < 0 ? "-" : "+";
      // TZR is the region where the value has one, else the offset
      text += named && !d.region.empty() ? d.region
              : named ? sign + Number(offset / 60, 2, true) + ":" + Number(offset % 60, 2, true)
              : hours ? sign + Number(offset / 60, 2, true)
                      : Number(offset % 60, 2, true);
    } else {
      return kBadMask;
    }
  }
  out = text;
  return 0;
}

bool ZonedTimestampText(const char* server, bool asText, std::string& out, std::string& region,
                        const std::function<std::string(int)>& regionName) {
  // the zone is a span of no length whose days count it: the region's number times 2000, plus
  // the offset in minutes plus 1000
  static const std::regex shape(
      R"re(^\("(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)(\.\d{1,6})?","(\d{1,8}) days -\d+:00:00"\)$)re");
  std::cmatch m;
  if (server == nullptr || !std::regex_match(server, m, shape)) return false;
  std::tm t{};
  t.tm_year = std::stoi(m[1]) - 1900;
  t.tm_mon = std::stoi(m[2]) - 1;
  t.tm_mday = std::stoi(m[3]);
  t.tm_hour = std::stoi(m[4]);
  t.tm_min = std::stoi(m[5]);
  t.tm_sec = std::stoi(m[6]);
  const int code = std::stoi(m[8]);
  const int minutes = code % 2000 - 1000;
  region = code >= 2000 && regionName ? regionName(code / 2000) : std::string();
  // the UTC time moved by the zone's offset: the time of day in the zone
  const std::time_t local = timegm(&t) + static_cast<std::time_t>(minutes) * 60;
  std::tm l{};
  if (gmtime_r(&local, &l) == nullptr) return false;
  const int offset = minutes < 0 ? -minutes : minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d%s%c%02d:%02d", l.tm_year + 1900,
                l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec, m[7].str().c_str(),
                minutes < 0 ? '-' : '+', offset / 60, offset % 60);
  out = text;
  if (!asText) return true;
  // Oracle's default form, NLS_TIMESTAMP_TZ_FORMAT's first
  DateTimeDesc d(OCI_DTYPE_TIMESTAMP_TZ, nullptr);
  if (!d.Set(out)) return false;
  d.region = region;
  return FormatDateTime(d, "DD-MON-RR HH.MI.SS.FF AM TZR", 6, out) == 0;
}

bool LocalTimestampText(const std::string& server, std::string& out) {
  DateTimeDesc d(OCI_DTYPE_TIMESTAMP_LTZ, nullptr);
  if (!d.Set(server)) return false;
  d.hasZone = false;
  return FormatDateTime(d, "DD-MON-RR HH.MI.SS.FF AM", 6, out) == 0;
}

}  // namespace qoci

using namespace qoci;

// The value by the mask (fmt), or by the default timestamp form when none is given; buf_size
// gives the buffer's room and receives the length written.
QOCI_EXPORT sword OCIDateTimeToText(dvoid* hndl, OCIError* errhp, const OCIDateTime* date,
                                    const OraText* fmt, ub1 fmt_length, ub1 fsprec,
                                    const OraText* lang_name, size_t lang_length, ub4* buf_size,
                                    OraText* buf) {
  ErrorHandle* err = GetError(errhp);
  Handle* owner = Lookup(hndl);
  if (err == nullptr || owner == nullptr || buf_size == nullptr || buf == nullptr)
    return OCI_INVALID_HANDLE;
  err->records.Clear();
  const DateTimeDesc* d = nullptr;
  for (ub4 kind : {OCI_DTYPE_TIMESTAMP, OCI_DTYPE_TIMESTAMP_TZ, OCI_DTYPE_TIMESTAMP_LTZ})
    if (d == nullptr) d = Get<DateTimeDesc>(date, kind);
  if (d == nullptr) return OCI_INVALID_HANDLE;
  if (!d->set) return Fail(err, 1858, "the datetime descriptor holds no value");
  // Month and day names come in the one language this library has.
  if (lang_name != nullptr && lang_length > 0 &&
      UpperAscii(std::string(reinterpret_cast<const char*>(lang_name), lang_length)) != "AMERICAN")
    return Fail(err, 12705, "invalid or unknown NLS parameter value specified");
  std::string mask = fmt != nullptr && fmt_length > 0
                         ? std::string(reinterpret_cast<const char*>(fmt), fmt_length)
                         : std::string("DD.MM.YYYY HH24:MI:SS.FF");
  if ((fmt == nullptr || fmt_length == 0) && d->hasZone) mask += " TZH:TZM";
  std::string text;
  if (const sb4 code = FormatDateTime(*d, mask, fsprec, text); code != 0)
    return Fail(err, code, "date format not recognized");
  if (text.size() > *buf_size) return Fail(err, 1877, "string is too long for internal buffer");
  std::memcpy(buf, text.data(), text.size());
  *buf_size = static_cast<ub4>(text.size());
  return OCI_SUCCESS;
}

namespace {

// The descriptor a datetime function is given with a zone of its own, or null after failing.
const DateTimeDesc* ZonedDescriptor(dvoid* hndl, ErrorHandle* err, const OCIDateTime* date,
                                    sword& rc) {
  rc = OCI_INVALID_HANDLE;
  if (err == nullptr || Lookup(hndl) == nullptr) return nullptr;
  err->records.Clear();
  const DateTimeDesc* d = nullptr;
  for (ub4 kind : {OCI_DTYPE_TIMESTAMP, OCI_DTYPE_TIMESTAMP_TZ, OCI_DTYPE_TIMESTAMP_LTZ})
    if (d == nullptr) d = Get<DateTimeDesc>(date, kind);
  if (d == nullptr) return nullptr;
  if (!d->set) {
    rc = Fail(err, 1858, "the datetime descriptor holds no value");
    return nullptr;
  }
  if (!d->hasZone) {  // a plain TIMESTAMP has no zone to give
    rc = Fail(err, 1878, "specified field not found in datetime or interval");
    return nullptr;
  }
  rc = OCI_SUCCESS;
  return d;
}

}  // namespace

// The value's zone as Oracle names it: its region ("Europe/Moscow") where it has one, else its
// offset ("+05:00"); buflen gives the buffer's room and receives the length written.
QOCI_EXPORT sword OCIDateTimeGetTimeZoneName(dvoid* hndl, OCIError* errhp,
                                             const OCIDateTime* datetime, ub1* buf, ub4* buflen) {
  ErrorHandle* err = GetError(errhp);
  sword rc = OCI_SUCCESS;
  const DateTimeDesc* d = ZonedDescriptor(hndl, err, datetime, rc);
  if (d == nullptr) return rc;
  if (buf == nullptr || buflen == nullptr) return OCI_INVALID_HANDLE;
  std::string name;
  if (FormatDateTime(*d, "TZR", 0, name) != 0) return Fail(err, 1821, "date format not recognized");
  if (name.size() > *buflen) return Fail(err, 1877, "string is too long for internal buffer");
  std::memcpy(buf, name.data(), name.size());
  *buflen = static_cast<ub4>(name.size());
  return OCI_SUCCESS;
}

// The value's offset from UTC at its instant, in hours and minutes of the same sign.
QOCI_EXPORT sword OCIDateTimeGetTimeZoneOffset(dvoid* hndl, OCIError* errhp,
                                               const OCIDateTime* datetime, sb1* hour,
                                               sb1* minute) {
  ErrorHandle* err = GetError(errhp);
  sword rc = OCI_SUCCESS;
  const DateTimeDesc* d = ZonedDescriptor(hndl, err, datetime, rc);
  if (d == nullptr) return rc;
  if (hour == nullptr || minute == nullptr) return OCI_INVALID_HANDLE;
  *hour = static_cast<sb1>(d->zoneMinutes / 60);
  *minute = static_cast<sb1>(d->zoneMinutes % 60);
  return OCI_SUCCESS;
}
