#pragma once
// TjqRtfAdvExport: the table RTF export. During the page loop each selected page's objects go to
// a page spill on disk and only the document's column edges stay in memory; after the engine has
// closed its empty file, the pages are read back one at a time, laid out on those columns and
// written as one RTF table to that file name: a row per matrix row, a cell per object spanning
// its columns, vertically merged cells for objects over several rows, a page break where each
// page ended. Memory holds one page's grid, not the document's.
// Rich-text objects keep their own RTF body, renumbered into the document's font and colour
// tables.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report_export/matrix/matrix_export_filter.h"
#include "report_export/rtf/rtf_common.h"

namespace quarnel {

class TjqIEMatrix;
class TjqIEMObject;
struct TjqIEMStyle;
class TjqSpilledPages;
class TjqProgress;
class TStream;

class TjqRtfAdvExport final : public TjqMatrixExportFilter {
  QUARNEL_OBJECT(TjqRtfAdvExport, TjqMatrixExportFilter)

 public:
  // A cell definition (merge start, fill, vertical alignment, borders and text flow) and what
  // it shows: shading or a frame line, or a vertical merge.
  struct CellLook {
    QByteArray Words;
    bool Shows = false;
    bool Merge = false;
  };

  // Registers the filter as "Файл Rich text улучшеный (*.rtf)".
  explicit TjqRtfAdvExport(TComponent* owner = nullptr);
  ~TjqRtfAdvExport() override;

  bool ExportPictures = true;
  bool PageBreaks = true;
  double TopMargin = 0;  // kept for the dialog; the document does not use them
  double LeftMargin = 0;
  // Multipliers of cell widths and row heights, changed through the dialog.
  double ScaleX = 1.0;
  double ScaleY = 1.0;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnBeginPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void ReleaseDocument() override;
  void OnEndPage() override;

  // Writes the spilled pages' document row by row to stream under a progress window; false
  // when Cancel was pressed there (the stream then holds a part that must not be kept).
  bool WriteDocument(TStream& stream);

 private:
  void AfterExport(const QString& fileName) override;
  void PassOne(TjqIEMatrix& m);
  // The cell border words of the object's frame lines that lines (the same bits) lets through.
  QByteArray Borders(const TjqIEMObject& o, int lines = 15);
  // The unfilled shapes of a page read back, before its grid is built, as drawings laid on the
  // paper behind its rows: a table cell cannot show what lies under a shape. pageTop is where
  // the page's rows start, fit the shrink of a grid wider than the paper. Their cells stay empty.
  // belowParagraph: placed down from the paragraph before the page's rows, not the sheet's top.
  QByteArray Drawings(TjqIEMatrix& m, long double pageTop, double fit, bool belowParagraph);
  // The words of a page's cells are made into one room kept for the page (bytes_), each cell
  // holding where its words lie: a list's page brings thousands of cells, and byte arrays of
  // their own cost more than the rest of the table.
  struct Span {
    qsizetype At = 0, Size = 0;
  };

