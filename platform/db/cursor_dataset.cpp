#include "platform/db/cursor_dataset.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/db/filter_expression.h"

namespace quarnel {

using namespace DBMessages;

namespace {

// Bytes a value of the type takes in a record buffer (the fields' DataSize).
int NativeSize(TFieldType type, int size) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid:
      return (2 * size + 1) * 2;  // as TStringField: size characters, pairs included
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime:
    case ftTimeStamp:
      return 8;
    case ftFMTBcd:
      return static_cast<int>(sizeof(TBcd));
    case ftBytes:
      return size;
    case ftVarBytes:
      return size + 2;
    default:
      return 0;
  }
}

struct TRecInfo {
  qint32 Row;
  quint8 Flag;
  quint8 Pad[3];
};

}  // namespace

// A blob value in memory: reading gives the record's value, writing stores into the edit
// buffer when the stream is released.
class TCursorBlobStream final : public TMemoryStream {
 public:
  TCursorBlobStream(TCursorDataSet* dataSet, TField* field, TBlobStreamMode mode)
      : dataSet_(dataSet), field_(field), mode_(mode) {
    if (mode != bmRead) {
      if (!IsEditMode(dataSet->State())) DatabaseError(Msg(SNotEditing), dataSet);
      if (field->ReadOnly()) DatabaseError(Msg(SFieldReadOnly).arg(field->DisplayName()), dataSet);
    }
    if (mode != bmWrite) {
      QByteArray bytes = dataSet->BufferValueBytes(field);
      if (!bytes.isEmpty()) {
        WriteBytes(bytes);
        SetPosition(0);
      }
    }
  }
  ~TCursorBlobStream() override {
    if (mode_ == bmRead || !written_) return;
    try {
      dataSet_->editBlobs_[field_->FieldNo()] = Bytes();
      if (auto* blob = dynamic_cast<TBlobField*>(field_)) blob->SetModified(true);
      dataSet_->DataEvent(deFieldChange, reinterpret_cast<qintptr>(field_));
    } catch (...) {
      // A field-change handler failing must not escape a destructor.
    }
  }
  qint64 Write(const void* buffer, qint64 count) override {
    written_ = true;
    return TMemoryStream::Write(buffer, count);
  }
  void SetSize(qint64 size) override {
    written_ = true;
    TMemoryStream::SetSize(size);
  }

 private:
  TCursorDataSet* dataSet_;
  TField* field_;
  TBlobStreamMode mode_;
  bool written_ = false;
};

TCursorDataSet::TCursorDataSet(TComponent* owner) : TDataSet(owner) {}

TCursorDataSet::~TCursorDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
  }
}

void TCursorDataSet::SetUniDirectional(bool value) {
  CheckInactive();
  uniDirectional_ = value;
}

// ---------------------------------------------------------------------------------------------
// Opening

void TCursorDataSet::InternalInitFieldDefs() {
  std::unique_ptr<TRowCursor> temp;
  TRowCursor* cursor = cursor_.get();
  if (!cursor) {
    temp = CreateCursor(true);
    cursor = temp.get();
  }
  FieldDefs().Clear();
  const auto& columns = cursor->Columns();
  for (size_t i = static_cast<size_t>(HiddenColumns()); i < columns.size(); ++i) {
    const TCursorColumn& c = columns[i];
    QString name = c.Name;
    for (int n = 1; FieldDefs().IndexOf(name) >= 0; ++n)
      name = c.Name + QLatin1Char('_') + QString::number(n);
    TFieldDef* def = FieldDefs().Add(name, c.Type, c.Size, c.Required);
    def->SetPrecision(c.Precision);
    if (c.Type == ftFixedChar) def->SetAttributes(def->Attributes() | faFixed);
  }
  FieldDefs().SetUpdated(true);
}

