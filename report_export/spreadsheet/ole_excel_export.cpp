#include "report_export/spreadsheet/ole_excel_export.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <unordered_set>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_stream.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"
#include "report_export/matrix/hint_room.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/matrix/page_spill.h"
#include "report_export/matrix/progress.h"
#include "report_export/spreadsheet/export_file.h"
#include "report_export/spreadsheet/xml_excel_dialog.h"

namespace quarnel {

namespace {

int HorizontalAlignment(int alignment) {
  if ((alignment & 3) == 3) return xlHAlignJustify;
  if (alignment & 1) return xlHAlignRight;
  if (alignment & 2) return xlHAlignCenter;
  return xlHAlignLeft;
}

int VerticalAlignment(int alignment) {
  if (alignment & 8) return xlVAlignCenter;
  if (alignment & 16) return xlVAlignBottom;
  return xlVAlignTop;
}

// How the kept pages are laid on the sheet's rows.
constexpr long double kMaxRowHeight = 535.79L, kTolerance = 0.5L;

// Lines joined by line feeds, without carriage returns, characters of code 1 or trailing breaks.
QString LineFeedCellText(const QStringList& lines) {
  // Most cells hold one plain line: it is shared, not copied.
  if (lines.size() == 1) {
    const QString& line = lines.front();
    if ((line.isEmpty() || line.back() != QLatin1Char('\n')) &&
        std::none_of(line.begin(), line.end(),
                     [](QChar ch) { return ch.unicode() == '\r' || ch.unicode() == 1; }))
      return line;
  }
  QString text = lines.join(QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  text.remove(QChar(1));
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

}  // namespace

double jqPixelsToPoints(double pixels) { return pixels * 72.0 * 203.0 / 18600.0; }

const QString& TjqOLEExcelExport::StyleName(int index) {
  while (int(styleNames_.size()) <= index)
    styleNames_.push_back(QStringLiteral("S%1").arg(styleNames_.size()));
  return styleNames_[size_t(index)];
}

int TjqOLEExcelExport::StyleFormat(int index) {
  if (int(styleFormats_.size()) <= index) styleFormats_.resize(size_t(index) + 1, -1);
  int& format = styleFormats_[size_t(index)];
  // Found at the style's first cell, as naming the style there did.
  if (format < 0) {
    TWorkbook& book = *excel_->WorkBook;
    format = book.FormatIndex(book.StyleFormat(StyleName(index)));
  }
  return format;
}

TJqExcel::TJqExcel() = default;
TJqExcel::~TJqExcel() = default;

void TJqExcel::Open() {
  framed_.clear();
  try {
    WorkBook = std::make_unique<TWorkbook>();
    WorkSheet = WorkBook->Sheet(1);
    Opened = true;
  } catch (const std::exception&) {
    WorkBook.reset();
    WorkSheet = nullptr;
    Opened = false;
  }
}

QString TJqExcel::ColumnName(int n) { return WbColumnName(n); }

QString TJqExcel::CellName(int col, int row) { return WbCellName(row, col); }

void TJqExcel::SetRange(int col, int row, int colSpan, int rowSpan) {
  if (colSpan <= 0 || rowSpan <= 0) return;
  // Checks the corners against the format's limits.
  range_.emplace(WorkSheet->Range(row, col, row + rowSpan - 1, col + colSpan - 1));
  rangeSheet_ = WorkSheet;
  RangeRow1 = row;
  RangeCol1 = col;
  RangeRow2 = row + rowSpan - 1;
  RangeCol2 = col + colSpan - 1;
}

void TJqExcel::Merge() { Range().Merge(); }

void TJqExcel::SetColumnWidth(int col, double width) {
  WorkSheet->SetColumnWidth(col, qBound(0.0, width, 255.0));
}

void TJqExcel::SetRowHeight(int row, double height) {
  WorkSheet->SetRowHeight(row, qBound(0.0, height, 409.0));
}

void TJqExcel::SetPage(int orientation, double left, double right, double top, double bottom) {
  WorkSheet->SetMargins(left / 72, right / 72, top / 72, bottom / 72);
  WorkSheet->SetOrientation(orientation);
}

void TJqExcel::SetBorders(int lines) {
  if ((lines & 15) == 0) return;
  TWbRange& range = Range();
  // Each cell takes the lines at its place: left and right everywhere, top on the first row,
  // bottom on the last. The format a cell of one format takes with its lines is made once, as
  // the four changes one at a time make it, and remembered: a framed list's cells take a few
  // formats by turns. That holds when every cell of the range starts from one format; then the
  // cells, taken in rows, make the formats in the order the four changes over the range do.
  const auto formatAt = [this](int row, int col) {
    const TWbCell* cell = WorkSheet->CellAt(row, col);
    return cell ? cell->Format : 0;
  };
  const int from = formatAt(RangeRow1, RangeCol1);
  bool uniform = true;
  for (int r = RangeRow1; r <= RangeRow2 && uniform; ++r)
    for (int c = RangeCol1; c <= RangeCol2 && uniform; ++c) uniform = formatAt(r, c) == from;
  // The four sides one at a time, in this order.
  const auto setSides = [](TWbRange& cells, int sides) {
    if (sides & 4) cells.SetCellsBorder(xlEdgeLeft, xlContinuous);
    if (sides & 1) cells.SetCellsBorder(xlEdgeRight, xlContinuous);
    if (sides & 8) cells.SetBorder(xlEdgeTop, xlContinuous);
    if (sides & 2) cells.SetBorder(xlEdgeBottom, xlContinuous);
  };
  if (!uniform) {
    setSides(range, lines);
    return;
  }
  for (int r = RangeRow1; r <= RangeRow2; ++r)
    for (int c = RangeCol1; c <= RangeCol2; ++c) {
      const int sides = (lines & 5) | (r == RangeRow1 ? lines & 8 : 0) |
                        (r == RangeRow2 ? lines & 2 : 0);
      if (sides == 0) continue;
      const quint64 key = quint64(quint32(from)) << 4 | quint64(sides);
      if (const auto made = framed_.find(key); made != framed_.end()) {
        WorkSheet->FormatCell(r, c, made->second);
        continue;
      }
      TWbRange cell = WorkSheet->Range(r, c, r, c);
      setSides(cell, sides);
      framed_.emplace(key, formatAt(r, c));
    }
}

void TJqExcel::SetStyle(const QString& name) { Range().SetStyle(name); }

void TJqExcel::SetFormat(int format) { Range().Assign(format); }

void TJqExcel::SetValues(const std::vector<std::vector<QString>>& values) {
  Range().SetValues(values);
}

TjqOLEExcelExport::TjqOLEExcelExport(TComponent* owner)
    : TjqExportFilter(owner), excel_(std::make_unique<TJqExcel>()) {
  ShowDialog = true;
  // Each object is copied into the page's matrix as it comes.
  TakesSharedViews = true;
  TakesTextLines = false;
  registered_ = jqRegisterExportFilter(this, jqLoadStr(54840), QStringLiteral("*.xlsx"));
}

TjqOLEExcelExport::~TjqOLEExcelExport() {
  if (registered_) jqUnRegisterExportFilter(this);
}

int TjqOLEExcelExport::ShowModal() {
  int result = mrOk;
  if (ShowDialog) {
    TjqOLEExcelSet dialog;
    dialog.CB_Merged->setChecked(CellsMerged);
    dialog.CB_WrapWords->setChecked(CellsWrapWords);
    dialog.CB_Borders->setChecked(CellsBorders);
    dialog.CB_PageBreaks->setChecked(PageBreaks);
    dialog.CB_Pictures->setChecked(ExportPictures);
    dialog.CB_OpenExcel->setChecked(OpenExcelAfterExport);
    dialog.CB_HQ->setChecked(HighQuality);
    dialog.SetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
    jqGiveTextRoom(&dialog);
    result = dialog.ShowModal();
    CellsMerged = dialog.CB_Merged->isChecked();
    CellsWrapWords = dialog.CB_WrapWords->isChecked();
    CellsBorders = dialog.CB_Borders->isChecked();
    PageBreaks = dialog.CB_PageBreaks->isChecked();
    ExportPictures = dialog.CB_Pictures->isChecked();
    OpenExcelAfterExport = dialog.CB_OpenExcel->isChecked();
    HighQuality = dialog.CB_HQ->isChecked();
    dialog.GetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
  } else {
    PageRange.clear();
  }
  ParsePageList(PageRange, INT_MAX, false);
  return result;
}

void TjqOLEExcelExport::OnBeginDoc() {
  pages_ = jqExportPageList(PageRange, jqTotalPages);
  TakeOverAfterExport([this](const QString& fileName) { AfterExport(fileName); });
  DocumentAfterExport = true;
  excel_ = std::make_unique<TJqExcel>();
  excel_->Open();
  if (!excel_->Opened) throw Exception(QStringLiteral("Failed to run Excel"));
  spilled_ = std::make_unique<TjqSpilledPages>(QFileInfo(ExportFileName).absolutePath());
  // The pixel a band leaves between its row's cells and the next row's is no sheet row of its
  // own: that made two sheet rows a data row.
  spilled_->RowGapTolerance = kSheetRowGap;
  // The rows the pages need are counted as they come, so that a report a sheet cannot hold is
  // refused before a row is written, without laying every page twice.
  spilled_->CountRows(kMaxRowHeight, kTolerance);
  pageNo_ = 0;
  pictureCount_ = 0;
  styleNames_.clear();
}

bool TjqOLEExcelExport::PageSelected() const { return pages_.Contains(pageNo_); }

void TjqOLEExcelExport::OnBeginPage() {
  ++pageNo_;
  if (!spilled_ || !PageSelected()) return;
  spilled_->BeginPage();
  // Its unfilled shapes lie whole over the cells: a rounded box's body among them.
  spilled_->Page()->RoundedBodies = true;
}

void TjqOLEExcelExport::OnEndPage() {
  // A picture's content goes with its record, as PNG: what the page showed, see-through parts
  // included.
  if (spilled_) spilled_->EndPage(jqSpillPicture);
}

void TjqOLEExcelExport::OnData(int, int, TjqView* view) {
  if (spilled_ && spilled_->Page() && view) spilled_->Page()->AddView(view);
}

void TjqOLEExcelExport::ReleaseDocument() {
  TjqExportFilter::ReleaseDocument();
  spilled_.reset();
  excel_ = std::make_unique<TJqExcel>();
}

void TjqOLEExcelExport::AfterExport(const QString& fileName) {
  std::unique_ptr<TjqSpilledPages> pages = std::move(spilled_);
  if (!pages || (jqCurReport && jqCurReport->StopRequested)) return;
  if (OpenExcelAfterExport) excel_->Show(true);
  // A refused write of the kept pages is a refused write of the workbook: both name the target.
  jqWriteExportDocument(fileName, [&](const QString& tempPath) { WriteBook(*pages, tempPath); });
  // The kept pages go before the workbook is shown.
  pages.reset();
  excel_->WorkBook.reset();
  excel_->WorkSheet = nullptr;
  if (OpenExcelAfterExport && excel_->Visible) jqOpenExportedFile(fileName);
}

void TjqOLEExcelExport::WriteBook(TjqSpilledPages& pages, const QString& path) {
  TJqExcel& excel = *excel_;
  if (!excel.Opened) excel.Open();
  const std::vector<TjqIEMPos> columns = pages.Columns(0.5L);
  const int cols = int(columns.size());
  if (jqCurReport) jqCurReport->StopRequested = false;
  TjqProgress progress;
  // Cancel in any phase abandons the workbook: a part of it never takes the file's name.
  const auto stopWhenCancelled = [&progress] {
    if (progress.Terminated || (jqCurReport && jqCurReport->StopRequested))
      throw EAbort(QStringLiteral("Operation aborted"));
  };
  // The rows the pages need were counted as they were kept: a report a sheet cannot hold is
  // refused before a row is written.
  progress.Execute(1, QStringLiteral("Please wait"), true, true);
  progress.Tick();
  stopWhenCancelled();
  const int rows = pages.Rows();
  // The last column boundary never starts a cell.
  if (rows > wbMaxRows || cols - 1 > wbMaxCols) {
    throw jqSheetTooSmall(rows, cols - 1, QStringLiteral("Экспортируйте меньше страниц за раз."));
  }
  if (jqCurReport && jqCurReport->PreparedPages->Count() > 0) {
    const TjqPreparedPageRec& first = jqCurReport->PreparedPages->Pages(0);
    excel.SetPage(first.Orientation == 1 ? xlLandscape : xlPortrait,
                  jqPixelsToPoints(first.Margins.Left), jqPixelsToPoints(first.Margins.Right),
                  jqPixelsToPoints(first.Margins.Top), jqPixelsToPoints(first.Margins.Bottom));
  }
  progress.Execute(cols - 1, QStringLiteral("Progress columns"), true, true);
  for (int u = 1; u < cols; ++u) {
    progress.Tick();
    stopWhenCancelled();
    excel.SetColumnWidth(
        u, static_cast<double>((columns[size_t(u)].Value - columns[size_t(u) - 1].Value) * ScaleX / 8));
  }
  // The document's styles become the workbook's as the pages bring them, each before its first
  // cell: a page is laid once.
  TjqDocumentStyles styles;
  size_t stylesAdded = 0;
  styleFormats_.clear();
  const auto addStyles = [&] {
    for (; stylesAdded < styles.List().size(); ++stylesAdded) {
      const size_t i = stylesAdded;
      const TjqIEMStyle& s = *styles.List()[i];
      TWbFormat& st = excel.WorkBook->AddStyle(StyleName(int(i)));
      st.Bold = s.Font.Style() & fsBold;
      st.Italic = s.Font.Style() & fsItalic;
      st.Underline = s.Font.Style() & fsUnderline;
      st.StrikeOut = s.Font.Style() & fsStrikeOut;
      st.FontName = s.Font.Name();
      st.FontSize = s.Font.Size();
      st.FontColor = s.Font.Color();
      st.Interior = s.FillColor;
      st.VerticalAlignment = VerticalAlignment(s.Alignment);
      st.HorizontalAlignment = HorizontalAlignment(s.Alignment);
    }
  };
  progress.Execute(1, QStringLiteral("Progress styles"), true, true);
  progress.Tick();
  stopWhenCancelled();
  progress.Execute(rows, QStringLiteral("Progress objects"), true, true);
  TXlsxStreamWriter writer(*excel.WorkBook, path);
  writer.BeginSheet(excel.WorkSheet->Name());
  int rowOffset = 0;
  pages.Lay(
      columns, kMaxRowHeight, kTolerance,
      [&](TjqIEMatrix& m) {
        const std::vector<int> styleOf = styles.Map(m);
        addStyles();
        WritePage(m, styleOf, rowOffset, progress);
        writer.WriteRows(*excel.WorkSheet);
        excel.WorkSheet->ClearRows();
        rowOffset += std::max(m.RowCount() - 1, 0);
        return true;
      },
      jqUnspillPicture);
  writer.EndSheet(*excel.WorkSheet);
  writer.Close();
}

void TjqOLEExcelExport::WritePage(TjqIEMatrix& m, const std::vector<int>& styleOf, int rowOffset,
                                  TjqProgress& progress) {
  TJqExcel& excel = *excel_;
  const int rows = m.RowCount(), cols = m.ColCount();
  // An unfilled shape (a frame, a diagonal line) goes whole over the cells, as the page draws it
  // over what lies under it: cut to the cells nothing else held, a line across a table of texts
  // was lost where it crossed them. It stands from the row and column of its corner, as wide and
  // tall as a reader lays the columns and rows between its edges (a column of w pixels is
  // w / 8 characters, narrower than the page): a frame stays around the cells it holds and a
  // rounded body over its text's fill.
  std::unordered_set<const TjqIEMObject*> drawn;
  const auto drawWhole = [&](const TjqIEMObject& shape) {
    if (!shape.Picture || !drawn.insert(&shape).second) return;
    int col = 0, row = 0;
    while (col + 2 < cols && m.XEdgeAt(col) < shape.Left) ++col;
    while (row + 2 < rows && m.YEdgeAt(row) < shape.Top) ++row;
    long double readerW = 0, readerH = 0;
    for (int c = col; c + 1 < cols && m.XEdgeAt(c + 1) <= shape.Left + shape.Width; ++c)
      readerW += WbColumnPixels(double((m.XEdgeAt(c + 1) - m.XEdgeAt(c)) * ScaleX / 8));
    for (int r = row; r + 1 < rows && m.YEdgeAt(r + 1) <= shape.Top + shape.Height; ++r)
      readerH += std::floor(double((m.YEdgeAt(r + 1) - m.YEdgeAt(r)) * ScaleY / 1.31L) * 4 / 3);
    const double fitX = shape.Width > 0 && readerW > 0 ? double(readerW / shape.Width) : 1;
    const double fitY = shape.Height > 0 && readerH > 0 ? double(readerH / shape.Height) : 1;
    ++pictureCount_;
    excel.WorkSheet->AddPicture(rowOffset + row + 1, col + 1, 0, 0, shape.Picture->Image(),
                                shape.Picture->Width() * fitX / 1.33,
                                shape.Picture->Height() * fitY / 1.33);
  };
  for (int s = 1; s < rows; ++s) {
    progress.Advance();
    if (progress.Terminated || (jqCurReport && jqCurReport->StopRequested))
      throw EAbort(QStringLiteral("Operation aborted"));
    excel.SetRowHeight(rowOffset + s,
                       static_cast<double>((m.YEdgeAt(s) - m.YEdgeAt(s - 1)) * ScaleY / 1.31L));
    for (int b = 1; b < cols; ++b) {
      const int p = m.CellAt(b - 1, s - 1);
      if (p < 0) continue;
      TjqIEMObject* o = m.ObjectByIndex(p);
      if (o->Mark != 0) continue;
      o->Mark = 1;
      int col, row, colSpan, rowSpan;
      m.GetPlacement(p, col, row, colSpan, rowSpan);
      const int top = rowOffset + s;
      // Most texts take one cell without frame lines: its format and value are set on the cell
      // itself, as the range's calls would set them.
      if (o->IsText && HighQuality && colSpan == 1 && rowSpan == 1 &&
          !(CellsBorders && o->Style->FrameLines != 0)) {
        TWbCell& cell = excel.WorkSheet->FormatCell(
            top, b, StyleFormat(styleOf[size_t(o->StyleIndex)]));
        const QString text = LineFeedCellText(o->Text);
        if (!text.isEmpty()) cell.SetText(text);
        continue;
      }
      excel.SetRange(b, top, colSpan, rowSpan);
      if (o->IsText) {
        if (HighQuality) excel.SetFormat(StyleFormat(styleOf[size_t(o->StyleIndex)]));
        if (CellsMerged && (colSpan > 1 || rowSpan > 1)) excel.Merge();
        if (CellsBorders) excel.SetBorders(o->Style->FrameLines);
        const QString text = LineFeedCellText(o->Text);
        if (!text.isEmpty()) excel.WorkSheet->Cells(top, b).SetValue(text);
      } else if (o->Unfilled) {
        drawWhole(o->CutFrom ? *o->CutFrom : *o);
      } else if (o->Picture) {
        ++pictureCount_;
        excel.WorkSheet->AddPicture(top, b, 0, 0, o->Picture->Image(), o->Picture->Width() / 1.33,
                                    o->Picture->Height() / 1.33);
      }
    }
  }
  for (int p = 0; p < m.PlacementCount(); ++p)
    if (const TjqIEMObject* o = m.ObjectByIndex(p); o->Unfilled && !o->CutFrom) drawWhole(*o);
  if (CellsWrapWords) {
    // Wrapping for every cell of the sheet: the cells that hold anything carry it.
    excel.WorkSheet->SetWrapTextOfCells(true);
  }
}

}  // namespace quarnel
