#pragma once
// Small value types of the controls: control alignment, mouse buttons and the
// mouse events, with their classic ordinals.
#include <QtGlobal>
#include <functional>

#include "platform/rtl/object.h"
#include "platform/ui/keys.h"

namespace quarnel {

enum TAlign : quint8 { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TMouseButton : quint8 { mbLeft, mbRight, mbMiddle };

// x and y are in the control's own client coordinates.
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

}  // namespace quarnel
