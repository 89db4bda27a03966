#include "report_export/rtf/rtf_adv_export.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <map>
#include <optional>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/memo_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/streams.h"
#include "report_export/matrix/hint_room.h"
#include "report_export/matrix/ie_matrix.h"
#include "report_export/matrix/page_spill.h"
#include "report_export/matrix/progress.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/rtf/rtf_dialogs.h"

namespace quarnel {

namespace {

// Engine pixels (18 per 5 mm) to twips.
constexpr double kMarginTwips = 1440.0 / 25.4 * 5.0 / 18.0;
constexpr double kPaperTwips = 5.67;  // per 0.1 mm
constexpr int kZeroSideMargin = 227;  // twips for a left or right margin of 0
constexpr int kZeroTopMargin = 57;    // twips for a top or bottom margin of 0
constexpr long double kRowGapTolerance = 2.5L;  // page pixels
// A page break between the tables of two pages: the first table ends in a paragraph of its own,
// and the next page starts with a tiny paragraph that breaks before itself. (A break character
// right before a table lets readers move it behind the table's first rows.)
const QByteArray kPageBreak = "\\pard\\plain\\fs1\\par\\pard\\pagebb\\fs1\\par\r\n";

// The cell text of a plain text object: lines each ended by a line break, marks of code 1
// removed, the last break cut, line breaks as \line.
QByteArray RtfCellText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  text.remove(QChar(1));
  if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
  return jqRtfText(text, "\\line\r\n");
}

bool HasVisibleText(const QByteArray& body) {
  for (const char c : body)
    if (uchar(c) > ' ') return true;
  return false;
}

// A picture (its RTF as its text), or a text other than blanks.
bool HasContent(const TjqIEMObject& o) {
  if (!o.IsText) return !o.Text.isEmpty();
  for (const QString& line : o.Text)
    if (!line.trimmed().isEmpty()) return true;
  return false;
}

// The picture group of a drawn object at its size on the page: an opaque one as the metafile
// of its bitmap, one with see-through parts (an unfilled shape) as PNG, which keeps them so.
QByteArray PictureGroup(const TjqIEMObject& o) {
  const double w = std::nearbyint(double(o.Width)), h = std::nearbyint(double(o.Height));
  // The metafile's 25.3 hundredths of a millimetre per pixel, in twips.
  constexpr double kTwipsPerPixel = 25.3 * 1440 / 2540;
  if (o.Picture->Image().hasAlphaChannel())
    return jqRtfPngPicture(o.Picture->Image(), jqRtfRound(w * kTwipsPerPixel),
                           jqRtfRound(h * kTwipsPerPixel));
  const TjqRtfBitmap bitmap = jqRtfBitmapOf(*o.Picture);
  return "{\\pict\\wmetafile8\\picw" + jqRtfNumber(jqRtfRound(w * 25.3)) + "\\pich" +
         jqRtfNumber(jqRtfRound(h * 25.3)) + " \\picbmp\\picbpp4\r\n" +
         jqRtfBitmapMetafileHex(bitmap.Bmp, bitmap.Width, bitmap.Height, true) + '}';
}

}  // namespace

TjqRtfAdvExport::TjqRtfAdvExport(TComponent* owner) : TjqMatrixExportFilter(owner) {
  ShowDialog = true;
  registered_ = jqRegisterExportFilter(this, jqLoadStr(54870), QStringLiteral("*.rtf"));
}

TjqRtfAdvExport::~TjqRtfAdvExport() {
  if (registered_) jqUnRegisterExportFilter(this);
}

int TjqRtfAdvExport::ShowModal() {
  int result = mrOk;
  if (ShowDialog) {
    TjqRtfExpSet dialog;
    dialog.SetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
    dialog.CB_Pictures->setChecked(ExportPictures);
    jqGiveTextRoom(&dialog);
    result = dialog.ShowModal();
    dialog.GetPageValues(ScaleX, ScaleY, TopMargin, LeftMargin, PageRange);
    ExportPictures = dialog.CB_Pictures->isChecked();
  }
  CheckPageRange(ShowDialog);
  return result;
}

void TjqRtfAdvExport::OnBeginDoc() {
  // Our step first, then the user's handler, which is the event again after the export.
  StartMatrix();
  spill_ = std::make_unique<TjqPageSpill>(QFileInfo(ExportFileName).absolutePath());
  page_.reset();
  // The background's left edge is a column edge of every row.
  edges_.assign(1, 0.0L);
  usedHeight_ = 0;
  pages_ = 0;
  rowsEstimate_ = 0;
}

