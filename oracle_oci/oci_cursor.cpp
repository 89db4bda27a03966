#include "oracle_oci/oci_cursor.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "oracle_oci/oci_errors.h"
#include "oracle_oci/oci_messages.h"

namespace quarnel::oci {

namespace {

[[noreturn]] void CursorError(int number) { OCIDBError(OCIMessage(number), nullptr); }

bool InSet(TOCIRowStates set, ub1 state) { return (set & (1u << state)) != 0; }

}  // namespace

// TOCIUpdatesJournal

void TOCIUpdatesJournal::Clear() {
  QMutexLocker lock(&mutex_);
  entries_.clear();
  nextId_ = 0;
}

void TOCIUpdatesJournal::Add(TOCIDeadCursor* cursor, TOCIRowHeader* row) {
  QMutexLocker lock(&mutex_);
  entries_.push_back(Entry{nextId_++, cursor, row});
}

void TOCIUpdatesJournal::RemoveCursor(TOCICursor* cursor) {
  QMutexLocker lock(&mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.Cursor == cursor; });
}

void TOCIUpdatesJournal::RemoveRow(TOCICursor* cursor, const TOCIRowHeader* row) {
  QMutexLocker lock(&mutex_);
  std::erase_if(entries_, [&](const Entry& e) {
    return e.Cursor == cursor && e.Row->Block == row->Block && e.Row->Row == row->Row;
  });
}

std::vector<TOCIUpdatesJournal::Entry> TOCIUpdatesJournal::Entries() const {
  QMutexLocker lock(&mutex_);
  return entries_;
}

sb4 TOCIUpdatesJournal::NextId() const {
  QMutexLocker lock(&mutex_);
  return nextId_;
}

// TOCICursor

void TOCICursor::AddVariable(TOCIVariable* variable) {
  CheckClosed();
  const auto position = static_cast<size_t>(std::max<sb4>(variable->Position, 1));
  if (variables_.size() < position) variables_.resize(position, nullptr);
  variables_[position - 1] = variable;
}

TOCIVariable* TOCICursor::GetVariable(sb4 position) const {
  if (position < 1 || position > VariableCount() ||
      variables_[static_cast<size_t>(position - 1)] == nullptr)
    CursorError(53);
  return variables_[static_cast<size_t>(position - 1)];
}

void TOCICursor::DeleteVariable(sb4 position) {
  GetVariable(position);
  variables_.erase(variables_.begin() + (position - 1));
}

void TOCICursor::CheckClosed() {
  if (GetActive()) CursorError(51);
}

void TOCICursor::Close() {
  if (journal_ != nullptr) journal_->RemoveCursor(this);
}

void TOCICursor::FetchAll() { Last(false); }

void TOCICursor::PostRow(TOCIRowHeader* row) {
  HasChanges = true;
  if (cachedUpdates_) {
    SetPosition(row->Bookmark(), true);
    if (journal_ != nullptr) journal_->Add(static_cast<TOCIDeadCursor*>(this), row);
  } else {
    ApplyUpdates(row->Bookmark());
    CommitUpdates(row->Bookmark());
  }
}

void TOCICursor::SetCachedUpdates(bool value) {
  if (value == cachedUpdates_) return;
  if (value) {
    CheckBidirectional();
    for (TOCIVariable* v : variables_)
      if (v != nullptr && IsHandleType(v->DataType())) CursorError(52);
  } else {
    if (journal_ != nullptr) journal_->RemoveCursor(this);
    if (HasChanges) CancelUpdates(nullptr);
  }
  cachedUpdates_ = value;
}

void TOCICursor::SetJournal(TOCIUpdatesJournal* journal) {
  if (HasChanges) CancelUpdates(nullptr);
  journal_ = journal;
}

// TOCIDeadCursor: blocks

TOCIDeadCursor::~TOCIDeadCursor() {
  if (active_) {
    try {
      Close();
    } catch (...) {
    }
  }
}

size_t TOCIDeadCursor::HeadersSize() const {
  return sizeof(TOCIRowHeader) * static_cast<size_t>(rowsPerBlock_);
}

TOCIRowHeader* TOCIDeadCursor::Header(sb4 block, sb4 row) const {
  return reinterpret_cast<TOCIRowHeader*>(Block(block)) + row;
}

bool TOCIDeadCursor::HasObjectSlots(const TOCIVariable* v) const {
  return v->DataType() == otCursor || v->DataType() == otNestedDataSet;
}

TOCIVariable* TOCIDeadCursor::PointAt(sb4 column, sb4 block) {
  TOCIVariable* v = GetVariable(column);
  v->SetArrayLen(rowsPerBlock_);
  v->AssignBuffer(Block(block) + HeadersSize() + offsets_[static_cast<size_t>(column - 1)]);
  return v;
}

ub1* TOCIDeadCursor::ObjectSlot(sb4 column, sb4 block, sb4 row) const {
  const TOCIVariable* v = GetVariable(column);
  return Block(block) + HeadersSize() + offsets_[static_cast<size_t>(column - 1)] +
         v->BufferSize() + sizeof(void*) * static_cast<size_t>(row);
}

