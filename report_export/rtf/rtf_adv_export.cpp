#include "report_export/rtf/rtf_adv_export.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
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
#include "report_export/matrix/view_picture.h"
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
// The paragraphs between the tables of two pages, one twip tall: the rows stand where the page
// has them on the paper, down to its foot, and a line of text after the last would go onto a
// sheet of its own.
const QByteArray kTinyParagraph = "\\pard\\plain\\fs1\\sl-1\\slmult0";
// The room (twips) a page's rows leave above the paper's bottom margin: besides the reader's
// rounding, a turned text or a wrapped note in a cell merged over rows comes out a little
// taller in the reader than on the page.
constexpr int kTableFootRoom = 100;
// A page break between the tables of two pages: the first table ends in a paragraph of its own,
// and the next page starts with a tiny paragraph that breaks before itself. (A break character
// right before a table lets readers move it behind the table's first rows.) The next page's
// drawings stand in that tiny paragraph, on its sheet but outside the table: in a cell they
// would stretch its row.
QByteArray PageBreak(const QByteArray& drawings) {
  return kTinyParagraph + "\\par\\pard\\pagebb\\fs1\\sl-1\\slmult0" + drawings + "\\par\r\n";
}

// The cell text of a plain text object appended to out: its lines with \line between them,
// marks of code 1 removed, a line break inside a line as \line too.
void AppendCellText(std::string& out, const QStringList& lines) {
  static const QByteArray kLineBreak = "\\line\r\n";
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) jqRtfPut(out, kLineBreak);
    if (lines[i].contains(QChar(1)))
      jqRtfAppendText(out, QString(lines[i]).remove(QChar(1)), kLineBreak);
    else
      jqRtfAppendText(out, lines[i], kLineBreak);
  }
}

bool HasVisibleText(QByteArrayView body) {
  for (const char c : body)
    if (uchar(c) > ' ') return true;
  return false;
}

// A picture (its bitmap, or its RTF as its text), or a text other than blanks.
bool HasContent(const TjqIEMObject& o) {
  if (!o.IsText) return o.Picture != nullptr || !o.Text.isEmpty();
  for (const QString& line : o.Text)
    if (!line.trimmed().isEmpty()) return true;
  return false;
}

// The metafile's 25.3 hundredths of a millimetre per pixel, in twips.
constexpr double kTwipsPerPixel = 25.3 * 1440 / 2540;
// Pixels of a rounded body's picture to a page pixel.
constexpr int kBodyScale = 4;
// Twips per page pixel across and down where the page's paper is not known.
constexpr double kCellTwips = 15.2;
constexpr double kRowTwips = 15;
// The room (twips) between a cell's edges and its text: the rows' \trgaph.
constexpr int kCellGap = 15;

// A picture as PNG shown at w x h page pixels. The cell is the picture's own: what shows
// through it is the cell's colour, which the picture may as well hold. Readers then have no
// mask to carry for it.
QByteArray PngGroup(const TjqIEMObject& o, const QImage& image, double w, double h,
                    double twipsX = kTwipsPerPixel, double twipsY = kTwipsPerPixel) {
  QImage flat(image.size(), QImage::Format_RGB32);
  flat.fill(ColorToQColor(o.Style->FillColor));
  QPainter(&flat).drawImage(0, 0, image);
  return jqRtfPngPicture(flat, jqRtfRound(w * twipsX), jqRtfRound(h * twipsY));
}

// The picture group of a drawn object at its size on the page: an opaque one as the metafile
// of its bitmap, one with see-through parts (an unfilled shape) as PNG, which keeps them so.
QByteArray PictureGroup(const TjqIEMObject& o) {
  const double w = std::nearbyint(double(o.Width)), h = std::nearbyint(double(o.Height));
  if (o.Picture->Image().hasAlphaChannel()) return PngGroup(o, o.Picture->Image(), w, h);
  const TjqRtfBitmap bitmap = jqRtfBitmapOf(*o.Picture);
  return "{\\pict\\wmetafile8\\picw" + jqRtfNumber(jqRtfRound(w * 25.3)) + "\\pich" +
         jqRtfNumber(jqRtfRound(h * 25.3)) + " \\picbmp\\picbpp4\r\n" +
         jqRtfBitmapMetafileHex(bitmap.Bmp, bitmap.Width, bitmap.Height, true) + '}';
}

// The group of a picture in its cell. One drawn finer than the page (a barcode) as PNG whatever
// it covers (a metafile's bitmap of it is megabytes) and without its blank right and bottom,
// which are the cell's: readers pay for every pixel. It is shown at the size the paper gives
// the page: a tenth smaller, a code of modules a page pixel wide no longer scanned at 150 dpi
// wherever its bars fell between the reader's pixels. twipsX and twipsY: a page pixel on the paper.
QByteArray CellPicture(const TjqIEMObject& o, double twipsX, double twipsY) {
  if (o.PictureScaleX == 1 && o.PictureScaleY == 1) return PictureGroup(o);
  QImage image = o.Picture->Image();
  const QSize kept = jqRtfTrimBlank(image, {o.PictureScaleX, o.PictureScaleY});
  return PngGroup(o, image, kept.width(), kept.height(), twipsX, twipsY);
}

