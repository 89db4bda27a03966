#include "report_export/rtf/rtf_rs_export.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <typeinfo>

#include "engine/files/design_page.h"
#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/registries.h"
#include "engine/model/scoped_value.h"
#include "engine/model/stream_utils.h"
#include "engine/model/string_table.h"
#include "engine/views/line_view.h"
#include "engine/views/memo_view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/picture.h"
#include "platform/ole/ole_container.h"
#include "platform/richtext/rich_edit.h"
#include "platform/richtext/rtf_escape.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/streams.h"
#include "report_addins/ole/ole_view.h"
#include "report_addins/rich/rich_view.h"
#include "report_addins/shapes/check_box_view.h"
#include "report_addins/shapes/round_rect_view.h"
#include "report_addins/shapes/shape_view.h"
#include "report_export/matrix/hint_room.h"
#include "report_export/matrix/view_picture.h"
#include "report_export/rtf/rtf_common.h"
#include "report_export/rtf/rtf_dialogs.h"
#include "report_export/text/text_export.h"

namespace quarnel {

namespace {

// Twips per page pixel where the paper is not known, and of a picture's own size.
constexpr double kTwips = 15.4;
constexpr int kLines = 201;
// How far (twips) a text of the layers layout may stand from its place, less than half a page
// pixel, so that rows of one look can share a paragraph.
constexpr int kRowSlack = 7;
// How far (page pixels) below its box's top a text's first line may stand and still be taken as
// standing at the top, in the row of the texts beside it.
constexpr int kTopSlack = 7;
// The room (twips) between a table cell's edges and its text: the rows' \trgaph.
constexpr int kCellGap = 15;
// How much closer than the page has them the table's rows may be drawn to stay on its paper.
constexpr double kClosest = 0.95;
// The least gap (twips) above a table row that an empty row keeps.
constexpr int kMinGapRow = 30;
// How far (twips) a text held in another's cell may reach up into the line above it: the
// readers' line is a little taller than the page's.
constexpr int kHeldSlack = 30;
// The height (twips) of the small paragraph a page of the layers layout written as paragraphs
// ends with, which the next page's break or the document's end fills.
constexpr int kTailTwips = 24;
const char kImg[] = "##jqImg##";
const char kRich[] = "##jqRich#";
const char kOle[] = "##jqOLE##";
const char kLine[] = "##jqLine#";
const char kShape[] = "##jqShap#";
const char kMImg[] = "##jqMImg#";
const char kPictHead[] =
    "{\\pict\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0";

int U(double v) { return jqRtfRound(v * kTwips); }

// The RGB value of a colour; no colour (transparent) gives white.
quint32 RgbOrWhite(TColor color) {
  if (color == clNone) return 0xFFFFFF;
  return quint32(ColorToRGB(color)) & 0xFFFFFF;
}

// The alignment word of cells and frames: centred wins over right, so justified is centred.
QByteArray AlignmentWord(int alignment) {
  if (alignment & 2) return "\\qc";
  if (alignment & 1) return "\\qr";
  return "\\ql";
}

// A memo's text as one item: trailing blanks and control characters cut, line breaks as single
// spaces, characters of code 1 (the engine's marks) deleted.
QString MemoItemText(const TjqMemoView& memo) {
  QString text = memo.Memo.Text();
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].unicode() <= ' ') --end;
  text.truncate(end);
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.remove(QChar(1));
  return text;
}

// The picture's head: its size, and the size it is shown at (twips). Without the goal sizes
// readers size a metafile by its own units, and print it smaller than the page does (a barcode
// too small to scan).
QByteArray ObjectPicture(const TjqRTF_rsExport::ObjectStream& object, int widthTwips,
                         int heightTwips) {
  return kPictHead + QByteArray("\\picw") + jqRtfNumber(U(object.Width)) + "\\pich" +
         jqRtfNumber(U(object.Height)) + "\\picwgoal" + jqRtfNumber(widthTwips) + "\\pichgoal" +
         jqRtfNumber(heightTwips) + "\\wmetafile8\r\n";
}

// A placeable metafile as hexadecimal behind its head.
QByteArray MetafileHex(const QByteArray& placeable) {
  QByteArray out;
  const qsizetype skip = std::min<qsizetype>(kRtfPlaceableHead, placeable.size());
  jqRtfAppendHexLines(out, placeable.constData() + skip, placeable.size() - skip, false);
  return out;
}

// The view as the page draws it: a placeable metafile of its picture.
void DrawnMetafile(TjqView& view, TjqRTF_rsExport::ObjectStream& o) {
  const TjqRtfBitmap drawn = jqRtfDrawnView(view);
  o.Type = TjqRTF_rsExport::ObjectStream::Metafile;
  o.Data = jqRtfPlaceableMetafile(drawn.Bmp, drawn.Width, drawn.Height);
}

// Everything a view's picture follows from, but its place on the page: its class, the record
// the prepared pages rebuild it from, with its place set to 0, its texts and its font's size as
// the font holds it. Views alike in all of it draw alike.
QByteArray DrawnLook(TjqView& view) {
  TMemoryStream stream;
  {
    const TjqScopedValue<qint32> left(view.Left, 0), top(view.Top, 0);
    const TjqScopedValue<quint8> version(view.StreamVersion);
    view.SaveToStream(stream);
  }
  QByteArray look = stream.Bytes();
  look += typeid(view).name();
  look += '\0' + view.Memo.Text().toUtf8() + '\0' + view.ExpandedMemo.Text().toUtf8();
  if (const auto* memo = dynamic_cast<const TjqMemoView*>(&view))
    look += '\0' + QByteArray::number(memo->Font.Height()) + ' ' +
            QByteArray::number(memo->Font.PixelsPerInch());
  return look;
}

}  // namespace

QByteArray jqRtfDrawingObject(const TjqRTF_rsExport::ObjectStream& o, double twipsX,
                              double twipsY) {
  const auto ux = [twipsX](double v) { return jqRtfRound(v * twipsX); };
  const auto uy = [twipsY](double v) { return jqRtfRound(v * twipsY); };
  QByteArray out = "{\\*\\do \\dobxpage\\dobypage\r\n";
  const int x = o.X, y = o.Y, w = o.Width, h = o.Height;
  const auto point = [&](double px, double py) {
    return "\\dpptx" + jqRtfNumber(ux(px)) + "\\dppty" + jqRtfNumber(uy(py));
  };
  if (o.Type == TjqRTF_rsExport::ObjectStream::Line) {
    // A line from its left end to its right end at the top; one without width goes down.
    out += "\\dpline " + point(x, y) + (w == 0 && h > 0 ? point(x, y + h) : point(x + w, y));
  } else {
    switch (o.ShapeKind) {
      case skRectangle:
        out += "\\dprect\r\n";
        break;
      case skRoundRectangle:
        out += "\\dprect\\dproundr\r\n";
        break;
      case skEllipse:
        out += "\\dpellipse";
        break;
      case skTriangle:
        out += "\\dppolyline \\dppolycount4 " + point(w, h) + "\\dpptx0\\dppty" +
               jqRtfNumber(uy(h)) + "\\dpptx" + jqRtfNumber(ux(w / 2.0)) + "\\dppty0" + point(w, h);
        break;
      case skDiagonal1:
        out += "\\dpline " + point(x, y + h) + point(x + w, y);
        break;
      case skDiagonal2:
        out += "\\dpline " + point(x, y) + point(x + w, y + h);
        break;
      default:
        break;
    }
  }
  out += "\\dpx" + jqRtfNumber(ux(x)) + "\\dpy" + jqRtfNumber(uy(y)) + "\\dpxsize" +
         jqRtfNumber(ux(w)) + "\\dpysize" + jqRtfNumber(uy(h));
  const quint32 frame = RgbOrWhite(o.FrameColor);
  out += "\\dplinecob" + jqRtfNumber((frame >> 16) & 0xFF) + "\\dplinecog" +
         jqRtfNumber((frame >> 8) & 0xFF) + "\\dplinecor" + jqRtfNumber(frame & 0xFF);
  static const char* const kStyles[] = {"\\dplinesolid", "\\dplinedash", "\\dplinedot",
                                        "\\dplinedado", "\\dplinedadodo"};
  out += o.FrameStyle < 5 ? kStyles[o.FrameStyle] : "\\dplinesolid";
  out += "\\dplinew" + jqRtfNumber(ux(o.FrameWidth));
  const quint32 fill = RgbOrWhite(o.FillColor);
  out += "\\dpfillbgcb" + jqRtfNumber((fill >> 16) & 0xFF) + "\\dpfillbgcg" +
         jqRtfNumber((fill >> 8) & 0xFF) + "\\dpfillbgcr" + jqRtfNumber(fill & 0xFF);
  // A shape without fill stays see-through instead of covering the text under it in white.
  const bool filled = o.Type == TjqRTF_rsExport::ObjectStream::Line || o.FillColor != clNone;
  out += filled ? "\\dpfillpat1" : "\\dpfillpat0";
  out += "}\r\n";
  return out;
}

TjqRTF_rsExport::TjqRTF_rsExport(TComponent* owner) : TjqExportFilter(owner) {
  ShowDialog = true;
  registered_ = jqRegisterExportFilter(this, QStringLiteral("Enchanced RTF (*.rtf)"),
                                       QStringLiteral("*.rtf"));
}

TjqRTF_rsExport::~TjqRTF_rsExport() {
  if (registered_) jqUnRegisterExportFilter(this);
}

int TjqRTF_rsExport::ShowModal() {
  if (!ShowDialog) return mrOk;
  TjqRTF_rsExportForm form;
  jqGiveTextRoom(&form);
  const int result = form.ShowModal();
  const auto scale = [](const QString& text) {
    try {
      const double v = jqStrToFloat(text);
      return std::isfinite(v) && v > 0 ? v : 1.0;
    } catch (const EConvertError&) {
      return 1.0;
    }
  };
  ScaleX = scale(form.E1->text());
  ScaleY = scale(form.E2->text());
  ExportGraphics = form.CB1->isChecked();
  ExportOLEAsBmp = form.CB2->isChecked();
  ExportFileType = form.ItemIndex();
  return result;
}

void TjqRTF_rsExport::OnBeginDoc() {
  for (double scale : {ScaleX, ScaleY})
    if (!(std::isfinite(scale) && scale > 0))
      throw ERtfExportError(QStringLiteral("The scales must be positive numbers"));
  pageWritten_ = false;
  flowWritten_ = false;
  lastView_ = nullptr;
  tables_ = std::make_unique<TjqRtfTables>(Qt::CaseInsensitive);
  objects_.clear();
  placeholders_.clear();
  multiLine_.clear();
  gaps_.clear();
  rounded_.clear();
  held_.clear();
  turned_.clear();
  drawnTurned_.clear();
  turnedTexts_.clear();
  shapeNumber_ = 0;
  body_.Start(ExportFileName);
  // The report's paper; positions count from its left edge, so the side margins stay 0.
  TjqRtfPaper paper = jqRtfReportPaper();
  paper.Left = paper.Right = 0;
  pageIndex_ = 0;
  const QByteArray head = kRtfHead + "\r\n" + paper.Words() + "\r\n";
  if (OutputStream) OutputStream->WriteBuffer(head.constData(), head.size());
}

