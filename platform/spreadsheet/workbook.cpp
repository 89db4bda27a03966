#include "platform/spreadsheet/workbook.h"

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <QBuffer>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/rtl/c_numbers.h"
#include "platform/rtl/file_replacement.h"

namespace quarnel {

namespace {

[[noreturn]] void ThrowOutsideSheet(int row, int col) {
  if (row < 1 || row > wbMaxRows) {
    throw ESpreadsheetError(
        QStringLiteral("Row %1 is outside a sheet (1 to %2): put the data on separate sheets")
            .arg(row)
            .arg(wbMaxRows));
  }
  if (col < 1 || col > wbMaxCols) {
    throw ESpreadsheetError(
        QStringLiteral("Column %1 is outside a sheet (1 to %2)").arg(col).arg(wbMaxCols));
  }
  throw ESpreadsheetError(QStringLiteral("Cell %1, %2 is outside a sheet").arg(row).arg(col));
}

// Every range and row checks its corners: a few comparisons, the message made only when one
// fails.
inline void CheckCell(int row, int col) {
  if (row < 1 || row > wbMaxRows || col < 1 || col > wbMaxCols) [[unlikely]]
    ThrowOutsideSheet(row, col);
}

int EdgeSlot(int edge) {
  if (edge < xlEdgeLeft || edge > xlEdgeRight) {
    throw ESpreadsheetError(QStringLiteral("Unknown border edge %1").arg(edge));
  }
  return edge - xlEdgeLeft;
}

lxw_color_t LxwColor(TColor color) {
  const TColor rgb = ColorToRGB(color);
  return static_cast<lxw_color_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

uint8_t LxwBorder(const TWbBorder& border) {
  const bool heavy = border.Weight == xlMedium || border.Weight == xlThick;
  switch (border.LineStyle) {
    case xlLineStyleNone:
      return LXW_BORDER_NONE;
    case xlDash:
      return heavy ? LXW_BORDER_MEDIUM_DASHED : LXW_BORDER_DASHED;
    case xlDot:
      return LXW_BORDER_DOTTED;
    case xlDashDot:
      return heavy ? LXW_BORDER_MEDIUM_DASH_DOT : LXW_BORDER_DASH_DOT;
    case xlDashDotDot:
      return heavy ? LXW_BORDER_MEDIUM_DASH_DOT_DOT : LXW_BORDER_DASH_DOT_DOT;
    case xlDouble:
      return LXW_BORDER_DOUBLE;
    case xlSlantDashDot:
      return LXW_BORDER_SLANT_DASH_DOT;
    default:
      if (border.Weight == xlHairline) return LXW_BORDER_HAIR;
      if (border.Weight == xlMedium) return LXW_BORDER_MEDIUM;
      if (border.Weight == xlThick) return LXW_BORDER_THICK;
      return LXW_BORDER_THIN;
  }
}

uint8_t LxwHAlign(int value) {
  switch (value) {
    case xlHAlignLeft:
      return LXW_ALIGN_LEFT;
    case xlHAlignCenter:
      return LXW_ALIGN_CENTER;
    case xlHAlignRight:
      return LXW_ALIGN_RIGHT;
    case xlHAlignJustify:
      return LXW_ALIGN_JUSTIFY;
    default:
      return LXW_ALIGN_NONE;
  }
}

uint8_t LxwVAlign(int value) {
  switch (value) {
    case xlVAlignTop:
      return LXW_ALIGN_VERTICAL_TOP;
    case xlVAlignCenter:
      return LXW_ALIGN_VERTICAL_CENTER;
    case xlVAlignJustify:
      return LXW_ALIGN_VERTICAL_JUSTIFY;
    default:
      return LXW_ALIGN_VERTICAL_BOTTOM;
  }
}

}  // namespace

QByteArray TWbFormat::Key() const {
  // The bytes of every field, texts after their lengths: made for every cell styled, so
  // without a stream, whose small writes cost more than the rest of a cell.
  QByteArray key;
  key.reserve(160);
  const auto raw = [&key](const auto& value) {
    key.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
  };
  const auto text = [&](const QString& value) {
    raw(value.size());
    key.append(reinterpret_cast<const char*>(value.constData()), value.size() * 2);
  };
  text(FontName);
  raw(FontSize);
  for (const bool flag : {Bold, Italic, Underline, StrikeOut, WrapText}) raw(flag);
  raw(FontColor);
  raw(Interior);
  raw(HorizontalAlignment);
  raw(VerticalAlignment);
  raw(Orientation);
  text(NumberFormat);
  for (const TWbBorder& b : Borders) {
    raw(b.LineStyle);
    raw(b.Weight);
    raw(b.Color);
  }
  return key;
}

namespace {

quint64 SizeBits(double size) {
  quint64 bits = 0;
  std::memcpy(&bits, &size, sizeof bits);
  return bits;
}

}  // namespace

bool TWbFormat::SameAs(const TWbFormat& o) const {
  const auto sameBorders = [&] {
    for (int i = 0; i < 4; ++i)
      if (Borders[i].LineStyle != o.Borders[i].LineStyle ||
          Borders[i].Weight != o.Borders[i].Weight || Borders[i].Color != o.Borders[i].Color)
        return false;
    return true;
  };
  return SizeBits(FontSize) == SizeBits(o.FontSize) && Bold == o.Bold && Italic == o.Italic &&
         Underline == o.Underline && StrikeOut == o.StrikeOut && WrapText == o.WrapText &&
         FontColor == o.FontColor && Interior == o.Interior &&
         HorizontalAlignment == o.HorizontalAlignment &&
         VerticalAlignment == o.VerticalAlignment && Orientation == o.Orientation &&
         sameBorders() && FontName == o.FontName && NumberFormat == o.NumberFormat;
}

size_t TWbFormat::Hash() const {
  size_t h = qHash(FontName);
  const auto mix = [&h](quint64 v) { h ^= size_t(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(SizeBits(FontSize));
  mix(quint64(Bold) | quint64(Italic) << 1 | quint64(Underline) << 2 | quint64(StrikeOut) << 3 |
      quint64(WrapText) << 4);
  mix(quint64(quint32(FontColor)) << 32 | quint32(Interior));
  mix(quint64(quint32(HorizontalAlignment)) << 32 | quint32(VerticalAlignment));
  mix(quint64(quint32(Orientation)));
  mix(qHash(NumberFormat));
  for (const TWbBorder& b : Borders)
    mix(quint64(quint32(b.LineStyle)) << 40 ^ quint64(quint32(b.Weight)) << 32 ^ quint32(b.Color));
  return h;
}

QString WbColumnName(int col) {
  if (col < 1 || col > wbMaxCols) CheckCell(1, col);
  QString name;
  while (col > 0) {
    const int digit = (col - 1) % 26;
    name.prepend(QChar('A' + digit));
    col = (col - 1) / 26;
  }
  return name;
}

QString WbCellName(int row, int col) { return WbColumnName(col) + QString::number(row); }

void WbParseCellName(const QString& name, int& row, int& col) {
  int i = 0;
  long long c = 0, r = 0;
  const QString upper = name.trimmed().toUpper();
  while (i < upper.size() && upper[i] >= QLatin1Char('A') && upper[i] <= QLatin1Char('Z') &&
         i < 3) {
    c = c * 26 + (upper[i].unicode() - 'A' + 1);
    ++i;
  }
  const int letters = i;
  while (i < upper.size() && upper[i].isDigit() && i - letters < 8) {
    r = r * 10 + upper[i].digitValue();
    ++i;
  }
  if (letters == 0 || i == letters || i != upper.size()) {
    throw ESpreadsheetError(QStringLiteral("\"%1\" is not a cell name").arg(name));
  }
  CheckCell(static_cast<int>(std::min<long long>(r, wbMaxRows + 1LL)),
            static_cast<int>(std::min<long long>(c, wbMaxCols + 1LL)));
  row = static_cast<int>(r);
  col = static_cast<int>(c);
}

TWbRange::TWbRange(TWbSheet* sheet, int row1, int col1, int row2, int col2)
    : sheet_(sheet),
      row1_(std::min(row1, row2)),
      col1_(std::min(col1, col2)),
      row2_(std::max(row1, row2)),
      col2_(std::max(col1, col2)) {
  CheckCell(row1_, col1_);
  CheckCell(row2_, col2_);
}

template <class Change>
void TWbRange::Modify(int row1, int col1, int row2, int col2, const TChange& key,
                      Change&& change) {
  TWorkbook& book = *sheet_->Book();
  for (int r = row1; r <= row2; ++r)
    for (int c = col1; c <= col2; ++c) ModifyCell(book, sheet_->Cell(r, c), key, change);
}

template <class Change>
void TWbRange::ModifyCell(TWorkbook& book, TWbCell& cell, const TChange& key, Change&& change) {
  const TWorkbook::TChangeKey at{cell.Format, key.Field, key.A, key.B};
  if (const auto made = book.changes_.find(at); made != book.changes_.end()) {
    cell.Format = made->second;
    return;
  }
  TWbFormat format = book.Format(cell.Format);
  change(format);
  cell.Format = book.FormatIndex(format);
  book.changes_.emplace(at, cell.Format);
}

void TWbRange::Assign(int format) {
  for (int r = row1_; r <= row2_; ++r)
    for (int c = col1_; c <= col2_; ++c) sheet_->Cell(r, c).Format = format;
}

void TWbRange::SetValue(const QString& text) {
  for (int r = row1_; r <= row2_; ++r)
    for (int c = col1_; c <= col2_; ++c) sheet_->Cell(r, c).SetText(text);
}

void TWbRange::SetNumber(double value) {
  for (int r = row1_; r <= row2_; ++r)
    for (int c = col1_; c <= col2_; ++c) sheet_->Cell(r, c).SetNumber(value);
}

void TWbRange::SetValues(const std::vector<std::vector<QString>>& values) {
  if (static_cast<int>(values.size()) > Rows()) {
    throw ESpreadsheetError(QStringLiteral("The array has more rows than the range"));
  }
  for (size_t r = 0; r < values.size(); ++r) {
    if (static_cast<int>(values[r].size()) > Columns()) {
      throw ESpreadsheetError(QStringLiteral("The array has more columns than the range"));
    }
    for (size_t c = 0; c < values[r].size(); ++c) {
      if (values[r][c].isEmpty()) continue;  // empty cells stay absent from the sparse map
      TWbCell& cell = sheet_->Cell(row1_ + static_cast<int>(r), col1_ + static_cast<int>(c));
      cell.Text = values[r][c];
      cell.IsNumber = false;
      cell.HasValue = true;
    }
  }
}

void TWbRange::Merge() {
  if (Rows() == 1 && Columns() == 1) return;
  // The areas of a row never overlap, so of those starting at or before col2_ only the last
  // can reach col1_.
  auto& spans = sheet_->mergedColumns_;
  const auto before = [](const auto& span, const std::pair<int, int>& at) { return span.first < at; };
  for (int r = row1_; r <= row2_; ++r) {
    const auto after = std::lower_bound(spans.begin(), spans.end(), std::pair(r, col2_ + 1), before);
    if (after != spans.begin() && std::prev(after)->first.first == r &&
        std::prev(after)->second >= col1_) {
      throw ESpreadsheetError(QStringLiteral("%1:%2 overlaps a merged area")
                                  .arg(WbCellName(row1_, col1_), WbCellName(row2_, col2_)));
    }
  }
  sheet_->merges_.push_back({row1_, col1_, row2_, col2_});
  // Areas mostly come down the rows: each row's span goes to the end.
  for (int r = row1_; r <= row2_; ++r) {
    const std::pair<int, int> at{r, col1_};
    if (spans.empty() || spans.back().first < at)
      spans.emplace_back(at, col2_);
    else
      spans.emplace(std::lower_bound(spans.begin(), spans.end(), at, before), at, col2_);
  }
}

namespace {

// The fields a change can set, numbering the keys of the workbook's remembered changes.
enum TChangedField : int {
  cfFontName,
  cfFontSize,
  cfBold,
  cfItalic,
  cfUnderline,
  cfStrikeOut,
  cfFontColor,
  cfInterior,
  cfHorizontalAlignment,
  cfVerticalAlignment,
  cfWrapText,
  cfNumberFormat,
  cfOrientation,
  cfBorders,  // + the edge's slot
};

template <class T>
quint64 Bits(T value) {
  if constexpr (std::is_same_v<T, double>) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } else {
    return quint64(qint64(value));
  }
}

}  // namespace

size_t TWorkbook::TChangeHash::operator()(const TChangeKey& k) const noexcept {
  size_t h = size_t(k.From) * 0x9E3779B97F4A7C15ull;
  h ^= size_t(k.Field) + 0x9E3779B9u + (h << 6) + (h >> 2);
  h ^= size_t(k.A) + 0x9E3779B9u + (h << 6) + (h >> 2);
  h ^= size_t(k.B) + 0x9E3779B9u + (h << 6) + (h >> 2);
  return h;
}

TWbRange::TChange TWbRange::BorderChange(int slot, const TWbBorder& border) {
  return {cfBorders + slot, quint64(quint32(border.LineStyle)) << 32 | quint32(border.Weight),
          Bits(border.Color)};
}

quint64 TWorkbook::TextNumber(const QString& text) {
  // Cells in a row take one face after another: the last text answers most calls.
  if (!texts_.isEmpty() && text == lastText_) return lastTextNumber_;
  auto it = texts_.constFind(text);
  if (it == texts_.cend()) it = texts_.insert(text, quint64(texts_.size()));
  lastText_ = text;
  lastTextNumber_ = *it;
  return lastTextNumber_;
}

#define QUARNEL_WB_SETTER(Name, Type, Field)                                       \
  void TWbRange::Name(Type value) {                                                \
    Modify(row1_, col1_, row2_, col2_, {cf##Field, Bits(value)},                   \
           [&](TWbFormat& f) { f.Field = value; });                                \
  }
#define QUARNEL_WB_TEXT_SETTER(Name, Field)                                        \
  void TWbRange::Name(const QString& value) {                                      \
    Modify(row1_, col1_, row2_, col2_, {cf##Field, sheet_->Book()->TextNumber(value)}, \
           [&](TWbFormat& f) { f.Field = value; });                                \
  }
QUARNEL_WB_TEXT_SETTER(SetFontName, FontName)
QUARNEL_WB_SETTER(SetFontSize, double, FontSize)
QUARNEL_WB_SETTER(SetBold, bool, Bold)
QUARNEL_WB_SETTER(SetItalic, bool, Italic)
QUARNEL_WB_SETTER(SetUnderline, bool, Underline)
QUARNEL_WB_SETTER(SetStrikeOut, bool, StrikeOut)
QUARNEL_WB_SETTER(SetFontColor, TColor, FontColor)
QUARNEL_WB_SETTER(SetInterior, TColor, Interior)
QUARNEL_WB_SETTER(SetHorizontalAlignment, int, HorizontalAlignment)
QUARNEL_WB_SETTER(SetVerticalAlignment, int, VerticalAlignment)
QUARNEL_WB_SETTER(SetWrapText, bool, WrapText)
QUARNEL_WB_TEXT_SETTER(SetNumberFormat, NumberFormat)
#undef QUARNEL_WB_SETTER
#undef QUARNEL_WB_TEXT_SETTER

void TWbRange::SetOrientation(int degrees) {
  if (degrees < -90 || degrees > 90) {
    throw ESpreadsheetError(QStringLiteral("Text rotation %1 is outside -90..90").arg(degrees));
  }
  Modify(row1_, col1_, row2_, col2_, {cfOrientation, Bits(degrees)},
         [&](TWbFormat& f) { f.Orientation = degrees; });
}

void TWbRange::SetBorder(int edge, int lineStyle, int weight, TColor color) {
  const int slot = EdgeSlot(edge);
  const TWbBorder border{lineStyle, weight, color};
  auto set = [&](TWbFormat& f) { f.Borders[slot] = border; };
  const TChange key = BorderChange(slot, border);
  switch (edge) {
    case xlEdgeLeft:
      Modify(row1_, col1_, row2_, col1_, key, set);
      break;
    case xlEdgeRight:
      Modify(row1_, col2_, row2_, col2_, key, set);
      break;
    case xlEdgeTop:
      Modify(row1_, col1_, row1_, col2_, key, set);
      break;
    default:
      Modify(row2_, col1_, row2_, col2_, key, set);
      break;
  }
}

void TWbRange::SetCellsBorder(int edge, int lineStyle, int weight, TColor color) {
  const int slot = EdgeSlot(edge);
  const TWbBorder border{lineStyle, weight, color};
  Modify(row1_, col1_, row2_, col2_, BorderChange(slot, border),
         [&](TWbFormat& f) { f.Borders[slot] = border; });
}

// A whole format replaces what a cell had: one index for every cell.
void TWbRange::SetFormat(const TWbFormat& format) { Assign(sheet_->Book()->FormatIndex(format)); }

void TWbRange::SetStyle(const QString& name) {
  TWorkbook& book = *sheet_->Book();
  Assign(book.FormatIndex(book.StyleFormat(name)));
}

TWbSheet::TWbSheet(TWorkbook* book, const QString& name) : book_(book), name_(name) {}

void TWbSheet::SetName(const QString& name) {
  static const QString forbidden = QStringLiteral(":\\/?*[]");
  if (name.isEmpty() || name.size() > 31 ||
      std::any_of(name.begin(), name.end(), [](QChar ch) { return forbidden.contains(ch); })) {
    throw ESpreadsheetError(QStringLiteral("\"%1\" is not a valid sheet name").arg(name));
  }
  for (int i = 1; i <= book_->SheetCount(); ++i) {
    TWbSheet* other = book_->Sheet(i);
    if (other != this && other->Name().compare(name, Qt::CaseInsensitive) == 0) {
      throw ESpreadsheetError(QStringLiteral("A sheet named \"%1\" exists already").arg(name));
    }
  }
  name_ = name;
}

TWbCell& TWbSheet::Cell(int row, int col) {
  const std::pair<int, int> key{row, col};
  if (lastCell_ && key == lastKey_) return *lastCell_;
  lastKey_ = key;
  // Writers mostly go down the rows and along each: a new last cell goes straight to the end;
  // others (a merged area's lower rows made first) stand a few cells before it.
  if (cells_.empty() || cells_.back().first < key) {
    lastCell_ = &cells_.emplace_back(key, TWbCell()).second;
    return *lastCell_;
  }
  auto at = std::lower_bound(cells_.begin(), cells_.end(), key,
                             [](const auto& cell, const auto& k) { return cell.first < k; });
  if (at == cells_.end() || at->first != key) at = cells_.emplace(at, key, TWbCell());
  lastCell_ = &at->second;
  return *lastCell_;
}

const TWbCell* TWbSheet::CellAt(int row, int col) const {
  const std::pair<int, int> key{row, col};
  const auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                                   [](const auto& cell, const auto& k) { return cell.first < k; });
  return it == cells_.end() || it->first != key ? nullptr : &it->second;
}

TWbRange TWbSheet::Cells(int row, int col) { return TWbRange(this, row, col, row, col); }

TWbCell& TWbSheet::FormatCell(int row, int col, int format) {
  CheckCell(row, col);
  TWbCell& cell = Cell(row, col);
  cell.Format = format;
  return cell;
}

TWbRange TWbSheet::Range(int row1, int col1, int row2, int col2) {
  return TWbRange(this, row1, col1, row2, col2);
}

TWbRange TWbSheet::Range(const QString& name) {
  const QStringList parts = name.split(QLatin1Char(':'));
  if (parts.size() > 2) {
    throw ESpreadsheetError(QStringLiteral("\"%1\" is not a range name").arg(name));
  }
  int r1, c1;
  WbParseCellName(parts[0], r1, c1);
  int r2 = r1, c2 = c1;
  if (parts.size() == 2) WbParseCellName(parts[1], r2, c2);
  return TWbRange(this, r1, c1, r2, c2);
}

void TWbSheet::SetColumnWidth(int col, double characters) {
  CheckCell(1, col);
  if (characters < 0 || characters > 255) {
    throw ESpreadsheetError(QStringLiteral("Column width %1 is outside 0..255").arg(characters));
  }
  colWidths_[col] = characters;
}

void TWbSheet::SetRowHeight(int row, double points) {
  CheckCell(row, 1);
  if (points < 0 || points > 409) {
    throw ESpreadsheetError(QStringLiteral("Row height %1 is outside 0..409").arg(points));
  }
  rowHeights_.Set(row, points);
}

TWbRowHeights::const_iterator TWbRowHeights::find(int row) const {
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), row,
                                   [](const value_type& r, int key) { return r.first < key; });
  return at != rows_.end() && at->first == row ? at : rows_.end();
}

double TWbRowHeights::at(int row) const {
  const auto it = find(row);
  if (it == end()) throw std::out_of_range("no height for this row");
  return it->second;
}

void TWbRowHeights::Set(int row, double points) {
  if (rows_.empty() || rows_.back().first < row) {
    rows_.emplace_back(row, points);
    return;
  }
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), row,
                                   [](const value_type& r, int key) { return r.first < key; });
  if (at != rows_.end() && at->first == row)
    at->second = points;
  else
    rows_.emplace(at, row, points);
}

