#include "platform/rtl/sysutils.h"

#include <algorithm>
#include <limits>

#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

bool IsPathDelimiter(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// Index (0-based) of the last path delimiter, or -1.
qsizetype LastPathDelimiter(const QString& fileName) {
  for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
    if (IsPathDelimiter(fileName[i])) return i;
  }
  return -1;
}

// Index (0-based) of the point starting the extension, or -1.
qsizetype ExtensionPoint(const QString& fileName) {
  for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
    if (fileName[i] == QLatin1Char('.')) return i;
    if (IsPathDelimiter(fileName[i])) break;
  }
  return -1;
}

// The classic Val for integers of `bits` bits (32 or 64). The magnitude is gathered unsigned;
// decimal numbers must fit the signed range, hexadecimal ones the unsigned range and wrap.
bool ValInteger(const QString& s, int bits, qint64& result) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && s[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
    negative = s[i] == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < n && (s[i] == QLatin1Char('$') || s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'))) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == QLatin1Char('0') &&
             (s[i + 1] == QLatin1Char('x') || s[i + 1] == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  const quint64 unsignedMax = bits == 64 ? std::numeric_limits<quint64>::max()
                                         : quint64(std::numeric_limits<quint32>::max());
  const quint64 signedMax = unsignedMax >> 1;
  quint64 value = 0;
  for (; i < n; ++i) {
    const ushort c = s[i].unicode();
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    const quint64 base = hex ? 16 : 10;
    if (value > (unsignedMax - digit) / base) return false;
    value = value * base + digit;
  }
  if (!hex) {
    // The negative range reaches one further than the positive one.
    if (value > signedMax + (negative ? 1 : 0)) return false;
  }
  if (bits == 32) {
    const qint32 v = static_cast<qint32>(static_cast<quint32>(value));
    result = negative ? static_cast<qint32>(0u - static_cast<quint32>(v)) : v;
  } else {
    result = negative ? static_cast<qint64>(0ull - value) : static_cast<qint64>(value);
  }
  return true;
}

[[noreturn]] void InvalidInteger(const QString& s) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
}

// value is untouched on failure.
template <class T>
bool TryVal(const QString& s, T& value) {
  qint64 v = 0;
  if (!ValInteger(s, sizeof(T) * 8, v)) return false;
  value = static_cast<T>(v);
  return true;
}

template <class T>
T ValOrRaise(const QString& s) {
  T value{};
  if (!TryVal(s, value)) InvalidInteger(s);
  return value;
}

template <class T>
T ValOrDefault(const QString& s, T defaultValue) {
  T value{};
  return TryVal(s, value) ? value : defaultValue;
}

QString ToHex(quint64 value, int digits) {
  QString hex = QString::number(value, 16).toUpper();
  if (hex.size() < digits) hex.prepend(QString(digits - hex.size(), QLatin1Char('0')));
  return hex;
}

// Collation of the user's locale. Each character has a primary weight (script group, then
// letter), a secondary weight (diacritics: ё against е) and a case; hyphens and apostrophes
// carry no primary weight and only break ties, as in the platform's word sort.
struct Weight {
  quint32 primary = 0;  // 0: ignorable
  quint32 secondary = 0;
  bool upper = false;
};

constexpr quint32 kGroupShift = 24;
enum Group : quint32 { kSymbol = 1, kDigit = 2, kLatin = 3, kCyrillic = 4, kOtherLetter = 5 };

Weight CharWeight(QChar c) {
  Weight w;
  const char16_t u = c.unicode();
  if (u < 0x80) {  // the common case, without the Unicode tables
    if (u == u'-' || u == u'\'') return w;
    if (u >= '0' && u <= '9') {
      w.primary = (kDigit << kGroupShift) | (u - '0');
    } else if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') {
      w.primary = (kLatin << kGroupShift) | (u | 0x20);
      w.upper = u < 'a';
    } else {
      w.primary = (kSymbol << kGroupShift) | u;
    }
    return w;
  }
  if (u == u'-' || u == u'\'' || u == u'\u2019' || u == u'\u00AD') return w;
  if (c.isDigit()) {
    w.primary = (kDigit << kGroupShift) | static_cast<quint32>(c.digitValue());
    return w;
  }
  if (!c.isLetter()) {
    w.primary = (kSymbol << kGroupShift) | u;
    return w;
  }
  w.upper = c.isUpper();
  QChar base = c.toLower();
  if (base == QChar(u'\u0451')) {  // ё sorts as е with a diacritic
    w.primary = (kCyrillic << kGroupShift) | 0x0435;
    w.secondary = 1;
    return w;
  }
  // Accented Latin letters sort with their base letter; Cyrillic й stays a letter of its own.
  if (base.unicode() >= 0x80 && base.unicode() < 0x250 &&
      base.decompositionTag() == QChar::Canonical) {
    const QString d = base.decomposition();
    if (d.size() >= 2 && d[0].isLetter()) {
      w.secondary = d[1].unicode();
      base = d[0];
    }
  }
  const char16_t b = base.unicode();
  Group group = kOtherLetter;
  if (b < 0x250) {
    group = kLatin;
  } else if (b >= 0x400 && b < 0x530) {
    group = kCyrillic;
  }
  w.primary = (group << kGroupShift) | b;
  return w;
}

