#pragma once
// Range formatting of rich text onto a TCanvas. The text is broken into lines for a width and
// resolution and the lines are kept per document revision, width and resolution, so measuring
// the same text again does not lay it out again. Drawing goes through the canvas's text output,
// one call per run of equal format, so a recording canvas keeps the text and its fonts.
#include <QTextCharFormat>
#include <memory>
#include <vector>

#include "platform/graphics/font.h"

namespace quarnel {

class TCanvas;
class TGraphic;
class TRichTextDocument;
struct TFormatRange;

// The graphic of an embedded picture (nullptr when its data cannot be read) and its size in
// twips.
std::unique_ptr<TGraphic> RichPictureGraphic(const QTextCharFormat& format);
QSize RichPictureSizeTwips(const QTextCharFormat& format);

class TRichLayout final {
 public:
  TRichLayout();
  ~TRichLayout();
  TRichLayout(const TRichLayout&) = delete;
  TRichLayout& operator=(const TRichLayout&) = delete;

  int FormatRange(TRichTextDocument& document, TFormatRange& range, bool render);
  void Clear();
  // How many times text was broken into lines (tests check that layouts are kept).
  int LayoutCount() const { return layoutCount_; }

  struct Item {
    int Pos = 0;  // document position of the first character
    QString Text;
    TFontData Font;
    QColor Back;  // invalid: none
    int X = 0;
    int Width = 0;
    int Ascent = 0;
    int Descent = 0;
    int Spaces = 0;  // blanks that justification widens
    int Extra = 0;   // pixels justification adds over them
    bool Picture = false;
    QTextCharFormat Format;  // pictures only
  };
  struct Line {
    int Start = 0;
    int End = 0;  // exclusive; includes the paragraph mark of a paragraph's last line
    int Height = 0;
    int Ascent = 0;
    std::vector<Item> Items;
  };
  struct Layout;

 private:
  const Layout& Get(TRichTextDocument& document, int width, int ppi);

  // The last few layouts, the latest first: a text is measured at one width and resolution and
  // drawn at another, again and again.
  std::vector<std::unique_ptr<Layout>> cache_;
  int layoutCount_ = 0;
};

}  // namespace quarnel
