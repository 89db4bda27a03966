#pragma once
// A top-level window's placement as the classic window manager reported it: its show command,
// the rectangle it has when restored (outer frame, screen coordinates), and the positions it
// takes when minimized and maximized. Qt has no minimized or maximized positions; they are
// kept with the window so that what is set can be read back.
#include "platform/graphics/rect.h"

class QWidget;

namespace quarnel {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

inline constexpr int WPF_SETMINPOSITION = 1;
inline constexpr int WPF_RESTORETOMAXIMIZED = 2;

struct TWindowPlacement {
  int Flags = 0;
  int ShowCmd = SW_SHOWNORMAL;
  TPoint MinPosition{-1, -1};
  TPoint MaxPosition{-1, -1};
  TRect NormalPosition;
};

// The show command follows the window state (1 normal, 2 minimized, 3 maximized) whether or
// not the window is visible; a minimized window that was maximized has WPF_RESTORETOMAXIMIZED.
TWindowPlacement GetWindowPlacement(const QWidget* window);
// Sets the restored rectangle (also while the window is maximized or minimized) and the two
// positions, then applies the show command: 0 hides a visible window, 1, 5 and 9 restore,
// 2, 6 and 7 minimize, 3 maximizes; 4 and 8 only show.
void SetWindowPlacement(QWidget* window, const TWindowPlacement& placement);

}  // namespace quarnel