// Whether an object handed over after object index of the page lies over a part of it, or
// within the grid's tolerance of doing so: the grid then cuts it into pieces.
bool MayBeCovered(TjqIEMatrix& page, int index) {
  const TjqIEMObject& o = *page.ObjectByIndex(index);
  constexpr long double kNear = 2 * kRowGapTolerance + 1;
  for (int i = index + 1; i < page.PlacementCount(); ++i) {
    const TjqIEMObject& later = *page.ObjectByIndex(i);
    if (later.Left < o.Left + o.Width + kNear && o.Left < later.Left + later.Width + kNear &&
        later.Top < o.Top + o.Height + kNear && o.Top < later.Top + later.Height + kNear)
      return true;
  }
  return false;
}

// The paper of a prepared page as the table's section has it: the sheet turned as the page is,
// the side and bottom margins of the page (a margin of 0 given a little room) and no top margin:
// the rows start at the page's top edge, its top margin being their first (empty) row, since
// the document's own top margin would push the page's end onto another sheet.
TjqRtfPaper TablePaper(const TjqPreparedPageRec& page) {
  TjqRtfPaper paper;
  const auto margin = [](qint32 v, int zero) { return v ? jqRtfRound(v * kMarginTwips) : zero; };
  paper.Left = margin(page.Margins.Left, kZeroSideMargin);
  paper.Right = margin(page.Margins.Right, kZeroSideMargin);
  paper.Top = 0;
  paper.Bottom = margin(page.Margins.Bottom, kZeroTopMargin);
  qint32 w = 0, h = 0;
  jqRtfSheetSize(page, w, h);
  paper.Width = jqRtfRound(w * kPaperTwips);
  paper.Height = jqRtfRound(h * kPaperTwips);
  paper.Landscape = page.Orientation == 1;
  if ((paper.Width > paper.Height) != paper.Landscape) std::swap(paper.Width, paper.Height);
  paper.Known = paper.Width > 0 && paper.Height > 0;
  // Cells and rows stand where the page has its objects on this paper.
  const TjqRtfPaper sheet = jqRtfPaperOf(page);
  if (sheet.Known) {
    paper.PixelTwipsX = sheet.PixelTwipsX;
    paper.PixelTwipsY = sheet.PixelTwipsY;
  } else {
    paper.PixelTwipsX = kCellTwips;
    paper.PixelTwipsY = kRowTwips;
  }
  return paper;
}

// A cell definition with what it shows worked out from its words, once for all its cells.
const TjqRtfAdvExport::CellLook& Classified(TjqRtfAdvExport::CellLook& look) {
  look.Shows = look.Words.contains("\\clcbpat") || look.Words.contains("\\clbrdr");
  look.Merge = look.Words.contains("\\clvm");
  return look;
}

QByteArray PngBase64(const QImage& image) { return jqRtfPngBytes(image).toBase64(); }

// White, or no colour (which the tables give as white).
bool PaperWhite(TColor color) {
  return color == clNone || (quint32(ColorToRGB(color)) & 0xFFFFFF) == 0xFFFFFF;
}

}  // namespace

TjqRtfAdvExport::TjqRtfAdvExport(TComponent* owner) : TjqMatrixExportFilter(owner) {
  ShowDialog = true;
  // Each object is copied into the page's matrix (or drawn) as it comes, and a cell's text is
  // its memo's own lines, never the lines the page lays out.
  TakesSharedViews = true;
  TakesTextLines = false;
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
  pages_ = std::make_unique<TjqSpilledPages>(QFileInfo(ExportFileName).absolutePath());
  // The background's left edge is a column edge of every row.
  pages_->AddColumnEdge(0);
  pages_->Background = true;
  rowsEstimate_ = 0;
  drawings_ = 0;
  pageIndex_ = 0;
  pageIndices_.clear();
}

void TjqRtfAdvExport::OnBeginPage() {
  TjqMatrixExportFilter::OnBeginPage();
  const int index = pageIndex_++;
  if (!PageMatrix() || !pages_) return;
  pageIndices_.push_back(index);
  // Each page starts below the lowest bottom of the pages before it.
  pages_->BeginPage();
  pages_->Page()->RichAsText = true;
  pages_->Page()->RoundedBodies = true;
}

void TjqRtfAdvExport::OnData(int, int, TjqView* view) {
  TjqIEMatrix* page = pages_ ? pages_->Page() : nullptr;
  if (!page || !view) return;
  if (!ExportPictures && !dynamic_cast<TjqMemoView*>(view)) return;
  const int before = page->PlacementCount();
  page->AddView(view);
  if (page->PlacementCount() == before + 2) {
    // A rounded body before its text, drawn finer: a reader smooths a line a page pixel wide,
    // stretched over its paper, into grey. It lies behind the rows with its fill, which as
    // its text's cell shading would show square corners.
    TjqIEMObject& body = *page->ObjectByIndex(before);
    if (std::unique_ptr<TBitmap> fine = jqDrawRoundedBody(
            *view, int(std::lround(double(body.Width))) + 1,
            int(std::lround(double(body.Height))) + 1, kBodyScale, true)) {
      body.Picture = std::move(fine);
      body.PictureScaleX = body.PictureScaleY = kBodyScale;
      TjqIEMObject& text = *page->ObjectByIndex(before + 1);
      if (text.Style && text.Style->FillColor != clTransparent && text.Style->FillColor != clNone) {
        TjqIEMStyle clear;
        clear.Assign(*text.Style);
        clear.FillColor = clTransparent;
        text.StyleIndex = page->StyleOf(clear);
        text.Style = page->StyleAt(text.StyleIndex);
      }
    }
    return;
  }
  // A barcode's picture drawn finer than the page's pixels, so that its modules keep their
  // widths in the reader (at one pixel a module they do not scan). Asked only of a picture: a
  // memo, nearly every object, is no barcode.
  if (page->PlacementCount() == before) return;
  TjqIEMObject& o = *page->ObjectByIndex(page->PlacementCount() - 1);
  if (o.IsText || !o.Picture) return;
  const TjqRtfResolution resolution = jqRtfDrawingResolution(*view);
  if (!resolution.Fine()) return;
  QImage image = jqRtfDrawViewPicture(*view, int(std::lround(double(o.Width))),
                                      int(std::lround(double(o.Height))), resolution);
  if (image.isNull()) return;
  if (!o.SeeThrough && image.hasAlphaChannel()) {
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter(&opaque).drawImage(0, 0, image);
    image = opaque;
  }
  o.Picture->SetImage(image);
  o.PictureScaleX = resolution.X;
  o.PictureScaleY = resolution.Y;
}