void TjqRTF_rsExport::StartPage() {
  // The drawings and text boxes of the page before stand in its last paragraph, which must end
  // before the section does: the one the section break ends belongs to the next sheet.
  if (pageWritten_ && !(written_ == paper_) && !flowWritten_)
    body_ += "\\pard\\plain\\fs2\\par\r\n";
  // After a page of paragraphs the open one is the small tail they left: the break goes into it.
  body_ += jqRtfPageStart(pageWritten_ ? &written_ : nullptr, paper_,
                          flowWritten_ ? QByteArray("\\page\\par\r\n") : "{\\page \\par }\r\n");
  written_ = paper_;
}

void TjqRTF_rsExport::OnBeginPage() {
  // A page is read again only from the report being exported, page for page.
  TjqReport* const report = jqCurReport;
  report_ = report && report->PreparedPages && pageIndex_ < report->PreparedPages->Count()
                ? report
                : nullptr;
  paper_ = jqRtfPagePaper(pageIndex_++);
  paper_.Left = paper_.Right = 0;
  paperWidth_ = paper_.Known ? paper_.Width : 0;
  twipsX_ = paper_.Known ? paper_.PixelTwipsX : kTwips;
  twipsY_ = paper_.Known ? paper_.PixelTwipsY : kTwips;
  ClearLines();
  placeholders_.clear();
  objects_.clear();
  TextChains.resize(kLines);
  lastView_ = nullptr;
  textView_ = nullptr;
  lastRec_ = nullptr;
  multiLine_.clear();
  lines_.clear();
  steps_.clear();
  gaps_.clear();
  rounded_.clear();
  held_.clear();
  turned_.clear();
}

void TjqRTF_rsExport::OnText(const TRect&, int, TjqView* view, int, const QString& text, int y) {
  // A second line of one view: the item's text wraps on the page.
  if (view && view == textView_ && view == lastView_ && lastRec_) multiLine_.insert(lastRec_);
  textView_ = view;
  Collect(view, text);
  if (auto* memo = dynamic_cast<TjqMemoView*>(view); memo && view == lastView_ && lastRec_) {
    lines_[lastRec_].emplace_back(text, y);
    steps_[lastRec_] = memo->LineStep;
  }
}

void TjqRTF_rsExport::Collect(TjqView* view, const QString& text, bool placeholder) {
  if (!view || view == lastView_) return;
  // A frame holds its text across, and a rotated caption's frame is as narrow as its lines
  // are high: the text would break into letters. Its picture shows it as the page does. The
  // table layout turns the text in its cell, but keeps the picture for a page it lays as
  // layers after all.
  std::optional<int> turned;
  if (auto* memo = dynamic_cast<TjqMemoView*>(view); memo && !placeholder && ExportGraphics &&
                                                      (ExportFileType == 0 || ExportFileType == 1) &&
                                                      (memo->Alignment & jqtaVertical)) {
    if (ExportFileType == 1) {
      Collect(view, TurnedPicture(*view), true);
      return;
    }
    turned = -1;
    if (!report_) {
      TurnedPicture(*view);
      turned = int(objects_.size()) - 1;
    }
  }
  lastView_ = view;
  auto rec = std::make_unique<TjqTextRec>();
  rec->X = view->Left;
  rec->Y = view->Top;
  rec->DrawRect = TRect(view->Left, view->Top, view->Left + view->Width, view->Top + view->Height);
  rec->FrameTyp = view->FrameTyp;
  rec->FillColor = view->FillColor;
  rec->FrameColor = view->FrameColor;
  rec->FrameWidth = jqRtfRound(view->FrameWidth);
  if (auto* memo = dynamic_cast<TjqMemoView*>(view); memo && !placeholder) {
    rec->Text = MemoItemText(*memo);
    rec->Alignment = memo->Alignment;
    rec->FontName = memo->Font.Name().left(32);
    rec->FontSize = memo->Font.Size();
    rec->FontColor = memo->Font.Color();
    rec->FontCharset = memo->Font.Charset();
    rec->FontStyle = jqFontStyleToInt(memo->Font.Style());
  } else if (auto* box = dynamic_cast<TjqCheckBoxView*>(view)) {
    // The mark as its Unicode character in a face that readers have, rather than a symbol
    // face's private code that shows as an empty box where the face is missing.
    rec->FontName = QLatin1String(kjqCheckMarkFace);
    rec->FontSize = box->Height;
    rec->FontColor = box->CheckColor;
    rec->FontCharset = 1;
    if (text == QLatin1String("X")) rec->Text = jqCheckMark(box->CheckStyle);
  } else {
    rec->Text = text;
    rec->FontSize = 10;
    rec->FontColor = 0;
    if (placeholder) placeholders_.insert(rec.get());
    // A centred picture stands in the middle of its cell or frame.
    if (auto* picture = dynamic_cast<TjqPictureView*>(view);
        picture && (picture->Flags & TjqPictureView::flCenter))
      rec->Alignment = 2;
  }
  lastRec_ = rec.get();
  if (turned)
    turned_.push_back({rec.get(), view->Name, rec->DrawRect, *turned});
  if (view->GapX > 0) gaps_[rec.get()] = view->GapX;
  if (jqHasRoundedBody(*view)) {
    const auto& round = static_cast<const TjqRoundRectView&>(*view);
    rounded_[rec.get()] = {round.RoundSize, round.ShadowWidth, round.ShadowColor};
  }
  const double line = std::nearbyint(view->Top / (kTextLinePixels / ScaleY));
  if (!(line <= kMaxTextLines))
    throw ERtfExportError(
        QStringLiteral("The object %1 lies too far below the page top").arg(view->Name));
  jqInsertTextRec(TextChains, std::move(rec), int(std::max(line, 0.0)));
}

QString TjqRTF_rsExport::TurnedPicture(TjqView& view) {
  ObjectStream o;
  o.X = view.Left;
  o.Y = view.Top;
  o.Width = view.Width;
  o.Height = view.Height;
  // A caption a band repeats row after row (a column's turned head) is drawn once: drawing a
  // turned text costs most of what the layout spends on it. Only a caption whose text came
  // before is looked up, so that captions that never repeat (a number in every row) do not pay
  // for working out their looks: a text's first caption is drawn, its second drawn and kept.
  // A caption its band aligns is drawn every time: the drawing sets its place and width from
  // the page's margins and its neighbours, which its looks do not hold.
  if (view.BandAlign != baNone) {
    DrawnMetafile(view, o);
    return AddObject(std::move(o), kMImg);
  }
  const QString text = view.Memo.Text();
  if (!turnedTexts_.contains(text)) {
    if (turnedTexts_.size() >= kDrawnLooksKept) turnedTexts_.clear();
    turnedTexts_.insert(text);
    DrawnMetafile(view, o);
    return AddObject(std::move(o), kMImg);
  }
  QByteArray look = DrawnLook(view);
  if (const auto known = drawnTurned_.constFind(look); known != drawnTurned_.constEnd()) {
    o.Type = ObjectStream::Metafile;
    o.Data = *known;
  } else {
    DrawnMetafile(view, o);
    // A few looks at a time.
    if (drawnTurned_.size() >= kDrawnLooksKept) drawnTurned_.clear();
    drawnTurned_.insert(std::move(look), o.Data);
  }
  return AddObject(std::move(o), kMImg);
}

void TjqRTF_rsExport::DrawTurned() {
  if (!report_ || std::all_of(turned_.begin(), turned_.end(),
                              [](const Turned& t) { return t.Object >= 0; }))
    return;
  TjqEMFPages& pages = *report_->PreparedPages;
  const int index = pageIndex_ - 1;
  pages.RebuildPage(index);
  TjqPreparedPageRec& rec = pages.Pages(index);
  TjqScopeExit drop([&rec] {
    if (jqCurPage == rec.Page.get()) jqCurPage = nullptr;
    rec.Page.reset();
  });
  // The page's views come in the order the export handed them over, which is the captions'.
  auto next = turned_.begin();
  for (const auto& view : rec.Page->ObjectList) {
    while (next != turned_.end() && next->Object >= 0) ++next;
    if (next == turned_.end()) break;
    if (view->Name != next->Name ||
        TRect(view->Left, view->Top, view->Left + view->Width, view->Top + view->Height) !=
            next->Box ||
        !dynamic_cast<TjqMemoView*>(view.get()))
      continue;
    TurnedPicture(*view);
    next->Object = int(objects_.size()) - 1;
  }
}

QString TjqRTF_rsExport::AddObject(ObjectStream stream, const char* placeholder) {
  objects_.push_back(std::move(stream));
  return QLatin1String(placeholder) + QString::number(objects_.size() - 1);
}

void TjqRTF_rsExport::OnData(int x, int y, TjqView* view) {
  if (!view) return;
  if (!ExportGraphics) {
    // A check box keeps its mark: it is text, not a graphic.
    const bool box = dynamic_cast<TjqCheckBoxView*>(view) && TjqCheckBoxView::IsChecked(view->Memo);
    Collect(view, box ? QStringLiteral("X") : QString());
    return;
  }
  ObjectStream o;
  o.X = x;
  o.Y = y;
  o.Width = view->Width;
  o.Height = view->Height;
  if (auto* picture = dynamic_cast<TjqPictureView*>(view)) {
    const TGraphic* graphic = picture->Picture().Graphic();
    if (!graphic || graphic->Empty()) return;
    // The graphic at the size and place the object paints it, inside the object's cell.
    const TRect target = jqRtfPictureTarget(*picture);
    if (target.Width() <= 0 || target.Height() <= 0) return;
    o.X += target.Left;
    o.Y += target.Top;
    o.Width = target.Width();
    o.Height = target.Height();
    TjqRtfBitmap bitmap = jqRtfBitmapOf(*graphic);
    o.GraphicWidth = bitmap.Width;
    o.GraphicHeight = bitmap.Height;
    o.Data = std::move(bitmap.Bmp);
    Collect(view, AddObject(std::move(o), kImg), true);
  } else if (auto* rich = dynamic_cast<TjqRichView*>(view)) {
    if (rich->RichControl->Text().isEmpty()) {
      Collect(view, QString());
      return;
    }
    TMemoryStream stream;
    rich->RichControl->SaveToStream(stream);
    o.Type = ObjectStream::Rich;
    o.Data = stream.Bytes();
    Collect(view, AddObject(std::move(o), kRich), true);
  } else if (auto* ole = dynamic_cast<TjqOLEView*>(view)) {
    ObjectStream data = o;
    data.Type = ObjectStream::OleData;
    data.ClassName = ole->Container().ClassName();
    data.Data = ole->Container().Storage();
    AddObject(std::move(data), kOle);
    DrawnMetafile(*view, o);
    Collect(view, AddObject(std::move(o), kOle), true);
  } else if (auto* shape = dynamic_cast<TjqShapeView*>(view)) {
    o.Type = ObjectStream::Shape;
    o.ShapeKind = shape->Shape;
    o.FrameStyle = view->FrameStyle;
    o.FrameWidth = view->FrameWidth;
    o.FrameColor = view->FrameColor;
    o.FillColor = view->FillColor;
    Collect(view, AddObject(std::move(o), kShape), true);
  } else if (dynamic_cast<TjqLineView*>(view)) {
    o.Type = ObjectStream::Line;
    o.FrameStyle = view->FrameStyle;
    o.FrameWidth = view->FrameWidth;
    o.FrameColor = view->FrameColor;
    Collect(view, AddObject(std::move(o), kLine), true);
  } else if (dynamic_cast<TjqMemoView*>(view)) {
    Collect(view, QString());
  } else if (dynamic_cast<TjqCheckBoxView*>(view)) {
    // The mark comes from here; the box's own text call that follows is the same object.
    Collect(view, TjqCheckBoxView::IsChecked(view->Memo) ? QStringLiteral("X") : QString());
  } else if (const TjqRtfResolution resolution = jqRtfDrawingResolution(*view); resolution.Fine()) {
    // Drawn finer than the page (a barcode): as a metafile's 24-bit bitmap that is megabytes
    // an object, and a thousand pages of them more than a reader opens; as PNG a few kilobytes.
    // Its blank right and bottom are the paper's: readers pay for every pixel.
    QImage drawn = jqRtfDrawnViewImage(*view, resolution);
    const QSize kept = jqRtfTrimBlank(drawn, resolution);
    o.Type = ObjectStream::Png;
    o.Width = kept.width();
    o.Height = kept.height();
    o.GraphicWidth = drawn.width();
    o.GraphicHeight = drawn.height();
    o.Data = jqRtfPngBytes(drawn);
    Collect(view, AddObject(std::move(o), kMImg), true);
  } else {
    DrawnMetafile(*view, o);
    Collect(view, AddObject(std::move(o), kMImg), true);
  }
}

