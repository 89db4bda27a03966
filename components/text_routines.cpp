#include "components/text_routines.h"

#include <QStringDecoder>

#include "platform/rtl/codepages.h"
#include "platform/rtl/sysutils.h"

namespace quarnel {

namespace {

// True when the literal (with "?" for any character) stands in text at index at (0-based).
bool LiteralAt(const QString& text, qsizetype at, const QString& literal) {
  if (at < 0 || at + literal.size() > text.size()) return false;
  for (qsizetype k = 0; k < literal.size(); ++k) {
    if (literal[k] != u'?' && literal[k] != text[at + k]) return false;
  }
  return true;
}

qsizetype FindLiteral(const QString& text, qsizetype from, const QString& literal) {
  for (qsizetype at = from; at + literal.size() <= text.size(); ++at) {
    if (LiteralAt(text, at, literal)) return at;
  }
  return -1;
}

int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

QByteArray KeyBytes(const QString& key) { return key.toUtf8(); }

}  // namespace

bool IsBlankText(const QString& s, const TCharSet& blanks) {
  for (QChar c : s) {
    if (!blanks.Contains(c)) return false;
  }
  return true;
}

QString ReplaceAll(const QString& s, const QString& search, const QString& replacement) {
  if (search.isEmpty()) return s;
  QString result;
  qsizetype from = 0;
  for (qsizetype at = s.indexOf(search); at >= 0; at = s.indexOf(search, from)) {
    result += s.mid(from, at - from);
    result += replacement;
    from = at + search.size();
  }
  result += s.mid(from);
  return result;
}

QString RepeatChar(QChar c, int n) { return n > 0 ? QString(n, c) : QString(); }

int CountWords(const QString& s, const TCharSet& delims) {
  int count = 0;
  bool inWord = false;
  for (QChar c : s) {
    const bool delim = delims.Contains(c);
    if (!delim && !inWord) ++count;
    inWord = !delim;
  }
  return count;
}

int WordStart(int n, const QString& s, const TCharSet& delims) {
  if (n < 1) return 0;
  int count = 0;
  bool inWord = false;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const bool delim = delims.Contains(s[i]);
    if (!delim && !inWord && ++count == n) return static_cast<int>(i + 1);
    inWord = !delim;
  }
  return 0;
}

QString NthWord(int n, const QString& s, const TCharSet& delims) {
  const int start = WordStart(n, s, delims);
  if (start == 0) return QString();
  qsizetype end = start - 1;
  while (end < s.size() && !delims.Contains(s[end])) ++end;
  return s.mid(start - 1, end - (start - 1));
}

QString NextToken(const QString& s, int& pos, const TCharSet& delims) {
  const int length = static_cast<int>(s.size());
  if (pos < 1) pos = 1;
  QString token;
  while (pos <= length) {
    const QChar c = s[pos - 1];
    ++pos;
    if (delims.Contains(c)) return token;
    token += c;
  }
  pos = length + 1;
  return token;
}

bool MatchesWildcard(const QString& text, const QString& pattern, bool ignoreCase) {
  if (pattern == text) return true;
  QString p = pattern;
  while (p.contains(QStringLiteral("**"))) p.replace(QStringLiteral("**"), QStringLiteral("*"));
  if (p == QStringLiteral("*")) return true;
  QString t = text;
  if (ignoreCase) {
    t = AnsiUpperCase(t);
    p = AnsiUpperCase(p);
  }
  if (t.isEmpty() || p.isEmpty()) return false;

  qsizetype i = 0;
  qsizetype j = 0;
  while (i < t.size() && j < p.size()) {
    if (p[j] == u'*') {
      const qsizetype next = p.indexOf(u'*', j + 1);
      if (next < 0) {
        const QString literal = p.mid(j + 1);
        if (literal.isEmpty()) return true;
        // The tail must lie in the text not yet matched, so "ab" does not match "a*ab".
        if (literal.size() > t.size() - i) return false;
        return LiteralAt(t, t.size() - literal.size(), literal);
      }
      const QString literal = p.mid(j + 1, next - j - 1);
      const qsizetype found = FindLiteral(t, i, literal);
      if (found < 0) return false;
      i = found + literal.size();
      j = next;
      continue;
    }
    if (p[j] != u'?' && p[j] != t[i]) return false;
    ++i;
    ++j;
  }
  if (i < t.size()) return false;
  // Pattern left over matches the empty rest only when it is a single star.
  return j == p.size() || p.mid(j) == QStringLiteral("*");
}

QString KeyHexEncode(const QString& key, const QString& text) {
  const QByteArray k = KeyBytes(key);
  const QByteArray bytes = text.toUtf8();
  QByteArray out;
  out.reserve(bytes.size() * 2);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(bytes[i]);
    if (!k.isEmpty()) x ^= static_cast<unsigned char>(k[i % k.size()]);
    static const char digits[] = "0123456789abcdef";
    out += digits[x >> 4];
    out += digits[x & 0x0F];
  }
  return QString::fromLatin1(out);
}

QString KeyHexDecode(const QString& key, const QString& hex) {
  const QByteArray k = KeyBytes(key);
  QByteArray bytes;
  for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    unsigned value = high >= 0 && low >= 0 ? unsigned(high * 16 + low) : 32u;
    const qsizetype index = i / 2;
    if (!k.isEmpty()) value ^= static_cast<unsigned char>(k[index % k.size()]);
    bytes += static_cast<char>(value);
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return DecodeCodePage(TCodePage::Cp1251, bytes);
  return text;
}

}  // namespace quarnel
