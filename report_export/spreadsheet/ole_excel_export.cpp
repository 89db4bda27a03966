#include "report_export/spreadsheet/ole_excel_export.h"

#include <QCheckBox>
#include <climits>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "platform/graphics/bitmap.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/application.h"
#include "platform/ui/ui_service.h"
#include "report_export/matrix/hint_room.h"
#include "report_export/matrix/ie_matrix.h"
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

// Lines joined by line feeds, without carriage returns, characters of code 1 or trailing breaks.
QString LineFeedCellText(const QStringList& lines) {
  QString text = lines.join(QLatin1Char('\n'));
  text.remove(QLatin1Char('\r'));
  text.remove(QChar(1));
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

}  // namespace

double jqPixelsToPoints(double pixels) { return pixels * 72.0 * 203.0 / 18600.0; }

TJqExcel::TJqExcel() = default;
TJqExcel::~TJqExcel() = default;

void TJqExcel::Open() {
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
  WorkSheet->Range(row, col, row + rowSpan - 1, col + colSpan - 1);
  RangeRow1 = row;
  RangeCol1 = col;
  RangeRow2 = row + rowSpan - 1;
  RangeCol2 = col + colSpan - 1;
}

void TJqExcel::Merge() { WorkSheet->Range(RangeRow1, RangeCol1, RangeRow2, RangeCol2).Merge(); }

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
  TWbRange range = WorkSheet->Range(RangeRow1, RangeCol1, RangeRow2, RangeCol2);
  if (lines & 4) range.SetCellsBorder(xlEdgeLeft, xlContinuous);
  if (lines & 1) range.SetCellsBorder(xlEdgeRight, xlContinuous);
  if (lines & 8) range.SetBorder(xlEdgeTop, xlContinuous);
  if (lines & 2) range.SetBorder(xlEdgeBottom, xlContinuous);
}

void TJqExcel::SetStyle(const QString& name) {
  WorkSheet->Range(RangeRow1, RangeCol1, RangeRow2, RangeCol2).SetStyle(name);
}

void TJqExcel::SetValues(const std::vector<std::vector<QString>>& values) {
  WorkSheet->Range(RangeRow1, RangeCol1, RangeRow2, RangeCol2).SetValues(values);
}

TjqOLEExcelExport::TjqOLEExcelExport(TComponent* owner)
    : TjqExportFilter(owner), excel_(std::make_unique<TJqExcel>()) {
  ShowDialog = true;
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
  matrix_ = std::make_unique<TjqIEMatrix>();
  matrix_->ShowProgressWindow = true;
  matrix_->MaxRowHeight = 535.79L;
  matrix_->EdgeTolerance = 0.5L;
  TakeOverAfterExport([this](const QString& fileName) { AfterExport(fileName); });
  DocumentAfterExport = true;
  excel_ = std::make_unique<TJqExcel>();
  excel_->Open();
  if (!excel_->Opened) throw Exception(QStringLiteral("Failed to run Excel"));
  pageNo_ = 0;
  pictureCount_ = 0;
}

bool TjqOLEExcelExport::PageSelected() const { return pages_.Contains(pageNo_); }

void TjqOLEExcelExport::OnBeginPage() { ++pageNo_; }

void TjqOLEExcelExport::OnEndPage() {
  if (matrix_ && PageSelected()) matrix_->EndPage();
}

void TjqOLEExcelExport::OnData(int, int, TjqView* view) {
  if (matrix_ && view && PageSelected()) matrix_->AddView(view);
}

void TjqOLEExcelExport::ReleaseDocument() {
  TjqExportFilter::ReleaseDocument();
  matrix_.reset();
  excel_ = std::make_unique<TJqExcel>();
}

void TjqOLEExcelExport::AfterExport(const QString& fileName) {
  std::unique_ptr<TjqIEMatrix> matrix = std::move(matrix_);
  if (!matrix || (jqCurReport && jqCurReport->StopRequested)) return;
  matrix->BuildGrid();
  WriteSheet(*matrix);
  excel_->SetRange(1, 1, 1, 1);
  if (OpenExcelAfterExport) excel_->Show(true);
  jqWriteExportDocument(fileName,
                        [&](const QString& tempPath) { excel_->WorkBook->SaveAs(tempPath); });
  if (OpenExcelAfterExport && excel_->Visible) {
    jqOpenExportedFile(fileName);
  }
}

