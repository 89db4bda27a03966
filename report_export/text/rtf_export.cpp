#include "report_export/text/rtf_export.h"

#include <QCheckBox>
#include <QLineEdit>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>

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
// The height of a line of text in ems in the faces readers take for the usual ones.
constexpr double kLineHeightEm = 1.15;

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
  lastFaceNumber_ = lastColorNumber_ = -1;
  cellWordsKnown_ = false;
  lastRowKey_.clear();
  pictures_.clear();
  paragraph_.clear();
  body_.Start(ExportFileName);
  pageIndex_ = 0;
  WriteRaw(OutputStream, kRtfHead + "\r\n" + jqRtfReportPaper().Words() + "\r\n");
}

void TjqRTFExport::OnBeginPage() {
  TjqTextExport::OnBeginPage();
  paper_ = jqRtfPagePaper(pageIndex_++);
  // Positions keep their scale unless the page's printable width would pass the paper's text
  // width: then all of them shrink alike, so nothing lands beyond the paper.
  const double areaTwips = TwipsF(paper_.AreaWidth);
  fit_ = paper_.Known && areaTwips > paper_.TextWidth() ? paper_.TextWidth() / areaTwips : 1.0;
}

double TjqRTFExport::TwipsF(double v) const { return v / (kDefaultScaleX / ScaleX) * 20; }

int TjqRTFExport::Position(double v) const {
  const int twips = jqRtfRound(TwipsF(v - paper_.AreaLeft) * fit_);
  return paper_.Known ? std::clamp(twips, 0, paper_.TextWidth()) : std::max(twips, 0);
}

void TjqRTFExport::OnData(int x, int y, TjqView* view) {
  if (AddRichText(x, y, view) || !ExportBitmaps) return;
  auto* pictureView = dynamic_cast<TjqPictureView*>(view);
  if (!pictureView) return;
  const TGraphic* graphic = pictureView->Picture().Graphic();
  if (!graphic || graphic->Empty()) return;
  TjqRtfBitmap bitmap = jqRtfBitmapOf(*graphic);
  // Where the object paints its graphic: stretched, kept in aspect, centred or at its own size,
  // inside the object's box.
  const TRect target = jqRtfPictureTarget(*pictureView);
  if (target.Width() <= 0 || target.Height() <= 0) return;
  pictures_.push_back({x + target.Left, y + target.Top, target.Width(), target.Height(),
                       bitmap.Width, bitmap.Height, std::move(bitmap.Bmp),
                       std::max(0, int(std::floor((y + target.Top) / (kTextLinePixels / ScaleY))))});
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

// The width in twips that readers give an item's text in its font, with a little to spare for
// the differences between their text layout and ours.
int TextTwips(const TjqTextRec& item, const QString& text) {
  return jqRtfTextTwips(item.FontName, item.FontStyle, item.FontSize, text);
}

}  // namespace

