#include "report_export/rtf/rtf_common.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "engine/model/view.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/richtext/rtf_escape.h"
#include "report_export/matrix/view_picture.h"

namespace quarnel {

namespace {

constexpr int kMaxTableLine = 254;
constexpr int kBmpFileHead = 14;
constexpr int kBmpMinimum = kBmpFileHead + 12;  // file head and the smallest information head
constexpr int kMaxMetafileSide = 65535;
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
  out.reserve(out.size() + size * 2 + (size / kLine + 1) * 2);
  for (qsizetype i = 0; i < size; ++i) {
    AppendHexByte(out, uchar(data[i]));
    if ((i + 1) % kLine == 0) out += "\r\n";
  }
  if (size % kLine != 0 && crlfAfterLast) out += "\r\n";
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

TjqRtfBitmap jqRtfDrawnView(TjqView& view) {
  const int w = std::clamp(view.Width, 1, kMaxMetafileSide);
  const int h = std::clamp(view.Height, 1, kMaxMetafileSide);
  const std::unique_ptr<TBitmap> bitmap = jqDrawViewPicture(view, w, h);
  return {bitmap->SaveToBytes(), w, h};
}

QByteArray jqRtfBitmapMetafileHex(const QByteArray& bmp, int width, int height,
                                  bool crlfAfterLast) {
  CheckSide(width);
  CheckSide(height);
  const QByteArray dib = DibOf(bmp);
  // The StretchDIB record in words: 14 words of parameters, then the DIB.
  const quint32 q = quint32(dib.size() / 2 + 14);
  const QByteArray gw = jqRtfHexLE16(quint16(width)), gh = jqRtfHexLE16(quint16(height));
  QByteArray out;
  out += "010009000003" + jqRtfHexLE32(q + 36) + "0000" + jqRtfHexLE32(q) +
         "0000050000000b0200000000050000000c02" + gh + gw +
         "05000000090200000000050000000102ffffff000400000007010300" + jqRtfHexLE32(q) +
         "430f2000cc000000" + gh + gw + "00000000" + gh + gw + "00000000\r\n";
  jqRtfAppendHexLines(out, dib.constData(), dib.size(), crlfAfterLast);
  out += "030000000000";
  return out;
}

QByteArray jqRtfPlaceableMetafile(const QByteArray& bmp, int width, int height) {
  QByteArray hex = jqRtfBitmapMetafileHex(bmp, width, height, false);
  hex.replace("\r\n", "");
  const QByteArray metafile = QByteArray::fromHex(hex);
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
  return out;
}

QByteArray jqRtfText(const QString& text, const QByteArray& lineBreak) {
  QByteArray out;
  out.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == u'\r' || ch == u'\n') {
      if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += lineBreak;
      continue;
    }
    RtfAppendChar(out, ch);
  }
  return out;
}

}  // namespace quarnel
