#pragma once
// The workbook model: a small spreadsheet object model that the spreadsheet exports fill in
// place of the spreadsheet application they once drove, and that saves itself as a real .xlsx
// (Office Open XML) through libxlsxwriter. Rows and columns count from 1 as in the application;
// cells are kept sparse. Calls the application would refuse (a sheet index out of range, a row
// or column beyond the format, a bad cell name) raise ESpreadsheetError.
//
// Colours are TColor values (0x00BBGGRR, system colours allowed); clNone means "no fill".
// Constants keep the application's numbers, since the exports pass them through unchanged.
#include <QByteArray>
#include <QImage>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/rtl/exceptions.h"

namespace quarnel {

class ESpreadsheetError : public Exception {
 public:
  using Exception::Exception;
};

constexpr int wbMaxRows = 1048576;
constexpr int wbMaxCols = 16384;

// Horizontal and vertical alignment.
enum : int {
  xlHAlignGeneral = 1,
  xlHAlignLeft = -4131,
  xlHAlignCenter = -4108,
  xlHAlignRight = -4152,
  xlHAlignJustify = -4130,
  xlVAlignTop = -4160,
  xlVAlignCenter = -4108,
  xlVAlignBottom = -4107,
  xlVAlignJustify = -4130,
};
// Border edges, line styles and weights.
enum : int {
  xlEdgeLeft = 7,
  xlEdgeTop = 8,
  xlEdgeBottom = 9,
  xlEdgeRight = 10,
  xlLineStyleNone = -4142,
  xlContinuous = 1,
  xlDash = -4115,
  xlDot = -4118,
  xlDashDot = 4,
  xlDashDotDot = 5,
  xlDouble = -4119,
  xlSlantDashDot = 13,
  xlHairline = 1,
  xlThin = 2,
  xlMedium = -4138,
  xlThick = 4,
};
enum : int { xlPortrait = 1, xlLandscape = 2 };

struct TWbBorder {
  int LineStyle = xlLineStyleNone;
  int Weight = xlThin;
  TColor Color = clBlack;
};

// Everything a cell shows besides its value.
struct TWbFormat {
  QString FontName = QStringLiteral("Arial");
  double FontSize = 10;
  bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
  TColor FontColor = clBlack;
  TColor Interior = clNone;
  int HorizontalAlignment = xlHAlignGeneral;
  int VerticalAlignment = xlVAlignBottom;
  bool WrapText = false;
  int Orientation = 0;  // text rotation in degrees, -90..90
  QString NumberFormat;
  TWbBorder Borders[4];  // left, top, bottom, right (edge index - 7)

  QByteArray Key() const;
  // Equal exactly where Key() is (the font size compared bit for bit), and the hash of that:
  // what the workbook finds formats by, without building a key.
  bool SameAs(const TWbFormat& other) const;
  size_t Hash() const;
};

struct TWbCell {
  QString Text;
  double Number = 0;
  bool IsNumber = false;
  bool HasValue = false;
  int Format = 0;  // index into the workbook's formats

  // The cell's value as a range's setters give it: an empty text is no value.
  void SetText(const QString& text) {
    Text = text;
    IsNumber = false;
    HasValue = !text.isEmpty();
  }
  void SetNumber(double value) {
    Number = value;
    IsNumber = true;
    HasValue = true;
  }
};

struct TWbPicture {
  int Row = 1, Col = 1;             // top-left cell
  double OffsetX = 0, OffsetY = 0;  // points from the cell's corner
  QImage Image;
  double Width = 0, Height = 0;  // points
};

class TWorkbook;
class TWbSheet;

// Row heights by row, in row order: one array, as a sheet's rows are mostly given in order and
// forgotten together a page at a time, read like the map it stands for.
class TWbRowHeights {
 public:
  using value_type = std::pair<int, double>;
  using const_iterator = std::vector<value_type>::const_iterator;
  const_iterator begin() const { return rows_.begin(); }
  const_iterator end() const { return rows_.end(); }
  bool empty() const { return rows_.empty(); }
  size_t size() const { return rows_.size(); }
  const_iterator find(int row) const;
  // The height of a row that has one; std::out_of_range for any other.
  double at(int row) const;
  void Set(int row, double points);
  // Keeps the room for the next rows.
  void clear() { rows_.clear(); }

 private:
  std::vector<value_type> rows_;
};

// A rectangle of cells of one sheet; every setter applies to each cell of it.
class TWbRange {
 public:
  TWbRange(TWbSheet* sheet, int row1, int col1, int row2, int col2);
  int Row() const { return row1_; }
  int Column() const { return col1_; }
  int Rows() const { return row2_ - row1_ + 1; }
  int Columns() const { return col2_ - col1_ + 1; }

