#include "report_export/spreadsheet/layout_optimizer.h"

#include <algorithm>

#include "report_export/matrix/ie_matrix.h"

namespace quarnel {

TOptimizer::TOptimizer() = default;
TOptimizer::~TOptimizer() = default;

void TOptimizer::SetMaxPieces(int, int maxHeight) { maxHeight_ = maxHeight; }

void TOptimizer::Reset() {
  rects_.clear();
  matrix_.reset();
}

void TOptimizer::AddObject(const TOptRect& rect) {
  rects_.push_back(rect);
  matrix_.reset();
}

void TOptimizer::Optimize(WuxOptType mode) {
  matrix_ = std::make_unique<TjqIEMatrix>();
  matrix_->ShowProgressWindow = false;
  matrix_->EdgeTolerance = mode == optSmart ? 0.5L : 0;
  matrix_->MaxRowHeight = maxHeight_;
  for (const TOptRect& r : rects_) {
    matrix_->AddRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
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

TOptPlacement TOptimizer::Object(int index) const {
  TOptPlacement placement;
  placement.Data = rects_[index].Data;
  if (!matrix_) return placement;
  int col, row, colSpan, rowSpan;
  matrix_->GetContentPlacement(index, col, row, colSpan, rowSpan);
  placement.Col1 = col;
  placement.Row1 = row;
  placement.Col2 = col + colSpan;
  placement.Row2 = row + rowSpan;
  return placement;
}

}  // namespace quarnel