void* TOCIDeadCursor::GetObjectSlot(sb4 column, sb4 block, sb4 row) const {
  void* object = nullptr;
  std::memcpy(&object, ObjectSlot(column, block, row), sizeof object);
  return object;
}

void TOCIDeadCursor::SetObjectSlot(sb4 column, sb4 block, sb4 row, void* object) const {
  std::memcpy(ObjectSlot(column, block, row), &object, sizeof object);
}

TOCIRowHeader* TOCIDeadCursor::Row(const TOCIBookmark* bookmark) const {
  const TOCIBookmark& b = Resolve(bookmark);
  return Header(b.Block, b.Row);
}

const TOCIBookmark& TOCIDeadCursor::Resolve(const TOCIBookmark* bookmark) const {
  return bookmark != nullptr ? *bookmark : position_;
}

TOCIRowHeader* TOCIDeadCursor::CheckedRow(const TOCIBookmark* bookmark) const {
  const TOCIBookmark& b = Resolve(bookmark);
  if (b.Block < 0 || b.Block >= BlockCount() || b.Row < 0 || b.Row >= rowsPerBlock_)
    CursorError(63);
  return Header(b.Block, b.Row);
}

// What a row's change of state asks of one column: handles made for a row that comes to own
// them, freed for one that stops owning them or empties. False when there is nothing to do.
bool TOCIDeadCursor::ColumnRowState(TOCIVariable* v, sb4 column, sb4 block, sb4 row, ub1 old,
                                    TOCIRowState state) {
  const bool wasOwning = InSet(OwningStates, old);
  const bool owning = InSet(OwningStates, state);
  if (owning && !wasOwning) {
    if (v == nullptr) return true;
    v->InitRows(row, true);
    if (HasObjectSlots(v)) SetObjectSlot(column, block, row, nullptr);
    return true;
  }
  if ((wasOwning && !owning) || (state == rsEmpty && old != rsEmpty)) {
    if (v == nullptr) return true;
    // The object of a cursor column reads the row's cursor handle: it goes first.
    if (HasObjectSlots(v)) {
      void* object = GetObjectSlot(column, block, row);
      if (wasOwning && object != nullptr && FreeObject) FreeObject(object);
      SetObjectSlot(column, block, row, nullptr);
    }
    v->FreeHandles(row, wasOwning);
    return true;
  }
  return false;
}

void TOCIDeadCursor::SetRowState(sb4 block, sb4 row, TOCIRowState state) {
  TOCIRowHeader* header = Header(block, row);
  const ub1 old = header->State;
  if (ColumnRowState(nullptr, 0, block, row, old, state)) {
    for (sb4 c = 1; c <= VariableCount(); ++c)
      if (variables_[static_cast<size_t>(c - 1)] != nullptr)
        ColumnRowState(PointAt(c, block), c, block, row, old, state);
  }
  header->State = state;
}

sb4 TOCIDeadCursor::AddBlock() {
  auto* block = static_cast<ub1*>(std::calloc(1, blockSize_));
  if (block == nullptr) throw std::bad_alloc();
  blocks_.push_back(block);
  return BlockCount() - 1;
}

void TOCIDeadCursor::FreeLastBlock() {
  const sb4 last = BlockCount() - 1;
  for (sb4 r = 0; r < rowsPerBlock_; ++r)
    if (Header(last, r)->State != rsEmpty) SetRowState(last, r, rsEmpty);
  std::free(blocks_.back());
  blocks_.pop_back();
  for (TOCIVariable* v : variables_)
    if (v != nullptr) v->AssignBuffer(nullptr);
  if (partialBlock_ >= BlockCount()) partialBlock_ = -1;
}

void TOCIDeadCursor::SetBlockState(sb4 block, TOCIRowState state) {
  // The rows' own work, a column at a time: each column is pointed at the block once.
  for (sb4 c = 1; c <= VariableCount(); ++c) {
    if (variables_[static_cast<size_t>(c - 1)] == nullptr) continue;
    TOCIVariable* v = PointAt(c, block);
    for (sb4 r = 0; r < rowsPerBlock_; ++r)
      ColumnRowState(v, c, block, r, Header(block, r)->State, state);
  }
  for (sb4 r = 0; r < rowsPerBlock_; ++r) Header(block, r)->State = state;
}

void TOCIDeadCursor::BindBlock(sb4 block) {
  SetBlockState(block, rsFetched);
  for (sb4 c = 1; c <= VariableCount(); ++c) {
    if (variables_[static_cast<size_t>(c - 1)] == nullptr) continue;
    PointAt(c, block)->Bind();
  }
}