void TjqRtfAdvExport::OnEndPage() {
  TjqMatrixExportFilter::OnEndPage();
  TjqIEMatrix* page = pages_ ? pages_->Page() : nullptr;
  if (!page) return;
  // A barcode's picture at the size the page's paper gives it.
  TjqRtfPaper paper;
  if (jqCurReport && !pageIndices_.empty() &&
      pageIndices_.back() < jqCurReport->PreparedPages->Count())
    paper = TablePaper(jqCurReport->PreparedPages->Pages(pageIndices_.back()));
  else
    paper.PixelTwipsX = kCellTwips, paper.PixelTwipsY = kRowTwips;
  // The progress window's length counts the page's distinct edges, as doubles in room kept from
  // page to page: sorting a new list of long doubles a page cost a fourteenth of the export.
  edges_.clear();
  for (int i = 0; i < page->PlacementCount(); ++i) {
    TjqIEMObject& o = *page->ObjectByIndex(i);
    // A picture goes to disk as the RTF that shows it, which readers need anyway, unless an
    // object after it may cover a part of it: then its bitmap goes, to be cut into the pieces
    // the page shows around that object when the page is laid. An unfilled shape is drawn
    // behind the rows at the size they give it, never cut: it goes as its PNG.
    if (!o.IsText && o.Picture && (o.Unfilled || !MayBeCovered(*page, i))) {
      o.Text = QStringList(
          QString::fromLatin1(o.Unfilled ? PngBase64(o.Picture->Image())
                                    : CellPicture(o, paper.PixelTwipsX, paper.PixelTwipsY)));
      o.Picture.reset();
    }
    edges_.push_back(double(o.Top));
    edges_.push_back(double(o.Top + o.Height));
  }
  std::sort(edges_.begin(), edges_.end());
  rowsEstimate_ += int(std::unique(edges_.begin(), edges_.end()) - edges_.begin());
  pages_->EndPage(jqSpillPicture);
}

void TjqRtfAdvExport::ReleaseDocument() {
  TjqMatrixExportFilter::ReleaseDocument();
  pages_.reset();
}

void TjqRtfAdvExport::AfterExport(const QString& fileName) {
  TjqScopeExit done([this] {
    pages_.reset();
    tables_.reset();
  });
  if (!TakeMatrix() || !pages_) return;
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
  std::vector<std::pair<const TjqIEMStyle*, bool>> numbered;
  for (int r = 0; r < m.RowCount(); ++r) {
    for (int c = 0; c < m.ColCount(); ++c) {
      const int p = m.CellAt(c, r);
      if (p < 0) continue;
      TjqIEMObject* o = m.ObjectByIndex(p);
      if (o->Mark == -1) continue;
      o->Mark = -1;
      if (o->IsRich) {
        tables_->ColorNumber(o->Style->FillColor);
        tables_->ColorNumber(o->Style->FrameColor);
        const QByteArray body =
            jqRtfRichCellBody(o->Text.join(QStringLiteral("\r\n")).toLatin1(), *tables_,
                              jqRtfRound(o->Width * kRichTwips));
        o->Text = QStringList{QString::fromLatin1(body)};
      }
      // A style numbers its colours and face at its first object, a text's or another's: the
      // page's objects share a few styles, and looking them up again changes nothing.
      const std::pair<const TjqIEMStyle*, bool> kind{o->Style, o->IsText};
      if (std::find(numbered.begin(), numbered.end(), kind) != numbered.end()) continue;
      numbered.push_back(kind);
      tables_->ColorNumber(o->Style->FillColor);
      tables_->ColorNumber(o->Style->FrameColor);
      if (!o->IsText) continue;
      tables_->ColorNumber(o->Style->Font.Color());
      tables_->FontNumber(o->Style->Font.Name());
    }
  }
}

QByteArray TjqRtfAdvExport::Borders(const TjqIEMObject& o, int lines) {
  const TjqIEMStyle& s = *o.Style;
  QByteArray& known = borderWords_[{&s, lines}];
  if (!known.isNull()) return known;
  const QByteArray b = "\\brdrs\\brdrw" + jqRtfNumber(jqRtfRound(s.FrameWidth * 20)) + " \\brdrcf" +
                       jqRtfNumber(tables_->ColorNumber(s.FrameColor)) + ' ';
  QByteArray out;
  const int shown = s.FrameLines & lines;
  if (shown & 8) out += "\\clbrdrt" + b;
  if (shown & 4) out += "\\clbrdrl" + b;
  if (shown & 2) out += "\\clbrdrb" + b;
  if (shown & 1) out += "\\clbrdrr" + b;
  // Not null once made, even without a frame line.
  known = out.isNull() ? QByteArray("") : out;
  return known;
}

