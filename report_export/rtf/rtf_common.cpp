#include "report_export/rtf/rtf_common.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/files/prepared_pages.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "engine/model/printer.h"
#include "engine/model/scoped_value.h"
#include "engine/model/view.h"
#include "engine/views/picture_view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/richtext/rtf_escape.h"
#include "platform/rtl/codepages.h"
#include "platform/rtl/file_replacement.h"
#include "platform/rtl/streams.h"
#include "report_addins/barcode/barcode_view.h"
#include "report_export/matrix/page_spill.h"
#include "report_export/matrix/view_picture.h"

namespace quarnel {

namespace {

constexpr int kMaxTableLine = 254;
constexpr int kBmpFileHead = 14;
constexpr int kBmpMinimum = kBmpFileHead + 12;  // file head and the smallest information head
constexpr int kMaxMetafileSide = 65535;
// Pixels of a barcode's picture per page pixel across its bars: at one a module is about a
// pixel, which a reader printing at another resolution widens unevenly until the code no longer
// scans, and at two Code 128 no longer scanned from LibreOffice's PDF at 150 dpi. Three (about
// 290 dpi at the page's size) stays under the 300 dpi above which readers resample a picture
// when they print it: they then took a thousand pages of barcodes minutes longer, and left
// modules of uneven width.
constexpr int kBarcodeAcross = 3;
// Along the bars, where a bar is the same all its length, one as the page draws it: its text,
// drawn at the resolution across and shrunk, stays as legible as the preview shows it at its
// size. Readers pay for every pixel of a picture (decoded, kept and encoded again for print):
// with this and without the blank below the code's text, a thousand pages of invoices with two
// barcodes each have a third of the pixels they had at three both ways, and LibreOffice opened
// their table RTF in 20 s of its time instead of 32 (least of three runs at load 1-4).
constexpr int kBarcodeAlong = 1;
const char kUpperHex[] = "0123456789ABCDEF";

void AppendHexByte(QByteArray& out, uchar b) {
  out += kUpperHex[b >> 4];
  out += kUpperHex[b & 15];
}

// The DIB of a BMP file (everything behind its 14-byte file head), padded to whole 16-bit words
// because the metafile counts its records in words.
QByteArray DibOf(const QByteArray& bmp) {
  if (bmp.size() < kBmpMinimum || bmp[0] != 'B' || bmp[1] != 'M')
    throw ERtfExportError(
        QStringLiteral("The picture is not a BMP file (%1 bytes)").arg(bmp.size()));
  // The declared file size decides where the bitmap ends; a size beyond the data is damage.
  const quint32 declared = qFromLittleEndian<quint32>(bmp.constData() + 2);
  if (declared > quint32(bmp.size()))
    throw ERtfExportError(QStringLiteral("The BMP file of a picture is truncated: it declares %1 "
                                         "bytes and holds %2")
                              .arg(declared)
                              .arg(bmp.size()));
  const qsizetype end = declared >= quint32(kBmpMinimum) ? qsizetype(declared) : bmp.size();
  QByteArray dib = bmp.mid(kBmpFileHead, end - kBmpFileHead);
  if (dib.size() % 2) dib += '\0';
  return dib;
}

void CheckSide(int side) {
  if (side <= 0 || side > kMaxMetafileSide)
    throw ERtfExportError(
        QStringLiteral("A picture side of %1 pixels does not fit a metafile").arg(side));
}

// The index of the brace that closes the group opening at open, or -1.
qsizetype GroupEnd(const QByteArray& t, qsizetype open) {
  int depth = 0;
  for (qsizetype i = open; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '{') ++depth;
    if (c == '}' && --depth == 0) return i;
  }
  return -1;
}

// A face name of a font table entry, its \'hh escapes read as code page 1251.
QString FaceName(const QByteArray& text) {
  QByteArray bytes;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == '\'') {
      bytes += char(text.mid(i + 2, 2).toInt(nullptr, 16));
      i += 3;
    } else if (text[i] == '\\' && i + 1 < text.size()) {
      bytes += text[++i];
    } else {
      bytes += text[i];
    }
  }
  return DecodeCodePage(TCodePage::Cp1251, bytes).trimmed();
}

int Number(const QByteArray& text, const char* word) {
  const qsizetype p = text.indexOf(word);
  if (p < 0) return 0;
  qsizetype i = p + qsizetype(strlen(word));
  int v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
  return v;
}

}  // namespace

const QByteArray kRtfHead = QByteArrayLiteral("{\\rtf1\\ansi\\ansicpg1251");

int jqRtfRound(double value) {
  const double r = std::nearbyint(value);
  if (!(std::fabs(r) < 2147483647.0))
    throw ERtfExportError(QStringLiteral("A position or size is out of range: %1").arg(value));
  return int(r);
}

QByteArray jqRtfHexLE32(quint32 value) {
  QByteArray out;
  for (int i = 0; i < 4; ++i) AppendHexByte(out, uchar(value >> (8 * i)));
  return out;
}

QByteArray jqRtfHexLE16(quint16 value) {
  QByteArray out;
  AppendHexByte(out, uchar(value));
  AppendHexByte(out, uchar(value >> 8));
  return out;
}