void TOCIDeadCursor::FillBlock(sb4 block) {
  sb4 n = 0;
  if (statement_ != nullptr) {
    n = statement_->FetchedRows;
    StmtEof = statement_->Eof;
  } else {
    StmtEof = true;
  }
  if (n == 0 && !unidirectional_) {
    FreeLastBlock();
    return;
  }
  const sb4 count = GetRecordCount();
  for (sb4 i = 0; i < n; ++i) {
    TOCIRowHeader* h = Header(block, i);
    h->Block = block;
    h->Row = i;
    h->RecNo = count + i - n + 1;
    h->Link = nullptr;
  }
  for (sb4 i = n; i < rowsPerBlock_; ++i) {
    SetRowState(block, i, rsEmpty);
    Header(block, i)->Block = block;
    Header(block, i)->Row = i;
  }
  if (n < rowsPerBlock_ && rowsPerBlock_ > 1 && partialBlock_ < 0) partialBlock_ = block;
}

void TOCIDeadCursor::FetchBlock() {
  const sb4 block = AddBlock();
  try {
    BindBlock(block);
    statement_->Fetch(rowsPerBlock_);
  } catch (...) {
    FreeLastBlock();
    throw;
  }
  FillBlock(block);
}

void TOCIDeadCursor::Open(TOCIStatement* statement, TOCIService* service, sb4 rowsetSize,
                          sb4 fetchExact, bool unidirectional, bool moveFirst) {
  CheckClosed();
  rowsPerBlock_ = std::max<sb4>(fetchExact > 0 ? fetchExact : rowsetSize, 1);
  position_ = TOCIBookmark{-1, rowsPerBlock_ - 1};
  StmtEof = Eof = Bof = false;
  insertedCount_ = deletedCount_ = 0;
  statement_ = statement;
  unidirectional_ = unidirectional;
  partialBlock_ = -1;
  active_ = true;
  offsets_.assign(variables_.size(), 0);
  size_t total = 0;
  for (size_t i = 0; i < variables_.size(); ++i) {
    TOCIVariable* v = variables_[i];
    if (v == nullptr) continue;
    v->FreeBuffer();
    v->SetArrayLen(rowsPerBlock_);
    offsets_[i] = total;
    total += v->BufferSize();
    if (HasObjectSlots(v)) total += sizeof(void*) * static_cast<size_t>(rowsPerBlock_);
    // Each column's area starts on a pointer boundary: its row buffer begins with pointers.
    total = (total + alignof(void*) - 1) & ~(alignof(void*) - 1);
  }
  blockSize_ = total + HeadersSize();
  try {
    const sb4 block = AddBlock();
    BindBlock(block);
    if (statement_ != nullptr)
      statement_->Execute(service, rowsPerBlock_, 0, fetchExact > 0, false, false);
    FillBlock(block);
    // An exact fetch closes the cursor on the server: no later fetch or cancel may follow.
    if (fetchExact > 0) StmtEof = true;
  } catch (...) {
    StmtEof = true;
    Close();
    throw;
  }
  if (!unidirectional_ && fetchExact < 0) FetchAll();
  if (moveFirst) {
    Move(1);
    Bof = Eof;
  }
}

void TOCIDeadCursor::Close() {
  while (!blocks_.empty()) FreeLastBlock();
  offsets_.clear();
  if (!StmtEof) {
    StmtEof = true;
    if (statement_ != nullptr) statement_->Cancel();
  }
  statement_ = nullptr;
  active_ = false;
  directionLocked_ = false;
  TOCICursor::Close();
}

// Navigation

sb4 TOCIDeadCursor::GetRecordCount() {
  const sb4 fetched = statement_ != nullptr ? statement_->RowCount : 0;
  return fetched + insertedCount_ - deletedCount_;
}

bool TOCIDeadCursor::Visible(const TOCIRowHeader* row) {
  if (!InSet(VisibleStates, row->State)) return false;
  bool accept = true;
  if (OnFilterRecord) OnFilterRecord(this, accept);
  return accept;
}

void TOCIDeadCursor::Move(sb4 count) {
  if (count == 0) {
    Move(1);
    Move(-1);
    return;
  }
  sb4 direction = 1;
  if (count < 0) {
    CheckBidirectional();
    direction = -1;
    Bof = position_.Block == -1;
    Eof = false;
    count = -count;
  } else {
    Bof = false;
    Eof = position_.Block == BlockCount() && StmtEof;
  }
  const bool refill = unidirectional_ && VisibleStates != RowStateBit(rsEmpty);
  while (count > 0 && !Eof && !Bof) {
    position_.Row += direction;
    if (position_.Row < 0) {
      position_.Block -= 1;
      position_.Row = rowsPerBlock_ - 1;
      if (position_.Block <= -1) {
        position_.Block = -1;
        Bof = true;
      }
    } else if (position_.Row >= rowsPerBlock_) {
      if (refill) {
        if (position_.Block != -1) {
          if (StmtEof) {
            Eof = true;
          } else {
            SetBlockState(0, rsEmpty);
            BindBlock(0);
            statement_->Fetch(rowsPerBlock_);
            FillBlock(0);
            if (StmtEof) Eof = statement_->FetchedRows == 0;
          }
        }
        position_ = TOCIBookmark{0, 0};
        if (BlockCount() == 0) Eof = true;
      } else {
        position_.Block += 1;
        position_.Row = 0;
        if (position_.Block >= BlockCount()) {
          position_.Block = BlockCount();
          if (StmtEof || VisibleStates == RowStateBit(rsEmpty) || NoFetch ||
              statement_ == nullptr) {
            Eof = true;
          } else {
            FetchBlock();
            if (StmtEof) Eof = statement_->FetchedRows == 0;
            if (position_.Block >= BlockCount()) Eof = true;
          }
        }
      }
    }
    if (!Eof && !Bof && Visible(Header(position_.Block, position_.Row))) --count;
  }
}

