#pragma once
// TjqExcelExport: each prepared page laid on a grid made of its memos' edges, written into an
// .xlsx workbook (one sheet per page, or all pages on one sheet with page breaks). Each page's
// cells go into the file beside the target as the page ends and are then forgotten, so memory
// does not grow with the pages; the file takes the target's name after the export. A memo partly covered by a later one keeps the
// parts left uncovered; other objects lie over the grid as pictures. TjqExcel is the link to the workbook,
// TjqExcelWriteBuffer gathers the values of consecutive rows and writes them as one array.
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/preview/export_filter.h"
#include "platform/ui/form.h"

class QCheckBox;
class QPushButton;

namespace quarnel {

class TFileReplacement;
class TWorkbook;
class TWbSheet;
class TXlsxStreamWriter;
class TjqExcel;
struct TjqPreparedPageRec;
class TOptimizer;
struct TOptPlacement;
struct TOptRect;
class TjqEMFPages;
class TjqMemoView;

class TjqExcelWriteBuffer final {
 public:
  explicit TjqExcelWriteBuffer(TjqExcel* link) : link_(link) {}

  int Capacity() const { return capacity_; }
  int LeftColumn() const { return leftColumn_; }
  int RightColumn() const { return rightColumn_; }
  // A different value starts a new block at the next Put.
  void SetCapacity(int value);
  void SetLeftColumn(int value);
  void SetRightColumn(int value);

  void Clear();
  // Ignored while the link has no sheet.
  void Put(int row, int col, const QString& value);
  // Writes the block as one array; cells of the block without a value are written empty.
  void Flush();

  int TopRow() const { return top_; }
  int BottomRow() const { return bottom_; }

 private:
  TjqExcel* link_;
  std::vector<std::vector<QString>> values_;
  int top_ = 0, bottom_ = 0;
  int leftColumn_ = 1, rightColumn_ = 1, capacity_ = 100;
};

class TjqExcel final {
 public:
  TjqExcel();
  ~TjqExcel();
  TjqExcel(const TjqExcel&) = delete;
  TjqExcel& operator=(const TjqExcel&) = delete;

  // A new workbook with its first sheet as the current one; "Failed to run Excel" is shown and
  // raised when it cannot be made.
  void Start();
  void SaveAs(const QString& fileName);
  void SetVisible(bool visible) { Visible = visible; }
  void PutValue(int row, int col, const QString& value) { Buffer.Put(row, col, value); }

  bool Running = false;
  bool Visible = false;
  std::unique_ptr<TWorkbook> WorkBook;
  TWbSheet* WorkSheet = nullptr;
  TjqExcelWriteBuffer Buffer{this};
};

// A memo, or the picture of another object, of the current page, as far as the export uses it.
struct TjqExcelObject {
  bool IsPicture = false;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  QString Text;  // a memo's lines as its cell holds them
  QString FontName;
  int FontSize = 10;
  bool Bold = false;
  bool StrikeOut = false;
  bool Filled = false;  // the memo's fill hides what lies under it on the page
  int FrameTyp = 0;
  QString Tag;
  // A picture's image; none for a memo, which a page brings by the hundred.
  std::unique_ptr<QImage> Picture;
};

class TjqExcelExport : public TjqExportFilter {
  QUARNEL_OBJECT(TjqExcelExport, TjqExportFilter)

 public:
  explicit TjqExcelExport(TComponent* owner = nullptr);
  ~TjqExcelExport() override;

  // Off unless asked: a report of thousands of pages opened unasked can exhaust the machine.
  bool OpenAfterExport = false;
  bool BreakOnSheets = true;

  int ShowModal() override;
  void OnBeginDoc() override;
  void OnEndDoc() override;
  void OnBeginPage() override;
  void OnEndPage() override;
  void OnData(int x, int y, TjqView* view) override;
  void OnText(const TRect& drawRect, int pos1, TjqView* view, int lineFrameTyp, const QString& text,
              int pos2) override;
  void ReleaseDocument() override;

  TjqExcel* Excel() const { return excel_.get(); }
  const std::vector<int>& XEdges() const { return xEdges_; }
  const std::vector<int>& YEdges() const { return yEdges_; }
  // The rows one sheet of the current report's pages takes, counted from their memos without
  // drawing a text (never more than the page loop lays, and as many for memos that do not size
  // themselves): what a one-sheet export is refused by before it begins.
  qint64 SheetRowsNeeded();

