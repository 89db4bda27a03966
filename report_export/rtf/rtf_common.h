#pragma once
// What the three RTF exports share: the numbered font and colour tables with their 254-character
// lines, twips rounding, upper-case hexadecimal, the bitmap of a picture or a drawn view, and the
// one-record Windows metafile that carries a bitmap (the form word processors read as
// \wmetafile8 pictures).
//
// Every font name goes through RtfEscapeText and every text through jqRtfText, so the documents
// start with "{\rtf1\ansi\ansicpg1251" and rely on the reader's default \uc1.
#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/rect.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

class TGraphic;
class TStream;
class TjqPictureView;
class TjqView;
struct TjqPreparedPageRec;

// A picture or setting an RTF export cannot write (a damaged bitmap, a bad scale).
QUARNEL_EXCEPTION(ERtfExportError, Exception);

extern const QByteArray kRtfHead;  // "{\rtf1\ansi\ansicpg1251"
// The bytes of a placeable metafile's head, before the metafile proper.
inline constexpr int kRtfPlaceableHead = 22;

// round(value), halves to even, as an integer of the document.
int jqRtfRound(double value);
// A number as the decimal digits of a control word's parameter or a field of the document.
inline QByteArray jqRtfNumber(qint64 value) { return QByteArray::number(value); }
// The same appended without a byte array of its own: a long list's lines write dozens.
inline void jqRtfAppendNumber(std::string& out, qint64 value) {
  char digits[24];
  out.append(digits, size_t(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}
// A control word, its length known here.
template <std::size_t N>
void jqRtfPut(std::string& out, const char (&word)[N]) {
  out.append(word, N - 1);
}
inline void jqRtfPut(std::string& out, QByteArrayView bytes) {
  out.append(bytes.data(), size_t(bytes.size()));
}

// Numbers as upper-case hexadecimal, lowest byte first: 8 digits and 4 digits.
QByteArray jqRtfHexLE32(quint32 value);
QByteArray jqRtfHexLE16(quint16 value);
// Bytes as upper-case hexadecimal, 64 bytes a line, CR LF after each full line; a shorter last
// line gets CR LF only with crlfAfterLast.
void jqRtfAppendHexLines(QByteArray& out, const char* data, qsizetype size, bool crlfAfterLast);

// The paper of a prepared page as a document section has it: sizes and margins in twips, and
// where the page's printable area lies in page pixels. The margins are those the page prints
// with; a page laid out over the whole sheet (not within margins) is printed shrunk into them,
// so its printable area is the whole sheet.
// Without a prepared page the paper is not known: the margins of 600 twips and nothing else.
struct TjqRtfPaper {
  bool Known = false;
  int Width = 0, Height = 0;
  int Left = 600, Right = 600, Top = 600, Bottom = 600;
  bool Landscape = false;
  int AreaLeft = 0, AreaTop = 0;      // page pixels
  int AreaWidth = 0, AreaHeight = 0;  // page pixels
  // Twips per page pixel across and down: the page's pixels spread over the whole sheet, so
  // that what stands inside the page stands inside the paper. 0 when the paper is not known.
  double PixelTwipsX = 0, PixelTwipsY = 0;

  int TextWidth() const { return std::max(Width - Left - Right, 1); }
  // "\paperwW\paperhH\marglL\margrR\margtT\margbB", with "\landscape" behind for a
  // landscape page; only the margins when the paper is not known.
  QByteArray Words() const;
  // The same as a section's own paper: "\sectd\sbkpage\pgwsxnW\pghsxnH" and the margins,
  // "\lndscpsxn" for a landscape page. A report's pages may each have their own paper, and a
  // section is the unit of paper a document has.
  QByteArray SectionWords() const;
  bool operator==(const TjqRtfPaper&) const = default;
};
// The room (twips) a page's table rows leave above the paper's bottom margin, where they stand
// as the page has them: readers round each row's height, and the one-twip paragraph after the
// table must fit on the sheet too, or the page's end goes onto another.
inline constexpr int kRtfFootRoom = 30;
// Twips per pixel of a rich text's own document, which lays its lines at 96 pixels an inch.
inline constexpr double kRichTwips = 15.0;
// Twips per page pixel (18 pixels to 5 mm).
inline constexpr double kRtfPixelTwips = 1440.0 / 25.4 * 5.0 / 18.0;
TjqRtfPaper jqRtfPaperOf(const TjqPreparedPageRec& page);
// The page's sheet in 0.1 mm, upright: its own size, or that of its standard paper where the
// page names one without a size.
void jqRtfSheetSize(const TjqPreparedPageRec& page, qint32& width, qint32& height);
// The paper of the current report's first prepared page.
TjqRtfPaper jqRtfReportPaper();
// The paper of the current report's prepared page index (not known past its pages).
TjqRtfPaper jqRtfPagePaper(int index);
// Where the next page starts: after a page break, or, when its paper differs from the page
// before, in a section of its own on its paper. The first page (none before) opens the first
// section with its paper. paragraph opens the section break's two small paragraphs.
QByteArray jqRtfPageStart(const TjqRtfPaper* before, const TjqRtfPaper& page,
                          const QByteArray& pageBreak,
                          const QByteArray& paragraph = QByteArrayLiteral("\\pard\\plain\\fs2"));

// The font and colour tables of one document. Fonts are numbered from 0 and colours from 1 in
// order of first use (colour 0 is the reader's automatic colour).
class TjqRtfTables final {
 public:
  explicit TjqRtfTables(Qt::CaseSensitivity fontCase) : fontCase_(fontCase) {}

  int FontNumber(const QString& name);
  // System colours are resolved first; the stored value is the RGB colour.
  int ColorNumber(TColor color);
  int FontCount() const { return int(fonts_.size()); }
  int ColorCount() const { return int(colors_.size()); }
  const QStringList& Fonts() const { return fonts_; }

  // "{\fonttbl{\f0 Arial}...}" and "{\colortbl;\red0\green0\blue0;...}", each broken into lines
  // of at most 254 characters before an entry that would pass them, and ended by CR LF.
  QByteArray FontTable() const;
  QByteArray ColorTable() const;

  // The colour entry "\redR\greenG\blueB;" of an RGB value.
  static QByteArray ColorEntry(quint32 rgb);

 private:
  Qt::CaseSensitivity fontCase_;
  QStringList fonts_;
  std::vector<quint32> colors_;
};

// The body of a document whose font and colour tables, which come before it, are complete only
// at its end. What is appended waits in memory up to 256 KiB, past that in an unnamed file
// beside the target (the system's temporary folder may live in memory), so a document of any
// length costs the same memory; WriteTo puts it behind the tables, from that file into the
// target's by the system where it can. A write of it the system refuses raises EWriteError
// "Cannot write file "target". reason", as a refused write of the target does.
class TjqRtfBody final {
 public:
  TjqRtfBody();
  ~TjqRtfBody();
  // Starts empty, spilling beside target (the system's temporary folder for an empty name).
  void Start(const QString& target);
  TjqRtfBody& operator+=(const QByteArray& bytes);
  void Append(const char* data, qsizetype size);
  // Everything appended so far into out; the body is empty again.
  void WriteTo(TStream& out);
  void Clear();

 private:
  void Spill();
  [[noreturn]] void Fail(const QString& reason) const;

  QByteArray pending_;
  QString target_;
  QString folder_;
  int file_ = -1;       // the unnamed file, once the body went past memory
  qint64 spilled_ = 0;  // bytes in it
};

// Appends the entries to start, writing the running text as a line (with CR LF) whenever the
// next entry would make it longer than 254 characters; answers the lines and the rest, to which
// the caller appends the closing brace.
QByteArray jqRtfWrapEntries(QByteArray running, const std::vector<QByteArray>& entries,
                            QByteArray& rest);

// A graphic as a BMP file with its pixel size. Bitmaps keep their own BMP bytes; other graphics
// are drawn onto a 24-bit bitmap. A graphic of 65,536 pixels or more in a direction is scaled
// down to fit the 16-bit sizes of the metafile, keeping its aspect.
struct TjqRtfBitmap {
  QByteArray Bmp;
  int Width = 0;
  int Height = 0;
};
TjqRtfBitmap jqRtfBitmapOf(const TGraphic& graphic);
// Where a picture object paints its graphic inside its own box (0, 0, width, height): stretched,
// kept in its aspect, centred or at its own size, as the page draws it, and never past the box.
TRect jqRtfPictureTarget(TjqPictureView& view);
// Pixels of a drawn view's picture to a page pixel, across the page and down it.
struct TjqRtfResolution {
  int X = 1, Y = 1;
  bool Fine() const { return X > 1 || Y > 1; }
  bool operator==(const TjqRtfResolution&) const = default;
};
// The view's picture (see-through where it paints nothing) for width x height page pixels at
// the resolution given; a null image where it paints nothing.
QImage jqRtfDrawViewPicture(TjqView& view, int width, int height, TjqRtfResolution resolution);
// The view drawn at the origin onto a white 24-bit bitmap of its size (at least 1 x 1), at
// the resolution given.
QImage jqRtfDrawnViewImage(TjqView& view, TjqRtfResolution resolution = {});
TjqRtfBitmap jqRtfDrawnView(TjqView& view);
// The resolution a view's picture is drawn at: finer for barcodes, whose modules must keep
// their widths in every reader.
TjqRtfResolution jqRtfDrawingResolution(const TjqView& view);
// Cuts off the blank (white or clear) end of a picture drawn at the resolution given along its
// coarser way (the columns at its right or the rows at its bottom), in whole page pixels and
// leaving one at least; answers the page pixels the picture keeps.
QSize jqRtfTrimBlank(QImage& image, TjqRtfResolution resolution);

// The metafile that draws the bitmap of a BMP file at its own size as RTF hexadecimal text: one
// line (ended by CR LF) with the head and set-up records, the DIB as 64-byte lines, then the
// end record "030000000000". Raises ERtfExportError for bytes that are no BMP file.
QByteArray jqRtfBitmapMetafileHex(const QByteArray& bmp, int width, int height, bool crlfAfterLast);
// The same metafile as bytes behind a 22-byte placeable head.
QByteArray jqRtfPlaceableMetafile(const QByteArray& bmp, int width, int height);
// A picture with see-through parts as an RTF picture group of PNG data shown at the size
// given in twips: a metafile's bitmap has no transparency, and would hide what lies under it.
QByteArray jqRtfPngPicture(const QImage& image, int widthTwips, int heightTwips);
// The same of PNG bytes of width x height pixels.
QByteArray jqRtfPngPicture(const QByteArray& png, int width, int height, int widthTwips,
                           int heightTwips);
QByteArray jqRtfPngBytes(const QImage& image);
// A picture group as a picture shape laid on the sheet behind the text, wrapping nothing: left,
// top, right and bottom in twips from the paper's corner, z its place among the document's
// shapes. belowParagraph: top and bottom count from the top of the paragraph that holds it.
QByteArray jqRtfPictureBehindText(const QByteArray& picture, int left, int top, int right,
                                  int bottom, int z, bool belowParagraph = false);

// "\i", "\b", "\ul", "\strike" for the stored style bits (1 italic, 2 bold, 4 underline,
// 8 strike-out), in that order; nothing switches a style off.
QByteArray jqRtfStyleWords(int storedStyle);
// The text flow of a table cell: "\cltxbtlr" (upwards) for a memo's vertical text, whose cell is
// as narrow as its lines are high and would break it into letters, else nothing: across is the
// default, and readers pay for every cell that names it, as for any default a cell repeats.
QByteArray jqRtfCellTextFlow(int alignment);

// The width in twips that readers give a text in a face, style (stored bits) and size in points,
// with a little to spare for the differences between their text layout and ours; 0 for no text.
int jqRtfTextTwips(const QString& face, int storedStyle, int points, const QString& text);
// The height in twips that readers give a line of a face, style (stored bits) and size in
// points at single spacing: its ascent and descent.
int jqRtfLineTwips(const QString& face, int storedStyle, int points);
// Texts side by side in one table cell, each at a tab stop where its own cell would put it: the
// shared cell's text starts at start (twips), and a text whose own cell spans left to right
// stood gap inside its edges, left-aligned, right-aligned or centred. Texts of one format are
// one run. Its words are made in a byte array or a standard string (Bytes), whichever the
// writer builds its rows in.
struct TjqRtfTabAlign {
  enum Align { Left, Right, Centre };
};
template <class Bytes>
class TjqRtfTabbedTextOf : public TjqRtfTabAlign {
 public:
  TjqRtfTabbedTextOf(int start, int gap) : start_(start), gap_(gap) {}
  // Empty again for a cell starting at start, keeping the room its words took.
  void Restart(int start, int gap);
  // run opens the text's group with its format; text is the text in RTF words.
  void Add(int left, int right, Align align, QByteArrayView run, QByteArrayView text);
  const Bytes& Stops() const { return stops_; }
  // The runs, the last one's group left open.
  const Bytes& Text() const { return text_; }

 private:
  int start_, gap_, lastStop_ = 0;
  Bytes stops_, text_, run_;
};
extern template class TjqRtfTabbedTextOf<QByteArray>;
extern template class TjqRtfTabbedTextOf<std::string>;
using TjqRtfTabbedText = TjqRtfTabbedTextOf<QByteArray>;

// "\i0", "\b0", "\ul0", "\strike0": the styles of the bits given switched off.
QByteArray jqRtfStyleOffWords(int storedStyle);

// Text for a document: RtfEscapeText of the text with line breaks (CR LF, CR or LF) as
// lineBreak, except that a character of code page 1251 is its byte alone ("\'cf"), which the
// document's \ansicpg1251 gives its meaning.
QByteArray jqRtfText(const QString& text, const QByteArray& lineBreak = QByteArrayLiteral(" "));
// The same appended to out.
void jqRtfAppendText(QByteArray& out, const QString& text,
                     const QByteArray& lineBreak = QByteArrayLiteral(" "));
void jqRtfAppendText(std::string& out, const QString& text,
                     const QByteArray& lineBreak = QByteArrayLiteral(" "));

// The body of a rich-text object's RTF document for a table cell: the header (font table,
// colour table, style sheet) dropped after its fonts and colours were numbered in tables, every
// font and colour reference renumbered to those numbers (whole control words, each place once),
// every \pard removed and the document's closing brace and last paragraph end cut. Tab stops
// past widthTwips (the object's width; 0 for none) stand at it.
QByteArray jqRtfRichCellBody(const QByteArray& rtf, TjqRtfTables& tables, int widthTwips = 0);

}  // namespace quarnel