bool TOCIDeadCursor::First(bool stay) {
  CheckBidirectional();
  position_ = TOCIBookmark{-1, rowsPerBlock_ - 1};
  if (!stay) Move(1);
  Bof = Eof;
  return Eof;
}

bool TOCIDeadCursor::Last(bool stay) {
  CheckBidirectional();
  FetchAll();
  position_ = TOCIBookmark{BlockCount(), 0};
  if (!stay) Move(-1);
  Eof = Bof;
  return Bof;
}

void TOCIDeadCursor::FetchAll() {
  CheckBidirectional();
  while (!StmtEof && statement_ != nullptr) FetchBlock();
  if (statement_ == nullptr) StmtEof = true;
}

void TOCIDeadCursor::CheckBidirectional() {
  if (unidirectional_ && directionLocked_) CursorError(67);
}

sb4 TOCIDeadCursor::GetRecNo() {
  if (Eof || unidirectional_) return GetRecordCount();
  if (Bof) return 0;
  return CheckedRow(nullptr)->RecNo;
}

void TOCIDeadCursor::SetRecNo(sb4 value) {
  CheckBidirectional();
  // Record numbers start at 1; below that there is no row to stand on.
  if (value < 1) CursorError(60);
  const sb4 block = (value - 1) / rowsPerBlock_;
  if (StmtEof && block >= BlockCount()) CursorError(60);
  if (block < BlockCount())
    position_ = TOCIBookmark{block, (value - 1) % rowsPerBlock_};
  else
    position_ = BlockCount() > 0 ? TOCIBookmark{BlockCount() - 1, rowsPerBlock_ - 1}
                                 : TOCIBookmark{-1, rowsPerBlock_ - 1};
  Eof = Bof = false;
  while (!Eof && GetRecNo() < value) Move(1);
}

TOCIRowState TOCIDeadCursor::GetRowState() {
  if (Bof || Eof) return rsEmpty;
  return static_cast<TOCIRowState>(CheckedRow(nullptr)->State);
}

bool TOCIDeadCursor::HasCurrentRow() {
  return active_ && position_.Block >= 0 && position_.Block < BlockCount() && position_.Row >= 0 &&
         position_.Row < rowsPerBlock_;
}

TOCIRowHeader* TOCIDeadCursor::GetCurrentRow() { return CheckedRow(nullptr); }

void TOCIDeadCursor::SetPosition(const TOCIBookmark* bookmark, bool resync) {
  if (bookmark != nullptr) {
    position_ = TOCIBookmark{bookmark->Block, bookmark->Row};
    Bof = position_.Block == -1;
    Eof = position_.Block == BlockCount();
  }
  if (resync) Move(0);
}

void TOCIDeadCursor::GotoBookmark(const TOCIBookmark* bookmark) {
  const TOCIBookmark& b = Resolve(bookmark);
  if (b.Block < -1 || b.Block > BlockCount() || b.Row < 0 || b.Row >= rowsPerBlock_)
    CursorError(63);
  // Without resync, so that a data-set buffer row can hand over to the row it shows.
  SetPosition(&b, false);
  if (HasCurrentRow()) {
    const TOCIRowHeader* row = Header(position_.Block, position_.Row);
    if (row->State == rsVelmoraBuff && row->Link != nullptr)
      position_ = TOCIBookmark{row->Link->Block, row->Link->Row};
  }
}

int TOCIDeadCursor::CompareBookmarks(const TOCIBookmark* a, const TOCIBookmark* b) {
  const TOCIBookmark& x = Resolve(a);
  const TOCIBookmark& y = Resolve(b);
  if (x.Block != y.Block) return x.Block < y.Block ? -1 : 1;
  if (x.Row != y.Row) return x.Row < y.Row ? -1 : 1;
  return 0;
}

bool TOCIDeadCursor::BookmarkValid(const TOCIBookmark* bookmark) {
  const sb4 block = Resolve(bookmark).Block;
  return block >= 0 && block < BlockCount();
}

// Column access

bool TOCIDeadCursor::GetFieldData(const TOCIBookmark* bookmark, sb4 column, void* buffer,
                                  ub4& length) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  return PointAt(column, row->Block)->GetData(row->Row, buffer, length, dkField);
}

bool TOCIDeadCursor::GetFieldAddress(const TOCIBookmark* bookmark, sb4 column, ub4& length,
                                     void*& address) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  return PointAt(column, row->Block)->GetDataAddress(row->Row, address, length);
}

void TOCIDeadCursor::SetFieldData(const TOCIBookmark* bookmark, sb4 column, const void* buffer,
                                  sb4 length) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  PointAt(column, row->Block)->SetData(row->Row, buffer, length, dkField);
}