const TjqRTF_rsExport::ObjectStream* TjqRTF_rsExport::PlaceholderObject(const TjqTextRec& item,
                                                                        QByteArray& kind) const {
  if (!placeholders_.count(&item)) return nullptr;
  kind = item.Text.left(9).toLatin1();
  bool ok = false;
  const int index = item.Text.mid(9).toInt(&ok);
  if (!ok || index < 0 || size_t(index) >= objects_.size()) return nullptr;
  return &objects_[size_t(index)];
}

int TjqRTF_rsExport::ScaledX(double v) const { return jqRtfRound(v * ScaleX * twipsX_); }
int TjqRTF_rsExport::ScaledY(double v) const { return jqRtfRound(v * ScaleY * twipsY_); }

QByteArray TjqRTF_rsExport::TextFormat(TjqTextRec& item) {
  if (RgbOrWhite(item.FontColor) == 0xFFFFFF) item.FontColor = clBlack;
  return "\\f" + jqRtfNumber(tables_->FontNumber(item.FontName)) + "\\fs" +
         jqRtfNumber(2 * item.FontSize) + jqRtfStyleWords(item.FontStyle) + "\\cf" +
         jqRtfNumber(tables_->ColorNumber(item.FontColor));
}

QByteArray TjqRTF_rsExport::ObjectRtf(const QByteArray& kind, const ObjectStream& o,
                                      bool inCell) const {
  // In a frame a picture takes its object's box; in a cell, its height less the depth of the
  // smallest text it stands on, so that it never makes its row taller than the page has it.
  const int width = ScaledX(o.Width);
  const int height = std::max(1, inCell ? ScaledY(o.Height) - 10 : ScaledY(o.Height));
  if (kind == kImg) {
    return ObjectPicture(o, width, height) +
           jqRtfBitmapMetafileHex(o.Data, o.GraphicWidth, o.GraphicHeight, false) + "}\\par\r\n";
  }
  if (kind == kMImg && o.Type == ObjectStream::Png)
    return jqRtfPngPicture(o.Data, o.GraphicWidth, o.GraphicHeight, width, height) +
           "\\par\r\n";
  if (kind == kMImg) return ObjectPicture(o, width, height) + MetafileHex(o.Data) + "}\\par\r\n";
  // A rich text's own document inside ours: its fonts and colours renumbered into our
  // tables, and without paragraph resets, so that it stays in its cell or frame.
  if (kind == kRich)
    return '{' + jqRtfRichCellBody(o.Data, *tables_, jqRtfRound(o.Width * kRichTwips)) + '}';
  // An OLE object: the picture stream here, its data stream just before it.
  const QByteArray picture = ObjectPicture(o, width, height) + MetafileHex(o.Data) + '}';
  if (ExportOLEAsBmp) return picture;
  const qsizetype index = &o - objects_.data();
  if (index < 1 || objects_[size_t(index - 1)].Type != ObjectStream::OleData) return picture;
  const ObjectStream& data = objects_[size_t(index - 1)];
  const QByteArray name = data.ClassName.toLatin1();
  QByteArray out = "{\\object\\objemb\\objw" + jqRtfNumber(jqRtfRound(o.Width * twipsX_)) +
                   "\\objh" + jqRtfNumber(jqRtfRound(o.Height * twipsY_)) +
                   "\\objscalex100\\objscaley100{\\*\\objclass " + RtfEscapeText(data.ClassName) +
                   "}{\\*\\objdata\r\n01050000\r\n02000000\r\n" +
                   jqRtfHexLE32(quint32(name.size() + 1)) + "\r\n" + name.toHex().toUpper() + "00" +
                   "00000000\r\n00000000\r\n" + jqRtfHexLE32(quint32(data.Data.size())) + "\r\n";
  jqRtfAppendHexLines(out, data.Data.constData(), data.Data.size(), false);
  out += "\r\n01050000\r\n00000000\r\n}\r\n";
  // The result group, then the object's own group.
  out += "{\\result{" + picture + "}}}";
  return out;
}

QByteArray TjqRTF_rsExport::ClippedLine(const TjqTextRec& item) const {
  // A line of type taller than its box (a list's rows drawn close) keeps to the box as the page
  // clips it: at the type's own height the reader makes every such row taller, and a page of
  // them runs onto another sheet. The reader counts the frame lines above and below the text
  // into the row as well.
  const int frame = rounded_.count(&item) ? 0 : item.FrameTyp;
  const int box = ScaledY(item.DrawRect.Height()) - ((frame & 8) ? 20 : 0) - ((frame & 2) ? 20 : 0);
  if (box >= jqRtfLineTwips(item.FontName, item.FontStyle, item.FontSize)) return {};
  return "\\sl-" + jqRtfNumber(std::max(box, 1)) + "\\slmult0";
}

QByteArray TjqRTF_rsExport::CellText(const TjqTextRec& item, QByteArray& spacing) const {
  const auto lines = lines_.find(&item);
  if (!multiLine_.count(&item) || lines == lines_.end() || lines->second.size() < 2) {
    if (!(item.Alignment & jqtaVertical) && !item.Text.trimmed().isEmpty())
      spacing = ClippedLine(item);
    return jqRtfText(item.Text);
  }
  const std::vector<std::pair<QString, int>>& drawn = lines->second;
  const int pitch = ScaledY(drawn[1].second - drawn[0].second);
  if (pitch > 0) spacing = "\\sl-" + jqRtfNumber(pitch) + "\\slmult0";
  QByteArray out;
  for (size_t k = 0; k < drawn.size(); ++k) {
    if (k) out += "\\line ";
    QString line = drawn[k].first;
    line.remove(QChar(1));
    qsizetype end = line.size();
    while (end > 0 && line[end - 1].isSpace()) --end;
    line.truncate(end);
    out += jqRtfText(line);
  }
  return out;
}

void TjqRTF_rsExport::OpenCell(const TjqTextRec& item, QByteArray& prefix, QByteArray& body,
                               int& height, int& rightEdge, int spaceBefore,
                               const QByteArray& paragraph, int rowTop, std::optional<int> right) {
  if (item.X > rightEdge + 5) {
    prefix += "\\cellx" + jqRtfNumber(ScaledX(item.X));
    // The empty cell's paragraph in the smallest size: in the document's default size it would
    // be taller than a row of small text, and every such row would push the page's foot over.
    body += "\\intbl{\\fs2 \\cell}\\pard";
  }
  rightEdge = right.value_or(item.DrawRect.Right);
  // The defaults (text at the top, across, no indents) are not repeated: readers pay for every
  // word of a cell's, a sixth of their time over a thousand pages of a list.
  // A rounded box's outline and fill are drawn behind the rows: its cell has neither.
  const bool rounded = rounded_.count(&item) > 0;
  const int frame = rounded ? 0 : item.FrameTyp;
  if (frame & 8) prefix += "\\clbrdrt\\brdrs\\brdrw20";
  if (frame & 4) prefix += "\\clbrdrl\\brdrs\\brdrw20";
  if (frame & 2) prefix += "\\clbrdrb\\brdrs\\brdrw20";
  if (frame & 1) prefix += "\\clbrdrr\\brdrs\\brdrw20";
  // A see-through object lets the drawing behind the rows show through its cell.
  if (!rounded && item.FillColor != clNone &&
      (shadeWhite_ || RgbOrWhite(item.FillColor) != 0xFFFFFF))
    prefix += "\\clcbpat" + jqRtfNumber(tables_->ColorNumber(item.FillColor));
  prefix += jqRtfCellTextFlow(item.Alignment) + "\\cellx" + jqRtfNumber(ScaledX(rightEdge));
  body += ' ' + AlignmentWord(item.Alignment) + paragraph;
  if (spaceBefore > 0) body += "\\sb" + jqRtfNumber(spaceBefore);
  body += "\\intbl{{";
  // An object that goes on from the row above counts from this row's top.
  height = std::max(height, item.DrawRect.Bottom - std::max(item.DrawRect.Top, rowTop));
}

bool TjqRTF_rsExport::PlainText(const TjqTextRec& item) const {
  // Shading shows in a cell of its own; white is the paper's unless drawings lie behind.
  const bool shaded =
      item.FillColor != clNone && (shadeWhite_ || RgbOrWhite(item.FillColor) != 0xFFFFFF);
  // Not an underlined or struck-out text, whose line the tab before it would draw across the
  // gap, nor one with tabs of its own, which the shared cell's stops would take.
  return !placeholders_.count(&item) && !multiLine_.count(&item) && !held_.count(&item) &&
         !(item.Alignment & jqtaVertical) && !(item.FrameTyp & 15) && !shaded &&
         !(item.FontStyle & (4 | 8)) && !item.Text.contains(u'\t') &&
         !item.Text.trimmed().isEmpty();
}

int TjqRTF_rsExport::TextBelow(const TjqTextRec& item, int rowTop) const {
  const int top = ScaledY(item.DrawRect.Top - rowTop);
  const auto lines = lines_.find(&item);
  if ((item.Alignment & jqtaVertical) || lines == lines_.end() || lines->second.empty() ||
      lines->second.front().second - item.DrawRect.Top <= kTopSlack)
    return top;
  int below = ScaledY(std::min(lines->second.front().second, item.DrawRect.Bottom) - rowTop);
  // A line at the foot stays inside its cell as readers set it, a little taller than the page.
  if (!multiLine_.count(&item))
    below = std::min(below, ScaledY(item.DrawRect.Bottom - rowTop) -
                                (item.FontSize * 24 + 40));
  return std::max(below, top);
}

