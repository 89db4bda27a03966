#include "report_addins/crosstab/cross.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include "engine/build/build_state.h"
#include "engine/files/data_dictionary.h"
#include "engine/files/report.h"
#include "engine/model/globals.h"
#include "platform/db/dataset.h"
#include "platform/db/fields.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatting.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"

namespace quarnel {

namespace {

// How often a long computation lets the window repaint and looks for Cancel, in ms.
constexpr qint64 kPumpInterval = 40;

// A value's own ";" and "+" would split its key or mark it as a total: they travel in keys as
// these two private-use characters and come back in captions.
constexpr char16_t kSemicolonStandIn = u'\uE03B';
constexpr char16_t kPlusStandIn = u'\uE02B';
const QString kTotalMark = QStringLiteral("+;+");

bool IsControlKey(const QString& key) { return key.size() == 1 && key[0].unicode() < 32; }

// The key with ";" and "+" turned into the two lowest characters of the collation.
QString SortForm(const QString& key) {
  if (IsControlKey(key)) return key;
  QString s = key;
  for (QChar& c : s) {
    if (c == u';')
      c = QChar(u'\x01');
    else if (c == u'+')
      c = QChar(u'\x02');
  }
  return s;
}

int CompareSortForms(const QString& a, const QString& b) {
  const bool ca = IsControlKey(a), cb = IsControlKey(b);
  if (ca || cb) {
    if (ca && cb) return int(a[0].unicode()) - int(b[0].unicode());
    return ca ? -1 : 1;
  }
  return AnsiCompareText(a, b);
}

QString StripTrailing(QString text) {
  while (!text.isEmpty() && (text.endsWith(u'+') || text.endsWith(u';'))) text.chop(1);
  return text;
}

TjqCrossFunction FunctionOf(const QString& item) {
  const qsizetype plus = item.indexOf(u'+');
  if (plus < 0) return TjqCrossFunction::None;
  const QString word = item.mid(plus + 1).toLower();
  if (word.isEmpty() || word == u"sum") return TjqCrossFunction::Sum;
  if (word == u"count") return TjqCrossFunction::Count;
  if (word == u"min") return TjqCrossFunction::Min;
  if (word == u"max") return TjqCrossFunction::Max;
  if (word == u"avg") return TjqCrossFunction::Avg;
  return TjqCrossFunction::None;
}

TField* ResolveField(TDataSet& dataSet, const QString& item) {
  QString name = jqCrossItemName(item);
  if (jqCurReport && jqCurReport->Dictionary)
    name = jqCurReport->Dictionary->ExtractRealFieldName(name);
  return dataSet.FieldByName(name);
}

int Attribute(const Variant& v) { return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger(); }

// One base cell value while the records are read.
struct Accumulator {
  Variant Value = Variant::Null();
  qint64 Count = 0;

  void Add(TjqCrossFunction f, const Variant& v) {
    switch (f) {
      case TjqCrossFunction::None:  // adds as variants do: a Null wipes, the next starts afresh
        Value = Value.IsNull() ? v : Value + v;
        break;
      case TjqCrossFunction::Count:
        if (!v.IsNull()) ++Count;
        break;
      case TjqCrossFunction::Sum:
      case TjqCrossFunction::Avg:
        if (v.IsNull()) break;
        Value = Value.IsNull() ? v : Value + v;
        ++Count;
        break;
      case TjqCrossFunction::Min:
        if (!v.IsNull() && (Value.IsNull() || v < Value)) Value = v;
        break;
      case TjqCrossFunction::Max:
        if (!v.IsNull() && (Value.IsNull() || v > Value)) Value = v;
        break;
    }
  }
  void Merge(TjqCrossFunction f, const Accumulator& other) {
    if (f == TjqCrossFunction::Count) {
      Count += other.Count;
      return;
    }
    if (f == TjqCrossFunction::Sum || f == TjqCrossFunction::Avg) Count += other.Count;
    if (f == TjqCrossFunction::Min || f == TjqCrossFunction::Max) {
      Add(f, other.Value);
      return;
    }
    if (other.Value.IsNull()) return;
    Value = Value.IsNull() ? other.Value : Value + other.Value;
  }
  Variant Result(TjqCrossFunction f) const {
    if (f == TjqCrossFunction::Count) return int(Count);
    if (f == TjqCrossFunction::Avg)
      return Count > 0 ? Variant(Value.AsDouble() / double(Count)) : Variant::Null();
    return Value;
  }
};

// Distinct values of one level, each formatted once into its key component.
struct LevelComponents {
  QHash<QString, int> Texts;
  QHash<quint64, int> Numbers;
  QStringList Components;