void TOCIDeadCursor::SetFieldNull(const TOCIBookmark* bookmark, sb4 column, bool isNull) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  PointAt(column, row->Block)->SetIsNull(row->Row, isNull);
}

void* TOCIDeadCursor::GetFieldObject(const TOCIBookmark* bookmark, sb4 column) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  if (!HasObjectSlots(GetVariable(column))) return nullptr;
  return GetObjectSlot(column, row->Block, row->Row);
}

void TOCIDeadCursor::SetFieldObject(const TOCIBookmark* bookmark, sb4 column, void* object) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  if (!HasObjectSlots(GetVariable(column))) CursorError(53);
  SetObjectSlot(column, row->Block, row->Row, object);
}

// The mark lives in the return code the client gave the row's value at the fetch: every row of a
// block, data-set buffers and old-values copies included, has that slot per column.
bool TOCIDeadCursor::CharactersLost(const TOCIBookmark* bookmark, sb4 column) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  return PointAt(column, row->Block)->ReturnCodes()[row->Row] == kOracleCharacterDataLost;
}

void TOCIDeadCursor::SetCharactersLost(const TOCIBookmark* bookmark, sb4 column, bool value) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  ub2& code = PointAt(column, row->Block)->ReturnCodes()[row->Row];
  if (value)
    code = kOracleCharacterDataLost;
  else if (code == kOracleCharacterDataLost)
    code = 0;
}

// Record buffers and editing

TOCIRowHeader* TOCIDeadCursor::AppendRow(TOCIRowState state) {
  const TOCIBookmark savedPosition = position_;
  const TOCIRowStates savedVisible = VisibleStates;
  const bool savedNoFetch = NoFetch;
  const bool savedEof = Eof;
  const bool savedBof = Bof;
  TOCIRowHeader* row = nullptr;
  try {
    VisibleStates = RowStateBit(rsEmpty);
    NoFetch = true;
    if (partialBlock_ >= 0) {
      position_ = TOCIBookmark{partialBlock_, -1};
      Eof = Bof = false;
      Move(1);
    } else if (StmtEof && BlockCount() > 0) {
      position_ = TOCIBookmark{BlockCount() - 1, -1};
      Eof = Bof = false;
      Move(1);
    } else {
      Eof = true;
    }
    if (Eof) position_ = TOCIBookmark{AddBlock(), 0};
    partialBlock_ = position_.Block;
    SetRowState(position_.Block, position_.Row, state);
    row = Header(position_.Block, position_.Row);
    row->Block = position_.Block;
    row->Row = position_.Row;
    row->RecNo = position_.Block * rowsPerBlock_ + position_.Row + 1;
    row->Link = nullptr;
  } catch (...) {
    position_ = savedPosition;
    VisibleStates = savedVisible;
    NoFetch = savedNoFetch;
    Eof = savedEof;
    Bof = savedBof;
    throw;
  }
  position_ = savedPosition;
  VisibleStates = savedVisible;
  NoFetch = savedNoFetch;
  Eof = savedEof;
  Bof = savedBof;
  return row;
}

TOCIRowHeader* TOCIDeadCursor::AllocBuffer() { return AppendRow(rsVelmoraBuff); }

void TOCIDeadCursor::FreeRow(const TOCIBookmark* bookmark) {
  TOCIRowHeader* row = CheckedRow(bookmark);
  SetRowState(row->Block, row->Row, rsEmpty);
  if (row->Link != nullptr && row->Link->Link == row) row->Link->Link = nullptr;
  row->Link = nullptr;
  if (partialBlock_ < 0 || row->Block < partialBlock_) partialBlock_ = row->Block;
}

void TOCIDeadCursor::ClearBuffer(const TOCIBookmark* bookmark) {
  TOCIRowHeader* row = CheckedRow(bookmark);
  row->Link = nullptr;
  for (sb4 c = 1; c <= VariableCount(); ++c) {
    if (variables_[static_cast<size_t>(c - 1)] == nullptr) continue;
    TOCIVariable* v = PointAt(c, row->Block);
    v->SetIsNull(row->Row, true);
    v->ReturnCodes()[row->Row] = 0;
  }
}

void TOCIDeadCursor::LinkBuffer(const TOCIBookmark* buffer, TOCIBookmark& bookmark, ub1& state,
                                sb4& recNo) {
  TOCIRowHeader* target = CheckedRow(buffer);
  TOCIRowHeader* current = CheckedRow(nullptr);
  target->Link = current;
  bookmark = TOCIBookmark{current->Block, current->Row};
  state = current->State;
  recNo = unidirectional_ ? GetRecordCount() : current->RecNo;
}

void TOCIDeadCursor::MoveOwnership(TOCIRowHeader* from, TOCIRowHeader* to) {
  for (sb4 c = 1; c <= VariableCount(); ++c) {
    TOCIVariable* v = variables_[static_cast<size_t>(c - 1)];
    if (v == nullptr || !IsHandleType(v->DataType())) continue;
    PointAt(c, from->Block);
    const ub1 owned = v->OwnedFlags()[from->Row];
    v->OwnedFlags()[from->Row] = 0;
    PointAt(c, to->Block);
    v->OwnedFlags()[to->Row] = owned;
  }
}

