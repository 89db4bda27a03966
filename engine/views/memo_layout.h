#pragma once
// The text engine of the memo view: breaking expanded lines into display lines that fit the
// memo's width (word wrap, Russian syllable breaks, long words cut) and the mark that ends the
// last line of each paragraph. Laying out, drawing, measuring and exporting a whole memo are
// TjqMemoView operations (WrapMemo, DrawText, DrawUnderlines, PrepareFont), implemented in
// memo_layout.cpp on top of these routines.
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace quarnel {

class TCanvas;

// Ends the last line made from one expanded line (a paragraph end) in laid-out memo text.
inline constexpr QChar jqLineMark = QChar(1);

// Character classes of the syllable rules, on upper-case letters: the Russian vowels
// Ё А Е И О У Ы Э Ю Я, the signs Ъ Ь, and the word delimiters blank, comma, hyphen, full stop.
bool jqIsVowel(QChar c);
bool jqIsSign(QChar c);
bool jqIsWordDelim(QChar c);

// The 1-based positions, in increasing order, after which a hyphen may break the word. Words
// of fewer than 4 characters, and words without Russian letters, have none.
std::vector<int> jqSyllableBreaks(const QString& word);

// Width in pixels of a piece of text on the layout canvas (character extra included).
using TjqTextWidth = std::function<int(const QString& text)>;

// An upper bound of a line's width in the canvas font, from its characters' widths (each
// measured once per font in the measurement scope): the exact width where the face neither
// substitutes nor moves glyphs, else the sum plus a pixel a character for the rounding of the
// whole. -1 outside a measurement scope, for characters whose shapes may depend on their
// neighbours, or when the canvas spaces or justifies text.
int jqTextWidthBound(TCanvas& canvas, const QString& text);

// Breaks one expanded line into display lines no wider than `width`, appended to `out`: at the
// last blank before the first character that overflows (the blank is dropped), with wordBreak
// after the longest syllable prefix that fits with a "-", otherwise a word that does not fit is
// cut at that character. Carriage returns and line feeds inside the line end lines; those at the
// end of the text make no empty lines. The last line of each part ends with jqLineMark. Every
// other character of the line is kept.
//
// Widths grow with the text, so the first overflowing character is found by bisection over
// prefixes instead of measuring every prefix.
void jqWrapLine(const QString& s, int width, bool wordBreak, const TjqTextWidth& measure,
                QStringList& out);

// Measurements kept by their owner from one scope to the next (the designer keeps its page's
// widths between redraws). A store's contents are in force only inside a scope opened with it,
// so they never mix with a build's, which starts empty.
class TjqMeasureCacheStore final {
 public:
  TjqMeasureCacheStore();
  ~TjqMeasureCacheStore();
  TjqMeasureCacheStore(const TjqMeasureCacheStore&) = delete;
  TjqMeasureCacheStore& operator=(const TjqMeasureCacheStore&) = delete;

 private:
  friend class TjqMeasureCacheScope;
  struct Contents;
  std::unique_ptr<Contents> contents_;
};

// While a scope lives (a build), memos measure and wrap their texts through a cache keyed by
// font, character extra and text (and width where wrapping), so that repeated values are
// measured once. The cache starts empty with the outermost scope and is emptied when it ends;
// an outermost scope opened with a store starts from the store's contents and puts them back.
class TjqMeasureCacheScope final {
 public:
  TjqMeasureCacheScope();
  explicit TjqMeasureCacheScope(TjqMeasureCacheStore& store);
  ~TjqMeasureCacheScope();
  TjqMeasureCacheScope(const TjqMeasureCacheScope&) = delete;
  TjqMeasureCacheScope& operator=(const TjqMeasureCacheScope&) = delete;

 private:
  TjqMeasureCacheStore* store_ = nullptr;
};

}  // namespace quarnel
