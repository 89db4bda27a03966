#include "engine/preview/preview_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/files/prepared_pages.h"
#include "engine/model/view_support.h"

namespace quarnel {

namespace {

int ScaledWidth(QSize page, double scale) { return jqRoundPx(page.width() * scale); }
int ScaledHeight(QSize page, double scale) { return jqRoundPx(page.height() * scale); }

}  // namespace

double jqPreviewZoomScale(quint8 zoomMode, double scale, QSize currentPage, int boxWidth,
                          int boxHeight) {
  const int w = currentPage.width();
  const int h = currentPage.height();
  switch (zoomMode) {
    case jqzmPageWidth:
      return w > 0 ? double(boxWidth - 20) / w : scale;
    case jqzmWholePage:
      return h > 0 ? double(boxHeight - 20) / h : scale;
    case jqzmTwoPages:
      return w > 0 ? double(boxWidth - 30) / (2.0 * w) : scale;
    default:
      return scale;
  }
}

TjqPreviewLayout jqLayoutPreviewPages(const std::vector<QSize>& pages, int currentIndex,
                                      quint8 zoomMode, double scale, int boxWidth, int boxHeight) {
  TjqPreviewLayout layout;
  layout.Scale = scale;
  if (pages.empty()) return layout;
  const QSize current = pages[size_t(std::clamp(currentIndex, 0, int(pages.size()) - 1))];
  layout.Scale = jqPreviewZoomScale(zoomMode, scale, current, boxWidth, boxHeight);
  const double s = layout.Scale;

  // Pages per row: the longest run of consecutive pages that fit side by side. A page that
  // does not fit ends the run and is not counted in the next one.
  int cols = 0, run = 0, x = jqPreviewGap;
  for (const QSize& page : pages) {
    const int f = ScaledWidth(page, s) + x + jqPreviewGap;
    if (f > boxWidth) {
      cols = std::max(cols, run);
      x = jqPreviewGap;
      run = 0;
    } else {
      x = f;
      ++run;
    }
  }
  cols = std::max(cols, run);
  if (cols == 0) cols = 1;
  if (zoomMode == jqzmWholePage) cols = 1;
  if (zoomMode == jqzmTwoPages) cols = 2;
  layout.Columns = cols;

  layout.PageRects.resize(pages.size());
  int y = jqPreviewGap;
  for (size_t first = 0; first < pages.size(); first += size_t(cols)) {
    const size_t end = std::min(pages.size(), first + size_t(cols));
    int rowX = jqPreviewGap;
    int rowHeight = 0;
    for (size_t i = first; i < end; ++i) {
      const int w = ScaledWidth(pages[i], s);
      const int h = ScaledHeight(pages[i], s);
      const int left = (cols == 1 && w < boxWidth) ? (boxWidth - w) / 2 : rowX;
      layout.PageRects[i] = TRect(left, y, left + w, y + h);
      rowX += w + jqPreviewGap;
      rowHeight = std::max(rowHeight, h);
      layout.MaxRight = std::max(layout.MaxRight, left + w);
      layout.MaxBottom = std::max(layout.MaxBottom, y + h);
    }
    y += rowHeight + jqPreviewGap;
  }

  const auto range = [](int extent) { return extent > 0 ? extent + jqPreviewGap : 0; };
  layout.HorzRange = range(layout.MaxRight - boxWidth);
  layout.VertRange = range(layout.MaxBottom - boxHeight);
  return layout;
}

int jqPreviewPageAtScroll(const std::vector<TRect>& pageRects, int scrollY) {
  const int probe = 11 - scrollY;
  for (size_t i = 0; i < pageRects.size(); ++i)
    if (pageRects[i].Top < probe && probe < pageRects[i].Bottom) return int(i);
  return -1;
}

int jqPreviewPageAt(const std::vector<TRect>& pageRects, TPoint deskPoint) {
  for (size_t i = 0; i < pageRects.size(); ++i)
    if (pageRects[i].Contains(deskPoint)) return int(i);
  return -1;
}

TPoint jqPreviewPagePoint(const TRect& pageRect, TPoint deskPoint, double scale) {
  if (scale <= 0) return TPoint(0, 0);
  return TPoint(jqRoundPx((deskPoint.x() - pageRect.Left) / scale),
                jqRoundPx((deskPoint.y() - pageRect.Top) / scale));
}

TRect jqPreviewContentRect(const TRect& screenRect, const TjqPreviewPageArea& area, double scale) {
  if (area.WithinMargins) return screenRect;
  const int left = jqRoundPx((area.OffsetX + area.Margins.Left) * scale);
  const int top = jqRoundPx((area.OffsetY + area.Margins.Top) * scale);
  const int width = jqRoundPx((area.PrintWidth - area.Margins.Left - area.Margins.Right) * scale);
  const int height = jqRoundPx((area.PrintHeight - area.Margins.Top - area.Margins.Bottom) * scale);
  return Bounds(left, top, width, height).Offset(screenRect.Left, screenRect.Top);
}

TjqPreviewPageArea jqPreviewPageArea(const TjqPreparedPageRec& rec) {
  TjqPreviewPageArea area;
  area.WithinMargins = rec.WithinMargins != 0;
  area.OffsetX = rec.Geometry.OffsetX;
  area.OffsetY = rec.Geometry.OffsetY;
  area.PrintWidth = rec.Geometry.PrintWidth;
  area.PrintHeight = rec.Geometry.PrintHeight;
  area.Margins = TRect(rec.Margins.Left, rec.Margins.Top, rec.Margins.Right, rec.Margins.Bottom);
  return area;
}

TRect jqPreviewHitRect(const TRect& hitBounds, double scale) {
  const int tx = jqRoundPx(scale * hitBounds.Left);
  const int ty = jqRoundPx(scale * hitBounds.Top);
  return Bounds(tx, ty, jqRoundPx(scale * hitBounds.Width()),
                jqRoundPx(scale * hitBounds.Height()));
}

TPoint jqPreviewHitScroll(const TRect& pageRect, const TRect& hitBounds, double scale, int boxWidth,
                          int boxHeight) {
  const TRect hit = jqPreviewHitRect(hitBounds, scale);
  int v = pageRect.Top - jqPreviewGap;
  if (jqPreviewGap + hit.Bottom > boxHeight) v = pageRect.Top + hit.Bottom - boxHeight;
  int h = pageRect.Left - jqPreviewGap;
  if (jqPreviewGap + hit.Right > boxWidth) h = pageRect.Left + hit.Right - boxWidth;
  return TPoint(h, v);
}

}  // namespace quarnel
