#include "platform/graphics/metafile_render.h"

#include <emf2svg.h>

#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/rtl/c_numbers.h"
#include "platform/rtl/exceptions.h"
extern "C" {
#include <libwmf/api.h>
#include <libwmf/svg.h>
}

namespace quarnel {

namespace {

constexpr quint32 EMR_HEADER = 1;
constexpr quint32 EMR_EOF = 14;
constexpr quint32 ENHMETA_SIGNATURE = 0x464D4520;
constexpr quint32 WMF_PLACEABLE_KEY = 0x9AC6CDD7;

[[noreturn]] void InvalidMetafile(const QString& detail) {
  throw EInvalidGraphic(QStringLiteral("Metafile is not valid (%1)").arg(detail));
}

quint32 LeU32(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<quint32>(b.constData() + at);
}
qint32 LeI32(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<qint32>(b.constData() + at);
}
quint16 LeU16(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<quint16>(b.constData() + at);
}
qint16 LeI16(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<qint16>(b.constData() + at);
}

TMetafileHeader CheckEmf(const QByteArray& b) {
  if (b.size() < 88) InvalidMetafile(QStringLiteral("header is cut short"));
  const quint32 headerSize = LeU32(b, 4);
  const quint32 total = LeU32(b, 48);
  if (headerSize < 88 || headerSize > total)
    InvalidMetafile(QStringLiteral("header size %1").arg(headerSize));
  if (total > quint32(b.size())) InvalidMetafile(QStringLiteral("file is cut short"));
  qsizetype at = 0;
  bool ended = false;
  while (at + 8 <= qsizetype(total)) {
    const quint32 type = LeU32(b, at);
    const quint32 size = LeU32(b, at + 4);
    if (size < 8 || size % 4 != 0 || size > total - quint32(at))
      InvalidMetafile(QStringLiteral("record at offset %1").arg(at));
    if ((at == 0) != (type == EMR_HEADER))
      InvalidMetafile(QStringLiteral("record at offset %1").arg(at));
    at += size;
    if (type == EMR_EOF) {
      ended = true;
      break;
    }
  }
  if (!ended) InvalidMetafile(QStringLiteral("no end record"));
  TMetafileHeader h;
  h.Enhanced = true;
  h.MMWidth = LeI32(b, 32) - LeI32(b, 24);  // the frame in 0.01 mm
  h.MMHeight = LeI32(b, 36) - LeI32(b, 28);
  if (h.MMWidth <= 0 || h.MMHeight <= 0) InvalidMetafile(QStringLiteral("empty frame"));
  return h;
}

TMetafileHeader CheckWmf(const QByteArray& b) {
  if (b.size() < 22 + 18) InvalidMetafile(QStringLiteral("header is cut short"));
  const int left = LeI16(b, 6), top = LeI16(b, 8), right = LeI16(b, 10), bottom = LeI16(b, 12);
  const int inch = LeU16(b, 14);
  if (inch == 0 || right <= left || bottom <= top)
    InvalidMetafile(QStringLiteral("placeable header"));
  quint16 checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= LeU16(b, 2 * i);
  if (checksum != LeU16(b, 20)) InvalidMetafile(QStringLiteral("header checksum"));
  const qsizetype start = 22;
  const int type = LeU16(b, start);
  const int headerWords = LeU16(b, start + 2);
  if ((type != 1 && type != 2) || headerWords != 9)
    InvalidMetafile(QStringLiteral("metafile header"));
  const qint64 words = LeU32(b, start + 6);
  if (start + words * 2 > b.size()) InvalidMetafile(QStringLiteral("file is cut short"));
  qsizetype at = start + 18;
  const qsizetype end = start + qsizetype(words) * 2;
  bool ended = false;
  while (at + 6 <= end) {
    const quint32 size = LeU32(b, at);
    const quint16 function = LeU16(b, at + 4);
    if (size < 3 || qint64(size) * 2 > end - at)
      InvalidMetafile(QStringLiteral("record at offset %1").arg(at));
    at += qsizetype(size) * 2;
    if (function == 0) {
      ended = true;
      break;
    }
  }
  if (!ended) InvalidMetafile(QStringLiteral("no end record"));
  TMetafileHeader h;
  h.Enhanced = false;
  h.MMWidth = int(qint64(right - left) * 2540 / inch);
  h.MMHeight = int(qint64(bottom - top) * 2540 / inch);
  return h;
}

// Both converters print the SVG's coordinates with printf: in the C locale, or a decimal comma
// would make the drawing unreadable.
QByteArray EmfToSvg(const QByteArray& bytes, QString& error) {
  const cnum::TScopedCNumeric cNumbers;
  QByteArray copy = bytes;  // the converter takes a mutable buffer
  generatorOptions options{};
  options.nameSpace = const_cast<char*>("");
  options.verbose = false;
  options.emfplus = true;
  options.svgDelimiter = true;
  char* out = nullptr;
  size_t length = 0;
  const int ok = emf2svg(copy.data(), size_t(copy.size()), &out, &length, &options);
  std::unique_ptr<char, decltype(&std::free)> guard(out, &std::free);
  if (!ok || !out) {
    error = QStringLiteral("the EMF converter refused the file");
    return QByteArray();
  }
  return QByteArray(out, qsizetype(length));
}

QByteArray WmfToSvg(const QByteArray& bytes, QString& error) {
  const cnum::TScopedCNumeric cNumbers;
  wmfAPI* api = nullptr;
  wmfAPI_Options options{};
  options.function = wmf_svg_function;
  const unsigned long flags =
      WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None || !api) {
    if (api) wmf_api_destroy(api);
    error = QStringLiteral("the WMF converter could not start");
    return QByteArray();
  }
  QByteArray data = bytes;
  char* buffer = nullptr;
  size_t length = 0;
  FILE* out = open_memstream(&buffer, &length);
  bool ok = out != nullptr;
  wmfD_Rect bbox{};
  if (ok)
    ok = wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()), long(data.size())) ==
         wmf_E_None;
  if (ok) ok = wmf_scan(api, 0, &bbox) == wmf_E_None;
  if (ok) {
    // The picture covers the placeable header's box, not only what the records draw; the
    // player works in points.
    const double inch = LeU16(bytes, 14);
    bbox.TL.x = float(LeI16(bytes, 6) * 72.0 / inch);
    bbox.TL.y = float(LeI16(bytes, 8) * 72.0 / inch);
    bbox.BR.x = float(LeI16(bytes, 10) * 72.0 / inch);
    bbox.BR.y = float(LeI16(bytes, 12) * 72.0 / inch);
    wmf_svg_t* svg = WMF_SVG_GetData(api);
    svg->out = wmf_stream_create(api, out);
    svg->Description = const_cast<char*>("");
    svg->bbox = bbox;
    svg->width = unsigned(std::ceil(bbox.BR.x - bbox.TL.x));
    svg->height = unsigned(std::ceil(bbox.BR.y - bbox.TL.y));
    ok = svg->out && wmf_play(api, 0, &bbox) == wmf_E_None;
  }
  wmf_mem_close(api);
  wmf_api_destroy(api);
  QByteArray result;
  if (out) {
    std::fclose(out);
    if (ok && buffer) result = QByteArray(buffer, qsizetype(length));
    std::free(buffer);
  }
  if (result.isEmpty()) error = QStringLiteral("the WMF converter could not read the file");
  return result;
}

}  // namespace

TMetafileHeader CheckMetafile(const QByteArray& bytes) {
  if (bytes.size() >= 44 && LeU32(bytes, 0) == EMR_HEADER && LeU32(bytes, 40) == ENHMETA_SIGNATURE)
    return CheckEmf(bytes);
  if (bytes.size() >= 4 && LeU32(bytes, 0) == WMF_PLACEABLE_KEY) return CheckWmf(bytes);
  InvalidMetafile(QStringLiteral("neither an enhanced nor a placeable Windows metafile"));
}

QImage RenderMetafile(const QByteArray& bytes, bool enhanced, QSize size, QString& error) {
  error.clear();
  if (size.isEmpty()) return QImage();
  const QByteArray svgText = enhanced ? EmfToSvg(bytes, error) : WmfToSvg(bytes, error);
  if (svgText.isEmpty()) return QImage();
  QSvgRenderer renderer(svgText);
  if (!renderer.isValid()) {
    error = QStringLiteral("the converted picture could not be read");
    return QImage();
  }
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
  return image;
}

}  // namespace quarnel
