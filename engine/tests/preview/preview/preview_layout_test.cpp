// Zoom, pages per row, placement, scroll ranges and the hit scroll of the preview's page area.
#include "engine/preview/preview_layout.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

// A4 portrait on the virtual printer, in engine pixels.
const QSize kA4(758, 1072);

TEST(PreviewLayout, A4AtFullSizeIsCentredAlone) {
  const TjqPreviewLayout l = jqLayoutPreviewPages({kA4, kA4}, 0, jqzmFixed, 1.0, 800, 600);
  EXPECT_EQ(l.Columns, 1);
  EXPECT_EQ(l.PageRects[0], TRect(21, 10, 779, 1082));
  EXPECT_EQ(l.PageRects[1], TRect(21, 1092, 779, 2164));
  EXPECT_EQ(l.HorzRange, 0);
  EXPECT_EQ(l.VertRange, 2164 - 600 + 10);
}

TEST(PreviewLayout, ZoomModes) {
  struct Row {
    const char* name;
    quint8 mode;
    double expectedScale;
    int expectedColumns;
  };
  const Row rows[] = {
      {"fixed keeps the scale", jqzmFixed, 0.5, 2},
      {"page width", jqzmPageWidth, (800 - 20) / 758.0, 1},
      {"whole page", jqzmWholePage, (600 - 20) / 1072.0, 1},
      {"two pages", jqzmTwoPages, (800 - 30) / (2 * 758.0), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TjqPreviewLayout l = jqLayoutPreviewPages({kA4, kA4, kA4}, 0, row.mode, 0.5, 800, 600);
    EXPECT_DOUBLE_EQ(l.Scale, row.expectedScale);
    EXPECT_EQ(l.Columns, row.expectedColumns);
  }
}

TEST(PreviewLayout, TwoPagesModeAlwaysPutsTwoPagesInARow) {
  // A very wide second page would not fit beside the first, the mode still pairs them.
  const TjqPreviewLayout l =
      jqLayoutPreviewPages({kA4, QSize(3000, 500), kA4}, 0, jqzmTwoPages, 1.0, 800, 600);
  EXPECT_EQ(l.Columns, 2);
  EXPECT_EQ(l.PageRects[0].Top, l.PageRects[1].Top);
  EXPECT_EQ(l.PageRects[1].Left, l.PageRects[0].Right + 10);
  EXPECT_GT(l.PageRects[2].Top, l.PageRects[0].Bottom);
}

TEST(PreviewLayout, PagesPerRowIsTheLongestRunThatFits) {
  // At 10 % an A4 page is 76 pixels wide: 10 + 8 * (76 + 10) = 698 fits in 700, a ninth does
  // not; the page that breaks a run is not counted in the next one.
  std::vector<QSize> pages(20, kA4);
  TjqPreviewLayout l = jqLayoutPreviewPages(pages, 0, jqzmFixed, 0.1, 700, 600);
  EXPECT_EQ(l.Columns, 8);
  EXPECT_EQ(l.PageRects[8].Top, l.PageRects[0].Bottom + 10);
  EXPECT_EQ(l.PageRects[8].Left, 10);

  // A wide page in the middle: runs of 2 and 1 around it, the wide page alone fits nowhere.
  l = jqLayoutPreviewPages({kA4, kA4, QSize(5000, 100), kA4}, 0, jqzmFixed, 0.1, 200, 600);
  EXPECT_EQ(l.Columns, 2);
}

TEST(PreviewLayout, ScrollRanges) {
  struct Row {
    const char* name;
    int boxHeight;
    int expectedVert;
  };
  // The page is 1072 high and starts 10 pixels down; a range above 0 grows by 10.
  const Row rows[] = {
      {"page lower than the box", 1200, 0},
      {"exact fit", 1082, 0},
      {"five pixels over", 1077, 15},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TjqPreviewLayout l = jqLayoutPreviewPages({kA4}, 0, jqzmFixed, 1.0, 800, row.boxHeight);
    EXPECT_EQ(l.VertRange, row.expectedVert);
  }
  // Wider than the box: the page sits at the left gap and the range holds the overhang.
  EXPECT_EQ(jqLayoutPreviewPages({kA4}, 0, jqzmFixed, 1.0, 753, 600).HorzRange, 768 - 753 + 10);
}

TEST(PreviewLayout, NoPagesKeepTheScale) {
  const TjqPreviewLayout l = jqLayoutPreviewPages({}, 0, jqzmPageWidth, 0.75, 800, 600);
  EXPECT_TRUE(l.PageRects.empty());
  EXPECT_DOUBLE_EQ(l.Scale, 0.75);
}

TEST(PreviewLayout, PageAtScrollAndPoint) {
  const std::vector<TRect> rects{TRect(21, 10, 779, 1082), TRect(21, 1092, 779, 2164)};
  EXPECT_EQ(jqPreviewPageAtScroll(rects, 0), 0);
  EXPECT_EQ(jqPreviewPageAtScroll(rects, -1082), 1);   // 11 + 1082 = 1093 lies on page 2
  EXPECT_EQ(jqPreviewPageAtScroll(rects, -1075), -1);  // the gap between the pages
  EXPECT_EQ(jqPreviewPageAt(rects, TPoint(21, 1092)), 1);
  EXPECT_EQ(jqPreviewPageAt(rects, TPoint(779, 500)), -1);
  EXPECT_EQ(jqPreviewPagePoint(rects[1], TPoint(121, 1192), 0.5), TPoint(200, 200));
}

TEST(PreviewLayout, ContentRectWithAndWithoutMargins) {
  const TRect screen(100, 50, 858, 1122);
  TjqPreviewPageArea area;
  EXPECT_EQ(jqPreviewContentRect(screen, area, 1.0), screen);
  area.WithinMargins = false;
  area.OffsetX = 10;
  area.OffsetY = 20;
  area.PrintWidth = 700;
  area.PrintHeight = 1000;
  area.Margins = TRect(30, 40, 50, 60);
  EXPECT_EQ(jqPreviewContentRect(screen, area, 0.5), TRect(120, 80, 120 + 310, 80 + 450));
}

TEST(PreviewLayout, HitScroll) {
  const TRect page(21, 1092, 779, 2164);
  // A hit near the top: the page starts 10 pixels below the box's top.
  EXPECT_EQ(jqPreviewHitScroll(page, TRect(50, 40, 150, 60), 1.0, 800, 600), TPoint(11, 1082));
  // A hit low on the page ends at the box's bottom; one far right at its right edge.
  EXPECT_EQ(jqPreviewHitScroll(page, TRect(700, 900, 900, 920), 1.0, 800, 600),
            TPoint(21 + 900 - 800, 1092 + 920 - 600));
  EXPECT_EQ(jqPreviewHitRect(TRect(101, 50, 201, 61), 0.5), TRect(50, 25, 100, 31));
}

}  // namespace
}  // namespace quarnel