const TjqRtfAdvExport::CellLook& TjqRtfAdvExport::CellDefinition(const TjqIEMObject& o,
                                                                  bool mergeFirst, int lines) {
  const TjqIEMStyle& s = *o.Style;
  CellLook& known = cellWords_[{&s, lines | (mergeFirst ? 32 : 0)}];
  if (!known.Words.isNull()) return known;
  QByteArray def;
  if (mergeFirst) def += "\\clvmgf";
  if (shadeWhite_ || !PaperWhite(s.FillColor))
    def += "\\clcbpat" + jqRtfNumber(tables_->ColorNumber(s.FillColor));
  QByteArray vertical;
  if (s.Alignment & 4) vertical += "\\clvertalt";
  if (s.Alignment & 8) vertical += "\\clvertalc";
  if (s.Alignment & 16) vertical += "\\clvertalb";
  // Top is the default, which a cell does not repeat: readers pay for every word of it.
  def += vertical;
  def += Borders(o, lines) + jqRtfCellTextFlow(s.Alignment);
  known.Words = def.isNull() ? QByteArray("") : def;
  return Classified(known);
}

const TjqRtfAdvExport::CellLook& TjqRtfAdvExport::MergedDefinition(const TjqIEMObject& o) {
  const TjqIEMStyle& s = *o.Style;
  // Apart from the definitions above by a bit of its own.
  CellLook& known = cellWords_[{&s, 64}];
  if (!known.Words.isNull()) return known;
  known.Words = "\\clvmrg" + Borders(o, 15) + jqRtfCellTextFlow(s.Alignment);
  return Classified(known);
}

const TjqRtfAdvExport::TextLook& TjqRtfAdvExport::TextLookOf(const TjqIEMStyle& s) {
  TextLook& look = textLooks_[&s];
  if (!look.Font.isNull()) return look;
  look.Face = s.Font.Name();
  look.Points = s.Font.Size();
  look.Stored = jqFontStyleToInt(s.Font.Style());
  look.LineTwips = jqRtfLineTwips(look.Face, look.Stored, look.Points);
  look.Font = FontWords(s, 0);
  look.Look = jqRtfNumber(tables_->FontNumber(look.Face)) + ' ' + jqRtfNumber(look.Points);
  return look;
}

const QByteArray& TjqRtfAdvExport::FontWords(const TjqIEMStyle& s, int fsEmpty) {
  QByteArray& fp = fontWords_[{&s, fsEmpty}];
  if (fp.isNull()) {
    fp = "\\f" + jqRtfNumber(tables_->FontNumber(s.Font.Name()));
    fp += fsEmpty ? "\\fs" + jqRtfNumber(fsEmpty) : "\\fs" + jqRtfNumber(2 * s.Font.Size());
    fp += jqRtfStyleWords(jqFontStyleToInt(s.Font.Style())) + "\\cf" +
          jqRtfNumber(tables_->ColorNumber(s.Font.Color()));
  }
  return fp;
}

