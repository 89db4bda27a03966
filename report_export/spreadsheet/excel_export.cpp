#include "report_export/spreadsheet/excel_export.h"

#include <QCheckBox>
#include <QPushButton>
#include <algorithm>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/string_table.h"
#include "engine/model/view_support.h"
#include "engine/views/memo_export_box.h"
#include "engine/views/memo_layout.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/string_room.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_stream.h"
#include "platform/ui/application.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/ui_service.h"
#include "report_export/matrix/hint_room.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/matrix/view_picture.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/spreadsheet/export_file.h"
#include "report_export/spreadsheet/layout_optimizer.h"
#include "report_export/spreadsheet/ole_excel_export.h"

namespace quarnel {

namespace {

// The lines joined by line feeds, without line marks and carriage returns, and without a final
// line feed, into room (jqRoomFor); in one pass, as a list's memos are nearly all one plain
// line each.
void MemoTextInto(QString& room, const TStringList& memo) {
  // One look at each character: the lines are short, and two searches cost more than they.
  const auto plain = [](QStringView line) {
    return std::none_of(line.begin(), line.end(),
                        [](QChar c) { return c.unicode() == 1 || c.unicode() == '\r'; });
  };
  const int count = memo.Count();
  if (count == 0) return jqCopyInto(room, QString());
  if (count == 1) {
    const QString& line = memo.At(0);
    if (plain(line) && !line.endsWith(QLatin1Char('\n'))) return jqCopyInto(room, line);
  }
  // Written where it stays, then cut to what was written: the room is never shared with the
  // lines it is made of.
  qsizetype size = 0;
  for (int i = 0; i < count; ++i) size += memo.At(i).size() + 1;
  QChar* const start = jqRoomFor(room, size);
  QChar* at = start;
  for (int i = 0; i < count; ++i) {
    if (i > 0) *at++ = QLatin1Char('\n');
    const QString& line = memo.At(i);
    if (plain(line)) {
      at = std::copy(line.begin(), line.end(), at);
      continue;
    }
    for (const QChar c : line)
      if (c != QChar(1) && c != QLatin1Char('\r')) *at++ = c;
  }
  if (at != start && at[-1] == QLatin1Char('\n')) --at;
  room.resize(at - start);
}

}  // namespace

void TjqExcelWriteBuffer::SetCapacity(int value) {
  if (value != capacity_) bottom_ = 0;
  capacity_ = value;
}

void TjqExcelWriteBuffer::SetLeftColumn(int value) {
  if (value != leftColumn_) bottom_ = 0;
  leftColumn_ = value;
}

void TjqExcelWriteBuffer::SetRightColumn(int value) {
  if (value != rightColumn_) bottom_ = 0;
  rightColumn_ = value;
}

void TjqExcelWriteBuffer::Clear() {
  values_.clear();
  top_ = bottom_ = 0;
}

void TjqExcelWriteBuffer::Put(int row, int col, const QString& value) {
  if (!link_->WorkSheet) return;
  if (row < top_ || row > bottom_ || values_.empty()) {
    Flush();
    top_ = row;
    bottom_ = row + capacity_;
    values_.assign(bottom_ - top_ + 1,
                   std::vector<QString>(std::max(rightColumn_ - leftColumn_ + 1, 1)));
  }
  const int c = col - leftColumn_;
  if (c < 0 || c >= static_cast<int>(values_[0].size())) return;
  values_[row - top_][c] = value;
}

void TjqExcelWriteBuffer::Flush() {
  if (values_.empty() || !link_->WorkSheet) return;
  const int lastRow = std::min<int>(top_ + static_cast<int>(values_.size()) - 1, wbMaxRows);
  const int columns = static_cast<int>(values_[0].size());
  // The rows past the sheet's last are dropped; the rest go as they are.
  values_.resize(size_t(std::max(lastRow - top_ + 1, 0)));
  link_->WorkSheet->Range(top_, leftColumn_, lastRow, leftColumn_ + columns - 1).SetValues(values_);
  values_.clear();
}

TjqExcel::TjqExcel() = default;
TjqExcel::~TjqExcel() = default;

void TjqExcel::Start() {
  try {
    WorkBook = std::make_unique<TWorkbook>();
  } catch (const std::exception&) {
    MessageDlg(QStringLiteral("Failed to run Excel"), mtError, mbOK);
    throw;
  }
  Buffer.Clear();
  WorkSheet = WorkBook->Sheet(1);
  Running = true;
  SetVisible(false);
}

void TjqExcel::SaveAs(const QString& fileName) {
  Buffer.Flush();
  jqWriteExportDocument(fileName, [&](const QString& tempPath) { WorkBook->SaveAs(tempPath); });
}

TjqExcelExport::TjqExcelExport(TComponent* owner) : TjqExportFilter(owner) {
  // A memo is copied whole in OnData, where its text would stand found without laying it out;
  // memos may come through one shared view.
  TakesSharedViews = true;
  TakesTextLines = false;
  if (ClassName() == QLatin1String("TjqExcelExport")) {
    registered_ = jqRegisterExportFilter(this, QStringLiteral("Excel file (*.xlsx)"),
                                         QStringLiteral("*.xlsx"));
  }
}

TjqExcelExport::~TjqExcelExport() {
  if (registered_) jqUnRegisterExportFilter(this);
}

int TjqExcelExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqXLSExportForm form(this);
  jqGiveTextRoom(&form);
  return form.ShowModal();
}