  void SetValue(const QString& text);
  void SetNumber(double value);
  // values[r][c] goes to the cell (Row + r, Column + c); the array may not pass the range.
  void SetValues(const std::vector<std::vector<QString>>& values);
  void Merge();
  void SetFontName(const QString& name);
  void SetFontSize(double size);
  void SetBold(bool on);
  void SetItalic(bool on);
  void SetUnderline(bool on);
  void SetStrikeOut(bool on);
  void SetFontColor(TColor color);
  void SetInterior(TColor color);
  void SetHorizontalAlignment(int value);
  void SetVerticalAlignment(int value);
  void SetWrapText(bool on);
  void SetOrientation(int degrees);
  void SetNumberFormat(const QString& format);
  // The outer edge of the range (xlEdgeLeft..xlEdgeRight).
  void SetBorder(int edge, int lineStyle, int weight = xlThin, TColor color = clBlack);
  // That side of every cell of the range.
  void SetCellsBorder(int edge, int lineStyle, int weight = xlThin, TColor color = clBlack);
  // Gives every cell this whole format.
  void SetFormat(const TWbFormat& format);
  // Gives every cell the format of a named style of the workbook.
  void SetStyle(const QString& name);
  // Gives every cell the format of this index (TWorkbook::FormatIndex): a writer that sets one
  // style on many cells finds its format once.
  void Assign(int format);

 private:
  // A change of one field to one value, told apart from every other change by its key (the
  // field and the value's bits), so that the workbook can remember what it makes of a format.
  struct TChange {
    int Field;
    quint64 A = 0, B = 0;
  };
  template <class Change>
  void Modify(int row1, int col1, int row2, int col2, const TChange& key, Change&& change);
  static TChange BorderChange(int slot, const TWbBorder& border);
  friend class TWbSheet;
  // Changes one cell's format as Modify does.
  template <class Change>
  static void ModifyCell(TWorkbook& book, TWbCell& cell, const TChange& key, Change&& change);

  TWbSheet* sheet_;
  int row1_, col1_, row2_, col2_;
};

class TWbSheet final {
 public:
  TWbSheet(TWorkbook* book, const QString& name);
  TWbSheet(const TWbSheet&) = delete;
  TWbSheet& operator=(const TWbSheet&) = delete;

  const QString& Name() const { return name_; }
  // Up to 31 characters, none of ": \ / ? * [ ]", unique in the workbook.
  void SetName(const QString& name);
  TWorkbook* Book() const { return book_; }

  TWbRange Cells(int row, int col);
  // The cell at (row, col) given this format (TWorkbook::FormatIndex), made when missing; a
  // writer that fills a page cell by cell sets its value with SetText or SetNumber.
  TWbCell& FormatCell(int row, int col, int format);
  TWbRange Range(int row1, int col1, int row2, int col2);
  // "B3" or "A1:C2".
  TWbRange Range(const QString& name);
  TWbRange UsedCells();  // the whole sheet

  void SetColumnWidth(int col, double characters);
  void SetRowHeight(int row, double points);
  void SetOrientation(int orientation);
  // Inches.
  void SetMargins(double left, double right, double top, double bottom);
  void AddPageBreak(int row);  // a break above this row
  void AddPicture(int row, int col, double offsetX, double offsetY, const QImage& image,
                  double width, double height);
  // Forgets the cells, merged areas, row heights and pictures, once they were written out.
  void ClearRows();
  // Sets wrapping on every cell the sheet holds, and on no other.
  void SetWrapTextOfCells(bool on);

  // Reads for the writer and the tests.
  const TWbCell* CellAt(int row, int col) const;
  // The cells in the order of their rows and columns.
  using TCellMap = std::vector<std::pair<std::pair<int, int>, TWbCell>>;
  const TCellMap& CellMap() const { return cells_; }
  struct Merge {
    int Row1, Col1, Row2, Col2;
  };
  const std::vector<Merge>& Merges() const { return merges_; }
  const std::map<int, double>& ColumnWidths() const { return colWidths_; }
  const TWbRowHeights& RowHeights() const { return rowHeights_; }
  int Orientation() const { return orientation_; }
  double MarginLeft = 0.7, MarginRight = 0.7, MarginTop = 0.75, MarginBottom = 0.75;
  // The paper by the file's number for it (9 is A4, 1 Letter, as the printer codes go); 0
  // leaves it to the reader.
  int PaperSize = 0;
  // The print shrunk to this many pages across and down, 0 for as many as it takes; both 0:
  // not fitted, printed at Scale per cent (0 for full size).
  int FitWide = 0, FitTall = 0;
  int Scale = 0;
  const std::vector<int>& PageBreaks() const { return breaks_; }
  const std::vector<TWbPicture>& Pictures() const { return pictures_; }

 private:
  friend class TWbRange;
  TWbCell& Cell(int row, int col);