void jqRtfAppendHexLines(QByteArray& out, const char* data, qsizetype size, bool crlfAfterLast) {
  constexpr qsizetype kLine = 64;
  // Written into room made once: a picture is tens of kilobytes, appended a character at a
  // time it cost more than the rest of a page.
  const bool lastLine = size % kLine != 0 && crlfAfterLast;
  const qsizetype start = out.size();
  out.resize(start + size * 2 + (size / kLine + (lastLine ? 1 : 0)) * 2);
  char* p = out.data() + start;
  for (qsizetype i = 0; i < size; ++i) {
    const uchar b = uchar(data[i]);
    *p++ = kUpperHex[b >> 4];
    *p++ = kUpperHex[b & 15];
    if ((i + 1) % kLine == 0) {
      *p++ = '\r';
      *p++ = '\n';
    }
  }
  if (lastLine) {
    *p++ = '\r';
    *p++ = '\n';
  }
  Q_ASSERT(p == out.constData() + out.size());
}

QByteArray TjqRtfPaper::Words() const {
  QByteArray out;
  if (Known) out += "\\paperw" + QByteArray::number(Width) + "\\paperh" + QByteArray::number(Height);
  out += "\\margl" + QByteArray::number(Left) +
                   "\\margr" + QByteArray::number(Right) + "\\margt" + QByteArray::number(Top) +
                   "\\margb" + QByteArray::number(Bottom);
  if (Landscape) out += "\\landscape";
  return out;
}

QByteArray TjqRtfPaper::SectionWords() const {
  QByteArray out = "\\sectd\\sbkpage";
  if (Known)
    out += "\\pgwsxn" + QByteArray::number(Width) + "\\pghsxn" + QByteArray::number(Height);
  out += "\\marglsxn" + QByteArray::number(Left) + "\\margrsxn" + QByteArray::number(Right) +
         "\\margtsxn" + QByteArray::number(Top) + "\\margbsxn" + QByteArray::number(Bottom);
  if (Landscape) out += "\\lndscpsxn";
  return out;
}

QByteArray jqRtfPageStart(const TjqRtfPaper* before, const TjqRtfPaper& page,
                          const QByteArray& pageBreak, const QByteArray& paragraph) {
  if (!before) return page.SectionWords() + "\r\n";
  if (*before == page) return pageBreak;
  // The section break ends the paragraph it stands in: a paragraph of its own in the smallest
  // size, so that it does not join a table's last row. A section must start with a paragraph
  // (readers drop the paper of one that starts with a table): another such one.
  return paragraph + "\\sect" + page.SectionWords() + paragraph + "\\par\r\n";
}

void jqRtfSheetSize(const TjqPreparedPageRec& page, qint32& width, qint32& height) {
  width = page.PaperWidth;
  height = page.PaperHeight;
  if (width > 0 && height > 0) return;
  for (const TPaperInfo& info : jqPaperInfo) {
    if (info.Code == page.PaperSize && info.Width > 0 && info.Height > 0) {
      width = info.Width;
      height = info.Height;
      return;
    }
  }
}

TjqRtfPaper jqRtfPaperOf(const TjqPreparedPageRec& page) {
  TjqRtfPaper paper;
  const TjqPageGeometry& g = page.Geometry;
  const auto twips = [](double pixels) { return jqRtfRound(pixels * kRtfPixelTwips); };
  qint32 sheetWidth = 0, sheetHeight = 0;
  jqRtfSheetSize(page, sheetWidth, sheetHeight);
  qint32 w = g.PageWidth, h = g.PageHeight;
  if (w <= 0 || h <= 0) {
    // Paper sizes in 0.1 mm, given upright, at the pixels the engine lays a page out in: at
    // any other scale every position drifts towards the right edge.
    w = jqPaperToPixels(sheetWidth);
    h = jqPaperToPixels(sheetHeight);
  }
  // The page's orientation decides, whichever way its sizes were taken.
  if (w != h && (page.Orientation == 1) != (w > h)) std::swap(w, h);
  if (w <= 0 || h <= 0) return paper;
  paper.Known = true;
  paper.Landscape = w > h;
  // The sheet's own size where it is known (0.1 mm), turned as the page is.
  int pw = jqRtfRound(sheetWidth * 1440.0 / 254), ph = jqRtfRound(sheetHeight * 1440.0 / 254);
  if (pw <= 0 || ph <= 0) {
    pw = twips(w);
    ph = twips(h);
  }
  if ((pw > ph) != paper.Landscape) std::swap(pw, ph);
  paper.Width = pw;
  paper.Height = ph;
  paper.PixelTwipsX = double(pw) / w;
  paper.PixelTwipsY = double(ph) / h;
  // The printable edges as the page prints them, in page pixels. Within margins a margin of 0
  // is the printer's unprintable offset; a page over the whole sheet is shrunk into the margins
  // beside the offsets.
  const qint32 offsetRight = g.PrintWidth > 0 ? w - g.OffsetX - g.PrintWidth : g.OffsetX;
  const qint32 offsetBottom = g.PrintHeight > 0 ? h - g.OffsetY - g.PrintHeight : g.OffsetY;
  const auto edge = [&page](qint32 margin, qint32 offset) {
    if (!page.WithinMargins) return margin + offset;
    return margin != 0 ? margin : offset;
  };
  qint32 left = edge(page.Margins.Left, g.OffsetX), right = edge(page.Margins.Right, offsetRight);
  qint32 top = edge(page.Margins.Top, g.OffsetY), bottom = edge(page.Margins.Bottom, offsetBottom);
  left = std::clamp(left, 0, w / 2 - 1);
  right = std::clamp(right, 0, w / 2 - 1);
  top = std::clamp(top, 0, h / 2 - 1);
  bottom = std::clamp(bottom, 0, h / 2 - 1);
  paper.Left = twips(left);
  paper.Right = twips(right);
  paper.Top = twips(top);
  paper.Bottom = twips(bottom);
  if (page.WithinMargins) {
    paper.AreaLeft = left;
    paper.AreaTop = top;
    paper.AreaWidth = std::max(w - left - right, 1);
    paper.AreaHeight = std::max(h - top - bottom, 1);
  } else {
    paper.AreaLeft = paper.AreaTop = 0;
    paper.AreaWidth = w;
    paper.AreaHeight = h;
  }
  return paper;
}

