#include "report_export/text/rtf_export.h"

#include <QCheckBox>
#include <QLineEdit>
#include <climits>

#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/picture.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/text/text_export_dialogs.h"

namespace quarnel {

namespace {

constexpr double kDefaultScaleX = 1.3;
// The picture size factor: 1.3 * 20 twips per pixel, in the picture's own hundredths of a mm
// as the reader sizes the metafile.
constexpr double kPictureUnits = 26.46875;

// "\i", "\b", "\ul" for the stored style bits, in that order; nothing switches a style off.
void WriteRaw(TStream* stream, const QByteArray& bytes) {
  Q_ASSERT(stream);
  if (stream) stream->WriteBuffer(bytes.constData(), bytes.size());
}

}  // namespace

TjqRTFExport::TjqRTFExport(TComponent* owner) : TjqTextExport(owner, NoRegistration{}) {
  ShowDialog = true;
  ScaleX = kDefaultScaleX;
  ScaleY = 1.0;
  KillEmptyLines = true;
  PageBreaks = true;
  RegisterAs(jqLoadStr(55218) + QStringLiteral(" (*.rtf)"), QStringLiteral("*.rtf"));
}

TjqRTFExport::~TjqRTFExport() = default;

int TjqRTFExport::Twips(double v) const { return jqRtfRound(v / (kDefaultScaleX / ScaleX) * 20); }

int TjqRTFExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqRTFExportForm form;
  form.CB1->setChecked(KillEmptyLines);
  form.CB2->setChecked(ExportBitmaps);
  form.CB3->setChecked(ConvertToTable);
  form.CB5->setChecked(PageBreaks);
  form.E1->setText(FloatToStr(ScaleX));
  form.E2->setText(FloatToStr(ScaleY));
  const int result = form.ShowModal();
  // Whatever the result; a scale that does not convert becomes 1.
  ScaleX = ScaleFromText(form.E1->text());
  ScaleY = ScaleFromText(form.E2->text());
  KillEmptyLines = form.CB1->isChecked();
  ExportBitmaps = form.CB2->isChecked();
  ConvertToTable = form.CB3->isChecked();
  PageBreaks = form.CB5->isChecked();
  return result;
}

void TjqRTFExport::OnBeginDoc() {
  TjqTextExport::OnBeginDoc();
  pageWritten_ = false;
  tables_ = std::make_unique<TjqRtfTables>(Qt::CaseInsensitive);
  pictures_.clear();
  body_.Start(ExportFileName);
  paper_ = jqRtfReportPaper();
  // Positions keep their scale unless the page's printable width would pass the paper's text
  // width: then all of them shrink alike, so nothing lands beyond the paper.
  const double areaTwips = TwipsF(paper_.AreaWidth);
  fit_ = paper_.Known && areaTwips > paper_.TextWidth() ? paper_.TextWidth() / areaTwips : 1.0;
  WriteRaw(OutputStream, kRtfHead + "\r\n" + paper_.Words() + "\r\n");
}

double TjqRTFExport::TwipsF(double v) const { return v / (kDefaultScaleX / ScaleX) * 20; }

int TjqRTFExport::Position(double v) const {
  const int twips = jqRtfRound(TwipsF(v - paper_.AreaLeft) * fit_);
  return paper_.Known ? std::clamp(twips, 0, paper_.TextWidth()) : std::max(twips, 0);
}

void TjqRTFExport::OnData(int x, int y, TjqView* view) {
  if (!ExportBitmaps) return;
  auto* pictureView = dynamic_cast<TjqPictureView*>(view);
  if (!pictureView) return;
  const TGraphic* graphic = pictureView->Picture().Graphic();
  if (!graphic || graphic->Empty()) return;
  TjqRtfBitmap bitmap = jqRtfBitmapOf(*graphic);
  pictures_.push_back(
      {x, y, view->Width, view->Height, bitmap.Width, bitmap.Height, std::move(bitmap.Bmp)});
}

namespace {

bool RightAligned(const TjqTextRec& item) { return (item.Alignment & 3) == 1; }

// Where an item's cell starts on the page: a right-aligned item stands at its right edge, and a
// centred one takes its object's whole width, so that a label that fills its object is centred
// there instead of wrapping in the room right of where its text starts.
int ItemStart(const TjqTextRec& item) {
  return (item.Alignment & 3) != 0 ? std::min(item.DrawRect.Left, item.X) : item.X;
}

// The narrowest cell that still holds a character between its two gaps.
constexpr int kMinCellTwips = 2 * 108 + 120;

}  // namespace

void TjqRTFExport::OnEndPage() {
  if (!tables_) return;
  // Between tables the break needs a paragraph of its own: a bare one would fall into the
  // first cell of the next page's table, where readers drop it.
  if (pageWritten_ && PageBreaks) body_ += ConvertToTable ? "\\page\\par\r\n" : "\\page\r\n";
  if (ExportBitmaps)
    for (const PictureStream& picture : pictures_) WritePicture(picture);
  const int last = LastUsedLine();
  tableLeft_ = INT_MAX;
  for (int line = 0; line <= last; ++line)
    if (const TjqTextRec* first = TextChains[size_t(line)].get())
      tableLeft_ = std::min(tableLeft_, Position(ItemStart(*first)));
  for (int line = 0; line <= last; ++line) WriteTextLine(TextChains[size_t(line)].get());
  if (ConvertToTable) body_ += "\\pard\r\n";
  pageWritten_ = true;
  pictures_.clear();
}

