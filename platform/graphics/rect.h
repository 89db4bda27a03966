#pragma once
// The classic rectangle: Right and Bottom lie just outside the area, so Width = Right - Left.
// QRect counts its right edge inside, which is why drawing code speaks TRect throughout.
#include <QPoint>
#include <QRect>
#include <algorithm>

namespace quarnel {

using TPoint = QPoint;

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int left, int top, int right, int bottom)
      : Left(left), Top(top), Right(right), Bottom(bottom) {}

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr TPoint TopLeft() const { return TPoint(Left, Top); }
  constexpr TPoint BottomRight() const { return TPoint(Right, Bottom); }
  constexpr bool Contains(int x, int y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  constexpr bool Contains(TPoint p) const { return Contains(p.x(), p.y()); }

  // Left <= Right and Top <= Bottom, as the drawing calls take their corners.
  constexpr TRect Normalized() const {
    return TRect(std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                 std::max(Top, Bottom));
  }
  constexpr TRect Offset(int dx, int dy) const {
    return TRect(Left + dx, Top + dy, Right + dx, Bottom + dy);
  }
  constexpr TRect Inflate(int dx, int dy) const {
    return TRect(Left - dx, Top - dy, Right + dx, Bottom + dy);
  }
  // The common part; an empty rectangle (all zero) when they do not overlap.
  constexpr TRect Intersected(const TRect& other) const {
    TRect r(std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
            std::min(Bottom, other.Bottom));
    return r.IsEmpty() ? TRect() : r;
  }
  constexpr bool Intersects(const TRect& other) const { return !Intersected(other).IsEmpty(); }

  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  static TRect FromQRect(const QRect& r) {
    return TRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
  }

  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect Rect(int left, int top, int right, int bottom) {
  return TRect(left, top, right, bottom);
}
constexpr TRect Bounds(int left, int top, int width, int height) {
  return TRect(left, top, left + width, top + height);
}

}  // namespace quarnel
