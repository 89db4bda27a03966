#pragma once
// TjqOLEExcelExport: fills a workbook of our workbook model with the selected prepared pages
// (row heights, column widths, one named style per matrix style, merges, borders, pictures and
// the texts) and saves it as .xlsx, all pages on one sheet. During the page loop each selected
// page is laid out and kept on disk, only the sheet's columns in memory; afterwards the pages
// are laid again one at a time on those columns and their rows streamed into the file, so that
// memory does not grow with the pages. TJqExcel answers the calls the writer makes on the
// workbook, in their order.
#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/preview/export_filter.h"
#include "engine/print/print_report.h"
#include "platform/spreadsheet/workbook.h"

namespace quarnel {

class TjqIEMatrix;
class TjqProgress;
class TjqSpilledPages;
class TWorkbook;
class TWbSheet;

class TJqExcel final {
 public:
  TJqExcel();
  ~TJqExcel();
  TJqExcel(const TJqExcel&) = delete;
  TJqExcel& operator=(const TJqExcel&) = delete;

  bool Opened = false;
  bool Visible = false;
  std::unique_ptr<TWorkbook> WorkBook;
  TWbSheet* WorkSheet = nullptr;
  // The range worked on: first row and column, last row and column (1-based).
  int RangeRow1 = 1, RangeCol1 = 1, RangeRow2 = 1, RangeCol2 = 1;

  // A new workbook with its first sheet; Opened tells whether it could be made.
  void Open();
  void Show(bool visible) {
    if (Opened) Visible = visible;
  }
  // "A".."XFD"; a column beyond the format raises ESpreadsheetError.
  static QString ColumnName(int n);
  static QString CellName(int col, int row);
  // Only when both spans are above 0; otherwise the range stays.
  void SetRange(int col, int row, int colSpan, int rowSpan);
  void Merge();
  void SetColumnWidth(int col, double width);
  // Heights above 409 points are lowered to 409, the most a row can have.
  void SetRowHeight(int row, double height);
  // Margins in points.
  void SetPage(int orientation, double left, double right, double top, double bottom);
  // Frame lines 1 right, 2 bottom, 4 left, 8 top: continuous lines on the range's cells (left,
  // right) and on the range's outer edge (top, bottom).
  void SetBorders(int lines);
  void SetStyle(const QString& name);
  // The workbook's format of that index (TWorkbook::FormatIndex).
  void SetFormat(int format);
  void SetValues(const std::vector<std::vector<QString>>& values);

 private:
  // The range worked on, made once for the calls that follow SetRange (their corners were
  // checked there). Inline: a cell takes a few calls.
  TWbRange& Range() {
    if (!range_ || rangeSheet_ != WorkSheet || range_->Row() != RangeRow1 ||
        range_->Column() != RangeCol1 || range_->Rows() != RangeRow2 - RangeRow1 + 1 ||
        range_->Columns() != RangeCol2 - RangeCol1 + 1) {
      range_.emplace(WorkSheet->Range(RangeRow1, RangeCol1, RangeRow2, RangeCol2));
      rangeSheet_ = WorkSheet;
    }
    return *range_;
  }
  std::optional<TWbRange> range_;
  TWbSheet* rangeSheet_ = nullptr;
  // A cell's format and the frame lines at its place (1 right, 2 bottom, 4 left, 8 top) to the
  // format SetBorders makes of them, in this workbook.
  std::unordered_map<quint64, int> framed_;
};

class TjqOLEExcelExport final : public TjqExportFilter {
  QUARNEL_OBJECT(TjqOLEExcelExport, TjqExportFilter)

 public:
  explicit TjqOLEExcelExport(TComponent* owner = nullptr);
  ~TjqOLEExcelExport() override;

  bool CellsMerged = true;
  bool CellsWrapWords = true;
  bool CellsBorders = true;
  bool HighQuality = true;
  bool PageBreaks = true;      // kept for the dialog
  bool ExportPictures = true;  // kept for the dialog; pictures are always placed
  bool OpenExcelAfterExport = false;
  double TopMargin = 0, LeftMargin = 0;  // kept for the dialog
  bool CellsAlign = false, CellsFillColor = false, CellsFontColor = false, CellsFontName = false,
       CellsFontSize = false, CellsFontStyle = false;
  double ScaleX = 1.0, ScaleY = 1.0;
  QString PageRange;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void ReleaseDocument() override;

  TJqExcel& Excel() { return *excel_; }

 private:
  bool PageSelected() const;
  void AfterExport(const QString& fileName);
  // Writes the kept pages into a new workbook file at path; Cancel raises EAbort.
  void WriteBook(TjqSpilledPages& pages, const QString& path);
  // "S<index>", the name of the document's style of that index in the workbook.
  const QString& StyleName(int index);
  // The workbook's format index of that style, found once.
  int StyleFormat(int index);
  // One laid page's cells, merges, borders and pictures, its first row at rowOffset + 1.
  void WritePage(TjqIEMatrix& m, const std::vector<int>& styleOf, int rowOffset,
                 TjqProgress& progress);

  bool registered_ = false;
  std::unique_ptr<TJqExcel> excel_;
  TjqPageList pages_;
  int pageNo_ = 0;
  int pictureCount_ = 0;
  std::unique_ptr<TjqSpilledPages> spilled_;
  std::vector<QString> styleNames_;
  std::vector<int> styleFormats_;
};

// Engine pixels (18600/203 per inch) in points.
double jqPixelsToPoints(double pixels);

}  // namespace quarnel
