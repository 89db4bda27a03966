#pragma once
// The device-independent bitmap format: the classic .bmp file layout (14-byte file header,
// 40-byte information header, colour table, rows bottom-up padded to 4 bytes) and the bitmaps
// inside icon files. Readers check every size against the data and raise EInvalidGraphic.
#include <QByteArray>
#include <QImage>
#include <QList>

namespace quarnel {

enum TPixelFormat : quint8 {
  pfDevice,
  pf1bit,
  pf4bit,
  pf8bit,
  pf15bit,
  pf16bit,
  pf24bit,
  pf32bit,
  pfCustom,
};

struct TDib {
  // RGB32 pixels; ARGB32 for 32 bits per pixel, the fourth byte kept as alpha.
  QImage Image;
  TPixelFormat PixelFormat = pf24bit;
  QList<QRgb> Palette;  // palette formats: 2, 16 or 256 entries
  int XPelsPerMeter = 0;
  int YPelsPerMeter = 0;
  QImage Mask;  // icons only: the AND mask (Format_Mono, 1 = transparent)
};

// A whole .bmp file. message is the error text ("Рисунок BMP поврежден (…)").
TDib ReadBmpFile(const QByteArray& bytes);
// The bitmap of an icon image: header, colours, XOR bits and the AND mask below them.
TDib ReadIconDib(const QByteArray& bytes, qsizetype offset, qsizetype size);
// Writes a .bmp file. Palette formats map each pixel to the first palette entry of its colour,
// or the nearest entry when there is none.
QByteArray WriteBmpFile(const TDib& dib);

// The palette a conversion to a palette format uses when none is given.
QList<QRgb> DefaultPalette(TPixelFormat format);

}  // namespace quarnel
