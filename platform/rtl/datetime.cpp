#include "platform/rtl/datetime.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {

namespace {

constexpr qint64 kMSecsPerDay = 86400000;

// The clock's days are whole milliseconds, rounded the way the classic time stamp conversion
// did: the total is rounded first, so 23:59:59.9999 belongs to the next day.
void SplitTimeStamp(TDateTime value, qint64& days, qint64& msecs) {
  double scaled = std::nearbyint(value * MSecsPerDay);
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e17) {
    days = -DateDelta;  // before 0001-01-01: decodes to zeros
    msecs = 0;
    return;
  }
  auto total = static_cast<qint64>(scaled);
  qint64 magnitude = total < 0 ? -total : total;
  days = magnitude / kMSecsPerDay;
  msecs = magnitude % kMSecsPerDay;
  if (total < 0) days = -days;
}

TClock& ClockSlot() {
  static TClock clock;
  return clock;
}

TDateTime SystemNow() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  return EncodeDate(d.year(), d.month(), d.day()) +
         EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

namespace {

// Days before each month and in the whole year: [leap][month - 1], [leap][12].
constexpr int kDaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  int y = year - 1;
  qint64 days = qint64(y) * 365 + y / 4 - y / 100 + y / 400;
  days += kDaysBefore[IsLeapYear(year) ? 1 : 0][month - 1] + day;
  value = static_cast<double>(days - DateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime value = 0;
  if (!TryEncodeDate(year, month, day, value))
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  return value;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value) {
  if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 ||
      msec >= 1000)
    return false;
  value = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime value = 0;
  if (!TryEncodeTime(hour, min, sec, msec, value))
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
  return value;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  qint64 days = 0;
  qint64 msecs = 0;
  SplitTimeStamp(value, days, msecs);
  qint64 t = days + DateDelta;
  if (t <= 0 || t > 3652059) {  // outside 0001-01-01 .. 9999-12-31
    year = month = day = 0;
    return;
  }
  // Count 400-, 100-, 4- and 1-year periods from 0001-01-01.
  --t;
  qint64 y = 1;
  constexpr qint64 D1 = 365, D4 = D1 * 4 + 1, D100 = D4 * 25 - 1, D400 = D100 * 4 + 1;
  y += (t / D400) * 400;
  t %= D400;
  qint64 i = t / D100;
  qint64 d = t % D100;
  if (i == 4) {
    --i;
    d += D100;
  }
  y += i * 100;
  y += (d / D4) * 4;
  d %= D4;
  i = d / D1;
  d %= D1;
  if (i == 4) {
    --i;
    d += D1;
  }
  y += i;
  const int* before = kDaysBefore[IsLeapYear(int(y)) ? 1 : 0];
  int m = 1;
  while (d >= before[m]) ++m;
  year = int(y);
  month = m;
  day = int(d - before[m - 1]) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec) {
  qint64 days = 0;
  qint64 msecs = 0;
  SplitTimeStamp(value, days, msecs);
  hour = int(msecs / 3600000);
  min = int(msecs / 60000 % 60);
  sec = int(msecs / 1000 % 60);
  msec = int(msecs % 1000);
}