  TWorkbook* book_;
  QString name_;
  // A page's cells are made and forgotten together, thousands of times in a long report, and
  // writers make them nearly in order: they stand in one array, kept sorted, whose room stays
  // when the rows are cleared.
  TCellMap cells_;
  // The cell found last (until the next cell is made): a writer sets a cell's value and format
  // fields one call at a time.
  std::pair<int, int> lastKey_{0, 0};
  TWbCell* lastCell_ = nullptr;
  std::vector<Merge> merges_;
  // Per row, the merged areas over it ((row, first column) -> last column, sorted), so that a
  // new area's overlap check stays short however many areas the sheet holds.
  std::vector<std::pair<std::pair<int, int>, int>> mergedColumns_;
  std::map<int, double> colWidths_;
  TWbRowHeights rowHeights_;
  int orientation_ = xlPortrait;
  std::vector<int> breaks_;
  std::vector<TWbPicture> pictures_;
};

class TWorkbook final {
 public:
  // A new workbook holds one sheet, as the application's does; withSheet false starts empty.
  explicit TWorkbook(bool withSheet = true);
  ~TWorkbook();
  TWorkbook(const TWorkbook&) = delete;
  TWorkbook& operator=(const TWorkbook&) = delete;

  int SheetCount() const { return static_cast<int>(sheets_.size()); }
  // 1-based.
  TWbSheet* Sheet(int index) const;
  // A new sheet after the given one (at the end for nullptr), named "SheetN".
  TWbSheet* AddSheet(TWbSheet* after = nullptr);
  void DeleteSheet(int index);
  void Activate(int index);
  TWbSheet* ActiveSheet() const { return Sheet(active_); }

  // A named style; its format reaches the file as the cells' format.
  TWbFormat& AddStyle(const QString& name);
  const TWbFormat& StyleFormat(const QString& name) const;
  int StyleCount() const { return static_cast<int>(styles_.size()); }

  // The format's index in the deduplicated list (0 is the default format). Formats are only
  // added, never changed or removed.
  int FormatIndex(const TWbFormat& format);
  const TWbFormat& Format(int index) const { return formats_[index]; }
  int FormatCount() const { return static_cast<int>(formats_.size()); }

  // Writes the workbook as .xlsx to path; an error names it, except EOSError, which gives the
  // system's reason alone when the device refused the bytes.
  void SaveAs(const QString& path) const;

 private:
  friend class TWbRange;
  // What the ranges' setters made of each format they changed: (format, field, value bits) to
  // the index of the format made. Formats never change once added, so the same change of the
  // same format always makes the same one.
  struct TChangeKey {
    int From, Field;
    quint64 A, B;
    bool operator==(const TChangeKey&) const = default;
  };
  struct TChangeHash {
    size_t operator()(const TChangeKey& k) const noexcept;
  };
  // The number that stands for a text in a change's key.
  quint64 TextNumber(const QString& text);

  std::vector<std::unique_ptr<TWbSheet>> sheets_;
  int active_ = 1;
  int nextSheetNo_ = 1;
  std::vector<TWbFormat> formats_;
  std::unordered_multimap<size_t, int> formatIndex_;  // Hash() to the formats of that hash
  std::map<QString, TWbFormat> styles_;
  std::unordered_map<TChangeKey, int, TChangeHash> changes_;
  QHash<QString, quint64> texts_;
  QString lastText_;
  quint64 lastTextNumber_ = 0;
};

// Writes a workbook's sheets into an .xlsx file row by row, for documents too large to hold:
// rows go to the file as they are handed over and are not kept, texts stand in their cells (no
// table of shared strings), so memory holds only the formats, the merged areas and the
// pictures' bytes. Sheets are written one after another, each from its top row down.
class TWbStreamWriter final {
 public:
  // The cells' formats are book's, read as they are first used.
  TWbStreamWriter(const TWorkbook& book, const QString& path);
  // A writer not closed leaves an incomplete file for the caller to discard.
  ~TWbStreamWriter();
  TWbStreamWriter(const TWbStreamWriter&) = delete;
  TWbStreamWriter& operator=(const TWbStreamWriter&) = delete;

  // Starts the next sheet with sheet's name, page set-up and column widths.
  void BeginSheet(const TWbSheet& sheet);
  // Writes sheet's row heights, cells, merged areas and pictures; every row lies below those
  // written before. The caller then empties the sheet (ClearRows) for the next rows.
  void WriteRows(const TWbSheet& sheet);
  // Completes the file; an error names it, except EOSError (the device's refusal).
  void Close();

 private:
  struct TState;
  const TWorkbook& book_;
  QString path_;
  std::unique_ptr<TState> state_;
};

// "A".."XFD" for 1..16384.
QString WbColumnName(int col);
// "C7" for (7, 3).
QString WbCellName(int row, int col);
// A column's width in characters as readers show it: pixels at 96 dpi, the cell's padding
// included.
double WbColumnPixels(double characters);
// Parses "C7" into row 7, column 3; raises ESpreadsheetError for anything else.
void WbParseCellName(const QString& name, int& row, int& col);

}  // namespace quarnel