void TjqExcelExport::OnBeginDoc() {
  // The user's handler runs before the workbook is written.
  TakeOverAfterExport([this](const QString& fileName) { AfterExport(fileName); }, true);
  DocumentAfterExport = true;
  ReleaseDocument();
  if (!BreakOnSheets && jqCurReport && MayOverflowASheet(*jqCurReport->PreparedPages)) {
    // A report too long for one sheet is refused before anything is written.
    if (const qint64 rows = SheetRowsNeeded(); rows > wbMaxRows)
      throw jqSheetTooSmall(rows, 0,
                            QStringLiteral("Экспортируйте отчет с листом на каждую страницу или "
                                           "меньше страниц за раз."));
  }
  excel_ = std::make_unique<TjqExcel>();
  excel_->Start();
  faces_.clear();
  excel_->WorkSheet = nullptr;
  replacement_ = std::make_unique<TFileReplacement>(ExportFileName);
  Write([this] {
    writer_ = std::make_unique<TXlsxStreamWriter>(*excel_->WorkBook, replacement_->TempPath());
  });
  pageNumber_ = rowOffset_ = pictureCount_ = maxRow_ = widestCols_ = 0;
  narrowestRoom_ = 0;
}

bool TjqExcelExport::MayOverflowASheet(TjqEMFPages& pages) {
  // A page takes at most a row a pixel of its height: short reports are not read twice.
  qint64 most = 0;
  for (int i = 0; i < pages.Count() && most <= wbMaxRows; ++i) {
    const qint32 height = pages.Pages(i).Geometry.PageHeight;
    most += height > 0 ? height + 2 : qint64(wbMaxRows) + 1;
  }
  if (most <= wbMaxRows) return false;
  // Counting every page costs a fifth of the export: it is done for a report whose pages, some
  // of them sampled, come near a sheet's rows. Pages are taken evenly across the report's bytes,
  // not its page numbers, so that a few heavy pages late behind many light ones (or the other
  // way round) are sampled as often as they weigh; each sample stands for its share of bytes.
  const int count = pages.Count();
  std::vector<qint64> ends(static_cast<size_t>(count));
  qint64 bytes = 0;
  for (int i = 0; i < count; ++i) {
    const TjqPreparedPageRec& page = pages.Pages(i);
    bytes += std::max<qint64>(page.Stream ? page.Stream->Size() : 0, 1);
    ends[size_t(i)] = bytes;
  }
  const int taken = std::min(count, kSampledPages);
  std::vector<int> rows(static_cast<size_t>(count), -1);
  double estimate = 0;
  for (int k = 0; k < taken; ++k) {
    const qint64 at = (2 * qint64(k) + 1) * bytes / (2 * qint64(taken));
    const int i = int(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
    const qint64 weight = ends[size_t(i)] - (i > 0 ? ends[size_t(i) - 1] : 0);
    if (rows[size_t(i)] < 0) rows[size_t(i)] = PageRows(pages, i);
    estimate += double(rows[size_t(i)]) * double(bytes) / (double(weight) * taken);
  }
  return estimate > double(wbMaxRows) * 9 / 10;
}

int TjqExcelExport::PageRows(TjqEMFPages& pages, int index) {
  // The rows are the grid of the memos' boxes, which the pages give without drawing a text.
  const TjqScopedValue<TjqExportFilter*> filter(jqCurReport->ActiveExportFilter, this);
  const TjqScopedValue<bool> counting(counting_, true);
  const TjqScopedValue<bool> lines(TakesTextLines, false);
  countRects_.clear();
  pages.ExportPage(index, TakesSharedViews);
  TOptimizer& layout = PageLayout();
  for (const TOptRect& rect : countRects_) layout.AddObject(rect);
  countRects_.clear();
  layout.Optimize(optNone);
  return layout.RowCount();
}

qint64 TjqExcelExport::SheetRowsNeeded() {
  if (!jqCurReport) return 0;
  TjqEMFPages& pages = *jqCurReport->PreparedPages;
  qint64 rows = 0;
  for (int i = 0; i < pages.Count() && rows <= wbMaxRows; ++i) {
    rows += PageRows(pages, i);
    if (i % 256 == 255) ProcessMessages();
  }
  return rows;
}

TOptimizer& TjqExcelExport::PageLayout() {
  if (!layout_) layout_ = std::make_unique<TOptimizer>();
  layout_->Reset();
  layout_->SetRowGapTolerance(kSheetRowGap);
  return *layout_;
}

void TjqExcelExport::CountMemo(const TjqMemoView& memo) {
  // Only a memo that sends its lines makes rows, at the place it sends them from (inside a
  // thick frame); one that sizes itself to its text is left out: the count is never more than
  // the rows the page loop lays.
  const TStringList& text = memo.Memo;
  if (text.Count() == 0 || (text.Count() == 1 && text.Get(0) == QString(jqLineMark)) ||
      (memo.Flags & TjqMemoView::flAutoWidth))
    return;
  const auto inset = [&](int side) {
    return (memo.FrameTyp & side) ? jqRoundPx((memo.FrameWidth - 1) / 2) : 0;
  };
  const int left = memo.Left + inset(frLeft), top = memo.Top + inset(frTop);
  countRects_.push_back(TOptRect{left, top, left + memo.Width, top + memo.Height, nullptr,
                                 memo.FillColor != clTransparent && memo.FillColor != clNone});
}

void TjqExcelExport::Write(const std::function<void()>& step) {
  try {
    step();
  } catch (const EOSError& e) {
    // The device refused the workbook's bytes: the user hears of the file they chose.
    replacement_->Fail(e.Message());
  }
}

void TjqExcelExport::ReleaseDocument() {
  TjqExportFilter::ReleaseDocument();
  writer_.reset();
  replacement_.reset();
  sheet_.reset();
  excel_.reset();
  faces_.clear();
  objects_.clear();
  spareTexts_.clear();
  xEdges_.clear();
  yEdges_.clear();
}

void TjqExcelExport::ForgetObjects() {
  // Their texts' room serves the next page's memos, as many as a page brings.
  for (TjqExcelObject& object : objects_)
    if (!object.IsPicture && object.Text.capacity() > 0) spareTexts_.push_back(std::move(object.Text));
  objects_.clear();
}

void TjqExcelExport::OnBeginPage() {
  ++pageNumber_;
  ForgetObjects();
  xEdges_.clear();
  yEdges_.clear();
  lastMemo_ = nullptr;
}

void TjqExcelExport::SortEdges(std::vector<int>& edges) {
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
}

void TjqExcelExport::OnData(int, int, TjqView* view) {
  // Every object starts anew: its lines, if any, follow this call.
  lastMemo_ = nullptr;
  roundedMemo_ = nullptr;
  if (!view) return;
  if (counting_) {
    if (const TjqMemoView* memo = jqAsMemo(view)) CountMemo(*memo);
    return;
  }
  // Memos come as text; every other object (pictures, shapes, barcodes, check boxes, rich text,
  // OLE objects, charts) goes onto the sheet as the picture the page shows of it, and so does
  // the body of a memo the page draws rounded, whose text then goes without frame lines. The
  // object's box is taken first: drawing a barcode narrows the view to its bars, which its
  // picture still shows at the page's size.
  const int width = view->Width, height = view->Height;
  if (TjqMemoView* const memo = jqAsMemo(view)) {
    if (const std::unique_ptr<TBitmap> body =
            jqDrawRoundedBody(*view, qMax(width, 1) + 1, qMax(height, 1) + 1)) {
      roundedMemo_ = view;
      AddPicture(*view, body->Image(), width, height);
    }
    // The text stands where its lines would be handed over, found without laying them out.
    if (!TakesTextLines) {
      if (const auto box = jqMemoExportBox(*memo))
        AddMemo(*memo, box->DrawArea.Left, box->DrawArea.Top, box->Width, box->Height);
    }
    return;
  }
  QImage image;
  if (const TjqRtfResolution fine = jqRtfDrawingResolution(*view); fine.Fine()) {
    // The sheet shows pictures a little smaller than the page: bars of a pixel each, shrunk,
    // lose their widths in a print and do not scan; drawn finer they keep them.
    image = jqRtfDrawViewPicture(*view, qMax(width, 1), qMax(height, 1), fine);
  } else if (const std::unique_ptr<TBitmap> picture =
                 jqDrawViewPicture(*view, qMax(width, 1), qMax(height, 1))) {
    image = picture->Image();
  }
  AddPicture(*view, std::move(image), width, height);
}

void TjqExcelExport::AddPicture(const TjqView& view, QImage image, int width, int height) {
  // An object that paints nothing (an empty picture) adds nothing over the cells.
  if (image.isNull()) return;
  TjqExcelObject copy;
  copy.IsPicture = true;
  copy.Left = view.Left;
  copy.Top = view.Top;
  // A body takes its outline's last pixel too.
  copy.Width = roundedMemo_ ? image.width() : width;
  copy.Height = roundedMemo_ ? image.height() : height;
  copy.Tag = view.Tag;
  copy.Picture = std::make_unique<QImage>(std::move(image));
  objects_.push_back(std::move(copy));
}

void TjqExcelExport::OnText(const TRect& drawRect, int, TjqView* view, int, const QString&, int) {
  auto* memo = dynamic_cast<TjqMemoView*>(view);
  // One call arrives per line of a memo: the further lines of the same object are not copies.
  if (!memo || memo == lastMemo_) return;
  lastMemo_ = memo;
  AddMemo(*memo, drawRect.Left, drawRect.Top, memo->Width, memo->Height);
}

void TjqExcelExport::AddMemo(const TjqMemoView& memo, int left, int top, int width, int height) {
  // Made in its place: a page brings hundreds of memos.
  TjqExcelObject& copy = objects_.emplace_back();
  // The place the page shows the memo at: while its text is drawn a vertically centred memo
  // stands moved by the centring, its drawing rectangle does not.
  copy.Left = left;
  copy.Top = top;
  copy.Width = width;
  copy.Height = height;
  // In the room of a text of the page before: the engine reads the next memo's value into the
  // room of this one's, which it reuses only while nothing else holds it.
  if (!spareTexts_.empty()) {
    copy.Text = std::move(spareTexts_.back());
    spareTexts_.pop_back();
  }
  MemoTextInto(copy.Text, memo.Memo);
  copy.FontName = memo.Font.Name();
  copy.FontSize = memo.Font.Size();
  copy.Bold = memo.Font.Style() & fsBold;
  copy.StrikeOut = memo.Font.Style() & fsStrikeOut;
  copy.Filled = memo.FillColor != clTransparent && memo.FillColor != clNone;
  copy.FrameTyp = &memo == roundedMemo_ ? 0 : memo.FrameTyp;
  // Sorted once the page ends; a row's memos share their top and bottom.
  const auto add = [](std::vector<int>& edges, int value) {
    if (edges.empty() || edges.back() != value) edges.push_back(value);
  };
  add(xEdges_, copy.Left);
  add(xEdges_, copy.Left + copy.Width);
  if (yEdges_.size() < 2 || yEdges_[yEdges_.size() - 2] != copy.Top) add(yEdges_, copy.Top);
  add(yEdges_, copy.Top + copy.Height);
}

void TjqExcelExport::OnEndPage() {
  TjqExcel& excel = *excel_;
  // Page n goes to sheet n, or every page to sheet 1.
  if (!sheet_) {
    sheet_ = std::make_unique<TWbSheet>(excel.WorkBook.get(),
                                        QStringLiteral("Sheet%1").arg(BreakOnSheets ? pageNumber_ : 1));
    Write([this] { writer_->BeginSheet(sheet_->Name()); });
  }
  excel.WorkSheet = sheet_.get();
  SortEdges(xEdges_);
  SortEdges(yEdges_);
  // Each page after the first starts on a new printed page; the last one is followed by none.
  if (!BreakOnSheets && rowOffset_ > 0 && rowOffset_ + 1 <= wbMaxRows &&
      sheet_->PageBreaks().size() < 1023)
    sheet_->AddPageBreak(rowOffset_ + 1);
  // Where memos overlap, a later one lies over an earlier one, which keeps the parts of it left
  // uncovered, as the page shows them: no two memos share a cell. One data row takes one sheet
  // row: the empty pixel a band leaves between rows joins the row above, and the sheet's rows
  // are the grid's.
  TOptimizer& layout = PageLayout();
  for (const TjqExcelObject& object : objects_) {
    if (object.IsPicture) continue;
    layout.AddObject(TOptRect{object.Left, object.Top, object.Left + object.Width,
                              object.Top + object.Height, nullptr, object.Filled});
  }
  layout.Optimize(optNone);
  if (layout.RowCount() > 0) {
    yEdges_.clear();
    for (int i = 0; i <= layout.RowCount(); ++i)
      yEdges_.push_back(static_cast<int>(layout.RowEdge(i)));
  }
  const int cols = static_cast<int>(xEdges_.size()) - 1;
  const int rows = static_cast<int>(yEdges_.size()) - 1;
  if (rowOffset_ + rows > wbMaxRows || cols > wbMaxCols) {
    throw jqSheetTooSmall(rowOffset_ + rows, cols,
                          QStringLiteral("Экспортируйте отчет с листом на каждую страницу или "
                                         "меньше страниц за раз."));
  }
  for (int i = 1; i <= cols; ++i)
    excel.WorkSheet->SetColumnWidth(i, qBound(0.0, (xEdges_[i] - xEdges_[i - 1]) / 8.0, 255.0));
  for (int i = 1; i <= rows; ++i) {
    excel.WorkSheet->SetRowHeight(rowOffset_ + i,
                                  qBound(0.0, (yEdges_[i] - yEdges_[i - 1]) / 1.25, 409.0));
  }
  if (jqCurReport && pageNumber_ <= jqCurReport->PreparedPages->Count() && !xEdges_.empty()) {
    const TjqPreparedPageRec& page = jqCurReport->PreparedPages->Pages(pageNumber_ - 1);
    if (page.Orientation == 1) excel.WorkSheet->SetOrientation(xlLandscape);
    // Margins and the first edges are engine pixels; the sheet wants inches.
    const auto inches = [](double px) { return jqPixelsToPoints(px) / 72; };
    excel.WorkSheet->SetMargins(inches(xEdges_[0] + page.Margins.Left), inches(page.Margins.Right),
                                inches(yEdges_[0] + page.Margins.Top), inches(page.Margins.Bottom));
    PrintAsThePage(page, cols, rows);
  }
  int memoIndex = 0;
  // Events every few dozen objects: the page loop processes them at every page besides.
  int written = 0;
  for (const TjqExcelObject& object : objects_) {
    if (object.IsPicture) {
      WritePicture(object);
    } else {
      bool content = true;
      for (const TOptPlacement& piece : layout.Pieces(memoIndex)) {
        WriteMemo(object, piece, content);
        content = false;
      }
      ++memoIndex;
    }
    if (++written % 64 == 0) ProcessMessages();
  }
  ForgetObjects();
  xEdges_.clear();
  yEdges_.clear();
  // The page's rows go to the file and are forgotten.
  Write([this] { writer_->WriteRows(*sheet_); });
  sheet_->ClearRows();
  if (BreakOnSheets) {
    Write([this] { writer_->EndSheet(*sheet_); });
    sheet_.reset();
    excel.WorkSheet = nullptr;
  } else {
    // Rows given a height but left without a memo belong to this page too.
    rowOffset_ = std::max(maxRow_, rowOffset_ + rows);
    maxRow_ = rowOffset_;
  }
}

void TjqExcelExport::PrintAsThePage(const TjqPreparedPageRec& page, int cols, int rows) {
  TWbSheet& sheet = *excel_->WorkSheet;
  qint32 width = page.PaperWidth, height = page.PaperHeight;  // 0.1 mm, given upright
  for (const TPaperInfo& info : jqPaperInfo) {
    if (info.Code <= 0 || info.Width <= 0) continue;
    // The paper the page names, else a standard one of its size.
    if (info.Code == page.PaperSize && (width <= 0 || height <= 0)) {
      width = info.Width;
      height = info.Height;
    }
    if (info.Code == page.PaperSize || (info.Width == width && info.Height == height)) {
      sheet.PaperSize = info.Code;
      if (info.Code == page.PaperSize) break;
    }
  }
  // A sheet per page is shrunk as much as its page needs to fit its paper; pages one below the
  // other each as much as the largest of them needs, their breaks kept. A scale, not a fit to
  // one page: a reader fits a sheet by laying it out again and again, which for a thousand
  // sheets cost LibreOffice over a minute.
  // Without the sizes that give a scale, a sheet per page is still fitted to one page.
  const auto fitOnePage = [&] {
    if (BreakOnSheets) sheet.FitWide = sheet.FitTall = 1;
  };
  if (width <= 0 || height <= 0) return fitOnePage();
  double paperW = width * 72 / 254.0, paperH = height * 72 / 254.0;  // points
  if ((page.Orientation == 1) != (paperW > paperH)) std::swap(paperW, paperH);
  // The margins are not shrunk: the cells share what they leave.
  const double roomW = paperW - (sheet.MarginLeft + sheet.MarginRight) * 72;
  const double roomH = paperH - (sheet.MarginTop + sheet.MarginBottom) * 72;
  const double needW = ColumnsWidth(cols);
  double needH = 0;
  for (int i = 1; i <= rows; ++i) {
    const auto it = sheet.RowHeights().find(rowOffset_ + i);
    if (it != sheet.RowHeights().end()) needH += it->second;
  }
  if (roomW <= 0 || roomH <= 0 || needW <= 0 || needH <= 0) return fitOnePage();
  if (!BreakOnSheets) {
    widestCols_ = std::max(widestCols_, cols);
    narrowestRoom_ = narrowestRoom_ > 0 ? std::min(narrowestRoom_, roomW) : roomW;
  }
  const double fit = std::min({1.0, roomW / needW, roomH / needH});
  // Readers print at whole per cents from 10 to 400.
  const int scale = std::max(10, int(std::floor(fit * 100)));
  sheet.Scale = sheet.Scale > 0 ? std::min(sheet.Scale, scale) : scale;
}

double TjqExcelExport::ColumnsWidth(int cols) const {
  // A column's width counts digits of the sheet's font, 7 pixels each; a reader that takes the
  // digit from the font unrounded (Arial 10: 5.56 points, not 5.25) lays the column wider, and
  // a page fitted to the rounded width ran off its paper at full size.
  constexpr double kUnroundedDigit = 5.5625 / 5.25;
  const TWbSheet& sheet = *excel_->WorkSheet;
  double width = 0;
  for (int i = 1; i <= cols; ++i) {
    const auto it = sheet.ColumnWidths().find(i);
    if (it != sheet.ColumnWidths().end())
      width += WbColumnPixels(it->second) * 0.75 * kUnroundedDigit;
  }
  return width;
}

void TjqExcelExport::FitTheLastColumns() {
  if (BreakOnSheets || !sheet_ || !excel_ || excel_->WorkSheet != sheet_.get() ||
      narrowestRoom_ <= 0)
    return;
  const double need = ColumnsWidth(widestCols_);
  if (need <= narrowestRoom_) return;
  const int scale = std::max(10, int(std::floor(narrowestRoom_ / need * 100)));
  sheet_->Scale = sheet_->Scale > 0 ? std::min(sheet_->Scale, scale) : scale;
}

void TjqExcelExport::WriteMemo(const TjqExcelObject& memo, const TOptPlacement& piece,
                               bool content) {
  // A memo of width or height 0 has no cell.
  if (piece.Col2 <= piece.Col1 || piece.Row2 <= piece.Row1) return;
  const int c1 = piece.Col1 + 1;
  const int c2 = piece.Col2;
  const int r1 = piece.Row1 + 1 + rowOffset_;
  const int r2 = piece.Row2 + rowOffset_;
  maxRow_ = std::max(maxRow_, r2);
  TWbSheet& sheet = *excel_->WorkSheet;
  // The cells keep the frame lines of the memo's own edges they lie on: a whole frame goes
  // round every cell of the area, the sides of a covered memo along the area's outer edges. The
  // cells are new to the sheet (no two areas share one), so each is given its whole format.
  const int frame = memo.FrameTyp & piece.Sides & 15;
  // The text goes straight into its cell: gathered into blocks of rows first, each cell was
  // looked up once more to take it.
  if (r1 == r2 && c1 == c2) {
    TWbCell& cell = sheet.FormatCell(r1, c1, CellFormat(memo, frame));
    if (content) cell.SetText(memo.Text);
    return;
  }
  sheet.Range(r1, c1, r2, c2).Merge();
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) {
      const int sides = frame == 15 ? 15
                                    : frame & ((c == c2 ? 1 : 0) | (r == r2 ? 2 : 0) |
                                               (c == c1 ? 4 : 0) | (r == r1 ? 8 : 0));
      TWbCell& cell = sheet.FormatCell(r, c, CellFormat(memo, sides));
      if (content && r == r1 && c == c1) cell.SetText(memo.Text);
    }
}

