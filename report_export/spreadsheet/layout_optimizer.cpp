#include "report_export/spreadsheet/layout_optimizer.h"

#include <algorithm>

#include "report_export/matrix/ie_matrix.h"

namespace quarnel {

TOptimizer::TOptimizer() = default;
TOptimizer::~TOptimizer() = default;

void TOptimizer::SetMaxPieces(int, int maxHeight) { maxHeight_ = maxHeight; }

void TOptimizer::Forget() {
  if (!matrix_) return;
  matrix_->Clear();
  spare_ = std::move(matrix_);
}

void TOptimizer::Reset() {
  rects_.clear();
  Forget();
  columns_.clear();
  top_.reset();
  fixed_ = false;
}

void TOptimizer::AddObject(const TOptRect& rect) {
  rects_.push_back(rect);
  Forget();
}

namespace {

long double Tolerance(WuxOptType mode) { return mode == optSmart ? 0.5L : 0; }

}  // namespace

std::vector<long double> jqBlockColumns(std::vector<long double> edges, WuxOptType mode) {
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<TjqIEMPos> list;
  list.reserve(edges.size());
  for (const long double x : edges) list.push_back({x});
  TjqIEMatrix::MergeEdges(list, Tolerance(mode));
  std::vector<long double> columns;
  columns.reserve(list.size());
  for (const TjqIEMPos& p : list) columns.push_back(p.Value);
  return columns;
}

void TOptimizer::SetColumns(std::vector<long double> columns, std::optional<long double> top) {
  columns_ = std::move(columns);
  top_ = top;
  fixed_ = true;
  Forget();
}

long double TOptimizer::BottomEdge() const {
  if (matrix_ && matrix_->RowCount() > 0) return matrix_->YEdgeAt(matrix_->RowCount() - 1);
  return top_.value_or(0);
}

void TOptimizer::Optimize(WuxOptType mode) {
  matrix_ = std::make_unique<TjqIEMatrix>();
  if (spare_) matrix_->TakeRoom(*spare_);
  matrix_->ShowProgressWindow = false;
  matrix_->EdgeTolerance = Tolerance(mode);
  // Smart layout: the pixel a band leaves between rows is no sheet row of its own.
  matrix_->RowGapTolerance = std::max(rowGap_, mode == optSmart ? kSheetRowGap : 0.0L);
  matrix_->MaxRowHeight = maxHeight_;
  if (fixed_) {
    std::vector<TjqIEMPos> columns;
    columns.reserve(columns_.size());
    for (const long double x : columns_) columns.push_back({x});
    matrix_->FixColumns(std::move(columns));
    if (top_) matrix_->AddRowEdge(*top_);
  }
  for (const TOptRect& r : rects_) {
    matrix_->AddRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, r.Filled);
  }
  matrix_->BuildGrid();
}

// The matrix's last boundary closes the grid: one column fewer than boundaries.
int TOptimizer::ColCount() const { return matrix_ ? std::max(matrix_->ColCount() - 1, 0) : 0; }

int TOptimizer::RowCount() const { return matrix_ ? std::max(matrix_->RowCount() - 1, 0) : 0; }

double TOptimizer::ColWidth(int index) const {
  return static_cast<double>(matrix_->XEdgeAt(index + 1) - matrix_->XEdgeAt(index));
}

double TOptimizer::RowHeight(int index) const {
  return static_cast<double>(matrix_->YEdgeAt(index + 1) - matrix_->YEdgeAt(index));
}

long double TOptimizer::RowEdge(int index) const { return matrix_->YEdgeAt(index); }

TOptPlacement TOptimizer::Placement(int index) const {
  TOptPlacement placement = Cells(index);
  placement.Data = rects_[index].Data;
  return placement;
}

TOptPlacement TOptimizer::Cells(int matrixIndex) const {
  TOptPlacement placement;
  if (!matrix_) return placement;
  int col, row, colSpan, rowSpan;
  matrix_->GetPlacement(matrixIndex, col, row, colSpan, rowSpan);
  placement.Col1 = col;
  placement.Row1 = row;
  placement.Col2 = col + colSpan;
  placement.Row2 = row + rowSpan;
  return placement;
}

const std::vector<TOptPlacement>& TOptimizer::Pieces(int index) const {
  pieces_.clear();
  if (!matrix_) {
    pieces_.push_back(TOptPlacement{0, 0, 0, 0, rects_[index].Data});
    return pieces_;
  }
  const TOptPlacement whole = Placement(index);
  // Nearly every object is whole: its one piece is its own rectangle with all its sides.
  if (matrix_->Uncut(index)) {
    pieces_.push_back(whole);
    return pieces_;
  }
  for (int p : matrix_->PiecesOf(index)) {
    TOptPlacement piece = Cells(p);
    piece.Data = whole.Data;
    piece.Sides = (piece.Row1 == whole.Row1 ? 8 : 0) | (piece.Col1 == whole.Col1 ? 4 : 0) |
                  (piece.Row2 == whole.Row2 ? 2 : 0) | (piece.Col2 == whole.Col2 ? 1 : 0);
    pieces_.push_back(piece);
  }
  return pieces_;
}

}  // namespace quarnel