size_t TjqRTF_rsExport::TabbedRun(const std::vector<TjqTextRec*>& items, size_t from, int rightEdge,
                                  int below, int rowTop) const {
  size_t last = from;
  int edge = rightEdge;
  for (size_t k = from; k < items.size(); ++k) {
    const TjqTextRec& item = *items[k];
    // One face and size, standing on one base line as in cells of their own at one top.
    if (!PlainText(item) || item.FontName != items[from]->FontName ||
        item.FontSize != items[from]->FontSize ||
        TextBelow(item, rowTop) != below)
      break;
    // The text fits the cell it would have, which starts at the item or where the cell before
    // ends: in the shared cell nothing wraps it.
    const int left = item.X > edge + 5 ? item.X : edge;
    if (jqRtfTextTwips(item.FontName, item.FontStyle, item.FontSize, item.Text) >
        ScaledX(item.DrawRect.Right) - ScaledX(left) - 2 * kCellGap)
      break;
    edge = item.DrawRect.Right;
    last = k;
  }
  return last;
}

void TjqRTF_rsExport::TabbedCell(const std::vector<TjqTextRec*>& items, size_t from, size_t to,
                                 QByteArray& prefix, QByteArray& body, int& height, int& rightEdge,
                                 int spaceBefore, int rowTop) {
  // The stops count from where the shared cell's text starts, a cell's gap inside its edge.
  TjqRtfTabbedText line(ScaledX(rightEdge) + kCellGap, kCellGap);
  // The shared line keeps to the lowest box of its texts whose type is taller than it.
  QByteArray spacing;
  int lowest = INT_MAX;
  for (size_t k = from; k <= to; ++k) {
    const QByteArray words = ClippedLine(*items[k]);
    if (!words.isEmpty() && items[k]->DrawRect.Height() < lowest) {
      lowest = items[k]->DrawRect.Height();
      spacing = words;
    }
  }
  for (size_t k = from; k <= to; ++k) {
    TjqTextRec& item = *items[k];
    const int left = ScaledX(item.X > rightEdge + 5 ? item.X : rightEdge);
    rightEdge = item.DrawRect.Right;
    height = std::max(height, item.DrawRect.Bottom - std::max(item.DrawRect.Top, rowTop));
    const auto align = (item.Alignment & 2)   ? TjqRtfTabbedText::Centre
                       : (item.Alignment & 1) ? TjqRtfTabbedText::Right
                                              : TjqRtfTabbedText::Left;
    line.Add(left, ScaledX(item.DrawRect.Right), align, '{' + TextFormat(item), jqRtfText(item.Text));
  }
  prefix += "\\cellx" + jqRtfNumber(ScaledX(rightEdge));
  body += " \\ql" + spacing + line.Stops();
  if (spaceBefore > 0) body += "\\sb" + jqRtfNumber(spaceBefore);
  body += "\\intbl{" + line.Text() + "}\\cell }\\pard";
}

QByteArray TjqRTF_rsExport::OpenFrame(const TjqTextRec& item, bool object) const {
  const TRect& r = item.DrawRect;
  const int inset = object ? 0 : 24;
  QByteArray out = "\\par\\pard\\pvpg\\phpg\\posx" + jqRtfNumber(ScaledX(r.Left) - inset) +
                   "\\posy" + jqRtfNumber(ScaledY(r.Top)) + "\\absw" +
                   jqRtfNumber(ScaledX(r.Width()) - 2 * inset) + "\\absh-" + jqRtfNumber(ScaledY(r.Height()));
  // Its frame lines are in the page's picture behind the text.
  return out + AlignmentWord(item.Alignment);
}

namespace {

// Objects of the page that make one table row, and the height they span.
struct TableRow {
  std::vector<TjqTextRec*> Items;  // from left to right
  int Top = INT_MAX, Bottom = INT_MIN;
};

bool SideBySide(const std::vector<TjqTextRec*>& a, const std::vector<TjqTextRec*>& b) {
  for (const TjqTextRec* x : a)
    for (const TjqTextRec* y : b)
      if (x->DrawRect.Left < y->DrawRect.Right && y->DrawRect.Left < x->DrawRect.Right)
        return false;
  return true;
}

// Whether two objects share columns and stand one wholly above the other.
bool OneAboveTheOther(const TjqTextRec& a, const TjqTextRec& b) {
  const TRect& x = a.DrawRect;
  const TRect& y = b.DrawRect;
  return x.Left < y.Right && y.Left < x.Right && (x.Bottom <= y.Top || y.Bottom <= x.Top);
}

// Whether the item is an empty box (a label's frame, a filled panel) with another object of the
// page inside it: a row of the table cannot hold both, and stacked one under the other the page
// runs over onto another sheet.
bool HoldsAnother(const TjqTextRec& box, const std::vector<TjqTextRec*>& all) {
  const TRect& r = box.DrawRect;
  return std::any_of(all.begin(), all.end(), [&](const TjqTextRec* other) {
    const TRect& o = other->DrawRect;
    return other != &box && o.Left >= r.Left && o.Right <= r.Right && o.Top >= r.Top &&
           o.Bottom <= r.Bottom && o != r;
  });
}

}  // namespace

void TjqRTF_rsExport::FindHeld(const std::vector<TjqTextRec*>& all,
                               const std::set<const TjqTextRec*>& behind) {
  held_.clear();
  // A text that can share its cell with another: one line of it, shown as it is, not turned,
  // and not a box drawn behind the rows.
  const auto shareable = [&](const TjqTextRec& item) {
    return !placeholders_.count(&item) && !multiLine_.count(&item) &&
           !(item.Alignment & jqtaVertical) &&
           std::any_of(item.Text.begin(), item.Text.end(), [](QChar c) { return !c.isSpace(); }) &&
           !behind.count(&item) && !rounded_.count(&item);
  };
  // Each text inside another one's box, and how many boxes hold it. A box's texts are found
  // among those whose top lies within it: the page's objects by their tops.
  std::vector<TjqTextRec*> byTop(all);
  std::stable_sort(byTop.begin(), byTop.end(), [](const TjqTextRec* a, const TjqTextRec* b) {
    return a->DrawRect.Top < b->DrawRect.Top;
  });
  std::unordered_map<const TjqTextRec*, int> holders;
  for (TjqTextRec* outer : all) {
    const TRect& o = outer->DrawRect;
    int outerShares = -1;  // not known yet
    auto it = std::lower_bound(byTop.begin(), byTop.end(), o.Top,
                               [](const TjqTextRec* a, int top) { return a->DrawRect.Top < top; });
    for (; it != byTop.end() && (*it)->DrawRect.Top <= o.Bottom; ++it) {
      TjqTextRec* inner = *it;
      const TRect& i = inner->DrawRect;
      if (inner == outer || i == o || i.Left < o.Left || i.Right > o.Right || i.Bottom > o.Bottom)
        continue;
      if (outerShares < 0) outerShares = shareable(*outer);
      if (!outerShares) break;
      if (!shareable(*inner)) continue;
      held_[outer].push_back(inner);
      ++holders[inner];
    }
  }
  std::unordered_set<const TjqTextRec*> candidates;
  for (const auto& [outer, inner] : held_) candidates.insert(outer);
  for (auto it = held_.begin(); it != held_.end();) {
    const TjqTextRec& outer = *it->first;
    std::vector<TjqTextRec*>& inner = it->second;
    std::stable_sort(inner.begin(), inner.end(), [](const TjqTextRec* a, const TjqTextRec* b) {
      return a->DrawRect.Top < b->DrawRect.Top;
    });
    // Only a box that is no other's text and holds texts of its own alone, each a line under the
    // one before as the page draws them. A held text's fill is the box's (the cell's shading);
    // its frame lines are drawn behind the rows, which a shaded cell would hide.
    int end = TextBelow(outer, outer.DrawRect.Top) +
              jqRtfLineTwips(outer.FontName, outer.FontStyle, outer.FontSize);
    bool fits = !holders.count(&outer) && ClippedLine(outer).isEmpty();
    for (const TjqTextRec* item : inner) {
      const int below = TextBelow(*item, outer.DrawRect.Top);
      fits = fits && holders[item] == 1 && !candidates.count(item) && below >= end - kHeldSlack &&
             (item->FillColor == clNone || item->FillColor == outer.FillColor) &&
             (!(item->FrameTyp & 15) || outer.FillColor == clNone);
      end = below + jqRtfLineTwips(item->FontName, item->FontStyle, item->FontSize);
    }
    it = fits ? std::next(it) : held_.erase(it);
  }
}

QByteArray TjqRTF_rsExport::HeldLines(const TjqTextRec& outer, int cellLeft, int cellRight,
                                      int rowTop) {
  QByteArray out;
  int end = TextBelow(outer, rowTop) +
            jqRtfLineTwips(outer.FontName, outer.FontStyle, outer.FontSize);
  for (TjqTextRec* item : held_[&outer]) {
    const int below = TextBelow(*item, rowTop);
    // Each a paragraph of the box's cell, set in from its edges as far as its own box is.
    out += "}\\par\\pard\\intbl" + AlignmentWord(item->Alignment) + ClippedLine(*item);
    if (const int in = ScaledX(item->DrawRect.Left) - ScaledX(cellLeft); in > 0)
      out += "\\li" + jqRtfNumber(in);
    if (const int in = ScaledX(cellRight) - ScaledX(item->DrawRect.Right); in > 0)
      out += "\\ri" + jqRtfNumber(in);
    if (below > end) out += "\\sb" + jqRtfNumber(below - end);
    out += '{' + TextFormat(*item) + ' ' + jqRtfText(item->Text);
    end = std::max(below, end) + jqRtfLineTwips(item->FontName, item->FontStyle, item->FontSize);
  }
  return out;
}

