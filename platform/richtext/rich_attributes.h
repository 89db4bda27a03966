#pragma once
// Character and paragraph records as the rich-edit control reported and took them: sizes and
// indents in twips, only the members named by the mask are applied. The attribute objects of
// the platform's TRichEdit and of the utility library's rich edit both go through these, so the
// conversion between the records and the document's formats exists once.
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"

namespace quarnel {

class TRichTextDocument;

// Character mask bits.
constexpr unsigned CFM_BOLD = 0x00000001;
constexpr unsigned CFM_ITALIC = 0x00000002;
constexpr unsigned CFM_UNDERLINE = 0x00000004;
constexpr unsigned CFM_STRIKEOUT = 0x00000008;
constexpr unsigned CFM_PROTECTED = 0x00000010;
constexpr unsigned CFM_SIZE = 0x80000000;
constexpr unsigned CFM_COLOR = 0x40000000;
constexpr unsigned CFM_FACE = 0x20000000;
constexpr unsigned CFM_CHARSET = 0x08000000;
constexpr unsigned CFM_WEIGHT = 0x00400000;
constexpr unsigned CFM_STYLES = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;

// Character effects.
constexpr unsigned CFE_BOLD = 0x0001;
constexpr unsigned CFE_ITALIC = 0x0002;
constexpr unsigned CFE_UNDERLINE = 0x0004;
constexpr unsigned CFE_STRIKEOUT = 0x0008;
constexpr unsigned CFE_PROTECTED = 0x0010;
constexpr unsigned CFE_AUTOCOLOR = 0x40000000;

// Paragraph mask bits.
constexpr unsigned PFM_STARTINDENT = 0x00000001;
constexpr unsigned PFM_RIGHTINDENT = 0x00000002;
constexpr unsigned PFM_OFFSET = 0x00000004;
constexpr unsigned PFM_ALIGNMENT = 0x00000008;
constexpr unsigned PFM_TABSTOPS = 0x00000010;
constexpr unsigned PFM_NUMBERING = 0x00000020;

// Paragraph alignment codes.
constexpr int PFA_LEFT = 1;
constexpr int PFA_RIGHT = 2;
constexpr int PFA_CENTER = 3;
constexpr int PFA_JUSTIFY = 4;

constexpr int kMaxTabStops = 32;
constexpr int kFaceNameLength = 32;

struct TRichCharRecord {
  unsigned Mask = 0;
  unsigned Effects = 0;
  int Height = 0;  // twips
  TColor TextColor = clBlack;
  quint8 Charset = 0;
  quint8 PitchAndFamily = 0;
  QString FaceName;
  int Weight = 0;
};

struct TRichParaRecord {
  unsigned Mask = 0;
  int Numbering = 0;
  int StartIndent = 0;  // first line, from the left edge
  int RightIndent = 0;
  int Offset = 0;  // further lines, relative to the first
  int Alignment = 0;
  QList<int> Tabs;
};

TRichCharRecord CharRecordOf(const QTextCharFormat& format);
// The pitch in the low bits of PitchAndFamily: 1 fixed, 2 variable.
TFontPitch PitchOf(const TRichCharRecord& record);
quint8 PitchBits(TFontPitch pitch);
// The window-text colour when the colour is automatic.
TColor ColorOf(const TRichCharRecord& record);
// The window-text and default colours make the colour automatic.
void SetRecordColor(TRichCharRecord& record, TColor color);
// One record from a font: size, colour, face, styles, character set, pitch and weight.
TRichCharRecord RecordOfFont(const TFont& font);
// The members of record that its mask names, as a format to merge.
QTextCharFormat CharFormatOf(const TRichCharRecord& record);

TRichParaRecord ParaRecordOf(const QTextBlockFormat& format);
// Applies the members that the mask names to format (keeping the rest).
void ApplyParaRecord(const TRichParaRecord& record, QTextBlockFormat& format);

// The record of a document's selection (kind 1), default text (0) or word at the caret (2),
// and its writing.
TRichCharRecord ReadCharRecord(const TRichTextDocument& document, int kind);
void WriteCharRecord(TRichTextDocument& document, int kind, const TRichCharRecord& record);
TRichParaRecord ReadParaRecord(const TRichTextDocument& document);
void WriteParaRecord(TRichTextDocument& document, const TRichParaRecord& record);

}  // namespace quarnel
