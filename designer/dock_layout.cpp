#include "designer/dock_layout.h"

#include <algorithm>
#include <numeric>

namespace quarnel {

int jqLayoutDockRows(TjqDockSide side, int rowSize, int extent, std::vector<TjqRowSpan>& spans) {
  if (spans.empty()) return 1;
  const int R = std::max(1, rowSize);
  const bool atStart = side == TjqDockSide::Top || side == TjqDockSide::Left;
  const int rows = std::max(0, extent) / R;
  int C = R * rows + 1;

  // Row lines from the form's edge inwards; a removed row of a top or left dock brings the next
  // row onto the same line, which is therefore looked at again.
  int P = atStart ? 0 : extent;
  for (int i = 0; i < rows; ++i) {
    bool empty = true;
    for (const TjqRowSpan& s : spans) {
      if (!s.Visible) continue;
      const bool onLine = atStart ? s.Pos == P : s.Pos + s.Len == P;
      if (onLine || (s.Pos < P && P < s.Pos + s.Len)) {
        empty = false;
        break;
      }
    }
    if (empty) {
      for (TjqRowSpan& s : spans) {
        if (s.Visible && (atStart ? s.Pos > P : s.Pos + s.Len > P)) s.Pos -= R;
      }
      C -= R;
      if (atStart) continue;
    }
    P = atStart ? P + R : P - R;
  }

  // Controls beyond the rows widen the dock. All of them count, so that no control is left
  // sticking out of its dock when several lie beyond it.
  if (atStart) {
    int farthest = C;
    for (const TjqRowSpan& s : spans) {
      if (s.Visible) farthest = std::max(farthest, s.Pos + s.Len);
    }
    if (farthest > C) C = farthest + 1;
  } else {
    int lowest = 0;
    for (const TjqRowSpan& s : spans) {
      if (s.Visible) lowest = std::min(lowest, s.Pos);
    }
    if (lowest < 0) {
      const int shift = 1 - lowest;
      C += shift;
      for (TjqRowSpan& s : spans) {
        if (s.Visible) s.Pos += shift;
      }
    }
    for (const TjqRowSpan& s : spans) {
      if (s.Visible) C = std::max(C, s.Pos + s.Len);
    }
  }
  return C;
}

int jqCutToStep(int delta, int step) {
  if (step <= 1) return delta;
  return delta / step * step;  // C++ division truncates toward zero
}

TjqMoveCheck jqCheckMove(int along, int across, int alongLen, int acrossLen, int dockLength,
                         bool canFloat, const std::vector<TjqDockBox>& others) {
  TjqMoveCheck result;
  bool floating = false;
  int pass = 1;
  for (;; ++pass) {
    // A pass that had to adjust anything (even back to where it began) calls for another.
    bool changed = false;
    auto take = [&](int value) {
      if (value != along) changed = true;
      along = value;
    };
    if (along < -20) floating = true;
    if (along < 0) take(0);
    if (along + alongLen > dockLength) take(dockLength - alongLen);
    if (!floating) {
      for (const TjqDockBox& o : others) {
        if (!o.Visible) continue;
        const bool sameRows = across < o.Across + o.AcrossLen && o.Across < across + acrossLen;
        if (!sameRows) continue;
        if (along >= o.Along && along < o.Along + o.AlongLen) take(o.Along + o.AlongLen);
        if (along < o.Along && o.Along < along + alongLen) take(o.Along - alongLen);
      }
    }
    if (!changed || floating || pass == 4) break;
  }
  result.Along = along;
  result.Floating = floating && canFloat;
  result.Passes = pass;
  return result;
}

void jqReorientBar(std::vector<TjqBarChild>& children, bool horizontal, int& width, int& height) {
  if (horizontal ? width < height : height < width) std::swap(width, height);
  const TAlign first = horizontal ? alLeft : alTop;
  const TAlign last = horizontal ? alRight : alBottom;
  for (TjqBarChild& c : children) {
    if (!c.Visible || c.Align == first || c.Align == last) continue;
    if (c.Align == (horizontal ? alBottom : alRight)) {
      c.Align = last;
    } else {
      if (horizontal) {
        c.Left = c.Top;
      } else {
        c.Top = c.Left;
      }
      c.Align = first;
    }
    // The length along the bar carries over, and so does the thickness.
    std::swap(c.Width, c.Height);
  }
}

int jqBarLength(const std::vector<TjqBarChild>& children, bool horizontal) {
  int length = 4;
  for (const TjqBarChild& c : children) {
    if (c.Visible) length += horizontal ? c.Width : c.Height;
  }
  return length;
}

std::optional<QPoint> jqDropPosition(TjqDockSide side, int dockWidth, int dockHeight, QPoint point,
                                     int alongLen, int acrossLen, TjqOrientation orientation) {
  const bool vertical = jqIsVerticalSide(side);
  if (vertical && orientation == toHorzOnly) return std::nullopt;
  if (!vertical && orientation == toVertOnly) return std::nullopt;
  auto clamp = [](int v, int high) { return std::max(0, std::min(v, high)); };
  if (vertical) {
    const int x = side == TjqDockSide::Right ? 1 - acrossLen : dockWidth - 1;
    return QPoint(x, clamp(point.y(), dockHeight - alongLen));
  }
  const int y = side == TjqDockSide::Bottom ? 1 - acrossLen : dockHeight - 1;
  return QPoint(clamp(point.x(), dockWidth - alongLen), y);
}

QPoint jqDefaultDockPosition(TjqDockSide side, int dockWidth, int dockHeight, int acrossLen) {
  switch (side) {
    case TjqDockSide::Top:
      return QPoint(0, dockHeight - 1);
    case TjqDockSide::Bottom:
      return QPoint(0, 1 - acrossLen);
    case TjqDockSide::Left:
      return QPoint(dockWidth - 1, 0);
    case TjqDockSide::Right:
      return QPoint(1 - acrossLen, 0);
  }
  return QPoint();
}

}  // namespace quarnel