  int TextId(const QString& text) {
    auto it = Texts.constFind(text);
    if (it != Texts.constEnd()) return *it;
    QString component = text;
    component.replace(u';', QChar(kSemicolonStandIn)).replace(u'+', QChar(kPlusStandIn));
    Components.append(component);
    return *Texts.insert(text, int(Components.size() - 1));
  }
  int NumberId(double d) {
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    auto it = Numbers.constFind(bits);
    if (it != Numbers.constEnd()) return *it;
    Components.append(Format(QStringLiteral("%2.6f"), {d}).rightJustified(32, u' '));
    return *Numbers.insert(bits, int(Components.size() - 1));
  }
};

// Distinct key tuples of one axis, by their component ids.
struct AxisKeys {
  std::vector<LevelComponents> Levels;
  std::unordered_map<std::string, int> Ids;
  std::vector<std::vector<int>> Tuples;

  int IdOf(const std::vector<int>& parts) {
    std::string raw(reinterpret_cast<const char*>(parts.data()), parts.size() * sizeof(int));
    auto [it, added] = Ids.try_emplace(std::move(raw), int(Tuples.size()));
    if (added) Tuples.push_back(parts);
    return it->second;
  }
  QString KeyText(int id) const {
    QString key;
    const auto& parts = Tuples[std::size_t(id)];
    for (std::size_t k = 0; k < parts.size(); ++k) {
      if (k > 0) key += u';';
      key += Levels[k].Components[parts[k]];
    }
    return key;
  }
};

}  // namespace

QStringList jqCrossSplitItems(const QString& text) {
  if (text.isEmpty()) return {};
  QStringList items = text.split(u';');
  if (text.endsWith(u';')) items.removeLast();
  return items;
}

QString jqCrossItemName(const QString& item) {
  const qsizetype plus = item.indexOf(u'+');
  return plus < 0 ? item : item.left(plus);
}

int jqCrossKeyCompare(const QString& a, const QString& b) {
  return CompareSortForms(SortForm(a), SortForm(b));
}

// --- TjqArray ---------------------------------------------------------------------------------

TjqArray::TjqArray(int cellCount) : CellCount(cellCount) {}

TjqArray::~TjqArray() { Clear(); }

void TjqArray::Clear() { rows_.clear(); }

template <class Entry>
int TjqArray::Locate(const std::vector<Entry>& list, const QString& sortKey, bool& found) {
  int lo = 0, hi = int(list.size());
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (CompareSortForms(list[std::size_t(mid)].SortKey, sortKey) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  found = lo < int(list.size()) && CompareSortForms(list[std::size_t(lo)].SortKey, sortKey) == 0;
  return lo;
}

int TjqArray::RowIndex(const QString& key) const {
  bool found = false;
  const int at = Locate(rows_, SortForm(key), found);
  return found ? at : -1;
}

int TjqArray::ColumnIndex(const QString& key) const {
  bool found = false;
  const int at = Locate(columns_, SortForm(key), found);
  return found ? at : -1;
}

int TjqArray::AddRow(const QString& key) {
  bool found = false;
  const QString sortKey = SortForm(key);
  const int at = Locate(rows_, sortKey, found);
  if (!found) rows_.insert(rows_.begin() + at, Row{key, sortKey, {}});
  return at;
}

int TjqArray::AddColumn(const QString& key) {
  bool found = false;
  const QString sortKey = SortForm(key);
  const int at = Locate(columns_, sortKey, found);
  if (!found) columns_.insert(columns_.begin() + at, Column{key, sortKey, int(columns_.size())});
  return at;
}

const TjqCrossCell* TjqArray::CellPtr(int row, int column) const {
  if (row < 0 || column < 0 || row >= RowCount() || column >= ColumnCount()) return nullptr;
  const auto& cells = rows_[std::size_t(row)].Cells;
  const std::size_t storage = std::size_t(columns_[std::size_t(column)].Storage);
  if (storage >= cells.size() || !cells[storage]) return nullptr;
  return &*cells[storage];
}

TjqCrossCell& TjqArray::CellRef(int row, int column) {
  auto& cells = rows_[std::size_t(row)].Cells;
  const std::size_t storage = std::size_t(columns_[std::size_t(column)].Storage);
  // A row's cells all exist once one is made: only the ones the row grows by are new (walking
  // the whole row each time made a wide table take minutes).
  if (cells.size() <= storage) {
    const std::size_t made = cells.size();
    cells.resize(storage + 1);
    for (std::size_t i = made; i < cells.size(); ++i)
      cells[i] = TjqCrossCell(std::size_t(CellCount) + 1, Variant::Null());
  }
  return *cells[storage];
}

Variant TjqArray::GetValueAt(int row, int column, int index) const {
  const TjqCrossCell* cell = CellPtr(row, column);
  if (!cell || index < -1 || index >= CellCount) return Variant::Null();
  return (*cell)[std::size_t(index + 1)];
}

Variant TjqArray::GetValue(const QString& rowKey, const QString& columnKey, int index) const {
  return GetValueAt(RowIndex(rowKey), ColumnIndex(columnKey), index);
}

void TjqArray::SetValue(const QString& rowKey, const QString& columnKey, const Variant& value,
                        int index) {
  if (index < -1 || index >= CellCount) return;
  const int row = AddRow(rowKey);
  const int column = AddColumn(columnKey);
  CellRef(row, column)[std::size_t(index + 1)] = value;
}

std::optional<TjqCrossCell> TjqArray::GetCellAt(int row, int column) const {
  const TjqCrossCell* cell = CellPtr(row, column);
  if (!cell) return std::nullopt;
  return *cell;
}

void TjqArray::SetCellAt(int row, int column, const TjqCrossCell& values) {
  if (row < 0 || column < 0) return;
  TjqCrossCell& cell = CellRef(row, column);
  for (std::size_t i = 1; i < cell.size() && i < values.size(); ++i) cell[i] = values[i];
}

// --- TjqCrossGroupItem ------------------------------------------------------------------------

TjqCrossGroupItem::TjqCrossGroupItem(TjqCross& cross, int cellCount, int level,
                                     const QString& keyText)
    : Cross(cross),
      Values(std::size_t(cellCount) + 1, Variant::Null()),
      CellCount(cellCount),
      Level(level),
      Counters(cellCount) {
  Reset(keyText, 0);
}

void TjqCrossGroupItem::Reset(const QString& keyText, int startIndex) {
  StartIndex = startIndex;
  KeyParts = keyText.split(u';');
  for (int i = 0; i < CellCount; ++i) {
    Counters.Put(i, 0);
    const TjqCrossFunction f = Cross.Function(i);
    Values[std::size_t(i + 1)] =
        f == TjqCrossFunction::Min || f == TjqCrossFunction::Max ? Variant::Null() : Variant(0);
  }
}

bool TjqCrossGroupItem::Changed(const QString& key) const {
  const QStringList parts = key.split(u';');
  return Level < parts.size() && Level < KeyParts.size() && parts[Level] != KeyParts[Level];
}

void TjqCrossGroupItem::AddValue(const std::optional<TjqCrossCell>& cell) {
  if (!cell) return;
  for (int i = 0; i < CellCount; ++i) {
    const Variant& v = (*cell)[std::size_t(i + 1)];
    Variant& value = Values[std::size_t(i + 1)];
    if (v.IsNull()) continue;
    switch (Cross.Function(i)) {
      case TjqCrossFunction::None:
        break;
      case TjqCrossFunction::Sum:
      case TjqCrossFunction::Count:
        value = value + v;
        break;
      case TjqCrossFunction::Min:
        if (value.IsNull() || value > v) value = v;
        break;
      case TjqCrossFunction::Max:
        if (value.IsNull() || value < v) value = v;
        break;
      case TjqCrossFunction::Avg:
        value = value + v;
        Counters.Put(i, Counters.Get(i) + 1);
        break;
    }
  }
}

void TjqCrossGroupItem::Finish() {
  for (int i = 0; i < CellCount; ++i) {
    if (Cross.Function(i) != TjqCrossFunction::Avg) continue;
    Variant& value = Values[std::size_t(i + 1)];
    value = Counters.Get(i) > 0 ? Variant(value.AsDouble() / Counters.Get(i)) : Variant::Null();
  }
}

// --- TjqCross ---------------------------------------------------------------------------------

TjqCross::TjqCross(TDataSet* dataSet, const QString& rowFields, const QString& columnFields,
                   const QString& cellFields)
    : TjqArray(int(jqCrossSplitItems(cellFields).size())),
      DataSet(dataSet),
      RowFields(jqCrossSplitItems(StripTrailing(rowFields))),
      ColumnFields(jqCrossSplitItems(StripTrailing(columnFields))),
      CellFields(jqCrossSplitItems(cellFields)) {
  RowSamples.resize(std::size_t(RowFields.size()));
  ColumnSamples.resize(std::size_t(ColumnFields.size()));
  for (const QString& item : CellFields) functions_.push_back(FunctionOf(item));
}

bool TjqCross::IsRowTotal(int row) const {
  return row >= 0 && row < RowCount() && RowKey(row).contains(kTotalMark);
}

bool TjqCross::IsColumnTotal(int column) const {
  return column >= 0 && column < ColumnCount() && ColumnKey(column).contains(kTotalMark);
}

QString TjqCross::RestoreText(const QString& component) {
  QString s = component;
  return s.replace(QChar(kSemicolonStandIn), u';').replace(QChar(kPlusStandIn), u'+');
}

void TjqCross::Build() {
  pollClock_.start();
  polledAt_ = 0;
  stopped_ = false;
  try {
    Accumulate();
    if (ColumnCount() == 0 || stopped_) return;
    InsertSubtotals(true);
    SetValue(RowKey(0), ColumnKey(ColumnCount() - 1) + u'+', 0, 0);
    InsertSubtotals(false);
    SetValue(RowKey(RowCount() - 1) + u'+', ColumnKey(0), 0, 0);
    ComputeTotals(true);
    if (stopped_) return;
    ComputeTotals(false);
    if (stopped_) return;
    AveragesAtIntersections();
    if (stopped_) return;
    ColumnHeaders();
    RowHeaders();
  } catch (const std::bad_alloc&) {
    // What the estimate let through and memory still refused.
    rows_.clear();
    columns_.clear();
    rows_.shrink_to_fit();
    columns_.shrink_to_fit();
    throw Exception(TooLargeText() + QStringLiteral(" Памяти для нее не хватило."));
  }
}

QString TjqCross::TooLargeText() const {
  QString who = QStringLiteral("Кросс-таблица %1").arg(OwnerName);
  if (!PageName.isEmpty()) who += QStringLiteral(" (страница %1)").arg(PageName);
  return who + QStringLiteral(" слишком велика.");
}

namespace {

// Bytes the table may take: half of the machine's memory, the rest left to the program and the
// pages it builds.
double MemoryForTable() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 2.0 * 1024 * 1024 * 1024;
  return double(pages) * double(pageSize) / 2;
}

}  // namespace

void TjqCross::RefuseBeyondMemory(std::size_t rows, std::size_t columns) const {
  // Every row holds a cell for every column (totals add one of each at least).
  const double cells = double(rows + 1) * double(columns + 1);
  const double perCell = double(sizeof(std::optional<TjqCrossCell>)) +
                         double(CellCount + 1) * double(sizeof(Variant)) + 16;
  const double needed = cells * perCell;
  const double room = MemoryForTable();
  if (needed <= room) return;
  constexpr double kMb = 1024.0 * 1024.0;
  throw Exception(TooLargeText() +
                  QStringLiteral(" Строк: %1, столбцов: %2; для ячеек нужно около %3 МБ, а "
                                 "отвести можно не более %4 МБ. Уменьшите число различных "
                                 "значений полей строк или столбцов.")
                      .arg(rows)
                      .arg(columns)
                      .arg(qint64(needed / kMb))
                      .arg(qint64(room / kMb)));
}

bool TjqCross::StopPolled() {
  if (stopped_) return true;
  const qint64 now = pollClock_.elapsed();
  if (now - polledAt_ < kPumpInterval) return false;
  polledAt_ = now;
  ProcessMessages();
  if (!jqStopRequested()) return false;
  stopped_ = true;
  rows_.clear();
  columns_.clear();
  return true;
}

void TjqCross::Accumulate() {
  if (!DataSet) return;
  DataSet->Open();
  // Every field is found before anything is stored, so a missing one leaves the table empty.
  std::vector<TField*> rowF, colF, cellF;
  for (const QString& item : RowFields) rowF.push_back(ResolveField(*DataSet, item));
  for (const QString& item : ColumnFields) colF.push_back(ResolveField(*DataSet, item));
  for (const QString& item : CellFields) cellF.push_back(ResolveField(*DataSet, item));

  AxisKeys rows, columns;
  rows.Levels.resize(rowF.size());
  columns.Levels.resize(colF.size());
  std::unordered_map<quint64, std::vector<Accumulator>> cells;
  std::vector<int> parts;

  auto keyOf = [&parts](AxisKeys& axis, const std::vector<TField*>& fields,
                        std::vector<Variant>& samples) {
    parts.resize(fields.size());
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const Variant v = fields[k]->Value();
      if (VarIsStr(v)) {
        parts[k] = axis.Levels[k].TextId(v.AsString());
      } else if (v.IsNull() || v.IsEmpty()) {
        parts[k] = axis.Levels[k].NumberId(0.0);
      } else {
        parts[k] = axis.Levels[k].NumberId(v.AsDouble());
        samples[k] = v;
      }
    }
    return axis.IdOf(parts);
  };