void TjqRtfAdvExport::OnBeginPage() {
  TjqMatrixExportFilter::OnBeginPage();
  page_.reset();
  if (!PageMatrix() || !spill_) return;
  // Each page starts below the lowest bottom of the pages before it.
  page_ = jqSpillPageMatrix(usedHeight_);
  page_->RichAsText = true;
}

void TjqRtfAdvExport::OnData(int, int, TjqView* view) {
  if (!page_ || !view) return;
  if (dynamic_cast<TjqMemoView*>(view) || ExportPictures) page_->AddView(view);
}

void TjqRtfAdvExport::OnEndPage() {
  TjqMatrixExportFilter::OnEndPage();
  if (!page_) return;
  QDataStream& out = spill_->Out();
  out << qint32(page_->PlacementCount());
  std::vector<long double> rows;
  for (int i = 0; i < page_->PlacementCount(); ++i) {
    const TjqIEMObject& o = *page_->ObjectByIndex(i);
    // A picture goes to disk as the RTF that shows it: its bitmap is not kept.
    QStringList text = o.Text;
    if (!o.IsText) {
      text.clear();
      if (o.Picture) text << QString::fromLatin1(PictureGroup(o));
    }
    jqSpillObject(out, o, text);
    edges_.push_back(o.Left);
    edges_.push_back(o.Left + o.Width);
    rows.push_back(o.Top);
    rows.push_back(o.Top + o.Height);
  }
  // Each edge once: the document's columns, a few hundred values however many pages.
  std::sort(edges_.begin(), edges_.end());
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
  std::sort(rows.begin(), rows.end());
  rowsEstimate_ += int(std::unique(rows.begin(), rows.end()) - rows.begin());
  spill_->EndPage();
  usedHeight_ = page_->UsedHeight;
  ++pages_;
  page_.reset();
}

void TjqRtfAdvExport::ReleaseDocument() {
  TjqMatrixExportFilter::ReleaseDocument();
  spill_.reset();
  page_.reset();
  edges_.clear();
}

void TjqRtfAdvExport::AfterExport(const QString& fileName) {
  TjqScopeExit done([this] {
    spill_.reset();
    page_.reset();
    edges_.clear();
    tables_.reset();
  });
  if (!TakeMatrix() || !spill_) return;
  // The document goes to a file beside the target while the rows are made; the target is
  // replaced only when it is complete, so a failed or cancelled export keeps the old file.
  TFileReplacement replacement(fileName);
  auto out = std::make_unique<TReplacementStream>(replacement);
  try {
    if (!WriteDocument(*out)) return;
    out->Close();
  } catch (const EOSError& e) {
    // A refused write of the pages' temporary file is a refused write of the document.
    replacement.Fail(out->WriteFailure().isEmpty() ? e.Message() : out->WriteFailure());
  } catch (...) {
    if (!out->WriteFailure().isEmpty()) replacement.Fail(out->WriteFailure());
    throw;
  }
  out.reset();
  replacement.Commit();
}

void TjqRtfAdvExport::PassOne(TjqIEMatrix& m) {
  for (int r = 0; r < m.RowCount(); ++r) {
    for (int c = 0; c < m.ColCount(); ++c) {
      const int p = m.CellAt(c, r);
      if (p < 0) continue;
      TjqIEMObject* o = m.ObjectByIndex(p);
      if (o->Mark == -1) continue;
      o->Mark = -1;
      tables_->ColorNumber(o->Style->FillColor);
      tables_->ColorNumber(o->Style->FrameColor);
      if (!o->IsText) continue;
      if (o->IsRich) {
        const QByteArray body =
            jqRtfRichCellBody(o->Text.join(QStringLiteral("\r\n")).toLatin1(), *tables_);
        o->Text = QStringList{QString::fromLatin1(body)};
      }
      tables_->ColorNumber(o->Style->Font.Color());
      tables_->FontNumber(o->Style->Font.Name());
    }
  }
}

QByteArray TjqRtfAdvExport::Borders(const TjqIEMObject& o, int lines) {
  const TjqIEMStyle& s = *o.Style;
  const QByteArray b = "\\brdrs\\brdrw" + jqRtfNumber(jqRtfRound(s.FrameWidth * 20)) + " \\brdrcf" +
                       jqRtfNumber(tables_->ColorNumber(s.FrameColor)) + ' ';
  QByteArray out;
  const int shown = s.FrameLines & lines;
  if (shown & 8) out += "\\clbrdrt" + b;
  if (shown & 4) out += "\\clbrdrl" + b;
  if (shown & 2) out += "\\clbrdrb" + b;
  if (shown & 1) out += "\\clbrdrr" + b;
  return out;
}