bool TjqRtfAdvExport::WriteDocument(TStream& stream) {
  tables_ = std::make_unique<TjqRtfTables>(Qt::CaseSensitive);

  TjqReport* report = jqCurReport;
  const auto paperOf = [report](int index) {
    TjqRtfPaper paper;
    paper.Left = paper.Right = kZeroSideMargin;
    paper.Top = 0;
    paper.Bottom = kZeroTopMargin;
    paper.PixelTwipsX = kCellTwips;
    paper.PixelTwipsY = kRowTwips;
    if (report && index >= 0 && index < report->PreparedPages->Count())
      paper = TablePaper(report->PreparedPages->Pages(index));
    return paper;
  };
  const TjqRtfPaper first = paperOf(0);

  // Every page is laid on the document's columns, so its rows line up with the others'.
  // The gaps of a pixel or two between the rows of a list would each become a table row of their
  // own, doubling the rows for nothing shown and making readers take minutes over long
  // documents: edges that close together count as one.
  const std::vector<TjqIEMPos> columns = pages_->Columns(kRowGapTolerance);

  // Cells stand where the page has their objects, counted from the paper's edge: each row starts
  // in the left margin, where the page's own margin lies. A page wider than its paper at the
  // chosen scale is shrunk to it, and a cell of the columns other pages take past this page's
  // paper is left out, so no cell passes the paper's edge.
  double fit = 1.0;
  TjqRtfPaper paper = first;
  const auto cellRight = [&](const TjqIEMObject& o) {
    return jqRtfRound(double((o.Left + o.Width) * ScaleX * twipsX_) * fit) - paper.Left;
  };

  TjqProgress progress;
  progress.Execute(std::max(rowsEstimate_, 1), QStringLiteral("Please wait ..."), true, true);

  // The rows go to a file of their own first: the font and colour tables that stand before them
  // are complete only when the last page is laid.
  TjqRtfBody rows;
  rows.Start(ExportFileName);
  bool firstPage = true, cancelled = false;
  QByteArray drawings;
  TjqRtfPaper previous;
  size_t laid = 0;  // pages laid so far
  TjqScopeExit forget([this] { pages_->BeforeGrid = nullptr; });
  pages_->BeforeGrid = [&](TjqIEMatrix& m, long double pageTop) {
    previous = paper;
    paper = paperOf(laid < pageIndices_.size() ? pageIndices_[laid] : -1);
    ++laid;
    long double used = 0;
    for (int i = 0; i < m.PlacementCount(); ++i) {
      const TjqIEMObject& o = *m.ObjectByIndex(i);
      used = std::max(used, o.Left + o.Width);
    }
    twipsX_ = paper.PixelTwipsX;
    twipsY_ = paper.PixelTwipsY;
    pageTop_ = pageTop;
    const double usedTwips = double(used * ScaleX * twipsX_);
    fit = paper.Known && usedTwips > paper.Width ? paper.Width / usedTwips : 1.0;
    // Rows that would reach past the paper's bottom margin (a page laid over the whole sheet,
    // a scale above 1) are drawn closer, so that the page stays one sheet.
    const double depth = RowTwips(m.UsedHeight);
    const int room = paper.Height - paper.Top - paper.Bottom - kTableFootRoom;
    if (paper.Known && room > 0 && depth > room) twipsY_ *= room / depth;
    // Drawings are laid on the sheet of paper the page starts; a page run on after another has
    // no sheet of its own: its drawings stand down from the paragraph before its rows.
    const bool runOn = !firstPage && !PageBreaks && previous == paper;
    drawings = Drawings(m, pageTop, fit, runOn);
    // A white cell is the paper itself, and readers pay for every shaded cell; only over a
    // drawing behind the rows does white hide something.
    shadeWhite_ = !drawings.isEmpty();
    borderWords_.clear();
    cellWords_.clear();
    fontWords_.clear();
    textLooks_.clear();
  };
  pages_->Lay(
      columns, 0, kRowGapTolerance,
      [&](TjqIEMatrix& m) {
        PassOne(m);
        // After a page break a merged object that goes on starts a merge of its own: merges never
        // reach across the break into the rows of the page before. A page on another paper starts
        // a section of its own, page breaks or not.
        const bool newPaper = !firstPage && !(previous == paper);
        const bool pageStart = !firstPage && (PageBreaks || newPaper);
        const bool opening = firstPage;
        firstPage = false;
        const int limit = paper.Known ? paper.Width - paper.Left : INT_MAX;
        const int rowLeft = -paper.Left;
        rows_.clear();
        cells_.clear();
        bytes_.clear();
        for (int d = 0; d + 1 < m.RowCount(); ++d) {
          // The window is repainted at most every 20 ms: a repaint a row cost more than the row.
          progress.Advance();
          // Cancel stops the export: nothing of the document is kept.
          if (progress.Terminated) {
            cancelled = true;
            return false;
          }
          MakeRow(m, d, pageStart && d == 0, cellRight, limit, rowLeft);
        }
        // The page's table starts where its leftmost cell that shows something does: the cells
        // that show nothing left of it (the page's margin beside its objects) are left out, as
        // readers pay for every cell of every row. All its rows start there: readers lay a table's
        // rows from one left edge and squeeze the cells of a row that starts elsewhere. Pages that
        // run on without a break keep the paper's edge, one under the other.
        int tableLeft = rowLeft;
        bool merging = false;
        for (const RowCell& cell : cells_) merging = merging || cell.Merge;
        if (PageBreaks) {
          int shown = INT_MAX;
          for (const Row& row : rows_) {
            const auto first = std::find_if(cells_.begin() + row.First, cells_.begin() + row.End,
                                            [](const RowCell& cell) { return !cell.Blank; });
            if (first != cells_.begin() + row.End) shown = std::min(shown, first->Left);
          }
          if (!merging && shown != INT_MAX) tableLeft = std::max(shown, rowLeft);
        }
        int tableRight = INT_MIN;
        for (const Row& row : rows_) tableRight = std::max(tableRight, ShownRight(row, tableLeft));
        for (size_t d = 0; d < rows_.size(); ++d) {
          if (d == 0 && opening) rows += paper.SectionWords() + "\r\n";
          if (pageStart && d == 0) {
            if (newPaper)
              rows += jqRtfPageStart(&previous, paper, {}, kTinyParagraph) +
                      (drawings.isEmpty() ? QByteArray()
                                          : kTinyParagraph + drawings + "\\par\r\n");
            else
              rows += PageBreak(drawings);
          } else if (d == 0 && !drawings.isEmpty()) {
            rows += kTinyParagraph + drawings + "\\par\r\n";
          } else if (d == 0 && !opening) {
            // A page run on after the one before is a table of its own behind a tiny paragraph:
            // readers make every row of a table as wide as its widest and stretch a narrower
            // row's cells alike, so a wider page would move the texts and frame lines of the
            // pages before it.
            rows += kTinyParagraph + "\\par\r\n";
          }
          WriteRow(rows_[d], tableLeft, !merging, rows, tableRight);
        }
        return true;
      },
      jqUnspillPicture);
  if (cancelled) return false;

  QByteArray out = kRtfHead + "\r\n";
  out += tables_->FontTable();
  out += tables_->ColorTable();
  const QString title = report ? report->InfoName : QString();
  const QDateTime now = QDateTime::currentDateTime();
  out += "{\\info{\\title " + jqRtfText(title) + "}{\\author Quorvellan 2.52}{\\creatim\\yr" +
         jqRtfNumber(now.date().year()) + "\\mo" + jqRtfNumber(now.date().month()) + "\\dy" +
         jqRtfNumber(now.date().day()) + "\\hr" + jqRtfNumber(now.time().hour()) + "\\min" +
         jqRtfNumber(now.time().minute()) + "}}\r\n";
  out += first.Words() + "\r\n";
  stream.WriteBuffer(out.constData(), out.size());
  rows.WriteTo(stream);
  // The document's last paragraph, after the last table, as tiny as those between the pages.
  const QByteArray end = kTinyParagraph + "\\par}\r\n";
  stream.WriteBuffer(end.constData(), end.size());
  return true;
}

