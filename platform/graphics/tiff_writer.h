#pragma once
// Page images as TIFF files through libtiff: one uncompressed strip, "II" byte order, either one
// bit per pixel (black is zero) or 8-bit RGB, software "Quorvellan".
#include <QByteArray>

class QImage;

namespace quarnel {

// monochrome: pixels that are not white are written black. Raises EInvalidGraphic for an empty
// image or when libtiff refuses it.
QByteArray EncodeTiff(const QImage& image, bool monochrome, double pixelsPerInch = 87.7);

}  // namespace quarnel
