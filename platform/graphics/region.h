#pragma once
// TRegion: a set of pixels made of rectangles, the stand-in for region handles. It is a value:
// copies are independent, so there is nothing to delete.
#include <QRegion>

#include "platform/graphics/rect.h"

namespace quarnel {

enum TRegionCombine { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

class TRegion {
 public:
  TRegion() = default;
  explicit TRegion(const TRect& rect) : region_(rect.Normalized().ToQRect()) {}
  explicit TRegion(const QRegion& region) : region_(region) {}

  static TRegion CreateRectRgn(int left, int top, int right, int bottom) {
    return TRegion(TRect(left, top, right, bottom));
  }

  // This region := a op b (RGN_COPY takes a).
  void Combine(const TRegion& a, const TRegion& b, TRegionCombine mode);
  void Union(const TRegion& other) { region_ = region_.united(other.region_); }
  void Intersect(const TRegion& other) { region_ = region_.intersected(other.region_); }
  void Subtract(const TRegion& other) { region_ = region_.subtracted(other.region_); }
  void Offset(int dx, int dy) { region_.translate(dx, dy); }

  bool IsEmpty() const { return region_.isEmpty(); }
  // The bounding rectangle (the classic GetRgnBox).
  TRect Box() const { return TRect::FromQRect(region_.boundingRect()); }
  bool Contains(int x, int y) const { return region_.contains(QPoint(x, y)); }
  bool Intersects(const TRect& rect) const {
    return !rect.IsEmpty() && region_.intersects(rect.ToQRect());
  }

  const QRegion& ToQRegion() const { return region_; }
  friend bool operator==(const TRegion& a, const TRegion& b) { return a.region_ == b.region_; }

 private:
  QRegion region_;
};

inline void TRegion::Combine(const TRegion& a, const TRegion& b, TRegionCombine mode) {
  switch (mode) {
    case RGN_AND:
      region_ = a.region_.intersected(b.region_);
      break;
    case RGN_OR:
      region_ = a.region_.united(b.region_);
      break;
    case RGN_XOR:
      region_ = a.region_.xored(b.region_);
      break;
    case RGN_DIFF:
      region_ = a.region_.subtracted(b.region_);
      break;
    case RGN_COPY:
      region_ = a.region_;
      break;
  }
}

}  // namespace quarnel