void TjqRTFExport::OnEndPage() {
  if (!tables_) return;
  // Between tables the break needs a paragraph of its own: a bare one would fall into the
  // first cell of the next page's table, where readers drop it.
  const QByteArray pageBreak =
      !PageBreaks ? QByteArray() : QByteArray(ConvertToTable ? "\\page\\par\r\n" : "\\page\r\n");
  body_ += jqRtfPageStart(pageWritten_ ? &written_ : nullptr, paper_, pageBreak);
  written_ = paper_;
  // A picture stays beside the line it stood beside.
  for (const int inserted : SeparateRotatedTexts())
    for (PictureStream& picture : pictures_)
      if (picture.Line >= inserted) ++picture.Line;
  const int last = LastUsedLine();
  tableLeft_ = INT_MAX;
  tableRight_ = 0;
  cells_.clear();
  nextCell_ = 0;
  for (int line = 0; line <= last; ++line)
    if (const TjqTextRec* first = TextChains[size_t(line)].get()) {
      const int start = Position(ItemStart(*first));
      tableLeft_ = std::min(tableLeft_, start);
      if (ConvertToTable) tableRight_ = std::max(tableRight_, RowRight(*first, start));
    }
  // Each picture stands beside the text line of its top: it is placed from the paragraph of the
  // last line written at or above it (the first one for a picture above every line), so it
  // keeps its row however the lines above come out in the reader.
  std::stable_sort(pictures_.begin(), pictures_.end(),
                   [](const PictureStream& a, const PictureStream& b) { return a.Line < b.Line; });
  std::vector<int> written;
  for (int line = 0; line <= last; ++line)
    if (TextChains[size_t(line)] || !KillEmptyLines) written.push_back(line);
  // A page whose lines at their type's height would not fit on its paper (a list's rows drawn
  // closer than their type) keeps each text to its box, where the page clips it; else it would
  // run onto another sheet. A page with room keeps its type's lines.
  clipLines_ = false;
  squeeze_ = 1.0;
  if (paper_.Known) {
    // An empty line, and the paragraph a table's page opens with, in the document's type.
    const int plain = int(std::ceil(12 * 20 * kLineHeightEm));
    const int room = paper_.Height - paper_.Top - paper_.Bottom;
    int fixed = ConvertToTable ? plain : 0, total = 0;
    for (const int line : written) {
      if (TextChains[size_t(line)])
        total += LineTwips(TextChains[size_t(line)].get(), false);
      else
        fixed += plain;
    }
    clipLines_ = fixed + total > room;
    // Lines kept to their boxes can still need more than the paper has, where the page's texts
    // stand closer than the text grid (the lines of a memo in a box lower than them take every
    // grid line): then all of them are drawn closer alike, as the page has them.
    if (clipLines_) {
      int clipped = 0;
      for (const int line : written)
        if (TextChains[size_t(line)]) clipped += LineTwips(TextChains[size_t(line)].get(), true);
      // A twip a line for the reader's rounding.
      const int left = room - fixed - int(written.size());
      if (clipped > left && left > 0) squeeze_ = double(left) / clipped;
    }
  }
  auto picture = pictures_.begin();
  for (size_t i = 0; i < written.size(); ++i) {
    const int until = i + 1 < written.size() ? written[i + 1] : INT_MAX;
    for (; picture != pictures_.end() && picture->Line < until; ++picture)
      WritePicture(*picture, written[i]);
    WriteTextLine(TextChains[size_t(written[i])].get());
  }
  for (; picture != pictures_.end(); ++picture) WritePicture(*picture, picture->Line);
  EndParagraph();
  if (ConvertToTable) body_ += "\\pard\r\n";
  pageWritten_ = true;
  pictures_.clear();
}

void TjqRTFExport::EndParagraph() {
  if (paragraph_.empty()) return;
  body_ += "\\par\r\n";
  paragraph_.clear();
}

// Each cell reaches to the start of the next item, a right-aligned one to its own right edge,
// and is never narrower than its gaps or than its text on one line: a figure must not wrap.
// Where the next item starts well right of that, an empty cell reaches to it. Every position
// is found once: the line's writing takes the edges up from cells_.
int TjqRTFExport::RowRight(const TjqTextRec& first, int start) {
  int edge = start;
  for (const TjqTextRec* item = &first; item; item = item->Next.get()) {
    const TjqTextRec* next = item->Next.get();
    const int nextStart = next ? Position(ItemStart(*next)) : 0;
    int cellRight = next ? nextStart : Position(item->DrawRect.Right);
    if (RightAligned(*item)) cellRight = std::min(cellRight, std::max(Position(item->X), edge));
    CellEdges cell;
    cell.Right =
        std::max(cellRight, edge + std::max(kMinCellTwips, TextTwips(*item, item->Text) + 2 * 108));
    edge = cell.Right;
    if (next && nextStart >= edge + kMinCellTwips) edge = cell.Gap = nextStart;
    cells_.push_back(cell);
  }
  return edge;
}