namespace {

// Reads 1..max digits at pos; false when there is none.
bool IsoDigits(const char* t, int n, int& pos, int max, int& value) {
  int count = 0;
  value = 0;
  while (pos < n && count < max && t[pos] >= '0' && t[pos] <= '9') {
    value = value * 10 + (t[pos] - '0');
    ++pos;
    ++count;
  }
  return count > 0;
}

bool IsoExpect(const char* t, int n, int& pos, char c) {
  if (pos < n && t[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// A zone after a time ("Z", "+03", "+03:00", "-0530", blanks before it allowed) is passed over:
// the value keeps the wall time it was written with, as the database's own tool shows it.
void SkipIsoZone(const char* t, int n, int& pos) {
  int p = pos;
  while (p < n && t[p] == ' ') ++p;
  if (p < n && t[p] == 'Z') {
    pos = p + 1;
    return;
  }
  if (p >= n || (t[p] != '+' && t[p] != '-')) return;
  ++p;
  int hours = 0, minutes = 0;
  if (!IsoDigits(t, n, p, 2, hours)) return;
  IsoExpect(t, n, p, ':');
  IsoDigits(t, n, p, 2, minutes);
  pos = p;
}

}  // namespace

bool TryParseIsoDateTime(const char* t, int n, TDateTime& value) {
  while (n > 0 && (t[n - 1] == ' ' || t[n - 1] == '\t')) --n;
  int pos = 0;
  while (pos < n && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
  TDateTime date = 0, time = 0;
  int a = 0, b = 0, c = 0;
  bool hasDate = false, hasTime = false;
  int start = pos;
  if (IsoDigits(t, n, pos, 4, a) && pos - start == 4 && IsoExpect(t, n, pos, '-')) {
    if (!IsoDigits(t, n, pos, 2, b) || !IsoExpect(t, n, pos, '-') || !IsoDigits(t, n, pos, 2, c))
      return false;
    if (!TryEncodeDate(a, b, c, date)) return false;
    hasDate = true;
    if (pos < n && !IsoExpect(t, n, pos, ' ') && !IsoExpect(t, n, pos, 'T')) return false;
  } else {
    pos = start;
  }
  if (pos < n) {
    int h = 0, m = 0, sec = 0, ms = 0;
    if (!IsoDigits(t, n, pos, 2, h) || !IsoExpect(t, n, pos, ':') || !IsoDigits(t, n, pos, 2, m))
      return false;
    if (IsoExpect(t, n, pos, ':')) {
      if (!IsoDigits(t, n, pos, 2, sec)) return false;
      if (IsoExpect(t, n, pos, '.')) {
        int digits = 0;
        while (pos < n && t[pos] >= '0' && t[pos] <= '9') {
          if (digits < 3) ms = ms * 10 + (t[pos] - '0');
          ++digits;
          ++pos;
        }
        if (digits == 0) return false;
        for (int i = digits; i < 3; ++i) ms *= 10;
      }
    }
    SkipIsoZone(t, n, pos);
    if (pos != n || !TryEncodeTime(h, m, sec, ms, time)) return false;
    hasTime = true;
  }
  if (!hasDate && !hasTime) return false;
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime ComposeDateTime(TDateTime day, TDateTime time) {
  return day < 0 ? day - time : day + time;
}

void SplitDateTime(TDateTime value, TDateTime& day, TDateTime& time) {
  day = std::trunc(value);
  time = std::fabs(value - day);
}

int DayOfWeek(TDateTime value) {
  qint64 days = 0;
  qint64 msecs = 0;
  SplitTimeStamp(value, days, msecs);
  // 0001-01-01 was a Monday.
  qint64 t = days + DateDelta;
  return int(((t % 7) + 7) % 7) + 1;
}

TDateTime Now() {
  const TClock& clock = ClockSlot();
  return clock ? clock() : SystemNow();
}

TDateTime Date() { return std::floor(Now()); }

TDateTime Time() {
  TDateTime now = Now();
  return now - std::floor(now);
}

void SetClock(TClock clock) { ClockSlot() = std::move(clock); }

}  // namespace quarnel

// ---- Date and time text (declared in formatting.h) ----

namespace quarnel {

namespace {

QString Padded(int value, int width) {
  if (value < 0) return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
  // Report columns format many dates: digits are written straight, without a format pass.
  char16_t digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  QString text(std::max(width, n), u'0');
  QChar* at = text.data() + text.size();
  for (int k = 0; k < n; ++k) *--at = QChar(digits[k]);
  return text;
}

bool StartsWithNoCase(const QString& format, int pos, QLatin1StringView what) {
  return format.mid(pos, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Formats `value` after the classic token rules; `nesting` stops formats that name themselves
// through the settings ("c" inside the short date format) from recursing without end.
void AppendFormatted(QString& out, const QString& format, TDateTime value,
                     const TFormatSettings& fs, int nesting) {
  if (nesting > 2) return;
  int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
  const int n = int(format.size());
  QChar lastToken;
  bool dayBeforeMonth = false;  // the last letter token was a day number (d or dd)
  int i = 0;
  while (i < n) {
    const QChar starter = format[i];
    QChar token = starter.toUpper();
    if (starter.unicode() < 128 && token.isLetter()) {
      if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
      lastToken = token;
    }
    int count = 1;
    auto takeRun = [&] {
      while (i + count < n && format[i + count].toUpper() == starter.toUpper()) ++count;
    };
    const bool wasDayNumber = dayBeforeMonth;
    if (starter.unicode() < 128 && token.isLetter()) dayBeforeMonth = false;
    switch (token.unicode()) {
      case 'Y':
        takeRun();
        if (count <= 2)
          out += Padded(year % 100, 2);
        else
          out += Padded(year, 4);
        break;
      case 'M':
        takeRun();
        if (count == 1)
          out += QString::number(month);
        else if (count == 2)
          out += Padded(month, 2);
        else if (month >= 1 && count == 3)
          out += fs.ShortMonthNames[month - 1];
        else if (month >= 1)
          out += (wasDayNumber && !fs.GenitiveMonthNames[month - 1].isEmpty()
                      ? fs.GenitiveMonthNames
                      : fs.LongMonthNames)[month - 1];
        break;
      case 'D':
        takeRun();
        switch (count) {
          case 1:
            out += QString::number(day);
            dayBeforeMonth = true;
            break;
          case 2:
            out += Padded(day, 2);
            dayBeforeMonth = true;
            break;
          case 3:
            out += fs.ShortDayNames[DayOfWeek(value) - 1];
            break;
          case 4:
            out += fs.LongDayNames[DayOfWeek(value) - 1];
            break;
          case 5:
            AppendFormatted(out, fs.ShortDateFormat, value, fs, nesting + 1);
            break;
          default:
            AppendFormatted(out, fs.LongDateFormat, value, fs, nesting + 1);
            break;
        }
        break;
      case 'H': {
        takeRun();
        // A 12-hour clock when an am/pm marker follows somewhere outside quotes.
        bool twelve = false;
        QChar quote;
        for (int p = i + count; p < n && !twelve; ++p) {
          const QChar c = format[p];
          if (!quote.isNull()) {
            if (c == quote) quote = QChar();
          } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
          } else if (StartsWithNoCase(format, p, QLatin1StringView("am/pm")) ||
                     StartsWithNoCase(format, p, QLatin1StringView("a/p")) ||
                     StartsWithNoCase(format, p, QLatin1StringView("ampm"))) {
            twelve = true;
          }
        }
        int h = hour;
        if (twelve) {
          if (h == 0)
            h = 12;
          else if (h > 12)
            h -= 12;
        }
        out += count == 1 ? QString::number(h) : Padded(h, 2);
        break;
      }
      case 'N':
        takeRun();
        out += count == 1 ? QString::number(min) : Padded(min, 2);
        break;
      case 'S':
        takeRun();
        out += count == 1 ? QString::number(sec) : Padded(sec, 2);
        break;
      case 'Z':
        takeRun();
        out += count <= 2 ? QString::number(msec) : Padded(msec, 3);
        break;
      case 'T':
        takeRun();
        AppendFormatted(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs,
                        nesting + 1);
        break;
      case 'C': {
        takeRun();
        AppendFormatted(out, fs.ShortDateFormat, value, fs, nesting + 1);
        if (hour != 0 || min != 0 || sec != 0) {
          out += QLatin1Char(' ');
          AppendFormatted(out, fs.LongTimeFormat, value, fs, nesting + 1);
        }
        break;
      }
      case 'A':
        if (StartsWithNoCase(format, i, QLatin1StringView("am/pm"))) {
          out += format.mid(hour >= 12 ? i + 3 : i, 2);
          count = 5;
        } else if (StartsWithNoCase(format, i, QLatin1StringView("a/p"))) {
          out += format[hour >= 12 ? i + 2 : i];
          count = 3;
        } else if (StartsWithNoCase(format, i, QLatin1StringView("ampm"))) {
          out += hour >= 12 ? fs.TimePMString : fs.TimeAMString;
          count = 4;
        } else if (StartsWithNoCase(format, i, QLatin1StringView("aaaa"))) {
          out += fs.LongDayNames[DayOfWeek(value) - 1];
          count = 4;
        } else if (StartsWithNoCase(format, i, QLatin1StringView("aaa"))) {
          out += fs.ShortDayNames[DayOfWeek(value) - 1];
          count = 3;
        } else {
          out += starter;
        }
        break;
      case '/':
        out += fs.DateSeparator;
        break;
      case ':':
        out += fs.TimeSeparator;
        break;
      case '\'':
      case '"': {
        int end = i + 1;
        while (end < n && format[end] != starter) ++end;
        out += format.mid(i + 1, end - i - 1);
        count = std::min(end, n - 1) - i + 1;
        break;
      }
      default:
        out += starter;
        break;
    }
    i += count;
  }
}

// Reads the classic day/month/year order from the first of d, m, y in the short date format.
enum class DateOrder { MDY, DMY, YMD };

DateOrder GetDateOrder(const QString& format) {
  for (QChar c : format) {
    switch (c.toUpper().unicode()) {
      case 'D':
        return DateOrder::DMY;
      case 'M':
        return DateOrder::MDY;
      case 'Y':
        return DateOrder::YMD;
      default:
        break;
    }
  }
  return DateOrder::MDY;
}

class Scanner {
 public:
  explicit Scanner(const QString& text) : s_(text) {}

  bool AtEnd() const { return pos_ >= s_.size(); }
  void SkipBlanks() {
    while (pos_ < s_.size() && s_[pos_] == QLatin1Char(' ')) ++pos_;
  }
  // Up to the classic limit: digits stop being taken once the number reaches 1000.
  bool Number(int& value, int& length) {
    SkipBlanks();
    qsizetype i = pos_;
    int n = 0;
    while (i < s_.size() && s_[i] >= QLatin1Char('0') && s_[i] <= QLatin1Char('9') && n < 1000) {
      n = n * 10 + (s_[i].unicode() - '0');
      ++i;
    }
    if (i == pos_) return false;
    length = int(i - pos_);
    pos_ = i;
    value = n;
    return true;
  }
  bool Char(QChar c) {
    SkipBlanks();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool Text(const QString& symbol) {
    if (symbol.isEmpty()) return false;
    SkipBlanks();
    if (s_.mid(pos_, symbol.size()).compare(symbol, Qt::CaseInsensitive) == 0) {
      pos_ += symbol.size();
      return true;
    }
    return false;
  }
  qsizetype Pos() const { return pos_; }
  void SetPos(qsizetype pos) { pos_ = pos; }

 private:
  const QString& s_;
  qsizetype pos_ = 0;
};

bool ScanDate(Scanner& sc, TDateTime& value, const TFormatSettings& fs) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  if (!(sc.Number(n1, l1) && sc.Char(fs.DateSeparator) && sc.Number(n2, l2))) return false;
  const DateOrder order = GetDateOrder(fs.ShortDateFormat);
  int y = 0, m = 0, d = 0;
  if (sc.Char(fs.DateSeparator)) {
    if (!sc.Number(n3, l3)) return false;
    int yearLength = l3;
    switch (order) {
      case DateOrder::MDY:
        y = n3;
        m = n1;
        d = n2;
        break;
      case DateOrder::DMY:
        y = n3;
        m = n2;
        d = n1;
        break;
      case DateOrder::YMD:
        y = n1;
        m = n2;
        d = n3;
        yearLength = l1;
        break;
    }
    if (yearLength <= 2) {
      int currentYear = 0, cm = 0, cd = 0;
      DecodeDate(Date(), currentYear, cm, cd);
      const int centuryBase = currentYear - fs.TwoDigitYearCenturyWindow;
      y += centuryBase / 100 * 100;
      if (fs.TwoDigitYearCenturyWindow > 0 && y < centuryBase) y += 100;
    }
  } else {
    int cm = 0, cd = 0;
    DecodeDate(Date(), y, cm, cd);
    if (order == DateOrder::DMY) {
      d = n1;
      m = n2;
    } else {
      m = n1;
      d = n2;
    }
  }
  sc.SkipBlanks();
  return TryEncodeDate(y, m, d, value);
}

bool ScanTime(Scanner& sc, TDateTime& value, const TFormatSettings& fs) {
  int baseHour = -1;
  if (sc.Text(fs.TimeAMString) || sc.Text(QStringLiteral("AM")))
    baseHour = 0;
  else if (sc.Text(fs.TimePMString) || sc.Text(QStringLiteral("PM")))
    baseHour = 12;
  if (baseHour >= 0) sc.SkipBlanks();
  int hour = 0, min = 0, sec = 0, msec = 0, length = 0;
  if (!sc.Number(hour, length)) return false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(min, length)) return false;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(sec, length)) return false;
      if (sc.Char(fs.DecimalSeparator) && !sc.Number(msec, length)) return false;
    }
  }
  if (baseHour < 0) {
    if (sc.Text(fs.TimeAMString) || sc.Text(QStringLiteral("AM")))
      baseHour = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text(QStringLiteral("PM")))
      baseHour = 12;
  }
  if (baseHour >= 0) {
    if (hour == 0 || hour > 12) return false;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  sc.SkipBlanks();
  return TryEncodeTime(hour, min, sec, msec, value);
}

[[noreturn]] void ConvertError(const char* pattern, const QString& text) {
  throw EConvertError(QString::fromLatin1(pattern).arg(text));
}

}  // namespace

namespace {

// Data sets turn every date field into text through the short date format; the common
// "dd.mm.yyyy" form is written directly instead of being interpreted token by token.
bool FastShortDate(const QString& format, TDateTime value, const TFormatSettings& fs,
                   QString& out) {
  const bool named = format == QLatin1String("ddddd") || format == QLatin1String("c");
  // "c" adds the time in the long time format; only the plain "h:mm:ss" is written directly.
  int hour = 0, min = 0, sec = 0, msec = 0;
  // The forms are mostly written in lower case: an exact match spares the folding compare.
  const auto is = [](const QString& text, QLatin1StringView form) {
    return text == form || text.compare(form, Qt::CaseInsensitive) == 0;
  };
  if (format == QLatin1String("c") && value != std::floor(value)) {
    if (!is(fs.LongTimeFormat, QLatin1StringView("h:mm:ss")) &&
        !is(fs.LongTimeFormat, QLatin1StringView("h:nn:ss")))
      return false;
    DecodeTime(value, hour, min, sec, msec);
  }
  const QString& pattern = named ? fs.ShortDateFormat : format;
  if (!is(pattern, QLatin1StringView("dd.mm.yyyy"))) return false;
  int year = 0, month = 0, day = 0;
  DecodeDate(value, year, month, day);
  if (year < 1 || year > 9999) return false;
  // One allocation for the whole text: date, then the time when it is not midnight.
  char16_t buf[20];
  int n = 0;
  const auto two = [&](int v) {
    buf[n++] = static_cast<char16_t>('0' + v / 10);
    buf[n++] = static_cast<char16_t>('0' + v % 10);
  };
  two(day);
  buf[n++] = u'.';
  two(month);
  buf[n++] = u'.';
  two(year / 100);
  two(year % 100);
  if (hour != 0 || min != 0 || sec != 0) {
    buf[n++] = u' ';
    if (hour >= 10) buf[n++] = static_cast<char16_t>('0' + hour / 10);
    buf[n++] = static_cast<char16_t>('0' + hour % 10);
    for (int part : {min, sec}) {
      buf[n++] = fs.TimeSeparator.unicode();
      two(part);
    }
  }
  out = QString(reinterpret_cast<const QChar*>(buf), n);
  return true;
}

}  // namespace

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& fs) {
  QString out;
  if (FastShortDate(format, value, fs, out)) return out;
  AppendFormatted(out, format.isEmpty() ? QStringLiteral("c") : format, value, fs, 0);
  return out;
}

QString FormatDateTime(const QString& format, TDateTime value) {
  return FormatDateTime(format, value, DefaultFormatSettings());
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(QStringLiteral("c"), value, fs);
}

QString DateTimeToStr(TDateTime value) { return DateTimeToStr(value, DefaultFormatSettings()); }

QString DateToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(QStringLiteral("ddddd"), value, fs);
}