bool TjqRTF_rsExport::WriteTable() {
  QByteArray out, drawings, kind;
  // Empty boxes that hold other objects are drawn behind the rows, as the page draws them
  // under what they hold, instead of taking cells of their own.
  std::vector<TjqTextRec*> all;
  for (auto& head : TextChains)
    for (TjqTextRec* item = head.get(); item; item = item->Next.get()) all.push_back(item);
  std::set<const TjqTextRec*> behind;
  std::vector<const TjqTextRec*> boxes;
  std::vector<const ObjectStream*> drawn;  // lines and shapes, as drawing objects
  for (TjqTextRec* item : all)
    if (!placeholders_.count(item) && !(item->Alignment & jqtaVertical) &&
        item->Text.trimmed().isEmpty() && HoldsAnother(*item, all)) {
      behind.insert(item);
      boxes.push_back(item);
    } else if (rounded_.count(item)) {
      // A rounded box that holds its own text: its body behind, its text in a cell.
      boxes.push_back(item);
    }
  const size_t ownBoxes = boxes.size();
  std::vector<TableRow> rows;
  // How each row is laid: the empty row for the gap above it (twips, 0 for none), its height
  // (twips) and whether it is cut short where the next row starts.
  struct RowPlan {
    int Gap = 0, Height = 0;
    bool Cut = false;
  };
  std::vector<RowPlan> plan;
  // The rows are worked out, and their heights, before a cell is written: where they would run
  // past the paper's bottom margin, they are worked out once more drawn a little closer.
  const double own = twipsY_;
  TjqScopeExit restore([&] { twipsY_ = own; });
  for (bool closer = false;; closer = true) {
    // A text standing inside another's box under its text (a sum's count in its lower half)
    // is a line of that box's cell, as the page shows it: a row of its own under the box's
    // would stack the page's overlap and run the page over onto another sheet.
    FindHeld(all, behind);
    boxes.resize(ownBoxes);
    std::set<const TjqTextRec*> inCells;  // held by another text's cell
    for (const auto& [outer, inner] : held_) inCells.insert(inner.begin(), inner.end());
    for (const TjqTextRec* item : all)
      if (inCells.count(item) && (item->FrameTyp & 15)) boxes.push_back(item);
    rows.clear();
    drawn.clear();
    // A text line's objects join the row above when they start within its height and stand
    // beside its objects: a card's picture and the cells beside it that start a line lower stay
    // one row, as tall as the page has them, instead of two rows one under the other.
    const auto placeLine = [&](TableRow line) {
      if (!rows.empty() && line.Top < rows.back().Bottom &&
          SideBySide(rows.back().Items, line.Items)) {
        TableRow& row = rows.back();
        row.Items.insert(row.Items.end(), line.Items.begin(), line.Items.end());
        std::stable_sort(row.Items.begin(), row.Items.end(),
                         [](const TjqTextRec* x, const TjqTextRec* y) { return x->X < y->X; });
        row.Top = std::min(row.Top, line.Top);
        row.Bottom = std::max(row.Bottom, line.Bottom);
      } else {
        // Texts of the row above that reach down beside this line's (a rotated caption beside a
        // long note under its title) go on in this row: standing in the row above they would
        // make it as tall as themselves, and the rows under it would start that much lower than
        // the page has them, until the page's end ran over onto another sheet.
        if (!rows.empty() && line.Top < rows.back().Bottom) {
          TableRow& above = rows.back();
          std::vector<TjqTextRec*> stay;
          for (TjqTextRec* item : above.Items) {
            // Only what can end higher than it reaches: a rotated text or an empty box. A
            // picture or lines of text keep their height wherever they stand.
            const bool shrinks = !placeholders_.count(item) &&
                                 ((item->Alignment & jqtaVertical) || item->Text.trimmed().isEmpty());
            if (shrinks && item->DrawRect.Bottom > line.Top && SideBySide({item}, line.Items))
              line.Items.push_back(item);
            else
              stay.push_back(item);
          }
          if (stay.size() < above.Items.size()) {
            std::stable_sort(line.Items.begin(), line.Items.end(),
                             [](const TjqTextRec* x, const TjqTextRec* y) { return x->X < y->X; });
            above.Items = std::move(stay);
            if (above.Items.empty()) {
              rows.pop_back();
            } else {
              above.Top = INT_MAX;
              above.Bottom = INT_MIN;
              for (const TjqTextRec* item : above.Items) {
                above.Top = std::min(above.Top, item->DrawRect.Top);
                above.Bottom = std::max(above.Bottom, item->DrawRect.Bottom);
              }
            }
          }
        }
        rows.push_back(std::move(line));
      }
    };
    std::vector<TableRow> lines;
    for (auto& head : TextChains) {
      // Objects of one text line that stand one wholly above the other (rows drawn closer than
      // the text line) are lines of their own, the higher first: side by side in one row each would get a
      // cell between the same edges, and its text, wrapped a letter a line, a page of its own.
      lines.clear();
      for (TjqTextRec* item = head.get(); item; item = item->Next.get()) {
        if (const ObjectStream* o = PlaceholderObject(*item, kind);
            o && (kind == kLine || kind == kShape)) {
          drawn.push_back(o);
          continue;
        }
        if (behind.count(item) || inCells.count(item)) continue;
        auto line = std::find_if(lines.begin(), lines.end(), [&](const TableRow& l) {
          return std::none_of(l.Items.begin(), l.Items.end(), [&](const TjqTextRec* other) {
            return OneAboveTheOther(*other, *item);
          });
        });
        if (line == lines.end()) line = lines.insert(lines.end(), TableRow());
        line->Items.push_back(item);
        line->Top = std::min(line->Top, item->DrawRect.Top);
        line->Bottom = std::max(line->Bottom, item->DrawRect.Bottom);
      }
      std::stable_sort(lines.begin(), lines.end(),
                       [](const TableRow& a, const TableRow& b) { return a.Top < b.Top; });
      for (TableRow& line : lines) placeLine(std::move(line));
    }
    // Where the rows have come down to from the paper's top margin (twips). A row the page sets
    // apart from the one above starts where the page has it, after an empty row as tall as the
    // gap; rows that follow one another without a gap are stacked as they come (an empty row
    // between each would double a list's rows), except over boxes drawn behind, where every row
    // must stand in them as the page has it.
    int flow = 0;
    int lastFoot = INT_MIN;  // the foot of the row above, page pixels
    // How tall the rows are at least (twips).
    int total = 0;
    plan.assign(rows.size(), RowPlan());
    for (size_t r = 0; r < rows.size(); ++r) {
      const TableRow& row = rows[r];
      // An object that goes on from the row above counts from this row's top.
      int height = std::max(10, row.Bottom - row.Top);
      for (const TjqTextRec* item : row.Items)
        height = std::max(height, item->DrawRect.Bottom - std::max(item->DrawRect.Top, row.Top));
      // A row whose objects reach down over the next row's top (a sum cell holding its count in
      // its lower half) ends where the next row starts: a table stacks its rows, and the page's
      // overlap laid one row under the other runs the page over onto another sheet. Only where
      // every object of the row is a line of text that stands above that end: nothing is cut off.
      if (r + 1 < rows.size() && rows[r + 1].Top < row.Bottom && rows[r + 1].Top > row.Top) {
        int cut = rows[r + 1].Top - row.Top;
        const int cutTwips = ScaledY(cut);
        // An empty box stays whole: what lies inside it shows in it.
        for (const TjqTextRec* item : row.Items) {
          const int below = TextBelow(*item, row.Top);
          const bool oneLineAbove = !placeholders_.count(item) && !multiLine_.count(item) &&
                                    !held_.count(item) && !(item->Alignment & jqtaVertical) &&
                                    !item->Text.trimmed().isEmpty() &&
                                    below + item->FontSize * 24 + 40 <= cutTwips;
          if (!oneLineAbove) cut = 0;
        }
        if (cut > 0) {
          height = std::max(10, cut);
          plan[r].Cut = true;
        }
      }
      const bool apart = boxes.size() > 0 || lastFoot == INT_MIN ||
                         ScaledY(row.Top) - ScaledY(lastFoot) > kMinGapRow;
      lastFoot = row.Bottom;
      // The gap above the row as an empty row of its height.
      if (const int gap = ScaledY(row.Top) - paper_.Top - flow; apart && gap > kMinGapRow) {
        total += gap;
        plan[r].Gap = gap;
        flow += gap;
      }
      // The row ends where the page has its foot, counted from the paper's top like every row
      // (twips rounded per row would drift away from the page down a list of rows without
      // gaps): a row that starts a little higher, after a gap too small for a row of its own,
      // takes it in. One that starts lower, after objects reaching down over its top, keeps its
      // own height.
      const int rowHeight =
          ScaledY(row.Top + height) - std::min(paper_.Top + flow, ScaledY(row.Top));
      flow += rowHeight;
      total += rowHeight;
      plan[r].Height = rowHeight;
    }
    // Rows that end on the paper's bottom margin leave the reader no room for its rounding and
    // the paragraph after them: a little over, they are drawn a little closer, the page's
    // objects all alike. Objects that overlap across rows (a caption beside the rows it names, a
    // code standing down beside them) can make the rows, stacked, taller than the paper holds:
    // the page is then better laid as layers, where it stays one page.
    const int room = paper_.Height - paper_.Top - paper_.Bottom - kRtfFootRoom;
    if (!paper_.Known || total <= room) break;
    const double k = double(room - 2) / total;
    if (closer || !(k >= kClosest)) return false;
    twipsY_ *= k;
  }
  if (!boxes.empty()) drawings += PageDrawing(boxes, {});
  for (const ObjectStream* o : drawn)
    drawings += " {" + jqRtfDrawingObject(*o, twipsX_, twipsY_) + "}\r\n";
  // Every row starts at the page's leftmost row, one that starts further right with an empty
  // cell before its first: readers lay out a table by its first rows, and cut a row that starts
  // right of their cells (a total under its column) into slivers.
  int tableLeft = INT_MAX;
  for (const TableRow& row : rows) tableLeft = std::min(tableLeft, row.Items.front()->X);
  shadeWhite_ = !drawings.isEmpty();
  // Readers make every row of a table as wide as its widest and stretch a narrower row's cells
  // alike: its frame lines run on past their place, its texts move right. Each row is written
  // once the widest is known: a narrower one ends with an empty cell out to it, and a row of
  // nothing (a gap) reaches just as far.
  struct WrittenRow {
    QByteArray Head, Cells;  // a gap row has no cells
    int Right = 0;           // page pixels
  };
  std::vector<WrittenRow> written;
  int tableRight = INT_MIN;
  for (size_t r = 0; r < rows.size(); ++r) {
    const TableRow& row = rows[r];
    QByteArray prefix, cells;
    int height = std::max(10, row.Bottom - row.Top);
    int rightEdge = tableLeft;
    // A row of single lines of text that fit it is given its height exactly: readers take a
    // line somewhat taller than the page does, and rows of small text laid at least as tall as
    // the page has them add up to a page's foot pushed onto a page of its own.
    bool exact = true;
    const int rowTwips = ScaledY(std::max(10, row.Bottom - row.Top));
    for (size_t n = 0; n < row.Items.size(); ++n) {
      TjqTextRec* item = row.Items[n];
      // An object lower in the row keeps its place by the space above its paragraph, and so does
      // a text the page draws lower in its box.
      const int below = TextBelow(*item, row.Top);
      if (exact) {
        const bool ownLine = std::none_of(row.Items.begin(), row.Items.end(), [&](const TjqTextRec* other) {
          return other != item && other->DrawRect == item->DrawRect;
        });
        // The texts a box holds lie inside its box, and the page cuts them off at its foot
        // as the row's exact height does.
        exact = ownLine && below + item->FontSize * 24 + 40 <= rowTwips;
      }
      // Lines of text side by side that show nothing but their text share one cell, each at a
      // tab stop where its own cell would put it: readers pay for every cell of every row.
      if (const size_t last = TabbedRun(row.Items, n, rightEdge, below, row.Top); last > n) {
        for (size_t k = n + 1; k <= last && exact; ++k) {
          const TjqTextRec* other = row.Items[k];
          exact = std::none_of(row.Items.begin(), row.Items.end(),
                               [&](const TjqTextRec* x) {
                                 return x != other && x->DrawRect == other->DrawRect;
                               }) &&
                  below + other->FontSize * 24 + 40 <= rowTwips;
        }
        TabbedCell(row.Items, n, last, prefix, cells, height, rightEdge, below, row.Top);
        n = last;
        continue;
      }
      if (const ObjectStream* o = PlaceholderObject(*item, kind)) {
        // A picture that fits the row holds it at its height too: readers give the line it
        // stands on more room than the picture, and rows of pictures would push the page's
        // end onto another sheet. A rich text sets its own lines.
        exact = exact && kind != kRich &&
                ScaledY(item->DrawRect.Bottom - row.Top) <= rowTwips;
        // The cell holds the whole picture: narrower (a bar code drawn narrower than its
        // object), the reader shrinks the picture into it, and the bars no longer scan.
        OpenCell(*item, prefix, cells, height, rightEdge, below, {}, row.Top,
                 std::max(item->DrawRect.Right, o->X + o->Width));
        // In a cell the picture's closing paragraph end would add an empty line under it,
        // making the row taller than the page has it.
        QByteArray object = ObjectRtf(kind, *o, true);
        if (object.endsWith("}\\par\r\n")) object.chop(6);
        // A picture stands on a line of the smallest text, whose depth below the base line
        // would otherwise make the row taller than the picture and push it onto a page of its
        // own at a page's foot. A rich text sets its own sizes.
        cells += (kind == kRich ? QByteArray() : QByteArray("\\fs2 ")) + object + "}\\cell}\\pard";
        continue;
      }
      QByteArray spacing;
      const QByteArray text = CellText(*item, spacing);
      const int cellLeft = item->X > rightEdge + 5 ? item->X : rightEdge;
      OpenCell(*item, prefix, cells, height, rightEdge, below, spacing, row.Top);
      cells += TextFormat(*item) + ' ' + text;
      if (held_.count(item)) cells += HeldLines(*item, cellLeft, rightEdge, row.Top);
      cells += "}\\cell }\\pard";
    }
    if (prefix.isEmpty() || cells.isEmpty()) continue;
    if (plan[r].Cut) exact = true;
    if (plan[r].Gap > 0)
      written.push_back({"\\trowd \\trgaph" + jqRtfNumber(kCellGap) + "\\trrh-" +
                             jqRtfNumber(plan[r].Gap) + "\\trleft" + jqRtfNumber(ScaledX(tableLeft)),
                         {}, rightEdge});
    // The row's left edge before its cells: readers that size each cell from the edge before
    // it take a later one as a shift of the whole row. A small gap keeps a narrow cell (a check
    // box beside another) room for its text.
    tableRight = std::max(tableRight, rightEdge);
    written.push_back({"\\trowd \\trgaph" + jqRtfNumber(kCellGap) + "\\trrh" +
                           QByteArray(exact ? "-" : "") + jqRtfNumber(plan[r].Height) +
                           " \\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 "
                           "\\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 "
                           "\\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 \\trleft" +
                           jqRtfNumber(ScaledX(tableLeft)) + ' ' + prefix,
                       cells, rightEdge});
  }
  for (const WrittenRow& row : written) {
    const int right = ScaledX(std::max(row.Right, tableRight));
    out += row.Head;
    if (row.Cells.isEmpty()) {
      out += "\\cellx" + jqRtfNumber(right) +
             " \\pard \\intbl {\\fs2 \\cell}\\pard \\intbl \\row\r\n";
      continue;
    }
    const bool narrower = ScaledX(row.Right) < right;
    if (narrower) out += "\\cellx" + jqRtfNumber(right);
    // Each cell's words start with their own delimiter: a blank here would be the first cell's
    // text, in the document's size, lowering and moving on what follows it.
    out += " \\pard \\intbl" + row.Cells;
    if (narrower) out += "\\intbl{\\fs2 \\cell}\\pard";
    out += "\\pard \\intbl \\row\r\n";
  }
  StartPage();
  body_ += out;
  // The drawings stand in a paragraph of their own after the table: inside its last row's
  // paragraph readers drop them. That paragraph also carries the page break: a line of one
  // twip, so that it still fits under a last row at the paper's foot (a line of text would go
  // onto a sheet of its own, and the break after it give an empty one).
  body_ += "\\pard\\plain\\fs2\\sl-1\\slmult0 " + drawings + "\r\n";
  return true;
}