void TCursorDataSet::InternalOpen() {
  cursor_ = CreateCursor(false);
  try {
    cursor_->SetKeepOnlyLast(uniDirectional_);
    if (!DefaultFields()) KeepPersistentFieldKinds();
    InternalInitFieldDefs();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    const auto& columns = cursor_->Columns();
    layout_.assign(columns.size(), {});
    recordSize_ = 0;
    for (size_t i = static_cast<size_t>(HiddenColumns()); i < columns.size(); ++i) {
      layout_[i].Offset = recordSize_;
      layout_[i].Size = NativeSize(columns[i].Type, columns[i].Size);
      recordSize_ += 1 + layout_[i].Size;
    }
    calcOffset_ = recordSize_;
    infoOffset_ = calcOffset_ + CalcFieldsSize();
    bufferSize_ = infoOffset_ + static_cast<int>(sizeof(TRecInfo));
    SetBookmarkSize(4);
    visible_.clear();
    visibleSorted_ = true;
    cur_ = -1;
    filterRec_ = AllocRecordBuffer();
    ParseFilter();
  } catch (...) {
    cursor_.reset();
    throw;
  }
}

void TCursorDataSet::KeepPersistentFieldKinds() {
  // Fields stored with a report before a column's kind was widened (32-bit integers over 64-bit
  // columns, currency or float over exact decimals, integers over whole exact decimals) read it
  // in their own kind: the cursors encode every one of these, and a value that the narrower kind
  // cannot hold is an overflow error when read. An exact-decimal field over a currency-sized
  // column reads it as an exact decimal.
  auto integer = [](TFieldType t) {
    return t == ftInteger || t == ftSmallint || t == ftWord || t == ftAutoInc || t == ftLargeint;
  };
  auto narrower = [&](const TCursorColumn& column, TFieldType field) {
    if (column.Type == ftLargeint) return integer(field) && field != ftLargeint;
    if (column.Type == ftFMTBcd)
      return field == ftBCD || field == ftFloat || field == ftCurrency ||
             (column.Size == 0 && integer(field));
    return column.Type == ftBCD && field == ftFMTBcd;
  };
  for (int i = HiddenColumns(); i < static_cast<int>(cursor_->Columns().size()); ++i) {
    TCursorColumn& c = cursor_->Column(i);
    TField* field = FindField(c.Name);
    if (!field || field->FieldKind() != fkData) continue;
    // Sizes that counted UTF-16 units are larger than the characters counted now; the larger
    // room holds every value.
    if (IsStringKind(c.Type) && IsStringKind(field->DataType()) && field->Size() > c.Size)
      c.Size = field->Size();
    if (!narrower(c, field->DataType())) continue;
    c.Type = field->DataType();
    if (c.Type == ftBCD) {
      c.Size = std::min(c.Size, 4);
    } else if (c.Type == ftFMTBcd) {
      // Keeps the column's decimals and digits.
    } else {
      c.Size = 0;
      c.Precision = 0;
    }
  }
}

void TCursorDataSet::InternalClose() {
  cursor_.reset();
  visible_.clear();
  ClearEdits();
  filterExpr_.reset();
  if (filterRec_) FreeRecordBuffer(filterRec_);
  BindFields(false);
  if (DefaultFields()) DestroyFields();
}

void TCursorDataSet::Requery() {
  DecodePendingCellsOfAllRecords();
  cursor_->Execute();
  visible_.clear();
  visibleSorted_ = true;
  cur_ = -1;
}

TRecordBuffer TCursorDataSet::AllocRecordBuffer() {
  auto* buffer = new char[static_cast<size_t>(std::max(bufferSize_, 8))];
  std::memset(buffer, 0, static_cast<size_t>(std::max(bufferSize_, 8)));
  return buffer;
}

void TCursorDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

void TCursorDataSet::InternalInitRecord(TRecordBuffer buffer) {
  std::memset(buffer, 0, static_cast<size_t>(infoOffset_));
  TRecInfo info{-1, bfInserted, {0, 0, 0}};
  std::memcpy(buffer + infoOffset_, &info, sizeof info);
}

void TCursorDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(buffer + calcOffset_, 0, static_cast<size_t>(CalcFieldsSize()));
}

// ---------------------------------------------------------------------------------------------
// Bookmarks

void TCursorDataSet::GetBookmarkData(TRecordBuffer buffer, void* data) {
  std::memcpy(data, buffer + infoOffset_, 4);
}

void TCursorDataSet::SetBookmarkData(TRecordBuffer buffer, const void* data) {
  std::memcpy(buffer + infoOffset_, data, 4);
}