TjqRtfPaper jqRtfReportPaper() {
  TjqReport* report = jqCurReport;
  if (!report || !report->PreparedPages || report->PreparedPages->Count() == 0) return {};
  return jqRtfPaperOf(report->PreparedPages->Pages(0));
}

TjqRtfPaper jqRtfPagePaper(int index) {
  TjqReport* report = jqCurReport;
  if (!report || !report->PreparedPages || index < 0 || index >= report->PreparedPages->Count())
    return {};
  return jqRtfPaperOf(report->PreparedPages->Pages(index));
}

int TjqRtfTables::FontNumber(const QString& name) {
  for (int i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].compare(name, fontCase_) == 0) return i;
  fonts_ << name;
  return int(fonts_.size()) - 1;
}

int TjqRtfTables::ColorNumber(TColor color) {
  const quint32 rgb = quint32(ColorToRGB(color)) & 0xFFFFFF;
  const auto it = std::find(colors_.begin(), colors_.end(), rgb);
  if (it != colors_.end()) return int(it - colors_.begin()) + 1;
  colors_.push_back(rgb);
  return int(colors_.size());
}

QByteArray TjqRtfTables::ColorEntry(quint32 rgb) {
  return "\\red" + QByteArray::number(rgb & 0xFF) + "\\green" +
         QByteArray::number((rgb >> 8) & 0xFF) + "\\blue" + QByteArray::number((rgb >> 16) & 0xFF) +
         ';';
}

QByteArray jqRtfWrapEntries(QByteArray running, const std::vector<QByteArray>& entries,
                            QByteArray& rest) {
  QByteArray lines;
  for (const QByteArray& entry : entries) {
    if (running.size() + entry.size() > kMaxTableLine) {
      lines += running + "\r\n";
      running = entry;
    } else {
      running += entry;
    }
  }
  rest = running;
  return lines;
}

QByteArray TjqRtfTables::FontTable() const {
  std::vector<QByteArray> entries;
  for (int i = 0; i < fonts_.size(); ++i)
    entries.push_back("{\\f" + QByteArray::number(i) + ' ' + RtfEscapeText(fonts_[i]) + '}');
  QByteArray rest;
  QByteArray out = jqRtfWrapEntries("{\\fonttbl", entries, rest);
  return out + rest + "}\r\n";
}

QByteArray TjqRtfTables::ColorTable() const {
  std::vector<QByteArray> entries;
  for (quint32 rgb : colors_) entries.push_back(ColorEntry(rgb));
  QByteArray rest;
  QByteArray out = jqRtfWrapEntries("{\\colortbl;", entries, rest);
  return out + rest + "}\r\n";
}

TjqRtfBitmap jqRtfBitmapOf(const TGraphic& graphic) {
  const int w = graphic.Width(), h = graphic.Height();
  const int longest = std::max(w, h);
  const auto* bitmap = dynamic_cast<const TBitmap*>(&graphic);
  if (bitmap && longest <= kMaxMetafileSide) return {bitmap->SaveToBytes(), w, h};
  if (longest > kMaxMetafileSide) {
    const double factor = double(kMaxMetafileSide) / longest;
    const int sw = std::max(1, int(w * factor)), sh = std::max(1, int(h * factor));
    TBitmap scaled(sw, sh);
    scaled.Canvas().Brush().SetColor(clWhite);
    scaled.Canvas().FillRect(TRect(0, 0, sw, sh));
    scaled.Canvas().StretchDraw(TRect(0, 0, sw, sh), graphic);
    return {scaled.SaveToBytes(), sw, sh};
  }
  TBitmap converted;
  converted.Assign(graphic);
  converted.SetPixelFormat(pf24bit);
  return {converted.SaveToBytes(), converted.Width(), converted.Height()};
}

TRect jqRtfPictureTarget(TjqPictureView& view) {
  TRect target;
  {
    const TjqScopedValue<TRect> area(view.DrawArea, TRect(0, 0, view.Width, view.Height));
    const TjqScopedValue<double> sx(view.ScaleX, 1.0), sy(view.ScaleY, 1.0);
    target = view.TargetRect();
  }
  return TRect(std::max(target.Left, 0), std::max(target.Top, 0),
               std::min(target.Right, view.Width), std::min(target.Bottom, view.Height));
}