int Sign(qint64 v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

int CollateCompare(const QString& a, const QString& b, bool caseSensitive) {
  // Primary level.
  qsizetype i = 0, j = 0;
  int secondary = 0;
  int caseDiff = 0;
  for (;;) {
    Weight wa, wb;
    while (i < a.size() && (wa = CharWeight(a[i])).primary == 0) ++i;
    while (j < b.size() && (wb = CharWeight(b[j])).primary == 0) ++j;
    const bool endA = i >= a.size();
    const bool endB = j >= b.size();
    if (endA || endB) {
      if (endA != endB) return endA ? -1 : 1;
      break;
    }
    if (wa.primary != wb.primary) return wa.primary < wb.primary ? -1 : 1;
    if (secondary == 0 && wa.secondary != wb.secondary)
      secondary = wa.secondary < wb.secondary ? -1 : 1;
    if (caseDiff == 0 && wa.upper != wb.upper) caseDiff = wa.upper ? 1 : -1;
    ++i;
    ++j;
  }
  if (secondary != 0) return secondary;
  if (caseSensitive && caseDiff != 0) return caseDiff;
  // Ties: more ignorable characters sort later ("coop" before "co-op"), then the texts
  // ordinally (case folded unless asked), so that only equal texts compare equal.
  // The primary sequences match in length here, so the longer text has more ignorables.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return Sign(a.compare(b, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive));
}

}  // namespace

QString Copy(const QString& s, int index, int count) {
  qint64 start = index < 1 ? 0 : qint64(index) - 1;
  if (start >= s.size() || count <= 0) return QString();
  return s.mid(start, std::min<qint64>(count, s.size() - start));
}

int Pos(const QString& substr, const QString& s) { return PosEx(substr, s, 1); }

int PosEx(const QString& substr, const QString& s, int offset) {
  if (substr.isEmpty() || offset < 1 || offset > s.size()) return 0;
  return static_cast<int>(s.indexOf(substr, offset - 1)) + 1;
}

void Delete(QString& s, int index, int count) {
  if (index < 1 || index > s.size() || count <= 0) return;
  s.remove(index - 1, std::min<qint64>(count, s.size() - index + 1));
}

void Insert(const QString& source, QString& s, int index) {
  qint64 at = std::clamp<qint64>(qint64(index) - 1, 0, s.size());
  s.insert(at, source);
}

QString Trim(const QString& s) {
  qsizetype l = 0, r = s.size();
  while (l < r && s[l].unicode() <= ' ') ++l;
  while (r > l && s[r - 1].unicode() <= ' ') --r;
  return s.mid(l, r - l);
}

QString TrimLeft(const QString& s) {
  qsizetype l = 0;
  while (l < s.size() && s[l].unicode() <= ' ') ++l;
  return s.mid(l);
}

QString TrimRight(const QString& s) {
  qsizetype r = s.size();
  while (r > 0 && s[r - 1].unicode() <= ' ') --r;
  return s.left(r);
}

QString UpperCase(const QString& s) {
  QString r = s;
  for (QChar& c : r) {
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
  }
  return r;
}

QString LowerCase(const QString& s) {
  QString r = s;
  for (QChar& c : r) {
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + 32);
  }
  return r;
}

QString AnsiUpperCase(const QString& s) {
  // A text already in upper case comes back shared, not copied: names are compared this way
  // on every property access.
  const QChar* chars = s.constData();
  qsizetype first = 0;
  for (; first < s.size(); ++first) {
    const char16_t c = chars[first].unicode();
    if (c < 0x80 ? (c >= u'a' && c <= u'z') : chars[first].toUpper() != chars[first]) break;
  }
  if (first == s.size()) return s;
  QString r = s;
  for (qsizetype i = first; i < r.size(); ++i) r[i] = r[i].toUpper();
  return r;
}

QString AnsiLowerCase(const QString& s) {
  QString r = s;
  for (QChar& c : r) c = c.toLower();
  return r;
}

int CompareStr(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (a[i] != b[i]) return int(a[i].unicode()) - int(b[i].unicode());
  }
  return static_cast<int>(a.size() - b.size());
}

int CompareText(const QString& a, const QString& b) {
  auto up = [](QChar c) {
    const int u = c.unicode();
    return (u >= 'a' && u <= 'z') ? u - 32 : u;
  };
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const int d = up(a[i]) - up(b[i]);
    if (d != 0) return d;
  }
  return static_cast<int>(a.size() - b.size());
}