double WbColumnPixels(double characters) {
  if (characters <= 0) return 0;
  return characters < 1 ? std::floor(characters * 12 + 0.5) : std::floor(characters * 7 + 0.5) + 5;
}

void TWbSheet::SetOrientation(int orientation) {
  if (orientation != xlPortrait && orientation != xlLandscape) {
    throw ESpreadsheetError(QStringLiteral("Unknown page orientation %1").arg(orientation));
  }
  orientation_ = orientation;
}

void TWbSheet::SetMargins(double left, double right, double top, double bottom) {
  for (double m : {left, right, top, bottom}) {
    if (!(m >= 0 && m < 50)) {
      throw ESpreadsheetError(QStringLiteral("Page margin %1 is outside 0..49 inches").arg(m));
    }
  }
  MarginLeft = left;
  MarginRight = right;
  MarginTop = top;
  MarginBottom = bottom;
}

void TWbSheet::AddPageBreak(int row) {
  CheckCell(row, 1);
  breaks_.push_back(row);
}

void TWbSheet::AddPicture(int row, int col, double offsetX, double offsetY, const QImage& image,
                          double width, double height) {
  CheckCell(row, col);
  if (image.isNull()) throw ESpreadsheetError(QStringLiteral("The picture is empty"));
  pictures_.push_back({row, col, offsetX, offsetY, image, width, height});
}