int TjqExcelExport::CellFormat(const TjqExcelObject& memo, int sides) {
  const auto same = [&memo](const TFace& face) {
    return face.Size == memo.FontSize && face.Bold == memo.Bold &&
           face.StrikeOut == memo.StrikeOut && face.Name == memo.FontName;
  };
  // A list's memos mostly share the face of the memo before.
  if (lastFace_ >= faces_.size() || !same(faces_[lastFace_])) {
    lastFace_ = size_t(std::find_if(faces_.begin(), faces_.end(), same) - faces_.begin());
    if (lastFace_ == faces_.size()) {
      TFace& face = faces_.emplace_back();
      face.Name = memo.FontName;
      face.Size = memo.FontSize;
      face.Bold = memo.Bold;
      face.StrikeOut = memo.StrikeOut;
      face.Formats.fill(-1);
    }
  }
  int& index = faces_[lastFace_].Formats[size_t(sides & 15)];
  if (index < 0) {
    TWbFormat format;
    format.VerticalAlignment = xlVAlignJustify;
    format.FontName = memo.FontName;
    format.FontSize = memo.FontSize;
    format.Bold = memo.Bold;
    format.StrikeOut = memo.StrikeOut;
    const TWbBorder line{xlContinuous, xlThin, clBlack};
    if (sides & 1) format.Borders[xlEdgeRight - xlEdgeLeft] = line;
    if (sides & 2) format.Borders[xlEdgeBottom - xlEdgeLeft] = line;
    if (sides & 4) format.Borders[0] = line;
    if (sides & 8) format.Borders[xlEdgeTop - xlEdgeLeft] = line;
    index = excel_->WorkBook->FormatIndex(format);
  }
  return index;
}