TBookmarkFlag TCursorDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(static_cast<quint8>(buffer[infoOffset_ + 4]));
}

void TCursorDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag value) {
  buffer[infoOffset_ + 4] = static_cast<char>(value);
}

int TCursorDataSet::RowOf(TRecordBuffer buffer) const {
  qint32 row;
  std::memcpy(&row, buffer + infoOffset_, 4);
  return row;
}

int TCursorDataSet::PositionOfRow(int row) const {
  if (visibleSorted_) {
    auto it = std::lower_bound(visible_.begin(), visible_.end(), row);
    return it != visible_.end() && *it == row ? static_cast<int>(it - visible_.begin()) : -1;
  }
  auto it = std::find(visible_.begin(), visible_.end(), row);
  return it != visible_.end() ? static_cast<int>(it - visible_.begin()) : -1;
}

void TCursorDataSet::InternalGotoBookmark(const void* bookmark) {
  qint32 row;
  std::memcpy(&row, bookmark, 4);
  int pos = PositionOfRow(row);
  while (pos < 0 && row >= cursor_->RowCount() && PullVisible()) pos = PositionOfRow(row);
  if (pos < 0) DatabaseError(Msg(SRecordNotFound), this);
  cur_ = pos;
}

void TCursorDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  InternalGotoBookmark(buffer + infoOffset_);
}

bool TCursorDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!cursor_ || bookmark.size() < 4) return false;
  qint32 row;
  std::memcpy(&row, bookmark.constData(), 4);
  return PositionOfRow(row) >= 0;
}

int TCursorDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.isEmpty() || bookmark2.isEmpty())
    return TDataSet::CompareBookmarks(bookmark1, bookmark2);
  qint32 a, b;
  std::memcpy(&a, bookmark1.constData(), 4);
  std::memcpy(&b, bookmark2.constData(), 4);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// Navigation

bool TCursorDataSet::PassesFilter(int row) {
  if (!Filtered() || (!OnFilterRecord() && !filterExpr_)) return true;
  cursor_->DecodeRow(row, layout_, filterRec_);
  TRecInfo info{row, bfCurrent, {0, 0, 0}};
  std::memcpy(filterRec_ + infoOffset_, &info, sizeof info);
  // Filters may test calculated and lookup fields.
  GetCalcFields(filterRec_);
  TDataSetState save = SetTempState(dsFilter);
  TRecordBuffer saveFilter = FilterBuffer();
  SetFilterBuffer(filterRec_);
  bool accept = true;
  try {
    if (OnFilterRecord()) OnFilterRecord()(this, accept);
    if (accept && filterExpr_)
      accept = filterExpr_->Evaluate(
          [this](const QString& name) { return FieldByName(name)->AsVariant(); });
  } catch (...) {
    SetFilterBuffer(saveFilter);
    RestoreState(save);
    throw;
  }
  SetFilterBuffer(saveFilter);
  RestoreState(save);
  return accept;
}

bool TCursorDataSet::PullVisible() {
  while (cursor_->FetchNext()) {
    int row = cursor_->RowCount() - 1;
    if (PassesFilter(row)) {
      if (!visible_.empty() && row < visible_.back()) visibleSorted_ = false;
      visible_.push_back(row);
      return true;
    }
  }
  return false;
}

void TCursorDataSet::RebuildVisible() {
  visible_.clear();
  visibleSorted_ = true;
  for (int row = cursor_->FirstHeldRow(); row < cursor_->RowCount(); ++row)
    if (PassesFilter(row)) visible_.push_back(row);
  cur_ = -1;
}

TGetResult TCursorDataSet::GetRecord(TRecordBuffer buffer, TGetMode getMode, bool) {
  const int size = static_cast<int>(visible_.size());
  switch (getMode) {
    case gmNext:
      if (cur_ < size - 1 || (cur_ <= size - 1 && PullVisible())) {
        ++cur_;
      } else {
        cur_ = static_cast<int>(visible_.size());
        return grEOF;
      }
      break;
    case gmPrior:
      if (uniDirectional_) DatabaseError(Msg(SDataSetUnidirectional), this);
      if (cur_ > size) cur_ = size;
      if (cur_ > 0) {
        --cur_;
      } else {
        cur_ = -1;
        return grBOF;
      }
      break;
    case gmCurrent:
      if (cur_ < 0) return grBOF;
      while (cur_ >= static_cast<int>(visible_.size()))
        if (!PullVisible()) return grEOF;
      break;
  }
  int row = visible_[static_cast<size_t>(cur_)];
  cursor_->DecodeRow(row, layout_, buffer);
  TRecInfo info{row, bfCurrent, {0, 0, 0}};
  std::memcpy(buffer + infoOffset_, &info, sizeof info);
  GetCalcFields(buffer);
  return grOK;
}

