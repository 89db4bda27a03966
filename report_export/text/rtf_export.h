#pragma once
// TjqRTFExport: the prepared pages as one RTF document over the line collector of the text
// export. Each text line of a page becomes a paragraph whose items stand at tab stops at their
// positions, or with ConvertToTable a table row with a cell per item; fonts, sizes, styles and
// colours go through the document's font and colour tables. With ExportBitmaps, pictures are
// placed as positioned metafiles that carry the bitmap.
//
// Positions: one page pixel is 20 twips at the default ScaleX of 1.3, counted from the margin of
// the report's paper, which the document takes with its size; a page too wide for the paper at
// that scale is shrunk to fit.
#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "report_export/rtf/rtf_common.h"
#include "report_export/text/text_export.h"

namespace quarnel {

class TjqRTFExport final : public TjqTextExport {
  QUARNEL_OBJECT(TjqRTFExport, TjqTextExport)

 public:
  // Registers the filter as "Файл Rich Text (*.rtf)".
  explicit TjqRTFExport(TComponent* owner = nullptr);
  ~TjqRTFExport() override;

  bool ExportBitmaps = false;
  bool ConvertToTable = false;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnEndDoc() override;
  // Also gives back the body's scratch file where a refused write ended the document early.
  void ReleaseDocument() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;

  // Twips of a horizontal page position: round(v / (1.3 / ScaleX) * 20).
  int Twips(double v) const;
  // The place of a page position in the document: twips from the left margin, shrunk with the
  // rest when the page would not fit the paper's width, and never beyond it.
  int Position(double v) const;

 private:
  struct PictureStream {
    int X = 0, Y = 0, Width = 0, Height = 0;
    int GraphicWidth = 0, GraphicHeight = 0;
    QByteArray Bmp;
    int Line = 0;  // the text line of its top
  };

  // The picture placed from the paragraph of the text line given.
  void WritePicture(const PictureStream& picture, int line);
  void WriteTextLine(TjqTextRec* first);
  // A text line's height in twips: the page's text line, or its largest type's line where that
  // is taller; with clip, a text's type no taller than its box, and all of them closer by
  // squeeze_.
  int LineTwips(const TjqTextRec* first, bool clip) const;
  // Table mode: lays the cells of the line of first, which starts at start (twips), keeping
  // each item's edges in cells_, which the line's writing takes up; answers where the line's
  // cells end.
  int RowRight(const TjqTextRec& first, int start);
  // Ends the paragraph that the tab-stop lines written last share, if one is open.
  void EndParagraph();
  // The reader's width of a space in the item's font, less a character's spare: measured again
  // only when the font changes, as most lines keep one (measuring it for every text cost a
  // tenth of the export).
  int SpaceTwips(const TjqTextRec& item);

  double TwipsF(double v) const;
  // The numbers of the document's tables, the last one asked for kept: a page's texts come
  // in one font and colour after another alike.
  int FontNumber(const QString& name);
  int ColorNumber(TColor color);
  // Table mode: a cell's font, size, style and colour words, made again only when they change.
  const std::string& CellFormatWords(const TjqTextRec& item);

  TjqRtfBody body_;
  TjqRtfPaper paper_;  // the current page's
  TjqRtfPaper written_;  // the paper of the last page written
  int pageIndex_ = 0;  // of the next page
  int tableLeft_ = 0;  // twips: where the page's leftmost table row starts
  int tableRight_ = 0;  // twips: where the page's widest table row ends
  // Table mode: the edges of the page's items' cells in the order the lines are written (see
  // RowRight): where its cell ends, and where the empty cell after it ends (0 for none).
  struct CellEdges {
    int Right = 0, Gap = 0;
  };
  std::vector<CellEdges> cells_;
  size_t nextCell_ = 0;
  // Table mode: the words that open the last row written, up to its first cell's text, and
  // what they were made of (height, left edge, indent, the page's right edge, the cells).
  std::string rowWords_;
  std::vector<int> lastRowKey_, rowKey_;
  // The last font's space width (see SpaceTwips).
  QString spaceFace_;
  int spaceStyle_ = -1, spaceSize_ = -1, spaceTwips_ = 0;
  double fit_ = 1.0;
  std::unique_ptr<TjqRtfTables> tables_;
  QString lastFace_;  // and its number in tables_, -1 for none yet
  int lastFaceNumber_ = -1;
  TColor lastColor_ = clBlack;  // and its number in tables_, -1 for none yet
  int lastColorNumber_ = -1;
  // CellFormatWords' last words and what they were made of.
  std::string cellWords_;
  bool cellWordsKnown_ = false;
  QString cellFace_;
  int cellSize_ = 0, cellStyle_ = 0;
  TColor cellColor_ = clBlack;
  std::vector<PictureStream> pictures_;
  bool pageWritten_ = false;
  // The page's lines keep to their texts' boxes (see OnEndPage).
  bool clipLines_ = false;
  // Where even lines kept to their boxes would not fit: the share of their height they keep.
  double squeeze_ = 1.0;
  // Tab mode: the properties of the open paragraph, whose lines so far end with \line; empty
  // when none is open.
  std::string paragraph_;
  // WriteTextLine's buffers, kept for their room: the line's properties and its texts.
  std::string prefix_;
  std::string line_;
};

}  // namespace quarnel