void TjqExcelExport::WritePicture(const TjqExcelObject& picture) {
  if (picture.Tag == QLatin1String("H") || !picture.Picture || picture.Picture->isNull()) return;
  ++pictureCount_;
  // Placed from the row and column its corner falls in, at its distance into them in the
  // units the grid gives them (rows of pixels / 1.25 points, columns of pixels / 8
  // characters): counted in pixels as points from the page's first row, a picture drifted
  // further below its row with every row above it.
  const auto cell = [](const std::vector<int>& edges, int at) {
    int i = 0;
    while (i + 2 < int(edges.size()) && edges[size_t(i) + 1] <= at) ++i;
    return i;
  };
  int row = 0, col = 0;
  double dx = 0, dy = 0;
  if (!yEdges_.empty()) {
    row = cell(yEdges_, picture.Top);
    dy = qMax(picture.Top - yEdges_[size_t(row)], 0) / 1.25;
  }
  if (!xEdges_.empty()) {
    col = cell(xEdges_, picture.Left);
    // A column of w pixels is w / 8 characters, which readers show 7 / 8 as wide.
    dx = jqPixelsToPoints(qMax(picture.Left - xEdges_[size_t(col)], 0) * 7 / 8.0);
  }
  excel_->WorkSheet->AddPicture(rowOffset_ + row + 1, col + 1, dx, dy, *picture.Picture,
                                picture.Width / 1.4, picture.Height / 1.4);
}