int TjqRtfAdvExport::RowTwips(long double y) const {
  return jqRtfRound(double((y - pageTop_) * ScaleY * twipsY_));
}

QByteArray TjqRtfAdvExport::Drawings(TjqIEMatrix& m, long double pageTop, double fit,
                                     bool belowParagraph) {
  QByteArray out;
  for (int i = 0; i < m.PlacementCount(); ++i) {
    TjqIEMObject& o = *m.ObjectByIndex(i);
    if (!o.Unfilled || o.IsText || o.Text.isEmpty()) continue;
    const QImage picture =
        QImage::fromData(QByteArray::fromBase64(o.Text.front().toLatin1()), "PNG");
    // Its cells stay as they are: empty where nothing else lies, the others' where they do.
    o.Text.clear();
    if (picture.isNull()) continue;
    // Pixels of the picture to a page pixel: a rounded body is drawn finer than the page.
    const long double k =
        std::max(1.0L, std::nearbyint(picture.width() / (std::nearbyint(o.Width) + 1)));
    // On the paper as the rows are: from its left edge and from the page's first row, the
    // picture's extra pixel past the object included.
    const int left = jqRtfRound(double(o.Left * ScaleX * twipsX_) * fit);
    const int right =
        jqRtfRound(double((o.Left + picture.width() / k) * ScaleX * twipsX_) * fit);
    const int upper = jqRtfRound(double((o.Top - pageTop) * ScaleY * twipsY_));
    const int lower = jqRtfRound(double((o.Top + picture.height() / k - pageTop) * ScaleY * twipsY_));
    out += jqRtfPictureBehindText(jqRtfPngPicture(picture, right - left, lower - upper), left,
                                  upper, right, lower, drawings_++, belowParagraph);
  }
  return out;
}