void TCursorDataSet::InternalFirst() { cur_ = -1; }

void TCursorDataSet::InternalLast() {
  if (uniDirectional_) DatabaseError(Msg(SDataSetUnidirectional), this);
  while (PullVisible()) {
  }
  cur_ = static_cast<int>(visible_.size());
}

int TCursorDataSet::RecordCount() const {
  CheckActive();
  auto* self = const_cast<TCursorDataSet*>(this);
  while (self->PullVisible()) {
  }
  return static_cast<int>(visible_.size());
}

int TCursorDataSet::RecNo() const {
  CheckActive();
  TRecordBuffer buffer = ActiveRecBuf();
  if (!buffer || State() == dsInsert) return -1;
  int pos = PositionOfRow(RowOf(buffer));
  return pos < 0 ? -1 : pos + 1;
}

void TCursorDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  if (value < 1) return;
  while (static_cast<int>(visible_.size()) < value && PullVisible()) {
  }
  if (value > static_cast<int>(visible_.size()) || value == RecNo()) return;
  DoBeforeScroll();
  cur_ = value - 1;
  Resync(TResyncMode(rmExact) | rmCenter);
  DoAfterScroll();
}

bool TCursorDataSet::GetCurrentRecord(TRecordBuffer buffer) {
  if (IsEmpty() || GetBookmarkFlag(ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  if (GetRecord(buffer, gmCurrent, false) != grOK) return false;
  DecodePendingCells(buffer);
  return true;
}

bool TCursorDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  UpdateCursorPos();
  while (PullVisible()) {
  }
  // The filter decides which records count, whether or not it is applied.
  const int n = static_cast<int>(visible_.size());
  const int step = goForward ? 1 : -1;
  int pos = restart ? (goForward ? 0 : n - 1) : cur_ + step;
  bool wasFiltered = Filtered();
  TDataSet::SetFiltered(true);
  bool found = false;
  try {
    for (; pos >= 0 && pos < n; pos += step)
      if (PassesFilter(visible_[static_cast<size_t>(pos)])) {
        found = true;
        break;
      }
  } catch (...) {
    TDataSet::SetFiltered(wasFiltered);
    throw;
  }
  TDataSet::SetFiltered(wasFiltered);
  if (found) {
    cur_ = pos;
    Resync(TResyncMode(rmExact) | rmCenter);
    DoAfterScroll();
  }
  return found;
}

// ---------------------------------------------------------------------------------------------
// Field values

TRecordBuffer TCursorDataSet::ActiveRecBuf() const {
  switch (State()) {
    case dsBrowse:
    case dsBlockRead:
      return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue:
    case dsCurValue:
    case dsSetKey:
      return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc:
      return CalcBuffer();
    case dsFilter:
      return FilterBuffer();
    default:
      return nullptr;
  }
}

char TCursorDataSet::CellState(TRecordBuffer recBuf, int col, bool decode) const {
  const auto& slot = layout_[static_cast<size_t>(col)];
  if (decode && recBuf[slot.Offset] == TRowCursor::kPendingText)
    cursor_->DecodeCell(RowOf(recBuf), col, slot, recBuf);
  return recBuf[slot.Offset];
}

void TCursorDataSet::DecodePendingCells(TRecordBuffer recBuf) const {
  if (!recBuf || !cursor_) return;
  for (int col = 0; col < static_cast<int>(layout_.size()); ++col)
    if (layout_[static_cast<size_t>(col)].Offset >= 0) CellState(recBuf, col, true);
}

void TCursorDataSet::DecodePendingCellsOfAllRecords() {
  if (ActiveBuffer())
    for (int i = 0; i <= BufferCount(); ++i) DecodePendingCells(Buffers(i));
  DecodePendingCells(filterRec_);
}

qsizetype TCursorDataSet::InPlaceUnits(const TRowCursor::TSlot& slot, const TField& field) {
  const int dataSize = field.DataSize();
  return std::min<qsizetype>(std::min(slot.Size, dataSize) / 2, dataSize / 2 - 1);
}

bool TCursorDataSet::GetFieldData(int fieldNo, void* buffer) {
  TRecordBuffer recBuf = ActiveRecBuf();
  if (!recBuf || fieldNo < 1) return false;
  const int col = fieldNo - 1 + HiddenColumns();
  const auto& slot = layout_[static_cast<size_t>(col)];
  if (CellState(recBuf, col, buffer != nullptr) == 0) return false;
  if (recBuf[slot.Offset] == TRowCursor::kRefusedCell) RaiseRefusedCell(recBuf, fieldNo);
  if (buffer) std::memcpy(buffer, recBuf + slot.Offset + 1, static_cast<size_t>(slot.Size));
  return true;
}

bool TCursorDataSet::GetFieldData(TField* field, void* buffer) {
  TRecordBuffer recBuf = ActiveRecBuf();
  if (!recBuf) return false;
  if (field->FieldNo() > 0) {
    if (field->IsBlob() && IsEditMode(State()) && recBuf == ActiveBuffer()) {
      auto it = editBlobs_.find(field->FieldNo());
      if (it != editBlobs_.end()) return !it->second.isEmpty();
    }
    const int col = field->FieldNo() - 1 + HiddenColumns();
    const auto& slot = layout_[static_cast<size_t>(col)];
    if (CellState(recBuf, col, buffer != nullptr) == 0) return false;
    if (recBuf[slot.Offset] == TRowCursor::kRefusedCell) RaiseRefusedCell(recBuf, field->FieldNo());
    if (buffer)
      std::memcpy(buffer, recBuf + slot.Offset + 1,
                  static_cast<size_t>(std::min(slot.Size, field->DataSize())));
    return true;
  }
  return GetCalcFieldData(field, recBuf, calcOffset_, buffer);
}

void TCursorDataSet::RaiseRefusedCell(TRecordBuffer recBuf, int fieldNo) const {
  const int row = RowOf(recBuf);
  const QString why = row >= 0 ? cursor_->Refusal(row, fieldNo - 1 + HiddenColumns()) : QString();
  if (!why.isEmpty()) throw EDatabaseError(why);
  const TField* field = FieldByNumber(fieldNo);
  throw EDatabaseError(QStringLiteral("Значение поля «%1» не читается")
                           .arg(field ? field->DisplayName() : QString::number(fieldNo)));
}

bool TCursorDataSet::GetWholeText(TField* field, QString& value) {
  TRecordBuffer recBuf = ActiveRecBuf();
  if (!recBuf || field->FieldNo() < 1) return false;
  const int col = field->FieldNo() - 1 + HiddenColumns();
  // Only a value as the row was read: an edited one was cut to the field's size by the field.
  if (CellState(recBuf, col, true) != TRowCursor::kCutText) return false;
  const int row = RowOf(recBuf);
  return row >= 0 && cursor_->ReadText(row, col, value);
}

bool TCursorDataSet::GetTextUtf8(TField* field, QByteArrayView& bytes) {
  TRecordBuffer recBuf = ActiveRecBuf();
  if (!recBuf || field->FieldNo() < 1) return false;
  const int col = field->FieldNo() - 1 + HiddenColumns();
  const auto& slot = layout_[static_cast<size_t>(col)];
  return recBuf[slot.Offset] == TRowCursor::kPendingText &&
         cursor_->PendingUtf8(RowOf(recBuf), col, slot, recBuf, InPlaceUnits(slot, *field), bytes);
}

bool TCursorDataSet::GetTextInPlace(TField* field, QString& value) {
  TRecordBuffer recBuf = ActiveRecBuf();
  if (!recBuf || field->FieldNo() < 1) return false;
  const int col = field->FieldNo() - 1 + HiddenColumns();
  const auto& slot = layout_[static_cast<size_t>(col)];
  if (CellState(recBuf, col, true) != 1) return false;
  // The units may stand at an odd address, so they are read byte by byte.
  const auto* units = reinterpret_cast<const uchar*>(recBuf + slot.Offset + 1);
  const qsizetype most = InPlaceUnits(slot, *field);
  const auto unit = [units](qsizetype i) {
    return char16_t(units[2 * i] | (units[2 * i + 1] << 8));
  };
  // Four units at a time until a word holds a zero unit, then one at a time. The lowest lane
  // the word test marks is the first zero unit (a borrow only marks lanes above a zero), and
  // the lanes stand in the units' order on a little-endian machine.
  static_assert(std::endian::native == std::endian::little);
  qsizetype length = 0;
  bool ended = false;
  for (; length + 4 <= most; length += 4) {
    quint64 word;
    std::memcpy(&word, units + 2 * length, sizeof word);
    if (const quint64 zeros = (word - 0x0001000100010001ULL) & ~word & 0x8000800080008000ULL) {
      length += std::countr_zero(zeros) / 16;
      ended = true;
      break;
    }
  }
  if (!ended)
    while (length < most && unit(length) != 0) ++length;
  // A leading byte-order mark is the library decoder's to read.
  if (length > 0 && (unit(0) == 0xFEFF || unit(0) == 0xFFFE)) return false;
  // A text of its own with room enough takes the value in its room: a list reads the text of
  // every row into the room of the last one's. Not much more room than enough: a copy kept of
  // the value keeps its room too.
  if (value.isDetached() && value.capacity() >= length && value.capacity() - length <= 64)
    value.resize(length);
  else
    value = QString(length, Qt::Uninitialized);
  std::memcpy(value.data(), units, static_cast<size_t>(length) * 2);
  return true;
}

void TCursorDataSet::SetFieldData(TField* field, const void* buffer) {
  TDataSetState state = State();
  if (!IsWriteMode(state)) DatabaseError(Msg(SNotEditing), this);
  TRecordBuffer recBuf = ActiveRecBuf();
  if (!recBuf) DatabaseError(Msg(SNotEditing), this);
  if (field->FieldNo() > 0) {
    if (state == dsCalcFields) DatabaseError(Msg(SNotEditing), this);
    if (field->ReadOnly() && state != dsSetKey && state != dsFilter && state != dsNewValue)
      DatabaseError(Msg(SFieldReadOnly).arg(field->DisplayName()), this);
    field->Validate(buffer);
    const auto& slot = layout_[static_cast<size_t>(field->FieldNo() - 1 + HiddenColumns())];
    if (field->IsBlob()) {
      // Clearing a blob: an empty edit value is null.
      editBlobs_[field->FieldNo()] = QByteArray();
    } else if (buffer) {
      if (IsEditMode(state)) editedFields_.insert(field->FieldNo());
      recBuf[slot.Offset] = 1;
      std::memcpy(recBuf + slot.Offset + 1, buffer, static_cast<size_t>(slot.Size));
    } else {
      if (IsEditMode(state)) editedFields_.insert(field->FieldNo());
      recBuf[slot.Offset] = 0;
      std::memset(recBuf + slot.Offset + 1, 0, static_cast<size_t>(slot.Size));
    }
  } else {
    SetCalcFieldData(field, recBuf, calcOffset_, buffer);
  }
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(field));
}

