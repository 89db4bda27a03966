#pragma once
// The classic edit-mask language: "mask;save;blank", where the mask holds
//   ! keep optional blanks leading (fill from the right)   > < upper / lower case from here on
//   \ the next character is a literal                      L l letter, A a letter or digit,
//   C c any character, 0 9 digit, # digit or sign (lower case and 9/#: optional)
//   : / the locale's time and date separators; anything else is a literal.
// The save field "0" means literals are not part of the value; the blank field is the character
// shown for empty positions. Only the last four characters of a mask can hold these fields.
#include <QFlags>
#include <QString>

namespace quarnel {

struct TFormatSettings;

enum class TMaskCharType {
  mcNone,            // past the end
  mcLiteral,         // copied into the text
  mcIntlLiteral,     // ':' or '/', the locale separator
  mcDirective,       // ! > < backslash
  mcMask,            // a required position
  mcMaskOpt,         // an optional position
  mcFieldSeparator,  // ';' of the trailing fields
  mcField,           // the save or blank field
};

enum TMaskDirective { mdReverseDir = 1, mdUpperCase = 2, mdLowerCase = 4, mdLiteralChar = 8 };
Q_DECLARE_FLAGS(TMaskDirectives, TMaskDirective)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMaskDirectives)

// Offsets are 0-based positions in the edit mask.
TMaskCharType MaskGetCharType(const QString& editMask, int maskOffset);
// The directives in force at maskOffset (reverse applies to the whole mask).
TMaskDirectives MaskGetCurrentDirectives(const QString& editMask, int maskOffset);
// ':' and '/' become the settings' separators; other characters stay.
QChar MaskIntlLiteralToChar(QChar c, const TFormatSettings& fs);
// True unless the save field is "0"; a mask without fields saves literals.
bool MaskGetMaskSave(const QString& editMask);
// The blank field, '_' when the mask has none.
QChar MaskGetMaskBlank(const QString& editMask);

// The value as the mask shows it. Without the save flag the value holds only the entered
// characters: the mask's literals are inserted and missing positions become blanks, at the end
// or, with "!", at the start. With the save flag the value already carries literals; each run of
// positions between literals takes its characters and is padded likewise. Characters are neither
// checked nor case-converted, and blanks are spaces, as the classic routine did.
QString FormatMaskText(const QString& editMask, const QString& value);
QString FormatMaskText(const QString& editMask, const QString& value, const TFormatSettings& fs);

}  // namespace quarnel