void TWbSheet::ClearRows() {
  lastCell_ = nullptr;
  cells_.clear();
  merges_.clear();
  mergedColumns_.clear();
  rowHeights_.clear();
  pictures_.clear();
}

void TWbSheet::SetWrapTextOfCells(bool on) {
  // One pass over the cells: a range per cell would find each of them again.
  // Cells of a row mostly share their format: the last change made answers them.
  const TWbRange::TChange key{cfWrapText, Bits(on)};
  int lastFrom = -1, lastTo = 0;
  for (auto& [pos, cell] : cells_) {
    if (cell.Format == lastFrom) {
      cell.Format = lastTo;
      continue;
    }
    lastFrom = cell.Format;
    TWbRange::ModifyCell(*book_, cell, key, [on](TWbFormat& f) { f.WrapText = on; });
    lastTo = cell.Format;
  }
}

TWorkbook::TWorkbook(bool withSheet) {
  formats_.emplace_back();
  formatIndex_.emplace(formats_.front().Hash(), 0);
  if (withSheet) AddSheet();
}

TWorkbook::~TWorkbook() = default;

TWbSheet* TWorkbook::Sheet(int index) const {
  if (index < 1 || index > SheetCount()) {
    throw ESpreadsheetError(QStringLiteral("Sheet %1 does not exist (the workbook has %2)")
                                .arg(index)
                                .arg(SheetCount()));
  }
  return sheets_[index - 1].get();
}