  // A table of millions of rows takes seconds: the window is repainted and Cancel taken as it
  // goes; a stop leaves the table empty, as one that was not built.
  qint64 read = 0;
  DataSet->First();
  while (!DataSet->Eof()) {
    if ((++read & 1023) == 0 && StopPolled()) {
      cells.clear();
      break;
    }
    const int r = keyOf(rows, rowF, RowSamples);
    const int c = keyOf(columns, colF, ColumnSamples);
    auto& accs = cells[(quint64(quint32(r)) << 32) | quint32(c)];
    if (accs.empty()) accs.resize(cellF.size());
    for (std::size_t i = 0; i < cellF.size(); ++i) accs[i].Add(functions_[i], cellF[i]->Value());
    DataSet->Next();
  }
  if (cells.empty()) return;

  RefuseBeyondMemory(rows.Tuples.size(), columns.Tuples.size());

  // Keys are sorted once, not inserted one by one (each insertion moved the keys after it);
  // column storage follows the order of first appearance. Keys that differ only in letter
  // case become one, under the text that came first.
  const auto sortAxis = [](const AxisKeys& axis, std::vector<int>& position, auto&& add) {
    const std::size_t n = axis.Tuples.size();
    std::vector<QString> keys(n), sortKeys(n);
    for (std::size_t id = 0; id < n; ++id) {
      keys[id] = axis.KeyText(int(id));
      sortKeys[id] = SortForm(keys[id]);
    }
    std::vector<int> order(n);
    for (std::size_t id = 0; id < n; ++id) order[id] = int(id);
    std::stable_sort(order.begin(), order.end(), [&sortKeys](int a, int b) {
      return CompareSortForms(sortKeys[std::size_t(a)], sortKeys[std::size_t(b)]) < 0;
    });
    // The first id of each distinct key in appearance order gives the storage of columns.
    std::vector<int> firstOf(n, -1);
    int at = -1;
    for (std::size_t k = 0; k < n; ++k) {
      const int id = order[k];
      const bool same =
          k > 0 && CompareSortForms(sortKeys[std::size_t(order[k - 1])], sortKeys[std::size_t(id)]) == 0;
      if (!same) {
        ++at;
        firstOf[std::size_t(at)] = id;
      }
      position[std::size_t(id)] = at;
    }
    for (int i = 0; i <= at; ++i) {
      const std::size_t id = std::size_t(firstOf[std::size_t(i)]);
      add(keys[id], sortKeys[id], int(id));
    }
  };
  std::vector<int> rowPos(rows.Tuples.size()), colPos(columns.Tuples.size());
  sortAxis(rows, rowPos, [this](const QString& key, const QString& sortKey, int) {
    rows_.push_back(Row{key, sortKey, {}});
  });
  std::vector<int> firstIds;
  sortAxis(columns, colPos, [this, &firstIds](const QString& key, const QString& sortKey, int id) {
    columns_.push_back(Column{key, sortKey, 0});
    firstIds.push_back(id);
  });
  // Storage: the rank of the column's first appearance.
  {
    std::vector<int> byAppearance(firstIds.size());
    for (std::size_t i = 0; i < byAppearance.size(); ++i) byAppearance[i] = int(i);
    std::sort(byAppearance.begin(), byAppearance.end(),
              [&firstIds](int a, int b) { return firstIds[std::size_t(a)] < firstIds[std::size_t(b)]; });
    for (std::size_t rank = 0; rank < byAppearance.size(); ++rank)
      columns_[std::size_t(byAppearance[rank])].Storage = int(rank);
  }

