#include "report_export/spreadsheet/zk_excel_export.h"

#include <QBuffer>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFileInfo>
#include <QTabWidget>
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/string_table.h"
#include "engine/model/scoped_value.h"
#include "engine/views/memo_view.h"
#include "platform/rtl/string_room.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/picture.h"
#include "platform/richtext/rich_edit.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/spreadsheet/xlsx_stream.h"
#include "platform/ui/ui_service.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/matrix/page_spill.h"
#include "report_export/matrix/view_picture.h"
#include "report_export/matrix/progress.h"
#include "report_export/matrix/sorted_edges.h"
#include "report_export/spreadsheet/export_file.h"
#include "report_export/spreadsheet/ole_excel_export.h"
#include "report_export/spreadsheet/typed_cell.h"

namespace quarnel {

namespace {

// Positions of the decoration values (0-based).
enum : int {
  dvFont = 1,
  dvFormat = 2,
  dvHAlign = 5,
  dvVAlign = 6,
  dvTopStyle = 9,
  dvLeftStyle = 11,
  dvRightStyle = 13,
  dvBottomStyle = 15,
  dvFilled = 17,
  dvFill = 18,
  dvRotationKind = 20,
  dvRotation = 21,
  dvMerged = 23,
  dvCount = 29
};

TWbBorder BorderOf(qint64 code, qint64 color) {
  struct Style {
    int lineStyle, weight;
  };
  static const Style styles[] = {{xlLineStyleNone, xlThin}, {xlContinuous, xlThin},
                                 {xlContinuous, xlMedium},  {xlDash, xlThin},
                                 {xlDot, xlThin},           {xlContinuous, xlThick},
                                 {xlDouble, xlThick},       {xlContinuous, xlHairline},
                                 {xlDash, xlMedium},        {xlDashDot, xlThin},
                                 {xlDashDot, xlMedium},     {xlDashDotDot, xlThin},
                                 {xlDashDotDot, xlMedium},  {xlSlantDashDot, xlMedium}};
  const Style s = code >= 0 && code <= 13 ? styles[code] : styles[0];
  return TWbBorder{s.lineStyle, s.weight, static_cast<TColor>(color)};
}

// Only a system colour (below 0) needs the table: every object's fill comes here.
qint64 RgbValue(TColor color) { return (color < 0 ? ColorToRGB(color) : color) & 0xFFFFFF; }

// A picture kept with its object's record, as PNG; nothing for none.
QByteArray PictureBytes(const QImage& picture) {
  QByteArray png;
  if (picture.isNull()) return png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

}  // namespace

TZkJqExcelExport::TZkJqExcelExport(TComponent* owner) : TjqExportFilter(owner) {
  ShowDialog = true;
  // Each object is recorded as it comes.
  TakesSharedViews = true;
  TakesTextLines = false;
  if (ClassName() == QLatin1String("TZkJqExcelExport")) {
    registered_ = jqRegisterExportFilter(this, QStringLiteral("ZK Excel export (*.xlsx)"),
                                         QStringLiteral("*.xlsx"));
  }
}

TZkJqExcelExport::~TZkJqExcelExport() {
  ForgetPageRecords();
  if (registered_) jqUnRegisterExportFilter(this);
}

void TZkJqExcelExport::ForgetPageRecords() {
  recordsOut_.reset();
  keptPage_ = nullptr;
  pageObjects_ = 0;
}

void TZkJqExcelExport::SetCreateSeparated(bool value) {
  createSeparated_ = value;
  if (value) pagesInBlock_ = 1;
}

void TZkJqExcelExport::SetPagesInBlock(int value) {
  if (createSeparated_) {
    pagesInBlock_ = 1;
    return;
  }
  const int pages = jqCurReport ? jqCurReport->PreparedPages->Count() : 0;
  if (value == 0 || value >= pages) value = jqCurReport ? pages : value;
  pagesInBlock_ = value;
}

int TZkJqExcelExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TZkExportDialog dialog(this);
  const int result = dialog.ShowModal();
  if (result == mrOk) {
    OpenAfterDone = dialog.OpenOnDoneBox->isChecked();
    SetCreateSeparated(dialog.CreateSeparatedBox->isChecked());
    SetPagesInBlock(static_cast<qint16>(StrToInt(dialog.Edit1->text()) & 0xFFFF));
    IgnoreFontProps = dialog.IgnoreFontBox->isChecked();
    IgnoreFrames = dialog.IgnoreFrameBox->isChecked();
    TryToConvert = dialog.ConvertBox->isChecked();
    OptimizationMode = dialog.SmartRadio->isChecked() ? optSmart : optNone;
  }
  return result;
}

void TZkJqExcelExport::OnBeginDoc() {
  TakeOverAfterExport([this](const QString& fileName) { AfterExport(fileName); }, true);
  DocumentAfterExport = true;
  ForgetPageRecords();
  spill_ = std::make_unique<TjqPageSpill>(QFileInfo(ExportFileName).absolutePath());
  columnSpill_ = std::make_unique<TjqPageSpill>(QFileInfo(ExportFileName).absolutePath());
  blocks_.clear();
  block_ = TBlock();
  edges_.clear();
  book_ = std::make_unique<TWorkbook>(false);
  fontTable_.clear();
  fontSlots_.clear();
  lastFontSlot_ = -1;
  formatTable_.assign(1, QString());
  formatSlots_.clear();
  formatSlots_[QString()] = 0;
  looks_.clear();
  recentLooks_.fill(nullptr);
  ResetNumbers();
  const int pages = jqCurReport ? jqCurReport->PreparedPages->Count() : 0;
  reservedSheets_ = pagesInBlock_ == 0 ? pages : pages / pagesInBlock_ + 1;
  pageNo_ = pageTop_ = pageBottom_ = 0;
  blockNo_ = 0;
}

void TZkJqExcelExport::ResetNumbers() {
  fonts_.clear();
  numberFormats_.assign(1, 0);
  decorationTable_.assign(1, std::vector<qint64>(dvCount));
  decorationSlots_.clear();
  decorationSlots_[decorationTable_[0]] = 0;
  decorations_.assign(1, 0);
}

void TZkJqExcelExport::OnBeginPage() {
  ++pageNo_;
  pageTop_ += pageBottom_;
  pageBottom_ = 0;
  // A page's records are ended at its end; one left open is kept as it stands.
  SpillPage();
}

void TZkJqExcelExport::Record(TjqView& view, TZkObject& o) {
  // Each field is set: the object of the view before is recorded over, its texts' and picture's
  // room kept.
  o.FrameTyp = view.FrameTyp;
  o.FrameStyle = view.FrameStyle;
  o.FrameWidth = view.FrameWidth;
  o.FrameColor = view.FrameColor;
  o.FillColor = view.FillColor;
  if (auto* memo = dynamic_cast<TjqMemoView*>(&view)) {
    // A memo's descendants (the rounded rectangle) save the memo's record first: its text and
    // format read as a plain memo's.
    o.Kind = TZkObject::zkMemo;
    // The cell's text is cleaned of line ends around it: the lines are joined without one after
    // the last, so that a one-line memo's text is shared, not copied twice.
    o.Text = memo->Memo.Count() == 1 ? memo->Memo.Get(0)
                                     : memo->Memo.ToStringList().join(QStringLiteral("\r\n"));
    o.FormatStr = memo->FormatStr;
    o.Alignment = memo->Alignment;
    o.Font = FontSlot(memo->Font);
    if (!o.Picture.isNull()) o.Picture = QImage();
  } else if (auto* rich = dynamic_cast<TjqRichView*>(&view)) {
    o.Kind = TZkObject::zkRich;
    o.FormatStr = QString();
    o.Alignment = 0;
    if (!o.Picture.isNull()) o.Picture = QImage();
    TFont font;
    if (rich->RichControl) rich->RichControl->DefAttributes().AssignTo(font);
    o.Font = FontSlot(font);
    // Paragraph ends become line feeds in the cell, as the lines of a memo do.
    QString plain = rich->RichControl ? rich->RichControl->Text() : QString();
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    o.Text = plain;
  } else {
    // Every other object (pictures, charts, shapes, barcodes, check boxes, OLE objects) is kept
    // as the picture the page shows of it, drawn now while the object exists; it writes no
    // cell but lies over the sheet. An unfilled shape (a frame, a diagonal) is laid over the
    // cells between its edges, and drawn a pixel wider and taller: its right and bottom lines
    // stand on its last pixel's far side.
    const bool unfilled =
        dynamic_cast<const TjqShapeView*>(&view) && view.FillColor == clTransparent;
    o.Kind = unfilled ? TZkObject::zkBody : TZkObject::zkPicture;
    o.Text = QString();
    o.FormatStr = QString();
    o.Font = 0;
    o.Alignment = 0;
    const int past = unfilled ? 1 : 0;
    const std::unique_ptr<TBitmap> picture =
        jqDrawViewPicture(view, std::max(view.Width, 1) + past, std::max(view.Height, 1) + past);
    o.Picture = picture && !picture->Empty() ? picture->Image() : QImage();
  }
}

int TZkJqExcelExport::FontSlot(const TFont& font) {
  // The memos of a row mostly share their font: the last one answers them, compared in place
  // (the same height at the same resolution is the same size).
  if (lastFontSlot_ >= 0 && font.Height() == lastFontHeight_ &&
      font.PixelsPerInch() == lastFontPpi_) {
    const auto& [name, lastSize, style, color, charset] = lastFontKey_;
    if (int(font.Style()) == style && qint64(font.Color()) == color &&
        int(font.Charset()) == charset && font.Name() == name)
      return lastFontSlot_;
  }
  const int size = font.Size();
  lastFontHeight_ = font.Height();
  lastFontPpi_ = font.PixelsPerInch();
  auto key = std::make_tuple(font.Name(), size, int(font.Style()), qint64(font.Color()),
                             int(font.Charset()));
  lastFontKey_ = key;
  const auto [it, added] = fontSlots_.emplace(std::move(key), static_cast<int>(fontTable_.size()));
  if (added) {
    fontTable_.push_back(std::make_unique<TFont>());
    fontTable_.back()->Assign(font);
  }
  lastFontSlot_ = it->second;
  return it->second;
}

void TZkJqExcelExport::OnData(int, int, TjqView* view) {
  if (!view || !spill_) return;
  pageBottom_ = std::max(pageBottom_, view->Top + view->Height);
  // The box the page gives the object: drawing a barcode narrows the view to its bars, which
  // its picture still shows at the page's size.
  const TOptRect rect{view->Left, view->Top + pageTop_, view->Left + view->Width,
                      view->Top + view->Height + pageTop_, nullptr};
  TZkObject& object = recorded_;
  Record(*view, object);
  // An object that paints nothing (an empty picture) adds nothing to the sheet.
  if (object.Kind != TZkObject::zkMemo && object.Kind != TZkObject::zkRich &&
      object.Picture.isNull())
    return;
  // A box the page draws rounded lies over the sheet as its body, its text framed no further.
  if (const std::unique_ptr<TBitmap> body =
          jqDrawRoundedBody(*view, std::max(view->Width, 1) + 1, std::max(view->Height, 1) + 1)) {
    TZkObject shape;
    shape.Kind = TZkObject::zkBody;
    shape.Picture = body->Image();
    Keep(rect, shape);
    object.FrameTyp = 0;
  }
  Keep(rect, object);
}

void TZkJqExcelExport::Keep(const TOptRect& r, const TZkObject& o) {
  // The page's records are written as its objects come, after room for their count: no copy of
  // an object waits for the page's end.
  if (pageObjects_++ == 0) {
    // Straight after the pages kept before: they go to the file together, in large writes.
    keptPage_ = &spill_->KeepPage();
    countAt_ = keptPage_->size();
    recordsOut_.emplace(*keptPage_);
    *recordsOut_ << qint32(0);
    coder_.StartPage();
  }
  coder_.Write(*recordsOut_, r, o);
  // The block keeps each edge once, in order: a few hundred values, however many pages, which
  // a page's edges mostly repeat.
  for (const qint32 side : {r.Left, r.Right}) {
    const long double x = side;
    if (!jqFindSortedEdge(edges_.data(), edges_.size(), edgeHint_, x))
      edges_.insert(edges_.begin() + ptrdiff_t(edgeHint_), x);
  }
}

namespace {

// A record's own flags: its kind and whether a picture follows.
enum : quint8 { rfKind = 3, rfPicture = 4 };

// An edge read back: a whole number of 32 bits.
bool Edge(double v, qint32& edge) {
  if (!(v >= INT32_MIN && v <= INT32_MAX)) return false;
  edge = qint32(v);
  return double(edge) == v;
}

}  // namespace

void TZkJqExcelExport::TRecordCoder::Write(TjqSpillWriter& out, const TOptRect& r,
                                           const TZkObject& o) {
  TRecordTail tail;
  tail.Values[0] = o.Font;
  tail.Values[1] = o.Alignment;
  tail.Values[2] = o.FrameTyp;
  tail.Values[3] = o.FrameStyle;
  tail.Width = o.FrameWidth;
  tail.Colors[0] = qint32(o.FrameColor);
  tail.Colors[1] = qint32(o.FillColor);
  const QByteArray picture = o.Picture.isNull() ? QByteArray() : PictureBytes(o.Picture);
  head_.Write(out, quint8((quint8(o.Kind) & rfKind) | (picture.isEmpty() ? 0 : rfPicture)),
              {double(r.Left), double(r.Top), double(qint64(r.Right) - r.Left),
               double(qint64(r.Bottom) - r.Top)},
              tail);
  jqPutText(out, o.Text);
  jqPutText(out, o.FormatStr);
  if (!picture.isEmpty()) jqPutBytes(out, picture.constData(), picture.size());
}

bool TZkJqExcelExport::TRecordCoder::Read(TjqSpillReader& in, TOptRect& r, TZkObject& o,
                                          QByteArrayView& picture) {
  picture = QByteArrayView();
  if (!in.Ok()) return false;
  const char* at = in.Here();
  const char* const end = at + in.Left();
  quint8 flags = 0;
  TjqRecordBox box;
  TRecordTail tail;
  if (!head_.Read(at, end, flags, box, tail) || !Edge(box.Left, r.Left) ||
      !Edge(box.Top, r.Top) || !Edge(box.Left + box.Width, r.Right) ||
      !Edge(box.Top + box.Height, r.Bottom) || !jqGetText(at, end, o.Text) ||
      !jqGetText(at, end, o.FormatStr))
    return false;
  o.Kind = static_cast<TZkObject::TKind>(flags & rfKind);
  o.Font = tail.Values[0];
  o.Alignment = tail.Values[1];
  o.FrameTyp = quint16(tail.Values[2]);
  o.FrameStyle = tail.Values[3];
  o.FrameWidth = tail.Width;
  o.FrameColor = tail.Colors[0];
  o.FillColor = tail.Colors[1];
  if (flags & rfPicture) {
    const char* bytes = nullptr;
    qsizetype size = 0;
    if (!jqGetBytes(at, end, bytes, size) || size == 0) return false;
    picture = QByteArrayView(bytes, size);
  }
  in.ReadTo(at);
  return true;
}

void TZkJqExcelExport::SpillPage() {
  if (pageObjects_ == 0) return;
  recordsOut_.reset();
  const qint32 count = pageObjects_;
  std::memcpy(keptPage_->data() + countAt_, &count, sizeof count);
  pageObjects_ = 0;
  keptPage_ = nullptr;
  spill_->EndKeptPage();
  ++block_.Pages;
}

void TZkJqExcelExport::EndBlock() {
  block_.LastPage = pageNo_;
  if (block_.Pages > 0) {
    blocks_.push_back(block_);
    QDataStream& out = columnSpill_->Out();
    out << qint32(edges_.size());
    for (const long double x : edges_) out << double(x);
    columnSpill_->EndPage();
  }
  block_ = TBlock();
  edges_.clear();
}

void TZkJqExcelExport::OnEndPage() {
  if (!spill_) return;
  SpillPage();
  if (pagesInBlock_ > 0 && pageNo_ % pagesInBlock_ == 0) EndBlock();
}

void TZkJqExcelExport::OnEndDoc() {
  if (spill_ && block_.Pages > 0) EndBlock();
}

void TZkJqExcelExport::WriteBlock(const TBlock& block, const std::vector<long double>& edges,
                                  TXlsxStreamWriter& writer) {
  ++blockNo_;
  blockSheet_ = std::make_unique<TWbSheet>(book_.get(), QString::number(blockNo_));
  sheet_ = blockSheet_.get();
  const std::vector<long double> columns = jqBlockColumns(edges, OptimizationMode);
  const int cols = std::max(int(columns.size()) - 1, 0);
  const QString advice = QStringLiteral("Поместите меньше страниц на один лист.");
  if (cols > wbMaxCols) throw jqSheetTooSmall(0, cols, advice);
  if (jqCurReport && block.LastPage >= 1 &&
      block.LastPage <= jqCurReport->PreparedPages->Count()) {
    const TjqPreparedPageRec& page = jqCurReport->PreparedPages->Pages(block.LastPage - 1);
    if (page.Orientation == 1) sheet_->SetOrientation(xlLandscape);
    // Engine pixels in inches.
    const auto inches = [](double px) { return jqPixelsToPoints(px) / 72; };
    sheet_->SetMargins(inches(page.Margins.Left), inches(page.Margins.Right),
                       inches(page.Margins.Top), inches(page.Margins.Bottom));
  }
  for (int i = 0; i < cols; ++i) {
    // The library's unit is 1/256 of a character.
    const double px = static_cast<double>(columns[size_t(i) + 1] - columns[size_t(i)]);
    const quint16 width = static_cast<quint16>(static_cast<qint64>(px * 35));
    sheet_->SetColumnWidth(i + 1, std::min(width / 256.0, 255.0));
  }
  writer.BeginSheet(sheet_->Name());

  int rowOffset = 0;
  std::optional<long double> top;  // where the rows written so far end
  // One optimiser and one list of texts for the block's pages: each lays its grid in the room
  // of the page before.
  TOptimizer page;
  std::vector<TOptRect> texts;
  std::vector<TZkObject> objects;
  TRecordCoder coder;
  for (int p = 0; p < block.Pages; ++p) {
    if (progress_) {
      // The window is drawn and Cancel taken at most every 20 ms: a long report's pages come
      // faster than that, and drawing the window at each of them was a cost of its own.
      progress_->Advance();
      // Cancel abandons the workbook; the target stays as it was.
      if (progress_->Terminated) throw EAbort(QStringLiteral("Operation aborted"));
    }
    const QByteArray& records = spill_->ReadPage();
    TjqSpillReader in(records);
    qint32 count = 0;
    in >> count;
    // The optimiser keeps pointers to the objects: the array has room for them all before the
    // first is read, so that none moves, and keeps it from page to page. Each record takes at
    // least its flags and box, five bytes: a count beyond that is damage.
    if (qint64(count) > in.Left() / 5) TjqPageSpill::ThrowUnreadable();
    coder.StartPage();
    // The records of the page before stay, each read over: their texts, let go by the sheet's
    // cells when the rows were written, keep their room for the next page's.
    if (objects.size() < size_t(std::max<qint32>(count, 0))) objects.resize(size_t(count));
    page.Reset();
    page.SetMaxPieces(0, 400);
    page.SetColumns(columns, top);
    // Pictures lie over the sheet and write no cell: they join the grid before every text, so
    // that none of them, a see-through frame around a row least of all, takes a text's cells.
    texts.clear();
    for (qint32 i = 0; i < count && in.Ok(); ++i) {
      TZkObject& o = objects[size_t(i)];
      TOptRect r;
      // A picture's bytes are read where they lie.
      QByteArrayView picture;
      if (!coder.Read(in, r, o, picture)) TjqPageSpill::ThrowUnreadable();
      if (!picture.isNull()) {
        o.Picture = QImage::fromData(picture, "PNG");
        if (o.Picture.isNull()) TjqPageSpill::ThrowUnreadable();
      } else if (!o.Picture.isNull()) {
        o.Picture = QImage();
      }
      // Rows already written stay as they are: nothing of a page reaches above its top.
      if (top) {
        r.Top = std::max<qint32>(r.Top, qint32(*top));
        r.Bottom = std::max<qint32>(r.Bottom, qint32(*top));
      }
      r.Data = &o;
      const bool over = o.Kind == TZkObject::zkPicture || o.Kind == TZkObject::zkBody;
      r.Filled = !over && o.FillColor != clTransparent && o.FillColor != clNone;
      if (over)
        page.AddObject(r);
      else
        texts.push_back(r);
    }
    if (!in.Ok() || in.Left() != 0) TjqPageSpill::ThrowUnreadable();
    for (const TOptRect& r : texts) page.AddObject(r);
    page.Optimize(OptimizationMode);
    if (rowOffset + page.RowCount() > wbMaxRows)
      throw jqSheetTooSmall(rowOffset + page.RowCount(), cols, advice);
    WritePage(page, rowOffset);
    writer.WriteRows(*sheet_);
    sheet_->ClearRows();
    ResetNumbers();
    rowOffset += page.RowCount();
    top = page.BottomEdge();
  }
  writer.EndSheet(*sheet_);
  sheet_ = nullptr;
  blockSheet_.reset();
}

void TZkJqExcelExport::WritePage(const TOptimizer& page, int rowOffset) {
  const int rows = page.RowCount();
  // With each row's height, the height it takes in a reader, in whole screen pixels: a picture
  // spans exactly the rows of its object, so it stays on them however many rows lie above it.
  std::vector<double>& rowPoints = rowPoints_;
  rowPoints.resize(static_cast<size_t>(rows));
  for (int j = 0; j < rows; ++j) {
    const int twips = static_cast<int>(page.RowHeight(j) / 1.275 * 20);
    const double points = std::min(twips / 20.0, 409.0);
    sheet_->SetRowHeight(rowOffset + j + 1, points);
    rowPoints[static_cast<size_t>(j)] = std::floor(points * 96 / 72) * 72 / 96;
  }
  const auto shifted = [rowOffset](TOptPlacement p) {
    p.Row1 += rowOffset;
    p.Row2 += rowOffset;
    return p;
  };
  // The width a column takes in a reader, in points: whole pixels of its characters.
  const auto columnPoints = [this](int col) {
    const auto it = sheet_->ColumnWidths().find(col + 1);
    return it == sheet_->ColumnWidths().end() ? 0.0 : WbColumnPixels(it->second) * 72 / 96;
  };
  for (int k = 0; k < page.ObjectCount(); ++k) {
    if (auto* picture = static_cast<TZkObject*>(page.Object(k).Data);
        picture->Kind == TZkObject::zkPicture || picture->Kind == TZkObject::zkBody) {
      if (picture->Picture.isNull()) continue;
      const TOptRect& r = page.Object(k);
      const TOptPlacement cells = page.Placement(k);
      double height = 0;
      for (int j = cells.Row1; j < cells.Row2 && j < rows; ++j)
        height += rowPoints[static_cast<size_t>(j)];
      if (height <= 0) height = jqPixelsToPoints(r.Bottom - r.Top);
      // A body or a frame stays around the cells it holds, which readers lay narrower or wider
      // than the page; a barcode keeps its size, which it needs to scan.
      double width = 0;
      if (picture->Kind == TZkObject::zkBody)
        for (int c = cells.Col1; c < cells.Col2; ++c) width += columnPoints(c);
      if (width <= 0) width = jqPixelsToPoints(r.Right - r.Left);
      sheet_->AddPicture(rowOffset + cells.Row1 + 1, cells.Col1 + 1, 0, 0, picture->Picture,
                         width, height);
      continue;
    }
    // The first piece holds the object; the others show its fill and the frame of its own
    // edges, as the page shows what later objects leave uncovered.
    bool content = true;
    for (const TOptPlacement& placement : page.Pieces(k)) {
      const auto* object = static_cast<const TZkObject*>(placement.Data);
      if (object->Kind == TZkObject::zkMemo)
        WriteMemoCell(shifted(placement), content);
      else if (object->Kind == TZkObject::zkRich)
        WriteRichCell(shifted(placement), content);
      content = false;
    }
  }
}

size_t TZkJqExcelExport::TLookHash::operator()(const TLook& look) const noexcept {
  quint64 lines = 0, colors = 0;
  for (size_t i = 0; i < 4; ++i) {
    lines = lines << 8 | look.Line[i];
    colors = (colors ^ look.LineColor[i]) * 0x100000001B3ULL;
  }
  const quint64 flags = quint64(look.Plain) | quint64(look.Rotated) << 1 |
                        quint64(look.Merged) << 2 | quint64(look.Filled) << 3 |
                        quint64(look.HAlign) << 8 | quint64(look.VAlign) << 16 | lines << 24;
  quint64 h = (flags ^ quint64(quint32(look.Font)) << 32) * 0x9E3779B97F4A7C15ULL;
  h = (h ^ (quint64(quint32(look.Format)) << 32 | look.Fill)) * 0x100000001B3ULL;
  return size_t(h ^ colors ^ (h >> 29));
}

int TZkJqExcelExport::FormatSlot(const QString& format) {
  const auto [it, added] = formatSlots_.emplace(format, static_cast<int>(formatTable_.size()));
  if (added) formatTable_.push_back(format);
  return it->second;
}

int TZkJqExcelExport::CellFormat(const TLook& look) {
  // A merged object's cells and the cells of a row's like objects come one after another; a
  // row's objects take a few looks by turns (one merged among single cells): the last few answer.
  if (recentLooks_[0] && look == recentLooks_[0]->first) return recentLooks_[0]->second;
  for (size_t i = 1; i < recentLooks_.size() && recentLooks_[i]; ++i) {
    if (!(look == recentLooks_[i]->first)) continue;
    const auto* found = recentLooks_[i];
    for (; i > 0; --i) recentLooks_[i] = recentLooks_[i - 1];
    recentLooks_[0] = found;
    return found->second;
  }
  const auto [it, added] = looks_.try_emplace(look, 0);
  for (size_t i = recentLooks_.size() - 1; i > 0; --i) recentLooks_[i] = recentLooks_[i - 1];
  recentLooks_[0] = &*it;
  if (!added) return it->second;
  TWbFormat format;
  if (look.Format > 0) format.NumberFormat = formatTable_[static_cast<size_t>(look.Format)];
  if (!look.Plain) {
    if (look.Font >= 0) {
      const TFont& f = *fontTable_[static_cast<size_t>(look.Font)];
      format.FontName = f.Name();
      format.FontSize = f.Size();
      format.Bold = f.Style() & fsBold;
      format.Italic = f.Style() & fsItalic;
      format.Underline = f.Style() & fsUnderline;
      format.StrikeOut = f.Style() & fsStrikeOut;
      format.FontColor = f.Color();
    }
    format.HorizontalAlignment = look.HAlign == 3   ? xlHAlignRight
                                 : look.HAlign == 2 ? xlHAlignCenter
                                                    : xlHAlignLeft;
    format.VerticalAlignment = look.VAlign == 1   ? xlVAlignCenter
                               : look.VAlign == 2 ? xlVAlignBottom
                                                  : xlVAlignTop;
    format.WrapText = true;
    format.Borders[xlEdgeTop - xlEdgeLeft] = BorderOf(look.Line[0], look.LineColor[0]);
    format.Borders[0] = BorderOf(look.Line[1], look.LineColor[1]);
    format.Borders[xlEdgeRight - xlEdgeLeft] = BorderOf(look.Line[2], look.LineColor[2]);
    format.Borders[xlEdgeBottom - xlEdgeLeft] = BorderOf(look.Line[3], look.LineColor[3]);
    if (look.Filled) format.Interior = static_cast<TColor>(look.Fill);
    if (look.Rotated) format.Orientation = 90;
  }
  it->second = book_->FormatIndex(format);
  return it->second;
}

TZkJqExcelExport::TLook TZkJqExcelExport::CellLook(const TZkObject& object,
                                                   const QString& numberFormat,
                                                   const TOptPlacement& placement) const {
  TLook look;
  if (IgnoreFrames) {
    look.Plain = true;
    return look;
  }
  if (!IgnoreFontProps) {
    look.Font = object.Font;
    // The table has every format a memo brought: WriteMemoCell adds it first.
    if (!numberFormat.isEmpty()) look.Format = formatSlots_.at(numberFormat);
  }
  Describe(object, placement, look);
  return look;
}

void TZkJqExcelExport::PutCell(int row, int col, const TLook& look, const QString* text,
                               const double* number, const QString* numberFormat) {
  int format;
  if (numberFormat) {
    TLook typed = look;
    typed.Format = FormatSlot(*numberFormat);
    format = CellFormat(typed);
  } else {
    format = CellFormat(look);
  }
  TWbCell& cell = sheet_->FormatCell(row + 1, col + 1, format);
  if (text) cell.SetText(*text);
  if (number) cell.SetNumber(*number);
}

void TZkJqExcelExport::WriteRange(const TOptPlacement& p, const TLook& look, int& r1, int& c1) {
  c1 = p.Col1;
  r1 = p.Row1;
  const int c2 = p.Col2 > 0 ? p.Col2 - 1 : p.Col2;
  const int r2 = p.Row2 > 0 ? p.Row2 - 1 : p.Row2;
  if (c1 == c2 && r1 == r2) return;
  sheet_->Range(r1 + 1, c1 + 1, r2 + 1, c2 + 1).Merge();
  if (IgnoreFrames) return;
  // The area's edge cells, each once (an area one row high or one column wide has one edge
  // where two would be).
  for (int c = c1 + 1; c <= c2; ++c) {
    PutCell(r1, c, look, nullptr, nullptr);
    if (r2 != r1) PutCell(r2, c, look, nullptr, nullptr);
  }
  for (int r = r1 + 1; r <= r2; ++r) {
    PutCell(r, c1, look, nullptr, nullptr);
    if (c2 != c1) PutCell(r, c2, look, nullptr, nullptr);
  }
}

void TZkJqExcelExport::WriteMemoCell(const TOptPlacement& placement, bool content) {
  // An object of width or height 0 (a line) covers no cell.
  if (placement.Col2 <= placement.Col1 || placement.Row2 <= placement.Row1) return;
  const auto& memo = *static_cast<const TZkObject*>(placement.Data);
  if (!IgnoreFontProps && !memo.FormatStr.isEmpty()) FormatSlot(memo.FormatStr);
  const TLook look = CellLook(memo, memo.FormatStr, placement);
  int r1, c1;
  WriteRange(placement, look, r1, c1);
  if (!content) {
    PutCell(r1, c1, look, nullptr, nullptr);
    return;
  }
  const QString& joined = memo.Text;
  const QString text = CleanText(joined);
  double number = 0;
  // A typed cell shows its value as the page shows the text: the number format comes from the
  // shown text (its digit groups, which the cleaning drops, included). A text whose value
  // would show otherwise ("+7", 20 digits) stays text.
  std::optional<TjqTypedCell> typed;
  if (TryToConvert && !text.isEmpty() && ConvertText(text, number)) {
    QString shown = joined;
    shown.remove(QChar(1));
    typed = jqTypedCell(shown, DefaultFormatSettings());
  }
  if (text.isEmpty()) {
    PutCell(r1, c1, look, nullptr, nullptr);
  } else if (typed) {
    PutCell(r1, c1, look, nullptr, &typed->Value, &typed->NumberFormat);
  } else {
    PutCell(r1, c1, look, &text, nullptr);
  }
}

void TZkJqExcelExport::WriteRichCell(const TOptPlacement& placement, bool content) {
  if (placement.Col2 <= placement.Col1 || placement.Row2 <= placement.Row1) return;
  const auto& rich = *static_cast<const TZkObject*>(placement.Data);
  const TLook look = CellLook(rich, QString(), placement);
  int r1, c1;
  WriteRange(placement, look, r1, c1);
  if (!content) {
    PutCell(r1, c1, look, nullptr, nullptr);
    return;
  }
  const QString text = CleanText(rich.Text);
  PutCell(r1, c1, look, text.isEmpty() ? nullptr : &text, nullptr);
}

QString TZkJqExcelExport::CleanText(const QString& source) {
  // Most cells hold a plain line and its line end: the line is taken in one copy.
  const auto plain = [](QChar ch) {
    return ch.unicode() > 32 && ch.unicode() != 160;
  };
  QStringView body(source);
  if (body.size() >= 2 && body[body.size() - 2] == u'\r' && body.back() == u'\n') body.chop(2);
  if (!body.isEmpty() && plain(body.front()) && plain(body.back()) &&
      std::none_of(body.begin(), body.end(), [](QChar ch) {
        return ch.unicode() == 1 || ch.unicode() == '\r' || ch.unicode() == 160;
      }))
    return body.size() == source.size() ? source : body.toString();
  QString text = source;
  if (!text.isEmpty()) {
    text.remove(QChar(1));
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (!text.isEmpty()) text.remove(QChar(160));
  }
  int start = 0, end = text.size();
  while (start < end && text[start].unicode() <= 32) ++start;
  while (end > start && text[end - 1].unicode() <= 32) --end;
  return text.mid(start, end - start);
}

bool TZkJqExcelExport::ConvertText(const QString& text, double& value) {
  const TFormatSettings& fs = DefaultFormatSettings();
  if (text.isEmpty()) return false;
  const QChar first = text[0];
  if (first != QLatin1Char('+') && first != QLatin1Char('-') && !first.isDigit() &&
      first != fs.DecimalSeparator) {
    return false;
  }
  if (TryStrToFloat(text, value, fs)) return true;
  TDateTime dateTime = 0;
  if (TryStrToDateTime(text, dateTime, fs)) {
    value = dateTime;  // days since 30 December 1899, the time as the fraction
    return true;
  }
  return false;
}

int TZkJqExcelExport::FontIndex(const TFont& font) { return FontNumber(FontSlot(font)); }

int TZkJqExcelExport::FontNumber(int slot) {
  fonts_.push_back(slot);
  const int index = static_cast<int>(fonts_.size()) - 1;
  // The library leaves font number 4 out.
  return index > 3 ? index + 1 : index;
}

int TZkJqExcelExport::LineStyle(int frameStyle, double width) {
  switch (frameStyle) {
    case 0:
      if (width < 1) return 7;
      if (width <= 1.5) return 1;
      if (width <= 2.5) return 2;
      return 5;
    case 1:
      return width < 1.5 ? 3 : 8;
    case 2:
      return width < 1.5 ? 4 : 8;
    case 3:
      return width < 1.5 ? 9 : width < 2.5 ? 10 : 13;
    case 4:
      return width < 1.5 ? 11 : 12;
    case 5:
      return 6;
    default:
      return 0;
  }
}

std::vector<qint64> TZkJqExcelExport::DecorationValues(int fontIndex, int formatIndex,
                                                       const TOptPlacement& placement) const {
  // Only the values a decoration reads: no font is added to the tables here.
  const auto& view = *static_cast<TjqView*>(placement.Data);
  TZkObject o;
  o.Kind = dynamic_cast<const TjqMemoView*>(&view) ? TZkObject::zkMemo : TZkObject::zkPicture;
  if (const auto* memo = dynamic_cast<const TjqMemoView*>(&view)) o.Alignment = memo->Alignment;
  o.FrameTyp = view.FrameTyp;
  o.FrameStyle = view.FrameStyle;
  o.FrameWidth = view.FrameWidth;
  o.FrameColor = view.FrameColor;
  o.FillColor = view.FillColor;
  const TDecoration d = Decoration(fontIndex, formatIndex, o, placement);
  return std::vector<qint64>(d.begin(), d.end());
}

void TZkJqExcelExport::Describe(const TZkObject& o, const TOptPlacement& p, TLook& look) {
  const bool memo = o.Kind == TZkObject::zkMemo;
  const int a = memo ? o.Alignment : 0;
  look.HAlign = !memo ? 1 : (a & 1) ? 3 : (a & 2) ? 2 : 1;
  look.VAlign = !memo ? 0 : (a & 8) ? 1 : (a & 16) ? 2 : 0;
  // Top, left, right, bottom.
  static constexpr int bits[4] = {8, 4, 1, 2};
  const int sides = o.FrameTyp & p.Sides;
  if (sides != 0) {
    const auto style = quint8(LineStyle(o.FrameStyle, o.FrameWidth));
    const auto color = quint32(RgbValue(o.FrameColor));
    for (size_t i = 0; i < 4; ++i) {
      if (!(sides & bits[i])) continue;
      look.Line[i] = style;
      look.LineColor[i] = color;
    }
  }
  look.Filled = static_cast<qint32>(o.FillColor) < static_cast<qint32>(clTransparent);
  look.Fill = quint32(RgbValue(o.FillColor));
  look.Rotated = memo && (a & 4);
  look.Merged = p.Col2 - p.Col1 > 1 || p.Row2 - p.Row1 > 1;
}

TZkJqExcelExport::TDecoration TZkJqExcelExport::Decoration(int fontIndex, int formatIndex,
                                                 const TZkObject& o,
                                                 const TOptPlacement& p) const {
  TLook look;
  Describe(o, p, look);
  static_assert(dvCount == std::tuple_size_v<TDecoration>);
  TDecoration d{};
  d[0] = 1;  // the workbook
  d[dvFont] = fontIndex;
  d[dvFormat] = formatIndex;
  d[3] = 1;
  d[dvHAlign] = look.HAlign;
  d[dvVAlign] = look.VAlign;
  d[7] = 1;
  const int at[4] = {dvTopStyle, dvLeftStyle, dvRightStyle, dvBottomStyle};
  for (size_t i = 0; i < 4; ++i) {
    d[size_t(at[i])] = look.Line[i];
    d[size_t(at[i]) + 1] = look.LineColor[i];
  }
  d[dvFilled] = look.Filled ? 1 : 0;
  d[dvFill] = look.Fill;
  d[dvRotationKind] = look.Rotated ? 3 : 0;
  d[dvRotation] = look.Rotated ? 90 : 0;
  d[dvMerged] = look.Merged ? 1 : 0;
  return d;
}

int TZkJqExcelExport::DecorationIndex(int fontIndex, int formatIndex,
                                      const TOptPlacement& placement) {
  return DecorationNumber(DecorationValues(fontIndex, formatIndex, placement));
}

int TZkJqExcelExport::DecorationNumber(const std::vector<qint64>& values) {
  const auto [it, added] =
      decorationSlots_.emplace(values, static_cast<int>(decorationTable_.size()));
  if (added) decorationTable_.push_back(values);
  decorations_.push_back(it->second);
  return static_cast<int>(decorations_.size()) - 1;
}

void TZkJqExcelExport::AfterExport(const QString& fileName) {
  TjqScopeExit done([this] {
    ForgetPageRecords();
    spill_.reset();
    columnSpill_.reset();
    blocks_.clear();
    sheet_ = nullptr;
    blockSheet_.reset();
  });
  if (!spill_ || !book_ || (jqCurReport && jqCurReport->StopRequested)) return;
  // Laying and writing the blocks takes a while for long reports: the window shows how far it
  // got and takes Cancel.
  int pages = 0;
  for (const TBlock& block : blocks_) pages += block.Pages;
  TjqProgress progress;
  progress.Execute(std::max(pages, 1), QStringLiteral("Please wait ..."), true, true);
  progress_ = &progress;
  TjqScopeExit forget([this] { progress_ = nullptr; });
  jqWriteExportDocument(fileName, [&](const QString& tempPath) {
    // A page the engine left open was counted in no block.
    ForgetPageRecords();
    spill_->StartReading();
    TXlsxStreamWriter writer(*book_, tempPath);
    blockNo_ = 0;
    QDataStream& columns = columnSpill_->StartReading();
    std::vector<long double> edges;
    for (const TBlock& block : blocks_) {
      qint32 count = 0;
      columns >> count;
      edges.clear();
      for (qint32 i = 0; i < count && columns.status() == QDataStream::Ok; ++i) {
        double x = 0;
        columns >> x;
        edges.push_back(x);
      }
      if (columns.status() != QDataStream::Ok) TjqPageSpill::ThrowUnreadable();
      WriteBlock(block, edges, writer);
    }
    writer.Close();
  });
  book_.reset();
  if (OpenAfterDone) OpenFile(fileName, int(blocks_.size()));
}

void TZkJqExcelExport::ReleaseDocument() {
  TjqExportFilter::ReleaseDocument();
  ForgetPageRecords();
  spill_.reset();
  columnSpill_.reset();
  blocks_.clear();
  block_ = TBlock();
  edges_.clear();
  recorded_ = TZkObject();
  sheet_ = nullptr;
  blockSheet_.reset();
  book_.reset();
}

void TZkJqExcelExport::OpenFile(const QString& fileName, int sheets) {
  jqOpenExportedFile(fileName, sheets);
}

TZkExportDialog::TZkExportDialog(TComponent* owner, QWidget* parent) : TForm(owner, parent) {
  SetName(QStringLiteral("ZkExportDialog"));
  SetCaption(QStringLiteral("Экспорт в Excel"));
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientSize(375, 231);

  auto* header = new QWidget(this);
  header->setGeometry(0, 0, 375, 33);
  header->setAutoFillBackground(true);
  QPalette palette = header->palette();
  palette.setColor(QPalette::Window, Qt::white);
  header->setPalette(palette);
  Label1 = new QLabel(QStringLiteral("Экспорт в электронную таблицу"), header);
  Label1->setGeometry(40, 0, 330, 18);
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  Label1->setFont(bold);
  Label3 = new QLabel(QStringLiteral("Файл книги (.xlsx)"), header);
  Label3->setGeometry(40, 18, 330, 14);
  QFont bold2 = Label3->font();
  bold2.setBold(true);
  Label3->setFont(bold2);
  Label3->setStyleSheet(QStringLiteral("color: #800000"));

  ControlPage = new QTabWidget(this);
  ControlPage->setGeometry(4, 37, 367, 161);
  ControlPage->setTabPosition(QTabWidget::South);
  ExpTab = new QWidget;
  AdvTab = new QWidget;
  ControlPage->addTab(ExpTab, QStringLiteral("Экспорт"));
  ControlPage->addTab(AdvTab, QStringLiteral("Дополнительно"));

  const auto box = [](QWidget* page, const QString& text, int line) {
    auto* b = new QCheckBox(text, page);
    b->setLayoutDirection(Qt::RightToLeft);  // the caption stands left of the box
    b->setGeometry(8, 8 + 24 * line, 340, 17);
    return b;
  };
  CreateSeparatedBox = box(ExpTab, QStringLiteral("Каждую страницу отчета на отдельный лист"), 0);
  OpenOnDoneBox = box(ExpTab, QStringLiteral("Открыть книгу после экспорта"), 1);
  Label2 = new QLabel(QStringLiteral("Страниц на листе (0 - все страницы)"), ExpTab);
  Label2->setGeometry(8, 58, 280, 17);
  Edit1 = new QLineEdit(QStringLiteral("0"), ExpTab);
  Edit1->setGeometry(299, 56, 49, 21);
  Edit1->installEventFilter(this);
  Label2->setBuddy(Edit1);
  NoneRadio = new QRadioButton(QStringLiteral("Без оптимизации"), ExpTab);
  NoneRadio->setLayoutDirection(Qt::RightToLeft);
  NoneRadio->setGeometry(8, 80, 340, 17);
  SmartRadio = new QRadioButton(QStringLiteral("Умная оптимизация"), ExpTab);
  SmartRadio->setLayoutDirection(Qt::RightToLeft);
  SmartRadio->setGeometry(8, 104, 340, 17);
  SmartRadio->setChecked(true);
  ConvertBox = box(AdvTab, QStringLiteral("Преобразовывать текст в числа и даты"), 0);
  ConvertBox->setChecked(true);
  IgnoreFontBox = box(AdvTab, QStringLiteral("Не переносить свойства шрифта"), 1);
  IgnoreFrameBox = box(AdvTab, QStringLiteral("Не переносить рамки"), 2);
  connect(CreateSeparatedBox, &QCheckBox::clicked, this, [this] { CreateSeparatedBoxClick(); });

  BitBtn1 = new QPushButton(jqLoadStr(55001), this);
  BitBtn1->setGeometry(214, 202, 75, 25);
  BitBtn2 = new QPushButton(jqLoadStr(55000), this);
  BitBtn2->setGeometry(295, 202, 75, 25);
  BitBtn2->setDefault(true);
  BindModalResult(BitBtn1, mrCancel);
  BindModalResult(BitBtn2, mrOk);
  SetCancelButton(BitBtn1);
}

TZkExportDialog::~TZkExportDialog() = default;

void TZkExportDialog::CreateSeparatedBoxClick() {
  Edit1->setEnabled(!CreateSeparatedBox->isChecked());
}

bool TZkExportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only the digits reach the edit; Backspace, signs and letters are discarded.
    if (text.size() != 1 || !text[0].isDigit() || text[0].unicode() > '9') return true;
  }
  return TForm::eventFilter(watched, event);
}

}  // namespace quarnel