void TjqOLEExcelExport::WriteSheet(TjqIEMatrix& m) {
  TJqExcel& excel = *excel_;
  if (!excel.Opened) excel.Open();
  const int rows = m.RowCount(), cols = m.ColCount();
  // The last row and column never hold an object.
  if (rows - 1 > wbMaxRows || cols - 1 > wbMaxCols) {
    throw ESpreadsheetError(
        QStringLiteral("The report needs %1 rows and %2 columns, more than a sheet holds "
                       "(%3 rows, %4 columns): export fewer pages at a time")
            .arg(rows - 1)
            .arg(cols - 1)
            .arg(wbMaxRows)
            .arg(wbMaxCols));
  }
  if (jqCurReport && jqCurReport->PreparedPages->Count() > 0) {
    const TjqPreparedPageRec& first = jqCurReport->PreparedPages->Pages(0);
    excel.SetPage(first.Orientation == 1 ? xlLandscape : xlPortrait,
                  jqPixelsToPoints(first.Margins.Left), jqPixelsToPoints(first.Margins.Right),
                  jqPixelsToPoints(first.Margins.Top), jqPixelsToPoints(first.Margins.Bottom));
  }
  if (jqCurReport) jqCurReport->StopRequested = false;
  TjqProgress progress;
  // Cancel in any phase abandons the workbook: a part of it never takes the file's name.
  const auto stopWhenCancelled = [&progress] {
    if (progress.Terminated || (jqCurReport && jqCurReport->StopRequested))
      throw EAbort(QStringLiteral("Operation aborted"));
  };
  progress.Execute(rows - 1, QStringLiteral("Please wait"), true, true);
  for (int s = 1; s < rows; ++s) {
    progress.Tick();
    stopWhenCancelled();
    excel.SetRowHeight(s, static_cast<double>((m.YEdgeAt(s) - m.YEdgeAt(s - 1)) * ScaleY / 1.31L));
  }
  {
    progress.Execute(cols - 1, QStringLiteral("Progress columns"), true, true);
    for (int u = 1; u < cols; ++u) {
      progress.Tick();
      stopWhenCancelled();
      excel.SetColumnWidth(u, static_cast<double>((m.XEdgeAt(u) - m.XEdgeAt(u - 1)) * ScaleX / 8));
    }
  }
  {
    progress.Execute(m.StyleCount() - 1, QStringLiteral("Progress styles"), true, true);
    for (int i = 0; i < m.StyleCount(); ++i) {
      progress.Tick();
      stopWhenCancelled();
      const TjqIEMStyle& s = *m.StyleAt(i);
      TWbFormat& st = excel.WorkBook->AddStyle(QStringLiteral("S%1").arg(i));
      st.Bold = s.Font.Style() & fsBold;
      st.Italic = s.Font.Style() & fsItalic;
      st.Underline = s.Font.Style() & fsUnderline;
      st.FontName = s.Font.Name();
      st.FontSize = s.Font.Size();
      st.FontColor = s.Font.Color();
      st.Interior = s.FillColor;
      st.VerticalAlignment = VerticalAlignment(s.Alignment);
      st.HorizontalAlignment = HorizontalAlignment(s.Alignment);
      ProcessMessages();
    }
  }
  std::vector<std::vector<QString>> values(std::max(rows - 1, 0),
                                           std::vector<QString>(std::max(cols - 1, 0)));
  {
    progress.Execute(rows, QStringLiteral("Progress objects"), true, true);
    for (int s = 1; s <= rows; ++s) {
      progress.Tick();
      stopWhenCancelled();
      for (int b = 1; b <= cols; ++b) {
        const int p = m.CellAt(b - 1, s - 1);
        if (p < 0) continue;
        TjqIEMObject* o = m.ObjectByIndex(p);
        if (o->Mark != 0) continue;
        o->Mark = 1;
        int col, row, colSpan, rowSpan;
        m.GetPlacement(p, col, row, colSpan, rowSpan);
        excel.SetRange(b, s, colSpan, rowSpan);
        if (o->IsText) {
          if (HighQuality) excel.SetStyle(QStringLiteral("S%1").arg(o->StyleIndex));
          if (CellsMerged && (colSpan > 1 || rowSpan > 1)) {
            excel.SetRange(b, s, colSpan, rowSpan);
            excel.Merge();
          }
          if (CellsBorders) excel.SetBorders(o->Style->FrameLines);
          values[s - 1][b - 1] = LineFeedCellText(o->Text);
        } else if (o->Picture) {
          ++pictureCount_;
          excel.WorkSheet->AddPicture(s, b, 0, 0, o->Picture->Image(), o->Picture->Width() / 1.33,
                                      o->Picture->Height() / 1.33);
        }
      }
    }
  }
  if (rows > 1 && cols > 1) {
    excel.SetRange(1, 1, cols - 1, rows - 1);
    excel.SetValues(values);
  }
  if (CellsWrapWords) {
    // Wrapping for every cell of the sheet: the cells that hold anything carry it.
    for (const auto& [pos, cell] : excel.WorkSheet->CellMap()) {
      Q_UNUSED(cell);
      excel.WorkSheet->Cells(pos.first, pos.second).SetWrapText(true);
    }
  }
}

}  // namespace quarnel