QString DateToStr(TDateTime value) { return DateToStr(value, DefaultFormatSettings()); }

QString TimeToStr(TDateTime value, const TFormatSettings& fs) {
  return FormatDateTime(QStringLiteral("tt"), value, fs);
}

QString TimeToStr(TDateTime value) { return TimeToStr(value, DefaultFormatSettings()); }

bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(text);
  return ScanDate(sc, value, fs) && sc.AtEnd();
}

bool TryStrToDate(const QString& text, TDateTime& value) {
  return TryStrToDate(text, value, DefaultFormatSettings());
}

TDateTime StrToDate(const QString& text, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToDate(text, value, fs)) ConvertError("'%1' is not a valid date", text);
  return value;
}

TDateTime StrToDate(const QString& text) { return StrToDate(text, DefaultFormatSettings()); }

bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(text);
  return ScanTime(sc, value, fs) && sc.AtEnd();
}

bool TryStrToTime(const QString& text, TDateTime& value) {
  return TryStrToTime(text, value, DefaultFormatSettings());
}

TDateTime StrToTime(const QString& text, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToTime(text, value, fs)) ConvertError("'%1' is not a valid time", text);
  return value;
}

TDateTime StrToTime(const QString& text) { return StrToTime(text, DefaultFormatSettings()); }

bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& fs) {
  Scanner sc(text);
  TDateTime date = 0;
  TDateTime time = 0;
  if (ScanDate(sc, date, fs) && (sc.AtEnd() || (ScanTime(sc, time, fs) && sc.AtEnd()))) {
    value = ComposeDateTime(date, time);
    return true;
  }
  sc.SetPos(0);
  return ScanTime(sc, value, fs) && sc.AtEnd();
}

bool TryStrToDateTime(const QString& text, TDateTime& value) {
  return TryStrToDateTime(text, value, DefaultFormatSettings());
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs) {
  TDateTime value = 0;
  if (!TryStrToDateTime(text, value, fs)) ConvertError("'%1' is not a valid date and time", text);
  return value;
}

TDateTime StrToDateTime(const QString& text) {
  return StrToDateTime(text, DefaultFormatSettings());
}

}  // namespace quarnel