QByteArray TCursorDataSet::BufferValueBytes(TField* field) const {
  TRecordBuffer recBuf = ActiveRecBuf();
  if (!recBuf || field->FieldNo() < 1) return {};
  if (IsEditMode(State()) && recBuf == ActiveBuffer()) {
    auto it = editBlobs_.find(field->FieldNo());
    if (it != editBlobs_.end()) return it->second;
  }
  int row = RowOf(recBuf);
  if (row < 0 || GetBookmarkFlagConst(recBuf) == bfInserted) return {};
  return cursor_->ReadBlob(row, field->FieldNo() - 1 + HiddenColumns());
}

TBookmarkFlag TCursorDataSet::GetBookmarkFlagConst(TRecordBuffer buffer) const {
  return static_cast<TBookmarkFlag>(static_cast<quint8>(buffer[infoOffset_ + 4]));
}

std::unique_ptr<TStream> TCursorDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  return std::make_unique<TCursorBlobStream>(this, field, mode);
}

// ---------------------------------------------------------------------------------------------
// Filters

void TCursorDataSet::ParseFilter() {
  filterExpr_.reset();
  if (!Filter().trimmed().isEmpty())
    filterExpr_ = std::make_unique<TFilterExpression>(Filter(), FilterOptions());
}

void TCursorDataSet::SetFiltered(bool value) {
  if (value == Filtered()) return;
  if (Active()) {
    CheckBrowseMode();
    TDataSet::SetFiltered(value);
    RebuildVisible();
    First();
  } else {
    TDataSet::SetFiltered(value);
  }
}

