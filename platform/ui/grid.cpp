#include "platform/ui/grid.h"

#include <QKeyEvent>

namespace quarnel {

TCustomGrid::TCustomGrid(TComponent* owner, QWidget* parent) : TCustomControl(owner, parent) {
  setFocusPolicy(Qt::StrongFocus);
  SetColCount(5);
  SetRowCount(5);
}

void TCustomGrid::SetColCount(int count) {
  colWidths_.resize(size_t(std::max(0, count)), defaultColWidth_);
  col_ = std::min(col_, std::max(0, count - 1));
  Invalidate();
}

void TCustomGrid::SetRowCount(int count) {
  rowHeights_.resize(size_t(std::max(0, count)), defaultRowHeight_);
  row_ = std::min(row_, std::max(0, count - 1));
  Invalidate();
}

void TCustomGrid::SetColWidths(int col, int width) {
  colWidths_.at(size_t(col)) = width;
  Invalidate();
}

void TCustomGrid::SetRowHeights(int row, int height) {
  rowHeights_.at(size_t(row)) = height;
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int width) {
  defaultColWidth_ = width;
  std::fill(colWidths_.begin(), colWidths_.end(), width);
  Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int height) {
  defaultRowHeight_ = height;
  std::fill(rowHeights_.begin(), rowHeights_.end(), height);
  Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions options) {
  options_ = options;
  Invalidate();
}

void TCustomGrid::SetColor(TColor color) {
  color_ = color;
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor color) {
  fixedColor_ = color;
  Invalidate();
}

TRect TCustomGrid::CellRect(int col, int row) const {
  const bool vertLines = options_ & (goVertLine | goFixedVertLine);
  const bool horzLines = options_ & (goHorzLine | goFixedHorzLine);
  int x = 0;
  for (int c = 0; c < col; ++c) x += colWidths_[size_t(c)] + (vertLines ? gridLineWidth_ : 0);
  int y = 0;
  for (int r = 0; r < row; ++r) y += rowHeights_[size_t(r)] + (horzLines ? gridLineWidth_ : 0);
  return Bounds(x, y, colWidths_.at(size_t(col)), rowHeights_.at(size_t(row)));
}

bool TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  for (int r = 0; r < RowCount(); ++r) {
    for (int c = 0; c < ColCount(); ++c) {
      if (CellRect(c, r).Contains(x, y)) {
        col = c;
        row = r;
        return true;
      }
    }
  }
  return false;
}

bool TCustomGrid::SelectCell(int, int) { return true; }

void TCustomGrid::MoveCurrent(int col, int row) {
  col_ = col;
  row_ = row;
  Invalidate();
}

bool TCustomGrid::FocusCell(int col, int row) {
  if (col < 0 || col >= ColCount() || row < fixedRows_ || row >= RowCount()) return false;
  if (col == col_ && row == row_) return true;
  if (!SelectCell(col, row)) return false;
  MoveCurrent(col, row);
  Click();
  return true;
}

void TCustomGrid::Paint(TCanvas& canvas) {
  canvas.Brush().SetColor(color_);
  canvas.FillRect(TRect(0, 0, Width(), Height()));
  const bool vertLines = options_ & (goVertLine | goFixedVertLine);
  const bool horzLines = options_ & (goHorzLine | goFixedHorzLine);
  for (int r = 0; r < RowCount(); ++r) {
    const bool fixed = r < fixedRows_;
    for (int c = 0; c < ColCount(); ++c) {
      const TRect cell = CellRect(c, r);
      // The lines right of and below the cell.
      const bool vert = options_ & (fixed ? goFixedVertLine : goVertLine);
      const bool horz = options_ & (fixed ? goFixedHorzLine : goHorzLine);
      canvas.Brush().SetColor(clBtnShadow);
      if (vert && vertLines) {
        canvas.FillRect(TRect(cell.Right, cell.Top, cell.Right + gridLineWidth_, cell.Bottom));
      }
      if (horz && horzLines) {
        canvas.FillRect(TRect(cell.Left, cell.Bottom, cell.Right + gridLineWidth_,
                              cell.Bottom + gridLineWidth_));
      }
      TGridDrawState state;
      if (fixed) state |= gdFixed;
      if (c == col_ && r == row_ && !fixed) {
        state |= gdSelected;
        if (hasFocus()) state |= gdFocused;
      }
      canvas.Brush().SetColor(fixed ? fixedColor_ : (state & gdSelected) ? clHighlight : color_);
      canvas.FillRect(cell);
      canvas.Font().SetColor((state & gdSelected) ? clHighlightText : clWindowText);
      DrawCell(canvas, c, r, cell, state);
    }
  }
}

void TCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != mbLeft) return;
  if (focusPolicy() != Qt::NoFocus && isEnabled()) setFocus(Qt::MouseFocusReason);
  int col = 0;
  int row = 0;
  if (MouseToCell(x, y, col, row)) FocusCell(col, row);
}

void TCustomGrid::KeyDown(quint16& key, TShiftState) {
  switch (key) {
    case VK_LEFT:
      FocusCell(col_ - 1, row_);
      break;
    case VK_RIGHT:
      FocusCell(col_ + 1, row_);
      break;
    case VK_UP:
      FocusCell(col_, row_ - 1);
      break;
    case VK_DOWN:
      FocusCell(col_, row_ + 1);
      break;
    default:
      return;
  }
  key = 0;
}

void TCustomGrid::KeyPress(QChar&) {}

void TCustomGrid::keyPressEvent(QKeyEvent* event) {
  bool consumed = false;
  GuardEvent([&] {
    quint16 key = VirtualKeyOf(*event);
    if (key != 0) KeyDown(key, ShiftStateOf(*event));
    consumed = key == 0 && VirtualKeyOf(*event) != 0;
    if (consumed) return;
    QChar c = event->text().isEmpty() ? QChar() : event->text()[0];
    if (c.isNull()) return;
    KeyPress(c);
    consumed = c.isNull();
  });
  // Keys the grid has no use for go on to its parents (the form's default buttons).
  event->setAccepted(consumed);
}

}  // namespace quarnel