void TOCIDeadCursor::CopyRow(const TOCIBookmark* source, const TOCIBookmark* target,
                             bool handleSwap) {
  TOCIRowHeader* from = CheckedRow(source);
  TOCIRowHeader* to = CheckedRow(target);
  for (sb4 c = 1; c <= VariableCount(); ++c) {
    TOCIVariable* v = variables_[static_cast<size_t>(c - 1)];
    if (v == nullptr) continue;
    void* address = nullptr;
    ub4 length = 0;
    PointAt(c, from->Block);
    const bool notNull = v->GetDataAddress(from->Row, address, length);
    // The value's fetch return code goes with it (see CharactersLost).
    const ub2 code = v->ReturnCodes()[from->Row];
    if (IsHandleType(v->DataType())) {
      void* handle = nullptr;
      std::memcpy(&handle, address, sizeof handle);
      TOCIRowHeader* giver = from;
      TOCIRowHeader* taker = to;
      if (handle == nullptr && handleSwap) {
        // A data-set buffer receives the descriptor of a freshly inserted row.
        std::swap(giver, taker);
        PointAt(c, giver->Block);
        v->GetDataAddress(giver->Row, address, length);
        std::memcpy(&handle, address, sizeof handle);
      }
      if (handle == nullptr) continue;
      PointAt(c, taker->Block);
      // The taker's pointer is compared as it lies: a borrowed locator may be gone already.
      void* current = nullptr;
      v->EnsureBuffer(taker->Row);
      std::memcpy(&current, v->Data() + static_cast<size_t>(taker->Row) * v->ElementSize(),
                  sizeof current);
      if (current != handle)
        v->SetBorrowedData(taker->Row, &handle, static_cast<sb4>(sizeof(void*)), dkOracle);
    } else {
      const QByteArray value =
          notNull ? QByteArray(static_cast<const char*>(address), static_cast<qsizetype>(length))
                  : QByteArray();
      PointAt(c, to->Block);
      // The stored bytes are already trimmed and padded; copy them as they lie.
      const bool trim = v->StrsTrim;
      const bool empty2Null = v->StrsEmpty2Null;
      v->StrsTrim = false;
      v->StrsEmpty2Null = false;
      try {
        v->SetData(to->Row, notNull ? value.constData() : nullptr, static_cast<sb4>(value.size()),
                   dkOracle);
      } catch (...) {
        v->StrsTrim = trim;
        v->StrsEmpty2Null = empty2Null;
        throw;
      }
      v->StrsTrim = trim;
      v->StrsEmpty2Null = empty2Null;
      v->ReturnCodes()[to->Row] = code;
    }
    if (HasObjectSlots(v))
      SetObjectSlot(c, to->Block, to->Row, GetObjectSlot(c, from->Block, from->Row));
  }
}

void TOCIDeadCursor::CheckApplying() {
  if (Applying) CursorError(65);
  if (!OnApplyRecord) CursorError(66);
}

TOCIRowHeader* TOCIDeadCursor::EditedRow(const TOCIBookmark* bookmark) const {
  TOCIRowHeader* row = CheckedRow(bookmark);
  // An old-values copy stands for the row it belongs to.
  if (row->State != rsOldValues) return row;
  if (row->Link == nullptr) CursorError(62);
  return row->Link;
}

void TOCIDeadCursor::UpdateRow(const TOCIBookmark* bookmark, const TOCIBookmark* source) {
  CheckApplying();
  TOCIRowHeader* row = EditedRow(bookmark);
  const ub1 oldState = row->State;
  TOCIRowHeader* const oldLink = row->Link;
  TOCIRowHeader* copy = nullptr;
  switch (oldState) {
    case rsEmpty:
    case rsVelmoraBuff:
    case rsDropping:
      CursorError(62);
    case rsNewInserted:
    case rsNewUpdated:
      break;
    case rsNewUpdApplyed:
      SetRowState(row->Block, row->Row, rsNewUpdated);
      if (row->Link != nullptr) CopyRow(row->Bookmark(), row->Link->Bookmark(), false);
      break;
    default:  // fetched, deleted and applied rows keep their values in a new old-values row
      copy = AppendRow(rsOldValues);
      copy->RecNo = row->RecNo;
      CopyRow(row->Bookmark(), copy->Bookmark(), false);
      MoveOwnership(row, copy);
      copy->Link = row;
      row->Link = copy;
      SetRowState(row->Block, row->Row, rsNewUpdated);
      break;
  }
  try {
    CopyRow(source, row->Bookmark(), false);
    PostRow(row);
  } catch (...) {
    if (copy != nullptr) {
      CopyRow(copy->Bookmark(), row->Bookmark(), false);
      MoveOwnership(copy, row);
      row->State = oldState;
      row->Link = oldLink;
      copy->Link = nullptr;
      FreeRow(copy->Bookmark());
    } else {
      row->State = oldState;
    }
    throw;
  }
}

