#pragma once
// How rich text lives in a QTextDocument here. Character formats use Qt's own font family,
// point size, weight, italic, underline, strike-out and colours, plus the properties below;
// paragraph measures are kept in twips in properties of their own (the widget's margins are
// derived from them) so that they survive reading and writing unchanged.
// An embedded picture or object is one U+FFFC character whose format carries its data.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextFormat>

namespace quarnel {

namespace richprop {
enum : int {
  Charset = QTextFormat::UserProperty + 1,  // int, the font's character set
  Protected,                                // bool
  AutoColor,                                // bool: the colour is the window-text colour
  PitchAndFamily,                           // int, as the font description gives it
  // Paragraphs, all in twips except Numbering and Tabs.
  LeftIndent,   // \li: every line
  FirstIndent,  // \fi: the first line, relative to LeftIndent
  RightIndent,  // \ri
  Numbering,    // 0 none, 1 bullet, 2 arabic numbers
  Tabs,         // QList<int> of tab stops in twips
  // Embedded pictures and objects.
  PictKind,     // TRichPictKind
  PictData,     // QByteArray, the picture's bytes as stored
  PictWidth,    // \picw
  PictHeight,   // \pich
  PictGoalW,    // \picwgoal, twips
  PictGoalH,    // \pichgoal, twips
  PictScaleX,   // \picscalex, percent
  PictScaleY,   // \picscaley, percent
  PictMapMode,  // \wmetafileN
  ObjectGroup,  // QByteArray: the whole \object group, kept as read
  // Paragraphs again: the kind of each of Tabs' stops, QList<int> of TRichTabKind (missing or
  // short: left stops).
  TabKinds,
};
}  // namespace richprop

// How a tab stop places the text behind it up to the next tab or the line's end.
enum TRichTabKind : int { kTabLeft = 0, kTabCentre = 1, kTabRight = 2 };

enum class TRichPictKind : int { None = 0, Png, Jpeg, Dib, Wmf, Emf };

constexpr int kRichObjectType = QTextFormat::UserObject + 1;
constexpr char16_t kObjectChar = 0xFFFC;

// Default character size of a document without one (12 points, as RTF's \fs24).
constexpr double kDefaultPointSize = 12.0;

// The number n of a numbered paragraph: arabic (2), lower and upper letters (3, 4), lower and
// upper roman (5, 6).
QString RichNumberText(int numbering, int n);
// What stands before a numbered paragraph: a bullet, or its number and a point.
QString RichNumberLabel(int numbering, int n);

}  // namespace quarnel