QByteArray TjqRtfAdvExport::CellDefinition(const TjqIEMObject& o, const QByteArray& right,
                                           bool mergeFirst, int lines) {
  const TjqIEMStyle& s = *o.Style;
  QByteArray def;
  if (mergeFirst) def += "\\clvmgf";
  def += "\\clcbpat" + jqRtfNumber(tables_->ColorNumber(s.FillColor));
  QByteArray vertical;
  if (s.Alignment & 4) vertical += "\\clvertalt";
  if (s.Alignment & 8) vertical += "\\clvertalc";
  if (s.Alignment & 16) vertical += "\\clvertalb";
  def += vertical.isEmpty() ? QByteArray("\\ql") : vertical;
  return def + Borders(o, lines) + "\\cltxlrtb\\cellx" + right;
}

bool TjqRtfAdvExport::WriteDocument(TStream& stream) {
  tables_ = std::make_unique<TjqRtfTables>(Qt::CaseSensitive);

  TjqReport* report = jqCurReport;
  int l = kZeroSideMargin, r = kZeroSideMargin, b = kZeroTopMargin;
  qint32 paperW = 0, paperH = 0;
  bool landscape = false;
  if (report && report->PreparedPages->Count() > 0) {
    const TjqPreparedPageRec& first = report->PreparedPages->Pages(0);
    const auto margin = [](qint32 v, int zero) { return v ? jqRtfRound(v * kMarginTwips) : zero; };
    l = margin(first.Margins.Left, kZeroSideMargin);
    r = margin(first.Margins.Right, kZeroSideMargin);
    b = margin(first.Margins.Bottom, kZeroTopMargin);
    jqRtfSheetSize(first, paperW, paperH);
    landscape = first.Orientation == 1;
  }
  const int paperTwipsW = jqRtfRound(paperW * kPaperTwips);
  const int paperTwipsH = jqRtfRound(paperH * kPaperTwips);

  // Every page is laid on the document's columns, so its rows line up with the others'.
  std::vector<TjqIEMPos> columns;
  for (const long double x : edges_) columns.push_back({x});
  TjqIEMatrix::MergeEdges(columns, kRowGapTolerance);

  // Cells stand where the page has their objects, counted from the paper's edge: each row starts
  // in the left margin, where the page's own margin lies. A grid wider than the paper at the
  // chosen scale is shrunk to it, so no cell passes the paper's edge.
  const long double usedTwips = columns.empty() ? 0 : columns.back().Value * ScaleX * 15.2;
  const double fit = paperTwipsW > 0 && usedTwips > paperTwipsW ? paperTwipsW / double(usedTwips) : 1.0;
  const auto cellRight = [&](const TjqIEMObject& o) {
    return jqRtfNumber(jqRtfRound(double((o.Left + o.Width) * ScaleX * 15.2) * fit) - l);
  };
  const QByteArray rowLeft = "\\trleft" + jqRtfNumber(-l);

  TjqProgress progress;
  progress.Execute(std::max(rowsEstimate_, 1), QStringLiteral("Please wait ..."), true, true);

  // The rows go to a file of their own first: the font and colour tables that stand before them
  // are complete only when the last page is laid.
  TjqRtfBody rows;
  rows.Start(ExportFileName);
  QDataStream& in = spill_->StartReading();
  std::optional<long double> top;  // where the rows written so far end
  for (int p = 0; p < pages_; ++p) {
    TjqIEMatrix m;
    m.ShowProgressWindow = false;
    // The gaps of a pixel or two between the rows of a list would each become a table row of
    // their own, doubling the rows for nothing shown and making readers take minutes over long
    // documents: edges that close together count as one.
    m.EdgeTolerance = kRowGapTolerance;
    m.AddBackground = true;
    m.FixColumns(columns);
    m.UsedWidth = columns.empty() ? 0 : columns.back().Value;
    if (top) {
      m.AddRowEdge(*top);
      m.BackgroundTop = m.UsedHeight = *top;
    }
    jqUnspillPage(in, m, top);
    m.BuildGrid();
    PassOne(m);
    // After a page break a merged object that goes on starts a merge of its own: merges never
    // reach across the break into the rows of the page before.
    bool pageStart = PageBreaks && top.has_value();
    for (int d = 0; d + 1 < m.RowCount(); ++d) {
      progress.Tick();
      // Cancel stops the export: nothing of the document is kept.
      if (progress.Terminated) return false;
      if (pageStart && d == 0) rows += kPageBreak;
      WriteRow(m, d, pageStart && d == 0, cellRight, rowLeft, rows);
    }
    top = m.UsedHeight;
  }

  QByteArray out = kRtfHead + "\r\n";
  out += tables_->FontTable();
  out += tables_->ColorTable();
  const QString title = report ? report->InfoName : QString();
  const QDateTime now = QDateTime::currentDateTime();
  out += "{\\info{\\title " + jqRtfText(title) + "}{\\author Quorvellan 2.52}{\\creatim\\yr" +
         jqRtfNumber(now.date().year()) + "\\mo" + jqRtfNumber(now.date().month()) + "\\dy" +
         jqRtfNumber(now.date().day()) + "\\hr" + jqRtfNumber(now.time().hour()) + "\\min" +
         jqRtfNumber(now.time().minute()) + "}}\r\n";
  // The rows start at each page's top edge, its top margin being their first (empty) row: the
  // document's own top margin would push the page's end onto another sheet.
  out += "\\paperw" + jqRtfNumber(paperTwipsW) + "\\paperh" + jqRtfNumber(paperTwipsH) + "\\margl" +
         jqRtfNumber(l) + "\\margr" + jqRtfNumber(r) + "\\margt0\\margb" + jqRtfNumber(b) + "\r\n";
  if (landscape) out += "\\lndscpsxn\r\n";
  stream.WriteBuffer(out.constData(), out.size());
  rows.WriteTo(stream);
  stream.WriteBuffer("}\r\n", 3);
  return true;
}

