#pragma once
// Colour reduction: turns a bitmap of any depth into an 8-bit palette bitmap file by one of six
// methods. The GIF picture uses it for frames deeper than 8 bits.
#include <memory>

#include "platform/graphics/bmp_codec.h"

namespace quarnel {

class TBitmap;
class TMemoryStream;

enum TColorReduction : quint8 {
  rmHistogram,   // the 256 most frequent colours
  rmMedianCut,   // boxes of a 4-bit-per-channel histogram split at their pixel median
  rmFixed7x8x4,  // fixed palette of 7 reds x 8 greens x 4 blues
  rmFixed6x6x6,  // fixed palette of 6 levels per channel
  rmTripel,      // one channel per pixel, chosen by position
  rmGrayscale,   // 256 greys
};

// The method the GIF picture reduces with when a frame is not marked grayscale.
TColorReduction DefaultColorReduction();
void SetDefaultColorReduction(TColorReduction method);

// The nearest-level tables of the fixed palettes; the library's start-up builds them.
void InitColorReductionTables();

// A new stream, positioned at 0, holding a bitmap file of the target format; the caller owns
// it. An empty bitmap raises EInvalidGraphic "Рисунок пуст: …". Targets other than
// 1, 4 and 8 bits are reported as not implemented and abort the operation (EAbort).
std::unique_ptr<TMemoryStream> ReduceBitmap(const TBitmap& bitmap, TPixelFormat target,
                                            TColorReduction method);

}  // namespace quarnel
