#pragma once
// The arithmetic of the preview's page area as plain functions: zoom, pages per row, where each
// page lies on the desk, the scroll ranges, which page the view is on, where a page's content
// is drawn and how far to scroll so that a search hit is seen. The preview window feeds them
// its page box size and the pages' geometry and applies the results to its widgets.
//
// Desk coordinates have their origin at the top-left of the page box; a desk point (x, y)
// appears on screen at (x + ScrollX, y + ScrollY), ScrollX and ScrollY being the negated
// scroll bar positions. Page sizes are engine pixels; Scale is screen pixels per engine pixel.
#include <QSize>
#include <QtGlobal>
#include <vector>

#include "platform/graphics/rect.h"

namespace quarnel {

// Zoom modes of the preview.
enum : quint8 { jqzmFixed = 0, jqzmPageWidth = 1, jqzmWholePage = 2, jqzmTwoPages = 3 };

// The room between pages and around the desk.
inline constexpr int jqPreviewGap = 10;

struct TjqPreviewLayout {
  double Scale = 1.0;
  int Columns = 1;               // pages per row
  std::vector<TRect> PageRects;  // per page, in desk coordinates
  int MaxRight = 0;              // largest right and bottom edge over all pages
  int MaxBottom = 0;
  // Scroll bar maxima; a range of 0 disables its scroll bar.
  int HorzRange = 0;
  int VertRange = 0;
};

// The scale a zoom mode gives for the current page's size (W x H engine pixels) in a page box
// of boxWidth x boxHeight; mode 0 keeps scale. A page without size keeps it as well.
double jqPreviewZoomScale(quint8 zoomMode, double scale, QSize currentPage, int boxWidth,
                          int boxHeight);

// Lays out pages (their PageWidth x PageHeight) with the zoom of zoomMode/scale, taking W and H
// from pages[currentIndex]. Without pages the result is empty with the scale unchanged.
TjqPreviewLayout jqLayoutPreviewPages(const std::vector<QSize>& pages, int currentIndex,
                                      quint8 zoomMode, double scale, int boxWidth, int boxHeight);

// The index of the first page whose top < 11 - scrollY < bottom, or -1 (scrollY is the negated
// vertical position).
int jqPreviewPageAtScroll(const std::vector<TRect>& pageRects, int scrollY);
// The index of the first page that contains the desk point, or -1.
int jqPreviewPageAt(const std::vector<TRect>& pageRects, TPoint deskPoint);
// A desk point as a point of the page at pageRect: the offset from the page's corner divided
// by scale, rounded.
TPoint jqPreviewPagePoint(const TRect& pageRect, TPoint deskPoint, double scale);

// Where a page's content is drawn on screen. With withinMargins the page's screen rectangle;
// otherwise the printable area inside the margins (engine pixels), scaled and placed relative
// to the screen rectangle.
struct TjqPreviewPageArea {
  bool WithinMargins = true;
  int OffsetX = 0;  // unprintable offsets and printable size, engine pixels
  int OffsetY = 0;
  int PrintWidth = 0;
  int PrintHeight = 0;
  TRect Margins;  // left, top, right, bottom in engine pixels
};
TRect jqPreviewContentRect(const TRect& screenRect, const TjqPreviewPageArea& area, double scale);
// The area of a prepared page as its record holds it.
struct TjqPreparedPageRec;
TjqPreviewPageArea jqPreviewPageArea(const TjqPreparedPageRec& rec);

// A search hit (bounds in engine pixels of the page) in screen pixels relative to the page's
// corner: Round(scale x left), Round(scale x top), Round(scale x width), Round(scale x height).
TRect jqPreviewHitRect(const TRect& hitBounds, double scale);
// The scroll bar positions (horizontal, vertical) that show a hit: the page 10 pixels from the
// box's top-left, unless the hit would end beyond the box, in which case it ends at the box's
// edge. The caller keeps them within the scroll ranges.
TPoint jqPreviewHitScroll(const TRect& pageRect, const TRect& hitBounds, double scale, int boxWidth,
                          int boxHeight);

}  // namespace quarnel
