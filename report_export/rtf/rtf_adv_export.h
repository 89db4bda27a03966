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
#include <QString>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "report_export/matrix/matrix_export_filter.h"

namespace quarnel {

class TjqIEMatrix;
class TjqIEMObject;
struct TjqIEMStyle;
class TjqSpilledPages;
class TjqProgress;
class TjqRtfBody;
class TjqRtfTables;
class TStream;

class TjqRtfAdvExport final : public TjqMatrixExportFilter {
  QUARNEL_OBJECT(TjqRtfAdvExport, TjqMatrixExportFilter)

 public:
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
  QByteArray Drawings(TjqIEMatrix& m, long double pageTop, double fit);
  // A row's cell: definition, contents, its edges in twips and whether it shows nothing at all
  // (no text, picture, frame line, shading or merge).
  struct RowCell {
    QByteArray Def, Body;
    int Left = 0, Right = 0;
    bool Blank = false;
    bool Merge = false;  // part of a vertical merge
    // A line of text that fits its cell, which shows nothing else (no frame line, shading,
    // turn or merge): its format words and text, to stand at a tab stop in a cell shared with
    // its neighbours; empty for any other cell.
    QByteArray Run, RunText;
    QByteArray RunLook;     // its face, size and line spacing
    QByteArray RunSpacing;  // its line spacing words, empty for the type's own
    int Alignment = 0;   // of a run: 1 right, 2 centred
  };
  struct Row {
    int Height = 0;  // twips
    // Exactly as tall, where a text's lines need more than its box: the page clips them there.
    bool Exact = false;
    std::vector<RowCell> Cells;
  };
  // One row of a laid page; pageStart for the first row after a page break. limit is the
  // paper's right edge from the row's start, rowLeft the row's start (twips).
  Row MakeRow(TjqIEMatrix& m, int d, bool pageStart,
              const std::function<int(const TjqIEMObject&)>& cellRight, int limit, int rowLeft);
  // A row into out, starting at left: the cells wholly left of it show nothing and are left out.
  // joinBlanks: cells side by side that show nothing or a run of text become one, which a table
  // without vertical merges allows (readers find a merge's cell by its place in the row).
  // right: where the widest row of the row's table ends (twips; INT_MIN: not known). Readers
  // make every row of a table that wide, stretching a narrower row's cells alike, so a row
  // that shows something and ends short of it gets an empty cell out to it, and a row of
  // nothing reaches no further.
  static void WriteRow(const Row& row, int left, bool joinBlanks, TjqRtfBody& out,
                       int right = INT_MIN);
  // Where WriteRow ends a row that shows something (twips); INT_MIN for a row of nothing.
  static int ShownRight(const Row& row, int left);
  // The cells from to to of a row (runs of text and blanks, the last a run) as one cell that
  // starts at left (twips): its contents, each text at a tab stop where its own cell puts it.
  static QByteArray TabbedCell(const std::vector<RowCell>& row, size_t from, size_t to, int left);
  // The definition of an object's cell: merge start, fill, vertical alignment, borders and text
  // flow; its edge goes with the row (WriteRow), which may start the cell elsewhere.
  QByteArray CellDefinition(const TjqIEMObject& o, bool mergeFirst, int lines);
  // How far below the top of the page being laid a row edge of its grid stands (twips).
  int RowTwips(long double y) const;

  bool registered_ = false;
  std::unique_ptr<TjqRtfTables> tables_;
  // The page's cell words by look: a list's cells share a few looks, and making the same words
  // again for every cell cost more than the rest of the table. Keyed by the page's style and
  // what else goes into them (frame lines, merge start, an empty text's size); emptied with
  // every page, whose styles are its own.
  std::map<std::pair<const TjqIEMStyle*, int>, QByteArray> borderWords_, cellWords_, fontWords_,
      lookWords_;
  std::unique_ptr<TjqSpilledPages> pages_;  // the selected pages, kept on disk
  int rowsEstimate_ = 0;  // the progress window's length
  int drawings_ = 0;      // drawings written, which number them
  bool shadeWhite_ = true;  // white cells of the page being written are shaded
  int pageIndex_ = 0;     // of the next prepared page
  // Twips per page pixel of the page being laid, on its paper, and where its rows start.
  double twipsX_ = 15.2, twipsY_ = 15;
  long double pageTop_ = 0;
  std::vector<int> pageIndices_;  // the prepared page of each selected page
};

}  // namespace quarnel
