#include "platform/ui/align.h"

#include <algorithm>

namespace quarnel {

namespace {

// Whether a goes before b in its alignment group (b came earlier in the list).
bool InsertBefore(const TRect& a, const TRect& b, TAlign align) {
  switch (align) {
    case alTop:
      return a.Top < b.Top;
    case alBottom:
      return a.Bottom >= b.Bottom;
    case alLeft:
      return a.Left < b.Left;
    case alRight:
      return a.Right >= b.Right;
    default:
      return false;
  }
}

}  // namespace

void AlignItems(const TRect& client, std::vector<TAlignItem>& items) {
  TRect r = client;
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<int> group;
    for (int i = 0; i < int(items.size()); ++i) {
      if (!items[i].Visible || items[i].Align != align) continue;
      auto at = group.begin();
      while (at != group.end() && !InsertBefore(items[i].Bounds, items[*at].Bounds, align)) ++at;
      group.insert(at, i);
    }
    for (int i : group) {
      TRect& b = items[i].Bounds;
      const int w = std::max(0, b.Width());
      const int h = std::max(0, b.Height());
      const int spanW = std::max(0, r.Width());
      const int spanH = std::max(0, r.Height());
      switch (align) {
        case alTop:
          b = Bounds(r.Left, r.Top, spanW, h);
          r.Top += h;
          break;
        case alBottom:
          b = Bounds(r.Left, r.Bottom - h, spanW, h);
          r.Bottom -= h;
          break;
        case alLeft:
          b = Bounds(r.Left, r.Top, w, spanH);
          r.Left += w;
          break;
        case alRight:
          b = Bounds(r.Right - w, r.Top, w, spanH);
          r.Right -= w;
          break;
        default:
          b = Bounds(r.Left, r.Top, spanW, spanH);
          break;
      }
    }
  }
}

}  // namespace quarnel
