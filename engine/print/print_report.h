#pragma once
// Printing prepared pages on the engine's printer: the page list of a range text, one print job
// per paper setting, copies, collation and the odd/even choice. The report's
// PrintPreparedReport runs a TjqPrintRun over its prepared pages.
#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "engine/model/printer.h"
#include "platform/graphics/rect.h"

namespace quarnel {

class TCanvas;
class TPrinter;

// The pages a range text chooses: every page (an empty text), or the pages in its ranges, kept
// as intervals clamped to the prepared pages.
class TjqPageList final {
 public:
  bool Everything() const { return everything_; }
  // pageNo is 1-based.
  bool Contains(int pageNo) const;
  const std::vector<std::pair<int, int>>& Ranges() const { return ranges_; }

 private:
  friend TjqPageList ParsePageList(const QString& text, int pageCount, bool openEndToLast);
  bool everything_ = false;
  std::vector<std::pair<int, int>> ranges_;
};

// "1-3,5", "3-" (to the last page), blanks anywhere; a range that runs backwards chooses nothing;
// "1-3-5" is the range 3-5. A malformed number raises EConvertError naming it. Without
// openEndToLast a text ending in "-" is malformed as well (the export filters read it so).
TjqPageList ParsePageList(const QString& text, int pageCount, bool openEndToLast = true);

// The page list of an export filter: the text as ParsePageList reads it without open ends. A
// text that is not empty but chooses none of the pageCount pages raises EConvertError, so that
// an export never runs with a range the user mistyped.
TjqPageList jqExportPageList(const QString& text, int pageCount);

// The paper settings of a prepared page as printing reads them.
struct TjqPrintPageSettings {
  qint32 PaperSize = 9;
  qint32 PaperWidth = 0;  // 0.1 mm
  qint32 PaperHeight = 0;
  quint8 Orientation = 0;
  qint32 Bin = -1;
  bool WithinMargins = true;
  std::array<qint32, 4> Margins{};  // left, top, right, bottom in engine pixels
};

// What printing needs of the prepared pages (the report's prepared pages offer it).
class TjqPrintablePages {
 public:
  virtual ~TjqPrintablePages() = default;
  virtual int PageCount() const = 0;
  virtual TjqPrintPageSettings PageSettings(int index) const = 0;
  // The page's geometry, refreshed from the printer before the page is drawn.
  virtual TjqPageGeometry& PageGeometry(int index) = 0;
  virtual void SetPageVisible(int index, bool visible) = 0;
  // Draws the page into rect of canvas (device pixels). A page that is not visible releases
  // what it rebuilt for drawing and draws nothing.
  virtual void DrawPage(int index, TCanvas& canvas, const TRect& rect) = 0;
};

// Where a page goes on the printer's canvas, whose origin is the printable area's corner: the
// whole sheet when the page keeps its margins, else the printable area inset by the margins.
TRect jqPrintTargetRect(const TjqPrintPageSettings& page, const TjqPageGeometry& geometry);

// One print run of prepared pages on jqGlobalPrinter and the platform printer.
class TjqPrintRun final {
 public:
  explicit TjqPrintRun(TjqPrintablePages& pages) : pages_(pages) {}
  TjqPrintRun(const TjqPrintRun&) = delete;
  TjqPrintRun& operator=(const TjqPrintRun&) = delete;

  // The jobs' name; "Untitled" when empty.
  QString Title;
  // Called once before the first job begins.
  std::function<void()> OnPrintReport;
  // After each printed page, with its 1-based number.
  std::function<void(int pageNo)> OnPagePrinted;
  // Polled after each page; true aborts the running job and ends printing.
  std::function<bool()> StopRequested;

  // oddEven: 0 every page of the range, 1 odd page numbers, 2 even ones. Nothing happens
  // without prepared pages. Platform printer errors propagate (the running job is aborted).
  void Print(const QString& pageRange, int copies, bool collate, quint8 oddEven);

 private:
  void PrintPage(int index);
  void BeginJob();
  void EndJob();
  bool Stopped() const { return StopRequested && StopRequested(); }

  TjqPrintablePages& pages_;
  TPrinter* printer_ = nullptr;
  int copies_ = 1;
  bool collate_ = true;
  quint8 oddEven_ = 0;
  bool firstPage_ = true;
  int pagesInJob_ = 0;
};

}  // namespace quarnel