TOCIRowHeader* TOCIDeadCursor::InsertRow(const TOCIBookmark* source) {
  CheckApplying();
  TOCIRowHeader* row = AppendRow(rsNewInserted);
  try {
    CopyRow(source, row->Bookmark(), true);
    insertedCount_ += 1;
    PostRow(row);
  } catch (...) {
    insertedCount_ -= 1;
    FreeRow(row->Bookmark());
    throw;
  }
  return row;
}

void TOCIDeadCursor::DeleteRow(const TOCIBookmark* bookmark) {
  CheckApplying();
  TOCIRowHeader* row = EditedRow(bookmark);
  const ub1 oldState = row->State;
  switch (oldState) {
    case rsEmpty:
    case rsVelmoraBuff:
    case rsDropping:
      CursorError(62);
    case rsNewInserted:
      insertedCount_ -= 1;
      if (journal_ != nullptr) journal_->RemoveRow(this, row);
      FreeRow(row->Bookmark());
      return;
    case rsNewDeleted:
    case rsNewDelApplyed:
      return;
    default:
      break;
  }
  SetRowState(row->Block, row->Row, rsNewDeleted);
  try {
    deletedCount_ += 1;
    PostRow(row);
  } catch (...) {
    deletedCount_ -= 1;
    row->State = oldState;
    throw;
  }
}

void TOCIDeadCursor::RestoreFromCopy(TOCIRowHeader* row, TOCIRowHeader* copy) {
  // The row owns nothing in its changed state; it becomes a fetched row again with the copy's
  // values and descriptors.
  row->State = rsFetched;
  CopyRow(copy->Bookmark(), row->Bookmark(), false);
  MoveOwnership(copy, row);
  row->Link = nullptr;
  copy->Link = nullptr;
  FreeRow(copy->Bookmark());
}

TOCIRowHeader* TOCIDeadCursor::GetNewValuesRow(const TOCIBookmark* bookmark) {
  TOCIRowHeader* row = CheckedRow(bookmark);
  switch (row->State) {
    case rsFetched:
    case rsNewInserted:
    case rsNewUpdated:
    case rsNewInsApplyed:
    case rsNewUpdApplyed:
      return row;
    case rsOldValues:
    case rsNewDeleted:
    case rsNewDelApplyed:
    case rsVelmoraBuff:
      return row->Link;
    default:
      return nullptr;
  }
}

TOCIRowHeader* TOCIDeadCursor::GetOldValuesRow(const TOCIBookmark* bookmark) {
  TOCIRowHeader* row = CheckedRow(bookmark);
  switch (row->State) {
    case rsNewUpdated:
    case rsNewUpdApplyed:
    case rsVelmoraBuff:
      return row->Link;
    case rsNewDeleted:
      return row->Link != nullptr ? row->Link : row;
    case rsFetched:
    case rsOldValues:
    case rsNewInserted:
    case rsNewInsApplyed:
    case rsNewDelApplyed:
      return row;
    default:
      return nullptr;
  }
}

void TOCIDeadCursor::ReinitLobs(const TOCIBookmark* bookmark) {
  const TOCIRowHeader* row = CheckedRow(bookmark);
  for (sb4 c = 1; c <= VariableCount(); ++c) {
    TOCIVariable* v = variables_[static_cast<size_t>(c - 1)];
    if (v != nullptr && IsLobType(v->DataType())) PointAt(c, row->Block)->ReinitRow(row->Row);
  }
}

ub1 TOCIDeadCursor::GetRowTag(const TOCIBookmark* bookmark) { return CheckedRow(bookmark)->Tag; }

void TOCIDeadCursor::SetRowTag(const TOCIBookmark* bookmark, ub1 value) {
  CheckedRow(bookmark)->Tag = value;
}

// Cached updates

template <class PerRow>
void TOCIDeadCursor::WalkRows(const TOCIBookmark* bookmark, PerRow&& perRow) {
  const TOCIRowStates savedVisible = VisibleStates;
  const bool savedNoFetch = NoFetch;
  TOCIBookmark one{};
  try {
    VisibleStates = AllRowStates;
    NoFetch = true;
    if (bookmark != nullptr) {
      one = *bookmark;
      SetPosition(&one, false);
    } else {
      position_ = TOCIBookmark{-1, rowsPerBlock_ - 1};
      Move(1);
    }
    while (!Eof && HasCurrentRow()) {
      TOCIRowHeader* row = Header(position_.Block, position_.Row);
      TOCIRowHeader* kept = perRow(row);
      if (journal_ != nullptr) journal_->RemoveRow(this, row);
      if (cachedUpdates_ && kept != nullptr) kept->Tag = 0;
      if (bookmark != nullptr) {
        if (kept != nullptr) one = TOCIBookmark{kept->Block, kept->Row};
        break;
      }
      Move(1);
    }
  } catch (...) {
    VisibleStates = savedVisible;
    NoFetch = savedNoFetch;
    throw;
  }
  HasChanges = false;
  VisibleStates = savedVisible;
  NoFetch = savedNoFetch;
  if (bookmark != nullptr) {
    position_ = one;
    Bof = Eof = false;
  }
}

