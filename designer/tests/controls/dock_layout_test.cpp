// The layout arithmetic of docks, toolbars and aligned controls, without widgets.
#include "designer/dock_layout.h"

#include <gtest/gtest.h>

namespace quarnel {
namespace {

TEST(DockLayoutTest, AlignItemsPlacesGroupsInClassicOrder) {
  // A form 200 x 100 with two docks at the top (given in reverse order), one at the bottom, a
  // left and a right dock and a client area.
  std::vector<TjqAlignItem> items = {
      {Bounds(0, 30, 10, 27), alTop, true},    // second top dock (lies lower)
      {Bounds(0, 0, 10, 20), alTop, true},     // first top dock
      {Bounds(0, 0, 10, 15), alBottom, true},  // bottom
      {Bounds(5, 5, 30, 10), alLeft, true},    // left
      {Bounds(0, 0, 25, 10), alRight, true},   // right
      {Bounds(0, 0, 1, 1), alClient, true},    // client
      {Bounds(7, 7, 9, 9), alNone, true},      // not aligned: untouched
      {Bounds(3, 3, 50, 50), alTop, false},    // hidden: untouched
  };
  jqAlignItems(TRect(0, 0, 200, 100), items);
  EXPECT_EQ(items[1].Bounds, Bounds(0, 0, 200, 20));
  EXPECT_EQ(items[0].Bounds, Bounds(0, 20, 200, 27));
  EXPECT_EQ(items[2].Bounds, Bounds(0, 85, 200, 15));
  EXPECT_EQ(items[3].Bounds, Bounds(0, 47, 30, 38));
  EXPECT_EQ(items[4].Bounds, Bounds(175, 47, 25, 38));
  EXPECT_EQ(items[5].Bounds, Bounds(30, 47, 145, 38));
  EXPECT_EQ(items[6].Bounds, Bounds(7, 7, 9, 9));
  EXPECT_EQ(items[7].Bounds, Bounds(3, 3, 50, 50));
}

TEST(DockLayoutTest, AlignItemsOrdersTiesByListAndRightEdgesFromTheRight) {
  // A toolbar's client rectangle (the panel shrunk by one pixel): a grip and three buttons, two
  // of them at the same Left, and a right-aligned control.
  std::vector<TjqAlignItem> items = {
      {Bounds(0, 0, 11, 11), alLeft, true},  {Bounds(40, 0, 23, 22), alLeft, true},
      {Bounds(40, 0, 8, 8), alLeft, true},   {Bounds(12, 0, 23, 22), alLeft, true},
      {Bounds(0, 0, 30, 22), alRight, true},
  };
  jqAlignItems(TRect(1, 1, 199, 25), items);
  EXPECT_EQ(items[0].Bounds, Bounds(1, 1, 11, 24));
  EXPECT_EQ(items[3].Bounds, Bounds(12, 1, 23, 24));
  EXPECT_EQ(items[1].Bounds, Bounds(35, 1, 23, 24));
  EXPECT_EQ(items[2].Bounds, Bounds(58, 1, 8, 24));
  EXPECT_EQ(items[4].Bounds, Bounds(169, 1, 30, 24));
}

TEST(DockLayoutTest, DockRowsTable) {
  struct Row {
    const char* name;
    TjqDockSide side;
    int extent;
    std::vector<TjqRowSpan> spans;
    int wantExtent;
    std::vector<int> wantPos;
  };
  using S = TjqDockSide;
  const std::vector<Row> rows = {
      {"empty dock is one pixel", S::Top, 53, {}, 1, {}},
      {"only hidden children", S::Top, 27, {{0, 26, false}}, 1, {0}},
      {"one row stays", S::Top, 27, {{0, 26}}, 27, {0}},
      {"bar dragged a row down comes back", S::Top, 27, {{26, 26}}, 27, {0}},
      {"second row opens", S::Top, 27, {{0, 26}, {26, 26}}, 53, {0, 26}},
      {"empty first row closes", S::Top, 53, {{26, 26}}, 27, {0}},
      {"two empty rows close", S::Top, 79, {{52, 26}, {52, 26, false}}, 27, {0, 52}},
      {"empty middle row closes", S::Top, 79, {{0, 26}, {52, 26}}, 53, {0, 26}},
      {"bar two rows thick keeps both", S::Top, 53, {{0, 52}}, 53, {0}},
      {"all bars beyond the rows count", S::Top, 1, {{0, 26}, {26, 26}}, 53, {0, 26}},
      {"left dock like top", S::Left, 53, {{26, 26}}, 27, {0}},
      {"bottom one row", S::Bottom, 27, {{1, 26}}, 27, {1}},
      {"bottom new inner row", S::Bottom, 27, {{1, 26}, {-25, 26}}, 53, {27, 1}},
      {"bottom bar dragged a row up comes back", S::Bottom, 27, {{-25, 26}}, 27, {1}},
      {"bottom inner row empty", S::Bottom, 53, {{27, 26}}, 27, {1}},
      {"bottom outer row empty", S::Bottom, 53, {{1, 26}}, 27, {1}},
      {"bottom three rows, outer empty", S::Bottom, 79, {{1, 26}, {27, 26}}, 53, {1, 27}},
      {"right dock like bottom", S::Right, 53, {{27, 26}}, 27, {1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<TjqRowSpan> spans = row.spans;
    EXPECT_EQ(jqLayoutDockRows(row.side, 26, row.extent, spans), row.wantExtent);
    ASSERT_EQ(spans.size(), row.wantPos.size());
    for (size_t i = 0; i < spans.size(); ++i) EXPECT_EQ(spans[i].Pos, row.wantPos[i]) << i;
  }
}

TEST(DockLayoutTest, CutToStepRoundsTowardZero) {
  EXPECT_EQ(jqCutToStep(30, 26), 26);
  EXPECT_EQ(jqCutToStep(25, 26), 0);
  EXPECT_EQ(jqCutToStep(-30, 26), -26);
  EXPECT_EQ(jqCutToStep(-53, 26), -52);
  EXPECT_EQ(jqCutToStep(-7, 1), -7);
}

TEST(DockLayoutTest, CheckMoveTable) {
  struct Row {
    const char* name;
    int along;
    int across;
    bool canFloat;
    std::vector<TjqDockBox> others;
    int wantAlong;
    bool wantFloating;
    bool wantRefused;
  };
  // A horizontal dock 400 long; the moved toolbar is 100 x 26.
  const TjqDockBox inRow{200, 100, 0, 26, true};
  const std::vector<Row> rows = {
      {"free place", 50, 0, true, {}, 50, false, false},
      {"before the start", -5, 0, true, {}, 0, false, false},
      {"twenty before the start stays docked", -20, 0, true, {}, 0, false, false},
      {"more than twenty before floats", -21, 0, true, {}, 0, true, false},
      {"no floating without CanFloat", -40, 0, false, {}, 0, false, false},
      {"past the end", 350, 0, true, {}, 300, false, false},
      {"onto another goes to its far side", 220, 0, true, {inRow}, 300, false, false},
      {"over another's start stops before it", 150, 0, true, {inRow}, 100, false, false},
      {"other row does not push", 150, 26, true, {inRow}, 150, false, false},
      {"hidden control does not push", 150, 0, true, {{200, 100, 0, 26, false}}, 150, false, false},
      {"no room between two is refused",
       120,
       0,
       true,
       {{0, 100, 0, 26}, {150, 250, 0, 26}},
       50,
       false,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TjqMoveCheck check =
        jqCheckMove(row.along, row.across, 100, 26, 400, row.canFloat, row.others);
    EXPECT_EQ(check.Floating, row.wantFloating);
    EXPECT_EQ(check.Refused(), row.wantRefused);
    if (!row.wantRefused) {
      EXPECT_EQ(check.Along, row.wantAlong);
    }
  }
}

TEST(DockLayoutTest, ReorientTurnsChildrenAndKeepsTheirLengths) {
  // A horizontal toolbar: grip, button, separator, a right-aligned button and a hidden button.
  std::vector<TjqBarChild> children = {
      {1, 1, 11, 24, alLeft, true},    {12, 1, 23, 24, alLeft, true},  {35, 1, 8, 24, alLeft, true},
      {170, 1, 23, 24, alRight, true}, {60, 1, 23, 24, alLeft, false},
  };
  int width = 200;
  int height = 26;
  jqReorientBar(children, false, width, height);
  EXPECT_EQ(width, 26);
  EXPECT_EQ(height, 200);
  EXPECT_EQ(children[0].Align, alTop);
  EXPECT_EQ(children[0].Top, 1);
  EXPECT_EQ(children[0].Height, 11);
  EXPECT_EQ(children[1].Align, alTop);
  EXPECT_EQ(children[1].Top, 12);
  EXPECT_EQ(children[1].Height, 23);
  EXPECT_EQ(children[2].Align, alTop);
  EXPECT_EQ(children[2].Top, 35);
  EXPECT_EQ(children[2].Height, 8);
  EXPECT_EQ(children[3].Align, alBottom);
  EXPECT_EQ(children[3].Height, 23);
  EXPECT_EQ(children[4].Align, alLeft);  // hidden children stay as they are
  EXPECT_EQ(jqBarLength(children, false), 4 + 11 + 23 + 8 + 23);

  // Back to horizontal: the same lengths along the bar, alBottom turns into alRight.
  jqReorientBar(children, true, width, height);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 26);
  EXPECT_EQ(children[1].Align, alLeft);
  EXPECT_EQ(children[1].Left, 12);
  EXPECT_EQ(children[1].Width, 23);
  EXPECT_EQ(children[3].Align, alRight);
  EXPECT_EQ(children[3].Width, 23);
  EXPECT_EQ(jqBarLength(children, true), 4 + 11 + 23 + 8 + 23);

  // Already horizontal: nothing changes.
  const std::vector<TjqBarChild> before = children;
  jqReorientBar(children, true, width, height);
  EXPECT_EQ(children[2].Left, before[2].Left);
  EXPECT_EQ(children[2].Align, before[2].Align);
}

TEST(DockLayoutTest, DropPositionTable) {
  struct Row {
    const char* name;
    TjqDockSide side;
    QPoint point;
    TjqOrientation orientation;
    std::optional<QPoint> want;
  };
  using S = TjqDockSide;
  // Docks: horizontal 400 x 27, vertical 27 x 300; the toolbar is 150 long and 26 thick.
  const std::vector<Row> rows = {
      {"top", S::Top, {40, 10}, toAny, QPoint(40, 26)},
      {"top clamps to the end", S::Top, {390, 10}, toAny, QPoint(250, 26)},
      {"top clamps to the start", S::Top, {-5, 10}, toAny, QPoint(0, 26)},
      {"bottom", S::Bottom, {40, 10}, toAny, QPoint(40, -25)},
      {"left", S::Left, {5, 100}, toAny, QPoint(26, 100)},
      {"left clamps to the end", S::Left, {5, 290}, toAny, QPoint(26, 150)},
      {"right", S::Right, {5, 100}, toAny, QPoint(-25, 100)},
      {"horizontal only refuses left", S::Left, {5, 100}, toHorzOnly, std::nullopt},
      {"horizontal only refuses right", S::Right, {5, 100}, toHorzOnly, std::nullopt},
      {"horizontal only takes top", S::Top, {40, 10}, toHorzOnly, QPoint(40, 26)},
      {"vertical only refuses top", S::Top, {40, 10}, toVertOnly, std::nullopt},
      {"vertical only refuses bottom", S::Bottom, {40, 10}, toVertOnly, std::nullopt},
      {"vertical only takes left", S::Left, {5, 100}, toVertOnly, QPoint(26, 100)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool vertical = jqIsVerticalSide(row.side);
    EXPECT_EQ(jqDropPosition(row.side, vertical ? 27 : 400, vertical ? 300 : 27, row.point, 150, 26,
                             row.orientation),
              row.want);
  }
  EXPECT_EQ(jqDefaultDockPosition(S::Top, 400, 27, 26), QPoint(0, 26));
  EXPECT_EQ(jqDefaultDockPosition(S::Bottom, 400, 27, 26), QPoint(0, -25));
  EXPECT_EQ(jqDefaultDockPosition(S::Left, 27, 300, 26), QPoint(26, 0));
  EXPECT_EQ(jqDefaultDockPosition(S::Right, 27, 300, 26), QPoint(-25, 0));
}

}  // namespace
}  // namespace quarnel
