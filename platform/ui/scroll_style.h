#pragma once
// Which scroll bars a scrolling control shows, with the classic ordinals.
#include <QtGlobal>

namespace quarnel {

enum TScrollStyle : quint8 { ssNone, ssHorizontal, ssVertical, ssBoth };

}  // namespace quarnel
