#pragma once
// The cross-tab's table: the records of one data set grouped by row and column fields, their
// cell fields aggregated per (row, column), with subtotal and grand-total rows and columns and
// the header rows and columns that carry the captions and frame bits. Read back by position
// while the cross-tab object prints.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rtl/variant.h"

namespace quarnel {

class TDataSet;
class TField;

// A fixed-size block of integers, all 0 after creation; no range checks.
class TQuickIntArray final {
 public:
  explicit TQuickIntArray(int count) : values_(std::size_t(std::max(count, 0)), 0) {}
  int Count() const { return int(values_.size()); }
  int Get(int index) const { return values_[std::size_t(index)]; }
  void Put(int index, int value) { values_[std::size_t(index)] = value; }

 private:
  std::vector<int> values_;
};

// The order of the key lists: one-character keys of codes below 32 first and by code; then the
// keys with ";" below "+" below every other character, case-insensitive, otherwise the user's
// collation (AnsiCompareText). A key sorts after its own prefix, so a group's subtotal key
// (its components followed by "+;+") comes after every key of the group.
int jqCrossKeyCompare(const QString& a, const QString& b);

// Items of a ";"-separated configuration text (a trailing ";" gives no empty last item), and
// an item's field name: its text before the first "+".
QStringList jqCrossSplitItems(const QString& text);
QString jqCrossItemName(const QString& item);

// Element 0 of a cell is its attribute (frame bits, or a group start while totals are made);
// elements 1 .. CellCount hold the values of the cell fields.
using TjqCrossCell = std::vector<Variant>;

class TjqArray {
 public:
  explicit TjqArray(int cellCount);
  virtual ~TjqArray();
  TjqArray(const TjqArray&) = delete;
  TjqArray& operator=(const TjqArray&) = delete;

  // Frees every row; the column keys stay.
  void Clear();
  // Index -1 reads the attribute. Null when a key or the cell is missing or Index >= CellCount.
  Variant GetValue(const QString& rowKey, const QString& columnKey, int index) const;
  // Adds the missing keys and cells (all Null) and stores value.
  void SetValue(const QString& rowKey, const QString& columnKey, const Variant& value, int index);
  Variant GetValueAt(int row, int column, int index) const;
  // The whole cell, or nothing when it is missing or a position is -1.
  std::optional<TjqCrossCell> GetCellAt(int row, int column) const;
  // Creates the cell and copies the values (elements 1 .. CellCount) of values into it.
  void SetCellAt(int row, int column, const TjqCrossCell& values);

  int RowCount() const { return int(rows_.size()); }
  int ColumnCount() const { return int(columns_.size()); }
  const QString& RowKey(int row) const { return rows_[std::size_t(row)].Key; }
  const QString& ColumnKey(int column) const { return columns_[std::size_t(column)].Key; }
  // Position of a key, -1 when it is missing.
  int RowIndex(const QString& key) const;
  int ColumnIndex(const QString& key) const;

  const int CellCount;

 protected:
  struct Row {
    QString Key;
    QString SortKey;
    std::vector<std::optional<TjqCrossCell>> Cells;  // by column storage index
  };
  struct Column {
    QString Key;
    QString SortKey;
    int Storage = 0;
  };
  // Position of key, or where it would go (found false).
  template <class Entry>
  static int Locate(const std::vector<Entry>& list, const QString& sortKey, bool& found);
  int AddRow(const QString& key);
  int AddColumn(const QString& key);
  TjqCrossCell& CellRef(int row, int column);
  const TjqCrossCell* CellPtr(int row, int column) const;

  std::vector<Row> rows_;
  std::vector<Column> columns_;
};

class TjqCross;

// The running aggregate of one grouping level while ComputeTotals walks a row or a column.
class TjqCrossGroupItem final {
 public:
  TjqCrossGroupItem(TjqCross& cross, int cellCount, int level, const QString& keyText);
  void Reset(const QString& keyText, int startIndex);
  bool Changed(const QString& key) const;
  void AddValue(const std::optional<TjqCrossCell>& cell);
  void Finish();

  TjqCross& Cross;
  std::vector<Variant> Values;
  int CellCount;
  QStringList KeyParts;
  int Level;
  TQuickIntArray Counters;
  int StartIndex = 0;
};

enum class TjqCrossFunction { None, Sum, Count, Min, Max, Avg };

class TjqCross final : public TjqArray {
 public:
  // The data set is not owned. Trailing "+" and ";" of the row and column texts are dropped,
  // so the innermost levels never get subtotals.
  TjqCross(TDataSet* dataSet, const QString& rowFields, const QString& columnFields,
           const QString& cellFields);

  // Reads the data set from its first record to its end and builds the whole table. A field
  // the data set lacks raises its field-not-found error before anything is stored.
  void Build();
  bool IsRowTotal(int row) const;
  bool IsColumnTotal(int column) const;

  // Function of cell field i.
  TjqCrossFunction Function(int i) const { return functions_[std::size_t(i)]; }
  // A caption text of a key component: the characters a value's ";" and "+" stood in for.
  static QString RestoreText(const QString& component);

  TDataSet* DataSet;
  QStringList RowFields, ColumnFields, CellFields;
  // Per level the last non-Null value of a non-text field; Empty for text fields.
  std::vector<Variant> RowSamples, ColumnSamples;
  int HeaderColumns = 0;
  int HeaderRows = 0;
  QString TitleText;
  QString RowSubtotalCaption, GrandRowCaption, ColumnSubtotalCaption, GrandColumnCaption;
  quint8 DataCaptionColumn = 0;
  QString CellCaptions;
  // Who the table is, for a refusal: the cross-tab's name and its page's.
  QString OwnerName, PageName;

 private:
  friend class TjqCrossGroupItem;
  void Accumulate();
  void InsertSubtotals(bool columns);
  void ComputeTotals(bool pass1);
  void AveragesAtIntersections();
  void ColumnHeaders();
  void RowHeaders();
  Variant HeaderCaption(const QString& component, Variant& sample) const;
  void OrAttribute(int row, int column, int bits);
  void SetCellValue(int row, int column, int index, const Variant& value);

  // Repaints the windows and takes Cancel every few dozen milliseconds; once the build is
  // stopped the table is emptied, as one that was not built, and true is answered from then on.
  bool StopPolled();
  // Refuses a table of rows × columns keys that memory could not hold, before it is made.
  void RefuseBeyondMemory(std::size_t rows, std::size_t columns) const;
  // "Кросс-таблица <name> (страница <page>) слишком велика."
  QString TooLargeText() const;

  std::vector<TjqCrossFunction> functions_;
  QElapsedTimer pollClock_;
  qint64 polledAt_ = 0;
  bool stopped_ = false;
};

}  // namespace quarnel