void TCursorDataSet::SetFilterText(const QString& value) {
  if (Active()) {
    CheckBrowseMode();
    // Parse first: a bad filter leaves the old one in force.
    std::unique_ptr<TFilterExpression> expr;
    if (!value.trimmed().isEmpty())
      expr = std::make_unique<TFilterExpression>(value, FilterOptions());
    TDataSet::SetFilterText(value);
    filterExpr_ = std::move(expr);
    if (Filtered()) {
      RebuildVisible();
      First();
    }
  } else {
    if (!value.trimmed().isEmpty()) TFilterExpression check(value, FilterOptions());
    TDataSet::SetFilterText(value);
  }
}

void TCursorDataSet::SetFilterOptions(TFilterOptions value) {
  TDataSet::SetFilterOptions(value);
  if (Active()) {
    CheckBrowseMode();
    ParseFilter();
    if (Filtered()) {
      RebuildVisible();
      First();
    }
  }
}

void TCursorDataSet::SetOnFilterRecord(const TFilterRecordEvent& value) {
  TDataSet::SetOnFilterRecord(value);
  if (Active() && Filtered()) {
    CheckBrowseMode();
    RebuildVisible();
    First();
  }
}

// ---------------------------------------------------------------------------------------------
// Editing

bool TCursorDataSet::GetCanModify() const { return CanEdit(); }

