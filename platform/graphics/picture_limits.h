#pragma once
#include <QtGlobal>

namespace quarnel {

// The largest picture a decoder makes: 64 megapixels are 256 MB at 32 bits. A file declaring
// more is refused before anything is allocated for it.
inline constexpr qint64 kMaxPicturePixels = qint64(1) << 26;

}  // namespace quarnel