TWbSheet* TWorkbook::AddSheet(TWbSheet* after) {
  QString name;
  auto taken = [&](const QString& n) {
    return std::any_of(sheets_.begin(), sheets_.end(), [&](const auto& s) {
      return s->Name().compare(n, Qt::CaseInsensitive) == 0;
    });
  };
  do name = QStringLiteral("Sheet%1").arg(nextSheetNo_++);
  while (taken(name));
  auto sheet = std::make_unique<TWbSheet>(this, name);
  TWbSheet* result = sheet.get();
  auto at = sheets_.end();
  if (after) {
    at = std::find_if(sheets_.begin(), sheets_.end(),
                      [&](const auto& s) { return s.get() == after; });
    if (at == sheets_.end())
      throw ESpreadsheetError(QStringLiteral("The sheet is not of this workbook"));
    ++at;
  }
  sheets_.insert(at, std::move(sheet));
  return result;
}

void TWorkbook::DeleteSheet(int index) {
  Sheet(index);
  if (SheetCount() == 1) {
    throw ESpreadsheetError(QStringLiteral("A workbook must keep at least one sheet"));
  }
  sheets_.erase(sheets_.begin() + (index - 1));
  active_ = std::min(active_, SheetCount());
}

void TWorkbook::Activate(int index) {
  Sheet(index);
  active_ = index;
}