void TjqRtfAdvExport::WriteRow(TjqIEMatrix& m, int d, bool pageStart,
                               const std::function<QByteArray(const TjqIEMObject&)>& cellRight,
                               const QByteArray& rowLeft, TjqRtfBody& out) {
  const int hT = jqRtfRound(double((m.YEdgeAt(d + 1) - m.YEdgeAt(d)) * ScaleY * 15));
  // A size of 0 is no size: readers take their default, far taller than the row.
  const int fsEmpty = std::clamp(hT / 16, 1, 20);
  QByteArray def = "\\trowd \\trrh" + jqRtfNumber(hT) + "\\trgaph15" + rowLeft;
  QByteArray cells;
  for (int c = 0; c < m.ColCount(); ++c) {
    const int p = m.CellAt(c, d);
    if (p < 0) continue;
    TjqIEMObject* o = m.ObjectByIndex(p);
    int col, row, colSpan, rowSpan;
    m.GetPlacement(p, col, row, colSpan, rowSpan);
    const QByteArray right = cellRight(*o);
    const TjqIEMStyle& s = *o->Style;
    // Only an object with something to show is merged over its rows; an empty one (most of
    // them the background between objects) gets a cell of its own in each row, with its frame
    // lines where its edges are: long merges make readers slow beyond use.
    const bool merged = rowSpan > 1 && HasContent(*o);
    const bool firstRow = row == d, lastRow = row + rowSpan - 1 == d;
    const int edges = 4 | 1 | (firstRow ? 8 : 0) | (lastRow ? 2 : 0);
    if (o->Mark == -1) {
      def += CellDefinition(*o, right, merged, merged ? 15 : edges);
      if (o->IsText) {
        const QString joined = o->Text.join(QString());
        QByteArray fp = "\\f" + jqRtfNumber(tables_->FontNumber(s.Font.Name()));
        fp += joined.isEmpty() ? "\\fs" + jqRtfNumber(fsEmpty)
                               : "\\fs" + jqRtfNumber(2 * s.Font.Size());
        fp += jqRtfStyleWords(jqFontStyleToInt(s.Font.Style())) + "\\cf" +
              jqRtfNumber(tables_->ColorNumber(s.Font.Color()));
        const QByteArray body =
            o->IsRich ? o->Text.join(QString()).toLatin1() : RtfCellText(o->Text);
        QByteArray ha;
        if (s.Alignment & 1) ha += "\\qr";
        if (s.Alignment & 2) ha += "\\qc";
        if (ha.isEmpty()) ha = "\\ql";
        const QByteArray sp =
            HasVisibleText(body) ? "\\sl" + jqRtfNumber(s.Font.Size() * 20 + 40) : QByteArray();
        cells += ha + sp + '{' + fp + ' ' + body + "\\cell}";
      } else if (!o->Text.isEmpty()) {
        // A picture: its RTF was made when its page ended.
        cells += "{\\sl000 " + o->Text.front().toLatin1() + "\\cell}\r\n";
      } else {
        cells += "{\\cell}";
      }
      o->Mark = d + 1;
    } else if (rowSpan > 1 && o->Mark != d + 1) {
      if (!merged)
        def += CellDefinition(*o, right, false, edges);
      else if (pageStart)
        def += CellDefinition(*o, right, !lastRow, 15);
      else
        def += "\\clvmrg" + Borders(*o, 15) + "\\cltxlrtb\\cellx" + right;
      cells += "{\\fs" + jqRtfNumber(fsEmpty) + " \\cell}";
      o->Mark = d + 1;
    }
  }
  out += def + "\\pard \\intbl\r\n" + cells + "\\pard {\\row}\r\n";
}

}  // namespace quarnel