  // A row's cell: definition, contents, its edges in twips and whether it shows nothing at all
  // (no text, picture, frame line, shading or merge).
  struct RowCell {
    const CellLook* Def = nullptr;  // none for no words
    Span Body;
    int Left = 0, Right = 0;
    bool Blank = false;
    bool Merge = false;  // part of a vertical merge
    // A line of text that fits its cell, which shows nothing else (no frame line, shading,
    // turn or merge): its format words and text, to stand at a tab stop in a cell shared with
    // its neighbours; empty for any other cell.
    Span Run, RunText;
    Span RunLook;     // its face, size and line spacing
    Span RunSpacing;  // its line spacing words, empty for the type's own
    int Alignment = 0;  // of a run: 1 right, 2 centred
  };
  struct Row {
    int Height = 0;  // twips
    // Exactly as tall, where a text's lines need more than its box: the page clips them there.
    bool Exact = false;
    size_t First = 0, End = 0;  // its cells in cells_
  };
  // What a text's cell takes of its style, found once a page for each style.
  struct TextLook {
    QByteArray Font;  // face, size, style and colour words of a text that is not empty
    QByteArray Look;  // face number and size, which texts sharing a cell have alike
    QString Face;
    int Points = 0;
    int Stored = 0;     // the style bits
    int LineTwips = 0;  // the height of a line of the type
  };
  // One row of a laid page into rows_ and cells_; pageStart for the first row after a page
  // break. limit is the paper's right edge from the row's start, rowLeft the row's start (twips).
  void MakeRow(TjqIEMatrix& m, int d, bool pageStart,
               const std::function<int(const TjqIEMObject&)>& cellRight, int limit, int rowLeft);
  // A row into out, starting at left: the cells wholly left of it show nothing and are left out.
  // joinBlanks: cells side by side that show nothing or a run of text become one, which a table
  // without vertical merges allows (readers find a merge's cell by its place in the row).
  // right: where the widest row of the row's table ends (twips; INT_MIN: not known). Readers
  // make every row of a table that wide, stretching a narrower row's cells alike, so a row
  // that shows something and ends short of it gets an empty cell out to it, and a row of
  // nothing reaches no further.
  void WriteRow(const Row& row, int left, bool joinBlanks, TjqRtfBody& out, int right = INT_MIN);
  // Where WriteRow ends a row that shows something (twips); INT_MIN for a row of nothing.
  int ShownRight(const Row& row, int left) const;
  // The cells from to to of a row (runs of text and blanks, the last a run) as one cell that
  // starts at left (twips) into rowCells_: its contents, each text at a tab stop where its own
  // cell puts it.
  void TabbedCell(const RowCell* row, size_t from, size_t to, int left);
  // The definition of an object's cell: merge start, fill, vertical alignment, borders and text
  // flow; its edge goes with the row (WriteRow), which may start the cell elsewhere.
  const CellLook& CellDefinition(const TjqIEMObject& o, bool mergeFirst, int lines);
  // The definition of a cell that goes on with a merge begun on a row before.
  const CellLook& MergedDefinition(const TjqIEMObject& o);
  const TextLook& TextLookOf(const TjqIEMStyle& s);
  // The font words of a text of the style, at size fsEmpty for an empty text (0: the style's).
  const QByteArray& FontWords(const TjqIEMStyle& s, int fsEmpty);
  QByteArrayView Bytes(Span span) const { return {bytes_.data() + span.At, span.Size}; }
  // How far below the top of the page being laid a row edge of its grid stands (twips).
  int RowTwips(long double y) const;

  bool registered_ = false;
  std::unique_ptr<TjqRtfTables> tables_;
  // The page's cell words by look: a list's cells share a few looks, and making the same words
  // again for every cell cost more than the rest of the table. Keyed by the page's style and
  // what else goes into them (frame lines, merge start, an empty text's size); emptied with
  // every page, whose styles are its own.
  std::map<std::pair<const TjqIEMStyle*, int>, QByteArray> borderWords_, fontWords_;
  std::map<std::pair<const TjqIEMStyle*, int>, CellLook> cellWords_;
  std::map<const TjqIEMStyle*, TextLook> textLooks_;
  // The page's rows and cells as laid, the words of its cells, and the room a row and a text
  // are made in, all kept from page to page.
  std::vector<Row> rows_;
  std::vector<RowCell> cells_;
  std::string bytes_, rowDef_, rowCells_, text_;
  TjqRtfTabbedTextOf<std::string> tabbed_{0, 0};
  std::unique_ptr<TjqSpilledPages> pages_;  // the selected pages, kept on disk
  int rowsEstimate_ = 0;  // the progress window's length
  std::vector<double> edges_;  // the edges of the page ending, which make it
  int drawings_ = 0;      // drawings written, which number them
  bool shadeWhite_ = true;  // white cells of the page being written are shaded
  int pageIndex_ = 0;     // of the next prepared page
  // Twips per page pixel of the page being laid, on its paper, and where its rows start.
  double twipsX_ = 15.2, twipsY_ = 15;
  long double pageTop_ = 0;
  std::vector<int> pageIndices_;  // the prepared page of each selected page
};

}  // namespace quarnel
