#include "platform/graphics/tiff_writer.h"

#include <tiffio.h>

#include <QImage>
#include <cstring>
#include <vector>

#include "platform/rtl/exceptions.h"

namespace quarnel {

namespace {

// A growing memory file for libtiff's client I/O.
struct MemoryFile {
  QByteArray bytes;
  toff_t pos = 0;
};

tmsize_t ReadProc(thandle_t h, void* data, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  const toff_t end = f->bytes.size();
  if (f->pos >= end) return 0;
  const tmsize_t n = qMin<tmsize_t>(size, tmsize_t(end - f->pos));
  std::memcpy(data, f->bytes.constData() + f->pos, size_t(n));
  f->pos += toff_t(n);
  return n;
}

tmsize_t WriteProc(thandle_t h, void* data, tmsize_t size) {
  auto* f = static_cast<MemoryFile*>(h);
  const toff_t end = f->pos + toff_t(size);
  if (end > toff_t(f->bytes.size())) f->bytes.resize(qsizetype(end));
  std::memcpy(f->bytes.data() + f->pos, data, size_t(size));
  f->pos = end;
  return size;
}

toff_t SeekProc(thandle_t h, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  switch (whence) {
    case SEEK_SET:
      f->pos = offset;
      break;
    case SEEK_CUR:
      f->pos += offset;
      break;
    case SEEK_END:
      f->pos = toff_t(f->bytes.size()) + offset;
      break;
    default:
      return toff_t(-1);
  }
  return f->pos;
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return toff_t(static_cast<MemoryFile*>(h)->bytes.size()); }
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

[[noreturn]] void Refused() {
  throw EInvalidGraphic(QStringLiteral("The TIFF image cannot be written"));
}

}  // namespace

QByteArray EncodeTiff(const QImage& source, bool monochrome, double pixelsPerInch) {
  if (source.isNull() || source.width() <= 0 || source.height() <= 0) {
    throw EInvalidGraphic(QStringLiteral("The TIFF image is empty"));
  }
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  const uint32_t w = uint32_t(image.width());
  const uint32_t h = uint32_t(image.height());
  MemoryFile file;
  TIFF* tif = TIFFClientOpen("page", "wl", &file, ReadProc, WriteProc, SeekProc, CloseProc,
                             SizeProc, MapProc, UnmapProc);
  if (tif == nullptr) Refused();
  struct Closer {
    TIFF* t;
    ~Closer() {
      if (t != nullptr) TIFFClose(t);
    }
  } closer{tif};

  TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, monochrome ? 1 : 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, monochrome ? 1 : 3);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, monochrome ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, pixelsPerInch);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, pixelsPerInch);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_SOFTWARE, "Quorvellan");
  if (!monochrome) TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);

  const size_t rowBytes = monochrome ? (w + 7) / 8 : size_t(w) * 3;
  std::vector<unsigned char> row(rowBytes);
  for (uint32_t y = 0; y < h; ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(int(y)));
    if (monochrome) {
      // Black is zero: a set bit is a white pixel.
      std::fill(row.begin(), row.end(), 0);
      for (uint32_t x = 0; x < w; ++x) {
        if ((pixels[x] & 0xFFFFFF) == 0xFFFFFF)
          row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
      }
    } else {
      for (uint32_t x = 0; x < w; ++x) {
        row[x * 3] = static_cast<unsigned char>(qRed(pixels[x]));
        row[x * 3 + 1] = static_cast<unsigned char>(qGreen(pixels[x]));
        row[x * 3 + 2] = static_cast<unsigned char>(qBlue(pixels[x]));
      }
    }
    if (TIFFWriteScanline(tif, row.data(), y, 0) < 0) Refused();
  }
  if (!TIFFWriteDirectory(tif)) Refused();
  closer.t = nullptr;
  TIFFClose(tif);
  return file.bytes;
}

}  // namespace quarnel
