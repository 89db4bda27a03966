#pragma once
// The designer's names for the platform's control base: its tool controls stand on TControl and
// its windowed ones (docks, toolbars) on TCustomControl.
#include "platform/ui/control.h"

namespace quarnel {

using TjqCustomControl = TCustomControl;
using TjqAlignUpdate = TAlignUpdate;

inline TAlign jqAlignOf(const QWidget* widget) { return AlignOf(widget); }
inline void jqSetAlign(QWidget* widget, TAlign align) { SetAlignOf(widget, align); }
inline bool jqIsVisible(const QWidget* widget) { return IsControlVisible(widget); }
inline void jqAlignControls(QWidget* parent) { AlignControls(parent); }
inline TRect jqClientRect(const QWidget* widget) { return ClientRectOf(widget); }
inline TPoint jqCursorPos() { return CursorPos(); }
inline void jqTrackMouse(const QMouseEvent& event) { TrackMouse(event); }
inline void jqFrame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor) {
  Frame3D(canvas, rect, topColor, bottomColor);
}
template <typename F>
void jqHandleEvent(F&& work) {
  GuardEvent(std::forward<F>(work));
}

}  // namespace quarnel
