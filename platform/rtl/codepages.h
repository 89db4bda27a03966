#pragma once
// The single-byte code pages of the file formats: 1251 (the user interface's ANSI page) and 866
// (the OEM page of DOS-style text exports). Text lives as QString inside the program and is
// converted only at the stream boundary.
#include <QByteArray>
#include <QString>

#include "platform/rtl/codepage_tables.h"

namespace quarnel {

// How a text file's bytes are read and written: a code page or UTF-8.
enum class TTextEncoding { Ansi, Oem, Utf8 };

// The byte written for a character the code page lacks.
inline constexpr char kReplacementByte = '?';

// The character of a byte. Every byte maps to something: byte 0x98, undefined in 1251, maps to
// U+0098 so that bytes survive a round trip.
QChar CodePageToChar(TCodePage cp, unsigned char byte);
// The byte of a character, or -1 when the code page has none.
int CharToCodePage(TCodePage cp, char32_t ch);

QString DecodeCodePage(TCodePage cp, const QByteArray& bytes);
// Characters the page lacks become '?' (one per character, also for those outside the BMP);
// *replaced (when given) tells whether that happened.
QByteArray EncodeCodePage(TCodePage cp, const QString& text, bool* replaced = nullptr);

// Ansi is 1251, Oem 866.
QString DecodeText(TTextEncoding encoding, const QByteArray& bytes);
QByteArray EncodeText(TTextEncoding encoding, const QString& text, bool* replaced = nullptr);

}  // namespace quarnel