void TjqRtfAdvExport::MakeRow(TjqIEMatrix& m, int d, bool pageStart,
                              const std::function<int(const TjqIEMObject&)>& cellRight, int limit,
                              int rowLeft) {
  // Rows end where the page has their foot, counted from the page's top: twips rounded row by
  // row would drift away from the page down a long list.
  const int hT = RowTwips(m.YEdgeAt(d + 1)) - RowTwips(m.YEdgeAt(d));
  // A size of 0 is no size: readers take their default, far taller than the row.
  const int fsEmpty = std::clamp(hT / 16, 1, 20);
  Row laid;
  laid.Height = hT;
  laid.First = cells_.size();
  const auto span = [this](qsizetype from) { return Span{from, qsizetype(bytes_.size()) - from}; };
  int lastRight = INT_MIN, cellLeft = rowLeft, lastObject = -1;
  for (int c = 0; c < m.ColCount(); ++c) {
    const int p = m.CellAt(c, d);
    // A further column of the object just handled: one cell covers all its columns.
    if (p < 0 || p == lastObject) continue;
    lastObject = p;
    TjqIEMObject* o = m.ObjectByIndex(p);
    int col, rowIndex, colSpan, rowSpan;
    m.GetPlacement(p, col, rowIndex, colSpan, rowSpan);
    // Past the page's paper only the columns of wider pages lie: their cells are left out.
    const int edge = std::min(cellRight(*o), limit);
    if (edge <= lastRight) continue;
    if (lastRight != INT_MIN) cellLeft = lastRight;
    lastRight = edge;
    const TjqIEMStyle& s = *o->Style;
    // Only an object with something to show is merged over its rows; an empty one (most of
    // them the background between objects) gets a cell of its own in each row, with its frame
    // lines where its edges are: long merges make readers slow beyond use.
    const bool merged = rowSpan > 1 && HasContent(*o);
    const bool firstRow = rowIndex == d, lastRow = rowIndex + rowSpan - 1 == d;
    const int edges = 4 | 1 | (firstRow ? 8 : 0) | (lastRow ? 2 : 0);
    RowCell cell;
    cell.Left = cellLeft;
    cell.Right = edge;
    const TextLook* look = o->IsText && !o->IsRich ? &TextLookOf(s) : nullptr;
    // Lines of text more than their box holds even at their type's size: the page shows what
    // the box holds, and the rows the box spans are as tall as the page has them, or the reader
    // makes them taller for the rest and the page runs onto another sheet.
    if (look && o->Text.size() > 1 &&
        o->Text.size() * look->Points * 20 > double(o->Height * ScaleY * twipsY_))
      laid.Exact = true;
    const qsizetype bodyAt = qsizetype(bytes_.size());
    if (o->Mark == -1) {
      cell.Def = &CellDefinition(*o, merged, merged ? 15 : edges);
      if (o->IsText) {
        const bool empty = std::all_of(o->Text.begin(), o->Text.end(),
                                       [](const QString& line) { return line.isEmpty(); });
        const QByteArray& fp = look && !empty ? look->Font : FontWords(s, empty ? fsEmpty : 0);
        text_.clear();
        if (o->IsRich)
          for (const QString& line : o->Text) jqRtfPut(text_, line.toLatin1());
        else
          AppendCellText(text_, o->Text);
        // A text of several lines keeps to its object's height: its lines no further apart
        // than the page has them, or the reader's taller lines push the page's end onto
        // another sheet. A line of its own takes the type's height, which its row holds: a
        // spacing named in every cell cost readers a sixth of their time over a thousand pages.
        int spacing = 0;  // the \sl- of the text, none for 0
        const int lines = int(o->Text.size());
        const bool visible = HasVisibleText(text_);
        if (visible && look && lines > 1) {
          // Never closer than the type's own size, where the lines would overlap.
          const int pitch = std::max(std::min(look->Points * 20 + 40,
                                              int(double(o->Height * ScaleY * twipsY_) / lines)),
                                     look->Points * 20);
          spacing = std::max(pitch, 1);
        } else if (visible && look) {
          // A line of type taller than its box (a list's rows drawn close) keeps to the box as
          // the page clips it: at the type's own height the reader makes every such row taller,
          // and a page of them runs onto another sheet. The reader counts the frame lines above
          // and below the text into the row as well.
          const int framed = ((s.FrameLines & 8) ? 1 : 0) + ((s.FrameLines & 2) ? 1 : 0);
          const int box = int(double(o->Height * ScaleY * twipsY_)) -
                          framed * jqRtfRound(s.FrameWidth * 20);
          if (box < look->LineTwips) spacing = std::max(box, 1);
        }
        if (s.Alignment & 1) jqRtfPut(bytes_, "\\qr");
        if (s.Alignment & 2) jqRtfPut(bytes_, "\\qc");
        if (!(s.Alignment & 3)) jqRtfPut(bytes_, "\\ql");
        const qsizetype spacingAt = qsizetype(bytes_.size());
        if (spacing) {
          jqRtfPut(bytes_, "\\sl-");
          jqRtfAppendNumber(bytes_, spacing);
          jqRtfPut(bytes_, "\\slmult0");
        }
        const Span spacingWords = span(spacingAt);
        const qsizetype runAt = qsizetype(bytes_.size());
        bytes_ += '{';
        jqRtfPut(bytes_, fp);
        const Span run = span(runAt);
        bytes_ += ' ';
        const qsizetype textAt = qsizetype(bytes_.size());
        bytes_ += text_;
        const Span text = span(textAt);
        jqRtfPut(bytes_, "\\cell}");
        cell.Blank = !merged && !o->IsRich && !visible;
        // A line of text that its cell holds with room to spare, in a cell that shows nothing
        // else, can share a cell with its neighbours: readers pay for every cell of every row.
        // Not an underlined or struck-out text, whose line the tab before it would draw across
        // the gap, nor one with tabs of its own, which the shared cell's stops would take.
        if (look && !merged && lines == 1 && cell.Def->Words.isEmpty() && visible &&
            !(look->Stored & (4 | 8)) && !o->Text.front().contains(u'\t') &&
            jqRtfTextTwips(look->Face, look->Stored, look->Points, o->Text.front()) <=
                edge - cellLeft - 2 * kCellGap) {
          cell.Run = run;
          cell.RunText = text;
          cell.RunSpacing = spacingWords;
          // Texts of one line spacing only: the shared cell's paragraph has one.
          const qsizetype lookAt = qsizetype(bytes_.size());
          jqRtfPut(bytes_, look->Look);
          if (spacing) {
            jqRtfPut(bytes_, "\\sl-");
            jqRtfAppendNumber(bytes_, spacing);
            jqRtfPut(bytes_, "\\slmult0");
          }
          cell.RunLook = span(lookAt);
          cell.Alignment = (s.Alignment & 2) ? 2 : (s.Alignment & 1);
        }
        cell.Body = {bodyAt, text.At + text.Size + 6 - bodyAt};
      } else if (o->Picture && !o->Picture->Image().isNull()) {
        jqRtfPut(bytes_, "{\\sl000 ");
        jqRtfPut(bytes_, CellPicture(*o, twipsX_, twipsY_));
        jqRtfPut(bytes_, "\\cell}\r\n");
        cell.Body = span(bodyAt);
      } else if (!o->IsText && !o->Text.isEmpty()) {
        // A picture whose RTF was made when its page ended.
        jqRtfPut(bytes_, "{\\sl000 ");
        jqRtfPut(bytes_, o->Text.front().toLatin1());
        jqRtfPut(bytes_, "\\cell}\r\n");
        cell.Body = span(bodyAt);
      } else {
        jqRtfPut(bytes_, "{\\cell}");
        cell.Body = span(bodyAt);
        cell.Blank = !merged;
      }
      o->Mark = d + 1;
    } else if (rowSpan > 1 && o->Mark != d + 1) {
      if (!merged)
        cell.Def = &CellDefinition(*o, false, edges);
      else if (pageStart)
        cell.Def = &CellDefinition(*o, !lastRow, 15);
      else
        cell.Def = &MergedDefinition(*o);
      jqRtfPut(bytes_, "{\\fs");
      jqRtfAppendNumber(bytes_, fsEmpty);
      jqRtfPut(bytes_, " \\cell}");
      cell.Body = span(bodyAt);
      cell.Blank = !merged;
      o->Mark = d + 1;
    } else {
      continue;
    }
    // Shading or frame lines show even in an empty cell.
    if (cell.Blank && cell.Def->Shows) cell.Blank = false;
    cell.Merge = cell.Def->Merge;
    cells_.push_back(cell);
  }
  laid.End = cells_.size();
  rows_.push_back(laid);
}