  // Cells are merged per final position (in record-independent order) before they are stored.
  std::unordered_map<quint64, std::vector<Accumulator>> merged;
  for (auto& [packed, accs] : cells) {
    const int r = rowPos[std::size_t(packed >> 32)];
    const int c = colPos[std::size_t(packed & 0xFFFFFFFFu)];
    auto& target = merged[(quint64(quint32(r)) << 32) | quint32(c)];
    if (target.empty()) {
      target = std::move(accs);
      continue;
    }
    for (std::size_t i = 0; i < target.size(); ++i) target[i].Merge(functions_[i], accs[i]);
  }
  for (const auto& [packed, accs] : merged) {
    TjqCrossCell& cell = CellRef(int(packed >> 32), int(packed & 0xFFFFFFFFu));
    for (std::size_t i = 0; i < accs.size(); ++i) cell[i + 1] = accs[i].Result(functions_[i]);
  }
}

void TjqCross::InsertSubtotals(bool columns) {
  const QStringList& fields = columns ? ColumnFields : RowFields;
  auto count = [&] { return columns ? ColumnCount() : RowCount(); };
  auto keyAt = [&](int i) { return columns ? ColumnKey(i) : RowKey(i); };
  auto close = [&](const QString& cur, const QString& prev) {
    const QStringList a = prev.split(u';');
    const QStringList b = cur.isEmpty() ? QStringList() : cur.split(u';');
    int d = 0;
    while (d < a.size() && d < b.size() && a[d] == b[d]) ++d;
    if (d >= a.size()) return;
    for (int level = int(a.size()) - 1; level >= d; --level) {
      if (level >= fields.size() || !fields[level].contains(u'+')) continue;
      const QString key = QStringList(a.mid(0, level + 1)).join(u';') + QStringLiteral("+;+");
      if (columns)
        SetValue(RowKey(0), key, 0, 0);
      else
        SetValue(key, ColumnKey(0), 0, 0);
    }
  };
  QString prev = keyAt(0);
  for (int i = 0; i < count(); ++i) {
    const QString cur = keyAt(i);
    if (cur != prev && !cur.contains(u'+')) {
      close(cur, prev);
      prev = cur;
    }
  }
  close(QString(), keyAt(count() - 1));
}