bool TjqRTF_rsExport::FitsTextBox(const TjqTextRec& item, int previousRight) const {
  return item.DrawRect.Left >= previousRight;
}

namespace {

// A Windows metafile drawn record by record: lines with pens, rectangles with brushes, in
// logical units of its window. At most a pen and a brush are alive at a time: a pen is made
// when nothing is, into the object table's first place, a brush beside it into the second.
class TMetafileDrawing {
 public:
  void Pen(int style, int width, quint32 rgb) {
    Record(0x02FA, {quint16(style), quint16(width), 0, quint16(rgb & 0xFFFF), quint16(rgb >> 16)});
    Record(0x012D, {0});
  }
  void Brush(quint32 rgb) {
    Record(0x02FC, {0, quint16(rgb & 0xFFFF), quint16(rgb >> 16), 0});
    Record(0x012D, {1});
  }
  // Frees the pen (0) or the brush (1).
  void Delete(int index) { Record(0x01F0, {quint16(index)}); }
  void Line(int x1, int y1, int x2, int y2) {
    Record(0x0214, {quint16(y1), quint16(x1)});
    Record(0x0213, {quint16(y2), quint16(x2)});
  }
  // A brush that fills nothing, in the brush's place.
  void HollowBrush() {
    Record(0x02FC, {1, 0, 0, 0});
    Record(0x012D, {1});
  }
  void Rectangle(int left, int top, int right, int bottom) {
    Record(0x041B, {quint16(bottom), quint16(right), quint16(top), quint16(left)});
  }
  // Corners rounded by an ellipse of width x height.
  void RoundRect(int left, int top, int right, int bottom, int width, int height) {
    Record(0x061C, {quint16(height), quint16(width), quint16(bottom), quint16(right),
                    quint16(top), quint16(left)});
  }
  // The metafile of a window width x height: its head, the window, the records, the end.
  QByteArray Bytes(int width, int height) const {
    QByteArray head;
    QByteArray window;
    // Anisotropic mapping: the window is stretched over the picture's size.
    for (const auto& [function, params] :
         std::initializer_list<std::pair<quint16, std::vector<quint16>>>{
             {0x0103, {8}}, {0x020B, {0, 0}}, {0x020C, {quint16(height), quint16(width)}}}) {
      Word(window, quint16(3 + params.size()));
      Word(window, 0);
      Word(window, function);
      for (const quint16 p : params) Word(window, p);
    }
    const QByteArray end = QByteArray::fromHex("030000000000");
    const quint32 words = quint32(9 + (window.size() + records_.size() + end.size()) / 2);
    // Memory metafile, 9-word head, version 3; its size; two objects at most; its longest record.
    for (const quint16 v : {quint16(1), quint16(9), quint16(0x0300), quint16(words & 0xFFFF),
                            quint16(words >> 16), quint16(2), quint16(longest_), quint16(0),
                            quint16(0)})
      Word(head, v);
    return head + window + records_ + end;
  }

 private:
  void Record(quint16 function, const std::vector<quint16>& params) {
    const quint32 size = quint32(3 + params.size());
    longest_ = std::max(longest_, size);
    for (const quint16 v : {quint16(size & 0xFFFF), quint16(size >> 16), function})
      Word(records_, v);
    for (const quint16 p : params) Word(records_, p);
  }
  // Metafile words are little-endian.
  static void Word(QByteArray& to, quint16 v) {
    to += char(v & 0xFF);
    to += char(v >> 8);
  }

  QByteArray records_;
  quint32 longest_ = 5;  // the window's records
};

}  // namespace

QByteArray TjqRTF_rsExport::RowPictures(const std::vector<const ObjectStream*>& pictures,
                                        const std::vector<const TjqTextRec*>& items,
                                        const std::vector<const TjqTextRec*>& painted,
                                        const std::vector<const ObjectStream*>& lineObjects) {
  // Pixels of the picture to a page pixel, none for a picture that is not a whole multiple.
  const auto resolution = [](const ObjectStream& o) {
    if (o.Width <= 0 || o.Height <= 0 || o.GraphicWidth % o.Width || o.GraphicHeight % o.Height)
      return TjqRtfResolution{0, 0};
    return TjqRtfResolution{o.GraphicWidth / o.Width, o.GraphicHeight / o.Height};
  };
  const auto plain = [](const TjqTextRec& item) {
    return !(item.FrameTyp & 15) && item.FillColor == clNone;
  };
  const std::set<const TjqTextRec*> own(items.begin(), items.end());
  std::vector<size_t> order(pictures.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tie(pictures[a]->Y, pictures[a]->X) < std::tie(pictures[b]->Y, pictures[b]->X);
  });
  QByteArray out;
  for (size_t i = 0; i < order.size();) {
    // The longest run from i on whose pictures may be one.
    const ObjectStream& first = *pictures[order[i]];
    const TjqRtfResolution r = resolution(first);
    TRect area(first.X, first.Y, first.X + first.Width, first.Y + first.Height);
    size_t end = i + 1;
    for (; r.X > 0 && plain(*items[order[i]]) && end < order.size(); ++end) {
      const ObjectStream& o = *pictures[order[end]];
      if (o.Y != first.Y || o.Height != first.Height || resolution(o) != r ||
          o.X < area.Right || !plain(*items[order[end]]))
        break;
      const TRect wider(area.Left, area.Top, o.X + o.Width, area.Bottom);
      // Nothing else of the page within it: its blank between the pictures would hide it.
      const auto inside = [&](const TRect& b) {
        return b.Left < wider.Right && wider.Left < b.Right && b.Top < wider.Bottom &&
               wider.Top < b.Bottom;
      };
      const bool clear =
          std::none_of(painted.begin(), painted.end(),
                       [&](const TjqTextRec* item) {
                         return !own.count(item) &&
                                inside(TRect(item->DrawRect.Left - 1, item->DrawRect.Top - 1,
                                             item->DrawRect.Right + 1, item->DrawRect.Bottom + 1));
                       }) &&
          std::none_of(lineObjects.begin(), lineObjects.end(), [&](const ObjectStream* line) {
            return inside(TRect(line->X - 1, line->Y - 1, line->X + line->Width + 1,
                                line->Y + line->Height + 1));
          });
      if (!clear) break;
      area = wider;
    }
    QByteArray png = first.Data;
    int width = first.GraphicWidth;
    if (end > i + 1) {
      QImage row(area.Width() * r.X, first.GraphicHeight, QImage::Format_RGB32);
      row.fill(Qt::white);
      QPainter painter(&row);
      for (size_t k = i; k < end; ++k) {
        const ObjectStream& o = *pictures[order[k]];
        painter.drawImage((o.X - area.Left) * r.X, 0, QImage::fromData(o.Data, "PNG"));
      }
      painter.end();
      png = jqRtfPngBytes(row);
      width = row.width();
    }
    const int left = ScaledX(area.Left), top = ScaledY(area.Top);
    const ObjectStream& last = *pictures[order[end - 1]];
    const int right = ScaledX(last.X) + ScaledX(last.Width);
    const int bottom = top + ScaledY(first.Height);
    out += jqRtfPictureBehindText(
        jqRtfPngPicture(png, width, first.GraphicHeight, right - left, bottom - top), left, top,
        right, bottom, ++shapeNumber_);
    i = end;
  }
  return out;
}

