#pragma once
// The layout optimiser of the external-library export: object rectangles of a block of pages in,
// a grid of columns and rows and each object's rectangle of cells out. It lays the grid with the
// export matrix: optNone keeps every object edge as a boundary, optSmart merges boundaries
// within half a pixel; rows higher than the maximum piece are divided. Where objects overlap, a
// later one lies over an earlier one: the earlier keeps the pieces of it left uncovered, so no
// two objects share a cell.
//
// jqBlockColumns gives the columns of a block from every object edge of it, so that its pages
// can be laid one at a time.
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace quarnel {

class TjqIEMatrix;

enum WuxOptType : quint8 { optNone = 0, optSmart = 1 };

struct TOptRect {
  qint32 Left = 0, Top = 0, Right = 0, Bottom = 0;
  void* Data = nullptr;
  // A filled object hides what lies under it; through an unfilled memo the page shows the
  // objects wholly inside it, which keep their cells.
  bool Filled = false;
};

// First column and row, end column and row (one past the last), 0-based. Sides: the object's
// own edges among the rectangle's (1 right, 2 bottom, 4 left, 8 top), where its frame shows.
struct TOptPlacement {
  qint32 Col1 = 0, Row1 = 0, Col2 = 0, Row2 = 0;
  void* Data = nullptr;
  qint32 Sides = 15;
};

class TOptimizer final {
 public:
  TOptimizer();
  ~TOptimizer();
  TOptimizer(const TOptimizer&) = delete;
  TOptimizer& operator=(const TOptimizer&) = delete;

  // maxWidth 0: columns are not divided; rows above maxHeight pixels are.
  void SetMaxPieces(int maxWidth, int maxHeight);
  void Reset();
  void AddObject(const TOptRect& rect);
  void PageBreak() {}
  int ObjectCount() const { return static_cast<int>(rects_.size()); }
  const TOptRect& Object(int index) const { return rects_[index]; }
  // Lays the grid on these column boundaries (sorted, merged) instead of the objects' own
  // edges, its rows starting at top when given: a block is laid one page at a time on its own
  // columns, each page's rows from where the page before ended.
  void SetColumns(std::vector<long double> columns, std::optional<long double> top);
  // Empty gaps between rows up to this many pixels join the row above in any mode, as the smart
  // layout's do.
  void SetRowGapTolerance(long double tolerance) { rowGap_ = tolerance; }
  void Optimize(WuxOptType mode);
  // The lowest row boundary of the grid.
  long double BottomEdge() const;
  int ColCount() const;
  int RowCount() const;
  double ColWidth(int index) const;
  double RowHeight(int index) const;
  // Row boundary index, 0 to RowCount().
  long double RowEdge(int index) const;
  // The whole rectangle of cells of object `index`, covered parts included.
  TOptPlacement Placement(int index) const;
  // The rectangles object `index` keeps where later objects lie over parts of it, in reading
  // order, the first carrying its content; none when it is wholly covered. The list is the
  // optimiser's own, valid until the next call: one is asked for each object of a page.
  const std::vector<TOptPlacement>& Pieces(int index) const;

 private:
  // The cells of an object or piece of the matrix, without its data.
  TOptPlacement Cells(int matrixIndex) const;
  // The grid is to be laid again; its matrix's room is kept for that.
  void Forget();

  std::vector<TOptRect> rects_;
  mutable std::vector<TOptPlacement> pieces_;  // what Pieces gave last
  std::unique_ptr<TjqIEMatrix> matrix_;
  // The matrix laid last, emptied: an optimiser reset for each page lays the next in its room.
  std::unique_ptr<TjqIEMatrix> spare_;
  int maxHeight_ = 0;
  long double rowGap_ = 0;
  std::vector<long double> columns_;
  std::optional<long double> top_;
  bool fixed_ = false;
};

// The column boundaries of a block from its objects' left and right edges, as the optimiser
// merges them in this mode.
std::vector<long double> jqBlockColumns(std::vector<long double> edges, WuxOptType mode);

}  // namespace quarnel