void TjqCross::ComputeTotals(bool pass1) {
  const QStringList& fields = pass1 ? ColumnFields : RowFields;
  const int outerCount = pass1 ? RowCount() : ColumnCount();
  const int innerCount = pass1 ? ColumnCount() : RowCount();
  auto inner = [&](int i) { return pass1 ? ColumnKey(i) : RowKey(i); };
  std::vector<std::unique_ptr<TjqCrossGroupItem>> items;
  items.push_back(
      std::make_unique<TjqCrossGroupItem>(*this, CellCount, int(fields.size()), QString()));
  for (int k = 1; k <= fields.size(); ++k)
    items.push_back(std::make_unique<TjqCrossGroupItem>(*this, CellCount, k - 1, inner(0)));

  for (int o = 0; o < outerCount; ++o) {
    for (auto& item : items) item->Reset(inner(0), 0);
    for (int i = 0; i < innerCount; ++i) {
      if (StopPolled()) return;
      const QString key = inner(i);
      for (std::size_t k = 0; k < items.size(); ++k) {
        TjqCrossGroupItem& item = *items[k];
        if (item.Changed(key) || (k == 0 && i == innerCount - 1)) {
          if (k == 0 || fields[int(k) - 1].contains(u'+')) {
            item.Finish();
            if (pass1) {
              SetCellAt(o, i, item.Values);
              SetValue(RowKey(0), ColumnKey(i), item.StartIndex, -1);
            } else {
              SetCellAt(i, o, item.Values);
              SetValue(RowKey(i), ColumnKey(0), item.StartIndex, -1);
            }
          }
          int j = i;
          while (j < innerCount && inner(j).contains(kTotalMark)) ++j;
          if (j < innerCount) item.Reset(inner(j), i);
          break;
        }
        if (!key.contains(kTotalMark)) item.AddValue(pass1 ? GetCellAt(o, i) : GetCellAt(i, o));
      }
    }
  }
}