TWbFormat& TWorkbook::AddStyle(const QString& name) {
  if (name.isEmpty()) throw ESpreadsheetError(QStringLiteral("A style needs a name"));
  if (styles_.count(name)) {
    throw ESpreadsheetError(QStringLiteral("A style named \"%1\" exists already").arg(name));
  }
  return styles_[name];
}

const TWbFormat& TWorkbook::StyleFormat(const QString& name) const {
  const auto it = styles_.find(name);
  if (it == styles_.end()) throw ESpreadsheetError(QStringLiteral("No style \"%1\"").arg(name));
  return it->second;
}

int TWorkbook::FormatIndex(const TWbFormat& format) {
  const size_t hash = format.Hash();
  const auto [from, to] = formatIndex_.equal_range(hash);
  for (auto it = from; it != to; ++it)
    if (formats_[size_t(it->second)].SameAs(format)) return it->second;
  formats_.push_back(format);
  const int index = FormatCount() - 1;
  formatIndex_.emplace(hash, index);
  return index;
}

namespace {

lxw_format* AddLxwFormat(lxw_workbook* book, const TWbFormat& f) {
  lxw_format* format = workbook_add_format(book);
  const QByteArray font = f.FontName.toUtf8();
  format_set_font_name(format, font.constData());
  format_set_font_size(format, f.FontSize);
  if (f.Bold) format_set_bold(format);
  if (f.Italic) format_set_italic(format);
  if (f.Underline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
  if (f.StrikeOut) format_set_font_strikeout(format);
  format_set_font_color(format, LxwColor(f.FontColor));
  if (f.Interior != clNone) {
    format_set_pattern(format, LXW_PATTERN_SOLID);
    format_set_bg_color(format, LxwColor(f.Interior));
  }
  if (const uint8_t h = LxwHAlign(f.HorizontalAlignment)) format_set_align(format, h);
  format_set_align(format, LxwVAlign(f.VerticalAlignment));
  if (f.WrapText) format_set_text_wrap(format);
  if (f.Orientation != 0) format_set_rotation(format, static_cast<int16_t>(f.Orientation));
  if (!f.NumberFormat.isEmpty()) {
    const QByteArray nf = f.NumberFormat.toUtf8();
    format_set_num_format(format, nf.constData());
  }
  const TWbBorder& left = f.Borders[xlEdgeLeft - 7];
  const TWbBorder& top = f.Borders[xlEdgeTop - 7];
  const TWbBorder& bottom = f.Borders[xlEdgeBottom - 7];
  const TWbBorder& right = f.Borders[xlEdgeRight - 7];
  if (const uint8_t s = LxwBorder(left)) {
    format_set_left(format, s);
    format_set_left_color(format, LxwColor(left.Color));
  }
  if (const uint8_t s = LxwBorder(top)) {
    format_set_top(format, s);
    format_set_top_color(format, LxwColor(top.Color));
  }
  if (const uint8_t s = LxwBorder(bottom)) {
    format_set_bottom(format, s);
    format_set_bottom_color(format, LxwColor(bottom.Color));
  }
  if (const uint8_t s = LxwBorder(right)) {
    format_set_right(format, s);
    format_set_right_color(format, LxwColor(right.Color));
  }
  return format;
}

// A cell's value (or its formatted blank); a text over the format's length is refused naming
// the cell. The caller closes the library's workbook.
void WriteLxwCell(lxw_worksheet* ws, int row, int col, const TWbCell& cell, lxw_format* format) {
  const lxw_row_t r = row - 1;
  const lxw_col_t c = static_cast<lxw_col_t>(col - 1);
  if (!cell.HasValue) {
    if (format) worksheet_write_blank(ws, r, c, format);
  } else if (cell.IsNumber) {
    worksheet_write_number(ws, r, c, cell.Number, format);
  } else {
    const QByteArray text = cell.Text.toUtf8();
    if (worksheet_write_string(ws, r, c, text.constData(), format) ==
        LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
      throw ESpreadsheetError(QStringLiteral("The text of cell %1 is longer than 32767 characters")
                                  .arg(WbCellName(row, col)));
    }
  }
}

void SetLxwPageSetup(lxw_worksheet* ws, const TWbSheet& sheet) {
  if (sheet.Orientation() == xlLandscape) worksheet_set_landscape(ws);
  worksheet_set_margins(ws, sheet.MarginLeft, sheet.MarginRight, sheet.MarginTop,
                        sheet.MarginBottom);
  if (sheet.PaperSize > 0) worksheet_set_paper(ws, uint8_t(sheet.PaperSize));
  if (sheet.FitWide > 0 || sheet.FitTall > 0)
    worksheet_fit_to_pages(ws, uint16_t(sheet.FitWide), uint16_t(sheet.FitTall));
  else if (sheet.Scale > 0)
    worksheet_set_print_scale(ws, uint16_t(sheet.Scale));
  for (const auto& [col, width] : sheet.ColumnWidths())
    worksheet_set_column(ws, col - 1, col - 1, width, nullptr);
}

// Puts a picture over the sheet as PNG at 96 dpi, so that points map to pixels as on screen.
lxw_error InsertLxwPicture(lxw_worksheet* ws, const TWbPicture& picture, QByteArray& png) {
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImage image = picture.Image;
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  image.save(&buffer, "PNG");
  lxw_image_options io{};
  io.x_offset = static_cast<int32_t>(picture.OffsetX * 96 / 72);
  io.y_offset = static_cast<int32_t>(picture.OffsetY * 96 / 72);
  io.x_scale = picture.Width * 96 / 72 / image.width();
  io.y_scale = picture.Height * 96 / 72 / image.height();
  return worksheet_insert_image_buffer_opt(
      ws, picture.Row - 1, static_cast<lxw_col_t>(picture.Col - 1),
      reinterpret_cast<const unsigned char*>(png.constData()), static_cast<size_t>(png.size()),
      &io);
}

// Puts a row's height into the library's table of rows while it streams rows, where nothing
// else reads it but the placing of pictures.
void KeepRowHeight(lxw_worksheet* ws, lxw_row_t row, double points) {
  const uint8_t optimize = ws->optimize;
  ws->optimize = 0;
  worksheet_set_row(ws, row, points, nullptr);
  ws->optimize = optimize;
}

// The library counts a sheet's merged areas in 16 bits and writes none when the count reads 0:
// past 65,535 areas the count is held at the largest it can say, so that every area is written.
void KeepMergeCount(lxw_worksheet* ws, size_t merges) {
  ws->merged_range_count = static_cast<uint16_t>(std::min<size_t>(merges, 65535));
}

void ThrowLxwError(const QString& path, lxw_error error) {
  throw ESpreadsheetError(QStringLiteral("Cannot write the workbook \"%1\": %2")
                              .arg(path, QString::fromUtf8(lxw_strerror(error))));
}

// Assembles the file; a refusal of the device gives the system's reason alone.
void CloseLxwBook(lxw_workbook* book, const QString& path) {
  errno = 0;
  const lxw_error error = workbook_close(book);
  if (error == LXW_NO_ERROR) return;
  // The library says only that a file operation failed; the system's number says why.
  const int code = errno;
  if (code == ENOSPC || code == EFBIG || code == EDQUOT || code == EIO || code == EROFS)
    throw EOSError(code);
  ThrowLxwError(path, error);
}

}  // namespace

// The library prints every number of the file (cell values, widths, margins) with printf in
// the locale of the process: a decimal comma under ru_RU would turn numbers into text.
void TWorkbook::SaveAs(const QString& path) const {
  const cnum::TScopedCNumeric cNumbers;
  const QByteArray file = path.toUtf8();
  lxw_workbook_options options{};
  options.use_zip64 = LXW_TRUE;
  lxw_workbook* book = workbook_new_opt(file.constData(), &options);
  if (!book) throw ESpreadsheetError(QStringLiteral("Cannot create the workbook \"%1\"").arg(path));

  std::vector<lxw_format*> formats;
  for (const TWbFormat& f : formats_) formats.push_back(AddLxwFormat(book, f));

  std::vector<QByteArray> keep;  // image bytes stay alive until the workbook is closed
  lxw_error error = LXW_NO_ERROR;
  for (const auto& sheetPtr : sheets_) {
    const TWbSheet& sheet = *sheetPtr;
    const QByteArray name = sheet.Name().toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(book, name.constData());
    if (!ws) {
      error = LXW_ERROR_SHEETNAME_ALREADY_USED;
      break;
    }
    SetLxwPageSetup(ws, sheet);
    for (const auto& [row, height] : sheet.RowHeights())
      worksheet_set_row(ws, row - 1, height, nullptr);
    try {
      for (const auto& [pos, cell] : sheet.CellMap())
        WriteLxwCell(ws, pos.first, pos.second, cell, cell.Format ? formats[cell.Format] : nullptr);
    } catch (...) {
      workbook_close(book);
      throw;
    }
    // A merge keeps the cells already written: libxlsxwriter's merge_range writes the first
    // cell, so only the area is declared here through a blank, then the value is written back.
    for (const TWbSheet::Merge& m : sheet.Merges()) {
      const TWbCell* first = sheet.CellAt(m.Row1, m.Col1);
      lxw_format* format = first && first->Format ? formats[first->Format] : nullptr;
      worksheet_merge_range(ws, m.Row1 - 1, m.Col1 - 1, m.Row2 - 1, m.Col2 - 1, "", format);
      if (first && first->HasValue) {
        if (first->IsNumber) {
          worksheet_write_number(ws, m.Row1 - 1, m.Col1 - 1, first->Number, format);
        } else {
          const QByteArray text = first->Text.toUtf8();
          worksheet_write_string(ws, m.Row1 - 1, m.Col1 - 1, text.constData(), format);
        }
      }
      // The other cells of the area keep their own formats (borders of the edges).
      for (int r = m.Row1; r <= m.Row2; ++r)
        for (int c = m.Col1; c <= m.Col2; ++c) {
          if (r == m.Row1 && c == m.Col1) continue;
          const TWbCell* cell = sheet.CellAt(r, c);
          if (cell && cell->Format) worksheet_write_blank(ws, r - 1, c - 1, formats[cell->Format]);
        }
    }
    KeepMergeCount(ws, sheet.Merges().size());
    if (!sheet.PageBreaks().empty()) {
      std::vector<lxw_row_t> breaks;
      for (int row : sheet.PageBreaks()) breaks.push_back(row - 1);
      std::sort(breaks.begin(), breaks.end());
      breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
      breaks.erase(std::remove(breaks.begin(), breaks.end(), lxw_row_t(0)), breaks.end());
      // The format holds at most 1023 manual breaks; later pages break by size.
      if (breaks.size() > 1023) breaks.resize(1023);
      breaks.push_back(0);
      worksheet_set_h_pagebreaks(ws, breaks.data());
    }
    for (const TWbPicture& picture : sheet.Pictures()) {
      keep.emplace_back();
      error = InsertLxwPicture(ws, picture, keep.back());
      if (error != LXW_NO_ERROR) break;
    }
    if (error != LXW_NO_ERROR) break;
  }
  if (error != LXW_NO_ERROR) {
    workbook_close(book);
    ThrowLxwError(path, error);
  }
  CloseLxwBook(book, path);
}

struct TWbStreamWriter::TState {
  lxw_workbook* Book = nullptr;
  lxw_worksheet* Sheet = nullptr;
  size_t Merges = 0;  // of the sheet
  int Sheets = 0;
  QByteArray TempDir;
  std::vector<lxw_format*> Formats;  // by the workbook's format index, made at first use
};

TWbStreamWriter::TWbStreamWriter(const TWorkbook& book, const QString& path)
    : book_(book), path_(path), state_(std::make_unique<TState>()) {
  const cnum::TScopedCNumeric cNumbers;
  const QByteArray file = path.toUtf8();
  // The rows wait in temporary files beside the document: /tmp may be memory.
  state_->TempDir = QFileInfo(path).absolutePath().toUtf8();
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = LXW_TRUE;
  options.tmpdir = state_->TempDir.data();
  state_->Book = workbook_new_opt(file.constData(), &options);
  if (!state_->Book)
    throw ESpreadsheetError(QStringLiteral("Cannot create the workbook \"%1\"").arg(path));
}

TWbStreamWriter::~TWbStreamWriter() {
  const cnum::TScopedCNumeric cNumbers;
  // An unfinished file is closed for the library's sake; the caller discards it.
  if (state_->Book) workbook_close(state_->Book);
}

void TWbStreamWriter::BeginSheet(const TWbSheet& sheet) {
  const cnum::TScopedCNumeric cNumbers;
  // Each sheet's rows wait in a file the library keeps open until the workbook is closed: a
  // sheet per page of a long report can pass the process's usual limit of open files, which is
  // then raised as far as the system allows.
  ++state_->Sheets;
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
      rlim_t(state_->Sheets) + 64 > files.rlim_cur) {
    const rlim_t wanted = rlim_t(state_->Sheets) * 2 + 64;
    files.rlim_cur = files.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, files.rlim_max);
    setrlimit(RLIMIT_NOFILE, &files);
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && rlim_t(state_->Sheets) + 64 > files.rlim_cur)
      throw ESpreadsheetError(
          QStringLiteral("The workbook \"%1\" would have more sheets (%2) than the system lets a "
                         "program keep files open for (%3): put more pages on a sheet")
              .arg(path_)
              .arg(state_->Sheets)
              .arg(qulonglong(files.rlim_cur)));
  }
  const QByteArray name = sheet.Name().toUtf8();
  errno = 0;
  state_->Sheet = workbook_add_worksheet(state_->Book, name.constData());
  state_->Merges = 0;
  if (!state_->Sheet) {
    // A name in use, or the sheet's file that could not be made.
    const int code = errno;
    throw ESpreadsheetError(QStringLiteral("Cannot add the sheet \"%1\" to the workbook \"%2\"%3")
                                .arg(sheet.Name(), path_,
                                     code ? QStringLiteral(": ") + QString::fromLocal8Bit(
                                                                     std::strerror(code))
                                          : QString()));
  }
  SetLxwPageSetup(state_->Sheet, sheet);
}