QImage jqRtfDrawViewPicture(TjqView& view, int width, int height, TjqRtfResolution resolution) {
  // Drawn as the preview draws it at the finer zoom of the two, both ways: a view's text takes
  // one scale.
  const int k = std::max(resolution.X, resolution.Y);
  const TjqScopedValue<double> sx(view.ScaleX, double(k)), sy(view.ScaleY, double(k));
  const std::unique_ptr<TBitmap> drawn =
      jqDrawViewPicture(view, std::clamp(width * k, 1, kMaxMetafileSide),
                        std::clamp(height * k, 1, kMaxMetafileSide));
  if (!drawn) return {};
  if (resolution.X == k && resolution.Y == k) return drawn->Image();
  // Then shrunk along the other by averaging, which keeps each pixel's share of the ink.
  return drawn->Image().scaled(std::clamp(width * resolution.X, 1, kMaxMetafileSide),
                               std::clamp(height * resolution.Y, 1, kMaxMetafileSide),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage jqRtfDrawnViewImage(TjqView& view, TjqRtfResolution resolution) {
  // On white, as the page shows the object over an empty place of the paper.
  QImage image(std::clamp(view.Width * resolution.X, 1, kMaxMetafileSide),
               std::clamp(view.Height * resolution.Y, 1, kMaxMetafileSide), QImage::Format_RGB32);
  image.fill(Qt::white);
  const QImage drawn = jqRtfDrawViewPicture(view, view.Width, view.Height, resolution);
  if (!drawn.isNull()) QPainter(&image).drawImage(0, 0, drawn);
  return image;
}

TjqRtfBitmap jqRtfDrawnView(TjqView& view) {
  const QImage image = jqRtfDrawnViewImage(view);
  TBitmap bitmap;
  bitmap.SetImage(image);
  return {bitmap.SaveToBytes(), image.width(), image.height()};
}

TjqRtfResolution jqRtfDrawingResolution(const TjqView& view) {
  const auto* barcode = dynamic_cast<const TjqBarCodeView*>(&view);
  if (!barcode) return {};
  if (barcode->Rotation == 90 || barcode->Rotation == 270) return {kBarcodeAlong, kBarcodeAcross};
  return {kBarcodeAcross, kBarcodeAlong};
}

QSize jqRtfTrimBlank(QImage& image, TjqRtfResolution resolution) {
  const int pageW = std::max(1, image.width() / resolution.X);
  const int pageH = std::max(1, image.height() / resolution.Y);
  const bool clear = image.hasAlphaChannel();
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const auto blank = [&](int x, int y) {
    const QRgb p = reinterpret_cast<const QRgb*>(argb.constScanLine(y))[x];
    return (clear && qAlpha(p) == 0) || (p | 0xFF000000) == 0xFFFFFFFF;
  };
  // The rightmost and lowest pixels drawn.
  int right = 0, bottom = 0;
  for (int y = 0; y < argb.height(); ++y)
    for (int x = argb.width() - 1; x >= right; --x)
      if (!blank(x, y)) {
        right = x + 1;
        bottom = y + 1;
        break;
      }
  for (int y = argb.height() - 1; y >= bottom; --y)
    for (int x = 0; x < right; ++x)
      if (!blank(x, y)) {
        bottom = y + 1;
        break;
      }
  // Only along the bars, the coarser way: a picture narrower across them than its box reached
  // the reader's print at another phase, and one code in a hundred of the enhanced table's no
  // longer scanned at 150 dpi.
  const QSize kept(
      resolution.X < resolution.Y ? std::clamp((right + resolution.X - 1) / resolution.X, 1, pageW)
                                  : pageW,
      resolution.Y < resolution.X ? std::clamp((bottom + resolution.Y - 1) / resolution.Y, 1, pageH)
                                  : pageH);
  if (kept != QSize(pageW, pageH) || image.width() != pageW * resolution.X ||
      image.height() != pageH * resolution.Y)
    image = image.copy(0, 0, kept.width() * resolution.X, kept.height() * resolution.Y);
  return kept;
}

namespace {

// A metafile's last record, its end.
const char kMetafileEndHex[] = "030000000000";

// A metafile's head and its records before the DIB of a bitmap of width x height, as
// hexadecimal.
QByteArray BitmapMetafileHeadHex(int width, int height, const QByteArray& dib) {
  // The StretchDIB record in words: 14 words of parameters, then the DIB.
  const quint32 q = quint32(dib.size() / 2 + 14);
  const QByteArray gw = jqRtfHexLE16(quint16(width)), gh = jqRtfHexLE16(quint16(height));
  return "010009000003" + jqRtfHexLE32(q + 36) + "0000" + jqRtfHexLE32(q) +
         "0000050000000b0200000000050000000c02" + gh + gw +
         "05000000090200000000050000000102ffffff000400000007010300" + jqRtfHexLE32(q) +
         "430f2000cc000000" + gh + gw + "00000000" + gh + gw + "00000000";
}

}  // namespace

QByteArray jqRtfBitmapMetafileHex(const QByteArray& bmp, int width, int height,
                                  bool crlfAfterLast) {
  CheckSide(width);
  CheckSide(height);
  const QByteArray dib = DibOf(bmp);
  QByteArray out = BitmapMetafileHeadHex(width, height, dib) + "\r\n";
  jqRtfAppendHexLines(out, dib.constData(), dib.size(), crlfAfterLast);
  out += kMetafileEndHex;
  return out;
}

namespace {

// The image in the fewest bytes a pixel that keep every pixel: readers decode each picture and
// encode it again for print, and a thousand pages of barcodes in 32 bits a pixel cost them many
// times what a byte does. Black and white stay a byte of grey, not one bit: readers unpack
// pictures of less than a byte a pixel slowly, and took twice as long over a thousand pages of
// one-bit barcodes as over the same in a byte.
QImage FewestBits(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  bool grey = true;
  for (int y = 0; y < argb.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb p = line[x];
      if (qAlpha(p) != 255) return image;
      if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) grey = false;
    }
  }
  if (grey) return argb.convertToFormat(QImage::Format_Grayscale8);
  return argb.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QByteArray jqRtfPngBytes(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  FewestBits(image).save(&buffer, "PNG");
  return png;
}

QByteArray jqRtfPngPicture(const QByteArray& png, int width, int height, int widthTwips,
                           int heightTwips) {
  QByteArray out = "{\\pict\\pngblip\\picw" + jqRtfNumber(width) + "\\pich" + jqRtfNumber(height) +
                   "\\picwgoal" + jqRtfNumber(widthTwips) + "\\pichgoal" +
                   jqRtfNumber(heightTwips) + "\r\n";
  jqRtfAppendHexLines(out, png.constData(), png.size(), true);
  return out + '}';
}

QByteArray jqRtfPngPicture(const QImage& image, int widthTwips, int heightTwips) {
  return jqRtfPngPicture(jqRtfPngBytes(image), image.width(), image.height(), widthTwips,
                         heightTwips);
}

QByteArray jqRtfPictureBehindText(const QByteArray& picture, int left, int top, int right,
                                  int bottom, int z, bool belowParagraph) {
  return "{\\shp{\\*\\shpinst\\shpleft" + jqRtfNumber(left) + "\\shptop" + jqRtfNumber(top) +
         "\\shpright" + jqRtfNumber(right) + "\\shpbottom" + jqRtfNumber(bottom) +
         "\\shpfhdr0\\shpbxpage\\shpbxignore" +
         (belowParagraph ? "\\shpbypara\\shpbyignore" : "\\shpbypage\\shpbyignore") +
         "\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz" + jqRtfNumber(z) +
         (belowParagraph ? "{\\sp{\\sn posrelv}{\\sv 2}}" : "") +
         "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
         "{\\sp{\\sn fLayoutInCell}{\\sv 0}}{\\sp{\\sn fAllowOverlap}{\\sv 1}}"
         "{\\sp{\\sn pib}{\\sv " +
         picture + "}}}}\r\n";
}

QByteArray jqRtfPlaceableMetafile(const QByteArray& bmp, int width, int height) {
  CheckSide(width);
  CheckSide(height);
  // The records as the hexadecimal writer has them, the DIB as it is: spelling a picture out
  // and reading it back cost most of a turned caption's export.
  const QByteArray dib = DibOf(bmp);
  const QByteArray metafile = QByteArray::fromHex(BitmapMetafileHeadHex(width, height, dib)) +
                              dib + QByteArray::fromHex(kMetafileEndHex);
  // Key, no handle, bounds 0, 0, width, height at 96 units per inch, reserved, checksum.
  QByteArray head(kRtfPlaceableHead, '\0');
  const quint16 words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, quint16(width), quint16(height), 96, 0, 0};
  quint16 sum = 0;
  for (int i = 0; i < 10; ++i) {
    qToLittleEndian<quint16>(words[i], head.data() + 2 * i);
    sum ^= words[i];
  }
  qToLittleEndian<quint16>(sum, head.data() + 20);
  return head + metafile;
}

QByteArray jqRtfStyleWords(int storedStyle) {
  QByteArray out;
  if (storedStyle & 1) out += "\\i";
  if (storedStyle & 2) out += "\\b";
  if (storedStyle & 4) out += "\\ul";
  if (storedStyle & 8) out += "\\strike";
  return out;
}

namespace {

// The advances of a face in a style at a large size, so that no screen resolution or hinting
// enters, kept per character: making a font and shaping text cost more than laying out a
// page, and the items of a report use few faces and characters.
constexpr int kMeasurePixels = 1000;
class FaceWidths {
 public:
  explicit FaceWidths(const QFont& font)
      : metrics_(font), height_(metrics_.ascent() + metrics_.descent()) {
    direct_.fill(-1);
  }
  double Of(const QString& text) {
    double sum = 0;
    for (const QChar ch : text) sum += Advance(ch.unicode());
    return sum;
  }
  // Asked for every line of text: the font's metrics are asked once.
  double Height() const { return height_; }

 private:
  // Latin and Cyrillic, which nearly every report's texts keep to, without hashing.
  static constexpr char16_t kDirect = 0x500;
  double Advance(char16_t ch) {
    if (ch < kDirect) {
      double& known = direct_[ch];
      if (known < 0) known = metrics_.horizontalAdvance(QChar(ch));
      return known;
    }
    auto it = advances_.find(ch);
    if (it == advances_.end())
      it = advances_.emplace(ch, metrics_.horizontalAdvance(QChar(ch))).first;
    return it->second;
  }

  QFontMetricsF metrics_;
  double height_;
  std::array<double, kDirect> direct_;
  std::unordered_map<char16_t, double> advances_;
};

FaceWidths& MeasureFont(const QString& name, int style) {
  static std::map<std::pair<QString, int>, FaceWidths> cache;
  // Texts come font after font alike: the last face is known without the map's compares.
  static QString lastName;
  static int lastStyle = -1;
  static FaceWidths* last = nullptr;
  if (last && (style & 3) == lastStyle && (name.isSharedWith(lastName) || name == lastName))
    return *last;
  const auto key = std::make_pair(name, style & 3);
  auto it = cache.find(key);
  if (it == cache.end()) {
    QFont font(name.isEmpty() ? QStringLiteral("Arial") : name);
    font.setPixelSize(kMeasurePixels);
    font.setBold(style & 2);
    font.setItalic(style & 1);
    it = cache.emplace(key, FaceWidths(font)).first;
  }
  lastName = name;
  lastStyle = style & 3;
  last = &it->second;
  return it->second;
}

}  // namespace

int jqRtfTextTwips(const QString& face, int storedStyle, int points, const QString& text) {
  if (text.isEmpty()) return 0;
  const double em = MeasureFont(face, storedStyle).Of(text) / kMeasurePixels;
  return int(std::ceil(em * std::max(points, 1) * 20 * 1.05)) + 20;
}

int jqRtfLineTwips(const QString& face, int storedStyle, int points) {
  return int(std::ceil(MeasureFont(face, storedStyle).Height() / kMeasurePixels *
                       std::max(points, 1) * 20));
}

QByteArray jqRtfCellTextFlow(int alignment) {
  return (alignment & 4) ? QByteArray("\\cltxbtlr") : QByteArray();
}

QByteArray jqRtfStyleOffWords(int storedStyle) {
  QByteArray out;
  if (storedStyle & 1) out += "\\i0";
  if (storedStyle & 2) out += "\\b0";
  if (storedStyle & 4) out += "\\ul0";
  if (storedStyle & 8) out += "\\strike0";
  return out;
}

namespace {

// Into a byte array or a standard string, whichever a writer builds its lines in.
template <class Bytes>
void AppendRtfText(Bytes& out, const QString& text, const QByteArray& lineBreak) {
  // Written through a pointer into room made once: a call per character into the byte array
  // cost more than the rest of a simple RTF's line. Four bytes a character hold every form
  // but the rare \u one and a long line break, which make room of their own.
  const qsizetype start = qsizetype(out.size());
  qsizetype room = text.size() * 4;
  out.resize(start + room);
  char* p = out.data() + start;
  char* end = p + room;
  const auto ensure = [&](qsizetype need) {
    if (end - p >= need) return;
    const qsizetype at = p - out.data();
    room = std::max(need, qsizetype(out.size()) - start) * 2;
    out.resize(at + room);
    p = out.data() + at;
    end = out.data() + out.size();
  };
  // The hex form of every Latin-1 and Cyrillic character the code page holds, looked up
  // without a call: a report's Cyrillic texts are made of them.
  static const std::array<std::array<char, 4>, 0x500> kDirectForms = [] {
    static const char kLowerHex[] = "0123456789abcdef";
    std::array<std::array<char, 4>, 0x500> forms{};
    for (char16_t c = 0x80; c < forms.size(); ++c)
      if (const int byte = CharToCodePage(TCodePage::Cp1251, c); byte >= 0)
        forms[c] = {'\\', '\'', kLowerHex[byte >> 4], kLowerHex[byte & 15]};
    return forms;
  }();
  QByteArray rare;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == u'\r' || ch == u'\n') {
      if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      ensure(lineBreak.size() + 4 * (text.size() - i));
      p = std::copy(lineBreak.constData(), lineBreak.constData() + lineBreak.size(), p);
      continue;
    }
    // A character of the document's code page as its byte alone: the \u form with its
    // fallback byte costs readers two control words a letter, over a tenth of the time they
    // take to open a long document in Cyrillic. Others keep the \u form.
    const char16_t u = ch.unicode();
    if (u < 0x80 && u != u'\\' && u != u'{' && u != u'}' && u != u'\t') {
      *p++ = char(u);
      continue;
    }
    if (u < kDirectForms.size()) {
      if (kDirectForms[u][0] != 0) {
        p = std::copy_n(kDirectForms[u].data(), 4, p);
        continue;
      }
    } else if (const int byte = u >= 0xD800 && u <= 0xDFFF ? -1 : CharToCodePage(TCodePage::Cp1251, u);
               byte >= 0) {
      static const char kLowerHex[] = "0123456789abcdef";
      *p++ = '\\';
      *p++ = '\'';
      *p++ = kLowerHex[byte >> 4];
      *p++ = kLowerHex[byte & 15];
      continue;
    }
    rare.resize(0);
    RtfAppendChar(rare, ch);
    ensure(rare.size() + 4 * (text.size() - i));
    p = std::copy(rare.constData(), rare.constData() + rare.size(), p);
  }
  out.resize(p - out.data());
}

}  // namespace