 private:
  void AfterExport(const QString& fileName);
  // The copies of the page's objects: a picture of what the page shows of a view, in the box
  // the view had before it was drawn (drawing a barcode narrows it to its bars), and a memo at
  // the place its text stands (its drawing rectangle's corner, its width and height there).
  void AddPicture(const TjqView& view, QImage image, int width, int height);
  void AddMemo(const TjqMemoView& memo, int left, int top, int width, int height);
  // Forgets the page's objects, keeping their texts' room.
  void ForgetObjects();
  // Runs a step of the workbook's writer; a refusal of the device names the target.
  void Write(const std::function<void()>& step);
  // One part of a memo: the first carries its text.
  void WriteMemo(const TjqExcelObject& memo, const TOptPlacement& piece, bool content);
  // The workbook's format of a memo's cell with frame lines on these sides (1 right, 2 bottom,
  // 4 left, 8 top): found once for each face and sides, where setting the cell's alignment,
  // font and lines one at a time looked up the workbook's formats for each.
  int CellFormat(const TjqExcelObject& memo, int sides);
  void WritePicture(const TjqExcelObject& picture);
  // Gives the page's sheet the report page's paper and shrinks its print so that the page,
  // its cols columns and rows rows, prints on one sheet page.
  void PrintAsThePage(const TjqPreparedPageRec& page, int cols, int rows);
  // Points a reader takes for the sheet's columns 1 to cols as they stand now.
  double ColumnsWidth(int cols) const;
  // One sheet of all pages: every page is laid on the columns the last page that set them left,
  // so the sheet is shrunk as much as the widest of them needs on the narrowest paper.
  void FitTheLastColumns();
  // Sorts the page's edges and drops the repeated ones.
  static void SortEdges(std::vector<int>& edges);
  // Whether the pages may take more rows than a sheet holds: by their heights, then by the rows
  // of some of them.
  bool MayOverflowASheet(TjqEMFPages& pages);
  // The rows of one page of the current report, counted as SheetRowsNeeded counts them.
  int PageRows(TjqEMFPages& pages, int index);
  static constexpr int kSampledPages = 64;
  // While counting: the box of a memo whose lines make rows.
  void CountMemo(const TjqMemoView& memo);
  // The optimiser of a page's memos, reset, its empty rows between data rows joined: one serves
  // every page, which lays its grid in the room of the page before.
  TOptimizer& PageLayout();

  bool registered_ = false;
  std::unique_ptr<TjqExcel> excel_;  // the workbook's formats; its sheet is sheet_
  std::unique_ptr<TFileReplacement> replacement_;
  std::unique_ptr<TXlsxStreamWriter> writer_;
  std::unique_ptr<TWbSheet> sheet_;  // the page's sheet, or the one sheet of all pages
  std::vector<TjqExcelObject> objects_;
  // The texts of the memos of the pages before, their room for the next page's memos.
  std::vector<QString> spareTexts_;
  // The faces of the workbook's memos, each with its formats by frame sides (-1: not made yet).
  struct TFace {
    QString Name;
    int Size = 0;
    bool Bold = false, StrikeOut = false;
    std::array<int, 16> Formats;
  };
  std::vector<TFace> faces_;
  size_t lastFace_ = 0;
  const TjqView* lastMemo_ = nullptr;  // the view whose lines arrive now
  const TjqView* roundedMemo_ = nullptr;  // the memo whose rounded body was drawn as a picture
  bool counting_ = false;  // the pages go by only to be counted
  std::vector<TOptRect> countRects_;  // the counted page's memos
  std::unique_ptr<TOptimizer> layout_;
  std::vector<int> xEdges_, yEdges_;
  int pictureCount_ = 0;
  int pageNumber_ = 0;
  int rowOffset_ = 0;
  int maxRow_ = 0;
  // One sheet of all pages: the most columns a page took and the least width a page's paper
  // leaves them (points; 0 before the first page).
  int widestCols_ = 0;
  double narrowestRoom_ = 0;
};

class TjqXLSExportForm final : public TForm {
  QUARNEL_OBJECT(TjqXLSExportForm, TForm)

 public:
  explicit TjqXLSExportForm(TjqExcelExport* filter);
  ~TjqXLSExportForm() override;

  QCheckBox* cbOnSheets;
  QCheckBox* cbOpen;
  QPushButton* Button1;
  QPushButton* Button2;

  void FormShow();
  void FormClose();

 private:
  TjqExcelExport* filter_;
};

}  // namespace quarnel
