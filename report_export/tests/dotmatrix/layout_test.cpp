// The character grid of the dot-matrix export: frame lines and their junctions, border sharing,
// word wrap, alignment, the line writer's trimming, and drawing far outside the grid.
#include <gtest/gtest.h>

#include <QStringList>

#include "report_export/dotmatrix/text_page_layout.h"

namespace quarnel {
namespace {

// Distinct letters per frame position make the junction results readable.
const TjqFrameSet kLettered = jqCustomFrameSet(QStringLiteral("|-abcdefghX"), TCodePage::Cp1251);

QStringList Lines(const TjqTextGrid& grid) {
  int widest = 0, count = 0;
  const QByteArray bytes = jqPageLines(grid, true, true, widest, count);
  QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
  // Trailing empty lines say nothing about a drawing.
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

struct Box {
  int x, y, w, h;
  int frame = 15;
  QString text = {};
  int alignment = 0;
};

QStringList Draw(int width, int height, std::initializer_list<Box> boxes,
                 const TjqFrameSet& frames = kLettered, bool borders = true) {
  TjqTextGrid grid(width, height);
  TjqGridOptions options;
  options.Frames = frames;
  options.Borders = borders;
  for (const Box& b : boxes) {
    jqDrawObject(grid, {b.x, b.y, b.w, b.h, b.frame, b.alignment, b.text}, options);
  }
  if (borders) jqFixJunctions(grid, frames);
  return Lines(grid);
}

TEST(TextLayout, FramesJoinAtCornersTeesAndCrossings) {
  struct Row {
    const char* name;
    QStringList got;
    QStringList expected;
  };
  const Row rows[] = {
      {"one box", Draw(6, 3, {{0, 0, 4, 2}}), {"a---b", "|   |", "c---d"}},
      {"two boxes on one border",
       Draw(10, 3, {{0, 0, 4, 2}, {4, 0, 4, 2}}),
       {"a---g---b", "|   |   |", "c---e---d"}},
      {"a neighbouring column is shared",
       Draw(12, 3, {{0, 0, 4, 2}, {5, 0, 4, 2}}),
       {"a---g----b", "|   |    |", "c---e----d"}},
      {"four boxes cross in the middle",
       Draw(10, 5, {{0, 0, 4, 2}, {4, 0, 4, 2}, {0, 2, 4, 2}, {4, 2, 4, 2}}),
       {"a---g---b", "|   |   |", "f---X---h", "|   |   |", "c---e---d"}},
      {"only top and bottom lines", Draw(6, 3, {{0, 0, 4, 2, 8 | 2}}), {"-----", "", "-----"}},
      {"only a left line", Draw(6, 3, {{0, 0, 4, 2, 4}}), {"|", "|", "|"}},
      {"without borders no frame is drawn",
       Draw(6, 3, {{0, 0, 4, 2, 15, QStringLiteral("ab")}}, kLettered, false),
       {"", " ab"}},
      {"simple set prints every joint as +",
       Draw(10, 3, {{0, 0, 4, 2}, {4, 0, 4, 2}}, jqSimpleFrameSet()),
       {"+---+---+", "|   |   |", "+---+---+"}},
      {"a short custom set takes the rest from the simple one",
       Draw(6, 3, {{0, 0, 4, 2}}, jqCustomFrameSet(QStringLiteral("*="), TCodePage::Cp1251)),
       {"+===+", "*   *", "+===+"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.got, row.expected);
  }
}

TEST(TextLayout, WrapBreaksAtBlanksHyphensHardBreaksAndTheWidth) {
  struct Row {
    const char* text;
    int width;
    int limit;
    const char* wrapped;
  };
  const Row rows[] = {
      {"Hello world", 5, 10, "Hello\r\nworld"},
      {"ab\r\ncdef", 5, 10, "ab\r\ncdef"},
      {"ab\r\ncdefgh", 3, 10, "ab\r\ncde\r\nfgh"},
      {"abcdefgh", 3, 10, "abc\r\ndef\r\ngh"},
      {"abcdefgh", 3, 2, "abc\r\ndef\r\n"},
      {"one-two three", 6, 10, "one-\r\ntwo \r\nthree"},
      {"", 5, 3, ""},
      {"abc", 0, 2, "\r\n\r\n"},
      {"abc", 5, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(jqWrapText(QString::fromLatin1(row.text), row.width, row.limit),
              QString::fromLatin1(row.wrapped));
  }
}

TEST(TextLayout, TextIsCutToTheBoxAndAligned) {
  struct Row {
    const char* name;
    Box box;
    QStringList expected;
  };
  const Row rows[] = {
      {"cut after h - 1 lines",
       {0, 0, 5, 3, 0, QStringLiteral("aaa bbb ccc ddd")},
       {"", " aaa", " bbb"}},
      {"a long word is broken at the width",
       {0, 0, 5, 3, 0, QStringLiteral("abcdefg")},
       {"", " abcd", " efg"}},
      {"right", {0, 0, 7, 2, 0, QStringLiteral("ab"), 1}, {"", "     ab"}},
      {"centre", {0, 0, 7, 2, 0, QStringLiteral("ab"), 2}, {"", "   ab"}},
      {"bottom", {0, 0, 5, 5, 0, QStringLiteral("ab"), 16}, {"", "", "", "", " ab"}},
      {"vertical centre", {0, 0, 5, 6, 0, QStringLiteral("ab"), 8}, {"", "", "", " ab"}},
      {"framed text",
       {0, 0, 5, 3, 15, QStringLiteral("xy\r\nzw")},
       {"a----b", "|xy  |", "|zw  |", "c----d"}},
      {"wrapped lines at the bottom",
       {0, 0, 4, 5, 0, QStringLiteral("xy zw"), 16},
       {"", "", "", " xy", " zw"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Draw(10, 8, {row.box}), row.expected);
  }
}

TEST(TextLayout, LineWriterTrimsAndDropsAsAsked) {
  TjqTextGrid grid(12, 4);
  const QByteArray row0 = "    ab", row2 = "      cd";
  for (int i = 0; i < row0.size(); ++i) grid.Put(i, 0, row0[i]);
  for (int i = 0; i < row2.size(); ++i) grid.Put(i, 2, row2[i]);
  struct Row {
    const char* name;
    bool leadSpaces;
    bool emptyLines;
    const char* bytes;
    int widest;
    int count;
  };
  const Row rows[] = {
      {"as drawn", true, true, "    ab\r\n\r\n      cd\r\n\r\n", 8, 4},
      {"lead spaces removed", false, true, "ab\r\n\r\n  cd\r\n\r\n", 4, 4},
      {"empty lines dropped", true, false, "    ab\r\n      cd\r\n", 8, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int widest = 0, count = 0;
    EXPECT_EQ(jqPageLines(grid, row.leadSpaces, row.emptyLines, widest, count),
              QByteArray(row.bytes));
    EXPECT_EQ(widest, row.widest);
    EXPECT_EQ(count, row.count);
  }
}

TEST(TextLayout, DrawingFarOutsideTheGridIsDropped) {
  TjqTextGrid grid(8, 3);
  TjqGridOptions options;
  jqDrawObject(grid, {-100000000, -5, 200000000, 100000000, 15, 0, QStringLiteral("x")}, options);
  jqDrawObject(grid, {100000000, 100000000, 5, 5, 15, 0, QStringLiteral("y")}, options);
  jqFixJunctions(grid, options.Frames);
  EXPECT_EQ(grid.At(-1, 0), ' ');
  EXPECT_EQ(grid.At(8, 0), ' ');
  const TjqTextGrid huge(1000000, 1000000);
  EXPECT_EQ(huge.Width(), TjqTextGrid::kMaxWidth);
  EXPECT_EQ(huge.Height(), TjqTextGrid::kMaxHeight);
}

}  // namespace
}  // namespace quarnel
