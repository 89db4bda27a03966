#include "report_export/spreadsheet/typed_cell.h"

#include <QRegularExpression>
#include <QVarLengthArray>
#include <charconv>
#include <system_error>

namespace quarnel {

namespace {

// Beyond 15 significant digits a double no longer holds the digits the text shows.
constexpr int kMaxDigits = 15;

bool IsGroupSeparator(QChar ch, const TFormatSettings& fs) {
  return ch == fs.ThousandSeparator || ch == QChar(0x00A0) || ch == QLatin1Char(' ') ||
         ch == QChar(0x202F);
}

// A literal character of a number-format code.
QString Literal(QChar ch) {
  if (ch == QLatin1Char('.') || ch == QLatin1Char(':') || ch == QLatin1Char('-') ||
      ch == QLatin1Char(' '))
    return QString(ch);
  return QStringLiteral("\\") + ch;
}

// A whole number without groups or leading zeros, at most 15 digits (a list's ids and counts):
// its digits make the value exactly, the value a reading of them gives.
std::optional<TjqTypedCell> WholeNumberCell(const QString& text) {
  const qsizetype n = text.size();
  const bool negative = n > 0 && text[0] == QLatin1Char('-');
  const qsizetype first = negative ? 1 : 0;
  if (n - first < 1 || n - first > kMaxDigits) return std::nullopt;
  if (text[first] == QLatin1Char('0') && n - first > 1) return std::nullopt;
  qint64 value = 0;
  for (qsizetype i = first; i < n; ++i) {
    const char16_t u = text[i].unicode();
    if (u < '0' || u > '9') return std::nullopt;
    value = value * 10 + (u - '0');
  }
  TjqTypedCell cell;
  cell.Value = negative ? -double(value) : double(value);
  cell.NumberFormat = QStringLiteral("0");
  return cell;
}

std::optional<TjqTypedCell> NumberCell(const QString& text, const TFormatSettings& fs) {
  if (auto whole = WholeNumberCell(text)) return whole;
  int i = 0;
  const int n = static_cast<int>(text.size());
  const bool negative = i < n && text[i] == QLatin1Char('-');
  if (negative) ++i;
  // The integer digits without group separators, and the digits of each group: a cell of a
  // long list is read without a list or a copy.
  QVarLengthArray<char, 32> digits;
  int groups = 1, firstGroup = 0, group = 0;
  bool groupsOfThree = true;  // every group after the first
  for (; i < n; ++i) {
    const QChar ch = text[i];
    if (ch.unicode() >= '0' && ch.unicode() <= '9') {
      digits.append(char(ch.unicode()));
      ++group;
    } else if (IsGroupSeparator(ch, fs) && group > 0) {
      if (groups == 1)
        firstGroup = group;
      else if (group != 3)
        groupsOfThree = false;
      ++groups;
      group = 0;
    } else {
      break;
    }
  }
  if (digits.isEmpty()) return std::nullopt;
  const bool grouped = groups > 1;
  if (grouped && (firstGroup > 3 || !groupsOfThree || group != 3)) return std::nullopt;
  int decimals = 0;
  if (i < n && text[i] == fs.DecimalSeparator) {
    for (++i; i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9'; ++i) ++decimals;
    if (decimals == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  int significant = static_cast<int>(digits.size()) + decimals;
  for (int k = 0; k + 1 < digits.size() && digits[k] == '0'; ++k) --significant;
  if (significant > kMaxDigits) return std::nullopt;

  // What was read is a sign, digits and a point: at most 15 digits besides leading zeros, so
  // any correctly rounded reading gives the one nearest double, and the cheap one serves.
  char plain[2 * kMaxDigits + 4];
  qsizetype length = 0;
  if (negative) plain[length++] = '-';
  qsizetype first = 0;
  while (first + 1 < digits.size() && digits[first] == '0') ++first;
  for (qsizetype k = first; k < digits.size(); ++k) plain[length++] = digits[k];
  if (decimals > 0) {
    plain[length++] = '.';
    for (qsizetype k = n - decimals; k < n; ++k) plain[length++] = char(text[k].unicode());
  }
  TjqTypedCell cell;
  const auto read = std::from_chars(plain, plain + length, cell.Value);
  if (read.ec != std::errc() || read.ptr != plain + length) return std::nullopt;
  // Leading zeros of a code ("007") are shown by as many digit places.
  if (grouped)
    cell.NumberFormat = QStringLiteral("#,##0");
  else if (digits.size() > 1 && digits[0] == '0')
    cell.NumberFormat = QString(digits.size(), QLatin1Char('0'));
  else
    cell.NumberFormat = QStringLiteral("0");
  if (decimals > 0) cell.NumberFormat += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
  return cell;
}

// The order of day, month and year in the short date format ("dmy" for dd.mm.yyyy).
QString DateOrder(const TFormatSettings& fs) {
  QString order;
  for (QChar ch : fs.ShortDateFormat.toLower()) {
    if ((ch == QLatin1Char('d') || ch == QLatin1Char('m') || ch == QLatin1Char('y')) &&
        !order.contains(ch))
      order += ch;
  }
  return order.size() == 3 ? order : QStringLiteral("dmy");
}

std::optional<TjqTypedCell> DateTimeCell(const QString& text, const TFormatSettings& fs) {
  const QString ds = QRegularExpression::escape(QString(fs.DateSeparator));
  const QString ts = QRegularExpression::escape(QString(fs.TimeSeparator));
  static thread_local QHash<QString, QRegularExpression> cache;
  const QString key = ds + ts;
  auto it = cache.find(key);
  if (it == cache.end()) {
    it = cache.insert(
        key, QRegularExpression(QStringLiteral("^(?:(\\d{1,4})%1(\\d{1,2})%1(\\d{1,4}))?"
                                               "( ?)(?:(\\d{1,2})%2(\\d{2})(?:%2(\\d{2}))?)?$")
                                    .arg(ds, ts)));
  }
  const QRegularExpressionMatch m = it->match(text);
  if (!m.hasMatch()) return std::nullopt;
  const bool hasDate = !m.captured(1).isEmpty();
  const bool hasTime = !m.captured(5).isEmpty();
  if (!hasDate && !hasTime) return std::nullopt;
  if (hasDate && hasTime && m.captured(4).isEmpty()) return std::nullopt;
  if (!(hasDate && hasTime) && !m.captured(4).isEmpty()) return std::nullopt;

  TjqTypedCell cell;
  cell.IsDateTime = true;
  TDateTime value = 0;
  if (!(hasDate ? TryStrToDateTime(text, value, fs) : TryStrToTime(text, value, fs)))
    return std::nullopt;
  cell.Value = value;
  QString format;
  if (hasDate) {
    const QString order = DateOrder(fs);
    for (int k = 0; k < 3; ++k) {
      const int length = static_cast<int>(m.captured(k + 1).size());
      const QChar part = order[k];
      if (part == QLatin1Char('y')) {
        if (length != 2 && length != 4) return std::nullopt;
        format += QString(length, QLatin1Char('y'));
      } else {
        if (length > 2) return std::nullopt;
        format += QString(length, part);
      }
      if (k < 2) format += Literal(fs.DateSeparator);
    }
  }
  if (hasTime) {
    if (hasDate) format += QLatin1Char(' ');
    format += m.captured(5).size() == 2 ? QStringLiteral("hh") : QStringLiteral("h");
    format += Literal(fs.TimeSeparator) + QStringLiteral("mm");
    if (!m.captured(7).isEmpty()) format += Literal(fs.TimeSeparator) + QStringLiteral("ss");
  }
  cell.NumberFormat = format;
  return cell;
}

}  // namespace

std::optional<TjqTypedCell> jqTypedCell(const QString& shownText, const TFormatSettings& fs) {
  const QString text = shownText.trimmed();
  if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return std::nullopt;
  if (auto number = NumberCell(text, fs)) return number;
  return DateTimeCell(text, fs);
}

std::optional<TjqTypedCell> jqTypedNumberCell(const QString& shownText, const TFormatSettings& fs) {
  const QString text = shownText.trimmed();
  if (text.isEmpty() || text.contains(QLatin1Char('\n'))) return std::nullopt;
  return NumberCell(text, fs);
}

}  // namespace quarnel