QByteArray TjqRTF_rsExport::PageDrawing(const std::vector<const TjqTextRec*>& items,
                                        const std::vector<const ObjectStream*>& lines) {
  // Lines by colour, width and style: each a run along a row or column (page pixels), runs at
  // one place that meet or overlap drawn as one.
  using Look = std::tuple<quint32, int, int>;
  using Place = std::tuple<bool, int>;  // down, across at
  std::map<Look, std::map<Place, std::vector<std::pair<int, int>>>> runs;
  std::map<quint32, std::vector<TRect>> fills;  // by colour
  const auto rgb = [](TColor c) { return quint32(ColorToRGB(c)) & 0xFFFFFF; };
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // twips
  int widest = 0;
  const auto reach = [&](const TRect& r) {
    left = std::min(left, ScaledX(r.Left));
    top = std::min(top, ScaledY(r.Top));
    right = std::max(right, ScaledX(r.Right));
    bottom = std::max(bottom, ScaledY(r.Bottom));
  };
  std::vector<std::pair<const TjqTextRec*, RoundedBody>> bodies;
  for (const TjqTextRec* item : items) {
    const TRect& r = item->DrawRect;
    if (const auto round = rounded_.find(item); round != rounded_.end()) {
      // Its body as the page draws it, rounded, instead of lines along its edges.
      bodies.emplace_back(item, round->second);
      reach(TRect(r.Left, r.Top, r.Right + 1, r.Bottom + 1));
      widest = std::max(widest, item->FrameWidth);
      continue;
    }
    if (item->FillColor != clNone && r.Width() > 0 && r.Height() > 0) {
      fills[rgb(item->FillColor)].push_back(r);
      reach(r);
    }
    if (!(item->FrameTyp & 15)) continue;
    reach(r);
    widest = std::max(widest, item->FrameWidth);
    auto& byPlace = runs[Look(rgb(item->FrameColor), std::max(item->FrameWidth, 1), 0)];
    if (item->FrameTyp & 8) byPlace[Place(false, r.Top)].emplace_back(r.Left, r.Right);
    if (item->FrameTyp & 2) byPlace[Place(false, r.Bottom)].emplace_back(r.Left, r.Right);
    if (item->FrameTyp & 4) byPlace[Place(true, r.Left)].emplace_back(r.Top, r.Bottom);
    if (item->FrameTyp & 1) byPlace[Place(true, r.Right)].emplace_back(r.Top, r.Bottom);
  }
  for (const ObjectStream* o : lines) {
    // From its left end to its right end at the top; one without width goes down.
    const bool down = o->Width == 0 && o->Height > 0;
    const int width = std::max(jqRtfRound(o->FrameWidth), 1);
    widest = std::max(widest, width);
    auto& byPlace = runs[Look(rgb(o->FrameColor), width, o->FrameStyle < 5 ? o->FrameStyle : 0)];
    if (down) {
      byPlace[Place(true, o->X)].emplace_back(o->Y, o->Y + o->Height);
      reach(TRect(o->X, o->Y, o->X, o->Y + o->Height));
    } else {
      byPlace[Place(false, o->Y)].emplace_back(o->X, o->X + o->Width);
      reach(TRect(o->X, o->Y, o->X + o->Width, o->Y));
    }
  }
  if (fills.empty() && runs.empty() && bodies.empty()) return {};
  // The lines centred on their edges, as the page draws them with a pen of their width.
  const int margin = ScaledX(widest) / 2 + 1;
  left -= margin;
  top -= margin;
  right += margin;
  bottom += margin;
  // Readers pay for every shape of a document, and a list of framed cells has hundreds of lines
  // a page: they all are one vector picture behind the text, in twips from its corner (fewer
  // units where the page is too large for the metafile's 16-bit places).
  const int unit = std::max(1, (std::max(right - left, bottom - top) + 32766) / 32767);
  const auto x = [&](double v) { return (ScaledX(v) - left) / unit; };
  const auto y = [&](double v) { return (ScaledY(v) - top) / unit; };
  TMetafileDrawing drawing;
  // Rounded bodies first: the page draws them under what they hold. The body hides its shadow's
  // inside in white; without a shadow it is left unfilled, as the paper shows it.
  for (const auto& [item, body] : bodies) {
    const TRect& r = item->DrawRect;
    const int s = jqRtfRound(body.Shadow * ScaleY), a = jqRtfRound(body.Round * ScaleY);
    const int ax = std::max(1, ScaledX(a) / unit), ay = std::max(1, ScaledY(a) / unit);
    if (s > 0) {
      drawing.Pen(5, 0, 0);
      drawing.Brush(rgb(body.ShadowColor));
      drawing.RoundRect(x(r.Left + s), y(r.Top + s), x(r.Right + 1), y(r.Bottom + 1), ax, ay);
      drawing.Delete(1);
      drawing.Delete(0);
    }
    if ((item->FrameTyp & 15) == 15)
      drawing.Pen(0, std::max(1, ScaledX(std::max(item->FrameWidth, 1)) / unit),
                  rgb(item->FrameColor));
    else
      drawing.Pen(5, 0, 0);
    if (item->FillColor != clNone)
      drawing.Brush(rgb(item->FillColor));
    else if (s > 0)
      drawing.Brush(0xFFFFFF);
    else
      drawing.HollowBrush();
    drawing.RoundRect(x(r.Left), y(r.Top), x(r.Right - s + 1), y(r.Bottom - s + 1), ax, ay);
    drawing.Delete(1);
    drawing.Delete(0);
  }
  if (!fills.empty()) {
    drawing.Pen(5, 0, 0);  // no pen: the rectangles have no outline
    for (const auto& [color, rects] : fills) {
      drawing.Brush(color);
      for (const TRect& r : rects) drawing.Rectangle(x(r.Left), y(r.Top), x(r.Right), y(r.Bottom));
      drawing.Delete(1);
    }
    drawing.Delete(0);
  }
  for (const auto& [look, byPlace] : runs) {
    const auto& [color, width, style] = look;
    drawing.Pen(style, std::max(1, ScaledX(width) / unit), color);
    for (const auto& [place, found] : byPlace) {
      const auto& [down, at] = place;
      std::vector<std::pair<int, int>> pieces = found;
      std::sort(pieces.begin(), pieces.end());
      for (size_t i = 0; i < pieces.size();) {
        int from = pieces[i].first, to = pieces[i].second;
        // Lines that meet or overlap (a pixel apart at most) continue one another.
        for (++i; i < pieces.size() && pieces[i].first <= to + 1; ++i)
          to = std::max(to, pieces[i].second);
        if (down)
          drawing.Line(x(at), y(from), x(at), y(to));
        else
          drawing.Line(x(from), y(at), x(to), y(at));
      }
    }
    drawing.Delete(0);
  }
  const int w = right - left, h = bottom - top;
  QByteArray picture = "{\\pict\\wmetafile8\\picw" + jqRtfNumber(jqRtfRound(w * 2540.0 / 1440)) +
                       "\\pich" + jqRtfNumber(jqRtfRound(h * 2540.0 / 1440)) + "\\picwgoal" +
                       jqRtfNumber(w) + "\\pichgoal" + jqRtfNumber(h) + "\r\n";
  const QByteArray bytes = drawing.Bytes(w / unit, h / unit);
  jqRtfAppendHexLines(picture, bytes.constData(), bytes.size(), true);
  return jqRtfPictureBehindText(picture + '}', left, top, right, bottom, ++shapeNumber_);
}

TjqRTF_rsExport::RowLine TjqRTF_rsExport::RowParagraph(const std::vector<TjqTextRec*>& items,
                                                       int height) {
  // The commonest format of the row's texts is the paragraph's own, and only the others are
  // groups of their own: readers pay dearly for each run of its own format in a paragraph of
  // several rows (a tenth of a second a page of a list). Not an underlined or struck-out one,
  // which the tabs between the texts would take: lines across the gaps.
  std::vector<QByteArray> formats;
  std::map<QByteArray, int> uses;
  for (TjqTextRec* item : items) {
    formats.push_back(TextFormat(*item));
    if (!(item->FontStyle & (4 | 8))) ++uses[formats.back()];
  }
  QByteArray common = "\\fs2";  // the tabs' size where no text gives the paragraph its format
  int most = 0;
  for (const QByteArray& format : formats)
    if (uses.count(format) && uses[format] > most) {
      most = uses[format];
      common = format;
    }
  QByteArray stops, text;
  int lastStop = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    TjqTextRec* item = items[i];
    const TRect& r = item->DrawRect;
    const auto gap = gaps_.find(item);
    const int inset = gap == gaps_.end() ? 0 : gap->second;
    // Each text at a stop of its alignment: left edge, centre or right edge of its object,
    // inside the gap the page leaves there.
    QByteArray kind;
    int stop = ScaledX(r.Left + inset);
    if (item->Alignment & 2) {
      kind = "\\tqc";
      stop = ScaledX((r.Left + r.Right) / 2.0);
    } else if (item->Alignment & 1) {
      kind = "\\tqr";
      stop = ScaledX(r.Right - inset);
    }
    // A left-aligned text at the box's edge needs no tab: a stop at 0 sends it to the next.
    if (i > 0 || stop > 0 || !kind.isEmpty()) {
      // Readers keep one stop per place, so a text starting where the one before ends would
      // lose its stop and go on to the next one.
      stop = std::max(stop, lastStop + 1);
      lastStop = stop;
      stops += kind + "\\tx" + jqRtfNumber(stop);
      text += "\\tab";
    }
    // Plain character words so that a run never keeps a style of the paragraph's.
    if (formats[i] == common)
      text += ' ' + jqRtfText(item->Text);
    else
      text += "{\\plain" + formats[i] + ' ' + jqRtfText(item->Text) + '}';
  }
  return {stops + common, text, height};
}

QByteArray TjqRTF_rsExport::TextBox(int top, int bottom, int right, const QByteArray& paragraphs) {
  // Over the paper's width, so that a right stop at a text's edge lies inside the box.
  right = std::max(right + 200, paperWidth_);
  return "{\\shp{\\*\\shpinst\\shpleft0\\shptop" + jqRtfNumber(top) + "\\shpright" +
         jqRtfNumber(right) + "\\shpbottom" + jqRtfNumber(bottom) +
         "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0"
         "\\shpfblwtxt0\\shpz" +
         jqRtfNumber(++shapeNumber_) +
         "{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fFilled}{\\sv 0}}"
         "{\\sp{\\sn dxTextLeft}{\\sv 0}}{\\sp{\\sn dyTextTop}{\\sv 0}}"
         "{\\sp{\\sn dxTextRight}{\\sv 0}}{\\sp{\\sn dyTextBottom}{\\sv 0}}"
         "{\\shptxt " +
         paragraphs + "}}" +
         // Readers without text boxes take the rows as paragraphs of the page.
         "{\\shprslt " + paragraphs + "\\pard\\plain\\fs1}}\r\n";
}