void TjqExcelExport::OnEndDoc() {
  // The one sheet of all pages ends with the document; a workbook without pages gets an empty
  // first sheet when it is closed.
  FitTheLastColumns();
  if (sheet_ && writer_) Write([this] { writer_->EndSheet(*sheet_); });
  sheet_.reset();
  if (excel_) excel_->WorkSheet = nullptr;
}

void TjqExcelExport::AfterExport(const QString& fileName) {
  if (!writer_ || !replacement_ || (jqCurReport && jqCurReport->StopRequested)) return;
  Write([this] { writer_->Close(); });
  const int sheets = writer_->SheetCount();
  writer_.reset();
  replacement_->Commit();
  replacement_.reset();
  if (OpenAfterExport) {
    excel_->SetVisible(true);
    jqOpenExportedFile(fileName, sheets);
  }
}

TjqXLSExportForm::TjqXLSExportForm(TjqExcelExport* filter) : TForm(filter), filter_(filter) {
  SetName(QStringLiteral("jqXLSExportForm"));
  SetCaption(QStringLiteral("Экспорт в Excel"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(300, 110);
  cbOnSheets = new QCheckBox(QStringLiteral("Каждую страницу отчета на отдельный лист"), this);
  cbOnSheets->setGeometry(12, 12, 280, 17);
  cbOpen = new QCheckBox(QStringLiteral("Открыть книгу после экспорта"), this);
  cbOpen->setGeometry(12, 36, 280, 17);
  Button1 = new QPushButton(jqLoadStr(55000), this);
  Button1->setGeometry(136, 76, 75, 25);
  Button1->setDefault(true);
  Button2 = new QPushButton(jqLoadStr(55001), this);
  Button2->setGeometry(217, 76, 75, 25);
  BindModalResult(Button1, mrOk);
  BindModalResult(Button2, mrCancel);
  SetCancelButton(Button2);
  FormShow();
}

TjqXLSExportForm::~TjqXLSExportForm() { FormClose(); }

void TjqXLSExportForm::FormShow() {
  cbOpen->setChecked(filter_->OpenAfterExport);
  cbOnSheets->setChecked(filter_->BreakOnSheets);
}

void TjqXLSExportForm::FormClose() {
  filter_->OpenAfterExport = cbOpen->isChecked();
  filter_->BreakOnSheets = cbOnSheets->isChecked();
}

}  // namespace quarnel