void TjqCross::AveragesAtIntersections() {
  const int rowsN = RowCount(), colsN = ColumnCount();
  bool anyAvg = false;
  for (TjqCrossFunction f : functions_) anyAvg = anyAvg || f == TjqCrossFunction::Avg;
  if (anyAvg) {
    for (int j = 0; j < rowsN; ++j) {
      if (StopPolled()) return;
      if (!IsRowTotal(j) && j != rowsN - 1) continue;
      const int r0 = Attribute(GetValueAt(j, 0, -1));
      for (int k = 0; k < colsN; ++k) {
        if (!IsColumnTotal(k) && k != colsN - 1) continue;
        const int c0 = Attribute(GetValueAt(0, k, -1));
        for (int i = 0; i < CellCount; ++i) {
          if (functions_[std::size_t(i)] != TjqCrossFunction::Avg) continue;
          double sum = 0;
          int n = 0;
          for (int r = r0; r < j; ++r) {
            if (IsRowTotal(r)) continue;
            for (int c = c0; c < k; ++c) {
              if (IsColumnTotal(c)) continue;
              const Variant v = GetValueAt(r, c, i);
              if (v.IsNull()) continue;
              sum += v.AsDouble();
              ++n;
            }
          }
          SetCellValue(j, k, i, n > 0 ? Variant(sum / n) : Variant::Null());
        }
      }
    }
  }
  for (int j = 0; j < rowsN; ++j) SetCellValue(j, 0, -1, Variant::Null());
  for (int k = 0; k < colsN; ++k) SetCellValue(0, k, -1, Variant::Null());
}