void TjqRTF_rsExport::WriteLayers() {
  // The texts of a row that share a top stand at the tab stops of a line, and the rows of a
  // page are the lines of the paragraphs of one text box, each of its exact height and with
  // the gap above a paragraph as its space before. Readers slow down with every positioned object
  // of a document (a frame per text took minutes over a hundred pages). A text that reaches into
  // the text before it keeps a frame of its own; a row that would start above the end of the one
  // before starts another box. Fills, frame lines and line objects are one picture behind it all.
  std::map<int, std::pair<std::vector<TjqTextRec*>, int>> rows;  // by top: texts, right edge
  QByteArray drawings, kind;
  std::vector<const TjqTextRec*> painted;
  std::vector<const ObjectStream*> lineObjects, pngs;
  std::vector<const TjqTextRec*> pngItems;
  // The further lines of texts that wrap, each a text of its own at the place the page draws
  // it; they live until the page is written.
  std::vector<std::unique_ptr<TjqTextRec>> wrapped;
  QByteArray frames;  // the texts and objects in positioned frames of their own
  const auto place = [&](TjqTextRec* item, QByteArray& line) {
    auto& row =
        rows.try_emplace(item->DrawRect.Top, std::vector<TjqTextRec*>{}, INT_MIN).first->second;
    if (FitsTextBox(*item, row.second)) {
      if (!item->Text.trimmed().isEmpty()) {
        row.first.push_back(item);
        row.second = item->DrawRect.Right;
      }
      return;
    }
    line += OpenFrame(*item) + '{' + TextFormat(*item) + '{' + jqRtfText(item->Text) +
            "}}\\par\\pard\r\n";
  };
  for (auto& head : TextChains) {
    QByteArray line;
    for (TjqTextRec* item = head.get(); item; item = item->Next.get()) {
      if (const ObjectStream* o = PlaceholderObject(*item, kind)) {
        if (kind == kLine) {
          lineObjects.push_back(o);
          continue;
        }
        if (kind == kShape) {
          drawings += '{' + jqRtfDrawingObject(*o, twipsX_, twipsY_) + '}';
          continue;
        }
        painted.push_back(item);
        if (kind == kMImg && o->Type == ObjectStream::Png) {
          pngs.push_back(o);
          pngItems.push_back(item);
          continue;
        }
        if (kind == kImg || kind == kMImg) {
          // A picture is a picture shape where the page draws it: in a frame of its own it
          // would cost readers twice the objects.
          QByteArray picture = ObjectRtf(kind, *o, false);
          if (picture.endsWith("\\par\r\n")) picture.chop(6);
          const int left = ScaledX(o->X), top = ScaledY(o->Y);
          drawings += jqRtfPictureBehindText(picture, left, top, left + ScaledX(o->Width),
                                             top + ScaledY(o->Height), ++shapeNumber_);
          continue;
        }
        line += OpenFrame(*item, true) + " {\\fs2 " + ObjectRtf(kind, *o, false) + "}\\par\\pard\r\n";
        continue;
      }
      painted.push_back(item);
      // A line of the text where the page draws it, between top and bottom, as a text of its own.
      const auto placeLine = [&](const QString& text, int top, int bottom) {
        auto part = std::make_unique<TjqTextRec>();
        part->X = item->X;
        part->Text = text;
        part->FontName = item->FontName;
        part->FontSize = item->FontSize;
        part->FontStyle = item->FontStyle;
        part->FontColor = item->FontColor;
        part->FontCharset = item->FontCharset;
        part->Alignment = item->Alignment;
        part->DrawRect = TRect(item->DrawRect.Left, top, item->DrawRect.Right, bottom);
        if (const auto gap = gaps_.find(item); gap != gaps_.end()) gaps_[part.get()] = gap->second;
        place(part.get(), line);
        wrapped.push_back(std::move(part));
      };
      const auto lines = lines_.find(item);
      if (!multiLine_.count(item) || lines == lines_.end() || lines->second.size() < 2) {
        // A row of exact height shows its text at its foot: a line the page draws higher in a
        // taller box (at its top or middle) keeps that place as a row of its own height. A line
        // at the box's top keeps the box's top, the row of the texts beside it. A line lower
        // than that is a row of its own height too, at the foot as well: a text beside it that
        // starts a row under the box's top would end the box's row there, above the line.
        const auto step = steps_.find(item);
        if (lines != lines_.end() && lines->second.size() == 1 && step != steps_.end() &&
            step->second > 0) {
          const int top = lines->second[0].second, bottom = top + step->second;
          if (top - item->DrawRect.Top > kTopSlack && bottom <= item->DrawRect.Bottom) {
            placeLine(lines->second[0].first, top, bottom);
            continue;
          }
          if (top >= item->DrawRect.Top && item->DrawRect.Bottom - bottom > step->second / 4 + 2) {
            placeLine(lines->second[0].first, item->DrawRect.Top, bottom);
            continue;
          }
        }
        place(item, line);
        continue;
      }
      // Each line of a wrapped text between the top of its own line and the next one's; the
      // first at the box's top unless the page draws it clearly lower (a text in the middle or
      // at the foot of a taller box).
      const std::vector<std::pair<QString, int>>& drawn = lines->second;
      const int step = drawn[1].second - drawn[0].second;
      const int first = drawn[0].second - item->DrawRect.Top > kTopSlack ? drawn[0].second
                                                                         : item->DrawRect.Top;
      for (size_t k = 0; k < drawn.size(); ++k) {
        const int top = first + (drawn[k].second - drawn[0].second);
        const int bottom = k + 1 < drawn.size() ? top + (drawn[k + 1].second - drawn[k].second)
                                                 : top + std::max(step, 1);
        placeLine(drawn[k].first, top, bottom);
      }
    }
    frames += line;
  }
  // Pictures lie behind the texts, as the page draws texts over them, and in front of the page's
  // drawing of fills and frames, which they cover on the page.
  const QByteArray rowPictures = RowPictures(pngs, pngItems, painted, lineObjects);
  drawings = PageDrawing(painted, lineObjects) + drawings + rowPictures;
  // Rows of one look (stops, format, height) that follow one another without a gap are the
  // lines of one paragraph: readers pay for each paragraph, three quarters of their time over a
  // thousand pages of a list. A paragraph's lines are all as high as its first, and the page's
  // rows are not (twips are rounded per row): a row joins only while it stays within the slack
  // of its place, so no text drifts off its cell.
  QByteArray paragraphs;
  std::vector<std::tuple<int, int, int, QByteArray>> boxes;  // top, bottom, right, paragraphs
  RowLine open;  // the paragraph being written; no text when none is
  int openSpace = 0;
  int boxTop = 0, end = 0, right = 0;
  const auto closeParagraph = [&] {
    if (open.Text.isEmpty()) return;
    paragraphs += "\\pard\\plain\\sb" + jqRtfNumber(openSpace) + "\\sa0\\sl-" +
                  jqRtfNumber(open.Height) + "\\slmult0\\ql" + open.Head + open.Text + "\\par\r\n";
    open = {};
  };
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    const int top = it->first;
    std::vector<TjqTextRec*>& texts = it->second.first;
    if (texts.empty()) continue;
    int bottom = top;
    int fontTwips = 0;
    for (const TjqTextRec* item : texts) {
      bottom = std::max(bottom, item->DrawRect.Bottom);
      right = std::max(right, ScaledX(item->DrawRect.Right));
      fontTwips = std::max(fontTwips, 20 * item->FontSize);
    }
    // A row ends where the next one starts (the next line of a wrapping text beside it), so
    // that both stay paragraphs of one box.
    auto next = std::next(it);
    while (next != rows.end() && next->second.first.empty()) ++next;
    if (next != rows.end()) bottom = std::min(bottom, next->first);
    const int rowTop = ScaledY(top);
    // Never lower than its type, which an exact height would cut. Rounded down, so that the
    // lines of a paragraph run ahead of their rows rather than behind them: the space before
    // the next paragraph takes up what they ran ahead, where a row left behind would need a
    // box of its own.
    const int height =
        std::max(int(std::floor((bottom - top) * ScaleY * twipsY_ + 1e-6)), fontTwips);
    RowLine row = RowParagraph(texts, height);
    const bool started = !open.Text.isEmpty() || !paragraphs.isEmpty();
    if (!open.Text.isEmpty() && row.Head == open.Head && std::abs(height - open.Height) <= 1 &&
        std::abs(rowTop - end) <= kRowSlack) {
      open.Text += "\\line" + row.Text;
      end += open.Height;
      continue;
    }
    closeParagraph();
    // A row that would start above the end of the one before starts another box.
    if (started && rowTop < end - kRowSlack) {
      boxes.emplace_back(boxTop, end, right, std::move(paragraphs));
      paragraphs.clear();
    }
    if (paragraphs.isEmpty()) boxTop = end = rowTop;
    openSpace = std::max(rowTop - end, 0);
    end = std::max(rowTop, end) + row.Height;
    open = std::move(row);
  }
  closeParagraph();
  if (!paragraphs.isEmpty()) boxes.emplace_back(boxTop, end, right, std::move(paragraphs));
  // Readers pay more for every shape of a document the more shapes it has (a thousand pages of
  // text boxes took twice the time of their text alone). Where the page's first box stands on
  // the paper's text area, on a page that starts on the paper of the one before, its rows are
  // the page's own paragraphs: an empty line of exact height reaches down to its top and
  // carries the page break and the page's shapes, which keeps them on their page. What the
  // page holds in frames of its own keeps the box, whose place no paragraph before it moves.
  const bool samePaper = !pageWritten_ || written_ == paper_;
  const int spacer = boxes.empty() ? 0 : std::get<0>(boxes.front()) - paper_.Top;
  const bool flow = ExportFileType == 1 && paper_.Known && samePaper && frames.isEmpty() &&
                    !boxes.empty() && spacer > 0 &&
                    std::get<1>(boxes.front()) + kTailTwips <= paper_.Height - paper_.Bottom;
  if (!flow) {
    StartPage();
    body_ += "\\fs1\r\n" + frames;
    for (const auto& [top, bottom, right, text] : boxes) body_ += TextBox(top, bottom, right, text);
    body_ += drawings;
    flowWritten_ = false;
    return;
  }
  if (!pageWritten_) StartPage();
  written_ = paper_;
  // The paragraph that holds the shapes of a page written in the other form ends on its page.
  if (pageWritten_ && !flowWritten_) body_ += "\\par\r\n";
  body_ += QByteArray("\\pard\\plain") + (pageWritten_ ? "\\pagebb" : "") + "\\sb0\\sa0\\sl-" +
           jqRtfNumber(spacer) + "\\slmult0\\fs2 ";
  for (size_t i = 1; i < boxes.size(); ++i) {
    const auto& [top, bottom, right, text] = boxes[i];
    body_ += TextBox(top, bottom, right, text);
  }
  body_ += drawings + "\\par\r\n" + std::get<3>(boxes.front());
  // The paragraph the next page or the document's end adds stays within the paper.
  body_ += "\\pard\\plain\\sb0\\sa0\\sl-" + jqRtfNumber(kTailTwips) + "\\slmult0\\fs2 ";
  flowWritten_ = true;
}

void TjqRTF_rsExport::OnEndPage() {
  if (!tables_) return;
  if (ExportFileType == 0 || ExportFileType == 1) {
    if (ExportFileType == 0 && !WriteTable()) {
      // Laid as layers: the turned captions as their pictures, as that layout has them.
      DrawTurned();
      for (const auto& [item, name, box, object] : turned_) {
        if (object < 0) continue;
        item->Text = QLatin1String(kMImg) + QString::number(object);
        item->Alignment = 0;
        item->FontName.clear();
        item->FontSize = 10;
        item->FontColor = 0;
        item->FontStyle = 0;
        placeholders_.insert(item);
        lines_.erase(item);
        multiLine_.erase(item);
      }
      WriteLayers();
    } else if (ExportFileType == 1) {
      WriteLayers();
    }
    pageWritten_ = true;
  }
  turned_.clear();
  held_.clear();
  objects_.clear();
  placeholders_.clear();
}

void TjqRTF_rsExport::ReleaseDocument() {
  TjqExportFilter::ReleaseDocument();
  body_.Clear();
}

void TjqRTF_rsExport::OnEndDoc() {
  if (!tables_) return;
  body_ += "\\par}";
  const QByteArray tables = tables_->FontTable() + tables_->ColorTable();
  if (OutputStream) {
    OutputStream->WriteBuffer(tables.constData(), tables.size());
    body_.WriteTo(*OutputStream);
  }
  body_.Clear();
  tables_.reset();
  objects_.clear();
  drawnTurned_.clear();
  turnedTexts_.clear();
}

}  // namespace quarnel