void jqRtfAppendText(QByteArray& out, const QString& text, const QByteArray& lineBreak) {
  AppendRtfText(out, text, lineBreak);
}

void jqRtfAppendText(std::string& out, const QString& text, const QByteArray& lineBreak) {
  AppendRtfText(out, text, lineBreak);
}

QByteArray jqRtfText(const QString& text, const QByteArray& lineBreak) {
  QByteArray out;
  jqRtfAppendText(out, text, lineBreak);
  return out;
}

QByteArray jqRtfRichCellBody(const QByteArray& rtf, TjqRtfTables& tables, int widthTwips) {
  QByteArray t = rtf;
  std::map<int, int> fonts, colors;
  qsizetype p = t.indexOf("{\\fonttbl");
  if (p >= 0) {
    const qsizetype tableEnd = GroupEnd(t, p);
    qsizetype i = p + 9;
    while (tableEnd > 0 && i < tableEnd) {
      if (t[i] != '{') {
        ++i;
        continue;
      }
      const qsizetype end = GroupEnd(t, i);
      if (end < 0 || end > tableEnd) break;
      QByteArray entry = t.mid(i + 1, end - i - 1);
      if (entry.endsWith(';')) entry.chop(1);
      const qsizetype space = entry.indexOf(' ');
      if (entry.startsWith("\\f") && space > 0)
        fonts[Number(entry, "\\f")] = tables.FontNumber(FaceName(entry.mid(space + 1)));
      i = end + 1;
    }
    t = tableEnd > 0 ? t.mid(tableEnd + 1) : QByteArray();
  }
  p = t.indexOf("{\\colortbl");
  if (p >= 0) {
    const qsizetype end = GroupEnd(t, p);
    const QByteArray table = t.mid(p + 10, (end < 0 ? t.size() : end) - p - 10);
    const QList<QByteArray> entries = table.split(';');
    // The first entry (before the first ";") is the automatic colour.
    for (qsizetype k = 1; k < entries.size(); ++k) {
      const QByteArray e = entries[k].trimmed();
      if (!e.contains("\\red")) continue;
      const quint32 rgb = quint32(Number(e, "\\red") & 0xFF) |
                          quint32(Number(e, "\\green") & 0xFF) << 8 |
                          quint32(Number(e, "\\blue") & 0xFF) << 16;
      colors[int(k)] = tables.ColorNumber(TColor(rgb));
    }
    t = end < 0 ? QByteArray() : t.mid(end + 1);
  }
  p = t.indexOf("{\\stylesheet");
  if (p >= 0) {
    const qsizetype end = GroupEnd(t, p);
    t = end < 0 ? QByteArray() : t.left(p) + t.mid(end + 1);
  }

  // One pass over the control words: references renumbered, \pard dropped.
  QByteArray out;
  out.reserve(t.size());
  for (qsizetype i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c != '\\' || i + 1 >= t.size()) {
      out += c;
      continue;
    }
    const char next = t[i + 1];
    if (!((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'))) {
      out += c;
      out += next;
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    while (j < t.size() && ((t[j] >= 'a' && t[j] <= 'z') || (t[j] >= 'A' && t[j] <= 'Z'))) ++j;
    const QByteArray word = t.mid(i + 1, j - i - 1);
    qsizetype k = j;
    if (k < t.size() && t[k] == '-') ++k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    const QByteArray digits = t.mid(j, k - j);
    if (word == "pard") {
      i = (k < t.size() && t[k] == ' ') ? k : k - 1;
      continue;
    }
    const std::map<int, int>* map = nullptr;
    if (word == "f") map = &fonts;
    if (word == "cf" || word == "cb" || word == "highlight") map = &colors;
    if (map && !digits.isEmpty()) {
      const auto it = map->find(digits.toInt());
      out += '\\' + word + (it != map->end() ? jqRtfNumber(it->second) : digits);
    } else if (word == "tx" && widthTwips > 0 && digits.toInt() > widthTwips) {
      // A stop past the object's right edge stands at the edge, as the preview lays it: behind
      // it a reader would set the text outside the object, out of sight.
      out += "\\tx" + jqRtfNumber(widthTwips);
    } else {
      out += t.mid(i, k - i);
    }
    i = k - 1;
  }

  // The document's closing brace and its last paragraph end.
  out = out.trimmed();
  if (out.endsWith('}')) out.chop(1);
  out = out.trimmed();
  if (out.endsWith("\\par")) out.chop(4);
  // Keep the cell's group intact whatever the content held.
  QByteArray balanced;
  int depth = 0;
  for (qsizetype i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '\\') {
      // A backslash at the very end would escape the brace that closes the cell.
      if (i + 1 < out.size()) {
        balanced += c;
        balanced += out[++i];
      }
      continue;
    }
    if (c == '}' && depth == 0) continue;
    if (c == '{') ++depth;
    if (c == '}') --depth;
    balanced += c;
  }
  balanced += QByteArray(depth, '}');
  return balanced;
}

namespace {

// The body kept in memory before it goes to its file, and the pieces it is written in. Larger
// pieces cost more than they save: rows copied into room past the processor's cache.
constexpr qsizetype kBodyKept = 256 * 1024;

// An unnamed file for reading and writing in folder, else in the system's temporary folder; its
// descriptor. Nothing is left behind however the program ends, but for a moment where the
// folder's file system has no unnamed files (a name is made and removed at once).
int OpenUnnamedFile(const QString& folder) {
  int error = EACCES;
  for (const QString& dir : {folder, QDir::tempPath()}) {
    if (dir.isEmpty()) continue;
    int fd = ::open(QFile::encodeName(dir).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    error = errno;
    QByteArray name = QFile::encodeName(QDir(dir).filePath(QStringLiteral(".export-XXXXXX")));
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) continue;
    ::unlink(name.constData());
    return fd;
  }
  throw EOSError(error);
}

}  // namespace

TjqRtfBody::TjqRtfBody() = default;
TjqRtfBody::~TjqRtfBody() { Clear(); }

TjqRtfBody& TjqRtfBody::operator+=(const QByteArray& bytes) {
  Append(bytes.constData(), bytes.size());
  return *this;
}

void TjqRtfBody::Append(const char* data, qsizetype size) {
  // The room is taken once: grown by doubling from a row's size, it was copied again and again.
  if (pending_.capacity() < kBodyKept) pending_.reserve(kBodyKept);
  pending_.append(data, size);
  if (pending_.size() >= kBodyKept) Spill();
}

void TjqRtfBody::Fail(const QString& reason) const {
  // The user knows the document, not the temporary file, which has no name on disk.
  throw EWriteError(jqCannotWriteFileText(target_, reason));
}

void TjqRtfBody::Spill() {
  if (pending_.isEmpty()) return;
  try {
    if (file_ < 0) file_ = OpenUnnamedFile(folder_);
  } catch (const EOSError& e) {
    Fail(e.Message());
  }
  if (!jqWriteAllBytes(file_, pending_)) Fail(EOSError(errno ? errno : EIO).Message());
  spilled_ += pending_.size();
  // The room stays for the next piece.
  pending_.resize(0);
}

void TjqRtfBody::WriteTo(TStream& out) {
  if (file_ >= 0) {
    Spill();
    if (auto* file = dynamic_cast<TReplacementStream*>(&out)) {
      // From file to file by the system; a refusal is the stream's, raised where it closes.
      file->WriteFromFile(file_, spilled_);
    } else {
      // Read back into the memory's room, a piece at a time.
      for (qint64 at = 0; at < spilled_; at += pending_.size()) {
        pending_.resize(qsizetype(std::min<qint64>(spilled_ - at, kBodyKept)));
        if (!jqReadAllAt(file_, pending_.data(), pending_.size(), at))
          TjqPageSpill::ThrowUnreadable();
        out.WriteBuffer(pending_.constData(), pending_.size());
      }
      pending_.resize(0);
    }
  }
  if (!pending_.isEmpty()) out.WriteBuffer(pending_.constData(), pending_.size());
  Clear();
}

void TjqRtfBody::Start(const QString& target) {
  Clear();
  target_ = target;
  folder_ = target.isEmpty() ? QString() : QFileInfo(target).absolutePath();
}

void TjqRtfBody::Clear() {
  pending_.clear();
  pending_.squeeze();
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  spilled_ = 0;
}

template <class Bytes>
void TjqRtfTabbedTextOf<Bytes>::Restart(int start, int gap) {
  start_ = start;
  gap_ = gap;
  lastStop_ = 0;
  stops_.resize(0);
  text_.resize(0);
}

template <class Bytes>
void TjqRtfTabbedTextOf<Bytes>::Add(int left, int right, Align align, QByteArrayView run,
                                    QByteArrayView text) {
  // Appended a word at a time: a list's rows add their texts by the hundred thousand, and
  // joined words made a new byte array for every word.
  const bool first = text_.size() == 0;
  const char* kind = nullptr;
  int stop = left + gap_ - start_;
  if (align == Centre) {
    kind = "\\tqc";
    stop = (left + right) / 2 - start_;
  } else if (align == Right) {
    kind = "\\tqr";
    stop = right - gap_ - start_;
  }
  // A left-aligned text at the cell's start needs no tab; readers keep one stop per place, so
  // each stands past the one before.
  const bool tab = !first || stop > 0 || kind;
  if (tab) {
    stop = std::max(stop, lastStop_ + 1);
    lastStop_ = stop;
    if (kind) stops_.append(kind, 4);
    stops_.append("\\tx", 3);
    char digits[16];
    stops_.append(digits, std::to_chars(digits, digits + sizeof digits, stop).ptr - digits);
  }
  // Readers pay for each run of a paragraph.
  const bool sameRun = run == QByteArrayView(run_.data(), qsizetype(run_.size()));
  if (first || !sameRun) {
    if (!first) text_ += '}';
    text_.append(run.data(), run.size());
    if (tab)
      text_.append("\\tab ", 5);
    else
      text_ += ' ';
    // Written over in place: a new array for every cell's first run cost more than its words.
    if (!sameRun) {
      run_.resize(run.size());
      std::copy(run.begin(), run.end(), run_.data());
    }
  } else {
    text_.append("\\tab ", 5);
  }
  text_.append(text.data(), text.size());
}

template class TjqRtfTabbedTextOf<QByteArray>;
template class TjqRtfTabbedTextOf<std::string>;

}  // namespace quarnel
