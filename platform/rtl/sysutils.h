#pragma once
// Text helpers with the classic runtime's semantics. Positions are 1-based where the classic
// routine was (Copy, Pos, Delete, Insert); 0 from Pos means "not found".
#include <QFlags>
#include <QString>
#include <QtGlobal>

namespace quarnel {

// Positional routines (1-based). Out-of-range arguments are clipped as the classic ones were:
// Copy("abc", 0, 2) is "ab", Delete past the end does nothing, Insert past the end appends.
QString Copy(const QString& s, int index, int count);
int Pos(const QString& substr, const QString& s);
// Pos starting at offset (1-based); 0 when offset is out of range or nothing is found.
int PosEx(const QString& substr, const QString& s, int offset = 1);
void Delete(QString& s, int index, int count);
void Insert(const QString& source, QString& s, int index);

// Remove characters <= ' ' (control characters and blanks) at the ends.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// ASCII letters only.
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
// Every letter, one character for one (Cyrillic incl. Ё/ё); the length never changes.
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);

// Ordinal comparisons: CompareStr by code unit, CompareText with ASCII letters folded to upper
// case. The result is the difference of the first differing units, else of the lengths.
int CompareStr(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);
bool SameText(const QString& a, const QString& b);
// Linguistic comparisons in the user's (Russian) collation: symbols, then digits, then Latin
// letters, then Cyrillic ones; Ё sorts with Е; hyphens and apostrophes only break ties; lower
// case sorts before upper case in AnsiCompareStr. Result <0, 0 or >0.
int AnsiCompareStr(const QString& a, const QString& b);
int AnsiCompareText(const QString& a, const QString& b);
bool AnsiSameStr(const QString& a, const QString& b);
bool AnsiSameText(const QString& a, const QString& b);

QString IntToStr(int value);
QString IntToStr(qint64 value);
// Upper-case hexadecimal with at least `digits` digits; negative values show their two's
// complement (IntToHex(-1, 1) is "FFFFFFFF").
QString IntToHex(int value, int digits);
QString IntToHex(qint64 value, int digits);

// Integer parsing as the classic Val: leading blanks, an optional sign, decimal digits or a
// hexadecimal number after "$", "x" or "0x"; nothing may follow. Hex numbers wrap into the
// sign bit ("$FFFFFFFF" is -1). StrToInt raises EConvertError "'%s' is not a valid integer
// value".
int StrToInt(const QString& s);
int StrToIntDef(const QString& s, int defaultValue);
bool TryStrToInt(const QString& s, int& value);
qint64 StrToInt64(const QString& s);
qint64 StrToInt64Def(const QString& s, qint64 defaultValue);
bool TryStrToInt64(const QString& s, qint64& value);

// 'text' with every inner quote doubled.
QString QuotedStr(const QString& s);
QString AnsiQuotedStr(const QString& s, QChar quote);
// The inverse of AnsiQuotedStr; a text that is not enclosed in `quote` is returned unchanged.
QString AnsiDequotedStr(const QString& s, QChar quote);
// Reads a quoted text starting at s[pos] (0-based; s[pos] must be `quote`), collapsing doubled
// quotes, and moves pos past the closing quote. An unterminated text runs to the end of s.
// Returns an empty text and leaves pos when s[pos] is not `quote`.
QString AnsiExtractQuotedStr(const QString& s, qsizetype& pos, QChar quote);

enum TReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
Q_DECLARE_FLAGS(TReplaceFlags, TReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TReplaceFlags)
QString StringReplace(const QString& s, const QString& oldPattern, const QString& newPattern,
                      TReplaceFlags flags);

// File names. Both '/' and '\' separate folders, since report files carry Windows paths.
QString ExtractFilePath(const QString& fileName);  // with the trailing delimiter
QString ExtractFileDir(const QString& fileName);   // without it
QString ExtractFileName(const QString& fileName);
QString ExtractFileExt(const QString& fileName);  // with the point; "" when there is none
QString ChangeFileExt(const QString& fileName, const QString& extension);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);

// True when s is a valid Pascal identifier (ASCII letter or '_', then letters, digits, '_').
bool IsValidIdent(const QString& s);

}  // namespace quarnel