void TjqRtfAdvExport::TabbedCell(const RowCell* row, size_t from, size_t to, int left) {
  // A cell's text stands kCellGap inside its edges; the shared cell's stops count from where
  // its own text starts.
  tabbed_.Restart(left + kCellGap, kCellGap);
  for (size_t k = from; k <= to; ++k) {
    const RowCell& cell = row[k];
    if (!cell.Run.Size) continue;
    const auto align = cell.Alignment == 2   ? TjqRtfTabbedText::Centre
                       : cell.Alignment == 1 ? TjqRtfTabbedText::Right
                                             : TjqRtfTabbedText::Left;
    tabbed_.Add(cell.Left, cell.Right, align, Bytes(cell.Run), Bytes(cell.RunText));
  }
  jqRtfPut(rowCells_, "\\ql");
  jqRtfPut(rowCells_, Bytes(row[to].RunSpacing));
  rowCells_ += tabbed_.Stops();
  rowCells_ += tabbed_.Text();
  jqRtfPut(rowCells_, "\\cell}");
}

// Cells that show nothing at the row's end (the page's background right of its objects) are
// left out: the paper shows the same, and readers pay for every cell of every row. A row of
// nothing keeps one cell, which holds its height. The cells written: first to end.
template <class Cell>
static std::pair<size_t, size_t> WrittenCells(const Cell* row, size_t count, int left) {
  size_t first = 0, end = count;
  while (first < end && row[first].Right <= left) ++first;
  while (end > first + 1 && row[end - 1].Blank) --end;
  return {first, end};
}

// Whether the cells written (first to end) show anything: a lone blank one holds a row's height.
template <class Cell>
static bool ShowsAnything(const Cell* row, size_t first, size_t end) {
  return first < end && !(end == first + 1 && row[first].Blank);
}

int TjqRtfAdvExport::ShownRight(const Row& laid, int left) const {
  const RowCell* row = cells_.data() + laid.First;
  const auto [first, end] = WrittenCells(row, laid.End - laid.First, left);
  return ShowsAnything(row, first, end) ? row[end - 1].Right : INT_MIN;
}

void TjqRtfAdvExport::WriteRow(const Row& laid, int left, bool joinBlanks, TjqRtfBody& out,
                               int right) {
  const RowCell* row = cells_.data() + laid.First;
  const auto [first, end] = WrittenCells(row, laid.End - laid.First, left);
  const bool shows = ShowsAnything(row, first, end);
  rowDef_.clear();
  rowCells_.clear();
  if (laid.Exact)
    jqRtfPut(rowDef_, "\\trowd \\trrh-");
  else
    jqRtfPut(rowDef_, "\\trowd \\trrh");
  jqRtfAppendNumber(rowDef_, laid.Height);
  jqRtfPut(rowDef_, "\\trgaph");
  jqRtfAppendNumber(rowDef_, kCellGap);
  jqRtfPut(rowDef_, "\\trleft");
  jqRtfAppendNumber(rowDef_, left);
  if (first == end) {
    jqRtfPut(rowDef_, "\\cellx");
    jqRtfAppendNumber(rowDef_, left + 15);
    jqRtfPut(rowCells_, "{\\fs1 \\cell}");
  }
  int cellLeft = left;  // where the next cell written starts
  for (size_t i = first; i < end; ++i) {
    if (joinBlanks) {
      // Lines of text side by side, with nothing else to show in their cells or the blank
      // cells between them, share one cell: each text at a tab stop where its own cell would
      // have put it. Readers pay for every cell of every row, and a list's rows are mostly such.
      // Only texts of one face and size: in one line they stand on one base line, where in
      // cells of their own each stands at its cell's top.
      size_t last = i;
      const Span* look = nullptr;
      for (size_t k = i; k < end && (row[k].Blank || row[k].Run.Size); ++k) {
        if (!row[k].Run.Size) continue;
        if (!look) look = &row[k].RunLook;
        if (Bytes(row[k].RunLook) != Bytes(*look)) break;
        last = k;
      }
      if (last > i) {
        jqRtfPut(rowDef_, "\\cellx");
        jqRtfAppendNumber(rowDef_, row[last].Right);
        TabbedCell(row, i, last, cellLeft);
        cellLeft = row[last].Right;
        i = last;
        continue;
      }
    }
    // The next blank cell reaches over this one: the gap between a row's objects (and the
    // margin beside them) is one cell, as readers pay for every cell of every row.
    if (joinBlanks && row[i].Blank && i + 1 < end && row[i + 1].Blank) continue;
    if (row[i].Def) jqRtfPut(rowDef_, row[i].Def->Words);
    jqRtfPut(rowDef_, "\\cellx");
    const int cellRight = !shows && right != INT_MIN ? std::min(row[i].Right, right) : row[i].Right;
    jqRtfAppendNumber(rowDef_, cellRight);
    jqRtfPut(rowCells_, Bytes(row[i].Body));
    cellLeft = cellRight;
  }
  if (shows && cellLeft < right) {
    jqRtfPut(rowDef_, "\\cellx");
    jqRtfAppendNumber(rowDef_, right);
    jqRtfPut(rowCells_, "{\\fs1 \\cell}");
  }
  jqRtfPut(rowDef_, "\\pard \\intbl\r\n");
  jqRtfPut(rowCells_, "\\pard {\\row}\r\n");
  // The definition, then the cells, each from its own room.
  out.Append(rowDef_.data(), qsizetype(rowDef_.size()));
  out.Append(rowCells_.data(), qsizetype(rowCells_.size()));
}

}  // namespace quarnel
