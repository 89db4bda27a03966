#pragma once
// The character grid of the dot-matrix text export: text objects are placed on it with their
// frame lines, the frame lines are joined where they meet, and the grid is written line by line.
// Cells hold bytes of the output code page (1251, or 866 for OEM text).
#include <QByteArray>
#include <QString>
#include <array>
#include <map>
#include <vector>

#include "platform/rtl/codepages.h"

namespace quarnel {

// Frame characters by position: 0 vertical, 1 horizontal, 2 top-left, 3 top-right,
// 4 bottom-left, 5 bottom-right, 6 up-left-right, 7 up-down-right, 8 down-left-right,
// 9 up-down-left, 10 crossing.
using TjqFrameSet = std::array<char, 11>;

TjqFrameSet jqSimpleFrameSet();
TjqFrameSet jqBoxFrameSet();  // the box-drawing characters of code page 866
// A custom set in the given code page; positions it lacks come from the simple set.
TjqFrameSet jqCustomFrameSet(const QString& chars, TCodePage codePage);

class TjqTextGrid final {
 public:
  // The size is limited (kMaxWidth x kMaxHeight); what lies beyond is dropped.
  static constexpr int kMaxWidth = 1000;
  static constexpr int kMaxHeight = 5000;

  TjqTextGrid(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A cell outside the grid reads as a blank; a write outside it is dropped.
  char At(int x, int y) const;
  void Put(int x, int y, char c);
  QByteArray Line(int y) const { return cells_.mid(qsizetype(y) * width_, width_); }

 private:
  int width_;
  int height_;
  QByteArray cells_;
};

// One text object in grid units.
struct TjqGridObject {
  int X = 0, Y = 0, W = 0, H = 0;
  int FrameTyp = 0;   // 1 right, 2 bottom, 4 left, 8 top
  int Alignment = 0;  // 1 right, 2 centre (both: justified), 8 vertical centre, 16 bottom
  QString Text;       // lines separated by CR LF
};

struct TjqGridOptions {
  bool Borders = true;
  bool Oem = false;  // text in code page 866, and 0xA0 stays as it is
  TjqFrameSet Frames = jqSimpleFrameSet();
};

// Word wrap to width characters and at most lineLimit lines; every line made ends in CR LF.
QString jqWrapText(const QString& text, int width, int lineLimit);

// Draws the object's frame lines (with Borders) and its wrapped, aligned text.
void jqDrawObject(TjqTextGrid& grid, TjqGridObject object, const TjqGridOptions& options);
// The two halves of jqDrawObject. The frame half answers the object as it placed it (moved onto
// a neighbour's border); the text half takes that. With textOnly the cells around the text
// keep what they hold, so that texts drawn after every frame of a page are never covered by a
// frame line and cover none but where they stand.
TjqGridObject jqDrawObjectFrame(TjqTextGrid& grid, TjqGridObject object,
                                const TjqGridOptions& options);
void jqDrawObjectText(TjqTextGrid& grid, const TjqGridObject& object,
                      const TjqGridOptions& options, bool textOnly);

// One object's extent along an axis in page pixels, and the cells its text needs between its
// two edges (0 for none).
struct TjqGridSpan {
  int Start = 0;
  int End = 0;
  int Need = 0;
};

// The cell of every edge of the spans along one axis: each edge at round(edge x scale), pushed
// on as far as a span ending at it needs room beyond its start, and every later edge by as much,
// so that no gap of the page shrinks and every text keeps the room it needs.
std::map<int, int> jqGridEdges(std::vector<TjqGridSpan> spans, double scale);

// Joins frame lines where they meet: corners, tees and crossings (only with Borders).
void jqFixJunctions(TjqTextGrid& grid, const TjqFrameSet& frames);

// The grid's lines, right-trimmed, each followed by CR LF. Without leadSpaces the columns blank
// in every line are cut from the left; without emptyLines empty lines are left out. widest and
// lineCount receive the longest line's length and the number of lines written.
QByteArray jqPageLines(const TjqTextGrid& grid, bool leadSpaces, bool emptyLines, int& widest,
                       int& lineCount);

}  // namespace quarnel