void TjqRTFExport::WriteTextLine(TjqTextRec* first) {
  if (!first) {
    if (!KillEmptyLines) body_ += "{\\pard \\par}\r\n";
    return;
  }
  // Table mode: the row's left edge comes before its cells, where every reader takes it as the
  // row's start. A row that starts well right of the page's leftmost row (a total under its
  // column) starts there too, with an empty cell before its first: readers lay out a table by
  // its first rows, and cut a row that starts right of their cells into slivers.
  const int start = Position(ItemStart(*first));
  const bool indented = ConvertToTable && start >= tableLeft_ + kMinCellTwips;
  const int rowLeft = indented ? tableLeft_ : start;
  QByteArray prefix = ConvertToTable
                          ? "\\trowd \\trgaph108\\trleft" + QByteArray::number(rowLeft)
                          : QByteArray("\\pard");
  QByteArray line;
  if (indented) {
    prefix += "\\cellx" + QByteArray::number(start);
    line += "{}\\cell ";
  }
  QString fontName;
  int size = -1, style = -1;
  qint64 color = -1;
  // Table mode: the right edge of the last cell so far; each cell reaches to the start of the
  // next item, a right-aligned one to its own right edge, and is never narrower than its gaps.
  int edge = start;
  for (TjqTextRec* item = first; item; item = item->Next.get()) {
    const bool right = RightAligned(*item);
    if (!ConvertToTable) {
      const int stop = Position(item->X);
      // A text at the margin needs no tab: a stop at 0 would send it on to the next stop.
      if (item != first || right || stop > 0) {
        if (right) prefix += "\\tqr";
        prefix += "\\tx" + QByteArray::number(stop);
        line += "\\tab";
      }
    }
    if ((quint32(ColorToRGB(item->FontColor)) & 0xFFFFFF) == 0xFFFFFF) item->FontColor = clBlack;
    const bool all = ConvertToTable;
    QByteArray format;
    if (all || item->FontName.compare(fontName, Qt::CaseInsensitive) != 0)
      format += "\\f" + QByteArray::number(tables_->FontNumber(item->FontName));
    if (all || item->FontSize != size) format += "\\fs" + QByteArray::number(2 * item->FontSize);
    if (all || item->FontStyle != style) format += jqRtfStyleWords(item->FontStyle);
    if (all || item->FontColor != color)
      format += "\\cf" + QByteArray::number(tables_->ColorNumber(item->FontColor));
    const QByteArray text = jqRtfText(item->Text);
    if (ConvertToTable) {
      const TjqTextRec* next = item->Next.get();
      int cellRight = next ? Position(ItemStart(*next)) : Position(item->DrawRect.Right);
      if (right) cellRight = std::min(cellRight, std::max(Position(item->X), edge));
      cellRight = std::max(cellRight, edge + kMinCellTwips);
      prefix += "\\cellx" + QByteArray::number(cellRight);
      const QByteArray align = right ? "\\qr" : (item->Alignment & 3) == 2 ? "\\qc" : "";
      line += '{' + align + format + ' ' + text + "}\\cell ";
      edge = cellRight;
      // The room up to the next item, when a right-aligned text ends before it.
      if (next && Position(ItemStart(*next)) >= edge + kMinCellTwips) {
        edge = Position(ItemStart(*next));
        prefix += "\\cellx" + QByteArray::number(edge);
        line += "{}\\cell ";
      }
    } else {
      line += format + ' ' + text;
    }
    fontName = item->FontName;
    size = item->FontSize;
    style = item->FontStyle;
    color = item->FontColor;
  }
  if (ConvertToTable) {
    body_ += prefix + " \\pard \\intbl " + line + "\\pard \\intbl \\row\r\n";
  } else {
    body_ += prefix + '{' + line + "\\par}\r\n";
  }
}

void TjqRTFExport::WritePicture(const PictureStream& picture) {
  int width = jqRtfRound(20 * picture.Width * fit_);
  int x = Position(picture.X);
  if (paper_.Known) {
    width = std::min(width, paper_.TextWidth());
    x = std::min(x, paper_.TextWidth() - width);
  }
  body_ += "\\pard\\phmrg\\posx" + QByteArray::number(x) + "\\posy" +
           QByteArray::number(jqRtfRound(20 * picture.Y / 1.3)) + "\\absh" +
           QByteArray::number(20 * picture.Height) + "\\absw" + QByteArray::number(width) + "{\\pict\\wmetafile8\\picw" +
           QByteArray::number(jqRtfRound(picture.Width * kPictureUnits)) + "\\pich" +
           QByteArray::number(jqRtfRound(picture.Height * kPictureUnits)) +
           " \\picbmp\\picbpp4\r\n";
  body_ += jqRtfBitmapMetafileHex(picture.Bmp, picture.GraphicWidth, picture.GraphicHeight, false);
  body_ += "}\\par\r\n";
}

void TjqRTFExport::OnEndDoc() {
  if (!tables_) return;
  body_ += "\\par}";
  WriteRaw(OutputStream, tables_->FontTable());
  WriteRaw(OutputStream, tables_->ColorTable());
  if (OutputStream) body_.WriteTo(*OutputStream);
  body_.Clear();
  tables_.reset();
  pictures_.clear();
}

}  // namespace quarnel