void TjqRTFExport::WriteTextLine(TjqTextRec* first) {
  if (!first) {
    EndParagraph();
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
  // Each line exactly as high as the page's text line, or as its largest text needs: left to
  // themselves readers make a line as high as the tallest glyph in it, the tab characters
  // and paragraph marks in the document's default size included, and a page's lines then run
  // over onto a second sheet.
  const int height = LineTwips(first, clipLines_);
  // The line is made in buffers kept from line to line: appending the many small pieces to byte
  // arrays cost more than the rest of the line's writing.
  std::string& prefix = prefix_;
  std::string& line = line_;
  prefix.clear();
  line.clear();
  // Table mode: the line's cells, laid with the page for the rows' common right edge.
  const CellEdges* cells = nullptr;
  if (ConvertToTable) {
    size_t count = 0;
    for (const TjqTextRec* item = first; item; item = item->Next.get()) ++count;
    if (cells_.size() - nextCell_ < count) {
      cells_.resize(nextCell_);
      RowRight(*first, start);
    }
    cells = cells_.data() + nextCell_;
    nextCell_ += count;
    // The rows of a list have one height and the same cells one after another: their words
    // are made once.
    rowKey_.assign({height, rowLeft, indented ? start : INT_MIN, tableRight_});
    for (size_t k = 0; k < count; ++k) {
      rowKey_.push_back(cells[k].Right);
      rowKey_.push_back(cells[k].Gap);
    }
    if (rowKey_ != lastRowKey_) {
      rowWords_.clear();
      jqRtfPut(rowWords_, "\\trowd \\trgaph108\\trrh-");
      jqRtfAppendNumber(rowWords_, height);
      jqRtfPut(rowWords_, "\\trleft");
      jqRtfAppendNumber(rowWords_, rowLeft);
      if (indented) {
        jqRtfPut(rowWords_, "\\cellx");
        jqRtfAppendNumber(rowWords_, start);
      }
      int edge = start;
      for (size_t k = 0; k < count; ++k) {
        edge = cells[k].Right;
        jqRtfPut(rowWords_, "\\cellx");
        jqRtfAppendNumber(rowWords_, edge);
        if (cells[k].Gap) {
          edge = cells[k].Gap;
          jqRtfPut(rowWords_, "\\cellx");
          jqRtfAppendNumber(rowWords_, edge);
        }
      }
      // Every row of a page ends where its widest does: a reader lays consecutive rows as one
      // table and stretched a narrower row to the table's width, its texts far right of their
      // columns and off the paper.
      if (edge < tableRight_) {
        jqRtfPut(rowWords_, "\\cellx");
        jqRtfAppendNumber(rowWords_, tableRight_);
      }
      jqRtfPut(rowWords_, " \\pard \\intbl ");
      lastRowKey_.swap(rowKey_);
    }
    prefix = rowWords_;
    if (indented) jqRtfPut(line, "{}\\cell ");
  } else {
    jqRtfPut(prefix, "\\pard\\sl-");
    jqRtfAppendNumber(prefix, height);
    jqRtfPut(prefix, "\\slmult0");
  }
  // The font of the item before, read where it stands rather than copied for every item.
  static const QString kNoFont;
  const QString* fontName = &kNoFont;
  int size = -1, style = -1;
  qint64 color = -1;
  // Table mode: the right edge of the last cell so far.
  int edge = start;
  // Tab mode: where the text before ends, and how far the stops are moved on so far.
  int textEnd = INT_MIN, moved = 0;
  for (TjqTextRec* item = first; item; item = item->Next.get()) {
    const bool right = RightAligned(*item);
    if (!ConvertToTable) {
      // A text's width moves only the texts after it, and a right-aligned text itself after
      // another: the line's last text, left-aligned or alone, is not measured.
      const bool measured = item->Next || (right && textEnd != INT_MIN);
      const int width = measured ? TextTwips(*item, item->Text) : 0;
      int stop = Position(item->X) + moved;
      // A text that would run into the one before (a figure wider in the reader than its room)
      // moves on, with a space between them, and the texts after it with it.
      const int begins = right ? stop - width : stop;
      if (textEnd != INT_MIN) {
        const int space = SpaceTwips(*item);
        if (begins < textEnd + space) {
          moved += textEnd + space - begins;
          stop += textEnd + space - begins;
        }
      }
      textEnd = right ? stop : stop + width;
      // A text at the margin needs no tab: a stop at 0 would send it on to the next stop.
      if (item != first || right || stop > 0) {
        if (right) jqRtfPut(prefix, "\\tqr");
        jqRtfPut(prefix, "\\tx");
        jqRtfAppendNumber(prefix, stop);
        jqRtfPut(line, "\\tab");
      }
    }
    if ((quint32(ColorToRGB(item->FontColor)) & 0xFFFFFF) == 0xFFFFFF) item->FontColor = clBlack;
    const bool all = ConvertToTable;
    // A cell's text opens its group and its alignment before the format words.
    if (ConvertToTable) {
      line += '{';
      if (right)
        jqRtfPut(line, "\\qr");
      else if ((item->Alignment & 3) == 2)
        jqRtfPut(line, "\\qc");
    }
    if (all) {
      line += CellFormatWords(*item);
    } else {
      if (item->FontName.compare(*fontName, Qt::CaseInsensitive) != 0) {
        jqRtfPut(line, "\\f");
        jqRtfAppendNumber(line, FontNumber(item->FontName));
      }
      if (item->FontSize != size) {
        jqRtfPut(line, "\\fs");
        jqRtfAppendNumber(line, 2 * item->FontSize);
      }
      if (item->FontStyle != style) {
        jqRtfPut(line, jqRtfStyleWords(item->FontStyle));
        // A style of the text before must not run on into this one (a struck-out price into
        // the figures after it).
        if (style > 0) jqRtfPut(line, jqRtfStyleOffWords(style & ~item->FontStyle));
      }
      if (item->FontColor != color) {
        jqRtfPut(line, "\\cf");
        jqRtfAppendNumber(line, ColorNumber(item->FontColor));
      }
    }
    line += ' ';
    jqRtfAppendText(line, item->Text);
    if (ConvertToTable) {
      const CellEdges& cell = *cells++;
      jqRtfPut(line, "}\\cell ");
      edge = cell.Right;
      // The room up to the next item, when a right-aligned text ends before it.
      if (cell.Gap) {
        edge = cell.Gap;
        jqRtfPut(line, "{}\\cell ");
      }
    }
    fontName = &item->FontName;
    size = item->FontSize;
    style = item->FontStyle;
    color = item->FontColor;
  }
  if (ConvertToTable) {
    // The cell that reaches to the page's widest row.
    if (edge < tableRight_) jqRtfPut(line, "{}\\cell ");
    prefix += line;
    jqRtfPut(prefix, "\\pard \\intbl \\row\r\n");
    body_.Append(prefix.data(), qsizetype(prefix.size()));
  } else if (prefix == paragraph_) {
    // Lines of the same height and stops are the lines of one paragraph: readers take many
    // times longer over a paragraph a line.
    line.insert(0, "\\line\r\n{");
    line += '}';
    body_.Append(line.data(), qsizetype(line.size()));
  } else {
    EndParagraph();
    paragraph_ = prefix;
    prefix += '{';
    prefix += line;
    prefix += '}';
    body_.Append(prefix.data(), qsizetype(prefix.size()));
  }
}

const std::string& TjqRTFExport::CellFormatWords(const TjqTextRec& item) {
  if (!cellWordsKnown_ || item.FontSize != cellSize_ || item.FontStyle != cellStyle_ ||
      item.FontColor != cellColor_ ||
      !(item.FontName.isSharedWith(cellFace_) || item.FontName == cellFace_)) {
    cellWords_.clear();
    jqRtfPut(cellWords_, "\\f");
    jqRtfAppendNumber(cellWords_, FontNumber(item.FontName));
    jqRtfPut(cellWords_, "\\fs");
    jqRtfAppendNumber(cellWords_, 2 * item.FontSize);
    jqRtfPut(cellWords_, jqRtfStyleWords(item.FontStyle));
    jqRtfPut(cellWords_, "\\cf");
    jqRtfAppendNumber(cellWords_, ColorNumber(item.FontColor));
    cellFace_ = item.FontName;
    cellSize_ = item.FontSize;
    cellStyle_ = item.FontStyle;
    cellColor_ = item.FontColor;
    cellWordsKnown_ = true;
  }
  return cellWords_;
}

int TjqRTFExport::FontNumber(const QString& name) {
  // The same text shared is the same face; any other is looked up, as the table compares.
  if (lastFaceNumber_ < 0 || !name.isSharedWith(lastFace_)) {
    lastFaceNumber_ = tables_->FontNumber(name);
    lastFace_ = name;
  }
  return lastFaceNumber_;
}

int TjqRTFExport::ColorNumber(TColor color) {
  if (lastColorNumber_ < 0 || color != lastColor_) {
    lastColorNumber_ = tables_->ColorNumber(color);
    lastColor_ = color;
  }
  return lastColorNumber_;
}

int TjqRTFExport::LineTwips(const TjqTextRec* first, bool clip) const {
  const int grid = jqRtfRound(kTextLinePixels / ScaleY * 20 / kDefaultScaleX);
  if (!clip) {
    int largest = 0;
    for (const TjqTextRec* item = first; item; item = item->Next.get())
      largest = std::max(largest, item->FontSize);
    return std::max(grid, int(std::ceil(largest * 20 * kLineHeightEm)));
  }
  int needed = 0;
  for (const TjqTextRec* item = first; item; item = item->Next.get()) {
    int need = int(std::ceil(item->FontSize * 20 * kLineHeightEm));
    // The draw rectangle reaches a pixel below the object, where its frame's last line falls.
    if (need > grid && !(item->Alignment & jqtaVertical))
      need = std::min(need, jqRtfRound((item->DrawRect.Height() - 1) * 20 / kDefaultScaleX));
    needed = std::max(needed, need);
  }
  const int height = std::max(grid, needed);
  return squeeze_ < 1.0 ? std::max(1, int(height * squeeze_)) : height;
}

int TjqRTFExport::SpaceTwips(const TjqTextRec& item) {
  if (item.FontSize != spaceSize_ || item.FontStyle != spaceStyle_ ||
      item.FontName != spaceFace_) {
    spaceFace_ = item.FontName;
    spaceStyle_ = item.FontStyle;
    spaceSize_ = item.FontSize;
    spaceTwips_ = TextTwips(item, QStringLiteral(" ")) - 20;
  }
  return spaceTwips_;
}

void TjqRTFExport::WritePicture(const PictureStream& picture, int line) {
  // The picture is placed from the paragraph after it, which must be its text line's own.
  EndParagraph();
  int width = jqRtfRound(20 * picture.Width * fit_);
  int x = Position(picture.X);
  if (paper_.Known) {
    width = std::min(width, paper_.TextWidth());
    x = std::min(x, paper_.TextWidth() - width);
  }
  // Below the top of the text line it is placed from, as far as the page has it there.
  const double lineTop = line * kTextLinePixels / ScaleY;
  const int below = std::max(0, jqRtfRound(20 * (picture.Y - lineTop) / 1.3));
  body_ += "\\pard\\phmrg\\posx" + QByteArray::number(x) + "\\pvpara\\posy" +
           QByteArray::number(below) + "\\absh" +
           QByteArray::number(jqRtfRound(20 * picture.Height * fit_)) +
           "\\absw" + QByteArray::number(width) + "{\\pict\\wmetafile8\\picw" +
           QByteArray::number(jqRtfRound(picture.Width * kPictureUnits)) + "\\pich" +
           QByteArray::number(jqRtfRound(picture.Height * kPictureUnits)) +
           " \\picbmp\\picbpp4\r\n";
  body_ += jqRtfBitmapMetafileHex(picture.Bmp, picture.GraphicWidth, picture.GraphicHeight, false);
  body_ += "}\\par\r\n";
}

void TjqRTFExport::ReleaseDocument() {
  TjqTextExport::ReleaseDocument();
  body_.Clear();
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