void TjqCross::SetCellValue(int row, int column, int index, const Variant& value) {
  SetValue(RowKey(row), ColumnKey(column), value, index);
}

void TjqCross::OrAttribute(int row, int column, int bits) {
  SetCellValue(row, column, -1, Attribute(GetValueAt(row, column, -1)) | bits);
}

Variant TjqCross::HeaderCaption(const QString& component, Variant& sample) const {
  const QString text = Trim(component);
  if (sample.VarType() == varDate) {
    sample = Variant::FromDate(StrToFloat(text));
    return sample;
  }
  if (sample.IsEmpty() || sample.IsNull() || VarIsStr(sample)) return RestoreText(text);
  return FloatToStr(StrToFloat(text));
}

void TjqCross::ColumnHeaders() {
  HeaderRows = int(ColumnKey(0).count(u';')) + 1;
  const QString firstColumn = ColumnKey(0);
  for (int q = 0; q <= HeaderRows; ++q) SetValue(QString(QChar(q)), firstColumn, QString(), 0);
  auto hdr = [](int q) { return QString(QChar(q)); };
  const int colsN = ColumnCount();
  for (int k = 0; k < colsN; ++k) SetValue(hdr(0), ColumnKey(k), 10, -1);
  SetValue(hdr(0), ColumnKey(0), TitleText, 0);
  SetValue(hdr(0), ColumnKey(0), 14, -1);
  SetValue(hdr(0), ColumnKey(colsN - 1), 9, -1);
  const QString grand = ColumnKey(colsN - 1);
  for (int q = 1; q <= HeaderRows; ++q) SetValue(hdr(q), grand, 5, -1);
  SetValue(hdr(1), grand, GrandColumnCaption, 0);
  SetValue(hdr(1), grand, 13, -1);

  QStringList prev;
  for (int c = 0; c < colsN - 1; ++c) {
    const QString key = ColumnKey(c);
    const QStringList parts = key.split(u';');
    if (key.contains(kTotalMark)) {
      const int s = int(key.count(u';'));
      for (int q = 1; q <= s - 1; ++q) SetValue(hdr(q), key, 8, -1);
      SetValue(hdr(s), key, ColumnSubtotalCaption, 0);
      SetValue(hdr(s), key, 13, -1);
      for (int q = s + 1; q <= HeaderRows; ++q) SetValue(hdr(q), key, 5, -1);
    } else {
      bool differed = false;
      for (int i = 0; i < HeaderRows && i < parts.size(); ++i) {
        if (!differed && i < prev.size() && parts[i] == prev[i]) {
          SetValue(hdr(i + 1), key, 8, -1);
          continue;
        }
        differed = true;
        SetValue(hdr(i + 1), key, HeaderCaption(parts[i], ColumnSamples[std::size_t(i)]), 0);
        SetValue(hdr(i + 1), key, 13, -1);
      }
    }
    prev = parts;
  }
}

