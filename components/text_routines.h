#pragma once
// Text scanning, wildcard matching and the key-cycled hexadecimal encoding shared by the utility
// library. Positions are 1-based, as the callers' algorithms are positional.
#include <QByteArray>
#include <QString>

namespace quarnel {

// A set of characters (blanks, delimiters), given as the string of its members.
class TCharSet final {
 public:
  TCharSet() = default;
  TCharSet(const QString& members) : members_(members) {}  // NOLINT: a set is written as text
  TCharSet(const char* members) : members_(QString::fromLatin1(members)) {}  // NOLINT
  bool Contains(QChar c) const { return members_.contains(c); }

 private:
  QString members_;
};

// Blanks and control characters, the set most callers scan with.
inline const TCharSet& BlankChars() {
  static const TCharSet blanks(QStringLiteral(" \t\r\n\v\f"));
  return blanks;
}

// True when every character of s is in blanks (true for empty s).
bool IsBlankText(const QString& s, const TCharSet& blanks);
// s with every occurrence of search replaced, left to right; replaced text is not scanned
// again. An empty search changes nothing.
QString ReplaceAll(const QString& s, const QString& search, const QString& replacement);
// n copies of c; empty for n <= 0.
QString RepeatChar(QChar c, int n);

// Words are maximal runs of characters not in delims.
int CountWords(const QString& s, const TCharSet& delims);
// Position of the first character of the n-th word (n from 1), 0 when there is none.
int WordStart(int n, const QString& s, const TCharSet& delims);
// The n-th word, empty when there is none.
QString NthWord(int n, const QString& s, const TCharSet& delims);
// The characters from pos up to the next delimiter (not included); pos moves past that
// delimiter, or to length + 1 at the end.
QString NextToken(const QString& s, int& pos, const TCharSet& delims);

// "*" matches any run of characters (also none), "?" any one character. With ignoreCase both
// sides are compared upper-cased.
bool MatchesWildcard(const QString& text, const QString& pattern, bool ignoreCase);

// Key-cycled hexadecimal form of text: each byte (UTF-8) xor-ed with the key's bytes in turn,
// written as two lower-case hexadecimal digits. This keeps stored files readable by the format
// that uses it; it is NOT a protection: anyone can decode it, so no secret is ever kept with it.
QString KeyHexEncode(const QString& key, const QString& text);
// The inverse. An odd last digit is ignored; a pair that is not hexadecimal counts as 32.
// Decoded bytes that are not UTF-8 are read as code page 1251 (files written by older versions).
QString KeyHexDecode(const QString& key, const QString& hex);

inline int Max(int a, int b) { return a > b ? a : b; }
inline int Min(int a, int b) { return a < b ? a : b; }

}  // namespace quarnel