void TCursorDataSet::ClearEdits() {
  editBlobs_.clear();
  editedFields_.clear();
}

void TCursorDataSet::InternalEdit() { ClearEdits(); }
void TCursorDataSet::InternalInsert() { ClearEdits(); }
void TCursorDataSet::InternalCancel() { ClearEdits(); }

void TCursorDataSet::InternalPost() {
  TDataSet::InternalPost();
  ApplyPost(State() == dsInsert, ActiveBuffer());
  ClearEdits();
}

void TCursorDataSet::InternalDelete() {
  int row = RowOf(ActiveBuffer());
  ApplyDelete(row);
  int pos = PositionOfRow(row);
  if (pos >= 0) {
    visible_.erase(visible_.begin() + pos);
    if (cur_ >= static_cast<int>(visible_.size())) cur_ = static_cast<int>(visible_.size()) - 1;
  }
}

void TCursorDataSet::StoreWrittenRow(int row, const std::vector<char>& encoded) {
  DecodePendingCellsOfAllRecords();
  if (row >= 0) {
    cursor_->ReplaceRow(row, encoded);
    return;
  }
  int newRow = cursor_->AppendRow(encoded);
  // A new record is shown where it was inserted, or at the end when appended.
  TRecordBuffer active = ActiveBuffer();
  int pos = static_cast<int>(visible_.size());
  if (GetBookmarkFlag(active) == bfInserted) {
    int before = RowOf(active);
    int p = before >= 0 ? PositionOfRow(before) : -1;
    if (p >= 0) pos = p;
  }
  if (pos < static_cast<int>(visible_.size())) visibleSorted_ = false;
  visible_.insert(visible_.begin() + pos, newRow);
  cur_ = pos;
  SetBookmarkData(active, &newRow);
  SetBookmarkFlag(active, bfCurrent);
}

void TCursorDataSet::InternalRefresh() {
  int row = cur_ >= 0 && cur_ < static_cast<int>(visible_.size()) ? cur_ : 0;
  Requery();
  while (static_cast<int>(visible_.size()) <= row && PullVisible()) {
  }
  cur_ = std::min(row, static_cast<int>(visible_.size()));
}

}  // namespace quarnel
