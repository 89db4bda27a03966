#pragma once
// The arithmetic of docks, toolbars and aligned controls as plain functions over numbers: the
// widgets read their state into these records, call the function and write the result back.
#include <QPoint>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "platform/graphics/rect.h"
#include "platform/ui/align.h"

namespace quarnel {

// The alignment engine lives with the platform's controls; the designer keeps its names.
using TjqAlignItem = TAlignItem;
inline void jqAlignItems(const TRect& client, std::vector<TjqAlignItem>& items) {
  AlignItems(client, items);
}

// Which edge of its form a dock lies on.
enum class TjqDockSide : quint8 { Top, Bottom, Left, Right };

constexpr bool jqIsVerticalSide(TjqDockSide side) {
  return side == TjqDockSide::Left || side == TjqDockSide::Right;
}

// A child of a dock along the axis across the rows: Top and Height in horizontal docks, Left and
// Width in vertical ones.
struct TjqRowSpan {
  int Pos = 0;
  int Len = 0;
  bool Visible = true;
};

// The row layout of a dock (AdjustBounds): removes empty rows, makes room for controls beyond the
// rows and returns the dock's new extent across the rows (a whole number of rows plus one pixel,
// or more for controls that stick out). The spans get their new positions. A dock without
// children is 1 pixel thick.
int jqLayoutDockRows(TjqDockSide side, int rowSize, int extent, std::vector<TjqRowSpan>& spans);

// delta cut to a whole multiple of step, rounding toward zero.
int jqCutToStep(int delta, int step);

// A control of a dock seen along the rows (Along, AlongLen) and across them (Across, AcrossLen).
struct TjqDockBox {
  int Along = 0;
  int AlongLen = 0;
  int Across = 0;
  int AcrossLen = 0;
  bool Visible = true;
};

// The checking passes of a toolbar move inside its dock.
struct TjqMoveCheck {
  int Along = 0;          // the position along the rows the toolbar may take
  bool Floating = false;  // dragged far enough off the dock's start to float
  int Passes = 0;         // the pass the check loop ended in (1..4)

  // A loop that needed three or more passes found no free place.
  bool Refused() const { return !Floating && Passes >= 3; }
};

// Checks a move of a toolbar (alongLen x acrossLen) to (along, across) in a dock dockLength long
// among the dock's other controls: clamps the position to the dock, pushes it off other controls
// of the same rows, and decides whether it floats (more than 20 pixels before the dock's start,
// only when canFloat).
TjqMoveCheck jqCheckMove(int along, int across, int alongLen, int acrossLen, int dockLength,
                         bool canFloat, const std::vector<TjqDockBox>& others);

// A child of a toolbar for re-orientation.
struct TjqBarChild {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TAlign Align = alNone;
  bool Visible = true;
};

// Re-orients a toolbar for a horizontal (dock top or bottom, or floating) or vertical layout:
// width and height of the toolbar are exchanged when they point the wrong way, and every visible
// child that is not aligned along the new direction takes it: its position along the bar carries
// over (Left = Top or Top = Left), so does its length, and alBottom turns into alRight (and back).
void jqReorientBar(std::vector<TjqBarChild>& children, bool horizontal, int& width, int& height);

// The length a toolbar takes: its visible children's lengths along the bar plus 4.
int jqBarLength(const std::vector<TjqBarChild>& children, bool horizontal);

enum TjqOrientation : quint8 { toAny, toVertOnly, toHorzOnly };

// Where a dock takes a floating toolbar dropped at point (in the dock's coordinates); nothing when
// the toolbar's orientation refuses the dock. alongLen and acrossLen are the toolbar's length and
// thickness once it lies in the dock: it goes into a new row on the dock's inner side, at the
// point's offset along the rows kept inside the dock.
std::optional<QPoint> jqDropPosition(TjqDockSide side, int dockWidth, int dockHeight, QPoint point,
                                     int alongLen, int acrossLen, TjqOrientation orientation);

// The position DockToDefault gives a toolbar acrossLen thick: a new row on the dock's inner side.
QPoint jqDefaultDockPosition(TjqDockSide side, int dockWidth, int dockHeight, int acrossLen);

}  // namespace quarnel