void TjqCross::RowHeaders() {
  auto hdr = [](int q) { return QString(QChar(q)); };
  HeaderColumns = int(RowKey(HeaderRows + 1).count(u';')) + 1 + DataCaptionColumn;
  const int levels = HeaderColumns - DataCaptionColumn;
  const QString firstRow = RowKey(0);
  for (int q = 0; q < HeaderColumns; ++q) SetValue(firstRow, hdr(q), QString(), 0);

  const int last = RowCount() - 1;
  const QString grand = RowKey(last);
  SetValue(grand, hdr(0), GrandRowCaption, 0);
  SetValue(grand, hdr(0), 14, -1);
  for (int q = 1; q < HeaderColumns; ++q) SetValue(grand, hdr(q), 10, -1);
  if (DataCaptionColumn == 1)
    for (int p = HeaderRows + 1; p <= last; ++p) {
      SetValue(RowKey(p), hdr(HeaderColumns - 1), CellCaptions, 0);
      SetValue(RowKey(p), hdr(HeaderColumns - 1), 15, -1);
    }
  for (int r = 0; r <= HeaderRows; ++r)
    for (int q = 0; q < HeaderColumns; ++q) SetValue(hdr(r), hdr(q), 0, -1);

  QStringList prev;
  for (int p = HeaderRows + 1; p < last; ++p) {
    const QString key = RowKey(p);
    const QStringList parts = key.split(u';');
    if (key.contains(kTotalMark)) {
      const int s = int(key.count(u';'));
      for (int q = 0; q <= s - 2; ++q) SetValue(key, hdr(q), 4, -1);
      SetValue(key, hdr(s - 1), RowSubtotalCaption, 0);
      SetValue(key, hdr(s - 1), 12, -1);
      for (int q = s; q < levels; ++q) SetValue(key, hdr(q), 10, -1);
    } else {
      bool differed = false;
      for (int i = 0; i < levels && i < parts.size(); ++i) {
        if (!differed && i < prev.size() && parts[i] == prev[i]) {
          SetValue(key, hdr(i), 4, -1);
          continue;
        }
        differed = true;
        SetValue(key, hdr(i), HeaderCaption(parts[i], RowSamples[std::size_t(i)]), 0);
        SetValue(key, hdr(i), 12, -1);
      }
    }
    prev = parts;
  }

  const int colsN = ColumnCount();
  for (int c = HeaderColumns; c < colsN; ++c) {
    OrAttribute(last, c, 15);
    OrAttribute(HeaderRows, c, 2);
  }
  for (int q = 0; q < levels; ++q) OrAttribute(last - 1, q, 2);
}

}  // namespace quarnel