bool SameText(const QString& a, const QString& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

int AnsiCompareStr(const QString& a, const QString& b) { return CollateCompare(a, b, true); }
int AnsiCompareText(const QString& a, const QString& b) { return CollateCompare(a, b, false); }
bool AnsiSameStr(const QString& a, const QString& b) { return a == b; }
bool AnsiSameText(const QString& a, const QString& b) { return AnsiCompareText(a, b) == 0; }

QString IntToStr(int value) { return QString::number(value); }
QString IntToStr(qint64 value) { return QString::number(value); }

QString IntToHex(int value, int digits) { return ToHex(static_cast<quint32>(value), digits); }

QString IntToHex(qint64 value, int digits) { return ToHex(static_cast<quint64>(value), digits); }

int StrToInt(const QString& s) { return ValOrRaise<int>(s); }
int StrToIntDef(const QString& s, int defaultValue) { return ValOrDefault(s, defaultValue); }
bool TryStrToInt(const QString& s, int& value) { return TryVal(s, value); }
qint64 StrToInt64(const QString& s) { return ValOrRaise<qint64>(s); }
qint64 StrToInt64Def(const QString& s, qint64 defaultValue) {
  return ValOrDefault(s, defaultValue);
}
bool TryStrToInt64(const QString& s, qint64& value) { return TryVal(s, value); }

QString QuotedStr(const QString& s) { return AnsiQuotedStr(s, QLatin1Char('\'')); }

QString AnsiQuotedStr(const QString& s, QChar quote) {
  QString r;
  r.reserve(s.size() + 2);
  r += quote;
  for (QChar c : s) {
    r += c;
    if (c == quote) r += c;
  }
  r += quote;
  return r;
}

QString AnsiExtractQuotedStr(const QString& s, qsizetype& pos, QChar quote) {
  if (pos < 0 || pos >= s.size() || s[pos] != quote) return QString();
  QString r;
  qsizetype i = pos + 1;
  while (i < s.size()) {
    if (s[i] == quote) {
      if (i + 1 < s.size() && s[i + 1] == quote) {
        r += quote;
        i += 2;
        continue;
      }
      ++i;  // the closing quote
      pos = i;
      return r;
    }
    r += s[i++];
  }
  // Unterminated: the rest of the text is the value.
  pos = i;
  return r;
}

QString AnsiDequotedStr(const QString& s, QChar quote) {
  qsizetype pos = 0;
  const QString r = AnsiExtractQuotedStr(s, pos, quote);
  const bool enclosed = !s.isEmpty() && s.front() == quote && s.back() == quote && s.size() >= 2;
  if ((r.isEmpty() || pos >= s.size()) && !s.isEmpty() && !enclosed) return s;
  return r;
}

QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags) {
  if (oldPattern.isEmpty()) return s;
  const bool ignoreCase = flags.testFlag(rfIgnoreCase);
  const QString searchIn = ignoreCase ? AnsiUpperCase(s) : s;
  const QString pattern = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  QString result;
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = searchIn.indexOf(pattern, from);
    if (at < 0) break;
    result += QStringView(s).mid(from, at - from);
    result += newPattern;
    from = at + pattern.size();
    if (!flags.testFlag(rfReplaceAll)) break;
  }
  result += QStringView(s).mid(from);
  return result;
}

QString ExtractFilePath(const QString& fileName) {
  return fileName.left(LastPathDelimiter(fileName) + 1);
}

QString ExtractFileDir(const QString& fileName) {
  qsizetype i = LastPathDelimiter(fileName);
  // The root keeps its delimiter.
  if (i > 0) return fileName.left(i);
  return fileName.left(i + 1);
}

QString ExtractFileName(const QString& fileName) {
  return fileName.mid(LastPathDelimiter(fileName) + 1);
}

QString ExtractFileExt(const QString& fileName) {
  const qsizetype i = ExtensionPoint(fileName);
  return i < 0 ? QString() : fileName.mid(i);
}

QString ChangeFileExt(const QString& fileName, const QString& extension) {
  const qsizetype i = ExtensionPoint(fileName);
  return (i < 0 ? fileName : fileName.left(i)) + extension;
}

QString IncludeTrailingPathDelimiter(const QString& path) {
  if (!path.isEmpty() && IsPathDelimiter(path.back())) return path;
  return path + QLatin1Char('/');
}

QString ExcludeTrailingPathDelimiter(const QString& path) {
  if (!path.isEmpty() && IsPathDelimiter(path.back())) return path.left(path.size() - 1);
  return path;
}

bool IsValidIdent(const QString& s) {
  if (s.isEmpty()) return false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const ushort c = s[i].unicode();
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!(alpha || (i > 0 && digit))) return false;
  }
  return true;
}

}  // namespace quarnel
