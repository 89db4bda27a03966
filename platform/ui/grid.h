#pragma once
// TCustomGrid: the classic cell grid as far as the controls built on it need it: fixed rows on
// top, equal or individual column widths and row heights, grid lines, a current cell that the
// arrow keys and the mouse move (a descendant may refuse a cell in SelectCell) and cells that a
// descendant draws in DrawCell. No scrolling: every cell is on view.
#include <QFlags>
#include <vector>

#include "platform/ui/control.h"

namespace quarnel {

enum TGridOption : unsigned {
  goFixedVertLine = 0x0001,
  goFixedHorzLine = 0x0002,
  goVertLine = 0x0004,
  goHorzLine = 0x0008,
  goRangeSelect = 0x0010,
  goDrawFocusSelected = 0x0020,
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

enum TGridDrawStateFlag : unsigned { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridDrawState)

class TCustomGrid : public TCustomControl {
  Q_OBJECT
  QUARNEL_OBJECT(TCustomGrid, TCustomControl)

 public:
  explicit TCustomGrid(TComponent* owner = nullptr, QWidget* parent = nullptr);

  int ColCount() const { return int(colWidths_.size()); }
  int RowCount() const { return int(rowHeights_.size()); }
  void SetColCount(int count);
  void SetRowCount(int count);
  int FixedRows() const { return fixedRows_; }
  void SetFixedRows(int count) { fixedRows_ = count; }
  int ColWidths(int col) const { return colWidths_.at(size_t(col)); }
  void SetColWidths(int col, int width);
  int RowHeights(int row) const { return rowHeights_.at(size_t(row)); }
  void SetRowHeights(int row, int height);
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  int GridLineWidth() const { return gridLineWidth_; }
  void SetGridLineWidth(int width) { gridLineWidth_ = width; }
  TGridOptions Options() const { return options_; }
  void SetOptions(TGridOptions options);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor color);

  // The current cell. Moving it asks SelectCell.
  int Col() const { return col_; }
  int Row() const { return row_; }
  void SetCol(int col) { FocusCell(col, row_); }
  void SetRow(int row) { FocusCell(col_, row); }
  // Moves the current cell to (col, row) when SelectCell allows it, and then clicks; true when it
  // moved or was there already.
  bool FocusCell(int col, int row);
  // The cell under a point of the client area; false outside every cell.
  bool MouseToCell(int x, int y, int& col, int& row) const;
  TRect CellRect(int col, int row) const;

 protected:
  virtual void DrawCell(TCanvas& canvas, int col, int row, const TRect& rect,
                        TGridDrawState state) = 0;
  virtual bool SelectCell(int col, int row);
  // Sets the current cell without asking SelectCell (a descendant that lays itself out).
  void MoveCurrent(int col, int row);
  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  // Keys in the classic form; the arrow keys move the current cell.
  virtual void KeyDown(quint16& key, TShiftState shift);
  virtual void KeyPress(QChar& key);
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<int> colWidths_;
  std::vector<int> rowHeights_;
  int fixedRows_ = 1;
  int gridLineWidth_ = 1;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  TGridOptions options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
  TColor color_ = clWindow;
  TColor fixedColor_ = clBtnFace;
  int col_ = 0;
  int row_ = 1;
};

}  // namespace quarnel