void TOCIDeadCursor::CancelUpdates(const TOCIBookmark* bookmark) {
  WalkRows(bookmark, [&](TOCIRowHeader* row) -> TOCIRowHeader* {
    switch (row->State) {
      case rsNewInserted:
        insertedCount_ -= 1;
        FreeRow(row->Bookmark());
        return nullptr;
      case rsNewDeleted:
        deletedCount_ -= 1;
        if (row->Link == nullptr) {
          SetRowState(row->Block, row->Row, rsFetched);
          return row;
        }
        [[fallthrough]];
      case rsNewUpdated: {
        // The old values go back into the row's own slot, so that the row keeps its place in
        // the cache and every bookmark to it stays valid; the copy is freed.
        TOCIRowHeader* old = row->Link;
        if (old == nullptr) return row;
        RestoreFromCopy(row, old);
        return row;
      }
      default:
        return row;
    }
  });
  if (bookmark == nullptr && active_) {
    position_ = TOCIBookmark{-1, rowsPerBlock_ - 1};
    Move(1);
    Bof = Eof;
  }
}

void TOCIDeadCursor::CommitUpdates(const TOCIBookmark* bookmark) {
  const TOCIBookmark saved = position_;
  // Rows an apply skipped are still to be applied after the commit.
  bool pending = false;
  WalkRows(bookmark, [&](TOCIRowHeader* row) -> TOCIRowHeader* {
    switch (row->State) {
      case rsNewInserted:
      case rsNewUpdated:
      case rsNewDeleted:
        pending = true;
        return row;
      case rsNewInsApplyed:
        SetRowState(row->Block, row->Row, rsFetched);
        return row;
      case rsNewUpdApplyed: {
        TOCIRowHeader* old = row->Link;
        row->State = rsFetched;
        row->Link = nullptr;
        if (old != nullptr) {
          // The copy shares the row's descriptors; they go back to the row.
          MoveOwnership(old, row);
          old->State = rsDropping;
          old->Link = nullptr;
          FreeRow(old->Bookmark());
        }
        return row;
      }
      case rsNewDelApplyed:
        if (row->Link != nullptr) {
          TOCIRowHeader* old = row->Link;
          old->Link = nullptr;
          FreeRow(old->Bookmark());
        }
        FreeRow(row->Bookmark());
        return nullptr;
      default:
        return row;
    }
  });
  if (pending) HasChanges = true;
  if (bookmark == nullptr) SetPosition(&saved, !Applying);
}

void TOCIDeadCursor::ApplyUpdates(const TOCIBookmark* bookmark) {
  CheckApplying();
  const TOCIRowStates savedVisible = VisibleStates;
  const TOCIBookmark saved = position_;
  VisibleStates =
      RowStateBit(rsNewInserted) | RowStateBit(rsNewUpdated) | RowStateBit(rsNewDeleted);
  Applying = true;
  NoFetch = true;
  bool allDone = true;
  bool cancelled = false;
  TOCIUpdateAction action = uaFail;
  auto restore = [&] {
    HasChanges = !allDone;
    VisibleStates = savedVisible;
    Applying = false;
    NoFetch = false;
  };
  try {
    if (bookmark != nullptr) {
      SetPosition(bookmark, false);
    } else {
      position_ = TOCIBookmark{-1, rowsPerBlock_ - 1};
      Move(1);
    }
    while (!Eof && HasCurrentRow()) {
      TOCIRowHeader* row = Header(position_.Block, position_.Row);
      do {
        action = uaFail;
        try {
          OnApplyRecord(this, action);
        } catch (const Exception& e) {
          if (!OnApplyError) throw;
          OnApplyError(this, e, action);
          if (action == uaReRaise) throw;
        }
      } while (action == uaRetry);
      switch (action) {
        case uaFail:
          CancelUpdates(bookmark);
          cancelled = true;
          CursorError(64);
        case uaAbort:
          CancelUpdates(bookmark);
          cancelled = true;
          throw EAbort(QString());
        case uaSkip:
          allDone = false;
          break;
        case uaApplied:
          switch (row->State) {
            case rsNewInserted:
              SetRowState(row->Block, row->Row, rsNewInsApplyed);
              break;
            case rsNewUpdated:
              SetRowState(row->Block, row->Row, rsNewUpdApplyed);
              break;
            case rsNewDeleted:
              SetRowState(row->Block, row->Row, rsNewDelApplyed);
              break;
            default:
              SetRowState(row->Block, row->Row, rsEmpty);
              break;
          }
          break;
        default:
          break;
      }
      if (bookmark != nullptr) break;
      Move(1);
    }
  } catch (...) {
    // A failure the callback let through leaves its row, and those after it, still to apply;
    // only a cancel has taken them back.
    if (!cancelled) allDone = false;
    restore();
    if (!(bookmark != nullptr && action == uaReRaise)) {
      try {
        SetPosition(&saved, true);
      } catch (...) {
      }
    }
    throw;
  }
  restore();
  if (!(bookmark != nullptr && action == uaReRaise)) SetPosition(&saved, true);
}

}  // namespace quarnel::oci