void TWbStreamWriter::WriteRows(const TWbSheet& sheet) {
  const cnum::TScopedCNumeric cNumbers;
  lxw_worksheet* ws = state_->Sheet;
  if (!ws) throw ESpreadsheetError(QStringLiteral("No sheet was begun"));
  const auto format = [this](int index) -> lxw_format* {
    if (index <= 0) return nullptr;
    if (state_->Formats.size() <= size_t(index)) state_->Formats.resize(size_t(index) + 1);
    lxw_format*& f = state_->Formats[size_t(index)];
    if (!f) f = AddLxwFormat(state_->Book, book_.Format(index));
    return f;
  };
  // Each merged area is declared on its last row, after that row's cells: the library writes
  // blanks over the whole area, which only the present row still takes; the row's cells are
  // then written again over them.
  std::multimap<int, const TWbSheet::Merge*> mergesByLastRow;
  for (const TWbSheet::Merge& m : sheet.Merges()) mergesByLastRow.emplace(m.Row2, &m);
  std::vector<int> rows;
  for (const auto& [row, height] : sheet.RowHeights()) rows.push_back(row);
  for (const auto& [pos, cell] : sheet.CellMap())
    if (rows.empty() || rows.back() != pos.first) rows.push_back(pos.first);
  for (const auto& [row, m] : mergesByLastRow) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  auto cell = sheet.CellMap().begin();
  for (const int row : rows) {
    if (const auto height = sheet.RowHeights().find(row); height != sheet.RowHeights().end())
      worksheet_set_row(ws, row - 1, height->second, nullptr);
    while (cell != sheet.CellMap().end() && cell->first.first < row) ++cell;
    const auto writeCells = [&] {
      for (auto c = cell; c != sheet.CellMap().end() && c->first.first == row; ++c)
        WriteLxwCell(ws, row, c->first.second, c->second, format(c->second.Format));
    };
    writeCells();
    const auto [from, to] = mergesByLastRow.equal_range(row);
    for (auto it = from; it != to; ++it) {
      const TWbSheet::Merge& m = *it->second;
      const TWbCell* first = sheet.CellAt(m.Row1, m.Col1);
      worksheet_merge_range(ws, m.Row1 - 1, m.Col1 - 1, m.Row2 - 1, m.Col2 - 1, "",
                            first ? format(first->Format) : nullptr);
      KeepMergeCount(ws, ++state_->Merges);
    }
    if (from != to) writeCells();
  }
  // The library places a picture by the heights of the rows it holds, and in this mode it holds
  // none once they are written: the rows a picture spans go into its table of rows, which this
  // mode leaves unused otherwise, so the picture's anchor and size come out as the real rows
  // give them. Only those rows are kept, so the memory stays that of the pictures.
  const auto heightOf = [&sheet](int row) {
    const auto it = sheet.RowHeights().find(row);
    return it != sheet.RowHeights().end() ? it->second : 15.0;
  };
  for (const TWbPicture& picture : sheet.Pictures()) {
    double left = picture.OffsetY + picture.Height;
    for (int row = picture.Row; row <= wbMaxRows; ++row) {
      KeepRowHeight(ws, lxw_row_t(row - 1), heightOf(row));
      left -= heightOf(row);
      if (left < 0 || heightOf(row) <= 0) break;
    }
  }
  for (const TWbPicture& picture : sheet.Pictures()) {
    // The library keeps its own copy of the bytes.
    QByteArray png;
    if (const lxw_error error = InsertLxwPicture(ws, picture, png); error != LXW_NO_ERROR)
      ThrowLxwError(path_, error);
  }
}

void TWbStreamWriter::Close() {
  const cnum::TScopedCNumeric cNumbers;
  lxw_workbook* book = std::exchange(state_->Book, nullptr);
  CloseLxwBook(book, path_);
}

}  // namespace quarnel
