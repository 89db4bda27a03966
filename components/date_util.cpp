#include "components/date_util.h"

#include <cmath>

#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"

namespace quarnel {

bool FourDigitYearFormat = false;

namespace {

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kBlank = -1;

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// One field of the positional pass: the characters of the text under the run of letter in the
// format, blanks left out.
int ExtractField(const QString& format, const QString& text, QChar letter, int run,
                 int defaultValue) {
  if (text.size() > format.size()) return defaultValue;
  const QString upper = format.toUpper();
  const int start = upper.indexOf(QString(run, letter.toUpper()));
  if (start < 0) return defaultValue;
  const int end = std::min(upper.size(), text.size());
  QString taken;
  for (int i = start; i < end && upper[i] == letter.toUpper() && taken.size() < 20; ++i) {
    if (text[i] != QLatin1Char(' ')) taken += text[i];
  }
  if (taken.isEmpty()) return kBlank;
  if (run > 1) {
    const int month = MonthByName(taken, int(taken.size()));
    return month == 0 ? kBlank : month;
  }
  bool ok = false;
  const int value = taken.toInt(&ok, 10);
  return ok ? value : kBlank;
}

// The free scan over a text: numbers separated by the locale's date separator.
class TDateScanner {
 public:
  TDateScanner(const QString& text, const TFormatSettings& fs) : text_(text), fs_(fs) {}

  bool Scan(TDatePartOrder order, int& year, int& month, int& day) {
    if (fs_.ShortDateFormat.startsWith(QLatin1Char('g'))) {
      while (pos_ < text_.size() && !IsDigit(text_[pos_])) ++pos_;
    }
    int n1 = 0;
    int n2 = 0;
    int n3 = 0;
    if (!Number(n1) || !Separator() || !Number(n2)) return false;
    if (Separator()) {
      if (!Number(n3)) return false;
      switch (order) {
        case dpMDY:
          month = n1, day = n2, year = n3;
          break;
        case dpDMY:
          day = n1, month = n2, year = n3;
          break;
        case dpYMD:
          year = n1, month = n2, day = n3;
          break;
      }
      year = WidenYear(year);
    } else {
      year = ThisYear();
      if (order == dpDMY) {
        day = n1, month = n2;
      } else {
        month = n1, day = n2;
      }
    }
    Separator();
    SkipBlanks();
    if (fs_.FarEastLocale && fs_.ShortDateFormat.toUpper().contains(QStringLiteral("DDD"))) {
      FarEastTail();
    }
    return DatePartsValid(year, month, day) && pos_ >= text_.size();
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == QLatin1Char(' ')) ++pos_;
  }
  bool Number(int& value) {
    SkipBlanks();
    const int start = pos_;
    value = 0;
    while (pos_ < text_.size() && IsDigit(text_[pos_]) && value < 1000) {
      value = value * 10 + text_[pos_].digitValue();
      ++pos_;
    }
    return pos_ > start;
  }
  bool Separator() {
    SkipBlanks();
    if (pos_ < text_.size() && text_[pos_] == fs_.DateSeparator) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A weekday name and a time may follow the date in Far-East formats.
  void FarEastTail() {
    const bool timeFirstDigit = !fs_.ShortTimeFormat.isEmpty() && IsDigit(fs_.ShortTimeFormat[0]);
    if (timeFirstDigit) {
      while (pos_ < text_.size() && !IsDigit(text_[pos_])) ++pos_;
      return;
    }
    auto marker = [&](const QString& m) {
      return !m.isEmpty() && text_.mid(pos_, m.size()).compare(m, Qt::CaseInsensitive) == 0;
    };
    do {
      while (pos_ < text_.size() && text_[pos_] != QLatin1Char(' ')) ++pos_;
      SkipBlanks();
    } while (pos_ < text_.size() && !marker(fs_.TimeAMString) && !marker(fs_.TimePMString));
  }

  const QString& text_;
  const TFormatSettings& fs_;
  int pos_ = 0;
};

}  // namespace

void InitDateUtil() {
  FourDigitYearFormat =
      DefaultFormatSettings().ShortDateFormat.toUpper().contains(QStringLiteral("YYYY"));
}

bool YearIsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int MonthDayCount(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return kMonthDays[month - 1] + (month == 2 && YearIsLeap(year) ? 1 : 0);
}

bool DatePartsValid(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= MonthDayCount(year, month);
}

bool DateValueValid(TDateTime value) {
  if (!std::isfinite(value) || std::fabs(value) > 1e7) return false;
  try {
    int y = 0, m = 0, d = 0;
    DecodeDate(value, y, m, d);
    return DatePartsValid(y, m, d);
  } catch (const std::exception&) {
    return false;
  }
}

int ThisYear() {
  int y = 0, m = 0, d = 0;
  DecodeDate(Date(), y, m, d);
  return y;
}

TDatePartOrder DatePartOrder(const QString& dateFormat) {
  for (QChar c : dateFormat) {
    switch (c.toUpper().unicode()) {
      case 'D':
        return dpDMY;
      case 'M':
        return dpMDY;
      case 'Y':
      case 'E':
        return dpYMD;
      default:
        break;
    }
  }
  return dpDMY;
}

int WidenYear(int year) {
  if (year >= 100) return year;
  const int current = ThisYear();
  const int window = CenturyWindowYears;
  year += (current - window) / 100 * 100;
  if (window > 0 && current - window > year) year += 100;
  return year;
}

int MonthByName(const QString& text, int n) {
  if (text.isEmpty() || n <= 0) return 0;
  const TFormatSettings& fs = DefaultFormatSettings();
  const QString wanted = text.left(n);
  for (int month = 1; month <= 12; ++month) {
    const QString& name = fs.LongMonthNames[size_t(month - 1)];
    if (name.isEmpty()) continue;
    if (name.left(n).compare(wanted, Qt::CaseInsensitive) == 0) return month;
  }
  return 0;
}

bool TryDateFromText(const QString& format, const QString& text, TDateTime& date) {
  if (text.isEmpty()) {
    date = EmptyDate;
    return true;
  }
  int month = ExtractField(format, text, QLatin1Char('m'), 3, 0);
  if (month == 0) month = ExtractField(format, text, QLatin1Char('m'), 1, 0);
  int day = ExtractField(format, text, QLatin1Char('d'), 1, 1);
  int year = ExtractField(format, text, QLatin1Char('y'), 1, ThisYear());
  // A year whose positions are all blank is no year: the free scan decides.
  const bool positional = year != kBlank && DatePartsValid(year = WidenYear(year), month, day);
  if (!positional) {
    TDateScanner scanner(text, DefaultFormatSettings());
    if (!scanner.Scan(DatePartOrder(format), year, month, day)) return false;
  }
  return TryEncodeDate(year, month, day, date);
}

TDateTime DateFromText(const QString& format, const QString& text) {
  TDateTime date = EmptyDate;
  if (!TryDateFromText(format, text, date)) {
    throw EConvertError(QStringLiteral("''%1'' is not a valid date").arg(text));
  }
  return date;
}

TDateTime DateFromTextOr(const QString& format, const QString& text, TDateTime defaultDate) {
  TDateTime date = EmptyDate;
  if (TryDateFromText(format, text, date)) return date;
  return std::trunc(defaultDate);
}

QString StandardDateFormat(bool fourDigitYear) {
  switch (DatePartOrder(DefaultFormatSettings().ShortDateFormat)) {
    case dpMDY:
      return fourDigitYear ? QStringLiteral("MM/DD/YYYY") : QStringLiteral("MM/DD/YY");
    case dpYMD:
      return fourDigitYear ? QStringLiteral("YYYY/MM/DD") : QStringLiteral("YY/MM/DD");
    case dpDMY:
      break;
  }
  return fourDigitYear ? QStringLiteral("DD/MM/YYYY") : QStringLiteral("DD/MM/YY");
}

QString StandardDateMask(QChar blanks, bool fourDigitYear) {
  QString mask;
  if (!fourDigitYear) {
    mask = QStringLiteral("!99/99/99;1;");
  } else if (DatePartOrder(DefaultFormatSettings().ShortDateFormat) == dpYMD) {
    mask = QStringLiteral("!9999/99/99;1;");
  } else {
    mask = QStringLiteral("!99/99/9999;1;");
  }
  return mask + blanks;
}

}  // namespace quarnel
